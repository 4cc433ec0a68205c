// Loading of an XML file (a library, a case, an events file) into a document.
#ifndef IO_IOXML_CARREGAXML_H
#define IO_IOXML_CARREGAXML_H

#include <pugixml.hpp>

#include <cstddef>

// Loads the file into doc. 0 on success; -1 not found, -2 input/output error, -3 out of memory,
// else the parse error's offset (at least 1). A failed load leaves the document empty: what was
// parsed before an error is not to be read.
// The document of a large file takes its memory from a few regions of its own, which the kernel
// may back with huge pages, each given back once the document frees every block in it.
int carregaxml(pugi::xml_document &doc, const char *path);
// The regions still held by documents that carregaxml parsed.
size_t regioesxml();

#endif
