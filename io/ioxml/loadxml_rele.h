// Reader of a protective relay element of a case file, and the relay-class tables that the reader
// and the writer share.
#ifndef IO_IOXML_LOADXML_RELE_H
#define IO_IOXML_LOADXML_RELE_H

#include <pugixml.hpp>

class CONTAINER;
class RELE;

// One relay element into a new relay of a substation or a feeder.
void readrele(pugi::xml_node elem, CONTAINER *cnt);

// A new relay of the class named by the tag; null for a tag that names no relay class.
RELE *newrele(const char *classe, const char *nome);
// The name of the protection sub-model that `sufixo` exchanges; null for the classes without one
// (RL99, RL00, RLMF) and for unknown classes.
const char *funcaorele(const char *classe);
// True for the fixed-name measuring sub-models ("Fnc#TC", "Fnc#TP", ..., "Fnc#Disj"); every other
// direct sub-model of a relay's model is a protection sub-model.
bool submedicao(const char *nome);
// True for the classes whose protection is stored as whole model definitions (RL99, RLMF).
bool relemodelos(const char *classe);

// Longest protective-function identifier (class identifier followed by `sufixo`) that is accepted.
constexpr int MAXIDFUNCAO = 63;

#endif
