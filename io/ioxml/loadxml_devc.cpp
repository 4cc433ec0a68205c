#include "io/ioxml/loadxml_devc.h"

void readdevc(pugi::xml_node, CONTAINER *) {}
void readdevccauda(pugi::xml_node, DEVICE *, bool) {}
