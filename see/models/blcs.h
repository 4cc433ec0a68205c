// Variables, parameters, derivative rows and the block base of the control models.
//
// A block owns named inputs and outputs; an input points to the one output feeding it and every
// output keeps the list of inputs it feeds (fan-out), so both sides stay consistent. Outputs are
// recomputed on request under evaluation stamps: a pass carries one non-zero stamp through the
// blocks and each output computes once per pass; stamp 0 or the flag `recalculamodelos` force a
// recomputation. Model variables (the unknowns) and parameters never recompute on request, so
// every upstream evaluation stops at them.
//
// A derivative row `dP` holds model terms (one per variable) and network terms (pairs per bus and
// voltage component of a terminal-voltage input block). Small rows are searched linearly; a row
// that grows beyond a few terms keeps a hash index so that building it stays linear.
#ifndef SEE_MODELS_BLCS_H
#define SEE_MODELS_BLCS_H

#include "see/models/listacurta.h"
#include "utils/list.h"
#include "utils/lotes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BLC;
class GRP;
class MODEL;
class VARINP;
class dP;
class BLCINP;
class PICT;
class BARRA;

// Kind bits of a variable: the hot paths test them instead of asking the class.
enum {
  TV_OUT = 1,
  TV_INP = 2,
  TV_NET = 4,
  TV_MDL = 8,
  TV_DIF = 16,
  TV_ALG = 32,
  TV_PARM = 64,
  TV_REF = 128,
  TV_GRPINP = 256,
  TV_GRPOUT = 512,
  // Listed by a group's name index: by the group its place gives (a parameter's group, the owner
  // of its block), or, with TV_IXFORA too, by another one kept in a table beside.
  TV_IX = 1024,
  TV_IXFORA = 2048,
};

// Texts held once in the process (names, units, expressions): equal texts give the same string,
// never freed. Every model of every device repeats the same few names; each held its own copy.
const std::string *textounico(std::string_view texto);

class VARS
{
public:
  BLC *partof; // owning block; null for parameters

  VARS(const char *nome, BLC *dono);
  virtual ~VARS();
  // Slots of their size (utils/lotes.h): tens of thousands in a large network.
  static void *operator new(std::size_t n) { return pegalote(n); }
  static void operator delete(void *p, std::size_t n) { soltalote(p, n); }
  virtual const char *name() const { return nome_->c_str(); }
  virtual const char *setname(const char *texto);
  // Run-time class name shown in error descriptions.
  virtual const char *classe() const { return "VARS"; }

  int tipo() const { return tipo_ & ~(TV_IX | TV_IXFORA); }
  bool e(int bits) const { return (tipo_ & bits) != 0; }

  // Appends "Variavel [class]: name\n" and the description of the owning block.
  static void descreve(const VARS *v, std::string *buff);

  // Renames without the group-port rule (a port and its outside partner use it on each other).
  void renomeia(const char *texto);

private:
  friend class GRP;
  friend class PARM;
  const std::string *nome_;

  // The group whose name index lists this variable (null: none), and its change.
  bool indexada() const { return (tipo_ & TV_IX) != 0; }
  GRP *grupoindice() const;
  void setgrupoindice(GRP *g);

protected:
  int tipo_ = 0; // last: a derived class's first member may take the padding after it
};

class VAROUT : public VARS
{
public:
  int stamp = 0;         // stamp of the last evaluation on request
  double v = 0.0;        // current value
  double vsalvo = 0.0;   // value kept by the owning block's salva
  ListaCurta<VARINP *> fanout; // inputs fed, in connection order

  VAROUT(const char *nome, BLC *dono);
  ~VAROUT() override;
  const char *classe() const override { return "VAROUT"; }
  const char *setname(const char *texto) override;

  virtual double val() { return v; }
  virtual double calc(int stamp);
  virtual double dp(dP *linha);
  virtual double res();

  BLC *blc() const { return partof; }

  void liga(VARINP *inp, int mutuo);
  void desliga(VARINP *inp, int mutuo);
  void desligatudo();
};

class VARINP : public VARS
{
public:
  VAROUT *ptrcnx = nullptr;

  VARINP(const char *nome, BLC *dono);
  ~VARINP() override;
  const char *classe() const override { return "VARINP"; }
  const char *setname(const char *texto) override;

  void liga(VAROUT *out, int mutuo);
  void desliga(int mutuo);
  // Connections stay inside one group unless an external-model input or a communication model
  // is involved.
  static bool compativel(const VARS *a, const VARS *b);
};

// Both sides, mutual; nothing when the counterpart is null (wiring by name skips missing names).
void liga(VAROUT *out, VARINP *inp);
void liga(VARINP *inp, VAROUT *out);

// Group a variable counts in for connections: a parameter's group, a port's own group, else the
// group owning the variable's block.
GRP *grupovar(const VARS *v);

class VARNET : public VAROUT
{
public:
  VARNET(const char *nome, BLC *blocoentrada);
  const char *classe() const override { return "VARNET"; }
};

class VARMDL : public VAROUT
{
public:
  int ordem; // sorting number of the unknowns; 0 none

  VARMDL(const char *nome, int ordem, BLC *dono);
  const char *classe() const override { return "VARMDL"; }
  double calc(int) override { return v; }
  double dp(dP *linha) override;

  void setordem(int ordem, int mantem);
  double recalc(int stamp, int nohist);
  double linhadp(dP *linha, int nohist, int filtro);
};

class VARDIF : public VARMDL
{
public:
  VARDIF(const char *nome, int ordem, BLC *dono);
  const char *classe() const override { return "VARDIF"; }
};

class VARALG : public VARMDL
{
public:
  VARALG(const char *nome, int ordem, BLC *dono);
  const char *classe() const override { return "VARALG"; }
};

class PARM : public VAROUT
{
public:
  GRP *grp = nullptr;

  PARM(const char *nome, double valor, int visivel);
  ~PARM() override;
  PARM(const PARM &) = delete;
  PARM &operator=(const PARM &) = delete;
  const char *classe() const override { return "PARM"; }
  double calc(int) override { return v; }
  double dp(dP *) override { return 0.0; }
  virtual double valor() { return v; }
  virtual void setval(double valor);

  const char *unid() const { return ue().unid->c_str(); }
  const char *setunid(const char *texto);
  // Null when the parameter is set by number.
  const char *expr() const { return ue().expr ? ue().expr->c_str() : nullptr; }
  double setexpr(const char *texto);
  void avalia(GRP *g);
  bool depende(const VARS *var) const;

  // To be called by every change that may give a parameter a new dependant or take one away:
  // an expression set or cleared (of a parameter or of a block), a parameter, block or group
  // added to or removed from a group, a variable renamed.
  static void alteradependencias();
  // Moves on with every alteradependencias: what was found by name stands while it stands still.
  static unsigned long epocadependencias() { return epocadeps_.load(std::memory_order_relaxed); }

private:
  static std::atomic<unsigned long> epocadeps_;
  // A dependant: a parameter evaluated in the group where it was found, or a block.
  struct DEP {
    PARM *p;
    BLC *b;
    GRP *g;
  };
  void propaga();
  bool temdependentes(GRP *g);
  void procuradependentes(GRP *g, std::vector<DEP> &lista) const;

  struct LISTADEP;
  friend struct LISTADEP;
  LISTADEP *listadeps() const;
  GRP *grupodeps() const;

  // The unit and the expression (null when set by number), a record held once per pair in the
  // process and named by its number: most parameters of a definition repeat a few units and no
  // expression.
  struct UNIDEXPR {
    const std::string *unid;
    const std::string *expr;
  };
  static uint32_t unidexpr(const std::string *unid, const std::string *expr);
  static const UNIDEXPR &ue(uint32_t i);
  const UNIDEXPR &ue() const { return ue(ue_); }
  // The dependants in the group asked for and below, in the order of the walk of the group,
  // valid while the low 32 bits of the dependency epoch are still depepoca_ (0: never asked):
  // their list, which names that group, or, when there were none, the group's address with the
  // low bit set (0: never asked). The list is counted, so a propagation under way keeps it should
  // a nested one find the parameter again from another group.
  uintptr_t deps_ = 0;
  uint32_t depepoca_ = 0;

public:
  // Small fields last, packed after the epoch in one word: a model holds a dozen parameters or
  // more, and a large network millions of them.
  int visivel : 2;         // 1: seen from the sub-groups of its group
  int lista : 2 = 1;       // 1: listed among the model's data; 0: derived, hidden
  // 1: a disturbance event may change it during a simulation; built-in models clear it on their
  // internal parameters.
  int modificavel : 2 = 1;
  // Nesting of propagations started here (0 outside one).
  int guarda() const { return guarda_; }

private:
  int guarda_ : 2 = 0; // nesting of propagations started here (loop detection: 0 or 1)
  uint32_t ue_ : 24;   // the unit and expression's record (ue)
};

class REF : public PARM
{
public:
  REF(const char *nome, double valor);
  const char *classe() const override { return "REF"; }
  double dp(dP *linha) override;
  void setval(double valor) override { v = valor; }
};

// One term of a derivative row. Terms are pooled per thread: building rows at every Newton
// iteration reuses them instead of reaching the allocator.
class dFdX
{
public:
  double coef;
  VAROUT *var;
  BLC *top; // outermost model of the variable
  int cmp;  // voltage component for network terms, 0 for model terms

  dFdX(VAROUT *var, double coef, int cmp);
  dFdX(const dFdX *termo, double coef, int cmp);

  static void *operator new(std::size_t n);
  static void operator delete(void *p);

private:
  friend class dP;
  const BARRA *barra_ = nullptr; // bus of a network term, kept to pair terms quickly
};

class dP
{
public:
  VARMDL *dono = nullptr; // the variable whose equation the row linearises
  int forma;              // network terms: 1 rectangular, 2 polar
  List<dFdX *> mdl;       // terms on unknowns, parameters and references
  List<dFdX *> net;       // pairs on network variables (first, second) per bus and component

  explicit dP(int forma = 1);
  explicit dP(const dP *modelo);
  dP(const dP &) = delete;
  dP &operator=(const dP &) = delete;
  ~dP();

  void add(VAROUT *var, double coef, int cmp = 0);
  void addnet(dFdX *termo);
  void addpar(BLCINP *bloco, double re, double im, int k);
  void addtens(BLCINP *bloco, double re, double im, int k);
  // addtens of a voltage block of the bus's own representation into a row that may already hold
  // the pair: the pair's derivatives are formed apart and added once, as moving the terms of a
  // fresh row filled by addtens into this one would (acumula).
  void somatens(BLCINP *bloco, double re, double im, int k);
  int pos(const dFdX *termo);
  void soma(const dP *q, double fator);
  void acumula(dP *q);
  void escala(double fator);
  void divide(double divisor);
  // Empties the row (an empty one is left as it is: rows are cleared far more often than filled).
  void limpa()
  {
    if (mdl.n != 0 || net.n != 0 || imdlok_ || inetok_)
      esvazia();
  }
  void filtramodelo(BLC *modelo);
  void delref() { filtra(TV_REF); }
  void delnet();
  void deldif() { filtra(TV_DIF); }
  void delalg() { filtra(TV_ALG); }

  // Coefficient of the model term on var, 0 when absent.
  double coef(const VAROUT *var);

private:
  void esvazia();
  int posmdl(const VAROUT *var);
  int pospar(const BARRA *barra, int k);
  int achapar(BLCINP *bloco, int k);
  void converte(int par, BLCINP *bloco, int k, bool primeira, double c);
  void filtra(int bits);
  void compacta(List<dFdX *> &lista, bool (*apaga)(const dFdX *, const void *), const void *arg);
  void anexamdl(dFdX *t);
  void anexapar(dFdX *a, dFdX *b);

  // Open-addressing indices over positions, built only for rows beyond a few terms.
  std::vector<int> imdl_, inet_;
  bool imdlok_ = false, inetok_ = false;
};

// A work row borrowed from a per-thread pool and given back, empty, at the end of its scope, so
// that blocks combining their inputs' rows allocate nothing per evaluation.
class dPtemp
{
public:
  explicit dPtemp(int forma = 1);
  explicit dPtemp(const dP *modelo);
  ~dPtemp();
  dPtemp(const dPtemp &) = delete;
  dPtemp &operator=(const dPtemp &) = delete;
  dP *operator->() { return l_; }
  dP &operator*() { return *l_; }
  dP *get() { return l_; }

private:
  dP *l_;
};

class BLC
{
public:
  GRP *owner = nullptr;
  // Moves on whenever a block input is attached, removed or deleted, or any variable is renamed:
  // name look-ups kept between evaluations hold only while it stands still.
  static unsigned long versaoentradas;
  // Moves on whenever an input is connected or disconnected.
  static unsigned long versaoligacoes;
  // A stamp for a new evaluation pass, never 0 and unique in the process (until it wraps after
  // 2^31 passes): passes of different analyses or islands never share one, so an output or model
  // kept under a stamp is never taken for a later pass's.
  static int novocarimbo();

  BLC(const char *nome, int maxout, int maxinp);
  virtual ~BLC();
  // Slots of their size (utils/lotes.h): blocks, groups and models by the ten thousand.
  static void *operator new(std::size_t n) { return pegalote(n); }
  static void operator delete(void *p, std::size_t n) { soltalote(p, n); }

  // Parameter operations.
  virtual bool depende(const VARS *) { return false; }
  virtual void avaliaparms() {}
  virtual const char *nomeparm(int) { return nullptr; }
  virtual const char *exprparm(int) { return nullptr; }
  virtual double valparm(int) { return 0.0; }
  virtual void setparm(int, const char *) {}
  virtual int maxparm() { return 0; }
  // The block contract: every concrete block defines these.
  virtual void inic() = 0;
  virtual void calc(VAROUT *out) = 0;
  virtual double res(VAROUT *out) = 0;
  virtual double dp(dP *linha, VAROUT *out) = 0;
  // The same derivatives in flat form, for evaluations that carry rows as dense vectors: out's
  // partial derivative on each input, c[i - 1] for inp(i), at the values dp would use (a 0 drops
  // that input's row, as dp's scaling by 0 does); false when the block has no such form.
  virtual bool parciais(VAROUT *, double *) { return false; }
  // The row dp gives for a model unknown the block owns, as coefficients: cu times its first
  // input's row (left out when usa is false), plus diag on the unknown itself, the unknown alone
  // when nothing else is in it; the same clamping as dp. False when the row has no such form.
  virtual bool linhaparcial(VAROUT *, double &, double &, bool &) { return false; }
  virtual void salva();
  virtual void restaura();
  // Drawn blocks are few: the drawing sits in a table of the process, not in every block.
  virtual PICT *pict();
  virtual PICT *setpict(PICT *desenho);

  // Run-time class name shown in error descriptions and tested by the models.
  virtual const char *classe() const { return "BLC"; }
  // Whether this is a group (what dynamic_cast<GRP *> answers once the group is built), without
  // walking the class hierarchy.
  bool ehgrp() const { return grupo_; }

  // The operations through which a model drives the blocks of a kind; the others ignore them.
  // Integration method and step (dynamic blocks).
  virtual void setintegr(int, double) {}
  // History before a state is evaluated at a new step (dynamic blocks, limited integrator).
  virtual void atualizahist() {}
  // Limits switch: 1 on, 0 off, other values leave the flag; returns 1 when the block counts as
  // an active limit afterwards (limiters, integrators).
  virtual int setlimites(int) { return 0; }
  // Mode of the limited integrators: 1 stepping, 0 continuous.
  virtual void setmodoz(int) {}
  // Message blocks: test the watched value under an update stamp.
  virtual void testa(int) {}
  // Initial conditions: the target (null for any other block), whether it is held during the
  // initialisation, and the two applications.
  virtual VAROUT *alvo() { return nullptr; }
  virtual bool fixo() const { return false; }
  virtual void aplicaini() {}
  virtual void aplicapos() {}

  const char *name() const { return nome_->c_str(); }
  const char *setname(const char *texto);

  VARINP *addinp(const char *nome);
  VAROUT *addout(const char *nome);
  bool delinp(int i);
  bool delout(const char *nome);
  bool delout(int i);
  VARINP *inp(int i) { return inputs[i]; }
  // The inputs in order, inps()[i - 1] being inp(i), ninp() of them; they stand until an input
  // is added or removed.
  VARINP *const *inps() const { return inputs.begin(); }
  VAROUT *out(int i) { return outputs[i]; }
  VARINP *inp(const char *nome);
  VAROUT *out(const char *nome);
  int ninp() const { return inputs.n(); }
  int nout() const { return outputs.n(); }
  int maxinp() const { return maxinp_; }
  int maxout() const { return maxout_; }

  BLC *root();

  // Output i becomes an algebraic unknown; null when it is already a model or network variable.
  VARALG *setvaralg(int ordem, int i, const char *nome = nullptr);
  // The first output switches between algebraic and differential unknown (limited integrator).
  VARDIF *setvardif();
  VARALG *voltavaralg();

  static void descreve(const BLC *blc, std::string *buff);

protected:
  // Appends a variable made by a subclass (network outputs, ports) under the port limits.
  VARINP *anexainp(VARINP *inp);
  VAROUT *anexaout(VAROUT *out);

  ListaCurta<VARINP *> inputs;
  ListaCurta<VAROUT *> outputs;

private:
  friend class GRP;
  friend class MODEL;
  void trocaout(int i, VAROUT *novo);

  const std::string *nome_; // held once (textounico)
  int16_t maxout_, maxinp_; // -1: no limit
  int seq_ = 0; // order of addition to the owning group (wiring by name)
  bool grupo_ = false; // raised by GRP's constructor, lowered at the end of its destructor
  bool desenhado_ = false; // has an entry in the drawings' table
  // Two bytes to spare here and four more after them: a derived block's first small field (an int,
  // a flag) takes them, sparing its objects a step of the allocator.
};

// Raises the framework's connection and parameter errors: the message of the code, a line break
// and the variable's description. Codes: 1 input already connected, 2 connection between
// different models, 3 loop among parameter expressions.
[[noreturn]] void errobloco(int codigo, const VARS *var);

#endif
