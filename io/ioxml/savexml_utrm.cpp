#include "io/ioxml/savexml_utrm.h"

void writeutrm(pugi::xml_node, RTU *) {}
