// Readers of the non-linear block elements of a model: limiters, selector, extremes, comparisons
// and gates, delay, step, curves, and the integrator, hold and timing blocks. Entries of the
// element table (iomodeltags.h); each reads the element whose name selected it. None reads
// `stt`: these outputs never become unknowns when read.
#ifndef IO_IOXML_IOMODELNLIN_H
#define IO_IOXML_IOMODELNLIN_H

#include <pugixml.hpp>

class MODEL;

// LIMT and DEAD: each limit as a value (attribute, set only when given) and/or as a signal
// (child element naming input 2 or 3).
void lelimite(pugi::xml_node elem, MODEL *m);
// SLCT: the comparison code from `comp`, the threshold only when given.
void leselect(pugi::xml_node elem, MODEL *m);
// MAXM and MINM: inputs from the child list.
void leextremo(pugi::xml_node elem, MODEL *m);
// EQ, NE, GT, GE, LT, LE, OR, AND, XOR, NOT, FFLOP. OR, AND and XOR take their inputs from `ADD`
// children unless both `op1` and `op2` are given.
void lelogico(pugi::xml_node elem, MODEL *m);
// DELA: kind from the first character of `tipo`, sample capacity `buffer`, delay `To`.
void ledelay(pugi::xml_node elem, MODEL *m);
// STEP: gain `K` from time `T` on.
void lestep(pugi::xml_node elem, MODEL *m);
// CURV and PTOS: one point from every child.
void lepontos(pugi::xml_node elem, MODEL *m);
// zINT, SHOLD, THOLD, CONS, TEMPO, TEMPRZ, DISC, THER, DERIV2: ports named by attributes at fixed
// positions, every parameter set (the empty text giving 0).
void letempo(pugi::xml_node elem, MODEL *m);

#endif
