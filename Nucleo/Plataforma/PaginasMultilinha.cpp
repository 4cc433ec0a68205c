#include "Nucleo/Plataforma/PaginasMultilinha.h"

#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>

#include <algorithm>

namespace {

// The tab bar of the page control: QTabBar keeps the tabs, this class lays them out in rows,
// paints them and picks them by mouse.
class BarraMultilinha : public QTabBar
{
public:
  explicit BarraMultilinha(QWidget *pai) : QTabBar(pai)
  {
    setUsesScrollButtons(false);
    setDrawBase(false);
    connect(this, &QTabBar::currentChanged, this, [this] { update(); });
  }

  // The tab rectangles at a width, and the number of rows.
  QList<QRect> Disposicao(int largura, int *linhas = nullptr) const
  {
    QList<QList<int>> fileiras;
    int x = 0;
    for (int i = 0; i < count(); ++i) {
      const int w = tabSizeHint(i).width();
      if (fileiras.isEmpty() || (x > 0 && x + w > largura)) {
        fileiras.append(QList<int>());
        x = 0;
      }
      fileiras.last().append(i);
      x += w;
    }
    if (linhas)
      *linhas = int(fileiras.size());
    // The row of the current tab goes next to the pages, the others keep their order above it.
    for (int k = 0; k < fileiras.size(); ++k)
      if (fileiras[k].contains(currentIndex())) {
        fileiras.append(fileiras.takeAt(k));
        break;
      }
    QList<QRect> r(count());
    const int h = Altura();
    for (int k = 0; k < fileiras.size(); ++k) {
      const QList<int> &f = fileiras[k];
      int soma = 0;
      for (int i : f)
        soma += tabSizeHint(i).width();
      // Rows stretched to the full width when there is more than one.
      const int sobra = fileiras.size() > 1 ? std::max(0, largura - soma) : 0;
      int xi = 0;
      for (int j = 0; j < f.size(); ++j) {
        const int extra = sobra * (j + 1) / int(f.size()) - sobra * j / int(f.size());
        const int w = tabSizeHint(f[j]).width() + extra;
        r[f[j]] = QRect(xi, k * h, w, h);
        xi += w;
      }
    }
    return r;
  }

  int Linhas() const
  {
    int n = 0;
    Disposicao(Largura(), &n);
    return std::max(n, 1);
  }

  QSize sizeHint() const override { return QSize(Largura(), Linhas() * Altura()); }
  QSize minimumSizeHint() const override
  {
    int w = 0;
    for (int i = 0; i < count(); ++i)
      w = std::max(w, tabSizeHint(i).width());
    return QSize(w, Linhas() * Altura());
  }

protected:
  void paintEvent(QPaintEvent *) override
  {
    QStylePainter p(this);
    const QList<QRect> r = Disposicao(width());
    auto desenha = [&](int i) {
      QStyleOptionTab opt;
      initStyleOption(&opt, i);
      opt.rect = r[i];
      opt.position = QStyleOptionTab::Middle;
      opt.selectedPosition = QStyleOptionTab::NotAdjacent;
      p.drawControl(QStyle::CE_TabBarTab, opt);
    };
    for (int i = 0; i < count(); ++i)
      if (i != currentIndex())
        desenha(i);
    if (currentIndex() >= 0)
      desenha(currentIndex());
  }
  void mousePressEvent(QMouseEvent *e) override
  {
    if (e->button() != Qt::LeftButton)
      return e->ignore();
    const QList<QRect> r = Disposicao(width());
    for (int i = 0; i < count(); ++i)
      if (r[i].contains(e->position().toPoint()) && isTabEnabled(i)) {
        setCurrentIndex(i);
        break;
      }
    e->accept();
  }
  void mouseMoveEvent(QMouseEvent *e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
  void resizeEvent(QResizeEvent *e) override
  {
    QTabBar::resizeEvent(e);
    updateGeometry();
  }
  void tabLayoutChange() override { updateGeometry(); }

private:
  int Altura() const { return count() > 0 ? tabSizeHint(0).height() : QTabBar::sizeHint().height(); }
  // The width the page control gives its tabs.
  int Largura() const { return parentWidget() ? parentWidget()->width() : QTabBar::sizeHint().width(); }
};

} // namespace

PaginasMultilinha::PaginasMultilinha(QWidget *pai) : QTabWidget(pai)
{
  setTabBar(new BarraMultilinha(this));
}

int PaginasMultilinha::Linhas() const
{
  return static_cast<BarraMultilinha *>(tabBar())->Linhas();
}
