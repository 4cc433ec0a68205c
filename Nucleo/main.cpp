// Entry point. The main window is not built yet: the program says so and what it can do.
#include "utils/global.h"

#include <clocale>
#include <cstdio>

int main(int argc, char **argv)
{
  std::setlocale(LC_NUMERIC, "C");
  std::printf("Veltrazon v4.4\n");
  std::printf("A janela principal ainda nao existe nesta versao. O motor (modelo da rede, modelos\n"
              "de controle, bibliotecas, arquivo de caso, fluxo de potencia, curto-circuito, simulacao\n"
              "no tempo, eventos e importadores ANAREDE e ANAFAS) e verificado por ./test.sh.\n");
  if (argc > 1)
    std::printf("Caso pedido: %s (ainda nao pode ser aberto).\n", argv[1]);
  return 0;
}
