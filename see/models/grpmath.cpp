/*
 * Computes the outputs of blocks that hold no state, and the rows of partial derivatives a solver
 * needs to move them. A request climbs from an output through the sources of its block's inputs,
 * and each block's nesting counter is what stops a closed chain. The summer, the multiplier and
 * the one-output functions loop over their inputs directly, the expression block works through a
 * compiled text shared between blocks, and the multi-output blocks run common routines over tables
 * of plain functions. Outside the multiplier, dp takes the input values that f uses only after the
 * sources have given their rows, because a source's dp may write its own output.
 */
#include "see/models/grpmath.h"

#include "see/models/avalia.h"
#include "see/models/edicoes.h"
#include "see/models/models.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

const double MEIORAIZ3 = std::sqrt(3.0) * 0.5;

void erromath(int codigo, const VARS *var)
{
  // Indexed directly by the code, so entry 0 is only a placeholder and the order must follow the
  // codes. The description of var goes on a second line, after the message, and is added even when
  // the message is empty.
  static const char *const msgs[] = {
      "",
      "Loop Algebrico detectado [DAZe-MATH]:",
      "Valor de variavel de entrada nulo [DAZe-MATH]:",
      "Valor de variavel de entrada negativo [DAZe-MATH]:",
      "Valor de variavel de entrada > 1 ou < -1 [DAZe-MATH]:",
  };
  std::string s = (codigo >= 1 && codigo <= 4) ? msgs[codigo] : "";
  s += "\n";
  VARS::descreve(var, &s);
  throw EXCEPTION(s);
}

namespace
{

// Inputs count from 1. The result is null for an input with no connection, so callers test it
// before asking for a value or a row.
VAROUT *fonte(BLC *b, int i)
{
  return b->inp(i)->ptrcnx;
}

// Stricter than == on signed zeros (0.0 and -0.0 differ) and looser on NaN (the same NaN pattern
// matches itself), so a value counts as unchanged only when nothing computed from it could differ.
bool mesmosbits(double a, double b)
{
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Current value of input i, read without evaluation; 0 when it is not connected.
double atual(BLC *b, int i)
{
  VAROUT *s = fonte(b, i);
  return s ? s->val() : 0.0;
}

// Value of input i evaluated at the stamp; 0 when it is not connected.
double nocarimbo(BLC *b, int i, int stamp)
{
  VAROUT *s = fonte(b, i);
  return s ? s->calc(stamp) : 0.0;
}

// Closes dp: -1 on an unknown output, else the output takes f. The change f - y.
double fechadp(dP *linha, VAROUT *out, double f)
{
  // The old value is read before the assignment below overwrites it. If y was 1 and f is 2, a
  // plain output becomes 2 and the result is 1; an unknown stays at 1, gains the term -1 in its
  // row, and the result is again 1.
  double r0 = out->v;
  if (out->e(TV_ALG))
    linha->add(out, -1.0);
  else
    out->v = f;
  return f - r0;
}

// Values per input: on the stack for the usual few inputs.
class Valores
{
public:
  // Up to 8 values live in loc_, and a ninth moves them all to the vector; both stores start at
  // zero. Since p_ may point into the object itself, a bitwise or default copy would refer to the
  // first object's storage: use it in place. Indices count from 0 and are not checked.
  explicit Valores(int n)
  {
    if (n > 8) {
      ext_.resize((size_t)n);
      p_ = ext_.data();
    }
  }
  double &operator[](int i) { return p_[i]; }

private:
  double loc_[8] = {};
  std::vector<double> ext_;
  double *p_ = loc_;
};

} // namespace

// ---------------------------------------------------------------------------------------------

bool BLCMATH::entra()
{
  // The counter is tested before it is raised, so a refused entry needs no matching sai and the
  // outer evaluation still owns its single count.
  if (aninhamento_ + 1 > 1)
    return true;
  ++aninhamento_;
  return false;
}

BLCMATH::Guarda::Guarda(BLCMATH *b, VAROUT *out) : b_(b)
{
  // A refused entry throws out of the constructor, so the destructor does not run for this guard
  // and the count held by the evaluation further up is left for that one to release.
  if (b->entra()) {
    b_ = nullptr;
    erromath(1, out);
  }
}

void BLCMATH::Guarda::solta()
{
  // Clearing b_ makes a second call harmless: dp releases the guard early and the destructor calls
  // this again without lowering the counter twice.
  if (b_)
    b_->sai();
  b_ = nullptr;
}

double PARMEXPR::set(BLC *b, const char *texto)
{
  PARM::alteradependencias();
  if (!texto)
    return v;
  // The value is computed into x before anything is kept. If the evaluation throws, v and expr_
  // still hold the earlier value and text as a matching pair.
  GRPSOLVER s(b ? b->owner : nullptr, texto);
  double x = s.valor();
  v = x;
  EDICOES::marca();
  expr_ = textounico(s.texto());
  return v;
}

void PARMEXPR::avalia(BLC *b)
{
  if (expr_) {
    const double x = avaliaexpr(b ? b->owner : nullptr, expr_->c_str());
    // The mark compares the old value with the new one, so it has to come before v is overwritten.
    EDICOES::marca(v, x);
    v = x;
  }
}

bool PARMEXPR::depende(const VARS *var) const
{
  return expr_ && var && ocorre(expr_->c_str(), var->name());
}

// ---------------------------------------------------------------------------------------------
// Summer and multiplier

SUMPROD::SUMPROD(const char *nome, const char *sinais) : BLCMATH(nome, 1, -1)
{
  addout("y");
  if (!sinais || !*sinais) {
    addinp("u1", "+");
    return;
  }
  // The signs "+-" give two inputs with signs 1 and -1. A text holding neither character adds no
  // input at all, unlike a missing or empty text.
  for (const char *p = sinais; *p; ++p)
    if (*p == '+' || *p == '-')
      addinp("u1", *p == '-' ? "-" : "+");
}

VARINP *SUMPROD::addinp(const char *nome, const char *sinal)
{
  // Inputs added through the base class leave no entry in sinais_. Filling the gap with +1 first
  // keeps entry i of the list belonging to input i; without it the new sign would land on an
  // earlier input.
  while (sinais_.n < ninp())
    sinais_.add(1);
  VARINP *v = BLC::addinp(nome);
  if (v)
    sinais_.add(sinal && *sinal == '-' ? -1 : 1);
  return v;
}

int SUMPROD::sinal(int i, const char *texto)
{
  VERIFICA(1 <= i && i <= ninp());
  // Same filling as in addinp: the entry for input i must exist before it is written or read
  // below.
  while (sinais_.n < ninp())
    sinais_.add(1);
  if (texto)
    sinais_[i] = *texto == '-' ? -1 : 1;
  return sinais_[i];
}

void SOMAD::inic()
{
  double S = 0.0;
  for (int i = 1; i <= ninp(); ++i)
    S += s(i) * atual(this, i);
  out(1)->v = S;
}

void SOMAD::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  // The sum is gathered in a local and written last, so an input that throws, or a loop found
  // further up, leaves o->v as it was.
  Guarda g(this, o);
  double S = 0.0;
  for (int i = 1; i <= ninp(); ++i)
    S += s(i) * nocarimbo(this, i, o->stamp);
  o->v = S;
}

double SOMAD::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  if (!o->e(TV_ALG))
    return 0.0;
  double S = 0.0;
  for (int i = 1; i <= ninp(); ++i)
    S += s(i) * nocarimbo(this, i, o->stamp);
  return S - o->v;
}

double SOMAD::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  Guarda g(this, o);
  // One working row serves all inputs in turn: filled by the source, signed, added to linha,
  // emptied. Without the emptying, the terms of one input would be added again with the next one.
  dPtemp w(linha);
  double S = 0.0;
  for (int i = 1; i <= ninp(); ++i) {
    if (VAROUT *src = fonte(this, i)) {
      src->dp(w.get());
      if (s(i) < 0)
        w->escala(-1.0);
      linha->acumula(w.get());
      w->limpa();
    }
    // Read after the source's dp, which may have just changed that value, so the sum agrees with
    // the rows gathered. An unconnected input adds 0 here and no row above.
    S += s(i) * atual(this, i);
  }
  g.solta();
  return fechadp(linha, o, S);
}

bool SOMAD::parciais(VAROUT *o, double *c)
{
  VERIFICA(o == out(1));
  // The factors of a sum are its signs and do not depend on any value, so nothing is evaluated.
  // The array c needs room for ninp() entries.
  for (int i = 1; i <= ninp(); ++i)
    c[i - 1] = s(i) < 0 ? -1.0 : 1.0;
  return true;
}

void MULT::inic()
{
  // Starts from the neutral 1, so a block without inputs gives 1, while a single unconnected input
  // reads 0 and makes the whole product 0.
  double P = 1.0;
  for (int i = 1; i <= ninp(); ++i)
    P *= atual(this, i);
  out(1)->v = P;
}

void MULT::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  Guarda g(this, o);
  double P = 1.0;
  for (int i = 1; i <= ninp(); ++i)
    P *= nocarimbo(this, i, o->stamp);
  o->v = P;
}

double MULT::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  if (!o->e(TV_ALG))
    return 0.0;
  double P = 1.0;
  for (int i = 1; i <= ninp(); ++i)
    P *= nocarimbo(this, i, o->stamp);
  return P - o->v;
}

double MULT::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  Guarda g(this, o);
  int n = ninp();
  Valores u(n), c(n);
  double P = 1.0;
  for (int i = 0; i < n; ++i) {
    // All values are taken first, at the output's stamp, because the factor of each input needs
    // the values of all the others.
    u[i] = nocarimbo(this, i + 1, o->stamp);
    P *= u[i];
  }
  // The factor of input i is the product of the others (prefix times suffix), which stays right
  // when some input is 0.
  double pre = 1.0;
  // For inputs 2, 3, 4 this pass leaves the prefixes 1, 2, 6 in c, and the backward pass
  // multiplies them by the suffixes 12, 4, 1, giving 12, 8, 6. With 0, 3, 4 the result is 12, 0,
  // 0, where dividing the product by each input would fail on the first.
  for (int i = 0; i < n; ++i) {
    c[i] = pre;
    pre *= u[i];
  }
  double suf = 1.0;
  for (int i = n - 1; i >= 0; --i) {
    c[i] *= suf;
    suf *= u[i];
  }
  dPtemp w(linha);
  for (int i = 0; i < n; ++i)
    if (VAROUT *src = fonte(this, i + 1)) {
      src->dp(w.get());
      w->escala(c[i]);
      linha->acumula(w.get());
      w->limpa();
    }
  g.solta();
  return fechadp(linha, o, P);
}

bool MULT::parciais(VAROUT *o, double *c)
{
  VERIFICA(o == out(1));
  const int n = ninp();
  double pre = 1.0;
  // Same prefix and suffix passes as in dp, but with no buffer for the inputs: the second pass
  // asks for each value again at the same stamp. The output itself is not written.
  for (int i = 0; i < n; ++i) {
    c[i] = pre;
    pre *= nocarimbo(this, i + 1, o->stamp);
  }
  double suf = 1.0;
  for (int i = n - 1; i >= 0; --i) {
    c[i] *= suf;
    suf *= nocarimbo(this, i + 1, o->stamp);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Fixed functions of one or two inputs

BLCFUNC::BLCFUNC(const char *nome, const char *y, const char *u1, const char *u2)
    : BLCMATH(nome, 1, u2 ? 2 : 1), n_(u2 ? 2 : 1)
{
  addout(y);
  addinp(u1);
  if (u2)
    addinp(u2);
}

void BLCFUNC::inic()
{
  double u[2] = {0.0, 0.0};
  // Both limits matter: n_ is what f reads, ninp() what the block really has. An input missing
  // from the block keeps the 0 it was given above.
  for (int i = 1; i <= n_ && i <= ninp(); ++i)
    u[i - 1] = atual(this, i);
  // The domain check stands between reading and writing, so a refused value throws while the
  // output still holds its previous one.
  dominio(u);
  out(1)->v = f(u);
}

void BLCFUNC::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  Guarda g(this, o);
  double u[2] = {0.0, 0.0};
  for (int i = 1; i <= n_ && i <= ninp(); ++i)
    u[i - 1] = nocarimbo(this, i, o->stamp);
  dominio(u);
  o->v = f(u);
}

double BLCFUNC::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  if (!o->e(TV_ALG))
    return 0.0;
  double u[2] = {0.0, 0.0};
  for (int i = 1; i <= n_ && i <= ninp(); ++i)
    u[i - 1] = nocarimbo(this, i, o->stamp);
  dominio(u);
  return f(u) - o->v;
}

double BLCFUNC::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  Guarda g(this, o);
  double u[2] = {0.0, 0.0}, c[2] = {0.0, 0.0};
  if (n_ == 1) {
    // One input fills the given row and is scaled in place.
    if (ninp() >= 1)
      if (VAROUT *src = fonte(this, 1))
        src->dp(linha);
    // The nested requests are over once the row is filled, so the guard can go before the values
    // are read and checked.
    g.solta();
    if (ninp() >= 1)
      u[0] = atual(this, 1);
    dominio(u);
    df(u, c);
    // This scales every term in the row, not just those the source added now. The row must
    // therefore come in empty, which is why the callers here empty their working row between
    // inputs.
    linha->escala(c[0]);
    return fechadp(linha, o, f(u));
  }
  // Two separate rows are needed because both factors depend on both values, and gathering the
  // second row may still move the value behind the first. Scaling waits until both are in.
  dPtemp r1(linha), r2(linha);
  dP *r[2] = {r1.get(), r2.get()};
  for (int i = 1; i <= 2 && i <= ninp(); ++i)
    if (VAROUT *src = fonte(this, i))
      src->dp(r[i - 1]);
  g.solta();
  for (int i = 1; i <= 2 && i <= ninp(); ++i)
    u[i - 1] = atual(this, i);
  dominio(u);
  df(u, c);
  for (int i = 0; i < 2; ++i) {
    r[i]->escala(c[i]);
    linha->acumula(r[i]);
  }
  return fechadp(linha, o, f(u));
}

bool BLCFUNC::parciais(VAROUT *o, double *c)
{
  VERIFICA(o == out(1));
  double u[2] = {0.0, 0.0}, d[2] = {0.0, 0.0};
  // Uses the values standing on the sources, without evaluating them, so the caller must have
  // brought them up to date.
  for (int i = 1; i <= n_ && i <= ninp(); ++i)
    u[i - 1] = atual(this, i);
  dominio(u);
  df(u, d);
  // Covers every input of the block, with 0 for those beyond the ones f reads, so no entry of c is
  // left unset.
  for (int i = 1; i <= ninp(); ++i)
    c[i - 1] = i <= n_ ? d[i - 1] : 0.0;
  return true;
}

void DIVS::df(const double *u, double *c)
{
  // For n = 6 and d = 2 the factors are 0.5 and -1.5. Both divide by d, so dominio has to run
  // before this, as the callers in BLCFUNC do.
  c[0] = 1.0 / u[1];
  c[1] = -u[0] / (u[1] * u[1]);
}

void DIVS::dominio(const double *u)
{
  // An unconnected denominator reads 0 and is refused here just like a real zero.
  if (u[1] == 0.0)
    erromath(2, inp(2));
}

GANHO::GANHO(const char *nome, const char *inp, const char *out)
    : BLCFUNC(nome, out ? out : "y", inp ? inp : "u")
{
}

// ABS: the factor at u = 0 is taken from the right (1), not the undefined u / |u|.
double ABS::f(const double *u)
{
  return std::fabs(u[0]);
}
void ABS::df(const double *u, double *c)
{
  c[0] = u[0] < 0.0 ? -1.0 : 1.0;
}
// The one-input macro declares dominio for each class it makes, so functions accepting any real
// value still need this empty body.
void ABS::dominio(const double *) {}

double INVRS::f(const double *u)
{
  return 1.0 / u[0];
}
void INVRS::df(const double *u, double *c)
{
  c[0] = -1.0 / (u[0] * u[0]);
}
void INVRS::dominio(const double *u)
{
  if (u[0] == 0.0)
    erromath(2, inp(1));
}

double SQR::f(const double *u)
{
  return u[0] * u[0];
}
void SQR::df(const double *u, double *c)
{
  c[0] = 2.0 * u[0];
}
void SQR::dominio(const double *) {}

double SQRT::f(const double *u)
{
  return std::sqrt(u[0]);
}
void SQRT::df(const double *u, double *c)
{
  // Zero passes the domain check, but the true slope there is infinite. The divisor is replaced by
  // 1e-06, which gives a large finite factor of 1e6 instead.
  c[0] = 1.0 / (u[0] > 0.0 ? 2.0 * std::sqrt(u[0]) : 1e-06);
}
void SQRT::dominio(const double *u)
{
  if (u[0] < 0.0)
    erromath(3, inp(1));
}

double SIN::f(const double *u)
{
  return std::sin(u[0]);
}
void SIN::df(const double *u, double *c)
{
  c[0] = std::cos(u[0]);
}
void SIN::dominio(const double *) {}

double COS::f(const double *u)
{
  return std::cos(u[0]);
}
void COS::df(const double *u, double *c)
{
  c[0] = -std::sin(u[0]);
}
void COS::dominio(const double *) {}

double TAN::f(const double *u)
{
  return std::tan(u[0]);
}
void TAN::df(const double *u, double *c)
{
  // Uses 1 + tan² for the slope, so one evaluation of the tangent is enough and no separate cosine
  // is needed.
  double t = std::tan(u[0]);
  c[0] = t * t + 1.0;
}
void TAN::dominio(const double *) {}

static void umouum(BLC *b, double u)
{
  // The bounds themselves are accepted: only values strictly outside them raise the error, which
  // names input 1.
  if (u < -1.0 || u > 1.0)
    erromath(4, b->inp(1));
}

double ASIN::f(const double *u)
{
  return std::asin(u[0]);
}
void ASIN::df(const double *u, double *c)
{
  c[0] = 1.0 / std::sqrt(1.0 - u[0] * u[0]);
}
void ASIN::dominio(const double *u)
{
  umouum(this, u[0]);
}

double ACOS::f(const double *u)
{
  return std::acos(u[0]);
}
void ACOS::df(const double *u, double *c)
{
  c[0] = -1.0 / std::sqrt(1.0 - u[0] * u[0]);
}
void ACOS::dominio(const double *u)
{
  umouum(this, u[0]);
}

double ATAN::f(const double *u)
{
  return std::atan(u[0]);
}
void ATAN::df(const double *u, double *c)
{
  c[0] = 1.0 / (u[0] * u[0] + 1.0);
}
void ATAN::dominio(const double *) {}

double EXP::f(const double *u)
{
  return std::exp(u[0]);
}
void EXP::df(const double *u, double *c)
{
  c[0] = std::exp(u[0]);
}
void EXP::dominio(const double *) {}

double LOG::f(const double *u)
{
  return std::log(u[0]);
}
void LOG::df(const double *u, double *c)
{
  c[0] = 1.0 / u[0];
}
void LOG::dominio(const double *u)
{
  // Zero and negative values are told apart only to give different messages; neither reaches the
  // logarithm.
  if (u[0] == 0.0)
    erromath(2, inp(1));
  if (u[0] < 0.0)
    erromath(3, inp(1));
}

// MOD and ATAN2 have no direction at the origin: their rows are emptied there.
double MOD::f(const double *u)
{
  return std::hypot(u[0], u[1]);
}
void MOD::df(const double *u, double *c)
{
  // hypot avoids the overflow and underflow that squaring large or tiny inputs would cause. For 3
  // and 4 the modulus is 5 and the factors are 0.6 and 0.8.
  double m = std::hypot(u[0], u[1]);
  c[0] = m == 0.0 ? 0.0 : u[0] / m;
  c[1] = m == 0.0 ? 0.0 : u[1] / m;
}

double MOD2::f(const double *u)
{
  return u[0] * u[0] + u[1] * u[1];
}
void MOD2::df(const double *u, double *c)
{
  c[0] = 2.0 * u[0];
  c[1] = 2.0 * u[1];
}

double ATAN2::f(const double *u)
{
  return (u[0] == 0.0 && u[1] == 0.0) ? 0.0 : std::atan2(u[0], u[1]);
}
void ATAN2::df(const double *u, double *c)
{
  // The first input is the numerator, so its factor carries the second input: for n = 1 and d = 1
  // the factors are 0.5 and -0.5.
  double r = u[0] * u[0] + u[1] * u[1];
  c[0] = r == 0.0 ? 0.0 : u[1] / r;
  c[1] = r == 0.0 ? 0.0 : -u[0] / r;
}

// POW: e·b^(e-1) is e·b^e / b wherever the latter is defined, and stays finite at b = 0.
double POW::f(const double *u)
{
  return std::pow(u[0], u[1]);
}
void POW::df(const double *u, double *c)
{
  // For b = 2 and e = 3 the factors are 3·2² = 12 and ln 2 · 8, about 5.545. The two tests avoid
  // NaN at b = 0: an exponent of 0 would multiply 0 by an infinite power, and a power of 0 would
  // multiply it by an infinite logarithm.
  double p = std::pow(u[0], u[1]);
  c[0] = u[1] == 0.0 ? 0.0 : u[1] * std::pow(u[0], u[1] - 1.0);
  c[1] = p == 0.0 ? 0.0 : std::log(u[0]) * p;
}

// The factor as y (1 - y) / T, which equals exp(-u/T) / ((1 + exp(-u/T))² T) without overflowing.
double SIGMD::f(const double *u)
{
  return 1.0 / (1.0 + std::exp(-u[0] / t_.v));
}
void SIGMD::df(const double *u, double *c)
{
  // At u = 0 the output is 0.5, so with T = 2 the factor is 0.25 / 2 = 0.125. Far from zero y
  // tends to 0 or 1 and the factor to 0.
  double y = f(u);
  c[0] = y * (1.0 - y) / t_.v;
}

// ---------------------------------------------------------------------------------------------
// Expression block

FCN::FCN(const char *nome, const char *texto) : BLCMATH(nome, 1, -1)
{
  addout("y");
  addinp("u");
  setexpr(texto);
}

// The compiled form of a blank-free text, one for every block holding that text: made at the
// first request, gone with the last block holding it. A text that does not compile gives the
// same uncompiled form to each (its error is raised when a block is evaluated).
static std::shared_ptr<const EXPRESSAO> compartilhada(const std::string &texto)
{
  static std::mutex trava;
  // Held by a pointer that is never freed, so the map outlives the static objects destroyed at
  // exit. It keeps weak references: only the blocks keep a compiled form alive.
  static auto *mapa = new std::unordered_map<std::string, std::weak_ptr<const EXPRESSAO>>;
  static std::size_t varre = 64; // size at which the expired entries are taken out
  // The lock is held through the compilation too, so two threads asking for the same new text
  // cannot compile it twice.
  std::lock_guard<std::mutex> l(trava);
  auto it = mapa->find(texto);
  if (it != mapa->end())
    if (std::shared_ptr<const EXPRESSAO> p = it->second.lock())
      return p;
  auto novo = std::make_shared<EXPRESSAO>();
  novo->compila(texto, nullptr, nullptr);
  (*mapa)[texto] = novo;
  // Expired entries are swept only when the map reaches the threshold, which then becomes twice
  // what survived, but at least 64. If 50 of 64 entries survive, the next sweep comes at 100; if
  // 10 survive, at 64 again. This keeps the cost per new text low.
  if (mapa->size() >= varre) {
    for (auto i = mapa->begin(); i != mapa->end();)
      i = i->second.expired() ? mapa->erase(i) : std::next(i);
    varre = std::max<std::size_t>(64, 2 * mapa->size());
  }
  return novo;
}

void FCN::setexpr(const char *texto)
{
  PARM::alteradependencias();
  texto_ = texto ? textounico(texto) : nullptr;
  // What the evaluator remembered belongs to the old text, so it is dropped before the new
  // compiled form is taken.
  memo_.limpa();
  // The compiled derivatives know their text by its compiled form's address, which a later text's
  // may take once this one is freed: bound again at the next use.
  deriv_.reset();
  // A syntax error is raised when the block is evaluated, with its model's description.
  prog_ = compartilhada(textoexpr(texto));
}

bool FCN::depende(const VARS *var)
{
  return texto_ && var && ocorre(texto_->c_str(), var->name());
}

double FCN::avalia()
{
  if (!texto_)
    return 0.0;
  // The solver is made anew for each evaluation; what lasts between evaluations is the shared
  // compiled form and this block's own memo_.
  BLCSOLVER s(this, *prog_, &memo_);
  return s.valor();
}

void FCN::puxa(int stamp)
{
  // Every connected input is refreshed, whether or not the text names it, because the evaluation
  // that follows reads the values standing on the sources.
  for (int i = 1; i <= ninp(); ++i)
    if (VAROUT *src = fonte(this, i))
      src->calc(stamp);
}

void FCN::inic()
{
  out(1)->v = avalia();
}

void FCN::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  // The guard covers the evaluation too: a port read by the expression may lead back here.
  Guarda g(this, o);
  puxa(o->stamp);
  o->v = avalia();
}

double FCN::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  if (!o->e(TV_ALG))
    return 0.0;
  puxa(o->stamp);
  return avalia() - o->v;
}

bool FCN::mesmasentradas(const std::vector<double> &e)
{
  // The size test also rejects a row kept before an input was added. An unconnected input compares
  // as 0.0, the same value dp stores for it.
  if (e.size() != (size_t)ninp())
    return false;
  for (int i = 1; i <= ninp(); ++i) {
    VAROUT *src = fonte(this, i);
    if (!mesmosbits(src ? src->val() : 0.0, e[(size_t)i - 1]))
      return false;
  }
  return true;
}

double FCN::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  // Within one assembly the row of an output that is not an unknown comes out the same for every
  // reader: a block asked more than once in an assembly keeps its row and gives it again while
  // the inputs hold the same bits.
  const unsigned long montagem = o->e(TV_ALG) ? 0 : MONTAGEMDP::atual();
  bool guarda = false;
  // The whole of linha is copied into the kept row at the end, so reuse requires it to come in
  // empty; otherwise another caller's terms would be kept as this block's.
  if (montagem != 0 && linha->mdl.n == 0 && linha->net.n == 0) {
    if (pedida_ != montagem) {
      pedida_ = montagem;
      pedidas_ = 0;
    }
    // In the first assembly seen, request 1 only counts, request 2 sets repetida_ and keeps its
    // row, and request 3 can take it. The flag then stays set, so in later assemblies request 1
    // already keeps the row and request 2 can take it.
    if (pedidas_ < 2 && ++pedidas_ == 2)
      repetida_ = true;
    guarda = repetida_;
  }
  if (guarda && dada_ && dada_->montagem == montagem && dada_->forma == linha->forma &&
      mesmasentradas(dada_->entradas)) {
    // An empty row takes the terms as they come (no index to keep).
    for (const dFdX &t : dada_->mdl)
      linha->mdl.add(new dFdX(t));
    for (const dFdX &t : dada_->net)
      linha->net.add(new dFdX(t));
    // Does by hand what fechadp does for a plain output, the only kind that gets here: old value
    // read, new one written, change returned.
    const double r0 = o->v;
    o->v = dada_->f;
    return dada_->f - r0;
  }
  if (guarda) {
    if (!dada_)
      dada_ = std::make_unique<LINHADADA>();
    // Marks the kept row as invalid while it is being replaced. The input values are overwritten
    // now but the terms only at the end, and an exception in between would otherwise leave new
    // values paired with old terms.
    dada_->montagem = 0;
    dada_->entradas.resize((size_t)ninp());
    for (int i = 1; i <= ninp(); ++i) {
      VAROUT *src = fonte(this, i);
      dada_->entradas[(size_t)i - 1] = src ? src->val() : 0.0;
    }
  }
  Guarda g(this, o);
  if (texto_) {
    dPtemp w(linha);
    for (int i = 1; i <= ninp(); ++i)
      if (VAROUT *src = fonte(this, i)) {
        // The source's row may move what the text reads: each derivative at the values after it.
        src->dp(w.get());
        // An empty row scaled adds nothing: its derivative is left untaken where that is all
        // taking it would do.
        if (w->mdl.n == 0 && w->net.n == 0 && derivadadispensavel(i)) {
          w->limpa();
          continue;
        }
        w->escala(derivadadp(i));
        linha->acumula(w.get());
        w->limpa();
      }
  }
  // Taken after all the rows, as gathering them may have moved the inputs.
  const double f = valordp();
  g.solta();
  // Kept only when the inputs' rows left the inputs' values as they found them.
  if (guarda && mesmasentradas(dada_->entradas)) {
    dada_->mdl.clear();
    dada_->net.clear();
    for (const dFdX *t : linha->mdl)
      dada_->mdl.push_back(*t);
    for (const dFdX *t : linha->net)
      dada_->net.push_back(*t);
    dada_->forma = linha->forma;
    dada_->f = f;
    // Written last, since this number is what makes the kept row valid: if copying the terms
    // throws, it is still 0 and the row is not used.
    dada_->montagem = montagem;
  }
  return fechadp(linha, o, f);
}

double FCN::derivadaoutra(int i, std::uint64_t lida, bool sem)
{
  double d;
  // With sem false the caller has already asked the compiled derivatives and been refused, so
  // asking again is skipped and the evaluator takes over. Inputs count from 1 here but from 0 in
  // DERIVEXPR.
  if (sem) {
    fazderivadas();
    if (deriv_->avaliauma(prog_.get(), i - 1, &d, lida))
      return d;
  }
  BLCSOLVER s(this, *prog_, &memo_);
  return s.derivada(inp(i));
}

void FCN::fazderivadas()
{
  // Built for the present prog_ and memo_, which is why setexpr discards the result when the text
  // changes.
  deriv_ = std::make_unique<DERIVEXPR>();
  deriv_->compila(this, prog_.get(), &memo_);
}

double FCN::valordp(std::uint64_t lida)
{
  // As the derivatives' form would have been made (with a text) before the value is asked of it.
  if (texto_ && !deriv_)
    fazderivadas();
  double f;
  if (!deriv_ || !deriv_->valor(prog_.get(), &f, lida))
    f = avalia();
  return f;
}

bool FCN::parciais(VAROUT *o, double *c)
{
  VERIFICA(o == out(1));
  if (!texto_) {
    for (int i = 1; i <= ninp(); ++i)
      c[i - 1] = 0.0;
    return true;
  }
  BLCSOLVER s(this, *prog_, &memo_);
  // Inputs without a source have no derivative (null: the text names no such input).
  const int n = ninp();
  // Up to 8 inputs use the stack; the vector is sized only beyond that, and e points to whichever
  // is in use.
  VARINP *local[8];
  std::vector<VARINP *> grande;
  VARINP **e = local;
  if (n > 8) {
    grande.resize((size_t)n);
    e = grande.data();
  }
  bool alguma = false;
  for (int i = 1; i <= n; ++i) {
    e[i - 1] = fonte(this, i) ? inp(i) : nullptr;
    alguma = alguma || e[i - 1];
  }
  if (alguma)
    s.derivadas(e, n, c);
  else
    for (int i = 0; i < n; ++i)
      c[i] = 0.0;
  return true;
}

bool FCN::parciaiscompiladas(double *c, const int *linhas)
{
  if (!deriv_) {
    deriv_ = std::make_unique<DERIVEXPR>();
    deriv_->compila(this, compilada(), &memo_);
  }
  return deriv_->avalia(compilada(), c, linhas);
}

bool FCN::derivadadispensavel(int i)
{
  // False until the derivatives have been compiled, so the first input met in dp goes through
  // derivadadp, which compiles them.
  return deriv_ && deriv_->dispensavel(prog_.get(), i - 1);
}

// ---------------------------------------------------------------------------------------------
// Multi-output blocks

namespace
{

// Size of the stack arrays in the routines below. No table may have more outputs or inputs than
// this; the sequence transforms use all 6.
constexpr int MAXMULTI = 6;

// The equations of a multi-output block: f writes every output; df gives the partial
// derivatives of output k (1-based) by each input and returns the mask of the inputs it depends
// on (bit j-1 for input j); dominio raises the domain errors before anything is written.
struct EQMULTI {
  int ns, ne;
  void (*f)(const double *u, double *y);
  // With c null only the mask is wanted, and u must then not be read: dpmulti makes that call
  // before it has filled u.
  unsigned (*df)(int k, const double *u, double *c);
  void (*dominio)(BLC *b, const double *u);
};

// The nesting guard of one evaluation, released on every way out.
class Aninha
{
public:
  // Plays the part of BLCMATH::Guarda, which is protected and so out of reach for these free
  // functions.
  Aninha(BLCMATH *b, VAROUT *o) : b_(b)
  {
    if (b->entra()) {
      b_ = nullptr;
      erromath(1, o);
    }
  }
  ~Aninha() { solta(); }
  void solta()
  {
    if (b_)
      b_->sai();
    b_ = nullptr;
  }
  Aninha(const Aninha &) = delete;
  Aninha &operator=(const Aninha &) = delete;

private:
  BLCMATH *b_;
};

// Position of o among the outputs the equations define; anything else is a programming error.
int saidamulti(BLC *b, const EQMULTI &e, VAROUT *o)
{
  int n = std::min(e.ns, b->nout());
  int k = 1;
  while (k <= n && b->out(k) != o)
    ++k;
  VERIFICA(k <= n);
  return k;
}

void entradas(BLC *b, const EQMULTI &e, double *u)
{
  // Fills all the values the equations read, with 0 for an input the block does not have, so f
  // never meets an unset entry.
  for (int j = 1; j <= e.ne; ++j)
    u[j - 1] = j <= b->ninp() ? atual(b, j) : 0.0;
}

void entradas(BLC *b, const EQMULTI &e, int stamp, double *u)
{
  for (int j = 1; j <= e.ne; ++j)
    u[j - 1] = j <= b->ninp() ? nocarimbo(b, j, stamp) : 0.0;
}

// Writes the outputs; the unknowns only when asked (initial values).
void escreve(BLC *b, const EQMULTI &e, const double *y, bool incognitas)
{
  int n = std::min(e.ns, b->nout());
  for (int k = 1; k <= n; ++k) {
    VAROUT *o = b->out(k);
    // With incognitas false, an output that is a model variable is passed over and its computed
    // value is dropped.
    if (incognitas || !o->e(TV_MDL))
      o->v = y[k - 1];
  }
}

void inicmulti(BLC *b, const EQMULTI &e)
{
  double u[MAXMULTI], y[MAXMULTI];
  entradas(b, e, u);
  e.dominio(b, u);
  e.f(u, y);
  escreve(b, e, y, true);
}

void calcmulti(BLCMATH *b, const EQMULTI &e, VAROUT *o)
{
  saidamulti(b, e, o);
  Aninha g(b, o);
  double u[MAXMULTI], y[MAXMULTI];
  entradas(b, e, o->stamp, u);
  e.dominio(b, u);
  e.f(u, y);
  escreve(b, e, y, false);
}

double resmulti(BLC *b, const EQMULTI &e, VAROUT *o)
{
  int k = saidamulti(b, e, o);
  if (!o->e(TV_ALG))
    return 0.0;
  double u[MAXMULTI], y[MAXMULTI];
  entradas(b, e, o->stamp, u);
  e.dominio(b, u);
  e.f(u, y);
  return y[k - 1] - o->v;
}

double dpmulti(BLCMATH *b, const EQMULTI &e, dP *linha, VAROUT *o)
{
  int k = saidamulti(b, e, o);
  Aninha g(b, o);
  double u[MAXMULTI], y[MAXMULTI], c[MAXMULTI];
  // The mask is asked for first, so that rows are gathered only for the inputs output k depends
  // on.
  unsigned usa = e.df(k, u, nullptr);
  // Every row is gathered before any factor is taken: gathering may refresh the inputs.
  std::optional<dPtemp> r[MAXMULTI];
  for (int j = 1; j <= e.ne && j <= b->ninp(); ++j)
    if (usa & (1u << (j - 1))) {
      // The temporary row is created only for inputs in the mask; an empty optional is how the
      // later loops know to skip an input. An unconnected input gets a row that stays empty.
      r[j - 1].emplace(linha);
      if (VAROUT *s = fonte(b, j))
        s->dp(r[j - 1]->get());
    }
  entradas(b, e, u);
  e.dominio(b, u);
  e.df(k, u, c);
  for (int j = 0; j < e.ne; ++j)
    if (r[j] && c[j] != 1.0)
      (*r[j])->escala(c[j]);
  g.solta();
  for (int j = 0; j < e.ne; ++j)
    if (r[j])
      linha->acumula(r[j]->get());
  // For an unknown the function ends with the residual and writes none of the outputs. For a plain
  // output the siblings are written as well.
  e.f(u, y);
  if (o->e(TV_ALG)) {
    linha->add(o, -1.0);
    return y[k - 1] - o->v;
  }
  double y0 = o->v;
  escreve(b, e, y, false);
  // Reads the output back instead of using y, so if escreve passed it over the reported change is
  // 0.
  return o->v - y0;
}

void semdominio(BLC *, const double *) {}

// Has more bits than there are inputs; the loops stop at ne, so the extra ones have no effect.
const unsigned TODAS = ~0u;

// Inputs A = u0 + j u1, B = u2 + j u3.
void fcmult(const double *u, double *y)
{
  // (1 + 2j)(3 + 4j) gives -5 + 10j. The factors of the real part at that point are 3, -4, 1, -2
  // and those of the imaginary part 4, 3, 2, 1.
  y[0] = u[0] * u[2] - u[1] * u[3];
  y[1] = u[0] * u[3] + u[1] * u[2];
}
unsigned dfcmult(int k, const double *u, double *c)
{
  if (c) {
    if (k == 1) {
      c[0] = u[2], c[1] = -u[3], c[2] = u[0], c[3] = -u[1];
    } else {
      c[0] = u[3], c[1] = u[2], c[2] = u[1], c[3] = u[0];
    }
  }
  return TODAS;
}
const EQMULTI EQCMULT = {2, 4, fcmult, dfcmult, semdominio};

void fcdivs(const double *u, double *y)
{
  // Multiplies A by the conjugate of B and divides by |B|². (-5 + 10j) / (3 + 4j) has D = 25 and
  // gives 25 / 25 = 1 and 50 / 25 = 2.
  double D = u[2] * u[2] + u[3] * u[3];
  y[0] = (u[0] * u[2] + u[1] * u[3]) / D;
  y[1] = (u[1] * u[2] - u[0] * u[3]) / D;
}
unsigned dfcdivs(int k, const double *u, double *c)
{
  if (c) {
    double Are = u[0], Aim = u[1], Bre = u[2], Bim = u[3];
    double D = Bre * Bre + Bim * Bim, D2 = D * D;
    // The quotient rule for Bre and Bim reduces to these two terms over D², shared by both outputs
    // with different signs. With A = 1 + 2j and B = 1 + j, dif is 0 and cruz 2, so the real part's
    // factors are 0.5, 0.5, -1, -0.5.
    double dif = Bim * Bim - Bre * Bre, cruz = 2.0 * Bre * Bim;
    if (k == 1) {
      c[0] = Bre / D;
      c[1] = Bim / D;
      c[2] = (dif * Are - cruz * Aim) / D2;
      c[3] = (-dif * Aim - cruz * Are) / D2;
    } else {
      c[0] = -Bim / D;
      c[1] = Bre / D;
      c[2] = (dif * Aim + cruz * Are) / D2;
      c[3] = (dif * Are - cruz * Aim) / D2;
    }
  }
  return TODAS;
}
void dcdivs(BLC *b, const double *u)
{
  // Tests the very expression fcdivs divides by, so a B so small that its squares underflow to 0
  // is refused too. The error names Bre when that part is 0, else Bim.
  if (u[2] * u[2] + u[3] * u[3] == 0.0)
    erromath(2, b->inp(u[2] == 0.0 ? 3 : 4));
}
const EQMULTI EQCDIVS = {2, 4, fcdivs, dfcdivs, dcdivs};

void fpol2ret(const double *u, double *y)
{
  y[0] = u[0] * std::cos(u[1]);
  y[1] = u[0] * std::sin(u[1]);
}
unsigned dfpol2ret(int k, const double *u, double *c)
{
  if (c) {
    double co = std::cos(u[1]), si = std::sin(u[1]);
    if (k == 1) {
      c[0] = co, c[1] = -u[0] * si;
    } else {
      c[0] = si, c[1] = u[0] * co;
    }
  }
  return TODAS;
}
const EQMULTI EQPOL2RET = {2, 2, fpol2ret, dfpol2ret, semdominio};

void fret2pol(const double *u, double *y)
{
  y[0] = std::hypot(u[0], u[1]);
  y[1] = (u[0] == 0.0 && u[1] == 0.0) ? 0.0 : std::atan2(u[1], u[0]);
}
unsigned dfret2pol(int k, const double *u, double *c)
{
  if (c) {
    if (k == 1) {
      double m = std::hypot(u[0], u[1]);
      c[0] = m == 0.0 ? 0.0 : u[0] / m;
      c[1] = m == 0.0 ? 0.0 : u[1] / m;
    } else {
      // For 3 + 4j the angle's factors are -4/25 = -0.16 and 3/25 = 0.12. The squared modulus is
      // used here, while the factors of the modulus divide by the modulus itself.
      double r = u[0] * u[0] + u[1] * u[1];
      c[0] = r == 0.0 ? 0.0 : -u[1] / r;
      c[1] = r == 0.0 ? 0.0 : u[0] / r;
    }
  }
  return TODAS;
}
const EQMULTI EQRET2POL = {2, 2, fret2pol, dfret2pol, semdominio};

void fpark(const double *u, double *y)
{
  double co = std::cos(u[2]), si = std::sin(u[2]);
  // For inputs 1, 0 and an angle of π/2 the outputs are -1 and 0 up to rounding; fed back with the
  // same angle they return 1 and 0, which lets one set of equations serve both directions.
  y[0] = u[1] * co - u[0] * si;
  y[1] = u[0] * co + u[1] * si;
}
unsigned dfpark(int k, const double *u, double *c)
{
  if (c) {
    double co = std::cos(u[2]), si = std::sin(u[2]);
    if (k == 1) {
      // The factor by the angle is minus the second output, and for the second output it is the
      // first one, so a change of sign in fpark must be carried into all three factors.
      c[0] = -si, c[1] = co, c[2] = -u[1] * si - u[0] * co;
    } else {
      c[0] = co, c[1] = si, c[2] = u[1] * co - u[0] * si;
    }
  }
  return TODAS;
}
const EQMULTI EQPARK = {2, 3, fpark, dfpark, semdominio};

// Weights of the sequence transforms: a = C + jS.
const double C = -0.5;
const double TERCO = 0.3333333333333333;

// Row k holds the weights of output k over the six inputs, taken as real and imaginary pairs. A
// complex weight C + jS thus takes the entries C, -S in the real row and S, C in the imaginary row
// below it.
struct Pesos {
  double w[6][6];
};

Pesos pesosfas2seq()
{
  // The first pair of rows weighs the phases by 1, a, a², the second by 1, a², a, and the last by
  // 1, 1, 1. The division by 3 is left to the functions using the table.
  const double S = MEIORAIZ3;
  return {{{1, 0, C, -S, C, S},
           {0, 1, S, C, -S, C},
           {1, 0, C, S, C, -S},
           {0, 1, -S, C, S, C},
           {1, 0, 1, 0, 1, 0},
           {0, 1, 0, 1, 0, 1}}};
}

Pesos pesosseq2fas()
{
  // Columns are now the sequences. Phase B takes a² of the first, a of the second and the third as
  // it is; phase C swaps a and a².
  const double S = MEIORAIZ3;
  return {{{1, 0, 1, 0, 1, 0},
           {0, 1, 0, 1, 0, 1},
           {C, S, C, -S, 1, 0},
           {-S, C, S, C, 0, 1},
           {C, -S, C, S, 1, 0},
           {S, C, -S, C, 0, 1}}};
}

const Pesos &fas2seq()
{
  // Built at the first call and only once, even with several threads, by the rules for local
  // statics.
  static const Pesos p = pesosfas2seq();
  return p;
}

const Pesos &seq2fas()
{
  static const Pesos p = pesosseq2fas();
  return p;
}

// Weighted sum over the inputs of non-zero weight (a zero weight must not carry an infinite
// input of another phase into the sum).
double soma(const double *w, const double *u)
{
  double s = 0.0;
  for (int j = 0; j < 6; ++j)
    if (w[j] != 0.0)
      s += w[j] * u[j];
  return s;
}

unsigned mascara(const double *w)
{
  // The first row of fas2seq has a zero only for Aim, so its mask is 1 + 4 + 8 + 16 + 32 = 61 and
  // that input is not asked for a row.
  unsigned m = 0;
  for (int j = 0; j < 6; ++j)
    if (w[j] != 0.0)
      m |= 1u << j;
  return m;
}

void ffas2seq(const double *u, double *y)
{
  // For balanced phases 1, a², a each product in the first sequence is 1, so the sum 3 becomes 1
  // after the third, and the other two sequences cancel to 0 up to rounding.
  for (int k = 0; k < 6; ++k)
    y[k] = soma(fas2seq().w[k], u) * TERCO;
}
unsigned dffas2seq(int k, const double *, double *c)
{
  // The factors are constants and the input values are not even named, so the mask and the factors
  // are the same at any operating point.
  const double *w = fas2seq().w[k - 1];
  if (c)
    for (int j = 0; j < 6; ++j)
      c[j] = w[j] * TERCO;
  return mascara(w);
}
const EQMULTI EQFAS2SEQ = {6, 6, ffas2seq, dffas2seq, semdominio};

void fseq2fas(const double *u, double *y)
{
  for (int k = 0; k < 6; ++k)
    y[k] = soma(seq2fas().w[k], u);
}
unsigned dfseq2fas(int k, const double *, double *c)
{
  const double *w = seq2fas().w[k - 1];
  if (c)
    for (int j = 0; j < 6; ++j)
      c[j] = w[j];
  return mascara(w);
}
const EQMULTI EQSEQ2FAS = {6, 6, fseq2fas, dfseq2fas, semdominio};

void portas(BLC *b, const char *const *saidas, const char *const *ents, int ns, int ne)
{
  // The order of the names fixes the port numbers, and the equations know ports only by number:
  // entry j of ents is read as u[j]. Reordering a name table would silently rewire the block.
  for (int k = 0; k < ns; ++k)
    b->addout(saidas[k]);
  for (int j = 0; j < ne; ++j)
    b->addinp(ents[j]);
}

const char *const RE_IM[] = {"re", "im"};
const char *const AB[] = {"Are", "Aim", "Bre", "Bim"};
const char *const FASES[] = {"Are", "Aim", "Bre", "Bim", "Cre", "Cim"};
const char *const SEQS[] = {"posre", "posim", "negre", "negim", "zerre", "zerim"};

} // namespace

// Gives a class its four evaluation methods by tying it to one table of equations. The class must
// declare the four overrides, and its constructor must add ports in the order that table expects.
#define VZ_MULTI(CLS, EQ)                                                                                    \
  void CLS::inic()                                                                                           \
  {                                                                                                          \
    inicmulti(this, EQ);                                                                                     \
  }                                                                                                          \
  void CLS::calc(VAROUT *o)                                                                                  \
  {                                                                                                          \
    calcmulti(this, EQ, o);                                                                                  \
  }                                                                                                          \
  double CLS::res(VAROUT *o)                                                                                 \
  {                                                                                                          \
    return resmulti(this, EQ, o);                                                                            \
  }                                                                                                          \
  double CLS::dp(dP *linha, VAROUT *o)                                                                       \
  {                                                                                                          \
    return dpmulti(this, EQ, linha, o);                                                                      \
  }

VZ_MULTI(CMULT, EQCMULT)
VZ_MULTI(CDIVS, EQCDIVS)
VZ_MULTI(POL2RET, EQPOL2RET)
VZ_MULTI(RET2POL, EQRET2POL)
VZ_MULTI(TRFPARK, EQPARK)
VZ_MULTI(FAS2SEQ, EQFAS2SEQ)
VZ_MULTI(SEQ2FAS, EQSEQ2FAS)

#undef VZ_MULTI

CMULT::CMULT(const char *nome) : BLCMATH(nome, 2, 4)
{
  portas(this, RE_IM, AB, 2, 4);
}

CDIVS::CDIVS(const char *nome) : BLCMATH(nome, 2, 4)
{
  portas(this, RE_IM, AB, 2, 4);
}

POL2RET::POL2RET(const char *nome) : BLCMATH(nome, -1, -1)
{
  const char *const e[] = {"mod", "ang"};
  portas(this, RE_IM, e, 2, 2);
}

RET2POL::RET2POL(const char *nome) : BLCMATH(nome, -1, -1)
{
  const char *const s[] = {"mod", "ang"};
  portas(this, s, RE_IM, 2, 2);
}

TRFPARK::TRFPARK(const char *nome) : BLCMATH(nome, 2, 3)
{
  const char *const s[] = {"re/d", "im/q"};
  const char *const e[] = {"d/re", "q/im", "delta"};
  portas(this, s, e, 2, 3);
}

DQ2CMPLX::DQ2CMPLX(const char *nome) : TRFPARK(nome)
{
  // Only the names change; positions stay as TRFPARK created them, so the inherited equations
  // still apply. The third input keeps the name delta.
  out(1)->setname("re");
  out(2)->setname("im");
  inp(1)->setname("d");
  inp(2)->setname("q");
}

CMPLX2DQ::CMPLX2DQ(const char *nome) : TRFPARK(nome)
{
  out(1)->setname("d");
  out(2)->setname("q");
  inp(1)->setname("re");
  inp(2)->setname("im");
}

FAS2SEQ::FAS2SEQ(const char *nome) : BLCMATH(nome, -1, -1)
{
  portas(this, SEQS, FASES, 6, 6);
}

SEQ2FAS::SEQ2FAS(const char *nome) : BLCMATH(nome, -1, -1)
{
  portas(this, FASES, SEQS, 6, 6);
}
