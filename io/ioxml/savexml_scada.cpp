#include "io/ioxml/savexml_scada.h"

void writescada(pugi::xml_node, SCADA *) {}
void writecco(pugi::xml_node, CCO *) {}
