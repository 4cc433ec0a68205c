// Loading of an XML file (a library, a case, an events file) into a document.
#ifndef IO_IOXML_CARREGAXML_H
#define IO_IOXML_CARREGAXML_H

#include <pugixml.hpp>

// Loads the file into doc. 0 on success; -1 not found, -2 input/output error, -3 out of memory,
// else the parse error's offset (at least 1). A failed load leaves the document empty: what was
// parsed before an error is not to be read.
int carregaxml(pugi::xml_document &doc, const char *path);

#endif
