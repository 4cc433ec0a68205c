// The current case as every window sees it: the network (null when no case is open) and the name
// of the model set active on it ("", "LFLOW" or "DYNAMIC").
#ifndef NUCLEO_GLOBAIS_H
#define NUCLEO_GLOBAIS_H

#include <QString>

class SEE;

extern SEE *SistemaAtual;
extern QString AplicativoAtivo;

#endif
