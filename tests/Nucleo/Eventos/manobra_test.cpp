// The fault removal and breaker dialogs over the small case: what they show of the event and of a
// picked target, phases, and what Ok and Cancelar write.
#include "Nucleo/Eventos/Uabdj.h"
#include "Nucleo/Eventos/Ufedj.h"
#include "Nucleo/Eventos/Urmcb.h"
#include "Nucleo/Eventos/Urmcl.h"
#include "apps/eventscc.h"
#include "caso.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Two dialogs are opened in turn on the same event. The first is cancelled after a new pick and
// the second is confirmed, so the event read after each one shows which button writes to it.
TEST(TwRMCB, ShowsTheNodeWritesOnOkOnly)
{
  CasoEventos c;
  RMCB ev(c.bb1, 1.05);
  {
    TwRMCB d(nullptr, &ev);
    EXPECT_EQ(d.windowTitle(), "Remover Curto-Circuito em Barra");
    EXPECT_EQ(d.edtTempo->text(), "1.050");
    EXPECT_EQ(d.edtDispositivo->text(), "12");
    EXPECT_EQ(d.EditNoName->text(), "BB-1");
    EXPECT_EQ(d.edtSubs->text(), "SE-1");
    // The choice is set up before the click that opens the picker, because the click does not
    // return until the picker is done.
    EscolheNaArvore("[7]");
    d.btnAdicionarDisp->click();
    EXPECT_EQ(d.edtDispositivo->text(), "7");
    EXPECT_EQ(d.EditNoName->text(), "Nó");
    d.btnCancelar->click();
  }
  // The dialog was already showing node 7 when it was cancelled, so finding BB-1 here proves that
  // the pick stayed in the dialog.
  EXPECT_EQ(ev.no, static_cast<NO *>(c.bb1));
  TwRMCB d(nullptr, &ev);
  EscolheNaArvore("[5] BB-5");
  d.btnAdicionarDisp->click();
  EXPECT_EQ(d.edtSubs->text(), "SE-3");
  // A bad time disables Ok and is explained in a label, with no message box. Blanks around a
  // number are accepted: " 2.5 " is stored as 2.5.
  d.edtTempo->setText("x");
  EXPECT_FALSE(d.btnOk->isEnabled());
  EXPECT_EQ(d.lblMsgErro->text(), "O valor do tempo deve ser um número!");
  d.edtTempo->setText(" 2.5 ");
  d.btnOk->click();
  EXPECT_EQ(d.result(), Resultado::Ok);
  EXPECT_EQ(ev.no, static_cast<NO *>(c.bb5));
  EXPECT_DOUBLE_EQ(ev.time(), 2.5);
}

TEST(TwRMCL, ShowsBothSubstationsAndADashForAnUnconnectedEnd)
{
  CasoEventos c;
  RMCL ev(c.lt1, 1.0);
  TwRMCL d(nullptr, &ev);
  EXPECT_EQ(d.edtDispositivo->text(), "LT-1");
  EXPECT_EQ(d.edtSubs->text(), "SE-1");
  EXPECT_EQ(d.edtSubs2->text(), "SE-2");
  EXPECT_EQ(d.LabelSubs->text(), "Subestação 1:");
  EXPECT_EQ(d.LabelDisp->text(), "Linha de Transmissão:");
  EscolheNaArvore("LT-2");
  d.btnAdicionarDisp->click();
  EXPECT_EQ(d.edtSubs2->text(), "SE-3");
  d.btnOk->click();
  EXPECT_EQ(ev.devc, c.lt2);

  // This line is never added to the case, so neither end has a substation to show. It is declared
  // before the event and dialog that point to it, and so is destroyed after them.
  std::unique_ptr<LT> solta(new LT("LT-S", 1, MOD_PHASES));
  RMCL ev2(solta.get(), 1.0);
  TwRMCL d2(nullptr, &ev2);
  EXPECT_EQ(d2.edtSubs->text(), "-");
  EXPECT_EQ(d2.edtSubs2->text(), "-");
}

// Both breaker dialogs: the same fields under their own names.
template <class Ev, class Dlg>
void Disjuntor(const char *prefixo)
{
  CasoEventos c;
  // The switch is added before the topology is built, so that its ends at nodes 5 and 6 can be
  // shown as BB-5 and BB-6.
  auto *dj3 = static_cast<DISJNT *>(c.se3->addlogico(new DISJNT("DJ-3", 0, 1, MOD_SEQPOS), 5, 6));
  c.see->montatopologia(1);
  const QString p = prefixo;
  // The prefix and the rest of the name form the object name: "edtPto" and "1Id" give "edtPto1Id".
  // The prefix must match the dialog's own names, as the field found is used directly.
  auto edit = [&](QWidget &d, const char *nome) { return d.findChild<QLineEdit *>(p + nome)->text(); };
  auto fases = [](TwMANOBRA &d) {
    QString f;
    // Each box adds 1 or 0, then a dash if it is disabled. "1-1-1-" is all ticked and locked;
    // "010" is only B ticked, with all three free.
    for (QCheckBox *x : {d.chkA, d.chkB, d.chkC})
      f += QString(x->isChecked() ? "1" : "0") + (x->isEnabled() ? "" : "-");
    return f;
  };

  // A single-phase switch: its flags shown ticked and disabled, written back unchanged.
  Ev ev(dj3, 1.0, true, true, true);
  {
    Dlg d(nullptr, &ev);
    EXPECT_EQ(d.chkA->text(), "Fase \"A\"");
    EXPECT_EQ(fases(d), "1-1-1-");
    EXPECT_EQ(d.edtSubs->text(), "SE-3");
    EXPECT_EQ(edit(d, "1Id"), "5");
    EXPECT_EQ(edit(d, "1Name"), "BB-5");
    EXPECT_EQ(edit(d, "2Name"), "BB-6");
    d.edtTempo->setText("1.2");
    d.btnOk->click();
    EXPECT_EQ(d.result(), Resultado::Ok);
  }
  EXPECT_TRUE(ev.fasea && ev.faseb && ev.fasec);
  EXPECT_DOUBLE_EQ(ev.time(), 1.2);

  // A three-phase switch from a bus bar to a plain node; picking it ticks all three boxes.
  Ev ev2(c.dj, 1.0, false, true, false);
  Dlg d(nullptr, &ev2);
  EXPECT_EQ(fases(d), "010");
  EXPECT_EQ(edit(d, "1Id"), "12");
  EXPECT_EQ(edit(d, "1Name"), "BB-1");
  EXPECT_EQ(edit(d, "2Id"), "7");
  EXPECT_EQ(edit(d, "2Name"), "Nó");
  // B was the only phase ticked, so this click leaves none.
  d.chkB->click();
  EXPECT_FALSE(d.btnOk->isEnabled()); // no phase
  EscolheNaArvore("DJ-1");
  d.btnAdicionarDisp->click();
  EXPECT_EQ(fases(d), "111");
  EXPECT_TRUE(d.btnOk->isEnabled());
  // The boxes now read 110 while the event still holds 010. Cancelling must keep A false, although
  // picking DJ-1 ticked it in the dialog.
  d.chkC->click();
  d.btnCancelar->click();
  EXPECT_FALSE(ev2.fasea || ev2.fasec);
}

TEST(TwABDJ, PhasesPointsAndPicking)
{
  Disjuntor<ABDJ, TwABDJ>("edtPto");
}

TEST(TwFEDJ, PhasesPointsAndPicking)
{
  Disjuntor<FEDJ, TwFEDJ>("EditPto");
}

TEST(TwMANOBRA, Fotos)
{
  CasoEventos c;
  RMCB rb(c.bb1, 1.05);
  RMCL rl(c.lt1, 1.05);
  ABDJ ab(c.dj, 1.0, true, true, true);
  FEDJ fe(c.dj, 1.05, true, false, true);
  TwRMCB d1(nullptr, &rb);
  SalvaFoto(&d1, "TwRMCB");
  TwRMCL d2(nullptr, &rl);
  SalvaFoto(&d2, "TwRMCL");
  TwABDJ d3(nullptr, &ab);
  SalvaFoto(&d3, "TwABDJ");
  TwFEDJ d4(nullptr, &fe);
  // The invalid time puts the dialog in its error state for the picture.
  d4.edtTempo->setText("x");
  SalvaFoto(&d4, "TwFEDJ");
}

} // namespace
