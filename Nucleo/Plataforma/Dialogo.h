// Base of the program's dialogs. exec() returns the numbered modal result the dialog ended
// with: 1 OK (accept()), 2 Cancel (reject(), Escape, the close button), or any number given to
// done(). A dialog ends only when PodeFechar agrees with the result, so a dialog whose fields
// fail their check stays open. FormShow runs on each show the program asks for (not on a
// window-system one); FormClose runs once the dialog is ending. Every modal run ends with the
// action-update pass.
#ifndef NUCLEO_PLATAFORMA_DIALOGO_H
#define NUCLEO_PLATAFORMA_DIALOGO_H

#include <QDialog>

class QAbstractButton;

namespace Resultado {
inline constexpr int Nenhum = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancela = 2;
inline constexpr int Aborta = 3;
inline constexpr int Repete = 4;
inline constexpr int Ignora = 5;
inline constexpr int Sim = 6;
inline constexpr int Nao = 7;
} // namespace Resultado

class DialogoBase : public QDialog
{
  Q_OBJECT

public:
  explicit DialogoBase(QWidget *pai = nullptr, Qt::WindowFlags f = {});

  int exec() override;
  void done(int resultado) override;
  void reject() override;
  // A click on the button ends the dialog with that result.
  void LigaResultado(QAbstractButton *botao, int resultado);

protected:
  virtual bool PodeFechar(int /*resultado*/) { return true; }
  virtual void FormShow() {}
  virtual void FormClose(int /*resultado*/) {}
  void showEvent(QShowEvent *e) override;
};

#endif
