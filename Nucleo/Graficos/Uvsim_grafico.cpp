/*
 * Holds the chart operations shared by the graph windows, as free functions working on the
 * TGrafico they are given. Fitting runs from LimitesSeries, which gathers the range of an axis's
 * series, through AplicaMargemEixo, which widens it and sets the axis. Copying a chart resets the
 * target first, then adds series, fits the vertical axes and sets the titles. The look of one axis
 * is changed by copying the whole Aparencia, editing that axis and setting it back. Selection
 * works on a JanelaGraficos supplied by the caller.
 */
#include "Nucleo/Graficos/Uvsim_grafico.h"

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Globais.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QPainter>
#include <QtCharts/QAbstractAxis>

#include <cmath>

namespace {

// Only 1 means the right axis; any other value falls to the left one.
Eixo Vertical(int eixo) { return eixo == 1 ? Eixo::Direito : Eixo::Esquerdo; }

} // namespace

QList<QColor> PaletaPadrao() { return TGrafico::Paleta(); }

// There is no wrap-around: with three colours, series 0, 1 and 2 take entries 0, 1 and 2 and each
// later one takes entry 0. The palette must not be empty, since the fallback reads its first
// entry.
QColor CorSerie(const QList<QColor> &paleta, const TGrafico *g)
{
  const int n = g->NumSeries();
  return n < paleta.size() ? paleta[n] : paleta.front();
}

// CorSerie counts the series already on the chart, so a call made after adding s would pick the
// colour one entry too far.
void FormataSerie(const TGrafico *g, TSerie *s, const QList<QColor> &paleta)
{
  s->DefineRepintaAuto(false);
  s->DefineCor(CorSerie(paleta, g));
  s->DefineCursor(Qt::PointingHandCursor);
  s->DefineLargura(2);
}

// ---- Series of one axis -------------------------------------------------------------------------

int ContaSeriesEixo(const TGrafico *g, int eixo) { return static_cast<int>(g->SeriesDoEixo(Vertical(eixo)).size()); }

bool TemSerieEixo(const TGrafico *g, int eixo) { return ContaSeriesEixo(g, eixo) > 0; }

QStringList TitulosSeries(const TGrafico *g, int eixo)
{
  QStringList r;
  for (const TSerie *s : g->SeriesDoEixo(Vertical(eixo)))
    r << s->Titulo();
  return r;
}

TSerie *ProcuraSerie(const TGrafico *g, const QString &titulo)
{
  for (TSerie *s : g->Series())
    if (s->Titulo() == titulo)
      return s;
  return nullptr;
}

void RemoveSeriesEixo(TGrafico *g, int eixo)
{
  const Eixo e = eixo != 0 ? Eixo::Direito : Eixo::Esquerdo;
  // Going from the last index down, a removal does not shift the positions still to be visited.
  for (int i = g->NumSeries() - 1; i >= 0; --i)
    if (g->Serie(i)->EixoVertical() == e)
      g->Retira(g->Serie(i));
}

// ---- Ranges and movements -----------------------------------------------------------------------

Limites LimitesSeries(const TGrafico *g, int eixo)
{
  Limites l;
  l.tmin = static_cast<float>(ValorMinimo(TemposRegistrados));
  l.tmax = static_cast<float>(ValorMaximo(TemposRegistrados));
  // The first series replaces the initial zeros; otherwise data in 10..20 would give 0..20.
  bool primeira = true;
  for (const TSerie *s : g->SeriesDoEixo(Vertical(eixo))) {
    const float mn = static_cast<float>(s->MinY()), mx = static_cast<float>(s->MaxY());
    l.ymin = primeira || mn < l.ymin ? mn : l.ymin;
    l.ymax = primeira || mx > l.ymax ? mx : l.ymax;
    primeira = false;
  }
  // A constant 50 becomes 49.5..50.5. A constant 0 cannot widen by a percentage and is caught by
  // the next test, as is an axis without series, whose range is still 0..0.
  if (l.ymin == l.ymax) {
    l.ymin -= 0.01f * std::abs(l.ymin);
    l.ymax += 0.01f * std::abs(l.ymax);
  }
  if (std::abs(l.ymin) < 1e-7f && std::abs(l.ymax) < 1e-7f) {
    l.ymin = -0.1f;
    l.ymax = 0.1f;
  }
  return l;
}

// The maximum comes before the minimum in the parameters, and swapping them would reverse the
// axis. With a fraction of 0.1, the range 0..10 is set as -1..11.
void AplicaMargemEixo(TGrafico *g, Eixo e, float fracao, float ymax, float ymin)
{
  const long double f = fracao, a = ymax, b = ymin;
  g->DefineLimites(e, static_cast<double>(b - f * (a - b)), static_cast<double>(a + f * (a - b)));
}

// An axis without series keeps its present limits.
void AjustaEixosVerticais(TGrafico *g)
{
  for (int eixo : {0, 1})
    if (ContaSeriesEixo(g, eixo) > 0) {
      const Limites l = LimitesSeries(g, eixo);
      AplicaMargemEixo(g, Vertical(eixo), 0.1f, l.ymax, l.ymin);
    }
}

Limites LimitesAtuais(const TGrafico *g)
{
  const Eixo v = TemSerieEixo(g, 0) ? Eixo::Esquerdo : Eixo::Direito;
  // The casts are required: narrowing a double to float inside braces does not compile.
  return {static_cast<float>(g->Minimo(Eixo::Inferior)), static_cast<float>(g->Maximo(Eixo::Inferior)),
          static_cast<float>(g->Minimo(v)), static_cast<float>(g->Maximo(v))};
}

void RolaEixos(TGrafico *g, int h, int v)
{
  // The step follows the present range, so it shrinks as the chart is zoomed in: over 0..20 it is
  // 1, and h = -2 scrolls by -2. The absolute value keeps the direction the same on an axis whose
  // limits are reversed.
  auto passo = [g](Eixo e) { return 0.05 * std::abs(g->Maximo(e) - g->Minimo(e)); };
  if (h != 0)
    g->Rola(Eixo::Inferior, h * passo(Eixo::Inferior));
  if (v != 0)
    for (Eixo e : {Eixo::Esquerdo, Eixo::Direito})
      if (g->EixoQt(e)->isVisible())
        g->Rola(e, v * passo(e));
  g->Repinta();
}

void DeslocaEixo(TGrafico *g, int eixo, int n)
{
  const Eixo e = Vertical(eixo);
  // What one end gains the other loses, so a call with n followed by one with -n restores both
  // displacements.
  g->DefineDeslocamentos(e, g->DeslocamentoMinimo(e) + n, g->DeslocamentoMaximo(e) - n);
  g->Repinta();
}

// ---- Zoom ----------------------------------------------------------------------------------------

void ZoomCentral(TGrafico *g, float fator)
{
  const QRectF p = g->RetanguloPlot();
  // The plot rectangle's own edges (Qt may lay it out on fractions of a pixel); the steps from them
  // are whole pixels.
  const double L = p.left(), T = p.top(), R = p.right(), B = p.bottom();
  const double W = R - L, H = B - T, W2 = fator * W, H2 = fator * H;
  // floor also rounds negative steps down: a height of 500 with factor 1.25 gives H2 = 625 and
  // (500 - 625) / 2 = -62.5, so the top moves by -63 and the bottom lies 625 below it.
  double l = L + std::floor((W - W2) / 2), t = T + std::floor((H - H2) / 2);
  double r = l + std::trunc(W2), b = t + std::trunc(H2);
  const double xl = g->ValorDoPixel(Eixo::Inferior, l), xr = g->ValorDoPixel(Eixo::Inferior, r);
  if (xl == 0)
    return;
  // Edges beyond the recorded times are placed again from pixel distances, the left one measured
  // from time 0 and the right one from the last time. This must come before ZoomRetangulo, because
  // the distances depend on the present scale.
  const double tmin = ValorMinimo(TemposRegistrados), tmax = ValorMaximo(TemposRegistrados);
  if (xl < tmin)
    l = L - std::trunc(g->ComprimentoPixels(Eixo::Inferior, 0, g->Minimo(Eixo::Inferior)));
  if (xr > tmax)
    r = R + std::trunc(g->ComprimentoPixels(Eixo::Inferior, tmax, g->Maximo(Eixo::Inferior)));
  g->ZoomRetangulo(QRectF(QPointF(l, t), QPointF(r, b)));
}

// 0.8 and 1.25 are reciprocals, so one step in and one step out cancel apart from whole-pixel
// rounding.
void AumentaZoom(TGrafico *g) { ZoomCentral(g, 0.8f); }
void ReduzZoom(TGrafico *g) { ZoomCentral(g, 1.25f); }
void RestauraZoom(TGrafico *g) { g->DesfazZoom(); }

// ---- Whole charts --------------------------------------------------------------------------------

void ReiniciaGrafico(TGrafico *g)
{
  g->DestroiSeries();
  g->DefineTitulo(QStringLiteral("Nenhum Grafico Exibido"));
  RestauraZoom(g);
  // Only the bottom axis becomes automatic; the vertical ones get limits from AjustaEixosVerticais
  // once there are series.
  g->DefineAutomatico(Eixo::Inferior, true);
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    g->DefineTituloEixo(e, {});
}

// Adds to whatever the target already holds; series of other types are skipped.
void CopiaSeries(const TGrafico *origem, TGrafico *destino)
{
  std::vector<double> x, y;
  for (const TSerie *s : origem->Series()) {
    if (s->TipoSerie() != TSerie::LinhaRapida)
      continue;
    TSerie *n = destino->CriaSerie(TSerie::LinhaRapida);
    n->DefineCor(s->Cor());
    n->DefineRepintaAuto(false);
    n->DefineLargura(s->Largura());
    n->DefineEstilo(s->Estilo());
    n->DefineTitulo(s->Titulo());
    n->DefineEixoVertical(s->EixoVertical());
    destino->Adiciona(n);
    x.resize(s->Conta());
    y.resize(s->Conta());
    for (std::size_t i = 0; i < s->Conta(); ++i) {
      // The value passes through float and back, so 0.1 is stored as about 0.1000000015.
      x[i] = static_cast<float>(s->X()[i]);
      y[i] = static_cast<float>(s->Y()[i]);
    }
    n->Acrescenta(x.data(), y.data(), x.size());
  }
  AjustaEixosVerticais(destino);
  destino->RepintaJa();
}

// The reset comes first because it writes a placeholder title and clears the axis titles. It also
// empties the target, so the two charts must be different.
void CopiaGrafico(const TGrafico *origem, TGrafico *destino)
{
  ReiniciaGrafico(destino);
  CopiaSeries(origem, destino);
  destino->DefineTitulo(origem->Titulo());
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito})
    destino->DefineTituloEixo(e, origem->TituloEixo(e));
}

// The axes may differ, for example to give the right axis the left one's style. The label format
// and minor tick count are left to CopiaFormatoEixo.
void CopiaEstiloEixo(const TGrafico *origem, Eixo eo, TGrafico *destino, Eixo ed)
{
  const TGrafico::EstiloEixo &o = origem->AparenciaAtual().eixos[static_cast<int>(eo)];
  TGrafico::Aparencia a = destino->AparenciaAtual();
  TGrafico::EstiloEixo &d = a.eixos[static_cast<int>(ed)];
  d.fonteTitulo = o.fonteTitulo;
  d.fonteRotulos = o.fonteRotulos;
  d.corTitulo = o.corTitulo;
  d.corRotulos = o.corRotulos;
  d.linha = o.linha;
  d.grade = o.grade;
  d.gradeMenor = o.gradeMenor;
  d.gradeVisivel = o.gradeVisivel;
  d.gradeMenorVisivel = o.gradeMenorVisivel;
  d.marcasVisiveis = o.marcasVisiveis;
  destino->DefineAparencia(a);
}

void CopiaFormatoEixo(const TGrafico *origem, Eixo eo, TGrafico *destino, Eixo ed)
{
  const TGrafico::EstiloEixo &o = origem->AparenciaAtual().eixos[static_cast<int>(eo)];
  TGrafico::Aparencia a = destino->AparenciaAtual();
  a.eixos[static_cast<int>(ed)].formato = o.formato;
  a.eixos[static_cast<int>(ed)].marcasMenores = o.marcasMenores;
  destino->DefineAparencia(a);
}

void CopiaAparencia(const TGrafico *modelo, TGrafico *g, bool comEventos)
{
  g->CopiaAparencia(*modelo);
  for (Eixo e : {Eixo::Inferior, Eixo::Esquerdo, Eixo::Direito}) {
    CopiaEstiloEixo(modelo, e, g, e);
    CopiaFormatoEixo(modelo, e, g, e);
  }
  if (comEventos)
    g->manipuladores = modelo->manipuladores;
  // The reset removes the series and titles of g, so the look has to be copied before any series
  // is added.
  ReiniciaGrafico(g);
}

void AjustaFontes(TGrafico *g, int n, int m) { g->DefineTamanhoFontes(n, m); }

void DesenhaTexto(QPainter &p, const QString &texto, const QRect &ret, bool centrado, const QColor &sombra,
                  const QColor &cor, int tamanho)
{
  p.save();
  QFont f = p.font();
  f.setPointSize(tamanho);
  p.setFont(f);
  p.setBrush(Qt::NoBrush);
  // The font is set before this, since the text is measured for elision at the size it will be
  // drawn.
  const QString linha = p.fontMetrics().elidedText(QString(texto).replace('\n', ' '), Qt::ElideRight, ret.width());
  const int alinhamento = (centrado ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip;
  p.setPen(sombra);
  // Drawn first so that the text lies over it. Only the top edge moves, so top-aligned text gets
  // its shadow 2 pixels lower and centred text about 1.
  p.drawText(ret.adjusted(0, 2, 0, 0), alinhamento, linha);
  p.setPen(cor);
  p.drawText(ret, alinhamento, linha);
  p.restore();
}

// ---- The window's charts -------------------------------------------------------------------------

QList<TGrafico *> ProcuraGraficos(const QObject *componente)
{
  QList<TGrafico *> r;
  // A chart is not searched for further charts, and children that are not widgets are passed over.
  for (QObject *o : componente->children()) {
    if (auto *g = qobject_cast<TGrafico *>(o)) {
      if (g->parentWidget())
        r.append(g);
    } else if (o->isWidgetType()) {
      r.append(ProcuraGraficos(o));
    }
  }
  return r;
}

void AtualizaGraficos(const QObject *janela, QList<TGrafico *> &lista) { lista = ProcuraGraficos(janela); }

QList<TGrafico *> GraficosVisiveis(const JanelaGraficos &j)
{
  QList<TGrafico *> r;
  for (TGrafico *g : j.graficos)
    if (!g->isHidden())
      r.append(g);
  return r;
}

// Gives -1 when the chart is not in the list, a value ProximoGrafico and GraficoAnterior rely on.
int IndiceGrafico(const TGrafico *g, const QList<TGrafico *> &lista)
{
  return static_cast<int>(lista.indexOf(const_cast<TGrafico *>(g)));
}

void SelecionaGrafico(JanelaGraficos &j, TGrafico *g)
{
  // The old border is reset before the new one is set, so selecting the same chart again leaves it
  // highlighted.
  if (j.selecionado)
    j.selecionado->DefineCorBorda(QApplication::palette().color(QPalette::Window));
  if (g) {
    j.selecionado = g;
    g->DefineCorBorda(QApplication::palette().color(QPalette::Highlight));
  }
}

void ProximoGrafico(JanelaGraficos &j)
{
  const QList<TGrafico *> v = GraficosVisiveis(j);
  if (v.isEmpty())
    return;
  // A selection that is null or hidden has index -1, so this gives 0 and the first visible chart
  // is chosen. After the last chart it wraps to the first.
  const int i = IndiceGrafico(j.selecionado, v) + 1;
  SelecionaGrafico(j, i < v.size() ? v[i] : v.front());
}

void GraficoAnterior(JanelaGraficos &j)
{
  const QList<TGrafico *> v = GraficosVisiveis(j);
  if (v.isEmpty())
    return;
  // Index 0 gives -1 and a missing selection gives -2; both lead to the last visible chart.
  const int i = IndiceGrafico(j.selecionado, v) - 1;
  SelecionaGrafico(j, i >= 0 ? v[i] : v.back());
}

// On cancel the caller's colour is left as it was; EscolheFonte does the same with the font.
bool EscolheCor(QWidget *dono, QColor &cor)
{
  QColorDialog d(cor, dono);
  d.setObjectName("ColorDialog");
  d.setOption(QColorDialog::DontUseNativeDialog);
  if (d.exec() != QDialog::Accepted)
    return false;
  cor = d.selectedColor();
  return true;
}

bool EscolheFonte(QWidget *dono, QFont &fonte)
{
  QFontDialog d(fonte, dono);
  d.setObjectName("FontDialog");
  d.setOption(QFontDialog::DontUseNativeDialog);
  if (d.exec() != QDialog::Accepted)
    return false;
  fonte = d.selectedFont();
  return true;
}
