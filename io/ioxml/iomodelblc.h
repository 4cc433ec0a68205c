// What the readers of block elements share: attribute texts, the `stt` order, port renaming, the
// text of a child node, and handing a block to its model.
//
// A block element describes its block by names only: the block is wired to the rest of the model
// when it is added (link 1), so the order of the elements never decides the wiring. Parameters
// are expressions evaluated in the model, so they are set only after the block has joined it.
// Until then the block is held by a std::unique_ptr: from `junta` on the model owns it, and an
// error of the wiring or of a setter leaves it there.
#ifndef IO_IOXML_IOMODELBLC_H
#define IO_IOXML_IOMODELBLC_H

#include "see/models/models.h"

#include <pugixml.hpp>

#include "utils/verifica.h"

#include <cstring>
#include <memory>

// The attribute's text; the empty text when it is missing.
const char *atrib(pugi::xml_node e, const char *nome);

// The leading decimal integer of a text (blanks skipped, optional sign, digits up to the first
// other character; 0 without digits), bounded to +-(INT_MAX/2) so that the ordering of the
// model's unknowns never overflows on a foolish order number.
int ordemtexto(const char *texto);

// False for exactly "NO" (a plain output); true otherwise, with the order of the text.
bool ordemstt(const char *texto, int *ordem);

// Output i becomes an algebraic unknown when `stt` asks for it (the name it has already).
void aplicastt(BLC *b, int i, const char *stt);

// Renames the port when the text is not empty.
void renomeia(VARS *v, const char *texto);

// Text content of a child node: the first text inside it, the empty text when it holds none (a
// text node directly inside the element holds none).
const char *textofilho(pugi::xml_node n);

// Integer attribute read as its leading decimal integer, saturated to the int range; 0 when
// missing.
int atribint(pugi::xml_node e, const char *nome);
// Real attribute, independent of the locale; 0 when missing or not a number.
double atribreal(pugi::xml_node e, const char *nome);

// Raises the error of a parameter that the block would divide by, with block and model named.
[[noreturn]] void divisornulo(const BLC *b, const char *qual);

// Child list: every child node in document order, whatever its name, names one input by its text;
// the first renames input 1 when its text is not empty, every later one is passed to
// mais(text, child), which adds an input, an empty name included.
template <class MAIS> void lelista(pugi::xml_node elem, BLC *b, MAIS mais)
{
  bool primeiro = true;
  for (pugi::xml_node c : elem.children()) {
    if (primeiro)
      renomeia(b->inp(1), textofilho(c));
    else
      mais(textofilho(c), c);
    primeiro = false;
  }
}

// Constructor of a block from its name, for the tables of tags.
typedef BLC *(*CRIABLC)(const char *id);
template <class B> BLC *cria(const char *id)
{
  return new B(id);
}

// The row of the element's tag in a family's table. The element table sends a reader only the
// tags of its family, so a miss is a programming error.
template <class T, int N> const T *linhatag(const T (&tabela)[N], pugi::xml_node elem)
{
  for (const T &t : tabela)
    if (std::strcmp(t.tag, elem.name()) == 0)
      return &t;
  VERIFICA(!"element sent to a reader that does not read it");
  return nullptr;
}

// Adds the block to the model with wiring by name; the model owns it from here on.
template <class B> B *junta(MODEL *m, std::unique_ptr<B> &b)
{
  B *p = b.release();
  m->addblc(p, 1);
  return p;
}

#endif
