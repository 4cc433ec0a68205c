// Meters, protective relays, remote terminal units and the holder that keeps them for a substation.
//
// None of these devices stands in the node-breaker graph. A meter measures one quantity through a
// small control model it builds itself: a measuring input block "MEDD" bound to a node or to a
// device terminal, a few arithmetic blocks wired by name, and one output port whose value is the
// meter's reading. A relay assembles its model from library models ("RELE#base", "Fnc#…") wired by
// the names of their inputs and outputs; its output block operates the breaker it is given. A
// remote unit is a communication model whose ports are channels wired to meters, relays, device
// models and other units.
//
// PROTeMEDC owns the three lists, binds measuring inputs to nodes and devices, releases those
// bindings when the object measured leaves the container, and files meters and relays in islands
// during the topology build. The islands and the containers reach it through one SERVTOPO
// (SERVPMD) installed with the first holder, meter, relay or unit, and the input blocks reach the
// origins of remote-unit channels through one SERVINP (SERVORIGEM).
//
// Relay and meter failures that come from data (a library without the model asked for, a component
// code or quantity type out of range) are EXCEPTIONs naming the identifier; the relay or meter is
// left as it was.
#ifndef SEE_DEVCPMD_H
#define SEE_DEVCPMD_H

#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "utils/list.h"
#include "utils/numeric/denso.h"

#include <memory>
#include <string>

class CONTAINER;
class SUBEST;
class NO;
class PICT;
class RELE;

// ---- Meters -----------------------------------------------------------------------------------

// Unit codes of the value operations.
constexpr int UNID_PU = 1000, UNID_ENG = 2000;

class MEDIDOR : public DEVICE
{
public:
  explicit MEDIDOR(const char *nome);
  ~MEDIDOR() override;

  int energizado() override;
  PICT *setpict(PICT *p) override;
  // Imposes a per-unit value (an angle in radians) on the measured element; 1 when set.
  virtual bool impoe(double valor) = 0;
  // Factor from per unit to the engineering unit of the quantity.
  virtual double base() = 0;

  double valor(int unid);
  double medida(int unid);
  ILHA *ilha(int k);
  int maxilha();
  void setregistro(int on);
  void registra(int paridade);
  void limpa() { amostras.clear(); }
  void zera();
  PICT *addpict(PICT *p, CONTAINER *c);
  bool medeno(NO *no);
  bool mede(DEVICE *d);

  // Telemetry carried for the case file.
  double scada() const { return scada_; }
  void setscada(double v) { scada_ = v; }
  unsigned char online() const { return online_; }
  void setonline(unsigned char f) { online_ = f; }
  unsigned char invrs() const { return invrs_; }
  void setinvrs(unsigned char f) { invrs_ = f; }
  const char *unidd() const { return unidd_.c_str(); }
  // At most 45 characters are kept.
  const char *setunidd(const char *texto);
  double cls() const { return cls_; }
  void setcls(double c) { cls_ = c; }

  // Recorded per-unit samples, one per recorded step.
  List<double> amostras;

  // The meter at the origin of a remote unit's named variable, and the device whose model produces
  // an output, following the wires back through communication models.
  static DEVICE *origem(DEVICE *d, const char *nome);
  static DEVICE *origemsaida(DEVICE *d, VAROUT *v);

protected:
  // The first input block of the model; null without model or input.
  BLCINP *entrada();
  NO *nomedido();
  DEVICE *devicemedido();

  double cls_ = 0.01;

private:
  double scada_ = 0.0;
  unsigned char online_ = 1;
  unsigned char invrs_ = 0;
  std::string unidd_ = "INDEF";
  int paridade_ = 0;
  int carimbo_ = 0;
};

class VOLT : public MEDIDOR
{
public:
  // Quantity type 1..14 (positive, negative, zero sequence, phases a b c, neutral, inverted
  // neutral, lines ab bc ca ba cb ac); angle flag 1 measures the angle in radians.
  VOLT(const char *nome, int tipo, int angulo);
  bool impoe(double valor) override;
  double base() override;
  void settipo(int tipo);
  void setangulo(int angulo);
  int tipo() const { return tipo_; }
  int angulo() const { return angulo_; }

private:
  int tipo_ = 0;
  unsigned char angulo_ = 0;
};

class FREQ : public MEDIDOR
{
public:
  // 'B' the bus frequency, 'S' the island's; any other character becomes 'B'.
  FREQ(const char *nome, char tipo);
  bool impoe(double) override { return false; }
  double base() override;
  char tipo() const;
};

class MVA : public MEDIDOR
{
public:
  explicit MVA(const char *nome);
  bool impoe(double) override { return false; }
  double base() override;
};

class MW : public MEDIDOR
{
public:
  explicit MW(const char *nome);
  bool impoe(double valor) override;
  double base() override;
};

class MVAR : public MEDIDOR
{
public:
  explicit MVAR(const char *nome);
  bool impoe(double valor) override;
  double base() override;
};

class AMPR : public MEDIDOR
{
public:
  // Quantity type 1..8 (positive, negative, zero sequence, phases a b c, neutral, inverted neutral).
  AMPR(const char *nome, int tipo, int angulo);
  bool impoe(double) override { return false; }
  double base() override;
  void settipo(int tipo);
  void setangulo(int angulo);
  int tipo() const { return tipo_; }
  int angulo() const { return angulo_; }

private:
  int tipo_ = 0;
  unsigned char angulo_ = 0;
};

class STAT : public MEDIDOR
{
public:
  explicit STAT(const char *nome);
  bool impoe(double valor) override;
  double base() override { return 1.0; }
};

class EXPORT : public MEDIDOR
{
public:
  // A null variable name reads "export".
  EXPORT(const char *nome, const char *variavel);
  bool impoe(double valor) override;
  double base() override { return 1.0; }
  void setvariavel(const char *nome);
};

// ---- Relays -----------------------------------------------------------------------------------

// Measuring or function model that a relay assembles: library identifier, name given (null keeps
// the library's) and the names given to its first two outputs (null keeps them).
struct PARTERELE {
  const char *id;
  const char *nome = nullptr;
  const char *out1 = nullptr;
  const char *out2 = nullptr;
};

class RELE : public DEVICE, public DONOrel
{
public:
  // Component codes selected per voltage and current input; -1 (all bits) none.
  Vet<unsigned int> tpcomp;
  Vet<unsigned int> tccomp;
  // Recorded values of the monitored variable, one per recorded step.
  List<double> amostras;

  RELE(const char *nome, int ntp, int ntc);
  ~RELE() override;

  int energizado() override;
  PICT *setpict(PICT *p) override;
  // Sets the action mode (0 monitor, 1 trip, 2 alarm) of the output block; any other value only
  // asks. The mode in force, 0 without output block.
  int modo(int m) override;
  DEVICE *device() override { return this; }

  STATErel *state() override { return static_cast<STATErel *>(DEVICE::state()); }

  // Voltage codes 0..14, current codes 0..17 (EXCEPTION beyond); the input index is asserted.
  void settpcomp(int i, unsigned int codigo);
  void settccomp(int i, unsigned int codigo);
  VAROUT *setvariavel(const char *nome);
  VAROUT *variavel() const { return var_; }
  double valor();
  void setregistro(int on);
  void registra(int paridade);
  int maxentrada();
  ILHA *ilhaentrada(int i);
  ILHA *ilha();
  bool medeno(NO *no);
  bool mede(DEVICE *d);

  // Exchanges the protection sub-model named velho (a direct sub-model of the relay's model) for
  // the library model id, wired by name so that the relay still operates; the new sub-model keeps
  // its library name, so the identifier can be read back from it. EXCEPTION, changing nothing,
  // when the library lacks the model; false, changing nothing, when there is no such sub-model.
  bool trocafuncao(const char *velho, const char *id);

protected:
  // Library model by identifier; EXCEPTION naming it when the library has none.
  static MODEL *obtem(const char *id);
  // Assembles a kind: base model, parts, glue blocks, parameter, install, selections, variable.
  void monta(const char *base, std::initializer_list<PARTERELE> partes, bool fnc67, bool cnx,
             const char *parmgrp, double pickup, std::initializer_list<int> seltc,
             std::initializer_list<int> seltp, const char *monitorada);

private:
  void trocamedicao(bool corrente, int i, unsigned int codigo);

  VAROUT *var_ = nullptr;
  int paridade_ = 0;
  int carimbo_ = 0;
};

#define VZ_RELE(C)                                                                                           \
  class C : public RELE                                                                                      \
  {                                                                                                          \
  public:                                                                                                    \
    explicit C(const char *nome);                                                                            \
  };
VZ_RELE(RL50)
VZ_RELE(RL51)
VZ_RELE(RL51V)
VZ_RELE(RL51G)
VZ_RELE(RL59)
VZ_RELE(RL59G)
VZ_RELE(RL27)
VZ_RELE(RL81u)
VZ_RELE(RL81o)
VZ_RELE(RL21)
VZ_RELE(RL24)
VZ_RELE(RL32)
VZ_RELE(RL40)
VZ_RELE(RL46)
VZ_RELE(RL47)
VZ_RELE(RL49)
VZ_RELE(RL87)
VZ_RELE(RL78)
VZ_RELE(RL00)
#undef VZ_RELE

// Synchronism check: always counts as energised.
class RL25 : public RELE
{
public:
  explicit RL25(const char *nome);
  int energizado() override { return 1; }
  int modo(int m) override { return RELE::modo(m); }
};

// The relay of a user-defined function and the multifunction relay take further sub-models one at
// a time: a model given to setmodel joins the relay's model (wired by name with liga 1) instead
// of replacing it.
class RL99 : public RELE
{
public:
  explicit RL99(const char *nome);
  MODEL *setmodel(MODEL *m) override { return setmodel(m, 1); }
  MODEL *setmodel(MODEL *m, int liga);
};

class RLMF : public RELE
{
public:
  explicit RLMF(const char *nome);
  MODEL *setmodel(MODEL *m) override { return setmodel(m, 1); }
  MODEL *setmodel(MODEL *m, int liga);
};

// ---- Remote units -----------------------------------------------------------------------------

// The communication model of a remote unit: links across models go through it.
class COMM : public MODEL
{
public:
  COMM(const char *nome, GRP *pai) : MODEL(nome, pai) {}
  const char *classe() const override { return "COMM"; }
};

class RTU : public DEVICE
{
public:
  explicit RTU(const char *nome);
  ~RTU() override;

  bool ligamedidor(VARINP *v, DEVICE *medidor);
  bool ligadevice(VARINP *v, DEVICE *d);
  bool ligavar(VARINP *v, DEVICE *d, VAROUT *saida);
  bool ligaparm(VAROUT *v, DEVICE *d, VARINP *entrada);
  bool ligaentrada(VARS *v, DEVICE *d, const char *bloco);
  // 0 linked, 1 refused.
  int ligartu(VARS *v, RTU *outra, VARS *saida);
  int ligaporta(VARS *v, DEVICE *d, VARS *entrada);
  void desligainp(VARINP *_varINP);
  void desligaout(VAROUT *_varOUT, int i);

private:
  bool domodelo(const VARS *v);
};

// ---- The holder -------------------------------------------------------------------------------

class PROTeMEDC
{
public:
  explicit PROTeMEDC(CONTAINER *c);
  PROTeMEDC(const PROTeMEDC &) = delete;
  PROTeMEDC &operator=(const PROTeMEDC &) = delete;
  virtual ~PROTeMEDC();

  void limpa();
  MEDIDOR *addmedidor(MEDIDOR *m);
  MEDIDOR *addmedidorno(MEDIDOR *m, NO *no);
  MEDIDOR *addmedidordevice(MEDIDOR *m, DEVICE *d, int term);
  MEDIDOR *ligamedidorno(MEDIDOR *m, NO *no);
  MEDIDOR *ligamedidordevice(MEDIDOR *m, DEVICE *d, int term);
  bool delmedidor(MEDIDOR *m);
  RELE *addrele(RELE *r, DEVICE *disjnt);
  // Kind 1 "TENS" of "Fnc#TP", 2 of "Fnc#TP2", 3 "FREQ" of "Fnc#FR", 4 of "Fnc#FR2".
  RELE *ligareleno(RELE *r, NO *no, int tipo);
  // Kind 1 "CORR" of "Fnc#TC", 2 of "Fnc#TC2", 0 "POTE" of "Fnc#PQ". A relay without the current
  // block of kind 1 or 2 binds the voltage block "TENS" of "Fnc#TP" or "Fnc#TP2" instead: a device
  // input takes the device and terminal, a node input the node at that terminal of the device.
  RELE *ligareledevice(RELE *r, DEVICE *d, int term, int tipo);
  bool delrele(RELE *r);
  RTU *addrtu(RTU *u);
  bool delrtu(RTU *u);
  void liberadevice(NO *no);
  void liberadevice(DEVICE *d);
  MEDIDOR *buscamedidor(const char *nome) const;
  RELE *buscarele(const char *nome) const;
  RTU *buscartu(const char *nome) const;
  void passotopologia();
  void atualiza();

  CONTAINER *containerpmd() const { return cont_; }
  int maxmedidor() const { return listas_ ? listas_->medidores.n : 0; }
  MEDIDOR *medidor(int i) const { return listas_->medidores[i]; }
  int maxrele() const { return listas_ ? listas_->reles.n : 0; }
  RELE *rele(int i) const { return listas_->reles[i]; }
  int maxrtu() const { return listas_ ? listas_->rtus.n : 0; }
  RTU *rtu(int i) const { return listas_->rtus[i]; }

  // Moves every meter, relay and unit of the other holder into this one (their pictures with
  // them, through the service's movepict), leaving the other empty.
  void funde(PROTeMEDC *outra);

private:
  // The three lists, made with the first meter, relay or unit added: most substations hold none.
  struct LISTAS {
    List<MEDIDOR *> medidores;
    List<RELE *> reles;
    List<RTU *> rtus;
  };
  // Empty lists while none were made.
  const LISTAS &listas() const;
  LISTAS &feitas();

  void libera(void *fonte);
  CONTAINER *cont_;
  std::unique_ptr<LISTAS> listas_;
};

// ---- Services ---------------------------------------------------------------------------------

// What the islands and the substations ask of meters, relays and holders. Installed with the first
// holder, meter, relay or unit when no other service is in place; the coupling, feeder and drawing
// hooks keep their neutral answers, so a unit that answers them derives from this one.
class SERVPMD : public SERVTOPO
{
public:
  void registra(DEVICE *d, int paridade) override;
  ILHA *ilhamedidor(DEVICE *d, int k) override;
  void setvariavel(DEVICE *d, const char *nome) override;
  void passopmd(SUBEST *s) override;
  void limpapmd(SUBEST *s) override;
  void liberano(SUBEST *s, NO *no) override;
  void liberadevice(SUBEST *s, DEVICE *d) override;
  DEVICE *buscapmd(SUBEST *s, const char *nome) override;
  void fundepmd(SUBEST *destino, SUBEST *origem) override;
};

// Island frequency (as the island unit answers it) and the origins of remote-unit channels.
class SERVORIGEM : public SERVILHA
{
public:
  DEVICE *origem(DEVICE *d, const char *nome) override;
  DEVICE *origemsaida(DEVICE *d, VAROUT *v) override;
};

// Installs both services where none is in place; idempotent.
void instalaservpmd();

// The two finder entries that forward to DEVICE::destino and DEVICE::maxdestino.
DEVICE *destinodevice(DEVICE *d, VAROUT *v, int i);
int maxdestinodevice(DEVICE *d, VAROUT *v);

#endif
