/*
 * Passes the event's own phase flags to the shared breaker dialog and adjusts the title and
 * widths.
 */
#include "Nucleo/Eventos/Ufedj.h"

#include "apps/events.h"

#include <QLineEdit>

TwFEDJ::TwFEDJ(QWidget *dono, FEDJ *evento)
    : TwMANOBRA(dono, evento, evento->fasea, evento->faseb, evento->fasec, "EditPto", 95)
{
  setObjectName("wFEDJ");
  setWindowTitle(QStringLiteral("Fechar Disjuntor"));
  edtSubs->setFixedWidth(151);
  FormCreate();
}
