/*
 * Lays two buttons out in one row, the second hidden at first, and pops the embedding window's
 * menu up beside whichever is clicked.
 */
#include "Nucleo/UFramePopupButton.h"

#include "Nucleo/Plataforma/Cria.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

TFramePopupButton::TFramePopupButton(QWidget *pai) : QFrame(pai)
{
  setObjectName("FramePopupButton");
  resize(109, 22);
  ButtonPopUp = Cria<QPushButton>(this, "ButtonPopUp", "---");
  BitBtnPopUp = Cria<QPushButton>(this, "BitBtnPopUp");
  BitBtnPopUp->hide();
  auto *l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(ButtonPopUp);
  l->addWidget(BitBtnPopUp);
  connect(ButtonPopUp, &QPushButton::clicked, this, [this] { Abre(ButtonPopUp); });
  connect(BitBtnPopUp, &QPushButton::clicked, this, [this] { Abre(BitBtnPopUp); });
}

void TFramePopupButton::Abre(QPushButton *botao)
{
  if (!menu_)
    return;
  // The button's position is relative to the frame, hence the frame's mapToGlobal; a button at (0,
  // 0) that is 109 wide gives (109, 0).
  QPoint canto(botao->x() + botao->width(), botao->y());
  menu_->popup(mapToGlobal(canto));
}
