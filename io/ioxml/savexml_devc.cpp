#include "io/ioxml/savexml_devc.h"

void writedevc(pugi::xml_node, DEVICE *) {}
void writedevccauda(pugi::xml_node, DEVICE *) {}
