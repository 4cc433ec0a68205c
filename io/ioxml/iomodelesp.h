// Readers of the special block elements of a model: messages, initial conditions and the
// communication port blocks. Entries of the element table (iomodeltags.h).
#ifndef IO_IOXML_IOMODELESP_H
#define IO_IOXML_IOMODELESP_H

#include <pugixml.hpp>

class MODEL;

// INFO: messages from `ADD` children (value `stt`, text), switched on only by a given `on`.
void leinfo(pugi::xml_node elem, MODEL *m);
// CINI: target `vars`, initial expression (`cis` over `expr`), reset expression `cfs`, flag
// `fix`; nothing is evaluated while reading.
void lecini(pugi::xml_node elem, MODEL *m);
// ICOMM and OCOMM: one signal per child, the port object chosen by `port` ("USB" the process-wide
// USB port, anything else none), the address `addr` always set.
void lecomm(pugi::xml_node elem, MODEL *m);

#endif
