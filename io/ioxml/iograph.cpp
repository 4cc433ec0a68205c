#include "io/ioxml/iograph.h"

pugi::xml_document libgraphs;

int openlibgraphs(const char *) { return -1; }
void closelibgraphs() { libgraphs.reset(); }
bool libgraphsaberta() { return false; }
bool readcanvas(pugi::xml_node, CANVAS *) { return true; }
bool writecanvas(pugi::xml_node, CANVAS *) { return true; }
bool readpict(pugi::xml_node, PICT **pict) { *pict = nullptr; return false; }
int writepict(pugi::xml_node, PICT *) { return 1; }
PICT *newpict(const char *) { return nullptr; }
void readcntcanvas(pugi::xml_node, CONTAINER *) {}
void readcntpict(pugi::xml_node, CONTAINER *) {}
void readdevcpict(pugi::xml_node, DEVICE *) {}
void readnopict(pugi::xml_node, NO *) {}
void writecntcanvas(pugi::xml_node, CONTAINER *) {}
void writecntpict(pugi::xml_node, CONTAINER *) {}
void writedevcpict(pugi::xml_node, DEVICE *) {}
void writenopict(pugi::xml_node, NO *) {}
