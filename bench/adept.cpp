// ADEPT feeder files: reading a generated file and converting it, device by device and inside one
// feeder, into a substation of the 1,000-bus case. Counters give the time per record, which must
// stay flat as the file grows.
#include "gerador.h"

#include "Nucleo/Import/Adept/ioadept.h"
#include "Nucleo/Import/Adept/ioadeptconv.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{

// A radial feeder of n nodes and n branches: a trunk of lines with a switch every tenth section
// and a transformer every twentieth, each node's lateral back to the trunk closing the count
// (a second line to the node two ahead), a load at every other node.
std::string arquivo(int n)
{
  static std::map<int, std::string> feitos;
  if (auto it = feitos.find(n); it != feitos.end())
    return it->second;
  std::string s = "FEEDER\nT2\nT3\nT4\nT5\nT6\nT7\nEND\n"
                  "PARAM1  , 0.0 LN 1.0 0\n100.0 1.0 0.9 1.0 0.0 1.0 0.0 1.0 0.0 1.0\n0 0 0 0 GERADO\nEND\n";
  char l[160];
  for (int i = 1; i <= n; ++i) {
    std::snprintf(l, sizeof l, "N%d 7.9674 %.3f %.3f 0 H 4 1\n", i, 0.01 * (i % 100) + 0.01, 0.01 * (i / 100) + 0.01);
    s += l;
  }
  s += "END\nN1 1 0 0 0 0 7.9674\nEND\n";
  int ramos = 0;
  for (int i = 2; i <= n; ++i, ++ramos) {
    const char *t = i % 20 == 0 ? "T" : i % 10 == 0 ? "S" : "L";
    if (*t == 'T')
      std::snprintf(l, sizeof l, "N%d N%d T 0 ABC TR 500 0.01 0.04 0 0\n", i - 1, i);
    else
      std::snprintf(l, sizeof l, "N%d N%d %s 0 ABC CABO 0.05 0.3 0.4 0 0 3.0 0\n", i - 1, i, t);
    s += l;
  }
  for (int i = 1; ramos < n; i += 2, ++ramos) {
    std::snprintf(l, sizeof l, "N%d N%d L 0 ABC CABO 0.05 0.3 0.4 0 0 3.0 0\n", i, i + 2);
    s += l;
  }
  s += "END\nEND\n";
  for (int i = 2; i <= n; i += 2) {
    std::snprintf(l, sizeof l, "N%d 1 1 10 2 10 2 10 2\n", i);
    s += l;
  }
  s += "END\nEND\nEND\n";
  const std::string arq = (std::filesystem::temp_directory_path() / "veltrazon_bench" / ("adept" + std::to_string(n) + ".dat")).string();
  std::filesystem::create_directories(std::filesystem::path(arq).parent_path());
  std::ofstream(arq, std::ios::binary) << s;
  return feitos[n] = arq;
}

int registros(const ADEPT &d) { return d.nos.n + d.ramos.n + d.cargas.n; }

void BM_Ler(benchmark::State &st)
{
  const std::string arq = arquivo((int)st.range(0));
  ADEPT d;
  for (auto _ : st) {
    d.limpa();
    LerArquivoAdept(d, arq);
  }
  st.counters["s_registro"] = benchmark::Counter((double)registros(d) * (double)st.iterations(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each conversion goes into a fresh copy of the 1,000-bus case, at the first bus-bar section of
// its first substation; the copy is built outside the timing.
void converte(benchmark::State &st, const char *modo)
{
  const std::string arq = arquivo((int)st.range(0));
  gerador::CASO c;
  try {
    c = gerador::caso(1000);
    gerador::biblioteca();
  } catch (const std::exception &e) {
    st.SkipWithError(e.what());
    return;
  }
  ADEPT d;
  LerArquivoAdept(d, arq);
  for (auto _ : st) {
    st.PauseTiming();
    auto a = std::make_unique<ANAREDE>();
    a->importa5(c.arquivo);
    auto see = std::make_unique<SEE>("caso");
    a->converte(see.get(), 1, 0);
    BARMTO *alvo = see->area()->buscabarmtoid(1);
    d.fontes[1]->mantemtrafo = 1;
    st.ResumeTiming();
    ConverterAlimentadorAdeptEquipamento(d, alvo, d.fontes[1], modo);
    st.PauseTiming();
    see.reset();
    a.reset();
    st.ResumeTiming();
  }
  st.counters["s_registro"] = benchmark::Counter((double)registros(d) * (double)st.iterations(),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Normal(benchmark::State &st) { converte(st, "NORMAL"); }
void BM_Compacta(benchmark::State &st) { converte(st, "COMPACT"); }

} // namespace

BENCHMARK(BM_Ler)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normal)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compacta)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
