/*
 * Edits a protective relay: its name, company, breaker and mode, the points and devices it
 * measures, its function and sub-models, and a chart of its recorded samples. AnalisaRele decides
 * from the relay's input blocks which measuring panels apply, and Carrega fills the window from
 * the relay. Connection, function and sub-model edits go into the relay at once, so that the
 * sub-model buttons and their dialog see them; name, company, breaker, mode and recording wait for
 * GravaDados on OK. For that reason FormShow copies an existing relay's settings and FormClose
 * puts them back when the dialog ends without OK.
 */
#include "Nucleo/Manutencao/Urele.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel_rele.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The button size in pixels and the number of columns of the sub-model grid.
constexpr int LarguraBotao = 80, AlturaBotao = 60, BotoesPorLinha = 4;
constexpr int LinhasCombo = 15;
const QColor CorSimbolo(0x2A, 0x4A, 0x85);

// The function symbol: the type text from its third character in a circle.
class SimboloFuncao : public QWidget
{
public:
  SimboloFuncao(const QString &texto, QWidget *pai) : QWidget(pai), texto_(texto) { setFixedSize(41, 42); }

protected:
  void paintEvent(QPaintEvent *) override
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(CorSimbolo, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(2, 2, width() - 4, height() - 4));
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    // Centres the text: 21 pixels of text in the 41 of the widget start at x = 10.
    const int x = std::abs((width() - fm.horizontalAdvance(texto_)) / 2);
    const int y = std::abs((height() - fm.height()) / 2);
    p.drawText(QRect(x, y, fm.horizontalAdvance(texto_), fm.height()), Qt::AlignCenter, texto_);
  }

private:
  QString texto_;
};

// A sub-model button: a framed white face with the sub-model's code and, smaller, its setting.
class BotaoFuncao : public QPushButton
{
public:
  // The text carries both lines, title and setting, parted by a newline that paintEvent splits
  // again.
  BotaoFuncao(const QString &texto, QWidget *pai) : QPushButton(texto, pai)
  {
    setFixedSize(LarguraBotao, AlturaBotao);
    // Makes Qt repaint the button when the mouse enters or leaves it; paintEvent reads
    // underMouse() for the frame's colour and would otherwise show an old state.
    setAttribute(Qt::WA_Hover);
    // Leaves Enter to btnOk, the default button.
    setAutoDefault(false);
  }

protected:
  void paintEvent(QPaintEvent *) override
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor quente = palette().color(QPalette::Highlight);
    const bool destaque = underMouse() || hasFocus() || isDown();
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(destaque ? quente : QColor(0x9A, 0xB4, 0xD8), 2));
    p.setBrush(Qt::white);
    p.drawRect(rect().adjusted(2, 2, -2, -2));
    const QString t = text();
    // The first newline parts title and setting: "TP\ntap: 1.200" draws "TP" with "tap: 1.200"
    // below. Trimming also removes the newline that TextoSubmodelo puts after a pickup.
    const int quebra = t.indexOf('\n');
    const QString titulo = (quebra < 0 ? t : t.left(quebra)).trimmed();
    const QString subtitulo = quebra < 0 ? QString() : t.mid(quebra + 1).trimmed();
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPointSize(11);
    p.setFont(f);
    const int alturaTitulo = QFontMetrics(f).height();
    p.drawText(QRect(0, 5, width(), alturaTitulo), Qt::AlignHCenter | Qt::AlignTop, titulo);
    if (subtitulo.isEmpty())
      return;
    f.setPointSize(7);
    p.setFont(f);
    p.drawText(QRect(0, 5 + alturaTitulo + 5, width(), height()), Qt::AlignHCenter | Qt::AlignTop, subtitulo);
  }
};

// The chart; a double click undoes its zoom.
class GraficoRele : public QChartView
{
public:
  // The view takes ownership of the new chart. Dragging a rectangle zooms into it.
  explicit GraficoRele(QWidget *pai) : QChartView(new QChart, pai) { setRubberBand(QChartView::RectangleRubberBand); }

protected:
  void mouseDoubleClickEvent(QMouseEvent *) override { chart()->zoomReset(); }
};

// Indexes whose component combos read and write the relay's first codes.
bool Em(int indice, std::initializer_list<int> lista)
{
  return std::find(lista.begin(), lista.end(), indice) != lista.end();
}
// Used both when a voltage code is shown and when it is written, so a function missing here keeps
// its codes untouched by this dialog's combos.
bool MostraTP(int i) { return Em(i, {2, 3, 5, 11, 12, 14, 15}); }
bool MostraTC(int i) { return Em(i, {2, 5, 11, 12, 14, 20}); }
// Index 5 is in MostraTC but not here: its current component is shown but GravaCorrente does not
// write it.
bool GravaTC(int i) { return Em(i, {2, 11, 12, 14, 20}); }

// The result tells whether the block is a node input at all, and the node may still be null when
// that input is unbound, so callers test both.
bool NoDe(BLC *b, NO *&no)
{
  auto *e = dynamic_cast<INPNO *>(b);
  no = e ? e->no() : nullptr;
  return e != nullptr;
}

// Binds a device input; a remote-input block keeps its own binding rule.
void LigaEntrada(INPDEVC *e, DEVICE *d, int terminal)
{
  if (auto *m = dynamic_cast<iMODEL *>(e))
    m->setdevice(d, terminal);
  else
    e->setdevice(d, terminal);
}

// The measuring inputs whose bindings Cancel puts back.
const char *const Entradas[][2] = {{"Fnc#TP", "TENS"}, {"Fnc#TP2", "TENS"}, {"Fnc#TC", "CORR"},
                                   {"Fnc#TC2", "CORR"}, {"Fnc#FR", "FREQ"},  {"Fnc#FR2", "FREQ"},
                                   {"Fnc#PQ", "POTE"}};

// Three fixed decimals for the button captions: 1.2 reads "1.200".
QString Numero(double v)
{
  return FormatFloat("0.000", v);
}

} // namespace

// ---- Construction -------------------------------------------------------------------------------

TwRELE::TwRELE(QWidget *dono, RELE *rele, int)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      rele_(rele), subest_(dynamic_cast<SUBEST *>(rele->container())), disjuntor_(nullptr),
      tipo_(QString::fromLatin1(rele->type())), funcao_(IndiceFuncaoRele(tipo_))
{
  // The relay must not be null, since the initializers above have already read its type and
  // container. A container that is not a SUBEST leaves subest_ null, and the lists of points,
  // devices and breakers then stay empty.
  setObjectName("wRELE");
  setWindowTitle(QStringLiteral("Editor de Relé"));
  // The breaker is reached through the output block of the relay's model; without a model, or with
  // another kind of output, disjuntor_ stays null.
  if (MODEL *m = rele->model())
    if (auto *o = dynamic_cast<oRELE *>(m->saida))
      disjuntor_ = o->disjnt();

  // Top: symbol, name, company, action mode, state and breaker.
  PanelSuperior = Cria<QWidget>(this, "PanelSuperior");
  // The type without its first two characters: "RL81o" shows "81o".
  ptbFuncao = new SimboloFuncao(tipo_.mid(2), PanelSuperior);
  ptbFuncao->setObjectName("ptbFuncao");
  edtNome = Cria<QLineEdit>(PanelSuperior, "edtNome");
  cmbEmpresa = Cria<QComboBox>(PanelSuperior, "cmbEmpresa");
  radOperar = Cria<QRadioButton>(PanelSuperior, "radOperar", QStringLiteral("Operação"));
  radAlarme = Cria<QRadioButton>(PanelSuperior, "radAlarme", QStringLiteral("Alarme"));
  radMonitorar = Cria<QRadioButton>(PanelSuperior, "radMonitorar", QStringLiteral("Monitoração"));
  pnlEstado = Cria<QLabel>(PanelSuperior, "pnlEstado");
  pnlEstado->setAutoFillBackground(true);
  pnlEstado->setFrameShape(QFrame::StyledPanel);
  pnlEstado->setAlignment(Qt::AlignCenter);
  pnlEstado->setMinimumWidth(100);
  {
    QPalette p = pnlEstado->palette();
    p.setColor(QPalette::Window, Qt::white);
    pnlEstado->setPalette(p);
  }
  cmbDisjuntor = Cria<QComboBox>(PanelSuperior, "cmbDisjuntor");
  // The lists are still empty here, so a minimum length in characters gives the combos a usable
  // width before they are filled.
  for (QComboBox *c : {cmbEmpresa, cmbDisjuntor})
    c->setMinimumContentsLength(14);
  auto *topo = new QGridLayout(PanelSuperior);
  topo->addWidget(ptbFuncao, 0, 0, 2, 1, Qt::AlignCenter);
  topo->addWidget(Cria<QLabel>(PanelSuperior, "lblNome", QStringLiteral("Nome:")), 0, 1);
  topo->addWidget(edtNome, 0, 2);
  topo->addWidget(Cria<QLabel>(PanelSuperior, "lblEmpresa", QStringLiteral("Empresa:")), 1, 1);
  topo->addWidget(cmbEmpresa, 1, 2);
  auto *modos = new QHBoxLayout;
  for (QRadioButton *r : {radOperar, radAlarme, radMonitorar})
    modos->addWidget(r);
  modos->addStretch(1);
  topo->addLayout(modos, 0, 3, 1, 2);
  topo->addWidget(Cria<QLabel>(PanelSuperior, "lblEstado", QStringLiteral("Estado:")), 0, 5);
  topo->addWidget(pnlEstado, 0, 6);
  topo->addWidget(Cria<QLabel>(PanelSuperior, "lblDisjuntor", QStringLiteral("Disjuntor:")), 1, 3);
  topo->addWidget(cmbDisjuntor, 1, 4, 1, 3);
  topo->setColumnStretch(2, 1);
  topo->setColumnStretch(4, 1);

  // Left: the measuring panels.
  PanelConn = Cria<QWidget>(this, "PanelConn");
  auto *conn = new QVBoxLayout(PanelConn);
  conn->setContentsMargins(0, 0, 0, 0);
  auto combo = [this](QWidget *pai, const char *nome) {
    auto *c = Cria<QComboBox>(pai, nome);
    c->setMaxVisibleItems(LinhasCombo);
    // The width follows the minimum length below and not the longest entry, so long device names
    // do not widen the panel.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(16);
    return c;
  };
  // Each measuring box gets a QFormLayout, which the cast in linha depends on. Inicializa hides
  // the boxes and the Mostra methods bring back those the relay uses.
  auto categoria = [&](const char *nome, const QString &titulo) {
    auto *g = Cria<QGroupBox>(PanelConn, nome, titulo);
    new QFormLayout(g);
    conn->addWidget(g);
    return g;
  };
  auto linha = [](QGroupBox *g, QLabel *rotulo, QComboBox *c) {
    static_cast<QFormLayout *>(g->layout())->addRow(rotulo, c);
  };
  catTp1 = categoria("catTp1", "TP #1");
  cmbPontoTp1 = combo(catTp1, "cmbPontoTp1");
  cmbCompTp1 = combo(catTp1, "cmbCompTp1");
  linha(catTp1, new QLabel("Ponto:", catTp1), cmbPontoTp1);
  linha(catTp1, new QLabel("Componente:", catTp1), cmbCompTp1);
  catTp2 = categoria("catTp2", "TP #2");
  cmbPontoTp2 = combo(catTp2, "cmbPontoTp2");
  cmbCompTp2 = combo(catTp2, "cmbCompTp2");
  linha(catTp2, new QLabel("Ponto:", catTp2), cmbPontoTp2);
  linha(catTp2, new QLabel("Componente:", catTp2), cmbCompTp2);
  // The label and combos are passed as references to the member pointers, because this lambda
  // creates the widgets and stores them there for three different boxes.
  auto corrente = [&](QGroupBox *g, QLabel *&rotulo, QComboBox *&disp, QComboBox *&term, QComboBox *&comp,
                      const char *nd, const char *nt, const char *nc) {
    disp = combo(g, nd);
    term = combo(g, nt);
    comp = combo(g, nc);
    rotulo = new QLabel("Dispositivo:", g);
    linha(g, rotulo, disp);
    linha(g, new QLabel("Terminal:", g), term);
    linha(g, new QLabel("Componente:", g), comp);
  };
  catTc1 = categoria("catTc1", "TC #1");
  corrente(catTc1, lblDispTc1, cmbDispTc1, cmbTermTc1, cmbCompTc1, "cmbDispTc1", "cmbTermTc1", "cmbCompTc1");
  catTc2 = categoria("catTc2", "TC #2");
  corrente(catTc2, lblDispTc2, cmbDispTc2, cmbTermTc2, cmbCompTc2, "cmbDispTc2", "cmbTermTc2", "cmbCompTc2");
  catFreq = categoria("catFreq", QStringLiteral("Frequência"));
  cmbPontoFreq = combo(catFreq, "cmbPontoFreq");
  linha(catFreq, new QLabel("Ponto:", catFreq), cmbPontoFreq);
  catDevc = categoria("catDevc", "TP #1");
  corrente(catDevc, lblDispDevc, cmbDispDevc, cmbTermDevc, cmbCompDevc, "cmbDispDevc", "cmbTermDevc",
           "cmbCompDevc");
  lblDispTc1->setObjectName("lblDispTc1");
  lblDispTc2->setObjectName("lblDispTc2");
  lblDispDevc->setObjectName("lblDispDevc");
  conn->addStretch(1);
  auto *rolagem = Cria<QScrollArea>(this, "scrConn");
  // The scroll area becomes the parent of the panel, which can then be taller than the window.
  rolagem->setWidget(PanelConn);
  rolagem->setWidgetResizable(true);
  rolagem->setFrameShape(QFrame::NoFrame);
  rolagem->setMinimumWidth(280);

  // Right: function, sub-models and samples.
  PanelModel = Cria<QWidget>(this, "PanelModel");
  cmbFuncao = Cria<QComboBox>(PanelModel, "cmbFuncao");
  cmbFuncao->setMinimumContentsLength(16);
  GrpFuncao = Cria<QWidget>(PanelModel, "GrpFuncao");
  // MostraSubmodelos and RetiraBotoes work on this layout, and the former casts it to QGridLayout.
  new QGridLayout(GrpFuncao);
  GrpFuncao->layout()->setContentsMargins(0, 0, 0, 0);
  auto *modelo = new QVBoxLayout(PanelModel);
  modelo->setContentsMargins(0, 0, 0, 0);
  auto *funcao = new QHBoxLayout;
  funcao->addWidget(Cria<QLabel>(PanelModel, "lblFuncao", QStringLiteral("Modelo da Função do Relé:")));
  funcao->addWidget(cmbFuncao, 1);
  modelo->addLayout(funcao);
  modelo->addWidget(GrpFuncao);

  PanelGrafico = Cria<QWidget>(this, "PanelGrafico");
  PanelGrafico->setAutoFillBackground(true);
  {
    QPalette p = PanelGrafico->palette();
    p.setColor(QPalette::Window, Qt::white);
    PanelGrafico->setPalette(p);
  }
  chkRegistroGrafico = Cria<QCheckBox>(PanelGrafico, "chkRegistroGrafico", QStringLiteral("Registro Gráfico"));
  GraficoMedida = new GraficoRele(PanelGrafico);
  GraficoMedida->setObjectName("GraficoMedida");
  GraficoMedida->chart()->legend()->hide();
  GraficoMedida->setMinimumHeight(160);
  auto *grafico = new QVBoxLayout(PanelGrafico);
  grafico->addWidget(chkRegistroGrafico);
  grafico->addWidget(GraficoMedida, 1);

  auto *direita = new QVBoxLayout;
  direita->addWidget(PanelModel);
  direita->addWidget(PanelGrafico, 1);

  PanelInferior = Cria<QWidget>(this, "PanelInferior");
  btnCancelar = Cria<QPushButton>(PanelInferior, "btnCancelar", QStringLiteral("&Cancelar"));
  btnOk = Cria<QPushButton>(PanelInferior, "btnOk", QStringLiteral("&Ok"));
  btnOk->setDefault(true);
  btnCancelar->setAutoDefault(false);
  auto *baixo = new QHBoxLayout(PanelInferior);
  baixo->addStretch(1);
  for (QPushButton *b : {btnCancelar, btnOk}) {
    b->setMinimumSize(90, 25);
    baixo->addWidget(b);
  }

  auto *meio = new QHBoxLayout;
  meio->addWidget(rolagem);
  meio->addLayout(direita, 1);
  auto *tudo = new QVBoxLayout(this);
  tudo->addWidget(PanelSuperior);
  tudo->addLayout(meio, 1);
  tudo->addWidget(PanelInferior);
  resize(760, 560);

  connect(btnOk, &QPushButton::clicked, this, &TwRELE::btnOkClick);
  LigaResultado(btnCancelar, Resultado::Cancela);
  // currentIndexChanged fires for changes made by code too, so MostraFuncoes blocks the combo
  // while it fills it. The connection combos use activated, which reports the user's choice alone,
  // so loading them writes nothing to the relay.
  connect(cmbFuncao, &QComboBox::currentIndexChanged, this, [this] { cmbFuncaoChange(); });
  // A new device has other terminals, so its list is rebuilt before the connection is written.
  connect(cmbDispTc1, &QComboBox::activated, this, [this] { TrocaDispositivo(cmbDispTc1, cmbTermTc1); });
  connect(cmbDispTc2, &QComboBox::activated, this, [this] { TrocaDispositivo(cmbDispTc2, cmbTermTc2); });
  connect(cmbDispDevc, &QComboBox::activated, this, [this] { TrocaDispositivo(cmbDispDevc, cmbTermDevc); });
  // The component combos are not connected; their choice reaches the relay with the next
  // GravaConexoes, at the latest on OK.
  for (QComboBox *c : {cmbPontoTp1, cmbPontoTp2, cmbTermTc1, cmbTermTc2, cmbTermDevc, cmbPontoFreq})
    connect(c, &QComboBox::activated, this, [this] { cmbConexaoChange(); });

  // Runs once, here, so the panels follow the inputs the relay had when the dialog was built.
  AnalisaRele();
}

// Has to be called before the dialog is shown, because FormShow decides by it whether to keep a
// copy and Inicializa picks the title by it. Returns the dialog so that calls can be chained.
TwRELE *TwRELE::SetAdicionando(bool adicionando)
{
  adicionando_ = adicionando;
  return this;
}

// The flags come from the type of the block in each input group: a voltage input on a node sets
// tp1_, one on a device sets medeDevice_. A missing block casts to null and leaves its flag false.
void TwRELE::AnalisaRele()
{
  MODEL *m = rele_->model();
  auto grupo = [m](const char *nome) { return m && m->grp(nome); };
  BLC *tens = BlocoDoSubgrupo(m, "Fnc#TP", "TENS");
  medeDevice_ = grupo("Fnc#PQ") || dynamic_cast<INPDEVC *>(tens);
  tp1_ = dynamic_cast<INPNO *>(tens) != nullptr;
  tp2_ = dynamic_cast<INPNO *>(BlocoDoSubgrupo(m, "Fnc#TP2", "TENS")) != nullptr;
  tc1_ = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(m, "Fnc#TC", "CORR")) != nullptr;
  tc2_ = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(m, "Fnc#TC2", "CORR")) != nullptr;
  freq_ = grupo("Fnc#FR") || grupo("Fnc#FR2");
  potencia_ = grupo("Fnc#PQ");
  // For these function indexes the device lists offer generators instead of devices at large, and
  // the labels say so.
  gerador_ = Em(funcao_, {3, 6, 7, 13, 14, 16});
}

// ---- Loading ------------------------------------------------------------------------------------

void TwRELE::FormShow()
{
  // Loading comes before the copy but writes nothing to the relay, so the copy holds the state
  // before the user's first edit. A relay being added needs none, as FormClose leaves it alone.
  Carrega();
  modificado_ = false;
  if (!adicionando_)
    copia_ = CopiaRele();
}

// Used on opening and again after a sub-model dialog, so it must bring the window to the relay's
// state from whatever it showed before.
void TwRELE::Carrega()
{
  carregando_ = true;
  Inicializa();
  MostraDados();
  carregando_ = false;
}

// Empties the window. Hiding every measuring box here matters because the loading methods only
// show boxes and do not hide them.
void TwRELE::Inicializa()
{
  setWindowTitle((adicionando_ ? "Adicionando " : "Editando ") + DescricaoFuncaoRele(funcao_));
  for (QGroupBox *g : {catTp1, catTp2, catTc1, catTc2, catFreq, catDevc})
    g->hide();
  edtNome->clear();
  cmbEmpresa->clear();
  cmbDisjuntor->clear();
  pnlEstado->clear();
  radOperar->setChecked(true);
  RetiraBotoes();
  chkRegistroGrafico->setChecked(true);
  LimpaGrafico();
  edtNome->setFocus();
}

// MostraDisjuntor has to come before MostraEstado, which reads the number of breakers to decide
// which modes may be chosen.
void TwRELE::MostraDados()
{
  edtNome->setText(DoMotor(rele_->name()));
  PreencheComboEmpresas(cmbEmpresa, false);
  SelecionaObjetoCombo(cmbEmpresa, rele_->owner());
  MostraDisjuntor();
  MostraEstado();
  MostraFuncoes();
  MostraSubmodelos();
  MostraConexoes();
  MostraGrafico();
}

// An existing relay without a breaker shows no selection, so the lack stays visible; a new one is
// offered the first breaker of the list, or alarm mode when the list is empty.
void TwRELE::MostraDisjuntor()
{
  if (subest_)
    PreencheComboLogicos(cmbDisjuntor, subest_->grafo(), true);
  cmbDisjuntor->setEnabled(cmbDisjuntor->count() > 0);
  cmbDisjuntor->setCurrentIndex(-1);
  if (disjuntor_)
    SelecionaItemCombo(cmbDisjuntor, DoMotor(disjuntor_->name()));
  if (adicionando_ && cmbDisjuntor->count() > 0 && !disjuntor_)
    cmbDisjuntor->setCurrentIndex(0);
  if (adicionando_ && cmbDisjuntor->count() == 0)
    radAlarme->setChecked(true);
}

// A relay without a state counts as condition 0 and shows "Indefinido", as does a condition
// outside 1 to 3.
void TwRELE::MostraEstado()
{
  const STATErel *st = rele_->state();
  const int condicao = st ? st->condicao() : 0;
  QString texto = QStringLiteral("Indefinido");
  QColor cor = Qt::black;
  if (condicao == 1)
    texto = QStringLiteral("Normal");
  else if (condicao == 2) {
    texto = QStringLiteral("Sensibilizado");
    // Amber: a cream text would vanish on the white panel.
    cor = QColor(0xC0, 0x60, 0x00);
  } else if (condicao == 3) {
    texto = QStringLiteral("Defeito");
    cor = Qt::red;
  }
  pnlEstado->setText(texto);
  QPalette p = pnlEstado->palette();
  p.setColor(QPalette::WindowText, cor);
  pnlEstado->setPalette(p);

  // The codes mirror those in GravaDados: 1 operates, 2 alarms, and what is neither selects
  // monitoring.
  const int modo = rele_->modo(-1);
  (modo == 1 ? radOperar : modo == 2 ? radAlarme : radMonitorar)->setChecked(true);
  // Operating and monitoring need a breaker, and ExisteErro refuses them without one, so with an
  // empty list alarm is the one mode left.
  const bool comDisjuntor = cmbDisjuntor->count() > 0;
  radOperar->setEnabled(comDisjuntor);
  radMonitorar->setEnabled(comDisjuntor);
  if (!comDisjuntor)
    radAlarme->setChecked(true);
}

// Lists the library models whose id contains the function prefix followed by the relay's type
// code, letter case ignored, and selects the one the relay's model already has as a group.
void TwRELE::MostraFuncoes()
{
  // Without the blocker, selecting the present function would run cmbFuncaoChange and swap it in
  // the relay during loading.
  const QSignalBlocker bloqueio(cmbFuncao);
  const QString prefixo = (PrefixoFuncao + tipo_.mid(2)).toLower();
  cmbFuncao->clear();
  const auto lib = libmodels();
  for (pugi::xml_node e : lib->document_element().children("MODEL")) {
    const QString id = DoMotor(e.attribute("id").as_string());
    if (id.toLower().contains(prefixo))
      cmbFuncao->addItem(id);
  }
  cmbFuncao->setCurrentIndex(-1);
  // With a single candidate there is nothing to choose.
  cmbFuncao->setEnabled(cmbFuncao->count() > 1);
  MODEL *m = rele_->model();
  // The outer loop ends as soon as an item is selected; when no group bears a listed name the
  // combo stays without a selection.
  for (int i = 0; m && i < cmbFuncao->count() && cmbFuncao->currentIndex() < 0; ++i)
    for (int k = 1; k <= m->maxgrp(); ++k)
      if (cmbFuncao->itemText(i) == DoMotor(m->grp(k)->name())) {
        cmbFuncao->setCurrentIndex(i);
        break;
      }
}

// A measuring sub-model shows its tap only when it differs from 1 by more than 0.01: 1.0 gives no
// text and 1.2 gives "tap: 1.200". The others show their pickup, if they have one.
QString TwRELE::TextoSubmodelo(GRP *g) const
{
  static const char *const medicao[] = {"Fnc#TP", "Fnc#TC", "Fnc#TP2", "Fnc#TC2", "Fnc#FR", "Fnc#PQ"};
  const bool mede = std::any_of(std::begin(medicao), std::end(medicao),
                                [g](const char *n) { return std::strcmp(n, g->name()) == 0; });
  if (mede) {
    if (PARM *p = g->findparm("tap"); p && std::fabs(g->valor("tap") - 1.0) > 0.01)
      return "tap: " + Numero(g->valor("tap"));
    return {};
  }
  if (g->findparm("pickup"))
    return "pk: " + Numero(g->valor("pickup")) + "\n";
  return {};
}

// A button may be the one whose click reloads the window: it goes once its signal is over.
void TwRELE::RetiraBotoes()
{
  for (QAbstractButton *b : botoes_) {
    GrpFuncao->layout()->removeWidget(b);
    // deleteLater leaves the widget alive until control returns to the event loop, so it is hidden
    // now; otherwise it would lie under the new buttons.
    b->hide();
    b->deleteLater();
  }
  // Forgets the pointers, so that the next call does not touch buttons already deleted.
  botoes_.clear();
}

// Rebuilds one button per group of the relay's model, which keeps the captions in step with the
// values just edited.
void TwRELE::MostraSubmodelos()
{
  RetiraBotoes();
  MODEL *m = rele_->model();
  auto *grade = static_cast<QGridLayout *>(GrpFuncao->layout());
  for (int i = 1; m && i <= m->maxgrp(); ++i) {
    GRP *g = m->grp(i);
    const QString nome = DoMotor(g->name());
    const QString sub = TextoSubmodelo(g);
    // Drops the first four characters of the name, so "Fnc#TP" is captioned "TP".
    auto *b = new BotaoFuncao(nome.mid(4) + (sub.isEmpty() ? QString() : "\n" + sub), GrpFuncao);
    b->setObjectName("btnFuncao" + QString::number(i));
    b->setToolTip("Editar submodelo \"" + nome + "\"");
    // Groups count from 1 and the handler takes an index from 0; it adds the one back.
    connect(b, &QPushButton::clicked, this, [this, i] { GrpFuncaoButtonClicked(i - 1); });
    // Four to a row: the sixth group lands in row 1, column 1, both counted from 0.
    grade->addWidget(b, (i - 1) / BotoesPorLinha, (i - 1) % BotoesPorLinha);
    botoes_ << b;
  }
  // The empty column after the last one takes the spare width, so the buttons stay together at the
  // left.
  grade->setColumnStretch(BotoesPorLinha, 1);
}

void TwRELE::MostraGrafico()
{
  // A capacity above zero stands for recording being on; GravaDados uses the same test.
  const bool registra = rele_->amostras.capacidade() > 0;
  chkRegistroGrafico->setChecked(registra);
  if (!registra)
    return;
  LimpaGrafico();
  QChart *c = GraficoMedida->chart();
  auto *medida = new QLineSeries(c), *pickup = new QLineSeries(c);
  // The two frequency types are drawn multiplied by Hzbase, samples and pickup alike: with 60 Hz a
  // sample of 0.98 is drawn at 58.8.
  const double fator = (tipo_ == "RL81o" || tipo_ == "RL81u") ? Hzbase : 1.0;
  MODEL *m = rele_->model();
  // The pickup becomes a level line across the same times as the samples, at 0 when the model has
  // no such parameter.
  const double pk = m && m->findparm("pickup") ? m->valor("pickup") : 0.0;
  // Samples and times of one simulation pair one to one; extra samples have no time.
  const int n = std::min(rele_->amostras.n, TemposRegistrados.n);
  QList<QPointF> pm, pp;
  for (int i = 1; i <= n; ++i) {
    pm << QPointF(TemposRegistrados[i], rele_->amostras[i] * fator);
    pp << QPointF(TemposRegistrados[i], pk * fator);
  }
  // Handing over the whole list makes the series signal one change instead of one per point.
  medida->replace(pm);
  pickup->replace(pp);
  medida->setColor(Qt::blue);
  pickup->setColor(Qt::red);
  c->addSeries(medida);
  c->addSeries(pickup);
  // The axes are made to fit the series already in the chart, so this has to follow the addSeries
  // calls.
  c->createDefaultAxes();
}

void TwRELE::LimpaGrafico()
{
  QChart *c = GraficoMedida->chart();
  // This deletes the series but not the axes, which need the loop below.
  c->removeAllSeries();
  for (QAbstractAxis *e : c->axes()) {
    c->removeAxis(e);
    // removeAxis hands the axis over to the caller, so it would leak without the delete.
    delete e;
  }
}

// ---- Sub-models ---------------------------------------------------------------------------------

void TwRELE::cmbFuncaoChange()
{
  MODEL *m = rele_->model();
  const int i = cmbFuncao->currentIndex();
  if (!m || i < 0)
    return;
  // Finds the group to replace with the same rule by which MostraFuncoes built the list.
  const QString prefixo = (PrefixoFuncao + tipo_.mid(2)).toLower();
  const std::string id = ParaMotor(cmbFuncao->itemText(i));
  try {
    GRP *velho = nullptr;
    for (int k = 1; k <= m->maxgrp() && !velho; ++k)
      if (DoMotor(m->grp(k)->name()).toLower().contains(prefixo))
        velho = m->grp(k);
    if (velho) {
      // Copied, because the name belongs to the very group that the swap replaces.
      const std::string nome = velho->name();
      rele_->trocafuncao(nome.c_str(), id.c_str());
    } else if (MODEL *novo = newmodel(id.c_str())) {
      // A relay that has no function group yet gets the chosen model as a new one.
      m->addblc(novo, 1);
    }
  } catch (const EXCEPTION &e) {
    MsgErro(DoMotor(e.what()));
  }
  // Set even when the swap failed. It decides only whether FormClose shows its notice, not whether
  // the copy is restored.
  modificado_ = true;
  MostraSubmodelos();
}

// Opens the parameter dialog on one sub-model. The index comes from a button and is checked
// against the groups present now; a group that is not a MODEL has nothing to edit.
void TwRELE::GrpFuncaoButtonClicked(int indice)
{
  MODEL *m = rele_->model();
  if (!m || indice < 0 || indice + 1 > m->maxgrp())
    return;
  auto *sub = dynamic_cast<MODEL *>(m->grp(indice + 1));
  if (!sub)
    return;
  int r;
  {
    TwMODEL_RELE dlg(this, rele_, sub);
    r = dlg.exec();
  }
  // Reloads after Cancel too and replaces the buttons, including the one whose click is still
  // being handled; RetiraBotoes delays their deletion for this case.
  Carrega();
  if (r == Resultado::Ok)
    modificado_ = true;
}

// ---- OK and Cancel ------------------------------------------------------------------------------

bool TwRELE::ExisteErro(QString &mensagem) const
{
  // Reports the first problem found. The text must be empty on entry, because the result is simply
  // whether it is empty at the end. Function index 4 compares two voltage points and therefore
  // needs them to differ.
  if (edtNome->text().trimmed().isEmpty())
    mensagem = "O campo de nome precisa ser preenchido!";
  else if (funcao_ == 4 && cmbPontoTp1->currentText() == cmbPontoTp2->currentText())
    mensagem = "O Rele de Sincronismo precisa medir informacoes de pontos diferentes!";
  else if ((radOperar->isChecked() || radMonitorar->isChecked()) && cmbDisjuntor->currentText().isEmpty())
    mensagem = "Para o rele operar ou monitorar e necessario selecionar um disjuntor!";
  return !mensagem.isEmpty();
}

void TwRELE::btnOkClick()
{
  QString mensagem;
  if (ExisteErro(mensagem)) {
    // Nothing has been written at this point, and the dialog stays open for the correction.
    MsgErro(mensagem);
    return;
  }
  GravaDados();
  done(Resultado::Ok);
}

void TwRELE::GravaDados()
{
  rele_->setname(ParaMotor(edtNome->text()).c_str());
  // The relay leaves its present company before it joins the chosen one, so that it is not listed
  // under both. With "sem empresa", or a name the system does not find, it is added to none.
  if (EMPRESA *dono = rele_->owner())
    dono->deldevice(rele_);
  if (cmbEmpresa->currentText().toLower() != "sem empresa" && SistemaAtual)
    if (EMPRESA *e = SistemaAtual->buscaempresa(ParaMotor(cmbEmpresa->currentText()).c_str()))
      e->adddevice(rele_);
  MODEL *m = rele_->model();
  // With no breaker selected or found, the output block keeps the one it had.
  if (auto *o = m ? dynamic_cast<oRELE *>(m->saida) : nullptr; o && subest_ && cmbDisjuntor->currentIndex() >= 0)
    if (LOGICO *l = subest_->buscalogico(ParaMotor(cmbDisjuntor->currentText()).c_str()))
      o->setdisjnt(l);
  // 1 operates, 2 alarms, 0 monitors; MostraEstado reads the same codes.
  rele_->modo(radOperar->isChecked() ? 1 : radAlarme->isChecked() ? 2 : 0);
  // Written again although the combos already did so on each choice, because a change of component
  // alone has not reached the relay yet.
  GravaConexoes();
  // Recording is switched only when the box changed: switching cuts the samples kept.
  const bool registra = chkRegistroGrafico->isChecked();
  if (registra != (rele_->amostras.capacidade() > 0))
    rele_->setregistro(registra ? 1 : 0);
}

// Runs for Cancel and for other endings that are not OK. The copy is restored even when
// modificado_ is false, since the connection combos write to the relay without setting that flag.
void TwRELE::FormClose(int resultado)
{
  if (resultado == Resultado::Ok || adicionando_)
    return;
  if (modificado_)
    MsgAvisoId(1497);
  RestauraCopia(copia_);
}

// Records what the dialog may change before OK: component codes, bindings, the name of the
// function group and the printed parameters. Nodes and devices are kept as plain pointers, not
// cloned.
TwRELE::Copia TwRELE::CopiaRele() const
{
  Copia c;
  for (int i = 1; i <= rele_->tpcomp.N(); ++i)
    c.tp.push_back(rele_->tpcomp[i]);
  for (int i = 1; i <= rele_->tccomp.N(); ++i)
    c.tc.push_back(rele_->tccomp[i]);
  MODEL *m = rele_->model();
  // One entry is stored per row of Entradas, an empty one when the block is missing, because
  // RestauraCopia matches entries to rows by position.
  for (const auto &[grupo, bloco] : Entradas) {
    BLC *b = BlocoDoSubgrupo(m, grupo, bloco);
    if (auto *n = dynamic_cast<INPNO *>(b))
      c.ligacoes.push_back({n->no(), nullptr, 0});
    else if (auto *d = dynamic_cast<INPDEVC *>(b))
      c.ligacoes.push_back({nullptr, d->device(), d->terminal()});
    else
      c.ligacoes.push_back({});
  }
  // The first group whose name contains the prefix counts as the function, the same choice that
  // cmbFuncaoChange makes.
  const QString prefixo = (PrefixoFuncao + tipo_.mid(2)).toLower();
  for (int k = 1; m && k <= m->maxgrp(); ++k) {
    GRP *g = m->grp(k);
    if (c.funcao.empty() && DoMotor(g->name()).toLower().contains(prefixo))
      c.funcao = g->name();
    // What the parameter dialog edits: the printed parameters of each sub-model.
    for (int i = 1; i <= g->maxparm(); ++i)
      if (PARM *p = g->parm(i); p->lista)
        c.parametros.push_back({g->name(), p->name(), g->valor(p->name())});
  }
  return c;
}

// Undoes the edits in a fixed order: codes, function, bindings, then parameter values. The
// function must be swapped back before the values, which are looked up by group name and would
// miss a group that is not there yet.
void TwRELE::RestauraCopia(const Copia &c)
{
  MODEL *m = rele_->model();
  if (!m)
    return;
  try {
    // Vectors count from 0 and the relay's codes from 1. The limit of 14 is the length of the
    // voltage list in PreencheComponentes, and the 17 below that of the longest current list;
    // codes beyond them are not written back.
    for (int i = 1; i <= rele_->tpcomp.N() && i <= int(c.tp.size()); ++i)
      if (rele_->tpcomp[i] != c.tp[i - 1] && c.tp[i - 1] <= 14)
        rele_->settpcomp(i, c.tp[i - 1]);
    for (int i = 1; i <= rele_->tccomp.N() && i <= int(c.tc.size()); ++i)
      if (rele_->tccomp[i] != c.tc[i - 1] && c.tc[i - 1] <= 17)
        rele_->settccomp(i, c.tc[i - 1]);
    const QString prefixo = (PrefixoFuncao + tipo_.mid(2)).toLower();
    for (int k = 1; k <= m->maxgrp() && !c.funcao.empty(); ++k)
      if (GRP *g = m->grp(k); DoMotor(g->name()).toLower().contains(prefixo)) {
        if (c.funcao != g->name()) {
          // Copied for the same reason as in cmbFuncaoChange: the group that owns the name is
          // about to be replaced.
          const std::string atual = g->name();
          rele_->trocafuncao(atual.c_str(), c.funcao.c_str());
        }
        break;
      }
  } catch (const EXCEPTION &e) {
    // An error ends the restoring of codes and function, but the bindings and parameter values
    // below are still put back.
    MsgErro(DoMotor(e.what()));
  }
  for (size_t i = 0; i < c.ligacoes.size() && i < std::size(Entradas); ++i) {
    const Copia::Ligacao &l = c.ligacoes[i];
    BLC *b = BlocoDoSubgrupo(m, Entradas[i][0], Entradas[i][1]);
    if (auto *n = dynamic_cast<INPNO *>(b)) {
      if (l.no)
        n->setno(l.no);
      else
        n->desliga();
    } else if (auto *d = dynamic_cast<INPDEVC *>(b)) {
      if (l.device)
        LigaEntrada(d, l.device, l.terminal);
      else
        d->desliga();
    }
  }
  // Writes only values that differ, and passes over groups or parameters that the model does not
  // have now.
  for (const Copia::Valor &v : c.parametros)
    if (GRP *g = m->grp(v.grupo.c_str()); g && g->parm(v.parametro.c_str()) &&
                                          g->valor(v.parametro.c_str()) != v.valor)
      g->setvalor(v.parametro.c_str(), v.valor, nullptr);
}

// ---- Measuring connections ----------------------------------------------------------------------

void TwRELE::MostraConexoes()
{
  // A measuring box appears only when its flag was set by AnalisaRele; the titles come last
  // because they depend on which boxes are in use.
  if (medeDevice_)
    MostraDispositivo();
  if (tp1_)
    MostraPontoTensao(catTp1, cmbPontoTp1, cmbCompTp1, "Fnc#TP");
  if (tp2_)
    MostraPontoTensao(catTp2, cmbPontoTp2, cmbCompTp2, "Fnc#TP2");
  if (tc1_)
    MostraCorrente(catTc1, cmbDispTc1, cmbTermTc1, cmbCompTc1, "Fnc#TC");
  if (tc2_)
    MostraCorrente(catTc2, cmbDispTc2, cmbTermTc2, cmbCompTc2, "Fnc#TC2");
  if (freq_)
    MostraFrequencia();
  AjustaTitulos();
}

// Serves both voltage inputs. An unbound input, or a node missing from the list, shows the first
// point. A function with a fixed quantity shows that one alone, with the combo disabled.
void TwRELE::MostraPontoTensao(QGroupBox *cat, QComboBox *ponto, QComboBox *comp, const char *subgrupo)
{
  cat->show();
  PreenchePontos(ponto);
  NO *no = nullptr;
  if (NoDe(BlocoDoSubgrupo(rele_->model(), subgrupo, "TENS"), no) && no)
    SelecionaPonto(ponto, no);
  else
    ponto->setCurrentIndex(ponto->count() ? 0 : -1);
  if (!FixaComponente(comp)) {
    PreencheComponentes(comp, false);
    SelecionaComponente(comp, false);
  }
}

void TwRELE::MostraDispositivo()
{
  catDevc->show();
  PreencheDispositivos(cmbDispDevc);
  MODEL *m = rele_->model();
  // The voltage group is preferred to the power group, and within the chosen group a "POTE" block
  // is preferred to "TENS".
  const char *subgrupo = m && m->grp("Fnc#TP") ? "Fnc#TP" : "Fnc#PQ";
  BLC *b = BlocoDoSubgrupo(m, subgrupo, "TENS");
  if (BLC *pq = BlocoDoSubgrupo(m, subgrupo, "POTE"))
    b = pq;
  auto *e = dynamic_cast<INPDEVC *>(b);
  if (e && e->device())
    SelecionaItemCombo(cmbDispDevc, DoMotor(e->device()->name()));
  else
    cmbDispDevc->setCurrentIndex(cmbDispDevc->count() ? 0 : -1);
  // The device is looked up by the text shown rather than taken from the input, so the terminals
  // also fit when the combo fell back to its first entry.
  DEVICE *d = subest_ ? subest_->buscadevice(ParaMotor(cmbDispDevc->currentText()).c_str()) : nullptr;
  PreencheTerminais(cmbTermDevc, d, e ? e->terminal() : 1);
  if (!FixaComponente(cmbCompDevc)) {
    PreencheComponentes(cmbCompDevc, false);
    SelecionaComponente(cmbCompDevc, false);
  }
}

// Like MostraDispositivo, but for a current input. The terminal bound now is preselected, or 1
// when the input is missing.
void TwRELE::MostraCorrente(QGroupBox *cat, QComboBox *disp, QComboBox *term, QComboBox *comp,
                            const char *subgrupo)
{
  cat->show();
  PreencheDispositivos(disp);
  auto *e = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(rele_->model(), subgrupo, "CORR"));
  if (e && e->device())
    SelecionaItemCombo(disp, DoMotor(e->device()->name()));
  else
    disp->setCurrentIndex(disp->count() ? 0 : -1);
  DEVICE *d = subest_ ? subest_->buscadevice(ParaMotor(disp->currentText()).c_str()) : nullptr;
  PreencheTerminais(term, d, e ? e->terminal() : 1);
  if (!FixaComponente(comp)) {
    PreencheComponentes(comp, true);
    SelecionaComponente(comp, true);
  }
}

// Frequency is measured at a point and has no component to choose.
void TwRELE::MostraFrequencia()
{
  catFreq->show();
  PreenchePontos(cmbPontoFreq);
  NO *no = nullptr;
  if (NoDe(BlocoDoSubgrupo(rele_->model(), "Fnc#FR", "FREQ"), no) && no)
    SelecionaPonto(cmbPontoFreq, no);
  else
    cmbPontoFreq->setCurrentIndex(cmbPontoFreq->count() ? 0 : -1);
}

// Keeps nos_[i] as the node of item i, which SelecionaPonto and PontoDoIndice rely on; the nodes
// are found by position because names may repeat. The point combos share this one list, which
// works because each fill sorts the same graph in the same order.
void TwRELE::PreenchePontos(QComboBox *combo)
{
  combo->clear();
  nos_.clear();
  if (!subest_)
    return;
  GRAFO *g = subest_->grafo();
  std::vector<std::pair<QString, NO *>> nos;
  for (int i = 1; i <= g->maxno(); ++i)
    nos.emplace_back(NomePonto(g->no(i)), g->no(i));
  QCollator ordem;
  // The collator orders names by the user's language, and the stable sort keeps nodes of equal
  // name in graph order, so repeated fills agree.
  std::stable_sort(nos.begin(), nos.end(), [&ordem](const auto &a, const auto &b) {
    return ordem.compare(a.first, b.first) < 0;
  });
  for (const auto &[nome, no] : nos) {
    nos_.push_back(no);
    combo->addItem(nome);
  }
}

void TwRELE::PreencheDispositivos(QComboBox *combo)
{
  combo->clear();
  if (!subest_)
    return;
  if (gerador_)
    PreencheComboGeradores(combo, subest_, true);
  else
    PreencheComboDispositivos(combo, subest_, true, true, false);
}

// A SERIE or LOGICO device offers two ends, with terminal 1 as item 0 and terminal 2 as item 1;
// another number selects none. A SHUNT shows its one node in a disabled combo. Other devices leave
// the list empty and disabled.
void TwRELE::PreencheTerminais(QComboBox *combo, DEVICE *d, int terminal)
{
  combo->clear();
  combo->setEnabled(false);
  if (!d)
    return;
  const QByteArray grupo = d->group();
  if (grupo == "SERIE" || grupo == "LOGICO") {
    auto *r = dynamic_cast<RAMO *>(d);
    if (!r)
      return;
    combo->setEnabled(true);
    combo->addItem("1 - " + (r->no01() ? NomePonto(r->no01()) : QString()));
    combo->addItem("2 - " + (r->no02() ? NomePonto(r->no02()) : QString()));
    combo->setCurrentIndex(terminal == 2 ? 1 : terminal == 1 ? 0 : -1);
  } else if (grupo == "SHUNT") {
    auto *s = dynamic_cast<SHUNT *>(d);
    combo->addItem(s && s->no() ? NomePonto(s->no()) : QString());
    combo->setCurrentIndex(0);
  }
}

// The position of an item is its component code less one, so entries may be neither reordered nor
// inserted. Voltage has 14 entries; current has 8, or 17 for function index 2.
void TwRELE::PreencheComponentes(QComboBox *combo, bool corrente)
{
  combo->clear();
  combo->setEnabled(true);
  const char *n = corrente ? "I" : "V";
  combo->addItems({"Sequencia +", "Sequencia -", "Sequencia 0", "Fase \"A\"", "Fase \"B\"", "Fase \"C\"",
                   QString("Neutro (3x%10)").arg(n), QString("Neutro Invertido (-3x%10)").arg(n)});
  if (corrente && funcao_ != 2)
    return;
  combo->addItems({"Linha \"AB\"", "Linha \"BC\"", "Linha \"CA\"", "Linha \"BA\"", "Linha \"CB\"", "Linha \"AC\""});
  if (corrente)
    combo->addItems({"Loop de Falta Ia + k*In", "Loop de Falta Ib + k*In", "Loop de Falta Ic + k*In"});
}

void TwRELE::SelecionaComponente(QComboBox *combo, bool corrente)
{
  // Functions whose code is not shown keep item 0, the first component.
  int item = 0;
  // Code 4 selects item 3, the fourth entry. A relay without a code gives -2, which the range test
  // below turns into an empty, disabled combo.
  if (!corrente && MostraTP(funcao_))
    item = rele_->tpcomp.N() >= 1 ? int(rele_->tpcomp[1]) - 1 : -2;
  else if (corrente && MostraTC(funcao_))
    item = rele_->tccomp.N() >= 1 ? int(rele_->tccomp[1]) - 1 : -2;
  // Also catches a code that the present list is too short for, such as 9 in a current list of 8
  // entries.
  if (item < 0 || item >= combo->count()) {
    combo->clear();
    combo->setEnabled(false);
    return;
  }
  combo->setCurrentIndex(item);
}

// True tells the caller that the combo is finished, with the one quantity this function measures;
// false leaves it unfilled for the caller to load.
bool TwRELE::FixaComponente(QComboBox *combo)
{
  const QString fixa = GrandezaFixaRele(funcao_, false);
  if (fixa.isEmpty())
    return false;
  combo->clear();
  combo->addItem(fixa);
  combo->setCurrentIndex(0);
  combo->setEnabled(false);
  return true;
}

// A node that is not in the list falls back to the first item.
void TwRELE::SelecionaPonto(QComboBox *combo, NO *no)
{
  const auto it = std::find(nos_.begin(), nos_.end(), no);
  combo->setCurrentIndex(it == nos_.end() ? 0 : int(it - nos_.begin()));
}

// Gives null for -1, the index of a combo without a selection.
NO *TwRELE::PontoDoIndice(int indice) const
{
  return indice >= 0 && indice < int(nos_.size()) ? nos_[indice] : nullptr;
}

// Later assignments override earlier ones: the number is dropped when there is no second input,
// and the title for power replaces "TP" because it is tested last.
void TwRELE::AjustaTitulos()
{
  catDevc->setTitle("TP #1");
  catFreq->setTitle("Medicao de Frequencia");
  catTp1->setTitle("TP #1");
  catTp2->setTitle("TP #2");
  catTc1->setTitle("TC #1");
  catTc2->setTitle("TC #2");
  if (!tp2_)
    catTp1->setTitle("TP");
  if (!tc2_)
    catTc1->setTitle("TC");
  if (medeDevice_ && !tp1_)
    catDevc->setTitle("TP");
  if (potencia_)
    catDevc->setTitle("Medicao de Potencia");
  for (QLabel *l : {lblDispTc1, lblDispTc2, lblDispDevc})
    l->setText(gerador_ ? "Gerador:" : "Dispositivo:");
}

// The new device starts at terminal 1. The list has to be refilled before cmbConexaoChange, which
// writes the terminal it finds selected there; for an unknown device it stays empty.
void TwRELE::TrocaDispositivo(QComboBox *disp, QComboBox *term)
{
  term->clear();
  term->setEnabled(false);
  if (disp->currentIndex() >= 0 && subest_)
    if (DEVICE *d = subest_->buscadevice(ParaMotor(disp->currentText()).c_str()))
      PreencheTerminais(term, d, 1);
  cmbConexaoChange();
}

// Writes before redrawing, as the button captions are read from the relay and not from the combos.
void TwRELE::cmbConexaoChange()
{
  GravaConexoes();
  MostraSubmodelos();
}

// Copies the connection panels into the relay. The steps share one try block, so the first error
// is shown and the remaining inputs keep their bindings.
void TwRELE::GravaConexoes()
{
  MODEL *m = rele_->model();
  if (!m || !subest_)
    return;
  try {
    if (tp1_ && m->grp("Fnc#TP")) {
      if (auto *e = dynamic_cast<INPNO *>(BlocoDoSubgrupo(m, "Fnc#TP", "TENS")))
        e->setno(PontoDoIndice(cmbPontoTp1->currentIndex()));
      // Item 0 is code 1, the reverse of SelecionaComponente.
      if (MostraTP(funcao_))
        rele_->settpcomp(1, unsigned(cmbCompTp1->currentIndex() + 1));
    }
    if (tp2_ && m->grp("Fnc#TP2")) {
      if (auto *e = dynamic_cast<INPNO *>(BlocoDoSubgrupo(m, "Fnc#TP2", "TENS")))
        e->setno(PontoDoIndice(cmbPontoTp2->currentIndex()));
      // The second code is written only when the relay has room for one.
      if (MostraTP(funcao_) && rele_->tpcomp.N() >= 2)
        rele_->settpcomp(2, unsigned(cmbCompTp2->currentIndex() + 1));
    }
    if (tc1_)
      GravaCorrente(1, cmbDispTc1, cmbTermTc1, cmbCompTc1, "Fnc#TC");
    if (tc2_)
      GravaCorrente(2, cmbDispTc2, cmbTermTc2, cmbCompTc2, "Fnc#TC2");
    if (freq_ && m->grp("Fnc#FR"))
      if (auto *e = dynamic_cast<INPNO *>(BlocoDoSubgrupo(m, "Fnc#FR", "FREQ")))
        e->setno(PontoDoIndice(cmbPontoFreq->currentIndex()));
    // Stays null when the device panel is not in use, as its combo is then empty; both bindings
    // below are skipped in that case.
    DEVICE *d = cmbDispDevc->currentIndex() >= 0
                    ? subest_->buscadevice(ParaMotor(cmbDispDevc->currentText()).c_str())
                    : nullptr;
    // Item 0 is terminal 1; an empty terminal list gives 0.
    const int terminal = cmbTermDevc->currentIndex() + 1;
    if (medeDevice_ && d)
      if (auto *e = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(m, "Fnc#TP", "TENS")))
        LigaEntrada(e, d, terminal);
    if (potencia_ && d)
      if (auto *e = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(m, "Fnc#PQ", "POTE")))
        LigaEntrada(e, d, terminal);
  } catch (const EXCEPTION &e) {
    MsgErro(DoMotor(e.what()));
  }
}

// Needs a model and a substation, which GravaConexoes has already tested. Binds the device to the
// input and writes the component code of that same input number.
void TwRELE::GravaCorrente(int entrada, QComboBox *disp, QComboBox *term, QComboBox *comp,
                           const char *subgrupo)
{
  MODEL *m = rele_->model();
  if (!m->grp(subgrupo))
    return;
  if (disp->currentIndex() >= 0) {
    const std::string nome = ParaMotor(disp->currentText());
    DEVICE *d = subest_->buscadevice(nome.c_str());
    if (!d)
      d = subest_->buscalt(nome.c_str());
    if (d) {
      int terminal = 0;
      if (auto *lt = dynamic_cast<LT *>(d)) {
        // A line has no terminal for the user to pick: the end that lies in this substation
        // decides, 1 for the first and 2 for the second. If both ends lie here, 2 remains.
        if (lt->subest01() == subest_)
          terminal = 1;
        if (lt->subest02() == subest_)
          terminal = 2;
      } else if (std::strcmp(d->group(), "SERIE") == 0) {
        // With nothing selected the index is -1, which gives 0 and is raised to terminal 1.
        terminal = std::max(term->currentIndex() + 1, 1);
      }
      if (auto *e = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(m, subgrupo, "CORR")))
        LigaEntrada(e, d, terminal);
    }
  }
  // Stands outside the device test, so the component is stored even when no device is selected.
  if (GravaTC(funcao_) && rele_->tccomp.N() >= entrada)
    rele_->settccomp(entrada, unsigned(comp->currentIndex() + 1));
}
