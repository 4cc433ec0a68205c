#include "io/ioxml/loadxml_medc.h"

void readmedc(pugi::xml_node, CONTAINER *) {}
void readcnxdevc(pugi::xml_node, CONTAINER *, DEVICE **, int *) {}
