/*
 * Implements the built-in network models: pi lines, the coupling between lines, and series
 * capacitors or reactors. A value set by name is stored, turned into the derived admittances the
 * model computes itself, and then pushed to the output block, whose wired inputs read those
 * admittances. Rows for the network equations come from that output block once its terminal is
 * chosen. One-component lines start in a compact form, a plain array of values, and expand into
 * real parameter objects as soon as a caller needs one. Positions in the parameter list follow
 * creation order, so constructors and derivation code must change together.
 */
#include "see/models/grpbuilt.h"

#include "see/models/grpdin.h"
#include "see/models/edicoes.h"
#include "see/models/grpio.h"
#include "see/models/grpnlin.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// Fault and coupling switches count as on above this.
constexpr double LIGADO = 0.0001;

// The upper triangle of a 3x3 matrix, in the order of the parameter tables.
constexpr int TRI[6][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 3}};
const char *const SUF[6] = {"aa", "ab", "ac", "bb", "bc", "cc"};
// Lower-triangle inputs of an output block and the upper-triangle element they mirror.
const char *const BAIXO[3][2] = {{"ba", "ab"}, {"ca", "ac"}, {"cb", "bc"}};

typedef Mat<complex> M3;

// Matrices are indexed from 1. The product goes into a new matrix, so a and b may be the same
// object. Operand order matters to the callers, since phase matrices need not commute.
M3 mul(const M3 &a, const M3 &b)
{
  M3 c(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      complex s = 0.0;
      for (int k = 1; k <= 3; ++k)
        s += a(i, k) * b(k, j);
      c(i, j) = s;
    }
  return c;
}

// Gives a + fb * b, so one call can add a scaled term; with the default factor of 1 it is a plain
// sum.
M3 soma(const M3 &a, const M3 &b, complex fb = 1.0)
{
  M3 c(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      c(i, j) = a(i, j) + fb * b(i, j);
  return c;
}

M3 escala(const M3 &a, complex f)
{
  M3 c(3, 3);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      c(i, j) = f * a(i, j);
  return c;
}

// Each lower-triangle input named prefix + "ba" ... reads the parameter prefix + "ab" ....
void espelha(MODEL *m, BLCOUT *saida, const char *prefixo)
{
  for (const auto &par : BAIXO) {
    std::string in = std::string(prefixo) + par[0], de = std::string(prefixo) + par[1];
    PARM *p = m->parm(de.c_str());
    VARINP *e = saida->inp(in.c_str());
    // Connecting a null counterpart does nothing, so without this check a misspelt name would
    // leave the mirrored input silently unconnected.
    VERIFICA(p && e);
    liga(p, e);
  }
}

// Keeps the data parameters of a model and puts them back when a sequence of sets fails.
class Guarda
{
public:
  // Holds pointers without owning them, so the parameters must outlive this object. Nothing is put
  // back on destruction: the caller has to call restaura on its failure path.
  explicit Guarda(const std::vector<PARM *> &ps) : ps_(ps)
  {
    for (PARM *p : ps_)
      v_.push_back(p->v);
  }
  void restaura()
  {
    for (size_t i = 0; i < ps_.size(); ++i)
      ps_[i]->setval(v_[i]);
  }

private:
  std::vector<PARM *> ps_;
  std::vector<double> v_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Base

BUILTIN::BUILTIN(const char *nome, BLCOUT *saida) : MODEL(nome, nullptr)
{
  VERIFICA(saida);
  addblc(saida, 0);
  setlib("BUILT");
}

BUILTIN::~BUILTIN() = default;

// A built-in model's results come from the blocks inside it, so calc, res and dp only satisfy the
// block contract here: they check the argument and contribute nothing.
void BUILTIN::calc(VAROUT *y)
{
  VERIFICA(y);
}

double BUILTIN::res(VAROUT *y)
{
  VERIFICA(y);
  return 0.0;
}

double BUILTIN::dp(dP *, VAROUT *y)
{
  VERIFICA(y);
  return 0.0;
}

BLCINP *BUILTIN::vtrm(int terminal)
{
  return saida ? saida->vtrm(terminal) : nullptr;
}

// All algebraic unknowns are recomputed before any differential one, and the output block comes
// last so that it sees the values of this pass. The lines, couplings and series elements below
// override this and refresh only the output block.
void BUILTIN::atualiza(int stamp, int flag)
{
  for (int i = 1; i <= vars.n(); ++i)
    if (vars[i]->e(TV_ALG))
      vars[i]->recalc(stamp, flag);
  for (int i = 1; i <= vars.n(); ++i)
    if (vars[i]->e(TV_DIF))
      vars[i]->recalc(stamp, flag);
  if (saida)
    saida->atualiza(stamp);
}

// The rows are crossed: the first takes component 2 and the second component 1, and an injetaterm
// override must follow that numbering. A model attached to no device contributes nothing. Lines,
// couplings and series elements bypass this path and use their output block's injeta.
double BUILTIN::dpinj(List<dP *> &linhas, int terminal, int filtro)
{
  if (!device())
    return 0.0;
  VERIFICA(linhas.n >= 2);
  injetaterm(linhas[1], 2, terminal, filtro);
  injetaterm(linhas[2], 1, terminal, filtro);
  return 0.0;
}

double BUILTIN::injetaterm(dP *, int, int, int)
{
  return 0.0;
}

void BUILTIN::setintegr(int metodo, double passo)
{
  for (BLC *b : blcs)
    if (dynamic_cast<BLCDIN *>(b))
      b->setintegr(metodo, passo);
}

// Values other than 0 and 1 are ignored, so the integrators keep their present mode.
void BUILTIN::setmodoz(int on)
{
  if (on != 0 && on != 1)
    return;
  for (BLC *b : blcs)
    if (dynamic_cast<zINTEGRD *>(b))
      b->setmodoz(on);
}

// Returns how many limiters count as active after the call. Dead bands are switched as well but
// left out of the count. A value other than 0 or 1 leaves the flags alone, so such a call merely
// counts.
int BUILTIN::setlimites(int on)
{
  int n = 0;
  for (BLC *b : blcs) {
    if (dynamic_cast<LIMIT *>(b))
      n += b->setlimites(on);
    else if (dynamic_cast<DEADBAND *>(b))
      b->setlimites(on);
  }
  return n;
}

int BUILTIN::inicializa()
{
  status_ = 0;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Compact form

namespace
{
std::atomic<long> nestruturados{0};
} // namespace

// Gives the one shared record for a pair of tables, creating it on first use. Pairs are compared
// by address, not content, so the tables must be static data that stays in place. The returned
// pointer stays valid because list nodes never move, which also lets each thread keep its last
// answer and skip the lock.
const BUILTIN::FORMA *BUILTIN::forma(const Parametro *tabela, const signed char *entradas)
{
  // A few kinds of model: each thread remembers the last pair it asked for.
  thread_local const FORMA *ultima = nullptr;
  if (ultima && ultima->tabela == tabela && ultima->entradas == entradas)
    return ultima;
  struct FORMAS {
    std::mutex m;
    std::list<FORMA> l; // never moved
  };
  // Never destroyed: models may outlive static destruction.
  static FORMAS *formas = new FORMAS;
  std::lock_guard<std::mutex> trava(formas->m);
  for (const FORMA &f : formas->l)
    if (f.tabela == tabela && f.entradas == entradas)
      return ultima = &f;
  formas->l.push_back({tabela, entradas});
  return ultima = &formas->l.back();
}

// Puts a newly built model in compact form: the defaults are copied into an array inside the
// object and the output block reads them there through the input map. It must run before any
// parameter or output input exists. The count has to fit one byte, and the array must lie less
// than 64 KiB past the object's start, because its offset is kept in 16 bits.
void BUILTIN::compacta(const Parametro *tabela, int n, double *valores, const signed char *entradas)
{
  VERIFICA(tabela && valores && entradas && n > 0 && n <= 255 && parms.n() == 0 && saida->ninp() == 0);
  const ptrdiff_t off = reinterpret_cast<char *>(valores) - reinterpret_cast<char *>(this);
  VERIFICA(off > 0 && off < 65536);
  forma_ = forma(tabela, entradas);
  offval_ = (uint16_t)off;
  nparms_ = (unsigned char)n;
  for (int i = 0; i < n; ++i)
    val()[i] = tabela[i].valor;
  compacto_ = true;
  saida->setfixos(val(), forma_->entradas);
}

long BUILTIN::estruturados()
{
  return nestruturados.load(std::memory_order_relaxed);
}

int BUILTIN::indicecompacto(const char *nome) const
{
  if (!compacto_ || !nome)
    return -1;
  for (int i = 0; i < nparms_; ++i)
    if (std::strcmp(forma_->tabela[i].nome, nome) == 0)
      return i;
  return -1;
}

// Finds where a named value is to be written. A compact model asked without a unit answers with
// the index i and a null p. Giving a unit expands the model, since the array holds no units, and
// the answer is then p with i at -1. False means the name is unknown; a compact model then stays
// compact.
bool BUILTIN::destino(const char *nome, const char *unid, int &i, PARM *&p)
{
  i = -1;
  p = nullptr;
  if (compacto()) {
    i = indicecompacto(nome);
    if (i < 0)
      return false;
    if (!unid)
      return true;
    estrutura();
    i = -1;
  }
  p = parm(nome);
  return p != nullptr;
}

// For each input of the series output block, the table index of the parameter it reads, or -1 for
// none. Inputs 1 and 2 read entries 3 and 4 (Gser, Bser), inputs 5 and 6 read G1 and B1, and
// inputs 9 and 10 read G2 and B2.
const signed char BUILTIN::ENTRADASSERIE[10] = {3, 4, -1, -1, 5, 6, -1, -1, 7, 8};

// Turns a compact model into one with real inputs and parameters, keeping current and saved
// values. Nothing later turns it back, because compacta requires an empty parameter list.
// Accessors that hand out or accept parameters, inputs or blocks call this first, so asking for a
// pointer is enough to expand a model.
void BUILTIN::estrutura()
{
  if (!compacto_)
    return;
  // Cleared before anything is created: the parameters below go through addparm, which calls
  // estrutura again and must find nothing left to do.
  compacto_ = false;
  nestruturados.fetch_add(1, std::memory_order_relaxed);
  // The inputs go into the name index as they are made (renamed after the parameter they read
  // where the names differ), before the parameters wired to them.
  if (auto *s = dynamic_cast<oSERIE *>(saida))
    s->criaentradas();
  else
    static_cast<oSHUNT *>(saida)->criaentradas();
  for (int k = 1; k <= saida->ninp(); ++k)
    if (forma_->entradas[k - 1] >= 0 && std::strcmp(saida->inp(k)->name(), forma_->tabela[forma_->entradas[k - 1]].nome) != 0)
      saida->inp(k)->setname(forma_->tabela[forma_->entradas[k - 1]].nome);
  for (int i = 0; i < nparms_; ++i) {
    const Parametro &d = forma_->tabela[i];
    PARM *p = d.tipo == DADO       ? dado(d.nome, val()[i], d.unid)
              : d.tipo == DERIVADO ? derivado(d.nome)
                                   : oculto(d.nome, 0.0);
    // Written straight into the field, without setval, because these are the values the model
    // already held and nothing has to be propagated.
    p->v = val()[i];
    if (salvou_ == SALVOU_COPIA)
      p->vsalvo = salvo_[i];
    else if (salvou_ == SALVOU_IGUAL)
      p->vsalvo = val()[i];
  }
  EDICOES::marca();
  parms.setcapacidade(parms.n());
  salvo_.reset();
  salvou_ = SALVOU_NADA;
  // Confirms that wiring by name gave the same connections as the compact map. Table indices start
  // at 0 and parameter positions at 1, hence the + 1.
  for (int k = 1; k <= saida->ninp(); ++k)
    VERIFICA(forma_->entradas[k - 1] < 0 ? !saida->inp(k)->ptrcnx
                                  : saida->inp(k)->ptrcnx == parms[forma_->entradas[k - 1] + 1]);
}

// The array is allocated at the first copy and reused by later ones, so models that are never
// changed after salva pay nothing for it.
void BUILTIN::guardasalvo()
{
  if (!salvo_)
    salvo_.reset(new double[nparms_]);
  std::copy(val(), val() + nparms_, salvo_.get());
  salvou_ = SALVOU_COPIA;
}

// The position starts at 1 in both forms, so derivation code can write by position without knowing
// which form the model is in.
void BUILTIN::poe(int i, double x)
{
  if (compacto_)
    valores()[i - 1] = x;
  else
    parms[i]->setval(x);
}

// A compact model answers 0.0 for a name it does not have, so a switch it lacks reads as off.
double BUILTIN::valor(const char *nome)
{
  if (compacto_) {
    int i = indicecompacto(nome);
    return i >= 0 ? val()[i] : 0.0;
  }
  return GRP::valor(nome);
}

int BUILTIN::maxparm()
{
  estrutura();
  return MODEL::maxparm();
}
PARM *BUILTIN::parm(int i)
{
  estrutura();
  return MODEL::parm(i);
}
PARM *BUILTIN::parm(const char *nome)
{
  // Names the model does not have are asked of many models (a line's transfer factors): none.
  if (compacto_ && !owner && indicecompacto(nome) < 0)
    return nullptr;
  estrutura();
  return MODEL::parm(nome);
}
PARM *BUILTIN::findparm(const char *nome)
{
  if (compacto_ && indicecompacto(nome) < 0)
    return nullptr;
  estrutura();
  return MODEL::findparm(nome);
}
REF *BUILTIN::findref(const char *nome)
{
  // A compact model has no references.
  if (compacto_)
    return nullptr;
  return MODEL::findref(nome);
}
VARINP *BUILTIN::findinp(const char *nome)
{
  estrutura();
  return MODEL::findinp(nome);
}
VAROUT *BUILTIN::findout(const char *nome)
{
  estrutura();
  return MODEL::findout(nome);
}
PARM *BUILTIN::addparm(PARM *p, int liga)
{
  estrutura();
  return MODEL::addparm(p, liga);
}
BLC *BUILTIN::addblc(BLC *b, int liga)
{
  estrutura();
  return MODEL::addblc(b, liga);
}
bool BUILTIN::delblc(BLC *b)
{
  estrutura();
  return MODEL::delblc(b);
}

void BUILTIN::salva()
{
  if (compacto_) {
    // A copy made before (the values changed after an earlier salva) is written again; else
    // the values stand for themselves until the first change (valores).
    if (salvo_)
      guardasalvo();
    else
      salvou_ = SALVOU_IGUAL;
  }
  MODEL::salva();
}

void BUILTIN::restaura()
{
  // As the parameters' saved values, 0 before any salva.
  if (compacto_) {
    // With SALVOU_IGUAL there is nothing to copy: the values have not changed since salva and are
    // themselves the saved ones.
    if (salvou_ == SALVOU_COPIA)
      std::copy(salvo_.get(), salvo_.get() + nparms_, val());
    else if (salvou_ == SALVOU_NADA)
      std::fill(val(), val() + nparms_, 0.0);
  }
  MODEL::restaura();
}

bool BUILTIN::carregavalor(const char *nome, double x)
{
  if (indicecompacto(nome) >= 0) {
    // Goes through the model's own setvalor, so the derived values follow each loaded value.
    setvalor(nome, x, nullptr);
    return true;
  }
  return MODEL::carregavalor(nome, x);
}

// Creates a user-visible data parameter. It is not wired to the output block, which reads the
// derived values instead.
PARM *BUILTIN::dado(const char *nome, double valor, const char *unid)
{
  PARM *p = addparm(new PARM(nome, valor, 1), 0);
  p->setunid(unid);
  return p;
}

// Creates a result the model computes: wired by name to the matching output input, hidden from the
// data list and closed to disturbance events.
PARM *BUILTIN::derivado(const char *nome)
{
  PARM *p = addparm(new PARM(nome, 0.0, 1), 1);
  p->lista = 0;
  p->modificavel = 0;
  return p;
}

// Creates an internal switch or fault datum: hidden and closed to events like a derived parameter,
// but wired to nothing.
PARM *BUILTIN::oculto(const char *nome, double valor)
{
  PARM *p = addparm(new PARM(nome, valor, 1), 0);
  p->lista = 0;
  p->modificavel = 0;
  return p;
}

void BUILTIN::poe(const char *nome, double valor)
{
  PARM *p = parm(nome);
  VERIFICA(p);
  p->setval(valor);
}

void BUILTIN::avisa(const char *texto)
{
  if (notificamsg)
    notificamsg(1, "DEVICE", topo()->device(), texto);
}

// Measures first and prints second, so a number of any length fits. For example, 0.1 measures 8
// characters and gives "0.100000".
std::string BUILTIN::numero(double valor)
{
  int n = std::snprintf(nullptr, 0, "%f", valor);
  std::string s(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0)
    std::snprintf(s.data(), s.size() + 1, "%f", valor);
  return s;
}

void BUILTIN::avisainvalido(const char *nome, double valor)
{
  if (!notificamsg)
    return;
  std::string t = "VALOR INVALIDO PARA O PARAMETRO \"";
  t += nome;
  t += "\": ";
  t += numero(valor);
  avisa(t.c_str());
}

const char *textoerrobuiltin(int codigo)
{
  switch (codigo) {
  case 100:
    return "Modelo de linha possui matriz de impedancias serie singular: [BUILTIN]:";
  case 200:
    return "Correcao hiperbolica para modelo ABC de linha nao implementado: [BUILTIN]:";
  case 101:
    return "MODELO DE LINHA POSSUI IMPEDÂNCIA SERIE NULA: [BUILTIN]:";
  case 102:
    return "ERRO CALCULANDO CURTO-CIRCUITO NA LINHA: [BUILTIN]:";
  case 103:
    return "Curto-circuito em linha com acoplamento mutuo nao implementado: [BUILTIN]:";
  case 104:
    return "Posicao de curto-circuito na linha deve estar entre 0 e 1 (exclusive): [BUILTIN]:";
  default:
    return "";
  }
}

void errobuiltin(int codigo, const MODEL *m)
{
  std::string s = textoerrobuiltin(codigo);
  s += "\n";
  MODEL::descreve(m, &s);
  throw EXCEPTION(s);
}

// ---------------------------------------------------------------------------------------------
// Line pi model

namespace
{

const char *idlinha(const char *raiz, int model, int seq)
{
  static const char *const ids[2][3] = {{"LT#pi", "LT3ph#pi:seq", "LT3ph#pi"},
                                        {"RAMAL#pi", "RAMAL3ph#pi:seq", "RAMAL3ph#pi"}};
  int r = std::strcmp(raiz, "RAMAL") == 0 ? 1 : 0;
  return ids[r][model != MOD_PHASES ? 0 : seq ? 1 : 2];
}

// Phase-form data in creation order: the series impedance's upper triangle, then the shunt's.
const char *const DADOSABC[18] = {"Raa", "Xaa", "Rab", "Xab", "Rac", "Xac", "Rbb", "Xbb", "Rbc",
                                  "Xbc", "Rcc", "Xcc", "Baa", "Bab", "Bac", "Bbb", "Bbc", "Bcc"};
const char *const DADOSSEQ[6] = {"Rpos", "Xpos", "Bpos", "Rzer", "Xzer", "Bzer"};

} // namespace

namespace
{

// The one-component line's parameters in creation order.
const BUILTIN::Parametro PARMSLINHA[13] = {{"R", 0.0, "%", BUILTIN::DADO},
                                           {"X", 0.1, "%", BUILTIN::DADO},
                                           {"B", 0.0, "%", BUILTIN::DADO},
                                           {"Gser", 0.0, nullptr, BUILTIN::DERIVADO},
                                           {"Bser", 0.0, nullptr, BUILTIN::DERIVADO},
                                           {"G1", 0.0, nullptr, BUILTIN::DERIVADO},
                                           {"B1", 0.0, nullptr, BUILTIN::DERIVADO},
                                           {"G2", 0.0, nullptr, BUILTIN::DERIVADO},
                                           {"B2", 0.0, nullptr, BUILTIN::DERIVADO},
                                           {"CCGg", 0.0, nullptr, BUILTIN::OCULTO},
                                           {"CCBg", 0.0, nullptr, BUILTIN::OCULTO},
                                           {"CCapl", 0.0, nullptr, BUILTIN::OCULTO},
                                           {"CCpos", 0.0, nullptr, BUILTIN::OCULTO}};

} // namespace

// A one-component line starts compact and returns at once; the sequence and phase forms create
// real parameters straight away. Their order is relied on by position elsewhere: MUTUA, then the 6
// or 18 data, then the 36 derived admittances, then the fault data.
LTpi::LTpi(int model, int seq)
    : BUILTIN("", new oSERIE("OUT", 2, 2, model, model == MOD_PHASES)), seq_(seq ? 1 : 0)
{
  setname(idlinha("LT", model, seq));
  if (model != MOD_PHASES) {
    compacta(PARMSLINHA, 13, val_, ENTRADASSERIE);
    return;
  }
  oculto("MUTUA", 0.0);
  if (seq_) {
    for (const char *n : DADOSSEQ)
      dado(n, n[0] == 'X' ? 0.1 : 0.0, "%");
  } else {
    // Only the self reactances start at 0.1. Mutual terms start at zero, so the default impedance
    // matrix is diagonal and can be inverted.
    for (const char *n : DADOSABC)
      dado(n, (n[0] == 'X' && n[1] == n[2]) ? 0.1 : 0.0, "%");
  }
  // Creates G and B alternately, 12 per group, in the order series, terminal 1, terminal 2.
  // deriva3 computes its target positions from this layout.
  for (const char *pre : {"ser", "1", "2"})
    for (const char *s : SUF) {
      derivado((std::string("G") + pre + s).c_str());
      derivado((std::string("B") + pre + s).c_str());
    }
  for (const char *n : {"CCGg", "CCBg", "CCGa", "CCBa", "CCGb", "CCBb", "CCGc", "CCBc", "CCapl", "CCpos"})
    oculto(n, 0.0);
  for (const char *pre : {"Gser", "Bser", "G1", "B1", "G2", "B2"})
    espelha(this, saida, pre);
  parms.setcapacidade(parms.n());
}

LTpi::~LTpi() = default;

// Stores one value, recomputes the admittances and refreshes the output block. If the derivation
// fails, the old value is put back and the error passed on. Returns null in every case, also for
// an unknown name, since a line has no unknown to hand back.
VARMDL *LTpi::setvalor(const char *nome, double x, const char *unid)
{
  int i;
  PARM *p;
  if (!destino(nome, unid, i, p))
    return nullptr;
  if (i >= 0) {
    const double antes = val_[i];
    // Called before the write for its effect on the saved state: after a salva the values double
    // as the saved ones until the first change.
    valores();
    val_[i] = x;
    try {
      deriva1();
    } catch (...) {
      // Restoring this one value is enough, because deriva1 raises its errors before it writes any
      // derived value.
      val_[i] = antes;
      throw;
    }
    atualiza(0, 0);
    return nullptr;
  }
  double antes = p->v;
  std::string uantes = p->unid();
  GRP::setvalor(nome, x, unid);
  try {
    bool acoplado = valor("MUTUA") > LIGADO;
    bool falta = valor("CCapl") > LIGADO;
    // The coupling-group computation knows nothing of a fault point: refuse rather than ignore.
    if (acoplado && falta)
      errobuiltin(103, this);
    // With MUTUA on, the derived admittances are left alone, since the coupling-group computation
    // is responsible for them.
    if (!acoplado)
      deriva();
  } catch (...) {
    p->setval(antes);
    p->setunid(uantes.c_str());
    throw;
  }
  atualiza(0, 0);
  return nullptr;
}

void LTpi::deriva()
{
  if (model3ph() == MOD_PHASES)
    deriva3();
  else
    deriva1();
}

// Computes the pi admittances from R, X and B, with half the shunt at each end. With R = 0, X =
// 0.1 and B = 0.2 this gives Bser = -10 and B1 = B2 = 0.1. All checks come before the first write,
// and setvalor relies on that to undo a failed change.
void LTpi::deriva1()
{
  complex Z(pos(1), pos(2));
  complex Ysh(0.0, pos(3) / 2.0);
  if (std::abs(Z) == 0.0)
    errobuiltin(101, this);
  complex Y = 1.0 / Z, Ys = Y, Y1 = Ysh, Y2 = Ysh;
  if (valor("CCapl") > LIGADO) {
    double p = valor("CCpos");
    // Written as a negated range test so that a NaN position is refused too.
    if (!(p > 0.0 && p < 1.0))
      errobuiltin(104, this);
    complex Yf(valor("CCGg"), valor("CCBg"));
    // The fault point is an extra node joined to the terminals by Y/p and Y/(1-p), and this is its
    // total admittance; eliminating it leaves an equivalent pi. With Y = -10j, p = 0.5, no shunt
    // and Yf = -40j, den is -80j, Ys becomes -5j, and Y1 and Y2 become -10j each. With Yf = 0, Ys
    // returns to -10j.
    complex den = Y / (p * (1.0 - p)) + Ysh + Yf;
    if (den == 0.0)
      errobuiltin(102, this);
    complex Zt = 1.0 / den;
    Ys = (Y / p) * (Y / (1.0 - p)) * Zt;
    Y1 = p * Ysh + (Ysh + Yf) * Zt * Y / p;
    Y2 = (1.0 - p) * Ysh + (Ysh + Yf) * Zt * Y / (1.0 - p);
  }
  // Gser, Bser, G1, B1, G2, B2 follow the data.
  poe(4, Ys.real());
  poe(5, Ys.imag());
  poe(6, Y1.real());
  poe(7, Y1.imag());
  poe(8, Y2.real());
  poe(9, Y2.imag());
}

// The three-phase counterpart of deriva1: builds the full symmetric 3x3 matrices, inverts the
// series impedance, eliminates a fault point if one is applied, and stores upper triangles only.
// The lower-triangle inputs of the output block mirror those parameters.
void LTpi::deriva3()
{
  M3 Z(3, 3), Ysh(3, 3);
  int nd;
  if (seq_) {
    nd = 6;
    complex Zp(pos(2), pos(3)), Z0(pos(5), pos(6));
    complex Yp(0.0, pos(4) / 2.0), Y0(0.0, pos(7) / 2.0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        // Sequence data describe a balanced line. With Zp = 0.1j and Z0 = 0.4j, the diagonal is
        // 0.2j and the mutual terms 0.1j; their difference gives Zp back, and the diagonal plus
        // twice the mutual gives Z0.
        Z(i, j) = i == j ? (2.0 * Zp + Z0) / 3.0 : (Z0 - Zp) / 3.0;
        Ysh(i, j) = i == j ? (2.0 * Yp + Y0) / 3.0 : (Y0 - Yp) / 3.0;
      }
  } else {
    nd = 18;
    for (int k = 0; k < 6; ++k) {
      int i = TRI[k][0], j = TRI[k][1];
      Z(i, j) = Z(j, i) = complex(pos(2 + 2 * k), pos(3 + 2 * k));
      Ysh(i, j) = Ysh(j, i) = complex(0.0, pos(14 + k) / 2.0);
    }
  }
  M3 Yser = Z;
  if (!Yser.inversa())
    errobuiltin(100, this);
  M3 Ys = Yser, Y1 = Ysh, Y2 = Ysh;
  if (valor("CCapl") > LIGADO) {
    double p = valor("CCpos");
    if (!(p > 0.0 && p < 1.0))
      errobuiltin(104, this);
    // A star of phase admittances whose common point reaches ground through Yg.
    complex Yi[3] = {
        {valor("CCGa"), valor("CCBa")}, {valor("CCGb"), valor("CCBb")}, {valor("CCGc"), valor("CCBc")}};
    complex Yg(valor("CCGg"), valor("CCBg"));
    // Eliminating the star point divides by the sum of its branches. If the sum is zero while a
    // phase branch is not, the star has no equivalent and the fault is refused. With only phase a
    // and ground present, the result is Ya and Yg in series, Ya * Yg / (Ya + Yg).
    complex S = Yi[0] + Yi[1] + Yi[2] + Yg;
    M3 Yf(3, 3);
    if (S != 0.0) {
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          Yf(i, j) = i == j ? Yi[i - 1] * (S - Yi[i - 1]) / S : -Yi[i - 1] * Yi[j - 1] / S;
    } else if (Yi[0] != 0.0 || Yi[1] != 0.0 || Yi[2] != 0.0) {
      errobuiltin(102, this);
    }
    double pq = p * (1.0 - p);
    // Same elimination as in deriva1 with matrices: the node's admittance is Ysh + Yf plus the
    // series admittance over p(1-p), since 1/p + 1/(1-p) equals 1/(p(1-p)).
    M3 Zt = soma(soma(Ysh, Yf), Yser, 1.0 / pq);
    if (!Zt.inversa())
      errobuiltin(102, this);
    M3 YZ = mul(Yser, Zt);
    M3 YZsh = mul(YZ, soma(Ysh, Yf));
    Ys = escala(mul(YZ, Yser), 1.0 / pq);
    Y1 = soma(escala(YZsh, 1.0 / p), Ysh, p);
    Y2 = soma(escala(YZsh, 1.0 / (1.0 - p)), Ysh, 1.0 - p);
  }
  // Derived parameters follow the data: series, then terminal 1, then terminal 2.
  int i0 = 2 + nd;
  const M3 *ms[3] = {&Ys, &Y1, &Y2};
  for (int m = 0; m < 3; ++m)
    for (int k = 0; k < 6; ++k) {
      complex y = (*ms[m])(TRI[k][0], TRI[k][1]);
      parms[i0 + 12 * m + 2 * k]->setval(y.real());
      parms[i0 + 12 * m + 2 * k + 1]->setval(y.imag());
    }
}

void LTpi::atualiza(int stamp, int)
{
  if (saida)
    saida->atualiza(stamp);
}

double LTpi::dpinj(List<dP *> &linhas, int terminal, int filtro)
{
  // The output block keeps the chosen terminal as state, so it must be set right before the rows
  // are filled.
  saida->setterm(terminal);
  return saida->injeta(linhas, filtro);
}

int LTpi::inicializa()
{
  atualiza(0, 0);
  status_ = 0;
  return 0;
}

// Gives the series impedance and total shunt admittance of a stretch x of a line whose
// whole-length pi is Z and Y. The hyperbolic form recovers the propagation angle and
// characteristic impedance from the pi; x = 1 gives Z and Y back. A negligible Y falls back to
// proportional scaling, which also avoids dividing by a zero sinh. The caller must exclude Z = 0
// in the hyperbolic case.
void escalapi(complex Z, complex Y, double x, bool hiperbolico, complex *Zx, complex *Yx)
{
  if (!hiperbolico || std::abs(Y) <= 1e-8) {
    *Zx = x * Z;
    *Yx = x * Y;
    return;
  }
  complex w = 1.0 + Z * Y / 2.0;      // cosh θ
  complex s = std::sqrt(w * w - 1.0); // sinh θ
  complex th = std::log(s + std::sqrt(s * s + 1.0));
  complex Zc = Z / s;
  *Zx = Zc * std::sinh(x * th);
  *Yx = 2.0 * std::tanh(x * th / 2.0) / Zc;
}

// Rescales the line data to a fraction x of its length. Returns false, leaving the data unchanged,
// when x is not positive or a fault is applied. If any step fails, all data return to their former
// values before the error goes on.
bool LTpi::secciona(double x, bool hiperbolico)
{
  if (!(x > 0.0))
    return false;
  estrutura();
  if (valor("CCapl") > LIGADO)
    return false;
  // Pairs (series impedance, shunt susceptance) as stored, positions of R, X, B.
  auto par = [&](int r, int xx, int b, complex *Zx, double *Bx) {
    complex Z(pos(r), pos(xx)), Y(0.0, pos(b)), Yx;
    // A zero impedance has no characteristic impedance to scale with.
    if (hiperbolico && std::abs(Y) > 1e-8 && std::abs(Z) == 0.0)
      errobuiltin(101, this);
    // Only the imaginary part of the scaled shunt is kept, because the line has no parameter for a
    // shunt conductance.
    escalapi(Z, Y, x, hiperbolico, Zx, &Yx);
    *Bx = Yx.imag();
  };
  std::vector<PARM *> dados;
  int nd = model3ph() != MOD_PHASES ? 3 : seq_ ? 6 : 18;
  int i0 = model3ph() != MOD_PHASES ? 1 : 2;
  for (int i = 0; i < nd; ++i)
    dados.push_back(parms[i0 + i]);
  Guarda guarda(dados);
  try {
    if (model3ph() != MOD_PHASES) {
      complex Zx;
      double Bx;
      par(1, 2, 3, &Zx, &Bx);
      GRP::setvalor("R", Zx.real(), nullptr);
      GRP::setvalor("X", Zx.imag(), nullptr);
      // The earlier values go in through GRP::setvalor, which skips this class's derivation. Only
      // the last one uses the line's own setvalor, so the admittances are derived once, from a
      // complete set. The other two forms follow the same pattern.
      setvalor("B", Bx, nullptr);
    } else if (seq_) {
      complex Zp, Z0;
      double Bp, B0;
      par(2, 3, 4, &Zp, &Bp);
      par(5, 6, 7, &Z0, &B0);
      GRP::setvalor("Rpos", Zp.real(), nullptr);
      GRP::setvalor("Xpos", Zp.imag(), nullptr);
      GRP::setvalor("Bpos", Bp, nullptr);
      GRP::setvalor("Rzer", Z0.real(), nullptr);
      GRP::setvalor("Xzer", Z0.imag(), nullptr);
      setvalor("Bzer", B0, nullptr);
    } else {
      // Hyperbolic scaling is refused for phase data with a noticeable self shunt. Without one,
      // proportional scaling is used even when the hyperbolic form was asked for.
      if (hiperbolico && (std::fabs(valor("Baa")) > 1e-8 || std::fabs(valor("Bbb")) > 1e-8 ||
                          std::fabs(valor("Bcc")) > 1e-8))
        errobuiltin(200, this);
      static const char *const ordem[18] = {"Raa", "Xaa", "Baa", "Rab", "Xab", "Bab", "Rac", "Xac", "Bac",
                                            "Rbb", "Xbb", "Bbb", "Rbc", "Xbc", "Bbc", "Rcc", "Xcc", "Bcc"};
      double novo[18];
      for (int i = 0; i < 18; ++i)
        novo[i] = x * valor(ordem[i]);
      for (int i = 0; i < 17; ++i)
        GRP::setvalor(ordem[i], novo[i], nullptr);
      setvalor(ordem[17], novo[17], nullptr);
    }
  } catch (...) {
    guarda.restaura();
    throw;
  }
  return true;
}

RAMALpi::RAMALpi(int model, int seq) : LTpi(model, seq)
{
  setname(idlinha("RAMAL", model, seq));
}

// ---------------------------------------------------------------------------------------------
// Mutual coupling

MUTUAlt::MUTUAlt(int model, int seq) : BUILTIN("", new oMUTUA("OUT", 1, model)), seq_(seq ? 1 : 0)
{
  // The impedance data are created first, from position 1, because secciona finds them by
  // position. Unlike the three-phase line, there is no switch ahead of them.
  if (model != MOD_PHASES) {
    setname("MUTUA#pi");
    dado("Rmut", 0.0, "%");
    dado("Xmut", 0.0, "%");
    derivado("Gmut");
    derivado("Bmut");
  } else {
    setname(seq_ ? "MUTUA3ph#pi:seq" : "MUTUA3ph#pi");
    if (seq_) {
      for (const char *n : {"Rmutpos", "Xmutpos", "Rmutzer", "Xmutzer"})
        dado(n, 0.0, "%");
    } else {
      for (const char *s : SUF) {
        dado((std::string("Rmut") + s).c_str(), 0.0, "%");
        dado((std::string("Xmut") + s).c_str(), 0.0, "%");
      }
    }
    for (const char *s : SUF) {
      derivado((std::string("Gmut") + s).c_str());
      derivado((std::string("Bmut") + s).c_str());
    }
  }
  dado("I1", 0.0, "%");
  dado("F1", 1.0, "%");
  dado("I2", 0.0, "%");
  dado("F2", 1.0, "%");
  if (model == MOD_PHASES) {
    espelha(this, saida, "Gmut");
    espelha(this, saida, "Bmut");
  }
  parms.setcapacidade(parms.n());
}

MUTUAlt::~MUTUAlt() = default;

// Stores the value and refreshes the output block; the derived Gmut and Bmut are not recomputed by
// this method.
VARMDL *MUTUAlt::setvalor(const char *nome, double x, const char *unid)
{
  if (!parm(nome))
    return nullptr;
  GRP::setvalor(nome, x, unid);
  atualiza(0, 0);
  return nullptr;
}

void MUTUAlt::atualiza(int stamp, int)
{
  if (saida)
    saida->atualiza(stamp);
}

double MUTUAlt::dpinj(List<dP *> &linhas, int terminal, int filtro)
{
  saida->setterm(terminal);
  return saida->injeta(linhas, filtro);
}

int MUTUAlt::inicializa()
{
  atualiza(0, 0);
  status_ = 0;
  return 0;
}

// Scales the mutual impedances in proportion to x and leaves I1, F1, I2 and F2 as they are. The
// last value goes through setvalor, so the output block is refreshed once, after all are in place.
bool MUTUAlt::secciona(double x)
{
  if (!(x > 0.0))
    return false;
  int nd = model3ph() != MOD_PHASES ? 2 : seq_ ? 4 : 12;
  double novo[12];
  for (int i = 1; i <= nd; ++i)
    novo[i - 1] = x * pos(i);
  for (int i = 1; i < nd; ++i)
    GRP::setvalor(parms[i]->name(), novo[i - 1], nullptr);
  setvalor(parms[nd]->name(), novo[nd - 1], nullptr);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Series capacitor or reactor

CAPREATser::CAPREATser(int model, int reator)
    : BUILTIN("", new oSERIE("OUT", 2, 2, model)), reator_(reator ? 1 : 0)
{
  if (model != MOD_PHASES)
    setname(reator_ ? "REATOR#ser" : "CAPACTR#ser");
  else
    setname(reator_ ? "REATOR3ph#ser" : "CAPACTR3ph#ser");
  dado(reator_ ? "Xr" : "Xc", 0.1, "%");
  if (model != MOD_PHASES) {
    derivado("Bser");
  } else {
    derivado("Bseraa");
    derivado("Bserbb");
    derivado("Bsercc");
  }
  parms.setcapacidade(parms.n());
}

CAPREATser::~CAPREATser() = default;

// Stores the reactance as a magnitude, with a warning if it was given negative, and lets the kind
// of element decide the sign of the susceptance. X = 0.1 gives +10 for a capacitor and -10 for a
// reactor.
VARMDL *CAPREATser::setvalor(const char *nome, double x, const char *unid)
{
  if (!parm(nome))
    return nullptr;
  if (x < 0.0 && notificamsg) {
    std::string t = "REATANCIA DE CAPACITOR (Xc) OU REATOR (Xr) SERIE DEVE >= 0.0: ";
    t += name();
    avisa(t.c_str());
  }
  GRP::setvalor(nome, std::fabs(x), unid);
  double X = pos(1);
  // A zero reactance would mean an infinite susceptance, so a large finite value stands in for it.
  double b = X == 0.0 ? 1e6 : 1.0 / X;
  if (reator_)
    b = -b;
  if (model3ph() != MOD_PHASES) {
    poe("Bser", b);
  } else {
    // The three phases get the same susceptance and no mutual terms are created, so the element
    // does not couple the phases.
    poe("Bseraa", b);
    poe("Bserbb", b);
    poe("Bsercc", b);
  }
  atualiza(0, 0);
  return nullptr;
}

void CAPREATser::atualiza(int stamp, int)
{
  if (saida)
    saida->atualiza(stamp);
}

double CAPREATser::dpinj(List<dP *> &linhas, int terminal, int filtro)
{
  saida->setterm(terminal);
  return saida->injeta(linhas, filtro);
}

int CAPREATser::inicializa()
{
  atualiza(0, 0);
  status_ = 0;
  return 0;
}
