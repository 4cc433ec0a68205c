// Converting an ADEPT feeder into a substation of a case built through the engine: device by
// device (then the case's general load flow), at a load, behind a transformer, and inside one
// feeder.
#include "adept_fix.h"

#include "Nucleo/Import/Adept/ioadeptconv.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <cmath>

using namespace adeptteste;

namespace
{

// Takes the place of notificamsg while a test runs and drops every message; the conversion's own
// log lines still reach registros() through d.notifica.
void calado(int, const char *, void *, const char *) {}

// One 13.8 kV substation: bus-bar section 1 with the reference generator.
struct CASO {
  // Keep this member order: each initializer uses the member above it, and C++ initializes members
  // in declaration order, so moving see or area down would use an object not yet built.
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SUBEST *se = area->addsubest(new SUBEST(1, "SE"));
  BARMTO *b1 = se->addbarmto(new BARMTO(1, "B1", 13.8, 1));

  CASO()
  {
    auto *g = static_cast<GERADOR *>(se->addshunt(new GERADOR("G1", 1, 1), 1));
    MODEL *m = newmodel("GERADOR#Mdl:V0");
    g->setmodel(m);
    m->setvalor("Vref", 1.0, nullptr);
    m->setvalor("Aref", 0.0, nullptr);
    m->setvalor("Qmn", -5.0, nullptr);
    m->setvalor("Qmx", 5.0, nullptr);
  }
  DEVICE *dev(const char *nome) { return se->buscadevice(nome); }
  // EXPECT_TRUE does not stop the test, so a missing device or model must not be dereferenced
  // here. The NAN returned instead also fails a following EXPECT_NEAR, because no comparison with
  // NAN holds.
  double valor(const char *nome, const char *parm)
  {
    DEVICE *d = dev(nome);
    EXPECT_TRUE(d && d->model()) << nome;
    return d && d->model() ? d->model()->valor(parm) : NAN;
  }
  // Call it after the conversion: the topology is built first, so the load flow is set up on a
  // network that already holds the imported nodes and devices. The result is the value of
  // resolve(), to be compared with LFLOWgen::CONVERGIU.
  int fluxo()
  {
    EXPECT_TRUE(see.montatopologia(0));
    LFLOWgen lf(&see, 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.setparam(1, 1e-8);
    lf.setparam(2, 40);
    lf.setoption(0x100 | 0x40 | 0x10 | 8);
    return lf.resolve();
  }
};

// Opens the model library once for the suite and swaps the global message hook around each test.
class Conversao : public Adept
{
protected:
  decltype(notificamsg) msg_ = nullptr;
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0); }
  static void TearDownTestSuite() { closelibmodels(); }
  // The current hook is saved before calado replaces it; in the other order TearDown would put
  // calado back and leave later tests without messages.
  void SetUp() override
  {
    Adept::SetUp();
    msg_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = msg_; }
  // Reads a file made of the common titles and parameters plus corpo, then empties the log so that
  // later checks see only the conversion's lines. A failed ASSERT_EQ here returns from le alone,
  // and the test that called it goes on.
  void le(const std::string &corpo)
  {
    ASSERT_EQ(LerArquivoAdept(d, escreve("conv.dat", TITULOS + PARAMETROS + corpo)), ADEPT_OK);
    registros().clear();
  }
};

const double V = 7.9674; // kV phase to neutral: 13.8 kV between phases

} // namespace

// One feeder that takes many branches of the node-by-node mode: accepted devices, adjusted values
// and refusals, then the counts logged and a load flow over the result.
TEST_F(Conversao, NormalNumBarramentoEFluxoConverge)
{
  // NX is missing from the node section on purpose, so the branch and the load that name it must
  // be refused. N6 has x = 0, which the picture check further down relies on.
  le(secoes({{"S1 7.9674 0.1 0.1", "N2 7.9674 0.2 0.1", "N3 7.9674 0.3 0.1", "N4 0.127 0.4 0.1", "N5 7.9674 0.2 0.2", "N6 7.9674 0 0.2"},
             {"S1 1 0 0 0 0 7.9674"},
             {"S1 N2 L 0 ABC CABO 2.0 0.3 0.4 0 0 3.0 0", "N2 N3 S 0 ABC CH", "N3 N4 T 0 ABC TR 100 0.01 0.5 0 0",
              "N2 N5 L 0 ABC CABO 0.002 0.3 0.4 0 0 0 0", "N5 N6 L 0 ABC CABO 1.0 0.3 0.4 0 0 3.0 0", "N3 N6 TS 0 ABC TIE",
              "N3 NX L 0 ABC CABO 1.0 0.3 0.4 0 0 0 0"},
             {"N3 N4 0 1.0 1.1 0.9 0 0 0 0 0 N4"},
             {"N3 1 1 33.3 10 33.3 10 33.4 10", "N4 2 21 20 5", "N6 7 1 10 1 10 1 10 1", "N5 1 75 -100 150 13.8",
              "N6 1 95 -50 100000 13.8 1.0 2 1", "N2 1 95 -50 100000 13.8 1.0 -1 -2", "N3 1 95 -50 100000 13.8 1.0 1 2",
              "N3 1 55 10 100 13.8", "NX 1 1 10 0 10 0 10 0"},
             {},
             {"N6 F 300 1 7.9674", "N5 S 100 1 7.9674"}}));
  CASO c;
  // The counter is global and grows across conversions in the same process, so the test compares
  // it with its earlier value and not with a fixed number.
  const int antes = numeroalimentadoradept;
  ConverterAlimentadorAdeptEquipamento(d, c.b1, d.fontes[1], "NORMAL");
  EXPECT_EQ(numeroalimentadoradept, antes + 1);
  EXPECT_EQ(modocompacto, 0);

  // The breaker at a new node, then the file's nodes above the substation's highest id.
  auto *dj = dynamic_cast<DISJNT *>(c.dev("DJ-ADEPT (S1)"));
  ASSERT_TRUE(dj);
  EXPECT_EQ(dj->no02()->id(), 1);
  EXPECT_EQ(dj->no01()->id(), 2);
  // S1 shares id 2 with the free end of the breaker, which is what ties the feeder to the bus; N2
  // to N6 then follow as 3 to 7.
  std::vector<int> ids;
  for (NODES *n : d.nos)
    ids.push_back(n->numero);
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  BARMTO *n2 = c.se->buscabarmto(3);
  ASSERT_TRUE(n2);
  EXPECT_STREQ(n2->name(), "N2");
  EXPECT_NEAR(n2->vnom(), V * std::sqrt(3.0), 1e-9) << "phase-to-neutral voltages times the square root of 3";
  ASSERT_TRUE(c.se->buscabarmto(2)) << "the source's node becomes a bus-bar section";

  // Line section, in per unit of 100 MVA on the line-to-line voltage.
  const double vl = V * std::sqrt(3.0), zb = vl * vl / 100.0;
  EXPECT_NEAR(c.valor("S1-N2", "R"), 0.6 / zb, 1e-12);
  EXPECT_NEAR(c.valor("S1-N2", "X"), 0.8 / zb, 1e-12);
  // Susceptance multiplies by the base where impedance divides: 3.0 micro per unit of length times
  // 2.0 gives 6e-6, and 190.44 * 6e-6 / 100 is about 1.14e-5.
  EXPECT_NEAR(c.valor("S1-N2", "B"), vl * vl * 6e-6 * 0.01, 1e-12);
  EXPECT_DOUBLE_EQ(static_cast<RAMAL *>(c.dev("S1-N2"))->compr, 2.0);
  EXPECT_TRUE(dynamic_cast<SECCND *>(c.dev("SECC-N2-N3")));
  EXPECT_TRUE(dynamic_cast<DISP_LOG *>(c.dev("N2-N5"))) << "shorter than 3 m: a zero-impedance switch";
  EXPECT_TRUE(logou(" . COMPRIMENTO TOTAL DO RAMAL N2 - N5 MENOR QUE 3.0 METROS - ASSUMINDO TRECHO COM IMPEDANCIA NULA", "IGNORADO"));

  // The regulated transformer, its reactance held at the maximum of its own rating.
  auto *t = dynamic_cast<OLTC *>(c.dev("TRFN3-N4"));
  ASSERT_TRUE(t);
  EXPECT_STREQ(t->model()->name(), "OLTC#Mdl:Pi");
  // The rating is 100 kVA a phase, 0.3 MVA in all, so a value on the transformer's own base is
  // multiplied by 100 / 0.3. R becomes 3.33; X is given as 0.5, is cut to 0.4 and becomes 133.3.
  EXPECT_NEAR(c.valor("TRFN3-N4", "R"), 0.01 * 100.0 / 0.3, 1e-9);
  EXPECT_NEAR(c.valor("TRFN3-N4", "X"), 0.4 * 100.0 / 0.3, 1e-9);
  EXPECT_NEAR(c.valor("TRFN3-N4", "tapmx"), 1.1, 1e-12);
  EXPECT_TRUE(logou(" . REATÂNCIA MAIOR QUE 40.0% PARA O TRANSFORMADOR TRFN3-N4 - ASSUMINDO VALOR DEFAULT", "IGNORADO"));
  EXPECT_TRUE(logou("TIE SWITCH NAO IMPLEMENTADO", "IGNORADO"));
  EXPECT_FALSE(c.dev("SECC-N3-N6")) << "a tie switch gives its log line only";
  EXPECT_TRUE(logou(" . RAMO N3 - NX COM NÓ INEXISTENTE NO ARQUIVO - NÃO INSTALADO", "IGNORADO"));

  // Loads: class power factor 0.9 on 100 kW; a one-phase load; a class outside 1 to 4.
  EXPECT_NEAR(c.valor("Carga:N3", "P"), 0.0009, 1e-15);
  EXPECT_NEAR(c.valor("Carga:N3", "Q"), 0.0009 * std::tan(std::acos(0.9)), 1e-15);
  EXPECT_NEAR(c.valor("Carga:N4", "P"), 0.0002, 1e-15);
  EXPECT_NEAR(c.valor("Carga:N4", "Q"), 0.00005, 1e-15);
  // Class 7 has no factor to apply, so the record's own reactive power is kept: 3 phases of 1 kvar
  // make 3 kvar, or 0.00003.
  EXPECT_NEAR(c.valor("Carga:N6", "Q"), 0.00003, 1e-15);
  EXPECT_TRUE(logou(" . CLASSE 7 DA CARGA N6 FORA DE 1 A 4 - ASSUMINDO SUA POTÊNCIA REATIVA", "IGNORADO"));
  EXPECT_TRUE(logou(" . CARGA NX COM NÓ INEXISTENTE NO ARQUIVO - NÃO INSTALADO", "IGNORADO"));

  // Machines: horsepower induction generator; synchronous limits; the refusals.
  EXPECT_NEAR(c.valor("Gerador:N5", "P"), 100 * 0.746 / 0.925 * 0.001 / 100, 1e-15);
  EXPECT_EQ(*c.dev("Gerador:N5")->usr3(), numeroalimentadoradept);
  EXPECT_TRUE(logou(" . DADOS DA MAQUINA ASSINCRONA N5: CONSIDERANDO EFICIENCIA IGUAL A 92,5%. ", "PROCESSADO"));
  EXPECT_STREQ(c.dev("Gerador:N6")->model()->name(), "GERADOR#Mdl:PV");
  // The last two numbers of a synchronous record are the maximum and then the minimum: "2 1" on N6
  // is accepted, while "1 2" on N3 has its minimum above its maximum and is refused.
  EXPECT_NEAR(c.valor("Gerador:N6", "Qmn"), 0.001, 1e-15);
  EXPECT_TRUE(logou(" . MAQUINA SINCRONA N6 . Qgerd < Qmin ASSUMINDO VALOR MINIMO", "IGNORADO"));
  EXPECT_TRUE(logou(" . MAQUINA SINCRONA N2 . Qgerd > Qmax ASSUMINDO VALOR MAXIMO", "IGNORADO"));
  EXPECT_TRUE(logou(" . Qmin > Qmax, MAQUINA SINCRONA N3 NAO INSTALADA", "IGNORADO"));
  EXPECT_TRUE(logou(" . DADOS DA MAQUINA ASSINCRONA N3 NÃO É GERADOR. ", "PROCESSADO"));
  EXPECT_FALSE(c.dev("Gerador:N3"));

  EXPECT_NEAR(c.valor("Capacitor:N6", "Q"), 0.003, 1e-15);
  EXPECT_TRUE(logou(" . CAPACITOR CHAVEAVEL N5 NAO INSTALADO", "IGNORADO"));
  EXPECT_FALSE(c.dev("Capacitor:N6")->pict()) << "a node with x = 0 draws no capacitor";

  // S1 is left out of the node count, which covers N2 to N6. The seven shunts are the loads at N3,
  // N4 and N6, the machines at N5, N6 and N2, and the capacitor at N6. The tie switch and the
  // branch to NX do not count as branches.
  EXPECT_EQ(contagem(" . Número de Nós Importados "), 5);
  EXPECT_EQ(contagem(" . Número de Cargas/Capacitores/Geradores Importados "), 7);
  EXPECT_EQ(contagem(" . Número de Chaves e Ramais Importados "), 5);

  EXPECT_EQ(c.fluxo(), LFLOWgen::CONVERGIU);
}

// Dropping on a load: the file's total reduces a larger load and replaces a smaller one; a load
// without model stays. Another mode text only connects.
TEST_F(Conversao, NaCargaReduzOuSubstitui)
{
  le(secoes({{"S1 7.9674 0.1 0.1", "N2 7.9674 0.2 0.1"}, {"S1 1 0 0 0 0 7.9674"}, {"S1 N2 L 0 ABC CABO 1 0.3 0.4 0 0 0 0"}, {},
             {"N2 2 1 100 20 100 20 100 20"}, {}, {}}));
  struct ALVO {
    double p; // 0: no model
    const char *linha;
    bool fica;
  };
  // The file's load is three phases of 100 kW and 20 kvar, or 0.003 and 0.0006 in per unit. The
  // first target, 0.01, is larger than that and the second, 0.001, is smaller.
  for (const ALVO &a : std::vector<ALVO>{{0.01, " . Adicionando ALIMENTADOR na Carga", true},
                                         {0.001, " . Substituindo Carga por ALIMENTADOR", false},
                                         {0.0, " . Adicionando ALIMENTADOR na Carga", true}}) {
    SCOPED_TRACE(a.p);
    CASO c;
    auto *cg = static_cast<CARGA *>(c.se->addshunt(new CARGA("CR", 1, 1), 1));
    if (a.p != 0.0) {
      MODEL *m = newmodel("CARGA#pcte");
      cg->setmodel(m);
      m->setvalor("P", a.p, "MW");
      m->setvalor("Q", 0.0, "MVAR");
    }
    registros().clear();
    ConverterAlimentadorAdeptEquipamento(d, cg, d.fontes[1], "OUTRO");
    EXPECT_TRUE(logou(a.linha, "PROCESSADO"));
    EXPECT_EQ(logou(" . Potencia do ALIMENTADOR Superior a Carga "), !a.fica);
    // The conversion may have removed the load, so it is looked up by name again and cg is not
    // touched after the call.
    EXPECT_EQ(c.dev("CR") != nullptr, a.fica);
    if (a.fica && a.p != 0.0) {
      EXPECT_NEAR(c.valor("CR", "P"), a.p - 0.003, 1e-15);
      // Q is subtracted without a floor at zero: 0 - 0.0006 stays negative.
      EXPECT_NEAR(c.valor("CR", "Q"), -0.0006, 1e-15);
    }
    EXPECT_TRUE(c.dev("DJ-ADEPT (S1)"));
    // Zero differs from the -1 that contagem returns for a text never logged: the count line is
    // written even when no node is imported.
    EXPECT_EQ(contagem(" . Número de Nós Importados "), 0);
    EXPECT_EQ(c.se->buscabarmto(2), nullptr) << "no body ran";
  }
}

// A bus that ends at a transformer gets no breaker: the file's transformer at the source node
// becomes it. A source without its node converts nothing.
TEST_F(Conversao, BarramentoComTransformador)
{
  le(secoes({{"S1 7.9674 0.1 0.1", "N2 7.9674 0.2 0.1"}, {"S1 1 0 0 0 0 7.9674", "SZ 1 0 0 0 0 7.9674"},
             {"S1 N2 T 0 ABC TR 100 0.01 0.04 0 0"}, {}, {}, {}, {}}));
  CASO c;
  BARMTO *b2 = c.se->addbarmto(new BARMTO(2, "B2", 13.8, 1));
  c.se->addserie(new TRANSF("T12", 1, 138.0, 13.8, 1), 1, 2);
  // The topology is built before the conversion here, with T12 already joined to bus 2.
  c.see.montatopologia(1);
  ConverterAlimentadorAdeptEquipamento(d, b2, d.fontes[1], "NORMAL");
  EXPECT_EQ(d.fontes[1]->mantemtrafo, 0);
  // No new node is made on this path: S1 takes the bus's own id, and the breaker runs from there
  // to N2 in place of the file's transformer.
  EXPECT_EQ(d.nos[1]->numero, 2);
  auto *dj = dynamic_cast<DISJNT *>(c.dev("DJ-ADEPT (S1)"));
  ASSERT_TRUE(dj);
  EXPECT_EQ(dj->no01()->id(), 2);
  EXPECT_EQ(dj->no02()->id(), d.nos[2]->numero);
  EXPECT_FALSE(c.dev("TRFS1-N2"));
  EXPECT_TRUE(logou(" . Adicionando Disjuntor de Conexão DJ-ADEPT"));

  registros().clear();
  // The highest node id is taken before the second call, to show that a refused source leaves the
  // substation's nodes as they were.
  const int nos = c.se->grafo()->maxno();
  ConverterAlimentadorAdeptEquipamento(d, b2, d.fontes[2], "NORMAL");
  EXPECT_EQ(c.se->grafo()->maxno(), nos);
  EXPECT_TRUE(logou(" . FONTE SZ SEM NÓ NO ARQUIVO - ALIMENTADOR NÃO IMPORTADO", "IGNORADO"));
}

// In compact mode the feeder's nodes and devices go inside a single ALIMTDR, so they are looked up
// through a and not through the substation.
TEST_F(Conversao, CompactaNumAlimentador)
{
  le(secoes({{"S1 7.9674 0.1 0.1", "N2 7.9674 0.2 0.1", "N3 0.127 0.3 0.1", "N4 0.127 0 0"},
             {"S1 1 0 0 0 0 7.9674"},
             {"S1 N2 L 0 ABC CABO 1 0.3 0.4 0 0 3.0 0", "N2 N3 T 0 ABC TR 100 0.01 0.04 0 0", "N3 N4 S 0 ABC CH"},
             {"N2 N3 0 1.02 1.1 0.9 0 0 0 0 0 N3"},
             {"N3 1 1 30 3 60 6 90 9", "N4 1 75 -100 150 0.22", "N4 1 95 -100 150 0.22 1 1 -1"},
             {},
             {"N4 S 100 0 0.127", "N3 F 30 1 0.127"}}));
  CASO c;
  ConverterAlimentadorAdeptEquipamento(d, c.b1, d.fontes[1], "COMPACT");
  EXPECT_EQ(modocompacto, 1);
  EXPECT_EQ(contagem(" . Número de Nós Importados "), 0);
  // The one item counted is the feeder itself; its inner loads, capacitors and branches are not
  // added to the substation's totals.
  EXPECT_EQ(contagem(" . Número de Cargas/Capacitores/Geradores Importados "), 1);
  EXPECT_EQ(contagem(" . Número de Chaves e Ramais Importados "), 0);
  ASSERT_EQ(c.se->maxalimtdr(), 1);
  auto *a = dynamic_cast<ALIMTDR *>(c.se->alimtdr(1));
  ASSERT_TRUE(a);
  EXPECT_STREQ(a->name(), "S1");
  EXPECT_STREQ(a->model()->name(), "ALIMTDR#pcte");

  // The source's node is the connection's (2); N2, numbered 2 in the file, moves above the rest.
  auto *r = dynamic_cast<RAMAL *>(a->buscadevice("S1-N2", nullptr));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->no01()->id(), 2);
  // S1 takes 2, which N2 held; N3 and N4 keep 3 and 4, so N2 moves to 5, the first id above them.
  EXPECT_EQ(r->no02()->id(), 5);
  EXPECT_DOUBLE_EQ(r->vnom(), V) << "nominal voltages without the factor";
  const double vl = V * std::sqrt(3.0);
  EXPECT_NEAR(r->model()->valor("R"), 0.3 / (vl * vl / 100.0), 1e-12) << "impedance base with the factor";

  auto *t = dynamic_cast<TRANSF *>(a->buscadevice("N2-N3", nullptr));
  ASSERT_TRUE(t) << "always a plain transformer";
  EXPECT_NEAR(t->model()->valor("X"), 0.04 * 100.0 / 0.3, 1e-12) << "own-rating reactance within limits";
  // The regulation record gives 1.02, but the tap of the plain transformer stays at 1.0.
  EXPECT_NEAR(t->model()->valor("tap"), 1.0, 1e-15);

  auto *cg = a->buscadevice("Carga:N3", nullptr);
  ASSERT_TRUE(cg);
  // 30 + 60 + 90 = 180 kW gives 0.0018, and 18 kvar gives 0.00018. The class 1 power factor of the
  // parameters is not applied here, unlike in the node-by-node mode.
  EXPECT_NEAR(cg->model()->valor("P"), 0.0018, 1e-15) << "three phases summed";
  EXPECT_NEAR(cg->model()->valor("Q"), 0.00018, 1e-15);
  EXPECT_TRUE(logou(" . CARGA DESBALANCEADA N3 SERÁ INSTALADA A MEDIA ", "PROCESSADO"));
  EXPECT_TRUE(logou(" . MAQUINA ASSINCRONA N4 NAO INSTALADA", "IGNORADO"));
  EXPECT_TRUE(logou(" . MAQUINA SINCRONA N4 NAO INSTALADA", "IGNORADO"));
  EXPECT_TRUE(logou(" . CAPACITOR CHAVEAVEL N4 NAO INSTALADO", "IGNORADO")) << "whatever its state";
  EXPECT_TRUE(a->buscadevice("Capacitor:N3", nullptr));
  EXPECT_TRUE(a->buscadevice("SECC-N3-N4", nullptr));
  EXPECT_NE(a->buscano(3)->pict(), nullptr) << "N3's point: x and y set";
  EXPECT_EQ(a->buscano(4)->pict(), nullptr);
}
