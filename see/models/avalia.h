// The entry through which parameters evaluate their expression texts in a model's context (the
// evaluator itself is see/models/solver.h).
#ifndef SEE_MODELS_AVALIA_H
#define SEE_MODELS_AVALIA_H

#include "see/models/solver.h"

#include <string>

class GRP;

// Value of the text in the context of the group (GRPSOLVER); with no group, numbers and
// constants only, names read as 0. Errors as erroexpr.
double avaliaexpr(GRP *grp, const char *texto);

// The text as it is stored: every blank (code 32) removed.
std::string textoexpr(const char *texto);

#endif
