// Writers of the electrical state of a device element: an `STT` child (and `norm` for switching
// devices), the mirror of loadxml_estado.h. Values are written with 12 significant digits; one
// whose magnitude is below 1e-8 is written as 0.
//
// P and Q factors per device element, used alike by reader and writer: CARG, MOTR, TRFG, DSHT and
// ALIM 1 and 1; GERD -1 and -1; REAT 0 and 1; CAPC 0 and -1. A factor of 0 leaves its attribute
// out (and makes the reader ignore it).
#ifndef IO_IOXML_SAVEXML_ESTADO_H
#define IO_IOXML_SAVEXML_ESTADO_H

#include <pugixml.hpp>

class STATEbar;
class STATEsht;
class STATElog;

void writesttv(pugi::xml_node elem, STATEbar *st);
// The power the network sees (STATEsht::potencia), so admittances are saved as equivalent power.
void writesttpq(pugi::xml_node elem, STATEsht *st, double fatorp, double fatorq);
void writesit(pugi::xml_node elem, STATElog *st);

#endif
