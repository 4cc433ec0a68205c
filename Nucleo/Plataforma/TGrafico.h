// TGrafico: the program's chart, a QChartView over one QChart with three value axes (bottom, left,
// right) and line, point and vertical-line series that keep their full data themselves.
//
// Data and drawing. A series (TSerie) holds every point it is given, as two vectors of doubles;
// limits, read-outs, hit tests of the data and exports (the layer's chart snapshot, which the
// table exporter reads) see those. Qt Charts only gets a thinned copy of the visible part: per
// bucket of two pixel columns the first, the smallest, the largest and the last point, plus the
// nearest point on either side of the visible range, so a series never holds more than
// 2 × plot width + 2 points in Qt however long it grows, and a one-sample spike or an extreme is
// still drawn. Appending to a series whose X never decreases re-thins only the last bucket; a
// change of the visible range (limits, zoom, scroll, axis offsets, resize) re-thins from the full
// data, by binary search when X is sorted. A series with X out of order, or no more points than
// the budget, goes to Qt as it is.
//
// Repaint. Changes to data are taken into the Qt copy by Repinta() (at once) or, for a series
// with RepintaAuto on (the default), by one queued refresh per turn of the event loop. A live
// owner turns RepintaAuto off, appends a delivery in bulk and calls Repinta() once.
//
// Axes. Each axis keeps a logical range (Minimo/Maximo) and two pixel offsets: the logical minimum
// is drawn `minimo` pixels in from the start of the plot rectangle and the maximum `maximo` pixels
// in from its end, so the shown range is wider than the logical one (DeslocaEixo moves the curves
// of one axis without changing its limits). An axis is automatic until its limits are set: it
// then follows the full data of its series. DefineLogaritmico swaps a QLogValueAxis in.
//
// Pixels are those of the view (= the chart's scene, which the view does not scroll).
//
// The title, subtitle, foot, axis titles and legend are drawn by the chart itself (not by Qt
// Charts), so their hit tests are exact: ParteEm tells what lies under a pixel. Manipuladores hold
// the chart's event handlers as plain functions, so a chart made at run time can take over a
// template's handlers by assignment; antesSeries/aposSeries paint under and over the series,
// clipped to the plot rectangle.
//
// Zoom: ZoomRetangulo(pixels) sets the bottom and both vertical axes to the values at the edges;
// DesfazZoom returns them to the exact limits (and automatic flags) they had before the first
// zoom. With ZoomPermitido, a left-button drag towards the lower right zooms, one towards the
// upper left undoes it; Qt's own rubber band and right-click zoom-out are off.
//
// Typical use:
//   auto *g = Cria<TGrafico>(this, "chartMonitor1");
//   TSerie *s = g->CriaSerie(TSerie::LinhaRapida);   // owned by g, not yet shown
//   s->DefineTitulo("V Barra 1"); g->Adiciona(s);
//   s->DefineRepintaAuto(false);
//   s->Acrescenta(tempos.data(), valores.data(), n); g->Repinta();
#ifndef NUCLEO_PLATAFORMA_TGRAFICO_H
#define NUCLEO_PLATAFORMA_TGRAFICO_H

#include <QColor>
#include <QFont>
#include <QList>
#include <QPen>
#include <QString>
#include <QtCharts/QChartView>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAbstractAxis;
class QDropEvent;
class QDragMoveEvent;
class QRubberBand;
class QXYSeries;
class TGrafico;

enum class Eixo { Inferior = 0, Esquerdo = 1, Direito = 2 };

class TSerie : public QObject
{
  Q_OBJECT

public:
  // LinhaRapida and Linhas are polylines; Pontos draws a diagonal cross per point; Vertical joins
  // its points in the order given (a vertical line: two points of one X) and is never thinned.
  enum Tipo { LinhaRapida, Pontos, Linhas, Vertical };

  Tipo TipoSerie() const { return tipo_; }
  TGrafico *Grafico() const { return grafico_; }
  // True while the series is on its chart (Adiciona .. Retira).
  bool NoGrafico() const;

  QString Titulo() const;
  void DefineTitulo(const QString &t);
  QColor Cor() const { return cor_; }
  void DefineCor(const QColor &c);
  int Largura() const { return largura_; }
  void DefineLargura(int w);
  Qt::PenStyle Estilo() const { return estilo_; }
  void DefineEstilo(Qt::PenStyle e);
  bool Visivel() const { return visivel_; }
  void DefineVisivel(bool v);
  // Esquerdo or Direito.
  Eixo EixoVertical() const { return eixo_; }
  void DefineEixoVertical(Eixo e);
  // The mouse cursor over the series.
  Qt::CursorShape Cursor() const { return cursor_; }
  void DefineCursor(Qt::CursorShape c) { cursor_ = c; }
  bool RepintaAuto() const { return repintaAuto_; }
  void DefineRepintaAuto(bool r) { repintaAuto_ = r; }

  // Full data.
  std::size_t Conta() const { return x_.size(); }
  const std::vector<double> &X() const { return x_; }
  const std::vector<double> &Y() const { return y_; }
  void Adiciona(double x, double y);
  // n points in one step: the arrays grow once.
  void Acrescenta(const double *x, const double *y, std::size_t n);
  void Limpa();
  // Extremes of the full data, NaN skipped; 0 for an empty series.
  double MinX() const { return temX_ ? minX_ : 0.0; }
  double MaxX() const { return temX_ ? maxX_ : 0.0; }
  double MinY() const { return temY_ ? minY_ : 0.0; }
  double MaxY() const { return temY_ ? maxY_ : 0.0; }

  // The Qt series with the drawn copy (for tests and benchmarks: its point count).
  QXYSeries *SerieQt() const { return qt_; }

private:
  friend class TGrafico;
  TSerie(TGrafico *g, Tipo t);
  void Alterada();
  void Caneta();
  void Estende(std::size_t desde);
  // Indices of the smallest and largest y over [i, j), i < j, as a scan from i that keeps the
  // first of equal values and never takes NaN after a number would give them.
  std::pair<std::size_t, std::size_t> Extremos(std::size_t i, std::size_t j) const;
  // Thins the full data into desenho_ for the range [a, b] of the bottom axis (in drawing
  // units: log10 of X on a logarithmic axis) and the given plot width; incremental when only
  // points were appended since the last call with the same range and width.
  void Afina(double a, double b, int largura, bool log);
  void Envia();

  TGrafico *grafico_;
  Tipo tipo_;
  QXYSeries *qt_;
  QColor cor_;
  int largura_ = 2;
  Qt::PenStyle estilo_ = Qt::SolidLine;
  bool visivel_ = true;
  Eixo eixo_ = Eixo::Esquerdo;
  Qt::CursorShape cursor_ = Qt::ArrowCursor;
  bool repintaAuto_ = true;

  std::vector<double> x_, y_;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
  bool temX_ = false, temY_ = false;  // a value that is not NaN was seen
  bool ordenado_ = true;
  // Summaries of the y extremes: level L holds, for each run of 8^(L+1) points, the indices of
  // its smallest and largest y (NaN skipped), so a bucket's extremes cost O(log n).
  struct Nivel {
    std::vector<std::size_t> min, max;
  };
  std::vector<Nivel> niveis_;

  // Thinned copy and what it was made for.
  QList<QPointF> desenho_;
  bool sujo_ = true;            // data changed since the last Envia
  bool valido_ = false;         // desenho_ matches range, width and the first afinados_ points
  double a_ = 0, b_ = 0;
  int largura0_ = 0;
  bool log0_ = false;
  std::size_t afinados_ = 0;    // points of the full data taken into desenho_
  std::size_t inicioBalde_ = 0; // first full-data index of the last (open) bucket
  qsizetype antesBalde_ = 0;    // size of desenho_ before the last bucket
  long long balde_ = -1;        // the last bucket's number
  bool temDepois_ = false;      // desenho_ ends with a point past the range
};

class TGrafico : public QChartView
{
  Q_OBJECT

public:
  explicit TGrafico(QWidget *pai = nullptr);
  ~TGrafico() override;

  // The 19 series colours, in order.
  static const QList<QColor> &Paleta();

  // ---- Series -----------------------------------------------------------------------------
  // A new series owned by the chart, not yet on it; its colour is the first palette entry no
  // series of the chart uses (on it or made and not yet added), width 2.
  TSerie *CriaSerie(TSerie::Tipo tipo = TSerie::LinhaRapida);
  // Puts the series at the end of the chart's list; a series of another chart moves here
  // (ownership too).
  void Adiciona(TSerie *s);
  // Takes the series off the chart; it stays owned by the chart until added elsewhere or
  // destroyed.
  void Retira(TSerie *s);
  // Takes the series off and destroys it.
  void Destroi(TSerie *s);
  void DestroiSeries();
  const QList<TSerie *> &Series() const { return series_; }
  int NumSeries() const { return static_cast<int>(series_.size()); }
  TSerie *Serie(int i) const { return series_.value(i); }
  int IndiceSerie(const TSerie *s) const { return series_.indexOf(const_cast<TSerie *>(s)); }

  // ---- Texts ------------------------------------------------------------------------------
  // The title may hold several lines ('\n').
  QString Titulo() const { return titulo_; }
  void DefineTitulo(const QString &t);
  QString Subtitulo() const { return subtitulo_; }
  void DefineSubtitulo(const QString &t);
  QString Rodape() const { return rodape_; }
  void DefineRodape(const QString &t);
  QString TituloEixo(Eixo e) const;
  void DefineTituloEixo(Eixo e, const QString &t);
  bool LegendaVisivel() const { return aparencia_.legenda; }
  void DefineLegendaVisivel(bool v);

  // ---- Axes -------------------------------------------------------------------------------
  QAbstractAxis *EixoQt(Eixo e) const;
  double Minimo(Eixo e) const;
  double Maximo(Eixo e) const;
  // Sets the logical range (min ≤ max) and turns the axis's automatic scaling off.
  void DefineLimites(Eixo e, double min, double max);
  bool Automatico(Eixo e) const;
  void DefineAutomatico(Eixo e, bool a);
  bool Logaritmico(Eixo e) const;
  void DefineLogaritmico(Eixo e, bool l);
  bool EixoVisivel(Eixo e) const;
  void DefineEixoVisivel(Eixo e, bool v);
  int DeslocamentoMinimo(Eixo e) const;
  int DeslocamentoMaximo(Eixo e) const;
  void DefineDeslocamentos(Eixo e, int minimo, int maximo);
  // Scrolls the axis by delta (value units) with the limit check: towards larger values only
  // while a series of the axis reaches beyond its maximum, towards smaller values only while one
  // reaches below its minimum. True when the axis moved (it is then no longer automatic).
  bool Rola(Eixo e, double delta);
  // Series drawn against the axis (the bottom axis: every series on the chart).
  QList<TSerie *> SeriesDoEixo(Eixo e) const;
  // Equal scale (a plane such as an impedance diagram): one unit of the bottom axis as long as one
  // of the left axis. The axis with more pixels per unit shows a wider range, about the centre of
  // its limits, until both read the same per pixel, on every resize, limit change and zoom; the
  // limits set stay the least range shown (Minimo/Maximo keep them). Linear axes only: with either
  // axis logarithmic each shows its own limits.
  bool EscalaIgual() const { return escalaIgual_; }
  void DefineEscalaIgual(bool e);

  // ---- Pixels -----------------------------------------------------------------------------
  // The plot rectangle, inside the axes.
  QRectF RetanguloPlot() const;
  // Conversions along one axis through its shown range (offsets and logarithm included): the
  // bottom axis maps x pixels, the vertical axes y pixels.
  double ValorDoPixel(Eixo e, double pixel) const;
  double PixelDoValor(Eixo e, double valor) const;
  // The length in pixels of a value span, as a positive number.
  double ComprimentoPixels(Eixo e, double v0, double v1) const;

  // ---- Zoom -------------------------------------------------------------------------------
  void ZoomRetangulo(const QRectF &pixels);
  void DesfazZoom();
  bool Ampliado() const { return zoom_ != nullptr; }
  bool ZoomPermitido() const { return aparencia_.zoom; }
  void DefineZoomPermitido(bool z) { aparencia_.zoom = z; }

  // ---- Appearance -------------------------------------------------------------------------
  struct EstiloEixo
  {
    QFont fonteTitulo, fonteRotulos;
    QColor corTitulo, corRotulos;
    QPen linha, grade, gradeMenor;
    bool gradeVisivel = true, gradeMenorVisivel = false, marcasVisiveis = true;
    int marcasMenores = 0;
    QString formato;   // the labels' printf-style format, empty for Qt's own
  };
  // Where the legend stands: beside the plot on the right, or in a row above or below it.
  enum class PosicaoLegenda { Direita, Acima, Abaixo };
  // What CopiaAparencia copies from a template chart: every look and behaviour setting, not the
  // series, texts, limits or handlers.
  struct Aparencia
  {
    PosicaoLegenda posicaoLegenda = PosicaoLegenda::Direita;
    bool bordaLegenda = true;
    QColor fundo, fundoPlot;
    QFont fonteTitulo, fonteSubtitulo, fonteRodape, fonteLegenda;
    QColor corTitulo;
    QPen borda;
    bool legenda = true, zoom = true, panoramica = false;
    Qt::CursorShape cursor = Qt::CrossCursor;
    QMargins margens;
    std::array<EstiloEixo, 3> eixos;
  };
  const Aparencia &AparenciaAtual() const { return aparencia_; }
  void DefineAparencia(const Aparencia &a);
  void CopiaAparencia(const TGrafico &modelo) { DefineAparencia(modelo.AparenciaAtual()); }
  // Fonts in pixels: titles, subtitle, foot, legend and axis titles n, axis labels m.
  void DefineTamanhoFontes(int n, int m);
  // Colour of the border drawn around the chart (selection mark).
  QColor CorBorda() const { return aparencia_.borda.color(); }
  void DefineCorBorda(const QColor &c);
  int Tag = 0;

  // ---- Hits -------------------------------------------------------------------------------
  enum class Parte { Nenhuma, Titulo, TituloEixo, SimboloLegenda, TextoLegenda, Serie, Plot };
  struct Acerto
  {
    Parte parte = Parte::Nenhuma;
    Eixo eixo = Eixo::Inferior;   // TituloEixo
    TSerie *serie = nullptr;      // SimboloLegenda, TextoLegenda, Serie
  };
  // What lies under the pixel; series are hit within `tolerancia` pixels of their drawn line.
  Acerto ParteEm(QPointF p, double tolerancia = 3) const;
  // The first visible series (in list order) whose drawing passes within tolerancia pixels.
  TSerie *SerieEm(QPointF p, double tolerancia = 3) const;

  // ---- Handlers ---------------------------------------------------------------------------
  struct Manipuladores
  {
    std::function<void(QMouseEvent *)> pressiona, solta, move, duploClique;
    std::function<void()> sai, clique;
    std::function<void(TSerie *, QMouseEvent *)> cliqueSerie;
    std::function<void(TSerie *, QMouseEvent *)> cliqueLegenda;
    std::function<void(QDragMoveEvent *)> arrasta;   // drag enter and move: accept or not
    std::function<void(QDropEvent *)> solta_arrasto;
    // Painted under and over the series, clipped to the plot rectangle.
    std::function<void(QPainter &, const QRectF &)> antesSeries, aposSeries;
  };
  Manipuladores manipuladores;
  // The chart whose handler runs now: charts that took a template's handlers share them, and a
  // handler asks this which chart called it. Null outside a handler.
  static TGrafico *Remetente() { return remetente_; }

  // ---- Repaint ----------------------------------------------------------------------------
  // Takes every change of data and range into Qt's copies and schedules a repaint.
  void Repinta();
  // Repinta, then paints now (pending paint processed before returning).
  void RepintaJa();

protected:
  void resizeEvent(QResizeEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void leaveEvent(QEvent *e) override;
  void dragEnterEvent(QDragEnterEvent *e) override;
  void dragMoveEvent(QDragMoveEvent *e) override;
  void dropEvent(QDropEvent *e) override;

private:
  friend class TSerie;
  class Carta;
  // Sets Remetente for the life of one handler call.
  struct Remete
  {
    TGrafico *antes;
    explicit Remete(TGrafico *g) : antes(remetente_) { remetente_ = g; }
    ~Remete() { remetente_ = antes; }
  };
  static inline TGrafico *remetente_ = nullptr;
  class Camada;
  struct EstadoEixo
  {
    double min = 0, max = 1;
    bool automatico = true, log = false, visivel = true;
    int dMin = 0, dMax = 0;
    QString titulo;
  };
  struct Zoom
  {
    std::array<EstadoEixo, 3> antes;
  };
  struct Retangulos
  {
    QRectF titulo, subtitulo, rodape, legenda;
    std::array<QRectF, 3> tituloEixo;
    std::vector<std::pair<QRectF, TSerie *>> simbolos, textos;
  };

  EstadoEixo &Estado(Eixo e) { return eixos_[static_cast<int>(e)]; }
  const EstadoEixo &Estado(Eixo e) const { return eixos_[static_cast<int>(e)]; }
  void CriaEixo(Eixo e);
  void LigaSerie(TSerie *s);
  void PedeAtualizacao();
  void Atualiza();
  // The shown range of the axis, in drawing units (log10 on a logarithmic axis).
  std::pair<double, double> Mostrado(Eixo e) const;
  // The same from the axis's own limits and offsets, before the equal scale.
  std::pair<double, double> MostradoProprio(Eixo e) const;
  // The range Qt's axis gets: the shown range, out of logarithms, never empty.
  std::pair<double, double> FaixaQt(Eixo e) const;
  void AplicaEixo(Eixo e);
  void AplicaEstiloEixo(Eixo e);
  void AplicaAparencia();
  void Disposicao();
  Retangulos Calcula() const;
  // The legend's items in a row layout of the given width; the last rectangle is the whole box.
  std::vector<QRectF> LinhaLegenda(double largura) const;
  void DesenhaTextos(QPainter &p) const;

  Carta *carta_;
  Camada *sob_, *sobre_, *textos_;
  std::array<QAbstractAxis *, 3> qtEixos_{};
  std::array<EstadoEixo, 3> eixos_;
  QList<TSerie *> series_;
  QString titulo_, subtitulo_, rodape_;
  Aparencia aparencia_;
  std::unique_ptr<Zoom> zoom_;
  bool pendente_ = false;
  bool escalaIgual_ = false;
  QRubberBand *banda_ = nullptr;
  QPoint origem_;
  bool arrastando_ = false;
  bool moveu_ = false;
};

#endif
