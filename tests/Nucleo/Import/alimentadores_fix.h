// What the ADEPT and VORN window tests share: the model library for the suite, the network
// pictures, trees and lists read back as text, and a drop scripted as the window system sends it.
#ifndef TESTS_NUCLEO_IMPORT_ALIMENTADORES_FIX_H
#define TESTS_NUCLEO_IMPORT_ALIMENTADORES_FIX_H

#include "Nucleo/Import/Ualimentadores.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "io/ioxml/iomodel.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>

#include <gtest/gtest.h>

namespace alimentadores {

// What lies under an item, one line per item, indented by its depth below.
inline QStringList Abaixo(const QTreeWidgetItem *item, int nivel = 0)
{
  QStringList r;
  for (int i = 0; i < item->childCount(); ++i)
    r << QString(nivel, ' ') + item->child(i)->text(0) << Abaixo(item->child(i), nivel + 1);
  return r;
}

inline QStringList Arvore(const QTreeWidget *t) { return Abaixo(t->invisibleRootItem()); }

// The first item of the text in tree order (under that parent when one is given).
inline QTreeWidgetItem *Item(const QTreeWidget *t, const QString &texto, const QTreeWidgetItem *pai = nullptr)
{
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(t)); *it; ++it)
    if ((*it)->text(0) == texto && (!pai || (*it)->parent() == pai))
      return *it;
  return nullptr;
}

inline QStringList Linha(const QAbstractItemModel *m, int linha)
{
  QStringList r;
  for (int c = 0; c < m->columnCount(); ++c)
    r << m->index(linha, c).data().toString();
  return r;
}

// A drop over the item as the window system sends it: the pointer's move, then the release. Such
// an event names no source (the offscreen platform has no drag in progress). True when either was
// accepted.
inline bool SoltaSemFonte(TwALIMENTADORES &w, QTreeWidgetItem *alvo)
{
  const QPointF p = w.TreeViewSUBS->visualItemRect(alvo).center();
  QMimeData dados;
  QDragMoveEvent movimento(p.toPoint(), Qt::CopyAction, &dados, Qt::LeftButton, {});
  QApplication::sendEvent(w.TreeViewSUBS->viewport(), &movimento);
  QDropEvent soltura(p, Qt::CopyAction, &dados, Qt::LeftButton, {});
  QApplication::sendEvent(w.TreeViewSUBS->viewport(), &soltura);
  return movimento.isAccepted() || soltura.isAccepted();
}

// The model library for the suite (the conversions need it), the network pictures, a saved case.
class Janela : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    wICONS = new TwICONS;
    CasoGravado = true;
  }
  void TearDown() override
  {
    delete wICONS;
    wICONS = nullptr;
  }
};

} // namespace alimentadores

#endif
