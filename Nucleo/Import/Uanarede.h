// "Importador ANAREDE": turns an ANAREDE load-flow card file into a new case, in positive-sequence
// or balanced three-phase representation, every generator given the dynamic model chosen.
#ifndef NUCLEO_IMPORT_UANAREDE_H
#define NUCLEO_IMPORT_UANAREDE_H

#include "Nucleo/Import/Uimportador.h"

#include <memory>

class QComboBox;
class ANAREDE;

class TwANAREDE : public TwIMPORTADOR
{
  Q_OBJECT

public:
  explicit TwANAREDE(QWidget *pai = nullptr);
  ~TwANAREDE() override;

  std::unique_ptr<ANAREDE> Importador;
  QComboBox *cmbModel3ph, *cmbGenModel;

protected:
  void Prepara(const std::string &arquivo) override;
  void Importa(const std::string &arquivo, SEE *sistema) override;
  void Desabilita() override;
  void FormClose(int resultado) override;

private:
  void cmbModel3phChange(int indice);

  int digitos_ = 0;
};

// The window being shown, which the importer's log reaches.
extern TwANAREDE *wANAREDE;

#endif
