// Case file (.fdx) writer: envelope, companies, areas, substations and operation centres.
#ifndef IO_IOXML_SAVEXML_H
#define IO_IOXML_SAVEXML_H

#include <pugixml.hpp>

class SEE;
class EMPRESA;
class AREA;
class SUBEST;
class COSEE;

// True when the whole file was written; a failed save leaves any previous file unchanged.
bool savesee(const char *path, SEE *see, const char *sign);
// Appends the network's body under the element.
void writesee(pugi::xml_node elem, SEE *see);

void writeempr(pugi::xml_node elem, EMPRESA *empr);
void writearea(pugi::xml_node elem, AREA *area);
void writecos(pugi::xml_node elem, COSEE *cos);
void writesubs(pugi::xml_node elem, SUBEST *subest);

#endif
