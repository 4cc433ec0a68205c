// Entry point: the application, the forms that live for the whole run in their fixed order, the
// event loop, and the shut-down. When start-up asked to end (a library missing or failing), the
// loop is skipped and the shut-down runs as after a normal close.
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Diagrama/Uwinds.h"
#include "Nucleo/Manutencao/Uarea.h"
#include "Nucleo/Manutencao/Usubs_nova.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Umsg.h"
#include "Nucleo/Uperf.h"

int main(int argc, char **argv)
{
  Aplicacao app(argc, argv);
  PreparaAplicacao();
  QApplication::setApplicationName("Veltrazon");
  QApplication::setApplicationVersion("4.4");
  QApplication::setWindowIcon(Icone("programa"));

  wINTERF = new TwINTERF(nullptr, QCoreApplication::arguments());
  wLOGO = new TwLOGO;
  wICONS = new TwICONS(&app);
  wPERF = new TwPERF;
  wMSG = new TwMSG;
  wLOG = new TwLOG(wINTERF);
  wAREA = new TwAREA(wINTERF->tvwSee);
  wSUBS = new TwSUBS(wINTERF->tvwSee);
  wAREA->Instala();
  wSUBS->Instala();
  TwSUBS_NOVA::Instala();
  TwWINDS::Instala();

  if (!FimSolicitado) {
    wINTERF->show();
    app.exec();
  }
  wINTERF->close();

  // The main window first: it gives the docked panel back to its form.
  delete wINTERF;
  delete wSUBS;
  delete wAREA;
  wSUBS = nullptr;
  wAREA = nullptr;
  delete wMSG;
  delete wPERF;
  delete wLOGO;
  wMSG = nullptr;
  wPERF = nullptr;
  wLOGO = nullptr;
  return 0;
}
