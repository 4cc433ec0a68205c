// The bus and line fault dialogs over the small case: impedances shown and written by the box
// rules, the checks that keep Ok disabled, picking another target, and the distance.
#include "Nucleo/Eventos/Uapcb.h"
#include "Nucleo/Eventos/Uapcl.h"
#include "Nucleo/Eventos/Utreedispositivos.h"
#include "apps/eventscc.h"
#include "caso.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Drives the bus and line fault dialogs without user input and compares what they show, what they
// refuse and what they write into the event. Most tests build a Dialogo, which makes an event on a
// target of the small case and opens the matching dialog on it; the rest create the event and
// dialog directly. The tests then click and type through the dialog's own widgets. Ok is the step
// that copies the fields into the event, so written values are read after btnOk, and a cancelled
// dialog must leave the event as it was.
const complex Zero = 0.0;
const complex Marca(7.0, 7.0); // an impedance the dialog must leave alone

// The state of one row as the dialog shows it: "C" Curto, "A" Aberto, else "R+jX".
QString Linha(QCheckBox *curto, QCheckBox *aberto, QLineEdit *r, QLineEdit *x)
{
  // The short box is looked at first, then the open box; the numbers count only when neither is
  // checked. A result containing "+j" therefore means that no box of the row is checked.
  if (curto->isChecked())
    return "C";
  if (aberto->isChecked())
    return "A";
  return r->text() + "+j" + x->text();
}

// Both dialogs, on a three-phase or a positive-sequence target.
struct Dialogo
{
  // Declared before dlg so that it is destroyed after it: the dialog was given a raw pointer to
  // this event.
  std::unique_ptr<DISTURB> evento;
  std::unique_ptr<TwCURTO> dlg;

  // The same z goes into all four impedances. On a positive-sequence target the phase values are
  // then replaced by Marca, before the dialog is built, so that a test can tell whether Ok touched
  // them.
  Dialogo(CasoEventos &c, bool linha, bool tri, complex z)
  {
    if (linha) {
      auto *e = new APCL(tri ? c.lt1 : c.lt2, 1.0, 0.5, z, z, z, z);
      if (!tri)
        e->zcca = e->zccb = e->zccc = Marca;
      evento.reset(e);
      dlg = std::make_unique<TwAPCL>(nullptr, e);
    } else {
      auto *e = new APCB(tri ? static_cast<NO *>(c.bb1) : c.bb5, 1.0, z, z, z, z);
      if (!tri)
        e->zcca = e->zccb = e->zccc = Marca;
      evento.reset(e);
      dlg = std::make_unique<TwAPCB>(nullptr, e);
    }
  }
  std::array<complex, 4> Impedancias() const
  {
    // The constructor creates an APCB or an APCL and nothing else, so when the first cast fails
    // the static_cast holds. The order is phases A, B, C and then ground, which makes index 3 the
    // ground.
    if (auto *a = dynamic_cast<APCB *>(evento.get()))
      return {a->zcca, a->zccb, a->zccc, a->zccg};
    auto *a = static_cast<APCL *>(evento.get());
    return {a->zcca, a->zccb, a->zccc, a->zccg};
  }
};

TEST(TwCURTO, ImpedancesShownAndWrittenByTheBoxRules)
{
  CasoEventos c;
  // What Ok writes for a checked box, whatever value came in: an incoming j1e-5 is shown as a
  // short and goes back as j1e-9.
  const complex zCurto(0.0, 1e-9), zAberto(0.0, 1e9);
  const struct
  {
    complex z;
    const char *tri, *ground; // a row shown on a three-phase target; the ground off it
    complex escritaTri, escritaGround;
  } casos[] = {
      {Zero, "C", "C", zCurto, zCurto},
      {complex(0.0, 1e-5), "C", "C", zCurto, zCurto},
      {complex(1e8, 0.0), "A", "100000000.000+j0.000", zAberto, complex(1e8, 0.0)},
      {complex(0.5, 0.25), "0.500+j0.250", "0.500+j0.250", complex(0.5, 0.25), complex(0.5, 0.25)},
  };
  // Two dialogs, two kinds of target and four impedances give 16 runs, each with a new event and
  // dialog.
  for (bool linha : {false, true})
    for (bool tri : {true, false})
      for (const auto &k : casos) {
        SCOPED_TRACE(testing::Message() << (linha ? "APCL " : "APCB ") << (tri ? "3F " : "1F ") << k.z);
        Dialogo d(c, linha, tri, k.z);
        TwCURTO &w = *d.dlg;
        const QString g = Linha(w.chkShortG, w.chkOpenG, w.Rg, w.Xg);
        EXPECT_EQ(g, tri ? k.tri : k.ground);
        // The panel with R and X shows exactly when no box of its row is checked.
        EXPECT_EQ(w.PanelG->isVisibleTo(&w), g.contains("+j"));
        EXPECT_EQ(w.chkShortG->text(), tri ? "Curto" : "Curto Ideal");
        EXPECT_EQ(w.chkOpenG->isVisibleTo(&w), tri);
        if (tri) {
          EXPECT_EQ(Linha(w.chkShortA, w.chkOpenA, w.Ra, w.Xa), k.tri);
          EXPECT_EQ(Linha(w.chkShortC, w.chkOpenC, w.Rc, w.Xc), k.tri);
          EXPECT_EQ(w.PanelB->isVisibleTo(&w), QString(k.tri).contains("+j"));
        } else {
          // One widget from each phase row stands for the rows that a positive-sequence target
          // hides.
          for (QWidget *x : std::initializer_list<QWidget *>{w.chkShortA, w.chkOpenB, w.PanelC})
            EXPECT_FALSE(x->isVisibleTo(&w));
        }
        ASSERT_TRUE(w.btnOk->isEnabled());
        w.btnOk->click();
        EXPECT_EQ(w.result(), Resultado::Ok);
        const auto z = d.Impedancias();
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(z[i], tri ? k.escritaTri : Marca) << i;
        // The ground row has no open box on a positive-sequence target, so 1e8 is shown as a
        // number there and written back unchanged, while a three-phase target turns it into j1e9.
        EXPECT_EQ(z[3], tri ? k.escritaTri : k.escritaGround);
      }
}

TEST(TwCURTO, OneBoxOfARowAtMostAndThePanelWhenNone)
{
  CasoEventos c;
  Dialogo d(c, false, true, Zero);
  TwCURTO &w = *d.dlg;
  // A zero impedance opens with the short box checked, which is why the panel starts hidden.
  EXPECT_FALSE(w.PanelA->isVisibleTo(&w));
  w.chkOpenA->click();
  EXPECT_FALSE(w.chkShortA->isChecked());
  EXPECT_FALSE(w.PanelA->isVisibleTo(&w));
  // A second click on the checked box clears it and does not bring the other one back, so the row
  // is left with no box and its panel appears.
  w.chkOpenA->click();
  EXPECT_TRUE(w.PanelA->isVisibleTo(&w));
  w.chkShortA->click();
  EXPECT_FALSE(w.chkOpenA->isChecked());
  EXPECT_FALSE(w.PanelA->isVisibleTo(&w));
}

TEST(TwCURTO, AnInvalidTextBlocksOkAlsoWhenItsPanelIsHidden)
{
  CasoEventos c;
  Dialogo d(c, false, true, complex(0.5, 0.25));
  TwCURTO &w = *d.dlg;
  auto *erro = w.lblMsgErro;
  w.Xc->setText("x");
  EXPECT_FALSE(w.btnOk->isEnabled());
  EXPECT_EQ(erro->text(), "A reatância do curto na fase C deve ser um número!");
  // Both texts are wrong now, and the message is the one for phase A although phase C went wrong
  // first: the order of the rows decides, not the order of typing.
  w.Ra->setText("");
  EXPECT_EQ(erro->text(), "A resistência do curto na fase A deve ser um número!");
  w.chkShortA->click();
  EXPECT_FALSE(w.PanelA->isVisibleTo(&w));
  // Editing an unrelated field runs the checks again; the empty resistance still counts although
  // the short box has hidden its panel.
  w.edtTempo->setText("2");
  EXPECT_FALSE(w.btnOk->isEnabled());
  EXPECT_EQ(erro->text(), "A resistência do curto na fase A deve ser um número!");
  w.Ra->setText("1");
  // A sign and an exponent are accepted.
  w.Xc->setText("-0.5e-1");
  EXPECT_TRUE(w.btnOk->isEnabled());
  EXPECT_TRUE(erro->text().isEmpty());
}

TEST(TwCURTO, TimeCheck)
{
  CasoEventos c;
  Dialogo d(c, true, true, Zero);
  TwCURTO &w = *d.dlg;
  EXPECT_EQ(w.edtTempo->text(), "1.000");
  // A decimal comma is refused, while a negative time and surrounding blanks pass. The last row
  // must stay a valid one, because the Ok after the loop writes its text, 0.25, into the event.
  const struct
  {
    const char *tempo;
    bool ok;
  } casos[] = {{"1,5", false}, {"-2", true}, {"", false}, {"abc", false}, {" 0.25 ", true}};
  for (const auto &k : casos) {
    w.edtTempo->setText(k.tempo);
    EXPECT_EQ(w.btnOk->isEnabled(), k.ok) << k.tempo;
    EXPECT_EQ(w.lblMsgErro->text(), k.ok ? "" : "O valor do tempo deve ser um número!") << k.tempo;
  }
  w.btnOk->click();
  EXPECT_DOUBLE_EQ(d.evento->time(), 0.25);
}

TEST(TwCURTO, OkRightAfterOpeningDependsOnTheTimeTextAlone)
{
  CasoEventos c;
  // Position 1.5 would be 150 percent of the line. The field shows 100 instead, and Ok is
  // available at once.
  auto ev = std::make_unique<APCL>(c.lt1, 1.0, 1.5, Zero, Zero, Zero, Zero);
  TwAPCL d(nullptr, ev.get());
  EXPECT_EQ(d.edtDist->text(), "100"); // a position beyond the line shows the top of the range
  EXPECT_TRUE(d.btnOk->isEnabled());
  d.edtDist->setText("101");
  EXPECT_FALSE(d.btnOk->isEnabled());
  EXPECT_EQ(d.lblMsgErro->text(), "A distância deve ser um número inteiro de 0 a 100!");
}

TEST(TwAPCL, Distance)
{
  CasoEventos c;
  auto ev = std::make_unique<APCL>(c.lt1, 1.0, 0.5, Zero, Zero, Zero, Zero);
  TwAPCL d(nullptr, ev.get());
  EXPECT_EQ(d.edtDist->text(), "50");
  // The step buttons are looked up by object name among the children of UpDown.
  auto *mais = d.UpDown->findChild<QToolButton *>("btnDistMais");
  auto *menos = d.UpDown->findChild<QToolButton *>("btnDistMenos");
  ASSERT_TRUE(mais && menos);
  // From 99 the first click gives 100 and the second has no effect; from 1 the same happens at 0.
  d.edtDist->setText("99");
  mais->click();
  mais->click();
  EXPECT_EQ(d.edtDist->text(), "100");
  d.edtDist->setText("1");
  menos->click();
  menos->click();
  EXPECT_EQ(d.edtDist->text(), "0");
  for (const char *t : {"", "101", "-1"}) {
    d.edtDist->setText(t);
    EXPECT_FALSE(d.btnOk->isEnabled()) << t;
  }
  d.edtDist->setText("37");
  d.btnOk->click();
  // The field holds whole percents and the event a fraction, so 37 is written as 0.37.
  EXPECT_DOUBLE_EQ(ev->dist, 0.37);
}

TEST(TwAPCB, ShowsTheNodeAndPicksAnother)
{
  CasoEventos c;
  auto ev = std::make_unique<APCB>(c.bb1, 1.0, Zero, Zero, Zero, Zero);
  TwAPCB d(nullptr, ev.get());
  EXPECT_EQ(d.edtSubs->text(), "SE-1");
  EXPECT_EQ(d.edtDispositivo->text(), "12");
  EXPECT_EQ(d.EditNoName->text(), "BB-1");
  EXPECT_EQ(d.LabelDisp->text(), "Nó:");
  d.chkOpenB->click();

  // A positive-sequence node: the layout changes, the boxes stay as they were.
  EscolheNaArvore("[5] BB-5");
  d.btnAdicionarDisp->click();
  EXPECT_EQ(d.edtSubs->text(), "SE-3");
  EXPECT_EQ(d.edtDispositivo->text(), "5");
  EXPECT_EQ(d.chkShortG->text(), "Curto Ideal");
  EXPECT_FALSE(d.chkOpenB->isVisibleTo(&d));
  EXPECT_TRUE(d.chkOpenB->isChecked());

  // A plain node of the three-phase bus.
  EscolheNaArvore("[7]");
  d.btnAdicionarDisp->click();
  EXPECT_EQ(d.edtDispositivo->text(), "7");
  // Node 7 is no bus bar and has no name of its own, so the field falls back to "Nó".
  EXPECT_EQ(d.EditNoName->text(), "Nó");
  EXPECT_EQ(d.chkShortG->text(), "Curto");
  EXPECT_TRUE(d.chkOpenB->isVisibleTo(&d));

  // Cancelar leaves the event as it came.
  d.btnCancelar->click();
  EXPECT_EQ(d.result(), Resultado::Cancela);
  // Two other nodes were picked and the open box of phase B was checked, yet neither reached the
  // event, because Ok was not clicked.
  EXPECT_EQ(ev->no, static_cast<NO *>(c.bb1));
  EXPECT_EQ(ev->zccb, Zero);
}

TEST(TwAPCL, ShowsTheLineAndAMissingTerminalAsADash)
{
  CasoEventos c;
  auto ev = std::make_unique<APCL>(c.lt1, 1.0, 0.5, Zero, Zero, Zero, Zero);
  TwAPCL d(nullptr, ev.get());
  EXPECT_EQ(d.edtDispositivo->text(), "LT-1");
  EXPECT_EQ(d.LabelBus1->text(), "12 - BB-1");
  EXPECT_EQ(d.LabelBus2->text(), "1 - BB-3");
  EXPECT_EQ(d.LabelSubs->text(), "SE-1");
  EXPECT_EQ(d.LabelSubs2->text(), "SE-2");
  EXPECT_FALSE(d.edtSubs->isVisibleTo(&d));

  // A line never added to an area has no terminals. It is declared before the event and dialog
  // that point to it, so it outlives both.
  std::unique_ptr<LT> solta(new LT("LT-S", 1, MOD_PHASES));
  auto ev2 = std::make_unique<APCL>(solta.get(), 1.0, 0.5, Zero, Zero, Zero, Zero);
  TwAPCL d2(nullptr, ev2.get());
  for (QLabel *l : {d2.LabelBus1, d2.LabelBus2, d2.LabelSubs, d2.LabelSubs2})
    EXPECT_EQ(l->text(), "-");
  // Ok also works without terminals and keeps the same line.
  d2.btnOk->click();
  EXPECT_EQ(ev2->devc, solta.get());
}

TEST(TwCURTO, Fotos)
{
  CasoEventos c;
  for (bool linha : {false, true})
    for (bool tri : {true, false}) {
      Dialogo d(c, linha, tri, Zero);
      TwCURTO &w = *d.dlg;
      if (tri) {
        // Every row starts as a short here, so this click unchecks the box and opens the panel.
        w.chkShortA->click(); // panel A with numbers
        w.Ra->setText("0.500");
        w.Xa->setText("x");   // and the error line
        w.chkOpenC->click();
      } else {
        w.chkShortG->click();
      }
      // The size depends on the dialog alone: both layouts of the same dialog share it.
      EXPECT_EQ(w.size(), linha ? QSize(344, 511) : QSize(285, 369));
      SalvaFoto(&w, QString(linha ? "TwAPCL" : "TwAPCB") + (tri ? "" : "_1F"));
    }
}

} // namespace
