#include "io/ioxml/loadxml_alim.h"

DEVICE *readalim(pugi::xml_node, CONTAINER *, const char *) { return nullptr; }
void readexport(pugi::xml_node, CCO *) {}
