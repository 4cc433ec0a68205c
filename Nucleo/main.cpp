// Entry point: the application, the forms that live for the whole run in their fixed order, the
// event loop, and the shut-down. When start-up asked to end (a library missing or failing), the
// loop is skipped and the shut-down runs as after a normal close.
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Provisorio.h"
#include "Nucleo/Uinterf.h"

int main(int argc, char **argv)
{
  Aplicacao app(argc, argv);
  PreparaAplicacao();
  QApplication::setApplicationName("Veltrazon");
  QApplication::setApplicationVersion("4.4");

  wINTERF = new TwINTERF;
  wLOGO = new TwLOGO;

  if (!FimSolicitado) {
    wINTERF->show();
    app.exec();
  }
  wINTERF->close();

  delete wINTERF;
  delete wLOGO;
  wLOGO = nullptr;
  return 0;
}
