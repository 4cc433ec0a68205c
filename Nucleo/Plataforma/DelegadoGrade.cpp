/*
 * Paints the standard cell first and then two lines over it, bottom and right only, so
 * neighbouring cells share a line instead of doubling it.
 */
#include "Nucleo/Plataforma/DelegadoGrade.h"

#include <QPainter>

DelegadoGrade::DelegadoGrade(QObject *pai, QPalette::ColorRole cor, Titulos titulos)
    : QStyledItemDelegate(pai), cor_(cor), titulos_(titulos)
{
}

void DelegadoGrade::paint(QPainter *p, const QStyleOptionViewItem &opcao, const QModelIndex &indice) const
{
  QStyledItemDelegate::paint(p, opcao, indice);
  if (titulos_ == Titulos::SemLinhas && !(indice.flags() & Qt::ItemIsSelectable))
    return;
  // The view uses this painter for other cells too, so the pen has to be put back.
  p->save();
  p->setPen(opcao.palette.color(cor_));
  const QRect r = opcao.rect;
  p->drawLine(r.bottomLeft(), r.bottomRight());
  p->drawLine(r.topRight(), r.bottomRight());
  p->restore();
}
