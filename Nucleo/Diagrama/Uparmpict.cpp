/*
 * Lets the user restyle the selected figures of a diagram in place. The constructor builds the
 * controls and connects them; Mostra then collects the selection into Figuras and Textos and loads
 * the controls from the first entries. From there each handler reads its control, writes the value
 * straight into the collected commands or texts and, as a rule, ends in Redesenha. Combos and
 * colour lists also signal when code changes them, so code that sets them while the lists are
 * filled holds a QSignalBlocker. The collected pointers belong to the diagram, and BtnCloseClick
 * drops them.
 */
#include "Nucleo/Diagrama/Uparmpict.h"

#include "Nucleo/Diagrama/Udisplay.h"
#include "Nucleo/Diagrama/Uwinds.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"
#include "see/nvdevc.h"
#include "see/view/canvas.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

// Turns null by itself when the dialog is deleted, so test it before use.
QPointer<TwPARMPICT> wPARMPICT;

namespace
{

struct CorLista {
  const char *nome;
  int codigo;
};

// The colour lists' entries, in list order, with the drawing's colour codes.
constexpr CorLista Cores[] = {
    {"PRETO", 1},           {"AZUL ESCURO", 2}, {"VERDE ESCURO", 4}, {"TEAL", 8},
    {"VERMELHO ESCURO", 3}, {"VIOLETA", 9},     {"DOURADO", 5},      {"BRANCA", 6},
    {"CINZA", 7},           {"AZUL", 10},       {"VERDE", 12},       {"AQUA", 13},
    {"VERMELHO", 11},       {"MAGENTA", 14},    {"AMARELO", 15},     {"GRAFITE", 16}};
constexpr int NumCores = sizeof(Cores) / sizeof(Cores[0]);
constexpr int LarguraMaxima = 72;
// Shared by PassoFonte (box growth for each point) and Desloca (length of a move); a new value
// changes both.
constexpr double PassoTexto = 10.0;
constexpr double Rad = 0.017453292519943295;

// Mostra casts a command accepted here to TXT, so a type name may be added only if its commands
// are TXT objects.
bool EhTexto(CMMD *c)
{
  return std::strcmp(c->tipo(), "TEXT") == 0 || std::strcmp(c->tipo(), "NAME") == 0;
}

// The integer a combo's text holds; false for any other text (the handler then changes nothing).
bool Inteiro(const QComboBox *combo, int &valor)
{
  // On failure toInt also sets valor to 0, so callers must test the result before using it. " 12 "
  // gives 12; "12pt" and an empty text fail.
  bool ok = false;
  valor = combo->currentText().trimmed().toInt(&ok);
  return ok;
}

// Editable, so values outside the list can be typed; NoInsert keeps Enter from adding them to the
// list.
QComboBox *Combo(QWidget *pai, const char *nome, const QStringList &itens)
{
  auto *c = Cria<QComboBox>(pai, nome);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->addItems(itens);
  return c;
}

QToolButton *Botao(QWidget *pai, const char *nome, const char *figura, const QString &dica = {})
{
  auto *b = Cria<QToolButton>(pai, nome);
  b->setIcon(Icone(figura));
  b->setToolTip(dica);
  b->setAutoRaise(true);
  return b;
}

struct Seta {
  const char *nome;
  Qt::ArrowType tipo;
  // A reference to the dialog's own pointer: Setas fills in PositionUp and its siblings through
  // it, even though the Seta is passed by value.
  QToolButton *&botao;
};

// An up-down control: two arrow buttons side by side or one above the other.
QWidget *Setas(QWidget *pai, const char *nome, Qt::Orientation direcao, Seta a, Seta b)
{
  auto *w = Cria<QWidget>(pai, nome);
  auto *caixa =
      new QBoxLayout(direcao == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, w);
  caixa->setContentsMargins(0, 0, 0, 0);
  caixa->setSpacing(0);
  for (Seta *s : {&a, &b}) {
    s->botao = Cria<QToolButton>(w, s->nome);
    s->botao->setArrowType(s->tipo);
    // Holding an arrow down repeats its clicked signal, and each repeat moves the texts one more
    // step.
    s->botao->setAutoRepeat(true);
    caixa->addWidget(s->botao);
  }
  return w;
}

} // namespace

// List order is not code order: row 4, "VERMELHO ESCURO", gives code 3, and IndiceCor(3) gives row
// 4 back. Row -1, a list without a current row, gives 1.
int CodigoCor(int indice)
{
  return indice >= 0 && indice < NumCores ? Cores[indice].codigo : 1;
}

// A colour that is not in the table, such as a direct colour value, is shown as row 0, "PRETO".
// Mostra blocks the signals meanwhile, so showing it does not recolour the drawing.
int IndiceCor(int codigo)
{
  for (int i = 0; i < NumCores; ++i)
    if (Cores[i].codigo == codigo)
      return i;
  return 0;
}

TwPARMPICT::TwPARMPICT(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wPARMPICT");
  setWindowTitle("Modifica Parâmetro em Figuras");
  // FamiliaEquivalente has no entry for this name and hands it back unchanged.
  QFont tahoma(FamiliaEquivalente("Tahoma"));
  tahoma.setPointSize(8);
  setFont(tahoma);

  GBPict = Cria<QGroupBox>(this, "GBPict", "Atributos da FIGURA");
  LBEstilo = Cria<QLabel>(GBPict, "LBEstilo", "Estilo");
  CBEstilo = Combo(GBPict, "CBEstilo", {"LINE_SOLID", "LINE_DASH", "LINE_DOT"});
  LBEspessura = Cria<QLabel>(GBPict, "LBEspessura", "Linha");
  QStringList larguras;
  for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    larguras << QString::number(w);
  CBEspessura = Combo(GBPict, "CBEspessura", larguras);
  SBLinePlus = Botao(GBPict, "SBLinePlus", "parmpict/linhamais");
  SBLineMinus = Botao(GBPict, "SBLineMinus", "parmpict/linhamenos");
  SBRotate = Botao(GBPict, "SBRotate", "parmpict/girar");
  CBApplyColorText = Cria<QCheckBox>(GBPict, "CBApplyColorText", "Aplicar Cor no TEXTO");
  CLBColorPict = Cria<QListWidget>(GBPict, "CLBColorPict");

  GBText = Cria<QGroupBox>(this, "GBText", " Atributos do TEXTO ");
  LabelFont = Cria<QLabel>(GBText, "LabelFont", "Fonte");
  CBFont = Combo(GBText, "CBFont", {"Arial", "Times New Roman", "Small Fonts"});
  LabelSize = Cria<QLabel>(GBText, "LabelSize", "Tamanho");
  QStringList tamanhos;
  for (int t : {8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
    tamanhos << QString::number(t);
  CBSize = Combo(GBText, "CBSize", tamanhos);
  SBFontPlus = Botao(GBText, "SBFontPlus", "parmpict/fontemais");
  SBFontMinus = Botao(GBText, "SBFontMinus", "parmpict/fontemenos");
  SBBold = Botao(GBText, "SBBold", "parmpict/negrito", "Fonte Negrito");
  SBItalic = Botao(GBText, "SBItalic", "parmpict/italico", "Fonte Italico");
  // Estilo reads the new state with isChecked, so both buttons have to be checkable.
  SBBold->setCheckable(true);
  SBItalic->setCheckable(true);
  Imagem = Cria<QLabel>(GBText, "Imagem");
  Imagem->setPixmap(Figura("parmpict/posicao", QSize(32, 32)));
  LabelPosicaoTexto = Cria<QLabel>(GBText, "LabelPosicaoTexto", "Posição do Texto");
  PositionUpDown = Setas(GBText, "PositionUpDown", Qt::Vertical, {"PositionUp", Qt::UpArrow, PositionUp},
                         {"PositionDown", Qt::DownArrow, PositionDown});
  PositionLeftRight =
      Setas(GBText, "PositionLeftRight", Qt::Horizontal, {"PositionLeft", Qt::LeftArrow, PositionLeft},
            {"PositionRight", Qt::RightArrow, PositionRight});
  CLBColor = Cria<QListWidget>(GBText, "CLBColor");
  CBVisivel = Cria<QCheckBox>(GBText, "CBVisivel", "Texto Visível");
  BtnClose = Cria<QPushButton>(this, "BtnClose", "Fechar");
  BtnClose->setFixedSize(90, 25);

  auto *gp = new QGridLayout(GBPict);
  gp->addWidget(LBEstilo, 0, 0);
  gp->addWidget(CBEstilo, 0, 1, 1, 3);
  gp->addWidget(LBEspessura, 1, 0);
  gp->addWidget(CBEspessura, 1, 1);
  gp->addWidget(SBLinePlus, 1, 2);
  gp->addWidget(SBLineMinus, 1, 3);
  gp->addWidget(SBRotate, 2, 3);
  gp->addWidget(CBApplyColorText, 2, 0, 1, 3);
  gp->addWidget(CLBColorPict, 3, 0, 1, 4);

  auto *gt = new QGridLayout(GBText);
  gt->addWidget(LabelFont, 0, 0);
  gt->addWidget(CBFont, 0, 1, 1, 3);
  gt->addWidget(LabelSize, 1, 0);
  gt->addWidget(CBSize, 1, 1);
  gt->addWidget(SBFontPlus, 1, 2);
  gt->addWidget(SBFontMinus, 1, 3);
  auto *estilos = new QHBoxLayout;
  estilos->addWidget(SBBold);
  estilos->addWidget(SBItalic);
  estilos->addStretch(1);
  gt->addLayout(estilos, 2, 0, 1, 4);
  auto *posicao = new QHBoxLayout;
  posicao->addWidget(Imagem);
  posicao->addWidget(LabelPosicaoTexto);
  posicao->addStretch(1);
  posicao->addWidget(PositionLeftRight);
  posicao->addWidget(PositionUpDown);
  gt->addLayout(posicao, 3, 0, 1, 4);
  gt->addWidget(CLBColor, 4, 0, 1, 4);
  gt->addWidget(CBVisivel, 5, 0, 1, 4);

  auto *grupos = new QHBoxLayout;
  grupos->addWidget(GBPict);
  grupos->addWidget(GBText);
  auto *fundo = new QHBoxLayout;
  fundo->addStretch(1);
  fundo->addWidget(BtnClose);
  auto *raiz = new QVBoxLayout(this);
  raiz->addLayout(grupos, 1);
  raiz->addLayout(fundo);

  // The connections come after the combos are filled, so filling them runs no handler.
  // editTextChanged fires at each keystroke as well as on a choice from the list: typing "12"
  // applies 1 first and then 12.
  connect(CBEstilo, &QComboBox::editTextChanged, this, &TwPARMPICT::CBEstiloChange);
  connect(CBEspessura, &QComboBox::editTextChanged, this, &TwPARMPICT::CBEspessuraChange);
  connect(SBLinePlus, &QToolButton::clicked, this, &TwPARMPICT::SBLinePlusClick);
  connect(SBLineMinus, &QToolButton::clicked, this, &TwPARMPICT::SBLineMinusClick);
  connect(SBRotate, &QToolButton::clicked, this, &TwPARMPICT::SBRotateClick);
  // clicked comes from the user and not from setChecked, so Mostra can set the check boxes and
  // style buttons without blocking them.
  connect(CBApplyColorText, &QCheckBox::clicked, this, &TwPARMPICT::CBApplyColorTextClick);
  // Fires when the current row changes; clicking the row that is already current applies nothing
  // again.
  connect(CLBColorPict, &QListWidget::currentRowChanged, this, &TwPARMPICT::CLBColorPictClick);
  connect(CBFont, &QComboBox::editTextChanged, this, &TwPARMPICT::CBFontChange);
  connect(CBSize, &QComboBox::editTextChanged, this, &TwPARMPICT::CBSizeChange);
  connect(SBFontPlus, &QToolButton::clicked, this, &TwPARMPICT::SBFontPlusClick);
  connect(SBFontMinus, &QToolButton::clicked, this, &TwPARMPICT::SBFontMinusClick);
  connect(SBBold, &QToolButton::clicked, this, &TwPARMPICT::SBBoldClick);
  connect(SBItalic, &QToolButton::clicked, this, &TwPARMPICT::SBItalicClick);
  // The lambdas supply the direction. Connected directly, the bool parameter would receive the
  // button's checked state instead.
  connect(PositionUp, &QToolButton::clicked, this, [this] { PositionUpDownClick(true); });
  connect(PositionDown, &QToolButton::clicked, this, [this] { PositionUpDownClick(false); });
  connect(PositionRight, &QToolButton::clicked, this, [this] { PositionLeftRightClick(true); });
  connect(PositionLeft, &QToolButton::clicked, this, [this] { PositionLeftRightClick(false); });
  connect(CLBColor, &QListWidget::currentRowChanged, this, &TwPARMPICT::CLBColorClick);
  connect(CBVisivel, &QCheckBox::clicked, this, &TwPARMPICT::CBVisivelClick);
  connect(BtnClose, &QPushButton::clicked, this, &TwPARMPICT::BtnCloseClick);
}

// Commands are numbered from 1 to maxcmmd. The vector is new at each call but holds the figure's
// own commands, so writing through it changes the drawing.
std::vector<CMMD *> TwPARMPICT::Desenho(PICT *figura)
{
  std::vector<CMMD *> r;
  for (int i = 1; i <= figura->maxcmmd(); ++i)
    if (!EhTexto(figura->cmmd(i)))
      r.push_back(figura->cmmd(i));
  return r;
}

void TwPARMPICT::Mostra(CANVAS *canvas)
{
  // Without a canvas nothing is touched, and an earlier selection stays in the lists.
  if (!canvas)
    return;
  if (wWINDS)
    move(wWINDS->pos() + QPoint(20, 60));
  // Held until the function returns. Without them, setting CBFont or CLBColor to the first text's
  // value would run the handler and give that value to all the selected texts.
  const QSignalBlocker b1(CLBColorPict), b2(CLBColor), b3(CBFont), b4(CBSize), b5(CBEstilo), b6(CBEspessura);
  for (QListWidget *lista : {CLBColorPict, CLBColor}) {
    lista->clear();
    for (const CorLista &c : Cores) {
      QPixmap amostra(12, 12);
      amostra.fill(CorDisplay(c.codigo));
      QPainter borda(&amostra);
      borda.setPen(Qt::gray);
      // A one-pixel outline extends one pixel past the given size, so 11 covers the whole 12 by 12
      // sample.
      borda.drawRect(0, 0, 11, 11);
      // The painter is closed before the pixmap is copied into the icon.
      borda.end();
      lista->addItem(new QListWidgetItem(QIcon(amostra), c.nome));
    }
  }
  CanvasEditado = canvas;
  Figuras.clear();
  Textos.clear();
  // Selection and commands both count from 1. The break keeps the first text of each figure; a
  // figure without one adds nothing, so Textos can be shorter than Figuras and equal indices need
  // not belong together.
  for (int i = 1; i <= canvas->maxsel(); ++i) {
    PICT *p = canvas->sel(i);
    Figuras.push_back(p);
    for (int k = 1; k <= p->maxcmmd(); ++k)
      if (EhTexto(p->cmmd(k))) {
        Textos.push_back(static_cast<TXT *>(p->cmmd(k)));
        break;
      }
  }
  GBText->setEnabled(!Textos.empty());
  if (!Textos.empty()) {
    TXT *t = Textos.front();
    // A face outside 1 to 3 has no entry in the combo, which then keeps what it showed before.
    if (t->face >= 1 && t->face <= 3)
      CBFont->setCurrentIndex(t->face - 1);
    CLBColor->setCurrentRow(IndiceCor(t->cor));
    CBSize->setEditText(QString::number(t->espessura));
    SBBold->setChecked(t->estilofonte == FONTE_NEGRITO);
    SBItalic->setChecked(t->estilofonte == FONTE_ITALICO);
    // Any other value of visbl leaves the check box as it was.
    if (t->visbl == 1 || t->visbl == 0)
      CBVisivel->setChecked(t->visbl == 1);
  }
  // Only the first drawing command of the first figure is shown; the others may differ, and stay
  // different until a control is used.
  if (!Figuras.empty()) {
    const std::vector<CMMD *> d = Desenho(Figuras.front());
    if (!d.empty()) {
      if (d.front()->estilo >= 1 && d.front()->estilo <= 3)
        CBEstilo->setCurrentIndex(d.front()->estilo - 1);
      CBEspessura->setEditText(QString::number(d.front()->espessura));
      CLBColorPict->setCurrentRow(IndiceCor(d.front()->cor));
    }
  }
}

// With no diagram window open, the change stays in the pictures and no repaint is asked for.
void TwPARMPICT::Redesenha()
{
  if (wWINDS)
    wWINDS->ImagePaint();
}

// ---- Texts --------------------------------------------------------------------------------------

void TwPARMPICT::CBFontChange()
{
  // A half-typed name is not found and gives -1, so the texts keep their face until the text
  // matches an entry. Entry 2, "Small Fonts", becomes face 3.
  const int i = CBFont->findText(CBFont->currentText());
  if (i < 0 || i > 2)
    return;
  for (TXT *t : Textos)
    t->face = i + 1;
  Redesenha();
}

// Points up (positive) or down: the box grows or shrinks by 10 world units a point on each axis.
void TwPARMPICT::PassoFonte(TXT *texto, int passo)
{
  // Size and box change together, so stepping up and back down by the same number of points
  // restores the size and undoes the box growth.
  texto->espessura += passo;
  texto->caixax += static_cast<float>(PassoTexto * passo);
  texto->caixay += static_cast<float>(PassoTexto * passo);
}

void TwPARMPICT::CBSizeChange()
{
  int novo;
  if (!Inteiro(CBSize, novo))
    return;
  // All the unit steps at once.
  for (TXT *t : Textos)
    PassoFonte(t, novo - t->espessura);
  Redesenha();
}

void TwPARMPICT::SBFontPlusClick()
{
  // Without the blocker, writing the first text's size into the combo would run CBSizeChange and
  // bring all the texts to that size. As it is, texts at 8 and 12 become 9 and 13, and the combo
  // shows the last, 13.
  const QSignalBlocker b(CBSize);
  for (TXT *t : Textos) {
    PassoFonte(t, 1);
    CBSize->setEditText(QString::number(t->espessura));
  }
  Redesenha();
}

void TwPARMPICT::SBFontMinusClick()
{
  const QSignalBlocker b(CBSize);
  // A text already at 1 point is skipped, and its size is not written to the combo.
  for (TXT *t : Textos)
    if (t->espessura > 1) {
      PassoFonte(t, -1);
      CBSize->setEditText(QString::number(t->espessura));
    }
  Redesenha();
}

// A text not in the style takes it while its button is down; one in it goes back to normal when
// the button is released. The other button is up afterwards.
void TwPARMPICT::Estilo(int estilo, QToolButton *botao, QToolButton *outro)
{
  // setChecked does not emit clicked, so this does not run the other button's handler. The buttons
  // exclude each other because estilofonte holds a single style; releasing bold in a mixed
  // selection resets the bold texts and leaves the italic ones.
  outro->setChecked(false);
  for (TXT *t : Textos) {
    if (t->estilofonte != estilo && botao->isChecked())
      t->estilofonte = estilo;
    else if (t->estilofonte == estilo && !botao->isChecked())
      t->estilofonte = FONTE_NORMAL;
  }
  Redesenha();
}

void TwPARMPICT::SBBoldClick()
{
  Estilo(FONTE_NEGRITO, SBBold, SBItalic);
}

void TwPARMPICT::SBItalicClick()
{
  Estilo(FONTE_ITALICO, SBItalic, SBBold);
}

void TwPARMPICT::CLBColorClick()
{
  for (TXT *t : Textos)
    t->cor = CodigoCor(CLBColor->currentRow());
  Redesenha();
}

void TwPARMPICT::CBVisivelClick()
{
  for (TXT *t : Textos)
    t->visbl = CBVisivel->isChecked() ? 1 : 0;
  Redesenha();
}

// Steps of 10 world units along the direction a (degrees) turned by the figure's angle: positive
// towards the upper or right arrow.
void TwPARMPICT::Desloca(double angulo, int sentido)
{
  for (TXT *t : Textos) {
    PICT *p = t->picture();
    const double a = ((p && p->ancorada() ? p->angulo() : 0.0) + angulo) * Rad;
    t->x(1) += static_cast<float>(sentido * PassoTexto * std::cos(a));
    t->y(1) -= static_cast<float>(sentido * PassoTexto * std::sin(a));
  }
  Redesenha();
}

void TwPARMPICT::PositionUpDownClick(bool cima)
{
  Desloca(-90.0, cima ? 1 : -1);
}

void TwPARMPICT::PositionLeftRightClick(bool direita)
{
  Desloca(0.0, direita ? 1 : -1);
}

// ---- Figures ------------------------------------------------------------------------------------

void TwPARMPICT::CBEstiloChange()
{
  const int i = CBEstilo->findText(CBEstilo->currentText());
  // Entries 0 to 2 become styles 1 to 3. Unlike CBFontChange, a text that is not in the list still
  // writes a value, 255.
  const int estilo = i >= 0 && i <= 2 ? i + 1 : 255;
  for (PICT *p : Figuras)
    for (CMMD *c : Desenho(p))
      c->estilo = estilo;
  Redesenha();
}

void TwPARMPICT::CBEspessuraChange()
{
  int largura;
  if (!Inteiro(CBEspessura, largura))
    return;
  for (PICT *p : Figuras)
    for (CMMD *c : Desenho(p))
      c->espessura = largura;
  Redesenha();
}

// One pixel wider or narrower for every drawing command within 1 to 72; nothing when the combo
// already names a bound (or no number). The combo then shows the previous width of each figure's
// last drawing command, stepped.
void TwPARMPICT::PassoLinha(int passo)
{
  int atual;
  // The bound lies in the direction of the step: 72 going up, 1 going down.
  const int limite = passo > 0 ? LarguraMaxima : 1;
  // An empty combo lets the step through. atual is compared only after Inteiro has succeeded, so
  // the order of the two tests matters.
  if (!CBEspessura->currentText().trimmed().isEmpty() &&
      (!Inteiro(CBEspessura, atual) || (passo > 0 ? atual >= limite : atual <= limite)))
    return;
  // Otherwise setEditText would run CBEspessuraChange and give all the commands one width, losing
  // the differences that single steps preserve.
  const QSignalBlocker b(CBEspessura);
  for (PICT *p : Figuras) {
    int anterior = 0;
    for (CMMD *c : Desenho(p)) {
      anterior = c->espessura;
      if (passo > 0 ? c->espessura < limite : c->espessura > limite)
        c->espessura += passo;
    }
    CBEspessura->setEditText(QString::number(anterior + passo));
  }
  Redesenha();
}

void TwPARMPICT::SBLinePlusClick()
{
  PassoLinha(1);
}

void TwPARMPICT::SBLineMinusClick()
{
  PassoLinha(-1);
}

void TwPARMPICT::SBRotateClick()
{
  for (PICT *p : Figuras) {
    // The owner may be cast to DEVICE only after its kind has been checked, so this test has to
    // stay ahead of the group test.
    if (std::strcmp(p->ownerkind(), "DEVICE") != 0 || !p->owner())
      continue;
    if (std::strcmp(static_cast<DEVICE *>(p->owner())->group(), "SHUNT") != 0)
      continue;
    // Kept also while the figure is not anchored, where it is not used: four turns give 360.
    p->setangulo(p->angulo() + 90.0f);
  }
  Redesenha();
}

// With the box ticked, the whole figure is coloured by setcor and the collected texts follow
// through CBApplyColorTextClick; otherwise the drawing commands alone change and texts keep their
// colour.
void TwPARMPICT::CLBColorPictClick()
{
  const int cor = CodigoCor(CLBColorPict->currentRow());
  if (CBApplyColorText->isChecked()) {
    for (PICT *p : Figuras)
      p->setcor(cor);
    CBApplyColorTextClick();
  } else {
    for (PICT *p : Figuras)
      for (CMMD *c : Desenho(p))
        c->cor = cor;
  }
  Redesenha();
}

// The row number serves both lists because Mostra fills them from the same table in the same
// order. The blocker keeps CLBColor from setting the colours again and repainting through
// CLBColorClick.
void TwPARMPICT::CBApplyColorTextClick()
{
  const int linha = CLBColorPict->currentRow();
  for (TXT *t : Textos)
    t->cor = CodigoCor(linha);
  const QSignalBlocker b(CLBColor);
  CLBColor->setCurrentRow(linha);
}

void TwPARMPICT::BtnCloseClick()
{
  // Emptied before the dialog ends, so no pointer to a figure or text outlives the editing;
  // handlers that loop over the empty lists then change nothing.
  CanvasEditado = nullptr;
  Figuras.clear();
  Textos.clear();
  done(Resultado::Ok);
}
