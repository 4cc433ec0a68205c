// "Fechar Disjuntor": edits a breaker closing (FEDJ) in place: the switching device, its terminal
// points, the phases and the time.
#ifndef NUCLEO_EVENTOS_UFEDJ_H
#define NUCLEO_EVENTOS_UFEDJ_H

#include "Nucleo/Eventos/Umanobra.h"

class FEDJ;

class TwFEDJ : public TwMANOBRA
{
  Q_OBJECT

public:
  TwFEDJ(QWidget *dono, FEDJ *evento);
};

#endif
