// The model library file, the built-in identifiers and the model factory.
#include "iomodel_fix.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{

using namespace fix;

std::string arquivo(const char *nome, const std::string &conteudo)
{
  std::string caminho = testing::TempDir() + "iomodellib_" + nome;
  std::ofstream(caminho, std::ios::binary) << conteudo;
  return caminho;
}

TEST(LibModels, CodigosDeCarga)
{
  struct Caso {
    const char *nome, *xml;
    int codigo;
  } casos[] = {
      {"v2.xml", "<LIB version='2'><MODEL id='A'/></LIB>", 0},
      {"v2x.xml", "<LIB version='2.7beta'><MODEL id='A'/></LIB>", 0},
      {"v2b.xml", "<LIB version='  2'><MODEL id='A'/></LIB>", 0},
      {"v3.xml", "<LIB version='3'><MODEL id='A'/></LIB>", -4},
      {"vx.xml", "<LIB version='x2'><MODEL id='A'/></LIB>", -4},
      {"sem.xml", "<LIB><MODEL id='A'/></LIB>", -4},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(openlibmodels(arquivo(c.nome, c.xml).c_str()), c.codigo) << c.xml;
    // A wrong version keeps the document; nothing decides for the caller.
    EXPECT_EQ(isbuiltinmodel("A"), 1) << c.xml;
  }

  // A parse error gives the offset of the error in the file, a positive code.
  std::string ruim = "<LIB version='2'><MODEL id='A'></LIB>";
  pugi::xml_document d;
  ptrdiff_t offset = d.load_string(ruim.c_str()).offset;
  ASSERT_GT(offset, 0);
  EXPECT_EQ(openlibmodels(arquivo("ruim.xml", ruim).c_str()), (int)offset);
  EXPECT_EQ(isbuiltinmodel("A"), 0) << "a library that failed to load is not used";
  EXPECT_GT(openlibmodels(arquivo("vazio.xml", "").c_str()), 0);

  EXPECT_EQ(openlibmodels(arquivo("v2.xml", casos[0].xml).c_str()), 0);
  EXPECT_EQ(openlibmodels(nullptr), -9);
  EXPECT_EQ(isbuiltinmodel("A"), 1) << "no path leaves the library as it was";
  EXPECT_EQ(openlibmodels((testing::TempDir() + "iomodellib_nao_existe.xml").c_str()), -1);
  EXPECT_EQ(isbuiltinmodel("A"), 0);
  closelibmodels();
}

TEST(LibModels, IdentificadoresInternos)
{
  ASSERT_EQ(nmodelosbuilt(), 29);
  std::set<std::string> ids;
  for (int i = 1; i <= nmodelosbuilt(); ++i) {
    ids.insert(modelobuilt(i)->id);
    EXPECT_EQ(isbuiltinmodel(modelobuilt(i)->id), -1) << modelobuilt(i)->id;
  }
  EXPECT_EQ(ids.size(), 29u);
  EXPECT_EQ(modelobuilt(0), nullptr);
  EXPECT_EQ(modelobuilt(30), nullptr);

  MODELOBUILT *t = modelobuilt("TRANSF3ph#pi:D-Yg");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->classe, "TRANSFpi");
  EXPECT_EQ(t->modelo, 3);
  EXPECT_EQ(t->arg, 4);
  EXPECT_EQ(modelobuilt("LT3ph#pi:seq")->arg, 1);
  EXPECT_EQ(modelobuilt("LT3ph#pi")->arg, 0);
  EXPECT_EQ(modelobuilt("CAPACTR3ph#ser")->modelo, 3);

  Biblioteca b("<LIB version='2'><MODEL id='CARGA#zip'/><X id='Outro'/><MODEL id='Meu'/></LIB>");
  struct Caso {
    const char *id;
    int esperado;
  } casos[] = {
      {"CARGA#zip", -1}, {"Meu", 1},       {"Outro", 1}, {"meu", 0},
      {"lt#pi", 0},      {"LT3ph#pi:", 0}, {"", 0},      {"Nada", 0},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(isbuiltinmodel(c.id), c.esperado) << c.id;
  closelibmodels();
  EXPECT_EQ(isbuiltinmodel("Meu"), 0);
}

TEST(LibModels, FabricaDeInternos)
{
  Biblioteca b("<LIB version='2'><MODEL id='TRANSF3ph#pi:D-Yg'><PARM id='P' type='PARAMETER'/>"
               "</MODEL><MODEL id='LT#pi'/></LIB>");
  // An entry without constructor gives no model, even with a library element of that identifier.
  {
    ComBuilt sem("LT#pi", nullptr);
    EXPECT_EQ(newmodel("LT#pi"), nullptr);
  }

  ComBuilt c("TRANSF3ph#pi:D-Yg", criateste);
  std::unique_ptr<MODEL> m(newmodel("TRANSF3ph#pi:D-Yg"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lib(), "BUILT");
  EXPECT_EQ(m->parm("modelo")->val(), 3);
  EXPECT_EQ(m->parm("arg")->val(), 4);
  EXPECT_EQ(m->parm("P"), nullptr) << "the library is not consulted";
  std::unique_ptr<MODEL> outro(newmodel("TRANSF3ph#pi:D-Yg"));
  EXPECT_NE(outro.get(), m.get());
}

TEST(LibModels, FabricaDaBiblioteca)
{
  Biblioteca b("<LIB version='2'>"
               "<MODEL id='Dup' source='nada'/>"
               "<MODEL id='Dup'><PARM id='dois' type='PARAMETER'/></MODEL>"
               "<MODEL id='Dup'><PARM id='tres' type='PARAMETER'/></MODEL>"
               "<MODEL><PARM id='semid' type='PARAMETER'/></MODEL>"
               "<MODEL id='AVR-02'/>"
               "<MODEL id='RegTensao#ORGANON AVR02'><PARM id='novo' type='PARAMETER'/></MODEL>"
               "</LIB>");
  // The first element whose reading gives a model; a defined-in-place library model is "LIBRY".
  std::unique_ptr<MODEL> m(newmodel("Dup"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lib(), "LIBRY");
  EXPECT_STREQ(m->name(), "Dup");
  EXPECT_NE(m->parm("dois"), nullptr);

  std::unique_ptr<MODEL> vazio(newmodel(""));
  ASSERT_NE(vazio, nullptr);
  EXPECT_NE(vazio->parm("semid"), nullptr);

  // The factory takes identifiers as the library stores them; the legacy table is the reader's.
  std::unique_ptr<MODEL> velho(newmodel("AVR-02"));
  ASSERT_NE(velho, nullptr);
  EXPECT_STREQ(velho->name(), "RegTensao#ORGANON AVR02") << "the element's own id is updated";
  EXPECT_EQ(velho->parm("novo"), nullptr);

  EXPECT_EQ(newmodel("Nada"), nullptr);
  EXPECT_EQ(newmodel(nullptr), nullptr);
}

TEST(LibModels, IdentificadoresLegados)
{
  Biblioteca b("<LIB version='2'>"
               "<MODEL id='AVR-02'><PARM id='velho' type='PARAMETER'/></MODEL>"
               "<MODEL id='RegTensao#ORGANON AVR02'><PARM id='novo' type='PARAMETER'/></MODEL>"
               "</LIB>");
  std::unique_ptr<MODEL> r(le("<MODEL id='AVR-02' source='LIBRY'/>"));
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->parm("novo"), nullptr);
  EXPECT_EQ(r->parm("velho"), nullptr);

  std::unique_ptr<MODEL> g(le("<MODEL id='GERADOR#Mdl:STD'/>"));
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name(), "GERADOR#GRP");
  EXPECT_STREQ(g->lib(), "USERS");
  std::unique_ptr<MODEL> t(le("<MODEL id='TRANSD-01'/>"));
  EXPECT_STREQ(t->name(), "RegTensao#TRANSD01");
  std::unique_ptr<MODEL> x(le("<MODEL id='AVR-02 '/>"));
  EXPECT_STREQ(x->name(), "AVR-02 ") << "whole texts only";
}

TEST(LibModels, ReferenciaCircular)
{
  Biblioteca b("<LIB version='2'>"
               "<MODEL id='A' source='LIBRY'/>"
               "<MODEL id='B' source='SMODEL' tag='t'/>"
               "<MODEL id='C'><MODEL id='B' source='LIBRY'/></MODEL>"
               "<MODEL id='B' source='LIBRY'/>"
               "<MODEL id='B'><MODEL id='C' source='LIBRY'/></MODEL>"
               "</LIB>");
  Mensagens msg;
  EXPECT_EQ(newmodel("A"), nullptr);
  ASSERT_FALSE(msg.lista().empty());
  EXPECT_EQ(msg.lista()[0], "0 MODEL Modelo \"A\" : referencia circular na biblioteca");

  // B refers to itself through its own identifier until the defined-in-place B, which nests C,
  // which nests B again: the nested reference finds nothing and the reading fails.
  std::string e = erro([] { delete newmodel("B"); });
  EXPECT_NE(e.find("MODEL \"B\" de origem \"LIBRY\" inexistente"), std::string::npos) << e;
  std::unique_ptr<MODEL> r;
  EXPECT_NE(erro([&] { r.reset(le("<MODEL id='C' source='LIBRY'/>")); }), "(nenhum erro)");
}

// A bulk reader's index finds what the walk over the library finds (the first element that reads,
// the circular reference reported), nests, and ends with its scope: a library loaded afterwards
// is seen as it is.
TEST(LibModels, IndiceDeIdentificadores)
{
  {
    Biblioteca b("<LIB version='2'>"
                 "<MODEL id='Dup' source='nada'/>"
                 "<MODEL id='Dup'><PARM id='dois' type='PARAMETER'/></MODEL>"
                 "<MODEL id='Dup'><PARM id='tres' type='PARAMETER'/></MODEL>"
                 "<MODEL id='A' source='LIBRY'/>"
                 "</LIB>");
    INDICEMODELOS indice;
    { INDICEMODELOS aninhado; }
    std::unique_ptr<MODEL> m(newmodel("Dup"));
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->parm("dois"), nullptr);
    EXPECT_EQ(isbuiltinmodel("Dup"), 1);
    EXPECT_EQ(isbuiltinmodel("Outro"), 0);
    Mensagens msg;
    EXPECT_EQ(newmodel("A"), nullptr);
    ASSERT_FALSE(msg.lista().empty());
    EXPECT_EQ(msg.lista()[0], "0 MODEL Modelo \"A\" : referencia circular na biblioteca");
  }
  Biblioteca b("<LIB version='2'><MODEL id='Outro'/></LIB>");
  EXPECT_EQ(isbuiltinmodel("Dup"), 0);
  INDICEMODELOS indice;
  EXPECT_EQ(isbuiltinmodel("Outro"), 1);
  EXPECT_EQ(newmodel("Dup"), nullptr);
  std::unique_ptr<MODEL> o(newmodel("Outro"));
  EXPECT_NE(o, nullptr);
}

// Put away, the library's tree is parsed again from its text at the next read: the file's tree to
// the byte, its models still the library's ("LIBRY"), and a tree handed out before (a reader on
// another thread, a bulk reader's index) stays whole.
TEST(LibModels, ArvoreGuardadaLidaDeNovo)
{
  auto escrito = [](const pugi::xml_node &d) {
    std::ostringstream s;
    d.print(s);
    return s.str();
  };
  const std::string real = std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";
  pugi::xml_document arquivo;
  ASSERT_TRUE(arquivo.load_file(real.c_str()));
  ASSERT_EQ(openlibmodels(real.c_str()), 0);
  guardalibmodels();
  EXPECT_EQ(escrito(*libmodels()), escrito(arquivo));
  EXPECT_TRUE(libmodelsaberta());

  const char *xml = "<LIB version='2'>"
                    "<MODEL id='A &amp; &lt;B&gt;' info='x&#9;y &quot;z&quot;'><PARM id='p' type='PARAMETER' value='2'/>"
                    "<NOTA>  dois\n <![CDATA[<tres>]]></NOTA></MODEL>"
                    "</LIB>";
  Biblioteca b(xml);
  pugi::xml_document pequeno;
  ASSERT_TRUE(pequeno.load_string(xml));
  const std::shared_ptr<const pugi::xml_document> antes = libmodels();
  std::unique_ptr<INDICEMODELOS> indice(new INDICEMODELOS);
  guardalibmodels();
  std::unique_ptr<MODEL> doindice(newmodel("A & <B>"));
  indice.reset();
  ASSERT_NE(doindice, nullptr);
  EXPECT_STREQ(doindice->lib(), "LIBRY");
  EXPECT_EQ(escrito(*antes), escrito(pequeno));
  std::unique_ptr<MODEL> deantes(readmodel(antes->document_element().first_child()));
  ASSERT_NE(deantes, nullptr);
  EXPECT_STREQ(deantes->lib(), "LIBRY");

  const std::shared_ptr<const pugi::xml_document> depois = libmodels();
  EXPECT_NE(depois.get(), antes.get());
  EXPECT_EQ(escrito(*depois), escrito(pequeno));
  std::unique_ptr<MODEL> m(newmodel("A & <B>"));
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lib(), "LIBRY");
  EXPECT_EQ(m->valor("p"), 2.0);
  const std::string texto = textolibmodels();
  ASSERT_TRUE(libmodelstexto(texto.c_str()));
  EXPECT_EQ(textolibmodels(), texto);

  closelibmodels();
  guardalibmodels();
  EXPECT_FALSE(libmodels()->first_child());
  EXPECT_EQ(isbuiltinmodel("A & <B>"), 0);
}

} // namespace

// Nested models, sub-models and library references recurse in the reader: a nesting deeper than
// any real model is refused with an error naming the model, in a case's element and through the
// library alike, and the reader stays usable afterwards.
TEST(LibModels, AninhamentoLimitado)
{
  auto aninha = [](int n, const char *tag) {
    std::string x;
    for (int i = 1; i <= n; ++i)
      x += std::string("<") + (i == 1 ? "MODEL" : tag) + " id='m" + std::to_string(i) + "'>";
    for (int i = n; i >= 1; --i)
      x += std::string("</") + (i == 1 ? "MODEL" : tag) + ">";
    return x;
  };
  for (const char *tag : {"MODEL", "SMODEL"}) {
    std::unique_ptr<MODEL> m;
    EXPECT_EQ(erro([&] { m.reset(le(aninha(LIMMODELOS, tag).c_str())); }), "(nenhum erro)") << tag;
    EXPECT_NE(m, nullptr);
    std::string e = erro([&] { m.reset(le(aninha(LIMMODELOS + 1, tag).c_str())); });
    EXPECT_EQ(e, "Modelo \"m" + std::to_string(LIMMODELOS + 1) + "\" : mais de " + std::to_string(LIMMODELOS) +
                     " niveis de modelos aninhados")
        << tag;
  }
  // A chain of library references: each model nests the next by identifier.
  std::string lib = "<LIB version='2'>";
  for (int i = 1; i <= 2 * LIMMODELOS; ++i)
    lib += "<MODEL id='r" + std::to_string(i) + "'><MODEL id='r" + std::to_string(i + 1) + "' source='LIBRY'/></MODEL>";
  lib += "<MODEL id='r" + std::to_string(2 * LIMMODELOS + 1) + "'/></LIB>";
  Biblioteca b(lib.c_str());
  EXPECT_NE(erro([] { delete newmodel("r1"); }).find("niveis de modelos aninhados"), std::string::npos);
  std::unique_ptr<MODEL> raso(newmodel(("r" + std::to_string(2 * LIMMODELOS - 10)).c_str()));
  EXPECT_NE(raso, nullptr);
}
