// "Localiza no Grid": moves the current row of a grid (any table view; its horizontal header
// holds the column captions) to the next row whose cell text matches. It stays open between
// searches; "Cancelar" closes it. Placed on the screen's centre when opened without an owner.
#ifndef NUCLEO_UPROCURAGRID_H
#define NUCLEO_UPROCURAGRID_H

#include "Nucleo/Plataforma/Dialogo.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

class TwPROCURAGRID : public DialogoBase
{
  Q_OBJECT

public:
  // The column choice offers "Todas", then every column's caption; "Todas" is chosen.
  TwPROCURAGRID(QWidget *dono, QTableView *grade);

  QLineEdit *EditLocaliza;
  QComboBox *ComboBoxLocaliza;
  QCheckBox *CheckBoxInteira;
  QPushButton *BitBtnLocaliza;
  QPushButton *ButtonCancelar;

private:
  void BitBtnLocalizaClick();
  // Column k from the row after the current one, wrapping round to the current row itself.
  void ProcuraColuna(int k);
  // Every column from the row after the current one, wrapping round short of the current row.
  void ProcuraTodas();
  bool Coincide(int linha, int coluna) const;
  void Seleciona(int linha);

  QTableView *grade_;
};

#endif
