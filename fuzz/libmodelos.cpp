// Model libraries: open, make and write every model.
#include "fuzz/alvo.h"

VZ_ALVO(entradas::examinalibmodelos(dados, VZ_SOURCE_DIR))
