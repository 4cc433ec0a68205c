// The relay characteristic chart and its series, on relays built with the model library's
// functions (alone, and those of the generator-protection example): the curves against the
// relay functions' formulas, captions per function, the failures of a relay's data, the axis
// limits, the chart's function rule, axes and units, and pictures of the chart.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_comum.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_reles.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "roteiro.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/models/blcs.h"
#include "tests/Nucleo/rede.h"

#include <QImage>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace quelvar;

namespace {

class Reles : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      GTEST_SKIP() << "model library missing";
    grafico.resize(720, 520);
    curvas.DefineGrafico(&grafico);
  }
  void TearDown() override
  {
    BasesGerador = BasesEstudo{};
    roteiro().Encerra();
  }

  template <class R> RELE *Novo(const char *nome = "R")
  {
    reles.emplace_back(new R(nome));
    return reles.back().get();
  }
  static GRP *Funcao(RELE *r, const char *grupo) { return r->model()->grp(grupo); }
  static void Define(RELE *r, const char *grupo, const char *parm, double v)
  {
    PARM *p = Funcao(r, grupo)->findparm(parm);
    ASSERT_NE(p, nullptr) << grupo << " " << parm;
    p->setval(v);
  }
  static void Retira(RELE *r, const char *grupo, const char *parm)
  {
    GRP *g = Funcao(r, grupo);
    ASSERT_TRUE(g->delparm(g->parm(parm))) << grupo << " " << parm;
  }
  static void RetiraBloco(RELE *r, const char *grupo)
  {
    ASSERT_TRUE(r->model()->delblc(r->model()->grp(grupo))) << grupo;
  }
  // The function block renamed: its parameters stay in the model, the block is not found.
  static void RenomeiaBloco(RELE *r, const char *grupo) { r->model()->grp(grupo)->setname("Outro"); }
  // Present values of the relay's voltage and current, at the sources of the function's inputs.
  static void Mede(RELE *r, const char *funcao, double V, double Va, double I, double Ia)
  {
    auto fonte = [](VARINP *in) {
      VAROUT *o = in->ptrcnx;
      while (auto *g = dynamic_cast<GRPINP *>(o))
        o = g->fora->ptrcnx;
      return o;
    };
    GRP *f = r->model()->grp(funcao);
    fonte(f->findinp("Vmod"))->v = V;
    fonte(f->findinp("Imod"))->v = I;
    ModeloTP(r)->findout("Vang")->v = Va;
    ModeloTC(r)->findout("Iang")->v = Ia;
  }
  // The text of the failure of building the relay's series, empty when it is built.
  static QString Falha(RELE *r)
  {
    return Erro([r] { GraficoReles::NovaSerie(r); });
  }
  template <class S> static std::unique_ptr<S> Serie(RELE *r)
  {
    std::unique_ptr<SerieRele> s = GraficoReles::NovaSerie(r);
    auto *t = dynamic_cast<S *>(s.get());
    EXPECT_NE(t, nullptr) << r->type();
    if (!t)
      return nullptr;
    s.release();
    return std::unique_ptr<S>(t);
  }
  // The text of the tool's exception the call throws, empty when it throws none.
  template <class F> static QString Erro(F chamada)
  {
    try {
      chamada();
    } catch (const QuelvarException &e) {
      return e.Mensagem();
    }
    return {};
  }
  // The time of a curve at x, interpolated log-log between its points.
  static double TempoEm(const SerieReleXY &s, double x)
  {
    const auto &p = s.Pontos();
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
      if (p[i].x <= x && x <= p[i + 1].x) {
        const double t = (std::log(x) - std::log(p[i].x)) / (std::log(p[i + 1].x) - std::log(p[i].x));
        return std::exp(std::log(p[i].y) + t * (std::log(p[i + 1].y) - std::log(p[i].y)));
      }
    ADD_FAILURE() << "x fora da curva: " << x;
    return NAN;
  }
  void VeCaixa(const QString &texto) { roteiro().EsperaCaixa(Resposta::Ok, texto); }

  std::vector<std::unique_ptr<RELE>> reles;
  TGrafico grafico;
  GraficoReles curvas;
};

// ---- Shared helpers ----------------------------------------------------------------------------

TEST(BasesDoGerador, BasesEFatoresPorTipoDeUnidade)
{
  CalculaBasesGerador(13.8);
  EXPECT_NEAR(BasesGerador.Ibase, 4183.6976, 1e-4);
  EXPECT_NEAR(BasesGerador.Zbase, 1.9044, 1e-9);
  EXPECT_DOUBLE_EQ(BasesGerador.Sbase, 100.0);
  EXPECT_DOUBLE_EQ(BasesGerador.Fbase, 60.0);
  const struct
  {
    int tipo, modo;
    double fator;
  } casos[] = {{0, 1, 13.8},   {1, 1, 0.0138}, {2, 1, 4183.6976}, {3, 1, 1.9044}, {4, 1, 100}, {12, 1, 100},
               {5, 1, 100000}, {6, 1, 60},     {7, 1, 0.23},      {8, 1, 1 / 13.8}, {9, 1, 1},  {13, 1, 1},
               {-1, 1, 1},     {2, 0, 1},      {3, 2, 1}};
  for (const auto &c : casos)
    EXPECT_NEAR(FatorBaseGerador(c.tipo, c.modo), c.fator, 1e-4) << c.tipo << " " << c.modo;

  // Without a terminal bus bar (or a voltage that is not positive): the bases of 1 kV.
  for (double v : {1.0, 0.0, -13.8}) {
    CalculaBasesGerador(v);
    EXPECT_DOUBLE_EQ(BasesGerador.Vbase, 1.0);
    EXPECT_NEAR(BasesGerador.Ibase, 57735.0269, 1e-4);
    EXPECT_NEAR(BasesGerador.Zbase, 0.01, 1e-12);
  }
  ReiniciaBasesGerador();
  EXPECT_EQ(BasesGerador.Vbase + BasesGerador.Sbase + BasesGerador.Ibase + BasesGerador.Zbase, 4.0);
  BasesGerador = BasesEstudo{};
}

TEST(BasesDoGerador, IndiceDoTipoDeRele)
{
  const std::pair<const char *, int> casos[] = {{"RL00", 1}, {"RL21", 2},  {"RL25", 4},   {"RL47", 9},  {"RL51", 12},
                                                {"RL51G", 13}, {"RL59G", 16}, {"RL78", 17}, {"RL81u", 18}, {"RL81o", 19},
                                                {"RL99", 21}, {"RL87", 0},  {"rl51", 0},   {"RL51 ", 0}, {"", 0}};
  for (const auto &[tipo, indice] : casos)
    EXPECT_EQ(IndiceTipoRele(tipo), indice) << tipo;
}

// ---- Series ------------------------------------------------------------------------------------

TEST_F(Reles, CadaFuncaoComSeusRotulosEClasse)
{
  struct Caso
  {
    std::function<RELE *()> cria;
    const char *titulo, *grandeza, *unidade;
    int tipounidade;
    const char *classe;  // family
  };
  const Caso casos[] = {
      {[&] { return Novo<RL21>(); }, "Característica de Relé de Distância", "R", "Ohm", 3, "C"},
      {[&] { return Novo<RL24>(); }, "Característica de Relé de Sobreexcitação", "V/F", "kV/Hz", 7, "T"},
      {[&] { return Novo<RL27>(); }, "Característica de Relé de Subtensão", "V", "kV", 0, "X"},
      {[&] { return Novo<RL32>(); }, "Característica de Relé de Direcional de Potência", "Potência", "MW", 9, "T"},
      {[&] { return Novo<RL40>(); }, "Característica de Relé de Perda de Excitação", "R", "Ohm", 3, "C"},
      {[&] { return Novo<RL46>(); }, "Característica de Relé de Sobrecorrente de Sequênca (-)", "I (Seq -) / I pickup", "", 9, "X"},
      {[&] { return Novo<RL47>(); }, "Característica de Relé de Sobretensão de Sequência (-)", "V (Seq -) / V pickup", "", 9, "X"},
      {[&] { return Novo<RL49>(); }, "Característica de Relé de Imagem Térmica de Corrente", "I", "A", 2, "T"},
      {[&] { return Novo<RL50>(); }, "Característica de Relé de Sobrecorrente Instantâneo", "Corrente", "A", 2, "T"},
      {[&] { return Novo<RL51>(); }, "Característica de Relé de Sobrecorrente Temporizado", "I / I pickup", "", 9, "X"},
      {[&] { return Novo<RL51G>(); }, "Característica de Relé de Sobrecorrente Temporizado de Neutro", "I / I pickup", "", 9, "X"},
      {[&] { return Novo<RL51V>(); }, "Característica de Relé de Sobrecorrente com Restrição de Tensão", "(I / I pickup) / V", "1/kV", 8, "X"},
      {[&] { return Novo<RL59>(); }, "Característica de Relé de Sobretensão", "V / V pickup", "", 9, "X"},
      {[&] { return Novo<RL59G>(); }, "Característica de Relé de Sobretensão de Neutro", "V / V pickup", "", 9, "X"},
      {[&] { return Novo<RL81u>(); }, "Característica de Relé de Subfrequência", "Frequência", "Hz", 6, "T"},
      {[&] { return Novo<RL81o>(); }, "Característica de Relé de Sobrefrequência", "Frequência", "Hz", 6, "T"},
      {[&] { return Novo<RL25>(); }, "Característica de Tempo Definido", "", "", 0, "T"},
      {[&] { return Novo<RL78>(); }, "Característica de Tempo Definido", "", "", 0, "T"},
  };
  for (const Caso &c : casos) {
    RELE *r = c.cria();
    SCOPED_TRACE(r->type());
    std::unique_ptr<SerieRele> s = GraficoReles::NovaSerie(r);
    EXPECT_EQ(s->titulo, c.titulo);
    EXPECT_EQ(s->grandeza, c.grandeza);
    EXPECT_EQ(s->unidade, c.unidade);
    EXPECT_EQ(s->tipounidade, c.tipounidade);
    EXPECT_EQ(s->nome, "R");
    EXPECT_EQ(s->bloco, QString("Fnc#") + (r->type() + 2));
    EXPECT_EQ(s->codigo, IndiceTipoRele(r->type()));
    const char familia = dynamic_cast<SerieReleCircular *>(s.get())      ? 'C'
                         : dynamic_cast<SerieReleXY *>(s.get())          ? 'X'
                         : dynamic_cast<SerieReleTempoDefinido *>(s.get()) ? 'T'
                                                                           : '?';
    EXPECT_EQ(familia, c.classe[0]);
    // Units: "pu" on a per-unit chart; the unit in engineering units (the 32 always "MW").
    s->DefineGrafico(&curvas);
    EXPECT_EQ(s->Unidade(), std::strcmp(r->type(), "RL32") == 0 ? QString("MW") : QString("pu"));
    curvas.DefineModoUnidade(1);
    EXPECT_EQ(s->Unidade(), c.unidade);
    curvas.DefineModoUnidade(0);
  }
}

// The 51 of the library (dial 1, pickup 1, Tr 0): the standard's times at 2, 5 and 10 times the
// pickup, and the curve type read truncated.
TEST_F(Reles, Curva51DosTiposInversos)
{
  const struct
  {
    double tipo;
    double t2, t5, t10;
  } casos[] = {{1, 3.8032, 1.6883, 1.2068}, {2, 7.0277, 1.3081, 0.6891}, {3, 9.5217, 1.2967, 0.4065},
               {2.9, 7.0277, 1.3081, 0.6891}, {0, 3.8032, 1.6883, 1.2068}, {4, 3.8032, 1.6883, 1.2068},
               {-1, 3.8032, 1.6883, 1.2068}};
  for (const auto &c : casos) {
    SCOPED_TRACE(c.tipo);
    RELE *r = Novo<RL51>();
    Define(r, "Fnc#51", "tipo", c.tipo);
    auto s = Serie<SerieRele51>(r);
    ASSERT_TRUE(s);
    EXPECT_NEAR(TempoEm(*s, 2), c.t2, 2e-3);
    EXPECT_NEAR(TempoEm(*s, 5), c.t5, 2e-3);
    EXPECT_NEAR(TempoEm(*s, 10), c.t10, 2e-3);
    ASSERT_EQ(s->Pontos().size(), 1000u);
    EXPECT_DOUBLE_EQ(s->Pontos().front().x, 1.01);
    EXPECT_NEAR(s->Pontos().back().x, 99.5415, 1e-4);
    EXPECT_FALSE(s->curvaconstante);
  }
  // The response time follows the curve, as the function adds it after the disc closes; the dial
  // multiplies; the abscissae are multiples of the pickup.
  RELE *r = Novo<RL51>();
  Define(r, "Fnc#51", "dial", 0.5);
  Define(r, "Fnc#51", "Tr", 0.2);
  Define(r, "Fnc#51", "pickup", 2.0);
  auto s = Serie<SerieRele51>(r);
  EXPECT_NEAR(TempoEm(*s, 5), 0.5 * 1.6883 + 0.2, 2e-3);
  EXPECT_DOUBLE_EQ(s->Pontos().front().x, 2.01 / 2.0);
  EXPECT_DOUBLE_EQ(s->XMin(), 2.01 / 2.0);
  EXPECT_TRUE(s->logx && s->logy);
}

// The other inverse-time functions against the library's formulas.
TEST_F(Reles, CurvasInversasDasOutrasFuncoes)
{
  RELE *r59 = Novo<RL59>();
  Define(r59, "Fnc#59", "pickup", 1.1);
  Define(r59, "Fnc#59", "K", 2.0);
  Define(r59, "Fnc#59", "p", 2.0);
  auto s59 = Serie<SerieRele59>(r59);
  const PontoCurva p0 = s59->Pontos()[0];
  EXPECT_DOUBLE_EQ(p0.x, 1.11 / 1.1);
  EXPECT_NEAR(p0.y, 2.0 / (p0.x * p0.x - 1) + 0.1, 1e-9);

  RELE *r51v = Novo<RL51V>();
  Define(r51v, "Fnc#51V", "Tr", 0.3);
  auto s51v = Serie<SerieRele51V>(r51v);
  const PontoCurva q = s51v->Pontos()[500];
  EXPECT_NEAR(q.y, 1.5 / (std::sqrt(q.x) - 1 + 1e-6) + 0.3, 1e-9);

  // 46 and 47: multiples of the pickup from 1.1 to just below 30, linear axes, own block.
  for (RELE *r : {Novo<RL46>(), Novo<RL47>()}) {
    const char *bloco = std::strcmp(r->type(), "RL46") == 0 ? "Fnc#46" : "Fnc#47";
    Define(r, bloco, "K2", 20.0);
    auto s = Serie<SerieRele46>(r);
    EXPECT_DOUBLE_EQ(s->Pontos().front().x, 1.1);
    EXPECT_LT(s->Pontos().back().x, 30.0);
    EXPECT_GT(s->Pontos().back().x, 29.9);
    EXPECT_NEAR(s->Pontos()[10].y, 20.0 / (std::pow(s->Pontos()[10].x, 2) + 1e-6), 1e-9);
    EXPECT_FALSE(s->logx || s->logy);
  }

  // 27: voltages from 0.01 × pickup up to pickup - 0.01, increasing, every time positive.
  RELE *r27 = Novo<RL27>();
  Define(r27, "Fnc#27", "K", 1.0);
  auto s27 = Serie<SerieRele27>(r27);
  const auto &p = s27->Pontos();
  EXPECT_NEAR(p.front().x, 0.008, 1e-12);
  EXPECT_NEAR(p.back().x, 0.79, 1e-12);
  for (std::size_t i = 1; i < p.size(); ++i) {
    ASSERT_GT(p[i].x, p[i - 1].x);
    ASSERT_GT(p[i].y, 0.5);
  }
  EXPECT_NEAR(p[300].y, 1.0 / (0.8 / p[300].x - 1 + 1e-6) + 0.5, 1e-9);
}

// Curves that degenerate to a constant time, and the settings refused.
TEST_F(Reles, CurvasConstantesEFalhas)
{
  // 27 without "K": at Tr, not constant; with K = 0: constant.
  RELE *semK = Novo<RL27>();
  Retira(semK, "Fnc#27", "K");
  RELE *k0 = Novo<RL27>();
  const struct
  {
    RELE *r;
    bool constante;
    double y;
  } casos27[] = {{semK, false, 0.5}, {k0, true, 0.5}};
  for (const auto &c : casos27) {
    auto s = Serie<SerieRele27>(c.r);
    EXPECT_EQ(s->curvaconstante, c.constante);
    EXPECT_DOUBLE_EQ(s->YMin(), c.y);
    EXPECT_DOUBLE_EQ(s->YMax(), c.y);
  }

  // 59 with K 0.0005, p 2: constant at its response time (0.1 s), x from (pickup + 0.01)/pickup.
  RELE *r59 = Novo<RL59>();
  Define(r59, "Fnc#59", "K", 0.0005);
  Define(r59, "Fnc#59", "p", 2.0);
  auto s59 = Serie<SerieRele59>(r59);
  EXPECT_TRUE(s59->curvaconstante);
  EXPECT_DOUBLE_EQ(s59->YMin(), 0.1);
  EXPECT_DOUBLE_EQ(s59->YMax(), 0.1);
  EXPECT_DOUBLE_EQ(s59->XMin(), 1.11 / 1.1);

  // Refusals, and a model lacking what a series reads.
  RELE *v0 = Novo<RL51V>("51V K0");
  Define(v0, "Fnc#51V", "K", 0.0);
  RELE *p0 = Novo<RL59>("59 p0");
  Define(p0, "Fnc#59", "K", 1.0);
  Define(p0, "Fnc#59", "p", 0.0);
  RELE *p0k0 = Novo<RL59>("59 p0 K0");
  Define(p0k0, "Fnc#59", "p", 0.0);
  RELE *sem51 = Novo<RL51G>("51G");
  RenomeiaBloco(sem51, "Fnc#51");
  RELE *sem49 = Novo<RL49>();
  RenomeiaBloco(sem49, "Fnc#49");
  RELE *semTP = Novo<RL21>();
  RetiraBloco(semTP, "Fnc#TP");
  RELE *semTC = Novo<RL40>();
  RetiraBloco(semTC, "Fnc#TC");
  RELE *semPickup = Novo<RL50>("Rele sem pickup");
  Retira(semPickup, "Fnc#50", "pickup");
  RELE *pickupNegativo = Novo<RL51>("51 negativo");
  Define(pickupNegativo, "Fnc#51", "pickup", -1.0);
  const std::pair<RELE *, QString> falhas[] = {
      {v0, "quelvar: valor do parâmetro K aproximadamente 0"},
      {p0, "quelvar: Parâmetro p de Relé 59 nulo"},
      {p0k0, ""},
      {sem51, "quelvar: modelo de relé não identificado: 'Fnc#51G'"},
      {sem49, "quelvar: modelo de relé não identificado: 'Fnc#49'"},
      {semTP, "quelvar: dados de TP não encontrado: 'Fnc#21'"},
      {semTC, "quelvar: dados de TC não encontrado: 'Fnc#40'"},
      {semPickup, "quelvar: parâmetro pickup não encontrado no relé 'Rele sem pickup'"},
      {pickupNegativo, "quelvar: pickup do relé '51 negativo' deve ser positivo"},
      {nullptr, "quelvar: tentativa de exibir característica de relé indefinido."},
  };
  for (const auto &[r, texto] : falhas)
    EXPECT_EQ(Falha(r), texto) << (r ? r->name() : "null");

  EXPECT_STREQ(QuelvarException().what(), "quelvar: Erro nao identificado");
  EXPECT_STREQ(QuelvarGraphicException("QuelvarG: x").what(), "QuelvarG: x");
}

// R-X circles, and the measured point with each function's sign.
TEST_F(Reles, CirculosEPontoMedido)
{
  RELE *r40 = Novo<RL40>();
  Define(r40, "Fnc#40", "Xc", 0.3);
  Define(r40, "Fnc#40", "pickup", 0.25);
  auto s40 = Serie<SerieRele40>(r40);
  EXPECT_DOUBLE_EQ(s40->raio, 0.25);
  EXPECT_DOUBLE_EQ(s40->rcentro, 0.0);
  EXPECT_DOUBLE_EQ(s40->xcentro, -0.3);
  // No current: the point at the origin, inside the limits.
  EXPECT_DOUBLE_EQ(s40->XMin(), -0.25);
  EXPECT_DOUBLE_EQ(s40->XMax(), 0.25);
  EXPECT_DOUBLE_EQ(s40->YMin(), -0.55);
  EXPECT_DOUBLE_EQ(s40->YMax(), 0.0);

  const struct
  {
    double V, Va, I, Ia, r, x;
  } casos[] = {{1.0, 0.0, 2.0, 0.0, 0.5, 0.0}, {1.0, M_PI / 2, 0.5, 0.0, 0.0, 2.0}, {-1.0, 0.0, 2.0, 0.0, 0.5, 0.0},
               {1.0, 0.3, 1e-5, 0.0, 0.0, 0.0}, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
  for (const auto &c : casos) {
    const auto [r, x] = SerieReleCircular::ImpedanciaAparente(c.V, c.Va, c.I, c.Ia);
    EXPECT_NEAR(r, c.r, 1e-12);
    EXPECT_NEAR(x, c.x, 1e-12);
  }

  // The present values of the model: V/I for the 21, -V/I for the 40.
  RELE *r21 = Novo<RL21>();
  Mede(r21, "Fnc#21", 1.0, 0.5, 2.0, 0.0);
  auto s21 = Serie<SerieRele21>(r21);
  EXPECT_NEAR(s21->rmedido, 0.5 * std::cos(0.5), 1e-12);
  EXPECT_NEAR(s21->xmedido, 0.5 * std::sin(0.5), 1e-12);
  EXPECT_DOUBLE_EQ(s21->raio, 0.5);
  EXPECT_DOUBLE_EQ(s21->rcentro, 0.1294);
  EXPECT_DOUBLE_EQ(s21->xcentro, 0.483);
  Mede(r40, "Fnc#40", 1.0, 0.5, 2.0, 0.0);
  auto s40b = Serie<SerieRele40>(r40);
  EXPECT_NEAR(s40b->rmedido, -0.5 * std::cos(0.5), 1e-12);
  EXPECT_NEAR(s40b->xmedido, -0.5 * std::sin(0.5), 1e-12);

  // A point far away: the series holds the centre in white; the limits still reach it.
  Mede(r21, "Fnc#21", 1.0, 0.0, 1e-4 / 2, 0.0);
  auto longe = Serie<SerieRele21>(r21);
  longe->DefineGrafico(&curvas);
  EXPECT_DOUBLE_EQ(longe->XMax(), 20000.0);
  TSerie *t = longe->CriaSerie();
  ASSERT_EQ(t->Conta(), 1u);
  EXPECT_DOUBLE_EQ(t->X()[0], 0.1294);
  EXPECT_EQ(t->Cor(), QColor(Qt::white));
}

TEST_F(Reles, LimitesDigitados)
{
  RELE *r = Novo<RL50>();
  Define(r, "Fnc#50", "pickup", 0.8);
  Define(r, "Fnc#50", "Tr", 0.5);
  auto s = Serie<SerieRele50>(r);
  EXPECT_DOUBLE_EQ(s->XMin(), 0.8);
  EXPECT_DOUBLE_EQ(s->XMax(), 0.8);
  EXPECT_DOUBLE_EQ(s->YMin(), 0.5);
  EXPECT_DOUBLE_EQ(s->YMax(), 0.5);
  const struct
  {
    double x;
    const char *erro;
    double xmax;
  } xs[] = {{0.5, "QuelvarG: xmax igual ao tempo de resposta", 10.0},
            {0.0, "QuelvarG: xmax menor que tempo de resposta", 10.0},
            {-1.0, "QuelvarG: xmax menor que tempo de resposta", 10.0},
            {2.0, "", 2.0}};
  for (const auto &c : xs) {
    s->xmax = 0.8;
    EXPECT_EQ(Erro([&] { s->DefineXMax(c.x); }), c.erro) << c.x;
    EXPECT_DOUBLE_EQ(s->xmax, c.xmax) << c.x;
  }
  const struct
  {
    double tr, y;
    const char *erro;
    double ymax;
  } ys[] = {{0.0, 0.0, "", 1.0}, {2.0, 2.0, "", 3.0}, {2.0, 5.0, "", 5.0}, {2.0, 1.0, "QuelvarG: limite ymax < ymin", 7.0}};
  for (const auto &c : ys) {
    s->tr = c.tr;
    s->ymax = 7.0;
    EXPECT_EQ(Erro([&] { s->DefineYMax(c.y); }), c.erro) << c.tr << " " << c.y;
    EXPECT_DOUBLE_EQ(s->ymax, c.ymax) << c.tr << " " << c.y;
  }

  auto xy = Serie<SerieRele51>(Novo<RL51>());
  const struct
  {
    double a, b;
    const char *erro;
    double xmin, xmax;
  } xys[] = {{10, 1, "", 1, 10},
             {0, 5, "QuelvarG: tentativa de visualizar gráfico com xmin ou xmax igual a 0.", 0.1, 1000},
             {-1, 5, "QuelvarG: tentativa de visualizar gráfico com xmin ou xmax < 0 em escala logarítmica.", 0.1, 1000},
             {3, 3, "QuelvarG: tentativa de visualizar gráfico com xmin == xmax.", 0.1, 1000}};
  for (const auto &c : xys) {
    EXPECT_EQ(Erro([&] { xy->DefineLimitesX(c.a, c.b); }), c.erro) << c.a << " " << c.b;
    EXPECT_DOUBLE_EQ(xy->xmin, c.xmin);
    EXPECT_DOUBLE_EQ(xy->xmax, c.xmax);
  }
}

// ---- Chart -------------------------------------------------------------------------------------

TEST_F(Reles, GraficoDeUmaFuncaoPorVez)
{
  EXPECT_FALSE(curvas.LimiteXPositivo());
  EXPECT_TRUE(curvas.Limpa());
  EXPECT_NE(curvas.AdicionaRele(Novo<RL51>("51")), nullptr);
  EXPECT_EQ(curvas.Funcao(), 12);
  EXPECT_EQ(grafico.NumSeries(), 1);
  EXPECT_EQ(grafico.Titulo(), "Característica de Relé de Sobrecorrente Temporizado");
  EXPECT_EQ(grafico.TituloEixo(Eixo::Esquerdo), "t [s]");
  EXPECT_EQ(grafico.TituloEixo(Eixo::Inferior), "I / I pickup [pu]");
  EXPECT_TRUE(grafico.Logaritmico(Eixo::Inferior));
  EXPECT_TRUE(grafico.Logaritmico(Eixo::Esquerdo));
  EXPECT_DOUBLE_EQ(grafico.Minimo(Eixo::Esquerdo), 0.001);
  EXPECT_DOUBLE_EQ(grafico.Maximo(Eixo::Esquerdo), 10000.0);
  EXPECT_DOUBLE_EQ(grafico.Minimo(Eixo::Inferior), 1.01);
  EXPECT_NEAR(grafico.Maximo(Eixo::Inferior), 99.5415, 1e-4);
  EXPECT_EQ(grafico.Serie(0)->Titulo(), "51");
  EXPECT_EQ(grafico.Serie(0)->Conta(), 1000u);
  EXPECT_TRUE(curvas.LimiteXPositivo());
  EXPECT_FALSE(curvas.LimiteYPositivo());

  // 51G joins 51; a 50 empties the chart; a 51 after it empties it again.
  curvas.AdicionaRele(Novo<RL51G>("51G"));
  EXPECT_EQ(curvas.Funcao(), 12);
  EXPECT_EQ(grafico.NumSeries(), 2);
  EXPECT_NE(grafico.Serie(0)->Cor(), grafico.Serie(1)->Cor());
  EXPECT_EQ(curvas.Series()[1]->cor, grafico.Serie(1)->Cor());
  curvas.AdicionaRele(Novo<RL50>("50"));
  EXPECT_EQ(curvas.Funcao(), 11);
  EXPECT_EQ(grafico.NumSeries(), 1);
  curvas.AdicionaRele(Novo<RL51>("51b"));
  EXPECT_EQ(curvas.Funcao(), 12);
  ASSERT_EQ(curvas.Series().size(), 1u);
  EXPECT_EQ(grafico.Serie(0)->Titulo(), "51b");

  // A chart of the underfrequency function takes every relay: linear axes with margins, title
  // and caption of the series just added, the first series' again after Atualiza.
  curvas.Limpa();
  EXPECT_FALSE(grafico.EixoVisivel(Eixo::Esquerdo));
  curvas.AdicionaRele(Novo<RL81u>("81u"));
  curvas.AdicionaRele(Novo<RL51>("51c"));
  EXPECT_EQ(curvas.Funcao(), 18);
  EXPECT_EQ(grafico.NumSeries(), 2);
  EXPECT_FALSE(grafico.Logaritmico(Eixo::Inferior));
  EXPECT_FALSE(grafico.Logaritmico(Eixo::Esquerdo));
  EXPECT_EQ(grafico.Titulo(), "Característica de Relé de Sobrecorrente Temporizado");
  curvas.Atualiza();
  EXPECT_EQ(grafico.Titulo(), "Característica de Relé de Subfrequência");
  EXPECT_EQ(grafico.TituloEixo(Eixo::Inferior), "Frequência [pu]");
  const GraficoReles::Limites l = curvas.LimitesSeries();
  EXPECT_NEAR(grafico.Minimo(Eixo::Inferior), l.xmin - 0.1 * (l.xmax - l.xmin), 1e-9);
  EXPECT_NEAR(grafico.Maximo(Eixo::Esquerdo), l.ymax + 0.1 * (l.ymax - l.ymin), 1e-9);
}

TEST_F(Reles, EixosPorTipoDeGrafico)
{
  // A definite-time series as built: a degenerate span widens by 0.1 on each side.
  RELE *r50 = Novo<RL50>();
  Define(r50, "Fnc#50", "pickup", 2.0);
  Define(r50, "Fnc#50", "Tr", 0.3);
  curvas.AdicionaRele(r50);
  EXPECT_DOUBLE_EQ(grafico.Minimo(Eixo::Inferior), 1.9);
  EXPECT_DOUBLE_EQ(grafico.Maximo(Eixo::Inferior), 2.1);
  EXPECT_DOUBLE_EQ(grafico.Minimo(Eixo::Esquerdo), 0.2);
  EXPECT_DOUBLE_EQ(grafico.Maximo(Eixo::Esquerdo), 0.4);
  EXPECT_EQ(grafico.TituloEixo(Eixo::Inferior), "Corrente [pu]");

  // 25: a definite-time series on a curve chart: "t [s]", linear.
  curvas.Limpa();
  curvas.AdicionaRele(Novo<RL25>());
  EXPECT_EQ(curvas.Funcao(), 4);
  EXPECT_EQ(grafico.TituloEixo(Eixo::Esquerdo), "t [s]");
  EXPECT_FALSE(grafico.Logaritmico(Eixo::Inferior) || grafico.Logaritmico(Eixo::Esquerdo));

  // A constant 27 beside a normal one: linear axes, 10 % on the left of X only.
  curvas.Limpa();
  RELE *normal = Novo<RL27>();
  Define(normal, "Fnc#27", "K", 1.0);
  curvas.AdicionaRele(normal);
  EXPECT_TRUE(grafico.Logaritmico(Eixo::Inferior));
  curvas.AdicionaRele(Novo<RL27>());
  EXPECT_TRUE(curvas.TemCurvaConstante());
  EXPECT_FALSE(grafico.Logaritmico(Eixo::Inferior) || grafico.Logaritmico(Eixo::Esquerdo));
  const GraficoReles::Limites l = curvas.LimitesSeries();
  EXPECT_NEAR(grafico.Minimo(Eixo::Inferior), l.xmin - 0.1 * (l.xmax - l.xmin), 1e-12);
  EXPECT_DOUBLE_EQ(grafico.Maximo(Eixo::Inferior), l.xmax);

  // Margins alone.
  const struct
  {
    GraficoReles::Limites l;
    int tipo;
    bool logX, logY;
    GraficoReles::Limites r;
  } margens[] = {
      {{1, 2, 10, 20}, 0, false, false, {0.9, 2.1, 9, 21}},
      {{1, 2, 10, 20}, 1, false, false, {1, 2, 9, 21}},
      {{1, 2, 10, 20}, 2, false, false, {0.9, 2, 9, 21}},
      {{-1, 2, 10, 20}, 1, true, true, {0, 2, 10, 20}},
      {{1, 1, 10, 20}, 1, true, true, {0.9, 1.1, 9, 21}},
  };
  for (const auto &m : margens) {
    const auto r = GraficoReles::AplicaMargens(m.l, m.tipo, m.logX, m.logY);
    EXPECT_NEAR(r.xmin, m.r.xmin, 1e-12);
    EXPECT_NEAR(r.xmax, m.r.xmax, 1e-12);
    EXPECT_NEAR(r.ymin, m.r.ymin, 1e-12);
    EXPECT_NEAR(r.ymax, m.r.ymax, 1e-12);
  }
}

TEST_F(Reles, UnidadesDeEngenharia)
{
  CalculaBasesGerador(13.8);
  RELE *r40 = Novo<RL40>("40");
  Define(r40, "Fnc#40", "Xc", 0.3);
  Define(r40, "Fnc#40", "pickup", 0.25);
  curvas.AdicionaRele(r40);
  EXPECT_EQ(grafico.TituloEixo(Eixo::Esquerdo), "X [pu]");
  EXPECT_EQ(grafico.TituloEixo(Eixo::Inferior), "R [pu]");
  const double x0 = grafico.Minimo(Eixo::Inferior), y0 = grafico.Minimo(Eixo::Esquerdo);
  curvas.DefineModoUnidade(1);
  EXPECT_EQ(grafico.TituloEixo(Eixo::Esquerdo), "X [Ohm]");
  EXPECT_EQ(grafico.TituloEixo(Eixo::Inferior), "R [Ohm]");
  EXPECT_NEAR(grafico.Minimo(Eixo::Inferior), x0 * 1.9044, 1e-9);
  EXPECT_NEAR(grafico.Minimo(Eixo::Esquerdo), y0 * 1.9044, 1e-9);
  // The R-X chart hands no limits to its series.
  curvas.DefineLimites(1, 2, 3, 4);
  EXPECT_NEAR(grafico.Minimo(Eixo::Inferior), x0 * 1.9044, 1e-9);

  // A 51 in engineering units: its axis needs no factor.
  curvas.Limpa();
  curvas.AdicionaRele(Novo<RL51>());
  EXPECT_EQ(grafico.TituloEixo(Eixo::Inferior), "I / I pickup");
  EXPECT_DOUBLE_EQ(grafico.Minimo(Eixo::Inferior), 1.01);
  // Limits typed in display units reach the curve per unit.
  curvas.DefineLimites(2, 20, 0, 0);
  EXPECT_DOUBLE_EQ(grafico.Minimo(Eixo::Inferior), 2);
  EXPECT_DOUBLE_EQ(grafico.Maximo(Eixo::Inferior), 20);
  EXPECT_THROW(curvas.DefineLimites(0, 20, 0, 0), QuelvarGraphicException);
}

// An R-X chart as Qt draws it: one ohm as long on R as on X (within a pixel over the range shown)
// and the circle as wide as high, at the chart's size, wide, tall, in engineering units and zoomed;
// the limits set stay inside the range shown. A 51 after it shows its own limits again.
TEST_F(Reles, ImpedanciaEmEscalaIgual)
{
  RELE *r21 = Novo<RL21>("21");
  Mede(r21, "Fnc#21", 1.0, 0.4, 1.0, 0.0);
  ASSERT_NE(curvas.AdicionaRele(r21), nullptr);
  const SerieRele &s = *curvas.Series()[0];
  // Layout, the deferred refresh and a second layout for the new labels.
  auto assenta = [&] {
    for (int i = 0; i < 3; ++i) {
      grafico.grab();
      QTest::qWait(10);
    }
  };
  auto confere = [&](const char *foto, bool circulo = true) {
    SCOPED_TRACE(foto);
    assenta();
    const auto *ex = qobject_cast<QValueAxis *>(grafico.EixoQt(Eixo::Inferior));
    const auto *ey = qobject_cast<QValueAxis *>(grafico.EixoQt(Eixo::Esquerdo));
    ASSERT_TRUE(ex && ey);
    const QRectF plot = grafico.RetanguloPlot();
    const double dx = ex->max() - ex->min(), dy = ey->max() - ey->min();
    const double px = plot.width() / dx, py = plot.height() / dy;
    EXPECT_LE(std::fabs(px - py) * std::max(dx, dy), 1.0) << px << " " << py;
    EXPECT_LE(ex->min(), grafico.Minimo(Eixo::Inferior) + 1e-12);
    EXPECT_GE(ex->max(), grafico.Maximo(Eixo::Inferior) - 1e-12);
    EXPECT_LE(ey->min(), grafico.Minimo(Eixo::Esquerdo) + 1e-12);
    EXPECT_GE(ey->max(), grafico.Maximo(Eixo::Esquerdo) - 1e-12);
    SalvaFoto(&grafico, foto);
    if (!circulo)
      return;
    // The circle's painted extent inside the plot, the measured point's cross left out.
    const QImage img = grafico.grab().toImage();
    const double f = s.Fator();
    const QPointF ponto(grafico.PixelDoValor(Eixo::Inferior, 0.92 * f), grafico.PixelDoValor(Eixo::Esquerdo, 0.39 * f));
    QRect caixa;
    for (int y = int(plot.top()); y < int(plot.bottom()); ++y)
      for (int x = int(plot.left()); x < int(plot.right()); ++x)
        if (img.pixelColor(x, y) == s.cor && (std::fabs(x - ponto.x()) > 8 || std::fabs(y - ponto.y()) > 8))
          caixa |= QRect(x, y, 1, 1);
    const double diametro = 2 * 0.5 * f * px;
    EXPECT_NEAR(caixa.width(), diametro, 3.0);
    EXPECT_LE(std::abs(caixa.width() - caixa.height()), 2) << caixa.width() << " x " << caixa.height();
  };
  confere("grafico_reles_21");
  grafico.resize(1000, 400);
  confere("grafico_reles_21_largo");
  grafico.resize(400, 700);
  confere("grafico_reles_21_alto");
  curvas.DefineModoUnidade(1);
  confere("grafico_reles_21_ohm");
  const QRectF plot = grafico.RetanguloPlot();
  grafico.ZoomRetangulo(QRectF(plot.left() + 20, plot.top() + 150, 300, 100));
  confere("grafico_reles_21_zoom", false);
  grafico.DesfazZoom();
  confere("grafico_reles_21_sem_zoom");

  curvas.Limpa();
  ASSERT_NE(curvas.AdicionaRele(Novo<RL51>()), nullptr);
  assenta();
  EXPECT_FALSE(grafico.EscalaIgual());
  const auto *lx = qobject_cast<QLogValueAxis *>(grafico.EixoQt(Eixo::Inferior));
  ASSERT_NE(lx, nullptr);
  EXPECT_NEAR(lx->min(), grafico.Minimo(Eixo::Inferior), 1e-9);
  EXPECT_NEAR(lx->max(), grafico.Maximo(Eixo::Inferior), 1e-6);
}

TEST_F(Reles, FalhasDoGrafico)
{
  GraficoReles sem;
  EXPECT_EQ(Erro([&] { sem.DefineGrafico(nullptr); }), "quelvar: gráfico indefinido.");
  EXPECT_THROW(sem.Grafico(), QuelvarException);
  EXPECT_THROW(curvas.AdicionaRele(nullptr), QuelvarGraphicException);

  // A series that cannot be built: its text in a box, the chart as it was.
  curvas.AdicionaRele(Novo<RL51>("51"));
  RELE *semTC = Novo<RL21>();
  RetiraBloco(semTC, "Fnc#TC");
  VeCaixa("quelvar: dados de TC não encontrado: 'Fnc#21'");
  EXPECT_EQ(curvas.AdicionaRele(semTC), nullptr);
  EXPECT_EQ(curvas.Funcao(), 12);
  EXPECT_EQ(grafico.NumSeries(), 1);
  VeCaixa("QuelvarG: nenhum gráfico associado");
  EXPECT_EQ(sem.AdicionaRele(Novo<RL51>()), nullptr);

  // The manager gone before its chart: painting goes on without it.
  {
    TGrafico outro;
    outro.resize(300, 200);
    {
      GraficoReles g;
      g.DefineGrafico(&outro);
      g.AdicionaRele(Novo<RL51>());
    }
    EXPECT_FALSE(outro.grab().isNull());
  }
}

// The example case's generator: bases from its 13.8 kV terminal bus bar, every relay on a chart
// of the frequency functions, and the pictures.
TEST_F(Reles, ReleDoExemploDeProtecao)
{
  RedeAtual rede;
  openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  ASSERT_EQ(loadsee(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx", rede.see.get(), "KAVEL"), 0);
  rede.see->montatopologia(1);
  SUBEST *usina = nullptr;
  std::vector<SUBEST *> pilha;
  for (int i = 1; i <= rede.raiz()->maxsubest(); ++i)
    if (std::strcmp(rede.raiz()->subest(i)->name(), "UTE PROTECAO") == 0)
      usina = rede.raiz()->subest(i);
  for (int i = 1; !usina && i <= rede.raiz()->maxarea(); ++i)
    for (int j = 1; j <= rede.raiz()->area(i)->maxsubest(); ++j)
      if (std::strcmp(rede.raiz()->area(i)->subest(j)->name(), "UTE PROTECAO") == 0)
        usina = rede.raiz()->area(i)->subest(j);
  ASSERT_NE(usina, nullptr);
  auto *g = dynamic_cast<GERADOR *>(usina->buscadevice("UG-1"));
  ASSERT_NE(g, nullptr);
  InfoGerador topologia(g);
  CalculaBasesGerador(topologia);
  EXPECT_DOUBLE_EQ(BasesGerador.Vbase, 13.8);
  auto rele = [&](const char *nome) {
    for (int i = 1; i <= usina->maxrele(); ++i)
      if (std::strcmp(usina->rele(i)->name(), nome) == 0)
        return usina->rele(i);
    ADD_FAILURE() << nome;
    return static_cast<RELE *>(nullptr);
  };

  curvas.AdicionaRele(rele("Rele 81U"));
  for (int i = 1; i <= usina->maxrele(); ++i) {
    if (usina->rele(i) != rele("Rele 81U")) {
      EXPECT_NE(curvas.AdicionaRele(usina->rele(i)), nullptr) << usina->rele(i)->name();
    }
  }
  EXPECT_EQ(grafico.NumSeries(), 16);
  EXPECT_EQ(curvas.Funcao(), 18);

  // Three 51 curves; a 40 circle with its point.
  curvas.Limpa();
  RELE *r51 = rele("Rele 51");
  for (double tipo : {1.0, 2.0, 3.0}) {
    Define(r51, "Fnc#51", "tipo", tipo);
    SerieRele *s = curvas.AdicionaRele(r51);
    ASSERT_NE(s, nullptr);
    s->nome = QString("Rele 51 tipo %1").arg(tipo);
  }
  curvas.Atualiza();
  SalvaFoto(&grafico, "grafico_reles_51");
  RELE *r40 = rele("Rele 40");
  Define(r40, "Fnc#40", "Xc", 0.3);
  Define(r40, "Fnc#40", "pickup", 0.25);
  Mede(r40, "Fnc#40", 1.0, 0.0, 1.0 / 0.3, -1.4);
  curvas.Limpa();
  ASSERT_NE(curvas.AdicionaRele(r40), nullptr);
  QTest::qWait(20);  // the replaced axes go with the deferred deletions
  SalvaFoto(&grafico, "grafico_reles_40");
  // The circle is painted: the series colour at the circle's top and bottom on its vertical.
  const QImage img = grafico.grab().toImage();
  const QColor cor = curvas.Series()[0]->cor;
  auto tinta = [&](double x, double y) {
    const int px = int(grafico.PixelDoValor(Eixo::Inferior, x)), py = int(grafico.PixelDoValor(Eixo::Esquerdo, y));
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (img.pixelColor(px + dx, py + dy) == cor)
          return true;
    return false;
  };
  EXPECT_TRUE(tinta(0.0, -0.05));
  EXPECT_TRUE(tinta(0.0, -0.55));
  EXPECT_TRUE(tinta(0.25, -0.3));
  EXPECT_FALSE(tinta(0.0, -0.3));
}

} // namespace
