#include "io/ioxml/loadxml_utrm.h"

void readutrm(pugi::xml_node, SUBEST *) {}
