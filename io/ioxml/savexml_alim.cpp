#include "io/ioxml/savexml_alim.h"

void writealim(pugi::xml_node, ALIMTDR *) {}
void writeexports(pugi::xml_node, CCO *) {}
