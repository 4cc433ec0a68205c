/*
 * Builds the form that shows the logo, as nested widgets: the form holds a sunken panel, and the
 * panel holds a label that redraws the picture at every resize.
 */
#include "Nucleo/Ulogo.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include <QFrame>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

TwLOGO *wLOGO = nullptr;

namespace {

// A picture centred and scaled to its label, keeping its proportions.
class FiguraProporcional : public QLabel
{
public:
  FiguraProporcional(const QPixmap &figura, QWidget *pai) : QLabel(pai), figura_(figura)
  {
    setAlignment(Qt::AlignCenter);
    // The label gives up its own size wishes. Otherwise the pixmap set at each resize would become
    // its size hint, and the layout could not shrink it again.
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  }

protected:
  void resizeEvent(QResizeEvent *e) override
  {
    QLabel::resizeEvent(e);
    // Scaling starts from the original kept in figura_, not from the pixmap on show, so repeated
    // resizing does not blur it.
    if (!figura_.isNull())
      setPixmap(figura_.scaled(e->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }

private:
  QPixmap figura_;
};

} // namespace

TwLOGO::TwLOGO(QWidget *pai) : QWidget(pai)
{
  setObjectName("wLOGO");
  resize(656, 426);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);

  PanelMain = Cria<QFrame>(this, "PanelMain");
  PanelMain->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PanelMain->setAutoFillBackground(true);
  QPalette pp = PanelMain->palette();
  pp.setColor(QPalette::Window, pp.color(QPalette::Base));
  PanelMain->setPalette(pp);

  Logo = new FiguraProporcional(Figura("logo"), PanelMain);
  Logo->setObjectName("Logo");
  auto *lp = new QVBoxLayout(PanelMain);
  lp->setContentsMargins(1, 1, 1, 1);
  lp->addWidget(Logo);
  auto *l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(PanelMain);
}
