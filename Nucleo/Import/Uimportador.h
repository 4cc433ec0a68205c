// What the two transmission import windows (ANAFAS and ANAREDE card files) share: the file button,
// the model-set names of the importer, the coloured log, "Aceitar", "Cancelar" and help, and the
// run of one import into a new case.
//
// The main window closes the current case before it opens the window. The file button creates the
// new case in the current-case variables and runs the window's import behind the wait window; a
// window imports one file, after which the file button stays disabled. A successful import enables
// "Aceitar", whose result the main window takes over. A failed import (error box with the window's
// heading and the reason) and "Cancelar" after a successful one delete the new case: no
// half-built case stays open.
#ifndef NUCLEO_IMPORT_UIMPORTADOR_H
#define NUCLEO_IMPORT_UIMPORTADOR_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <string>

class QFormLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class LogImportacao;
class SEE;

// Empties an importer's record lists on every way out of a scope.
template <class I>
struct LimpaAoSair
{
  I &importador;
  ~LimpaAoSair() { importador.limpa(); }
};

class TwIMPORTADOR : public DialogoBase
{
  Q_OBJECT

public:
  // Adds a line of the importer's log.
  void RegistrarLog(int valor, const char *texto, const char *status);

  QToolButton *btnLOAD;
  LogImportacao *Log;
  QLineEdit *edtGrpEst, *edtGrpDin;
  QPushButton *BitBtn1, *btnOK, *btnAjuda;

  struct Descricao
  {
    const char *nome;      // the form's object name
    const char *titulo;    // caption
    const char *botao;     // the file button's text
    const char *filtro;    // file filter
    int espera;            // string of the wait window's text
    int erro;              // string heading the error box
  };

protected:
  TwIMPORTADOR(QWidget *pai, const Descricao &d);

  // Shows the importer's model-set names.
  void MostraGrupos(const std::string &estatico, const std::string &dinamico);
  // Where the window puts its own options, below the model-set names.
  QFormLayout *Opcoes() const { return opcoes_; }

  // Before the wait window: the window's check of the file; raises EXCEPTION to stop.
  virtual void Prepara(const std::string & /*arquivo*/) {}
  // Reads the file and converts it into the network; raises on failure.
  virtual void Importa(const std::string &arquivo, SEE *sistema) = 0;
  // The window's own options, disabled with the file button.
  virtual void Desabilita() {}

  void FormClose(int resultado) override;

private:
  void btnLOADClick();
  void DescartaCaso();

  Descricao d_;
  QFormLayout *opcoes_;
  SEE *criado_ = nullptr;
};

#endif
