// Remote-unit elements of the case file: channels and every kind of binding written and read
// back, each link restored exactly once whatever the order in which the units are read.
#include "io/ioxml/loadxml_utrm.h"
#include "io/ioxml/savexml_utrm.h"
#include "medc_fix.h"
#include "see/view/pict.h"
#include "xmllint.h"

#include <algorithm>
#include <sstream>
#include <vector>
#include <pugixml.hpp>

namespace
{

using namespace medc;

// The meter, relays and device-input block that earlier reading passes would have put in place:
// meter "M" on the load, relay "R" (a source) and relay "G" whose model has the input block "E".
void prepara(Rede &r)
{
  r.s1.s->addmedidordevice(new MW("M"), r.s1.carga, 1);
  r.s1.s->addrele(new RL00("R"), nullptr);
  RELE *g = r.s1.s->addrele(new RL00("G"), nullptr);
  g->model()->addblc(new iMODEL("E", nullptr, 0), 0);
  r.s1.s->buscarele("R")->model()->addgrpout("Z");
}

VARINP *inp(RTU *u, const char *n)
{
  return u->model()->inp(n);
}

VAROUT *out(RTU *u, const char *n)
{
  return u->model()->out(n);
}

const char *nome(const char *t)
{
  return t ? t : "-";
}

std::string junta(std::vector<std::string> v)
{
  std::sort(v.begin(), v.end());
  std::string s;
  for (const std::string &x : v)
    s += " " + x;
  return s;
}

// The wiring of a unit as text: per input its source and the far ends of its inside port, per
// output its destinations and the sender of its inside port. A link made twice shows twice; the
// links of one fan-out are sorted, since their order follows the order of reading.
std::string fiacao(RTU *u)
{
  std::ostringstream s;
  s << u->name() << "@" << (u->container() ? u->container()->name() : "-")
    << " empr=" << (u->owner() ? u->owner()->name() : "-") << "\n";
  MODEL *m = u->model();
  for (int i = 1; i <= m->ninp(); ++i) {
    VARINP *v = m->inp(i);
    DEVICE *o = u->origem(v);
    s << " in " << v->name() << " <- " << (o ? o->name() : "-") << ":" << (v->ptrcnx ? v->ptrcnx->name() : "-")
      << " |";
    std::vector<std::string> fim;
    for (int l = 1; l <= u->maxdestinoporta(v); ++l) {
      DEVICE *d = u->destinoporta(v, l);
      fim.push_back(std::string(d ? d->name() : "-") + ":" + nome(u->nomedestino(v, l)));
    }
    s << junta(fim) << "\n";
  }
  for (int i = 1; i <= m->nout(); ++i) {
    VAROUT *o = m->out(i);
    std::vector<std::string> fim;
    for (int k = 1; k <= u->maxdestino(o); ++k) {
      DEVICE *d = u->destino(o, k);
      fim.push_back(std::string(d ? d->name() : "-") + ":" + o->fanout[k]->partof->name() + "." +
                    o->fanout[k]->name());
    }
    s << " out " << o->name() << " ->" << junta(fim);
    DEVICE *src = u->origemporta(o);
    s << " | " << (src ? src->name() : "-") << ":" << nome(u->nomeorigem(o)) << "\n";
  }
  return s.str();
}

std::string fiacao(SUBEST *s)
{
  std::string t;
  for (int i = 1; i <= s->maxrtu(); ++i)
    t += fiacao(s->rtu(i));
  return t;
}

// Units A and B in SE1 and C in SE2 with every kind of binding:
//   A.m <- meter M; A.r <- relay R; A.y -> B.x and -> G's block E; A.s -> A.t (one unit);
//   A.m inside -> A.c (one unit) and -> C.z (another substation); C.w inside -> B.v.
struct Unidades : ::testing::Test {
  pmd::Biblioteca lib;
  Rede orig;
  RTU *A, *B, *C;

  Unidades()
  {
    prepara(orig);
    A = orig.s1.s->addrtu(new RTU("A"));
    B = orig.s1.s->addrtu(new RTU("B"));
    C = orig.s2.s->addrtu(new RTU("C"));
    orig.emp->adddevice(A);
    for (const char *n : {"m", "r", "t"})
      A->model()->addgrpinp(n);
    for (const char *n : {"y", "s", "c"})
      A->model()->addgrpout(n);
    B->model()->addgrpinp("x");
    B->model()->addgrpout("v");
    C->model()->addgrpinp("w");
    C->model()->addgrpout("z");
    SUBEST *s1 = orig.s1.s;
    EXPECT_TRUE(A->ligamedidor(inp(A, "m"), s1->buscamedidor("M")));
    EXPECT_TRUE(A->ligadevice(inp(A, "r"), s1->buscarele("R")));
    EXPECT_TRUE(B->ligavar(inp(B, "x"), A, out(A, "y")));
    EXPECT_TRUE(A->ligaentrada(out(A, "y"), s1->buscarele("G"), "E"));
    EXPECT_TRUE(A->ligavar(inp(A, "t"), A, out(A, "s")));
    EXPECT_EQ(A->ligartu(inp(A, "m"), A, out(A, "c")), 0);
    EXPECT_EQ(A->ligartu(inp(A, "m"), C, out(C, "z")), 0);
    EXPECT_EQ(C->ligartu(inp(C, "w"), B, out(B, "v")), 0);
  }
};

TEST_F(Unidades, CadaLigacaoVoltaUmaVezEmQualquerOrdem)
{
  const std::string esperado = fiacao(orig.s1.s) + fiacao(orig.s2.s);
  // Every binding is there before writing, so the comparison below checks them all.
  EXPECT_NE(esperado.find(" in r <- R:"), std::string::npos) << esperado;
  EXPECT_NE(esperado.find("G:E."), std::string::npos) << esperado;

  pugi::xml_document doc;
  pugi::xml_node raiz = doc.append_child("SEE");
  pugi::xml_node subs1 = raiz.append_child("SUBS"), subs2 = raiz.append_child("SUBS");
  writeutrm(subs1, A);
  writeutrm(subs1, B);
  writeutrm(subs2, C);
  EXPECT_EQ(lint::erros(doc), "");
  std::vector<pugi::xml_node> elems = {subs1.child("UTRM"), subs1.child("UTRM").next_sibling("UTRM"),
                                       subs2.child("UTRM")};

  std::vector<int> ordem = {0, 1, 2};
  do {
    SCOPED_TRACE(::testing::PrintToString(ordem));
    Rede copia;
    prepara(copia);
    Lendo lendo(&copia.see);
    for (int i : ordem)
      readutrm(elems[i], i < 2 ? copia.s1.s : copia.s2.s);
    // Units of one substation come back in the order they were read.
    std::string lido;
    for (const char *n : {"A", "B"})
      lido += fiacao(copia.s1.s->buscartu(n));
    lido += fiacao(copia.s2.s);
    EXPECT_EQ(lido, esperado);
  } while (std::next_permutation(ordem.begin(), ordem.end()));
}

TEST_F(Unidades, TextoEscrito)
{
  pugi::xml_document doc;
  writeutrm(doc.append_child("SUBS"), B);
  std::ostringstream s;
  doc.first_child().first_child().print(s, "", pugi::format_raw);
  EXPECT_EQ(s.str(), "<UTRM name=\"B\" empr=\"\"><INPT chn=\"x\"><UTRM name=\"A\" chn=\"y\"/></INPT>"
                     "<OUTP chn=\"v\"><COMM><SUBS name=\"SE2\" utrm=\"C\" chn=\"w\"/></COMM></OUTP><DATA/></UTRM>");
  doc.reset();
  writeutrm(doc.append_child("SUBS"), A);
  pugi::xml_node a = doc.first_child().first_child();
  EXPECT_STREQ(a.attribute("empr").value(), "EMP");
  std::string filhos;
  for (pugi::xml_node c : a.children())
    filhos += std::string(c.name()) + ":" + c.attribute("chn").value() + " ";
  EXPECT_EQ(filhos, "INPT:m INPT:r INPT:t OUTP:y OUTP:s OUTP:c DATA: ") << "channels in the model's order";
  pugi::xml_node m = a.child("INPT");
  EXPECT_STREQ(m.child("MEDC").attribute("name").value(), "M");
  std::string comm;
  for (pugi::xml_node c : m.child("COMM").children())
    comm += std::string(c.name()) + ":" + c.attribute("name").value() + "/" + c.attribute("utrm").value() + "/" +
            c.attribute("chn").value() + " ";
  EXPECT_EQ(comm, "SUBS:SE1/A/c SUBS:SE2/C/z ");
}

TEST(Utrm, UnidadeSemCanais)
{
  Rede r;
  RTU *u = r.s1.s->addrtu(new RTU("U"));
  u->setpict(new PICT("P", PICT_LIVRE));
  pugi::xml_document doc;
  pugi::xml_node subs = doc.append_child("SUBS");
  writeutrm(subs, u);
  pugi::xml_node e = subs.child("UTRM");
  EXPECT_FALSE(e.child("INPT") || e.child("OUTP"));

  Rede copia;
  Lendo lendo(&copia.see);
  readutrm(subs.append_child("NAOUTRM"), copia.s1.s);
  EXPECT_EQ(copia.s1.s->maxrtu(), 0) << "another tag makes no unit";
  readutrm(e, copia.s1.s);
  ASSERT_EQ(copia.s1.s->maxrtu(), 1);
  RTU *l = copia.s1.s->rtu(1);
  EXPECT_STREQ(l->name(), "U");
  EXPECT_EQ(l->container(), copia.s1.s);
  EXPECT_EQ(l->owner(), nullptr);
  EXPECT_EQ(l->model()->ninp() + l->model()->nout(), 0);
  ASSERT_NE(l->pict(), nullptr);
  EXPECT_STREQ(l->pict()->name(), "P");
}

// Bindings a hand-made element may hold that the writer never writes.
TEST(Utrm, ElementoIncomum)
{
  pmd::Biblioteca lib;
  Rede r;
  prepara(r);
  Lendo lendo(&r.see);
  RTU *x = r.s1.s->addrtu(new RTU("X"));
  x->model()->addgrpout("o");
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<UTRM name='U' empr='NENHUMA'>"
                              "<INPT chn='a'><MEDC name='M'/><UTRM name='X' chn='o'/></INPT>"
                              "<INPT chn='a'><UTRM name='X' chn='o'/></INPT>"
                              "<INPT chn='b'><MEDC name='C'/><COMM><SCADA name='S' chn='k'/><XYZ/></COMM></INPT>"
                              "<OUTP chn='p'><DEVC name='M' iblc='MEDD'/><DEVC name='G' iblc='NADA'/><COMM/></OUTP>"
                              "</UTRM>"));
  readutrm(doc.first_child(), r.s1.s);
  RTU *u = r.s1.s->buscartu("U");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->owner(), nullptr);
  ASSERT_EQ(u->model()->ninp(), 3);
  EXPECT_STREQ(u->origem(u->model()->inp(1))->name(), "M") << "the meter first; the unit's source is refused";
  EXPECT_EQ(u->model()->inp(2)->ptrcnx, nullptr) << "bindings of a repeated name go to the first channel";
  EXPECT_EQ(out(x, "o")->fanout.n(), 0);
  EXPECT_EQ(u->model()->inp(3)->ptrcnx, nullptr) << "a device that is no meter is no source";
  EXPECT_EQ(u->maxdestinoporta(u->model()->inp(3)), 0) << "SCADA ends are the SCADA unit's to make";
  EXPECT_EQ(u->maxdestino(out(u, "p")), 0) << "a meter takes no unit; a block that does not exist binds nothing";
}

} // namespace
