// "Abrir Disjuntor": edits a breaker opening (ABDJ) in place: the switching device, its terminal
// points, the phases and the time.
#ifndef NUCLEO_EVENTOS_UABDJ_H
#define NUCLEO_EVENTOS_UABDJ_H

#include "Nucleo/Eventos/Umanobra.h"

class ABDJ;

class TwABDJ : public TwMANOBRA
{
  Q_OBJECT

public:
  TwABDJ(QWidget *dono, ABDJ *evento);
};

#endif
