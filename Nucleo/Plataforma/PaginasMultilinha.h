// A page control whose tabs wrap onto as many rows as its width needs, so that every page's tab is
// always in view: rows are filled in tab order and, when there is more than one, stretched to the
// full width; the row of the current tab lies next to the pages. It is a QTabWidget in every other
// respect (pages, current index, signals).
#ifndef NUCLEO_PLATAFORMA_PAGINASMULTILINHA_H
#define NUCLEO_PLATAFORMA_PAGINASMULTILINHA_H

#include <QTabWidget>

class PaginasMultilinha : public QTabWidget
{
  Q_OBJECT

public:
  explicit PaginasMultilinha(QWidget *pai = nullptr);

  // The rows the tabs take at the present width.
  int Linhas() const;
};

#endif
