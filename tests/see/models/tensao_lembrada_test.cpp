// A positive-sequence voltage block kept across evaluations: what it reuses of its last one (the
// bus, its representation, its voltage and the outputs it wrote) never stands for another bus, a
// bus of other components or outputs someone else wrote since.
#include "grpio_rede.h"

#include "see/models/saidastensao.h"

#include <bit>
#include <cstdint>

namespace
{

std::uint64_t bits(double x)
{
  return std::bit_cast<std::uint64_t>(x);
}

// The bits of a positive-sequence pair of the voltage V: the block's own arithmetic.
void confere(iTENS &b, int forma, complex V)
{
  double s[2];
  saidastensao(forma, V, s);
  EXPECT_EQ(bits(b.out(1)->v), bits(s[0]));
  EXPECT_EQ(bits(b.out(2)->v), bits(s[1]));
}

// Each step: the bus the block reads (a: one component, f: three phases), the voltage given to a's
// component or f's phase a (f's other phases unbalanced), and whether the outputs are overwritten
// before the evaluation, as a flat program's write-back of other values would leave them.
struct Passo {
  char barra;
  complex V;
  bool escritas;
};

TEST(TensaoLembrada, ReusoSoDaMesmaBarraComponenteESaidas)
{
  const complex v1(1.02, -0.1), v2(0.97, 0.25);
  const Passo passos[] = {
      {'a', v1, false},
      {'a', v1, false},                  // reused
      {'a', v1, true},                   // outputs moved by someone else: written again
      {'a', v2, false},                  // the voltage moved
      {'a', complex(-0.0, -0.0), false}, // signed zeros
      {'f', v2, false},                  // phase a holds the last voltage's bits: not a's pair
      {'a', v2, false},                  // back, the outputs f's evaluation left
      {'f', v2, false},
      {'f', v2, true},
      {'a', v2, true},
  };
  for (int forma : {1, 2}) {
    Rede a(MOD_SEQPOS, MOD_SEQPOS), f(MOD_PHASES, MOD_SEQPOS);
    iTENS b("V", forma, 1, MOD_SEQPOS);
    for (size_t i = 0; i < std::size(passos); ++i) {
      const Passo &p = passos[i];
      SCOPED_TRACE(testing::Message() << "forma " << forma << " passo " << i);
      if (p.barra == 'a') {
        a.barra(2)->state()->tensao(1) = tens(p.V.real(), p.V.imag());
        b.setno(a.no(2));
      } else {
        STATEbar *st = f.barra(2)->state();
        st->tensao(1) = tens(p.V.real(), p.V.imag());
        st->tensao(2) = tens(-0.4, -0.8);
        st->tensao(3) = tens(-0.6, 0.9);
        b.setno(f.no(2));
      }
      if (p.escritas) {
        b.out(1)->v = 7.0;
        b.out(2)->v = -7.0;
      }
      b.inic();
      if (p.barra == 'a') {
        confere(b, forma, p.V);
      } else {
        // What a block never evaluated before gives on that bus.
        iTENS novo("V", forma, 1, MOD_SEQPOS);
        novo.setno(f.no(2));
        novo.inic();
        EXPECT_EQ(bits(b.out(1)->v), bits(novo.out(1)->v));
        EXPECT_EQ(bits(b.out(2)->v), bits(novo.out(2)->v));
        double s[2];
        saidastensao(forma, p.V, s);
        EXPECT_NE(bits(b.out(1)->v), bits(s[0]));
      }
    }
  }
}

// inicno(no) given the node the caller holds for the block: the same bits as inic() whether that
// node is the block's own, another one (the block's own bus is the one read), null, or the block is
// unbound; on a bus of one component and on a bus of three phases.
TEST(TensaoLembrada, PeloNoDoChamadorComoInic)
{
  Rede a(MOD_SEQPOS, MOD_SEQPOS), f(MOD_PHASES, MOD_SEQPOS);
  // Each step: the node the block is bound to (null: none), the node given, and the voltage of
  // a's bus 2 (its other buses keep their own).
  struct Passo {
    NO *liga, *dado;
    complex V;
  };
  const complex v1(1.02, -0.1), v2(0.97, 0.25);
  const Passo passos[] = {
      {a.no(2), a.no(2), v1},
      {a.no(2), a.no(2), v1}, // reused
      {a.no(2), a.no(1), v2}, // another node given: bus 2 is read, not bus 1
      {a.no(2), nullptr, v1},
      {f.no(2), a.no(2), v1}, // bound to a bus of phases, a one-component node given
      {a.no(1), a.no(1), v2},
      {f.no(2), f.no(2), v2},
      {nullptr, a.no(2), v1}, // unbound: the balanced default
      {a.no(2), a.no(2), complex(-0.0, 0.0)},
  };
  for (int forma : {1, 2}) {
    iTENS b("V", forma, 1, MOD_SEQPOS), g("V", forma, 1, MOD_SEQPOS);
    for (size_t i = 0; i < std::size(passos); ++i) {
      const Passo &p = passos[i];
      SCOPED_TRACE(testing::Message() << "forma " << forma << " passo " << i);
      a.barra(2)->state()->tensao(1) = tens(p.V.real(), p.V.imag());
      for (iTENS *t : {&b, &g}) {
        if (p.liga)
          t->setno(p.liga);
        else
          t->desliga();
      }
      b.inicno(p.dado);
      g.inic();
      ASSERT_EQ(b.nout(), g.nout());
      for (int k = 1; k <= b.nout(); ++k)
        EXPECT_EQ(bits(b.out(k)->v), bits(g.out(k)->v)) << "saida " << k;
      EXPECT_EQ(b.no(), g.no());
    }
  }
}

} // namespace
