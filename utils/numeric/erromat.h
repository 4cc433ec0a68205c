// Error reporter of the sparse vectors, matrices and linear systems: a numeric code of one of three
// tables becomes a Portuguese text, thrown as EXCEPTION.
#ifndef UTILS_NUMERIC_ERROMAT_H
#define UTILS_NUMERIC_ERROMAT_H

#include <string>

// Tables of erromat.
enum { ERRVET = 1, ERRMAT = 2, ERRSIS = 3 };

// Text of a code: the table's text (code 0 gives "Erro nao Registrado", an unknown code an empty
// text) followed by ": [lin=..., col=...]", ": [lin=...]" or ": [col=...]" for the non-zero
// indices; at most 127 characters.
std::string textoerromat(int familia, int codigo, unsigned lin, unsigned col);

// Throws EXCEPTION with textoerromat's text.
[[noreturn]] void erromat(int familia, int codigo, unsigned lin = 0, unsigned col = 0);

#endif
