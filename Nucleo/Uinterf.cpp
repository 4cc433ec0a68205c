#include "Nucleo/Uinterf.h"

#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Ukavelmodels.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Uperf.h"
#include "Nucleo/Uprocuralibs.h"
#include "apps/events.h"
#include "io/ioxml/iocondt.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QSplashScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

OpcoesInicio Inicio;
bool FimSolicitado = false;
TwINTERF *wINTERF = nullptr;
EVENTS *EventosAtuais = nullptr;
bool CasoGravado = true;

void SolicitaFim()
{
  FimSolicitado = true;
  QCoreApplication::quit();
}

namespace {

constexpr int LarguraRede = 220;
const char *const TituloPrograma = "Veltrazon";

// A tool-bar picture: the command's initials on a rounded badge of its group's colour.
QIcon Emblema(const QString &texto, QColor cor)
{
  QPixmap p(24, 24);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(cor.darker(140));
  g.setBrush(cor);
  g.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
  QFont f("Liberation Sans");
  f.setPixelSize(texto.size() > 2 ? 8 : 10);
  f.setBold(true);
  g.setFont(f);
  g.setPen(Qt::white);
  g.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, texto);
  return QIcon(p);
}

} // namespace

// Drawn: three phase waves over a blue field with the title.
QPixmap ImagemAbertura()
{
  QPixmap p(500, 310);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fundo(0, 0, 0, 310);
  fundo.setColorAt(0, QColor(18, 52, 110));
  fundo.setColorAt(1, QColor(6, 20, 48));
  QPainterPath borda;
  borda.addRoundedRect(QRectF(0.5, 0.5, 499, 309), 18, 18);
  g.fillPath(borda, fundo);

  const QColor fases[3] = {QColor(230, 70, 60), QColor(240, 200, 60), QColor(90, 170, 240)};
  for (int k = 0; k < 3; ++k) {
    QPainterPath onda;
    for (int x = 0; x <= 500; x += 4) {
      double y = 215 + 38 * std::sin((x / 500.0) * 4 * M_PI - k * 2 * M_PI / 3);
      if (x == 0)
        onda.moveTo(x, y);
      else
        onda.lineTo(x, y);
    }
    g.setPen(QPen(fases[k], 3));
    g.drawPath(onda);
  }

  QFont titulo("Liberation Sans");
  titulo.setPixelSize(54);
  titulo.setBold(true);
  g.setFont(titulo);
  g.setPen(Qt::white);
  g.drawText(QRect(0, 40, 500, 70), Qt::AlignCenter, TituloPrograma);
  QFont sub("Liberation Sans");
  sub.setPixelSize(15);
  g.setFont(sub);
  g.setPen(QColor(210, 225, 245));
  g.drawText(QRect(0, 110, 500, 44), Qt::AlignCenter | Qt::TextWordWrap,
             "Simulador Trifásico para Redes Elétricas\ncom Geração Distribuída");
  sub.setPixelSize(12);
  g.setFont(sub);
  g.drawText(QRect(20, 270, 460, 30), Qt::AlignRight | Qt::AlignVCenter, "v4.4");
  return p;
}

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
  if (QGuiApplication::platformName() != "offscreen")
    s->setMask(figura.mask());
  return s;
}

// The name the log shows for an object the engine reports with its kind text.
QString NomeObjeto(const char *tipo, void *objeto)
{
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
  FaixaStatus(QWidget *pai, std::array<QLabel *, 6> &paineis, std::array<int, 6> &larguras)
      : QWidget(pai), paineis_(paineis), larguras_(larguras)
  {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override { return {0, paineis_[0] ? paineis_[0]->sizeHint().height() + 2 : 18}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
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

} // namespace

TwINTERF::TwINTERF(QWidget *dono) : QMainWindow(dono)
{
  wINTERF = this;
  setObjectName("wINTERF");
  ArquivoCaso.clear();

  QSplashScreen *abertura = CriaAbertura();
  abertura->show();
  abertura->repaint();
  QCoreApplication::processEvents();
  if (Inicio.EsperaAbertura) {
    QEventLoop espera;
    QTimer::singleShot(1500, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
  }

  notificafatal = &TwINTERF::MostrarErroFatal;
  notificamsg = &TwINTERF::RegistrarMensagem;

  setWindowTitle(QStringLiteral("Simulador") + QStringLiteral(" Trifásico") +
                 QStringLiteral(" para Redes Elétricas com Geração Distribuída"));
  CriaAcoes();
  CriaMenus();
  CriaBarraFerramentas();
  CriaPaineis();
  CriaBarraStatus();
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
  auto acao = [this](QAction *&a, const char *nome, const QString &texto, const QString &dica,
                     const QKeySequence &atalho = {}) {
    a = Cria<QAction>(this, nome, texto);
    if (!dica.isEmpty())
      a->setToolTip(dica);
    a->setStatusTip(dica);
    if (!atalho.isEmpty())
      a->setShortcut(atalho);
  };
  QStyle *e = style();
  acao(actFileNew, "actFileNew", "Novo", "Novo", QKeySequence("Ctrl+N"));
  actFileNew->setIcon(e->standardIcon(QStyle::SP_FileIcon));
  acao(actFileOpen, "actFileOpen", "Abrir...", "Abrir", QKeySequence("Ctrl+O"));
  actFileOpen->setIcon(e->standardIcon(QStyle::SP_DialogOpenButton));
  acao(actFileSave, "actFileSave", "Salvar", "Salvar", QKeySequence("Ctrl+S"));
  actFileSave->setIcon(e->standardIcon(QStyle::SP_DialogSaveButton));
  acao(actFileSaveAs, "actFileSaveAs", "Salvar Como...", "Salvar Caso Como",
       QKeySequence("Ctrl+Shift+S"));
  actFileSaveAs->setIcon(Emblema("...", QColor(70, 110, 160)));
  acao(actFileClose, "actFileClose", "Fechar Caso", "Fechar Caso", QKeySequence("Ctrl+W"));
  actFileClose->setIcon(e->standardIcon(QStyle::SP_DialogCloseButton));
  acao(actFileRestore, "actFileRestore", "Restaurar", "Reabrir Caso Original (descarta alterações)",
       QKeySequence("Ctrl+Shift+R"));
  actFileRestore->setIcon(e->standardIcon(QStyle::SP_BrowserReload));
  acao(actFileImportAnarede, "actFileImportAnarede", "ANAREDE", {});
  acao(actFileImportAnafas, "actFileImportAnafas", "ANAFAS", {});
  acao(actFileImportVorn, "actFileImportVorn", "VORN", {});
  acao(actFileImportAdept, "actFileImportAdept", "ADEPT", {});
  acao(actFileImportModel, "actFileImportModel", "Modelos", {});
  acao(actFileImportPict, "actFileImportPict", "Gráficos", {});
  acao(actFileExit, "actFileExit", "Sair", "Sair", QKeySequence("Ctrl+Q"));
  actFileExit->setIcon(Emblema("X", QColor(170, 50, 50)));
  acao(actHelpContents, "actHelpContents", "Conteúdo", "Ajuda");
  actHelpContents->setIcon(Emblema("?", QColor(60, 120, 60)));
  acao(actHelpAbout, "actHelpAbout", "Sobre...", {});

  const QColor estudo(40, 90, 170), relatorio(30, 130, 110);
  // Each study: its action, text, emblem letters and shortcut; the hint is "Rodar <text>...".
  const struct
  {
    QAction **a;
    const char *nome, *texto, *sigla, *atalho;
  } estudos[] = {
      {&actAppLoadFlow, "actAppLoadFlow", "Fluxo de Potência", "FP", "Ctrl+F"},
      {&actAppDynSim, "actAppDynSim", "Simulação Completa", "SC", "Ctrl+D"},
      {&actAppFastSim, "actAppFastSim", "Simulação Rápida", "SR", "Ctrl+R"},
      {&actAppCombSim, "actAppCombSim", "Simulação Combinada", "SB", ""},
      {&actAppModal, "actAppModal", "Análise Modal", "AM", "Ctrl+M"},
      {&actAppShortCkt, "actAppShortCkt", "Curto-Circuito", "CC", "Ctrl+K"},
      {&actAppMonteCarlo, "actAppMonteCarlo", "Análise Probabilística", "AP", "Ctrl+P"},
  };
  for (const auto &e : estudos) {
    const QString texto = QString::fromUtf8(e.texto);
    acao(*e.a, e.nome, texto, "Rodar " + texto + "...", QKeySequence(e.atalho));
    (*e.a)->setIcon(Emblema(e.sigla, estudo));
  }

  acao(actReportState, "actReportState", "Estado da Rede", "Estado da Rede", QKeySequence("F3"));
  actReportState->setIcon(Emblema("ER", relatorio));
  acao(actReportIslands, "actReportIslands", "Ilhas Elétricas", "Ilhas Elétricas",
       QKeySequence("F4"));
  acao(actReportMedd, "actReportMedd", "Medidores", "Medidores", QKeySequence("F5"));
  actReportMedd->setIcon(Emblema("MD", relatorio));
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

  connect(actFileExit, &QAction::triggered, this, &QWidget::close);
  connect(mnuBarradeFerramentas, &QAction::triggered, this, &TwINTERF::mnuBarradeFerramentasClick);
  connect(mnuBarradeStatus, &QAction::triggered, this, &TwINTERF::mnuBarradeStatusClick);
  connect(mnuLogMensagens, &QAction::triggered, this, &TwINTERF::mnuLogMensagensClick);
  connect(mnuTrocarModelos, &QAction::triggered, this, &TwINTERF::mnuTrocarModelosClick);

  actListUpdate();
  RegistraAtualizacao(this, [this] { actListUpdate(); });
}

void TwINTERF::CriaMenus()
{
  QMenuBar *barra = menuBar();
  barra->setObjectName("mnuMain");
  auto menu = [barra](const char *nome, const QString &titulo, std::initializer_list<QAction *> acoes) {
    QMenu *m = Cria<QMenu>(barra, nome, titulo);
    PoeAcoes(m, acoes);
    return m;
  };

  MRUMenu = Cria<QMenu>(this, "MRUMenu", "Reabrir");
  mnuReabrir = MRUMenu;
  mnuImportar = menu("mnuImportar", "Importar",
                     {actFileImportAnarede, actFileImportAnafas, nullptr, actFileImportVorn,
                      actFileImportAdept, nullptr, actFileImportModel, actFileImportPict});
  mnuArquivo = menu("mnuArquivo", "&Arquivo",
                    {actFileNew, actFileOpen, MRUMenu->menuAction(), nullptr, actFileSave,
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
    abrir->setPopupMode(QToolButton::MenuButtonPopup);
  }
  addToolBar(Qt::TopToolBarArea, tbarMain);
}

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
  auto *titulo = Cria<QLabel>(pnlSeeNet, "pnlSeeNetTitle", "Rede Elétrica");
  titulo->setAlignment(Qt::AlignCenter);
  titulo->setAutoFillBackground(true);
  QPalette cores = titulo->palette();
  cores.setColor(QPalette::Window, QColor(0, 0, 160));
  cores.setColor(QPalette::WindowText, Qt::white);
  titulo->setPalette(cores);
  QFont negrito = titulo->font();
  negrito.setBold(true);
  titulo->setFont(negrito);
  titulo->setMinimumHeight(titulo->sizeHint().height() + 6);
  rede->addWidget(titulo);

  tvwSee = Cria<QTreeWidget>(pnlSeeNet, "tvwSee");
  tvwSee->setHeaderHidden(true);
  tvwSee->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwSee->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvwSee->setDragEnabled(true);
  tvwSee->setEnabled(false);
  rede->addWidget(tvwSee, 1);

  auto *botoes = Cria<QWidget>(pnlSeeNet, "pnlSeeNetButtons");
  auto *linha = new QHBoxLayout(botoes);
  linha->setContentsMargins(0, 4, 0, 0);
  const std::pair<const char *, QAction *> acoes[] = {{"btnSubArea", actSystemSubArea},
                                                      {"btnSubstation", actSystemSubstation},
                                                      {"btnFind", actSystemFind},
                                                      {"btnDelete", actSystemDelete}};
  for (const auto &[nome, acao] : acoes) {
    auto *b = Cria<QToolButton>(botoes, nome);
    b->setDefaultAction(acao);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    linha->addWidget(b);
  }
  rede->addWidget(botoes);

  pnlSeeDetails = Cria<QWidget>(spBarDetails, "pnlSeeDetails");
  auto *detalhes = new QVBoxLayout(pnlSeeDetails);
  detalhes->setContentsMargins(0, 5, 5, 5);
  spBarDetails->addWidget(pnlSeeNet);
  spBarDetails->addWidget(pnlSeeDetails);
  spBarDetails->setStretchFactor(1, 1);
  spBarDetails->setSizes({LarguraRede, 650});

  pnlLog = Cria<QWidget>(spbarLog, "pnlLog");
  auto *log = new QVBoxLayout(pnlLog);
  log->setContentsMargins(0, 0, 0, 0);
  redtLog = Cria<QPlainTextEdit>(pnlLog, "redtLog");
  redtLog->setReadOnly(true);
  redtLog->setLineWrapMode(QPlainTextEdit::NoWrap);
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
  larguras_[1] = sbarMain->width() - 240;
  static_cast<FaixaStatus *>(faixaStatus_)->Posiciona();
}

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
    int r = carrega[i](ParaMotor(*b.arquivo).c_str());
    if (r == 0) {
      AdicionaLog("Carregada Bibiloteca de " + tipo + " : " + *b.arquivo);
      continue;
    }
    MsgErro("Erro ao carregar a Biblioteca de " + tipo + " : " + *b.arquivo + "\n" +
            MotivoFalhaBiblioteca(r));
    SolicitaFim();
  }

  delete wKAVELMODELS;
  wKAVELMODELS = new TwKAVELMODELS(qApp);
}

void TwINTERF::mnuTrocarModelosClick()
{
  TwPROCURALIBS dlg(nullptr, true);
  if (dlg.exec() == Resultado::Ok)
    TwPROCURALIBS::GravaArquivos();
}

void TwINTERF::FormCreate()
{
  QSettings &cfg = Configuracao();
  ExibirBarraFerramentas = cfg.value(ChaveEm({}, Chave::ExibirBarraFerramentas), ExibirBarraFerramentas).toBool();
  ExibirBarraStatus = cfg.value(ChaveEm({}, Chave::ExibirBarraStatus), ExibirBarraStatus).toBool();
  ExibirLog = cfg.value(ChaveEm({}, Chave::ExibirLogMensagens), ExibirLog).toBool();
}

void TwINTERF::showEvent(QShowEvent *e)
{
  QMainWindow::showEvent(e);
  if (!mostrada_ && !e->spontaneous()) {
    mostrada_ = true;
    FormShow();
  }
}

void TwINTERF::FormShow()
{
  RestauraPosicaoJanela(this, {});
  tbarMain->setVisible(ExibirBarraFerramentas);
  sbarMain->setVisible(ExibirBarraStatus);
  pnlLog->setVisible(ExibirLog);
  if (wLOGO)
    AcoplarPainel(wLOGO);
  ExibirPainelRede(false);
}

void TwINTERF::closeEvent(QCloseEvent *e)
{
  if (fechada_ || FormCloseQuery()) {
    fechada_ = true;
    e->accept();
  } else {
    e->ignore();
  }
}

bool TwINTERF::FormCloseQuery()
{
  closelibmodels();
  closelibgraphs();
  closelibcables();
  delete SistemaAtual;
  SistemaAtual = nullptr;
  delete EventosAtuais;
  EventosAtuais = nullptr;
  return true;
}

void TwINTERF::FormDestroy()
{
  GravaPosicaoJanela(this, {});
  QSettings &cfg = Configuracao();
  cfg.setValue(ChaveEm({}, Chave::ExibirBarraFerramentas), ExibirBarraFerramentas);
  cfg.setValue(ChaveEm({}, Chave::ExibirBarraStatus), ExibirBarraStatus);
  cfg.setValue(ChaveEm({}, Chave::ExibirLogMensagens), ExibirLog);
  cfg.sync();
  notificafatal = nullptr;
  notificamsg = nullptr;
  notificaalteracao = nullptr;
}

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

void TwINTERF::ExibirPainelRede(bool exibir)
{
  pnlSeeNet->setVisible(exibir);
  pnlSeeDetails->layout()->setContentsMargins(exibir ? QMargins(0, 5, 5, 5) : QMargins());
}

void TwINTERF::actListUpdate()
{
  const bool caso = SistemaAtual != nullptr;
  for (QAction *a : {actFileSave, actFileSaveAs, actFileClose, actFileRestore, actFileImportVorn,
                     actFileImportAdept, actAppLoadFlow, actAppDynSim, actAppFastSim, actAppCombSim,
                     actAppModal, actAppShortCkt, actAppMonteCarlo, actReportState, actReportIslands,
                     actReportMedd, actReportEvents, actReportTorsion, actSystemOwners,
                     actSystemEvents, actToolOneLine, actToolLoadChange, actToolEquivalent,
                     actToolSeqFlow, actToolVisModel, actToolQuelvar})
    a->setEnabled(caso);
  actReportPerformance->setEnabled(caso && wPERF && wPERF->NumeroLinhas() > 0);
  actFileImportModel->setVisible(false);
  actFileImportPict->setVisible(false);
}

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
  const QString t = DoMotor(texto ? texto : "");
  NaThreadGui([&] {
    MsgErro("ERRO FATAL - O PROGRAMA SERÁ ABORTADO\n" + t);
    SolicitaFim();
  });
}

void TwINTERF::RegistrarMensagem(int, const char *tipo, void *objeto, const char *msg)
{
  QString linha = DoMotor(msg ? msg : "");
  if (objeto)
    linha = NomeObjeto(tipo, objeto) + ": " + linha;
  NaThreadGui([&] {
    if (wINTERF)
      wINTERF->AdicionaLog(linha);
  });
}
