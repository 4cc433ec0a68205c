#include "io/ioxml/savexml.h"

bool savesee(const char *, SEE *, const char *) { return false; }
void writesee(pugi::xml_node, SEE *) {}
void writeempr(pugi::xml_node, EMPRESA *) {}
void writearea(pugi::xml_node, AREA *) {}
void writecos(pugi::xml_node, COSEE *) {}
void writesubs(pugi::xml_node, SUBEST *) {}
