// Buses, the device base and its four graph families.
//
// A bus (BARRA) is what the reduction of a node graph makes of the nodes closed switches join: it
// lists its nodes and the series and shunt devices ending at it, and holds the voltage state the
// studies solve for. Its number and name come from its first busbar section.
//
// DEVICE carries what every device shares (container, group and type texts, name, owning company,
// pictures, attribute data, electrical state, installed model). The families join the graph by a
// second base: BARMTO is a node of type 'B', SERIE and LOGICO branches of type 'S' and 'L', SHUNT
// a one-terminal connection. A family owns its state and answers the owner interface its state
// reads (see/state/state.h).
//
// A model fits a device when its name contains the device's type text ("GERADOR#Mdl:PV" for a
// "GERADOR"); the generic types DISP_LOG, DISP_SER and DISP_SHT take any model. DEVICE::setmodel
// checks everything that can refuse a model before it changes anything, so a refused model (error
// 900) leaves the device, its model and its state's lock as they were.
#ifndef SEE_NVDEVC_H
#define SEE_NVDEVC_H

#include "see/nvgrafo.h"
#include "see/state/state.h"
#include "utils/list.h"
#include "utils/lotes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class CONTAINER;
class EMPRESA;
class ILHA;
class MODEL;
class BLCOUT;
class BLCINP;
class CANVAS;
class CHAVE3ph;
class VARS;
class VARINP;
class VAROUT;

// The name or description of a network object in 16 bytes: up to 15 bytes inside the object, a
// longer text on the heap. Most names of a large case are short and each one is distinct, so a
// shared table would save nothing; std::string takes 32 bytes for the same.
class TEXTOCURTO
{
public:
  TEXTOCURTO() { vazio(); }
  explicit TEXTOCURTO(std::string_view s) { poe(s); }
  TEXTOCURTO(const TEXTOCURTO &) = delete;
  TEXTOCURTO &operator=(const TEXTOCURTO &) = delete;
  ~TEXTOCURTO() { solta(); }

  TEXTOCURTO &operator=(std::string_view s)
  {
    if (s.data() == c_str() && s.size() == size())
      return *this;
    TEXTOCURTO novo(s);
    troca(novo);
    return *this;
  }
  const char *c_str() const { return longo() ? p_.texto : b_; }
  size_t size() const { return longo() ? p_.n : (size_t)(CURTO - (unsigned char)b_[CURTO]); }
  std::string_view view() const { return {c_str(), size()}; }
  bool operator==(std::string_view s) const { return view() == s; }
  bool operator!=(std::string_view s) const { return view() != s; }

private:
  static constexpr int CURTO = 15;
  // Inside: the text, its terminator and, in the last byte, 15 less its length (so the last byte
  // is the terminator of a 15-byte text). Outside: the heap copy, its length and a mark.
  struct LONGO {
    char *texto;
    uint32_t n;
    char livre[3];
    unsigned char marca;
  };
  static constexpr unsigned char MARCA = 0xFF;
  bool longo() const { return (unsigned char)b_[CURTO] == MARCA; }
  void vazio()
  {
    b_[0] = '\0';
    b_[CURTO] = CURTO;
  }
  void poe(std::string_view s)
  {
    if (s.size() <= (size_t)CURTO) {
      std::memcpy(b_, s.data(), s.size());
      b_[s.size()] = '\0';
      b_[CURTO] = (char)(CURTO - s.size());
      return;
    }
    char *t = new char[s.size() + 1];
    std::memcpy(t, s.data(), s.size());
    t[s.size()] = '\0';
    p_.texto = t;
    p_.n = (uint32_t)s.size();
    p_.marca = MARCA;
  }
  void solta()
  {
    if (longo())
      delete[] p_.texto;
  }
  void troca(TEXTOCURTO &o)
  {
    char t[16];
    std::memcpy(t, b_, 16);
    std::memcpy(b_, o.b_, 16);
    std::memcpy(o.b_, t, 16);
  }

  union {
    char b_[16];
    LONGO p_;
  };
};
static_assert(sizeof(TEXTOCURTO) == 16, "TEXTOCURTO holds 16 bytes");

// ---- Blocks the device code needs but the network-side model unit defines ----
// Until that unit installs its own, a model installed without output block stays without one and
// no input is bound to another device.
class SERVBLC
{
public:
  virtual ~SERVBLC() = default;
  // oOTHERS (name): the output block of devices that inject nothing.
  virtual BLCOUT *oothers(const char * /*nome*/) { return nullptr; }
  // oSERIE (name, output kind, interface mode, representation).
  virtual BLCOUT *oserie(const char *, int, int, int) { return nullptr; }
  // For an input that reads another device's model (iMODEL): the name of the device it reads;
  // null for any other input block.
  virtual const char *nomedevice(BLCINP *) { return nullptr; }
  // iMODEL::setdevice.
  virtual void setdevice(BLCINP *, DEVICE *, int /*term*/) {}
};
void setservblc(SERVBLC *serv);
SERVBLC *servblc();

// Error reporter of the device unit: 900 "Modelo Incompativel com Dispositivo"; any other code an
// empty text. Throws EXCEPTION.
[[noreturn]] void errodevice(int codigo);
const char *textoerrodevice(int codigo);
// The device view the network installs for the control models (see setvistadevice).
class VISTADEVICE;
VISTADEVICE *vistadevicerede();

class BARRA : public DONObar
{
public:
  int seq = 0;              // position in its island, 1..n; 0 when not numbered
  int posicao = -1;         // first variable in a study's equation vector
  char estimafreqlocal = 0; // frequency estimated from the bus's own voltage angle

  BARRA(int num, const char *nome, int model);
  BARRA(const BARRA &) = delete;
  BARRA &operator=(const BARRA &) = delete;
  virtual ~BARRA();
  // Slots of their size (utils/lotes.h), as the devices'.
  static void *operator new(std::size_t n) { return pegalote(n); }
  static void operator delete(void *p, std::size_t n) { soltalote(p, n); }

  CONTAINER *container() const { return cont_; }
  void setcontainer(CONTAINER *c) { cont_ = c; }
  ILHA *ilha() const { return ilha_; }
  void setilha(ILHA *i) { ilha_ = i; }
  STATEbar *state() const { return &estado_; }
  int model3ph() const { return estado_.model3ph(); }

  void addno(NO *no);
  void delno(NO *no);
  // Moves every node of the other bus to this one, in order, leaving the other empty: what
  // delno there and addno here node by node do, in time linear in the nodes and devices moved.
  void absorve(BARRA *outra);
  int maxno() const { return nos_.n; }
  NO *no(int i) const { return nos_[i]; }
  int maxbarmto() const { return nbarmto_; }

  void addserie(SERIE *dev, int term);
  bool delserie(SERIE *dev);
  void addshunt(SHUNT *dev);
  bool delshunt(SHUNT *dev);
  int maxserie() const { return series_.n; }
  SERIE *serie(int i) const { return series_[i]; }
  int maxshunt() const { return shunts_.n; }
  SHUNT *shunt(int i) const { return shunts_[i]; }
  int conta(const char *tipo) const;

  BARRA *barraviz(int i) const;
  BARRA *barravizinha(int i) const;
  int maxvizinha();
  int ordenaseries();

  BARMTO *barmto(int k) const;
  int num(int k = 0) const;
  const char *name(int k = 0) const;
  double vnom() const override;

  double freq(int unid) const;
  double estimafreq(double dt, int init);
  void copiaestado();
  void leestado();
  // The node and device lists without spare slots (ajustalista), once the bus is built.
  void ajusta();

private:
  int num_; // first: beside estimafreqlocal, in one word with it
  CONTAINER *cont_ = nullptr;
  ILHA *ilha_ = nullptr;
  TEXTOCURTO nome_;
  mutable STATEbar estado_; // the bus's state, inside it
  double histfiltro_ = 0.0;
  complex vant_ = 0.0;
  List<NO *> nos_;
  List<SERIE *> series_;
  List<SHUNT *> shunts_;
  int nbarmto_ = 0;
  int nviz_ = 0;
};

class DEVICE
{
public:
  explicit DEVICE(const char *nome);
  DEVICE(const DEVICE &) = delete;
  DEVICE &operator=(const DEVICE &) = delete;
  virtual ~DEVICE();
  // Slots of their size (utils/lotes.h): a large network's devices by the ten thousand.
  static void *operator new(std::size_t n) { return pegalote(n); }
  static void operator delete(void *p, std::size_t n) { soltalote(p, n); }

  // Moves on whenever a device's model is replaced, a device is deleted or a bus's device lists
  // change or are reordered.
  static unsigned long versaorede;

  virtual STATE *state() { return state_; }
  virtual STATE *setstate(STATE *st);
  virtual MODEL *model() { return model_; }
  virtual MODEL *setmodel(MODEL *m);
  virtual int energizado() { return 1; }
  virtual void memoriza();
  virtual void recupera();
  virtual PICT *setpict(PICT *p);
  virtual PICT *pict() { return pict_; }
  virtual PICT *pictextra(int i) { return extras()[i]; }
  virtual int maxpictextra() { return extras().n; }
  virtual PICT *addpictextra(PICT *p, CANVAS *canvas);
  virtual bool delpictextra(PICT *p);
  // Made at the first request: a busbar section or switch of a large case often never needs it.
  virtual DATA *data();
  // Whether the attribute data was made (without data, the device stores no definition).
  bool temdata() const { return data_ != nullptr; }
  virtual int *usr1() { return &usr_[0]; }
  virtual int *usr2() { return &usr_[1]; }
  virtual int *usr3() { return &usr_[2]; }

  CONTAINER *container() const { return cont_; }
  // Set by the container that lists the device; not reported.
  void setcontainer(CONTAINER *c) { cont_ = c; }
  const char *group() const { return classe_->grupo; }
  const char *type() const { return classe_->tipo; }
  const char *name() const { return nome_.c_str(); }
  const char *setname(const char *texto);
  EMPRESA *owner() const { return owner_; }
  EMPRESA *setowner(EMPRESA *e);
  PICT *pictcontainer(CONTAINER *c);
  // Phase model of the state; 0 without state.
  int model3ph() { return state() ? state()->model3ph() : 0; }
  // Whether the model's name fits the device's type.
  bool aceitamodelo(const MODEL *m) const;

  // Wires of the device's own model and the devices at their other ends (see/devcpmd.cpp). A
  // variable that is not given or not of this device's model gives nothing, 0 or null.
  void desligaporta(VARS *v, int i);
  void desligasaida(VARS *v);
  DEVICE *destino(VAROUT *v, int i);
  int maxdestino(VAROUT *v);
  DEVICE *origem(VARINP *v);
  DEVICE *origemporta(VARS *v);
  const char *nomeorigem(VARS *v);
  DEVICE *destinoporta(VARS *v, int i);
  const char *nomedestino(VARS *v, int i);
  int maxdestinoporta(VARS *v);
  // Following a value through communication models to the first device outside them.
  DEVICE *origemmedidor(const char *nome);
  DEVICE *origemsaida(VAROUT *v);
  DEVICE *origementrada(VARINP *v, int i);

protected:
  // Group and type texts repeat in every device of a kind: each is held once per process.
  void setgroup(const char *g);
  void settype(const char *t);

private:
  // Group and type texts of a kind of device, held once per process for every pair in use.
  struct CLASSE {
    const char *grupo;
    const char *tipo;
  };
  static const CLASSE *classe(const char *grupo, const char *tipo);
  // Extra pictures are rare: the list is made with the first one.
  const List<PICT *> &extras() const;

  CONTAINER *cont_ = nullptr;
  const CLASSE *classe_;
  TEXTOCURTO nome_;
  EMPRESA *owner_ = nullptr;
  PICT *pict_ = nullptr;
  std::unique_ptr<List<PICT *>> extras_;
  DATA *data_ = nullptr;
  int usr_[3] = {0, 0, 0};
  bool temnome_ = false;
  STATE *state_ = nullptr;
  MODEL *model_ = nullptr;
};

// Busbar section: a device and a node of type 'B'.
class BARMTO : public DEVICE, public NO, public DONObar
{
public:
  BARMTO(int id, const char *nome, double vnom, int model);
  ~BARMTO() override;

  using DEVICE::pict;
  using DEVICE::setpict;
  DATA *data() override { return DEVICE::data(); }
  int *usr1() override { return DEVICE::usr1(); }
  int *usr2() override { return DEVICE::usr2(); }
  int *usr3() override { return DEVICE::usr3(); }

  STATEbar *state() override { return static_cast<STATEbar *>(DEVICE::state()); }
  int energizado() override;

  const char *dscr() const { return dscr_.c_str(); }
  const char *setdscr(const char *texto);
  double vnom() const override { return vnom_; }
  void setvnom(double v);
  ILHA *ilha() const;

private:
  TEXTOCURTO dscr_;
  double vnom_ = 0.0;
};

// Two-terminal series device.
class SERIE : public DEVICE, public RAMO, public DONOser
{
public:
  SERIE(const char *nome, int cir, int model);
  ~SERIE() override;

  STATEser *state() override { return static_cast<STATEser *>(DEVICE::state()); }
  MODEL *model() override { return DEVICE::model(); }
  MODEL *setmodel(MODEL *m) override { return DEVICE::setmodel(m); }
  int energizado() override;
  STATEbar *stbarra(int term) const override;

  double vnom() const { return vnom_; }
  double snom() const { return snom_; }
  double smax() const { return smax_; }
  void setvnom(double v);
  void setsnom(double v);
  void setsmax(double v);
  BARRA *barra01() const { return barra1_; }
  BARRA *barra02() const { return barra2_; }

  int terminal(const BARRA *b) const;
  BARRA *outrabarra(const BARRA *b) const;
  ILHA *ilhaterm(int term) const;
  LOGICO *logico(int term);
  LOGICO *inserelogico(LOGICO *sw, int term, int id);
  void retiralogico(int term);

private:
  friend class BARRA;
  double vnom_ = 1.0;
  double snom_ = 0.0;
  double smax_ = 0.0;
  BARRA *barra1_ = nullptr;
  BARRA *barra2_ = nullptr;
};

// Switch.
class LOGICO : public DEVICE, public RAMO, public DONOlog
{
public:
  LOGICO(const char *nome, int cir, int model);
  ~LOGICO() override;

  STATElog *state() override { return static_cast<STATElog *>(DEVICE::state()); }
  MODEL *model() override { return DEVICE::model(); }
  MODEL *setmodel(MODEL *m) override { return DEVICE::setmodel(m); }
  int energizado() override;

  double vnom() const { return vnom_; }
  double irupt() const { return irupt_; }
  double rcont() const override { return rcont_; }
  void setvnom(double v);
  void setirupt(double v);
  void setrcont(double r);
  CHAVE3ph *interno() const { return interno_; }

  ILHA *ilha(int term) const;
  int maxilha() const;
  void setinterno(double g1, double g2, double g3);
  void delinterno();

  // What the switch state asks of its owner.
  DEVICE *device() override { return this; }
  void removeinterno() override { delinterno(); }
  void criainterno(double g1, double g2, double g3) override { setinterno(g1, g2, g3); }
  int marcagrafo() override;

private:
  friend class CHAVE3ph;
  double vnom_ = 1.0;
  double irupt_ = 0.0;
  CHAVE3ph *interno_ = nullptr;
  double rcont_ = 0.0;
};

// One-terminal device.
class SHUNT : public DEVICE, public GRND, public DONOsht
{
public:
  SHUNT(const char *nome, int cir, int model);
  ~SHUNT() override;

  STATEsht *state() override { return static_cast<STATEsht *>(DEVICE::state()); }
  MODEL *model() override { return DEVICE::model(); }
  MODEL *setmodel(MODEL *m) override { return DEVICE::setmodel(m); }
  int energizado() override;
  STATEbar *stbarra() const override;

  double vnom() const override { return vnom_; }
  double snom() const { return snom_; }
  void setvnom(double v);
  void setsnom(double v);
  BARRA *barra() const { return barra_; }
  ILHA *ilha() const;
  LOGICO *logico();
  LOGICO *inserelogico(LOGICO *sw, int id);

private:
  friend class BARRA;
  double vnom_ = 1.0;
  double snom_ = 0.0;
  BARRA *barra_ = nullptr;
};

#endif
