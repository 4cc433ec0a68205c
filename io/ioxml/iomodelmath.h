// Readers of the memoryless block elements of a model: arithmetic, transcendental, complex and
// rotating-frame, phase-sequence and expression blocks. Entries of the element table
// (iomodeltags.h); each reads the element whose name selected it.
#ifndef IO_IOXML_IOMODELMATH_H
#define IO_IOXML_IOMODELMATH_H

#include <pugixml.hpp>

class MODEL;

// Blocks of one or two inputs named by attributes, with at most one parameter: DIVS, GANH, NEGV,
// ABSL, INVS, SQR, SQRT, MOD, MOD2, SENO, COSS, TANG, ASEN, ACOS, ATAN, ATAN2, EXPN, POW, LOGT,
// SIGM.
void lefuncao(pugi::xml_node elem, MODEL *m);
// Summer and multiplier: inputs from the child list (the summer's with their signs `sgnl`).
void lesomd(pugi::xml_node elem, MODEL *m);
void lemult(pugi::xml_node elem, MODEL *m);
// Expression block: the expression `exprs`, inputs from the child list.
void lefcn(pugi::xml_node elem, MODEL *m);
// Multi-output blocks whose ports are named by child elements of fixed tags: DQ-C, C-DQ, CMUL,
// CDIV, POLR, RETP, FASS, SEQF.
void leportas(pugi::xml_node elem, MODEL *m);

#endif
