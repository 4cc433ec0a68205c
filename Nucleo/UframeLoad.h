// The busy indicator embedded in the study windows: an idle picture, or an animation of six
// pictures advancing every 200 ms while a run goes on.
#ifndef NUCLEO_UFRAMELOAD_H
#define NUCLEO_UFRAMELOAD_H

#include <QFrame>
#include <QList>
#include <QPixmap>

class QLabel;
class QTimer;

class TframeLoad : public QFrame
{
  Q_OBJECT

public:
  explicit TframeLoad(QWidget *pai = nullptr);

  void Limpa();
  void Inicia();
  void Finaliza();
  // One step of the animation (the timer's event).
  void TimerProgressoTimer();
  // The picture shown: 0 idle, 1 to 6 the animation.
  int Quadro() const { return mostrado_; }
  bool Animando() const;

private:
  void Mostra(int quadro);

  QLabel *imgProgresso;
  QList<QPixmap> ImageListProgresso;
  QTimer *TimerProgresso;
  int tag_ = 1;
  int mostrado_ = 0;
};

#endif
