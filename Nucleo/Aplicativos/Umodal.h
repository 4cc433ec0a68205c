// The modal analysis and what its unit offers the other studies: the reading of an analysis's
// profiling timers.
#ifndef NUCLEO_APLICATIVOS_UMODAL_H
#define NUCLEO_APLICATIVOS_UMODAL_H

#include "apps/apps.h"

// Slot k's accumulated time in microseconds, the time since its start included while it runs.
// Only reads: the slot's total is left as it was.
double TempoCronometro(const APPS::timer &cronometro, int k);

#endif
