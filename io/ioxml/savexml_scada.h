// Writer of SCADA units and control-centre devices of an operation centre.
#ifndef IO_IOXML_SAVEXML_SCADA_H
#define IO_IOXML_SAVEXML_SCADA_H

#include <pugixml.hpp>

class SCADA;
class CCO;

// Fill the already appended element (the common tail is written by writedevc).
void writescada(pugi::xml_node elem, SCADA *scada);
void writecco(pugi::xml_node elem, CCO *cco);

#endif
