// The cable library: load codes, the version check, and conductors added in memory.
#include "io/ioxml/iocondt.h"
#include "xmllint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

// A library file written for one test, and the document emptied after it.
struct Arquivo {
  fs::path p;
  explicit Arquivo(const std::string &texto, const char *nome = "cabos.xml")
  {
    // The process id keeps test programs running at the same time from writing over each other's
    // file. Within one process the name is fixed by `nome`, so two objects alive together with the
    // default name would share one file.
    p = fs::temp_directory_path() / ("vz_" + std::to_string(getpid()) + "_" + nome);
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before a test opens it. Binary mode keeps the bytes as given, which the
    // comparison with the file on disk relies on.
    std::ofstream(p, std::ios::binary) << texto;
  }
  ~Arquivo()
  {
    fs::remove(p);
    // The library is one global document, so it is emptied here or the next test would start with
    // this one's cables.
    closelibcables();
  }
  const char *c() const { return p.c_str(); }
};

// KAVEL comes second and starts empty, so a cable found in it can only have come from `addcable`.
const char *const DOIS_GRUPOS = "<LIB version='1'><G id='ACSR'><CBL name='A1' secc='50'/></G>"
                                "<G id='KAVEL'/></LIB>";

std::string biblioteca()
{
  return std::string(VZ_SOURCE_DIR) + "/LIBS/LIBCABLES.xml";
}

TEST(Cabos, BibliotecaDoProgramaCarrega)
{
  ASSERT_EQ(openlibcables(biblioteca().c_str()), 0);
  pugi::xml_node raiz = libcables.document_element();
  pugi::xml_node kavel = raiz.find_child_by_attribute("id", "KAVEL");
  ASSERT_TRUE(kavel);
  int n = 0;
  for (pugi::xml_node g : raiz.children())
    for (pugi::xml_node c : g.children("CBL")) {
      ++n;
      EXPECT_GT(c.attribute("r").as_double(), 0.0) << c.attribute("name").value();
      EXPECT_GT(c.attribute("imax").as_double(), 0.0) << c.attribute("name").value();
      EXPECT_TRUE(std::string("AS").find(c.attribute("type").value()) != std::string::npos);
    }
  EXPECT_GE(n, 5);
  closelibcables();
  EXPECT_FALSE(libcables.document_element());
}

TEST(Cabos, CodigosDeCarga)
{
  struct Caso {
    const char *texto;
    int codigo;
  } casos[] = {
      {"<L version='1'/>", 0},   {"<L version='1.0'/>", 0}, {"<L version=' 1'/>", 0},
      {"<L version='2'/>", -4},  {"<L/>", -4},               {"<L version='x1'/>", -4},
  };
  for (const Caso &c : casos) {
    Arquivo a(c.texto);
    EXPECT_EQ(openlibcables(a.c()), c.codigo) << c.texto;
    // A refused version gives -4 but leaves the parsed document in place; the code alone does not
    // mean that nothing is loaded.
    EXPECT_TRUE(libcables.document_element()) << c.texto;
  }
  {
    Arquivo a("<L version='2'><G id='X'><CBL name='mantido'/></G></L>");
    EXPECT_EQ(openlibcables(a.c()), -4);
    EXPECT_TRUE(libcables.document_element().child("G").child("CBL"));
  }
  {
    Arquivo a("<L version='1'><G id='X'></L>");
    int r = openlibcables(a.c());
    // Malformed text gives a positive code and, unlike a refused version, leaves no root element.
    EXPECT_GE(r, 1);
    EXPECT_FALSE(libcables.document_element());
  }
  {
    Arquivo a("");
    // An empty file gives 1 and not 0, since 0 means success.
    EXPECT_EQ(openlibcables(a.c()), 1);
  }
  EXPECT_EQ(openlibcables("/nao/existe/LIBCABLES.xml"), -1);

  // No path leaves what is loaded.
  Arquivo a(DOIS_GRUPOS);
  ASSERT_EQ(openlibcables(a.c()), 0);
  EXPECT_EQ(openlibcables(nullptr), -9);
  EXPECT_TRUE(libcables.document_element().child("G"));
}

TEST(Cabos, AdicionaAoGrupoKavel)
{
  Arquivo a(DOIS_GRUPOS);
  ASSERT_EQ(openlibcables(a.c()), 0);
  CABO c;
  c.name = "1/0 AWG CA";
  c.type = "A";
  c.tens = "12/20";
  c.secc = 53.5;
  c.r = 0.1;
  c.x = 0.3931;
  c.b = 4.2;
  c.ro = 0.5;
  c.xo = 1.6;
  c.bo = 1.9;
  c.imax = 230;
  ASSERT_TRUE(addcable(&c, "KAVEL"));
  ASSERT_TRUE(addcable(&c, "KAVEL")); // no duplicate check
  pugi::xml_node kavel = libcables.document_element().find_child_by_attribute("id", "KAVEL");
  pugi::xml_node e = kavel.child("CBL");
  std::string txt;
  for (pugi::xml_attribute at : e.attributes())
    txt += std::string(at.name()) + "=" + at.value() + " ";
  // The text fixes both the order of the attributes and the 17 significant digits of the numbers,
  // where 0.1 becomes 0.10000000000000001. That many digits bring back the same double.
  EXPECT_EQ(txt, "name=1/0 AWG CA type=A r=0.10000000000000001 x=0.3931 b=4.2000000000000002 "
                 "ro=0.5 xo=1.6000000000000001 bo=1.8999999999999999 imax=230 tens=12/20 ");
  // `secc` was set to 53.5 but is not among the attributes written, so the default passed here
  // comes back.
  EXPECT_EQ(e.attribute("secc").as_double(0.0), 0.0);
  EXPECT_TRUE(e.next_sibling("CBL"));

  // The file on disk is what it was.
  std::ifstream f(a.p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  EXPECT_EQ(s.str(), DOIS_GRUPOS);
}

TEST(Cabos, GrupoNuloEGrupoAusente)
{
  Arquivo a("<LIB version='1'><G id='ACSR'/><G id='XLPE'/></LIB>");
  ASSERT_EQ(openlibcables(a.c()), 0);
  CABO c;
  EXPECT_FALSE(addcable(&c, "KAVEL"));
  EXPECT_FALSE(addcable(&c, "acsr"));
  EXPECT_FALSE(addcable(nullptr, "ACSR"));
  // The three refused calls must have added nothing, not even to the first group.
  EXPECT_FALSE(libcables.document_element().child("G").child("CBL"));
  // A null group name selects the first group, here ACSR. The untouched CABO supplies the default
  // texts checked below.
  ASSERT_TRUE(addcable(&c, nullptr));
  pugi::xml_node e = libcables.document_element().child("G").child("CBL");
  EXPECT_STREQ(e.attribute("name").value(), "NO CABLE");
  EXPECT_STREQ(e.attribute("tens").value(), "NO VALUE");
  ASSERT_TRUE(addcable(&c, "XLPE"));
  EXPECT_TRUE(libcables.document_element().find_child_by_attribute("id", "XLPE").child("CBL"));

  closelibcables();
  EXPECT_FALSE(addcable(&c, nullptr)); // no library loaded
}

TEST(Cabos, BibliotecaComAdicoesEBemFormada)
{
  EXIGE_XMLLINT();
  ASSERT_EQ(openlibcables(biblioteca().c_str()), 0);
  CABO c;
  c.name = "Cabo <\"especial\"> & 'ção'";
  c.type = "S";
  // The name holds characters that XML must escape, plus accented letters, and 1/3 has no finite
  // decimal form.
  c.r = 1.0 / 3.0;
  ASSERT_TRUE(addcable(&c, "KAVEL"));
  EXPECT_EQ(lint::erros(libcables), "");
  closelibcables();
}

} // namespace
