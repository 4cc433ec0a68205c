// The current case as every window sees it: the network (null when no case is open), the name
// of the model set active on it ("", "LFLOW" or "DYNAMIC") and the times of the samples the last
// simulations recorded (sample i of every meter belongs to time i).
#ifndef NUCLEO_GLOBAIS_H
#define NUCLEO_GLOBAIS_H

#include "utils/list.h"

#include <QString>

class SEE;

extern SEE *SistemaAtual;
extern QString AplicativoAtivo;
extern List<double> TemposRegistrados;

// Names of the static and the dynamic model sets, which imports give the models they store.
inline constexpr const char *GrupoEstatico = "LFLOW";
inline constexpr const char *GrupoDinamico = "DYNAMIC";

#endif
