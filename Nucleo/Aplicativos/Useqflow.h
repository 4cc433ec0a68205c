// "Fluxo de Potência Sequencial": the load-flow dialog run once per whole step of a range, each
// step standing for a time in seconds. At step t the simulation time becomes t and is appended to
// the recorded times, the curve-driven parameter events of the case's event list set their
// parameters for t, the dialog's load flow runs with its options (its boxes included), and every
// meter records one sample whatever the outcome; the log gets one row per step and a closing row.
// Recorded times and samples are kept between sequences: a second sequence appends.
//
// The three step fields take whole numbers of at least 0 (the step at least 1); anything else is
// refused with a box naming the field before any step runs.
#ifndef NUCLEO_APLICATIVOS_USEQFLOW_H
#define NUCLEO_APLICATIVOS_USEQFLOW_H

#include "Nucleo/Aplicativos/uFLOW.h"

#include <optional>

class TwSEQFLOW : public TwFLOW
{
  Q_OBJECT

public:
  explicit TwSEQFLOW(QWidget *dono = nullptr);
  ~TwSEQFLOW() override;

  void btnExecClick();
  void btnEventsClick();
  void btnGraphicsClick();
  void ExecutaSequencia();
  void AplicaEventos(unsigned t);
  void RegistraMedidores();
  void Registra(const QString &texto, const QString &mensagem, int imagem);

  QWidget *pnlIterCtrl, *pnlLog;
  QLabel *lblIterInitial, *lblIterStep, *lblIterFinal;
  QLineEdit *edtIterInitial, *edtIterStep, *edtIterFinal;
  QPushButton *btnEvents, *btnGraphics;
  QTreeView *lvwLog;
  ModeloLista *Log;

protected:
  void FormShow() override;

private:
  // The field's whole number, at least minimo; none after the error box naming the field.
  std::optional<unsigned> LeCampo(QLineEdit *campo, const QString &nome, unsigned minimo);
};

#endif
