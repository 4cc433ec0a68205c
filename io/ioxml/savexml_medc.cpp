#include "io/ioxml/savexml_medc.h"

void writemedc(pugi::xml_node, MEDIDOR *) {}
