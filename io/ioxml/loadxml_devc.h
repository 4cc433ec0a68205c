// Reader of the device elements of a case file: common frame and tail, bus-bar sections, series,
// shunt and switching devices; feeders, SCADA units and control-centre devices go to their own
// branches.
#ifndef IO_IOXML_LOADXML_DEVC_H
#define IO_IOXML_LOADXML_DEVC_H

#include <pugixml.hpp>

class CONTAINER;
class DEVICE;

// One device element into the container (a substation, a feeder or an operation centre).
void readdevc(pugi::xml_node elem, CONTAINER *cnt);
// The common tail after a branch built the device: owner company, models (unless the branch
// read them already), attribute data and main picture.
void readdevccauda(pugi::xml_node elem, DEVICE *dev, bool lemodelos);

#endif
