// SCADA units and control-centre devices: points declared by INFO and CTRL, links resolved by names
// from either end, and the elements written back from the links.
#include "io/ioxml/loadxml_scada.h"
#include "io/ioxml/savexml_data.h"
#include "io/ioxml/savexml_scada.h"
#include "see/data/data.h"
#include "tests/io/ioxml/supervisao_fix.h"
#include "tests/io/ioxml/xmllint.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using sup::Elem;
using sup::Rede;

// Feeds short XML elements to readscada and readcco against the small network of a Rede, then
// compares the resulting wiring as text. fonte follows a point back to what feeds it and destinos
// follows it forward along its fan-out, so a link can be checked from both ends. A Rede must be
// alive before an element is read, because its constructor sets the global seeleitura. Reading
// order matters too: a link to a unit not yet read is dropped, and appears only if the later unit
// names it from its own end. One test also writes the network out and reads it back.
SCADA *lescada(Rede &r, const std::string &xml)
{
  Elem x(xml);
  return static_cast<SCADA *>(readscada(x.e(), r.cos, x.e().attribute("name").value()));
}

CCO *lecco(Rede &r, const std::string &xml)
{
  Elem x(xml);
  return static_cast<CCO *>(readcco(x.e(), r.cos, x.e().attribute("name").value()));
}

// "device/variable" of the point's source, "-" without one.
std::string fonte(SCADA *u, const char *chn)
{
  // A name the model lacks gives a null point, which also ends as "-", so that result alone does
  // not prove the point exists.
  VAROUT *p = u->model()->out(chn);
  DEVICE *d = p ? u->origemporta(p) : nullptr;
  return d ? std::string(d->name()) + "/" + u->nomeorigem(p) : "-";
}

// "device/input;" for every link of the point, in order.
std::string destinos(SCADA *u, const char *chn)
{
  VAROUT *p = u->model()->out(chn);
  std::string s;
  // Fan-out positions start at 1. A missing point skips the loop and returns an empty string, the
  // same as a point without links.
  for (int k = 1; p && k <= u->maxdestino(p); ++k) {
    VARINP *x = p->fanout[k];
    DEVICE *d = u->destino(p, k);
    // On a control-centre device the link ends at a variable inside an input block, so the block's
    // name, reached through partof, is the one to show, as in "C0/e1;". On other devices the
    // variable's own name is used.
    s += std::string(d ? d->name() : "?") + "/" + (dynamic_cast<CCO *>(d) ? x->partof->name() : x->name()) + ";";
  }
  return s;
}

std::string pontos(SCADA *u)
{
  std::string s;
  for (int i = 1; i <= u->model()->nout(); ++i)
    s += std::string(u->model()->out(i)->name()) + ";";
  return s;
}

iMODEL *bloco(CCO *c, const char *nome)
{
  // The cast gives null both when no such entry is found and when it is another kind of block, so
  // check the result before using it where the entry may be absent.
  return dynamic_cast<iMODEL *>(buscaentrada(c, nome));
}

std::string cco(const char *nome, const std::string &corpo)
{
  return std::string("<CCO name='") + nome + "'>" + sup::modelocco() + corpo + "</CCO>";
}

} // namespace

TEST(Scada, PontosDeclaradosUmaVezEUnidadeAnexadaAoFim)
{
  Rede r;
  // Each name comes twice, yet one point per name remains, in order of first appearance. The
  // unknown tag OUTRO adds no point.
  SCADA *u = lescada(r, "<SCADA name='S1'><INFO chn='p1'/><CTRL chn='p2'/><INFO chn='p1'/><CTRL chn='p2'/>"
                        "<OUTRO chn='x'/></SCADA>");
  ASSERT_NE(u, nullptr);
  EXPECT_STREQ(u->name(), "S1");
  EXPECT_EQ(pontos(u), "p1;p2;");
  EXPECT_EQ(fonte(u, "p1"), "-");
  EXPECT_EQ(r.cos->maxscada(), 1);
  EXPECT_EQ(u->container(), r.cos);
  // Any other container builds nothing.
  Elem x("<SCADA name='S2'/>");
  EXPECT_EQ(readscada(x.e(), r.se, "S2"), nullptr);
}

TEST(Scada, FonteDaInfoPelaOrdemSubsScadaCco)
{
  // Each row breaks one more candidate. In row two UT1 has no channel zz, so S0/q wins; in row
  // three neither SE9 nor S0's zz exists, leaving C0/u; in row four all three fail.
  struct Caso {
    const char *subs, *scada, *cco, *fonte;
  } casos[] = {
      {"name='SE1' utrm='UT1' chn='a1'", "name='S0' chn='q'", "name='C0' outp='u'", "UT1/a1"},
      {"name='SE1' utrm='UT1' chn='zz'", "name='S0' chn='q'", "name='C0' outp='u'", "S0/q"},
      {"name='SE9' utrm='UT1' chn='a1'", "name='S0' chn='zz'", "name='C0' outp='u'", "C0/u"},
      {"name='SE1' utrm='UT9' chn='a1'", "name='S9' chn='q'", "name='C0' outp='zz'", "-"},
  };
  for (const Caso &c : casos) {
    // A new network for each row keeps the links and units of one case from reaching the next.
    Rede r;
    lescada(r, "<SCADA name='S0'><INFO chn='q'/></SCADA>");
    lecco(r, cco("C0", ""));
    // The children are written in the reverse of the expected priority, so a reader that simply
    // took the first one that resolves would give C0/u in row one instead of UT1/a1.
    SCADA *u = lescada(r, std::string("<SCADA name='S1'><INFO chn='p'><CCO ") + c.cco + "/><SCADA " + c.scada +
                              "/><SUBS " + c.subs + "/></INFO></SCADA>");
    EXPECT_EQ(fonte(u, "p"), c.fonte) << c.subs << " | " << c.scada << " | " << c.cco;
  }
}

TEST(Scada, PontoJaAlimentadoNaoMuda)
{
  Rede r;
  // Channel a2 does exist on UT1, so the second INFO is turned down because p already has a
  // source, not because its name fails to resolve.
  SCADA *u = lescada(r, "<SCADA name='S1'><INFO chn='p'><SUBS name='SE1' utrm='UT1' chn='a1'/></INFO>"
                        "<INFO chn='p'><SUBS name='SE1' utrm='UT1' chn='a2'/></INFO></SCADA>");
  EXPECT_EQ(fonte(u, "p"), "UT1/a1");
  EXPECT_EQ(pontos(u), "p;");
}

TEST(Scada, CtrlAlimentaOsDestinosQueResolvemELivres)
{
  Rede r;
  SCADA *s0 = lescada(r, "<SCADA name='S0'><INFO chn='q'/><INFO chn='t'/></SCADA>");
  CCO *c0 = lecco(r, cco("C0", ""));
  SCADA *u = lescada(r, "<SCADA name='S1'><CTRL chn='p'><SUBS name='SE1' utrm='UT1' chn='c1'/>"
                        "<SUBS name='SE1' utrm='UT1' chn='zz'/><SCADA name='S0' chn='q'/>"
                        "<CCO name='C0' inpt='e1'/><CCO name='C9' inpt='e2'/><SCADA name='S0' chn='zz'/>"
                        "</CTRL></SCADA>");
  // The names zz and C9 resolve to nothing and are skipped without stopping the later children;
  // the three remaining links keep the order of the element.
  EXPECT_EQ(destinos(u, "p"), "UT1/c1;S0/q;C0/e1;");
  EXPECT_EQ(fonte(s0, "q"), "S1/p");
  iMODEL *e1 = bloco(c0, "e1");
  ASSERT_NE(e1, nullptr);
  EXPECT_EQ(e1->device(), u);
  // The block's variable must point back at the same output whose fan-out lists it; both
  // directions have to agree.
  EXPECT_EQ(e1->var()->ptrcnx, u->model()->out("p"));
  EXPECT_EQ(e1->ativo(), 1);
  // A channel or point that something feeds already is left to its source.
  SCADA *v = lescada(r, "<SCADA name='S2'><CTRL chn='p'><SUBS name='SE1' utrm='UT1' chn='c1'/>"
                        "<SCADA name='S0' chn='q'/><SCADA name='S0' chn='t'/></CTRL></SCADA>");
  // UT1/c1 and S0/q were taken by S1 above, so only t was still free for S2.
  EXPECT_EQ(destinos(v, "p"), "S0/t;");
  EXPECT_EQ(destinos(u, "p"), "UT1/c1;S0/q;C0/e1;");
}

TEST(Scada, LigacaoEntreUnidadesFeitaAoLerASegunda)
{
  Rede r;
  SCADA *a = lescada(r, "<SCADA name='A'><CTRL chn='p'><SCADA name='B' chn='q'/></CTRL></SCADA>");
  // B does not exist yet, so A's CTRL leaves nothing behind, not even a pending entry in the
  // fan-out.
  EXPECT_EQ(destinos(a, "p"), "");
  SCADA *b = lescada(r, "<SCADA name='B'><INFO chn='q'><SCADA name='A' chn='p'/></INFO></SCADA>");
  EXPECT_EQ(fonte(b, "q"), "A/p");
  // Although both ends name the link, it appears once: "B/q;" and not "B/q;B/q;".
  EXPECT_EQ(destinos(a, "p"), "B/q;");
}

TEST(Cco, Configuracao)
{
  // Only the exact text N selects mode N. Lower case, a longer text such as NN, or no attribute at
  // all gives S.
  struct Caso {
    const char *attr;
    char modo;
  } casos[] = {{"cnfg='S'", 'S'}, {"cnfg='N'", 'N'}, {"cnfg='n'", 'S'}, {"cnfg='s'", 'S'}, {"", 'S'}, {"cnfg='NN'", 'S'}};
  for (const Caso &c : casos) {
    Rede r;
    CCO *d = lecco(r, std::string("<CCO name='C' ") + c.attr + "/>");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->modo(), c.modo) << c.attr;
    EXPECT_EQ(d->container(), r.cos);
    EXPECT_EQ(d->model(), nullptr);
  }
}

TEST(Cco, InfoLigaBlocoLivreECriaOQueFalta)
{
  Rede r;
  SCADA *s0 = lescada(r, "<SCADA name='S0'><INFO chn='q'/><INFO chn='t'/></SCADA>");
  SCADA *s9 = lescada(r, "<SCADA name='S9'><INFO chn='q'/></SCADA>");
  // Besides the plain link on e1, this covers a block absent from the model (novo), a source that
  // does not resolve (zz), a second source for the fed e1, and a repeated novo.
  CCO *c = lecco(r, cco("C1", "<INFO chn='e1'><SCADA name='S0' chn='q'/></INFO><INFO chn='novo'/>"
                              "<INFO chn='e2'><SCADA name='S0' chn='zz'/></INFO>"
                              "<INFO chn='e1'><SCADA name='S9' chn='q'/></INFO><INFO chn='novo'/>"));
  ASSERT_NE(c->model(), nullptr);
  iMODEL *e1 = bloco(c, "e1");
  EXPECT_EQ(e1->device(), s0);
  EXPECT_EQ(e1->var()->ptrcnx, s0->model()->out("q"));
  EXPECT_EQ(destinos(s0, "q"), "C1/e1;");
  // S9 and its q are real, so the empty list shows that e1 kept its first source, S0.
  EXPECT_EQ(destinos(s9, "q"), "");
  EXPECT_EQ(bloco(c, "e2")->device(), nullptr);
  iMODEL *novo = bloco(c, "novo");
  ASSERT_NE(novo, nullptr);
  EXPECT_EQ(novo->device(), nullptr);
  EXPECT_EQ(novo->ativo(), 0);
  // The three are e1, e2 and novo; the second INFO for novo reuses the block made by the first.
  EXPECT_EQ(c->model()->entradas.n(), 3);
}

TEST(Cco, CtrlAlimentaPontosLivres)
{
  Rede r;
  SCADA *s0 = lescada(r, "<SCADA name='S0'><INFO chn='q'/><INFO chn='t'><SUBS name='SE1' utrm='UT1' chn='a1'/>"
                         "</INFO><INFO chn='x'/></SCADA>");
  // Unlike INFO, which creates a missing input block, a CTRL naming an output the model lacks (zz)
  // makes no link, so x stays without a source even though it is free.
  lecco(r, cco("C1", "<CTRL chn='u'><SCADA name='S0' chn='q'/><SCADA name='S0' chn='t'/>"
                     "<SCADA name='S0' chn='zz'/></CTRL><CTRL chn='zz'><SCADA name='S0' chn='x'/></CTRL>"));
  EXPECT_EQ(fonte(s0, "q"), "C1/u");
  EXPECT_EQ(fonte(s0, "t"), "UT1/a1");
  EXPECT_EQ(fonte(s0, "x"), "-");
}

TEST(Cco, SemModeloLflowNadaLigaMasLeExportacoes)
{
  Rede r;
  lescada(r, "<SCADA name='S0'><INFO chn='q'/></SCADA>");
  std::string m = sup::modelocco();
  // Swaps the five letters of LFLOW, the group of the only MODEL, so the device ends up with no
  // model to link to.
  m.replace(m.find("LFLOW"), 5, "DYNAMIC");
  CCO *c = lecco(r, "<CCO name='C1'>" + m + "<INFO chn='e1'><SCADA name='S0' chn='q'/></INFO>"
                    "<CTRL chn='u'><SCADA name='S0' chn='q'/></CTRL><MEDC name='X' stt='u'/></CCO>");
  EXPECT_EQ(c->model(), nullptr);
  EXPECT_EQ(c->data()->maxxml(), 1);
  EXPECT_EQ(c->maxmedidor(), 1);
  // Looks from the SCADA side, since without a model the device has no block to inspect.
  EXPECT_EQ(r.see.area()->buscascada("S0")->model()->out("q")->fanout.n(), 0);
}

TEST(Cco, ModeloForaDaBibliotecaInterrompe)
{
  Rede r;
  try {
    lecco(r, "<CCO name='C1'><MODEL id='CCO#x' source='LIBRY' group='LFLOW'/></CCO>");
    // FAIL returns from the test at once, so the count after the catch is checked only when the
    // exception was thrown.
    FAIL() << "no exception";
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Modelo inexistente na biblioteca: CCO#x");
  }
  // Attached before its models are read: it stays in the half-built network.
  EXPECT_EQ(r.cos->maxcco(), 1);
}

namespace
{

// The centre's elements as its writer lays them out: SCADA units, then control-centre devices
// (with the MODEL children the common tail adds).
std::string gravacos(COSEE *cos)
{
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("COS");
  for (int i = 1; i <= cos->maxscada(); ++i)
    writescada(e.append_child("SCADA"), cos->scada(i));
  for (int i = 1; i <= cos->maxcco(); ++i) {
    pugi::xml_node c = e.append_child("CCO");
    writecco(c, cos->cco(i));
    // Here MODEL follows the INFO and CTRL elements, whereas cco() puts it first; the round trip
    // below therefore also shows that the reader accepts models in last place.
    writemdl(c, cos->cco(i));
  }
  EXPECT_EQ(lint::erros(d), "");
  return sup::texto(e);
}

void lecos(Rede &r, const std::string &xml)
{
  // Units are read before devices whatever their order in the document, so a unit's reference to a
  // CCO of the same text cannot resolve until that device's own INFO or CTRL is read.
  Elem x(xml);
  for (pugi::xml_node e : x.e().children("SCADA"))
    readscada(e, r.cos, e.attribute("name").value());
  for (pugi::xml_node e : x.e().children("CCO"))
    readcco(e, r.cos, e.attribute("name").value());
}

} // namespace

TEST(Escrita, LigacoesDeAmbasAsPontasIdaEVolta)
{
  EXIGE_XMLLINT();
  Rede r;
  lecos(r, "<COS>"
           "<SCADA name='S0'><INFO chn='q'><SUBS name='SE1' utrm='UT1' chn='a1'/></INFO>"
           "<CTRL chn='q'><SUBS name='SE1' utrm='UT1' chn='c1'/><SCADA name='S1' chn='r'/>"
           "<CCO name='C1' inpt='e1'/></CTRL><INFO chn='solto'/><CTRL chn='z'/></SCADA>"
           "<SCADA name='S1'><INFO chn='r'><SCADA name='S0' chn='q'/></INFO><INFO chn='m'/>"
           "<INFO chn='k'><CCO name='C1' outp='u'/></INFO></SCADA>" +
               cco("C1", "<INFO chn='e2'/><INFO chn='e1'><SCADA name='S0' chn='q'/></INFO><CTRL chn='u'><SCADA name='S1' chn='k'/></CTRL>"
                         "<MEDC name='X1' cls='0.5' invrs='S' regstr='N' stt='v1'/>") +
               "</COS>");
  // The SCADA unit names the control-centre device before it exists; the device's INFO makes the link.
  SCADA *s1 = r.cos->scada(2);
  EXPECT_EQ(fonte(s1, "r"), "S0/q");
  EXPECT_EQ(fonte(s1, "k"), "C1/u");
  EXPECT_EQ(destinos(r.cos->scada(1), "q"), "UT1/c1;S1/r;C1/e1;");

  std::string escrito = gravacos(r.cos);
  // Points with neither source nor link are gone; INFO for the source, CTRL for the links.
  std::string esperado =
      "<COS><SCADA name=\"S0\"><INFO chn=\"q\"><SUBS name=\"SE1\" utrm=\"UT1\" chn=\"a1\"/></INFO>"
      "<CTRL chn=\"q\"><SUBS name=\"SE1\" utrm=\"UT1\" chn=\"c1\"/><SCADA name=\"S1\" chn=\"r\"/>"
      "<CCO name=\"C1\" inpt=\"e1\"/></CTRL></SCADA>"
      "<SCADA name=\"S1\"><INFO chn=\"r\"><SCADA name=\"S0\" chn=\"q\"/></INFO>"
      "<INFO chn=\"k\"><CCO name=\"C1\" outp=\"u\"/></INFO></SCADA>"
      "<CCO name=\"C1\" cnfg=\"S\"><INFO chn=\"e1\"><SCADA name=\"S0\" chn=\"q\"/></INFO><INFO chn=\"e2\"/>"
      "<CTRL chn=\"u\"><SCADA name=\"S1\" chn=\"k\"/></CTRL><CTRL chn=\"w\"/>"
      "<MEDC name=\"X1\" cls=\"0.5\" invrs=\"S\" regstr=\"N\" stt=\"v1\"/>";
  // Only the start is compared, because the MODEL text follows it. The device's blocks come out in
  // model order, e1 before e2 although the input had them reversed, and its unlinked e2 and w are
  // kept, while the units' unlinked solto, z and m are dropped.
  EXPECT_EQ(escrito.substr(0, esperado.size()), esperado);
  EXPECT_EQ(escrito.find("solto"), std::string::npos);

  // Read into a network that has only the substation and the centre: the same links again.
  Rede r2;
  // Constructing r2 moved seeleitura to it, so the names now resolve in the new network even
  // though r is still alive.
  lecos(r2, escrito);
  // Comparing the whole text also covers the MODEL part that the prefix check above leaves out.
  EXPECT_EQ(gravacos(r2.cos), escrito);
  ASSERT_EQ(r2.cos->maxcco(), 1);
  EXPECT_EQ(r2.cos->cco(1)->data()->maxxml(), 1);
  EXPECT_EQ(destinos(r2.cos->scada(1), "q"), "UT1/c1;S1/r;C1/e1;");
}

TEST(Scada, NomeRepetidoResolveParaOPrimeiroDaArvore)
{
  Rede r;
  // A sub-area created first still comes after the root area's own substations and centres.
  AREA *sub = r.see.area()->addarea(new AREA(2, "A2"));
  // Repeats the names SE1, UT1 and a1, so the reference in S1 could match either substation.
  SUBEST *outra = sub->addsubest(new SUBEST(2, "SE1"));
  RTU *ut = outra->addrtu(new RTU("UT1"));
  ut->model()->addgrpinp("a1");
  COSEE *cos2 = sub->addcosee(new COSEE(2, "COS2"));
  Elem x("<SCADA name='S0'><INFO chn='q'/></SCADA>");
  // Calls the reader directly because lescada uses the root centre. This S0 is read before the
  // other one, so the result depends on place in the tree and not on reading order.
  SCADA *longe = static_cast<SCADA *>(readscada(x.e(), cos2, "S0"));
  SCADA *perto = lescada(r, "<SCADA name='S0'><INFO chn='q'/></SCADA>");
  SCADA *u = lescada(r, "<SCADA name='S1'><INFO chn='p'><SUBS name='SE1' utrm='UT1' chn='a1'/></INFO>"
                        "<CTRL chn='p'><SCADA name='S0' chn='q'/></CTRL></SCADA>");
  // Compares the device itself, since fonte would give "UT1/a1" for either unit.
  EXPECT_EQ(u->origemporta(u->model()->out("p")), r.ut);
  EXPECT_EQ(fonte(perto, "q"), "S1/p");
  EXPECT_EQ(fonte(longe, "q"), "-");
}
