// Where a state keeps its values by component: in place for one component, in a part of its own
// for three. Every component, terminal and matrix entry holds its own value through the working,
// step and memorised copies.
#include "fakes.h"

namespace {
// A value unique to (k, i, j).
complex marca(int k, int i, int j = 0) { return complex(100 * k + 10 * i + j, -(double)(k + i + 3 * j)); }
} // namespace

TEST(EstadoPorComponente, ShuntGuardaCadaComponenteEEntrada)
{
  for (int model : {MOD_SEQPOS, MOD_PHASES}) {
    SCOPED_TRACE(model);
    const int n = nodesmodelo(model);
    DonoShunt dono;
    STATEsht st(&dono, model);
    auto escreve = [&](int k) {
      for (int i = 1; i <= n; ++i) {
        st.setpotinj(marca(k, i), -1, i);
        for (int j = 1; j <= n; ++j)
          st.setadmt(marca(k + 5, i, j), -1, i, j);
      }
    };
    auto confere = [&](int k) {
      for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(st.potinj(i), marca(k, i)) << i;
        for (int j = 1; j <= n; ++j)
          EXPECT_EQ(st.admt(i, j), marca(k + 5, i, j)) << i << "," << j;
      }
    };
    escreve(1);
    confere(1);
    st.memoriza();
    escreve(2);
    st.salva();
    st.inicializa();
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(st.potinj(i), complex()) << i;
    st.restaura(); // injections of the step copy; the admittances stay as inicializa left them
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(st.potinj(i), marca(2, i)) << i;
      EXPECT_EQ(st.admt(i, n), complex()) << i;
    }
    st.recupera();
    confere(1);

    // Power given to one phase clears that phase's row only.
    st.setpotenciafase(pot(7, 7), -1, n);
    EXPECT_EQ(st.potinj(n), complex(7, 7));
    for (int j = 1; j <= n; ++j)
      EXPECT_EQ(st.admt(n, j), complex()) << j;
    if (n > 1) {
      EXPECT_EQ(st.admt(1, n), marca(6, 1, n));
    }
  }
}

TEST(EstadoPorComponente, SerieGuardaCadaTerminalEEntrada)
{
  for (int model : {MOD_SEQPOS, MOD_PHASES}) {
    SCOPED_TRACE(model);
    const int n = nodesmodelo(model);
    DonoSerie dono;
    STATEser st(&dono, model);
    for (int t : {1, 2})
      for (int i = 1; i <= n; ++i) {
        st.setpotinj(marca(t, i), t, -1, i);
        for (int j = 1; j <= n; ++j)
          st.setadmt(marca(t + 2, i, j), t, -1, i, j);
      }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        st.setadmtmutua(marca(9, i, j), -1, i, j);
    st.settransposta(1, 0);
    for (int t : {1, 2})
      for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(st.potinj(t, i), marca(t, i)) << t << ":" << i;
        for (int j = 1; j <= n; ++j) {
          EXPECT_EQ(st.admt(t, i, j), marca(t + 2, i, j)) << t << ":" << i << "," << j;
          // Seen from terminal 2 of a transposed device the transfer is transposed.
          EXPECT_EQ(st.admtmutua(t, i, j), t == 1 ? marca(9, i, j) : marca(9, j, i));
        }
      }
    st.setmodo(1, 0); // into currents at the flat (absent) buses and back
    st.setmodo(2, 0);
    for (int t : {1, 2})
      for (int i = 1; i <= n; ++i)
        PERTO(st.potinj(t, i), marca(t, i), 1e-12);
    st.inicializa();
    for (int t : {1, 2})
      EXPECT_EQ(st.admt(t, n, 1), complex());
    EXPECT_EQ(st.admtmutua(1, 1, n), complex());
  }
}

TEST(EstadoPorComponente, BarraGuardaCadaComponente)
{
  for (int model : {MOD_SEQPOS, MOD_SEQPNZ, MOD_PHASES}) {
    SCOPED_TRACE(model);
    const int n = nodesmodelo(model);
    Barra b(model);
    for (int i = 1; i <= n; ++i)
      b.st.settensaocmp(marca(1, i), i);
    b.st.salva();
    for (int i = 1; i <= n; ++i)
      b.st.tensao(i) = marca(2, i);
    b.st.restaura();
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(b.st.tensao(i), marca(1, i)) << i;
    for (int i = 1; i <= n; ++i)
      b.st.tensao(i) = marca(3, i);
    b.st.recupera(); // the memorised copy settensaocmp wrote
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(b.st.tensao(i), marca(1, i)) << i;
  }
}

TEST(EstadoPorComponente, ChaveGuardaCadaFase)
{
  DonoLogico dono;
  STATElog st(&dono, MOD_PHASES);
  st.abre(2, -1);
  st.memoriza();
  st.abre(0, -1);
  EXPECT_FALSE(st.fechado(1));
  st.recupera();
  EXPECT_TRUE(st.fechado(1));
  EXPECT_FALSE(st.fechado(2));
  EXPECT_TRUE(st.fechado(3));
}
