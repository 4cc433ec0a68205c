// "Linha Aérea": the conductors of an overhead distribution line, their constants per kilometre
// and the storing of the sequence values into a conductor record of the cable library.
#ifndef NUCLEO_IMPORT_VORN_UVORNCDTAIR_H
#define NUCLEO_IMPORT_VORN_UVORNCDTAIR_H

#include "Nucleo/Import/Vorn/Uvorncdt.h"

class TwVORNCDTAIR : public TwVORNCDT
{
  Q_OBJECT

public:
  explicit TwVORNCDTAIR(QWidget *pai = nullptr, CONDT *condutor = nullptr);

private:
  void btnLinesClick();
  void btnCDTAIRClick();
  void btnImportClick();
  void btnExportClick();

  void MontaCondutores(int fases, int neutros);

  QTabWidget *pagCDTAIR;
  QWidget *tabCDTAIR;
  QLineEdit *edtPhases;
  QTableWidget *grdCDTAIR;
  QPushButton *btnCDTAIR;

  int NumFases = 0, NumNeutros = 0;
};

#endif
