// The element kinds of a model defined in place: one entry per element name, in the order in which
// the reader tests them, each with the operations that read and write that element.
//
// The block families (outputs, inputs, arithmetic, transcendental, complex, sequence, expression,
// dynamic, non-linear, logic, delay, integrator and timing, message, communication) have their
// readers in io/ioxml/ units of their own; a family plugs in by naming its functions in the table
// of iomodeltags.cpp. An entry without a reader is treated as an element name nobody uses, so the
// reader reports it until its family is built.
#ifndef IO_IOXML_IOMODELTAGS_H
#define IO_IOXML_IOMODELTAGS_H

#include <pugixml.hpp>

class BLC;
class MODEL;

// Reads one child element of a model defined in place and adds what it builds to the model.
typedef void (*LEELEM)(pugi::xml_node elem, MODEL *m);
// Writes the attributes and children of a block's element after its `id` (the writer has appended
// the element and given it `id` and the entry's tag).
typedef void (*ESCREVEELEM)(pugi::xml_node elem, BLC *b);
// Terminal of an input block as a library reference's `TRM` gives it (0 when missing); the block's
// kind decides which values it takes.
typedef void (*TERMELEM)(BLC *b, int term);
// Source device and channel of a model input block, from `CNX` (both texts never null).
typedef void (*CNXELEM)(BLC *b, const char *devc, const char *chn);

struct ELEMMDL {
  const char *tag;    // element name, compared exactly
  const char *classe; // BLC::classe of the block the element stores; null for non-block elements
  LEELEM le;
  ESCREVEELEM escreve;
  TERMELEM term; // input blocks whose terminal a library reference may choose
  CNXELEM cnx;   // input blocks that read another device's model
};

// The entry of an element name; null when the name is not an element of a model. The entry may be
// changed (a family installing its functions, a test its fixtures) only while no reader runs.
ELEMMDL *elemmdl(const char *tag);
// The entry whose block class is the given one; null when none.
ELEMMDL *elemclasse(const char *classe);
// Entries 1 to nelemmdl() in the reader's order.
int nelemmdl();
ELEMMDL *elemmdl(int i);

#endif
