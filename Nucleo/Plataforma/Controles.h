// Small widget helpers shared by windows.
#ifndef NUCLEO_PLATAFORMA_CONTROLES_H
#define NUCLEO_PLATAFORMA_CONTROLES_H

#include <QColor>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QWidget>

// The arrows of a spin box alone, beside an edit of the window's that shows their value.
class Setas : public QSpinBox
{
public:
  explicit Setas(QWidget *pai) : QSpinBox(pai)
  {
    lineEdit()->hide();
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFixedWidth(18);
  }
};

// Fills the widget's background with a colour.
inline void Fundo(QWidget *w, const QColor &cor)
{
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, cor);
  w->setPalette(p);
}

#endif
