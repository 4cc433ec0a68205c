// Reader of SCADA units and control-centre devices of an operation centre.
#ifndef IO_IOXML_LOADXML_SCADA_H
#define IO_IOXML_LOADXML_SCADA_H

#include <pugixml.hpp>

class CONTAINER;
class DEVICE;

// The SCADA and CCO branches of readdevc; each returns the device built, for the common tail.
DEVICE *readscada(pugi::xml_node elem, CONTAINER *cnt, const char *nome);
DEVICE *readcco(pugi::xml_node elem, CONTAINER *cnt, const char *nome);

#endif
