// Built-in device models: the base, the line pi model and its lateral form, the mutual coupling
// and the series capacitor or reactor.
//
// A built-in model is a MODEL whose network behaviour is coded instead of assembled from library
// blocks. Its data are listed parameters; its derived quantities are hidden parameters wired by
// name to the inputs of its output block, recomputed by its set-parameter override, so that the
// output block carries them into the device's state. Parameters are created in a fixed order and
// some models read their data by position: the creation order of every table is binding.
//
// A model made by the thousand (a positive-sequence line, a load, a fixed transformer) is made
// compact: its parameter values sit in the model and its output block reads them in place of
// inputs (BLCOUT::setfixos), without parameter objects, inputs or names. Its values are read and
// set by name, it is updated, initialised and solved as ever; anything that asks for its structure
// (a parameter object, a variable by name, an added or removed part, a unit) first makes the
// parameters and inputs as the full model has them, wired alike and holding the same values, and
// the model stays full from then on. Its blocks (the output block and its terminal-voltage blocks)
// are the same in both forms.
//
// Failures that would leave stale admittances behind (zero or singular impedances, faults the
// model cannot represent) throw through errobuiltin after putting the parameter just set back to
// its previous value, so a failed set changes nothing.
#ifndef SEE_MODELS_GRPBUILT_H
#define SEE_MODELS_GRPBUILT_H

#include "see/models/models.h"

#include <complex>
#include <memory>
#include <string>

class BLCOUT;
class BLCINP;

class BUILTIN : public MODEL
{
public:
  // The output block becomes the model's output block; the library name is "BUILT".
  BUILTIN(const char *nome, BLCOUT *saida);
  ~BUILTIN() override;
  const char *classe() const override { return "BUILTIN"; }

  void inic() override {}
  void calc(VAROUT *y) override;
  double res(VAROUT *y) override;
  double dp(dP *linha, VAROUT *y) override;

  void atualiza(int stamp, int flag) override;
  double dpinj(List<dP *> &linhas, int terminal, int filtro) override;
  void setintegr(int metodo, double passo) override;
  void setmodoz(int on) override;
  int setlimites(int on) override;
  int inicializa() override;
  // Adds to a row the model's share of the real (part 1) or imaginary (part 2) part of its
  // injection at a terminal; nothing in the base.
  virtual double injetaterm(dP *linha, int parte, int terminal, int filtro);

  // Terminal-voltage input of the output block (series: "V1trm" or "V2trm"; shunt: "Vtrm").
  BLCINP *vtrm(int terminal);

  // A compact model's values by name (0 for a name it does not have); GRP::valor otherwise.
  double valor(const char *nome) override;
  // Each makes a compact model's structure first, except where the answer needs none.
  int maxparm() override;
  PARM *parm(int i) override;
  PARM *parm(const char *nome) override;
  PARM *findparm(const char *nome) override;
  REF *findref(const char *nome) override;
  VARINP *findinp(const char *nome) override;
  VAROUT *findout(const char *nome) override;
  PARM *addparm(PARM *p, int liga) override;
  BLC *addblc(BLC *b, int liga) override;
  bool delblc(BLC *b) override;
  void salva() override;
  void restaura() override;
  // A compact model takes a value of its own by name through setvalor and stays compact.
  bool carregavalor(const char *nome, double valor) override;

  // A parameter of a compact model, in creation order: a datum (listed, with its unit), a derived
  // value (hidden, wired by name to the output block's input of its name) or a hidden one.
  enum { DADO, DERIVADO, OCULTO };
  struct Parametro {
    const char *nome;
    double valor;
    const char *unid;
    int tipo;
  };

  // Whether the model holds its values only (no parameter objects yet).
  bool compacto() const { return compacto_; }
  // Makes the parameters and the output block's inputs of a compact model; nothing otherwise.
  void estrutura();
  // Models made full from the compact form in this process (a measure for the benchmarks).
  static long estruturados();
  // A compact model's parameters as the full model would list them, for a writer that must not
  // make its structure: their number (0 on a full model), the table's entry i (0-based, creation
  // order) and its value.
  int nparmscompacto() const { return compacto_ ? nparms_ : 0; }
  const Parametro &parametrocompacto(int i) const { return forma_->tabela[i]; }
  double valorcompacto(int i) const { return val()[i]; }

protected:
  // Makes a model whose output block was built without inputs compact: its n parameters as
  // tabela lists them, their values in valores (the model's own, filled with the table's), and
  // per input of the output block the parameter it reads (-1: none), the names of the inputs
  // that read one becoming that parameter's. The tables outlive the model.
  void compacta(const Parametro *tabela, int n, double *valores, const signed char *entradas);
  // Position (0-based) of a compact model's parameter, -1 when it has none of that name.
  int indicecompacto(const char *nome) const;
  // Where a value set by name goes: a compact model's position (i >= 0, p null), else the full
  // model's parameter (i -1); a unit given with the value makes the structure first. False when
  // the model has no parameter of that name.
  bool destino(const char *nome, const char *unid, int &i, PARM *&p);
  // A compact series model's output-block inputs (series G, B; terminal 1's P, Q, G, B;
  // terminal 2's) and the parameter each reads (-1: none), for a table whose fourth to ninth
  // parameters are Gser, Bser, G1, B1, G2, B2.
  static const signed char ENTRADASSERIE[10];
  // Value of parameter i (1-based, creation order), compact or not; poe writes it as setval does.
  double pos(int i) const { return compacto_ ? val()[i - 1] : parms[i]->v; }
  void poe(int i, double x);
  // A compact model's values for writing: every write to them comes after this call, which
  // first copies the values a salva kept in place of copying them then.
  double *valores()
  {
    if (salvou_ == SALVOU_IGUAL)
      guardasalvo();
    return val();
  }
  // A data parameter (listed, unlinked, with its unit) or a derived one (hidden, wired by name to
  // the output-block input of its name).
  PARM *dado(const char *nome, double valor, const char *unid);
  PARM *derivado(const char *nome);
  // Hidden and unlinked: set by other parts of the system.
  PARM *oculto(const char *nome, double valor);
  // Writes a derived value through the parameter's setter.
  void poe(const char *nome, double valor);
  // Warning through the message hook (code 1, kind "DEVICE", the device of the outermost model).
  void avisa(const char *texto);
  // "VALOR INVALIDO PARA O PARAMETRO \"name\": value" through avisa.
  void avisainvalido(const char *nome, double valor);
  // The value as "%f" writes it, whatever its size.
  static std::string numero(double valor);

private:
  // A compact model's table and inputs' map, a pair held once per kind of model in the process.
  struct FORMA {
    const Parametro *tabela;
    const signed char *entradas;
  };
  static const FORMA *forma(const Parametro *tabela, const signed char *entradas);
  const FORMA *forma_ = nullptr;
  // A compact model's values, in the model itself (compacta): their distance from its start.
  double *val() const
  {
    return reinterpret_cast<double *>(reinterpret_cast<char *>(const_cast<BUILTIN *>(this)) + offval_);
  }
  // What salva kept of a compact model's values: nothing yet, the values themselves while none
  // has changed since (most models are saved and restored around every study and never written
  // in between), or their copy in salvo_.
  enum : unsigned char { SALVOU_NADA, SALVOU_IGUAL, SALVOU_COPIA };
  void guardasalvo();
  std::unique_ptr<double[]> salvo_;
  unsigned char nparms_ = 0;
  unsigned char salvou_ = SALVOU_NADA;
  bool compacto_ = false;
  uint16_t offval_ = 0;
};

// Error of a built-in model: the code's text, a line end and the model's description. Codes:
// 100 singular series impedance matrix of a line, 200 hyperbolic sectioning of phase data,
// 101 zero series impedance of a line, 102 singular matrix at a line's fault point, 103 fault on a
// coupled line, 104 fault position outside the line; any other an empty first line.
[[noreturn]] void errobuiltin(int codigo, const MODEL *m);
const char *textoerrobuiltin(int codigo);

// Line pi model: "LT#pi" (representation 1), "LT3ph#pi:seq" (3, sequence data, seq 1) and
// "LT3ph#pi" (3, phase data, seq 0).
//
// A positive-sequence line is made compact (its 13 values); sectioning makes it full.
class LTpi : public BUILTIN
{
public:
  LTpi(int model, int seq);
  ~LTpi() override;
  const char *classe() const override { return "LTpi"; }

  VARMDL *setvalor(const char *nome, double valor, const char *unid) override;

  void atualiza(int stamp, int flag) override;
  double dpinj(List<dP *> &linhas, int terminal, int filtro) override;
  void setintegr(int, double) override {}
  void setmodoz(int) override {}
  int setlimites(int) override { return 0; }
  int inicializa() override;

  // Rescales the data to the fraction x of the length, linearly or with the long-line
  // correction; false when x <= 0 or a fault is applied. On an error nothing changes.
  bool secciona(double x, bool hiperbolico);

  int seq() const { return seq_; }

private:
  void deriva();
  void deriva1();
  void deriva3();

  unsigned char seq_; // first, in the room after BUILTIN's fields
  double val_[13] = {}; // the values of a compact line
};

// Distribution lateral: the line model under "RAMAL#pi", "RAMAL3ph#pi:seq", "RAMAL3ph#pi".
class RAMALpi : public LTpi
{
public:
  RAMALpi(int model, int seq);
  const char *classe() const override { return "RAMALpi"; }
};

// Mutual coupling between two lines: stores the mutual impedances and forwards the admittances
// the coupling-group computation writes.
class MUTUAlt : public BUILTIN
{
public:
  MUTUAlt(int model, int seq);
  ~MUTUAlt() override;
  const char *classe() const override { return "MUTUAlt"; }

  double valor(const char *nome) override { return GRP::valor(nome); }
  VARMDL *setvalor(const char *nome, double valor, const char *unid) override;
  void atualiza(int stamp, int flag) override;
  double dpinj(List<dP *> &linhas, int terminal, int filtro) override;
  void setintegr(int, double) override {}
  void setmodoz(int) override {}
  int setlimites(int) override { return 0; }
  int inicializa() override;

  // Scales the impedance data (not the stretch "I1" .. "F2") by x; false when x <= 0.
  bool secciona(double x);

  int seq() const { return seq_; }

private:
  unsigned char seq_;
};

// Series capacitor (reator 0: "CAPACTR#ser", "CAPACTR3ph#ser") or reactor (1: "REATOR#ser",
// "REATOR3ph#ser"): one series susceptance per phase.
class CAPREATser : public BUILTIN
{
public:
  CAPREATser(int model, int reator);
  ~CAPREATser() override;
  const char *classe() const override { return "CAPREATser"; }

  double valor(const char *nome) override { return GRP::valor(nome); }
  VARMDL *setvalor(const char *nome, double valor, const char *unid) override;
  void atualiza(int stamp, int flag) override;
  double dpinj(List<dP *> &linhas, int terminal, int filtro) override;
  void setintegr(int, double) override {}
  void setmodoz(int) override {}
  int setlimites(int) override { return 0; }
  int inicializa() override;

  int reator() const { return reator_; }

private:
  unsigned char reator_;
};

// Scaling of a line's pair (Z series impedance, Y total shunt admittance) to the fraction x of
// its length: linear, or with the long-line correction taking (Z, Y) as the exact pi of the whole
// line when hiperbolico is set and |Y| > 1e-8.
void escalapi(std::complex<double> Z, std::complex<double> Y, double x, bool hiperbolico,
              std::complex<double> *Zx, std::complex<double> *Yx);

#endif
