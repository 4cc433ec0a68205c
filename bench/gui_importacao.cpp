// The import windows on the synthetic cases of gerador.h, up to 20,000 buses (the shared GUI
// benchmark main, the file dialog answered by the program):
//
// BM_ArvoreAreas: the area and substation tree of the ADEPT and VORN windows (first argument 0 and
// 1) filled as the window is shown, the first substation chosen; on the 5,000- and 20,000-bus
// cases, to see it grow with the network.
// BM_ArvoreSubestacao: the substation tree of the ADEPT window filled for each of the first 2,000
// substations in the tree's order; "us_subestacao" is the time per substation, which must not grow
// with the network ("itens_ultima": the items of the last one).
// BM_ImportaAnarede: the ANAREDE card file read and converted into a new network, by the engine
// alone ("ms_motor") and through TwANAREDE ("ms_janela": file button to "Aceitar" enabled, with its
// wait window and coloured log), in turn; "razao" is the window's time over the engine's.
#include "Nucleo/Globais.h"
#include "Nucleo/Import/Adept/Uadept.h"
#include "Nucleo/Import/Uanarede.h"
#include "Nucleo/Import/Vorn/Uvorn.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "gerador.h"
#include "guimain.h"

#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

// Dialogs answered without a person: the file dialog gives the case's file.
class Respostas : public ServicosDialogo
{
public:
  QString arquivo;
  int Caixa(const PedidoCaixa &) override { return Resposta::Ok; }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &p) override
  {
    p.nome = arquivo;
    return true;
  }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
};
Respostas respostas;

const gerador::CASO &caso()
{
  static const gerador::CASO c = gerador::caso(20000);
  return c;
}

// The converted case of about n buses, built once per size.
SEE *rede(int n)
{
  static std::map<int, std::unique_ptr<SEE>> redes;
  std::unique_ptr<SEE> &see = redes[n];
  if (!see) {
    gerador::biblioteca();
    ANAREDE a;
    a.importa5(gerador::caso(n).arquivo);
    see = std::make_unique<SEE>("nacional");
    a.converte(see.get(), 1, 1);
    see->montatopologia(1);
  }
  return see.get();
}

// False, the benchmark skipped, without the shared data the cases are made of.
bool TemDados(benchmark::State &st)
{
  if (std::filesystem::exists(gerador::original()))
    return true;
  st.SkipWithError(("sem " + gerador::original()).c_str());
  return false;
}

double agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void BM_ArvoreAreas(benchmark::State &st)
{
  if (!TemDados(st))
    return;
  SistemaAtual = rede(static_cast<int>(st.range(1)));
  std::unique_ptr<TwALIMENTADORES> w;
  if (st.range(0) == 0)
    w = std::make_unique<TwADEPT>();
  else
    w = std::make_unique<TwVORN>();
  for (auto _ : st) {
    w->show();
    st.PauseTiming();
    w->hide();
    st.ResumeTiming();
  }
  int nos = 0;
  for (QTreeWidgetItemIterator it(w->TreeViewSEE); *it; ++it)
    ++nos;
  st.counters["itens"] = nos;
  w.reset();
  SistemaAtual = nullptr;
}

void BM_ArvoreSubestacao(benchmark::State &st)
{
  if (!TemDados(st))
    return;
  SistemaAtual = rede(static_cast<int>(st.range(0)));
  TwADEPT w;
  w.show();
  std::vector<QTreeWidgetItem *> subestacoes;
  for (QTreeWidgetItemIterator it(w.TreeViewSEE); *it && subestacoes.size() < 2000; ++it)
    if (TwALIMENTADORES::Imagem(*it) == TwALIMENTADORES::ImgSubestacao)
      subestacoes.push_back(*it);
  long itens = 0;
  double total = 0;
  for (auto _ : st) {
    const double t0 = agora();
    for (QTreeWidgetItem *s : subestacoes)
      w.TreeViewSEE->setCurrentItem(s);
    total += agora() - t0;
    st.PauseTiming();
    for (QTreeWidgetItemIterator it(w.TreeViewSUBS); *it; ++it)
      ++itens;
    st.ResumeTiming();
  }
  const double n = static_cast<double>(st.iterations()) * static_cast<double>(subestacoes.size());
  st.counters["us_subestacao"] = 1000.0 * total / n;
  st.counters["itens_ultima"] = static_cast<double>(itens) / static_cast<double>(st.iterations());
  w.hide();
  SistemaAtual = nullptr;
}

// One import by the engine alone, into a new network; its time in ms.
double ImportaMotor(const std::string &arquivo)
{
  auto see = std::make_unique<SEE>("Novo Sistema");
  const double t0 = agora();
  ANAREDE a;
  if (a.digitos(arquivo) == 5)
    a.importa5(arquivo);
  a.converte(see.get(), 1, 0);
  a.limpa();
  return agora() - t0;
}

// One import through the window; its time in ms, negative when it failed. "Cancelar" deletes the
// new case outside the timing.
double ImportaJanela()
{
  TwANAREDE w;
  const double t0 = agora();
  w.btnLOAD->click();
  const double t = agora() - t0;
  const bool ok = w.btnOK->isEnabled();
  w.BitBtn1->click();
  return ok ? t : -1.0;
}

// Both imports at every iteration, in turn first: whichever runs first after the other's network
// was freed pays more (an even number of iterations weighs both alike).
void BM_ImportaAnarede(benchmark::State &st)
{
  if (!TemDados(st))
    return;
  gerador::biblioteca();
  const std::string arquivo = caso().arquivo;
  respostas.arquivo = QString::fromStdString(arquivo);
  // The first import of a run pays for the heap's growth and the library's first use.
  ImportaMotor(arquivo);
  double motor = 0, janela = 0;
  int vez = 0;
  for (auto _ : st) {
    if (vez % 2 == 0)
      motor += ImportaMotor(arquivo);
    const double t = ImportaJanela();
    if (t < 0) {
      st.SkipWithError("importação falhou");
      return;
    }
    janela += t;
    if (vez++ % 2 == 1)
      motor += ImportaMotor(arquivo);
  }
  const double n = static_cast<double>(st.iterations());
  st.counters["ms_motor"] = motor / n;
  st.counters["ms_janela"] = janela / n;
  st.counters["razao"] = janela / motor;
}

BENCHMARK(BM_ArvoreAreas)->ArgsProduct({{0, 1}, {5000, 20000}})->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ArvoreSubestacao)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ImportaAnarede)->Unit(benchmark::kMillisecond)->Iterations(4);

// The file dialog answered, the network pictures the trees show.
const PassosBench passos(
    [] {
      InstalaServicos(&respostas);
      wICONS = new TwICONS;
    },
    [] {
      delete wICONS;
      wICONS = nullptr;
      InstalaServicos(nullptr);
    });

} // namespace
