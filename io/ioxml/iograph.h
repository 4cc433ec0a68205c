// Graphic-symbol library and the drawing elements of a case file: canvases with their layers,
// pictures with their drawing commands, and the wrappers that read and write the canvas and
// picture of a container, a device or a node.
#ifndef IO_IOXML_IOGRAPH_H
#define IO_IOXML_IOGRAPH_H

#include <memory>
#include <pugixml.hpp>

class CANVAS;
class PICT;
class CONTAINER;
class DEVICE;
class NO;

// The symbol library's tree; empty until openlibgraphs succeeds. guardalibgraphs puts the tree
// away as its text and the next call parses the text again. The handle keeps the tree it gives
// alive, so readers on other threads are never left with freed nodes.
std::shared_ptr<const pugi::xml_document> libgraphs();
// Writes the library's tree as text and frees it until its next read; for when no picture is
// being made for a while (an analysis's data activated).
void guardalibgraphs();

int openlibgraphs(const char *path);
void closelibgraphs();
// True while a symbol library is open (a case file needs one to be read).
bool libgraphsaberta();

bool readcanvas(pugi::xml_node elem, CANVAS *cnv);
bool writecanvas(pugi::xml_node elem, CANVAS *cnv);
// On true *pict holds a new picture the caller owns; on false it stays null.
bool readpict(pugi::xml_node elem, PICT **pict);
int writepict(pugi::xml_node elem, PICT *pict);
// A new picture from the library symbol of that id; null when there is none.
PICT *newpict(const char *id);

// The texts of the drawing attributes and their codes. A text not in a table reads as 0; a code
// not in a table writes as "DEFAULT".
int codcoords(const char *txt);
const char *txtcoords(int cod);
int codlinha(const char *txt);
const char *txtlinha(int cod);
int codfundo(const char *txt);
const char *txtfundo(int cod);
int codfonte(const char *txt);
const char *txtfonte(int cod);
int codestilo(const char *txt);
const char *txtestilo(int cod);

void readcntcanvas(pugi::xml_node elem, CONTAINER *cnt);
void readcntpict(pugi::xml_node elem, CONTAINER *cnt);
void readdevcpict(pugi::xml_node elem, DEVICE *dev);
void readnopict(pugi::xml_node elem, NO *no);
void writecntcanvas(pugi::xml_node elem, CONTAINER *cnt);
void writecntpict(pugi::xml_node elem, CONTAINER *cnt);
void writedevcpict(pugi::xml_node elem, DEVICE *dev);
void writenopict(pugi::xml_node elem, NO *no);

#endif
