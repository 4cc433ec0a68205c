// Readers of the elements of a model defined in place that tie the model to the network: the
// output elements (OSHT, OSER, OMUT, OLOG, OREL), one of which drives the model's device, and the
// network input elements (TENS, FREQ, CORR, POTE, EXTR).
//
// These elements carry signal names, never values. The element's own attributes choose the
// block's representation and kinds; each renaming attribute names the block's port at one fixed
// position when its text is not empty (an empty or missing one keeps the class's name). The block
// is then handed to MODEL::addblc with wiring by name, so an output block read later replaces an
// earlier one as the model's output block. The readers validate nothing and throw nothing of their
// own; the wiring's connection error passes through.
#ifndef IO_IOXML_IOMODELREDE_H
#define IO_IOXML_IOMODELREDE_H

#include <pugixml.hpp>

class BLC;
class MODEL;

// Output elements.
void leosht(pugi::xml_node elem, MODEL *m);
void leoser(pugi::xml_node elem, MODEL *m);
void leomut(pugi::xml_node elem, MODEL *m);
void leolog(pugi::xml_node elem, MODEL *m);
void leorel(pugi::xml_node elem, MODEL *m);

// Network input elements.
void letens(pugi::xml_node elem, MODEL *m);
void lefreq(pugi::xml_node elem, MODEL *m);
void lecorr(pugi::xml_node elem, MODEL *m);
void lepote(pugi::xml_node elem, MODEL *m);
void leextr(pugi::xml_node elem, MODEL *m);

// Terminal chosen by a library reference's TRM (0 when not given). Voltage and frequency inputs
// take only 1 or 2 (and rebind); current and power inputs keep any terminal but 0 for their
// binding. A block of another class is left alone.
void termtens(BLC *b, int term);
void termfreq(BLC *b, int term);
void termdevc(BLC *b, int term);
// Source device and channel of a model input (iMODEL) chosen by a library reference's CNX: the
// device name is kept whole and the variable takes the channel's name, empty included.
void cnxextr(BLC *b, const char *devc, const char *chn);

#endif
