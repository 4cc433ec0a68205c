// Writer of a feeder element with its distribution network, and of export meters.
#ifndef IO_IOXML_SAVEXML_ALIM_H
#define IO_IOXML_SAVEXML_ALIM_H

#include <pugixml.hpp>

class ALIMTDR;
class CCO;

// Fills the already appended `ALIM` element (the common tail is written by writedevc).
void writealim(pugi::xml_node elem, ALIMTDR *alim);
// Appends the export meters of a control-centre device to its element.
void writeexports(pugi::xml_node elem, CCO *cco);

#endif
