// The run-time monitors of the simulation thread, driven pass by pass on a probe thread that is
// never started: taps, limiters, relays, meter snapshots, log forwarding and curve events.
#include "caso.h"

#include "tests/Nucleo/modelos.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

TEST(Monitores, Tapes)
{
  const QString De = "DEVC Mudança de tape observada. De ";
  const struct
  {
    const char *nome;
    std::optional<double> K;
    std::vector<double> taps; // one per pass
    QStringList registros;
  } casos[] = {
      {"half a step exactly", 0.5, {1.125, 1.25, 1.25}, {"2 " + De + "1.00 para 1.25."}},
      {"a drift adds up", 0.5, {1.1, 1.2, 1.15, 1.3}, {"4 " + De + "1.00 para 1.30."}},
      {"below half a step never", 0.5, {1.2, 0.8, 1.2499}, {}},
      {"no K: every change", std::nullopt, {1.0, 1.001, 1.001, 1.0},
       {"2 " + De + "1.00 para 1.00.", "4 " + De + "1.00 para 1.00."}},
      {"K zero", 0.0, {1.0, 1.2}, {"2 " + De + "1.00 para 1.20."}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    Bancada b;
    auto *o = static_cast<OLTC *>(b.se->addserie(new OLTC("O1", 0, 13.8, 13.8, MOD_SEQPOS), 1, 2));
    MODEL *m = modelos::OltcComTap(1.0, c.K);
    o->setmodel(m);
    // Not watched: without a model, or without a tap.
    b.se->addserie(new OLTC("O2", 0, 13.8, 13.8, MOD_SEQPOS), 1, 2);
    auto *sem = static_cast<OLTC *>(b.se->addserie(new OLTC("O3", 0, 13.8, 13.8, MOD_SEQPOS), 1, 2));
    sem->setmodel(modelos::OltcComTap(1.0, 0.1));
    sem->model()->grp("NOMINAL")->findparm("tap")->setname("tapx");
    Sonda &s = b.Cria();
    s.PreparaOltcs();
    ASSERT_EQ(s.oltcs, (std::vector<SERIE *>{o}));
    for (double tap : c.taps) {
      m->setvalor("tap", tap, nullptr);
      temposimulacao += 1.0;
      s.MonitoraTapes();
    }
    EXPECT_EQ(b.Registros(), c.registros);
    for (const simulacao::LogSimulacao &l : LogsSimulacao.Copia())
      EXPECT_EQ(l.dispositivoLog, static_cast<DEVICE *>(o));
  }
}

TEST(Monitores, Limitadores)
{
  const struct
  {
    const char *nome, *bloco;
    std::vector<double> saidas; // the block's output at each pass; its input is 0
    QStringList registros;
  } casos[] = {
      {"named", "LIM", {0.0, 1e-10, 0.3, 0.3, -1e-10, 0.2},
       {"3 DEVC Limitador \"LIM\" ativo. Modelo AVR", "5 DEVC Limitador \"LIM\" inativo. Modelo AVR",
        "6 DEVC Limitador \"LIM\" ativo. Modelo AVR"}},
      {"unnamed", "", {0.5, 0.0}, {"1 DEVC Limitador ativo. Modelo AVR",
                                   "2 DEVC Limitador inativo. Modelo AVR"}},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    Bancada b;
    auto *ger = static_cast<GERADOR *>(b.se->addshunt(new GERADOR("G", 0, MOD_SEQPOS), 1));
    // A limiter directly in the model is not watched, though its output differs from its input.
    MODEL *m = modelos::GeradorComLimitadores(true, true, c.bloco, 0.0);
    ger->setmodel(m);
    auto *lim = static_cast<LIMIT *>(m->grp("AVR")->blc(1));
    ASSERT_STREQ(lim->classe(), "LIMIT");
    static_cast<LIMIT *>(m->blc("L0"))->out(1)->v = 0.7;
    Sonda &s = b.Cria();
    s.PreparaLimitadores();
    for (double y : c.saidas) {
      lim->out(1)->v = y;
      temposimulacao += 1.0;
      s.MonitoraLimitadores();
    }
    EXPECT_EQ(b.Registros(), c.registros);
    for (const simulacao::LogSimulacao &l : LogsSimulacao.Copia())
      EXPECT_EQ(l.dispositivoLog, static_cast<DEVICE *>(ger));
  }
}

TEST(Monitores, Reles)
{
  Bancada b;
  RELE rele("R", 0, 0);
  rele.setmodel(modelos::ReleComSaida());
  STATErel *st = rele.state();
  Sonda &s = b.Cria();
  s.DefineReles({});
  EXPECT_FALSE(s.monitoraReles) << "an empty list leaves the switch";
  s.DefineReles({&rele});
  ASSERT_TRUE(s.monitoraReles);
  // Each pass: what happens before it, then the codes reported.
  const struct
  {
    std::function<void()> antes;
    std::vector<int> codigos;
  } passos[] = {
      {[] {}, {}},
      {[&] { st->sensibiliza(-1); }, {2}},
      {[&] {
         rele.modo(2);
         st->opera(-1);
       },
       {3}},
      // Two changes between passes are seen once, as the later state.
      {[&] {
         st->recupera();
         st->sensibiliza(-1);
       },
       {2}},
      {[&] {
         rele.modo(1);
         st->opera(-1);
       },
       {4}},
      {[&] { rele.modo(0); }, {}},
  };
  for (const auto &p : passos) {
    p.antes();
    temposimulacao += 1.0;
    s.MonitoraReles();
  }
  ASSERT_EQ(b.g.reles.size(), std::size(passos)) << "one report every pass";
  for (size_t i = 0; i < std::size(passos); ++i) {
    SCOPED_TRACE(i);
    std::vector<int> codigos;
    for (const simulacao::EstadoRele &e : b.g.reles[i]) {
      codigos.push_back(e.estado);
      EXPECT_EQ(e.rele, &rele);
      EXPECT_EQ(e.tempo, static_cast<double>(i + 1));
    }
    EXPECT_EQ(codigos, passos[i].codigos);
  }
}

} // namespace
