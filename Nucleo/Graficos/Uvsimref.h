// "Selecionar Referência": the titles of a chart's series in a check list that keeps at most one
// item ticked. OK hands the first ticked item's 0-based position back in the chart's Tag and ends
// with 1; with no item ticked it shows 1115 and stays open. Cancel leaves the Tag alone.
//   TwVSIMREF dlg(this, grafico, indiceReferencia);
//   if (dlg.exec() == 1) indice = grafico->Tag;
#ifndef NUCLEO_GRAFICOS_UVSIMREF_H
#define NUCLEO_GRAFICOS_UVSIMREF_H

#include "Nucleo/Plataforma/Dialogo.h"

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TGrafico;

class TwVSIMREF : public DialogoBase
{
  Q_OBJECT

public:
  // inicial: the present reference position, -1 for none; one not below the series count ticks
  // nothing.
  TwVSIMREF(QWidget *dono, TGrafico *grafico, int inicial);

  int Escolha() const { return escolha_; }

private:
  void CarregaSeries();
  void chklstBoxMEDClick(QListWidgetItem *item);
  void BitBtnDeviceOKClick();
  bool MaisDeUmMarcado() const;

  TGrafico *grafico_;
  int inicial_;
  int escolha_ = -1;

  QGroupBox *GroupMedidores, *GroupOK;
  QListWidget *chklstBoxMED;
  QPushButton *BitBtnDeviceOK, *BitBtnDeviceCancelar;
};

#endif
