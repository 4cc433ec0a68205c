// The Monte Carlo window, its study file and its runs on the IEEE 9-bus example.
#include "Nucleo/Aplicativos/MonteCarlo/Umontecarlo.h"

#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Plataforma/Textos.h"
#include "apps/events.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "planilha.h"
#include "roteiro.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "tests/Nucleo/rede.h"
#include "utils/global.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char *const Caso9 = VZ_SOURCE_DIR "/examples/ieee9.fdx";

// Opens both libraries on the first call and keeps the answer in a static, so later tests reuse
// it, a failure included. The comma expression drops what openlibgraphs returns and asks
// libgraphsaberta instead; if the model library fails, && stops before the graph library is tried.
bool Bibliotecas()
{
  static const bool ok = openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") == 0 &&
                         (openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml"), libgraphsaberta());
  return ok;
}

// Writes the case as XML into a string, so that two states of the case can be compared by plain
// text equality, as before and after a run.
std::string TextoCaso(SEE *see)
{
  pugi::xml_document d;
  writesee(d.append_child("SEE"), see);
  std::ostringstream s;
  d.save(s);
  return s.str();
}

// Does nothing: its address is the marker. SetUp installs it in notificamsg, and a test can then
// tell whether a run took the hook away and put the same one back.
void Sinal(int, const char *, void *, const char *) {}

// Picks, in the open picker, the leaf of that name under the substation of that name.
void EscolheNoSeletor(const QString &subestacao, const QString &folha)
{
  // The lambda runs later, when the picker opens, so call this before the click that opens it. The
  // two names are captured by value because they must outlive this function.
  NoProximoModal([subestacao, folha](QWidget *w) {
    auto *sel = qobject_cast<TwSELECTOR *>(w);
    ASSERT_NE(sel, nullptr);
    QAbstractItemModel *m = sel->ttvSEE->model();
    // Depth-first search in which dentro turns true below the substation's node and stays true
    // further down. A leaf of the right name under another substation is therefore passed over. It
    // is a std::function because a lambda held in auto could not call itself by name here.
    std::function<QModelIndex(const QModelIndex &, bool)> acha = [&](const QModelIndex &pai, bool dentro) {
      for (int r = 0; r < m->rowCount(pai); ++r) {
        const QModelIndex i = m->index(r, 0, pai);
        if (dentro && i.data().toString() == folha)
          return i;
        if (QModelIndex f = acha(i, dentro || i.data().toString() == subestacao); f.isValid())
          return f;
      }
      return QModelIndex();
    };
    const QModelIndex i = acha(QModelIndex(), false);
    ASSERT_TRUE(i.isValid()) << folha.toStdString();
    sel->ttvSEE->setCurrentIndex(i);
    sel->btnOK->click();
  });
}

// Gives each test a freshly loaded case, an empty folder and a new window showing the default
// study. Tests write into the study's XML through the helpers, script the expected boxes, start
// the run with Corre and then read the workbook back.
class MonteCarlo : public testing::Test
{
protected:
  void SetUp() override
  {
    // A skip leaves SetUp at once and the test body does not run, but TearDown still does. It then
    // meets a null janela and an empty pasta, which reset and remove_all both accept.
    if (!Bibliotecas() || loadsee(Caso9, rede.see.get(), "KAVEL") != 0)
      GTEST_SKIP() << "case or libraries missing";
    // The folder carries the test's name, such as mc_Fotos, so tests run side by side do not share
    // a results file.
    pasta = fs::path(getenv("TEST_TMPDIR") ? getenv("TEST_TMPDIR") : "/tmp") /
            ("mc_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers must go first: a resultados.xlsx from an earlier run would bring up the overwrite
    // question, which most tests do not script.
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    abertos.clear();
    // Replaces the hook that opens the finished workbook, so a run leaves the path in abertos and
    // starts no other program.
    TwMONTECARLO::AbreNoPrograma = [this](const QString &f) { abertos << f; };
    notificamsg = &Sinal;
    notificafatal = nullptr;
    // A global that outlives a test; zeroed so that a value found after a simulation comes from
    // that simulation.
    temposimulacao = 0;
    janela = std::make_unique<TwMONTECARLO>();
  }
  void TearDown() override
  {
    // The window goes before the hook is cleared and the folder removed, and before rede, which is
    // a member and is destroyed after TearDown.
    janela.reset();
    notificamsg = nullptr;
    fs::remove_all(pasta);
  }

  QString Arquivo(const char *nome) const { return QString::fromStdString((pasta / nome).string()); }
  // Looked up on each call, not kept, because a test may reset the document and a stored node
  // would then dangle.
  pugi::xml_node Raiz() { return janela->DocEstudo.document_element(); }
  // Takes a path below the root, such as "OPTIONS/PRBSIM". A missing element gives a null node,
  // which tests as false and silently ignores assignments to its attributes, so the options
  // written through it must already be in the study.
  pugi::xml_node No(const char *caminho) { return Raiz().first_element_by_path(caminho); }

  // A study entry and a meter written straight into the study, then shown.
  void Entrada(const char *nome, const char *subs, const char *param, int pdf, double p1, double p2)
  {
    // Entries add up from call to call, and their order is the order of the columns in the
    // "Sorteio" sheet: the first entry is column 1, after the case names in column 0.
    pugi::xml_node e = Raiz().child("SORT").append_child("EQUIP");
    e.append_attribute("name") = nome;
    e.append_attribute("subs") = subs;
    e.append_attribute("param") = param;
    e.append_attribute("PDF") = pdf;
    e.append_attribute("P1") = p1;
    e.append_attribute("P2") = p2;
    janela->CarregaEstudo(Raiz());
  }
  void Medidor(const char *nome, const char *subs)
  {
    // The order of the calls numbers the sheets: the first meter is written to "Medidor 1", the
    // second to "Medidor 2".
    pugi::xml_node e = Raiz().child("SAVE").append_child("MEDD");
    e.append_attribute("name") = nome;
    e.append_attribute("subs") = subs;
    janela->CarregaEstudo(Raiz());
  }
  // A run of n drawn cases (load flow only unless simula) into resultados.xlsx.
  void Prepara(int n, bool simula = false, bool log = false)
  {
    // Counts drawn cases and leaves out the base case, which runs as well: n = 0 still gives a
    // workbook with the "Caso Base" row.
    No("OPTIONS/PRBSIM").attribute("NumCases") = n;
    No("OPTIONS/PRBSIM").attribute("DynSim") = simula;
    No("OPTIONS/PRBSIM").attribute("ShowLog") = log;
    No("OPTIONS/OUTPUT").attribute("file") = Arquivo("resultados.xlsx").toUtf8().constData();
    janela->CarregaEstudo(Raiz());
  }
  // Runs to the end; the boxes the run shows, in order, must be scripted before.
  void Corre(std::uint32_t semente)
  {
    // Executa returns false when a check refuses the study, and there is then nothing to wait for.
    // The workbook may be read after Espera has returned true. A failed ASSERT leaves this helper
    // but not the calling test.
    ASSERT_TRUE(janela->Executa(semente));
    ASSERT_TRUE(janela->Thread->Espera(300000));
    EXPECT_FALSE(janela->Executando);
    EXPECT_TRUE(janela->btnExec->isEnabled());
  }
  void Estudo9()
  {
    // The parameters describe a factor on the case's own value: CR5 holds 125 MW, so a drawn 1.1
    // gives 137.5 MW. Code 1 is the normal distribution (mean 1.0, deviation 0.1) and code 5 the
    // uniform one, here between 0.9 and 1.1.
    Entrada("CR5", "BARRA 5", "P", 1, 1.0, 0.1);
    Entrada("UG2", "USINA 2", "P", 5, 0.9, 1.1);
    Medidor("V-BARRA 5", "BARRA 5");
    Medidor("P-UG2", "USINA 2");
  }

  // Declared before janela so that it is destroyed after it: the window works on this network.
  RedeAtual rede;
  fs::path pasta;
  QStringList abertos;
  std::unique_ptr<TwMONTECARLO> janela;
};

// ---- The study ---------------------------------------------------------------------------------

TEST_F(MonteCarlo, EstudoPadraoGravadoELidoDeVolta)
{
  std::ostringstream antes;
  janela->DocEstudo.save(antes, "\t", pugi::format_indent | pugi::format_no_declaration);
  // pugixml writes doubles with 17 significant digits, so 0.0002 comes out as
  // 0.00020000000000000001 while 0.001 stays short. The edit field must still show 0.0002.
  EXPECT_NE(antes.str().find("TolConvg=\"0.00020000000000000001\""), std::string::npos);
  EXPECT_NE(antes.str().find("TolConvg=\"0.001\" MaxIters=\"20\" LtcLock=\"true\""), std::string::npos);
  // A snapshot of the edit fields and check boxes, nested tabs included since findChildren
  // descends, plus the voltage choice and the file label. Comparing two snapshots shows whether
  // opening a study restores the whole window.
  auto controles = [this] {
    QStringList t;
    for (QLineEdit *e : janela->findChildren<QLineEdit *>())
      t << e->objectName() + "=" + e->text();
    for (QCheckBox *c : janela->findChildren<QCheckBox *>())
      t << c->objectName() + "=" + QString::number(c->isChecked());
    t << QString::number(janela->cmbTens->currentIndex()) << janela->lblFileName->text();
    return t;
  };
  const QStringList vistos = controles();
  EXPECT_TRUE(vistos.contains("edtDTolConvg=0.0002"));
  EXPECT_TRUE(vistos.contains("edtTimeStep=0.001"));
  EXPECT_TRUE(vistos.contains("edtNumCases=1000"));
  ASSERT_TRUE(janela->GravaEstudo(Arquivo("padrao.apx")));
  // Gives the reopening something to undo. Setting the text from code does not count as leaving
  // the field, so the exit handler is called by hand to carry the 7 into the study.
  janela->edtNumCases->setText("7");
  janela->edtNumCasesExit();
  ASSERT_TRUE(janela->AbreEstudo(Arquivo("padrao.apx")));
  EXPECT_EQ(controles(), vistos);
  std::ostringstream depois;
  janela->DocEstudo.save(depois, "\t", pugi::format_indent | pugi::format_no_declaration);
  EXPECT_EQ(depois.str(), antes.str());
  // The file must match the document in memory byte for byte: tabs for indentation and no XML
  // declaration.
  std::ifstream f(Arquivo("padrao.apx").toStdString());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), antes.str());
}

TEST_F(MonteCarlo, AbreEstudoRecusaVersaoEElementosEstranhos)
{
  struct Caso
  {
    const char *texto;
    bool aceito;
  };
  const Caso casos[] = {
      {"<MONTE_CARLO><OPTIONS><PRBSIM NumCases=\"3\"/></OPTIONS></MONTE_CARLO>", true},
      {"<MONTE_CARLO version=\"1b\"><OPTIONS><PRBSIM NumCases=\"3\"/></OPTIONS></MONTE_CARLO>", true},
      {"<MONTE_CARLO version=\"2\"><OPTIONS><PRBSIM NumCases=\"3\"/></OPTIONS></MONTE_CARLO>", false},
      {"<MONTE_CARLO version=\"1\"><SORT><MEDD name=\"x\"/></SORT></MONTE_CARLO>", false},
      {"<MONTE_CARLO version=\"1\"><SAVE><EQUIP name=\"x\"/></SAVE></MONTE_CARLO>", false},
      {"<MONTE_CARLO version=\"1\"><SORT>", false},
      {"", false},
  };
  // Marks the open study with an entry, so that a refused file can be seen to leave both the
  // document and the controls as they were.
  Entrada("CR5", "BARRA 5", "P", 1, 1.0, 0.25);
  for (const Caso &c : casos) {
    {
      // The inner block closes the stream, which flushes the text to disk before AbreEstudo reads
      // it.
      std::ofstream f(Arquivo("e.apx").toStdString(), std::ios::trunc);
      f << c.texto;
    }
    janela->CarregaEstudo(Raiz());
    EXPECT_EQ(janela->AbreEstudo(Arquivo("e.apx")), c.aceito) << c.texto;
    if (c.aceito) {
      EXPECT_EQ(janela->edtNumCases->text(), "3");
      EXPECT_EQ(janela->lsvDevice->topLevelItemCount(), 0);
      // The attributes the file lacks: the window's defaults, and edits add nothing.
      EXPECT_EQ(janela->edtFTolConvg->text(), "0.001");
      // Without DynSim the simulation counts as off, and the tab at index 1, the dynamic options,
      // is hidden.
      EXPECT_FALSE(janela->chkDynSim->isChecked());
      EXPECT_FALSE(janela->pgcOptions->isTabVisible(1));
      janela->edtFTolConvg->setText("0.5");
      janela->edtFTolConvgExit();
      EXPECT_FALSE(No("OPTIONS/LDFLOW"));
      // Back to a study with an entry for the next case.
      janela->DocEstudo.reset();
      // The reset destroyed the old nodes, so a new root is added and filled with the defaults.
      // Entrada fetches the root again and is not affected by the change.
      TwMONTECARLO::EstudoPadrao(janela->DocEstudo.append_child("MONTE_CARLO"));
      Entrada("CR5", "BARRA 5", "P", 1, 1.0, 0.25);
    } else {
      // After a refusal three things must hold: the entry is still listed, the number of cases is
      // the default 1000, and the document still names CR5.
      EXPECT_EQ(janela->lsvDevice->topLevelItemCount(), 1) << c.texto;
      EXPECT_EQ(janela->edtNumCases->text(), "1000");
      EXPECT_STREQ(Raiz().child("SORT").first_child().attribute("name").as_string(), "CR5");
    }
  }
  EXPECT_FALSE(janela->AbreEstudo(Arquivo("nada.apx")));
}

TEST_F(MonteCarlo, TensaoInicialEDistribuicaoAusente)
{
  // Pairs of stored text and expected list position: "smart" in lower case is recognised, and an
  // unknown word falls back to position 0.
  const std::pair<const char *, int> tensoes[] = {{"smart", 3}, {"FLATS", 1}, {"LFWDC", 2}, {"xyz", 0}};
  for (const auto &[texto, indice] : tensoes) {
    No("OPTIONS/LDFLOW").attribute("InitVolt") = texto;
    janela->CarregaEstudo(Raiz());
    EXPECT_EQ(janela->cmbTens->currentIndex(), indice) << texto;
  }
  pugi::xml_node e = Raiz().child("SORT").append_child("EQUIP");
  e.append_attribute("name") = "CR5";
  e.append_attribute("subs") = "BARRA 5";
  e.append_attribute("param") = "Q";
  janela->CarregaEstudo(Raiz());
  QTreeWidgetItem *linha = janela->lsvDevice->topLevelItem(0);
  // Selecting the row fills the panel. An entry without PDF is shown as Weibull, yet the last
  // check demands that merely showing it writes no PDF attribute into the study.
  janela->lsvDevice->setCurrentItem(linha);
  EXPECT_EQ(janela->cmbPDF->currentText(), "Weibull");
  EXPECT_EQ(janela->cmbParameter->currentText(), "Q");
  EXPECT_EQ(janela->edtInitVal->text(), "50 Mvar");
  EXPECT_FALSE(e.attribute("PDF"));
}

// ---- Controls ----------------------------------------------------------------------------------

TEST_F(MonteCarlo, AdicionaERemoveEquipamentosEMedidores)
{
  EscolheNoSeletor("BARRA 5", "CR5");
  janela->btnAddDeviceClick();
  ASSERT_EQ(janela->lsvDevice->topLevelItemCount(), 1);
  // The window is not shown in this test, so isVisible would be false whatever the panel's state.
  // isVisibleTo tells whether the panel would appear if the window did.
  EXPECT_TRUE(janela->pnlDevice->isVisibleTo(janela.get()));
  EXPECT_EQ(janela->cmbPDF->currentText(), "Normal");
  EXPECT_EQ(janela->edtPDFparm1->text(), "1");
  EXPECT_EQ(janela->edtPDFparm2->text(), "0.25");
  EXPECT_EQ(janela->cmbParameter->currentText(), "P");
  EXPECT_EQ(janela->edtInitVal->text(), "125 MW");
  EXPECT_EQ(janela->lblPDFparm2->text(), QString::fromUtf8("Parâmetro \"desvio padrão\" :"));

  // The same device again: the picker is answered first, then the box, and the list keeps its
  // single row.
  EscolheNoSeletor("BARRA 5", "CR5");
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1163));
  janela->btnAddDeviceClick();
  EXPECT_EQ(janela->lsvDevice->topLevelItemCount(), 1);

  // A device whose "LFLOW" model has no parameter.
  SUBEST *s = rede.see->area()->buscasubest("BARRA 6");
  DEVICE *carga = s->buscadevice("CR6", nullptr);
  // Runs from the last item to the first, so that a removal cannot shift the positions still to be
  // visited.
  for (int i = carga->data()->maxxml(); i >= 1; --i)
    if (std::string(carga->data()->xml(i)->tag()) == "LFLOW")
      carga->data()->del(carga->data()->xml(i));
  rede.define(carga, "LFLOW", "CARGA#vazia");
  EscolheNoSeletor("BARRA 6", "CR6");
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1169));
  janela->btnAddDeviceClick();
  EXPECT_EQ(janela->lsvDevice->topLevelItemCount(), 1);

  // Distribution, parameters and model parameter write into the entry of the selected row.
  pugi::xml_node e = Raiz().child("SORT").child("EQUIP");
  // The list position is also the code stored in PDF. Position 6 takes one parameter, lambda, so
  // the second field is hidden; position 4 takes two and brings it back.
  janela->cmbPDF->setCurrentIndex(6);
  janela->cmbPDFChange();
  EXPECT_FALSE(janela->edtPDFparm2->isVisibleTo(janela.get()));
  EXPECT_EQ(janela->lblPDFparm1->text(), QString::fromUtf8("Parâmetro \"lambda\" :"));
  janela->cmbPDF->setCurrentIndex(4);
  janela->cmbPDFChange();
  EXPECT_TRUE(janela->edtPDFparm2->isVisibleTo(janela.get()));
  EXPECT_EQ(janela->lblPDFparm2->text(), QString::fromUtf8("Parâmetro \"beta\" :"));
  EXPECT_EQ(e.attribute("PDF").as_int(), 4);
  // Distribution parameters are stored as typed: "1e-3" stays "1e-3". The option fields differ, as
  // there "1e-4" becomes "0.0001".
  for (const char *t : {"1e-3", "0.5"}) {
    janela->edtPDFparm1->setText(t);
    janela->edtPDFparm1Exit();
    EXPECT_STREQ(e.attribute("P1").as_string(), t);
  }
  janela->edtPDFparm1->setText("abc");
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1009));
  janela->edtPDFparm1Exit();
  EXPECT_STREQ(e.attribute("P1").as_string(), "0.5");
  janela->cmbParameter->setCurrentIndex(janela->cmbParameter->findText("Q"));
  janela->cmbParameterChange();
  EXPECT_STREQ(e.attribute("param").as_string(), "Q");
  EXPECT_EQ(janela->edtInitVal->text(), "50 Mvar");

  // Without a selected row nothing is written.
  janela->lsvDevice->clearSelection();
  janela->edtPDFparm2->setText("9");
  janela->edtPDFparm2Exit();
  EXPECT_STRNE(e.attribute("P2").as_string(), "9");

  EscolheNoSeletor("BARRA 5", "V-BARRA 5");
  janela->btnAddMedidorClick();
  EscolheNoSeletor("BARRA 5", "V-BARRA 5");
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1165));
  janela->btnAddMedidorClick();
  ASSERT_EQ(janela->lsvMedidor->topLevelItemCount(), 1);
  EXPECT_STREQ(Raiz().child("SAVE").child("MEDD").attribute("subs").as_string(), "BARRA 5");
  janela->btnRemoveMedidorClick();
  EXPECT_EQ(janela->lsvMedidor->topLevelItemCount(), 0);
  EXPECT_FALSE(Raiz().child("SAVE").first_child());

  // The selection was cleared above, so a row has to be chosen again before it can be removed.
  // With the last row gone the device panel hides too.
  janela->lsvDevice->setCurrentItem(janela->lsvDevice->topLevelItem(0));
  janela->btnRemoveDeviceClick();
  EXPECT_EQ(janela->lsvDevice->topLevelItemCount(), 0);
  EXPECT_FALSE(Raiz().child("SORT").first_child());
  EXPECT_FALSE(janela->pnlDevice->isVisibleTo(janela.get()));
}

TEST_F(MonteCarlo, OpcoesRecusamNumerosInvalidos)
{
  // One row types a text into a field, calls its exit handler through the member pointer and names
  // the attribute that must change or stay. Numbers are rewritten in short form, so "2.50" is
  // stored as "2.5"; an iteration count of "2.5" is refused because it is not whole.
  struct Caso
  {
    QLineEdit *edt;
    void (TwMONTECARLO::*saida)();
    const char *caminho, *atributo, *texto, *gravado;  // gravado null: refused
  };
  TwMONTECARLO &j = *janela;
  const Caso casos[] = {
      {j.edtFTolConvg, &TwMONTECARLO::edtFTolConvgExit, "OPTIONS/LDFLOW", "TolConvg", "0", nullptr},
      {j.edtFTolConvg, &TwMONTECARLO::edtFTolConvgExit, "OPTIONS/LDFLOW", "TolConvg", "-1", nullptr},
      {j.edtFTolConvg, &TwMONTECARLO::edtFTolConvgExit, "OPTIONS/LDFLOW", "TolConvg", "1e-4", "0.0001"},
      {j.edtNumCases, &TwMONTECARLO::edtNumCasesExit, "OPTIONS/PRBSIM", "NumCases", "0", nullptr},
      {j.edtNumCases, &TwMONTECARLO::edtNumCasesExit, "OPTIONS/PRBSIM", "NumCases", "25", "25"},
      {j.edtFMaxIters, &TwMONTECARLO::edtFMaxItersExit, "OPTIONS/LDFLOW", "MaxIters", "30", "30"},
      {j.edtDMaxIters, &TwMONTECARLO::edtDMaxItersExit, "OPTIONS/DINSIM", "MaxIters", "2.5", nullptr},
      {j.edtEndTime, &TwMONTECARLO::edtEndTimeExit, "OPTIONS/DINSIM", "EndTime", "2.50", "2.5"},
      {j.edtTimeStep, &TwMONTECARLO::edtTimeStepExit, "OPTIONS/DINSIM", "TimeStep", "abc", nullptr},
      {j.edtDTolConvg, &TwMONTECARLO::edtDTolConvgExit, "OPTIONS/DINSIM", "TolConvg", "0.01", "0.01"},
  };
  for (const Caso &c : casos) {
    // Copied into a std::string before the handler runs, since a write to the attribute could
    // replace the buffer behind as_string.
    const std::string antes = No(c.caminho).attribute(c.atributo).as_string();
    c.edt->setText(c.texto);
    if (!c.gravado)
      roteiro().EsperaCaixa(Resposta::Ok, Texto(1009));
    (j.*c.saida)();
    EXPECT_EQ(No(c.caminho).attribute(c.atributo).as_string(), c.gravado ? std::string(c.gravado) : antes) << c.texto;
  }
  // Toggling the check box is enough to reach the study, whereas the combo box below has its
  // handler called by hand after the index is set.
  j.chkDynSim->setChecked(false);
  EXPECT_STREQ(No("OPTIONS/PRBSIM").attribute("DynSim").as_string(), "false");
  EXPECT_FALSE(j.pgcOptions->isTabVisible(j.pgcOptions->indexOf(j.tbsDynamic)));
  j.cmbTens->setCurrentIndex(2);
  j.cmbTensChange();
  EXPECT_STREQ(No("OPTIONS/LDFLOW").attribute("InitVolt").as_string(), "LFWDC");
}

TEST_F(MonteCarlo, VerificacoesAntesDeExecutar)
{
  Prepara(2, true);
  // The checks come in a fixed order: entries first, then meters. An empty study therefore gets
  // the message about entries although it has no meters either.
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1162));
  EXPECT_FALSE(janela->Executa(1));
  Entrada("CR5", "BARRA 5", "P", 1, 1.0, 0.1);
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1166));
  EXPECT_FALSE(janela->Executa(1));
  Medidor("V-BARRA 5", "BARRA 5");

  // A meter sheet has one column for names and one per recorded time, both ends included. With
  // step 1, an end time of 16382 gives 16383 times and 16384 columns, exactly what an xlsx sheet
  // holds, so that study gets as far as the event check; 16383 needs one column more and is
  // refused.
  struct Caso
  {
    double fim, passo;
    int casos;
    const char *mensagem;
  };
  // Each passes the checks before its message.
  const Caso casos[] = {
      {16383, 1, 2, "excede o limite"},
      {16382, 1, 2, "Nenhum evento"},
      {1, 0.5, 1048570, "casos de análise excede"},
  };
  for (const Caso &c : casos) {
    No("OPTIONS/DINSIM").attribute("EndTime") = c.fim;
    No("OPTIONS/DINSIM").attribute("TimeStep") = c.passo;
    No("OPTIONS/PRBSIM").attribute("NumCases") = c.casos;
    // Added for the last row alone: the row before needs an empty event list, and without an event
    // this one would stop at that same message before reaching the number of cases.
    if (std::string(c.mensagem) == "casos de análise excede")
      No("OPTIONS/DINSIM/EVENTS").append_child("APCB").append_attribute("time") = 0.1;
    roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.mensagem));
    EXPECT_FALSE(janela->Executa(1)) << c.mensagem;
  }
  // Without the simulation neither the steps nor the events count; 1048569 cases pass.
  No("OPTIONS/DINSIM/EVENTS").remove_children();
  No("OPTIONS/DINSIM").attribute("EndTime") = 1e9;
  // The "Sorteio" sheet has six heading rows and the base case, then one row per drawn case: 7 +
  // 1048569 = 1048576, the row limit of an xlsx sheet. Reaching the overwrite question proves that
  // this number passed.
  No("OPTIONS/PRBSIM").attribute("NumCases") = 1048569;
  No("OPTIONS/PRBSIM").attribute("DynSim") = false;
  {
    // Eight known bytes stand in the place of the results; after the answer No the size must still
    // be 8.
    std::ofstream f(Arquivo("resultados.xlsx").toStdString());
    f << "guardado";
  }
  roteiro().EsperaCaixa(Resposta::Nao, QString::fromUtf8("já existe"));
  EXPECT_FALSE(janela->Executa(1));
  EXPECT_EQ(fs::file_size(pasta / "resultados.xlsx"), 8u);

  // Parameters outside their formulas, named with their entry.
  const std::tuple<int, double, double> ruins[] = {{1, 1, 0}, {2, 1, -1}, {0, 0, 1}, {5, 1, 1}, {9, 1, 1}};
  pugi::xml_node e = Raiz().child("SORT").child("EQUIP");
  // Each set is refused with a box naming the entry, for instance a normal distribution of
  // deviation 0 or a uniform one whose two bounds are both 1. The old results file still exists
  // but no overwrite question is scripted, as these checks come first.
  for (const auto &[pdf, p1, p2] : ruins) {
    e.attribute("PDF") = pdf;
    e.attribute("P1") = p1;
    e.attribute("P2") = p2;
    roteiro().EsperaCaixa(Resposta::Ok, "CR5");
    EXPECT_FALSE(janela->Executa(1)) << pdf;
  }

  // A results folder that does not exist.
  e.attribute("PDF") = 1;
  e.attribute("P2") = 0.1;
  No("OPTIONS/OUTPUT").attribute("file") = Arquivo("falta/r.xlsx").toUtf8().constData();
  janela->CarregaEstudo(Raiz());
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1181) + "\n" + Texto(1182));
  EXPECT_FALSE(janela->Executa(1));
  EXPECT_TRUE(janela->btnExec->isEnabled());
  // No refusal in this test got as far as creating a worker, so the pointer is still null.
  EXPECT_FALSE(janela->Thread);
}

// ---- Runs --------------------------------------------------------------------------------------

TEST_F(MonteCarlo, CasoBaseIgualAoFluxoDoMotor)
{
  Estudo9();
  Prepara(0, false, true);
  // Text of the open case before the run; equality afterwards shows that the run left the user's
  // case untouched.
  const std::string caso = TextoCaso(rede.see.get());
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  // Starts as the marker and not as null, so finding null later proves that the progress signal
  // arrived and that the hook was off at that moment.
  tnotificamsg durante = &Sinal;
  QObject::connect(janela.get(), &TwMONTECARLO::progresso, janela.get(), [&] { durante = notificamsg; });
  Corre(1);
  EXPECT_EQ(durante, nullptr);
  EXPECT_EQ(notificamsg, &Sinal);
  EXPECT_EQ(TextoCaso(rede.see.get()), caso);
  EXPECT_EQ(abertos, QStringList{Arquivo("resultados.xlsx")});

  // The engine's own load flow on a copy of the open case, with the study's options.
  SEE copia("");
  loadsee(Caso9, &copia, "KAVEL");
  copia.montatopologia(1);
  copia.ativadata("LFLOW");
  LFLOWgen lf(&copia, 2);
  for (int o : {1, 0x40, 0x200, 0x10, 0x1000})
    lf.setoption(o);
  // The limit of 20 iterations and the tolerance of 0.001 repeat the study's load flow defaults,
  // so that both solutions stop at the same point and their meter values can be compared as
  // doubles.
  lf.setparam(2, 20);
  lf.setparam(1, 0.001);
  lf.setparam(8, 0.7);
  lf.setcoord(1);
  lf.setmodelo(1);
  ASSERT_EQ(lf.resolve(), 0);
  MEDIDOR *v5 = copia.area()->buscasubest("BARRA 5")->buscamedidor("V-BARRA 5");
  MEDIDOR *p2 = copia.area()->buscasubest("USINA 2")->buscamedidor("P-UG2");

  PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
  ASSERT_TRUE(p.Aberta());
  EXPECT_EQ(p.Folhas(), (std::vector<std::string>{"Sorteio", "Medidor 1", "Medidor 2"}));
  // With two entries, columns 1 and 2 hold the draws, column 3 the load flow outcome and column 4
  // the dynamic one. Row 6 is the base case and case k is on row 6 + k.
  EXPECT_EQ(p.Le("Sorteio", 3, 1).texto, "Normal");
  EXPECT_EQ(p.Le("Sorteio", 3, 2).texto, "Uniforme");
  EXPECT_EQ(p.Le("Sorteio", 4, 3).texto, "Fluxo de");
  EXPECT_EQ(p.Le("Sorteio", 5, 4).texto, QString::fromUtf8("Dinâmica").toStdString());
  EXPECT_EQ(p.Alinhamento(p.Le("Sorteio", 6, 3).estilo, "horizontal"), "center");
  EXPECT_EQ(p.Le("Sorteio", 6, 0).texto, "Caso Base");
  EXPECT_DOUBLE_EQ(p.Le("Sorteio", 6, 1).valor, 125.0);
  EXPECT_EQ(p.Le("Sorteio", 6, 3).texto, "Convergente");
  // The simulation was off, so the cell for its outcome is not written at all.
  EXPECT_FALSE(p.Le("Sorteio", 6, 4).existe);
  EXPECT_EQ(p.NumeroLinhas("Sorteio"), 7);
  EXPECT_EQ(p.Le("Medidor 1", 0, 0).texto, "BARRA 5");
  EXPECT_EQ(p.Le("Medidor 1", 0, 1).texto, "V-BARRA 5");
  EXPECT_EQ(p.Le("Medidor 1", 1, 0).texto, "Tempo");
  // In a meter sheet row 0 names the meter, row 1 holds the times, row 2 the base case and row 2 +
  // k case k. Without simulation there is a single value column, hence two cells here.
  EXPECT_EQ(p.Linha("Medidor 1", 1).size(), 2u);
  EXPECT_EQ(p.Le("Medidor 1", 2, 0).texto, "Caso Base");
  EXPECT_DOUBLE_EQ(p.Le("Medidor 1", 2, 1).valor, v5->valor(UNID_PU));
  EXPECT_DOUBLE_EQ(p.Le("Medidor 2", 2, 1).valor, p2->valor(UNID_PU));
  EXPECT_TRUE(janela->redLog->toPlainText().contains(
      "BARRA 5      CR5          P                 125.00000000      1.000000      125.00000000"))
      << janela->redLog->toPlainText().toStdString();
}

TEST_F(MonteCarlo, SimulacaoGravaOsTempos)
{
  // Classical machines, which take steps of half a second.
  for (const char *n : {"USINA 1", "USINA 2", "USINA 3"}) {
    SUBEST *s = rede.see->area()->buscasubest(n);
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (std::string(s->device(i)->type()) == "GERADOR") {
        std::unique_ptr<MODEL> grupo(newmodel("GERADOR#GRP"));
        ASSERT_TRUE(grupo);
        grupo->addblc(newmodel("MaqSincr#Mdl:I"), 1);
        grupo->setvalor("Sbase", static_cast<SHUNT *>(s->device(i))->snom(), nullptr);
        guardamodelo(s->device(i), grupo.get(), "DYNAMIC", 0);
      }
  }
  // A new window is built now that the machines have their dynamic models. It starts from the
  // default study, so the entries, options and events have to be written after this point.
  janela = std::make_unique<TwMONTECARLO>();
  Estudo9();
  Prepara(1, true);
  No("OPTIONS/DINSIM").attribute("EndTime") = 1.0;
  No("OPTIONS/DINSIM").attribute("TimeStep") = 0.5;
  // A simulated study without events is refused before it starts, so one is needed. At 0.2 it
  // falls between the recorded times 0 and 0.5.
  pugi::xml_node ev = No("OPTIONS/DINSIM/EVENTS").append_child("APCB");
  ev.append_attribute("time") = 0.2;
  ev.append_attribute("subs") = "USINA 2";
  ev.append_attribute("no") = 7;
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(3);
  PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
  ASSERT_TRUE(p.Aberta());
  const auto tempo = p.Linha("Medidor 1", 1);
  // The name column plus the times 0, 0.5 and 1.0 make four cells.
  ASSERT_EQ(tempo.size(), 4u);
  EXPECT_EQ(tempo.at(1).valor, 0.0);
  EXPECT_EQ(tempo.at(2).valor, 0.5);
  EXPECT_EQ(tempo.at(3).valor, 1.0);
  EXPECT_EQ(p.Le("Sorteio", 6, 4).texto, "Convergente");
  // Row 3 is drawn case 1; a full row of four cells means that its simulation was recorded up to
  // the end time.
  EXPECT_EQ(p.Linha("Medidor 2", 3).size(), 4u);
  EXPECT_EQ(temposimulacao, 1.0);
}

TEST_F(MonteCarlo, CasoDivergenteNaoGravaMedidores)
{
  // Every drawn case multiplies the load fifty-fold: its load flow fails.
  Entrada("CR5", "BARRA 5", "P", 5, 50, 60);
  Medidor("V-BARRA 5", "BARRA 5");
  Prepara(2, false, false);
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  QStringList status;
  // Collects the case number with the status text. The expected list has one item: the base case
  // reports progress and is the 1 converged, while the two diverging cases send no signal.
  QObject::connect(janela.get(), &TwMONTECARLO::progresso, janela.get(),
                   [&](int c) { status << QString::number(c) + " " + janela->Status(1); });
  Corre(5);
  EXPECT_EQ(status, QStringList{"0 Simulando Caso 0 de 2 (1 convergidos)"});
  PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
  ASSERT_TRUE(p.Aberta());
  EXPECT_EQ(p.Le("Sorteio", 7, 2).texto, "Divergente");
  EXPECT_GE(p.Le("Sorteio", 7, 1).valor, 125.0 * 50);
  // Two heading rows and the base case; the diverging cases would have been rows 3 and 4.
  EXPECT_EQ(p.NumeroLinhas("Medidor 1"), 3);
  // The failed cases' lines, in red, even without the detailed log.
  QTextCursor c(janela->redLog->document());
  ASSERT_FALSE(c.isNull());
  const QString log = janela->redLog->toPlainText();
  const int onde = log.indexOf(QString::fromUtf8("Fluxo de Potência  Divergente"));
  ASSERT_GE(onde, 0) << log.toStdString();
  // charFormat describes the character before the cursor, so the position must lie inside the
  // phrase; at onde itself it would give the format of whatever precedes it.
  c.setPosition(onde + 2);
  EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
  EXPECT_EQ(log.count("Divergente"), 2);
}

TEST_F(MonteCarlo, MesmaSementeMesmosValores)
{
  Estudo9();
  Prepara(4, false, false);
  // Gathers the numeric cells of the three sheets in a fixed order, so two workbooks can be
  // compared as vectors. Text cells, such as names and outcomes, are left out.
  auto valores = [this] {
    PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
    std::vector<double> v;
    for (const char *folha : {"Sorteio", "Medidor 1", "Medidor 2"})
      for (int l = 0; l < p.NumeroLinhas(folha); ++l)
        for (const auto &[coluna, celula] : p.Linha(folha, l))
          if (celula.numero)
            v.push_back(celula.valor);
    return v;
  };
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(2024);
  const std::vector<double> primeira = valores();
  // Keeps the comparison below from passing on two nearly empty lists.
  ASSERT_GT(primeira.size(), 20u);
  // The first run left its workbook behind, so from now on the overwrite question comes before the
  // closing box, and the answers are scripted in that order.
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1186));
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(2024);
  EXPECT_EQ(valores(), primeira);
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1186));
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(7);
  EXPECT_NE(valores(), primeira);
}

TEST_F(MonteCarlo, PararGravaOsCasosFeitos)
{
  Estudo9();
  Prepara(100, false, true);
  bool pedido = false;
  QString ultimo;
  // The stop is asked while case 5 is drawn.
  QObject::connect(janela->redLog, &QTextEdit::textChanged, janela.get(), [&] {
    if (!pedido && janela->redLog->toPlainText().contains("Simulando Caso 5 de 100")) {
      // Set before the question is asked, so that further log changes during the confirmation do
      // not ask again.
      pedido = true;
      EXPECT_TRUE(janela->ConfirmaInterrupcao());
      // The run is marked as stopped at once, but the execute button stays disabled until the
      // worker has finished the case in hand; Corre checks that it comes back.
      EXPECT_FALSE(janela->Executando);
      EXPECT_FALSE(janela->btnExec->isEnabled());
    }
  });
  QObject::connect(janela.get(), &TwMONTECARLO::progresso, janela.get(), [&] { ultimo = janela->Status(1); });
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1187));
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(11);
  EXPECT_TRUE(pedido);
  // The total is cut from 100 to the 5 cases done, and 6 converged because the base case counts
  // too.
  EXPECT_EQ(ultimo, "Simulando Caso 5 de 5 (6 convergidos)");
  PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
  ASSERT_TRUE(p.Aberta());
  // Seven rows up to the base case plus five cases make 12, the last being row 11. The meter sheet
  // has 3 + 5 = 8.
  EXPECT_EQ(p.NumeroLinhas("Sorteio"), 12);
  EXPECT_EQ(p.Le("Sorteio", 11, 0).texto, "Caso 5");
  EXPECT_EQ(p.NumeroLinhas("Medidor 1"), 8);
  // Stopping with nothing running gives the controls back.
  janela->DesabilitaControles();
  janela->DefineStatus(1, "x");
  janela->btnStopClick();
  EXPECT_TRUE(janela->btnExec->isEnabled());
  EXPECT_TRUE(janela->Status(1).isEmpty());
}

TEST_F(MonteCarlo, FecharDuranteExecucaoPergunta)
{
  Estudo9();
  Prepara(3, false, false);
  int perguntas = 0;
  QObject::connect(janela.get(), &TwMONTECARLO::progresso, janela.get(), [&](int c) {
    if (c != 1)
      return;
    // Asked twice within one progress signal: the first answer is No and the run goes on, the
    // second is Yes. Neither lets the window close.
    EXPECT_FALSE(janela->PodeFechar(TwMONTECARLO::ResultadoFechar));
    // Yes stops after this case but does not close: the close button is still disabled.
    EXPECT_FALSE(janela->PodeFechar(TwMONTECARLO::ResultadoFechar));
    ++perguntas;
  });
  roteiro().EsperaCaixa(Resposta::Nao, Texto(1187));
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1187));
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(1);
  EXPECT_EQ(perguntas, 1);
  EXPECT_TRUE(janela->PodeFechar(TwMONTECARLO::ResultadoFechar));
  PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
  // 7 + 1 rows: the run ended after case 1, where all three cases would have given 10.
  EXPECT_EQ(p.NumeroLinhas("Sorteio"), 8);
}

TEST_F(MonteCarlo, PlanilhaQueNaoPodeSerGravada)
{
  Estudo9();
  Prepara(1, false, false);
  // Written after Prepara, which sets the file option itself. The folder has to exist when Executa
  // checks it and disappears at the first progress signal, before the workbook is written.
  No("OPTIONS/OUTPUT").attribute("file") = Arquivo("sai/r.xlsx").toUtf8().constData();
  fs::create_directories(pasta / "sai");
  janela->CarregaEstudo(Raiz());
  // The folder goes away during the run.
  QObject::connect(janela.get(), &TwMONTECARLO::progresso, janela.get(), [&] { fs::remove_all(pasta / "sai"); });
  const lxw_error erro = LXW_ERROR_CREATING_XLSX_FILE;
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1181) + QString::asprintf("\nError %d = %s.", erro, lxw_strerror(erro)));
  Corre(1);
  EXPECT_EQ(janela->Thread->ResultadoPlanilha(), erro);
  EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(MonteCarlo, EntradaAusenteNoCasoEhIgnorada)
{
  // One good entry, one whose device is missing and one whose parameter is missing. The last two
  // are logged as ignored and the run goes on without them.
  Entrada("CR5", "BARRA 5", "P", 1, 1.0, 0.1);
  Entrada("NAO", "BARRA 5", "P", 1, 1.0, 0.1);
  Entrada("CR6", "BARRA 6", "XX", 1, 1.0, 0.1);
  Medidor("V-BARRA 5", "BARRA 5");
  Medidor("FALTA", "BARRA 5");
  Medidor("V-BARRA 7", "USINA 2");
  Prepara(1, false, false);
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(1);
  const QString log = janela->redLog->toPlainText();
  EXPECT_TRUE(log.contains("\"NAO\"")) << log.toStdString();
  EXPECT_TRUE(log.contains("\"XX\""));
  EXPECT_EQ(log.count("Entrada ignorada"), 2);
  PlanilhaLida p(Arquivo("resultados.xlsx").toStdString());
  EXPECT_TRUE(p.Le("Sorteio", 7, 1).numero);
  // Ignored entries keep their columns, left empty, so columns still match the study's order.
  EXPECT_FALSE(p.Le("Sorteio", 7, 2).existe);
  EXPECT_FALSE(p.Le("Sorteio", 7, 3).existe);
  // A missing meter keeps its numbered sheet with the heading row alone, so the third meter is
  // still "Medidor 3", with two headings, the base case and one drawn case.
  EXPECT_EQ(p.NumeroLinhas("Medidor 2"), 1);
  EXPECT_EQ(p.NumeroLinhas("Medidor 3"), 4);
}

TEST_F(MonteCarlo, EventosEditadosVoltamAoEstudo)
{
  pugi::xml_node ev = No("OPTIONS/DINSIM/EVENTS").append_child("APCB");
  ev.append_attribute("time") = 0.2;
  ev.append_attribute("subs") = "USINA 2";
  ev.append_attribute("no") = 7;
  NoProximoModal([](QWidget *w) {
    auto *ed = qobject_cast<TwEVENTOS *>(w);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->Eventos->lista.n, 1);
    ed->reject();
  });
  janela->btnEventosClick();
  // Fetched again and not read through ev, since the window may have replaced the element when it
  // wrote the list back. Having no sibling shows that the event was not added a second time.
  pugi::xml_node escrito = No("OPTIONS/DINSIM/EVENTS").first_child();
  EXPECT_STREQ(escrito.name(), "APCB");
  EXPECT_STREQ(escrito.attribute("subs").as_string(), "USINA 2");
  EXPECT_FALSE(escrito.next_sibling());
}

TEST_F(MonteCarlo, Fotos)
{
  Estudo9();
  // A selected row is needed for the device panel to appear in the picture.
  janela->lsvDevice->setCurrentItem(janela->lsvDevice->topLevelItem(0));
  SalvaFoto(janela.get(), "montecarlo_estudo");
  Prepara(3, false, true);
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1180));
  Corre(1);
  SalvaFoto(janela.get(), "montecarlo_execucao");
  // Hours run past 24 without turning into days, and the fraction of a second is cut off, not
  // rounded: 7.9 gives 07s.
  EXPECT_EQ(TempoDecorrido(25 * 3600 + 3 * 60 + 7.9), "25h 03m 07s");
}

} // namespace
