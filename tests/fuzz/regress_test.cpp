// Inputs that once ended the program, leaked or gave a case that could not be read back, kept in
// regress/<reader>/ and read through the same checks as the fuzzing harnesses: each must end in a
// clear error or read soundly (a saved case reads back and saves to the same bytes).
#include "fuzz/entradas.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;

std::string examina(const std::string &leitor, const std::string &dados)
{
  if (leitor == "anarede")
    return entradas::examinaanarede(dados);
  if (leitor == "anafas")
    return entradas::examinaanafas(dados);
  if (leitor == "caso")
    return entradas::examinacaso(dados);
  if (leitor == "libmodelos")
    return entradas::examinalibmodelos(dados, VZ_SOURCE_DIR);
  if (leitor == "expressao")
    return entradas::examinaexpressao(dados);
  if (leitor == "eventos")
    return entradas::examinaeventos(dados);
  return "leitor desconhecido";
}

} // namespace

TEST(Regressao, EntradasGuardadas)
{
  entradas::prepara(VZ_SOURCE_DIR);
  const fs::path raiz = fs::path(VZ_SOURCE_DIR) / "tests/fuzz/regress";
  int n = 0;
  for (const auto &pasta : fs::directory_iterator(raiz)) {
    if (!pasta.is_directory())
      continue;
    for (const auto &f : fs::directory_iterator(pasta.path())) {
      std::ifstream in(f.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      EXPECT_EQ(examina(pasta.path().filename().string(), s.str()), "") << f.path();
      ++n;
    }
  }
  EXPECT_GT(n, 0);
}
