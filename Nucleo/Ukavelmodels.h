// The device-model catalogue: for each kind of network device, phase model (1 positive sequence,
// 3 phases abc) and study set (static "LFLOW", dynamic "DYNAMIC"), the model identifiers a device
// of that kind may take, in the order they are offered, each with the caption shown in its place.
// The generator also has four components (machine and regulators) with their own dynamic lists.
//
// The content is compiled in and fixed once built; one catalogue exists per run (wKAVELMODELS,
// made by the library loading). Within one kind or component a caption names exactly one
// identifier, so translating both ways by kind key is lossless; across kinds the same identifier
// may bear different captions. Lookups are linear: at most 11 kinds with 4 components, lists of
// at most 11 entries.
#ifndef NUCLEO_UKAVELMODELS_H
#define NUCLEO_UKAVELMODELS_H

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class MDLKAVEL;
class DEVKAVEL;

using ListaMDLKAVEL = std::vector<std::unique_ptr<MDLKAVEL>>;
using ListaDEVKAVEL = std::vector<std::unique_ptr<DEVKAVEL>>;

// One model entry.
class MDLKAVEL
{
public:
  explicit MDLKAVEL(const QString &id) : Id(id) {}

  QString Id;          // device kind and variant joined by '#'
  QString Descricao;   // caption shown to the user
  QString Dispositivo; // key of the kind or component whose list holds the entry
  QString Fonte;       // "BUILT" or "LIBRY": descriptive only
  bool Marca = false;
  ListaMDLKAVEL Filhos;

  bool DelFilho(MDLKAVEL *filho);
};

// One device kind or generator component.
class DEVKAVEL
{
public:
  explicit DEVKAVEL(const QString &chave) : Chave(chave) {}

  QString Chave;     // device type text ("TRANSF", "CARGA") or component key ("MAQ_SINC")
  QString Descricao;
  ListaMDLKAVEL ModelosFluxo;        // static, phase model 1
  ListaMDLKAVEL ModelosDinamicos;    // dynamic, phase model 1
  ListaMDLKAVEL ModelosFluxo3ph;     // static, phase model 3
  ListaMDLKAVEL ModelosDinamicos3ph; // dynamic, phase model 3
  ListaDEVKAVEL Componentes;         // generator only

  MDLKAVEL *AddFluxo(MDLKAVEL *m);
  MDLKAVEL *AddDinamico(MDLKAVEL *m);
  MDLKAVEL *AddFluxo3ph(MDLKAVEL *m);
  MDLKAVEL *AddDinamico3ph(MDLKAVEL *m);
  DEVKAVEL *AddComponente(DEVKAVEL *c);
  bool DelFluxo(MDLKAVEL *m);
  bool DelDinamico(MDLKAVEL *m);
  bool DelFluxo3ph(MDLKAVEL *m);
  bool DelDinamico3ph(MDLKAVEL *m);
  bool DelComponente(DEVKAVEL *c);

  // The first component with this key; null when none.
  DEVKAVEL *Componente(const QString &chave) const;
  // The choices for a phase model (1 or 3) and study set ("LFLOW" or "DYNAMIC"); null for any
  // other phase model or set.
  const ListaMDLKAVEL *Modelos(int fases, const QString &aplicativo) const;
  // The entry of an identifier or of a caption, searching the static, dynamic, static 3ph and
  // dynamic 3ph lists in that order; null when none has it.
  const MDLKAVEL *PorId(const QString &id) const;
  const MDLKAVEL *PorDescricao(const QString &descricao) const;
};

class TwKAVELMODELS : public QObject
{
  Q_OBJECT

public:
  explicit TwKAVELMODELS(QObject *dono = nullptr);
  ~TwKAVELMODELS() override;

  ListaDEVKAVEL Dispositivos;

  // Builds the fixed content unless a kind is there already; true when the catalogue holds one.
  bool Preenche();
  // The kind, or else a generator component one level down, whose key equals the text exactly.
  DEVKAVEL *Procura(const QString &chave) const;
  DEVKAVEL *AddDispositivo(DEVKAVEL *d);
  bool DelDispositivo(DEVKAVEL *d);

  // The caption of an identifier under a kind key; the identifier itself when the kind is unknown
  // or none of its lists holds it.
  QString Descricao(const QString &chave, const QString &id) const;
  // The identifier of a caption under a kind key; the text itself when nothing matches.
  QString Identificador(const QString &chave, const QString &descricao) const;
};

extern TwKAVELMODELS *wKAVELMODELS;

#endif
