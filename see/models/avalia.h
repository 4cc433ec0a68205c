// The entry through which parameters evaluate their expression texts in a model's context.
//
// Interim form: the full expression evaluator replaces avalia.cpp. Until then an expression is a
// product of factors separated by '*', each factor a number or the name of a parameter visible
// from the group; an unknown name raises the evaluator's symbol error.
#ifndef SEE_MODELS_AVALIA_H
#define SEE_MODELS_AVALIA_H

#include <string>

class GRP;

// Value of the text in the context of the group (null: numbers only, names read as 0).
double avaliaexpr(GRP *grp, const char *texto);

// The text as it is stored: every blank (code 32) removed.
std::string textoexpr(const char *texto);

// True when the first occurrence of nome in texto is followed by the end of the text or by one of
// ")*+,-/". Only the first occurrence counts; the character before it is not examined.
bool ocorre(const char *texto, const char *nome);

#endif
