/*
 * Checks an island on its own, with no system around it: bus insertion and numbering, merging,
 * filing of devices by group, the flat voltage profile and the power sums. Islands hold plain
 * pointers to buses and devices that the tests own, so an island that goes away must clear its
 * buses' pointers to it. A random run compares insertion with a slow reference that applies the
 * rule directly.
 */
#include "rede.h"

#include <climits>
#include <random>

namespace
{

struct Barras {
  std::vector<std::unique_ptr<BARRA>> v;
  // Buses stay in creation order, so v[k] names the same bus after the island reorders; growing v
  // moves the owners and not the buses, so returned pointers stay valid.
  BARRA *nova(int seq)
  {
    v.emplace_back(new BARRA(0, nullptr, 1));
    v.back()->seq = seq;
    return v.back().get();
  }
};

std::vector<int> seqs(const ILHA &i)
{
  std::vector<int> r;
  for (int k = 1; k <= i.maxbarra(); ++k)
    r.push_back(i.barra(k)->seq);
  return r;
}

TEST(Ilha, InsercaoOrdenadaENumeracao)
{
  Barras b;
  ILHA i(nullptr, "EMS");
  // 0 goes in first; 5 and then 2 go to the front, since an unnumbered bus counts as the largest;
  // 9 goes after 5.
  for (int s : {0, 5, 2, 9})
    i.addbarra(b.nova(s), 0);
  EXPECT_EQ(seqs(i), (std::vector<int>{2, 5, 9, 0}));
  // Numbering with 0 first sorts by the stored number, where 0 is the smallest, so the unnumbered
  // bus moves from last to 1 and the bus that had 2 becomes 2.
  i.numerabarras(0);
  EXPECT_EQ(i.barra(1), b.v[0].get());
  EXPECT_EQ(i.barra(2), b.v[2].get());
  EXPECT_EQ(seqs(i), (std::vector<int>{1, 2, 3, 4}));

  ILHA j(nullptr, "EMS");
  Barras c;
  // Flag 1 appends whatever the number, and numbering with 3 then leaves both order and numbers
  // alone.
  for (int s : {0, 5, 2, 9})
    j.addbarra(c.nova(s), 1);
  EXPECT_EQ(seqs(j), (std::vector<int>{0, 5, 2, 9}));
  j.numerabarras(3);
  EXPECT_EQ(seqs(j), (std::vector<int>{0, 5, 2, 9}));
}

// The insertion rule, written as it reads: after the listed bus with the largest smaller number,
// the earlier one between equals; a bus not numbered counts as the largest number.
void referencia(std::vector<BARRA *> &l, BARRA *b, int flags)
{
  int s = b->seq;
  if ((flags & 1) || s == 0) {
    l.push_back(b);
    return;
  }
  size_t p = 0;
  unsigned melhor = UINT_MAX;
  // A gap of 1 cannot be beaten, so the scan stops there. For 5 into 2, 4, 4, 9 the gaps are 3,
  // then 1: it lands at index 2, between the fours. With no smaller bus p stays 0 and the new one
  // goes to the front.
  for (size_t i = 0; i < l.size() && melhor > 1; ++i) {
    long long e = l[i]->seq == 0 ? INT_MAX : l[i]->seq;
    long long gap = s - e;
    if (gap > 0 && (unsigned long long)gap < melhor) {
      melhor = (unsigned)gap;
      p = i + 1;
    }
  }
  l.insert(l.begin() + p, b);
}

TEST(Ilha, InsercaoSegueARegraEmQualquerOrdem)
{
  std::mt19937 rng(7);
  for (int rodada = 0; rodada < 200; ++rodada) {
    Barras b;
    ILHA i(nullptr, "EMS");
    std::vector<BARRA *> ref;
    for (int k = 0; k < 40; ++k) {
      int acao = rng() % 10;
      if (acao == 0) {
        i.numerabarras(0);
        std::stable_sort(ref.begin(), ref.end(), [](BARRA *x, BARRA *y) { return x->seq < y->seq; });
        // Same numbers now; the sort's order of equal numbers is free, so follow the island's.
        for (int n = 1; n <= i.maxbarra(); ++n)
          ref[n - 1] = i.barra(n);
      } else if (acao == 1 && i.maxbarra() > 0) {
        BARRA *x = i.barra(1 + rng() % i.maxbarra());
        i.delbarra(x);
        ref.erase(std::find(ref.begin(), ref.end(), x));
      } else {
        // A quarter are unnumbered and the rest draw from 1 to 30, so repeated numbers turn up and
        // exercise the tie rule.
        BARRA *x = b.nova(rng() % 4 == 0 ? 0 : 1 + (int)(rng() % 30));
        int flags = rng() % 5 == 0 ? 1 : 0;
        i.addbarra(x, flags);
        referencia(ref, x, flags);
      }
      ASSERT_EQ((int)ref.size(), i.maxbarra());
      for (int n = 1; n <= i.maxbarra(); ++n)
        ASSERT_EQ(i.barra(n), ref[n - 1]) << "rodada " << rodada << " passo " << k;
    }
  }
}

struct ComGeradores : ::testing::Test {
  Barras b;
  std::vector<std::unique_ptr<GERADOR>> g;
  BARRA *com(int n)
  {
    BARRA *x = b.nova(0);
    for (int k = 0; k < n; ++k) {
      g.emplace_back(new GERADOR("G", 0, 1));
      x->addshunt(g.back().get());
    }
    return x;
  }
  ~ComGeradores() override { g.clear(); }
};

TEST_F(ComGeradores, FusaoSomaGeradoresEBarras)
{
  ILHA a(nullptr, "EMS"), o(nullptr, "EMS");
  for (int k = 0; k < 4; ++k)
    a.addbarra(com(k == 0 ? 1 : 0), 1);
  for (int k = 0; k < 3; ++k)
    o.addbarra(com(k < 2 ? 1 : 0), 1);
  EXPECT_EQ(a.maxgerador(), 1);
  EXPECT_EQ(o.maxgerador(), 2);
  a.funde(&o);
  EXPECT_EQ(a.maxgerador(), 3);
  EXPECT_EQ(a.maxbarra(), 7);
  EXPECT_EQ(o.maxbarra(), 0);
  for (int k = 1; k <= 7; ++k)
    EXPECT_EQ(a.barra(k)->ilha(), &a);

  // This bus carries one generator, so taking it out lowers that count from 3 to 2 as well.
  BARRA *x = a.barra(5);
  EXPECT_EQ(a.delbarra(x), 1);
  EXPECT_EQ(a.maxgerador(), 2);
  EXPECT_EQ(x->ilha(), nullptr);
  EXPECT_EQ(a.maxbarra(), 6);
}

TEST(Ilha, ArquivaPorGrupoEFusaoNaoRepete)
{
  Generico rtu("U", "RTU"), med("M", "MEDIDOR"), rele("R", "RELE");
  CCO cco("C");
  ILHA a(nullptr, "EMS"), o(nullptr, "EMS");
  for (DEVICE *d : std::initializer_list<DEVICE *>{&rtu, &med, &rele, &cco})
    a.adddevice(d);
  EXPECT_EQ(a.maxmedidor(), 1);
  EXPECT_EQ(a.maxrele(), 1);
  EXPECT_EQ(a.maxcco(), 1);
  // med is now in both islands; the merge must skip it, giving 2 meters and not 3.
  o.adddevice(&med);
  Generico med2("M2", "MEDIDOR");
  o.adddevice(&med2);
  a.funde(&o);
  ASSERT_EQ(a.maxmedidor(), 2);
  EXPECT_EQ(a.medidor(2), &med2);
  EXPECT_EQ(o.maxmedidor(), 0);
  // The merged listings follow their island: forgetting the meter empties both.
  ILHA::esquece(&med2);
  EXPECT_EQ(a.maxmedidor(), 1);
  a.deldevice(&med);
  EXPECT_EQ(a.maxmedidor(), 0);
}

TEST(Ilha, ApagarIlhaSoltaBarrasEDispositivos)
{
  Barras b;
  Generico med("M", "MEDIDOR");
  BARRA *x = b.nova(0);
  {
    ILHA i(nullptr, "EMS");
    i.addbarra(x, 0);
    i.adddevice(&med);
  }
  EXPECT_EQ(x->ilha(), nullptr);
  ILHA::esquece(&med); // nothing left to forget
}

TEST(Ilha, PerfilPlanoMantemAngulo)
{
  Barras b;
  ILHA i(nullptr, "EMS");
  BARRA *x = b.nova(0), *z = b.nova(0);
  i.addbarra(x, 1);
  i.addbarra(z, 1);
  x->state()->tensao(1) = tens(0.97, -12 * GRAUS, POLAR);
  // A zero voltage has no angle to keep and becomes 1 at angle 0.
  z->state()->tensao(1) = tens(0.0, 0.0);
  i.perfilplano();
  complex v = x->state()->tensao(1);
  EXPECT_NEAR(std::abs(v), 1.0, 1e-12);
  EXPECT_NEAR(std::arg(v), -12 * GRAUS, 1e-12);
  EXPECT_NEAR(std::abs(z->state()->tensao(1) - complex(1.0, 0.0)), 0.0, 1e-12);
}

TEST_F(ComGeradores, GeracaoSomaOsGeradores)
{
  BARRA *x = com(2);
  CARGA c("C", 0, 1);
  x->addshunt(&c);
  g[0]->state()->setpotencia(pot(0.5, 0.1), -1);
  g[1]->state()->setpotencia(pot(0.3, -0.05), -1);
  c.state()->setpotencia(pot(0.2, 0.0), -1);
  ILHA i(nullptr, "EMS");
  i.addbarra(x, 1);
  complex esperado = complex(g[0]->state()->potenciatotal(1000)) + complex(g[1]->state()->potenciatotal(1000));
  EXPECT_NEAR(std::abs(i.geracao() - esperado), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(i.geracao()), std::abs(complex(0.8, 0.05)), 1e-12);
  EXPECT_NEAR(std::abs(i.carga()), 0.2, 1e-12);
  // The load is local while the bus belongs to the fixture, so it is detached before it is
  // destroyed.
  x->delshunt(&c);
}

TEST(Ilha, NomeCurto)
{
  ILHA i(nullptr, "MUITO LONGO");
  EXPECT_STREQ(i.name(), "MUITO L");
}

} // namespace
