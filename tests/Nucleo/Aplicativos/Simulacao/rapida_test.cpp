// Fast runs through TFastThread on small cases built through the engine: the run loop, its
// records and reports, its errors, stopping, and the divergent islands.
#include "caso.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uperf.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "roteiro.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

// The run's own records (kind empty), in order.
QStringList Proprios(const Gravacao &g)
{
  QStringList r;
  for (const simulacao::LogSimulacao &l : g.logs)
    if (l.tipo.isEmpty())
      r << l.mensagem;
  return r;
}

struct Rapida : CasoAtual
{
};

// The engine's model warnings, taken on the GUI thread as the main window's sink does.
QStringList avisos;
bool avisoForaDaGui = false;
void Aviso(int, const char *, void *, const char *msg)
{
  const QString texto = QString::fromUtf8(msg ? msg : "");
  NaThreadGui([&] {
    avisoForaDaGui |= QThread::currentThread() != qApp->thread();
    avisos << texto;
  });
}

TEST_F(Rapida, CorridaGravaCadaPassoComoOMotorDireto)
{
  Usa(std::make_unique<Caso>());
  caso->eventos.addevento(new ABDJ(caso->dj, 5.0, true, true, true));
  Opcoes(0.0, 10.0, 0.01);
  TwPERF perf;
  wPERF = &perf;
  Corre(Thread());
  wPERF = nullptr;

  EXPECT_EQ(g.progressos.size(), 1000u);
  EXPECT_FALSE(g.foraDaGui);
  EXPECT_TRUE(g.erros.empty());
  EXPECT_EQ(g.finalizados, 1);
  ASSERT_EQ(TemposRegistrados.n, 1001);
  EXPECT_EQ(TemposRegistrados[1], 0.0);
  EXPECT_EQ(TemposRegistrados[2], 0.0);
  const QStringList proprios = Proprios(g);
  ASSERT_EQ(proprios.size(), 3) << proprios.join('|').toStdString();
  EXPECT_EQ(proprios[0], "Simulação iniciada.");
  EXPECT_EQ(proprios[1], "O numero de ilhas mudou de 1 para 2.");
  EXPECT_TRUE(proprios[2].startsWith("Simulação finalizada em ")) << proprios[2].toStdString();

  // The same steps run directly on a copy of the case.
  Caso direto;
  direto.eventos.addevento(new ABDJ(direto.dj, 5.0, true, true, true));
  RapidaDireta(direto, 0, 0.01, 1000);
  ASSERT_EQ(caso->v2->amostras.n, 1001);
  for (int i = 1; i <= 1001; ++i) {
    ASSERT_EQ(caso->v2->amostras[i], direto.v2->amostras[i]) << i;
    ASSERT_EQ(caso->v3->amostras[i], direto.v3->amostras[i]) << i;
  }

  // The stage timings of a simultaneous solution, in order.
  EXPECT_EQ(perf.Titulo(), Texto(1355));
  QStringList etapas;
  for (const TwPERF::PerfRecord &l : perf.Linhas())
    etapas << l.etapa;
  QStringList esperadas;
  for (int n : {1356, 1357, 1358, 1359, 1360, 1361, 1362, 1364, 1365, 1366, 1367, 1368, 1369})
    esperadas << Texto(n);
  EXPECT_EQ(etapas, esperadas);
}

TEST_F(Rapida, ErrosTerminamPeloFinalizaEPeloFimDaThread)
{
  const struct
  {
    const char *nome;
    std::function<void(Caso &)> prepara;
    QString texto;
    size_t passos; // progress reports
    bool volta;    // the network and the time back to the last recorded step
  } casos[] = {
      {"dispositivo sem modelo",
       [](Caso &c) { c.r.se->addshunt(new CARGA("SEM", 0, MOD_SEQPOS), 2); }, Texto(1105), 0, false},
      {"sem ilha ativa",
       [](Caso &c) {
         c.r.see.montatopologia(1);
         for (int i = 1; i <= c.r.see.maxilha(); ++i)
           c.r.see.ilha(i)->ativa = 0;
       },
       Texto(1030), 0, false},
      // The step to 0.5 s raises: its progress report is never made.
      {"erro do motor",
       [](Caso &c) { c.eventos.addevento(new Acao(0.5, [] { throw EXCEPTION("falha no evento"); })); },
       "falha no evento", 49, false},
      // Any other error reports the time reached first.
      {"erro desconhecido", [](Caso &c) { c.eventos.addevento(new Acao(0.5, [] { throw 42; })); },
       Texto(1113), 50, true},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    TemposRegistrados.clear();
    LogsSimulacao.Limpa();
    g = Gravacao();
    avisos.clear();
    avisoForaDaGui = false;
    notificamsg = &Aviso;
    auto novo = std::make_unique<Caso>();
    c.prepara(*novo);
    Usa(std::move(novo));
    Opcoes(0.0, 1.0, 0.01);
    QString erro;
    Corre(Thread(), [&](TSimulacaoThread &t) { erro = t.Erro(); });
    notificamsg = nullptr;

    EXPECT_EQ(g.progressos.size(), c.passos);
    ASSERT_EQ(g.erros.size(), 1u);
    EXPECT_EQ(g.erros[0].first, "Erro");
    EXPECT_EQ(g.erros[0].second, c.texto);
    EXPECT_EQ(erro, c.texto);
    const QStringList proprios = Proprios(g);
    ASSERT_EQ(proprios.size(), 3) << proprios.join('|').toStdString();
    EXPECT_EQ(proprios[1], c.texto);
    EXPECT_TRUE(proprios[2].startsWith("Simulação finalizada em "));
    EXPECT_EQ(g.finalizados, 1);
    EXPECT_FALSE(g.foraDaGui);
    if (c.passos == 0) {
      EXPECT_EQ(TemposRegistrados.n, 0) << "no start time recorded";
    } else {
      const double ultimo = TemposRegistrados[TemposRegistrados.n];
      EXPECT_EQ(g.tFinal == ultimo, c.volta) << g.tFinal << " " << ultimo;
    }
    if (c.texto == Texto(1105)) {
      EXPECT_FALSE(avisos.isEmpty());
      EXPECT_FALSE(avisoForaDaGui);
    }
  }
}

TEST_F(Rapida, ParadaTerminaOPassoEmCurso)
{
  Usa(std::make_unique<Caso>());
  Opcoes(0.0, 10.0, 0.01);
  g.aoProgresso = [](simulacao::Link &l, const Gravacao::Progresso &p) {
    if (p.t > 0.995)
      l.Para();
  };
  bool interrompida = false;
  Corre(Thread(), [&](TSimulacaoThread &t) { interrompida = t.Interrompida(); });
  EXPECT_TRUE(interrompida);
  ASSERT_EQ(g.progressos.size(), 100u);
  EXPECT_EQ(g.tFinal, g.progressos.back().t);
  EXPECT_EQ(TemposRegistrados.n, 101);
  EXPECT_TRUE(g.erros.empty());
}

TEST_F(Rapida, FimAntesDoInicioNaoPassa)
{
  Usa(std::make_unique<Caso>());
  Opcoes(5.0, 5.0, 0.01);
  TwPERF perf;
  wPERF = &perf;
  Corre(Thread());
  wPERF = nullptr;
  EXPECT_TRUE(g.progressos.empty());
  EXPECT_EQ(Proprios(g).size(), 2);
  EXPECT_EQ(g.tFinal, 5.0);
  ASSERT_EQ(TemposRegistrados.n, 1);
  EXPECT_EQ(TemposRegistrados[1], 5.0);
  EXPECT_EQ(perf.Linhas().size(), 13u);
}

// Raises a machine's mechanical power beyond what its island can take: no steady state.
void Sobrecarga(Caso &c, Maquina &m, double t)
{
  auto *e = new MDPR(m.g, t);
  e->setparm("Pm");
  e->valornovo = 10.0;
  c.eventos.addevento(e);
}

TEST_F(Rapida, IlhaDivergenteRemovidaPeloUsuario)
{
  Usa(std::make_unique<Caso>(true));
  ASSERT_EQ(caso->r.see.maxilha(), 2);
  Sobrecarga(*caso, caso->b, 0.5);
  roteiro().EsperaCaixa(Resposta::Sim, "DIVERGENCIA PARCIAL");
  Opcoes(0.0, 1.0, 0.01);
  Corre(Thread());
  EXPECT_TRUE(g.erros.empty());
  EXPECT_EQ(g.progressos.size(), 100u);
  EXPECT_EQ(caso->b.g->barra()->ilha()->ativa, 0u);
  EXPECT_NE(caso->a.g->barra()->ilha()->ativa, 0u);
  // The failed step recorded nothing; the removed island stays in the state before it.
  ASSERT_EQ(TemposRegistrados.n, 100);
  EXPECT_EQ(caso->v2->amostras.n, 100);
  ASSERT_EQ(caso->v3->amostras.n, 100);
  for (int i = 52; i <= 100; ++i)
    EXPECT_EQ(caso->v3->amostras[i], caso->v3->amostras[51]) << i;
}

TEST_F(Rapida, IlhaDivergenteMantidaVoltaAPerguntar)
{
  Usa(std::make_unique<Caso>(true));
  Sobrecarga(*caso, caso->b, 0.0);
  roteiro().EsperaCaixa(Resposta::Nao, "DIVERGENCIA PARCIAL");
  roteiro().EsperaCaixa(Resposta::Nao, "DIVERGENCIA PARCIAL");
  Opcoes(0.0, 0.01, 0.01);
  Corre(Thread());
  // The first pass records nothing while the step stays failed.
  EXPECT_EQ(TemposRegistrados.n, 1);
  EXPECT_TRUE(g.erros.empty());
}

TEST_F(Rapida, UmaIlhaDivergenteVoltaAoEstadoAntesDoPasso)
{
  for (double t : {0.0, 0.5}) {
    SCOPED_TRACE(t);
    TemposRegistrados.clear();
    g = Gravacao();
    Usa(std::make_unique<Caso>());
    Sobrecarga(*caso, caso->a, t);
    Opcoes(0.0, 1.0, 0.01);
    const double antes = caso->a.delt->v;
    Corre(Thread());
    ASSERT_EQ(g.erros.size(), 1u);
    EXPECT_EQ(g.erros[0].second, Texto(1156));
    if (t == 0.0) {
      EXPECT_TRUE(g.progressos.empty());
      EXPECT_EQ(caso->a.delt->v, antes);
      EXPECT_EQ(g.tFinal, 0.0);
    } else {
      // Back to the last recorded state, the one before the failed step, and to its time.
      ASSERT_GT(TemposRegistrados.n, 2);
      EXPECT_EQ(g.tFinal, TemposRegistrados[TemposRegistrados.n]);
      EXPECT_EQ(caso->v2->valor(UNID_PU), caso->v2->amostras[caso->v2->amostras.n]);
    }
  }
}

} // namespace

namespace {
// The case starts at its operating point, and the fast run holds it step after step, with or
// without a frequency reference, before and after the breaker opens: the meters read one value
// per steady stretch, with no alternation between steps.
TEST_F(Rapida, CasoPermaneceNoPontoDeOperacao)
{
  for (int modo : {0, 1}) {
    SCOPED_TRACE(modo);
    Caso c;
    EXPECT_NEAR(c.a.el->out(3)->v, 0.5, 1e-6);
    EXPECT_NEAR(c.b.el->out(3)->v, 0.4, 1e-6);
    c.eventos.addevento(new ABDJ(c.dj, 0.5, true, true, true));
    RapidaDireta(c, modo, 0.01, 100);
    const List<double> &v2 = c.v2->amostras, &v3 = c.v3->amostras;
    ASSERT_EQ(v2.n, 101);
    for (int i = 2; i <= v2.n; ++i) {
      // Sample 52 holds the step at 0.5 s, which opens the breaker; the next one settles.
      if (i == 52 || i == 53)
        continue;
      const int base = i < 52 ? 1 : 53;
      EXPECT_NEAR(v2[i], v2[base], 1e-8) << i;
      EXPECT_NEAR(v3[i], v3[base], 1e-8) << i;
    }
    EXPECT_GT(std::fabs(v2[v2.n] - v3[v3.n]), 1e-3) << "two islands";
  }
}
} // namespace
