#include "io/ioxml/loadxml.h"

int passoleitura = 0;
SEE *seeleitura = nullptr;

int loadsee(const char *, SEE *, const char *) { return -9; }
void readsee(pugi::xml_node, SEE *, int) {}
void readempr(pugi::xml_node, EMPRESA *, int) {}
void readarea(pugi::xml_node, AREA *, int) {}
void readcos(pugi::xml_node, COSEE *, int) {}
void readsubs(pugi::xml_node, SUBEST *, int) {}
