// The combined simulation window: its settings beside the fast window's, the macro list and the
// option checks, and a run, which records what a fast run records and logs its processing time.
#include "caso.h"
#include "janela.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_combinada.h"
#include "Nucleo/Aplicativos/Simulacao/Ucombinada.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

// Gives each row as its time and its operation joined by a space, such as "2 Completa", in the
// order shown, so one list serves to check order, content and count.
QStringList Macros(const TwCOMBINADA &w)
{
  QStringList r;
  for (int i = 0; i < w.lstMacro->topLevelItemCount(); ++i)
    r << w.lstMacro->topLevelItem(i)->text(1) + " " + w.lstMacro->topLevelItem(i)->text(2);
  return r;
}

TEST_F(Janela, CombinadaGuardaOPassoCompletoComARapida)
{
  // The fixture empties these settings before and after each test, so the first window below shows
  // defaults.
  QSettings &c = Configuracao();
  {
    // The block ends this window before the stored values are read back.
    TwCOMBINADA w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Simulação Dinâmica Combinada");
    EXPECT_EQ(w.edtDTempoCompleta->text(), "0.005");
    EXPECT_EQ(w.edtDT->text(), "1");
    EXPECT_EQ(w.lblDT->text(), "Passos de Simulação (segs)");
    EXPECT_EQ(w.PageOpcoes->count(), 2);
    EXPECT_EQ(w.PageOpcoes->tabText(1), "Alternar Simulação");
    EXPECT_EQ(w.minimumHeight(), 625);
    // Accepted when above 0 (the text stays as typed); anything else brings the step back.
    const struct
    {
      const char *texto, *mostra;
      double passo;
    } casos[] = {{"0", "0.005", 0.005}, {"-1", "0.005", 0.005}, {"x", "0.005", 0.005},
                 {"0.002", "0.002", 0.002}, {"", "0.002", 0.002}};
    // The cases share one window, so their order matters: the last empty text brings back 0.002,
    // accepted one case earlier, and not the default 0.005.
    for (const auto &k : casos) {
      Digita(w.edtDTempoCompleta, k.texto);
      EXPECT_EQ(w.edtDTempoCompleta->text(), k.mostra) << k.texto;
      EXPECT_EQ(w.dtempoCompleta, k.passo) << k.texto;
    }
    Digita(w.edtDTempoCompleta, "0.01");
    Digita(w.edtITERS, "33");
    w.btnFechar->click();
  }
  // Both values sit under the fast window's keys, which is why the next window can read the 33.
  EXPECT_EQ(c.value("Simulacao/Rapida/dtempoCompleta").toDouble(), 0.01);
  EXPECT_EQ(c.value("Simulacao/Rapida/maxiters").toString(), "33");
  {
    TwFASTSIM rapida;
    rapida.show();
    EXPECT_EQ(rapida.edtITERS->text(), "33");
    rapida.btnFechar->click();
  }
  // The fast window has been closed since the step was stored, and that must leave the step as it
  // was.
  EXPECT_EQ(c.value("Simulacao/Rapida/dtempoCompleta").toDouble(), 0.01);
  TwCOMBINADA w;
  w.show();
  EXPECT_EQ(w.edtDTempoCompleta->text(), "0.01");
  EXPECT_EQ(w.dtempoCompleta, 0.01);
  // A stored step no run could take gives the default.
  w.btnFechar->click();
  // Written once w is closed and before outra is built, so outra is the window that has to refuse
  // it.
  c.setValue("Simulacao/Rapida/dtempoCompleta", -2.0);
  TwCOMBINADA outra;
  outra.show();
  EXPECT_EQ(outra.edtDTempoCompleta->text(), "0.005");
}

TEST_F(Janela, CombinadaMacros)
{
  TwCOMBINADA w;
  w.show();
  // Checked: the macro controls start disabled.
  EXPECT_TRUE(w.chkAlternarAuto->isChecked());
  for (QWidget *c : std::initializer_list<QWidget *>{w.edtTempoMacro, w.cmbTipoMacro, w.btnAddMacro,
                                                     w.lstMacro, w.btnRemMacro})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  w.chkAlternarAuto->click();
  EXPECT_FALSE(w.AlternarAuto);
  for (QWidget *c : std::initializer_list<QWidget *>{w.edtTempoMacro, w.cmbTipoMacro, w.btnAddMacro, w.lstMacro})
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  // Removing needs a selected row as well, and the list is still empty.
  EXPECT_FALSE(w.btnRemMacro->isEnabled());
  EXPECT_EQ(w.cmbTipoMacro->currentText(), "Completa");

  // Empty, not a number or before the start: the start time; the next is proposed one fast step
  // later, with the other operation.
  w.tempoInicial = 2.0;
  // The start time is 2 and the fast step 1, so "1.5" is raised to 2 and proposes 3, while " 7.25
  // " loses its spaces and proposes 8.25. The operation flips after every addition, starting from
  // "Completa", so reordering the cases changes the rows expected.
  const struct
  {
    const char *texto, *linha, *proposta;
  } casos[] = {
      {"", "2 Completa", "3"},        {"abc", "2 Rápida", "3"},  {"1.5", "2 Completa", "3"},
      {" 7.25 ", "7.25 Rápida", "8.25"}, {"3", "3 Completa", "4"},
  };
  for (const auto &k : casos) {
    w.edtTempoMacro->setText(k.texto);
    w.btnAddMacro->click();
    // The row just added becomes the current one wherever the sorting puts it: the last case, 3,
    // lands above 7.25.
    EXPECT_EQ(w.lstMacro->currentItem()->text(1) + " " + w.lstMacro->currentItem()->text(2),
              QString::fromUtf8(k.linha));
    EXPECT_EQ(w.edtTempoMacro->text(), k.proposta) << k.texto;
  }
  EXPECT_TRUE(w.btnRemMacro->isEnabled());
  w.PageOpcoes->setCurrentWidget(w.TabAlternar);
  SalvaFoto(&w, "wCOMBINADA-macros");
  // In ascending time.
  QStringList tempos;
  for (const QString &l : Macros(w))
    tempos << l.section(' ', 0, 0);
  // The rows were added as 2, 2, 2, 7.25 and 3.
  EXPECT_EQ(tempos, (QStringList{"2", "2", "2", "3", "7.25"}));
  // Equal rows are kept, not merged: the first and third cases both give "2 Completa".
  EXPECT_EQ(Macros(w).count("2 Completa"), 2);

  // Delete removes the selected row; without a selection it does nothing.
  w.lstMacro->setCurrentItem(w.lstMacro->topLevelItem(4));
  // Row 4 is the last of five, the one at 7.25.
  QTest::keyClick(w.lstMacro, Qt::Key_Delete);
  EXPECT_EQ(Macros(w).size(), 4);
  EXPECT_FALSE(Macros(w).contains("7.25 Rápida"));
  w.lstMacro->clearSelection();
  // Clearing the selection from code sends no click, so the list's handler is called by hand
  // before the button is checked.
  w.lstMacroClick();
  EXPECT_FALSE(w.btnRemMacro->isEnabled());
  QTest::keyClick(w.lstMacro, Qt::Key_Delete);
  // A disabled button ignores click(), so the handler is called directly to reach its own check
  // for a missing selection.
  w.btnRemMacroClick();
  EXPECT_EQ(Macros(w).size(), 4);
  // Row 0 is selected afresh each time because the rows below move up after a removal.
  for (int i = 0; i < 4; ++i) {
    w.lstMacro->setCurrentItem(w.lstMacro->topLevelItem(0));
    w.btnRemMacro->click();
  }
  EXPECT_TRUE(Macros(w).isEmpty());
  EXPECT_FALSE(w.btnRemMacro->isEnabled());

  // The time field when left.
  const struct
  {
    const char *texto, *mostra;
  } saidas[] = {{"1.23456789", "1.23457"}, {"-1", ""}, {"x", ""}, {"0", "0"}, {"", ""}};
  // A valid time is rewritten with six significant digits. Zero stays although the start time is
  // still 2: leaving the field refuses negative times, and only adding a macro raises a time to
  // the start.
  for (const auto &k : saidas) {
    Digita(w.edtTempoMacro, k.texto);
    EXPECT_EQ(w.edtTempoMacro->text(), k.mostra) << k.texto;
  }
  // Times compare as numbers: as text, "10" would come before "9.5" and "1.0" would differ from
  // "1".
  EXPECT_EQ(TwCOMBINADA::lstMacroCompare("10", "9.5"), 1);
  EXPECT_EQ(TwCOMBINADA::lstMacroCompare("0.5", "1"), -1);
  EXPECT_EQ(TwCOMBINADA::lstMacroCompare("1.0", "1"), 0);
}

TEST_F(Janela, CombinadaCorreComoARapida)
{
  Usa(std::make_unique<Caso>());
  // The event at 5.0 falls halfway through the run, so the samples compared at the end include a
  // change of the network.
  caso->eventos.addevento(new ABDJ(caso->dj, 5.0, true, true, true));
  TwCOMBINADA w;
  w.show();
  SalvaFoto(&w, "wCOMBINADA");
  Destrava(w);
  Digita(w.edtTf, "10");
  Digita(w.edtDT, "0.01");
  // Unchecking enables the macro controls, so that a macro at 4 is in the list when the run
  // starts.
  w.chkAlternarAuto->click();
  w.edtTempoMacro->setText("4");
  w.btnAddMacro->click();
  w.TreeMeds->setCurrentItem(NoArvore(w.TreeMeds, caso->v2));

  w.btnEXEC->click();
  // The pointer turns null by itself when the thread object is deleted.
  QPointer<TSimulacaoThread> t = w.Thread();
  ASSERT_TRUE(t);
  EXPECT_NE(dynamic_cast<TCombinadaThread *>(t.data()), nullptr);
  EXPECT_EQ(w.lblAppSimulacaoTitulo->text(), "Método de Simulação Atual");
  for (QWidget *c : std::initializer_list<QWidget *>{w.edtDTempoCompleta, w.edtTempoMacro, w.cmbTipoMacro,
                                                     w.btnAddMacro, w.lstMacro, w.btnRemMacro})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  SalvaFoto(&w, "wCOMBINADA-corrida");
  ASSERT_TRUE(t->Espera(120000));
  // Deferred deletions wait for an event loop, so they are delivered here by hand before the
  // window's final state is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // From 0 to 10 in steps of 0.01 there are 1000 steps, and one record more.
  EXPECT_EQ(TemposRegistrados.n, 1001);
  EXPECT_TRUE(Macros(w).isEmpty());
  EXPECT_EQ(w.edtTempoMacro->text(), "10");
  EXPECT_EQ(w.lblAppSimulacaoTitulo->text(), "Método de Simulação Inicial");
  EXPECT_EQ(w.lblAppSimulacao->text(), "Rápida");
  // Enabled again whatever the check box says, the remove button too, which then does nothing.
  for (QWidget *c : std::initializer_list<QWidget *>{w.edtDTempoCompleta, w.edtTempoMacro, w.cmbTipoMacro,
                                                     w.btnAddMacro, w.lstMacro, w.btnRemMacro})
    EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
  w.btnRemMacro->click();
  // The processing time: the window's last row, not in the simulation log.
  QAbstractItemModel *m = w.lstViewLog->model();
  ASSERT_EQ(m->rowCount(), static_cast<int>(LogsSimulacao.Tamanho()) + 1);
  const QString ultima = m->index(m->rowCount() - 1, 5).data().toString();
  EXPECT_TRUE(ultima.startsWith("Tempo de processamento: ")) << ultima.toStdString();
  // Takes what follows ": " and then what follows the point, so a time of 12.3456 leaves "3456":
  // four decimals.
  EXPECT_EQ(ultima.section(": ", 1).section('.', 1).size(), 4);
  EXPECT_GE(w.TempoProcessamento, 0.0);
  // The row carries the simulation time the run reached, with three to five decimals: 10 reads
  // "10.000".
  EXPECT_EQ(m->index(m->rowCount() - 1, 1).data().toString(), FormatFloat("#0.000##", temposimulacao));
  SalvaFoto(&w, "wCOMBINADA-depois");

  // The samples of a fast run of the same options.
  Caso direto;
  // The second case needs the same event at the same time, or the samples would part at 5.0.
  direto.eventos.addevento(new ABDJ(direto.dj, 5.0, true, true, true));
  RapidaDireta(direto, 1, 0.01, 1000);
  ASSERT_EQ(caso->v2->amostras.n, 1001);
  // Samples are numbered from 1, and they must be equal to the last bit, with no tolerance.
  for (int i = 1; i <= 1001; ++i)
    ASSERT_EQ(caso->v2->amostras[i], direto.v2->amostras[i]) << i;
}

} // namespace
