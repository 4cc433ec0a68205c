// Memoryless blocks of the control models: the expression block, the arithmetic blocks and the
// scalar function blocks.
//
// Their outputs are functions of the current values of their inputs and parameters. All follow
// one contract:
//   inic  y := f(current input values), an unconnected input reading 0;
//   calc  under the nesting guard, y := f(inputs evaluated at the output's stamp);
//   res   0 for a plain output; f(inputs at the stamp) - y for an algebraic unknown (VARALG);
//   dp    under the guard, each input's connected output fills a row, which is scaled by the
//         partial derivative of f and added into the given row; then -1 on y for an unknown,
//         or y := f(current values) for a plain output. It returns f - y as y was on entry.
// The nesting guard finds algebraic loops: a block reached again while its own calc or dp is
// under way raises "Loop Algebrico detectado [DAZe-MATH]:". It is released on every way out, so
// a failed evaluation leaves no false loop behind. Domain errors name the offending input and
// leave the output as it was.
#ifndef SEE_MODELS_GRPMATH_H
#define SEE_MODELS_GRPMATH_H

#include "see/models/blcs.h"
#include "see/models/solver.h"
#include "utils/list.h"

#include <memory>
#include <string>
#include <vector>

// sqrt(3) / 2, read by the sequence and phase transform blocks.
extern const double MEIORAIZ3;

// Raises the mathematical blocks' errors: 1 algebraic loop (the output), 2 input zero, 3 input
// negative, 4 input outside [-1, 1] (the input); any other code gives an empty message.
[[noreturn]] void erromath(int codigo, const VARS *var);

class BLCMATH : public BLC
{
public:
  BLCMATH(const char *nome, int maxout, int maxinp) : BLC(nome, maxout, maxinp) {}
  const char *classe() const override { return "BLCMATH"; }

  // Raises the nesting counter; true (counter unchanged) when the block is already being
  // evaluated further up the call chain.
  bool entra();
  void sai() { --aninhamento_; }
  int aninhamento() const { return aninhamento_; }

protected:
  // Holds the guard for one evaluation of out; released at solta() or on any way out.
  class Guarda
  {
  public:
    Guarda(BLCMATH *b, VAROUT *out);
    ~Guarda() { solta(); }
    void solta();
    Guarda(const Guarda &) = delete;
    Guarda &operator=(const Guarda &) = delete;

  private:
    BLCMATH *b_;
  };

private:
  signed char aninhamento_ = 0; // small, in the room after BLC's fields (0 or 1)
};

// A block parameter given as an expression evaluated in the owning group; the blank-free text
// is kept and evaluated again when the group's parameters change.
class PARMEXPR
{
public:
  double v;
  explicit PARMEXPR(double v) : v(v) {}
  // Evaluates the text in the block's group and keeps it; nothing without a text. The value.
  double set(BLC *b, const char *texto);
  void avalia(BLC *b);
  bool depende(const VARS *var) const;
  const char *expr() const { return expr_ ? expr_->c_str() : nullptr; }

private:
  const std::string *expr_ = nullptr; // held once in the process (textounico); null: no text
};

// ---------------------------------------------------------------------------------------------
// Arithmetic blocks

// Base of the summer and the multiplier: one output "y", any number of inputs, a sign per input.
class SUMPROD : public BLCMATH
{
public:
  // '+' adds an input "u1" with sign +1, '-' one with -1, other characters are skipped; no text
  // or an empty one gives one input "u1" with +1.
  SUMPROD(const char *nome, const char *sinais);
  const char *classe() const override { return "SUMPROD"; }

  // Sign -1 when the text begins with '-', +1 otherwise (also with no text).
  VARINP *addinp(const char *nome, const char *sinal = nullptr);
  // Sign of input i (1-based), first set from the text when one is given.
  int sinal(int i, const char *texto = nullptr);

protected:
  // Sign of input i; an input added through the plain block interface counts as +1.
  int s(int i) const { return i <= sinais_.n ? sinais_[i] : 1; }

  List<int> sinais_;
};

// y = sum of s_i * u_i.
class SOMAD : public SUMPROD
{
public:
  SOMAD(const char *nome, const char *sinais = nullptr) : SUMPROD(nome, sinais) {}
  bool parciais(VAROUT *out, double *c) override;
  const char *classe() const override { return "SOMAD"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// y = product of u_i (signs are kept but not used).
class MULT : public SUMPROD
{
public:
  explicit MULT(const char *nome) : SUMPROD(nome, "+") {}
  bool parciais(VAROUT *out, double *c) override;
  const char *classe() const override { return "MULT"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// A fixed function of one or two inputs and its partial derivatives.
class BLCFUNC : public BLCMATH
{
public:
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
  bool parciais(VAROUT *out, double *c) override;
  // What calc computes from its inputs' values: the domain errors raised, then f.
  double aplica(const double *u)
  {
    dominio(u);
    return f(u);
  }
  int nentradas() const { return n_; }

protected:
  // Adds the output, then the inputs (u2 null for one input).
  BLCFUNC(const char *nome, const char *y, const char *u1, const char *u2 = nullptr);
  virtual double f(const double *u) = 0;
  // The partial derivative of f with respect to each input.
  virtual void df(const double *u, double *c) = 0;
  // Raises the domain errors.
  virtual void dominio(const double *) {}

private:
  int n_;
};

// y = n / d.
class DIVS : public BLCFUNC
{
public:
  explicit DIVS(const char *nome) : BLCFUNC(nome, "y", "n", "d") {}
  const char *classe() const override { return "DIVS"; }

protected:
  double f(const double *u) override { return u[0] / u[1]; }
  void df(const double *u, double *c) override;
  void dominio(const double *u) override;
};

// y = K * u.
class GANHO : public BLCFUNC
{
public:
  GANHO(const char *nome, const char *inp = nullptr, const char *out = nullptr);
  const char *classe() const override { return "GANHO"; }

  double K() const { return k_.v; }
  double &kref() { return k_.v; }
  double setk(const char *texto) { return k_.set(this, texto); }

  bool depende(const VARS *var) override { return k_.depende(var); }
  void avaliaparms() override { k_.avalia(this); }
  const char *nomeparm(int) override { return "K"; }
  const char *exprparm(int) override { return k_.expr(); }
  double valparm(int) override { return k_.v; }
  void setparm(int, const char *texto) override { setk(texto); }
  int maxparm() override { return 1; }

protected:
  double f(const double *u) override { return k_.v * u[0]; }
  void df(const double *, double *c) override { c[0] = k_.v; }

private:
  PARMEXPR k_{1.0};
};

// y = -u.
class MENOS : public BLCFUNC
{
public:
  explicit MENOS(const char *nome) : BLCFUNC(nome, "y", "u") {}
  const char *classe() const override { return "MENOS"; }

protected:
  double f(const double *u) override { return -u[0]; }
  void df(const double *, double *c) override { c[0] = -1.0; }
};

// ---------------------------------------------------------------------------------------------
// Scalar function blocks (angles in radians)

#define VZ_FUNC1(CLS)                                                                                        \
  class CLS : public BLCFUNC                                                                                 \
  {                                                                                                          \
  public:                                                                                                    \
    explicit CLS(const char *nome) : BLCFUNC(nome, "y", "u") {}                                              \
    const char *classe() const override { return #CLS; }                                                     \
                                                                                                             \
  protected:                                                                                                 \
    double f(const double *u) override;                                                                      \
    void df(const double *u, double *c) override;                                                            \
    void dominio(const double *u) override;                                                                  \
  };

#define VZ_FUNC2(CLS, A, B)                                                                                  \
  class CLS : public BLCFUNC                                                                                 \
  {                                                                                                          \
  public:                                                                                                    \
    explicit CLS(const char *nome) : BLCFUNC(nome, "y", A, B) {}                                             \
    const char *classe() const override { return #CLS; }                                                     \
                                                                                                             \
  protected:                                                                                                 \
    double f(const double *u) override;                                                                      \
    void df(const double *u, double *c) override;                                                            \
  };

VZ_FUNC1(ABS)
VZ_FUNC1(INVRS)
VZ_FUNC1(SQR)
VZ_FUNC1(SQRT)
VZ_FUNC1(SIN)
VZ_FUNC1(COS)
VZ_FUNC1(TAN)
VZ_FUNC1(ASIN)
VZ_FUNC1(ACOS)
VZ_FUNC1(ATAN)
VZ_FUNC1(EXP)
VZ_FUNC1(LOG)
VZ_FUNC2(MOD, "a", "b")
VZ_FUNC2(MOD2, "a", "b")
VZ_FUNC2(ATAN2, "n", "d")
VZ_FUNC2(POW, "b", "e")

#undef VZ_FUNC1
#undef VZ_FUNC2

// y = 1 / (1 + exp(-u / T)).
class SIGMD : public BLCFUNC
{
public:
  SIGMD(const char *nome, double T) : BLCFUNC(nome, "y", "u"), t_(T) {}
  const char *classe() const override { return "SIGMD"; }

  double T() const { return t_.v; }
  double sett(const char *texto) { return t_.set(this, texto); }

  bool depende(const VARS *var) override { return t_.depende(var); }
  void avaliaparms() override { t_.avalia(this); }
  const char *nomeparm(int) override { return "T"; }
  const char *exprparm(int) override { return t_.expr(); }
  double valparm(int) override { return t_.v; }
  void setparm(int, const char *texto) override { sett(texto); }
  int maxparm() override { return 1; }

protected:
  double f(const double *u) override;
  void df(const double *u, double *c) override;

private:
  PARMEXPR t_;
};

// ---------------------------------------------------------------------------------------------
// Expression block

// y = the expression over the names of its inputs and the symbols of its model. The text is
// compiled once (again only when it changes); partial derivatives are five-point differences.
class FCN : public BLCMATH
{
public:
  FCN(const char *nome, const char *texto);
  const char *classe() const override { return "FCN"; }

  VARINP *addinp(const char *nome) { return BLC::addinp(nome); }
  // The text as given, blanks included; null when there is none.
  const char *expr() const { return texto_ ? texto_->c_str() : nullptr; }
  // A block takes the compiled form every block of the same text shares (read-only); setting
  // another text takes that text's, leaving the other blocks' as they are.
  void setexpr(const char *texto);
  // The compiled text; null when there is none.
  const EXPRESSAO *compilada() const { return texto_ ? prog_.get() : nullptr; }
  // parciais from the compiled form of its derivatives (DERIVEXPR, made at the first call and kept
  // with the block; it shares the evaluator's kept derivatives): false when that form cannot give
  // them (parciais then does).
  // linhas as DERIVEXPR::avalia takes it.
  bool parciaiscompiladas(double *c, const int *linhas = nullptr);
  // What dp takes, at the values the symbols have now: the derivative by input i (1-based, an
  // input with a source; the block has a text) and the value it leaves on the output. lida as
  // DERIVEXPR::avaliauma takes it (a read of lida() none of the symbols moved since).
  double derivadadp(int i, std::uint64_t lida = 0)
  {
    double d;
    if (deriv_ && deriv_->avaliauma(prog_.get(), i - 1, &d, lida))
      return d;
    return derivadaoutra(i, lida, !deriv_);
  }
  double valordp(std::uint64_t lida = 0);
  std::uint64_t lida() const { return deriv_ ? deriv_->lida() : 0; }
  // True when the derivative by input i (1-based) need not be taken for a caller that does not
  // read it: taking it would do nothing else (DERIVEXPR::dispensavel).
  bool derivadadispensavel(int i);

  bool depende(const VARS *var) override;
  void avaliaparms() override { inic(); }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
  bool parciais(VAROUT *out, double *c) override;

private:
  const EXPRESSAO *programa();
  double avalia();
  void puxa(int stamp);
  void fazderivadas();
  // derivadadp's other ways: the form made first (sem: none yet) and asked, else the block's
  // evaluator.
  double derivadaoutra(int i, std::uint64_t lida, bool sem);

  const std::string *texto_ = nullptr; // held once in the process (textounico); null: none
  std::shared_ptr<const EXPRESSAO> prog_;
  ENTRADASSIMB memo_;
  std::unique_ptr<DERIVEXPR> deriv_;
  // The row dp gave into an empty row under an assembly (MONTAGEMDP), with the inputs' values it
  // was taken at and the value it left: a later request of that assembly at the same values takes
  // it again instead of asking the inputs' rows once more.
  struct LINHADADA {
    unsigned long montagem = 0;
    int forma = 0;
    double f = 0.0;
    std::vector<double> entradas;
    std::vector<dFdX> mdl, net;
  };
  std::unique_ptr<LINHADADA> dada_;
  // Requests for the row in the last assembly that asked (pedida_), up to 2; kept rows only for a
  // block asked twice in one assembly (the rows reaching it are the same from one to the next).
  unsigned long pedida_ = 0;
  unsigned char pedidas_ = 0;
  bool repetida_ = false;
  bool mesmasentradas(const std::vector<double> &e);
};

// ---------------------------------------------------------------------------------------------
// Multi-output blocks: complex arithmetic, polar form, rotation and sequence transforms
//
// A complex quantity travels as two real signals. These blocks read all their inputs once and
// write all their outputs together under the same contract as the single-output blocks; calc of
// one output refreshes its siblings too, but never an output that has become a model variable
// (the unknowns change only through the solver). dp gathers the row of every input the output
// depends on, then scales each by the partial derivative at the inputs' values after gathering.

// C = A * B.
class CMULT : public BLCMATH
{
public:
  explicit CMULT(const char *nome = nullptr);
  const char *classe() const override { return "CMULT"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// C = A / B; B = 0 is refused.
class CDIVS : public BLCMATH
{
public:
  explicit CDIVS(const char *nome = nullptr);
  const char *classe() const override { return "CDIVS"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// re + j im = mod e^(j ang).
class POL2RET : public BLCMATH
{
public:
  explicit POL2RET(const char *nome = nullptr);
  const char *classe() const override { return "POL2RET"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// Modulus and angle in (-pi, pi]; both 0, with empty rows, at the origin.
class RET2POL : public BLCMATH
{
public:
  explicit RET2POL(const char *nome = nullptr);
  const char *classe() const override { return "RET2POL"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// Rotation by delta: out1 = u2 cos d - u1 sin d, out2 = u1 cos d + u2 sin d. The map is its own
// inverse, so one implementation serves both directions, which differ only in port names.
class TRFPARK : public BLCMATH
{
public:
  const char *classe() const override { return "TRFPARK"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;

protected:
  explicit TRFPARK(const char *nome);
};

// re + j im = (q + j d) e^(j delta).
class DQ2CMPLX : public TRFPARK
{
public:
  explicit DQ2CMPLX(const char *nome = nullptr);
  const char *classe() const override { return "DQ2CMPLX"; }
};

// q + j d = (re + j im) e^(-j delta).
class CMPLX2DQ : public TRFPARK
{
public:
  explicit CMPLX2DQ(const char *nome = nullptr);
  const char *classe() const override { return "CMPLX2DQ"; }
};

// Symmetrical components of the phases A, B, C (amplitude-invariant: the 1/3 is here).
class FAS2SEQ : public BLCMATH
{
public:
  explicit FAS2SEQ(const char *nome = nullptr);
  const char *classe() const override { return "FAS2SEQ"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

// Phases A, B, C of the sequence components pos, neg, zer.
class SEQ2FAS : public BLCMATH
{
public:
  explicit SEQ2FAS(const char *nome = nullptr);
  const char *classe() const override { return "SEQ2FAS"; }
  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
};

#endif
