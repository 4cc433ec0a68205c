// "Linha Subterrânea": the concentric-neutral cables of an underground line, their constants per
// kilometre and the storing of the sequence values into a conductor record of the cable library.
#ifndef NUCLEO_IMPORT_VORN_UVORNCDTSUB_H
#define NUCLEO_IMPORT_VORN_UVORNCDTSUB_H

#include "Nucleo/Import/Vorn/ConstantesLinha.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
struct CONDT;

class TwVORNCDTSUB : public DialogoBase
{
  Q_OBJECT

public:
  // "Gravar" writes into the record, which must outlive the window; without one it is refused.
  explicit TwVORNCDTSUB(QWidget *pai = nullptr, CONDT *condutor = nullptr);
  ~TwVORNCDTSUB() override;

  // The latest calculation since the cables were laid out; null when there is none.
  const ConstantesLinha *Resultado() const { return Calculo.get(); }

private:
  void btnLinesClick();
  void btnCableSubClick();
  void btnImportClick();
  void btnExportClick();
  void btnBurnClick();
  void btnCancelClick();

  // Reads the two counts from the edits; false (with its message) when they are refused.
  bool LeContagens(int &cabos, int &neutros);
  // Dados: false when an edit is empty or the counts are refused (nothing laid out then).
  bool Dados();

  QLineEdit *edtName, *edtTens;
  QTabWidget *pagCableSub;
  QWidget *tabLines, *tabCables, *tabNeutrals, *tabReport;
  QLineEdit *edtCables, *edtNeutrals, *edtResistivity, *edtFreq;
  QCheckBox *chkTranspose;
  QTableWidget *grdCables, *grdNeutrals;
  QTreeWidget *lvwReport;
  QPushButton *btnLines, *btnCableSub, *btnImport, *btnExport, *btnBurn, *btnCancel;

  std::unique_ptr<ConstantesLinha> Calculo;
  int NumCabos = 0, NumNeutros = 0;
  double Resistividade = 0.0, Frequencia = 0.0;
  int NaoTransposta = 0;
  CONDT *Condutor;
};

#endif
