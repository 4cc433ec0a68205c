// "Dados do Medidor": what the meter dialogs share. The meter's name and owning company, the area
// and substation it lies in, what it measures (rows the voltage, current and signal dialogs add
// to the " Conexão " group, above the "Componente .:" row) and whether it records, with the chart
// of its recorded samples against the recorded times.
//
// The dialogs change the meter in place on OK and never create nor delete it: the meters page
// removes a meter it has just created when the dialog ends with Cancel. Recording changes only
// when the check box changes, so an OK leaves a recording of any length as it was.
//
// The chart zooms on a dragged rectangle; a double click shows every sample again.
#ifndef NUCLEO_MANUTENCAO_UMEDIDOR_H
#define NUCLEO_MANUTENCAO_UMEDIDOR_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QStringList>

class BLCINP;
class MEDIDOR;
class SUBEST;
class QChartView;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TwMEDIDOR : public DialogoBase
{
  Q_OBJECT

public:
  // novo: 1 when the caller has just created the meter ("Adicionando Medidor (...)").
  TwMEDIDOR(QWidget *dono, int novo, MEDIDOR *medidor);

  // An empty name: 1101 and true.
  bool ExisteErro();
  // The recorded samples against TemposRegistrados, while "Registro Grafico" is checked; a meter
  // that holds more samples than there are times plots as many as there are times.
  void MostraGrafico(MEDIDOR *medidor);

  QGroupBox *GroupIdentificacao, *GroupConexao, *GroupEletricos;
  QLabel *lblNome, *lblEmpresa, *lblArea, *lblSub, *lblComp, *lblGrafico;
  QLineEdit *EditNome, *EditArea, *EditSub;
  QComboBox *ComboEmpresa;
  QTabWidget *PageModelos;
  QWidget *TabGrafico;
  QCheckBox *chkRegstr;
  QChartView *Chart;
  QPushButton *BitBtnDeviceOK, *BitBtnDeviceCancelar;

protected:
  // The items of a quantity list: "Magnitude" then "Ângulo", each followed by every quantity.
  static QStringList ItensComponente(const QStringList &grandezas);
  // A list of device or signal names in the " Conexão " group, wide enough for a name.
  QComboBox *ComboNomes(const char *nome);
  // The border is fixed, at the described size unless the rows the subclass added need more;
  // called once they are in.
  void FixaTamanho();
  // A row of the " Conexão " group, above "Componente .:"; the label may be null.
  void AdicionaConexao(QLabel *rotulo, QWidget *campo);
  // The control beside "Componente .:".
  void DefineComponente(QWidget *campo);
  // Name, company, area and substation.
  void MostraIdentificacao();
  // The recording check box and the chart.
  void MostraRegistro();
  // Name and company; recording, when its check box changed.
  void GravaIdentificacao();
  void GravaRegistro();

  // The substation the meter lies in; null outside one.
  SUBEST *Subestacao() const;
  // The first input block of the meter's model: what the meter reads. Null without one.
  BLCINP *Entrada() const;

  MEDIDOR *const medidor_;
  const int novo_;

private:
  QFormLayout *conexao_;
  bool registrava_ = false;
};

#endif
