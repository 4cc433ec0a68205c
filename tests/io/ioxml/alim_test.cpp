// Feeder elements (connection at the substation node, nominal voltage, power, the network group)
// and the export meters of control-centre devices.
#include "io/ioxml/loadxml_alim.h"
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

ALIMTDR *lealim(CONTAINER *c, const std::string &xml)
{
  Elem x(xml);
  return static_cast<ALIMTDR *>(readalim(x.e(), c, x.e().attribute("name").value()));
}

// A substation node 5 with a busbar section, for the feeders to hang on.
struct ComNo : Rede {
  ComNo() { se->addbarmto(new BARMTO(5, "B5", 13.8, 1)); }
};

std::vector<std::string> &avisos()
{
  static std::vector<std::string> v;
  return v;
}

struct Avisos {
  tnotificamsg antes = notificamsg;
  Avisos()
  {
    avisos().clear();
    notificamsg = [](int codigo, const char *tipo, void *, const char *msg) {
      avisos().push_back(std::to_string(codigo) + " " + tipo + " " + msg);
    };
  }
  ~Avisos() { notificamsg = antes; }
};

} // namespace

TEST(Alim, LeituraLigaOAlimentadorAoNoDaSubestacao)
{
  ComNo r;
  ALIMTDR *a = lealim(r.se, "<ALIM name='F1' no='5' cir='0' Vnom='13.8'><STT P='2' Q='-1'/><OUTRO/></ALIM>");
  ASSERT_NE(a, nullptr);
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
  ALIMTDR *c = lealim(r.se, "<ALIM name='F3' no='5' cir='1'/>");
  EXPECT_EQ(c->cir(), 3);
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

TEST(Alim, MedidoresEmGrupoEUnidadesRemotasAvisadas)
{
  ComNo r;
  ALIMTDR *a = lealim(r.se, "<ALIM name='F1' no='5'/>");
  a->addmedidorno(new VOLT("V1", 1, 0), 5);
  a->addrtu(new RTU("U1"));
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

EXPORT *exportacao(CCO *c, int i)
{
  return dynamic_cast<EXPORT *>(c->medidor(i));
}

} // namespace

TEST(Exportacao, SimNaoDeInversaoERegistro)
{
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
  EXPECT_EQ(escrito, "<CCO><MEDC name=\"X1\" cls=\"0.12345679\" invrs=\"N\" regstr=\"N\" stt=\"u\"/>"
                     "<MEDC name=\"X2\" cls=\"0\" invrs=\"N\" regstr=\"S\" stt=\"\"/>"
                     "<MEDC name=\"\" cls=\"2\" invrs=\"N\" regstr=\"S\" stt=\"w\"/></CCO>");
  // The same names after further save and load cycles.
  for (int ciclo = 0; ciclo < 2; ++ciclo) {
    Rede r2;
    std::string medc = escrito.substr(5, escrito.size() - 11);
    CCO *c2 = ccocom(r2, medc);
    pugi::xml_document d2;
    pugi::xml_node e2 = d2.append_child("CCO");
    writeexports(e2, c2);
    EXPECT_EQ(sup::texto(e2), escrito);
  }
}
