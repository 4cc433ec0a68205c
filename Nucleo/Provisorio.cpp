// PROVISIONAL: see Provisorio.h.
#include "Nucleo/Provisorio.h"

#include "Nucleo/Plataforma/Configuracao.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

// Null while no case is set, so readers test it first.
SEE *SistemaAtual = nullptr;
QString AplicativoAtivo;
TwLOGO *wLOGO = nullptr;

TwLOGO::TwLOGO(QWidget *pai) : QWidget(pai)
{
  setObjectName("wLOGO");
  auto *l = new QVBoxLayout(this);
  PanelMain = new QFrame(this);
  PanelMain->setObjectName("PanelMain");
  PanelMain->setAutoFillBackground(true);
  // The style sheet also reaches the panel's children, the label among them.
  PanelMain->setStyleSheet("background: white");
  auto *pl = new QVBoxLayout(PanelMain);
  auto *t = new QLabel("Veltrazon", PanelMain);
  t->setAlignment(Qt::AlignCenter);
  pl->addWidget(t);
  l->addWidget(PanelMain);
}

// Status is 1 for normal, 2 for minimised and 3 for maximised. The last two leave the stored
// rectangle alone, so the previous normal placement survives in the configuration.
void GravaPosicaoJanela(QWidget *janela, const QString &secao)
{
  QSettings &c = Configuracao();
  Qt::WindowStates estado = janela->windowState();
  if (estado & Qt::WindowMinimized) {
    c.setValue(ChaveEm(secao, Chave::Status), 2);
  } else if (estado & Qt::WindowMaximized) {
    c.setValue(ChaveEm(secao, Chave::Status), 3);
  } else {
    QRect g = janela->geometry();
    c.setValue(ChaveEm(secao, Chave::Top), g.top());
    c.setValue(ChaveEm(secao, Chave::Left), g.left());
    c.setValue(ChaveEm(secao, Chave::Width), g.width());
    c.setValue(ChaveEm(secao, Chave::Height), g.height());
    c.setValue(ChaveEm(secao, Chave::Status), 1);
  }
}

// Each missing key falls back to the window's present geometry, and a missing Status reads as 0,
// which changes no state. The same goes for 2: a window saved minimised only gets its rectangle
// back.
void RestauraPosicaoJanela(QWidget *janela, const QString &secao)
{
  QSettings &c = Configuracao();
  QRect g = janela->geometry();
  int status = c.value(ChaveEm(secao, Chave::Status), 0).toInt();
  janela->setGeometry(c.value(ChaveEm(secao, Chave::Left), g.left()).toInt(),
                      c.value(ChaveEm(secao, Chave::Top), g.top()).toInt(),
                      c.value(ChaveEm(secao, Chave::Width), g.width()).toInt(),
                      c.value(ChaveEm(secao, Chave::Height), g.height()).toInt());
  // The rectangle is set before the state, so that a maximised window has it to return to.
  if (status == 1)
    janela->setWindowState(janela->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  else if (status == 3)
    janela->setWindowState(Qt::WindowMaximized);
}
