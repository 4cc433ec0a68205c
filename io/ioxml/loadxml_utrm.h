// Reader of a remote terminal unit element of a case file.
#ifndef IO_IOXML_LOADXML_UTRM_H
#define IO_IOXML_LOADXML_UTRM_H

#include <pugixml.hpp>

class SUBEST;

// One `UTRM` element into a new remote unit of the substation.
void readutrm(pugi::xml_node elem, SUBEST *subest);

#endif
