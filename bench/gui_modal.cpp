// The modal analysis on linearisations of 50, 200 and 500 states: classical machines, each fed
// from an infinite bus and coupled to its neighbour, so that the state matrix is full.
//
// BM_Janela/<n>: "Calcular Todos" in the window up to its end handler (worker, records, list and
// map), the window shown and the linearisation built once outside the timing.
// BM_Autovalores/<n> and BM_Participacoes/<n>: the engine's two stages alone on the same
// linearisation (every eigenvalue; one participation vector per real eigenvalue or pair).
// Each reports `anunciado_s`, the 1.25e-7 n³ minutes the window announces before a run of more
// than 200 states, in seconds.
#include "Nucleo/Aplicativos/Umodal.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "apps/linearz/linearz.h"
#include "guimain.h"
#include "tests/apps/linearz/rede.h"

#include <QPointer>
#include <QToolButton>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

// m machines: 2m states.
struct Maquinas
{
  Rede r;
  explicit Maquinas(int m)
  {
    r.barra(1);
    for (int k = 0; k < m; ++k) {
      r.barra(k + 2);
      r.linha(1, k + 2, 0.0, 0.2 + 0.003 * k, 0.0);
      if (k > 0)
        r.linha(k + 1, k + 2, 0.0, 0.5, 0.0);
    }
    r.infinito(1, 1.0, complex(0.0, -1e8));
    std::vector<double> delta;
    for (int k = 0; k < m; ++k) {
      auto *q = new MAQCLASS(1.1, 0.3, 3.5 + 0.02 * k, 2.0, 0.8);
      r.maquina(k + 2, q);
      delta.push_back(0.5 - 0.001 * k);
      q->out(1)->v = delta.back();
      q->out(2)->v = 1.0;
    }
    r.st(1)->tensao(1) = 1.0;
    for (int k = 0; k < m; ++k) {
      const double xe = 0.2 + 0.003 * k;
      r.st(k + 2)->tensao(1) = 1.0 + (std::polar(1.1, delta[k]) - 1.0) * (xe / (0.3 + xe));
    }
  }
};

// Every box answered Yes (the question before more than 200 states), no dialog.
class Sim : public ServicosDialogo
{
public:
  int Caixa(const PedidoCaixa &) override { return Resposta::Sim; }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &) override { return false; }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
};

Maquinas &Caso(int estados)
{
  static std::map<int, std::unique_ptr<Maquinas>> casos;
  auto &c = casos[estados];
  if (!c)
    c = std::make_unique<Maquinas>(estados / 2);
  return *c;
}

std::unique_ptr<LINEARZ> Linearizacao(int estados)
{
  auto lz = std::make_unique<LINEARZ>(&Caso(estados).r.see, 2, 3);
  lz->setordem(0);
  lz->setcoord(1);
  lz->setmodelo(1);
  lz->nestados();
  return lz;
}

void Anunciado(benchmark::State &st, int n)
{
  st.counters["anunciado_s"] = 1.25e-7 * n * n * n * 60;
}

void BM_Janela(benchmark::State &st)
{
  const int n = static_cast<int>(st.range(0));
  SistemaAtual = &Caso(n).r.see;
  Sim sim;
  ServicosDialogo *antes = InstalaServicos(&sim);
  {
    TwMODAL j;
    j.show();
    if (static_cast<int>(j.Estados().size()) != n) {
      st.SkipWithError("unexpected number of states");
      return;
    }
    for (auto _ : st) {
      j.sbtCalcularTodos->click();
      QPointer<TMODALThread> t = j.Calculo();
      if (!t || !t->Espera()) {
        st.SkipWithError("the run did not end");
        break;
      }
      st.counters["calculo_s"] = t->TempoCalculo();
    }
  }
  InstalaServicos(antes);
  SistemaAtual = nullptr;
  Anunciado(st, n);
}

void BM_Autovalores(benchmark::State &st)
{
  const int n = static_cast<int>(st.range(0));
  auto lz = Linearizacao(n);
  for (auto _ : st)
    benchmark::DoNotOptimize(lz->autovalores());
  Anunciado(st, n);
}

void BM_Participacoes(benchmark::State &st)
{
  const int n = static_cast<int>(st.range(0));
  auto lz = Linearizacao(n);
  cVetor l = lz->autovalores();
  for (auto _ : st)
    for (unsigned s = 1; s <= l.N(); ++s) {
      const complex v = l.valor(s);
      benchmark::DoNotOptimize(lz->participacao(v.real(), v.imag()));
      if (v.imag() != 0)
        ++s;
    }
  Anunciado(st, n);
}

} // namespace

BENCHMARK(BM_Janela)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Autovalores)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Participacoes)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);
