// Case files: read, save, read back, save again; then topology and models.
#include "fuzz/alvo.h"

VZ_ALVO(entradas::examinacaso(dados))
