/*
 * Turns the transfer-function parameters of each dynamic block into the coefficients of linear
 * equations, then evaluates them as a value (calc), a residual (res) and a Jacobian row (dp).
 * Parameter changes pass through setpar or avaliaparms, which store the values and call setintegr
 * where coefficients are affected; setintegr ends by rebuilding the history terms from the current
 * input and outputs. Outputs must therefore hold the end of the last step whenever the history is
 * refreshed. inic sets starting outputs but leaves the history alone, so a refresh has to follow
 * it before trapezoidal stepping.
 */
#include "see/models/grpdin.h"

#include "see/models/avalia.h"
#include "see/models/edicoes.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Base

BLCDIN::BLCDIN(const char *nome) : BLC(nome, 2, 1)
{
  addvardif("y");
  addinp("u");
}

VARDIF *BLCDIN::addvardif(const char *nome)
{
  // A limit of -1 means no limit. The test comes before the allocation, so a refused output
  // creates nothing.
  if (maxout() != -1 && nout() >= maxout())
    return nullptr;
  return static_cast<VARDIF *>(anexaout(new VARDIF(nome ? nome : " ", 0, this)));
}

// Reads the value the source already holds, whereas ucalc makes the source compute itself for the
// stamp. The dp methods use this one, so the input has to be up to date before a row is built. An
// unconnected input counts as 0.
double BLCDIN::uval()
{
  VAROUT *s = inp(1)->ptrcnx;
  return s ? s->val() : 0.0;
}

double BLCDIN::ucalc(int stamp)
{
  VAROUT *s = inp(1)->ptrcnx;
  return s ? s->calc(stamp) : 0.0;
}

// Callers run this before escala, which scales the whole row; the block's own terms are added
// afterwards so that they stay unscaled.
void BLCDIN::udp(dP *linha)
{
  if (VAROUT *s = inp(1)->ptrcnx)
    s->dp(linha);
}

// The setintegr methods call this before assigning any member, which is what lets setpar and
// avaliaparms recover by restoring parameter values alone.
void BLCDIN::divisornulo(const char *qual) const
{
  std::string s = "Divisor nulo no bloco ";
  s += classe();
  s += ": ";
  s += qual;
  s += " [DAZe-BLC]\n";
  BLC::descreve(this, &s);
  throw EXCEPTION(s);
}

// A null text only queries the value. Otherwise the order matters: evaluation may throw before
// anything is stored, setintegr needs the new value in place, and the text is recorded only once
// the value has been accepted, so text and value stay paired.
double BLCDIN::setpar(int i, const char *texto)
{
  PARDIN *p = par(i);
  VERIFICA(p);
  PARM::alteradependencias();
  if (!texto)
    return p->v;
  // guarda may replace the evaluated number: the text "0" for T of a LAG stores 1e-6, while the
  // expression kept is still "0".
  double v = guarda(i, avaliaexpr(owner, texto));
  double velho = p->v;
  p->v = v;
  EDICOES::marca();
  // Limits of the integrator skip this, so changing one neither recomputes coefficients nor
  // refreshes the history term.
  if (coeficiente(i)) {
    try {
      setintegr(metodo, h);
    } catch (...) {
      p->v = velho;
      throw;
    }
  }
  p->expr = textounico(textoexpr(texto));
  ajustado(i);
  return v;
}

bool BLCDIN::depende(const VARS *var)
{
  if (!var)
    return false;
  for (int i = 1; i <= npar(); ++i) {
    PARDIN *p = par(i);
    if (p->tem() && ocorre(p->expr->c_str(), var->name()))
      return true;
  }
  return false;
}

// Every text is evaluated before anything is stored, so a failing one changes nothing.
void BLCDIN::avaliaparms()
{
  // The largest npar here is 4, and the arrays are indexed from 1, hence the extra element. A
  // block with more parameters needs a larger MAXP.
  constexpr int MAXP = 4;
  int n = npar();
  VERIFICA(n <= MAXP);
  double novo[MAXP + 1], velho[MAXP + 1];
  for (int i = 1; i <= n; ++i) {
    PARDIN *p = par(i);
    velho[i] = p->v;
    novo[i] = p->tem() ? guarda(i, avaliaexpr(owner, p->expr->c_str())) : p->v;
  }
  // All values are stored before setintegr checks divisors, so the new set is judged as a whole. A
  // LAG with h = 1 going from T = 5, P = -6 to T = 3, P = -2 has P*h + 2*T = 4 before and after,
  // but changing T alone would give 0 and be refused.
  for (int i = 1; i <= n; ++i) {
    EDICOES::marca(velho[i], novo[i]);
    par(i)->v = novo[i];
  }
  try {
    setintegr(metodo, h);
  } catch (...) {
    for (int i = 1; i <= n; ++i)
      par(i)->v = velho[i];
    throw;
  }
  for (int i = 1; i <= n; ++i)
    ajustado(i);
}

const char *BLCDIN::nomeparm(int i)
{
  // indice maps the generic number to the block's own: DERIVD answers to any index with its K. An
  // index outside the range yields null here, 0 in valparm and no action in setparm.
  int k = indice(i);
  return (k >= 1 && k <= npar()) ? nomepar(k) : nullptr;
}

const char *BLCDIN::exprparm(int i)
{
  int k = indice(i);
  return (k >= 1 && k <= npar()) ? par(k)->texto() : nullptr;
}

double BLCDIN::valparm(int i)
{
  int k = indice(i);
  return (k >= 1 && k <= npar()) ? par(k)->v : 0.0;
}

void BLCDIN::setparm(int i, const char *texto)
{
  int k = indice(i);
  if (k >= 1 && k <= npar())
    setpar(k, texto);
}

// ---------------------------------------------------------------------------------------------
// INTEGRD: K/s

INTEGRD::INTEGRD(const char *nome, double k) : BLCDIN(nome), K(k)
{
  setintegr(0, 0.0);
}

PARDIN *INTEGRD::par(int i)
{
  // These positions are a contract: the setters, nomepar, coeficiente and ajustado refer to K,
  // Lmin and Lmax as 1, 2 and 3.
  return i == 1 ? &K : i == 2 ? &Lmin : i == 3 ? &Lmax : nullptr;
}

const char *INTEGRD::nomepar(int i)
{
  return i == 1 ? "K" : i == 2 ? "Lmin" : "Lmax";
}

// Method 0 is dy/dt = K·u. Method 1 averages the input over the step: with K = 2, h = 0.1, a
// constant u = 1 and y = 0, b = 0.1 and c = 0.1, so the new y is 0.2, which is K·u·h.
void INTEGRD::setintegr(int m, double passo)
{
  metodo = m;
  h = passo;
  if (m == 0) {
    a = 0.0;
    b = K.v;
  } else if (m == 1) {
    a = -1.0;
    b = K.v * h / 2.0;
  }
  atualizahist();
}

void INTEGRD::atualizahist()
{
  // The trapezoidal c combines input and output of the step just finished, so it must be taken
  // before calc or the solver moves the output.
  if (metodo == 0)
    c = 0.0;
  else if (metodo == 1)
    c = b * uval() + out(1)->v;
}

void INTEGRD::ajustado(int i)
{
  if (!limon)
    return;
  double &y = out(1)->v;
  if (i == 2 && y < Lmin.v)
    y = Lmin.v;
  if (i == 3 && y > Lmax.v)
    y = Lmax.v;
}

// The lower limit is applied first, so if the two limits cross, Lmax wins.
void INTEGRD::grampeia()
{
  if (!limon)
    return;
  double &y = out(1)->v;
  if (y < Lmin.v)
    y = Lmin.v;
  if (y > Lmax.v)
    y = Lmax.v;
}

void INTEGRD::inic()
{
  // An integrator has no equilibrium for a nonzero input; the start value is simply K·u, clamped
  // when limits are on.
  out(1)->v = K.v * uval();
  grampeia();
}

void INTEGRD::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = ucalc(o->stamp);
  // In method 0 the output is a state and keeps its value apart from the clamp; the input is
  // evaluated all the same.
  if (metodo != 0)
    o->v = b * u + c;
  grampeia();
}

// At a limit the output is pulled onto it; it is held there only while the input drives it further
// out. The residual and both Jacobian rows apply this one test, so that a unit released by its
// input is released in the Newton step too.
bool INTEGRD::segura(VAROUT *o, double x)
{
  if (!limon)
    return false;
  if (o->v <= Lmin.v) {
    o->v = Lmin.v;
    // x·K has the sign of dy/dt. With K = 2 and y at Lmin, x = -1 gives -2 and holds the output,
    // while x = 1 gives 2 and lets it leave. A zero product does not hold it.
    if (x * K.v < 0.0)
      return true;
  }
  if (o->v >= Lmax.v) {
    o->v = Lmax.v;
    if (x * K.v > 0.0)
      return true;
  }
  return false;
}

double INTEGRD::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  const double x = ucalc(o->stamp);
  // A held output reports a zero residual, so the solver sees its equation as satisfied.
  if (segura(o, x))
    return 0.0;
  return b * x + c + a * o->v;
}

double INTEGRD::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  udp(linha);
  linha->escala(b);
  const double x = uval();
  // Holding drops the input's terms from the row. In method 1 the -1 on the output remains, and
  // with a zero residual the correction is zero; in method 0 a is 0, the row is empty, and the
  // test below supplies the 1.0.
  const bool preso = segura(o, x);
  if (preso)
    linha->limpa();
  if (a != 0.0)
    linha->add(o, a);
  // A state whose equation names nothing would leave a singular system: it is held instead.
  if (linha->mdl.n + linha->net.n == 0) {
    linha->add(o, 1.0);
    return 0.0;
  }
  return preso ? 0.0 : b * x + c + a * o->v;
}

// Gives the same coefficients as dp without building the row; usa goes false while a limit holds
// the output, matching the row that dp clears.
bool INTEGRD::linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa)
{
  VERIFICA(o == out(1));
  cu = b;
  diag = a;
  usa = !segura(o, uval());
  return true;
}

bool INTEGRD::ativo()
{
  double y = out(1)->v;
  return limon && (y >= Lmax.v || y <= Lmin.v);
}

int INTEGRD::setlimites(int on)
{
  // Any argument other than 0 or 1 leaves the switch alone and only asks whether the output sits
  // at a limit. Switching limits on does not itself move the output.
  if (on == 0 || on == 1)
    limon = (unsigned char)on;
  return ativo() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// DERIVD: K·s

DERIVD::DERIVD(const char *nome, double k) : BLCDIN(nome), K(k)
{
  setintegr(0, 0.0);
}

// The trapezoidal rule solved for the derivative gives y = (2K/h)·(u - u0) - y0, hence the refusal
// of h = 0. With K = 1, h = 0.1, y0 = 1 and u rising from 0 to 0.1, b = 20 and c = -1, so y = 1,
// the slope. In method 0 the equation reduces to y = 0.
void DERIVD::setintegr(int m, double passo)
{
  if (m == 1 && passo == 0.0)
    divisornulo("h = 0");
  metodo = m;
  h = passo;
  if (m == 0) {
    a = -1.0;
    b = 0.0;
  } else if (m == 1) {
    a = -1.0;
    b = 2.0 * K.v / h;
  }
  atualizahist();
}

void DERIVD::atualizahist()
{
  if (metodo == 0)
    c = 0.0;
  else if (metodo == 1)
    c = -b * uval() - out(1)->v;
}

void DERIVD::inic()
{
  out(1)->v = K.v * uval();
}

void DERIVD::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = ucalc(o->stamp);
  o->v = metodo == 0 ? 0.0 : b * u + c;
}

double DERIVD::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return b * ucalc(o->stamp) + c + a * o->v;
}

double DERIVD::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  udp(linha);
  linha->escala(b);
  if (a != 0.0)
    linha->add(o, a);
  return b * uval() + c + a * o->v;
}

// ---------------------------------------------------------------------------------------------
// LAG: K/(P + s·T)

LAG::LAG(const char *nome, double k, double t, double p) : BLCDIN(nome), K(k), T(t), P(p)
{
  setintegr(0, 0.0);
}

PARDIN *LAG::par(int i)
{
  return i == 1 ? &K : i == 2 ? &T : i == 3 ? &P : nullptr;
}

const char *LAG::nomepar(int i)
{
  return i == 1 ? "K" : i == 2 ? "T" : "P";
}

// T = 0 is refused only in method 0; method 1 needs just P*h + 2*T nonzero. The constructor stores
// T without passing it through guarda, so a zero given there is refused here instead of becoming
// 1e-6.
void LAG::setintegr(int m, double passo)
{
  if (m == 0 && T.v == 0.0)
    divisornulo("T = 0");
  if (m == 1 && P.v * passo + 2.0 * T.v == 0.0)
    divisornulo("P*h + 2*T = 0");
  metodo = m;
  h = passo;
  if (m == 0) {
    a = -P.v / T.v;
    b = K.v / T.v;
  } else if (m == 1) {
    a = -1.0;
    b = K.v * h / (P.v * h + 2.0 * T.v);
  }
  atualizahist();
}

void LAG::atualizahist()
{
  if (metodo == 0) {
    c = 0.0;
  } else if (metodo == 1) {
    // With K = 2, T = 0.5, P = 1, h = 0.1 and u = 1, b is 0.2/1.1 and the factor on the old output
    // 0.9/1.1. Starting from y = 2, the step gives 0.182 + 0.182 + 1.636 = 2, so the steady value
    // K/P is preserved.
    double den = P.v * h + 2.0 * T.v;
    c = b * uval() + ((2.0 * T.v - P.v * h) / den) * out(1)->v;
  }
}

void LAG::inic()
{
  // With P = 0 the block is a pure integrator and has no finite steady gain K/P.
  if (P.v == 0.0)
    divisornulo("P = 0 (estado de equilibrio)");
  out(1)->v = (K.v / P.v) * uval();
}

void LAG::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = ucalc(o->stamp);
  if (metodo == 0) {
    if (P.v == 0.0)
      divisornulo("P = 0 (estado de equilibrio)");
    o->v = (K.v / P.v) * u;
  } else {
    o->v = b * u + c;
  }
}

double LAG::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return b * ucalc(o->stamp) + c + a * o->v;
}

double LAG::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  udp(linha);
  linha->escala(b);
  if (a != 0.0)
    linha->add(o, a);
  return b * uval() + c + a * o->v;
}

// ---------------------------------------------------------------------------------------------
// WASHOUT: s·K/(P + s·T)

WASHOUT::WASHOUT(const char *nome, double k, double t, double p) : BLCDIN(nome), K(k), T(t), P(p)
{
  // The base constructor made y a state. Here y is algebraic, so it is replaced by an ordinary
  // output before z is added; the methods rely on y being out(1) and z out(2).
  delout(1);
  addout("y");
  addvardif("z");
  setintegr(0, 0.0);
}

PARDIN *WASHOUT::par(int i)
{
  return i == 1 ? &K : i == 2 ? &T : i == 3 ? &P : nullptr;
}

const char *WASHOUT::nomepar(int i)
{
  return i == 1 ? "K" : i == 2 ? "T" : "P";
}

// The state z is a lag with gain K·P/T. T = 0 is refused in both methods because the output also
// needs K/T. For K = T = P = 1, h = 0.1 and u jumping from 0 to 1 at rest, z = 0.1/2.1 = 0.048 and
// y = 1 - 0.048 = 0.952.
void WASHOUT::setintegr(int m, double passo)
{
  if (T.v == 0.0)
    divisornulo("T = 0");
  if (m == 1 && P.v * passo + 2.0 * T.v == 0.0)
    divisornulo("P*h + 2*T = 0");
  metodo = m;
  h = passo;
  if (m == 0) {
    a = -P.v / T.v;
    b = K.v * P.v / (T.v * T.v);
  } else if (m == 1) {
    a = -1.0;
    b = K.v * P.v * h / ((P.v * h + 2.0 * T.v) * T.v);
  }
  atualizahist();
}

void WASHOUT::atualizahist()
{
  if (metodo == 0) {
    c = 0.0;
  } else if (metodo == 1) {
    double den = P.v * h + 2.0 * T.v;
    c = b * uval() + ((2.0 * T.v - P.v * h) / den) * out(2)->v;
  }
}

void WASHOUT::inic()
{
  // P cancels in the steady state of z, so unlike the lag this start accepts P = 0. z then equals
  // (K/T)·u, which is why y is 0.
  out(2)->v = (K.v / T.v) * uval();
  out(1)->v = 0.0;
}

// Stepping, the output reads the state as it stands: the state is an unknown of the simultaneous
// solution, and writing it from here would undo every correction the solver makes to it.
void WASHOUT::calc(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  double u = ucalc(o->stamp);
  double &y = out(1)->v, &z = out(2)->v;
  if (metodo == 0) {
    z = (K.v / T.v) * u;
    y = 0.0;
  } else {
    if (o == out(2))
      z = b * u + c;
    y = (K.v / T.v) * u - z;
  }
}

double WASHOUT::res(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  // y follows directly from u and z, so it has no equation of its own to leave unbalanced.
  if (o == out(1))
    return 0.0;
  return b * ucalc(o->stamp) + c + a * o->v;
}

double WASHOUT::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  VAROUT *z = out(2);
  udp(linha);
  if (o == out(1)) {
    linha->escala(K.v / T.v);
    linha->add(z, -1.0);
    // Building the row of y also rewrites its value, so y follows the corrections the solver has
    // made to z.
    o->v = metodo == 0 ? 0.0 : (K.v / T.v) * uval() - z->v;
    return 0.0;
  }
  linha->escala(b);
  if (a != 0.0)
    linha->add(z, a);
  return b * uval() + c + a * z->v;
}

// ---------------------------------------------------------------------------------------------
// LEADLAG: (P1 + s·T1)/(P2 + s·T2)

LEADLAG::LEADLAG(const char *nome, double t1, double t2, double p1, double p2)
    : BLCDIN(nome), P1(p1), T1(t1), P2(p2), T2(t2)
{
  delout(1);
  addout("y");
  addvardif("z");
  setintegr(0, 0.0);
}

PARDIN *LEADLAG::par(int i)
{
  // This order, P1, T1, P2, T2, differs from the constructor's T1, T2, P1, P2. The setters depend
  // on it, and so does guarda, which recognises T2 by index 4.
  return i == 1 ? &P1 : i == 2 ? &T1 : i == 3 ? &P2 : i == 4 ? &T2 : nullptr;
}

const char *LEADLAG::nomepar(int i)
{
  return i == 1 ? "P1" : i == 2 ? "T1" : i == 3 ? "P2" : "T2";
}

void LEADLAG::setintegr(int m, double passo)
{
  if (T2.v == 0.0)
    divisornulo("T2 = 0");
  if (m == 1 && P2.v * passo + 2.0 * T2.v == 0.0)
    divisornulo("P2*h + 2*T2 = 0");
  metodo = m;
  h = passo;
  if (m == 0) {
    a = -P2.v / T2.v;
    // This is the gain of z, P1 - P2*T1/T2, divided by T2. When P1/P2 equals T1/T2 it vanishes and
    // the block is a plain gain.
    b = P1.v / T2.v - P2.v * T1.v / (T2.v * T2.v);
  } else if (m == 1) {
    a = -1.0;
    b = (P1.v - P2.v * T1.v / T2.v) * h / (P2.v * h + 2.0 * T2.v);
  }
  atualizahist();
}

void LEADLAG::atualizahist()
{
  if (metodo == 0) {
    c = 0.0;
  } else if (metodo == 1) {
    double den = P2.v * h + 2.0 * T2.v;
    c = b * uval() + ((2.0 * T2.v - P2.v * h) / den) * out(2)->v;
  }
}

void LEADLAG::inic()
{
  if (P2.v == 0.0)
    divisornulo("P2 = 0 (estado de equilibrio)");
  double u = uval();
  // With T1 = 2, T2 = 4 and P1 = P2 = 1, z starts at 0.5·u and the direct path adds 0.5·u, so y =
  // u, the steady gain P1/P2.
  out(2)->v = (P1.v / P2.v - T1.v / T2.v) * u;
  out(1)->v = (T1.v / T2.v) * u + out(2)->v;
}

void LEADLAG::calc(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  double u = ucalc(o->stamp);
  double &y = out(1)->v, &z = out(2)->v;
  if (metodo == 0) {
    if (P2.v == 0.0)
      divisornulo("P2 = 0 (estado de equilibrio)");
    z = (P1.v / P2.v - T1.v / T2.v) * u;
  } else if (o == out(2)) {
    // As in the washout, stepping the output alone leaves the state to the solver.
    z = b * u + c;
  }
  y = (T1.v / T2.v) * u + z;
}

double LEADLAG::res(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  if (o == out(1))
    return 0.0;
  return b * ucalc(o->stamp) + c + a * o->v;
}

double LEADLAG::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  VAROUT *z = out(2);
  udp(linha);
  // Same scheme as the washout, except that z enters the output with +1.
  if (o == out(1)) {
    linha->escala(T1.v / T2.v);
    linha->add(z, 1.0);
    o->v = (T1.v / T2.v) * uval() + z->v;
    return 0.0;
  }
  linha->escala(b);
  if (a != 0.0)
    linha->add(z, a);
  return b * uval() + c + a * z->v;
}

// ---------------------------------------------------------------------------------------------
// BLC2ORD: K/(A·s² + B·s + C)

BLC2ORD::BLC2ORD(const char *nome, double k, double a_, double b_, double c_)
    : BLCDIN(nome), K(k), A(a_), B(b_), C(c_), thist_(std::nan(""))
{
  // Both outputs are states here: the base's y stays as out(1) and its derivative x becomes
  // out(2).
  addvardif("x");
  setintegr(0, 0.0);
}

PARDIN *BLC2ORD::par(int i)
{
  return i == 1 ? &K : i == 2 ? &A : i == 3 ? &B : i == 4 ? &C : nullptr;
}

const char *BLC2ORD::nomepar(int i)
{
  return i == 1 ? "K" : i == 2 ? "A" : i == 3 ? "B" : "C";
}

void BLC2ORD::setintegr(int m, double passo)
{
  if (m == 0 && A.v == 0.0)
    divisornulo("A = 0");
  double den = 2.0 * A.v + passo * B.v;
  if (m == 1) {
    if (den == 0.0)
      divisornulo("2*A + h*B = 0");
    // g can be finite and the joint solution still singular: A = 1, B = 0, h = 1 gives g = 0.5,
    // and C = -4 then makes 1 + 0.5·(-4)·1/2 = 0.
    double g = passo / den;
    // Both step equations solved together (calc) divide by 1 - axy·ayx.
    if (1.0 + g * C.v * passo / 2.0 == 0.0)
      divisornulo("2*A + h*B + h*h*C/2 = 0");
  }
  metodo = m;
  h = passo;
  if (m == 0) {
    a = 0.0;
    b = 0.0;
    ayx = 1.0;
    axy = -C.v / A.v;
    bx = K.v / A.v;
    axx = -B.v / A.v;
  } else if (m == 1) {
    double g = h / den;
    a = -1.0;
    b = 0.0;
    ayx = h / 2.0;
    axx = -1.0;
    bx = g * K.v;
    axy = -g * C.v;
  }
  // Calls historico directly because atualizahist skips a second refresh at the same time, which
  // would leave c and cx built from the old coefficients.
  historico();
}

void BLC2ORD::historico()
{
  thist_ = temposimulacao;
  if (metodo == 0) {
    c = 0.0;
    cx = 0.0;
  } else if (metodo == 1) {
    double y = out(1)->v, x = out(2)->v;
    // rho is the share of the old x that survives the step once the damping term B is averaged
    // over both ends.
    double rho = (2.0 * A.v - h * B.v) / (2.0 * A.v + h * B.v);
    c = y + ayx * x;
    cx = bx * uval() + axy * y + rho * x;
  }
}

void BLC2ORD::atualizahist()
{
  if (metodo == 1 && temposimulacao == thist_)
    return;
  historico();
}

void BLC2ORD::inic()
{
  // At equilibrium x is 0 and only C·y = K·u remains, so C must be nonzero.
  if (C.v == 0.0)
    divisornulo("C = 0 (estado de equilibrio)");
  out(1)->v = (K.v / C.v) * uval();
  out(2)->v = 0.0;
}

void BLC2ORD::calc(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  double u = ucalc(o->stamp);
  double &y = out(1)->v, &x = out(2)->v;
  if (metodo == 0) {
    if (C.v == 0.0)
      divisornulo("C = 0 (estado de equilibrio)");
    y = (K.v / C.v) * u;
    x = 0.0;
    return;
  }
  // y = b·u + c + ayx·x and x = bx·u + cx + axy·y, solved together.
  x = (bx * u + cx + axy * (b * u + c)) / (1.0 - axy * ayx);
  // Uses the x just solved. With A = 1, B = 0, C = K = 4, h = 1 and u = 1 before and after, from
  // rest, bx = cx = 2, axy = -2 and ayx = 0.5: x = 4/2 = 2 and y = 1, which satisfies x = 2 + 2 -
  // 2·1.
  y = b * u + c + ayx * x;
}

// Shared by res and dp so that both report the same equation; they differ only in whether the
// input is recomputed or read as it stands.
double BLC2ORD::residuo(VAROUT *o, double u)
{
  double y = out(1)->v, x = out(2)->v;
  if (o == out(1))
    return b * u + c + a * y + ayx * x;
  return bx * u + cx + axy * y + axx * x;
}

double BLC2ORD::res(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  return residuo(o, ucalc(o->stamp));
}

double BLC2ORD::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  VAROUT *y = out(1), *x = out(2);
  udp(linha);
  if (o == y) {
    linha->escala(b);
    if (a != 0.0)
      linha->add(y, a);
    if (ayx != 0.0)
      linha->add(x, ayx);
  } else {
    linha->escala(bx);
    if (axy != 0.0)
      linha->add(y, axy);
    if (axx != 0.0)
      linha->add(x, axx);
  }
  return residuo(o, uval());
}

// The state's row as its dp gives it: b times the input's row, a on the state itself; a washout's
// or lead-lag's other output has no such row.
bool BLCDIN::linhaestado(VAROUT *o, VAROUT *estado, double &cu, double &diag, bool &usa)
{
  // On false the three results are left untouched. BLC2ORD does not use this helper: each of its
  // rows also carries the other state, which cu and diag cannot express.
  if (o != estado)
    return false;
  cu = b;
  diag = a;
  usa = true;
  return true;
}

bool DERIVD::linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa)
{
  return linhaestado(o, out(1), cu, diag, usa);
}

bool LAG::linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa)
{
  return linhaestado(o, out(1), cu, diag, usa);
}

bool WASHOUT::linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa)
{
  return linhaestado(o, out(2), cu, diag, usa);
}

bool LEADLAG::linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa)
{
  return linhaestado(o, out(2), cu, diag, usa);
}

// Must agree with the row dp builds for out(1): the input's row scaled by K/T, and -1 on z.
bool WASHOUT::saidalinear(double &cu, double &cz)
{
  cu = K.v / T.v;
  cz = -1.0;
  return true;
}

bool LEADLAG::saidalinear(double &cu, double &cz)
{
  cu = T1.v / T2.v;
  cz = 1.0;
  return true;
}
