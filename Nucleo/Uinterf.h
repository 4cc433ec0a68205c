// The main window: menus, tool bar and action list, the network panel with its tree beside the
// details panel (logo, area or substation panel docked), the log pane and the status bar. Its
// constructor prepares the run: splash, numeric format, engine hooks, the three libraries and the
// device-model catalogue. The case itself is held by the globals of Globais.h.
//
// Every command is an action member whose objectName is its own name (actFileNew, ...); menu
// items and tool buttons share them. Actions that need a case are disabled while none is open.
#ifndef NUCLEO_UINTERF_H
#define NUCLEO_UINTERF_H

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>

class QAction;
class QLabel;
class QMenu;
class QPixmap;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class AREA;
class CONTAINER;
class DEVICE;
class EVENTS;
class MODEL;
class SEE;
class SUBEST;

// Start-up options: the tests turn the splash wait off and point the program's folder (where
// LIBS/ is looked for) elsewhere.
struct OpcoesInicio
{
  bool EsperaAbertura = true;
  QString PastaPrograma; // empty: the executable's folder
};
extern OpcoesInicio Inicio;

// Set when start-up asked the program to end (a library missing or failing): main then skips the
// event loop and runs the normal shut-down.
extern bool FimSolicitado;
void SolicitaFim();

// The reason a library loader's result gives in the load-failure box.
QString MotivoFalhaBiblioteca(int resultado);
// The splash picture, 500 by 310.
QPixmap ImagemAbertura();

// The current case's event list (null while no case is open) and whether the case has no unsaved
// change.
extern EVENTS *EventosAtuais;
extern bool CasoGravado;

// A new empty case in the current-case variables: the network "Novo Sistema" with its root area
// "Area Base", an empty event list and the simulation time 0. No case may be open.
void NovoSistema();

// The reason a case loader's result gives under "O arquivo %s apresenta inconsistências.".
QString MotivoFalhaCaso(int resultado);
// Why a case file could not be written to caminho.
QString MotivoFalhaGravacao(const QString &caminho);

// The area and substation panels, the new-substation dialog, the one-line diagram window and the
// simulation log come with their own units, which install these. While one is empty the main
// window does without it: the logo panel stays docked, a new substation keeps its default name
// and no bus bar, the one-line diagram action stays hidden, nothing is emptied.
struct PaineisRede
{
  // Shows the container in its panel and returns the form whose PanelMain is to be docked.
  std::function<QWidget *(AREA *)> MostraArea;
  std::function<QWidget *(SUBEST *)> MostraSubestacao;
  // Empties the area panel's lists (a case closed).
  std::function<void()> LimpaListasArea;
  // The new-substation dialog on the substation just added: its modal result and, on OK, the
  // bus bar chosen (0 none, 1 single-phase, 2 three-phase).
  std::function<int(SUBEST *, int &barramento)> NovaSubestacao;
  // Opens the one-line diagram window on the substation's drawing.
  std::function<void(SUBEST *)> MostraDesenho;
  // Empties the simulation log and its list (a case closed).
  std::function<void()> LimpaLogSimulacao;
  // After the network search put its container in the tree: the area panel on its first page
  // with its first substation current, the substation panel on its points page with row 1
  // current.
  std::function<void(CONTAINER *)> MostraInicio;
  // After SelecionarObjeto put the object's substation in the tree: the substation panel selects
  // the object's row (a line, series device, switch, shunt device, meter, bus-bar section or
  // relay).
  std::function<void(DEVICE *)> SelecionaDispositivo;
};
extern PaineisRede Paineis;

// The model the model-viewer demonstration shows: a generator group holding a voltage regulator,
// a stabiliser, a machine, a turbine and a speed governor. Null, after the 1194 box naming the
// first identifier the library lacks, when one cannot be built.
MODEL *ModeloDemonstracao();

class TwINTERF : public QMainWindow
{
  Q_OBJECT

public:
  // argumentos: the command line, the program first; the case it names is opened when shown.
  explicit TwINTERF(QWidget *dono = nullptr, const QStringList &argumentos = {});
  ~TwINTERF() override;

  QString ArquivoCaso;
  bool CasoNovo = false;
  bool ExibirBarraFerramentas = true;
  bool ExibirBarraStatus = true;
  bool ExibirLog = false;

  // Puts the form's PanelMain into the details panel, giving the others back to their forms.
  void AcoplarPainel(QWidget *form);
  void ExibirPainelRede(bool exibir);
  QString ArquivoAtual() const { return ArquivoCaso; }
  void mnuTrocarModelosClick();

  // The current case. ConfirmarFechamento is the save prompt before the case is closed (or, with
  // soModifica, changed in place): false when the caller must stop (Cancel, or a Save As that did
  // not save). ConfirmarSubstituicao is the same prompt for a case that another may replace: it
  // leaves the case open. AbrirCaso keeps a current case until the file has loaded, and puts it
  // back when the file fails.
  bool ConfirmarFechamento(bool soModifica);
  bool ConfirmarSubstituicao();
  bool AbrirCaso(const QString &caminho);
  // True when the case was written.
  bool GravarCaso(bool pedeArquivo, bool confirma);
  void FecharCaso();
  void DescartarCaso();
  void MostrarCaso(const QString &nome);
  void AdicionarArquivoRecente(const QString &caminho, const char *chavePasta);
  void AbrirArquivoRecente(const QString &caminho);
  // The recent cases, most recent first.
  QStringList ArquivosRecentes() const { return recentes_; }
  // Shows the node of the container (an area or a substation) in the tree.
  void SelecionarObjeto(const void *container);
  // Shows the node of the substation the object lies in (a line: its terminal-1 substation) and
  // has the panel select the object; false, selecting nothing, when the object lies in no
  // container.
  bool SelecionarObjeto(DEVICE *objeto);

  // Connects an action whose window another unit builds: the action shows and, when triggered,
  // runs its preparation (save prompt, topology, model set, tree selection), then abre, which
  // returns the window's modal result, then what the main window does with that result.
  void LigaJanela(QAction *acao, std::function<int()> abre);
  // The model viewer, given the demonstration model for the time its window is open.
  void LigaVisualizador(std::function<int(MODEL *)> abre);

  void actFileNewExecute();
  void actFileOpenExecute();
  void actFileSaveExecute();
  void actFileSaveAsExecute();
  void actFileCloseExecute();
  void actFileRestoreExecute();
  void actSystemDeleteExecute();
  void actSystemSubAreaExecute();
  void actSystemSubstationExecute();
  void actToolOneLineExecute();
  // Tree drag and drop: whether a drag from fonte may go on; the drop onto a node.
  bool tvwSeeDragOver(QObject *fonte) const;
  void tvwSeeDragDrop(QObject *fonte, QTreeWidgetItem *alvo);

  // Engine hooks.
  static void MostrarErroFatal(int codigo, const char *texto, const char *extra);
  static void RegistrarMensagem(int codigo, const char *tipo, void *objeto, const char *msg);
  // Appends a line to the log pane (GUI thread).
  void AdicionaLog(const QString &linha);

  // Status bar panels, 0 to 5: "Caso:", case file, "Sbase:", base power, "Fbase:", frequency.
  QLabel *PainelStatus(int i) const { return paineis_[i]; }

  // Actions.
  QAction *actFileNew, *actFileOpen, *actFileSave, *actFileSaveAs, *actFileClose, *actFileRestore;
  QAction *actFileImportAnarede, *actFileImportAnafas, *actFileImportVorn, *actFileImportAdept;
  QAction *actFileImportModel, *actFileImportPict, *actFileExit;
  QAction *actHelpContents, *actHelpAbout;
  QAction *actAppLoadFlow, *actAppDynSim, *actAppFastSim, *actAppCombSim, *actAppModal;
  QAction *actAppShortCkt, *actAppMonteCarlo;
  QAction *actReportState, *actReportIslands, *actReportMedd, *actReportEvents;
  QAction *actReportPerformance, *actReportTorsion;
  QAction *actSystemOwners, *actSystemEvents, *actSystemFind, *actSystemDelete;
  QAction *actSystemSubArea, *actSystemSubstation;
  QAction *actToolOneLine, *actToolLoadChange, *actToolEquivalent, *actToolSeqFlow;
  QAction *actToolVisModel, *actToolQuelvar;
  // "&Exibir" check items and "Substituir Bibliotecas do Sistema...".
  QAction *mnuBarradeFerramentas, *mnuBarradeStatus, *mnuLogMensagens, *mnuTrocarModelos;

  // Menus and controls.
  QMenu *mnuArquivo, *mnuImportar, *mnuExibir, *mnuSistema, *mnuAplicativos;
  QMenu *mnuFerramentas, *mnuRelatorios, *mnuAjuda;
  QMenu *MRUMenu;        // recent files, shown by the Open button's arrow
  QMenu *mnuFileReopen;  // the same list under "Reabrir"
  QToolBar *tbarMain;
  QWidget *pnlSee;
  QSplitter *spBarDetails;
  QWidget *pnlSeeNet;
  QTreeWidget *tvwSee;
  QWidget *pnlSeeDetails;
  QSplitter *spbarLog;
  QWidget *pnlLog;
  QPlainTextEdit *redtLog;
  QStatusBar *sbarMain;

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  void CriaAcoes();
  void CriaMenus();
  void CriaBarraFerramentas();
  void CriaPaineis();
  void CriaBarraStatus();
  void CarregarBibliotecas();
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormDestroy();
  void sbarMainResize();
  void actListUpdate();
  void mnuExibirClick();
  void mnuBarradeFerramentasClick();
  void mnuBarradeStatusClick();
  void mnuLogMensagensClick();
  void LigaAcoes();
  void LigaJanelasDeOutrasUnidades();
  void tvwSeeChange(QTreeWidgetItem *no);
  QTreeWidgetItem *NoSelecionado() const;
  void PreencheArvore(const void *selecionar);
  void ExecutaJanela(QAction *acao);
  bool PreparaAcao(QAction *acao);
  void CarregaRecentes();
  void GravaRecentes();
  void MontaMenusRecentes();
  void StatusCaso(const QString &caminho);

  // The current case moved out of the globals, still on screen, while another one is read.
  struct CasoAParte
  {
    SEE *sistema = nullptr;
    EVENTS *eventos = nullptr;
    QString aplicativo;
    double tempo = 0.0;
  };
  CasoAParte PoeCasoAParte();
  // The new case read failed: it goes, and the one set aside is current again (none: the window
  // shows no case).
  void RetomaCasoAParte(const CasoAParte &anterior);
  // The new case read: the one set aside is closed, and the new one stays current.
  void FechaCasoAParte(const CasoAParte &anterior);
  // Takes every view and record off the current case and hands it over, no longer current;
  // FecharCaso then deletes it.
  CasoAParte SoltaCaso();

  QStringList argumentos_;
  CasoAParte importacao_;
  QStringList recentes_;
  std::map<QAction *, std::function<int()>> janelas_;
  std::function<int(MODEL *)> visualizador_;
  std::array<QLabel *, 6> paineis_{};
  std::array<int, 6> larguras_{35, 500, 39, 70, 39, 70};
  QWidget *faixaStatus_ = nullptr;
  bool mostrada_ = false;
  bool fechada_ = false;
};

extern TwINTERF *wINTERF;

#endif
