// The wait window: announces a long operation that holds the GUI thread, with an optional
// progress bar. Shown by Mensagem, hidden by close().
#ifndef NUCLEO_UMSG_H
#define NUCLEO_UMSG_H

#include <QDialog>

class QLabel;
class QProgressBar;

class TwMSG : public QDialog
{
  Q_OBJECT

public:
  explicit TwMSG(QWidget *pai = nullptr);

  // Position below 0 hides the bar (the text then sits in the middle of the window).
  void Mensagem(const QString &texto, int posicao, int maximo);

private:
  QLabel *lblMSG;
  QLabel *imgMSG;
  QProgressBar *pbrMSG;
};

extern TwMSG *wMSG;

// The wait window, without a progress bar, around work that holds the GUI thread: shown with the
// text when made, closed when destroyed (nothing when there is no wait window).
class Espera
{
public:
  explicit Espera(const QString &texto);
  ~Espera();
  Espera(const Espera &) = delete;
  Espera &operator=(const Espera &) = delete;
};

#endif
