// Distribution containers and feeders.
//
// A dCONTAINER is a container with a node graph, buses and islands of its own. A feeder (ALIMTDR)
// is a load hung at a substation node that carries such a network: its root busbar section stands
// for the feeder's head and always bears the id of the node the feeder hangs on.
//
// The feeder pass (topology mask 64) rebuilds the feeder's buses and islands every time. In the
// merged mode (2, the default) the head bus then becomes one bus with the bus of the hanging node
// and the feeder's islands join that bus's island, whose buses are renumbered 1..n keeping the
// order they had; in the separate mode (1) the feeder keeps its own buses and islands. A feeder
// whose node has no bus in an island stays separate in either mode.
//
// A distribution container keeps its meters, relays and remote units in its holder (PROTeMEDC), as
// a substation does. A feeder placed inside another feeder stands in both the device list and the
// child containers of the outer network; the device list owns it.
#ifndef SEE_NVDISTR_H
#define SEE_NVDISTR_H

#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/list.h"

#include <memory>
#include <string>

class dCONTAINER : public CONTAINER, public PROTeMEDC
{
public:
  explicit dCONTAINER(const char *nome);
  ~dCONTAINER() override;
  const char *classe() const override { return "dCONTAINER"; }

  BARRA *newbarra(int model) override;
  void delbarra(BARRA *b) override { removebarra(b); }
  // Moves every node of b2 into b1, deletes b2 and makes b2 name b1; returns b1.
  BARRA *fundebarras(BARRA *&b1, BARRA *&b2) override;
  void addbarra(BARRA *b) override;
  void removebarra(BARRA *b) override;
  void invalidatopologia() override;
  unsigned *usr1() override { return palavra(1); }
  unsigned *usr2() override { return palavra(2); }
  unsigned *usr3() override { return palavra(3); }
  // Buses and islands from the graph (bit 64), meters and relays filed in islands (bit 2); the
  // state becomes 1 whatever the mask.
  virtual void passotopologia(int mask);
  // The topology state query: the state here, whether the feeder is energised in a feeder.
  virtual int topologia() { return estado_; }

  GRAFO *grafo() const { return grafo_; }
  BARMTO *barmto() const { return barmto_; }
  // 0 out of date, 1 after a pass.
  int estado() const { return estado_; }

  // A plain node with the lowest free id; returns the id.
  int newno();
  NO *buscano(int id) const;
  // Graph, report, device list; a null device is returned and changes nothing.
  SERIE *addserie(SERIE *s, int id1, int id2);
  LOGICO *addlogico(LOGICO *l, int id1, int id2);
  SHUNT *addshunt(SHUNT *s, int id);
  // Takes the device out of the graph, releases the meters and relays bound to it and deletes it;
  // 1 when it was listed.
  int delserie(SERIE *s);
  int delshunt(SHUNT *s);
  // Meters and relays mark the topology out of date; the holder binds and lists them.
  MEDIDOR *addmedidorno(MEDIDOR *m, int id);
  MEDIDOR *addmedidordevice(MEDIDOR *m, DEVICE *d, int term);
  RELE *addrele(RELE *r, DEVICE *disjnt);
  RELE *ligareleno(RELE *r, int id, int tipo);
  RELE *ligareledevice(RELE *r, DEVICE *d, int term, int tipo);
  // With no kind or "MEDIDOR" a meter, then with no kind or "RELE" a relay, then with no kind or
  // "RTU" a remote unit; else the device list with the name and kind.
  using CONTAINER::buscadevice;
  DEVICE *buscadevice(const char *nome, const char *tipo) const;

  ILHA *newilha();
  void delilha(ILHA *i);
  // The larger island absorbs the smaller; both references then name the survivor.
  void fundeilhas(ILHA *&i1, ILHA *&i2);

  int maxbarra() const { return barras.n; }
  BARRA *barra(int i) const { return barras[i]; }
  int maxilha() const { return ilhas.n; }
  ILHA *ilha(int i) const { return ilhas[i]; }

protected:
  // The user words the container part hands out.
  virtual unsigned *palavra(int k) { return k == 1 ? CONTAINER::usr1() : k == 2 ? CONTAINER::usr2() : CONTAINER::usr3(); }
  void setbarmto(BARMTO *b) { barmto_ = b; }
  void *dono() { return static_cast<void *>(this); }

private:
  GRAFO *grafo_;
  BARMTO *barmto_ = nullptr;
  List<BARRA *> barras;
  List<ILHA *> ilhas;
  int estado_ = 0;
};

class ALIMTDR : public CARGA, public dCONTAINER
{
public:
  ALIMTDR(const char *nome, int cir, int model);
  ~ALIMTDR() override;
  const char *classe() const override { return "ALIMTDR"; }

  // One answer for both parts: the device's data and user words (through DEVICE or CONTAINER).
  DATA *data() override { return DEVICE::data(); }
  int topologia() override { return SHUNT::energizado(); }
  // Tells the graph the feeder hangs in that it changed, then marks the feeder out of date.
  void invalidatopologia() override;
  // The root busbar follows the id of the node the feeder hangs on. A node id the feeder's own
  // graph already uses elsewhere is refused with EXCEPTION before anything changes.
  void conecta(NO *no) override;
  void move(NO *no) override;
  void desconecta() override;

  using DEVICE::name;
  // Names the device and the container part alike.
  const char *setname(const char *texto);
  using DEVICE::owner;
  using DEVICE::setowner;
  using DEVICE::pict;
  using DEVICE::setpict;
  using DEVICE::container;
  using CONTAINER::container;
  using SHUNT::barra;
  using dCONTAINER::barra;
  using SHUNT::ilha;
  using dCONTAINER::ilha;

  // 2 merged into the substation (default), 1 separate network.
  int modo() const { return modo_; }
  void setmodo(int m) { modo_ = m; }
  // Mode 0 follows the feeder's own mode. Nothing unless the mask has bit 64.
  using dCONTAINER::passotopologia;
  void passotopologia(int mask, int modo);

  int maxsubalimtdr() const { return subs_.n; }
  ALIMTDR *subalimtdr(int i) const { return subs_[i]; }

protected:
  unsigned *palavra(int k) override;

private:
  void soltacabeca();
  void checaid(NO *no);
  void copiaid();

  int modo_ = 2;
  List<ALIMTDR *> subs_;
};

// Series device of distribution networks; its type text stays "SERIE".
class dSERIE : public SERIE
{
public:
  dSERIE(const char *nome, int cir, int model);
};

// Conductor data of a lateral. The texts hold at most 80, 40 and 24 characters in the files.
struct CONDT {
  std::string nome = "NO CABLE";
  std::string tipo;
  std::string classe = "NO VALUE"; // voltage class
  double secc = 0.0;               // cross-section
  double r1 = 0.0, x1 = 0.0, b1 = 0.0;
  double r0 = 0.0, x0 = 0.0, b0 = 0.0;
  double imax = 0.0;
};

// Line section of a feeder.
class RAMAL : public dSERIE
{
public:
  RAMAL(const char *nome, int cir, int model);
  ~RAMAL() override;

  CONDT *condutor() const { return condutor_.get(); }
  double compr = 0.0; // section length

private:
  std::unique_ptr<CONDT> condutor_;
};

#endif
