// The load-flow dialog's run on the 20,000-bus case of gerador.h against the engine's whole load
// flow alone with the same options: flat start, limiters off, taps and remote controls fixed,
// rectangular coordinates and model mode 1, 0.001 MVA. BM_Dialogo times "Executar" (the load flow
// driven step by step, one row per iteration, painted); BM_Motor times LFLOWgen::resolve. Both
// report `iteracoes`; BM_Dialogo also `razao`, its median against BM_Motor's median when that ran
// first in the same program.
#include "Nucleo/Aplicativos/uFLOW.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "gerador.h"
#include "guimain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Caso
{
  ANAREDE a;
  SEE see{"fluxo"};

  Caso()
  {
    gerador::biblioteca();
    const gerador::CASO c = gerador::caso(20000);
    a.importa5(c.arquivo);
    a.converte(&see, 1, 1);
    see.montatopologia(0);
    see.ativadata("LFLOW");
    SistemaAtual = &see;
  }
};

std::optional<Caso> caso;
double motor = 0.0;  // median seconds of BM_Motor

Caso &Dados()
{
  if (!caso)
    caso.emplace();
  return *caso;
}

double Segundos(std::chrono::steady_clock::time_point desde)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

void BM_Motor(benchmark::State &st)
{
  Caso &c = Dados();
  std::vector<double> tempos;
  int iteracoes = 0;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    LFLOWgen lf(&c.see, 2);
    lf.setparam(1, 0.001 / MVAbase);
    lf.setparam(2, 20);
    lf.setparam(8, 0.0);
    lf.setoption(2);
    lf.setoption(0x40 | 0x100 | 0x10);
    lf.setcoord(1);
    lf.setmodelo(1);
    if (lf.resolve() != LFLOWgen::CONVERGIU) {
      st.SkipWithError("the load flow did not converge");
      break;
    }
    iteracoes = lf.iteracao();
    tempos.push_back(Segundos(t0));
  }
  motor = Mediana(tempos);
  st.counters["iteracoes"] = iteracoes;
}
BENCHMARK(BM_Motor)->Iterations(3)->Unit(benchmark::kSecond);

// Boxes answered OK: a failed run shows one and the benchmark reports it.
class Ok : public ServicosDialogo
{
public:
  int Caixa(const PedidoCaixa &) override
  {
    ++caixas;
    return Resposta::Ok;
  }
  bool Entrada(const QString &, const QString &, QString &) override { return false; }
  bool Arquivo(PedidoArquivo &) override { return false; }
  bool Pasta(const QString &, QString &) override { return false; }
  void Ajuda(int) override {}
  int caixas = 0;
};

void BM_Dialogo(benchmark::State &st)
{
  Dados();
  Ok ok;
  ServicosDialogo *antes = InstalaServicos(&ok);
  {
    TwFLOW d;
    d.show();
    d.edtTENS->setCurrentText("Perfil Plano");
    d.chkLIMT->setChecked(true);
    std::vector<double> tempos;
    for (auto _ : st) {
      const auto t0 = std::chrono::steady_clock::now();
      d.btnExec->click();
      tempos.push_back(Segundos(t0));
      if (ok.caixas || d.PanelIters->palette().color(QPalette::Window) != QColor(0, 255, 0)) {
        st.SkipWithError("the run did not converge");
        break;
      }
    }
    st.counters["iteracoes"] = d.Converg->Linhas() - 1;
    if (motor > 0.0 && !tempos.empty())
      st.counters["razao"] = Mediana(tempos) / motor;
  }
  InstalaServicos(antes);
}
BENCHMARK(BM_Dialogo)->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
