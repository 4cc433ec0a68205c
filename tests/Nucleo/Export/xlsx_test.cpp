// The workbook owner: a closed workbook is the file, an abandoned one leaves nothing, a failed
// write leaves no partial file and the previous one as it was.
#include "Nucleo/Export/Xlsx.h"
#include "planilha.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string Caminho(const QTemporaryDir &pasta, const char *nome)
{
  return QFile::encodeName(pasta.filePath(nome)).toStdString();
}

void UmaFolha(xlsx::Workbook &w, double valor)
{
  lxw_worksheet *s = workbook_add_worksheet(w.handle, "Folha");
  worksheet_write_number(s, 0, 0, valor, nullptr);
  CabecalhoPlanilha(s, "Titulo", 0.3);
}

} // namespace

TEST(Workbook, FechaGravaEAbandonoNaoDeixaArquivo)
{
  QTemporaryDir pasta;
  const std::string arquivo = Caminho(pasta, "a.xlsx");
  {
    xlsx::Workbook w(arquivo.c_str(), 0, 0, nullptr);
    ASSERT_NE(w.handle, nullptr);
    UmaFolha(w, 1);
  }
  EXPECT_TRUE(QDir(pasta.path()).isEmpty());

  {
    xlsx::Workbook w(arquivo.c_str(), 1, 0, nullptr);
    UmaFolha(w, 2);
    EXPECT_EQ(w.Fecha(), LXW_NO_ERROR);
    EXPECT_EQ(w.handle, nullptr);
    EXPECT_NE(w.Fecha(), LXW_NO_ERROR);  // a second close reaches nothing
  }
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"a.xlsx"});
  PlanilhaLida p(arquivo);
  ASSERT_TRUE(p.Aberta());
  EXPECT_EQ(p.Le("Folha", 0, 0).valor, 2.0);
  EXPECT_STREQ(p.Folha("Folha").child("worksheet").child("headerFooter").child_value("oddHeader"), "Titulo");
}

TEST(Workbook, FalhaNaoDeixaArquivoParcial)
{
  QTemporaryDir pasta;
  const std::string ausente = Caminho(pasta, "nao/existe.xlsx");
  {
    xlsx::Workbook w(ausente.c_str(), 0, 0, nullptr);
    UmaFolha(w, 1);
    EXPECT_NE(w.Fecha(), LXW_NO_ERROR);
  }
  EXPECT_TRUE(QDir(pasta.path()).isEmpty());

  // A folder in the target's place: the package is written beside it and then discarded.
  ASSERT_TRUE(QDir(pasta.path()).mkdir("pasta.xlsx"));
  {
    xlsx::Workbook w(Caminho(pasta, "pasta.xlsx").c_str(), 0, 0, nullptr);
    UmaFolha(w, 1);
    EXPECT_NE(w.Fecha(), LXW_NO_ERROR);
  }
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"pasta.xlsx"});
}
