// Network queries: free functions that walk the network model and answer what the windows and
// the simulation run ask again and again. They only read: no query changes the network or keeps
// state between calls, and none reports an error (what is missing gives an empty result). The
// results hold pointers the caller does not own, valid while the network or the event list is not
// changed. The whole-network queries start from the root area of SistemaAtual.
#ifndef NUCLEO_USEE_H
#define NUCLEO_USEE_H

#include <deque>
#include <functional>
#include <vector>

class AREA;
class DEVICE;
class DISTURB;
class EVENTS;
class SERIE;
class SHUNT;

// A test on a device; an empty predicate accepts every device.
using PredicadoDispositivo = std::function<bool(DEVICE *)>;

// The one-terminal devices of the area's substations, node by node, then those of its sub-areas.
std::vector<SHUNT *> FiltraShunts(AREA *area, const PredicadoDispositivo &aceita);
// The two-terminal devices (series devices, lines, switches) of the area's substations, each once
// per area, then those of its sub-areas: a line between an area and its sub-area comes twice.
std::vector<DEVICE *> FiltraSeries(AREA *area, const PredicadoDispositivo &aceita);
std::vector<SHUNT *> FiltraShuntsSistema(const PredicadoDispositivo &aceita);
std::vector<DEVICE *> FiltraSeriesSistema(const PredicadoDispositivo &aceita);

// Generators whose model holds a LIMIT block directly in one of its sub-groups; a generator
// without a model is left out.
std::vector<SHUNT *> GeradoresComLimitador();
// Series devices whose type text is "OLTC".
std::vector<SERIE *> Oltcs();

// The parameter-curve events of the list timed at or after t, in ascending time; events of equal
// time in the reverse of their order in the list.
std::deque<DISTURB *> CurvasAPartirDe(EVENTS *eventos, double t);

#endif
