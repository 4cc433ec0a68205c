// Model-group and attribute-data elements: stored model definitions per study with their group and
// default flag, the library error, and typed values in their four kinds.
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml_data.h"
#include "io/ioxml/savexml_data.h"
#include "see/data/data.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

// Owns the parsed document, because pugixml nodes are only handles into it: an Elem must outlive
// every node taken from e(). A parse failure is recorded without stopping the test.
struct Elem {
  pugi::xml_document doc;
  explicit Elem(const char *xml) { EXPECT_TRUE(doc.load_string(xml)); }
  pugi::xml_node e() { return doc.document_element(); }
};

// "id group default" of every MODEL child.
std::string grupos(pugi::xml_node e)
{
  // A missing attribute reads as empty text, so a model without a group leaves two spaces in a
  // row, as in "CARGA#c  N;".
  std::string s;
  for (pugi::xml_node m : e.children("MODEL"))
    s += std::string(m.attribute("id").value()) + " " + m.attribute("group").value() + " " +
         m.attribute("default").value() + ";";
  return s;
}

// Stores a definition in the device's DATA under the given tag, without marking it default or
// active. The MODEL built here is destroyed on return, so callers work with the stored definition
// and not with that object.
VLXML *define(DEVICE *dev, const char *id, const char *tag)
{
  VLXML *x = new VLXML(id, dev->data());
  x->settag(tag);
  x->setid(id);
  std::unique_ptr<MODEL> m(new MODEL(id, nullptr));
  m->settag(tag);
  x->setmodel(m.get(), 0);
  return x;
}

TEST(Grupos, LflowEDynamicIdaEVolta)
{
  CARGA c("C", 0, 1);
  Elem x("<CARG><MODEL id='CARGA#a' group='LFLOW' default='S'/><STT/>"
         "<MODEL id='CARGA#b' group='DYNAMIC' default='N'/></CARG>");
  // The STT element between the two models is passed over, and the definitions keep document
  // order.
  readmdl(x.e(), &c);
  DATA *d = c.data();
  ASSERT_EQ(d->maxxml(), 2);
  EXPECT_STREQ(d->xml(1)->name(), "CARGA#a");
  EXPECT_STREQ(d->xml(1)->id(), "CARGA#a");
  EXPECT_STREQ(d->xml(1)->tag(), "LFLOW");
  EXPECT_EQ(d->xml(1)->padrao(), 1);
  EXPECT_STREQ(d->xml(2)->tag(), "DYNAMIC");
  EXPECT_EQ(d->xml(2)->padrao(), 0);
  // Loading only stores definitions; none is active yet, which is why the device still has no
  // model.
  EXPECT_EQ(d->xml(1)->ativo() + d->xml(2)->ativo(), 0);
  EXPECT_EQ(c.model(), nullptr);
  // The caller owns the MODEL built from the stored definition, hence the unique_ptr.
  std::unique_ptr<MODEL> m(d->model("DYNAMIC"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name(), "CARGA#b");

  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("CARG");
  writemdl(e, &c);
  EXPECT_EQ(grupos(e), "CARGA#a LFLOW S;CARGA#b DYNAMIC N;");
}

TEST(Grupos, SoSExatoEPadraoEOUltimoVence)
{
  CARGA c("C", 0, 1);
  Elem x("<CARG><MODEL id='CARGA#a' group='A' default='s'/><MODEL id='CARGA#b' group='B' default='Sim'/>"
         "<MODEL id='CARGA#c' default='S'/><MODEL id='CARGA#d' group='D' default='S'/></CARG>");
  // Only an exact "S" marks a default, so 's' and 'Sim' both come back as N. CARGA#c is marked
  // first, then loses the mark when CARGA#d is read, leaving one default in the device.
  readmdl(x.e(), &c);
  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("CARG");
  writemdl(e, &c);
  EXPECT_EQ(grupos(e), "CARGA#a A N;CARGA#b B N;CARGA#c  N;CARGA#d D S;");
}

TEST(Grupos, ModeloQueNaoSeConstroiParaALeitura)
{
  CARGA c("C", 0, 1);
  Elem x("<CARG><MODEL id='CARGA#a' group='LFLOW'/><MODEL id='SUMIU' source='OUTRA' group='DYNAMIC'/>"
         "<MODEL id='CARGA#c'/></CARG>");
  // The first model is stored before SUMIU throws, and CARGA#c is never reached, so one definition
  // remains: a failed read keeps what it had already loaded.
  try {
    readmdl(x.e(), &c);
    FAIL() << "no exception";
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Modelo inexistente na biblioteca: SUMIU");
  }
  ASSERT_EQ(c.data()->maxxml(), 1);
  EXPECT_STREQ(c.data()->xml(1)->tag(), "LFLOW");

  CARGA vazio("V", 0, 1);
  Elem y("<CARG><DATA/></CARG>");
  readmdl(y.e(), &vazio);
  EXPECT_EQ(vazio.data()->maxxml(), 0);
}

TEST(Grupos, MensagensDaBiblioteca)
{
  // Long enough to show that the message is built without cutting the id. The table also covers a
  // type with no text, which still throws but with an empty message, and a null id, which reads as
  // empty.
  std::string longo(5000, 'x');
  struct Caso {
    int tipo;
    const char *id;
    std::string msg;
  } casos[] = {
      {1, "Fnc#21a", "Modelo de Funcao de Protecao inexistente na biblioteca: Fnc#21a"},
      {2, "M", "Modelo inexistente na biblioteca: M"},
      {2, longo.c_str(), "Modelo inexistente na biblioteca: " + longo},
      {3, "M", ""},
      {1, nullptr, "Modelo de Funcao de Protecao inexistente na biblioteca: "},
  };
  for (const Caso &c : casos) {
    try {
      errobiblioteca(c.tipo, c.id);
      FAIL() << "returned";
    } catch (const EXCEPTION &e) {
      EXPECT_EQ(e.msg(), c.msg);
    }
  }
}

// Stored user models carry no output block: the one made for them here is a shunt output, so that
// the load takes them.
struct ServShunt : SERVBLC {
  // Initialised before the constructor body installs this object, so it holds the previous service
  // for the destructor to put back. Instances must therefore be destroyed in reverse order of
  // creation.
  SERVBLC *antes = servblc();
  ServShunt() { setservblc(this); }
  ~ServShunt() override { setservblc(antes); }
  BLCOUT *oothers(const char *nome) override { return new oSHUNT(nome, 2, 2, 1); }
};

TEST(Grupos, DefinicaoAtivaSaiDoModeloInstalado)
{
  // Declared before the device, so the service is in place when ativa builds the model and is
  // still there when the device is destroyed.
  ServShunt serv;
  CARGA c("C", 0, 1);
  define(&c, "CARGA#lf", "LFLOW");
  define(&c, "CARGA#dyn", "DYNAMIC");
  ASSERT_EQ(c.data()->ativa("LFLOW"), 1);
  ASSERT_NE(c.model(), nullptr);
  // Renaming the installed model tells the two sources apart: the LFLOW entry is written with the
  // new name, so it comes from the live model, while the inactive DYNAMIC entry still comes from
  // its stored definition.
  c.model()->setname("CARGA#mudado");

  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("CARG");
  writemdl(e, &c);
  EXPECT_EQ(grupos(e), "CARGA#mudado LFLOW N;CARGA#dyn DYNAMIC N;");
}

// A coupling keeps its models in its stored definitions only; so does any group without models.
TEST(Grupos, AcoplamentoGravaDoDocumento)
{
  // Declared ahead of the device that keeps a plain pointer to it, so it outlives that device.
  MODEL vivo("MUTUA#vivo", nullptr);
  struct Acopla : DEVICE {
    MODEL *vivo;
    explicit Acopla(MODEL *m) : DEVICE("M"), vivo(m)
    {
      setgroup("MUTUA");
      settype("MUTUA");
    }
    // Offers a live model with a different name; had the writer used it, the output would say
    // MUTUA#vivo instead of MUTUA#x.
    MODEL *model() override { return vivo; }
  } mut(&vivo);
  VLXML *x = define(&mut, "MUTUA#x", "LFLOW");
  // Marks the definition active, the state in which a CARGA is written from its installed model.
  x->setativo(1);

  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("MUTUA");
  writemdl(e, &mut);
  EXPECT_EQ(grupos(e), "MUTUA#x LFLOW N;");
}

TEST(Grupos, DefinicaoSemModeloNaoEGravada)
{
  CARGA c("C", 0, 1);
  (new VLXML("nada", c.data()))->settag("LFLOW");
  // This definition has a model and the one before it has none, so a single MODEL element is
  // expected and the empty definition leaves no trace.
  define(&c, "CARGA#dyn", "DYNAMIC");
  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("CARG");
  writemdl(e, &c);
  EXPECT_EQ(grupos(e), "CARGA#dyn DYNAMIC N;");
}

TEST(Grupos, ElementoGuardadoQueNaoSeLeMaisECopiado)
{
  CARGA c("C", 0, 1);
  {
    // The library has to be open while readmdl resolves the LIBRY source. It is closed before
    // writing, so the writer cannot look the model up again.
    ASSERT_TRUE(libmodelstexto("<LIB version='2'><MODEL id='CARGA#lib'/></LIB>"));
    Elem x("<CARG><MODEL id='CARGA#lib' source='LIBRY' group='LFLOW' default='S'/></CARG>");
    readmdl(x.e(), &c);
    closelibmodels();
  }
  // The library no longer has the model: the definition is written as it was stored.
  ASSERT_EQ(c.data()->maxxml(), 1);
  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("CARG");
  writemdl(e, &c);
  EXPECT_STREQ(e.child("MODEL").attribute("source").value(), "LIBRY");
  EXPECT_EQ(grupos(e), "CARGA#lib LFLOW S;");
}

TEST(DadosXml, QuatroTiposIdaEVolta)
{
  // The cast picks the constructor: DATA can belong to a DEVICE or to a NO, and a bare nullptr
  // would fit both.
  DATA d("", static_cast<DEVICE *>(nullptr));
  Elem x("<SUBS><DATA>"
         "<INT id='n' value='-42' unid='kV'/><REAL id='r' value='0.1' unid='MW'/>"
         "<STR id='s' value='a &lt;b&gt; &amp; &quot;c&quot; ç'/><OUTRO id='o'/><DATE id='t' value='45000.25'/>"
         "<INT id='n'/><REAL/><STR/><DATE/></DATA><DATA><INT id='segundo'/></DATA></SUBS>");
  // Only the first DATA child is read, and the unknown OUTRO is skipped. That gives four full
  // values plus four with missing attributes, eight in all, with "segundo" left out.
  readdata(x.e(), &d);
  ASSERT_EQ(d.maxvalor(), 8);
  VLINT *n = static_cast<VLINT *>(d.valor(1));
  EXPECT_EQ(n->valor(), -42);
  EXPECT_STREQ(n->unidade(), "kV");
  EXPECT_DOUBLE_EQ(static_cast<VLREAL *>(d.valor(2))->valor(), 0.1);
  EXPECT_STREQ(static_cast<VLSTRING *>(d.valor(3))->valor(), "a <b> & \"c\" ç");
  EXPECT_DOUBLE_EQ(static_cast<VLDATE *>(d.valor(4))->valor(), 45000.25);
  // Absent attributes: an empty unit (not "INDEFINIDA"), 0, empty texts; repeated names stay.
  VLINT *n2 = static_cast<VLINT *>(d.valor(5));
  EXPECT_STREQ(n2->name(), "n");
  EXPECT_STREQ(n2->unidade(), "");
  EXPECT_STREQ(static_cast<VLREAL *>(d.valor(6))->unidade(), "");
  EXPECT_STREQ(static_cast<VLSTRING *>(d.valor(7))->valor(), "");

  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("SUBS");
  writedata(e, &d);
  std::string txt;
  for (pugi::xml_node c : e.child("DATA").children()) {
    txt += c.name();
    for (pugi::xml_attribute a : c.attributes())
      txt += std::string(" ") + a.name() + "=" + a.value();
    txt += ";";
  }
  // Reals are written with 17 significant digits, so 0.1 appears as 0.10000000000000001 and reads
  // back as the same double. Empty units and texts still get their attribute.
  EXPECT_EQ(txt, "INT id=n value=-42 unid=kV;REAL id=r value=0.10000000000000001 unid=MW;"
                 "STR id=s value=a <b> & \"c\" ç;DATE id=t value=45000.25;INT id=n value=0 unid=;"
                 "REAL id= value=0 unid=;STR id= value=;DATE id= value=0;");

  // Read back, the values are equal.
  DATA d2("", static_cast<DEVICE *>(nullptr));
  readdata(e, &d2);
  ASSERT_EQ(d2.maxvalor(), 8);
  // Exact equality is intended here, unlike the tolerant comparison after the first read: the
  // written text must lose no bits.
  EXPECT_EQ(static_cast<VLREAL *>(d2.valor(2))->valor(), 0.1);
  EXPECT_EQ(static_cast<VLDATE *>(d2.valor(4))->valor(), 45000.25);
}

TEST(DadosXml, DonoSemValoresTemDataVazio)
{
  DATA d("", static_cast<NO *>(nullptr));
  new VLXML("x", &d); // stored definitions are not plain values
  pugi::xml_document saida;
  pugi::xml_node e = saida.append_child("NO");
  writedata(e, &d);
  // The element is written even when there is nothing to put in it.
  ASSERT_TRUE(e.child("DATA"));
  EXPECT_FALSE(e.child("DATA").first_child());

  DATA lido("", static_cast<NO *>(nullptr));
  new VLINT("antes", &lido);
  // Reading adds to the values already held and does not clear them. An empty DATA and a null node
  // both add nothing, so "antes" is still the only value.
  readdata(e, &lido);
  readdata(pugi::xml_node(), &lido);
  EXPECT_EQ(lido.maxvalor(), 1);
}

TEST(DadosXml, NumerosForaDoPadrao)
{
  DATA d("", static_cast<DEVICE *>(nullptr));
  Elem x("<A><DATA><INT id='a' value='99999999999'/><INT id='b' value='12abc'/>"
         "<REAL id='c' value='1e400'/><REAL id='d' value='2,5'/><DATE id='e' value='x'/></DATA></A>");
  // Malformed numbers do not stop the read. An integer too large for int is held at 2147483647,
  // parsing ends at the first character that does not fit (12abc gives 12, and 2,5 gives 2 because
  // the comma is no decimal point), 1e400 overflows to infinity, and text without digits gives 0.
  readdata(x.e(), &d);
  ASSERT_EQ(d.maxvalor(), 5);
  EXPECT_EQ(static_cast<VLINT *>(d.valor(1))->valor(), 2147483647);
  EXPECT_EQ(static_cast<VLINT *>(d.valor(2))->valor(), 12);
  EXPECT_TRUE(std::isinf(static_cast<VLREAL *>(d.valor(3))->valor()));
  EXPECT_EQ(static_cast<VLREAL *>(d.valor(4))->valor(), 2.0);
  EXPECT_EQ(static_cast<VLDATE *>(d.valor(5))->valor(), 0.0);
}

} // namespace
