// Canvas, layers and the view's world-to-screen mapping.
#include "vista.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// Reads the layers by position, counted from 1, so comparing the result with a list checks the
// order as well as the set of ids.
std::vector<int> ids(const CANVAS &c)
{
  std::vector<int> r;
  for (int i = 1; i <= c.maxlayer(); ++i)
    r.push_back(c.layerpos(i)->id());
  return r;
}

// Lists the pictures in drawing order. The map picture set by setframe is not counted by maxpict,
// so it does not appear here.
std::vector<PICT *> picts(const CANVAS &c)
{
  std::vector<PICT *> r;
  for (int i = 1; i <= c.maxpict(); ++i)
    r.push_back(c.pict(i));
  return r;
}

// A free picture holding one rectangle between two corners.
PICT *caixa(float x1, float y1, float x2, float y2)
{
  // The caller receives a raw pointer and must settle its ownership: the tests either hold it in a
  // unique_ptr or hand it to setframe, after which the canvas deletes it.
  PICT *p = new PICT("P", PICT_LIVRE);
  RECTANG *r = new RECTANG(p, "R");
  r->x(1) = x1;
  r->y(1) = y1;
  r->x(2) = x2;
  r->y(2) = y2;
  return p;
}

} // namespace

TEST(Display, MapeamentoTruncaEInverteAsLinhas)
{
  CANVAS c(nullptr, "CONTAINER");
  // The view is 1000 by 500 pixels and takes over the canvas's range of 0 to 2000 on both axes, so
  // a pixel covers 2 world units across and 4 down.
  Vista v(1000, 500);
  c.adddisplay(&v);
  EXPECT_EQ(v.xmin(), 0);
  EXPECT_EQ(v.xmax(), 2000);
  EXPECT_EQ(v.ymin(), 0);
  EXPECT_EQ(v.ymax(), 2000);
  // 999.9 * 1000 / 2000 is 499.95, which is cut to 499 and not rounded to 500.
  EXPECT_EQ(v.xtela(999.9), 499);
  EXPECT_EQ(v.xtela(2000), 1000);
  // Screen rows grow downwards while world y grows upwards, so the highest y lands on row 0 and y
  // = 0 on row 500. ymundo undoes the same inversion.
  EXPECT_EQ(v.ytela(2000), 0);
  EXPECT_EQ(v.ytela(0), 500);
  EXPECT_EQ(v.ytela(1000), 250);
  EXPECT_DOUBLE_EQ(v.ymundo(0), 2000);
  EXPECT_DOUBLE_EQ(v.ymundo(500), 0);
  EXPECT_DOUBLE_EQ(v.xmundo(250), 500);
  // Truncation toward zero left of the window.
  EXPECT_EQ(v.xtela(-1.5), 0);
  // The exact position is -1.5, which truncates to -1; rounding down would give -2.
  EXPECT_EQ(v.xtela(-3), -1);
  // Deep zoom: a far point stays a number that can be subtracted.
  v.setjanela(0, 1e-6f, 0, 1e-6f);
  // The unclipped position would be about 2e12, beyond a 32-bit int. Limiting it to 1e9 on either
  // side keeps even the difference of two opposite extremes, 2e9, below the int maximum of
  // 2147483647.
  EXPECT_EQ(v.xtela(2000), 1000000000);
  EXPECT_EQ(v.ytela(2000) - v.ytela(-2000), -2000000000);
}

TEST(Display, JanelaRecusaFaixaInvertidaOuVaziaPorEixo)
{
  CANVAS c(nullptr, "GRP");
  Vista v;
  c.adddisplay(&v);
  // Each axis is judged separately: the inverted x range is refused and the old one kept, while
  // the valid y range of the same call takes effect.
  v.setjanela(10, 5, 0, 100);
  EXPECT_EQ(v.xmin(), 0);
  EXPECT_EQ(v.xmax(), 2000);
  EXPECT_EQ(v.ymin(), 0);
  EXPECT_EQ(v.ymax(), 100);
  // Limits that are equal are refused as well, since the mapping divides by the width of the
  // range.
  v.setjanela(5, 5, 7, 7);
  EXPECT_EQ(v.xmax(), 2000);
  EXPECT_EQ(v.ymax(), 100);
}

TEST(Display, RolagemECentro)
{
  CANVAS c(nullptr, "GRP");
  Vista v;
  c.adddisplay(&v);
  // Scrolling is relative and in world units: the offsets -100, 0 and 300 add up, so ymin goes to
  // -100, stays there and ends at 200, with the height of 2000 unchanged.
  v.rolay(-100);
  EXPECT_EQ(v.ymin(), -100);
  EXPECT_EQ(v.ymax(), 1900);
  v.rolay(0);
  EXPECT_EQ(v.ymin(), -100);
  v.rolay(300);
  EXPECT_EQ(v.ymin(), 200);
  EXPECT_EQ(v.ymax(), 2200);
  v.rolax(50);
  EXPECT_EQ(v.xmin(), 50);
  EXPECT_EQ(v.xmax(), 2050);
  v.rolax(-60);
  EXPECT_EQ(v.xmin(), -10);
  EXPECT_EQ(v.xmax(), 1990);
  v.setjanela(0, 100, 0, 50);
  // Centring keeps the window's size: 100 by 50 around (500, 500) gives 450 to 550 and 475 to 525.
  v.centra(500, 500);
  EXPECT_EQ(v.xmin(), 450);
  EXPECT_EQ(v.xmax(), 550);
  EXPECT_EQ(v.ymin(), 475);
  EXPECT_EQ(v.ymax(), 525);
  v.janelatotal();
  EXPECT_EQ(v.xmax(), 2000);
  EXPECT_EQ(v.ymin(), 0);

  // Without a canvas nothing moves.
  Vista solta;
  solta.setjanela(0, 10, 0, 10);
  solta.rolay(-5);
  solta.rolax(5);
  solta.centra(100, 100);
  // Had the calls taken effect, ymin would no longer be 0 after the scroll, and centring a window
  // 10 wide on 100 would have put xmin at 95.
  EXPECT_EQ(solta.xmin(), 0);
  EXPECT_EQ(solta.ymin(), 0);
  EXPECT_EQ(solta.ymax(), 10);
}

TEST(Display, BordaDaJanelaEstaDentro)
{
  CANVAS c(nullptr, "GRP");
  Vista v;
  c.adddisplay(&v);
  EXPECT_EQ(v.fora(0, 0), 0);
  EXPECT_EQ(v.fora(2000, 2000), 0);
  EXPECT_EQ(v.fora(2000.5f, 10), 1);
  EXPECT_EQ(v.fora(10, -0.5f), 1);
}

TEST(Layers, ReservadosPorTipoDeCanvas)
{
  CANVAS c(nullptr, "CONTAINER");
  // A "CONTAINER" canvas is born with three layers, and the two reserved ones, 900 and 910, start
  // hidden. A "GRP" canvas has layer 0 alone.
  EXPECT_EQ(ids(c), (std::vector<int>{0, 900, 910}));
  EXPECT_STREQ(c.layerpos(1)->name(), "SEM LAYER");
  EXPECT_STREQ(c.layerpos(2)->name(), "MEDICAO");
  EXPECT_STREQ(c.layerpos(3)->name(), "PROTECAO");
  EXPECT_EQ(c.layerpos(1)->visivel(), 1);
  EXPECT_EQ(c.layerpos(2)->visivel(), 0);
  EXPECT_EQ(c.layerpos(3)->visivel(), 0);
  EXPECT_EQ(c.xmin(), 0);
  EXPECT_EQ(c.xmax(), 2000);
  EXPECT_EQ(c.ymin(), 0);
  EXPECT_EQ(c.ymax(), 2000);
  EXPECT_EQ(c.modomedidor(), 1);

  CANVAS g(nullptr, "GRP");
  EXPECT_EQ(ids(g), (std::vector<int>{0}));

  // Layer 0 stays visible.
  c.layerpos(1)->setvisivel(0);
  // Hiding layer 0 is ignored. It is also the fallback for unknown ids, so hiding it would make
  // those pictures impossible to hit.
  EXPECT_EQ(c.layerpos(1)->visivel(), 1);
}

TEST(Layers, AdicionadosAntesDosReservadosDeMedicaoEProtecao)
{
  CANVAS c(nullptr, "CONTAINER");
  EXPECT_NE(c.addlayer(new LAYER(5, "L5")), nullptr);
  EXPECT_NE(c.addlayer(new LAYER(7, nullptr)), nullptr);
  EXPECT_EQ(ids(c), (std::vector<int>{0, 5, 7, 900, 910}));
  EXPECT_STREQ(c.layer(7)->name(), "");

  for (int id : {0, 900, 910}) {
    // The refused layer lives on the stack, so a refusal must leave ownership with the caller;
    // accepted layers come from new and are not deleted by the test.
    LAYER recusado(id, "X");
    EXPECT_EQ(c.addlayer(&recusado), nullptr);
  }
  EXPECT_EQ(c.addlayer(nullptr), nullptr);
  EXPECT_EQ(ids(c), (std::vector<int>{0, 5, 7, 900, 910}));

  // The two insertions moved layer 900 from position 2 to 4. Positions shift when layers are
  // added, so code that keeps a reference to a layer should use its id.
  EXPECT_EQ(c.layer(900), c.layerpos(4));
  // Id 0 and unknown ids fall under the first layer.
  EXPECT_EQ(c.layer(0), c.layerpos(1));
  EXPECT_EQ(c.layer(42), c.layerpos(1));
}

TEST(Layers, NoCanvasDeGrupoOLayerZeroContinuaPrimeiro)
{
  CANVAS g(nullptr, "GRP");
  g.addlayer(new LAYER(5, "L5"));
  g.addlayer(new LAYER(7, "L7"));
  // With no layers 900 and 910 to stay ahead of, new layers go to the end. Layer 0 must stay first
  // because the fallback for unknown ids takes the first position.
  EXPECT_EQ(ids(g), (std::vector<int>{0, 5, 7}));
  EXPECT_EQ(g.layer(0)->id(), 0);
}

TEST(Canvas, LayerInvisivelEscondeDoToqueMasNaoDoDesenho)
{
  CANVAS c(nullptr, "CONTAINER");
  Vista v;
  c.adddisplay(&v);
  std::unique_ptr<PICT> med(caixa(10, 10, 20, 20));
  med->setlayer(900);
  c.addpict(med.get());
  c.desenha();
  // Layer 900 is still hidden here, yet the rectangle is drawn; visibility of the layer is
  // consulted by buscapict only after this point.
  EXPECT_EQ(v.so({"retangulo"}).size(), 1u);
  EXPECT_EQ(c.buscapict(15, 15, 5), nullptr);
  c.layer(900)->setvisivel(1);
  EXPECT_EQ(c.buscapict(15, 15, 5), med.get());

  // An id that names no layer falls under layer 0 and can be hit.
  std::unique_ptr<PICT> orfa(caixa(100, 100, 120, 120));
  orfa->setlayer(333);
  c.addpict(orfa.get());
  EXPECT_EQ(c.buscapict(110, 110, 0), orfa.get());
  EXPECT_EQ(c.buscapict(500, 500, 5), nullptr);
}

TEST(Canvas, ToqueDevolveOPrimeiroNaOrdemDaLista)
{
  CANVAS c(nullptr, "GRP");
  std::unique_ptr<PICT> a(caixa(0, 0, 10, 10)), b(caixa(5, 5, 15, 15));
  c.addpict(a.get());
  c.addpict(b.get());
  // (7, 7) lies in both boxes and the earlier picture in the list wins, although the later one is
  // drawn over it. (12, 12) lies only in the second.
  EXPECT_EQ(c.buscapict(7, 7, 0), a.get());
  EXPECT_EQ(c.buscapict(12, 12, 0), b.get());
  // The map picture is never hit.
  c.setframe(caixa(0, 0, 100, 100));
  EXPECT_EQ(c.buscapict(50, 50, 0), nullptr);
}

TEST(Canvas, Selecao)
{
  CANVAS c(nullptr, "GRP"), outro(nullptr, "GRP");
  std::unique_ptr<PICT> a(caixa(0, 0, 1, 1)), b(caixa(0, 0, 1, 1)), fora(caixa(0, 0, 1, 1));
  c.addpict(a.get());
  c.addpict(b.get());
  EXPECT_EQ(c.selpict(a.get()), a.get());
  // selpict returns the picture only when it changes the selection: one already selected, or one
  // that is not on this canvas, gives null.
  EXPECT_EQ(c.selpict(a.get()), nullptr);
  EXPECT_EQ(c.selpict(fora.get()), nullptr);
  EXPECT_EQ(c.selpict(b.get()), b.get());
  EXPECT_TRUE(a->selecionada());
  EXPECT_EQ(c.maxsel(), 2);
  EXPECT_EQ(c.deselpict(a.get()), a.get());
  EXPECT_EQ(c.deselpict(a.get()), nullptr);
  EXPECT_FALSE(a->selecionada());
  // Removing the first entry closes the gap, so the other selected picture moves to position 1.
  EXPECT_EQ(c.sel(1), b.get());
  c.limpaselecao();
  EXPECT_EQ(c.maxsel(), 0);
  EXPECT_FALSE(b->selecionada());

  // Moving to the same canvas fails but has unselected the picture already.
  c.selpict(a.get());
  EXPECT_EQ(c.movepict(a.get(), &c), 0);
  EXPECT_FALSE(a->selecionada());
  EXPECT_EQ(c.movepict(nullptr, &outro), 0);
  EXPECT_EQ(c.movepict(a.get(), nullptr), 0);
  EXPECT_EQ(c.movepict(a.get(), &outro), 1);
  EXPECT_EQ(a->canvas(), &outro);
  EXPECT_EQ(picts(c), std::vector<PICT *>{b.get()});
  EXPECT_EQ(picts(outro), std::vector<PICT *>{a.get()});
}

TEST(Canvas, AdicionarERetirarPicts)
{
  CANVAS c(nullptr, "GRP"), outro(nullptr, "GRP");
  EXPECT_EQ(c.addpict(nullptr), nullptr);
  EXPECT_FALSE(c.delpict(nullptr));
  std::vector<std::unique_ptr<PICT>> ps;
  for (int i = 0; i < 40; ++i) {
    ps.emplace_back(caixa(0, 0, 1, 1));
    c.addpict(ps.back().get());
  }
  // Removals from the front and the middle keep the drawing order of the others.
  std::vector<PICT *> esperado;
  for (int i = 0; i < 40; ++i)
    if (i % 3 != 0) {
      esperado.push_back(ps[i].get());
    }
  for (int i = 0; i < 40; i += 3) {
    // delpict detaches without deleting: the object stays alive with its unique_ptr and only its
    // canvas pointer is cleared.
    EXPECT_TRUE(c.delpict(ps[i].get()));
    EXPECT_EQ(ps[i]->canvas(), nullptr);
  }
  EXPECT_FALSE(c.delpict(ps[0].get()));
  EXPECT_EQ(picts(c), esperado);
  // A picture added again is listed once; a picture of another canvas leaves it first.
  c.addpict(ps[1].get());
  EXPECT_EQ(c.maxpict(), (int)esperado.size());
  outro.addpict(ps[1].get());
  EXPECT_EQ(c.maxpict(), (int)esperado.size() - 1);
  EXPECT_EQ(ps[1]->canvas(), &outro);
  // Deleting a picture takes it off its canvas.
  ps[2].reset();
  EXPECT_EQ(c.maxpict(), (int)esperado.size() - 2);
  // Picture 0 and 3 were removed in the loop, 1 moved to the other canvas and 2 was destroyed, so
  // 4 is now first.
  EXPECT_EQ(c.pict(1), ps[4].get());
}

TEST(Canvas, DesenhoPercorreVistasNaOrdem)
{
  CANVAS c(nullptr, "CONTAINER");
  Vista v1, v2, bloqueada;
  bloqueada.trava = 1;
  c.adddisplay(&v1);
  c.adddisplay(&bloqueada);
  c.adddisplay(&v2);
  // A lambda without captures cannot use the local vector, but it can use a static pointer, so the
  // hooks reach the vector through this one.
  static std::vector<std::string> *hooks;
  std::vector<std::string> chamadas;
  hooks = &chamadas;
  c.sethooks([] { hooks->push_back("antes"); }, [] { hooks->push_back("depois"); });
  c.setframe(caixa(0, 0, 2000, 2000));
  std::unique_ptr<PICT> a(caixa(10, 10, 40, 40)), b(caixa(50, 50, 90, 90));
  c.addpict(a.get());
  c.addpict(b.get());
  c.desenha();
  // The map picture comes right after the clearing, hence beneath the others, which follow in list
  // order. The locked view gets no calls, and the hooks run once around each of the two views
  // drawn.
  for (Vista *v : {&v1, &v2})
    EXPECT_EQ(v->so({"limpa", "retangulo", "mostra"}),
              (std::vector<std::string>{"limpa 0", "retangulo 0 0 2000 2000", "retangulo 10 10 40 40",
                                        "retangulo 50 50 90 90", "mostra"}));
  EXPECT_TRUE(bloqueada.log.empty());
  EXPECT_EQ(chamadas, (std::vector<std::string>{"antes", "depois", "antes", "depois"}));
  // Each command sets its pen first.
  EXPECT_EQ(v1.log[1], "caneta 1 1 1 7");
}

TEST(Canvas, VistasSobrevivemAoCanvasEViceVersa)
{
  Vista v;
  std::unique_ptr<PICT> p(caixa(0, 0, 1, 1));
  {
    // The canvas dies before its view and its picture, so its destructor must clear their pointers
    // back to it and the selection mark.
    auto c = std::make_unique<CANVAS>(nullptr, "CONTAINER");
    c->adddisplay(&v);
    EXPECT_EQ(v.canvas(), c.get());
    c->addpict(p.get());
    c->selpict(p.get());
  }
  EXPECT_EQ(v.canvas(), nullptr);
  EXPECT_EQ(p->canvas(), nullptr);
  EXPECT_FALSE(p->selecionada());

  CANVAS c(nullptr, "GRP"), d(nullptr, "GRP");
  {
    Vista w;
    c.adddisplay(&w);
    c.adddisplay(&w);
    EXPECT_EQ(c.maxdisplay(), 1);
    // A view lives in one canvas at a time.
    d.adddisplay(&w);
    EXPECT_EQ(c.maxdisplay(), 0);
    EXPECT_EQ(d.maxdisplay(), 1);
  }
  // The view was destroyed at the end of the block and removed itself from its canvas, which would
  // otherwise keep a dangling pointer.
  EXPECT_EQ(d.maxdisplay(), 0);
  EXPECT_FALSE(d.deldisplay(&v));
}

TEST(Canvas, MapaSubstituidoEApagado)
{
  CANVAS c(nullptr, "GRP");
  PICT *m1 = caixa(0, 0, 1, 1);
  // From here on the canvas owns the picture, so the test keeps a raw pointer; a unique_ptr would
  // delete it a second time.
  c.setframe(m1);
  EXPECT_EQ(m1->canvas(), &c);
  EXPECT_EQ(c.maxpict(), 0);
  PICT *m2 = caixa(0, 0, 2, 2);
  c.setframe(m2); // deletes m1
  EXPECT_EQ(c.frame(), m2);
  c.setframe(nullptr);
  EXPECT_EQ(c.frame(), nullptr);
}
