// "Linha Subterrânea": the concentric-neutral cables of an underground line, their constants per
// kilometre and the storing of the sequence values into a conductor record of the cable library.
#ifndef NUCLEO_IMPORT_VORN_UVORNCDTSUB_H
#define NUCLEO_IMPORT_VORN_UVORNCDTSUB_H

#include "Nucleo/Import/Vorn/Uvorncdt.h"

class TwVORNCDTSUB : public TwVORNCDT
{
  Q_OBJECT

public:
  explicit TwVORNCDTSUB(QWidget *pai = nullptr, CONDT *condutor = nullptr);

private:
  void btnLinesClick();
  void btnCableSubClick();
  void btnImportClick();
  void btnExportClick();

  // Dados: false when an edit is empty or the counts are refused (nothing laid out then).
  bool Dados();

  QTabWidget *pagCableSub;
  QWidget *tabCables, *tabNeutrals;
  QLineEdit *edtCables;
  QTableWidget *grdCables, *grdNeutrals;
  QPushButton *btnCableSub;

  int NumCabos = 0, NumNeutros = 0;
};

#endif
