// The logo form: a white form whose panel, holding the program's logo scaled to fit, the main
// window docks into its detail area while no case is shown.
#ifndef NUCLEO_ULOGO_H
#define NUCLEO_ULOGO_H

#include <QWidget>

class QFrame;
class QLabel;

class TwLOGO : public QWidget
{
  Q_OBJECT

public:
  explicit TwLOGO(QWidget *pai = nullptr);

  QFrame *PanelMain;
  QLabel *Logo;
};

extern TwLOGO *wLOGO;

#endif
