// "Importador ANAFAS": turns an ANAFAS short-circuit card file into a new case; the check box
// chooses whether the importer logs its data warnings.
#ifndef NUCLEO_IMPORT_ANAFAS_UANAFAS_H
#define NUCLEO_IMPORT_ANAFAS_UANAFAS_H

#include "Nucleo/Import/Uimportador.h"

#include <memory>

class QCheckBox;
class ANAFAS;

class TwANAFAS : public TwIMPORTADOR
{
  Q_OBJECT

public:
  explicit TwANAFAS(QWidget *pai = nullptr);
  ~TwANAFAS() override;

  std::unique_ptr<ANAFAS> Importador;
  QCheckBox *chbWarnings;

protected:
  void Importa(const std::string &arquivo, SEE *sistema) override;
  void FormClose(int resultado) override;

private:
  void chbWarningsClick();
};

// The window being shown, which the importer's log reaches.
extern TwANAFAS *wANAFAS;

#endif
