// The string grid (keys past the visible columns, refills, the empty-grid guard, fixed columns)
// and the page control whose tabs wrap onto rows.
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/PaginasMultilinha.h"

#include <QHeaderView>
#include <QTabBar>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(GradeTexto, ChavesRecargaEGuarda)
{
  GradeTexto g({"Tipo", "Nome"}, {100, 80});
  EXPECT_EQ(g.columnCount(), 2);
  EXPECT_EQ(g.rowCount(), 1);
  EXPECT_EQ(g.columnWidth(0), 100);
  EXPECT_EQ(g.verticalHeader()->defaultSectionSize(), GradeTexto::AlturaLinha);
  EXPECT_TRUE(g.Vazia());

  int sinais = 0;
  QObject::connect(&g, &QTableWidget::cellChanged, [&] { ++sinais; });
  g.Inicia();
  EXPECT_FALSE(g.isEnabled());
  EXPECT_TRUE(g.Vazia());
  int obj = 0;
  for (int i = 0; i < 3; ++i) {
    const int l = g.NovaLinha();
    g.PoeCelula(l, 5, QString::number(10 + i)); // a key before the visible cells
    g.PoeCelula(l, 0, "T" + QString::number(i));
    g.PoeCelula(l, 2, "k" + QString::number(i));
  }
  g.PoeObjeto(1, &obj);
  g.Termina();
  EXPECT_EQ(sinais, 0);
  EXPECT_TRUE(g.isEnabled());
  EXPECT_FALSE(g.Vazia());
  EXPECT_EQ(g.columnCount(), 2);
  EXPECT_EQ(g.Celula(1, 0), "T1");
  EXPECT_EQ(g.Celula(1, 5), "11");
  EXPECT_EQ(g.Celula(2, 2), "k2");
  EXPECT_EQ(g.Celula(0, 3), "");
  EXPECT_EQ(g.ObjetoLinha<int>(1), &obj);
  EXPECT_EQ(g.Objeto(0), nullptr);

  // The selected row stays across a refill, and falls back to the first when it is gone.
  g.SelecionaLinha(2);
  g.Inicia();
  for (int i = 0; i < 3; ++i)
    g.PoeCelula(g.NovaLinha(), 0, "x");
  g.Termina();
  EXPECT_EQ(g.Linha(), 2);
  g.Inicia();
  g.PoeCelula(g.NovaLinha(), 0, "x");
  g.Termina();
  EXPECT_EQ(g.Linha(), 0);
  g.Inicia();
  g.Termina();
  EXPECT_EQ(g.rowCount(), 1);
  EXPECT_TRUE(g.Vazia());
}

TEST(GradeTexto, ColunasFixasEEdicao)
{
  GradeTexto g({"Grandeza", "Unid", "Valor"}, {});
  g.SetColunasFixas(2);
  g.SetEditavel(true);
  g.PoeCelula(0, 0, "Vnom");
  g.PoeCelula(0, 2, "13.8");
  EXPECT_FALSE(g.item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(g.item(0, 2)->flags() & Qt::ItemIsEditable);
  g.SetEditavel(false);
  EXPECT_FALSE(g.item(0, 2)->flags() & Qt::ItemIsEditable);
}

TEST(PaginasMultilinha, LinhasPelaLarguraEAbaCorrenteJuntoAsPaginas)
{
  PaginasMultilinha p;
  for (int i = 0; i < 4; ++i)
    p.addTab(new QWidget, "Página " + QString::number(i));
  p.resize(1000, 200);
  p.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&p));
  EXPECT_EQ(p.Linhas(), 1);
  // The widest tab's natural width.
  const int aba = p.tabBar()->minimumSizeHint().width(), altura = p.tabBar()->tabRect(0).height();

  // Two tabs a row: the current tab's row lies below, next to the pages.
  p.resize(aba * 2 + aba / 2, 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(p.Linhas(), 2);
  EXPECT_GE(p.tabBar()->height(), 2 * altura);
  QTest::mouseClick(p.tabBar(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(p.currentIndex(), 2);
  QTest::mouseClick(p.tabBar(), Qt::LeftButton, {}, QPoint(p.tabBar()->width() - 3, 3));
  EXPECT_EQ(p.currentIndex(), 1);
  const int baixo = p.tabBar()->height() - 3;
  QTest::mouseClick(p.tabBar(), Qt::LeftButton, {}, QPoint(3, baixo));
  EXPECT_EQ(p.currentIndex(), 0);
}
