// Case file (.fdx): entry, envelope checks and the reading passes over companies, areas,
// substations and operation centres.
#ifndef IO_IOXML_LOADXML_H
#define IO_IOXML_LOADXML_H

#include <pugixml.hpp>

#include <functional>

class SEE;
class EMPRESA;
class AREA;
class SUBEST;
class COSEE;

// The pass now running (1 to 9) and the network being read; the element readers look names up
// in it. Null outside a read.
extern int passoleitura;
extern SEE *seeleitura;

// Progress of the reads on this thread, when set: called with pass 0 once the file is parsed, then
// as each pass (1 to 9) begins and as it reaches each area, substation and line element of the
// area tree, with the element's offset in the file (-1 when unknown). Each pass walks the file in
// order, so the offset over the file's size is the part of the pass done. An exception it throws
// ends the read as a failing element's would: a caller's way to stop a read.
extern thread_local std::function<void(int passo, long long posicao)> avancoleitura;

// 0 on success, else the envelope's code (negative, or the parse error's offset).
int loadsee(const char *path, SEE *see, const char *sign);
// Reads a root element's body into the network; pass -1 runs every pass in order.
void readsee(pugi::xml_node elem, SEE *see, int pass);

// Container readers; a negative pass means the pass now running.
void readempr(pugi::xml_node elem, EMPRESA *empr, int pass);
void readarea(pugi::xml_node elem, AREA *area, int pass);
void readcos(pugi::xml_node elem, COSEE *cos, int pass);
void readsubs(pugi::xml_node elem, SUBEST *subest, int pass);

// AREA::buscasubest from the area, through a name index kept for the pass while a read runs
// (substations are all made in pass 2, so later passes look them up in constant time).
SUBEST *buscasubestleitura(AREA *topo, const char *nome);

#endif
