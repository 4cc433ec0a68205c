// Reader of a meter element of a case file.
#ifndef IO_IOXML_LOADXML_MEDC_H
#define IO_IOXML_LOADXML_MEDC_H

#include <pugixml.hpp>

class CONTAINER;
class DEVICE;

// One meter element into a new meter of a substation or a feeder.
void readmedc(pugi::xml_node elem, CONTAINER *cnt);
// The device and terminal a `CNX` element names; the caller sets both to none and 0 first.
void readcnxdevc(pugi::xml_node elem, CONTAINER *cnt, DEVICE **dev, int *terminal);

#endif
