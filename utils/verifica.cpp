/*
 * Reports a failed check on stderr, then ends the process by abort.
 */
#include "utils/verifica.h"

#include <cstdio>
#include <cstdlib>

void falhaverifica(const char *expr, const char *arquivo, int linha)
{
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, arquivo, linha);
  std::fflush(stderr);
  std::abort();
}
