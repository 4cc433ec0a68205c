// "Simulação Dinâmica Combinada": the fast simulation window with the options of the combined
// simulation: method macros (a time and "Completa" or "Rápida"), automatic switching, and a step
// for the complete method. Runs are TCombinadaThread, which takes none of these options and
// advances as a fast run; the window keeps them, stores the complete step beside the fast
// window's settings ("Rapida") and logs the processing time of each run in its list.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UCOMBINADA_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UCOMBINADA_H

#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"

#include <QElapsedTimer>

class QComboBox;
class QTreeWidget;

class TwCOMBINADA : public TwFASTSIM
{
  Q_OBJECT

public:
  explicit TwCOMBINADA(QWidget *dono = nullptr);

  void chkAlternarAutoClick();
  void btnAddMacroClick();
  void lstMacroClick();
  void btnRemMacroClick();
  void edtTempoMacroExit();
  void edtDTempoCompletaExit();
  // Orders macro rows by the value of their times.
  static int lstMacroCompare(const QString &tempo1, const QString &tempo2);

  QLabel *lblAppSimulacaoTitulo, *lblAppSimulacao;
  QLabel *Label1, *Label5;
  QLineEdit *edtDTempoCompleta;
  QWidget *TabAlternar;
  QCheckBox *chkAlternarAuto;
  QLineEdit *edtTempoMacro;
  QComboBox *cmbTipoMacro;
  QPushButton *btnAddMacro, *btnRemMacro;
  QTreeWidget *lstMacro;

  double dtempoCompleta = 0.005;
  double dtempoCompletaPadrao = 0.005;
  bool AlternarAuto = true;
  // Wall time from the start of the last run to its end (s).
  double TempoProcessamento = 0.0;

protected:
  void CarregaConfiguracao(const QString &secao) override;
  void GravaConfiguracao(const QString &secao) override;
  void HabilitaControles(bool rodando) override;
  void IniciaSimulacao() override;
  void FinalizaSimulacao() override;
  TSimulacaoThread *CriaThread(simulacao::Link *link) override;
  void FormShow() override;
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  QElapsedTimer InicioProcessamento;
};

#endif
