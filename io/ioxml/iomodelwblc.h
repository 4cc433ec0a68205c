// Writers of the block elements of a model defined in place: arithmetic, transcendental, complex,
// sequence and expression blocks, dynamic blocks, limiters, selector, extremes, comparisons and
// gates, delay, step, curves, integrator, hold and timing blocks, messages, initial conditions and
// communication ports. Entries of the element table (iomodeltags.h): each receives the element
// already named with its tag and holding `id`, and adds what the reader of that tag takes back.
#ifndef IO_IOXML_IOMODELWBLC_H
#define IO_IOXML_IOMODELWBLC_H

#include <pugixml.hpp>

class BLC;

// Blocks of one or two inputs named by attributes: DIVS .. SIGM.
void escrevefuncao(pugi::xml_node elem, BLC *b);
void escrevesomd(pugi::xml_node elem, BLC *b);
void escrevemult(pugi::xml_node elem, BLC *b);
void escrevefcn(pugi::xml_node elem, BLC *b);
// Multi-output blocks whose ports are child elements of fixed tags: DQ-C .. SEQF.
void escreveportas(pugi::xml_node elem, BLC *b);
// INTG, DERV, LAG, WSHT, LDLG, BLC2.
void escrevedin(pugi::xml_node elem, BLC *b);
// LIMT and DEAD.
void escrevelimite(pugi::xml_node elem, BLC *b);
void escreveselect(pugi::xml_node elem, BLC *b);
// MAXM and MINM.
void escreveextremo(pugi::xml_node elem, BLC *b);
// EQ .. FFLOP.
void escrevelogico(pugi::xml_node elem, BLC *b);
void escrevedelay(pugi::xml_node elem, BLC *b);
void escrevestep(pugi::xml_node elem, BLC *b);
// CURV and PTOS.
void escrevepontos(pugi::xml_node elem, BLC *b);
// zINT, SHOLD, THOLD, CONS, TEMPO, TEMPRZ, DISC, THER, DERIV2.
void escrevetempo(pugi::xml_node elem, BLC *b);
void escreveinfo(pugi::xml_node elem, BLC *b);
void escrevecini(pugi::xml_node elem, BLC *b);
// ICOMM and OCOMM.
void escrevecomm(pugi::xml_node elem, BLC *b);

#endif
