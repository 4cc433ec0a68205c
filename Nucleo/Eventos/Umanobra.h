// What the breaker dialogs (open and close) share: the switching device with the nodes of its two
// terminals ("Ponto 01:", "Ponto 02:": number and name, "-" for an unconnected end) and one box per
// phase. The boxes show the event's phases and can be changed only on a three-phase switch; a
// switch picked anew gets all three ticked. At least one phase must be ticked. The device comes
// from the event and may be replaced through the picker ("DISJUNTOR"); the event changes only on
// Ok.
#ifndef NUCLEO_EVENTOS_UMANOBRA_H
#define NUCLEO_EVENTOS_UMANOBRA_H

#include "Nucleo/Eventos/Uevento.h"

class QCheckBox;
class DEVICE;
class DISTDEVC;

class TwMANOBRA : public TwEVENTO
{
  Q_OBJECT

public:
  // The event's device and its three phase flags; the edits' names begin with `prefixo`.
  TwMANOBRA(QWidget *dono, DISTDEVC *evento, bool &fasea, bool &faseb, bool &fasec,
            const char *prefixo, int ajuda);

  void MostraDispositivo(const ObjetoRede &objeto) override;
  void MostraEvento();
  bool ExisteErro() override;

  QLabel *LabelPto1, *LabelPto2;
  QLineEdit *Pto1Id, *Pto1Name, *Pto2Id, *Pto2Name;
  QCheckBox *chkA, *chkB, *chkC;
  QPushButton *btnAjuda;

protected:
  void btnOkClick();

private:
  void MostraPontos(DEVICE *d);
  void HabilitaFases(DEVICE *d);

  DISTDEVC *evento_;
  bool &fasea_, &faseb_, &fasec_;
  DEVICE *devc_;
};

#endif
