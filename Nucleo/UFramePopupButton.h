// A button that opens a popup menu at its top-right corner. The window that embeds the frame
// gives it its menu; without one a click does nothing.
#ifndef NUCLEO_UFRAMEPOPUPBUTTON_H
#define NUCLEO_UFRAMEPOPUPBUTTON_H

#include <QFrame>
#include <QMenu>
#include <QPointer>

class QMenu;
class QPushButton;

class TFramePopupButton : public QFrame
{
  Q_OBJECT

public:
  explicit TFramePopupButton(QWidget *pai = nullptr);

  void SetPopupMenu(QMenu *menu) { menu_ = menu; }
  QMenu *PopupMenu() const { return menu_; }

  QPushButton *ButtonPopUp;
  QPushButton *BitBtnPopUp;

private:
  void Abre(QPushButton *botao);

  QPointer<QMenu> menu_;
};

#endif
