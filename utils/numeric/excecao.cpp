/*
 * Delivers one last message, then ends the process.
 */
#include "utils/numeric/excecao.h"

#include "utils/global.h"

#include <cstdlib>
#include <iostream>

void errofatal(const char *texto)
{
  if (!texto)
    texto = "";
  if (notificafatal) {
    notificafatal(0, texto, "");
  } else {
    std::cout << std::endl;
    std::cout << "ERRO: " << texto << std::endl;
    std::cout << std::endl;
  }
  // No stack unwinding happens here, so callers' local objects are not destroyed.
  std::exit(1);
}
