// VORN database files: reading a generated file (`loadvorn`) and converting one feeder of it
// (`convert`) into a substation, with a 200-conductor cable library. Counters give the time per
// record, which must stay flat as the file grows.
#include "Nucleo/Import/Vorn/iovorn.h"
#include "io/ioxml/iocondt.h"
#include "io/ioxml/iomodel.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Conductor kinds of the trunks: of 40, the first 20 are in the library's "KAVEL" group, the next
// 10 in another group only, the last 10 in none.
constexpr int TIPOS = 40;
double res(int k) { return 0.1 + 0.05 * k; }
double rea(int k) { return 0.3 + 0.002 * k; }
double amp(int k) { return 100.0 + 10.0 * k; }

// 100 conductors in "KAVEL" and 100 in "OUTRO", the trunks' kinds among them.
std::string biblioteca()
{
  std::string s = "<LIBCABLES version=\"1\">\n";
  char l[200];
  for (const char *g : {"KAVEL", "OUTRO"}) {
    s += std::string("<GRUPO id=\"") + g + "\">\n";
    for (int i = 0; i < 100; ++i) {
      const bool kavel = g[0] == 'K';
      // KAVEL holds kinds 0-19 (at their ampacity) and others; OUTRO kinds 0-29 (another ampacity).
      const int k = kavel ? (i < 20 ? i : 1000 + i) : (i < 30 ? i : 2000 + i);
      std::snprintf(l, sizeof l,
                    "<CBL name=\"C%s%d\" type=\"A\" secc=\"50\" r=\"%.6f\" x=\"%.6f\" ro=\"%.6f\" xo=\"%.6f\" "
                    "imax=\"%.1f\"/>\n",
                    g, i, res(k), rea(k), 2 * res(k), 3 * rea(k), kavel ? amp(k) : amp(k) + 1);
      s += l;
    }
    s += "</GRUPO>\n";
  }
  return s + "</LIBCABLES>\n";
}

// A file of n nodes on one chain from the source of station SE0 (the nodes spread over n / 1000
// stations), 1.25 n segments (the chain, a transformer hung on every 50th node, and the rest
// closing rings two nodes ahead, every other one through an open switch), 2 n trunks and
// 1.5 n loads.
struct Arquivo {
  std::string caminho;
  int registros = 0;
};

Arquivo arquivo(int n)
{
  static std::map<int, Arquivo> feitos;
  if (auto it = feitos.find(n); it != feitos.end())
    return it->second;
  const int estacoes = std::max(1, n / 1000);
  std::string s;
  char l[200];
  for (int e = 0; e < estacoes; ++e) {
    std::snprintf(l, sizeof l, "CRIAR ESTA\xC7\xC3O SE%d\nTIP AT\n", e);
    s += l;
  }
  auto estacao = [&](int i) { return i * estacoes / n; };
  int nos = 0, trafos = 0, segmentos = 0, troncos = 0, cargas = 0;
  for (int i = 0; i < n; ++i, ++nos) {
    std::snprintf(l, sizeof l, "CRIAR N\xD3 N%d\nPOS SE%d\nTIP %s\nTEN 13.8\nCOX %d\nCOY %d\n", i, estacao(i),
                  i == 0 ? "FONTE" : "SIMPLES", i % 100 + 1, i / 100 + 1);
    s += l;
  }
  for (int i = 25; i < n; i += 50, ++trafos) {
    std::snprintf(l, sizeof l, "CRIAR TRANSFO T%d\nPOS SE%d\nT-P 13.8\nT-S 0.38\nPNO 0.3\nPCU 3\nTCC 4.5\n", i,
                  estacao(i));
    s += l;
  }
  const int total = n + n / 4;
  auto segmento = [&](const std::string &nome, const std::string &a, const std::string &b, const char *extra) {
    s += "CRIAR SEGMENTO " + nome + "\nN-1 " + a + "\nN-2 " + b + "\n" + extra;
    const int k = segmentos % TIPOS;
    const int partes = segmentos < 3 * n / 4 ? 2 : 1;
    for (int t = 0; t < partes; ++t, ++troncos) {
      std::snprintf(l, sizeof l, "CRIAR TRONCO\nCOM %d\nRES %.6f\nREA %.6f\nINT %.1f\nCAP 9\nSEG %s\n",
                    50 + 10 * t, res(k), rea(k), amp(k), nome.c_str());
      s += l;
    }
    ++segmentos;
  };
  for (int i = 1; i < n; ++i)
    segmento("S" + std::to_string(i), "N" + std::to_string(i - 1), "N" + std::to_string(i),
             i % 10 == 0 ? "DC1 DISJUNCTOR\nET1 FECHADA\n" : "");
  for (int i = 25; i < n; i += 50)
    segmento("ST" + std::to_string(i), "N" + std::to_string(i), "T" + std::to_string(i), "DC1 FACA\nET1 FECHADA\n");
  const int aneis = total - segmentos;
  for (int k = 0; k < aneis; ++k) {
    const int i = static_cast<int>(static_cast<long long>(k) * (n - 3) / aneis);
    segmento("R" + std::to_string(k), "N" + std::to_string(i), "N" + std::to_string(i + 2),
             k % 2 ? "DC2 FACA\nET2 ABERTA\n" : "");
  }
  for (int i = 0; cargas < n + n / 2; ++i) {
    const char *tip = i % 97 == 0 ? "AUTOPRODUTOR" : i % 31 == 0 ? "CAPACITOR" : "CONSUMIDOR";
    const int p = i % n;
    std::snprintf(l, sizeof l, "CRIAR CARGA\nTIP %s\nPOT %d\nCOS 0.92\nNOE %s%d\n", tip, 15 + i % 60,
                  p % 50 == 25 && i >= n ? "T" : "N", p);
    s += l;
    ++cargas;
  }
  const std::string arq = (std::filesystem::temp_directory_path() / "veltrazon_bench" /
                           ("vorn" + std::to_string(n) + ".asc"))
                              .string();
  std::filesystem::create_directories(std::filesystem::path(arq).parent_path());
  std::ofstream(arq, std::ios::binary) << s;
  return feitos[n] = {arq, estacoes + nos + trafos + segmentos + troncos + cargas};
}

void porregistro(benchmark::State &st, int registros)
{
  st.counters["registros"] = registros;
  st.counters["s_registro"] = benchmark::Counter(static_cast<double>(registros) * static_cast<double>(st.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Ler(benchmark::State &st)
{
  const Arquivo a = arquivo(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    BufferVorn.limpa();
    loadvorn(a.caminho.c_str());
  }
  porregistro(st, a.registros);
  BufferVorn.limpa();
}

// The feeder from the source of SE0, at the bus-bar section of a fresh substation each time (made
// outside the timing), with the log sink set as the import window sets it.
void BM_Converter(benchmark::State &st)
{
  const int n = static_cast<int>(st.range(0));
  const Arquivo a = arquivo(n);
  if (openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()) != 0) {
    st.SkipWithError("model library");
    return;
  }
  libcables.load_string(biblioteca().c_str());
  BufferVorn.limpa();
  loadvorn(a.caminho.c_str());
  int linhas = 0;
  BufferVorn.notifica = [&linhas](int, const std::string &, const std::string &) { ++linhas; };
  std::string fonte = "N0";
  PNO *cabeca = BufferVorn.buscanode(fonte);
  int registros = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto see = std::make_unique<SEE>("caso");
    SUBEST *se = see->area()->addsubest(new SUBEST(1, "SE"));
    BARMTO *b = se->addbarmto(new BARMTO(1, "B1", 13.8, 1));
    st.ResumeTiming();
    convert(BufferVorn, b, cabeca, false, "NORMAL");
    st.PauseTiming();
    registros = se->maxdevice();
    see.reset();
    st.ResumeTiming();
  }
  porregistro(st, registros);
  BufferVorn.notifica = nullptr;
  BufferVorn.limpa();
  closelibcables();
  closelibmodels();
}

} // namespace

BENCHMARK(BM_Ler)->Arg(2500)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Converter)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
