// Pictures: placement, command order, colours, visibility.
#include "vista.h"

#include "see/nvdevcs.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

LINE *linha(PICT *p, float x1, float y1, float x2, float y2)
{
  LINE *l = new LINE(p, "L");
  l->x(1) = x1;
  l->y(1) = y1;
  l->x(2) = x2;
  l->y(2) = y2;
  return l;
}

// The corners are kept as given. Each call puts the new rectangle ahead of earlier ones in its
// picture, which the expected drawing logs depend on.
RECTANG *retangulo(PICT *p, float x1, float y1, float x2, float y2)
{
  RECTANG *r = new RECTANG(p, "R");
  r->x(1) = x1;
  r->y(1) = y1;
  r->x(2) = x2;
  r->y(2) = y2;
  return r;
}

struct Desenho : ::testing::Test {
  CANVAS canvas{nullptr, "CONTAINER"};
  Vista vista;
  Desenho() { canvas.adddisplay(&vista); }
};

} // namespace

TEST(Pict, NovaEAncoradaSemComandos)
{
  PICT p("SIMB", PICT_ANCORADA);
  EXPECT_STREQ(p.name(), "SIMB");
  EXPECT_STREQ(p.libname(), "USERS");
  EXPECT_STREQ(p.ownerkind(), "NULL");
  EXPECT_EQ(p.x(), 0);
  EXPECT_EQ(p.y(), 0);
  p.move(30, 40);
  // A picture without commands has a box shrunk to its anchor, so its limits follow every move.
  EXPECT_EQ(p.xmin(), 30);
  EXPECT_EQ(p.xmax(), 30);
  EXPECT_EQ(p.ymin(), 40);
  EXPECT_EQ(p.ymax(), 40);
  EXPECT_EQ(p.movex(7), 7);
  EXPECT_EQ(p.x(), 7);
  PICT semnome(nullptr, 3);
  EXPECT_STREQ(semnome.name(), "");
  EXPECT_EQ(semnome.x(), 0);
  EXPECT_EQ(semnome.movex(5), 0);
}

TEST(Pict, LivreSeMoveDeslocandoOsPontos)
{
  PICT p("P", PICT_LIVRE);
  LINE *l = linha(&p, 0, 0, 10, 20);
  // A free picture has no stored position: its point is the centre of its box, here (5, 10) for a
  // line from (0, 0) to (10, 20).
  EXPECT_EQ(p.x(), 5);
  EXPECT_EQ(p.y(), 10);
  // For a free picture movex returns 0 and shifts the points by the amount given, whereas an
  // anchored one returns its new x.
  EXPECT_EQ(p.movex(3), 0);
  EXPECT_EQ(l->x(1), 3);
  EXPECT_EQ(l->x(2), 13);
  p.movey(-1);
  EXPECT_EQ(l->y(2), 19);
  // A new command of a free picture starts at the picture's point.
  PTO *t = new PTO(&p, "T");
  // After the moves the line spans 3 to 13 and -1 to 19, whose centre is (8, 9).
  EXPECT_EQ(t->x(1), 8);
  EXPECT_EQ(t->y(1), 9);
}

TEST(Pict, AncoradaGiraEEscalaOsPontos)
{
  PICT p("P", PICT_ANCORADA);
  p.move(100, 50);
  p.setescala(2);
  PTO *t = new PTO(&p, "T");
  // In an anchored picture points are stored relative to the anchor, so the new one starts at 0
  // and not at 100.
  EXPECT_EQ(t->x(1), 0);
  t->x(1) = 1;
  t->y(1) = 0;
  EXPECT_EQ(t->xabs(1), 102.0f);
  EXPECT_EQ(t->yabs(1), 50.0f);
  p.setangulo(90);
  // The local point (1, 0) is scaled to (2, 0), turned to (0, 2) and then added to the anchor,
  // giving (100, 52). The tolerance absorbs the rounding of the cosine of 90 degrees.
  EXPECT_NEAR(t->xabs(1), 100, 1e-4);
  EXPECT_NEAR(t->yabs(1), 52, 1e-4);
  // A free picture ignores scale and angle.
  PICT q("Q", PICT_LIVRE);
  q.setescala(5);
  q.setangulo(90);
  PTO *u = new PTO(&q, "U");
  u->x(1) = 1;
  EXPECT_EQ(u->xabs(1), 1);
}

TEST(Pict, OrdemDosComandos)
{
  PICT p("P", PICT_LIVRE);
  RECTANG *r = new RECTANG(&p, "R");
  PTO *t = new PTO(&p, "T");
  TXT *x = new TXT(&p, "X");
  LINE *l = new LINE(&p, "L");
  NAME *n = new NAME(&p, "N");
  CIRCLE *c = new CIRCLE(&p, "C");
  ASSERT_EQ(p.maxcmmd(), 6);
  std::vector<CMMD *> ordem;
  for (int i = 1; i <= p.maxcmmd(); ++i)
    ordem.push_back(p.cmmd(i));
  // Shapes and points go to the front, so the newest comes first, while TXT and NAME go to the end
  // in order of creation. Text is thus drawn over the shapes.
  EXPECT_EQ(ordem, (std::vector<CMMD *>{c, l, t, r, x, n}));
  EXPECT_EQ(p.maxline(), 1);
  EXPECT_EQ(p.line(1), l);
  EXPECT_EQ(p.maxpto(), 1);
  EXPECT_EQ(p.pto(1), t);
  // Deleting must also take the command off the separate line and point lists, or these would keep
  // a dangling pointer.
  p.delcmmd(l);
  p.delcmmd(t);
  EXPECT_EQ(p.maxline(), 0);
  EXPECT_EQ(p.maxpto(), 0);
  EXPECT_EQ(p.maxcmmd(), 4);
  EXPECT_STREQ(p.cmmd(1)->tipo(), "CIRCLE");
  EXPECT_STREQ(x->tipo(), "TEXT");
  EXPECT_STREQ(n->tipo(), "NAME");
}

TEST_F(Desenho, CorDeExecucaoESelecao)
{
  PICT p("P", PICT_LIVRE);
  RECTANG *r = retangulo(&p, 0, 0, 10, 10);
  r->cor = 3;
  canvas.addpict(&p);
  // setcor reaches only the commands that exist at the call: the first rectangle turns to 5 for
  // pen and brush, and the one made afterwards keeps its own 4.
  p.setcor(5);
  RECTANG *depois = retangulo(&p, 0, 0, 5, 5);
  depois->cor = 4;
  EXPECT_EQ(r->corcaneta(), 5);
  EXPECT_EQ(r->corpincel(), 5);
  EXPECT_EQ(depois->corcaneta(), 4);
  // Brush: own brush colour 6 of a rectangle.
  EXPECT_EQ(depois->corpincel(), 6);
  canvas.selpict(&p);
  // The selection colour 100 comes before both the execution colour and the command's own.
  EXPECT_EQ(r->corcaneta(), 100);
  EXPECT_EQ(depois->corpincel(), 100);
  canvas.limpaselecao();
  p.setcor(0);
  // Setting 0 lifts the execution colour, and the command's own 3, which was never overwritten,
  // shows again.
  EXPECT_EQ(r->corcaneta(), 3);
  // Without colours of its own the picture's decides: the fixed one, else by voltage.
  depois->cor = 0;
  p.setcorfixa(9);
  EXPECT_EQ(depois->corcaneta(), 9);
}

TEST(Pict, CorPelaTensaoDoDono)
{
  struct Caso {
    double kv;
    int cor;
  };
  // The colours do not follow simple thresholds: 345 kV gives 0 although 325 and 440 on either
  // side give 7. Values slightly off a nominal one, such as 137.5 and 750.5, still get its colour.
  for (Caso c : {Caso{900, 1},
                 {750.5, 1},
                 {500, 1},
                 {440, 7},
                 {325, 7},
                 {230, 11},
                 {138, 10},
                 {137.5, 10},
                 {69, 4},
                 {44, 9},
                 {23, 7},
                 {13.8, 7},
                 {6.6, 7},
                 {4.9, 7},
                 {100, 0},
                 {345, 0}}) {
    EXPECT_EQ(corpelatensao(c.kv), c.cor) << c.kv;
  }

  LT lt("L", 0, 1);
  lt.setvnom(138);
  PICT p("P", PICT_ANCORADA);
  p.setowner(static_cast<DEVICE *>(&lt), "DEVICE");
  EXPECT_EQ(p.cor(), 10);
  lt.setvnom(100);
  // The colour is worked out from the owner's voltage at each call, so a changed voltage shows
  // without setting the owner again.
  EXPECT_EQ(p.cor(), 0);
  BARMTO b(1, "B", 230, 1);
  p.setowner(static_cast<DEVICE *>(&b), "DEVICE");
  EXPECT_EQ(p.cor(), 11);
  p.setcor(2);
  EXPECT_EQ(p.cor(), 2);
  // A container owner has no voltage: the colour of V = 0.
  PICT q("Q", PICT_ANCORADA);
  EXPECT_EQ(q.cor(), 7);
}

TEST_F(Desenho, ComandoQueCruzaAJanelaEDesenhado)
{
  vista.setjanela(100, 200, 100, 200);
  PICT p("P", PICT_LIVRE);
  retangulo(&p, 0, 0, 1000, 1000);   // encloses the window
  retangulo(&p, 150, 0, 160, 1000);  // crosses it, no corner inside
  retangulo(&p, 300, 300, 400, 400); // outside
  canvas.addpict(&p);
  // The result matches the two rectangles that touch the window. Testing corners alone would lose
  // both, since neither has a corner inside.
  EXPECT_EQ(p.visivel(&vista), 2);
  canvas.desenha();
  EXPECT_EQ(vista.so({"retangulo"}),
            (std::vector<std::string>{"retangulo 150 0 160 1000", "retangulo 0 0 1000 1000"}));
}

TEST_F(Desenho, PequenoDemaisNaoEDesenhado)
{
  PICT p("P", PICT_LIVRE);
  retangulo(&p, 0, 0, 10, 1); // 5 x 0 pixels on 1000 pixels over 2000 units
  // One side of sufficient size is enough: this rectangle is drawn although its height of 1 unit
  // is less than a pixel.
  retangulo(&p, 0, 0, 14, 1); // 7 pixels wide
  canvas.addpict(&p);
  canvas.desenha();
  EXPECT_EQ(vista.so({"retangulo"}), std::vector<std::string>{"retangulo 0 0 14 1"});
}

TEST_F(Desenho, SemCanvasNadaEDesenhado)
{
  PICT p("P", PICT_LIVRE);
  retangulo(&p, 0, 0, 100, 100);
  linha(&p, 0, 0, 100, 100);
  // The view has a canvas but the picture does not, and a direct call then draws nothing.
  p.desenha(&vista, 1);
  EXPECT_TRUE(vista.log.empty());
}

TEST_F(Desenho, ApagarAPictApagaComandosESaiDoCanvas)
{
  auto *p = new PICT("P", PICT_LIVRE);
  retangulo(p, 0, 0, 100, 100);
  canvas.addpict(p);
  canvas.selpict(p);
  // The destructor must leave both the picture list and the selection, because the drawing below
  // would otherwise follow a freed pointer.
  delete p;
  EXPECT_EQ(canvas.maxpict(), 0);
  EXPECT_EQ(canvas.maxsel(), 0);
  canvas.desenha();
  EXPECT_TRUE(vista.so({"retangulo"}).empty());
}
