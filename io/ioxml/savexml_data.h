// Writers of a device's model groups and of an owner's attribute data: the mirror of
// loadxml_data.h.
#ifndef IO_IOXML_SAVEXML_DATA_H
#define IO_IOXML_SAVEXML_DATA_H

#include <pugixml.hpp>

class DATA;
class DEVICE;

// One `MODEL` child per stored definition, in list order, followed by `group` and `default`.
// The active definition of a device of group "SHUNT", "SERIE", "LOGICO" or "CCO" is written from
// the installed model, so changes made since its activation are kept; every other from its stored
// document. A stored element the model reader no longer builds a model from is copied as stored;
// a definition that never held a model is left out.
void writemdl(pugi::xml_node elem, DEVICE *dev);
// A `DATA` child (also when empty) with one `INT`, `REAL`, `STR` or `DATE` per plain value, in
// list order; reals and dates with 17 significant digits.
void writedata(pugi::xml_node elem, DATA *data);

#endif
