// Feeder elements (connection at the substation node, nominal voltage, power, the network group)
// and the export meters of control-centre devices.
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml_alim.h"
#include "io/ioxml/loadxml_rele.h"
#include "io/ioxml/loadxml_scada.h"
#include "io/ioxml/savexml_alim.h"
#include "see/nvdistr.h"
#include "tests/io/ioxml/supervisao_fix.h"
#include "tests/io/ioxml/xmllint.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using sup::Elem;
using sup::Rede;

// The parsed document lives only for this call, so the returned feeder must hold nothing that
// points into the XML. A null from readalim passes through the static_cast unchanged, and the
// tests on refused containers rely on that.
ALIMTDR *lealim(CONTAINER *c, const std::string &xml)
{
  Elem x(xml);
  return static_cast<ALIMTDR *>(readalim(x.e(), c, x.e().attribute("name").value()));
}

// A substation node 5 with a busbar section, for the feeders to hang on.
struct ComNo : Rede {
  ComNo() { se->addbarmto(new BARMTO(5, "B5", 13.8, 1)); }
};

// The handler that Avisos installs captures nothing, so the list it fills has to be reachable
// without an object. The list is therefore shared by the whole test program.
std::vector<std::string> &avisos()
{
  static std::vector<std::string> v;
  return v;
}

// Replaces the global message handler for the guard's lifetime. The initializer of antes runs
// before the constructor body, so the old handler is saved before it is overwritten, and the
// destructor puts it back even when an ASSERT leaves the test early.
struct Avisos {
  tnotificamsg antes = notificamsg;
  Avisos()
  {
    avisos().clear();
    notificamsg = [](int codigo, const char *tipo, void *, const char *msg) {
      // Code, type and text are joined by spaces, so one comparison checks all three.
      avisos().push_back(std::to_string(codigo) + " " + tipo + " " + msg);
    };
  }
  ~Avisos() { notificamsg = antes; }
};

} // namespace

TEST(Alim, LeituraLigaOAlimentadorAoNoDaSubestacao)
{
  ComNo r;
  // Powers in the file are a hundred times the stored ones: P='2' Q='-1' must come back as
  // pot(0.02, -0.01). The unknown OUTRO element must be passed over.
  ALIMTDR *a = lealim(r.se, "<ALIM name='F1' no='5' cir='0' Vnom='13.8'><STT P='2' Q='-1'/><OUTRO/></ALIM>");
  ASSERT_NE(a, nullptr);
  // A feeder is both a device and a container, and each base gives its own name, so both are
  // checked.
  EXPECT_STREQ(a->DEVICE::name(), "F1");
  EXPECT_STREQ(a->CONTAINER::name(), "F1");
  EXPECT_EQ(r.se->maxalimtdr(), 1);
  EXPECT_EQ(r.se->alimtdr(1), a);
  EXPECT_EQ(a->DEVICE::container(), r.se);
  EXPECT_EQ(a->no()->id(), 5);
  EXPECT_EQ(a->model3ph(), 1);
  // The root busbar section heads the feeder's network under the node id of the connection.
  ASSERT_EQ(a->maxdevice(), 1);
  EXPECT_EQ(a->device(1), a->barmto());
  EXPECT_EQ(a->barmto()->id(), 5);
  EXPECT_STREQ(a->barmto()->DEVICE::name(), "F1");
  EXPECT_DOUBLE_EQ(a->vnom(), 13.8);
  EXPECT_DOUBLE_EQ(a->barmto()->vnom(), 13.8);
  EXPECT_EQ(a->state()->potencia(1), pot(0.02, -0.01));
}

TEST(Alim, AtributosAusentes)
{
  // A missing or non-numeric Vnom gives 0, and a missing P or Q gives 0 for that part alone. In
  // the last case only the first STT counts: Q='4' gives 0.04, and the P='9' of the second is
  // ignored.
  struct Caso {
    const char *xml;
    double vnom;
    pot s;
  } casos[] = {
      {"<ALIM name='F' no='5'><STT P='3'/></ALIM>", 0.0, pot(0.03, 0.0)},
      {"<ALIM name='F' no='5' Vnom='x'/>", 0.0, pot(0.0, 0.0)},
      {"<ALIM name='F' no='5' Vnom='23'><RDISTR/><STT Q='4'/><STT P='9'/></ALIM>", 23.0, pot(0.0, 0.04)},
  };
  for (const Caso &c : casos) {
    ComNo r;
    ALIMTDR *a = lealim(r.se, c.xml);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->vnom(), c.vnom) << c.xml;
    EXPECT_EQ(a->barmto()->vnom(), c.vnom) << c.xml;
    EXPECT_EQ(a->state()->potencia(1), c.s) << c.xml;
    EXPECT_EQ(a->maxdevice(), 1) << c.xml;
  }
}

TEST(Alim, CircuitoEmUsoNoNo)
{
  ComNo r;
  lealim(r.se, "<ALIM name='F1' no='5' cir='2'/>");
  // 0 and 1 are raised to the first free number; any other number already taken is refused.
  ALIMTDR *b = lealim(r.se, "<ALIM name='F2' no='5' cir='1'/>");
  EXPECT_EQ(b->cir(), 1);
  // F1 holds circuit 2 and F2 holds 1, so the request for 1 skips both and ends at 3.
  ALIMTDR *c = lealim(r.se, "<ALIM name='F3' no='5' cir='1'/>");
  EXPECT_EQ(c->cir(), 3);
  // The refused feeder must leave nothing behind in the substation, neither in the device list nor
  // in the feeder list, so both counts are compared after the exception.
  int antes = r.se->maxdevice();
  try {
    lealim(r.se, "<ALIM name='F4' no='5' cir='2'/>");
    FAIL() << "no exception";
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Circuito 2 ja existente no no 5");
  }
  EXPECT_EQ(r.se->maxdevice(), antes);
  EXPECT_EQ(r.se->maxalimtdr(), 3);
}

TEST(Alim, SoNumaSubestacaoOuNumAlimentador)
{
  Rede r;
  // A container of the wrong kind is refused with a null result, not an exception, and nothing is
  // added to it.
  EXPECT_EQ(lealim(r.cos, "<ALIM name='F' no='5'/>"), nullptr);
  EXPECT_EQ(lealim(r.see.area(), "<ALIM name='F' no='5'/>"), nullptr);
  EXPECT_EQ(r.cos->maxdevice() + r.see.area()->maxdevice(), 0);
}

TEST(Alim, EscritaEReleitura)
{
  EXIGE_XMLLINT();
  ComNo r;
  ALIMTDR *a = lealim(r.se, "<ALIM name='F&amp;1' no='5' cir='0' Vnom='13.8'><STT P='1.5' Q='0.25'/></ALIM>");
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("SUBS").append_child("ALIM");
  writealim(e, a);
  EXPECT_EQ(lint::erros(d), "");
  std::string escrito = sup::texto(e);
  // Only the part ahead of the network is compared literally. The rest is covered below, where the
  // text is read into a second substation and must be written again unchanged.
  EXPECT_EQ(escrito.substr(0, escrito.find("<RDISTR")),
            "<ALIM name=\"F&amp;1\" no=\"5\" cir=\"0\" Vnom=\"13.8\"><STT P=\"1.5\" Q=\"0.25\"/>");
  // Without relays or meters the network holds no such groups.
  EXPECT_FALSE(e.child("RDISTR").child("PROT"));
  EXPECT_FALSE(e.child("RDISTR").child("MEDC"));

  ComNo r2;
  ALIMTDR *b = lealim(r2.se, escrito);
  ASSERT_NE(b, nullptr);
  pugi::xml_document d2;
  pugi::xml_node e2 = d2.append_child("ALIM");
  writealim(e2, b);
  EXPECT_EQ(sup::texto(e2), escrito);
}

// A three-phase feeder stays three-phase through a save and load; a positive-sequence one writes
// no "mdl", as files without it hold.
TEST(Alim, ModeloDeFasesIdaEVolta)
{
  for (int mdl : {1, 3}) {
    SCOPED_TRACE(mdl);
    ComNo r;
    // The feeder is built directly, not read, so the writer is tested on a phase model that did
    // not come from a file.
    auto *a = static_cast<ALIMTDR *>(r.se->addshunt(new ALIMTDR("F", 0, mdl), 5));
    pugi::xml_document d;
    pugi::xml_node e = d.append_child("ALIM");
    writealim(e, a);
    // pugixml gives an empty string for an absent attribute, so "" stands for no "mdl" here.
    // Reading such an element must then give model 1.
    EXPECT_EQ(std::string(e.attribute("mdl").value()), mdl == 3 ? "3" : "");
    ComNo r2;
    ALIMTDR *b = lealim(r2.se, sup::texto(e));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->model3ph(), mdl);
  }
}

TEST(Alim, MedidoresEmGrupoEUnidadesRemotasAvisadas)
{
  ComNo r;
  ALIMTDR *a = lealim(r.se, "<ALIM name='F1' no='5'/>");
  a->addmedidorno(new VOLT("V1", 1, 0), 5);
  a->addrtu(new RTU("U1"));
  // Installed after the feeder is read and filled, so the list holds only what writealim reports.
  Avisos avisos_;
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("ALIM");
  writealim(e, a);
  pugi::xml_node rdistr = e.child("RDISTR");
  EXPECT_TRUE(rdistr.child("MEDC"));
  EXPECT_FALSE(rdistr.child("PROT"));
  ASSERT_EQ(avisos().size(), 1u);
  EXPECT_EQ(avisos()[0], "1 DEVICE UNIDADES REMOTAS DO ALIMENTADOR NAO GRAVADAS: 1");
}

// ---- Export meters ---------------------------------------------------------------------------

namespace
{

CCO *ccocom(Rede &r, const std::string &medc)
{
  Elem x(std::string("<CCO name='C1'>") + sup::modelocco() + medc + "</CCO>");
  return static_cast<CCO *>(readcco(x.e(), r.cos, "C1"));
}

// A meter of another kind comes back as null instead of a wrongly typed pointer.
EXPORT *exportacao(CCO *c, int i)
{
  return dynamic_cast<EXPORT *>(c->medidor(i));
}

} // namespace

TEST(Exportacao, SimNaoDeInversaoERegistro)
{
  // The two flags default in opposite directions. invrs is off unless the value is one of the
  // accepted letters or 1, while regstr is on unless it is N, F or 0 in either case. The whole
  // value must match, so 'sim' does not invert and 'Nao' does not stop recording.
  struct Caso {
    const char *attr;
    int invrs, registra;
  } casos[] = {
      {"", 0, 1},
      {"invrs='1' regstr='N'", 1, 0},
      {"invrs='S' regstr='F'", 1, 0},
      {"invrs='s' regstr='0'", 1, 0},
      {"invrs='Y' regstr='n'", 1, 0},
      {"invrs='y' regstr='f'", 1, 0},
      {"invrs='V' regstr='S'", 1, 1},
      {"invrs='v' regstr='x'", 1, 1},
      {"invrs='N' regstr=''", 0, 1},
      {"invrs='sim' regstr='Nao'", 0, 1},
  };
  for (const Caso &c : casos) {
    Rede r;
    CCO *d = ccocom(r, std::string("<MEDC name='X' ") + c.attr + "/>");
    ASSERT_EQ(d->maxmedidor(), 1);
    EXPORT *m = exportacao(d, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->invrs(), c.invrs) << c.attr;
    // Recording shows only in the sample buffer: 512 places when it is on, none when it is off.
    EXPECT_EQ(m->amostras.capacidade(), c.registra ? 512 : 0) << c.attr;
    EXPECT_EQ(m->cls(), 0.0) << c.attr;
  }
}

TEST(Exportacao, VariavelDoModeloEIdaEVolta)
{
  EXIGE_XMLLINT();
  Rede r;
  CCO *c = ccocom(r, "<MEDC name='X1' cls='0.123456789' invrs='N' regstr='N' stt='u'/>"
                     "<OUTRO/><MEDC name='X2'/><MEDC stt='w' cls='2'/>");
  ASSERT_EQ(c->maxmedidor(), 3);
  EXPORT *x1 = exportacao(c, 1);
  EXPECT_STREQ(x1->name(), "X1");
  EXPECT_DOUBLE_EQ(x1->cls(), 0.123456789);
  // The meter's input must refer to the control centre itself and be connected to the variable
  // named by stt. The meter's output takes that variable's name too.
  auto *e = dynamic_cast<iMODEL *>(x1->model()->entradas[1]);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->device(), c);
  ASSERT_NE(e->var()->ptrcnx, nullptr);
  EXPECT_STREQ(e->var()->ptrcnx->name(), "u");
  EXPECT_STREQ(x1->model()->out(1)->name(), "u");

  pugi::xml_document d;
  pugi::xml_node cco = d.append_child("CCO");
  writeexports(cco, c);
  EXPECT_EQ(lint::erros(d), "");
  std::string escrito = sup::texto(cco);
  // cls is written with eight significant digits, so 0.123456789 becomes 0.12345679. Attributes
  // absent on reading are written out with their defaults, and the nameless third meter is kept.
  EXPECT_EQ(escrito, "<CCO><MEDC name=\"X1\" cls=\"0.12345679\" invrs=\"N\" regstr=\"N\" stt=\"u\"/>"
                     "<MEDC name=\"X2\" cls=\"0\" invrs=\"N\" regstr=\"S\" stt=\"\"/>"
                     "<MEDC name=\"\" cls=\"2\" invrs=\"N\" regstr=\"S\" stt=\"w\"/></CCO>");
  // The same names after further save and load cycles.
  for (int ciclo = 0; ciclo < 2; ++ciclo) {
    Rede r2;
    // Strips the enclosing element, 5 characters of <CCO> and 6 of </CCO>, 11 in all, because
    // ccocom adds its own.
    std::string medc = escrito.substr(5, escrito.size() - 11);
    CCO *c2 = ccocom(r2, medc);
    pugi::xml_document d2;
    pugi::xml_node e2 = d2.append_child("CCO");
    writeexports(e2, c2);
    EXPECT_EQ(sup::texto(e2), escrito);
  }
}

// ---- The feeder's network --------------------------------------------------------------------

namespace
{

const std::string LIBMODELOS = std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";

// Device indices start at 1. A nested feeder appears by its own name only, so its contents need a
// separate call.
std::string nomes(dCONTAINER *c)
{
  std::string s;
  for (int i = 1; i <= c->maxdevice(); ++i)
    s += std::string(c->device(i)->name()) + ";";
  return s;
}

std::string tags(pugi::xml_node e)
{
  std::string s;
  for (pugi::xml_node f : e.children())
    s += std::string(f.name()) + ";";
  return s;
}

// Whatever a test writes through here is also checked by lint. Only the ALIM element is returned,
// without its SUBS parent, so the text can go straight back to lealim.
std::string grava(ALIMTDR *a)
{
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("SUBS").append_child("ALIM");
  writealim(e, a);
  EXPECT_EQ(lint::erros(d), "");
  return sup::texto(e);
}

// The BARMTO with id 5 describes the root busbar that the feeder already has, so it must complete
// that one (the description, trimmed) and not add a second. The empty PROT stands ahead of the
// devices on purpose of order: reading must carry on past it.
const char *REDE = "<ALIM name='F1' no='5' cir='0' Vnom='13.8'><STT P='1' Q='0.5'/><RDISTR><PROT/>"
                   "<BARMTO id='5' name='F1' dscr=' cabeca ' Vnom='13.8'/>"
                   "<DISJ name='D1' no01='5' no02='6'/><RAML name='R1' no01='6' no02='7'/>"
                   "<CARG name='L1' no='7'><STT P='0.3' Q='0.1'/></CARG><MOTR name='M1' no='7'/>"
                   "<TRFG name='T1' no='7'/><BARMTO id='8' name='B8' Vnom='13.8'/>"
                   "<SECC name='S1' no01='7' no02='8'/><LT name='X' no01='7' no02='8'/><MUTUA name='MU'/>"
                   "<ALIM name='F2' no='8'><RDISTR><CARG name='L2' no='9'/></RDISTR></ALIM>"
                   "</RDISTR></ALIM>";

// The model library is opened once before the suite's first test and closed after its last, so
// tests outside this fixture cannot count on it being open.
struct ComBiblioteca : testing::Test {
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(LIBMODELOS.c_str()), 0) << LIBMODELOS; }
  static void TearDownTestSuite() { closelibmodels(); }
};

} // namespace

using AlimRede = ComBiblioteca;

TEST_F(AlimRede, DispositivosMedidoresEReleIdaEVolta)
{
  EXIGE_XMLLINT();
  ComNo r;
  ALIMTDR *a = lealim(r.se, REDE);
  ASSERT_NE(a, nullptr);
  // Lines and couplings have no place in a feeder; everything else the writer writes comes back.
  EXPECT_EQ(nomes(a), "F1;D1;R1;L1;M1;T1;B8;S1;F2;");
  EXPECT_STREQ(a->barmto()->dscr(), "cabeca");
  // F2 is ninth because the root busbar counts as device 1 and the line X is dropped. Its own
  // busbar takes the id of the node it hangs on, 8.
  ALIMTDR *f2 = dynamic_cast<ALIMTDR *>(a->device(9));
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(f2->barmto()->id(), 8);
  EXPECT_EQ(nomes(f2), "F2;L2;");
  EXPECT_EQ(a->maxcontainer(), 1);

  // One meter is tied to a node, one to a device, and the relay to a breaker, so reading back has
  // to find each kind of target again.
  a->addmedidorno(new VOLT("V1", 1, 0), 7);
  a->addmedidordevice(new MW("P1"), a->buscadevice("L1", "CARGA"), 1);
  a->addrele(newrele("RL50", "R50"), a->buscadevice("D1", "DISJNT"));
  std::string escrito = grava(a);
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(escrito.c_str()));
  pugi::xml_node rdistr = d.child("ALIM").child("RDISTR");
  // The writer puts devices first, then relays, then meters, whatever the order in the file that
  // was read.
  EXPECT_EQ(tags(rdistr), "BARMTO;DISJ;RAML;CARG;MOTR;TRFG;BARMTO;SECC;ALIM;PROT;MEDC;");
  EXPECT_EQ(tags(rdistr.child("MEDC")), "VOLT;MW;");
  EXPECT_EQ(tags(rdistr.child("PROT")), "RL50;");

  ComNo r2;
  ALIMTDR *b = lealim(r2.se, escrito);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(nomes(b), "F1;D1;R1;L1;M1;T1;B8;S1;F2;");
  ASSERT_EQ(b->maxmedidor(), 2);
  ASSERT_EQ(b->maxrele(), 1);
  EXPECT_TRUE(b->medidor(1)->medeno(b->buscano(7)));
  EXPECT_TRUE(b->medidor(2)->mede(b->buscadevice("L1", "CARGA")));
  EXPECT_EQ(b->state()->potencia(1), pot(0.01, 0.005));
  EXPECT_EQ(grava(b), escrito);
}

TEST_F(AlimRede, DispositivosAntesDosMedidoresEMedidoresAntesDosReles)
{
  ComNo r;
  ALIMTDR *a = lealim(r.se, REDE);
  a->addmedidordevice(new MW("P1"), a->buscadevice("L1", "CARGA"), 1);
  a->addrele(newrele("RL50", "R50"), a->buscadevice("D1", "DISJNT"));
  std::string escrito = grava(a);
  // The groups moved to the front, and a second meter group that is not read.
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(escrito.c_str()));
  pugi::xml_node rdistr = d.child("ALIM").child("RDISTR");
  // Each move goes to the very front, so the final order is PROT, MEDC, then the devices. Relays
  // and meters now precede the devices they refer to.
  rdistr.prepend_move(rdistr.child("MEDC"));
  rdistr.prepend_move(rdistr.child("PROT"));
  pugi::xml_node outro = rdistr.append_copy(rdistr.child("MEDC"));
  // The copy's meter is renamed so that reading the second group would show in the written text as
  // well as in the count.
  outro.first_child().attribute("name").set_value("P2");
  ComNo r2;
  ALIMTDR *b = lealim(r2.se, sup::texto(d.child("ALIM")));
  ASSERT_EQ(b->maxmedidor(), 1);
  EXPECT_TRUE(b->medidor(1)->mede(b->buscadevice("L1", "CARGA")));
  // Equality with the first text shows that the usual order is restored and that P1, not P2, was
  // kept.
  EXPECT_EQ(grava(b), escrito);
}

TEST(Alim, AlimentadoresAninhadosSemFim)
{
  ComNo r;
  std::string xml = "<CARG name='L' no='1'/>";
  // Built from the inside out: F0 ends up innermost and F199 directly under X.
  for (int i = 0; i < 200; ++i)
    xml = "<ALIM name='F" + std::to_string(i) + "' no='1'><RDISTR>" + xml + "</RDISTR></ALIM>";
  try {
    lealim(r.se, "<ALIM name='X' no='5'><RDISTR>" + xml + "</RDISTR></ALIM>");
    FAIL() << "no exception";
  } catch (const EXCEPTION &e) {
    // rfind with position 0 tests for a prefix. The feeder number is left open, so the test does
    // not depend on the exact depth limit.
    EXPECT_EQ(std::string(e.msg()).rfind("Alimentadores aninhados em excesso: F", 0), 0u) << e.msg();
  }
  // A few levels are read whole.
  ComNo r2;
  ALIMTDR *a = lealim(r2.se, "<ALIM name='X' no='5'><RDISTR><ALIM name='Y' no='1'><RDISTR>"
                             "<ALIM name='Z' no='2'><RDISTR><CARG name='L' no='3'/></RDISTR></ALIM>"
                             "</RDISTR></ALIM></RDISTR></ALIM>");
  // Device 1 of each feeder is its root busbar, so the nested feeder is device 2.
  auto *y = dynamic_cast<ALIMTDR *>(a->device(2));
  ASSERT_NE(y, nullptr);
  auto *z = dynamic_cast<ALIMTDR *>(y->device(2));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(nomes(z), "Z;L;");
}
