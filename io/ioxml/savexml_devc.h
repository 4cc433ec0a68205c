// Writer of the device elements of a case file.
#ifndef IO_IOXML_SAVEXML_DEVC_H
#define IO_IOXML_SAVEXML_DEVC_H

#include <pugixml.hpp>

class DEVICE;

// Appends the device's element under the container's element; kinds without one write nothing.
void writedevc(pugi::xml_node elem, DEVICE *dev);
// The common tail of a device element already filled by its branch.
void writedevccauda(pugi::xml_node elem, DEVICE *dev);

#endif
