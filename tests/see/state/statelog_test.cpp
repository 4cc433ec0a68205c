/*
 * Checks the states of a switch, a relay and a coupling between lines. The switch tests open and
 * close phases and read the outcome in three places: the state itself, the counters and
 * conductances kept by the fake owner, and the captured log. The relay tests walk between rest
 * (1), sensitised (2) and operated (3), checking the time kept and the message of each transition.
 * Changes carry a key that is compared with trava. The log is captured while an Eventos object
 * lives, so it is built before the changes whose records are wanted.
 */
#include "fakes.h"

namespace {
// dono precedes st because st takes its address. The resistance is written after st is built and
// takes effect when the state is next applied, by a change of phase or by atualiza().
struct Chave {
  DonoLogico dono;
  STATElog st;
  explicit Chave(int model, double r = 0.0) : st(&dono, model) { dono.r = r; }
};

void *obj(DonoLogico &d) { return d.device(); }
} // namespace

TEST(STATElog, ChaveNovaFechada)
{
  Chave c3(MOD_PHASES), c1(MOD_SEQPOS);
  EXPECT_EQ(c3.st.modo, 3);
  EXPECT_TRUE(c3.st.fechado(0));
  for (int k = 1; k <= 3; ++k)
    EXPECT_TRUE(c3.st.fechado(k));
  EXPECT_TRUE(c1.st.fechado(0));
  EXPECT_EQ(c3.st.normal(), 1);
  // The counters never go down, so a sum of 0 means that none of the three calls was made.
  EXPECT_EQ(c3.dono.criados + c3.dono.removidos + c3.dono.marcas, 0); // nothing applied yet
}

TEST(STATElog, AberturaEFechamentoDeUmaFase)
{
  Eventos ev;
  // Set before the change, because the record takes the time of that moment.
  temposimulacao = 1.25;
  Chave c(MOD_PHASES);
  c.st.abre(2, 0);
  EXPECT_TRUE(c.st.fechado(1));
  EXPECT_FALSE(c.st.fechado(2));
  // Phase 0 asks about the whole switch: one open phase is enough for false.
  EXPECT_FALSE(c.st.fechado(0));
  ASSERT_TRUE(c.dono.interno);
  // With r = 0 there is no 1/r to use, so a closed phase gets 1e6 and the open one 0. The element
  // is needed here because the phases differ.
  EXPECT_EQ(c.dono.g[0], 1e6);
  EXPECT_EQ(c.dono.g[1], 0.0);
  EXPECT_EQ(c.dono.g[2], 1e6);
  EXPECT_EQ(c.dono.marcas, 1);
  ASSERT_EQ(Eventos::lista().size(), 1u);
  const Registro &r = Eventos::lista()[0];
  EXPECT_EQ(r.t, 1.25);
  EXPECT_EQ(r.tipo, "DEVC");
  EXPECT_EQ(r.obj, obj(c.dono));
  EXPECT_EQ(r.msg, "ABERTO EQUIPAMENTO DE MANOBRA : FASE B");

  // Opening an open phase: no refresh, no record.
  c.st.abre(2, 0);
  EXPECT_EQ(c.dono.marcas, 1);
  EXPECT_EQ(c.dono.criados, 1);
  EXPECT_EQ(Eventos::lista().size(), 1u);

  c.st.fecha(2, 0);
  EXPECT_TRUE(c.st.fechado(0));
  EXPECT_FALSE(c.dono.interno); // all closed without contact resistance: a plain connection
  EXPECT_EQ(c.dono.criados, 1);
  EXPECT_EQ(c.dono.marcas, 2);
  ASSERT_EQ(Eventos::lista().size(), 2u);
  EXPECT_EQ(Eventos::lista()[1].msg, "FECHADO EQUIPAMENTO DE MANOBRA : FASE B");

  // Every phase at once: empty suffix; each phase letter by its number.
  c.st.abre(0, 0);
  c.st.fecha(1, 0);
  c.st.fecha(3, 0);
  // Two earlier records plus three: opening all phases in one call makes one record, not one per
  // phase.
  ASSERT_EQ(Eventos::lista().size(), 5u);
  EXPECT_EQ(Eventos::lista()[2].msg, "ABERTO EQUIPAMENTO DE MANOBRA");
  EXPECT_EQ(Eventos::lista()[3].msg, "FECHADO EQUIPAMENTO DE MANOBRA : FASE A");
  EXPECT_EQ(Eventos::lista()[4].msg, "FECHADO EQUIPAMENTO DE MANOBRA : FASE C");
  EXPECT_EQ(c.dono.g[0], 1e6);
  EXPECT_EQ(c.dono.g[1], 0.0);
  EXPECT_EQ(c.dono.g[2], 1e6);
}

TEST(STATElog, ElementoInternoPelaResistenciaDeContato)
{
  Chave c(MOD_PHASES, 0.01);
  // Applies the state without changing a phase. All phases are closed, but a contact resistance
  // still calls for an element, with 1 / 0.01 = 100 in each phase.
  EXPECT_EQ(c.st.atualiza(), 7); // the graph's answer
  ASSERT_TRUE(c.dono.interno);
  for (double g : c.dono.g)
    EXPECT_DOUBLE_EQ(g, 100.0);

  c.st.abre(0, -1); // all open: no element
  EXPECT_FALSE(c.dono.interno);
  c.st.fecha(3, -1);
  ASSERT_TRUE(c.dono.interno);
  EXPECT_EQ(c.dono.g[0], 0.0);
  EXPECT_EQ(c.dono.g[1], 0.0);
  EXPECT_DOUBLE_EQ(c.dono.g[2], 100.0);
}

TEST(STATElog, ChaveDeModeloUm)
{
  Eventos ev;
  Chave c(MOD_SEQPOS, 0.5);
  c.st.abre(3, 0); // the phase number is not looked at
  EXPECT_FALSE(c.st.fechado(0));
  // One contact stands for the three phases, so 0, 2 and 3 all get the same answer.
  EXPECT_FALSE(c.st.fechado(2));
  ASSERT_EQ(Eventos::lista().size(), 1u);
  EXPECT_EQ(Eventos::lista()[0].msg, "ABERTO EQUIPAMENTO DE MANOBRA");
  c.st.fecha(2, 0);
  EXPECT_TRUE(c.st.fechado(3));
  EXPECT_EQ(c.dono.criados, 0); // a positive-sequence switch never has an internal element
  EXPECT_EQ(c.dono.marcas, 2);
  EXPECT_EQ(Eventos::lista()[1].msg, "FECHADO EQUIPAMENTO DE MANOBRA");
}

TEST(STATElog, TravaMemoriaESemRegistro)
{
  Chave c(MOD_PHASES);
  c.st.trava = 11;
  c.st.abre(0, 0);
  c.st.abre(1, 12);
  EXPECT_TRUE(c.st.fechado(0));
  // Keys 0 and 12 differ from trava = 11, so both openings were refused without marking the graph.
  EXPECT_EQ(c.dono.marcas, 0);
  c.st.abre(1, 11);
  EXPECT_FALSE(c.st.fechado(1));
  // Memorised with phase 1 open and the other two closed.
  c.st.memoriza();
  c.st.abre(0, -1); // without the simulation log the change happens all the same
  EXPECT_FALSE(c.st.fechado(2));
  // Taken after the full opening, so that the comparison below measures the refresh made by
  // recupera alone.
  int marcas = c.dono.marcas;

  c.st.recupera();
  EXPECT_FALSE(c.st.fechado(1));
  EXPECT_TRUE(c.st.fechado(2));
  EXPECT_TRUE(c.st.fechado(3));
  EXPECT_EQ(c.dono.marcas, marcas + 1); // brought back and applied again
  // Opening everything had removed the element; the mixed phases brought back need it again.
  EXPECT_TRUE(c.dono.interno);

  c.st.salva();
  c.st.restaura();
  c.st.inicializa();
  // inicializa does not close the phases, unlike building a new switch.
  EXPECT_FALSE(c.st.fechado(1));
  // No key is asked for: trava is still 11 and the value changes.
  c.st.setnormal(0);
  EXPECT_EQ(c.st.normal(), 0);
}

TEST(STATElog, AssercoesDeConsistencia)
{
  DonoLogico d;
  // EXPECT_DEATH runs the statement in a child process, so the test goes on afterwards. The
  // pattern must match the text of the failed check, so rewording a condition in the state breaks
  // these lines.
  EXPECT_DEATH(STATElog(&d, MOD_SEQPNZ), "_model != MOD_SEQPNZ");
  Chave c(MOD_PHASES);
  EXPECT_DEATH(c.st.abre(4, 0), "1 <= _cmp && _cmp <= 3");
  EXPECT_DEATH(c.st.fecha(-1, 0), "1 <= _cmp && _cmp <= 3");
  EXPECT_DEATH(c.st.fechado(4), "1 <= _cmp && _cmp <= 3");
}

// ---- Relay ------------------------------------------------------------------------------------

namespace {
struct Rele {
  DonoRele dono;
  STATErel st{&dono};
};
} // namespace

TEST(STATErel, TransicoesERegistros)
{
  Eventos ev;
  Rele r;
  EXPECT_EQ(r.st.condicao(), 1);
  EXPECT_EQ(r.st.tempo(), 0.0);
  EXPECT_EQ(r.st.modo, 3);

  // Mode 0 changes the message to "would have operated"; the condition still goes to 3.
  r.dono.m = 0;
  temposimulacao = 0.5;
  r.st.opera(0);
  EXPECT_EQ(r.st.condicao(), 3);
  EXPECT_EQ(r.st.tempo(), 0.5);
  temposimulacao = 0.6;
  r.st.opera(0); // already operated: the time stays
  EXPECT_EQ(r.st.tempo(), 0.5);
  temposimulacao = 0.7;
  r.st.sensibiliza(0);
  EXPECT_EQ(r.st.condicao(), 2);
  temposimulacao = 0.8;
  r.st.sensibiliza(0);
  r.st.desensibiliza(0);
  EXPECT_EQ(r.st.condicao(), 1);
  EXPECT_EQ(r.st.tempo(), 0.8);
  r.st.desensibiliza(0);

  const std::vector<Registro> &l = Eventos::lista();
  // Six calls give three records: each transition is asked for twice, and the second call finds
  // the relay already there.
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].msg, "TERIA OPERADO RELE DE PROTECAO (MONIT.)");
  EXPECT_EQ(l[0].t, 0.5);
  EXPECT_EQ(l[0].tipo, "DEVC");
  EXPECT_EQ(l[0].obj, (void *)r.dono.device());
  EXPECT_EQ(l[1].msg, "SENSIBILIZOU RELE DE PROTECAO");
  EXPECT_EQ(l[2].msg, "DESSENSIBILIZOU RELE DE PROTECAO");
  EXPECT_EQ(l[2].t, 0.8);
}

TEST(STATErel, RegistroDaOperacaoPeloModoDeAcao)
{
  const struct {
    int modo;
    const char *msg;
  } casos[] = {{1, "OPEROU RELE DE PROTECAO"},
               {0, "TERIA OPERADO RELE DE PROTECAO (MONIT.)"},
               {2, "ALARMOU RELE DE PROTECAO"},
               {5, nullptr}};
  for (const auto &caso : casos) {
    // Building a capture per case empties the list, so the expected size is 1 or 0 and not a
    // running total.
    Eventos ev;
    Rele r;
    // Written straight to the field, since modo() would refuse the 5 of the last case.
    r.dono.m = caso.modo;
    r.st.opera(-1);
    EXPECT_EQ(r.st.condicao(), 3);
    ASSERT_EQ(Eventos::lista().size(), caso.msg ? 1u : 0u) << caso.modo;
    if (caso.msg) {
      EXPECT_EQ(Eventos::lista()[0].msg, caso.msg);
    }
  }
}

TEST(STATErel, VoltaAoRepousoSemRegistro)
{
  Eventos ev;
  Rele r;
  temposimulacao = 2.0;
  r.st.opera(0);
  temposimulacao = 3.0;
  r.st.desensibiliza(0); // operated -> rest: no record
  EXPECT_EQ(r.st.condicao(), 1);
  EXPECT_EQ(r.st.tempo(), 3.0);
  r.st.sensibiliza(0);
  // Nothing was memorised before, so this gives the condition and time of a new relay, although
  // the clock stands at 3.
  r.st.recupera();
  EXPECT_EQ(r.st.condicao(), 1);
  EXPECT_EQ(r.st.tempo(), 0.0);
  // The records are those of opera and sensibiliza; neither the return to rest nor recupera adds
  // one.
  ASSERT_EQ(Eventos::lista().size(), 2u);
  EXPECT_EQ(Eventos::lista()[1].msg, "SENSIBILIZOU RELE DE PROTECAO");

  // A foreign key changes nothing and records nothing.
  r.st.trava = 21;
  r.st.opera(20);
  r.st.sensibiliza(0);
  EXPECT_EQ(r.st.condicao(), 1);
  EXPECT_EQ(Eventos::lista().size(), 2u);
  // The matching key passes, so the refusals above came from the lock.
  r.st.opera(21);
  EXPECT_EQ(r.st.condicao(), 3);
}

// ---- Coupling ---------------------------------------------------------------------------------

TEST(STATEmut, AdmitanciaETrava)
{
  DonoMutua d;
  STATEmut m(&d, MOD_PHASES);
  EXPECT_EQ(m.modo, 0);
  const admt z(0.02, -0.4);
  for (int k = 1; k <= 3; ++k)
    m.setadmt(z, 0, k, k);
  // With z on the diagonal alone, the positive sequence is (z + z + z) / 3 = z.
  PERTO(m.admtpos(), z, 1e-15);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      m.setadmt(z, 1, 0, i, j); // terminal argument not used
  PERTO(m.admtpos(), complex(0, 0), 1e-15); // 1 + a + a² = 0

  m.trava = 8;
  m.setadmt(admt(1, 1), 7, 1, 2);
  // Key 7 does not match trava = 8 and is refused; -1 gets past the lock in the next call.
  EXPECT_EQ(m.admt(1, 2), z);
  m.setadmt(admt(1, 1), -1, 1, 2);
  EXPECT_EQ(m.admt(1, 2), complex(1, 1));
  m.inicializa();
  EXPECT_EQ(m.admt(1, 2), complex(0, 0));

  STATEmut m1(&d, MOD_SEQPOS);
  m1.setadmt(admt(0, -2), -1, 1, 1);
  EXPECT_EQ(m1.admtpos(), complex(0, -2));
  EXPECT_DEATH(STATEmut(&d, MOD_SEQPNZ), "_model != MOD_SEQPNZ");
}
