#include "see/models/blcs.h"

#include "see/models/avalia.h"
#include "see/models/edicoes.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/models/trocas.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <complex>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

// ---------------------------------------------------------------------------------------------
// Texts held once

namespace
{
struct HASHTEXTO {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
struct IGUALTEXTO {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
} // namespace

const std::string *textounico(std::string_view texto)
{
  // Each thread asks its own table first: models are built on several threads at once.
  thread_local std::unordered_map<std::string_view, const std::string *> visto;
  if (auto it = visto.find(texto); it != visto.end())
    return it->second;
  struct TEXTOS {
    std::mutex m;
    std::unordered_set<std::string, HASHTEXTO, IGUALTEXTO> s;
  };
  // Never destroyed: models may outlive static destruction.
  static TEXTOS *textos = new TEXTOS;
  const std::string *r;
  {
    std::lock_guard<std::mutex> trava(textos->m);
    r = &*textos->s.emplace(texto).first;
  }
  visto.emplace(std::string_view(*r), r);
  return r;
}

// ---------------------------------------------------------------------------------------------
// Variables

VARS::VARS(const char *nome, BLC *dono) : partof(dono)
{
  VERIFICA(nome);
  nome_ = textounico(nome);
}

VARS::~VARS()
{
  if (indexada())
    if (GRP *g = grupoindice())
      g->desindexa(this);
}

namespace
{
// The variables listed by a group other than the one their place gives: a parameter listed by a
// second group stays in the first one's index, a block moved to another group in the old one's.
struct FORADOLUGAR {
  std::mutex m;
  std::unordered_map<const VARS *, GRP *> g;
};
FORADOLUGAR &foradolugar()
{
  // Never destroyed: models may outlive static destruction.
  static FORADOLUGAR *t = new FORADOLUGAR;
  return *t;
}

GRP *grupolugar(const VARS *v)
{
  if (v->e(TV_PARM))
    return static_cast<const PARM *>(v)->grp;
  return v->partof ? v->partof->owner : nullptr;
}
} // namespace

GRP *VARS::grupoindice() const
{
  if (!(tipo_ & TV_IX))
    return nullptr;
  if (!(tipo_ & TV_IXFORA))
    return grupolugar(this);
  FORADOLUGAR &t = foradolugar();
  std::lock_guard<std::mutex> trava(t.m);
  auto it = t.g.find(this);
  return it == t.g.end() ? nullptr : it->second;
}

void VARS::setgrupoindice(GRP *g)
{
  const bool fora = g && g != grupolugar(this);
  if (fora || (tipo_ & TV_IXFORA)) {
    FORADOLUGAR &t = foradolugar();
    std::lock_guard<std::mutex> trava(t.m);
    if (fora)
      t.g[this] = g;
    else
      t.g.erase(this);
  }
  tipo_ &= ~(TV_IX | TV_IXFORA);
  if (g)
    tipo_ |= fora ? TV_IX | TV_IXFORA : TV_IX;
}

unsigned long BLC::versaoentradas = 1;
unsigned long BLC::versaoligacoes = 1;

int BLC::novocarimbo()
{
  static std::atomic<unsigned> contador{0};
  unsigned c;
  while ((c = ++contador & 0x7fffffffu) == 0)
    ;
  return (int)c;
}

void VARS::renomeia(const char *texto)
{
  ++BLC::versaoentradas;
  PARM::alteradependencias();
  GRP *g = grupoindice();
  if (g)
    g->desindexa(this);
  nome_ = textounico(texto ? texto : "");
  if (g)
    g->indexa(this);
}

const char *VARS::setname(const char *texto)
{
  renomeia(texto);
  return name();
}

void VARS::descreve(const VARS *v, std::string *buff)
{
  VERIFICA(buff);
  if (!v)
    return;
  *buff += "Variavel [";
  *buff += v->classe();
  *buff += "]: ";
  *buff += v->name();
  *buff += "\n";
  if (!v->e(TV_PARM))
    BLC::descreve(v->partof, buff);
}

GRP *grupovar(const VARS *v)
{
  if (!v)
    return nullptr;
  if (v->e(TV_PARM))
    return static_cast<const PARM *>(v)->grp;
  if (v->e(TV_GRPINP))
    return static_cast<const GRPINP *>(v)->grp;
  if (v->e(TV_GRPOUT))
    return static_cast<const GRPOUT *>(v)->grp;
  return v->partof ? v->partof->owner : nullptr;
}

VAROUT::VAROUT(const char *nome, BLC *dono) : VARS(nome, dono)
{
  tipo_ |= TV_OUT;
}

VAROUT::~VAROUT()
{
  desligatudo();
}

const char *VAROUT::setname(const char *texto)
{
  // The outside output of a group and its output port carry one name.
  if (partof && partof->ehgrp())
    if (GRPOUT *porta = static_cast<GRP *>(partof)->grpout(name()))
      if (porta->fora == this)
        porta->renomeia(texto);
  renomeia(texto);
  return name();
}

double VAROUT::calc(int stamp)
{
  if (recalculamodelos || stamp == 0 || stamp != this->stamp) {
    VERIFICA(partof);
    this->stamp = stamp;
    partof->calc(this);
  }
  return v;
}

double VAROUT::dp(dP *linha)
{
  VERIFICA(partof);
  return partof->dp(linha, this);
}

double VAROUT::res()
{
  VERIFICA(partof);
  return partof->res(this);
}

void VAROUT::liga(VARINP *inp, int mutuo)
{
  VERIFICA(inp);
  if (!VARINP::compativel(this, inp))
    errobloco(2, this);
  if (mutuo)
    inp->liga(this, 0);
  fanout.add(inp);
}

void VAROUT::desliga(VARINP *inp, int mutuo)
{
  VERIFICA(inp);
  if (mutuo)
    inp->desliga(0);
  fanout.remove(inp);
}

void VAROUT::desligatudo()
{
  // Same outcome as disconnecting the first reader until none is left, without shifting the
  // list once per reader.
  for (VARINP *inp : fanout)
    if (inp && inp->ptrcnx == this)
      inp->ptrcnx = nullptr;
  fanout.clear();
  ++BLC::versaoligacoes;
}

VARINP::VARINP(const char *nome, BLC *dono) : VARS(nome, dono)
{
  tipo_ |= TV_INP;
}

VARINP::~VARINP()
{
  if (ptrcnx)
    desliga(1);
}

const char *VARINP::setname(const char *texto)
{
  if (partof && partof->ehgrp())
    if (GRPINP *porta = static_cast<GRP *>(partof)->grpinp(name()))
      if (porta->fora == this)
        porta->renomeia(texto);
  renomeia(texto);
  return name();
}

void VARINP::liga(VAROUT *out, int mutuo)
{
  VERIFICA(out);
  if (ptrcnx)
    errobloco(1, out);
  if (!compativel(this, out))
    errobloco(2, this);
  if (mutuo)
    out->liga(this, 0);
  ptrcnx = out;
  ++BLC::versaoligacoes;
}

void VARINP::desliga(int mutuo)
{
  VERIFICA(ptrcnx);
  if (mutuo)
    ptrcnx->desliga(this, 0);
  ptrcnx = nullptr;
  ++BLC::versaoligacoes;
}

static bool ecls(const BLC *b, const char *nome)
{
  return b && std::strcmp(b->classe(), nome) == 0;
}

bool VARINP::compativel(const VARS *a, const VARS *b)
{
  if (ecls(a->partof, "iMODEL") || ecls(b->partof, "iMODEL"))
    return true;
  GRP *ga = grupovar(a), *gb = grupovar(b);
  if (ecls(ga, "COMM") || ecls(gb, "COMM"))
    return true;
  return ga == gb;
}

void liga(VAROUT *out, VARINP *inp)
{
  if (out && inp)
    out->liga(inp, 1);
}

void liga(VARINP *inp, VAROUT *out)
{
  if (inp && out)
    inp->liga(out, 1);
}

VARNET::VARNET(const char *nome, BLC *blocoentrada) : VAROUT(nome, blocoentrada)
{
  tipo_ |= TV_NET;
}

VARMDL::VARMDL(const char *nome, int ordem, BLC *dono) : VAROUT(nome, dono), ordem(ordem)
{
  tipo_ |= TV_MDL;
}

double VARMDL::dp(dP *linha)
{
  linha->add(this, 1.0);
  return 0.0;
}

void VARMDL::setordem(int ordem, int mantem)
{
  this->ordem = ordem;
  if (mantem != 1)
    if (GRP *g = grupovar(this))
      g->ordenavars();
}

double VARMDL::recalc(int, int nohist)
{
  VERIFICA(partof);
  double antes = v;
  if (!nohist)
    partof->atualizahist();
  partof->calc(this);
  return std::fabs(v - antes);
}

double VARMDL::linhadp(dP *linha, int nohist, int filtro)
{
  VERIFICA(partof);
  linha->dono = this;
  if (!nohist)
    partof->atualizahist();
  double r = partof->dp(linha, this);
  if (filtro & 1)
    linha->delnet();
  if (filtro & 2)
    linha->delref();
  if (filtro & 4)
    linha->filtramodelo(nullptr);
  if (filtro & 8)
    linha->deldif();
  if (filtro & 16)
    linha->delalg();
  return r;
}

VARDIF::VARDIF(const char *nome, int ordem, BLC *dono) : VARMDL(nome, ordem, dono)
{
  tipo_ |= TV_DIF;
}

VARALG::VARALG(const char *nome, int ordem, BLC *dono) : VARMDL(nome, ordem, dono)
{
  tipo_ |= TV_ALG;
}

// ---------------------------------------------------------------------------------------------
// Parameters and references

// A parameter's list of dependants, shared by the parameter and the propagations walking it.
// One allocation: the count, the group asked for and the dependants after them, each a parameter
// or (low bit set) a block, with the group where it was found.
// A dependant takes one word: a block with the low bit set, or a parameter, evaluated in its own
// group unless the second bit is set and the next word names the group where it was found (a
// parameter listed by a second group). Nothing a list names changes group while the list stands:
// adding a parameter or a block to a group moves the dependency epoch on.
struct PARM::LISTADEP {
  std::atomic<int> usos{1};
  int n; // words
  GRP *grupo;

  uintptr_t *itens() { return reinterpret_cast<uintptr_t *>(this + 1); }

  static LISTADEP *cria(GRP *grupo, const std::vector<DEP> &deps)
  {
    static_assert(sizeof(LISTADEP) % alignof(uintptr_t) == 0);
    size_t n = deps.size();
    for (const DEP &d : deps)
      if (d.p && d.g != d.p->grp)
        ++n;
    void *m = ::operator new(sizeof(LISTADEP) + n * sizeof(uintptr_t));
    auto *l = new (m) LISTADEP;
    l->n = (int)n;
    l->grupo = grupo;
    uintptr_t *it = l->itens();
    for (const DEP &d : deps)
      if (!d.p)
        *it++ = reinterpret_cast<uintptr_t>(d.b) | 1;
      else if (d.g == d.p->grp)
        *it++ = reinterpret_cast<uintptr_t>(d.p);
      else {
        *it++ = reinterpret_cast<uintptr_t>(d.p) | 2;
        *it++ = reinterpret_cast<uintptr_t>(d.g);
      }
    return l;
  }
  static LISTADEP *toma(LISTADEP *l)
  {
    if (l)
      l->usos.fetch_add(1, std::memory_order_relaxed);
    return l;
  }
  static void larga(LISTADEP *l)
  {
    if (l && l->usos.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      l->~LISTADEP();
      ::operator delete(l);
    }
  }
};

namespace
{
struct HASHUE {
  size_t operator()(const std::pair<const std::string *, const std::string *> &k) const
  {
    return std::hash<const void *>()(k.first) * 31 + std::hash<const void *>()(k.second);
  }
};
} // namespace

// The records in blocks that never move, so that a number is read without a lock while
// another thread adds a record.
namespace
{
constexpr uint32_t BLOCOUE = 4096;
constexpr uint32_t MAXUE = 1u << 24;
std::atomic<void *> blocosue[MAXUE / BLOCOUE];
} // namespace

const PARM::UNIDEXPR &PARM::ue(uint32_t i)
{
  return static_cast<const UNIDEXPR *>(blocosue[i / BLOCOUE].load(std::memory_order_acquire))[i % BLOCOUE];
}

uint32_t PARM::unidexpr(const std::string *unid, const std::string *expr)
{
  using CHAVE = std::pair<const std::string *, const std::string *>;
  // Each thread asks its own table first, as textounico does.
  thread_local std::unordered_map<CHAVE, uint32_t, HASHUE> visto;
  const CHAVE k{unid, expr};
  if (auto it = visto.find(k); it != visto.end())
    return it->second;
  struct PARES {
    std::mutex m;
    std::unordered_map<CHAVE, uint32_t, HASHUE> s;
  };
  // Never destroyed: models may outlive static destruction.
  static PARES *pares = new PARES;
  uint32_t r;
  {
    std::lock_guard<std::mutex> trava(pares->m);
    auto [it, novo] = pares->s.try_emplace(k, (uint32_t)pares->s.size());
    r = it->second;
    if (novo) {
      if (r >= MAXUE) {
        pares->s.erase(it);
        throw EXCEPTION("Unidades e expressoes de parametros demais");
      }
      auto *bloco = static_cast<UNIDEXPR *>(blocosue[r / BLOCOUE].load(std::memory_order_relaxed));
      if (!bloco) {
        bloco = new UNIDEXPR[BLOCOUE];
        blocosue[r / BLOCOUE].store(bloco, std::memory_order_release);
      }
      bloco[r % BLOCOUE] = UNIDEXPR{unid, expr};
    }
  }
  visto.emplace(k, r);
  return r;
}

PARM::PARM(const char *nome, double valor, int visivel) : VAROUT(nome, nullptr), visivel(visivel)
{
  static const uint32_t espaco = unidexpr(textounico(" "), nullptr);
  ue_ = espaco;
  tipo_ |= TV_PARM;
  v = valor;
  EDICOES::marca();
}

PARM::~PARM()
{
  // Here, while grp still stands: the group its place gives.
  if (indexada())
    if (GRP *g = grupoindice())
      g->desindexa(this);
  LISTADEP::larga(listadeps());
}

PARM::LISTADEP *PARM::listadeps() const
{
  return (deps_ & 1) ? nullptr : reinterpret_cast<LISTADEP *>(deps_);
}

GRP *PARM::grupodeps() const
{
  if (deps_ & 1)
    return reinterpret_cast<GRP *>(deps_ & ~(uintptr_t)1);
  return deps_ ? reinterpret_cast<LISTADEP *>(deps_)->grupo : nullptr;
}

const char *PARM::setunid(const char *texto)
{
  ue_ = unidexpr(textounico(texto ? texto : " "), ue().expr);
  return unid();
}

double PARM::setexpr(const char *texto)
{
  alteradependencias();
  if (!texto) {
    if (ue().expr && grp)
      --grp->nexprparm_;
    ue_ = unidexpr(ue().unid, nullptr);
    return v;
  }
  const bool tinha = ue().expr != nullptr;
  ue_ = unidexpr(ue().unid, textounico(textoexpr(texto)));
  if (!tinha && grp)
    ++grp->nexprparm_;
  avalia(grp);
  return v;
}

void PARM::avalia(GRP *g)
{
  if (ue().expr) {
    const double x = avaliaexpr(g, ue().expr->c_str());
    EDICOES::marca(v, x);
    v = x;
  }
  if (temdependentes(g))
    propaga();
}

// Which parameters and blocks depend on a parameter only changes with the expressions, the
// contents of the groups and the names, so the dependants found by a walk of the group are kept
// per parameter under a process-wide epoch that each such change advances. Most parameters (a
// load's injections set at every mismatch, say) have none; the others are set again and again
// while a model is set up, and each time evaluate the same list. Evaluating never changes
// expressions, contents or names: the list stands for the whole of a propagation.
std::atomic<unsigned long> PARM::epocadeps_{1};

void PARM::alteradependencias()
{
  epocadeps_.fetch_add(1, std::memory_order_relaxed);
}

bool PARM::temdependentes(GRP *g)
{
  // The low bits only: a stale list would need exactly a multiple of 2^32 changes of the
  // dependencies between two evaluations of the parameter.
  const uint32_t e = (uint32_t)epocadeps_.load(std::memory_order_relaxed);
  if (e == depepoca_ && g == grupodeps())
    return listadeps() != nullptr;
  std::vector<DEP> lista;
  procuradependentes(g, lista);
  LISTADEP::larga(listadeps());
  deps_ = reinterpret_cast<uintptr_t>(g) | 1;
  if (!lista.empty())
    deps_ = reinterpret_cast<uintptr_t>(LISTADEP::cria(g, lista));
  depepoca_ = e;
  return listadeps() != nullptr;
}

// The dependants of this parameter in g and below, in the order they are evaluated: the
// parameters of a group, its blocks, then its sub-groups.
void PARM::procuradependentes(GRP *g, std::vector<DEP> &lista) const
{
  if (!g)
    return;
  for (int i = 1; g->exprparms() && i <= g->maxparm(); ++i) {
    PARM *p = g->parm(i);
    if (p != this && p->depende(this))
      lista.push_back({p, nullptr, g});
  }
  for (int i = 1; i <= g->maxblc(); ++i) {
    BLC *b = g->blc(i);
    if (b->depende(this))
      lista.push_back({nullptr, b, g});
  }
  for (int i = 1; i <= g->maxgrp(); ++i)
    procuradependentes(g->grp(i), lista);
}

// A dependent parameter is evaluated in the group where it was found: the parameter's own value
// is computed in its own context only, since evaluated again inside a sub-group it would lose
// sight of the parameters not visible there.
void PARM::propaga()
{
  struct Segura {
    LISTADEP *l;
    ~Segura() { LISTADEP::larga(l); }
  } lista{LISTADEP::toma(listadeps())};
  const uintptr_t *it = lista.l->itens();
  for (int i = 0; i < lista.l->n; ++i) {
    const uintptr_t d = it[i];
    if (d & 1) {
      reinterpret_cast<BLC *>(d & ~(uintptr_t)1)->avaliaparms();
      continue;
    }
    PARM *p = reinterpret_cast<PARM *>(d & ~(uintptr_t)3);
    GRP *g = (d & 2) ? reinterpret_cast<GRP *>(it[++i]) : p->grp;
    if (guarda_ >= 1)
      errobloco(3, this);
    ++guarda_;
    // Lowered on every way out, so an interrupted propagation leaves no false loop behind.
    struct Baixa {
      PARM *p;
      ~Baixa() { --p->guarda_; }
    } baixa{this};
    p->avalia(g);
  }
}

bool PARM::depende(const VARS *var) const
{
  return ue().expr && var && ocorre(ue().expr->c_str(), var->name());
}

void PARM::setval(double valor)
{
  if (ue().expr)
    return;
  EDICOES::marca(v, valor);
  v = valor;
  avalia(grp);
}

REF::REF(const char *nome, double valor) : PARM(nome, valor, 0)
{
  tipo_ |= TV_REF;
}

double REF::dp(dP *linha)
{
  linha->add(this, 1.0);
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// Terms

namespace
{

struct NoLivre {
  NoLivre *prox;
};

struct PoolTermos {
  NoLivre *livres = nullptr;
  bool vivo = true;
  ~PoolTermos()
  {
    while (livres) {
      NoLivre *p = livres;
      livres = p->prox;
      ::operator delete(p);
    }
    vivo = false;
  }
};

thread_local PoolTermos pooltermos;

BLC *topovar(const VAROUT *v)
{
  if (!v)
    return nullptr;
  if (v->e(TV_PARM)) {
    GRP *g = static_cast<const PARM *>(v)->grp;
    return g ? g->root() : nullptr;
  }
  BLC *b = v->partof;
  if (!b)
    return nullptr;
  if (b->owner)
    return b->owner->root();
  return b->ehgrp() ? b : nullptr;
}

} // namespace

void *dFdX::operator new(std::size_t n)
{
  VERIFICA(n == sizeof(dFdX));
  if (pooltermos.vivo && pooltermos.livres) {
    NoLivre *p = pooltermos.livres;
    pooltermos.livres = p->prox;
    return p;
  }
  return ::operator new(sizeof(dFdX) > sizeof(NoLivre) ? sizeof(dFdX) : sizeof(NoLivre));
}

void dFdX::operator delete(void *p)
{
  if (!p)
    return;
  if (!pooltermos.vivo) {
    ::operator delete(p);
    return;
  }
  NoLivre *no = static_cast<NoLivre *>(p);
  no->prox = pooltermos.livres;
  pooltermos.livres = no;
}

dFdX::dFdX(VAROUT *var, double coef, int cmp) : coef(coef), var(var), top(topovar(var)), cmp(cmp)
{
  if (var && var->e(TV_NET) && var->partof)
    barra_ = static_cast<BLCINP *>(var->partof)->barra();
}

dFdX::dFdX(const dFdX *termo, double coef, int cmp)
    : coef(coef), var(termo->var), top(termo->top), cmp(cmp), barra_(termo->barra_)
{
}

// ---------------------------------------------------------------------------------------------
// Rows

namespace
{

// Rows up to this many terms (pairs) are searched linearly; larger ones keep a hash index.
constexpr int LIMLINEAR = 12;

inline std::size_t mistura(std::uintptr_t x)
{
  x ^= x >> 29;
  x *= 0x9E3779B97F4A7C15ull;
  return (std::size_t)(x ^ (x >> 32));
}

inline std::size_t hvar(const VAROUT *v)
{
  return mistura((std::uintptr_t)v);
}
inline std::size_t hpar(const BARRA *b, int k)
{
  return mistura((std::uintptr_t)b * 4 + (unsigned)k);
}

std::size_t tamanhoindice(int n)
{
  std::size_t t = 32;
  while (t < (std::size_t)n * 4)
    t *= 2;
  return t;
}

} // namespace

dP::dP(int forma) : forma(forma) {}

dP::dP(const dP *modelo) : forma(modelo ? modelo->forma : 1) {}

dP::~dP()
{
  limpa();
}

int dP::posmdl(const VAROUT *var)
{
  if (mdl.n <= LIMLINEAR) {
    for (int i = 1; i <= mdl.n; ++i)
      if (mdl[i]->var == var)
        return i;
    return 0;
  }
  std::size_t m = 0;
  if (!imdlok_) {
    imdl_.assign(tamanhoindice(mdl.n), 0);
    m = imdl_.size() - 1;
    for (int i = 1; i <= mdl.n; ++i) {
      std::size_t h = hvar(mdl[i]->var) & m;
      while (imdl_[h])
        h = (h + 1) & m;
      imdl_[h] = i;
    }
    imdlok_ = true;
  }
  m = imdl_.size() - 1;
  for (std::size_t h = hvar(var) & m; imdl_[h]; h = (h + 1) & m)
    if (mdl[imdl_[h]]->var == var)
      return imdl_[h];
  return 0;
}

int dP::pospar(const BARRA *barra, int k)
{
  if (net.n <= 2 * LIMLINEAR) {
    for (int i = 1; i < net.n; i += 2)
      if (net[i]->barra_ == barra && net[i]->cmp == k)
        return i;
    return 0;
  }
  std::size_t m = 0;
  if (!inetok_) {
    inet_.assign(tamanhoindice(net.n / 2), 0);
    m = inet_.size() - 1;
    for (int i = 1; i < net.n; i += 2) {
      std::size_t h = hpar(net[i]->barra_, net[i]->cmp) & m;
      while (inet_[h])
        h = (h + 1) & m;
      inet_[h] = i;
    }
    inetok_ = true;
  }
  m = inet_.size() - 1;
  for (std::size_t h = hpar(barra, k) & m; inet_[h]; h = (h + 1) & m) {
    dFdX *t = net[inet_[h]];
    if (t->barra_ == barra && t->cmp == k)
      return inet_[h];
  }
  return 0;
}

void dP::anexamdl(dFdX *t)
{
  mdl.add(t);
  if (!imdlok_)
    return;
  if ((std::size_t)mdl.n * 2 > imdl_.size()) {
    imdlok_ = false;
    return;
  }
  std::size_t m = imdl_.size() - 1, h = hvar(t->var) & m;
  while (imdl_[h])
    h = (h + 1) & m;
  imdl_[h] = mdl.n;
}

void dP::anexapar(dFdX *a, dFdX *b)
{
  net.add(a);
  net.add(b);
  if (!inetok_)
    return;
  if ((std::size_t)net.n > inet_.size()) {
    inetok_ = false;
    return;
  }
  std::size_t m = inet_.size() - 1, h = hpar(a->barra_, a->cmp) & m;
  while (inet_[h])
    h = (h + 1) & m;
  inet_[h] = net.n - 1;
}

double dP::coef(const VAROUT *var)
{
  int p = posmdl(var);
  return p ? mdl[p]->coef : 0.0;
}

void dP::add(VAROUT *var, double coef, int)
{
  VERIFICA(var && !var->e(TV_NET));
  VERIFICA(coef != 0.0);
  int p = posmdl(var);
  if (p)
    mdl[p]->coef += coef;
  else
    anexamdl(new dFdX(var, coef, 0));
}

// Position of var among the outputs of its block, 0 when it is not one of them.
static int posout(BLC *b, const VAROUT *var)
{
  for (int i = 1; i <= b->nout(); ++i)
    if (b->out(i) == var)
      return i;
  return 0;
}

// The pair for the block's bus and component k, created on the block's outputs of component kv
// when absent.
int dP::achapar(BLCINP *bloco, int k)
{
  const BARRA *barra = bloco->barra();
  int p = pospar(barra, k);
  if (p)
    return p;
  int kv = 2 * k <= bloco->nout() ? k : 1;
  VERIFICA(2 * kv <= bloco->nout());
  anexapar(new dFdX(bloco->out(2 * kv - 1), 0.0, k), new dFdX(bloco->out(2 * kv), 0.0, k));
  return net.n - 1;
}

// Adds c, a derivative with respect to the block's first (or second) variable of component kv,
// to the pair at position par, in the row's value form.
void dP::converte(int par, BLCINP *bloco, int kv, bool primeira, double c)
{
  int fb = bloco->formav();
  dFdX *t1 = net[par], *t2 = net[par + 1];
  if (forma == fb) {
    (primeira ? t1 : t2)->coef += c;
    return;
  }
  double u1 = bloco->out(2 * kv - 1)->val(), u2 = bloco->out(2 * kv)->val();
  if (forma == 1 && fb == 2) {
    double x = u1 * std::cos(u2), y = u1 * std::sin(u2), m2 = x * x + y * y;
    if (m2 == 0.0)
      return; // no direction at zero magnitude: adding NaN would poison the Jacobian
    if (primeira) {
      double m = std::sqrt(m2);
      t1->coef += c * x / m;
      t2->coef += c * y / m;
    } else {
      t1->coef += -c * y / m2;
      t2->coef += c * x / m2;
    }
  } else if (forma == 2 && fb == 1) {
    double th = (u1 == 0.0 && u2 == 0.0) ? 0.0 : std::atan2(u2, u1);
    if (primeira) {
      t1->coef += c * std::cos(th);
      t2->coef += -c * u2;
    } else {
      t1->coef += c * std::sin(th);
      t2->coef += c * u1;
    }
  }
}

void dP::addnet(dFdX *termo)
{
  VERIFICA(termo && termo->var);
  if (!termo->var->e(TV_NET)) {
    int p = posmdl(termo->var);
    if (p) {
      mdl[p]->coef += termo->coef;
      delete termo;
    } else {
      anexamdl(termo);
    }
    return;
  }
  BLCINP *bloco = static_cast<BLCINP *>(termo->var->partof);
  int j = bloco ? posout(bloco, termo->var) : 0;
  int kv = (j + 1) / 2;
  // A term names its bus component; a positive-sequence block on a phase bus reaches components
  // beyond its single pair this way.
  int k = (termo->cmp >= 1 && termo->cmp <= 3) ? termo->cmp : kv;
  VERIFICA(j && k);
  int par = achapar(bloco, k);
  converte(par, bloco, kv, (j % 2) == 1, termo->coef);
  delete termo;
}

namespace
{

// cos and sin of the angle of u1 + j u2. A series device's rows ask for the same two terminal
// voltages four times in a row (both rows, both terminals): the last few answers are kept, keyed
// by the exact bits of the voltage, so the result is the one computed afresh.
void direcao(double u1, double u2, double &c, double &s)
{
  struct Memo {
    std::uint64_t a, b;
    double c, s;
    bool usado;
  };
  thread_local Memo memo[4] = {};
  thread_local unsigned prox = 0;
  const std::uint64_t a = std::bit_cast<std::uint64_t>(u1), b = std::bit_cast<std::uint64_t>(u2);
  for (const Memo &m : memo)
    if (m.usado && m.a == a && m.b == b) {
      c = m.c;
      s = m.s;
      return;
    }
  const double th = (u1 == 0.0 && u2 == 0.0) ? 0.0 : std::atan2(u2, u1);
  c = std::cos(th);
  s = std::sin(th);
  memo[prox] = Memo{a, b, c, s, true};
  prox = (prox + 1) & 3u;
}

} // namespace

namespace
{

// Adds the derivative pair (re, im), taken in the block's form, to (a, b) in the row's form
// (1 rectangular, 2 polar): both parts at once, the trigonometry of the pair's value computed
// once, the additions in the same order as two conversions of one part each.
void somaforma(int forma, BLCINP *bloco, int kv, double re, double im, double &a, double &b)
{
  const int fb = bloco->formav();
  if (forma == fb) {
    a += re;
    b += im;
    return;
  }
  const double u1 = bloco->out(2 * kv - 1)->val(), u2 = bloco->out(2 * kv)->val();
  if (forma == 1 && fb == 2) {
    const double x = u1 * std::cos(u2), y = u1 * std::sin(u2), m2 = x * x + y * y;
    if (m2 == 0.0)
      return;
    const double m = std::sqrt(m2);
    a += re * x / m;
    b += re * y / m;
    a += -im * y / m2;
    b += im * x / m2;
  } else if (forma == 2 && fb == 1) {
    double c, s;
    direcao(u1, u2, c, s);
    a += re * c;
    b += -re * u2;
    a += im * s;
    b += im * u1;
  }
}

} // namespace

void dP::addpar(BLCINP *bloco, double re, double im, int k)
{
  const int par = achapar(bloco, k);
  const int kv = 2 * k <= bloco->nout() ? k : 1;
  somaforma(forma, bloco, kv, re, im, net[par]->coef, net[par + 1]->coef);
}

void dP::somatens(BLCINP *bloco, double re, double im, int k)
{
  if (!bloco || std::strcmp(bloco->classe(), "iTENS") != 0)
    return;
  if (re == 0.0 && im == 0.0)
    return;
  VERIFICA(bloco->model3ph() == bloco->model3phbarra());
  const int par = achapar(bloco, k);
  const int kv = 2 * k <= bloco->nout() ? k : 1;
  double c1 = 0.0, c2 = 0.0;
  somaforma(forma, bloco, kv, re, im, c1, c2);
  net[par]->coef += c1;
  net[par + 1]->coef += c2;
}

void dP::addtens(BLCINP *bloco, double re, double im, int k)
{
  if (!bloco || std::strcmp(bloco->classe(), "iTENS") != 0)
    return;
  if (re == 0.0 && im == 0.0)
    return;
  int m = bloco->model3ph();
  int n = bloco->model3phbarra();
  if (n == m) {
    addpar(bloco, re, im, k);
    return;
  }
  typedef std::complex<double> cpx;
  const cpx a(-0.5, 1.7320508075688772 * 0.5);
  const cpx a2 = a * a;
  const cpx g(re, im);
  auto poe = [&](cpx x, int c) { addpar(bloco, x.real(), x.imag(), c); };
  if (m == 1 && n == 2) {
    VERIFICA(k == 1);
    addpar(bloco, re, im, 1);
  } else if (m == 3 && n == 1) {
    poe(k == 1 ? g : (k == 2 ? g * a : g * a2), 1);
  } else if (m == 3 && n == 2) {
    if (k == 1) {
      poe(g, 1);
      poe(g, 2);
      poe(g, 3);
    } else if (k == 2) {
      poe(g * a, 1);
      poe(g * a2, 2);
      poe(g, 3);
    } else {
      poe(g * a2, 1);
      poe(g * a, 2);
      poe(g, 3);
    }
  } else {
    throw EXCEPTION("Representacao do modelo incompativel com a da barra no calculo de derivadas");
  }
}

int dP::pos(const dFdX *termo)
{
  if (!termo || !termo->var)
    return 0;
  if (!termo->var->e(TV_NET))
    return posmdl(termo->var);
  int k = termo->cmp;
  if (k < 1) {
    BLC *b = termo->var->partof;
    k = b ? (posout(b, termo->var) + 1) / 2 : 0;
  }
  return pospar(termo->barra_, k);
}

void dP::soma(const dP *q, double fator)
{
  if (fator == 0.0 || !q)
    return;
  int nm = q->mdl.n, nn = q->net.n;
  for (int i = 1; i <= nm; ++i) {
    const dFdX *t = q->mdl[i];
    int p = posmdl(t->var);
    if (p)
      mdl[p]->coef += fator * t->coef;
    else
      anexamdl(new dFdX(t, fator * t->coef, 0));
  }
  for (int i = 1; i < nn; i += 2) {
    const dFdX *t1 = q->net[i], *t2 = q->net[i + 1];
    int p = pospar(t1->barra_, t1->cmp);
    if (p) {
      net[p]->coef += fator * t1->coef;
      net[p + 1]->coef += fator * t2->coef;
    } else {
      anexapar(new dFdX(t1, fator * t1->coef, t1->cmp), new dFdX(t2, fator * t2->coef, t2->cmp));
    }
  }
}

// Drops the list's items past position k (from the end, no shifting).
static void trunca(List<dFdX *> &l, int k)
{
  while (l.n > k)
    l.removepos(l.n);
}

void dP::acumula(dP *q)
{
  if (!q || q == this) {
    if (q)
      escala(2.0);
    return;
  }
  int k = 0;
  for (int i = 1; i <= q->mdl.n; ++i) {
    dFdX *t = q->mdl[i];
    int p = posmdl(t->var);
    if (p) {
      mdl[p]->coef += t->coef;
      q->mdl[++k] = t;
    } else {
      anexamdl(t);
    }
  }
  trunca(q->mdl, k);
  k = 0;
  for (int i = 1; i < q->net.n; i += 2) {
    dFdX *t1 = q->net[i], *t2 = q->net[i + 1];
    int p = pospar(t1->barra_, t1->cmp);
    if (p) {
      net[p]->coef += t1->coef;
      net[p + 1]->coef += t2->coef;
      q->net[++k] = t1;
      q->net[++k] = t2;
    } else {
      anexapar(t1, t2);
    }
  }
  trunca(q->net, k);
  q->imdlok_ = q->inetok_ = false;
}

void dP::escala(double fator)
{
  if (fator == 0.0) {
    limpa();
    return;
  }
  for (dFdX *t : mdl)
    t->coef *= fator;
  for (dFdX *t : net)
    t->coef *= fator;
}

void dP::divide(double divisor)
{
  if (divisor == 0.0)
    throw EXCEPTION("Divisao por zero no calculo de derivadas");
  double f = 1.0 / divisor;
  for (dFdX *t : mdl)
    t->coef *= f;
  for (dFdX *t : net)
    t->coef *= f;
}

void dP::esvazia()
{
  for (dFdX *t : mdl)
    delete t;
  for (dFdX *t : net)
    delete t;
  mdl.clear();
  net.clear();
  imdlok_ = inetok_ = false;
}

void dP::compacta(List<dFdX *> &lista, bool (*apaga)(const dFdX *, const void *), const void *arg)
{
  int k = 0;
  for (int i = 1; i <= lista.n; ++i) {
    dFdX *t = lista[i];
    if (apaga(t, arg))
      delete t;
    else
      lista[++k] = t;
  }
  trunca(lista, k);
  imdlok_ = inetok_ = false;
}

void dP::filtramodelo(BLC *modelo)
{
  BLC *ref = modelo ? modelo->root() : topovar(dono);
  compacta(
      mdl, [](const dFdX *t, const void *r) { return t->top != r; }, ref);
}

void dP::filtra(int bits)
{
  compacta(
      mdl, [](const dFdX *t, const void *b) { return t->var->e(*static_cast<const int *>(b)); }, &bits);
}

void dP::delnet()
{
  for (dFdX *t : net)
    delete t;
  net.clear();
  inetok_ = false;
}

namespace
{

struct PoolLinhas {
  std::vector<dP *> livres;
  ~PoolLinhas()
  {
    for (dP *l : livres)
      delete l;
  }
};

thread_local PoolLinhas poollinhas;

} // namespace

dPtemp::dPtemp(int forma)
{
  if (poollinhas.livres.empty()) {
    l_ = new dP(forma);
  } else {
    l_ = poollinhas.livres.back();
    poollinhas.livres.pop_back();
    l_->forma = forma;
  }
}

dPtemp::dPtemp(const dP *modelo) : dPtemp(modelo ? modelo->forma : 1) {}

dPtemp::~dPtemp()
{
  l_->limpa();
  l_->dono = nullptr;
  poollinhas.livres.push_back(l_);
}

// ---------------------------------------------------------------------------------------------
// Blocks

namespace {
// The drawings of the drawn blocks (a model's view installed), by block.
class Desenhos
{
public:
  PICT *le(const BLC *b)
  {
    std::lock_guard<std::mutex> g(m_);
    auto it = mapa_.find(b);
    return it == mapa_.end() ? nullptr : it->second;
  }
  void poe(const BLC *b, PICT *d)
  {
    std::lock_guard<std::mutex> g(m_);
    mapa_[b] = d;
  }
  PICT *tira(const BLC *b)
  {
    std::lock_guard<std::mutex> g(m_);
    auto it = mapa_.find(b);
    if (it == mapa_.end())
      return nullptr;
    PICT *d = it->second;
    mapa_.erase(it);
    return d;
  }

private:
  std::mutex m_;
  std::unordered_map<const BLC *, PICT *> mapa_;
};

Desenhos &desenhos()
{
  static Desenhos *d = new Desenhos; // never destroyed: blocks may outlive static destruction
  return *d;
}
} // namespace

BLC::BLC(const char *nome, int maxout, int maxinp)
    : nome_(textounico(nome ? nome : "")), maxout_((int16_t)maxout), maxinp_((int16_t)maxinp)
{
  VERIFICA(maxout >= -1 && maxout <= INT16_MAX && maxinp >= -1 && maxinp <= INT16_MAX);
  // Its constants, at an address another block's may have had.
  EDICOES::marca();
}

BLC::~BLC()
{
  if (desenhado_) {
    PICT *d = desenhos().tira(this);
    if (d && vistapict())
      vistapict()->apagapict(d);
  }
  ++versaoentradas;
  for (int i = 1; i <= inputs.n(); ++i)
    delete inputs[i];
  inputs.clear();
  for (int i = 1; i <= outputs.n(); ++i)
    delete outputs[i];
  outputs.clear();
}

const char *BLC::setname(const char *texto)
{
  nome_ = textounico(texto ? texto : "");
  return nome_->c_str();
}

VARINP *BLC::anexainp(VARINP *inp)
{
  if (maxinp_ != -1 && inputs.n() >= maxinp_) {
    delete inp;
    return nullptr;
  }
  inputs.add(inp);
  ++versaoentradas;
  if (owner)
    owner->indexa(inp);
  return inp;
}

VAROUT *BLC::anexaout(VAROUT *out)
{
  if (maxout_ != -1 && outputs.n() >= maxout_) {
    delete out;
    return nullptr;
  }
  outputs.add(out);
  if (owner)
    owner->indexa(out);
  return out;
}

VARINP *BLC::addinp(const char *nome)
{
  if (maxinp_ != -1 && inputs.n() >= maxinp_)
    return nullptr;
  return anexainp(new VARINP(nome ? nome : " ", this));
}

VAROUT *BLC::addout(const char *nome)
{
  if (maxout_ != -1 && outputs.n() >= maxout_)
    return nullptr;
  return anexaout(new VAROUT(nome ? nome : " ", this));
}

bool BLC::delinp(int i)
{
  VERIFICA(1 <= i && i <= inputs.n());
  VARINP *v = inputs[i];
  inputs.removepos(i);
  ++versaoentradas;
  if (!v)
    return false;
  delete v;
  return true;
}

bool BLC::delout(const char *nome)
{
  for (int i = 1; i <= outputs.n(); ++i)
    if (outputs[i] && nome && std::strcmp(outputs[i]->name(), nome) == 0)
      return delout(i);
  return false;
}

bool BLC::delout(int i)
{
  VERIFICA(1 <= i && i <= outputs.n());
  VAROUT *o = outputs[i];
  outputs.removepos(i);
  if (!o)
    return false;
  // An unknown still listed by the groups would leave them a dangling entry.
  if (o->e(TV_MDL) && owner && owner->posvar(static_cast<VARMDL *>(o), 0))
    owner->delvar(static_cast<VARMDL *>(o));
  delete o;
  return true;
}

VARINP *BLC::inp(const char *nome)
{
  if (!nome)
    return nullptr;
  for (VARINP *v : inputs)
    if (v && std::strcmp(v->name(), nome) == 0)
      return v;
  return nullptr;
}

VAROUT *BLC::out(const char *nome)
{
  if (!nome)
    return nullptr;
  for (VAROUT *v : outputs)
    if (v && std::strcmp(v->name(), nome) == 0)
      return v;
  return nullptr;
}

BLC *BLC::root()
{
  BLC *b = this;
  while (b->owner)
    b = b->owner;
  return b;
}

void BLC::salva()
{
  for (VAROUT *o : outputs)
    o->vsalvo = o->v;
}

void BLC::restaura()
{
  for (VAROUT *o : outputs)
    o->v = o->vsalvo;
}

PICT *BLC::pict()
{
  return desenhado_ ? desenhos().le(this) : nullptr;
}

PICT *BLC::setpict(PICT *desenho)
{
  VISTAPICT *vp = vistapict();
  PICT *antes = pict();
  if (antes && antes != desenho && vp)
    vp->apagapict(antes);
  if (desenho)
    desenhos().poe(this, desenho);
  else if (desenhado_)
    desenhos().tira(this);
  desenhado_ = desenho != nullptr;
  if (desenho && vp) {
    vp->setowner(desenho, this, "BLC");
    if (owner && owner->canvas())
      vp->addpict(owner->canvas(), desenho);
  }
  return desenho;
}

// Moves every reader of 'de' to 'para', keeping the fan-out order.
static void movefanout(VAROUT *de, VAROUT *para)
{
  ListaCurta<VARINP *> leitores(de->fanout);
  de->fanout.clear();
  for (VARINP *inp : leitores) {
    inp->ptrcnx = nullptr;
    para->liga(inp, 1);
  }
  ++BLC::versaoligacoes;
}

void BLC::trocaout(int i, VAROUT *novo)
{
  outputs[i] = novo;
  if (owner)
    owner->indexa(novo);
}

VARALG *BLC::setvaralg(int ordem, int i, const char *nome)
{
  VERIFICA(1 <= i && i <= outputs.n());
  VAROUT *velho = outputs[i];
  if (velho->e(TV_MDL | TV_NET))
    return nullptr;
  VARALG *novo = new VARALG(nome ? nome : velho->name(), ordem, this);
  movefanout(velho, novo);
  novo->v = velho->val();
  trocaout(i, novo);
  delete velho;
  if (owner)
    owner->addvar(novo, ordem);
  return novo;
}

namespace
{
// The last swaps, a ring written on the thread that binds (the connections' version is not
// shared between threads either).
struct TROCA {
  unsigned long antes, depois;
  const BLC *raiz;
};
constexpr unsigned NTROCAS = 512;
TROCA trocas_[NTROCAS];
unsigned long ntrocas_ = 0; // swaps logged so far

void anotatroca(unsigned long antes, const BLC *raiz)
{
  trocas_[ntrocas_++ % NTROCAS] = TROCA{antes, BLC::versaoligacoes, raiz};
}
} // namespace

bool trocasdesde(unsigned long de, std::vector<const BLC *> &raizes)
{
  raizes.clear();
  // From the newest back, each swap starting where the one before it ended.
  unsigned long v = BLC::versaoligacoes;
  for (unsigned long k = ntrocas_; v != de; --k) {
    if (k == 0 || ntrocas_ - k >= NTROCAS || trocas_[(k - 1) % NTROCAS].depois != v) {
      raizes.clear();
      return false;
    }
    const TROCA &t = trocas_[(k - 1) % NTROCAS];
    raizes.push_back(t.raiz);
    v = t.antes;
  }
  std::reverse(raizes.begin(), raizes.end());
  return true;
}

template <class NOVO> static NOVO *trocaunknown(BLC *b, ListaCurta<VAROUT *> &outputs, GRP *owner)
{
  const unsigned long antes = BLC::versaoligacoes;
  VAROUT *velho = outputs[1];
  NOVO *novo = new NOVO(velho->name(), 0, b);
  outputs.add(novo);
  if (owner)
    owner->indexa(novo);
  movefanout(velho, novo);
  // The value and the one kept by salva: a restore after the change puts back the saved state.
  novo->v = velho->val();
  novo->vsalvo = velho->vsalvo;
  if (owner) {
    owner->delvar(static_cast<VARMDL *>(velho));
    owner->addvar(novo, 0);
  }
  b->delout(1);
  anotatroca(antes, b->root());
  return novo;
}

VARDIF *BLC::setvardif()
{
  if (outputs.n() < 1 || !outputs[1]->e(TV_ALG))
    return nullptr;
  return trocaunknown<VARDIF>(this, outputs, owner);
}

VARALG *BLC::voltavaralg()
{
  if (outputs.n() < 1 || !outputs[1]->e(TV_DIF))
    return nullptr;
  return trocaunknown<VARALG>(this, outputs, owner);
}

void BLC::descreve(const BLC *blc, std::string *buff)
{
  VERIFICA(buff);
  if (!blc)
    return;
  *buff += "Bloco [";
  *buff += blc->classe();
  *buff += "]: ";
  *buff += blc->name();
  *buff += "\n";
  // A group seen as a block (its ports) is described with its own model when it has no parent.
  const MODEL *m = dynamic_cast<const MODEL *>(blc->owner);
  if (!m && !blc->owner)
    m = dynamic_cast<const MODEL *>(blc);
  MODEL::descreve(m, buff);
}

void errobloco(int codigo, const VARS *var)
{
  static const char *const msgs[] = {
      "",
      "Tentativa de ligacao em conexao de entrada ja ligada [DAZe-BLC]:",
      "Tentativa de ligacao entre modelos distintos [DAZe-BLC]:: ",
      "Loop Algebrico no calculo de parametros [DAZe-BLC]: ",
  };
  VERIFICA(1 <= codigo && codigo <= 3);
  std::string s = msgs[codigo];
  s += "\n";
  VARS::descreve(var, &s);
  throw EXCEPTION(s);
}
