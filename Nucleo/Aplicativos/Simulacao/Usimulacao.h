// The simulation window base: the options of a time-domain run, their checks and settings, and
// the run control. The full, fast and combined windows derive from it, add their own options and
// choose the thread of a run (CriaThread).
//
// A run: IniciaSimulacao (any run still going is stopped and waited for, the log sink installed,
// the log list and progress reset, the controls disabled), then a LinkGeral bound to the window
// is handed to a new thread, whose binding copies the window's options into it, and the thread
// is started. While it runs the window cannot be closed; the link shows its progress, log records
// and errors (on the GUI thread, the worker waiting). The thread's end handler
// (simulacaoThreadTerminate) puts the window back (FinalizaSimulacao): the next run is proposed
// from the time reached over duracaoPadrao more seconds.
//
// Option fields are checked when they lose the focus; a rejected text is replaced by the value
// held. Placement, log height and the last events file are kept under the simulation section,
// step, tolerance and iteration limit under the kind's sub-section (nomeAplicativo).
//
// Monitoring: the meter chosen in the tree is the run's monitored meter. Its chart holds either
// no series or two: the meter's values times its scale factor (EscalaMedidor) against time, and
// one marker per event that acted. During a run each delivery of snapshots is appended in bulk
// (PlotaEstados) and the chart repainted once; before and after a run the chart shows the
// recorded history, thinned to about one point per pixel of the plot (RedesenhaHistorico). The
// time panel's bar fades from the run colour to the panel's white after a run (TimerFadeOut).
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_USIMULACAO_H
#define NUCLEO_APLICATIVOS_SIMULACAO_USIMULACAO_H

#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"
#include "Nucleo/Aplicativos/Simulacao/Ulink.h"
#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class MEDIDOR;
class QCheckBox;
class QFrame;
class QLabel;
class QAction;
class QLineEdit;
class QModelIndex;
class QMenu;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;
class QTreeWidget;
class TGrafico;
class TframeLoad;
class TwSIMULACAO;

namespace simulacao {

// The link of a run started by a simulation window.
class LinkGeral : public Link
{
public:
  LinkGeral() = default;
  void SetJanela(TwSIMULACAO *j);
  bool Vinculado() override { return janela != nullptr; }

  void Progresso(int ilhas, int status, double t) override;
  void EstadoMedidores(ListaEstados &estados) override;
  void EstadoReles(std::vector<EstadoRele> estados) override;
  void Finalizado(double t, double segundos) override;
  void Erro(const QString &titulo, const QString &mensagem) override;
  void RegistroLog(const LogSimulacao &registro) override;
  void Configura() override;

  // Wall time (ms) the time label and the bar wait between two repaints.
  static constexpr int IntervaloPintura = 30;

private:
  QPointer<TwSIMULACAO> janela;
  QElapsedTimer pintura;
};

} // namespace simulacao

class TwSIMULACAO : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwSIMULACAO(QWidget *dono = nullptr);
  ~TwSIMULACAO() override;

  // The run going on, if any.
  TSimulacaoThread *Thread() const { return threadSimulacao; }
  bool Rodando() const { return threadSimulacao != nullptr; }
  // The constant-impedance threshold a run gets (pu): the spin position / 100 when checked.
  double CargaZcte() const;
  // The scale factor of the meter's plotted values; titulo takes the value axis's title.
  static double EscalaMedidor(MEDIDOR *medidor, QString &titulo);
  // Whole seconds as minutes and seconds, two digits at least each: 4500 gives "75:00".
  static QString TextoDuracao(long long segundos);
  // The stride of the history over n recorded times on a plot `largura` pixels wide.
  static int PassoHistorico(int n, int largura);
  // Text colour of the log row of the index, by its category and its "Nome" column; invalid:
  // the view's own.
  static QColor CorLog(const QModelIndex &linha);
  // The general text of a real: up to 15 significant digits, fixed, or exponent notation (1E-6)
  // below 0.00001 or from 15 integer digits on.
  static QString TextoGeral(double v);
  // The format of the times of a run, from its step: 0.005 gives "0.000", 1 gives "0".
  static QString FormatoTempo(double passo);

  // The settings section of the window's kind.
  QString SecaoTipo() const;

  // Handlers.
  void btnEXECClick();
  void btnEXITClick();
  void btnFecharClick();
  void btnRestaurarClick();
  void btnEventosClick();
  void btnImportarClick();
  void btnLOGClick();
  void btnPLOTClick();
  void edtTfExit();
  void edtDTExit();
  void edtTOLERExit();
  void edtITERSExit();
  void edtVZcteExit();
  void chkVZcteClick();
  void UpDownVZcteClick();
  void chkModelRecalcClick();
  void TreeMedsClick();
  void PageMonitoracaoChange();
  void simulacaoThreadTerminate();
  void TimerFadeOutTimer();
  void ppmMonitorPopup();
  void mnuMonitorSalvarImagemClick();
  void mnuMonitorCopiarImagemClick();
  void mmuMonitorSalvarDadosClick();

  // The options of the window's kind of run, given through the link's setters when it configures
  // the thread; the base window sets none.
  virtual void ConfiguraMetodo(simulacao::Link & /*link*/) {}

  // The window's side of the link's reports (GUI thread).
  void RegistraLog(const simulacao::LogSimulacao &registro);
  virtual void PlotaEstados(simulacao::ListaEstados &estados);

  // The monitoring chart.
  void PreparaGrafico();
  void RemoveSeries();
  void MostraGrafico(bool mostra);
  void AjustaEixosMonitor();
  void AcrescentaPontos(int serie, const std::vector<double> &tempos, double fator,
                        const std::vector<double> &valores);
  void RedesenhaHistorico();
  void MarcaEventos();
  // The colour the time panel's bar shows.
  QColor CorProgresso() const;

  // Controls.
  QWidget *PanelTitulo;
  QLabel *icone, *LabelTitulo;
  QWidget *PanelMonitor, *PanelInfo;
  QLabel *lblTempoProc, *lblDuracao, *lblIlhasAtivas, *lblTotalIlhas;
  TframeLoad *BarraLoad;
  QTabWidget *PageMonitoracao;
  QWidget *TabMtGrafica;
  QSplitter *sptMeds;
  QTreeWidget *TreeMeds;
  QWidget *PanelContainerGraficos;
  QLabel *lblNomeMedidor;
  TGrafico *chartMonitor1;
  QLabel *imgSimulacao;
  QSplitter *splitterLstView;
  QTableView *lstViewLog;
  QWidget *PanelSimulacao;
  QFrame *PanelTempo;
  QWidget *PanelProgress;
  QLabel *lblTempo2, *lblTempoUnid;
  QPushButton *btnImportar, *btnEventos, *btnLOG;
  QTabWidget *PageOpcoes;
  QWidget *TabParametros;
  QLineEdit *edtTo, *edtTf, *edtDT, *edtTOLER, *edtITERS, *edtVZcte;
  QCheckBox *chkVZcte;
  QSpinBox *UpDownVZcte;
  QCheckBox *chkCTAP, *chkLIMT, *chkCREM, *chkPROT, *chkVisLimt, *chkVisTap, *chkModelRecalc;
  QWidget *PanelOpcoes;
  QPushButton *btnPLOT, *btnRestaurar, *btnEXEC, *btnEXIT, *btnFechar;
  QTimer *TimerInfo, *TimerFadeOut;
  QMenu *ppmMonitor;
  QAction *mnuMonitorSalvarImagem, *mnuMonitorCopiarImagem, *mmuMonitorSalvarDados;
  QLabel *lblDT;
  // Laid out in the options tab under the common options, for the subclasses' own.
  QWidget *PanelProprias;

  // The events file dialog's file (full path).
  QString arquivoEventos;

  // Run values and defaults.
  QString nomeAplicativo = QStringLiteral("Aplicativo");
  int modoMonitoracao = 1;
  double fatorMedidor = 1.0;
  std::vector<MEDIDOR *> medidoresMonitorados;
  int ilhasAtivas = 0;
  double tolerancia = 0.0;
  int maxIteracoes = 0;
  double tempoInicial = 0.0, tempoFinal = 0.0, passoTempo = 0.0;
  double toleranciaFinal = 1e-7;
  double duracaoPadrao = 10.0;
  QString formatoTempo = QStringLiteral("0.000");
  double toleranciaPadrao = 0.0002;
  int maxIteracoesPadrao = 20;
  double passoPadrao = 0.005;

  // The bar's colour during a run, the panel's colour, and the fade between them (red, green,
  // blue and their steps per tick).
  QColor corInicial = QColor(215, 228, 242);
  QColor corFinal = Qt::white;
  std::array<double, 3> corAtual{}, passoCor{};

  // The run's link (the thread's) and thread, null between runs.
  simulacao::LinkGeral *linkSimulacao = nullptr;
  std::unique_ptr<simulacao::ListViewAdaptador> adaptadorLog;
  std::unique_ptr<simulacao::ChartAdaptador> adaptadorMonitor;

protected:
  virtual void CarregaConfiguracao(const QString &secao);
  virtual void GravaConfiguracao(const QString &secao);
  virtual void HabilitaControles(bool rodando);
  virtual void IniciaSimulacao();
  virtual void FinalizaSimulacao();
  // The thread of a run, made through TSimulacaoThread::Cria with the link.
  virtual TSimulacaoThread *CriaThread(simulacao::Link *link);

  void CarregaJanela();
  void GravaJanela();
  void ContaIlhas();
  void AtualizaDuracao();

  void FormShow() override;
  void FormClose(int resultado) override;
  bool PodeFechar(int resultado) override;
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  void CriaControles();
  void PintaProgresso(const QColor &cor);
  void AplicaDisposicao();

  QPointer<TSimulacaoThread> threadSimulacao;
  QElapsedTimer relogio;
};

// Opens the graph recorder window on the recorded meters (modal).
void MostraGraficoMedidores(QWidget *dono);

#endif
