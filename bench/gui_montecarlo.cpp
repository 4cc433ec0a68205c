// The Monte Carlo analysis on the 1,000-bus case of gerador.h: ten loads drawn from a normal
// multiplier, the voltage meters of ten buses recorded, run by the window's "Executar" to its end
// handler (workbook written).
//
// BM_MonteCarlo/<cases>/<simulation>: the load flow only (0), or followed by 1 s of simulation at
// 0.01 s with the detailed machines of gerador::detalha and a bus fault from 0.1 to 0.2 s (1).
// Counters per case: "ms_reconstrucao" (the case rebuilt from the window's copy, and freed),
// "ms_sorteio" (draws and parameters), "ms_fluxo", "ms_simulacao", "ms_linhas" (meter rows), and
// "ms_caso" the whole; "pico_MB" the process's peak memory after the run: 25 cases run before 100,
// so equal peaks show a memory flat in the number of cases.
#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "gerador.h"
#include "guimain.h"
#include "see/devcpmd.h"

#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

// Every box answered Yes or OK, no dialog.
class Sim : public ServicosDialogo
{
public:
  int Caixa(const PedidoCaixa &p) override { return p.botoes == BotoesCaixa::Ok ? Resposta::Ok : Resposta::Sim; }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &) override { return false; }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
};

struct Caso
{
  std::unique_ptr<SEE> see;
  std::vector<std::pair<std::string, std::string>> cargas, medidores;  // name, substation
  BARMTO *falta = nullptr;
};

Caso &Nacional()
{
  static Caso c;
  if (c.see)
    return c;
  gerador::biblioteca();
  const gerador::CASO arquivo = gerador::caso(1000);
  ANAREDE a;
  a.importa5(arquivo.arquivo);
  c.see = std::make_unique<SEE>("bench");
  a.converte(c.see.get(), 1, 0);
  gerador::detalha(*c.see);
  gerador::paracadadevice(c.see->area(), [&](DEVICE *d) {
    if (c.cargas.size() < 10 && std::string(d->type()) == "CARGA" && d->container())
      c.cargas.emplace_back(d->name(), d->container()->name());
  });
  for (int k = 0; k < 10; ++k) {
    BARMTO *b = c.see->area()->buscabarmtoid(arquivo.centro * 118 + 10 * k + 5);
    auto *s = b ? dynamic_cast<SUBEST *>(b->container()) : nullptr;
    if (!s)
      continue;
    const std::string nome = "V" + std::to_string(k);
    if (s->addmedidorno(new VOLT(nome.c_str(), 1, 0), b->id()))
      c.medidores.emplace_back(nome, s->name());
  }
  c.falta = c.see->area()->buscabarmtoid(arquivo.barrafalta);
  c.see->montatopologia(1);
  return c;
}

void BM_MonteCarlo(benchmark::State &st)
{
  if (!std::filesystem::exists(gerador::original())) {
    st.SkipWithError(("sem " + gerador::original()).c_str());
    return;
  }
  Caso &c = Nacional();
  SistemaAtual = c.see.get();
  Sim respostas;
  ServicosDialogo *antes = InstalaServicos(&respostas);
  TwMONTECARLO::AbreNoPrograma = nullptr;
  const int casos = static_cast<int>(st.range(0));
  const bool simula = st.range(1) != 0;
  const std::string arquivo = (std::filesystem::temp_directory_path() / "veltrazon_bench_mc.xlsx").string();
  double fases[TMONTECARLOThread::NumeroFases] = {};
  int execucoes = 0;
  {
    TwMONTECARLO janela;
    pugi::xml_node raiz = janela.DocEstudo.document_element();
    for (const auto &[nome, subs] : c.cargas) {
      pugi::xml_node e = raiz.child("SORT").append_child("EQUIP");
      e.append_attribute("name") = nome.c_str();
      e.append_attribute("subs") = subs.c_str();
      e.append_attribute("param") = "P";
      e.append_attribute("PDF") = 1;
      e.append_attribute("P1") = 1.0;
      e.append_attribute("P2") = 0.05;
    }
    for (const auto &[nome, subs] : c.medidores) {
      pugi::xml_node e = raiz.child("SAVE").append_child("MEDD");
      e.append_attribute("name") = nome.c_str();
      e.append_attribute("subs") = subs.c_str();
    }
    pugi::xml_node opcoes = raiz.child("OPTIONS");
    opcoes.child("PRBSIM").attribute("NumCases") = casos;
    opcoes.child("PRBSIM").attribute("DynSim") = simula;
    opcoes.child("PRBSIM").attribute("ShowLog") = false;
    opcoes.child("DINSIM").attribute("TimeStep") = 0.01;
    opcoes.child("OUTPUT").attribute("file") = arquivo.c_str();
    if (c.falta) {
      const std::string subs = c.falta->container()->name();
      pugi::xml_node f = opcoes.child("DINSIM").child("EVENTS").append_child("APCB");
      f.append_attribute("time") = 0.1;
      f.append_attribute("subs") = subs.c_str();
      f.append_attribute("no") = c.falta->id();
      pugi::xml_node r = opcoes.child("DINSIM").child("EVENTS").append_child("RMCB");
      r.append_attribute("time") = 0.2;
      r.append_attribute("subs") = subs.c_str();
      r.append_attribute("no") = c.falta->id();
    }
    janela.CarregaEstudo(raiz);
    for (auto _ : st) {
      if (!janela.Executa(1) || !janela.Thread->Espera()) {
        st.SkipWithError("a analise nao correu");
        break;
      }
      for (int f = 0; f < TMONTECARLOThread::NumeroFases; ++f)
        fases[f] += janela.Thread->TempoFase(static_cast<TMONTECARLOThread::Fase>(f));
      ++execucoes;
    }
  }
  InstalaServicos(antes);
  SistemaAtual = nullptr;
  std::filesystem::remove(arquivo);
  const double n = std::max(1, execucoes) * (casos + 1.0);
  const char *nomes[TMONTECARLOThread::NumeroFases] = {"ms_reconstrucao", "ms_sorteio", "ms_fluxo", "ms_simulacao",
                                                      "ms_linhas"};
  double total = 0;
  for (int f = 0; f < TMONTECARLOThread::NumeroFases; ++f) {
    st.counters[nomes[f]] = fases[f] * 1e3 / n;
    total += fases[f];
  }
  st.counters["ms_caso"] = total * 1e3 / n;
  st.counters["pico_MB"] = PicoMB();
}
BENCHMARK(BM_MonteCarlo)
    ->Args({25, 0})
    ->Args({100, 0})
    ->Args({25, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
