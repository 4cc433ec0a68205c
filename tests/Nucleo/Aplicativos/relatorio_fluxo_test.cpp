// The load-flow report window on a hand-built case: its records, the groupings and their totals,
// the grids (cells, units, colours, sorting), the settings, the settings dialog, the container
// picker and the save commands. Pictures of both pages, the settings dialog and the picker go to
// imagens/ in the test folder of the build.
#include "Nucleo/Aplicativos/Uflow_config.h"
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Aplicativos/Utreecontainer.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/janela_fix.h"
#include "Nucleo/Plataforma/GrupoRadio.h"
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Textos.h"
#include "planilha.h"
#include "redefluxo.h"
#include "roteiro.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the global
// namespace next to QString. Inside the unnamed namespace below it would not be found, and a
// failed comparison would show the string as raw data instead of text.
void PrintTo(const QString &s, std::ostream *os)
{
  *os << '"' << s.toStdString() << '"';
}

namespace {

// Looks a child widget up by object name and type together. The check is not fatal because the
// function returns a value, so a wrong name or type reports the name and hands back null, which
// callers then use without testing it.
template <class T>
T *Controle(QWidget *janela, const char *nome)
{
  T *c = janela->findChild<T *>(nome);
  EXPECT_NE(c, nullptr) << nome;
  return c;
}

// Keeps the order of the window's list, so a comparison with a literal vector checks the sort
// order as well as the contents.
std::vector<int> Barras(const TwFLOW_RELA &j)
{
  std::vector<int> r;
  for (const STBarra &b : j.listaBarras)
    r.push_back(b.Numero);
  return r;
}

// Names in list order, as std::string so that the tests can sort and compare them with plain
// literals.
std::vector<std::string> Circuitos(const TwFLOW_RELA &j)
{
  std::vector<std::string> r;
  for (const STLinha &l : j.listaLinhas)
    r.push_back(l.Nome.toStdString());
  return r;
}

// The number must be in the list. The reference points into the window's own list, so it is good
// only until the next rebuild or sort of the bus page.
const STBarra &Barra(const TwFLOW_RELA &j, int numero)
{
  auto i = std::find_if(j.listaBarras.begin(), j.listaBarras.end(), [&](const STBarra &b) { return b.Numero == numero; });
  EXPECT_NE(i, j.listaBarras.end()) << numero;
  return *i;
}

// Same contract as Barra, with the circuit name as the key.
const STLinha &Circuito(const TwFLOW_RELA &j, const char *nome)
{
  auto i = std::find_if(j.listaLinhas.begin(), j.listaLinhas.end(), [&](const STLinha &l) { return l.Nome == nome; });
  EXPECT_NE(i, j.listaLinhas.end()) << nome;
  return *i;
}

// The grouping, then the container on both pages.
void Escolhe(TwFLOW_RELA &j, int tag, const QString &container)
{
  // The tag chooses the grouping that gives the container text its meaning, so it comes before
  // both texts. Each page is then rebuilt by its own call, since the two have separate edits and
  // lists.
  j.sbtContainerClick(tag);
  Controle<QLineEdit>(&j, "EditBarra")->setText(container);
  j.AtualizaBarras();
  Controle<QLineEdit>(&j, "EditLinha")->setText(container);
  j.AtualizaLinhas();
}

// Reads a cell through the model, as the view would. A negative filho addresses the top row
// itself; otherwise it is the number of the child row. For the colour roles the result is a name
// such as "#ff0000", or an empty string when the cell sets no colour.
QString Celula(QTreeView *arvore, int linha, int coluna, int filho = -1, int papel = Qt::DisplayRole)
{
  QAbstractItemModel *m = arvore->model();
  // Child rows hang from column 0 of their parent, so the parent index uses that column and the
  // wanted column is applied to the child.
  QModelIndex i = m->index(linha, filho < 0 ? coluna : 0);
  if (filho >= 0)
    i = m->index(filho, coluna, i);
  const QVariant v = i.data(papel);
  if (papel == Qt::ForegroundRole || papel == Qt::BackgroundRole)
    return v.isValid() ? v.value<QColor>().name() : QString();
  return v.toString();
}

// GoogleTest makes a new fixture for each test, so changes to units, sorting or records in one
// test do not reach the window of the next.
struct Relatorio : ::testing::Test
{
  // Declared before the window because the window reads the network while it is being made.
  // Destruction runs the other way, so the window goes first.
  RedeFluxo rede;
  std::unique_ptr<TwFLOW_RELA> j = std::make_unique<TwFLOW_RELA>();
  // The trees belong to the window and are looked up after it, which again depends on the order of
  // the members.
  QTreeView *barras = Controle<QTreeView>(j.get(), "arvoreBarras");
  QTreeView *linhas = Controle<QTreeView>(j.get(), "arvoreLinhas");
};

} // namespace

// The record rules: numbers, names, containers, companies, voltages, powers, taps and loadings.
TEST_F(Relatorio, Registros)
{
  // Fatal, because the lookups by number below need these five buses to exist.
  ASSERT_EQ(Barras(*j), (std::vector<int>{1, 2, 3, 4, 5}));
  // Expected texts and phase model per bus: model 1 is a positive-sequence bus and 3 a bus with
  // phases. Nos joins the node numbers of a bus with commas, so bus 1 with nodes 1 and 6 reads
  // "1,6".
  const struct
  {
    int numero;
    const char *nos, *nome, *subestacao, *area, *empresa;
    int modelo;
  } casos[] = {
      {1, "1,6", "B1", "SE1", "Norte", "CiaA", 1},
      {2, "2", "B2", "SE1", "Norte", "", 1},              // a section without company
      {3, "3", "B3", "SE2", "Baixo", "CiaB", 1},
      {4, "4", "B4", "SE3", "Sul", "", 3},                // not the substation's company
      {5, "5", "Barra Virtual", "SE3", "Sul", "CiaB", 3},  // no section: the substation's
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.numero);
    const STBarra &b = Barra(*j, c.numero);
    EXPECT_EQ(b.Nos, c.nos);
    EXPECT_EQ(b.Nome, c.nome);
    EXPECT_EQ(b.Subestacao, c.subestacao);
    EXPECT_EQ(b.Area, c.area);
    EXPECT_EQ(b.Empresa, QString::fromUtf8(c.empresa));
    EXPECT_EQ(b.Modelo, c.modelo);
  }

  // Positive sequence: no negative or zero sequence, three equal phases 120 degrees apart.
  const STBarra &b1 = Barra(*j, 1);
  // The voltage arrays hold the positive, negative and zero sequence at 0 to 2 and phases a, b and
  // c at 3 to 5.
  EXPECT_DOUBLE_EQ(b1.V[0], 1.0801);
  EXPECT_NEAR(b1.AngV[0], 30, 1e-12);
  EXPECT_EQ(b1.V[1], 0.0);
  EXPECT_EQ(b1.V[2], 0.0);
  EXPECT_EQ(b1.AngV[1], 0.0);
  EXPECT_EQ(b1.AngV[2], 0.0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(b1.V[3 + k], 1.0801, 1e-12);
    // The remainder brings the angle into the range of -180 to 180 degrees: 30, then -90, then 30
    // - 240 = -210, which becomes 150.
    EXPECT_NEAR(b1.AngV[3 + k], std::remainder(30 - 120 * k, 360), 1e-9);
  }
  EXPECT_DOUBLE_EQ(b1.Vnom, 138.0);
  // Generation counts positive, a third on each phase.
  EXPECT_DOUBLE_EQ(b1.PGer[0], 1.5);
  EXPECT_DOUBLE_EQ(b1.QGer[0], 0.2);
  // In the power arrays index 0 is the three-phase total and 1 to 3 are the phases, so 1.5 gives
  // 0.5 here.
  EXPECT_DOUBLE_EQ(b1.PGer[1], 0.5);
  // A generator absorbing reactive power; a capacitor among the other devices.
  const STBarra &b3 = Barra(*j, 3);
  EXPECT_DOUBLE_EQ(b3.QGer[0], -0.1);
  EXPECT_DOUBLE_EQ(b3.QOutros[0], -0.3);
  EXPECT_DOUBLE_EQ(Barra(*j, 2).PCarga[0], 0.6);
  // Phases of a phase bus.
  const STBarra &b4 = Barra(*j, 4);
  // Phase a at 1.01 and phase b at 0.99 are kept as they are, not averaged from the sequence
  // values.
  EXPECT_NEAR(b4.V[3], 1.01, 1e-12);
  EXPECT_NEAR(b4.V[4], 0.99, 1e-12);
  EXPECT_NEAR(b4.AngV[4], -120, 1e-9);
  EXPECT_GT(b4.V[1], 0.0);  // unbalanced: a negative sequence
  // A load of 0.3 on the virtual bus splits evenly, 0.1 on each phase.
  EXPECT_NEAR(Barra(*j, 5).PCarga[1], 0.1, 1e-12);

  const STLinha &t12 = Circuito(*j, "T12");
  // Tipo tells the circuits apart: 4 for the line, 5 for this transformer with a single tap and 6
  // for T45 with a tap on each phase. Sorting by the first column relies on these numbers.
  EXPECT_EQ(t12.Tipo, 5);
  EXPECT_EQ(t12.Circuito, 1);
  EXPECT_EQ(t12.Empresa, "CiaB");
  EXPECT_EQ(t12.NumeroDe, 1);
  EXPECT_EQ(t12.NomeDe, "B1");
  EXPECT_EQ(t12.SubestacaoDe, "SE1");
  EXPECT_EQ(t12.AreaDe, "Norte");
  EXPECT_EQ(t12.NumeroPara, 2);
  EXPECT_DOUBLE_EQ(t12.Tap, 1.05);
  EXPECT_EQ(t12.TapFase[0], 0.0);
  EXPECT_DOUBLE_EQ(t12.PDe[0], 0.6);
  EXPECT_DOUBLE_EQ(t12.QDe[0], 0.3);
  EXPECT_DOUBLE_EQ(t12.PPara[0], 0.6);  // leaving at the far end
  EXPECT_DOUBLE_EQ(t12.QPara[0], 0.25);
  EXPECT_DOUBLE_EQ(t12.SMax, 50.0);
  // The loading is the mean apparent power of the two ends over the rating, as a fraction. Here
  // |0.6 + j0.3| is 0.6708 and |0.6 + j0.25| is 0.65, the mean is 0.6604, and times 100 MVA over
  // 50 MVA it gives about 1.32, that is 132 %.
  EXPECT_DOUBLE_EQ(t12.Carregamento[0],
                   (std::abs(complex(0.6, 0.3)) + std::abs(complex(0.6, 0.25))) * 0.5 * 100 / 50);
  // With balanced flow a phase carries a third of the power against a third of the rating, so its
  // loading equals the total one.
  EXPECT_DOUBLE_EQ(t12.Carregamento[1], t12.Carregamento[0]);

  const STLinha &l12 = Circuito(*j, "L12");
  EXPECT_EQ(l12.Tipo, 4);
  EXPECT_EQ(l12.Empresa, "CiaA");
  EXPECT_EQ(l12.SubestacaoPara, "SE2");
  EXPECT_EQ(l12.AreaPara, "Baixo");
  // Zero stands for no tap, which the grid shows as an empty cell.
  EXPECT_EQ(l12.Tap, 0.0);
  EXPECT_EQ(l12.TapFase[0] + l12.TapFase[1] + l12.TapFase[2], 0.0);

  const STLinha &t45 = Circuito(*j, "T45");
  EXPECT_EQ(t45.Tipo, 6);
  EXPECT_EQ(t45.Modelo, 3);
  // A circuit without a company holds one space here, not an empty string, and the grid passes
  // that space on.
  EXPECT_EQ(t45.Empresa, " ");
  // With taps per phase the common tap stays zero and the values go to TapFase. The grid then
  // writes "p/fase" on the circuit row and the three taps on its child rows.
  EXPECT_EQ(t45.Tap, 0.0);
  EXPECT_DOUBLE_EQ(t45.TapFase[0], 1.0125);
  EXPECT_DOUBLE_EQ(t45.TapFase[1], 0.9875);
  EXPECT_DOUBLE_EQ(t45.TapFase[2], 1.0);
  EXPECT_NEAR(t45.PDe[0], 0.3, 1e-12);
  // Phase a carries 0.31 / 3 = 0.10333, slightly more than a third of the 0.3 total, so a plain
  // split of the total would fail here.
  EXPECT_NEAR(t45.PDe[1], 0.31 / 3, 1e-12);
  EXPECT_NEAR(t45.PPara[3], 0.1, 1e-12);
  // Without a rating the loading is zero instead of a division by zero.
  for (double c : t45.Carregamento)
    EXPECT_EQ(c, 0.0);  // no rating

  // The powers are set by hand, not solved, so the totals need not balance: 1.9 generated against
  // 0.9 of load and 0.02 of losses. Bus 2 gives 0.6 of the load and bus 5 the other 0.3.
  EXPECT_NEAR(j->totalPGer, 1.9, 1e-12);
  EXPECT_NEAR(j->totalQGer, 0.1, 1e-12);
  EXPECT_NEAR(j->totalPCarga, 0.9, 1e-12);
  EXPECT_NEAR(j->totalQCarga, 0.37, 1e-12);
  EXPECT_NEAR(j->totalPOutros, 0.0, 1e-12);
  EXPECT_NEAR(j->totalQOutros, -0.3, 1e-12);
  EXPECT_NEAR(j->totalPPerdas, 0.02, 1e-12);
  EXPECT_NEAR(j->totalQPerdas, 0.1, 1e-12);
  EXPECT_EQ(Controle<QStatusBar>(j.get(), "StatusBarra")->currentMessage(), "5 Registros");
  EXPECT_EQ(Controle<QStatusBar>(j.get(), "StatusLinha")->currentMessage(), "3 Registros");
  // The edits show the per-unit totals on a base of 100 MVA: 1.9 becomes 190.000 MW and 0.1
  // becomes 10.000 Mvar.
  EXPECT_EQ(Controle<QLineEdit>(j.get(), "EditGerMW")->text(), "190.000");
  EXPECT_EQ(Controle<QLineEdit>(j.get(), "EditPerdasMVAR")->text(), "10.000");
}

// Every grouping and container gives its rows, and the totals cover the rows shown.
TEST_F(Relatorio, Agrupamentos)
{
  // The test does not assume how the engine numbers the islands. It finds the number of the one
  // holding bus 4 by comparing pointers, counting from 1, and zero is left to mean not found.
  const ILHA *sul = rede.s4->barra()->ilha();
  int ilhaSul = 0;
  for (int i = 1; i <= rede.see->maxilha(); ++i)
    if (rede.see->ilha(i) == sul)
      ilhaSul = i;
  ASSERT_GT(ilhaSul, 0);

  // Tags 1 to 4 group by island, substation, area and company. Circuits are listed by name because
  // the result is sorted first, and a null title means that it is not checked. A container name
  // that matches nothing gives empty lists, and an area includes the areas nested in it, so
  // "Norte" also brings bus 3 of "Baixo".
  const struct
  {
    int tag;
    QString container;
    std::vector<int> barras;
    std::vector<std::string> circuitos;
    const char *rotulo, *titulo;
  } casos[] = {
      {1, "Todas", {1, 2, 3, 4, 5}, {"L12", "T12", "T45"}, "Ilha:", "Relatório por Ilha"},
      {1, "Ilha # " + QString::number(ilhaSul), {4, 5}, {"T45"}, "Ilha:", nullptr},
      {1, "Ilha # 9", {}, {}, "Ilha:", nullptr},
      {2, "Todas", {1, 2, 3, 4, 5}, {"L12", "T12", "T45"}, "Subestação:", "Relatório por Subestação"},
      {2, "SE1", {1, 2}, {"L12", "T12"}, "Subestação:", nullptr},
      {2, "SE2", {3}, {}, "Subestação:", nullptr},  // the line is listed from its terminal-1 bus
      {3, "Todas", {1, 2, 3, 4, 5}, {"L12", "T12", "T45"}, "Área:", "Relatório por Área"},
      {3, "Sistema", {1, 2, 3, 4, 5}, {"L12", "T12", "T45"}, "Área:", nullptr},
      {3, "Norte", {1, 2, 3}, {"L12", "T12"}, "Área:", nullptr},
      {3, "Baixo", {3}, {}, "Área:", nullptr},
      {3, "Sul", {4, 5}, {"T45"}, "Área:", nullptr},
      {3, "Oeste", {}, {}, "Área:", nullptr},
      // A bus of two sections of one company once; owned objects only.
      {4, "Todas", {1, 3}, {"L12", "T12"}, "Empresa:", "Relatório por Empresa"},
      {4, "CiaA", {1}, {"L12"}, "Empresa:", nullptr},
      {4, "CiaB", {3}, {"T12"}, "Empresa:", nullptr},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.container.toStdString() + " " + std::to_string(c.tag));
    Escolhe(*j, c.tag, c.container);
    EXPECT_EQ(Barras(*j), c.barras);
    // The order of the circuits depends on how the grouping walks the network, so a copy is sorted
    // and only the contents are compared.
    std::vector<std::string> circuitos = Circuitos(*j);
    std::sort(circuitos.begin(), circuitos.end());
    EXPECT_EQ(circuitos, c.circuitos);
    EXPECT_EQ(Controle<QLabel>(j.get(), "LabelBarraContainer")->text(), QString::fromUtf8(c.rotulo));
    EXPECT_EQ(Controle<QLabel>(j.get(), "LabelLinhaContainer")->text(), QString::fromUtf8(c.rotulo));
    if (c.titulo) {
      EXPECT_EQ(j->windowTitle(), QString::fromUtf8(c.titulo));
    }

    // Adds up index 0 of each power array, the three-phase total. Including the phases would count
    // the same power twice.
    double soma[6] = {};
    for (const STBarra &b : j->listaBarras) {
      const double *v[6] = {b.PGer, b.QGer, b.PCarga, b.QCarga, b.POutros, b.QOutros};
      for (int k = 0; k < 6; ++k)
        soma[k] += v[k][0];
    }
    const double totais[6] = {j->totalPGer, j->totalQGer, j->totalPCarga, j->totalQCarga, j->totalPOutros, j->totalQOutros};
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(totais[k], soma[k], 1e-12) << k;
    // The far-end power counts as leaving the circuit, so the loss is the plain difference of the
    // ends: for T12 the reactive loss is 0.3 - 0.25 = 0.05.
    double p = 0, q = 0;
    for (const STLinha &l : j->listaLinhas) {
      p += l.PDe[0] - l.PPara[0];
      q += l.QDe[0] - l.QPara[0];
    }
    EXPECT_NEAR(j->totalPPerdas, p, 1e-12);
    EXPECT_NEAR(j->totalQPerdas, q, 1e-12);
  }
}

// The formats of the units: voltages phase to neutral in kV, radians, kW, ratings.
TEST_F(Relatorio, FormatosDasUnidades)
{
  // A voltage comes in per unit with its nominal value in kV, an angle in degrees, a power in per
  // unit on 100 MVA and a rating directly in MVA.
  EXPECT_EQ(j->FormataTensao(1.0, 138), "1.0000");
  EXPECT_EQ(j->FormataAngulo(30), "30.00");
  EXPECT_EQ(j->FormataPotencia(0.015), "1.500");
  EXPECT_EQ(j->FormataPotenciaMaxima(100), "100");
  EXPECT_EQ(j->FormataPotenciaMaxima(100.0 / 3), "33");
  // The flags take effect at the next call, with no rebuild between.
  j->emPu = j->emGraus = j->emMVA = false;
  // 138 kV is between phases, so 1.0 pu shows as 138 / sqrt(3) = 79.674 kV.
  EXPECT_EQ(j->FormataTensao(1.0, 138), "79.674");
  EXPECT_EQ(j->FormataAngulo(30), "0.5236");
  // 0.015 pu on 100 MVA is 1.5 MW, hence 1500 kW. The rating below is already in MVA and is only
  // multiplied by 1000.
  EXPECT_EQ(j->FormataPotencia(0.015), "1500.000");
  EXPECT_EQ(j->FormataPotenciaMaxima(100), "100000");
  EXPECT_EQ(j->FormataPotenciaMaxima(100.0 / 3), "33333");
  EXPECT_EQ(j->UnidadeTensao() + j->UnidadeAngulo() + j->UnidadePotenciaAtiva() + j->UnidadePotenciaReativa() +
                j->UnidadePotenciaAparente(),
            "kVradkWkvarkVA");
}

// Cells, child rows, icons, tooltips and the voltage colours of both grids.
TEST_F(Relatorio, Grades)
{
  // Bus rows in number order: 1, 2, 3 (positive sequence), 4, 5 (phases).
  const struct
  {
    // Top row, column and child row, with -1 for the top row itself. The colour is compared in the
    // voltage column only, and an empty one means that the cell keeps its default.
    int linha, coluna, filho;
    const char *texto, *cor;
  } barrasCasos[] = {
      {0, 1, -1, "1,6", ""},
      {0, 4, -1, "1.0801", "#ff0000"},  // above 1.08
      {1, 4, -1, "0.9200", ""},         // exactly at 0.92: not coloured
      {2, 4, -1, "0.9199", "#0000ff"},  // below
      {0, 5, -1, "30.00", ""},
      {0, 6, -1, "150.000", ""},
      {2, 7, -1, "-10.000", ""},
      {2, 11, -1, "-30.000", ""},
      {0, 12, -1, "CiaA", ""},
      {3, 1, 0, "Fase a", ""},
      {3, 1, 5, "Seq. 0", ""},
      {3, 4, 0, "1.0100", ""},
      {3, 4, 1, "0.9900", ""},
      {3, 5, 1, "-120.00", ""},
      {3, 2, 0, "", ""},
      {4, 8, 0, "10.000", ""},  // a third of the load on each phase
      {4, 8, 3, "", ""},        // no power on the sequence rows
  };
  for (const auto &c : barrasCasos) {
    SCOPED_TRACE(std::to_string(c.linha) + "," + std::to_string(c.coluna) + "," + std::to_string(c.filho));
    EXPECT_EQ(Celula(barras, c.linha, c.coluna, c.filho), c.texto);
    if (c.coluna == 4) {
      EXPECT_EQ(Celula(barras, c.linha, c.coluna, c.filho, Qt::ForegroundRole), c.cor);
    }
  }
  QAbstractItemModel *mb = barras->model();
  EXPECT_EQ(mb->rowCount(mb->index(0, 0)), 0);
  // The child rows start with the three phases and end with the three sequences, the opposite of
  // the record arrays: child 0 shows V[3] and child 5, "Seq. 0", shows V[2].
  EXPECT_EQ(mb->rowCount(mb->index(3, 0)), 6);
  EXPECT_EQ(Celula(barras, 0, 1, -1, Qt::ToolTipRole), "1,6");
  EXPECT_FALSE(mb->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(mb->headerData(4, Qt::Horizontal).toString(), "Tensão (pu)");
  EXPECT_EQ(mb->headerData(5, Qt::Horizontal).toString(), "Tensão (graus)");
  EXPECT_EQ(mb->headerData(6, Qt::Horizontal).toString(), "Geração (MW)");

  // The colour applies in kV too, on the per-unit value; without the flag nothing is coloured.
  Controle<QAction>(j.get(), "mnuRelatkV")->trigger();
  EXPECT_FALSE(j->emPu);
  // 1.0801 x 138 / sqrt(3) = 86.056 kV.
  EXPECT_EQ(Celula(barras, 0, 4), "86.056");
  EXPECT_EQ(Celula(barras, 0, 4, -1, Qt::ForegroundRole), "#ff0000");
  EXPECT_EQ(mb->headerData(4, Qt::Horizontal).toString(), "Tensão (kV)");
  // The model looks at the flag each time it is asked for a cell, so the colour goes away without
  // rebuilding the page.
  j->sinalizaLimites = false;
  EXPECT_EQ(Celula(barras, 0, 4, -1, Qt::ForegroundRole), "");

  // Circuits: T12, L12 (island 1 from bus 1), then T45.
  ASSERT_EQ(Circuitos(*j), (std::vector<std::string>{"T12", "L12", "T45"}));
  const struct
  {
    // Row 2 is T45, the one with child rows. Taps show three decimals, so 1.0125 reads 1.013 and
    // 0.9875 reads 0.988. The line has no tap and its cell stays empty.
    int linha, coluna, filho;
    const char *texto;
  } linhasCasos[] = {
      {0, 1, -1, "SE1"},   {0, 4, -1, "B2"},     {1, 3, -1, "SE2"},     {0, 6, -1, "1"},
      {0, 7, -1, "60.000"}, {0, 10, -1, "25.000"}, {0, 11, -1, "1.050"}, {1, 11, -1, ""},
      {2, 11, -1, "p/fase"}, {2, 11, 0, "1.013"}, {2, 11, 1, "0.988"},  {2, 11, 2, "1.000"},
      {1, 12, -1, "100"},    {2, 12, 0, "0"},      {2, 13, -1, "0%"},     {2, 14, -1, " "},
      {2, 1, 2, "Fase c"},   {2, 7, 0, "10.333"},  {2, 5, 0, ""},
  };
  for (const auto &c : linhasCasos)
    EXPECT_EQ(Celula(linhas, c.linha, c.coluna, c.filho), c.texto)
        << c.linha << "," << c.coluna << "," << c.filho;
  QAbstractItemModel *ml = linhas->model();
  EXPECT_EQ(ml->rowCount(ml->index(2, 0)), 3);
  EXPECT_EQ(ml->rowCount(ml->index(0, 0)), 0);
  EXPECT_EQ(Celula(linhas, 0, 1, -1, Qt::ToolTipRole), "");
  EXPECT_EQ(ml->headerData(8, Qt::Horizontal).toString(), "Mvar de");
  EXPECT_EQ(ml->headerData(9, Qt::Horizontal).toString(), "MW para");
  EXPECT_EQ(ml->headerData(12, Qt::Horizontal).toString(), "MVA Máximo");
  // A loading of 0.756 shows 76 %; a rating of 100 MVA 100000 kVA and 33333 on each phase.
  j->listaLinhas[1].Carregamento[0] = 0.756;
  // The cell is formatted from the record in the list, so the value just written there shows
  // without a rebuild.
  EXPECT_EQ(Celula(linhas, 1, 13), "76%");
  // T45 had no rating until now. Its phase rows each show a third of it: 100 / 3 = 33.33 MVA, or
  // 33333 kVA.
  j->listaLinhas[2].SMax = 100;
  Controle<QAction>(j.get(), "mnuRelatKva")->trigger();
  EXPECT_EQ(Celula(linhas, 2, 12), "100000");
  EXPECT_EQ(Celula(linhas, 2, 12, 0), "33333");
  EXPECT_EQ(ml->headerData(7, Qt::Horizontal).toString(), "kW de");
  EXPECT_EQ(Controle<QLabel>(j.get(), "lblPerQ")->text(), "Perdas (kvar):");
  // The total edits follow the unit menu as well: 1.9 pu is 190 MW, or 190000 kW.
  EXPECT_EQ(Controle<QLineEdit>(j.get(), "EditGerMW")->text(), "190000.000");
}

// A header click sorts the list, the first time descending on the voltage (buses) and the far-end
// power (circuits); the second click turns the order; a rebuild keeps the order but not the colour.
TEST_F(Relatorio, Ordenacao)
{
  // Only the ends of the order are compared: bus 1 has the highest voltage, 1.0801, and buses 2
  // and 3 the lowest, 0.9200 and 0.9199.
  j->arvoreBarrasHeaderClick(4);
  std::vector<int> b = Barras(*j);
  EXPECT_EQ(b.front(), 1);
  EXPECT_EQ(std::vector<int>(b.end() - 2, b.end()), (std::vector<int>{2, 3}));
  // The sorted column gets a light background and the others none.
  EXPECT_EQ(Celula(barras, 0, 4, -1, Qt::BackgroundRole), "#f6f6f6");
  EXPECT_EQ(Celula(barras, 0, 3, -1, Qt::BackgroundRole), "");
  j->arvoreBarrasHeaderClick(4);
  b = Barras(*j);
  EXPECT_EQ(std::vector<int>(b.begin(), b.begin() + 2), (std::vector<int>{3, 2}));
  // Clicking another column starts a new order instead of turning the last one, and names begin
  // ascending.
  j->arvoreBarrasHeaderClick(2);  // names, ascending
  EXPECT_EQ(Barras(*j), (std::vector<int>{1, 2, 3, 4, 5}));
  // Companies ascending: the empty ones of 2 and 4, then CiaA of 1, then CiaB of 3 and 5. Ties
  // stay in the name order left by the previous click, so the sort has to be stable.
  j->arvoreBarrasHeaderClick(12);
  EXPECT_EQ(Barras(*j), (std::vector<int>{2, 4, 1, 3, 5}));  // equal companies keep their order
  j->arvoreBarrasHeaderClick(12);
  EXPECT_EQ(Barras(*j).front(), 3);
  // The rebuild refills the list from the network and must apply the current column and direction
  // again, or bus 1 would come back to the front.
  j->AtualizaBarras();
  EXPECT_EQ(Barras(*j).front(), 3);
  EXPECT_EQ(Celula(barras, 0, 12, -1, Qt::BackgroundRole), "");

  j->arvoreLinhasHeaderClick(9);
  EXPECT_EQ(Circuitos(*j), (std::vector<std::string>{"L12", "T12", "T45"}));
  j->arvoreLinhasHeaderClick(0);  // kind x 100 + phase model: lines first
  EXPECT_EQ(Circuitos(*j), (std::vector<std::string>{"L12", "T12", "T45"}));
  j->arvoreLinhasHeaderClick(0);
  // With kind x 100 + phase model T45 has 603, so it leads the descending order, ahead of the 500s
  // of T12 and the 400s of L12.
  EXPECT_EQ(Circuitos(*j), (std::vector<std::string>{"T45", "T12", "L12"}));
}

// The comparisons are strict weak orderings, also over values that are not numbers and texts
// that differ only in case.
TEST_F(Relatorio, ComparacoesOrdenamEstritamente)
{
  STBarra a, b, c;
  // Plain comparisons with NaN are all false, which would make it equal to every number and break
  // the order that sorting needs. NaN therefore equals NaN and comes after any number.
  a.V[0] = NAN;
  b.V[0] = 1.0;
  c.V[0] = NAN;
  j->colunaBarras = 4;
  EXPECT_EQ(j->ComparaBarras(a, c), 0);
  EXPECT_GT(j->ComparaBarras(a, b), 0);
  EXPECT_LT(j->ComparaBarras(b, a), 0);
  a.Nome = "barra";
  b.Nome = "BARRA";
  c.Nome = "Barrã";
  j->colunaBarras = 2;
  // Texts differing only in case tie, while the "ã" of the third name has a higher code than a
  // plain "a" and puts that name later.
  EXPECT_EQ(j->ComparaBarras(a, b), 0);
  EXPECT_LT(j->ComparaBarras(a, c), 0);  // accented letters by their code
  // A column with no rule of its own makes all records equal, so sorting by it changes nothing.
  j->colunaBarras = 99;
  EXPECT_EQ(j->ComparaBarras(a, c), 0);
}

// The limits are read when the window is made (defaults without settings) and written when it ends.
TEST(RelatorioConfiguracao, LidaNaCriacaoGravadaNoFim)
{
  // The fixture is not used because its window would live for the whole test. Here each window has
  // a block of its own, so that its settings are written at a known point.
  RedeFluxo rede;
  QSettings &c = Configuracao();
  // Clears what earlier windows have written, so the first block really sees the defaults.
  c.remove(Chave::SecaoFlow);
  {
    TwFLOW_RELA j;
    EXPECT_TRUE(j.sinalizaLimites);
    EXPECT_DOUBLE_EQ(j.limiteInferior, 0.92);
    EXPECT_DOUBLE_EQ(j.limiteSuperior, 1.08);
    EXPECT_TRUE(j.emPu && j.emGraus && j.emMVA);
  }
  EXPECT_TRUE(c.value("Flow/Vlim").toBool());
  EXPECT_EQ(c.value("Flow/Status").toInt(), 1);
  c.setValue("Flow/Vlim", false);
  c.setValue("Flow/Vlow", 0.9);
  // A stored limit that is not a number falls back to its default, which is why 1.08 is expected
  // below while the valid 0.9 is taken.
  c.setValue("Flow/Vhigh", "x");
  {
    TwFLOW_RELA j;
    EXPECT_FALSE(j.sinalizaLimites);
    EXPECT_DOUBLE_EQ(j.limiteInferior, 0.9);
    EXPECT_DOUBLE_EQ(j.limiteSuperior, 1.08);
    // Changed in the fields only; the end of the block destroys the window and writes them.
    j.limiteSuperior = 1.1;
    j.sinalizaLimites = true;
  }
  EXPECT_TRUE(c.value("Flow/Vlim").toBool());
  EXPECT_DOUBLE_EQ(c.value("Flow/Vhigh").toDouble(), 1.1);
  EXPECT_DOUBLE_EQ(c.value("Flow/Vlow").toDouble(), 0.9);
  // Leaves no limits behind for windows made by later tests.
  c.remove(Chave::SecaoFlow);
}

// The settings dialog: filled from the window, its limit edits refusing what is not a number, an
// empty limit taken as 8 %, both pages rebuilt on Ok and the unit menu following.
TEST_F(Relatorio, DialogoDeConfiguracao)
{
  j->sinalizaLimites = false;
  // The dialog shows limits as a percentage away from 1 pu: 1.1 appears as 10.0 and the lower
  // limit of 0.92 as 8.0.
  j->limiteSuperior = 1.1;
  // The function is registered before the click because the click does not return until the dialog
  // closes; the checks inside run while it is open.
  NoProximoModal([](QWidget *w) {
    ASSERT_EQ(w->objectName(), "wFLOW_CONFIG");
    auto *d = static_cast<TwFLOW_CONFIG *>(w);
    EXPECT_EQ(d->rdgRelatPotencia->ItemIndex(), 0);
    EXPECT_FALSE(d->chkTensoesLimites->isChecked());
    EXPECT_FALSE(d->grpTensoesLimites->isEnabled());
    EXPECT_EQ(d->edtTensaoLimSup->text(), "10.0");
    EXPECT_EQ(d->edtTensaoLimInf->text(), "8.0");
    // The check box also enables the group holding the two limit edits.
    d->chkTensoesLimites->click();
    EXPECT_TRUE(d->grpTensoesLimites->isEnabled());
    d->rdgRelatPotencia->Item(1)->click();
    d->rdgRelatTensao->Item(1)->click();
    d->rdgRelatAngulo->Item(1)->click();
    d->edtTensaoLimSup->clear();
    // The keys act one by one: "1" is typed, the comma empties the edit, and "5" is then typed
    // into the empty edit.
    QTest::keyClicks(d->edtTensaoLimSup, "1,5");  // the comma clears the edit
    EXPECT_EQ(d->edtTensaoLimSup->text(), "5");
    QTest::keyClicks(d->edtTensaoLimSup, "x");
    EXPECT_EQ(d->edtTensaoLimSup->text(), "");
    QTest::keyClicks(d->edtTensaoLimSup, "5.5");
    // Left empty on purpose, so that Ok has to supply the 8 %.
    d->edtTensaoLimInf->clear();
    d->btnOk->click();
  });
  Controle<QToolButton>(j.get(), "SpeedButton1")->click();
  EXPECT_FALSE(j->emMVA);
  EXPECT_FALSE(j->emPu);
  EXPECT_FALSE(j->emGraus);
  EXPECT_TRUE(j->sinalizaLimites);
  // 1 + 5.5 / 100 = 1.055 for the upper limit, and 1 - 8 / 100 = 0.92 for the one left empty.
  EXPECT_DOUBLE_EQ(j->limiteSuperior, 1.055);
  EXPECT_DOUBLE_EQ(j->limiteInferior, 0.92);
  EXPECT_TRUE(Controle<QAction>(j.get(), "mnuRelatKva")->isChecked());
  EXPECT_TRUE(Controle<QAction>(j.get(), "mnuRelatkV")->isChecked());
  EXPECT_TRUE(Controle<QAction>(j.get(), "mnuRelatRadianos")->isChecked());
  EXPECT_EQ(barras->model()->headerData(6, Qt::Horizontal).toString(), "Geração (kW)");
  EXPECT_EQ(Controle<QLabel>(j.get(), "lblGerQ")->text(), "Geração (kvar):");

  // Cancel changes nothing.
  NoProximoModal([](QWidget *w) {
    // The second dialog is a new check of the filling: it must show what the first Ok stored,
    // including 5.5 recovered from 1.055.
    auto *d = static_cast<TwFLOW_CONFIG *>(w);
    EXPECT_EQ(d->rdgRelatPotencia->ItemIndex(), 1);
    EXPECT_EQ(d->edtTensaoLimSup->text(), "5.5");
    d->rdgRelatPotencia->Item(0)->click();
    d->chkTensoesLimites->click();
    d->btnCancelar->click();
  });
  // Opens the same dialog directly, without the tool button.
  j->ConfiguraRelatorio();
  EXPECT_FALSE(j->emMVA);
  EXPECT_TRUE(j->sinalizaLimites);
}

// The picker's tree per kind: areas nested, substations flat, companies and islands in order.
TEST(RelatorioPicker, ArvorePorTipo)
{
  RedeFluxo rede;
  // Writes the whole tree as one line, two spaces of indent per level and "|" between nodes, so
  // that one comparison covers texts, order and nesting.
  auto arvore = [](const QString &tipo) {
    TwTREECONTAINER d(nullptr, tipo);
    QStringList r;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const QModelIndex &, int)> desce = [&](const QModelIndex &pai, int nivel) {
      QAbstractItemModel *m = d.TreeRede->model();
      for (int i = 0; i < m->rowCount(pai); ++i) {
        const QModelIndex x = m->index(i, 0, pai);
        r << QString(nivel * 2, ' ') + x.data().toString();
        // Each node with children must start expanded; a leaf has nothing to expand.
        EXPECT_TRUE(d.TreeRede->isExpanded(x) || m->rowCount(x) == 0);
        desce(x, nivel + 1);
      }
    };
    // The empty index stands for the invisible root of the model, so the walk starts at "Todas".
    desce({}, 0);
    EXPECT_EQ(d.Selecionado(), "Todas");
    return r.join('|');
  };
  EXPECT_EQ(arvore("AREA"), "Todas|  Norte|    Baixo|  Sul");
  EXPECT_EQ(arvore("SUBEST"), "Todas|  SE1|  SE2|  SE3");
  EXPECT_EQ(arvore("EMPRESA"), "Todas|  CiaA|  CiaB");
  EXPECT_EQ(arvore("ILHA"), "Todas|  Ilha # 1|  Ilha # 2");
}

TEST(RelatorioPicker, SemEmpresasEDozeIlhas)
{
  RedeAtual rede;
  auto textos = [](const QString &tipo) {
    TwTREECONTAINER d(nullptr, tipo);
    QStringList r;
    QAbstractItemModel *m = d.TreeRede->model();
    const QModelIndex todas = m->index(0, 0);
    for (int i = 0; i < m->rowCount(todas); ++i)
      r << m->index(i, 0, todas).data().toString();
    return r;
  };
  EXPECT_TRUE(textos("EMPRESA").isEmpty());
  // Twelve buses in twelve substations with nothing connecting them make twelve islands, once the
  // topology is built.
  for (int i = 1; i <= 12; ++i)
    rede.barra(rede.subest(rede.raiz(), i, ("S" + std::to_string(i)).c_str()), i);
  rede.see->montatopologia(0);
  ASSERT_EQ(rede.see->maxilha(), 12);
  QStringList esperado;
  // Islands have to follow their numbers. Ordered as text, "Ilha # 10" would come before "Ilha #
  // 2".
  for (int i = 1; i <= 12; ++i)
    esperado << "Ilha # " + QString::number(i);
  EXPECT_EQ(textos("ILHA"), esperado);
}

// Ok without a selection shows 1102 and keeps the dialog; the find dialog opens on the tree.
TEST(RelatorioPicker, OkSemSelecaoEBusca)
{
  RedeFluxo rede;
  TwTREECONTAINER d(nullptr, "SUBEST");
  d.show();
  // The picker opens with "Todas" selected, so the selection is cleared to reach the message.
  d.TreeRede->selectionModel()->clearSelection();
  roteiro().EsperaCaixa(Resposta::Ok, "Escolha um Container.");
  d.btnOk->click();
  EXPECT_TRUE(d.isVisible());
  // The function must close the find dialog itself, or the trigger below would not return.
  NoProximoModal([](QWidget *w) {
    EXPECT_EQ(w->objectName(), "wPROCURATREE");
    static_cast<QDialog *>(w)->reject();
  });
  d.Localizar->trigger();
  d.btnCancel->click();
  EXPECT_FALSE(d.isVisible());
  // The cancel button ends the dialog with code 2, not with QDialog::Rejected, which is 0. Code
  // that tests the result against zero would not notice the cancel.
  EXPECT_EQ(d.result(), 2);
}

// "..." opens the picker of the grouping; Ok changes that page only.
TEST_F(Relatorio, EscolhaDeContainer)
{
  j->sbtContainerClick(2);
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwTREECONTAINER *>(w);
    EXPECT_EQ(d->tipoContainer, "SUBEST");
    QAbstractItemModel *m = d->TreeRede->model();
    // The search begins at the first child of "Todas", because match compares siblings from its
    // start index on. By default it stops at the first hit.
    const QModelIndexList se1 = m->match(m->index(0, 0, m->index(0, 0)), Qt::DisplayRole, "SE1");
    ASSERT_EQ(se1.size(), 1);
    d->TreeRede->setCurrentIndex(se1[0]);
    d->btnOk->click();
  });
  Controle<QPushButton>(j.get(), "ButtonBarra")->click();
  EXPECT_EQ(Controle<QLineEdit>(j.get(), "EditBarra")->text(), "SE1");
  EXPECT_EQ(Barras(*j), (std::vector<int>{1, 2}));
  // The circuit page keeps its own container and all three circuits, though the grouping is shared
  // by both pages.
  EXPECT_EQ(Controle<QLineEdit>(j.get(), "EditLinha")->text(), "Todas");
  EXPECT_EQ(j->listaLinhas.size(), 3u);
  // Cancel keeps the choice.
  NoProximoModal([](QWidget *w) { static_cast<TwTREECONTAINER *>(w)->btnCancel->click(); });
  Controle<QPushButton>(j.get(), "ButtonLinha")->click();
  EXPECT_EQ(Controle<QLineEdit>(j.get(), "EditLinha")->text(), "Todas");
}

// The save buttons: the filter of the kind, the message of the outcome; a file that cannot be
// written is named with the reason, a workbook that cannot be written leaves no file.
TEST_F(Relatorio, Salvar)
{
  QTemporaryDir pasta;
  const QString texto = pasta.filePath("estado.txt"), planilha = pasta.filePath("estado.xlsx");
  // The answers are queued before the click, in the order in which the command asks: first the
  // file name, then the message box.
  roteiro().EsperaArquivo(texto, 1);
  roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
  Controle<QToolButton>(j.get(), "sbtSalvarTexto")->click();
  ASSERT_GE(roteiro().Pedidos().size(), 1u);
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, Texto(1903));
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.titulo, "Salvar Relatório");
  EXPECT_TRUE(roteiro().Pedidos()[0].arquivo.confirmaSobrescrita);
  EXPECT_TRUE(QFile::exists(texto));

  roteiro().EsperaArquivo(planilha, 1);
  roteiro().EsperaCaixa(Resposta::Ok, "Arquivo Microsoft Excel gravado.");
  Controle<QToolButton>(j.get(), "sbtSalvarPlanilha")->click();
  // Each completed save records two requests, the file dialog and the message, so the second save
  // starts at index 2.
  EXPECT_EQ(roteiro().Pedidos()[2].arquivo.filtro, Texto(1902));
  // Opening the file again as a workbook shows that it is more than a file with the right
  // extension.
  PlanilhaLida lida(planilha.toStdString());
  EXPECT_TRUE(lida.Aberta());

  // The folder "nao" is never created, so the file cannot be opened for writing.
  const QString ausente = pasta.filePath("nao/existe.txt");
  roteiro().EsperaArquivo(ausente, 1);
  roteiro().EsperaCaixa(Resposta::Ok, ausente);
  Controle<QToolButton>(j.get(), "sbtSalvarTexto")->click();
  EXPECT_TRUE(roteiro().Pedidos().back().caixa.texto.contains("Não foi possível gravar"));

  roteiro().EsperaArquivo(pasta.filePath("nao/existe.xlsx"), 1);
  roteiro().EsperaCaixa(Resposta::Ok, "Erro ao gravar arquivo Microsoft Excel.");
  Controle<QToolButton>(j.get(), "sbtSalvarPlanilha")->click();
  // The two files are those of the successful saves; the failed ones must leave nothing more in
  // the folder.
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 2);

  // No message box is queued here, since a cancelled file dialog ends the command without one.
  roteiro().EsperaArquivoCancelado();
  Controle<QToolButton>(j.get(), "sbtSalvarTexto")->click();

  roteiro().EsperaAjuda(77);
  Controle<QToolButton>(j.get(), "sbtAjuda")->click();
}

// The window at its default size, both pages, the settings dialog and the picker.
TEST_F(Relatorio, Fotos)
{
  auto *paginas = Controle<QTabWidget>(j.get(), "PageControl");
  // Row 3 is bus 4, which has phases, so the picture also shows child rows. On the circuit page
  // row 2, T45, serves the same purpose.
  barras->expand(barras->model()->index(3, 0));
  SalvaFoto(j.get(), "wFLOW_RELA_barras");
  EXPECT_EQ(j->size(), QSize(904, 604));
  paginas->setCurrentIndex(1);
  linhas->expand(linhas->model()->index(2, 0));
  SalvaFoto(j.get(), "wFLOW_RELA_linhas");
  j->close();

  // Made without the report window, the dialog gets its check mark and limits here.
  TwFLOW_CONFIG config(nullptr);
  config.chkTensoesLimites->setChecked(true);
  config.edtTensaoLimSup->setText("8.0");
  config.edtTensaoLimInf->setText("8.0");
  SalvaFoto(&config, "wFLOW_CONFIG");
  TwTREECONTAINER picker(nullptr, "AREA");
  SalvaFoto(&picker, "wTREECONTAINER");
}

// "Estado da Rede" of the main window shows the report of the open case.
TEST_F(JanelaPrincipal, AcaoEstadoDaRede)
{
  janela_ = std::make_unique<TwINTERF>();
  EXPECT_TRUE(janela_->actReportState->isVisible());
  const fs::path caso = pasta_ / "caso.fdx";
  // The example is copied into the test's folder, so the file in the source tree is not the one
  // opened.
  fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "duas-areas.fdx", caso);
  roteiro().EsperaArquivo(QString::fromStdString(caso.string()));
  janela_->actFileOpen->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  // Brings the enabled state of the actions up to date with the case just opened.
  AtualizaAcoes();
  EXPECT_TRUE(janela_->actReportState->isEnabled());
  // Stays at -1 if the report never opens, so the final comparison also catches a function that
  // was not run.
  int barras = -1;
  NoProximoModal([&barras](QWidget *w) {
    ASSERT_EQ(w->objectName(), "wFLOW_RELA");
    // The global pointer must refer to the window while it is open and be null once it has been
    // closed.
    EXPECT_EQ(wFLOW_RELA.data(), w);
    barras = int(static_cast<TwFLOW_RELA *>(w)->listaBarras.size());
    Controle<QToolButton>(w, "sbtFechar")->click();
  });
  janela_->actReportState->trigger();
  EXPECT_GT(barras, 0);
  EXPECT_EQ(wFLOW_RELA.data(), nullptr);
}
