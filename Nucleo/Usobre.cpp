/*
 * Lays out the About box: a picture with two title lines over it, a bevel, and a bottom row with
 * the application's name, a date label and Ok. The constructor does all the building, and closing
 * through reject gives the same result as Ok, so the opener has one outcome to handle.
 */
#include "Nucleo/Usobre.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TwSOBRE::TwSOBRE(QWidget *pai) : DialogoBase(pai)
{
  setObjectName("wSOBRE");
  setWindowTitle("Sobre");
  resize(550, 193);

  // Top panel: the picture stretched behind the two caption lines, a bevel below.
  auto *painel = Cria<QLabel>(this, "PanelTop");
  painel->setFixedHeight(150);
  painel->setPixmap(Figura("sobre"));
  painel->setScaledContents(true);
  painel->setFrameStyle(QFrame::NoFrame);
  QFont grande("Tahoma");
  grande.setPixelSize(21);
  // These labels are children of the picture label and sit in its layout, which is why they are
  // drawn over the picture.
  auto *linha1 = Cria<QLabel>(painel, "lblTitulo1", "Simulador para Redes Elétricas");
  auto *linha2 = Cria<QLabel>(painel, "lblTitulo2", "com Geração Distribuída");
  for (QLabel *l : {linha1, linha2}) {
    l->setFont(grande);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  auto *lp = new QVBoxLayout(painel);
  lp->addStretch(1);
  lp->addWidget(linha1);
  lp->addWidget(linha2);
  lp->addStretch(1);
  auto *bisel = Cria<QFrame>(this, "Bevel");
  bisel->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  lblAppTitle = Cria<QLabel>(this, "lblAppTitle", QApplication::applicationDisplayName());
  lblAppTitle->setMinimumWidth(140);
  lblAppBuildDate = Cria<QLabel>(this, "lblAppBuildDate");
  lblAppBuildDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont negrito = lblAppBuildDate->font();
  negrito.setBold(true);
  lblAppBuildDate->setFont(negrito);
  lblAppBuildDate->setStyleSheet("color: red");
  OKButton = Cria<QPushButton>(this, "OKButton", "Ok");
  OKButton->setDefault(true);
  OKButton->setFixedSize(90, 25);
  LigaResultado(OKButton, Resultado::Ok);

  auto *baixo = new QHBoxLayout;
  baixo->addWidget(lblAppTitle);
  baixo->addWidget(lblAppBuildDate, 1);
  baixo->addWidget(OKButton);
  auto *l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(painel);
  l->addWidget(bisel);
  // The outer layout has no margins so that the picture reaches the window's edges; wrapping the
  // bottom row in its own widget lets that row keep the style's default margins.
  auto *margem = new QWidget(this);
  margem->setLayout(baixo);
  l->addWidget(margem, 1);
}

void TwSOBRE::reject()
{
  // QDialog sends Escape to reject, whose default result would be Rejected.
  done(Resultado::Ok);
}
