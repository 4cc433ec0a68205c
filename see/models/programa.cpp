#include "see/models/programa.h"

#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/grpmath.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "see/models/saidastensao.h"
#include "see/models/solver.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <algorithm>
#include <optional>
#include <typeinfo>
#include <cmath>
#include <cstring>

namespace
{

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

bool mesmosbits(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The port inside group g behind its output o; null when o is none of its outputs.
GRPOUT *portade(GRP *g, const VAROUT *o)
{
  for (int k = 1; k <= g->nout() && k <= g->ngrpout(); ++k)
    if (g->out(k) == o)
      return g->grpout(k);
  return nullptr;
}

// The block whose fields a compilation step reaches, for as long as the step lasts.
struct BLOCO {
  const void *&atual;
  const void *antes;
  BLOCO(const void *&a, const BLC *b) : atual(a), antes(a) { atual = b; }
  ~BLOCO() { atual = antes; }
};

// The selector's choice (SELECT::calc): 2 the first signal, 3 the second, 0 none (a NaN compared),
// the output then kept.
int escolha(double s, double th, int compara)
{
  return compara == 0   ? (s >= th  ? 2
                           : s < th ? 3
                                    : 0)
         : compara == 1 ? (s > th    ? 2
                           : s <= th ? 3
                                     : 0)
                        : (s != th ? 2 : 3);
}

// Process constants are keyed by their kind.
const void *chaveconstante(int f)
{
  return reinterpret_cast<const void *>(static_cast<uintptr_t>(f) + 1);
}

} // namespace

// ---- Compilation --------------------------------------------------------------------------------

struct PROGRAMA::OBRA {
  bool estado = false; // calcula of a washout's or lead-lag's output computes its state again
  const void *bloco = nullptr; // the block whose fields are being reached
  std::vector<SLOT> fontes; // by slot
  std::vector<std::pair<void *, const void *>> alvosop; // targets of operations, with their holders
  std::vector<VAROUT *> carimbadas[2];
  int epoca = 0;
  std::unordered_map<const VAROUT *, int> pedido; // epoch an output was last asked in
  std::unordered_map<const VAROUT *, int> emcurso;
  std::vector<unsigned> versao; // by slot: changes with every operation that writes it
  std::vector<char> lido, escrito; // by slot: read before any write; written
  unsigned proximaversao = 1;
  struct FEITO {
    std::vector<int> ent;
    std::vector<unsigned> vent;
    unsigned vsai = 0, vsai2 = 0;
  };
  std::unordered_map<const void *, FEITO> feitos; // by output slot and operation
  int trecho = 0;
  std::vector<int> temporarios; // private slots of the expressions' temporaries, shared by all
  std::unordered_map<std::uint64_t, int> numeros; // private slot by a number's bits
  std::vector<VAROUT *> pedidas; // outputs asked for in the part under way
  std::vector<int> epocaspedidas;
};

PROGRAMA::PROGRAMA(MODEL *m, PASSE passe, bool rede, const ESTRUTURA *e)
{
  OBRA obra;
  o_ = &obra;
  proprio_ = std::make_shared<PROPRIO>();
  auto codigo = std::make_shared<CODIGO>();
  k_ = codigo.get();
  k_->passe = passe;
  k_->rede = passe == ATUALIZACAO || (rede && (passe == RESIDUOS || passe == HISTORIA));
  k_->nvars = m->nvars();
  k_->residuos.assign((size_t)m->nvars() + 1, -1);
  k_->mudancas.assign((size_t)m->nvars() + 1, -1);
  if (passe == ATUALIZACAO) {
  } else if (passe == RECALCULO || passe == RECALCHIST) {
    for (int tipo : {TV_ALG, TV_DIF}) {
      if (tipo == TV_ALG && passe == RECALCHIST)
        continue;
      for (int i = 1; k_->valido && i <= m->nvars(); ++i)
        if (m->var(i)->e(tipo))
          recalcula(m->var(i), i, passe == RECALCHIST);
    }
  } else if (passe == VALORES) {
    // Every output of every plain block, groups walked depth first.
    std::vector<GRP *> pilha{m};
    std::vector<VAROUT *> saidas;
    while (!pilha.empty()) {
      GRP *g = pilha.back();
      pilha.pop_back();
      for (int j = 1; j <= g->maxblc(); ++j) {
        BLC *b = g->blc(j);
        if (ehgrupo(b))
          continue;
        for (int k = 1; k <= b->nout(); ++k)
          saidas.push_back(b->out(k));
      }
      for (int k = g->maxgrp(); k >= 1; --k)
        pilha.push_back(g->grp(k));
    }
    for (VAROUT *o : saidas)
      if (k_->valido && !o->e(TV_MDL | TV_PARM)) {
        proprio_->calculadas.push_back(o);
        puxa(o);
      }
  } else {
    for (int i = 1; k_->valido && i <= m->nvars(); ++i) {
      VARMDL *v = m->var(i);
      if (passe == HISTORIA && v->partof) {
        historia(v->partof);
        for (int j = 1; j <= v->partof->nout(); ++j)
          if (!v->partof->out(j)->e(TV_MDL)) {
            novaepoca();
            k_->renova = true;
            break;
          }
      }
      if (k_->valido)
        residuovar(v, i);
    }
  }
  if (k_->rede && k_->valido) {
    // The output block's update: every connected input asked for under a new stamp.
    BLCOUT *s = m->saida;
    if (!s) {
      recusa("sem bloco de saida");
    } else {
      fecha();
      novaepoca();
      bool valores = true;
      for (int i = 1; k_->valido && i <= s->ninp(); ++i) {
        VAROUT *o = s->inp(i)->ptrcnx;
        const int x = o ? puxa(o) : -1;
        // What the block reads of the source (val) is the slot written back, but for a port.
        if (o && (o->e(TV_GRPINP) || x < 0))
          valores = false;
        k_->entradassaida.push_back(x);
      }
      if (!valores)
        k_->entradassaida.clear();
    }
  }
  fecha();
  if (!k_->valido) {
    k_->ops.clear();
    k_->args.clear();
    proprio_->calculadas.clear();
    for (int t = 0; t < 2; ++t) {
      o_->carimbadas[t].clear();
      k_->escritas[t].clear();
      k_->ncarimbos[t] = k_->ultimas[t] = 0;
    }
  }
  for (size_t i = 0; i < o_->fontes.size(); ++i)
    if (o_->lido[i]) {
      const FONTE f = o_->fontes[i].tipo;
      if (f == F_DUPLO && o_->fontes[i].parametro && !o_->fontes[i].referencia && !o_->escrito[i])
        k_->fixas.push_back((int)i);
      else if (f == F_DUPLO)
        k_->cargas.push_back((int)i);
      else if (f == F_LIMON || f == F_BANDAON || f == F_INTLIM)
        k_->bytes.push_back((int)i);
      else if (f == F_COMPARA || f == F_METODO || f == F_INTEIRO)
        k_->inteiros.push_back((int)i);
      else if (f != F_PRIVADO)
        k_->especiais.push_back((int)i);
    }
  // The output block's inputs read from the slots only when the program writes each one (and
  // devolve, then, into the source) or loads it among its parameter slots (the source's value
  // while the count of their writes stands; one no operation reads is not loaded).
  for (int x : k_->entradassaida) {
    if (x < 0)
      continue;
    const SLOT &f = o_->fontes[(size_t)x];
    const bool fixa = f.parametro && !f.referencia && o_->lido[(size_t)x];
    if (f.tipo != F_DUPLO || !(o_->escrito[(size_t)x] || fixa)) {
      k_->entradassaida.clear();
      break;
    }
  }
  if (k_->valido) {
    analisaexternas();
    for (const OP &op : k_->ops)
      if (op.tipo == O_ENTRADA && op.externa != -1)
        k_->lidas.insert(k_->lidas.end(), k_->args.begin() + op.ini, k_->args.begin() + op.ini + op.n);
    especializa();
  } else {
    k_->externas.clear();
    // A run of no step in either part.
    k_->ins.assign(2, INS{I_FIM});
    k_->insop.assign(2, 0);
    k_->ifim[1] = 1;
  }
  fia();
  o_->pedido.clear();
  o_->emcurso.clear();
  o_->feitos.clear();
  o_->versao.clear();
  o_->lido.clear();
  o_->escrito.clear();
  vincula(m, e);
  c_ = std::move(codigo);
  k_ = nullptr;
  o_ = nullptr;
}

void PROGRAMA::vincula(MODEL *m, const ESTRUTURA *e)
{
  CODIGO &k = *k_;
  k.tipos.reserve(o_->fontes.size());
  for (const SLOT &f : o_->fontes) {
    k.tipos.push_back(f.tipo);
    liga_.push_back(f.alvo);
  }
  for (const auto &[alvo, dono] : o_->alvosop)
    liga_.push_back(alvo);
  for (int t = 0; t < 2; ++t) {
    k.carimbo[t] = (int)liga_.size();
    for (VAROUT *o : o_->carimbadas[t])
      liga_.push_back(o);
  }
  if (!k.valido) {
    // Refused for its structure: every model of the same takes the refusal; nothing to bind.
    liga_.clear();
    k.tipos.clear();
    if (e)
      k.assinatura = e->assinatura;
    return;
  }
  // Each address's place in the model's structure; none outside it, or the program stays the
  // model's own.
  std::optional<ESTRUTURA> propria;
  if (!e)
    e = &propria.emplace(m);
  if (e->assinatura.empty())
    return;
  std::unordered_map<const void *, int> indice;
  indice.reserve(e->objetos.size());
  for (size_t i = 0; i < e->objetos.size(); ++i)
    indice.emplace(e->objetos[i], (int)i);
  std::vector<ORIGEM> &o = k.origens;
  o.reserve(liga_.size());
  auto origem = [&](const void *alvo, const void *dono) {
    if (!alvo) {
      o.push_back({});
      return true;
    }
    auto it = indice.find(dono);
    if (it == indice.end())
      return false;
    o.push_back({it->second, static_cast<const char *>(alvo) - static_cast<const char *>(dono)});
    return true;
  };
  bool ok = true;
  for (const SLOT &f : o_->fontes)
    ok = ok && origem(f.alvo, f.dono);
  for (const auto &[alvo, dono] : o_->alvosop)
    ok = ok && origem(alvo, dono);
  for (int t = 0; t < 2; ++t)
    for (VAROUT *c : o_->carimbadas[t])
      ok = ok && origem(c, c);
  if (ok)
    k.assinatura = e->assinatura;
  else
    o.clear();
}

PROGRAMA::PROGRAMA(const PROGRAMA &outro, MODEL *m, const ESTRUTURA &e) : c_(outro.c_)
{
  if (c_->assinatura.empty() || e.assinatura != c_->assinatura || m->nvars() != c_->nvars) {
    auto recusado = std::make_shared<CODIGO>();
    recusado->valido = false;
    recusado->desconhecido = "estrutura diferente";
    c_ = std::move(recusado);
    return;
  }
  if (!c_->valido)
    return;
  liga_.reserve(c_->origens.size());
  for (const ORIGEM &o : c_->origens)
    liga_.push_back(o.objeto < 0 ? nullptr
                                 : const_cast<char *>(static_cast<const char *>(e.objetos[(size_t)o.objeto])) +
                                       o.desloc);
}

bool PROGRAMA::mesmaligacao(MODEL *m, const ESTRUTURA &e) const
{
  const CODIGO &k = *c_;
  if (k.assinatura.empty() || e.assinatura != k.assinatura || m->nvars() != k.nvars)
    return false;
  if (!k.valido)
    return true;
  if (liga_.size() != k.origens.size())
    return false;
  for (size_t i = 0; i < liga_.size(); ++i) {
    const ORIGEM &o = k.origens[i];
    const void *a =
        o.objeto < 0 ? nullptr : static_cast<const char *>(e.objetos[(size_t)o.objeto]) + o.desloc;
    if (a != liga_[i])
      return false;
  }
  return true;
}

// ---- Structure ----------------------------------------------------------------------------------

namespace
{
// The structure's text: whole numbers and names one after the other.
struct TEXTO {
  std::string &s;
  void n(long long x) { s.append(reinterpret_cast<const char *>(&x), sizeof x); }
  void t(const char *x)
  {
    const size_t k = x ? std::strlen(x) : 0;
    n(x ? (long long)k : -1);
    s.append(x ? x : "", k);
  }
};
} // namespace

PROGRAMA::ESTRUTURA::ESTRUTURA(MODEL *m)
{
  // The objects: every group depth first, with its ports, parameters and outputs, then its blocks
  // with their outputs.
  std::vector<GRP *> grupos;
  std::vector<GRP *> pilha{m};
  auto poe = [&](const void *p) { objetos.push_back(p); };
  while (!pilha.empty()) {
    GRP *g = pilha.back();
    pilha.pop_back();
    grupos.push_back(g);
    poe(static_cast<BLC *>(g));
    for (int k = 1; k <= g->ngrpinp(); ++k)
      poe(static_cast<VAROUT *>(g->grpinp(k)));
    for (int k = 1; k <= g->maxparm(); ++k)
      poe(static_cast<VAROUT *>(g->parm(k)));
    for (int k = 1; k <= g->nout(); ++k)
      poe(g->out(k));
    for (int j = 1; j <= g->maxblc(); ++j) {
      BLC *b = g->blc(j);
      poe(b);
      for (int k = 1; k <= b->nout(); ++k)
        poe(b->out(k));
    }
    for (int k = g->maxgrp(); k >= 1; --k)
      pilha.push_back(g->grp(k));
  }
  // Each object's position by address, sorted (one allocation, where a hash map took one a node).
  std::vector<std::pair<const void *, long long>> indice(objetos.size());
  for (size_t i = 0; i < objetos.size(); ++i)
    indice[i] = {objetos[i], (long long)i};
  std::sort(indice.begin(), indice.end());
  bool fora = false;
  auto ix = [&](const void *o) -> long long {
    if (!o)
      return -1;
    auto it = std::lower_bound(indice.begin(), indice.end(), std::pair<const void *, long long>(o, -1));
    if (it == indice.end() || it->first != o) {
      fora = true;
      return -2;
    }
    return it->second;
  };
  assinatura.reserve(objetos.size() * 48);
  TEXTO x{assinatura};
  auto variavel = [&](VAROUT *o) {
    x.n((long long)typeid(*o).hash_code());
    x.n(o->tipo());
    x.t(o->name());
  };
  auto entradas = [&](BLC *b) {
    x.n(b->ninp());
    for (int i = 1; i <= b->ninp(); ++i) {
      x.t(b->inp(i)->name());
      x.n(ix(static_cast<const VAROUT *>(b->inp(i)->ptrcnx)));
    }
  };
  auto bloco = [&](BLC *b) {
    x.n((long long)typeid(*b).hash_code());
    x.t(b->classe());
    x.t(b->name());
    x.n(b->nout());
    for (int k = 1; k <= b->nout(); ++k)
      variavel(b->out(k));
    entradas(b);
  };
  for (GRP *g : grupos) {
    bloco(g);
    x.n(g->ngrpinp());
    for (int k = 1; k <= g->ngrpinp(); ++k) {
      GRPINP *p = g->grpinp(k);
      variavel(p);
      x.n(p->fora ? ix(static_cast<const VAROUT *>(p->fora->ptrcnx)) : -3);
    }
    x.n(g->ngrpout());
    for (int k = 1; k <= g->ngrpout(); ++k) {
      x.t(g->grpout(k)->name());
      x.n(ix(static_cast<const VAROUT *>(g->grpout(k)->ptrcnx)));
    }
    x.n(g->maxparm());
    for (int k = 1; k <= g->maxparm(); ++k) {
      PARM *p = g->parm(k);
      variavel(p);
      x.n(p->visivel);
    }
    x.n(g->nvars());
    for (int i = 1; i <= g->nvars(); ++i)
      x.n(ix(static_cast<const VAROUT *>(g->var(i))));
    x.n(g->maxblc());
    for (int j = 1; j <= g->maxblc(); ++j) {
      BLC *b = g->blc(j);
      bloco(b);
      if (std::strcmp(b->classe(), "SOMAD") == 0)
        for (int i = 1; i <= b->ninp(); ++i)
          x.n(static_cast<SOMAD *>(b)->sinal(i));
      if (std::strcmp(b->classe(), "zINTEGRD") == 0)
        x.n(static_cast<zINTEGRD *>(b)->modo);
      if (std::strcmp(b->classe(), "FCN") == 0) {
        FCN *f = static_cast<FCN *>(b);
        x.t(f->expr());
        x.n(f->compilada() != nullptr);
      }
    }
    x.n(g->maxgrp());
  }
  x.n(ix(m->saida ? static_cast<BLC *>(m->saida) : nullptr));
  if (fora) {
    assinatura.clear();
    objetos.clear();
  }
}

// Closes the part under way: its operations, the slots it writes, and each output it asked for
// once, stamped as its last request left it (the pass's stamp, 0 for an earlier one).
void PROGRAMA::fecha()
{
  const int t = o_->trecho;
  k_->fim[t] = k_->ops.size();
  std::vector<int> &e = k_->escritas[t];
  std::sort(e.begin(), e.end());
  e.erase(std::unique(e.begin(), e.end()), e.end());
  // Only the model's doubles are written back.
  e.erase(std::remove_if(e.begin(), e.end(), [&](int i) { return o_->fontes[(size_t)i].tipo != F_DUPLO; }), e.end());
  std::unordered_map<const VAROUT *, size_t> ultimo;
  const std::vector<VAROUT *> &c = o_->pedidas;
  for (size_t k = 0; k < c.size(); ++k)
    ultimo[c[k]] = k;
  // Those under the last stamp first (each output once: the order its stamps are written in is
  // free).
  k_->ultimas[t] = 0;
  for (int ultima = 1; ultima >= 0; --ultima)
    for (size_t k = 0; k < c.size(); ++k)
      if (ultimo[c[k]] == k && (o_->epocaspedidas[k] == o_->epoca) == (ultima == 1)) {
        o_->carimbadas[t].push_back(c[k]);
        k_->ultimas[t] += ultima;
      }
  k_->ncarimbos[t] = (int)o_->carimbadas[t].size();
  o_->pedidas.clear();
  o_->epocaspedidas.clear();
  o_->trecho = 1;
  k_->fim[1] = k_->ops.size();
}

void PROGRAMA::recusa(const std::string &motivo)
{
  if (k_->valido)
    k_->desconhecido = motivo;
  k_->valido = false;
}

void PROGRAMA::novaepoca()
{
  ++o_->epoca;
}

int PROGRAMA::slot(const void *chave, FONTE f, void *alvo, const void *dono)
{
  auto [it, novo] = proprio_->posicoes.emplace(chave, (int)o_->fontes.size());
  if (novo) {
    o_->fontes.push_back({f, alvo, dono});
    o_->versao.push_back(0);
    o_->lido.push_back(0);
    o_->escrito.push_back(0);
  }
  return it->second;
}

int PROGRAMA::alvo(void *p, const void *dono)
{
  for (size_t i = 0; i < o_->alvosop.size(); ++i)
    if (o_->alvosop[i].first == p)
      return (int)i;
  o_->alvosop.emplace_back(p, dono);
  return (int)o_->alvosop.size() - 1;
}

int PROGRAMA::privados(int n)
{
  const int p = (int)o_->fontes.size();
  for (int i = 0; i < n; ++i) {
    o_->fontes.push_back({F_PRIVADO, nullptr, nullptr});
    o_->versao.push_back(0);
    o_->lido.push_back(0);
    o_->escrito.push_back(0);
  }
  return p;
}

int PROGRAMA::duplo(double *d)
{
  return slot(d, F_DUPLO, d, o_->bloco);
}

int PROGRAMA::constantebloco(double *d)
{
  const int s = slot(d, F_DUPLO, d, o_->bloco);
  o_->fontes[(size_t)s].parametro = true;
  return s;
}

int PROGRAMA::valor(VAROUT *o)
{
  const int s = slot(&o->v, F_DUPLO, &o->v, static_cast<const VAROUT *>(o));
  if (o->e(TV_PARM))
    o_->fontes[(size_t)s].parametro = true;
  if (o->e(TV_REF))
    o_->fontes[(size_t)s].referencia = true;
  return s;
}

int PROGRAMA::constante(FONTE f, void *alvo)
{
  return alvo ? slot(alvo, f, alvo, o_->bloco) : slot(chaveconstante(f), f, nullptr, nullptr);
}

int PROGRAMA::posicao(const VAROUT *o) const
{
  return posicaocampo(&o->v);
}

int PROGRAMA::posicaocampo(const double *d) const
{
  if (!proprio_)
    return -1;
  auto it = proprio_->posicoes.find(d);
  return it == proprio_->posicoes.end() ? -1 : it->second;
}

const std::vector<VAROUT *> &PROGRAMA::calculadas() const
{
  static const std::vector<VAROUT *> nenhuma;
  return proprio_ ? proprio_->calculadas : nenhuma;
}

int PROGRAMA::le(VAROUT *o)
{
  // An input port reads its outside source's present value and keeps it (0 without a source);
  // anything else gives its own.
  if (!o || !o->e(TV_GRPINP))
    return o ? valor(o) : -1;
  std::vector<VAROUT *> portas;
  while (o && o->e(TV_GRPINP)) {
    if (portas.size() > 1000) {
      recusa("portas em laco");
      return -1;
    }
    portas.push_back(o);
    o = static_cast<GRPINP *>(o)->fora->ptrcnx;
  }
  const int f = o ? valor(o) : -1;
  for (auto it = portas.rbegin(); it != portas.rend(); ++it)
    emite(OP{O_COPIA, valor(*it), 0, 0}, {f}, 1);
  return f;
}

int PROGRAMA::leentrada(BLC *b, int i)
{
  return i <= b->ninp() ? le(b->inp(i)->ptrcnx) : -1;
}

int PROGRAMA::puxaentrada(BLC *b, int i)
{
  return i <= b->ninp() ? puxa(b->inp(i)->ptrcnx) : -1;
}

int PROGRAMA::puxa(VAROUT *o)
{
  if (!o || !k_->valido)
    return -1;
  const int s = valor(o);
  if (o->e(TV_GRPINP)) {
    // Asks for its outside source and keeps the value; without one it keeps what it holds.
    if (VAROUT *f = static_cast<GRPINP *>(o)->fora->ptrcnx) {
      if (o_->emcurso[o]) {
        recusa(std::string("laco em ") + o->name());
        return -1;
      }
      o_->emcurso[o] = 1;
      const int x = puxa(f);
      o_->emcurso[o] = 0;
      emite(OP{O_COPIA, s, 0, 0}, {x}, 1);
    }
    return s;
  }
  // Model variables and parameters are not computed on request.
  if (o->e(TV_MDL | TV_PARM))
    return s;
  auto it = o_->pedido.find(o);
  if (it != o_->pedido.end() && it->second == o_->epoca)
    return s;
  if (o_->emcurso[o]) {
    recusa(std::string("laco em ") + o->name());
    return -1;
  }
  o_->pedido[o] = o_->epoca;
  o_->emcurso[o] = 1;
  calcula(o);
  o_->emcurso[o] = 0;
  o_->pedidas.push_back(o);
  o_->epocaspedidas.push_back(o_->epoca);
  return s;
}

void PROGRAMA::emite(OP op, const std::vector<int> &ent, int nslots)
{
  if (!k_->valido)
    return;
  std::vector<unsigned> vent((size_t)nslots);
  for (int i = 0; i < nslots; ++i)
    vent[(size_t)i] = ent[(size_t)i] >= 0 ? o_->versao[(size_t)ent[(size_t)i]] : 0;
  // A residual is asked for once; anything else may repeat a computation already made.
  const bool residuo = op.menos >= 0 || op.tipo == O_RESDIN || op.tipo == O_RESINT || op.tipo == O_MUDANCA ||
                       op.tipo == O_ZRES || op.tipo == O_ZPASSO ||
                       o_->fontes[(size_t)op.saida].tipo == F_PRIVADO;
  const void *chave =
      reinterpret_cast<const void *>((static_cast<uintptr_t>(op.saida) * 2 + op.estado) * 64 + op.tipo);
  if (!residuo) {
    auto it = o_->feitos.find(chave);
    if (it != o_->feitos.end()) {
      const OBRA::FEITO &f = it->second;
      const bool mesmo = f.ent == ent && f.vent == vent && o_->versao[(size_t)op.saida] == f.vsai &&
                         (op.saida2 < 0 || o_->versao[(size_t)op.saida2] == f.vsai2);
      // An input block is read once per pass: its network quantities stand still meanwhile.
      if (mesmo || op.tipo == O_ENTRADA)
        return;
    }
  }
  op.ini = (int)k_->args.size();
  op.n = (int)ent.size();
  k_->args.insert(k_->args.end(), ent.begin(), ent.end());
  // What it reads before anything wrote it is loaded: its inputs, the unknown a residual
  // subtracts, and the output of an operation that may leave it as it was.
  auto le = [&](int k) {
    if (k >= 0 && !o_->escrito[(size_t)k])
      o_->lido[(size_t)k] = 1;
  };
  if (op.tipo != O_ENTRADA)
    for (int i = 0; i < nslots; ++i)
      le(ent[(size_t)i]);
  le(op.menos);
  // A washout's or lead-lag's output asked for reads its state while stepping.
  if (op.saida2 >= 0 && !op.estado)
    le(op.saida2);
  if (op.tipo == O_SELECAO || op.tipo == O_HISTLAG || op.tipo == O_HISTINT || op.tipo == O_HISTDER ||
      op.tipo == O_INTEGRAL || op.tipo == O_ZPASSO)
    le(op.saida);
  if (op.tipo == O_EXPRESSAO && op.alvo >= 0)
    compilaexpressao(op, *static_cast<const FCN *>(o_->alvosop[(size_t)op.alvo].first)->compilada(), ent);
  if (op.tipo == O_ENTRADA)
    for (int k : ent)
      o_->escrito[(size_t)k] = 1;
  o_->escrito[(size_t)op.saida] = 1;
  if (op.saida2 >= 0)
    o_->escrito[(size_t)op.saida2] = 1;
  if (op.tipo == O_ENTRADA)
    for (int k : ent) {
      o_->versao[(size_t)k] = o_->proximaversao++;
      k_->escritas[o_->trecho].push_back(k);
    }
  o_->versao[(size_t)op.saida] = o_->proximaversao++;
  k_->escritas[o_->trecho].push_back(op.saida);
  if (op.saida2 >= 0) {
    o_->versao[(size_t)op.saida2] = o_->proximaversao++;
    k_->escritas[o_->trecho].push_back(op.saida2);
  }
  if (!residuo) {
    OBRA::FEITO &f = o_->feitos[chave];
    f.ent = ent;
    f.vent = vent;
    f.vsai = o_->versao[(size_t)op.saida];
    f.vsai2 = op.saida2 >= 0 ? o_->versao[(size_t)op.saida2] : 0;
  }
  k_->ops.push_back(op);
}

int PROGRAMA::numero(double d)
{
  std::uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  auto [it, novo] = o_->numeros.emplace(b, 0);
  if (novo) {
    it->second = privados(1);
    k_->numeros.emplace_back(it->second, d);
  }
  return it->second;
}

void PROGRAMA::compilaexpressao(OP &op, const EXPRESSAO &x, const std::vector<int> &ent)
{
  std::vector<EXPRESSAO::PASSO> passos;
  EXPRESSAO::OPERANDO res;
  int ntemps = 0;
  x.tresenderecos(passos, res, ntemps);
  while ((int)o_->temporarios.size() < ntemps)
    o_->temporarios.push_back(privados(1));
  auto slotde = [&](const EXPRESSAO::OPERANDO &o) {
    switch (o.tipo) {
    case EXPRESSAO::OPERANDO::SIMBOLO: {
      const int e = ent[(size_t)o.i];
      return e >= 0 ? e : numero(0.0);
    }
    case EXPRESSAO::OPERANDO::NUMERO:
      return numero(o.n);
    default:
      return o_->temporarios[(size_t)o.i];
    }
  };
  op.corpo = (int)k_->xops.size();
  for (const EXPRESSAO::PASSO &p : passos) {
    XOP o{(XTIPO)(X_NEG + (int)p.op), 0, o_->temporarios[(size_t)p.destino], slotde(p.arg[0])};
    if (p.op == EXPRESSAO::PASSO::FN)
      o.f = (std::uint8_t)p.funcao;
    o.b = p.nargs > 1 ? slotde(p.arg[1]) : o.a;
    o.c = p.nargs > 2 ? slotde(p.arg[2]) : o.a;
    k_->xops.push_back(o);
  }
  op.ncorpo = (int)k_->xops.size() - op.corpo;
  op.resultado = slotde(res);
}

// The operations of o's block when o is asked for (its calc), after the inputs it asks for.
void PROGRAMA::calcula(VAROUT *o, int residuo)
{
  BLC *b = o->partof;
  if (!b) {
    recusa(std::string("saida sem bloco: ") + o->name());
    return;
  }
  BLOCO campos(o_->bloco, b);
  const int s = valor(o);
  const char *c = b->classe();
  // Input blocks of network quantities and of other models' outputs are read through their own
  // evaluation (a model whose outputs another model reads runs on its blocks, so what that reads is
  // current); the others may reach blocks asked for under this stamp elsewhere.
  if (dynamic_cast<BLCINP *>(b)) {
    if (!igual(c, "iTENS") && !igual(c, "iFREQ") && !igual(c, "iMODEL")) {
      recusa(c);
      return;
    }
    // Its evaluation writes every output of the block: each slot takes its value.
    OP op{O_ENTRADA, s, 0, 0};
    op.alvo = alvo(o, static_cast<const VAROUT *>(o));
    std::vector<int> saidas;
    for (int k = 1; k <= b->nout(); ++k)
      saidas.push_back(valor(b->out(k)));
    const size_t antes = k_->ops.size();
    emite(op, saidas, 0);
    // Another model's output asked for (what iMODEL::calc evaluates): a candidate to leave out;
    // its other output, which the evaluation leaves, read as it stands.
    if (k_->ops.size() > antes && igual(c, "iMODEL")) {
      if (o == b->out(1)) {
        k_->ops[antes].externa = (int)k_->externas.size();
        k_->externas.push_back({(int)antes, s, {}});
      } else {
        k_->ops[antes].externa = LEITURA;
      }
    }
    return;
  }
  if (b->ehgrp()) {
    GRPOUT *porta = portade(static_cast<GRP *>(b), o);
    if (!porta || !porta->ptrcnx) {
      recusa(std::string("porta de saida desconectada: ") + o->name());
      return;
    }
    const int x = puxa(porta->ptrcnx);
    emite(OP{O_COPIA, s, 0, 0}, {x}, 1);
    return;
  }
  std::vector<int> ent;
  OP op{O_SOMA, s, 0, 0};
  if (residuo >= 0) {
    op.saida = residuo;
    op.menos = s;
  }
  if (igual(c, "SOMAD") || igual(c, "MULT")) {
    op.tipo = igual(c, "SOMAD") ? O_SOMA : O_PRODUTO;
    for (int i = 1; i <= b->ninp(); ++i)
      ent.push_back(puxaentrada(b, i));
    if (op.tipo == O_SOMA)
      for (int i = 1; i <= b->ninp(); ++i)
        ent.push_back(static_cast<SOMAD *>(b)->sinal(i));
  } else if (igual(c, "GANHO")) {
    op.tipo = O_GANHO;
    ent.push_back(puxaentrada(b, 1));
    ent.push_back(constantebloco(&static_cast<GANHO *>(b)->kref()));
  } else if (igual(c, "DIVS")) {
    op.tipo = O_DIVISAO;
    ent.push_back(puxaentrada(b, 1));
    ent.push_back(puxaentrada(b, 2));
  } else if (igual(c, "MENOS")) {
    op.tipo = O_MENOS;
    ent.push_back(puxaentrada(b, 1));
  } else if (auto *f = dynamic_cast<BLCFUNC *>(b)) {
    op.tipo = O_FUNCAO;
    op.alvo = alvo(f, b);
    for (int i = 1; i <= f->nentradas() && i <= b->ninp(); ++i)
      ent.push_back(puxaentrada(b, i));
  } else if (igual(c, "FCN")) {
    op.tipo = O_EXPRESSAO;
    FCN *fcn = static_cast<FCN *>(b);
    for (int i = 1; i <= b->ninp(); ++i)
      puxaentrada(b, i);
    // The block itself: its compiled text is shared by every block of the same text.
    if (fcn->compilada())
      op.alvo = alvo(fcn, b);
    if (op.alvo >= 0)
      for (const EXPRESSAO::SIMBOLO &sb : fcn->compilada()->simbolos()) {
        // As the block's evaluator resolves them: an input of the block, the process
        // constants, a parameter of its group or above, a model variable of its group.
        if (VARINP *inp = b->inp(sb.nome.c_str())) {
          ent.push_back(le(inp->ptrcnx));
          continue;
        }
        GRP *g = b->owner;
        if (sb.tipo == EXPRESSAO::S_PI)
          ent.push_back(constante(F_PI));
        else if (sb.tipo == EXPRESSAO::S_MVA)
          ent.push_back(constante(F_MVA));
        else if (sb.tipo == EXPRESSAO::S_HZ)
          ent.push_back(constante(F_HZ));
        else if (!g)
          ent.push_back(-1);
        else if (sb.tipo == EXPRESSAO::S_NOME) {
          PARM *p = g->parm(sb.nome.c_str());
          if (!p)
            p = g->findparm(sb.nome.c_str());
          ent.push_back(p ? valor(p) : -1);
        } else if (sb.tipo == EXPRESSAO::S_VAR) {
          VARMDL *v = g->var(sb.nome.c_str() + 1);
          ent.push_back(v ? valor(v) : -1);
        } else {
          recusa(std::string("FCN ") + b->name() + ": " + sb.nome);
          return;
        }
      }
  } else if (igual(c, "CTE")) {
    op.tipo = O_CONSTANTE;
    ent.push_back(constantebloco(&static_cast<CTE *>(b)->val.v));
  } else if (igual(c, "LIMIT") || igual(c, "DEADBAND")) {
    // The input, then the limits: inputs 2 and 3 when connected, else the block's constants; then
    // the block's switch.
    const bool lim = igual(c, "LIMIT");
    LIMIT *l = lim ? static_cast<LIMIT *>(b) : nullptr;
    DEADBAND *d = lim ? nullptr : static_cast<DEADBAND *>(b);
    op.tipo = lim ? O_LIMITE : O_BANDA;
    auto ligada = [&](int i) { return i <= b->ninp() && b->inp(i)->ptrcnx != nullptr; };
    ent.push_back(puxaentrada(b, 1));
    ent.push_back(ligada(2) ? puxaentrada(b, 2) : constantebloco(lim ? &l->Lmin.v : &d->Umin.v));
    ent.push_back(ligada(3) ? puxaentrada(b, 3) : constantebloco(lim ? &l->Lmax.v : &d->Umax.v));
    ent.push_back(lim ? constante(F_LIMON, &l->limon) : constante(F_BANDAON, &d->limon));
  } else if (igual(c, "SELECT")) {
    SELECT *se = static_cast<SELECT *>(b);
    op.tipo = O_SELECAO;
    for (int i = 1; i <= 3; ++i)
      ent.push_back(puxaentrada(b, i));
    ent.push_back(constantebloco(&se->threshold.v));
    ent.push_back(constante(F_COMPARA, &se->compara));
  } else if ((igual(c, "WASHOUT") || igual(c, "LEADLAG")) && o == b->out(1) && residuo < 0) {
    // The output from the state; the state (a model variable: written, not stamped) computed too
    // when it is recalculated, or in continuous form.
    BLCDIN *d = static_cast<BLCDIN *>(b);
    op.estado = o_->estado;
    ent.push_back(puxaentrada(b, 1));
    ent.push_back(constante(F_METODO, &d->metodo));
    if (igual(c, "WASHOUT")) {
      WASHOUT *w = static_cast<WASHOUT *>(b);
      op.tipo = O_WASHOUT;
      for (double *p : {&w->K.v, &w->T.v})
        ent.push_back(constantebloco(p));
      for (double *p : {&d->b, &d->c})
        ent.push_back(duplo(p));
    } else {
      LEADLAG *w = static_cast<LEADLAG *>(b);
      op.tipo = O_LEADLAG;
      for (double *p : {&w->P1.v, &w->T1.v, &w->P2.v, &w->T2.v})
        ent.push_back(constantebloco(p));
      for (double *p : {&d->b, &d->c})
        ent.push_back(duplo(p));
    }
    op.saida2 = valor(b->out(2));
  } else if (igual(c, "zINTEGRD") && residuo < 0) {
    passoz(b, s, false);
    return;
  } else {
    recusa(c);
    return;
  }
  emite(op, ent, op.tipo == O_SOMA ? (int)ent.size() / 2 : (int)ent.size());
}

// The operations of v's residual (its block's res), after the inputs it asks for.
void PROGRAMA::residuovar(VARMDL *v, int i)
{
  BLC *b = v->partof;
  if (!b) {
    recusa(std::string("variavel sem bloco: ") + v->name());
    return;
  }
  BLOCO campos(o_->bloco, b);
  const char *c = b->classe();
  const int x = valor(v);
  auto resultado = [&]() {
    const int r = privados(1);
    k_->residuos[(size_t)i] = r;
    return r;
  };
  if (igual(c, "CTE") || igual(c, "LIMIT") || igual(c, "DEADBAND") || igual(c, "SELECT"))
    return; // 0 whatever the inputs
  if (igual(c, "LAG") || igual(c, "DERIVD") || ((igual(c, "WASHOUT") || igual(c, "LEADLAG")) && v == b->out(2))) {
    BLCDIN *d = static_cast<BLCDIN *>(b);
    const int u = puxaentrada(b, 1);
    if (!k_->valido)
      return;
    emite(OP{O_RESDIN, resultado(), 0, 0}, {u, duplo(&d->b), duplo(&d->c), duplo(&d->a), x}, 5);
    return;
  }
  if (igual(c, "WASHOUT") || igual(c, "LEADLAG"))
    return; // the output beside the state: 0
  if (igual(c, "INTEGRD")) {
    INTEGRD *g = static_cast<INTEGRD *>(b);
    const int u = puxaentrada(b, 1);
    if (!k_->valido)
      return;
    emite(OP{O_RESINT, resultado(), 0, 0},
          {u, duplo(&g->b), duplo(&g->c), duplo(&g->a), x, constante(F_INTLIM, &g->limon), constantebloco(&g->Lmin.v),
           constantebloco(&g->Lmax.v), constantebloco(&g->K.v)},
          9);
    return;
  }
  if (igual(c, "zINTEGRD")) {
    passoz(b, resultado(), true);
    return;
  }
  const bool math = igual(c, "SOMAD") || igual(c, "MULT") || igual(c, "FCN") || dynamic_cast<BLCFUNC *>(b);
  if (!math) {
    recusa(std::string("residuo de ") + c);
    return;
  }
  // The arithmetic blocks: 0 for a plain output, else the value less the unknown, from the same
  // operations as asking for the output.
  if (v->e(TV_ALG))
    calcula(v, resultado());
}

void PROGRAMA::recalcula(VARMDL *v, int i, bool hist)
{
  BLC *b = v->partof;
  if (!b) {
    recusa(std::string("variavel sem bloco: ") + v->name());
    return;
  }
  BLOCO campos(o_->bloco, b);
  const int x = valor(v);
  const int antes = privados(1);
  emite(OP{O_COPIA, antes, 0, 0}, {x}, 1);
  if (hist)
    historia(b);
  const char *c = b->classe();
  if (igual(c, "LAG") || igual(c, "INTEGRD") || igual(c, "DERIVD")) {
    BLCDIN *d = static_cast<BLCDIN *>(b);
    const int u = puxaentrada(b, 1), met = constante(F_METODO, &d->metodo);
    if (!k_->valido)
      return;
    if (igual(c, "LAG")) {
      LAG *l = static_cast<LAG *>(b);
      emite(OP{O_LAG, x, 0, 0}, {u, met, constantebloco(&l->K.v), constantebloco(&l->P.v), duplo(&d->b), duplo(&d->c)}, 6);
    } else if (igual(c, "INTEGRD")) {
      INTEGRD *g = static_cast<INTEGRD *>(b);
      emite(OP{O_INTEGRAL, x, 0, 0},
            {u, met, duplo(&d->b), duplo(&d->c), constante(F_INTLIM, &g->limon), constantebloco(&g->Lmin.v), constantebloco(&g->Lmax.v)},
            7);
    } else {
      emite(OP{O_DERIVADA, x, 0, 0}, {u, met, duplo(&d->b), duplo(&d->c)}, 4);
    }
  } else if ((igual(c, "WASHOUT") || igual(c, "LEADLAG")) && v == b->out(2)) {
    // Its calc of the state computes both outputs.
    o_->estado = true;
    calcula(b->out(1));
    o_->estado = false;
  } else if (b->ehgrp() || dynamic_cast<BLCINP *>(b) || dynamic_cast<BLCOUT *>(b)) {
    recusa(std::string("recalculo de ") + c);
    return;
  } else {
    calcula(v);
  }
  if (!k_->valido)
    return;
  k_->mudancas[(size_t)i] = privados(1);
  emite(OP{O_MUDANCA, k_->mudancas[(size_t)i], 0, 0}, {x, antes}, 2);
}

void PROGRAMA::passoz(BLC *b, int saida, bool residuo)
{
  BLOCO campos(o_->bloco, b);
  zINTEGRD *z = static_cast<zINTEGRD *>(b);
  const int u = puxaentrada(b, 1);
  if (!k_->valido)
    return;
  const int modo = constante(F_INTEIRO, &z->modo);
  k_->guardas.emplace_back(modo, (double)z->modo);
  OP op{residuo ? O_ZRES : O_ZPASSO, saida, 0, 0};
  op.saida2 = duplo(&z->proxpasso);
  emite(op,
        {u, modo, constante(F_INTEIRO, &z->tipo), constantebloco(&z->K.v), constantebloco(&z->T.v), constantebloco(&z->To.v), constantebloco(&z->Lmin.v),
         constantebloco(&z->Lmax.v), constante(F_LIMON, &z->limon), duplo(&z->coefpasso), constante(F_TEMPO), valor(z->out(1))},
        12);
}

// The history step of b's kind at the first mismatch of a step (its atualizahist), reading its
// input's present value.
void PROGRAMA::historia(BLC *b)
{
  BLOCO campos(o_->bloco, b);
  const char *c = b->classe();
  auto *d = dynamic_cast<BLCDIN *>(b);
  if (!d) {
    // Only the dynamic blocks and the limited integrators keep a history.
    if (igual(c, "zINTEGRD")) {
      // Its step's coefficient for the mode.
      zINTEGRD *z = static_cast<zINTEGRD *>(b);
      const int modo = constante(F_INTEIRO, &z->modo);
      k_->guardas.emplace_back(modo, (double)z->modo);
      emite(OP{O_HISTZ, duplo(&z->coefpasso), 0, 0}, {modo, constantebloco(&z->K.v), constantebloco(&z->T.v)}, 3);
    } else if (igual(c, "BLC2ORD")) {
      recusa(std::string("historia de ") + c);
    }
    return;
  }
  const int u = leentrada(b, 1), met = constante(F_METODO, &d->metodo);
  OP op{O_HISTLAG, duplo(&d->c), 0, 0};
  if (igual(c, "LAG") || igual(c, "WASHOUT") || igual(c, "LEADLAG")) {
    PARDIN *P = nullptr, *T = nullptr;
    if (igual(c, "LAG")) {
      P = &static_cast<LAG *>(b)->P;
      T = &static_cast<LAG *>(b)->T;
    } else if (igual(c, "WASHOUT")) {
      P = &static_cast<WASHOUT *>(b)->P;
      T = &static_cast<WASHOUT *>(b)->T;
    } else {
      P = &static_cast<LEADLAG *>(b)->P2;
      T = &static_cast<LEADLAG *>(b)->T2;
    }
    VAROUT *y = igual(c, "LAG") ? b->out(1) : b->out(2);
    emite(op, {u, met, constantebloco(&P->v), constantebloco(&T->v), duplo(&d->h), duplo(&d->b), valor(y)}, 7);
  } else if (igual(c, "INTEGRD") || igual(c, "DERIVD")) {
    op.tipo = igual(c, "INTEGRD") ? O_HISTINT : O_HISTDER;
    emite(op, {u, met, duplo(&d->b), valor(b->out(1))}, 4);
  } else {
    recusa(std::string("historia de ") + c);
  }
}

// The run's steps, each giving what its operation gives, bit for bit. An unconnected input (read
// as 0) reads a slot holding +0.0. A sum's term of weight 1 or -1 is added or subtracted: w * x is
// x exactly for w = 1; for w = -1 it is -x, and y + (-x) is y - x in every case (zeros of either
// sign, infinities; a NaN operand passes unchanged through both the product and the sum). The
// sum still starts from 0.0, so -0.0 terms give +0.0 as the operation does. An expression's last
// step writes the operation's output in place of its temporary, which nothing reads after it
// (every step of an expression writes a temporary before any step reads it); a fused pair rounds
// its product or difference as the first step did (no contraction into a fused multiply-add: the
// build targets x86-64 without FMA).
void PROGRAMA::especializa()
{
  CODIGO &k = *k_;
  int zero = -1;
  auto le = [&](int x) {
    if (x >= 0)
      return x;
    if (zero < 0)
      zero = numero(0.0);
    return zero;
  };
  auto poe = [&](ITIPO t, size_t op, int r, int a = 0, int b = 0) {
    INS i{t};
    i.r = r;
    i.a = a;
    i.b = b;
    k.ins.push_back(i);
    k.insop.push_back((int)op);
  };
  // An expression's steps from ini on, pairs fused: the first writes temporary t, the second
  // reads it once, and no later step of the expression reads t before writing it again (or the
  // second writes t itself).
  std::vector<char> temporario(o_->fontes.size());
  for (int x : o_->temporarios)
    temporario[(size_t)x] = 1;
  auto funde = [&](size_t ini) {
    std::vector<INS> &s = k.ins;
    auto morto = [&](int t, size_t depois) {
      for (size_t i = depois; i < s.size(); ++i) {
        const INS &x = s[i];
        if (x.a == t || x.b == t || (x.tipo == I_FUNCAO && x.c == t))
          return false;
        if (x.r == t)
          return true;
      }
      return true;
    };
    size_t w = ini;
    for (size_t i = ini; i < s.size(); ++i, ++w) {
      INS x = s[i];
      if (i + 1 < s.size() && (x.tipo == I_MULT || x.tipo == I_SUB) && temporario[(size_t)x.r]) {
        const INS &y = s[i + 1];
        const int t = x.r;
        ITIPO f = I_OP;
        int c = -1;
        if (y.b == t && y.a != t && x.tipo == I_MULT && (y.tipo == I_SOMA || y.tipo == I_SUB)) {
          f = y.tipo == I_SOMA ? I_MULTSOMA : I_MULTSUB;
          c = y.a;
        } else if (y.tipo == I_MULT && x.tipo == I_SUB && (y.a == t) != (y.b == t)) {
          f = y.b == t ? I_SUBMULT : I_SUBMULT2;
          c = y.b == t ? y.a : y.b;
        }
        if (f != I_OP && (y.r == t || morto(t, i + 2))) {
          x.tipo = f;
          x.r = y.r;
          x.c = c;
          ++i;
        }
      }
      s[w] = x;
    }
    s.resize(w);
    k.insop.resize(w);
  };
  // The kinds with steps of their own beyond those above.
  auto propria = [](const OP &op) {
    switch (op.tipo) {
    case O_ENTRADA:
      // A voltage input's two outputs, r and b; the block of another model's output runs as the
      // operation.
      return op.externa == -1 && op.n == 2 ? I_TENSAO : I_OP;
    case O_LIMITE:
      return I_LIMITE;
    case O_BANDA:
      return I_BANDA;
    case O_SELECAO:
      return I_SELECAO;
    case O_WASHOUT:
      return I_WASHOUT;
    case O_LEADLAG:
      return I_LEADLAG;
    case O_RESINT:
      return I_RESINT;
    case O_HISTLAG:
      return I_HISTLAG;
    case O_LAG:
      return I_LAG;
    case O_INTEGRAL:
      return I_INTEGRAL;
    case O_DERIVADA:
      return I_DERIVADA;
    case O_MUDANCA:
      return I_MUDANCA;
    case O_HISTZ:
      return I_HISTZ;
    case O_HISTINT:
      return I_HISTINT;
    case O_HISTDER:
      return I_HISTDER;
    default:
      return I_OP;
    }
  };
  for (int t = 0; t < 2; ++t) {
    for (size_t j = t ? k.fim[0] : 0; j < k.fim[t]; ++j) {
      const OP &op = k.ops[j];
      const int *e = k.args.data() + op.ini;
      const bool menos = op.menos >= 0;
      if (op.tipo == O_EXPRESSAO && op.alvo >= 0) {
        const size_t ini = k.ins.size();
        for (int x = 0; x < op.ncorpo; ++x) {
          const XOP &o = k.xops[(size_t)(op.corpo + x)];
          poe((ITIPO)o.tipo, j, o.r, o.a, o.b);
          k.ins.back().c = o.c;
          k.ins.back().f = o.f;
        }
        if (!menos && op.ncorpo > 0 && k.ins.back().r == op.resultado)
          k.ins.back().r = op.saida;
        else if (!menos)
          poe(I_COPIA, j, op.saida, op.resultado);
        else
          poe(I_SUB, j, op.saida, op.resultado, op.menos);
        funde(ini);
        continue;
      }
      // A sum of one or two terms, each of weight 1 or -1.
      const int n = op.tipo == O_SOMA ? op.n / 2 : 0;
      bool unitaria = n == 1 || n == 2;
      for (int i = 0; i < n; ++i)
        unitaria = unitaria && (e[n + i] == 1 || e[n + i] == -1);
      // Anything else runs as compiled, its input slots resolved (a sum's signs kept).
      auto operacao = [&] {
        poe(I_OP, j, op.saida, (int)k.iargs.size());
        for (int i = 0; i < op.n; ++i)
          k.iargs.push_back(i < op.n - n ? le(e[i]) : e[i]);
      };
      if (menos)
        operacao();
      else if (op.tipo == O_COPIA)
        poe(I_COPIA, j, op.saida, le(e[0]));
      else if (op.tipo == O_CONSTANTE)
        poe(I_COPIA, j, op.saida, e[0]);
      else if (op.tipo == O_MENOS)
        poe(I_NEG, j, op.saida, le(e[0]));
      else if (op.tipo == O_GANHO)
        poe(I_MULT, j, op.saida, e[1], le(e[0]));
      else if (op.tipo == O_DIVISAO)
        poe(I_DIV, j, op.saida, le(e[0]), le(e[1]));
      else if (unitaria && n == 1)
        poe(e[1] == 1 ? I_SOMA : I_SUB, j, op.saida, le(-1), le(e[0]));
      else if (unitaria)
        poe(e[2] == 1 ? (e[3] == 1 ? I_SOMAPP : I_SOMAPM) : (e[3] == 1 ? I_SOMAMP : I_SOMAMM), j, op.saida,
            le(e[0]), le(e[1]));
      else if (op.tipo == O_RESDIN) {
        poe(I_RESDIN, j, op.saida, (int)k.iargs.size());
        for (int i = 0; i < 5; ++i)
          k.iargs.push_back(le(e[i]));
      } else if (op.tipo == O_PRODUTO && op.n == 2) {
        poe(I_PRODUTO2, j, op.saida, le(e[0]), le(e[1]));
      } else if (const ITIPO t = propria(op); t != I_OP) {
        // Its args as the operation's; a voltage input keeps the operation's for when the run
        // has no bus voltage for it.
        operacao();
        INS &i = k.ins.back();
        i.tipo = t;
        if (t == I_TENSAO) {
          i.b = e[1];
          i.c = op.alvo;
        } else {
          i.b = op.saida2;
          i.f = op.estado;
        }
      } else {
        operacao();
      }
    }
    k.ifim[t] = k.ins.size();
    poe(I_FIM, k.fim[t], 0);
  }
  // A function of the same slots as an earlier step of the part, none of them written since, is
  // that step's value (a function of its arguments' bits alone): a copy of it. Its arguments are no
  // temporaries; a value left in a temporary moves to a private slot of its own, which the
  // expression's steps read until they write the temporary again.
  std::vector<int> proprios;
  temporario.resize(o_->fontes.size(), 0);
  for (int t = 0; t < 2; ++t) {
    const size_t ini = t ? k.ifim[0] + 1 : 0, fim = k.ifim[t];
    std::vector<unsigned> versao(o_->fontes.size(), 0);
    unsigned epoca = 0;
    struct FEITA {
      size_t passo;
      unsigned va, vb, vc, vr, epoca;
    };
    std::vector<FEITA> feitas;
    auto pura = [](ITIPO x) { return x <= I_SUBMULT2; };
    auto tres = [](ITIPO x) { return x == I_FUNCAO || (x >= I_MULTSOMA && x <= I_SUBMULT2); };
    for (size_t j = ini; j < fim; ++j) {
      INS &x = k.ins[j];
      if (x.tipo == I_FUNCAO && !temporario[(size_t)x.a] && !temporario[(size_t)x.b] &&
          !temporario[(size_t)x.c]) {
        bool copiada = false;
        for (FEITA &f : feitas) {
          INS &y = k.ins[f.passo];
          if (y.f != x.f || y.a != x.a || y.b != x.b || y.c != x.c || f.epoca != epoca ||
              f.va != versao[(size_t)x.a] || f.vb != versao[(size_t)x.b] || f.vc != versao[(size_t)x.c] ||
              (!temporario[(size_t)y.r] && f.vr != versao[(size_t)y.r]))
            continue;
          if (temporario[(size_t)y.r]) {
            // The temporary's readers up to its next write, all steps of the expression.
            const int tmp = y.r;
            size_t w = f.passo + 1;
            bool escreve = false;
            for (; w < j && !escreve; ++w) {
              const INS &z = k.ins[w];
              if (!pura(z.tipo))
                break;
              escreve = z.r == tmp;
            }
            if (!escreve)
              continue;
            const int novo = privados(1);
            temporario.push_back(0);
            versao.push_back(0);
            proprios.push_back(novo);
            y.r = novo;
            for (size_t q = f.passo + 1; q < w; ++q) {
              INS &z = k.ins[q];
              z.a = z.a == tmp ? novo : z.a;
              z.b = z.b == tmp ? novo : z.b;
              if (tres(z.tipo))
                z.c = z.c == tmp ? novo : z.c;
            }
            f.vr = versao[(size_t)novo];
          }
          INS c{I_COPIA};
          c.r = x.r;
          c.a = y.r;
          x = c;
          copiada = true;
          break;
        }
        if (!copiada)
          feitas.push_back({j, versao[(size_t)x.a], versao[(size_t)x.b], versao[(size_t)x.c],
                            versao[(size_t)x.r] + 1, epoca});
      }
      // What the step writes: the kinds over slots their output (a kernel's state b too), anything
      // else any slot.
      if (pura(x.tipo) || x.tipo == I_RESDIN) {
        ++versao[(size_t)x.r];
      } else if (x.tipo >= I_LIMITE && x.tipo <= I_HISTDER) {
        ++versao[(size_t)x.r];
        if (x.b >= 0)
          ++versao[(size_t)x.b];
      } else {
        ++epoca;
      }
    }
  }
  // The slot of 0.0 is a setting no operation writes.
  if (!k.escritor.empty()) {
    k.escritor.resize(o_->fontes.size(), CODIGO::NUNCA);
    for (int x : proprios)
      k.escritor[(size_t)x] = CODIGO::VARIOS;
  }
}

void PROGRAMA::fia()
{
  CODIGO &k = *k_;
  const void *const *rotulo = nullptr;
  corre(nullptr, 0, false, nullptr, nullptr, &rotulo);
  k.fios.reserve(k.ins.size());
  for (const INS &i : k.ins) {
    FIO f{rotulo[i.tipo], i.r, i.a, i.b, i.c};
    if (i.tipo == I_FUNCAO) {
      f.a = (int)k.iargs.size();
      f.b = i.f;
      k.iargs.insert(k.iargs.end(), {i.a, i.b, i.c});
    } else if (i.tipo >= I_LIMITE && i.tipo <= I_HISTDER) {
      f.c = i.f;
    }
    k.fios.push_back(f);
  }
  std::vector<INS>().swap(k.ins);
}

// ---- Input blocks left out ----------------------------------------------------------------------

void PROGRAMA::analisaexternas()
{
  CODIGO &k = *k_;
  if (k.externas.empty())
    return;
  const size_t n = o_->fontes.size();
  // Reads of each slot: by any operation whatever its values (lidos), or as a selection's signal
  // (selecoes, the operation and the argument).
  std::vector<char> lidos(n, 0);
  std::vector<std::vector<std::pair<int, int>>> selecoes(n);
  auto le = [&](int x) {
    if (x >= 0)
      lidos[(size_t)x] = 1;
  };
  k.escritor.assign(n, CODIGO::NUNCA);
  // Written by an operation other than an input block's (which, asked for another output of
  // the block, takes the present value without evaluating).
  std::vector<char> calculado(n, 0);
  auto escreve = [&](int x, int op) {
    if (x < 0)
      return;
    k.escritor[(size_t)x] = k.escritor[(size_t)x] == CODIGO::NUNCA ? op : CODIGO::VARIOS;
    if (k.ops[(size_t)op].tipo != O_ENTRADA)
      calculado[(size_t)x] = 1;
  };
  for (size_t j = 0; j < k.ops.size(); ++j) {
    const OP &op = k.ops[j];
    const int *e = k.args.data() + op.ini;
    const int nslots = op.tipo == O_SOMA ? op.n / 2 : op.tipo == O_ENTRADA ? 0 : op.n;
    for (int i = 0; i < nslots; ++i) {
      if (op.tipo == O_SELECAO && (i == 1 || i == 2) && e[i] >= 0)
        selecoes[(size_t)e[i]].emplace_back((int)j, i);
      else
        le(e[i]);
    }
    le(op.menos);
    le(op.saida2);
    le(op.resultado);
    if (op.tipo != O_ENTRADA)
      le(op.saida); // the operations that may keep their output read it
    for (int x = op.corpo; op.tipo == O_EXPRESSAO && x >= 0 && x < op.corpo + op.ncorpo; ++x) {
      const XOP &o = k.xops[(size_t)x];
      le(o.a);
      le(o.b);
      le(o.c);
      escreve(o.r, (int)j);
    }
    escreve(op.saida, (int)j);
    escreve(op.saida2, (int)j);
    if (op.tipo == O_ENTRADA)
      for (int i = 0; i < op.n; ++i)
        if (e[i] != op.saida)
          escreve(e[i], (int)j);
  }
  // What the caller reads: residuals, changes, guards, the output block's inputs.
  for (int x : k.residuos)
    le(x);
  for (int x : k.mudancas)
    le(x);
  for (const auto &[x, valor] : k.guardas)
    le(x);
  for (int x : k.entradassaida)
    le(x);
  // A slot never written holds a setting when loaded from a parameter or block constant only
  // read, a block's switch or choice, a process constant or a number.
  for (size_t x = 0; x < n; ++x) {
    if (k.escritor[x] != CODIGO::NUNCA)
      continue;
    const FONTE f = o_->fontes[x].tipo;
    const bool ajuste = (f == F_DUPLO && o_->fontes[x].parametro) || f == F_PI || f == F_MVA || f == F_HZ ||
                        f == F_ZERO || f == F_LIMON || f == F_BANDAON || f == F_COMPARA || f == F_INTLIM ||
                        f == F_METODO || f == F_INTEIRO;
    if (!ajuste)
      k.escritor[x] = CODIGO::VARIOS;
  }
  for (const auto &[x, valor] : k.numeros)
    k.escritor[(size_t)x] = CODIGO::NUNCA;
  // A candidate stays when its output's slot is written by input blocks' operations alone and
  // read by selections only.
  std::vector<CODIGO::EXTERNA> ficam;
  for (CODIGO::EXTERNA &c : k.externas) {
    const size_t x = (size_t)c.slot;
    if (lidos[x] || calculado[x] || ficam.size() >= 32) {
      k.ops[(size_t)c.op].externa = -1;
      continue;
    }
    c.selecoes = selecoes[x];
    k.ops[(size_t)c.op].externa = (int)ficam.size();
    ficam.push_back(std::move(c));
  }
  k.externas = std::move(ficam);
  if (k.externas.empty())
    k.escritor.clear();
}

PROGRAMA::ABSTRATO PROGRAMA::abstrato(int slot, int antes, const double *v, double &x,
                                      std::vector<std::pair<int, double>> &supostos, int profundidade) const
{
  const CODIGO &k = *c_;
  if (slot < 0) {
    x = 0.0; // an unconnected input reads 0
    return EXATO;
  }
  const int w = k.escritor[(size_t)slot];
  if (w == CODIGO::NUNCA) {
    x = v[slot];
    supostos.emplace_back(slot, x);
    return EXATO;
  }
  if (w < 0 || w >= antes || profundidade > 8)
    return QUALQUER;
  const OP &op = k.ops[(size_t)w];
  const int *e = k.args.data() + op.ini;
  if (op.menos >= 0)
    return QUALQUER;
  if (op.tipo == O_CONSTANTE)
    return abstrato(e[0], w, v, x, supostos, profundidade + 1) == EXATO ? EXATO : QUALQUER;
  if (op.tipo != O_PRODUTO)
    return QUALQUER;
  // As executa multiplies: a factor of zero gives zero of either sign, or NaN from an infinite or
  // NaN factor.
  double y = 1.0;
  bool exato = true, zero = false;
  for (int i = 0; i < op.n; ++i) {
    double f = 0.0;
    const ABSTRATO a = abstrato(e[i], w, v, f, supostos, profundidade + 1);
    if (a == EXATO) {
      y *= f;
      zero = zero || f == 0.0;
    } else {
      exato = false;
    }
  }
  if (exato) {
    x = y;
    return EXATO;
  }
  return zero ? ZERONAN : QUALQUER;
}

bool PROGRAMA::externausada(const CODIGO::EXTERNA &e, const double *v,
                            std::vector<std::pair<int, double>> &supostos) const
{
  const CODIGO &k = *c_;
  for (const auto &[j, arg] : e.selecoes) {
    const OP &op = k.ops[(size_t)j];
    const int *a = k.args.data() + op.ini;
    double s = 0.0, th = 0.0, compara = 0.0;
    const ABSTRATO as = abstrato(a[0], j, v, s, supostos, 0);
    if (as == QUALQUER || abstrato(a[3], j, v, th, supostos, 0) != EXATO ||
        abstrato(a[4], j, v, compara, supostos, 0) != EXATO)
      return true;
    const int leva = arg + 1; // the choice that reads argument arg
    if (as == EXATO ? escolha(s, th, (int)compara) == leva
                    : escolha(0.0, th, (int)compara) == leva || escolha(-0.0, th, (int)compara) == leva ||
                          escolha(std::nan(""), th, (int)compara) == leva)
      return true;
  }
  return false;
}

// Inside the run: the settings' check is a few loads, the call around it as many.
[[gnu::always_inline]] inline std::uint32_t PROGRAMA::dispensadas(const double *v) const
{
  const Especializacao &s = especial_;
  if (s.nsupostos >= 0) {
    bool vale = true;
    for (int i = 0; i < s.nsupostos; ++i)
      vale = vale && mesmosbits(v[s.slot[i]], s.valor[i]);
    if (vale)
      return s.dispensa;
  }
  return refazdispensa(v);
}

[[gnu::noinline]] std::uint32_t PROGRAMA::refazdispensa(const double *v) const
{
  Especializacao &s = especial_;
  const CODIGO &k = *c_;
  std::vector<std::pair<int, double>> supostos;
  std::uint32_t d = 0;
  for (size_t i = 0; i < k.externas.size() && i < 32; ++i)
    if (!externausada(k.externas[i], v, supostos))
      d |= std::uint32_t(1) << i;
  s.nsupostos = 0;
  s.dispensa = 0;
  if (supostos.size() <= (size_t)Especializacao::MAXSUPOSTOS) {
    for (const auto &[x, valor] : supostos) {
      s.slot[s.nsupostos] = x;
      s.valor[s.nsupostos++] = valor;
    }
    s.dispensa = d;
  }
  return s.dispensa;
}

int PROGRAMA::externasdispensadas() const
{
  return especial_.nsupostos < 0 ? 0 : __builtin_popcount(especial_.dispensa);
}

// ---- Execution ----------------------------------------------------------------------------------

void PROGRAMA::carrega(double *v) const
{
  carrega(v, 0);
}

void PROGRAMA::carrega(double *v, unsigned long geracao) const
{
  const CODIGO &k = *c_;
  void *const *l = liga_.data();
  // The copies' loops unrolled: a copy is a few instructions, the loop's own test as many.
  if (geracao == 0 || geracao != geracaofixas_.g) {
#pragma GCC unroll 4
    for (int i : k.fixas)
      v[i] = *static_cast<const double *>(l[i]);
    // The expressions' numbers: private slots no operation writes.
    for (const auto &[i, x] : k.numeros)
      v[i] = x;
    geracaofixas_.g = geracao;
  }
#pragma GCC unroll 4
  for (int i : k.cargas)
    v[i] = *static_cast<const double *>(l[i]);
  for (int i : k.bytes)
    v[i] = *static_cast<const unsigned char *>(l[i]);
  for (int i : k.inteiros)
    v[i] = *static_cast<const int *>(l[i]);
  for (int i : k.especiais) {
    switch (k.tipos[(size_t)i]) {
    case F_DUPLO:
    case F_PRIVADO:
    case F_LIMON:
    case F_BANDAON:
    case F_INTLIM:
    case F_COMPARA:
    case F_METODO:
    case F_INTEIRO:
      break;
    case F_PI:
      v[i] = 3.141592653589793;
      break;
    case F_MVA:
      v[i] = MVAbase;
      break;
    case F_HZ:
      v[i] = Hzbase;
      break;
    case F_ZERO:
      v[i] = 0.0;
      break;
    case F_TEMPO:
      v[i] = temposimulacao;
      break;
    }
  }
}

void PROGRAMA::adianta(unsigned long geracao) const
{
  const CODIGO &k = *c_;
  void *const *l = liga_.data();
  if (geracao == 0 || geracao != geracaofixas_.g) {
#pragma GCC unroll 4
    for (int i : k.fixas)
      __builtin_prefetch(l[i]);
  }
#pragma GCC unroll 4
  for (int i : k.cargas)
    __builtin_prefetch(l[i]);
  // The switches and choices lie in the blocks' objects, on lines nothing else of a steady run
  // reads.
  for (int i : k.bytes)
    __builtin_prefetch(l[i]);
  for (int i : k.inteiros)
    __builtin_prefetch(l[i]);
  // An input block left out: its outputs read as they stand, their stamps written.
  for (int i : k.lidas)
    __builtin_prefetch(l[i], 1);
}

// The outputs a part asked for stamped: the first nultimas with carimbo, the rest with 0.
static void carimbos(void *const *c, int nultimas, int n, int carimbo)
{
  int j = 0;
#pragma GCC unroll 4
  for (; j < nultimas; ++j)
    static_cast<VAROUT *>(c[j])->stamp = carimbo;
#pragma GCC unroll 4
  for (; j < n; ++j)
    static_cast<VAROUT *>(c[j])->stamp = 0;
}

void PROGRAMA::devolve(const double *v, int carimbo, bool rede) const
{
  const CODIGO &k = *c_;
  const int t = rede ? 1 : 0;
  void *const *l = liga_.data();
#pragma GCC unroll 4
  for (int i : k.escritas[t])
    *static_cast<double *>(l[i]) = v[i];
  carimbos(l + k.carimbo[t], k.ultimas[t], k.ncarimbos[t], carimbo);
}

void PROGRAMA::carimba(int carimbo, bool rede) const
{
  const CODIGO &k = *c_;
  const int t = rede ? 1 : 0;
  carimbos(liga_.data() + k.carimbo[t], k.ultimas[t], k.ncarimbos[t], carimbo);
}

VAROUT *PROGRAMA::entrada(int i) const
{
  for (const OP &op : c_->ops)
    if (op.tipo == O_ENTRADA && op.alvo == i)
      return static_cast<VAROUT *>(liga_[c_->tipos.size() + (size_t)i]);
  return nullptr;
}

int PROGRAMA::executa(double *v, int carimbo, bool rede, const TENSOES *tensoes) const
{
  if (!tensoes || recalculamodelos || carimbo == 0)
    return corre(v, carimbo, rede, nullptr, nullptr);
  // A run that stops leaves the voltage inputs it read as their own evaluation would have: the
  // blocks then take the pass over.
  size_t parou = 0;
  int r;
  try {
    r = corre(v, carimbo, rede, tensoes, &parou);
  } catch (...) {
    escreveentradas(rede ? c_->fim[0] : 0, parou, carimbo, *tensoes);
    throw;
  }
  if (r != -1)
    escreveentradas(rede ? c_->fim[0] : 0, parou, carimbo, *tensoes);
  return r;
}

void PROGRAMA::escreveentradas(size_t ini, size_t fim, int carimbo, const TENSOES &t) const
{
  void *const *alvos = liga_.data() + c_->tipos.size();
  for (size_t k = ini; k < fim; ++k) {
    const OP &op = c_->ops[k];
    if (op.tipo != O_ENTRADA || op.externa != -1)
      continue;
    if (const int p = t.posicao[op.alvo]) {
      const int q = p < 0 ? -p : p;
      VAROUT *o = static_cast<VAROUT *>(alvos[op.alvo]);
      o->stamp = carimbo;
      static_cast<iTENS *>(o->partof)->inic(t.barra[q], complex(t.v[2 * (size_t)q], t.v[2 * (size_t)q + 1]));
    }
  }
}

// A voltage input's two outputs from the bus voltage at position q of tensoes (negative: a block
// of polar form), as the block's evaluation gives them.
[[gnu::always_inline]] static inline void letensao(const PROGRAMA::TENSOES &tensoes, int q, double &a, double &b)
{
  const double *t = tensoes.v + 2 * (size_t)(q < 0 ? -q : q);
  double s[2];
  saidastensao(q < 0 ? 2 : 1, complex(t[0], t[1]), s);
  a = s[0];
  b = s[1];
}

// The kinds that run as their blocks' calc, res or history step over slots, shared by the
// operation's run (opera) and the steps of their own (corre): the same code, the same bits.
template <PROGRAMA::TIPO T>
[[gnu::always_inline]] inline PROGRAMA::PASSO PROGRAMA::passo(const int *e, double *v, int saida, int saida2,
                                                              bool estado, double &y)
{
  auto x = [&](int i) { return v[e[i]]; };
  if constexpr (T == O_LIMITE) {
    // As the limiter's calc: the input unchanged while limits are off, crossed limits an error.
    const double u = x(0), lo = v[e[1]], hi = v[e[2]];
    if (v[e[3]] == 0.0)
      y = u;
    else if (lo > hi)
      return P_PARA;
    else
      y = u > hi ? hi : u < lo ? lo : u;
  } else if constexpr (T == O_BANDA) {
    // As the dead band's calc: the middle of the band while the input is inside it.
    const double u = x(0), lo = v[e[1]], hi = v[e[2]];
    y = v[e[3]] == 0.0 || u > hi || u < lo ? u : (lo + hi) * 0.5;
  } else if constexpr (T == O_SELECAO) {
    // As the selector's calc: "sgn1" or "sgn2" by "slct" against the threshold; none (NaN
    // compared) keeps the output as it was.
    const int q = escolha(x(0), v[e[3]], (int)v[e[4]]);
    if (!q)
      return P_MANTEM;
    y = x(q - 1);
  } else if constexpr (T == O_WASHOUT) {
    // u, method, K, T, b, c: the state and the output as the washout's calc.
    const double u = x(0), K = v[e[2]], Tw = v[e[3]];
    if (v[e[1]] == 0.0) {
      v[saida2] = (K / Tw) * u;
      y = 0.0;
    } else {
      if (estado)
        v[saida2] = v[e[4]] * u + v[e[5]];
      y = (K / Tw) * u - v[saida2];
    }
  } else if constexpr (T == O_LEADLAG) {
    // u, method, P1, T1, P2, T2, b, c.
    const double u = x(0), P1 = v[e[2]], T1 = v[e[3]], P2 = v[e[4]], T2 = v[e[5]];
    if (v[e[1]] == 0.0) {
      if (P2 == 0.0)
        return P_PARA;
      v[saida2] = (P1 / P2 - T1 / T2) * u;
    } else if (estado) {
      v[saida2] = v[e[6]] * u + v[e[7]];
    }
    y = (T1 / T2) * u + v[saida2];
  } else if constexpr (T == O_RESDIN) {
    // u, b, c, a, x.
    y = v[e[1]] * x(0) + v[e[2]] + v[e[3]] * v[e[4]];
  } else if constexpr (T == O_RESINT) {
    // u, b, c, a, x, limits on, Lmin, Lmax, K: held at a limit while the input drives it out.
    const double u = x(0), K = v[e[8]];
    const double o = v[e[4]];
    bool preso = false;
    if (v[e[5]] != 0.0) {
      double w = o;
      if (w <= v[e[6]]) {
        w = v[e[6]];
        if (u * K < 0.0)
          preso = true;
      }
      if (!preso && w >= v[e[7]]) {
        w = v[e[7]];
        if (u * K > 0.0)
          preso = true;
      }
      if (!mesmosbits(w, o))
        return P_MOVEU;
    }
    y = preso ? 0.0 : v[e[1]] * u + v[e[2]] + v[e[3]] * o;
  } else if constexpr (T == O_HISTLAG) {
    // u, method, P, T, h, b, state: c = b u + ((2T - P h) / (P h + 2T)) state.
    const double met = v[e[1]];
    if (met == 0.0) {
      y = 0.0;
    } else if (met == 1.0) {
      const double P = v[e[2]], Tl = v[e[3]], h = v[e[4]];
      const double den = P * h + 2.0 * Tl;
      y = v[e[5]] * x(0) + ((2.0 * Tl - P * h) / den) * v[e[6]];
    } else {
      return P_MANTEM;
    }
  } else if constexpr (T == O_LAG) {
    // u, method, K, P, b, c: the lag's calc.
    if (v[e[1]] == 0.0) {
      const double P = v[e[3]];
      if (P == 0.0)
        return P_PARA;
      y = (v[e[2]] / P) * x(0);
    } else {
      y = v[e[4]] * x(0) + v[e[5]];
    }
  } else if constexpr (T == O_INTEGRAL) {
    // u, method, b, c, limits on, Lmin, Lmax: the integrator's calc, pulled onto a limit it
    // crossed.
    y = v[saida];
    if (v[e[1]] != 0.0)
      y = v[e[2]] * x(0) + v[e[3]];
    if (v[e[4]] != 0.0) {
      if (y < v[e[5]])
        y = v[e[5]];
      if (y > v[e[6]])
        y = v[e[6]];
    }
  } else if constexpr (T == O_DERIVADA) {
    // u, method, b, c.
    y = v[e[1]] == 0.0 ? 0.0 : v[e[2]] * x(0) + v[e[3]];
  } else if constexpr (T == O_MUDANCA) {
    y = std::fabs(v[e[0]] - v[e[1]]);
  } else if constexpr (T == O_HISTZ) {
    // mode, K, T: the step's coefficient.
    y = v[e[0]] == 1.0 ? v[e[1]] * v[e[2]] / 2.0 : v[e[1]];
  } else if constexpr (T == O_HISTINT || T == O_HISTDER) {
    // u, method, b, output.
    const double met = v[e[1]];
    if (met == 0.0)
      y = 0.0;
    else if (met == 1.0)
      y = T == O_HISTINT ? v[e[2]] * x(0) + v[e[3]] : -v[e[2]] * x(0) - v[e[3]];
    else
      return P_MANTEM;
  } else {
    static_assert(T == O_LIMITE, "a kind without a kernel");
  }
  return P_ESCREVE;
}

// Kept inside the run's loop, as before the steps were specialised: a call per operation costs more
// than most operations.
[[gnu::always_inline]] inline int PROGRAMA::opera(size_t k, const int *e, double *v, int carimbo,
                                                  const TENSOES *tensoes, std::uint32_t dispensa) const
{
  const CODIGO &c = *c_;
  void *const *alvos = liga_.data() + c.tipos.size();
  const OP &op = c.ops[k];
  auto x = [&](int i) { return v[e[i]]; };
  double y = 0.0;
  PASSO r = P_ESCREVE;
  switch (op.tipo) {
  case O_COPIA:
    y = x(0);
    break;
  case O_ENTRADA: {
    VAROUT *o = static_cast<VAROUT *>(alvos[op.alvo]);
    if (op.externa == LEITURA || (op.externa >= 0 && ((dispensa >> op.externa) & 1u))) {
      // Read by nothing in this run: the outputs as they stand, stamped as its evaluation would.
      o->stamp = carimbo;
      for (int i = 0; i < op.n; ++i)
        v[e[i]] = *static_cast<const double *>(liga_[(size_t)e[i]]);
      y = v[op.saida];
      break;
    }
    // A voltage input read straight from the bus voltage given: what the block's evaluation
    // gives, into the slots, the block not reached (devolve writes its outputs and stamps them).
    if (const int p = tensoes && op.externa == -1 ? tensoes->posicao[op.alvo] : 0) {
      letensao(*tensoes, p, v[e[0]], v[e[1]]);
      y = v[op.saida];
      break;
    }
    y = o->calc(carimbo);
    BLC *b = o->partof;
    for (int i = 0; i < op.n; ++i)
      v[e[i]] = b->out(i + 1)->v;
    break;
  }
  case O_SOMA: {
    const int n = op.n / 2;
    for (int i = 0; i < n; ++i)
      y += e[n + i] * x(i);
    break;
  }
  case O_PRODUTO:
    y = 1.0;
    for (int i = 0; i < op.n; ++i)
      y *= x(i);
    break;
  case O_GANHO:
    y = v[e[1]] * x(0);
    break;
  case O_DIVISAO: {
    const double n = x(0), d = x(1);
    if (d == 0.0)
      return (int)k;
    y = n / d;
    break;
  }
  case O_MENOS:
    y = -x(0);
    break;
  case O_FUNCAO: {
    double u[2] = {0.0, 0.0};
    for (int i = 0; i < op.n && i < 2; ++i)
      u[i] = x(i);
    try {
      y = static_cast<BLCFUNC *>(alvos[op.alvo])->aplica(u);
    } catch (const EXCEPTION &) {
      return (int)k;
    }
    break;
  }
  case O_EXPRESSAO:
    // Without a compiled text, 0 (else its steps stand inline).
    break;
  case O_CONSTANTE:
    y = v[e[0]];
    break;
  case O_LIMITE:
    r = passo<O_LIMITE>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_BANDA:
    r = passo<O_BANDA>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_SELECAO:
    r = passo<O_SELECAO>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_WASHOUT:
    r = passo<O_WASHOUT>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_LEADLAG:
    r = passo<O_LEADLAG>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_RESDIN:
    r = passo<O_RESDIN>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_RESINT:
    r = passo<O_RESINT>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_HISTLAG:
    r = passo<O_HISTLAG>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_LAG:
    r = passo<O_LAG>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_INTEGRAL:
    r = passo<O_INTEGRAL>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_DERIVADA:
    r = passo<O_DERIVADA>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_MUDANCA:
    r = passo<O_MUDANCA>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_HISTZ:
    r = passo<O_HISTZ>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_ZPASSO:
  case O_ZRES: {
    // u, mode, kind, K, T, To, Lmin, Lmax, limits on, coefficient, time, y: the time-stepped
    // integrator's step as its calc; as its residual, a step that moves y is left to the blocks.
    const double y0 = v[e[11]];
    double w = y0;
    if (v[e[1]] == 1.0) {
      const double u = x(0), t = v[e[10]], T = v[e[4]];
      double &prox = v[op.saida2];
      if (u == 0.0) {
        prox = t + (v[e[5]] == 0.0 ? T : v[e[5]]);
      } else if (t != 0.0 && t >= prox) {
        const double atraso = t - prox;
        const double n = (atraso <= T || !(T > 0.0)) ? 1.0 : std::trunc(atraso / T);
        if (v[e[2]] == 1.0)
          w += v[e[3]] * n * (u > 0.0 ? 1.0 : u < 0.0 ? -1.0 : 0.0);
        else if (v[e[2]] == 2.0)
          w += u * n * v[e[9]];
        if (v[e[8]] != 0.0) {
          if (w > v[e[7]])
            w = v[e[7]];
          if (w < v[e[6]])
            w = v[e[6]];
        }
        prox = t + T;
      }
    } else if (op.tipo == O_ZRES) {
      return -2;
    }
    if (op.tipo == O_ZRES) {
      if (!mesmosbits(w, y0))
        return -2;
      y = 0.0;
    } else {
      y = w;
    }
    break;
  }
  case O_HISTINT:
    r = passo<O_HISTINT>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  case O_HISTDER:
    r = passo<O_HISTDER>(e, v, op.saida, op.saida2, op.estado, y);
    break;
  }
  if (r == P_MANTEM)
    return -1;
  if (r == P_PARA)
    return (int)k;
  if (r == P_MOVEU)
    return -2;
  v[op.saida] = op.menos >= 0 ? y - v[op.menos] : y;
  return -1;
}

int PROGRAMA::corre(double *v, int carimbo, bool rede, const TENSOES *tensoes, size_t *parou,
                    const void *const **rotulos) const
{
  // clang-format off
#define VZ_TIPOS(X)                                                                                          \
  X(I_NEG) X(I_SOMA) X(I_SUB) X(I_MULT) X(I_DIV) X(I_FUNCAO) X(I_COPIA) X(I_SOMAPP) X(I_SOMAPM)              \
  X(I_SOMAMP) X(I_SOMAMM) X(I_PRODUTO2) X(I_MULTSOMA) X(I_MULTSUB) X(I_SUBMULT) X(I_SUBMULT2)                \
  X(I_RESDIN) X(I_TENSAO) X(I_LIMITE) X(I_BANDA) X(I_SELECAO) X(I_WASHOUT) X(I_LEADLAG) X(I_RESINT)          \
  X(I_HISTLAG) X(I_LAG) X(I_INTEGRAL) X(I_DERIVADA) X(I_MUDANCA) X(I_HISTZ) X(I_HISTINT)                     \
  X(I_HISTDER) X(I_OP) X(I_FIM)
  // clang-format on
#define VZ_TIPO(I) I,
#define VZ_ROTULO(I) &&r_##I,
  // The table of labels, in the order of ITIPO.
  static constexpr ITIPO ordem[] = {VZ_TIPOS(VZ_TIPO)};
  static_assert(std::size(ordem) == I_FIM + 1 && [] {
    for (size_t i = 0; i < std::size(ordem); ++i)
      if (ordem[i] != i)
        return false;
    return true;
  }());
  static const void *const salto[] = {VZ_TIPOS(VZ_ROTULO)};
  if (rotulos) {
    *rotulos = salto;
    return -1;
  }
  const CODIGO &c = *c_;
  if (!rede)
    for (const auto &[g, valor] : c.guardas)
      if (v[g] != valor)
        return -2;
  const std::uint32_t dispensa = c.externas.empty() ? 0 : dispensadas(v);
  const FIO *const ins = c.fios.data();
  const int *ia = c.iargs.data();
  // Where the run stops (a return, or an exception from a block or function it reaches: nothing
  // else throws) is told only then: the step's operation. The step making a call that may throw
  // is noted for the handler, so that the run's position need not live in memory.
  auto para = [&c, ins, parou](const FIO *p, int r) {
    if (parou)
      *parou = (size_t)c.insop[(size_t)(p - ins)];
    return r;
  };
  const FIO *chamada = ins;
  // Each step jumps to the code of the next one's kind, whose address it holds (labels as values,
  // a GNU extension: one indirect jump a step and no loop); each part ends in an I_FIM step.
#define VZ_SEGUE goto *(++p)->rotulo
  try {
    const FIO *p = ins + (rede ? c.ifim[0] + 1 : 0);
    goto *p->rotulo;
  r_I_NEG:
    v[p->r] = -v[p->a];
    VZ_SEGUE;
  r_I_SOMA:
    v[p->r] = v[p->a] + v[p->b];
    VZ_SEGUE;
  r_I_SUB:
    v[p->r] = v[p->a] - v[p->b];
    VZ_SEGUE;
  r_I_MULT:
    v[p->r] = v[p->a] * v[p->b];
    VZ_SEGUE;
  r_I_DIV : {
    const double d = v[p->b];
    if (d == 0.0)
      return para(p, c.insop[(size_t)(p - ins)]);
    v[p->r] = v[p->a] / d;
    VZ_SEGUE;
  }
  r_I_FUNCAO : {
    chamada = p;
    const int *e = ia + p->a;
    const double u[3] = {v[e[0]], v[e[1]], v[e[2]]};
    v[p->r] = EXPRESSAO::funcao(p->b, u);
    VZ_SEGUE;
  }
  r_I_COPIA:
    v[p->r] = v[p->a];
    VZ_SEGUE;
  r_I_SOMAPP:
    v[p->r] = (0.0 + v[p->a]) + v[p->b];
    VZ_SEGUE;
  r_I_SOMAPM:
    v[p->r] = (0.0 + v[p->a]) - v[p->b];
    VZ_SEGUE;
  r_I_SOMAMP:
    v[p->r] = (0.0 - v[p->a]) + v[p->b];
    VZ_SEGUE;
  r_I_SOMAMM:
    v[p->r] = (0.0 - v[p->a]) - v[p->b];
    VZ_SEGUE;
  r_I_RESDIN : {
    // u, b, c, a, x.
    const int *e = ia + p->a;
    v[p->r] = v[e[1]] * v[e[0]] + v[e[2]] + v[e[3]] * v[e[4]];
    VZ_SEGUE;
  }
  r_I_PRODUTO2:
    v[p->r] = 1.0 * v[p->a] * v[p->b];
    VZ_SEGUE;
  r_I_MULTSOMA:
    v[p->r] = v[p->c] + v[p->a] * v[p->b];
    VZ_SEGUE;
  r_I_MULTSUB:
    v[p->r] = v[p->c] - v[p->a] * v[p->b];
    VZ_SEGUE;
  r_I_SUBMULT:
    v[p->r] = v[p->c] * (v[p->a] - v[p->b]);
    VZ_SEGUE;
  r_I_SUBMULT2:
    v[p->r] = (v[p->a] - v[p->b]) * v[p->c];
    VZ_SEGUE;
  r_I_TENSAO:
    // As the operation reads it (opera), without reaching the operation's record.
    if (const int q = tensoes ? tensoes->posicao[p->c] : 0) {
      letensao(*tensoes, q, v[p->r], v[p->b]);
      VZ_SEGUE;
    }
    chamada = p;
    if (const int r = opera((size_t)c.insop[(size_t)(p - ins)], ia + p->a, v, carimbo, tensoes, dispensa);
        r != -1)
      return para(p, r);
    VZ_SEGUE;
#define VZ_PASSO(I, O)                                                                                       \
  r_##I:                                                                                                     \
  {                                                                                                          \
    double y;                                                                                                \
    chamada = p;                                                                                             \
    if (const PASSO r = passo<O>(ia + p->a, v, p->r, p->b, p->c != 0, y); r == P_ESCREVE)                    \
      v[p->r] = y;                                                                                           \
    else if (r != P_MANTEM)                                                                                  \
      return para(p, r == P_PARA ? c.insop[(size_t)(p - ins)] : -2);                                         \
    VZ_SEGUE;                                                                                                \
  }
    VZ_PASSO(I_LIMITE, O_LIMITE)
    VZ_PASSO(I_BANDA, O_BANDA)
    VZ_PASSO(I_SELECAO, O_SELECAO)
    VZ_PASSO(I_WASHOUT, O_WASHOUT)
    VZ_PASSO(I_LEADLAG, O_LEADLAG)
    VZ_PASSO(I_RESINT, O_RESINT)
    VZ_PASSO(I_HISTLAG, O_HISTLAG)
    VZ_PASSO(I_LAG, O_LAG)
    VZ_PASSO(I_INTEGRAL, O_INTEGRAL)
    VZ_PASSO(I_DERIVADA, O_DERIVADA)
    VZ_PASSO(I_MUDANCA, O_MUDANCA)
    VZ_PASSO(I_HISTZ, O_HISTZ)
    VZ_PASSO(I_HISTINT, O_HISTINT)
    VZ_PASSO(I_HISTDER, O_HISTDER)
#undef VZ_PASSO
  r_I_OP:
    chamada = p;
    if (const int r = opera((size_t)c.insop[(size_t)(p - ins)], ia + p->a, v, carimbo, tensoes, dispensa);
        r != -1)
      return para(p, r);
    VZ_SEGUE;
  r_I_FIM:
    return -1;
  } catch (...) {
    para(chamada, 0);
    throw;
  }
#undef VZ_SEGUE
#undef VZ_ROTULO
#undef VZ_TIPO
#undef VZ_TIPOS
}

// ---- The blocks' own pass ---------------------------------------------------------------------------

void historiapasse(VARMDL *v, int &carimbo)
{
  BLC *b = v->partof;
  if (!b)
    return;
  b->atualizahist();
  for (int j = 1; j <= b->nout(); ++j)
    if (!b->out(j)->e(TV_MDL)) {
      carimbo = BLC::novocarimbo();
      break;
    }
}

double residuopasse(VARMDL *v, int &carimbo)
{
  // The variable's own stamp comes back even when its residual throws.
  struct Carimbo {
    VARMDL *v;
    int proprio;
    ~Carimbo() { v->stamp = proprio; }
  } volta{v, v->stamp};
  const double valor = v->v;
  v->stamp = carimbo;
  const double r = v->res();
  if (!mesmosbits(valor, v->v))
    carimbo = BLC::novocarimbo();
  return r;
}

double recalculopasse(VARMDL *v, int carimbo, bool historia)
{
  const int antes = v->stamp;
  v->stamp = carimbo;
  const double d = v->recalc(carimbo, historia ? 0 : 1);
  v->stamp = antes; // the residuals read the inputs under the variable's own stamp
  return d;
}

