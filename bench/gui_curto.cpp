// The short-circuit window on the cases of gerador.h (1,000, 5,000 and 20,000 buses, solved, the
// dynamic models active): what its worker, one blocking call into the GUI thread and one record
// per bus add to the engine's faults, and what one neighbourhood rebuild costs.
//
// BM_Janela/<buses>: "Executar" with every bus chosen up to the end handler (worker, records, the
// sort and the tree's rows), the application built once when the window is shown. Then the same
// faults in a direct loop of SHORTCKT::aplica on the window's application, as bench_curto runs
// them. Counters: "us_falta_janela" and "us_falta_direto" per fault, "razao" the first over the
// second (the cost of the call and the record per bus), "faltas".
//
// BM_Relatorios/<buses>: after a run at every bus and the neighbourhood of bus 49 of the middle
// copy (2 levels), the text report and the spreadsheet written to a scratch folder. Counters:
// "ms_texto", "ms_planilha", "us_linha_planilha" per fault row, "faltas".
//
// BM_Divisao/<buses>: a fault point at 30 % of the first line of the case: the split (sections,
// breakers, fault substation, topology rebuild) and the restore (topology rebuilt again), one
// pair per iteration. Counters: "ms_divide", "ms_restaura".
//
// BM_Vizinhanca/<buses>/<levels>: the rebuild for the focused fault row (bus 49 of the middle
// copy) at 2 levels and without limit (0): the fault applied again and written back to the listed
// buses and their devices, their records, those states restored. Counters: "barras_listadas",
// "circuitos_listados".
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "apps/shortckt.h"
#include "gerador.h"
#include "guimain.h"

#include "see/models/grpbuilt.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

#include <chrono>
#include <map>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

double Agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every box answered OK, no dialog.
class Calado : public ServicosDialogo
{
public:
  int Caixa(const PedidoCaixa &) override { return Resposta::Ok; }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &) override { return false; }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
};

struct Rede
{
  ANAREDE a;
  SEE see{"curto"};
  int barrafalta = 0;

  explicit Rede(const gerador::CASO &c) : barrafalta(c.barrafalta)
  {
    gerador::biblioteca();
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    gerador::resolve(see);
    see.ativadata("DYNAMIC");
  }
};

Rede &Caso(int n)
{
  static std::map<int, std::unique_ptr<Rede>> casos;
  auto &r = casos[n];
  if (!r)
    r = std::make_unique<Rede>(gerador::caso(n));
  return *r;
}

// The window shown on the case, with its application built.
struct Janela
{
  Calado calado;
  ServicosDialogo *antes;
  TwSHORTCKT j;
  explicit Janela(Rede &r) : antes((SistemaAtual = &r.see, InstalaServicos(&calado)))
  {
    j.show();
  }
  ~Janela()
  {
    j.close();
    InstalaServicos(antes);
    SistemaAtual = nullptr;
  }
  // One run of every bus; false when it did not end.
  bool Executa()
  {
    j.btnExec->click();
    QPointer<TSHORTCKTThread> t = j.Calculo();
    return t && t->Espera();
  }
  // Clears the results (an option change) so that "Executar" is enabled again.
  void Limpa()
  {
    j.radDefeito[curto::AT]->click();
    j.radDefeito[curto::ABCT]->click();
  }
};

// The fault row of the case's chosen bus after a run.
QModelIndex LinhaDaBarra(Janela &w, const Rede &r)
{
  int linha = 0;
  for (size_t i = 0; i < w.j.Faltas().size(); ++i)
    if (w.j.Faltas()[i].Numero == r.barrafalta)
      linha = int(i);
  return w.j.ArvoreFaltas->model()->index(linha, 0);
}

void BM_Janela(benchmark::State &st)
{
  Rede &r = Caso(int(st.range(0)));
  Janela w(r);
  SHORTCKT *app = w.j.Aplicativo();
  if (!app || app->maxbarra() == 0) {
    st.SkipWithError("no short-circuit application");
    return;
  }
  const int n = app->maxbarra();
  double janela = 0.0;
  for (auto _ : st) {
    st.PauseTiming();
    w.Limpa();
    st.ResumeTiming();
    const double t0 = Agora();
    if (!w.Executa()) {
      st.SkipWithError("the run did not end");
      return;
    }
    janela = Agora() - t0;
  }
  const double t0 = Agora();
  double soma = 0.0;
  for (int i = 1; i <= n; ++i) {
    app->aplica(app->barra(i), 0.0, 0.0, 0.0, 0.0, 0);
    soma += std::abs(app->corrente(1, 1000));
  }
  const double direto = Agora() - t0;
  benchmark::DoNotOptimize(soma);
  st.counters["faltas"] = double(w.j.Faltas().size());
  st.counters["us_falta_janela"] = janela * 1000.0 / n;
  st.counters["us_falta_direto"] = direto * 1000.0 / n;
  st.counters["razao"] = direto > 0 ? janela / direto : 0.0;
  st.counters["pico_MB"] = PicoMB();
}

void BM_Vizinhanca(benchmark::State &st)
{
  Rede &r = Caso(int(st.range(0)));
  Janela w(r);
  if (!w.j.Aplicativo() || !w.Executa()) {
    st.SkipWithError("no run");
    return;
  }
  const QModelIndex indice = LinhaDaBarra(w, r);
  w.j.NiveisVizinhanca = int(st.range(1));
  for (auto _ : st)
    w.j.ArvoreFaltasFocusChanged(indice);
  st.counters["barras_listadas"] = double(w.j.Tensoes().size());
  st.counters["circuitos_listados"] = double(w.j.Circuitos().size());
}

void BM_Relatorios(benchmark::State &st)
{
  Rede &r = Caso(int(st.range(0)));
  Janela w(r);
  if (!w.j.Aplicativo() || !w.Executa()) {
    st.SkipWithError("no run");
    return;
  }
  const QModelIndex indice = LinhaDaBarra(w, r);
  w.j.ArvoreFaltas->setCurrentIndex(indice);
  w.j.ArvoreFaltasFocusChanged(indice);
  QTemporaryDir pasta;
  double texto = 0.0, planilha = 0.0;
  for (auto _ : st) {
    const double t0 = Agora();
    if (!w.j.GravaTexto(pasta.filePath("curto.txt")).isEmpty()) {
      st.SkipWithError("text report not written");
      return;
    }
    const double t1 = Agora();
    if (w.j.GravaPlanilha(pasta.filePath("curto.xlsx")) != 0) {
      st.SkipWithError("spreadsheet not written");
      return;
    }
    texto = t1 - t0;
    planilha = Agora() - t1;
  }
  const double n = double(w.j.Faltas().size());
  st.counters["faltas"] = n;
  st.counters["ms_texto"] = texto;
  st.counters["ms_planilha"] = planilha;
  st.counters["us_linha_planilha"] = n > 0 ? planilha * 1000.0 / n : 0.0;
}

// The first line of the area tree whose model is the pi model.
LT *PrimeiraLinha(AREA *a)
{
  for (int i = 1; i <= a->maxlt(); ++i)
    if (dynamic_cast<LTpi *>(a->lt(i)->model()))
      return a->lt(i);
  for (int i = 1; i <= a->maxarea(); ++i)
    if (LT *l = PrimeiraLinha(a->area(i)))
      return l;
  return nullptr;
}

void BM_Divisao(benchmark::State &st)
{
  Rede &r = Caso(int(st.range(0)));
  Janela w(r);
  LT *l = PrimeiraLinha(r.see.area());
  if (!l) {
    st.SkipWithError("no pi-model line");
    return;
  }
  w.j.DefineLinha(l);
  double divide = 0.0, restaura = 0.0;
  for (auto _ : st) {
    const double t0 = Agora();
    if (!w.j.DivideLinha(0.3)) {
      st.SkipWithError("split refused");
      return;
    }
    const double t1 = Agora();
    w.j.RestauraLinha();
    divide = t1 - t0;
    restaura = Agora() - t1;
  }
  st.counters["ms_divide"] = divide;
  st.counters["ms_restaura"] = restaura;
}

} // namespace

BENCHMARK(BM_Janela)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vizinhanca)
    ->Args({1000, 2})
    ->Args({1000, 0})
    ->Args({5000, 2})
    ->Args({5000, 0})
    ->Args({20000, 2})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relatorios)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Divisao)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);
