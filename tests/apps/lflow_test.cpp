// Per-island load flow: bus classification, set-point and flat starts, generator update, balance
// measures, parameters and options, the DC pass on hand-solved cases, B' and B'' and the fast
// decoupled iterations.
#include "apps/lflow.h"
#include "rede.h"
#include "utils/numeric/matriz.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Exposes the two matrices.
struct LF : LFLOWstd {
  using LFLOWstd::LFLOWstd;
  rMatriz bp()
  {
    rMatriz B((unsigned)maxbarra(), (unsigned)maxbarra());
    montabp(B);
    return B;
  }
  rMatriz bpp()
  {
    rMatriz B((unsigned)maxbarra(), (unsigned)maxbarra());
    montabpp(B);
    return B;
  }
};

complex V(BARRA *b)
{
  return b->state()->tensaopos(1000);
}

using Parms = std::initializer_list<std::pair<const char *, double>>;
const Parms V0 = {{"Vref", 1.02}, {"Aref", 0.1}};
const Parms PVq = {{"P", 0.5}, {"Vref", 1.01}, {"Qmn", -1.0}, {"Qmx", 1.0}};
const Parms PVfixo = {{"P", 0.5}, {"Vref", 1.01}, {"Qmn", 0.3}, {"Qmx", 0.3}};
// Lists kept in a table must live at namespace scope: a braced list inside the table dies with it.
const Parms Psemlimites = {{"P", 0.5}};
} // namespace

// Classification by the generator model names, later generators of a bus overriding earlier ones.
TEST(Classifica, TiposPelosModelosDosGeradores)
{
  struct Caso {
    std::vector<std::pair<const char *, Parms>> geradores;
    int tipo;
    bool referencia;
  };
  const std::vector<Caso> casos = {
      {{{"GERADOR#Mdl:V0", V0}}, 0, true},
      {{{"GERADOR3ph#Mdl:V0+", V0}}, 0, true},
      {{{"GERADOR#Mdl:PV", PVq}}, 1, false},
      {{{"GERADOR3ph#Mdl:PV+", PVq}}, 1, false},
      {{{"GERADOR#Mdl:PV", PVfixo}}, 2, false},
      {{{"GERADOR#Mdl:PV", Psemlimites}}, 2, false}, // no limits: both 0
      {{{"GERADOR#Mdl:PQ", PVq}}, 2, false},
      {{{"GERADOR#Mdl:V0", V0}, {"GERADOR#Mdl:PV", PVq}}, 1, true},
      {{{"GERADOR#Mdl:PV", PVq}, {"GERADOR#Mdl:V0", V0}}, 0, true},
  };
  for (size_t k = 0; k < casos.size(); ++k) {
    Ilha r;
    BARRA *b = r.barra(MOD_SEQPOS);
    BARRA *o = r.barra(MOD_SEQPOS);
    for (auto &g : casos[k].geradores)
      r.gerador(b, g.first, g.second);
    r.gerador(o, "GERADOR#Mdl:PQ", {});
    r.linha(b, o, 0.1);
    r.fecha();
    LFLOWstd lf(r.ilha.get(), 0);
    EXPECT_EQ(lf.tipobarra(1), casos[k].tipo) << k;
    EXPECT_EQ(lf.tipobarra(2), 2) << k;
    EXPECT_EQ(lf.barraref(), casos[k].referencia ? b : nullptr) << k;
    EXPECT_EQ(lf.status(), 3);
  }
}

TEST(Classifica, ReferenciaPorBarraEPosicoesVerificadas)
{
  Ilha r, outra;
  BARRA *b1 = r.barra(MOD_SEQPOS);
  BARRA *b2 = r.barra(MOD_SEQPOS);
  r.gerador(b1, "GERADOR#Mdl:PV", PVq);
  r.gerador(b2, "GERADOR#Mdl:PV", PVfixo);
  r.gerador(b2, "GERADOR#Mdl:PV", PVfixo);
  r.linha(b1, b2, 0.1);
  r.fecha();
  BARRA *x = outra.barra(MOD_SEQPOS);
  outra.fecha();
  LFLOWstd lf(r.ilha.get(), 0);
  EXPECT_EQ(lf.barraref(), nullptr);
  EXPECT_EQ(lf.setref(nullptr), 0);
  EXPECT_EQ(lf.setrefbarra(x), 0); // another island
  EXPECT_EQ(lf.setrefbarra(nullptr), 0);
  EXPECT_EQ(lf.setrefbarra(b2), 2); // its two generators
  EXPECT_EQ(lf.barraref(), b2);
  EXPECT_EQ(lf.tipobarra(2), 0);
  EXPECT_EQ(lf.setrefbarra(b1), 0); // already set
  for (int p : {0, -1, 3, 100})
    EXPECT_EQ(lf.tipobarra(p), -1) << p;
  EXPECT_EQ(lf.balancobarra(3), complex(0.0));
  // Re-classified after a rebuild: the named reference goes.
  EXPECT_EQ(lf.refaz(), 0);
  EXPECT_EQ(lf.barraref(), nullptr);
  EXPECT_EQ(lf.tipobarra(2), 2);
}

TEST(Classifica, TransformadoresComTapListadosUmaVez)
{
  Ilha r;
  BARRA *b1 = r.barra(MOD_SEQPOS);
  BARRA *b2 = r.barra(MOD_SEQPOS);
  r.gerador(b1, "GERADOR#Mdl:V0", V0);
  OLTC *o = r.serie(new OLTC("T", 0, 1.0, 1.0, 1), b1, b2);
  r.serie(new TRANSF("TR", 0, 1.0, 1.0, 1), b1, b2);
  r.fecha();
  LFLOWstd lf(r.ilha.get(), 0);
  ASSERT_EQ(lf.maxoltc(), 1);
  EXPECT_EQ(lf.oltc(1), o);
  lf.classifica();
  EXPECT_EQ(lf.maxoltc(), 1);
}

TEST(Parametros, ParametrosEOpcoes)
{
  Ilha r;
  r.gerador(r.barra(MOD_SEQPOS), "GERADOR#Mdl:V0", V0);
  r.fecha();
  LFLOWstd lf(r.ilha.get(), 0);
  EXPECT_EQ(lf.opcoes(), 0x1280);
  EXPECT_EQ(lf.getparam(1), 0.01);
  EXPECT_EQ(lf.getparam(2), 20.0);
  EXPECT_EQ(lf.getparam(8), 0.01);
  EXPECT_EQ(lf.getparam(4), 0.5);
  lf.setparam(2, 7.9);
  EXPECT_EQ(lf.getparam(2), 7.0);
  lf.setparam(1 | 8, 0.001);
  EXPECT_EQ(lf.getparam(3), 0.001); // tolerance first
  EXPECT_EQ(lf.getparam(8), 0.001);
  EXPECT_EQ(lf.getparam(0x10), 0.0);
  lf.setparam(0x10, 5.0); // ignored
  lf.executa(0x140);
  EXPECT_EQ(lf.opcoes(), 0x1140);
  lf.executa(0x3C0);
  EXPECT_EQ(lf.opcoes(), 0x1280);
  EXPECT_EQ(lf.contagem(), 0);
  EXPECT_EQ(lf.posicao(), 0);
  EXPECT_EQ(lf.acumulado(), complex(0.0));
}

// ---- Starts and the generator update ------------------------------------------------------------

// B1 reference, B2 PV (P 0.5, 2 units), B3 a load bus; B1-B2 and B2-B3 lines.
struct Tres : ::testing::Test {
  Ilha r;
  BARRA *b1, *b2, *b3;
  GERADOR *gr, *gp;
  CARGA *c3;
  Tres()
  {
    b1 = r.barra(MOD_SEQPOS);
    b2 = r.barra(MOD_SEQPOS);
    b3 = r.barra(MOD_SEQPOS);
    gr = r.gerador(b1, "GERADOR#Mdl:V0", V0);
    gp = r.gerador(b2, "GERADOR#Mdl:PV", {{"P", 0.5}, {"Vref", 1.01}, {"Qmn", -1.0}, {"Qmx", 1.0}, {"unids", 2.0}});
    c3 = r.carga(b3, complex(0.8, 0.3));
    r.linha(b1, b2, 0.1);
    r.linha(b2, b3, 0.2);
    for (GERADOR *g : {gr, gp})
      g->state()->setadmt(0.0, -1, 1, 1);
    r.fecha();
    b3->state()->settensao(tens(0.95, -0.3, POLAR));
  }
};

TEST_F(Tres, TensoesDeConsignaNaConstrucao)
{
  LFLOWstd lf(r.ilha.get(), 0);
  EXPECT_NEAR(std::abs(V(b1) - std::polar(1.02, 0.1)), 0.0, 1e-14);
  // No "Aref": the angle the bus had (0).
  EXPECT_NEAR(std::abs(V(b2) - std::polar(1.01, 0.0)), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(V(b3) - std::polar(0.95, -0.3)), 0.0, 1e-14);
  EXPECT_EQ(r.ilha->frequencia, 1.0);
}

TEST_F(Tres, PartidaPlanaEGeradores)
{
  LFLOWstd lf(r.ilha.get(), 0);
  gr->state()->setpotencia(complex(-3.0, 1.0), -1);
  lf.partidaplana();
  EXPECT_NEAR(std::abs(V(b1) - std::polar(1.02, 0.1)), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(V(b2) - std::polar(1.01, 0.0)), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(V(b3) - complex(1.0, 0.0)), 0.0, 1e-14);
  EXPECT_EQ(gr->state()->potinj(1), complex(0.0));
  EXPECT_EQ(gp->state()->potinj(1), complex(-1.0, 0.0)); // P times its units
  EXPECT_EQ(gp->model()->valor("P"), 0.5);

  // The generators close their buses' balances; the PV keeps P (times its units).
  lf.atualizageradores();
  EXPECT_NEAR(std::abs(lf.balancobarra(1)), 0.0, 1e-12);
  EXPECT_NEAR(lf.balancobarra(2).imag(), 0.0, 1e-12);
  EXPECT_EQ(gp->state()->potinj(1).real(), -1.0);
  EXPECT_EQ(gr->model()->valor("Vref"), 1.02);
}

TEST_F(Tres, BalancoResiduosEPerdas)
{
  LFLOWstd lf(r.ilha.get(), 0);
  EXPECT_EQ(lf.barraresiduomax(), 0);
  double quad = 0.0, max = 0.0;
  int pos = 0;
  for (int i = 1; i <= 3; ++i) {
    complex s = lf.balancobarra(i);
    quad += std::norm(s);
    for (double x : {std::abs(s.real()), std::abs(s.imag())})
      if (x > max) {
        max = x;
        pos = i;
      }
  }
  EXPECT_NEAR(lf.residuoquad(), quad, 1e-14);
  EXPECT_EQ(lf.residuomax(), max);
  EXPECT_EQ(lf.barraresiduomax(), pos);
  // Load plus what the lines draw at bus 3.
  LT *l = static_cast<LT *>(b3->serie(1));
  EXPECT_NEAR(std::abs(lf.balancobarra(3) - (complex(0.8, 0.3) + complex(l->state()->potenciatotal(2, 1000)))), 0.0, 1e-14);
  complex perdas = 0.0;
  for (BARRA *b : {b1, b2})
    perdas += b->serie(b == b1 ? 1 : 2)->state()->perdas(1000);
  EXPECT_NEAR(std::abs(lf.perdas() - perdas), 0.0, 1e-14);
  // A voltage gone bad is the largest mismatch, at its bus.
  b2->state()->settensao(tens(std::nan(""), 0.0));
  EXPECT_EQ(lf.residuomax(), HUGE_VAL);
  EXPECT_EQ(lf.barraresiduomax(), 1);
}

TEST(Residuos, IlhaEquilibradaNaoMudaAPosicao)
{
  Ilha r;
  r.gerador(r.barra(MOD_SEQPOS), "GERADOR#Mdl:V0", V0)->state()->setadmt(0.0, -1, 1, 1);
  r.fecha();
  LFLOWstd lf(r.ilha.get(), 0);
  EXPECT_EQ(lf.residuomax(), 0.0);
  EXPECT_EQ(lf.barraresiduomax(), 0);
  EXPECT_EQ(lf.perdas(), complex(0.0));
}

// ---- DC pass --------------------------------------------------------------------------------------

TEST(FluxoDC, DuasBarras)
{
  Ilha r;
  BARRA *b1 = r.barra(MOD_SEQPOS);
  BARRA *b2 = r.barra(MOD_SEQPOS);
  r.gerador(b1, "GERADOR#Mdl:V0", {{"Vref", 1.0}, {"Aref", 0.0}});
  r.carga(b2, complex(0.3, 0.1));
  r.carga(b2, complex(0.2, 0.0));
  r.linha(b1, b2, 0.1); // b = 10
  r.fecha();
  b2->state()->settensao(tens(0.97, 0.4, POLAR));
  LFLOWstd lf(r.ilha.get(), 0);
  lf.fluxodc();
  EXPECT_NEAR(std::arg(V(b2)), -0.05, 1e-12);
  EXPECT_NEAR(std::abs(V(b2)), 0.97, 1e-14);
  EXPECT_NEAR(std::abs(V(b1) - complex(1.0, 0.0)), 0.0, 1e-14);
}

// Reference 1, loads of 0.3 at 2 and 0.2 at 3; reactances 1-2 0.1, 1-3 0.2, 2-3 0.25.
// [14 -4; -4 9] x = [0.3; 0.2] gives x2 = 3.5/110 and x3 = 4/110.
TEST(FluxoDC, TresBarrasResolvidaAMao)
{
  for (int ordem : {0, 2}) {
    Ilha r;
    BARRA *b1 = r.barra(MOD_SEQPOS);
    BARRA *b2 = r.barra(MOD_SEQPOS);
    BARRA *b3 = r.barra(MOD_SEQPOS);
    r.gerador(b1, "GERADOR#Mdl:V0", {{"Vref", 1.05}, {"Aref", 0.2}});
    r.carga(b2, complex(0.3, 0.2));
    r.carga(b3, complex(0.2, -0.1));
    r.linha(b1, b2, 0.1);
    r.linha(b1, b3, 0.2);
    r.linha(b2, b3, 0.25);
    r.fecha();
    LFLOWstd lf(r.ilha.get(), ordem);
    lf.fluxodc();
    EXPECT_NEAR(std::arg(V(b2)), -3.5 / 110.0, 1e-12) << ordem;
    EXPECT_NEAR(std::arg(V(b3)), -4.0 / 110.0, 1e-12) << ordem;
    EXPECT_NEAR(std::abs(V(b1) - std::polar(1.05, 0.2)), 0.0, 1e-14);
  }
}

TEST(FluxoDC, ApenasAReferencia)
{
  Ilha r;
  BARRA *b = r.barra(MOD_SEQPOS);
  r.gerador(b, "GERADOR#Mdl:V0", V0);
  r.fecha();
  LF lf(r.ilha.get(), 0);
  complex antes = V(b);
  lf.fluxodc();
  lf.desacoplado(3, 7);
  EXPECT_EQ(V(b), antes);
  EXPECT_EQ(lf.bp().valor(1, 1), 1e10);
  EXPECT_EQ(lf.bpp().valor(1, 1), 1e10);
}

// ---- B', B'' and the fast decoupled iterations ------------------------------------------------------

// Reference 1, PV 2, PQ 3 and 4. Lines 1-3 (x 0.1), two in parallel 3-4 (x 0.2 and 0.4), a
// purely resistive device 2-4, 2-3 (x 0.5).
struct Quatro : ::testing::Test {
  Ilha r;
  BARRA *b[5];
  Quatro()
  {
    for (int i = 1; i <= 4; ++i)
      b[i] = r.barra(MOD_SEQPOS);
    r.gerador(b[1], "GERADOR#Mdl:V0", {{"Vref", 1.0}, {"Aref", 0.0}});
    r.gerador(b[2], "GERADOR#Mdl:PV", {{"P", 0.4}, {"Vref", 1.02}, {"Qmn", -1.0}, {"Qmx", 1.0}});
    r.carga(b[3], complex(0.5, 0.2));
    r.carga(b[4], complex(0.3, 0.1));
    r.linha(b[1], b[3], 0.1);
    r.linha(b[3], b[4], 0.2);
    r.linha(b[3], b[4], 0.4);
    LT *res = r.serie(new LT("R", 0, 1), b[2], b[4]);
    res->state()->setadmtmutua(complex(2.0, 0.0), -1, 1, 1);
    r.linha(b[2], b[3], 0.5);
    r.fecha();
  }
};

TEST_F(Quatro, MatrizesDoDesacoplado)
{
  LF lf(r.ilha.get(), 0);
  ASSERT_EQ(lf.tipobarra(1), 0);
  ASSERT_EQ(lf.tipobarra(2), 1);
  rMatriz Bp = lf.bp();
  EXPECT_EQ(Bp.valor(1, 1), 1e10);
  EXPECT_EQ(Bp.nelem(), 1u + 3u + 3u + 3u);
  EXPECT_NEAR(Bp.valor(2, 2), 1e-6 + 2.0, 1e-12);
  EXPECT_NEAR(Bp.valor(2, 4), -1e-6, 1e-12); // resistive: substitute term
  EXPECT_NEAR(Bp.valor(3, 3), 10.0 + 5.0 + 2.5 + 2.0, 1e-12);
  EXPECT_NEAR(Bp.valor(3, 4), -7.5, 1e-12); // both parallel lines
  EXPECT_NEAR(Bp.valor(3, 2), -2.0, 1e-12);
  EXPECT_EQ(Bp.valor(3, 1), 0.0); // nothing into the reference's column
  EXPECT_NEAR(Bp.valor(4, 4), 7.5 + 1e-6, 1e-12);

  rMatriz Bpp = lf.bpp();
  EXPECT_EQ(Bpp.valor(1, 1), 1e10);
  EXPECT_EQ(Bpp.valor(2, 2), 1e10); // PV: pinned
  EXPECT_EQ(Bpp.nelem(), 2u + 2u + 2u);
  EXPECT_NEAR(Bpp.valor(3, 3), -lf.ybus(3, 3).imag(), 1e-12);
  EXPECT_NEAR(Bpp.valor(3, 4), -7.5, 1e-12); // one element for the parallel lines
  EXPECT_NEAR(Bpp.valor(4, 4), 7.5, 1e-12);
  EXPECT_EQ(Bpp.valor(4, 2), 0.0);
}

TEST_F(Quatro, IteracoesMudamSoOQueAsFlagsPedem)
{
  auto tensoes = [&] {
    std::vector<complex> v;
    for (int i = 1; i <= 4; ++i)
      v.push_back(V(b[i]));
    return v;
  };
  LFLOWstd lf(r.ilha.get(), 0);
  lf.fluxodc();
  auto v0 = tensoes();
  lf.desacoplado(0, 7);
  EXPECT_EQ(tensoes(), v0);
  lf.desacoplado(1, 0);
  EXPECT_EQ(tensoes(), v0);

  lf.desacoplado(1, 2); // PQ magnitudes only
  auto v1 = tensoes();
  EXPECT_EQ(v1[0], v0[0]);
  EXPECT_EQ(v1[1], v0[1]);
  for (int i : {2, 3}) {
    EXPECT_NE(std::abs(v1[(size_t)i]), std::abs(v0[(size_t)i]));
    EXPECT_NEAR(std::arg(v1[(size_t)i]), std::arg(v0[(size_t)i]), 1e-14);
  }
  lf.desacoplado(1, 1); // PV and PQ angles only
  auto v2 = tensoes();
  EXPECT_EQ(v2[0], v1[0]);
  for (int i : {1, 2, 3}) {
    EXPECT_NEAR(std::abs(v2[(size_t)i]), std::abs(v1[(size_t)i]), 1e-14);
    EXPECT_NE(std::arg(v2[(size_t)i]), std::arg(v1[(size_t)i]));
  }
}

// From a flat start a few iterations with step control lower the mismatch, and the generator
// update then closes the reference and PV balances.
TEST_F(Quatro, DesacopladoReduzResiduo)
{
  LFLOWstd lf(r.ilha.get(), 0);
  lf.partidaplana();
  lf.fluxodc();
  double r0 = lf.residuoquad();
  lf.executa2(8, 0);
  double r1 = lf.residuoquad();
  EXPECT_LT(r1, r0);
  lf.desacoplado(5, 7);
  EXPECT_LT(lf.residuoquad(), r1);
  lf.atualizageradores();
  EXPECT_NEAR(std::abs(lf.balancobarra(1)), 0.0, 1e-12);
  EXPECT_NEAR(lf.balancobarra(2).imag(), 0.0, 1e-12);
}
