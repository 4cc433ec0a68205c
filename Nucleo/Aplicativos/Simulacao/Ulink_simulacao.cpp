#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"

#include "Nucleo/Plataforma/TGrafico.h"
#include "see/devcpmd.h"

#include <algorithm>
#include <cmath>

namespace simulacao {

ChartAdaptador::ChartAdaptador(TGrafico *g) : grafico(g) {}

void ChartAdaptador::DefineLimitesX(double inicial, double final)
{
  if (!(inicial < final))
    throw threx::SimConfigException(std::string("SimConfig: Valor inicial deve ser menor que final!"));
  xInicial = inicial;
  xFinal = final;
}

void ChartAdaptador::TitulosEixos(const QString &t, const QString &tx, const QString &ty)
{
  titulo = t;
  tituloX = tx;
  tituloY = ty;
}

void ChartAdaptador::TitulosMedidores(const std::vector<MEDIDOR *> &medidores)
{
  titulos.clear();
  for (MEDIDOR *m : medidores)
    titulos.push_back(QString::fromUtf8(m->name()));
}

void ChartAdaptador::CriaSeries(int n)
{
  if (criaSeries == 0 || grafico->NumSeries() > 0)
    return;
  const TSerie::Tipo tipo = estilo == 1 ? TSerie::Pontos : estilo == 2 ? TSerie::Linhas : TSerie::LinhaRapida;
  for (int i = 0; i < n; ++i) {
    TSerie *s = grafico->CriaSerie(tipo);
    s->DefineLargura(2);
    s->DefineRepintaAuto(false);
    grafico->Adiciona(s);
  }
  AplicaTitulos();
}

void ChartAdaptador::AplicaTitulos()
{
  const int ns = grafico->NumSeries();
  if (ns == 0 || titulos.empty())
    throw threx::SimConfigException(std::string("SimConfig: nao foi possivel renomear series."));
  const int m = std::min(ns, static_cast<int>(titulos.size()));
  for (int i = 0; i < m; ++i)
    grafico->Serie(i)->DefineTitulo(titulos[i]);
  if (m < ns)
    grafico->Serie(m)->DefineTitulo(tituloEventos);
  grafico->DefineTitulo(titulo);
  grafico->DefineTituloEixo(Eixo::Inferior, tituloX + " " + unidadeX);
  grafico->DefineTituloEixo(Eixo::Esquerdo, tituloY + " " + unidadeY);
  grafico->DefineSubtitulo({});
  grafico->DefineRodape({});
}

void ChartAdaptador::AdicionaEstados(const ListaEstados &estados)
{
  if (estados.empty() || !estados.front() || estados.front()->pontos.empty())
    return;
  const std::size_t n = estados.front()->pontos.size();
  if (grafico->NumSeries() == 0)
    CriaSeries(static_cast<int>(n));
  if (grafico->NumSeries() == 0)
    return;
  const std::size_t k = std::min(n, static_cast<std::size_t>(grafico->NumSeries()));
  std::vector<double> x, y;
  x.reserve(estados.size());
  y.reserve(estados.size());
  for (std::size_t i = 0; i < k; ++i) {
    x.clear();
    y.clear();
    for (const auto &e : estados)
      if (e && e->pontos.size() > i) {
        x.push_back(e->pontos[i].tempo * escalaX);
        y.push_back(e->pontos[i].valor * escalaY);
      }
    grafico->Serie(static_cast<int>(i))->Acrescenta(x.data(), y.data(), x.size());
  }
}

void ChartAdaptador::AjustaEscalas()
{
  if (grafico->NumSeries() == 0)
    return;
  float maxX = 0, minX = 0, maxY = 0, minY = 0;
  bool primeira = true;
  for (TSerie *s : grafico->Series()) {
    const float ax = static_cast<float>(s->MaxX()), ix = static_cast<float>(s->MinX());
    const float ay = static_cast<float>(s->MaxY()), iy = static_cast<float>(s->MinY());
    maxX = primeira ? ax : std::max(maxX, ax);
    minX = primeira ? ix : std::min(minX, ix);
    maxY = primeira ? ay : std::max(maxY, ay);
    minY = primeira ? iy : std::min(minY, iy);
    primeira = false;
  }
  float m = std::abs(maxY - minY) * 0.1f;
  if (m < 0.0005f)
    m = 0.1f;
  const double xMax = std::max(static_cast<double>(maxX), xFinal);
  const double xMin = std::max(static_cast<double>(minX), xInicial);
  if (minY - m < maxY + m && xMax > xMin) {
    grafico->DefineLimites(Eixo::Esquerdo, minY - m, maxY + m);
    grafico->DefineLimites(Eixo::Inferior, xMin, xMax);
  } else {
    RemoveSeries();
  }
}

void ChartAdaptador::RemoveSeries() { grafico->DestroiSeries(); }

} // namespace simulacao

double ValorMinimo(const List<double> &lista)
{
  double r = lista.n > 0 ? lista[1] : 0.0;
  for (int i = 2; i <= lista.n; ++i)
    if (lista[i] < r)
      r = lista[i];
  return r;
}

double ValorMaximo(const List<double> &lista)
{
  double r = lista.n > 0 ? lista[1] : 0.0;
  for (int i = 2; i <= lista.n; ++i)
    if (lista[i] > r)
      r = lista[i];
  return r;
}
