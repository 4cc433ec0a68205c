// The graph recorder window's commands: keys, wheel, pointer read-out, renaming by double click,
// drags between charts, zoom, fonts, axis shift, the series menu, images, table exports, the chart
// options and the derived curves.
#include "Nucleo/Graficos/Uvsim.h"

#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsim_curvas.h"
#include "Nucleo/Graficos/Uvsimconf.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Grafico.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uprompt.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

const QString legendaPrompt = QStringLiteral("Grafico");
// The alpha of 150 leaves the chart visible through the drop hint that DesenhaDica paints over it.
const QColor corDica(0xAF, 0xAF, 0xAF, 150);

// The one-value prompt of the window: a non-empty answer, true on Ok.
bool Renomeia(QWidget *dono, const QString &rotulo, QString &valor)
{
  // valor is written only after a confirmed answer, so a caller that gets false still holds the
  // old text.
  TwPROMPT p(dono, rotulo, legendaPrompt, true, valor);
  p.exec();
  if (!p.Confirmado)
    return false;
  valor = p.Valor;
  return true;
}

// Chart titles can span several lines; only the first serves as a suggested file name or as the
// title of an exported table. A text without a line break comes back whole.
QString PrimeiraLinha(const QString &t) { return t.section('\n', 0, 0); }

// A save dialog asked of the user; true on OK, with the chosen path and filter entry in p.
bool PedeArquivo(PedidoArquivo &p, const QString &titulo, const QString &filtro, const QString &extensao,
                 const QString &nome)
{
  // The callers keep p after the dialog closes: p.nome, the suggestion on the way in, is the path
  // they write to, and p.indiceFiltro picks the export format.
  p.salvar = true;
  p.titulo = titulo;
  p.filtro = filtro;
  p.extensao = extensao;
  p.nome = nome;
  p.confirmaSobrescrita = true;
  return DialogoArquivo(p);
}

// The chart drawn into an image of its size.
QImage Imagem(TGrafico *g)
{
  g->RepintaJa();
  QImage img(g->size(), QImage::Format_RGB32);
  // A QImage made from a size starts with undefined pixels, so it is filled before the chart is
  // rendered on it.
  img.fill(Qt::white);
  QPainter p(&img);
  g->render(&p);
  return img;
}

// Points of a series whose X, truncated toward zero, equals k: the run of sorted X values inside
// k's interval, found by binary search (series of the window keep their X in order).
std::pair<std::size_t, std::size_t> Faixa(const std::vector<double> &x, double k)
{
  // k > 0: [k, k + 1); k < 0: (k - 1, k]; k = 0: (-1, 1).
  const auto a = k > 0 ? std::lower_bound(x.begin(), x.end(), k) : std::upper_bound(x.begin(), x.end(), k - 1);
  // The search for the end starts at a, so the run can be empty but never reversed. With X = 1.5,
  // 2.0, 2.7, 3.0 and k = 2, a stops at index 1 and b at index 3, giving the half-open run {1, 3}.
  // With X = -3, -2.5, -2, -1.5 and k = -2 the result is also {1, 3}, because -3 belongs to the
  // next interval.
  const auto b = k < 0 ? std::upper_bound(a, x.end(), k) : std::lower_bound(a, x.end(), k + 1);
  return {static_cast<std::size_t>(a - x.begin()), static_cast<std::size_t>(b - x.begin())};
}

} // namespace

// ---- Menus made here ------------------------------------------------------------------------------

void TwVSIM::CriaMenuSerie()
{
  ppmSerie = Cria<QMenu>(this, "ppmSerie");
  mnuRenomearSerie = Cria<QAction>(ppmSerie, "mnuRenomearSerie", QStringLiteral("Re&nomear Série"));
  mnuRemoverSerie = Cria<QAction>(ppmSerie, "mnuRemoverSerie", QStringLiteral("&Excluir Série"));
  ppmSerie->addAction(mnuRenomearSerie);
  ppmSerie->addAction(mnuRemoverSerie);
  ppmSerie->addSeparator();
  mnuCorSerie = Cria<QMenu>(ppmSerie, "mnuCorSerie", QStringLiteral("Cor"));
  ppmSerie->addMenu(mnuCorSerie);
  // Builds one submenu of exclusive choices. The items carry the addresses of the window's action
  // members, so each new action is stored straight into its member.
  auto radios = [this](QMenu *&menu, const char *nome, const QString &texto,
                       std::initializer_list<std::tuple<QAction **, const char *, const char *>> itens) {
    menu = Cria<QMenu>(ppmSerie, nome, texto);
    ppmSerie->addMenu(menu);
    // An action group is exclusive by default: checking one item unchecks the others, which
    // ppmSerieOpen relies on.
    auto *grupo = new QActionGroup(menu);
    // Tags count 1, 2, 3 in list order and are what EspessuraSerie and TracadoSerie receive, so
    // reordering the lists below changes what the items do.
    int tag = 1;
    for (auto [a, n, t] : itens) {
      *a = Cria<QAction>(menu, n, QString::fromUtf8(t));
      (*a)->setCheckable(true);
      (*a)->setData(tag++);
      grupo->addAction(*a);
      menu->addAction(*a);
    }
  };
  radios(mnuEspessuraSerie, "mnuEspessuraSerie", QStringLiteral("Espessura"),
         {{&mnuEspessuraFina, "mnuEspessuraFina", "Fina"},
          {&mnuEspessuraMedia, "mnuEspessuraMedia", "Média"},
          {&mnuEspessuraGrossa, "mnuEspessuraGrossa", "Grossa"}});
  // Only a starting state; ppmSerieOpen moves the mark to the series' own width before the menu is
  // used.
  mnuEspessuraMedia->setChecked(true);
  radios(mnuTracadoSerie, "mnuTracadoSerie", QStringLiteral("Traçado"),
         {{&mnuTracadoSolido, "mnuTracadoSolido", "Sólido"},
          {&mnuTracadoTracejado, "mnuTracadoTracejado", "Tracejado"},
          {&mnuTracadoPontilhado, "mnuTracadoPontilhado", "Pontilhado"}});
  mnuTracadoSolido->setChecked(true);
}

// Connects actions and buttons to the commands, so the controls and both popup menus must exist
// before it runs. Main menu and tool bar act on the selected chart, ppmChart items on graficoMenu.
// The lambdas capture the window and read those pointers when triggered, so a change of layout
// needs no reconnecting.
void TwVSIM::LigaComandos()
{
  auto liga = [this](QAction *a, auto f) { connect(a, &QAction::triggered, this, f); };
  auto botao = [this](QToolButton *b, auto f) { connect(b, &QToolButton::clicked, this, f); };
  liga(mnuSalvarMedidores, [this] { SalvaMedidores(); });
  liga(ppmiSalvarMedidores, [this] { SalvaMedidores(); });
  botao(tbSalvarMedidores, [this] { SalvaMedidores(); });
  liga(mnuSalvarDados, [this] { SalvaDadosGrafico(janela_.selecionado); });
  liga(ppmiSalvarDados, [this] { SalvaDadosGrafico(graficoMenu); });
  botao(tbSalvarDadosGrafico, [this] { SalvaDadosGrafico(janela_.selecionado); });
  liga(mnuSalvarImagem, [this] { SalvaImagem(janela_.selecionado); });
  liga(ppmiSalvarImagem, [this] { SalvaImagem(graficoMenu); });
  botao(tbSalvarImagem, [this] { SalvaImagem(janela_.selecionado); });
  liga(ppmiCopiarImagem, [this] { CopiaImagem(graficoMenu); });
  liga(ppmiOpcoesdoGrafico, [this] { OpcoesGrafico(graficoMenu); });
  liga(mnuAumentarZoom2, [this] { AumentaZoomGraficos(); });
  liga(mnuReduzirZoom2, [this] { ReduzZoomGraficos(); });
  liga(mnuRestaurarZoom2, [this] { RestauraZoomGraficos(); });
  botao(tbMaisZoom, [this] { AumentaZoomGraficos(); });
  botao(tbMenosZoom, [this] { ReduzZoomGraficos(); });
  botao(tbRestaurarZoom, [this] { RestauraZoom(janela_.selecionado); });
  liga(ppmiRestaurarZoom, [this] {
    if (graficoMenu)
      RestauraZoom(graficoMenu);
  });
  // A checkable action toggles before it emits triggered, so isChecked already gives the new
  // state.
  liga(mnuSincChart, [this] { sincronizaGraficos = mnuSincChart->isChecked(); });
  liga(mnuAumentarFonte, [this] { PassoFonte(passoFonteMenu); });
  liga(mnuReduzirFonte, [this] { PassoFonte(-passoFonteMenu); });
  // Going back to the base size also brings escalaFonte back to 1, since TamanhoFonte derives the
  // scale from the size (16 / 16).
  liga(mnuRestaurarFonte, [this] { TamanhoFonte(tamanhoFonteBase); });
  liga(mnuEixoCima, [this] { DeslocaEixoDireito(10); });
  liga(mnuEixoBaixo, [this] { DeslocaEixoDireito(-10); });
  for (QAction *a : {mnuAddCurvaSoma, mnuAddCurvaDif, mnuAddInvertida, mnuAddCurvaGanho, mnuAddCurvaMultiplo,
                     mnuAddCurvaNormal, mnuAddRVertical, mnuAddRHorizontal, mnuAddCurvaGenerica})
    connect(a, &QAction::triggered, this, [this, a] { AdicionaCurva(a->data().toInt()); });
  connect(mnuArquivo, &QMenu::aboutToShow, this, &TwVSIM::mnuArquivoClick);
  connect(mnuExibir, &QMenu::aboutToShow, this, &TwVSIM::mnuExibirClick);
  connect(mnuCurvas, &QMenu::aboutToShow, this, &TwVSIM::mnuCurvasClick);
  liga(mnuRenomearSerie, [this] { RenomeiaSerie(serieMenu_); });
  liga(mnuRemoverSerie, [this] { RemoveSerie(serieMenu_); });
  for (QAction *a : {mnuEspessuraFina, mnuEspessuraMedia, mnuEspessuraGrossa})
    connect(a, &QAction::triggered, this, [this, a] { EspessuraSerie(serieMenu_, a->data().toInt()); });
  for (QAction *a : {mnuTracadoSolido, mnuTracadoTracejado, mnuTracadoPontilhado})
    connect(a, &QAction::triggered, this, [this, a] { TracadoSerie(serieMenu_, a->data().toInt()); });
  // The submenus refresh their marks each time they open, so a width or line style changed
  // meanwhile is shown correctly.
  connect(mnuEspessuraSerie, &QMenu::aboutToShow, this, &TwVSIM::ppmSerieOpen);
  connect(mnuTracadoSerie, &QMenu::aboutToShow, this, &TwVSIM::ppmSerieOpen);
}

// ---- Enabling -------------------------------------------------------------------------------------

void TwVSIM::HabilitaComandos()
{
  // Axis index 0 is the left axis and 1 the right one. Saving data or an image needs a series on
  // the selected chart, saving the meters needs only a filled tree, and the axis shifts need a
  // series on the right axis.
  const TGrafico *g = janela_.selecionado;
  const bool temSeries = g && g->NumSeries() > 0;
  mnuSalvarDados->setEnabled(temSeries);
  mnuSalvarImagem->setEnabled(temSeries);
  mnuSalvarMedidores->setEnabled(arvore_->rowCount() > 0);
  const bool direito = g && ContaSeriesEixo(g, 1) > 0;
  mnuEixoCima->setEnabled(direito);
  mnuEixoBaixo->setEnabled(direito);
}

void TwVSIM::mnuArquivoClick() { AtualizaBotoes(); }

void TwVSIM::mnuExibirClick() { AtualizaBotoes(); }

void TwVSIM::ppmChartPopup()
{
  if (!graficoMenu)
    return;
  // Opening the popup also selects its chart, so whatever works on the selected chart from here on
  // agrees with the chart under the menu.
  SelecionaGrafico(janela_, graficoMenu);
  const bool temSeries = graficoMenu->NumSeries() > 0;
  ppmiSalvarDados->setEnabled(temSeries);
  ppmiCopiarImagem->setEnabled(temSeries);
  ppmiSalvarImagem->setEnabled(temSeries);
  ppmiSalvarMedidores->setEnabled(arvore_->rowCount() > 0);
  AtualizaBotoes();
}

void TwVSIM::mnuCurvasClick()
{
  const TGrafico *g = janela_.selecionado;
  const bool ha = g && TemposRegistrados.n > 0;
  // Without a selected chart or recorded times the counts stay at zero, which disables the items
  // below without further tests.
  const int n = ha ? g->NumSeries() : 0, l = ha ? ContaSeriesEixo(g, 0) : 0, r = ha ? ContaSeriesEixo(g, 1) : 0;
  for (QAction *a : {mnuAddRVertical, mnuAddRHorizontal, mnuAddInvertida, mnuAddCurvaGanho, mnuAddCurvaMultiplo,
                     mnuAddCurvaNormal})
    a->setEnabled(n > 0);
  // Sum and difference need two series on the same axis: two on the left enable them, one on each
  // side (l = 1, r = 1) does not, although n is 2.
  mnuAddCurvaSoma->setEnabled(l > 1 || r > 1);
  mnuAddCurvaDif->setEnabled(l > 1 || r > 1);
  mnuAddCurvaGenerica->setEnabled(ha);
  // Kinds that define no curve stay out of reach.
  mnuAddCurvaNormal->setEnabled(false);
  // These assignments have to stay after the general rules above, whose results they replace.
  mnuAddCurvaGenerica->setEnabled(false);
}

// ---- Keys and wheel -------------------------------------------------------------------------------

bool TwVSIM::eventFilter(QObject *o, QEvent *e)
{
  const QEvent::Type t = e->type();
  // The filter is installed on the application and meets every event of the program, so the types
  // it does not handle leave here first.
  if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::Wheel &&
      t != QEvent::DragLeave)
    return DialogoBase::eventFilter(o, e);
  // Events of other windows, including dialogs opened from this one, pass through untouched, so
  // typing in a prompt does not trigger chart commands.
  if (!o->isWidgetType() || static_cast<QWidget *>(o)->window() != this)
    return false;
  switch (t) {
  case QEvent::ShortcutOverride: {
    // The keypad's keys are not the main row's shortcuts: the key press comes here instead.
    auto *k = static_cast<QKeyEvent *>(e);
    // Keypad and Shift are masked out before the comparison; with Ctrl or Alt still present the
    // key keeps its normal shortcut meaning.
    const Qt::KeyboardModifiers m = k->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // With Num Lock off the keypad's 0 and decimal keys report Insert and Delete, hence those
    // entries beside the digits and signs.
    static const int teclas[] = {Qt::Key_0, Qt::Key_Insert, Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Period,
                                 Qt::Key_Comma, Qt::Key_Delete, Qt::Key_Equal};
    if ((k->modifiers() & Qt::KeypadModifier) && m == Qt::NoModifier &&
        std::find(std::begin(teclas), std::end(teclas), k->key()) != std::end(teclas)) {
      // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary KeyPress instead
      // of matching it to a shortcut; that press then reaches TeclaPressionada.
      e->accept();
      return true;
    }
    return false;
  }
  case QEvent::KeyPress:
    // A true result stops the event here, so the focused widget does not receive a key the window
    // has used.
    return TeclaPressionada(static_cast<QKeyEvent *>(e));
  case QEvent::KeyRelease:
    ModificadoresTeclas(static_cast<QKeyEvent *>(e)->modifiers());
    return false;
  case QEvent::Wheel:
    // The tree scrolls by itself.
    if (o == TreeMEDC || o == TreeMEDC->viewport())
      return false;
    return Roda(static_cast<QWheelEvent *>(e));
  // Only DragLeave gets this far, because the test at the top let no other type through.
  default:
    if (TGrafico *g = GraficoDe(o))
      ChartDragLeave(g);
    return false;
  }
}

void TwVSIM::ModificadoresTeclas(Qt::KeyboardModifiers m)
{
  teclaShift = m & Qt::ShiftModifier;
  teclaCtrl = m & Qt::ControlModifier;
  teclaAlt = m & Qt::AltModifier;
}

bool TwVSIM::TeclaPressionada(QKeyEvent *e)
{
  // The flags come first: the branches below read teclaShift, teclaCtrl and teclaAlt, not the
  // event.
  ModificadoresTeclas(e->modifiers());
  TGrafico *g = janela_.selecionado;
  const bool teclado = e->modifiers() & Qt::KeypadModifier;
  const int k = e->key();
  bool usada = true;
  if (teclaCtrl && (k == Qt::Key_Tab || k == Qt::Key_Backtab)) {
    // Shift+Tab usually arrives as Key_Backtab rather than Key_Tab with Shift, so either form
    // steps backwards.
    if (teclaShift || k == Qt::Key_Backtab)
      GraficoAnterior(janela_);
    else
      ProximoGrafico(janela_);
  } else if (teclaCtrl && !teclaAlt && (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down)) {
    // Shift makes the scroll step ten times larger. Left and down are negative, right and up
    // positive.
    const int s = teclaShift ? 10 : 1;
    if (g)
      RolaEixos(g, k == Qt::Key_Left ? -s : k == Qt::Key_Right ? s : 0,
                k == Qt::Key_Up ? s : k == Qt::Key_Down ? -s : 0);
  } else if (teclaCtrl || teclaAlt) {
    // Any other combination with Ctrl or Alt stops here, so that Ctrl+Delete, for example, does
    // not fall into the plain Delete branch and empty the chart.
    usada = false;
  } else if (k == Qt::Key_Delete || (teclado && (k == Qt::Key_Period || k == Qt::Key_Comma))) {
    LimpaGrafico(g);
  } else if (teclado && (k == Qt::Key_0 || k == Qt::Key_Insert)) {
    if (g)
      RestauraZoom(g);
  } else if ((teclado && k == Qt::Key_Plus) || k == Qt::Key_Equal) {
    if (g)
      AumentaZoom(g);
  } else if (k == Qt::Key_Minus) {
    if (g)
      ReduzZoom(g);
  } else {
    usada = false;
  }
  AtualizaBotoes();
  return usada;
}

bool TwVSIM::Roda(QWheelEvent *e)
{
  const QPoint a = e->angleDelta();
  const int d = a.y() != 0 ? a.y() : a.x();   // Alt may turn the wheel sideways
  TGrafico *g = janela_.selecionado;
  if (d == 0 || !g)
    return false;
  ModificadoresTeclas(e->modifiers());
  // Turning the wheel forward gives s = -1. The zoom factor is then 0.9, or 0.75 with Shift;
  // backwards it is 1.1 or 1.25.
  const int s = d > 0 ? -1 : 1;
  if (!teclaCtrl && !teclaAlt) {
    ZoomCentral(g, 1.0f + (teclaShift ? 0.25f : 0.1f) * static_cast<float>(s));
    return true;
  }
  bool usada = false;
  // Ctrl and Alt are tested separately: with both held, one turn changes the fonts and shifts the
  // right axis. Ctrl counts as handled even when PassoFonte refuses the size.
  if (teclaCtrl) {
    PassoFonte(static_cast<float>(s) * passoFonteRoda);
    usada = true;
  }
  if (teclaAlt && g->EixoVisivel(Eixo::Direito) && TemSerieEixo(g, 1)) {
    DeslocaEixo(g, 1, s * (teclaShift ? 10 : 2));
    usada = true;
  }
  return usada;
}

// ---- Mouse on a chart -----------------------------------------------------------------------------

TGrafico *TwVSIM::GraficoDe(QObject *o) const
{
  // Mouse, wheel and drag events reach a chart through its viewport, so both objects have to
  // identify it.
  for (TGrafico *g : janela_.graficos)
    if (o == g || o == g->viewport())
      return g;
  return nullptr;
}

QMimeData *TwVSIM::MimeGrafico(TGrafico *g) const
{
  auto *d = new QMimeData;
  // The payload is the window's address in decimal, a space and the chart's position in the list.
  // The position is meaningful only while the list of charts stays as it is.
  d->setData(QString::fromLatin1(TipoMimeGrafico), QByteArray::number(reinterpret_cast<quintptr>(this)) + ' ' +
                                                     QByteArray::number(janela_.graficos.indexOf(g)));
  return d;
}

TGrafico *TwVSIM::GraficoDoMime(const QMimeData *d) const
{
  if (!d)
    return nullptr;
  const QList<QByteArray> partes = d->data(QString::fromLatin1(TipoMimeGrafico)).split(' ');
  bool ok1 = false, ok2 = false;
  // Data without this format does not split into two parts and is refused here. The address must
  // match because a chart position says nothing in another window.
  if (partes.size() != 2 || partes[0].toULongLong(&ok1) != reinterpret_cast<quintptr>(this))
    return nullptr;
  const int i = partes[1].toInt(&ok2);
  // value() gives null for a position outside the list, including the -1 that MimeGrafico writes
  // for a chart that is not in it.
  return ok1 && ok2 ? janela_.graficos.value(i) : nullptr;
}

void TwVSIM::ChartMouseMove(TGrafico *g, QMouseEvent *e)
{
  if (!g)
    return;
  ModificadoresTeclas(e->modifiers());
  const QPoint pos = e->position().toPoint();
  // A chart drag needs Ctrl, the left button still down, a press recorded on this same chart and a
  // movement of at least the platform's drag distance, so a shaky click does not start one.
  if (teclaCtrl && graficoPressionado_ == g && (e->buttons() & Qt::LeftButton) &&
      (pos - pontoPressionado_).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before exec, which runs its own event loop until the drop; a further mouse move must
    // not start a second drag.
    graficoPressionado_ = nullptr;
    auto *drag = new QDrag(g);
    drag->setMimeData(MimeGrafico(g));
    // True only while exec runs. DesenhaDica reads it to tell a dragged chart from dragged meters.
    arrastoGrafico = true;
    drag->exec(Qt::CopyAction);
    arrastoGrafico = false;
    g->DefineZoomPermitido(true);
    return;
  }
  // Zooming by mouse is off while Ctrl is held, since the same gesture then drags the chart.
  g->DefineZoomPermitido(!teclaCtrl);

  // The pointer's Y is read on the left axis when that axis has series, otherwise on the right
  // one, and is compared with the samples in that scale.
  const bool esquerdo = TemSerieEixo(g, 0);
  const double x = g->ValorDoPixel(Eixo::Inferior, pos.x());
  const double y = g->ValorDoPixel(esquerdo ? Eixo::Esquerdo : Eixo::Direito, pos.y());
  const double kx = std::trunc(x);
  TSerie *notada = nullptr;
  // A series is noted when a sample shares the pointer's truncated X and lies within 0.05 of its
  // Y: pointer (2.4, 1.02) matches sample (2.9, 1.00) but not (3.0, 1.00). The break leaves only
  // the sample loop, so among several matches the last series wins.
  for (TSerie *s : g->Series()) {
    const auto [a, b] = Faixa(s->X(), kx);
    for (std::size_t i = a; i < b; ++i)
      if (std::abs(s->Y()[i] - y) < 0.05 && std::trunc(s->X()[i]) == kx) {
        notada = s;
        break;
      }
  }
  const Limites l = LimitesAtuais(g);
  // The read-out appears strictly inside the current axis limits; elsewhere both panels are
  // cleared so that no old value remains.
  if (x > l.tmin && x < l.tmax && y > l.ymin && y < l.ymax) {
    paineis_[0]->setText(notada && notada->Visivel() ? notada->Titulo() : QString());
    paineis_[2]->setText("(X,Y) = ( " + QString::number(x, 'f', 3) + " , " + QString::number(y, 'f', 3) + " )");
  } else {
    paineis_[0]->clear();
    paineis_[2]->clear();
  }
}

void TwVSIM::ChartMouseLeave(TGrafico *g)
{
  arrastoSobreGrafico = false;
  // Leaving with Ctrl held would otherwise keep the zoom switched off by ChartMouseMove.
  if (g)
    g->DefineZoomPermitido(true);
}

void TwVSIM::RenomeiaEm(TGrafico *g, QPoint p)
{
  if (!g)
    return;
  // One hit test serves twice: it picks the prompt and its initial text, and after Ok it picks
  // what receives the new text.
  const TGrafico::Acerto a = g->ParteEm(p);
  QString rotulo, valor;
  switch (a.parte) {
  case TGrafico::Parte::Titulo:
    rotulo = QStringLiteral("Renomear Grafico");
    valor = g->Titulo();
    break;
  case TGrafico::Parte::TituloEixo:
    rotulo = a.eixo == Eixo::Esquerdo  ? QStringLiteral("Renomear eixo vertical esquerdo")
             : a.eixo == Eixo::Direito ? QStringLiteral("Renomear eixo vertical direito")
                                       : QStringLiteral("Renomear eixo horizontal");
    valor = g->TituloEixo(a.eixo);
    break;
  case TGrafico::Parte::SimboloLegenda:
    rotulo = QStringLiteral("Renomear Legenda");
    // A legend entry shows its series' title, so renaming it renames the series.
    valor = a.serie->Titulo();
    break;
  default:
    RestauraZoom(g);
    return;
  }
  if (!Renomeia(this, rotulo, valor))
    return;
  if (a.parte == TGrafico::Parte::Titulo)
    g->DefineTitulo(valor);
  else if (a.parte == TGrafico::Parte::TituloEixo)
    g->DefineTituloEixo(a.eixo, valor);
  else
    a.serie->DefineTitulo(valor);
  g->Repinta();
}

bool TwVSIM::DesenhaDica(TGrafico *g, QPainter &p)
{
  // Only the chart under the drag draws the hint, and only while a drag of meters or of a chart is
  // marked as running.
  if (g != alvoArrasto_ || !arrastoSobreGrafico || (!arrastoGrafico && !arrastoArvore))
    return false;
  const int w = g->width(), h = g->height();
  QRect r(0, 0, w, h - 1);
  QString texto = QStringLiteral("Copiar series do grafico");
  if (!arrastoGrafico) {
    if (!doisEixos)
      texto = QStringLiteral("Plotar grafico");
    else if (eixoDireitoAlvo) {
      // With two axes the hint covers the half that stands for the target axis: on a chart 800
      // pixels wide the right half starts at 400.
      r = QRect(QPoint(w / 2, 0), QPoint(w, h - 1));
      texto = QStringLiteral("Plotar no eixo direito");
    } else {
      r = QRect(QPoint(0, 0), QPoint(w / 2, h - 1));
      texto = QStringLiteral("Plotar no eixo esquerdo");
    }
  }
  p.save();
  // Clipping is lifted so the hint can cover titles and axes as well as the plot area; restore()
  // brings the previous clip back.
  p.setClipping(false);
  p.fillRect(r, corDica);
  DesenhaTexto(p, texto, r, true, Qt::white, p.pen().color(), 14);
  p.restore();
  return arrastoGrafico;
}

void TwVSIM::ChartClickSeries(TSerie *s, QMouseEvent *e)
{
  if (s && e->button() == Qt::RightButton)
    AbreMenuSerie(s, e->globalPosition().toPoint());
}

// ---- Zoom, fonts, axis shift ----------------------------------------------------------------------

QList<TGrafico *> TwVSIM::GraficosDoZoom() const
{
  // The result is an empty list when no chart is selected, so the zoom commands can loop over it
  // without a null test.
  if (sincronizaGraficos && janela_.graficos.size() > 1)
    return janela_.graficos;
  return janela_.selecionado ? QList<TGrafico *>{janela_.selecionado} : QList<TGrafico *>{};
}

void TwVSIM::AumentaZoomGraficos()
{
  for (TGrafico *g : GraficosDoZoom())
    AumentaZoom(g);
}

void TwVSIM::ReduzZoomGraficos()
{
  for (TGrafico *g : GraficosDoZoom())
    ReduzZoom(g);
}

void TwVSIM::RestauraZoomGraficos()
{
  for (TGrafico *g : GraficosDoZoom())
    RestauraZoom(g);
}

void TwVSIM::PassoFonte(float passo)
{
  // The size is rounded up: from scale 1.0 a step of 0.1 gives 17.6 and so 18, a step of -0.1
  // gives 14.4 and so 15. Two menu steps of 0.5 would give 24 and then 32, and the second is
  // refused because it exceeds 26.
  const int tamanho = static_cast<int>(std::ceil(static_cast<float>(tamanhoFonteBase) * (escalaFonte + passo)));
  if (tamanho < fonteMinima || tamanho > fonteMaxima)
    return;
  for (TGrafico *g : janela_.graficos)
    AjustaFontes(g, tamanho, tamanho - 2);
  // The scale moves only with an accepted size, so repeated steps at a limit do not pile up and
  // have to be undone.
  escalaFonte += passo;
}

void TwVSIM::TamanhoFonte(int tamanho)
{
  if (tamanho < fonteMinima || tamanho > fonteMaxima)
    return;
  for (TGrafico *g : janela_.graficos)
    AjustaFontes(g, tamanho, tamanho - 2);
  // Keeps later steps continuing from this size: 20 over a base of 16 sets the scale to 1.25.
  escalaFonte = static_cast<float>(tamanho) / static_cast<float>(tamanhoFonteBase);
}

void TwVSIM::DeslocaEixoDireito(int pixels)
{
  if (janela_.selecionado)
    DeslocaEixo(janela_.selecionado, 1, pixels);
}

// ---- Series menu ----------------------------------------------------------------------------------

void TwVSIM::AbreMenuSerie(TSerie *s, const QPoint &global)
{
  // Set before ppmSerieOpen, which reads it to place the marks. The menu's commands act on this
  // pointer too.
  serieMenu_ = s;
  ppmSerieOpen();
  ppmSerie->exec(global);
}

void TwVSIM::ppmSerieOpen()
{
  if (!serieMenu_)
    return;
  const int w = serieMenu_->Largura();
  // A width outside 1 to 3 has no item, so the previous mark stays.
  if (w >= 1 && w <= 3)
    (w == 1 ? mnuEspessuraFina : w == 2 ? mnuEspessuraMedia : mnuEspessuraGrossa)->setChecked(true);
  // setChecked emits toggled but not triggered, so placing a mark here does not call
  // EspessuraSerie or TracadoSerie.
  const Qt::PenStyle e = serieMenu_->Estilo();
  if (e == Qt::SolidLine)
    mnuTracadoSolido->setChecked(true);
  else if (e == Qt::DashLine)
    mnuTracadoTracejado->setChecked(true);
  else if (e == Qt::DotLine)
    mnuTracadoPontilhado->setChecked(true);
}

void TwVSIM::RenomeiaSerie(TSerie *s)
{
  if (!s)
    return;
  QString valor = s->Titulo();
  if (!Renomeia(this, QStringLiteral("Renomear serie"), valor))
    return;
  s->DefineTitulo(valor);
  if (s->Grafico())
    s->Grafico()->Repinta();
}

void TwVSIM::RemoveSerie(TSerie *s)
{
  if (!s || !s->Grafico())
    return;
  // The chart is taken from the series before Retira, since the steps after the removal need it
  // and no longer use s.
  TGrafico *g = s->Grafico();
  g->Retira(s);
  // A null serieMenu_ makes later commands of the series menu return at once instead of reaching a
  // removed series.
  if (serieMenu_ == s)
    serieMenu_ = nullptr;
  AjustaEixosVerticais(g);
  if (g->NumSeries() == 0) {
    ReiniciaGrafico(g);
    AtualizaBotoes();
  }
  g->Repinta();
}

void TwVSIM::EspessuraSerie(TSerie *s, int tag)
{
  // Tags 2 and 3 are used directly as the line width; any other value falls back to 1.
  if (s)
    s->DefineLargura(tag == 2 || tag == 3 ? tag : 1);
}

void TwVSIM::TracadoSerie(TSerie *s, int tag)
{
  if (s)
    s->DefineEstilo(tag == 2 ? Qt::DashLine : tag == 3 ? Qt::DotLine : Qt::SolidLine);
}

void TwVSIM::PintaSerie(TSerie *s, const QColor &cor)
{
  if (s)
    s->DefineCor(cor);
}

void TwVSIM::MaisCores(TSerie *s)
{
  if (!s)
    return;
  QColor cor = s->Cor();
  // A cancelled choice leaves the series' colour as it was.
  if (EscolheCor(this, cor))
    s->DefineCor(cor);
  if (s->Grafico())
    s->Grafico()->Repinta();
}

// ---- Images and tables ----------------------------------------------------------------------------

void TwVSIM::CopiaImagem(TGrafico *g)
{
  if (!g)
    return;
  QApplication::clipboard()->setImage(Imagem(g));
  g->Repinta();
}

void TwVSIM::SalvaImagem(TGrafico *g)
{
  if (!g)
    return;
  PedidoArquivo p;
  if (!PedeArquivo(p, QStringLiteral("Salvar Imagem"), QStringLiteral("Windows Bitmap (*.bmp )|*.bmp"),
                   QStringLiteral("bmp"), PrimeiraLinha(g->Titulo())))
    return;
  // The chart is rendered only once the path is confirmed. save() reports failure by returning
  // false, which becomes a message naming the file.
  if (!Imagem(g).save(p.nome, "BMP"))
    MsgErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(p.nome));
  g->Repinta();
}

void TwVSIM::SalvaDadosGrafico(TGrafico *g)
{
  if (!g)
    return;
  // Vertical lines are not data.
  GraficoInstantaneo foto = InstantaneoGrafico(g->chart());
  // Runs from the last series to the first, so an erase does not shift positions still to be
  // visited: with vertical lines at 1 and 3, 3 goes first and 1 is still valid. Position i in the
  // snapshot is taken as the same series as position i on the chart.
  for (int i = g->NumSeries() - 1; i >= 0; --i)
    if (g->Serie(i)->TipoSerie() == TSerie::Vertical && i < static_cast<int>(foto.series.size()))
      foto.series.erase(foto.series.begin() + i);
  // Checked after the removal, so a chart holding nothing but vertical lines also ends with this
  // message.
  if (foto.series.empty()) {
    MsgErroId(1601);
    return;
  }
  const QString titulo = PrimeiraLinha(g->Titulo());
  PedidoArquivo p;
  if (!PedeArquivo(p, QStringLiteral("Exportar Medidores do Grafico"), Exportar::Filtro(), QStringLiteral("txt"), titulo))
    return;
  try {
    Exportar e(foto);
    e.Salva(p.nome, Exportar::FormatoDoFiltro(p.indiceFiltro), titulo);
  } catch (const ErroExportar &x) {
    MsgErro(x.Texto());
  }
}

void TwVSIM::SalvaMedidores()
{
  // Both checks come before the file dialog, so the user is not asked for a path when there is
  // nothing to write.
  if (arvore_->rowCount() == 0) {
    MsgErroId(1602);
    return;
  }
  if (TemposRegistrados.n == 0) {
    MsgErroId(1603);
    return;
  }
  PedidoArquivo p;
  if (!PedeArquivo(p, QStringLiteral("Exportar Todos os Medidores"), Exportar::Filtro(), QStringLiteral("txt"),
                   QStringLiteral("Medidores")))
    return;
  // The exporter reads a tree of island, group and meter items.
  QTreeWidget copia;
  // Copies exactly three levels, island, group and meter, in the order the window shows them. Each
  // item is created with its parent, so copia owns them all and frees them when the function ends.
  for (int a = 0; a < arvore_->rowCount(); ++a) {
    const QModelIndex ilha = arvore_->index(a, 0);
    auto *i = new QTreeWidgetItem(&copia, {arvore_->Texto(ilha)});
    for (int b = 0; b < arvore_->rowCount(ilha); ++b) {
      const QModelIndex grupo = arvore_->index(b, 0, ilha);
      auto *gi = new QTreeWidgetItem(i, {arvore_->Texto(grupo)});
      for (int c = 0; c < arvore_->rowCount(grupo); ++c) {
        const QModelIndex no = arvore_->index(c, 0, grupo);
        auto *mi = new QTreeWidgetItem(gi, {arvore_->Texto(no)});
        mi->setData(0, Qt::UserRole, VarianteObjeto(arvore_->Medidor(no)));
      }
    }
  }
  try {
    // The exporter is given the address of copia, which therefore has to stay alive until Salva
    // has finished.
    Exportar e(&copia, TemposRegistrados);
    e.Salva(p.nome, Exportar::FormatoDoFiltro(p.indiceFiltro), QStringLiteral("Medidores do Veltrazon"));
  } catch (const ErroExportar &x) {
    MsgErro(x.Texto());
  }
}

// ---- Dialogs --------------------------------------------------------------------------------------

void TwVSIM::OpcoesGrafico(TGrafico *g)
{
  if (!g)
    return;
  TwVSIMCONF dlg(this, g);
  dlg.exec();
}

void TwVSIM::AdicionaCurva(int tipo)
{
  TGrafico *g = janela_.selecionado;
  // Kinds outside 0 to 6 are turned away before a dialog is built.
  if (!g || tipo < 0 || tipo > 6)
    return;
  TwVSIM_CURVAS dlg(this, CorSerie(janela_.paleta, g), tipo);
  dlg.exec();
  // The dialog may have changed what the chart holds, so the state of the buttons is refreshed
  // once it closes.
  AtualizaBotoes();
}
