// The engine on national-size networks: the synthetic cases of gerador.h (copies of the IEEE
// 118-bus file joined by ties, about 1,000, 5,000, 10,000 and 20,000 buses) through every study a
// user runs on them, each size once (sizes in increasing order).
//
// BM_Importa: reading the card file and converting it into a network case (classical machines).
// BM_Topologia: the first topology build of the converted case.
// BM_Fluxo: the general load flow from a flat start (no reactive limits, taps fixed).
// BM_FluxoTap: the same with the tap control on (0x80); its voltage file carries "tap" before the
// size.
// BM_Curto: the short-circuit preparation and a bolted fault at every bus (no write-back).
// BM_Grava / BM_Carrega: writing the converted case to a case file (savesee) and reading it back
// into an empty network (loadsee).
// BM_DYNSIMs / BM_DYNSIMa: 1 s at 1 ms from the load-flow equilibrium with a bolted fault at bus
// 49 of the middle copy from 0.1 to 0.2 s.
// The *Det variants (about 1,000, 2,000 and 5,000 buses) do the same with detailed machines,
// exciters and governors (gerador::detalha); their voltage files carry a "d" before the size.
// BM_TempoReal: DYNSIMsDet of about 2,000 buses for 10 s at a half-cycle step (1/120 s), the same
// fault; its voltage file carries "dt" before the size.
//
// Counters common to all: "barras"; "pico_MB" the peak resident memory while the benchmark ran
// (the kernel's high-water mark is reset before each one, after the previous cases were freed and
// their memory handed back; the model library and the process's own code stay in it).
// Per study: "ms_leitura"/"ms_conversao"; "iter", "ms_iter", "ms_montagem", "ms_fatora",
// "ms_residuo", "ms_analise" (construction), "status", "ms_assentada" the fastest settled iteration,
// "ms_assentada_fs" / "_montagem" / "_residuo" the fastest factorisation plus substitution,
// assembly and mismatch among them, "razao_assentada" the first over the second; "ms_preparo", "us_falta" (one fault);
// "MB_arquivo", "MB_caso" (resident before the timed part), "status" (loadsee's code);
// "ms_inicio" (construction of the simulation), "ms_passo", "iter_passo", "falhas",
// "razao_tempo_real" (wall time over simulated time), "threads" (DYNSIMs: of its model passes,
// VZ_SIM_THREADS),
// "ms_s<k>" the simulation's profiling slots per step, "modelos" the devices' active models and
// "sem_programa" those whose mismatch pass does not compile into a flat program
// (see/models/programa.h).
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/shortckt.h"
#include "gerador.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/models/programa.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace
{

double agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The kernel's peak resident set of the process, reset so that the next reading covers only what
// follows (Linux: writing 5 to clear_refs); MB.
void zerapico()
{
  malloc_trim(0); // what the previous benchmark freed leaves the resident set
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

double pico()
{
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind("VmHWM:", 0) == 0)
      return std::stod(linha.substr(6)) / 1024.0;
  return 0.0;
}

const gerador::CASO &caso(int n)
{
  static std::map<int, gerador::CASO> casos;
  auto it = casos.find(n);
  if (it == casos.end())
    it = casos.emplace(n, gerador::caso(n)).first;
  return it->second;
}

// The converted case; the card file's records are freed once converted (nothing reads them after).
struct REDE {
  SEE see{"nacional"};
  double msleitura = 0.0, msconversao = 0.0;

  explicit REDE(const gerador::CASO &c, bool detalhado = false)
  {
    gerador::biblioteca();
    auto a = std::make_unique<ANAREDE>();
    const double t0 = agora();
    a->importa5(c.arquivo);
    const double t1 = agora();
    a->converte(&see, 1, 1);
    msleitura = t1 - t0;
    msconversao = agora() - t1;
    a.reset();
    if (detalhado)
      gerador::detalha(see);
  }
};

// Imported, built and solved: the machines' equilibrium for the simulations.
std::unique_ptr<REDE> resolvida(const gerador::CASO &c, bool detalhado = false)
{
  auto r = std::make_unique<REDE>(c, detalhado);
  gerador::resolve(r->see);
  r->see.ativadata("DYNAMIC");
  return r;
}

void comum(benchmark::State &st, const gerador::CASO &c)
{
  st.counters["barras"] = c.barras;
  st.counters["pico_MB"] = pico();
}

void BM_Importa(benchmark::State &st)
{
  const gerador::CASO &c = caso((int)st.range(0));
  zerapico();
  for (auto _ : st) {
    auto r = std::make_unique<REDE>(c);
    st.PauseTiming();
    st.counters["ms_leitura"] = r->msleitura;
    st.counters["ms_conversao"] = r->msconversao;
    comum(st, c);
    r.reset();
    st.ResumeTiming();
  }
}

void BM_Topologia(benchmark::State &st)
{
  const gerador::CASO &c = caso((int)st.range(0));
  zerapico();
  for (auto _ : st) {
    st.PauseTiming();
    auto r = std::make_unique<REDE>(c);
    st.ResumeTiming();
    benchmark::DoNotOptimize(r->see.montatopologia(0));
    st.PauseTiming();
    st.counters["ilhas"] = r->see.maxilha();
    comum(st, c);
    r.reset();
    st.ResumeTiming();
  }
}

// Suffix of the VZ_BENCH_TENSOES files of the cases with detailed dynamics.
std::string sufixo(bool detalhado)
{
  return detalhado ? "d" : "";
}

// Settled iterations after the solution (structure and plans in place): ten full Newton iterations
// (assembly, factorisation, substitution, correction, mismatch) in one run (parameters held), each part's fastest, which a
// loaded machine disturbs least, and the whole's fastest against its factorisation plus
// substitution. VZ_BENCH_ASSENTADAS=<n> runs n of them instead (for profiling).
// VZ_BENCH_PERF=<fifo>: "enable" and "disable" written there around them (and around the
// simulations' steps), for a profiler started
// disabled on that control fifo (perf record -D -1 --control fifo:<fifo>), so that its samples are
// those of the settled iterations alone.
void controleperf(const char *ordem)
{
  if (const char *f = std::getenv("VZ_BENCH_PERF")) {
    if (FILE *c = std::fopen(f, "w")) {
      std::fprintf(c, "%s\n", ordem);
      std::fclose(c);
    }
  }
}

void assentada(benchmark::State &st, LFLOWgen &lf)
{
  const APPS::timer &cr = lf.cronometro;
  const char *na = std::getenv("VZ_BENCH_ASSENTADAS");
  const int n = na && std::atoi(na) > 0 ? std::atoi(na) : 10;
  double melhor = HUGE_VAL, fs = HUGE_VAL, mont = HUGE_VAL, res = HUGE_VAL;
  // One run, as resolve holds them.
  const LINEARZ::Segura segura(lf);
  controleperf("enable");
  for (int k = 0; k < n; ++k) {
    const int64_t f0 = cr.total(3) + cr.total(7), m0 = cr.total(2), r0 = cr.total(4);
    const double t0 = agora();
    lf.atualiza(0);
    lf.residuo(0);
    melhor = std::min(melhor, agora() - t0);
    fs = std::min(fs, (double)(cr.total(3) + cr.total(7) - f0) / 1000.0);
    mont = std::min(mont, (double)(cr.total(2) - m0) / 1000.0);
    res = std::min(res, (double)(cr.total(4) - r0) / 1000.0);
  }
  controleperf("disable");
  st.counters["ms_assentada"] = melhor;
  st.counters["ms_assentada_fs"] = fs;
  st.counters["ms_assentada_montagem"] = mont;
  st.counters["ms_assentada_residuo"] = res;
  st.counters["razao_assentada"] = fs > 0.0 ? melhor / fs : 0.0;
}

void fluxo(benchmark::State &st, bool detalhado, bool tap = false)
{
  const gerador::CASO &c = caso((int)st.range(0));
  zerapico();
  for (auto _ : st) {
    st.PauseTiming();
    auto r = std::make_unique<REDE>(c, detalhado);
    r->see.montatopologia(0);
    r->see.ativadata("LFLOW");
    st.ResumeTiming();
    const double t0 = agora();
    auto lf = std::make_unique<LFLOWgen>(&r->see, 2);
    const double t1 = agora();
    gerador::opcoes(*lf);
    if (tap)
      lf->setoption(0x80);
    lf->setoption(2);
    const double t2 = agora();
    const int status = lf->resolve();
    const double t3 = agora();
    st.PauseTiming();
    // Outside the timing: every bus voltage exactly, to compare two builds' solutions.
    if (const char *arq = std::getenv("VZ_BENCH_TENSOES")) {
      std::string nome =
          std::string(arq) + "." + (tap ? "tap" : sufixo(detalhado)) + std::to_string(st.range(0));
      FILE *f = std::fopen(nome.c_str(), "w");
      if (!f)
        throw std::runtime_error("nao foi possivel gravar " + nome);
      std::fprintf(f, "iter %d status %d\n", lf->iteracao(), status);
      for (int i = 1; i <= lf->maxbarra(); ++i) {
        BARRA *b = lf->barra(i);
        for (int k = 1; k <= nosbarra(b); ++k)
          std::fprintf(f, "%d %d %a %a\n", b->num(), k, b->state()->tensao(k).real(),
                       b->state()->tensao(k).imag());
      }
      std::fclose(f);
    }
    const int it = lf->iteracao() > 0 ? lf->iteracao() : 1;
    const APPS::timer &cr = lf->cronometro;
    st.counters["status"] = status;
    st.counters["iter"] = lf->iteracao();
    st.counters["ms_analise"] = t1 - t0;
    st.counters["ms_partida"] = t2 - t1;
    st.counters["ms_iter"] = (t3 - t2) / it;
    st.counters["ms_montagem"] = cr.total(2) / 1000.0 / it;
    st.counters["ms_fatora"] = cr.total(3) / 1000.0 / it;
    st.counters["ms_residuo"] = cr.total(4) / 1000.0 / (it + 1);
    assentada(st, *lf);
    comum(st, c);
    lf.reset();
    r.reset();
    st.ResumeTiming();
  }
}

void BM_Fluxo(benchmark::State &st)
{
  fluxo(st, false);
}
void BM_FluxoDet(benchmark::State &st)
{
  fluxo(st, true);
}
void BM_FluxoTap(benchmark::State &st)
{
  fluxo(st, false, true);
}

double residente()
{
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind("VmRSS:", 0) == 0)
      return std::stod(linha.substr(6)) / 1024.0;
  return 0.0;
}

const char *const ASSINATURA = "KAVEL";

std::string arquivofdx(const gerador::CASO &c, bool detalhado = false)
{
  return std::filesystem::path(c.arquivo).replace_extension(detalhado ? ".d.fdx" : ".fdx").string();
}

void BM_Grava(benchmark::State &st)
{
  const gerador::CASO &c = caso((int)st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    auto r = std::make_unique<REDE>(c);
    const std::string f = arquivofdx(c);
    zerapico();
    st.counters["MB_caso"] = residente();
    st.ResumeTiming();
    const bool ok = savesee(f.c_str(), &r->see, ASSINATURA);
    st.PauseTiming();
    if (!ok)
      st.SkipWithError("savesee falhou");
    comum(st, c);
    st.counters["MB_arquivo"] = (double)std::filesystem::file_size(f) / (1024.0 * 1024.0);
    r.reset();
    st.ResumeTiming();
  }
}

void carrega(benchmark::State &st, bool detalhado)
{
  const gerador::CASO &c = caso((int)st.range(0));
  const std::string f = arquivofdx(c, detalhado);
  if (!std::filesystem::exists(f)) {
    REDE r(c, detalhado);
    if (!savesee(f.c_str(), &r.see, ASSINATURA))
      throw EXCEPTION("savesee falhou");
  }
  for (auto _ : st) {
    st.PauseTiming();
    auto see = std::make_unique<SEE>("Novo Sistema");
    zerapico();
    st.counters["MB_caso"] = residente();
    st.ResumeTiming();
    const int status = loadsee(f.c_str(), see.get(), ASSINATURA);
    st.PauseTiming();
    st.counters["status"] = status;
    comum(st, c);
    st.counters["MB_arquivo"] = (double)std::filesystem::file_size(f) / (1024.0 * 1024.0);
    see.reset();
    st.ResumeTiming();
  }
}

void BM_Carrega(benchmark::State &st)
{
  carrega(st, false);
}
void BM_CarregaDet(benchmark::State &st)
{
  carrega(st, true);
}

void BM_Curto(benchmark::State &st)
{
  const gerador::CASO &c = caso((int)st.range(0));
  zerapico();
  for (auto _ : st) {
    st.PauseTiming();
    std::unique_ptr<REDE> r = resolvida(c);
    st.ResumeTiming();
    const double t0 = agora();
    auto sc = std::make_unique<SHORTCKT>(&r->see, 2);
    const double t1 = agora();
    double soma = 0.0;
    const int n = sc->maxbarra();
    for (int i = 1; i <= n; ++i) {
      sc->aplica(sc->barra(i), 0.0, 0.0, 0.0, 0.0, 0);
      soma += std::abs(sc->corrente(1, 1000));
    }
    const double t2 = agora();
    benchmark::DoNotOptimize(soma);
    st.PauseTiming();
    st.counters["faltas"] = n;
    st.counters["ms_preparo"] = t1 - t0;
    st.counters["us_falta"] = (t2 - t1) * 1000.0 / (n > 0 ? n : 1);
    comum(st, c);
    sc.reset();
    r.reset();
    st.ResumeTiming();
  }
}

// h the step; tfim the simulated time (both in s).
template <class SIM> void simula(benchmark::State &st, bool detalhado, double h = 0.001, double tfim = 1.0)
{
  const gerador::CASO &c = caso((int)st.range(0));
  zerapico();
  for (auto _ : st) {
    st.PauseTiming();
    std::unique_ptr<REDE> r = resolvida(c, detalhado);
    BARMTO *falta = r->see.area()->buscabarmtoid(c.barrafalta);
    EVENTS ev;
    ev.addevento(new APCB(falta, 0.1, 0.0, 0.0, 0.0, 0.0));
    ev.addevento(new RMCB(falta, 0.2));
    st.ResumeTiming();
    const double t0 = agora();
    auto sim = std::make_unique<SIM>(&r->see, 2);
    sim->setparam(0x40, h);
    const double t1 = agora();
    // VZ_BENCH_PASSOS shortens the run under a profiler.
    const char *env = std::getenv("VZ_BENCH_PASSOS");
    const int passos = env ? std::max(1, std::atoi(env)) : (int)std::lround(tfim / h);
    long iter = 0, falhas = 0;
    controleperf("enable");
    for (int k = 1; k <= passos; ++k) {
      if (sim->passo(&ev, k * h) != 0)
        ++falhas;
      if constexpr (std::is_same_v<SIM, DYNSIMa>)
        iter += sim->iteracoes();
      else
        iter += sim->iteracao();
    }
    const double t2 = agora();
    controleperf("disable");
    st.PauseTiming();
    // Outside the timing: every bus voltage after the last step, exactly.
    if (const char *arq = std::getenv("VZ_BENCH_TENSOES")) {
      std::string nome = std::string(arq) + "." + (std::is_same_v<SIM, DYNSIMa> ? "a" : "s") + "." +
                         sufixo(detalhado) + (h != 0.001 ? "t" : "") + std::to_string(st.range(0));
      FILE *f = std::fopen(nome.c_str(), "w");
      if (!f)
        throw std::runtime_error("nao foi possivel gravar " + nome);
      std::fprintf(f, "passos %d iter %ld falhas %ld\n", passos, iter, falhas);
      for (int i = 1; i <= sim->maxbarra(); ++i) {
        BARRA *b = sim->barra(i);
        for (int k = 1; k <= nosbarra(b); ++k)
          std::fprintf(f, "%d %d %a %a\n", b->num(), k, b->state()->tensao(k).real(),
                       b->state()->tensao(k).imag());
      }
      std::fclose(f);
    }
    // How many of the active models have no flat program of their mismatch pass (they keep the
    // blocks).
    int modelos = 0, semprograma = 0;
    gerador::paracadadevice(r->see.area(), [&](DEVICE *d) {
      if (MODEL *m = d->model()) {
        ++modelos;
        semprograma += PROGRAMA(m, PROGRAMA::RESIDUOS).valido() ? 0 : 1;
      }
    });
    st.counters["modelos"] = modelos;
    st.counters["sem_programa"] = semprograma;
    st.counters["ms_inicio"] = t1 - t0;
    st.counters["ms_passo"] = (t2 - t1) / passos;
    st.counters["razao_tempo_real"] = (t2 - t1) / 1000.0 / (passos * h);
    if constexpr (std::is_same_v<SIM, DYNSIMs>)
      st.counters["threads"] = sim->threads();
    st.counters["iter_passo"] = (double)iter / passos;
    st.counters["falhas"] = (double)falhas;
    for (int k : {2, 3, 4, 7, 9, 10, 11, 12})
      st.counters["ms_s" + std::to_string(k)] = sim->cronometro.total(k) / 1000.0 / passos;
    comum(st, c);
    sim.reset();
    r.reset();
    st.ResumeTiming();
  }
}

void BM_DYNSIMs(benchmark::State &st)
{
  simula<DYNSIMs>(st, false);
}
void BM_DYNSIMa(benchmark::State &st)
{
  simula<DYNSIMa>(st, false);
}
void BM_DYNSIMsDet(benchmark::State &st)
{
  simula<DYNSIMs>(st, true);
}
void BM_DYNSIMaDet(benchmark::State &st)
{
  simula<DYNSIMa>(st, true);
}
// 10 s at a half-cycle step (60 Hz), the same fault: faster than real time when
// razao_tempo_real < 1 (VZ_SIM_THREADS=1 or 2 chooses the threads).
void BM_TempoReal(benchmark::State &st)
{
  simula<DYNSIMs>(st, true, 1.0 / 120.0, 10.0);
}

#define TAMANHOS ->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Importa) TAMANHOS;
BENCHMARK(BM_Topologia) TAMANHOS;
BENCHMARK(BM_Fluxo) TAMANHOS;
BENCHMARK(BM_FluxoTap)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Curto) TAMANHOS;
BENCHMARK(BM_Grava) TAMANHOS;
BENCHMARK(BM_Carrega) TAMANHOS;
BENCHMARK(BM_DYNSIMs) TAMANHOS;
BENCHMARK(BM_DYNSIMa) TAMANHOS;

// Detailed machines, exciters and governors (gerador::detalha) on the smaller cases.
#define DETALHADOS ->Arg(1000)->Arg(2000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_FluxoDet) DETALHADOS;
BENCHMARK(BM_CarregaDet) DETALHADOS;
BENCHMARK(BM_DYNSIMsDet) DETALHADOS;
BENCHMARK(BM_DYNSIMaDet) DETALHADOS;
BENCHMARK(BM_TempoReal)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
