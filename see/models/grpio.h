// Network input and output blocks as the control models see them.
//
// An output block writes its model's outputs into the electrical state of the device it is
// attached to and linearises the device's injection; an input block reads network quantities
// into network variables.
//
// Representations: 1 positive sequence, 2 sequence components, 3 phases (1, 3, 3 components).
// Interface modes: 0 no network effect, 1 current form, 2 power form, 3 switching and relay.
// Injection rows and mismatches come in pairs per component k: 2k-1 imaginary, 2k real part;
// an input block's outputs the other way round: 2k-1 real part (or magnitude), 2k imaginary part
// (or angle).
//
// Ownership of a device's state goes through its lock key: an output block that writes a state
// claims it when it attaches (an odd key in 1..32767) and frees it when it detaches. A state
// already claimed by another holder refuses the block, whose device stays unset, and the holder
// keeps its key.
//
// The blocks reach what the network model does not define yet (islands, the meters' origins of
// remote-unit channels) through SERVINP, which the units that own those objects install.
#ifndef SEE_MODELS_GRPIO_H
#define SEE_MODELS_GRPIO_H

#include "see/models/blcs.h"
#include "utils/numeric/denso.h"

#include <memory>
#include <string>

class DEVICE;
class BARRA;
class NO;
class ILHA;
class SHUNT;
class SERIE;
class iTENS;

// ---- What the input blocks ask of objects defined elsewhere ----------------------------------
class SERVINP
{
public:
  virtual ~SERVINP() = default;
  // Per-unit frequency of an island (ILHA); 1.0 until the island unit answers.
  virtual double freqilha(ILHA *) { return 1.0; }
  // MEDIDOR::origem: the meter at the origin of a remote unit's named variable.
  virtual DEVICE *origem(DEVICE *, const char *) { return nullptr; }
  // MEDIDOR::origemsaida: the meter whose model produces the output.
  virtual DEVICE *origemsaida(DEVICE *, VAROUT *) { return nullptr; }
};
// Not owned; null puts the neutral answers back.
void setservinp(SERVINP *serv);
SERVINP *servinp();

// Terminals of a series device and circuits (lines) of a coupling.
constexpr int TERM01 = 1, TERM02 = 2;
constexpr int CIRC01 = 1, CIRC02 = 2;

// A new lock key: odd, in 1..32767, from a thread-safe generator.
int novachave();

// ---- Output blocks ----------------------------------------------------------------------------

class BLCOUT : public BLC
{
public:
  // Small, in the room after BLC's fields: an output block per device.
  signed char modo_ = 0;    // interface mode (1 current, 2 power, 3 switching)
  unsigned char _model = 0; // representation; 0 for switching, relay and passive outputs

  BLCOUT(const char *nome, int maxinp);
  ~BLCOUT() override;
  const char *classe() const override { return "BLCOUT"; }

  void inic() override = 0;
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }

  // Attaches to a device; the key held, 0 when refused.
  virtual int setdevice(DEVICE *dev) = 0;
  virtual void deldevice() = 0;
  virtual DEVICE *device() = 0;
  virtual int modo() { return modo_; }
  // Switches the interface mode; the mode in force.
  virtual int setmodo(int modo) = 0;
  // Terminal-voltage input block of a terminal; null in the base.
  virtual BLCINP *vtrm(int) { return nullptr; }
  // Re-evaluates the inputs' sources with the stamp and rewrites the device state.
  virtual void atualiza(int) {}
  // Adds the injection's derivative rows (1-based, two per component) under the filter bits.
  virtual double injeta(List<dP *> &, int) { return 0.0; }
  // Mismatch, model minus device state, two values per component.
  virtual double residuo(Vet<double> &) { return 0.0; }
  // Terminal of a series or coupling device for the next injeta; others ignore it.
  virtual int setterm(int terminal) { return terminal; }

  int model3ph() const { return (int)_model; }
  int nodes() const;

  // Input values held by the model in place of the block's own inputs (a built-in model made by
  // the thousand): input i reads valores[mapa[i - 1]], 0 where mapa has -1. The block then has
  // no inputs; both pointers stay the model's. Null: the block's own inputs.
  void setfixos(const double *valores, const signed char *mapa)
  {
    fixos_ = valores;
    mapafixos_ = mapa;
  }
  bool fixos() const { return fixos_ != nullptr; }
  // Where input i's value sits, null when unconnected (fixed values only).
  const double *fixo(int i) const { return mapafixos_[i - 1] >= 0 ? fixos_ + mapafixos_[i - 1] : nullptr; }

protected:
  // Current value of input i; 0 when unconnected.
  double x(int i);
  // Complex value of inputs i (real part) and i + 1 (imaginary part).
  complex xc(int i) { return complex(x(i), x(i + 1)); }
  // Every connected input's source evaluated with the stamp.
  void calcentradas(int stamp);
  // Claims the device's state for this block: the key, 0 when another holder has it.
  static int trava(DEVICE *dev);
  // Lets the state go when this block's key still holds it.
  static void destrava(DEVICE *dev, int chave);
  // Takes a device whose state no other holder locks: the key held, 0 when refused.
  static int prende(DEVICE *dev, DEVICE *&dono, int &chave);
  // Releases the held device and its key.
  static void solta(DEVICE *&dono, int &chave);

private:
  const double *fixos_ = nullptr;
  const signed char *mapafixos_ = nullptr;
};

// One-terminal (shunt) output block.
class oSHUNT : public BLCOUT
{
public:
  // Without inputs (entradas false) the block reads its values from the model (setfixos) until
  // criaentradas makes them.
  oSHUNT(const char *nome, int tipo, int modo, int model, bool entradas = true);
  ~oSHUNT() override;
  // Makes the inputs (named, unconnected) of a block built without them; the fixed values go.
  void criaentradas();
  const char *classe() const override { return "oSHUNT"; }

  void inic() override;
  int setdevice(DEVICE *dev) override;
  void deldevice() override;
  DEVICE *device() override;
  int setmodo(int modo) override;
  BLCINP *vtrm(int) override;
  void atualiza(int stamp) override;
  double injeta(List<dP *> &linhas, int filtro) override;
  double residuo(Vet<double> &desvio) override;

  int chave() const { return chave_; }
  int tipo() const { return tipo_; } // 1 current inputs, 2 power inputs
  SHUNT *shunt() const { return dev_; }
  // The bus the terminal-voltage block reads (null: none) and that bus's representation (the
  // block's own without a bus), without making the block.
  const BARRA *barraterm();
  int repbarra();
  // The terminal voltage evaluated now, as the block's inic and first component give it.
  complex tensaoatual();
  // Whether the terminal-voltage block has been made.
  bool tensaofeita() const { return vtrm_ != nullptr; }
  // Frees the terminal-voltage block; its next use makes it again, at the voltage then.
  void largatensao();
  // What inic does on one component with the inputs' values x (the injection's two parts, then
  // the admittance's) in place of the inputs' sources.
  void inicvalores(const double x[4]);

  complex tensao(int _cmp);
  complex potinj(int _cmp);
  complex corrinj(int _cmp);
  complex admt(int _cmp_i, int _cmp_j);
  complex corrente(int _cmp);
  complex potencia(int _cmp);

private:
  // The terminal-voltage block, made at the first use that needs it, bound to the node of the
  // device (setdevice).
  iTENS *bloco();
  // The value the block would give for component 1 when evaluated now, without the block; false
  // when only the block can answer (a bus of three components, no node, three components).
  bool semblc(complex &V);
  // inic's evaluation of the terminal-voltage block, and its writes on one component.
  void preparatensao();
  void escreveum(const double x[4]);

  SHUNT *dev_ = nullptr;
  int chave_ = 0;
  int tipo_;
  iTENS *vtrm_ = nullptr;
  NO *no_ = nullptr;
};

// Two-terminal (series) output block.
class oSERIE : public BLCOUT
{
public:
  // Without inputs (entradas false) the block reads its values from the model (setfixos) until
  // criaentradas makes them.
  oSERIE(const char *nome, int tipo, int modo, int model, bool entradas = true);
  ~oSERIE() override;
  const char *classe() const override { return "oSERIE"; }

  void inic() override;
  int setdevice(DEVICE *dev) override;
  void deldevice() override;
  DEVICE *device() override;
  int setmodo(int modo) override;
  BLCINP *vtrm(int t) override;
  void atualiza(int stamp) override;
  double injeta(List<dP *> &linhas, int filtro) override;
  double residuo(Vet<double> &desvio) override;
  int setterm(int t) override;

  // For a one-component device on buses of its own representation: the sources of terminal t's
  // own admittance (G, B), of the series admittance (G, B) and of t's specified injection (two
  // parts), each a plain parameter or null when unconnected. False when any of them has a
  // derivative row (a model variable, a reference) or the terminal voltages are read in another
  // representation: the injection is then no fixed function of the terminal voltages.
  // Each source is given as the place of its value.
  bool fontesfixas(int t, const double *fontes[6]);
  // Makes the inputs (named, unconnected) of a block built without them; the fixed values go.
  void criaentradas();
  // The bus terminal t's voltage block reads (null: none), without making the block.
  const BARRA *barraterm(int t);
  // Whether either terminal-voltage block has been made.
  bool tensaofeita() const { return v1_ || v2_; }
  // The device state from the inputs' values x (input i's at x[i - 1], ninp() of them), as inic
  // writes it on one component, and the update counts for stamp (atualiza). In current mode the
  // terminal-voltage blocks are evaluated first, as inic does. In power mode, for current inputs
  // on buses of one component (the voltages taken from the buses, as the blocks give them), the
  // blocks are left as they stand (pendente until tensoes or inic evaluates them). False, nothing
  // written, in any other case.
  bool inicvalores(const double *x, int stamp);
  bool pendente() const { return pendente_; }
  // Evaluates the terminal-voltage blocks as inic does.
  void tensoes();
  // vtrm(1)->inic() then vtrm(2)->inic(), each block's bus reached from the device's node.
  void avaliatensoes();

  // Inputs before group g: 0 series admittance, 1 and 3 the terminals' injections, 2 and 4
  // their own admittances.
  int baseentrada(int g) const { return base(g); }
  int setflag(int f);
  int flag() const { return transp_; }
  int terminal() const { return tterm_; }
  int chave() const { return chave_; }
  int tipo() const { return tipo_; }
  SERIE *serie() const { return dev_; }

  // Terminal 0 is the selected terminal.
  complex tensao(int t, int _cmp);
  complex potinj(int t, int _cmp);
  complex corrinj(int t, int _cmp);
  complex admt(int t, int _cmp_i, int _cmp_j);
  complex admtser(int t, int _cmp_i, int _cmp_j);
  complex corrente(int t, int _cmp);
  complex potencia(int t, int _cmp);

private:
  int ter(int t) const { return t == 0 ? tterm_ : t; }
  int base(int grupo) const; // inputs before group 0..4
  complex correnteadmt(int t, int _cmp);
  // Terminal t's voltage block, made at the first use that needs it, bound to the device's node
  // (setdevice); the representation of the bus it reads, without making it; the value it would
  // give for component 1 when evaluated now, without the block (false: only the block answers).
  iTENS *bloco(int t);
  int repbarra(int t);
  bool semblc(int t, complex &V);
  // Evaluates terminal t's block where it exists or where only the block can give the voltage.
  void preparatensao(int t);

  SERIE *dev_ = nullptr;
  int tterm_ = 1;
  int atualizado_ = 0; // stamp of the last update
  int chave_ = 0;
  int tipo_;
  int transp_ = 0;
  bool pendente_ = false; // state written by inicvalores, voltage blocks not evaluated since
  // Terminal-voltage blocks: a line or load in the load flow's direct sums never reads them.
  iTENS *v1_ = nullptr, *v2_ = nullptr;
  NO *no1_ = nullptr, *no2_ = nullptr; // the nodes they are bound to
};

// Mutual coupling between two lines: the current that the voltages of one line induce in the
// other.
class oMUTUA : public BLCOUT
{
public:
  oMUTUA(const char *nome, int modo, int model);
  ~oMUTUA() override;
  const char *classe() const override { return "oMUTUA"; }

  void inic() override;
  int setdevice(DEVICE *dev) override;
  void deldevice() override;
  DEVICE *device() override { return dev_; }
  int setmodo(int modo) override { return modo; }
  void atualiza(int stamp) override;
  double injeta(List<dP *> &linhas, int filtro) override;
  int setterm(int t) override;

  int setcirc(int c);
  int terminal() const { return tterm_; }
  int circuito() const { return ccirc_; }
  int chave() const { return chave_; }
  complex admt(int _cmp_i, int _cmp_j);
  // Terminal t's voltage block of circuit c's line (other values: the selected ones); null
  // without device, line, model or output block.
  BLCINP *vtrmcirc(int t, int c);
  // The line of circuit c (1: LT01, 2: LT02), null when absent.
  SERIE *linha(int c);

private:
  DEVICE *dev_ = nullptr;
  int tterm_ = 1;
  int ccirc_ = 1;
  int chave_ = 0;
};

// Switching device commands "open" and "close".
class oLOGICO : public BLCOUT
{
public:
  explicit oLOGICO(const char *nome);
  ~oLOGICO() override;
  const char *classe() const override { return "oLOGICO"; }

  void inic() override;
  int setdevice(DEVICE *dev) override;
  void deldevice() override;
  DEVICE *device() override { return dev_; }
  int setmodo(int) override { return 3; }
  void atualiza(int stamp) override;
  int chave() const { return chave_; }

private:
  DEVICE *dev_ = nullptr;
  int chave_ = 0;
};

// Protective relay: "trip", "close" and "tempz" move the relay's condition and operate its
// breaker.
class oRELE : public BLCOUT
{
public:
  int acao = 1; // the breaker is operated only while this is 1

  explicit oRELE(const char *nome);
  ~oRELE() override;
  const char *classe() const override { return "oRELE"; }

  void inic() override;
  int setdevice(DEVICE *dev) override;
  void deldevice() override;
  DEVICE *device() override { return dev_; }
  int setmodo(int) override { return 3; }
  void atualiza(int stamp) override;

  // Only a device of type "DISJNT" becomes the breaker; anything else is ignored.
  void setdisjnt(DEVICE *dev);
  DEVICE *disjnt() const { return disjnt_; }
  int chave() const { return chave_; }

private:
  DEVICE *dev_ = nullptr;
  int chave_ = 0;
  DEVICE *disjnt_ = nullptr;
};

// Output of devices without electrical effect (meters, control centres, SCADA and remote units):
// records the device, claims nothing.
class oOTHERS : public BLCOUT
{
public:
  explicit oOTHERS(const char *nome);
  ~oOTHERS() override;
  const char *classe() const override { return "oOTHERS"; }

  void inic() override {}
  int setdevice(DEVICE *dev) override;
  void deldevice() override { dev_ = nullptr; }
  DEVICE *device() override { return dev_; }
  int setmodo(int) override { return 0; }

private:
  DEVICE *dev_ = nullptr;
};

// ---- Input blocks -----------------------------------------------------------------------------

class BLCINP : public BLC
{
public:
  BLCINP(const char *nome, int maxout);
  ~BLCINP() override;
  const char *classe() const override { return "BLCINP"; }

  // A network variable appended under the output limit (null beyond it).
  VAROUT *addout(const char *nome);

  // The node or device read; null when unbound.
  virtual void *fonte() = 0;
  virtual void desliga() = 0;

  // What the derivative rows read of a terminal-voltage input block ("iTENS"): the bus whose
  // voltages its outputs hold (null when unbound), its value form (1 real/imaginary,
  // 2 magnitude/angle), its representation and the representation of its bus's state (its own
  // when unbound).
  virtual const BARRA *barra() { return nullptr; }
  virtual int formav() const { return 1; }
  virtual int model3ph() const { return 0; }
  virtual int model3phbarra() { return model3ph(); }

protected:
  // Position of an output among this block's, 0 when it is not one of them.
  int posout(const VAROUT *o) const;
  // The device driven by the block's top model; null when none.
  DEVICE *devicemodelo();
};

// Input bound to a node.
class INPNO : public BLCINP
{
public:
  INPNO(const char *nome, int maxout, int term);
  ~INPNO() override;

  void *fonte() override;
  void desliga() override { no_ = nullptr; }
  // Binding to a node of a series or switching device driven by the model sets the terminal.
  void setno(NO *no);
  NO *no() const { return no_; }
  // Binds to the node of the model's device at the terminal, when none is bound yet.
  int ligaterm();
  // A terminal 1 or 2 replaces the present one; the input is bound again.
  int setterm(int t);
  int terminal() const { return term_; }

protected:
  NO *no_ = nullptr;
  int term_;
};

// Bus voltage in a representation and a value form (1 rectangular, 2 polar).
class iTENS : public INPNO
{
public:
  iTENS(const char *nome, int forma, int term, int model);
  const char *classe() const override { return "iTENS"; }
  // Appends the addresses inic reads and writes (the block and its outputs' values), for a caller
  // that fetches them ahead.
  void enderecos(std::vector<const void *> &a);

  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
  // inic for a caller that knows the block's bus b to be of one positive-sequence component with
  // the voltage V (the bits of its state's first component): for a block of that representation
  // the bus is not reached, and nothing is computed when the block last evaluated b at V and its
  // outputs are as it left them.
  void inic(const BARRA *b, complex V);
  // inic for a caller holding the node the block is bound to (its own copy of it): the bus is
  // reached from that node while the block is read, not after. A block bound elsewhere goes
  // through inic().
  void inicno(NO *no);
  // What inic gives for component 1 in a rectangular positive-sequence block bound to node no,
  // without a block: false when the node is null or its bus has other than one positive-sequence
  // component (only a block answers then).
  static bool semblc(NO *no, complex &X);

  void nomeia();

  const BARRA *barra() override;
  int formav() const override { return forma_; }
  int model3ph() const override { return _model; }
  int model3phbarra() override;

private:
  // Adds a derivative with respect to the real and imaginary parts of bus component c, in the
  // row's coordinates whatever the block's form.
  void addbarra(dP *linha, int c, double dre, double dim);

  // One component k: the block's rectangular value, the bus voltage component k read at the last
  // evaluation and the block's outputs 2k - 1, 2k then.
  struct Comp {
    complex x, vb;
    double sai[2];
  };
  // The first component in the block, the second and third (blocks or buses of three components)
  // made when first needed: most blocks read a positive-sequence bus.
  Comp &comp(int k) { return k == 1 ? c1_ : mais_[k - 2]; }
  complex &x(int k) { return comp(k).x; }
  complex &vb(int c) { return comp(c).vb; }
  double &sai(int i) { return comp((i + 1) / 2).sai[(i - 1) % 2]; }
  void tres();
  // inic(b, V) once its checks hold; V read in place (the bus state's own).
  void umacomp(const BARRA *b, const complex &V);

  // Small, in the room after INPNO's fields: the generators and tap changers make thousands.
  signed char forma_;
  signed char _model;
  signed char mant_ = 0; // the bus's representation at the last evaluation from a bus
  // What the last evaluation from a bus read and wrote: a model reads its terminal voltages many
  // times between changes of the bus state, and the outputs it would compute are the ones it holds.
  const BARRA *bant_ = nullptr; // null: no evaluation to reuse
  Comp c1_{};
  std::unique_ptr<Comp[]> mais_; // components 2 and 3, null until a three-component use
};

// Frequency of the bus ('B') or of its island ('S'), per unit.
class iFREQ : public INPNO
{
public:
  iFREQ(const char *nome, char tipo, int term);
  const char *classe() const override { return "iFREQ"; }

  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *, VAROUT *out) override;

  char tipo() const { return tipo_; }

private:
  char tipo_;
};

// Input bound to a device terminal.
class INPDEVC : public BLCINP
{
public:
  INPDEVC(const char *nome, int maxout);
  ~INPDEVC() override;

  void *fonte() override;
  void desliga() override;
  void setdevice(DEVICE *dev, int term);
  int setterm(int term);
  // Stores the terminal that the block's own binding (ligadevice) will use, before any device is
  // bound; the model readers keep a terminal given in the file this way.
  void guardaterm(int term) { term_ = term; }
  DEVICE *device() const { return dev_; }
  int terminal() const { return term_; }

protected:
  // Binds to the device the model drives when its group is among those given; 1 when bound now.
  int ligadevice(bool shunt, bool serie, bool logico);
  // Injection rows of the device's model at the input's terminal in the interface mode wanted
  // (1 current, 2 power), with the terms on references dropped; the model's representation.
  int linhasinj(List<dP *> &linhas, int modo);

  DEVICE *dev_ = nullptr;
  int term_ = 0;
};

// Current at a terminal of a one-terminal or series device.
class iCORR : public INPDEVC
{
public:
  iCORR(const char *nome, int model);
  const char *classe() const override { return "iCORR"; }

  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
  int ligadevice() { return INPDEVC::ligadevice(true, true, true); }
  int model3ph() const override { return _model; }

private:
  int _model;
};

// Total complex power at a terminal of a one-terminal or series device.
class iPOTE : public INPDEVC
{
public:
  iPOTE(const char *nome, int model);
  const char *classe() const override { return "iPOTE"; }

  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
  int ligadevice() { return INPDEVC::ligadevice(true, true, true); }
  int model3ph() const override { return _model; }

private:
  int _model;
};

// Whether a switching device is closed (1.0) or not (0.0).
class iLOGI : public INPDEVC
{
public:
  explicit iLOGI(const char *nome);
  const char *classe() const override { return "iLOGI"; }

  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *, VAROUT *out) override;
  int ligadevice() { return INPDEVC::ligadevice(false, false, true); }
};

// A variable of another device's model: a meter's or relay's measurement, a remote unit's
// channel or any named variable. Output 1 takes the source's value; "key" is +1 while the input
// is active, -1 while not.
class iMODEL : public INPDEVC
{
public:
  iMODEL(const char *nome, const char *var, unsigned mascara);
  ~iMODEL() override;
  const char *classe() const override { return "iMODEL"; }

  void inic() override;
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;
  void desliga() override;

  void setdevice(DEVICE *dev, int term);
  VAROUT *setvar(const char *nome);
  VAROUT *ligafonte();
  void liga();
  int desativa();
  DEVICE *medidor();

  int ativo() const { return ativo_; }
  // 0 free; 1 switched off by the topology (switching on refused); other values freeze.
  int trava() const { return trava_; }
  void settrava(int t) { trava_ = t; }
  unsigned mascara() const { return mascara_; }
  VARINP *var() const { return fonte_; }
  const char *nomedevice() const { return nomedev_.c_str(); }
  void setnomedevice(const char *nome) { nomedev_ = nome ? nome : ""; }

private:
  int ativo_ = 0;
  int trava_ = 0;
  unsigned mascara_;
  VARINP *fonte_;
  std::string nomedev_ = "NO DEVICE";
};

// Sums of phase rows (a, b, c; real then imaginary row each) into sequence rows.
void dpfas2seq(dP *const p[6], dP *const s[6]);
void dpfas2pos(dP *const p[6], dP *const s[2]);
void dpfasmedia(dP *const p[6], dP *const s[2]);

#endif
