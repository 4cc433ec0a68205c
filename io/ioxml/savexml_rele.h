// Writer of a protective relay element of a case file.
#ifndef IO_IOXML_SAVEXML_RELE_H
#define IO_IOXML_SAVEXML_RELE_H

#include <pugixml.hpp>

class RELE;

// Appends the relay's element to the `PROT` element.
void writerele(pugi::xml_node parent, RELE *rele);

#endif
