// The load and generation change functions on a small case built through the engine.
#include "caso.h"

#include "Nucleo/Ferramentas/AlteracaoCarga.h"

#include <cmath>
#include <vector>

using namespace casoteste;

namespace {

using AlteracaoCarga = ComBiblioteca;

// P and Q of C1, C2 and G2, and "Vref" of the reference G1 (which has neither P nor Q).
std::vector<double> Estado(CASO &c)
{
  // The order is shared with the expected rows of the tests: indices 0 to 3 are loads, 4 and 5 are
  // G2, and 6 is a value that no power change may touch.
  return {CASO::valor(c.c1, "P"), CASO::valor(c.c1, "Q"), CASO::valor(c.c2, "P"),
          CASO::valor(c.c2, "Q"), CASO::valor(c.g2, "P"), CASO::valor(c.g2, "Q"),
          CASO::valor(c.g1, "Vref")};
}

void Perto(const std::vector<double> &obtido, const std::vector<double> &esperado, const std::string &caso)
{
  // A size mismatch returns here, before the loop could index past the shorter vector.
  ASSERT_EQ(obtido.size(), esperado.size());
  for (size_t i = 0; i < obtido.size(); ++i)
    EXPECT_NEAR(obtido[i], esperado[i], 1e-12) << caso << ", valor " << i;
}

std::vector<std::string> Nomes(const Dispositivos &l)
{
  std::vector<std::string> r;
  for (DEVICE *d : l)
    r.push_back(d->name());
  return r;
}

} // namespace

TEST_F(AlteracaoCarga, ListasESomasNaOrdemDaRede)
{
  CASO c;
  DEVICE *c3 = c.carga(c.se3, "C3", "CARGA#pcte", {{"P", 0.1}});
  c.ativa();
  EXPECT_EQ(Nomes(ListaDispositivos(FiltroTodos)), (std::vector<std::string>{"G1", "C1", "C2", "G2", "C3"}))
      << "substations before sub-areas, depth first";
  EXPECT_EQ(Nomes(ListaDispositivos("CARGA")), (std::vector<std::string>{"C1", "C2", "C3"}));
  EXPECT_EQ(Nomes(ListaDispositivos("GERADOR")), (std::vector<std::string>{"G1", "G2"}));
  EXPECT_TRUE(ListaDispositivos("carga").empty()) << "type texts compare exactly";
  EXPECT_EQ(Nomes(ListaDispositivos("LT")), std::vector<std::string>{}) << "lines are no one-terminal devices";
  // Norte includes its sub-area Norte-2, which is where C2 and G2 come from.
  EXPECT_EQ(Nomes(ListaDispositivosArea(c.norte, FiltroTodos)), (std::vector<std::string>{"G1", "C1", "C2", "G2"}));
  EXPECT_EQ(ListaDispositivosArea(c.sul, "CARGA"), Dispositivos{c3});

  double P = 0.0, Q = 0.0;
  SomaCargaSistema(P, Q);
  // 0.5 + 0.5 + 0.1; C3 was given no Q, so the reactive total stays at 0.2 + 0.2.
  EXPECT_NEAR(P, 1.1, 1e-12);
  EXPECT_NEAR(Q, 0.4, 1e-12);
  // Starting from 1.0 shows that the sum does not reset its arguments: C2 brings them to 1.5 and
  // 1.2, and G2's 0.8 is left out.
  P = Q = 1.0;
  SomaCargaArea(c.norte2, P, Q);
  EXPECT_NEAR(P, 1.5, 1e-12) << "added to the accumulators; generators never summed";
  EXPECT_NEAR(Q, 1.2, 1e-12);
}

TEST_F(AlteracaoCarga, PercentualEAbsolutoPorFiltro)
{
  // The functions are plain pointers and capture nothing, so each row reaches the network through
  // SistemaAtual. Only the global change in pu moves generation to follow the loads; a change in
  // pu to one load or one area leaves G2 at 0.8. The bool of the substation and area calls selects
  // a fraction when true and pu when false.
  struct Caso {
    const char *nome;
    void (*altera)();
    std::vector<double> esperado;
  } casos[] = {
      {"0 %", [] { AlterarCargaGlobalPercentual(0.0, 0.0, FiltroTodos); }, {0.5, 0.2, 0.5, 0.2, 0.8, 0.3, 1.0}},
      {"0 pu", [] { AlterarCargaGlobalAbsoluta(0.0, 0.0); }, {0.5, 0.2, 0.5, 0.2, 0.8, 0.3, 1.0}},
      {"TODOS +10 % / -50 %", [] { AlterarCargaGlobalPercentual(0.1, -0.5, FiltroTodos); },
       {0.55, 0.1, 0.55, 0.1, 0.88, 0.15, 1.0}},
      {"CARGA +10 %", [] { AlterarCargaGlobalPercentual(0.1, 0.1, "CARGA"); }, {0.55, 0.22, 0.55, 0.22, 0.8, 0.3, 1.0}},
      {"GERADOR -100 %", [] { AlterarCargaGlobalPercentual(-1.0, -1.0, "GERADOR"); },
       {0.5, 0.2, 0.5, 0.2, 0.0, 0.0, 1.0}},
      {"TODOS -100 %", [] { AlterarCargaGlobalPercentual(-1.0, -1.0, FiltroTodos); }, {0, 0, 0, 0, 0, 0, 1.0}},
      // Two loads of 0.5 + j0.2, G2 of 0.8 + j0.3: G2 takes 0.2 x 0.8 / 1.0 and 0.2 x 0.3 / 0.4.
      {"+0.1 pu balanceado", [] { EXPECT_TRUE(AlterarCargaGlobalAbsoluta(0.1, 0.1).Completa()); },
       {0.6, 0.3, 0.6, 0.3, 0.96, 0.45, 1.0}},
      {"uma carga +0.1 pu", [] { AlterarCargaAbsoluta(ListaDispositivos("CARGA")[1], 0.1, -0.2); },
       {0.5, 0.2, 0.6, 0.0, 0.8, 0.3, 1.0}},
      {"subestação SE2 +50 %", [] { AlterarCargaSubestacao(SistemaAtual->area()->buscasubest("SE2"), 0.5, 0.5, true, FiltroTodos); },
       {0.5, 0.2, 0.75, 0.3, 1.2, 0.45, 1.0}},
      {"área Norte-2 +1 pu CARGA", [] { AlterarCargaArea(SistemaAtual->area()->buscaarea("Norte-2"), 1.0, 0.0, false, "CARGA"); },
       {0.5, 0.2, 1.5, 0.2, 0.8, 0.3, 1.0}},
  };
  for (const Caso &k : casos) {
    // Each row needs a fresh network, since the changes are written into the models and would add
    // up from row to row.
    CASO c;
    k.altera();
    Perto(Estado(c), k.esperado, k.nome);
  }
}

TEST_F(AlteracaoCarga, BalancoSemTotalDeCarga)
{
  CASO c;
  // Loads without reactive power: Q has no share to spread, P still has.
  c.c1->model()->setvalor("Q", 0.0, nullptr);
  c.c2->model()->setvalor("Q", 0.0, nullptr);
  // The shares are each generator's own power over the total passed in, so G2 has 0.8 / 1.0 in P.
  // A zero total gives zero shares instead of a division.
  const Participacoes part = ParticipacaoGeradores(ListaDispositivos("GERADOR"), 1.0, 0.0);
  EXPECT_EQ(part.ativa, (std::vector<double>{0.0, 0.8})) << "G1 has no parameter P";
  EXPECT_EQ(part.reativa, (std::vector<double>{0.0, 0.0}));

  // Both loads rise by 0.1, so G2 takes 0.2 x 0.8 = 0.16 in P and reaches 0.96. The same rise in Q
  // finds no total to divide by, so the loads change, G2 keeps 0.3 and the flag reports it.
  Redistribuicao r = AlterarCargaGlobalAbsoluta(0.1, 0.1);
  EXPECT_FALSE(r.ativaNaoRedistribuida);
  EXPECT_TRUE(r.reativaNaoRedistribuida);
  Perto(Estado(c), {0.6, 0.1, 0.6, 0.1, 0.96, 0.3, 1.0}, "Q sem total");
  for (DEVICE *g : ListaDispositivos("GERADOR"))
    for (const char *p : {"P", "Q", "Vref"}) {
      const double v = CASO::valor(g, p);
      // NaN is accepted because it is what valor gives for a parameter the model lacks; an
      // infinity would fail.
      EXPECT_TRUE(std::isnan(v) || std::isfinite(v)) << g->name() << " " << p;
    }

  // A change of P alone needs no Q share: nothing is reported.
  r = RedistribuirGeracao(0.2, 0.0, 1.2, 0.0, false);
  EXPECT_TRUE(r.Completa());
  // The share uses G2's present 0.96, not its initial 0.8: 0.96 / 1.2 = 0.8, so 0.16 is added and
  // P becomes 1.12.
  EXPECT_NEAR(CASO::valor(c.g2, "P"), 0.96 + 0.2 * 0.96 / 1.2, 1e-12);
}

TEST_F(AlteracaoCarga, RedeSemCargas)
{
  CASO c;
  // C1 and C2 leave the network here, so the test reads G2 directly instead of calling Estado,
  // which needs both loads.
  c.se1->deldevice(c.c1);
  c.se2->deldevice(c.c2);
  c.ativa();
  double P = 0.0, Q = 0.0;
  SomaCargaSistema(P, Q);
  EXPECT_EQ(P, 0.0);
  const Redistribuicao r = RedistribuirGeracao(0.1, 0.1, 0.0, 0.0, false);
  EXPECT_TRUE(r.ativaNaoRedistribuida && r.reativaNaoRedistribuida);
  EXPECT_EQ(CASO::valor(c.g2, "P"), 0.8);
  EXPECT_EQ(CASO::valor(c.g2, "Q"), 0.3);
}

TEST_F(AlteracaoCarga, ParametroPorExpressaoEGeradorSemQ)
{
  CASO c;
  // G3 regulates voltage: its model has P but no parameter Q.
  DEVICE *g3 = c.gerador(c.se3, "G3", "GERADOR#Mdl:PV", {{"P", 0.4}, {"Vref", 1.0}});
  c.ativa();
  PARM *p = c.c2->model()->findparm("P");
  ASSERT_TRUE(p);
  // The expression equals the old value of 0.5, so a scaled result would show as 0.75. Q of the
  // same load is a plain number and still goes from 0.2 to 0.3.
  p->setexpr("0.25*2");
  AlterarCargaGlobalPercentual(0.5, 0.5, FiltroTodos);
  EXPECT_NEAR(CASO::valor(c.c2, "P"), 0.5, 1e-12) << "an expression keeps its value";
  EXPECT_NEAR(CASO::valor(c.c2, "Q"), 0.3, 1e-12);
  EXPECT_NEAR(CASO::valor(g3, "P"), 0.6, 1e-12);

  // Balancing: G3 takes its P share; its Q share is 0.
  const Participacoes part = ParticipacaoGeradores({g3}, 1.0, 1.0);
  ASSERT_EQ(part.ativa.size(), 1u);
  EXPECT_NEAR(part.ativa[0], 0.6, 1e-12);
  EXPECT_EQ(part.reativa, std::vector<double>{0.0});
  // Neither the percentage change nor the share calculation creates the missing parameter.
  EXPECT_TRUE(std::isnan(CASO::valor(g3, "Q")));
}

TEST_F(AlteracaoCarga, CargaTrifasica)
{
  CASO c;
  SUBEST *se = c.subest(c.sul, 4, "SE4", 3);
  DEVICE *y = se->addshunt(new CARGA("Y", 1, 3), 1);
  CASO::instala(y, "CARGA3ph#Mdl:Pcte:Yg", {{"Pa", 0.3}, {"Pb", 0.3}, {"Pc", 0.3}, {"Qa", 0.1}});
  DEVICE *d = se->addshunt(new CARGA("D", 1, 3), 1);
  CASO::instala(d, "CARGA3ph#Mdl:Pcte:D", {{"Pab", 0.6}, {"Qca", 0.3}});
  ASSERT_EQ(y->model()->model3ph(), 3);
  // Three-phase pu is the mean of the phases: 0.3 x 3 / 3 for P. Phases left unset count as zero,
  // so Qa alone gives 0.1 / 3.
  EXPECT_NEAR(PotenciaAtivaPu(y), 0.3, 1e-12) << "a third of 0.9";
  EXPECT_NEAR(PotenciaReativaPu(y), 0.1 / 3, 1e-12);
  double P = 0.0, Q = 0.0;
  SomaCargaArea(c.sul, P, Q);
  // The delta load follows the same rule with its branch values, 0.6 / 3 in P and 0.3 / 3 in Q.
  EXPECT_NEAR(P, 0.3 + 0.2, 1e-12);
  EXPECT_NEAR(Q, 0.1 / 3 + 0.1, 1e-12);

  AlterarCargaPercentual(y, 1.0, -1.0);
  // A change in pu is added whole to each branch, not split in three, so Pbc goes from 0 to 0.1.
  // As pu is the mean of the three, the load's total also rises by 0.1.
  AlterarCargaAbsoluta(d, 0.1, 0.1);
  EXPECT_NEAR(CASO::valor(y, "Pb"), 0.6, 1e-12);
  EXPECT_NEAR(CASO::valor(y, "Qa"), 0.0, 1e-12);
  EXPECT_NEAR(CASO::valor(d, "Pab"), 0.7, 1e-12);
  EXPECT_NEAR(CASO::valor(d, "Pbc"), 0.1, 1e-12);
  EXPECT_NEAR(CASO::valor(d, "Qca"), 0.4, 1e-12);
}

TEST_F(AlteracaoCarga, NaoEscreveValorInfinito)
{
  CASO c;
  // P and Q are judged separately: a result that is not finite leaves the old value, while the
  // valid 0.1 for C2 below is still written to Q.
  AlterarCargaPercentual(c.c1, INFINITY, 0.0);
  AlterarCargaAbsoluta(c.c2, NAN, 0.1);
  EXPECT_EQ(CASO::valor(c.c1, "P"), 0.5);
  EXPECT_EQ(CASO::valor(c.c2, "P"), 0.5);
  EXPECT_NEAR(CASO::valor(c.c2, "Q"), 0.3, 1e-12);
}

TEST_F(AlteracaoCarga, DescricaoEConversao)
{
  CASO c;
  DEVICE *x = c.carga(c.se3, "X", "CARGA#zip", {{"P", 0.1}});
  c.ativa();
  EXPECT_EQ(DescricaoModelo(c.c1), "Modelo P Constante");
  EXPECT_EQ(DescricaoModelo(c.c2), "Modelo ZIP");
  EXPECT_EQ(DescricaoModelo(c.g2), "(PQ) Sem Controle");
  EXPECT_EQ(DescricaoModelo(x), "CARGA#zip") << "no catalogue entry: the model's name";
  EXPECT_DOUBLE_EQ(PuParaMW(0.55), 55.0);
}

TEST_F(AlteracaoCarga, FluxoConvergeDepoisDaAlteracao)
{
  CASO c;
  ASSERT_EQ(c.fluxo(), LFLOWgen::CONVERGIU);
  AlterarCargaGlobalPercentual(0.2, 0.1, FiltroTodos);
  AlterarCargaGlobalAbsoluta(0.05, -0.02);
  EXPECT_EQ(c.fluxo(), LFLOWgen::CONVERGIU);
  // Each load goes 0.5 x 1.2 + 0.05 = 0.65 in P and 0.2 x 1.1 - 0.02 = 0.2 in Q. The second call
  // finds load totals of 1.2 and 0.44, so G2 ends at 0.96 + 0.08 = 1.04 and 0.33 - 0.03 = 0.3.
  // Reading after the flow also shows that solving does not alter these parameters.
  Perto(Estado(c), {0.65, 0.2, 0.65, 0.2, 0.96 + 0.1 * 0.96 / 1.2, 0.33 - 0.04 * 0.33 / 0.44, 1.0}, "depois do fluxo");
}
