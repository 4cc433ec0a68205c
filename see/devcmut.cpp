#include "see/devcmut.h"

#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/grpbuilt.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/denso.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// ---- Models -----------------------------------------------------------------------------------------

namespace
{
const char *const TAG = "LFLOW";

// The line pi model in any of its forms, the lateral's included.
bool linhapi(MODEL *m)
{
  return dynamic_cast<LTpi *>(m) != nullptr;
}

bool mutualt(MODEL *m)
{
  return dynamic_cast<MUTUAlt *>(m) != nullptr;
}

std::unique_ptr<MODEL> modelolinha(LT *lt)
{
  std::unique_ptr<MODEL> m(lt->data()->model(TAG));
  if (!linhapi(m.get()))
    erromutua(100);
  return m;
}

bool tem(MODEL *m, const char *nome)
{
  return m->parm(nome) != nullptr;
}

complex impedancia(MODEL *m, const char *r, const char *x)
{
  return complex(m->valor(r), m->valor(x));
}

void notifica(int op, void *obj, const char *msg)
{
  if (notificaalteracao)
    notificaalteracao(op, "DEVICE", obj, msg);
}

// Fingerprint of a device's stored load-flow definition; 0 without one.
size_t marca(DEVICE *d)
{
  DATA *data = d->data();
  for (int i = 1; i <= data->maxxml(); ++i) {
    VLXML *x = data->xml(i);
    if (std::strcmp(x->tag(), TAG) == 0)
      return std::hash<std::string>()(x->texto());
  }
  return 0;
}

void mistura(size_t &h, size_t v)
{
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

// A line takes part in a group's build when its terminal-1 bus lies in an island with generators.
bool energizada(LT *lt)
{
  BARRA *b = lt->barra01();
  return b && b->ilha() && b->ilha()->maxgerador() != 0;
}

// The root area of the system that holds the line; with no system, the top of its area chain.
AREA *arearaiz(LT *lt)
{
  AREA *a = lt ? dynamic_cast<AREA *>(lt->container()) : nullptr;
  if (!a)
    return nullptr;
  if (SEE *s = a->sistema())
    return s->area();
  while (AREA *p = dynamic_cast<AREA *>(a->parent()))
    a = p;
  return a;
}

// Stores the model (which stays with the caller) as the device's load-flow definition, with every
// parameter written: the coupling flag and the admittances are hidden parameters. Every definition
// with the tag is renamed after the model and rewritten; with none, a new one is made default.
void guarda(DEVICE *dev, MODEL *m)
{
  DATA *d = dev->data();
  bool achou = false;
  for (int i = 1; i <= d->maxxml(); ++i) {
    VLXML *x = d->xml(i);
    if (std::strcmp(x->tag(), TAG) == 0) {
      x->setname(m->name());
      x->setid(m->name());
      x->setmodel(m, 1);
      achou = true;
    }
  }
  if (!achou) {
    // The definition lists itself in its DATA.
    VLXML *x = new VLXML(m->name(), d);
    x->settag(TAG);
    x->setid(m->name());
    x->setmodel(m, 1);
    x->setdefault(1);
  }
}

// The line's stored model with "MUTUA" at 0, after its last coupling went. A model that cannot be
// read or is not a line model is left as it is.
void desacopla(LT *lt)
{
  try {
    std::unique_ptr<MODEL> m(lt->data()->model(TAG));
    if (linhapi(m.get())) {
      m->setvalor("MUTUA", 0.0, nullptr);
      guarda(lt, m.get());
    }
  } catch (...) {
  }
}
} // namespace

void erromutua(int codigo)
{
  const char *msg = "";
  switch (codigo) {
  case 100:
    msg = "Modelo imcompativel de Linha de Transmissao com Mutua";
    break;
  case 200:
    msg = "Modelo imcompativel de Mutua de Linha de Transmissao";
    break;
  case 300:
    msg = "Matriz Impedancia Primitiva de Grupo de Mutuas Singular";
    break;
  default:
    break;
  }
  throw EXCEPTION(msg);
}

// ---- MUTUA ------------------------------------------------------------------------------------------

MUTUA::MUTUA(const char *nome, int usr) : DEVICE(nome), usuario((unsigned char)usr)
{
  setgroup("MUTUA");
  settype("MUTUA");
  setstate(new STATEmut(this, MOD_PHASES));
}

MUTUA::~MUTUA()
{
  // A line left without couplings derives its own admittances again.
  for (LT *lt : {lt1_, lt2_})
    if (lt && lt->mutuas.remove(this) && lt->mutuas.n == 0)
      desacopla(lt);
  lt1_ = lt2_ = nullptr;
  if (grupo_)
    grupo_->delmutua(this);
}

STATEser *MUTUA::stlinha(int k) const
{
  LT *l = lt(k);
  return l ? l->state() : nullptr;
}

bool MUTUA::setLT01(LT *lt)
{
  return setlinha(lt1_, lt2_, lt);
}

bool MUTUA::setLT02(LT *lt)
{
  return setlinha(lt2_, lt1_, lt);
}

// Both stored models are read and checked before anything changes, so a refused model leaves the
// coupling and both lines as they were.
bool MUTUA::setlinha(LT *&fim, LT *outro, LT *lt)
{
  if (!lt || lt->model3ph() != MOD_PHASES || lt == fim || lt == outro)
    return false;
  LT *velho = fim;
  std::unique_ptr<MODEL> mvelho;
  if (velho && velho->mutuas.n == 1 && velho->mutuas[1] == this)
    mvelho = modelolinha(velho);
  std::unique_ptr<MODEL> mnovo = modelolinha(lt);
  if (mvelho)
    mvelho->setvalor("MUTUA", 0.0, nullptr);
  mnovo->setvalor("MUTUA", 1.0, nullptr);

  if (velho) {
    velho->mutuas.remove(this);
    if (mvelho)
      guarda(velho, mvelho.get());
  }
  fim = lt;
  if (&fim == &lt1_)
    VERIFICA(!lt->mutuas.IndexOf(this) && "!PtrLT01->mutuas.IndexOf(this)");
  else
    VERIFICA(!lt->mutuas.IndexOf(this) && "!PtrLT02->mutuas.IndexOf(this)");
  lt->mutuas.add(this);
  guarda(lt, mnovo.get());
  montagrupo();
  return true;
}

void MUTUA::montagrupo()
{
  GRPMUT *g = grupo_;
  for (LT *l : {lt1_, lt2_})
    if (!g && l && l->mutuas.n > 0)
      g = l->mutuas[1]->grupo_;
  if (!g) {
    AREA *a = arearaiz(lt1_);
    if (!a && !lt1_)
      a = arearaiz(lt2_);
    g = new GRPMUT(a);
  }
  g->addmutua(this);
  for (LT *l : {lt1_, lt2_})
    if (l && l->mutuas.n > 0) {
      GRPMUT *p = l->mutuas[1]->grupo_;
      if (p && p != grupo_)
        p->funde(grupo_);
    }
}

void MUTUA::setinvrs(int flag)
{
  unsigned char v = flag ? 1 : 0;
  if (v == invrs_)
    return;
  notifica(0, static_cast<DEVICE *>(this), "ALTERADO SENTIDO DE MUTUA");
  invrs_ = v;
  if (grupo_)
    grupo_->altera();
}

// ---- GRPMUT -----------------------------------------------------------------------------------------

GRPMUT::GRPMUT(AREA *area)
{
  if (area)
    area->addgrpmut(this);
}

GRPMUT::~GRPMUT()
{
  for (MUTUA *m : lista_)
    m->grupo_ = nullptr;
  lista_.clear();
  if (area_)
    area_->delgrpmut(this);
  area_ = nullptr;
}

void GRPMUT::altera()
{
  montado_ = 0;
  if (area_)
    area_->invalidatopologia();
}

int GRPMUT::addmutua(MUTUA *m)
{
  if (!m)
    return 0;
  if (m->grupo_ != this) {
    // A coupling belongs to one group at a time.
    if (m->grupo_)
      m->grupo_->delmutua(m);
    lista_.add(m);
    m->grupo_ = this;
  }
  altera();
  return 1;
}

bool GRPMUT::delmutua(MUTUA *m)
{
  if (!m || m->grupo_ != this || !lista_.remove(m))
    return false;
  m->grupo_ = nullptr;
  altera();
  return true;
}

// The couplings keep their order; a coupling's group tells in constant time whether it is here.
void GRPMUT::funde(GRPMUT *outro)
{
  if (!outro || outro == this)
    return;
  lista_.setcapacidade(std::max(lista_.n + outro->lista_.n, lista_.capacidade()));
  for (MUTUA *m : outro->lista_) {
    VERIFICA(m->grupo_ != this && "!lstMutua.IndexOf(PtrMUT)");
    lista_.add(m);
    m->grupo_ = this;
  }
  montado_ = 0;
  outro->lista_.clear();
  delete outro;
  if (area_)
    area_->invalidatopologia();
}

size_t GRPMUT::assinatura(const List<LT *> &linhas) const
{
  size_t h = (size_t)linhas.n;
  for (LT *l : linhas) {
    mistura(h, std::hash<const void *>()(l));
    mistura(h, marca(l));
  }
  for (MUTUA *m : lista_) {
    mistura(h, std::hash<const void *>()(m));
    mistura(h, m->invrs_);
    mistura(h, marca(m));
  }
  return h;
}

namespace
{
// Names of the upper triangle of a 3x3 block with its phases (row, column); the lower triangle
// mirrors it.
struct Elem {
  const char *fase;
  int p, q;
};
const Elem TRIANG[] = {{"aa", 1, 1}, {"ab", 1, 2}, {"ac", 1, 3}, {"bb", 2, 2}, {"bc", 2, 3}, {"cc", 3, 3}};

std::string nome(const char *prefixo, const char *fase)
{
  return std::string(prefixo) + fase;
}

// Self block of a line: sequence data, phase data, or zero.
void blocolinha(MODEL *m, Mat<complex> &Z, Mat<double> &B, int v)
{
  if (tem(m, "Rpos") && tem(m, "Xpos") && tem(m, "Bpos")) {
    complex zp = impedancia(m, "Rpos", "Xpos");
    complex z0 = impedancia(m, "Rzer", "Xzer");
    complex zs = (2.0 * zp + z0) / 3.0, zm = (z0 - zp) / 3.0;
    double bp = m->valor("Bpos"), b0 = m->valor("Bzer");
    double bs = (2.0 * bp + b0) / 3.0, bm = (b0 - bp) / 3.0;
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q) {
        Z(v + p, v + q) = p == q ? zs : zm;
        B(v + p, v + q) = p == q ? bs : bm;
      }
  } else if (tem(m, "Raa") && tem(m, "Xaa") && tem(m, "Baa")) {
    for (const Elem &e : TRIANG) {
      complex z = impedancia(m, nome("R", e.fase).c_str(), nome("X", e.fase).c_str());
      double b = m->valor(nome("B", e.fase).c_str());
      Z(v + e.p, v + e.q) = Z(v + e.q, v + e.p) = z;
      B(v + e.p, v + e.q) = B(v + e.q, v + e.p) = b;
    }
  }
}

// A user coupling's mutual impedances added to the blocks (i, j) and (j, i), each entry to its own
// previous value, so that couplings on the same pair sum.
void blocomutua(MODEL *m, double s, Mat<complex> &Z, int v, int w)
{
  complex M[4][4] = {};
  if (tem(m, "Rmutzer") && tem(m, "Xmutzer")) {
    complex zp = impedancia(m, "Rmutpos", "Xmutpos");
    complex z0 = impedancia(m, "Rmutzer", "Xmutzer");
    for (int p = 1; p <= 3; ++p)
      for (int q = 1; q <= 3; ++q)
        M[p][q] = s * (p == q ? (2.0 * zp + z0) / 3.0 : (z0 - zp) / 3.0);
  } else if (tem(m, "Rmutaa") && tem(m, "Xmutaa")) {
    for (const Elem &e : TRIANG)
      M[e.p][e.q] = M[e.q][e.p] = s * impedancia(m, nome("Rmut", e.fase).c_str(), nome("Xmut", e.fase).c_str());
  } else {
    return;
  }
  for (int p = 1; p <= 3; ++p)
    for (int q = 1; q <= 3; ++q) {
      Z(w + p, v + q) += M[p][q];
      Z(v + p, w + q) += M[p][q];
    }
}

void setadmt(MODEL *m, const std::string &g, const std::string &b, complex y)
{
  m->setvalor(g.c_str(), y.real(), nullptr);
  m->setvalor(b.c_str(), y.imag(), nullptr);
}
} // namespace

// Builds are run from one thread at a time.
static unsigned long epocaatual = 1;

void GRPMUT::novaepoca()
{
  ++epocaatual;
}

void GRPMUT::monta()
{
  VERIFICA(maxmutua() && "maxmutua()");

  // 1. The lines, in order of first appearance, of the couplings whose both lines are energised.
  List<LT *> linhas;
  std::unordered_map<LT *, int> pos;
  for (MUTUA *m : lista_) {
    if (!m->lt1_ || !m->lt2_ || !energizada(m->lt1_) || !energizada(m->lt2_))
      continue;
    for (LT *l : {m->lt1_, m->lt2_})
      if (pos.emplace(l, linhas.n + 1).second)
        linhas.add(l);
  }
  if (montado_) {
    if (epoca_ == epocaatual || assinatura(linhas) == assinatura_) {
      epoca_ = epocaatual;
      return;
    }
    montado_ = 0;
  }
  const int g = linhas.n;
  if (g == 0) {
    montado_ = 1;
    assinatura_ = assinatura(linhas);
    epoca_ = epocaatual;
    return;
  }

  // 2. Self blocks; every line's model is checked before any equivalent coupling is made.
  Mat<complex> Z(3 * g, 3 * g);
  Mat<double> B(3 * g, 3 * g);
  for (int i = 1; i <= g; ++i) {
    std::unique_ptr<MODEL> m = modelolinha(linhas[i]);
    blocolinha(m.get(), Z, B, 3 * (i - 1));
  }

  // 3. The couplings of each pair of lines (i < j), in group order.
  auto par = [g](int i, int j) { return (size_t)(i - 1) * g + (j - 1); };
  std::vector<std::vector<MUTUA *>> pares((size_t)g * g);
  for (MUTUA *m : lista_) {
    auto a = pos.find(m->lt1_), b = pos.find(m->lt2_);
    if (a == pos.end() || b == pos.end() || a->second == b->second)
      continue;
    int i = std::min(a->second, b->second), j = std::max(a->second, b->second);
    pares[par(i, j)].push_back(m);
  }

  // 4. Mutual blocks of the user couplings, each model checked before anything changes.
  for (int i = 1; i <= g; ++i)
    for (int j = i + 1; j <= g; ++j)
      for (MUTUA *m : pares[par(i, j)]) {
        if (!m->usuario)
          continue;
        std::unique_ptr<MODEL> mm(m->data()->model(TAG));
        if (!mutualt(mm.get()))
          erromutua(200);
        blocomutua(mm.get(), m->invrs_ ? -1.0 : 1.0, Z, 3 * (i - 1), 3 * (j - 1));
      }

  // 5. An equivalent coupling for every pair that has none; they add no impedance.
  for (int i = 1; i <= g; ++i)
    for (int j = i + 1; j <= g; ++j) {
      std::vector<MUTUA *> &l = pares[par(i, j)];
      if (!l.empty())
        continue;
      std::unique_ptr<MODEL> mm(newmodel("MUTUA3ph#pi:seq"));
      if (!mutualt(mm.get()))
        erromutua(200);
      char buf[48];
      std::snprintf(buf, sizeof buf, "MUTUA_%u_%u", (unsigned)i, (unsigned)j);
      MUTUA *e = new MUTUA(buf, 0);
      try {
        e->setLT01(linhas[i]);
        e->setLT02(linhas[j]);
      } catch (...) {
        delete e;
        throw;
      }
      guarda(e, mm.get());
      l.push_back(e);
    }

  // 6. Y = inverse of Z.
  if (!Z.inversa())
    erromutua(300);

  // 7. Lines: series admittances and the shunt halves at each end; couplings: the transfer
  // admittance of their pair, shared equally.
  for (int i = 1; i <= g; ++i) {
    LT *lt = linhas[i];
    const int v = 3 * (i - 1);
    lt->data()->ativa(TAG);
    if (MODEL *m = lt->model()) {
      // A definition rewritten without its hidden parameters has lost the coupling flag.
      m->setvalor("MUTUA", 1.0, nullptr);
      for (const Elem &e : TRIANG) {
        setadmt(m, nome("Gser", e.fase), nome("Bser", e.fase), Z(v + e.q, v + e.p));
        complex ysh(0.0, B(v + e.q, v + e.p) / 2.0);
        setadmt(m, nome("G1", e.fase), nome("B1", e.fase), ysh);
        setadmt(m, nome("G2", e.fase), nome("B2", e.fase), ysh);
      }
      guarda(lt, m);
    }
    for (int j = i + 1; j <= g; ++j) {
      const int w = 3 * (j - 1);
      const std::vector<MUTUA *> &l = pares[par(i, j)];
      const double n = (double)l.size();
      for (MUTUA *c : l) {
        c->data()->ativa(TAG);
        MODEL *m = c->model();
        if (!m)
          continue;
        for (const Elem &e : TRIANG)
          setadmt(m, nome("Gmut", e.fase), nome("Bmut", e.fase), Z(w + e.q, v + e.p) / n);
        guarda(c, m);
      }
    }
  }
  montado_ = 1;
  assinatura_ = assinatura(linhas);
  epoca_ = epocaatual;
}
