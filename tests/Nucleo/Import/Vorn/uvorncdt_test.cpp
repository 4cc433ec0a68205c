// The overhead-line and underground-cable windows: laying out, calculating the textbook lines,
// the report, storing into a conductor record, the line-data text files and the refusals.
// Pictures of both windows on every page go to imagens/ in the test folder of the build.
#include "Nucleo/Import/Vorn/Uvorncdtair.h"
#include "Nucleo/Import/Vorn/Uvorncdtsub.h"
#include "roteiro.h"
#include "see/nvdistr.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cstdlib>

#include <gtest/gtest.h>

// It sits outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup.
// QString is a global class, and that lookup does not see into the unnamed namespace. With it, a
// failed comparison prints the text itself.
inline void PrintTo(const QString &s, std::ostream *os)
{
  *os << s.toStdString();
}

namespace {

// Uses EXPECT_NE because gtest's ASSERT macros need a function returning void. A wrong object name
// or widget type is reported with the name before the caller uses the pointer.
template <class T>
T *Filho(QWidget *w, const char *nome)
{
  T *f = w->findChild<T *>(nome);
  EXPECT_NE(f, nullptr) << nome;
  return f;
}

QLineEdit *Edit(QWidget *w, const char *nome) { return Filho<QLineEdit>(w, nome); }
// The click runs inside this call, and a box or file dialog it opens is answered before it
// returns, so the script's answer has to be queued first. On a disabled button click() does
// nothing, so a test that relies on the button must know it is enabled.
void Clica(QWidget *w, const char *nome) { Filho<QPushButton>(w, nome)->click(); }

// Fills cells from column 1 by default, because column 0 holds the row's caption: five texts land
// in columns 1 to 5. The cells must already exist, so the grid is laid out with btnLines
// beforehand. The ASSERT leaves only this helper, not the test that called it.
void PoeLinha(QTableWidget *g, int linha, const QStringList &textos, int coluna = 1)
{
  for (int i = 0; i < textos.size(); ++i) {
    ASSERT_NE(g->item(linha, coluna + i), nullptr) << linha << "," << coluna + i;
    g->item(linha, coluna + i)->setText(textos[i]);
  }
}

// Includes the caption of column 0. A cell without an item reads the same as one with empty text.
QStringList Linha(const QTableWidget *g, int linha)
{
  QStringList t;
  for (int c = 0; c < g->columnCount(); ++c)
    t << (g->item(linha, c) ? g->item(linha, c)->text() : QString());
  return t;
}

// Each column needs its own header item, since the pointer is used unchecked.
QStringList Cabecalhos(const QTableWidget *g)
{
  QStringList t;
  for (int c = 0; c < g->columnCount(); ++c)
    t << g->horizontalHeaderItem(c)->text();
  return t;
}

// The tab texts that show.
QStringList Paginas(QTabWidget *p)
{
  QStringList t;
  // Pages that do not apply yet are hidden, not removed, so count() and the page indexes take them
  // in as well; only the visibility tells them apart.
  for (int i = 0; i < p->count(); ++i)
    if (p->isTabVisible(i))
      t << p->tabText(i);
  return t;
}

// The report's rows as "group/caption: values".
QStringList Relatorio(QTreeWidget *r)
{
  QStringList linhas;
  for (int g = 0; g < r->topLevelItemCount(); ++g) {
    QTreeWidgetItem *grupo = r->topLevelItem(g);
    for (int i = 0; i < grupo->childCount(); ++i) {
      QStringList t;
      // Empty cells are dropped, so a value's column is not kept, only the order of the values.
      for (int c = 1; c < r->columnCount(); ++c)
        if (!grupo->child(i)->text(c).isEmpty())
          t << grupo->child(i)->text(c);
      // A row without a caption, such as the column titles inside a group, comes out as "0/: Za Za
      // Zb Zb Zc Zc"; the row Z1 of the second group as "1/Z1: 0.1902 0.3896".
      linhas << QString::number(g) + "/" + grupo->child(i)->text(0) + ": " + t.join(' ');
    }
  }
  return linhas;
}

// Compares the report with the expected rows: words that are numbers within tol (the textbook's
// rounding), written with at most 4 decimals; other words exactly.
void ConfereRelatorio(QTreeWidget *r, const QStringList &esperado, double tol)
{
  const QStringList linhas = Relatorio(r);
  // The sizes are asserted, here and for the words below, because the loops index both lists
  // together.
  ASSERT_EQ(linhas.size(), esperado.size());
  for (int i = 0; i < linhas.size(); ++i) {
    const QStringList a = linhas[i].split(' '), e = esperado[i].split(' ');
    ASSERT_EQ(a.size(), e.size()) << linhas[i].toStdString();
    for (int k = 0; k < a.size(); ++k) {
      bool numero = false;
      // The expected word decides how the pair is compared. "0/1:" and "Za" do not parse as
      // numbers and must match exactly; "0.2843" does, and with a tolerance of 1e-4 a report
      // showing 0.2842 or 0.2844 is about the limit.
      const double v = e[k].toDouble(&numero);
      if (!numero) {
        EXPECT_EQ(a[k], e[k]);
        continue;
      }
      EXPECT_NEAR(a[k].toDouble(), v, tol) << linhas[i].toStdString();
      // section('.', 1) is what follows the point: "0.1902" gives four digits, and a plain "0"
      // gives none.
      EXPECT_LE(a[k].section('.', 1).size(), 4) << a[k].toStdString();
    }
  }
}

// Gravar stores the values the report shows, rounded to 4 decimals.
void ConfereGravado(const CONDT &c, const ConstantesLinha &calculo, const char *tipo)
{
  EXPECT_EQ(c.tipo, tipo);
  // Both arrays must keep the same order, because the index is all that pairs them and all that a
  // failure prints; index 2, for example, is b1.
  const double gravado[] = {c.r1, c.x1, c.b1, c.r0, c.x0, c.b0};
  const double mostrado[] = {calculo.z1.real(), calculo.z1.imag(), calculo.b1,
                             calculo.z0.real(), calculo.z0.imag(), calculo.b0};
  for (int i = 0; i < 6; ++i) {
    // Exact equality is meant: the record must hold the very doubles of the result, not values
    // rounded a second time in another way.
    EXPECT_EQ(gravado[i], mostrado[i]) << i;
    // A value already rounded to 4 decimals is unchanged by rounding again: 0.1902 passes, while
    // 0.19014 would become 0.1901 and fail.
    EXPECT_EQ(gravado[i], Arredonda(gravado[i], 4)) << i;
  }
}

// Callers append the file name straight onto this, with no separator in between.
QString Pasta() { return QString::fromUtf8(std::getenv("TEST_TMPDIR")); }

QByteArray Conteudo(const QString &caminho)
{
  // Opened without the Text flag, so the CR LF pairs reach the comparison untranslated on every
  // platform.
  QFile f(caminho);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
  return f.readAll();
}

void Escreve(const QString &caminho, const QByteArray &conteudo)
{
  // The file is flushed and closed when f goes out of scope, so a window can read it as soon as
  // this returns.
  QFile f(caminho);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(conteudo);
}

void Foto(QWidget *w, const char *nome)
{
  // Showing the window and waiting for it comes first, so that the picture is taken of a window
  // already laid out. The window stays visible afterwards, and the folder is relative to the
  // working directory.
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QDir().mkpath("imagens");
  EXPECT_TRUE(w->grab().save(QString("imagens/%1.png").arg(nome)));
}

// The textbook four-wire line, typed in metric.
void DadosAereos(TwVORNCDTAIR &w)
{
  // The order matters: the counts are typed first, btnLines then creates the rows, and only after
  // that are there cells to fill.
  Edit(&w, "edtPhases")->setText("3");
  Edit(&w, "edtNeutrals")->setText("1");
  Clica(&w, "btnLines");
  auto *g = Filho<QTableWidget>(&w, "grdCDTAIR");
  // The three phases share conductor and height and differ only in X, which is why the report's
  // matrices are not symmetrical between phases.
  for (int i = 0; i < 3; ++i)
    PoeLinha(g, i, {"0.19014", "0.0074368", QStringList{"0", "0.761963", "2.133496"}[i],
                    "8.838769", "0.0183134"});
  // Neutrals follow the phases in the same grid, so with three phases the first neutral is row 3.
  PoeLinha(g, 3, {"0.367852", "0.002481", "1.219141", "7.619628", "0.0143002"});
  // The box starts ticked; the expected matrices, with their unequal diagonals, belong to the line
  // with it unticked.
  Filho<QCheckBox>(&w, "chkTranspose")->setChecked(false);
}

// The textbook three concentric-neutral cables, plus optional independent neutrals.
void DadosCabos(TwVORNCDTSUB &w, int neutros = 0)
{
  Edit(&w, "edtCables")->setText("3");
  Edit(&w, "edtNeutrals")->setText(QString::number(neutros));
  Clica(&w, "btnLines");
  auto *g = Filho<QTableWidget>(&w, "grdCables");
  const QStringList x{"0", "0.152393", "0.304785"};
  // Each cable takes two rows, phase at 2 * i and its concentric neutral at 2 * i + 1, so cable 3
  // fills rows 4 and 5. The neutral row takes only three values.
  for (int i = 0; i < 3; ++i) {
    PoeLinha(g, 2 * i, {"0.254762", "0.0052118", "0.0144018", "13", "0.032766", x[i], "0"});
    PoeLinha(g, 2 * i + 1, {"9.241157", "0.000634", "0.0016281"});
  }
  auto *n = Filho<QTableWidget>(&w, "grdNeutrals");
  // X starts at 1, clear of the cables, which end at 0.304785; two conductors in the same place
  // would be refused.
  for (int j = 0; j < neutros; ++j)
    PoeLinha(n, j, {"0.367852", "0.002481", "0.0143002", QString::number(1 + j), "-0.3"});
  Filho<QCheckBox>(&w, "chkTranspose")->setChecked(false);
}

} // namespace

TEST(TwVORNCDTAIR, CriadaVaziaEDadosMontaAGrade)
{
  TwVORNCDTAIR w;
  auto *pag = Filho<QTabWidget>(&w, "pagCDTAIR");
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Linha Aérea"));
  EXPECT_EQ(Edit(&w, "edtTens")->text(), "12/20");
  EXPECT_EQ(Edit(&w, "edtResistivity")->text(), "100");
  EXPECT_EQ(Edit(&w, "edtFreq")->text(), "60");
  EXPECT_TRUE(Filho<QCheckBox>(&w, "chkTranspose")->isChecked());
  EXPECT_EQ(Paginas(pag), QStringList{"Linhas"});
  EXPECT_FALSE(Filho<QPushButton>(&w, "btnCDTAIR")->isEnabled());
  EXPECT_FALSE(Filho<QPushButton>(&w, "btnExport")->isEnabled());
  Foto(&w, "wVORNCDTAIR_linhas");

  Clica(&w, "btnLines"); // empty counts: nothing happens
  EXPECT_EQ(Paginas(pag), QStringList{"Linhas"});

  // The text is trimmed in the edit but keeps its fraction, while the layout uses the whole part:
  // 3 phases and 1 neutral give the 4 rows checked below.
  Edit(&w, "edtPhases")->setText("  3.7 ");
  Edit(&w, "edtNeutrals")->setText("1");
  Clica(&w, "btnLines");
  EXPECT_EQ(Edit(&w, "edtPhases")->text(), "3.7");
  auto *g = Filho<QTableWidget>(&w, "grdCDTAIR");
  EXPECT_EQ(Cabecalhos(g),
            QStringList({"Condutor", "R [Ohms/km]", "RMG [m]", "X [m]", "Y [m]", "d [m]"}));
  ASSERT_EQ(g->rowCount(), 4);
  EXPECT_EQ(Linha(g, 3), QStringList({"Neutro 1", "", "", "", "", ""}));
  EXPECT_EQ(g->item(0, 0)->text(), "Fase 1");
  EXPECT_FALSE(g->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(pag->currentWidget()->objectName(), "tabCDTAIR");
  EXPECT_TRUE(Filho<QPushButton>(&w, "btnCDTAIR")->isEnabled());

  // Calcular with an empty cell does nothing.
  Clica(&w, "btnCDTAIR");
  // A calculation would have added the report page as a third entry.
  EXPECT_EQ(Paginas(pag), QStringList({"Linhas", "Condutores"}));
}

TEST(TwVORNCDTAIR, CalculaOLivroMostraEGrava)
{
  CONDT condutor;
  // A value the window has no field for; the last line of the test checks that saving leaves it
  // alone.
  condutor.secc = 170.5;
  TwVORNCDTAIR w(nullptr, &condutor);
  DadosAereos(w);
  Foto(&w, "wVORNCDTAIR_condutores");

  // Saving before any calculation is refused, and the record keeps its default name.
  roteiro().EsperaCaixa(Resposta::Ok, "Nenhum cálculo");
  Clica(&w, "btnBurn");
  EXPECT_EQ(condutor.nome, "NO CABLE");

  Clica(&w, "btnCDTAIR");
  auto *pag = Filho<QTabWidget>(&w, "pagCDTAIR");
  EXPECT_EQ(Paginas(pag), QStringList({"Linhas", "Condutores", QString::fromUtf8("Relatório")}));
  EXPECT_EQ(pag->currentWidget()->objectName(), "tabReport");
  EXPECT_TRUE(Filho<QPushButton>(&w, "btnExport")->isEnabled());
  auto *r = Filho<QTreeWidget>(&w, "lvwReport");
  // The groups can be checked against each other. In the first, the diagonal resistances average
  // 0.2870 and the mutual ones 0.0968: their difference gives Z1 = 0.1902, and the diagonal plus
  // twice the mutual gives Z0 = 0.4806. The same sums over the susceptances give 3.5293 + 0.7681 =
  // 4.2974 for Y1 and 3.5293 - 1.5363 = 1.993 for Y0.
  ConfereRelatorio(r,
            QStringList({"0/: Za Za Zb Zb Zc Zc",
                         "0/1: 0.2843 0.6699 0.0969 0.3117 0.0954 0.2392",
                         "0/2: 0.0969 0.3117 0.2899 0.6513 0.0982 0.2632",
                         "0/3: 0.0954 0.2392 0.0982 0.2632 0.2867 0.6618",
                         "1/: R X", "1/Z1: 0.1902 0.3896", "1/Z0: 0.4806 1.2038",
                         "2/: Ya Ya Yb Yb Yc Yc",
                         "2/1: 0 3.5239 0 -1.141 0 -0.437",
                         "2/2: 0 -1.141 0 3.7142 0 -0.7264",
                         "2/3: 0 -0.437 0 -0.7264 0 3.3498",
                         "3/: G B", "3/Y1: 0 4.2974", "3/Y0: 0 1.993"}),
            1e-4);
  EXPECT_EQ(r->topLevelItem(2)->text(0), QString::fromUtf8("Matriz de Admitâncias [μS/km]"));
  Foto(&w, "wVORNCDTAIR_relatorio");

  // Each "ç" takes two bytes in UTF-8, so the check on left(79) proves that the name is cut by
  // characters, not by bytes, and never in the middle of one.
  const QString longo(100, QChar(u'ç'));
  Edit(&w, "edtName")->setText(longo);
  Edit(&w, "edtTens")->setText("13.8/23.1/34.5/69/88/138 kV");
  roteiro().EsperaCaixa(Resposta::Ok, "foram carregados com êxito");
  Clica(&w, "btnBurn");
  EXPECT_EQ(w.result(), 1);
  EXPECT_EQ(QString::fromStdString(condutor.nome), longo.left(79));
  // The 27 characters typed are cut to the first 23, which drops the last digit of 138 and the
  // unit.
  EXPECT_EQ(condutor.classe, "13.8/23.1/34.5/69/88/13");
  ConfereGravado(condutor, *w.Resultado(), "A");
  EXPECT_NEAR(condutor.r1, 0.1902, 1e-4);
  EXPECT_NEAR(condutor.b0, 1.993, 1e-4);
  EXPECT_EQ(condutor.secc, 170.5);
}

TEST(TwVORNCDTAIR, RecusasMostramSuaMensagem)
{
  TwVORNCDTAIR w;
  auto *pag = Filho<QTabWidget>(&w, "pagCDTAIR");
  Edit(&w, "edtPhases")->setText("2");
  Edit(&w, "edtNeutrals")->setText("1");
  roteiro().EsperaCaixa(Resposta::Ok, "3 ou 6");
  Clica(&w, "btnLines");
  EXPECT_EQ(Paginas(pag), QStringList{"Linhas"});
  // Text that is not a number gets its own message, different from the one for a number outside
  // the permitted counts.
  Edit(&w, "edtPhases")->setText("3x");
  roteiro().EsperaCaixa(Resposta::Ok, "'3x' não é um valor numérico válido");
  Clica(&w, "btnLines");

  DadosAereos(w);
  auto *g = Filho<QTableWidget>(&w, "grdCDTAIR");
  // Row 1, column 2 is the RMG of the second phase. Each bad value is put right before the next
  // one is tried, so each message has a single cause.
  g->item(1, 2)->setText("0");
  roteiro().EsperaCaixa(Resposta::Ok, "Fase 2: o RMG deve ser positivo");
  Clica(&w, "btnCDTAIR");
  // A decimal comma is refused; the cells take a point.
  g->item(1, 2)->setText("1,5");
  roteiro().EsperaCaixa(Resposta::Ok, "'1,5' não é um valor numérico válido");
  Clica(&w, "btnCDTAIR");
  EXPECT_EQ(w.Resultado(), nullptr);
  g->item(1, 2)->setText("0.0074368");
  Edit(&w, "edtFreq")->setText("0");
  roteiro().EsperaCaixa(Resposta::Ok, "frequência deve ser positiva");
  Clica(&w, "btnCDTAIR");

  // Counts raised past the grid: Calcular finds the rows empty and does nothing.
  Edit(&w, "edtFreq")->setText("60");
  Edit(&w, "edtNeutrals")->setText("2");
  Clica(&w, "btnCDTAIR");
  EXPECT_EQ(w.Resultado(), nullptr);
  // Going back to the count the grid was laid out for is enough to calculate, so changing the edit
  // alone left the cells as they were.
  Edit(&w, "edtNeutrals")->setText("1");
  Clica(&w, "btnCDTAIR");
  ASSERT_NE(w.Resultado(), nullptr);

  // Laying out again drops the calculation; Gravar without a record is refused.
  Clica(&w, "btnLines");
  EXPECT_EQ(w.Resultado(), nullptr);
  DadosAereos(w);
  Clica(&w, "btnCDTAIR");
  roteiro().EsperaCaixa(Resposta::Ok, "registro de condutor");
  Clica(&w, "btnBurn");
  // The test never shows the window itself, so the check rests on result() still being 0, that is,
  // on the refusal not having accepted the dialog.
  EXPECT_TRUE(w.isVisible() || w.result() == 0);
}

TEST(TwVORNCDTAIR, ExportaEImportaOArquivoTexto)
{
  const QString arquivo = Pasta() + "aerea.txt";
  {
    // The exporting window lives in its own block, so the import further down starts from a fresh
    // one.
    TwVORNCDTAIR w;
    DadosAereos(w);
    // Seven significant digits, to show the rounding to six in the file, where it becomes
    // 0.123457.
    Filho<QTableWidget>(&w, "grdCDTAIR")->item(0, 1)->setText("0.1234567");
    Clica(&w, "btnCDTAIR");
    // Cancelling the file dialog brings no message box and leaves no file.
    roteiro().EsperaArquivoCancelado();
    Clica(&w, "btnExport");
    EXPECT_FALSE(QFile::exists(arquivo));
    roteiro().EsperaArquivo(arquivo);
    roteiro().EsperaCaixa(Resposta::Ok, "Exportação realizada com sucesso!");
    Clica(&w, "btnExport");
    EXPECT_TRUE(roteiro().Pedidos().back().caixa.texto.contains("sucesso"));

    // A count that is not an integer stops it before anything is written.
    Edit(&w, "edtPhases")->setText("3.7");
    // Laying out accepts 3.7 and uses its whole part, but the export does not. The file dialog
    // comes first and the count is refused after it, with the chosen file still not created.
    roteiro().EsperaArquivo(Pasta() + "outro.txt");
    roteiro().EsperaCaixa(Resposta::Ok, "'3.7' não é um valor numérico válido");
    Clica(&w, "btnExport");
    EXPECT_FALSE(QFile::exists(Pasta() + "outro.txt"));
  }
  // The counts come first, then resistivity and frequency, then one conductor per line in the
  // grid's column order, phases before neutrals. Numbers carry six significant digits, so 8.838769
  // is written 8.83877, and no line end follows the last line.
  EXPECT_EQ(Conteudo(arquivo), "3 1\r\n100 60\r\n"
                               "0.123457 0.0074368 0 8.83877 0.0183134\r\n"
                               "0.19014 0.0074368 0.761963 8.83877 0.0183134\r\n"
                               "0.19014 0.0074368 2.1335 8.83877 0.0183134\r\n"
                               "0.367852 0.002481 1.21914 7.61963 0.0143002");

  TwVORNCDTAIR w;
  roteiro().EsperaArquivo(arquivo);
  // No btnLines here: the import fills the edits, lays out the grid and enables the calculation by
  // itself.
  Clica(&w, "btnImport");
  EXPECT_EQ(Edit(&w, "edtPhases")->text(), "3");
  EXPECT_EQ(Edit(&w, "edtFreq")->text(), "60");
  auto *g = Filho<QTableWidget>(&w, "grdCDTAIR");
  ASSERT_EQ(g->rowCount(), 4);
  EXPECT_EQ(Linha(g, 0),
            QStringList({"Fase 1", "0.123457", "0.0074368", "0", "8.83877", "0.0183134"}));
  EXPECT_EQ(Linha(g, 3),
            QStringList({"Neutro 1", "0.367852", "0.002481", "1.21914", "7.61963", "0.0143002"}));
  EXPECT_TRUE(Filho<QPushButton>(&w, "btnCDTAIR")->isEnabled());

  // A file that cannot be read changes nothing.
  roteiro().EsperaArquivo(Pasta() + "nao-existe.txt");
  roteiro().EsperaCaixa(Resposta::Ok, "Não foi possível abrir");
  Clica(&w, "btnImport");
  EXPECT_EQ(Edit(&w, "edtPhases")->text(), "3");
  EXPECT_EQ(g->rowCount(), 4);
}

TEST(TwVORNCDTSUB, CriadaVaziaEDadosMontaAsGrades)
{
  TwVORNCDTSUB w;
  auto *pag = Filho<QTabWidget>(&w, "pagCableSub");
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Linha Subterrânea"));
  EXPECT_EQ(Edit(&w, "edtTens")->text(), "12/20");
  EXPECT_TRUE(Edit(&w, "edtCables")->text().isEmpty());
  EXPECT_EQ(Paginas(pag), QStringList{"Linhas"});
  EXPECT_FALSE(Filho<QPushButton>(&w, "btnCableSub")->isEnabled());
  Foto(&w, "wVORNCDTSUB_linhas");
  Clica(&w, "btnLines");
  EXPECT_EQ(Paginas(pag), QStringList{"Linhas"});

  // Three cables from the whole part of 3.7, at two rows each, make the 6 rows below. The page for
  // independent neutrals shows even with none, over an empty grid.
  Edit(&w, "edtCables")->setText(" 3.7");
  Edit(&w, "edtNeutrals")->setText("0");
  Clica(&w, "btnLines");
  EXPECT_EQ(Edit(&w, "edtCables")->text(), "3.7");
  EXPECT_EQ(Paginas(pag), QStringList({"Linhas", "Cabos", "Neutros"}));
  EXPECT_EQ(pag->currentWidget()->objectName(), "tabCables");
  auto *g = Filho<QTableWidget>(&w, "grdCables");
  ASSERT_EQ(g->rowCount(), 6);
  EXPECT_EQ(Cabecalhos(g).join('|'), QString::fromUtf8("Cabo|R [Ohms/km]|RMG [m]|Diâmetro [m]|"
                                                       "Nº de fios neutros|Diâmetro externo [m]|"
                                                       "X [m]|Y [m]"));
  EXPECT_EQ(g->item(4, 0)->text(), "Cabo 3 [Fase]");
  EXPECT_EQ(g->item(5, 0)->text(), "Cabo 3 [Neutro]");
  // Row 5 is a neutral row, and X is typed only in its cable's phase row.
  EXPECT_FALSE(g->item(5, 6)->flags() & Qt::ItemIsEditable);
  auto *n = Filho<QTableWidget>(&w, "grdNeutrals");
  EXPECT_EQ(n->rowCount(), 0);
  EXPECT_EQ(n->horizontalHeaderItem(0)->text(), "Neutro");

  // A refused count leaves the earlier layout standing, still with 6 rows.
  Edit(&w, "edtCables")->setText("11");
  roteiro().EsperaCaixa(Resposta::Ok, "3 ou 6");
  Clica(&w, "btnLines");
  EXPECT_EQ(g->rowCount(), 6);
}

TEST(TwVORNCDTSUB, CalculaOLivroMostraEGrava)
{
  CONDT condutor;
  TwVORNCDTSUB w(nullptr, &condutor);
  DadosCabos(w);
  Foto(&w, "wVORNCDTSUB_cabos");
  // Index 2 is the page of independent neutrals, after the lines and the cables.
  Filho<QTabWidget>(&w, "pagCableSub")->setCurrentIndex(2);
  Foto(&w, "wVORNCDTSUB_neutros");

  Clica(&w, "btnCableSub");
  auto *r = Filho<QTreeWidget>(&w, "lvwReport");
  // The admittance matrix has no mutual terms, so Y1 and Y0 both equal the diagonal, 60.0306. For
  // the impedances, the diagonal resistances average 0.4941 and the mutual ones 0.1912, which
  // gives Z0 = 0.4941 + 2 * 0.1912 = 0.8765.
  ConfereRelatorio(r,
            QStringList({"0/: Za Za Zb Zb Zc Zc",
                         "0/1: 0.496 0.2773 0.1983 0.0204 0.177 -0.0089",
                         "0/2: 0.1983 0.0204 0.4903 0.2511 0.1983 0.0204",
                         "0/3: 0.177 -0.0089 0.1983 0.0204 0.496 0.2773",
                         "1/: R X", "1/Z1: 0.3028 0.258", "1/Z0: 0.8765 0.2899",
                         "2/: Ya Ya Yb Yb Yc Yc",
                         "2/1: 0 60.0306 0 0 0 0",
                         "2/2: 0 0 0 60.0306 0 0",
                         "2/3: 0 0 0 0 0 60.0306",
                         "3/: G B", "3/Y1: 0 60.0306", "3/Y0: 0 60.0306"}),
            5e-4);
  Foto(&w, "wVORNCDTSUB_relatorio");

  // Laying out again drops the calculation.
  Clica(&w, "btnLines");
  roteiro().EsperaCaixa(Resposta::Ok, "Nenhum cálculo");
  Clica(&w, "btnBurn");

  // Laying out dropped the result, so the data is typed and calculated again before saving can
  // succeed.
  DadosCabos(w);
  Clica(&w, "btnCableSub");
  Edit(&w, "edtName")->setText("CABO 250 AA");
  roteiro().EsperaCaixa(Resposta::Ok, "Os dados do tronco CABO 250 AA foram carregados com êxito.");
  Clica(&w, "btnBurn");
  EXPECT_EQ(w.result(), 1);
  EXPECT_EQ(condutor.nome, "CABO 250 AA");
  EXPECT_EQ(condutor.classe, "12/20");
  ConfereGravado(condutor, *w.Resultado(), "S");
  EXPECT_NEAR(condutor.x0, 0.2899, 1e-4);
  EXPECT_NEAR(condutor.b1, 60.0306, 5e-4);
}

TEST(TwVORNCDTSUB, RecusasECancelar)
{
  CONDT condutor;
  TwVORNCDTSUB w(nullptr, &condutor);
  DadosCabos(w);
  auto *g = Filho<QTableWidget>(&w, "grdCables");
  // Wire count and outer diameter are typed in the phase row, here row 2 for cable 2, yet the
  // messages name the cable's neutral, which they describe.
  g->item(2, 4)->setText("0");
  roteiro().EsperaCaixa(Resposta::Ok, "Cabo 2 [Neutro]: o número de fios neutros");
  Clica(&w, "btnCableSub");
  g->item(2, 4)->setText("13");
  // Smaller than the 0.0144018 diameter given in the same row.
  g->item(2, 5)->setText("0.01");
  roteiro().EsperaCaixa(Resposta::Ok, "Cabo 2 [Neutro]: o diâmetro externo");
  Clica(&w, "btnCableSub");
  g->item(2, 5)->setText("0.032766");
  // Gives cable 3 the X of cable 2; with Y at 0 for both, the two coincide.
  g->item(4, 6)->setText("0.152393");
  roteiro().EsperaCaixa(Resposta::Ok, "Cabo 2 [Fase] e Cabo 3 [Fase] ocupam o mesmo lugar");
  Clica(&w, "btnCableSub");
  EXPECT_EQ(w.Resultado(), nullptr);
  // An empty cell: nothing, no message.
  g->item(4, 6)->setText("");
  Clica(&w, "btnCableSub");
  EXPECT_EQ(w.Resultado(), nullptr);

  Clica(&w, "btnCancel");
  // Cancelling ends with 2, not with Qt's usual 0 for a rejected dialog, and the record is not
  // touched.
  EXPECT_EQ(w.result(), 2);
  EXPECT_EQ(condutor.nome, "NO CABLE");
}

TEST(TwVORNCDTSUB, ExportaEImportaOArquivoTexto)
{
  const QString arquivo = Pasta() + "cabos.txt";
  {
    TwVORNCDTSUB w;
    DadosCabos(w, 1);
    Clica(&w, "btnCableSub");
    ASSERT_NE(w.Resultado(), nullptr);
    roteiro().EsperaArquivo(arquivo);
    roteiro().EsperaCaixa(Resposta::Ok, "sucesso");
    Clica(&w, "btnExport");
  }
  // The conductors come grouped by kind, not by cable: the three phases, the three concentric
  // neutrals, then the independent one. After them come outer diameter and wire count for each
  // cable, in the opposite order to the grid's columns, and last the X and Y of the cables and of
  // the independent neutral.
  EXPECT_EQ(Conteudo(arquivo), "3 1\r\n100 60\r\n"
                               "0.254762 0.0052118 0.0144018\r\n"
                               "0.254762 0.0052118 0.0144018\r\n"
                               "0.254762 0.0052118 0.0144018\r\n"
                               "9.24116 0.000634 0.0016281\r\n"
                               "9.24116 0.000634 0.0016281\r\n"
                               "9.24116 0.000634 0.0016281\r\n"
                               "0.367852 0.002481 0.0143002\r\n"
                               "0.032766 13\r\n0.032766 13\r\n0.032766 13\r\n"
                               "0 0\r\n0.152393 0\r\n0.304785 0\r\n"
                               "1 -0.3");

  TwVORNCDTSUB w;
  roteiro().EsperaArquivo(arquivo);
  Clica(&w, "btnImport");
  auto *g = Filho<QTableWidget>(&w, "grdCables");
  ASSERT_EQ(g->rowCount(), 6);
  EXPECT_EQ(Linha(g, 2), QStringList({"Cabo 2 [Fase]", "0.254762", "0.0052118", "0.0144018", "13",
                                      "0.032766", "0.152393", "0"}));
  // Only the caption and the three values a neutral row takes are compared.
  EXPECT_EQ(Linha(g, 3).mid(0, 4),
            QStringList({"Cabo 2 [Neutro]", "9.24116", "0.000634", "0.0016281"}));
  EXPECT_EQ(Linha(Filho<QTableWidget>(&w, "grdNeutrals"), 0),
            QStringList({"Neutro 1", "0.367852", "0.002481", "0.0143002", "1", "-0.3"}));
  // The reread values must be complete and valid enough to calculate, which also leaves a result
  // for the short file to drop.
  Clica(&w, "btnCableSub");
  ASSERT_NE(w.Resultado(), nullptr);

  // A short file leaves the cells it does not reach empty.
  Escreve(Pasta() + "curto.txt", "3 0\n100 60\n0.25 0.005");
  roteiro().EsperaArquivo(Pasta() + "curto.txt");
  Clica(&w, "btnImport");
  // The file ends after two of the first cable's three values, so the third cell is empty,
  // although this same grid held 0.0144018 there before. The import also discards the earlier
  // result.
  EXPECT_EQ(Linha(g, 0).mid(1, 3), QStringList({"0.25", "0.005", ""}));
  EXPECT_EQ(w.Resultado(), nullptr);
}
