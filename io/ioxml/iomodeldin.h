// Reader of the dynamic block elements of a model (INTG, DERV, LAG, WSHT, LDLG, BLC2): an entry
// of the element table (iomodeltags.h) for each of these tags.
#ifndef IO_IOXML_IOMODELDIN_H
#define IO_IOXML_IOMODELDIN_H

#include <pugixml.hpp>

class MODEL;

// `stt` numbers the block's state variable (never makes a new unknown); `out` names output 1 and,
// prefixed with "z" or "x", the second output of WSHT, LDLG and BLC2. Parameters are set after
// the block has joined the model.
void ledin(pugi::xml_node elem, MODEL *m);

#endif
