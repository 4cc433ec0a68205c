// "Localizar" over a list view (any item view whose rows are the items and whose horizontal
// header holds the column captions): moves the selection to the next item whose text in the
// chosen column, or in any column after the first ("Todas"), matches. The first column (the
// item's caption) is never searched; a text the model lacks reads as empty. It stays open
// between searches; "Cancelar" closes it.
#ifndef NUCLEO_UPROCURALISTVIEW_H
#define NUCLEO_UPROCURALISTVIEW_H

#include "Nucleo/Plataforma/Dialogo.h"

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TwPROCURALISTVIEW : public DialogoBase
{
  Q_OBJECT

public:
  // The column choice offers "Todas", then the caption of every column after the first; entry
  // `coluna` is chosen (0, "Todas", when it names none).
  TwPROCURALISTVIEW(QWidget *dono, QAbstractItemView *lista, int coluna);

  QLineEdit *edtLocalizar;
  QComboBox *cmbColuna;
  QCheckBox *CheckBoxInteira;
  QPushButton *BitBtnLocaliza;
  QPushButton *ButtonCancelar;

private:
  void BitBtnLocalizaClick();
  void ProcuraColuna(int c);
  void ProcuraTodas();
  // Items after the selected one, then from the first up to the selected one inclusive (every
  // item once when none is selected); the first for which `coincide` holds is selected.
  template <class F> void Procura(F coincide);
  bool Coincide(int item, int coluna) const;
  int Selecionado() const;

  QAbstractItemView *lista_;
};

#endif
