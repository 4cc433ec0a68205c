/*
 * Checks that an EXCEPTION owns its text through throwing and copying, and that errofatal exits
 * with code 1 after reporting to the hook or, without one, to standard output.
 */
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

TEST(EXCEPTION, GuardaSuaPropriaCopiaDoTexto)
{
  try {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Erro na barra %d", 7);
    EXCEPTION e(buf);
    // An exception that merely kept the pointer would now show x's.
    std::memset(buf, 'x', sizeof buf - 1);
    throw e;
  } catch (EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Erro na barra 7");
    EXCEPTION copia(e);
    EXPECT_STREQ(copia.msg(), "Erro na barra 7");
  }
}

static int chamadas = 0;
static void gancho(int codigo, const char *texto, const char *extra)
{
  ++chamadas;
  // The hook runs in the death test's child process, so the count reaches the parent only through
  // this output.
  std::fprintf(stderr, "gancho[%d|%s|%s|%d]", codigo, texto, extra, chamadas);
}

TEST(ErroFatalDeathTest, ComGanchoChamaUmaVezESai)
{
  notificafatal = gancho;
  EXPECT_EXIT(errofatal("dados ruins"), testing::ExitedWithCode(1),
              "^gancho\\[0\\|dados ruins\\|\\|1\\]$");
  notificafatal = nullptr;
}

TEST(ErroFatalDeathTest, TextoExatoNaSaidaPadrao)
{
  notificafatal = nullptr;
  // Run in the child with stdout redirected to stderr so the death test can match it.
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(fileno(stderr), fileno(stdout));
        errofatal("falhou");
      },
      testing::ExitedWithCode(1), "^\nERRO: falhou\n\n$");
}
