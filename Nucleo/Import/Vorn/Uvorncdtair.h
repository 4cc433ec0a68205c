// "Linha Aérea": the conductors of an overhead distribution line, their constants per kilometre
// and the storing of the sequence values into a conductor record of the cable library.
#ifndef NUCLEO_IMPORT_VORN_UVORNCDTAIR_H
#define NUCLEO_IMPORT_VORN_UVORNCDTAIR_H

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

class TwVORNCDTAIR : public DialogoBase
{
  Q_OBJECT

public:
  // "Gravar" writes into the record, which must outlive the window; without one it is refused.
  explicit TwVORNCDTAIR(QWidget *pai = nullptr, CONDT *condutor = nullptr);
  ~TwVORNCDTAIR() override;

  // The latest calculation since the conductors were laid out; null when there is none.
  const ConstantesLinha *Resultado() const { return Calculo.get(); }

private:
  void btnLinesClick();
  void btnCDTAIRClick();
  void btnImportClick();
  void btnExportClick();
  void btnBurnClick();
  void btnCancelClick();

  // Reads the two counts from the edits; false (with its message) when they are refused.
  bool LeContagens(int &fases, int &neutros);
  void MontaCondutores(int fases, int neutros);

  QLineEdit *edtName, *edtTens;
  QTabWidget *pagCDTAIR;
  QWidget *tabLines, *tabCDTAIR, *tabReport;
  QLineEdit *edtPhases, *edtNeutrals, *edtResistivity, *edtFreq;
  QCheckBox *chkTranspose;
  QTableWidget *grdCDTAIR;
  QTreeWidget *lvwReport;
  QPushButton *btnLines, *btnCDTAIR, *btnImport, *btnExport, *btnBurn, *btnCancel;

  std::unique_ptr<ConstantesLinha> Calculo;
  int NumFases = 0, NumNeutros = 0;
  double Resistividade = 0.0, Frequencia = 0.0;
  int NaoTransposta = 0;
  CONDT *Condutor;
};

#endif
