// "Curto-Circuito": faults of one type through one impedance at every bus, at a selection of buses
// or (fault at a point of a line) at one bus made on a line, computed in a worker, and their
// currents and voltages with the neighbourhood of the fault row that has the focus.
//
// The window builds its SHORTCKT (app) on SistemaAtual when it is shown and reuses it for every
// run: the network is assembled and factorised once. A run hands the faults to TSHORTCKTThread;
// after each fault the worker waits while the GUI thread turns the application's results into one
// STFault; the end handler sorts the records and gives the fault tree its rows. A bus the engine
// refuses gets no record and the end of the run names it; an engine error ends the worker, keeping
// the records made so far, and its text is shown at the end.
//
// Nothing locks: every handler that would change app, the network, the selection or the options
// first pauses the worker and asks the stop question (ConfirmaInterrupcao). Yes stops it and waits,
// serving its calls, until its end handler ran; No lets it go on. The time the question is open is
// left out of the remaining and calculation times.
//
// When a fault row gets the focus, the buses within NiveisVizinhanca levels (breadth first through
// series devices) are found, the fault is applied once more on the GUI thread with the states of
// those buses and their devices written (and of the buses their devices read), they are read into
// STVolt and STCircuit records, and those states are restored: the cost follows the listing's size.
// Focus changes are coalesced: the rebuild runs once for the row where the focus rests.
//
// The three trees are models over the window's lists; a unit switch repaints them, a header click
// sorts the list itself. Records hold per-unit values (unit 1000 of the engine), kV and degrees.
//
// Fault at a point of a line (tab "Em Linha de Transmissão": DivideLinha, RestauraLinha) is in
// Ushortckt_linha; the text report in Ushortckt_relatorio, the spreadsheet in Ushortckt_planilha.
#ifndef NUCLEO_APLICATIVOS_SHORTCKT_USHORTCKT_H
#define NUCLEO_APLICATIVOS_SHORTCKT_USHORTCKT_H

#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "utils/values/monofas.h"

#include <QColor>
#include <QModelIndex>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class BARRA;
class DEVICE;
class LT;
class MODEL;
class QSlider;
class SUBEST;
class SERIE;
class SHUNT;
class SHORTCKT;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class QWidget;
class TSHORTCKTThread;
namespace xlsx {
class Workbook;
}

using Componentes = std::array<double, 6>;  // phases a, b, c, then sequences +, -, 0

// One faulted bus of a run.
struct STFault
{
  int Indice = 0;  // position of the bus in BarrasSelecionadas
  int Modelo = 1;  // phase model: 1 positive sequence, 2 sequences, 3 phases
  int Numero = 0;
  QString Nos, Nome, Subestacao, Area, Empresa;
  Componentes VPre{}, AngVPre{}, VFalta{}, AngVFalta{}, IFalta{}, AngIFalta{};
  double ICurto = 0.0;
  double Vnom = 0.0;  // kV
};

// One bus of the neighbourhood of a fault.
struct STVolt
{
  int Modelo = 1;
  int Numero = 0;
  QString Nos, Nome, Subestacao, Area, Empresa;
  Componentes VPre{}, AngVPre{}, VFalta{}, AngVFalta{};
  double R1 = 0.0, R2 = 0.0, R0 = 0.0, X1 = 0.0, X2 = 0.0, X0 = 0.0;
  double Vnom = 0.0;
  bool Faltosa = false;
};

// One device at a bus of the neighbourhood. A one-terminal device fills only the "02" side.
struct STCircuit
{
  int Tipo = -1;  // 1 LT, 2 RAMAL, 3 TRANSF, 4 OLTC, 5 DISP_SER, 6 GERADOR ... 12 DISP_SHT; -1 other
  int Modelo = 1;
  int Circuito = 0;
  QString Nome, Empresa;
  int Numero01 = 0;
  QString Nome01, Subestacao01, Area01;
  int Numero02 = 0;
  QString Nome02, Subestacao02, Area02;
  Componentes I01{}, AngI01{}, I02{}, AngI02{};
  double Vnom01 = 0.0, Vnom02 = 0.0;
  bool Serie = false;
};

// Process-wide choices of the short-circuit window: they outlive it.
namespace curto {

enum Defeito { ABCT, AT, BT, CT, ABT, BCT, CAT, AB, BC, CA, NumeroDefeitos };

extern int TipoDefeito;
extern bool CorrentePu, TensaoPu, PotenciaPu;
extern const char *const NomeComponente[6];
extern const char *const NomeDefeito[NumeroDefeitos];
// The component a root row shows for each fault type.
extern const int ComponenteDefeito[NumeroDefeitos];
inline int ComponenteAtual() { return ComponenteDefeito[TipoDefeito]; }

// Degrees of a phasor; 0 when its magnitude is below 1e-4 (or not a number) or it is exactly 0.
double Angulo(complex v);
// The angle turned by 180 degrees into (-180, 180]: a current seen from the other side.
double AnguloOposto(complex v);

QString UnidadeTensao();
QString UnidadeCorrente();
QString UnidadePotencia();
// Per-unit values shown in the present units; vnom in kV; fase for phases a, b, c.
QString FormataTensao(double valor, double vnom, bool fase);
QString FormataAngulo(double graus);
QString FormataCorrente(double valor, double vnom);
QString FormataPotencia(double valor);

// Impedances of one fault at the star point (zterra) and in phases a, b, c for a fault type.
struct Impedancias
{
  complex terra = 0.0;
  complex fase[3] = {0.0, 0.0, 0.0};
};
Impedancias ImpedanciasDefeito(int tipo, complex zdefeito);

struct ContextoRelatorio;

// Appends to lista (which starts with bf) every bus within niveis steps of bf through series
// devices, level by level; niveis 0 appends nothing. An end without bus is skipped.
void BuscaVizinhas(BARRA *bf, std::vector<BARRA *> &lista, int niveis);

// Kind code of a device for the circuit records and images.
int TipoCircuito(DEVICE *dispositivo);

} // namespace curto

class TwSHORTCKT : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwSHORTCKT(QWidget *dono = nullptr);
  ~TwSHORTCKT() override;

  static constexpr int Largura = 944, Altura = 562;
  static constexpr int AlturaIndividual = 220;

  // Life cycle, run and stop.
  void CriaAplicativo();
  bool ConfirmaInterrupcao();
  void LimpaResultados();
  void HabilitaSalvar(bool habilita);
  void ActionListUpdate();
  void actExecuteExecute();
  // The worker's end handler (GUI thread).
  void FimCalculo();

  // Fault at a point of a line: the network split at dist (0 to 1) of ltcc, the fault bus then
  // the only bus selected; false, with the network as it was, when the split is refused or fails.
  bool DivideLinha(double dist);
  // Undoes the split, whole or partial; nothing when the line is not split.
  void RestauraLinha();
  // Copies the listed parameters not set by an expression between two models of one kind.
  static void CopiaParametros(MODEL *de, MODEL *para);
  // The line page: the picker, the line it chose (null: none; a line not of the pi model is
  // refused with its message), the distance and the save of the split network.
  void btnSelLineClick();
  void DefineLinha(LT *linha);
  void tkbDistanciaChange(int posicao);
  void btnSaveSysClick();
  static constexpr int TERM01 = 1, TERM02 = 2;
  LT *LinhaEscolhida() const { return ltcc; }
  LT *LinhaAuxiliar(int k) const { return ltaux[size_t(k)]; }
  int Divisao() const { return PosicaoDivisao; }
  char ChaveTerminal(int k) const { return chaveterm[size_t(k)]; }
  // Text (1) and spreadsheet (2) reports of the results: asks for the file, writes it, tells.
  void SalvaRelatorio(int tipo);
  // The text report into arquivo: the error text, empty when written.
  QString GravaTexto(const QString &arquivo) const;
  curto::ContextoRelatorio ContextoDoRelatorio() const;
  // The spreadsheet report into arquivo: the library's result, 0 when written. The sheets of the
  // neighbourhood are written only while a fault row's neighbourhood is shown.
  int GravaPlanilha(const QString &arquivo) const;
  void PlanilhaFaltas(xlsx::Workbook &planilha) const;
  void PlanilhaTensoes(xlsx::Workbook &planilha) const;
  void PlanilhaContribuicoes(xlsx::Workbook &planilha) const;

  // Options.
  void radFaultClick(int tag);
  void radAllBusClick();
  void radSelBusClick();
  void btnSelBusClick();
  void chkImpedanciaDefeitoClick();
  bool edtImpedanciaEnter();
  void edtImpedanciaExit(QLineEdit *edt);
  void pgcDefeitoChange();

  // Records.
  void PreencheFalta(STFault &r, BARRA *barra) const;
  void PreencheTensoesPreFalta(STVolt &r, BARRA *barra) const;
  void PreencheTensoesFalta(STVolt &r, BARRA *barra) const;
  void PreencheCircuitoShunt(SHUNT *d);
  void PreencheCircuitoSerie(SERIE *d);

  // Views.
  void AtualizaTitulosFaltas();
  void AtualizaTitulosTensoes();
  void AtualizaTitulosCircuitos();
  void LimpaFaltas();
  void LimpaTensoes();
  void LimpaCircuitos();
  // Sort comparisons of the present sort column and direction: negative, 0 or positive.
  int ComparaFaltas(const STFault &a, const STFault &b) const;
  int ComparaTensoes(const STVolt &a, const STVolt &b) const;
  int ComparaCircuitos(const STCircuit &a, const STCircuit &b) const;
  // Header clicks of the three trees.
  void OrdenaFaltas(int coluna);
  void OrdenaTensoes(int coluna);
  void OrdenaCircuitos(int coluna);
  // Neighbourhood of the fault row (or one of its component rows); an invalid index does nothing.
  void ArvoreFaltasFocusChanged(const QModelIndex &linha);
  // The selected row of the fault tree, invalid when none.
  QModelIndex LinhaFaltaSelecionada() const;
  void ppmUnidadesPopup();
  void mnuRelatClick();
  void mnuShowLevelClick(int tag);
  void Configura();
  // Cell text and colour (invalid: normal) of the trees, as their models show them.
  QString TextoFalta(int r, int filho, int coluna) const;
  QString TextoTensao(int r, int filho, int coluna) const;
  QString TextoCircuito(int r, int filho, int coluna) const;
  // Blue under Vmin, red above Vmax (per unit), for columns 4 and 6 when SinalizaLimites.
  QColor CorTensao(const Componentes &vpre, const Componentes &vfalta, int filho, int coluna) const;

  // The process-wide sort state of the three trees.
  static int ColunaOrdenacaoFaltas, ColunaOrdenacaoTensoes, ColunaOrdenacaoCircuitos;
  static bool DecrescenteFaltas, DecrescenteTensoes, DecrescenteCircuitos;

  SHORTCKT *Aplicativo() const { return app.get(); }
  TSHORTCKTThread *Calculo() const { return Thread; }
  bool Rodando() const { return Executando; }
  bool Calculou() const { return Calculado; }
  const std::vector<BARRA *> &Selecionadas() const { return BarrasSelecionadas; }
  const std::vector<STFault> &Faltas() const { return ListaFaltas; }
  const std::vector<STVolt> &Tensoes() const { return ListaTensoes; }
  const std::vector<STCircuit> &Circuitos() const { return ListaCircuitos; }
  const std::vector<BARRA *> &Recusadas() const { return recusadas_; }
  curto::Impedancias ImpedanciasRun() const { return {Zterra, {Zfase[0], Zfase[1], Zfase[2]}}; }

  // Settings shown here and edited by the settings dialog.
  bool SinalizaLimites = true;
  double Vmax = 1.2, Vmin = 0.8;
  int NiveisVizinhanca = 2;

  // Controls.
  QWidget *pnlApp, *pnlContent, *pnlAll, *pnlBotoesAcao;
  QLabel *imgFault;
  std::array<QRadioButton *, curto::NumeroDefeitos> radDefeito;
  QTabWidget *pgcDefeito;
  QWidget *tabBus, *tabLine;
  QRadioButton *radAllBus, *radSelBus;
  QToolButton *btnSelBus;
  QLabel *lblSelBus;
  QCheckBox *chkTensoesPreFalta, *chkImpedanciaDefeito;
  QLineEdit *edtImpedanciaReal, *edtImpedanciaImag;
  QLabel *lblImpedanciaImag, *lblImpedanciaPu;
  QPushButton *btnExec, *btnSaveTXT, *btnSaveXLS, *btnClose, *btnHelp, *btnRelatCOnfig;
  QAction *actExecute;
  QSplitter *splContent;
  QTabWidget *pgIndividual;
  QWidget *tabIndivVolt, *tabIndivCircuit;
  QStatusBar *stbShortCkt;
  std::array<QLabel *, 4> stbPainel;
  QProgressBar *BarraProgresso;
  QTreeView *ArvoreFaltas, *ArvoreTensoes, *ArvoreCircuitos;
  QMenu *ppmUnidades;
  QAction *mnuRelatIpu, *mnuRelatIA, *mnuRelatVpu, *mnuRelatVkV, *mnuRelatSpu, *mnuRelatSMVA;
  QMenu *mnuShowContrib;
  QAction *mnuRelatConfigurar, *mnuSaveTXT, *mnuSaveXLS;
  QLabel *Label1, *lblSelLine, *lblSub01, *lblSub02, *lblDistancia, *lblBus01, *lblBus02;
  QToolButton *btnSelLine;
  QWidget *ptbLine;
  QSlider *tkbDistancia;
  QPushButton *btnSaveSys;

protected:
  void FormShow() override;
  bool PodeFechar(int resultado) override;
  void FormClose(int resultado) override;
  bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
  friend class TSHORTCKTThread;
  class ModeloArvore;
  struct CabecalhoPlanilhaCurto;
  CabecalhoPlanilhaCurto CabecalhoDaPlanilha() const;

  void CriaArvoreFaltas();
  void CriaPaginaLinha();
  // RestauraLinha without its message: the engine's error text, empty when all went well.
  QString DesfazDivisao();
  void CriaArvoreTensoes();
  void CriaArvoreCircuitos();
  void CriaPopup();
  void LeConfiguracao();
  void GravaConfiguracao();
  // Every bus of app in solution order.
  std::vector<BARRA *> BarrasDoAplicativo() const;
  void AtualizaProgresso(STFault &&r, BARRA *barra, bool recusada);
  void DefineImpedancias();

  std::unique_ptr<SHORTCKT> app;
  std::vector<BARRA *> BarrasSelecionadas;
  LT *ltcc = nullptr;
  std::array<char, 3> chaveterm{'N', 'N', 'N'};
  std::array<LT *, 3> ltaux{};
  // While split: the fault substation and, per end, whether a breaker was inserted there.
  SUBEST *subfalta_ = nullptr;
  std::array<bool, 3> inserida_{};
  QPointer<TSHORTCKTThread> Thread;
  bool Executando = false;
  bool Calculado = false;
  int PosicaoDivisao = 0;
  double InstanteCalculo = 0.0;
  complex Zfase[3] = {0.0, 0.0, 0.0};
  complex Zterra = 0.0;
  complex Zdefeito = 0.0;

  std::vector<STFault> ListaFaltas;
  std::vector<STVolt> ListaTensoes;
  std::vector<STCircuit> ListaCircuitos;
  std::vector<BARRA *> recusadas_;
  ModeloArvore *modeloFaltas_ = nullptr;
  ModeloArvore *modeloTensoes_ = nullptr;
  ModeloArvore *modeloCircuitos_ = nullptr;
  // The fault row whose neighbourhood waits for the coalesced rebuild.
  QTimer *foco_ = nullptr;
  QPersistentModelIndex linhaFoco_;
  bool perguntando_ = false;
  // Milliseconds the stop question was open during the present run.
  long long pausado_ = 0;
};

// The worker of one run: one fault per bus of BarrasSelecionadas, each record filled in the GUI
// thread before the next fault. inicio and fim: the steady clock in milliseconds.
class TSHORTCKTThread : public TrabalhadorBase
{
  Q_OBJECT

public:
  explicit TSHORTCKTThread(TwSHORTCKT *janela);

  TwSHORTCKT *janela;
  std::atomic<long long> inicio{0}, fim{0};
  // Faults computed so far (GUI thread: those recorded or refused).
  int Feitas() const { return feitas_; }

protected:
  void Executa() override;
  void Terminou() override;

private:
  // The run's inputs, fixed when it is made.
  std::vector<BARRA *> barras_;
  SHORTCKT *app_;
  curto::Impedancias z_;
  std::atomic<int> feitas_{0};
};

#endif
