// Events files, in plain and in group mode, read back after writing.
#include "fuzz/alvo.h"

VZ_ALVO(entradas::examinaeventos(dados))
