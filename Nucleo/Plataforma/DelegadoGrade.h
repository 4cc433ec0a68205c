// Grid lines under and right of every cell of a list or tree view, in one colour of the view's
// palette. Titles of groups (rows the user cannot select) may go without them.
//   lst->setItemDelegate(new DelegadoGrade(lst));
#ifndef NUCLEO_PLATAFORMA_DELEGADOGRADE_H
#define NUCLEO_PLATAFORMA_DELEGADOGRADE_H

#include <QPalette>
#include <QStyledItemDelegate>

class DelegadoGrade : public QStyledItemDelegate
{
public:
  enum class Titulos { ComLinhas, SemLinhas };

  explicit DelegadoGrade(QObject *pai, QPalette::ColorRole cor = QPalette::Midlight,
                         Titulos titulos = Titulos::ComLinhas);

  void paint(QPainter *p, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const override;

private:
  QPalette::ColorRole cor_;
  Titulos titulos_;
};

#endif
