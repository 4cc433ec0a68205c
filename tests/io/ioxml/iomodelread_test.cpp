// The model element reader: models defined in place (ports, parameters, nested models, sub-models,
// the element dispatch) and library references with their settings.
#include "iomodel_fix.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{

using namespace fix;

// Returns the output wired to input i of b; inputs count from 1. Neither b nor the input is
// checked, so a test has to be sure the block exists before it asks.
VAROUT *fonte(BLC *b, int i = 1)
{
  return b->inp(i)->ptrcnx;
}

// Two lookups over the element table: elemmdl takes a position counted from 1 or a tag, elemclasse
// takes a class name. The expected total and the tags at both ends move whenever an entry is
// added, removed or reordered.
TEST(LeModelo, DespachoDosElementos)
{
  EXPECT_EQ(nelemmdl(), 85);
  EXPECT_STREQ(elemmdl(1)->tag, "PARM");
  EXPECT_STREQ(elemmdl(85)->tag, "OUTP");
  // Tags match by exact case, so the lower-case form of an existing tag finds nothing.
  EXPECT_EQ(elemmdl("parm"), nullptr);
  // The same text means different things to the two lookups: as a tag it is entry 85, as a class
  // it leads to the entry tagged OCOMM.
  EXPECT_STREQ(elemclasse("OUTP")->tag, "OCOMM") << "the port block, not the model's port";
  EXPECT_STREQ(elemclasse("iMODEL")->tag, "EXTR");
  EXPECT_EQ(elemclasse("MODEL"), nullptr);
}

TEST(LeModelo, PortasAntesDosBlocos)
{
  Leitores l;
  // The blocks come first and the ports last, so u and y can only be joined if wiring does not
  // depend on the order of the elements. K0 feeds nothing here.
  std::unique_ptr<MODEL> m(le("<MODEL id='M'>"
                              "<GANH id='g1' inp='u' out='x' K='2'/>"
                              "<GANH id='g2' inp='x' out='y' K='3'/>"
                              "<PARM id='K0' type='PARAMETER' value='5'/>"
                              "<INPT id='u'/><OUTP id='y'/>"
                              "</MODEL>"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lib(), "USERS");
  BLC *g1 = m->blc("g1"), *g2 = m->blc("g2");
  ASSERT_TRUE(g1 && g2);
  EXPECT_EQ(fonte(g1), m->grpinp("u")) << "an input port whose element comes last feeds the block";
  // g1 names u before the INPT element appears, yet its input ends on the model's port. By the
  // same name matching g2 takes x from g1, and y leaves through the output port.
  EXPECT_EQ(fonte(g2), g1->out(1));
  EXPECT_EQ(m->grpout("y")->ptrcnx, g2->out(1));
  EXPECT_EQ(m->ngrpinp(), 1);
  EXPECT_EQ(static_cast<GANHO *>(g1)->K(), 2.0);
  EXPECT_EQ(static_cast<GANHO *>(g2)->K(), 3.0);
}

// Unlike connections, an expression depends on element order: K='K0' is evaluated when the gain is
// read, and K0 is declared only after it, so the read fails. The delete only matters if the read
// unexpectedly succeeds.
TEST(LeModelo, ExpressaoAntesDoParametroFalha)
{
  Leitores l;
  std::string e =
      erro([] { delete le("<MODEL id='M'><GANH id='g' K='K0'/><PARM id='K0' type='PARAMETER'/></MODEL>"); });
  EXPECT_NE(e.find("Falha ao avaliar simbolo em expressao"), std::string::npos) << e;
}

TEST(LeModelo, Parametros)
{
  // Each row gives the attributes of P and what must come out: value, unit, list flag and whether
  // it is a reference. An expression wins over a value: with A at 3, A*2 gives 6 and the 7 is
  // dropped. The unit '$' becomes MVA, or Hz with class h, and class '*' gives pu even over kV.
  // Only an upper-case N in print clears the list flag.
  struct Caso {
    const char *atributos;
    double valor;
    const char *unid;
    int lista;
    bool ref;
  } casos[] = {
      {"type='PARAMETER' value='1.5'", 1.5, "", 1, false},
      {"type='PARAMETER'", 0.0, "", 1, false},
      {"type='PARAMETER' value='7' exprs='A*2'", 6.0, "", 1, false},
      {"type='REFERENCE' value='-2e-1'", -0.2, "", 1, true},
      {"type='PARAMETER' unids='$'", 0, "MVA", 1, false},
      {"type='PARAMETER' unids='kV' class='*'", 0, "pu", 1, false},
      {"type='PARAMETER' unids='$' class='h'", 0, "Hz", 1, false},
      {"type='PARAMETER' unids='MW'", 0, "MW", 1, false},
      {"type='PARAMETER' unids='%'", 0, "%", 1, false},
      {"type='PARAMETER' class=' '", 0, " ", 1, false},
      {"type='PARAMETER' print='N'", 0, "", 0, false},
      {"type='PARAMETER' print='n'", 0, "", 1, false},
      {"type='PARAMETER' print='S'", 0, "", 1, false},
  };
  for (const Caso &c : casos) {
    // A is declared ahead of P because the row with exprs='A*2' needs it to exist when P is read.
    std::string xml = std::string("<MODEL id='M'><PARM id='A' type='PARAMETER' value='3'/>"
                                  "<PARM id='P' ") +
                      c.atributos + "/></MODEL>";
    std::unique_ptr<MODEL> m(le(xml.c_str()));
    ASSERT_NE(m, nullptr) << xml;
    PARM *p = m->parm("P");
    ASSERT_NE(p, nullptr) << xml;
    EXPECT_DOUBLE_EQ(p->val(), c.valor) << xml;
    EXPECT_STREQ(p->unid(), c.unid) << xml;
    EXPECT_EQ(p->lista, c.lista) << xml;
    EXPECT_EQ(p->e(TV_REF), c.ref) << xml;
    // Visibility follows the type: a reference is hidden, a plain parameter is shown.
    EXPECT_EQ(p->visivel, c.ref ? 0 : 1) << xml;
  }
}

TEST(LeModelo, ElementosDesconhecidos)
{
  // Three children have no use in a model defined in place: an unknown tag, a SET, which only
  // adjusts a referenced model, and loose text. The INPT is valid and must add no message.
  const char *xml = "<MODEL id='M'><XYZ/><SET parm='A' value='1'/>texto<INPT id='u'/></MODEL>";
  {
    Mensagens msg;
    std::unique_ptr<MODEL> m(le(xml));
    ASSERT_NE(m, nullptr);
    // Asserted rather than expected, since the lines below index the list. Messages come in
    // document order, and the text node reports an empty tag because it has no name.
    ASSERT_EQ(msg.lista().size(), 3u);
    EXPECT_EQ(msg.lista()[0], "0 MODEL Modelo \"M\" : Tag XML \"XYZ\" nao utilizado");
    EXPECT_EQ(msg.lista()[1], "0 MODEL Modelo \"M\" : Tag XML \"SET\" nao utilizado");
    EXPECT_EQ(msg.lista()[2], "0 MODEL Modelo \"M\" : Tag XML \"\" nao utilizado");
    EXPECT_EQ(objetos()[0], m.get());
    // An entry without a reader reads as an element nobody uses.
    mensagens().clear();
    ComElem semleitor("SOMD", nullptr);
    std::unique_ptr<MODEL> s(le("<MODEL id='S'><SOMD id='s'/></MODEL>"));
    // The list was cleared after the first read, so the single message belongs to the SOMD element
    // alone.
    EXPECT_EQ(mensagens().size(), 1u);
  }
  // Leaving the block above has put the hook back to null, which the second read relies on to
  // exercise the silent path.
  ASSERT_EQ(notificamsg, nullptr);
  std::unique_ptr<MODEL> m(le(xml));
  EXPECT_NE(m, nullptr) << "without the hook the reader goes on silently";
}

// Each case must raise exactly the given text. Parameter types match by exact case and a missing
// type reads as an empty one. A source that is present but empty counts as an unknown origin, not
// as a model defined in place.
TEST(LeModelo, ErrosDeLeitura)
{
  struct Caso {
    const char *xml, *erro;
  } casos[] = {
      {"<MODEL id='M'><PARM id='P' type='parameter'/></MODEL>",
       "Modelo \"M\" : parametro \"P\" de tipo \"parameter\" desconhecido"},
      {"<MODEL id='M'><PARM id='P'/></MODEL>", "Modelo \"M\" : parametro \"P\" de tipo \"\" desconhecido"},
      {"<MODEL id='M'><MODEL id='X' source='LIBRY'/></MODEL>",
       "Modelo \"M\" : MODEL \"X\" de origem \"LIBRY\" inexistente"},
      {"<MODEL id='M'><SMODEL id='CARGA#zip' source='BUILT'/></MODEL>",
       "Modelo \"M\" : SMODEL \"CARGA#zip\" de origem \"BUILT\" inexistente"},
      {"<MODEL id='M'><MODEL id='X' source=''/></MODEL>",
       "Modelo \"M\" : MODEL \"X\" de origem \"\" inexistente"},
  };
  // A built-in identifier whose class builds nothing.
  ComBuilt sem("CARGA#zip", nullptr);
  // The whole message is compared, not a part of it, so any change in wording or quoting shows
  // here.
  for (const Caso &c : casos)
    EXPECT_EQ(erro([&] { delete le(c.xml); }), c.erro) << c.xml;
}

TEST(LeModelo, ModelosAninhados)
{
  Leitores l;
  std::unique_ptr<MODEL> m(le("<MODEL id='M'>"
                              "<GANH id='g' inp='s' out='y'/>"
                              "<MODEL id='N' tag='T1'><INPT id='e'/><OUTP id='s'/>"
                              "<GANH id='h' inp='e' out='s'/></MODEL>"
                              "<MODEL id='V' tag=''/>"
                              "<PARM id='e' type='PARAMETER' value='4'/>"
                              "</MODEL>"));
  ASSERT_NE(m, nullptr);
  // Both nested models become groups, V included although it is empty.
  ASSERT_EQ(m->maxgrp(), 2);
  MODEL *n = static_cast<MODEL *>(m->grp("N"));
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->tag(), "T1");
  EXPECT_STREQ(n->lib(), "USERS");
  EXPECT_EQ(m->grp("V")->tag(), nullptr) << "an empty tag is not given";
  // Wired by name in both directions: the nested output feeds g, the parameter its input.
  EXPECT_EQ(fonte(m->blc("g")), n->out("s"));
  // The parameter e comes after N in the document and still feeds N's input, so nested ports are
  // joined by name regardless of order too.
  EXPECT_EQ(n->inp("e")->ptrcnx, m->parm("e"));
}

TEST(LeModelo, SubModelosRenomeiamPortas)
{
  Leitores l;
  Biblioteca b("<LIB version='2'><MODEL id='Sub'><OUTP id='K'/></MODEL></LIB>");
  // S is defined in place and renames a to a2 and s to s2, while b and c test a missing and an
  // empty newid. Sub comes from the library, where the OUTP elements only rename ports that
  // already exist. The outer model wires by the new names: g reads s2, and the parameter a2 feeds
  // S.
  std::unique_ptr<MODEL> m(le("<MODEL id='M'>"
                              "<PARM id='a2' type='PARAMETER'/>"
                              "<GANH id='g' inp='s2' out='b'/>"
                              "<SMODEL id='S' tag='X'>"
                              "<INPT id='a' newid='a2'/><INPT id='b'/><INPT id='c' newid=''/>"
                              "<OUTP id='s' newid='s2'/>"
                              "<GANH id='h' inp='a' out='s'/>"
                              "</SMODEL>"
                              "<SMODEL id='Sub' source='LIBRY'>"
                              "<OUTP id='naoha' newid='z'/><OUTP id='K' newid='K2'/>"
                              "</SMODEL></MODEL>"));
  ASSERT_NE(m, nullptr);
  MODEL *lib = static_cast<MODEL *>(m->grp("Sub"));
  ASSERT_NE(lib, nullptr);
  // Being read through an SMODEL element decides this mark, even when the definition came from the
  // library; S below carries the same one.
  EXPECT_STREQ(lib->lib(), "SMODEL");
  EXPECT_NE(lib->grpout("K2"), nullptr);
  EXPECT_EQ(lib->grpout("z"), nullptr) << "a port that does not exist is passed over";
  // Renaming K to K2 replaces the port instead of adding one, and naoha creates none.
  EXPECT_EQ(lib->ngrpout(), 1);
  MODEL *s = static_cast<MODEL *>(m->grp("S"));
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->lib(), "SMODEL");
  EXPECT_STREQ(s->tag(), "X");
  // The old name is gone from outside, though block h inside was written with it and stays
  // connected.
  EXPECT_EQ(s->grpinp("a"), nullptr);
  ASSERT_NE(s->grpinp("a2"), nullptr);
  EXPECT_EQ(s->inp("a2")->ptrcnx, m->parm("a2"));
  EXPECT_EQ(fonte(m->blc("g")), s->out("s2"));
  // Without newid a port keeps its name; a present but empty one names it with the empty text.
  ASSERT_NE(s->grpinp("b"), nullptr);
  EXPECT_EQ(s->inp("b")->ptrcnx, m->blc("g")->out(1));
  EXPECT_NE(s->grpinp(""), nullptr);
  EXPECT_EQ(s->grpinp("c"), nullptr);
  // The renamed port still feeds the block inside.
  EXPECT_EQ(fonte(s->blc("h")), s->grpinp("a2"));
}

TEST(LeModelo, InternoComAjustes)
{
  ComBuilt c("LT3ph#pi:seq", criateste);
  // The library holds a definition under the same identifier, with a parameter Z. With source
  // BUILT it must be left alone, which the missing Z below confirms.
  Biblioteca b("<LIB version='2'><MODEL id='LT3ph#pi:seq'><PARM id='Z' type='PARAMETER'/></MODEL>"
               "</LIB>");
  Mensagens msg;
  // Only the SET elements act on a built-in model; PARM and XYZ are skipped without a message. R
  // is set before X, so R*4 gives 0.5*4 = 2.0, and X keeps its expression text.
  std::unique_ptr<MODEL> m(le("<MODEL id='LT3ph#pi:seq' source='BUILT' tag='T'>"
                              "<SET parm='R' value='0.5'/><PARM id='Q' type='PARAMETER'/>"
                              "<SET parm='w' value='3'/><XYZ/><SET parm='X' exprs='R*4'/>"
                              "<SET parm='nada' value='1'/>"
                              "</MODEL>"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lib(), "BUILT");
  EXPECT_EQ(m->parm("modelo")->val(), 3);
  EXPECT_EQ(m->parm("arg")->val(), 1);
  EXPECT_EQ(m->parm("R")->val(), 0.5);
  // A SET reaches variables as well as parameters: w is found through var, not parm.
  EXPECT_EQ(m->var("w")->val(), 3);
  EXPECT_EQ(m->parm("X")->val(), 2.0);
  EXPECT_STREQ(m->parm("X")->expr(), "R*4");
  EXPECT_EQ(m->parm("Q"), nullptr);
  EXPECT_EQ(m->parm("Z"), nullptr);
  EXPECT_EQ(m->tag(), nullptr) << "a built-in model's tag comes from the element holding it";
  ASSERT_EQ(msg.lista().size(), 1u) << "only the set that names nothing";
  // The message names the model by its own name, TESTE, not by the identifier in the element.
  EXPECT_EQ(msg.lista()[0], "0 MODEL Modelo \"TESTE\" : parametro ou variavel \"nada\" nao localizado(a)");

  // At the top level an identifier that is not registered, or differs only in case, gives null.
  // Nested inside another model, a source that cannot be built raises an error instead.
  EXPECT_EQ(le("<MODEL id='Z' source='BUILT'/>"), nullptr);
  EXPECT_EQ(le("<MODEL id='lt3ph#pi:seq' source='BUILT'/>"), nullptr);
}

// A library model with an input block of each kind, a sub-model pair and a nested model.
const char *biblioteca = "<LIB version='2'>"
                         "<MODEL id='Lib'>"
                         "<PARM id='K' type='PARAMETER' value='1'/>"
                         "<PARM id='L' type='PARAMETER' value='9'/>"
                         "<TENS id='V' out='Vre'/><EXTR id='E' out='med'/><GANH id='G' inp='K'/>"
                         "<SMODEL id='S' tag='t'><PARM id='p' type='PARAMETER' value='1'/></SMODEL>"
                         "<SMODEL id='S' tag='t'><PARM id='p' type='PARAMETER' value='1'/></SMODEL>"
                         "<SMODEL id='S'><PARM id='p' type='PARAMETER' value='1'/></SMODEL>"
                         "</MODEL>"
                         "<MODEL id='Sub'><OUTP id='K'/></MODEL>"
                         "</LIB>";

TEST(LeModelo, ReferenciaComAjustes)
{
  Leitores l;
  Biblioteca b(biblioteca);
  Mensagens msg;
  // The settings cover every kind of adjustment a library reference takes, mixed with targets that
  // do not exist (nada, tag u) and elements that a reference ignores (PARM, GANH, XYZ).
  std::unique_ptr<MODEL> m(le("<MODEL id='Lib' source='SMODEL' tag='meu'>"
                              "<SET parm='K' value='3'/>"
                              "<TRM iblc='V' term='2'/><TRM iblc='E' term='2'/>"
                              "<TRM iblc='nada' term='2'/>"
                              "<CNX iblc='E' devc='MED1' chn='Ia'/><CNX iblc='V' devc='X'/>"
                              "<SMODEL id='S' tag='t'><SET parm='p' value='5'/><PARM id='q'/>"
                              "</SMODEL>"
                              "<SMODEL id='S' tag='u'><SET parm='p' value='6'/></SMODEL>"
                              "<SMODEL id='S'><SET parm='p' value='7'/></SMODEL>"
                              "<PARM id='novo' type='PARAMETER'/><GANH id='H'/><XYZ/>"
                              "</MODEL>"));
  ASSERT_NE(m, nullptr);
  // The element says SMODEL, but at the top level the model is marked as coming from the library.
  EXPECT_STREQ(m->lib(), "LIBRY");
  EXPECT_STREQ(m->tag(), "meu");
  EXPECT_EQ(m->parm("K")->val(), 3);
  EXPECT_EQ(m->parm("L")->val(), 9);
  EXPECT_EQ(static_cast<Entrada *>(m->blc("V"))->term, 2);
  EXPECT_EQ(static_cast<Entrada *>(m->blc("E"))->term, 0) << "a model input has no terminal";
  EXPECT_EQ(static_cast<Entrada *>(m->blc("E"))->devc, "MED1");
  EXPECT_EQ(static_cast<Entrada *>(m->blc("E"))->chn, "Ia");
  EXPECT_EQ(static_cast<Entrada *>(m->blc("V"))->devc, "") << "a voltage input has no source";
  // Only the last sub-model of that name and tag; a sub-model without a tag has the empty one.
  ASSERT_EQ(m->maxgrp(), 3);
  // The library has S twice with tag t and once without. Tag t changes the second one to 5, the
  // first stays at 1, the untagged one takes 7, and tag u matches none, so its 6 goes nowhere.
  EXPECT_EQ(m->grp(1)->parm("p")->val(), 1);
  EXPECT_EQ(m->grp(2)->parm("p")->val(), 5);
  EXPECT_EQ(m->grp(3)->parm("p")->val(), 7);
  EXPECT_EQ(m->parm("novo"), nullptr);
  EXPECT_EQ(m->blc("H"), nullptr);
  // The streamed text is evaluated only when the check fails, so indexing the list is harmless
  // when it is empty.
  EXPECT_TRUE(msg.lista().empty()) << msg.lista()[0];

  // An empty or missing tag keeps the library's; a missing term or one out of range changes
  // nothing.
  std::unique_ptr<MODEL> r(le("<MODEL id='Lib' source='LIBRY' tag=''><TRM iblc='V' term='3'/>"
                              "<TRM iblc='V'/><CNX iblc='E'/></MODEL>"));
  // Null here because the library's own Lib carries no tag for the empty one to fall back on.
  EXPECT_EQ(r->tag(), nullptr);
  EXPECT_EQ(static_cast<Entrada *>(r->blc("V"))->term, 0);
  EXPECT_EQ(static_cast<Entrada *>(r->blc("E"))->chn, "") << "a missing channel is the empty name";

  // An unknown library identifier gives null before any SET is looked at, and leaves no message.
  EXPECT_EQ(le("<MODEL id='Nada' source='LIBRY'><SET parm='K' value='3'/></MODEL>"), nullptr);
  EXPECT_TRUE(msg.lista().empty());
}

TEST(LeModelo, ReferenciaComModeloAninhado)
{
  Leitores l;
  Biblioteca b(biblioteca);
  // The nested model's output K meets the input of G already fed by the parameter K.
  std::string e =
      erro([] { delete le("<MODEL id='Lib' source='LIBRY'><MODEL id='Sub' source='LIBRY'/></MODEL>"); });
  // Only the start of the message is matched, because more text follows the colon.
  EXPECT_NE(e.find("Tentativa de ligacao em conexao de entrada ja ligada [DAZe-BLC]:"), std::string::npos)
      << e;
  // The output w clashes with nothing in Lib, so this nested model is added, unlike the PARM and
  // GANH elements that a reference ignores.
  std::unique_ptr<MODEL> m(
      le("<MODEL id='Lib' source='LIBRY'><MODEL id='Sub2' tag='x'><OUTP id='w'/></MODEL></MODEL>"));
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->grp("Sub2"), nullptr);
  EXPECT_EQ(m->grp("Sub2")->tag(), nullptr) << "a nested model of a reference keeps its own tag";
  // Missing at the top level gives null, but missing inside a reference raises an error that names
  // the holding model.
  EXPECT_EQ(erro([] {
              delete le("<MODEL id='Lib' source='LIBRY'><MODEL id='Nada' source='LIBRY'/>"
                        "</MODEL>");
            }),
            "Modelo \"Lib\" : MODEL \"Nada\" de origem \"LIBRY\" inexistente");
}

TEST(LeModelo, ReadsetEmVariavelETextoordem)
{
  std::unique_ptr<MODEL> m(criateste(1, 0));
  pugi::xml_document d;
  // Order matters: w takes R+X while R still has its initial value, giving 3.0, and only then does
  // the second SET bring R down to 0.
  d.load_string("<S><SET parm='w' exprs='R+X'/><SET parm='R' value='abc'/></S>");
  // readset takes the SET node itself, not its parent. Nodes are handles into d, so the document
  // has to outlive these calls.
  readset(d.first_child().first_child(), m.get());
  EXPECT_EQ(m->var("w")->val(), 3.0);
  readset(d.first_child().last_child(), m.get());
  EXPECT_EQ(m->parm("R")->val(), 0.0) << "a value that is no number is 0";

  // The text is the order number once one is set, 0 before that, and NO for the output of a plain
  // gain block.
  EXPECT_EQ(textoordem(m->var("w")), "0");
  m->var("w")->setordem(12, 1);
  EXPECT_EQ(textoordem(m->var("w")), "12");
  GANHO g("g");
  EXPECT_EQ(textoordem(g.out(1)), "NO");
}

TEST(LeModelo, DefinidoNaBibliotecaELido)
{
  Biblioteca b("<LIB version='2'><MODEL id='D'><MODEL id='N'/></MODEL></LIB>");
  // Reads the definition node directly, without a reference. Both the model and the one nested in
  // it are marked LIBRY, where the same elements outside the library would give USERS.
  std::unique_ptr<MODEL> m(readmodel(libmodels()->document_element().first_child()));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lib(), "LIBRY");
  EXPECT_STREQ(static_cast<MODEL *>(m->grp("N"))->lib(), "LIBRY");
}

} // namespace

namespace
{
using namespace fix;

// Everything a model holds that an edit could reach, nested groups included: parameters (name,
// value, expression), blocks (name, class, inputs with their sources, outputs with their values,
// block parameters) and ports.
void retrato(GRP *g, std::string &s)
{
  char num[64];
  // Writes the value in hexadecimal floating point, which is exact, so two different values can
  // never print alike through rounding. The longest double takes far fewer than the 64 characters
  // of num.
  auto valor = [&](double v) {
    std::snprintf(num, sizeof num, "%a", v);
    s += num;
  };
  s += std::string("[") + g->name() + "\n";
  for (int i = 1; i <= g->maxparm(); ++i) {
    PARM *p = g->parm(i);
    s += std::string(" parm ") + p->name() + " ";
    valor(p->v);
    // A missing expression is null and must not reach the string, so a dash stands in for it;
    // unwired inputs and unnamed block parameters below get the same care.
    s += std::string(" ") + (p->expr() ? p->expr() : "-") + "\n";
  }
  for (int i = 1; i <= g->ngrpinp(); ++i)
    s += std::string(" porta< ") + g->grpinp(i)->name() + "\n";
  for (int i = 1; i <= g->ngrpout(); ++i)
    s += std::string(" porta> ") + g->grpout(i)->name() + "\n";
  for (int i = 1; i <= g->maxblc(); ++i) {
    BLC *b = g->blc(i);
    s += std::string(" blc ") + b->name() + " " + b->classe();
    for (int k = 1; k <= b->ninp(); ++k)
      s += std::string(" <") + b->inp(k)->name() + "=" + (b->inp(k)->ptrcnx ? b->inp(k)->ptrcnx->name() : "-");
    for (int k = 1; k <= b->nout(); ++k) {
      s += std::string(" >") + b->out(k)->name() + "=";
      valor(b->out(k)->v);
    }
    for (int k = 1; k <= b->maxparm(); ++k) {
      s += std::string(" ") + (b->nomeparm(k) ? b->nomeparm(k) : "?") + "=";
      valor(b->valparm(k));
    }
    s += "\n";
  }
  // Nested groups are written before the closing bracket, so the text also shows which group holds
  // which.
  for (int i = 1; i <= g->maxgrp(); ++i)
    retrato(g->grp(i), s);
  s += "]\n";
}

// Starts from an empty string, so two portraits compare as plain text.
std::string retrato(GRP *g)
{
  std::string s;
  retrato(g, s);
  return s;
}

// Models of one library definition read for several devices: an edit to one (a parameter, a
// block's value, a name, a port, a block added) leaves every other one, and every model read
// after it, as the definition gives it.
TEST(LeModelo, ModelosDaMesmaDefinicaoIndependentes)
{
  // The definition holds something for each edit below to touch: a parameter, a gain whose K
  // depends on it, a function block with an expression, and a tagged sub-model with ports, a
  // parameter and a block.
  Biblioteca b("<LIB version='2'><MODEL id='Def'>"
               "<PARM id='K' type='PARAMETER' value='2'/>"
               "<GANH id='G' inp='u' out='y' K='K'/>"
               "<FCN id='F' out='z' exprs='2*y+K'><ADD>y</ADD></FCN>"
               "<SMODEL id='S' tag='t'><INPT id='a'/><OUTP id='b'/>"
               "<PARM id='p' type='PARAMETER' value='1'/><GANH id='H' inp='a' out='b' K='p'/></SMODEL>"
               "</MODEL></LIB>");
  const char *ref = "<MODEL id='Def' source='LIBRY'/>";
  struct Edicao {
    const char *nome;
    std::function<void(MODEL *)> faz;
  };
  // Each edit changes one kind of data that two models could share by mistake. A new kind of edit
  // must alter something retrato writes, or the check that it shows will fail.
  const std::vector<Edicao> edicoes = {
      {"parametro", [](MODEL *m) { m->setvalor("K", 7.0, nullptr); }},
      {"expressao", [](MODEL *m) { m->parm("K")->setexpr("3*4"); }},
      {"valor de bloco", [](MODEL *m) { m->blc("G")->setparm(1, "5"); }},
      {"saida de bloco", [](MODEL *m) { m->blc("F")->out(1)->v = 9.0; }},
      {"nome de bloco", [](MODEL *m) { m->blc("G")->setname("G2"); }},
      {"nome de saida", [](MODEL *m) { m->blc("G")->out(1)->setname("y2"); }},
      {"submodelo", [](MODEL *m) { m->grp("S")->setvalor("p", 4.0, nullptr); }},
      {"porta", [](MODEL *m) { m->grp("S")->addgrpinp("c"); }},
      {"bloco novo", [](MODEL *m) { m->addblc(new GANHO("N", "z", "w"), 1); }},
  };
  for (const Edicao &e : edicoes) {
    SCOPED_TRACE(e.nome);
    // Fresh models for each edit, so changes do not pile up: a is edited and c is the untouched
    // witness.
    std::unique_ptr<MODEL> a(le(ref)), c(le(ref));
    ASSERT_TRUE(a && c);
    const std::string antes = retrato(c.get());
    // Both must start out equal, otherwise a later difference would prove nothing about the edit.
    ASSERT_EQ(retrato(a.get()), antes);
    e.faz(a.get());
    // Guards the test itself: an edit that left no trace in the portrait would make the
    // comparisons after it pass for nothing.
    EXPECT_NE(retrato(a.get()), antes) << "the edit shows";
    EXPECT_EQ(retrato(c.get()), antes);
    // Read after the edit, d catches a change that leaked into the stored definition rather than
    // into a model already built.
    std::unique_ptr<MODEL> d(le(ref));
    EXPECT_EQ(retrato(d.get()), antes);
  }
}

} // namespace
