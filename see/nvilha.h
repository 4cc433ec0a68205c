// Electrical islands: the buses series devices join, with the meters, relays and control-centre
// devices that observe them.
//
// The system (or a distribution container) owns its islands and rebuilds them at every topology
// build; a study works island by island. An island lists its buses by pointer, normally in
// sequence-number order, and its observing devices by pointer; it deletes none of them.
//
// Observing devices are filed in islands by the topology passes and may be deleted between two
// builds. A process-wide index from each filed device to the islands that list it lets a deleted
// device leave every island at once (ILHA::esquece) and lets a merge skip what the absorbing
// island already lists in time linear in the absorbed island.
#ifndef SEE_NVILHA_H
#define SEE_NVILHA_H

#include "see/models/grpio.h"
#include "utils/list.h"
#include "utils/numeric/denso.h"

#include <string>

class BARRA;
class DEVICE;
class CCO;
class SUBEST;
class SHUNT;
class AREA;
class LT;
class MUTUA;
class GRPMUT;
class NO;
class PICT;
class CANVAS;
class ILHA;

// ---- What the islands and containers ask of the units built on them ----
// Meters, relays and remote units (with their holder), mutual couplings, feeders and drawings
// answer through one SERVTOPO that they install. Until then every answer is neutral: no meter is
// filed or records, no coupling has lines, no feeder has a pass.
class SERVTOPO
{
public:
  virtual ~SERVTOPO() = default;

  // ---- Meters and relays ----
  // MEDIDOR::registra / RELE::registra with the step parity.
  virtual void registra(DEVICE *, int /*paridade*/) {}
  // MEDIDOR::ilha (k): the island of the meter's measured point (k 1 or 2).
  virtual ILHA *ilhamedidor(DEVICE *, int /*k*/) { return nullptr; }
  // EXPORT::setvariavel.
  virtual void setvariavel(DEVICE *, const char *) {}

  // ---- The protection-and-metering holder of a substation ----
  // PROTeMEDC::passotopologia: files the substation's meters and relays in islands.
  virtual void passopmd(SUBEST *) {}
  // PROTeMEDC::limpa: deletes the meters, then the relays, then the remote units.
  virtual void limpapmd(SUBEST *) {}
  // PROTeMEDC::liberadevice with a node or a device leaving the substation.
  virtual void liberano(SUBEST *, NO *) {}
  virtual void liberadevice(SUBEST *, DEVICE *) {}
  // PROTeMEDC::buscamedidor, then buscarele, then buscartu.
  virtual DEVICE *buscapmd(SUBEST *, const char * /*nome*/) { return nullptr; }
  // Moves every meter, relay and remote unit of the second holder into the first (substation
  // merge), their pictures with them.
  virtual void fundepmd(SUBEST * /*destino*/, SUBEST * /*origem*/) {}

  // ---- Mutual couplings and their groups ----
  // The line at end k (1 or 2) of a coupling; null while it has none.
  virtual LT *linhamutua(MUTUA *, int /*k*/) { return nullptr; }
  // GRPMUT::monta of the coupling's group; raises EXCEPTION on a model error.
  virtual void montagrupo(MUTUA *) {}
  // The coupling as a device (for the activation of stored model sets); null without one.
  virtual DEVICE *devicemutua(MUTUA *) { return nullptr; }
  virtual AREA *areagrupo(GRPMUT *) { return nullptr; }
  virtual void setareagrupo(GRPMUT *, AREA *) {}

  // ---- Feeders ----
  // ALIMTDR::passotopologia (mask, mode) of a feeder placed in a substation.
  virtual void passoalimtdr(SHUNT *, int /*mask*/, int /*modo*/) {}

  // ---- Drawings ----
  // CANVAS::movepict of the source canvas (or the target's addpict when there is no source). The
  // drawing model answers here itself, so every service derived from this one moves pictures.
  virtual void movepict(CANVAS *de, CANVAS *para, PICT *p);
};

// Not owned; null puts the neutral answers back. The last call wins.
void setservtopo(SERVTOPO *serv);
SERVTOPO *servtopo();

// What the input blocks ask of the islands: an island's frequency. Installed with the first island
// unless another answer is in place; the meters unit derives from it for the origins of remote-unit
// channels, which stay neutral here.
class SERVILHA : public SERVINP
{
public:
  double freqilha(ILHA *i) override;
};

class ILHA
{
public:
  // Selected for the studies (1 at creation).
  unsigned ativa = 1;
  // Frequency in per unit, written by the studies.
  double frequencia = 1.0;
  // Stamp of the last relay update.
  int carimbo = 0;

  // The parent is the system or the distribution container that owns the island. The name keeps
  // at most 7 characters.
  ILHA(void *parent, const char *nome);
  ILHA(const ILHA &) = delete;
  ILHA &operator=(const ILHA &) = delete;
  virtual ~ILHA();

  void *parent() const { return parent_; }
  const char *name() const { return nome_.c_str(); }

  // Bit 1 of the flags (or a bus not numbered yet) appends; otherwise the bus goes right after the
  // listed bus with the largest smaller sequence number (the earlier one between equals), first
  // when there is none.
  BARRA *addbarra(BARRA *b, int flags);
  // The bus leaves the island; returns the generators it took away.
  int delbarra(BARRA *b);
  // Files a control-centre device, meter or relay by its group text; other groups are ignored.
  // Repeats are not checked.
  DEVICE *adddevice(DEVICE *d);
  // Takes out the first listing of the device.
  void deldevice(DEVICE *d);
  // Takes every control-centre device out at once; returns them in list order.
  List<DEVICE *> tiraccos();
  // Absorbs the other island, which is left empty for its owner to delete.
  void funde(ILHA *outra);
  // Bit 1 skips the sort by sequence number, bit 2 the renumbering 1..n.
  void numerabarras(int flags);
  void trocabarras(int i, int j);

  void perfilplano();
  void salva();
  void restaura();
  void registra(int paridade);
  void atualizareles();
  int contavardif();
  complex geracao() const;
  complex carga() const;

  int maxgerador() const { return geradores_; }
  int maxbarra() const { return barras_.n; }
  BARRA *barra(int i) const { return barras_[i]; }
  int maxcco() const { return ccos_.n; }
  CCO *cco(int i) const;
  int maxmedidor() const { return medidores_.n; }
  DEVICE *medidor(int i) const { return medidores_[i]; }
  int maxrele() const { return reles_.n; }
  DEVICE *rele(int i) const { return reles_[i]; }

  // Takes the device out of every island that lists it (a device being deleted).
  static void esquece(DEVICE *d);

private:
  friend class SEE;
  List<DEVICE *> *listade(const DEVICE *d);
  complex soma(const char *tipo) const;

  void *parent_;
  std::string nome_;
  List<BARRA *> barras_;
  List<DEVICE *> ccos_;
  List<DEVICE *> medidores_;
  List<DEVICE *> reles_;
  int geradores_ = 0;
  // The buses are numbered 1..n with strictly increasing numbers in list order, so an ordered
  // insertion finds its place by bisection.
  bool ordenada_ = true;
  // Position in the owner's island list (a hint kept by the system).
  int pos_ = 0;
};

#endif
