// The load-flow reports written from records set by hand: the text report against a file written
// from its formats, and the workbook read back (sheets, values, formats, merges, filter, panes,
// outline, page setup).
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "planilha.h"
#include "../rede.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Two buses (one listing its phases) and three circuits: no rating, phase taps, a tap of 10 pu.
struct Registros : ::testing::Test
{
  // Members are built in this order and destroyed in reverse, so the network exists before the
  // report object and outlives it. GoogleTest builds a new fixture for each test, so a test may
  // clear the lists or change the unit flags without affecting another.
  RedeAtual rede;
  TwFLOW_RELA j;
  // The directory and the files written in it are removed when the fixture is destroyed, so tests
  // can use fixed file names.
  QTemporaryDir pasta;

  // Powers are set in per unit and come out on a base of 100 MVA: PGer[0] = 1.5 is expected as
  // 150.000 MW. Fields left unset still reach the reports: b1 gets no load, yet its row must show
  // 0.000, so the records have to start from zero.
  Registros()
  {
    STBarra b1;
    b1.Modelo = 1;
    b1.Numero = 1;
    // The text report identifies a bus by Nos and the workbook by Numero, so the two are given
    // different values: b1 appears as "1,6" in one and as 1 in the other.
    b1.Nos = "1,6";
    b1.Nome = "Barra de nome muito comprido";
    // Long accented names check that the text report cuts by characters and not by UTF-8 bytes: 15
    // characters leave "Subestação Cent", and 16 leave "Companhia Energé" for the company. The
    // workbook must keep both names whole.
    b1.Subestacao = QStringLiteral("Subestação Central Norte");
    b1.Area = "Norte";
    b1.Empresa = QStringLiteral("Companhia Energética do Norte");
    b1.V[0] = 1.02;
    b1.AngV[0] = -12.345;
    b1.PGer[0] = 1.5;
    b1.QGer[0] = 0.25;
    b1.Vnom = 138;
    STBarra b2;
    b2.Modelo = 2;
    b2.Numero = 12345;
    b2.Nos = "12345678901234";
    b2.Nome = "B2";
    b2.Subestacao = "SE2";
    b2.Area = "Sul";
    // Index 0 is the positive sequence, 1 and 2 are further sequence values, and 3 to 5 are phases
    // a, b and c. The text report skips 1 and 2, so its phase a row shows 0.9700 from v[3]; the
    // workbook shows all six. The angle 125.125 is an exact tie in binary and must print as
    // 125.13, which a formatter rounding ties to even would not give.
    const double v[6] = {0.98, 0.01, 0.02, 0.97, 0.99, 0.985}, a[6] = {5, -3, 7, 4.5, -115.25, 125.125};
    std::copy(v, v + 6, b2.V);
    std::copy(a, a + 6, b2.AngV);
    // Powers have four entries: the total, then phases a, b and c. Here the total is the sum of
    // the phases, 0.2 + 0.2 + 0.2 = 0.6, expected as 60 MW and three times 20 MW.
    const double pc[4] = {0.6, 0.2, 0.2, 0.2}, qc[4] = {0.3, 0.1, 0.1, 0.1}, qo[4] = {-0.3, -0.1, -0.1, -0.1};
    std::copy(pc, pc + 4, b2.PCarga);
    std::copy(qc, qc + 4, b2.QCarga);
    std::copy(qo, qo + 4, b2.QOutros);
    b2.Vnom = 13.8;
    j.listaBarras = {b1, b2};

    // This circuit has neither tap nor rating. The text report must leave its tap blank and print
    // 0 for both rating and loading, while the workbook merges the empty cells.
    STLinha l1;
    l1.Tipo = 4;
    l1.Nome = "L1";
    l1.Circuito = 1;
    l1.Empresa = "Cia";
    l1.NumeroDe = 1;
    l1.NomeDe = "B1";
    l1.SubestacaoDe = "SE1";
    l1.AreaDe = "Norte";
    l1.NumeroPara = 12345;
    l1.NomePara = "B2";
    l1.SubestacaoPara = "SE2";
    l1.AreaPara = "Sul";
    l1.PDe[0] = 0.9;
    l1.QDe[0] = 0.1;
    l1.PPara[0] = 0.88;
    l1.QPara[0] = 0.05;
    // Copying l1 keeps whatever is not reassigned, such as the bus numbers and the areas. A field
    // added to l1 therefore reaches t1 and t2 too, and changes their expected rows.
    STLinha t1 = l1;
    t1.Modelo = 3;
    t1.Tipo = 6;
    t1.Nome = "T1 transformador longo";
    t1.Circuito = 2;
    t1.Empresa = " ";
    t1.NomeDe = "B2";
    t1.SubestacaoDe = "SE2";
    t1.NomePara = "B3";
    // Index 0 of the loading is the mean of the phases, (0.85 + 0.8 + 0.9) / 3 = 0.85, whereas
    // index 0 of the powers is their sum.
    const double p[4] = {0.3, 0.1, 0.1, 0.1}, q[4] = {0.12, 0.04, 0.04, 0.04}, c[4] = {0.85, 0.85, 0.8, 0.9};
    std::copy(p, p + 4, t1.PDe);
    std::copy(q, q + 4, t1.QDe);
    std::copy(p, p + 4, t1.PPara);
    std::copy(q, q + 4, t1.QPara);
    std::copy(c, c + 4, t1.Carregamento);
    // Tap stays unset so that the phase values are used. The nearest double to 1.0125 lies just
    // below it and the one to 0.9875 just above, hence 1.012 and 0.988 in the expected text.
    t1.TapFase[0] = 1.0125;
    t1.TapFase[1] = 0.9875;
    t1.TapFase[2] = 1.0;
    // The rating is already in MVA, unlike the per-unit flows. The phase rows show a third of it,
    // 50 / 3 = 16.7, printed as 17.
    t1.SMax = 50;
    // Copied from l1 and not from t1, so no phase values come along and the circuit takes a single
    // row with one common tap.
    STLinha t2 = l1;
    t2.Tipo = 5;
    t2.Nome = "T2";
    t2.Empresa = "CiaB";
    t2.SubestacaoPara = "SE1";
    t2.PDe[0] = 0.6;
    t2.QDe[0] = 0.3;
    t2.PPara[0] = 0.6;
    t2.QPara[0] = 0.25;
    t2.Tap = 10.5;
    t2.SMax = 100;
    t2.Carregamento[0] = 0.756;
    j.listaLinhas = {l1, t1, t2};

    // The totals are deliberately not the sums of the records above (b1 generates just 1.5), so a
    // writer that added up the lists would fail. 12345.6789 becomes 1234567.890 MW, which ends one
    // character past the other rows and shows that a wide number pushes its row instead of being
    // cut.
    j.totalPGer = 12345.6789;
    j.totalQGer = 0.25;
    j.totalPCarga = 0.6;
    j.totalQCarga = 0.3;
    j.totalQOutros = -0.3;
    j.totalPPerdas = 0.02;
    j.totalQPerdas = 0.05;
    // A fixed time makes the workbook's date cell predictable. Its one-digit day, month, minute
    // and second check the zero padding in "07/03/24 14:05:09".
    j.dataHora = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9));
  }

  // Writes the report and returns its raw bytes. GravaTexto reports success with an empty string.
  // The file is opened without QIODevice::Text so that carriage returns survive for the
  // comparisons. The checks are EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  QByteArray Texto()
  {
    const QString arquivo = pasta.filePath("r.txt");
    EXPECT_EQ(j.GravaTexto(arquivo), "");
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
};

// Written from the formats: names cut to their columns, numbers never cut.
const char *const Esperado = R"(====================================================================================================================================
*****                                          RELATÓRIO DE BARRAS DO SISTEMA ELÉTRICO                                         *****
ID                                                  Tensão          Geração            Carga           Outros                       
Barra        Nome            Subestação      Cmp [  pu][ graus][     MW][   Mvar][     MW][   Mvar][    MW][  Mvar] Empresa         
====================================================================================================================================
1,6          Barra de nome m Subestação Cent  +  1.0200  -12.35  150.000   25.000    0.000    0.000   0.000   0.000 Companhia Energé
123456789012 B2              SE2              +  0.9800    5.00    0.000    0.000   60.000   30.000   0.000 -30.000                 
.                                             a  0.9700    4.50    0.000    0.000   20.000   10.000   0.000 -10.000                
.                                             b  0.9900 -115.25    0.000    0.000   20.000   10.000   0.000 -10.000                
.                                             c  0.9850  125.13    0.000    0.000   20.000   10.000   0.000 -10.000                

====================================================================================================================================================
*****                                          RELATÓRIO DE CIRCUITOS DO SISTEMA ELÉTRICO                                         *****
Subestação     Barra          Subestação     Barra                        Cir     Fluxos De        Fluxos Para            MVA Carreg                
De             De             Para           Para           Nome          Cmp[     MW][   Mvar][     MW][   Mvar]  Tap    Max   (%)  Empresa        
====================================================================================================================================================
SE1            B1             SE2            B2             L1              1   90.000   10.000   88.000    5.000            0   0.0 Cia            
SE2            B2             SE2            B3             T1 transformado 2   30.000   12.000   30.000   12.000           50  85.0                
.                                                                           a   10.000    4.000   10.000    4.000 1.012     17  85.0                 
.                                                                           b   10.000    4.000   10.000    4.000 0.988     17  80.0                 
.                                                                           c   10.000    4.000   10.000    4.000 1.000     17  90.0                 
SE1            B1             SE1            B2             T2              1   60.000   30.000   60.000   25.000 10.500    100  75.6 CiaB           

======================================
***** TOTAIS DO SISTEMA ELÉTRICO *****
======================================
           Ativo (  MW) Reativo (Mvar)
Geração      1234567.890         25.000
Carga            60.000         30.000
Outros            0.000        -30.000
Perdas            2.000          5.000
)";

} // namespace

TEST_F(Registros, TextoConformeOsFormatos)
{
  // Esperado is UTF-8 with bare line feeds, while the file uses an 8-bit encoding and carriage
  // returns, so the literal is converted before the bytes are compared.
  EXPECT_EQ(Texto(), ParaArquivo8Bits(QString::fromUtf8(Esperado)));
}

// Units: kV phase to neutral, radians, kW and kVA; the unit texts in the headings.
TEST_F(Registros, TextoEmOutrasUnidades)
{
  j.emPu = j.emGraus = j.emMVA = false;
  const QList<QByteArray> linhas = Texto().split('\n');
  EXPECT_EQ(linhas[3], ParaWindows1252(QStringLiteral("Barra        Nome            Subestação      Cmp [  kV][   rad]"
                                                     "[     kW][   kvar][     kW][   kvar][    kW][  kvar] Empresa         \r")));
  // 1.02 × 138 / √3 = 81.268 kV and -12.345° = -0.2155 rad. In kW the powers fill or exceed their
  // columns, so 150000.000 and 25000.000 touch their neighbours; the missing spaces are expected.
  EXPECT_TRUE(linhas[5].contains(" +  81.268 -0.2155150000.00025000.000")) << linhas[5].toStdString();
  EXPECT_TRUE(linhas[13].contains("kVA Carreg")) << linhas[13].toStdString();
  // 50 MVA becomes 50000 kVA, while the loading stays a percentage.
  EXPECT_TRUE(linhas[17].contains("     50000  85.0")) << linhas[17].toStdString();
}

TEST_F(Registros, ListasVazias)
{
  // The totals are stored apart from the lists, so their eight lines are still written.
  j.listaBarras.clear();
  j.listaLinhas.clear();
  const QList<QByteArray> linhas = Texto().split('\n');
  // Five heading lines per section, an empty line between sections, eight lines of totals.
  EXPECT_EQ(linhas.size(), 5 + 1 + 5 + 1 + 8 + 1);
  // With no buses, the separator follows directly after the five heading lines. The last element
  // is empty because the file ends with a line feed.
  EXPECT_EQ(linhas[5], "\r");
  EXPECT_EQ(linhas.back(), "");

  const QString arquivo = pasta.filePath("vazia.xlsx");
  ASSERT_EQ(j.GravaPlanilha(arquivo), LXW_NO_ERROR);
  PlanilhaLida p(arquivo.toStdString());
  ASSERT_TRUE(p.Aberta());
  // Four heading rows remain, so data rows start at index 4.
  EXPECT_EQ(p.NumeroLinhas("Barras"), 4);
  EXPECT_EQ(p.NumeroLinhas("Circuitos"), 4);
}

// The workbook: three sheets in order, headings, values and formats, merges, filter, panes,
// outline, page setup and document properties.
TEST_F(Registros, Planilha)
{
  // Le and Referencia count rows and columns from zero, whereas the cell ranges in the sheet XML
  // count from one: row 3 here is row 4 in "A4:AO4".
  const QString arquivo = pasta.filePath("estado.xlsx");
  ASSERT_EQ(j.GravaPlanilha(arquivo), LXW_NO_ERROR);
  PlanilhaLida p(arquivo.toStdString());
  ASSERT_TRUE(p.Aberta());
  EXPECT_EQ(p.Folhas(), (std::vector<std::string>{"Barras", "Circuitos", "Totais"}));
  const pugi::xml_node core = p.Parte("docProps/core.xml").first_child();
  EXPECT_STREQ(core.child_value("dc:title"), "Relatório de Estado da Rede Elétrica");
  EXPECT_EQ(core.child_value("dc:creator"), QCoreApplication::applicationName().toStdString());
  const std::string titulo = QCoreApplication::applicationName().toStdString();
  using R = PlanilhaLida;

  // ---- Barras
  auto mesclas = [&](const char *folha) {
    // A set makes the comparison independent of the order in which the merges are stored.
    auto m = p.Mesclas(folha);
    return std::set<std::string>(m.begin(), m.end());
  };
  std::set<std::string> esperadas = {"C1:AO1", "A2:B2", "F2:Q2", "R2:Y2", "Z2:AG2", "AH2:AO2", "A3:B3", "C3:C4",
                                     "D3:D4",  "E3:E4"};
  // One merge over each magnitude and angle, or active and reactive, pair: six for voltage and
  // four each for generation, load and others, 18 in all, from F3:G3 to AN3:AO3.
  for (int c = 5; c <= 39; c += 2)
    esperadas.insert(R::Referencia(2, c) + ":" + R::Referencia(2, c + 1));
  EXPECT_EQ(mesclas("Barras"), esperadas);
  EXPECT_EQ(p.Le("Barras", 0, 2).texto, "RELATÓRIO DE BARRAS DO SISTEMA ELÉTRICO");
  EXPECT_EQ(p.Le("Barras", 1, 0).texto, "07/03/24 14:05:09");
  EXPECT_EQ(p.Le("Barras", 1, 5).texto, "Tensões");
  EXPECT_EQ(p.Le("Barras", 2, 5).texto, "Sequência +");
  EXPECT_EQ(p.Le("Barras", 2, 23).texto, "Fase c");
  EXPECT_EQ(p.Le("Barras", 2, 3).texto, "Área");
  const PlanilhaLida::Celula num = p.Le("Barras", 3, 0), pu = p.Le("Barras", 3, 5), titulo0 = p.Le("Barras", 0, 0);
  EXPECT_EQ(num.texto, "Num");
  EXPECT_EQ(p.Alinhamento(num.estilo, "horizontal"), "left");
  EXPECT_EQ(p.Alinhamento(num.estilo, "vertical"), "top");
  EXPECT_TRUE(p.Quebra(num.estilo));
  EXPECT_FALSE(p.Negrito(num.estilo));
  EXPECT_EQ(p.Preenchimento(num.estilo), "FFD9D9D9");
  EXPECT_EQ(pu.texto, "pu");
  EXPECT_EQ(p.Alinhamento(pu.estilo, "horizontal"), "center");
  EXPECT_FALSE(p.Negrito(pu.estilo));
  EXPECT_TRUE(titulo0.existe);
  EXPECT_TRUE(p.Negrito(titulo0.estilo));
  EXPECT_EQ(p.Le("Barras", 3, 6).texto, "graus");
  EXPECT_EQ(p.Le("Barras", 3, 40).texto, "Mvar");
  // Data rows.
  const struct
  {
    // Cells must hold the unrounded value and leave rounding to the format: -12.345 stays whole
    // under "0.0". Column 40 is reactive power of phase c in the last group: 33 + 2 × 3 + 1,
    // holding -0.1 × 100 = -10.
    int linha, coluna;
    double valor;
    const char *formato;
  } numeros[] = {{4, 0, 1, "General"},          {4, 5, 1.02, "0.0000"},  {4, 6, -12.345, "0.0"},
                 {4, 17, 150, "0.0"},           {4, 18, 25, "0.0"},      {5, 0, 12345, "General"},
                 {5, 7, 0.01, "0.0000"},        {5, 16, 125.125, "0.0"}, {5, 25, 60, "0.0"},
                 {5, 27, 20, "0.0"},            {5, 40, -10, "0.0"}};
  for (const auto &n : numeros) {
    const PlanilhaLida::Celula c = p.Le("Barras", n.linha, n.coluna);
    EXPECT_TRUE(c.numero) << n.linha << "," << n.coluna;
    EXPECT_NEAR(c.valor, n.valor, 1e-12) << n.linha << "," << n.coluna;
    EXPECT_EQ(p.FormatoNumero(c.estilo), n.formato) << n.linha << "," << n.coluna;
  }
  EXPECT_EQ(p.Le("Barras", 4, 2).texto, "Subestação Central Norte");
  EXPECT_EQ(p.Le("Barras", 4, 4).texto, "Companhia Energética do Norte");

  const pugi::xml_node ws = p.Folha("Barras").child("worksheet");
  EXPECT_STREQ(ws.child("autoFilter").attribute("ref").value(), "A4:AO4");
  const pugi::xml_node pane = ws.child("sheetViews").child("sheetView").child("pane");
  EXPECT_STREQ(pane.attribute("state").value(), "frozen");
  EXPECT_EQ(pane.attribute("xSplit").as_int(), 2);
  EXPECT_EQ(pane.attribute("ySplit").as_int(), 4);
  // Columns A and B are frozen and C to E are hidden, so F is the first visible column to their
  // right.
  EXPECT_TRUE(ws.child("sheetViews").child("sheetView").find_child_by_attribute("selection", "activeCell", "F1"));
  // Grouped columns hidden and collapsed at level 1: C-E, H-K, N-Q, V-Y (and the same further on).
  std::set<int> ocultas;
  for (pugi::xml_node c : ws.child("cols").children("col"))
    if (c.attribute("hidden").as_bool()) {
      EXPECT_EQ(c.attribute("outlineLevel").as_int(), 1);
      EXPECT_TRUE(c.attribute("collapsed").as_bool());
      // The XML gives inclusive column ranges counted from one; they are expanded to single
      // indexes from zero to compare with grupo.
      for (int k = c.attribute("min").as_int(); k <= c.attribute("max").as_int(); ++k)
        ocultas.insert(k - 1);
    }
  // What stays visible is the first pair and phase a of each quantity. For the power groups,
  // offsets 4 to 7 are phases b and c: 17 + 4 to 17 + 7 is V to Y.
  std::set<int> grupo = {2, 3, 4, 7, 8, 9, 10, 13, 14, 15, 16};
  for (int g : {17, 25, 33})
    for (int k = 4; k < 8; ++k)
      grupo.insert(g + k);
  EXPECT_EQ(ocultas, grupo);
  EXPECT_STREQ(ws.child("sheetData").find_child_by_attribute("row", "r", "4").attribute("ht").value(), "28");
  // Paper size 9 is A4.
  EXPECT_STREQ(ws.child("pageSetup").attribute("paperSize").value(), "9");
  EXPECT_STREQ(ws.child("pageSetup").attribute("orientation").value(), "landscape");
  for (const char *m : {"left", "right", "top", "bottom"})
    EXPECT_DOUBLE_EQ(ws.child("pageMargins").attribute(m).as_double(), 0.5) << m;
  EXPECT_DOUBLE_EQ(ws.child("pageMargins").attribute("header").as_double(), 0.3);
  EXPECT_EQ(std::string(ws.child("headerFooter").child_value("oddHeader")), titulo);
  // These rows are repeated at the top of each printed page.
  EXPECT_EQ(p.Definido("Barras", "_xlnm.Print_Titles"), "Barras!$1:$4");
  EXPECT_STREQ(ws.child("sheetPr").child("outlinePr").attribute("summaryBelow").value(), "0");

  // ---- Circuitos
  esperadas = {"D1:AK1", "A2:B2", "M2:T2", "U2:AB2", "A3:D3", "E3:H3", "I3:L3", "AC3:AF3", "AH3:AK3",
               "AC5:AF5", "AG5:AK5", "AD7:AF7"};  // no tap and no rating; the common tap
  // Flows at the two ends start at columns M and U, each with four pairs: the total and the three
  // phases.
  for (int g : {12, 20})
    for (int k = 0; k < 4; ++k)
      esperadas.insert(R::Referencia(2, g + 2 * k) + ":" + R::Referencia(2, g + 2 * k + 1));
  EXPECT_EQ(mesclas("Circuitos"), esperadas);
  const char *rotulos[] = {"Tipo", "Nome", "Circ", "Empresa", "Num", "Nome", "Subestação", "Área", "Num", "Nome",
                           "Subestação", "Área"};
  for (int c = 0; c < 12; ++c)
    EXPECT_EQ(p.Le("Circuitos", 3, c).texto, rotulos[c]) << c;
  EXPECT_EQ(p.Le("Circuitos", 3, 28).texto, "pu");
  EXPECT_EQ(p.Le("Circuitos", 3, 32).texto, "MVA");
  EXPECT_EQ(p.Le("Circuitos", 3, 33).texto, "Médio");
  EXPECT_EQ(p.Le("Circuitos", 3, 36).texto, "Fase c");
  EXPECT_EQ(p.Le("Circuitos", 2, 32).texto, "Smax");
  EXPECT_EQ(p.Le("Circuitos", 4, 0).texto, "Linha");
  EXPECT_EQ(p.Le("Circuitos", 5, 0).texto, "Trafo LTC");
  EXPECT_EQ(p.Le("Circuitos", 6, 0).texto, "Trafo");
  EXPECT_EQ(p.Le("Circuitos", 5, 1).texto, "T1 transformador longo");
  // A circuit with phase taps has this text in the common tap cell and its numbers in the next
  // three columns; T2 is the reverse, with 10.5 here and the phase cells merged.
  const PlanilhaLida::Celula pf = p.Le("Circuitos", 5, 28);
  EXPECT_EQ(pf.texto, "p/fase");
  EXPECT_EQ(p.Alinhamento(pf.estilo, "horizontal"), "center");
  const struct
  {
    // Flows are scaled by 100 but the rating is not, as it is already in MVA. Loading is stored as
    // a fraction, 0.756, and the "0%" format turns it into a percentage.
    int linha, coluna;
    double valor;
    const char *formato;
  } valores[] = {{4, 2, 1, "General"},   {4, 4, 1, "General"},   {4, 8, 12345, "General"}, {4, 12, 90, "0.0"},
                 {4, 21, 5, "0.0"}  ,     {5, 14, 10, "0.0"},     {5, 29, 1.0125, "0.000"}, {5, 31, 1, "0.000"},
                 {5, 32, 50, "0"},       {5, 33, 0.85, "0%"},    {5, 35, 0.8, "0%"},       {6, 28, 10.5, "0.000"},
                 {6, 32, 100, "0"},      {6, 33, 0.756, "0%"}};
  for (const auto &v : valores) {
    const PlanilhaLida::Celula c = p.Le("Circuitos", v.linha, v.coluna);
    EXPECT_TRUE(c.numero) << v.linha << "," << v.coluna;
    EXPECT_NEAR(c.valor, v.valor, 1e-12) << v.linha << "," << v.coluna;
    EXPECT_EQ(p.FormatoNumero(c.estilo), v.formato) << v.linha << "," << v.coluna;
  }
  const pugi::xml_node wc = p.Folha("Circuitos").child("worksheet");
  EXPECT_STREQ(wc.child("autoFilter").attribute("ref").value(), "A4:AK4");
  EXPECT_EQ(wc.child("sheetViews").child("sheetView").child("pane").attribute("xSplit").as_int(), 3);
  EXPECT_EQ(p.Definido("Circuitos", "_xlnm.Print_Titles"), "Circuitos!$1:$4");

  // ---- Totais
  EXPECT_EQ(mesclas("Totais"), (std::set<std::string>{"A1:C1"}));
  EXPECT_EQ(p.Le("Totais", 1, 1).texto, "Ativo");
  EXPECT_EQ(p.Le("Totais", 2, 2).texto, "Mvar");
  const PlanilhaLida::Celula rotulo = p.Le("Totais", 3, 0);
  EXPECT_EQ(rotulo.texto, "Geração");
  EXPECT_EQ(p.Preenchimento(rotulo.estilo), "");
  EXPECT_FALSE(p.Quebra(p.Le("Totais", 1, 1).estilo));
  // Doubles near 1234567.89 are about 2e-10 apart, so the 1e-12 used for small values would demand
  // an exact match.
  EXPECT_NEAR(p.Le("Totais", 3, 1).valor, 1234567.89, 1e-6);
  EXPECT_NEAR(p.Le("Totais", 6, 2).valor, 5, 1e-12);
  EXPECT_EQ(p.FormatoNumero(p.Le("Totais", 6, 2).estilo), "0.0");
  const pugi::xml_node wt = p.Folha("Totais").child("worksheet");
  EXPECT_STREQ(wt.child("pageSetup").attribute("orientation").value(), "portrait");
  EXPECT_STREQ(wt.child("pageSetup").attribute("paperSize").value(), "9");
  // pugixml returns a null node for an absent child, and looking further down from one yields null
  // again, so these checks hold at whichever level the element is missing.
  EXPECT_FALSE(wt.child("autoFilter"));
  EXPECT_FALSE(wt.child("sheetViews").child("sheetView").child("pane"));
  EXPECT_EQ(p.Definido("Totais", "_xlnm.Print_Titles"), "Totais!$1:$3");
}

// Other units: kV phase to neutral, radians, kW and kVA, with their number formats.
TEST_F(Registros, PlanilhaEmOutrasUnidades)
{
  // The flags have to be set before GravaPlanilha, since both the converted values and the unit
  // headings are fixed in the file it writes.
  j.emPu = j.emGraus = j.emMVA = false;
  const QString arquivo = pasta.filePath("kw.xlsx");
  ASSERT_EQ(j.GravaPlanilha(arquivo), LXW_NO_ERROR);
  PlanilhaLida p(arquivo.toStdString());
  EXPECT_NEAR(p.Le("Barras", 4, 5).valor, 1.02 * 138 / 1.7320508075688772, 1e-12);
  EXPECT_EQ(p.FormatoNumero(p.Le("Barras", 4, 5).estilo), "0.000");
  EXPECT_NEAR(p.Le("Barras", 4, 6).valor, -12.345 * 0.017453292519943295, 1e-12);
  EXPECT_EQ(p.FormatoNumero(p.Le("Barras", 4, 6).estilo), "0.000");
  // The tolerance grows with the value, because 1.5 pu is 150000 in kW.
  EXPECT_NEAR(p.Le("Barras", 4, 17).valor, 150000, 1e-9);
  EXPECT_EQ(p.Le("Barras", 3, 5).texto, "kV");
  EXPECT_EQ(p.Le("Barras", 3, 6).texto, "rad");
  EXPECT_EQ(p.Le("Barras", 3, 18).texto, "kvar");
  EXPECT_NEAR(p.Le("Circuitos", 5, 32).valor, 50000, 1e-9);
  EXPECT_EQ(p.Le("Circuitos", 3, 32).texto, "kVA");
  EXPECT_NEAR(p.Le("Totais", 4, 1).valor, 60000, 1e-9);
  EXPECT_EQ(p.Le("Totais", 2, 1).texto, "kW");
}
