// Reader of a feeder element with its distribution network, and of export meters.
#ifndef IO_IOXML_LOADXML_ALIM_H
#define IO_IOXML_LOADXML_ALIM_H

#include <pugixml.hpp>

class CONTAINER;
class DEVICE;
class CCO;

// The feeder branch of readdevc: builds and fills the feeder named `nome` in the substation;
// returns it for the common tail, or null when nothing was built.
DEVICE *readalim(pugi::xml_node elem, CONTAINER *cnt, const char *nome);
// One export-meter element of a control-centre device.
void readexport(pugi::xml_node elem, CCO *cco);

#endif
