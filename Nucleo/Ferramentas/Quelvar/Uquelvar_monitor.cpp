/*
 * Turns the state of a simulation into what the study displays: relay codes become texts, colours
 * and picture indexes, model blocks become an impedance circle, and recorded samples become chart
 * series. The chart functions put their data on the chart first and fit the axes afterwards,
 * because the fitting reads the extent of the series already there. No state of its own is kept
 * between calls: a live R-X chart tells its first call from a later one by the number of series it
 * holds. The simulation's global bases, recorded times and current network are read where needed.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_monitor.h"

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_desenho.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/TGrafico.h"

#include "apps/events.h"
#include "see/devcpmd.h"
#include "see/models/blcs.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quelvar {

namespace {

// TextoEstadoRele returns these constants and CorEstadoRele compares against them, so a text can
// be reworded here without losing its colour.
const QString Normal = QStringLiteral("Normal"), Sensibilizou = QStringLiteral("Sensibilizou"),
              Operou = QStringLiteral("Operou"), Alarmou = QStringLiteral("Alarmou"),
              TeriaOperado = QStringLiteral("Teria operado");

// The device that the first input of the meter's model reads.
DEVICE *DispositivoMedido(MEDIDOR *m)
{
  MODEL *md = m ? m->model() : nullptr;
  // The engine's lists count from 1. The cast gives null when the first input does not read a
  // device, and the caller then sees no device at all.
  auto *e = md && md->entradas.n() > 0 ? dynamic_cast<INPDEVC *>(md->entradas[1]) : nullptr;
  return e ? e->device() : nullptr;
}

PARM *Parametro(BLC *bloco, const char *nome)
{
  // Parameters are looked up on a GRP; any other kind of block, or a null one, ends in null
  // through the cast.
  auto *g = dynamic_cast<GRP *>(bloco);
  return g ? g->findparm(nome) : nullptr;
}

TSerie *SerieTitulada(TGrafico *g, const QString &titulo, int padrao)
{
  // The first series with the title wins. The position is the fallback, and callers pass the place
  // the series took when the chart was first filled.
  for (TSerie *s : g->Series())
    if (s->Titulo() == titulo)
      return s;
  return g->Serie(padrao);
}

TSerie *NovaSerieRx(TGrafico *g, const QString &titulo, const QColor &cor, int largura)
{
  TSerie *s = g->CriaSerie(TSerie::Pontos);
  s->DefineTitulo(titulo);
  s->DefineCor(cor);
  s->DefineLargura(largura);
  g->Adiciona(s);
  return s;
}

} // namespace

QString TextoEstadoRele(int estado, int modo)
{
  switch (estado) {
  case 2:
    return Sensibilizou;
  case 3:
    return Alarmou;
  case 4:
    // The mode matters for code 4 alone; the other codes read the same for every relay.
    return modo == 1 || modo == 2 ? Operou : TeriaOperado;
  default:
    return Normal;
  }
}

QString TextoModoRele(int modo)
{
  return modo == 1 ? QStringLiteral("Operação") : modo == 2 ? QStringLiteral("Alarme") : QStringLiteral("Monitoração");
}

QColor CorEstadoRele(const QString &texto)
{
  if (texto == Sensibilizou)
    return {232, 172, 37};
  if (texto == Operou || texto == TeriaOperado)
    return {137, 16, 3};
  if (texto == Alarmou)
    return {176, 101, 3};
  return Qt::black;
}

int ImagemEstadoRele(int estado, int modo)
{
  // The picture order is not the code order: code 3 gives picture 3, while code 4 gives 2 for a
  // relay that trips or alarms and 4 for one that monitors.
  switch (estado) {
  case 2:
    return 1;
  case 3:
    return 3;
  case 4:
    return modo == 1 || modo == 2 ? 2 : 4;
  default:
    return 0;
  }
}

std::vector<MEDIDOR *> MedidoresDoGerador(DEVICE *gerador)
{
  std::vector<MEDIDOR *> r;
  auto *subest = dynamic_cast<SUBEST *>(gerador ? gerador->container() : nullptr);
  auto *shunt = dynamic_cast<SHUNT *>(gerador);
  if (!subest)
    return r;
  for (int i = 1; i <= subest->maxmedidor(); ++i) {
    MEDIDOR *m = subest->medidor(i);
    // The two tests are joined in one condition, so a meter that passes both is still listed once.
    // The node test applies to shunt devices, which have the node to compare with.
    if (m && (m->mede(gerador) || (shunt && m->medeno(shunt->no()))))
      r.push_back(m);
  }
  return r;
}

double EscalaMedidor(MEDIDOR *m, QString &unidade)
{
  // Cleared before the null test, so a null meter or an unknown type leaves an empty unit and the
  // factor 1 instead of the caller's old text.
  unidade.clear();
  if (!m)
    return 1.0;
  const QString tipo = QString::fromLatin1(m->type());
  double f = 1.0;
  // A voltage or current meter can record an angle instead of a magnitude. Angles are in radians
  // and shown in degrees: 0.5 becomes about 28.65.
  auto angulo = [m] {
    if (auto *v = dynamic_cast<VOLT *>(m))
      return v->angulo() != 0;
    if (auto *a = dynamic_cast<AMPR *>(m))
      return a->angulo() != 0;
    return false;
  };
  if (tipo == "VOLT" || tipo == "AMPR") {
    if (angulo()) {
      f = 180.0 / std::numbers::pi;
      unidade = "graus";
    } else {
      unidade = "[pu]";
    }
  } else if (tipo == "MVA" || tipo == "MW" || tipo == "MVAR") {
    // With an MVAbase of 100, a recorded 0.85 is shown as 85.
    f = MVAbase;
    unidade = tipo == "MVA" ? "[MVA]" : tipo == "MW" ? "[MW]" : "[Mvar]";
  } else if (tipo == "STAT") {
    unidade = "[pu]";
  } else if (tipo == "FREQ") {
    f = Hzbase;
    unidade = "[Hz]";
  } else if (tipo == "EXPORT") {
    // An exporting meter has no unit of its own, so the name of its model's first output decides.
    // The output "delt" is also converted from radians to degrees; the others keep the factor 1.
    // Without a model or an output the name is empty and the unit is [pu].
    MODEL *md = m->model();
    const QString saida = md && md->nout() >= 1 ? QString::fromLatin1(md->out(1)->name()) : QString();
    if (saida == "delt") {
      f = 180.0 / std::numbers::pi;
      unidade = "[graus]";
    } else if (saida == "W") {
      unidade = "[rad/s]";
    } else if (saida == "FMAQ") {
      unidade = "[Hz]";
    } else if (saida == "PMEC" || saida == "PELE") {
      unidade = "[MW]";
    } else {
      unidade = "[pu]";
    }
  }
  // This comes last because it turns the factor chosen above. For a generator with MVAbase 100 the
  // factor becomes -100, so a recorded -0.8 is shown as 80. MVA is left out of the change.
  if (tipo == "MW" || tipo == "MVAR")
    if (DEVICE *d = DispositivoMedido(m); d && QString::fromLatin1(d->type()) == "GERADOR")
      f = -f;
  return f;
}

QString TituloMedidor(MEDIDOR *m) { return m ? DoMotor(m->name()) : QString(); }

int SinalImpedancia(RELE *rele)
{
  // A null relay or one without a model gets -1, the same as a relay without the distance block.
  MODEL *md = rele ? rele->model() : nullptr;
  return md && md->findblc("Fnc#21") ? 1 : -1;
}

QPointF ImpedanciaAparente(double v, double anguloV, double i, double anguloI, int sinal)
{
  double m = 0.0, fi = 0.0;
  // Keeps a current near zero out of the division. Angles are in radians: v = 1, i = 0.5, a
  // difference of 0 and sinal = -1 give a magnitude of 2 and the point (-2, 0).
  if (std::fabs(i) > 0.00001) {
    m = v / i;
    fi = anguloV - anguloI;
  }
  return {sinal * m * std::cos(fi), sinal * m * std::sin(fi)};
}

std::array<double, 3> CirculoRele(RELE *rele)
{
  std::array<double, 3> c{0.0, 0.0, 0.0};
  MODEL *md = rele ? rele->model() : nullptr;
  if (!md)
    return c;
  if (BLC *f21 = md->findblc("Fnc#21")) {
    // Without a pickup the whole circle stays zero, even when the block has a centre; a missing
    // "Ro" or "Xo" just leaves that coordinate at 0.
    if (PARM *p = Parametro(f21, "pickup")) {
      c[0] = p->valor();
      if (PARM *ro = Parametro(f21, "Ro"))
        c[1] = ro->valor();
      if (PARM *xo = Parametro(f21, "Xo"))
        c[2] = xo->valor();
    }
  } else if (BLC *f40 = md->findblc("Fnc#40")) {
    PARM *p = Parametro(f40, "pickup"), *xc = Parametro(f40, "Xc");
    // Both values are needed here. A pickup of 0.9 and an Xc of 1.1 give a circle centred at (0,
    // -1.1), reaching from -2.0 to -0.2 on X.
    if (p && xc) {
      c[0] = p->valor();
      c[2] = -xc->valor();
    }
  }
  return c;
}

bool ReleImpedancia(RELE *rele)
{
  MODEL *md = rele ? rele->model() : nullptr;
  return md && (md->findblc("Fnc#21") || md->findblc("Fnc#40"));
}

void ExtensaoSeries(const TGrafico &g, double &xmin, double &xmax, double &ymin, double &ymax)
{
  xmin = xmax = ymin = ymax = 0.0;
  // The first series with points replaces the zeros instead of being merged with them; otherwise
  // data between 5 and 8 would yield an extent from 0 to 8.
  bool primeira = true;
  for (TSerie *s : g.Series()) {
    if (s->Conta() == 0)
      continue;
    if (primeira) {
      xmin = s->MinX(), xmax = s->MaxX(), ymin = s->MinY(), ymax = s->MaxY();
      primeira = false;
      continue;
    }
    xmin = std::min(xmin, s->MinX());
    xmax = std::max(xmax, s->MaxX());
    ymin = std::min(ymin, s->MinY());
    ymax = std::max(ymax, s->MaxY());
  }
}

void AjustaEixosTempo(TGrafico *g, double t0, double t1)
{
  if (!g || g->NumSeries() == 0)
    return;
  double xmin, xmax, ymin, ymax;
  ExtensaoSeries(*g, xmin, xmax, ymin, ymax);
  // Values between 0.98 and 1.02 get a margin of 0.004. Once the span falls below 0.005 the margin
  // is fixed at 0.1, so that a flat line still has an axis of some height.
  double m = 0.1 * std::fabs(ymax - ymin);
  if (m < 0.0005)
    m = 0.1;
  const double ini = std::max(xmin, t0), fim = std::max(xmax, t1);
  // Needs a range with some length: a single instant makes fim equal to ini and empties the chart.
  // Values that are not numbers fail the comparisons and end there too.
  if (ymin - m < ymax + m && fim > ini) {
    g->DefineLimites(Eixo::Esquerdo, ymin - m, ymax + m);
    g->DefineLimites(Eixo::Inferior, ini, fim);
  } else {
    g->DestroiSeries();
  }
}

void AjustaEixosRx(TGrafico *g, double f, double Xo, double Ro, double r)
{
  double xmin, xmax, ymin, ymax;
  ExtensaoSeries(*g, xmin, xmax, ymin, ymax);
  // The circle is merged into the extent of the points. With R from -2 to 1, Ro = 0, r = 3 and f =
  // 0.1, the axis runs from -3.6 to 3.6. A circle of all zeros still keeps the origin in view.
  xmin = std::min(xmin, Ro - r);
  xmax = std::max(xmax, Ro + r);
  double m = (xmax - xmin) * f;
  // Written as a negation so that a margin that is not a number is replaced as well as a zero one.
  if (!(m > 0))
    m = 0.1;
  g->DefineLimites(Eixo::Inferior, xmin - m, xmax + m);
  ymin = std::min(ymin, Xo - r);
  ymax = std::max(ymax, Xo + r);
  m = (ymax - ymin) * f;
  if (!(m > 0))
    m = 0.1;
  g->DefineLimites(Eixo::Esquerdo, ymin - m, ymax + m);
}

void AtualizaGraficoRx(TGrafico *g, const std::vector<QPointF> &pontos, bool inicial,
                       const std::array<double, 3> &circulo, bool reais)
{
  if (!g || pontos.empty())
    return;
  bool criadas = false;
  if (inicial && g->NumSeries() > 0) {
    TSerie *primeiro = SerieTitulada(g, QStringLiteral("Impedância (inicial)"), 0);
    TSerie *ultimo = SerieTitulada(g, QStringLiteral("Impedância"), 1);
    if (primeiro) {
      primeiro->Limpa();
      primeiro->Adiciona(pontos.front().x(), pontos.front().y());
    }
    // When both lookups end at the same series, clearing it again would wipe the first point just
    // written.
    if (ultimo && ultimo != primeiro) {
      ultimo->Limpa();
      // With a single point, first and latest coincide, so the second series stays empty.
      if (pontos.size() > 1)
        ultimo->Adiciona(pontos.back().x(), pontos.back().y());
    }
  } else if (inicial) {
    NovaSerieRx(g, QStringLiteral("Impedância (inicial)"), QColor(0, 213, 0), 2);
    NovaSerieRx(g, QStringLiteral("Impedância"), Qt::red, 2);
    criadas = true;
  } else {
    TSerie *todos = NovaSerieRx(g, QStringLiteral("Impedância"), QColor(192, 192, 192), 3);
    std::vector<double> x, y;
    x.reserve(pontos.size());
    y.reserve(pontos.size());
    // The sum on the left avoids subtracting from an unsigned size. With one point the loop does
    // not run and the final series alone shows it.
    for (std::size_t i = 0; i + 1 < pontos.size(); ++i) {
      x.push_back(pontos[i].x());
      y.push_back(pontos[i].y());
    }
    todos->Acrescenta(x.data(), y.data(), x.size());
    NovaSerieRx(g, QStringLiteral("Impedância Final"), Qt::red, 3)->Adiciona(pontos.back().x(), pontos.back().y());
    criadas = true;
  }
  // Titles and visible axes are set along with new series; later live calls leave them as they
  // are, whatever reais says then.
  if (criadas) {
    g->DefineTituloEixo(Eixo::Esquerdo, reais ? "X [Ohm]" : "X [pu]");
    g->DefineTituloEixo(Eixo::Inferior, reais ? "R [Ohm]" : "R [pu]");
    g->DefineEixoVisivel(Eixo::Esquerdo, true);
    g->DefineEixoVisivel(Eixo::Inferior, true);
  }
  // The array holds (r, R, X) while the function takes X, R, r, hence the reversed indexes.
  AjustaEixosRx(g, 0.1, circulo[2], circulo[1], circulo[0]);
  g->Repinta();
}

void DesenhaCirculoRx(const TGrafico &g, QPainter &canvas, const std::array<double, 3> &c)
{
  const double r = c[0], Ro = c[1], Xo = c[2];
  if (r > 0) {
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(QColor(79, 129, 189), 2));
    ElipseGrafico(g, canvas, Ro - r, Xo - r, Ro + r, Xo + r);
  }
  // DesenhaEixosOrigem draws with whatever pen the painter holds, so the thin black one is set
  // first. The axes come after the circle and lie over it.
  canvas.setPen(QPen(Qt::black, 1));
  DesenhaEixosOrigem(g, canvas);
}

void DesenhaEixosOrigem(const TGrafico &g, QPainter &canvas)
{
  if (g.NumSeries() == 0)
    return;
  const QRectF r = g.RetanguloPlot();
  const int x0 = PixelX(g, 0.0), y0 = PixelY(g, 0.0);
  // Each axis is drawn only when its zero falls inside the plot area; otherwise the line would run
  // outside the frame.
  if (x0 >= r.left() && x0 <= r.right())
    Linha(canvas, x0, static_cast<int>(r.top()), x0, static_cast<int>(r.bottom()));
  if (y0 >= r.top() && y0 <= r.bottom())
    Linha(canvas, static_cast<int>(r.left()), y0, static_cast<int>(r.right()), y0);
}

void AcrescentaRegistroMedidor(TSerie *serie, MEDIDOR *m, const List<double> &tempos, bool repinta, double kt,
                               double kv)
{
  if (!serie || !m || m->amostras.capacidade() == 0 || m->amostras.n == 0)
    return;
  // With 1000 times and 998 samples, the first 998 pairs are taken, so neither list is read past
  // its end.
  const int n = std::min(m->amostras.n, tempos.n);
  std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // The recorded lists count from 1 and the vectors from 0.
    x[static_cast<std::size_t>(i - 1)] = kt * tempos[i];
    y[static_cast<std::size_t>(i - 1)] = kv * m->amostras[i];
  }
  serie->Acrescenta(x.data(), y.data(), x.size());
  // A series not yet placed on a chart has none to repaint.
  if (repinta && serie->Grafico())
    serie->Grafico()->Repinta();
}

void DesenhaRegistroMedidor(TGrafico *g, MEDIDOR *m, double kv, double kt)
{
  if (!g)
    return;
  // The old series go before the meter is tested, so a null meter leaves an empty chart.
  g->DestroiSeries();
  if (!m)
    return;
  TSerie *s = g->CriaSerie(TSerie::LinhaRapida);
  s->DefineCor(QColor(79, 129, 189));
  s->DefineLargura(2);
  s->DefineTitulo(TituloMedidor(m));
  g->Adiciona(s);
  g->DefineTitulo(TituloMedidor(m));
  QString unidade;
  // EscalaMedidor also fills unidade, which the left axis title needs below, so this call has to
  // come first.
  const double f = EscalaMedidor(m, unidade) * kv;
  g->DefineEixoVisivel(Eixo::Esquerdo, true);
  g->DefineEixoVisivel(Eixo::Inferior, true);
  g->DefineTituloEixo(Eixo::Inferior, "tempo [s]");
  g->DefineTituloEixo(Eixo::Esquerdo, unidade);
  const double t0 = ValorMinimo(TemposRegistrados), t1 = ValorMaximo(TemposRegistrados);
  // No repaint yet, as the axes do not fit the samples until the next step.
  AcrescentaRegistroMedidor(s, m, TemposRegistrados, false, kt, f);
  // This may remove the series from the chart, so s must not be used after it.
  AjustaEixosTempo(g, t0, t1);
  g->Repinta();
}

void LimpaRegistrosMedidores()
{
  if (!SistemaAtual)
    return;
  for (int i = 1; i <= SistemaAtual->maxilha(); ++i) {
    ILHA *ilha = SistemaAtual->ilha(i);
    // Testing ilha in the loop condition skips an empty island slot without a separate branch.
    for (int j = 1; ilha && j <= ilha->maxmedidor(); ++j)
      if (auto *m = dynamic_cast<MEDIDOR *>(ilha->medidor(j)))
        m->limpa();
  }
}

void LimpaEventos(EVENTS *eventos)
{
  // Takes the first event again and again instead of walking an index, since deleting moves the
  // others. The loop ends because delevento shortens the list.
  while (eventos && eventos->lista.n > 0)
    eventos->delevento(eventos->lista[1]);
}

} // namespace quelvar
