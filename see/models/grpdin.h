// Dynamic blocks: integrator, derivative, lag, washout, lead-lag and second-order block.
//
// Each state output x obeys one linear expression r = b·u + c + a·x whose coefficients the block
// recomputes when the integration method, the step or a parameter changes:
// - method 0, the continuous form: c = 0 and r is dx/dt (linearisation, steady state);
// - method 1, the trapezoidal rule with step h: a = -1 and r = 0 is the step equation, the
//   history term c being refreshed once per step from the values at the end of the last one.
// One residual and row code thus serves both uses. Divisors that are zero for the method in
// force are refused with an error that leaves the block as it was.
#ifndef SEE_MODELS_GRPDIN_H
#define SEE_MODELS_GRPDIN_H

#include "see/models/blcs.h"

#include <string>

// A parameter of a dynamic block: its value and the expression text it was last set from (held
// once in the process, textounico; null while the value was never set from a text).
struct PARDIN {
  double v;
  const std::string *expr = nullptr;

  explicit PARDIN(double valor = 0.0) : v(valor) {}
  bool tem() const { return expr != nullptr; }
  const char *texto() const { return expr ? expr->c_str() : nullptr; }
};

class BLCDIN : public BLC
{
public:
  int metodo = 0; // 0 continuous, 1 trapezoidal
  double h = 0.0; // step of the trapezoidal form, s
  double a = 0.0, b = 0.0, c = 0.0;

  explicit BLCDIN(const char *nome);
  const char *classe() const override { return "BLCDIN"; }

  // A state output of order 0 named nome (a blank when none); null beyond the output limit.
  VARDIF *addvardif(const char *nome);

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return npar(); }

  // The output beside the state of a washout or lead-lag, as its dp linearises it: cu times the
  // input's row plus cz on the state. False for the other blocks.
  virtual bool saidalinear(double &, double &) { return false; }
  // Stores method and step and recomputes the coefficients (refusing zero divisors first).
  void setintegr(int metodo, double h) override = 0;
  void atualizahist() override = 0;

protected:
  virtual int npar() const = 0;
  virtual PARDIN *par(int i) = 0; // null outside 1..npar()
  virtual const char *nomepar(int i) = 0;
  // Index of the parameter answering for the generic index i (DERIVD: always 1).
  virtual int indice(int i) const { return i; }
  // Value actually stored for parameter i (the 1e-6 rule of some time constants).
  virtual double guarda(int, double v) const { return v; }
  // Whether parameter i enters the coefficients (the limits of INTEGRD do not).
  virtual bool coeficiente(int) const { return true; }
  // After a change of parameter i (the limits of INTEGRD pull the output inside).
  virtual void ajustado(int) {}

  // Setter of parameter i from a text; the block is unchanged when it fails.
  double setpar(int i, const char *texto);
  // linhaparcial of the state output estado.
  bool linhaestado(VAROUT *o, VAROUT *estado, double &cu, double &diag, bool &usa);

  double uval();
  double ucalc(int stamp);
  void udp(dP *linha);
  [[noreturn]] void divisornulo(const char *qual) const;
};

class INTEGRD : public BLCDIN
{
public:
  PARDIN K, Lmin{-1.7976931348623157e308}, Lmax{1.7976931348623157e308};
  unsigned char limon = 0;

  INTEGRD(const char *nome, double K);
  const char *classe() const override { return "INTEGRD"; }

  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa) override;
  void setintegr(int metodo, double h) override;
  void atualizahist() override;
  int setlimites(int on) override;

  double setk(const char *texto) { return setpar(1, texto); }
  double setlmin(const char *texto) { return setpar(2, texto); }
  double setlmax(const char *texto) { return setpar(3, texto); }
  bool ativo();

protected:
  // Pulls the output onto a limit it reached; whether input x holds it there.
  bool segura(VAROUT *o, double x);
  int npar() const override { return 3; }
  PARDIN *par(int i) override;
  const char *nomepar(int i) override;
  bool coeficiente(int i) const override { return i == 1; }
  void ajustado(int i) override;

private:
  void grampeia();
};

class DERIVD : public BLCDIN
{
public:
  PARDIN K;

  DERIVD(const char *nome, double K);
  const char *classe() const override { return "DERIVD"; }

  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa) override;
  void setintegr(int metodo, double h) override;
  void atualizahist() override;

  double setk(const char *texto) { return setpar(1, texto); }

protected:
  int npar() const override { return 1; }
  PARDIN *par(int i) override { return i == 1 ? &K : nullptr; }
  const char *nomepar(int) override { return "K"; }
  int indice(int) const override { return 1; }
};

// K/(P + s·T)
class LAG : public BLCDIN
{
public:
  PARDIN K, T, P;

  LAG(const char *nome, double K, double T, double P);
  const char *classe() const override { return "LAG"; }

  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa) override;
  void setintegr(int metodo, double h) override;
  void atualizahist() override;

  double setk(const char *texto) { return setpar(1, texto); }
  double sett(const char *texto) { return setpar(2, texto); }
  double setp(const char *texto) { return setpar(3, texto); }

protected:
  int npar() const override { return 3; }
  PARDIN *par(int i) override;
  const char *nomepar(int i) override;
  double guarda(int i, double v) const override { return i == 2 && v == 0.0 ? 1e-6 : v; }
};

// s·K/(P + s·T) = (K/T)·u - z with the state z = (K·P/T)/(P + s·T)·u.
class WASHOUT : public BLCDIN
{
public:
  PARDIN K, T, P;

  WASHOUT(const char *nome, double K, double T, double P);
  const char *classe() const override { return "WASHOUT"; }

  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa) override;
  bool saidalinear(double &cu, double &cz) override;
  void setintegr(int metodo, double h) override;
  void atualizahist() override;

  double setk(const char *texto) { return setpar(1, texto); }
  double sett(const char *texto) { return setpar(2, texto); }
  double setp(const char *texto) { return setpar(3, texto); }

protected:
  int npar() const override { return 3; }
  PARDIN *par(int i) override;
  const char *nomepar(int i) override;
  double guarda(int i, double v) const override { return i == 2 && v == 0.0 ? 1e-6 : v; }
};

// (P1 + s·T1)/(P2 + s·T2) = (T1/T2)·u + z with z = (P1 - P2·T1/T2)/(P2 + s·T2)·u.
class LEADLAG : public BLCDIN
{
public:
  PARDIN P1, T1, P2, T2;

  LEADLAG(const char *nome, double T1, double T2, double P1, double P2);
  const char *classe() const override { return "LEADLAG"; }

  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  bool linhaparcial(VAROUT *o, double &cu, double &diag, bool &usa) override;
  bool saidalinear(double &cu, double &cz) override;
  void setintegr(int metodo, double h) override;
  void atualizahist() override;

  double setp1(const char *texto) { return setpar(1, texto); }
  double sett1(const char *texto) { return setpar(2, texto); }
  double setp2(const char *texto) { return setpar(3, texto); }
  double sett2(const char *texto) { return setpar(4, texto); }

protected:
  int npar() const override { return 4; }
  PARDIN *par(int i) override;
  const char *nomepar(int i) override;
  double guarda(int i, double v) const override { return i == 4 && v == 0.0 ? 1e-6 : v; }
};

// K/(A·s² + B·s + C): states y and x = dy/dt.
//   y's equation: b·u + c + a·y + ayx·x;   x's equation: bx·u + cx + axy·y + axx·x.
// The trapezoidal form couples both: y(n+1) = y(n) + h/2·(x(n) + x(n+1)) and
// A·(x(n+1) - x(n)) = h/2·[K·(u(n) + u(n+1)) - B·(x(n) + x(n+1)) - C·(y(n) + y(n+1))].
class BLC2ORD : public BLCDIN
{
public:
  PARDIN K, A, B, C;
  double ayx = 0.0, axy = 0.0, bx = 0.0, axx = 0.0, cx = 0.0;

  BLC2ORD(const char *nome, double K, double A, double B, double C);
  const char *classe() const override { return "BLC2ORD"; }

  void inic() override;
  void calc(VAROUT *o) override;
  double res(VAROUT *o) override;
  double dp(dP *linha, VAROUT *o) override;
  void setintegr(int metodo, double h) override;
  // Refreshed once per simulation time: both states ask for it at the start of a step, and the
  // second request must not advance the history again.
  void atualizahist() override;

  double setk(const char *texto) { return setpar(1, texto); }
  double seta(const char *texto) { return setpar(2, texto); }
  double setb(const char *texto) { return setpar(3, texto); }
  double setc(const char *texto) { return setpar(4, texto); }

protected:
  int npar() const override { return 4; }
  PARDIN *par(int i) override;
  const char *nomepar(int i) override;

private:
  void historico();
  double residuo(VAROUT *o, double u);
  double thist_; // time of the last refresh of the trapezoidal history
};

#endif
