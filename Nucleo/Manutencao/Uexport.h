// The dialog of signal meters (EXPORT): a meter that reads one output of the control model of
// another device of the substation, so that an internal signal (a generator regulator's, a
// relay's) records and plots like a measured quantity. The devices offered are the shunt and
// series devices whose stored dynamic model definition has a block with an output, at its top
// level or in a direct sub-group, and the relays whose installed model has one; the signals are
// the names of those outputs, sorted, each as often as it occurs.
#ifndef NUCLEO_MANUTENCAO_UEXPORT_H
#define NUCLEO_MANUTENCAO_UEXPORT_H

#include "Nucleo/Manutencao/Umedidor.h"

#include <QStringList>

#include <memory>

class DEVICE;
class GRP;
class MODEL;

// The model whose outputs a device offers as signals: built from a shunt or series device's
// stored "DYNAMIC" definition (and owned here), or a relay's installed model. Null for other
// devices and for a definition that yields no model.
struct ModeloDeSinais
{
  explicit ModeloDeSinais(DEVICE *device);
  ModeloDeSinais(const ModeloDeSinais &) = delete;
  ModeloDeSinais &operator=(const ModeloDeSinais &) = delete;
  ~ModeloDeSinais();

  MODEL *modelo = nullptr;

private:
  std::unique_ptr<MODEL> proprio_;
};

// The name of the first output of the first block of the group that has one; with subgrupos,
// when none of its own blocks has one, of the first such block of its direct sub-groups. Empty
// when there is none.
QString PrimeiroSinal(GRP *grupo, bool subgrupos);
// Every output name of the group's blocks, then of its direct sub-groups' blocks, in order.
QStringList SinaisDoModelo(GRP *grupo);

class TwEXPORT : public TwMEDIDOR
{
  Q_OBJECT

public:
  // A device or signal of the meter no longer offered: 1032 or 1033, and only Cancel closes.
  // OK also stays disabled while there is no device or signal to choose.
  TwEXPORT(QWidget *dono, int novo, MEDIDOR *medidor);

  // The devices of the substation that offer signals, sorted by name.
  static void PreencheComboDispositivos(QComboBox *combo, SUBEST *subest);

  QLabel *lblDevice, *lblSinal;
  QComboBox *ComboDevice, *ComboSinal;

private:
  void MostraDados();
  void ComboDeviceChange();
  void BitBtnDeviceOKClick();
  void HabilitaOK();

  bool inconsistente_ = false;
};

#endif
