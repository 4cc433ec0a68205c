/*
 * Computes the characteristic curves of protection relays from their model's parameters and shows
 * them on a chart. Each SerieRele reads one relay: a family class handles definite time, a
 * computed curve or an R-X circle, and a class per function adds labels, parameters and its
 * formula. GraficoReles picks the class from the relay's type, owns the series objects, asks them
 * for chart series and fits the axes to their joint limits. While the chart paints, it calls back
 * into the objects for the lines that reach the axis edges or the circle. Values stay per unit
 * inside the objects and are multiplied by Fator on their way out.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_reles.h"

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_comum.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_desenho.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "see/devcpmd.h"
#include "see/models/blcs.h"
#include "see/models/models.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quelvar {

namespace {

// what() falls back on this text when an exception was made with an empty message.
const char *const ErroGenerico = "quelvar: Erro nao identificado";
// Limits of the axes and of the time line.
constexpr double Tolerancia = 1e-5;
// Operating-time denominators are kept above this, as the relay functions keep them.
constexpr double DenominadorMinimo = 1e-9;

QString Aspas(const QString &texto) { return "'" + texto + "'"; }

} // namespace

// ---- Exceptions ----------------------------------------------------------------------------------

QuelvarException::QuelvarException(const QString &mensagem)
    : std::runtime_error(ErroGenerico), mensagem_(mensagem.toStdString())
{
}

const char *QuelvarException::what() const noexcept
{
  // The pointer belongs to the exception object and is valid only as long as that object lives.
  return mensagem_.empty() ? std::runtime_error::what() : mensagem_.c_str();
}

// ---- SerieRele -----------------------------------------------------------------------------------

SerieRele::SerieRele(RELE *r) : rele(r)
{
  // Has to precede Inicializa, which reads the relay through Carrega without testing it again.
  if (!rele)
    throw QuelvarException("quelvar: tentativa de exibir característica de relé indefinido.");
  Inicializa();
}

SerieRele::~SerieRele() = default;

void SerieRele::DefineGrafico(GraficoReles *g)
{
  // Construction sets grafico to null, so the chart is attached after the object is complete and
  // never replaced by null.
  if (!g)
    throw QuelvarException("quelvar: manipulador gráfico indefinido.");
  grafico = g;
}

GRP *SerieRele::BuscaGrupo(const char *texto) const
{
  MODEL *m = rele->model();
  // The search is for a part of the name and stops at the first hit: "Fnc#51" also finds a group
  // called "Fnc#51G". SerieRele51 and SerieRele59 rely on this to serve their neutral variants.
  for (int i = 1; m && i <= m->maxgrp(); ++i)
    if (GRP *g = m->grp(i); g && g->name() && std::strstr(g->name(), texto))
      return g;
  return nullptr;
}

// Before a chart is attached the values remain per unit.
double SerieRele::Fator() const { return grafico ? FatorBaseGerador(tipounidade, grafico->ModoUnidade()) : 1.0; }

QString SerieRele::Unidade() const { return grafico && grafico->ModoUnidade() == 1 ? unidade : QString("pu"); }

void SerieRele::Desenha(QPainter &) {}

void SerieRele::Inicializa()
{
  grafico = nullptr;
  nome.clear();
  tipo.clear();
  bloco.clear();
  codigo = 0;
  pickup = 1.0;
  grandeza.clear();
  unidade.clear();
  tr = 0.0;
  tipounidade = 0;
  valido = true;
  titulo = "Característica de Relé";
  logx = logy = false;
  corautomatica = true;
  cor = Qt::blue;
  cor2 = Qt::red;
  cor3 = Qt::black;
  largura = largura2 = largura3 = 2;
  // Loading comes after the defaults, since it fills nome, tipo, bloco, codigo, pickup and tr; the
  // other way round they would be wiped.
  Carrega();
}

void SerieRele::Carrega()
{
  nome = DoMotor(rele->name());
  tipo = DoMotor(rele->type());
  MODEL *m = rele->model();
  PARM *pk = m ? m->findparm("pickup") : nullptr;
  // A relay without a model ends here as well, because pk is then null. Falha throws, so m can be
  // used below without another test.
  if (!pk)
    Falha("quelvar: parâmetro pickup não encontrado no relé " + Aspas(nome));
  pickup = pk->valor();
  codigo = IndiceTipoRele(tipo);
  PARM *t = m->findparm("Tr");
  tr = t ? t->valor() : 0.0;
  // The first two characters of the type are dropped: a type of two letters followed by 21 gives
  // "Fnc#21".
  bloco = "Fnc#" + tipo.mid(2);
}

TGrafico &SerieRele::Chart() const
{
  if (!grafico)
    throw QuelvarGraphicException("QuelvarG: nenhum gráfico associado");
  return *grafico->Grafico();
}

TSerie *SerieRele::NovaSerieGrafico(int tipoSerie)
{
  TSerie *s = Chart().CriaSerie(static_cast<TSerie::Tipo>(tipoSerie));
  // The caller adds the series, fits the axes and repaints once, instead of the chart repainting
  // at each change.
  s->DefineRepintaAuto(false);
  // The colour the chart assigned is kept in cor, so that the lines drawn later by Desenha match
  // the series.
  if (corautomatica)
    cor = s->Cor();
  else
    s->DefineCor(cor);
  s->DefineLargura(largura);
  s->DefineTitulo(nome);
  return s;
}

GRP *SerieRele::Bloco(const char *texto)
{
  const std::string nomeBloco = texto ? std::string(texto) : ParaMotor(bloco);
  GRP *g = BuscaGrupo(nomeBloco.c_str());
  // Falha throws, so callers may use the returned group without testing it for null.
  if (!g)
    Falha("quelvar: modelo de relé não identificado: " + Aspas(bloco));
  return g;
}

void SerieRele::Falha(const QString &texto)
{
  // Marked before the throw, so an object that already exists remains recognisable as unusable.
  valido = false;
  throw QuelvarException(texto);
}

namespace {

// A block parameter's value, or the default when the block lacks it.
double Parametro(GRP *g, const char *nome, double padrao, bool *achou = nullptr)
{
  // Through achou a caller can tell a stored value from a default that happens to be equal.
  PARM *p = g->findparm(nome);
  if (achou)
    *achou = p != nullptr;
  return p ? p->valor() : padrao;
}

// A line in axis values; nothing where a logarithmic axis would take a value that is not positive.
void Linha(const TGrafico &g, QPainter &canvas, double x1, double y1, double x2, double y2)
{
  // A logarithm exists for positive values alone, so a line touching zero or below is dropped
  // whole instead of clipped.
  const bool logX = g.Logaritmico(Eixo::Inferior), logY = g.Logaritmico(Eixo::Esquerdo);
  if ((logX && (x1 <= 0 || x2 <= 0)) || (logY && (y1 <= 0 || y2 <= 0)))
    return;
  LinhaGrafico(g, canvas, x1, y1, x2, y2);
}

void Caneta(QPainter &canvas, const QColor &cor, int largura)
{
  // Without a brush the circle stays hollow and does not cover the grid and the points.
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(cor, largura));
}

} // namespace

// ---- Definite time -------------------------------------------------------------------------------

SerieReleTempoDefinido::SerieReleTempoDefinido(RELE *r) : SerieRele(r)
{
  // Inicializa ends by writing default limits over the loaded ones, so Carrega runs again to set
  // xmax and ymax from the relay. The circular family is built differently: its Inicializa leaves
  // the base's values alone.
  Inicializa();
  Carrega();
}

void SerieReleTempoDefinido::Inicializa()
{
  SerieRele::Inicializa();
  xinferior = 0.0;
  xmax = 10.0;
  ymax = 1.0;
  titulo = "Característica de Tempo Definido";
  logx = logy = false;
  atuaabaixo = false;
}

void SerieReleTempoDefinido::Carrega()
{
  SerieRele::Carrega();
  ymax = tr;
  // The start and the end of the range are both the pickup until DefineXMax sets another limit.
  // AplicaMargens recognises the empty span and opens it.
  xmax = pickup;
}

double SerieReleTempoDefinido::XMin() const { return pickup * Fator(); }
double SerieReleTempoDefinido::XMax() const { return xmax * Fator(); }

TSerie *SerieReleTempoDefinido::CriaSerie()
{
  TSerie *s = NovaSerieGrafico(TSerie::LinhaRapida);
  const double f = Fator();
  // Only the abscissa is scaled, as the ordinate is in seconds. Right after loading both points
  // coincide; the visible shape comes from Desenha.
  const double x[2] = {pickup * f, xmax * f}, y[2] = {tr, tr};
  s->Acrescenta(x, y, 2);
  return s;
}

void SerieReleTempoDefinido::Desenha(QPainter &canvas)
{
  TGrafico &g = Chart();
  const double x = pickup * Fator();
  Caneta(canvas, cor, largura);
  // Reads the axis limits at painting time, so the lines reach the edge after any change of range.
  // A pickup of 1.2 and a tr of 0.5 give a corner at (1.2, 0.5), with one line up to the top and
  // one to the right edge, or to the left edge when atuaabaixo is set.
  Linha(g, canvas, x, tr, x, g.Maximo(Eixo::Esquerdo));
  Linha(g, canvas, x, tr, atuaabaixo ? g.Minimo(Eixo::Inferior) : g.Maximo(Eixo::Inferior), tr);
}

void SerieReleTempoDefinido::DefineXMax(double x)
{
  // A refused value puts the default limits back before throwing; the earlier limit is not kept.
  auto falha = [this](const char *texto) {
    xinferior = 0.0;
    xmax = 10.0;
    throw QuelvarGraphicException(texto);
  };
  if (std::fabs(x - tr) < Tolerancia)
    falha("QuelvarG: xmax igual ao tempo de resposta");
  if (x <= xinferior)
    falha("QuelvarG: xmax menor que tempo de resposta");
  xmax = x;
}

void SerieReleTempoDefinido::DefineYMax(double y)
{
  if (y > tr)
    ymax = y;
  else if (std::fabs(y - tr) < Tolerancia)
    ymax = std::fabs(tr) < Tolerancia ? tr + 1.0 : 1.5 * std::fabs(tr);
  else
    throw QuelvarGraphicException("QuelvarG: limite ymax < ymin");
}

// ---- Computed curve ------------------------------------------------------------------------------

SerieReleXY::SerieReleXY(RELE *r) : SerieRele(r)
{
  // No curve is computed at this level. The formula and its parameters belong to the derived
  // class, whose Carrega calls CalculaCurva once they are read.
  Inicializa();
  Carrega();
}

void SerieReleXY::Inicializa()
{
  SerieRele::Inicializa();
  xmin = 0.1;
  xmax = 1000.0;
  ymin = 0.001;
  ymax = 1000.0;
  titulo = "Curva Característica";
  logx = logy = true;
  deltainicial = 0.01;
  npontos = 1000;
  curvaconstante = false;
}

void SerieReleXY::Carrega() { SerieRele::Carrega(); }

void SerieReleXY::CalculaCurva()
{
  pontos.resize(npontos);
  // Ponto uses pickup, tr and the function's own parameters, so all of them must be loaded before
  // this runs. During construction the call reaches the class whose constructor is executing.
  for (unsigned i = 0; i < npontos; ++i)
    pontos[i] = Ponto(static_cast<int>(i));
  if (pontos.empty())
    return;
  // The limits come from the points themselves and replace the defaults; with no points the
  // defaults stay.
  xmin = xmax = pontos[0].x;
  ymin = ymax = pontos[0].y;
  for (const PontoCurva &p : pontos) {
    xmin = std::min(xmin, p.x);
    xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y);
    ymax = std::max(ymax, p.y);
  }
}

double SerieReleXY::AbscissaLog(int i, double inicio, double fim)
{
  // Evenly spaced on a logarithmic scale in steps of a thousandth: from 1 to 100, i = 500 gives
  // 10. With 1000 points the last index is 999, so the curve ends just short of fim. Both ends
  // must be positive.
  const double a = std::log10(inicio);
  return std::pow(10.0, a + i * (std::log10(fim) - a) * 0.001);
}

// Starting a little above the pickup keeps the multiple over 1, where the inverse-time formulas
// have a positive denominator. With a pickup of 1.2 the first multiple is 1.21 / 1.2, about 1.008.
double SerieReleXY::Abscissa(int i) const { return AbscissaLog(i, pickup + deltainicial, 100.0); }

void SerieReleXY::ExigePickupPositivo()
{
  // The curves divide by the pickup or take its logarithm. The negated test also refuses a value
  // that is not a number.
  if (!(pickup > 0.0))
    Falha("quelvar: pickup do relé " + Aspas(nome) + " deve ser positivo");
}

TSerie *SerieReleXY::CriaSerie()
{
  TSerie *s = NovaSerieGrafico(TSerie::LinhaRapida);
  const double f = Fator();
  std::vector<double> x(pontos.size()), y(pontos.size());
  for (std::size_t i = 0; i < pontos.size(); ++i) {
    // The unit factor applies to the abscissa; the ordinate is a time and is left alone.
    x[i] = pontos[i].x * f;
    y[i] = pontos[i].y;
  }
  s->Acrescenta(x.data(), y.data(), x.size());
  return s;
}

void SerieReleXY::Desenha(QPainter &canvas)
{
  if (pontos.empty())
    return;
  TGrafico &g = Chart();
  const double x = pontos[0].x * Fator();
  Caneta(canvas, cor, largura);
  // Draws the vertical edge from the first computed point up to the top of the chart, which the
  // series itself does not contain.
  Linha(g, canvas, x, pontos[0].y, x, g.Maximo(Eixo::Esquerdo));
}

void SerieReleXY::DefineLimitesX(double a, double b)
{
  // As in the definite-time family, a refusal restores the default range before the exception
  // leaves.
  auto falha = [this](const char *texto) {
    xmin = 0.1;
    xmax = 1000.0;
    throw QuelvarGraphicException(texto);
  };
  if (std::fabs(a) < 1e-6 || std::fabs(b) < 1e-6)
    falha("QuelvarG: tentativa de visualizar gráfico com xmin ou xmax igual a 0.");
  if (a < 0 || b < 0)
    falha("QuelvarG: tentativa de visualizar gráfico com xmin ou xmax < 0 em escala logarítmica.");
  if (std::fabs(a - b) < 1e-6)
    falha("QuelvarG: tentativa de visualizar gráfico com xmin == xmax.");
  // The two limits may be given in either order.
  xmin = std::min(a, b);
  xmax = std::max(a, b);
}

// ---- R-X circle ----------------------------------------------------------------------------------

SerieReleCircular::SerieReleCircular(RELE *r) : SerieRele(r)
{
  Inicializa();
  Carrega();
}

void SerieReleCircular::Inicializa()
{
  // Does not call the base's Inicializa, so the name, pickup, tr and block already loaded by the
  // base constructor survive.
  raio = 1.0;
  rcentro = xcentro = rmedido = xmedido = 0.0;
  titulo = "Característica de Impedância";
  logx = logy = false;
}

void SerieReleCircular::Carrega()
{
  // The pickup of an impedance relay is the radius of its circle. The centre belongs to the
  // derived classes and stays at the origin here.
  raio = pickup;
  CalculaCirculo();
}

std::pair<double, double> SerieReleCircular::ImpedanciaAparente(double V, double Vang, double I, double Iang)
{
  // Without current there is no impedance to divide out, and the origin stands for it. With V =
  // 0.9, I = 0.6 and an angle difference of 0, the point is (1.5, 0).
  if (std::fabs(I) <= 1e-5)
    return {0.0, 0.0};
  const double z = std::fabs(V / I), t = Vang - Iang;
  return {z * std::cos(t), z * std::sin(t)};
}

void SerieReleCircular::CalculaCirculo()
{
  MODEL *m = rele->model();
  const std::string nomeBloco = ParaMotor(bloco);
  auto *funcao = m ? dynamic_cast<MODEL *>(m->findblc(nomeBloco.c_str())) : nullptr;
  // The magnitudes come from the inputs of the function block, the angles from the outputs of the
  // TP and TC models; all three are therefore required.
  MODEL *tp = ModeloTP(rele), *tc = ModeloTC(rele);
  if (!funcao)
    Falha("quelvar: dados de modelo não encontrado: " + Aspas(bloco));
  if (!tp)
    Falha("quelvar: dados de TP não encontrado: " + Aspas(bloco));
  if (!tc)
    Falha("quelvar: dados de TC não encontrado: " + Aspas(bloco));
  VARINP *vmod = funcao->findinp("Vmod"), *imod = funcao->findinp("Imod");
  VAROUT *vang = tp->findout("Vang"), *iang = tc->findout("Iang");
  double V = 0, I = 0, Va = 0, Ia = 0;
  if (vmod && imod) {
    // An input that is not connected reads as 0. If either magnitude is missing, everything stays
    // 0 and the small-current rule puts the point at the origin.
    V = vmod->ptrcnx ? vmod->ptrcnx->val() : 0.0;
    I = imod->ptrcnx ? imod->ptrcnx->val() : 0.0;
    Va = vang ? vang->val() : 0.0;
    Ia = iang ? iang->val() : 0.0;
  }
  const auto [r, x] = ImpedanciaAparente(V, Va, I, Ia);
  // The sign depends on the relay's function, and a constructor of this family does not yet reach
  // the derived class's answer. That is why the point has to be computed again later.
  rmedido = SinalImpedancia() * r;
  xmedido = SinalImpedancia() * x;
}

// The limits cover the circle and the measured point together: a centre at 0, a radius of 1 and a
// measured R of 2.5 give an R range from -1 to 2.5.
double SerieReleCircular::XMin() const { return std::min(rcentro - raio, rmedido) * Fator(); }
double SerieReleCircular::XMax() const { return std::max(rcentro + raio, rmedido) * Fator(); }
double SerieReleCircular::YMin() const { return std::min(xcentro - raio, xmedido) * Fator(); }
double SerieReleCircular::YMax() const { return std::max(xcentro + raio, xmedido) * Fator(); }

TSerie *SerieReleCircular::CriaSerie()
{
  // Reads the model's values again, so the point shows the present state and carries the sign of
  // the finished object.
  CalculaCirculo();
  TSerie *s = NovaSerieGrafico(TSerie::Pontos);
  const double f = Fator();
  // A point far away is not marked: the series holds the centre, drawn in the background colour.
  if (std::fabs(rmedido) > 1000.0 || std::fabs(xmedido) > 1000.0) {
    // The series alone is made white; cor is untouched, so Desenha still draws the circle in the
    // relay's colour.
    s->DefineCor(Qt::white);
    s->Adiciona(rcentro * f, xcentro * f);
  } else {
    s->Adiciona(rmedido * f, xmedido * f);
  }
  return s;
}

void SerieReleCircular::Desenha(QPainter &canvas)
{
  const double f = Fator();
  Caneta(canvas, cor, largura);
  // The same factor applies to both axes, which keeps the circle's proportions in either unit
  // mode.
  ElipseGrafico(Chart(), canvas, (rcentro - raio) * f, (xcentro + raio) * f, (rcentro + raio) * f,
                (xcentro - raio) * f);
}

// ---- Protective functions ------------------------------------------------------------------------

namespace {

// Title, caption, unit and unit kind of a class.
void Rotulos(SerieRele &s, const char *titulo, const char *grandeza, const char *unidade, int tipo)
{
  s.titulo = titulo;
  s.grandeza = grandeza;
  s.unidade = unidade;
  // The unit kind is what FatorBaseGerador receives to choose the base, so it has to agree with
  // the unit text given beside it.
  s.tipounidade = tipo;
}

} // namespace

SerieRele21::SerieRele21(RELE *r) : SerieReleCircular(r)
{
  Inicializa();
  Carrega();
}

void SerieRele21::Inicializa() { Rotulos(*this, "Característica de Relé de Distância", "R", "Ohm", 3); }

void SerieRele21::Carrega()
{
  // Bloco throws when the function block is missing; a block without "Ro" or "Xo" is accepted and
  // centres the circle on the axis.
  GRP *g = Bloco();
  rcentro = Parametro(g, "Ro", 0.0);
  xcentro = Parametro(g, "Xo", 0.0);
}

SerieRele40::SerieRele40(RELE *r) : SerieReleCircular(r)
{
  Inicializa();
  Carrega();
}

void SerieRele40::Inicializa() { Rotulos(*this, "Característica de Relé de Perda de Excitação", "R", "Ohm", 3); }

void SerieRele40::Carrega()
{
  GRP *g = Bloco();
  rcentro = 0.0;
  // Xc is stored as a positive distance and the circle lies below the R axis, hence the minus
  // sign.
  xcentro = -Parametro(g, "Xc", 0.0);
  // The point read at the family's level had the family's sign.
  CalculaCirculo();
}

// Pickup and tr, loaded by the family's constructor, are all this curve needs, so the class adds
// labels and no Carrega.
SerieRele24::SerieRele24(RELE *r) : SerieReleTempoDefinido(r) { Inicializa(); }
void SerieRele24::Inicializa() { Rotulos(*this, "Característica de Relé de Sobreexcitação", "V/F", "kV/Hz", 7); }

SerieRele32::SerieRele32(RELE *r) : SerieReleTempoDefinido(r) { Inicializa(); }
void SerieRele32::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Direcional de Potência", "Potência", "MW", 9);
}

SerieRele49::SerieRele49(RELE *r) : SerieReleTempoDefinido(r)
{
  Inicializa();
  Carrega();
}
void SerieRele49::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Imagem Térmica de Corrente", "I", "A", 2);
}
// The result is dropped on purpose: the call serves as a check and throws when the relay's model
// lacks the function block.
void SerieRele49::Carrega() { Bloco(); }

SerieRele50::SerieRele50(RELE *r) : SerieReleTempoDefinido(r) { Inicializa(); }
void SerieRele50::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Sobrecorrente Instantâneo", "Corrente", "A", 2);
}

SerieRele81u::SerieRele81u(RELE *r) : SerieReleTempoDefinido(r) { Inicializa(); }
void SerieRele81u::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Subfrequência", "Frequência", "Hz", 6);
  // The family's constructor has already set this to false, so it must be set here, afterwards. It
  // makes the horizontal line run to the left, towards the lower frequencies.
  atuaabaixo = true;
}

SerieRele81o::SerieRele81o(RELE *r) : SerieReleTempoDefinido(r) { Inicializa(); }
void SerieRele81o::Inicializa() { Rotulos(*this, "Característica de Relé de Sobrefrequência", "Frequência", "Hz", 6); }

// Undervoltage: the voltages spread logarithmically from 0.01 × pickup up to pickup - 0.01, where
// the function operates.
SerieRele27::SerieRele27(RELE *r) : SerieReleXY(r)
{
  Inicializa();
  Carrega();
}

void SerieRele27::Inicializa() { Rotulos(*this, "Característica de Relé de Subtensão", "V", "kV", 0); }

void SerieRele27::Carrega()
{
  GRP *g = Bloco();
  // Checked before the curve is computed, since Ponto takes the logarithm of 0.01 × pickup.
  ExigePickupPositivo();
  bool temK = false;
  k = Parametro(g, "K", 0.0, &temK);
  // The flag needs a K that is present in the block and practically zero; one such curve makes the
  // chart's axes linear.
  curvaconstante = temK && std::fabs(k) < 1e-6;
  p = Parametro(g, "p", 1.0);
  CalculaCurva();
}

PontoCurva SerieRele27::Ponto(int i) const
{
  const double inicio = 0.01 * pickup;
  // With a pickup of 0.9 the voltages run from 0.009 to 0.89. With a pickup of 0.01 the difference
  // would be 0, so the end becomes 0.0099 and the range stays positive and increasing.
  double fim = pickup - deltainicial;
  if (fim <= inicio)
    fim = 0.99 * pickup;
  // Divides by the last index, so the final point falls exactly on fim.
  const double n = npontos > 1 ? npontos - 1 : 1;
  const double a = std::log10(inicio);
  const double v = std::pow(10.0, a + i * (std::log10(fim) - a) / n);
  if (std::fabs(k) < 1e-6)
    return {v, tr};
  // The time grows as the voltage nears the pickup. With a pickup of 0.9, v = 0.45, p = 1, K = 1
  // and tr = 0, the ratio is 2 and the time is about 1 s. The added 1e-6 and the minimum keep the
  // denominator positive.
  return {v, k / std::max(std::pow(pickup / v, p) - 1.0 + 1e-6, DenominadorMinimo) + tr};
}

// Negative sequence: multiples of the pickup from 1.1 to 30, linear axes.
SerieRele46::SerieRele46(RELE *r) : SerieReleXY(r)
{
  Inicializa();
  Carrega();
}

void SerieRele46::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Sobrecorrente de Sequênca (-)", "I (Seq -) / I pickup", "", 9);
  // Undoes the logarithmic axes set by the computed-curve family. SerieRele47 inherits this, as
  // its base constructor runs first.
  logx = logy = false;
}

void SerieRele46::Carrega()
{
  GRP *g = Bloco();
  bool temK = false;
  // A block without "K2" gets 10 and an inverse curve, not a constant one.
  k2 = Parametro(g, "K2", 10.0, &temK);
  curvaconstante = temK && std::fabs(k2) < 1e-6;
  CalculaCurva();
}

PontoCurva SerieRele46::Ponto(int i) const
{
  const double v = AbscissaLog(i, 1.1, 30.0);
  if (std::fabs(k2) < 1e-6)
    return {v, tr};
  // The time falls with the square of the multiple: K2 = 10 at twice the pickup gives about 2.5 s
  // plus tr.
  return {v, k2 / (v * v + 1e-6) + tr};
}

SerieRele47::SerieRele47(RELE *r) : SerieRele46(r)
{
  // Labels change and the parameters are read again by the inherited Carrega; the formula is that
  // of SerieRele46.
  Inicializa();
  Carrega();
}

void SerieRele47::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Sobretensão de Sequência (-)", "V (Seq -) / V pickup", "", 9);
}

// Time overcurrent, the inverse-time curves of IEEE C37.112.
SerieRele51::SerieRele51(RELE *r) : SerieReleXY(r)
{
  Inicializa();
  Carrega();
}

void SerieRele51::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Sobrecorrente Temporizado", "I / I pickup", "", 9);
}

void SerieRele51::Carrega()
{
  // The text is fixed rather than taken from the type, so that SerieRele51G can use this same
  // method.
  GRP *g = Bloco("Fnc#51");
  ExigePickupPositivo();
  // The parameter is a real number and its fraction is cut: 2.9 selects curve 2.
  tipocurva = static_cast<int>(std::trunc(Parametro(g, "tipo", 1.0)));
  dial = Parametro(g, "dial", 1.0);
  CalculaCurva();
}

PontoCurva SerieRele51::Ponto(int i) const
{
  struct Constantes
  {
    double A, B, p;
  };
  // A type other than 2 or 3 falls to the last set of constants.
  const Constantes c = tipocurva == 2 ? Constantes{19.61, 0.491, 2.0}
                       : tipocurva == 3 ? Constantes{28.2, 0.1217, 2.0}
                                        : Constantes{0.0515, 0.114, 0.02};
  const double M = Abscissa(i) / pickup;
  // The abscissa is the multiple of the pickup, not the current. For type 2 with a dial of 1 and M
  // = 2, the time is 19.61 / 3 + 0.491, about 7.03 s, plus tr. Close to M = 1 the minimum
  // denominator prevents a division by zero.
  return {M, dial * (c.A / std::max(std::pow(M, c.p) - 1.0, DenominadorMinimo) + c.B) + tr};
}

SerieRele51G::SerieRele51G(RELE *r) : SerieRele51(r)
{
  Inicializa();
  Carrega();
}

void SerieRele51G::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Sobrecorrente Temporizado de Neutro", "I / I pickup", "", 9);
}

// Voltage-restrained overcurrent.
SerieRele51V::SerieRele51V(RELE *r) : SerieReleXY(r)
{
  Inicializa();
  Carrega();
}

void SerieRele51V::Inicializa()
{
  Rotulos(*this, "Característica de Relé de Sobrecorrente com Restrição de Tensão", "(I / I pickup) / V", "1/kV", 8);
}

void SerieRele51V::Carrega()
{
  GRP *g = Bloco();
  ExigePickupPositivo();
  k = Parametro(g, "K", 1.5);
  // With K near zero the time would no longer depend on the current and the curve would shrink to
  // tr, so the relay is refused.
  if (std::fabs(k) < 1e-6)
    Falha("quelvar: valor do parâmetro K aproximadamente 0");
  CalculaCurva();
}

PontoCurva SerieRele51V::Ponto(int i) const
{
  const double M = Abscissa(i) / pickup;
  // At four times the pickup the root is 2, so K = 1.5 gives about 1.5 s plus tr.
  return {M, k / (std::sqrt(M) - 1.0 + 1e-6) + tr};
}

// Overvoltage.
SerieRele59::SerieRele59(RELE *r) : SerieReleXY(r)
{
  Inicializa();
  Carrega();
}

void SerieRele59::Inicializa() { Rotulos(*this, "Característica de Relé de Sobretensão", "V / V pickup", "", 9); }

void SerieRele59::Carrega()
{
  // A fixed block text, so that SerieRele59G can share the loading.
  GRP *g = Bloco("Fnc#59");
  ExigePickupPositivo();
  bool temK = false;
  k = Parametro(g, "K", 0.0, &temK);
  curvaconstante = temK && std::fabs(k) < 0.001;
  p = Parametro(g, "p", 1.0);
  // With p = 0 the power is 1 for any voltage and the denominator would rest on its minimum,
  // giving enormous times. When K is zero p is not used, so the case is let through.
  if (std::fabs(p) < 1e-8 && std::fabs(k) > 1e-8)
    Falha("quelvar: Parâmetro p de Relé 59 nulo");
  CalculaCurva();
}

PontoCurva SerieRele59::Ponto(int i) const
{
  const double M = Abscissa(i) / pickup;
  if (std::fabs(k) < 0.001)
    return {M, tr};
  // With K = 1, p = 1 and 1.5 times the pickup, the time is 1 / 0.5 = 2 s plus tr.
  return {M, k / std::max(std::pow(M, p) - 1.0, DenominadorMinimo) + tr};
}

SerieRele59G::SerieRele59G(RELE *r) : SerieRele59(r)
{
  Inicializa();
  Carrega();
}

void SerieRele59G::Inicializa() { Rotulos(*this, "Característica de Relé de Sobretensão de Neutro", "V / V pickup", "", 9); }

// ---- Chart ---------------------------------------------------------------------------------------

GraficoReles::GraficoReles() : vivo_(std::make_shared<GraficoReles *>(this)) {}

// The paint handler left on the chart holds its own share of this pointer. Setting it to null lets
// a chart that outlives the object go on painting without calling it.
GraficoReles::~GraficoReles() { *vivo_ = nullptr; }

void GraficoReles::DefineGrafico(TGrafico *c)
{
  if (!c)
    throw QuelvarException("quelvar: gráfico indefinido.");
  chart = c;
  chart->DefineLegendaVisivel(true);
  chart->DefineEscalaIgual(EhImpedancia(funcao));
  // Captures the shared pointer instead of this, so that each paint can check whether the object
  // still exists.
  chart->manipuladores.antesSeries = [vivo = vivo_](QPainter &canvas, const QRectF &) {
    if (GraficoReles *g = *vivo)
      g->GraficoBeforeDrawSeries(canvas);
  };
}

TGrafico *GraficoReles::Grafico() const
{
  if (!chart)
    throw QuelvarException("QuelvarG: nenhum gráfico associado");
  return chart;
}

void GraficoReles::DefineModoUnidade(int modo)
{
  // An unchanged mode avoids rebuilding the series. A changed one needs a chart, because Atualiza
  // throws without it.
  if (modo == modounidade)
    return;
  modounidade = modo;
  Atualiza();
}

bool GraficoReles::Limpa()
{
  // Code 0 stands for no function: it empties the chart and hides its vertical axes.
  DefineFuncao(0);
  return true;
}

void GraficoReles::RemoveSeriesGrafico()
{
  TGrafico *c = Grafico();
  if (c->NumSeries() > 0)
    c->DestroiSeries();
}

void GraficoReles::DefineFuncao(int code)
{
  funcao = code;
  // Grafico() throws here when no chart is attached, so the direct uses of chart below are not
  // reached with null.
  RemoveSeriesGrafico();
  ApagaSeries();
  // An impedance plane: one ohm as long on R as on X, so that a circle is drawn round.
  chart->DefineEscalaIgual(EhImpedancia(code));
  if (code == 0) {
    chart->DefineEixoVisivel(Eixo::Esquerdo, false);
    chart->DefineEixoVisivel(Eixo::Direito, false);
  }
  chart->Repinta();
}

std::unique_ptr<SerieRele> GraficoReles::NovaSerie(RELE *relay)
{
  // The codes are those of IndiceTipoRele, and EhImpedancia and EhTempoDefinido repeat part of
  // this table, so the three must change together. A type without a class of its own is shown as
  // definite time.
  switch (IndiceTipoRele(DoMotor(relay ? relay->type() : "")) ) {
  case 2: return std::make_unique<SerieRele21>(relay);
  case 3: return std::make_unique<SerieRele24>(relay);
  case 5: return std::make_unique<SerieRele27>(relay);
  case 6: return std::make_unique<SerieRele32>(relay);
  case 7: return std::make_unique<SerieRele40>(relay);
  case 8: return std::make_unique<SerieRele46>(relay);
  case 9: return std::make_unique<SerieRele47>(relay);
  case 10: return std::make_unique<SerieRele49>(relay);
  case 11: return std::make_unique<SerieRele50>(relay);
  case 12: return std::make_unique<SerieRele51>(relay);
  case 13: return std::make_unique<SerieRele51G>(relay);
  case 14: return std::make_unique<SerieRele51V>(relay);
  case 15: return std::make_unique<SerieRele59>(relay);
  case 16: return std::make_unique<SerieRele59G>(relay);
  case 18: return std::make_unique<SerieRele81u>(relay);
  case 19: return std::make_unique<SerieRele81o>(relay);
  default: return std::make_unique<SerieReleTempoDefinido>(relay);
  }
}

SerieRele *GraficoReles::AdicionaRele(RELE *relay)
{
  // Thrown outside the try block, so a null relay reaches the caller as an exception, while a
  // relay that cannot be read ends in a message and null.
  if (!relay)
    throw QuelvarGraphicException("QuelvarG: relé indefinido");
  try {
    const int code = IndiceTipoRele(DoMotor(relay->type()));
    // The object is built before the chart is touched. If the relay's model lacks something, the
    // constructor throws and the curves already shown remain.
    std::unique_ptr<SerieRele> nova = NovaSerie(relay);
    nova->DefineGrafico(this);
    TGrafico *c = Grafico();
    // A relay of another function starts the chart afresh, which discards the series held so far.
    if (!Compativel(code))
      DefineFuncao(code);
    SerieRele *s = nova.get();
    // Stored before the axes are configured, because LimitesSeries runs over this list and must
    // include the new relay.
    series.push_back(std::move(nova));
    c->Adiciona(s->CriaSerie());
    ConfiguraEixos(*s);
    c->Repinta();
    return s;
  } catch (const QuelvarException &e) {
    MsgAviso(e.Mensagem());
    return nullptr;
  }
}

void GraficoReles::Atualiza()
{
  TGrafico *c = Grafico();
  RemoveSeriesGrafico();
  // Fator is applied when a chart series is created, so a new unit mode or limit means making them
  // again from the objects, which are kept.
  for (const auto &s : series)
    c->Adiciona(s->CriaSerie());
  AjustaEixos();
  c->Repinta();
}

void GraficoReles::AjustaEixos()
{
  if (!series.empty())
    ConfiguraEixos(*series.front());
}

GraficoReles::Limites GraficoReles::LimitesSeries() const
{
  Limites l;
  bool primeira = true;
  for (const auto &s : series) {
    const double x0 = s->XMin(), x1 = s->XMax(), y0 = s->YMin(), y1 = s->YMax();
    if (primeira) {
      // The first series replaces the initial values, so that they do not widen the range. The X
      // limits arrive already multiplied by each series' factor.
      l = {x0, x1, y0, y1};
      primeira = false;
      continue;
    }
    l.xmin = std::min(l.xmin, x0);
    l.xmax = std::max(l.xmax, x1);
    l.ymin = std::min(l.ymin, y0);
    l.ymax = std::max(l.ymax, y1);
  }
  return l;
}

GraficoReles::Limites GraficoReles::AplicaMargens(Limites l, int tipoMargem, bool logX, bool logY)
{
  const Limites serie = l;
  const double dX = l.xmax - l.xmin, dY = l.ymax - l.ymin;
  // An empty span would give a margin of zero, so a fixed 0.1 opens it: a lone pickup at 1.2 is
  // shown from 1.1 to 1.3.
  const bool degX = std::fabs(dX) < Tolerancia, degY = std::fabs(dY) < Tolerancia;
  const double px = degX ? 0.1 : 0.0, py = degY ? 0.1 : 0.0;
  // Type 0 widens X on both sides, type 2 on the left and type 1 on neither; Y is widened on both
  // sides in every case. With type 0, X from 2 to 6 becomes 1.6 to 6.4.
  const double esquerda = tipoMargem == 0 || tipoMargem == 2 ? 0.1 : 0.0;
  const double direita = tipoMargem == 0 ? 0.1 : 0.0;
  l.xmin -= esquerda * dX + px;
  l.xmax += direita * dX + px;
  l.ymin -= 0.1 * dY + py;
  l.ymax += 0.1 * dY + py;
  // A logarithmic axis returns to the exact limits of the series, since a margin taken from a wide
  // span could push the lower end below zero. When either span is empty the margins stay.
  if (!degX && !degY) {
    if (logX) {
      l.xmin = std::max(serie.xmin, 0.0);
      l.xmax = serie.xmax;
    }
    if (logY) {
      l.ymin = std::max(serie.ymin, 0.0);
      l.ymax = serie.ymax;
    }
  }
  return l;
}

namespace {

// Limits and scale of one axis: a logarithmic one gets positive limits (a lower limit that is not
// positive becomes 1e-3 × the upper one); an empty span stays linear.
void DefineEixo(TGrafico &c, Eixo e, double min, double max, bool log, const QString &titulo)
{
  if (log && std::fabs(max - min) >= Tolerancia) {
    min = std::max(min, 0.0);
    max = std::max(max, 0.0);
    // If nothing positive remains after the cut at zero, the range becomes 0 to 1, and the next
    // test raises its lower end to 0.001.
    if (std::fabs(min - max) < Tolerancia || max < min) {
      min = 0.0;
      max = 1.0;
    }
    if (min <= 0.0)
      min = 1e-3 * max;
  } else {
    log = false;
  }
  if (max < min)
    std::swap(min, max);
  // A logarithmic axis shows its decades' minor grid: a curve spans about two decades.
  TGrafico::Aparencia a = c.AparenciaAtual();
  TGrafico::EstiloEixo &estilo = a.eixos[static_cast<int>(e)];
  // The appearance is replaced only when the minor grid has to change, not at each fitting.
  if (estilo.gradeMenorVisivel != log) {
    estilo.gradeMenorVisivel = log;
    estilo.marcasMenores = log ? 8 : 0;
    c.DefineAparencia(a);
  }
  c.DefineLogaritmico(e, log);
  c.DefineLimites(e, min, max);
  c.DefineTituloEixo(e, titulo);
  c.DefineEixoVisivel(e, true);
}

} // namespace

void GraficoReles::ConfiguraEixos(SerieRele &s)
{
  TGrafico *c = Grafico();
  c->DefineTitulo(s.titulo);
  c->DefineSubtitulo({});
  c->DefineRodape({});
  QString inferior = s.grandeza;
  if (const QString u = s.Unidade(); !u.isEmpty())
    inferior += " [" + u + "]";
  Limites l = LimitesSeries();
  QString esquerdo = "t [s]";
  int margem = 1;
  bool semLog = false;
  if (EhImpedancia(funcao)) {
    esquerdo = modounidade == 1 ? "X [Ohm]" : "X [pu]";
    margem = 0;
  } else if (EhTempoDefinido(funcao)) {
    margem = 0;
    semLog = true;
  } else {
    // One constant curve among the series makes both axes linear for the whole chart and widens X
    // on the left.
    semLog = TemCurvaConstante();
    margem = semLog ? 2 : 1;
  }
  const bool logX = s.logx && !semLog, logY = s.logy && !semLog;
  l = AplicaMargens(l, margem, logX, logY);
  // Inverse-time curves get a fixed time range in place of the computed one, so their steep start
  // does not stretch the axis. This follows AplicaMargens, which would otherwise overwrite it.
  if (!EhImpedancia(funcao) && !EhTempoDefinido(funcao) && (logX || logY)) {
    l.ymin = 0.001;
    l.ymax = 10000.0;
  }
  DefineEixo(*c, Eixo::Inferior, l.xmin, l.xmax, logX, inferior);
  DefineEixo(*c, Eixo::Esquerdo, l.ymin, l.ymax, logY, esquerdo);
}

void GraficoReles::DefineLimites(double xmin, double xmax, double ymin, double ymax)
{
  (void)ymin;
  bool algum = false;
  for (const auto &s : series) {
    // The user types display values; the series keep their X per unit.
    const double f = s->Fator() != 0.0 ? s->Fator() : 1.0;
    if (EhTempoDefinido(funcao)) {
      if (auto *t = dynamic_cast<SerieReleTempoDefinido *>(s.get())) {
        // A refused value throws from here and skips the redraw below. The vertical limit is a
        // time, so it is not divided by the factor.
        t->DefineXMax(xmax / f);
        t->DefineYMax(ymax);
        algum = true;
      }
    } else if (!EhImpedancia(funcao)) {
      // Impedance charts take no typed limits: neither branch applies, algum stays false and
      // nothing is redrawn.
      if (auto *xy = dynamic_cast<SerieReleXY *>(s.get())) {
        xy->DefineLimitesX(xmin / f, xmax / f);
        algum = true;
      }
    }
  }
  if (algum)
    Atualiza();
}

// The first series answers for the chart, and an empty chart sets no such demand.
bool GraficoReles::LimiteXPositivo() const { return !series.empty() && series.front()->LimiteXPositivo(); }
bool GraficoReles::LimiteYPositivo() const { return !series.empty() && series.front()->LimiteYPositivo(); }

bool GraficoReles::Compativel(int code) const
{
  // True when both the new code and the current one belong to the pair, in either order; this lets
  // a phase relay and its neutral variant share a chart.
  auto ambos = [&](int a, int b) { return (code == a || code == b) && (funcao == a || funcao == b); };
  return code == funcao || ambos(12, 13) || ambos(15, 16) || funcao == 18 || funcao == 19;
}

bool GraficoReles::EhImpedancia(int code) { return code == 2 || code == 7; }

bool GraficoReles::EhTempoDefinido(int code)
{
  return code == 3 || code == 6 || code == 10 || code == 11 || code == 18 || code == 19;
}

void GraficoReles::ApagaSeries() { series.clear(); }

bool GraficoReles::TemCurvaConstante() const
{
  return std::any_of(series.begin(), series.end(), [](const auto &s) {
    // Series of the other families fail the cast and are passed over.
    const auto *xy = dynamic_cast<const SerieReleXY *>(s.get());
    return xy && xy->curvaconstante;
  });
}

void GraficoReles::GraficoBeforeDrawSeries(QPainter &canvas)
{
  try {
    // Runs inside the chart's painting, before its series, so these lines and circles lie
    // underneath them.
    for (const auto &s : series)
      s->Desenha(canvas);
  } catch (...) {
    // A drawing failure never interrupts the chart's painting.
  }
}

} // namespace quelvar
