// "Configurações da Visualização": the look of one chart edited in place. Every control applies
// its value to the chart as it changes; there is no undo, only "&Sair".
//
// Limits: a change of an axis's minimum or maximum field applies the pair of fields when the
// maximum is not below the minimum; a field that does not read as a number shows an error and
// leaves the axis as it was. "Escala Automática" gives an axis back the limits it had when the
// dialog opened (the vertical axes each their own).
//   TwVSIMCONF dlg(janela, grafico);
//   dlg.exec();
#ifndef NUCLEO_GRAFICOS_UVSIMCONF_H
#define NUCLEO_GRAFICOS_UVSIMCONF_H

#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/TGrafico.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class TwVSIMCONF : public DialogoBase
{
  Q_OBJECT

public:
  TwVSIMCONF(QWidget *dono, TGrafico *grafico);

  // The controls of one axis (0 bottom, 1 left, 2 right).
  struct ControlesEixo
  {
    QGroupBox *grupo;
    QLineEdit *titulo, *minimo, *maximo, *decimais;
    QPushButton *fonte;
    QSpinBox *upDown;
    QCheckBox *automatica, *grade;
  };
  const ControlesEixo &Controles(Eixo e) const { return eixos_[static_cast<int>(e)]; }

  QTabWidget *PageControl1;
  QListWidget *chkListMedidores;
  QPushButton *ButtonMarcar, *ButtonDesmarcar, *ButtonSair;
  QLineEdit *txtTitulo;
  QPushButton *btnGraficoTituloFonte, *btAplicarEspessura, *btnLegendaFont;
  QRadioButton *RadioButtonFina, *RadioButtonMedia, *RadioButtonGrossa;
  QCheckBox *CheckBoxOcultar, *CheckBoxLegendaBorda;
  QRadioButton *RadioButtonAbaixo, *RadioButtonAcima, *RadioButtonADireita;

private:
  QWidget *CriaPaginaGrafico();
  QWidget *CriaGrupoEixo(Eixo e, const QString &titulo, const char *sufixo);
  QWidget *CriaPaginaLegenda();
  void CarregaGrafico();
  // The axis's two limit fields as numbers (blank is 0); false, with an error box when avisa,
  // for a text that is not a number.
  bool LeLimites(Eixo e, bool avisa, double &min, double &max) const;
  // Applies the pair of limit fields to the axis, the minimum (minimo) or the maximum, when the
  // maximum is not below the minimum.
  void AplicaLimite(Eixo e, bool minimo, bool avisa);
  void Decimais(Eixo e);
  void EscalaAutomatica(Eixo e);
  void Fonte(QFont TGrafico::Aparencia::*elemento);
  void FonteEixo(Eixo e);
  void Legenda();
  void Medidores();

  TGrafico *grafico_;
  // Bottom axis minimum and maximum, then those of each vertical axis, taken at opening.
  std::array<float, 6> limitesSalvos{};
  std::array<ControlesEixo, 3> eixos_{};
  // While the controls are loaded the chart is left as it is.
  bool carregando_ = true;
};

#endif
