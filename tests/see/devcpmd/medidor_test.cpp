// Meters: the quantity, base and sign of every kind, recording, imposing values, islands and the
// rebuilding of a meter's model.
#include "pmd.h"
#include "see/view/pict.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace
{

using namespace pmd;

constexpr double PI = std::numbers::pi;

// Two substations of the given phase model, built into islands: SE1 with a generator, SE2 (when
// asked) without.
struct Rede : ::testing::Test {
  SEE see{"teste"};
  SE a, b;
  bool montada = false;

  void monta(int model, bool segunda = false)
  {
    // With `segunda` the second substation is built without a generator, so `b.ger` stays null.
    // Both must exist before the topology is built, since the islands come from the network as it
    // stands at that call.
    a = novase(see.area(), 1, model);
    if (segunda)
      b = novase(see.area(), 2, model, false);
    see.montatopologia(0);
    montada = true;
  }
  BARRA *barra(BARMTO *s) { return static_cast<NO *>(s)->barra(); }
};

double angulo(double x)
{
  // The result lies in [-pi, pi], so two angles a full turn apart compare as equal: 2*pi - 0.001
  // gives -0.001. A difference of half a turn may come out with either sign, so a caller testing
  // for pi takes the absolute value.
  return std::remainder(x, 2 * PI);
}

// Writes three unequal phase voltages straight into the bar's state, computes the expected
// quantities by hand from those phasors, and compares a magnitude meter and an angle meter of
// every type with them.
TEST_F(Rede, TensaoPorTipoNumaBarraDesequilibrada)
{
  monta(3);
  STATEbar *st = barra(a.b1)->state();
  ASSERT_EQ(st->model3ph(), 3);
  // The phases are unbalanced so that no sequence component vanishes. Their sum is 0.17 + 0.17i,
  // so V0 is about 0.080 at pi/4; a balanced set would leave the angles of V0 and V2 undefined.
  const complex Va(1.02, 0.05), Vb(-0.45, -0.83), Vc(-0.40, 0.95);
  st->tensao(1) = Va;
  st->tensao(2) = Vb;
  st->tensao(3) = Vc;
  // `al` turns a phasor by 120 degrees and `al2` by 240. For a balanced set 1, al2, al the V1 sum
  // is (1 + 1 + 1)/3 = 1, while V2 and V0 cancel to zero.
  const complex al = std::polar(1.0, 2 * PI / 3), al2 = al * al;
  const complex V0 = (Va + Vb + Vc) / 3.0, V1 = (Va + al * Vb + al2 * Vc) / 3.0,
                V2 = (Va + al2 * Vb + al * Vc) / 3.0;
  // A balanced line voltage is sqrt(3) times the phase voltage, so dividing the differences by it
  // makes line quantities read 1 pu at nominal voltage, on the same 138 kV base as the phase ones.
  const double r3 = std::sqrt(3.0);
  struct Caso {
    int tipo;
    double mod, ang;
  } casos[] = {
      {1, std::abs(V1), std::arg(V1)},
      {2, std::abs(V2), std::arg(V2)},
      {3, std::abs(V0), std::arg(V0)},
      {4, std::abs(Va), std::arg(Va)},
      {5, std::abs(Vb), std::arg(Vb)},
      {6, std::abs(Vc), std::arg(Vc)},
      {7, 3 * std::abs(V0), std::arg(V0)},
      {8, 3 * std::abs(V0), std::arg(V0) + PI},
      {9, std::abs(Va - Vb) / r3, std::arg(Va - Vb)},
      {10, std::abs(Vb - Vc) / r3, std::arg(Vb - Vc)},
      {11, std::abs(Vc - Va) / r3, std::arg(Vc - Va)},
      {12, std::abs(Vb - Va) / r3, std::arg(Vb - Va)},
      {13, std::abs(Vc - Vb) / r3, std::arg(Vc - Vb)},
      {14, std::abs(Va - Vc) / r3, std::arg(Va - Vc)},
  };
  for (const Caso &c : casos) {
    auto *mod = new VOLT("M", c.tipo, 0);
    auto *ang = new VOLT("A", c.tipo, 1);
    a.s->addmedidorno(mod, 1);
    a.s->addmedidorno(ang, 1);
    EXPECT_NEAR(mod->valor(UNID_PU), c.mod, 1e-9) << c.tipo;
    // The tolerance is looser than in pu because the rounding error is multiplied by 138 as well.
    EXPECT_NEAR(mod->valor(UNID_ENG), c.mod * 138.0, 1e-7) << c.tipo;
    // Type 8 adds pi without wrapping.
    if (c.tipo == 8)
      EXPECT_NEAR(ang->valor(UNID_PU), c.ang, 1e-9);
    else
      EXPECT_NEAR(angulo(ang->valor(UNID_PU) - c.ang), 0.0, 1e-9) << c.tipo;
    EXPECT_EQ(ang->valor(3), 0.0);
    EXPECT_STREQ(mod->unidd(), "KV");
    EXPECT_STREQ(ang->unidd(), "Rad");
    // Removing a listed meter also destroys it, so neither pointer may be used after this, and the
    // next type starts with nothing left over.
    a.s->delmedidor(mod);
    a.s->delmedidor(ang);
  }
}

// On a flat positive-sequence network every voltage reads 1 pu, line voltages included, and the
// reversed line quantity differs by pi in angle.
TEST_F(Rede, TensaoDeLinhaNumaRedePlana)
{
  monta(1);
  VOLT *v[4] = {new VOLT("V1", 1, 0), new VOLT("V9", 9, 0), new VOLT("V12", 12, 0), nullptr};
  for (int i = 0; i < 3; ++i)
    a.s->addmedidorno(v[i], 2);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(v[i]->valor(UNID_PU), 1.0, 1e-12) << v[i]->name();
  auto *a9 = new VOLT("A9", 9, 1), *a12 = new VOLT("A12", 12, 1);
  a.s->addmedidorno(a9, 2);
  a.s->addmedidorno(a12, 2);
  EXPECT_NEAR(std::abs(angulo(a12->valor(UNID_PU) - a9->valor(UNID_PU))), PI, 1e-12);
  EXPECT_NEAR(v[1]->base(), 138.0, 0.0);
}

// Sets known powers in pu and checks what each kind of meter makes of them in engineering units,
// where the power base is 100 MVA.
TEST_F(Rede, BasesESinais)
{
  monta(1);
  a.tr->setvnom(138.0);
  auto *pg = new MW("PG"), *pc = new MW("PC");
  auto *qg = new MVAR("QG");
  auto *s = new MVA("S");
  auto *i = new AMPR("I", 1, 0), *i0 = new AMPR("I0", 1, 0);
  auto *f = new FREQ("F", 'X');
  a.s->addmedidordevice(pg, a.ger, 1);
  a.s->addmedidordevice(qg, a.ger, 1);
  a.s->addmedidordevice(pc, a.carga, 1);
  a.s->addmedidordevice(s, a.carga, 1);
  a.s->addmedidordevice(i, a.tr, 1);
  a.s->addmedidordevice(i0, a.carga, 1);
  a.s->addmedidorno(f, 1);
  // In pu the generator keeps the state's sign, -0.5, but in MW it is reversed: -0.5 * 100 becomes
  // +50. The load has the same active power and reads -50, so the reversal depends on the device
  // measured.
  a.ger->state()->setpotencia(pot(-0.5, -0.2), -1);
  a.carga->state()->setpotencia(pot(-0.5, 0.3), -1);
  EXPECT_NEAR(pg->valor(UNID_PU), -0.5, 1e-12);
  EXPECT_NEAR(pg->valor(UNID_ENG), 50.0, 1e-9) << "a generator's output reads positive";
  EXPECT_NEAR(pc->valor(UNID_ENG), -50.0, 1e-9);
  EXPECT_NEAR(qg->valor(UNID_ENG), 20.0, 1e-9);
  // Apparent power is a magnitude and carries no sign: |-0.5 + 0.3i| is about 0.583, or 58.3 MVA.
  EXPECT_NEAR(s->valor(UNID_ENG), 100.0 * std::abs(complex(-0.5, 0.3)), 1e-9);
  EXPECT_NEAR(i->base(), 100.0 * 1000.0 / (std::sqrt(3.0) * 138.0), 1e-9);
  EXPECT_NEAR(i->base(), 418.37, 0.01);
  // The current base divides by the nominal voltage; with zero there, the meter falls back to a
  // base of 1.
  a.carga->setvnom(0.0);
  EXPECT_EQ(i0->base(), 1.0);
  // The meter was created with 'X' and reports 'B', so the letter given is not kept as it stands.
  EXPECT_EQ(f->tipo(), 'B');
  EXPECT_EQ(f->base(), 60.0);
  EXPECT_NEAR(f->valor(UNID_ENG), 60.0, 1e-12);
  EXPECT_STREQ(pg->unidd(), "MW");
  EXPECT_STREQ(f->unidd(), "Hz");
}

TEST_F(Rede, SemIlhaVivaNadaSeLe)
{
  monta(1, true);
  auto *v = new VOLT("V", 1, 0), *solto = new VOLT("S", 1, 0);
  b.s->addmedidorno(v, 1);
  b.s->addmedidordevice(solto, b.carga, 1); // a voltage meter takes no device
  // The supervisory value is stored in pu. It shows through `medida` on a live island, as with `w`
  // below (0.97 * 138 = 133.86 kV), but here the dead island masks it with zero.
  v->setscada(0.97);
  EXPECT_EQ(v->valor(UNID_PU), 0.0) << "island without generators";
  EXPECT_EQ(v->medida(UNID_PU), 0.0);
  EXPECT_EQ(v->energizado(), 0);
  EXPECT_EQ(solto->maxilha(), 0);
  EXPECT_EQ(solto->valor(UNID_PU), 0.0);
  auto *w = new VOLT("W", 1, 0);
  // This meter is added after the topology was built and reads as energized without another build.
  a.s->addmedidorno(w, 1);
  w->setscada(0.97);
  EXPECT_EQ(w->energizado(), 1);
  EXPECT_NEAR(w->medida(UNID_PU), 0.97, 0.0);
  EXPECT_NEAR(w->medida(UNID_ENG), 0.97 * 138.0, 1e-12);
  EXPECT_EQ(w->medida(7), 0.0);
}

// A switch whose sides lie in two islands: the meter is filed in both and reads even when one of
// them has no generator.
TEST_F(Rede, ChaveEntreDuasIlhas)
{
  monta(1);
  auto *st = new STAT("ST");
  a.s->addmedidordevice(st, a.dj, 0);
  // Opening the breaker leaves section 1 with the load on one side, and section 2 with the
  // transformer and generator on the other. The islands split at the following rebuild.
  a.dj->state()->abre(0, -1);
  see.montatopologia(0);
  ASSERT_EQ(st->maxilha(), 2);
  ILHA *i1 = st->ilha(1), *i2 = st->ilha(2);
  ASSERT_TRUE(i1 && i2 && i1 != i2);
  EXPECT_EQ(st->ilha(3), nullptr);
  EXPECT_TRUE((i1->maxgerador() == 0) != (i2->maxgerador() == 0));
  EXPECT_EQ(st->valor(UNID_PU), 0.0);
  int listado = 0;
  for (ILHA *i : {i1, i2})
    for (int k = 1; k <= i->maxmedidor(); ++k)
      listado += i->medidor(k) == st;
  EXPECT_EQ(listado, 2);
  // Imposing 1 closes the switch at once, but the two islands become one, and the meter is filed
  // once, after the next topology build. Values other than 0 and 1, such as 0.5 below, are refused
  // and leave the switch as it was.
  EXPECT_TRUE(st->impoe(1.0));
  EXPECT_TRUE(a.dj->state()->fechado(0));
  see.montatopologia(0);
  EXPECT_EQ(st->maxilha(), 1);
  EXPECT_EQ(st->valor(UNID_PU), 1.0);
  EXPECT_FALSE(st->impoe(0.5));
  EXPECT_TRUE(a.dj->state()->fechado(0));
  EXPECT_TRUE(st->impoe(0.0));
  EXPECT_FALSE(a.dj->state()->fechado(0));
}

// A sample is taken when the toggle differs from the previous one, so the calls 1, 1, 0, 1 store
// three samples. Samples are indexed from 1.
TEST_F(Rede, RegistroUmaAmostraPorPasso)
{
  monta(1);
  auto *v = new VOLT("V", 1, 0);
  a.s->addmedidorno(v, 1);
  v->registra(1);
  v->registra(1);
  EXPECT_EQ(v->amostras.n, 1);
  v->registra(0);
  v->registra(1);
  EXPECT_EQ(v->amostras.n, 3);
  EXPECT_EQ(v->amostras[3], 1.0);
  // `zera` clears the values but keeps their count, whereas `limpa`, used further down, drops the
  // count to zero.
  v->zera();
  EXPECT_EQ(v->amostras.n, 3);
  EXPECT_EQ(v->amostras[2], 0.0);
  v->setregistro(0);
  EXPECT_EQ(v->amostras.n, 0);
  EXPECT_EQ(v->amostras.capacidade(), 0);
  // With recording off the list can grow past 512. Turning it on cuts the list to its first 512
  // entries, so position 512 holds k = 511.
  for (int k = 0; k < 600; ++k)
    v->amostras.add(k);
  v->setregistro(1);
  EXPECT_EQ(v->amostras.n, 512);
  EXPECT_EQ(v->amostras[512], 511.0);
  v->setregistro(2);
  EXPECT_EQ(v->amostras.capacidade(), 512);
  v->limpa();
  EXPECT_EQ(v->amostras.n, 0);

  // The system's recording passes its alternating toggle to the meters filed in its islands; the
  // meter's last toggle was 1, as the system's first is.
  see.montatopologia(0);
  // The toggles are 1, 0, 1. The first equals the meter's last one and is skipped, so three calls
  // leave two samples.
  see.registra();
  see.registra();
  see.registra();
  EXPECT_EQ(v->amostras.n, 2);
}

TEST_F(Rede, ImpoeTensaoEPotencia)
{
  monta(1);
  auto *v = new VOLT("V", 1, 0), *va = new VOLT("VA", 1, 1), *v2 = new VOLT("V2", 2, 0);
  a.s->addmedidorno(v, 1);
  a.s->addmedidorno(va, 1);
  a.s->addmedidorno(v2, 1);
  STATEbar *st = barra(a.b1)->state();
  // Starting at an angle of 0.3 shows that imposing a magnitude keeps the angle, and imposing an
  // angle keeps the magnitude.
  st->settensao(tens(1.0, 0.3, POLAR));
  EXPECT_TRUE(v->impoe(1.05));
  EXPECT_NEAR(std::abs(st->tensaopos(UNID_PU)), 1.05, 1e-12);
  EXPECT_NEAR(std::arg(st->tensaopos(UNID_PU)), 0.3, 1e-12);
  EXPECT_TRUE(va->impoe(-0.2));
  EXPECT_NEAR(std::abs(st->tensaopos(UNID_PU)), 1.05, 1e-12);
  EXPECT_NEAR(std::arg(st->tensaopos(UNID_PU)), -0.2, 1e-12);
  EXPECT_FALSE(v2->impoe(1.0)) << "only the positive sequence";

  auto *p = new MW("P"), *pt = new MW("PT");
  auto *q = new MVAR("Q");
  a.s->addmedidordevice(p, a.carga, 1);
  a.s->addmedidordevice(q, a.carga, 1);
  a.s->addmedidordevice(pt, a.tr, 1);
  // P and Q behave likewise: imposing one rewrites its part of the load's power and leaves the
  // other untouched.
  a.carga->state()->setpotencia(pot(0.4, 0.1), -1);
  EXPECT_TRUE(p->impoe(0.6));
  EXPECT_NEAR(a.carga->state()->potenciatotal(UNID_PU).real(), 0.6, 1e-12);
  EXPECT_NEAR(a.carga->state()->potenciatotal(UNID_PU).imag(), 0.1, 1e-12);
  EXPECT_TRUE(q->impoe(-0.3));
  EXPECT_NEAR(a.carga->state()->potenciatotal(UNID_PU).real(), 0.6, 1e-12);
  EXPECT_NEAR(a.carga->state()->potenciatotal(UNID_PU).imag(), -0.3, 1e-12);
  EXPECT_FALSE(pt->impoe(1.0)) << "a series device";
  auto *i = new AMPR("I", 1, 0);
  a.s->addmedidordevice(i, a.carga, 1);
  EXPECT_FALSE(i->impoe(1.0));
}

// The quantity type and the angle flag rebuild the model, keep the binding and zero the samples;
// a type outside the data model is refused by name and changes nothing.
TEST_F(Rede, TrocaDeTipoMantemLigacao)
{
  monta(3);
  auto *v = new VOLT("V", 3, 0);
  a.s->addmedidorno(v, 1);
  v->amostras.add(0.5);
  v->settipo(4);
  EXPECT_EQ(v->tipo(), 4);
  EXPECT_TRUE(v->medeno(a.b1));
  EXPECT_TRUE(v->mede(a.b1));
  EXPECT_EQ(v->amostras[1], 0.0);
  EXPECT_NEAR(v->valor(UNID_PU), 1.0, 1e-12);
  v->setangulo(1);
  EXPECT_NEAR(v->valor(UNID_PU), 0.0, 1e-12);
  EXPECT_STREQ(v->unidd(), "KV");
  v->settipo(5);
  EXPECT_NEAR(v->valor(UNID_PU), -2 * PI / 3, 1e-12);
  // The pointer is kept to prove that a refused type leaves the very same model in place, not an
  // equal rebuilt one.
  MODEL *antes = v->model();
  try {
    // Voltage types run from 1 to 14, so 15 is the first one past the end; 0, tried below in the
    // constructor, is just before the start.
    v->settipo(15);
    ADD_FAILURE();
  } catch (const EXCEPTION &e) {
    EXPECT_NE(std::string(e.what()).find("\"V\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("15"), std::string::npos) << e.what();
  }
  EXPECT_EQ(v->model(), antes);
  EXPECT_EQ(v->tipo(), 5);
  EXPECT_THROW(VOLT("X", 0, 0), EXCEPTION);

  auto *i = new AMPR("I", 1, 0);
  a.s->addmedidordevice(i, a.tr, 2);
  i->settipo(4);
  // The input block is looked up again because `settipo` rebuilt the model; it must still carry
  // the device and terminal 2.
  auto *e = dynamic_cast<INPDEVC *>(i->model()->entradas[1]);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->device(), a.tr);
  EXPECT_EQ(e->terminal(), 2);
  EXPECT_TRUE(i->mede(a.tr));
  EXPECT_FALSE(i->mede(a.carga));
  EXPECT_THROW(i->settipo(9), EXCEPTION);
  EXPECT_EQ(i->tipo(), 4);
}

TEST_F(Rede, AmperimetroPorTipo)
{
  monta(3);
  // Currents at a load from its power and voltage in phases: the meter's quantity against the
  // same components read from the state.
  STATEsht *st = a.carga->state();
  // Unequal phase powers give the load negative and zero sequence currents. Without them types 2,
  // 3, 7 and 8 would compare zeros, which the assertions below rule out.
  st->setpotenciafase(pot(0.3, 0.1), -1, 1);
  st->setpotenciafase(pot(0.1, -0.2), -1, 2);
  st->setpotenciafase(pot(0.5, 0.0), -1, 3);
  const complex I1 = st->correntepos(UNID_PU), I2 = st->correnteneg(UNID_PU), I0 = st->correntezer(UNID_PU);
  const complex Ia = st->correnteA(UNID_PU), Ib = st->correnteB(UNID_PU), Ic = st->correnteC(UNID_PU);
  ASSERT_GT(std::abs(I0), 0.01) << "an unbalanced load";
  ASSERT_GT(std::abs(I2), 0.01);
  // `fator` scales the magnitude and `soma` shifts the angle: types 7 and 8 both read 3*I0, the
  // latter reversed by pi. The angle is compared unwrapped, so type 8 may exceed pi.
  struct Caso {
    int tipo;
    complex I;
    double fator, soma;
  } casos[] = {{1, I1, 1, 0}, {2, I2, 1, 0}, {3, I0, 1, 0}, {4, Ia, 1, 0},
               {5, Ib, 1, 0}, {6, Ic, 1, 0}, {7, I0, 3, 0}, {8, I0, 3, PI}};
  for (const Caso &c : casos) {
    auto *m = new AMPR("M", c.tipo, 0), *g = new AMPR("G", c.tipo, 1);
    a.s->addmedidordevice(m, a.carga, 1);
    a.s->addmedidordevice(g, a.carga, 1);
    EXPECT_NEAR(m->valor(UNID_PU), c.fator * std::abs(c.I), 1e-9) << c.tipo;
    EXPECT_NEAR(g->valor(UNID_PU), std::atan2(c.I.imag(), c.I.real()) + c.soma, 1e-9) << c.tipo;
    a.s->delmedidor(m);
    a.s->delmedidor(g);
  }
}

} // namespace

namespace
{

// A meter draws on layer 900, its extra picture on another container on layer 100; a relay on 910.
TEST_F(Rede, CamadasDosDesenhos)
{
  // The second substation serves as the foreign container for the picture "E".
  monta(1, true);
  auto *m = new VOLT("M", 1, 0);
  a.s->addmedidorno(m, 1);
  PICT *p = m->addpict(new PICT("P", PICT_LIVRE), a.s);
  EXPECT_EQ(p->layer(), 900);
  PICT *e = m->addpict(new PICT("E", PICT_LIVRE), b.s);
  EXPECT_EQ(e->layer(), 100);
  a.s->delmedidor(m);
}

} // namespace
