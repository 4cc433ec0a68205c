/*
 * Dialog that adds one reference line or one computed curve to the chart that was current when it
 * opened. The kind is fixed at construction and decides which inputs the single tab page shows,
 * while the handlers read the same widgets for every kind. Changes to values, curves or axes end
 * in verificar(), which throws away the previous candidate series, builds a new one on the preview
 * chart through CriaReta or CriaCurva, and enables the add button only if that worked. Style
 * changes only repaint the existing candidate. On accept, a line is built again on the selected
 * chart, whereas a computed curve is handed over as the series object itself.
 */
#include "Nucleo/Graficos/Uvsim_curvas.h"

#include "Nucleo/Graficos/Uvsim.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The order matters: the values index paginas and adicionadas, and every kind from Soma on counts
// as a computed curve in the constructor. Tipos is the number of kinds and must stay last.
enum Tipo { RetaHorizontal, RetaVertical, Soma, Invertida, Diferenca, Deslocada, Multiplo, Tipos };

// Holds UTF-8 literals, so the visible texts go through U(). nome and campoNome become widget
// object names, legenda the window title and aba the tab title. prefixo ends in a space because
// the number is appended directly to it.
struct Pagina
{
  const char *nome, *aba, *legenda, *prefixo, *campoNome;
};
const Pagina paginas[Tipos] = {
    {"TabRH", "Reta Horizontal", "Adicionar Reta Horizontal", "Reta Horizontal ", "EditDescY"},
    {"TabRV", "Reta Vertical", "Adicionar Reta Vertical", "Reta Vertical ", "EditDescX"},
    {"TabSoma", "Curva Soma", "Adicionar Curva Soma", "Soma ", "EditDescSoma"},
    {"TabInvertida", "Curva Invertida", "Adicionar Curva Invertida", "Inversão ", "EditDescInv"},
    {"TabDiferenca", "Curva Diferença", "Adicionar Curva Diferença", "Diferença ", "EditDescDif"},
    {"TabDeslocada", "Curva Deslocada", "Adicionar Curva Deslocada", "Deslocada ", "EditDescGanho"},
    {"TabMultiplo", "Curva Múltiplo", "Adicionar Curva Múltiplo", "Múltiplo ", "EditDescMultiplo"},
};

// Additions of each kind over the program's run, shared by every graph window.
std::array<int, Tipos> adicionadas{};

QString U(const char *t) { return QString::fromUtf8(t); }

} // namespace

// Reads the counter without advancing it, so asking for a name, or cancelling the dialog, uses up
// no number. With no sums added yet the result is "Soma 1"; a kind outside the table gives an
// empty string.
QString TwVSIM_CURVAS::NomePadrao(int tipo)
{
  return tipo >= 0 && tipo < Tipos ? U(paginas[tipo].prefixo) + QString::number(adicionadas[tipo] + 1) : QString();
}

// janela is dereferenced at once and must not be null. The selected chart is taken here and kept,
// so a later change of selection in the window is not followed. The kind is clamped into the
// table: -1 becomes 0 and 9 becomes 6.
TwVSIM_CURVAS::TwVSIM_CURVAS(TwVSIM *janela, const QColor &cor, int tipo)
    : DialogoBase(janela, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      janela_(janela), selecionado_(janela->GraficoAtual()), tipo_(std::clamp(tipo, 0, Tipos - 1)), cor_(cor)
{
  setObjectName("wVSIM_CURVAS");
  const Pagina &pg = paginas[tipo_];
  setWindowTitle(U(pg.legenda));

  // The kind's page: its inputs, the curve panel, the style group.
  auto *tabControl = Cria<QTabWidget>(this, "tabControl");
  pagina_ = Cria<QWidget>(tabControl, pg.nome);
  tabControl->addTab(pagina_, U(pg.aba));
  auto *coluna = new QVBoxLayout(pagina_);
  auto *campos = new QFormLayout;
  coluna->addLayout(campos);
  EditNome = Cria<QLineEdit>(pagina_, pg.campoNome);
  // Shows the name that Nome() falls back to when the field is left blank.
  EditNome->setPlaceholderText(NomePadrao(tipo_));
  EditPosY = Cria<QLineEdit>(pagina_, "EditPosY");
  EditPosX = Cria<QLineEdit>(pagina_, "EditPosX");
  EditGanho = Cria<QLineEdit>(pagina_, "EditGanho");
  editValorMult = Cria<QLineEdit>(pagina_, "editValorMult");
  // All value fields exist for every kind, so verificar() and the connections need no null checks.
  // They start hidden, and the branches below show only the one that the kind uses.
  for (QLineEdit *e : {EditPosY, EditPosX, EditGanho, editValorMult})
    e->hide();
  if (tipo_ == RetaHorizontal) {
    campos->addRow(Cria<QLabel>(pagina_, "lblPosY", QStringLiteral("Posição/Valor:")), EditPosY);
    EditPosY->show();
  } else if (tipo_ == RetaVertical) {
    campos->addRow(Cria<QLabel>(pagina_, "lblPosX", QStringLiteral("Posição/Instante:")), EditPosX);
    EditPosX->show();
  } else if (tipo_ == Deslocada) {
    campos->addRow(Cria<QLabel>(pagina_, "lblGanho", QStringLiteral("Fator:")), EditGanho);
    EditGanho->show();
  }
  campos->addRow(Cria<QLabel>(pagina_, "lblNome", QStringLiteral("Nome:")), EditNome);

  grupoEixoReta_ = Cria<QGroupBox>(pagina_, "grupoEixoReta", QStringLiteral("Eixo Vertical"));
  radEixoEsquerda1 = Cria<QRadioButton>(grupoEixoReta_, "radEixoEsquerda1", QStringLiteral("Eixo da Esquerda"));
  radEixoDireita1 = Cria<QRadioButton>(grupoEixoReta_, "radEixoDireita1", QStringLiteral("Eixo da Direita"));
  radEixoEsquerda1->setChecked(true);
  {
    auto *l = new QHBoxLayout(grupoEixoReta_);
    l->addWidget(radEixoEsquerda1);
    l->addWidget(radEixoDireita1);
  }
  coluna->addWidget(grupoEixoReta_);
  // Only a horizontal line chooses its axis here; computed curves use the radio buttons of the
  // curve group, and a vertical line has no axis choice.
  grupoEixoReta_->setVisible(tipo_ == RetaHorizontal);

  grupoCurvas_ = Cria<QGroupBox>(pagina_, "panelCurvas", QStringLiteral("Curvas"));
  auto *curvas = new QGridLayout(grupoCurvas_);
  radEixoEsquerda = Cria<QRadioButton>(grupoCurvas_, "radEixoEsquerda", QStringLiteral("Eixo da Esquerda"));
  radEixoDireita = Cria<QRadioButton>(grupoCurvas_, "radEixoDireita", QStringLiteral("Eixo da Direita"));
  radEixoEsquerda->setChecked(true);
  curvas->addWidget(radEixoEsquerda, 0, 0, 1, 2);
  curvas->addWidget(radEixoDireita, 0, 2);
  radMultiplicar = Cria<QComboBox>(grupoCurvas_, "radMultiplicar");
  radMultiplicar->addItems({QStringLiteral("Valor constante"), QStringLiteral("Valores de série")});
  auto *lblMultiplicar = Cria<QLabel>(grupoCurvas_, "lblMultiplicar", QStringLiteral("Multiplicar por"));
  curvas->addWidget(lblMultiplicar, 1, 0);
  curvas->addWidget(radMultiplicar, 1, 1, 1, 2);
  labelCurva1 = Cria<QLabel>(grupoCurvas_, "labelCurva1", tipo_ == Invertida || tipo_ == Deslocada || tipo_ == Multiplo
                                                              ? QStringLiteral("Curva:")
                                                              : QStringLiteral("Curva 1:"));
  cmbCurva1 = Cria<QComboBox>(grupoCurvas_, "cmbCurva1");
  labelCurva2 = Cria<QLabel>(grupoCurvas_, "labelCurva2", QStringLiteral("Curva 2:"));
  cmbCurva2 = Cria<QComboBox>(grupoCurvas_, "cmbCurva2");
  labelValor = Cria<QLabel>(grupoCurvas_, "labelValor", QStringLiteral("Valor:"));
  buttonAlternar = Cria<QPushButton>(grupoCurvas_, "buttonAlternar", QStringLiteral("Alternar Curvas"));
  for (QComboBox *c : {cmbCurva1, cmbCurva2})
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  curvas->addWidget(labelCurva1, 2, 0);
  curvas->addWidget(cmbCurva1, 2, 1, 1, 2);
  curvas->addWidget(labelCurva2, 3, 0);
  curvas->addWidget(cmbCurva2, 3, 1, 1, 2);
  curvas->addWidget(labelValor, 4, 0);
  curvas->addWidget(editValorMult, 4, 1, 1, 2);
  curvas->addWidget(buttonAlternar, 5, 1, 1, 2);
  curvas->setColumnStretch(1, 1);
  coluna->addWidget(grupoCurvas_);
  // Relies on both line kinds coming before Soma in the enum.
  const bool curva = tipo_ >= Soma;
  grupoCurvas_->setVisible(curva);
  lblMultiplicar->setVisible(tipo_ == Multiplo);
  radMultiplicar->setVisible(tipo_ == Multiplo);
  // Multiplo is left out because it starts on the constant factor; radMultiplicarClick shows the
  // second list when the user switches to a series.
  const bool duas = tipo_ == Soma || tipo_ == Diferenca;
  labelCurva2->setVisible(duas);
  cmbCurva2->setVisible(duas);
  buttonAlternar->setVisible(tipo_ == Diferenca);
  labelValor->setVisible(tipo_ == Multiplo);
  editValorMult->setVisible(tipo_ == Multiplo);

  auto *estilo = Cria<QGroupBox>(pagina_, "grupoEstilo", QStringLiteral("Estilo"));
  auto *formEstilo = new QFormLayout(estilo);
  cmbTracejado = Cria<QComboBox>(estilo, "cmbTracejado");
  cmbTracejado->addItems({U("Sólido"), QStringLiteral("Tracejado"), QStringLiteral("Pontilhado")});
  cmbEspessura = Cria<QComboBox>(estilo, "cmbEspessura");
  cmbEspessura->addItems({QStringLiteral("Fina"), U("Média"), QStringLiteral("Grossa")});
  cmbEspessura->setCurrentIndex(1);
  panelCor = Cria<QPushButton>(estilo, "panelCor");
  formEstilo->addRow(Cria<QLabel>(estilo, "lblTracejado", QStringLiteral("Tracejado:")), cmbTracejado);
  formEstilo->addRow(Cria<QLabel>(estilo, "lblEspessura", QStringLiteral("Espessura:")), cmbEspessura);
  formEstilo->addRow(Cria<QLabel>(estilo, "lblCor", QStringLiteral("Cor:")), panelCor);
  coluna->addWidget(estilo);
  if (tipo_ == RetaVertical) {
    auto *nota = Cria<QLabel>(pagina_, "lblNota", U("* Retas verticais não são exportadas com os dados do gráfico."));
    nota->setWordWrap(true);
    coluna->addWidget(nota);
  }
  coluna->addStretch(1);
  MostraCor();

  // The preview: the look of the selected chart, a copy of its curves.
  Chart = Cria<TGrafico>(this, "Chart");
  CopiaAparencia(selecionado_, Chart, false);
  Chart->DefineTitulo(U("Prévia"));
  Chart->DefineZoomPermitido(false);
  Chart->DefineLegendaVisivel(false);
  Chart->DefineAutomatico(Eixo::Inferior, true);
  // The curve lists and the calculations work on these copies, so trying out a candidate leaves
  // the selected chart untouched until the add button is clicked.
  CopiaSeries(selecionado_, Chart);

  ButtonAdicionar = Cria<QPushButton>(this, "ButtonAdicionar", QStringLiteral("&Adicionar"));
  ButtonCancelar = Cria<QPushButton>(this, "ButtonCancelar", QStringLiteral("Cancelar"));
  ButtonAdicionar->setEnabled(false);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(ButtonAdicionar);
  botoes->addWidget(ButtonCancelar);
  auto *corpo = new QHBoxLayout;
  corpo->addWidget(tabControl);
  corpo->addWidget(Chart, 1);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(corpo, 1);
  tudo->addLayout(botoes);
  setMinimumSize(640, 405);
  resize(760, 460);

  for (QLineEdit *e : {EditPosY, EditPosX, EditGanho, editValorMult})
    connect(e, &QLineEdit::textChanged, this, &TwVSIM_CURVAS::verificar);
  // activated and clicked fire on user action, not when code calls clear(), setCurrentIndex() or
  // setChecked(). That is why handlers that change these widgets call verificar() or CarregaEixo
  // themselves, and why they do not trigger each other.
  connect(cmbCurva1, &QComboBox::activated, this, &TwVSIM_CURVAS::cmbCurva1Change);
  connect(cmbCurva2, &QComboBox::activated, this, &TwVSIM_CURVAS::verificar);
  connect(buttonAlternar, &QPushButton::clicked, this, &TwVSIM_CURVAS::buttonAlternarClick);
  connect(radEixoEsquerda, &QRadioButton::clicked, this, [this] { CarregaEixo(false); });
  connect(radEixoDireita, &QRadioButton::clicked, this, [this] { CarregaEixo(true); });
  connect(radEixoEsquerda1, &QRadioButton::clicked, this, &TwVSIM_CURVAS::verificar);
  connect(radEixoDireita1, &QRadioButton::clicked, this, &TwVSIM_CURVAS::verificar);
  connect(radMultiplicar, &QComboBox::activated, this, &TwVSIM_CURVAS::radMultiplicarClick);
  connect(panelCor, &QPushButton::clicked, this, &TwVSIM_CURVAS::panelCorClick);
  connect(cmbTracejado, &QComboBox::activated, this, &TwVSIM_CURVAS::estiloChange);
  connect(cmbEspessura, &QComboBox::activated, this, &TwVSIM_CURVAS::estiloChange);
  connect(ButtonAdicionar, &QPushButton::clicked, this, &TwVSIM_CURVAS::ButtonAdicionarClick);
  connect(ButtonCancelar, &QPushButton::clicked, this, [this] { done(Resultado::Cancela); });

  // Must come last: it runs verificar(), which uses the preview chart, the lists and the add
  // button.
  PreparaPagina();
}

void TwVSIM_CURVAS::PreparaPagina()
{
  switch (tipo_) {
  case RetaHorizontal:
    // A horizontal line takes its time span from the curves on its axis, so an axis without curves
    // cannot be picked. When the left one has none, the right one is preselected.
    radEixoEsquerda1->setEnabled(TemSerieEixo(selecionado_, 0));
    radEixoDireita1->setEnabled(TemSerieEixo(selecionado_, 1));
    if (!TemSerieEixo(selecionado_, 0))
      radEixoDireita1->setChecked(true);
    EditPosY->setFocus();
    break;
  case RetaVertical:
    EditPosX->setFocus();
    break;
  case Soma:
  case Diferenca:
    PreencheListas(2);
    EditNome->setFocus();
    break;
  default:
    PreencheListas(1);
    EditNome->setFocus();
    break;
  }
  verificar();
}

// k is how many curves an axis needs to be selectable: 2 for sum and difference, 1 for the rest.
// With k = 2, one curve on the left and three on the right, the left is disabled and the right is
// checked and loaded. If neither axis has enough, both are disabled and the left list is still
// loaded.
void TwVSIM_CURVAS::PreencheListas(int k)
{
  const int l = ContaSeriesEixo(selecionado_, 0), r = ContaSeriesEixo(selecionado_, 1);
  radEixoEsquerda->setEnabled(l >= k);
  radEixoDireita->setEnabled(r >= k);
  if (l < k && r >= k) {
    radEixoDireita->setChecked(true);
    CarregaEixo(true);
  } else {
    CarregaEixo(false);
  }
}

void TwVSIM_CURVAS::CarregaEixo(bool direito)
{
  cmbCurva1->clear();
  cmbCurva2->clear();
  cmbCurva2->setEnabled(false);
  buttonAlternar->setEnabled(false);
  cmbCurva1->addItems(TitulosSeries(Chart, direito ? 1 : 0));
  // Filling an empty combo box selects its first item, so the selection is removed here; otherwise
  // curve 1 would count as chosen before the user picks it.
  cmbCurva1->setCurrentIndex(-1);
  verificar();
}

// Refills the second list with everything except the item chosen in the first: with A, B, C and B
// chosen it offers A and C. An earlier choice of curve 2 is lost. The exclusion is by index, so
// another curve with the same title stays listed, but verificar() rejects equal titles.
void TwVSIM_CURVAS::cmbCurva1Change()
{
  if (cmbCurva2->isVisible() || (tipo_ == Multiplo && radMultiplicar->currentIndex() == 1)) {
    cmbCurva2->clear();
    for (int i = 0; i < cmbCurva1->count(); ++i)
      if (i != cmbCurva1->currentIndex())
        cmbCurva2->addItem(cmbCurva1->itemText(i));
    cmbCurva2->setCurrentIndex(-1);
    cmbCurva2->setEnabled(true);
  }
  verificar();
}

// Swaps the two choices while keeping the chosen curve 1 out of list 2. With A chosen from A, B, C
// and B chosen from B, C, the first list moves to B, and the second drops B, gains A at the end
// and selects it, leaving C, A.
void TwVSIM_CURVAS::buttonAlternarClick()
{
  const QString t1 = cmbCurva1->currentText(), t2 = cmbCurva2->currentText();
  if (t1.isEmpty() || t2.isEmpty())
    return;
  cmbCurva1->setCurrentIndex(cmbCurva1->findText(t2));
  cmbCurva2->removeItem(cmbCurva2->findText(t2));
  cmbCurva2->addItem(t1);
  cmbCurva2->setCurrentIndex(cmbCurva2->count() - 1);
  verificar();
}

void TwVSIM_CURVAS::radMultiplicarClick()
{
  const bool serie = radMultiplicar->currentIndex() == 1;
  labelCurva2->setVisible(serie);
  cmbCurva2->setVisible(serie);
  labelValor->setVisible(!serie);
  editValorMult->setVisible(!serie);
  // List 2 depends on curve 1, so it is filled now if curve 1 is already chosen; otherwise that
  // happens when the user picks it.
  if (serie && cmbCurva1->currentIndex() >= 0) {
    cmbCurva1Change();
    cmbCurva2->setFocus();
  } else if (!serie) {
    editValorMult->setFocus();
  }
  verificar();
}

void TwVSIM_CURVAS::MostraCor()
{
  panelCor->setStyleSheet(QStringLiteral("background-color: %1;").arg(cor_.name()));
}

void TwVSIM_CURVAS::panelCorClick()
{
  // Works on a copy so that cor_ changes only when the colour choice returns true.
  QColor c = cor_;
  if (EscolheCor(this, c)) {
    cor_ = c;
    MostraCor();
  }
  estiloChange();
}

void TwVSIM_CURVAS::Estiliza(TSerie *s) const
{
  const int w = cmbEspessura->currentIndex();
  const int e = cmbTracejado->currentIndex();
  s->DefineCor(cor_);
  // List positions 0, 1 and 2 give widths 1, 2 and 3; any other index falls back to 2, just as an
  // unexpected dash index gives a solid line.
  s->DefineLargura(w == 0 ? 1 : w == 2 ? 3 : 2);
  s->DefineEstilo(e == 1 ? Qt::DashLine : e == 2 ? Qt::DotLine : Qt::SolidLine);
}

void TwVSIM_CURVAS::estiloChange()
{
  // Style does not affect the points, so the candidate is restyled in place. Without one nothing
  // is lost, since the next candidate reads the same controls when it is created.
  if (candidata_) {
    Estiliza(candidata_);
    Chart->Repinta();
  }
}

QString TwVSIM_CURVAS::Nome() const
{
  const QString t = EditNome->text().trimmed();
  return t.isEmpty() ? NomePadrao(tipo_) : t;
}

// valor is written only on success, and callers pass it uninitialised, so they must test the
// result before using it.
bool TwVSIM_CURVAS::Numero(QLineEdit *campo, float &valor)
{
  // A number still being typed ("-", "1e") is only incomplete.
  static const QRegularExpression inicio(QStringLiteral("^\\s*[+-]?\\d*\\.?\\d*([eE][+-]?)?\\s*$"));
  // This runs on each keystroke, so "-" on the way to "-5" is refused silently, as is an empty or
  // blank field. Text that cannot be the start of a number, such as "abc", reaches the error box
  // below.
  if (!EhNumero(campo->text()) && inicio.match(campo->text()).hasMatch())
    return false;
  if (!EhNumero(campo->text())) {
    MsgErro(QStringLiteral("'%1' não é um valor numérico válido.").arg(campo->text()));
    return false;
  }
  valor = static_cast<float>(TextoParaReal(campo->text()));
  return true;
}

void TwVSIM_CURVAS::verificar()
{
  // The old candidate goes first, so that the axis adjustment below and the limits read by
  // CriaReta do not include it. The pointer is cleared because the new attempt may produce no
  // series.
  if (candidata_) {
    Chart->Destroi(candidata_);
    candidata_ = nullptr;
  }
  AjustaEixosVerticais(Chart);
  const QString c1 = cmbCurva1->currentText(), c2 = cmbCurva2->currentText();
  const bool constante = radMultiplicar->currentIndex() == 0;
  bool completo = false;
  switch (tipo_) {
  case RetaHorizontal:
    completo = !EditPosY->text().isEmpty();
    break;
  case RetaVertical:
    completo = !EditPosX->text().isEmpty();
    break;
  case Soma:
  case Diferenca:
    // Titles are compared because CriaCurva finds its operands by title.
    completo = !c1.isEmpty() && !c2.isEmpty() && c1 != c2;
    break;
  case Invertida:
    completo = !c1.isEmpty();
    break;
  case Deslocada:
    completo = !c1.isEmpty() && !EditGanho->text().isEmpty();
    break;
  case Multiplo:
    completo = constante ? !c1.isEmpty() && !editValorMult->text().trimmed().isEmpty()
                         : !c1.isEmpty() && !c2.isEmpty() && c1 != c2;
    break;
  }
  buttonAlternar->setEnabled(!c2.isEmpty());
  if (completo) {
    if (tipo_ == RetaHorizontal || tipo_ == RetaVertical) {
      float v;
      if (Numero(tipo_ == RetaHorizontal ? EditPosY : EditPosX, v))
        candidata_ = CriaReta(Chart, v, radEixoDireita1->isChecked());
    } else {
      candidata_ = CriaCurva();
    }
  }
  // Depends on the series and not on completo: a field holding just "-" counts as filled in but
  // yields no candidate.
  ButtonAdicionar->setEnabled(candidata_ != nullptr);
  Chart->Repinta();
}

// Serves both the preview and the selected chart, since the end points depend on the chart that
// receives the line.
TSerie *TwVSIM_CURVAS::CriaReta(TGrafico *g, float valor, bool direito)
{
  TSerie *s;
  if (tipo_ == RetaHorizontal) {
    s = g->CriaSerie(TSerie::LinhaRapida);
    if (direito)
      s->DefineEixoVertical(Eixo::Direito);
    // Read while the new series has no points yet. A value of 5 over curves running from 0 to 10
    // gives the points (0, 5) and (10, 5).
    const Limites l = LimitesSeries(g, direito ? 1 : 0);
    s->Adiciona(l.tmin, valor);
    s->Adiciona(l.tmax, valor);
  } else {
    s = g->CriaSerie(TSerie::Vertical);
    // Here valor is the X of both points, and the ends are the left axis limits at this moment:
    // for X = 2 on an axis from -1 to 4, the points are (2, -1) and (2, 4). The limits must
    // therefore be up to date before the call.
    s->Adiciona(valor, g->Minimo(Eixo::Esquerdo));
    s->Adiciona(valor, g->Maximo(Eixo::Esquerdo));
  }
  Estiliza(s);
  s->DefineCursor(Qt::PointingHandCursor);
  s->DefineTitulo(Nome());
  g->Adiciona(s);
  AjustaEixosVerticais(g);
  return s;
}

TSerie *TwVSIM_CURVAS::CriaCurva()
{
  const TSerie *a = ProcuraSerie(Chart, cmbCurva1->currentText());
  const bool porSerie = tipo_ == Soma || tipo_ == Diferenca || (tipo_ == Multiplo && radMultiplicar->currentIndex() == 1);
  const TSerie *b = porSerie ? ProcuraSerie(Chart, cmbCurva2->currentText()) : nullptr;
  // All checks that can fail come before CriaSerie, so a missing curve or an unreadable number
  // leaves no half-built series on the chart.
  if (!a || (porSerie && !b))
    return nullptr;
  float k = 0;
  if (tipo_ == Deslocada && !Numero(EditGanho, k))
    return nullptr;
  if (tipo_ == Multiplo && !porSerie && !Numero(editValorMult, k))
    return nullptr;

  TSerie *s = Chart->CriaSerie(TSerie::LinhaRapida);
  s->DefineEixoVertical(radEixoDireita->isChecked() ? Eixo::Direito : Eixo::Esquerdo);
  Estiliza(s);
  s->DefineCursor(Qt::PointingHandCursor);
  s->DefineTitulo(Nome());
  Chart->Adiciona(s);
  // Point by point over the common points; single precision.
  const std::size_t n = b ? std::min(a->Conta(), b->Conta()) : a->Conta();
  std::vector<double> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    const float y1 = static_cast<float>(a->Y()[i]), y2 = b ? static_cast<float>(b->Y()[i]) : 0.0f;
    float v = 0;
    // For y1 = 3 and y2 = 5, the sum is 8 and the difference -2; with k = 2, shifting y1 gives 5
    // and the multiple gives 6. The default branch is Multiplo, which uses the second curve if
    // there is one and the constant otherwise.
    switch (tipo_) {
    case Soma: v = y1 + y2; break;
    case Diferenca: v = y1 - y2; break;
    case Invertida: v = -y1; break;
    case Deslocada: v = y1 + k; break;
    default: v = y1 * (b ? y2 : k); break;
    }
    // X comes from curve 1 alone and keeps double precision; the X values of curve 2 are not
    // consulted.
    x[i] = a->X()[i];
    y[i] = v;
  }
  s->Acrescenta(x.data(), y.data(), n);
  AjustaEixosVerticais(Chart);
  return s;
}

void TwVSIM_CURVAS::ButtonAdicionarClick()
{
  if (!candidata_)
    return;
  if (tipo_ == RetaHorizontal || tipo_ == RetaVertical) {
    float v;
    if (!Numero(tipo_ == RetaHorizontal ? EditPosY : EditPosX, v))
      return;
    CriaReta(selecionado_, v, radEixoDireita1->isChecked());
  } else {
    TSerie *s = candidata_;
    // Cleared before the hand-over, so that verificar() and estiloChange() can no longer destroy
    // or restyle a series that now belongs on the selected chart.
    candidata_ = nullptr;
    selecionado_->Adiciona(s);
    AjustaEixosVerticais(selecionado_);
  }
  selecionado_->Repinta();
  // Counted only once the addition is done. It must follow CriaReta, whose default name uses the
  // counter plus one: at 2 the line is named "Reta Horizontal 3", and counting first would make it
  // 4.
  ++adicionadas[tipo_];
  done(Resultado::Ok);
}
