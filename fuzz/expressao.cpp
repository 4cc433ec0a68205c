// Expression texts of the control models.
#include "fuzz/alvo.h"

VZ_ALVO(entradas::examinaexpressao(dados))
