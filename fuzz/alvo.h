// The body shared by the libFuzzer harnesses: one examination of fuzz/entradas.h per input; a
// fault it describes ends the run as a finding.
#ifndef FUZZ_ALVO_H
#define FUZZ_ALVO_H

#include "fuzz/entradas.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#define VZ_ALVO(chamada)                                                                          \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t *d, size_t n)                               \
  {                                                                                               \
    entradas::prepara(VZ_SOURCE_DIR);                                                             \
    const std::string dados((const char *)d, n);                                                  \
    const std::string r = chamada;                                                                \
    if (!r.empty()) {                                                                             \
      std::fprintf(stderr, "VZ: %s\n", r.c_str());                                                \
      std::abort();                                                                               \
    }                                                                                             \
    return 0;                                                                                     \
  }

// With VZ_FUZZ_CASOS set to a folder, the importer harnesses keep there each case they saved
// (seeds of the case-file harness).
inline std::string vzcaso(const std::string &dados,
                          std::string (*examina)(const std::string &, std::string *))
{
  const char *pasta = std::getenv("VZ_FUZZ_CASOS");
  std::string caso;
  std::string r = examina(dados, pasta ? &caso : nullptr);
  if (pasta && !caso.empty())
    std::ofstream(std::string(pasta) + "/" + std::to_string(std::hash<std::string>{}(dados)) + ".fdx",
                  std::ios::binary)
        << caso;
  return r;
}

#endif
