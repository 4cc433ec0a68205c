// Conversion of VORN feeders into devices of a substation of the open case.
//
// The import window drops a feeder head (a node or transformer of BufferVorn) on a bus-bar section
// or a load of a substation. `convert` first checks the drop (a substation's bus bar or connected
// load, phase model 1 or 3, a positive voltage, every model the conversion installs present):
// a refusal changes nothing and says why. It then replaces a target load, connects the head
// through a new breaker "DJ-VORN (<head>)" and walks the database down the tree the reader built,
// depth first in the order of each point's segments, with an explicit stack: transformers, loads,
// capacitors, generators, the switches at segment ends, line sections and zero-impedance links,
// each between a new node (terminal 1) and the upstream node (terminal 2). Powers and impedances
// go to the models in per unit of MVAbase; the static model is installed and stored under the
// buffer's static set, the dynamic one only stored. Every point is converted at most once.
//
// A stretch's conductor is looked up in the cable library by its resistance, reactance and
// ampacity in the group "KAVEL", then by resistance and reactance alone in the other groups; a
// conductor the library lacks takes the declared positive-sequence values with typical
// zero-sequence ones (2 r, 3.5 x) and is registered once in BufferVorn's troncosdesconhecidos.
// Susceptances in conductor records are uS/km, as in the library and the line-constants windows.
#ifndef NUCLEO_IMPORT_VORN_IOVORN_H
#define NUCLEO_IMPORT_VORN_IOVORN_H

#include "Nucleo/Import/Vorn/vorn.h"

#include <string>

struct CONDT;
class DEVICE;
class SUBEST;

// Totals of one segment: length (m), series impedances (ohm), susceptances (S), largest ampacity (A).
struct TotaisSegmento {
  double L = 0.0, R1 = 0.0, X1 = 0.0, R0 = 0.0, X0 = 0.0, B1 = 0.0, B0 = 0.0, Imax = 0.0;
};

// 1 found in "KAVEL", -1 found in another group, 0 not found (c takes the declared values).
// Values are equal within 1e-4. Never changes the voltage class nor the susceptances.
int buscacondutor(CONDT &c, double r, double x, double imax);

// With calcular and BufferVorn's sink set, the first stretch of each missing conductor opens the
// overhead-line or underground-cable window; what it saves joins the library's "KAVEL" group.
TotaisSegmento totalizasegmento(SEGM *s, double frequencia, bool calcular);

// Feeder number written into the third user word of the devices a conversion creates: raised at
// every node of kind "ALIMENT" the walk enters.
extern int numeroalimentadorvorn;

// Converts the feeder below `cabeca` at `alvo` (a BARMTO or a connected CARGA, which it replaces,
// of a substation). `modo` "NORMAL" or "COMPACT" converts; any other text only connects the
// breaker. Returns "" when done, else the reason the case was left as it was (also logged with
// "IGNORADO", except for a target outside any substation). An error of the network met halfway
// is returned too; what was built until then stays.
std::string convert(VORN &vorn, DEVICE *alvo, PNO *cabeca, bool calcular, const char *modo);

// Converts the point and everything below it in the substation, starting at the graph node `no`
// with voltage v (kV) and phase model 1 or 3.
void converteponto(VORN &vorn, SUBEST *s, PNO *p, int no, double v, int mdl, bool calcular);

#endif
