/*
 * Builds the breaker-opening dialog by handing TwMANOBRA the event together with its own three
 * phase fields.
 */
#include "Nucleo/Eventos/Uabdj.h"

#include "apps/events.h"

TwABDJ::TwABDJ(QWidget *dono, ABDJ *evento)
    : TwMANOBRA(dono, evento, evento->fasea, evento->faseb, evento->fasec, "edtPto", 94)
{
  setObjectName("wABDJ");
  setWindowTitle(QStringLiteral("Abrir Disjuntor"));
  FormCreate();
}
