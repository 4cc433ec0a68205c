// The network equivalent: a copy of the case in which the external system is replaced by boundary
// injections. Every series device that joins an internal bus to an external bus becomes a generator
// "INJ EQV <device>" at the internal bus that draws, phase by phase, what the device drew in the
// state stored in the case; everything connected at the external buses is then deleted, with the
// substations, sub-areas and companies left empty. No load flow is run: the injections reproduce
// the stored power flows, so the retained network keeps its solution.
//
// The copy is read from the case written as XML when the split began, so it mirrors the case's
// container tree: the areas and substations of the case are matched with the copy's by position
// and checked by name, which keeps the places right even where two containers share a name.
//
// Each injection stores two model definitions: for "LFLOW" a fixed-output generator ("P" and "Q"
// the power it feeds in), and for "DYNAMIC" either a classical machine of rating 1.1 x |S| whose
// inertia holds its power (the device fed active power into the bus) or a constant impedance (it
// took active power out).
#ifndef NUCLEO_FERRAMENTAS_EQUIVALENTE_H
#define NUCLEO_FERRAMENTAS_EQUIVALENTE_H

#include "see/nvdevc.h"

#include <QStringList>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <vector>

class SEE;

// The split the user made: each system's buses in the order they joined it, and whether a bus is
// external.
struct DivisaoRede
{
  std::vector<BARRA *> internas;
  std::vector<BARRA *> externas;
  std::function<bool(const BARRA *)> externa;
};

// Calls f(device, terminal of the bus on it) for each series device of the bus, in list order,
// whose other end is an external bus.
template <class F>
void ParaCadaFronteira(BARRA *barra, const std::function<bool(const BARRA *)> &externa, F &&f)
{
  for (int i = 1; i <= barra->maxserie(); ++i) {
    SERIE *s = barra->serie(i);
    if (externa(s->outrabarra(barra)))
      f(s, s->terminal(barra));
  }
}

// Builds the equivalent of `original` (the case whose buses the split lists) from the copy written
// of it (the element holding writesee's body), with `injecoes` boundary devices expected, and
// builds its topology. The log receives the lines of the construction. Any failure (a place of the
// case missing in the copy, a model the library lacks, an error of the engine) raises EXCEPTION
// with its cause; nothing of the copy remains then.
std::unique_ptr<SEE> ConstroiEquivalente(pugi::xml_node copia, SEE *original, const DivisaoRede &divisao,
                                         int injecoes, QStringList &log);

#endif
