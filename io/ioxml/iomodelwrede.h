// Writers of the elements of the blocks that tie a model to the network: the output blocks (shunt,
// series, coupling, switching and relay outputs) and the network input blocks (voltage, frequency,
// current, power and another device's model). Entries of the element table (iomodeltags.h): each
// receives the element already named with its tag and holding `id`. Most attributes are the names
// of the block's inputs or outputs, which is how the block's wiring is stored.
#ifndef IO_IOXML_IOMODELWREDE_H
#define IO_IOXML_IOMODELWREDE_H

#include <pugixml.hpp>

class BLC;

void escreveosht(pugi::xml_node elem, BLC *b);
void escreveoser(pugi::xml_node elem, BLC *b);
void escreveomut(pugi::xml_node elem, BLC *b);
void escreveolog(pugi::xml_node elem, BLC *b);
void escreveorel(pugi::xml_node elem, BLC *b);
void escrevetens(pugi::xml_node elem, BLC *b);
void escrevefreq(pugi::xml_node elem, BLC *b);
void escrevecorr(pugi::xml_node elem, BLC *b);
void escrevepote(pugi::xml_node elem, BLC *b);
void escreveextr(pugi::xml_node elem, BLC *b);

#endif
