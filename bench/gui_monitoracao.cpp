// The simulation window's monitoring chart.
//
// BM_PlotaEstados: the fast simulation window shown offscreen at its default size, monitoring one
// voltage meter, its live series already holding 10^3 and then 10^5 points (drawn); one delivery
// of 500 snapshots through PlotaEstados and one render of the chart, timed together; the series
// is put back to its size between deliveries, untimed, and given one untimed delivery first (the
// growth of its vectors, amortised over a run, is left out). Counters: "ms_1e3" and "ms_1e5" the
// medians of a delivery, "razao" the second over the first (near 1: a delivery costs what it
// brings, not what the series holds), "pontos_qt" the points Qt holds for the larger series.
//
// BM_RapidaMonitorada: a fast run of 60,000 steps of 0.01 s through the window on a small case
// (two classical machines between two infinite buses), one voltage meter monitored. The thread
// hands snapshots over every hundredth of the run's span and shortens that span while two
// hand-overs lie more than 0.2 s of wall time apart. Counters: "s_corrida" the run's wall time,
// "entregas" hand-overs, "s_intervalo_mediano" and "s_intervalo_max" the wall time between two
// of them, "acima_alvo" hand-overs more than 0.3 s after the one before, "pontos" the live
// series' points after the last hand-over, "amostras" the meter's recorded samples.
#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "guimain.h"
#include "see/devcpmd.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

double Agora()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double Dt = 0.01;
constexpr int Entrega = 500;

simulacao::ListaEstados Estados(std::size_t primeiro)
{
  simulacao::ListaEstados r;
  for (int k = 0; k < Entrega; ++k) {
    auto e = std::make_unique<simulacao::EstadoMedidores>();
    const double t = (primeiro + k) * Dt;
    e->pontos.push_back({t, 1.0 + 0.05 * std::sin(t)});
    r.push_back(std::move(e));
  }
  return r;
}

void BM_PlotaEstados(benchmark::State &estado)
{
  SEE see("bench");
  SistemaAtual = &see;
  VOLT medidor("V", 1, 0);
  TwFASTSIM w;
  w.show();
  QApplication::processEvents();
  w.medidoresMonitorados = {&medidor};
  double ms[2] = {0, 0};
  qsizetype pontosQt = 0;
  for (auto _ : estado) {
    const std::size_t tamanhos[2] = {1000, 100000};
    for (int caso = 0; caso < 2; ++caso) {
      const std::size_t n = tamanhos[caso];
      w.tempoInicial = 0.0;
      w.tempoFinal = (n + 2 * Entrega) * Dt;
      std::vector<double> amostras;
      for (int vez = 0; vez < 20; ++vez) {
        w.PreparaGrafico();
        std::vector<double> x(n), y(n);
        for (std::size_t i = 0; i < n; ++i) {
          x[i] = i * Dt;
          y[i] = 1.0 + 0.05 * std::sin(x[i]);
        }
        w.chartMonitor1->Serie(0)->Acrescenta(x.data(), y.data(), n);
        w.AjustaEixosMonitor();
        w.chartMonitor1->RepintaJa();
        // A first delivery grows the vectors (amortised over a run); the timed one after it.
        auto primeira = Estados(n);
        w.PlotaEstados(primeira);
        w.chartMonitor1->RepintaJa();
        auto entrega = Estados(n + Entrega);
        const double t0 = Agora();
        w.PlotaEstados(entrega);
        w.chartMonitor1->RepintaJa();
        amostras.push_back((Agora() - t0) * 1e3);
      }
      ms[caso] = Mediana(amostras);
      pontosQt = w.chartMonitor1->Serie(0)->SerieQt()->count();
    }
  }
  estado.counters["ms_1e3"] = ms[0];
  estado.counters["ms_1e5"] = ms[1];
  estado.counters["razao"] = ms[1] / ms[0];
  estado.counters["pontos_qt"] = static_cast<double>(pontosQt);
  w.close();
  SistemaAtual = nullptr;
}
BENCHMARK(BM_PlotaEstados)->Unit(benchmark::kMillisecond)->Iterations(1);

// Records the wall time of every hand-over.
class Cronometrada : public TwFASTSIM
{
public:
  std::vector<double> instantes;
  std::size_t pontos = 0;
  void PlotaEstados(simulacao::ListaEstados &estados) override
  {
    instantes.push_back(Agora());
    TwFASTSIM::PlotaEstados(estados);
    pontos = chartMonitor1->NumSeries() > 0 ? chartMonitor1->Serie(0)->Conta() : 0;
  }
};

void BM_RapidaMonitorada(benchmark::State &estado)
{
  for (auto _ : estado) {
    estado.PauseTiming();
    Rede r;
    EVENTS eventos;
    for (int i = 1; i <= 4; ++i)
      r.barra(i);
    r.linha(1, 2, 0.0, 0.2, 0.0);
    r.linha(2, 3, 0.0, 0.1, 0.0);
    r.linha(3, 4, 0.0, 0.25, 0.0);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    r.infinito(4, 1.0, complex(0.0, -1e8));
    maquina(r, 2, 1.1, 0.3, 3.5, 1.0, 0.5, 0.4);
    maquina(r, 3, 1.05, 0.25, 5.0, 1.0, 0.4, 0.3);
    auto *v2 = r.se->addmedidorno(new VOLT("V2", 1, 0), 2);
    r.see.montatopologia(1);
    SistemaAtual = &r.see;
    EventosAtuais = &eventos;
    TemposRegistrados.clear();
    temposimulacao = 0.0;
    double segundos = 0.0, mediano = 0.0, maximo = 0.0, acima = 0.0;
    std::size_t pontos = 0, amostras = 0, entregas = 0;
    {
      Cronometrada w;
      w.show();
      w.chkCTAP->setChecked(false);
      w.chkCREM->setChecked(false);
      auto digita = [](QLineEdit *e, const char *texto) {
        e->setText(texto);
        QFocusEvent saida(QEvent::FocusOut);
        QCoreApplication::sendEvent(e, &saida);
      };
      digita(w.edtTf, "600");
      digita(w.edtDT, "0.01");
      w.TreeMeds->setCurrentItem(NoArvore(w.TreeMeds, v2));
      estado.ResumeTiming();
      const double t0 = Agora();
      w.btnEXEC->click();
      if (TSimulacaoThread *t = w.Thread())
        t->Espera(-1);
      segundos = Agora() - t0;
      estado.PauseTiming();
      entregas = w.instantes.size();
      std::vector<double> intervalos;
      for (std::size_t i = 1; i < w.instantes.size(); ++i) {
        const double d = w.instantes[i] - w.instantes[i - 1];
        intervalos.push_back(d);
        maximo = std::max(maximo, d);
        acima += d > 0.3 ? 1 : 0;
      }
      mediano = intervalos.empty() ? 0.0 : Mediana(intervalos);
      pontos = w.pontos;
      amostras = static_cast<std::size_t>(v2->amostras.n);
    }
    estado.counters["s_corrida"] = segundos;
    estado.counters["entregas"] = static_cast<double>(entregas);
    estado.counters["s_intervalo_mediano"] = mediano;
    estado.counters["s_intervalo_max"] = maximo;
    estado.counters["acima_alvo"] = acima;
    estado.counters["pontos"] = static_cast<double>(pontos);
    estado.counters["amostras"] = static_cast<double>(amostras);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SistemaAtual = nullptr;
    EventosAtuais = nullptr;
    TemposRegistrados.clear();
    temposimulacao = 0.0;
    estado.ResumeTiming();
  }
}
BENCHMARK(BM_RapidaMonitorada)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
