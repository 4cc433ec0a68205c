// "Editor de Relé": one protective relay registered in its substation. The user names it, picks
// its company, its breaker and its action mode (OK writes these), exchanges its protective-function
// model and edits each sub-model's parameters (at once, in the relay's model), chooses where it
// measures (at once, into the relay's model and component codes), switches its sample recording
// and looks at the samples of the last simulation against the pickup.
//
// The left half lists only the measuring panels the relay's model has: "TP"/"TP #1"/"TP #2"
// (points read by the voltage inputs), "TC"/"TC #1"/"TC #2" (device and terminal of the current
// inputs), "Medicao de Frequencia" and a device panel for a voltage or a power read at a device;
// each with the component measured. The right half shows the function combo (the library models
// whose id contains "Fnc#" and the function code), one button per sub-model of the relay's model
// (its name, and the pickup or a transformer tap that differs from 1) that opens the relay-model
// parameter dialog, and the chart of the recorded samples.
//
// The window loads everything from the relay when it is shown and again after a sub-model dialog
// closes. Outside the adding state it keeps, at show, a copy of the bindings of the relay's
// measuring inputs, its component codes, function sub-model and sub-model parameters; Cancel (or
// closing the window) puts them back. In the adding state Cancel changes nothing: relay creation removes
// the relay.
//
// The relay-function tables and relay creation (FuncoesRele.h) come with this header.
#ifndef NUCLEO_MANUTENCAO_URELE_H
#define NUCLEO_MANUTENCAO_URELE_H

#include "Nucleo/Manutencao/FuncoesRele.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QList>

#include <array>
#include <string>
#include <vector>

class QChartView;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QAbstractButton;
class DEVICE;
class GRP;
class MODEL;
class NO;
class RELE;
class SUBEST;

class TwRELE : public DialogoBase
{
  Q_OBJECT

public:
  // flag: 1 from relay creation, 0 otherwise; not used.
  TwRELE(QWidget *dono, RELE *rele, int flag);

  TwRELE *SetAdicionando(bool adicionando);
  bool Adicionando() const { return adicionando_; }
  // A sub-model dialog was confirmed, or the function exchanged, since the window was shown.
  bool Modificado() const { return modificado_; }

  // Top.
  QWidget *PanelSuperior, *ptbFuncao;
  QLineEdit *edtNome;
  QComboBox *cmbEmpresa, *cmbDisjuntor;
  QRadioButton *radOperar, *radAlarme, *radMonitorar;
  QLabel *pnlEstado;
  // Measuring connections.
  QWidget *PanelConn;
  QGroupBox *catTp1, *catTp2, *catTc1, *catTc2, *catFreq, *catDevc;
  QComboBox *cmbPontoTp1, *cmbCompTp1, *cmbPontoTp2, *cmbCompTp2;
  QComboBox *cmbDispTc1, *cmbTermTc1, *cmbCompTc1, *cmbDispTc2, *cmbTermTc2, *cmbCompTc2;
  QComboBox *cmbPontoFreq, *cmbDispDevc, *cmbTermDevc, *cmbCompDevc;
  QLabel *lblDispTc1, *lblDispTc2, *lblDispDevc;
  // Function and sub-models.
  QWidget *PanelModel;
  QComboBox *cmbFuncao;
  QWidget *GrpFuncao;
  // Samples.
  QWidget *PanelGrafico;
  QCheckBox *chkRegistroGrafico;
  QChartView *GraficoMedida;
  // Bottom.
  QWidget *PanelInferior;
  QPushButton *btnCancelar, *btnOk;

  // The sub-model buttons, in the model's order.
  const QList<QAbstractButton *> &BotoesFuncao() const { return botoes_; }

protected:
  void FormShow() override;
  void FormClose(int resultado) override;

private:
  // What Cancel puts back outside the adding state.
  struct Copia
  {
    std::vector<unsigned> tp, tc;
    std::string funcao; // the function sub-model's name, empty when none
    struct Valor
    {
      std::string grupo, parametro;
      double valor;
    };
    std::vector<Valor> parametros;
    struct Ligacao
    {
      NO *no = nullptr;
      DEVICE *device = nullptr;
      int terminal = 0;
    };
    std::vector<Ligacao> ligacoes; // of the measuring inputs, in a fixed order
  };

  void AnalisaRele();
  void Carrega();
  void Inicializa();
  void MostraDados();
  void MostraDisjuntor();
  void MostraEstado();
  void MostraFuncoes();
  void MostraSubmodelos();
  void RetiraBotoes();
  QString TextoSubmodelo(GRP *g) const;
  void MostraGrafico();
  void LimpaGrafico();
  bool ExisteErro(QString &mensagem) const;
  void GravaDados();
  void btnOkClick();
  void cmbFuncaoChange();
  void GrpFuncaoButtonClicked(int indice);

  // Measuring connections.
  void MostraConexoes();
  void MostraPontoTensao(QGroupBox *cat, QComboBox *ponto, QComboBox *comp, const char *subgrupo);
  void MostraCorrente(QGroupBox *cat, QComboBox *disp, QComboBox *term, QComboBox *comp, const char *subgrupo);
  void MostraDispositivo();
  void MostraFrequencia();
  void PreenchePontos(QComboBox *combo);
  void PreencheDispositivos(QComboBox *combo);
  void PreencheTerminais(QComboBox *combo, DEVICE *device, int terminal);
  void PreencheComponentes(QComboBox *combo, bool corrente);
  void SelecionaComponente(QComboBox *combo, bool corrente);
  bool FixaComponente(QComboBox *combo);
  void SelecionaPonto(QComboBox *combo, NO *no);
  NO *PontoDoIndice(int indice) const;
  void AjustaTitulos();
  void TrocaDispositivo(QComboBox *disp, QComboBox *term);
  void cmbConexaoChange();
  void GravaConexoes();
  void GravaCorrente(int entrada, QComboBox *disp, QComboBox *term, QComboBox *comp, const char *subgrupo);

  Copia CopiaRele() const;
  void RestauraCopia(const Copia &c);

  RELE *rele_;
  SUBEST *subest_;
  DEVICE *disjuntor_;
  QString tipo_;
  int funcao_;
  bool adicionando_ = false, modificado_ = false, carregando_ = false;
  // Connection flags.
  bool medeDevice_ = false, tp1_ = false, tp2_ = false, tc1_ = false, tc2_ = false, freq_ = false,
       potencia_ = false, gerador_ = false;
  std::vector<NO *> nos_;
  Copia copia_;
  QList<QAbstractButton *> botoes_;
};

#endif
