// Geometric commands: boxes, drawing calls and hit tests.
#include "vista.h"

#include <gtest/gtest.h>

namespace
{

template <class T> T *dois(PICT *p, float x1, float y1, float x2, float y2)
{
  // A new command starts at its picture's own point, so both points are set explicitly. In an
  // anchored picture these coordinates are relative to the anchor.
  T *c = new T(p, "C");
  c->x(1) = x1;
  c->y(1) = y1;
  c->x(2) = x2;
  c->y(2) = y2;
  return c;
}

// A polygon starts without vertices and joins them in the order given; the last is connected to
// the first when it is drawn.
POLY *poligono(PICT *p, std::initializer_list<std::pair<float, float>> vs)
{
  POLY *c = new POLY(p, "P");
  for (auto v : vs)
    c->addvertice(v.first, v.second);
  return c;
}

struct Ponto {
  float x, y;
  int toca;
};

// Pictures are locals of each test, so they are destroyed before the fixture and leave the canvas
// while it still exists.
struct Formas : ::testing::Test {
  CANVAS canvas{nullptr, "GRP"};
  Vista vista;
  Formas() { canvas.adddisplay(&vista); }
};

} // namespace

// The suite name differs from the fixture's because GoogleTest does not allow TEST and TEST_F to
// share a suite.
TEST(Formas_, ToqueDaLinha)
{
  PICT p("P", PICT_LIVRE);
  LINE *h = dois<LINE>(&p, 0, 0, 10, 0);
  // The midpoint is (5, 0) and the half length 5. With tolerance 1, (11, 0) is exactly 6 away and
  // hits, while (11.5, 0) is 6.5 away and misses. (5, 1.1) is near the midpoint but too far from
  // the line itself.
  for (Ponto c : {Ponto{5, 0.9f, 1}, {11, 0, 1}, {-1, 0, 1}, {11.5f, 0, 0}, {5, 1.1f, 0}})
    EXPECT_EQ(h->toca(c.x, c.y, 1), c.toca) << c.x << " " << c.y;
  LINE *d = dois<LINE>(&p, 0, 0, 10, 10);
  // The distance is measured at right angles to the line: (5, 6) is about 0.71 away and (5, 7)
  // about 1.41.
  EXPECT_EQ(d->toca(5, 6, 1), 1);
  EXPECT_EQ(d->toca(5, 7, 1), 0);
  // Beyond the end along the line, within the disc about the midpoint.
  EXPECT_EQ(d->toca(10.5f, 10.5f, 1), 1);
  // A vertical line has no finite slope, so it checks that the distance does not depend on one.
  LINE *v = dois<LINE>(&p, 3, 0, 3, 10);
  EXPECT_EQ(v->toca(3.9f, 5, 1), 1);
  EXPECT_EQ(v->toca(4.1f, 5, 1), 0);
}

TEST(Formas_, ToqueDoPontoEDoRetangulo)
{
  PICT p("P", PICT_LIVRE);
  PTO *t = new PTO(&p, "T");
  t->x(1) = 10;
  t->y(1) = 10;
  EXPECT_EQ(t->toca(13, 14, 5), 1); // distance exactly 5
  EXPECT_EQ(t->toca(13, 14.1f, 5), 0);
  // The corners are given in reverse order, so the test must sort them before comparing.
  RECTANG *r = dois<RECTANG>(&p, 10, 20, 0, 0);
  EXPECT_EQ(r->toca(0, 0, 0), 1);
  EXPECT_EQ(r->toca(10, 20, 0), 1);
  EXPECT_EQ(r->toca(10.1f, 5, 100), 0); // the tolerance plays no part
}

TEST(Formas_, ToqueDoPoligono)
{
  PICT p("P", PICT_LIVRE);
  POLY *q = poligono(&p, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // The left and bottom edges belong to the polygon, the right and top ones do not. The tolerance
  // of 100 has no effect, or (15, 5) would hit.
  for (Ponto c : {Ponto{5, 5, 1}, {0, 5, 1}, {5, 0, 1}, {10, 5, 0}, {5, 10, 0}, {15, 5, 0}, {-0.1f, 5, 0}})
    EXPECT_EQ(q->toca(c.x, c.y, 100), c.toca) << c.x << " " << c.y;
  POLY *t = poligono(&p, {{0, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(t->toca(2, 8, 0), 1);
  EXPECT_EQ(t->toca(8, 2, 0), 0);
  // Clockwise and concave.
  POLY *u = poligono(&p, {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}});
  EXPECT_EQ(u->toca(2, 5, 0), 1);
  EXPECT_EQ(u->toca(5, 3, 0), 0);
  EXPECT_EQ(u->toca(5, 7, 0), 1);
  POLY *vazio = new POLY(&p, "V");
  EXPECT_EQ(vazio->toca(0, 0, 10), 0);
  EXPECT_DEATH(vazio->x(1), "");
}

TEST(Formas_, ToqueDaElipse)
{
  PICT p("P", PICT_LIVRE);
  ELLIPSE *e = dois<ELLIPSE>(&p, 0, 0, 20, 10); // centre (10, 5), half sides 10 and 5
  // For (17, 8.5) the sum is 0.49 + 0.49 = 0.98, inside; for (18, 9) it is 0.64 + 0.64 = 1.28,
  // outside although within the box.
  for (Ponto c :
       {Ponto{10, 5, 1}, {20, 5, 1}, {10, 10, 1}, {10, 10.1f, 0}, {17, 8.5f, 1}, {18, 9, 0}, {1, 1, 0}})
    EXPECT_EQ(e->toca(c.x, c.y, 100), c.toca) << c.x << " " << c.y;
  // Degenerate: only its vertical axis within its half height.
  ELLIPSE *d = dois<ELLIPSE>(&p, 5, 0, 5, 10);
  EXPECT_EQ(d->toca(5, 9, 0), 1);
  EXPECT_EQ(d->toca(5, 11, 0), 0);
  EXPECT_EQ(d->toca(5.5f, 5, 0), 0);
}

TEST_F(Formas, CirculoEArcoNaEscalaDaPict)
{
  PICT p("P", PICT_ANCORADA);
  p.move(100, 100);
  p.setescala(2);
  p.setangulo(30);
  CIRCLE *c = new CIRCLE(&p, "C");
  c->raio = 10;
  // The scale of 2 turns the radius of 10 into 20 around the anchor at 100, so the edge is at 120.
  EXPECT_EQ(c->toca(119, 100, 0), 1);
  EXPECT_EQ(c->toca(121, 100, 0), 0);
  EXPECT_EQ(c->xmin(), 80);
  EXPECT_EQ(c->ymax(), 120);
  ARC *a = new ARC(&p, "A");
  a->raio = 5;
  a->ini = 0;
  a->fim = 90;
  // The whole disc, also outside the angular range.
  EXPECT_EQ(a->toca(95, 95, 0), 1);
  EXPECT_EQ(a->xmax(), 110);
  canvas.addpict(&p);
  canvas.desenha();
  // The picture's angle is added to both limits of the arc, 0 and 90 becoming 30 and 120, and its
  // radius doubles to 10. The arc comes first because the newer command goes ahead.
  EXPECT_EQ(vista.so({"circulo", "arco"}),
            (std::vector<std::string>{"arco 100 100 10 30 120", "circulo 100 100 20"}));
}

TEST_F(Formas, RetanguloGiradoContinuaAlinhadoAosEixos)
{
  PICT p("P", PICT_ANCORADA);
  p.move(100, 100);
  p.setangulo(90);
  dois<RECTANG>(&p, 0, 0, 10, 20);
  dois<ELLIPSE>(&p, 0, 0, 10, 20);
  canvas.addpict(&p);
  canvas.desenha();
  // The corners turn about the anchor: (10, 20) goes to (80, 110).
  EXPECT_EQ(vista.so({"retangulo", "elipse"}),
            (std::vector<std::string>{"elipse 100 100 80 110", "retangulo 100 100 80 110"}));
}

TEST_F(Formas, Poligono)
{
  PICT p("P", PICT_ANCORADA);
  p.move(50, 50);
  p.setescala(2);
  p.setangulo(90);
  POLY *q = poligono(&p, {{0, 0}, {10, 0}, {10, 5}});
  // The box ignores the rotation.
  EXPECT_EQ(q->xmin(), 50);
  EXPECT_EQ(q->xmax(), 70);
  EXPECT_EQ(q->ymax(), 60);
  // This point is outside the unturned box of 50 to 70 by 50 to 60, so the hit test works on the
  // turned vertices (50, 50), (50, 70) and (40, 70).
  EXPECT_EQ(q->toca(48, 65, 0), 1); // inside the turned triangle
  EXPECT_EQ(q->toca(60, 45, 0), 0);
  PICT dois_("D", PICT_LIVRE);
  // Two vertices enclose no area: this polygon adds no line to the log, which holds just the three
  // sides of the triangle.
  poligono(&dois_, {{0, 0}, {10, 10}});
  canvas.addpict(&p);
  canvas.addpict(&dois_);
  canvas.desenha();
  EXPECT_EQ(vista.so({"linha"}),
            (std::vector<std::string>{"linha 50 50 50 70", "linha 50 70 40 70", "linha 40 70 50 50"}));
}

// Connection points have a box of no size, which the shared size test refuses: they mark where
// symbols connect and are not drawn.
TEST_F(Formas, LinhaForaDaJanelaEDesenhadaEPontoNao)
{
  vista.setjanela(100, 200, 100, 200);
  PICT p("P", PICT_LIVRE);
  dois<LINE>(&p, 0, 0, 10, 10);
  PTO *t = new PTO(&p, "T");
  t->x(1) = 50;
  t->y(1) = 50;
  PTO *dentro = new PTO(&p, "D");
  dentro->x(1) = 150;
  dentro->y(1) = 150;
  canvas.addpict(&p);
  canvas.desenha();
  EXPECT_EQ(vista.so({"linha", "ponto"}), std::vector<std::string>{"linha 0 0 10 10"});
  // The inner point passes the window test and is held back by the size test alone; the outer one
  // fails the window test too.
  EXPECT_EQ(dentro->visivel(&vista), 1);
  EXPECT_EQ(t->visivel(&vista), 0);
  EXPECT_EQ(dentro->pequeno(&vista), 1);
}
