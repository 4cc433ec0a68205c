// The short-circuit spreadsheet report on the five-bus case, read back: the sheets present, their
// headings, merges and layout, the values in each unit, the marks of the faulted bus and the
// failures.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Uperf.h"
#include "curto.h"
#include "roteiro.h"
#include "tests/planilha.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace curto_teste;

namespace {

// One pu of voltage on 138 kV is 138 / sqrt 3 = 79.67 kV to neutral, and one pu of current on 100
// MVA is 100 / (sqrt 3 x 138) x 1000 = 418.37 A.
constexpr double Raiz3 = 1.7320508075688772;

// Each test builds its case first, then calls Roda, which opens the window on it. EscolheF comes
// after Roda, as it picks among the faults just calculated, and decides whether the workbook has
// one sheet or three.
class PlanilhaCurto : public JanelaCurto
{
protected:
  // Runs the faults of a type, through the impedance 0.01 - j0.2 pu or not, on every bus.
  void Roda(int tipo = curto::ABCT, bool impedancia = false)
  {
    Abre();
    j->radDefeito[size_t(tipo)]->click();
    if (impedancia) {
      // These two texts come back in the comment on the fault type cell as 0.0100-j0.2000, with
      // four decimals.
      j->chkImpedanciaDefeito->click();
      j->edtImpedanciaReal->setText("0.01");
      j->edtImpedanciaImag->setText("-0.2");
    }
    Executa();
    // A fatal assertion in a helper returns from the helper only, so the calling test still goes
    // on after a failure here.
    ASSERT_FALSE(j->Faltas().empty());
  }
  // Gives the neighbourhood of the fault row of bus F.
  void EscolheF()
  {
    QAbstractItemModel *m = j->ArvoreFaltas->model();
    // Row r of the tree is taken to be record r of Faltas(), so this holds only while the tree
    // shows the faults in the order of the records.
    for (int r = 0; r < m->rowCount(); ++r)
      if (j->Faltas()[size_t(r)].Nome == "F")
        j->ArvoreFaltas->setCurrentIndex(m->index(r, 0));
    // Runs the event loop until the voltages are there, since they need not be ready when the row
    // changes. Without a row named F nothing is selected here.
    QTRY_VERIFY(!j->Tensoes().empty());
  }
  // A set, so that the comparison does not depend on the order in which the file lists its merges.
  std::set<std::string> Mesclas(const PlanilhaLida &p, const char *folha)
  {
    const auto m = p.Mesclas(folha);
    return std::set<std::string>(m.begin(), m.end());
  }
  // Columns hidden in the outline, 0-based.
  static std::set<int> Ocultas(const PlanilhaLida &p, const char *folha)
  {
    std::set<int> r;
    for (pugi::xml_node c : p.Folha(folha).child("worksheet").child("cols").children("col"))
      if (c.attribute("hidden").as_bool()) {
        EXPECT_EQ(c.attribute("outlineLevel").as_int(), 1);
        EXPECT_TRUE(c.attribute("collapsed").as_bool());
        // The file gives column ranges 1-based with both ends included: min 3 and max 5 become
        // columns 2, 3 and 4.
        for (int k = c.attribute("min").as_int(); k <= c.attribute("max").as_int(); ++k)
          r.insert(k - 1);
      }
    return r;
  }
  // Grouped columns of six (magnitude, angle) pairs from column c.
  static void Pares(std::set<int> &s, int c)
  {
    // The pairs at offsets 0 and 6 stay visible: positive sequence and phase a. For c = 5, columns
    // 5, 6, 11 and 12 are left out of the set, while 7 to 10 and 13 to 16 go in.
    for (int k : {2, 3, 4, 5, 8, 9, 10, 11})
      s.insert(c + k);
  }

  // Removed with its contents when the fixture goes, so each test writes into an empty folder of
  // its own.
  QTemporaryDir pasta;
};

} // namespace

// No fault row chosen: "Curto" alone, its frame and one row per fault as the records hold them.
TEST_F(PlanilhaCurto, SoCurtoSemVizinhanca)
{
  NovoCaso<CasoCurto>();
  Roda();
  const QString arquivo = pasta.filePath("curto.xlsx");
  // Zero means written; a failure gives another value, as the last test checks.
  ASSERT_EQ(j->GravaPlanilha(arquivo), 0);
  PlanilhaLida p(arquivo.toStdString());
  ASSERT_TRUE(p.Aberta());
  EXPECT_EQ(p.Folhas(), std::vector<std::string>{"Curto"});
  const pugi::xml_node core = p.Parte("docProps/core.xml").first_child();
  EXPECT_STREQ(core.child_value("dc:title"), "Relatório de Curto-Circuito");
  EXPECT_EQ(core.child_value("dc:creator"), QCoreApplication::applicationName().toStdString());

  std::set<std::string> esperadas = {"A1:B1", "C1:AQ1", "A2:B2", "F2:Q2", "R2:AC2", "AD2:AO2", "AP2:AP3",
                                     "AQ2:AQ3", "A3:B3", "C3:C4", "D3:D4", "E3:E4"};
  // One merge over each magnitude and angle pair in the third row, 18 in all from F3:G3 to
  // AN3:AO3. With the 12 above, the set must match exactly, so an extra merge fails too.
  for (int c = 5; c < 41; c += 2)
    esperadas.insert(PlanilhaLida::Referencia(2, c) + ":" + PlanilhaLida::Referencia(2, c + 1));
  EXPECT_EQ(Mesclas(p, "Curto"), esperadas);
  EXPECT_EQ(p.Le("Curto", 0, 0).texto, "Tipo de Defeito");
  EXPECT_EQ(p.Le("Curto", 0, 2).texto, "RELATÓRIO DE CÁLCULO DE DEFEITOS SHUNT EM BARRAS DO SISTEMA ELÉTRICO");
  EXPECT_EQ(p.Le("Curto", 1, 0).texto, "ABC-T [sólido]");
  EXPECT_EQ(p.Le("Curto", 1, 2).texto.size(), 17u);
  EXPECT_EQ(p.Le("Curto", 1, 41).texto, "Potência de Curto");
  EXPECT_EQ(p.Le("Curto", 2, 5).texto, "Sequência +");
  EXPECT_EQ(p.Le("Curto", 2, 15).texto, "Fase c");
  EXPECT_EQ(p.Le("Curto", 3, 29).texto, "pu");
  EXPECT_EQ(p.Le("Curto", 3, 42).texto, "kV");
  EXPECT_EQ(p.Preenchimento(p.Le("Curto", 1, 3).estilo), "FFD9D9D9");
  EXPECT_TRUE(p.Negrito(p.Le("Curto", 0, 2).estilo));

  // Four heading rows, then one row per fault and nothing after them.
  ASSERT_EQ(p.NumeroLinhas("Curto"), 4 + int(j->Faltas().size()));
  for (size_t i = 0; i < j->Faltas().size(); ++i) {
    const STFault &f = j->Faltas()[i];
    const int r = 4 + int(i);
    EXPECT_EQ(p.Le("Curto", r, 0).valor, f.Numero);
    EXPECT_EQ(p.Le("Curto", r, 1).texto, f.Nome.toStdString());
    EXPECT_EQ(p.Le("Curto", r, 2).texto, f.Subestacao.toStdString());
    EXPECT_EQ(p.Le("Curto", r, 3).texto, "Norte");
    // The records hold the phases at 0 to 2 and the positive sequence at 3, but the sheet puts the
    // sequences first: index 3 goes to the first pair of a block and index 0 to the fourth, six
    // columns on. The blocks start at 5 (prefault voltage), 17 (fault voltage) and 29 (fault
    // current).
    EXPECT_NEAR(p.Le("Curto", r, 5).valor, f.VPre[3], 1e-12);
    EXPECT_NEAR(p.Le("Curto", r, 11).valor, f.VPre[0], 1e-12);
    EXPECT_NEAR(p.Le("Curto", r, 18).valor, f.AngVFalta[3], 1e-12);
    EXPECT_NEAR(p.Le("Curto", r, 29).valor, f.IFalta[3], 1e-12);
    EXPECT_NEAR(p.Le("Curto", r, 41).valor, f.ICurto, 1e-12);
    EXPECT_EQ(p.Le("Curto", r, 42).valor, 138.0);
    EXPECT_EQ(p.FormatoNumero(p.Le("Curto", r, 5).estilo), "0.000");
    EXPECT_EQ(p.FormatoNumero(p.Le("Curto", r, 6).estilo), "0.0");
    EXPECT_EQ(p.FormatoNumero(p.Le("Curto", r, 29).estilo), "0.000");
    EXPECT_EQ(p.FormatoNumero(p.Le("Curto", r, 41).estilo), "0.000");
  }

  const pugi::xml_node ws = p.Folha("Curto").child("worksheet");
  // The filter sits on the last heading row, just above the data.
  EXPECT_STREQ(ws.child("autoFilter").attribute("ref").value(), "A4:AQ4");
  const pugi::xml_node pane = ws.child("sheetViews").child("sheetView").child("pane");
  // C5 as the first scrolling cell keeps the four heading rows and the columns A and B in view.
  EXPECT_STREQ(pane.attribute("topLeftCell").value(), "C5");
  EXPECT_STREQ(pane.attribute("state").value(), "frozen");
  EXPECT_TRUE(ws.child("sheetViews").child("sheetView").find_child_by_attribute("selection", "activeCell", "F1"));
  // Three columns plus eight from each of the three blocks: 27 of the 43 start hidden.
  std::set<int> grupo = {2, 3, 4};
  for (int c : {5, 17, 29})
    Pares(grupo, c);
  EXPECT_EQ(Ocultas(p, "Curto"), grupo);
  // Paper size 9 is A4 in the spreadsheet format.
  EXPECT_STREQ(ws.child("pageSetup").attribute("paperSize").value(), "9");
  EXPECT_STREQ(ws.child("pageSetup").attribute("orientation").value(), "landscape");
  EXPECT_EQ(p.Definido("Curto", "_xlnm.Print_Titles"), "Curto!$1:$4");
  EXPECT_STREQ(ws.child("sheetData").find_child_by_attribute("row", "r", "4").attribute("ht").value(), "28");
}

// A fault row chosen, fault A-T through an impedance, kV and A: the three sheets, the factors of
// each unit, the link and marks of the faulted bus, the impedance comment and a one-terminal
// device's empty terminal 1.
TEST_F(PlanilhaCurto, TresFolhasEmUnidadesFisicas)
{
  NovoCaso<CasoCurto>();
  Roda(curto::AT, true);
  EscolheF();
  // Set after the run: the records stay in pu and only the numbers written to the sheets are
  // converted, which is why the checks below scale the records themselves.
  curto::TensaoPu = curto::CorrentePu = curto::PotenciaPu = false;
  const QString arquivo = pasta.filePath("curto.xlsx");
  // Both answers are queued before the click, in the order the dialogs come up: the file name,
  // then the message.
  roteiro().EsperaArquivo(arquivo);
  roteiro().EsperaCaixa(Resposta::Ok, "Arquivo Microsoft Excel gravado.");
  j->btnSaveXLS->click();
  ASSERT_EQ(roteiro().Pedidos().size(), 2u);
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, "Arquivo Microsoft Excel (*.xlsx)|*.xlsx");
  PlanilhaLida p(arquivo.toStdString());
  ASSERT_TRUE(p.Aberta());
  EXPECT_EQ(p.Folhas(), (std::vector<std::string>{"Curto", "Tensões", "Contribuições"}));

  // Phase a shown for A-T: every voltage of a 138 kV row times 138 / sqrt 3; amperes; MVA.
  const STFault &f = j->Faltas()[0];
  EXPECT_EQ(p.Le("Curto", 1, 0).texto, "A-T [impedância]");
  EXPECT_NEAR(p.Le("Curto", 4, 5).valor, f.VPre[3] * 138 / Raiz3, 1e-9);
  EXPECT_NEAR(p.Le("Curto", 4, 11).valor, f.VPre[0] * 138 / Raiz3, 1e-9);
  // The tolerance is wider than for the voltages because the figures in amperes are hundreds of
  // times the pu ones.
  EXPECT_NEAR(p.Le("Curto", 4, 29).valor, f.IFalta[3] * 100 / (Raiz3 * 138) * 1000, 1e-6);
  EXPECT_NEAR(p.Le("Curto", 4, 41).valor, f.ICurto * 100, 1e-9);
  EXPECT_EQ(p.FormatoNumero(p.Le("Curto", 4, 5).estilo), "0.000");
  EXPECT_EQ(p.FormatoNumero(p.Le("Curto", 4, 29).estilo), "0");
  EXPECT_EQ(p.FormatoNumero(p.Le("Curto", 4, 41).estilo), "0");
  EXPECT_EQ(p.Le("Curto", 3, 5).texto, "kV");
  EXPECT_EQ(p.Le("Curto", 3, 29).texto, "A");
  EXPECT_EQ(p.Le("Curto", 3, 41).texto, "MVA");
  // Comments of all three sheets gathered as "cell=text;" in one string, so a search does not tell
  // which sheet a comment is on. The text is read both from a rich text run and from a plain node;
  // the one that is absent adds nothing.
  const std::string comentarios = [&] {
    std::string t;
    for (int k = 1; k <= 3; ++k)
      for (pugi::xml_node c : p.Parte("xl/comments" + std::to_string(k) + ".xml")
                                  .child("comments").child("commentList").children("comment"))
        t += std::string(c.attribute("ref").value()) + "=" + c.child("text").child("r").child_value("t") +
             c.child("text").child_value("t") + ";";
    return t;
  }();
  EXPECT_NE(comentarios.find("A2=Zf = 0.0100-j0.2000 pu;"), std::string::npos) << comentarios;

  // Tensões: the faulted bus's row linked from B2, pale yellow and commented.
  int bdef = -1;
  // Keeps the first faulted row only, the one the link must point to.
  for (size_t i = 0; i < j->Tensoes().size(); ++i)
    if (j->Tensoes()[i].Faltosa && bdef < 0)
      bdef = int(i);
  ASSERT_GE(bdef, 0);
  // 0-based row, while cell references count from 1: the record at index 2 is on row 6 here and on
  // A7 in the link.
  const int linha = bdef + 4;
  const pugi::xml_node wt = p.Folha("Tensões").child("worksheet");
  const pugi::xml_node link = wt.child("hyperlinks").child("hyperlink");
  EXPECT_STREQ(link.attribute("ref").value(), "B2");
  EXPECT_EQ(std::string(link.attribute("location").value()),
            "'Tensões'!A" + std::to_string(linha + 1) + ":AE" + std::to_string(linha + 1));
  EXPECT_EQ(p.Le("Tensões", linha, 1).texto, "F");
  EXPECT_EQ(p.Preenchimento(p.Le("Tensões", linha, 0).estilo), "FFFFFFE1");
  EXPECT_EQ(p.Preenchimento(p.Le("Tensões", linha, 1).estilo), "FFFFFFE1");
  // Compares with a row that is surely not the faulted one: the first data row, or the second when
  // the fault is on the first.
  EXPECT_EQ(p.Preenchimento(p.Le("Tensões", linha == 4 ? 5 : 4, 1).estilo), "");
  EXPECT_NE(comentarios.find(PlanilhaLida::Referencia(linha, 1) + "=Barra sob defeito;"), std::string::npos);
  EXPECT_EQ(p.Le("Tensões", 0, 2).texto, "RELATÓRIO DE TENSÕES DE DEFEITO EM UMA BARRA DO SISTEMA ELÉTRICO");
  EXPECT_EQ(p.Le("Tensões", 3, 29).texto, "pu real");
  const STVolt &v = j->Tensoes()[size_t(bdef)];
  EXPECT_NEAR(p.Le("Tensões", linha, 17).valor, v.VFalta[3] * 138 / Raiz3, 1e-9);
  // The impedances stay in pu even with the three units switched to physical ones.
  EXPECT_NEAR(p.Le("Tensões", linha, 29).valor, v.R1, 1e-12);
  EXPECT_NEAR(p.Le("Tensões", linha, 34).valor, v.X0, 1e-12);
  EXPECT_EQ(p.FormatoNumero(p.Le("Tensões", linha, 29).estilo), "0.0000");
  EXPECT_STREQ(wt.child("autoFilter").attribute("ref").value(), "A4:AI4");
  // No current block on this sheet, so only two blocks are grouped; of the six impedance columns
  // the first two, 29 and 30, stay visible.
  std::set<int> grupo = {2, 3, 4, 31, 32, 33, 34};
  for (int c : {5, 17})
    Pares(grupo, c);
  EXPECT_EQ(Ocultas(p, "Tensões"), grupo);

  // Contribuições: a line leaving F marked on terminal 1, a one-terminal device merged empty.
  const pugi::xml_node wc = p.Folha("Contribuições").child("worksheet");
  EXPECT_STREQ(wc.child("autoFilter").attribute("ref").value(), "A4:AJ4");
  EXPECT_STREQ(wc.child("sheetViews").child("sheetView").child("pane").attribute("topLeftCell").value(), "D5");
  EXPECT_EQ(p.Le("Contribuições", 1, 3).texto.size(), 17u);
  const std::set<std::string> mesclas = Mesclas(p, "Contribuições");
  EXPECT_TRUE(mesclas.count("D1:AJ1") && mesclas.count("M2:X2") && mesclas.count("Y2:AJ2") && mesclas.count("A3:D3"));
  bool linhaF = false, gerador = false;
  for (size_t i = 0; i < j->Circuitos().size(); ++i) {
    const STCircuit &c = j->Circuitos()[i];
    const int r = 4 + int(i);
    if (c.Nome == "F-A") {
      linhaF = true;
      EXPECT_EQ(p.Le("Contribuições", r, 0).texto, "Linha");
      // Columns 4 to 7 describe terminal 1 and those from 8 on terminal 2. Only the side standing
      // on F is coloured, so the A side must have no fill.
      EXPECT_EQ(p.Preenchimento(p.Le("Contribuições", r, 5).estilo), "FFFFFFE1");
      EXPECT_EQ(p.Preenchimento(p.Le("Contribuições", r, 9).estilo), "");
      // Amperes come from the nominal voltage of the circuit's own terminal, not from that of the
      // faulted bus.
      EXPECT_NEAR(p.Le("Contribuições", r, 12).valor, c.I01[3] * 100 / (Raiz3 * c.Vnom01) * 1000, 1e-6);
      EXPECT_NEAR(p.Le("Contribuições", r, 25).valor, c.AngI02[3], 1e-12);
    }
    if (c.Nome == "G") {
      gerador = true;
      EXPECT_EQ(p.Le("Contribuições", r, 0).texto, "Gerador");
      // The single bus of the generator is shown as terminal 2, so the bus cells and the currents
      // of terminal 1 are each merged into one across the row.
      EXPECT_TRUE(mesclas.count("E" + std::to_string(r + 1) + ":H" + std::to_string(r + 1)));
      EXPECT_TRUE(mesclas.count("M" + std::to_string(r + 1) + ":X" + std::to_string(r + 1)));
      EXPECT_EQ(p.Le("Contribuições", r, 9).texto, "F");
      EXPECT_EQ(p.Preenchimento(p.Le("Contribuições", r, 9).estilo), "FFFFFFE1");
    }
  }
  // Without this the loop would pass even if neither circuit were in the neighbourhood.
  EXPECT_TRUE(linhaF && gerador);
}

// A file that cannot be written: message 1048, nothing left behind.
TEST_F(PlanilhaCurto, PastaInexistente)
{
  NovoCaso<CasoCurto>();
  Roda();
  // The folder "nao" is never created, so the file cannot be opened for writing.
  const QString arquivo = pasta.filePath("nao/existe.xlsx");
  roteiro().EsperaArquivo(arquivo);
  roteiro().EsperaCaixa(Resposta::Ok, "Erro ao gravar arquivo Microsoft Excel.");
  // Goes through the menu action, where the test above uses the button.
  j->mnuSaveXLS->trigger();
  EXPECT_EQ(roteiro().Pedidos().size(), 2u);
  EXPECT_FALSE(QFile::exists(arquivo));
  EXPECT_NE(j->GravaPlanilha(arquivo), 0);
}
