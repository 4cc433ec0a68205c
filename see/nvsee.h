// The electrical system, its container tree and the topology build.
//
// SEE owns the companies, the root AREA and the islands. Areas own sub-areas, substations, lines
// and operation centres; substations own their graph, buses, bays and devices; operation centres
// own their SCADA units and control-centre devices. Companies and regions only record ownership in
// the utility sense, and bays only reference switches of their substation: none of them deletes
// what it lists.
//
// Every structural change marks its container out of date (CONTAINER::invalidatopologia). A
// substation or area passes the mark up to the root area, which clears the system's
// topology-valid flag; an operation centre clears that flag directly, so that the next build only
// refreshes the filing of control-centre devices.
//
// SEE::montatopologia runs the container passes by mask: 1 buses and islands per substation,
// 4 islands joined by lines, 2 meters and relays filed, 128 islands joined by mutual couplings
// and coupling groups built, 8 control-centre devices filed, 16 model inputs switched by island,
// 64 feeders. Substations whose graphs did not change keep their buses; a refresh keeps every bus
// and island.
//
// Islands merge by size (the larger survives, its lists grow by the smaller's), so building the
// islands of n buses costs O(n log n) at worst; an absorbed island leaves the system's list in
// constant time during a build and the list is compacted once at its end.
#ifndef SEE_NVSEE_H
#define SEE_NVSEE_H

#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "see/servsee.h"
#include "utils/list.h"

#include <memory>
#include <string>

class SEE;
class CONTAINER;
class EMPRESA;
class REGIAO;
class AREA;
class SUBEST;
class MODULO;
class COSEE;
class SCADA;
class CCO;
class DEVICE;
class BARRA;
class BARMTO;
class SERIE;
class LOGICO;
class SHUNT;
class LT;
class GRAFO;
class NO;
class DATA;
class PICT;
class CANVAS;
class GRPMUT;
class MUTUA;
class BLCINP;
class VAROUT;
class VARS;
class MODEL;
class ICOMSCADA;

// ---- CONTAINER ------------------------------------------------------------------------------------

class CONTAINER
{
public:
  // A null name gives "Sem Identificacao". Nothing is reported.
  CONTAINER(int id, const char *nome, CONTAINER *pai = nullptr);
  CONTAINER(const CONTAINER &) = delete;
  CONTAINER &operator=(const CONTAINER &) = delete;
  virtual ~CONTAINER();

  // What a node graph asks of the container that owns it; nothing in the base.
  virtual BARRA *newbarra(int /*model*/) { return nullptr; }
  virtual void delbarra(BARRA *) {}
  virtual BARRA *fundebarras(BARRA *& /*b1*/, BARRA *& /*b2*/) { return nullptr; }
  virtual void addbarra(BARRA *) {}
  virtual void removebarra(BARRA *) {}
  virtual void invalidatopologia() {}
  // Made at the first request, as the canvas: most containers of a large case never use either.
  virtual DATA *data();
  virtual unsigned *usr1() { return &usr_[0]; }
  virtual unsigned *usr2() { return &usr_[1]; }
  virtual unsigned *usr3() { return &usr_[2]; }
  // Class text shown in descriptions ("AREA", "SUBEST", ...).
  virtual const char *classe() const { return "CONTAINER"; }

  CONTAINER *parent() const { return pai_; }
  void setparent(CONTAINER *pai) { pai_ = pai; }
  int id() const { return id_; }
  void setid(int id);
  const char *name() const { return nome_.c_str(); }
  const char *setname(const char *texto);
  const char *dscr() const { return dscr_.c_str(); }
  const char *setdscr(const char *texto);
  EMPRESA *owner() const { return owner_; }
  // Stores the pointer only; the company's lists are kept by EMPRESA::addcontainer/delcontainer.
  EMPRESA *setowner(EMPRESA *e);
  PICT *pict() const { return pict_; }
  PICT *setpict(PICT *p);
  // Made at the first request while a drawing model is installed (null otherwise).
  CANVAS *canvas() const;

  // Plain list operations: not reported; a null device or container is returned unchanged.
  DEVICE *adddevice(DEVICE *d);
  // Removes and deletes the device; 0, changing nothing, when it is not listed.
  int deldevice(DEVICE *d);
  CONTAINER *addcontainer(CONTAINER *c);
  bool delcontainer(CONTAINER *c);
  // First device in list order with that exact name and, when a type is given, that exact type.
  DEVICE *buscadevice(const char *nome, const char *tipo) const;

  int maxdevice() const { return devices.n; }
  DEVICE *device(int i) const { return devices[i]; }
  int maxcontainer() const { return containers.n; }
  CONTAINER *container(int i) const { return containers[i]; }

protected:
  List<DEVICE *> devices;
  List<CONTAINER *> containers;

private:
  CONTAINER *pai_;
  int id_;
  TEXTOCURTO nome_;
  TEXTOCURTO dscr_;
  EMPRESA *owner_ = nullptr;
  PICT *pict_ = nullptr;
  mutable CANVAS *canvas_ = nullptr;
  DATA *data_ = nullptr;
  unsigned usr_[3] = {0, 0, 0};
};

// ---- AREA -----------------------------------------------------------------------------------------

class AREA : public CONTAINER
{
public:
  AREA(int id, const char *nome);
  ~AREA() override;
  const char *classe() const override { return "AREA"; }
  void invalidatopologia() override;

  // The system the area belongs to: its own when set, else that of the nearest area above.
  SEE *sistema() const;
  void setsistema(SEE *s) { sistema_ = s; }
  // 1 after the mask-4 pass, 0 after any invalidation.
  unsigned montada() const { return montada_; }

  AREA *addarea(AREA *a);
  bool delarea(AREA *a);
  SUBEST *addsubest(SUBEST *s);
  bool delsubest(SUBEST *s);
  bool movesubest(SUBEST *s, AREA *alvo);
  COSEE *addcosee(COSEE *c);
  bool delcosee(COSEE *c);
  // Raises EXCEPTION, changing nothing, when a line of the tree already joins the same points
  // with the line's circuit number and that number is above 1.
  LT *addlt(LT *lt, SUBEST *s1, int no1, SUBEST *s2, int no2);
  bool dellt(LT *lt);
  bool addgrpmut(GRPMUT *g);
  bool delgrpmut(GRPMUT *g);
  void passotopologia(int mask);

  // Own lists before the sub-areas', depth first in list order; exact names.
  AREA *buscaarea(const char *nome);
  AREA *buscaareaid(int id);
  SUBEST *buscasubest(const char *nome);
  SUBEST *buscasubestid(int id);
  LT *buscaltnome(const char *nome);
  LT *buscalt(SUBEST *s1, int no1, SUBEST *s2, int no2, int cir);
  BARMTO *buscabarmtoid(int id);
  SCADA *buscascada(const char *nome);
  CCO *buscacco(const char *nome);

  int maxarea() const { return maxcontainer(); }
  AREA *area(int i) const;
  int maxsubest() const { return subests.n; }
  SUBEST *subest(int i) const { return subests[i]; }
  int maxlt() const { return lts.n; }
  LT *lt(int i) const { return lts[i]; }
  int maxcosee() const { return cosees.n; }
  COSEE *cosee(int i) const { return cosees[i]; }
  int maxgrpmut() const { return grpmuts.n; }
  GRPMUT *grpmut(int i) const { return grpmuts[i]; }

private:
  // Whether a line of this area's tree joins those points with that circuit (any for 0).
  bool existelt(const LT *novo, SUBEST *s1, int no1, SUBEST *s2, int no2, int cir) const;
  bool contem(const CONTAINER *c) const;
  void apagalt(LT *lt);

  SEE *sistema_ = nullptr;
  List<SUBEST *> subests;
  List<LT *> lts;
  List<COSEE *> cosees;
  List<GRPMUT *> grpmuts;
  unsigned montada_ = 0;
};

// ---- SUBEST and MODULO ----------------------------------------------------------------------------

class SUBEST : public CONTAINER, public PROTeMEDC
{
public:
  SUBEST(int id, const char *nome);
  ~SUBEST() override;
  const char *classe() const override { return "SUBEST"; }

  BARRA *newbarra(int model) override;
  void delbarra(BARRA *b) override { removebarra(b); }
  BARRA *fundebarras(BARRA *&b1, BARRA *&b2) override;
  void addbarra(BARRA *b) override;
  void removebarra(BARRA *b) override;
  void invalidatopologia() override;

  GRAFO *grafo() const { return grafo_; }
  // 0 while the buses must be rebuilt from the graph, 1 once built.
  unsigned topologia() const { return topologia_; }
  int maxbarra() const { return barras.n; }
  BARRA *barra(int i) const { return barras[i]; }
  int maxlt() const { return lts.n; }
  LT *lt(int i) const { return lts[i]; }
  int maxmodulo() const { return raros_ ? raros_->modulos.n : 0; }
  MODULO *modulo(int i) const { return raros_->modulos[i]; }
  int maxalimtdr() const { return raros_ ? raros_->alimtdrs.n : 0; }
  SHUNT *alimtdr(int i) const { return raros_->alimtdrs[i]; }

  // Placement of devices: graph, release of the meters and relays bound to what leaves, report,
  // device list. Adds return the device (a null one changes nothing), deletes 1 when the device
  // was listed and deleted, moves true.
  BARMTO *addbarmto(BARMTO *b);
  int delbarmto(BARMTO *b);
  SERIE *addserie(SERIE *s, int no1, int no2);
  int delserie(SERIE *s);
  bool moveserie(SERIE *s, int de, int para, int term);
  LOGICO *addlogico(LOGICO *l, int no1, int no2);
  int dellogico(LOGICO *l);
  bool movelogico(LOGICO *l, int de, int para, int term);
  SHUNT *addshunt(SHUNT *s, int no);
  int delshunt(SHUNT *s);
  bool moveshunt(SHUNT *s, int no);

  void conectalt(LT *lt, int no, int term);
  void desconectalt(LT *lt);
  MODULO *addmodulo(MODULO *m);
  void delmodulo(MODULO *m);

  // Meters, relays and remote units first, then the device list.
  using CONTAINER::buscadevice;
  DEVICE *buscadevice(const char *nome) const;
  LOGICO *buscalogico(const char *nome) const;
  NO *buscano(int id) const;
  BARMTO *buscabarmto(int id) const;
  LT *buscalt(const char *nome) const;
  int newno();

  bool fundesubest(SUBEST *outra);
  void passotopologia(int mask);

  // Meters, relays and remote units: reported first, for any argument, then handed to the holder.
  // A line's terminal is the end that lies in this substation.
  MEDIDOR *addmedidorno(MEDIDOR *m, int no);
  MEDIDOR *addmedidordevice(MEDIDOR *m, DEVICE *d, int term);
  bool delmedidor(MEDIDOR *m);
  RELE *addrele(RELE *r, DEVICE *disjnt);
  bool delrele(RELE *r);
  RTU *addrtu(RTU *u);
  bool delrtu(RTU *u);
  // Not reported.
  RELE *ligareleno(RELE *r, int no, int tipo);
  RELE *ligareledevice(RELE *r, DEVICE *d, int term, int tipo);
  // Switches the inputs of d's model that read a meter or control-centre device as a topology
  // pass does (on when the source is in d's island, off and locked otherwise); nothing while the
  // topology is not built.
  void chaveiaentradas(DEVICE *d);

private:
  void chaveiaentradas();

  GRAFO *grafo_ = nullptr;
  List<BARRA *> barras;
  List<LT *> lts;
  // Modules and feeders, in a part made with the first of either (most substations have none).
  struct RAROS {
    List<MODULO *> modulos;
    List<SHUNT *> alimtdrs;
  };
  std::unique_ptr<RAROS> raros_;
  RAROS &raros();
  unsigned topologia_ = 0;
};

class MODULO : public CONTAINER
{
public:
  MODULO(int id, const char *nome);
  ~MODULO() override;
  const char *classe() const override { return "MODULO"; }

  DEVICE *addlogico(DEVICE *d);
  bool dellogico(DEVICE *d);
  void montadevices();

  int maxbaydevice() const { return baydevices.n; }
  DEVICE *baydevice(int i) const { return baydevices[i]; }
  int maxno() const { return nos.n; }
  NO *no(int i) const { return nos[i]; }

private:
  List<DEVICE *> baydevices;
  List<NO *> nos;
};

// ---- Companies and regions ------------------------------------------------------------------------

class EMPRESA : public CONTAINER
{
public:
  EMPRESA(int id, const char *nome);
  ~EMPRESA() override;
  const char *classe() const override { return "EMPRESA"; }

  SEE *sistema() const { return sistema_; }
  void setsistema(SEE *s) { sistema_ = s; }

  DEVICE *adddevice(DEVICE *d);
  bool deldevice(DEVICE *d);
  REGIAO *addregiao(REGIAO *r);
  bool delregiao(REGIAO *r);
  CONTAINER *addcontainer(CONTAINER *c, REGIAO *r);
  bool delcontainer(CONTAINER *c);
  REGIAO *buscaregiao(const char *nome) const;
  REGIAO *regiaode(const CONTAINER *c) const;

  int maxregiao() const { return regioes.n; }
  REGIAO *regiao(int i) const { return regioes[i]; }

private:
  static void segueinterno(DEVICE *d);
  SEE *sistema_ = nullptr;
  List<REGIAO *> regioes;
};

class REGIAO : public CONTAINER
{
public:
  REGIAO(int id, const char *nome);
  ~REGIAO() override;
  const char *classe() const override { return "REGIAO"; }

  // An area is never filed; the same container may be filed twice.
  CONTAINER *addcontainer(CONTAINER *c);
  bool delcontainer(CONTAINER *c);
};

// ---- Operation centres ----------------------------------------------------------------------------

class COSEE : public CONTAINER
{
public:
  COSEE(int id, const char *nome);
  ~COSEE() override;
  const char *classe() const override { return "COSEE"; }
  // Clears the system's topology-valid flag without marking the area chain.
  void invalidatopologia() override;

  SCADA *addscada(SCADA *s);
  bool delscada(SCADA *s);
  CCO *addcco(CCO *c);
  bool delcco(CCO *c);
  SCADA *buscascada(const char *nome) const;
  CCO *buscacco(const char *nome) const;
  void passotopologia();

  unsigned estado() const { return estado_; }
  int maxscada() const { return scadas.n; }
  SCADA *scada(int i) const { return scadas[i]; }
  int maxcco() const { return ccos.n; }
  CCO *cco(int i) const { return ccos[i]; }

private:
  List<SCADA *> scadas;
  List<CCO *> ccos;
  unsigned estado_ = 0;
};

// A remote unit of the supervisory system, with its communication interface.
class SCADA : public RTU
{
public:
  explicit SCADA(const char *nome);
  ~SCADA() override;
  ICOMSCADA *icomscada() const { return icom_; }

private:
  ICOMSCADA *icom_;
};

// Control-centre device: a control model whose inputs read meters anywhere in the network and
// whose exported measurements are EXPORT meters, which it owns.
class CCO : public DEVICE
{
public:
  explicit CCO(const char *nome);
  ~CCO() override;
  int energizado() override;

  // 'S' serves the single island of its active inputs; 'N' every island its inputs observe.
  char modo() const { return modo_; }
  void setmodo(char m) { modo_ = m; }

  // An EXPORT meter; null (nothing changed) for any other.
  DEVICE *addmedidor(DEVICE *medidor, const char *variavel);
  bool delmedidor(DEVICE *medidor);
  void registra(int paridade);
  // 0: the one island shared by every active input (null when none or several); i > 0: the
  // island of the meter input i reads. A centre fed back by another centre sees no island there.
  ILHA *ilha(int indice);

  int maxmedidor() const { return medidores.n; }
  DEVICE *medidor(int i) const { return medidores[i]; }

private:
  ILHA *ilhaunica(MODEL *m);
  ILHA *ilhaentrada(MODEL *m, int k);

  char modo_ = 'S';
  List<DEVICE *> medidores;
  bool visitando_ = false;
};

// ---- Model links ----------------------------------------------------------------------------------

BLCINP *entradadevice(DEVICE *d, int i);
VAROUT *saidadevice(DEVICE *d, int i);
BLCINP *buscaentrada(DEVICE *d, const char *nome);
VAROUT *buscasaida(DEVICE *d, const char *nome);
DEVICE *inputmedidor(BLCINP *e);
DEVICE *medidorentrada(DEVICE *d, BLCINP *e);

// Devices that the links of an output of d's model reach: null (0) when p is not a variable of
// d's model; a link whose far end lies in no device's model gives null.
DEVICE *destinosaida(DEVICE *d, VAROUT *p, int i);
int maxdestinosaida(DEVICE *d, VAROUT *p);

// Links between a variable p of d's model and the model of another device o: 0 when made, 1 when
// refused (an argument missing, p not of d's model, a port missing or already fed), nothing
// changed then. Only names are taken from v. A link between two models neither of which is a
// communication model raises the connection error, also with nothing changed.
// The device input of o's model named nome (made when absent) reads p from d.
int ligaimodel(DEVICE *d, VARS *p, DEVICE *o, const char *nome);
// p, an output, feeds o's output port named like v.
int ligagrpout(DEVICE *d, VARS *p, DEVICE *o, VARS *v);
// The same, when o's model also has an output of that name.
int ligaout(DEVICE *d, VARS *p, DEVICE *o, VARS *v);
// o's input port named like v feeds d's output port named like p.
int ligagrpinp(DEVICE *d, VARS *p, DEVICE *o, VARS *v);
// The output of o's model named like v feeds d's output port named like p; only ligasaida
// counts as a change of d's container.
int ligasaida(DEVICE *d, VARS *p, DEVICE *o, VARS *v);
int ligablc(DEVICE *d, VARS *p, DEVICE *o, VARS *v);

// ---- SEE ------------------------------------------------------------------------------------------

class SEE
{
public:
  explicit SEE(const char *nome);
  SEE(const SEE &) = delete;
  SEE &operator=(const SEE &) = delete;
  ~SEE();

  const char *name() const { return nome_.c_str(); }
  const char *setname(const char *texto);
  AREA *area() const { return area_; }
  int maxempresa() const { return empresas.n; }
  EMPRESA *empresa(int i) const { return empresas[i]; }
  int maxilha() const { return ilhas.n; }
  ILHA *ilha(int i) const { return ilhas[i]; }

  // 1 after a build that ran every pass; 0 after any change.
  int topologia() const { return topologia_; }
  void invalidatopologia() { topologia_ = 0; }
  // The topology lock counts its holders: no build runs while one is held.
  void travatopologia() { ++trava_; }
  void liberatopologia();
  int trava() const { return trava_; }
  int paridade() const { return paridade_; }

  EMPRESA *addempresa(EMPRESA *e);
  bool delempresa(EMPRESA *e);
  EMPRESA *buscaempresa(const char *nome) const;
  EMPRESA *buscaempresaid(int id) const;

  ILHA *newilha();
  void delilha(ILHA *i);
  void fundeilhas(ILHA *&a, ILHA *&b);

  // True when the islands were rebuilt from scratch, false after a refresh or while locked. An
  // error of a pass leaves consistent islands, the flag 0 and the next build a full one where
  // the islands were concerned, and reaches the caller as EXCEPTION.
  bool montatopologia(int modo);
  void registra();
  void atualizareles();
  // Every device, area by area, applies its stored model set of that name.
  void ativadata(const char *nome);

private:
  void apagailhas();
  void compactailhas();
  void fechailhas();
  void ativa(AREA *a, const char *nome);

  std::string nome_;
  List<EMPRESA *> empresas;
  AREA *area_;
  List<ILHA *> ilhas;
  int topologia_ = 0;
  int trava_ = 0;
  int paridade_ = 1;
  // While set, an island deleted leaves a hole in the list, closed by compactailhas.
  bool adiado_ = false;
  int buracos_ = 0;
};

// What the graph, the buses and the devices ask of the containers, islands, companies, mutual
// couplings and drawings. It is installed when the first container is made unless another service
// (a test's, or a unit derived from this one) is in place.
class SERVREDE : public SERVSEE
{
public:
  const char *nome(CONTAINER *c) override;
  const char *classe(CONTAINER *c) override;
  CONTAINER *parent(CONTAINER *c) override;
  CANVAS *canvas(CONTAINER *c) override;
  void invalidatopologia(CONTAINER *c) override;
  BARRA *newbarra(CONTAINER *c, int model) override;
  void delbarra(CONTAINER *c, BARRA *b) override;
  void fundebarras(CONTAINER *c, BARRA *&b1, BARRA *&b2) override;
  void adddevice(CONTAINER *c, DEVICE *d) override;
  int deldevice(CONTAINER *c, DEVICE *d) override;
  DEVICE *buscadevicesubest(CONTAINER *c, const char *nome) override;
  void chaveiaentradas(CONTAINER *c, DEVICE *d) override;
  bool addserie(CONTAINER *c, SERIE *s, int id1, int id2) override;
  bool delserie(CONTAINER *c, SERIE *s) override;
  int maxgerador(ILHA *i) override;
  void delbarra(ILHA *i, BARRA *b) override;
  void deldevice(EMPRESA *e, DEVICE *d) override;
  void esquecedevice(DEVICE *d) override;
  STATEmut *stmutua(MUTUA *m) override;
  void apagamutua(MUTUA *m) override;
  CANVAS *canvas(PICT *p) override;
  void *donocanvas(CANVAS *c) override;
};

// What the topology passes ask of the couplings and the feeders, beside what the meters and relays
// answer; installed with SERVREDE in place of the neutral service or of the meters' own.
class SERVTOPOREDE : public SERVPMD
{
public:
  LT *linhamutua(MUTUA *m, int k) override;
  void montagrupo(MUTUA *m) override;
  DEVICE *devicemutua(MUTUA *m) override;
  AREA *areagrupo(GRPMUT *g) override;
  void setareagrupo(GRPMUT *g, AREA *a) override;
  void passoalimtdr(SHUNT *s, int mask, int modo) override;
};

#endif
