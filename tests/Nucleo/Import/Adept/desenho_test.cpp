// Pictures of an ADEPT import: the colour choice, the angle and length of the drawn symbols and
// their command tables, and the node rule of the library symbols.
#include "adept_fix.h"

#include "Nucleo/Import/Adept/ioadeptdesenho.h"
#include "io/ioxml/iograph.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"

#include <cmath>
#include <memory>

using namespace adeptteste;

namespace
{

NODES no(double x, double y)
{
  NODES n;
  n.x = x;
  n.y = y;
  return n;
}

struct LINHA {
  const char *nome;
  double x1, y1, x2, y2;
};

// Compares a drawn symbol with its table. The lines must come in table order, since line(i) counts
// from 1 and is matched with entry i - 1, and the label must be the picture's last command.
void confere(PICT &p, const std::vector<LINHA> &esperado, const char *rotulo, double K)
{
  ASSERT_EQ(p.maxline(), (int)esperado.size());
  for (int i = 1; i <= p.maxline(); ++i) {
    LINE *l = p.line(i);
    const LINHA &e = esperado[(size_t)i - 1];
    SCOPED_TRACE(e.nome);
    EXPECT_STREQ(l->name(), e.nome);
    EXPECT_NEAR(l->x(1), e.x1, 1e-4);
    EXPECT_NEAR(l->y(1), e.y1, 1e-4);
    EXPECT_NEAR(l->x(2), e.x2, 1e-4);
    EXPECT_NEAR(l->y(2), e.y2, 1e-4);
    EXPECT_EQ(l->cor, corimportacao);
    EXPECT_EQ(l->espessura, 1);
  }
  NAME *t = dynamic_cast<NAME *>(p.cmmd(p.maxcmmd()));
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->name(), rotulo);
  EXPECT_EQ(t->caixax, 100.0f);
  EXPECT_EQ(t->caixay, 100.0f);
  // The label's height follows the symbol's length: -12.8 for K = 16 and -14.4 for K = 18.
  EXPECT_NEAR(t->y(1), -0.8 * K, 1e-4);
  EXPECT_EQ(t->cor, corimportacao);
}

} // namespace

// The results agree with one pass in node order that starts at 10 and adds one whenever a section
// has the current colour. So 10, 11 gives 12, but 11, 10 gives 11, since the 11 was passed before
// it could match. Going past 15 wraps to 1.
TEST_F(Adept, CorDaImportacao)
{
  struct CASO {
    std::vector<int> cores; // of the bus-bar sections' pictures, in node order (0: none)
    int cor;
  };
  const std::vector<CASO> casos = {
      {{}, 10}, {{0, 3}, 10}, {{10, 11}, 12}, {{11, 10}, 11}, {{10, 10}, 11}, {{10, 11, 12, 13, 14, 15}, 1},
  };
  for (const CASO &c : casos) {
    SUBEST s(1, "SE");
    for (size_t i = 0; i < c.cores.size(); ++i) {
      BARMTO *b = s.addbarmto(new BARMTO((int)i + 1, "B", 13.8, 1));
      if (c.cores[i]) {
        auto *p = new PICT("BARMTO", PICT_ANCORADA);
        p->setcorfixa(c.cores[i]);
        b->setpict(p);
      }
    }
    // A value outside the expected results, so a colour left over from the previous case cannot
    // pass for a choice.
    corimportacao = 99;
    d.escolhecor(&s);
    EXPECT_EQ(corimportacao, c.cor);
  }
  corimportacao = 4;
  d.escolhecor(nullptr);
  EXPECT_EQ(corimportacao, 4);
}

TEST_F(Adept, AnguloEComprimentoDosSimbolos)
{
  struct CASO {
    double x1, y1, x2, y2, angulo;
  };
  // The angle runs from the first node to the second, with two special results: a horizontal pair
  // gives 0 in both directions, not 180, and two equal points give -90.
  for (const CASO &c : std::vector<CASO>{{0, 0, 0, 2, 90}, {0, 2, 0, 0, -90}, {2, 0, 0, 0, 0}, {0, 0, 2, 0, 0},
                                         {0, 0, 1, 1, 45}, {1, 1, 1, 1, -90}, {0, 0, -1, -1, -135}}) {
    NODES a = no(c.x1, c.y1), b = no(c.x2, c.y2);
    PICT p("OLTC", PICT_ANCORADA);
    d.desenhachave(&p, &a, &b, ESCALAADEPT);
    EXPECT_NEAR(p.angulo(), c.angulo, 1e-4) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
  // The distance is 0.005, which the scale of 1000 turns into K = 5. The picture sits at the
  // midpoint less the offset: 1.5 - 0.5 = 1.0 and 2.0 - 0.25 = 1.75. Line1 ends at K / 2 = 2.5.
  NODES a = no(0, 0), b = no(0.003, 0.004);
  d.deslocx = 0.5;
  d.deslocy = 0.25;
  PICT p("OLTC", PICT_ANCORADA);
  d.desenhatrafo(&p, &a, &b, ESCALAADEPT);
  EXPECT_NEAR(p.x(), 1.0, 1e-5);
  EXPECT_NEAR(p.y(), 1.75, 1e-5);
  EXPECT_NEAR(p.line(1)->x(2), 2.5, 1e-5) << "K = 5";
  // No picture or no node: nothing.
  d.desenhatrafo(nullptr, &a, &b, ESCALAADEPT);
  PICT q("SECC", PICT_ANCORADA);
  d.desenhachave(&q, &a, nullptr, ESCALAADEPT);
  EXPECT_EQ(q.maxcmmd(), 0);
}

TEST_F(Adept, TabelasDosSimbolos)
{
  corimportacao = 12;
  NODES a = no(0, 0), b = no(0.016, 0); // K = 16: u = 1
  PICT t("OLTC", PICT_ANCORADA);
  d.desenhatrafo(&t, &a, &b, ESCALAADEPT);
  confere(t,
          {{"Line1", -8, 0, 8, 0},
           {"Line2", 0, 0, -1, -1},
           {"Line3", 0, -2, -1, -1},
           {"Line4", 0, 0, -1, 1},
           {"Line5", 0, 2, -1, 1},
           {"Line6", 1, 0, 0, -1},
           {"Line7", 1, -2, 0, -1},
           {"Line8", 1, 0, 0, 1},
           {"Line9", 1, 2, 0, 1},
           {"Line10", -1, 3, 0, 2},
           {"Line11", -1, -3, 0, -2}},
          "OLTC", 16);
  EXPECT_EQ(t.corexec(), 12);

  // A length of 18 gives whole numbers for most points: the ends lie at K / 2 = 9, the contacts at
  // K / 6 = 3 and the short bars reach K / 10 = 1.8. Line1 comes last in the drawing order despite
  // its name.
  NODES c = no(0, 0), e = no(0.018, 0); // K = 18
  PICT s("SECC", PICT_ANCORADA);
  d.desenhachave(&s, &c, &e, ESCALAADEPT);
  confere(s,
          {{"Line2", 3, 0, 1, 2},
           {"Line3", 3, 0, 1, -2},
           {"Line4", -9, 0, -3, 0},
           {"Line5", 3, 0, 9, 0},
           {"Line6", -3, -1.8, -3, 1.8},
           {"Line7", 3, -1.8, 3, 1.8},
           {"Line1", 3, 0, -3, 0}},
          "LOGIC", 18);
  EXPECT_NEAR(s.x(), 9.0, 1e-5);
}

TEST_F(Adept, SimbolosDeCargaSoEmNoComCoordenadas)
{
  ASSERT_EQ(openlibgraphs((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBGRAPHS.xml").c_str()), 0);
  corimportacao = 11;
  struct CASO {
    double x, y;
    adept::SHT tipo;
    bool desenha;
  };
  // A zero in either coordinate counts as a node without a position, so the first two cases must
  // leave the device without a picture.
  for (const CASO &c : std::vector<CASO>{{0, 0.5, adept::SHT::CARGA3, false},
                                         {0.5, 0, adept::SHT::GERADOR, false},
                                         {0.5, 0.25, adept::SHT::CAPACTR, true},
                                         {0.5, 0.25, adept::SHT::CARGA1, true}}) {
    NODES n = no(c.x, c.y);
    // The device is a CAPACTR in every case, so the symbol's placement and angle must follow the
    // type passed to desenhashunt and not the device's class.
    CAPACTR dev("C", 1, 1);
    adept::desenhashunt(d, &dev, &n, c.tipo);
    ASSERT_EQ(dev.pict() != nullptr, c.desenha);
    if (PICT *p = dev.pict()) {
      EXPECT_EQ(p->corfixa(), 11);
      if (c.tipo == adept::SHT::CAPACTR) {
        // Node coordinates are multiplied by 1000: 0.5 and 0.25 become 500 and 250.
        EXPECT_NEAR(p->x(), 500.0, 1e-3);
        EXPECT_NEAR(p->y(), 250.0, 1e-3);
      } else {
        EXPECT_EQ(p->angulo(), -90.0f);
      }
    }
  }
  closelibgraphs();
}
