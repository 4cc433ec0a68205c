// Text commands: font fitting, the size test, hit test, and names of the owners.
#include "vista.h"

#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <gtest/gtest.h>

namespace
{

// 1000 x 1000 pixels over 0..2000: two world units a pixel.
struct Textos : ::testing::Test {
  CANVAS canvas{nullptr, "CONTAINER"};
  Vista vista;
  PICT p{"P", PICT_LIVRE};
  Textos()
  {
    canvas.adddisplay(&vista);
    canvas.addpict(&p);
  }
  // A zero cx or cy means no box on that axis. The constructor hangs the command on p, so the
  // tests reach it as p.cmmd(1) and remove it with p.delcmmd.
  template <class T = TXT> T *texto(const char *t, float cx = 0, float cy = 0)
  {
    T *x = new T(&p, "T");
    x->x(1) = 500;
    x->y(1) = 500;
    x->settexto(t);
    x->caixax = cx;
    x->caixay = cy;
    return x;
  }
  // The window's width, centred on the text: zoom.
  void largura(float w) { vista.setjanela(500 - w / 2, 500 + w / 2, 500 - w / 2, 500 + w / 2); }
  // The log is cleared first, so the result holds this frame alone. Pen, brush and font calls are
  // filtered out of the result but stay in vista.log for a later so().
  std::vector<std::string> desenha()
  {
    vista.log.clear();
    canvas.desenha();
    return vista.so({"texto", "retangulo", "linha"});
  }
};

} // namespace

TEST_F(Textos, TextoNovoEUmBrancoNoTamanho8)
{
  TXT *t = new TXT(&p, "T");
  EXPECT_STREQ(t->texto(), " ");
  t->x(1) = 500;
  t->y(1) = 500;
  // One character of size 8 is 8 x 16 pixels, or 16 x 32 units. Centred on (500, 500), its left is
  // 500 - 8 = 492 and its top 500 + 16 = 516.
  EXPECT_EQ(desenha(), std::vector<std::string>{"texto 492 516 ' '"});
  EXPECT_EQ(vista.so({"caneta", "pincel", "fonte"}),
            (std::vector<std::string>{"caneta 1 1 8 1", "pincel 2 7", "fonte 2 1 8 1"}));
  EXPECT_EQ(t->tamanho(), 8);
}

TEST_F(Textos, CaixaSoDeLarguraSoDiminui)
{
  TXT *t = texto("ABCD", 80);
  desenha();
  EXPECT_EQ(t->tamanho(), 8); // 64 units wide
  largura(4000);
  desenha();
  EXPECT_EQ(t->tamanho(), 5); // 4 x 5 pixels of 4 units
  // The box is 40 pixels wide again and size 8 would fit, but a box with no height does not let
  // the text grow back.
  largura(2000);
  desenha();
  EXPECT_EQ(t->tamanho(), 5);
  // At 100 units a pixel the box is 0.8 pixel wide. No size fits, so the fitting stops at 1.
  largura(100000);
  desenha();
  EXPECT_EQ(t->tamanho(), 1);
}

TEST_F(Textos, CaixaNosDoisEixosCresceEDiminui)
{
  TXT *t = texto("ABCD", 80, 40);
  // The box is 40 x 20 pixels. Size 10 gives 4 x 10 = 40 across and 2 x 10 = 20 up, filling both
  // axes, so the starting size 8 grows.
  EXPECT_EQ(desenha(), std::vector<std::string>{"texto 460 520 'ABCD'"});
  EXPECT_EQ(t->tamanho(), 10);
  largura(1000);
  desenha();
  EXPECT_EQ(t->tamanho(), 20);
  largura(2000);
  desenha();
  EXPECT_EQ(t->tamanho(), 10);
  // A box scales with an anchored picture.
  PICT a("A", PICT_ANCORADA);
  a.move(500, 500);
  a.setescala(2);
  canvas.addpict(&a);
  TXT *u = new TXT(&a, "U");
  u->settexto("ABCD");
  u->caixax = 40;
  u->caixay = 20;
  desenha();
  EXPECT_EQ(u->tamanho(), 10);
}

TEST_F(Textos, CaixaPequenaViraContornoOuSome)
{
  // Size 1 would take 4 x 2 pixels and fit, so the outline is chosen because the box is small, not
  // because the text overflows.
  texto("ABCD", 16, 4); // 8 x 2 pixels
  EXPECT_EQ(desenha(), std::vector<std::string>{"retangulo 492 502 508 498"});
  EXPECT_EQ(vista.so({"caneta", "pincel"}), (std::vector<std::string>{"caneta 1 1 1 1", "pincel 2 7"}));
  // Each case removes its command first; otherwise the next frame would also draw the earlier box.
  p.delcmmd(p.cmmd(1));
  texto("ABCD", 16, 0.4f)->y(1) = 501; // 8 x 0 pixels: a line
  EXPECT_EQ(desenha(), std::vector<std::string>{"linha 492 501 508 501"});
  p.delcmmd(p.cmmd(1));
  texto("ABCD", 10, 2); // 5 x 1 pixels
  EXPECT_TRUE(desenha().empty());
  p.delcmmd(p.cmmd(1));
  // Without a box it is always text.
  texto("A");
  largura(1e6f);
  EXPECT_EQ(desenha().size(), 1u);
}

TEST_F(Textos, EscondidoNaoEDesenhadoNemTocado)
{
  TXT *t = texto("ABC", 20, 20);
  t->visbl = 0;
  EXPECT_TRUE(desenha().empty());
  // A tolerance of 10 at the very centre still misses: hiding is decided before distance.
  EXPECT_EQ(t->toca(500, 500, 10), 0);
  t->visbl = 1;
  // The box reaches 500 + 10 = 510 on both axes and its edge counts as inside.
  EXPECT_EQ(t->toca(510, 510, 0), 1);
  EXPECT_EQ(t->toca(510.5f, 510, 0), 0);
}

TEST_F(Textos, SemCaixaTocaSoNoPontoAntesDeDesenhar)
{
  TXT *t = texto("ABC");
  EXPECT_EQ(t->toca(500, 500, 10), 1);
  // With nothing measured yet the extent is zero, and the tolerance does not widen it.
  EXPECT_EQ(t->toca(500.5f, 500, 10), 0);
  desenha(); // 48 x 32 units measured
  EXPECT_EQ(t->largmedida(), 48);
  // Half of 48 x 32 is 24 x 16, so this is one corner of the measured text and (476, 484) below is
  // the opposite one.
  EXPECT_EQ(t->toca(524, 516, 0), 1);
  EXPECT_EQ(canvas.buscapict(476, 484, 0), &p);
}

TEST_F(Textos, TextoVazioAjustaETermina)
{
  NAME *n = texto<NAME>(" \t ", 80, 40);
  EXPECT_STREQ(n->texto(), "");
  desenha();
  // An empty text has no width to limit it; the 40 units are 20 pixels, which is 2 x 10.
  EXPECT_EQ(n->tamanho(), 10); // by the height alone
  // Even a view that measures nothing ends the fitting.
  vista.altchar = 0;
  // With both measures zero no size ever exceeds the box, so growth needs a bound of its own.
  vista.largchar = 0;
  EXPECT_EQ(desenha().size(), 1u);
}

TEST(Nomes, TextoDoDono)
{
  CANVAS c(nullptr, "CONTAINER");
  Vista v;
  c.adddisplay(&v);
  PICT p("P", PICT_LIVRE);
  c.addpict(&p);
  NAME *n = new NAME(&p, "N");
  n->x(1) = n->y(1) = 100;
  // The text is refreshed by the drawing, not by setowner, hence the frame in between. The owner
  // travels as void *, so callers must first cast to the base class that the kind string names; a
  // derived pointer could have another address.
  auto mostra = [&](void *dono, const char *tipo) {
    p.setowner(dono, tipo);
    c.desenha();
    return std::string(n->texto());
  };
  BARMTO b(1, "B1", 138, 1);
  EXPECT_EQ(mostra(static_cast<DEVICE *>(&b), "DEVICE"), "B1");
  b.setdscr("  Barra Norte ");
  EXPECT_EQ(mostra(static_cast<DEVICE *>(&b), "DEVICE"), "Barra Norte");
  CARGA carga("C1", 0, 1);
  EXPECT_EQ(mostra(static_cast<DEVICE *>(&carga), "DEVICE"), "C1");
  NO no(42);
  EXPECT_EQ(mostra(&no, "NO"), "42");
  SUBEST s(7, "SE7");
  EXPECT_EQ(mostra(static_cast<CONTAINER *>(&s), "CONTAINER"), "SE7");
  s.setdscr("Subestacao Sete");
  EXPECT_EQ(mostra(static_cast<CONTAINER *>(&s), "CONTAINER"), "Subestacao Sete");
  GRP g("G", nullptr);
  EXPECT_EQ(mostra(static_cast<BLC *>(&g), "BLC"), "G");
  n->settexto("fixo");
  // An unknown kind leaves the text as it was set.
  EXPECT_EQ(mostra(&no, "OUTRO"), "fixo");
  // Hidden or off the canvas: not refreshed.
  n->visbl = 0;
  EXPECT_EQ(mostra(&no, "NO"), "fixo");
}

TEST(Nomes, PictDoDispositivoVaiParaOCanvasDaSubestacao)
{
  SUBEST s(1, "SE1");
  ASSERT_NE(s.canvas(), nullptr);
  BARMTO *b = s.addbarmto(new BARMTO(1, "B1", 138, 1));
  PICT *p = new PICT("BARRA", PICT_ANCORADA);
  p->move(100, 100);
  NAME *n = new NAME(p, "N");
  n->caixax = 100;
  // The picture is not added to a canvas by hand: giving it to a device of the substation puts it
  // there and makes the device its owner.
  b->setpict(p);
  EXPECT_EQ(p->canvas(), s.canvas());
  EXPECT_STREQ(p->ownerkind(), "DEVICE");
  Vista v;
  s.canvas()->adddisplay(&v);
  s.canvas()->desenha();
  EXPECT_STREQ(n->texto(), "B1");
  EXPECT_EQ(v.so({"texto"}).size(), 1u);
  EXPECT_EQ(p->cor(), 10);
}
