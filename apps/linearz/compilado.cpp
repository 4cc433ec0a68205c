#include "apps/linearz/compilado.h"

#include "apps/linearz/linearz.h"
#include "see/models/blcs.h"
#include "see/models/como.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/grpmath.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/models/saidastensao.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_set>
#include <typeinfo>

namespace
{
bool classe(const BLC *b, const char *c)
{
  return b && std::strcmp(b->classe(), c) == 0;
}

std::uint32_t bit(int c)
{
  return std::uint32_t{1} << c;
}

std::atomic<bool> esparsas{true};

// d += c times de, for a row de with mask m, over nc columns. A row's columns outside its mask
// hold +0 when every row it was combined from did and every factor was finite (foranulo): c
// times +0 is then a zero, which leaves each column of d as it was (d starts at +0 and a sum that
// starts at +0 is never -0), so only the mask's columns are added. Otherwise every column is.
// Returns whether d keeps foranulo.
[[gnu::always_inline]] inline bool somalinha(double *d, double c, const double *de, std::uint32_t m,
                                             bool foranulo, std::size_t nc)
{
  if (foranulo && std::isfinite(c) && esparsas.load(std::memory_order_relaxed)) {
    for (; m; m &= m - 1) {
      const int k = __builtin_ctz(m);
      d[k] += c * de[k];
    }
    return true;
  }
  for (std::size_t k = 0; k < nc; ++k)
    d[k] += c * de[k];
  return false;
}

// The kind of b's row as linhaconstante asks it: an integrator's, one resting on constants alone
// (a lag's, a derivative's, a washout's, a lead-lag's), or another; found once, at compilation.
PLANO::Var::Dono tipodono(const BLC *b)
{
  if (classe(b, "INTEGRD"))
    return PLANO::Var::INTEGRADOR;
  if (classe(b, "LAG") || classe(b, "DERIVD") || classe(b, "WASHOUT") || classe(b, "LEADLAG"))
    return PLANO::Var::CONSTANTE;
  return PLANO::Var::OUTRO;
}

// Whether the row linhaparcial gives for r's owner's state rests on its constants alone (its
// integration coefficients) while its limits stay as they are: not an integrator with limits on,
// whose row depends on its state and input, nor one whose input's reading writes a port's value.
bool linhaconstante(const PLANO::Var &r)
{
  if (r.tipodono == PLANO::Var::INTEGRADOR) {
    auto *g = static_cast<INTEGRD *>(r.dono);
    const VAROUT *u = g->ninp() >= 1 ? g->inp(1)->ptrcnx : nullptr;
    return !g->limon && (!u || std::strcmp(u->classe(), "GRPINP") != 0);
  }
  return r.tipodono == PLANO::Var::CONSTANTE;
}

std::atomic<unsigned long> series{0};

// The nodes' derivatives and masks of the plan this part evaluated last (PLANO::serie): one
// scratch for every plan, so that an evaluation writes the same few lines whatever the model.
// Each part's lies on lines of its own: the parts write theirs at every evaluation.
struct alignas(64) Rascunho {
  std::vector<double> d, parc;
  std::vector<std::uint32_t> mascara;
  std::vector<unsigned char> foranulo; // by node: its row's columns outside its mask hold +0
  std::size_t nc = 0;
  unsigned long serie = 0;
  // The evaluations' serials, taken from series in runs of LOTE (one locked add a run, not one an
  // evaluation): [proxima, fim) is what is left of this part's run.
  static constexpr unsigned long LOTE = 4096;
  unsigned long proxima = 0, fim = 0;
  double *der(int no) { return d.data() + (std::size_t)no * nc; }
  unsigned long novaserie()
  {
    if (proxima == fim) {
      proxima = series.fetch_add(LOTE, std::memory_order_relaxed) + 1;
      fim = proxima + LOTE;
    }
    return proxima++;
  }
};

// A block whose compiled row is its unknown alone when it has one, and which otherwise gives its
// row through the blocks (dp) without the plan going stale: a time-stepped integrator's.
bool linhapropria(const BLC *b)
{
  return classe(b, "zINTEGRD");
}

// The source an external input reads, as its own evaluation finds it; null while it reads none.
VAROUT *fonteativa(iMODEL *im)
{
  if (!im->var()->ptrcnx)
    im->ligafonte();
  return im->var()->ptrcnx && im->ativo() ? im->var()->ptrcnx : nullptr;
}
} // namespace

void somasnasmascaras(bool sim)
{
  esparsas.store(sim, std::memory_order_relaxed);
}

void PLANO::Bloco::reserva(std::size_t n)
{
  base_ = n ? static_cast<char *>(::operator new(n)) : nullptr;
  usado_ = 0;
  tamanho_ = n;
}

void *PLANO::Bloco::do_allocate(std::size_t n, std::size_t alinha)
{
  const std::size_t o = (usado_ + alinha - 1) & ~(alinha - 1);
  if (base_ && alinha <= alignof(std::max_align_t) && o + n <= tamanho_) {
    usado_ = o + n;
    return base_ + o;
  }
  return ::operator new(n, std::align_val_t(alinha));
}

void PLANO::Bloco::do_deallocate(void *p, std::size_t n, std::size_t alinha)
{
  const auto *c = static_cast<const char *>(p);
  if (base_ && c >= base_ && c < base_ + tamanho_)
    return;
  ::operator delete(p, n, std::align_val_t(alinha));
}

void LINEARZ::setcompilados(bool sim)
{
  compilados_ = sim;
  limpaplanos();
}

void LINEARZ::limpaplanos(bool mantem)
{
  // The plans that may stand wait for their model's next request (mantemplano); those of the
  // previous emptying not asked for since go.
  if (!mantem || !planos_.empty())
    antigos_.clear();
  for (auto &[m, p] : planos_)
    if (mantem && p && p->seriemodelo && !p->falhou)
      antigos_[m] = std::move(p);
  planos_.clear();
  ++geracaoplanos_;
}

void LINEARZ::limpaplanos(const std::vector<const MODEL *> &tocados)
{
  // As limpaplanos(true) for the plans that may hold a swapped object: the touched models' own,
  // and those resting on another model's blocks (no serial). The others stand, as new plans.
  if (!planos_.empty())
    antigos_.clear();
  const std::unordered_set<const MODEL *> t(tocados.begin(), tocados.end());
  for (auto it = planos_.begin(); it != planos_.end();) {
    std::unique_ptr<PLANO> &p = it->second;
    if (p && p->seriemodelo && !p->falhou && !t.count(it->first)) {
      reiniciaplano(*p);
      ++it;
      continue;
    }
    if (p && p->seriemodelo && !p->falhou)
      antigos_[it->first] = std::move(p);
    it = planos_.erase(it);
  }
  ++geracaoplanos_;
}

PLANO *LINEARZ::planoem(std::vector<GuardaPlano> &v, int vaga, MODEL *m)
{
  return vaga >= 0 && (size_t)vaga < v.size() ? plano(m, v[(size_t)vaga]) : plano(m);
}

PLANO *LINEARZ::planoshunt(int i, int j, MODEL *m)
{
  int vaga = -1;
  bool embutida = false;
  if (i >= 1 && (size_t)i + 1 < pshunt_.size() && j >= 1)
    if (const unsigned p = pshunt_[(size_t)i] + (unsigned)j - 1u; p < pshunt_[(size_t)i + 1] && p < vshunt_.size()) {
      vaga = vagashunt(p);
      embutida = p < cembutida_.size() && cembutida_[p] && mshunt_[p] == m;
    }
  return planonaposicao(gplanosshunt_, vaga, embutida, m);
}

PLANO *LINEARZ::planoserie(int i, int j, MODEL *m)
{
  int vaga = -1;
  bool embutida = false;
  if (i >= 1 && (size_t)i + 1 < pramo_.size() && j >= 1)
    if (const unsigned q = pramo_[(size_t)i] + (unsigned)j - 1u; q < pramo_[(size_t)i + 1] && q < iramo_.size()) {
      vaga = vagaserie(q);
      embutida = q < sembutida_.size() && sembutida_[q] && mserie_[q] == m;
    }
  return planonaposicao(gplanosserie_, vaga, embutida, m);
}

PLANO *LINEARZ::planonaposicao(std::vector<GuardaPlano> &v, int vaga, bool embutida, MODEL *m)
{
  // plano answers null for a built-in model in current mode: not looked up.
  if (vaga < 0 && embutida && modelo_ == 1)
    return nullptr;
  return planoem(v, vaga, m);
}

PLANO *LINEARZ::plano(MODEL *m, GuardaPlano &g)
{
  if ((modelo_ != 1 && modelo_ != 2) || !m || !compilados_)
    return nullptr;
  if (g.m != m || g.chave != chaveplanos()) {
    g.p = plano(m);
    g.m = m;
    g.chave = chaveplanos();
  }
  // A plan found stale later answers null from then on, as plano does.
  return g.p && !g.p->falhou ? g.p : nullptr;
}

PLANO *LINEARZ::plano(MODEL *m)
{
  if ((modelo_ != 1 && modelo_ != 2) || !m || !compilados_)
    return nullptr;
  // Built-in models give their own rows (their injections move with the voltage through their
  // code, not through blocks); in power mode the direct entries take them before any plan.
  if (modelo_ == 1 && como<BUILTIN>(m))
    return nullptr;
  auto it = planos_.find(m);
  if (it == planos_.end()) {
    std::unique_ptr<PLANO> p;
    // The key of a plan kept is compared, never followed: m is the caller's live model.
    if (auto a = antigos_.find(m); a != antigos_.end()) {
      p = std::move(a->second);
      antigos_.erase(a);
      if (!mantemplano(m, *p))
        p.reset();
    }
    if (!p) {
      p = std::make_unique<PLANO>();
      compila(m, *p);
    }
    it = planos_.emplace(m, std::move(p)).first;
  }
  PLANO *p = it->second.get();
  return p->falhou ? nullptr : p;
}

namespace
{
// Where a walk of the derivatives' sources stands at v: the node already made for v in nos (its
// index), -1 to make one, -2 to stop: no v, an error before, or v on the walk's own stack (an
// algebraic loop, which the blocks' rows resolve: erro set).
template <class L>
int achado(const L &nos, const VAROUT *v, const std::vector<VAROUT *> &pilha, bool &erro)
{
  if (!v || erro)
    return -2;
  for (size_t i = 0; i < nos.size(); ++i)
    if (nos[i].var == v)
      return (int)i;
  if (std::find(pilha.begin(), pilha.end(), v) != pilha.end()) {
    erro = true;
    return -2;
  }
  return -1;
}

// The voltage block whose output v is, and which of its pair v is (j 1 or 2); null unless v is
// the first or second output of a positive-sequence voltage block.
iTENS *blocodetensao(VAROUT *v, int &j)
{
  j = 0;
  if (!classe(v->partof, "iTENS"))
    return nullptr;
  auto *t = static_cast<iTENS *>(v->partof);
  for (int i = 1; i <= t->nout() && !j; ++i)
    if (t->out(i) == v)
      j = i;
  return t->model3ph() == MOD_SEQPOS && (j == 1 || j == 2) && t->nout() >= 2 ? t : nullptr;
}
} // namespace

int LINEARZ::colunaplano(PLANO &p, unsigned global)
{
  for (size_t c = 0; c < p.colunas.size(); ++c)
    if (p.colunas[c] == global)
      return (int)c;
  if (p.colunas.size() >= (size_t)PLANO::MAXCOL)
    return -1;
  p.colunas.push_back(global);
  return (int)p.colunas.size() - 1;
}

int LINEARZ::parplano(PLANO &p, const BARRA *b)
{
  const unsigned g1 = globalrede(2u * (unsigned)b->posicao + 1u);
  const int c = colunaplano(p, g1);
  return c >= 0 && colunaplano(p, g1 + 1u) == c + 1 ? c : -1;
}

// The node of v's derivatives, -1 for a constant (no source, a parameter or reference: the rows
// drop the references' terms); erro when v's derivatives have no compiled form.
int LINEARZ::compilano(PLANO &p, VAROUT *v, std::vector<VAROUT *> &pilha, bool &erro)
{
  if (const int k = achado(p.nos, v, pilha, erro); k != -1)
    return k < 0 ? -1 : k;
  // Ports pass their source's row on: an input port its outside source's, a group's output the
  // source of its port inside.
  if (v->e(TV_GRPINP) || (v->partof && v->partof->ehgrp() && !v->e(TV_MDL | TV_PARM))) {
    VAROUT *f = nullptr;
    if (v->e(TV_GRPINP)) {
      f = static_cast<GRPINP *>(v)->fora->ptrcnx;
    } else {
      auto *g = static_cast<GRP *>(v->partof);
      for (int k = 1; k <= g->nout() && k <= g->ngrpout(); ++k)
        if (g->out(k) == v)
          f = g->grpout(k)->ptrcnx;
      if (!f) {
        erro = true;
        return -1;
      }
    }
    pilha.push_back(v);
    const int r = compilano(p, f, pilha, erro);
    pilha.pop_back();
    return r;
  }
  PLANO::No n;
  n.var = v;
  if (v->e(TV_MDL)) {
    const int g = indice(v);
    if (g <= 0)
      p.seriemodelo = 0;
    n.col = g > 0 ? colunaplano(p, (unsigned)g) : -1;
    if (n.col < 0) {
      erro = true;
      return -1;
    }
    n.tipo = PLANO::No::INCOGNITA;
  } else if (v->e(TV_PARM)) {
    return -1;
  } else if (classe(v->partof, "iMODEL")) {
    // An external input passes its source's derivatives on (its other output has none).
    BLC *b = v->partof;
    if (v != b->out(1))
      return -1;
    VAROUT *f = fonteativa(static_cast<iMODEL *>(b));
    if (f)
      p.seriemodelo = 0;
    n.tipo = PLANO::No::EXTERNO;
    n.blc = b;
    n.fonte = f;
    n.nent = 1;
    int e = -1;
    if (f) {
      pilha.push_back(v);
      e = compilano(p, f, pilha, erro);
      pilha.pop_back();
      if (erro)
        return -1;
    }
    n.ent = (unsigned)p.entradas.size();
    p.entradas.push_back(e);
  } else if (v->e(TV_NET)) {
    int j;
    iTENS *t = blocodetensao(v, j);
    const BARRA *bar = t ? t->barra() : nullptr;
    if (t && !barradireta(bar))
      p.seriemodelo = 0;
    if (!t || !barradireta(bar) || (n.col = parplano(p, bar)) < 0) {
      erro = true;
      return -1;
    }
    n.barra = bar->seq;
    n.tipo = PLANO::No::TENSAO;
    n.blc = t;
    n.primeira = j == 1;
    // Unused by a voltage node otherwise: the pair's other output and the block's value form.
    n.fonte = t->out(3 - j);
    n.nent = (unsigned)t->formav();
  } else if (auto *d = dynamic_cast<BLCDIN *>(v->partof); d && d->nout() >= 2 && v == d->out(1)) {
    double cu, cz;
    if (!d->saidalinear(cu, cz)) {
      erro = true;
      return -1;
    }
    n.tipo = PLANO::No::DINAMICO;
    n.blc = d;
    n.ent = (unsigned)p.entradas.size();
    n.nent = 2;
    p.entradas.resize(p.entradas.size() + 2, -1);
    pilha.push_back(v);
    const int eu = d->ninp() >= 1 ? compilano(p, d->inp(1)->ptrcnx, pilha, erro) : -1;
    const int ez = compilano(p, d->out(2), pilha, erro);
    pilha.pop_back();
    if (erro || ez < 0) {
      erro = true;
      return -1;
    }
    p.entradas[n.ent] = eu;
    p.entradas[n.ent + 1] = ez;
  } else {
    // A block's own output: its derivatives come from its inputs'.
    BLC *b = v->partof;
    if (!b || std::strcmp(v->classe(), "VAROUT") != 0) {
      erro = true;
      return -1;
    }
    p.nparc = std::max(p.nparc, (unsigned)b->ninp() + 1u);
    std::vector<double> c((size_t)b->ninp() + 1);
    if (!b->parciais(v, c.data())) {
      erro = true;
      return -1;
    }
    n.tipo = classe(b, "FCN") ? PLANO::No::EXPR : PLANO::No::BLOCO;
    n.blc = b;
    n.fixo = classe(b, "GANHO") || classe(b, "SOMAD");
    // The inputs' slots are taken first, so that they lie together whatever the inputs add.
    n.ent = (unsigned)p.entradas.size();
    n.nent = (unsigned)b->ninp();
    p.entradas.resize(p.entradas.size() + n.nent, -1);
    pilha.push_back(v);
    for (int i = 1; i <= b->ninp() && !erro; ++i) {
      const int e = compilano(p, b->inp(i)->ptrcnx, pilha, erro);
      p.entradas[n.ent + (unsigned)i - 1u] = e;
    }
    pilha.pop_back();
    if (erro)
      return -1;
    // No input with a row: its row is empty whatever its partial derivatives (a product of
    // parameters), as the blocks give it, so it is no node.
    if (std::all_of(p.entradas.begin() + n.ent, p.entradas.end(), [](int e) { return e < 0; })) {
      p.entradas.resize(n.ent);
      return -1;
    }
    // A selection by a value without a row (parameters, a product of them) chooses the same
    // input through a held run.
    if (classe(b, "SELECT") && n.nent >= 1 && p.entradas[n.ent] < 0)
      n.fixo = true;
  }
  p.nos.push_back(n);
  return (int)p.nos.size() - 1;
}

int LINEARZ::compilacone(PLANO &p, VAROUT *v, std::vector<VAROUT *> &pilha, bool &erro)
{
  if (const int k = achado(p.cones, v, pilha, erro); k != -1)
    return k < 0 ? -1 : k;
  // An input port walks its outside source, adding nothing of its own.
  if (v->e(TV_GRPINP)) {
    pilha.push_back(v);
    const int r = compilacone(p, static_cast<GRPINP *>(v)->fora->ptrcnx, pilha, erro);
    pilha.pop_back();
    return r;
  }
  if (v->e(TV_PARM))
    return -1;
  PLANO::Cone n;
  n.var = v;
  // The inputs' nodes, in order, from the slots taken first.
  auto entradas = [&](std::initializer_list<VAROUT *> fontes) {
    n.ent = (unsigned)p.conesent.size();
    n.nent = (unsigned)fontes.size();
    p.conesent.resize(p.conesent.size() + n.nent, -1);
    pilha.push_back(v);
    unsigned j = 0;
    for (VAROUT *f : fontes) {
      const int e = compilacone(p, f, pilha, erro);
      p.conesent[n.ent + j++] = e;
    }
    pilha.pop_back();
  };
  BLC *b = v->partof;
  if (v->e(TV_MDL)) {
    const int g = indice(v);
    if (g <= 0)
      p.seriemodelo = 0;
    n.col = g > 0 ? (signed char)colunaplano(p, (unsigned)g) : (signed char)-1;
    if (n.col < 0) {
      erro = true;
      return -1;
    }
    n.tipo = PLANO::Cone::INCOGNITA;
  } else if (b && b->ehgrp()) {
    auto *g = static_cast<GRP *>(b);
    for (int k = 1; k <= g->nout() && k <= g->ngrpout(); ++k)
      if (g->out(k) == v)
        n.fonte = g->grpout(k)->ptrcnx;
    if (!n.fonte) {
      erro = true;
      return -1;
    }
    n.tipo = PLANO::Cone::SAIDAGRP;
    n.blc = b;
    entradas({n.fonte});
  } else if (classe(b, "iMODEL")) {
    if (v != b->out(1))
      return -1;
    n.tipo = PLANO::Cone::EXTERNO;
    n.blc = b;
    n.fonte = fonteativa(static_cast<iMODEL *>(b));
    if (n.fonte)
      p.seriemodelo = 0;
    entradas({n.fonte});
  } else if (v->e(TV_NET)) {
    int j;
    iTENS *t = blocodetensao(v, j);
    const BARRA *bar = t ? t->barra() : nullptr;
    int c = -1;
    if (t && !barradireta(bar))
      p.seriemodelo = 0;
    if (!t || !barradireta(bar) || (c = parplano(p, bar)) < 0) {
      erro = true;
      return -1;
    }
    n.col = (signed char)c;
    n.barra = bar->seq;
    n.tipo = PLANO::Cone::TENSAO;
    n.blc = t;
    n.primeira = j == 1;
  } else if (auto *d = dynamic_cast<BLCDIN *>(b); d && d->nout() >= 2 && v == d->out(1)) {
    double cu, cz;
    if (!(classe(d, "WASHOUT") || classe(d, "LEADLAG")) || !d->saidalinear(cu, cz)) {
      erro = true;
      return -1;
    }
    n.tipo = PLANO::Cone::DINAMICO;
    n.blc = d;
    entradas({d->ninp() >= 1 ? d->inp(1)->ptrcnx : nullptr, d->out(2)});
  } else if (b && std::strcmp(v->classe(), "VAROUT") == 0 &&
             (classe(b, "SOMAD") || classe(b, "FCN") || classe(b, "LIMIT")) && v == b->out(1)) {
    n.tipo = classe(b, "SOMAD") ? PLANO::Cone::SOMA : classe(b, "FCN") ? PLANO::Cone::EXPR : PLANO::Cone::LIMITE;
    n.blc = b;
    if (n.tipo == PLANO::Cone::LIMITE && b->ninp() != 3) {
      erro = true;
      return -1;
    }
    n.ent = (unsigned)p.conesent.size();
    n.nent = (unsigned)b->ninp();
    p.conesent.resize(p.conesent.size() + n.nent, -1);
    pilha.push_back(v);
    for (int i = 1; i <= b->ninp() && !erro; ++i) {
      const int e = compilacone(p, b->inp(i)->ptrcnx, pilha, erro);
      p.conesent[n.ent + (unsigned)i - 1u] = e;
    }
    pilha.pop_back();
  } else if (auto *f = dynamic_cast<BLCFUNC *>(b); f && std::strcmp(v->classe(), "VAROUT") == 0 && v == f->out(1)) {
    n.tipo = PLANO::Cone::FUNCAO;
    n.blc = f;
    const int ni = std::min(f->nentradas(), f->ninp());
    entradas({ni >= 1 ? f->inp(1)->ptrcnx : nullptr, ni >= 2 ? f->inp(2)->ptrcnx : nullptr});
  } else {
    erro = true;
  }
  if (erro)
    return -1;
  p.cones.push_back(n);
  return (int)p.cones.size() - 1;
}

// The cones' derivatives and state of the plan this part evaluates rows of: a node walked in
// this assembly keeps its row while nothing it read moved during its walk (walking it again
// would write the same values and give the same row); one whose inputs moved under it is walked
// again when reached, as the blocks' rows would give another row there. Each part's lies on lines
// of its own, as Rascunho's.
struct alignas(64) LINEARZ::RascunhoCone {
  unsigned long plano = 0, passe = 0;
  std::size_t nc = 0;
  std::vector<double> d;
  std::vector<std::uint32_t> mascara, versao;
  std::vector<unsigned char> estado; // 0 not walked, 1 walked with its inputs moving, 2 kept
  std::vector<unsigned char> foranulo; // by node: its row's columns outside its mask hold +0
  // Counts the walks' writes that moved a value's bits: while it stands, an expression block's
  // form need not read its symbols again (visitacone).
  unsigned long movidos = 0;
  double *der(int no) { return d.data() + (std::size_t)no * nc; }
};

namespace
{
// n items per input of a block, on the stack up to eight (the walks recurse: no shared scratch).
template <class T> struct PorEntrada {
  T local[8];
  std::vector<T> grande;
  T *v = local;
  explicit PorEntrada(int n)
  {
    if (n > 8) {
      grande.resize((std::size_t)n);
      v = grande.data();
    }
  }
  PorEntrada(const PorEntrada &) = delete;
  PorEntrada &operator=(const PorEntrada &) = delete;
};
using Valores = PorEntrada<double>;

bool mesmosbits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A voltage node's factors (c1, c2) on its bus's two unknowns in form coord, its block giving
// (u1, u2) in form fb (1 rectangular, 2 polar); soma adds a unit pair on the rectangular parts in
// the unknowns' form (somapar).
template <class Soma>
void fatorestensao(int coord, int fb, bool primeira, double u1, double u2, double &c1, double &c2, Soma soma)
{
  c1 = c2 = 0.0;
  if (coord == fb) {
    (primeira ? c1 : c2) = 1.0;
  } else if (coord == 1 && fb == 2) {
    const double x = u1 * std::cos(u2), y = u1 * std::sin(u2), m2 = x * x + y * y;
    if (m2 != 0.0) {
      if (primeira) {
        const double m = std::sqrt(m2);
        c1 = x / m;
        c2 = y / m;
      } else {
        c1 = -y / m2;
        c2 = x / m2;
      }
    }
  } else if (coord == 2 && fb == 1) {
    soma(primeira ? 1.0 : 0.0, primeira ? 0.0 : 1.0, c1, c2);
  }
}
} // namespace

struct LINEARZ::Rascunhos {
  Rascunho plano[2];
  RascunhoCone cone[2];
};

void LINEARZ::ApagaRascunhos::operator()(Rascunhos *r) const
{
  delete r;
}

namespace
{
template <class T> void cresce(std::vector<T> &a, std::vector<T> &b)
{
  const std::size_t n = std::max(a.capacity(), b.capacity());
  a.reserve(n);
  b.reserve(n);
}
} // namespace

void LINEARZ::igualarascunhos()
{
  if (!rascunhos_) {
    rascunhos_.reset(new Rascunhos);
    return;
  }
  Rascunho *p = rascunhos_->plano;
  cresce(p[0].d, p[1].d);
  cresce(p[0].parc, p[1].parc);
  cresce(p[0].mascara, p[1].mascara);
  cresce(p[0].foranulo, p[1].foranulo);
  RascunhoCone *c = rascunhos_->cone;
  cresce(c[0].d, c[1].d);
  cresce(c[0].mascara, c[1].mascara);
  cresce(c[0].versao, c[1].versao);
  cresce(c[0].estado, c[1].estado);
  cresce(c[0].foranulo, c[1].foranulo);
}

bool LINEARZ::visitacone(PLANO &p, int i, RascunhoCone &r)
{
  const PLANO::Cone &n = p.cones[(size_t)i];
  const size_t nc = r.nc;
  double *d = r.der(i);
  std::fill(d, d + nc, 0.0);
  std::uint32_t mk = 0;
  bool limpo = true, zeros = true;
  // Walks input j's node (-1: nothing to walk); false when the plan no longer stands.
  auto anda = [&](unsigned j, int &e) {
    e = p.conesent[n.ent + j];
    if (e < 0)
      return true;
    // A node kept in this assembly is not walked again.
    if (r.estado[(size_t)e] != 2 && !visitacone(p, e, r))
      return false;
    limpo = limpo && r.estado[(size_t)e] == 2;
    return true;
  };
  auto combina = [&](double c, int e) {
    if (e < 0 || c == 0.0)
      return;
    zeros = somalinha(d, c, r.der(e), r.mascara[(size_t)e], r.foranulo[(size_t)e], nc) && zeros;
    mk |= r.mascara[(size_t)e];
  };
  // As val() gives it: an output's own value but for a port's, which reads its outside source.
  auto valor = [](VAROUT *f) { return f ? f->e(TV_GRPINP) ? f->val() : f->v : 0.0; };
  // The node's output written, counted when its bits moved.
  auto escreve = [&r](VAROUT *o, double v) {
    r.movidos += !mesmosbits(o->v, v);
    o->v = v;
  };
  BLC *b = n.blc;
  switch (n.tipo) {
  case PLANO::Cone::INCOGNITA:
    d[n.col] = 1.0;
    mk = bit(n.col);
    break;
  case PLANO::Cone::TENSAO: {
    // inic writes the block's outputs from its bus: the pair read here, any other moved.
    const double v1 = b->out(1)->v, v2 = b->out(2)->v;
    b->inic();
    r.movidos += b->nout() != 2 || !mesmosbits(v1, b->out(1)->v) || !mesmosbits(v2, b->out(2)->v);
    const int fb = static_cast<BLCINP *>(b)->formav();
    const double u1 = b->out(1)->val(), u2 = b->out(2)->val();
    double c1, c2;
    fatorestensao(coord_, fb, n.primeira, u1, u2, c1, c2, [&](double re, double im, double &p1, double &p2) {
      somapar(re, im, n.barra, complex(u1, u2), p1, p2);
    });
    d[n.col] = c1;
    d[n.col + 1] = c2;
    mk = bit(n.col) | bit(n.col + 1);
    break;
  }
  case PLANO::Cone::EXTERNO: {
    VAROUT *f = fonteativa(static_cast<iMODEL *>(b));
    if (f != n.fonte)
      return false;
    if (f) {
      int e;
      if (!anda(0, e))
        return false;
      combina(1.0, e);
      escreve(n.var, f->val());
    }
    break;
  }
  case PLANO::Cone::SAIDAGRP: {
    int e;
    if (!anda(0, e))
      return false;
    combina(1.0, e);
    escreve(n.var, n.fonte->val());
    break;
  }
  case PLANO::Cone::DINAMICO: {
    int eu, ez;
    double cu, cz;
    VAROUT *u = b->ninp() >= 1 ? b->inps()[0]->ptrcnx : nullptr;
    if (!anda(0, eu) || !anda(1, ez) || !static_cast<BLCDIN *>(b)->saidalinear(cu, cz))
      return false;
    combina(cu, eu);
    combina(cz, ez);
    const bool nulo = classe(b, "WASHOUT") && static_cast<BLCDIN *>(b)->metodo == 0;
    escreve(n.var, nulo ? 0.0 : cu * valor(u) + cz * b->out(2)->v);
    break;
  }
  case PLANO::Cone::SOMA:
  case PLANO::Cone::EXPR: {
    const int ni = b->ninp();
    if ((unsigned)ni != n.nent)
      return false;
    // The inputs' values as found: the node is kept only when its walk left them so. A walk adds
    // or removes no input, so the block's list stands for the loops below. Only the walks write
    // the values read (each write that moves bits counted in movidos; a port's value is its
    // source's): while the count stands, the values stand too, and are not compared again.
    Valores va(ni);
    double *antes = va.v;
    VARINP *const *ent = b->inps();
    for (int j = 1; j <= ni; ++j)
      antes[j - 1] = valor(ent[j - 1]->ptrcnx);
    const unsigned long movidos0 = r.movidos;
    bool mexeu = false;
    if (n.tipo == PLANO::Cone::SOMA) {
      Valores vs(ni);
      double *s = vs.v;
      b->parciais(n.var, s);
      double S = 0.0;
      for (int j = 1; j <= ni; ++j) {
        VAROUT *f = ent[j - 1]->ptrcnx;
        if (f) {
          int e;
          if (!anda((unsigned)j - 1u, e))
            return false;
          combina(s[j - 1], e);
        }
        S += s[j - 1] * valor(f);
      }
      mexeu = r.movidos != movidos0;
      escreve(n.var, S);
    } else {
      auto *fcn = static_cast<FCN *>(b);
      // The form's last read of the symbols made in this walk, while no walk since moved a value
      // (0: none): the next request need not read them again.
      std::uint64_t lida = 0;
      if (fcn->expr())
        for (int j = 1; j <= ni; ++j)
          if (ent[j - 1]->ptrcnx) {
            const unsigned long movidos = r.movidos;
            int e;
            if (!anda((unsigned)j - 1u, e))
              return false;
            if (r.movidos != movidos)
              lida = 0;
            if (e >= 0 || !fcn->derivadadispensavel(j)) {
              const std::uint64_t antes = fcn->lida();
              combina(fcn->derivadadp(j, lida), e);
              if (const std::uint64_t depois = fcn->lida(); depois != antes)
                lida = depois;
            }
          }
      const double y = fcn->valordp(lida);
      mexeu = r.movidos != movidos0;
      escreve(n.var, y);
    }
    for (int j = 1; j <= ni && limpo && mexeu; ++j)
      limpo = mesmosbits(antes[j - 1], valor(ent[j - 1]->ptrcnx));
    break;
  }
  case PLANO::Cone::FUNCAO: {
    // Both inputs walked, then their rows scaled by the partial derivatives at the values after.
    int e[2];
    std::uint32_t v[2] = {};
    for (unsigned j = 0; j < 2; ++j) {
      if (!anda(j, e[j]))
        return false;
      if (e[j] >= 0)
        v[j] = r.versao[(size_t)e[j]];
    }
    for (unsigned j = 0; j < 2; ++j)
      if (e[j] >= 0 && r.versao[(size_t)e[j]] != v[j])
        return false;
    auto *f = static_cast<BLCFUNC *>(b);
    double c[2] = {0.0, 0.0}, u[2] = {0.0, 0.0};
    if ((unsigned)std::min(f->nentradas(), f->ninp()) > 2u || f->ninp() > 2)
      return false;
    for (int j = 1; j <= std::min(f->nentradas(), f->ninp()); ++j)
      u[j - 1] = valor(f->inps()[j - 1]->ptrcnx);
    f->parciais(n.var, c);
    combina(c[0], e[0]);
    combina(c[1], e[1]);
    escreve(n.var, f->aplica(u));
    break;
  }
  case PLANO::Cone::LIMITE: {
    auto *l = static_cast<LIMIT *>(b);
    int e[3] = {-1, -1, -1};
    std::uint32_t v[3] = {};
    for (unsigned j = 0; j < 3; ++j)
      if (b->inp((int)j + 1)->ptrcnx) {
        if (!anda(j, e[j]))
          return false;
        if (e[j] >= 0)
          v[j] = r.versao[(size_t)e[j]];
      }
    // A row taken by a later input's walk again is no longer the one this walk took.
    for (unsigned j = 0; j < 3; ++j)
      if (e[j] >= 0 && r.versao[(size_t)e[j]] != v[j])
        return false;
    const double u = valor(b->inp(1)->ptrcnx);
    const double lo = b->inp(2)->ptrcnx ? valor(b->inp(2)->ptrcnx) : l->Lmin.v;
    const double hi = b->inp(3)->ptrcnx ? valor(b->inp(3)->ptrcnx) : l->Lmax.v;
    if (l->limon && lo > hi)
      return false; // the blocks' row raises it
    double y = u;
    if (!l->limon || (u >= lo && u <= hi)) {
      combina(1.0, e[0]);
    } else if (u > hi) {
      combina(1.0, e[2]);
      y = hi;
    } else if (u < lo) {
      combina(1.0, e[1]);
      y = lo;
    }
    escreve(n.var, y);
    break;
  }
  }
  r.mascara[(size_t)i] = mk;
  r.foranulo[(size_t)i] = zeros;
  ++r.versao[(size_t)i];
  r.estado[(size_t)i] = limpo ? 2 : 1;
  return true;
}

const double *LINEARZ::avaliacone(PLANO &p, int no, std::uint32_t &mascara)
{
  RascunhoCone &r = rascunhos_->cone[PARALELO::parte()];
  if (r.plano != p.ident || r.passe != passe_) {
    r.plano = p.ident;
    r.passe = passe_;
    r.nc = p.colunas.size();
    const size_t n = p.cones.size();
    if (r.d.size() < n * r.nc)
      r.d.resize(n * r.nc);
    r.mascara.resize(n);
    r.foranulo.resize(n);
    r.versao.assign(n, 0);
    r.estado.assign(n, 0);
    // A model unknown's row is its unit alone, with nothing to walk or write: laid as its walk
    // would leave it and kept, so that no walk calls into it.
    for (size_t k = 0; k < n; ++k)
      if (const PLANO::Cone &c = p.cones[k]; c.tipo == PLANO::Cone::INCOGNITA) {
        double *d = r.der((int)k);
        std::fill(d, d + r.nc, 0.0);
        d[c.col] = 1.0;
        r.mascara[k] = bit(c.col);
        r.foranulo[k] = 1;
        r.versao[k] = 1;
        r.estado[k] = 2;
      }
  }
  if (r.estado[(size_t)no] != 2 && !visitacone(p, no, r)) {
    r.plano = 0;
    return nullptr;
  }
  mascara = r.mascara[(size_t)no];
  return r.der(no);
}

bool LINEARZ::compilainjecao(MODEL *m, PLANO &p, int t)
{
  DEVICE *dev = m->device();
  BLCOUT *o = m->saida;
  // A load's plan follows the inputs of its full form (its rows are not its model's own).
  if (o && o->fixos() && dev && std::strcmp(grupodevice(dev), "SHUNT") == 0)
    if (auto *b = dynamic_cast<BUILTIN *>(m))
      b->estrutura();
  // A block reading its values from its model has no inputs to follow.
  if (!dev || !o || o->fixos() || o->nodes() != 1 || o->model3ph() != MOD_SEQPOS || o->modo_ != modelo_)
    return false;
  PLANO::Injecao &in = *p.injecao(t);
  int idx[6];
  BARRA *bt = nullptr, *bo = nullptr;
  bool semvt = false;
  const char *g = grupodevice(dev);
  if (std::strcmp(g, "SHUNT") == 0 && classe(o, "oSHUNT") && t == 1) {
    auto *s = static_cast<oSHUNT *>(o);
    in.tipo = s->tipo();
    bt = static_cast<SHUNT *>(dev)->barra();
    // In power mode the rows read the bus voltage the assembly copied: a block not made yet is
    // left unmade, the bus and representation it would read taken from the output block.
    if (modelo_ == 2 && !s->tensaofeita()) {
      if (s->repbarra() != MOD_SEQPOS || !barradireta(bt) || s->barraterm() != bt) {
        p.seriemodelo = 0;
        return false;
      }
      semvt = true;
    } else {
      in.vt = s->vtrm(0);
    }
    // Injection, own admittance; no series admittance.
    const int k[6] = {1, 2, 3, 4, 0, 0};
    std::copy(k, k + 6, idx);
    in.tem[0] = in.tem[1] = true;
  } else if (std::strcmp(g, "SERIE") == 0 && classe(o, "oSERIE") && (t == 1 || t == 2)) {
    auto *s = static_cast<oSERIE *>(o);
    auto *sd = static_cast<SERIE *>(dev);
    in.tipo = s->tipo();
    in.vt = s->vtrm(t);
    in.vo = s->vtrm(3 - t);
    bt = t == 1 ? sd->barra01() : sd->barra02();
    bo = t == 1 ? sd->barra02() : sd->barra01();
    const int ij = s->baseentrada(t == 1 ? 1 : 3), iy = s->baseentrada(t == 1 ? 2 : 4), is = s->baseentrada(0);
    const int k[6] = {ij + 1, ij + 2, iy + 1, iy + 2, is + 1, is + 2};
    std::copy(k, k + 6, idx);
    in.tem[0] = in.tem[1] = in.tem[2] = true;
  } else {
    return false;
  }
  // From here on a refusal may rest on the numbering (the buses' answers): the plan is not kept.
  in.barrat = bt;
  in.barrao = bo;
  auto recusa = [&p]() {
    p.seriemodelo = 0;
    return false;
  };
  for (BLCINP *v : {in.vt, in.vo}) {
    if (v == in.vt && semvt)
      continue;
    if (v == in.vo && !bo)
      break;
    if (!classe(v, "iTENS") || v->formav() != 1 || v->model3ph() != MOD_SEQPOS || v->model3ph() != v->model3phbarra() ||
        v->nout() < 2)
      return recusa();
  }
  if (!barradireta(bt) || (!semvt && in.vt->barra() != bt))
    return recusa();
  if (bo && (!barradireta(bo) || bo == bt || in.vo->barra() != bo))
    return recusa();
  std::vector<VAROUT *> pilha;
  bool erro = false;
  for (int i = 0; i < 6; ++i) {
    if (!in.tem[i / 2])
      continue;
    if (idx[i] > o->ninp())
      return recusa();
    in.fonte[i] = o->inp(idx[i])->ptrcnx;
    in.no[i] = compilano(p, in.fonte[i], pilha, erro);
    if (erro)
      return recusa();
  }
  const unsigned base = baserede() + 2u * (unsigned)bt->posicao;
  in.gim = base + 1u;
  in.gre = base + 2u;
  in.bt = bt->seq;
  in.bo = bo ? bo->seq : 0;
  if ((in.ct = parplano(p, bt)) < 0 || (bo && (in.co = parplano(p, bo)) < 0))
    return recusa();
  in.ok = true;
  return true;
}

namespace
{
// A digest of what a plan's compilation reads of a model: every group's and block's address and
// kind, their inputs' sources (and those sources' blocks), outputs, ports and unknowns, the
// settings the walk reads (integrators' modes and limits, expressions), the model's
// unknowns, device and output block with what its injection's compilation asks of it. Equal
// digests mean the objects a plan names are the same ones, connected the same way: its pointers
// stay good. Parameters are reached through the inputs' sources alone (a compact model's table is
// not made into objects here).
class Resumo
{
public:
  std::uint64_t h = 0x243F6A8885A308D3ull;
  void poe(std::uint64_t x)
  {
    h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 31;
  }
  void poe(const void *p) { poe((std::uint64_t)reinterpret_cast<std::uintptr_t>(p)); }
  void bloco(BLC *b)
  {
    poe(b);
    poe(&typeid(*b));
    poe((std::uint64_t)b->ninp());
    for (int i = 1; i <= b->ninp(); ++i) {
      const VARINP *e = b->inp(i);
      const VAROUT *f = e ? e->ptrcnx : nullptr;
      poe(e);
      poe(f);
      poe(f ? f->partof : nullptr);
    }
    poe((std::uint64_t)b->nout());
    for (int k = 1; k <= b->nout(); ++k)
      poe(b->out(k));
  }
  void grupo(GRP *g)
  {
    bloco(g);
    poe((std::uint64_t)g->ngrpinp());
    for (int k = 1; k <= g->ngrpinp(); ++k) {
      GRPINP *p = g->grpinp(k);
      poe(p);
      poe(p->fora ? p->fora->ptrcnx : nullptr);
    }
    poe((std::uint64_t)g->ngrpout());
    for (int k = 1; k <= g->ngrpout(); ++k)
      poe(g->grpout(k)->ptrcnx);
    poe((std::uint64_t)g->nvars());
    for (int i = 1; i <= g->nvars(); ++i)
      poe(g->var(i));
    poe((std::uint64_t)g->maxblc());
    for (int j = 1; j <= g->maxblc(); ++j) {
      BLC *b = g->blc(j);
      bloco(b);
      if (classe(b, "zINTEGRD")) {
        poe((std::uint64_t)static_cast<zINTEGRD *>(b)->modo);
      } else if (classe(b, "INTEGRD")) {
        poe((std::uint64_t)static_cast<INTEGRD *>(b)->limon);
      } else if (classe(b, "FCN")) {
        auto *f = static_cast<FCN *>(b);
        poe(f->expr());
        poe(f->compilada());
      }
    }
    poe((std::uint64_t)g->maxgrp());
    for (int k = 1; k <= g->maxgrp(); ++k)
      grupo(g->grp(k));
  }
};

// The lines of block b's head: its class's table and its input and output lists lie in its first
// 32 bytes, which straddle two lines for one block in four (the heap aligns to 16).
template <class Poe>
void poecabeca(Poe &poe, const BLC *b)
{
  if (b) {
    poe(b);
    poe(reinterpret_cast<const char *>(b) + 31);
  }
}

// The lines of b's input list, where it lies out of the block (its count just before its items;
// in place, these fall in the block): the evaluation reads the count, then the items.
template <class Poe>
void poeentradas(Poe &poe, const BLC *b)
{
  if (const int n = b->ninp(); n > 0) {
    poe(reinterpret_cast<const char *>(b->inps()) - 1);
    for (int i = 0; i < n; ++i)
      poe(b->inps() + i);
  }
}

std::uint64_t resumoplano(MODEL *m)
{
  Resumo r;
  r.grupo(m);
  r.poe((std::uint64_t)m->nvars());
  for (int k = 1; k <= m->nvars(); ++k)
    r.poe(m->var(k));
  r.poe(m->device());
  BLCOUT *o = m->saida;
  r.poe(o);
  if (o) {
    r.bloco(o);
    r.poe((std::uint64_t)o->fixos());
    r.poe((std::uint64_t)(std::int64_t)o->nodes());
    r.poe((std::uint64_t)o->model3ph());
    r.poe((std::uint64_t)(std::int64_t)o->modo_);
    if (classe(o, "oSHUNT")) {
      r.poe((std::uint64_t)static_cast<oSHUNT *>(o)->tipo());
      r.poe((std::uint64_t)static_cast<oSHUNT *>(o)->tensaofeita());
    } else if (classe(o, "oSERIE")) {
      r.poe((std::uint64_t)static_cast<oSERIE *>(o)->tipo());
    }
  }
  return r.h;
}
} // namespace

bool LINEARZ::mantemplano(MODEL *m, PLANO &p)
{
  if (p.falhou || !p.seriemodelo || p.seriemodelo != m->serie() || p.modo != modelo_ ||
      (p.tempozero >= 0 && p.tempozero != (temposimulacao == 0.0)) || p.resumo != resumoplano(m))
    return false;
  // Each column's global position in this numbering, from what made it; a column made twice must
  // answer the same, and no two columns the same (the compilation would have merged them).
  const size_t nc = p.colunas.size();
  std::vector<unsigned> novas(nc, 0u);
  auto poe = [&](int c, unsigned g) {
    if (c < 0 || (size_t)c >= nc || g == 0 || (novas[(size_t)c] && novas[(size_t)c] != g))
      return false;
    novas[(size_t)c] = g;
    return true;
  };
  auto incognita = [&](int c, VAROUT *v) {
    const int g = indice(v);
    return g > 0 && poe(c, (unsigned)g);
  };
  // A voltage pair's two columns; false when its bus no longer qualifies.
  auto par = [&](int c, const BARRA *b) {
    if (!barradireta(b))
      return false;
    const unsigned g1 = globalrede(2u * (unsigned)b->posicao + 1u);
    return poe(c, g1) && poe(c + 1, g1 + 1u);
  };
  auto tensao = [&](VAROUT *v, BLC *blc, bool primeira, int c, int &barra) {
    int j;
    iTENS *t = blocodetensao(v, j);
    const BARRA *b = t ? t->barra() : nullptr;
    if (t != blc || (j == 1) != primeira || !par(c, b))
      return false;
    barra = b->seq;
    return true;
  };
  for (PLANO::Var &r : p.vars) {
    if (!incognita(r.col, r.var))
      return false;
    r.global = globalmdl((unsigned)(m->indbase + r.k));
    r.fixas = 0;
  }
  for (PLANO::No &n : p.nos)
    switch (n.tipo) {
    case PLANO::No::INCOGNITA:
      if (!incognita(n.col, n.var))
        return false;
      break;
    case PLANO::No::TENSAO:
      if (!tensao(n.var, n.blc, n.primeira, n.col, n.barra) || n.fonte != n.blc->out(n.primeira ? 2 : 1) ||
          n.nent != (unsigned)static_cast<BLCINP *>(n.blc)->formav())
        return false;
      break;
    case PLANO::No::EXTERNO:
      // Compiled without a source: one found now would make another plan.
      if (fonteativa(static_cast<iMODEL *>(n.blc)))
        return false;
      break;
    default:
      break;
    }
  for (PLANO::Cone &n : p.cones) {
    int c = n.col;
    if (n.tipo == PLANO::Cone::INCOGNITA && !incognita(c, n.var))
      return false;
    if (n.tipo == PLANO::Cone::TENSAO && !tensao(n.var, n.blc, n.primeira, c, n.barra))
      return false;
    if (n.tipo == PLANO::Cone::EXTERNO && fonteativa(static_cast<iMODEL *>(n.blc)))
      return false;
  }
  for (int t = 1; t <= 2; ++t) {
    PLANO::Injecao *in = p.injecao(t);
    if (!in || !in->ok)
      continue;
    if (!injecaomantida(m, p, t))
      return false;
    const auto *bt = static_cast<const BARRA *>(in->barrat);
    const auto *bo = static_cast<const BARRA *>(in->barrao);
    if (!par(in->ct, bt) || (bo && !par(in->co, bo)))
      return false;
    const unsigned base = baserede() + 2u * (unsigned)bt->posicao;
    in->gim = base + 1u;
    in->gre = base + 2u;
    in->bt = bt->seq;
    in->bo = bo ? bo->seq : 0;
  }
  std::vector<unsigned> ordem(novas);
  std::sort(ordem.begin(), ordem.end());
  if (!ordem.empty() && ordem.front() == 0u)
    return false;
  if (std::adjacent_find(ordem.begin(), ordem.end()) != ordem.end())
    return false;
  std::copy(novas.begin(), novas.end(), p.colunas.begin());
  reiniciaplano(p);
  return true;
}

void LINEARZ::reiniciaplano(PLANO &p)
{
  // As a new plan: nothing of its evaluations in the other numbering is read again.
  for (PLANO::Var &r : p.vars)
    r.fixas = 0;
  std::fill(p.el.begin(), p.el.end(), nullptr);
  std::fill(p.vinj.begin(), p.vinj.end(), 0.0);
  std::fill(p.cfixo.begin(), p.cfixo.end(), 0.0);
  p.geracao = jac_.geracao();
  p.passe = p.serie = p.desvio = 0;
  p.fixas = 0;
  p.ident = ++series;
  p.semleitor = modelo_ == 2 && !tensoeslidas(p);
  for (int t = 1; t <= 2; ++t)
    if (PLANO::Injecao *in = p.injecao(t)) {
      in->mre = in->mim = 0;
    }
}

bool LINEARZ::injecaomantida(MODEL *m, PLANO &p, int t)
{
  // What compilainjecao found, found again: the same device, output block, buses and voltage
  // blocks, each still as it asked.
  const PLANO::Injecao &in = *p.injecao(t);
  DEVICE *dev = m->device();
  BLCOUT *o = m->saida;
  if (!dev || !o || o->fixos() || o->nodes() != 1 || o->model3ph() != MOD_SEQPOS || o->modo_ != modelo_)
    return false;
  const BARRA *bt = nullptr, *bo = nullptr;
  BLCINP *vt = nullptr, *vo = nullptr;
  const char *g = grupodevice(dev);
  if (std::strcmp(g, "SHUNT") == 0 && classe(o, "oSHUNT") && t == 1) {
    auto *s = static_cast<oSHUNT *>(o);
    bt = static_cast<SHUNT *>(dev)->barra();
    if (in.tipo != s->tipo())
      return false;
    if (modelo_ == 2 && !s->tensaofeita()) {
      if (in.vt || s->repbarra() != MOD_SEQPOS || s->barraterm() != bt)
        return false;
    } else {
      vt = s->vtrm(0);
      if (vt != in.vt)
        return false;
    }
  } else if (std::strcmp(g, "SERIE") == 0 && classe(o, "oSERIE") && (t == 1 || t == 2)) {
    auto *s = static_cast<oSERIE *>(o);
    auto *sd = static_cast<SERIE *>(dev);
    bt = t == 1 ? sd->barra01() : sd->barra02();
    bo = t == 1 ? sd->barra02() : sd->barra01();
    vt = s->vtrm(t);
    vo = s->vtrm(3 - t);
    if (in.tipo != s->tipo() || vt != in.vt || vo != in.vo)
      return false;
  } else {
    return false;
  }
  if (bt != in.barrat || bo != in.barrao || !barradireta(bt))
    return false;
  for (BLCINP *v : {vt, vo})
    if (v && (!classe(v, "iTENS") || v->formav() != 1 || v->model3ph() != MOD_SEQPOS ||
              v->model3ph() != v->model3phbarra() || v->nout() < 2))
      return false;
  if (vt && vt->barra() != bt)
    return false;
  if (bo && (!barradireta(bo) || bo == bt || !vo || vo->barra() != bo))
    return false;
  // The injection's sources are the output block's inputs' (the digest's).
  return true;
}

void LINEARZ::compila(MODEL *m, PLANO &p)
{
  ++planosfeitos_;
  p.ident = ++series;
  p.seriemodelo = m->serie();
  p.modo = modelo_;
  p.tempozero = -1;
  p.var.assign((size_t)m->nvars() + 1, -1);
  std::vector<VAROUT *> pilha;
  for (int k = 1; k <= m->nvars(); ++k) {
    VARMDL *v = m->var(k);
    BLC *dono = v ? v->partof : nullptr;
    double cu, diag;
    bool usa;
    // A time-stepped integrator's row is compiled at the time 0 alone.
    if (classe(dono, "zINTEGRD") && static_cast<zINTEGRD *>(dono)->modo == 1)
      p.tempozero = temposimulacao == 0.0;
    if (!dono || !dono->linhaparcial(v, cu, diag, usa))
      continue;
    const int g = indice(v);
    if (g <= 0)
      p.seriemodelo = 0;
    const int col = g > 0 ? colunaplano(p, (unsigned)g) : -1;
    if (col < 0)
      continue;
    bool erro = false;
    const size_t nnos = p.nos.size(), nent = p.entradas.size();
    int no = dono->ninp() >= 1 && !linhapropria(dono) ? compilano(p, dono->inp(1)->ptrcnx, pilha, erro) : -1;
    PLANO::Var r;
    if (erro && modelo_ == 1) {
      // What the nodes took of the row's cone goes; the row is walked as the blocks' rows walk it.
      p.nos.resize(nnos);
      p.entradas.resize(nent);
      erro = false;
      no = compilacone(p, dono->inp(1)->ptrcnx, pilha, erro);
      r.cone = true;
    }
    if (erro)
      continue;
    r.k = k;
    r.global = globalmdl((unsigned)(m->indbase + k));
    r.col = col;
    r.no = no;
    r.dono = dono;
    r.var = v;
    r.tipodono = tipodono(dono);
    r.constante = linhaconstante(r);
    r.propria = linhapropria(dono);
    p.var[(size_t)k] = (int)p.vars.size();
    p.vars.push_back(r);
  }
  p.nlinhas = (unsigned)p.vars.size();
  for (int t = 1; t <= 2; ++t) {
    if (t == 2)
      p.inj2 = std::make_unique<PLANO::Injecao>();
    PLANO::Injecao salvo = *p.injecao(t);
    if (compilainjecao(m, p, t)) {
      p.injecao(t)->linha = p.nlinhas;
      p.nlinhas += 2;
    } else if (t == 2) {
      p.inj2.reset();
    } else {
      p.inj = salvo;
      p.inj.ok = false;
    }
  }
  p.semleitor = modelo_ == 2 && !tensoeslidas(p);
  // Kept across a renumbering only while everything it names lies in the model, reached from the
  // objects the digest covers.
  auto fora = [m](const VAROUT *v) { return !v || !v->partof || v->partof->root() != m; };
  for (const PLANO::No &n : p.nos)
    if (fora(n.var))
      p.seriemodelo = 0;
  for (const PLANO::Cone &n : p.cones)
    if (fora(n.var))
      p.seriemodelo = 0;
  if (p.seriemodelo)
    p.resumo = resumoplano(m);
  // One address per memory line (64 bytes), in the order of first use: a block, its inputs and
  // the outputs they read often share lines, and a second fetch of a line is a wasted instruction
  // in a loop that waits on the memory. First what an evaluation with the fixed nodes' partial
  // derivatives kept reads, then the lines only the others add.
  PLANO::Lista<const void *> &l = p.busca;
  l.clear();
  for (bool fixa : {true, false}) {
    auto poe = [&l](const void *a) {
      if (!a)
        return;
      const auto linha = reinterpret_cast<std::uintptr_t>(a) >> 6;
      for (const void *b : l)
        if (reinterpret_cast<std::uintptr_t>(b) >> 6 == linha)
          return;
      l.push_back(a);
    };
    for (const PLANO::No &n : p.nos) {
      if (fixa && (n.fixo || n.tipo == PLANO::No::EXTERNO))
        continue;
      // A voltage node in power mode writes its block's outputs, not reaching the block, unless
      // nothing a held evaluation reaches reads them.
      if (n.tipo == PLANO::No::TENSAO && modelo_ == 2) {
        if (fixa && p.semleitor)
          continue;
        poe(&n.fonte->v);
      } else if (n.blc) {
        poecabeca(poe, n.blc);
      }
      // An unknown's node reads nothing; its value is its row's, when that reaches its block.
      if (n.var && (!fixa || n.tipo != PLANO::No::INCOGNITA))
        poe(&n.var->v);
      if (n.blc && (n.tipo == PLANO::No::BLOCO || n.tipo == PLANO::No::EXPR || n.tipo == PLANO::No::DINAMICO)) {
        poeentradas(poe, n.blc);
        for (int i = 1; i <= n.blc->ninp(); ++i) {
          VARINP *vi = n.blc->inp(i);
          poe(vi);
          if (vi && vi->ptrcnx) {
            poe(vi->ptrcnx);
            poe(&vi->ptrcnx->v);
          }
        }
      }
    }
    for (const PLANO::Var &r : p.vars)
      if (!fixa || !r.constante) {
        poecabeca(poe, r.dono);
        poe(&r.var->v);
      }
    for (int t = 1; t <= 2; ++t)
      if (const PLANO::Injecao *in = p.injecao(t); in && in->ok)
        for (int i = 0; i < 6; ++i)
          if (VAROUT *f = in->fonte[i]; f && (i >= 2 || injecaolida(*in))) {
            poe(f);
            poe(&f->v);
          }
    if (fixa)
      p.nbuscafixa = (unsigned)l.size();
  }
  p.cfixo.assign(p.entradas.size(), 0.0);
  p.fixas = 0;
  unsigned fila = 0;
  for (int t = 1; t <= 2; ++t)
    if (PLANO::Injecao *in = p.injecao(t); in && in->ok) {
      in->fila = fila;
      fila += 2u * (unsigned)p.colunas.size();
    }
  p.vinj.assign(fila, 0.0);
  p.el.assign((size_t)p.nlinhas * p.colunas.size(), nullptr);
  p.geracao = jac_.geracao();
  juntaplano(p);
}

namespace
{
// Each array of the plan in the order an evaluation reads them; the fetch list after what the
// evaluation reads, the cones (the simulation's rows) last.
template <class F>
void cadalista(PLANO &p, F f)
{
  f(p.nos);
  f(p.entradas);
  f(p.cfixo);
  f(p.vars);
  f(p.var);
  f(p.colunas);
  f(p.el);
  f(p.vinj);
  f(p.busca);
  f(p.cones);
  f(p.conesent);
}
} // namespace

void LINEARZ::juntaplano(PLANO &p)
{
  // Built by appending on the heap: only what the plan holds goes into its block, in one
  // allocation, so that an evaluation's arrays lie together (a model's plan is kept per device).
  std::size_t n = 0, lidos = 0;
  cadalista(p, [&](auto &v) {
    using T = typename std::decay_t<decltype(v)>::value_type;
    if (static_cast<const void *>(&v) == &p.busca)
      lidos = n;
    n = (n + alignof(T) - 1) / alignof(T) * alignof(T) + v.size() * sizeof(T);
  });
  p.bloco.reserva(n);
  p.lidos = (unsigned)lidos;
  cadalista(p, [&](auto &v) {
    using L = std::decay_t<decltype(v)>;
    L novo(v.begin(), v.end(), &p.bloco);
    std::destroy_at(&v);
    ::new (static_cast<void *>(&v)) L(std::move(novo));
  });
}

const PLANO *LINEARZ::planoadiante(int j) const
{
  // The slot's plan while it answers for its model (not read).
  if (j < 1 || j > modelos_.n || (size_t)j > gplanosmdl_.size())
    return nullptr;
  const GuardaPlano &g = gplanosmdl_[(size_t)j - 1];
  return g.p && g.m == modelos_[j] && g.chave == chaveplanos() ? g.p : nullptr;
}

void LINEARZ::adiantaplanos(const PLANO *registro, const PLANO *p) const
{
  // Every line of a vector's elements.
  auto faixa = [](const auto &v) { buscafaixa(v.data(), v.size() * sizeof *v.data()); };
  if (registro)
    buscafaixa(registro, sizeof *registro);
  if (p && !p->falhou) {
    // The arrays an evaluation reads, together at the head of the plan's block; of the fetch list
    // after them, a held evaluation asks for its first nbuscafixa lines alone (a generator's plan:
    // none).
    buscafaixa(p->bloco.inicio(), p->lidos);
    const unsigned long gf = geracaofixas();
    if (gf == 0 || p->fixas != gf)
      faixa(p->busca);
    else if (p->nbuscafixa > 0)
      buscafaixa(p->busca.data(), p->nbuscafixa * sizeof *p->busca.data());
    // The cones the simulation's rows walk, after them.
    if (!p->cones.empty()) {
      faixa(p->cones);
      faixa(p->conesent);
    }
  }
}

void LINEARZ::adiantaplanos(int km) const
{
  adiantaplanos(planoadiante(km + 3), planoadiante(km + 2));
}

void LINEARZ::adiantaplanospar(int i, int parte) const
{
  // Within the part's own range: the other part's plans are written while it evaluates them.
  const std::size_t fim = parte == 0 ? (std::size_t)corteduas_ : listapar_.size();
  auto plano = [&](std::size_t q) { return q < fim ? planoadiante(listapar_[q]) : nullptr; };
  const auto q = (std::size_t)i;
  adiantaplanos(plano(q + 3), plano(q + 2));
  if (const PLANO *p = plano(q + 1); p && !p->falhou)
    adiantaplano(*p);
}

bool LINEARZ::tensoeslidas(const PLANO &p) const
{
  std::vector<char> tensao(p.nos.size(), 0);
  bool alguma = false;
  for (size_t i = 0; i < p.nos.size(); ++i)
    if (p.nos[i].tipo == PLANO::No::TENSAO)
      tensao[i] = alguma = true;
  if (!alguma)
    return true;
  auto le = [&](int e) { return e >= 0 && tensao[(size_t)e]; };
  // A block's partial derivatives computed at each evaluation read its inputs' values.
  for (const PLANO::No &n : p.nos)
    if (((n.tipo == PLANO::No::BLOCO || n.tipo == PLANO::No::EXPR) && !n.fixo) ||
        n.tipo == PLANO::No::DINAMICO)
      for (unsigned j = 0; j < n.nent; ++j)
        if (le(p.entradas[n.ent + j]))
          return true;
  // So does a row its block gives at each evaluation.
  for (const PLANO::Var &r : p.vars)
    if ((!r.constante || r.propria) && le(r.no))
      return true;
  for (int t = 1; t <= 2; ++t)
    if (const PLANO::Injecao *in = p.injecao(t); in && in->ok)
      for (VAROUT *f : in->fonte)
        for (const PLANO::No &n : p.nos)
          if (f && n.tipo == PLANO::No::TENSAO && (f == n.var || f == n.fonte))
            return true;
  return false;
}

void LINEARZ::listatensoes(const PLANO &p, unsigned long gf)
{
  // Rare (a plan's first evaluation in a held run), from either thread.
  const std::lock_guard<std::mutex> l(tensoesmx_);
  if (fixastensoes_ != gf) {
    tensoesplanos_.clear();
    fixastensoes_ = gf;
  }
  if (tensoesplanos_.empty())
    marcatensoes_.marca();
  for (const PLANO::No &n : p.nos)
    if (n.tipo == PLANO::No::TENSAO)
      tensoesplanos_.push_back(n.blc);
}

bool LINEARZ::avaliaplano(PLANO &p, bool derivadas)
{
  if (p.desvio == passe_)
    return false;
  Rascunho &r = rascunhos_->plano[PARALELO::parte()];
  if (p.passe == passe_ && (p.falhou || !derivadas || r.serie == p.serie))
    return !p.falhou;
  // Stale: the plan is not evaluated again in this pass.
  auto falha = [&]() {
    p.passe = passe_;
    p.falhou = true;
    return false;
  };
  r.serie = 0;
  if (p.geracao != jac_.geracao()) {
    std::fill(p.el.begin(), p.el.end(), nullptr);
    p.geracao = jac_.geracao();
  }
  // The fixed nodes' partial derivatives as the held run's first evaluation took them.
  const unsigned long gf = geracaofixas();
  const bool fixas = gf != 0 && p.fixas == gf;
  // The voltage blocks of a plan whose outputs nothing here reads are written by the held run's
  // first evaluation, then at its end (listed here, on either thread).
  const bool semescrita = fixas && p.semleitor;
  if (gf != 0 && !fixas && p.semleitor)
    listatensoes(p, gf);
  // Everything the nodes read, asked for at once: each is otherwise a miss waited for in turn.
  adiantaplano(p);
  const size_t nc = p.colunas.size();
  r.nc = nc;
  if (r.d.size() < p.nos.size() * nc)
    r.d.resize(p.nos.size() * nc);
  if (r.mascara.size() < p.nos.size()) {
    r.mascara.resize(p.nos.size());
    r.foranulo.resize(p.nos.size());
  }
  if (r.parc.size() < p.nparc)
    r.parc.resize(p.nparc);
  for (size_t i = 0; i < p.nos.size(); ++i) {
    PLANO::No &n = p.nos[i];
    double *d = r.der((int)i);
    std::fill(d, d + nc, 0.0);
    std::uint32_t mk = 0;
    bool zeros = true;
    // d += c[j] times the row of the node's input j, for its inputs with a row and a factor.
    auto combina = [&](const double *c, unsigned nent) __attribute__((always_inline)) {
      for (unsigned j = 0; j < nent; ++j) {
        const int e = p.entradas[n.ent + j];
        if (e < 0 || c[j] == 0.0)
          continue;
        zeros = somalinha(d, c[j], r.der(e), r.mascara[(size_t)e], r.foranulo[(size_t)e], nc) && zeros;
        mk |= r.mascara[(size_t)e];
      }
    };
    switch (n.tipo) {
    case PLANO::No::INCOGNITA:
      d[n.col] = 1.0;
      mk = bit(n.col);
      break;
    case PLANO::No::TENSAO: {
      // In power mode the assembly copied every bus voltage at its start: the block's outputs
      // from the copy of its one-component bus (compilano), written where the blocks downstream
      // read them, the block itself not reached.
      // Left unwritten (semescrita) and with the rows in the block's own form (a unit pair), the
      // outputs are read by nothing here and are not computed.
      double s[2] = {0.0, 0.0};
      int fb;
      if (modelo_ == 2) {
        fb = (int)n.nent;
        if (!semescrita || fb != coord_) {
          saidastensao(fb, vbar_[(size_t)n.barra], s);
          if (!semescrita) {
            (n.primeira ? n.var : n.fonte)->v = s[0];
            (n.primeira ? n.fonte : n.var)->v = s[1];
          }
        }
      } else {
        BLC *t = n.blc;
        t->inic();
        fb = static_cast<BLCINP *>(t)->formav();
        s[0] = t->out(1)->val();
        s[1] = t->out(2)->val();
      }
      double c1, c2;
      fatorestensao(coord_, fb, n.primeira, s[0], s[1], c1, c2, [&](double re, double im, double &p1, double &p2) {
        somapar(re, im, n.barra, complex(s[0], s[1]), p1, p2);
      });
      d[n.col] = c1;
      d[n.col + 1] = c2;
      mk = bit(n.col) | bit(n.col + 1);
      break;
    }
    case PLANO::No::BLOCO:
    case PLANO::No::EXPR: {
      if (n.fixo && fixas) {
        combina(&p.cfixo[n.ent], n.nent);
        break;
      }
      if ((unsigned)n.blc->ninp() != n.nent)
        return falha();
      double *c = r.parc.data();
      // An expression block's derivatives in current mode from their compiled form.
      const bool feito = modelo_ == 1 && n.tipo == PLANO::No::EXPR &&
                         static_cast<FCN *>(n.blc)->parciaiscompiladas(c, &p.entradas[n.ent]);
      if (!feito && !n.blc->parciais(n.var, c))
        return falha();
      if (n.fixo)
        std::copy(c, c + n.nent, p.cfixo.begin() + n.ent);
      combina(c, n.nent);
      break;
    }
    case PLANO::No::DINAMICO: {
      double c[2];
      if (!static_cast<BLCDIN *>(n.blc)->saidalinear(c[0], c[1]))
        return falha();
      combina(c, 2);
      break;
    }
    case PLANO::No::EXTERNO: {
      // Within a held run the source found at its first evaluation stands (nothing connects or
      // switches inputs then), so the input block is not reached again.
      VAROUT *f = n.fonte;
      if (!fixas && (f = fonteativa(static_cast<iMODEL *>(n.blc))) != n.fonte)
        return falha();
      if (f && p.entradas[n.ent] >= 0) {
        const int e = p.entradas[n.ent];
        std::copy(r.der(e), r.der(e) + nc, d);
        mk = r.mascara[(size_t)e];
        zeros = r.foranulo[(size_t)e];
      }
      break;
    }
    }
    r.mascara[i] = mk;
    r.foranulo[i] = zeros;
  }
  for (int t = 1; t <= 2; ++t)
    if (PLANO::Injecao *in = p.injecao(t); in && in->ok)
      linhasinjecao(p, *in, r.d.data(), r.mascara.data());
  p.fixas = gf;
  p.passe = passe_;
  p.serie = r.novaserie();
  r.serie = p.serie;
  return true;
}

void LINEARZ::poelinha(PLANO &p, unsigned linha, unsigned global, const double *d, std::uint32_t mascara)
{
  ++ncompiladas_;
  const size_t nc = p.colunas.size();
  double **el = &p.el[(size_t)linha * nc];
  // The mask's columns in order.
  for (std::uint32_t m = PLANO::mascaraate(mascara, nc); m; m &= m - 1) {
    const int c = __builtin_ctz(m);
    if (!el[c])
      el[c] = &jac_.elem(global, p.colunas[(size_t)c]);
    *el[c] += d[c];
  }
}

bool LINEARZ::poevar(PLANO &p, int k)
{
  // Only the mask's columns are read, each written by linhavar first.
  double d[PLANO::MAXCOL];
  std::uint32_t mk = 0;
  if (!linhavar(p, k, d, mk))
    return false;
  const unsigned linha = (unsigned)p.var[(size_t)k];
  const PLANO::Var &r = p.vars[linha];
  poelinha(p, linha, r.global, d, mk);
  // The row is finished: its diagonal element, just written, for the check for free columns.
  if (mk & bit(r.col))
    if (const double *e = p.el[(size_t)linha * p.colunas.size() + (size_t)r.col];
        e && p.colunas[(size_t)r.col] == r.global && r.global < diagvista_.size())
      diagvista_[r.global] = *e != 0.0;
  return true;
}

bool LINEARZ::linhavar(PLANO &p, int k, double *d, std::uint32_t &mk)
{
  if (k < 1 || (size_t)k >= p.var.size() || p.var[(size_t)k] < 0)
    return false;
  PLANO::Var &r = p.vars[(size_t)p.var[(size_t)k]];
  double cu, diag;
  bool usa = true;
  // A row the block gives through its own (which may step its unknown) goes there before the plan
  // is evaluated, as a row never compiled does.
  const bool propria = r.propria;
  if (propria && !r.dono->linhaparcial(r.var, cu, diag, usa))
    return false;
  Rascunho &ra = rascunhos_->plano[PARALELO::parte()];
  // The row's input: a node of the plan's or of its cones.
  const double *du = nullptr;
  std::uint32_t mu = 0;
  // A cone's row stands where the blocks' row would: after a row moved its own unknown the rest of
  // the assembly goes through the blocks, and a row that moves its own (an integrator pulled onto
  // its limit) sends them there as the blocks' row does (linhabloco).
  // Only a cone's row reads its unknown's value: a plan's row leaves the variable unreached.
  const double antes = r.cone ? r.var->v : 0.0;
  if (r.cone) {
    if (p.desvio == passe_)
      return false;
    // The element addresses, as avaliaplano keeps them, for a plan that may have no nodes.
    if (p.geracao != jac_.geracao()) {
      std::fill(p.el.begin(), p.el.end(), nullptr);
      p.geracao = jac_.geracao();
    }
    if (r.no >= 0 && !(du = avaliacone(p, r.no, mu))) {
      p.var[(size_t)k] = -1; // through the blocks from now on
      return false;
    }
  } else {
    if (!avaliaplano(p, true))
      return false;
    if (r.no >= 0) {
      du = ra.der(r.no);
      mu = ra.mascara[(size_t)r.no];
    }
  }
  const unsigned long gf = geracaofixas();
  if (propria) {
    // cu, diag and usa are the block's own row, taken above.
  } else if (gf != 0 && r.fixas == gf) {
    cu = r.cu;
    diag = r.diag;
  } else {
    if (!r.dono->linhaparcial(r.var, cu, diag, usa)) {
      p.falhou = true;
      return false;
    }
    // Its limits are options: a new generation whenever they move.
    if (gf != 0 && usa && linhaconstante(r)) {
      r.cu = cu;
      r.diag = diag;
      r.fixas = gf;
    }
  }
  if (r.cone && std::memcmp(&antes, &r.var->v, sizeof antes) != 0)
    p.desvio = passe_;
  const size_t nc = p.colunas.size();
  if (usa && cu != 0.0 && du) {
    // Only the row's mask's columns are read (poelinha, poeem): the input's, and the unknown's
    // own, which the diagonal below may name (somasnasmascaras off: every column).
    if (esparsas.load(std::memory_order_relaxed)) {
      const std::uint32_t propriacol = r.col >= 0 ? bit(r.col) : 0u;
      for (std::uint32_t m = PLANO::mascaraate(mu | propriacol, nc); m; m &= m - 1) {
        const int c = __builtin_ctz(m);
        d[c] = cu * du[c];
      }
    } else {
      for (size_t c = 0; c < nc; ++c)
        d[c] = cu * du[c];
    }
    mk = mu;
  } else {
    // The unknown's own column, which the diagonal or the unit below names, starts at +0 (d may
    // hold anything on entry).
    d[r.col] = 0.0;
  }
  if (diag != 0.0) {
    d[r.col] += diag;
    mk |= bit(r.col);
  }
  // A row naming nothing holds the unknown, as the block's own row does.
  if (mk == 0) {
    d[r.col] = 1.0;
    mk = bit(r.col);
  }
  return true;
}

void LINEARZ::linhabloco(PLANO *p, VARMDL *v, dP *l)
{
  const double antes = v->v;
  l->limpa();
  l->forma = coord_;
  v->linhadp(l, 1, 2);
  if (p && std::memcmp(&antes, &v->v, sizeof antes) != 0)
    p->desvio = passe_;
}

void LINEARZ::somatensao(int barra, complex V, double re, double im, int c, double *d, std::uint32_t &mascara) const
{
  if (re == 0.0 && im == 0.0)
    return;
  mascara |= bit(c) | bit(c + 1);
  somapar(re, im, barra, V, d[c], d[c + 1]);
}

// The power drawn at the terminal, S = Vt conj(I) (+ the specified injection), with
// I = Yh Vt + Ys (Vt - Vo), or in current mode that current (+ the specified injection): its
// derivatives through the inputs' rows and on both terminal voltages.
bool LINEARZ::poeinjecao(PLANO &p, int t)
{
  const PLANO::Injecao *pi = p.injecao(t);
  if (!pi || !pi->ok || !avaliaplano(p, false))
    return false;
  const PLANO::Injecao &in = *pi;
  const size_t nc = p.colunas.size();
  poelinha(p, in.linha, in.gre, &p.vinj[in.fila], in.mre);
  poelinha(p, in.linha + 1, in.gim, &p.vinj[in.fila + nc], in.mim);
  return true;
}

PLANO *LINEARZ::planopronto(const std::vector<GuardaPlano> &v, unsigned q, const MODEL *m) const
{
  if (q >= v.size())
    return nullptr;
  const GuardaPlano &g = v[q];
  return g.m == m && g.chave == chaveplanos() && g.p && !g.p->falhou ? g.p : nullptr;
}

int LINEARZ::slotplano(const std::vector<GuardaPlano> &v, unsigned q, const MODEL *m, PLANO *&p) const
{
  p = nullptr;
  // As plano(m, g) answers without touching the slot.
  if ((modelo_ != 1 && modelo_ != 2) || !m || !compilados_)
    return 0;
  if (q >= v.size())
    return -1;
  const GuardaPlano &g = v[q];
  if (g.m != m || g.chave != chaveplanos())
    return -1;
  p = g.p && !g.p->falhou ? g.p : nullptr;
  return 0;
}

bool LINEARZ::elementosprontos(PLANO &p, unsigned linha, unsigned global, std::uint32_t mascara)
{
  const size_t nc = p.colunas.size();
  double **el = &p.el[(size_t)linha * nc];
  for (std::uint32_t m = PLANO::mascaraate(mascara, nc); m; m &= m - 1)
    if (const int c = __builtin_ctz(m); !el[c]) {
      double *e = achaelem(jac_, global, p.colunas[(size_t)c]);
      if (!e)
        return false;
      el[c] = e;
    }
  return true;
}

bool LINEARZ::injecaopronta(PLANO &p, int t)
{
  // What poeinjecao finds: the plan evaluated in this assembly (avaliaplano answers at once).
  const PLANO::Injecao *pi = p.injecao(t);
  if (!pi || !pi->ok || p.desvio == passe_ || p.passe != passe_ || p.falhou || p.geracao != jac_.geracao())
    return false;
  const PLANO::Injecao &in = *pi;
  return elementosprontos(p, in.linha, in.gre, in.mre) && elementosprontos(p, in.linha + 1, in.gim, in.mim);
}

void LINEARZ::linhasinjecao(PLANO &p, PLANO::Injecao &in, const double *der, const std::uint32_t *mascara)
{
  const size_t nc = p.colunas.size();
  double *const R = &p.vinj[in.fila], *const M = R + nc;
  std::fill(R, R + 2 * nc, 0.0);
  std::uint32_t mr = 0, mm = 0;
  // R += fr * row(no), M += fm * row(no), each skipped at a zero factor.
  auto soma = [&](int no, double fr, double fm) {
    if (no < 0)
      return;
    const double *d = der + (size_t)no * nc;
    if (fr != 0.0) {
      for (size_t c = 0; c < nc; ++c)
        R[c] += fr * d[c];
      mr |= mascara[(size_t)no];
    }
    if (fm != 0.0) {
      for (size_t c = 0; c < nc; ++c)
        M[c] += fm * d[c];
      mm |= mascara[(size_t)no];
    }
  };
  auto valor = [&](int i) { return in.fonte[i] ? in.fonte[i]->val() : 0.0; };
  // The voltage blocks are rectangular, of the bus's own representation on one-component buses
  // (compilainjecao): their outputs are 0 + the bus voltage, which the power mode's assembly
  // copied at its start, so there the blocks are not reached.
  complex Vt, Vo;
  if (modelo_ == 2) {
    const complex t = vbar_[(size_t)in.bt];
    Vt = complex(0.0 + t.real(), 0.0 + t.imag());
    if (in.vo) {
      const complex o = vbar_[(size_t)in.bo];
      Vo = complex(0.0 + o.real(), 0.0 + o.imag());
    }
  } else {
    in.vt->inic();
    if (in.vo)
      in.vo->inic();
    Vt = complex(in.vt->out(1)->val(), in.vt->out(2)->val());
    Vo = in.vo ? complex(in.vo->out(1)->val(), in.vo->out(2)->val()) : complex(0.0);
  }
  const complex J(0.0, 1.0);
  const complex Yh(valor(2), valor(3));
  const complex Ys = in.tem[2] ? complex(valor(4), valor(5)) : complex(0.0);
  const complex I = Yh * Vt + Ys * (Vt - Vo);
  complex dT = 0.0, eT = 0.0, dO = 0.0, eO = 0.0;
  // Power inputs into power rows do without the injection's value.
  const complex X = injecaolida(in) ? complex(valor(0), valor(1)) : complex(0.0);
  if (modelo_ == 1) {
    // The current drawn, I + the specified injection (conj(S / Vt) for power inputs).
    if (in.tipo == 1) {
      soma(in.no[0], 1.0, 0.0);
      soma(in.no[1], 0.0, 1.0);
    } else if (const double m2 = std::norm(Vt); m2 > 0.0) {
      const double D = 1.0 / m2;
      soma(in.no[0], Vt.real() * D, Vt.imag() * D);
      soma(in.no[1], Vt.imag() * D, -Vt.real() * D);
      const complex cv = std::conj(Vt);
      const complex q = std::conj(X) / (cv * cv);
      dT += -q;
      eT += J * q;
    }
    soma(in.no[2], Vt.real(), Vt.imag());
    soma(in.no[3], -Vt.imag(), Vt.real());
    if (in.tem[2]) {
      const complex dV = Vt - Vo;
      soma(in.no[4], dV.real(), dV.imag());
      soma(in.no[5], -dV.imag(), dV.real());
    }
    const complex Y = Yh + Ys;
    dT += Y;
    eT += J * Y;
    dO += -Ys;
    eO += -J * Ys;
  } else if (in.tipo == 2) {
    // Power inputs into power rows.
    soma(in.no[0], 1.0, 0.0);
    soma(in.no[1], 0.0, 1.0);
  } else {
    // Current inputs: V conj(I).
    soma(in.no[0], Vt.real(), Vt.imag());
    soma(in.no[1], Vt.imag(), -Vt.real());
    dT += std::conj(X);
    eT += J * std::conj(X);
  }
  if (modelo_ != 1) {
    const complex ef = Vt * std::conj(Vt);
    soma(in.no[2], ef.real(), ef.imag());
    soma(in.no[3], ef.imag(), -ef.real());
    if (in.tem[2]) {
      const complex es = Vt * std::conj(Vt - Vo);
      soma(in.no[4], es.real(), es.imag());
      soma(in.no[5], es.imag(), -es.real());
    }
    const complex Y = Yh + Ys;
    dT += Vt * std::conj(Y);
    eT += -J * Vt * std::conj(Y);
    dO += -Vt * std::conj(Ys);
    eO += J * Vt * std::conj(Ys);
    dT += std::conj(I);
    eT += J * std::conj(I);
  }
  somatensao(in.bt, Vt, dT.real(), eT.real(), in.ct, R, mr);
  somatensao(in.bt, Vt, dT.imag(), eT.imag(), in.ct, M, mm);
  if (in.vo) {
    somatensao(in.bo, Vo, dO.real(), eO.real(), in.co, R, mr);
    somatensao(in.bo, Vo, dO.imag(), eO.imag(), in.co, M, mm);
  }
  in.mre = mr;
  in.mim = mm;
}
