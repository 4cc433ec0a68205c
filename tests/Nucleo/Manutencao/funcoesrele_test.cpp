// Relay functions and relay creation on small substations built through the engine: the function
// tables, what a relay is said to measure, the checks of a substation, the unique names, and the
// breaker, devices and points a new relay takes; Cancel in the editor takes it out again.
#include "reles.h"

#include "Nucleo/Plataforma/Textos.h"

namespace {

using FuncoesRele = ComReles;

// Checks how a relay function, known by an index from 1 to 21, is named, described, validated
// against a substation and turned into a relay. The table lookups are tested first on bare values,
// then relays are created on substations that hold just the bars and devices the case needs.
// Creation first validates the substation, then picks devices, points and a breaker, and lastly
// opens the editor, where Cancel undoes it. Tags are matched with case, and an unknown tag gives
// 0.
TEST_F(FuncoesRele, Indices)
{
  EXPECT_EQ(IndiceFuncaoRele("RL00"), 1);
  EXPECT_EQ(IndiceFuncaoRele("RL51"), 12);
  EXPECT_EQ(IndiceFuncaoRele("RL81u"), 18);
  EXPECT_EQ(IndiceFuncaoRele("RL99"), 21);
  EXPECT_EQ(IndiceFuncaoRele("rl51"), 0);
  EXPECT_EQ(IndiceFuncaoRele("RL78"), 0);
  EXPECT_EQ(IndiceFuncaoRele(""), 0);
  // Tag and index must be inverse to each other. Index 17 is left out: its description is the bare
  // word Rele, the same as for an index outside the table such as 40.
  for (int i = 1; i <= 21; ++i) {
    if (i != 17) {
      EXPECT_EQ(IndiceFuncaoRele(TipoFuncaoRele(i)), i);
    }
  }
  EXPECT_EQ(DescricaoFuncaoRele(12), "Rele de Sobrecorrente Temporizado");
  EXPECT_EQ(DescricaoFuncaoRele(17), "Rele");
  EXPECT_EQ(DescricaoFuncaoRele(40), "Rele");

  int nTP = 0, nTC = 0;
  bool g = false, f = false, p = false;
  unsigned char c = 0;
  EntradasFuncaoRele(21, nTP, nTC, g, f, p, c);
  EXPECT_EQ(nTP, 2);
  EXPECT_EQ(nTC, 2);
  EXPECT_TRUE(f);
  EXPECT_FALSE(g || p || c);
  // A value the previous call did not leave there, so an unwanted write by the next call would
  // show.
  nTP = 7;
  EntradasFuncaoRele(0, nTP, nTC, g, f, p, c);
  EXPECT_EQ(nTP, 7) << "an unknown index writes nothing";
  EXPECT_EQ(GrandezaFixaRele(6, false), "Potencia");
  EXPECT_EQ(GrandezaFixaRele(13, true), "Ntr.");
  EXPECT_EQ(GrandezaFixaRele(12, true), "");
  EXPECT_EQ(DescricaoTCRele(12, 17), "TC: Ic + k*In");
  EXPECT_EQ(DescricaoTPRele(12, 15), "") << "fault loops are current codes only";
  EXPECT_EQ(DescricaoTPRele(12, 0), "");
  EXPECT_EQ(DescricaoTPRele(4, 3), "TP: Seq. +") << "a fixed quantity wins";
}

TEST_F(FuncoesRele, DescricaoDaConexao)
{
  RL51 r51("a");
  // Code 4 on the current input reads as phase A. The voltage part of the same text appears
  // although nothing was set for it, so it comes from the relay's initial state.
  r51.settccomp(1, 4);
  RL24 r24("b");
  r24.settpcomp(1, 9);
  RL46 r46("c");
  RL81o r81("d");
  RL00 r00("e");
  RL32 r32("f");
  EXPECT_EQ(DescricaoConexaoRele(&r51), "TP: Seq. +, TC: Fase A");
  EXPECT_EQ(DescricaoConexaoRele(&r24), "TP: Linha AB, Freq.");
  EXPECT_EQ(DescricaoConexaoRele(&r46), "TC: Seq. -");
  EXPECT_EQ(DescricaoConexaoRele(&r81), "Frequencia");
  EXPECT_EQ(DescricaoConexaoRele(&r00), "");
  EXPECT_EQ(DescricaoConexaoRele(&r32), "Potencia");
}

TEST_F(FuncoesRele, RecusasDaSubestacao)
{
  // One bar and one load, with no generator: enough for some functions, but short of the second
  // point that function 4 needs.
  Barra(1);
  Carga("C", 1);
  struct Caso
  {
    int funcao;
    const char *texto;
  } casos[] = {
      {7, "Nao ha geradores instalados para a conexao do rele."},
      {13, "Nao ha geradores instalados para a conexao do rele."},
      {14, "Nao ha geradores instalados para a conexao do rele."},
      {16, "Nao ha geradores instalados para a conexao do rele."},
      {4, "Numero insuficiente de pontos/barramentos para a conexao do rele."},
      {1, "Nao ha unidade de comunicacao instalada para a conexao do rele."},
  };
  // Each refusal is checked twice: from the validation alone, and through creation, which must
  // show the same text in a box and return null without adding a relay.
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.funcao);
    QString m;
    EXPECT_FALSE(ValidaConexaoRele(c.funcao, se, m));
    EXPECT_EQ(m, c.texto);
    roteiro().EsperaCaixa(Resposta::Ok, c.texto);
    EXPECT_EQ(CriaRele(c.funcao, se), nullptr);
  }
  EXPECT_EQ(se->maxrele(), 0);
  // A second, empty network separates the two messages: function 12 complains of missing points,
  // while function 20 complains of missing devices.
  RedeAtual vazia;
  SUBEST *s = vazia.subest(vazia.raiz(), 9, "V");
  QString m;
  EXPECT_FALSE(ValidaConexaoRele(12, s, m));
  EXPECT_EQ(m, "Numero insuficiente de pontos/barramentos para a conexao do rele.");
  EXPECT_FALSE(ValidaConexaoRele(20, s, m));
  EXPECT_EQ(m, "Nao ha equipamentos instalados para a conexao do rele.");
  vazia.barra(s, 1);
  EXPECT_TRUE(ValidaConexaoRele(20, s, m)) << "one bus bar is a device";
}

TEST_F(FuncoesRele, DispositivosEmFalta)
{
  Barra(1);
  Barra(2);
  Disjuntor("DJ", 1, 2);
  // Validation lets this substation through, because bars count as devices there. The refusal
  // comes one step later, when creation looks for something it can measure.
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1444));
  EXPECT_EQ(CriaRele(20, se), nullptr) << "switches and bus bars are not measured";
  Carga("C", 1);
  // The load now gives one device to measure, but function 21 has two current inputs (nTC is 2 in
  // the table), so it is still refused, with a different text.
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1446));
  EXPECT_EQ(CriaRele(21, se), nullptr);
  EXPECT_EQ(se->maxrele(), 0);
}

TEST_F(FuncoesRele, RL59GMedeNoGerador)
{
  Barra(1);
  GERADOR *g = Gerador("G", 1);
  RELE *r = Cria(16);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->type(), "RL59G");
  INPDEVC *e = Entrada(r, "Fnc#TP", "TENS");
  ASSERT_NE(e, nullptr);
  // The voltage input is tied to the generator as a device and not to its node.
  EXPECT_EQ(e->device(), g);
  EXPECT_EQ(titulo, "Adicionando Rele de Sobretensao de Neutro");
}

TEST_F(FuncoesRele, RL25MedeOsDoisPrimeirosPontos)
{
  BARMTO *b1 = Barra(1), *b2 = Barra(2);
  Barra(3);
  RELE *r = Cria(4);
  ASSERT_NE(r, nullptr);
  // The two voltage inputs take points 1 and 2 in order, and the frequency input shares point 1.
  // The third bar is there to show that it is left unused.
  EXPECT_EQ(No(r, "Fnc#TP", "TENS"), b1);
  EXPECT_EQ(No(r, "Fnc#TP2", "TENS"), b2);
  EXPECT_EQ(No(r, "Fnc#FR", "FREQ"), b1);
  EXPECT_EQ(r->modo(-1), 2) << "no breaker: alarm";
  EXPECT_EQ(Disjuntor(r), nullptr);
}

TEST_F(FuncoesRele, LinhaMedidaNoTerminal2EDisjuntor)
{
  Barra(1);
  Barra(2);
  DISJNT *dj = Disjuntor("DJ", 1, 2);
  // The line arrives at bar 2, so the end inside this substation is its terminal 2, and that is
  // the end the relay must measure.
  LT *lt = LinhaChegando("LT", 2);
  RELE *r = Cria(12);
  ASSERT_NE(r, nullptr);
  INPDEVC *e = Entrada(r, "Fnc#TC", "CORR");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->device(), lt);
  EXPECT_EQ(e->terminal(), 2);
  // Mode 1 goes with a breaker found for the relay. Without one, as in the previous test, the mode
  // is 2.
  EXPECT_EQ(r->modo(-1), 1);
  EXPECT_EQ(Disjuntor(r), dj);
  EXPECT_EQ(r->amostras.capacidade(), 512) << "recording on";
  EXPECT_EQ(r->container(), se);
}

TEST_F(FuncoesRele, NomesUnicos)
{
  Barra(1);
  Carga("C", 1);
  RELE *a = Cria(12);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->name(), "Rele 51");
  // Lower case and outer blanks must not hide the clash: the name still counts as Rele 51, so the
  // next relay becomes Rele 51 (2).
  a->setname(" rele 51 ");
  EXPECT_TRUE(ExisteNomeRele(se, "RELE 51"));
  RELE *b = Cria(12);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name(), "Rele 51 (2)");
  // With the plain name and (2) both taken, the next free suffix is 3; a name nobody uses comes
  // back unchanged.
  EXPECT_EQ(NomeUnicoRele(se, "Rele 51"), "Rele 51 (3)");
  EXPECT_EQ(NomeUnicoRele(se, "Rele 50"), "Rele 50");
}

TEST_F(FuncoesRele, CancelarRetiraORele)
{
  Barra(1);
  CARGA *c = Carga("C", 1);
  ASSERT_NE(Cria(12), nullptr);
  // The false argument makes the helper cancel the editor. Creation then returns null, and the
  // count stays at 1 with the earlier RL51 untouched.
  EXPECT_EQ(Cria(11, false), nullptr);
  ASSERT_EQ(se->maxrele(), 1);
  EXPECT_STREQ(se->rele(1)->type(), "RL51");
  EXPECT_TRUE(se->rele(1)->mede(c));
}

TEST_F(FuncoesRele, GeradorDado)
{
  Barra(1);
  Barra(2);
  Gerador("G1", 1);
  GERADOR *g2 = Gerador("G2", 2);
  // G2 is passed explicitly and is not the first generator, so a relay that ignored the arguments
  // and took G1 would fail here.
  RELE *r = Cria(7, true, g2->no(), g2);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Entrada(r, "Fnc#TC", "CORR")->device(), g2);
  EXPECT_EQ(No(r, "Fnc#TP", "TENS"), g2->no()) << "the generator's own node";
}

TEST(NomePontoRele, Rotulos)
{
  RedeAtual rede;
  SUBEST *s = rede.subest(rede.raiz(), 1, "S");
  BARMTO *b = s->addbarmto(new BARMTO(7, "B1", 13.8, 1));
  NO *n = s->grafo()->criano(12);
  // A bar is labelled by its name and number, while a node without a bar has just its number to
  // show.
  EXPECT_EQ(NomePonto(b), "B1 (# 7)");
  EXPECT_EQ(NomePonto(n), "NO # 12");
}

} // namespace
