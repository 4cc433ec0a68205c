// ANAFAS card files: import, conversion, save, read back, save again; then topology and models.
#include "fuzz/alvo.h"

VZ_ALVO(vzcaso(dados, entradas::examinaanafas))
