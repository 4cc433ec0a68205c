#include "io/ioxml/savexml_rele.h"

void writerele(pugi::xml_node, RELE *) {}
