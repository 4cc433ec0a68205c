// The table exporter: the four formats byte for byte under a fixed clock, the filters, failures
// that leave the target as it was, and snapshots of a real tree widget and of meters recorded by
// the engine.
#include "Nucleo/Export/Exportar.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd/pmd.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo by the namespace of the argument's type, so this overload has to sit in
// Qt's own namespace when Qt is built with one. With it a failed comparison shows the text, not a
// list of characters.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
  *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The one instant used both by the exporter, through Fixo, and by the expected headers below, so
// the bytes can be compared exactly.
const QDateTime agora(QDate(2026, 3, 4), QTime(5, 6, 7));
QDateTime Fixo()
{
  return agora;
}

// The date and time texts of the fixed clock, in the user's formats.
QString Data()
{
  // Formatted through the system locale at run time, so the expected text follows the machine's
  // settings and no date layout is fixed here.
  return QLocale::system().toString(agora.date(), QLocale::ShortFormat);
}
// The time takes the long format while the date takes the short one; swapping either breaks the
// header comparisons.
QString Hora()
{
  return QLocale::system().toString(agora.time(), QLocale::LongFormat);
}
QString DataHora()
{
  // CSV and MATLAB headers carry date and time together, joined by one blank. The text format puts
  // them on two lines and uses Data and Hora directly.
  return Data() + " " + Hora();
}

QByteArray Le(const QString &caminho)
{
  // The function returns a value, so it can't use ASSERT. If the file does not open, the failure
  // is recorded and the result is empty.
  QFile f(caminho);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
  return f.readAll();
}

// Lines joined by CR LF; the last one gets its line end too unless `fimAberto`.
QByteArray Linhas(const QStringList &linhas, bool fimAberto = false)
{
  // The lines are joined as Unicode and converted once at the end. {"a", "b"} gives "a\r\nb\r\n",
  // six bytes, or "a\r\nb" with `fimAberto`, which the MATLAB format needs.
  QString t = linhas.join("\r\n");
  if (!fimAberto)
    t += "\r\n";
  return ParaWindows1252(t);
}

struct Arquivos : ::testing::Test
{
  // Must end with a slash, since file names are appended directly. It is not const because the
  // failure test moves to a subfolder.
  QString pasta = QString::fromLocal8Bit(qgetenv("TEST_TMPDIR")) + "exportar/";
  Arquivos()
  {
    QDir().mkpath(pasta);
    // The exporter's clock is a static hook, so it is set before a test body can save anything.
    Exportar::relogio = Fixo;
  }
  // Saves and reads back at once. With the default name each save replaces the file of the one
  // before, so a result has to be taken from the returned bytes. An exception from Salva passes
  // through and nothing is read.
  QByteArray salva(Exportar &e, int formato, const QString &titulo = {}, const char *nome = "t")
  {
    const QString caminho = pasta + nome;
    e.Salva(caminho, formato, titulo);
    return Le(caminho);
  }
};

// Two columns, a name and a number; `numeros` replaces the name column by numbers.
std::unique_ptr<QStandardItemModel> Modelo(const QStringList &titulos,
                                           const std::vector<QStringList> &linhas)
{
  // The column count comes from the titles and the row count from `linhas`, so titles with an
  // empty list give a model with headers and no rows. The model owns the items set below.
  auto m = std::make_unique<QStandardItemModel>(static_cast<int>(linhas.size()), titulos.size());
  m->setHorizontalHeaderLabels(titulos);
  for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
    for (int j = 0; j < linhas[i].size(); ++j)
      m->setItem(i, j, new QStandardItem(linhas[i][j]));
  return m;
}

TEST_F(Arquivos, TextoComESemTituloECabecalho)
{
  auto m = Modelo({"Tempo", "Relé"}, {{"0.1", "Disjuntor aberto"}, {"0.2", "Ação"}});
  Exportar e(m.get());
  const QStringList corpo = {"Tempo\tRelé", "0.1\tDisjuntor aberto", "0.2\tAção"};
  // A title adds one line, "# Log", ahead of the "#" that opens the untitled header: six header
  // lines against five, the blank one included.
  EXPECT_EQ(salva(e, Exportar::FormatoTexto, "Log"),
            Linhas(QStringList{"# Log", "#", "# Data: " + Data(), "# Hora: " + Hora(), "#", ""} + corpo));
  // Salva leaves the title it was given in the exporter.
  EXPECT_EQ(e.Titulo, "Log");
  EXPECT_EQ(salva(e, Exportar::FormatoTexto),
            Linhas(QStringList{"#", "# Data: " + Data(), "# Hora: " + Hora(), "#", ""} + corpo));
  // This drops the "#" block but keeps the line of column titles, which belongs to the body.
  e.SemCabecalho = true;
  EXPECT_EQ(salva(e, Exportar::FormatoTexto), Linhas(corpo));
  // Format numbers outside the known ones, here 0, 6 and -1, fall back to plain text and raise no
  // error.
  EXPECT_EQ(salva(e, 0), Linhas(corpo));
  EXPECT_EQ(salva(e, 6), Linhas(corpo));
  EXPECT_EQ(salva(e, -1), Linhas(corpo));
  // This format yields an empty file. The file must still exist, because Le checks that it opens,
  // and the text saved before under the same name must be gone.
  EXPECT_EQ(salva(e, Exportar::FormatoTextoFormatado), QByteArray());
  // Windows-1252: "é" and "ç", "ã" are single bytes.
  EXPECT_TRUE(salva(e, 1).startsWith("Tempo\tRel\xE9\r\n"));
}

TEST_F(Arquivos, CsvNumerosEAspas)
{
  // The cells are texts that the CSV format reads as numbers and writes again with six significant
  // digits: "12.34560" becomes 12.3456, "0.00001" becomes 1e-05 and "1234567" becomes 1.23457e+06.
  auto m = Modelo({"t", "a,b", "c;d", "\"e\""}, {{"12.34560", "0.00001", "1234567", "-2"}});
  Exportar e(m.get());
  const QByteArray virgula = salva(e, Exportar::FormatoCsv, "Titulo, sem aspas");
  // A column title is quoted when it contains the separator in use: "a,b" here, "c;d" in the
  // semicolon format below. The table's title is written as it is, even with a comma in it.
  EXPECT_EQ(virgula, Linhas({"Titulo, sem aspas," + DataHora(), "t,\"a,b\",c;d,\"e\"",
                             "12.3456,1e-05,1.23457e+06,-2"}));
  // Without a title the first field is "---", so the date stays in the second column.
  EXPECT_EQ(salva(e, Exportar::FormatoCsvPontoVirgula),
            Linhas({"---;" + DataHora(), "t;a,b;\"c;d\";\"e\"", "12.3456;1e-05;1.23457e+06;-2"}));
  e.SemCabecalho = true;
  EXPECT_EQ(salva(e, Exportar::FormatoCsv),
            Linhas({"t,\"a,b\",c;d,\"e\"", "12.3456,1e-05,1.23457e+06,-2"}));
}

TEST_F(Arquivos, Matlab)
{
  auto m = Modelo({"tempo", "V"}, {{"0", "1.0"}, {"0.5", "0.98"}});
  Exportar e(m.get());
  // The matrix rows are separated by tabs, and numbers lose their trailing zeros: "1.0" is written
  // as 1. Nothing follows the closing "];", hence the open end passed to Linhas.
  const QStringList corpo = {"dados = [", "0\t1", "0.5\t0.98", "];"};
  EXPECT_EQ(salva(e, Exportar::FormatoMatlab, "Medidores"),
            Linhas(QStringList{"%{", "Medidores", DataHora(), "", "Descricao das Colunas da Matriz:",
                               "\ttempo", "\tV", "", "%}", ""} +
                       corpo,
                   true));
  // An empty title removes its line from the comment block; there is no "---" placeholder as in
  // CSV.
  EXPECT_EQ(salva(e, Exportar::FormatoMatlab),
            Linhas(QStringList{"%{", DataHora(), "", "Descricao das Colunas da Matriz:", "\ttempo",
                               "\tV", "", "%}", ""} +
                       corpo,
                   true));
  // Without the header the whole %{ ... %} block goes, and the column names with it, as they are
  // written nowhere else in this format.
  e.SemCabecalho = true;
  EXPECT_EQ(salva(e, Exportar::FormatoMatlab), Linhas(corpo, true));
}

TEST_F(Arquivos, SemColunasESemLinhas)
{
  QStandardItemModel vazio;
  Exportar e(&vazio);
  // A model without columns gives the header alone, with no empty title line after it.
  EXPECT_EQ(salva(e, Exportar::FormatoTexto),
            Linhas({"#", "# Data: " + Data(), "# Hora: " + Hora(), "#", ""}));
  EXPECT_EQ(salva(e, Exportar::FormatoCsv), Linhas({"---," + DataHora()}));
  // The heading of the column list stays even when it has nothing to list, and the matrix is
  // opened and closed with no rows.
  EXPECT_EQ(salva(e, Exportar::FormatoMatlab),
            Linhas({"%{", DataHora(), "", "Descricao das Colunas da Matriz:", "", "%}", "",
                    "dados = [", "];"},
                   true));
  // Titles without rows: MATLAB still gets an empty matrix, and CSV gets its line of titles.
  auto titulos = Modelo({"a", "b"}, {});
  Exportar so(titulos.get());
  so.SemCabecalho = true;
  EXPECT_EQ(salva(so, Exportar::FormatoMatlab), Linhas({"dados = [", "];"}, true));
  EXPECT_EQ(salva(so, Exportar::FormatoCsvPontoVirgula), Linhas({"a;b"}));
}

TEST(Filtros, TextosEIndices)
{
  EXPECT_EQ(Exportar::Filtro(),
            "Arquivo de Texto (*.txt)|*.txt|Planilha CSV (';' como separador) (*.csv)|*.csv|"
            "Planilha CSV (*.csv)|*.csv|Matriz de dados do MATLAB (*.m)|*.m");
  EXPECT_EQ(Exportar::FiltroSemMatlab(),
            "Arquivo de Texto (*.txt)|*.txt|Planilha CSV (';' como separador) (*.csv)|*.csv|"
            "Planilha CSV (*.csv)|*.csv");
  // Filter positions count from 1 and are not format numbers. The second entry, CSV with ';',
  // gives format 3 and the third, plain CSV, gives 2. Position 4 gives 4 with MATLAB in the list
  // and 5 without it. Positions 0, 6 and -1 fall back to 1, text.
  const struct
  {
    int indice, comMatlab, semMatlab;
  } casos[] = {{1, 1, 1}, {2, 3, 3}, {3, 2, 2}, {4, 4, 5}, {5, 5, 1}, {0, 1, 1}, {6, 1, 1}, {-1, 1, 1}};
  for (const auto &c : casos) {
    EXPECT_EQ(Exportar::FormatoDoFiltro(c.indice), c.comMatlab) << c.indice;
    EXPECT_EQ(Exportar::FormatoDoFiltroSemMatlab(c.indice), c.semMatlab) << c.indice;
  }
}

TEST_F(Arquivos, FalhasDeixamOArquivoAnterior)
{
  auto m = Modelo({"Tempo", "Mensagem"}, {{"0.1", "2.5"}, {"0.2", "Simulação iniciada."}});
  Exportar e(m.get());
  // Caught by hand and not with EXPECT_THROW, because the message has to name the path that
  // failed.
  try {
    e.Salva(pasta + "falta/x.txt", Exportar::FormatoTexto, "");
    ADD_FAILURE() << "a missing folder was written";
  } catch (const ErroExportar &x) {
    EXPECT_TRUE(x.Texto().contains("falta/x.txt")) << x.what();
  }
  EXPECT_FALSE(QFile::exists(pasta + "falta/x.txt"));

  // A folder of its own, so that the listing at the end sees just the files of this test and a
  // leftover temporary would show.
  pasta += "falhas/";
  QDir().mkpath(pasta);
  // The earlier file is made in the text format, which accepts the text cell that the two numeric
  // formats refuse.
  const QByteArray antes = salva(e, Exportar::FormatoTexto, "", "anterior.csv");
  for (int formato : {Exportar::FormatoCsv, Exportar::FormatoMatlab}) {
    try {
      e.Salva(pasta + "anterior.csv", formato, "");
      ADD_FAILURE() << "a text cell was written as a number";
    } catch (const ErroExportar &x) {
      // The message counts rows and columns from 1 and leaves the title line out: the cell at
      // model position (1, 1) is reported as "Linha 2, coluna 2".
      EXPECT_TRUE(x.Texto().contains("Linha 2, coluna 2")) << x.what();
      EXPECT_TRUE(x.Texto().contains("Simulação iniciada.")) << x.what();
    }
    EXPECT_EQ(Le(pasta + "anterior.csv"), antes);
  }
  EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{"anterior.csv"}) << "no temporary left";

  // An empty cell is no number either.
  auto vazia = Modelo({"a"}, {{""}});
  // This holds for cells of a table model. A chart series that is too short also gives empty
  // cells, but those are exported, as the chart tests show.
  Exportar v(vazia.get());
  EXPECT_THROW(v.Salva(pasta + "v.csv", Exportar::FormatoCsv, ""), ErroExportar);
}

TEST_F(Arquivos, ArvoreComoLista)
{
  QTreeWidget lista;
  lista.setHeaderLabels({"", "Tempo", "Relé", "Medida"});
  new QTreeWidgetItem(&lista, QStringList{"", "0.10", "R1", "1.5"});
  new QTreeWidgetItem(&lista, QStringList{"", "0.20", "R2"});  // fewer texts: empty cells
  Exportar e(lista.model());
  // The header's empty first title is kept as a column, so "Relé" is column 2 in the calls to
  // Celula below.
  EXPECT_EQ(e.Colunas(), (QStringList{"", "Tempo", "Relé", "Medida"}));
  lista.clear();  // the snapshot keeps no reference to its source
  // Stops the test if the snapshot lost its rows, since the cell reads after it need both of them.
  ASSERT_EQ(e.NumLinhas(), 2);
  EXPECT_EQ(e.Celula(0, 2), "R1");
  EXPECT_EQ(e.Celula(1, 3), "");
  e.SemCabecalho = true;
  // The empty first column puts a tab at the start of each line, and the missing fourth text
  // leaves one at the end of the last.
  EXPECT_EQ(salva(e, Exportar::FormatoTexto), Linhas({"\tTempo\tRelé\tMedida", "\t0.10\tR1\t1.5", "\t0.20\tR2\t"}));
}

// ---- Charts ------------------------------------------------------------------------------------

// Time at the bottom in seconds, "pu" on the left and "MW" on the right; V1 on the left, a series
// with a blank title on the right with one point less, one without axis.
struct Grafico : Arquivos
{
  QChart grafico;
  Grafico()
  {
    auto *x = new QValueAxis, *esq = new QValueAxis, *dir = new QValueAxis;
    x->setTitleText("s");
    esq->setTitleText("pu");
    dir->setTitleText("MW");
    // The chart takes ownership of the axes here and of the series in addSeries, so nothing is
    // deleted by hand.
    grafico.addAxis(x, Qt::AlignBottom);
    grafico.addAxis(esq, Qt::AlignLeft);
    grafico.addAxis(dir, Qt::AlignRight);
    auto serie = [&](const QString &titulo, const char *nome, QValueAxis *eixo,
                     std::initializer_list<QPointF> pontos) {
      auto *s = new QLineSeries;
      s->setName(titulo);
      s->setObjectName(nome);
      s->append(QList<QPointF>(pontos));
      grafico.addSeries(s);
      // Axes can be attached only once they and the series are in the same chart, so this comes
      // after addAxis and addSeries.
      if (eixo) {
        s->attachAxis(x);
        s->attachAxis(eixo);
      }
    };
    serie(" V1", "Serie1", esq, {{0, 1}, {0.5, 2}, {1.0, 0.1234567}});
    // The title is blank, so the column has to be named after the object, "P2". With two points
    // against three, its last cell is missing.
    serie("  ", "P2", dir, {{0, 100}, {0.5, 1234567}});
    serie("", "Livre", nullptr, {{0, 3}, {0.5, 3}, {1.0, 0.00001}});
  }
};

TEST_F(Grafico, ColunasCelulasESerieCurta)
{
  // The snapshot is taken before the series are removed, which deletes them; what is read below
  // must come from the exporter's own copy.
  Exportar e(&grafico);
  grafico.removeAllSeries();
  // A title is kept as given, leading blank included, and followed by the unit of its vertical
  // axis. A blank title gives way to the object name. "Livre", attached to no axis, is given "MW",
  // the title of the right axis.
  EXPECT_EQ(e.Colunas(), (QStringList{"tempo [s]", " V1 pu", "P2 MW", "Livre MW"}));
  ASSERT_EQ(e.NumLinhas(), 3);
  // Chart cells are rounded to five decimals without trailing zeros: 0.1234567 becomes 0.12346,
  // while 1234567 and 0.00001 stay in plain notation. The point that P2 lacks is an empty field
  // between two tabs.
  EXPECT_EQ(salva(e, Exportar::FormatoTexto, "Tensoes"),
            Linhas({"# Tensoes", "#", "# Data: " + Data(), "# Hora: " + Hora(), "#", "",
                    "tempo [s]\t V1 pu\tP2 MW\tLivre MW", "0\t1\t100\t3", "0.5\t2\t1234567\t3",
                    "1\t0.12346\t\t0.00001"}));
  e.SemCabecalho = true;
  // The numeric formats convert the rounded cells again to six significant digits, so 0.00001
  // turns into 1e-05. The missing point stays empty in CSV.
  EXPECT_EQ(salva(e, Exportar::FormatoCsvPontoVirgula),
            Linhas({"tempo [s]; V1 pu;P2 MW;Livre MW", "0;1;100;3", "0.5;2;1.23457e+06;3",
                    "1;0.12346;;1e-05"}));
  // MATLAB needs the same number of columns in each matrix row, so the missing point is written as
  // NaN here.
  EXPECT_EQ(salva(e, Exportar::FormatoMatlab),
            Linhas({"dados = [", "0\t1\t100\t3", "0.5\t2\t1.23457e+06\t3", "1\t0.12346\tNaN\t1e-05",
                    "];"},
                   true));
}

TEST_F(Grafico, SemSeries)
{
  // With no series there is nothing to take the times from, and the constructor itself refuses the
  // chart.
  grafico.removeAllSeries();
  EXPECT_THROW(Exportar e(&grafico), ErroExportar);
}

// ---- Meters recorded by the engine ------------------------------------------------------------

struct Outro : VOLT
{
  // A voltage meter under a type name the exporter has no unit for; its column title then ends in
  // a blank with no bracket after it.
  Outro() : VOLT("Outro", 1, 0) { settype("XYZ"); }
};

struct Medidores : Arquivos
{
  SEE see{"teste"};
  pmd::SE s1, s2;
  List<double> tempos;
  VOLT *v = nullptr;
  FREQ *f = nullptr;
  MW *p = nullptr;
  EXPORT *w = nullptr, *d = nullptr;
  Outro *o = nullptr;

  Medidores()
  {
    s1 = pmd::novase(see.area(), 1, 1);
    s2 = pmd::novase(see.area(), 2, 1);
    v = static_cast<VOLT *>(s1.s->addmedidorno(new VOLT("V1", 1, 0), 1));
    p = static_cast<MW *>(s1.s->addmedidordevice(new MW("P"), s1.carga, 1));
    w = static_cast<EXPORT *>(s1.s->addmedidordevice(new EXPORT("W", "w"), s1.ger, 1));
    d = static_cast<EXPORT *>(s2.s->addmedidordevice(new EXPORT("D", "delt"), s2.ger, 1));
    f = static_cast<FREQ *>(s2.s->addmedidorno(new FREQ("F", 'B'), 1));
    o = static_cast<Outro *>(s2.s->addmedidorno(new Outro, 2));
    // The topology comes first: the bar whose voltage is changed below is reached through a node
    // once the buses have been built.
    see.montatopologia(0);
    // Recording is switched on for the meters before the first registra, so that they hold one
    // sample for each instant.
    for (MEDIDOR *m : std::initializer_list<MEDIDOR *>{v, p, w, d, f, o})
      m->setregistro(1);
    STATEbar *st = static_cast<NO *>(s1.b1)->barra()->state();
    const double modulo[] = {1.0, 0.95, 1.0234567};
    for (int k = 0; k < 3; ++k) {
      // The voltage is set before registra takes the sample. The three rounds give times 0, 0.01
      // and 0.02 with magnitudes 1.0, 0.95 and 1.0234567; `tempos` is filled beside them and must
      // keep the same length.
      st->settensao(tens(modulo[k], 0.0, POLAR));
      tempos.add(0.01 * k);
      see.registra();
    }
  }
};

// Islands at depth 0, groups at depth 1, meters at depth 2.
void Arvore(QTreeWidget &t, const std::vector<std::vector<std::vector<MEDIDOR *>>> &ilhas)
{
  for (const auto &ilha : ilhas) {
    auto *i = new QTreeWidgetItem(&t, QStringList{"Ilha"});
    for (const auto &grupo : ilha) {
      auto *g = new QTreeWidgetItem(i, QStringList{"Grupo"});
      for (MEDIDOR *m : grupo) {
        auto *x = new QTreeWidgetItem(g, QStringList{m->name()});
        // The exporter finds the meter through this object in column 0; the item's text is just a
        // label.
        x->setData(0, Qt::UserRole, VarianteObjeto(m));
        // A level below the meters that carries no object. It must not add a column.
        new QTreeWidgetItem(x, QStringList{"mais fundo"});
      }
    }
  }
}

TEST_F(Medidores, TitulosUnidadesEAmostras)
{
  QTreeWidget t;
  // Columns follow the tree and not the order in which the meters were created: W comes before P
  // here, although P was added first.
  Arvore(t, {{{v, w}, {p}}, {{d, f, o}}});
  Exportar e(&t, tempos);
  // The unit depends on the meter, and for EXPORT on the variable it reads: "w" is in rad/s and
  // "delt" in degrees. The prefix names the substation, which tells apart meters of the two.
  EXPECT_EQ(e.Colunas(), (QStringList{"tempo [segundos]", "[SE1] V1 [pu]", "[SE1] W [rad/s]", "[SE1] P [MW]",
                                      "[SE2] D [graus]", "[SE2] F [Hz]", "[SE2] Outro "}));
  ASSERT_EQ(e.NumLinhas(), 3);
  // Times and samples are kept with five fixed decimals, so 1.0234567 is stored as 1.02346.
  EXPECT_EQ(e.Celula(0, 0), "0.00000");
  EXPECT_EQ(e.Celula(2, 0), "0.02000");
  EXPECT_EQ(e.Celula(0, 1), "1.00000");
  EXPECT_EQ(e.Celula(1, 1), "0.95000");
  EXPECT_EQ(e.Celula(2, 1), "1.02346");

  e.SemCabecalho = true;
  const QByteArray csv = salva(e, Exportar::FormatoCsv);
  // The leading line end ties the match to the start of a row, and the stored "0.01000" and
  // "0.95000" have lost their zeros.
  EXPECT_TRUE(csv.contains("\r\n0.01,0.95,")) << csv.constData();
  EXPECT_TRUE(csv.contains("\r\n0.02,1.02346,")) << csv.constData();
}

TEST_F(Medidores, MenosAmostrasQueTempos)
{
  QTreeWidget t;
  Arvore(t, {{{v, p}}});
  // A fourth time against three samples for each meter. The export must stop and name V1, the
  // first meter in the tree.
  tempos.add(0.03);
  try {
    Exportar e(&t, tempos);
    ADD_FAILURE() << "a meter short of samples was exported";
  } catch (const ErroExportar &x) {
    EXPECT_EQ(x.Texto(), "O Medidor (V1) não possui registros.");
  }
}

} // namespace
