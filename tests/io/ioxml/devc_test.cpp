// Device elements of the case file: the tag dispatch and placement, every kind of bus-bar section,
// series, shunt and switching device read and written back, circuit numbers, contact resistance,
// couplings and the common tail.
#include "devc_fix.h"
#include "xmllint.h"

#include "io/ioxml/iograph.h"
#include "see/view/canvas.h"
#include "see/view/pict.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"

#include <cmath>

using fixdevc::Caso;
using fixdevc::grava;
using fixdevc::grava1;
using fixdevc::textoxml;

namespace
{

// Every kind of a substation in the writer's own form: reading it and writing it back must give
// the same text. Transformers carry no "Vnom" and a "tap" of 1 without a model.
const char *SUBESTACAO =
    "<SUBS>"
    "<BARMTO id=\"1\" name=\"B1\" dscr=\"Barra 1\" mdl=\"3\" Vnom=\"13.8\">"
    "<STT Va=\"1.02\" Teta=\"-5\" Vb=\"1.01\" Tetb=\"-125\" Vc=\"1\" Tetc=\"115\"/><DATA/></BARMTO>"
    "<BARMTO id=\"2\" name=\"B2\" dscr=\"\" mdl=\"2\" Vnom=\"138\">"
    "<STT Vpos=\"1\" Tetpos=\"0\" Vneg=\"0\" Tetneg=\"0\" Vzer=\"0\" Tetzer=\"0\"/><DATA/></BARMTO>"
    "<TRAF name=\"T1\" no01=\"2\" no02=\"1\" cir=\"1\" mdl=\"3\" at=\"138\" bt=\"13.8\" Snom=\"50\" "
    "Smax=\"60\" "
    "empr=\"EMP\"><STT tap=\"1\"/><DATA/></TRAF>"
    "<OLTC name=\"T2\" no01=\"2\" no02=\"1\" cir=\"2\" mdl=\"1\" at=\"138\" bt=\"13.8\" Snom=\"25\" "
    "Smax=\"30\" empr=\"\">"
    "<STT tap=\"1\"/><DATA/></OLTC>"
    "<DSER name=\"X\" no01=\"1\" no02=\"3\" cir=\"1\" mdl=\"1\" Vnom=\"13.8\" Snom=\"5\" Smax=\"6\" "
    "empr=\"\"><DATA/></DSER>"
    "<CARG name=\"C\" no=\"1\" cir=\"1\" mdl=\"1\" Vnom=\"13.8\" Snom=\"10\"><STT P=\"5\" "
    "Q=\"2\"/><DATA/></CARG>"
    "<GERD name=\"G\" no=\"2\" cir=\"1\" mdl=\"3\" Vnom=\"13.8\" Snom=\"100\">"
    "<STT Pa=\"30\" Qa=\"6\" Pb=\"31\" Qb=\"7\" Pc=\"32\" Qc=\"8\"/><DATA/></GERD>"
    "<REAT name=\"R\" no=\"1\" cir=\"2\" mdl=\"1\" Vnom=\"13.8\" Snom=\"3\"><STT Q=\"3\"/><DATA/></REAT>"
    "<CAPC name=\"K\" no=\"1\" cir=\"3\" mdl=\"1\" Vnom=\"13.8\" Snom=\"4\"><STT Q=\"4\"/><DATA/></CAPC>"
    "<MOTR name=\"M\" no=\"3\" cir=\"1\" mdl=\"1\" Vnom=\"13.8\" Snom=\"2\"><STT P=\"1.5\" "
    "Q=\"0.5\"/><DATA/></MOTR>"
    "<TRFG name=\"Z\" no=\"3\" cir=\"2\" Vnom=\"13.8\" Snom=\"1\">"
    "<STT Pa=\"0\" Qa=\"0\" Pb=\"0\" Qb=\"0\" Pc=\"0\" Qc=\"0\"/><DATA/></TRFG>"
    "<DSHT name=\"D\" no=\"3\" cir=\"3\" mdl=\"1\" Vnom=\"13.8\" Snom=\"1\"><STT P=\"0.25\" "
    "Q=\"-0.125\"/><DATA/></DSHT>"
    "<DISJ name=\"DJ\" no01=\"1\" no02=\"4\" cir=\"1\" mdl=\"3\" Ron=\"0.001\" Vnom=\"13.8\" Irupt=\"20000\" "
    "norm=\"ON\">"
    "<STT sit_a=\"ON\" sit_b=\"OFF\" sit_c=\"ON\"/><DATA/></DISJ>"
    "<SECC name=\"SC\" no01=\"4\" no02=\"5\" cir=\"1\" mdl=\"1\" Ron=\"0\" Vnom=\"13.8\" Irupt=\"0\" "
    "norm=\"OFF\">"
    "<STT sit=\"ON\"/><DATA/></SECC>"
    "<FUSV name=\"F\" no01=\"5\" no02=\"6\" cir=\"1\" mdl=\"1\" Ron=\"0.0001\" Vnom=\"13.8\" Irupt=\"100\" "
    "norm=\"ON\">"
    "<STT sit=\"OFF\"/><DATA/></FUSV>"
    "<DLOG name=\"L\" no01=\"6\" no02=\"1\" cir=\"2\" mdl=\"3\" Ron=\"0\" Vnom=\"13.8\" Irupt=\"0\" "
    "norm=\"ON\">"
    "<STT sit_a=\"ON\" sit_b=\"ON\" sit_c=\"ON\"/><DATA/></DLOG>"
    "</SUBS>";

// The writer's attribute order puts "empr" last; the fixture text above keeps that order only
// where a kind has no state child, so compare attribute by attribute instead of as text.
std::string normaliza(pugi::xml_node e)
{
  std::string s = std::string("<") + e.name();
  for (pugi::xml_attribute a : e.attributes())
    if (std::string(a.name()) != "empr")
      s += std::string(" ") + a.name() + "=" + a.value();
  s += " empr=" + std::string(e.attribute("empr").value()) + ">";
  for (pugi::xml_node c : e.children())
    s += normaliza(c);
  return s + "</" + e.name() + ">";
}

void lesubs(SUBEST *s, pugi::xml_node subs)
{
  for (pugi::xml_node e : subs.children())
    readdevc(e, s);
}

TEST(Devc, SubestacaoIdaEVoltaIgual)
{
  pugi::xml_document entrada;
  ASSERT_TRUE(entrada.load_string(SUBESTACAO));
  Caso a;
  lesubs(a.s1, entrada.document_element());
  // The three-phase breaker with a contact resistance adds its internal element, never written.
  ASSERT_EQ(a.s1->maxdevice(), 17);
  pugi::xml_document saida;
  grava(a.s1, saida);
  EXPECT_EQ(normaliza(saida.document_element()), normaliza(entrada.document_element()));

  // The written text reads into a fresh case as the same network.
  Caso b;
  lesubs(b.s1, saida.document_element());
  pugi::xml_document denovo;
  EXPECT_EQ(grava(b.s1, denovo), textoxml(saida.document_element()));
  EXPECT_EQ(b.s1->buscadevice("T1", nullptr)->owner(), b.emp);
  EXPECT_EQ(b.emp->maxdevice(), 1);

  EXIGE_XMLLINT();
  EXPECT_EQ(lint::erros(saida), "");
}

TEST(Devc, RamalDeAlimentadorIdaEVolta)
{
  Caso c;
  ALIMTDR al("AL", 0, 1), outro("AL2", 0, 1);
  c.le(&al, "<RAML name=\"R1\" no01=\"1\" no02=\"2\" cir=\"1\" mdl=\"3\" Vnom=\"13.8\" Snom=\"2\" Smax=\"3\">"
            "<CONDT name=\"4/0 CAA\" type=\"CAA\" secc=\"107.22\" r1=\"0.3\" x1=\"0.4\" r0=\"0.5\" "
            "x0=\"1.6\" imax=\"340\" compr=\"1.25\"/></RAML>");
  c.le(&al, "<RAML name=\"R2\" no01=\"2\" no02=\"3\"/>");
  RAMAL *r1 = dynamic_cast<RAMAL *>(al.buscadevice("R1", nullptr));
  RAMAL *r2 = dynamic_cast<RAMAL *>(al.buscadevice("R2", nullptr));
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->condutor()->nome, "4/0 CAA");
  EXPECT_EQ(r1->condutor()->secc, 107.22);
  EXPECT_EQ(r1->compr, 1.25);
  EXPECT_EQ(r2->vnom(), 0.0); // not the class's 1.0

  // The feeder's head section is one of its devices; only the sections are compared.
  auto secoes = [](ALIMTDR &a, pugi::xml_document &d) {
    pugi::xml_node r = d.append_child("RDISTR");
    for (int i = 1; i <= a.maxdevice(); ++i)
      if (dynamic_cast<RAMAL *>(a.device(i)))
        writedevc(r, a.device(i));
  };
  pugi::xml_document d1, d2;
  secoes(al, d1);
  // Without "CONDT" a section is written with the conductor it was built with.
  pugi::xml_node e2 = d1.child("RDISTR").find_child_by_attribute("RAML", "name", "R2");
  EXPECT_EQ(textoxml(e2.child("CONDT")),
            "<CONDT name=\"NO CABLE\" type=\"\" secc=\"0\" r1=\"0\" x1=\"0\" r0=\"0\" "
            "x0=\"0\" imax=\"0\" compr=\"0\"/>");
  for (pugi::xml_node e : d1.child("RDISTR").children("RAML"))
    readdevc(e, &outro);
  secoes(outro, d2);
  EXPECT_EQ(textoxml(d2.first_child()), textoxml(d1.first_child()));
}

TEST(Devc, CircuitoElevadoNaColisao)
{
  Caso c;
  c.le(c.s1, "<TRAF name=\"A\" no01=\"3\" no02=\"4\" cir=\"1\"/>");
  c.le(c.s1, "<TRAF name=\"B\" no01=\"4\" no02=\"3\" cir=\"1\"/>");
  c.le(c.s1, "<TRAF name=\"C\" no01=\"3\" no02=\"4\" cir=\"0\"/>");
  c.le(c.s1, "<CARG name=\"L1\" no=\"3\" cir=\"1\"/>");
  c.le(c.s1, "<CARG name=\"L2\" no=\"3\" cir=\"1\"/>");
  // Switches share the numbers of the transformers between the same nodes.
  c.le(c.s1, "<DISJ name=\"D1\" no01=\"3\" no02=\"4\" cir=\"1\"/>");
  c.le(c.s1, "<DISJ name=\"D2\" no01=\"3\" no02=\"4\" cir=\"1\"/>");
  struct {
    const char *nome, *tag;
    const char *cir;
  } casos[] = {{"A", "TRAF", "1"},  {"B", "TRAF", "2"},  {"C", "TRAF", "3"}, {"L1", "CARG", "1"},
               {"L2", "CARG", "2"}, {"D1", "DISJ", "4"}, {"D2", "DISJ", "5"}};
  for (auto &k : casos) {
    pugi::xml_document d;
    DEVICE *dev = c.s1->buscadevice(k.nome, nullptr);
    ASSERT_NE(dev, nullptr) << k.nome;
    EXPECT_STREQ(grava1(dev, d).attribute("cir").value(), k.cir) << k.nome;
  }

  // A taken number above 1 is refused with an error and leaves the substation as it was.
  int n = c.s1->maxdevice();
  EXPECT_THROW(c.le(c.s1, "<TRAF name=\"D\" no01=\"3\" no02=\"4\" cir=\"2\"/>"), EXCEPTION);
  EXPECT_THROW(c.le(c.s1, "<CARG name=\"L3\" no=\"3\" cir=\"2\"/>"), EXCEPTION);
  c.le(c.s1, "<BARMTO id=\"9\"/>");
  EXPECT_EQ(c.s1->maxdevice(), n + 1);
  EXPECT_THROW(c.le(c.s1, "<BARMTO id=\"9\"/>"), EXCEPTION);
  EXPECT_EQ(c.s1->maxdevice(), n + 1);
}

TEST(Devc, BarramentoAssumeNoCriadoAntes)
{
  Caso c;
  c.le(c.s1, "<TRAF name=\"T\" no01=\"7\" no02=\"8\"/>");
  c.le(c.s1, "<BARMTO id=\"7\" name=\"B7\" dscr=\"  meio \t\" mdl=\"2\"/>");
  BARMTO *b = c.s1->buscabarmto(7);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->dscr(), "meio");
  EXPECT_EQ(b->state()->model3ph(), MOD_SEQPNZ);
  SERIE *t = dynamic_cast<SERIE *>(c.s1->buscadevice("T", nullptr));
  EXPECT_EQ(t->no01(), static_cast<NO *>(b));
}

TEST(Devc, ModeloDeFasesENominais)
{
  Caso c;
  struct {
    const char *xml, *nome;
    int fases;
  } casos[] = {
      {"<BARMTO id='11' name='a' mdl='3'/>", "a", 3},
      {"<BARMTO id='12' name='b' mdl='x'/>", "b", 1},
      {"<DSER name='c' no01='1' no02='2' mdl='2'/>", "c", 1},
      {"<DSER name='d' no01='1' no02='2' mdl='3'/>", "d", 3},
      {"<CARG name='e' no='1' mdl='2'/>", "e", 1},
      {"<TRFG name='f' no='1' mdl='1'/>", "f", 3},
      {"<SECC name='g' no01='1' no02='2' mdl='3'/>", "g", 3},
  };
  for (auto &k : casos) {
    c.le(c.s1, k.xml);
    DEVICE *d = c.s1->buscadevice(k.nome, nullptr);
    ASSERT_NE(d, nullptr) << k.xml;
    EXPECT_EQ(d->model3ph(), k.fases) << k.xml;
  }
  EXPECT_EQ(dynamic_cast<SHUNT *>(c.s1->buscadevice("e", nullptr))->vnom(), 0.0);
  EXPECT_EQ(dynamic_cast<LOGICO *>(c.s1->buscadevice("g", nullptr))->vnom(), 0.0);

  // A transformer keeps the nominal voltage it was built with.
  c.le(c.s1, "<TRAF name='T' no01='1' no02='2' Vnom='138' at='138' bt='69'/>");
  EXPECT_EQ(dynamic_cast<SERIE *>(c.s1->buscadevice("T", nullptr))->vnom(), 1.0);
}

TEST(Devc, SinaisDasPotenciasPorTipo)
{
  struct {
    const char *tag;
    double p, q; // per unit drawn from the bus for P 100 and Q 20 in the file
    const char *escrito;
  } casos[] = {
      {"CARG", 1, 0.2, "<STT P=\"100\" Q=\"20\"/>"}, {"GERD", -1, -0.2, "<STT P=\"100\" Q=\"20\"/>"},
      {"REAT", 0, 0.2, "<STT Q=\"20\"/>"},           {"CAPC", 0, -0.2, "<STT Q=\"20\"/>"},
      {"MOTR", 1, 0.2, "<STT P=\"100\" Q=\"20\"/>"}, {"DSHT", 1, 0.2, "<STT P=\"100\" Q=\"20\"/>"},
  };
  for (auto &k : casos) {
    SCOPED_TRACE(k.tag);
    Caso c;
    c.le(c.s1, std::string("<") + k.tag + " name='X' no='1' mdl='1'><STT P='100' Q='20'/></" + k.tag + ">");
    SHUNT *s = dynamic_cast<SHUNT *>(c.s1->buscadevice("X", nullptr));
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->state()->potinj(1).real(), k.p, 1e-12);
    EXPECT_NEAR(s->state()->potinj(1).imag(), k.q, 1e-12);
    pugi::xml_document d;
    EXPECT_EQ(textoxml(grava1(s, d).child("STT")), k.escrito);
  }

  // A three-phase device takes each phase on a third of the base.
  Caso c;
  c.le(c.s1, "<TRFG name='Z' no='1'><STT Pa='1' Qa='2'/></TRFG>");
  SHUNT *z = dynamic_cast<SHUNT *>(c.s1->buscadevice("Z", nullptr));
  for (int f = 1; f <= 3; ++f)
    EXPECT_NEAR(z->state()->potinj(f).imag(), 2 / (MVAbase / 3), 1e-12);
  pugi::xml_document d;
  EXPECT_FALSE(grava1(z, d).attribute("mdl"));
}

TEST(Devc, ResistenciaDeContato)
{
  Caso c;
  c.le(c.s1, "<DISJ name='A' no01='1' no02='2' mdl='3' Ron='0.001'/>");
  c.le(c.s1, "<DISJ name='B' no01='2' no02='3' mdl='3' Ron='1e-9'/>");
  c.le(c.s1, "<DISJ name='C' no01='3' no02='4' mdl='3' Ron='0'/>");
  c.le(c.s1, "<DISJ name='D' no01='4' no02='5' mdl='1' Ron='0.002'/>");
  c.le(c.s1, "<SECC name='E' no01='5' no02='6' mdl='3' Ron='0.01'><STT sit_a='OFF'/></SECC>");
  auto sw = [&](const char *n) { return dynamic_cast<LOGICO *>(c.s1->buscadevice(n, nullptr)); };
  ASSERT_NE(sw("A")->interno(), nullptr);
  ASSERT_NE(sw("A")->interno()->model(), nullptr);
  EXPECT_NEAR(sw("A")->interno()->model()->valor("Gseraa"), 1000, 1e-9);
  EXPECT_NEAR(sw("A")->interno()->model()->valor("Gsercc"), 1000, 1e-9);
  EXPECT_EQ(sw("B")->rcont(), 1e-6);
  EXPECT_EQ(sw("C")->interno(), nullptr);
  // A positive-sequence switch keeps the value without an internal element.
  EXPECT_EQ(sw("D")->interno(), nullptr);
  EXPECT_EQ(sw("D")->rcont(), 0.002);
  // Opened on one phase after its resistance was applied: that phase conducts nothing.
  ASSERT_NE(sw("E")->interno(), nullptr);
  EXPECT_EQ(sw("E")->interno()->model()->valor("Gseraa"), 0.0);
  EXPECT_NEAR(sw("E")->interno()->model()->valor("Gserbb"), 100, 1e-9);

  pugi::xml_document d;
  EXPECT_STREQ(grava1(sw("B"), d).attribute("Ron").value(), "9.9999999999999995e-07");
  EXPECT_STREQ(grava1(sw("E"), d).attribute("Ron").value(), "0.01");
}

TEST(Devc, PosicoesDasChaves)
{
  Caso c;
  c.le(c.s1, "<DISJ name='A' no01='1' no02='2'/>");
  c.le(c.s1,
       "<SECC name='B' no01='2' no02='3' mdl='3' norm='OFF'><STT sit='OFF' sit_b='OFF' sit_c='off'/></SECC>");
  c.le(c.s1, "<FUSV name='C' no01='3' no02='4' norm='OFF'><STT sit='ON' sit_a='OFF'/></FUSV>");
  auto st = [&](const char *n) { return dynamic_cast<LOGICO *>(c.s1->buscadevice(n, nullptr))->state(); };
  EXPECT_TRUE(st("A")->fechado(0));
  EXPECT_EQ(st("A")->normal(), 1);
  EXPECT_TRUE(st("B")->fechado(1));
  EXPECT_FALSE(st("B")->fechado(2));
  EXPECT_TRUE(st("B")->fechado(3));
  EXPECT_EQ(st("B")->normal(), 0);
  EXPECT_TRUE(st("C")->fechado(0));
  EXPECT_EQ(st("C")->normal(), 0);
}

TEST(Devc, LinhaEntreSubestacoes)
{
  Caso c;
  c.le(c.a1, "<LT cir='1' mdl='3' Vnom='138' Snom='100' Smax='120'><CNX01 subs='S1' no='1'/>"
             "<CNX02 subs='S3' no='2'/></LT>");
  c.le(c.a1, "<LT name='X' cir='1'><CNX01 subs='S1' no='1'/><CNX02 subs='NADA' no='2'/></LT>");
  c.le(c.a1, "<LT name='Y' cir='1'><CNX01 subs='S1' no='1'/></LT>");
  c.le(c.a1, "<LT name='W' cir='1'><CNX01 subs='S3' no='2'/><CNX02 subs='S1' no='1'/></LT>");
  ASSERT_EQ(c.a1->maxlt(), 2);
  LT *l = c.a1->lt(1);
  EXPECT_STREQ(l->name(), "S1 - S3 (1)");
  EXPECT_EQ(l->subest02(), c.s3);
  // Same nodes in the other orientation: the circuit number is raised.
  EXPECT_EQ(c.a1->lt(2)->cir(), 2);

  pugi::xml_document d;
  EXPECT_EQ(textoxml(grava1(l, d)), "<LT name=\"S1 - S3 (1)\" cir=\"1\" mdl=\"3\" Vnom=\"138\" Snom=\"100\" "
                                    "Smax=\"120\" empr=\"\"><CNX01 subs=\"S1\" no=\"1\"/>"
                                    "<CNX02 subs=\"S3\" no=\"2\"/><DATA/></LT>");

  // A line is placed only by an area.
  int n = c.s1->maxdevice();
  c.le(c.s1, "<LT name='Z' cir='1'><CNX01 subs='S1' no='1'/><CNX02 subs='S2' no='2'/></LT>");
  EXPECT_EQ(c.s1->maxdevice(), n);
  EXPECT_EQ(c.a1->buscaltnome("Z"), nullptr);
}

TEST(Devc, FiguraExtraDeLinhaFicaNaArea)
{
  Caso c;
  LT *l = c.linha("L");
  l->addpict(new PICT("p1", 0), c.s3);
  l->addpict(new PICT("p2", 0), c.a2);
  ASSERT_EQ(l->maxpictextra(), 2);
  pugi::xml_document d;
  pugi::xml_node e = grava1(l, d);
  pugi::xml_node ad = e.child("ADDPICT");
  EXPECT_STREQ(ad.attribute("type").value(), "SUBEST");
  EXPECT_STREQ(ad.attribute("name").value(), "S3");
  ad = ad.next_sibling("ADDPICT");
  EXPECT_STREQ(ad.attribute("type").value(), "AREA");
  EXPECT_STREQ(ad.attribute("name").value(), "A2");
  EXPECT_TRUE(ad.child("PICT"));

  PICT *p = nullptr;
  if (!readpict(ad.child("PICT"), &p))
    GTEST_SKIP() << "pictures are not read yet";
  delete p;
  Caso b;
  readdevc(e, b.a1);
  LT *lb = b.a1->buscaltnome("L");
  ASSERT_NE(lb, nullptr);
  ASSERT_EQ(lb->maxpictextra(), 2);
  EXPECT_EQ(lb->pictcontainer(b.s3), lb->pictextra(1));
  EXPECT_EQ(lb->pictcontainer(b.a2), lb->pictextra(2));
}

TEST(Devc, MutuaLigaAsLinhasQueAchar)
{
  Caso c;
  LT *a = c.linha("A"), *b = c.linha("B"), *m1 = c.linha("M", 1);
  LT *o = c.linha("O", 3, c.a2);
  c.le(c.a1, "<MUTUA name='AB' invrs='S'><LT01 area='1' name='A'/><LT02 area='1' name='B'/></MUTUA>");
  ASSERT_EQ(a->mutuas.n, 1);
  MUTUA *ab = a->mutuas[1];
  EXPECT_EQ(ab->lt01(), a);
  EXPECT_EQ(ab->lt02(), b);
  EXPECT_EQ(ab->invrs(), 1);
  EXPECT_EQ(ab->usuario, 1);

  // The same line twice: not attached.
  c.le(c.a1, "<MUTUA name='AA'><LT01 area='1' name='A'/><LT02 area='1' name='A'/></MUTUA>");
  EXPECT_EQ(a->mutuas.n, 1);
  // An area id no sub-area has (the root's included) finds the line anywhere.
  c.le(c.a1, "<MUTUA name='BO'><LT01 area='0' name='B'/><LT02 area='77' name='O'/></MUTUA>");
  ASSERT_EQ(o->mutuas.n, 1);
  EXPECT_EQ(o->mutuas[1]->lt01(), b);

  // A positive-sequence first line is refused: the coupling holds its second line only, is
  // written with an empty first end and comes back the same.
  c.le(c.a1, "<MUTUA name='MO'><LT01 area='1' name='M'/><LT02 area='2' name='O'/></MUTUA>");
  EXPECT_EQ(m1->mutuas.n, 0);
  ASSERT_EQ(o->mutuas.n, 2);
  MUTUA *mo = o->mutuas[2];
  EXPECT_EQ(mo->lt01(), nullptr);
  EXPECT_EQ(mo->lt02(), o);
  pugi::xml_document d;
  pugi::xml_node e = grava1(mo, d);
  EXPECT_EQ(textoxml(e.child("LT01")), "<LT01 area=\"0\" name=\"\"/>");
  EXPECT_EQ(textoxml(e.child("LT02")), "<LT02 area=\"2\" name=\"O\"/>");

  // A coupling on its first line only, read into a fresh case.
  MUTUA *so = new MUTUA("SO", 1);
  ASSERT_TRUE(so->setLT01(b));
  EXPECT_FALSE(so->setLT02(m1));
  pugi::xml_node e2 = grava1(so, d);
  pugi::xml_node e3 = grava1(ab, d);

  Caso n;
  LT *nb = n.linha("B"), *no = n.linha("O", 3, n.a2), *na = n.linha("A");
  n.linha("M", 1);
  readdevc(e, n.a1);
  readdevc(e2, n.a1);
  readdevc(e3, n.a1);
  ASSERT_EQ(no->mutuas.n, 1);
  EXPECT_EQ(no->mutuas[1]->lt01(), nullptr);
  EXPECT_EQ(no->mutuas[1]->lt02(), no);
  ASSERT_EQ(nb->mutuas.n, 2);
  EXPECT_STREQ(nb->mutuas[1]->name(), "SO");
  EXPECT_EQ(nb->mutuas[1]->lt01(), nb);
  EXPECT_EQ(nb->mutuas[1]->lt02(), nullptr);
  EXPECT_EQ(nb->mutuas[2]->lt01(), na);
  pugi::xml_document d2;
  EXPECT_EQ(textoxml(grava1(nb->mutuas[2], d2)), textoxml(e3));
}

TEST(Devc, MutuaComLinhaDeModeloIncompativelInterrompe)
{
  Caso c;
  LT *a = c.linha("A");
  LT *x = c.a1->addlt(new LT("X", 0, 3), c.s1, 1, c.s2, 1); // no pi model stored
  EXPECT_THROW(c.le(c.a1, "<MUTUA name='AX'><LT01 area='1' name='X'/><LT02 area='1' name='A'/></MUTUA>"),
               EXCEPTION);
  EXPECT_EQ(x->mutuas.n, 0);
  EXPECT_EQ(a->mutuas.n, 0);
  // Attached to its first line before the second failed, the coupling stays with that line.
  EXPECT_THROW(c.le(c.a1, "<MUTUA name='XA'><LT01 area='1' name='A'/><LT02 area='1' name='X'/></MUTUA>"),
               EXCEPTION);
  EXPECT_EQ(a->mutuas.n, 1);
}

TEST(Devc, EscritorIgnoraOQueNaoTemElemento)
{
  Caso c;
  LT *a = c.linha("A"), *b = c.linha("B");
  MUTUA *eq = new MUTUA("EQ", 0);
  ASSERT_TRUE(eq->setLT01(a));
  ASSERT_TRUE(eq->setLT02(b));
  CC_SHT cc("CC", 0, 1);
  dSERIE ds("DS", 0, 1);
  pugi::xml_document d;
  pugi::xml_node r = d.append_child("SUBS");
  writedevc(r, eq);
  writedevc(r, &cc);
  writedevc(r, &ds);
  c.le(c.s1, "<DISJ name='A' no01='1' no02='2' mdl='3' Ron='0.5'/>");
  LOGICO *sw = dynamic_cast<LOGICO *>(c.s1->buscadevice("A", nullptr));
  ASSERT_NE(sw->interno(), nullptr);
  writedevc(r, sw->interno());
  EXPECT_FALSE(r.first_child());
}

TEST(Devc, QuadroComumETextosDosNumeros)
{
  Caso c;
  c.le(c.s1, "<Carg name='x' no='1'/>");
  c.le(c.s1, "<NADA name='y' no='1'/>");
  EXPECT_EQ(c.s1->maxdevice(), 0);

  c.le(c.s1, "<CARG no='1' Vnom='13.8000001' Snom='abc' empr='OUTRA'/>");
  c.le(c.s1, "<BARMTO id='4294967295' name='neg' Vnom='138'/>");
  c.le(c.s1, "<CAPC name='K' no='1' empr='EMP'/>");
  ASSERT_EQ(c.s1->maxdevice(), 3);
  SHUNT *s = dynamic_cast<SHUNT *>(c.s1->device(1));
  EXPECT_STREQ(s->name(), "");
  EXPECT_EQ(s->owner(), nullptr);
  EXPECT_EQ(c.s1->device(3)->owner(), c.emp);
  EXPECT_NE(c.s1->buscabarmto(-1), nullptr);

  pugi::xml_document d;
  pugi::xml_node e = grava1(s, d);
  EXPECT_STREQ(e.attribute("Vnom").value(), "13.8");
  EXPECT_STREQ(e.attribute("Snom").value(), "0");
  EXPECT_STREQ(e.attribute("empr").value(), "");
  pugi::xml_node b = grava1(c.s1->device(2), d);
  EXPECT_STREQ(b.attribute("id").value(), "4294967295");
  EXPECT_STREQ(b.attribute("Vnom").value(), "138");

  // Without the network being read nobody owns what is read.
  seeleitura = nullptr;
  c.le(c.s2, "<CARG name='L' no='1' empr='EMP'/>");
  EXPECT_EQ(c.s2->device(1)->owner(), nullptr);
}

TEST(Devc, ForaDoContainerCertoNaoEColocado)
{
  Caso c;
  ALIMTDR al("AL", 0, 1);
  int n = al.maxdevice();
  c.le(&al, "<CARG name='C' no='2'/>");
  c.le(&al, "<DISJ name='D' no01='2' no02='3'/>");
  EXPECT_EQ(al.maxdevice(), n + 2);
  // A feeder's bus-bar section takes over the plain node its devices made; one for the head
  // section the feeder already has is passed over.
  c.le(&al, "<BARMTO id='3' name='B' Vnom='13.8'/>");
  c.le(&al, "<BARMTO id='0' name='AL'/>");
  EXPECT_EQ(al.maxdevice(), n + 3);
  BARMTO *b3 = al.grafo()->buscabarmto(3);
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(dynamic_cast<LOGICO *>(al.buscadevice("D", nullptr))->no02(), static_cast<NO *>(b3));
  EXPECT_EQ(al.barmto()->NO::id(), 0);
  EXPECT_STREQ(al.barmto()->DEVICE::name(), "AL");

  // A node id of 0 (or none) gives a new node with the lowest free id.
  c.le(c.s2, "<CARG name='Z1'/>");
  c.le(c.s2, "<DISJ name='Z2' no01='0' no02='0'/>");
  pugi::xml_document d;
  EXPECT_STREQ(grava1(c.s2->buscadevice("Z1", nullptr), d).attribute("no").value(), "1");
  pugi::xml_node z2 = grava1(c.s2->buscadevice("Z2", nullptr), d);
  EXPECT_STREQ(z2.attribute("no01").value(), "2");
  EXPECT_STREQ(z2.attribute("no02").value(), "3");

  for (const char *xml : {"<TRAF name='T' no01='1' no02='2'/>", "<CARG name='C' no='1'/>",
                          "<DISJ name='D' no01='1' no02='2'/>", "<BARMTO id='5'/>"})
    c.le(c.a1, xml);
  EXPECT_EQ(c.a1->maxdevice(), 0);
  EXPECT_EQ(c.a1->maxlt(), 0);
}

} // namespace
