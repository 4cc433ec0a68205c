// What the node graph, the buses and the devices ask of the objects around them that they do not
// define: containers, islands, companies, mutual couplings and drawings.
//
// The graph and device classes only hold pointers to those objects. Their own units install one
// SERVSEE at start-up (setservsee) and answer through it; until one is installed every question
// has the neutral answer of the base class below (nothing done, null, 0, empty text), which is
// also what a graph or device outside any container sees.
#ifndef SEE_SERVSEE_H
#define SEE_SERVSEE_H

class CONTAINER;
class EMPRESA;
class ILHA;
class MUTUA;
class DEVICE;
class SERIE;
class BARRA;
class PICT;
class CANVAS;
class STATEmut;

class SERVSEE
{
public:
  virtual ~SERVSEE() = default;

  // ---- Containers (slots of CONTAINER and the substation and feeder operations) ----
  virtual const char *nome(CONTAINER *) { return ""; }
  virtual const char *classe(CONTAINER *) { return ""; }
  virtual CONTAINER *parent(CONTAINER *) { return nullptr; }
  virtual CANVAS *canvas(CONTAINER *) { return nullptr; }
  // CONTAINER::invalidatopologia.
  virtual void invalidatopologia(CONTAINER *) {}
  // CONTAINER::newbarra, delbarra, fundebarras (the graph's requests to its container).
  virtual BARRA *newbarra(CONTAINER *, int /*model*/) { return nullptr; }
  virtual void delbarra(CONTAINER *, BARRA *) {}
  virtual void fundebarras(CONTAINER *, BARRA *& /*b1*/, BARRA *& /*b2*/) {}
  // CONTAINER::adddevice (sets the device's container) and CONTAINER::deldevice (deletes it).
  virtual void adddevice(CONTAINER *, DEVICE *) {}
  virtual int deldevice(CONTAINER *, DEVICE *) { return 0; }
  // SUBEST::buscadevice when the container is a substation; null for any other container.
  virtual DEVICE *buscadevicesubest(CONTAINER *, const char * /*nome*/) { return nullptr; }
  // SUBEST::chaveiaentradas(d) when the container is a substation; nothing for any other.
  virtual void chaveiaentradas(CONTAINER *, DEVICE *) {}
  // Places a series device between two node ids of the container's graph: SUBEST::addserie for a
  // substation, ALIMTDR::addserie for a feeder. False, changing nothing, for any other container.
  virtual bool addserie(CONTAINER *, SERIE *, int /*id1*/, int /*id2*/) { return false; }
  // Takes a series device out of the container's graph and deletes it (SUBEST::delserie, or
  // dCONTAINER::delserie of a feeder's network) while the container still has its graph. False,
  // changing nothing, otherwise.
  virtual bool delserie(CONTAINER *, SERIE *) { return false; }

  // ---- Islands ----
  virtual int maxgerador(ILHA *) { return 0; }
  // ILHA::delbarra: the island forgets the bus and clears the bus's island.
  virtual void delbarra(ILHA *, BARRA *) {}
  // A device being deleted leaves every island that lists it.
  virtual void esquecedevice(DEVICE *) {}

  // ---- Companies ----
  // EMPRESA::deldevice: the company lets the device go (and clears its owner).
  virtual void deldevice(EMPRESA *, DEVICE *) {}

  // ---- Mutual couplings of a line ----
  virtual STATEmut *stmutua(MUTUA *) { return nullptr; }
  // Deletes the coupling; its destructor takes it out of both lines' lists.
  virtual void apagamutua(MUTUA *) {}

  // ---- Drawings ----
  // The canvas a picture is drawn on; null when none.
  virtual CANVAS *canvas(PICT *) { return nullptr; }
  // The object that owns a canvas.
  virtual void *donocanvas(CANVAS *) { return nullptr; }
};

// Not owned; null puts the neutral answers back. The last call wins.
void setservsee(SERVSEE *serv);
// Never null: the installed service or the neutral one.
SERVSEE *servsee();

#endif
