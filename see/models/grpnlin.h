// Non-linear, logic and time blocks of the control models.
//
// Every block here has plain outputs (never model unknowns, except the limited integrator
// zINTEGRD) and follows one scheme: `inic` reads its inputs by value (an unconnected input reads
// 0), `calc` obtains them on request under the asked output's stamp and computes exactly as
// `inic`, `res` returns 0, and `dp` gathers the rows the value depends on, recomputes the output
// and adds only the chain-rule terms. Logic values are doubles: 1.0 true, 0.0 false, and anything
// other than exactly 0.0 reads as true.
//
// Time-driven blocks read `temposimulacao` and update their memory at most once per distinct
// time; a time below their last one restarts their history.
#ifndef SEE_MODELS_GRPNLIN_H
#define SEE_MODELS_GRPNLIN_H

#include "see/models/blcs.h"
#include "see/models/edicoes.h"

#include <memory>
#include <string>
#include <vector>

// A numeric parameter: its value and the expression text it was last set from (blank-free).
struct PARNLIN {
  double v;
  const std::string *expr = nullptr; // held once in the process (textounico); null: no text

  explicit PARNLIN(double valor = 0.0) : v(valor) {}
  // Null while the value was never set from a text.
  const char *texto() const { return expr ? expr->c_str() : nullptr; }
  // Evaluates the text in the group and keeps it; no text changes nothing. An evaluation error
  // leaves value and text as they were.
  double define(GRP *g, const char *t);
  // The value of the stored text, the present value when there is none.
  double reavalia(GRP *g) const;
  // The value set to x, the count of the parameters' writes moved when its bits change.
  void poe(double x)
  {
    EDICOES::marca(v, x);
    v = x;
  }
  bool usa(const VARS *var) const;
};

// Errors of these blocks: 1 crossed limits of a limiter, 2 negative delay, 3 negative thermal
// time constant, 4 points block without points. The message, a line break and the block.
[[noreturn]] void erronlin(int codigo, const BLC *blc);

class BLCNLIN : public BLC
{
public:
  // maxinp -1 for any number; the output "y" is created here. Blocks with two outputs pass 2.
  BLCNLIN(const char *nome, int maxinp, int maxout = 1);
  const char *classe() const override { return "BLCNLIN"; }

protected:
  bool ligada(int i) { return i <= ninp() && inp(i)->ptrcnx != nullptr; }
  // Input i by value, or evaluated under the stamp; 0 when unconnected.
  double vinp(int i);
  double cinp(int i, int stamp);
  // Adds the row of input i (nothing when unconnected); the source's value is then current.
  void dpinp(int i, dP *linha);
};

// ---------------------------------------------------------------------------------------------
// Limiters and selectors

class LIMIT : public BLCNLIN
{
public:
  PARNLIN Lmin, Lmax;
  unsigned char limon = 1; // 0: switched off, output = input

  explicit LIMIT(const char *nome);
  const char *classe() const override { return "LIMIT"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 2; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  int setlimites(int on) override;

  double setlmin(const char *texto) { return Lmin.define(owner, texto); }
  double setlmax(const char *texto) { return Lmax.define(owner, texto); }
  bool ativo();

private:
  double limita(double u, double lo, double hi);
};

class DEADBAND : public BLCNLIN
{
public:
  PARNLIN Umin, Umax;
  unsigned char limon = 1;

  explicit DEADBAND(const char *nome);
  const char *classe() const override { return "DEADBAND"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 2; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool parciais(VAROUT *o, double *c) override;
  int setlimites(int on) override;

  double setumin(const char *texto) { return Umin.define(owner, texto); }
  double setumax(const char *texto) { return Umax.define(owner, texto); }

private:
  double banda(double u, double lo, double hi) const;
};

class SELECT : public BLCNLIN
{
public:
  int compara = 0; // 0 "GE", 1 "GT", 2 "NE"; the model reader sets it directly
  PARNLIN threshold;

  explicit SELECT(const char *nome);
  const char *classe() const override { return "SELECT"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 2; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool parciais(VAROUT *o, double *c) override;

  double setthreshold(const char *texto) { return threshold.define(owner, texto); }
  // The input passed for the value s of "slct": 2 "sgn1", 3 "sgn2", 0 none (NaN in "GE"/"GT").
  int escolhe(double s) const;
};

// MAX and MIN: one input with an empty name at construction; ties keep the lowest input.
class MAX : public BLCNLIN
{
public:
  explicit MAX(const char *nome);
  const char *classe() const override { return "MAX"; }
  VARINP *addinp(const char *nome) { return BLC::addinp(nome); }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

protected:
  virtual bool melhor(double x, double y) const { return x > y; }
  double extremo(int stamp, bool avalia);
};

class MIN : public MAX
{
public:
  explicit MIN(const char *nome) : MAX(nome) {}
  const char *classe() const override { return "MIN"; }

protected:
  bool melhor(double x, double y) const override { return x < y; }
};

// ---------------------------------------------------------------------------------------------
// Comparison and logic blocks: outputs piecewise constant, no derivative terms

// Memoryless blocks whose output is a function of the input values.
class BLCLOGICO : public BLCNLIN
{
public:
  BLCLOGICO(const char *nome, int maxinp) : BLCNLIN(nome, maxinp) {}
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

protected:
  // inic: stamp -1 (values by value, unconnected inputs count); calc and dp: the stamp.
  virtual double funcao(int stamp) = 0;
};

// EQUAL .. LESSEQ: "A" op "B", exact, a NaN operand false except for NEQUAL.
class COMPARA : public BLCLOGICO
{
public:
  COMPARA(const char *nome, int op);
  const char *classe() const override;

protected:
  double funcao(int stamp) override;

private:
  int op_;
};

class EQUAL : public COMPARA
{
public:
  explicit EQUAL(const char *nome) : COMPARA(nome, 0) {}
};
class NEQUAL : public COMPARA
{
public:
  explicit NEQUAL(const char *nome) : COMPARA(nome, 1) {}
};
class GREATER : public COMPARA
{
public:
  explicit GREATER(const char *nome) : COMPARA(nome, 2) {}
};
class GREATEREQ : public COMPARA
{
public:
  explicit GREATEREQ(const char *nome) : COMPARA(nome, 3) {}
};
class LESS : public COMPARA
{
public:
  explicit LESS(const char *nome) : COMPARA(nome, 4) {}
};
class LESSEQ : public COMPARA
{
public:
  explicit LESSEQ(const char *nome) : COMPARA(nome, 5) {}
};

class OR : public BLCLOGICO
{
public:
  explicit OR(const char *nome);
  const char *classe() const override { return "OR"; }

protected:
  double funcao(int stamp) override;
};

// Unconnected inputs make inic 0 but are skipped by calc and dp.
class AND : public BLCLOGICO
{
public:
  explicit AND(const char *nome);
  const char *classe() const override { return "AND"; }

protected:
  double funcao(int stamp) override;
};

class XOR : public BLCLOGICO
{
public:
  explicit XOR(const char *nome);
  const char *classe() const override { return "XOR"; }

protected:
  double funcao(int stamp) override;
};

class NOT : public BLCLOGICO
{
public:
  explicit NOT(const char *nome);
  const char *classe() const override { return "NOT"; }

protected:
  double funcao(int stamp) override;
};

// Set/reset flip-flop; its state is the value of "Q".
class FFLOP : public BLCLOGICO
{
public:
  explicit FFLOP(const char *nome);
  const char *classe() const override { return "FFLOP"; }

protected:
  double funcao(int stamp) override;
};

// ---------------------------------------------------------------------------------------------
// Delay, source and time blocks

enum { DELAY_ADJ = 0, DELAY_VAR = 1, DELAY_TRN = 2 };

// Samples newest first, 1-based; push at the front and pop at the back in constant time.
class HISTDELAY
{
public:
  int n() const { return n_; }
  double &valor(int i) { return v_[fisico(i)]; }
  double &tempo(int i) { return t_[fisico(i)]; }
  void empurra(double tempo, double valor);
  void descarta() { --n_; }
  void limpa() { n_ = 0; }

private:
  std::size_t fisico(int i) const { return (ini_ + (std::size_t)(i - 1)) & (v_.size() - 1); }
  std::vector<double> v_, t_;
  std::size_t ini_ = 0;
  int n_ = 0;
};

class DELAY : public BLCNLIN
{
public:
  int _tipo;           // DELAY_ADJ latched, DELAY_VAR following, DELAY_TRN transport
  int saida = 0;       // position of the sample shown at the output (1 newest)
  int buffer = 65536;  // most samples kept; the model reader sets it directly
  PARNLIN T;           // delay in force, s
  double setant = 0.0; // last value read from "set"
  double tult = 0.0;   // time of the newest sample
  double Tant = 0.0;   // delay in force at the previous sample (transport)
  HISTDELAY hist;      // values and times (transport: fraction of the delay per step)

  DELAY(const char *nome, int tipo);
  const char *classe() const override { return "DELAY"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int) override { return "T"; }
  const char *exprparm(int) override { return T.texto(); }
  double valparm(int) override { return T.v; }
  void setparm(int, const char *texto) override { sett(texto); }
  int maxparm() override { return 1; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

  double sett(const char *texto);
  // Takes the sample of the present time (1), or nothing when it was taken already (0).
  int amostra(double u);
  void reinicia();

private:
  // modo 0 inic, 1 calc, 2 dp.
  void emvigor(int modo, int stamp);
  std::unique_ptr<dP> linha_; // the input's row recorded for dp
};

class STEP : public BLCNLIN
{
public:
  PARNLIN K{1.0}, T{0.0};

  explicit STEP(const char *nome);
  const char *classe() const override { return "STEP"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 2; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

  double setk(const char *texto) { return K.define(owner, texto); }
  double sett(const char *texto) { return T.define(owner, texto); }
  double fator() const;
};

// Factor of the input as a piecewise-linear function of the simulation time.
class CURV : public BLCNLIN
{
public:
  explicit CURV(const char *nome);
  const char *classe() const override { return "CURV"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

  // Ignored unless x extends the abscissas.
  void addpto(double x, double y);
  double valor(double x);
  int npontos() const { return xs_.n; }
  // Point i (1-based): time and factor.
  double xponto(int i) const { return xs_[i]; }
  double yponto(int i) const { return ys_[i]; }

private:
  List<double> ys_, xs_;
  int seg_ = 1;
};

// Piecewise-linear function of the input, held constant beyond its first and last points.
class PTOS : public BLCNLIN
{
public:
  explicit PTOS(const char *nome);
  const char *classe() const override { return "PTOS"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

  void addpto(double x, double y);
  int segmento(double x);
  // An empty table is refused (erronlin 4).
  double valor(double x);
  int npontos() const { return xs_.n; }
  // Point i (1-based): abscissa and ordinate.
  double xponto(int i) const { return xs_[i]; }
  double yponto(int i) const { return ys_[i]; }

private:
  List<double> xs_, ys_;
  int seg_ = 0;
};

class CTE : public BLCNLIN
{
public:
  PARNLIN val;

  // Output named saida ("y" when none).
  CTE(const char *nome, const char *saida, double valor);
  const char *classe() const override { return "CTE"; }

  bool depende(const VARS *var) override { return val.usa(var); }
  void avaliaparms() override { val.poe(val.reavalia(owner)); }
  const char *nomeparm(int) override { return "val"; }
  const char *exprparm(int) override { return val.texto(); }
  double valparm(int) override { return val.v; }
  void setparm(int, const char *texto) override { setval(texto); }
  int maxparm() override { return 1; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool parciais(VAROUT *, double *) override { return true; }

  double setval(const char *texto) { return val.define(owner, texto); }
};

class TEMPO : public BLCNLIN
{
public:
  TEMPO(const char *nome, const char *saida);
  const char *classe() const override { return "TEMPO"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
};

// ---------------------------------------------------------------------------------------------
// Limited integrator with mode switch: mode 1 steps its output in time (an algebraic unknown held
// where the steps put it), mode 2 integrates y' = K·u continuously (a differential unknown).

class zINTEGRD : public BLCNLIN
{
public:
  PARNLIN K{1.0}, T{1.0}, To{1.0}, Lmin{-3.3e38}, Lmax{3.3e38};
  unsigned char limon = 1;
  int tipo = 0;           // 1 steps of K, 2 steps of u·K·T/2, other: none
  int modo = 1;           // 1 time-stepped, 2 continuous
  double proxpasso = 0.0; // time from which the next step may happen (mode 1)
  double coefpasso;       // K·T/2 in mode 1, K in mode 2

  zINTEGRD(const char *nome, int tipo);
  const char *classe() const override { return "zINTEGRD"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 5; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  // Time-stepped at time 0, where no step moves the output: the unknown alone (the row reads no
  // input). False otherwise: dp steps the output as it gives the row.
  bool linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa) override;
  void atualizahist() override { atualiza(); }
  int setlimites(int on) override;
  // 1 mode 1, 0 mode 2.
  void setmodoz(int on) override;

  double setk(const char *texto);
  double sett(const char *texto);
  double setto(const char *texto) { return To.define(owner, texto); }
  double setlmin(const char *texto);
  double setlmax(const char *texto);
  int settipo(int k);
  void setmodo(int m);
  void atualiza();
  bool ativo();

private:
  void passo(double u);
  void grampeia();
  PARNLIN *par(int i);
};

// ---------------------------------------------------------------------------------------------
// Hold, timer relay, induction disc, thermal and discrete-derivative blocks

class SAMPLEHOLD : public BLCNLIN
{
public:
  double held = 0.0;
  unsigned char amostrando = 0;

  explicit SAMPLEHOLD(const char *nome);
  const char *classe() const override { return "SAMPLEHOLD"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

private:
  void atualiza(double u, double s);
};

class TRACKHOLD : public BLCNLIN
{
public:
  double held = 0.0;
  unsigned char seguindo = 0;

  explicit TRACKHOLD(const char *nome);
  const char *classe() const override { return "TRACKHOLD"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

private:
  void atualiza(double u, double r);
};

// Timer relay: "no" closes Tcno after pick-up (u > pickup) and opens Tono after drop-out; "nc"
// opens Tonc after pick-up and closes Tcnc after drop-out.
class TEMPRZ : public BLCNLIN
{
public:
  PARNLIN Tcno, Tono, Tcnc, Tonc;
  double tpickup = -1.0; // negative: timer not running
  double tdropout = -1.0;

  explicit TEMPRZ(const char *nome);
  const char *classe() const override { return "TEMPRZ"; }

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 4; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

  double settcno(const char *texto) { return Tcno.define(owner, texto); }
  double settono(const char *texto) { return Tono.define(owner, texto); }
  double settcnc(const char *texto) { return Tcnc.define(owner, texto); }
  double settonc(const char *texto) { return Tonc.define(owner, texto); }

private:
  void atualiza(double u, double pickup);
  PARNLIN *par(int i);
};

// Induction disc: "pos" travels at the rate 1/Ti (trapezoidal mean over the step); "Cmmd" at 1.
class DISC : public BLCNLIN
{
public:
  double tult = 1.6e308;
  double Tiant = 1.6e308;

  explicit DISC(const char *nome);
  const char *classe() const override { return "DISC"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

private:
  void atualiza(double Ti);
};

// Thermal image: tau·H' = mIeq² − H by backward Euler; "Cmmd" when H reaches 1.
class THER : public BLCNLIN
{
public:
  double tult = 1.6e308;

  explicit THER(const char *nome);
  const char *classe() const override { return "THER"; }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

private:
  void atualiza(double mieq, double tau);
};

// Discrete derivative between distinct times; it latches its input at its first evaluation (and
// when the time goes back), so a start at t ≠ 0 gives no spike.
class DERIV2 : public BLCNLIN
{
public:
  PARNLIN K{1.0};
  double tult = 1.6e308;
  double uant = 0.0;

  explicit DERIV2(const char *nome);
  const char *classe() const override { return "DERIV2"; }

  bool depende(const VARS *var) override { return K.usa(var); }
  void avaliaparms() override { K.poe(K.reavalia(owner)); }
  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;

  double setk(const char *texto) { return K.define(owner, texto); }

private:
  void atualiza(double u);
};

#endif
