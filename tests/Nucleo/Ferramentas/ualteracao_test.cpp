// The automatic load change window on the small case: messages 1650, 1651 and 1653, scopes,
// modes, entries, the tree's selection rules and "&Ok" showing the report.
#include "caso.h"

#include "Nucleo/Ferramentas/AlteracaoCarga.h"
#include "Nucleo/Ferramentas/Ualteracao.h"
#include "Nucleo/Ferramentas/Urelatorio.h"
#include "Nucleo/Servicos.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

using namespace casoteste;

namespace {

// Drives the load change window through its own widgets and reads the results back from the device
// models of CASO. Each test that needs a network builds its CASO before the window: the network is
// then current when the window is made, and the window, declared later, is destroyed first.
class JanelaAlteracao : public ComBiblioteca
{
protected:
  // Types into an edit as the user does, then leaves it.
  static void Digita(QLineEdit *e, const QString &texto, bool sai = true)
  {
    e->setFocus();
    // The edit already holds a value such as "0.00"; selecting it makes the typed keys replace it
    // instead of adding to it.
    e->selectAll();
    QTest::keyClicks(e, texto);
    // No key typed here leaves the edit, so the signal is emitted by hand. With sai false a test
    // can look at the state while typing, before the value is limited and formatted.
    if (sai)
      emit e->editingFinished();
  }
  // The first row with this text, in tree order. The names in CASO are unique, so one match is
  // enough. The text must be in the tree, because callers use the returned pointer at once; a
  // wrong name is reported here first.
  static QTreeWidgetItem *No(TwALTERACAO &j, const QString &texto)
  {
    for (QTreeWidgetItemIterator it(j.trvDisp); *it; ++it)
      if ((*it)->text(0) == texto)
        return *it;
    ADD_FAILURE() << "sem nó " << texto.toStdString();
    return nullptr;
  }
  // Applies with "&Ok"; the report shown is checked by the function, then closed.
  static void Aplica(TwALTERACAO &j, std::function<void(TwRELATORIO &)> verifica)
  {
    bool visto = false;
    // Set up before the click, since the report is modal and has to be checked and closed while
    // the click is still being handled.
    NoProximoModal([&](QWidget *w) {
      auto *r = qobject_cast<TwRELATORIO *>(w);
      ASSERT_TRUE(r);
      // Set only after the cast has succeeded. If no report opens, or another window does, the
      // caller's checks never run, and the test on visto below turns that into a failure.
      visto = true;
      verifica(*r);
      r->btnFechar->click();
    });
    j.btnOk->click();
    EXPECT_TRUE(visto);
    EXPECT_FALSE(j.isVisible());
    // "&Ok" ends the dialog with 1; the cancel button gives 2, as CancelarNaoAltera checks.
    EXPECT_EQ(j.result(), 1);
  }
  // Selects as a click does; the selection rules run once the events are served.
  static void Seleciona(TwALTERACAO &j, const QString &texto,
                        QItemSelectionModel::SelectionFlags f = QItemSelectionModel::ClearAndSelect)
  {
    // The default flags replace the whole selection; tests pass Select to add a row to it or
    // Deselect to take one out.
    j.trvDisp->setCurrentItem(No(j, texto), 0, f);
    QCoreApplication::processEvents();
  }
  // True only when all the widgets are enabled; false means at least one is disabled, not that all
  // are.
  static bool Ligados(std::initializer_list<QWidget *> ws)
  {
    for (QWidget *w : ws)
      if (!w->isEnabled())
        return false;
    return true;
  }
};

} // namespace

// No CASO is built here, and the destructor of CASO clears SistemaAtual, so an earlier test leaves
// no network behind.
TEST_F(JanelaAlteracao, SemCasoTudoDesabilitado)
{
  TwALTERACAO j;
  j.show();
  EXPECT_FALSE(j.btnOk->isEnabled());
  EXPECT_FALSE(j.btnLimpar->isEnabled());
  EXPECT_FALSE(j.edtPercAtiva->isEnabled());
  EXPECT_FALSE(j.radSelecionados->isEnabled());
  EXPECT_TRUE(j.btnCancelar->isEnabled());
  EXPECT_TRUE(j.btnAjuda->isEnabled());
  roteiro().EsperaAjuda(72);
  j.btnAjuda->click();
}

TEST_F(JanelaAlteracao, SemCargaNemGerador1650)
{
  CASO c;
  // Takes the loads and generators out before the window is made. From here on the test looks only
  // at the window and not at c.g1 to c.c2.
  for (DEVICE *d : ListaDispositivos(FiltroTodos))
    d->container()->deldevice(d);
  TwALTERACAO j;
  // The message comes from show(), so its answer has to be scripted before that call.
  roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8("sem Gerador(es) e/ou Carga(s)"));
  j.show();
  EXPECT_FALSE(j.btnOk->isEnabled());
  EXPECT_FALSE(j.trvDisp->isEnabled());
  EXPECT_TRUE(j.btnCancelar->isEnabled());
}

TEST_F(JanelaAlteracao, ArvoreEImagem)
{
  CASO c;
  TwALTERACAO j;
  SalvaFoto(&j, "TwALTERACAO");
  EXPECT_EQ(j.windowTitle(), QString::fromUtf8("Alteração Automática de Carga"));
  EXPECT_EQ(j.lblPercManAtiva->text(), "Percentual a acrescentar (%):");
  EXPECT_EQ(j.edtPercAtiva->text(), "0.00");
  EXPECT_EQ(j.lblPercAtiva->text(), " 0 %");
  EXPECT_FALSE(j.trvDisp->isEnabled()) << "scope Global";
  ASSERT_EQ(j.trvDisp->topLevelItemCount(), 1);
  QStringList arvore;
  // Writes each row as two blanks per ancestor, the text, a slash and the image index, so one
  // comparison covers nesting, order and images: 0 for areas, 1 for substations, 2 for loads, 3
  // for generators.
  for (QTreeWidgetItemIterator it(j.trvDisp); *it; ++it) {
    QString prefixo;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      prefixo += "  ";
    arvore << prefixo + (*it)->text(0) + "/" + QString::number((*it)->data(0, PapelImagem).toInt());
  }
  // The order is not that of creation: CASO adds G1 before C1, yet C1 is listed first. Sub-areas
  // come before the substations of the same area, as Norte-2 before SE1.
  EXPECT_EQ(arvore, (QStringList{"Sistema/0", "  Norte/0", "    Norte-2/0", "      SE2/1", "        C2/2",
                                 "        G2/3", "    SE1/1", "      C1/2", "      G1/3", "  Sul/0",
                                 "    SE3/1"}));

  j.chkAbsoluto->click();
  j.radSelecionados->click();
  SalvaFoto(&j, "TwALTERACAO_absoluto");
  EXPECT_EQ(j.lblPercManAtiva->text(), "Valor a acrescentar (MW):");
  EXPECT_EQ(j.lblPercManReativa->text(), "Valor a acrescentar (Mvar):");
  // In absolute mode a generator only balances what the loads receive, so it cannot be picked;
  // percentages make it selectable again.
  EXPECT_FALSE(No(j, "G1")->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(No(j, "C1")->flags() & Qt::ItemIsEnabled);
  j.chkAbsoluto->click();
  EXPECT_TRUE(No(j, "G1")->flags() & Qt::ItemIsEnabled);
}

TEST_F(JanelaAlteracao, SelecaoSobeEDesce)
{
  CASO c;
  TwALTERACAO j;
  j.show();
  j.radSelecionados->click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(j.trvDisp->isEnabled());
  // The 11 rows are 4 areas, 3 substations and 4 devices.
  EXPECT_EQ(j.trvDisp->selectedItems().size(), 11) << "the root alone, and everything below it";

  Seleciona(j, "SE1");
  EXPECT_TRUE(No(j, "C1")->isSelected());
  EXPECT_TRUE(No(j, "G1")->isSelected());
  EXPECT_FALSE(No(j, "Norte")->isSelected()) << "Norte-2 is not selected";
  EXPECT_EQ(j.trvDisp->selectedItems().size(), 3);

  // Every device of SE2 one by one: SE2, then Norte-2, then Norte are selected.
  Seleciona(j, "C2", QItemSelectionModel::Select);
  EXPECT_FALSE(No(j, "SE2")->isSelected());
  Seleciona(j, "G2", QItemSelectionModel::Select);
  // G2 completes SE2, which completes Norte-2. Norte follows because SE1 is still selected from
  // the step above.
  EXPECT_TRUE(No(j, "SE2")->isSelected());
  EXPECT_TRUE(No(j, "Norte-2")->isSelected());
  EXPECT_TRUE(No(j, "Norte")->isSelected());
  EXPECT_FALSE(No(j, "Sistema")->isSelected()) << "Sul is not selected";

  // Leaving one out clears the nodes above it.
  Seleciona(j, "G1", QItemSelectionModel::Deselect);
  EXPECT_FALSE(No(j, "SE1")->isSelected());
  EXPECT_FALSE(No(j, "Norte")->isSelected());
  EXPECT_TRUE(No(j, "Norte-2")->isSelected());
}

// One long session: each block starts from the values left by the one before, so moving or
// removing a step changes what the later ones expect.
TEST_F(JanelaAlteracao, EntradasEModos)
{
  CASO c;
  TwALTERACAO j;
  j.show();
  // 150 % while typing, 100.00 once left.
  Digita(j.edtPercAtiva, "150", false);
  EXPECT_EQ(j.lblPercAtiva->text(), "+ 150.00 %");
  // The label follows the typed 150 but the track bar stops at 100; the edit itself is limited
  // only when it is left.
  EXPECT_EQ(j.trackPercAtiva->value(), 100);
  emit j.edtPercAtiva->editingFinished();
  EXPECT_EQ(j.edtPercAtiva->text(), "100.00");
  EXPECT_EQ(j.trackPercAtiva->value(), 100);
  Digita(j.edtPercReativa, "-12.5");
  EXPECT_EQ(j.lblPercReativa->text(), "- 12.50 %");
  EXPECT_EQ(j.trackPercReativa->value(), -12);
  // The colour grows with the percentage: 12.5 % of (200, 90, 90) is (25, 11.25, 11.25), cut to
  // (25, 11, 11).
  EXPECT_EQ(j.lblPercReativa->palette().color(QPalette::WindowText), QColor(25, 11, 11));

  // Invalid typing: red, the hint shown.
  Digita(j.edtPercReativa, "1x", false);
  EXPECT_TRUE(j.lblErroReativa->isVisibleTo(&j));
  EXPECT_EQ(j.edtPercReativa->palette().color(QPalette::Text), QColor(Qt::red));
  // Switching the mode keeps it flagged; the other entry goes to its absolute value.
  j.chkAbsoluto->click();
  EXPECT_EQ(j.edtPercReativa->text(), "1x");
  EXPECT_TRUE(j.lblErroReativa->isVisibleTo(&j));
  EXPECT_EQ(j.edtPercAtiva->text(), "0.00");
  EXPECT_EQ(j.lblPercAtiva->text(), "");
  EXPECT_FALSE(j.trackPercAtiva->isEnabled());
  EXPECT_FALSE(j.trackPercAtiva->CursorVisivel());
  EXPECT_FALSE(j.chkIguais->isEnabled());
  roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8("dados inválidos"));
  j.btnOk->click();
  EXPECT_TRUE(j.isVisible()) << "1651 keeps the window open";
  // Compared exactly, since a refused "&Ok" must not write to the models at all.
  EXPECT_EQ(CASO::valor(c.c1, "P"), 0.5);

  // 150 in absolute mode is kept; labels and track bars do not move.
  Digita(j.edtPercAtiva, "150");
  EXPECT_EQ(j.edtPercAtiva->text(), "150.00");
  EXPECT_EQ(j.lblPercAtiva->text(), "");
  // The 100 is still the track bar position from the percentage mode.
  EXPECT_EQ(j.trackPercAtiva->value(), 100);
  Digita(j.edtPercReativa, "7");
  EXPECT_FALSE(j.lblErroReativa->isVisibleTo(&j));

  // Back to percentages: those shown before; then absolute again: the last absolute values.
  j.chkAbsoluto->click();
  EXPECT_EQ(j.edtPercAtiva->text(), "100.00");
  EXPECT_EQ(j.lblPercAtiva->text(), "+ 100.00 %");
  EXPECT_EQ(j.edtPercReativa->text(), "0.00") << "the invalid text saved no percentage";
  EXPECT_TRUE(j.trackPercAtiva->CursorVisivel());
  j.chkAbsoluto->click();
  EXPECT_EQ(j.edtPercAtiva->text(), "150.00");
  EXPECT_EQ(j.edtPercReativa->text(), "7.00");

  j.btnLimpar->click();
  EXPECT_EQ(j.edtPercAtiva->text(), "0.00");
  EXPECT_EQ(j.lblPercAtiva->text(), "");
  // Clearing in absolute mode also drops the saved percentages: without that, 100.00 would come
  // back here.
  j.chkAbsoluto->click();
  EXPECT_EQ(j.edtPercAtiva->text(), "0.00");
  EXPECT_EQ(j.lblPercAtiva->text(), " 0 %");
  EXPECT_EQ(j.trackPercAtiva->value(), 0);
}

TEST_F(JanelaAlteracao, MesmoPercentual)
{
  CASO c;
  TwALTERACAO j;
  j.show();
  Digita(j.edtPercAtiva, "20");
  j.chkIguais->click();
  EXPECT_FALSE(Ligados({j.edtPercReativa, j.trackPercReativa, j.lblPercReativa, j.pnlCargaReativa}));
  EXPECT_EQ(j.edtPercReativa->text(), "20.00");
  EXPECT_EQ(j.lblPercReativa->text(), "+ 20.00 %");
  // Moving the P track bar must update both edits and the Q track bar, not only typing in the
  // edit.
  j.trackPercAtiva->setValue(-40);
  EXPECT_EQ(j.edtPercAtiva->text(), "-40.00");
  EXPECT_EQ(j.edtPercReativa->text(), "-40.00");
  EXPECT_EQ(j.trackPercReativa->value(), -40);
  Digita(j.edtPercAtiva, "5.5");
  EXPECT_EQ(j.edtPercReativa->text(), "5.50");
  // The track bar holds whole numbers and drops the fraction: 5.5 gives 5, as -12.5 gives -12 in
  // EntradasEModos.
  EXPECT_EQ(j.trackPercReativa->value(), 5);

  // Absolute: the Q entry is free and the box disabled, its mark kept.
  j.chkAbsoluto->click();
  EXPECT_TRUE(Ligados({j.edtPercReativa, j.lblPercManReativa}));
  EXPECT_FALSE(j.chkIguais->isEnabled());
  EXPECT_TRUE(j.chkIguais->isChecked());
  j.chkAbsoluto->click();
  EXPECT_FALSE(j.edtPercReativa->isEnabled());
  EXPECT_EQ(j.edtPercReativa->text(), "5.50");
}

TEST_F(JanelaAlteracao, GlobalPercentual)
{
  CASO c;
  TwALTERACAO j;
  j.show();
  Digita(j.edtPercAtiva, "10");
  Digita(j.edtPercReativa, "-100");
  Aplica(j, [](TwRELATORIO &r) {
    // G1 is listed but not counted as affected: CASO gives it a voltage and angle reference with Q
    // limits, and no P or Q to scale.
    EXPECT_EQ(r.NumeroLinhas(), 4);
    EXPECT_EQ(r.StatusBar->currentMessage(), "Total de 4 dispositivos listados, 3 afetados.");
  });
  EXPECT_NEAR(CASO::valor(c.c1, "P"), 0.55, 1e-12);
  EXPECT_NEAR(CASO::valor(c.c2, "P"), 0.55, 1e-12);
  EXPECT_NEAR(CASO::valor(c.g2, "P"), 0.88, 1e-12);
  EXPECT_EQ(CASO::valor(c.c1, "Q"), 0.0);
  EXPECT_EQ(CASO::valor(c.g2, "Q"), 0.0);
  // Solves the load flow again with the changed models, to show that the case still converges.
  EXPECT_EQ(c.fluxo(), LFLOWgen::CONVERGIU);
}

TEST_F(JanelaAlteracao, GlobalAbsolutoBalanceado)
{
  CASO c;
  TwALTERACAO j;
  j.show();
  j.chkAbsoluto->click();
  Digita(j.edtPercAtiva, "10");
  Digita(j.edtPercReativa, "10");
  Aplica(j, [&](TwRELATORIO &r) {
    const ModeloRelatorio::Linha &g2 = r.Modelo()->Em(r.Modelo()->Indice(c.g2));
    EXPECT_EQ(g2.textos[ModeloRelatorio::AtivaOriginal], "80.00");
    // Each load gains 10 MW, so 20 MW on a total of 100 MW is 20 %, and G2 goes from 80 to 96. For
    // Q, 20 Mvar on 40 is 50 %, and 30 becomes 45.
    EXPECT_EQ(g2.textos[ModeloRelatorio::AtivaNova], "96.00");
    EXPECT_EQ(g2.textos[ModeloRelatorio::ReativaNova], "45.00");
  });
  EXPECT_NEAR(CASO::valor(c.c1, "P"), 0.6, 1e-12);
  EXPECT_NEAR(CASO::valor(c.c2, "Q"), 0.3, 1e-12);
  EXPECT_EQ(c.fluxo(), LFLOWgen::CONVERGIU);
}

TEST_F(JanelaAlteracao, SelecionadosUmaCargaBalanceiaEAviso)
{
  CASO c;
  // Loads without reactive power: Q cannot be spread, and the window says so.
  c.c1->model()->setvalor("Q", 0.0, nullptr);
  c.c2->model()->setvalor("Q", 0.0, nullptr);
  TwALTERACAO j;
  j.show();
  j.radSelecionados->click();
  j.chkAbsoluto->click();
  Seleciona(j, "C1");
  Digita(j.edtPercAtiva, "10");
  Digita(j.edtPercReativa, "5");
  roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8("carga reativa total do sistema é nula"));
  Aplica(j, [&](TwRELATORIO &r) {
    EXPECT_EQ(r.NumeroLinhas(), 3) << "the load, then every generator";
    EXPECT_GE(r.Modelo()->Indice(c.g1), 0);
    EXPECT_LT(r.Modelo()->Indice(c.c2), 0);
  });
  EXPECT_NEAR(CASO::valor(c.c1, "P"), 0.6, 1e-12);
  EXPECT_NEAR(CASO::valor(c.c1, "Q"), 0.05, 1e-12);
  EXPECT_EQ(CASO::valor(c.c2, "P"), 0.5);
  EXPECT_NEAR(CASO::valor(c.g2, "P"), 0.8 + 0.1 * 0.8 / 1.0, 1e-12) << "one device balances too";
  // With a total reactive load of zero there is no proportion to share by, so G2 keeps its Q,
  // while C1 still receives its 5 Mvar.
  EXPECT_EQ(CASO::valor(c.g2, "Q"), 0.3);
}

TEST_F(JanelaAlteracao, SoGeradoresNoModoAbsoluto1653)
{
  CASO c;
  TwALTERACAO j;
  j.show();
  j.radSelecionados->click();
  // The generators are selected before the switch to absolute mode, which disables their rows.
  Seleciona(j, "G1");
  Seleciona(j, "G2", QItemSelectionModel::Select);
  j.chkAbsoluto->click();
  Digita(j.edtPercAtiva, "10");
  roteiro().EsperaCaixa(Resposta::Ok, "Selecione ao menos um dispositivo");
  j.btnOk->click();
  EXPECT_TRUE(j.isVisible());
  EXPECT_EQ(CASO::valor(c.g2, "P"), 0.8);

  // In percentages the generators take part.
  j.chkAbsoluto->click();
  Digita(j.edtPercAtiva, "-100");
  // The two rows are G1 and G2: their selection outlived both mode changes.
  Aplica(j, [](TwRELATORIO &r) { EXPECT_EQ(r.NumeroLinhas(), 2); });
  EXPECT_EQ(CASO::valor(c.g2, "P"), 0.0);
  EXPECT_EQ(CASO::valor(c.c1, "P"), 0.5);
}

TEST_F(JanelaAlteracao, CancelarNaoAltera)
{
  CASO c;
  TwALTERACAO j;
  // exec() blocks until the window closes, so the typing and the cancel click are handed over
  // beforehand.
  NoProximoModal([](QWidget *w) {
    auto *j = qobject_cast<TwALTERACAO *>(w);
    ASSERT_TRUE(j);
    j->edtPercAtiva->setText("50");
    j->btnCancelar->click();
  });
  EXPECT_EQ(j.exec(), 2);
  EXPECT_EQ(CASO::valor(c.c1, "P"), 0.5);
}

// A plain TEST: both functions are static and need neither the model library nor a network.
TEST(TwALTERACAO, RotuloPercentual)
{
  struct Caso {
    double x;
    const char *texto;
    QColor cor;
  } casos[] = {
      {0.0, " 0 %", QColor(0, 0, 0)},
      {0.004, " 0 %", QColor(0, 0, 0)},
      {50.0, "+ 50.00 %", QColor(45, 75, 45)},
      {-100.0, "- 100.00 %", QColor(200, 90, 90)},
      {-250.0, "- 250.00 %", QColor(200, 90, 90)},
      {12.345, "+ 12.35 %", QColor(11, 18, 11)},
  };
  // The cases cover the edges: 0.004 rounds to zero and reads as such, and -250 keeps its own text
  // but takes the colour of -100.
  for (const Caso &k : casos) {
    EXPECT_EQ(TwALTERACAO::TextoPercentual(k.x), k.texto) << k.x;
    EXPECT_EQ(TwALTERACAO::CorPercentual(k.x), k.cor) << k.x;
  }
}

TEST_F(JanelaAlteracao, BaseDeOutraPotencia)
{
  // A percentage stays a percentage whatever the base; MW become per unit of the base.
  const double base = MVAbase;
  // MVAbase is global, so it is set before the CASO is built and put back at the end for the tests
  // that follow.
  MVAbase = 50.0;
  {
    CASO c;
    TwALTERACAO j;
    j.show();
    Digita(j.edtPercAtiva, "10");
    Aplica(j, [](TwRELATORIO &) {});
    EXPECT_NEAR(CASO::valor(c.c1, "P"), 0.55, 1e-12);
  }
  {
    // A second CASO needs its own block: the destructor of the first clears SistemaAtual, and must
    // run before this one sets it.
    CASO c;
    TwALTERACAO j;
    j.show();
    j.chkAbsoluto->click();
    Digita(j.edtPercAtiva, "10");
    Aplica(j, [](TwRELATORIO &) {});
    // 10 MW on a base of 50 is 0.2, so 0.5 becomes 0.7; on a base of 100 it would be 0.6.
    EXPECT_NEAR(CASO::valor(c.c1, "P"), 0.7, 1e-12);
  }
  MVAbase = base;
}
