/*
 * Drives the main window: it builds the actions, menus, network tree, log and status bar, loads
 * the three system libraries, and carries a case from opening to saving and closing. The case
 * lives in globals, SistemaAtual and EventosAtuais, with flags such as CasoGravado and LendoCaso
 * that the methods here change in a fixed order. A study goes from its action through
 * ExecutaJanela, where PreparaAcao readies the case and the window's result decides what becomes
 * of it. A closed or replaced case leaves the views before a worker deletes it, and actListUpdate
 * then settles which commands are offered.
 */
#include "Nucleo/Uinterf.h"

#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Aplicativos/Simulacao/Ucombinada.h"
#include "Nucleo/Aplicativos/Simulacao/Udynsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Aplicativos/Umodal.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Aplicativos/Useqflow.h"
#include "Nucleo/Aplicativos/uFLOW.h"
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Ferramentas/Ualteracao.h"
#include "Nucleo/Ferramentas/Uequivalente.h"
#include "Nucleo/Ferramentas/Uvismodel.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Graficos/Uvsim_torcao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Import/Adept/Uadept.h"
#include "Nucleo/Import/Adept/ioadept.h"
#include "Nucleo/Import/Anafas/uANAFAS.h"
#include "Nucleo/Import/Uanarede.h"
#include "Nucleo/Import/Vorn/Uvorn.h"
#include "Nucleo/Import/Vorn/vorn.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uempresas.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Ukavelmodels.h"
#include "Nucleo/Uleitura.h"
#include "Nucleo/Ulocaliz.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Umsg.h"
#include "Nucleo/Uperf.h"
#include "Nucleo/Uprocuralibs.h"
#include "Nucleo/Usobre.h"
#include "Nucleo/Uvilha.h"
#include "apps/events.h"
#include "io/ioxml/iocondt.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplashScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cmath>
#include <memory>

OpcoesInicio Inicio;
bool FimSolicitado = false;
// True while a case is being read or deleted. actListUpdate then disables the commands and
// closeEvent refuses to close, so nothing here touches a network that a worker may be using.
bool LendoCaso = false;
TwINTERF *wINTERF = nullptr;
EVENTS *EventosAtuais = nullptr;
// False once the open case holds changes that are in no file; PerguntaGravacao asks about saving
// only then. MostrarCaso clears it, so code that shows a case just read must set it again
// afterwards.
bool CasoGravado = true;
// Hooks that the panel units fill in. An empty hook is a normal state, so test each one before
// calling it, as the code below does.
PaineisRede Paineis;

// Sets the flag as well as calling quit(), because quit() has no effect when no event loop runs
// yet, which can be so while the constructor loads the libraries. The flag keeps the request for
// whoever starts the loop.
void SolicitaFim()
{
  FimSolicitado = true;
  QCoreApplication::quit();
}

namespace {

constexpr int LarguraRede = 220;
const char *const TituloPrograma = "Veltrazon";

} // namespace

QPixmap ImagemAbertura()
{
  return Figura("abertura");
}

// Turns a loader's return code into a message. The codes with a text of their own are tested
// first; any other is shown after text 1018 as r + 1, so -6 appears as -5.
QString MotivoFalhaBiblioteca(int r)
{
  if (r == -9 || r == -1)
    return Texto(1020);
  if (r == -2 || r == -3)
    return Texto(1019);
  if (r == -4)
    return Texto(1016);
  if (r == -5)
    return Texto(1017);
  return Texto(1018) + " " + QString::number(r + 1);
}

namespace {

// The actions in order into a menu or tool bar; null stands for a separator.
template <class T>
void PoeAcoes(T *alvo, std::initializer_list<QAction *> acoes)
{
  for (QAction *a : acoes)
    if (a)
      alvo->addAction(a);
    else
      alvo->addSeparator();
}

QSplashScreen *CriaAbertura()
{
  QPixmap figura = ImagemAbertura();
  auto *s = new QSplashScreen(figura);
  s->setObjectName("TSPLASHSCREEN");
  // The mask cuts the window to the picture's opaque part; the offscreen platform goes without it.
  if (QGuiApplication::platformName() != "offscreen")
    s->setMask(figura.mask());
  return s;
}

// The name the log shows for an object the engine reports with its kind text.
QString NomeObjeto(const char *tipo, void *objeto)
{
  // The kind text alone decides how the untyped pointer is cast, so each branch must name the
  // exact class passed with that text. A null kind becomes an empty text, and an unknown kind is
  // itself returned as the name, with the pointer left unread.
  const std::string t = tipo ? tipo : "";
  if (t == "DEVICE" || t == "DEVC")
    return DoMotor(static_cast<DEVICE *>(objeto)->name());
  if (t == "MODEL")
    return DoMotor(static_cast<MODEL *>(objeto)->name());
  if (t == "BARRA")
    return DoMotor(static_cast<BARRA *>(objeto)->name());
  if (t == "NO")
    return QString::number(static_cast<NO *>(objeto)->id());
  return DoMotor(t);
}

// The status-bar panels, left to right at their widths; a panel beyond the bar is cut.
class FaixaStatus : public QWidget
{
public:
  // Holds references to the window's arrays, so a width changed by sbarMainResize counts at the
  // next Posiciona. The labels are created after this strip, which is why sizeHint allows for a
  // null first label.
  FaixaStatus(QWidget *pai, std::array<QLabel *, 6> &paineis, std::array<int, 6> &larguras)
      : QWidget(pai), paineis_(paineis), larguras_(larguras)
  {
    // An ignored width policy with a hint of 0 lets the window become narrower than the panels'
    // total width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {0, paineis_[0] ? paineis_[0]->sizeHint().height() + 2 : 18}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // Lays the labels end to end, each starting where the widths before it add up to: widths of 40,
  // 630 and 50 would put the first three at x = 0, 40 and 670.
  void Posiciona()
  {
    int x = 0;
    for (size_t i = 0; i < paineis_.size(); ++i) {
      paineis_[i]->setGeometry(x, 0, larguras_[i], height());
      x += larguras_[i];
    }
  }

protected:
  void resizeEvent(QResizeEvent *) override { Posiciona(); }

private:
  std::array<QLabel *, 6> &paineis_;
  std::array<int, 6> &larguras_;
};

// The network tree: a drag may start only on a substation, and a drop asks the main window.
class ArvoreRede : public QTreeWidget
{
public:
  ArvoreRede(QWidget *pai, TwINTERF *janela) : QTreeWidget(pai), janela_(janela) {}

protected:
  void dragEnterEvent(QDragEnterEvent *e) override { Aceita(e); }
  void dragMoveEvent(QDragMoveEvent *e) override { Aceita(e); }
  void dropEvent(QDropEvent *e) override
  {
    QTreeWidgetItem *alvo = itemAt(e->position().toPoint());
    // Reported as a copy although the substation moves: after a move action Qt's item view removes
    // the dragged rows by itself, while here tvwSeeDragDrop refills the tree from the network.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    janela_->tvwSeeDragDrop(e->source(), alvo);
  }

private:
  // Serves both the enter and the move event, since QDragEnterEvent derives from QDragMoveEvent.
  void Aceita(QDragMoveEvent *e)
  {
    if (janela_->tvwSeeDragOver(e->source())) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
    } else {
      e->ignore();
    }
  }
  TwINTERF *janela_;
};

// The tree's background while no case is shown, and while one is.
const QColor CorInativa(212, 208, 200);
const QColor CorAtiva(Qt::white);

void CorArvore(QTreeWidget *arvore, const QColor &cor)
{
  QPalette p = arvore->palette();
  p.setColor(QPalette::Base, cor);
  arvore->setPalette(p);
}

// Gives the item's picture index, which doubles as its kind in the network tree: 0 for an area, 1
// for a substation. A null item gives -1, which matches neither.
int ImagemNo(const QTreeWidgetItem *no)
{
  return no ? no->data(0, PapelImagem).toInt() : -1;
}

// Areas before substations; nodes of one kind by their text, ignoring case.
int tvwSeeCompare(const QTreeWidgetItem *a, const QTreeWidgetItem *b)
{
  // An area against a substation gives 0 - 1 = -1, which places the area first.
  if (ImagemNo(a) != ImagemNo(b))
    return ImagemNo(a) - ImagemNo(b);
  return QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive);
}


const char *const FiltroCaso = "Arquivo de Sistema Elétrico (*.fdx)|*.fdx";

} // namespace

// The order of the steps matters. The log is built before the libraries load, because
// CarregarBibliotecas writes to it, and the settings are read last, with the defaults set just
// before as their fallbacks. What depends on the window being visible waits for FormShow.
TwINTERF::TwINTERF(QWidget *dono, const QStringList &argumentos)
    : QMainWindow(dono), argumentos_(argumentos)
{
  wINTERF = this;
  setObjectName("wINTERF");
  ArquivoCaso.clear();

  QSplashScreen *abertura = CriaAbertura();
  abertura->show();
  abertura->repaint();
  // Handles the pending paint by hand, as the constructor does not return to an event loop while
  // it builds the rest of the window.
  QCoreApplication::processEvents();
  if (Inicio.EsperaAbertura) {
    // A local loop keeps the opening picture alive for 1500 ms and holds back user input until it
    // ends.
    QEventLoop espera;
    QTimer::singleShot(1500, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
  }

  // The engine reports through plain function pointers, so static methods are installed here;
  // FormDestroy sets the pointers back to null.
  notificafatal = &TwINTERF::MostrarErroFatal;
  notificamsg = &TwINTERF::RegistrarMensagem;

  setWindowTitle(QStringLiteral("Simulador") + QStringLiteral(" Trifásico") +
                 QStringLiteral(" para Redes Elétricas com Geração Distribuída"));
  CriaAcoes();
  CriaMenus();
  CriaBarraFerramentas();
  CriaPaineis();
  CriaBarraStatus();
  // Once the menus exist: connecting a window updates them.
  LigaJanelasDeOutrasUnidades();
  actListUpdate();
  RegistraAtualizacao(this, [this] { actListUpdate(); });
  resize(870, 523);
  setMinimumSize(760, 523);
  setWindowState(Qt::WindowMaximized);

  CasoGravado = true;
  CasoNovo = false;

  CarregarBibliotecas();

  ArquivoCaso.clear();
  for (int i : {1, 3, 5})
    paineis_[i]->clear();
  ExibirBarraFerramentas = true;
  ExibirBarraStatus = true;
  ExibirLog = false;

  abertura->close();
  delete abertura;

  FormCreate();
}

// FormDestroy comes first, while the widgets whose state it saves still exist. wINTERF is cleared
// only if it still points here, so the pointer to another window created since would survive.
TwINTERF::~TwINTERF()
{
  FormDestroy();
  // The docked panel goes back to its form, which outlives this window.
  AcoplarPainel(nullptr);
  if (wINTERF == this)
    wINTERF = nullptr;
}

void TwINTERF::CriaAcoes()
{
  // Builds one action into the member passed by reference. With an empty hint the tool tip is left
  // to Qt, which falls back to the action's text, and an empty shortcut sets none.
  auto acao = [this](QAction *&a, const char *nome, const QString &texto, const QString &dica,
                     const QKeySequence &atalho = {}) {
    a = Cria<QAction>(this, nome, texto);
    if (!dica.isEmpty())
      a->setToolTip(dica);
    a->setStatusTip(dica);
    if (!atalho.isEmpty())
      a->setShortcut(atalho);
  };
  acao(actFileNew, "actFileNew", "Novo", "Novo", QKeySequence("Ctrl+N"));
  acao(actFileOpen, "actFileOpen", "Abrir...", "Abrir", QKeySequence("Ctrl+O"));
  acao(actFileSave, "actFileSave", "Salvar", "Salvar", QKeySequence("Ctrl+S"));
  acao(actFileSaveAs, "actFileSaveAs", "Salvar Como...", "Salvar Caso Como",
       QKeySequence("Ctrl+Shift+S"));
  acao(actFileClose, "actFileClose", "Fechar Caso", "Fechar Caso", QKeySequence("Ctrl+W"));
  acao(actFileRestore, "actFileRestore", "Restaurar", "Reabrir Caso Original (descarta alterações)",
       QKeySequence("Ctrl+Shift+R"));
  acao(actFileImportAnarede, "actFileImportAnarede", "ANAREDE", {});
  acao(actFileImportAnafas, "actFileImportAnafas", "ANAFAS", {});
  acao(actFileImportVorn, "actFileImportVorn", "VORN", {});
  acao(actFileImportAdept, "actFileImportAdept", "ADEPT", {});
  acao(actFileImportModel, "actFileImportModel", "Modelos", {});
  acao(actFileImportPict, "actFileImportPict", "Gráficos", {});
  acao(actFileExit, "actFileExit", "Sair", "Sair", QKeySequence("Ctrl+Q"));
  acao(actHelpContents, "actHelpContents", "Conteúdo", "Ajuda");
  acao(actHelpAbout, "actHelpAbout", "Sobre...", {});

  // Each study: its action, text and shortcut; the hint is "Rodar <text>...".
  const struct
  {
    // The address of the member, not its value: the action does not exist until the loop below
    // creates it.
    QAction **a;
    const char *nome, *texto, *atalho;
  } estudos[] = {
      {&actAppLoadFlow, "actAppLoadFlow", "Fluxo de Potência", "Ctrl+F"},
      {&actAppDynSim, "actAppDynSim", "Simulação Completa", "Ctrl+D"},
      {&actAppFastSim, "actAppFastSim", "Simulação Rápida", "Ctrl+R"},
      {&actAppCombSim, "actAppCombSim", "Simulação Combinada", ""},
      {&actAppModal, "actAppModal", "Análise Modal", "Ctrl+M"},
      {&actAppShortCkt, "actAppShortCkt", "Curto-Circuito", "Ctrl+K"},
      {&actAppMonteCarlo, "actAppMonteCarlo", "Análise Probabilística", "Ctrl+P"},
  };
  for (const auto &e : estudos) {
    const QString texto = QString::fromUtf8(e.texto);
    acao(*e.a, e.nome, texto, "Rodar " + texto + "...", QKeySequence(e.atalho));
  }

  acao(actReportState, "actReportState", "Estado da Rede", "Estado da Rede", QKeySequence("F3"));
  acao(actReportIslands, "actReportIslands", "Ilhas Elétricas", "Ilhas Elétricas",
       QKeySequence("F4"));
  acao(actReportMedd, "actReportMedd", "Medidores", "Medidores", QKeySequence("F5"));
  acao(actReportEvents, "actReportEvents", "LOG de Eventos", "LOG de Eventos");
  acao(actReportPerformance, "actReportPerformance", "Desempenho do Algoritmo de Aplicativo",
       "Desempenho do Algoritmo de Aplicativo ");
  acao(actReportTorsion, "actReportTorsion", "Esforço Torsional", "Esforço Torsional");

  acao(actSystemOwners, "actSystemOwners", "Controle de Empresas", {});
  acao(actSystemEvents, "actSystemEvents", "Controle de Eventos", {});
  acao(actSystemFind, "actSystemFind", "Localizar...", "Localizar...");
  acao(actSystemDelete, "actSystemDelete", "Excluir...", "Excluir...");
  acao(actSystemSubArea, "actSystemSubArea", "Sub-Área", "Sub-Área");
  acao(actSystemSubstation, "actSystemSubstation", "Subestação", "Subestação");
  // These depend on the node selected in the tree, so they start disabled and tvwSeeChange turns
  // them on.
  for (QAction *a : {actSystemDelete, actSystemSubArea, actSystemSubstation})
    a->setEnabled(false);

  acao(actToolOneLine, "actToolOneLine", "Diagrama Unifilar", "Diagrama Unifilar");
  acao(actToolLoadChange, "actToolLoadChange", "Alteração Automática de Carga",
       "Alteração Automática de Carga");
  acao(actToolEquivalent, "actToolEquivalent", "Equivalente de Rede", "Equivalente de Rede");
  acao(actToolSeqFlow, "actToolSeqFlow", "Fluxo de Potência Sequencial",
       "Fluxo de Potência Sequencial");
  acao(actToolVisModel, "actToolVisModel", "Visualizador de Modelos", "Visualizador de Modelos");
  acao(actToolQuelvar, "actToolQuelvar", "Análise de Proteção de Geradores ﴾Quelvar﴿",
       "Proteção de Geradores (Quelvar)");

  acao(mnuBarradeFerramentas, "mnuBarradeFerramentas", "Barra de Ferramentas", {});
  acao(mnuBarradeStatus, "mnuBarradeStatus", "Barra de Status", {});
  acao(mnuLogMensagens, "mnuLogMensagens", "Log de Mensagens", {});
  for (QAction *a : {mnuBarradeFerramentas, mnuBarradeStatus, mnuLogMensagens})
    a->setCheckable(true);
  acao(mnuTrocarModelos, "mnuTrocarModelos", "Substituir Bibliotecas do Sistema...", {});

  // The commands' pictures: on the tool bar, in the menus and on the buttons below the tree.
  const std::pair<QAction *, const char *> figuras[] = {
      {actFileNew, "acao/novo"},
      {actFileOpen, "acao/abrir"},
      {actFileSave, "acao/salvar"},
      {actFileSaveAs, "acao/salvarcomo"},
      {actFileClose, "acao/fecharcaso"},
      {actFileRestore, "acao/restaurar"},
      {actFileImportAnarede, "acao/importar"},
      {actFileImportAnafas, "acao/importar"},
      {actFileImportVorn, "acao/importar"},
      {actFileImportAdept, "acao/importar"},
      {actFileImportModel, "acao/importar"},
      {actFileImportPict, "acao/importar"},
      {actFileExit, "acao/sair"},
      {actHelpContents, "acao/ajuda"},
      {actHelpAbout, "acao/sobre"},
      {actAppLoadFlow, "acao/fluxo"},
      {actAppDynSim, "acao/simcompleta"},
      {actAppFastSim, "acao/simrapida"},
      {actAppCombSim, "acao/simcombinada"},
      {actAppModal, "acao/modal"},
      {actAppShortCkt, "acao/curto"},
      {actAppMonteCarlo, "acao/montecarlo"},
      {actReportState, "acao/estadorede"},
      {actReportIslands, "acao/ilhas"},
      {actReportMedd, "acao/medidores"},
      {actReportEvents, "acao/relatorio"},
      {actReportPerformance, "acao/desempenho"},
      {actReportTorsion, "acao/torcao"},
      {actSystemOwners, "acao/empresas"},
      {actSystemEvents, "acao/eventos"},
      {actSystemFind, "acao/localizar"},
      {actSystemDelete, "acao/excluir"},
      {actSystemSubArea, "acao/novaarea"},
      {actSystemSubstation, "acao/novasubestacao"},
      {actToolOneLine, "acao/diagrama"},
      {actToolLoadChange, "acao/alteracaocarga"},
      {actToolEquivalent, "acao/equivalente"},
      {actToolSeqFlow, "acao/fluxosequencial"},
      {actToolVisModel, "acao/vismodelo"},
      {actToolQuelvar, "acao/protecao"},
      {mnuTrocarModelos, "acao/trocarbibliotecas"},
  };
  for (const auto &[a, figura] : figuras)
    a->setIcon(Icone(figura));

  connect(actFileExit, &QAction::triggered, this, &QWidget::close);
  const std::pair<QAction *, void (TwINTERF::*)()> comandos[] = {
      {actFileNew, &TwINTERF::actFileNewExecute},
      {actFileOpen, &TwINTERF::actFileOpenExecute},
      {actFileSave, &TwINTERF::actFileSaveExecute},
      {actFileSaveAs, &TwINTERF::actFileSaveAsExecute},
      {actFileClose, &TwINTERF::actFileCloseExecute},
      {actFileRestore, &TwINTERF::actFileRestoreExecute},
      {actSystemDelete, &TwINTERF::actSystemDeleteExecute},
      {actSystemSubArea, &TwINTERF::actSystemSubAreaExecute},
      {actSystemSubstation, &TwINTERF::actSystemSubstationExecute},
      {actToolOneLine, &TwINTERF::actToolOneLineExecute},
  };
  for (const auto &[a, f] : comandos)
    connect(a, &QAction::triggered, this, f);
  connect(actHelpContents, &QAction::triggered, this, [] { Ajuda(AjudaConteudo); });
  connect(actHelpAbout, &QAction::triggered, this, [this] {
    TwSOBRE dlg(this);
    dlg.exec();
  });
  connect(actReportPerformance, &QAction::triggered, this, [] {
    if (wPERF)
      wPERF->exec();
  });
  // Hides the actions whose windows are linked later. It needs the actions created above and
  // touches no menu, as none exists at this point.
  LigaAcoes();
  connect(mnuBarradeFerramentas, &QAction::triggered, this, &TwINTERF::mnuBarradeFerramentasClick);
  connect(mnuBarradeStatus, &QAction::triggered, this, &TwINTERF::mnuBarradeStatusClick);
  connect(mnuLogMensagens, &QAction::triggered, this, &TwINTERF::mnuLogMensagensClick);
  connect(mnuTrocarModelos, &QAction::triggered, this, &TwINTERF::mnuTrocarModelosClick);

}

// Submenus are built before the menus that hold them, because the entry in the parent is the
// submenu's menuAction. This runs after CriaAcoes, which creates the actions, and before
// CriaBarraFerramentas, which hangs MRUMenu on the Open button.
void TwINTERF::CriaMenus()
{
  QMenuBar *barra = menuBar();
  barra->setObjectName("mnuMain");
  auto menu = [barra](const char *nome, const QString &titulo, std::initializer_list<QAction *> acoes) {
    QMenu *m = Cria<QMenu>(barra, nome, titulo);
    PoeAcoes(m, acoes);
    return m;
  };

  MRUMenu = Cria<QMenu>(this, "MRUMenu");
  mnuFileReopen = Cria<QMenu>(barra, "mnuFileReopen", "Reabrir");
  // Hidden until there are recent files: CarregaRecentes or AdicionarArquivoRecente shows it.
  mnuFileReopen->menuAction()->setVisible(false);
  mnuImportar = menu("mnuImportar", "Importar",
                     {actFileImportAnarede, actFileImportAnafas, nullptr, actFileImportVorn,
                      actFileImportAdept, nullptr, actFileImportModel, actFileImportPict});
  mnuArquivo = menu("mnuArquivo", "&Arquivo",
                    {actFileNew, actFileOpen, mnuFileReopen->menuAction(), nullptr, actFileSave,
                     actFileSaveAs, actFileClose, nullptr, mnuImportar->menuAction(), nullptr,
                     actFileRestore, nullptr, actFileExit});
  mnuExibir = menu("mnuExibir", "&Exibir", {mnuBarradeFerramentas, mnuBarradeStatus, mnuLogMensagens});
  connect(mnuExibir, &QMenu::aboutToShow, this, &TwINTERF::mnuExibirClick);
  mnuSistema = menu("mnuSistema", "&Sistema Elétrico", {actSystemOwners, actSystemEvents});
  mnuAplicativos = menu("mnuAplicativos", "A&plicativos",
                        {actAppLoadFlow, nullptr, actAppDynSim, actAppFastSim, actAppCombSim, nullptr,
                         actAppModal, actAppMonteCarlo, nullptr, actAppShortCkt});
  mnuFerramentas = menu("mnuFerramentas", "&Ferramentas",
                        {actToolOneLine, nullptr, actToolLoadChange, actToolEquivalent, actToolSeqFlow,
                         actToolVisModel, actToolQuelvar, nullptr, mnuTrocarModelos});
  mnuRelatorios = menu("mnuRelatorios", "&Relatórios",
                       {actReportState, actReportIslands, actReportMedd, nullptr, actReportEvents,
                        actReportPerformance, nullptr, actReportTorsion});
  mnuAjuda = menu("mnuAjuda", "A&juda", {actHelpContents, nullptr, actHelpAbout});

  for (QMenu *m : {mnuArquivo, mnuExibir, mnuSistema, mnuAplicativos, mnuFerramentas,
                   mnuRelatorios, mnuAjuda})
    barra->addMenu(m);
}

void TwINTERF::CriaBarraFerramentas()
{
  tbarMain = Cria<QToolBar>(this, "tbarMain", "Barra de Ferramentas");
  tbarMain->setIconSize(QSize(24, 24));
  tbarMain->setMovable(false);
  PoeAcoes(tbarMain, {actFileNew, actFileOpen, actFileSave, actFileSaveAs, nullptr, actFileRestore,
                      actFileClose, nullptr, actAppLoadFlow, actAppDynSim, actAppFastSim,
                      actAppCombSim, actAppShortCkt, actAppModal, actAppMonteCarlo, nullptr,
                      actReportState, actReportMedd, nullptr, actHelpContents, actFileExit});
  if (auto *abrir = qobject_cast<QToolButton *>(tbarMain->widgetForAction(actFileOpen))) {
    abrir->setMenu(MRUMenu);
    // A click on the button itself opens the file dialog, while its arrow drops the list of recent
    // files.
    abrir->setPopupMode(QToolButton::MenuButtonPopup);
  }
  addToolBar(Qt::TopToolBarArea, tbarMain);
}

// Nests two splitters: the outer one stacks the case area over the log, the inner one sets the
// network panel beside the details panel, into which AcoplarPainel docks a form's panel. The
// starting sizes add up to the window's 870 by 523: 220 + 650 across and 463 + 60 down.
void TwINTERF::CriaPaineis()
{
  spbarLog = Cria<QSplitter>(this, "spbarLog", Qt::Vertical);
  spbarLog->setChildrenCollapsible(false);
  setCentralWidget(spbarLog);

  pnlSee = Cria<QWidget>(spbarLog, "pnlSee");
  auto *see = new QHBoxLayout(pnlSee);
  see->setContentsMargins(0, 0, 0, 0);
  spBarDetails = Cria<QSplitter>(pnlSee, "spBarDetails", Qt::Horizontal);
  spBarDetails->setChildrenCollapsible(false);
  see->addWidget(spBarDetails);

  pnlSeeNet = Cria<QWidget>(spBarDetails, "pnlSeeNet");
  pnlSeeNet->setMinimumWidth(LarguraRede);
  auto *rede = new QVBoxLayout(pnlSeeNet);
  rede->setContentsMargins(5, 5, 5, 5);
  rede->setSpacing(0);
  rede->addWidget(RotuloTitulo(pnlSeeNet, "pnlSeeNetTitle", QStringLiteral("Rede Elétrica")));

  tvwSee = new ArvoreRede(pnlSeeNet, this);
  tvwSee->setObjectName("tvwSee");
  tvwSee->setHeaderHidden(true);
  tvwSee->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwSee->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Substations move between areas by an internal drag; the drop is handled, never a copy.
  tvwSee->setDragEnabled(true);
  tvwSee->setAcceptDrops(true);
  tvwSee->setDragDropMode(QAbstractItemView::DragDrop);
  tvwSee->setDefaultDropAction(Qt::CopyAction);
  tvwSee->setProperty("imagens", QVariant::fromValue(ListaFiguras("arvore")));
  DefineComparacaoArvore(tvwSee, &tvwSeeCompare);
  CorArvore(tvwSee, CorInativa);
  // Stays disabled until MostrarCaso fills it; tvwSeeChange ignores selection changes meanwhile.
  tvwSee->setEnabled(false);
  connect(tvwSee, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *atual) { tvwSeeChange(atual); });
  rede->addWidget(tvwSee, 1);

  auto *botoes = Cria<QWidget>(pnlSeeNet, "pnlSeeNetButtons");
  // Two rows of two: the captions keep their width in the panel's 220 pixels.
  auto *grade = new QGridLayout(botoes);
  grade->setContentsMargins(0, 4, 0, 0);
  grade->setSpacing(2);
  const std::pair<const char *, QAction *> acoes[] = {{"btnSubArea", actSystemSubArea},
                                                      {"btnSubstation", actSystemSubstation},
                                                      {"btnFind", actSystemFind},
                                                      {"btnDelete", actSystemDelete}};
  int k = 0;
  for (const auto &[nome, acao] : acoes) {
    auto *b = Cria<QToolButton>(botoes, nome);
    b->setDefaultAction(acao);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A button follows its action's visibility, as menu items and tool-bar buttons do.
    connect(acao, &QAction::changed, b, [b, acao] { b->setVisible(acao->isVisible()); });
    b->setVisible(acao->isVisible());
    // k / 2 is the row and k % 2 the column, so button 2, btnFind, lands on row 1, column 0.
    grade->addWidget(b, k / 2, k % 2);
    ++k;
  }
  rede->addWidget(botoes);

  pnlSeeDetails = Cria<QWidget>(spBarDetails, "pnlSeeDetails");
  auto *detalhes = new QVBoxLayout(pnlSeeDetails);
  detalhes->setContentsMargins(0, 5, 5, 5);
  spBarDetails->addWidget(pnlSeeNet);
  spBarDetails->addWidget(pnlSeeDetails);
  // Extra width goes to the details panel; the network panel keeps the width it has.
  spBarDetails->setStretchFactor(1, 1);
  spBarDetails->setSizes({LarguraRede, 650});

  pnlLog = Cria<QWidget>(spbarLog, "pnlLog");
  auto *log = new QVBoxLayout(pnlLog);
  log->setContentsMargins(0, 0, 0, 0);
  redtLog = Cria<QPlainTextEdit>(pnlLog, "redtLog");
  redtLog->setReadOnly(true);
  redtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Replaces the editor's own context menu with the one-entry menu built below.
  redtLog->setContextMenuPolicy(Qt::CustomContextMenu);
  auto *pmnuLOG = Cria<QMenu>(redtLog, "pmnuLOG");
  auto *limpar = pmnuLOG->addAction("Limpar");
  limpar->setObjectName("pmnuLOGClear");
  connect(limpar, &QAction::triggered, redtLog, &QPlainTextEdit::clear);
  connect(redtLog, &QWidget::customContextMenuRequested, pmnuLOG,
          [this, pmnuLOG](const QPoint &p) { pmnuLOG->popup(redtLog->mapToGlobal(p)); });
  log->addWidget(redtLog);
  spbarLog->addWidget(pnlSee);
  spbarLog->addWidget(pnlLog);
  spbarLog->setStretchFactor(0, 1);
  spbarLog->setSizes({463, 60});
}

void TwINTERF::CriaBarraStatus()
{
  sbarMain = Cria<QStatusBar>(this, "sbarMain");
  // The panels fill the bar's whole width: a size grip would cover the last one.
  sbarMain->setSizeGripEnabled(false);
  setStatusBar(sbarMain);
  auto *faixa = new FaixaStatus(sbarMain, paineis_, larguras_);
  faixa->setObjectName("sbarMainPanels");
  const char *textos[6] = {"Caso:", "", "Sbase:", "", "Fbase:", ""};
  for (int i = 0; i < 6; ++i) {
    paineis_[i] = Cria<QLabel>(faixa, qPrintable(QString("sbarMainPanel%1").arg(i)), textos[i]);
    if (i != 0 && i != 2)
      paineis_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    paineis_[i]->setIndent(2);
  }
  paineis_[3]->setToolTip("Potência Base do sistema");
  paineis_[5]->setToolTip("Frequência Base do sistema");
  faixaStatus_ = faixa;
  sbarMain->addWidget(faixa, 1);
  // Resizes of the bar reach the window through eventFilter, which lets the case panel follow the
  // bar's width.
  sbarMain->installEventFilter(this);
}

bool TwINTERF::eventFilter(QObject *alvo, QEvent *evento)
{
  if (alvo == sbarMain && evento->type() == QEvent::Resize)
    sbarMainResize();
  return QMainWindow::eventFilter(alvo, evento);
}

void TwINTERF::sbarMainResize()
{
  // The case name takes the bar's width less the 240 pixels left to the other panels, so a bar of
  // 870 gives it 630.
  larguras_[1] = sbarMain->width() - 240;
  // A new number in the width array raises no resize event, so the strip is laid out again here.
  static_cast<FaixaStatus *>(faixaStatus_)->Posiciona();
}

// Locates and then loads the three libraries. The file names, BibliotecasSistema and the loader
// functions share one order, so a library must have the same index in all three. A file absent
// from LIBS falls back to the path in the settings; if the files still fail the check, the search
// dialog opens, and any result but Ok there asks the program to end before a library is loaded.
void TwINTERF::CarregarBibliotecas()
{
  const QString pasta =
      (Inicio.PastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : Inicio.PastaPrograma) +
      "/LIBS/";
  const char *nomes[3] = {"LIBMODELS.xml", "LIBGRAPHS.xml", "LIBCABLES.xml"};
  for (int i = 0; i < 3; ++i) {
    const BibliotecaSistema &b = BibliotecasSistema[i];
    *b.arquivo = pasta + nomes[i];
    if (!ArquivoExiste(*b.arquivo))
      *b.arquivo = Configuracao().value(ChaveEm(Chave::SecaoCaminhos, b.chave), QString()).toString();
  }

  {
    TwPROCURALIBS dlg(nullptr, false);
    if (!TwPROCURALIBS::VerificaArquivos(true) && dlg.exec() != Resultado::Ok) {
      SolicitaFim();
      return;
    }
    TwPROCURALIBS::GravaArquivos();
  }

  int (*const carrega[3])(const char *) = {openlibmodels, openlibgraphs, openlibcables};
  for (int i = 0; i < 3; ++i) {
    const BibliotecaSistema &b = BibliotecasSistema[i];
    const QString tipo = Texto(b.tipo);
    // Zero means loaded. After a failure the loop goes on to the next library, so the user is told
    // about each one that fails, though the end of the program is already requested.
    int r = carrega[i](ParaMotor(*b.arquivo).c_str());
    if (r == 0) {
      AdicionaLog("Carregada Bibiloteca de " + tipo + " : " + *b.arquivo);
      continue;
    }
    MsgErro("Erro ao carregar a Biblioteca de " + tipo + " : " + *b.arquivo + "\n" +
            MotivoFalhaBiblioteca(r));
    SolicitaFim();
  }

  // Created only after the load attempts. Deleting a null pointer does nothing, so the first call
  // needs no test.
  delete wKAVELMODELS;
  wKAVELMODELS = new TwKAVELMODELS(qApp);
}

// Stores the paths chosen in the dialog; the libraries are not loaded again here.
void TwINTERF::mnuTrocarModelosClick()
{
  TwPROCURALIBS dlg(nullptr, true);
  if (dlg.exec() == Resultado::Ok)
    TwPROCURALIBS::GravaArquivos();
}

// Each current value is also passed as the default, so an entry absent from the settings keeps
// what the constructor has just set.
void TwINTERF::FormCreate()
{
  QSettings &cfg = Configuracao();
  ExibirBarraFerramentas = cfg.value(ChaveEm({}, Chave::ExibirBarraFerramentas), ExibirBarraFerramentas).toBool();
  ExibirBarraStatus = cfg.value(ChaveEm({}, Chave::ExibirBarraStatus), ExibirBarraStatus).toBool();
  ExibirLog = cfg.value(ChaveEm({}, Chave::ExibirLogMensagens), ExibirLog).toBool();
  CarregaRecentes();
}

void TwINTERF::showEvent(QShowEvent *e)
{
  QMainWindow::showEvent(e);
  // Lets FormShow run once. Spontaneous events come from the window system, as when a minimized
  // window is restored, and later shows find mostrada_ set.
  if (!mostrada_ && !e->spontaneous()) {
    mostrada_ = true;
    FormShow();
  }
}

// Applies the visibility read from the settings and, with no case open, docks the logo panel and
// hides the network panel. A file named by the second entry of the argument list is opened here,
// with the widgets ready, and joins the recent files only if it was read.
void TwINTERF::FormShow()
{
  RestauraPosicaoJanela(this, {});
  tbarMain->setVisible(ExibirBarraFerramentas);
  sbarMain->setVisible(ExibirBarraStatus);
  pnlLog->setVisible(ExibirLog);
  if (!SistemaAtual) {
    if (wLOGO)
      AcoplarPainel(wLOGO);
    ExibirPainelRede(false);
  }
  if (!SistemaAtual && argumentos_.size() > 1 && QFileInfo(argumentos_[1]).isFile()) {
    const QString caminho = QFileInfo(argumentos_[1]).absoluteFilePath();
    if (AbrirCaso(caminho))
      AdicionarArquivoRecente(caminho, Chave::ShellOpen);
  }
}

namespace {

// The main window was closed while a case was being deleted.
bool FecharDepois = false;

void FechaSePedido(QWidget *janela)
{
  // While a read is still under way the request stays pending, and AbrirCaso calls this again
  // after clearing LendoCaso. The zero timer puts the close off until the current calls have
  // returned to the event loop.
  if (FecharDepois && !LendoCaso) {
    FecharDepois = false;
    QTimer::singleShot(0, janela, [janela] { janela->close(); });
  }
}

// Deletes the case on a worker; nothing runs engine code meanwhile, the commands disabled as
// during a read (atualiza updates them).
void ApagaCaso(QWidget *janela, SEE *sistema, EVENTS *eventos, const std::function<void()> &atualiza)
{
  // With neither object there is nothing to delete. FecharCaso can therefore be called with no
  // case open, just to put the window back in its empty state.
  if (!sistema && !eventos)
    return;
  // Restores the earlier value instead of assuming false: inside AbrirCaso a read is still in
  // progress, and it must go on counting as one after the replaced case has been deleted.
  const bool lendo = LendoCaso;
  LendoCaso = true;
  atualiza();
  DescartaCaso(sistema, eventos, janela);
  LendoCaso = lendo;
  atualiza();
  FechaSePedido(janela);
}

} // namespace

void TwINTERF::closeEvent(QCloseEvent *e)
{
  // Closing now would free the network while a worker may be using it, so the event is refused
  // during a read or a deletion.
  if (LendoCaso) {
    // A deletion cannot stop: the window closes once it is over.
    if (DescartandoCaso)
      FecharDepois = true;
    e->ignore();
    return;
  }
  // FormCloseQuery frees the case and the libraries, so fechada_ keeps a second close event from
  // running it again. One can come from FechaSePedido, when the user closes the window once more
  // during the deletion that FormCloseQuery started.
  if (fechada_ || FormCloseQuery()) {
    fechada_ = true;
    e->accept();
  } else {
    e->ignore();
  }
}

// Returns false, before anything is freed, when the user cancels or the save does not succeed.
// Otherwise ConfirmarFechamento has closed the open case before the libraries go, since that case
// was built while they were loaded. The deletes at the end then find null pointers.
bool TwINTERF::FormCloseQuery()
{
  if (!ConfirmarFechamento(false))
    return false;
  closelibmodels();
  closelibgraphs();
  closelibcables();
  LimpaRegistrosSimulacao();
  if (Paineis.LimpaLogSimulacao)
    Paineis.LimpaLogSimulacao();
  if (Paineis.LimpaListasArea)
    Paineis.LimpaListasArea();
  delete EventosAtuais;
  EventosAtuais = nullptr;
  delete SistemaAtual;
  SistemaAtual = nullptr;
  return true;
}

void TwINTERF::FormDestroy()
{
  GravaPosicaoJanela(this, {});
  QSettings &cfg = Configuracao();
  cfg.setValue(ChaveEm({}, Chave::ExibirBarraFerramentas), ExibirBarraFerramentas);
  cfg.setValue(ChaveEm({}, Chave::ExibirBarraStatus), ExibirBarraStatus);
  cfg.setValue(ChaveEm({}, Chave::ExibirLogMensagens), ExibirLog);
  GravaRecentes();
  // Writes the settings out now instead of at some later moment.
  cfg.sync();
  // From here on the engine has no way to call into a window that is being destroyed.
  notificafatal = nullptr;
  notificamsg = nullptr;
  notificaalteracao = nullptr;
}

// Moves a form's PanelMain into the details panel. A docked panel keeps its form in the property
// formAcoplado, which tells the loop where to send it back. A null form only undocks. If the
// form's panel is already docked it stays: the loop skips it, and the search in the form then
// finds nothing to move.
void TwINTERF::AcoplarPainel(QWidget *form)
{
  // The panel docked now goes back to its own form.
  for (QWidget *painel : pnlSeeDetails->findChildren<QWidget *>("PanelMain", Qt::FindDirectChildrenOnly)) {
    QWidget *dono = painel->property("formAcoplado").value<QWidget *>();
    if (dono == form)
      continue;
    painel->hide();
    painel->setParent(dono);
    if (dono && dono->layout())
      dono->layout()->addWidget(painel);
    // setParent hides a widget, so it has to be shown again afterwards.
    painel->show();
  }
  if (!form)
    return;
  QWidget *painel = form->findChild<QWidget *>("PanelMain", Qt::FindDirectChildrenOnly);
  if (!painel)
    return;
  painel->setProperty("formAcoplado", QVariant::fromValue(form));
  painel->setParent(pnlSeeDetails);
  pnlSeeDetails->layout()->addWidget(painel);
  painel->show();
}

// Without the network panel the details panel drops its margins and fills the window to the edges.
void TwINTERF::ExibirPainelRede(bool exibir)
{
  pnlSeeNet->setVisible(exibir);
  pnlSeeDetails->layout()->setContentsMargins(exibir ? QMargins(0, 5, 5, 5) : QMargins());
}

// Works out the enabled and visible state of the commands from the globals, so call it after
// SistemaAtual, LendoCaso or the hooks in Paineis change. It uses the menus and cannot run before
// CriaMenus. Sub-area, substation and delete are left out, because they follow the selected node
// in tvwSeeChange.
void TwINTERF::actListUpdate()
{
  // While a case is read nothing may act on the open one nor start another.
  const bool caso = SistemaAtual != nullptr && !LendoCaso;
  for (QAction *a : {actFileNew, actFileOpen, actFileImportAnarede, actFileImportAnafas, actFileExit})
    a->setEnabled(!LendoCaso);
  for (QMenu *m : {MRUMenu, mnuFileReopen})
    m->setEnabled(!LendoCaso);
  for (QAction *a : {actFileSave, actFileSaveAs, actFileClose, actFileRestore, actFileImportVorn,
                     actFileImportAdept, actAppLoadFlow, actAppDynSim, actAppFastSim, actAppCombSim,
                     actAppModal, actAppShortCkt, actAppMonteCarlo, actReportState, actReportIslands,
                     actReportMedd, actReportEvents, actReportTorsion, actSystemOwners,
                     actSystemEvents, actSystemFind, actToolOneLine, actToolLoadChange,
                     actToolEquivalent, actToolSeqFlow, actToolVisModel, actToolQuelvar})
    a->setEnabled(caso);
  // The report also needs its window to exist and to hold at least one row.
  actReportPerformance->setEnabled(caso && wPERF && wPERF->NumeroLinhas() > 0);
  actFileImportModel->setVisible(false);
  actFileImportPict->setVisible(false);
  actToolOneLine->setVisible(static_cast<bool>(Paineis.MostraDesenho));
  // A menu whose every command waits for its window is not offered.
  for (QMenu *m : {mnuImportar, mnuSistema, mnuAplicativos, mnuRelatorios}) {
    const QList<QAction *> itens = m->actions();
    m->menuAction()->setVisible(
        std::any_of(itens.begin(), itens.end(), [](QAction *a) { return !a->isSeparator() && a->isVisible(); }));
  }
}

// Takes the check marks from the widgets each time the menu opens. isVisibleTo tells whether a
// part would show along with the window, so the answer holds even if the window itself is hidden.
void TwINTERF::mnuExibirClick()
{
  mnuBarradeFerramentas->setChecked(tbarMain->isVisibleTo(this));
  mnuBarradeStatus->setChecked(sbarMain->isVisibleTo(this));
  mnuLogMensagens->setChecked(pnlLog->isVisibleTo(this));
}

void TwINTERF::mnuBarradeFerramentasClick()
{
  ExibirBarraFerramentas = mnuBarradeFerramentas->isChecked();
  tbarMain->setVisible(ExibirBarraFerramentas);
}

void TwINTERF::mnuBarradeStatusClick()
{
  ExibirBarraStatus = mnuBarradeStatus->isChecked();
  sbarMain->setVisible(ExibirBarraStatus);
}

void TwINTERF::mnuLogMensagensClick()
{
  ExibirLog = mnuLogMensagens->isChecked();
  pnlLog->setVisible(ExibirLog);
  // The splitter can give the log no height at all. It then gets 35 pixels from the area above, so
  // sizes of 523 and 0 become 488 and 35.
  if (ExibirLog && pnlLog->height() == 0) {
    QList<int> tamanhos = spbarLog->sizes();
    tamanhos[0] -= 35;
    tamanhos[1] = 35;
    spbarLog->setSizes(tamanhos);
  }
}

void TwINTERF::AdicionaLog(const QString &linha)
{
  redtLog->appendPlainText(linha);
}

void TwINTERF::MostrarErroFatal(int, const char *texto, const char *)
{
  // A null text becomes an empty one. The block below captures t by reference, so this relies on
  // NaThreadGui finishing the block before it returns.
  const QString t = DoMotor(texto ? texto : "");
  NaThreadGui([&] {
    MsgErro("ERRO FATAL - O PROGRAMA SERÁ ABORTADO\n" + t);
    SolicitaFim();
  });
}

// With an object the line reads name, colon, message; without one the message stands alone. A null
// message counts as empty.
QString LinhaMensagem(const char *tipo, void *objeto, const char *msg)
{
  QString linha = DoMotor(msg ? msg : "");
  if (objeto)
    linha = NomeObjeto(tipo, objeto) + ": " + linha;
  return linha;
}

void TwINTERF::RegistrarMensagem(int, const char *tipo, void *objeto, const char *msg)
{
  const QString linha = LinhaMensagem(tipo, objeto, msg);
  NaThreadGui([&] {
    // The hook is static and reaches the window through wINTERF, which is null when no main window
    // exists.
    if (wINTERF)
      wINTERF->AdicionaLog(linha);
  });
}

// ---- Actions whose windows other units build ----------------------------------------------------

void TwINTERF::LigaAcoes()
{
  // Hides each action until LigaJanela gives it a window, and sends it through ExecutaJanela,
  // which looks that window up by the action. The action is captured by value because the loop
  // variable is gone when the signal arrives.
  for (QAction *a : {actFileImportAnarede, actFileImportAnafas, actFileImportVorn, actFileImportAdept,
                     actAppLoadFlow, actAppDynSim, actAppFastSim, actAppCombSim, actAppModal,
                     actAppShortCkt, actAppMonteCarlo, actReportState, actReportIslands,
                     actReportMedd, actReportEvents, actReportTorsion, actSystemOwners,
                     actSystemEvents, actSystemFind, actToolLoadChange, actToolEquivalent,
                     actToolSeqFlow, actToolVisModel, actToolQuelvar}) {
    a->setVisible(false);
    connect(a, &QAction::triggered, this, [this, a] { ExecutaJanela(a); });
  }
}

namespace {

// A simulation window; its "Restaurar Caso" reopens the case once the window is gone.
template <class Janela>
int ExecutaSimulacao(TwINTERF *principal)
{
  int r = Resultado::Cancela;
  {
    // The inner block destroys the window before the case is reopened, because the restore deletes
    // the network the window was working on.
    Janela janela(principal);
    r = janela.exec();
  }
  if (r == Resultado::Repete)
    principal->actFileRestoreExecute();
  return r;
}

} // namespace

// Each unit whose window an action opens connects it here (LigaJanela, LigaVisualizador), and the
// panel units install their part of Paineis; until then the action stays hidden.
void TwINTERF::LigaJanelasDeOutrasUnidades()
{
  // A window built inside its handler is destroyed as the handler returns, before ExecutaJanela
  // acts on the result. That order counts for the imports, where the result can delete a case.
  LigaJanela(actFileImportAnarede, [this] {
    TwANAREDE janela(this);
    return janela.exec();
  });
  LigaJanela(actFileImportAnafas, [this] {
    TwANAFAS janela(this);
    return janela.exec();
  });
  LigaJanela(actFileImportAdept, [this] {
    TwADEPT janela(this);
    return janela.exec();
  });
  LigaJanela(actFileImportVorn, [this] {
    TwVORN janela(this);
    return janela.exec();
  });
  LigaJanela(actToolLoadChange, [this] {
    TwALTERACAO janela(this);
    return janela.exec();
  });
  LigaVisualizador([this](MODEL *modelo) {
    TwVISMODEL janela(this, modelo);
    return janela.exec();
  });
  LigaJanela(actSystemOwners, [this] {
    TwEMPRESAS dlg(this);
    return dlg.exec();
  });
  LigaJanela(actReportIslands, [this] {
    TwVILHA dlg(this);
    return dlg.exec();
  });
  LigaJanela(actReportState, [] { return MostraRelatorioFluxo(); });
  LigaJanela(actSystemFind, [this] {
    TwLOCALIZ dlg(this);
    return dlg.exec();
  });
  LigaJanela(actToolEquivalent, [this] {
    TwEQUIVALENTE janela(this);
    return janela.exec();
  });
  LigaJanela(actSystemEvents, [] {
    TwEVENTOS w(nullptr, EventosAtuais);
    return w.exec();
  });
  LigaJanela(actReportMedd, [this] { return TwVSIM_MEDIDOR::Executa(this); });
  LigaJanela(actReportTorsion, [this] { return TwVSIM_TORCAO::Executa(this); });
  LigaJanela(actAppDynSim, [this] { return ExecutaSimulacao<TwDYNSIM>(this); });
  LigaJanela(actAppFastSim, [this] { return ExecutaSimulacao<TwFASTSIM>(this); });
  LigaJanela(actAppCombSim, [this] { return ExecutaSimulacao<TwCOMBINADA>(this); });
  LigaJanela(actReportEvents, [this] { return MostraRelatorioEventos(this); });
  LigaJanela(actAppModal, [this] {
    TwMODAL janela(this);
    return janela.exec();
  });
  LigaJanela(actAppLoadFlow, [this] {
    TwFLOW dlg(this);
    return dlg.exec();
  });
  LigaJanela(actToolSeqFlow, [this] {
    TwSEQFLOW dlg(this);
    return dlg.exec();
  });
  LigaJanela(actAppShortCkt, [this] {
    TwSHORTCKT janela(this);
    return janela.exec();
  });
  LigaJanela(actAppMonteCarlo, [this] {
    TwMONTECARLO janela(this);
    return janela.exec();
  });
  LigaJanela(actToolQuelvar, [this] {
    DEVICE *gerador = nullptr;
    {
      TwQUELVAR_GERADORES picker(this);
      // Cancelling the picker, or accepting it with no generator chosen, ends the action before
      // the analysis window is built. The enclosing block destroys the picker before that window
      // opens.
      if (picker.exec() != Resultado::Ok || !picker.GeradorEscolhido)
        return Resultado::Cancela;
      gerador = picker.GeradorEscolhido;
    }
    TwQUELVAR janela(this, gerador);
    return janela.exec();
  });
}

// Links an action to the function that opens its window and makes it visible; linking it again
// replaces the function. The refresh lets a menu that was hidden for lack of visible commands
// appear.
void TwINTERF::LigaJanela(QAction *acao, std::function<int()> abre)
{
  janelas_[acao] = std::move(abre);
  acao->setVisible(true);
  actListUpdate();
}

// Keeps a viewer that takes any model, while the menu action opens it on the demonstration model.
// The unique_ptr owns that model until the window has closed, and a model that could not be built
// counts as a cancelled window.
void TwINTERF::LigaVisualizador(std::function<int(MODEL *)> abre)
{
  visualizador_ = std::move(abre);
  LigaJanela(actToolVisModel, [this] {
    std::unique_ptr<MODEL> modelo(ModeloDemonstracao());
    return modelo ? visualizador_(modelo.get()) : Resultado::Cancela;
  });
}

// Readies the case for the window about to open; false calls the opening off. The network imports
// ask about saving and set the case aside, the equivalent asks but leaves the case open, and the
// studies listed below build the topology and activate the set of models they name. An action not
// mentioned here needs no preparation.
bool TwINTERF::PreparaAcao(QAction *a)
{
  if (a == actFileImportAnarede || a == actFileImportAnafas) {
    // The window reads into a case of its own; the current one waits aside for its result.
    if (!ConfirmarSubstituicao())
      return false;
    importacao_ = PoeCasoAParte();
    return true;
  }
  if (a == actToolEquivalent)
    return ConfirmarFechamento(true);
  if (a == actFileImportVorn || a == actFileImportAdept || a == actSystemOwners) {
    if (tvwSee->topLevelItemCount() > 0)
      tvwSee->setCurrentItem(tvwSee->topLevelItem(0));
    return true;
  }
  const char *modelos = nullptr;
  if (a == actAppLoadFlow || a == actToolLoadChange)
    modelos = "LFLOW";
  else if (a == actAppDynSim || a == actAppFastSim || a == actAppCombSim || a == actAppModal ||
           a == actAppShortCkt || a == actSystemEvents)
    modelos = "DYNAMIC";
  if (!modelos)
    return true;
  if (!SistemaAtual)
    return false;
  try {
    // The topology comes before AtivaModelos, because the models bind to its buses. An engine
    // exception becomes a message and keeps the window from opening.
    SistemaAtual->montatopologia(1);
  } catch (const EXCEPTION &e) {
    MsgErro(DoMotor(e.msg()));
    return false;
  }
  return AtivaModelos(SistemaAtual, modelos);
}

// Runs the window of an action and settles the case by its result. Nothing happens when the action
// has no window linked or PreparaAcao refuses. r starts as Cancela, so an exception caught here is
// treated as a cancelled window. Exceptions from the remaining actions travel on to the caller,
// and the steps after the try are then skipped.
void TwINTERF::ExecutaJanela(QAction *a)
{
  auto janela = janelas_.find(a);
  if (janela == janelas_.end() || !PreparaAcao(a))
    return;
  const bool importa = a == actFileImportAnarede || a == actFileImportAnafas;
  int r = Resultado::Cancela;
  try {
    r = janela->second();
  } catch (const EXCEPTION &e) {
    // The equivalent leaves the case as it was; an import leaves no half-built network.
    if (a != actToolEquivalent && !importa)
      throw;
    MsgErro(DoMotor(e.msg()));
  } catch (...) {
    if (a != actToolEquivalent && !importa)
      throw;
    MsgErroId(1020);
  }

  if (importa) {
    // Copied and reset before use, so importacao_ keeps no pointers to a case that is about to be
    // deleted or taken back.
    const CasoAParte anterior = importacao_;
    importacao_ = {};
    if (r == Resultado::Ok && SistemaAtual) {
      // Must come before the settings below: on its way through SoltaCaso and DescartarCaso it
      // empties the tree and clears CasoNovo and ArquivoCaso, which would undo them.
      FechaCasoAParte(anterior);
      // The models bind to the buses of the topology: activated on a network that never had one,
      // the voltage-controlled generators lose their set points.
      try {
        SistemaAtual->montatopologia(1);
        AtivaModelos(SistemaAtual, "LFLOW");
      } catch (const EXCEPTION &e) {
        MsgErro(DoMotor(e.msg()));
      }
      // No file of its own: Save goes through Save As.
      CasoNovo = true;
      MostrarCaso(Texto(a == actFileImportAnarede ? 1058 : 1071));
      CasoGravado = false;
    } else {
      // Cancelled or failed: the case read so far goes, the previous one is back.
      RetomaCasoAParte(anterior);
    }
  } else if (a == actFileImportVorn || a == actFileImportAdept) {
    // These two imports work on the open case itself, so nothing was set aside; the models are
    // activated and the case is marked as changed.
    if (r == Resultado::Ok && SistemaAtual) {
      AtivaModelos(SistemaAtual, "LFLOW");
      CasoGravado = false;
    }
  } else if (a == actToolEquivalent) {
    if (r == Resultado::Ok && SistemaAtual) {
      // The network no longer matches the file it was read from, so it counts as a new case and
      // Save asks for a name.
      CasoNovo = true;
      MostrarCaso(Texto(1149));
    }
  } else if (a == actToolQuelvar && r == Resultado::Repete) {
    actFileRestoreExecute();
  }
  actListUpdate();
}

// Builds a group of models for the viewer: the first id makes the group, and each later model is
// added to it as a block. release() gives up the pointer at that moment, leaving the block to the
// group. If a model cannot be created, a message names it, the unique_ptr deletes the partial
// group and null is returned. The caller owns the result.
MODEL *ModeloDemonstracao()
{
  const char *const ids[] = {"GERADOR#GRP",          "RegTensao#IEEE ST2A",     "PSS#IEEE PSS01.w",
                             "MaqSincr3ph#ANATEM MD02", "Turbina#IEEE HidroNLin", "RegVeloc#IEEE Hidro-Geral"};
  std::unique_ptr<MODEL> grupo;
  for (const char *id : ids) {
    std::unique_ptr<MODEL> m(newmodel(id));
    if (!m) {
      MsgErro(Texto(1194).replace("%s", QString::fromUtf8(id)));
      return nullptr;
    }
    if (!grupo)
      grupo = std::move(m);
    else
      grupo->addblc(m.release(), 1);
  }
  return grupo.release();
}

// ---- Case life cycle ------------------------------------------------------------------------------

void NovoSistema()
{
  // Overwrites the globals without deleting what they held, so the previous case must be closed
  // first, as actFileNewExecute does.
  SistemaAtual = new SEE(ParaMotor(Texto(1064)).c_str());
  SistemaAtual->area()->setname(ParaMotor(Texto(1065)).c_str());
  EventosAtuais = new EVENTS;
  temposimulacao = 0;
}

// Infers the reason from the state of the disk after the failure: a missing folder, then a folder
// with the chosen name, then no permission to write. When none of these applies the general text
// is given.
QString MotivoFalhaGravacao(const QString &caminho)
{
  const QFileInfo arquivo(caminho);
  if (!arquivo.absoluteDir().exists())
    return "A pasta do arquivo não existe.";
  if (arquivo.isDir())
    return "O nome escolhido é uma pasta.";
  if (!QFileInfo(arquivo.absolutePath()).isWritable() || (arquivo.exists() && !arquivo.isWritable()))
    return "Sem permissão de escrita.";
  return "Erro durante a gravação do arquivo (disco ou memória).";
}

namespace {

std::string CaminhoMotor(const QString &caminho)
{
  // Gives the path to savesee in the encoding Qt uses for file names on this system.
  return QFile::encodeName(caminho).toStdString();
}

} // namespace

// Codes -9 and -5 to -1 have fixed texts and pass unchanged. The others end in a number and get a
// line break in front, so -4 has none and -6 has one.
QString MotivoFalhaCaso(int r)
{
  const bool conhecido = r == -9 || (r <= -1 && r >= -5);
  return conhecido ? MotivoFalhaBiblioteca(r) : "\n" + MotivoFalhaBiblioteca(r);
}

namespace {

// The save prompt's question: false when the caller must stop.
bool PerguntaGravacao(TwINTERF *janela, bool soModifica)
{
  // With no case open or no unsaved change there is nothing to ask, and the caller goes on.
  if (!SistemaAtual || CasoGravado)
    return true;
  const int r = soModifica ? MsgConfirmacaoId(1052, true)
                           : MsgConfirmacao("O Estudo atual vai ser fechado. Salvar Estudo?", true);
  if (r == Resposta::Cancela)
    return false;
  // A no goes on without saving. A yes goes on only if GravarCaso succeeds, so cancelling its file
  // dialog also stops the caller and the changes are kept.
  return r != Resposta::Sim || janela->GravarCaso(true, false);
}

} // namespace

// With soModifica the question is asked and the case stays open. Without it the case is closed
// here too, so a true result means that no case is open any more.
bool TwINTERF::ConfirmarFechamento(bool soModifica)
{
  if (!PerguntaGravacao(this, soModifica))
    return false;
  if (!soModifica && SistemaAtual)
    FecharCaso();
  return true;
}

// Asks about saving but closes nothing, so the open case is still there if the one meant to
// replace it cannot be read.
bool TwINTERF::ConfirmarSubstituicao()
{
  return PerguntaGravacao(this, false);
}

// Hands the case to the caller and leaves the globals empty for another one. The tree, the panels
// and ArquivoCaso still describe the case set aside, so the result must end in either
// RetomaCasoAParte or FechaCasoAParte.
TwINTERF::CasoAParte TwINTERF::PoeCasoAParte()
{
  CasoAParte c{SistemaAtual, EventosAtuais, AplicativoAtivo, temposimulacao};
  SistemaAtual = nullptr;
  EventosAtuais = nullptr;
  AplicativoAtivo.clear();
  return c;
}

// Undoes PoeCasoAParte: it deletes whatever was read in the meantime and puts the saved values
// back. The views were not emptied when the case was set aside, so they match it again. If there
// was no case before, FecharCaso puts the window in its empty state.
void TwINTERF::RetomaCasoAParte(const CasoAParte &anterior)
{
  delete EventosAtuais;
  delete SistemaAtual;
  SistemaAtual = anterior.sistema;
  EventosAtuais = anterior.eventos;
  AplicativoAtivo = anterior.aplicativo;
  temposimulacao = anterior.tempo;
  if (!SistemaAtual)
    FecharCaso();
  actListUpdate();
}

// SoltaCaso works on the globals, so the old case is swapped back in while the views let go of it,
// and then the new one returns. Only after that is the old case deleted. AplicativoAtivo has to be
// restored because DescartarCaso clears it; ArquivoCaso, CasoNovo and CasoGravado stay cleared for
// the caller to set. With no old case nothing is touched.
void TwINTERF::FechaCasoAParte(const CasoAParte &anterior)
{
  if (!anterior.sistema)
    return;
  const CasoAParte novo{SistemaAtual, EventosAtuais, AplicativoAtivo, temposimulacao};
  SistemaAtual = anterior.sistema;
  EventosAtuais = anterior.eventos;
  SoltaCaso();
  SistemaAtual = novo.sistema;
  EventosAtuais = novo.eventos;
  AplicativoAtivo = novo.aplicativo;
  temposimulacao = novo.tempo;
  ApagaCaso(this, anterior.sistema, anterior.eventos, [this] { actListUpdate(); });
}

bool TwINTERF::AbrirCaso(const QString &caminho)
{
  if (LendoCaso)
    return false;
  // The file is read on a worker into a network of its own; nothing acts on the open case
  // meanwhile, and it stays unless the new one is read whole.
  LendoCaso = true;
  actListUpdate();
  // The case read replaces the open one behind the read's window, which stays up while the
  // replaced case is deleted on a worker.
  CasoLido lido = LeCaso(caminho, this, [this](std::unique_ptr<SEE> novo) {
    // Sets the open case aside once the new network exists. release() passes the network to
    // SistemaAtual, which owns it from here on. LendoCaso is still true, so the commands stay
    // disabled while the old case is deleted.
    const CasoAParte anterior = PoeCasoAParte();
    SistemaAtual = novo.release();
    EventosAtuais = new EVENTS;
    temposimulacao = 0;
    FechaCasoAParte(anterior);
  });
  LendoCaso = false;
  FechaSePedido(this);
  // The open case was not replaced. A cancelled read shows no error box; otherwise a nonzero code
  // selects the text, and with code 0 the reason is taken from lido.erro.
  if (!lido.Lido()) {
    for (const QString &linha : lido.mensagens)
      AdicionaLog(linha);
    if (!lido.cancelado)
      MsgErro(Texto(1031).replace("%s", QFileInfo(caminho).fileName()) + "\n" +
              (lido.codigo != 0 ? MotivoFalhaCaso(lido.codigo) : lido.erro));
    if (!SistemaAtual)
      FecharCaso();
    actListUpdate();
    return false;
  }
  // After the previous case's log is emptied.
  for (const QString &linha : lido.mensagens)
    AdicionaLog(linha);
  // Errors in the models do not keep the case from opening: the user is told, and AplicativoAtivo
  // stays empty instead of naming a set that was not fully activated.
  if (lido.erroModelos.isEmpty())
    AplicativoAtivo = "LFLOW";
  else
    MsgErro(Texto(1023) + "\n\n" + lido.erroModelos);
  MostrarCaso(caminho);
  // Has to follow MostrarCaso, which marks the case as changed.
  CasoGravado = true;
  actListUpdate();
  return true;
}

// Fills the window from SistemaAtual and marks the case as unsaved. The name goes into ArquivoCaso
// even when it is only a title for a case with no file; CasoNovo is what tells the two apart.
void TwINTERF::MostrarCaso(const QString &nome)
{
  if (!SistemaAtual)
    return;
  ExibirPainelRede(true);
  CasoGravado = false;
  // Holds back painting until the whole tree is filled.
  tvwSee->setUpdatesEnabled(false);
  // Enabled before it is filled, because tvwSeeChange ignores a disabled tree, and it is the
  // selection of the first area that docks its panel and enables its commands.
  tvwSee->setEnabled(true);
  CorArvore(tvwSee, CorAtiva);
  PreencheArvore(SistemaAtual->area());
  tvwSee->setUpdatesEnabled(true);
  ArquivoCaso = nome;
  StatusCaso(nome);
  actListUpdate();
}

void TwINTERF::StatusCaso(const QString &caminho)
{
  paineis_[1]->setText(caminho);
  paineis_[3]->setText(FormatFloat("0.# MVA", MVAbase));
  paineis_[5]->setText(FormatFloat("0.# Hz", Hzbase));
}

// Returns true only when the file was written. pedeArquivo asks for a name, and confirma asks
// before writing the current file again. ArquivoCaso, CasoNovo and CasoGravado change only on
// success, so a refused dialog or a failed write leaves the case as it was.
bool TwINTERF::GravarCaso(bool pedeArquivo, bool confirma)
{
  if (!SistemaAtual)
    return false;
  QString caminho = ArquivoCaso;
  if (pedeArquivo) {
    PedidoArquivo p;
    p.salvar = true;
    p.titulo = "Salvar Caso";
    p.filtro = FiltroCaso;
    p.extensao = "fdx";
    p.confirmaSobrescrita = true;
    // A new case has only a title in ArquivoCaso, which names no folder, so the dialog starts in
    // the current one.
    p.pasta = CasoNovo ? QString(".") : QFileInfo(ArquivoCaso).absolutePath();
    if (!DialogoArquivo(p))
      return false;
    caminho = p.nome;
  }
  if (confirma && MsgConfirmacao("Confirma a gravação do estado atual do sistema?") != Resposta::Sim)
    return false;

  bool gravado;
  {
    // The block ends with the write, so the notice is gone before an error box can open.
    Espera espera("Salvando arquivo de dados ...");
    gravado = savesee(CaminhoMotor(caminho).c_str(), SistemaAtual, "KAVEL");
  }
  if (!gravado) {
    MsgErro("Não foi possível gravar o arquivo " + caminho + "\n" + MotivoFalhaGravacao(caminho));
    return false;
  }
  ArquivoCaso = caminho;
  CasoNovo = false;
  CasoGravado = true;
  StatusCaso(caminho);
  return true;
}

// Deletes the open case and clears what goes with it: imported data, file name, flags, simulation
// records and log. SoltaCaso empties the two pointers beforehand, so when called from there the
// deletes do nothing and only the clearing takes place.
void TwINTERF::DescartarCaso()
{
  delete EventosAtuais;
  EventosAtuais = nullptr;
  delete SistemaAtual;
  SistemaAtual = nullptr;
  DadosAdept.limpa();
  BufferVorn.limpa();
  CasoGravado = false;
  CasoNovo = false;
  ArquivoCaso.clear();
  AplicativoAtivo.clear();
  // The samples and log of a closed case never reach the next one.
  LimpaRegistrosSimulacao();
  if (Paineis.LimpaLogSimulacao)
    Paineis.LimpaLogSimulacao();
}

void TwINTERF::FecharCaso()
{
  // Every view and record lets the case go first; it is deleted on a worker after.
  const CasoAParte caso = SoltaCaso();
  ApagaCaso(this, caso.sistema, caso.eventos, [this] { actListUpdate(); });
}

// Takes the case out of the globals, the records and the window, and returns it to the caller, who
// has to delete it. With no case open it still resets the window.
TwINTERF::CasoAParte TwINTERF::SoltaCaso()
{
  const CasoAParte caso{SistemaAtual, EventosAtuais, AplicativoAtivo, temposimulacao};
  // Cleared before DescartarCaso, which would otherwise delete the case on the spot while the tree
  // and the panels still show it.
  SistemaAtual = nullptr;
  EventosAtuais = nullptr;
  DescartarCaso();
  if (Paineis.LimpaListasArea)
    Paineis.LimpaListasArea();
  for (QAction *a : {actSystemSubArea, actSystemSubstation, actSystemDelete})
    a->setEnabled(false);
  {
    // Clearing the tree changes its current item; with the signals blocked, tvwSeeChange does not
    // run on items of a case that is on its way out.
    QSignalBlocker bloqueio(tvwSee);
    tvwSee->setEnabled(false);
    CorArvore(tvwSee, CorInativa);
    tvwSee->clear();
  }
  redtLog->clear();
  for (int i : {1, 3, 5})
    paineis_[i]->clear();
  // Docking the logo also sends the panel of the case back to its own form.
  if (wLOGO)
    AcoplarPainel(wLOGO);
  ExibirPainelRede(false);
  actListUpdate();
  return caso;
}

void TwINTERF::actFileNewExecute()
{
  // A true result also means the old case is closed, which NovoSistema requires.
  if (!ConfirmarFechamento(false))
    return;
  NovoSistema();
  CasoNovo = true;
  MostrarCaso(Texto(1064) + ".fdx");
}

void TwINTERF::actFileOpenExecute()
{
  // The current case stays until the file chosen has loaded.
  if (LendoCaso || !ConfirmarSubstituicao())
    return;
  PedidoArquivo p;
  p.titulo = "Abrir Caso";
  p.filtro = FiltroCaso;
  p.extensao = "fdx";
  p.deveExistir = true;
  p.pasta = Configuracao().value(Chave::DlgOpen, ".").toString();
  if (!DialogoArquivo(p)) {
    if (SistemaAtual)
      FecharCaso();
    return;
  }
  if (AbrirCaso(p.nome))
    AdicionarArquivoRecente(p.nome, Chave::DlgOpen);
}

void TwINTERF::actFileSaveExecute()
{
  // A new case has no file yet, so the dialog asks for one; otherwise the current file is written
  // again after a confirmation.
  if (CasoNovo)
    GravarCaso(true, false);
  else
    GravarCaso(false, true);
}

void TwINTERF::actFileSaveAsExecute()
{
  GravarCaso(true, false);
}

void TwINTERF::actFileCloseExecute()
{
  if (ConfirmarFechamento(false))
    FecharCaso();
}

void TwINTERF::actFileRestoreExecute()
{
  // Only a case read from its own file can be read again.
  if (!SistemaAtual || CasoNovo || !QFileInfo(ArquivoCaso).isFile())
    return;
  if (MsgConfirmacaoId(1049) != Resposta::Sim)
    return;
  // A copy, because FecharCaso clears ArquivoCaso before the file is read again. No save is
  // offered on this path: the confirmation above covers the loss of the changes.
  const QString caminho = ArquivoCaso;
  FecharCaso();
  AbrirCaso(caminho);
}

// ---- Recent files -------------------------------------------------------------------------------

void TwINTERF::AdicionarArquivoRecente(const QString &caminho, const char *chavePasta)
{
  // Remembers the folder with its final slash under the given key: /casos/a.fdx stores /casos/.
  // This happens even if the file is already listed.
  Configuracao().setValue(chavePasta, caminho.left(caminho.lastIndexOf('/') + 1));
  // A path already listed keeps its place here; AbrirArquivoRecente is what moves an entry to the
  // front.
  if (recentes_.contains(caminho))
    return;
  // The list holds eight entries at most: the last one, index 7, makes room before the new one
  // goes to the front.
  if (recentes_.size() == 8)
    recentes_.removeAt(7);
  recentes_.prepend(caminho);
  mnuFileReopen->menuAction()->setVisible(true);
  MontaMenusRecentes();
}

void TwINTERF::AbrirArquivoRecente(const QString &caminho)
{
  if (LendoCaso || !ConfirmarSubstituicao())
    return;
  const qsizetype i = recentes_.indexOf(caminho);
  if (i < 0)
    return;
  // Taken out first and put back at the front once the file has opened. caminho stays valid
  // meanwhile, because it is the copy held by the menu action and not a reference into the list.
  recentes_.removeAt(i);
  if (!QFileInfo(caminho).isFile())
    MsgAtencao("O arquivo de Estudo não existe mais e vai ser removido da lista.");
  else if (AbrirCaso(caminho))
    recentes_.prepend(caminho);
  MontaMenusRecentes();
}

void TwINTERF::MontaMenusRecentes()
{
  for (QMenu *m : {MRUMenu, mnuFileReopen}) {
    // The item clicked may be the one being replaced: each goes once its signal is over.
    for (QAction *a : m->actions()) {
      m->removeAction(a);
      a->deleteLater();
    }
    for (const QString &caminho : recentes_) {
      // Qt takes a single & in an action's text as a shortcut mark, so R&D.fdx is written as
      // R&&D.fdx. The data and the handler keep the real path.
      QAction *a = m->addAction(QString(caminho).replace('&', "&&"));
      a->setData(caminho);
      connect(a, &QAction::triggered, this, [this, caminho] { AbrirArquivoRecente(caminho); });
    }
  }
}

void TwINTERF::CarregaRecentes()
{
  QSettings &cfg = Configuracao();
  cfg.beginGroup(Chave::SecaoArquivos);
  const QStringList nomes = cfg.childKeys();
  for (const QString &nome : nomes) {
    const QString caminho = cfg.value(nome, QString()).toString();
    // Files that no longer exist are dropped here, and GravaRecentes then leaves them out of the
    // settings too.
    if (QFileInfo(caminho).isFile())
      recentes_ << caminho;
  }
  cfg.endGroup();
  if (!nomes.isEmpty())
    mnuFileReopen->menuAction()->setVisible(true);
  MontaMenusRecentes();
}

void TwINTERF::GravaRecentes()
{
  QSettings &cfg = Configuracao();
  // The old group is removed first: with eight files stored before and five now, entries 5 to 7
  // would otherwise stay and come back at the next start.
  cfg.remove(Chave::SecaoArquivos);
  for (qsizetype i = 0; i < recentes_.size(); ++i)
    cfg.setValue(QString(Chave::SecaoArquivos) + "/" + Chave::PrefixoArquivo + QString::number(i),
                 recentes_[i]);
}

// ---- Network tree -------------------------------------------------------------------------------

namespace {

CONTAINER *ContainerNo(const QTreeWidgetItem *no)
{
  return ObjetoItem<CONTAINER>(no);
}

// The smallest id from 1 up that none of the items yields.
template <class F>
int MenorIdLivre(AREA *area, F ids)
{
  // Marks the ids met in a table that grows as needed, then walks up from 1 to the first gap: ids
  // 1, 2 and 4 make a table of size 5 and give 3, and no ids give 1. Ids outside 1 to 1000000 are
  // skipped, which keeps a single huge id from making the table enormous.
  std::vector<bool> usado;
  ids(area, [&usado](int id) {
    if (id >= 1 && id <= 1000000) {
      if (static_cast<size_t>(id) >= usado.size())
        usado.resize(id + 1);
      usado[id] = true;
    }
  });
  int n = 1;
  while (static_cast<size_t>(n) < usado.size() && usado[n])
    ++n;
  return n;
}

// Ids of the sub-areas below the area (as AREA::buscaareaid finds them).
template <class F>
void IdsAreas(AREA *area, F &&f)
{
  // Areas are numbered from 1. The area passed in is not reported itself, only those below it, at
  // any depth.
  for (int i = 1; i <= area->maxarea(); ++i) {
    f(area->area(i)->id());
    IdsAreas(area->area(i), f);
  }
}

// Ids of the substations of the area and of every area below (as AREA::buscasubestid finds them).
template <class F>
void IdsSubestacoes(AREA *area, F &&f)
{
  // Unlike IdsAreas, this starts with what the given area holds itself and then goes down.
  for (int i = 1; i <= area->maxsubest(); ++i)
    f(area->subest(i)->id());
  for (int i = 1; i <= area->maxarea(); ++i)
    IdsSubestacoes(area->area(i), f);
}

} // namespace

QTreeWidgetItem *TwINTERF::NoSelecionado() const
{
  return tvwSee->currentItem();
}

// The commands that edit areas or substations call this after the change, passing the object that
// should end up selected.
void TwINTERF::PreencheArvore(const void *selecionar)
{
  PreencheArvoreSistema(tvwSee);
  SelecionaNoArvore(tvwSee, selecionar);
  tvwSee->setFocus();
}

void TwINTERF::SelecionarObjeto(const void *container)
{
  SelecionaNoArvore(tvwSee, container);
  tvwSee->setFocus();
}

// The container is selected in the tree first, which docks its panel through tvwSeeChange; only
// then can the hook pick out the device in that panel. False means the device has no container.
bool TwINTERF::SelecionarObjeto(DEVICE *objeto)
{
  CONTAINER *c = ContainerDoObjeto(objeto);
  if (!c)
    return false;
  SelecionarObjeto(static_cast<const void *>(c));
  if (Paineis.SelecionaDispositivo)
    Paineis.SelecionaDispositivo(objeto);
  return true;
}

// Follows the selection in the tree: docks the panel of the area or substation and sets which
// edits the node allows. An area accepts sub-areas and substations, a substation neither, and the
// top item cannot be deleted. A disabled tree is ignored, as it shows no case.
void TwINTERF::tvwSeeChange(QTreeWidgetItem *no)
{
  if (!no || !tvwSee->isEnabled())
    return;
  actSystemDelete->setEnabled(no != tvwSee->topLevelItem(0));
  CONTAINER *c = ContainerNo(no);
  if (auto *area = dynamic_cast<AREA *>(c)) {
    if (Paineis.MostraArea)
      if (QWidget *form = Paineis.MostraArea(area))
        AcoplarPainel(form);
    actSystemSubArea->setEnabled(true);
    actSystemSubstation->setEnabled(true);
  } else if (auto *subest = dynamic_cast<SUBEST *>(c)) {
    if (Paineis.MostraSubestacao)
      if (QWidget *form = Paineis.MostraSubestacao(subest))
        AcoplarPainel(form);
    actSystemSubArea->setEnabled(false);
    actSystemSubstation->setEnabled(false);
  }
}

bool TwINTERF::tvwSeeDragOver(QObject *fonte) const
{
  // Accepts only a drag that began in this tree with a substation, image 1, selected. The target
  // is checked later, on the drop.
  return fonte == tvwSee && ImagemNo(NoSelecionado()) == 1;
}

void TwINTERF::tvwSeeDragDrop(QObject *fonte, QTreeWidgetItem *alvo)
{
  // The target must be an area, image 0; a drop anywhere else ends here without a message.
  if (fonte != tvwSee || !alvo || ImagemNo(alvo) != 0 || !SistemaAtual)
    return;
  QTreeWidgetItem *no = NoSelecionado();
  auto *subest = dynamic_cast<SUBEST *>(ContainerNo(no));
  auto *destino = dynamic_cast<AREA *>(ContainerNo(alvo));
  // The move is asked of the area that holds the substation now, so a substation without a parent
  // area cannot be moved.
  auto *origem = subest ? dynamic_cast<AREA *>(subest->parent()) : nullptr;
  if (!origem || !destino)
    return;
  if (MsgConfirmacao(QString("Deseja mover a Subestação %1 para a Área %2?").arg(no->text(0), alvo->text(0))) !=
      Resposta::Sim)
    return;
  if (origem->movesubest(subest, destino))
    CasoGravado = false;
  // The tree is refilled whether or not the move was accepted, so it shows what the network really
  // holds.
  PreencheArvore(SistemaAtual->area());
}

void TwINTERF::actSystemDeleteExecute()
{
  QTreeWidgetItem *no = NoSelecionado();
  if (!no || !tvwSee->isEnabled())
    return;
  CONTAINER *c = ContainerNo(no);
  // The parent area carries out the deletion, so a node without one is left alone.
  auto *pai = dynamic_cast<AREA *>(c ? c->parent() : nullptr);
  if (!pai)
    return;
  if (auto *subest = dynamic_cast<SUBEST *>(c)) {
    if (MsgConfirmacao("Tem certeza que deseja excluir a Subestação?") != Resposta::Sim)
      return;
    pai->delsubest(subest);
  } else if (auto *area = dynamic_cast<AREA *>(c)) {
    if (MsgConfirmacao("Tem certeza que deseja excluir a Área?") != Resposta::Sim)
      return;
    pai->delarea(area);
  } else {
    return;
  }
  CasoGravado = false;
  // Selects the parent, since the pointer to the deleted object must not be used any more.
  PreencheArvore(pai);
}

void TwINTERF::actSystemSubAreaExecute()
{
  auto *area = dynamic_cast<AREA *>(ContainerNo(NoSelecionado()));
  if (!tvwSee->isEnabled() || !area || !SistemaAtual)
    return;
  QString nome = "Nova SubArea";
  if (!CaixaEntrada("Sistema de Energia Elétrica", "Identificação da Nova Sub-Área", nome))
    return;
  if (Aparado(nome).isEmpty()) {
    MsgErroId(1101);
    return;
  }
  const std::string texto = ParaMotor(nome);
  // The name is looked up starting at the network's first area, not at the selected one.
  if (SistemaAtual->area()->buscaarea(texto.c_str())) {
    MsgErroId(1100);
    return;
  }
  // The lambda is needed because IdsAreas is a template, and a template cannot itself be passed as
  // an argument.
  const int id = MenorIdLivre(area, [](AREA *a, auto f) { IdsAreas(a, f); });
  AREA *nova = area->addarea(new AREA(id, texto.c_str()));
  CasoGravado = false;
  PreencheArvore(nova);
}

void TwINTERF::actSystemSubstationExecute()
{
  auto *area = dynamic_cast<AREA *>(ContainerNo(NoSelecionado()));
  if (!tvwSee->isEnabled() || !area)
    return;
  const int id = MenorIdLivre(area, [](AREA *a, auto f) { IdsSubestacoes(a, f); });
  // Added to the area before the hook runs, so the hook works on a substation already in its
  // place; any result but Ok takes it out again.
  SUBEST *subest = area->addsubest(new SUBEST(id, ParaMotor(Texto(1147)).c_str()));
  // Filled in by the hook: 1 makes a bus bar with 1 as its last argument, 2 makes one with 3, and
  // any other value makes none. Without a hook the substation is kept with no bar. A bar gets the
  // same id number as its substation.
  int barramento = 0;
  const int r = Paineis.NovaSubestacao ? Paineis.NovaSubestacao(subest, barramento) : Resultado::Ok;
  if (r != Resultado::Ok) {
    area->delsubest(subest);
    return;
  }
  BARMTO *barra = nullptr;
  if (barramento == 1)
    barra = subest->addbarmto(new BARMTO(id, ParaMotor(Texto(1148)).c_str(), 1.0, 1));
  else if (barramento == 2)
    barra = subest->addbarmto(new BARMTO(id, ParaMotor(Texto(1148) + Texto(1150)).c_str(), 1.0, 3));
  // The company owns the substation's first node: the bus bar, when one was made.
  if (subest->owner() && barra)
    subest->owner()->adddevice(barra);
  CasoGravado = false;
  PreencheArvore(subest);
}

void TwINTERF::actToolOneLineExecute()
{
  auto *subest = dynamic_cast<SUBEST *>(ContainerNo(NoSelecionado()));
  if (!subest) {
    MsgAvisoId(1129);
    return;
  }
  // One device with a drawing is enough, so the search, which counts devices from 1, stops at the
  // first that has one.
  bool desenho = false;
  for (int i = 1; i <= subest->maxdevice() && !desenho; ++i)
    desenho = subest->device(i)->pict() != nullptr;
  if (!desenho) {
    MsgAtencaoId(1128);
    return;
  }
  if (Paineis.MostraDesenho)
    Paineis.MostraDesenho(subest);
}
