#include "io/ioxml/loadxml_rele.h"

void readrele(pugi::xml_node, CONTAINER *) {}
