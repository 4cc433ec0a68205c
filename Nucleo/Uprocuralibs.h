// "Bibliotecas do Sistema": the dialog in which the user names the model, graphic-symbol and
// conductor library files. At start-up (Substituir off) it appears with empty fields when a file
// is missing; from the menu (Substituir on) it shows the paths in use and a note that the choice
// takes effect at the next start, and OK writes the paths to the settings at once.
//
// The paths in use are the process-wide ArquivoLIB*; OK sets them to the trimmed fields.
#ifndef NUCLEO_UPROCURALIBS_H
#define NUCLEO_UPROCURALIBS_H

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// Full paths of the three library files in use.
extern QString ArquivoLIBMODELS;
extern QString ArquivoLIBGRAPHS;
extern QString ArquivoLIBCABLES;

// The three libraries in loading order: the path in use, its settings key under "Paths" and the
// string-table number of its kind word ("Modelos", "Gráficos", "Condutores").
struct BibliotecaSistema
{
  QString *arquivo;
  const char *chave;
  int tipo;
};
extern const BibliotecaSistema BibliotecasSistema[3];

// True when the path names an existing file.
bool ArquivoExiste(const QString &caminho);

class TwPROCURALIBS : public DialogoBase
{
  Q_OBJECT

public:
  TwPROCURALIBS(QWidget *dono, bool substituir);

  // True when the three files in use exist; otherwise, with relatar, one error box lists the
  // missing ones. Reads the paths in use, not the fields.
  static bool VerificaArquivos(bool relatar);
  // Writes the paths in use to the settings section "Paths".
  static void GravaArquivos();

  void MostraArquivos();
  // The first empty field, in library order, reported; true when there was one.
  bool ExisteErro();

  bool Substituir;

  QLineEdit *EditLIBMODELS;
  QLineEdit *EditLIBGRAPHS;
  QLineEdit *EditLIBCABLES;
  QPushButton *ButtonLIBMODELS;
  QPushButton *ButtonLIBGRAPHS;
  QPushButton *ButtonLIBCABLES;
  QLabel *LabelReiniciar;
  QPushButton *ButtonOk;
  QPushButton *ButtonCancelar;

protected:
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  void BitBtnOKClick();
  void ButtonProcurarClick(int biblioteca);
  std::array<QLineEdit *, 3> Edits() const { return {EditLIBMODELS, EditLIBGRAPHS, EditLIBCABLES}; }

  PedidoArquivo OpenDialog;
};

#endif
