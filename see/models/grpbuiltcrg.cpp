/*
 * Models loads, shunt capacitors and reactors as constant power, constant impedance or a
 * polynomial of the voltage. Setting a value runs atualiza, which turns the data into the derived
 * currents, admittances or powers that the output block reads, then updates that block.
 * Initialisation goes the other way: it takes power and voltage from the shunt's state, solves for
 * the data and recomputes the derived values. For the network rows, copiadados packs the data into
 * a flat array that the Formulas functions differentiate, so injetaterm and somadireta share the
 * same expressions. Table order, the numbers given to pos and poe, the input maps and the indices
 * of d depend on each other and must change together.
 */
#include "see/models/grpbuiltcrg.h"

#include "see/models/grpio.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <typeinfo>

// ---------------------------------------------------------------------------------------------
// What the load and shunt models share

BUILTINSHT::BUILTINSHT(const char *nome, int tipo, const Parametro *tabela, int n,
                       const signed char *entradas)
    : BUILTIN(nome, new oSHUNT("OUT", tipo, 2, MOD_SEQPOS, false))
{
  // The values live in val_ while the model is compact, so a table longer than that array cannot
  // be used.
  VERIFICA(n <= (int)(sizeof val_ / sizeof val_[0]));
  compacta(tabela, n, val_, entradas);
}

BUILTINSHT::~BUILTINSHT() = default;

// Returns null on success and on refusal alike. An unknown name or a refused value leaves the data
// as they were; an accepted one is followed at once by atualiza, so the derived values do not lag
// behind the data.
VARMDL *BUILTINSHT::setvalor(const char *nome, double x, const char *unid)
{
  int i;
  PARM *p;
  if (!destino(nome, unid, i, p))
    return nullptr;
  // "Vo" divides every admittance: zero or below is refused like a count of units.
  if ((std::strcmp(nome, "unids") == 0 || std::strcmp(nome, "Vo") == 0) && x <= 0.0) {
    avisainvalido(nome, x);
    return nullptr;
  }
  // destino gives i >= 0 only for a model that is still compact. That write goes through
  // valores(), which first copies the values a salva kept in place; writing val_ directly would
  // alter the saved state too.
  if (i >= 0)
    valores()[i] = x;
  else
    GRP::setvalor(nome, x, unid);
  atualiza(0, 0);
  return nullptr;
}

// Real and imaginary parts of the voltage the output block gives at the moment of the call. The
// static cast holds because the constructor makes the block an oSHUNT.
void BUILTINSHT::tensao(double *vre, double *vim)
{
  const complex V = static_cast<oSHUNT *>(saida)->tensaoatual();
  *vre = V.real();
  *vim = V.imag();
}

bool BUILTINSHT::lebarra(const BARRA *b)
{
  auto *o = static_cast<oSHUNT *>(saida);
  return o->barraterm() == b && o->repbarra() == o->model3ph();
}

// Null when the output block is not an oSHUNT or has no shunt; potenciaestado then returns false
// and inicializa keeps the data it has.
STATEsht *BUILTINSHT::estado()
{
  oSHUNT *s = dynamic_cast<oSHUNT *>(saida);
  return s && s->shunt() ? s->shunt()->state() : nullptr;
}

// Total power and voltage magnitude from the shunt's state. On false neither S nor V is written,
// so callers must test the result before reading them.
bool BUILTINSHT::potenciaestado(complex *S, double *V)
{
  STATEsht *st = estado();
  if (!st)
    return false;
  *S = st->potenciatotal(1000);
  *V = std::abs(complex(st->tensaopos(1000)));
  return true;
}

// Last step of each inicializa. The data were written with poe, which does not recompute anything,
// so atualiza has to run here before the status is cleared. It also runs when there was no state
// to read.
int BUILTINSHT::fiminicializa()
{
  atualiza(0, 0);
  status_ = 0;
  return 0;
}

bool BUILTINSHT::shunt()
{
  DEVICE *dev = device();
  return dev && std::strcmp(grupodevice(dev), "SHUNT") == 0;
}

// The contribution goes into the row through addtens, as factors a and b on the real and imaginary
// parts of the terminal voltage. The returned constant is therefore 0.
double BUILTINSHT::injetaterm(dP *linha, int parte, int, int)
{
  if ((parte != 1 && parte != 2) || !shunt())
    return 0.0;
  // The rows name the terminal-voltage input: made before the voltage is read through it.
  BLCINP *v = vtrm(0);
  double x, y, a, b;
  tensao(&x, &y);
  derivada(parte, x, y, a, b);
  linha->addtens(v, a, b, 1);
  return 0.0;
}

namespace
{
// The built-in classes whose rows are BUILTINSHT::injetaterm's.
const std::type_info *const PROPRIAS[] = {&typeid(CARGAzcte),   &typeid(CARGApcte),  &typeid(CARGAzip),
                                          &typeid(CAPACTRzcte), &typeid(REATORzcte), &typeid(ALIMTDRpcte)};
} // namespace

// Adds the derivatives straight into d instead of building rows. False means the direct way does
// not apply, and d and tem are then untouched; true covers the cases where nothing had to be
// added. d accumulates and tem is only ever set, so the caller initialises both.
bool BUILTINSHT::somadireta(const BARRA *b, int forma, double d[4], bool tem[2])
{
  // The classes whose rows are this class's injetaterm (a class derived from them may give
  // others): their type's object compared first, the names only for another class.
  const std::type_info &t = typeid(*this);
  if (std::find(std::begin(PROPRIAS), std::end(PROPRIAS), &t) == std::end(PROPRIAS) &&
      std::none_of(std::begin(PROPRIAS), std::end(PROPRIAS),
                   [&t](const std::type_info *p) { return t == *p; }))
    return false;
  // dpinj's own checks: no device or no one-terminal device, nothing added.
  if (!device() || !shunt())
    return true;
  // The derivatives are added without conversion, which holds only if the voltage input has its
  // bus's representation, the form asked for, and bus b itself.
  BLCINP *v = vtrm(0);
  if (!v || std::strcmp(v->classe(), "iTENS") != 0 || v->model3ph() != v->model3phbarra() ||
      v->formav() != forma || v->barra() != b || v->nout() < 2)
    return false;
  // The voltage once (its block's inic gives the same bits again) and the data copied once.
  double x, y;
  tensao(&x, &y);
  double dd[NDADOS + 1];
  const Formulas *f = copiadados(dd);
  const int md = modo();
  // Row 0 takes part 2 and row 1 takes part 1: d[0] and d[1] receive the imaginary (or reactive)
  // part's derivatives by x and y, d[2] and d[3] those of the real (or active) part.
  for (int r = 0; r < 2; ++r) {
    double a = 0.0, c = 0.0;
    if (f)
      f->derivada(dd, md, 2 - r, x, y, a, c);
    // addtens skips a pair of zeros; the row's form is the block's, so each part is added as is.
    if (a == 0.0 && c == 0.0)
      continue;
    tem[r] = true;
    d[2 * r] += a;
    d[2 * r + 1] += c;
  }
  return true;
}

// Collects the addresses where the model's data lie, without making a compact model's structure.
// The full form gives the parameter list, its first element and the value of each listed
// parameter, so hidden derived values are left out. The answer changes once a compact model
// becomes full.
void BUILTINSHT::enderecos(std::vector<const void *> &a, bool derivadas) const
{
  a.push_back(this);
  if (compacto()) {
    a.push_back(val_);
  } else {
    a.push_back(&parms);
    if (parms.n() > 0)
      a.push_back(&parms[1]);
    for (int k = 1; k <= parms.n(); ++k)
      if (parms[k]->lista)
        a.push_back(&parms[k]->v);
  }
  if (derivadas && saida)
    a.push_back(&saida->modo_);
}

void BUILTINSHT::derivada(int parte, double x, double y, double &a, double &b)
{
  // One entry more than NDADOS, because d[0] is kept for a constant of the class. The largest copy
  // here is the polynomial load's, d[0] to d[8], so NDADOS cannot be below 8.
  double d[NDADOS + 1];
  if (const Formulas *f = copiadados(d))
    f->derivada(d, modo(), parte, x, y, a, b);
  else
    a = b = 0.0;
}

complex BUILTINSHT::potencia(double x, double y)
{
  double d[NDADOS + 1];
  const Formulas *f = copiadados(d);
  return f ? f->potencia(d, x, y) : complex(0.0);
}

// A class without formulas gives null, which derivada and potencia turn into zeros.
const BUILTINSHT::Formulas *BUILTINSHT::copiadados(double *)
{
  return nullptr;
}

// Keeps the 1-based numbering of pos, so d[k] is parameter k in creation order, in compact and
// full form alike.
void BUILTINSHT::copia(int n, double c, double *d)
{
  d[0] = c;
  for (int k = 1; k <= n; ++k)
    d[k] = pos(k);
}

// ---------------------------------------------------------------------------------------------
// Constant power

namespace
{
const BUILTINSHT::Parametro PARMSPCTE[9] = {
    {"P", 0.0, "MW", BUILTIN::DADO},          {"Q", 0.0, "Mvar", BUILTIN::DADO},
    {"unids", 1.0, " ", BUILTIN::DADO},       {"Vo", 1.0, "pu", BUILTIN::DADO},
    {"Ire", 0.0, nullptr, BUILTIN::DERIVADO}, {"Iim", 0.0, nullptr, BUILTIN::DERIVADO},
    {"G", 0.0, nullptr, BUILTIN::DERIVADO},   {"B", 0.0, nullptr, BUILTIN::DERIVADO},
    {"Vc", 0.7, "pu", BUILTIN::DADO}};
// 0-based positions in the table, while pos and poe count from 1: entry 4 is "Ire", written by
// poe(5).
const signed char ENTRADASPCTE[4] = {4, 5, 6, 7};
} // namespace

CARGApcte::CARGApcte() : BUILTINSHT("CARGA#pcte", 1, PARMSPCTE, 9, ENTRADASPCTE) {}

// Splits the load into a fixed admittance at "Vo" and a current that makes up the difference at
// the present voltage. With Pt = 100, Q = 0, "Vo" = 1 and V = 0.9, G is 100 and carries 90, f is
// 1/0.81 - 1 = 0.2346 and "Ire" is 21.1; the sum 111.1 is 100/0.9. The current depends on the
// voltage, so it is stale until this runs again after a voltage change.
void CARGApcte::atualiza(int stamp, int)
{
  double n = pos(3), Pt = n * pos(1), Qt = n * pos(2), Vo = pos(4), Vc = pos(9);
  double vre, vim;
  tensao(&vre, &vim);
  double V = std::hypot(vre, vim);
  // Below "Vc" the divisor stays at "Vc", so the load becomes a constant impedance and its current
  // does not grow without bound as V falls.
  double d = V >= Vc ? V : Vc;
  // d is 0 only at V = 0 with "Vc" <= 0: the load then draws nothing.
  double f = d > 0.0 ? 1.0 / (d * d) - 1.0 / (Vo * Vo) : 0.0;
  poe(5, (Pt * vre + Qt * vim) * f);
  poe(6, (Pt * vim - Qt * vre) * f);
  poe(7, Pt / (Vo * Vo));
  poe(8, -Qt / (Vo * Vo));
  if (saida)
    saida->atualiza(stamp);
}

// Solves for the "P" and "Q" per unit that reproduce the state's power. With V = 0.5, "Vc" = 0.7,
// 10 MW and two units, f = 0.49/0.25 = 1.96 and "P" = 9.8; the model then draws 2·9.8·0.25/0.49 =
// 10 MW. At zero voltage under a positive "Vc" the old data stay and a warning is given.
int CARGApcte::inicializa()
{
  complex S;
  double V;
  if (potenciaestado(&S, &V)) {
    double n = pos(3), Vc = pos(9);
    if (V < Vc && V == 0.0) {
      avisa((std::string("TENSAO NULA NA INICIALIZACAO DO MODELO: ") + name()).c_str());
    } else {
      // Below "Vc" the model draws (P + jQ)·V²/"Vc"²: refer the state's power to "Vc".
      double f = V < Vc ? Vc * Vc / (V * V) : 1.0;
      poe(1, S.real() * f / n);
      poe(2, S.imag() * f / n);
    }
  }
  return fiminicializa();
}

namespace
{
// Mode 2 differentiates the power and mode 1 the current (Pt - jQt)·(x + jy)/W; any other mode
// gives zeros. At or above "Vc" the power is constant, so mode 2 also gives zeros there. Here d[4]
// is "Vc", not "Vo".
void derivadapcte(const double *d, int m, int parte, double x, double y, double &a, double &b)
{
  double n = d[3], Pt = n * d[1], Qt = n * d[2], Vc = d[4];
  double W = x * x + y * y, V = std::sqrt(W);
  a = b = 0.0;
  if (V < Vc) {
    double kc = 1.0 / (Vc * Vc);
    if (m == 2) {
      double c = parte == 1 ? Pt : Qt;
      a = 2.0 * c * x * kc;
      b = 2.0 * c * y * kc;
    } else if (m == 1) {
      a = parte == 1 ? Pt * kc : -Qt * kc;
      b = parte == 1 ? Qt * kc : Pt * kc;
    }
  } else if (m == 1 && W > 0.0) {
    double W2 = W * W;
    if (parte == 1) {
      a = (Pt * (y * y - x * x) - 2.0 * Qt * x * y) / W2;
      b = (Qt * (x * x - y * y) - 2.0 * Pt * x * y) / W2;
    } else {
      a = (Qt * (x * x - y * y) - 2.0 * Pt * x * y) / W2;
      b = (Pt * (x * x - y * y) + 2.0 * Qt * x * y) / W2;
    }
  }
}

// The full power from "Vc" up, scaled by (V/"Vc")² below it: at V = 0.35 with "Vc" = 0.7 a quarter
// is drawn. The test on e avoids 0/0 at zero voltage when "Vc" is not positive.
complex potenciapcte(const double *d, double x, double y)
{
  double n = d[3], Vc = d[4], W = x * x + y * y, V = std::sqrt(W);
  double e = V >= Vc ? V : Vc;
  if (!(e > 0.0))
    return 0.0;
  return complex(n * d[1], n * d[2]) * (W / (e * e));
}

const BUILTINSHT::Formulas FORMULASPCTE{potenciapcte, derivadapcte, 5};
} // namespace

const BUILTINSHT::Formulas *CARGApcte::copiadados(double *d)
{
  // "P", "Q", "unids" and "Vc".
  copia(3, 0.0, d);
  // "Vo" cancels between the admittance and the current, so the formulas do not need it and
  // parameter 9 takes its slot.
  d[4] = pos(9);
  return &FORMULASPCTE;
}

ALIMTDRpcte::ALIMTDRpcte()
{
  setname("ALIMTDR#pcte");
}

// ---------------------------------------------------------------------------------------------
// Constant impedance

namespace
{
const BUILTINSHT::Parametro PARMSZCTE[7] = {
    {"P", 0.0, "MW", BUILTIN::DADO},        {"Q", 0.0, "Mvar", BUILTIN::DADO},
    {"unids", 1.0, " ", BUILTIN::DADO},     {"Vo", 1.0, "pu", BUILTIN::DADO},
    {"G", 0.0, nullptr, BUILTIN::DERIVADO}, {"B", 0.0, nullptr, BUILTIN::DERIVADO},
    {"Vc", 0.7, "pu", BUILTIN::DADO}};
// The two current inputs read no parameter: a constant impedance is wholly described by "G" and
// "B".
const signed char ENTRADASZCTE[4] = {-1, -1, 4, 5};
} // namespace

CARGAzcte::CARGAzcte() : BUILTINSHT("CARGA#zcte", 1, PARMSZCTE, 7, ENTRADASZCTE) {}

// Needs no voltage, so the results change only with the data. Two units of 10 MW and 5 Mvar at
// "Vo" = 1.05 give G = 20/1.1025 = 18.14 and B = -9.07.
void CARGAzcte::atualiza(int stamp, int)
{
  double n = pos(3), Vo = pos(4);
  poe(5, n * pos(1) / (Vo * Vo));
  poe(6, -n * pos(2) / (Vo * Vo));
  if (saida)
    saida->atualiza(stamp);
}

// Refers the state's power from V to "Vo" and divides it among the units, the inverse of
// potenciazcte. At V = 0 that division is impossible, so the data are kept.
int CARGAzcte::inicializa()
{
  complex S;
  double V;
  if (potenciaestado(&S, &V)) {
    if (V == 0.0) {
      avisa((std::string("TENSAO NULA NA INICIALIZACAO DO MODELO: ") + name()).c_str());
    } else {
      double n = pos(3), Vo = pos(4), f = Vo * Vo / (V * V * n);
      poe(1, S.real() * f);
      poe(2, S.imag() * f);
    }
  }
  return fiminicializa();
}

namespace
{
// The current is linear in the voltage, so the mode 1 derivatives are constants and hold at zero
// voltage too.
void derivadazcte(const double *d, int m, int parte, double x, double y, double &a, double &b)
{
  double n = d[3], Pt = n * d[1], Qt = n * d[2], Vo = d[4], k = 1.0 / (Vo * Vo);
  a = b = 0.0;
  if (m == 2) {
    double c = parte == 1 ? Pt : Qt;
    a = 2.0 * c * x * k;
    b = 2.0 * c * y * k;
  } else if (m == 1) {
    a = parte == 1 ? Pt * k : -Qt * k;
    b = parte == 1 ? Qt * k : Pt * k;
  }
}

complex potenciazcte(const double *d, double x, double y)
{
  double n = d[3], Vo = d[4];
  return complex(n * d[1], n * d[2]) * ((x * x + y * y) / (Vo * Vo));
}

const BUILTINSHT::Formulas FORMULASZCTE{potenciazcte, derivadazcte, 5};
} // namespace

const BUILTINSHT::Formulas *CARGAzcte::copiadados(double *d)
{
  copia(4, 0.0, d);
  return &FORMULASZCTE;
}

// ---------------------------------------------------------------------------------------------
// Polynomial (ZIP)

namespace
{
// The block's power inputs read "Pzip" and "Qzip", whose names they take (not the data "P", "Q").
const BUILTINSHT::Parametro PARMSZIP[10] = {
    {"P", 0.0, "MW", BUILTIN::DADO},           {"Q", 0.0, "Mvar", BUILTIN::DADO},
    {"P1", 0.0, "%", BUILTIN::DADO},           {"P2", 0.0, "%", BUILTIN::DADO},
    {"Q1", 0.0, "%", BUILTIN::DADO},           {"Q2", 0.0, "%", BUILTIN::DADO},
    {"unids", 1.0, " ", BUILTIN::DADO},        {"Vo", 1.0, "pu", BUILTIN::DADO},
    {"Pzip", 0.0, nullptr, BUILTIN::DERIVADO}, {"Qzip", 0.0, nullptr, BUILTIN::DERIVADO}};
const signed char ENTRADASZIP[4] = {8, 9, -1, -1};
} // namespace

CARGAzip::CARGAzip() : BUILTINSHT("CARGA#zip", 2, PARMSZIP, 10, ENTRADASZIP) {}

// The power comes from potencia, which reads only the data and the voltage, so writing "Pzip" and
// "Qzip" does not feed back into it.
void CARGAzip::atualiza(int stamp, int)
{
  double vre, vim;
  tensao(&vre, &vim);
  const complex S = potencia(vre, vim);
  poe(9, S.real());
  poe(10, S.imag());
  if (saida)
    saida->atualiza(stamp);
}

// Divides the state's power by the polynomial at r = V/"Vo". With "P1" = 0.2, "P2" = 0.3 and r =
// 0.9 the divisor is 0.243 + 0.18 + 0.5 = 0.923, so 92.3 MW in one unit gives "P" = 100. Active
// and reactive power are solved separately: a zero divisor in one does not stop the other.
int CARGAzip::inicializa()
{
  complex S;
  double V;
  if (potenciaestado(&S, &V)) {
    double n = pos(7), r = V / pos(8);
    double P1 = pos(3), P2 = pos(4), Q1 = pos(5), Q2 = pos(6);
    double divP = P2 * r * r + P1 * r + 1.0 - P1 - P2, divQ = Q2 * r * r + Q1 * r + 1.0 - Q1 - Q2;
    // A share that vanishes at this voltage cannot be referred back: that power is kept.
    if (divP == 0.0 || divQ == 0.0)
      avisa((std::string("DIVISOR NULO NA INICIALIZACAO DO MODELO: ") + name()).c_str());
    if (divP != 0.0)
      poe(1, S.real() / divP / n);
    if (divQ != 0.0)
      poe(2, S.imag() / divQ / n);
  }
  return fiminicializa();
}

namespace
{
void derivadazip(const double *d, int m, int parte, double x, double y, double &a, double &b)
{
  double n = d[7], Pt = n * d[1], Qt = n * d[2], Vo = d[8], k = 1.0 / (Vo * Vo);
  double P1 = d[3], P2 = d[4], Q1 = d[5], Q2 = d[6];
  double W = x * x + y * y, V = std::sqrt(W);
  // Derivatives of the active and reactive power drawn; |V| has none at V = 0, where the
  // constant-current share contributes nothing.
  double u = V > 0.0 ? 1.0 / (V * Vo) : 0.0;
  double dPx = Pt * (P1 * x * u + 2.0 * P2 * x * k), dPy = Pt * (P1 * y * u + 2.0 * P2 * y * k);
  double dQx = Qt * (Q1 * x * u + 2.0 * Q2 * x * k), dQy = Qt * (Q1 * y * u + 2.0 * Q2 * y * k);
  a = b = 0.0;
  if (m == 2) {
    a = parte == 1 ? dPx : dQx;
    b = parte == 1 ? dPy : dQy;
  } else if (m == 1 && W > 0.0) {
    // The current drawn, (Pzip − jQzip)·V/|V|².
    double r = V / Vo;
    complex c(Pt * (P1 * r + (1.0 - P1 - P2) + P2 * r * r), -Qt * (Q1 * r + (1.0 - Q1 - Q2) + Q2 * r * r));
    complex Vc(x, y);
    // Product rule on c·V/W: the first term varies the power, the second V (by 1 along x, by j
    // along y), the third the divisor W.
    complex dIx = complex(dPx, -dQx) * Vc / W + c / W - c * Vc * (2.0 * x / (W * W));
    complex dIy = complex(dPy, -dQy) * Vc / W + complex(0.0, 1.0) * c / W - c * Vc * (2.0 * y / (W * W));
    a = parte == 1 ? dIx.real() : dIx.imag();
    b = parte == 1 ? dIy.real() : dIy.imag();
  }
}

// Shares are fractions here, and the constant-power share is what "P1" and "P2" leave of 1. At V =
// "Vo" the sum is 1 and the power is that of the data, whatever the shares.
complex potenciazip(const double *d, double x, double y)
{
  double n = d[7], Vo = d[8];
  double P1 = d[3], P2 = d[4], Q1 = d[5], Q2 = d[6];
  double r = std::hypot(x, y) / Vo;
  return complex(n * d[1] * (P1 * r + (1.0 - P1 - P2) + P2 * r * r),
                 n * d[2] * (Q1 * r + (1.0 - Q1 - Q2) + Q2 * r * r));
}

const BUILTINSHT::Formulas FORMULASZIP{potenciazip, derivadazip, 9};
} // namespace

const BUILTINSHT::Formulas *CARGAzip::copiadados(double *d)
{
  copia(8, 0.0, d);
  return &FORMULASZIP;
}

// ---------------------------------------------------------------------------------------------
// Shunt reactor and capacitor

namespace
{
const BUILTINSHT::Parametro PARMSSHT[4] = {{"Q", 0.0, "Mvar", BUILTIN::DADO},
                                           {"unids", 1.0, " ", BUILTIN::DADO},
                                           {"Vo", 1.0, "pu", BUILTIN::DADO},
                                           {"B", 0.0, nullptr, BUILTIN::DERIVADO}};
const signed char ENTRADASSHT[4] = {-1, -1, -1, 3};
} // namespace

SHTzcte::SHTzcte(const char *nome, double sinal)
    : BUILTINSHT(nome, 1, PARMSSHT, 4, ENTRADASSHT), sinal_(sinal)
{
}

// "Q" is entered without regard to kind and sinal_ gives the susceptance its sign: positive for
// the capacitor, negative for the reactor.
void SHTzcte::atualiza(int stamp, int)
{
  double Vo = pos(3);
  poe(4, sinal_ * pos(2) * pos(1) / (Vo * Vo));
  if (saida)
    saida->atualiza(stamp);
}

// Only the magnitude of the state's reactive power is used, since the sign belongs to the class. A
// capacitor with -22.05 Mvar at V = 1.05, "Vo" = 1 and two units gets "Q" = 22.05/(1.1025·2) = 10.
int SHTzcte::inicializa()
{
  complex S;
  double V;
  if (potenciaestado(&S, &V)) {
    if (V == 0.0) {
      avisa((std::string("TENSAO NULA NA INICIALIZACAO DO MODELO: ") + name()).c_str());
    } else {
      double Vo = pos(3);
      poe(1, Vo * Vo * std::fabs(S.imag()) / (V * V * pos(2)));
    }
  }
  return fiminicializa();
}

namespace
{
// d[0]: the sign of the susceptance.
void derivadasht(const double *d, int m, int parte, double x, double y, double &a, double &b)
{
  double Vo = d[3], Qt = d[2] * d[1], k = 1.0 / (Vo * Vo);
  // The capacitor is the reactor with the sign of its susceptance turned.
  double q = -d[0] * Qt;
  // These zeros are the answer for the active power in mode 2, as a pure susceptance draws none.
  a = b = 0.0;
  if (m == 2 && parte == 2) {
    a = 2.0 * q * x * k;
    b = 2.0 * q * y * k;
  } else if (m == 1) {
    a = parte == 1 ? 0.0 : -q * k;
    b = parte == 1 ? q * k : 0.0;
  }
}

// Reactive power drawn, hence negative for a capacitor: two units of 10 Mvar at "Vo" = 1 and V =
// 1.05 give -22.05.
complex potenciasht(const double *d, double x, double y)
{
  double Vo = d[3];
  return complex(0.0, -d[0] * d[2] * d[1] / (Vo * Vo) * (x * x + y * y));
}

const BUILTINSHT::Formulas FORMULASSHT{potenciasht, derivadasht, 4};
} // namespace

// The one class here that uses d[0]: the formulas are plain functions and cannot see sinal_, so
// the sign travels with the data.
const BUILTINSHT::Formulas *SHTzcte::copiadados(double *d)
{
  copia(3, sinal_, d);
  return &FORMULASSHT;
}

REATORzcte::REATORzcte() : SHTzcte("REATOR#zcte", -1.0) {}

CAPACTRzcte::CAPACTRzcte() : SHTzcte("CAPACTR#zcte", 1.0) {}
