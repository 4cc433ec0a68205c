// What the ADEPT tests share: files written to a temporary folder, the log hook recorded, and the
// object emptied around every test.
#ifndef TESTS_NUCLEO_IMPORT_ADEPT_ADEPT_FIX_H
#define TESTS_NUCLEO_IMPORT_ADEPT_ADEPT_FIX_H

#include "Nucleo/Import/Adept/ioadept.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace adeptteste
{

struct REGISTRO {
  int n;
  std::string texto, status;
};

inline std::vector<REGISTRO> &registros()
{
  static std::vector<REGISTRO> r;
  return r;
}

inline void grava(int n, const char *texto, const char *status) { registros().push_back({n, texto, status}); }

// The texts logged with that status, in order.
inline std::vector<std::string> textos(const char *status)
{
  std::vector<std::string> r;
  for (const REGISTRO &g : registros())
    if (g.status == status)
      r.push_back(g.texto);
  return r;
}

inline bool logou(const std::string &texto, const char *status = nullptr)
{
  for (const REGISTRO &g : registros())
    if (g.texto == texto && (!status || g.status == status))
      return true;
  return false;
}

inline int contagem(const std::string &texto)
{
  for (const REGISTRO &g : registros())
    if (g.texto == texto)
      return g.n;
  return -1;
}

inline std::string escreve(const std::string &nome, const std::string &conteudo)
{
  const auto pasta = std::filesystem::temp_directory_path() / ("vz_adept_" + std::to_string(getpid()));
  std::filesystem::create_directories(pasta);
  const std::string arq = (pasta / nome).string();
  std::ofstream(arq, std::ios::binary) << conteudo;
  return arq;
}

// Seven titles, three parameter lines (phase-to-neutral voltages, class 1 power factor 0.9) and
// the seven record sections, each closed.
inline std::string TITULOS = "ALIMENTADOR DE TESTE\nT2\nT3\nT4\nT5\nT6\nT7\nEND\n";
inline std::string PARAMETROS = "PARAM1  , 0.0 LN 1.0 0\n"
                                "100.0 1.0 0.9 1.0 0.0 1.0 0.0 1.0 0.0 1.0\n"
                                "0.0 0.0 0.0 0.0 DESCRICAO DO CASO\n"
                                "END\n";

inline std::string secoes(const std::vector<std::vector<std::string>> &s)
{
  std::string r;
  for (const auto &sec : s) {
    for (const std::string &l : sec)
      r += l + "\n";
    r += "END\n";
  }
  return r;
}

class Adept : public ::testing::Test
{
protected:
  ADEPT d;
  void SetUp() override
  {
    registros().clear();
    d.notifica = grava;
  }
};

} // namespace adeptteste

#endif
