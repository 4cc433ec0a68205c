// The combined simulation thread: with its switching stage off, a combined run is a fast run of
// the same options, without the performance report.
#include "caso.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_combinada.h"
#include "Nucleo/Uperf.h"

#include <gtest/gtest.h>

namespace {

using namespace simteste;

// Runs one case through either thread and copies out what the run left, so that two runs can be
// compared afterwards.
struct Combinada : CasoAtual

{
  // Plain copies, because the next call of Roda replaces the case and the records they come from.
  struct Resultado
  {
    std::vector<double> tempos;
    std::vector<std::vector<double>> amostras;
    QStringList registros;
    std::vector<double> tensoes;
    std::size_t linhasDesempenho = 0;
    double tFinal = 0.0;
  };

  Resultado Roda(bool combinada)
  {
    Limpa();
    Usa(std::make_unique<Caso>());
    caso->eventos.addevento(new ABDJ(caso->dj, 0.5, true, true, true));
    Opcoes(0.0, 2.0, 0.01);
    TwPERF perf;
    // The global points at a local window, so it is set back to null below before that window goes
    // out of scope.
    wPERF = &perf;
    // The thread's type is the one thing that differs between the two runs.
    Corre(combinada ? TSimulacaoThread::Cria<TCombinadaThread>(new GravaLink(g)) : Thread());
    wPERF = nullptr;
    EXPECT_TRUE(g.erros.empty());

    Resultado r;
    for (int i = 1; i <= TemposRegistrados.n; ++i)
      r.tempos.push_back(TemposRegistrados[i]);
    for (VOLT *v : {caso->v2, caso->v3}) {
      r.amostras.emplace_back();
      for (int i = 1; i <= v->amostras.n; ++i)
        r.amostras.back().push_back(v->amostras[i]);
    }
    // The end record carries the wall time: its text is left out.
    for (const simulacao::LogSimulacao &l : g.logs)
      r.registros << QString("%1 %2 %3").arg(l.tempo).arg(l.tipo, l.mensagem.section(" em ", 0, 0));
    // The voltages the run leaves at the four buses, each as a real and an imaginary part: eight
    // numbers.
    for (int i = 1; i <= 4; ++i) {
      const tens v = caso->r.bus(i)->state()->tensao(1);
      r.tensoes.push_back(v.real());
      r.tensoes.push_back(v.imag());
    }
    r.linhasDesempenho = perf.Linhas().size();
    r.tFinal = g.tFinal;
    return r;
  }
};

TEST_F(Combinada, GravaExatamenteOQueARapidaGrava)
{
  const Resultado rapida = Roda(false);
  const Resultado combinada = Roda(true);
  // 2.0 / 0.01 gives 200 steps, and one record more.
  ASSERT_EQ(rapida.tempos.size(), 201u);
  EXPECT_EQ(combinada.tempos, rapida.tempos);
  EXPECT_EQ(combinada.amostras, rapida.amostras);
  EXPECT_EQ(combinada.registros, rapida.registros);
  // Keeps the comparison above from passing on two empty or nearly empty logs.
  EXPECT_GE(rapida.registros.size(), 3);
  EXPECT_EQ(combinada.tensoes, rapida.tensoes);
  EXPECT_EQ(combinada.tFinal, rapida.tFinal);
  // Shows that the report does receive rows in this setup, which gives the zero below its meaning.
  EXPECT_GT(rapida.linhasDesempenho, 0u);
  EXPECT_EQ(combinada.linhasDesempenho, 0u);
}

} // namespace
