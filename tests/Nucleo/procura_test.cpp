// The matching rule, the three find dialogs over real views and the one-value prompt; pictures of
// the four dialogs go to imagens/ in the test folder of the build.
#include "Nucleo/Procura.h"
#include "Nucleo/Uprocuragrid.h"
#include "Nucleo/Uprocuralistview.h"
#include "Nucleo/Uprocuratree.h"
#include "Nucleo/Uprompt.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

TEST(TextoCoincide, Tabela)
{
  // Both texts are trimmed of blanks and control characters at the ends and compared without
  // regard to case, accented letters included. A searched text that is empty or all blanks matches
  // nothing, not even an identical candidate. The blank after \x01 ends the escape; without it the
  // B and A of BARRA would be read as more hex digits.
  const struct
  {
    const char *candidato, *procurado;
    bool inteira, esperado;
  } casos[] = {
      {"  Barra 1\t", "barra 1", true, true},
      {"Barra 1", "\x01 BARRA 1 \n", true, true},
      {"são paulo", "SÃO", false, true},
      {"SÃO", "são", true, true},
      {"ÉVORA", "évora", true, true},
      {"", "x", false, false},
      {"x", "", false, false},
      {"   ", "   ", true, false},
      {"Barra 10", "Barra 1", true, false},
      {"Barra 10", "Barra 1", false, true},
      {"ABCDE", "DE", false, true},      // the last position
      {"ABCDE", "EF", false, false},
      {"AB", "ABC", false, false},       // shorter than the searched text
      {"Gerador", "gerador", false, true},
  };
  // The sources hold UTF-8, so both texts are decoded explicitly. EXPECT lets the loop go on after
  // a mismatch, and the printed row tells which case failed.
  for (const auto &c : casos)
    EXPECT_EQ(TextoCoincide(QString::fromUtf8(c.candidato), QString::fromUtf8(c.procurado), c.inteira),
              c.esperado)
        << c.candidato << " / " << c.procurado << " / " << c.inteira;
}

// A grid of four rows: names in column 0, kinds in column 1.
struct ProcuraGrade : ::testing::Test
{
  QTableWidget grade{4, 2};
  ProcuraGrade()
  {
    grade.setHorizontalHeaderLabels({"Nome", "Tipo"});
    // PQ stands in rows 0 and 2 so that a repeated search has somewhere to go; the other texts
    // occur once.
    const char *dados[4][2] = {{"B1", "PQ"}, {"B2", "PV"}, {"B3", "PQ"}, {"B4", "REF"}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 2; ++j)
        grade.setItem(i, j, new QTableWidgetItem(dados[i][j]));
  }
  // The column is a position in the combo, not in the grid: 0 is "Todas", 1 is "Nome" (grid column
  // 0) and 2 is "Tipo". The click runs the search before returning, so the current cell can be
  // checked straight away.
  void procura(TwPROCURAGRID &dlg, const char *texto, int coluna)
  {
    dlg.EditLocaliza->setText(texto);
    dlg.ComboBoxLocaliza->setCurrentIndex(coluna);
    dlg.BitBtnLocaliza->click();
  }
};

TEST_F(ProcuraGrade, ColunasECicloDaBusca)
{
  // Row 0 is itself a PQ: landing on row 2 below shows that the search starts after the current
  // row.
  grade.setCurrentCell(0, 1);
  TwPROCURAGRID dlg(nullptr, &grade);
  ASSERT_EQ(dlg.ComboBoxLocaliza->count(), 3);
  EXPECT_EQ(dlg.ComboBoxLocaliza->currentText(), "Todas");
  EXPECT_EQ(dlg.ComboBoxLocaliza->itemText(1), "Nome");
  EXPECT_FALSE(dlg.CheckBoxInteira->isChecked());

  procura(dlg, "pq", 2);
  EXPECT_EQ(grade.currentRow(), 2);
  EXPECT_EQ(grade.currentColumn(), 1);  // the column stays
  dlg.BitBtnLocaliza->click();          // again: wraps round to the first row
  EXPECT_EQ(grade.currentRow(), 0);
  procura(dlg, "ref", 0);
  EXPECT_EQ(grade.currentRow(), 3);
  // A search without a match leaves the current cell where it was.
  procura(dlg, "nada", 0);
  EXPECT_EQ(grade.currentRow(), 3);
}

TEST_F(ProcuraGrade, UnicaCoincidenciaNaLinhaAtual)
{
  grade.setCurrentCell(1, 0);
  TwPROCURAGRID dlg(nullptr, &grade);
  procura(dlg, "B2", 1);  // one column: the current row comes last and stays
  EXPECT_EQ(grade.currentRow(), 1);
  // From the last row the search has to wrap round to reach row 1.
  grade.setCurrentCell(3, 0);
  procura(dlg, "B2", 1);
  EXPECT_EQ(grade.currentRow(), 1);
  procura(dlg, "B2", 0);  // "Todas" skips the current row: nothing moves
  EXPECT_EQ(grade.currentRow(), 1);
  // "B" is part of the names in all four rows but equal to none, so with whole-text matching the
  // current row stays. As a partial match it would have moved on to row 2.
  dlg.CheckBoxInteira->setChecked(true);
  procura(dlg, "B", 0);
  EXPECT_EQ(grade.currentRow(), 1);
}

// A list of three items; the third has no text in its last column.
struct ProcuraLista : ::testing::Test
{
  QTreeWidget lista;
  ProcuraLista()
  {
    lista.setColumnCount(3);
    lista.setHeaderLabels({"", "Nome", "Sigla"});
    new QTreeWidgetItem(&lista, QStringList{"", "Companhia Norte", "CN"});
    new QTreeWidgetItem(&lista, QStringList{"", "Companhia Sul", "CS"});
    // "CS" sits in column 0 here as a decoy: a search for it under "Sigla" must stop at the second
    // item instead.
    new QTreeWidgetItem(&lista, QStringList{"CS", "Leste"});
  }
  // Gives -1 when nothing or more than one item is selected, so each check of an index also proves
  // that the search left a single item selected.
  int selecionado() const
  {
    auto s = lista.selectedItems();
    return s.size() == 1 ? lista.indexOfTopLevelItem(s[0]) : -1;
  }
  // Here combo positions 1 and 2 are the column numbers themselves, unlike the grid's dialog.
  // Position 0 is not limited to column 0: it also finds texts of column 1.
  void procura(TwPROCURALISTVIEW &dlg, const char *texto, int coluna)
  {
    dlg.edtLocalizar->setText(texto);
    dlg.cmbColuna->setCurrentIndex(coluna);
    dlg.BitBtnLocaliza->click();
  }
};

TEST_F(ProcuraLista, ColunasEBusca)
{
  // The last argument picks the column chosen at the start, here 2 for "Sigla".
  TwPROCURALISTVIEW dlg(nullptr, &lista, 2);
  ASSERT_EQ(dlg.cmbColuna->count(), 3);
  EXPECT_EQ(dlg.cmbColuna->itemText(1), "Nome");
  EXPECT_EQ(dlg.cmbColuna->currentText(), "Sigla");

  procura(dlg, "cs", 2);  // no selection: from the first item; the caption "CS" is never read
  EXPECT_EQ(selecionado(), 1);
  // From item 1 the next one, "Leste", does not match, so the search goes round to item 0.
  procura(dlg, "companhia", 0);
  EXPECT_EQ(selecionado(), 0);  // wraps round
  dlg.BitBtnLocaliza->click();
  EXPECT_EQ(selecionado(), 1);
  procura(dlg, "leste", 2);      // the missing text reads empty
  EXPECT_EQ(selecionado(), 1);
  procura(dlg, "leste", 1);
  EXPECT_EQ(selecionado(), 2);

  // A starting column beyond the three entries falls back to the first one.
  TwPROCURALISTVIEW fora(nullptr, &lista, 9);
  EXPECT_EQ(fora.cmbColuna->currentIndex(), 0);
}

TEST_F(ProcuraLista, UnicaCoincidenciaNoItemSelecionado)
{
  // In a QTreeWidget making an item current also selects it, which is what the search starts from.
  // The only match is that item, and it must still be selected afterwards with either combo
  // position.
  lista.setCurrentItem(lista.topLevelItem(0));
  TwPROCURALISTVIEW dlg(nullptr, &lista, 0);
  for (int coluna : {0, 1}) {
    procura(dlg, "norte", coluna);
    EXPECT_EQ(selecionado(), 0) << coluna;
  }
}

// Two roots, the first with a collapsed child that holds a grandchild.
struct ProcuraArvore : ::testing::Test
{
  QTreeWidget arvore;
  // The tree owns the items; these pointers only serve for comparison. The order of search is a,
  // a1, a11, b: each node before its children, and children before the next root.
  QTreeWidgetItem *a, *a1, *a11, *b;
  ProcuraArvore()
  {
    a = new QTreeWidgetItem(&arvore, QStringList{"Area 1"});
    a1 = new QTreeWidgetItem(a, QStringList{"SE Norte"});
    a11 = new QTreeWidgetItem(a1, QStringList{"Barra Norte"});
    b = new QTreeWidgetItem(&arvore, QStringList{"Area 2"});
  }
  void procura(TwPROCURATREE &dlg, const char *texto)
  {
    dlg.EditLocaliza->setText(texto);
    dlg.BitBtnLocaliza->click();
  }
};

TEST_F(ProcuraArvore, OrdemDaArvoreECiclo)
{
  TwPROCURATREE dlg(nullptr, &arvore);
  procura(dlg, "norte");  // nothing selected: from the first node
  EXPECT_EQ(arvore.currentItem(), a1);
  dlg.BitBtnLocaliza->click();
  EXPECT_EQ(arvore.currentItem(), a11);
  dlg.BitBtnLocaliza->click();  // wraps round
  EXPECT_EQ(arvore.currentItem(), a1);
  // The search goes on from a1, so "Area 2" is met before "Area 1", which needs the wrap.
  procura(dlg, "area");
  EXPECT_EQ(arvore.currentItem(), b);
  dlg.BitBtnLocaliza->click();
  EXPECT_EQ(arvore.currentItem(), a);
  // The first call moves from a to a11; the second starts on the only match and has to come back
  // to it.
  procura(dlg, "Barra Norte");  // the only match is selected: it stays
  procura(dlg, "Barra Norte");
  EXPECT_EQ(arvore.currentItem(), a11);
  procura(dlg, "   ");
  EXPECT_EQ(arvore.currentItem(), a11);
}

// With no current node there is no starting point to come back to, so the walk must end by itself
// after one pass. A search that kept wrapping would never return here.
TEST_F(ProcuraArvore, SemSelecaoNadaEncontradoVisitaUmaVez)
{
  TwPROCURATREE dlg(nullptr, &arvore);
  procura(dlg, "xyz");
  EXPECT_EQ(arvore.currentItem(), nullptr);
}

// Enter in the text field searches and leaves the dialog open; Escape closes it with Cancel.
TEST_F(ProcuraGrade, EnterProcuraEscFecha)
{
  TwPROCURAGRID dlg(nullptr, &grade);
  int r = -1;
  // Since exec() blocks, the keys are queued beforehand and typed once its event loop runs. Escape
  // has to come last in the lambda, because it is what lets exec() return.
  QTimer::singleShot(0, &dlg, [&] {
    QTest::keyClicks(dlg.EditLocaliza, "B3");
    QTest::keyClick(dlg.EditLocaliza, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(grade.currentRow(), 2);
    QTest::keyClick(dlg.EditLocaliza, Qt::Key_Escape);
  });
  r = dlg.exec();
  // The result is the dialog's own cancel code, not QDialog::Rejected, which is 0.
  EXPECT_EQ(r, 2);
}

TEST(Prompt, ConstrutoresEObrigatorio)
{
  // With the parent alone, title and caption take default texts and the value is optional and
  // empty.
  TwPROMPT simples(nullptr);
  EXPECT_EQ(simples.windowTitle(), "Veltrazon");
  EXPECT_TRUE(simples.Valor.isEmpty());
  EXPECT_FALSE(simples.Obrigatorio);
  EXPECT_EQ(simples.labelCaption->text(), "Novo Valor:");

  // The caption is given without the colon, which the dialog adds.
  TwPROMPT p(nullptr, "Renomear serie", "Grafico", true, "");
  EXPECT_EQ(p.windowTitle(), "Grafico");
  EXPECT_EQ(p.labelCaption->text(), "Renomear serie:");
  EXPECT_TRUE(p.ButtonOk->isEnabled());  // until the first change
  // Blanks alone do not satisfy a mandatory value.
  QTest::keyClicks(p.EditPrompt, "  ");
  EXPECT_FALSE(p.ButtonOk->isEnabled());
  QTest::keyClicks(p.EditPrompt, "x");
  EXPECT_TRUE(p.ButtonOk->isEnabled());

  // The prompt starts with "1" so that clear() is a real change and triggers the check. An
  // optional value may then be empty.
  TwPROMPT livre(nullptr, "Tempo", "Simulacao", false, "1");
  livre.EditPrompt->clear();
  EXPECT_TRUE(livre.ButtonOk->isEnabled());
}

TEST(Prompt, OkGuardaOTextoCancelarMantemOInicial)
{
  TwPROMPT ok(nullptr, "Novo nome", "Contingencia", true, "C1");
  QTimer::singleShot(0, &ok, [&] {
    EXPECT_EQ(ok.EditPrompt->selectedText(), "C1");
    QTest::keyClicks(ok.EditPrompt, " C2 ");  // replaces the selected text
    QTest::keyClick(ok.EditPrompt, Qt::Key_Return);
  });
  ok.exec();
  EXPECT_TRUE(ok.Confirmado);
  // The text is kept as typed, with its outer blanks.
  EXPECT_EQ(ok.Valor, " C2 ");

  // Both ways of cancelling must drop the typed "outro" and keep the initial text. A new dialog is
  // built for each pass.
  for (bool esc : {false, true}) {
    TwPROMPT c(nullptr, "Novo nome", "Contingencia", true, "C1");
    QTimer::singleShot(0, &c, [&] {
      QTest::keyClicks(c.EditPrompt, "outro");
      if (esc)
        QTest::keyClick(c.EditPrompt, Qt::Key_Escape);
      else
        c.ButtonCancelar->click();
    });
    c.exec();
    EXPECT_FALSE(c.Confirmado) << esc;
    EXPECT_EQ(c.Valor, "C1") << esc;
  }
}

// The dialogs are built without running them. An empty list with headers is enough for both the
// list and the tree dialog.
TEST_F(ProcuraGrade, Retratos)
{
  TwPROCURAGRID g(nullptr, &grade);
  SalvaFoto(&g, "wPROCURAGRID");
  QTreeWidget lista;
  lista.setHeaderLabels({"", "Nome da Empresa", "Sigla"});
  TwPROCURALISTVIEW l(nullptr, &lista, 0);
  SalvaFoto(&l, "wPROCURALISTVIEW");
  TwPROCURATREE t(nullptr, &lista);
  SalvaFoto(&t, "wPROCURATREE");
  TwPROMPT p(nullptr, "Renomear Gráfico", "Gráfico", true, "Tensões nas barras");
  SalvaFoto(&p, "wPROMPT");
}

} // namespace
