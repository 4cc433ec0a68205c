/*
 * Implements the nonlinear and time-dependent blocks of the simulation: limiters, selectors,
 * logic, delays, tables, discrete integrators, holds and relay-like timers. A block is started by
 * inic, which reads stored input values, and then evaluated through calc, which brings its inputs
 * up to a stamp before writing the output. The dp methods refresh the block's value or state and
 * add to a row the terms by which the output depends on other variables, while res mostly returns
 * 0 because outputs are assigned directly. Parameters hold a value plus an optional expression, so
 * avaliaparms can recompute them later. Blocks with memory compare temposimulacao with the time of
 * their last update, so repeated evaluations at one instant do not advance them twice.
 */
#include "see/models/grpnlin.h"

#include "see/models/avalia.h"
#include "see/models/edicoes.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Parameters, errors and the base

double PARNLIN::define(GRP *g, const char *t)
{
  PARM::alteradependencias();
  // A null text is a plain query: the current value comes back and the expression stays as it was.
  if (!t)
    return v;
  // The expression is evaluated before anything is stored, so if evaluation throws, both the old
  // value and the old text survive.
  double x = avaliaexpr(g, t);
  v = x;
  EDICOES::marca();
  expr = textounico(textoexpr(t));
  return v;
}

// Recomputes from the stored text but does not store the result; callers put it in place with poe.
// A parameter without an expression gives back its present value.
double PARNLIN::reavalia(GRP *g) const
{
  return expr ? avaliaexpr(g, expr->c_str()) : v;
}

bool PARNLIN::usa(const VARS *var) const
{
  return expr && var && ocorre(expr->c_str(), var->name());
}

// Builds the message for a code from 1 to 4, appends the block's description and throws, so
// callers need no path for a return. The empty entry at index 0 keeps the codes equal to the array
// indexes.
void erronlin(int codigo, const BLC *blc)
{
  static const char *const msgs[] = {
      "",
      "Bloco LIMIT com limites cruzados (Lmin > Lmax) [DAZe-NLIN]",
      "Bloco DELAY com tempo negativo [DAZe-NLIN]",
      "Bloco THER com constante de tempo negativa [ZUZ-NLIN]",
      "Bloco PTOS sem pontos [DAZe-NLIN]",
  };
  VERIFICA(1 <= codigo && codigo <= 4);
  std::string s = msgs[codigo];
  s += "\n";
  BLC::descreve(blc, &s);
  throw EXCEPTION(s);
}

// The base constructor takes the output count before the input count, the reverse of the order
// here. The output added below becomes out(1), which derived constructors may rename.
BLCNLIN::BLCNLIN(const char *nome, int maxinp, int maxout) : BLC(nome, maxout, maxinp)
{
  addout("y");
}

// Reads the value the source already holds, without evaluating it. An unconnected input reads as
// 0, and cinp follows the same convention.
double BLCNLIN::vinp(int i)
{
  VAROUT *s = inp(i)->ptrcnx;
  return s ? s->val() : 0.0;
}

// Asks the source to evaluate itself for the stamp before giving its value; use this rather than
// vinp wherever a stale input would matter.
double BLCNLIN::cinp(int i, int stamp)
{
  VAROUT *s = inp(i)->ptrcnx;
  return s ? s->calc(stamp) : 0.0;
}

// Lets the source write its dependence into the row. An unconnected input is a constant 0 and so
// leaves the row untouched.
void BLCNLIN::dpinp(int i, dP *linha)
{
  if (VAROUT *s = inp(i)->ptrcnx)
    s->dp(linha);
}

// Any nonzero number counts as true, negative ones included; there is no threshold such as 0.5.
static bool verdade(double x)
{
  return x != 0.0;
}

// ---------------------------------------------------------------------------------------------
// LIMIT

LIMIT::LIMIT(const char *nome) : BLCNLIN(nome, 3)
{
  // The order of these calls fixes the indexes used below: 1 is the signal, 2 and 3 the limits. A
  // connected limit input takes precedence over the parameter of the same name.
  addinp("u");
  addinp("Lmin");
  addinp("Lmax");
}

bool LIMIT::depende(const VARS *var)
{
  return Lmin.usa(var) || Lmax.usa(var);
}

void LIMIT::avaliaparms()
{
  // Both values are computed before either is stored, so an exception in the second leaves the
  // pair as it was instead of half updated.
  double a = Lmin.reavalia(owner), b = Lmax.reavalia(owner);
  Lmin.poe(a);
  Lmax.poe(b);
}

const char *LIMIT::nomeparm(int i)
{
  return i == 1 ? "Lmin" : i == 2 ? "Lmax" : nullptr;
}

const char *LIMIT::exprparm(int i)
{
  return i == 1 ? Lmin.texto() : i == 2 ? Lmax.texto() : nullptr;
}

double LIMIT::valparm(int i)
{
  return i == 1 ? Lmin.v : i == 2 ? Lmax.v : 0.0;
}

void LIMIT::setparm(int i, const char *texto)
{
  if (i == 1)
    setlmin(texto);
  else if (i == 2)
    setlmax(texto);
}

// Crossed limits have no meaning as a limiter and are refused instead of silently favouring one.
double LIMIT::limita(double u, double lo, double hi)
{
  // With limiting off the signal passes before the crossing test, so crossed limits raise no error
  // in that state.
  if (!limon)
    return u;
  if (lo > hi)
    erronlin(1, this);
  // With limits -1 and 1, an input of 1.5 gives 1, -4 gives -1 and 0.3 passes unchanged. A value
  // exactly on a limit is returned as it is.
  if (u > hi)
    return hi;
  if (u < lo)
    return lo;
  return u;
}

void LIMIT::inic()
{
  double lo = ligada(2) ? vinp(2) : Lmin.v;
  double hi = ligada(3) ? vinp(3) : Lmax.v;
  out(1)->v = limita(vinp(1), lo, hi);
}

void LIMIT::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  int s = o->stamp;
  double u = cinp(1, s);
  double lo = ligada(2) ? cinp(2, s) : Lmin.v;
  double hi = ligada(3) ? cinp(3, s) : Lmax.v;
  o->v = limita(u, lo, hi);
}

double LIMIT::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double LIMIT::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  // Three separate rows are needed because the region, and so the row that counts, is known only
  // once the values have been read further down.
  dPtemp ru(linha), rlo(linha), rhi(linha);
  dpinp(1, ru.get());
  if (ligada(2))
    dpinp(2, rlo.get());
  if (ligada(3))
    dpinp(3, rhi.get());
  // Read after the dpinp calls, because dp methods such as those of CTE and STEP store the
  // source's value along with its row.
  double u = vinp(1);
  double lo = ligada(2) ? vinp(2) : Lmin.v;
  double hi = ligada(3) ? vinp(3) : Lmax.v;
  double y = limita(u, lo, hi);
  // The output follows one quantity at a time: the signal inside the limits, or the limit that
  // holds it. A limit given by a parameter has an empty row, so a clamped output then adds no
  // term. The edges count as inside, matching limita.
  if (!limon || (u >= lo && u <= hi))
    linha->acumula(ru.get());
  else if (u > hi)
    linha->acumula(rhi.get());
  else if (u < lo)
    linha->acumula(rlo.get());
  o->v = y;
  return 0.0;
}

// Tells whether the input lies outside the limits by more than 1e-6. The margin keeps rounding
// noise from being reported: with an upper limit of 1, an input of 1.0000005 does not count.
bool LIMIT::ativo()
{
  if (!limon)
    return false;
  double lo = ligada(2) ? vinp(2) : Lmin.v;
  double hi = ligada(3) ? vinp(3) : Lmax.v;
  double u = vinp(1);
  return u > hi + 1e-6 || u < lo - 1e-6;
}

// Any argument other than 0 or 1 leaves the switch alone, which makes the call a query of the
// limiter's state.
int LIMIT::setlimites(int on)
{
  if (on == 0 || on == 1)
    limon = (unsigned char)on;
  return ativo() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// DEADBAND

DEADBAND::DEADBAND(const char *nome) : BLCNLIN(nome, 3)
{
  addinp("u");
  addinp("Umin");
  addinp("Umax");
}

bool DEADBAND::depende(const VARS *var)
{
  return Umin.usa(var) || Umax.usa(var);
}

void DEADBAND::avaliaparms()
{
  double a = Umin.reavalia(owner), b = Umax.reavalia(owner);
  Umin.poe(a);
  Umax.poe(b);
}

const char *DEADBAND::nomeparm(int i)
{
  return i == 1 ? "Umin" : i == 2 ? "Umax" : nullptr;
}

const char *DEADBAND::exprparm(int i)
{
  return i == 1 ? Umin.texto() : i == 2 ? Umax.texto() : nullptr;
}

double DEADBAND::valparm(int i)
{
  return i == 1 ? Umin.v : i == 2 ? Umax.v : 0.0;
}

void DEADBAND::setparm(int i, const char *texto)
{
  if (i == 1)
    setumin(texto);
  else if (i == 2)
    setumax(texto);
}

// Outside the band the input passes unchanged, without subtracting the edge, so the output jumps
// there. Inside, edges included, the output is the middle of the band and not necessarily 0: with
// a band from -0.1 to 0.3, an input of 0.2 gives 0.1.
double DEADBAND::banda(double u, double lo, double hi) const
{
  if (!limon || u > hi || u < lo)
    return u;
  return (lo + hi) * 0.5;
}

void DEADBAND::inic()
{
  double lo = ligada(2) ? vinp(2) : Umin.v;
  double hi = ligada(3) ? vinp(3) : Umax.v;
  out(1)->v = banda(vinp(1), lo, hi);
}

void DEADBAND::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  int s = o->stamp;
  double u = cinp(1, s);
  double lo = ligada(2) ? cinp(2, s) : Umin.v;
  double hi = ligada(3) ? cinp(3, s) : Umax.v;
  o->v = banda(u, lo, hi);
}

double DEADBAND::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double DEADBAND::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  int s = o->stamp;
  double lo = ligada(2) ? cinp(2, s) : Umin.v;
  double hi = ligada(3) ? cinp(3, s) : Umax.v;
  dPtemp ru(linha);
  dpinp(1, ru.get());
  double u = vinp(1);
  // Inside the band the output stops following the signal, so the signal's row is left out.
  if (!limon || u > hi || u < lo)
    linha->acumula(ru.get());
  o->v = banda(u, lo, hi);
  return 0.0;
}

bool DEADBAND::parciais(VAROUT *o, double *c)
{
  VERIFICA(o == out(1));
  int s = o->stamp;
  double lo = ligada(2) ? cinp(2, s) : Umin.v;
  double hi = ligada(3) ? cinp(3, s) : Umax.v;
  double u = vinp(1);
  // Inputs are numbered from 1 but the coefficient array starts at 0, hence the shift. Clearing
  // first means that inside the band the coefficients all stay 0.
  for (int i = 1; i <= ninp(); ++i)
    c[i - 1] = 0.0;
  if (ninp() >= 1 && (!limon || u > hi || u < lo))
    c[0] = 1.0;
  return true;
}

int DEADBAND::setlimites(int on)
{
  if (on == 0 || on == 1)
    limon = (unsigned char)on;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// SELECT

static const char *const nomescompara[] = {"GE", "GT", "NE"};

SELECT::SELECT(const char *nome) : BLCNLIN(nome, 3)
{
  addinp("slct");
  addinp("sgn1");
  addinp("sgn2");
}

bool SELECT::depende(const VARS *var)
{
  return threshold.usa(var);
}

void SELECT::avaliaparms()
{
  threshold.poe(threshold.reavalia(owner));
}

const char *SELECT::nomeparm(int i)
{
  return i == 1 ? "compare" : i == 2 ? "threshold" : nullptr;
}

const char *SELECT::exprparm(int i)
{
  // The comparison is kept as an index into the name table and is checked before use, so an index
  // outside 0 to 2 gives null instead of reading past the table.
  if (i == 1)
    return (compara >= 0 && compara <= 2) ? nomescompara[compara] : nullptr;
  return i == 2 ? threshold.texto() : nullptr;
}

double SELECT::valparm(int i)
{
  return i == 1 ? (double)compara : i == 2 ? threshold.v : 0.0;
}

void SELECT::setparm(int i, const char *texto)
{
  if (i == 2) {
    setthreshold(texto);
    return;
  }
  if (i != 1 || !texto)
    return;
  // The name must match exactly, case included; an unknown one leaves the present comparison in
  // force.
  for (int k = 0; k < 3; ++k)
    if (std::strcmp(texto, nomescompara[k]) == 0)
      compara = k;
}

// Returns the index of the input to pass on: 2 when the comparison holds, 3 when it does not. With
// a threshold of 0.5 and a selector of 0.5, GE picks 2 while GT picks 3. If neither test holds, as
// with a NaN selector under GE or GT, the result is 0 and callers keep the previous output.
int SELECT::escolhe(double s) const
{
  double th = threshold.v;
  switch (compara) {
  case 0:
    return s >= th ? 2 : s < th ? 3 : 0;
  case 1:
    return s > th ? 2 : s <= th ? 3 : 0;
  case 2:
    return s != th ? 2 : 3;
  default:
    VERIFICA(false);
  }
  return 0;
}

void SELECT::inic()
{
  int k = escolhe(vinp(1));
  if (k)
    out(1)->v = vinp(k);
}

void SELECT::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  int s = o->stamp;
  double x[4];
  // The three inputs are evaluated before the choice, so the unselected one is also brought up to
  // this stamp.
  for (int i = 1; i <= 3; ++i)
    x[i] = cinp(i, s);
  int k = escolhe(x[1]);
  if (k)
    o->v = x[k];
}

double SELECT::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double SELECT::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  // The row is that of the chosen input alone. The selector gets no term, since a switch from one
  // input to the other is a jump and has no slope.
  int k = escolhe(cinp(1, o->stamp));
  if (k) {
    dPtemp r(linha);
    dpinp(k, r.get());
    linha->acumula(r.get());
    o->v = vinp(k);
  }
  return 0.0;
}

bool SELECT::parciais(VAROUT *o, double *c)
{
  VERIFICA(o == out(1));
  const int k = escolhe(cinp(1, o->stamp));
  // A choice of 0 matches no index, so the coefficients are then all 0.
  for (int i = 1; i <= ninp(); ++i)
    c[i - 1] = i == k ? 1.0 : 0.0;
  return true;
}

// ---------------------------------------------------------------------------------------------
// MAX and MIN

MAX::MAX(const char *nome) : BLCNLIN(nome, -1)
{
  BLC::addinp("");
}

// Scans the inputs with melhor deciding whether a candidate beats the best so far. The first input
// is accepted without a contest, so the initial 0 never competes: if the larger value wins, -3 and
// -5 give -3 and not 0. Without inputs the result is 0.
double MAX::extremo(int stamp, bool avalia)
{
  double y = 0.0;
  for (int i = 1; i <= ninp(); ++i) {
    double x = avalia ? cinp(i, stamp) : vinp(i);
    if (i == 1 || melhor(x, y))
      y = x;
  }
  return y;
}

void MAX::inic()
{
  out(1)->v = extremo(0, false);
}

void MAX::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = extremo(o->stamp, true);
}

double MAX::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double MAX::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  if (ninp() == 0) {
    o->v = 0.0;
    return 0.0;
  }
  // One row belongs to the current winner and the other to the candidate, so a candidate that
  // loses leaves no trace in the final row.
  dPtemp vence(linha), cand(linha);
  dpinp(1, vence.get());
  double y = vinp(1);
  for (int i = 2; i <= ninp(); ++i) {
    // Needed on each pass, because the row still holds the terms of the previous candidate.
    cand->limpa();
    dpinp(i, cand.get());
    double x = vinp(i);
    if (melhor(x, y)) {
      y = x;
      vence->limpa();
      vence->acumula(cand.get());
    }
  }
  linha->acumula(vence.get());
  o->v = y;
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// Comparison and logic

void BLCLOGICO::inic()
{
  // A negative stamp is the agreed signal for funcao to read stored values through vinp instead of
  // evaluating the inputs through cinp.
  out(1)->v = funcao(-1);
}

void BLCLOGICO::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = funcao(o->stamp);
}

double BLCLOGICO::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

// The output moves in jumps between constant levels, so it has no slope to report; the value is
// refreshed and the row is left alone.
double BLCLOGICO::dp(dP *, VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = funcao(o->stamp);
  return 0.0;
}

// The order must match the cases in COMPARA::funcao, since the same op_ selects both the name and
// the operation.
static const char *const nomescomp[] = {"EQUAL", "NEQUAL", "GREATER", "GREATEREQ", "LESS", "LESSEQ"};

COMPARA::COMPARA(const char *nome, int op) : BLCLOGICO(nome, 2), op_(op)
{
  VERIFICA(0 <= op && op <= 5);
  addinp("A");
  addinp("B");
}

const char *COMPARA::classe() const
{
  return nomescomp[op_];
}

// The comparison is exact, with no tolerance: in double precision 0.1 + 0.2 is not EQUAL to 0.3.
double COMPARA::funcao(int stamp)
{
  double a = stamp < 0 ? vinp(1) : cinp(1, stamp);
  double b = stamp < 0 ? vinp(2) : cinp(2, stamp);
  bool r = false;
  switch (op_) {
  case 0:
    r = a == b;
    break;
  case 1:
    r = a != b;
    break;
  case 2:
    r = a > b;
    break;
  case 3:
    r = a >= b;
    break;
  case 4:
    r = a < b;
    break;
  default:
    r = a <= b;
    break;
  }
  return r ? 1.0 : 0.0;
}

OR::OR(const char *nome) : BLCLOGICO(nome, -1)
{
  addinp("A");
  addinp("B");
}

double OR::funcao(int stamp)
{
  // Unconnected inputs are skipped. The first true input ends the scan, so the ones after it are
  // not evaluated by this call.
  for (int i = 1; i <= ninp(); ++i)
    if (ligada(i) && verdade(stamp < 0 ? vinp(i) : cinp(i, stamp)))
      return 1.0;
  return 0.0;
}

AND::AND(const char *nome) : BLCLOGICO(nome, -1)
{
  addinp("A");
  addinp("B");
}

double AND::funcao(int stamp)
{
  if (ninp() == 0)
    return 0.0;
  for (int i = 1; i <= ninp(); ++i) {
    // An open input forces 0 when reading stored values at initialization, while in stamped
    // evaluations it is passed over and the connected inputs decide.
    if (!ligada(i)) {
      if (stamp < 0)
        return 0.0;
      continue;
    }
    if (!verdade(stamp < 0 ? vinp(i) : cinp(i, stamp)))
      return 0.0;
  }
  return 1.0;
}

XOR::XOR(const char *nome) : BLCLOGICO(nome, -1)
{
  addinp("A");
  addinp("B");
}

// Computes parity over the connected inputs: each true one flips the result, so one or three true
// inputs give 1 and two give 0.
double XOR::funcao(int stamp)
{
  bool r = false;
  for (int i = 1; i <= ninp(); ++i)
    if (ligada(i))
      r = r != verdade(stamp < 0 ? vinp(i) : cinp(i, stamp));
  return r ? 1.0 : 0.0;
}

NOT::NOT(const char *nome) : BLCLOGICO(nome, 1)
{
  addinp("u");
}

double NOT::funcao(int stamp)
{
  return verdade(stamp < 0 ? vinp(1) : cinp(1, stamp)) ? 0.0 : 1.0;
}

FFLOP::FFLOP(const char *nome) : BLCLOGICO(nome, 2)
{
  addinp("S");
  addinp("R");
  out(1)->setname("Q");
}

// S alone sets and R alone resets. When both are equal, either both true or both false, the
// output's own value is returned, which makes out(1) the memory of the block and means nothing
// else should write to it.
double FFLOP::funcao(int stamp)
{
  bool s = verdade(stamp < 0 ? vinp(1) : cinp(1, stamp));
  bool r = verdade(stamp < 0 ? vinp(2) : cinp(2, stamp));
  if (s && !r)
    return 1.0;
  if (r && !s)
    return 0.0;
  return out(1)->v;
}

// ---------------------------------------------------------------------------------------------
// DELAY

void HISTDELAY::empurra(double tempo, double valor)
{
  // A full buffer is enlarged before the insertion. Starting at 16 and doubling keeps the size a
  // power of two, which the mask below depends on. Entries are copied in logical order, so
  // afterwards the newest one sits in slot 0.
  if ((std::size_t)n_ == v_.size()) {
    std::size_t cap = v_.empty() ? 16 : v_.size() * 2;
    std::vector<double> nv(cap), nt(cap);
    for (int i = 1; i <= n_; ++i) {
      nv[(std::size_t)(i - 1)] = v_[fisico(i)];
      nt[(std::size_t)(i - 1)] = t_[fisico(i)];
    }
    v_.swap(nv);
    t_.swap(nt);
    ini_ = 0;
  }
  // The newest entry goes in front, one slot back with wraparound: from slot 0 in a buffer of 16,
  // (0 + 15) & 15 gives slot 15. Position 1 is therefore the newest and position n_ the oldest.
  ini_ = (ini_ + v_.size() - 1) & (v_.size() - 1);
  v_[ini_] = valor;
  t_[ini_] = tempo;
  ++n_;
}

DELAY::DELAY(const char *nome, int tipo) : BLCNLIN(nome, 3), _tipo(tipo)
{
  VERIFICA(DELAY_ADJ <= _tipo && _tipo <= DELAY_TRN);
  addinp("u");
  addinp("T");
  if (_tipo == DELAY_ADJ)
    addinp("set");
}

bool DELAY::depende(const VARS *var)
{
  return T.usa(var);
}

void DELAY::avaliaparms()
{
  T.poe(T.reavalia(owner));
  // Matching the previous delay to the new one keeps a parameter change from being averaged with
  // the old value in the next rate computed by amostra.
  Tant = T.v;
}

double DELAY::sett(const char *texto)
{
  if (!texto)
    return T.v;
  T.define(owner, texto);
  Tant = T.v;
  return T.v;
}

// Forgets the samples, the recorded row and the last set level, and moves the reference time to
// now. The empty history is what lets amostra take a sample at this same instant.
void DELAY::reinicia()
{
  hist.limpa();
  linha_.reset();
  saida = 0;
  setant = 0.0;
  tult = temposimulacao;
  Tant = T.v;
}

// Brings T up to date before a sample is taken. The callers pass modo 0 from inic, which reads
// stored values, 1 from calc and 2 from dp, both of which evaluate the inputs. How a connected T
// is accepted depends on the type of delay.
void DELAY::emvigor(int modo, int stamp)
{
  bool temT = ligada(2);
  bool temset = _tipo == DELAY_ADJ && ligada(3);
  if (modo == 0) {
    if (_tipo != DELAY_ADJ) {
      if (temT)
        T.v = vinp(2);
    } else {
      double s = temset ? vinp(3) : 0.0;
      if (temT && temset && s >= 0.7 && setant < 0.3)
        T.v = vinp(2);
      setant = s;
    }
  } else {
    double vT = temT ? cinp(2, stamp) : 0.0;
    if (_tipo == DELAY_VAR) {
      if (temT && vT > 0.0)
        T.v = vT;
    } else if (_tipo == DELAY_TRN) {
      if (temT && (modo == 1 || vT > 0.0))
        T.v = vT;
    } else {
      double s = temset ? cinp(3, stamp) : 0.0;
      // T is taken when the set input goes from below 0.3 to at least 0.7 between two successive
      // evaluations. Going from 0.2 to 0.8 latches it; passing 0.2, 0.5, 0.8 does not, because the
      // remembered level is then 0.5.
      if (temT && temset && s >= 0.7 && setant < 0.3 && vT > 0.0)
        T.v = vT;
      setant = s;
    }
  }
  if (_tipo != DELAY_TRN && T.v < 0.0)
    erronlin(2, this);
}

// Records the input once per instant and leaves in saida the position of the delayed value.
// Returns 0 if this instant was already sampled and 1 if a sample was added. Time moving backwards
// discards the history first.
int DELAY::amostra(double u)
{
  double t = temposimulacao;
  if (t == tult && hist.n() > 0)
    return 0;
  if (t < tult)
    reinicia();
  // A capacity below one sample would leave nothing to show.
  int cap = buffer < 1 ? 1 : buffer;
  if (_tipo == DELAY_ADJ) {
    hist.empurra(t, u);
    // Samples older than t - T are dropped and the oldest survivor is the output. With T = 2 and
    // samples at 0, 1, 2, 3, 4, 5, at t = 5 the first three go and the one from 3 is shown. Until
    // t exceeds T none is too old, so the first sample is shown, unless the capacity forces it
    // out.
    while ((t - T.v > 0.0 && hist.tempo(hist.n()) < t - T.v) || hist.n() > cap)
      hist.descarta();
    saida = hist.n();
  } else if (_tipo == DELAY_VAR) {
    hist.empurra(t, u);
    // Only the capacity removes samples here, because T may grow later and call for older ones.
    while (hist.n() > cap)
      hist.descarta();
    // Times fall with the position, so the positions at or before t - T form a tail.
    int n = hist.n(), lo = 1, hi = n;
    double alvo = t - T.v;
    // Finds the newest sample at or before the target. With times 5, 4, 3, 2, 1, 0 and a target of
    // 3, the search tries position 3, then 2, and ends at 3. If no sample is old enough, it ends
    // at the oldest.
    while (lo < hi) {
      int m = lo + (hi - lo) / 2;
      if (hist.tempo(m) <= alvo)
        hi = m;
      else
        lo = m + 1;
    }
    saida = lo;
  } else {
    // The history stores transport progress instead of times: the elapsed time multiplied by the
    // mean of 1/T at both ends of the step. For a zero T the rate is huge but finite, so a step of
    // zero length still gives 0, where infinity would give NaN.
    double taxa = (Tant == 0.0 || T.v == 0.0) ? 1.6e308 : 0.5 * (1.0 / Tant + 1.0 / T.v);
    Tant = T.v;
    hist.empurra((t - tult) * taxa, u);
    while (hist.n() > cap)
      hist.descarta();
    int i = 1, n = hist.n();
    double soma = 0.0;
    // Progress is added from the newest sample backwards until a full length is covered. With T =
    // 2 and steps of 1 from a fresh start, the entries at t = 3 are 0.5, 0.5, 0.5, 0; two of them
    // reach 1 and position 3, the sample from t = 1, is the output.
    while (i < n && soma < 1.0)
      soma += hist.tempo(i++);
    saida = i;
  }
  tult = t;
  return 1;
}

void DELAY::inic()
{
  emvigor(0, 0);
  amostra(vinp(1));
  out(1)->v = hist.valor(saida);
}

void DELAY::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  emvigor(1, o->stamp);
  amostra(cinp(1, o->stamp));
  o->v = hist.valor(saida);
}

double DELAY::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double DELAY::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  emvigor(2, o->stamp);
  // The sampling call must come first in this test, since it may restart the block and drop the
  // recorded row. A row is recorded on a repeated evaluation of an instant already sampled, and
  // later calls reuse it.
  if (amostra(cinp(1, o->stamp)) == 0 && !linha_) {
    linha_.reset(new dP(linha->forma));
    dpinp(1, linha_.get());
  }
  // A sample just taken has no recorded row yet: the delayed output then carries no term.
  if (linha_)
    linha->soma(linha_.get(), 1.0);
  o->v = hist.valor(saida);
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// STEP, CURV, PTOS, CTE, TEMPO

STEP::STEP(const char *nome) : BLCNLIN(nome, 1)
{
  addinp("u");
}

bool STEP::depende(const VARS *var)
{
  return K.usa(var) || T.usa(var);
}

void STEP::avaliaparms()
{
  double a = K.reavalia(owner), b = T.reavalia(owner);
  K.poe(a);
  T.poe(b);
}

const char *STEP::nomeparm(int i)
{
  return i == 1 ? "K" : i == 2 ? "T" : nullptr;
}

const char *STEP::exprparm(int i)
{
  return i == 1 ? K.texto() : i == 2 ? T.texto() : nullptr;
}

double STEP::valparm(int i)
{
  return i == 1 ? K.v : i == 2 ? T.v : 0.0;
}

void STEP::setparm(int i, const char *texto)
{
  if (i == 1)
    setk(texto);
  else if (i == 2)
    sett(texto);
}

// The gain applies from the instant T onwards, that instant included; before it the signal passes
// with factor 1.
double STEP::fator() const
{
  return temposimulacao >= T.v ? K.v : 1.0;
}

void STEP::inic()
{
  out(1)->v = vinp(1) * fator();
}

void STEP::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = cinp(1, o->stamp) * fator();
}

double STEP::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double STEP::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  // The input's terms go straight into the row and the scaling then acts on the whole row, so it
  // must arrive empty. Before T the factor is 1 and no scaling is needed.
  dpinp(1, linha);
  if (temposimulacao >= T.v)
    linha->escala(K.v);
  o->v = vinp(1) * fator();
  return 0.0;
}

CURV::CURV(const char *nome) : BLCNLIN(nome, 1)
{
  addinp("u");
  // The curve starts with the point (0, 1), so the factor is 1 until points are added.
  xs_.add(0.0);
  ys_.add(1.0);
}

void CURV::addpto(double x, double y)
{
  // Points must come with strictly increasing x; others are dropped. This keeps the divisor in
  // valor above zero.
  if (x > xs_[xs_.n]) {
    xs_.add(x);
    ys_.add(y);
  }
}

// Linear interpolation that resumes from the segment used last, which is cheap while time
// advances, and goes back to the first one when x lies before it. Past the last point the final
// value holds. With points (0, 1) and (2, 3), x = 1 gives 2.
double CURV::valor(double x)
{
  int n = xs_.n;
  int c = seg_;
  if (c < 1 || c > n || xs_[c] > x)
    c = 1;
  while (c < n && xs_[c + 1] < x)
    ++c;
  seg_ = c;
  if (c >= n)
    return ys_[n];
  return ys_[c] + (ys_[c + 1] - ys_[c]) * (x - xs_[c]) / (xs_[c + 1] - xs_[c]);
}

void CURV::inic()
{
  out(1)->v = vinp(1) * valor(temposimulacao);
}

void CURV::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = cinp(1, o->stamp) * valor(temposimulacao);
}

double CURV::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double CURV::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  double f = valor(temposimulacao);
  dpinp(1, linha);
  linha->escala(f);
  o->v = vinp(1) * f;
  return 0.0;
}

PTOS::PTOS(const char *nome) : BLCNLIN(nome, 1)
{
  addinp("u");
}

void PTOS::addpto(double x, double y)
{
  if (xs_.n == 0 || x > xs_[xs_.n]) {
    xs_.add(x);
    ys_.add(y);
  }
}

// Returns the index of the point that starts the segment holding x, or 0 when x does not go beyond
// the first point. The search starts from the remembered segment and begins again from 0 if x has
// moved back before it.
int PTOS::segmento(double x)
{
  int n = xs_.n;
  int a = seg_;
  if (a < 0 || a > n || (a != 0 && xs_[a] > x))
    a = 0;
  while (a < n && xs_[a + 1] < x)
    ++a;
  return a;
}

double PTOS::valor(double x)
{
  int n = xs_.n;
  if (n == 0)
    erronlin(4, this);
  int a = segmento(x);
  // Stored for the next search and also for dp, which reads it to find the slope.
  seg_ = a;
  // Outside the table the end values hold. With points (1, 10) and (3, 20), an input of 0 gives
  // 10, 2 gives 15 and 5 gives 20.
  if (a == 0)
    return ys_[1];
  if (a >= n)
    return ys_[n];
  return ys_[a] + (ys_[a + 1] - ys_[a]) * (x - xs_[a]) / (xs_[a + 1] - xs_[a]);
}

void PTOS::inic()
{
  out(1)->v = valor(vinp(1));
}

void PTOS::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = valor(cinp(1, o->stamp));
}

double PTOS::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double PTOS::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  if (xs_.n == 0)
    erronlin(4, this);
  dpinp(1, linha);
  double u = vinp(1);
  // This has to run before seg_ is read, because it selects the segment whose slope scales the
  // row.
  double y = valor(u);
  int a = seg_, n = xs_.n;
  // By the chain rule the input's row is multiplied by the slope: points (1, 10) and (3, 20) give
  // 5. On the flat ends the factor is 0.
  linha->escala(a > 0 && a < n ? (ys_[a] - ys_[a + 1]) / (xs_[a] - xs_[a + 1]) : 0.0);
  o->v = y;
  return 0.0;
}

// A null or empty name leaves the default output name in place.
static void nomeiasaida(BLC *b, const char *saida)
{
  if (saida && *saida)
    b->out(1)->setname(saida);
}

CTE::CTE(const char *nome, const char *saida, double valor) : BLCNLIN(nome, 0), val(valor)
{
  nomeiasaida(this, saida);
}

void CTE::inic()
{
  out(1)->v = val.v;
}

void CTE::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = val.v;
}

double CTE::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double CTE::dp(dP *, VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = val.v;
  return 0.0;
}

TEMPO::TEMPO(const char *nome, const char *saida) : BLCNLIN(nome, 0)
{
  nomeiasaida(this, saida);
}

void TEMPO::inic()
{
  out(1)->v = temposimulacao;
}

void TEMPO::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = temposimulacao;
}

double TEMPO::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double TEMPO::dp(dP *, VAROUT *o)
{
  VERIFICA(o == out(1));
  o->v = temposimulacao;
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// zINTEGRD

zINTEGRD::zINTEGRD(const char *nome, int tipo) : BLCNLIN(nome, 1)
{
  // The output made by the base constructor is removed first so that the VARALG attached next
  // takes its place as out(1).
  delout(1);
  anexaout(new VARALG("y", 0, this));
  addinp("u");
  coefpasso = K.v * T.v / 2.0;
  settipo(tipo);
  setmodo(1);
}

PARNLIN *zINTEGRD::par(int i)
{
  switch (i) {
  case 1:
    return &K;
  case 2:
    return &T;
  case 3:
    return &To;
  case 4:
    return &Lmin;
  case 5:
    return &Lmax;
  default:
    return nullptr;
  }
}

bool zINTEGRD::depende(const VARS *var)
{
  for (int i = 1; i <= 5; ++i)
    if (par(i)->usa(var))
      return true;
  return false;
}

void zINTEGRD::avaliaparms()
{
  double v[6];
  // The five values are computed before any is stored, so a failing expression leaves the old set
  // whole. The step coefficient is refreshed afterwards because it derives from K and T, and the
  // output is clamped because the limits may have moved.
  for (int i = 1; i <= 5; ++i)
    v[i] = par(i)->reavalia(owner);
  for (int i = 1; i <= 5; ++i)
    par(i)->poe(v[i]);
  atualiza();
  grampeia();
}

const char *zINTEGRD::nomeparm(int i)
{
  static const char *const nomes[] = {"", "K", "T", "To", "Lmin", "Lmax"};
  return (i >= 1 && i <= 5) ? nomes[i] : nullptr;
}

const char *zINTEGRD::exprparm(int i)
{
  PARNLIN *p = par(i);
  return p ? p->texto() : nullptr;
}

double zINTEGRD::valparm(int i)
{
  PARNLIN *p = par(i);
  return p ? p->v : 0.0;
}

void zINTEGRD::setparm(int i, const char *texto)
{
  switch (i) {
  case 1:
    setk(texto);
    break;
  case 2:
    sett(texto);
    break;
  case 3:
    setto(texto);
    break;
  case 4:
    setlmin(texto);
    break;
  case 5:
    setlmax(texto);
    break;
  default:
    break;
  }
}

double zINTEGRD::setk(const char *texto)
{
  K.define(owner, texto);
  atualiza();
  return K.v;
}

double zINTEGRD::sett(const char *texto)
{
  T.define(owner, texto);
  atualiza();
  return T.v;
}

double zINTEGRD::setlmin(const char *texto)
{
  Lmin.define(owner, texto);
  // With limiting on, the output is brought to the new limit at once instead of waiting for the
  // next step.
  if (limon && out(1)->v < Lmin.v)
    out(1)->v = Lmin.v;
  return Lmin.v;
}

double zINTEGRD::setlmax(const char *texto)
{
  Lmax.define(owner, texto);
  if (limon && out(1)->v > Lmax.v)
    out(1)->v = Lmax.v;
  return Lmax.v;
}

int zINTEGRD::settipo(int k)
{
  if (k == 1 || k == 2)
    tipo = k;
  return k;
}

void zINTEGRD::setmodo(int m)
{
  if (m == 1 || m == 2) {
    // The output variable is converted only on a real change of mode, so repeating the current
    // mode does not convert it twice.
    if (modo == 1 && m == 2)
      setvardif();
    else if (modo == 2 && m == 1)
      voltavaralg();
    modo = m;
  }
  atualiza();
}

void zINTEGRD::setmodoz(int on)
{
  if (on == 1)
    setmodo(1);
  else if (on == 0)
    setmodo(2);
}

// Must follow any change to K, T or the mode. In mode 1, K = 2 and T = 0.1 give 0.1 per unit of
// input for each period; in mode 2 the coefficient is K.
void zINTEGRD::atualiza()
{
  coefpasso = modo == 1 ? K.v * T.v / 2.0 : K.v;
}

bool zINTEGRD::ativo()
{
  double y = out(1)->v;
  return limon && (y > Lmax.v + 1e-6 || y < Lmin.v - 1e-6);
}

int zINTEGRD::setlimites(int on)
{
  if (on == 0 || on == 1)
    limon = (unsigned char)on;
  return ativo() ? 1 : 0;
}

// Upper limit first, then lower: with crossed limits the lower one wins.
void zINTEGRD::grampeia()
{
  if (!limon)
    return;
  double &y = out(1)->v;
  if (y > Lmax.v)
    y = Lmax.v;
  if (y < Lmin.v)
    y = Lmin.v;
}

// Advances the output in discrete steps in mode 1. In mode 2 it is reached through inic, where it
// sets the starting output to K times the input.
void zINTEGRD::passo(double u)
{
  double t = temposimulacao;
  double &y = out(1)->v;
  if (modo != 1) {
    y = K.v * u;
    grampeia();
    return;
  }
  // A zero input rearms the timer, so once the input becomes nonzero the first step comes To after
  // the last zero evaluation, or T after it when To is 0.
  if (u == 0.0) {
    proxpasso = t + (To.v == 0.0 ? T.v : To.v);
    return;
  }
  if (t == 0.0 || !(t >= proxpasso))
    return;
  double e = t - proxpasso;
  // A period of zero (or less) steps once per evaluation instead of dividing by it.
  double n = (e <= T.v || !(T.v > 0.0)) ? 1.0 : std::trunc(e / T.v);
  // Type 1 moves by a fixed amount in the direction of the input's sign; type 2 moves in
  // proportion to the input.
  if (tipo == 1)
    y += K.v * n * (u > 0.0 ? 1.0 : u < 0.0 ? -1.0 : 0.0);
  else if (tipo == 2)
    y += u * n * coefpasso;
  grampeia();
  // Counted from the actual time and not from the instant the step was due, so a late step shifts
  // the ones after it.
  proxpasso = t + T.v;
}

void zINTEGRD::inic()
{
  passo(vinp(1));
}

void zINTEGRD::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = cinp(1, o->stamp);
  // In mode 2 the output is left untouched here; res and dp hand over its rate, K times the input,
  // instead.
  if (modo == 1)
    passo(u);
}

double zINTEGRD::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  if (modo == 1) {
    passo(cinp(1, o->stamp));
    return 0.0;
  }
  dPtemp r(1);
  dpinp(1, r.get());
  double y = o->v;
  // The input's row is built just to learn whether the input depends on any variable. This
  // condition must stay the same as the one in dp, or the returned rate and the row would describe
  // different equations.
  if (r->mdl.n + r->net.n > 0 && !(y > Lmax.v) && !(y < Lmin.v))
    return K.v * vinp(1);
  grampeia();
  return 0.0;
}

double zINTEGRD::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  if (modo == 1) {
    passo(cinp(1, o->stamp));
    // Between steps the output is a held value, so its row is a single 1 on itself, paired with a
    // returned 0.
    linha->add(o, 1.0);
    return 0.0;
  }
  dpinp(1, linha);
  linha->escala(K.v);
  double y = o->v;
  if (linha->mdl.n + linha->net.n > 0 && !(y > Lmax.v) && !(y < Lmin.v))
    return K.v * vinp(1);
  // Terms already gathered from the input must go before the output is held at its value, since a
  // held output depends on nothing but itself.
  linha->limpa();
  linha->add(o, 1.0);
  grampeia();
  return 0.0;
}

bool zINTEGRD::linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa)
{
  VERIFICA(o == out(1));
  // Offered in mode 1 at time zero, when passo leaves the output unchanged: the coefficient on the
  // input is 0 and the output's own is 1.
  if (modo != 1 || temposimulacao != 0.0)
    return false;
  cu = 0.0;
  diag = 1.0;
  usa = false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// SAMPLEHOLD and TRACKHOLD

SAMPLEHOLD::SAMPLEHOLD(const char *nome) : BLCNLIN(nome, 2)
{
  addinp("u");
  addinp("sample");
}

// Captures u on the evaluation where s first becomes positive and then ignores it until s has
// returned to 0 or below. The flag amostrando is what turns the level into an edge.
void SAMPLEHOLD::atualiza(double u, double s)
{
  if (s > 0.0) {
    if (!amostrando)
      held = u;
    amostrando = 1;
  } else if (s <= 0.0) {
    amostrando = 0;
  }
}

void SAMPLEHOLD::inic()
{
  atualiza(vinp(1), vinp(2));
  out(1)->v = held;
}

void SAMPLEHOLD::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = cinp(1, o->stamp), s = cinp(2, o->stamp);
  atualiza(u, s);
  o->v = held;
}

double SAMPLEHOLD::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double SAMPLEHOLD::dp(dP *, VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = cinp(1, o->stamp), s = cinp(2, o->stamp);
  atualiza(u, s);
  return 0.0;
}

TRACKHOLD::TRACKHOLD(const char *nome) : BLCNLIN(nome, 2)
{
  addinp("u");
  addinp("track");
}

// While r is positive the caller passes u through. The value kept is the u seen on the first
// evaluation with r at 0 or below, not the last one tracked.
void TRACKHOLD::atualiza(double u, double r)
{
  if (r > 0.0) {
    seguindo = 1;
  } else if (r <= 0.0) {
    if (seguindo)
      held = u;
    seguindo = 0;
  }
}

void TRACKHOLD::inic()
{
  double u = vinp(1);
  atualiza(u, vinp(2));
  out(1)->v = seguindo ? u : held;
}

void TRACKHOLD::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  double u = cinp(1, o->stamp), r = cinp(2, o->stamp);
  atualiza(u, r);
  o->v = seguindo ? u : held;
}

double TRACKHOLD::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double TRACKHOLD::dp(dP *linha, VAROUT *o)
{
  VERIFICA(o == out(1));
  // While tracking, the output carries the input's terms; while holding it is constant and adds
  // none.
  if (cinp(2, o->stamp) > 0.0) {
    dPtemp r(linha);
    dpinp(1, r.get());
    linha->acumula(r.get());
    o->v = vinp(1);
    seguindo = 1;
    return 0.0;
  }
  // The flag is tested before it is cleared, so the value is captured once, at the change from
  // tracking to holding.
  if (seguindo)
    held = cinp(1, o->stamp);
  o->v = held;
  seguindo = 0;
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// TEMPRZ

TEMPRZ::TEMPRZ(const char *nome) : BLCNLIN(nome, 2, 2)
{
  addinp("u");
  addinp("pickup");
  out(1)->setname("no");
  // The second output starts at 1: it goes to 0 after a pickup and returns to 1 after a dropout.
  addout("nc")->v = 1.0;
}

PARNLIN *TEMPRZ::par(int i)
{
  switch (i) {
  case 1:
    return &Tcno;
  case 2:
    return &Tono;
  case 3:
    return &Tcnc;
  case 4:
    return &Tonc;
  default:
    return nullptr;
  }
}

bool TEMPRZ::depende(const VARS *var)
{
  for (int i = 1; i <= 4; ++i)
    if (par(i)->usa(var))
      return true;
  return false;
}

void TEMPRZ::avaliaparms()
{
  double v[5];
  for (int i = 1; i <= 4; ++i)
    v[i] = par(i)->reavalia(owner);
  for (int i = 1; i <= 4; ++i)
    par(i)->poe(v[i]);
}

const char *TEMPRZ::nomeparm(int i)
{
  static const char *const nomes[] = {"", "Tcno", "Tono", "Tcnc", "Tonc"};
  return (i >= 1 && i <= 4) ? nomes[i] : nullptr;
}

const char *TEMPRZ::exprparm(int i)
{
  PARNLIN *p = par(i);
  return p ? p->texto() : nullptr;
}

double TEMPRZ::valparm(int i)
{
  PARNLIN *p = par(i);
  return p ? p->v : 0.0;
}

void TEMPRZ::setparm(int i, const char *texto)
{
  if (PARNLIN *p = par(i))
    p->define(owner, texto);
}

// Two timers exclude each other: starting one sets the other to -1, which means stopped, so
// simulation times are taken to be zero or more. An interrupted pickup starts over. With Tcno =
// 0.1 and u rising at t = 1, the first output becomes 1 at 1.1, but not if u drops at 1.05. An
// input equal to pickup counts as dropped.
void TEMPRZ::atualiza(double u, double pickup)
{
  double t = temposimulacao;
  double &no = out(1)->v, &nc = out(2)->v;
  if (u > pickup) {
    if (tpickup < 0.0) {
      tpickup = t;
      tdropout = -1.0;
    }
    // The 1e-12 margin keeps rounding in the accumulated time from delaying the change by a whole
    // simulation step.
    if (no == 0.0 && tpickup + Tcno.v <= t + 1e-12)
      no = 1.0;
    if (nc != 0.0 && tpickup + Tonc.v <= t + 1e-12)
      nc = 0.0;
  } else {
    if (tdropout < 0.0) {
      tdropout = t;
      tpickup = -1.0;
    }
    if (no != 0.0 && tdropout + Tono.v <= t + 1e-12)
      no = 0.0;
    if (nc == 0.0 && tdropout + Tcnc.v <= t + 1e-12)
      nc = 1.0;
  }
}

void TEMPRZ::inic()
{
  atualiza(vinp(1), vinp(2));
}

void TEMPRZ::calc(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  double u = cinp(1, o->stamp), p = cinp(2, o->stamp);
  // Evaluating one output updates both. Asking for the other at the same instant with the same
  // inputs changes nothing more.
  atualiza(u, p);
}

double TEMPRZ::res(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  return 0.0;
}

double TEMPRZ::dp(dP *, VAROUT *o)
{
  calc(o);
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// DISC and THER

DISC::DISC(const char *nome) : BLCNLIN(nome, 1, 2)
{
  addinp("Ti");
  out(1)->setname("pos");
  addout("Cmmd");
}

void DISC::atualiza(double Ti)
{
  double t = temposimulacao;
  // calc and dp may run several times per instant and for either output; this test makes the
  // position advance once, using the Ti of the first evaluation.
  if (t == tult)
    return;
  double &pos = out(1)->v;
  if (t < tult) {
    pos = 0.0;
  } else {
    // The speed is the mean of 1/Ti at both ends of the step: a constant Ti of 2 adds 0.25 in a
    // step of 0.5. A zero at either end stops the movement instead of dividing by it.
    double taxa = (Tiant == 0.0 || Ti == 0.0) ? 0.0 : 0.5 * (1.0 / Tiant + 1.0 / Ti);
    pos += (t - tult) * taxa;
  }
  out(2)->v = pos >= 1.0 ? 1.0 : 0.0;
  if (pos > 1.0)
    pos = 1.0;
  if (pos < 0.0)
    pos = 0.0;
  tult = t;
  Tiant = Ti;
}

void DISC::inic()
{
  atualiza(vinp(1));
}

void DISC::calc(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  atualiza(cinp(1, o->stamp));
}

double DISC::res(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  return 0.0;
}

double DISC::dp(dP *, VAROUT *o)
{
  calc(o);
  return 0.0;
}

THER::THER(const char *nome) : BLCNLIN(nome, 2, 2)
{
  addinp("mIeq");
  addinp("tau");
  out(1)->setname("H");
  addout("Cmmd");
}

// Follows the square of mieq with a first-order lag of time constant tau, advancing once per
// instant. When time goes back, the state jumps to its steady value, the square itself.
void THER::atualiza(double mieq, double tau)
{
  double t = temposimulacao;
  if (t == tult)
    return;
  if (tau < 0.0)
    erronlin(3, this);
  double &H = out(1)->v;
  double m2 = mieq * mieq;
  if (t < tult) {
    H = m2;
  } else {
    double dt = t - tult;
    // An implicit Euler step. As dt is above zero and tau is not negative, the divisor is
    // positive, and tau = 0 gives the square at once. From H = 0 with mieq = 2, tau = 3 and dt = 1
    // the result is 1, which also turns the second output on.
    H = H * tau / (tau + dt) + m2 * dt / (tau + dt);
  }
  out(2)->v = H >= 1.0 ? 1.0 : 0.0;
  tult = t;
}

void THER::inic()
{
  atualiza(vinp(1), vinp(2));
}

void THER::calc(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  double m = cinp(1, o->stamp), tau = cinp(2, o->stamp);
  atualiza(m, tau);
}

double THER::res(VAROUT *o)
{
  VERIFICA(o == out(1) || o == out(2));
  return 0.0;
}

double THER::dp(dP *, VAROUT *o)
{
  calc(o);
  return 0.0;
}

// ---------------------------------------------------------------------------------------------
// DERIV2

DERIV2::DERIV2(const char *nome) : BLCNLIN(nome, 1)
{
  addinp("u");
}

// Backward difference over the last step, scaled by K: with K = 1, going from 2 to 5 in 0.5 gives
// 6. A repeated evaluation at the same nonzero instant keeps the result of the first one.
void DERIV2::atualiza(double u)
{
  double t = temposimulacao;
  double &y = out(1)->v;
  if (t > tult) {
    y = (u - uant) * K.v / (t - tult);
    // At time zero the output is held at 0 while the reference keeps following the input, so the
    // first real step is measured from the last value seen there.
    uant = u;
  } else if (t < tult || t == 0.0) {
    y = 0.0;
    uant = u;
  }
  tult = t;
}

void DERIV2::inic()
{
  atualiza(vinp(1));
}

void DERIV2::calc(VAROUT *o)
{
  VERIFICA(o == out(1));
  atualiza(cinp(1, o->stamp));
}

double DERIV2::res(VAROUT *o)
{
  VERIFICA(o == out(1));
  return 0.0;
}

double DERIV2::dp(dP *, VAROUT *o)
{
  calc(o);
  return 0.0;
}
