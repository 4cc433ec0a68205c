// The event list and the switching and parameter events.
#include "apps/events.h"
#include "tests/apps/events/rede.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <stdexcept>

using namespace evteste;

namespace
{

// An event that counts its calls and its destruction.
struct Conta : DISTURB {
  // External counter that the destructor increments, so that a deletion can still be seen once the
  // event is gone; with null nothing is counted. The int has to outlive the event.
  int *mortos;
  // Counts the applications that took effect. Undo leaves it alone, so an event applied, undone
  // and applied again shows 2.
  int aplicacoes = 0;
  std::string nome;
  Conta(double t, int *m = nullptr, std::string n = "") : DISTURB(t), mortos(m), nome(std::move(n)) {}
  ~Conta() override
  {
    if (mortos)
      ++*mortos;
  }
  // Returns 1 when it takes effect and 0 while already applied; exec adds these results up, which
  // is how the tests read how many events acted in a step.
  int apply() override
  {
    if (aplicado)
      return 0;
    ++aplicacoes;
    aplicado = true;
    return 1;
  }
  void undo() override { aplicado = false; }
};

// Names in list order. The cast is unchecked, so the list may hold nothing but Conta or types
// derived from it.
std::vector<std::string> ordem(EVENTS &l)
{
  std::vector<std::string> r;
  for (DISTURB *e : l.lista)
    r.push_back(static_cast<Conta *>(e)->nome);
  return r;
}

using Lista = ComRegistro;

TEST_F(Lista, KeepsTimeOrderAndInsertionOrderAmongEqualTimes)
{
  EVENTS l;
  l.addevento(new Conta(1.0, nullptr, "a"));
  l.addevento(new Conta(0.5, nullptr, "b"));
  EXPECT_EQ(ordem(l), (std::vector<std::string>{"b", "a"}));
  l.addevento(new Conta(1.0, nullptr, "c"));
  l.addevento(new Conta(0.5, nullptr, "d"));
  l.addevento(new Conta(0.0, nullptr, "e"));
  l.addevento(new Conta(1.0, nullptr, "f"));
  EXPECT_EQ(ordem(l), (std::vector<std::string>{"e", "b", "d", "a", "c", "f"}));

  // A time changed in place is taken into account by the next addition, stably.
  l.lista[1]->settime(2.0);
  // The list counts from 1: e goes to 2.0 and b to 1.0. After the next addition b stands ahead of
  // a, now equal in time, because it was ahead of it in the list, although a was added first.
  l.lista[2]->settime(1.0);
  l.addevento(new Conta(0.7, nullptr, "g"));
  EXPECT_EQ(ordem(l), (std::vector<std::string>{"d", "g", "b", "a", "c", "f", "e"}));
  l.addevento(new Conta(1.0, nullptr, "h"));
  EXPECT_EQ(ordem(l), (std::vector<std::string>{"d", "g", "b", "a", "c", "f", "h", "e"}));
  // The sign follows the times: d (0.5) against g (0.7) gives -1, a against b (both 1.0) gives 0,
  // e (2.0) against d gives 1.
  EXPECT_EQ(EVENTS::compara(l.lista[1], l.lista[2]), -1);
  EXPECT_EQ(EVENTS::compara(l.lista[4], l.lista[3]), 0);
  EXPECT_EQ(EVENTS::compara(l.lista[8], l.lista[1]), 1);
}

TEST_F(Lista, AddRefusesNullAndListedEventsAndOwnsWhatItHolds)
{
  int mortos = 0;
  {
    EVENTS l1, l2;
    Conta *e = new Conta(1.0, &mortos);
    EXPECT_EQ(l1.addevento(nullptr), nullptr);
    EXPECT_EQ(l1.addevento(e), e);
    EXPECT_EQ(e->eventos, &l1);
    // An event belongs to one list at a time: a list deletes what it holds, so a second owner
    // would delete it again. A refused addition returns null and leaves the counts as they were.
    EXPECT_EQ(l2.addevento(e), nullptr);
    EXPECT_EQ(l1.addevento(e), nullptr);
    EXPECT_EQ(l1.lista.n, 1);
    EXPECT_EQ(l2.lista.n, 0);

    // Lives on the stack, so a list must not delete it: delevento has to find the event among its
    // own before deleting.
    Conta fora(2.0, &mortos);
    l1.delevento(&fora); // not listed: neither removed nor deleted
    EXPECT_EQ(mortos, 0);
    l1.addevento(new Conta(3.0, &mortos));
    l1.delevento(e);
    EXPECT_EQ(mortos, 1);
    EXPECT_EQ(l1.lista.n, 1);
    l2.addevento(new Conta(0.0, &mortos));
    l2.clear();
    EXPECT_EQ(mortos, 2);
    EXPECT_EQ(l2.lista.n, 0);
  }
  EXPECT_EQ(mortos, 4); // the last of l1, then the local event
}

TEST_F(Lista, EventsActAtTheirDueStepOnce)
{
  EVENTS l;
  Conta *tarde = static_cast<Conta *>(l.addevento(new Conta(0.105)));
  Conta *quase = static_cast<Conta *>(l.addevento(new Conta(0.100005)));
  Conta *junto = static_cast<Conta *>(l.addevento(new Conta(0.1)));
  std::vector<int> soma;
  // At k = 10 (0.1) the events of 0.1 and 0.100005 act together, giving 2; the one of 0.105 waits
  // for k = 11 (0.11), giving 1. The later calls return 0 because applied events do not act again.
  for (int k = 0; k <= 13; ++k)
    soma.push_back(l.exec(k * 0.01));
  EXPECT_EQ(soma, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0}));
  EXPECT_EQ(tarde->aplicacoes, 1);
  EXPECT_EQ(quase->aplicacoes, 1);
  EXPECT_EQ(junto->aplicacoes, 1);
  // An event may act slightly ahead of its time: 5e-6 early is accepted, 2e-5 early is not.
  // Without the tolerance, rounding in k * 0.01 could delay an event by a whole step. A NaN time
  // is not due.
  EXPECT_TRUE(eventodevido(0.1, 0.100005));
  EXPECT_FALSE(eventodevido(0.1, 0.10002));
  EXPECT_FALSE(eventodevido(0.1, std::nan("")));
  // Undone, an event whose time is past acts at the next call.
  quase->undo();
  // The other two events are still applied and add nothing, so the sum is 1.
  EXPECT_EQ(l.exec(0.5), 1);
  EXPECT_EQ(quase->aplicacoes, 2);
}

// Does nothing; the tests compare its address to see whether the hook was put back.
void alteracao(int, const char *, void *, const char *) {}

// An event that fails in the middle of exec. Its check comes before the throw, so it also shows
// that the hook is detached while events act.
struct Lanca : Conta {
  using Conta::Conta;
  int apply() override
  {
    EXPECT_EQ(notificaalteracao, nullptr);
    throw std::runtime_error("falha");
  }
};

TEST_F(Lista, ExecDetachesTheChangeHookAndRestoresItOnEveryWayOut)
{
  notificaalteracao = alteracao;
  EVENTS l;
  l.addevento(new Conta(0.0));
  EXPECT_EQ(l.exec(0.0), 1);
  EXPECT_EQ(notificaalteracao, alteracao);
  l.addevento(new Lanca(0.0));
  // The Conta listed first has already acted and returns 0, so the call goes on to Lanca, whose
  // exception leaves exec; the hook has to be back on that way out too.
  EXPECT_THROW(l.exec(1.0), std::runtime_error);
  EXPECT_EQ(notificaalteracao, alteracao);
  // The hook is global and would otherwise stay set after this test.
  notificaalteracao = nullptr;
}

// ---- Breaker events ----

struct Disjuntor : ComRegistro {
};

TEST_F(Disjuntor, OpensTheSelectedPhasesAndUndoCloses)
{
  // m is the representation given to the network: with 3 each phase has its own state, with 1 the
  // device is read at index 0 and fechado is not consulted.
  struct Caso {
    int m;
    bool fa, fb, fc;
    std::vector<std::string> abre;
    std::vector<bool> fechado; // phases a, b, c after apply
  };
  const std::string AB = "ABERTO EQUIPAMENTO DE MANOBRA";
  // Selecting some of the three phases writes one record per phase, in the order a, b, c;
  // selecting all writes a single one that names none. With m = 1, selecting phase b alone opens
  // the whole device, and the record names no phase.
  const std::vector<Caso> casos = {
      {3, false, true, false, {AB + " : FASE B"}, {true, false, true}},
      {3, true, false, true, {AB + " : FASE A", AB + " : FASE C"}, {false, true, false}},
      {3, true, true, true, {AB}, {false, false, false}},
      {1, false, true, false, {AB}, {false, false, false}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.abre.front());
    registros().clear();
    Rede r(c.m);
    temposimulacao = 0.25;
    ABDJ ev(r.dj, 0.2, c.fa, c.fb, c.fc);
    EXPECT_EQ(ev.isdue(0.1), 0);
    EXPECT_EQ(ev.isdue(0.2), 1);
    EXPECT_EQ(ev.exec(0.25), 1);
    EXPECT_EQ(ev.isdue(0.3), 0);
    EXPECT_EQ(ev.exec(0.3), 0);
    EXPECT_EQ(textos(), c.abre);
    ASSERT_FALSE(registros().empty());
    EXPECT_EQ(registros()[0].tipo, "DEVC");
    // The record carries the simulation's time, 0.25, not the 0.2 for which the event was listed.
    EXPECT_DOUBLE_EQ(registros()[0].t, 0.25);
    STATElog *st = r.dj->state();
    if (c.m == 3)
      for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(st->fechado(k), c.fechado[k - 1]) << k;
    else
      EXPECT_FALSE(st->fechado(0));
    ev.undo();
    EXPECT_FALSE(ev.applied());
    for (int k = 1; k <= (c.m == 3 ? 3 : 1); ++k)
      EXPECT_TRUE(st->fechado(c.m == 3 ? k : 0));
  }
}

TEST_F(Disjuntor, CloseMirrorsOpenAndALockedStateIsNotReached)
{
  Rede r(3);
  r.dj->state()->abre(0, -1);
  registros().clear();
  FEDJ fe(r.dj, 0.0, true, false, false);
  // Called directly, apply does not look at the time. From all phases open it closes phase a
  // alone, and undo opens that phase again.
  EXPECT_EQ(fe.apply(), 1);
  EXPECT_EQ(textos(), (std::vector<std::string>{"FECHADO EQUIPAMENTO DE MANOBRA : FASE A"}));
  EXPECT_TRUE(r.dj->state()->fechado(1));
  EXPECT_FALSE(r.dj->state()->fechado(2));
  fe.undo();
  EXPECT_FALSE(r.dj->state()->fechado(1));

  // Key 0 does not reach a state another owner holds; the event still counts as applied.
  r.dj->state()->trava = 7;
  // Closed with the key that matches the lock, so that the event finds a closed state it cannot
  // open. It returns 1 and is not tried again, but writes no record since nothing moved.
  r.dj->state()->fecha(0, 7);
  registros().clear();
  ABDJ ab(r.dj, 0.0, true, true, true);
  EXPECT_EQ(ab.apply(), 1);
  EXPECT_TRUE(r.dj->state()->fechado(0));
  EXPECT_TRUE(registros().empty());
}

TEST_F(Disjuntor, NoPhaseSelectedIsRefused)
{
  Rede r(3);
  EXPECT_THROW(ABDJ(r.dj, 0.0, false, false, false), EXCEPTION);
  EXPECT_THROW(FEDJ(r.dj, 0.0, false, false, false), EXCEPTION);
  // Cleared afterwards: nothing is opened, the event counts as applied.
  ABDJ ev(r.dj, 0.0, true, false, false);
  // Clearing the flag after construction gets past the constructor's check, so apply has to cope
  // with no phase selected.
  ev.fasea = false;
  EXPECT_EQ(ev.apply(), 1);
  EXPECT_TRUE(registros().empty());
  // A device that is not a switch cannot act.
  ABDJ outro(r.carga, 0.0, true, true, true);
  // Zero leaves the event pending, unlike the locked switch, which counts as applied.
  EXPECT_EQ(outro.apply(), 0);
}

// ---- Parameter events ----

struct Parametro : ComRegistro {
  // Built anew for each test; its load starts with P = 2, the base of the values expected below.
  Rede r;
  MODEL *m() { return r.carga->model(); }
};

TEST_F(Parametro, MdprSetsAndUndoRestoresTheValueReadWhenTheNameWasSet)
{
  EVENTS l;
  MDPR *ev = static_cast<MDPR *>(l.addevento(new MDPR(r.carga, 1.0)));
  EXPECT_EQ(ev->model(), m());
  ev->setparm("P");
  EXPECT_DOUBLE_EQ(ev->valorant, 2.0);
  ev->valornovo = 5.0;
  m()->setvalor("P", 3.0, nullptr); // changed after listing: undo still writes 2
  EXPECT_EQ(ev->isdue(2.0), 0);     // parameter events keep the base's answer
  temposimulacao = 1.0;
  EXPECT_EQ(l.exec(1.0), 1);
  EXPECT_DOUBLE_EQ(m()->valor("P"), 5.0);
  EXPECT_EQ(textos(), (std::vector<std::string>{"MODIFICADO PARAMETRO DE EQUIPAMENTO"}));
  EXPECT_EQ(registros()[0].obj, static_cast<void *>(static_cast<DEVICE *>(r.carga)));
  EXPECT_EQ(l.exec(2.0), 0);
  ev->undo();
  EXPECT_DOUBLE_EQ(m()->valor("P"), 2.0);
  EXPECT_FALSE(ev->applied());
  EXPECT_EQ(registros().size(), 1u);

  // Setting the device reads the value again.
  m()->setvalor("P", 4.0, nullptr);
  ev->setdevc(r.carga);
  EXPECT_DOUBLE_EQ(ev->valorant, 4.0);
}

TEST_F(Parametro, MdprWithoutUsableModelOrParameterStaysPending)
{
  MDPR semmodelo(r.dj, 0.0);
  semmodelo.setparm("P");
  // A device without a model is passed over silently, while a model lacking the parameter is
  // reported.
  EXPECT_EQ(semmodelo.apply(), 0);
  EXPECT_TRUE(mensagens().empty());

  MDPR ev(r.carga, 0.0);
  ev.setparm("NADA");
  ev.valornovo = 9.0;
  // A pending event is tried again at each exec, so the warning has to be held to the first
  // attempt or a simulation would repeat it at every step.
  EXPECT_EQ(ev.exec(0.0), 0);
  EXPECT_EQ(ev.exec(0.1), 0);
  EXPECT_FALSE(ev.applied());
  ASSERT_EQ(mensagens().size(), 1u); // warned once
  EXPECT_EQ(mensagens()[0].msg, "PARAMETRO \"NADA\" INEXISTENTE NO MODELO DO EQUIPAMENTO [MDPR]");
  EXPECT_EQ(mensagens()[0].obj, static_cast<void *>(static_cast<DEVICE *>(r.carga)));
  EXPECT_TRUE(registros().empty());
}

TEST_F(Parametro, DgprStepsFromThePresentValueAndUndoWritesTheListedValue)
{
  DGPR ev(0.5);
  // Listing a device also reads the parameter's present value for undo, so the name has to be set
  // first.
  EXPECT_EQ(ev.adddevc(r.carga), nullptr); // no parameter name yet
  ev.setparm("P");
  ev.degrau = 0.1;
  EXPECT_EQ(ev.adddevc(nullptr), nullptr);
  EXPECT_EQ(ev.adddevc(r.dj), nullptr); // no model
  EXPECT_EQ(ev.adddevc(r.carga), r.carga);
  ASSERT_EQ(ev.devcs.n, 1);
  EXPECT_DOUBLE_EQ(ev.devcs[1]->valor, 2.0);
  EXPECT_EQ(ev.model(1), m());
  EXPECT_EQ(ev.subest(), nullptr);

  EXPECT_EQ(ev.exec(0.4), 0);
  EXPECT_EQ(ev.exec(0.5), 1);
  EXPECT_DOUBLE_EQ(m()->valor("P"), 2.2);
  EXPECT_EQ(textos(), (std::vector<std::string>{"APLICADO DEGRAU EM PARAMETRO DE EQUIPAMENTO"}));
  EXPECT_EQ(ev.apply(), 0);
  ev.undo();
  EXPECT_DOUBLE_EQ(m()->valor("P"), 2.0);
  EXPECT_EQ(ev.apply(), 1);
  EXPECT_DOUBLE_EQ(m()->valor("P"), 2.2);
  // This change is lost: undo writes the listed 2.0, not 7.0 with the step taken off.
  m()->setvalor("P", 7.0, nullptr);
  ev.undo();
  EXPECT_DOUBLE_EQ(m()->valor("P"), 2.0);

  // Listed twice, stepped twice; deldevc removes the first entry only.
  ev.adddevc(r.carga);
  EXPECT_EQ(ev.apply(), 1);
  // Each entry multiplies the value found at its turn: 2.0 becomes 2.2, then 2.42. Two steps from
  // the listed value would leave 2.2.
  EXPECT_NEAR(m()->valor("P"), 2.0 * 1.1 * 1.1, 1e-12);
  ev.deldevc(r.carga);
  EXPECT_EQ(ev.devcs.n, 1);
  ev.deldevc(r.dj);
  EXPECT_EQ(ev.devcs.n, 1);

  // An empty list applies.
  DGPR vazio(0.0);
  EXPECT_EQ(vazio.apply(), 1);
}

TEST_F(Parametro, DgprOnAParameterTheModelLacks)
{
  DGPR ev(0.0);
  ev.setparm("NADA");
  ev.degrau = 0.5;
  ev.adddevc(r.carga);
  EXPECT_EQ(ev.apply(), 0);
  EXPECT_EQ(ev.apply(), 0);
  EXPECT_FALSE(ev.applied());
  ASSERT_EQ(mensagens().size(), 1u);
  EXPECT_EQ(mensagens()[0].msg, "PARAMETRO \"NADA\" INEXISTENTE NO MODELO DO EQUIPAMENTO [DGPR]");
  EXPECT_TRUE(registros().empty());
}

TEST_F(Parametro, CvprFollowsItsCurveAsFactorsOfTheListedValue)
{
  m()->setvalor("Kp", 10.0, nullptr);
  // The event's own time of 5.0 does not hold the curve back: exec writes values from 0.5 on,
  // following the points alone.
  CVPR ev(5.0);
  ev.setparm("Kp");
  ev.adddevc(r.carga);
  ev.addpto(1.0, 1.0);
  ev.addpto(2.0, 1.5);
  ev.addpto(2.0, 9.0); // not after the last point
  ev.addpto(1.5, 9.0);
  // Times have to increase strictly; the two refused points would have made segments of zero or
  // negative length.
  EXPECT_EQ(ev.tempos.n, 2);
  EXPECT_EQ(ev.indice, 1);

  struct Ponto {
    double t, valor;
    int segmento;
  };
  // Before the first point the factor is 1.0 and after the last 1.5. Between them it is linear: at
  // 1.5 it is 1.25, giving 12.5; at 1.25 it is 1.125, giving 11.25. A point's own time belongs to
  // the segment ending there, so 2.0 is in segment 1. The times also go backwards, so the segment
  // search must work both ways.
  for (Ponto p : {Ponto{0.5, 10.0, 0}, Ponto{1.0, 10.0, 0}, Ponto{1.5, 12.5, 1}, Ponto{3.0, 15.0, 2},
                  Ponto{1.25, 11.25, 1}, Ponto{2.0, 15.0, 1}}) {
    EXPECT_EQ(ev.exec(p.t), 0) << p.t;
    EXPECT_DOUBLE_EQ(m()->valor("Kp"), p.valor) << p.t;
    EXPECT_EQ(ev.indice, p.segmento) << p.t;
  }
  // The curve has to be written again at each step, so the event is not marked as applied and exec
  // returns 0.
  EXPECT_FALSE(ev.applied());
  EXPECT_EQ(ev.apply(), 0);
  EXPECT_EQ(ev.isdue(10.0), 0);
  EXPECT_TRUE(registros().empty());
  ev.undo();
  EXPECT_DOUBLE_EQ(m()->valor("Kp"), 10.0);

  // A curve without points changes nothing.
  CVPR vazio(0.0);
  vazio.setparm("Kp");
  vazio.adddevc(r.carga);
  m()->setvalor("Kp", 3.0, nullptr);
  // The value of an empty curve is 0, which used as a factor would zero Kp; exec has to leave the
  // parameter alone instead.
  EXPECT_EQ(vazio.exec(1.0), 0);
  EXPECT_DOUBLE_EQ(m()->valor("Kp"), 3.0);
  EXPECT_DOUBLE_EQ(vazio.valor(1.0), 0.0);
}

} // namespace
