#include "io/ioxml/loadxml_scada.h"

DEVICE *readscada(pugi::xml_node, CONTAINER *, const char *) { return nullptr; }
DEVICE *readcco(pugi::xml_node, CONTAINER *, const char *) { return nullptr; }
