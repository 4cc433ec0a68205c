// Queries of the remote-unit editors: the remote units of the network, of an area, of an operation
// centre or of a substation; the remote-input blocks (iMODEL) of a device's model; the device a
// model or an input variable belongs to. They read the network on every call and change nothing.
// Results are returned by value; the network keeps owning what they point to. Namesakes are kept,
// nothing is merged or sorted.
#ifndef NUCLEO_MANUTENCAO_UCOMM_H
#define NUCLEO_MANUTENCAO_UCOMM_H

#include <QString>

#include <vector>

class AREA;
class BLC;
class COSEE;
class DEVICE;
class MODEL;
class RTU;
class SEE;
class SUBEST;
class VARINP;
class iMODEL;

// Every unit of the network: UTRsDaArea of its root area.
std::vector<RTU *> UTRs(SEE *see);
// At each level the units of the operation centres, then those of the substations, then those of
// the sub-areas, depth first in list order.
std::vector<RTU *> UTRsDaArea(AREA *area);
std::vector<RTU *> UTRsDaCentral(COSEE *centro);
std::vector<RTU *> UTRsDaSubestacao(SUBEST *subest);

// The device driven by the outermost model around the model; null for null.
DEVICE *DispositivoDoModelo(MODEL *model);
// The device of the model that holds the input: through its block's group, or through the block of
// the output it reads when it has no block.
DEVICE *DispositivoDaVariavel(VARINP *var);

// The model's remote-input blocks in the order of its device-input list, then those of sub-models.
std::vector<iMODEL *> BlocosIMODEL(MODEL *model);
// Those of the model of a shunt or series device or a relay; nothing for any other device.
std::vector<iMODEL *> BlocosIMODELDoDispositivo(DEVICE *device);

// How a block is shown as a destination: its name, or "==> " and its first output's name when it
// has none.
QString TextoBlocoIMODEL(BLC *bloco);

#endif
