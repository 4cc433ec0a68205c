/*
 * Runs the dialog that studies a generator's protection relays, with a clickable diagram on the
 * left and tabbed pages on the right. Atualiza rebuilds the working state from Gerador: topology,
 * diagram, curve drawer and the list Reles, then a context number that decides which tabs are
 * visible. Relays are handled by their position in Reles, so an index lasts only until the next
 * rebuild. Editors run through ExecutaFilho, which normally triggers that rebuild; handlers
 * therefore keep the relay pointer, look its index up again afterwards, and then reselect and
 * redraw it.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_comum.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_desenho.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_reles.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_resultado.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Manutencao/FuncoesRele.h"
#include "Nucleo/Manutencao/Umodel_rele.h"
#include "Nucleo/Manutencao/Urele.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/UframeLoad.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uprompt.h"
#include "Nucleo/Usee.h"

#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int LarguraDiagrama = 250;
constexpr int AlturaDiagrama = 680;
constexpr const char *PropriedadeGrafico = "graficoDoMenu";

// Turns a relay type index into the name of the model group that holds its function. Index 2 gives
// "Fnc#21"; 12 and 13 both give "Fnc#51", and 15 and 16 both give "Fnc#59". The position in the
// table is the key, so inserting an entry shifts every type after it.
QString FuncaoDoTipo(int indice)
{
  static const char *const nomes[] = {nullptr,     nullptr,    "Fnc#21", "Fnc#24", "Fnc#25", "Fnc#27",
                                      "Fnc#32",    "Fnc#40",   "Fnc#46", "Fnc#47", "Fnc#49", "Fnc#50",
                                      "Fnc#51",    "Fnc#51",   "Fnc#51V", "Fnc#59", "Fnc#59", "Fnc#78",
                                      "Fnc#81u",   "Fnc#81o",  nullptr,  "Fnc#99"};
  // Indexes 0, 1 and 20 are inside the table but have no group; they give the same empty string as
  // an index outside it, so callers test only for empty.
  if (indice < 0 || indice >= static_cast<int>(std::size(nomes)) || !nomes[indice])
    return {};
  return QString::fromLatin1(nomes[indice]);
}

// Chart titles may span several lines, while a file name and a one-line prompt can take only one.
QString PrimeiraLinha(const QString &texto) { return texto.section('\n', 0, 0); }

// The chart's picture at its size.
QImage ImagemGrafico(TGrafico *grafico) { return grafico->grab().toImage(); }

} // namespace

// Returns null when the relay is null, has no model, or neither place holds the parameter. Callers
// have to test the result.
PARM *ParametroRele(RELE *rele, const char *nome)
{
  // The relay's own function group is searched before the whole model, so a name such as "pickup"
  // resolves to this function's parameter first; the model is only the fallback.
  if (GRP *f = FuncaoDoRele(rele))
    if (PARM *p = f->findparm(nome))
      return p;
  return rele && rele->model() ? rele->model()->findparm(nome) : nullptr;
}

// Goes from the relay's type text to its type index, then to the group name and last to the group
// in the relay's model. A gap at any stage ends in null, which the menus use to disable or hide
// their function entries.
GRP *FuncaoDoRele(RELE *rele)
{
  if (!rele || !rele->model())
    return nullptr;
  const QString nome = FuncaoDoTipo(IndiceTipoRele(DoMotor(rele->type())));
  if (nome.isEmpty())
    return nullptr;
  // The Latin-1 buffer is a temporary that lives until the end of this statement, so the pointer
  // is good for the call and must not be kept.
  return rele->model()->grp(nome.toLatin1().constData());
}

// Finds the chart a menu was opened over. An action made by QMenu::addAction has that menu as its
// parent, and the menu carries the chart in a property. A menu never opened through
// AbreMenuGrafico has no such property, and the result is null.
TGrafico *GraficoDoMenu(QAction *item)
{
  auto *menu = item ? qobject_cast<QMenu *>(item->parent()) : nullptr;
  if (!menu)
    return nullptr;
  return qobject_cast<TGrafico *>(menu->property(PropriedadeGrafico).value<QObject *>());
}

void AbreMenuGrafico(QMenu *menu, TGrafico *grafico, const QPoint &global)
{
  // The chart must be stored before popup, which returns at once; the chosen action runs later and
  // reads the property then.
  menu->setProperty(PropriedadeGrafico, QVariant::fromValue<QObject *>(grafico));
  menu->popup(global);
}

// Gives the text for the mouse position in axis units. It is empty when the chart has no series or
// the point lies outside the plot area, which also blanks the label that shows it.
QString TextoCoordenadas(const TGrafico &grafico, int x, int y)
{
  if (grafico.NumSeries() == 0)
    return {};
  // QRect::right() is left + width - 1, so a plot that starts at 40 and is 200 wide yields 239,
  // its last inner column; bottom() works the same way.
  const QRect r = grafico.RetanguloPlot().toRect();
  if (!quelvar::ContemPonto(quelvar::Ret(r.left(), r.top(), r.right(), r.bottom()), x, y))
    return {};
  return "(x, y) = (" + FormatFloat("# ##0.##", grafico.ValorDoPixel(Eixo::Inferior, x)) + ", " +
         FormatFloat("# ##0.##", grafico.ValorDoPixel(Eixo::Esquerdo, y)) + ")";
}

void SalvaImagemGrafico(TGrafico *grafico)
{
  if (!grafico)
    return;
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = "Salvar Imagem";
  p.filtro = "Windows Bitmap (*.bmp )|*.bmp";
  p.extensao = "bmp";
  // The name goes in as a suggestion, and the same field is read after the dialog as the path to
  // write.
  p.nome = PrimeiraLinha(grafico->Titulo());
  p.confirmaSobrescrita = true;
  if (!DialogoArquivo(p))
    return;
  // The format is given explicitly, so the file is written as a bitmap whatever extension the user
  // typed.
  if (!ImagemGrafico(grafico).save(p.nome, "BMP"))
    MsgErro("Não foi possível gravar o arquivo " + p.nome);
  grafico->Repinta();
}

// Does nothing on a null chart, which is what GraficoDoMenu returns when the menu has no chart
// attached.
void CopiaGrafico(TGrafico *grafico)
{
  if (!grafico)
    return;
  QApplication::clipboard()->setImage(ImagemGrafico(grafico));
  grafico->Repinta();
}

void RenomeiaGrafico(TGrafico *grafico)
{
  if (!grafico)
    return;
  TwPROMPT prompt(grafico->window(), "Renomear Gráfico", "Gráfico", true, PrimeiraLinha(grafico->Titulo()));
  // Both the dialog result and the prompt's own confirmation flag must agree before the title
  // changes.
  if (prompt.exec() == Resultado::Ok && prompt.Confirmado)
    DefineTituloGrafico(grafico, prompt.Valor);
}

void RemoveSeries(TGrafico *grafico)
{
  if (grafico && grafico->NumSeries() > 0)
    grafico->DestroiSeries();
}

void DefineTituloGrafico(TGrafico *grafico, const QString &texto) { grafico->DefineTitulo(texto); }

// An empty title also hides its axis: x = "t" with y empty shows the bottom axis and hides the
// left one.
void DefineTitulosEixos(TGrafico *grafico, const QString &x, const QString &y)
{
  grafico->DefineEixoVisivel(Eixo::Esquerdo, !y.isEmpty());
  grafico->DefineTituloEixo(Eixo::Esquerdo, y);
  grafico->DefineEixoVisivel(Eixo::Inferior, !x.isEmpty());
  grafico->DefineTituloEixo(Eixo::Inferior, x);
}

// ---- Window --------------------------------------------------------------------------------------

TwQUELVAR::TwQUELVAR(QWidget *dono, DEVICE *gerador) : DialogoBase(dono)
{
  // The constructor only builds widgets and records the generator. Topology, relays and curves are
  // loaded on the first show, by FormShow.
  setObjectName("wQUELVAR");
  setWindowTitle("Análise de Proteção de Geradores");
  resize(824, 650);
  // The minimum width is above the 824 just set, so Qt widens the window to 840 here; the height
  // of 650 already meets the minimum and stays.
  setMinimumSize(840, 640);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  // The bases are put in their initial state here because they are calculated only when
  // CarregaTopologia runs.
  ReiniciaBasesGerador();

  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 0);
  raiz->setSpacing(0);

  PanelTitulo = Cria<QWidget>(this, "PanelTitulo");
  auto *titulo = new QHBoxLayout(PanelTitulo);
  icone = Cria<QLabel>(PanelTitulo, "icone");
  icone->setPixmap(Icone("acao/protecao").pixmap(32, 32));
  LabelTitulo = Cria<QLabel>(PanelTitulo, "LabelTitulo", "Análise de Proteção de Geradores");
  QFont f = LabelTitulo->font();
  f.setPointSize(f.pointSize() + 5);
  f.setBold(true);
  LabelTitulo->setFont(f);
  titulo->addWidget(icone);
  titulo->addWidget(LabelTitulo, 1);
  raiz->addWidget(PanelTitulo);

  auto *meio = new QHBoxLayout;
  meio->setContentsMargins(6, 0, 6, 0);
  PanelDiagrama = Cria<QWidget>(this, "PanelDiagrama");
  PanelDiagrama->setFixedWidth(LarguraDiagrama);
  auto *diag = new QVBoxLayout(PanelDiagrama);
  diag->setContentsMargins(0, 0, 0, 0);
  scrollDiagrama = Cria<QScrollArea>(PanelDiagrama, "scrollDiagrama");
  scrollDiagrama->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The drawing widget follows the width of the viewport, which is why the horizontal bar can be
  // off. Its minimum height of 680 makes the vertical bar appear when the window is shorter than
  // that.
  scrollDiagrama->setWidgetResizable(true);
  Paintbox = new QWidget;
  Paintbox->setObjectName("Paintbox");
  Paintbox->setMinimumHeight(AlturaDiagrama);
  scrollDiagrama->setWidget(Paintbox);
  diag->addWidget(scrollDiagrama);
  ppmDiagrama = Cria<QMenu>(this, "ppmDiagrama");
  mnuEditarGerador = ppmDiagrama->addAction("Editar gerador...");
  mnuEditarGerador->setObjectName("mnuEditarGerador");
  mnuSubstituirGerador = ppmDiagrama->addAction("Escolher outro gerador...");
  mnuSubstituirGerador->setObjectName("mnuSubstituirGerador");
  ppmReles = Cria<QMenu>(this, "ppmReles");
  meio->addWidget(PanelDiagrama);

  PageContexto = Cria<QTabWidget>(this, "PageContexto");
  PageContexto->setUsesScrollButtons(false);
  TabRele = Cria<QWidget>(PageContexto, "TabRele");
  TabSimular = Cria<QWidget>(PageContexto, "TabSimular");
  TabSimulando = Cria<QWidget>(PageContexto, "TabSimulando");
  TabResultados = Cria<QWidget>(PageContexto, "TabResultados");
  TabAnalise = Cria<QWidget>(PageContexto, "TabAnalise");
  PageContexto->addTab(TabRele, "Proteção");
  PageContexto->addTab(TabSimular, "Simular");
  PageContexto->addTab(TabSimulando, "Simulando...");
  PageContexto->addTab(TabResultados, "Resultados");
  PageContexto->addTab(TabAnalise, "Teste da Proteção");
  // The builders fill pages that must already exist, since each one lays its widgets out on its
  // own page pointer.
  MontaTabRele();
  MontaTabSimular();
  MontaTabSimulando();
  MontaTabResultados();
  MontaTabAnalise();
  meio->addWidget(PageContexto, 1);
  raiz->addLayout(meio, 1);

  PanelOpcoes = Cria<QWidget>(this, "PanelOpcoes");
  auto *opcoes = new QHBoxLayout(PanelOpcoes);
  btnSubstituirGerador = Cria<QPushButton>(PanelOpcoes, "btnSubstituirGerador", "&Substituir Gerador...");
  btnFechar = Cria<QPushButton>(PanelOpcoes, "btnFechar", "&Fechar");
  btnFechar->setFixedSize(90, 25);
  // The generator's bases, beside the generator's other button: over the diagram it would hide
  // the top bus bar.
  btnDiagInfo = Cria<QToolButton>(PanelOpcoes, "btnDiagInfo");
  btnDiagInfo->setText("?");
  btnDiagInfo->setToolTip("Informações Adicionais");
  btnDiagInfo->setFixedSize(25, 25);
  opcoes->addWidget(btnSubstituirGerador);
  opcoes->addWidget(btnDiagInfo);
  opcoes->addStretch(1);
  opcoes->addWidget(btnFechar);
  raiz->addWidget(PanelOpcoes);

  connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
  connect(btnSubstituirGerador, &QPushButton::clicked, this, [this] { SubstituiGerador(); });
  connect(mnuSubstituirGerador, &QAction::triggered, this, [this] { SubstituiGerador(); });
  connect(mnuEditarGerador, &QAction::triggered, this, [this] { EditaGerador(); });
  connect(btnDiagInfo, &QToolButton::clicked, this, [this] { btnDiagInfoClick(); });
  // Connected after the tabs are added, because the first addTab already signals a change of page
  // and would otherwise reach PageContextoChange during construction.
  connect(PageContexto, &QTabWidget::currentChanged, this, [this] { PageContextoChange(); });
  MontaSimulacao();

  // The generator is optional here; without one, FormShow cancels the dialog as soon as it is
  // shown.
  if (gerador) {
    Gerador = gerador;
    RegistroGerador = NovoDadosGerador(gerador);
    OpcoesPadrao();
  }
}

// The run is stopped before anything it could use goes away. The diagram and the curves are then
// freed by hand while the widgets they were given, Paintbox and GraficoProtecao, still exist; the
// base class deletes child widgets only after this body and the members are done.
TwQUELVAR::~TwQUELVAR()
{
  ParaRodada();
  Diagrama.reset();
  Curvas.reset();
}

void TwQUELVAR::MontaTabRele()
{
  auto *l = new QVBoxLayout(TabRele);
  auto *topo = new QHBoxLayout;
  topo->addStretch(1);
  btnProtEditar = Cria<QToolButton>(TabRele, "btnProtEditar");
  btnProtEditar->setText("Editar");
  // In this mode a click on the button itself edits the function's parameters, and only the arrow
  // opens the menu.
  btnProtEditar->setPopupMode(QToolButton::MenuButtonPopup);
  ppmProtEditar = Cria<QMenu>(btnProtEditar, "ppmProtEditar");
  mnuProtEditParm = ppmProtEditar->addAction("Editar Parâmetros da Função");
  mnuProtEditPickup = ppmProtEditar->addAction("Editar Pickup");
  mnuProtEditTr = ppmProtEditar->addAction("Editar tempo de atuação");
  ppmProtEditar->addSeparator();
  mnuProtEditRele = ppmProtEditar->addAction("Editar Relé");
  btnProtEditar->setMenu(ppmProtEditar);
  // The button acts on a single relay, so it stays hidden until exactly one is drawn.
  btnProtEditar->hide();
  topo->addWidget(btnProtEditar);
  l->addLayout(topo);

  GraficoProtecao = Cria<TGrafico>(TabRele, "GraficoProtecao");
  GraficoProtecao->DefineTitulo("Característica");
  GraficoProtecao->DefineSubtitulo("Relé");
  GraficoProtecao->DefineLegendaVisivel(false);
  // Without this policy Qt does not emit customContextMenuRequested, and the chart's menu would
  // never open.
  GraficoProtecao->setContextMenuPolicy(Qt::CustomContextMenu);
  l->addWidget(GraficoProtecao, 1);

  auto *base = new QHBoxLayout;
  lblCaractXY = Cria<QLabel>(TabRele, "lblCaractXY");
  btnAjudaProtecao = Cria<QPushButton>(TabRele, "btnAjudaProtecao", "&Ajuda");
  btnAjudaProtecao->setFixedSize(90, 25);
  base->addWidget(lblCaractXY, 1);
  base->addWidget(btnAjudaProtecao);
  l->addLayout(base);

  ppmGrafico = Cria<QMenu>(this, "ppmGrafico");
  mnuSalvarGrafico = ppmGrafico->addAction("&Salvar Gráfico...");
  mnuCopiarGrafico = ppmGrafico->addAction("&Copiar Gráfico");
  ppmGrafico->addSeparator();
  mnuAlterarTituloGrafico = ppmGrafico->addAction("Alterar Título...");
  mnuAlterarVisualizacaoGrafico = ppmGrafico->addAction("Alterar Visualização...");
  mnuAlterarVisualizacaoGrafico->setVisible(false);
  mnuAlterarVisualizacaoGrafico->setEnabled(false);
  mnuMedidasPuGrafico = ppmGrafico->addAction("Medidas em pu");
  mnuMedidasPuGrafico->setCheckable(true);
  // Checked corresponds to UnidadesReais being false; mnuMedidasPuGraficoClick stores the negated
  // state, so the two must start out in agreement.
  mnuMedidasPuGrafico->setChecked(true);
  ppmGrafico->addSeparator();
  mnuEditarRele = ppmGrafico->addAction("Editar Relé...");
  const std::pair<QAction *, const char *> nomes[] = {
      {mnuProtEditParm, "mnuProtEditParm"},     {mnuProtEditPickup, "mnuProtEditPickup"},
      {mnuProtEditTr, "mnuProtEditTr"},         {mnuProtEditRele, "mnuProtEditRele"},
      {mnuSalvarGrafico, "mnuSalvarGrafico"},   {mnuCopiarGrafico, "mnuCopiarGrafico"},
      {mnuAlterarTituloGrafico, "mnuAlterarTituloGrafico"},
      {mnuAlterarVisualizacaoGrafico, "mnuAlterarVisualizacaoGrafico"},
      {mnuMedidasPuGrafico, "mnuMedidasPuGrafico"}, {mnuEditarRele, "mnuEditarRele"}};
  for (auto [a, n] : nomes)
    a->setObjectName(n);

  connect(btnProtEditar, &QToolButton::clicked, this, [this] { mnuProtEditParmClick(); });
  // The texts show current values of the selected relay, so they are refreshed each time the menu
  // is about to open.
  connect(ppmProtEditar, &QMenu::aboutToShow, this, [this] { ppmProtEditarPopup(); });
  connect(mnuProtEditParm, &QAction::triggered, this, [this] { mnuProtEditParmClick(); });
  connect(mnuProtEditPickup, &QAction::triggered, this, [this] { mnuProtEditPickupClick(); });
  connect(mnuProtEditTr, &QAction::triggered, this, [this] { mnuProtEditTrClick(); });
  connect(mnuProtEditRele, &QAction::triggered, this, [this] { mnuProtEditReleClick(); });
  connect(btnAjudaProtecao, &QPushButton::clicked, this, [] { Ajuda(149); });

  connect(GraficoProtecao, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    // The entries are enabled or disabled first, then the menu is tied to the chart and opened at
    // the point converted to screen coordinates.
    ppmGraficoPopup();
    AbreMenuGrafico(ppmGrafico, GraficoProtecao, GraficoProtecao->mapToGlobal(p));
  });
  connect(mnuSalvarGrafico, &QAction::triggered, this, [this] { mnuSalvarGraficoClick(mnuSalvarGrafico); });
  connect(mnuCopiarGrafico, &QAction::triggered, this, [this] { mnuCopiarGraficoClick(mnuCopiarGrafico); });
  connect(mnuAlterarTituloGrafico, &QAction::triggered, this,
          [this] { mnuAlterarTituloGraficoClick(mnuAlterarTituloGrafico); });
  connect(mnuMedidasPuGrafico, &QAction::triggered, this, [this] { mnuMedidasPuGraficoClick(); });
  connect(mnuEditarRele, &QAction::triggered, this, [this] { mnuEditarReleClick(); });
  // The chart offers plain callbacks for the mouse instead of signals. This one rewrites the
  // coordinate label on each move, and the one for leaving clears it, so no stale position
  // remains.
  GraficoProtecao->manipuladores.move = [this](QMouseEvent *e) {
    const QPoint p = e->position().toPoint();
    lblCaractXY->setText(TextoCoordenadas(*GraficoProtecao, p.x(), p.y()));
  };
  GraficoProtecao->manipuladores.sai = [this] { lblCaractXY->clear(); };
  GraficoProtecao->manipuladores.duploClique = [this](QMouseEvent *) { GraficoProtecao->DesfazZoom(); };
}

void TwQUELVAR::MontaTabSimular()
{
  auto *l = new QVBoxLayout(TabSimular);
  auto *opcoes = Cria<QGroupBox>(TabSimular, "PanelConfig", "Opções da Simulação");
  auto *o = new QGridLayout(opcoes);
  lblCfgDuracao = Cria<QLabel>(opcoes, "lblCfgDuracao", "10 segundos");
  lblCfgPasso = Cria<QLabel>(opcoes, "lblCfgPasso", "0.001 segundos");
  btnCfgDuracao = Cria<QPushButton>(opcoes, "btnCfgDuracao", "...");
  btnCfgPasso = Cria<QPushButton>(opcoes, "btnCfgPasso", "...");
  for (QPushButton *b : {btnCfgDuracao, btnCfgPasso})
    b->setFixedSize(28, 22);
  o->addWidget(Cria<QLabel>(opcoes, "lblDuracao", "Duração:"), 0, 0);
  o->addWidget(lblCfgDuracao, 0, 1);
  o->addWidget(btnCfgDuracao, 0, 2);
  o->addWidget(Cria<QLabel>(opcoes, "lblPasso", "Passo de Simulação:"), 1, 0);
  o->addWidget(lblCfgPasso, 1, 1);
  o->addWidget(btnCfgPasso, 1, 2);
  // The three radio buttons exclude one another because they share the same parent; moving one to
  // another container would break that.
  radMonitorarMedidores = Cria<QRadioButton>(opcoes, "radMonitorarMedidores", "Monitorar Medidores");
  radMonitorarRx = Cria<QRadioButton>(opcoes, "radMonitorarRx", "Monitorar Relé de Impedância");
  radMonitorarNada = Cria<QRadioButton>(opcoes, "radMonitorarNada", "Simulação sem Monitoração");
  radMonitorarNada->setChecked(true);
  o->addWidget(radMonitorarMedidores, 0, 4);
  o->addWidget(radMonitorarRx, 1, 4);
  o->addWidget(radMonitorarNada, 2, 4);
  // Column 3 is an empty gap between the settings and the radio buttons, and column 5 takes the
  // spare width so the rest stays packed to the left.
  o->setColumnMinimumWidth(3, 16);
  o->setColumnStretch(5, 1);
  l->addWidget(opcoes);
  PanelSelMedidor = Cria<QWidget>(TabSimular, "PanelSelMedidor");
  auto *sel = new QVBoxLayout(PanelSelMedidor);
  sel->setContentsMargins(0, 0, 0, 0);
  lblEscolherMedidores = Cria<QLabel>(PanelSelMedidor, "lblEscolherMedidores", "Selecione um Medidor");
  trvMedidores = Cria<QTreeWidget>(PanelSelMedidor, "trvMedidores");
  trvMedidores->setHeaderHidden(true);
  sel->addWidget(lblEscolherMedidores);
  sel->addWidget(trvMedidores, 1);
  // Hidden to match the initial choice of no monitoring, which needs no meter.
  PanelSelMedidor->hide();
  l->addWidget(PanelSelMedidor, 1);
  l->addWidget(Cria<QLabel>(TabSimular, "lblEventos", "Escolha o evento para iniciar a simulação"));
  bgpEventos = Cria<QWidget>(TabSimular, "bgpEventos");
  l->addWidget(bgpEventos);
  l->addStretch(0);
  auto *base = new QHBoxLayout;
  btnIniciarSimulacao = Cria<QPushButton>(TabSimular, "btnIniciarSimulacao", "Iniciar Simulação");
  btnAjudaSimular = Cria<QPushButton>(TabSimular, "btnAjudaSimular", "&Ajuda");
  btnAjudaSimular->setFixedSize(90, 25);
  base->addStretch(1);
  base->addWidget(btnIniciarSimulacao);
  base->addWidget(btnAjudaSimular);
  l->addLayout(base);
  connect(btnAjudaSimular, &QPushButton::clicked, this, [] { Ajuda(148); });
}

void TwQUELVAR::MontaTabSimulando()
{
  auto *l = new QVBoxLayout(TabSimulando);
  auto *tempo = new QHBoxLayout;
  lblTempo2 = Cria<QLabel>(TabSimulando, "lblTempo2", "0");
  lblTempo2->setMinimumWidth(60);
  lblTempo2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  tempo->addWidget(lblTempo2);
  tempo->addWidget(Cria<QLabel>(TabSimulando, "lblSegs", "(segs)"));
  PanelTempo = Cria<QFrame>(TabSimulando, "PanelTempo");
  PanelTempo->setFixedHeight(18);
  PanelTempo->setMinimumWidth(120);
  // PanelTempo is declared with a more general type, so the frame shape needs a cast; it is valid
  // because the object was created as a QFrame just above.
  static_cast<QFrame *>(PanelTempo)->setFrameShape(QFrame::Box);
  PanelProgress = Cria<QFrame>(PanelTempo, "PanelProgress");
  // The colour set on the Window role is painted only when the widget fills its own background.
  PanelProgress->setAutoFillBackground(true);
  QPalette barra = PanelProgress->palette();
  barra.setColor(QPalette::Window, QColor(79, 129, 189));
  PanelProgress->setPalette(barra);
  // The bar belongs to no layout and is placed by hand, starting at zero width. The frame is 18
  // pixels high with a border of 1 on each side, which leaves 18 - 2 = 16 for the bar.
  PanelProgress->setGeometry(1, 1, 0, 16);
  tempo->addWidget(PanelTempo, 1);
  BarraLoad = Cria<TframeLoad>(TabSimulando, "BarraLoad");
  tempo->addWidget(BarraLoad);
  btnPararSimulacao = Cria<QPushButton>(TabSimulando, "btnPararSimulacao", "Parar Simulação");
  // There is nothing to stop until a run begins.
  btnPararSimulacao->setEnabled(false);
  tempo->addWidget(btnPararSimulacao);
  l->addLayout(tempo);
  GraficoMonitor = Cria<TGrafico>(TabSimulando, "GraficoMonitor");
  GraficoMonitor->DefineLegendaVisivel(false);
  GraficoMonitor->setMinimumHeight(220);
  l->addWidget(GraficoMonitor, 3);
  l->addWidget(Cria<QLabel>(TabSimulando, "lblReles", "Relés"));
  lstMonitorReles = Cria<QTreeWidget>(TabSimulando, "lstMonitorReles");
  lstMonitorReles->setHeaderLabels({"Tempo", "Relé", "Medida", "Ação"});
  lstMonitorReles->setRootIsDecorated(false);
  l->addWidget(lstMonitorReles, 2);
}

void TwQUELVAR::MontaTabResultados()
{
  auto *l = new QHBoxLayout(TabResultados);
  auto *menu = new QVBoxLayout;
  btnRelatorioRede = Cria<QPushButton>(TabResultados, "btnRelatorioRede", "Relatório de Rede...");
  btnGraficoMedidores = Cria<QPushButton>(TabResultados, "btnGraficoMedidores", "Gráfico de Medidores...");
  btnRestaurar = Cria<QPushButton>(TabResultados, "btnRestaurar", "&Restaurar Caso...");
  btnResultadosExibir = Cria<QToolButton>(TabResultados, "btnResultadosExibir");
  btnResultadosExibir->setText("Exibir");
  btnResultadosExibir->setPopupMode(QToolButton::InstantPopup);
  ppmVisualizarResultados = Cria<QMenu>(btnResultadosExibir, "ppmVisualizarResultados");
  for (const char *t : {"Gráfico", "Relatório de Eventos", "Relatório de Estados de Relés"}) {
    QAction *a = ppmVisualizarResultados->addAction(t);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] {
      // Makes the checkable entries behave as one choice. Clicking the entry already marked would
      // toggle it off, but the comparison marks it again. setChecked does not emit triggered, so
      // the handler does not call itself.
      for (QAction *b : ppmVisualizarResultados->actions())
        b->setChecked(b == a);
    });
  }
  btnResultadosExibir->setMenu(ppmVisualizarResultados);
  // The list type is spelled out because the buttons are of different classes and only their
  // common base fits one list.
  for (QWidget *b : std::initializer_list<QWidget *>{btnRelatorioRede, btnGraficoMedidores, btnResultadosExibir, btnRestaurar})
    menu->addWidget(b);
  menu->addStretch(1);
  l->addLayout(menu);
  PanelResultadosConteudo = Cria<QWidget>(TabResultados, "PanelResultadosConteudo");
  l->addWidget(PanelResultadosConteudo, 1);
  connect(btnRestaurar, &QPushButton::clicked, this, [this] { btnRestaurarClick(); });
  connect(btnRelatorioRede, &QPushButton::clicked, this, [this] {
    TwFLOW_RELA janela(this);
    ExecutaFilho(janela);
  });
  connect(btnGraficoMedidores, &QPushButton::clicked, this, [this] {
    TwVSIM_MEDIDOR::Executa(this);
    // This window is run by its own static function and not by ExecutaFilho, so the refresh that
    // normally follows a child dialog is requested here.
    Reativa();
  });
}

// ---- Refresh cycle -------------------------------------------------------------------------------

void TwQUELVAR::FormShow()
{
  if (!Gerador) {
    // The close is queued so that the dialog finishes being shown first; done then runs from the
    // event loop.
    QMetaObject::invokeMethod(this, [this] { done(Resultado::Cancela); }, Qt::QueuedConnection);
    return;
  }
  if (mostrada_)
    return;
  // Set before Reativa, which rebuilds only once this flag is true. It also keeps later show
  // events from reloading the study and resetting the options.
  mostrada_ = true;
  Reativa();
  Atualiza(true);
}

// Refreshes the study after something else may have changed the network. In context 1, the
// simulating page, it leaves everything alone, so a run does not lose its topology and relay list
// halfway.
void TwQUELVAR::Reativa()
{
  if (Contexto == 1 || !Gerador)
    return;
  lstMonitorReles->clear();
  if (mostrada_)
    Atualiza(false);
}

// Runs a child dialog and refreshes whatever its result, since a cancelled dialog may still have
// changed data. Afterwards ReleSelecionado is normally null and old indexes into Reles may be
// wrong, so callers must find their relay again by pointer.
int TwQUELVAR::ExecutaFilho(QDialog &filho)
{
  const int r = filho.exec();
  Reativa();
  return r;
}

// Rebuilds the study for the current generator. The order matters: the topology comes before the
// diagram built on it, and the new curve object gets its chart and unit mode before CarregaReles
// clears the chart through it. With opcoes false the user's simulation options survive.
void TwQUELVAR::Atualiza(bool opcoes)
{
  LimpaEstudo();
  CarregaTopologia();
  CriaDiagrama();
  Curvas = std::make_unique<quelvar::GraficoReles>();
  Curvas->DefineGrafico(GraficoProtecao);
  Curvas->DefineModoUnidade(UnidadesReais ? 1 : 0);
  CarregaReles();
  if (opcoes) {
    if (ModoTeste)
      OpcoesPadraoTeste();
    else
      OpcoesPadrao();
  }
  DistribuiReles();
  MontaArvoreMedidores();
  // Context 2 shows results and 0 offers a simulation. Any simulated time above 1e-8 counts as a
  // run, and so does an error code from 1 to 7 at time zero. Time 0 with code 3 gives 2; time 0
  // with code 0 or 8 gives 0.
  Contexto = temposimulacao > 1e-8 || (CodigoErro >= 1 && CodigoErro <= 7) ? 2 : 0;
  MostraContexto();
}

void TwQUELVAR::CarregaTopologia()
{
  // The assignment destroys the previous topology, to which an existing diagram still points. The
  // diagram has to receive the new pointer before anything uses it again.
  Topologia = std::make_unique<quelvar::InfoGerador>(dynamic_cast<GERADOR *>(Gerador));
  if (Diagrama)
    Diagrama->SetTopologia(Topologia.get());
  CalculaBasesGerador(*Topologia);
  MontaBotoesEventos();
}

// The diagram is created once and kept across rebuilds; later ones only hand it the new topology
// in CarregaTopologia.
void TwQUELVAR::CriaDiagrama()
{
  if (!Diagrama)
    Diagrama = std::make_unique<quelvar::DiagramaRele>(this, Paintbox, Topologia.get());
}

void TwQUELVAR::CarregaReles()
{
  Reles = RelesDoDispositivo(Gerador);
  DistribuiReles();
  LimpaGraficoProtecao();
}

// Assigns each relay to the diagram symbol of its type. All symbols are first emptied and set to
// state 0, so one left without relays does not keep its old state. A relay with no matching symbol
// is skipped here but remains in Reles.
void TwQUELVAR::DistribuiReles()
{
  if (!Diagrama)
    return;
  if (auto *g = dynamic_cast<GERADOR *>(Gerador))
    Topologia->SetGerador(g);
  Diagrama->Atualiza();
  for (const auto &s : Diagrama->Simbolos()) {
    s->SetEstado(0);
    s->Reles.clear();
    s->Estados.clear();
  }
  for (RELE *r : Reles)
    if (quelvar::SimboloRele *s = Diagrama->SimboloPorTipo(DoMotor(r->type()))) {
      s->SetEstado(1);
      s->Reles.push_back(r);
      // Reles and Estados of a symbol run in parallel, one state per relay at the same position,
      // so they must grow and be cleared together.
      s->Estados.push_back(1);
    }
  Paintbox->update();
}

// Drops the relay pointers before a rebuild, so that neither the selection nor the list refers to
// relays that may be gone.
void TwQUELVAR::LimpaEstudo()
{
  ReleSelecionado = nullptr;
  Reles.clear();
}

void TwQUELVAR::OpcoesPadrao() { Opcoes = OpcoesSimulacao{}; }

void TwQUELVAR::OpcoesPadraoTeste()
{
  // The duration is the one option that survives the reset to test defaults.
  const double fim = Opcoes.fim;
  Opcoes = OpcoesSimulacao{};
  Opcoes.fim = fim;
}

void TwQUELVAR::SubstituiGerador()
{
  TwQUELVAR_GERADORES picker(this, Gerador);
  const int r = picker.exec();
  DEVICE *g = picker.GeradorEscolhido;
  // Cancelling, choosing nothing or choosing the current generator leaves the study and its
  // results untouched.
  if (r != Resultado::Ok || !g || g == Gerador)
    return;
  Gerador = g;
  RegistroGerador = NovoDadosGerador(g);
  // The monitored meters and the impedance relay were chosen for the previous generator, so they
  // are dropped together with its results before the rebuild.
  MedidoresMonitorados.clear();
  ReleImpedancia = nullptr;
  FormResultado->Reinicia();
  Atualiza(false);
}

// Creates a relay at the generator's node. It needs a generator that is a shunt device inside a
// substation and otherwise returns null without creating anything. The argument is a type index,
// not a position in Reles.
RELE *TwQUELVAR::AdicionaRele(int funcao)
{
  auto *shunt = dynamic_cast<SHUNT *>(Gerador);
  auto *subest = dynamic_cast<SUBEST *>(Gerador ? Gerador->container() : nullptr);
  if (!shunt || !subest)
    return nullptr;
  return CriaRele(funcao, subest, shunt->no(), Gerador);
}

void TwQUELVAR::MostraPagina(QWidget *pagina, bool visivel)
{
  // The tab is hidden rather than removed, so the page keeps its place and indexOf still finds it.
  PageContexto->setTabVisible(PageContexto->indexOf(pagina), visivel);
}

// Shows the tabs that suit Contexto. Context 0 offers TabSimular and TabAnalise, 1 shows only
// TabSimulando, and any other value shows TabResultados; TabRele joins them except in context 1.
void TwQUELVAR::MostraContexto()
{
  // Hiding and showing tabs moves the current page. Unblocked, those signals would reach
  // PageContextoChange and could overwrite ModoTeste before it is read below to choose the page.
  const QSignalBlocker bloqueio(PageContexto);
  for (QWidget *p : {TabResultados, TabSimulando, TabSimular, TabAnalise})
    MostraPagina(p, false);
  QWidget *alvo = TabResultados;
  if (Contexto == 0) {
    MostraPagina(TabSimular, true);
    MostraPagina(TabAnalise, true);
    alvo = ModoTeste ? TabAnalise : TabSimular;
  } else if (Contexto == 1) {
    alvo = TabSimulando;
  }
  MostraPagina(alvo, true);
  MostraPagina(TabRele, alvo != TabSimulando);
  PageContexto->setCurrentWidget(alvo);
  // The page's refresh is called directly, because PageContextoChange only records the mode and
  // refreshes nothing.
  if (alvo == TabResultados)
    TabResultadosShow();
  else if (alvo == TabSimulando)
    TabSimulandoShow();
  else if (alvo == TabAnalise)
    TabAnaliseShow();
  else
    TabSimularShow();
}

// The folder is created on first use and the same path is returned until FormClose. Destroying the
// QTemporaryDir there deletes the folder with its contents, so files needed longer must be copied
// out first.
QString TwQUELVAR::PastaTemporaria()
{
  if (!pasta_)
    pasta_ = std::make_unique<QTemporaryDir>();
  return pasta_->path();
}

void TwQUELVAR::FormClose(int) { pasta_.reset(); }

// ---- Pages ---------------------------------------------------------------------------------------

void TwQUELVAR::PageContextoChange()
{
  // Only these two pages set the mode. Visiting the protection page leaves it as it was, so a
  // later rebuild in context 0 returns to the page the user came from.
  if (PageContexto->currentWidget() == TabSimular)
    ModoTeste = false;
  else if (PageContexto->currentWidget() == TabAnalise)
    ModoTeste = true;
}

void TwQUELVAR::TabSimularShow() { AtualizaPaginaSimular(); }

void TwQUELVAR::TabSimulandoShow() { lblTempo2->setText("0"); }

void TwQUELVAR::TabResultadosShow() { MostraResultados(); }

void TwQUELVAR::TabAnaliseShow()
{
  lblCfgDuracao2->setText(FormatFloat("0.###", Opcoes.fim) + " segundos");
  lblCfgPasso2->setText(FormatFloat("0.000##", Opcoes.passo) + " segundos");
}

void TwQUELVAR::btnFecharClick() { done(Fecha); }

// Nothing is restored here: the dialog ends with a result different from that of btnFecharClick,
// so whoever ran it can tell the two apart.
void TwQUELVAR::btnRestaurarClick() { done(Resultado::Repete); }

QString TwQUELVAR::TextoBases() const
{
  // The record is missing when the dialog was built without a generator; the name is then left
  // empty.
  return "Bases do Gerador " + (RegistroGerador ? RegistroGerador->Nome : QString()) + "\n\n" +
         "\tPotência Base:   " + FormatFloat("# ##0.#", BasesGerador.Sbase) + " MVA\n" +
         "\tTensão Base:     " + FormatFloat("# ##0.#", BasesGerador.Vbase) + " kV\n" +
         "\tCorrente Base:    " + FormatFloat("# ##0.#", BasesGerador.Ibase) + " A\n" +
         "\tImpedância Base: " + FormatFloat("# ##0.###", BasesGerador.Zbase) + " Ohm\n";
}

void TwQUELVAR::btnDiagInfoClick() { MsgAviso(TextoBases()); }

// ---- Protection page -----------------------------------------------------------------------------

int TwQUELVAR::IndiceRele(RELE *rele) const
{
  // Compares pointers only and never reads the relay, so it can also be asked about a relay that
  // an editor has removed. The answer is then -1.
  for (std::size_t i = 0; i < Reles.size(); ++i)
    if (Reles[i] == rele)
      return static_cast<int>(i);
  return -1;
}

// Sets the selected relay from its position in Reles; an index out of range, such as -1, clears
// the selection. It draws no curve, so callers pair it with MostraRele.
void TwQUELVAR::EscolheRele(int indice, QObject *origem)
{
  if (indice < 0 || indice >= static_cast<int>(Reles.size())) {
    ReleSelecionado = nullptr;
    return;
  }
  ReleSelecionado = Reles[indice];
  // When the choice comes from the diagram's own widget the diagram is not told again; from any
  // other origin its selection must be brought into line.
  if (origem != Paintbox && Diagrama)
    Diagrama->SelecionaRele(ReleSelecionado);
}

// Draws one relay alone and opens the protection page. It does not change ReleSelecionado, on
// which the edit button it reveals acts, so callers must also call EscolheRele.
void TwQUELVAR::MostraRele(int indice)
{
  if (indice < 0 || indice >= static_cast<int>(Reles.size()) || !Curvas)
    return;
  Curvas->Limpa();
  Curvas->AdicionaRele(Reles[indice]);
  btnProtEditar->show();
  PageContexto->setCurrentWidget(TabRele);
}

// Draws all relays of one symbol together. With a single relay it becomes the selected one and can
// be edited; with several the edit button is hidden, since it could not tell which one is meant.
void TwQUELVAR::MostraReles(quelvar::SimboloRele *simbolo)
{
  if (!Curvas)
    return;
  Curvas->Limpa();
  for (RELE *r : simbolo->Reles)
    Curvas->AdicionaRele(r);
  if (simbolo->Reles.size() > 1) {
    btnProtEditar->hide();
  } else if (simbolo->Reles.size() == 1) {
    btnProtEditar->show();
    ReleSelecionado = simbolo->Reles.front();
  }
  PageContexto->setCurrentWidget(TabRele);
}

void TwQUELVAR::IncluiRele(int indice)
{
  if (indice < 0 || indice >= static_cast<int>(Reles.size()) || !Curvas)
    return;
  // Adds to the curves already drawn instead of clearing them first, which is why the single-relay
  // edit button is hidden next.
  Curvas->AdicionaRele(Reles[indice]);
  btnProtEditar->hide();
}

void TwQUELVAR::OcultaEditarProtecao() { btnProtEditar->hide(); }

// Returns the chart to its empty state with a hint as the title. Having no series also turns off
// the coordinate text and the save, copy and rename entries, which all test the series count.
void TwQUELVAR::LimpaGraficoProtecao()
{
  if (Curvas)
    Curvas->Limpa();
  RemoveSeries(GraficoProtecao);
  GraficoProtecao->DefineTitulo("Selecione um Relé no Diagrama.");
  GraficoProtecao->DefineSubtitulo({});
  GraficoProtecao->DefineEixoVisivel(Eixo::Esquerdo, false);
  GraficoProtecao->DefineEixoVisivel(Eixo::Inferior, false);
  GraficoProtecao->Repinta();
  btnProtEditar->hide();
}

// Opens the relay's editor, then selects and redraws the relay if it is still there.
void TwQUELVAR::EditaRele(RELE *rele)
{
  if (!rele)
    return;
  {
    // The inner block destroys the editor before the relay is searched for and drawn again.
    TwRELE editor(this, rele, 0);
    ExecutaFilho(editor);
  }
  // The child dialog rebuilt Reles, so the position is looked up anew; -1 means the relay is no
  // longer on this generator and its pointer must not be used.
  const int i = IndiceRele(rele);
  if (i < 0)
    return;
  EscolheRele(i);
  MostraRele(i);
}

void TwQUELVAR::EditaFuncaoRele(RELE *rele, GRP *funcao)
{
  // A null group, or one that is not a MODEL, gives null here, so callers may pass the result of
  // FuncaoDoRele unchecked.
  auto *modelo = dynamic_cast<MODEL *>(funcao);
  if (!rele || !modelo)
    return;
  {
    TwMODEL_RELE dlg(this, rele, modelo);
    ExecutaFilho(dlg);
  }
  const int i = IndiceRele(rele);
  if (i < 0)
    return;
  MostraRele(i);
  EscolheRele(i);
}

void TwQUELVAR::EditaGerador()
{
  // The cast also yields null when there is no generator, so the diagram can call this at any
  // time.
  auto *shunt = dynamic_cast<SHUNT *>(Gerador);
  if (!shunt)
    return;
  TwSHUNT dlg(this, 0, shunt);
  ExecutaFilho(dlg);
}

// Asks for a new value of one relay parameter and redraws the relay. Cancelling or typing
// something that is not a number keeps the old value, yet the relay is still reselected because
// the child dialog's refresh cleared the selection.
void TwQUELVAR::EditaParametroRele(RELE *rele, const char *nome, double atual, const QString &rotulo,
                                   const QString &titulo)
{
  PARM *parm = ParametroRele(rele, nome);
  bool escreve = false;
  double valor = atual;
  {
    TwPROMPT prompt(this, rotulo, titulo, false, FormatFloat("0.####", atual));
    if (ExecutaFilho(prompt) == Resultado::Ok && prompt.Confirmado && EhNumero(prompt.Valor)) {
      // The sign is discarded: -0.5 is stored as 0.5.
      valor = std::fabs(TextoParaReal(prompt.Valor));
      escreve = true;
    }
  }
  // The value must be written before MostraRele below, so that the redraw works from the new one.
  if (parm && escreve)
    parm->setval(valor);
  const int i = IndiceRele(rele);
  if (i < 0)
    return;
  EscolheRele(i);
  MostraRele(i);
}

QAction *TwQUELVAR::AdicionaItemNovoRele(QMenu *menu, const QString &tipo)
{
  QAction *a = menu->addAction("Adicionar Relé " + tipo);
  // Here the data holds a type index for AdicionaRele, while the other entries of the same menu
  // hold a position in Reles; their handlers must not be mixed.
  a->setData(IndiceTipoRele(tipo));
  connect(a, &QAction::triggered, this, [this, a] { mnuReleAdicionarClick(a); });
  return a;
}

// Fills the menu of one symbol: view, optionally include, edit, then add. It is rebuilt from
// scratch on each use because its entries store positions in Reles that change with every reload.
void TwQUELVAR::MontaMenuReles(QMenu *menu, quelvar::SimboloRele *s)
{
  menu->clear();
  const QString C = s->Codigo(), T = s->Tipo();
  const int n = static_cast<int>(s->Reles.size());
  const int F = IndiceTipoRele(T);
  // Adds an entry for one relay with its position as data. The inner lambda copies the action and
  // the handler because it runs long after this function has returned.
  auto item = [&](const QString &texto, RELE *r, void (TwQUELVAR::*h)(QAction *)) {
    QAction *a = menu->addAction(texto);
    a->setData(IndiceRele(r));
    connect(a, &QAction::triggered, this, [this, a, h] { (this->*h)(a); });
  };
  if (n == 0) {
    menu->addAction("Não há Relé " + C + " instalado")->setEnabled(false);
  }
  for (RELE *r : s->Reles)
    item("Visualizar Apenas " + DoMotor(r->name()), r, &TwQUELVAR::mnuReleVisualizarClick);
  if (n > 1) {
    menu->addSeparator();
    const int G = Curvas ? Curvas->Funcao() : 0;
    auto em = [](int x, int a, int b) { return x == a || x == b; };
    // Relays can join the chart only if it already shows the same function or the other half of a
    // pair that shares one group. With G = 12 and F = 13 the entries appear; with G = 12 and F =
    // 15 they do not.
    if (G == F || (em(G, 12, 13) && em(F, 12, 13)) || (em(G, 15, 16) && em(F, 15, 16))) {
      for (RELE *r : s->Reles)
        item("Incluir " + DoMotor(r->name()) + " no Gráfico", r, &TwQUELVAR::mnuReleIncluirClick);
      menu->addSeparator();
    }
  }
  for (RELE *r : s->Reles)
    item("Editar " + DoMotor(r->name()), r, &TwQUELVAR::mnuReleEditarClick);
  menu->addSeparator();
  // Some symbols cover several relay types, so one add entry is offered for each; any other symbol
  // offers only its own type.
  if (C == "51" || C == "51V") {
    for (const char *t : {"RL51", "RL51V", "RL51G"})
      AdicionaItemNovoRele(menu, t);
  } else if (C == "81") {
    for (const char *t : {"RL81u", "RL81o"})
      AdicionaItemNovoRele(menu, t);
  } else {
    AdicionaItemNovoRele(menu, T);
  }
}

void TwQUELVAR::ppmProtEditarPopup()
{
  RELE *r = ReleSelecionado;
  if (!r)
    return;
  GRP *M = FuncaoDoRele(r);
  PARM *pickup = ParametroRele(r, "pickup");
  PARM *tr = ParametroRele(r, "Tr");
  // The pickup and time entries need both the parameter and the function group. ParametroRele can
  // also find a parameter in the model at large, so finding one does not prove that the group
  // exists.
  mnuProtEditPickup->setVisible(pickup && M);
  mnuProtEditTr->setVisible(tr && M);
  mnuProtEditParm->setEnabled(M != nullptr);
  mnuProtEditRele->setText("Editar Relé \"" + DoMotor(r->name()) + "\"");
  mnuProtEditParm->setText("Editar Parâmetros de \"" + (M ? DoMotor(M->name()) : QString()) + "\"");
  mnuProtEditPickup->setText("Editar valor de Pickup (" + FormatFloat("0.####", pickup ? pickup->valor() : 0.0) + ")");
  mnuProtEditTr->setText("Editar tempo de atuação (" + FormatFloat("0.####", tr ? tr->valor() : 0.0) + ")");
}

void TwQUELVAR::ppmGraficoPopup()
{
  const bool tem = GraficoProtecao->NumSeries() > 0;
  for (QAction *a : {mnuSalvarGrafico, mnuCopiarGrafico, mnuAlterarTituloGrafico})
    a->setEnabled(tem);
  // Editing needs a curve on the chart and also a selected relay, since a chart may be drawn
  // without one.
  mnuEditarRele->setEnabled(tem && ReleSelecionado);
}

// ---- Diagram calls -------------------------------------------------------------------------------

void TwQUELVAR::SimboloReleSelecionado(quelvar::SimboloRele *s)
{
  // Clicking a symbol without relays leaves the current chart as it is.
  if (!s->Reles.empty())
    MostraReles(s);
}

void TwQUELVAR::MenuSimboloRele(quelvar::SimboloRele *s)
{
  // The menu is filled at the moment of the request, and the diagram is then told which one to
  // open.
  MontaMenuReles(ppmReles, s);
  Diagrama->DefinePopup(ppmReles->isEmpty() ? nullptr : ppmReles);
}

void TwQUELVAR::SimboloReleDuploClique(quelvar::SimboloRele *s)
{
  // A symbol may hold several relays; a double click edits the first, and the others are reached
  // through the menu.
  if (!s->Reles.empty())
    EditaRele(s->Reles.front());
}

void TwQUELVAR::GeradorSelecionado() { OcultaEditarProtecao(); }
void TwQUELVAR::MenuGerador() { Diagrama->DefinePopup(ppmDiagrama); }
void TwQUELVAR::GeradorDuploClique() { EditaGerador(); }
void TwQUELVAR::MenuDiagrama() { Diagrama->DefinePopup(ppmDiagrama); }

// ---- Menu handlers -------------------------------------------------------------------------------

void TwQUELVAR::mnuReleVisualizarClick(QAction *item)
{
  const int tag = item->data().toInt();
  // A negative tag means the relay was not in Reles when the menu was built.
  if (tag < 0)
    return;
  MostraRele(tag);
  EscolheRele(tag, item);
}

void TwQUELVAR::mnuReleIncluirClick(QAction *item)
{
  if (item->data().toInt() >= 0)
    IncluiRele(item->data().toInt());
}

void TwQUELVAR::mnuReleEditarClick(QAction *item)
{
  const int tag = item->data().toInt();
  // The position was taken when the menu was built, so both bounds are checked before it is used.
  if (tag >= 0 && tag < static_cast<int>(Reles.size()))
    EditaRele(Reles[tag]);
}

void TwQUELVAR::mnuReleAdicionarClick(QAction *item)
{
  RELE *novo = AdicionaRele(item->data().toInt());
  Reativa();
  if (!novo)
    return;
  // Reles must be reloaded before IndiceRele is asked, or the new relay would not be found and
  // could be neither selected nor drawn.
  Atualiza(false);
  Diagrama->Atualiza();
  Diagrama->SelecionaRele(novo);
  const int i = IndiceRele(novo);
  if (i < 0)
    return;
  EscolheRele(i, item);
  MostraRele(i);
}

void TwQUELVAR::mnuEditarReleClick()
{
  if (ReleSelecionado)
    EditaRele(ReleSelecionado);
}

void TwQUELVAR::mnuProtEditReleClick() { mnuEditarReleClick(); }

void TwQUELVAR::mnuProtEditParmClick()
{
  if (ReleSelecionado)
    EditaFuncaoRele(ReleSelecionado, FuncaoDoRele(ReleSelecionado));
}

void TwQUELVAR::mnuProtEditPickupClick()
{
  RELE *r = ReleSelecionado;
  PARM *p = ParametroRele(r, "pickup");
  // Without the parameter there is no current value to offer, so no prompt is opened.
  if (p)
    EditaParametroRele(r, "pickup", p->valor(), "Entre com o novo valor de pickup", "Novo valor de Pickup");
}

void TwQUELVAR::mnuProtEditTrClick()
{
  RELE *r = ReleSelecionado;
  PARM *p = ParametroRele(r, "Tr");
  if (p)
    EditaParametroRele(r, "Tr", p->valor(), "Entre com o novo valor do tempo de atuação (tr)",
                       "Novo valor do tempo de atuação");
}

// The chart handlers take the chart from the menu that was opened and not from a fixed member, so
// they work for any chart passed to AbreMenuGrafico.
void TwQUELVAR::mnuSalvarGraficoClick(QAction *item) { SalvaImagemGrafico(GraficoDoMenu(item)); }
void TwQUELVAR::mnuCopiarGraficoClick(QAction *item) { CopiaGrafico(GraficoDoMenu(item)); }
void TwQUELVAR::mnuAlterarTituloGraficoClick(QAction *item) { RenomeiaGrafico(GraficoDoMenu(item)); }

void TwQUELVAR::mnuMedidasPuGraficoClick()
{
  // The choice is kept in the field as well as given to the curves, because Atualiza creates a new
  // curve object and sets its mode from this field. Without curves the choice simply waits for
  // that.
  UnidadesReais = !mnuMedidasPuGrafico->isChecked();
  if (Curvas) {
    Curvas->DefineModoUnidade(UnidadesReais ? 1 : 0);
    Curvas->Atualiza();
  }
}
