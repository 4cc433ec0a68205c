// "Localizar" over a tree view: moves the selection to the next node whose text matches, in the
// tree's order (each node before its children, collapsed ones included), from the node after the
// selected one round to the selected one; with no node selected, every node once from the first.
// It stays open between searches; "Cancelar" closes it.
#ifndef NUCLEO_UPROCURATREE_H
#define NUCLEO_UPROCURATREE_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QModelIndex>

class QAbstractItemView;
class QCheckBox;
class QLineEdit;
class QPushButton;

class TwPROCURATREE : public DialogoBase
{
  Q_OBJECT

public:
  TwPROCURATREE(QWidget *dono, QAbstractItemView *arvore);

  QLineEdit *EditLocaliza;
  QCheckBox *CheckBoxInteira;
  QPushButton *BitBtnLocaliza;
  QPushButton *ButtonCancelar;

private:
  void BitBtnLocalizaClick();
  void Procura();
  // The node after `no` in the tree's order; invalid after the last.
  QModelIndex Seguinte(const QModelIndex &no) const;

  QAbstractItemView *arvore_;
};

#endif
