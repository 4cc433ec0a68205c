#include "see/models/models.h"

#include "see/models/como.h"
#include "see/models/edicoes.h"
#include "see/models/grpio.h"
#include "see/models/servmdl.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

static bool ecls(const BLC *b, const char *nome)
{
  return b && std::strcmp(b->classe(), nome) == 0;
}

// ---------------------------------------------------------------------------------------------
// Kinds of block

bool ehgrupo(const BLC *b)
{
  return b && b->ehgrp();
}

// ---------------------------------------------------------------------------------------------
// Name index of a group

// The names of one group. Every model of every device keeps one, and most hold a few dozen
// variables: up to LIMIAR of them the index is the list of its variables in the order they were
// indexed, each with its side, searched from the start. Beyond that, a flat open-addressing table
// of all sides (the side is part of the key), built from the list in its order, at most three
// quarters full. A slot holds one variable with its side and sixteen bits of its name's hash
// (user-space addresses fit in 48 bits), and compares names against the variable's own text: a
// variable outlives its slot, and a rename takes it out of the index before the name changes. The
// variables of one name and side lie along their probe sequence in the order they were indexed:
// an insertion goes past them, a removal shifts the cluster back without passing one over
// another, and a growth takes each cluster in its probe order.
namespace
{
// Eight bytes at a time: names are short, and a look-up hashes its name every time.
uint32_t hashnome(int lado, std::string_view s)
{
  const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
  size_t n = s.size();
  uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  auto mistura = [&h](uint64_t w) {
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  };
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    mistura(w);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    mistura(a | (uint64_t)b << 32);
  } else if (n) {
    mistura(p[0] | (uint64_t)p[n / 2] << 8 | (uint64_t)p[n - 1] << 16);
  }
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 29;
  return ((uint32_t)h << 3) | (uint32_t)lado;
}
} // namespace

struct GRP::Indice {
  static constexpr size_t LIMIAR = 32;
  // The variables, the side in the low bits: until the table is built, a list, oldest first;
  // then the table's slots (0 free), a power of two.
  std::vector<uintptr_t> lista;
  bool tabela = false;
  int ocupadas = 0;     // slots taken in the table
  int nlado[IX_N] = {}; // variables per side

  static constexpr int FRAG = 48;
  static VARS *var(uintptr_t x) { return reinterpret_cast<VARS *>(x & (((uintptr_t)1 << FRAG) - 8)); }
  static int lado(uintptr_t x) { return (int)(x & 7); }
  static bool nome(const VARS *v, std::string_view n)
  {
    return v->nome_->size() == n.size() && std::memcmp(v->nome_->data(), n.data(), n.size()) == 0;
  }
  // The hash's bits that choose the home slot, the sixteen lowest kept in the slot.
  static uint32_t bitshome(uint32_t h) { return h >> 3; }
  static uintptr_t slot(VARS *v, int l, uint32_t h)
  {
    const uintptr_t p = reinterpret_cast<uintptr_t>(v);
    VERIFICA((p >> FRAG) == 0 && (p & 7) == 0);
    return p | (uintptr_t)l | (uintptr_t)(bitshome(h) & 0xffff) << FRAG;
  }
  static bool e(uintptr_t x, uint32_t h, std::string_view n)
  {
    return lado(x) == (int)(h & 7) && (x >> FRAG) == (bitshome(h) & 0xffff) && nome(var(x), n);
  }
  size_t home(uint32_t h) const { return bitshome(h) & (lista.size() - 1); }
  // A slot's home, from its own bits while the table is small enough.
  size_t homede(uintptr_t x) const
  {
    if (lista.size() <= 0x10000)
      return (x >> FRAG) & (lista.size() - 1);
    return home(hashnome(lado(x), *var(x)->nome_));
  }

  // The variables of a name on one side, oldest first.
  void junta(int l, std::string_view n, std::vector<VARS *> &d)
  {
    d.clear();
    if (!nlado[l])
      return;
    if (tabela) {
      const uint32_t h = hashnome(l, n);
      const size_t mask = lista.size() - 1;
      for (size_t i = home(h); lista[i]; i = (i + 1) & mask)
        if (e(lista[i], h, n))
          d.push_back(var(lista[i]));
      return;
    }
    for (uintptr_t x : lista)
      if (lado(x) == l && nome(var(x), n))
        d.push_back(var(x));
  }

  // The oldest variable of a name on one side; null when none.
  VARS *primeiro(int l, std::string_view n) const
  {
    if (!nlado[l])
      return nullptr;
    if (tabela) {
      const uint32_t h = hashnome(l, n);
      const size_t mask = lista.size() - 1;
      for (size_t i = home(h); lista[i]; i = (i + 1) & mask)
        if (e(lista[i], h, n))
          return var(lista[i]);
      return nullptr;
    }
    for (uintptr_t x : lista)
      if (lado(x) == l && nome(var(x), n))
        return var(x);
    return nullptr;
  }

  void montatabela()
  {
    std::vector<uintptr_t> velha;
    velha.swap(lista);
    tabela = true;
    ocupadas = 0;
    for (int &k : nlado)
      k = 0;
    for (uintptr_t x : velha)
      poetabela(lado(x), *var(x)->nome_, var(x));
  }

  void cresce()
  {
    std::vector<uintptr_t> velha;
    velha.swap(lista);
    lista.assign(velha.empty() ? 8 : velha.size() * 2, 0);
    // Round the old table from a free slot, so that each cluster comes in its probe order.
    const size_t n = velha.size(), mask = lista.size() - 1;
    size_t s = 0;
    while (s < n && velha[s])
      ++s;
    for (size_t k = 0; k < n; ++k) {
      const uintptr_t x = velha[(s + k) & (n - 1)];
      if (!x)
        continue;
      size_t i = homede(x);
      while (lista[i])
        i = (i + 1) & mask;
      lista[i] = x;
    }
  }

  void poe(int l, std::string_view n, VARS *v)
  {
    if (!tabela && lista.size() < LIMIAR) {
      // Grown by eight: the list of a model's group is kept for the model's life.
      if (lista.size() == lista.capacity())
        lista.reserve(lista.size() + 8);
      lista.push_back(reinterpret_cast<uintptr_t>(v) | (uintptr_t)l);
      ++nlado[l];
      return;
    }
    if (!tabela)
      montatabela();
    poetabela(l, n, v);
  }

  void poetabela(int l, std::string_view n, VARS *v)
  {
    if ((size_t)(ocupadas + 1) * 4 > lista.size() * 3)
      cresce();
    const uint32_t h = hashnome(l, n);
    const size_t mask = lista.size() - 1;
    size_t i = home(h);
    while (lista[i])
      i = (i + 1) & mask;
    lista[i] = slot(v, l, h);
    ++ocupadas;
    ++nlado[l];
  }

  // Removal shifts the following slots of the cluster back: no tombstones.
  void tira(int l, std::string_view n, VARS *v)
  {
    if (!tabela) {
      for (size_t i = 0; i < lista.size(); ++i)
        if (var(lista[i]) == v) {
          --nlado[lado(lista[i])];
          lista.erase(lista.begin() + (ptrdiff_t)i);
          return;
        }
      return;
    }
    const size_t mask = lista.size() - 1;
    size_t i = home(hashnome(l, n));
    while (lista[i] && !(var(lista[i]) == v && lado(lista[i]) == l))
      i = (i + 1) & mask;
    if (!lista[i])
      return;
    lista[i] = 0;
    --ocupadas;
    --nlado[l];
    for (size_t j = (i + 1) & mask; lista[j]; j = (j + 1) & mask) {
      const size_t k = homede(lista[j]);
      // The slot at j may fill the hole at i unless its home lies cyclically in (i, j].
      const bool fica = (i <= j) ? (i < k && k <= j) : (i < k || k <= j);
      if (!fica) {
        lista[i] = lista[j];
        lista[j] = 0;
        i = j;
      }
    }
  }

  void limpa()
  {
    lista.clear();
    tabela = false;
    ocupadas = 0;
    for (int &n : nlado)
      n = 0;
  }
};

int GRP::ladoindice(const VARS *v)
{
  if (v->e(TV_PARM))
    return IX_PARM;
  if (v->e(TV_GRPINP | TV_GRPOUT) || !v->partof)
    return -1;
  return ladoindice(v, ehgrupo(v->partof));
}

int GRP::ladoindice(const VARS *v, bool grupo)
{
  if (v->e(TV_PARM))
    return IX_PARM;
  if (v->e(TV_GRPINP | TV_GRPOUT) || !v->partof)
    return -1;
  if (v->e(TV_INP))
    return grupo ? IX_GINP : IX_BINP;
  return grupo ? IX_GOUT : IX_BOUT;
}

void GRP::indexa(VARS *v)
{
  if (v->indexada())
    return;
  poenoindice(v, ladoindice(v));
}

void GRP::poenoindice(VARS *v, int lado)
{
  if (lado < 0 || v->indexada())
    return;
  // Made with the first variable: a built-in model holding its values only names none.
  if (!ix_)
    ix_.reset(new Indice);
  ix_->poe(lado, *v->nome_, v);
  v->setgrupoindice(this);
}

void GRP::desindexa(VARS *v)
{
  if (v->grupoindice() != this)
    return;
  // A group being destroyed has emptied its index already.
  if (!demolindo_)
    tiradoindice(v, ladoindice(v));
  v->setgrupoindice(nullptr);
}

void GRP::tiradoindice(VARS *v, int lado)
{
  if (lado < 0 || !ix_)
    return;
  ix_->tira(lado, *v->nome_, v);
}

// The variables of one block mostly share their owner, so whether it is a group is asked once
// per owner met in a row rather than once per variable.
namespace
{
struct EHGRUPO {
  const BLC *ultimo = nullptr;
  bool grupo = false;
  bool operator()(const BLC *b)
  {
    if (b != ultimo) {
      ultimo = b;
      grupo = ehgrupo(b);
    }
    return grupo;
  }
};
} // namespace

void GRP::indexablc(BLC *b)
{
  EHGRUPO grupo;
  for (VARINP *v : b->inputs)
    if (!v->indexada())
      poenoindice(v, ladoindice(v, v->partof && grupo(v->partof)));
  for (VAROUT *v : b->outputs)
    if (!v->indexada())
      poenoindice(v, ladoindice(v, v->partof && grupo(v->partof)));
}

void GRP::desindexablc(BLC *b)
{
  EHGRUPO grupo;
  auto tira = [&](VARS *v) {
    if (v && v->indexada() && v->grupoindice() == this) {
      if (!demolindo_)
        tiradoindice(v, ladoindice(v, v->partof && grupo(v->partof)));
      v->setgrupoindice(nullptr);
    }
  };
  for (VARINP *v : b->inputs)
    tira(v);
  for (VAROUT *v : b->outputs)
    tira(v);
}

// Position of a variable in its block's list of inputs or outputs.
static int posnobloco(const VARS *v)
{
  BLC *b = v->partof;
  if (v->e(TV_INP)) {
    for (int i = 1; i <= b->ninp(); ++i)
      if (b->inp(i) == v)
        return i;
  } else {
    for (int i = 1; i <= b->nout(); ++i)
      if (b->out(i) == v)
        return i;
  }
  return 0;
}

// Order of the variables of one side of a group: by block, then by position in the block.
#define ANTESNOGRUPO                                                                                [](const VARS *a, const VARS *b) {                                                                  if (a->partof->seq_ != b->partof->seq_)                                                             return a->partof->seq_ < b->partof->seq_;                                                       return posnobloco(a) < posnobloco(b);                                                           }

// One list per thread: a caller copies the candidates or reads them before the next look-up.
const std::vector<VARS *> &GRP::candidatos(int lado, const char *nome)
{
  auto antesnogrupo = ANTESNOGRUPO;
  thread_local std::vector<VARS *> tmp;
  if (!ix_) {
    tmp.clear();
    return tmp;
  }
  ix_->junta(lado, nome ? nome : "", tmp);
  if (lado != IX_PARM && tmp.size() > 1) {
    std::sort(tmp.begin(), tmp.end(), antesnogrupo);
    // Only the first variable of the name counts in each block, as a look-up by name finds it.
    tmp.erase(std::unique(tmp.begin(), tmp.end(),
                          [](const VARS *a, const VARS *b) { return a->partof == b->partof; }),
              tmp.end());
  }
  return tmp;
}

VARS *GRP::primeiro(int lado, const char *nome)
{
  std::string_view n = nome ? nome : "";
  if (!ix_)
    return nullptr;
  Indice &ix = *ix_;
  if (!ix.nlado[lado])
    return nullptr;
  if (lado == IX_PARM)
    return ix.primeiro(lado, n);
  // The first of the least, as min_element over the whole list in order.
  auto antesnogrupo = ANTESNOGRUPO;
  thread_local std::vector<VARS *> c;
  ix.junta(lado, n, c);
  return c.empty() ? nullptr : *std::min_element(c.begin(), c.end(), antesnogrupo);
}

// ---------------------------------------------------------------------------------------------
// Groups

GRP::GRP(const char *nome, GRP *pai) : BLC(nome, -1, -1)
{
  grupo_ = true;
  owner = pai;
}

CANVAS *GRP::canvas()
{
  if (extra_ && extra_->canvas)
    return extra_->canvas;
  if (VISTAPICT *vp = vistapict())
    return portasgrp().canvas = vp->novocanvas(this, "GRP");
  return nullptr;
}

GRP::PORTAS &GRP::portasgrp()
{
  if (!extra_)
    extra_ = std::make_unique<PORTAS>();
  return *extra_;
}

const ListaCurta<GRPOUT *> &GRP::semportas()
{
  static const ListaCurta<GRPOUT *> vazia;
  return vazia;
}

const ListaCurta<BLC *> &GRP::semblocos()
{
  static const ListaCurta<BLC *> vazia;
  return vazia;
}

GRP::~GRP()
{
  PARM::alteradependencias();
  // Everything indexed here goes with the group: the index is emptied at once instead of entry
  // by entry as each variable is deleted.
  demolindo_ = true;
  if (ix_)
    ix_->limpa();
  if (extra_) {
    if (extra_->canvas && vistapict())
      vistapict()->apagacanvas(extra_->canvas);
    extra_->canvas = nullptr;
    while (extra_->pinps.n())
      delgrpinp(extra_->pinps[1]->name());
    while (extra_->pouts.n())
      delgrpout(extra_->pouts[1]->name());
  }
  // Parameters and elements go first first, as GRP::delparm and GRP::delblc would take them,
  // without shifting the lists once per item.
  for (int i = 1; i <= parms.n(); ++i) {
    PARM *p = parms[i];
    if (p->expr() && p->grp == this)
      --nexprparm_;
    delete p;
  }
  parms.clear();
  for (int i = 1; i <= grps.n(); ++i) {
    GRP *g = grps[i];
    for (VARMDL *v : g->vars)
      delvar(v);
    desindexablc(g);
    delete g;
  }
  grps.clear();
  for (int i = 1; i <= blcs.n(); ++i) {
    BLC *b = blcs[i];
    for (VAROUT *o : b->outputs)
      if (o->e(TV_MDL))
        delvar(static_cast<VARMDL *>(o));
    desindexablc(b);
    delete b;
  }
  blcs.clear();
  grupo_ = false;
}

namespace
{
template <class L> void justa(L &l)
{
  if (l.capacidade() > l.n())
    l.setcapacidade(l.n());
}

void justasaidas(ListaCurta<VAROUT *> &saidas)
{
  justa(saidas);
  for (VAROUT *o : saidas)
    justa(o->fanout);
}
} // namespace

void GRP::ajusta()
{
  justa(inputs);
  justasaidas(outputs);
  for (BLC *b : blcs) {
    justa(b->inputs);
    justasaidas(b->outputs);
  }
  for (GRP *g : grps)
    g->ajusta();
  for (PARM *p : parms)
    justa(p->fanout);
  justa(parms);
  justa(grps);
  justa(blcs);
  justa(vars);
  if (extra_) {
    justa(extra_->pinps);
    justa(extra_->pouts);
    justa(extra_->portasmdl);
    justa(extra_->msgs);
    for (GRPINP *p : extra_->pinps)
      justa(p->fanout);
  }
  // The table's size is its hashing's: only the list is fitted.
  if (ix_ && !ix_->tabela)
    ix_->lista.shrink_to_fit();
}

const char *GRP::settag(const char *texto)
{
  if (texto)
    portasgrp().tag = textounico(texto);
  else if (extra_)
    extra_->tag = nullptr;
  return tag();
}

VARINP *GRP::addgrpinp(const char *nome)
{
  const char *nm = nome ? nome : " ";
  VARINP *fora = addinp(nm);
  GRPINP *porta = new GRPINP(nm, this, fora);
  portasgrp().pinps.add(porta);
  std::vector<VARS *> c = candidatos(IX_BINP, nm);
  for (VARS *v : c)
    liga(porta, static_cast<VARINP *>(v));
  c = candidatos(IX_GINP, nm);
  for (VARS *v : c)
    liga(porta, static_cast<VARINP *>(v));
  return inp(nm);
}

VAROUT *GRP::addgrpout(const char *nome)
{
  const char *nm = nome ? nome : " ";
  VAROUT *fora = addout(nm);
  GRPOUT *porta = new GRPOUT(nm, this, fora);
  portasgrp().pouts.add(porta);
  std::vector<VARS *> c = candidatos(IX_BOUT, nm);
  for (VARS *v : c)
    liga(porta, static_cast<VAROUT *>(v));
  c = candidatos(IX_GOUT, nm);
  for (VARS *v : c)
    liga(porta, static_cast<VAROUT *>(v));
  return out(nm);
}

int GRP::delgrpinp(const char *nome)
{
  GRPINP *porta = grpinp(nome);
  if (!porta)
    return 0;
  inputs.remove(porta->fora);
  ++versaoentradas;
  delete porta->fora;
  extra_->pinps.remove(porta);
  delete porta;
  return 0;
}

int GRP::delgrpout(const char *nome)
{
  GRPOUT *porta = grpout(nome);
  if (!porta)
    return 0;
  outputs.remove(porta->fora);
  delete porta->fora;
  extra_->pouts.remove(porta);
  delete porta;
  return 0;
}

GRPINP *GRP::grpinp(const char *nome)
{
  if (!nome || !extra_)
    return nullptr;
  for (GRPINP *p : extra_->pinps)
    if (std::strcmp(p->name(), nome) == 0)
      return p;
  return nullptr;
}

GRPOUT *GRP::grpout(const char *nome)
{
  if (!nome || !extra_)
    return nullptr;
  for (GRPOUT *p : extra_->pouts)
    if (std::strcmp(p->name(), nome) == 0)
      return p;
  return nullptr;
}

PARM *GRP::addparm(PARM *p, int lig)
{
  VERIFICA(p);
  PARM::alteradependencias();
  // A parameter listed by two groups would leave the other's count behind its expression.
  if (p->grp && p->grp != this)
    p->grp->exprsemconta_ = exprsemconta_ = true;
  if (p->expr())
    ++nexprparm_;
  parms.add(p);
  // Listed already by another group, it stays in that group's index.
  GRP *ix = p->grupoindice();
  p->grp = this;
  if (ix)
    p->setgrupoindice(ix);
  indexa(p);
  if (lig) {
    std::vector<VARS *> c = candidatos(IX_BINP, p->name());
    for (VARS *v : c)
      liga(p, static_cast<VARINP *>(v));
    c = candidatos(IX_GINP, p->name());
    for (VARS *v : c)
      liga(p, static_cast<VARINP *>(v));
    liga(static_cast<VARINP *>(grpout(p->name())), p);
  }
  return p;
}

bool GRP::delparm(PARM *p)
{
  if (!p || !parms.remove(p))
    return false;
  PARM::alteradependencias();
  if (p->expr() && p->grp == this)
    --nexprparm_;
  delete p;
  return true;
}

// A block's variables listed by its old group's index stay there when it moves.
void GRP::mudadono(BLC *b, GRP *novo)
{
  thread_local std::vector<std::pair<VARS *, GRP *>> antes;
  antes.clear();
  for (VARINP *v : b->inputs)
    if (v && v->indexada())
      antes.emplace_back(v, v->grupoindice());
  for (VAROUT *v : b->outputs)
    if (v && v->indexada())
      antes.emplace_back(v, v->grupoindice());
  b->owner = novo;
  for (auto &[v, g] : antes)
    v->setgrupoindice(g);
}

BLC *GRP::addblc(BLC *b, int lig)
{
  VERIFICA(b);
  PARM::alteradependencias();
  if (b->owner != this)
    mudadono(b, this);
  b->seq_ = ++seqblc_;
  if (b->ehgrp()) {
    GRP *g = static_cast<GRP *>(b);
    grps.add(g);
    for (VARMDL *v : g->vars)
      addvar(v, 0);
  } else {
    blcs.add(b);
    for (VAROUT *o : b->outputs)
      if (o->e(TV_MDL))
        addvar(static_cast<VARMDL *>(o), 0);
  }
  indexablc(b);
  if (!lig)
    return b;
  std::vector<VARS *> c;
  for (int i = 1; i <= b->nout(); ++i) {
    VAROUT *o = b->out(i);
    c = candidatos(IX_BINP, o->name());
    for (VARS *v : c)
      liga(o, static_cast<VARINP *>(v));
    c = candidatos(IX_GINP, o->name());
    for (VARS *v : c)
      liga(o, static_cast<VARINP *>(v));
    liga(o, static_cast<VARINP *>(grpout(o->name())));
  }
  for (int i = 1; i <= b->ninp(); ++i) {
    VARINP *inp = b->inp(i);
    liga(inp, parm(inp->name()));
    c = candidatos(IX_BOUT, inp->name());
    for (VARS *v : c)
      liga(inp, static_cast<VAROUT *>(v));
    c = candidatos(IX_GOUT, inp->name());
    for (VARS *v : c)
      liga(inp, static_cast<VAROUT *>(v));
    liga(inp, static_cast<VAROUT *>(grpinp(inp->name())));
  }
  return b;
}

bool GRP::delblc(BLC *b)
{
  if (!b)
    return false;
  if (b->ehgrp()) {
    GRP *g = static_cast<GRP *>(b);
    int pos = grps.IndexOf(g);
    if (!pos)
      return false;
    grps.removepos(pos);
    for (VARMDL *v : g->vars)
      delvar(v);
  } else {
    int pos = blcs.IndexOf(b);
    if (!pos)
      return false;
    blcs.removepos(pos);
    for (VAROUT *o : b->outputs)
      if (o->e(TV_MDL))
        delvar(static_cast<VARMDL *>(o));
  }
  PARM::alteradependencias();
  desindexablc(b);
  delete b;
  return true;
}

PARM *GRP::parm(int i)
{
  return parms[i];
}
BLC *GRP::blc(int i)
{
  return blcs[i];
}
GRP *GRP::grp(int i)
{
  return grps[i];
}

PARM *GRP::parm(const char *nome)
{
  if (!nome)
    return nullptr;
  if (VARS *c = primeiro(IX_PARM, nome))
    return static_cast<PARM *>(c);
  if (!owner)
    return nullptr;
  PARM *p = owner->parm(nome);
  return (p && p->visivel == 1) ? p : nullptr;
}

BLC *GRP::blc(const char *nome)
{
  if (!nome)
    return nullptr;
  for (BLC *b : blcs)
    if (std::strcmp(b->name(), nome) == 0)
      return b;
  return nullptr;
}

GRP *GRP::grp(const char *nome)
{
  if (!nome)
    return nullptr;
  for (GRP *g : grps)
    if (std::strcmp(g->name(), nome) == 0)
      return g;
  return nullptr;
}

PARM *GRP::findparm(const char *nome)
{
  if (!nome)
    return nullptr;
  if (VARS *c = primeiro(IX_PARM, nome))
    return static_cast<PARM *>(c);
  for (GRP *g : grps)
    if (PARM *p = g->findparm(nome))
      return p;
  return nullptr;
}

REF *GRP::findref(const char *nome)
{
  PARM *p = findparm(nome);
  return (p && p->e(TV_REF)) ? static_cast<REF *>(p) : nullptr;
}

BLC *GRP::findblc(const char *nome)
{
  if (BLC *b = blc(nome))
    return b;
  if (GRP *g = grp(nome))
    return g;
  for (GRP *g : grps)
    if (BLC *b = g->findblc(nome))
      return b;
  return nullptr;
}

VARINP *GRP::findinp(const char *nome)
{
  if (!nome)
    return nullptr;
  const std::vector<VARS *> *c = &candidatos(IX_BINP, nome);
  if (c->empty())
    c = &candidatos(IX_GINP, nome);
  if (!c->empty())
    return static_cast<VARINP *>(c->front());
  for (GRP *g : grps)
    if (VARINP *v = g->findinp(nome))
      return v;
  return nullptr;
}

VAROUT *GRP::findout(const char *nome)
{
  if (!nome)
    return nullptr;
  const std::vector<VARS *> *c = &candidatos(IX_BOUT, nome);
  if (c->empty())
    c = &candidatos(IX_GOUT, nome);
  if (!c->empty())
    return static_cast<VAROUT *>(c->front());
  for (GRP *g : grps)
    if (VAROUT *v = g->findout(nome))
      return v;
  return nullptr;
}

VAROUT *GRP::fontevalor(const char *nome)
{
  if (VARMDL *v = var(nome))
    return v;
  if (PARM *p = findparm(nome))
    return p;
  if (nome)
    if (VARS *c = primeiro(IX_BOUT, nome))
      return static_cast<VAROUT *>(c);
  return nullptr;
}

double GRP::valor(const char *nome)
{
  if (VAROUT *v = fontevalor(nome))
    return v->val();
  if (GRPINP *porta = grpinp(nome))
    return porta->val();
  return 0.0;
}

VARMDL *GRP::setvalor(const char *nome, double valor, const char *unid)
{
  if (VARMDL *v = var(nome)) {
    v->v = valor;
    return v;
  }
  if (PARM *p = findparm(nome)) {
    p->setval(valor);
    if (unid)
      p->setunid(unid);
  }
  return nullptr;
}

bool GRP::carregavalor(const char *nome, double valor)
{
  if (PARM *p = parm(nome)) {
    setvalor(p->name(), valor, nullptr);
    return true;
  }
  if (VARMDL *v = var(nome)) {
    setvar(v->name(), valor);
    return true;
  }
  return false;
}

VARMDL *GRP::addvar(VARMDL *var, int ordem)
{
  VERIFICA(var);
  if (ordem == 0)
    ordem = var->ordem;
  if (ordem == 0) {
    vars.add(var);
  } else {
    // After the variable whose order is the closest below, the first one on ties.
    int melhor = 0, dmin = 0;
    for (int i = 1; i <= vars.n(); ++i) {
      int d = ordem - (vars[i]->ordem ? vars[i]->ordem : -1);
      if (d > 0 && (!melhor || d < dmin)) {
        melhor = i;
        dmin = d;
      }
    }
    if (melhor)
      vars.insert(melhor + 1, var);
    else if (vars.n())
      vars.insert(1, var);
    else
      vars.add(var);
  }
  if (owner)
    owner->addvar(var, ordem);
  return var;
}

void GRP::delvar(VARMDL *var)
{
  VERIFICA(var);
  vars.remove(var);
  if (owner)
    owner->delvar(var);
}

void GRP::ordenavars()
{
  if (vars.n() > 1)
    std::stable_sort(vars.begin(), vars.end(),
                     [](const VARMDL *a, const VARMDL *b) { return a->ordem < b->ordem; });
  if (owner)
    owner->ordenavars();
}

VARMDL *GRP::var(const char *nome)
{
  if (!nome)
    return nullptr;
  for (VARMDL *v : vars)
    if (std::strcmp(v->name(), nome) == 0)
      return v;
  return nullptr;
}

void GRP::setvar(int i, double valor)
{
  vars[i]->v = valor;
}

VARMDL *GRP::setvar(const char *nome, double valor)
{
  VARMDL *v = var(nome);
  if (v)
    v->v = valor;
  return v;
}

int GRP::posvar(const VARMDL *var, int flag)
{
  if (flag == 0)
    return vars.IndexOf(const_cast<VARMDL *>(var));
  if (flag == 1)
    return static_cast<GRP *>(root())->vars.IndexOf(const_cast<VARMDL *>(var));
  return 0;
}

// The output port paired with an outside output (same position).
static GRPOUT *portade(GRP *g, VAROUT *out, ListaCurta<VAROUT *> &outputs, const ListaCurta<GRPOUT *> &pouts)
{
  VERIFICA(out);
  int pos = outputs.IndexOf(out);
  VERIFICA(pos && pos <= pouts.n());
  (void)g;
  GRPOUT *porta = pouts[pos];
  if (!porta->ptrcnx)
    errovar(4, porta);
  return porta;
}

void GRP::calc(VAROUT *out)
{
  GRPOUT *porta = portade(this, out, outputs, extra_ ? extra_->pouts : semportas());
  out->v = porta->ptrcnx->calc(out->stamp);
}

double GRP::res(VAROUT *out)
{
  GRPOUT *porta = portade(this, out, outputs, extra_ ? extra_->pouts : semportas());
  return porta->ptrcnx->res();
}

double GRP::dp(dP *linha, VAROUT *out)
{
  VERIFICA(linha);
  GRPOUT *porta = portade(this, out, outputs, extra_ ? extra_->pouts : semportas());
  double r = porta->ptrcnx->dp(linha);
  out->v = porta->ptrcnx->val();
  return r;
}

// ---------------------------------------------------------------------------------------------
// Ports

GRPINP::GRPINP(const char *nome, GRP *grupo, VARINP *fora) : VAROUT(nome, grupo), grp(grupo), fora(fora)
{
  tipo_ |= TV_GRPINP;
}

const char *GRPINP::setname(const char *texto)
{
  fora->setname(texto);
  renomeia(texto);
  return name();
}

double GRPINP::val()
{
  v = fora->ptrcnx ? fora->ptrcnx->val() : 0.0;
  return v;
}

double GRPINP::calc(int stamp)
{
  if (fora->ptrcnx)
    v = fora->ptrcnx->calc(stamp);
  return v;
}

double GRPINP::dp(dP *linha)
{
  return fora->ptrcnx ? fora->ptrcnx->dp(linha) : 0.0;
}

GRPOUT::GRPOUT(const char *nome, GRP *grupo, VAROUT *fora) : VARINP(nome, grupo), grp(grupo), fora(fora)
{
  tipo_ |= TV_GRPOUT;
}

const char *GRPOUT::setname(const char *texto)
{
  fora->setname(texto);
  renomeia(texto);
  return name();
}

// ---------------------------------------------------------------------------------------------
// Models

MODEL::MODEL(const char *nome, GRP *pai) : GRP(nome, pai)
{
  static const std::string *const usuario = textounico("USERS");
  lib_ = usuario;
  static std::atomic<uint64_t> contador{0};
  serie_ = ++contador;
}

MODEL::~MODEL() = default;

const char *MODEL::setlib(const char *texto)
{
  std::string_view t = texto ? texto : "";
  lib_ = textounico(t.substr(0, 11));
  return lib_->c_str();
}

static bool eporta(const BLC *b)
{
  return ecls(b, "OUTP") || ecls(b, "INPP");
}
static bool emsg(const BLC *b)
{
  return ecls(b, "INFO");
}

BLC *MODEL::addblc(BLC *b, int lig)
{
  VERIFICA(b);
  MODEL *top = topo();
  if (MODEL *m = como<MODEL>(b)) {
    if (m->saida) {
      top->saida = m->saida;
      m->saida = nullptr;
    }
    for (BLCINP *e : m->entradas)
      top->entradas.add(e);
    m->entradas.clear();
    for (BLC *x : m->blcs)
      if (emsg(x) && !top->msgs().IndexOf(x))
        top->portasgrp().msgs.add(x);
    for (BLC *x : m->msgs())
      top->portasgrp().msgs.add(x);
  } else if (BLCOUT *o = como<BLCOUT>(b)) {
    top->saida = o;
  } else if (BLCINP *e = como<BLCINP>(b)) {
    top->entradas.add(e);
  } else if (eporta(b)) {
    portasgrp().portasmdl.add(b);
  } else if (emsg(b) && !msgs().IndexOf(b)) {
    portasgrp().msgs.add(b);
  }
  return GRP::addblc(b, lig);
}

bool MODEL::contemblc(const BLC *b) const
{
  for (const BLC *o = b ? b->owner : nullptr; o; o = o->owner)
    if (o == this)
      return true;
  return false;
}

bool MODEL::delblc(BLC *b)
{
  if (!b)
    return false;
  MODEL *m = dynamic_cast<MODEL *>(b);
  if (m ? !grps.IndexOf(m) : !blcs.IndexOf(b))
    return false;
  MODEL *top = topo();
  if (m) {
    if (top->saida && m->contemblc(top->saida))
      top->saida = nullptr;
    for (int i = top->entradas.n(); i >= 1; --i)
      if (m->contemblc(top->entradas[i]))
        top->entradas.removepos(i);
    if (top->extra_)
      for (int i = top->extra_->msgs.n(); i >= 1; --i)
        if (m->contemblc(top->extra_->msgs[i]))
          top->extra_->msgs.removepos(i);
  } else if (dynamic_cast<BLCOUT *>(b)) {
    // Only the block in force: a replaced one leaves the model's output block alone.
    if (top->saida == b)
      top->saida = nullptr;
  } else if (BLCINP *e = dynamic_cast<BLCINP *>(b)) {
    top->entradas.remove(e);
  } else if (eporta(b)) {
    if (extra_)
      extra_->portasmdl.remove(b);
  } else if (emsg(b)) {
    if (extra_)
      while (extra_->msgs.remove(b)) {
      }
    if (top->extra_)
      while (top->extra_->msgs.remove(b)) {
      }
  }
  return GRP::delblc(b);
}

DEVICE *MODEL::device()
{
  return saida ? saida->device() : nullptr;
}

int MODEL::modo()
{
  return saida ? saida->modo() : 0;
}

int MODEL::setmodo(int modo)
{
  if (saida && modo >= 1 && modo <= 3)
    return saida->setmodo(modo);
  return modo;
}

int MODEL::model3ph()
{
  return saida ? saida->model3ph() : 0;
}

void MODEL::atualizaportas()
{
  for (BLC *b : portas())
    b->inic();
  for (GRP *g : grps)
    if (MODEL *m = dynamic_cast<MODEL *>(g))
      m->atualizaportas();
}

void MODEL::atualiza(int stamp, int flag)
{
  if (flag) {
    for (int i = 1; i <= vars.n(); ++i)
      if (vars[i]->e(TV_ALG))
        vars[i]->recalc(stamp, flag);
    for (int i = 1; i <= vars.n(); ++i)
      if (vars[i]->e(TV_DIF))
        vars[i]->recalc(stamp, flag);
  }
  atualizaportas();
  if (extra_)
    for (int i = 1; i <= extra_->msgs.n(); ++i)
      extra_->msgs[i]->testa(stamp);
  if (saida)
    saida->atualiza(stamp);
}

double MODEL::dpinj(List<dP *> &linhas, int terminal, int filtro)
{
  DEVICE *dev = device();
  if (!dev)
    return 0.0;
  const char *g = grupodevice(dev);
  if (std::strcmp(g, "SHUNT") == 0)
    return saida->injeta(linhas, filtro);
  if (std::strcmp(g, "SERIE") == 0 || std::strcmp(g, "MUTUA") == 0) {
    saida->setterm(terminal);
    return saida->injeta(linhas, filtro);
  }
  return 0.0;
}

void MODEL::setintegr(int metodo, double passo)
{
  for (BLC *b : blcs)
    b->setintegr(metodo, passo);
  for (GRP *g : grps)
    g->setintegr(metodo, passo);
}

void MODEL::setmodoz(int on)
{
  if (on != 0 && on != 1)
    return;
  for (BLC *b : blcs)
    b->setmodoz(on);
  for (GRP *g : grps)
    g->setmodoz(on);
}

int MODEL::setlimites(int on)
{
  int n = 0;
  for (BLC *b : blcs)
    n += b->setlimites(on);
  for (GRP *g : grps)
    n += g->setlimites(on);
  return n;
}

void MODEL::salva()
{
  BLC::salva();
  for (PARM *p : parms)
    p->vsalvo = p->v;
  for (BLC *b : blcs)
    b->salva();
  for (GRP *g : grps)
    g->salva();
}

void MODEL::restaura()
{
  BLC::restaura();
  for (PARM *p : parms)
    p->v = p->vsalvo;
  EDICOES::marca();
  for (BLC *b : blcs)
    b->restaura();
  for (GRP *g : grps)
    g->restaura();
  if (saida)
    saida->atualiza(0);
}

// |v|, a value that is not finite counting as infinite.
static double tamanho(double v) { return v == v ? std::fabs(v) : HUGE_VAL; }

static bool dezint(const VARMDL *v)
{
  return ecls(v->partof, "zINTEGRD");
}

int MODEL::reset()
{
  for (int i = 1; i <= vars.n(); ++i)
    if (!dezint(vars[i]))
      setvar(i, 2.3e-308);
  MODEL *top = topo();
  if (top->saida)
    if (MODEL *mo = dynamic_cast<MODEL *>(top->saida->owner))
      mo->aplicacinipos(0);
  aplicacinipos(1);
  return 0;
}

void MODEL::aplicacini(int recursivo, List<VARMDL *> &incogs)
{
  for (int i = 1; i <= blcs.n(); ++i) {
    BLC *b = blcs[i];
    VAROUT *alvo = b->alvo();
    if (!alvo)
      continue;
    b->aplicaini();
    if (b->fixo() && alvo->e(TV_MDL))
      incogs.remove(static_cast<VARMDL *>(alvo));
  }
  if (recursivo == 1)
    for (GRP *g : grps)
      if (MODEL *m = dynamic_cast<MODEL *>(g))
        m->aplicacini(1, incogs);
}

void MODEL::aplicacinipos(int recursivo)
{
  for (int i = 1; i <= blcs.n(); ++i)
    blcs[i]->aplicapos();
  if (recursivo == 1)
    for (GRP *g : grps)
      if (MODEL *m = dynamic_cast<MODEL *>(g))
        m->aplicacinipos(1);
}

int MODEL::checaconexoes()
{
  int n = 0;
  for (int i = 1; i <= blcs.n(); ++i) {
    BLC *b = blcs[i];
    if (dynamic_cast<BLCOUT *>(b))
      continue;
    bool opcionais = ecls(b, "LIMIT") || ecls(b, "DEADBAND") || ecls(b, "DELAY");
    bool logico = ecls(b, "AND") || ecls(b, "OR") || ecls(b, "XOR");
    for (int j = 1; j <= b->ninp(); ++j) {
      if (opcionais && (j == 2 || j == 3))
        continue;
      VARINP *inp = b->inp(j);
      if (inp->ptrcnx)
        continue;
      ++n;
      if (!logico)
        errovar(3, inp);
      if (notificamsg) {
        std::string t = "MODELO POSSUI BLOCO COM ENTRADA DESCONECTADA: ";
        t += name();
        t += " / ";
        t += b->classe();
        t += " / ";
        t += inp->name();
        notificamsg(1, "DEVICE", topo()->device(), t.c_str());
      }
    }
  }
  for (GRP *g : grps)
    if (MODEL *m = dynamic_cast<MODEL *>(g))
      n += m->checaconexoes();
  return n;
}

// Number of injection rows with terms, adding the references met to refs.
static int contalinhas(BLCOUT *saida, List<dP *> &linhas, List<REF *> &refs)
{
  for (dP *l : linhas)
    l->limpa();
  saida->injeta(linhas, 5);
  int n = 0;
  for (dP *l : linhas) {
    if (l->mdl.n + l->net.n == 0)
      continue;
    ++n;
    for (dFdX *t : l->mdl)
      if (t->var->e(TV_REF) && !refs.IndexOf(static_cast<REF *>(t->var)))
        refs.add(static_cast<REF *>(t->var));
  }
  return n;
}

// Frees, when it goes, the terminal-voltage block of a shunt output block that had none when it
// came: made only to count or fit the model's rows, the load flow's plans do without it, and any
// later reader makes it again at the voltage then.
namespace
{
struct LargaTensao {
  oSHUNT *s = nullptr;
  explicit LargaTensao(BLCOUT *o)
  {
    if (o && ecls(o, "oSHUNT") && !static_cast<oSHUNT *>(o)->tensaofeita())
      s = static_cast<oSHUNT *>(o);
  }
  ~LargaTensao()
  {
    if (s)
      s->largatensao();
  }
  LargaTensao(const LargaTensao &) = delete;
  LargaTensao &operator=(const LargaTensao &) = delete;
};
} // namespace

// Injection rows of a model's representation, owned by this holder.
struct LinhasInj {
  std::vector<std::unique_ptr<dP>> dono;
  List<dP *> l;
  explicit LinhasInj(int n)
  {
    for (int i = 0; i < n; ++i) {
      dono.emplace_back(new dP(1));
      l.add(dono.back().get());
    }
  }
};

int MODEL::incognitas(List<REF *> &refs, List<VARMDL *> &incogs)
{
  const LargaTensao larga(saida);
  bool casou;
  return incognitas_(refs, incogs, &casou);
}

int MODEL::incognitas_(List<REF *> &refs, List<VARMDL *> &incogs, bool *casou)
{
  *casou = true;
  if (!saida || ecls(saida, "oMUTUA") || ecls(saida, "oLOGICO") || ecls(saida, "oOTHERS"))
    return 0;
  dP linha(1);
  for (VARMDL *u : incogs) {
    linha.limpa();
    u->linhadp(&linha, 0, 5);
    for (dFdX *t : linha.mdl)
      if (t->var->e(TV_REF) && !refs.IndexOf(static_cast<REF *>(t->var)))
        refs.add(static_cast<REF *>(t->var));
  }
  int q = refs.n;
  setmodo(1);
  LinhasInj inj(2 * ncomp(model3ph()));
  int neq = contalinhas(saida, inj.l, refs);
  if (refs.n != neq) {
    while (refs.n > q)
      refs.removepos(refs.n);
    setmodo(2);
    neq = contalinhas(saida, inj.l, refs);
    if (refs.n != neq) {
      *casou = false;
      return 0;
    }
  }
  return incogs.n + neq;
}

int MODEL::inicializa()
{
  VERIFICA(saida && device());
  const LargaTensao larga(saida);
  // Any failure below leaves the model marked failed, never with an earlier success.
  status_ = 2;
  List<VARMDL *> U(vars.n());
  for (VARMDL *x : vars)
    U.add(x);
  if (MODEL *mo = dynamic_cast<MODEL *>(saida->owner))
    mo->aplicacini(0, U);
  aplicacini(1, U);
  if (std::strcmp(grupodevice(device()), "RELE") == 0) {
    status_ = 0;
    return 0;
  }
  for (VARMDL *u : U)
    if (u->v == 0.0 && !dezint(u))
      u->v = 1.0;
  int m0 = modo();
  setlimites(0);

  List<REF *> R;
  bool casou = true;
  int H = 0;
  double e = 1.0;
  int ncorr = 0;
  // Below TOL the model is initialised. A residual just under it still moves a machine's rotor by
  // 1e-4 rad over seconds of a simulation with nothing happening, so the solution is then polished:
  // at most POLIMENTOS further corrections (not counted among the 50) while each one cuts the
  // residual at least tenfold and it is above FINA; one that does not lower it is undone.
  constexpr double TOL = 1e-7, FINA = 1e-13;
  constexpr int POLIMENTOS = 3;
  bool convergiu = false;
  int polimentos = 0;
  double aceito = HUGE_VAL; // residual of the values saved in aceitos
  std::vector<double> aceitos;
  try {
    H = incognitas_(R, U, &casou);
    int nU = U.n;
    std::unordered_map<const VAROUT *, int> coluna;
    coluna.reserve((std::size_t)(U.n + R.n) * 2);
    for (int k = 1; k <= U.n; ++k)
      coluna.emplace(U[k], k);
    for (int l = 1; l <= R.n; ++l)
      coluna.emplace(R[l], nU + l);
    int n2 = 2 * ncomp(model3ph());
    LinhasInj inj(n2);
    Vet<double> desvio(n2);
    Mat<double> J(H, H);
    Vet<double> r(H);
    dP linha(1);
    auto entra = [&](int i, dP *l) {
      for (dFdX *t : l->mdl) {
        auto it = coluna.find(t->var);
        if (it != coluna.end())
          J(i, it->second) = t->coef;
      }
    };
    while (ncorr < 50 && H > 0) {
      e = 0.0;
      J.zera();
      r.zera();
      int i = 0;
      for (VARMDL *x : U) {
        linha.limpa();
        double f = x->linhadp(&linha, 1, 5);
        // An equation beyond the count found when the unknowns were chosen (a row that gained
        // terms since) has no place in the square system.
        if (++i <= H) {
          r(i) = f;
          entra(i, &linha);
        }
        e = std::max(e, tamanho(f));
      }
      for (dP *l : inj.l)
        l->limpa();
      saida->injeta(inj.l, 5);
      desvio.zera();
      saida->residuo(desvio);
      for (int k = 1; k <= n2; ++k) {
        dP *l = inj.l[k];
        if (l->mdl.n + l->net.n > 0 && ++i <= H) {
          r(i) = desvio(k);
          entra(i, l);
        }
        e = std::max(e, tamanho(desvio(k)));
      }
      if (convergiu && !(e < aceito)) {
        for (int k = 1; k <= nU; ++k)
          U[k]->v = aceitos[(size_t)k - 1];
        for (int l = 1; l <= R.n; ++l)
          R[l]->setval(aceitos[(size_t)(nU + l) - 1]);
        e = aceito;
        break;
      }
      if (e < TOL) {
        const bool parou = convergiu && e > 0.1 * aceito;
        convergiu = true;
        if (e <= FINA || parou || polimentos == POLIMENTOS)
          break;
        ++polimentos;
        aceito = e;
        aceitos.resize((size_t)(nU + R.n));
        for (int k = 1; k <= nU; ++k)
          aceitos[(size_t)k - 1] = U[k]->v;
        for (int l = 1; l <= R.n; ++l)
          aceitos[(size_t)(nU + l) - 1] = R[l]->v;
      } else if (e == HUGE_VAL) {
        break; // a residual that is not finite: no correction will mend it
      } else {
        ++ncorr;
      }
      if (!J.resolve(r)) {
        if (convergiu)
          break; // the polish stops; the values are still those accepted
        erromodelo(1, this);
      }
      for (int k = 1; k <= nU; ++k)
        U[k]->v = U[k]->v - r(k);
      for (int l = 1; l <= R.n; ++l)
        R[l]->setval(R[l]->v - r(nU + l));
    }
  } catch (...) {
    setmodo(m0);
    setlimites(1);
    status_ = 2;
    throw;
  }
  status_ = convergiu ? 0 : 2;
  setmodo(m0);
  int P = setlimites(1);
  if (H == 0) {
    atualiza(0, 0);
    status_ = 0;
    if (!casou && notificamsg)
      notificamsg(1, "DEVICE", device(),
                  "MODELO INICIALIZADO SEM ITERACAO: REFERENCIAS NAO CORRESPONDEM AS INJECOES");
    return 0;
  }
  if (status_ == 2)
    erromodelo(2, this);
  if (notificamsg && P > 0)
    notificamsg(1, "DEVICE", device(), "LIMITADOR ATIVO NO MODELO APOS CONDICOES INICIAIS");
  return status_;
}

// ---------------------------------------------------------------------------------------------
// Descriptions and errors

void MODEL::descreve(const MODEL *m, std::string *buff)
{
  VERIFICA(buff);
  if (!m)
    return;
  *buff += "Modelo [";
  *buff += m->lib();
  *buff += "]: ";
  *buff += m->name();
  *buff += "\n";
  if (m->tag() && *m->tag()) {
    *buff += "Tag: ";
    *buff += m->tag();
    *buff += "\n";
  }
  descrevedevice(const_cast<MODEL *>(m)->topo()->device(), buff);
}

void descrevedevice(DEVICE *dev, std::string *buff)
{
  VERIFICA(buff);
  VISTADEVICE *vd = vistadevice();
  if (!dev || !vd)
    return;
  *buff += "Dispostivo [";
  *buff += vd->classe(dev);
  *buff += "]: ";
  *buff += vd->nome(dev);
  *buff += "\n";
  descrevecontainer(vd->container(dev), buff);
}

void descrevecontainer(CONTAINER *cont, std::string *buff)
{
  VERIFICA(buff);
  VISTADEVICE *vd = vistadevice();
  if (!cont || !vd)
    return;
  *buff += "Container [";
  *buff += vd->classe(cont);
  *buff += "]: ";
  *buff += vd->nome(cont);
  *buff += "\n";
}

void erromodelo(int codigo, const MODEL *m)
{
  VERIFICA(codigo == 1 || codigo == 2);
  std::string s = codigo == 1 ? "Matriz Jacobiana singular na inicializacao do modelo [DAZe-MDLS]:"
                              : "Nao convergencia na incializacao do modelo [DAZe-MDLS]:";
  s += "\n";
  MODEL::descreve(m, &s);
  throw EXCEPTION(s);
}

void errovar(int codigo, const VARS *var)
{
  VERIFICA(codigo == 3 || codigo == 4);
  std::string s = codigo == 3 ? "Variavel de entrada de bloco desconectada [DAZe-MDLS]:"
                              : "Variavel de saida de modelo desconectada [DAZe-MDLS]:";
  s += "\n";
  VARS::descreve(var, &s);
  throw EXCEPTION(s);
}
