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

#include <array>

class QAction;
class QLabel;
class QMenu;
class QPixmap;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QToolBar;
class QTreeWidget;
class QWidget;
class EVENTS;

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

class TwINTERF : public QMainWindow
{
  Q_OBJECT

public:
  explicit TwINTERF(QWidget *dono = nullptr);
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
  QMenu *mnuArquivo, *mnuReabrir, *mnuImportar, *mnuExibir, *mnuSistema, *mnuAplicativos;
  QMenu *mnuFerramentas, *mnuRelatorios, *mnuAjuda;
  QMenu *MRUMenu; // recent files, shown by "Reabrir" and by the Open button's arrow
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

  std::array<QLabel *, 6> paineis_{};
  std::array<int, 6> larguras_{35, 500, 39, 70, 39, 70};
  QWidget *faixaStatus_ = nullptr;
  bool mostrada_ = false;
  bool fechada_ = false;
};

extern TwINTERF *wINTERF;

#endif
