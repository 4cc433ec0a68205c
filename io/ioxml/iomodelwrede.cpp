/*
 * Stores network-facing blocks as XML by writing the names on their inputs and outputs under fixed
 * attribute names. Each public writer first narrows the generic block to its concrete class, then
 * adds mode attributes and names to the element it was given. Large input lists are split into
 * child elements, and the starting numbers passed to the helpers must tile the block's inputs
 * without gap or overlap. The helpers share only constant tables, so the block's own port
 * numbering is what fixes the layout.
 */
#include "io/ioxml/iomodelwrede.h"

#include "io/ioxml/iomodelw.h"
#include "see/models/grpio.h"
#include "utils/verifica.h"

#include <cstdio>
#include <cstring>

namespace
{

template <class B> B *como(BLC *b)
{
  // A block of another class gives null here, so the check must precede any use of the pointer.
  B *p = dynamic_cast<B *>(b);
  VERIFICA(p);
  return p;
}

// Attribute names of a child element naming consecutive inputs; null ends the list.
typedef const char *const NOMES[7];

// The order of names is the order of input numbers. Unfilled entries are null, and with seven
// slots even a six-name list keeps its terminator.
const NOMES INJ1F = {"INJre", "INJim"};
const NOMES SHT1F = {"INJre", "INJim", "G", "B"};
const NOMES SER1F = {"G", "B"};
const NOMES INJ3F = {"INJare", "INJaim", "INJbre", "INJbim", "INJcre", "INJcim"};
const NOMES LINHA[3] = {
    {"Gaa", "Baa", "Gab", "Bab", "Gac", "Bac"},
    {"Gba", "Bba", "Gbb", "Bbb", "Gbc", "Bbc"},
    {"Gca", "Bca", "Gcb", "Bcb", "Gcc", "Bcc"},
};

// A child whose attributes name inputs from `primeira` on.
void filho(pugi::xml_node elem, const char *tag, const NOMES &atribs, BLC *b, int primeira)
{
  pugi::xml_node c = elem.append_child(tag);
  for (int i = 0; atribs[i]; ++i)
    escrevenome(c, atribs[i], b->inp(primeira + i));
}

// The three row children of a phase matrix (`prefixo` followed by a, b, c) from `primeira` on.
void matriz(pugi::xml_node elem, const char *prefixo, BLC *b, int primeira)
{
  static const char fases[] = "abc";
  for (int r = 0; r < 3; ++r) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "%s%c", prefixo, fases[r]);
    // Each row takes six inputs, a real and imaginary pair per phase: starting at 7, the rows
    // begin at 7, 13 and 19 and the matrix ends at 24.
    filho(elem, tag, LINHA[r], b, primeira + 6 * r);
  }
}

const char *potencia(int k)
{
  // Anything other than 2 yields CORRENTE, so callers filter the value first.
  return k == 2 ? "POTENCIA" : "CORRENTE";
}

// `itype` (shunt and series only) and `otype`, each only for the values the reader knows.
void tipos(pugi::xml_node elem, int tipo, int modo)
{
  if (tipo == 1 || tipo == 2)
    escreveatrib(elem, "itype", potencia(tipo));
  if (modo == 1 || modo == 2)
    escreveatrib(elem, "otype", potencia(modo));
}

void otype(pugi::xml_node elem, int modo)
{
  // Zero matches neither accepted type, so itype is left out.
  tipos(elem, 0, modo);
}

// Names of outputs 1 and 2, then 3 to 6 for the representations with three components.
void saidas(pugi::xml_node elem, BLC *b, int model)
{
  static const char *const nomes[] = {"out1", "out2", "out3", "out4", "out5", "out6"};
  // Models 2 and 3 ask for six names, others for two; the loop also stops at the block's own
  // output count.
  int n = (model == 2 || model == 3) ? 6 : 2;
  for (int i = 0; i < n && i < b->nout(); ++i)
    escrevenome(elem, nomes[i], b->out(i + 1));
}

void termo(pugi::xml_node elem, int term)
{
  elem.append_attribute("term").set_value((unsigned)term);
}

} // namespace

void escreveosht(pugi::xml_node elem, BLC *b)
{
  oSHUNT *o = como<oSHUNT>(b);
  tipos(elem, o->tipo(), o->modo());
  // Any other model value writes neither mdl nor children.
  if (o->model3ph() == 1) {
    escreveatrib(elem, "mdl", "1");
    filho(elem, "SHT", SHT1F, o, 1);
  } else if (o->model3ph() == 3) {
    escreveatrib(elem, "mdl", "3");
    filho(elem, "INJ", INJ3F, o, 1);
    // INJ holds inputs 1 to 6, so the matrix covers 7 to 24.
    matriz(elem, "SHT", o, 7);
  }
}

void escreveoser(pugi::xml_node elem, BLC *b)
{
  oSERIE *o = como<oSERIE>(b);
  tipos(elem, o->tipo(), o->modo());
  escreveatrib(elem, "unilat", o->flag() ? "S" : "N");
  if (o->model3ph() == 1) {
    escreveatrib(elem, "mdl", "1");
    // Ten inputs in all: SER 1 to 2, SHT1 3 to 6, SHT2 7 to 10.
    filho(elem, "SER", SER1F, o, 1);
    filho(elem, "SHT1", SHT1F, o, 3);
    filho(elem, "SHT2", SHT1F, o, 7);
  } else if (o->model3ph() == 3) {
    escreveatrib(elem, "mdl", "3");
    // Matrices take 18 inputs and injections 6: SER 1 to 18, INJ1 19 to 24, SHT1 25 to 42, INJ2 43
    // to 48, SHT2 49 to 66.
    matriz(elem, "SER", o, 1);
    filho(elem, "INJ1", INJ3F, o, 19);
    matriz(elem, "SHT1", o, 25);
    filho(elem, "INJ2", INJ3F, o, 43);
    matriz(elem, "SHT2", o, 49);
  }
}

void escreveomut(pugi::xml_node elem, BLC *b)
{
  oMUTUA *o = como<oMUTUA>(b);
  otype(elem, o->modo());
  if (o->model3ph() == 1) {
    escreveatrib(elem, "mdl", "1");
    filho(elem, "SER", SER1F, o, 1);
  } else if (o->model3ph() == 3) {
    escreveatrib(elem, "mdl", "3");
    matriz(elem, "SER", o, 1);
  }
}

void escreveolog(pugi::xml_node elem, BLC *b)
{
  oLOGICO *o = como<oLOGICO>(b);
  escrevenome(elem, "inpt", o->inp(1));
  // The close command is stored too, under the name the relay output gives its own.
  escrevenome(elem, "close", o->inp(2));
}

void escreveorel(pugi::xml_node elem, BLC *b)
{
  oRELE *o = como<oRELE>(b);
  escrevenome(elem, "trip", o->inp(1));
  escrevenome(elem, "close", o->inp(2));
  escrevenome(elem, "tempz", o->inp(3));
}

void escrevetens(pugi::xml_node elem, BLC *b)
{
  iTENS *t = como<iTENS>(b);
  if (t->formav() == 1 || t->formav() == 2)
    escreveatrib(elem, "type", t->formav() == 2 ? "POLAR" : "RETANG");
  termo(elem, t->terminal());
  // Written whatever its value, unlike the output blocks, which write mdl only for 1 and 3.
  elem.append_attribute("mdl").set_value((unsigned)t->model3ph());
  saidas(elem, t, t->model3ph());
}

void escrevefreq(pugi::xml_node elem, BLC *b)
{
  iFREQ *f = como<iFREQ>(b);
  if (f->tipo() == 'S' || f->tipo() == 'B')
    escreveatrib(elem, "type", f->tipo() == 'S' ? "S" : "B");
  termo(elem, f->terminal());
  escrevenome(elem, "out", f->out(1));
}

void escrevecorr(pugi::xml_node elem, BLC *b)
{
  iCORR *c = como<iCORR>(b);
  termo(elem, c->terminal());
  elem.append_attribute("mdl").set_value((unsigned)c->model3ph());
  saidas(elem, c, c->model3ph());
}

void escrevepote(pugi::xml_node elem, BLC *b)
{
  iPOTE *p = como<iPOTE>(b);
  termo(elem, p->terminal());
  // The fixed model 1 limits the names to out1 and out2.
  saidas(elem, p, 1);
}

void escreveextr(pugi::xml_node elem, BLC *b)
{
  iMODEL *e = como<iMODEL>(b);
  escrevenome(elem, "out", e->out(1));
  escrevenome(elem, "key", e->out(2));
  // This exact text marks a block tied to no device; DEVC is then omitted.
  if (std::strcmp(e->nomedevice(), "NO DEVICE") != 0) {
    pugi::xml_node d = elem.append_child("DEVC");
    escreveatrib(d, "name", e->nomedevice());
    escrevenome(d, "chn", e->var());
  }
}
