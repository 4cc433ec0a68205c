// The protection study window of one generator: its single-line diagram with a symbol per relay
// function on the left and, on the right, the pages "Proteção" (the relays' characteristic
// curves), "Simular" / "Simulando..." / "Resultados" (one simulation) and "Teste da Proteção".
//
// Everything shown is rebuilt from the generator by Atualiza: the topology, the bases, the
// diagram, a new curve chart, the relays and their distribution over the symbols, and the page
// context (configuring, or showing results when the case holds a simulated state). The window
// refreshes at its first show and whenever a modal window it opened closes; the run options are
// reset only at the first show (and by Atualiza(true)).
//
// The protection page: a left click on a relay symbol shows the curves of its relays, a right
// click a menu built for the symbol (view one, include one, edit one, add a relay of its
// function), a double click edits its first relay; the edit button edits the relay shown alone.
// The chart's own menu saves, copies or renames the chart it was opened on and switches between
// per-unit and engineering units.
//
// The scratch folder of the protection test is a private temporary folder, made when first asked
// for and removed with everything in it when the window closes.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_H

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_diagrama.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_geradores.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_teste.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include "Nucleo/Aplicativos/Simulacao/Umonitoracao.h"

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class APCB;
class DEVICE;
class DISTURB;
class FlowLinkQuelvar;
class GRP;
class MEDIDOR;
class NO;
class BARMTO;
class QFrame;
class TFlowThread;
class TSimulacaoThread;
class TframeLoad;
class TwQUELVAR_RESULTADO;
class MODEL;
class PARM;
class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTemporaryDir;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QWidget;
class RELE;
class TGrafico;

namespace quelvar {
class GraficoReles;
class InfoGerador;
} // namespace quelvar

namespace simulacao {
class ChartAdaptador;
class LinkQuelvar;
} // namespace simulacao

// The relay's function sub-model: the direct sub-group of its model named after its type
// ("Fnc#51" for "RL51" and "RL51G", "Fnc#59" for "RL59" and "RL59G"); null when the type has
// none or the model lacks it.
GRP *FuncaoDoRele(RELE *rele);

// The parameter the pickup and time prompts read and write: the function sub-model's, else the
// first of that name in the relay's model.
PARM *ParametroRele(RELE *rele, const char *nome);

// Chart helpers shared by the study's charts.
// The chart a pop-up menu was opened on (AbreMenuGrafico), for one of its items; null otherwise.
TGrafico *GraficoDoMenu(QAction *item);
void AbreMenuGrafico(QMenu *menu, TGrafico *grafico, const QPoint &global);
// "(x, y) = (x, y)" of the axes at the pixel, "# ##0.##", when the chart has a series and the
// pixel lies in its plot area (edges included); empty otherwise.
QString TextoCoordenadas(const TGrafico &grafico, int x, int y);
// Saves the chart's picture as a bitmap where the user says; an error is shown.
void SalvaImagemGrafico(TGrafico *grafico);
void CopiaGrafico(TGrafico *grafico);
void RenomeiaGrafico(TGrafico *grafico);
void RemoveSeries(TGrafico *grafico);
void DefineTituloGrafico(TGrafico *grafico, const QString &texto);
// An empty title hides its axis.
void DefineTitulosEixos(TGrafico *grafico, const QString &x, const QString &y);

class TwQUELVAR : public DialogoBase, public quelvar::JanelaDiagrama
{
  Q_OBJECT

public:
  // Modal results besides Ok and Cancel.
  static constexpr int Fecha = 11;

  // A null generator closes the window as soon as it shows.
  TwQUELVAR(QWidget *dono, DEVICE *gerador);
  ~TwQUELVAR() override;

  // Single-run options.
  struct OpcoesSimulacao
  {
    bool ltcsBloqueados = true, limitadoresDesligados = false, relesBloqueados = false,
         controlesRemotosBloqueados = true, ilhasInstaveis = false;
    double vImpedanciaConstante = 0.0;
    double inicio = 0.0, fim = 10.0, passo = 0.001, tolerancia = 0.0002, iteracoes = 20.0,
           toleranciaFim = 1e-7, tempoFalta = 0.1;
  };

  DEVICE *Gerador = nullptr;
  RELE *ReleSelecionado = nullptr;
  std::vector<RELE *> Reles;
  bool UnidadesReais = false;
  std::unique_ptr<quelvar::InfoGerador> Topologia;
  std::unique_ptr<quelvar::DiagramaRele> Diagrama;
  std::unique_ptr<quelvar::GraficoReles> Curvas;
  std::unique_ptr<DadosGerador> RegistroGerador;
  OpcoesSimulacao Opcoes;
  int CodigoErro = -1;
  int Contexto = 0;
  bool ModoTeste = false;

  // Controls.
  QWidget *PanelTitulo, *PanelDiagrama, *PanelOpcoes, *Paintbox;
  QLabel *LabelTitulo, *icone;
  QScrollArea *scrollDiagrama;
  QToolButton *btnDiagInfo;
  QPushButton *btnFechar, *btnSubstituirGerador;
  QTabWidget *PageContexto;
  QWidget *TabRele, *TabSimular, *TabSimulando, *TabResultados, *TabAnalise;
  // Protection page.
  TGrafico *GraficoProtecao;
  QLabel *lblCaractXY;
  QToolButton *btnProtEditar;
  QPushButton *btnAjudaProtecao;
  QMenu *ppmProtEditar, *ppmReles, *ppmDiagrama, *ppmGrafico;
  QAction *mnuProtEditParm, *mnuProtEditPickup, *mnuProtEditTr, *mnuProtEditRele;
  QAction *mnuEditarGerador, *mnuSubstituirGerador;
  QAction *mnuSalvarGrafico, *mnuCopiarGrafico, *mnuAlterarTituloGrafico, *mnuAlterarVisualizacaoGrafico,
      *mnuMedidasPuGrafico, *mnuEditarRele;
  // Simulation pages.
  QLabel *lblCfgDuracao, *lblCfgPasso, *lblCfgDuracao2, *lblCfgPasso2, *lblTempo2;
  QRadioButton *radMonitorarMedidores, *radMonitorarRx, *radMonitorarNada;
  QTreeWidget *trvMedidores, *lstMonitorReles, *LVPerturbacoes;
  QPushButton *btnIniciarSimulacao, *btnPararSimulacao, *btnEXEC, *btnAjudaSimular;
  QPushButton *btnRelatorioRede, *btnGraficoMedidores, *btnRestaurar;
  QToolButton *btnResultadosExibir;
  QMenu *ppmVisualizarResultados;
  QWidget *PanelResultadosConteudo;

  // ---- Protection test (page "Teste da Proteção") ------------------------------------------
  // The contingencies, each run in turn by "Executar Simulação"; ContingenciaAtual is the one a
  // run of all simulates next (its row is the selected one).
  simulacao::ListaContingencias Contingencias;
  unsigned ContingenciaAtual = 0;
  QToolBar *tbarMain;
  QAction *actInserirPerturbacao, *actAbrirArquivoPerturbacao, *actSalvarPerturbacao, *actEditarPerturbacao,
      *actAbrirGabaritoPerturbacao, *actExcluirPerturbacao, *actExcluirTudoPerturbacao, *actSimularTodos;
  QMenu *ppmListView;
  QAction *mnuEditarEventos, *mnuEditarGabarito, *mnuDeletar;
  QWidget *pnlBotoes;
  QPushButton *btnAjudaTesteDaProtecao, *btnCfgDuracao2, *btnCfgPasso2;

  void AtualizarListaContingencias();
  // The selected row (the contingency's index); -1 when none is.
  int ContingenciaSelecionada() const;
  void InserirContingencia();
  void EditarEventos(int indice);
  void EditarGabarito(int indice);
  void RenomearContingencia(int indice);
  void ExcluirContingencia(int indice);
  void ExcluirContingencias();
  void actExcluirPerturbacaoExecute();
  void actExcluirTudoPerturbacaoExecute();
  void actAbrirArquivoPerturbacaoExecute();
  void tbtnSalvarClick();
  // The reload between two contingencies: the network written when the run of all started is read
  // into a new one, the event lists (contingencies' and the case's) are carried across through
  // scratch files, and only once all of it was read is the old network replaced and the window
  // rebuilt on the generator of the same name. False, with a box and nothing replaced, on failure.
  bool SimularContingencias();
  // Writes the network as it stands as the basis every contingency of a run starts from.
  bool GravaCasoBase();
  // The run of all: every contingency from ContingenciaAtual on, each through the single run with
  // its own events standing in for the case's, its simulated response recorded and the basis
  // reloaded after it; the report closes the run.
  void actSimularTodosExecute();
  bool SimulandoContingencias() const { return rodandoTodos_; }

  // Refresh cycle.
  void Atualiza(bool opcoes);
  void CarregaTopologia();
  void CriaDiagrama();
  void CarregaReles();
  void DistribuiReles();
  void LimpaEstudo();
  void SubstituiGerador();
  RELE *AdicionaRele(int funcao);
  void MostraContexto();
  void OpcoesPadrao();
  void OpcoesPadraoTeste();
  // The scratch folder of the protection test, made at the first call.
  QString PastaTemporaria();

  // Protection page.
  int IndiceRele(RELE *rele) const;
  void EscolheRele(int indice, QObject *origem = nullptr);
  void MostraRele(int indice);
  void MostraReles(quelvar::SimboloRele *simbolo);
  void IncluiRele(int indice);
  void OcultaEditarProtecao();
  void LimpaGraficoProtecao();
  void EditaRele(RELE *rele);
  void EditaFuncaoRele(RELE *rele, GRP *funcao);
  void EditaGerador();
  void EditaParametroRele(RELE *rele, const char *nome, double atual, const QString &rotulo, const QString &titulo);
  QAction *AdicionaItemNovoRele(QMenu *menu, const QString &tipo);
  void MontaMenuReles(QMenu *menu, quelvar::SimboloRele *simbolo);
  void ppmProtEditarPopup();
  void ppmGraficoPopup();

  // Diagram calls.
  void SimboloReleSelecionado(quelvar::SimboloRele *s) override;
  void MenuSimboloRele(quelvar::SimboloRele *s) override;
  void SimboloReleDuploClique(quelvar::SimboloRele *s) override;
  void GeradorSelecionado() override;
  void MenuGerador() override;
  void GeradorDuploClique() override;
  void MenuDiagrama() override;

  // Handlers.
  void PageContextoChange();
  void TabSimularShow();
  void TabSimulandoShow();
  void TabResultadosShow();
  void TabAnaliseShow();
  void btnFecharClick();
  void btnRestaurarClick();
  void btnDiagInfoClick();
  QString TextoBases() const;
  void mnuReleVisualizarClick(QAction *item);
  void mnuReleIncluirClick(QAction *item);
  void mnuReleEditarClick(QAction *item);
  void mnuReleAdicionarClick(QAction *item);
  void mnuProtEditParmClick();
  void mnuProtEditPickupClick();
  void mnuProtEditTrClick();
  void mnuProtEditReleClick();
  void mnuEditarReleClick();
  void mnuSalvarGraficoClick(QAction *item);
  void mnuCopiarGraficoClick(QAction *item);
  void mnuAlterarTituloGraficoClick(QAction *item);
  void mnuMedidasPuGraficoClick();

  // ---- Single simulation ------------------------------------------------------------------
  // How one run is started and how its end is told. The caller sets ModoTeste (a protection test)
  // or clears it, then calls IniciarRodada(): false means nothing started (the monitoring choice
  // lacks meters; a box told why). Otherwise the page "Simulando..." shows, the load flow runs in
  // a worker and, once it converged, the dynamic run in another; the window's controls stay
  // usable (the workers report on the GUI thread). Signals, all emitted on the GUI thread:
  //   dinamicaIniciando()                   just before the dynamic worker starts (EventosAtuais
  //                                         is what it will run: swap a contingency's list in here),
  //   dinamicaTerminada(resultado, parada)  as soon as the dynamic worker ended (0 normal, 1 a step
  //                                         did not converge, 2 diverged; parada: "Parar Simulação"
  //                                         was pressed): swap lists back here,
  //   rodadaTerminada(codigo)               once at every end of a run, after the window switched to
  //                                         its results: codigo is CodigoErro, -1 for a run that
  //                                         ended normally (every dynamic end while ModoTeste is
  //                                         set counts as normal, as with the end of the time),
  //                                         1..3 a failed load flow (no dynamic run), 4..5 a failed
  //                                         dynamic run. The relays' state changes of the run are in
  //                                         EstadosReles, in time order (relay, time, state code:
  //                                         1 normal, 2 picked up, 3 alarm, 4 operated).
  // A model activation that fails ("LFLOW" or "DYNAMIC") or a chart preparation that refuses the
  // times ends the run with CodigoErro 8 (Contexto back to 0, the start enabled again) and
  // rodadaTerminada(8) is emitted all the same.
  int Monitoracao = 0;  // 0 none, 1 a meter, 2 the impedance seen by a relay
  std::vector<MEDIDOR *> MedidoresGerador, MedidoresMonitorados, MedidoresRx;
  RELE *ReleImpedancia = nullptr;
  std::array<double, 3> CirculoRx{0.0, 0.0, 0.0};  // reach, centre R, centre X
  std::vector<QPointF> PontosRx;
  std::unique_ptr<simulacao::ChartAdaptador> Adaptador;
  std::vector<simulacao::EstadoRele> EstadosReles, EstadosRelesAtuais;
  int EventoEscolhido = -1;
  std::vector<int> TiposEvento;
  // The run's workers and links while they live (the threads delete themselves and their links).
  FlowLinkQuelvar *LinkFluxo = nullptr;
  TFlowThread *ThreadFluxo = nullptr;
  simulacao::LinkQuelvar *LinkSimulacao = nullptr;
  TSimulacaoThread *ThreadSimulacao = nullptr;
  TwQUELVAR_RESULTADO *FormResultado = nullptr;

  QWidget *bgpEventos, *PanelSelMedidor, *PanelTempo;
  QButtonGroup *grpEventos;
  QFrame *PanelProgress;
  QLabel *lblEscolherMedidores;
  QPushButton *btnCfgDuracao, *btnCfgPasso;
  TframeLoad *BarraLoad;
  TGrafico *GraficoMonitor;
  QAction *mnuVisualizarResultadosGrafico, *mnuVisualizarResultadosEventos, *mnuVisualizarResultadosReles;

  void MontaBotoesEventos();
  void AdicionaBotaoEvento(const QString &texto, int tipo);
  void AdicionaBotaoCurtoPonto(NO *no, int tipo);
  int AdicionaBotaoCurtoBarramento(BARMTO *barramento);
  void bgpEventosButtonClicked(QObject *origem, int indice);
  void AplicaEscolhaEvento();
  void LimpaEscolhaEvento();
  void LimpaEventosAtuais();
  void AdicionaCurto(NO *no);
  APCB *CriaCurto(NO *no, bool edita);
  void AdicionaEvento(DISTURB *evento);
  void ImportaEventos();
  void DefineEventosUsuario();
  // The prompt's number (its absolute value); the current value when cancelled, not a number, or
  // not above zero (a box says so).
  double PerguntaValor(const QString &rotulo, const QString &titulo, double atual);
  void btnCfgDuracaoClick();
  void btnCfgPassoClick();
  void btnIniciarSimulacaoClick();
  void btnPararSimulacaoClick();
  bool IniciarRodada();
  void IniciarFluxo();
  void FalhaFluxo(int resultado);
  void IniciarSimulacaoProtecao();
  // Time label and bar; repainted at most every 30 ms unless forced (the final time).
  void MostraProgresso(double t, bool forca = false);
  void RecebeEstadosReles(const std::vector<simulacao::EstadoRele> &relato);
  void RegistraEstadosReles(const std::vector<simulacao::EstadoRele> &estados);
  void MostraEstadoRele(const simulacao::EstadoRele &estado);
  void AtualizaSimboloRele(const simulacao::EstadoRele &estado);
  void threadTerminateFlow(TFlowThread *thread);
  void threadTerminateSimulador(TSimulacaoThread *thread);
  void FimSimulacao();
  void FalhaSimulacao(int resultado);
  void FinalizaComErro(int codigo);
  // Forgets the last run's records (relay states, impedance points, live list, live chart).
  void LimpaSimulacao();
  // A run that could not start (model activation, chart preparation): back to the choice.
  void FalhaInicio();
  // The page "Simular" as it shows: labels, the chosen event marked, the meter tree.
  void AtualizaPaginaSimular();

  // Monitoring.
  void radMonitorarMedidoresClick();
  void radMonitorarRxClick();
  void radMonitorarNadaClick();
  void trvMedidoresChange();
  void MontaArvoreMedidores();
  bool EscolheMedidoresRx();
  void UsaMedidoresRx();
  void LeCirculoRx();
  // Raises threx::SimConfigException when the times do not suit the meter chart.
  void ConfiguraGraficoMonitor();
  void RecebeEstadosMedidores(simulacao::ListaEstados &estados);
  void DesenhaExtrasRx(TGrafico *grafico, QPainter &canvas);
  // The results page of the present mode: the error page after a failed run, else the page
  // chosen in the menu.
  void MostraResultados();

signals:
  void dinamicaIniciando();
  void dinamicaTerminada(int resultado, bool parada);
  void rodadaTerminada(int codigo);

protected:
  void FormShow() override;
  void FormClose(int resultado) override;

private:
  void MontaTabRele();
  void MontaTabSimular();
  void MontaTabSimulando();
  void MontaTabResultados();
  void MontaTabAnalise();
  // Runs a modal child and refreshes afterwards, unless a run is under way.
  int ExecutaFilho(QDialog &filho);
  void Reativa();
  void MostraPagina(QWidget *pagina, bool visivel);

  void MontaSimulacao();
  void FimRodada();
  // Stops a run under way and waits for its workers, without their end handlers (closing).
  void ParaRodada();

  bool mostrada_ = false;
  QElapsedTimer pinturaProgresso_;
  std::unique_ptr<QTemporaryDir> pasta_;
  // The basis of the run of all under way (empty when none is).
  QString casoBase_;
  void IniciaContingencia();
  void TrocaEventosContingencia();
  void ContingenciaIniciando();
  void ContingenciaTerminada(int resultado, bool parada);
  void RodadaContingenciaTerminada();
  void ProximaContingencia();
  void FimTeste();
  bool rodandoTodos_ = false;
  bool dinamicaRodou_ = false;
  bool paradaPedida_ = false;
  // The worker of the contingency's dynamic run: the reload waits until it is gone.
  QPointer<QObject> threadContingencia_;
  // While a contingency's list stands in for the case's, gives it back should the window go.
  AoSair eventosTrocados_;
};

#endif
