// "Análise Probabilística (Monte Carlo)": a study on the open case in which chosen parameters of
// the static models of loads and generators are multiplied, case after case, by random
// multipliers; each case is solved by a load flow and, optionally, a dynamic simulation over the
// study's events, and the draws, the status of each case and the samples of chosen meters go to a
// workbook.
//
// The study is an XML document the window owns (DocEstudo): every control writes into it as soon
// as it changes, "Salvar" writes it, "Abrir" replaces it. The window keeps a copy of the open case
// (DocSistema) taken when it is created; every case of a run is a network of its own rebuilt from
// that copy, so the open case is never touched.
//
// A run is the worker TMONTECARLOThread. It gets everything it needs of the window (the study, the
// case copy, the number of entries, the results path, the seed) before it starts and reaches the
// window only through calls into the GUI thread. The engine's message hooks stay detached from its
// creation until its end handler, on the GUI thread, writes the workbook and puts them back.
// "Parar" (or closing the frame) pauses the worker at its next check while the question is open;
// Yes lets it finish the case in progress, whose results are written with the others.
//
// Multipliers: a 40-step Metropolis chain from 1.0 per entry and case, with MT19937 uniforms and
// Box-Muller normal proposals; one seed, one case and one study give the same workbook.
#ifndef NUCLEO_APLICATIVOS_MONTECARLO_UMONTECARLO_H
#define NUCLEO_APLICATIVOS_MONTECARLO_UMONTECARLO_H

#include "Nucleo/Export/Xlsx.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "utils/global.h"

#include <QColor>
#include <QString>

#include <pugixml.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class DEVICE;
class EVENTS;
class MODEL;
class SEE;
class TMONTECARLOThread;

// A distribution of the multipliers: its name and the names of its two parameters, by the study's
// PDF index (0 to 6); any other index gives "???".
struct DistribuicaoMC
{
  const char *nome, *parametro1, *parametro2;
};
const DistribuicaoMC &Distribuicao(int indice);
inline constexpr int NumeroDistribuicoes = 7;

// Elapsed or remaining seconds as "hh'h' mm'm' ss's'", whole hours beyond a day.
QString TempoDecorrido(double segundos);

// The state of one MT19937 generator and its kept normal deviate.
struct GeradorMT
{
  std::uint32_t estado[624] = {};
  int posicao = 624;
  bool reserva = false;
  double valorReserva = 0.0;
};

class TwMONTECARLO : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwMONTECARLO(QWidget *dono = nullptr);
  ~TwMONTECARLO() override;

  static constexpr int MaxMedidores = 500;
  // The results sheet's limits: steps of one simulation, drawn cases.
  static constexpr double MaxPassos = 16382;
  static constexpr int MaxCasos = 1048569;
  static constexpr int ResultadoFechar = 11;

  // Opens a file with the program the desktop associates with it; tests replace it.
  static std::function<void(const QString &)> AbreNoPrograma;

  pugi::xml_document DocSistema;
  pugi::xml_document DocEstudo;
  std::unique_ptr<MODEL> ModeloSelecionado;
  bool Executando = false;
  std::unique_ptr<TMONTECARLOThread> Thread;

  // The device of that name in the substation of that name of the open case; null when either is
  // missing.
  static DEVICE *BuscaDispositivo(const QString &dispositivo, const QString &subestacao);

  // The study.
  static void EstudoPadrao(pugi::xml_node raiz);
  bool CarregaEstudo(pugi::xml_node raiz);
  bool AbreEstudo(const QString &caminho);
  bool GravaEstudo(const QString &caminho);
  // The results file the window shows (the full path).
  QString ArquivoResultados() const { return arquivoResultados_; }

  // Handlers.
  void btnOpenClick();
  void btnSaveClick();
  void btnExecClick();
  void btnStopClick();
  void btnAddDeviceClick();
  void btnRemoveDeviceClick();
  void lsvDeviceSelectItem(QTreeWidgetItem *item, bool selecionado);
  void cmbParameterChange();
  void cmbPDFChange();
  void edtPDFparm1Exit();
  void edtPDFparm2Exit();
  void btnAddMedidorClick();
  void btnRemoveMedidorClick();
  void edtNumCasesExit();
  void chkDynSimClick();
  void chkShowLogClick();
  void cmbTensChange();
  void edtFTolConvgExit();
  void edtFMaxItersExit();
  void chkFCTAPClick();
  void chkFLIMTClick();
  void chkFCREMClick();
  void edtEndTimeExit();
  void edtTimeStepExit();
  void edtDTolConvgExit();
  void edtDMaxItersExit();
  void btnEventosClick();
  void sbtOUTFileClick();
  void btnOutShowClick();

  // "Executar" with the seed of the multipliers (btnExecClick passes the calendar time in
  // seconds): false when a check refused the run.
  bool Executa(std::uint32_t semente);
  bool ConfirmaInterrupcao();
  // The window closes only when idle, after the stop question during a run.
  bool PodeFechar(int resultado) override;
  void HabilitaControles();
  void DesabilitaControles();

  // The log.
  void AdicionaLog(const QString &texto, const QColor &cor);
  void AdicionaLinha(const QString &linha, const QColor &cor) { AdicionaLog(linha + '\n', cor); }
  // The second and third status panels.
  QString Status(int painel) const;
  void DefineStatus(int painel, const QString &texto);

  QWidget *pnlBar, *pnlMain;
  QPushButton *btnOpen, *btnSave, *btnExec, *btnStop, *btnHelp, *btnClose;
  QGroupBox *grbDevices, *grbMedd, *grbOptions, *grbSort;
  QPushButton *btnAddDevice, *btnRemoveDevice, *btnAddMedidor, *btnRemoveMedidor;
  QTreeWidget *lsvDevice, *lsvMedidor;
  QWidget *pnlDevice;
  QComboBox *cmbParameter, *cmbPDF, *cmbTens;
  QLineEdit *edtInitVal, *edtPDFparm1, *edtPDFparm2;
  QLabel *lblPDFparm1, *lblPDFparm2, *lblFileName;
  QLineEdit *edtNumCases, *edtFTolConvg, *edtFMaxIters, *edtEndTime, *edtTimeStep, *edtDTolConvg,
      *edtDMaxIters;
  QCheckBox *chkDynSim, *chkShowLog, *chkFCTAP, *chkFLIMT, *chkFCREM;
  QTabWidget *pgcOptions;
  QWidget *tbsFlow, *tbsDynamic;
  QPushButton *btnOutFile, *btnOutShow, *btnEventos;
  QTextEdit *redLog;
  QStatusBar *stbMain;
  QLabel *stbPainel[3];
  QProgressBar *pbrProgresso;

signals:
  // After each progress report of a run (GUI thread): the case just done.
  void progresso(int caso);

protected:
  bool eventFilter(QObject *alvo, QEvent *evento) override;
  void resizeEvent(QResizeEvent *e) override;

private:
  friend class TMONTECARLOThread;

  // The study's element at a path ("OPTIONS/LDFLOW"); empty when absent.
  pugi::xml_node No(const char *caminho) const;
  // Sets an attribute the element already holds; nothing when it is missing.
  static void Escreve(pugi::xml_node elemento, const char *atributo, const QString &valor);
  // The first study entry under the element matching the row; empty when none.
  pugi::xml_node Entrada(const char *lista, QTreeWidgetItem *linha) const;
  QTreeWidgetItem *LinhaSelecionada(QTreeWidget *lista) const;
  static QTreeWidgetItem *AchaLinha(QTreeWidget *lista, const QString &nome, const QString &subestacao);
  static QTreeWidgetItem *AdicionaLinhaLista(QTreeWidget *lista, const QString &nome, const QString &subestacao);
  // Replaces ModeloSelecionado with the device's "LFLOW" model; null when there is none.
  MODEL *TrocaModelo(DEVICE *d);
  void MostraValorInicial(const QString &parametro);
  void MostraArquivo(const QString &caminho);
  // An edit's number: refused (1009, focus back) unless it reads and passes.
  bool LeNumero(QLineEdit *edt, bool inteiro, double &valor);
  void EscreveNumero(QLineEdit *edt, const char *elemento, const char *atributo, bool inteiro);
  // A study entry whose distribution parameters its formulas cannot take: its description.
  QString EntradaInvalida() const;
  // The end handler's share of the window.
  void TerminoAnalise(const QString &decorrido);

  QString arquivoResultados_;
};

// The worker of one run.
class TMONTECARLOThread : public TrabalhadorBase
{
  Q_OBJECT

public:
  // On the GUI thread: takes the study, the case copy and the results path from the window,
  // detaches the engine's message hooks, seeds the generator and writes the workbook's headers.
  TMONTECARLOThread(TwMONTECARLO *janela, std::uint32_t semente);
  ~TMONTECARLOThread() override;

  // The sampler.
  static void Semeia(GeradorMT &g, std::uint32_t semente);
  static std::uint32_t NumeroAleatorio(GeradorMT &g);
  // Uniforms in [0, 1] and [0, 1).
  static double U1(GeradorMT &g);
  static double U2(GeradorMT &g);
  static double Gaussiana(GeradorMT &g, double media, double desvio);
  // n! (1 for n <= 1), exact up to 12! and from lgamma beyond.
  static double Fatorial(int n);
  // The weight of x for a distribution type (the study's PDF + 1).
  static double Densidade(int tipo, double p1, double p2, double x);
  static double PassoMetropolis(GeradorMT &g, int tipo, double p1, double p2, double sigma, double x);
  static double SorteiaMultiplicador(GeradorMT &g, int tipo, double p1, double p2, double inicial);
  // x to the nearest multiple of 1e-6, halves away from zero.
  static double Arredonda(double x);
  // Redraws a half-normal proposal may take before the chain stays where it is.
  static constexpr int MaxRedesenhos = 10000;

  // GUI thread: ends the run after the case in progress; moves the start forward by a pause.
  void Interrompe() { numCasos = caso.load(); }
  void AdiaInicio(long long ms) { inicio += ms; }

  TwMONTECARLO *janela;
  GeradorMT gerador;
  std::unique_ptr<SEE> sistema;
  std::unique_ptr<EVENTS> eventos;
  std::vector<double> tempos;
  std::atomic<long long> inicio{0};
  long long fim = 0;
  std::unique_ptr<xlsx::Workbook> planilha;
  int status = 0;
  std::atomic<int> caso{0};
  std::atomic<int> numCasos{0};
  int convergidos = 0;
  QString textoLog;
  // The workbook's result (GUI thread, after the end handler).
  lxw_error ResultadoPlanilha() const { return resultado_; }
  // Time the run spent in each stage of its cases, in seconds (after the run).
  enum Fase { Reconstrucao, Sorteio, Fluxo, Simulacao, Linhas, NumeroFases };
  double TempoFase(Fase f) const { return fases_[f] * 1e-6; }

protected:
  void Executa() override;
  void Terminou() override;

private:
  void CriaPlanilha();
  void SorteiaParametros();
  bool ExecutaFluxo();
  bool ExecutaSimulacao();
  void GravaMedidores();
  void MostraStatus(int mensagem, const char *separador);
  void MostraSorteio();
  void MostraProgresso();
  void Log(const QString &linha, const QColor &cor);
  void RestauraGanchos();
  void GravaPlanilha();

  pugi::xml_document estudo_;
  const pugi::xml_document &caso_;
  QString arquivo_;
  int entradas_ = 0;
  bool mostraLog_ = false;
  bool simula_ = false;
  bool parado_ = false;
  lxw_worksheet *sorteio_ = nullptr;
  std::vector<lxw_worksheet *> folhas_;
  lxw_format *centro_ = nullptr, *centroStatus_ = nullptr;
  lxw_error resultado_ = LXW_NO_ERROR;
  tnotificamsg msgAntes_ = nullptr;
  tnotificafatal fatalAntes_ = nullptr;
  bool ganchos_ = false;
  long long fases_[NumeroFases] = {};
};

#endif
