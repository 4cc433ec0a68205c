// Live value displays and picture selectors on a small substation with states.
#include "vista.h"

#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// An output block that takes any device and claims no lock.
struct Passiva : BLCOUT {
  // Borrowed: deldevice() forgets the pointer without deleting the device.
  DEVICE *dev = nullptr;
  Passiva() : BLCOUT("OUTPUT", 0) {}
  void inic() override {}
  int setdevice(DEVICE *d) override { return (dev = d) ? 1 : 0; }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

// A block whose outputs hold fixed values.
struct Fonte : BLC {
  // Outputs are created in list order and counted from 1, so out(1) is the first pair.
  explicit Fonte(std::initializer_list<std::pair<const char *, double>> saidas) : BLC("F", -1, -1)
  {
    for (auto &s : saidas)
      addout(s.first)->v = s.second;
  }
  void inic() override {}
  // Left empty so that values a test writes straight into out(k)->v survive until the next frame.
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0; }
  double dp(dP *, VAROUT *) override { return 0; }
};

// Group and type come in as plain strings, so a test can present a relay or a meter to the
// selector without building the concrete class.
struct Generico : DEVICE {
  Generico(const char *nome, const char *grupo, const char *tipo) : DEVICE(nome)
  {
    setgroup(grupo);
    settype(tipo);
  }
};

// Expected texts come from the same printf formats as the display. The buffer takes 63 characters;
// the longest use here is a field of 44.
std::string fmt(const char *f, double v)
{
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Busbar sections 1 and 2 joined by a breaker, a load at 1 and a transformer from 2 to node 3.
struct Vivo : ::testing::Test {
  SEE see{"s"};
  // These objects are handed to the substation, and the tests keep plain pointers without deleting
  // them.
  SUBEST *s;
  BARMTO *b1, *b2;
  DISJNT *dj;
  CARGA *carga;
  TRANSF *tr;
  GERADOR *ger;
  Vista vista;

  Vivo()
  {
    s = see.area()->addsubest(new SUBEST(1, "SE"));
    b1 = s->addbarmto(new BARMTO(1, "B1", 138.0, 1));
    b2 = s->addbarmto(new BARMTO(2, "B2", 138.0, 1));
    dj = static_cast<DISJNT *>(s->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2));
    carga = static_cast<CARGA *>(s->addshunt(new CARGA("C", 0, 1), 1));
    tr = static_cast<TRANSF *>(s->addserie(new TRANSF("TR", 0, 138.0, 13.8, 1), 2, 3));
    ger = static_cast<GERADOR *>(s->addshunt(new GERADOR("G", 0, 1), 3));
    // Runs once every device is connected and before any test asks a busbar section for its
    // barra().
    see.montatopologia(1);
    s->canvas()->adddisplay(&vista);
  }
  // A picture of the object with one command made by f, on the substation's canvas.
  template <class T> T *comando(DEVICE *d)
  {
    // Calling this again for the same device replaces its picture, so the command returned by the
    // earlier call must no longer be used.
    PICT *p = new PICT("P", PICT_ANCORADA);
    p->move(1000, 1000);
    T *c = new T(p, "X");
    d->setpict(p);
    return c;
  }
  DISP *disp(DEVICE *d, const char *q)
  {
    DISP *x = comando<DISP>(d);
    x->setgrandeza(q);
    return x;
  }
  std::string mostra(DISP *x)
  {
    // The display reads its quantity while being drawn; without a frame texto() would still hold
    // the previous value.
    s->canvas()->desenha();
    return x->texto();
  }
};

} // namespace

TEST_F(Vivo, TensaoDaBarra)
{
  b1->barra()->state()->settensao(tens(1.02, 0.1));
  DISP *x = disp(b1, "V");
  EXPECT_EQ(x->formata(), fmt("%8.2f", std::abs(complex(1.02, 0.1))));
  // The field's padding goes with the trimming of every name text.
  EXPECT_EQ(mostra(x), "1.02");
  // Zero decimals does not round to an integer in this 8-character field: 1.02489 shows as 1.0249.
  // In the 44-character field tested further down it does, and -2.25 becomes -2.
  x->setdec(0);
  EXPECT_EQ(mostra(x), "1.0249");
  // A node without bus reads 0.
  NO solto(77);
  // A bare node is not a device, so its picture gets owner and canvas by hand instead of through
  // setpict.
  PICT p("N", PICT_ANCORADA);
  DISP *y = new DISP(&p, "Y");
  p.setowner(&solto, "NO");
  s->canvas()->addpict(&p);
  EXPECT_EQ(mostra(y), "0.00");
}

TEST_F(Vivo, PotenciaDaCarga)
{
  carga->state()->setpotencia(pot(0.5, 0.2), -1);
  b1->barra()->state()->settensao(tens(1.0, 0));
  STATEsht *st = carga->state();
  // The expected values are computed with 1000, the display's default unid(). The unknown quantity
  // XYZ must read 0 rather than fail.
  for (auto [q, v] : {std::pair<const char *, double>{"MW", st->potenciatotal(1000).real()},
                      {"MVAR", st->potenciatotal(1000).imag()},
                      {"MVA", std::abs(st->potenciatotal(1000))},
                      {"AMPR", std::abs(st->correntepos(1000))},
                      {"XYZ", 0.0}}) {
    DISP *x = disp(carga, q);
    EXPECT_DOUBLE_EQ(x->valor(), v) << q;
    EXPECT_EQ(mostra(x), fmt("%.2f", v)) << q;
  }
  // Guards the loop above: if the power were zero, every comparison could pass as 0 against 0.
  EXPECT_NE(st->potenciatotal(1000).real(), 0);
  // The text before trimming: right-aligned in 8 characters.
  DISP *x = disp(carga, "MW");
  EXPECT_EQ(x->formata(), fmt("%8.2f", st->potenciatotal(1000).real()));
  EXPECT_EQ(x->formata().size(), 8u);
}

TEST_F(Vivo, PotenciaDoTransformadorPorTerminal)
{
  STATEser *st = tr->state();
  // Each display replaces the device's picture (and the previous display with it).
  EXPECT_DOUBLE_EQ(disp(tr, "MVA1")->valor(), std::abs(st->potenciatotal(1, 1000)));
  EXPECT_DOUBLE_EQ(disp(tr, "AMPR2")->valor(), std::abs(st->correntepos(2, 1000)));
  EXPECT_EQ(disp(tr, "MVA")->valor(), 0);
}

TEST_F(Vivo, SaidaDoModeloDoDispositivo)
{
  MODEL *m = new MODEL("CARGA#t", nullptr);
  m->addblc(new Passiva, 0);
  m->addblc(new Fonte({{"MW", 3.5}, {"TEMP", 70}}), 0);
  carga->setmodel(m);
  // MW is also a quantity the load's state can give, as the load test shows, but an output of that
  // name in the model comes first.
  EXPECT_EQ(disp(carga, "MW")->valor(), 3.5);
  EXPECT_EQ(disp(carga, "TEMP")->valor(), 70);
  // A switch's model output is shown as a state.
  MODEL *mc = new MODEL("DISJNT#t", nullptr);
  mc->addblc(new Passiva, 0);
  Fonte *f = new Fonte({{"TRIP", 1}});
  mc->addblc(f, 0);
  dj->setmodel(mc);
  DISP *x = disp(dj, "TRIP");
  EXPECT_EQ(mostra(x), "ON");
  f->out(1)->v = 0;
  EXPECT_EQ(mostra(x), "OFF");
  f->out(1)->v = 0.5;
  // Only exact 1 and 0 have words; 0.5 gives an empty text.
  EXPECT_EQ(mostra(x), "");
  // The model has no such output, so the value is 0 and a switch shows that as OFF.
  EXPECT_EQ(mostra(disp(dj, "OUTRA")), "OFF");
}

TEST_F(Vivo, EstadoDoDisjuntor)
{
  DISP *x = disp(dj, "STAT");
  EXPECT_EQ(mostra(x), "ON");
  dj->state()->abre(0, -1);
  EXPECT_EQ(mostra(x), "OFF");
}

TEST(Disp, CampoEDecimais)
{
  PICT p("P", PICT_ANCORADA);
  DISP *x = new DISP(&p, "D");
  EXPECT_STREQ(x->tipo(), "DISP");
  EXPECT_EQ(x->dig(), 8u);
  EXPECT_EQ(x->dec(), 2u);
  EXPECT_EQ(x->unid(), 1000);
  // Out-of-range widths are ignored, not clamped: 45 leaves 8 in place, while 44 is accepted
  // below.
  x->setdig(45);
  EXPECT_EQ(x->dig(), 8u);
  // The decimals are checked against the current width: 8 is refused in a field of 8 and accepted
  // in one of 10. Set the width first.
  x->setdec(8);
  EXPECT_EQ(x->dec(), 2u);
  x->setdig(10);
  x->setdec(8);
  EXPECT_EQ(x->dec(), 8u);
  x->setgrandeza("  MW \n");
  EXPECT_STREQ(x->grandeza(), "MW");
  // A block's output k, in a field of any length.
  GRP g("G", nullptr);
  // Order matters here: A is output 1 and B is output 2, which the numeric quantity "2" selects.
  Fonte *f = new Fonte({{"A", 1.5}, {"B", -2.25}});
  g.addblc(f, 0);
  p.setowner(static_cast<BLC *>(f), "BLC");
  x->setgrandeza("2");
  EXPECT_EQ(x->valor(), -2.25);
  x->setdig(44);
  x->setdec(40);
  // The number takes 3 + 40 = 43 characters, so one space pads it to 44; formata() keeps that
  // padding.
  EXPECT_EQ(x->formata(), fmt("%44.40f", -2.25));
  x->setdec(0);
  EXPECT_EQ(x->formata(), fmt("%44.0f", -2.25));
  // With two outputs, positions 0, 3 and -1 lie outside 1..2 and abc is no position at all; each
  // reads 0.
  for (const char *q : {"0", "3", "-1", "abc"}) {
    x->setgrandeza(q);
    EXPECT_EQ(x->valor(), 0) << q;
  }
}

TEST_F(Vivo, SeletorDoDisjuntor)
{
  SLCT *sl = comando<SLCT>(dj);
  sl->setstt("STAT");
  PICT *aberto = new PICT("ABERTO", PICT_ANCORADA);
  (new CIRCLE(aberto, "C"))->raio = 10;
  PICT *fechado = new PICT("FECHADO", PICT_ANCORADA);
  RECTANG *r = new RECTANG(fechado, "R");
  r->x(1) = -10;
  r->y(1) = -10;
  r->x(2) = 10;
  r->y(2) = 10;
  PICT *P = dj->pict();
  // Scale and layer are set before addsinal, which passes the position, scale and layer of the
  // selector's picture on to each figure, as checked below.
  P->setescala(2);
  P->setlayer(5);
  sl->addsinal(0, 1, aberto);
  sl->addsinal(1, 2, fechado);
  EXPECT_EQ(aberto->x(), 1000);
  EXPECT_EQ(aberto->escala(), 2);
  EXPECT_EQ(aberto->layer(), 5);
  // Nothing is chosen until the first frame, so there is no current figure, no hit and a zero
  // extent.
  EXPECT_EQ(sl->atual(), nullptr);
  EXPECT_EQ(sl->toca(1000, 1000, 5), 0);
  EXPECT_EQ(sl->xmin(), 0);

  s->canvas()->desenha();
  // The closed switch reads 1, which falls in [1, 2). The square's 10 units are doubled by the
  // scale: 1000 - 20 = 980 and 1000 + 20 = 1020.
  EXPECT_EQ(vista.so({"retangulo", "circulo"}), std::vector<std::string>{"retangulo 980 980 1020 1020"});
  EXPECT_EQ(sl->atual(), fechado);
  EXPECT_EQ(sl->xmin(), 980);
  // A hit on the figure answers with the selector's own picture. The figures are not on the
  // canvas, which is why it counts one picture and fechado has no canvas.
  EXPECT_EQ(s->canvas()->buscapict(1015, 1015, 0), P);
  EXPECT_EQ(s->canvas()->maxpict(), 1);
  EXPECT_EQ(fechado->canvas(), nullptr);

  dj->state()->abre(0, -1);
  vista.log.clear();
  // The figures were placed at (1000, 1000) when added; the circle at (500, 500) shows that the
  // position is passed on again when drawing.
  P->move(500, 500);
  s->canvas()->selpict(P);
  s->canvas()->desenha();
  EXPECT_EQ(vista.so({"retangulo", "circulo", "caneta"}),
            (std::vector<std::string>{"caneta 1 1 1 100", "circulo 500 500 20"}));
  EXPECT_EQ(sl->atual(), aberto);
  // The selection belongs to P; the figure drawn for it is not left marked.
  EXPECT_FALSE(aberto->selecionada());
}

TEST_F(Vivo, SeletorComFaixasSobrepostasELimites)
{
  MODEL *m = new MODEL("CARGA#t", nullptr);
  m->addblc(new Passiva, 0);
  Fonte *f = new Fonte({{"NIVEL", 7}});
  m->addblc(f, 0);
  carga->setmodel(m);
  SLCT *sl = comando<SLCT>(carga);
  sl->setstt("NIVEL");
  PICT *a = new PICT("A", PICT_ANCORADA);
  (new CIRCLE(a, "C"))->raio = 10;
  PICT *b = new PICT("B", PICT_ANCORADA);
  (new CIRCLE(b, "C"))->raio = 20;
  sl->addsinal(0, 10, a);
  sl->addsinal(5, 20, b);
  s->canvas()->desenha();
  // 7 lies in both [0, 10) and [5, 20), so both figures are drawn in the order they were added and
  // the last match becomes the current one.
  EXPECT_EQ(vista.so({"circulo"}),
            (std::vector<std::string>{"circulo 1000 1000 10", "circulo 1000 1000 20"}));
  EXPECT_EQ(sl->atual(), b);
  EXPECT_EQ(sl->toca(1015, 1000, 0), 1); // the second, larger one
  // vmax excluded, vmin included.
  f->out(1)->v = 10;
  vista.log.clear();
  s->canvas()->desenha();
  EXPECT_EQ(vista.so({"circulo"}), std::vector<std::string>{"circulo 1000 1000 20"});
  // No match: nothing drawn, the current picture stays.
  f->out(1)->v = 25;
  vista.log.clear();
  s->canvas()->desenha();
  EXPECT_TRUE(vista.so({"circulo"}).empty());
  EXPECT_EQ(sl->atual(), b);
}

TEST_F(Vivo, SeletorDoReleEDoMedidor)
{
  auto *rele = new Generico("R", "RELE", "RELE");
  // A generic device is given its state explicitly here; the cast to STATErel further down relies
  // on this type.
  rele->setstate(new STATErel(nullptr));
  s->adddevice(rele);
  SLCT *sl = comando<SLCT>(rele);
  sl->setstt("STAT");
  PICT *figs[3];
  for (int i = 0; i < 3; ++i) {
    figs[i] = new PICT("F", PICT_ANCORADA);
    // The ranges are [1, 2), [2, 3) and [3, 4): the relay reads 1 at rest, 2 after sensibiliza and
    // 3 after opera.
    sl->addsinal(i + 1, i + 2, figs[i]);
  }
  STATErel *st = static_cast<STATErel *>(rele->state());
  s->canvas()->desenha();
  EXPECT_EQ(sl->atual(), figs[0]);
  st->sensibiliza(-1);
  s->canvas()->desenha();
  EXPECT_EQ(sl->atual(), figs[1]);
  st->opera(-1);
  s->canvas()->desenha();
  EXPECT_EQ(sl->atual(), figs[2]);
  // The text shows 0 for a relay.
  EXPECT_EQ(disp(rele, "STAT")->valor(), 0);

  // On a meter the selector always reads 0.
  auto *med = new Generico("M", "MEDIDOR", "VOLT");
  s->adddevice(med);
  SLCT *sm = comando<SLCT>(med);
  sm->setstt("V");
  PICT *zero = new PICT("Z", PICT_ANCORADA);
  // The range [0, 0.5) catches a reading of 0; a voltage near 1 would match nothing and leave
  // atual() null.
  sm->addsinal(0, 0.5, zero);
  s->canvas()->desenha();
  EXPECT_EQ(sm->atual(), zero);
}

TEST_F(Vivo, MedidorPeloModoDoCanvas)
{
  auto *v = new VOLT("V", 1, 0);
  s->addmedidorno(v, 1);
  v->setscada(0.97);
  b1->barra()->state()->settensao(tens(1.02, 0));
  DISP *x = disp(v, "V");
  EXPECT_EQ(mostra(x), "1.02");
  // Mode 2 shows the value given to setscada and mode 3 the difference, 1.02 - 0.97 = 0.05. Mode 4
  // shows 0 for this meter.
  s->canvas()->setmodomedidor(2);
  EXPECT_EQ(mostra(x), "0.97");
  s->canvas()->setmodomedidor(3);
  EXPECT_NEAR(x->valor(), 0.05, 1e-12);
  s->canvas()->setmodomedidor(4);
  EXPECT_EQ(mostra(x), "0.00");
  // Off the canvas: the present value.
  s->canvas()->delpict(v->pict());
  EXPECT_NEAR(x->valor(), 1.02, 1e-12);

  // A switch-state meter shows the switch's state.
  auto *st = new STAT("ST");
  s->addmedidordevice(st, dj, 0);
  // The mode belongs to the canvas and outlives the first meter, so it has to leave 4 before the
  // next reading.
  s->canvas()->setmodomedidor(1);
  DISP *y = disp(st, "STAT");
  EXPECT_EQ(mostra(y), "ON");
  dj->state()->abre(0, -1);
  EXPECT_EQ(mostra(y), "OFF");
}

// Merging substations carries every picture to the absorbing canvas, meters' included.
TEST(Fusao, PictsSeguemOsDispositivos)
{
  SEE see("s");
  SUBEST *a = see.area()->addsubest(new SUBEST(1, "A"));
  SUBEST *b = see.area()->addsubest(new SUBEST(2, "B"));
  a->addbarmto(new BARMTO(1, "B1", 138.0, 1));
  BARMTO *b5 = b->addbarmto(new BARMTO(5, "B5", 138.0, 1));
  auto *v = new VOLT("V", 1, 0);
  b->addmedidorno(v, 5);
  b5->setpict(new PICT("BARRA", PICT_ANCORADA));
  v->setpict(new PICT("MED", PICT_ANCORADA));
  // Fixes the starting point: the meter's picture is on the absorbed canvas, so finding it on the
  // other one later proves that it moved.
  ASSERT_EQ(v->pict()->canvas(), b->canvas());
  ASSERT_TRUE(a->fundesubest(b));
  EXPECT_EQ(b5->pict()->canvas(), a->canvas());
  EXPECT_EQ(v->pict()->canvas(), a->canvas());
  // One picture from the busbar section and one from the meter; the absorbing substation had none
  // of its own.
  EXPECT_EQ(a->canvas()->maxpict(), 2);
}
