/*
 * Shows a substation's drawing in its own window and turns mouse, wheel, toolbar and scroll bar
 * input into changes of the view, the selection or the figures. Input reaches the window through
 * the paint box; the handlers set the view's world window, redraw the canvas into a bitmap, and
 * the paint event copies that bitmap to the screen. A press, its moves and its release work
 * together through the band points, the move counter, the last hit figure and the process-wide
 * tool mode. The scroll bars feed back into the view through their own handlers, so code that
 * needs an exact window sets it after adjusting them.
 */
#include "Nucleo/Diagrama/Uwinds.h"

#include "Nucleo/Diagrama/Udisplay.h"
#include "Nucleo/Diagrama/Uparmpict.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Manutencao/Serie/uSERIE.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ulocaliz.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"
#include "utils/global.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRubberBand>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>
#include <cstring>

// Shared by the windows, so opening a diagram or releasing the tools in one of them also ends the
// tool in use in another.
int ModoFerramenta = mdNenhum;
// A QPointer turns null when the window is destroyed, which lets the search hooks test it after
// the window has closed.
QPointer<TwWINDS> wWINDS;

namespace
{

// Size used when there is no main window to fill.
constexpr int LarguraCliente = 678, AlturaCliente = 547;
// Search distance handed to buscapict along with a point in world coordinates.
constexpr double Tolerancia = 5.0;
// Degrees in a radian, 180/pi, for the voltage angles.
constexpr double Grau = 57.29577951308232;

// The cast relies on the kind string alone, so the string must be compared before owner() is
// converted. A null picture, or one owned by something other than a device, gives null.
DEVICE *DispositivoDe(PICT *p)
{
  return p && std::strcmp(p->ownerkind(), "DEVICE") == 0 ? static_cast<DEVICE *>(p->owner()) : nullptr;
}

bool Grupo(DEVICE *d, const char *g)
{
  return std::strcmp(d->group(), g) == 0;
}

// Lines belong to the SERIE group but are told apart from its other members by type: they are not
// centred on, get no memo and open no dialog.
bool Linha(DEVICE *d)
{
  return std::strcmp(d->type(), "LT") == 0;
}

QString F4(double v)
{
  return FormatFloat("0.0000", v);
}

} // namespace

// ---- The paint box ------------------------------------------------------------------------------

class TwWINDS::Imagem : public QWidget
{
public:
  Imagem(TwWINDS *janela, QWidget *pai) : QWidget(pai), janela_(janela)
  {
    // Without tracking, Qt would send moves only while a button is held, and the cursor would not
    // be reset when the mouse just passes over.
    setMouseTracking(true);
    // Qt then skips erasing the background before each paint, which avoids flicker because the
    // bitmap is drawn over it anyway.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Set when the image no longer matches the box (resized, or never drawn).
  bool Sujo = true;

protected:
  // Redraws the canvas only when the bitmap is stale; an ordinary exposure just copies the bitmap
  // that is already there.
  void paintEvent(QPaintEvent *) override
  {
    DISPLAYbuilder *v = janela_->Vista();
    if (Sujo && v) {
      // Cleared before drawing, so a resize that arrives during the drawing can mark the image
      // stale again.
      Sujo = false;
      v->redimensiona();
      // Tells ImagePaint that the resize was already handled here.
      janela_->pintando_ = true;
      janela_->ImagePaint();
      janela_->pintando_ = false;
    }
    QPainter p(this);
    if (v)
      p.drawImage(0, 0, v->Bitmap());
  }
  void resizeEvent(QResizeEvent *) override { janela_->FormResize(); }
  void mousePressEvent(QMouseEvent *e) override
  {
    janela_->ImageMouseDown(e->button(), e->modifiers(), e->position().toPoint().x(),
                            e->position().toPoint().y());
  }
  void mouseMoveEvent(QMouseEvent *e) override
  {
    janela_->ImageMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseReleaseEvent(QMouseEvent *e) override
  {
    janela_->ImageMouseUp(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseDoubleClickEvent(QMouseEvent *) override { janela_->ImageDblClick(); }
  // Only the direction counts: one wheel event is one zoom step whatever its size, and a purely
  // horizontal one does nothing. Accepting the event keeps it from travelling on to the parent
  // widgets.
  void wheelEvent(QWheelEvent *e) override
  {
    if (e->angleDelta().y() > 0)
      janela_->FormMouseWheelUp();
    else if (e->angleDelta().y() < 0)
      janela_->FormMouseWheelDown();
    e->accept();
  }

private:
  TwWINDS *janela_;
};

// ---- Construction -------------------------------------------------------------------------------

TwWINDS::TwWINDS(QWidget *dono) : QMainWindow(dono, Qt::Window)
{
  setObjectName("wWINDS");
  // Closing destroys the window, so whoever receives the pointer from Abre must not delete it or
  // use it after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  ModoFerramenta = mdNenhum;
  QFont fonte(FamiliaEquivalente("MS Sans Serif"));
  fonte.setPointSize(8);
  setFont(fonte);

  ToolBar = Cria<QToolBar>(this, "ToolBar");
  ToolBar->setMovable(false);
  addToolBar(Qt::TopToolBarArea, ToolBar);
  // Creates the action, stores it in the member passed by reference and appends it to the bar, so
  // the order of the calls is the order of the buttons.
  auto botao = [this](QAction *&a, const char *nome, const char *figura, const char *dica,
                      bool marca = false) {
    a = Cria<QAction>(this, nome, Icone(figura), QString());
    a->setToolTip(dica);
    a->setCheckable(marca);
    ToolBar->addAction(a);
  };
  botao(btnTBSavePict, "btnTBSavePict", "acao/salvarimagem", "Salvar Diagrama Unifilar em Bitmap");
  ToolBar->addSeparator();
  botao(btnTBHand, "btnTBHand", "acao/mao", "Arrastar Diagrama Unifiliar", true);
  botao(btnTBZoomAll, "btnTBZoomAll", "acao/zoomtudo", "Remover Zoom");
  botao(btnTBZoomUp, "btnTBZoomUp", "acao/zoommais", "Zoom In");
  botao(btnTBZoomDn, "btnTBZoomDn", "acao/zoommenos", "Zoom Out");
  botao(btnTBZoomArea, "btnTBZoomArea", "acao/zoomarea", "Aplicar uma Area de Zoom no Diagrama Unifilar",
        true);
  ToolBar->addSeparator();
  botao(btnTBEdit, "btnTBEdit", "acao/editar", "Editar Atributos de Figura e Texto");
  botao(btnTBMultiSelect, "btnTBMultiSelect", "acao/multisel", "Selecionar Multiplas Figuras", true);
  ToolBar->addSeparator();
  botao(btnTBFind, "btnTBFind", "acao/localizar", "Localizar Equipamento no Diagrama Unifiliar");
  // An empty widget that takes the spare width and pushes the bus bar box and the help button to
  // the right end.
  auto *mola = new QWidget(ToolBar);
  mola->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  ToolBar->addWidget(mola);
  CBEBarmto = Cria<QComboBox>(ToolBar, "CBEBarmto");
  CBEBarmto->setEditable(true);
  // Enter must not add the typed text to the list, which holds only bus bars that have a picture.
  CBEBarmto->setInsertPolicy(QComboBox::NoInsert);
  CBEBarmto->setFixedWidth(145);
  CBEBarmto->setToolTip("Rápida Localização de Barramento");
  // Matches the exact, case-sensitive comparison made in LocalizaBarramento.
  CBEBarmto->completer()->setCaseSensitivity(Qt::CaseSensitive);
  CBEBarmto->completer()->setCompletionMode(QCompleter::InlineCompletion);
  // The filter sees the key releases of the edit field, so the search runs while the user types.
  CBEBarmto->lineEdit()->installEventFilter(this);
  ToolBar->addWidget(CBEBarmto);
  botao(ToolButton1, "ToolButton1", "acao/ajuda", "Ajuda");

  auto *cliente = new QWidget(this);
  auto *grade = new QGridLayout(cliente);
  grade->setContentsMargins(0, 0, 0, 0);
  grade->setSpacing(0);
  Image = imagem_ = new Imagem(this, cliente);
  Image->setObjectName("Image");
  ScrollBarHoriz = Cria<QScrollBar>(cliente, "ScrollBarHoriz", Qt::Horizontal);
  ScrollBarVert = Cria<QScrollBar>(cliente, "ScrollBarVert", Qt::Vertical);
  ScrollBarHoriz->setRange(0, 100);
  ScrollBarVert->setRange(1, 100);
  // The values are set before the signals are connected, so no handler runs yet. The explicit hide
  // matters too: AjustaBarrasRolagem compares against isHidden() to tell whether a bar changed.
  for (QScrollBar *b : {ScrollBarHoriz, ScrollBarVert}) {
    b->setValue(50);
    b->setPageStep(10);
    b->hide();
  }
  grade->addWidget(Image, 0, 0);
  grade->addWidget(ScrollBarVert, 0, 1);
  grade->addWidget(ScrollBarHoriz, 1, 0);
  setCentralWidget(cliente);

  // A child of the paint box, outside the layout, so it floats over the drawing and has to be
  // moved by hand on a resize.
  MemoText = Cria<QPlainTextEdit>(Image, "MemoText");
  MemoText->setReadOnly(true);
  MemoText->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono(FamiliaEquivalente("Courier New"));
  mono.setPointSize(8);
  MemoText->setFont(mono);
  MemoText->resize(251, 104);
  MemoText->hide();

  Status = Cria<QStatusBar>(this, "Status");
  for (int largura : {200, 50, 50, 200, 50}) {
    auto *painel = new QLabel(Status);
    painel->setFixedWidth(largura);
    Status->addWidget(painel);
  }
  setStatusBar(Status);

  // Both bands are children of the paint box, so their geometry is in the same pixels as the mouse
  // positions.
  faixa_ = new QRubberBand(QRubberBand::Rectangle, Image);
  linha_ = new QRubberBand(QRubberBand::Line, Image);

  connect(btnTBZoomAll, &QAction::triggered, this, &TwWINDS::btnTBZoomAllClick);
  connect(btnTBZoomUp, &QAction::triggered, this, &TwWINDS::btnTBZoomUpClick);
  connect(btnTBZoomDn, &QAction::triggered, this, &TwWINDS::btnTBZoomDnClick);
  connect(btnTBZoomArea, &QAction::triggered, this, &TwWINDS::btnTBZoomAreaClick);
  connect(btnTBHand, &QAction::triggered, this, &TwWINDS::btnTBHandClick);
  connect(btnTBMultiSelect, &QAction::triggered, this, &TwWINDS::btnTBMultiSelectClick);
  connect(btnTBSavePict, &QAction::triggered, this, &TwWINDS::btnTBSavePictClick);
  connect(btnTBFind, &QAction::triggered, this, &TwWINDS::btnTBFindClick);
  connect(btnTBEdit, &QAction::triggered, this, &TwWINDS::btnTBEditClick);
  connect(ToolButton1, &QAction::triggered, this, &TwWINDS::ToolButton1Click);
  connect(ScrollBarHoriz, &QScrollBar::valueChanged, this, &TwWINDS::ScrollBarHorizChange);
  connect(ScrollBarVert, &QScrollBar::valueChanged, this, &TwWINDS::ScrollBarVertChange);
  // activated comes only from a choice by the user, so refilling the list from code does not start
  // a search.
  connect(CBEBarmto, &QComboBox::activated, this, &TwWINDS::CBEBarmtoSelect);

  // The view lives as long as the window; a canvas that goes first closes the window.
  vista_ = std::make_unique<DISPLAYbuilder>(Image, nullptr);
  vista_->Perdido = [this] { FechaSemDesenho(); };

  // Placed at (2, 2) of the screen, filling the main window's client area when there is one.
  QSize tamanho(LarguraCliente, AlturaCliente);
  if (wINTERF) {
    const QSize c = wINTERF->size();
    // Leaves 8 pixels of width and 57 of height for the surroundings: a main window of 1024 x 768
    // gives 1016 x 711. The lower bounds keep a small main window from producing an unusable size.
    tamanho = QSize(std::max(c.width() - 2 - 6, 200), std::max(c.height() - 2 - 55, 150));
    move(2, 2);
  }
  resize(tamanho);
}

TwWINDS::~TwWINDS()
{
  // The children outlive this part of the window and still signal (the combo's focus leaving).
  CBEBarmto->lineEdit()->removeEventFilter(this);
  for (QObject *o : {static_cast<QObject *>(CBEBarmto), static_cast<QObject *>(ScrollBarHoriz),
                     static_cast<QObject *>(ScrollBarVert)})
    o->disconnect(this);
  // The view leaves its canvas; the canvas and its pictures stay with the substation.
  if (vista_) {
    // Dropped before the view leaves its canvas, so the detachment cannot call FechaSemDesenho on
    // a window already being destroyed.
    vista_->Perdido = nullptr;
    if (CANVAS *c = vista_->canvas())
      c->deldisplay(vista_.get());
  }
}

// Has to run before the main window's hook is used. The pointer from Abre is dropped, since the
// window deletes itself on closing.
void TwWINDS::Instala()
{
  Paineis.MostraDesenho = [](SUBEST *s) { Abre(s); };
}

// Returns null, with no window created, when there is no substation or it has no canvas.
TwWINDS *TwWINDS::Abre(SUBEST *subest)
{
  if (!subest || !subest->canvas())
    return nullptr;
  auto *janela = new TwWINDS(wINTERF);
  // Shown before the drawing is attached, so the layout has already given the paint box its real
  // size when the first drawing is made.
  janela->show();
  janela->MostraDesenho(subest->canvas());
  return janela;
}

// Runs when the canvas goes away, so the pointer to a figure is dropped first. With
// WA_DeleteOnClose the deletion is deferred to the event loop, and the members remain valid until
// this returns.
void TwWINDS::FechaSemDesenho()
{
  UltimaFigura = nullptr;
  CBEBarmto->clear();
  close();
}

CANVAS *TwWINDS::Canvas() const
{
  return vista_ ? vista_->canvas() : nullptr;
}

// The tipo string must be checked first, because the static cast to CONTAINER depends on it. The
// dynamic cast then yields null for a container that is not a substation.
SUBEST *TwWINDS::Subestacao() const
{
  CANVAS *c = Canvas();
  if (!c || !c->owner() || std::strcmp(c->tipo(), "CONTAINER") != 0)
    return nullptr;
  return dynamic_cast<SUBEST *>(static_cast<CONTAINER *>(c->owner()));
}

// Compares addresses without touching the figure, so it may be asked about a pointer whose figure
// has already been deleted. Pictures are numbered from 1.
bool TwWINDS::Viva(PICT *figura) const
{
  CANVAS *c = Canvas();
  if (!figura || !c)
    return false;
  for (int i = 1; i <= c->maxpict(); ++i)
    if (c->pict(i) == figura)
      return true;
  return false;
}

// ---- Showing and navigating ---------------------------------------------------------------------

void TwWINDS::MostraDesenho(CANVAS *canvas)
{
  if (!canvas)
    return;
  vista_->Trocando = true;
  // The view is taken off the old canvas before it joins the new one; Trocando is set around both
  // steps to mark them as a swap rather than a loss.
  if (CANVAS *antigo = vista_->canvas())
    antigo->deldisplay(vista_.get());
  canvas->adddisplay(vista_.get());
  vista_->Trocando = false;
  // The remembered figure belonged to the previous canvas.
  UltimaFigura = nullptr;

  QString titulo;
  if (canvas->owner() && std::strcmp(canvas->tipo(), "CONTAINER") == 0)
    titulo = DoMotor(static_cast<CONTAINER *>(canvas->owner())->name());
  setWindowTitle(titulo);

  // A first drawing at the canvas's own extent: selectors pick their alternative and texts take
  // their measures, which the boxes of the pictures below depend on.
  ImagePaint();
  double xmin = 9999, ymin = 9999, xmax = -9999, ymax = -9999;
  for (int i = 1; i <= canvas->maxpict(); ++i) {
    PICT *p = canvas->pict(i);
    xmin = std::min<double>(xmin, p->xmin());
    ymin = std::min<double>(ymin, p->ymin());
    xmax = std::max<double>(xmax, p->xmax());
    ymax = std::max<double>(ymax, p->ymax());
  }
  // A margin of 10% on each side: pictures spanning 100 to 1100 give limits of 0 to 1200.
  const double mx = std::fabs(xmax - xmin) * 10 * 0.01, my = std::fabs(ymax - ymin) * 10 * 0.01;
  canvas->setlimites(xmin - mx, xmax + mx, ymin - my, ymax + my);
  // The bars come before the window, because a changed value runs their handler, which re-centres
  // the view; setjanela then has the last word.
  AjustaBarrasRolagem(canvas->xmin(), canvas->xmax(), canvas->ymin(), canvas->ymax());
  vista_->setjanela(canvas->xmin(), canvas->xmax(), canvas->ymin(), canvas->ymax());
  ImagePaint();

  const QSignalBlocker bloqueio(CBEBarmto);
  CBEBarmto->clear();
  // Lists only nodes of type 'B' whose bus bar has a picture, the same condition
  // LocalizaBarramento uses, so each entry can be found.
  if (SUBEST *s = Subestacao())
    for (int i = 1; i <= s->grafo()->maxno(); ++i) {
      NO *no = s->grafo()->no(i);
      if (no->typ() == 'B' && no->barmto() && no->barmto()->pict())
        CBEBarmto->addItem(DoMotor(no->barmto()->name()));
    }
  // Filling an empty combo box makes its first item current; this undoes it, so no bus bar looks
  // chosen.
  CBEBarmto->setCurrentIndex(-1);
  CBEBarmto->setEditText(QString());
}

void TwWINDS::ImagePaint()
{
  CANVAS *c = Canvas();
  if (!c)
    return;
  // Outside a paint event a pending resize is settled here, so the drawing goes into a bitmap of
  // the right size and the next paint only has to copy it.
  if (!pintando_ && imagem_->Sujo) {
    imagem_->Sujo = false;
    vista_->redimensiona();
  }
  c->desenha();
}

// Does not draw: it marks the image stale, and the paint event that follows the resize redraws it.
// The view is tested because it is created late in the constructor.
void TwWINDS::FormResize()
{
  if (vista_)
    vista_->redimensiona();
  imagem_->Sujo = true;
  ReposicionaMemo();
}

void TwWINDS::ReposicionaMemo()
{
  // Keeps the memo in the top right corner: a box 678 wide and a memo 251 wide give x = 427. In a
  // narrower box it starts at 0.
  MemoText->move(std::max(0, Image->width() - MemoText->width()), 0);
}

void TwWINDS::SoltaFerramentas()
{
  // setChecked does not emit triggered, so the tools' own click handlers do not run here.
  btnTBZoomArea->setChecked(false);
  btnTBHand->setChecked(false);
  btnTBHand->setIcon(Icone("acao/mao"));
  btnTBMultiSelect->setChecked(false);
  ModoFerramenta = mdNenhum;
}

// Shows or hides the bars for a world window and moves them to its centre. Returns true when a bar
// appeared or vanished: the paint box then changes size and repaints by itself, so callers draw
// only on false. Changing a value also runs the bar's handler, which re-centres the view and
// draws.
bool TwWINDS::AjustaBarrasRolagem(double x0, double x1, double y0, double y1)
{
  CANVAS *c = Canvas();
  if (!c)
    return false;
  const bool h0 = !ScrollBarHoriz->isHidden(), v0 = !ScrollBarVert->isHidden();
  // The positions are hundredths of the canvas's largest coordinates: without a positive one
  // there is nothing to scroll along.
  const double cx = c->xmax(), cy = c->ymax();
  // A bar is needed when the window begins above 0 or ends before the canvas's upper limit.
  const bool h = cx > 0 && (x0 > 0 || cx > x1);
  const bool v = cy > 0 && (y0 > 0 || cy > y1);
  ScrollBarHoriz->setVisible(h);
  ScrollBarVert->setVisible(v);
  // With xmax 1000, a window from 200 to 600 has its centre at 400 and puts the bar at 40.
  if (cx > 0)
    ScrollBarHoriz->setValue(static_cast<int>((x0 + x1) / (2 * cx) * 100));
  // Reversed, because world y grows upwards and the bar's value grows downwards: with ymax 1000, a
  // window from 200 to 600 gives 100 - 40 = 60.
  if (cy > 0)
    ScrollBarVert->setValue(static_cast<int>(100 - (y0 + y1) / (2 * cy) * 100));
  return h != h0 || v != v0;
}

void TwWINDS::ScrollBarHorizChange()
{
  CANVAS *c = Canvas();
  if (!c)
    return;
  // The inverse of AjustaBarrasRolagem: with both maxima at 1000, a horizontal 40 and a vertical
  // 60 centre the view at (400, 400). Both axes are read whichever bar moved, so one handler
  // serves the two. Whole-number positions limit the centre to hundredths of the maximum.
  vista_->centra(static_cast<float>(c->xmax() * ScrollBarHoriz->value() * 0.01),
                 static_cast<float>(c->ymax() * (100 - ScrollBarVert->value()) * 0.01));
  ImagePaint();
}

void TwWINDS::ScrollBarVertChange()
{
  ScrollBarHorizChange();
}

void TwWINDS::btnTBZoomAllClick()
{
  SoltaFerramentas();
  CANVAS *c = Canvas();
  if (!c)
    return;
  vista_->setjanela(c->xmin(), c->xmax(), c->ymin(), c->ymax());
  // When a bar changed, the resize of the paint box brings the redraw.
  if (!AjustaBarrasRolagem(c->xmin(), c->xmax(), c->ymin(), c->ymax()))
    ImagePaint();
}

void TwWINDS::PassoZoom(double fator)
{
  CANVAS *c = Canvas();
  if (!c)
    return;
  // Each side moves by 5% of the canvas's extent. On a canvas from 0 to 1000, a full view becomes
  // 50 to 950 with factor 1, then 100 to 900; factor -1 takes the same amounts back.
  const double sx = (c->xmax() - c->xmin()) * 0.05 * fator, sy = (c->ymax() - c->ymin()) * 0.05 * fator;
  const double x0 = vista_->xmin() + sx, x1 = vista_->xmax() - sx;
  const double y0 = vista_->ymin() + sy, y1 = vista_->ymax() - sy;
  vista_->setjanela(static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(y0),
                    static_cast<float>(y1));
  if (!AjustaBarrasRolagem(x0, x1, y0, y1))
    ImagePaint();
}

void TwWINDS::btnTBZoomUpClick()
{
  SoltaFerramentas();
  PassoZoom(1);
}

void TwWINDS::btnTBZoomDnClick()
{
  SoltaFerramentas();
  PassoZoom(-1);
}

// Unlike the toolbar button, the wheel leaves the current tool active.
void TwWINDS::FormMouseWheelUp()
{
  PassoZoom(1);
}

void TwWINDS::FormMouseWheelDown()
{
  PassoZoom(-1);
}

void TwWINDS::btnTBZoomAreaClick()
{
  btnTBHand->setChecked(false);
  btnTBHand->setIcon(Icone("acao/mao"));
  btnTBMultiSelect->setChecked(false);
  // Qt has already toggled the button when triggered arrives, so isChecked() is the new state and
  // a second click ends the tool.
  ModoFerramenta = btnTBZoomArea->isChecked() ? mdZoomArea : mdNenhum;
  // Forgetting the last hit figure keeps a later press on it from starting a move at once.
  UltimaFigura = nullptr;
}

void TwWINDS::btnTBHandClick()
{
  btnTBZoomArea->setChecked(false);
  btnTBMultiSelect->setChecked(false);
  const bool pressionado = btnTBHand->isChecked();
  btnTBHand->setIcon(Icone(pressionado ? "acao/maopressionada" : "acao/mao"));
  ModoFerramenta = pressionado ? mdArrastar : mdNenhum;
}

void TwWINDS::btnTBMultiSelectClick()
{
  btnTBZoomArea->setChecked(false);
  btnTBHand->setChecked(false);
  btnTBHand->setIcon(Icone("acao/mao"));
  ModoFerramenta = btnTBMultiSelect->isChecked() ? mdMultiSelecao : mdNenhum;
  UltimaFigura = nullptr;
}

bool TwWINDS::eventFilter(QObject *objeto, QEvent *evento)
{
  // By the release the field already holds the typed character. The event still goes on to the
  // base class, so editing is not disturbed.
  if (objeto == CBEBarmto->lineEdit() && evento->type() == QEvent::KeyRelease)
    LocalizaBarramento(CBEBarmto->currentText());
  return QMainWindow::eventFilter(objeto, evento);
}

void TwWINDS::CBEBarmtoSelect(int indice)
{
  LocalizaBarramento(CBEBarmto->itemText(indice));
}

// Acts only on a full, exact match, so a partly typed name leaves the view where it is. The first
// matching node wins.
void TwWINDS::LocalizaBarramento(const QString &texto)
{
  SUBEST *s = Subestacao();
  if (texto.isEmpty() || !s)
    return;
  const std::string nome = ParaMotor(texto);
  // The text is converted once to the engine's encoding and compared there, not in the form shown
  // on screen.
  for (int i = 1; i <= s->grafo()->maxno(); ++i) {
    NO *no = s->grafo()->no(i);
    BARMTO *b = no->typ() == 'B' ? no->barmto() : nullptr;
    if (b && b->pict() && nome == b->name()) {
      LocalizaFigura(b->pict());
      return;
    }
  }
}

void TwWINDS::LocalizaFigura(PICT *figura)
{
  CANVAS *c = Canvas();
  if (!c)
    return;
  c->limpaselecao();
  c->selpict(figura);
  // Zero in either coordinate stands for no position to centre on, in which case the figure is
  // selected but the view stays.
  double a = 0, b = 0;
  if (c->maxsel() == 1)
    if (DEVICE *d = DispositivoDe(c->sel(1))) {
      // Lines are left out: they are selected without moving the view.
      const bool centra =
          Grupo(d, "BARMTO") || Grupo(d, "SHUNT") || (Grupo(d, "SERIE") && !Linha(d)) || Grupo(d, "LOGICO");
      if (centra && d->pict()) {
        a = d->pict()->x();
        b = d->pict()->y();
      }
    }
  if (a != 0 && b != 0) {
    // The new window spans 1% of the canvas on each axis: with an extent of 10000, a figure at
    // 4000 gives 3950 to 4050.
    const double dx = (c->xmax() - c->xmin()) * 0.005, dy = (c->ymax() - c->ymin()) * 0.005;
    // Twice: the first adjustment of the bars may re-centre the view through their handlers;
    // the second finds the bars in place and leaves the window as set.
    for (int vez = 0; vez < 2; ++vez) {
      Janela(a - dx, a + dx, b - dy, b + dy);
      AjustaBarrasRolagem(a - dx, a + dx, b - dy, b + dy);
    }
    Janela(a - dx, a + dx, b - dy, b + dy);
  }
  // Also without moving: the found figure shows in the selection colour.
  ImagePaint();
  UltimaFigura = nullptr;
}

void TwWINDS::btnTBSavePictClick()
{
  SoltaFerramentas();
  PedidoArquivo pedido;
  pedido.salvar = true;
  pedido.titulo = "Salvar Diagrama Unifilar em Figura (BMP)";
  pedido.filtro = "Salvar Arquivo Bitmap (*.bmp)| *.bmp";
  if (!DialogoArquivo(pedido))
    return;
  // Captures the paint box as it appears, at its size on screen and with the memo if visible, not
  // the whole drawing. The conversion drops the alpha channel.
  const QImage imagem = Image->grab().toImage().convertToFormat(QImage::Format_RGB888);
  if (!imagem.save(pedido.nome, "BMP"))
    MsgErro("Não foi possível gravar o arquivo " + pedido.nome + ".");
}

void TwWINDS::btnTBFindClick()
{
  SoltaFerramentas();
  wWINDS = this;
  DiagramaLocaliz.Janela = this;
  // The hooks go through wWINDS instead of capturing this, since they stay installed after the
  // dialog ends and the window may be gone by then.
  DiagramaLocaliz.Subestacao = [] { return wWINDS ? wWINDS->Subestacao() : nullptr; };
  DiagramaLocaliz.LocalizaFigura = [](PICT *p) {
    if (wWINDS)
      wWINDS->LocalizaFigura(p);
  };
  QString dono;
  if (CANVAS *c = Canvas(); c && c->owner() && std::strcmp(c->tipo(), "CONTAINER") == 0)
    dono = DoMotor(static_cast<CONTAINER *>(c->owner())->name());
  TwLOCALIZ dlg(this);
  dlg.setWindowTitle("Localizar Figura na Subestacao (" + dono + ") ....");
  dlg.setObjectName(Unifilar);
  dlg.exec();
}

void TwWINDS::ToolButton1Click()
{
  Ajuda(71);
}

// ---- Figures: selection, data, moving, dialogs --------------------------------------------------

QPoint TwWINDS::GridCoord(int x, int y)
{
  // With the grid off, the position comes back unchanged.
  if (!Grade)
    return {x, y};
  const long wx = static_cast<long>(vista_->xmundo(x)), wy = static_cast<long>(vista_->ymundo(y));
  const long gx = PassoGradeX, gy = PassoGradeY;
  // Integer division picks the nearest multiple of the step: with 200, x = 290 gives 391 / 200 =
  // 1, so 200, and x = 310 gives 411 / 200 = 2, so 400. The steps must not be zero.
  const long sx = gx * ((wx + gx / 2 + 1) / gx), sy = gy * ((wy + gy / 2 + 1) / gy);
  return {vista_->xtela(static_cast<double>(sx)), vista_->ytela(static_cast<double>(sy))};
}

void TwWINDS::ImageMouseDown(Qt::MouseButton botao, Qt::KeyboardModifiers teclas, int x, int y)
{
  CANVAS *c = Canvas();
  if (!c)
    return;
  ContaMovimentos = 0;
  BotaoPressionado = true;
  // With Shift held the earlier selection stays and the hit figure is added to it.
  if (!(teclas & Qt::ShiftModifier))
    c->limpaselecao();
  PICT *h = c->buscapict(static_cast<float>(vista_->xmundo(x)), static_cast<float>(vista_->ymundo(y)),
                         static_cast<float>(Tolerancia));
  // A move takes two presses: the first remembers the figure, and a second on the same one, with
  // no tool active, starts it. The test must come before UltimaFigura is overwritten.
  if (UltimaFigura && ModoFerramenta == mdNenhum && h == UltimaFigura)
    ModoFerramenta = mdMovendo;
  UltimaFigura = h;
  if (ModoFerramenta == mdZoomArea || ModoFerramenta == mdArrastar || ModoFerramenta == mdMultiSelecao)
    InicioFaixa = FimFaixa = QPoint(x, y);
  // The right button ends the mode and selects nothing.
  if (botao == Qt::RightButton) {
    ModoFerramenta = mdNenhum;
    ImagePaint();
  } else {
    c->selpict(h);
    if (ModoFerramenta == mdNenhum)
      ImagePaint();
  }
}

void TwWINDS::ImageMouseMove(int x, int y)
{
  // Counts moves since the last press, which resets it; the move mode uses it as a threshold.
  ++ContaMovimentos;
  Image->unsetCursor();
  if (BotaoPressionado) {
    if (ModoFerramenta == mdZoomArea || ModoFerramenta == mdMultiSelecao) {
      FimFaixa = QPoint(x, y);
      // Normalised because a drag up or to the left would otherwise give a negative size.
      faixa_->setGeometry(QRect(InicioFaixa, FimFaixa).normalized());
      faixa_->show();
      setCursor(Qt::CrossCursor);
    } else if (ModoFerramenta == mdArrastar) {
      FimFaixa = QPoint(x, y);
      linha_->setGeometry(QRect(InicioFaixa, FimFaixa).normalized());
      linha_->show();
      setCursor(Qt::PointingHandCursor);
    }
  }
  // The figure follows only from the eleventh move event on, so a slight tremble during a click
  // does not displace it.
  if (ModoFerramenta == mdMovendo && UltimaFigura && BotaoPressionado && ContaMovimentos > 10)
    MoveParaGrade(x, y);
}

// The anchor of the last hit figure to the grid point nearest the mouse; free figures stay.
void TwWINDS::MoveParaGrade(int x, int y)
{
  // The figure was remembered at an earlier event and may have been deleted since, so it is looked
  // up before being used.
  if (!Viva(UltimaFigura) || !UltimaFigura->ancorada())
    return;
  const QPoint g = GridCoord(x, y);
  // The grid point returns from pixels to world units, so the final position carries the rounding
  // to a whole pixel.
  UltimaFigura->movex(static_cast<float>(vista_->xmundo(g.x())));
  UltimaFigura->movey(static_cast<float>(vista_->ymundo(g.y())));
}

// The band from its start to the mouse, in world units, each axis ordered.
QRectF TwWINDS::FaixaNoMundo(int x, int y)
{
  const QPointF a(vista_->xmundo(InicioFaixa.x()), vista_->ymundo(InicioFaixa.y()));
  const QPointF b(vista_->xmundo(x), vista_->ymundo(y));
  // World y runs opposite to pixel y, so after normalising top() is the smallest world y, the
  // lower edge on the screen.
  return QRectF(a, b).normalized();
}

void TwWINDS::Janela(double x0, double x1, double y0, double y1)
{
  vista_->setjanela(static_cast<float>(x0), static_cast<float>(x1), static_cast<float>(y0),
                    static_cast<float>(y1));
}

void TwWINDS::ImageMouseUp(Qt::MouseButton botao, int x, int y)
{
  CANVAS *c = Canvas();
  // Done before the canvas is tested, so a press is closed and the bands disappear even when the
  // canvas has gone.
  BotaoPressionado = false;
  unsetCursor();
  faixa_->hide();
  linha_->hide();
  if (!c)
    return;
  if (botao == Qt::LeftButton) {
    if (ModoFerramenta == mdZoomArea) {
      const QRectF f = FaixaNoMundo(x, y);
      // The new window is a square with the longer side of the band, in whole units, starting at
      // its lowest x and y: a band of 120.7 by 80.2 gives a side of 120.
      const double lado = std::max(std::trunc(f.width()), std::trunc(f.height()));
      // As in MostraDesenho, the bars go first so that their handlers cannot alter the final
      // window.
      AjustaBarrasRolagem(f.left(), f.left() + lado, f.top(), f.top() + lado);
      Janela(f.left(), f.left() + lado, f.top(), f.top() + lado);
      ImagePaint();
    } else if (ModoFerramenta == mdArrastar) {
      const double a = vista_->xmundo(InicioFaixa.x()), b = vista_->xmundo(x);
      const double cc = vista_->ymundo(InicioFaixa.y()), d = vista_->ymundo(y);
      const double cx = c->xmax(), cy = c->ymax();
      if (cx > 0) {
        // The bar shows if the dragged span leaves canvas on either side; a and b are ordered by
        // the direction of the drag.
        if (a < b)
          ScrollBarHoriz->setVisible(a > 0 || cx > b);
        else if (b < a)
          ScrollBarHoriz->setVisible(b > 0 || cx > a);
      }
      if (cy > 0) {
        if (cc < d)
          ScrollBarVert->setVisible(cc > 0 || cy > d);
        else if (d < cc)
          ScrollBarVert->setVisible(d > 0 || cy > cc);
      }
      // The view moves through the bars' handlers. Dragging from 300 to 500 with xmax 1000 lowers
      // the bar by 20, moving the centre by -200, so the drawing follows the mouse.
      if (cx > 0)
        ScrollBarHoriz->setValue(ScrollBarHoriz->value() + static_cast<int>(100 * (a - b) / cx));
      // The sign is opposite to the horizontal one because the vertical bar is reversed.
      if (cy > 0)
        ScrollBarVert->setValue(ScrollBarVert->value() - static_cast<int>(100 * (cc - d) / cy));
      ImagePaint();
    } else if (ModoFerramenta == mdMultiSelecao) {
      const QRectF f = FaixaNoMundo(x, y);
      c->limpaselecao();
      for (int i = 1; i <= c->maxpict(); ++i) {
        PICT *p = c->pict(i);
        const double px = p->x(), py = p->y();
        // A figure is taken by its own position, not its box, and must lie strictly inside the
        // band. The band replaces the previous selection.
        if (f.left() < px && px < f.right() && f.top() < py && py < f.bottom())
          c->selpict(p);
      }
      ImagePaint();
    } else if (ModoFerramenta == mdMovendo && UltimaFigura && ContaMovimentos > 10) {
      MoveParaGrade(x, y);
      ImagePaint();
      // Ends this move only; UltimaFigura is kept, so another press on the same figure can start
      // the next one.
      ModoFerramenta = mdNenhum;
    }
  }
  if (botao == Qt::RightButton)
    ModoFerramenta = mdNenhum;
  if (c->maxsel() != 1) {
    Image->setToolTip(QString());
    MemoText->hide();
  }
  MostraDadosFigura();
}

void TwWINDS::MostraDadosFigura()
{
  Image->setToolTip(QString());
  MemoText->clear();
  CANVAS *c = Canvas();
  DEVICE *d = c && c->maxsel() == 1 ? DispositivoDe(c->sel(1)) : nullptr;
  if (!d)
    return;
  const QString t = DoMotor(d->type()), n = DoMotor(d->name());
  QStringList dica, linhas;
  // Appends the voltage lines and returns false when there is no bus or no state, so the caller
  // can also leave out the power.
  auto tensao = [](BARRA *barra, QStringList &l) {
    if (!barra || !barra->state())
      return false;
    const tens v = barra->state()->tensaopos(1000);
    // Zero voltage is given angle 0 explicitly, because atan2 with a negative zero real part would
    // return 180 degrees. Otherwise 0 + 1i shows as 90.
    const double ang = (v.real() == 0 && v.imag() == 0) ? 0.0 : std::atan2(v.imag(), v.real()) * Grau;
    l << "Voltage: " + F4(std::abs(v)) << "Angle  : " + F4(ang);
    return true;
  };
  // Turns per-unit power into kW and kvar: with MVAbase 100, a value of 0.5 shows as 50000.
  const double escala = MVAbase * 1000;
  bool memo = true;
  if (Grupo(d, "BARMTO")) {
    linhas << "Equip. : " + t << "Nome   : " + n;
    tensao(static_cast<BARMTO *>(d)->barra(), linhas);
    dica = linhas;
  } else if (Grupo(d, "SHUNT")) {
    auto *s = dynamic_cast<SHUNT *>(d);
    linhas << "Equip. : " + t << "Nome   : " + n;
    // A device without a bus (the topology not built since it was added) shows its identity.
    if (s && tensao(s->barra(), linhas) && s->state()) {
      const pot p = s->state()->potenciatotal(1000);
      // Generators are shown with the sign reversed, so a state value of -0.5 reads as positive
      // output.
      const double sinal = t == "GERADOR" ? -1 : 1;
      linhas << "P(kW)  : " + F4(sinal * p.real() * escala) << "Q(kvar): " + F4(sinal * p.imag() * escala);
    }
    dica = linhas;
  } else if (Grupo(d, "SERIE") && Linha(d)) {
    dica << n;
    linhas << n;
    // For a line the name goes to the tooltip, and the memo is not brought up.
    memo = false;
  } else if (Grupo(d, "SERIE")) {
    auto *s = dynamic_cast<SERIE *>(d);
    linhas << "Equip.   : " + t << "Nome     : " + n;
    if (s && s->state()) {
      const pot p1 = s->state()->potenciatotal(1, 1000), p2 = s->state()->potenciatotal(2, 1000);
      linhas << "Pft(kW)  : " + F4(p1.real() * escala) << "Qft(kvar): " + F4(p1.imag() * escala)
             << "Ptf(kW)  : " + F4(p2.real() * escala) << "Qtf(kvar): " + F4(p2.imag() * escala);
    }
    dica = linhas;
  } else if (Grupo(d, "LOGICO")) {
    auto *l = dynamic_cast<LOGICO *>(d);
    // A switch without a state is reported as DESLIGADO, like an open one.
    const QString estado =
        l && l->state() && l->state()->fechado(0) ? "Status   : LIGADO" : "Status   : DESLIGADO";
    dica << "Equip. : " + t << "Nome   : " + n << estado;
    linhas << "Equip.   : " + t << "Nome     : " + n << estado;
  } else {
    return;
  }
  Image->setToolTip(dica.join('\n'));
  MemoText->setPlainText(linhas.join('\n'));
  if (memo)
    MemoText->show();
}

void TwWINDS::ImageDblClick()
{
  Image->setToolTip(QString());
  MemoText->clear();
  // The first press of a double click may have started a move of the figure; this cancels it
  // before a dialog opens.
  ModoFerramenta = mdNenhum;
  CANVAS *c = Canvas();
  if (!c)
    return;
  PICT *figura = c->maxsel() == 1 ? c->sel(1) : nullptr;
  if (DEVICE *d = DispositivoDe(figura)) {
    // The group name and the actual class must both agree before a dialog opens; a figure of
    // another kind just loses its selection below.
    if (auto *b = dynamic_cast<BARMTO *>(d); b && Grupo(d, "BARMTO")) {
      TwBARMTO dlg(this, 0, b);
      dlg.exec();
    } else if (auto *s = dynamic_cast<SHUNT *>(d); s && Grupo(d, "SHUNT")) {
      TwSHUNT dlg(this, 0, s);
      dlg.exec();
    } else if (auto *r = dynamic_cast<SERIE *>(d); r && Grupo(d, "SERIE") && !Linha(d)) {
      TwSERIE dlg(this, 0, r);
      dlg.exec();
    } else if (auto *l = dynamic_cast<LOGICO *>(d); l && Grupo(d, "LOGICO")) {
      {
        // The inner scope destroys the dialog before the figure's colour is changed.
        TwLOGICO dlg(this, 0, l);
        dlg.exec();
      }
      // An open switch's outline in the background colour, unless the figure carries its own.
      if (Viva(figura) && figura->maxcmmd() > 0)
        figura->cmmd(1)->cor = l->state() && l->state()->fechado(0) ? figura->cor() : 6;
    }
  }
  // The dialog may have closed the case and with it this canvas.
  if (CANVAS *agora = Canvas()) {
    agora->limpaselecao();
    ImagePaint();
  }
  // Whatever the dialog did, the next press starts fresh and cannot begin a move.
  UltimaFigura = nullptr;
}

void TwWINDS::btnTBEditClick()
{
  SoltaFerramentas();
  CANVAS *c = Canvas();
  // The editor works on the selection, which releasing the tools leaves intact; with nothing
  // selected only the message appears.
  if (!c || c->maxsel() == 0) {
    MsgAvisoId(1118);
    return;
  }
  wWINDS = this;
  TwPARMPICT dlg(this);
  // Points at a dialog on the stack, so it is valid only while exec runs and is cleared before the
  // dialog is destroyed.
  wPARMPICT = &dlg;
  dlg.Mostra(c);
  dlg.exec();
  wPARMPICT = nullptr;
}
