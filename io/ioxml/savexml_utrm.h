// Writer of a remote terminal unit element of a case file.
#ifndef IO_IOXML_SAVEXML_UTRM_H
#define IO_IOXML_SAVEXML_UTRM_H

#include <pugixml.hpp>

class RTU;

// Appends one `UTRM` element to the `SUBS` element.
void writeutrm(pugi::xml_node subs, RTU *rtu);

#endif
