// What the tests of the substation panel and its dialogs share: the model library open for the
// suite; for a page, a panel without a network tree, and the page's grid, menu items and rows.
#ifndef TESTS_NUCLEO_MANUTENCAO_PAGINAS_H
#define TESTS_NUCLEO_MANUTENCAO_PAGINAS_H

#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "io/ioxml/iomodel.h"

#include <QAction>
#include <QStringList>

#include <memory>
#include <string>

#include <gtest/gtest.h>

// The model library open while the suite runs.
class ComBiblioteca : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
};

template <PaginaSubs P>
class PaginaDoPainel : public ComBiblioteca
{
protected:
  GradeTexto *Grade() const { return painel->Quadro(P).Grade; }
  QAction *Acao(const char *nome) const
  {
    QAction *a = painel->findChild<QAction *>(nome);
    EXPECT_NE(a, nullptr) << nome;
    return a;
  }
  // The first colunas cells of every row (hidden ones included), joined by '|'.
  QStringList Linhas(int colunas) const
  {
    QStringList r;
    for (int l = 0; l < Grade()->rowCount(); ++l) {
      QStringList c;
      for (int k = 0; k < colunas; ++k)
        c << Grade()->Celula(l, k);
      r << c.join('|');
    }
    return r;
  }

  std::unique_ptr<TwSUBS> painel = std::make_unique<TwSUBS>(nullptr);
};

#endif
