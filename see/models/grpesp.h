// Special blocks of the control models: initial conditions, hardware port blocks and messages.
//
// They sit in a model beside its ordinary blocks but take no part in its equations. The model
// drives them through its own lists and the hooks of BLC:
//   CINI        gives a model variable, parameter or port a value from an expression before the
//               Newton initialisation (aplicaini) and again when the model is reset (aplicapos);
//   OUTP, INPP  copy model values to, and read them from, the channels of a hardware port at
//               every update of the model;
//   INFO        reports to the simulation log when its input takes one of a list of values, or
//               traces it at every update when no value is listed (testa).
// No hardware port is ever attached in this system (portausb stays null), so the port blocks
// keep their wiring, address and parameters but transfer nothing.
#ifndef SEE_MODELS_GRPESP_H
#define SEE_MODELS_GRPESP_H

#include "see/models/blcs.h"
#include "utils/list.h"

#include <string>

// Hardware input/output port: numbered output channels written and input channels read.
class PORTA
{
public:
  virtual ~PORTA() = default;
  // Kind of port ("USB").
  virtual const char *nome() = 0;
  virtual int maxout() = 0;
  virtual int maxinp() = 0;
  virtual void setmaxout(int n) = 0;
  virtual void setmaxinp(int n) = 0;
  virtual void escreve(int endereco, double valor) = 0;
  virtual double le(int endereco) = 0;
};

// The "USB" port; nothing in the system sets it.
extern PORTA *portausb;

class BLCSPEC : public BLC
{
public:
  BLCSPEC(const char *nome, int maxout, int maxinp) : BLC(nome, maxout, maxinp) {}
  const char *classe() const override { return "BLCSPEC"; }
};

// ---------------------------------------------------------------------------------------------

class CINI : public BLCSPEC
{
public:
  double vini = 0.0; // last value of the initial expression
  double vpos = 0.0; // last value of the reset expression
  bool fixa = false; // a model-variable target keeps its initial value through the initialisation

  explicit CINI(const char *nome);
  const char *classe() const override { return "CINI"; }

  // Both set the one target name and reset the corresponding value to 0; null (nothing done)
  // when either argument is null, else the stored copy of the text.
  const char *setini(const char *alvo, const char *texto);
  const char *setpos(const char *alvo, const char *texto);

  const char *nomealvo() const { return alvo_.c_str(); }
  const char *exprini() const { return ini_.c_str(); }
  const char *exprpos() const { return pos_.c_str(); }

  // The model variable, else the parameter (own or visible from an enclosing model), else the
  // input port of the model named like the target; null when none or without a model.
  VAROUT *alvo() override;
  bool fixo() const override { return fixa; }
  void aplicaini() override;
  void aplicapos() override;

  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }

private:
  void aplica(const std::string &texto, double *valor);

  std::string alvo_, ini_, pos_;
};

// ---------------------------------------------------------------------------------------------

// What OUTP and INPP share: the port, the channel of the first signal and its expression.
// Parameters: 1 "PORT" (the address as a plain number), 2 "ADDR" (the address expression).
class BLCPORTA : public BLCSPEC
{
public:
  PORTA *porta() const { return porta_; }
  void setporta(PORTA *p) { porta_ = p; }
  int endereco() const { return endereco_; }
  // Null when no expression has set the address.
  const char *expr() const { return temexpr_ ? expr_.c_str() : nullptr; }
  // Evaluates the text in the block's model: the address is its value truncated toward zero.
  // Nothing changes without a text, or when the evaluation fails. The address in force.
  int setexpr(const char *texto);

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  const char *nomeparm(int i) override;
  const char *exprparm(int i) override;
  double valparm(int i) override;
  void setparm(int i, const char *texto) override;
  int maxparm() override { return 2; }

  void inic() override { transfere(); }
  void calc(VAROUT *) override { transfere(); }
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override
  {
    transfere();
    return 0.0;
  }

protected:
  BLCPORTA(const char *nome, PORTA *porta, int maxout, int maxinp)
      : BLCSPEC(nome, maxout, maxinp), porta_(porta)
  {
  }
  virtual void transfere() = 0;
  // Channel of signal i (1-based), saturated to the int range.
  int canal(int i) const;

  PORTA *porta_;

private:
  int endereco_ = 0;
  std::string expr_;
  bool temexpr_ = false;
  std::string texto_; // "PORT" as text
};

// Writes the values of its inputs to output channels address, address + 1, ...
class OUTP : public BLCPORTA
{
public:
  OUTP(const char *nome, PORTA *porta = nullptr) : BLCPORTA(nome, porta, 0, -1) {}
  const char *classe() const override { return "OUTP"; }
  // With a port, first one more output channel.
  VARINP *addinp(const char *nome);

protected:
  void transfere() override;
};

// Its outputs take the values of input channels address, address + 1, ...
class INPP : public BLCPORTA
{
public:
  INPP(const char *nome, PORTA *porta = nullptr) : BLCPORTA(nome, porta, -1, 0) {}
  const char *classe() const override { return "INPP"; }
  // With a port, first one more input channel.
  VAROUT *addout(const char *nome);

protected:
  void transfere() override;
};

// ---------------------------------------------------------------------------------------------

class INFO : public BLCSPEC
{
public:
  static constexpr int NUNCA = 2147483647; // last rounded value of a block never tested

  explicit INFO(const char *nome);
  const char *classe() const override { return "INFO"; }

  // Appends a message for an input value; 0 (nothing added) without a text, else the count.
  int addmsg(int valor, const char *texto);
  // Removes entry i; nothing when i is 0 or beyond the entries.
  void delmsg(int i);
  int nmsgs() const { return valores_.n; }
  int valormsg(int i) const { return valores_[i]; }
  const char *textomsg(int i) const { return textos_[i].c_str(); }

  // Switches the block on when the text's value in the model is not 0; nothing changes without
  // a text or when the evaluation fails. The switch in force.
  bool seton(const char *texto);
  bool on() const { return on_; }
  const char *expron() const { return temexpr_ ? expr_.c_str() : nullptr; }
  int ultimo() const { return ultimo_; }
  int carimbo() const { return carimbo_; }

  // Once per update stamp: sends the message of a newly reached listed value, or a trace line
  // when no value is listed.
  void testa(int stamp) override;

  bool depende(const VARS *var) override;
  void avaliaparms() override;
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }

  // v rounded to the nearest int, halves away from zero, saturated to the int range.
  static int arredonda(double v);

private:
  std::string texto(const std::string &msg);

  int ultimo_ = NUNCA;
  bool on_ = false;
  int carimbo_ = -1;
  std::string expr_;
  bool temexpr_ = false;
  List<int> valores_;
  List<std::string> textos_;
};

#endif
