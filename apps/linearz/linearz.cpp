#include "apps/linearz/linearz.h"

#include "apps/linearz/paralelo.h"

#include "see/models/blcs.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpbuilttrf.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/solver.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>

// Defined with the series output block (see/models/grpio.cpp).
bool injetaserieem(oSERIE *s, List<dP *> &linhas, int filtro, int t);

struct LINEARZ::Carga {
  const BUILTINSHT::Formulas *f = nullptr; // null: the load draws nothing (BUILTINSHT::copiadados)
  int modo = 0;
  unsigned d = 0; // its data's first place in dadoscarga_
};

MODEL *injecaoalheia(BLC *b, MODEL *m)
{
  if (!dynamic_cast<iCORR *>(b) && !dynamic_cast<iPOTE *>(b))
    return nullptr;
  // Unbound, the input binds to the device of its own model.
  DEVICE *d = static_cast<INPDEVC *>(b)->device();
  if (!d)
    d = m->device();
  return d && d->model() && d->model() != m ? d->model() : nullptr;
}

bool lefonte(iMODEL *im)
{
  return im->var()->ptrcnx || im->device();
}

namespace
{

bool tipo(const DEVICE *d, const char *t)
{
  return d && std::strcmp(d->type(), t) == 0;
}

std::string nomebarra(const BARRA *b)
{
  char num[24];
  std::snprintf(num, sizeof num, "%d", b->num());
  std::string s = num;
  if (b->name() && *b->name()) {
    s += " ";
    s += b->name();
  }
  return s;
}

// The columns of a row's terms in the order they are added, the model's then the network's
// (indice: LINEARZ::indicetermo).
template <class F> void colunasdalinha(const dP *r, F indice, std::vector<unsigned> &cols)
{
  cols.clear();
  for (dFdX *t : r->mdl)
    cols.push_back((unsigned)indice(t, true));
  for (int q = 1; q <= r->net.n; ++q)
    cols.push_back((unsigned)indice(r->net[q], (q % 2) == 1));
}

// Adds a row's terms into their elements e, found in colunasdalinha's order; the place after them.
double *const *somalinha(const dP *r, double *const *e)
{
  for (dFdX *t : r->mdl)
    **e++ += t->coef;
  for (int q = 1; q <= r->net.n; ++q)
    **e++ += r->net[q]->coef;
  return e;
}

// Whether the group or one of its groups (of top model m) holds an input of another model's
// output, or a device current or power input whose device has another model: that input's
// derivative takes the device model's injection rows, evaluating its blocks and switching its
// interface mode for the while. With semfonte, an input of another model's output that can reach
// none (lefonte) does not count.
bool leoutromodelo(GRP *g, MODEL *m, bool semfonte)
{
  for (int j = 1; j <= g->maxblc(); ++j) {
    BLC *b = g->blc(j);
    if (auto *im = dynamic_cast<iMODEL *>(b); im && (!semfonte || lefonte(im)))
      return true;
    if (injecaoalheia(b, m))
      return true;
  }
  for (int k = 1; k <= g->maxgrp(); ++k)
    if (leoutromodelo(g->grp(k), m, semfonte))
      return true;
  return false;
}

// Whether a block of g reads a current or power of a device whose model is not m.
bool leinjecaoalheia(GRP *g, MODEL *m)
{
  for (int j = 1; j <= g->maxblc(); ++j)
    if (injecaoalheia(g->blc(j), m))
      return true;
  for (int k = 1; k <= g->maxgrp(); ++k)
    if (leinjecaoalheia(g->grp(k), m))
      return true;
  return false;
}

// Walks the cone of source s, read by model m through an input of another model's output, as its
// evaluation walks it: a port to its source, a block to its inputs' sources, an input of another
// model's output to its own; a model unknown or a parameter ends a branch. The top groups of the
// blocks met other than m go into alheios, once each. False when the evaluation could bind
// something (an input of another model's output with a device and no source, a voltage input with
// no node, a device input with no device) or read a device's current or power.
bool conealheio(VAROUT *s, BLC *m, std::vector<VAROUT *> &pilha, std::unordered_set<const VAROUT *> &vistos,
                std::vector<BLC *> &alheios)
{
  pilha.assign(1, s);
  while (!pilha.empty()) {
    VAROUT *v = pilha.back();
    pilha.pop_back();
    if (!v || !vistos.insert(v).second || v->e(TV_PARM))
      continue;
    BLC *b = v->partof;
    if (!b)
      return false;
    if (BLC *t = b->root(); t != m && std::find(alheios.begin(), alheios.end(), t) == alheios.end())
      alheios.push_back(t);
    if (v->e(TV_GRPINP)) {
      const VARINP *fora = static_cast<GRPINP *>(v)->fora;
      pilha.push_back(fora ? fora->ptrcnx : nullptr);
      continue;
    }
    if (v->e(TV_MDL))
      continue;
    if (b->ehgrp()) {
      auto *g = static_cast<GRP *>(b);
      int k = 1;
      while (k <= g->nout() && k <= g->ngrpout() && g->out(k) != v)
        ++k;
      if (k > g->nout() || k > g->ngrpout())
        return false;
      pilha.push_back(g->grpout(k)->ptrcnx);
      continue;
    }
    if (auto *im = dynamic_cast<iMODEL *>(b)) {
      if (v != im->out(1))
        continue;
      if (!im->var()->ptrcnx && im->device())
        return false;
      pilha.push_back(im->var()->ptrcnx);
      continue;
    }
    if (dynamic_cast<iCORR *>(b) || dynamic_cast<iPOTE *>(b))
      return false;
    if (auto *d = dynamic_cast<INPDEVC *>(b)) {
      if (!d->device())
        return false;
      continue;
    }
    if (auto *n = dynamic_cast<INPNO *>(b)) {
      if (!n->no())
        return false;
      continue;
    }
    if (dynamic_cast<BLCINP *>(b))
      return false;
    for (int i = 1; i <= b->ninp(); ++i)
      pilha.push_back(b->inp(i)->ptrcnx);
  }
  return true;
}

// The inputs of other models' outputs of group g and its groups.
template <class F> void cadaimodel(GRP *g, F f)
{
  for (int j = 1; j <= g->maxblc(); ++j)
    if (auto *im = dynamic_cast<iMODEL *>(g->blc(j)))
      f(im);
  for (int k = 1; k <= g->maxgrp(); ++k)
    cadaimodel(g->grp(k), f);
}

// Whether every reader of an output of group g or of its blocks and groups satisfies ok (given
// the reader's top group).
template <class F> bool leitores(GRP *g, F ok)
{
  auto saidas = [&](BLC *b) {
    for (int i = 1; i <= b->nout(); ++i)
      for (VARINP *r : b->out(i)->fanout)
        if (r && !ok(r->partof ? r->partof->root() : nullptr))
          return false;
    return true;
  };
  if (!saidas(g))
    return false;
  for (int j = 1; j <= g->maxblc(); ++j)
    if (!saidas(g->blc(j)))
      return false;
  for (int k = 1; k <= g->maxgrp(); ++k)
    if (!leitores(g->grp(k), ok))
      return false;
  return true;
}

// Representations whose injections the network rows place: the bus's own, or phases on a
// positive-sequence bus (series devices only).
bool cabe(int rep, int mb, bool serie)
{
  return rep == mb || (serie && rep == MOD_PHASES && mb == MOD_SEQPOS);
}

// The first k from i on, up to n + 1, whose flag f[k] is not 1: runs of ones (buses added ahead)
// passed eight at a time.
unsigned depoisdosuns(const unsigned char *f, unsigned i, unsigned n)
{
  constexpr std::uint64_t uns = 0x0101010101010101ull;
  for (std::uint64_t w; i + 7u <= n; i += 8u) {
    std::memcpy(&w, f + i, sizeof w);
    if (w != uns)
      break;
  }
  while (i <= n && f[i] == 1)
    ++i;
  return i;
}

} // namespace

LINEARZ::LINEARZ(SEE *see, int ordem, int modo) : APPS(see, modo)
{
  inicia();
  ordena(ordem);
  numera(0, 0.0);
  setordem(0);
  setmodelo(1);
  setcoord(1);
  setoption(0x200);
  setoption(0x40);
  setoption(0x10);
  setoption(0x8000);
  trace_ = 0x1000;
}

LINEARZ::LINEARZ(ILHA *ilha, int ordem) : APPS(ilha)
{
  inicia();
  ordena(ordem);
  numera(0, 0.0);
  setordem(0);
  setmodelo(1);
  setcoord(1);
  setoption(0x200);
  setoption(0x40);
  setoption(0x10);
  setoption(0x8000);
  trace_ = 0x1000;
}

void LINEARZ::inicia()
{
  linhas_.clear();
  for (int i = 0; i < 6; ++i)
    linhas_.emplace_back(new dP(1));
  for (int i = 0; i < 2; ++i)
    linhas1_.add(linhas_[(size_t)i].get());
  for (int i = 0; i < 6; ++i)
    linhas3_.add(linhas_[(size_t)i].get());
  linhamdl_.reset(new dP(1));
  igualarascunhos();
}

LINEARZ::~LINEARZ()
{
  podamodelos();
  for (MODEL *m : modelos_)
    m->indbase = 0;
  // Another linearisation of these models reads indbase: it must write its own again.
  ++versaonumeracao;
}

void LINEARZ::setthreads(int n)
{
  if (n != 1 && n != 2)
    return;
  threads_ = n;
  if (n == 1)
    paralelo_.reset();
  else if (!paralelo_)
    paralelo_ = std::make_unique<PARALELO>();
}

bool LINEARZ::isolado(int km)
{
  if (isol_.size() != (size_t)modelos_.n)
    isol_.assign((size_t)modelos_.n, GuardaIsolado{});
  MODEL *m = modelos_[km];
  GuardaIsolado &r = isol_[(size_t)km - 1];
  // The answer stands while the slot answers for the same model and generation: with the
  // programs off the slot is left as it was, and so is the answer.
  const GuardaProgramas antes = r.g;
  const bool temprogramas = programas(m, r.g) != nullptr;
  if (antes.m != m || antes.geracao != r.g.geracao || r.modo != modelo_) {
    r.modo = (std::int8_t)modelo_;
    r.sim = isoladoagora(m, temprogramas ? r.g.p : nullptr);
  }
  return r.sim;
}

LINEARZ::ChaveIsolados LINEARZ::chaveisolados()
{
  ChaveIsolados c;
  c.lista = geracaolista_;
  c.numeracao = versaonumeracao;
  c.modo = modelo_;
  c.programas = geracaoprogramas();
  c.ligacoes = BLC::versaoligacoes;
  c.rede = DEVICE::versaorede;
  return c;
}

bool LINEARZ::isoladosatuais()
{
  // The connections and the network first: the programs are looked over only when both stand.
  return paralelo_ && chaveisol_.ligacoes == BLC::versaoligacoes && chaveisol_.rede == DEVICE::versaorede &&
         chaveisol_ == chaveisolados();
}

void LINEARZ::isoladosmantidos(bool valia)
{
  if (!valia)
    return;
  const ChaveIsolados c = chaveisolados();
  if (c.lista == chaveisol_.lista && c.numeracao == chaveisol_.numeracao && c.modo == chaveisol_.modo &&
      c.rede == chaveisol_.rede && (c.programas != 0) == (chaveisol_.programas != 0))
    chaveisol_ = c;
}

int LINEARZ::isoladonalista(int km)
{
  if (isolnalista_.size() != (size_t)modelos_.n || !isoladosatuais())
    return -1;
  return isolnalista_[(size_t)km - 1];
}

bool LINEARZ::isoladoagora(MODEL *m, const PROGRAMAS *pg) const
{
  // The load flow's generators hold a remote control input with no bus named: read by nobody.
  return pg && !leoutromodelo(m, m, modelo_ == 2);
}

bool LINEARZ::pareado(int km, std::vector<BLC *> &alheios)
{
  MODEL *m = modelos_[km];
  alheios.clear();
  if (!programas(m) || leinjecaoalheia(m, m))
    return false;
  std::vector<VAROUT *> pilha;
  std::unordered_set<const VAROUT *> vistos;
  bool ok = true, le = false;
  cadaimodel(m, [&](iMODEL *im) {
    if (!ok || !lefonte(im))
      return;
    le = true;
    ok = im->var()->ptrcnx && conealheio(im->var()->ptrcnx, m, pilha, vistos, alheios);
  });
  return ok && le;
}

void LINEARZ::acrescentapareados()
{
  npareados_ = 0;
  // A listed model with programs may be split. The listed models lie in the order of their first
  // unknowns (numeramodelos, which this assembly's numbering ran).
  auto podedividir = [this](const BLC *b) {
    return listado(b) && programas(static_cast<MODEL *>(const_cast<BLC *>(b))) != nullptr;
  };
  const size_t isolados = listapar_.size();
  std::vector<BLC *> alheios;
  size_t q = 0;
  for (int km = 1; km <= modelos_.n; ++km) {
    while (q < isolados && listapar_[q] < km)
      ++q;
    if ((q < isolados && listapar_[q] == km) || !pareado(km, alheios))
      continue;
    MODEL *m = modelos_[km];
    auto nogrupo = [&](const BLC *r) {
      return r == m || std::find(alheios.begin(), alheios.end(), r) != alheios.end() || !podedividir(r);
    };
    bool ok = true;
    for (BLC *a : alheios) {
      const bool antes = listado(a) && static_cast<MODEL *>(a)->indbase < m->indbase;
      ok = !podedividir(a) && !antes && a->ehgrp() && leitores(static_cast<GRP *>(a), nogrupo);
      if (!ok)
        break;
    }
    if (ok) {
      listapar_.push_back(km);
      ++npareados_;
    }
  }
  std::inplace_merge(listapar_.begin(), listapar_.begin() + (std::ptrdiff_t)isolados, listapar_.end());
}

bool LINEARZ::injecoesproprias()
{
  if (marcainj_.atual() && modelosinj_ == modelos_.n)
    return injproprias_;
  // After swaps alone only the models touched may answer otherwise, unless the one that read
  // another's injection was among them.
  std::vector<const MODEL *> tocados;
  bool refaz = !marcainj_.sotrocas(tocados) || modelosinj_ != modelos_.n;
  if (!refaz && !injproprias_)
    refaz = std::find(tocados.begin(), tocados.end(), injalheia_) != tocados.end();
  if (!refaz && injproprias_)
    for (const MODEL *c : tocados)
      if (auto *m = const_cast<MODEL *>(c); listado(m) && leinjecaoalheia(m, m)) {
        refaz = true;
        break;
      }
  if (refaz) {
    injproprias_ = true;
    injalheia_ = nullptr;
    for (int km = 1; km <= modelos_.n && injproprias_; ++km)
      if (leinjecaoalheia(modelos_[km], modelos_[km])) {
        injproprias_ = false;
        injalheia_ = modelos_[km];
      }
  } else {
    ++injmantidas_;
  }
  marcainj_.marca();
  modelosinj_ = modelos_.n;
  return injproprias_;
}

void LINEARZ::emduas(int n, double *frac, Chamada<void(int, int)> f)
{
  if (!paralelo_ || n < 2) {
    corteduas_ = n;
    for (int i = 0; i < n; ++i)
      f(i, 0);
    return;
  }
  const int corte = frac ? std::clamp((int)std::lround(*frac * n), 1, n - 1) : (n + 1) / 2;
  corteduas_ = corte;
  double tempo[2] = {0.0, 0.0};
  paralelo_->executa([&](int parte) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = parte == 0 ? 0 : corte, fim = parte == 0 ? corte : n; i < fim; ++i)
      f(i, parte);
    tempo[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  });
  if (frac)
    equilibra(*frac, tempo, corte, n - corte);
}

void LINEARZ::equilibra(double &frac, const double tempo[2], int n0, int n1) const
{
  if (!cortesfixos_ && tempo[0] > 0.0 && tempo[1] > 0.0 && n0 > 0 && n1 > 0) {
    const double r0 = tempo[0] / n0, r1 = tempo[1] / n1;
    frac = std::clamp(0.5 * frac + 0.5 * r1 / (r0 + r1), 0.05, 0.95);
  }
}

void LINEARZ::setcortes(double f, bool fixos)
{
  cortesfixos_ = fixos;
  fracbarj_ = fracmdlj_ = fraczera_ = fractens_ = fracseries_ = std::clamp(f, 0.05, 0.95);
}

void LINEARZ::linhaspar(int km, PLANO *pl, PartePar &pp, FaixaPar &f)
{
  f.ini = (std::uint32_t)pp.linhas.size();
  // In current mode a finished row's diagonal element is noted for the check for free columns, as
  // poevar notes it (each thread its own rows'). In power mode most of the models' diagonals are
  // zero and the check reads their witnesses anyway.
  unsigned char *const vista = modelo_ == 1 ? diagvista_.data() : nullptr;
  const size_t nvista = diagvista_.size();
  const size_t nv = pp.valores.size(), nt = pp.termos.size();
  try {
    MODEL *m = modelos_[km];
    if (!pp.l)
      pp.l = std::make_unique<dP>(1);
    dP *l = pp.l.get();
    // A row whose elements are all stored goes into them here (each model's rows are its own:
    // no other row adds into them); the others are kept for the assembly's pass, which inserts.
    // A model whose first row finds none stored (a new matrix's) is left whole to that pass,
    // rather than kept row by row.
    std::vector<double *> &achados = pp.achados;
    auto indice = [this](const dFdX *t, bool primeira) { return indicetermo(t, primeira); };
    auto deixa = [&]() {
      l->limpa();
      f.fim = f.ini;
      f.feita = false;
    };
    // A plan stands only on the model's contents it was compiled from: its variables' count
    // without reaching the model, which lies apart from everything else the rows read.
    const int nv = pl ? (int)pl->var.size() - 1 : m->nvars();
    for (int k = 1; k <= nv; ++k) {
      LinhaPar r;
      r.k = k;
      // Only the mask's columns are read (poeem, poelinha), each written by linhavar.
      double d[PLANO::MAXCOL];
      if (pl && linhavar(*pl, k, d, r.mascara)) {
        const int pv = pl->var[(size_t)k];
        const PLANO::Var &v = pl->vars[(size_t)pv];
        if (elementosprontos(*pl, (unsigned)pv, v.global, r.mascara)) {
          poeem(*pl, (unsigned)pv, d, r.mascara);
          // The row is finished (no other row adds into it): its diagonal element, just written
          // (stored: elementosprontos; a compiled unknown's column is among the plan's).
          if (vista && ((r.mascara >> v.col) & 1u) && pl->colunas[(size_t)v.col] == v.global && v.global < nvista)
            vista[v.global] = *pl->el[(size_t)pv * pl->colunas.size() + (size_t)v.col] != 0.0;
          ++pp.compiladas;
          ++pp.postas;
          continue;
        }
        if (k == 1)
          return deixa();
        r.plano = true;
        // Kept for the assembly's pass: the mask's columns, the others +0.
        const size_t nc = pl->colunas.size();
        r.ini = pp.valores.size();
        pp.valores.resize(r.ini + nc);
        double *const kept = &pp.valores[r.ini];
        for (std::uint32_t mk = PLANO::mascaraate(r.mascara, nc); mk; mk &= mk - 1) {
          const int c = __builtin_ctz(mk);
          kept[c] = d[c];
        }
      } else {
        linhabloco(pl, m->var(k), l);
        const unsigned lin = globalmdl((unsigned)(m->indbase + k));
        std::vector<unsigned> &cols = pp.colunas;
        colunasdalinha(l, indice, cols);
        achados.resize(cols.size());
        if (achaelems(jac_, lin, cols.data(), cols.size(), achados.data(), pp.ordem)) {
          somalinha(l, achados.data());
          ++pp.postas;
          continue;
        }
        if (k == 1)
          return deixa();
        r.ini = pp.termos.size();
        for (dFdX *t : l->mdl)
          pp.termos.push_back({lin, (unsigned)indicetermo(t, true), t->coef});
        for (int i = 1; i <= l->net.n; ++i) {
          const dFdX *t = l->net[i];
          pp.termos.push_back({lin, (unsigned)indicetermo(t, (i % 2) == 1), t->coef});
        }
        r.fim = pp.termos.size();
      }
      pp.linhas.push_back(r);
    }
    l->limpa();
    f.fim = (std::uint32_t)pp.linhas.size();
    f.feita = true;
  } catch (...) {
    // Left to the assembly's own pass over the model, which raises the same.
    pp.linhas.resize(f.ini);
    pp.valores.resize(nv);
    pp.termos.resize(nt);
    if (pp.l)
      pp.l->limpa();
    f.feita = false;
  }
}

void LINEARZ::redeemduas()
{
  const int n = maxbarra();
  const bool corrente = modelo_ == 1;
  // Only after an assembly on the same plans and unknowns: every plan slot and voltage block made
  // (an element not stored leaves its bus to the pass).
  if (n < 2 || (!corrente && modelo_ != 2) || chaveant_ != chaveplanos() || nant_ != nrede_ + nmodelo_)
    return;
  feitabarj_.assign((size_t)n + 1, 0);
  errobarj_[0] = errobarj_[1] = nullptr;
  for (PartePar &pp : partes_)
    if (pp.rede.empty()) {
      for (int k = 0; k < 6; ++k)
        pp.rede.emplace_back(new dP(1));
      for (int k = 0; k < 6; ++k) {
        if (k < 2)
          pp.rede1.add(pp.rede[(size_t)k].get());
        pp.rede3.add(pp.rede[(size_t)k].get());
      }
    }
  const int corte = std::clamp((int)std::lround(fracbarj_ * n), 1, n - 1);
  cortebarj_ = corte;
  if (corrente && imagens_.size() != (size_t)n + 1)
    imagens_.assign((size_t)n + 1, ImagemBarra{});
  if (corrente) {
    // Each built-in series device's voltage blocks evaluated once, on the thread of its first
    // terminal's bus, before either bus reads them; its terminal left as the pass leaves it (that
    // of the later of its buses). The buses cut where this pass's own times meet (the tap
    // changers' plans lie unevenly).
    bool falhou[2] = {false, false}; // each part's own
    const int cortes = std::clamp((int)std::lround(fracseries_ * n), 1, n - 1);
    double tempos[2] = {0.0, 0.0};
    paralelo_->executa([&](int parte) {
      const auto t0 = std::chrono::steady_clock::now();
      try {
        for (int i = parte == 0 ? 1 : cortes + 1, fim = parte == 0 ? cortes : n; i <= fim; ++i) {
          BARRA *b = barra(i);
          const bool vagas = (size_t)i + 1 < pramo_.size() &&
                             pramo_[(size_t)i + 1] - pramo_[(size_t)i] == (unsigned)b->maxserie();
          for (int j = 1; j <= b->maxserie(); ++j) {
            SERIE *s = b->serie(j);
            MODEL *m = s->model();
            if (!m || s->terminal(b) != 1)
              continue;
            const unsigned q = pramo_[(size_t)i] + (unsigned)j - 1u;
            if (oSERIE *o = vagas && mserie_[q] == m ? sembutida_[q] : serieembutida(m); o && o->device()) {
              // What oSERIE::injeta evaluates first.
              o->avaliatensoes();
              const BARRA *b2 = s->barra02();
              const bool depois = b2 && b2->seq > i && b2->seq <= n && barra(b2->seq) == b2;
              o->setterm(depois ? 2 : 1);
              continue;
            }
            // A model's compiled injection rows (a tap changer's), both terminals' taken at once:
            // what the pass's first poeinjecao of the plan evaluates. A plan whose model row moved
            // its unknown in this assembly (a tap's step) is left to the blocks, as there.
            PLANO *pl;
            if (vagas && slotplano(gplanosserie_, (unsigned)vagaserie(q), m, pl) == 0 &&
                pl && (pl->inj.ok || (pl->inj2 && pl->inj2->ok)))
              avaliaplano(*pl, false);
          }
        }
      } catch (...) {
        falhou[parte] = true;
      }
      tempos[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    equilibra(fracseries_, tempos, cortes, n - cortes);
    // The pass does it all again, raising where it raised.
    if (falhou[0] || falhou[1]) {
      feitabarj_.clear();
      return;
    }
  }
  double tempo[2] = {0.0, 0.0};
  unsigned feitas[2] = {0, 0}, compiladas[2] = {0, 0};
  // Each part counts in its own locals and writes them here once, at its end: the two parts'
  // counts side by side in this frame, written at every bus, would pass their line between the
  // processors at every bus.
  paralelo_->executa([&](int parte) {
    const auto t0 = std::chrono::steady_clock::now();
    const int fim = parte == 0 ? corte : n;
    PartePar &pp = partes_[parte];
    unsigned nfeitas = 0, ncomp = 0;
    for (int i = parte == 0 ? 1 : corte + 1; i <= fim; ++i) {
      if (!corrente && i + ADIANTE <= fim) {
        adiantamontagem(i + ADIANTE);
        adiantainjecoes(i + ADIANTE, i + 2 * ADIANTE);
      }
      unsigned linhas = 0;
      try {
        if (!corrente) {
          if (!diretabarra(i) || !barraadiante(i, ncomp))
            continue;
          linhas = 2;
        } else {
          if (!barraadiantecorrente(i, pp, ncomp))
            continue;
          linhas = 2u * (unsigned)nosbarra(barra(i));
          // The bus's rows are finished (only its own pass adds into them): their diagonal
          // elements seen as the check for free columns sees them, as barraadiante leaves them.
          const unsigned base = baserede() + 2u * (unsigned)barra(i)->posicao;
          for (unsigned p = 1; p <= linhas && base + p < diagvista_.size(); ++p)
            if (const auto *d = jac_.diagonal(base + p))
              diagvista_[base + p] = d->val != 0.0;
        }
      } catch (...) {
        // Raised again in the bus's turn; the buses before it go first, as on one thread.
        for (auto &l : pp.rede)
          l->limpa();
        errobarj_[parte] = std::current_exception();
        feitabarj_[(size_t)i] = 2;
        break;
      }
      feitabarj_[(size_t)i] = 1;
      nfeitas += linhas;
    }
    feitas[parte] = nfeitas;
    compiladas[parte] = ncomp;
    tempo[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  });
  ncompiladas_ += compiladas[0] + compiladas[1];
  nadiantadas_ += feitas[0] + feitas[1];
  equilibra(fracbarj_, tempo, corte, n - corte);
}

oSERIE *LINEARZ::serieembutida(MODEL *m)
{
  // The built-in series models whose rows are their output block's injection at the terminal
  // (their dpinj sets the terminal and asks the block); a class derived from them may differ.
  const std::type_info &t = typeid(*m);
  if (t != typeid(LTpi) && t != typeid(RAMALpi) && t != typeid(TRANSFpi) && t != typeid(CAPREATser))
    return nullptr;
  return dynamic_cast<oSERIE *>(m->saida);
}

bool LINEARZ::barraadiantecorrente(int i, PartePar &pp, unsigned &compiladas)
{
  BARRA *b = barra(i);
  const int nb = nosbarra(b);
  if (nb < 1 || nb > 3 || (size_t)i + 1 >= pshunt_.size() || (size_t)i + 1 >= pramo_.size() ||
      pshunt_[(size_t)i + 1] - pshunt_[(size_t)i] != (unsigned)b->maxshunt() ||
      pramo_[(size_t)i + 1] - pramo_[(size_t)i] != (unsigned)b->maxserie())
    return false;
  List<dP *> &L = nb == 1 ? pp.rede1 : pp.rede3;
  for (auto &l : pp.rede) {
    l->limpa();
    l->forma = coord_;
  }
  pp.injecoes.clear();
  auto desiste = [&]() {
    for (auto &l : pp.rede)
      l->limpa();
    return false;
  };
  // The bus's image (one-component buses): replayed when it stands, else taken afresh.
  ImagemBarra *im = nb == 1 && (size_t)i < imagens_.size() ? &imagens_[(size_t)i] : nullptr;
  // The elements are found again when the storage moved (replayimagem); what the image holds
  // rests on the plans, the entries (the numbering, the devices and their connections) and the form.
  const bool mesmas = im && im->chave == chaveplanos() && im->diretos == geracaodiretos() && im->coord == coord_;
  const bool repete = mesmas && im->ok;
  bool toma = im && !repete && !(mesmas && im->recusada);
  if (toma) {
    // Refused under these keys unless taken below.
    im->ok = false;
    im->recusada = true;
    im->chave = chaveplanos();
    im->diretos = geracaodiretos();
    im->coord = coord_;
  }
  size_t proxima = 0; // the image's next series device
  std::vector<ImagemBarra::Termo> termos;
  // An image replayed: the loads' and shunts' terms summed directly into the bus's own pair per
  // row (BUILTINSHT::somadireta), as their rows would hold them; through the rows when one of
  // them would go otherwise.
  double dsh[4] = {0.0, 0.0, 0.0, 0.0};
  bool temsh[2] = {false, false};
  bool direta = repete;
  std::vector<MODEL *> &diretas = pp.cargas;
  diretas.clear();
  // The devices in the pass's order: compiled injection rows noted (added below, before the rows'
  // terms, as the pass adds them as it meets them and the terms at the end), the others' rows
  // into the thread's rows.
  for (int j = 1; j <= b->maxshunt(); ++j) {
    MODEL *m = b->shunt(j)->model();
    if (!m)
      continue;
    PLANO *pl = nullptr;
    // The entries' own model: a direct one (a built-in load's or shunt's) has no plan slot.
    const unsigned q = pshunt_[(size_t)i] + (unsigned)j - 1u;
    const bool propria = mshunt_[q] == m;
    if (!(propria && shunts_[q]) && slotplano(gplanosshunt_, (unsigned)vagashunt(q), m, pl) < 0)
      return desiste();
    if (pl) {
      if (!injecaopronta(*pl, 1))
        return desiste();
      pp.injecoes.emplace_back(pl, 1);
    } else if (BUILTINSHT *c = propria ? (cembutida_[q] != 0 ? static_cast<BUILTINSHT *>(m) : nullptr)
                                       : dynamic_cast<BUILTINSHT *>(m)) {
      // A load's or shunt's own rows (BUILTINSHT::injetaterm), its device on this bus alone.
      if (direta) {
        if (c->somadireta(b, coord_, dsh, temsh)) {
          diretas.push_back(m);
          continue;
        }
        // Its rows, and those of the loads before it, in their order.
        direta = false;
        for (MODEL *d : diretas)
          d->dpinj(L, 0, 2);
      }
      m->dpinj(L, 0, 2);
    } else {
      return desiste();
    }
  }
  auto coluna = [this](const dP *r, int q) { return (unsigned)indicetermo(r->net[q], (q % 2) == 1); };
  if (toma) {
    // The rows as the shunt devices leave them: the image replays onto them.
    im->colsh.clear();
    pp.coefs.clear();
    for (int p = 1; p <= 2 && toma; ++p) {
      const dP *r = L[p];
      toma = r->mdl.n == 0;
      im->nsh[p - 1] = (unsigned)r->net.n;
      for (int q = 1; q <= r->net.n; ++q) {
        im->colsh.push_back(coluna(r, q));
        pp.coefs.push_back(r->net[q]->coef);
      }
    }
    im->series.clear();
    im->somas.clear();
    if (pp.avulsa.empty()) {
      for (int k = 0; k < 2; ++k) {
        pp.avulsa.emplace_back(new dP(1));
        pp.avulsa1.add(pp.avulsa[(size_t)k].get());
      }
    }
  }
  for (int j = 1; j <= b->maxserie(); ++j) {
    SERIE *s = b->serie(j);
    MODEL *m = s->model();
    if (!m)
      continue;
    if (tipo(s, "LT") && static_cast<LT *>(s)->mutuas.n > 0)
      return desiste();
    const int t = s->terminal(b);
    PLANO *pl = nullptr;
    // As for the shunts: a direct entry's built-in model has no plan slot.
    const unsigned q = pramo_[(size_t)i] + (unsigned)j - 1u;
    const bool propria = mserie_[q] == m;
    if (!(propria && iramo_[q] >= 0) && slotplano(gplanosserie_, (unsigned)vagaserie(q), m, pl) < 0)
      return desiste();
    if (pl) {
      if (!injecaopronta(*pl, t))
        return desiste();
      pp.injecoes.emplace_back(pl, t);
      continue;
    }
    oSERIE *o = propria ? sembutida_[q] : serieembutida(m);
    // The first terminal's bus evaluated the blocks before (redeemduas), when it is in the
    // analysis.
    const BARRA *b1 = s->barra01();
    if (!o || (t == 2 && !(b1 && b1->seq >= 1 && b1->seq <= maxbarra() && barra(b1->seq) == b1)))
      return desiste();
    if (repete) {
      // The device the image holds here, its terms resting on the same admittances.
      const double *f[6];
      bool vale = proxima < im->series.size() && seriefixa(o, t, f);
      if (vale) {
        const ImagemBarra::Serie &se = im->series[proxima++];
        vale = se.j == j && se.o == o && se.t == t;
        for (int k = 0; k < 6 && vale; ++k)
          vale = std::bit_cast<std::uint64_t>(f[k] ? *f[k] : 0.0) == se.bits[k];
      }
      if (!vale) {
        // Left to the pass; the next assembly takes the image again.
        im->ok = false;
        return desiste();
      }
      continue;
    }
    if (toma) {
      ImagemBarra::Serie se;
      se.j = j;
      se.o = o;
      se.t = t;
      const double *f[6];
      toma = seriefixa(o, t, f);
      List<dP *> &A = pp.avulsa1;
      for (int p = 1; p <= 2 && toma; ++p) {
        A[p]->limpa();
        A[p]->forma = coord_;
      }
      if (toma && injetaserieem(o, A, 2, t)) {
        for (int k = 0; k < 6; ++k)
          se.bits[k] = std::bit_cast<std::uint64_t>(f[k] ? *f[k] : 0.0);
        for (int p = 1; p <= 2; ++p) {
          toma = toma && A[p]->mdl.n == 0;
          for (int q = 1; q <= A[p]->net.n; ++q)
            termos.push_back({p, coluna(A[p], q), A[p]->net[q]->coef});
        }
        im->series.push_back(se);
      } else {
        toma = false;
      }
      for (int p = 1; p <= 2; ++p)
        A[p]->limpa();
    }
    if (!injetaserieem(o, L, 2, t))
      return desiste();
  }
  if (repete) {
    if (proxima == im->series.size() &&
        replayimagem(i, *im, L, pp, compiladas, direta ? dsh : nullptr, temsh))
      return true;
    im->ok = false;
    return desiste();
  }
  // Every element the rows add into, found before anything is added: a row's in one walk.
  const unsigned base = baserede() + 2u * (unsigned)b->posicao;
  std::vector<double *> &achados = pp.achados;
  std::vector<unsigned> &cols = pp.colunas;
  auto indice = [this](const dFdX *t, bool primeira) { return indicetermo(t, primeira); };
  achados.clear();
  for (int p = 1; p <= 2 * nb; ++p) {
    colunasdalinha(L[p], indice, cols);
    const size_t k0 = achados.size();
    achados.resize(k0 + cols.size());
    if (!achaelems(jac_, base + (unsigned)p, cols.data(), cols.size(), achados.data() + k0, pp.ordem)) {
      // An element not stored yet: the image is tried again once it is.
      if (toma)
        im->recusada = false;
      return desiste();
    }
  }
  if (toma)
    tomaimagem(*im, L, pp, termos);
  for (const auto &[pl, t] : pp.injecoes) {
    const PLANO::Injecao &in = *pl->injecao(t);
    poeem(*pl, in.linha, &pl->vinj[in.fila], in.mre);
    poeem(*pl, in.linha + 1, &pl->vinj[in.fila + pl->colunas.size()], in.mim);
    compiladas += 2;
  }
  double *const *e = achados.data();
  for (int p = 1; p <= 2 * nb; ++p) {
    e = somalinha(L[p], e);
    L[p]->limpa();
  }
  return true;
}

bool LINEARZ::seriefixa(oSERIE *o, int t, const double *fontes[6])
{
  // Current mode: the power form's terms read the terminal voltage throughout.
  if (modelo_ != 1 || o->modo_ != 1 || !o->tensaofeita() || !o->fontesfixas(t, fontes))
    return false;
  // The specified injection reaches the terms through the terminal voltage: zero, it adds a zero
  // of either sign to a term that starts at +0, which leaves it +0.
  for (int k = 4; k < 6; ++k)
    if (fontes[k] && *fontes[k] != 0.0)
      return false;
  BLCINP *vt = o->vtrm(t), *vo = o->vtrm(3 - t);
  if (!vt || !vo || vt->formav() != coord_ || vo->formav() != coord_ || vt->nout() < 2)
    return false;
  // Its zero divided by the square of the voltage's conjugate must be a zero: the voltage finite,
  // and zero or of a size whose square is finite and not zero.
  const double x = std::fabs(vt->out(1)->val()), y = std::fabs(vt->out(2)->val());
  const double v = std::max(x, y);
  return std::isfinite(x) && std::isfinite(y) && (v == 0.0 || (v > 1e-140 && v < 1e140));
}

void LINEARZ::tomaimagem(ImagemBarra &im, List<dP *> &L, PartePar &pp, const std::vector<ImagemBarra::Termo> &termos)
{
  // Each device's terms placed among the rows' final terms, the shunt devices' first and in
  // place; the image stands only when replaying it gives every term's bits.
  std::vector<double> v;
  std::vector<unsigned> cols;
  size_t c = 0, inicio[3] = {0, 0, 0};
  for (int p = 1; p <= 2; ++p) {
    const dP *r = L[p];
    if (r->mdl.n != 0 || (unsigned)r->net.n < im.nsh[p - 1])
      return;
    im.nfim[p - 1] = (unsigned)r->net.n;
    inicio[p] = inicio[p - 1] + (size_t)r->net.n;
    for (int q = 1; q <= r->net.n; ++q) {
      const unsigned col = (unsigned)indicetermo(r->net[q], (q % 2) == 1);
      cols.push_back(col);
      if ((unsigned)q <= im.nsh[p - 1]) {
        if (im.colsh[c] != col)
          return;
        v.push_back(pp.coefs[c++]);
      } else {
        v.push_back(0.0);
      }
    }
  }
  for (const ImagemBarra::Termo &t : termos) {
    size_t k = inicio[t.p - 1];
    while (k < inicio[t.p] && cols[k] != t.col)
      ++k;
    if (k == inicio[t.p])
      return;
    im.somas.push_back({(unsigned)k, t.c});
    v[k] += t.c;
  }
  size_t k = 0;
  for (int p = 1; p <= 2; ++p)
    for (int q = 1; q <= L[p]->net.n; ++q, ++k)
      if (std::bit_cast<std::uint64_t>(v[k]) != std::bit_cast<std::uint64_t>(L[p]->net[q]->coef))
        return;
  im.el.assign(pp.achados.begin(), pp.achados.end());
  im.cols.swap(cols);
  // Held for the run: no spare room.
  im.colsh.shrink_to_fit();
  im.cols.shrink_to_fit();
  im.series.shrink_to_fit();
  im.somas.shrink_to_fit();
  im.geracao = jac_.geracao();
  im.ok = true;
  im.recusada = false;
}

bool LINEARZ::replayimagem(int i, ImagemBarra &im, List<dP *> &L, PartePar &pp, unsigned &compiladas,
                           const double *dsh, const bool *temsh)
{
  std::vector<double> &v = pp.coefs;
  v.assign(im.el.size(), 0.0);
  size_t c = 0, k0 = 0;
  // The bus's own pair's columns, as indicetermo gives them for its terms.
  const unsigned pos = 2u * (unsigned)barra(i)->posicao;
  for (int p = 1; p <= 2; ++p) {
    const dP *r = L[p];
    if (dsh) {
      const unsigned nt = temsh[p - 1] ? 2u : 0u;
      if (r->mdl.n != 0 || r->net.n != 0 || nt != im.nsh[p - 1])
        return false;
      if (nt != 0) {
        if (im.colsh[c] != globalrede(pos + 1u) || im.colsh[c + 1] != globalrede(pos + 2u))
          return false;
        c += 2;
        v[k0] = dsh[2 * p - 2];
        v[k0 + 1] = dsh[2 * p - 1];
      }
      k0 += im.nfim[p - 1];
      continue;
    }
    if (r->mdl.n != 0 || (unsigned)r->net.n != im.nsh[p - 1])
      return false;
    for (int q = 1; q <= r->net.n; ++q) {
      if ((unsigned)indicetermo(r->net[q], (q % 2) == 1) != im.colsh[c++])
        return false;
      v[k0 + (size_t)q - 1] = r->net[q]->coef;
    }
    k0 += im.nfim[p - 1];
  }
  for (const ImagemBarra::Soma &s : im.somas)
    v[s.k] += s.c;
  if (im.geracao != jac_.geracao()) {
    // Each row's elements in one walk along it, as the rows' own are found.
    const unsigned base = baserede() + 2u * (unsigned)barra(i)->posicao;
    for (unsigned p = 0, k = 0; p < 2; k += im.nfim[p++])
      if (!achaelems(jac_, base + p + 1u, im.cols.data() + k, im.nfim[p], im.el.data() + k, pp.ordem))
        return false;
    im.geracao = jac_.geracao();
  }
  for (const auto &[pl, t] : pp.injecoes) {
    const PLANO::Injecao &in = *pl->injecao(t);
    poeem(*pl, in.linha, &pl->vinj[in.fila], in.mre);
    poeem(*pl, in.linha + 1, &pl->vinj[in.fila + pl->colunas.size()], in.mim);
    compiladas += 2;
  }
  for (size_t k = 0; k < v.size(); ++k)
    *im.el[k] += v[k];
  for (int p = 1; p <= 2; ++p)
    L[p]->limpa();
  return true;
}

bool LINEARZ::barraadiante(int i, unsigned &compiladas)
{
  if (!diretabarra(i))
    return false;
  const unsigned *dg = &diagel_[4 * (size_t)i];
  const unsigned s0 = pshunt_[(size_t)i], s1 = pshunt_[(size_t)i + 1];
  const unsigned r0 = pramo_[(size_t)i], r1 = pramo_[(size_t)i + 1];
  BARRA *b = nullptr;
  // Everything the pass would do is checked first: nothing is added unless the whole bus is.
  for (unsigned p = s0; p < s1; ++p) {
    MODEL *m = mshunt_[p];
    if (!m || (dg[0] && shunts_[p]))
      continue;
    PLANO *pl = planopronto(gplanosshunt_, (unsigned)vagashunt(p), m);
    if (!pl || !injecaopronta(*pl, 1))
      return false;
  }
  // A bus whose series devices are all direct entries or without a model (most) skips this walk.
  // The devices summed through their models are those with a plan slot; their models and
  // terminals are the slots' lists', and only a line (its mutual couplings) is reached.
  const bool marcada = bdireta_[(size_t)i] & MODELOSERIE;
  for (unsigned q = marcada ? r0 : r1; q < r1; ++q) {
    const int vaga = vagaserie(q);
    if (vaga < 0)
      continue;
    if (tserie_[(size_t)vaga] & 4) {
      if (!b)
        b = barra(i);
      if (static_cast<const LT *>(b->serie((int)(q - r0) + 1))->mutuas.n > 0)
        return false;
    }
    PLANO *pl = planopronto(gplanosserie_, (unsigned)vaga, mvagaserie_[(size_t)vaga]);
    if (!pl || !injecaopronta(*pl, tserie_[(size_t)vaga] & 3))
      return false;
  }
  // The pass's own steps, in its order.
  double d[4] = {0.0, 0.0, 0.0, 0.0};
  bool temd = false;
  auto injecao = [&](PLANO &p, int t) {
    const PLANO::Injecao &in = *p.injecao(t);
    poeem(p, in.linha, &p.vinj[in.fila], in.mre);
    poeem(p, in.linha + 1, &p.vinj[in.fila + p.colunas.size()], in.mim);
    compiladas += 2;
  };
  // The copy carregatensoes took at the start of the assembly.
  const complex V = vbar_[(size_t)i];
  for (unsigned p = s0; p < s1; ++p) {
    if (!mshunt_[p])
      continue;
    if (dg[0] && shunts_[p]) {
      shuntdireto(p, i, V, d);
      temd = true;
      continue;
    }
    injecao(*gplanosshunt_[(size_t)vagashunt(p)].p, 1);
  }
  // The bus's own 2 x 2 block held in b0..b3 from here: its shunts' terms and its direct entries'
  // added there in the pass's order, the block written back before a plan's rows (which may add
  // into it) and at the end. An entry's other terminal is another bus: its other elements are not
  // the block's. Without the block's slots, slot 0 (no element's) takes its terms, as before.
  double *const e[4] = {&jac_.valorem(dg[0]), &jac_.valorem(dg[1]), &jac_.valorem(dg[2]), &jac_.valorem(dg[3])};
  double b0 = *e[0], b1 = *e[1], b2 = *e[2], b3 = *e[3];
  if (temd) {
    b0 += d[0];
    b1 += d[1];
    b2 += d[2];
    b3 += d[3];
  }
  // The positions in runs of direct entries (or devices without a model), each run through the
  // entries' loop, which reads the bus's voltage and direction once; a device summed through its
  // model ends a run, its plan's rows added with the block written back around them. A bus none of
  // whose series devices goes through its model (most) is one run, its positions not looked over.
  const bool polar = coord_ == 2;
  const double ct = polar ? dirb_[2 * (size_t)i] : 0.0, st = polar ? dirb_[2 * (size_t)i + 1] : 0.0;
  for (unsigned q = r0; q < r1;) {
    unsigned f = marcada ? q : r1;
    while (f < r1 && iramo_[f] > -2)
      ++f;
    if (f > q) {
      if (polar)
        entradasbarra<true>(q, f, V, ct, st, b0, b1, b2, b3);
      else
        entradasbarra<false>(q, f, V, 0.0, 0.0, b0, b1, b2, b3);
    }
    if (f == r1)
      break;
    *e[0] = b0;
    *e[1] = b1;
    *e[2] = b2;
    *e[3] = b3;
    const int vaga = vagaserie(f);
    injecao(*gplanosserie_[(size_t)vaga].p, tserie_[(size_t)vaga] & 3);
    b0 = *e[0];
    b1 = *e[1];
    b2 = *e[2];
    b3 = *e[3];
    q = f + 1;
  }
  *e[0] = b0;
  *e[1] = b1;
  *e[2] = b2;
  *e[3] = b3;
  // The bus's rows are finished: its diagonal elements seen as the pass sees them, so that the
  // check for free columns need not reach them.
  if (dg[0]) {
    const unsigned lb = lbarra_[(size_t)i];
    diagvista_[lb + 1u] = b0 != 0.0;
    diagvista_[lb + 2u] = b3 != 0.0;
  }
  return true;
}

void LINEARZ::podamodelos()
{
  const int antes = modelos_.n;
  APPS::podamodelos(modelos_, series_);
  if (modelos_.n == antes)
    return;
  ++geracaolista_;
  limpaplanos(true);
  listamodelos();
  listaoltcs();
}

void LINEARZ::listamodelos()
{
  listados_.clear();
  listados_.reserve((size_t)modelos_.n);
  for (MODEL *m : modelos_)
    listados_.push_back(m);
  std::sort(listados_.begin(), listados_.end(), std::less<const BLC *>());
}

void LINEARZ::listaoltcs()
{
  oltcs_.clear();
  for (MODEL *m : modelos_)
    if (tipo(m->device(), "OLTC"))
      oltcs_.push_back(m);
}

List<dP *> &LINEARZ::linhas(int n)
{
  for (auto &l : linhas_) {
    l->limpa();
    l->forma = coord_;
  }
  return n == 1 ? linhas1_ : linhas3_;
}

// ---- Numbering ------------------------------------------------------------------------------------

void LINEARZ::confererepresentacao()
{
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    const int mb = b->model3ph();
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *s = b->shunt(j);
      MODEL *m = s->model();
      if (!m)
        continue;
      if (mb == MOD_SEQPNZ)
        throw EXCEPTION("BARRA EM COMPONENTES DE SEQUENCIA COM DISPOSITIVO SHUNT: " + nomebarra(b) + " / " +
                        s->name());
      int rm = m->model3ph();
      if (!cabe(s->model3ph(), mb, false) || (rm != 0 && rm != s->model3ph()))
        throw EXCEPTION("REPRESENTACAO DO DISPOSITIVO INCOMPATIVEL COM A BARRA: " + nomebarra(b) + " / " +
                        s->name());
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      MODEL *m = s->model();
      if (!m)
        continue;
      int rm = m->model3ph();
      if (!cabe(s->model3ph(), mb, true) || (rm != 0 && rm != s->model3ph()))
        throw EXCEPTION("REPRESENTACAO DO DISPOSITIVO INCOMPATIVEL COM A BARRA: " + nomebarra(b) + " / " +
                        s->name());
    }
  }
}

bool LINEARZ::numera(int metodo, double passo)
{
  semmodelo_ = false;
  if (!montailhas() || (semmodelo_ = !verificamodelos())) {
    nrede_ = nmodelo_ = 0;
    return false;
  }
  confererepresentacao();
  // A model replaced or deleted since the listing is not touched.
  APPS::podamodelos(modelos_, series_);
  for (MODEL *m : modelos_)
    m->indbase = 0;
  modelos_.clear();
  ++geracaolista_;
  series_.clear();
  listados_.clear();
  // Each model listed once, at its first sight.
  std::unordered_set<const MODEL *> vistos;
  nrede_ = nmodelo_ = 0;
  diretos_ = false;
  metint_ = metodo;
  passoint_ = passo;
  auto lista = [&](MODEL *m, bool modo) {
    if (!m)
      return;
    if (m->nvars() > 0 && vistos.insert(m).second) {
      modelos_.add(m);
      series_.push_back(m->serie());
      m->setintegr(metodo, passo);
    }
    if (modo && modelo_ != 0)
      m->setmodo(modelo_);
  };
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j)
      lista(b->shunt(j)->model(), true);
    for (int j = 1; j <= b->maxserie(); ++j)
      lista(b->serie(j)->model(), true);
    nrede_ += 2u * (unsigned)nosbarra(b);
  }
  for (int i = 1; i <= maxilha(); ++i) {
    ILHA *il = ilha(i);
    for (int j = 1; j <= il->maxcco(); ++j)
      lista(static_cast<DEVICE *>(il->cco(j))->model(), false);
  }
  ajustou();
  numeramodelos();
  listamodelos();
  listaoltcs();
  for (MODEL *m : modelos_)
    nmodelo_ += (unsigned)m->nvars();
  marcamodelos();
  // The models' first unknowns are part of the numbering other analyses must notice (montailhas
  // numbers nothing for an island analysis, and came before them anyway).
  APPS::numera();
  const unsigned n = nrede_ + nmodelo_;
  jac_.redimensiona(n, n, 2);
  estado_.redimensiona(0, 0, 2);
  estados_.clear();
  livres_.clear();
  livreidx_.assign((size_t)n + 1, 0);
  return true;
}

void LINEARZ::numeramodelos()
{
  int base = 0;
  for (MODEL *m : modelos_) {
    m->indbase = base;
    base += m->nvars();
  }
}

void LINEARZ::renumeracao()
{
  APPS::renumeracao();
  numeramodelos();
}

void LINEARZ::reaplicaajustes()
{
  // Settings written again may move the loads' data ("Vc") or modes: copied again.
  geracaocopia_ = 0;
  novasfixas();
  APPS::reaplicaajustes();
  for (MODEL *m : modelos_)
    m->setintegr(metint_, passoint_);
  if (modelo_ != 0)
    retomamodo(modelo_);
  LINEARZ::setoption(oplim_ | optap_ | oprem_ | (opmodoz_ ? opmodoz_ : 0x800));
}

// ---- Settings ---------------------------------------------------------------------------------------

void LINEARZ::aplicamodo()
{
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    auto aplica = [&](MODEL *m) {
      if (!m)
        return;
      m->setmodo(modelo_);
      m->atualiza(0, 0);
    };
    for (int j = 1; j <= b->maxshunt(); ++j)
      aplica(b->shunt(j)->model());
    for (int j = 1; j <= b->maxserie(); ++j)
      aplica(b->serie(j)->model());
  }
  ajustou();
}

int LINEARZ::setmodelo(int modo)
{
  if (modo == 1 || modo == 2)
    modelo_ = modo;
  diretos_ = false;
  aplicamodo();
  return modelo_;
}

int LINEARZ::setcoord(int modo)
{
  if (modo == 1 || modo == 2)
    coord_ = modo;
  return modo;
}

int LINEARZ::setordem(int ordem)
{
  if ((ordem == 0 || ordem == 1) && ordem != ordem_) {
    ordem_ = ordem;
    diretos_ = false;
    // A Jacobian or state matrix of the other order would be read with the wrong positions: the
    // getters assemble them again.
    jac_.redimensiona(nrede_ + nmodelo_, nrede_ + nmodelo_, 2);
    estado_.redimensiona(0, 0, 2);
    estados_.clear();
  }
  return ordem;
}

void LINEARZ::setoption(int flags)
{
  // An option written as it stands leaves the models' parameters as they were.
  if (((flags & 0x300) && (flags & 0x300) != oplim_) || ((flags & 0xC0) && (flags & 0xC0) != optap_) ||
      ((flags & 0x30) && (flags & 0x30) != oprem_) || ((flags & 0xC00) && (flags & 0xC00) != opmodoz_))
    novasfixas();
  if (flags & 0x300) {
    const int on = (flags & 0x100) ? 0 : 1;
    for (MODEL *m : modelos_)
      m->setlimites(on);
    oplim_ = flags & 0x300;
  }
  if (flags & 0xC0) {
    const double on = (flags & 0x80) ? 1.0 : 0.0;
    for (MODEL *m : oltcs_)
      m->setvalor("CTAP", on, nullptr);
    optap_ = flags & 0xC0;
  }
  if (flags & 0x30) {
    const double on = (flags & 0x20) ? -1.0 : 0.0;
    for (MODEL *m : modelos_)
      m->setvalor("CREM", on, nullptr);
    oprem_ = flags & 0x30;
  }
  if (flags & 0xC00) {
    const int on = (flags & 0x400) ? 0 : 1;
    for (MODEL *m : modelos_)
      m->setmodoz(on);
    opmodoz_ = flags & 0xC00;
  }
  if (flags & 0xFF0)
    ajustou();
  if (flags & 0x4000)
    otimo_ = 1;
  if (flags & 0x8000)
    otimo_ = 0;
  if (flags & 0x2000)
    trace_ = 0x2000;
  if (flags & 0x1000)
    trace_ = 0x1000;
}

void LINEARZ::setintegr(int metodo, double passo)
{
  metint_ = metodo;
  passoint_ = passo;
  novasfixas();
  for (MODEL *m : modelos_)
    m->setintegr(metodo, passo);
  ajustou();
}

// ---- Indexes ----------------------------------------------------------------------------------------

VARMDL *LINEARZ::variavel(unsigned k)
{
  retomanumeracao();
  retomaajustes();
  for (MODEL *m : modelos_)
    if ((unsigned)m->indbase + (unsigned)m->nvars() >= k)
      return k > (unsigned)m->indbase ? m->var((int)(k - (unsigned)m->indbase)) : nullptr;
  return nullptr;
}

int LINEARZ::indice(VARS *v)
{
  retomanumeracao();
  retomaajustes();
  return indicevar(v);
}

int LINEARZ::indicevar(VARS *v)
{
  if (!v)
    return 0;
  if (v->e(TV_NET)) {
    auto *bloco = dynamic_cast<BLCINP *>(v->partof);
    const BARRA *b = bloco ? bloco->barra() : nullptr;
    if (!b || b->seq < 1 || b->seq > maxbarra() || barra(b->seq) != b)
      return 0;
    const int n2 = 2 * nosbarra(b);
    for (int k = 1; k <= n2 && k <= bloco->nout(); ++k)
      if (bloco->out(k) == v)
        return (int)globalrede(2u * (unsigned)b->posicao + (unsigned)k);
    return 0;
  }
  if (!v->e(TV_MDL) || !v->partof)
    return 0;
  BLC *raiz = v->partof->root();
  if (!raiz || !listado(raiz))
    return 0;
  auto *top = static_cast<MODEL *>(raiz);
  const int p = top->posvar(static_cast<VARMDL *>(v), 0);
  if (p == 0)
    return 0;
  return (int)globalmdl((unsigned)(p + top->indbase));
}

int LINEARZ::indicetermo(const dFdX *t, bool primeira)
{
  if (!t->var->e(TV_NET))
    return indicevar(t->var);
  auto *bloco = static_cast<BLCINP *>(t->var->partof);
  const BARRA *b = bloco ? bloco->barra() : nullptr;
  if (!b || b->seq < 1 || b->seq > maxbarra() || barra(b->seq) != b || t->cmp < 1 || t->cmp > nosbarra(b))
    return 0;
  return (int)globalrede(2u * (unsigned)b->posicao + 2u * (unsigned)t->cmp - (primeira ? 1u : 0u));
}

LINEARZ::Acopla LINEARZ::acoplamento(LT *lt, int k, bool exigeger)
{
  Acopla a;
  MUTUA *mu = lt->mutuas[k];
  LT *l1 = servtopo()->linhamutua(mu, 1);
  LT *l2 = servtopo()->linhamutua(mu, 2);
  DEVICE *dev = servtopo()->devicemutua(mu);
  if (!l1 || !l2 || !dev || !dev->model())
    return a;
  LT *outra = l1 == lt ? l2 : l1;
  if (exigeger) {
    for (BARRA *b : {outra->barra01(), outra->barra02()})
      if (!b || !b->ilha() || b->ilha()->maxgerador() == 0)
        return a;
  }
  a.modelo = dev->model();
  a.circ = l1 == lt ? 1 : 2;
  return a;
}

// ---- Directly evaluated devices ----------------------------------------------------------------------

namespace
{
// Equal to the bit: the values either end would hold.
bool mesmosbits(const std::array<double, 6> &a, const std::array<double, 6> &b)
{
  return std::memcmp(a.data(), b.data(), sizeof(a)) == 0;
}
} // namespace

bool LINEARZ::montadiretos()
{
  // The injections' records name the positions about to be rebuilt.
  escreveinjecoes();
  limpaplanos(true);
  novasfixas();
  ramos_.clear();
  valramos_.clear();
  elramos_.clear();
  fontes_.clear();
  soltas_.clear();
  iramo_.clear();
  mserie_.clear();
  pramo_.assign((size_t)maxbarra() + 2, 0);
  bdireta_.assign((size_t)maxbarra() + 1, 0);
  lbarra_.assign((size_t)maxbarra() + 1, 0);
  geracaoel_ = 0;
  diretos_ = true;
  ++geracaodir_;
  nmodelodir_ = nmodelo_;
  marcadir_.marca();
  std::unordered_map<const SERIE *, unsigned> primeiraponta; // device: its first entry
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    pramo_[(size_t)i] = (unsigned)iramo_.size();
    bdireta_[(size_t)i] = barradireta(b) ? 1 : 0;
    lbarra_[(size_t)i] = baserede() + 2u * (unsigned)b->posicao;
    for (int j = 1; j <= b->maxserie(); ++j) {
      iramo_.push_back(-1);
      SERIE *s = b->serie(j);
      mserie_.push_back(s->model());
      if ((modelo_ != 1 && modelo_ != 2) || !barradireta(b))
        continue;
      const int t = s->terminal(b);
      std::array<const double *, 6> fonte{};
      if (!pifixo(s, t, modelo_, fonte.data()))
        continue;
      auto *o = static_cast<oSERIE *>(s->model()->saida);
      BARRA *bo = t == 1 ? s->barra02() : s->barra01();
      if (bo == b || !barradireta(bo) || o->barraterm(t) != b || o->barraterm(3 - t) != bo)
        continue;
      Ramo r;
      r.it = (unsigned)i;
      r.io = (unsigned)bo->seq;
      r.tipo = (unsigned)o->tipo() & 3u;
      // The device's other end, made before at its bus: its values shared while they are these.
      std::array<double, 6> y;
      for (int q = 0; q < 6; ++q)
        y[(size_t)q] = fonte[(size_t)q] ? *fonte[(size_t)q] : 0.0;
      auto [ponta, nova] = primeiraponta.try_emplace(s, (unsigned)ramos_.size());
      if (!nova && !ramos_[ponta->second].par && mesmosbits(valramos_[ramos_[ponta->second].iy], y)) {
        r.iy = ramos_[ponta->second].iy;
        r.par = 1;
      } else {
        r.iy = (unsigned)valramos_.size();
        valramos_.push_back(y);
      }
      iramo_.back() = (int)ramos_.size();
      ramos_.push_back(r);
      fontes_.push_back(fontesramo(o, fonte));
    }
  }
  pramo_[(size_t)maxbarra() + 1] = (unsigned)iramo_.size();
  sembutida_.clear();
  if (modelo_ == 1)
    for (MODEL *m : mserie_)
      sembutida_.push_back(m ? serieembutida(m) : nullptr);
  shunts_.clear();
  icarga_.clear(); // laid out again by copiaparametros
  dshunt_.clear();
  mshunt_.clear();
  vshunt_.clear();
  cembutida_.clear();
  pshunt_.assign((size_t)maxbarra() + 2, 0);
  vpshunt_.assign((size_t)maxbarra() + 2, 0);
  unsigned nshunt = 0;
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    pshunt_[(size_t)i] = (unsigned)shunts_.size();
    vpshunt_[(size_t)i] = nshunt;
    for (int j = 1; j <= b->maxshunt(); ++j) {
      MODEL *m = b->shunt(j)->model();
      dshunt_.push_back(b->shunt(j));
      mshunt_.push_back(m);
      BUILTINSHT *direto = nullptr;
      if ((modelo_ == 1 || modelo_ == 2) && barradireta(b) && m) {
        auto *c = dynamic_cast<BUILTINSHT *>(m);
        if (c && c->ativo() && c->saida && c->lebarra(b) && (modelo_ == 2 || c->admitanciafixa()))
          direto = c;
      }
      if (modelo_ == 1)
        cembutida_.push_back(dynamic_cast<BUILTINSHT *>(m) ? 1 : 0);
      shunts_.push_back(direto);
      vshunt_.push_back(m && !direto ? nshunt++ : SEMVAGA);
    }
  }
  pshunt_[(size_t)maxbarra() + 1] = (unsigned)shunts_.size();
  vpshunt_[(size_t)maxbarra() + 1] = nshunt;
  // The slots of the series devices summed through their models.
  int nserie = 0;
  for (int i = 1; i <= maxbarra(); ++i)
    for (unsigned q = pramo_[(size_t)i]; q < pramo_[(size_t)i + 1]; ++q)
      if (iramo_[q] < 0 && mserie_[q]) {
        iramo_[q] = -2 - nserie++;
        if (bdireta_[(size_t)i])
          bdireta_[(size_t)i] |= MODELOSERIE;
      }
  // Made here, so that the passes over them (on two threads too) only read and write their own.
  gplanosshunt_.assign(nshunt, GuardaPlano{});
  gplanosshunt_.shrink_to_fit();
  gprogshunt_.assign(nshunt, GuardaProgramas{});
  gprogshunt_.shrink_to_fit();
  gplanosserie_.assign((size_t)nserie, GuardaPlano{});
  gplanosserie_.shrink_to_fit();
  tserie_.assign((size_t)nserie, 0);
  tserie_.shrink_to_fit();
  mvagaserie_.assign((size_t)nserie, nullptr);
  mvagaserie_.shrink_to_fit();
  for (int i = 1; i <= maxbarra(); ++i)
    for (unsigned q = pramo_[(size_t)i]; q < pramo_[(size_t)i + 1]; ++q)
      if (const int v = vagaserie(q); v >= 0) {
        const SERIE *s = barra(i)->serie((int)(q - pramo_[(size_t)i]) + 1);
        tserie_[(size_t)v] = (unsigned char)((tipo(s, "LT") ? 4 : 0) | (s->terminal(barra(i)) & 3));
        mvagaserie_[(size_t)v] = mserie_[q];
      }
  gprogserie_.assign((size_t)nserie, GuardaProgramas{});
  gprogserie_.shrink_to_fit();
  // Built by appending and kept until the network changes: only what they hold stays.
  ramos_.shrink_to_fit();
  valramos_.shrink_to_fit();
  elramos_.assign(ramos_.size(), {});
  elramos_.shrink_to_fit();
  fontes_.shrink_to_fit();
  soltas_.shrink_to_fit();
  iramo_.shrink_to_fit();
  mserie_.shrink_to_fit();
  shunts_.shrink_to_fit();
  dshunt_.shrink_to_fit();
  mshunt_.shrink_to_fit();
  vshunt_.shrink_to_fit();
  sembutida_.shrink_to_fit();
  cembutida_.shrink_to_fit();
  montaadianta();
  copiaparametros();
  // Their states already hold the admittances: setting the mode updated every model, and so does
  // every change of a parameter.
  return !ramos_.empty();
}

// A compact model's sources all lie in its value table (BLCOUT::fixo), a few places apart.
LINEARZ::Fontes LINEARZ::fontesramo(const oSERIE *o, const std::array<const double *, 6> &f)
{
  Fontes r;
  if (o->fixos()) {
    const double *base = nullptr;
    for (const double *p : f)
      if (p && (!base || p < base))
        base = p;
    bool cabe = true;
    for (int q = 0; q < 6; ++q) {
      r.desl[q] = NENHUMA;
      if (const double *p = f[(size_t)q]) {
        const std::ptrdiff_t d = p - base;
        cabe = cabe && d >= 0 && d <= 127;
        r.desl[q] = (signed char)d;
      }
    }
    if (cabe && base) {
      r.tabela = base;
      return r;
    }
  }
  r = Fontes{};
  r.solta = (unsigned)soltas_.size();
  soltas_.push_back(f);
  return r;
}

namespace
{
// The voltage inputs of a group and its sub-groups.
void tensoesdogrupo(GRP *g, std::vector<const void *> &a)
{
  for (int k = 1; k <= g->maxblc(); ++k)
    if (auto *t = dynamic_cast<iTENS *>(g->blc(k)))
      t->enderecos(a);
  for (int k = 1; k <= g->maxgrp(); ++k)
    tensoesdogrupo(g->grp(k), a);
}
} // namespace

void LINEARZ::montaadianta()
{
  // Read every pass over the bus voltages: three in place per bus, no index to look up.
  abarra_.assign((size_t)maxbarra() + 1, {nullptr, nullptr, nullptr});
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    STATEbar *st = b->state();
    abarra_[(size_t)i] = {b, st, st && st->nodes() >= 1 ? &st->tensao(1) : nullptr};
  }
  std::vector<const void *> a, aj;
  std::vector<unsigned> p, pj;
  p.assign((size_t)maxbarra() + 2, 0);
  pj.assign((size_t)maxbarra() + 2, 0);
  for (int i = 1; i <= maxbarra(); ++i) {
    p[(size_t)i] = (unsigned)a.size();
    pj[(size_t)i] = (unsigned)aj.size();
    if (!bdireta_[(size_t)i])
      continue;
    for (unsigned q = pshunt_[(size_t)i]; q < pshunt_[(size_t)i + 1]; ++q) {
      if (BUILTINSHT *c = shunts_[q]) {
        // In power mode the passes read the copy of its data (copiaparametros).
        if (modelo_ != 2) {
          c->enderecos(a);
          c->enderecos(aj, true);
        }
      } else if (MODEL *m = mshunt_[q]) {
        a.push_back(m);
        a.push_back(dshunt_[q]);
        a.push_back(dshunt_[q]->state());
        if (BLCOUT *o = m->saida) {
          a.push_back(o);
          // The assembly's compiled injection rows are the plan's (adiantainjecoes).
          // A power injection's update in power mode leaves its terminal voltage block alone.
          auto *sh = dynamic_cast<oSHUNT *>(o);
          if (!sh || sh->modo_ != 2 || sh->tipo() != 2)
            if (auto *v = dynamic_cast<iTENS *>(o->vtrm(0)))
              v->enderecos(a);
        }
        // The model's voltage inputs are read in the bus passes only when its blocks do its update
        // there: a program's pass leaves the output block's update to the bus pass, which the
        // program's second part then does from its own values.
        PROGRAMAS *pg = programas(m);
        if (!pg || !pg->rede)
          tensoesdogrupo(m, a);
      }
    }
    // The lines' admittances are read from the entries' copies (copiaparametros).
  }
  p[(size_t)maxbarra() + 1] = (unsigned)a.size();
  pj[(size_t)maxbarra() + 1] = (unsigned)aj.size();
  adianta_.monta(a, p);
  adiantaj_.monta(aj, pj);
  p.assign(shunts_.size() + 1, 0);
  for (size_t q = 0; q < shunts_.size(); ++q) {
    p[q] = (unsigned)a.size();
    if (modelo_ == 2 && shunts_[q])
      shunts_[q]->enderecos(a, true);
  }
  p[shunts_.size()] = (unsigned)a.size();
  acargas_.monta(a, p);
}

void ListaBusca::limpa()
{
  base_ = 0;
  linhas_ = {};
  longos_ = {};
  inicio_ = {};
}

void ListaBusca::monta(std::vector<const void *> &a, std::vector<unsigned> &inicio)
{
  limpa();
  // Null addresses (nothing to fetch) are left out.
  size_t n = 0;
  for (size_t g = 0; g + 1 < inicio.size(); ++g) {
    const unsigned de = inicio[g], ate = inicio[g + 1];
    inicio[g] = (unsigned)n;
    for (unsigned k = de; k < ate; ++k)
      if (a[k])
        a[n++] = a[k];
  }
  if (!inicio.empty())
    inicio.back() = (unsigned)n;
  a.resize(n);
  std::uintptr_t menor = UINTPTR_MAX, maior = 0;
  for (const void *x : a) {
    const std::uintptr_t l = reinterpret_cast<std::uintptr_t>(x) >> 6;
    menor = std::min(menor, l);
    maior = std::max(maior, l);
  }
  if (a.empty() || maior - menor <= UINT32_MAX) {
    base_ = a.empty() ? 0 : menor;
    linhas_.resize(a.size());
    for (size_t k = 0; k < a.size(); ++k)
      linhas_[k] = (uint32_t)((reinterpret_cast<std::uintptr_t>(a[k]) >> 6) - base_);
  } else {
    longos_.assign(a.begin(), a.end());
  }
  inicio_.assign(inicio.begin(), inicio.end());
  a.clear();
  inicio.clear();
}

bool LINEARZ::diretosvalidos() const
{
  return diretos_ && nmodelodir_ == nmodelo_ && marcadir_.atual();
}

bool LINEARZ::barradireta(const BARRA *b) const
{
  return b && b->seq >= 1 && b->seq <= maxbarra() && barra(b->seq) == b && nosbarra(b) == 1 &&
         b->model3ph() == MOD_SEQPOS;
}

bool LINEARZ::preparadiretos()
{
  if (modelo_ != 1 && modelo_ != 2)
    return false;
  if (!diretosvalidos() && !mantemdiretos())
    montadiretos();
  return true;
}

bool LINEARZ::mantemdiretos()
{
  std::vector<const MODEL *> tocados;
  if (!diretos_ || nmodelodir_ != nmodelo_ || !marcadir_.sotrocas(tocados))
    return false;
  // The entries of the models touched would be made again: their sources may be swapped objects
  // (only parameters are kept, but nothing here checks that of an old entry), and so would an
  // entry such a model now qualifies for. Nothing else in them reaches a model's blocks but the
  // read-ahead addresses of the shunt devices' models, listed again.
  const std::unordered_set<const MODEL *> t(tocados.begin(), tocados.end());
  bool adianta = false;
  for (size_t q = 0; q < mshunt_.size(); ++q)
    if (mshunt_[q] && t.count(mshunt_[q])) {
      if (shunts_[q])
        return false;
      adianta = true;
    }
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    for (unsigned q = pramo_[(size_t)i]; q < pramo_[(size_t)i + 1]; ++q) {
      if (!mserie_[q] || !t.count(mserie_[q]))
        continue;
      SERIE *s = b->serie((int)(q - pramo_[(size_t)i]) + 1);
      const double *fonte[6] = {};
      if (iramo_[q] >= 0 || s->model() != mserie_[q] ||
          (barradireta(b) && pifixo(s, s->terminal(b), modelo_, fonte)) ||
          (modelo_ == 1 && sembutida_[q] != serieembutida(mserie_[q])))
        return false;
    }
  }
  // Within a held run the parameters stand: a copy made for these entries in it still holds.
  const bool copiada = segura_ && geracaocopia_ == geracaodir_;
  escreveinjecoes();
  limpaplanos(tocados);
  novasfixas();
  geracaoel_ = 0;
  ++geracaodir_;
  marcadir_.marca();
  if (adianta)
    montaadianta();
  if (copiada) {
    geracaocopia_ = geracaodir_;
  } else {
    icarga_.clear();
    copiaparametros();
  }
  ++diretosmantidos_;
  return true;
}

const LINEARZ::Ramo *LINEARZ::ramo(int i, int j) const
{
  if (ramos_.empty() || i < 1 || i > maxbarra())
    return nullptr;
  const unsigned p = pramo_[(size_t)i] + (unsigned)j - 1u;
  if (j < 1 || p >= pramo_[(size_t)i + 1] || iramo_[p] < 0)
    return nullptr;
  return &ramos_[(size_t)iramo_[p]];
}

int LINEARZ::vagashunt(int i, int j) const
{
  if (i < 1 || (size_t)i + 1 >= pshunt_.size() || j < 1)
    return -1;
  const unsigned p = pshunt_[(size_t)i] + (unsigned)j - 1u;
  return p < pshunt_[(size_t)i + 1] && p < vshunt_.size() ? vagashunt(p) : -1;
}

int LINEARZ::vagaserie(int i, int j) const
{
  if (i < 1 || (size_t)i + 1 >= pramo_.size() || j < 1)
    return -1;
  const unsigned p = pramo_[(size_t)i] + (unsigned)j - 1u;
  return p < pramo_[(size_t)i + 1] && p < iramo_.size() ? vagaserie(p) : -1;
}

void LINEARZ::seguraparametros(bool sim)
{
  // The injections a held run kept go to their states before anything else reads them.
  escreveinjecoes();
  segura_ = sim;
  // Taken again at the next pass.
  geracaocopia_ = 0;
  novasfixas();
}

void LINEARZ::novasfixas()
{
  static std::atomic<unsigned long> geracoes{0};
  geracaofixas_ = ++geracoes;
}

// The sources are plain parameters (oSERIE::fontesfixas): their value is the stored one.
void LINEARZ::copiaparametros()
{
  constexpr size_t ADIANTERAMOS = 8;
  const size_t n = ramos_.size();
  for (size_t k = 0; k < n; ++k) {
    if (k + ADIANTERAMOS < n)
      for (int q = 0; q < 6; ++q)
        if (const double *f = fonte(fontes_[k + ADIANTERAMOS], q))
          buscaadiante(f);
    Ramo &r = ramos_[k];
    const Fontes &fr = fontes_[k];
    std::array<double, 6> y;
    for (int q = 0; q < 6; ++q) {
      const double *f = fonte(fr, q);
      y[(size_t)q] = f ? *f : 0.0;
    }
    // The second end of a shared record (the first was copied before it) keeps it while the
    // values are the same.
    if (r.par && !mesmosbits(valramos_[r.iy], y)) {
      r.par = 0;
      r.iy = (unsigned)valramos_.size();
      valramos_.push_back(y);
    } else {
      valramos_[r.iy] = y;
    }
  }
  if (modelo_ == 2 && acargas_.grupos() == shunts_.size()) {
    constexpr size_t ADIANTECARGAS = 8;
    const size_t m = shunts_.size();
    if (icarga_.size() != m) {
      icarga_.assign(m, SEMCARGA);
      unsigned nc = 0;
      for (size_t p = 0; p < m; ++p)
        if (shunts_[p])
          icarga_[p] = nc++;
      cargas_.assign(nc, Carga{});
      // Each kind's count of data, from a first copy.
      size_t nd = 0;
      double d[BUILTINSHT::NDADOS + 1];
      for (size_t p = 0; p < m; ++p)
        if (BUILTINSHT *c = shunts_[p]) {
          const BUILTINSHT::Formulas *f = c->copiadados(d);
          cargas_[icarga_[p]].d = (unsigned)nd;
          nd += f ? (size_t)f->ndados : 0;
        }
      dadoscarga_.assign(nd, 0.0);
      cargas_.shrink_to_fit();
      icarga_.shrink_to_fit();
      dadoscarga_.shrink_to_fit();
    }
    for (size_t p = 0; p < m; ++p) {
      if (p + ADIANTECARGAS < m)
        acargas_.busca(p + ADIANTECARGAS);
      if (BUILTINSHT *c = shunts_[p]) {
        Carga &k = cargas_[icarga_[p]];
        k.f = c->copiadados(dadoscarga_.data() + k.d);
        k.modo = c->modo();
      }
    }
  } else {
    cargas_.clear();
    icarga_.clear();
    dadoscarga_.clear();
  }
  geracaocopia_ = geracaodir_;
}

complex LINEARZ::potenciacarga(unsigned p, complex V) const
{
  const Carga *c = p < icarga_.size() && icarga_[p] != SEMCARGA ? &cargas_[icarga_[p]] : nullptr;
  return c && c->f ? c->f->potencia(dadoscarga_.data() + c->d, V.real(), V.imag())
                   : shunts_[p]->potencia(V.real(), V.imag());
}

namespace
{

// A direct entry's terminal voltages, admittances (Y = Yh + Ys) and the current through its
// admittances, I = Y Vt - Ys Vo, in real arithmetic: the complex products' checks for infinities
// and NaNs cost more than the products here, and the values are the same.
struct Ramal {
  double vr, vi, or_, oi; // Vt, Vo
  double gs, bs, gy, by;  // Ys, Y
  double ir, ii;          // I
  double xr, xi;          // the injection's inputs
  Ramal(complex Vt, complex Vo, const double *y)
  {
    vr = Vt.real();
    vi = Vt.imag();
    or_ = Vo.real();
    oi = Vo.imag();
    gs = y[2];
    bs = y[3];
    gy = y[0] + gs;
    by = y[1] + bs;
    ir = (gy * vr - by * vi) - (gs * or_ - bs * oi);
    ii = (gy * vi + by * vr) - (gs * oi + bs * or_);
    xr = y[4];
    xi = y[5];
  }
};
} // namespace

// A bus's direction U / |U| into d, left as it is for a zero or not finite magnitude.
static void direcao(complex U, double *d)
{
  const double m = std::sqrt(U.real() * U.real() + U.imag() * U.imag());
  if (m > 0.0 && std::isfinite(m)) {
    d[0] = U.real() / m;
    d[1] = U.imag() / m;
  }
}

void LINEARZ::carregatensoes(bool direcoes)
{
  // Only entries that stand: a stale one may name models no longer installed.
  if ((!segura_ || geracaocopia_ != geracaodir_) && diretosvalidos())
    copiaparametros();
  const int n = maxbarra();
  vbar_.resize((size_t)n + 1);
  if (direcoes) {
    dirb_.resize(2 * ((size_t)n + 1));
    dirb_[0] = 1.0;
    dirb_[1] = 0.0;
  }
  // Buses [de, ate]: each writes its own entries only, and reads its own voltage.
  complex *const vb = vbar_.data();
  double *const db = direcoes ? dirb_.data() : nullptr;
  auto copia = [this, vb, db](auto comdirecoes, int de, int ate) {
    for (int i = de; i <= ate; ++i) {
      if (i + ADIANTEBARRA <= ate)
        adiantabarra(i + ADIANTEBARRA);
      BARRA *b = barra(i);
      const STATEbar *st = b->state();
      const complex V = st->nodes() >= 1 ? complex(st->tensao(1)) : complex(0.0);
      vb[i] = V;
      if constexpr (comdirecoes) {
        // What the assembly's polar rows turn rectangular derivatives with: a flat bus reads the
        // copy, another one-component bus its state.
        double *d = db + 2 * (size_t)i;
        d[0] = 1.0;
        d[1] = 0.0;
        const bool plana = diretabarra(i);
        if (plana || nosbarra(b) == 1)
          direcao(plana ? V : complex(st->tensao(1)), d);
      }
    }
  };
  auto faixa = [&](int de, int ate) {
    if (direcoes)
      copia(std::true_type{}, de, ate);
    else
      copia(std::false_type{}, de, ate);
  };
  if (paralelo_ && modelo_ == 2 && n >= TENSOESEMDUAS) {
    const int corte = std::clamp((int)std::lround(fractens_ * n), 1, n - 1);
    double tempo[2] = {0.0, 0.0};
    paralelo_->executa([&](int parte) {
      const auto t0 = std::chrono::steady_clock::now();
      faixa(parte == 0 ? 1 : corte + 1, parte == 0 ? corte : n);
      tempo[parte] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    equilibra(fractens_, tempo, corte, n - corte);
  } else {
    faixa(1, n);
  }
}

namespace
{
// S = Vt conj(I) + the injection's share (tipo: the Ramo's).
[[gnu::always_inline]] inline complex potencia(const Ramal &m, unsigned tipo)
{
  double sr = m.vr * m.ir + m.vi * m.ii, si = m.vi * m.ir - m.vr * m.ii;
  if (tipo == 2) {
    sr += m.xr;
    si += m.xi;
  } else {
    sr += m.vr * m.xr + m.vi * m.xi;
    si += m.vi * m.xr - m.vr * m.xi;
  }
  return complex(sr, si);
}

// I plus the injection's current (a power injection taken at Vt).
[[gnu::always_inline]] inline complex corrente(const Ramal &m, unsigned tipo)
{
  double ir = m.ir, ii = m.ii;
  if (tipo == 1) {
    ir += m.xr;
    ii += m.xi;
  } else if (const double d = m.vr * m.vr + m.vi * m.vi; d != 0.0) {
    ir += (m.vr * m.xr + m.vi * m.xi) / d;
    ii += (m.vi * m.xr - m.vr * m.xi) / d;
  }
  return complex(ir, ii);
}

// The same with d = |Vt|^2 (vr * vr + vi * vi) taken once for the terminal's entries.
[[gnu::always_inline]] inline complex corrente(const Ramal &m, unsigned tipo, double d)
{
  double ir = m.ir, ii = m.ii;
  if (tipo == 1) {
    ir += m.xr;
    ii += m.xi;
  } else if (d != 0.0) {
    ir += (m.vr * m.xr + m.vi * m.xi) / d;
    ii += (m.vi * m.xr - m.vr * m.xi) / d;
  }
  return complex(ir, ii);
}
} // namespace

complex LINEARZ::potenciadireta(const Ramo &r) const
{
  return potencia(Ramal(vbar_[(size_t)r.it], vbar_[(size_t)r.io], yramo(r)), r.tipo);
}

complex LINEARZ::correntedireta(const Ramo &r) const
{
  return corrente(Ramal(vbar_[(size_t)r.it], vbar_[(size_t)r.io], yramo(r)), r.tipo);
}

unsigned LINEARZ::somadiretos(int i, unsigned p, unsigned fim, complex &s) const
{
  const int *const ir = iramo_.data();
  if (p >= fim || ir[p] < 0)
    return p;
  const Ramo *const rm = ramos_.data();
  const std::array<double, 6> *const y = valramos_.data();
  const complex *const vb = vbar_.data();
  // Bus i is every entry's row terminal: its voltage read once. The sum is held in two locals,
  // each entry's parts added to them in turn as into s.
  const complex Vt = vb[(size_t)i];
  double sr = s.real(), si = s.imag();
  auto soma = [&](auto parcela) {
    for (; p < fim; ++p) {
      const int k = ir[p];
      if (k < 0)
        break;
      const Ramo &r = rm[k];
      const complex e = parcela(Ramal(Vt, vb[r.io], y[r.iy].data()), r.tipo);
      sr += e.real();
      si += e.imag();
    }
  };
  if (modelo_ == 2) {
    soma([](const Ramal &m, unsigned tipo) { return potencia(m, tipo); });
  } else {
    // A power injection's divisor, the terminal's for every entry.
    const double d = Vt.real() * Vt.real() + Vt.imag() * Vt.imag();
    soma([d](const Ramal &m, unsigned tipo) { return corrente(m, tipo, d); });
  }
  s = complex(sr, si);
  return p;
}

// The injection's derivatives on the real and imaginary parts of both terminal voltages, in the
// coordinate form of the rows.
template <bool polar>
void LINEARZ::jacobianodireto(const VistaRamos &v, size_t k, complex Vt, double ct, double st, double &b0,
                              double &b1, double &b2, double &b3)
{
  const Ramo &r = v.ramos[k];
  const unsigned *el = v.el[k].data();
  const Ramal m(Vt, v.vb[(size_t)r.io], v.y[r.iy].data());
  rMatriz &J = jac_;
  // p + jq = Vt conj(Y), u + jw = Vt conj(Ys).
  const double p = m.vr * m.gy + m.vi * m.by, q = m.vi * m.gy - m.vr * m.by;
  const double u = m.vr * m.gs + m.vi * m.bs, w = m.vi * m.gs - m.vr * m.bs;
  // On the real part of Vt: conj(X) + Vt conj(Y) + conj(I); on its imaginary part j times
  // (conj(X) - Vt conj(Y) + conj(I)); on Vo: -Vt conj(Ys) and j Vt conj(Ys).
  double dtr = p + m.ir, dti = q - m.ii, etr = q + m.ii, eti = -p + m.ir;
  if (r.tipo == 1) {
    dtr += m.xr;
    dti -= m.xi;
    etr += m.xi;
    eti += m.xr;
  }
  const double dor = -u, doi = -w, eor = -w, eoi = u;
  const complex Vo(m.or_, m.oi);
  // The other bus's direction, read in polar form only.
  double co = 0.0, so = 0.0;
  if constexpr (polar) {
    co = v.dir[2 * (size_t)r.io];
    so = v.dir[2 * (size_t)r.io + 1];
  }
  somapardir<polar>(dti, eti, ct, st, Vt, b0, b1);
  somapardir<polar>(doi, eoi, co, so, Vo, J.valorem(el[0]), J.valorem(el[1]));
  somapardir<polar>(dtr, etr, ct, st, Vt, b2, b3);
  somapardir<polar>(dor, eor, co, so, Vo, J.valorem(el[2]), J.valorem(el[3]));
}

void LINEARZ::jacobianodireto(size_t k, double &b0, double &b1, double &b2, double &b3)
{
  const VistaRamos v = vistaramos();
  const size_t it = v.ramos[k].it;
  if (coord_ == 2)
    jacobianodireto<true>(v, k, v.vb[it], v.dir[2 * it], v.dir[2 * it + 1], b0, b1, b2, b3);
  else
    jacobianodireto<false>(v, k, v.vb[it], 0.0, 0.0, b0, b1, b2, b3);
}

template <bool polar>
void LINEARZ::entradasbarra(unsigned q, unsigned fim, complex Vt, double ct, double st, double &b0, double &b1,
                            double &b2, double &b3)
{
  // The block in locals of this loop, so that they stay in registers across the entries.
  double a0 = b0, a1 = b1, a2 = b2, a3 = b3;
  const VistaRamos v = vistaramos();
  for (const int *ir = iramo_.data(); q < fim; ++q)
    if (const int k = ir[q]; k >= 0)
      jacobianodireto<polar>(v, (size_t)k, Vt, ct, st, a0, a1, a2, a3);
  b0 = a0;
  b1 = a1;
  b2 = a2;
  b3 = a3;
}

void LINEARZ::jacobianodireto(size_t k)
{
  const unsigned *dg = &diagel_[4 * (size_t)ramos_[k].it];
  rMatriz &J = jac_;
  jacobianodireto(k, J.valorem(dg[0]), J.valorem(dg[1]), J.valorem(dg[2]), J.valorem(dg[3]));
}

int LINEARZ::posicaoshunt(int i, int j) const
{
  if (!diretos_ || i < 1 || (size_t)i + 1 >= pshunt_.size() || j < 1)
    return -1;
  const unsigned p = pshunt_[(size_t)i] + (unsigned)j - 1u;
  return p < pshunt_[(size_t)i + 1] ? (int)p : -1;
}

BUILTINSHT *LINEARZ::cargadireta(int i, int j) const
{
  if (i < 1 || (size_t)i + 1 >= pshunt_.size())
    return nullptr;
  const unsigned p = pshunt_[(size_t)i] + (unsigned)j - 1u;
  return j >= 1 && p < pshunt_[(size_t)i + 1] ? shunts_[p] : nullptr;
}

void LINEARZ::anotaserie(oSERIE *o)
{
  // Evaluated and left pending again, a block may be listed twice: the list stays within the
  // models' count.
  if (seriespendentes_.size() > (size_t)modelos_.n + 64)
    escreveseries();
  if (seriespendentes_.empty())
    marcaseries_.marca();
  seriespendentes_.push_back(o);
}

// Models deleted or rebuilt since drop their blocks: nothing of them is reached.
// A swap of unknowns deletes only the swapped block's old output object: every block stands.
bool LINEARZ::marcavalida(const Marca &m)
{
  if (m.rede != DEVICE::versaorede || m.epoca != PARM::epocadependencias())
    return false;
  std::vector<const BLC *> raizes;
  return m.ligacoes == BLC::versaoligacoes || m.trocadas(raizes);
}

void LINEARZ::escreveseries()
{
  if (seriespendentes_.empty())
    return;
  if (marcavalida(marcaseries_))
    for (oSERIE *o : seriespendentes_)
      if (o->pendente())
        o->tensoes();
  seriespendentes_.clear();
}

void LINEARZ::escrevetensoes()
{
  escreveinjecoes();
  escreveseries();
  if (tensoesplanos_.empty())
    return;
  if (marcavalida(marcatensoes_))
    for (BLC *t : tensoesplanos_)
      t->inic();
  // Within the run they stay listed (their plans are not listed again): a later end writes them
  // again.
  if (!segura_ || fixastensoes_ != geracaofixas_)
    tensoesplanos_.clear();
}

namespace
{
// The devices whose one-terminal state the current and power inputs of a group and its
// sub-groups read: an unbound one binds to the model's own device (dono) at its first evaluation.
void dispositivoslidos(GRP *g, const DEVICE *dono, std::unordered_set<const DEVICE *> &lidos)
{
  for (int k = 1; k <= g->maxblc(); ++k)
    if (BLC *b = g->blc(k); std::strcmp(b->classe(), "iCORR") == 0 || std::strcmp(b->classe(), "iPOTE") == 0) {
      const auto *e = static_cast<const INPDEVC *>(b);
      lidos.insert(e->device() ? e->device() : dono);
    }
  for (int k = 1; k <= g->maxgrp(); ++k)
    dispositivoslidos(g->grp(k), dono, lidos);
}
} // namespace

void LINEARZ::preparainjecoes()
{
  const unsigned long g = geracaofixas();
  if (modelo_ != 2 || g == 0 || !diretosvalidos()) {
    escreveinjecoes();
    injprog_.clear();
    injkm_.clear();
    geracaoinj_ = 0;
    return;
  }
  // The pass about to run may keep any of them.
  if (g == geracaoinj_ && diretosinj_ == geracaodir_ && marcainjprog_.atual() && injprog_.size() == gprogshunt_.size() &&
      injkm_.size() == (size_t)modelos_.n + 1) {
    injpendentes_ = true;
    return;
  }
  escreveinjecoes();
  std::unordered_set<const DEVICE *> lidos;
  for (MODEL *m : modelos_)
    dispositivoslidos(m, m->device(), lidos);
  injprog_.assign(gprogshunt_.size(), InjecaoPrograma{});
  injkm_.assign((size_t)modelos_.n + 1, 0);
  // Each listed model of a one-terminal device at that device's position on its bus.
  for (int km = 1; km <= modelos_.n; ++km) {
    MODEL *m = modelos_[km];
    auto *sh = dynamic_cast<SHUNT *>(m->device());
    const BARRA *b = sh ? sh->barra() : nullptr;
    if (!b || lidos.count(sh) || !m->saida || typeid(*m->saida) != typeid(oSHUNT) || b->seq < 1 || b->seq > maxbarra() ||
        barra(b->seq) != b || !bdireta_[(size_t)b->seq])
      continue;
    auto *o = static_cast<oSHUNT *>(m->saida);
    STATEsht *st = sh->state();
    if (o->modo_ != 2 || o->nodes() != 1 || o->tipo() != 2 || o->shunt() != sh || !st || st->nodes() != 1 ||
        st->model3ph() != MOD_SEQPOS || st->modo != 2 || !st->aceita(o->chave()))
      continue;
    for (unsigned p = pshunt_[(size_t)b->seq]; p < pshunt_[(size_t)b->seq + 1]; ++p) {
      const int v = shunts_[p] || dshunt_[p] != sh || mshunt_[p] != m ? -1 : vagashunt(p);
      if (v < 0 || (size_t)v >= injprog_.size() || injprog_[(size_t)v].km)
        continue;
      injprog_[(size_t)v].p = p;
      injprog_[(size_t)v].km = km;
      injkm_[(size_t)km] = v + 1;
      break;
    }
  }
  geracaoinj_ = g;
  diretosinj_ = geracaodir_;
  marcainjprog_.marca();
  injpendentes_ = true;
}

void LINEARZ::escreveinjecoes()
{
  if (!injpendentes_)
    return;
  injpendentes_ = false;
  for (InjecaoPrograma &r : injprog_)
    escreveinjecao(r);
}

void LINEARZ::escreveinjecao(InjecaoPrograma &r)
{
  if (!r.pendente)
    return;
  r.pendente = false;
  // Devices deleted since drop their records: nothing of them is reached. The positions are the
  // records' (montadiretos writes them before it builds others).
  if (marcainjprog_.rede != DEVICE::versaorede || diretosinj_ != geracaodir_)
    return;
  STATEsht *st = dshunt_[r.p]->state();
  const int chave = static_cast<oSHUNT *>(mshunt_[r.p]->saida)->chave();
  st->setpotinj(pot(r.S), chave, 1);
  st->setadmt(admt(r.Y), chave, 1, 1);
}

void LINEARZ::atualizacargas()
{
  escrevetensoes();
  if (!cargaspendentes_)
    return;
  cargaspendentes_ = false;
  // Rebuilt first when anything changed: a model no longer installed is not touched.
  if (!preparadiretos())
    return;
  const int carimbo = BLC::novocarimbo();
  for (BUILTINSHT *c : shunts_)
    if (c)
      c->atualiza(carimbo, 0);
}

void LINEARZ::adiantainjecoes(int linhas, int cabeca) const
{
  // Bus i's slots, its shunt devices' in their order, without a walk over the devices.
  auto planos = [this](int i, auto &&f) {
    if (i < 1 || (size_t)i + 1 >= vpshunt_.size())
      return;
    const unsigned fim = std::min(vpshunt_[(size_t)i + 1], (unsigned)gplanosshunt_.size());
    const unsigned long chave = chaveplanos();
    for (unsigned v = vpshunt_[(size_t)i]; v < fim; ++v) {
      const GuardaPlano &g = gplanosshunt_[v];
      if (g.p && g.chave == chave)
        f(*g.p);
    }
  };
  planos(cabeca, [&](const PLANO &p) {
    buscafaixa(&p, (size_t)(reinterpret_cast<const char *>(&p.inj.tipo) - reinterpret_cast<const char *>(&p)));
  });
  planos(linhas, [&](const PLANO &p) {
    const PLANO::Injecao &in = p.inj;
    if (p.passe != passe_ || p.falhou || !in.ok)
      return;
    const size_t nc = p.colunas.size();
    buscafaixa(&p.vinj[in.fila], 2 * nc * sizeof(double));
    buscafaixa(&p.el[in.linha * nc], 2 * nc * sizeof(double *));
  });
}

bool LINEARZ::shuntdireto(int i, int j, double d[4])
{
  const unsigned p = pshunt_[(size_t)i] + (unsigned)j - 1u;
  if (j < 1 || p >= pshunt_[(size_t)i + 1] || !shunts_[p])
    return false;
  // The copy carregatensoes took at the start of the assembly.
  shuntdireto(p, i, vbar_[(size_t)i], d);
  return true;
}

void LINEARZ::shuntdireto(unsigned p, int i, complex V, double d[4])
{
  BUILTINSHT *m = shunts_[p];
  double a, c;
  // Imaginary part on the first row of the pair, real part on the second; from the copy of the
  // load's data in power mode.
  const Carga *k = p < icarga_.size() && icarga_[p] != SEMCARGA && cargas_[icarga_[p]].f ? &cargas_[icarga_[p]] : nullptr;
  if (k)
    k->f->derivada(dadoscarga_.data() + k->d, k->modo, 2, V.real(), V.imag(), a, c);
  else
    m->derivada(2, V.real(), V.imag(), a, c);
  somapar(a, c, i, V, d[0], d[1]);
  if (k)
    k->f->derivada(dadoscarga_.data() + k->d, k->modo, 1, V.real(), V.imag(), a, c);
  else
    m->derivada(1, V.real(), V.imag(), a, c);
  somapar(a, c, i, V, d[2], d[3]);
}

// ---- Jacobian ---------------------------------------------------------------------------------------

rMatriz *LINEARZ::jacobiano()
{
  igualarascunhos();
  retomanumeracao();
  retomaajustes();
  const unsigned n = nrede_ + nmodelo_;
  jac_.redimensiona(n, n, 1);
  // Each element is zeroed by one thread, whole blocks each: the elements lie in the cache of the
  // thread that wrote them last (mostly this one), so the cut follows the times.
  if (const size_t nb = jac_.blocos(); paralelo_ && nb >= ZERAEMDUAS)
    emduas((int)nb, &fraczera_, [this, nb](int i, int) { jac_.zera((unsigned)i, (unsigned)nb); });
  else
    jac_.zera();
  estado_.redimensiona(0, 0, 2);
  livres_.clear();
  livreidx_.assign((size_t)n + 1, 0);
  diagvista_.assign((size_t)n + 1, 0);

  // Direct entries, and the compiled plans, built again whenever what they rest on moved; the
  // direct entries' element addresses taken again whenever the storage moved.
  preparadiretos();
  const bool diretos = modelo_ == 2;
  // The polar rows' bus directions taken with the voltages' copy.
  const bool direcoes = diretos && coord_ == 2;
  if (diretos) {
    carregatensoes(direcoes);
    if (geracaoel_ != jac_.geracao()) {
      for (size_t k = 0; k < ramos_.size(); ++k) {
        const Ramo &r = ramos_[k];
        const unsigned lt = lbarra_[r.it], lo = lbarra_[r.io];
        for (unsigned a = 0; a < 2; ++a)
          for (unsigned c = 0; c < 2; ++c)
            elramos_[k][2 * a + c] = jac_.vaga(lt + 1u + a, lo + 1u + c);
      }
      diagel_.assign(4 * ((size_t)maxbarra() + 1), 0);
      for (int i = 1; i <= maxbarra(); ++i) {
        BARRA *b = barra(i);
        if (nosbarra(b) != 1 || b->model3ph() != MOD_SEQPOS)
          continue;
        const unsigned l = baserede() + 2u * (unsigned)b->posicao;
        for (unsigned a = 0; a < 2; ++a)
          for (unsigned c = 0; c < 2; ++c)
            diagel_[4 * (size_t)i + 2 * a + c] = jac_.vaga(l + 1u + a, l + 1u + c);
      }
      geracaoel_ = jac_.geracao();
    }
  }
  // The bus directions turn rectangular derivatives into polar ones, for the direct entries and
  // the compiled plans of both modes (in power mode taken with the voltages' copy).
  if (coord_ == 2 && modelo_ == 1) {
    // Both of a bus side by side: an entry reading one reads the other.
    dirb_.assign(2 * ((size_t)maxbarra() + 1), 0.0);
    for (size_t i = 0; i < dirb_.size(); i += 2)
      dirb_[i] = 1.0;
    for (int i = 1; i <= maxbarra(); ++i)
      if (BARRA *b = barra(i); nosbarra(b) == 1)
        direcao(complex(b->state()->tensao(1)), &dirb_[2 * (size_t)i]);
  }

  // Model rows. Nothing moves the values the rows read until the assembly ends: a block may give
  // its row again to another reader (MONTAGEMDP), on either thread.
  const MONTAGEMDP montagem;
  ++passe_;
  ncompiladas_ = 0;
  nadiantadas_ = 0;
  dP *l = linhamdl_.get();
  gplanosmdl_.resize((size_t)modelos_.n);
  // With a second thread the rows of the models that read no other model are computed first,
  // split over both, and added below in the models' order, each element receiving what it would
  // have; a model whose rows raised goes through the pass below, which raises the same again.
  if (paralelo_) {
    faixapar_.assign((size_t)modelos_.n + 1, FaixaPar{});
    // A model split over the threads has its plan's slot answer here (a plan is compiled on
    // this thread); its thread reads the plan. The others ask in their turn below.
    auto planopar = [this](int km) {
      GuardaPlano &g = gplanosmdl_[(size_t)km - 1];
      if (g.m != modelos_[km] || g.chave != chaveplanos())
        plano(modelos_[km], g);
    };
    // The models split are those of the last assembly while what isolado's answers rest on stands.
    if (const ChaveIsolados chave = chaveisolados(); chave == chaveisol_) {
      for (const int km : listapar_)
        planopar(km);
    } else {
      chaveisol_ = ChaveIsolados{};
      ++listasisol_;
      listapar_.clear();
      npareados_ = 0;
      if (listapar_.capacity() < (size_t)modelos_.n)
        listapar_.reserve((size_t)modelos_.n);
      isolnalista_.assign((size_t)modelos_.n, 0);
      for (int km = 1; km <= modelos_.n; ++km)
        if (isolado(km)) {
          listapar_.push_back(km);
          isolnalista_[(size_t)km - 1] = 1;
        }
      // A model that reads only blocks no other split model reaches goes too, with them.
      if (paresemduas_)
        acrescentapareados();
      for (const int km : listapar_)
        planopar(km);
      chaveisol_ = chave;
    }
    for (PartePar &pp : partes_) {
      pp.linhas.clear();
      pp.valores.clear();
      pp.termos.clear();
      pp.postas = pp.compiladas = 0;
    }
    // A new matrix (nothing stored: a first assembly, or the last one's matrix held by the
    // factorisation) leaves every model to the pass below: none would find its first row's
    // elements, and a row walked here and again there need not come out the same (a walk may
    // bring an output up to date, which the second then reads).
    if (jac_.nelem() != 0)
      emduas((int)listapar_.size(), &fracmdlj_, [this, &montagem](int i, int parte) {
        const MONTAGEMDP mesma(montagem.numero());
        const int km = listapar_[(size_t)i];
        if (compilados_)
          adiantaplanospar(i, parte);
        PLANO *pl = compilados_ ? planopronto(gplanosmdl_, (unsigned)km - 1u, modelos_[km]) : nullptr;
        faixapar_[(size_t)km].parte = (std::uint8_t)parte;
        linhaspar(km, pl, partes_[parte], faixapar_[(size_t)km]);
      });
    for (const PartePar &pp : partes_) {
      ncompiladas_ += pp.compiladas;
      nadiantadas_ += pp.postas;
    }
  }
  for (int km = 1; km <= modelos_.n; ++km) {
    MODEL *m = modelos_[km];
    if (paralelo_ && faixapar_[(size_t)km].feita) {
      const FaixaPar &f = faixapar_[(size_t)km];
      const PartePar &pp = partes_[f.parte];
      // The plan its thread found ready, when a row went through one: nothing moved the slot since.
      PLANO *pl = gplanosmdl_[(size_t)km - 1].p;
      for (size_t q = f.ini; q < f.fim; ++q) {
        const LinhaPar &r = pp.linhas[q];
        if (r.plano) {
          const int pv = pl->var[(size_t)r.k];
          poelinha(*pl, (unsigned)pv, pl->vars[(size_t)pv].global, &pp.valores[r.ini], r.mascara);
        } else {
          for (size_t t = r.ini; t < r.fim; ++t)
            jac_.elem(pp.termos[t].lin, pp.termos[t].col) += pp.termos[t].coef;
        }
      }
      continue;
    }
    // The next model's plan is asked for while this one is evaluated, and the plans' own records
    // further ahead.
    adiantaplanos(km);
    if (km < modelos_.n) {
      const GuardaPlano &g = gplanosmdl_[(size_t)km];
      if (g.p && g.m == modelos_[km + 1] && g.chave == chaveplanos() && !g.p->falhou)
        adiantaplano(*g.p);
    }
    PLANO *pl = plano(m, gplanosmdl_[(size_t)km - 1]);
    // A plan stands only on the model's contents it was compiled from: its variables' count
    // without reaching the model.
    const int nv = pl ? (int)pl->var.size() - 1 : m->nvars();
    for (int k = 1; k <= nv; ++k) {
      if (pl && poevar(*pl, k))
        continue;
      VARMDL *v = m->var(k);
      linhabloco(pl, v, l);
      const unsigned lin = globalmdl((unsigned)(m->indbase + k));
      for (dFdX *t : l->mdl)
        jac_.elem(lin, (unsigned)indicetermo(t, true)) += t->coef;
      for (int i = 1; i <= l->net.n; ++i) {
        const dFdX *t = l->net[i];
        jac_.elem(lin, (unsigned)indicetermo(t, (i % 2) == 1)) += t->coef;
      }
    }
  }
  l->limpa();

  // Network rows. A one-component bus of the direct entries is walked through their flat lists,
  // its devices reached only for the rows that go through their models. With a second thread the
  // buses whose rows reach no other blocks were added ahead, on both (redeemduas).
  feitabarj_.clear();
  if (paralelo_)
    redeemduas();
  const bool adiante = !feitabarj_.empty();
  for (int i = 1; i <= maxbarra(); ++i) {
    if (adiante) {
      i = (int)depoisdosuns(feitabarj_.data(), (unsigned)i, (unsigned)maxbarra());
      if (i > maxbarra())
        break;
      // Past the buses added ahead: the next one is left to this pass, or raised there.
      if (feitabarj_[(size_t)i] == 2)
        std::rethrow_exception(errobarj_[i <= cortebarj_ ? 0 : 1]);
    }
    BARRA *b = barra(i);
    const bool plana = diretos && diretabarra(i);
    if (diretos) {
      adiantamontagem(i + ADIANTE);
      adiantainjecoes(i + ADIANTE, i + 2 * ADIANTE);
      adiantaramos(i + ADIANTE);
    }
    const int nb = plana ? 1 : nosbarra(b);
    List<dP *> *Lp = nullptr;
    auto L = [&]() -> List<dP *> & {
      if (!Lp)
        Lp = &linhas(nb);
      return *Lp;
    };
    if (!plana)
      L();
    const unsigned *dg = diretos ? &diagel_[4 * (size_t)i] : nullptr;
    double d[4] = {0.0, 0.0, 0.0, 0.0};
    bool temd = false;
    const int nsh = plana ? (int)(pshunt_[(size_t)i + 1] - pshunt_[(size_t)i]) : b->maxshunt();
    for (int j = 1; j <= nsh; ++j)
      if (MODEL *m = plana ? mshunt_[pshunt_[(size_t)i] + (unsigned)j - 1u] : b->shunt(j)->model()) {
        if (dg && dg[0] && shuntdireto(i, j, d)) {
          temd = true;
          continue;
        }
        if (PLANO *pl = plana ? planoem(gplanosshunt_, vagashunt(pshunt_[(size_t)i] + (unsigned)j - 1u), m) : planoshunt(i, j, m))
          if (poeinjecao(*pl, 1))
            continue;
        m->dpinj(L(), 0, 2);
      }
    if (temd)
      for (int k = 0; k < 4; ++k)
        jac_.valorem(dg[k]) += d[k];
    const int nse = plana ? (int)(pramo_[(size_t)i + 1] - pramo_[(size_t)i]) : b->maxserie();
    for (int j = 1; j <= nse; ++j) {
      int vaga = -1;
      if (plana) {
        const unsigned q = pramo_[(size_t)i] + (unsigned)j - 1u;
        if (!mserie_[q])
          continue;
        if (iramo_[q] >= 0) {
          jacobianodireto((size_t)iramo_[q]);
          continue;
        }
        vaga = vagaserie(q);
        // Not a line (no mutual couplings) on one thread: its model and terminal from the lists.
        if (const unsigned char ts = tserie_[(size_t)vaga]; !adiante && !(ts & 4)) {
          MODEL *m = mserie_[q];
          const int t = ts & 3;
          PLANO *pl = planoem(gplanosserie_, vaga, m);
          if (!pl || !poeinjecao(*pl, t))
            m->dpinj(L(), t, 2);
          continue;
        }
      }
      SERIE *s = b->serie(j);
      MODEL *m = s->model();
      if (!m)
        continue;
      if (diretos)
        if (const Ramo *r = ramo(i, j)) {
          jacobianodireto((size_t)(r - ramos_.data()));
          continue;
        }
      const int t = s->terminal(b);
      PLANO *pl = plana ? planoem(gplanosserie_, vaga, m) : planoserie(i, j, m);
      if (!pl || !poeinjecao(*pl, t)) {
        m->dpinj(L(), t, 2);
        // The terminal the pass leaves set is that of the later bus, which went ahead.
        if (adiante)
          if (const BARRA *bo = t == 1 ? s->barra02() : s->barra01();
              bo && bo->seq > i && bo->seq <= maxbarra() && barra(bo->seq) == bo && feitabarj_[(size_t)bo->seq] == 1)
            if (oSERIE *o = serieembutida(m))
              o->setterm(3 - t);
      }
      if (tipo(s, "LT")) {
        LT *lt = static_cast<LT *>(s);
        for (int k = 1; k <= lt->mutuas.n; ++k) {
          Acopla a = acoplamento(lt, k, true);
          if (!a.modelo)
            continue;
          if (auto *o = dynamic_cast<oMUTUA *>(a.modelo->saida))
            o->setcirc(a.circ);
          a.modelo->dpinj(L(), t, 2);
        }
      }
    }
    if (!Lp) {
      // The bus's rows are finished.
      if (plana && dg[0]) {
        const unsigned lb = lbarra_[(size_t)i];
        diagvista_[lb + 1u] = jac_.valorem(dg[0]) != 0.0;
        diagvista_[lb + 2u] = jac_.valorem(dg[3]) != 0.0;
      }
      continue;
    }
    List<dP *> &Lr = *Lp;
    const unsigned base = baserede() + 2u * (unsigned)b->posicao;
    for (int p = 1; p <= 2 * nb; ++p) {
      dP *r = Lr[p];
      if (r->mdl.n == 0 && r->net.n == 0)
        continue;
      for (dFdX *t : r->mdl)
        jac_.elem(base + (unsigned)p, (unsigned)indicetermo(t, true)) += t->coef;
      for (int q = 1; q <= r->net.n; ++q) {
        const dFdX *t = r->net[q];
        jac_.elem(base + (unsigned)p, (unsigned)indicetermo(t, (q % 2) == 1)) += t->coef;
      }
      r->limpa();
    }
  }

  // Unknowns no equation touches: the row -x = 0. Only a column without a non-zero element can
  // be one (a row is emptied only for such a column, its own), so when every column's diagonal
  // element — or, for a column whose diagonal was zero at the last count, a witness then found
  // non-zero — is non-zero again there is none, and the count is not needed.
  // The witnesses are found again by their places when the storage moved (a factorisation on a
  // new structure moves every element): a row's in a walk along it.
  bool valem = testemunhas_ != 0 && ntestemunhas_ == n;
  if (valem && testemunhas_ != jac_.geracao()) {
    for (Testemunha &t : testemunha_) {
      auto *e = jac_.primlin(t.lin);
      while (e && e->col < t.col)
        e = jac_.proxlin(e);
      if (!e || e->col != t.col) {
        valem = false;
        break;
      }
      t.val = &e->val;
    }
    if (valem)
      testemunhas_ = jac_.geracao();
  }
  if (valem) {
    bool todas = true;
    size_t q = 0;
    const size_t nt = testemunha_.size();
    const unsigned char *vista = diagvista_.data();
    for (unsigned a = 1; a <= n && todas; ++a) {
      if (vista[a]) {
        // A run of seen columns skipped in one scan: a is the next one not seen.
        const void *z = std::memchr(vista + a, 0, (size_t)n + 1 - a);
        if (!z)
          break;
        a = (unsigned)(static_cast<const unsigned char *>(z) - vista);
      }
      // A column with a witness had a zero diagonal: the witness first, fetched ahead.
      while (q < nt && testemunha_[q].col < a)
        ++q;
      if (q < nt && testemunha_[q].col == a) {
        if (q + ADIANTETESTEMUNHA < nt)
          buscaadiante(testemunha_[q + ADIANTETESTEMUNHA].val);
        if (*testemunha_[q].val != 0.0)
          continue;
      }
      const auto *d = jac_.diagonal(a);
      todas = d && d->val != 0.0;
    }
    if (todas) {
      chaveant_ = chaveplanos();
      nant_ = n;
      return &jac_;
    }
  }
  // The non-zero elements of every column are counted in one walk along the rows (in storage
  // order once factorised, where the columns' lists jump through it); emptying a row takes its
  // elements off their columns' counts, so a column left with nothing but that row's elements is
  // found empty in its turn, as before.
  naocol_.assign((size_t)n + 1, 0);
  for (unsigned i = 1; i <= n; ++i)
    for (auto *e = jac_.primlin(i); e; e = jac_.proxlin(e))
      if (e->val != 0.0)
        ++naocol_[e->col];
  testemunhas_ = 0;
  bool todas = true;
  for (unsigned a = 1; a <= n; ++a) {
    if (naocol_[a] != 0)
      continue;
    todas = false;
    for (auto *e = jac_.primlin(a); e; e = jac_.proxlin(e)) {
      if (e->val != 0.0)
        --naocol_[e->col];
      e->val = 0.0;
    }
    jac_.elem(a, a) = -1.0;
    const bool mdl = ordem_ == 0 ? a <= nmodelo_ : a > nrede_;
    if (mdl) {
      livres_.add(variavel(ordem_ == 0 ? a : a - nrede_));
      livreidx_[a] = 1;
    }
  }
  // Without a free column, the witnesses of the columns whose diagonal element is zero, for the
  // next assembly (with one, every assembly counts, as before).
  if (todas) {
    semdiag_.assign((size_t)n + 1, false);
    bool algum = false;
    for (unsigned a = 1; a <= n; ++a)
      if (const auto *d = jac_.diagonal(a); !d || d->val == 0.0)
        semdiag_[a] = algum = true;
    testemunha_.clear();
    for (unsigned i = 1; i <= n && algum; ++i)
      for (auto *e = jac_.primlin(i); e; e = jac_.proxlin(e))
        if (e->val != 0.0 && semdiag_[e->col]) {
          semdiag_[e->col] = false;
          testemunha_.push_back({e->col, i, &e->val});
        }
    // One per column: in the columns' order.
    std::sort(testemunha_.begin(), testemunha_.end(),
              [](const Testemunha &x, const Testemunha &y) { return x.col < y.col; });
    testemunhas_ = jac_.geracao();
    ntestemunhas_ = n;
  }
  chaveant_ = chaveplanos();
  nant_ = n;
  return &jac_;
}

rMatriz LINEARZ::copiajacobiano()
{
  return rMatriz(*jacobiano());
}

rMatriz LINEARZ::jacobxx()
{
  if (jac_.nelem() == 0)
    jacobiano();
  return ordem_ == 0 ? jac_.submatriz(1, nmodelo_, 1, nmodelo_)
                     : jac_.submatriz(nrede_ + 1, nrede_ + nmodelo_, nrede_ + 1, nrede_ + nmodelo_);
}

rMatriz LINEARZ::jacobxy()
{
  if (jac_.nelem() == 0)
    jacobiano();
  return ordem_ == 0 ? jac_.submatriz(1, nmodelo_, nmodelo_ + 1, nmodelo_ + nrede_)
                     : jac_.submatriz(nrede_ + 1, nrede_ + nmodelo_, 1, nrede_);
}

rMatriz LINEARZ::jacobyx()
{
  if (jac_.nelem() == 0)
    jacobiano();
  return ordem_ == 0 ? jac_.submatriz(nmodelo_ + 1, nmodelo_ + nrede_, 1, nmodelo_)
                     : jac_.submatriz(1, nrede_, nrede_ + 1, nrede_ + nmodelo_);
}

rMatriz LINEARZ::jacobyy()
{
  if (jac_.nelem() == 0)
    jacobiano();
  return ordem_ == 0 ? jac_.submatriz(nmodelo_ + 1, nmodelo_ + nrede_, nmodelo_ + 1, nmodelo_ + nrede_)
                     : jac_.submatriz(1, nrede_, 1, nrede_);
}

// ---- State matrix -----------------------------------------------------------------------------------

rMatriz *LINEARZ::matrizestado()
{
  retomanumeracao();
  retomaajustes();
  if (jac_.nelem() == 0)
    jacobiano();
  rMatriz W(jac_);
  estados_.clear();
  if (nrede_ > 0) {
    if (ordem_ == 0)
      W.elimina(nmodelo_ + 1, nmodelo_ + nrede_, 2);
    else
      W.elimina(1, nrede_, 2);
  }
  std::vector<int> marca((size_t)nmodelo_ + 1, 0);
  for (MODEL *m : modelos_)
    for (int k = 1; k <= m->nvars(); ++k) {
      VARMDL *v = m->var(k);
      const unsigned p = (unsigned)(m->indbase + k);
      if (v->e(TV_DIF)) {
        estados_.add(static_cast<VARDIF *>(v));
        marca[p] = estados_.n;
      } else {
        W.elimina(globalmdl(p), 0, 2);
        marca[p] = -1;
      }
    }
  const unsigned S = (unsigned)estados_.n;
  estado_.redimensiona(S, S, 2);
  for (unsigned p = 1; p <= nmodelo_; ++p) {
    const int s = marca[p];
    if (s <= 0)
      continue;
    for (auto *e = W.primlin(globalmdl(p)); e; e = W.proxlin(e)) {
      const bool mdl = ordem_ == 0 ? e->col <= nmodelo_ : e->col > nrede_;
      if (!mdl)
        continue;
      const int t = marca[ordem_ == 0 ? e->col : e->col - nrede_];
      if (t > 0)
        estado_.elem((unsigned)s, (unsigned)t) = e->val;
    }
  }
  return &estado_;
}

rMatriz LINEARZ::copiaestado()
{
  return rMatriz(*matrizestado());
}

int LINEARZ::nestados()
{
  if (estado_.nelem() == 0)
    matrizestado();
  return estados_.n;
}

VARDIF *LINEARZ::estado(int i)
{
  if (estado_.nelem() == 0)
    matrizestado();
  return estados_[i];
}

cVetor LINEARZ::autovalores()
{
  if (estado_.nelem() == 0)
    matrizestado();
  return estado_.autovalores();
}

rVetor LINEARZ::participacao(double re, double im)
{
  if (estado_.nelem() == 0)
    matrizestado();
  return estado_.participacao(complex(re, im));
}
