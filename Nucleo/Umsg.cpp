/*
 * Shows and refreshes the wait window while the GUI thread is busy. Mensagem sets text and bar,
 * then forces them onto the screen before it returns, because no event loop runs during the work.
 * Espera wraps this in a scope: its constructor calls Mensagem with position -1 and its destructor
 * closes the window.
 */
#include "Nucleo/Umsg.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

TwMSG *wMSG = nullptr;

TwMSG::TwMSG(QWidget *pai)
    : QDialog(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowStaysOnTopHint)
{
  setObjectName("wMSG");
  setWindowTitle("Aguarde");
  resize(378, 100);

  imgMSG = Cria<QLabel>(this, "imgMSG");
  imgMSG->setFixedSize(60, 64);
  imgMSG->setAlignment(Qt::AlignCenter);
  imgMSG->setPixmap(Figura("aguarde"));
  lblMSG = Cria<QLabel>(this, "lblMSG", "mensagem ...");
  lblMSG->setAlignment(Qt::AlignCenter);
  lblMSG->setWordWrap(true);
  lblMSG->setFixedWidth(300);
  lblMSG->setMinimumHeight(34);
  QFont f = lblMSG->font();
  f.setPixelSize(13);
  lblMSG->setFont(f);
  pbrMSG = Cria<QProgressBar>(this, "pbrMSG");
  pbrMSG->setFixedSize(300, 24);
  pbrMSG->setTextVisible(false);
  pbrMSG->hide();

  // The text and the bar are centred together: alone, the text sits in the middle.
  auto *grade = new QGridLayout(this);
  grade->setContentsMargins(4, 4, 4, 4);
  grade->addWidget(imgMSG, 0, 0, 4, 1, Qt::AlignCenter);
  grade->setRowStretch(0, 1);
  grade->addWidget(lblMSG, 1, 1);
  grade->addWidget(pbrMSG, 2, 1);
  grade->setRowStretch(3, 1);
}

void TwMSG::Mensagem(const QString &texto, int posicao, int maximo)
{
  pbrMSG->setVisible(posicao >= 0);
  // The maximum goes first because QProgressBar ignores a value outside its range: with an old
  // maximum of 100, a value of 300 out of 500 would be dropped.
  pbrMSG->setMaximum(maximo);
  pbrMSG->setValue(posicao);
  lblMSG->setText(texto);
  if (isHidden())
    show();
  // The long operation holds the GUI thread: the text must be on screen before it starts.
  layout()->activate();
  repaint();
  // Lets pending window-system events through, but holds back clicks and keys so that the user
  // cannot start another command during the work.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

Espera::Espera(const QString &texto)
{
  if (wMSG)
    wMSG->Mensagem(texto, -1, 100);
}

Espera::~Espera()
{
  if (wMSG)
    wMSG->close();
}
