/*
 * Shows a run's progress by swapping pictures in one label: Inicia shows picture 1 and starts the
 * timer, whose ticks step through the pictures with tag_ as the counter, and Finaliza stops it and
 * puts picture 0 back.
 */
#include "Nucleo/UframeLoad.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {

constexpr int largura = 74;
constexpr int altura = 13;
constexpr int quadros = 7;

} // namespace

TframeLoad::TframeLoad(QWidget *pai) : QFrame(pai)
{
  setObjectName("frameLoad");
  setFixedSize(90, 21);
  for (int i = 0; i < quadros; ++i)
    ImageListProgresso << Figura("progresso/" + QString::number(i));
  imgProgresso = Cria<QLabel>(this, "imgProgresso");
  imgProgresso->setFixedSize(largura, altura);
  TimerProgresso = Cria<QTimer>(this, "TimerProgresso");
  TimerProgresso->setInterval(200);
  connect(TimerProgresso, &QTimer::timeout, this, &TframeLoad::TimerProgressoTimer);
  auto *l = new QHBoxLayout(this);
  l->setContentsMargins(3, 3, 3, 3);
  l->addWidget(imgProgresso);
  l->addStretch(1);
  Mostra(0);
}

bool TframeLoad::Animando() const
{
  return TimerProgresso->isActive();
}

void TframeLoad::Mostra(int quadro)
{
  mostrado_ = quadro;
  imgProgresso->setPixmap(ImageListProgresso[quadro]);
  // Paints at once, so the picture changes even if the caller does not return to the event loop
  // soon.
  imgProgresso->repaint();
}

void TframeLoad::Limpa()
{
  Mostra(0);
}

void TframeLoad::Inicia()
{
  tag_ = 1;
  TimerProgresso->start();
  Mostra(1);
}

void TframeLoad::Finaliza()
{
  TimerProgresso->stop();
  Mostra(0);
}

void TframeLoad::TimerProgressoTimer()
{
  int n = tag_ + 1;
  // Skips the idle picture when wrapping: with seven pictures, 6 + 1 = 7 is above 6 and becomes 1.
  if (n > ImageListProgresso.size() - 1)
    n = 1;
  Mostra(n);
  tag_ = n;
}
