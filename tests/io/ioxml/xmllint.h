// Well-formedness of a written document, checked by an outside parser (xmllint, of libxml2-utils)
// so that the writers are not judged by the library that wrote them.
#ifndef TESTS_IO_IOXML_XMLLINT_H
#define TESTS_IO_IOXML_XMLLINT_H

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace lint
{

inline bool disponivel()
{
  return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

// What xmllint says of the document saved with the given flags: "" when it is well formed.
inline std::string erros(const pugi::xml_document &doc, unsigned flags = pugi::format_default)
{
  static int n = 0;
  std::filesystem::path p = std::filesystem::temp_directory_path() /
                            ("vz_lint_" + std::to_string(getpid()) + "_" + std::to_string(++n) + ".xml");
  if (!doc.save_file(p.c_str(), "  ", flags))
    return "not saved";
  std::string cmd = "xmllint --noout '" + p.string() + "' 2>&1";
  std::string saida;
  if (FILE *f = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t k = std::fread(buf, 1, sizeof buf, f))
      saida.append(buf, k);
    if (pclose(f) != 0 && saida.empty())
      saida = "xmllint failed";
  }
  std::filesystem::remove(p);
  return saida;
}

} // namespace lint

#define EXIGE_XMLLINT()                                                                                    \
  do {                                                                                                     \
    if (!lint::disponivel())                                                                               \
      GTEST_SKIP() << "xmllint is not installed (package libxml2-utils)";                                 \
  } while (0)

#endif
