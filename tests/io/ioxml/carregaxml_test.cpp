// Loading XML files: large documents take their memory from regions of their own, given back when
// the document frees it, whatever thread parses or frees them.
#include "io/ioxml/carregaxml.h"

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// A file of n elements, each with a value that names it; cut short, it ends inside an element.
std::string arquivo(const std::string &nome, int n, bool cortado = false)
{
  std::string t = "<R>";
  for (int i = 0; i < n; ++i)
    t += "<E id=\"" + std::to_string(i) + "\" v=\"valor &amp; " + std::to_string(i * 7) + "\"/>";
  if (cortado)
    t.resize(t.size() - 5);
  else
    t += "</R>";
  const std::string p = testing::TempDir() + "carregaxml_" + nome;
  std::ofstream(p, std::ios::binary) << t;
  return p;
}

// Whether the document holds the n elements arquivo wrote.
bool integro(const pugi::xml_document &d, int n)
{
  int i = 0;
  for (pugi::xml_node e : d.document_element().children("E")) {
    if (e.attribute("id").as_int(-1) != i || std::string(e.attribute("v").value()) != "valor & " + std::to_string(i * 7))
      return false;
    ++i;
  }
  return i == n;
}

} // namespace

TEST(CarregaXml, DocumentosGrandesEmRegioesProprias)
{
  const size_t antes = regioesxml();
  const int n = 40000; // about 1.5 MB of text
  const std::string grande = arquivo("grande.xml", n);
  const std::string pequeno = arquivo("pequeno.xml", 10);

  auto p = std::make_unique<pugi::xml_document>();
  ASSERT_EQ(carregaxml(*p, pequeno.c_str()), 0);
  EXPECT_EQ(regioesxml(), antes) << "a small file's document stays on the heap";

  // Parsed on two threads at once, freed on another, one of them grown after its parse.
  std::vector<std::unique_ptr<pugi::xml_document>> docs(4);
  std::vector<int> cods(4, 99);
  {
    std::vector<std::thread> ts;
    for (int t = 0; t < 2; ++t)
      ts.emplace_back([&, t] {
        for (int k = t; k < 4; k += 2) {
          docs[(size_t)k] = std::make_unique<pugi::xml_document>();
          cods[(size_t)k] = carregaxml(*docs[(size_t)k], grande.c_str());
        }
      });
    for (std::thread &t : ts)
      t.join();
  }
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(cods[(size_t)k], 0);
    EXPECT_TRUE(integro(*docs[(size_t)k], n)) << k;
  }
  EXPECT_GT(regioesxml(), antes);
  for (int i = 0; i < 5000; ++i)
    docs[1]->document_element().append_child("F").append_attribute("x").set_value(i);
  std::thread([&] { docs[0].reset(); }).join();
  docs[1].reset();
  EXPECT_TRUE(integro(*docs[2], n)) << "freeing one document leaves the others whole";
  docs.clear();
  EXPECT_EQ(regioesxml(), antes);

  // A parse error gives the offset the parser gives, and nothing is held after it.
  const std::string cortado = arquivo("cortado.xml", n, true);
  std::ifstream f(cortado, std::ios::binary);
  const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  pugi::xml_document ref;
  const ptrdiff_t offset = ref.load_string(texto.c_str()).offset;
  ASSERT_GT(offset, 0);
  pugi::xml_document d;
  EXPECT_EQ(carregaxml(d, cortado.c_str()), (int)offset);
  EXPECT_FALSE(d.document_element());
  EXPECT_EQ(regioesxml(), antes);
  EXPECT_TRUE(p->document_element());
}
