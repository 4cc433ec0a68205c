/*
 * Edits a chart live: the controls write straight to it, and closing the dialog undoes nothing.
 * The constructor builds the pages, saves the limits in limitesSalvos, loads the controls from the
 * chart and only then clears carregando_, which until then keeps AplicaLimite from acting. Limits
 * go from the fields through LeLimites and AplicaLimite to the chart. Fonts, grid and legend are
 * changed by copying the chart's Aparencia, altering the copy and setting it back.
 */
#include "Nucleo/Graficos/Uvsimconf.h"

#include "Nucleo/Graficos/Uvsim_grafico.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Upper end of the decimals control and also its starting value.
constexpr int casasMaximas = 7;

// The "A" of the font buttons.
QPushButton *BotaoFonte(QWidget *pai, const char *nome)
{
  auto *b = Cria<QPushButton>(pai, nome, QStringLiteral("A"));
  QFont f(QStringLiteral("Times New Roman"));
  f.setBold(true);
  f.setItalic(true);
  b->setFont(f);
  // The width is taken from the height hint once the font is set, which makes the button roughly
  // square.
  b->setFixedWidth(b->sizeHint().height());
  return b;
}

// The same index serves eixos_ and the axes inside Aparencia, and its double locates the pair in
// limitesSalvos, so the values of Eixo must suit all three.
int Indice(Eixo e) { return static_cast<int>(e); }

} // namespace

// The chart is read here and by the handlers later, so it must not be null and must outlive the
// dialog.
TwVSIMCONF::TwVSIMCONF(QWidget *dono, TGrafico *grafico)
    : DialogoBase(dono, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      grafico_(grafico)
{
  setObjectName("wVSIMCONF");
  setWindowTitle(QStringLiteral("Configurações da Visualização"));

  // Series list on the left.
  auto *esquerda = new QVBoxLayout;
  esquerda->setSpacing(0);
  auto *PanelMEDC = Cria<QLabel>(this, "PanelMEDC", QStringLiteral("Medidores"));
  // A label does not paint its own background by default; without this the blue Window colour
  // would not show.
  PanelMEDC->setAutoFillBackground(true);
  {
    QPalette cores = PanelMEDC->palette();
    cores.setColor(QPalette::Window, QColor(0x00, 0x70, 0xBC));
    cores.setColor(QPalette::WindowText, Qt::white);
    PanelMEDC->setPalette(cores);
    QFont f = PanelMEDC->font();
    f.setBold(true);
    PanelMEDC->setFont(f);
    PanelMEDC->setMinimumHeight(23);
    PanelMEDC->setIndent(4);
  }
  esquerda->addWidget(PanelMEDC);
  chkListMedidores = Cria<QListWidget>(this, "chkListMedidores");
  esquerda->addWidget(chkListMedidores, 1);
  auto *GroupMedidores = Cria<QGroupBox>(this, "GroupMedidores");
  auto *botoesMedidores = new QVBoxLayout(GroupMedidores);
  ButtonMarcar = Cria<QPushButton>(GroupMedidores, "ButtonMarcar", QStringLiteral("Marcar Todos"));
  ButtonDesmarcar = Cria<QPushButton>(GroupMedidores, "ButtonDesmarcar", QStringLiteral("Desmarcar Todos"));
  botoesMedidores->addWidget(ButtonMarcar);
  botoesMedidores->addWidget(ButtonDesmarcar);
  esquerda->addSpacing(4);
  esquerda->addWidget(GroupMedidores);
  auto *painelEsquerdo = new QWidget(this);
  painelEsquerdo->setLayout(esquerda);
  esquerda->setContentsMargins(0, 0, 0, 0);
  painelEsquerdo->setFixedWidth(182);

  PageControl1 = Cria<QTabWidget>(this, "PageControl1");
  PageControl1->addTab(CriaPaginaGrafico(), QStringLiteral("Gráfico"));
  auto *TabSheet2 = Cria<QWidget>(PageControl1, "TabSheet2");
  auto *verticais = new QVBoxLayout(TabSheet2);
  verticais->addWidget(CriaGrupoEixo(Eixo::Esquerdo, QStringLiteral("Eixo Vertical da Esquerda"), "YEsq"));
  verticais->addWidget(CriaGrupoEixo(Eixo::Direito, QStringLiteral("Eixo Vertical da Direita"), "YDir"));
  verticais->addStretch(1);
  PageControl1->addTab(TabSheet2, QStringLiteral("Eixos Verticais"));
  auto *TabSheet3 = Cria<QWidget>(PageControl1, "TabSheet3");
  auto *horizontal = new QVBoxLayout(TabSheet3);
  horizontal->addWidget(CriaGrupoEixo(Eixo::Inferior, QStringLiteral(" Eixo X "), "X"));
  horizontal->addStretch(1);
  PageControl1->addTab(TabSheet3, QStringLiteral("Eixo Horizontal"));
  PageControl1->addTab(CriaPaginaLegenda(), QStringLiteral("Legenda"));
  PageControl1->setCurrentIndex(1);
  // Every tab readable: the dialog grows past its described width when the font needs it.
  PageControl1->tabBar()->setUsesScrollButtons(false);

  ButtonSair = Cria<QPushButton>(this, "ButtonSair", QStringLiteral("&Sair"));
  ButtonSair->setFixedSize(75, 25);
  // Buttons in a dialog are auto-default, so Enter in a text field could otherwise press this one
  // and close the window.
  ButtonSair->setAutoDefault(false);
  auto *direita = new QVBoxLayout;
  direita->addWidget(PageControl1, 1);
  auto *rodape = new QHBoxLayout;
  rodape->addStretch(1);
  rodape->addWidget(ButtonSair);
  direita->addLayout(rodape);
  auto *tudo = new QHBoxLayout(this);
  tudo->setContentsMargins(8, 8, 8, 8);
  tudo->addWidget(painelEsquerdo);
  tudo->addLayout(direita, 1);

  connect(ButtonSair, &QPushButton::clicked, this, [this] { done(Resultado::Cancela); });
  connect(chkListMedidores, &QListWidget::itemChanged, this, &TwVSIMCONF::Medidores);
  auto marca = [this](bool v) {
    {
      // Blocks itemChanged so that Medidores runs once after the loop and not for every row.
      const QSignalBlocker b(chkListMedidores);
      for (int i = 0; i < chkListMedidores->count(); ++i)
        chkListMedidores->item(i)->setCheckState(v ? Qt::Checked : Qt::Unchecked);
    }
    Medidores();
  };
  connect(ButtonMarcar, &QPushButton::clicked, this, [marca] { marca(true); });
  connect(ButtonDesmarcar, &QPushButton::clicked, this, [marca] { marca(false); });

  // Limits at opening; a side without series cannot be edited.
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    // Axis k keeps its minimum at 2k and its maximum at 2k + 1. They are saved before any control
    // can alter the chart, because EscalaAutomatica returns to them.
    limitesSalvos[2 * Indice(e)] = static_cast<float>(grafico_->Minimo(e));
    limitesSalvos[2 * Indice(e) + 1] = static_cast<float>(grafico_->Maximo(e));
  }
  eixos_[Indice(Eixo::Esquerdo)].grupo->setEnabled(TemSerieEixo(grafico_, 0));
  eixos_[Indice(Eixo::Direito)].grupo->setEnabled(TemSerieEixo(grafico_, 1));
  CarregaGrafico();
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    QSpinBox *u = eixos_[Indice(e)].upDown;
    // setValue signals only when the value changes. With the signal blocked and Decimais called
    // directly, the fields are formatted exactly once whatever the previous value.
    const QSignalBlocker b(u);
    u->setValue(casasMaximas);
    Decimais(e);
  }
  // From here on, edits of the limits reach the chart.
  carregando_ = false;
  resize(513, 450);
}

QWidget *TwVSIMCONF::CriaPaginaGrafico()
{
  auto *TabSheet1 = Cria<QWidget>(this, "TabSheet1");
  auto *pagina = new QVBoxLayout(TabSheet1);
  auto *linha = new QHBoxLayout;
  linha->addWidget(Cria<QLabel>(TabSheet1, "lblTitulo", QStringLiteral("Título :")));
  txtTitulo = Cria<QLineEdit>(TabSheet1, "txtTitulo");
  linha->addWidget(txtTitulo, 1);
  btnGraficoTituloFonte = BotaoFonte(TabSheet1, "btnGraficoTituloFonte");
  linha->addWidget(btnGraficoTituloFonte);
  pagina->addLayout(linha);
  auto *GroupGraficoCurvas = Cria<QGroupBox>(TabSheet1, "GroupGraficoCurvas", QStringLiteral("Espessura das Curvas"));
  auto *curvas = new QVBoxLayout(GroupGraficoCurvas);
  RadioButtonFina = Cria<QRadioButton>(GroupGraficoCurvas, "RadioButtonFina", QStringLiteral("Linha Fina"));
  RadioButtonMedia = Cria<QRadioButton>(GroupGraficoCurvas, "RadioButtonMedia", QStringLiteral("Linha Média"));
  RadioButtonGrossa = Cria<QRadioButton>(GroupGraficoCurvas, "RadioButtonGrossa", QStringLiteral("Linha Grossa"));
  RadioButtonFina->setChecked(true);
  btAplicarEspessura = Cria<QPushButton>(GroupGraficoCurvas, "btAplicarEspessura", QStringLiteral("Aplicar a Todas as Séries"));
  for (QWidget *w : std::initializer_list<QWidget *>{RadioButtonFina, RadioButtonMedia, RadioButtonGrossa})
    curvas->addWidget(w);
  curvas->addWidget(btAplicarEspessura, 0, Qt::AlignLeft);
  pagina->addWidget(GroupGraficoCurvas);
  pagina->addStretch(1);

  // Uses textChanged, which setText also raises, so CarregaGrafico has to block it while loading.
  connect(txtTitulo, &QLineEdit::textChanged, this, [this](const QString &t) { grafico_->DefineTitulo(t); });
  connect(btnGraficoTituloFonte, &QPushButton::clicked, this, [this] { Fonte(&TGrafico::Aparencia::fonteTitulo); });
  // Choosing a thickness changes nothing by itself; this button gives width 1, 2 or 3 to every
  // series.
  connect(btAplicarEspessura, &QPushButton::clicked, this, [this] {
    const int w = RadioButtonMedia->isChecked() ? 2 : RadioButtonGrossa->isChecked() ? 3 : 1;
    for (TSerie *s : grafico_->Series())
      s->DefineLargura(w);
  });
  return TabSheet1;
}

// Fills the entry of eixos_ for one axis, which the constructor and the handlers use later. The
// suffix completes the object names: "EditMin" with "YEsq" gives "EditMinYEsq".
QWidget *TwVSIMCONF::CriaGrupoEixo(Eixo e, const QString &titulo, const char *sufixo)
{
  const QString s = QString::fromLatin1(sufixo);
  // Returns a std::string by value; the c_str() taken from it stays valid until the Cria call it
  // is passed to has ended.
  auto nome = [&s](const char *prefixo) { return (QString::fromLatin1(prefixo) + s).toStdString(); };
  const bool x = e == Eixo::Inferior;
  ControlesEixo &c = eixos_[Indice(e)];
  c.grupo = Cria<QGroupBox>(this, nome("GroupEixos").c_str(), titulo);
  auto *g = new QGridLayout(c.grupo);
  g->addWidget(Cria<QLabel>(c.grupo, nome("Label").c_str(), QStringLiteral("Título :")), 0, 0);
  c.titulo = Cria<QLineEdit>(c.grupo, nome("EditLabel").c_str());
  g->addWidget(c.titulo, 0, 1, 1, 3);
  c.fonte = BotaoFonte(c.grupo, (x ? std::string("btnEixoXFonte") : "btnEixo" + s.toStdString() + "Fonte").c_str());
  g->addWidget(c.fonte, 0, 4);
  g->addWidget(Cria<QLabel>(c.grupo, nome("LabelCasasDecimais").c_str(), QStringLiteral("Casas Decimais")), 1, 0);
  auto *decimais = new QHBoxLayout;
  c.decimais = Cria<QLineEdit>(c.grupo, nome("EditDec").c_str());
  // Shows the count that Decimais writes; it is changed through the spin box beside it.
  c.decimais->setReadOnly(true);
  c.decimais->setMaximumWidth(40);
  c.upDown = Cria<QSpinBox>(c.grupo, nome("UpDown").c_str());
  c.upDown->setRange(0, casasMaximas);
  c.upDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  decimais->addWidget(c.decimais);
  decimais->addWidget(c.upDown);
  decimais->addStretch(1);
  g->addLayout(decimais, 1, 1, 1, 4);
  c.automatica = Cria<QCheckBox>(c.grupo, nome("CheckBoxFixar").c_str(), QStringLiteral("Escala Automática"));
  g->addWidget(c.automatica, 2, 0, 1, 5);
  c.minimo = Cria<QLineEdit>(c.grupo, nome("EditMin").c_str());
  c.maximo = Cria<QLineEdit>(c.grupo, nome("EditMax").c_str());
  auto *limites = new QHBoxLayout;
  limites->addWidget(c.minimo, 1);
  limites->addWidget(Cria<QLabel>(c.grupo, (x ? std::string("LabelTrazoX") : nome("lblTrazo")).c_str(), QStringLiteral(" - ")));
  limites->addWidget(c.maximo, 1);
  g->addLayout(limites, 3, 0, 1, 5);
  c.grade = Cria<QCheckBox>(c.grupo, nome("CheckBoxGrade").c_str(), QStringLiteral("Exibir Linhas de Grade"));
  g->addWidget(c.grade, 4, 0, 1, 5);
  g->setColumnStretch(1, 1);

  connect(c.titulo, &QLineEdit::textChanged, this, [this, e](const QString &t) { grafico_->DefineTituloEixo(e, t); });
  connect(c.fonte, &QPushButton::clicked, this, [this, e] { FonteEixo(e); });
  // Applied as typed while the fields read as numbers; a text that does not is reported once,
  // when the field is left.
  connect(c.minimo, &QLineEdit::textEdited, this, [this, e] { AplicaLimite(e, true, false); });
  connect(c.maximo, &QLineEdit::textEdited, this, [this, e] { AplicaLimite(e, false, false); });
  connect(c.minimo, &QLineEdit::editingFinished, this, [this, e] { AplicaLimite(e, true, true); });
  connect(c.maximo, &QLineEdit::editingFinished, this, [this, e] { AplicaLimite(e, false, true); });
  connect(c.upDown, &QSpinBox::valueChanged, this, [this, e] { Decimais(e); });
  // clicked, unlike toggled, is not raised by setChecked, so loading a check box from code does
  // not run its handler.
  connect(c.automatica, &QCheckBox::clicked, this, [this, e] { EscalaAutomatica(e); });
  connect(c.grade, &QCheckBox::clicked, this, [this, e](bool v) {
    TGrafico::Aparencia a = grafico_->AparenciaAtual();
    a.eixos[Indice(e)].gradeVisivel = v;
    grafico_->DefineAparencia(a);
  });
  return c.grupo;
}

QWidget *TwVSIMCONF::CriaPaginaLegenda()
{
  auto *pagina = Cria<QWidget>(this, "Legenda");
  auto *v = new QVBoxLayout(pagina);
  auto *linha = new QHBoxLayout;
  linha->addWidget(Cria<QLabel>(pagina, "lblLegendaFonte", QStringLiteral("Fonte :")));
  btnLegendaFont = BotaoFonte(pagina, "btnLegendaFont");
  linha->addWidget(btnLegendaFont);
  linha->addStretch(1);
  v->addLayout(linha);
  auto *GroupLegendaPos = Cria<QGroupBox>(pagina, "GroupLegendaPos", QStringLiteral(" Posicionamento "));
  auto *g = new QVBoxLayout(GroupLegendaPos);
  CheckBoxOcultar = Cria<QCheckBox>(GroupLegendaPos, "CheckBoxOcultar", QStringLiteral("Ocultar Legenda"));
  CheckBoxLegendaBorda = Cria<QCheckBox>(GroupLegendaPos, "CheckBoxLegendaBorda", QStringLiteral("Ocultar Borda"));
  // The three radio buttons share a parent and so exclude one another; the two check boxes above
  // them stay independent.
  RadioButtonAbaixo = Cria<QRadioButton>(GroupLegendaPos, "RadioButtonAbaixo", QStringLiteral("Exibir Legenda em baixo"));
  RadioButtonAcima = Cria<QRadioButton>(GroupLegendaPos, "RadioButtonAcima", QStringLiteral("Exibir Legenda em cima"));
  RadioButtonADireita = Cria<QRadioButton>(GroupLegendaPos, "RadioButtonADireita", QStringLiteral("Exibir Legenda à direita"));
  RadioButtonAbaixo->setChecked(true);
  for (QWidget *w : std::initializer_list<QWidget *>{CheckBoxOcultar, CheckBoxLegendaBorda, RadioButtonAbaixo,
                                                     RadioButtonAcima, RadioButtonADireita})
    g->addWidget(w);
  v->addWidget(GroupLegendaPos);
  v->addStretch(1);

  connect(btnLegendaFont, &QPushButton::clicked, this, [this] { Fonte(&TGrafico::Aparencia::fonteLegenda); });
  for (QRadioButton *r : {RadioButtonAbaixo, RadioButtonAcima, RadioButtonADireita})
    connect(r, &QRadioButton::clicked, this, &TwVSIMCONF::Legenda);
  connect(CheckBoxOcultar, &QCheckBox::clicked, this, &TwVSIMCONF::Legenda);
  connect(CheckBoxLegendaBorda, &QCheckBox::clicked, this, &TwVSIMCONF::Legenda);
  return pagina;
}

void TwVSIMCONF::CarregaGrafico()
{
  // The chart keeps its look: the controls are loaded without their handlers.
  const QSignalBlocker b1(txtTitulo), b2(chkListMedidores);
  // Only the first line of the title is shown, and from the first edit on that single line is the
  // whole title.
  txtTitulo->setText(grafico_->Titulo().section('\n', 0, 0));
  // The first series stands for all. With no series the width is 0 and the thin choice made at
  // creation remains; a width of 5 shows as thick.
  const int w = grafico_->NumSeries() > 0 ? grafico_->Serie(0)->Largura() : 0;
  if (w == 1)
    RadioButtonFina->setChecked(true);
  else if (w == 2)
    RadioButtonMedia->setChecked(true);
  else if (w > 2)
    RadioButtonGrossa->setChecked(true);
  const TGrafico::Aparencia &a = grafico_->AparenciaAtual();
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    ControlesEixo &c = eixos_[Indice(e)];
    const QSignalBlocker b3(c.titulo);
    c.titulo->setText(grafico_->TituloEixo(e));
    // Fifteen digits are only the starting text: the constructor then has Decimais rewrite the
    // field with up to seven decimals.
    c.minimo->setText(QString::number(grafico_->Minimo(e), 'g', 15));
    c.maximo->setText(QString::number(grafico_->Maximo(e), 'g', 15));
    c.grade->setChecked(a.eixos[Indice(e)].gradeVisivel);
  }
  const TGrafico::PosicaoLegenda p = a.posicaoLegenda;
  // Unchecking the checked button of an exclusive group has no effect, so the call that passes
  // true is the one that moves the choice.
  RadioButtonADireita->setChecked(p == TGrafico::PosicaoLegenda::Direita);
  RadioButtonAcima->setChecked(p == TGrafico::PosicaoLegenda::Acima);
  RadioButtonAbaixo->setChecked(p == TGrafico::PosicaoLegenda::Abaixo);
  CheckBoxOcultar->setChecked(!a.legenda);
  CheckBoxLegendaBorda->setChecked(!a.bordaLegenda);
  for (QRadioButton *r : {RadioButtonAbaixo, RadioButtonAcima, RadioButtonADireita, })
    r->setEnabled(a.legenda);
  CheckBoxLegendaBorda->setEnabled(a.legenda);
  chkListMedidores->clear();
  // Rows follow the order of the series, since Medidores pairs row i with series i.
  for (TSerie *s : grafico_->Series()) {
    auto *item = new QListWidgetItem(s->Titulo(), chkListMedidores);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(s->Visivel() ? Qt::Checked : Qt::Unchecked);
  }
}

// Reads both fields even when only one was edited. On failure min and max are left unset, so
// callers must test the result first; a blank field passes the test and is left to TextoParaReal.
bool TwVSIMCONF::LeLimites(Eixo e, bool avisa, double &min, double &max) const
{
  const ControlesEixo &c = eixos_[Indice(e)];
  for (const QLineEdit *campo : {c.minimo, c.maximo})
    if (!campo->text().trimmed().isEmpty() && !EhNumero(campo->text())) {
      if (avisa)
        MsgErro(QStringLiteral("'%1' não é um valor numérico válido.").arg(campo->text()));
      return false;
    }
  // Single precision, as the fields are read.
  min = static_cast<float>(TextoParaReal(c.minimo->text()));
  max = static_cast<float>(TextoParaReal(c.maximo->text()));
  return true;
}

void TwVSIMCONF::AplicaLimite(Eixo e, bool minimo, bool avisa)
{
  double min, max;
  // The order matters: min and max have values only once LeLimites has returned true. A minimum
  // above the maximum, common halfway through typing, is ignored without a message even when avisa
  // is true.
  if (carregando_ || !LeLimites(e, avisa, min, max) || max < min)
    return;
  // The other limit stays, unless the pair would cross: then both fields apply.
  if (minimo)
    grafico_->DefineLimites(e, min, min <= grafico_->Maximo(e) ? grafico_->Maximo(e) : max);
  else
    grafico_->DefineLimites(e, max >= grafico_->Minimo(e) ? grafico_->Minimo(e) : min, max);
  grafico_->Repinta();
}

// Rounds the limits themselves, not just their display. With 2 decimals, 1.23456..9.87654 is
// written as 1.23 and 9.88, and AplicaLimite reads those texts back into the chart. Raising the
// count again does not recover the lost digits, because the values come from the fields.
void TwVSIMCONF::Decimais(Eixo e)
{
  const ControlesEixo &c = eixos_[Indice(e)];
  const int casas = c.upDown->value();
  c.decimais->setText(QString::asprintf("%i", casas));
  // A "#" shows a digit only where there is one, so two decimals turn 1.5 into 1.5 and not 1.50.
  const QByteArray mascara = "0." + QByteArray(casas, '#');
  double min, max;
  if (!LeLimites(e, true, min, max))
    return;
  c.minimo->setText(FormatFloat(mascara.constData(), min));
  c.maximo->setText(FormatFloat(mascara.constData(), max));
  // An axis without series has its group disabled; its fields are formatted but its limits are not
  // touched.
  if (!c.grupo->isEnabled())
    return;
  AplicaLimite(e, true, false);
  AplicaLimite(e, false, false);
}

// Ticking the box returns to the limits saved when the dialog opened and locks both fields.
// Clearing it only unlocks the fields and leaves the limits as they are.
void TwVSIMCONF::EscalaAutomatica(Eixo e)
{
  const ControlesEixo &c = eixos_[Indice(e)];
  const bool automatica = c.automatica->isChecked();
  c.minimo->setEnabled(!automatica);
  c.maximo->setEnabled(!automatica);
  if (!automatica)
    return;
  const int k = 2 * Indice(e);
  // Nine significant digits are enough to bring a single-precision number back exactly from its
  // text.
  c.minimo->setText(QString::number(limitesSalvos[k], 'g', 9));
  c.maximo->setText(QString::number(limitesSalvos[k + 1], 'g', 9));
  // The saved pair as a whole, whichever order the present limits are in.
  grafico_->DefineLimites(e, limitesSalvos[k], limitesSalvos[k + 1]);
  {
    // Blocked for the same reason as in the constructor: Decimais must run once even if the count
    // was already at its maximum.
    const QSignalBlocker b(c.upDown);
    c.upDown->setValue(casasMaximas);
  }
  Decimais(e);
}

// The pointer to member tells which font of the look to edit, so the title and the legend share
// this code. The dialog works on a copy, and a cancel drops it.
void TwVSIMCONF::Fonte(QFont TGrafico::Aparencia::*elemento)
{
  TGrafico::Aparencia a = grafico_->AparenciaAtual();
  if (!EscolheFonte(this, a.*elemento))
    return;
  grafico_->DefineAparencia(a);
}

void TwVSIMCONF::FonteEixo(Eixo e)
{
  TGrafico::Aparencia a = grafico_->AparenciaAtual();
  // Changes the font of the axis title only; the font of its labels stays.
  if (!EscolheFonte(this, a.eixos[Indice(e)].fonteTitulo))
    return;
  grafico_->DefineAparencia(a);
}

// Handles all five legend controls by reading them together. While the legend is hidden the
// disabled controls keep their state, so its position and border return when it is shown again.
void TwVSIMCONF::Legenda()
{
  TGrafico::Aparencia a = grafico_->AparenciaAtual();
  const bool oculta = CheckBoxOcultar->isChecked();
  for (QWidget *w : std::initializer_list<QWidget *>{RadioButtonAbaixo, RadioButtonAcima, RadioButtonADireita,
                                                     CheckBoxLegendaBorda})
    w->setEnabled(!oculta);
  a.legenda = !oculta;
  a.bordaLegenda = !CheckBoxLegendaBorda->isChecked();
  a.posicaoLegenda = RadioButtonADireita->isChecked() ? TGrafico::PosicaoLegenda::Direita
                     : RadioButtonAcima->isChecked()  ? TGrafico::PosicaoLegenda::Acima
                                                      : TGrafico::PosicaoLegenda::Abaixo;
  grafico_->DefineAparencia(a);
}

void TwVSIMCONF::Medidores()
{
  // Bounded by both counts, so a list and a chart of different lengths are never read past their
  // ends.
  for (int i = 0; i < chkListMedidores->count() && i < grafico_->NumSeries(); ++i)
    grafico_->Serie(i)->DefineVisivel(chkListMedidores->item(i)->checkState() == Qt::Checked);
}
