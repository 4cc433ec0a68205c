// Reader of a protective relay element of a case file.
#ifndef IO_IOXML_LOADXML_RELE_H
#define IO_IOXML_LOADXML_RELE_H

#include <pugixml.hpp>

class CONTAINER;

// One relay element into a new relay of a substation or a feeder.
void readrele(pugi::xml_node elem, CONTAINER *cnt);

#endif
