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
class LT;
class QTreeWidget;
class RELE;
class SERIE;
class SHUNT;
class SUBEST;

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
// Shunt devices whose type text is "GERADOR".
std::vector<SHUNT *> Geradores();

// Every line of SistemaAtual once: an area's own lines before those of its sub-areas.
std::vector<LT *> LinhasTransmissao();
// Appends the lines of the area tree that the vector does not yet hold, in the same order.
void LinhasDaArea(AREA *area, std::vector<LT *> &linhas);
// The lines with an end in the substation, in the order of LinhasTransmissao.
std::vector<LT *> LinhasDoDispositivo(SUBEST *subest);
// The relays of the device's substation that measure it: through a current, voltage or power
// input, as the breaker they act on, or through a voltage or frequency input at the node of a
// shunt device or at either end of a series device. Empty for a device outside a substation.
std::vector<RELE *> RelesDoDispositivo(DEVICE *device);

// The parameter-curve events of the list timed at or after t, in ascending time; events of equal
// time in the reverse of their order in the list.
std::deque<DISTURB *> CurvasAPartirDe(EVENTS *eventos, double t);

// Fills the tree with the islands of SistemaAtual that hold meters ("Ilha Elétrica # " and the
// island's position in the list), each meter under the group of its quantity; a leaf's object
// (Qt::UserRole) is its meter. Pictures by index (PapelImagem, and the tree's "imagens" list when
// it has one): 1 an island with generators, 0 one without, 2 groups and meters. Needs the
// topology built.
void ArvoreSistemaIlhas(QTreeWidget *arvore);

#endif
