// Conversion of VORN feeders: what each segment's conductor stretches amount to electrically.
//
// A stretch's conductor is looked up in the cable library by its resistance, reactance and
// ampacity in the group "KAVEL", then by resistance and reactance alone in the other groups; a
// conductor the library lacks takes the declared positive-sequence values with typical
// zero-sequence ones (2 r, 3.5 x) and is registered once in BufferVorn's troncosdesconhecidos.
// Susceptances in conductor records are uS/km, as in the library and the line-constants windows.
#ifndef NUCLEO_IMPORT_VORN_IOVORN_H
#define NUCLEO_IMPORT_VORN_IOVORN_H

#include "Nucleo/Import/Vorn/vorn.h"

struct CONDT;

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

#endif
