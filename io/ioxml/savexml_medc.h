// Writer of a meter element of a case file.
#ifndef IO_IOXML_SAVEXML_MEDC_H
#define IO_IOXML_SAVEXML_MEDC_H

#include <pugixml.hpp>

class MEDIDOR;

// Appends one meter element to the `MEDC` element.
void writemedc(pugi::xml_node parent, MEDIDOR *medidor);

#endif
