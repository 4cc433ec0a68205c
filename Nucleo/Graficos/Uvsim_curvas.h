// "Adicionar": one reference line or one curve computed from the curves of the graph window's
// selected chart, previewed on a copy of that chart ("Prévia") and added by "&Adicionar".
//
// Kinds (the tags of the window's "Curvas" items): 0 horizontal line, 1 vertical line, 2 sum,
// 3 inverted, 4 difference, 5 shifted, 6 multiple (by a constant or by a second curve). Curves pair
// the points of curve 1 and curve 2 by position over their common points, in single precision; the
// new series is no meter and never enters the window's plotted meters. Default names count the
// additions of each kind over the program's run ("Soma 3").
//   TwVSIM_CURVAS dlg(janela, CorSerie(paleta, grafico), 2);
//   dlg.exec();
#ifndef NUCLEO_GRAFICOS_UVSIM_CURVAS_H
#define NUCLEO_GRAFICOS_UVSIM_CURVAS_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QColor>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TGrafico;
class TSerie;
class TwVSIM;

class TwVSIM_CURVAS : public DialogoBase
{
  Q_OBJECT

public:
  TwVSIM_CURVAS(TwVSIM *janela, const QColor &cor, int tipo);

  // The default name of the kind's next addition.
  static QString NomePadrao(int tipo);
  TGrafico *Previa() const { return Chart; }
  TSerie *Candidata() const { return candidata_; }

  QLineEdit *EditPosY, *EditPosX, *EditGanho, *editValorMult, *EditNome;
  QRadioButton *radEixoEsquerda1, *radEixoDireita1, *radEixoEsquerda, *radEixoDireita;
  QComboBox *cmbCurva1, *cmbCurva2, *radMultiplicar, *cmbTracejado, *cmbEspessura;
  QLabel *labelCurva1, *labelCurva2, *labelValor;
  QPushButton *buttonAlternar, *panelCor, *ButtonAdicionar, *ButtonCancelar;

  void verificar();

private:
  void PreparaPagina();
  void PreencheListas(int k);
  void CarregaEixo(bool direito);
  void cmbCurva1Change();
  void buttonAlternarClick();
  void radMultiplicarClick();
  void panelCorClick();
  void estiloChange();
  void ButtonAdicionarClick();
  // Reads a field as a single-precision number; false after an error box.
  bool Numero(QLineEdit *campo, float &valor);
  // A line of the kind on the chart (horizontal: at Y on the axis; vertical: at X).
  TSerie *CriaReta(TGrafico *g, float valor, bool direito);
  TSerie *CriaCurva();
  void Estiliza(TSerie *s) const;
  QString Nome() const;
  void MostraCor();

  TwVSIM *janela_;
  TGrafico *selecionado_;
  TGrafico *Chart;
  TSerie *candidata_ = nullptr;
  int tipo_;
  QColor cor_;
  QGroupBox *grupoEixoReta_, *grupoCurvas_;
  QWidget *pagina_;
};

#endif
