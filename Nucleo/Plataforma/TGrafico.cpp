/*
 * Draws line and point charts with Qt Charts, keeping the full data of each series here and giving
 * Qt a thinned copy that suits the plot's width. Changes to data or limits mark state stale and
 * lead to Atualiza, which fits automatic axes, sets Qt's ranges, lays the chart out and then runs
 * Afina and Envia on each series. Limits live in eixos_, and Mostrado turns them into the range
 * that ticks, pixels and thinning share. Titles and legend are painted here: Disposicao reserves
 * their margins, Calcula places them for drawing and hit tests.
 */
#include "Nucleo/Plataforma/TGrafico.h"

#include "Nucleo/Plataforma/Grafico.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QTimer>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <tuple>
#include <cmath>
#include <limits>

// ---- The QChart: also the snapshot source of the table exporter ------------------------------

class TGrafico::Carta : public QChart, public FonteGrafico
{
public:
  explicit Carta(TGrafico *g) : grafico(g) {}
  // The data is asked of each TSerie and not of the Qt series, which hold just the thinned points.
  // The boolean of each entry is true for a series on the left axis.
  GraficoInstantaneo Instantaneo() const override
  {
    GraficoInstantaneo r;
    r.tituloX = grafico->TituloEixo(Eixo::Inferior);
    r.tituloEsquerdo = grafico->TituloEixo(Eixo::Esquerdo);
    r.tituloDireito = grafico->TituloEixo(Eixo::Direito);
    for (const TSerie *s : grafico->Series())
      r.series.push_back({s->Titulo(), s->objectName(), s->EixoVertical() == Eixo::Esquerdo, s->X(), s->Y()});
    return r;
  }
  TGrafico *grafico;
};

// A layer painted by a function over the whole chart, at a given depth among Qt Charts' items
// (plot background 0, shades 1, grid 2, axes 3, series 4 and up).
class TGrafico::Camada : public QGraphicsItem
{
public:
  // As a child item of the chart, the layer is deleted with it and paints in chart coordinates,
  // the same ones plotArea() and Calcula use.
  Camada(QChart *c, qreal z, std::function<void(QPainter &)> f) : QGraphicsItem(c), carta(c), pinta(std::move(f))
  {
    setZValue(z);
  }
  // Follows the chart's present size, so a layer may paint anywhere on the chart; clipping to the
  // plot is left to the painting function.
  QRectF boundingRect() const override { return QRectF(QPointF(0, 0), carta->size()); }
  void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override { pinta(*p); }
  QChart *carta;
  std::function<void(QPainter &)> pinta;
};

namespace {

constexpr double tolerancia0 = 0.0;
constexpr int larguraPadrao = 600;  // plot width assumed before the chart is laid out
constexpr int folga = 4;            // pixels around the chart's own texts

// The image is 9 pixels a side, the marker size the TSerie constructor sets; change both together
// or the cross no longer fits its marker. The strokes run from 1 to 7, which leaves a pixel of
// border for thicker pens.
QImage CruzDiagonal(const QColor &cor, int largura)
{
  constexpr int lado = 9;
  QImage img(lado, lado, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(cor, largura));
  p.drawLine(1, 1, lado - 2, lado - 2);
  p.drawLine(1, lado - 2, lado - 2, 1);
  return img;
}

// Projects p on the segment and measures to the nearest point of it. With a = (0,0) and b =
// (10,0), p = (5,3) gives t = 0.5 and distance 3; p = (13,4) gives t = 1.3, clamped to 1, and
// distance 5 to the end b.
double DistanciaSegmento(QPointF p, QPointF a, QPointF b)
{
  const QPointF d = b - a;
  const double l2 = d.x() * d.x() + d.y() * d.y();
  // Two equal points have no direction to project on: t stays 0 and the result is the distance to
  // a.
  double t = l2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const QPointF q = a + t * d - p;
  return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

} // namespace

// ---- TSerie ------------------------------------------------------------------------------------

TSerie::TSerie(TGrafico *g, Tipo t) : QObject(g), grafico_(g), tipo_(t)
{
  if (t == Pontos) {
    auto *s = new QScatterSeries(this);
    s->setMarkerSize(9);
    qt_ = s;
  } else {
    qt_ = new QLineSeries(this);
  }
  cursor_ = Qt::ArrowCursor;
}

// Membership in series_ is the test, since grafico_ is already set on a series made but not added
// and stays set after Retira.
bool TSerie::NoGrafico() const { return grafico_ && grafico_->series_.contains(const_cast<TSerie *>(this)); }

QString TSerie::Titulo() const { return qt_->name(); }

void TSerie::DefineTitulo(const QString &t)
{
  qt_->setName(t);
  // The legend's size depends on the names, so the margins are worked out again.
  if (grafico_)
    grafico_->Disposicao();
}

void TSerie::DefineCor(const QColor &c)
{
  cor_ = c;
  Caneta();
}

void TSerie::DefineLargura(int w)
{
  largura_ = w;
  Caneta();
}

void TSerie::DefineEstilo(Qt::PenStyle e)
{
  estilo_ = e;
  Caneta();
}

// Carries colour, width and style over to the Qt series. Points have no line to style, so for them
// the width goes into a newly drawn cross image and the pen style has no effect.
void TSerie::Caneta()
{
  if (tipo_ == Pontos) {
    auto *s = static_cast<QScatterSeries *>(qt_);
    s->setColor(cor_);
    s->setLightMarker(CruzDiagonal(cor_, largura_));
    return;
  }
  QPen p(cor_, largura_, estilo_);
  p.setCapStyle(Qt::FlatCap);
  qt_->setPen(p);
  qt_->setColor(cor_);
  if (grafico_)
    grafico_->update();
}

// A hidden series stays in series_: it keeps its legend entry, drawn faded, and still counts when
// automatic axes are fitted.
void TSerie::DefineVisivel(bool v)
{
  visivel_ = v;
  qt_->setVisible(v);
  if (grafico_)
    grafico_->Disposicao();
}

// Moves the series between the left and right axes; the bottom axis is refused because every
// series is attached to it already. A series outside the chart just records the choice, which
// LigaSerie applies later.
void TSerie::DefineEixoVertical(Eixo e)
{
  if (e == Eixo::Inferior || e == eixo_)
    return;
  const bool ligada = NoGrafico();
  // The detach has to come before eixo_ changes, while eixo_ still names the axis the series is
  // attached to.
  if (ligada)
    qt_->detachAxis(grafico_->qtEixos_[static_cast<int>(eixo_)]);
  eixo_ = e;
  if (ligada) {
    qt_->attachAxis(grafico_->qtEixos_[static_cast<int>(eixo_)]);
    // Both are needed: automatic limits of the two axes may change, and the right axis title takes
    // margin only while some series uses that axis.
    grafico_->PedeAtualizacao();
    grafico_->Disposicao();
  }
}

void TSerie::Adiciona(double x, double y) { Acrescenta(&x, &y, 1); }

// Appends n points, extending the summaries and the data limits for the new ones only, so adding
// to a long series costs by what is added and not by its length. x_ and y_ grow together and keep
// equal lengths.
void TSerie::Acrescenta(const double *x, const double *y, std::size_t n)
{
  if (n == 0)
    return;
  const std::size_t desde = x_.size();
  x_.insert(x_.end(), x, x + n);
  y_.insert(y_.end(), y, y + n);
  Estende(desde);
  Alterada();
}

// Resets everything derived from the data along with the data. Clearing valido_ matters most: it
// stops Afina from extending a thinned copy whose stored indices point into the points removed
// here.
void TSerie::Limpa()
{
  x_.clear();
  y_.clear();
  niveis_.clear();
  temX_ = temY_ = false;
  ordenado_ = true;
  valido_ = false;
  Alterada();
}

namespace {

// Points per run at the lowest summary level, and runs of one level per run of the next: level 0
// covers runs of 8 points, level 1 of 64, level 2 of 512.
constexpr std::size_t ramos = 8;

// Candidate c against the current extreme k: smaller (larger) wins, of equal values the earlier;
// NaN never wins and a NaN k is never displaced, as in a scan that keeps the first of the range.
bool MelhorMin(const std::vector<double> &y, std::size_t c, std::size_t k)
{
  return y[c] < y[k] || (y[c] == y[k] && c < k);
}
bool MelhorMax(const std::vector<double> &y, std::size_t c, std::size_t k)
{
  return y[c] > y[k] || (y[c] == y[k] && c < k);
}
// The same for building a summary, where NaN gives way to any number.
bool ResumoMin(const std::vector<double> &y, std::size_t c, std::size_t k)
{
  return (std::isnan(y[k]) && !std::isnan(y[c])) || y[c] < y[k];
}
bool ResumoMax(const std::vector<double> &y, std::size_t c, std::size_t k)
{
  return (std::isnan(y[k]) && !std::isnan(y[c])) || y[c] > y[k];
}

} // namespace

// Brings the summaries, the order flag and the data limits up to date for the points from desde
// on. It relies on all earlier points having been through here, in order.
void TSerie::Estende(std::size_t desde)
{
  // Summaries: a point joins the entry of its run at every level. Level L appears with the
  // first point past its first run's first part, starting from that part's summary below.
  for (std::size_t i = desde; i < y_.size(); ++i) {
    std::size_t tamanho = ramos;
    // A level is touched only once the data goes past one run of the level below: point 1 opens
    // level 0, point 8 opens level 1, point 64 opens level 2.
    for (std::size_t L = 0; i >= tamanho / ramos; ++L, tamanho *= ramos) {
      if (L == niveis_.size()) {
        // The new level's first run must also cover the points before i. At i = 8 the entry 0 of
        // level 0 already sums up points 0 to 7, so its indices are taken over instead of scanning
        // again.
        const std::size_t c0 = L == 0 ? 0 : niveis_[L - 1].min[0], c1 = L == 0 ? 0 : niveis_[L - 1].max[0];
        niveis_.push_back({{c0}, {c1}});
      }
      Nivel &nv = niveis_[L];
      const std::size_t k = i / tamanho;
      // Points arrive in order, so a run number equal to the size means the first point of a new
      // run. At level 0 point 17 falls in run 2, opened by point 16.
      if (k == nv.min.size()) {
        nv.min.push_back(i);
        nv.max.push_back(i);
      } else {
        if (ResumoMin(y_, i, nv.min[k]))
          nv.min[k] = i;
        if (ResumoMax(y_, i, nv.max[k]))
          nv.max[k] = i;
      }
    }
  }
  for (std::size_t i = desde; i < x_.size(); ++i) {
    const double x = x_[i], y = y_[i];
    // Written as a negation so that a NaN x also counts as out of order. Afina searches by
    // bisection only while ordenado_ holds; a single x smaller than the one before it turns
    // thinning off until Limpa.
    if (i > 0 && !(x >= x_[i - 1]))
      ordenado_ = false;
    // NaN is left out of the limits, so one missing value does not spoil an automatic axis. temX_
    // and temY_ stay false while there is no number to fit.
    if (!std::isnan(x)) {
      minX_ = temX_ ? std::min(minX_, x) : x;
      maxX_ = temX_ ? std::max(maxX_, x) : x;
      temX_ = true;
    }
    if (!std::isnan(y)) {
      minY_ = temY_ ? std::min(minY_, y) : y;
      maxY_ = temY_ ? std::max(maxY_, y) : y;
      temY_ = true;
    }
  }
}

// Marks the points Qt holds as stale. With repintaAuto_ off nothing is scheduled, and the change
// shows at the next update asked for by other means.
void TSerie::Alterada()
{
  sujo_ = true;
  if (grafico_ && repintaAuto_ && NoGrafico())
    grafico_->PedeAtualizacao();
}

// Returns the indices, not the values, of the smallest and largest y in [i, j), which must hold at
// least point i. For i = 4, j = 30 it looks at points 5 to 7 and 24 to 29 singly and takes 8 to 23
// from two level 0 entries: 11 looks instead of 25.
std::pair<std::size_t, std::size_t> TSerie::Extremos(std::size_t i, std::size_t j) const
{
  std::size_t mn = i, mx = i;
  auto junta = [&](std::size_t cmin, std::size_t cmax) {
    if (MelhorMin(y_, cmin, mn))
      mn = cmin;
    if (MelhorMax(y_, cmax, mx))
      mx = cmax;
  };
  // Bottom-up over [lo, hi): whole runs of the level where aligned, single units at the edges.
  std::size_t lo = i + 1, hi = j, unidade = 1;
  for (std::size_t L = 0; lo < hi; ++L) {
    const std::size_t acima = unidade * ramos;
    // Climb only if the level exists and at least one whole, aligned run of it lies between lo and
    // hi. Otherwise the rest is finished in the present unit, which ends the loop.
    const bool sobe = L < niveis_.size() && (lo + acima - 1) / acima * acima < hi / acima * acima;
    const std::size_t ate = sobe ? (lo + acima - 1) / acima * acima : hi;
    const std::size_t desde = sobe ? hi / acima * acima : hi;
    for (; lo < ate; lo += unidade) {
      if (unidade == 1)
        junta(lo, lo);
      else
        junta(niveis_[L - 1].min[lo / unidade], niveis_[L - 1].max[lo / unidade]);
    }
    for (std::size_t h = desde; h < hi; h += unidade) {
      if (unidade == 1)
        junta(h, h);
      else
        junta(niveis_[L - 1].min[h / unidade], niveis_[L - 1].max[h / unidade]);
    }
    // The right edge has been dealt with and lo has reached its own boundary, so what remains is a
    // whole number of larger runs.
    hi = desde;
    unidade = acima;
  }
  return {mn, mx};
}

// Fills desenho_ with what is worth drawing between a and b on a plot largura pixels wide. The
// range comes from Mostrado, so on a logarithmic axis a and b are exponents. Each bucket keeps its
// first, lowest, highest and last point, so peaks survive however many points share a column.
void TSerie::Afina(double a, double b, int largura, bool log)
{
  const std::size_t n = x_.size();
  const bool mesmo = valido_ && a == a_ && b == b_ && largura == largura0_ && log == log0_;
  // Same view and nothing changed since the last Envia: the points Qt has still hold.
  if (mesmo && !sujo_)
    return;
  const int nb = std::max(1, largura / 2);
  // The most that thinning can give: four points for each bucket of two columns, plus one beyond
  // each edge. A width of 600 makes 300 buckets and 1202 points, so a series no longer than that
  // is sent whole.
  const std::size_t orcamento = 2 * static_cast<std::size_t>(largura) + 2;
  auto ponto = [this](std::size_t i) { return QPointF(x_[i], y_[i]); };
  a_ = a, b_ = b, largura0_ = largura, log0_ = log, valido_ = true, sujo_ = true;

  // Cases where buckets do not apply: points of one column not adjacent in the data, too few
  // points to gain anything, an empty range, or a logarithm of zero or less. With sorted data,
  // testing x_[0] covers all points.
  if (tipo_ == Vertical || !ordenado_ || n <= orcamento || !(b > a) || (log && n && x_[0] <= 0)) {
    desenho_.clear();
    desenho_.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
      desenho_.append(ponto(i));
    afinados_ = n;
    // No open bucket to resume, so the next call starts afresh even if the view is the same.
    balde_ = -1;
    return;
  }

  const double xa = log ? std::pow(10.0, a) : a, xb = log ? std::pow(10.0, b) : b;
  const double db = (b - a) / nb;
  std::size_t i;
  // Only points were appended since the last call with this view, so the buckets before the last
  // one stand as they are.
  if (mesmo && balde_ >= 0 && afinados_ <= n) {
    afinados_ = n;
    // The point beyond the right edge is already there, and with x sorted the appended ones lie no
    // further left: nothing visible changes.
    if (temDepois_)
      return;
    // New points may still fall in the last bucket, so its points are dropped and it is worked out
    // again from its first one.
    desenho_.resize(antesBalde_);
    i = inicioBalde_;
  } else {
    desenho_.clear();
    i = static_cast<std::size_t>(std::lower_bound(x_.begin(), x_.end(), xa) - x_.begin());
    // The last point left of the view is kept so that the line enters from the edge and does not
    // start at the first visible point.
    if (i > 0)
      desenho_.append(ponto(i - 1));
    temDepois_ = false;
  }

  // Buckets of two pixel columns: first, smallest, largest and last point, in data order.
  long long atual = -1;
  std::size_t f = 0, mn = 0, mx = 0, l = 0;
  auto fecha = [&] {
    if (atual < 0)
      return;
    // The four indices are put back in data order and repeats dropped: first 10, lowest 14,
    // highest 12 and last 14 give points 10, 12 and 14.
    std::size_t ind[4] = {f, mn, mx, l};
    std::sort(ind, ind + 4);
    for (int k = 0; k < 4; ++k)
      if (k == 0 || ind[k] != ind[k - 1])
        desenho_.append(ponto(ind[k]));
  };
  auto balde = [&](std::size_t k) {
    const double u = log ? std::log10(x_[k]) : x_[k];
    // For a = 0, b = 100 and 300 buckets, x = 10.5 falls in bucket 31. The clamp puts x equal to
    // b, which would give 300, in bucket 299.
    return std::clamp(static_cast<long long>(std::floor((u - a) / db)), 0LL, nb - 1LL);
  };
  // Bucket by bucket: its end by bisection (x is sorted, the bucket number grows with it), its
  // extremes from the summaries.
  while (i < n) {
    // One point past the right edge lets the line leave the view; the ones after it cannot be
    // seen.
    if (x_[i] > xb) {
      desenho_.append(ponto(i));
      temDepois_ = true;
      break;
    }
    const long long bk = balde(i);
    std::size_t lo = i + 1, hi = n;
    // Finds the end of the bucket without visiting its points, which together with Extremos keeps
    // the cost tied to the plot's width rather than to the number of points.
    while (lo < hi) {
      const std::size_t m = lo + (hi - lo) / 2;
      if (x_[m] <= xb && balde(m) == bk)
        lo = m + 1;
      else
        hi = m;
    }
    // Where this bucket starts in desenho_ and in the data, for the next call to resume from if it
    // proves to be the last.
    antesBalde_ = desenho_.size();
    inicioBalde_ = i;
    atual = bk;
    f = i;
    l = lo - 1;
    std::tie(mn, mx) = Extremos(i, lo);
    fecha();
    i = lo;
  }
  balde_ = atual;
  afinados_ = n;
}

// Hands the points over in a single replace, so Qt recomputes the series once. Afina must run
// first, since desenho_ is sent as it stands.
void TSerie::Envia()
{
  if (!sujo_)
    return;
  qt_->replace(desenho_);
  sujo_ = false;
}

// ---- TGrafico ----------------------------------------------------------------------------------

const QList<QColor> &TGrafico::Paleta()
{
  static const QList<QColor> p = {
      QColor(79, 129, 189), QColor(192, 80, 77),   QColor(155, 129, 89), QColor(128, 100, 162),
      QColor(75, 172, 198), QColor(247, 150, 70),  QColor(49, 182, 253), QColor(69, 132, 211),
      QColor(91, 208, 120), QColor(165, 208, 40),  QColor(245, 192, 64), QColor(5, 224, 219),
      QColor(126, 107, 201), QColor(240, 173, 0),  QColor(230, 108, 125), QColor(107, 183, 109),
      QColor(232, 134, 81), QColor(192, 72, 71),   QColor(104, 0, 0)};
  return p;
}

// The order counts: aparencia_ is filled before CriaEixo, which styles each axis from it, and the
// axes and layers exist before AplicaAparencia and Disposicao use them.
TGrafico::TGrafico(QWidget *pai) : QChartView(pai)
{
  carta_ = new Carta(this);
  setChart(carta_);
  setFrameShape(QFrame::NoFrame);
  setRubberBand(QChartView::NoRubberBand);
  setRenderHint(QPainter::Antialiasing, false);
  setAcceptDrops(true);
  setMouseTracking(true);
  carta_->legend()->hide();
  carta_->layout()->setContentsMargins(0, 0, 0, 0);
  carta_->setBackgroundRoundness(0);
  carta_->setPlotAreaBackgroundVisible(true);

  const QFont f = QApplication::font();
  QFont negrito = f;
  negrito.setBold(true);
  aparencia_.fundo = Qt::white;
  aparencia_.fundoPlot = Qt::white;
  aparencia_.fonteTitulo = negrito;
  aparencia_.fonteSubtitulo = aparencia_.fonteRodape = aparencia_.fonteLegenda = f;
  aparencia_.corTitulo = Qt::black;
  aparencia_.borda = QPen(QColor(Qt::white), 2);
  aparencia_.margens = QMargins(folga, folga, folga, folga);
  for (EstiloEixo &e : aparencia_.eixos) {
    e.fonteTitulo = e.fonteRotulos = f;
    e.corTitulo = e.corRotulos = Qt::black;
    e.linha = QPen(Qt::black, 1);
    e.grade = QPen(QColor(200, 200, 200), 1, Qt::DotLine);
    e.gradeMenor = QPen(QColor(230, 230, 230), 1, Qt::DotLine);
  }
  aparencia_.eixos[static_cast<int>(Eixo::Direito)].gradeVisivel = false;   // one grid across the plot

  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    CriaEixo(e);
  // This is only the wish to see the right axis; AplicaEixo still hides it until a series uses it.
  Estado(Eixo::Direito).visivel = true;

  // A hook painted clipped to the plot rectangle.
  auto gancho = [this](std::function<void(QPainter &, const QRectF &)> Manipuladores::*m) {
    // The handler is looked up at each paint, so one set or replaced later takes effect with no
    // further call. The painter is saved and restored, so its pen or clip does not leak into other
    // items.
    return [this, m](QPainter &p) {
      if (const auto &f = manipuladores.*m) {
        Remete r(this);
        p.save();
        p.setClipRect(carta_->plotArea());
        f(p, carta_->plotArea());
        p.restore();
      }
    };
  };
  // Depth 2.5 puts this hook over the grid but under the axes and the series; 50 and 51 put the
  // other hook and then the texts above them all.
  sob_ = new Camada(carta_, 2.5, gancho(&Manipuladores::antesSeries));
  sobre_ = new Camada(carta_, 50, gancho(&Manipuladores::aposSeries));
  textos_ = new Camada(carta_, 51, [this](QPainter &p) { DesenhaTextos(p); });

  // Thinning depends on the plot's width, so every thinned copy is dropped. Disposicao can lead
  // back here by setting margins, but it does not read the plot area, so a second pass sets the
  // same margins and it settles.
  connect(carta_, &QChart::plotAreaChanged, this, [this] {
    for (TSerie *s : series_)
      s->valido_ = false;
    PedeAtualizacao();
    Disposicao();
  });
  AplicaAparencia();
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    AplicaEixo(e);
}

// Drops the handlers first, so none of them is called while the base classes and child objects are
// being destroyed.
TGrafico::~TGrafico() { manipuladores = {}; }

// ---- Series ------------------------------------------------------------------------------------

TSerie *TGrafico::CriaSerie(TSerie::Tipo tipo)
{
  // Series made but not yet added count as the chart's, so a batch made first gets distinct colours.
  const QList<TSerie *> minhas = findChildren<TSerie *>(Qt::FindDirectChildrenOnly);
  // minhas was gathered before this line, so the new series does not take part in its own colour
  // choice.
  auto *s = new TSerie(this, tipo);
  // Stands when every palette colour is in use; from then on new series share the first one.
  QColor cor = Paleta().front();
  for (const QColor &c : Paleta())
    if (std::none_of(minhas.begin(), minhas.end(), [&](TSerie *t) { return t->Cor() == c; })) {
      cor = c;
      break;
    }
  s->cor_ = cor;
  s->Caneta();
  return s;
}

// Puts a series in the chart and makes the chart its parent. One that belongs to another chart is
// taken out of it first, because a Qt series can be in one chart at a time. Null and repeated
// calls do nothing.
void TGrafico::Adiciona(TSerie *s)
{
  if (!s || series_.contains(s))
    return;
  if (s->grafico_ && s->grafico_ != this)
    s->grafico_->Retira(s);
  s->grafico_ = this;
  s->setParent(this);
  series_.append(s);
  LigaSerie(s);
}

void TGrafico::LigaSerie(TSerie *s)
{
  // The series must be in the chart before its axes are attached. From here the chart owns qt_,
  // until Retira takes it back.
  carta_->addSeries(s->qt_);
  s->qt_->attachAxis(qtEixos_[0]);
  s->qt_->attachAxis(qtEixos_[static_cast<int>(s->eixo_)]);
  s->qt_->setVisible(s->visivel_);
  s->Caneta();
  // The view may have changed while the series was outside, or it may come from another chart, so
  // it is thinned and sent anew.
  s->valido_ = false;
  s->sujo_ = true;
  PedeAtualizacao();
  Disposicao();
}

// Takes the series out without destroying it: data, colour and axis are kept, and Adiciona can
// bring it back.
void TGrafico::Retira(TSerie *s)
{
  if (!s || !series_.removeOne(s))
    return;
  carta_->removeSeries(s->qt_);
  // removeSeries leaves qt_ to the caller; with s as its parent again it is deleted along with s.
  s->qt_->setParent(s);
  PedeAtualizacao();
  Disposicao();
}

// Also deletes a series that was made here but never added, for which Retira does nothing. The
// pointer is invalid afterwards.
void TGrafico::Destroi(TSerie *s)
{
  if (!s || s->grafico_ != this)
    return;
  Retira(s);
  delete s;
}

// Destroys the series that are in the chart; those made but not added remain. The loop ends
// because Adiciona made this chart the grafico_ of every entry, so each Destroi removes one.
void TGrafico::DestroiSeries()
{
  while (!series_.isEmpty())
    Destroi(series_.front());
}

// The bottom axis serves every series, whatever vertical axis each one has.
QList<TSerie *> TGrafico::SeriesDoEixo(Eixo e) const
{
  if (e == Eixo::Inferior)
    return series_;
  QList<TSerie *> r;
  for (TSerie *s : series_)
    if (s->EixoVertical() == e)
      r.append(s);
  return r;
}

// ---- Texts -------------------------------------------------------------------------------------

void TGrafico::DefineTitulo(const QString &t)
{
  titulo_ = t;
  Disposicao();
}

void TGrafico::DefineSubtitulo(const QString &t)
{
  subtitulo_ = t;
  Disposicao();
}

void TGrafico::DefineRodape(const QString &t)
{
  rodape_ = t;
  Disposicao();
}

QString TGrafico::TituloEixo(Eixo e) const { return Estado(e).titulo; }

void TGrafico::DefineTituloEixo(Eixo e, const QString &t)
{
  Estado(e).titulo = t;
  qtEixos_[static_cast<int>(e)]->setTitleText(t);
  Disposicao();
}

void TGrafico::DefineLegendaVisivel(bool v)
{
  aparencia_.legenda = v;
  Disposicao();
}

// ---- Axes --------------------------------------------------------------------------------------

void TGrafico::CriaEixo(Eixo e)
{
  // Also replaces an existing axis: a linear and a logarithmic axis are different Qt classes, so
  // changing scale means a new object. The range is not set here; callers follow with AplicaEixo.
  const int k = static_cast<int>(e);
  QAbstractAxis *velho = qtEixos_[k];
  QAbstractAxis *novo;
  if (Estado(e).log) {
    auto *a = new QLogValueAxis;
    a->setBase(10);
    a->setLabelFormat("%g");
    novo = a;
  } else {
    novo = new QValueAxis;
  }
  novo->setTitleText(Estado(e).titulo);
  novo->setTitleVisible(false);
  const Qt::Alignment lado = e == Eixo::Inferior ? Qt::AlignBottom : e == Eixo::Esquerdo ? Qt::AlignLeft : Qt::AlignRight;
  if (velho) {
    // The old axis is detached from the series before it goes, and since removeAxis hands it back
    // to the caller, it is deleted here.
    for (TSerie *s : series_)
      s->qt_->detachAxis(velho);
    carta_->removeAxis(velho);
    delete velho;
  }
  carta_->addAxis(novo, lado);
  qtEixos_[k] = novo;
  // Attached after addAxis, as the axis has to be in the chart first. On the first calls, from the
  // constructor, there are no series yet.
  for (TSerie *s : series_)
    if (e == Eixo::Inferior || s->EixoVertical() == e)
      s->qt_->attachAxis(novo);
  AplicaEstiloEixo(e);
}

QAbstractAxis *TGrafico::EixoQt(Eixo e) const { return qtEixos_[static_cast<int>(e)]; }
double TGrafico::Minimo(Eixo e) const { return Estado(e).min; }
double TGrafico::Maximo(Eixo e) const { return Estado(e).max; }
bool TGrafico::Automatico(Eixo e) const { return Estado(e).automatico; }
bool TGrafico::Logaritmico(Eixo e) const { return Estado(e).log; }
bool TGrafico::EixoVisivel(Eixo e) const { return Estado(e).visivel; }
int TGrafico::DeslocamentoMinimo(Eixo e) const { return Estado(e).dMin; }
int TGrafico::DeslocamentoMaximo(Eixo e) const { return Estado(e).dMax; }

// Fixes the limits and ends automatic fitting for this axis. On a logarithmic axis both must be
// positive, because MostradoProprio takes their logarithms.
void TGrafico::DefineLimites(Eixo e, double min, double max)
{
  EstadoEixo &s = Estado(e);
  s.min = min;
  s.max = max;
  s.automatico = false;
  AplicaEixo(e);
  PedeAtualizacao();
}

// Turning it off keeps the limits of the last fit, since Atualiza stores them in the same min and
// max.
void TGrafico::DefineAutomatico(Eixo e, bool a)
{
  Estado(e).automatico = a;
  PedeAtualizacao();
}

void TGrafico::DefineLogaritmico(Eixo e, bool l)
{
  EstadoEixo &s = Estado(e);
  if (s.log == l)
    return;
  s.log = l;
  // A logarithmic axis cannot start at zero or below. The top is kept if positive and three
  // decades are shown beneath it: -5 to 200 becomes 0.2 to 200.
  if (l && !(s.min > 0)) {
    s.max = s.max > 0 ? s.max : 1.0;
    s.min = s.max / 1000;
  }
  CriaEixo(e);
  AplicaEixo(e);
  for (TSerie *t : series_)
    t->valido_ = false;
  PedeAtualizacao();
}

void TGrafico::DefineEixoVisivel(Eixo e, bool v)
{
  Estado(e).visivel = v;
  AplicaEixo(e);
  Disposicao();
}

void TGrafico::DefineDeslocamentos(Eixo e, int minimo, int maximo)
{
  EstadoEixo &s = Estado(e);
  s.dMin = minimo;
  s.dMax = maximo;
  AplicaEixo(e);
  PedeAtualizacao();
}

// Shifts the axis by delta only if some series has data beyond the limit on that side, and tells
// whether it did. With limits 0 to 10, data up to 25 and steps of 5 it scrolls three times, to 15
// to 25, and then returns false. Scrolling also turns automatic fitting off, through
// DefineLimites.
bool TGrafico::Rola(Eixo e, double delta)
{
  if (delta == 0)
    return false;
  const bool x = e == Eixo::Inferior;
  bool alem = false;
  for (TSerie *s : SeriesDoEixo(e)) {
    if (!s->Conta())
      continue;
    if (delta > 0 && (x ? s->MaxX() : s->MaxY()) > Maximo(e))
      alem = true;
    if (delta < 0 && (x ? s->MinX() : s->MinY()) < Minimo(e))
      alem = true;
  }
  if (!alem)
    return false;
  DefineLimites(e, Minimo(e) + delta, Maximo(e) + delta);
  return true;
}

void TGrafico::DefineEscalaIgual(bool e)
{
  if (escalaIgual_ == e)
    return;
  escalaIgual_ = e;
  for (TSerie *s : series_)
    s->valido_ = false;
  for (Eixo x : {Eixo::Inferior, Eixo::Esquerdo})
    AplicaEixo(x);
  PedeAtualizacao();
}

// The range really shown, in exponents on a logarithmic axis. With equal scale on, the bottom or
// left axis with fewer units per pixel widens about its middle: on a plot of 600 by 300 with x 0
// to 600 and y 0 to 100, x has 1 unit per pixel, so y becomes -100 to 200. The stored limits do
// not change.
std::pair<double, double> TGrafico::Mostrado(Eixo e) const
{
  const auto proprio = MostradoProprio(e);
  if (!escalaIgual_ || e == Eixo::Direito || Estado(Eixo::Inferior).log || Estado(Eixo::Esquerdo).log)
    return proprio;
  const QRectF r = carta_->plotArea();
  // Before the first layout the plot has no size to compare.
  if (r.width() <= 0 || r.height() <= 0)
    return proprio;
  // Units per pixel of each axis; the one with fewer widens to the other's.
  const auto [x0, x1] = MostradoProprio(Eixo::Inferior);
  const auto [y0, y1] = MostradoProprio(Eixo::Esquerdo);
  const double kx = (x1 - x0) / r.width(), ky = (y1 - y0) / r.height();
  const double k = std::max(kx, ky);
  const double comprimento = e == Eixo::Inferior ? r.width() : r.height();
  if (!std::isfinite(k) || !(k > 0) || (e == Eixo::Inferior ? kx : ky) >= k)
    return proprio;
  const double meio = (proprio.first + proprio.second) / 2, metade = k * comprimento / 2;
  return {meio - metade, meio + metade};
}

// The limits with dMin and dMax pixels of slack added at the ends. For 0 to 100 on 520 pixels with
// 10 at each end, 500 pixels carry the range, a pixel is worth 0.2 and the result is -2 to 102.
std::pair<double, double> TGrafico::MostradoProprio(Eixo e) const
{
  const EstadoEixo &s = Estado(e);
  const double lo = s.log ? std::log10(s.min) : s.min, hi = s.log ? std::log10(s.max) : s.max;
  const QRectF r = carta_->plotArea();
  const double comprimento = e == Eixo::Inferior ? r.width() : r.height();
  if ((s.dMin == 0 && s.dMax == 0) || comprimento <= 0)
    return {lo, hi};
  // Slack wider than the plot would leave nothing or less to divide by.
  const double util = std::max(1.0, comprimento - s.dMin - s.dMax);
  const double k = (hi - lo) / util;
  return {lo - s.dMin * k, hi + s.dMax * k};
}

// Mostrado as Qt wants it: real values also on a logarithmic axis, and the upper end above the
// lower.
std::pair<double, double> TGrafico::FaixaQt(Eixo e) const
{
  auto [lo, hi] = Mostrado(e);
  if (Estado(e).log) {
    lo = std::pow(10.0, lo);
    hi = std::pow(10.0, hi);
  }
  if (!(lo < hi))  // Qt refuses an empty range: show a sliver around it
    hi = lo + std::max(std::abs(lo) * 1e-9, 1e-12);
  return {lo, hi};
}

// Carries the stored limits, the tick spacing and the visibility over to the Qt axis. It must
// follow any change of limits, slack, scale or visibility, since Qt does not read eixos_.
void TGrafico::AplicaEixo(Eixo e)
{
  QAbstractAxis *a = qtEixos_[static_cast<int>(e)];
  const auto [lo, hi] = FaixaQt(e);
  // A new range under the old tick interval could ask Qt for labels by the thousand (a range of
  // degrees after one of per unit): fixed ticks while the range changes.
  if (auto *v = qobject_cast<QValueAxis *>(a))
    v->setTickType(QValueAxis::TicksFixed);
  a->setRange(lo, hi);
  if (auto *v = qobject_cast<QValueAxis *>(a)) {
    // Ticks on round values (1, 2 or 5 times a power of ten, about five of them), labelled with
    // the decimals the step needs, unless the axis has a format of its own.
    const double bruto = (hi - lo) / 5;
    // Traced for 0 to 0.9: the raw step is 0.18, the power 0.1 and their ratio 1.8, so the step is
    // 0.2 and the labels get one decimal.
    const double pot = std::pow(10.0, std::floor(std::log10(bruto)));
    const double passo = (bruto / pot < 1.5 ? 1 : bruto / pot < 3.5 ? 2 : bruto / pot < 7.5 ? 5 : 10) * pot;
    if (std::isfinite(passo) && passo > 0) {
      v->setTickType(QValueAxis::TicksDynamic);
      // Ticks fall on multiples of the step, so they stay on round values when the axis scrolls.
      v->setTickAnchor(0);
      v->setTickInterval(passo);
      // The 1e-9 keeps a step such as 0.01, whose logarithm may come out a hair under -2, from
      // getting a third decimal.
      if (aparencia_.eixos[static_cast<int>(e)].formato.isEmpty())
        v->setLabelFormat(QString("%.%1f").arg(std::max(0, static_cast<int>(-std::floor(std::log10(passo) + 1e-9)))));
    }
  }
  // The right axis takes no room while no series is attached to it.
  const bool visivel = Estado(e).visivel && (e != Eixo::Direito || !SeriesDoEixo(e).isEmpty());
  a->setVisible(visivel);
}

// ---- Pixels ------------------------------------------------------------------------------------

QRectF TGrafico::RetanguloPlot() const { return carta_->mapRectToScene(carta_->plotArea()); }

// Interpolates within the shown range, so slack and equal scale are taken into account. With the
// plot from pixel 50 to 550, pixel 300 is halfway: 5 on an axis of 0 to 10, about 31.6 on a
// logarithmic one of 1 to 1000. Pixels are scene coordinates, and a pixel outside the plot
// extrapolates.
double TGrafico::ValorDoPixel(Eixo e, double pixel) const
{
  const QRectF r = RetanguloPlot();
  const auto [a, b] = Mostrado(e);
  double f;
  if (e == Eixo::Inferior)
    f = r.width() > 0 ? (pixel - r.left()) / r.width() : 0.0;
  else
    f = r.height() > 0 ? (r.bottom() - pixel) / r.height() : 0.0;
  const double v = a + f * (b - a);
  return Estado(e).log ? std::pow(10.0, v) : v;
}

// The inverse of ValorDoPixel, so both must change together. Pixels grow downwards, which is why
// vertical axes count from the bottom.
double TGrafico::PixelDoValor(Eixo e, double valor) const
{
  const QRectF r = RetanguloPlot();
  const auto [a, b] = Mostrado(e);
  const double u = Estado(e).log ? std::log10(valor) : valor;
  const double f = b != a ? (u - a) / (b - a) : 0.0;
  return e == Eixo::Inferior ? r.left() + f * r.width() : r.bottom() - f * r.height();
}

double TGrafico::ComprimentoPixels(Eixo e, double v0, double v1) const
{
  return std::abs(PixelDoValor(e, v1) - PixelDoValor(e, v0));
}

// ---- Zoom --------------------------------------------------------------------------------------

void TGrafico::ZoomRetangulo(const QRectF &px)
{
  // Saved at the first zoom only: after several zooms in a row, DesfazZoom goes back to the view
  // before all of them.
  if (!zoom_) {
    zoom_ = std::make_unique<Zoom>();
    zoom_->antes = eixos_;
  }
  // All the values are read before any limit is set, because each DefineLimites changes the range
  // that ValorDoPixel converts with.
  const double x0 = ValorDoPixel(Eixo::Inferior, px.left()), x1 = ValorDoPixel(Eixo::Inferior, px.right());
  double y[2][2];
  for (int k = 0; k < 2; ++k) {
    const Eixo e = k ? Eixo::Direito : Eixo::Esquerdo;
    y[k][0] = ValorDoPixel(e, px.bottom());
    y[k][1] = ValorDoPixel(e, px.top());
  }
  DefineLimites(Eixo::Inferior, std::min(x0, x1), std::max(x0, x1));
  DefineLimites(Eixo::Esquerdo, std::min(y[0][0], y[0][1]), std::max(y[0][0], y[0][1]));
  DefineLimites(Eixo::Direito, std::min(y[1][0], y[1][1]), std::max(y[1][0], y[1][1]));
  Repinta();
}

// Restores limits and automatic fitting alone, so a title, scale or visibility changed during the
// zoom is kept. Without a zoom it does nothing.
void TGrafico::DesfazZoom()
{
  if (!zoom_)
    return;
  for (int k = 0; k < 3; ++k) {
    eixos_[k].min = zoom_->antes[k].min;
    eixos_[k].max = zoom_->antes[k].max;
    eixos_[k].automatico = zoom_->antes[k].automatico;
  }
  zoom_.reset();
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    AplicaEixo(e);
  Repinta();
}

// ---- Appearance --------------------------------------------------------------------------------

void TGrafico::DefineAparencia(const Aparencia &a)
{
  aparencia_ = a;
  AplicaAparencia();
}

void TGrafico::AplicaAparencia()
{
  carta_->setBackgroundBrush(aparencia_.fundo);
  carta_->setBackgroundPen(aparencia_.borda);
  carta_->setPlotAreaBackgroundBrush(aparencia_.fundoPlot);
  setCursor(aparencia_.cursor);
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    AplicaEstiloEixo(e);
  Disposicao();
}

// Applies fonts, colours, pens and the label format. Qt's own axis title stays hidden because
// DesenhaTextos draws it. On a linear axis with no format of its own the label format is left to
// AplicaEixo, which derives it from the step.
void TGrafico::AplicaEstiloEixo(Eixo e)
{
  const EstiloEixo &st = aparencia_.eixos[static_cast<int>(e)];
  QAbstractAxis *a = qtEixos_[static_cast<int>(e)];
  a->setLabelsFont(st.fonteRotulos);
  a->setLabelsColor(st.corRotulos);
  a->setLinePen(st.linha);
  a->setGridLinePen(st.grade);
  a->setMinorGridLinePen(st.gradeMenor);
  a->setGridLineVisible(st.gradeVisivel);
  a->setMinorGridLineVisible(st.gradeMenorVisivel);
  a->setTitleVisible(false);
  if (auto *v = qobject_cast<QValueAxis *>(a)) {
    v->setMinorTickCount(st.marcasMenores);
    if (!st.formato.isEmpty())
      v->setLabelFormat(st.formato);
  } else if (auto *l = qobject_cast<QLogValueAxis *>(a)) {
    l->setMinorTickCount(st.marcasMenores);
    l->setLabelFormat(st.formato.isEmpty() ? QStringLiteral("%g") : st.formato);
  }
}

// Sets n pixels for titles, foot and legend and m pixels for the numbers along the axes.
void TGrafico::DefineTamanhoFontes(int n, int m)
{
  for (QFont *f : {&aparencia_.fonteTitulo, &aparencia_.fonteSubtitulo, &aparencia_.fonteRodape, &aparencia_.fonteLegenda})
    f->setPixelSize(n);
  for (EstiloEixo &e : aparencia_.eixos) {
    e.fonteTitulo.setPixelSize(n);
    e.fonteRotulos.setPixelSize(m);
  }
  AplicaAparencia();
}

void TGrafico::DefineCorBorda(const QColor &c)
{
  aparencia_.borda.setColor(c);
  carta_->setBackgroundPen(aparencia_.borda);
}

// ---- Own texts: title, subtitle, foot, axis titles, legend ------------------------------------

// Margins of the chart: room for the texts the chart draws itself; Qt lays the axes and the plot
// out inside them.
void TGrafico::Disposicao()
{
  const QMargins &m = aparencia_.margens;
  int topo = m.top(), base = m.bottom(), esq = m.left(), dir = m.right();
  // Height of a text with its gap, nothing for an empty one: two lines in a font 15 pixels high
  // take 15 * 2 + 4 = 34. Calcula places the texts by the same measure, so the two must agree or
  // texts run into the plot.
  auto altura = [](const QFont &f, const QString &t) {
    return t.isEmpty() ? 0 : QFontMetrics(f).height() * static_cast<int>(t.count('\n') + 1) + folga;
  };
  topo += altura(aparencia_.fonteTitulo, titulo_) + altura(aparencia_.fonteSubtitulo, subtitulo_);
  base += altura(aparencia_.fonteRodape, rodape_);
  base += altura(aparencia_.eixos[0].fonteTitulo, Estado(Eixo::Inferior).titulo);
  esq += altura(aparencia_.eixos[1].fonteTitulo, Estado(Eixo::Esquerdo).titulo);
  if (!SeriesDoEixo(Eixo::Direito).isEmpty())
    dir += altura(aparencia_.eixos[2].fonteTitulo, Estado(Eixo::Direito).titulo);
  if (aparencia_.legenda && !series_.isEmpty() && aparencia_.posicaoLegenda == PosicaoLegenda::Direita) {
    const QFontMetrics fm(aparencia_.fonteLegenda);
    int w = 0;
    for (TSerie *s : series_)
      w = std::max(w, fm.horizontalAdvance(s->Titulo()));
    // Room for the box that Calcula makes, which is the widest name plus one and a half font
    // heights and three gaps, and for one more gap beside it.
    dir += w + fm.height() * 2 + 3 * folga;
  } else if (aparencia_.legenda && !series_.isEmpty()) {
    // The width is the one Calcula wraps with; a different one could give another number of rows
    // than the margin allows for.
    const int h = static_cast<int>(std::ceil(LinhaLegenda(width() - m.left() - m.right()).back().bottom())) + folga;
    (aparencia_.posicaoLegenda == PosicaoLegenda::Acima ? topo : base) += h;
  }
  carta_->setMargins(QMargins(esq, topo, dir, base));
  textos_->update();
}

std::vector<QRectF> TGrafico::LinhaLegenda(double largura) const
{
  // Items side by side from (0, 0), wrapped at the width; the last entry is the whole box.
  const QFontMetricsF fm(aparencia_.fonteLegenda);
  const double simbolo = fm.height() * 1.5, lh = fm.height();
  std::vector<QRectF> r;
  double x = folga, y = folga, direita = 0;
  for (const TSerie *s : series_) {
    // Symbol, gap, name and two gaps. With a font height of 16 and a name of 60 the item takes 24
    // + 4 + 60 + 8 = 96, so a width of 200 holds two in a row.
    const double w = simbolo + folga + fm.horizontalAdvance(s->Titulo()) + 2 * folga;
    // The first item of a row is placed even if it is wider than the row, so no row stays empty.
    if (x > folga && x + w > largura) {
      x = folga;
      y += lh;
    }
    r.emplace_back(x, y, w, lh);
    x += w;
    direita = std::max(direita, x);
  }
  // Added even when there are no series, so callers can always take back().
  r.emplace_back(0, 0, direita + folga, y + lh + folga);
  return r;
}

// Works out, in chart coordinates, where each text and legend item lies. DesenhaTextos and ParteEm
// both use it, so what is clicked is what was drawn. simbolos and textos are filled in pairs, in
// the order of series_, and share their indices.
TGrafico::Retangulos TGrafico::Calcula() const
{
  Retangulos r;
  const QRectF c(QPointF(0, 0), carta_->size());
  const QRectF plot = carta_->plotArea();
  const QMargins &m = aparencia_.margens;
  auto altura = [](const QFont &f, const QString &t) {
    return t.isEmpty() ? 0.0 : QFontMetrics(f).height() * static_cast<double>(t.count('\n') + 1);
  };
  double y = c.top() + m.top();
  r.titulo = QRectF(c.left(), y, c.width(), altura(aparencia_.fonteTitulo, titulo_));
  y += r.titulo.height() + (titulo_.isEmpty() ? 0 : folga);
  r.subtitulo = QRectF(c.left(), y, c.width(), altura(aparencia_.fonteSubtitulo, subtitulo_));
  const double hr = altura(aparencia_.fonteRodape, rodape_);
  r.rodape = QRectF(c.left(), c.bottom() - m.bottom() - hr, c.width(), hr);
  const double hx = altura(aparencia_.eixos[0].fonteTitulo, Estado(Eixo::Inferior).titulo);
  // Stacked upwards from the bottom margin: the foot, a gap if there is a foot, then the axis
  // title.
  r.tituloEixo[0] = QRectF(plot.left(), r.rodape.top() - (hr > 0 ? folga : 0) - hx, plot.width(), hx);
  const double he = altura(aparencia_.eixos[1].fonteTitulo, Estado(Eixo::Esquerdo).titulo);
  r.tituloEixo[1] = QRectF(c.left() + m.left(), plot.top(), he, plot.height());
  const double hd = SeriesDoEixo(Eixo::Direito).isEmpty() ? 0.0 : altura(aparencia_.eixos[2].fonteTitulo, Estado(Eixo::Direito).titulo);
  double xLegenda = c.right() - m.right();
  if (aparencia_.legenda && !series_.isEmpty() && aparencia_.posicaoLegenda != PosicaoLegenda::Direita) {
    // A row above the plot (under the titles) or below it (the bottom axis title above it).
    std::vector<QRectF> itens = LinhaLegenda(c.width() - m.left() - m.right());
    QRectF caixa = itens.back();
    // The last entry is the box; without it the items match series_ one to one, which the indexing
    // below relies on.
    itens.pop_back();
    const double topo = aparencia_.posicaoLegenda == PosicaoLegenda::Acima
                            ? r.subtitulo.bottom() + (subtitulo_.isEmpty() ? 0 : folga)
                            : r.rodape.top() - (hr > 0 ? folga : 0) - caixa.height();
    const QPointF origem(c.left() + (c.width() - caixa.width()) / 2, topo);
    caixa.moveTopLeft(origem);
    r.legenda = caixa;
    const QFontMetricsF fm(aparencia_.fonteLegenda);
    const double simbolo = fm.height() * 1.5;
    for (std::size_t i = 0; i < itens.size(); ++i) {
      const QRectF it = itens[i].translated(origem);
      r.simbolos.emplace_back(QRectF(it.left(), it.top(), simbolo, it.height()), series_[i]);
      r.textos.emplace_back(QRectF(it.left() + simbolo + folga, it.top(), it.width() - simbolo - 2 * folga, it.height()),
                            series_[i]);
    }
    if (aparencia_.posicaoLegenda == PosicaoLegenda::Abaixo)
      r.tituloEixo[0].moveBottom(caixa.top() - folga);
  } else if (aparencia_.legenda && !series_.isEmpty()) {
    const QFontMetrics fm(aparencia_.fonteLegenda);
    int w = 0;
    for (TSerie *s : series_)
      w = std::max(w, fm.horizontalAdvance(s->Titulo()));
    const double simbolo = fm.height() * 1.5;
    const double lw = w + simbolo + 3 * folga;
    xLegenda -= lw;
    const double lh = fm.height();
    r.legenda = QRectF(xLegenda, plot.top(), lw, lh * series_.size() + 2 * folga);
    double yy = plot.top() + folga;
    for (TSerie *s : series_) {
      r.simbolos.emplace_back(QRectF(xLegenda + folga, yy, simbolo, lh), s);
      r.textos.emplace_back(QRectF(xLegenda + 2 * folga + simbolo, yy, w, lh), s);
      yy += lh;
    }
    xLegenda -= folga;
  }
  // The right axis title sits just left of the legend, or at the right margin if no legend stands
  // there. With no series on that axis hd is 0, the rectangle is empty and DesenhaTextos skips it.
  r.tituloEixo[2] = QRectF(xLegenda - hd, plot.top(), hd, plot.height());
  return r;
}

void TGrafico::DesenhaTextos(QPainter &p) const
{
  const Retangulos r = Calcula();
  p.save();
  p.setPen(aparencia_.corTitulo);
  auto texto = [&p](const QFont &f, const QRectF &ret, const QString &t) {
    if (t.isEmpty())
      return;
    p.setFont(f);
    p.drawText(ret, Qt::AlignHCenter | Qt::AlignTop, t);
  };
  texto(aparencia_.fonteTitulo, r.titulo, titulo_);
  texto(aparencia_.fonteSubtitulo, r.subtitulo, subtitulo_);
  texto(aparencia_.fonteRodape, r.rodape, rodape_);
  for (int k = 0; k < 3; ++k) {
    const QString &t = eixos_[k].titulo;
    const QRectF &ret = r.tituloEixo[k];
    if (t.isEmpty() || ret.isEmpty())
      continue;
    p.setFont(aparencia_.eixos[k].fonteTitulo);
    p.setPen(aparencia_.eixos[k].corTitulo);
    if (k == 0) {
      p.drawText(ret, Qt::AlignCenter, t);
      continue;
    }
    // Vertical titles read bottom to top.
    p.save();
    p.translate(ret.center());
    p.rotate(-90);
    // After the turn the painter's horizontal runs along the title's height, hence the swapped
    // sides and a rectangle centred on the new origin.
    p.drawText(QRectF(-ret.height() / 2, -ret.width() / 2, ret.height(), ret.width()), Qt::AlignCenter, t);
    p.restore();
  }
  // With no legend or no series the list is empty, and the box is not drawn either.
  if (!r.simbolos.empty()) {
    p.setPen(aparencia_.bordaLegenda ? QPen(QColor(160, 160, 160), 1) : QPen(Qt::NoPen));
    p.setBrush(Qt::white);
    p.drawRect(r.legenda);
    p.setFont(aparencia_.fonteLegenda);
    for (std::size_t i = 0; i < r.simbolos.size(); ++i) {
      const auto &[ret, s] = r.simbolos[i];
      // Hidden series keep their entry, faded, so that a handler for legend clicks has something
      // to be clicked on.
      QColor cor = s->Cor();
      if (!s->Visivel())
        cor.setAlpha(70);
      p.setPen(QPen(cor, 2, s->Estilo()));
      if (s->TipoSerie() == TSerie::Pontos) {
        const QPointF c = ret.center();
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(-3, 3), c + QPointF(3, -3));
      } else {
        p.drawLine(QPointF(ret.left(), ret.center().y()), QPointF(ret.right(), ret.center().y()));
      }
      p.setPen(s->Visivel() ? aparencia_.corTitulo : QColor(150, 150, 150));
      p.drawText(r.textos[i].first, Qt::AlignLeft | Qt::AlignVCenter, s->Titulo());
    }
  }
  p.restore();
}

// ---- Hits --------------------------------------------------------------------------------------

TGrafico::Acerto TGrafico::ParteEm(QPointF p, double tolerancia) const
{
  Acerto a;
  // Calcula works in chart coordinates while p is in the scene's, which SerieEm and RetanguloPlot
  // expect; hence both points are used below.
  const QPointF c = carta_->mapFromScene(p);
  const Retangulos r = Calcula();
  // The first match wins: legend and titles, painted over everything, come before the series, and
  // a series before the plot that contains it. Outside the title matches the axis in the result
  // has no meaning.
  for (const auto &[ret, s] : r.simbolos)
    if (ret.contains(c))
      return {Parte::SimboloLegenda, Eixo::Inferior, s};
  for (const auto &[ret, s] : r.textos)
    if (ret.contains(c))
      return {Parte::TextoLegenda, Eixo::Inferior, s};
  if (!titulo_.isEmpty() && r.titulo.contains(c)) {
    // The title's own text, not the whole band.
    QFontMetricsF fm(aparencia_.fonteTitulo);
    const QRectF t = fm.boundingRect(r.titulo, Qt::AlignHCenter | Qt::AlignTop, titulo_);
    if (t.contains(c))
      return {Parte::Titulo};
  }
  for (int k = 0; k < 3; ++k)
    if (!eixos_[k].titulo.isEmpty() && r.tituloEixo[k].contains(c))
      return {Parte::TituloEixo, static_cast<Eixo>(k)};
  if (TSerie *s = SerieEm(p, tolerancia))
    return {Parte::Serie, Eixo::Inferior, s};
  if (RetanguloPlot().contains(p))
    a.parte = Parte::Plot;
  return a;
}

// Looks for a visible series within tolerancia pixels of p. Where several are that near, the first
// in series_ is returned, not the nearest.
TSerie *TGrafico::SerieEm(QPointF p, double tolerancia) const
{
  if (!RetanguloPlot().adjusted(-tolerancia, -tolerancia, tolerancia, tolerancia).contains(p))
    return nullptr;
  for (TSerie *s : series_) {
    if (!s->Visivel())
      continue;
    const Eixo e = s->EixoVertical();
    auto pixel = [&](const QPointF &v) { return QPointF(PixelDoValor(Eixo::Inferior, v.x()), PixelDoValor(e, v.y())); };
    // Measures against the thinned points, which bounds the work by the plot's width for long
    // sorted series. They date from the last Atualiza; before it a new series cannot be hit.
    const QList<QPointF> &d = s->desenho_;
    for (qsizetype i = 0; i < d.size(); ++i) {
      const QPointF b = pixel(d[i]);
      double dist;
      // Points are hit one by one, lines along their segments. The first point of a line has no
      // segment before it, which also covers a line of a single point.
      if (s->TipoSerie() == TSerie::Pontos || i == 0)
        dist = QLineF(b, p).length();
      else
        dist = DistanciaSegmento(p, pixel(d[i - 1]), b);
      if (dist <= tolerancia + tolerancia0)
        return s;
    }
  }
  return nullptr;
}

// ---- Repaint -----------------------------------------------------------------------------------

void TGrafico::PedeAtualizacao()
{
  // Any number of changes in one pass of the event loop lead to a single Atualiza.
  if (pendente_)
    return;
  pendente_ = true;
  // Passing this as context cancels the call if the chart is destroyed first. pendente_ is tested
  // again because Repinta may have done the work in the meantime.
  QTimer::singleShot(0, this, [this] {
    if (pendente_)
      Atualiza();
  });
}

// The steps build on each other: limits first, then Qt's ranges, then the layout, and last the
// thinning, which needs both the final range and the final plot width.
void TGrafico::Atualiza()
{
  pendente_ = false;
  // Automatic axes follow the full data of their series.
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    EstadoEixo &st = Estado(e);
    if (!st.automatico)
      continue;
    // An axis whose series have no numbers keeps the limits it had. Hidden series count as well.
    bool tem = false;
    double lo = 0, hi = 0;
    for (TSerie *s : SeriesDoEixo(e)) {
      const bool dado = e == Eixo::Inferior ? s->temX_ : s->temY_;
      if (!dado)
        continue;
      const double a = e == Eixo::Inferior ? s->MinX() : s->MinY(), b = e == Eixo::Inferior ? s->MaxX() : s->MaxY();
      lo = tem ? std::min(lo, a) : a;
      hi = tem ? std::max(hi, b) : b;
      tem = true;
    }
    if (!tem)
      continue;
    // Constant data would give an empty range: 5 becomes 4.95 to 5.05, and 0 becomes -1 to 1.
    if (lo == hi) {
      const double d = lo == 0 ? 1.0 : std::abs(lo) * 0.01;
      lo -= d;
      hi += d;
    }
    // As DefineLogaritmico does: data from -3 to 50 shows 0.05 to 50, and with nothing positive
    // the axis shows 1 to 10.
    if (st.log && !(lo > 0))
      lo = hi > 0 ? hi / 1000 : 1.0, hi = hi > 0 ? hi : 10.0;
    st.min = lo;
    st.max = hi;
  }
  // Qt recomputes every series on an axis whose range changes; a series then sent again would be
  // computed twice, with its old copy first. Emptied beforehand, it is computed once.
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    QAbstractAxis *q = qtEixos_[static_cast<int>(e)];
    const auto *v = qobject_cast<QValueAxis *>(q);
    const auto *l = qobject_cast<QLogValueAxis *>(q);
    const std::pair<double, double> atual = v ? std::pair(v->min(), v->max()) : l ? std::pair(l->min(), l->max())
                                                                                   : std::pair(0.0, 0.0);
    if (atual == FaixaQt(e))
      continue;
    for (TSerie *s : SeriesDoEixo(e))
      if (s->qt_->count() > 0) {
        s->qt_->clear();
        // Without this mark Afina and Envia could both take the series as up to date and leave it
        // empty on screen.
        s->sujo_ = true;
      }
  }
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    AplicaEixo(e);
  // Margins and axes laid out now, so the thinning below sees the plot's present width.
  carta_->layout()->activate();
  // Read after the layout, since slack and equal scale depend on the plot's size.
  const auto [a, b] = Mostrado(Eixo::Inferior);
  int largura = static_cast<int>(carta_->plotArea().width());
  if (largura < 2)
    largura = larguraPadrao;
  for (TSerie *s : series_) {
    s->Afina(a, b, largura, Estado(Eixo::Inferior).log);
    s->Envia();
  }
  sob_->update();
  sobre_->update();
  textos_->update();
}

// Updates at once, so limits and pixel conversions are current on return; the painting itself
// waits for the event loop.
void TGrafico::Repinta()
{
  Atualiza();
  viewport()->update();
}

// As Repinta, but the picture is also on screen before it returns.
void TGrafico::RepintaJa()
{
  Atualiza();
  viewport()->repaint();
}

// ---- Events ------------------------------------------------------------------------------------

void TGrafico::resizeEvent(QResizeEvent *e)
{
  QChartView::resizeEvent(e);
  Disposicao();
}

void TGrafico::mousePressEvent(QMouseEvent *e)
{
  Remete r(this);
  const QPointF p = e->position();
  // Cleared at each press, so the release can tell a click from a drag.
  moveu_ = false;
  // Called before the hit test, so the test sees whatever the handler changed.
  if (manipuladores.pressiona)
    manipuladores.pressiona(e);
  const Acerto a = ParteEm(p);
  if (a.parte == Parte::SimboloLegenda && manipuladores.cliqueLegenda)
    manipuladores.cliqueLegenda(a.serie, e);
  else if (a.parte == Parte::Serie && manipuladores.cliqueSerie)
    manipuladores.cliqueSerie(a.serie, e);
  // A drag may start on a series too, or a dense plot would leave little room to begin a zoom.
  if (e->button() == Qt::LeftButton && aparencia_.zoom && (a.parte == Parte::Plot || a.parte == Parte::Serie)) {
    arrastando_ = true;
    origem_ = p.toPoint();
  }
}

void TGrafico::mouseMoveEvent(QMouseEvent *e)
{
  Remete r(this);
  const QPoint p = e->position().toPoint();
  if (arrastando_) {
    // A movement of up to 3 pixels still counts as a click, so a shaky hand does not zoom.
    if ((p - origem_).manhattanLength() > 3) {
      moveu_ = true;
      if (!banda_)
        banda_ = new QRubberBand(QRubberBand::Rectangle, viewport());
      banda_->setGeometry(QRect(origem_, p).normalized());
      banda_->show();
    }
  } else {
    // With no drag going on, the cursor follows whatever lies under the mouse.
    TSerie *s = SerieEm(e->position());
    viewport()->setCursor(s ? s->Cursor() : aparencia_.cursor);
  }
  if (manipuladores.move)
    manipuladores.move(e);
}

void TGrafico::mouseReleaseEvent(QMouseEvent *e)
{
  Remete r(this);
  const QPoint p = e->position().toPoint();
  if (arrastando_) {
    arrastando_ = false;
    if (banda_)
      banda_->hide();
    if (moveu_) {
      // The direction chooses: from (100,100) to (300,200) zooms in, while ending left of or above
      // the start, or level with it, undoes the zoom.
      if (p.x() > origem_.x() && p.y() > origem_.y())
        ZoomRetangulo(QRectF(origem_, p));
      else
        DesfazZoom();
    }
  }
  if (manipuladores.solta)
    manipuladores.solta(e);
  // Comes after solta, and not after a drag.
  if (!moveu_ && manipuladores.clique)
    manipuladores.clique();
}

void TGrafico::mouseDoubleClickEvent(QMouseEvent *e)
{
  Remete r(this);
  if (manipuladores.duploClique)
    manipuladores.duploClique(e);
}

void TGrafico::leaveEvent(QEvent *e)
{
  Remete r(this);
  QChartView::leaveEvent(e);
  if (manipuladores.sai)
    manipuladores.sai();
}

void TGrafico::dragEnterEvent(QDragEnterEvent *e)
{
  Remete r(this);
  // Without a handler the drag is refused here, even though the constructor turned drops on for
  // the widget.
  if (manipuladores.arrasta)
    manipuladores.arrasta(e);
  else
    e->ignore();
}

void TGrafico::dragMoveEvent(QDragMoveEvent *e)
{
  Remete r(this);
  if (manipuladores.arrasta)
    manipuladores.arrasta(e);
  else
    e->ignore();
}

void TGrafico::dropEvent(QDropEvent *e)
{
  Remete r(this);
  if (manipuladores.solta_arrasto)
    manipuladores.solta_arrasto(e);
  else
    e->ignore();
}
