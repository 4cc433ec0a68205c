#include "Nucleo/UframeLoad.h"

#include "Nucleo/Plataforma/Cria.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int largura = 74;
constexpr int altura = 13;
constexpr int quadros = 7;

// Picture 0: the empty track; pictures 1 to 6: a block moving along it.
QPixmap Desenha(int quadro)
{
  QPixmap p(largura, altura);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setPen(QColor(128, 128, 128));
  g.setBrush(QColor(240, 240, 240));
  g.drawRect(0, 0, largura - 1, altura - 1);
  if (quadro > 0) {
    int bloco = (largura - 4) / 3;
    int x = 2 + (quadro - 1) * (largura - 4 - bloco) / (quadros - 2);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 120, 215));
    g.drawRect(x, 2, bloco, altura - 4);
  }
  return p;
}

} // namespace

TframeLoad::TframeLoad(QWidget *pai) : QFrame(pai)
{
  setObjectName("frameLoad");
  setFixedSize(90, 21);
  for (int i = 0; i < quadros; ++i)
    ImageListProgresso << Desenha(i);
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
  if (n > ImageListProgresso.size() - 1)
    n = 1;
  Mostra(n);
  tag_ = n;
}
