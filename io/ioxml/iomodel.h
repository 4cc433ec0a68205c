// The model factory and the reader and writer of one model element.
//
// So far only the element's envelope is handled: the writer writes the identifier, the form and
// the tag of a model; the reader builds a bare model from them. Built-in models and the model
// library are not known yet: the factory finds nothing and no identifier is built in.
#ifndef IO_IOXML_IOMODEL_H
#define IO_IOXML_IOMODEL_H

#include <pugixml.hpp>

class MODEL;

// A new model for the identifier, owned by the caller; null when there is none.
MODEL *newmodel(const char *id);
// -1 a built-in identifier, 1 an identifier of the model library, 0 otherwise.
int isbuiltinmodel(const char *id);
// Writes the model (never null) into an element the caller appended and named. True.
bool writemodel(pugi::xml_node elem, MODEL *m, int force);
// A new model read from a model element, owned by the caller; null when the element gives none.
MODEL *readmodel(pugi::xml_node elem);

#endif
