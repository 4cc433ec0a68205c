#include "Nucleo/Aplicativos/Umodal.h"

double TempoCronometro(const APPS::timer &cronometro, int k)
{
  return static_cast<double>(cronometro.total(k));
}
