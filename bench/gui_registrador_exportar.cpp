// The graph recorder window's table exports, through its own commands with the file dialog
// answered: every meter of a tree of 1,000 voltage meters of 10,000 samples each, and a chart of
// 20 series of 100,000 points, in each format of the exporter. Counters: the time of one save,
// the process's peak resident memory after it (the recording itself included) and the file's size.
#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "guimain.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int medidores = 1000, amostras = 10000;
constexpr int series = 20, pontos = 100000;

// Answers every file dialog with one path and filter entry.
struct RespostaArquivo : ServicosQt
{
  QString caminho;
  int indice = 1;
  bool Arquivo(PedidoArquivo &p) override
  {
    p.nome = caminho;
    p.indiceFiltro = indice;
    return true;
  }
};

struct Gravacao
{
  std::unique_ptr<SEE> see{new SEE("bench")};
  std::unique_ptr<TwVSIM_MEDIDOR> janela;
  std::unique_ptr<TGrafico> grafico{new TGrafico};
  RespostaArquivo dialogos;
  Gravacao()
  {
    SUBEST *s = see->area()->addsubest(new SUBEST(1, "SE"));
    s->addbarmto(new BARMTO(1, "B1", 13.8, 1));
    TemposRegistrados.clear();
    for (int j = 0; j < amostras; ++j)
      TemposRegistrados.add(j * 1e-3);
    for (int i = 0; i < medidores; ++i) {
      MEDIDOR *m = s->addmedidorno(new VOLT(("V" + std::to_string(i)).c_str(), 1, 0), 1);
      m->setregistro(1);
      for (int j = 0; j < amostras; ++j)
        m->amostras.add(1.0 + 0.05 * std::sin(j * 1e-3 + i));
    }
    see->montatopologia(1);
    SistemaAtual = see.get();
    janela = std::make_unique<TwVSIM_MEDIDOR>(nullptr);
    std::vector<double> x(pontos), y(pontos);
    for (int k = 0; k < series; ++k) {
      for (int j = 0; j < pontos; ++j) {
        x[j] = j * 1e-4;
        y[j] = std::sin(j * 1e-4 + k);
      }
      TSerie *t = grafico->CriaSerie();
      t->DefineTitulo(QString("S%1").arg(k));
      t->Acrescenta(x.data(), y.data(), x.size());
      grafico->Adiciona(t);
    }
    InstalaServicos(&dialogos);
  }
  ~Gravacao()
  {
    InstalaServicos(nullptr);
    janela.reset();
    SistemaAtual = nullptr;
    TemposRegistrados.clear();
  }
};

// Made on first use, gone before the application.
std::unique_ptr<Gravacao> dados;
const PassosBench passos([] {}, [] { dados.reset(); });

Gravacao &Dados()
{
  if (!dados)
    dados = std::make_unique<Gravacao>();
  return *dados;
}

void Salva(benchmark::State &state, bool todos)
{
  Gravacao &g = Dados();
  g.dialogos.caminho = QDir::tempPath() + "/bench_registrador_exportar.out";
  g.dialogos.indice = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (todos)
      g.janela->SalvaMedidores();
    else
      g.janela->SalvaDadosGrafico(g.grafico.get());
  }
  state.counters["pico_MB"] = PicoMB();
  state.counters["arquivo_MB"] = QFileInfo(g.dialogos.caminho).size() / 1e6;
  QFile::remove(g.dialogos.caminho);
}

// Filter entries: 1 text, 2 CSV with ';', 3 CSV, 4 MATLAB.
void BM_TodosOsMedidores(benchmark::State &state) { Salva(state, true); }
void BM_DadosDoGrafico(benchmark::State &state) { Salva(state, false); }

BENCHMARK(BM_TodosOsMedidores)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DadosDoGrafico)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
