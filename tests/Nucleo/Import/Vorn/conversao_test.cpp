// Converting VORN feeders into a substation of a case built through the engine: a fixture feeder
// in both phase models (then the case's general load flow), transformer data, heads and voltages,
// refused drops, and a long chain.
#include "Nucleo/Import/Vorn/iovorn.h"
#include "apps/linearz/lflow.h"
#include "janelas_fix.h"
#include "io/ioxml/iocondt.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"
#include "utils/global.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::tuple<int, std::string, std::string>>;

// The hex escapes put Ç and Ã in the file as single Latin-1 bytes, whatever the encoding of this
// source. The same holds for the Ó in the node records below.
const char ESTACAO[] = "CRIAR ESTA\xC7\xC3O SE1\n";

// Every field in campos must end with its own newline, because the next record is appended
// straight after it.
std::string no(const std::string &nome, const std::string &campos = "")
{
  return "CRIAR N\xD3 " + nome + "\nPOS SE1\n" + campos;
}

// The order of a and b matters: DC1/ET1 describe the switch at the N-1 end and DC2/ET2 the one at
// the N-2 end.
std::string segmento(const std::string &nome, const std::string &a, const std::string &b,
                     const std::string &campos = "")
{
  return "CRIAR SEGMENTO " + nome + "\nN-1 " + a + "\nN-2 " + b + "\n" + campos;
}

// Carries no segment name, so it must directly follow the segment it belongs to; repeated calls
// give that segment several stretches. Units as the checks below use them: com in metres, res and
// rea in ohm/km, cap in nF/km, inten in amperes.
std::string tronco(double com, double res = 0.4, double rea = 0.3, double cap = 0, double inten = 0)
{
  return "CRIAR TRONCO\nCOM " + std::to_string(com) + "\nRES " + std::to_string(res) + "\nREA " +
         std::to_string(rea) + "\nCAP " + std::to_string(cap) + "\nINT " + std::to_string(inten) + "\n";
}

// pot is in kVA: 75 becomes 0.075 MVA on the converted device. Without a COS field in extra, the
// load is expected at power factor 0.9.
std::string carga(const std::string &noe, const std::string &tip, double pot, const std::string &extra = "")
{
  return "CRIAR CARGA\nTIP " + tip + "\nPOT " + std::to_string(pot) + "\nNOE " + noe + "\n" + extra;
}

// A substation of a case with bus-bar section 1 (13.8 kV) and its reference generator.
struct Rede {
  // The initialisers run in declaration order, and each uses the member above it: the area needs
  // see, and the substation needs area.
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SUBEST *se = area->addsubest(new SUBEST(1, "SE"));
  BARMTO *b1;
  int mdl;

  // m is 1 or 3 and selects the phase model of the bus, the generator and its library model. The
  // model library must be open before a Rede is built.
  explicit Rede(int m = 1, double v = 13.8) : mdl(m)
  {
    b1 = se->addbarmto(new BARMTO(1, "B1", v, m));
    auto *g = static_cast<GERADOR *>(se->addshunt(new GERADOR("G1", 1, m), 1));
    MODEL *mo = newmodel(m == 3 ? "GERADOR3ph#Mdl:V0+" : "GERADOR#Mdl:V0");
    // Without the library model the case still has its bus and generator, but the generator gets
    // no model or settings.
    if (!mo)
      return;
    g->setmodel(mo);
    // Voltage 1.0 at angle 0 is the reference that the load flow solves against.
    mo->setvalor("Vref", 1.0, nullptr);
    mo->setvalor("Aref", 0.0, nullptr);
    mo->setvalor("Qmn", -5.0, nullptr);
    mo->setvalor("Qmx", 5.0, nullptr);
  }
  DEVICE *dev(const char *nome) { return se->buscadevice(nome); }
  // Gives null both for a missing device and for one of another type, so a single ASSERT_TRUE on
  // the result checks existence and type together.
  template <class T>
  T *dev(const char *nome)
  {
    return dynamic_cast<T *>(se->buscadevice(nome));
  }
  // A missing device or model fails the expectation and then yields NAN, which no EXPECT_NEAR
  // accepts, so the caller fails too instead of dereferencing null.
  double valor(const char *nome, const char *parm)
  {
    DEVICE *d = dev(nome);
    EXPECT_TRUE(d && d->model()) << nome;
    return d && d->model() ? d->model()->valor(parm) : NAN;
  }
  // Devices are numbered from 1. The type must match in full, so capacitors and generators are not
  // counted as "CARGA".
  int conta(const char *tipo)
  {
    int n = 0;
    for (int i = 1; i <= se->maxdevice(); ++i)
      n += std::strcmp(se->device(i)->type(), tipo) == 0;
    return n;
  }
  // Uses EXPECT rather than ASSERT because the fatal macros need a function returning void; the
  // solver therefore still runs after a failed check here. The topology has to be built before the
  // solver is set up.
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

// Tests share the global BufferVorn and the model library. The library is opened once for the
// suite, while the buffer and the message log start empty for each test.
class ConversaoVorn : public ::testing::Test
{
protected:
  Log log;
  static void SetUpTestSuite() { abrebiblioteca(); }
  static void TearDownTestSuite() { closelibmodels(); }
  // Also called inside a test to put the full library back after another one was loaded. A failed
  // ASSERT leaves just this function, not its caller.
  static void abrebiblioteca()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  void SetUp() override
  {
    closelibcables(); // every conductor missing: declared values
    BufferVorn.limpa();
    // Records each message as count, text and state, the form that the helpers below search.
    BufferVorn.notifica = [this](int n, const std::string &t, const std::string &e) {
      log.emplace_back(n, t, e);
    };
  }
  void TearDown() override
  {
    // The callback holds this fixture's address, so it is detached before the fixture is
    // destroyed, and before limpa().
    BufferVorn.notifica = nullptr;
    BufferVorn.limpa();
  }
  // Replaces the buffer's content with the given records. Messages from the loading itself are
  // dropped, so a test sees just what the conversion logs.
  void le(const std::string &conteudo)
  {
    const std::string caminho = std::string(std::getenv("TEST_TMPDIR")) + "conversao.asc";
    // Binary mode keeps the Latin-1 bytes and line ends as written. The temporary stream is
    // destroyed at the end of this statement, so the file is complete before loadvorn() opens it.
    std::ofstream(caminho, std::ios::binary) << conteudo;
    BufferVorn.limpa();
    ASSERT_TRUE(loadvorn(caminho.c_str()));
    log.clear();
  }
  // A feeder can be headed by a node or by a transformer. Nodes are searched first, so a name used
  // by both gives the node.
  PNO *ponto(const char *nome)
  {
    std::string n = nome;
    if (NODE *p = BufferVorn.buscanode(n))
      return p;
    return BufferVorn.buscatraf(n);
  }
  // Both the whole text and the state must match; a message logged under another state does not
  // count.
  bool logou(const std::string &texto, const char *estado = "IGNORADO") const
  {
    for (auto &[n, t, e] : log)
      if (t == texto && e == estado)
        return true;
    return false;
  }
  int vezes(const std::string &texto) const
  {
    int k = 0;
    for (auto &[n, t, e] : log)
      k += t == texto;
    return k;
  }
  // Returns the count carried by the first message with this text. The -1 for a message that was
  // not logged keeps it distinct from a logged count of zero.
  int contagem(const std::string &texto) const
  {
    for (auto &[n, t, e] : log)
      if (t == texto)
        return n;
    return -1;
  }
  // Order of the result: nodes, then loads, capacitors and generators, then switches and branches.
  std::vector<int> contagens() const
  {
    return {contagem(" . Número de Nós Importados "),
            contagem(" . Número de Cargas/Capacitores/Geradores Importados "),
            contagem(" . Número de Chaves e Ramais Importados ")};
  }
};

// Source F, feeder head A1 "AL-01"; a breaker and line to N2 (a 75 kVA load, a capacitor without
// power factor), a line with a disconnector at its far end to N3 (a generator), a second segment
// N2-N3, a 2 m segment to N4, beyond it an open switch to N5 and a switch of unknown state to N7;
// a line to the 13.8/0.38 kV transformer T1 and a line to N6 (two loads and a kind not converted).
const std::string FIXTURE =
    std::string(ESTACAO) + no("F", "TIP FONTE\nTEN 13.8\n") +
    no("A1", "TIP ALIMENT\nETI AL-01\nTEN 13.8\nCOX 10\nCOY 10\n") + no("N2", "COX 20\nCOY 10\n") +
    no("N3", "COX 30\nCOY 10\n") + no("N4", "COX 30\nCOY 20\n") + no("N5") +
    no("N6", "TEN 0.38\nCOX 50\nCOY 10\n") + no("N7") +
    "CRIAR TRANSFO T1\nPOS SE1\nT-P 13.8\nT-S 0.38\nPNO 0.3\nPCU 3\nTCC 4.5\nCOX 40\nCOY 10\n" +
    segmento("S0", "F", "A1") + tronco(100) +
    segmento("S1", "A1", "N2", "DC1 DISJUNCTOR\nET1 FECHADA\n") + tronco(500, 0.4, 0.3, 10, 300) +
    segmento("S2", "N2", "N3", "DC2 FACA\nET2 FECHADA\n") + tronco(600, 0.2, 0.35, 0, 200) +
    tronco(400, 0.2, 0.35, 0, 250) + segmento("S7", "N2", "N3") + tronco(100) +
    segmento("S3", "N3", "N4") + tronco(2) + segmento("S5", "N3", "T1") + tronco(100) +
    segmento("S4", "N4", "N5", "DC1 FACA\nET1 ABERTA\n") + tronco(100) +
    segmento("S8", "N4", "N7", "DC2 FACA\nET2 INDEF\n") + tronco(100) +
    segmento("S6", "T1", "N6") + tronco(50, 0.5, 0.1, 0, 100) +
    carga("N2", "CONSUMIDOR", 75, "COS 0.92\n") + carga("N2", "CAPACITOR", 150, "COS\n") +
    carga("N3", "AUTOPRODUTOR", 50, "COS 0\n") + carga("N6", "CONSUMIDOR", 30) +
    carga("N6", "IMPORTANTE", 20, "COS 0.95\nAJU 2\n") + carga("N6", "ILUMINACAO", 10) +
    carga("N5", "CONSUMIDOR", 10);

// The unique_ptr takes over the model returned for the tag and deletes it. A null device gives a
// null result.
std::unique_ptr<MODEL> guardado(DEVICE *d, const char *tag)
{
  return std::unique_ptr<MODEL>(d ? d->data()->model(tag) : nullptr);
}

} // namespace

// Runs the same feeder through the single-phase (1) and three-phase (3) models. Parameter names
// and model names differ between them, but the expected per-unit values are the same.
TEST_F(ConversaoVorn, AlimentadorNosDoisModelosDeFaseEFluxo)
{
  for (int mdl : {1, 3}) {
    SCOPED_TRACE(mdl);
    log.clear();
    le(FIXTURE);
    Rede c(mdl);
    // The feeder counter is global and carries on from one conversion to the next, so the test
    // checks its increase rather than a fixed number.
    const int antes = numeroalimentadorvorn;
    EXPECT_EQ(convert(BufferVorn, c.b1, ponto("A1"), false, "NORMAL"), "");
    EXPECT_EQ(numeroalimentadorvorn, antes + 1);
    // The imported branches and the generator checked below carry this number in usr3.
    const int alim = numeroalimentadorvorn;
    const bool tri = mdl == 3;

    // The breaker at the first new node, named by the head's label, its user words 0.
    auto *dj = c.dev<DISJNT>("DJ-VORN (AL-01)");
    ASSERT_TRUE(dj);
    // Node 1 is the bus, so the head becomes node 2.
    EXPECT_EQ(dj->no01()->id(), 2);
    EXPECT_EQ(dj->no02()->id(), 1);
    EXPECT_EQ(*dj->usr3(), 0);
    EXPECT_DOUBLE_EQ(dj->vnom(), 13.8);
    EXPECT_EQ(dj->model3ph(), mdl);
    EXPECT_TRUE(logou(" . Adicionando ALIMENTADOR em Barramento", "PROCESSADO"));
    // Nodes: the one between CHV1-S1 and S1, N2, the one between S2 and CHV2-S2, N3, N4, both
    // sides of T1, N6 and N7 make 9. Devices: load and capacitor at N2, generator at N3, two loads
    // at N6 make 5. Branches: S1, S2, S3, S5, S6, S8, two switches and T1 make 9. The head's node
    // and the DJ-VORN breaker are left out.
    EXPECT_EQ(contagens(), (std::vector<int>{9, 5, 9}));

    // Segment S1: breaker at end 1, then the line, from one new node to the next.
    auto *chv = c.dev<DISJNT>("CHV1-S1");
    auto *s1 = c.dev<RAMAL>("S1");
    ASSERT_TRUE(chv && s1);
    EXPECT_EQ(chv->no02()->id(), 2);
    EXPECT_EQ(chv->no01()->id(), 3);
    EXPECT_EQ(s1->no02()->id(), 3);
    EXPECT_EQ(s1->no01()->id(), 4);
    // Base impedance on 100 MVA: 13.8 squared over 100 gives 1.9044 ohm. Ohms are divided by it
    // and siemens multiplied.
    const double zb = 13.8 * 13.8 / 100.0;
    const double b1 = 0.5 * 10e-9 * 2 * M_PI * 60; // S over 500 m
    if (tri) {
      EXPECT_NEAR(c.valor("S1", "Rpos"), 0.2 / zb, 1e-12);
      EXPECT_NEAR(c.valor("S1", "Xpos"), 0.15 / zb, 1e-12);
      EXPECT_NEAR(c.valor("S1", "Bpos"), b1 * zb, 1e-15);
      // The cable library is closed, so zero sequence comes from typical ratios: R0 is twice R1
      // (0.2 to 0.4 ohm), X0 is 3.5 times X1 (0.15 to 0.525 ohm), and B0 equals B1.
      EXPECT_NEAR(c.valor("S1", "Rzer"), 0.4 / zb, 1e-12);
      EXPECT_NEAR(c.valor("S1", "Xzer"), 0.525 / zb, 1e-12);
      EXPECT_NEAR(c.valor("S1", "Bzer"), b1 * zb, 1e-15);
    } else {
      EXPECT_NEAR(c.valor("S1", "R"), 0.2 / zb, 1e-12);
      EXPECT_NEAR(c.valor("S1", "X"), 0.15 / zb, 1e-12);
      EXPECT_NEAR(c.valor("S1", "B"), b1 * zb, 1e-15);
    }
    // Rating from the declared ampacity: 1.732 x 13.8 kV x 300 A gives about 7.17 MVA.
    EXPECT_NEAR(s1->snom(), std::sqrt(3.0) * 13.8 * 300 * 1e-3, 1e-12);
    EXPECT_DOUBLE_EQ(s1->compr, 500);
    EXPECT_EQ(*s1->usr3(), alim);
    auto ls = guardado(s1, "LFLOW");
    ASSERT_TRUE(ls);
    EXPECT_STREQ(ls->name(), tri ? "RAMAL3ph#Mdl:Pi" : "RAMAL#pi");
    EXPECT_EQ(s1->data()->xml(1)->padrao(), 1);
    // Its picture: one line from A1 to N2.
    ASSERT_TRUE(s1->pict());
    EXPECT_STREQ(s1->pict()->name(), "RAMAL");
    ASSERT_EQ(s1->pict()->maxcmmd(), 1);
    auto *l = dynamic_cast<LINE *>(s1->pict()->cmmd(1));
    ASSERT_TRUE(l);
    // Runs between the segment's own end points, not from the extra node that the breaker added.
    // Exact comparison is fine for these small whole floats.
    EXPECT_EQ(std::make_tuple(l->x(1), l->y(1), l->x(2), l->y(2)), std::make_tuple(10.f, 10.f, 20.f, 10.f));

    // S2: two stretches, the larger ampacity; the disconnector after the line.
    auto *s2 = c.dev<RAMAL>("S2");
    auto *chv2 = c.dev<SECCND>("CHV2-S2");
    ASSERT_TRUE(s2 && chv2);
    // The switch is declared at the N-2 end, so it sits between the far end of the line and N3.
    EXPECT_EQ(chv2->no02(), s2->no01());
    // The stretches declare 200 A and 250 A; the expected rating uses 250 A, about 5.98 MVA.
    EXPECT_NEAR(s2->snom(), std::sqrt(3.0) * 13.8 * 250 * 1e-3, 1e-12);
    EXPECT_FALSE(c.dev("S7")) << "the second segment between N2 and N3";
    EXPECT_FALSE(c.dev("CHV1-S2"));

    // The short segment, and what lies beyond N4.
    auto *s3 = c.dev<DISP_LOG>("S3");
    // At 2 m the segment is under the 3 m limit, so it becomes a DISP_LOG without impedance
    // instead of a RAMAL.
    ASSERT_TRUE(s3);
    EXPECT_EQ(*s3->usr3(), alim);
    EXPECT_TRUE(s3->pict());
    EXPECT_TRUE(logou(" . COMPRIMENTO TOTAL DO SEGMENTO S3 MENOR QUE 3.0 METROS - ASSUMINDO TRECHO COM "
                      "IMPEDANCIA NULA"));
    EXPECT_FALSE(c.dev("S4")) << "open switch";
    EXPECT_FALSE(c.dev("CHV1-S4"));
    auto *s8 = c.dev<RAMAL>("S8");
    ASSERT_TRUE(s8) << "a switch of unknown state passes";
    // The line is imported, but its switch of unknown state is not created.
    EXPECT_FALSE(c.dev("CHV2-S8"));
    auto *l8 = dynamic_cast<LINE *>(s8->pict()->cmmd(1));
    EXPECT_EQ(std::make_tuple(l8->x(1), l8->y(1), l8->x(2), l8->y(2)), std::make_tuple(30.f, 20.f, 30.f, 20.f))
        << "N7 without coordinates takes N4's";

    // The transformer: terminal 1 the new secondary node at 0.38 kV, terminal 2 the primary.
    auto *t1 = c.dev<TRANSF>("T1");
    auto *s5 = c.dev<RAMAL>("S5");
    ASSERT_TRUE(t1 && s5);
    EXPECT_EQ(t1->no02(), s5->no01());
    EXPECT_DOUBLE_EQ(t1->tensao01(), 0.38);
    EXPECT_DOUBLE_EQ(t1->tensao02(), 13.8);
    // 3 kW of copper loss on 300 kVA is 0.01 per unit; moved to the 100 MVA base it is 0.01 x 100
    // / 0.3 = 3.333.
    EXPECT_NEAR(c.valor("T1", "R"), 0.001 * 3 * 100 / (0.3 * 0.3), 1e-9);
    // 4.5 % on 0.3 MVA becomes 15 per unit on 100 MVA.
    EXPECT_NEAR(c.valor("T1", "X"), 0.045 * 100 / 0.3, 1e-9);
    EXPECT_DOUBLE_EQ(c.valor("T1", "tap"), 1.0);
    EXPECT_DOUBLE_EQ(t1->snom(), 0.3);
    // The maximum is 1.25 times the 0.3 MVA rating.
    EXPECT_DOUBLE_EQ(t1->smax(), 0.375);
    EXPECT_STREQ(guardado(t1, "LFLOW")->name(), tri ? "TRANSF3ph#Mdl:Pi:Yg-Yg" : "TRANSF#pi");
    ASSERT_TRUE(t1->no01()->pict() && t1->no02()->pict());
    auto *pt = dynamic_cast<PTO *>(t1->no01()->pict()->cmmd(1));
    ASSERT_TRUE(pt);
    EXPECT_EQ(std::make_pair(pt->x(1), pt->y(1)), std::make_pair(40.f, 10.f));
    EXPECT_FALSE(t1->pict());
    auto *s6 = c.dev<RAMAL>("S6");
    ASSERT_TRUE(s6);
    EXPECT_EQ(s6->no02(), t1->no01());
    // Beyond the transformer, lines take its secondary voltage.
    EXPECT_DOUBLE_EQ(s6->vnom(), 0.38);

    // One-terminal devices: a 75 kVA load, a capacitor without power factor, a generator at 0.928.
    auto *cg = dynamic_cast<CARGA *>(c.se->buscadevice("N2", "CARGA"));
    ASSERT_TRUE(cg);
    EXPECT_EQ(cg->no(), s1->no01());
    EXPECT_DOUBLE_EQ(cg->snom(), 0.075);
    EXPECT_DOUBLE_EQ(cg->vnom(), 13.8);
    // P is 0.075 x 0.92 / 100 = 0.00069 per unit. In the three-phase model each phase value
    // checked holds this same figure, not a third of it.
    const double P = 0.075 * 0.92 / 100, Q = std::sqrt(1 - 0.92 * 0.92) * 0.075 / 100;
    EXPECT_NEAR(c.valor("N2", tri ? "Pc" : "P"), P, 1e-15);
    EXPECT_NEAR(c.valor("N2", tri ? "Qa" : "Q"), Q, 1e-15);
    EXPECT_STREQ(guardado(cg, "DYNAMIC")->name(), tri ? "CARGA3ph#Mdl:Zcte:Yg" : "CARGA#zcte");
    EXPECT_EQ(cg->data()->xml(2)->padrao(), 0);
    auto *cp = dynamic_cast<CAPACTR *>(c.se->buscadevice("N2", "CAPACTR"));
    ASSERT_TRUE(cp);
    // With no power factor the whole 150 kVA is reactive: 0.15 / 100 = 0.0015.
    EXPECT_NEAR(cp->model()->valor(tri ? "Qb" : "Q"), 0.0015, 1e-15);
    EXPECT_EQ(cp->data()->maxxml(), 1) << "no dynamic model";
    // Devices sharing a name at one node are told apart by circuit number; the load took 1.
    EXPECT_EQ(cp->cir(), 2);
    auto *g = dynamic_cast<GERADOR *>(c.se->buscadevice("N3", "GERADOR"));
    ASSERT_TRUE(g);
    // The record says COS 0, which is replaced by 0.928: 0.05 x 0.928 / 100 = 0.000464 per unit.
    const double PG = 0.05 * 0.928 / 100;
    EXPECT_NEAR(g->model()->valor("P"), PG, 1e-15);
    EXPECT_NEAR(g->model()->valor("Q"), std::sqrt(1 - 0.928 * 0.928) * 0.05 / 100, 1e-15);
    EXPECT_DOUBLE_EQ(g->model()->valor("Qmx"), 999);
    EXPECT_DOUBLE_EQ(g->snom(), 0.05);
    if (tri) {
      EXPECT_DOUBLE_EQ(g->model()->valor("Sbase"), 0.05);
    }
    EXPECT_EQ(*g->usr3(), alim);
    EXPECT_STREQ(guardado(g, "DYNAMIC")->name(), tri ? "GERADOR3ph#Mdl:Zcte" : "GERADOR#Mdl:Zcte");
    EXPECT_EQ(c.conta("CARGA"), 3) << "two loads at N6; neither another kind nor N5's";
    // No COS was given for this load, so 0.9 applies: 0.03 x 0.9 / 100 = 0.00027.
    EXPECT_NEAR(c.valor("N6", tri ? "Pa" : "P"), 0.03 * 0.9 / 100, 1e-15);
    ASSERT_TRUE(cg->no()->pict());
    EXPECT_FALSE(c.se->buscano(2)->pict()) << "the breaker's node";

    EXPECT_EQ(c.fluxo(), LFLOWgen::CONVERGIU);
    for (BARRA *b : {t1->barra01(), t1->barra02()}) {
      ASSERT_TRUE(b);
      // Both sides of the transformer must be energised at a plausible voltage; the band is wide
      // because the exact result is not the point here.
      const double V = std::abs(complex(b->state()->tensaopos(1000)));
      EXPECT_GT(V, 0.9);
      EXPECT_LT(V, 1.1);
    }
  }
}

// Covers how R and X are derived, the limits on reactance, and the inputs that drop the
// transformer with all that hangs below it.
TEST_F(ConversaoVorn, Transformadores)
{
  // Reactance is held between 4 % and 40 %: TCC 50 counts as 40 and gives 133.3, TCC 2 counts as 4
  // and gives 13.33. Without PNO, ohms are referred to the secondary, whose base is 0.38 squared
  // over 100 = 0.001444 ohm, so RES 0.01 gives 6.93. A primary voltage unlike the bus just brings
  // a warning. RES without REA or PNO is not enough.
  struct Caso {
    const char *campos;
    double R, X;    // per unit of 100 MVA; NAN: no transformer
    const char *msg; // logged with "IGNORADO"
  } casos[] = {
      {"T-P 13.8\nT-S 0.38\nPNO 0.3\nPCU 3\nTCC 4.5\n", 1.0 / 0.09 * 0.3, 15.0, nullptr},
      {"T-P 13.8\nT-S 0.38\nPNO 0.3\nTCC 50\n", 0.0, 0.4 * 100 / 0.3,
       " . REATÂNCIA MAIOR QUE 40.0% PARA O TRANSFORMADOR T - ASSUMINDO VALOR DEFAULT"},
      {"T-P 13.8\nT-S 0.38\nPNO 0.3\nTCC 2\n", 0.0, 0.04 * 100 / 0.3,
       " . REATÂNCIA MENOR QUE 4.0% PARA O TRANSFORMADOR T - ASSUMINDO VALOR DEFAULT"},
      {"T-P 13.8\nT-S 0.38\nRES 0.01\nREA 0.02\n", 0.01 / 0.001444, 0.02 / 0.001444, nullptr},
      {"T-P 34.5\nT-S 0.38\nPNO 0.3\nTCC 4.5\n", 0.0, 15.0,
       " . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO TRANSFORMADOR T"},
      {"T-P 13.8\nT-S 0\nPNO 0.3\nTCC 4.5\n", NAN, NAN,
       " . TENSÃO SECUNDÁRIA OU POTÊNCIA NOMINAL NULA PARA O TRANSFORMADOR T - TRANSFORMADOR E REDE A "
       "JUSANTE NÃO IMPORTADOS"},
      {"T-P 13.8\nT-S 0.38\nRES 0.01\n", NAN, NAN,
       " . TENSÃO SECUNDÁRIA OU POTÊNCIA NOMINAL NULA PARA O TRANSFORMADOR T - TRANSFORMADOR E REDE A "
       "JUSANTE NÃO IMPORTADOS"},
  };
  // Chain H, T, L with a load on the transformer itself and another on L, so the load count shows
  // whether T and what lies beyond it were imported.
  auto arquivo = [](const char *campos) {
    return std::string(ESTACAO) + no("H", "TIP FONTE\n") + no("L") + "CRIAR TRANSFO T\nPOS SE1\n" + campos +
           carga("T", "CONSUMIDOR", 10) + segmento("HT", "H", "T") + tronco(100) + segmento("TL", "T", "L") +
           tronco(100) + carga("L", "CONSUMIDOR", 10);
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.campos);
    le(arquivo(k.campos));
    Rede c;
    ASSERT_EQ(convert(BufferVorn, c.b1, ponto("H"), false, "NORMAL"), "");
    EXPECT_TRUE(c.dev("HT"));
    // NAN marks the dropped cases and needs isnan(), since it compares unequal even to itself. The
    // line HT above the transformer stays; T, its own load, TL and L's load go.
    if (std::isnan(k.R)) {
      EXPECT_FALSE(c.dev("T"));
      EXPECT_FALSE(c.dev("TL"));
      EXPECT_EQ(c.conta("CARGA"), 0);
    } else {
      ASSERT_TRUE(c.dev<TRANSF>("T"));
      EXPECT_NEAR(c.valor("T", "R"), k.R, 1e-9);
      EXPECT_NEAR(c.valor("T", "X"), k.X, 1e-9);
      EXPECT_EQ(c.conta("CARGA"), 2);
      EXPECT_DOUBLE_EQ(c.dev<RAMAL>("TL")->vnom(), 0.38);
    }
    // When no message is expected, nothing in the log may mention the transformer.
    if (k.msg)
      EXPECT_TRUE(logou(k.msg));
    else
      for (auto &[n, t, e] : log)
        EXPECT_EQ(t.find("TRANSFORMADOR T"), std::string::npos) << t;
  }
  // A transformer as the head: named in the breaker, counted with what lies below it.
  le(arquivo(casos[0].campos));
  Rede c;
  ASSERT_EQ(convert(BufferVorn, c.b1, ponto("T"), false, "NORMAL"), "");
  auto *t = c.dev<TRANSF>("T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->no02(), c.dev<DISJNT>("DJ-VORN (T)")->no01());
  // Both sides below the breaker count: T's secondary and L are the nodes, T and L have the loads,
  // T and TL are the branches. HT lies above the head and is not imported.
  EXPECT_EQ(contagens(), (std::vector<int>{2, 2, 2}));
}

// A declared voltage up to 1.0 kV from the incoming one is ignored; 15.0 against 13.8 is not, so
// A's value is taken and carried on to the lines after it.
TEST_F(ConversaoVorn, CabecasTensoesEModos)
{
  // H is 1.0 kV above the bus (kept); A, an unnamed feeder head, 1.2 kV (taken below it).
  le(std::string(ESTACAO) + no("H", "TIP FONTE\nTEN 14.8\n") + no("A", "TIP ALIMENT\nTEN 15.0\n") +
     no("B") + no("C") + segmento("HA", "H", "A") + tronco(100) + segmento("AB", "A", "B") + tronco(100) +
     segmento("BC", "B", "C") + tronco(100) + carga("B", "CONSUMIDOR", 10) +
     carga("B", "CONSUMIDOR", 10) + carga("B", "CONSUMIDOR", 10));
  const std::string aviso = " . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO NÓ A - ASSUMINDO "
                            "TENSÃO DO NÓ";
  {
    Rede c;
    EXPECT_EQ(convert(BufferVorn, c.b1, ponto("H"), false, "COMPACT"), "");
    EXPECT_TRUE(c.dev("DJ-VORN (H)"));
    // The line into A keeps the bus voltage, as the change takes effect beyond A.
    EXPECT_DOUBLE_EQ(c.dev<RAMAL>("HA")->vnom(), 13.8);
    EXPECT_DOUBLE_EQ(c.dev<RAMAL>("AB")->vnom(), 15.0);
    EXPECT_DOUBLE_EQ(c.dev<RAMAL>("BC")->vnom(), 15.0);
    // BC already runs at 15.0 kV, so the warning is not repeated further down.
    EXPECT_EQ(vezes(aviso), 1);
    EXPECT_EQ(vezes(" . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO NÓ H - ASSUMINDO TENSÃO DO NÓ"), 0);
    // Three loads at one node: one name, circuits 1 to 3.
    auto *no = c.dev<RAMAL>("AB")->no01();
    // The shunts of a node are numbered from 1, like the circuits they receive.
    ASSERT_EQ(no->maxgrnd(), 3);
    for (int i = 1; i <= 3; ++i) {
      auto *sh = dynamic_cast<SHUNT *>(no->grnd(i));
      ASSERT_TRUE(sh);
      EXPECT_STREQ(sh->name(), "B");
      EXPECT_EQ(sh->cir(), i);
    }
  }
  struct Caso {
    const char *cabeca, *modo, *disjuntor;
    std::vector<int> contagens;
  } casos[] = {
      {"A", "NORMAL", "DJ-VORN ()", {2, 3, 2}}, // never the parent side
      {"C", "NORMAL", "DJ-VORN (C)", {0, 0, 0}},
      {"H", "OUTRO", "DJ-VORN (H)", {0, 0, 0}},
  };
  // The buffer was loaded once above, so each pass also shows that a conversion leaves it fit for
  // another. A is of kind ALIMENT and has no ETI label, which leaves the brackets empty; H and C
  // give their names. C has nothing below it, and an unknown mode places just the breaker.
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.cabeca);
    log.clear();
    Rede c;
    EXPECT_EQ(convert(BufferVorn, c.b1, ponto(k.cabeca), false, k.modo), "");
    EXPECT_TRUE(c.dev<DISJNT>(k.disjuntor));
    EXPECT_EQ(contagens(), k.contagens);
    EXPECT_TRUE(logou("IMPORTAÇÃO DO ALIMENTADOR FINALIZADA", "PROCESSADO"));
  }
}

// A refused drop must return its reason and leave the case as it was, so the checks that can
// refuse have to come before any change to the substation.
TEST_F(ConversaoVorn, QuedaRecusadaDeixaOCaso)
{
  le(std::string(ESTACAO) + no("H", "TIP FONTE\n") + no("B") + segmento("HB", "H", "B") + tronco(100) +
     carga("B", "AUTOPRODUTOR", 10));
  struct Caso {
    double v;
    const char *alvo, *motivo;
  } casos[] = {
      {0.0, "B1", "TENSÃO NOMINAL NULA NO PONTO DE CONEXÃO B1 - ALIMENTADOR NÃO IMPORTADO"},
      {13.8, "G1", "PONTO DE CONEXÃO G1 NÃO É BARRAMENTO NEM CARGA - ALIMENTADOR NÃO IMPORTADO"},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.motivo);
    log.clear();
    Rede c(1, k.v);
    const int n = c.se->maxdevice();
    EXPECT_EQ(convert(BufferVorn, c.dev(k.alvo), ponto("H"), false, "NORMAL"), k.motivo);
    EXPECT_EQ(c.se->maxdevice(), n);
    // Compares the whole log: one message and nothing else, its text being the returned reason
    // with " . " in front.
    EXPECT_EQ(log, (Log{{0, std::string(" . ") + k.motivo, "IGNORADO"}}));
  }
  {
    // A target outside any substation: nothing logged; a missing head.
    log.clear();
    // This bus was not added to a substation, so there is nowhere to put the feeder.
    BARMTO solta(9, "B9", 13.8, 1);
    EXPECT_FALSE(convert(BufferVorn, &solta, ponto("H"), false, "NORMAL").empty());
    EXPECT_FALSE(convert(BufferVorn, nullptr, ponto("H"), false, "NORMAL").empty());
    EXPECT_TRUE(log.empty());
    Rede c;
    EXPECT_FALSE(convert(BufferVorn, c.b1, nullptr, false, "NORMAL").empty());
  }
  {
    // A library without the generator model: the load stays.
    log.clear();
    // Built while the full library is still open, since its own generator needs a model from it.
    Rede c;
    CARGA *cr = static_cast<CARGA *>(c.se->addshunt(new CARGA("CR", 1, 1), 1));
    const std::string vazia = std::string(std::getenv("TEST_TMPDIR")) + "vazia.xml";
    std::ofstream(vazia) << "<LIBMODELS version=\"2\"/>";
    ASSERT_EQ(openlibmodels(vazia.c_str()), 0);
    // B carries an AUTOPRODUTOR, so the conversion needs the generator model that the empty
    // library lacks.
    const std::string r = convert(BufferVorn, cr, ponto("H"), false, "NORMAL");
    // Restored before the checks, because the next block and later tests need the full library.
    abrebiblioteca();
    EXPECT_EQ(r, "MODELO GERADOR#Mdl:PQ AUSENTE DA BIBLIOTECA - ALIMENTADOR NÃO IMPORTADO");
    // The same pointer shows that the load was not removed and created again.
    EXPECT_EQ(c.dev("CR"), cr);
    EXPECT_FALSE(c.dev("DJ-VORN (H)"));
  }
  {
    // Accepted on a load: it goes, the breaker takes its node.
    log.clear();
    Rede c;
    CARGA *cr = static_cast<CARGA *>(c.se->addshunt(new CARGA("CR", 1, 1), 1));
    EXPECT_EQ(convert(BufferVorn, cr, ponto("H"), false, "NORMAL"), "");
    EXPECT_FALSE(c.dev("CR"));
    auto *dj = c.dev<DISJNT>("DJ-VORN (H)");
    ASSERT_TRUE(dj);
    // Node 1 is where the load was connected.
    EXPECT_EQ(dj->no02()->id(), 1);
    EXPECT_TRUE(logou(" . Substituindo Carga por ALIMENTADOR", "PROCESSADO"));
    EXPECT_TRUE(c.se->buscadevice("B", "GERADOR"));
  }
}

// Each node hangs from the one before, so the depth of the network equals its length. The
// conversion has to get through 20000 levels without exhausting the stack.
TEST_F(ConversaoVorn, CadeiaDe20000PontosConvertida)
{
  const int n = 20000;
  std::string f = std::string(ESTACAO);
  for (int i = 0; i < n; ++i)
    f += no("N" + std::to_string(i), i == 0 ? "TIP FONTE\n" : "");
  for (int i = 1; i < n; ++i)
    f += segmento("S" + std::to_string(i), "N" + std::to_string(i - 1), "N" + std::to_string(i)) + tronco(10);
  le(f);
  // An empty callback is allowed; the conversion then runs without reporting.
  BufferVorn.notifica = nullptr; // no message per segment
  Rede c;
  ASSERT_EQ(convert(BufferVorn, c.b1, ponto("N0"), false, "NORMAL"), "");
  // Each 10 m segment is above the 3 m limit, so all of them become RAMAL.
  EXPECT_EQ(c.conta("RAMAL"), n - 1);
  auto *ultimo = c.dev<RAMAL>(("S" + std::to_string(n - 1)).c_str());
  ASSERT_TRUE(ultimo);
  // The bus is node 1 and N0 is node 2, so Ni has id i + 2 and the last, N19999, has 20001.
  EXPECT_EQ(ultimo->no01()->id(), n + 1);
}

TEST_F(ConversaoVorn, CondutorAusenteCalculadoDuranteAConversao)
{
  // Two segments of one conductor the library lacks: one window, its conductor joins "KAVEL" and
  // serves the first segment; the second keeps the declared values. A third segment, given the
  // new conductor's values while the conversion runs, finds it in "KAVEL".
  libcables.load_string("<LIBCABLES version=\"1\"><GRUPO id=\"KAVEL\"/></LIBCABLES>");
  le(std::string(ESTACAO) + no("H", "TIP FONTE\n") + no("B") + no("C") + no("D") + segmento("S1", "H", "B") +
     tronco(1000, 0.4, 0.3, 0, 100) + segmento("S2", "B", "C") + tronco(500, 0.4, 0.3, 0, 100) +
     segmento("S3", "C", "D") + tronco(2000, 0.9, 0.9, 0, 100));
  // The list counts from 1, so this is the stretch of S3.
  TRNK *t3 = BufferVorn.trnks[3];
  // The fixture's callback is kept and called first, so the log is still filled for the checks at
  // the end.
  auto anterior = BufferVorn.notifica;
  BufferVorn.notifica = [&](int n, const std::string &t, const std::string &e) {
    anterior(n, t, e);
    pugi::xml_node k = libcables.document_element().first_child().first_child();
    // S2's message arrives after S1's window has saved the conductor and before S3 is looked up.
    // Changing S3's stretch at that moment makes it match the new entry.
    if (t.find("SEGMENTO S2 ") != std::string::npos && k) {
      t3->res = k.attribute("r").as_double();
      t3->rea = k.attribute("x").as_double();
    }
  };
  int janelas = 0;
  // Acts on each conductor window as it opens, saving it as "NOVO"; without this the conversion
  // would wait for a user.
  vornteste::Janelas roteiro([&](TwVORNCDTAIR *w) {
    ++janelas;
    vornteste::Grava(w, "NOVO");
  });
  Rede c;
  // The third flag, false in the other tests, lets missing conductors open their window.
  EXPECT_EQ(convert(BufferVorn, c.b1, ponto("H"), true, "NORMAL"), "");
  roteiro.timer.stop();
  EXPECT_EQ(janelas, 1);
  // S1 and S2 declare the same conductor, so it is listed once, and the listing keeps S2 from
  // opening a second window.
  EXPECT_EQ(BufferVorn.troncosdesconhecidos.n, 1);
  pugi::xml_node novo = libcables.document_element().first_child().first_child();
  ASSERT_TRUE(novo);
  EXPECT_STREQ(novo.attribute("name").as_string(), "NOVO");
  const double zb = 13.8 * 13.8 / 100.0, r = novo.attribute("r").as_double();
  // S1 is 1 km long and uses the saved r. S2 keeps its declared 0.4 ohm/km over 0.5 km, giving 0.2
  // ohm. S3 runs 2 km with the saved value, hence 2r.
  EXPECT_NEAR(c.valor("S1", "R"), r / zb, 1e-12);
  EXPECT_NEAR(c.valor("S2", "R"), 0.2 / zb, 1e-12);
  EXPECT_NEAR(c.valor("S3", "R"), 2 * r / zb, 1e-12);
  EXPECT_EQ(vezes(" . CONDUTOR NÃO IDENTIFICADO NA BASE DE DADOS PARA O SEGMENTO S3 - ASSUMINDO DADOS "
                  "DECLARADOS P/ SEQ. +, E TÍPICOS P/ SEQ. 0"),
            0);
  closelibcables();
}
