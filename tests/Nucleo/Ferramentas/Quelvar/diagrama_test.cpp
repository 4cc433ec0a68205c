// The protection single-line diagram on a unit built through the engine (bus bars at points 1 and
// 3, switches on both sides of the step-up transformer): the drawn picture read at its fixed
// coordinates, symbol states and component names, hit tests and their calls into the window,
// the lock during a simulation, and a picture of the diagram in its panel.
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_diagrama.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "cadeia.h"
#include "roteiro.h"

#include "io/ioxml/iomodel.h"
#include "see/devcpmd.h"
#include "see/state/state.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quelvar;

namespace {

// Stands in for the window and writes each call from the diagram to a list, so that a test can
// compare the calls and their order.
struct Janela : JanelaDiagrama
{
  QStringList chamadas;
  QMenu *menu = nullptr;
  DiagramaRele *diagrama = nullptr;
  void SimboloReleSelecionado(SimboloRele *s) override { chamadas << "selecionado " + s->Codigo(); }
  void MenuSimboloRele(SimboloRele *s) override { chamadas << "menu " + s->Codigo(); }
  void SimboloReleDuploClique(SimboloRele *s) override { chamadas << "duplo " + s->Codigo(); }
  void GeradorSelecionado() override { chamadas << "gerador"; }
  void MenuGerador() override { chamadas << "menu gerador"; }
  void GeradorDuploClique() override { chamadas << "duplo gerador"; }
  void MenuDiagrama() override
  {
    chamadas << "menu diagrama";
    // The menu is chosen inside the callback; the diagram must open it after the callback returns.
    diagrama->DefinePopup(menu);
  }
};

// Builds the network through Cadeia and puts a diagram on a plain widget that is never shown, so
// that mouse events can be sent to fixed coordinates.
class Diagrama : public ::testing::Test, protected Cadeia
{
protected:
  void SetUp() override
  {
    // The models are loaded before any device is created. If the library can't be read, the test
    // bodies are skipped and not failed.
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      GTEST_SKIP() << "model library missing";
    // The chain is bar 1, DJ-UG, node 2, the transformer, bar 3, DJ-AT, node 4, with the generator
    // on bar 1. Nodes 2 and 4 have no bus bar.
    Barra(1, 13.8, "UG 13.8");
    Barra(3, 138.0, "SE 138");
    djBT = Dj("DJ-UG", 1, 2);
    Tr("TR-UG", 2, 3);
    djAT = Dj("DJ-AT", 3, 4);
    g = Gerador(1);
    // The topology is read from the generator, so it is made after the whole chain is in place.
    topologia = std::make_unique<InfoGerador>(g);
    paintBox = std::make_unique<QWidget>();
    paintBox->resize(250, 680);
    diagrama = std::make_unique<DiagramaRele>(&janela, paintBox.get(), topologia.get());
    janela.diagrama = diagrama.get();
    janela.menu = &menu;
  }
  QColor Pixel(int x, int y) const { return diagrama->Quadro().toImage().pixelColor(x, y); }
  static bool Perto(const QColor &a, const QColor &b)
  {
    // Adds up the differences of the three channels: a colour off by 10 in each gives 30 and still
    // counts, one off by 15 gives 45 and does not.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
  }
  // Pixels of the colour within the rectangle; of small text, every pixel darker than the
  // background (glyphs are smoothed).
  int Conta(const QRect &r, const QColor &c) const
  {
    // The picture is converted once for the whole rectangle; Pixel would convert it again for each
    // point.
    const QImage img = diagrama->Quadro().toImage();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += Perto(img.pixelColor(x, y), c);
    return n;
  }
  // For small labels whose smoothed glyphs may hold no pixel of the pure text colour, so darkness
  // is counted and not a hue.
  int Tinta(const QRect &r) const
  {
    const QImage img = diagrama->Quadro().toImage();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += img.pixelColor(x, y).lightness() < 200;
    return n;
  }
  void Mouse(QEvent::Type tipo, Qt::MouseButton botao, int x, int y)
  {
    const QPointF p(x, y);
    // Follows Qt's rules: a move names no button as its cause, and on release the button is
    // already missing from the ones held down.
    QMouseEvent e(tipo, p, paintBox->mapToGlobal(p), tipo == QEvent::MouseMove ? Qt::NoButton : botao,
                  tipo == QEvent::MouseButtonRelease ? Qt::NoButton : botao, Qt::NoModifier);
    QApplication::sendEvent(paintBox.get(), &e);
  }
  void Clica(Qt::MouseButton botao, int x, int y)
  {
    // The move comes first because the diagram works out what is under the pointer from it. The
    // click itself is sent as a release without a press.
    Mouse(QEvent::MouseMove, Qt::NoButton, x, y);
    Mouse(QEvent::MouseButtonRelease, botao, x, y);
  }
  // With `tp` at 0 the relay is left with no component chosen, and its symbol then has no name to
  // show.
  RELE *Rele(RELE *r, int tp = 0)
  {
    se->addrele(r, nullptr);
    if (tp)
      r->settpcomp(1, tp);
    return r;
  }

  DISJNT *djBT = nullptr, *djAT = nullptr;
  GERADOR *g = nullptr;
  std::unique_ptr<InfoGerador> topologia;
  std::unique_ptr<QWidget> paintBox;
  Janela janela;
  QMenu menu;
  // Declared last so that it is destroyed first, while the topology, the paint box and the window
  // it was given still exist.
  std::unique_ptr<DiagramaRele> diagrama;
};

TEST_F(Diagrama, ChavesBarramentosEPontos)
{
  djBT->state()->abre(0, 1);
  diagrama->Atualiza();
  // Closed high-voltage switch at (30, 14) filled, open low-voltage one at (30, 88) hollow.
  EXPECT_TRUE(Perto(Pixel(40, 24), DiagramaRele::CorNormal));
  // A hollow square shows the background at its centre, so the outline is checked apart; otherwise
  // a missing symbol would pass as an open switch.
  EXPECT_TRUE(Perto(Pixel(40, 98), DiagramaRele::CorFundo));
  EXPECT_TRUE(Perto(Pixel(30, 98), DiagramaRele::CorNormal)) << "its outline";
  // Both bus bars, each with a name and a voltage beside it.
  EXPECT_TRUE(Perto(Pixel(20, 112), DiagramaRele::CorNormal));
  EXPECT_TRUE(Perto(Pixel(20, 9), DiagramaRele::CorNormal));
  EXPECT_GT(Conta(QRect(90, 104, 150, 10), DiagramaRele::CorNormal), 10) << "name of the low-voltage bar";
  EXPECT_GT(Tinta(QRect(90, 116, 150, 12)), 5) << "its voltage";
  EXPECT_GT(Conta(QRect(90, 1, 150, 10), DiagramaRele::CorNormal), 10);
  ASSERT_EQ(diagrama->RetangulosBarramentos().size(), 2u);
  // Slots 1 and 2 shown with their labels, 0 and 3 not (bus bars at points 1 and 3).
  EXPECT_FALSE(diagrama->Pontos()[0]);
  // Slot numbers are one below the labels: slot 1 is "#2" and slot 2 is "#3".
  EXPECT_TRUE(diagrama->Pontos()[1]);
  EXPECT_TRUE(diagrama->Pontos()[2]);
  EXPECT_FALSE(diagrama->Pontos()[3]);
  EXPECT_TRUE(Perto(Pixel(40, 83), DiagramaRele::CorNenhum));
  EXPECT_GT(Tinta(QRect(50, 76, 30, 14)), 5) << "#2";
  EXPECT_GT(Tinta(QRect(50, 35, 30, 14)), 5) << "#3";

  // Without the low-voltage switch: no square there, and no point 2.
  Cadeia c;
  // A second chain with the transformer directly between points 1 and 3, so there is no node
  // between switch and transformer to mark as point 2.
  c.Barra(1, 13.8, "B");
  c.Tr("TR", 1, 3);
  InfoGerador sem(c.Gerador(1));
  diagrama->SetTopologia(&sem);
  diagrama->Atualiza();
  EXPECT_FALSE(Perto(Pixel(30, 98), DiagramaRele::CorNormal));
  EXPECT_FALSE(diagrama->Pontos()[1]);
  EXPECT_TRUE(diagrama->Pontos()[2]);
}

TEST_F(Diagrama, SimbolosPorTipoEEstados)
{
  EXPECT_EQ(diagrama->SimboloPorTipo("RL51V")->Codigo(), "51V");
  EXPECT_EQ(diagrama->SimboloPorTipo("RL51")->Codigo(), "51");
  EXPECT_EQ(diagrama->SimboloPorTipo("RL59")->Codigo(), "59");
  EXPECT_EQ(diagrama->SimboloPorTipo("RL59G")->Codigo(), "59G");
  EXPECT_EQ(diagrama->SimboloPorTipo("RL81u")->Codigo(), "81");
  // A type without a symbol gives null, so the result has to be checked before use.
  EXPECT_EQ(diagrama->SimboloPorTipo("RL25"), nullptr);

  RELE *a = Rele(new RL51("A"), 1), *b = Rele(new RL51("B"), 4);
  SimboloRele *s51 = diagrama->SimboloPorTipo(a->type());
  for (RELE *r : {a, b}) {
    // Reles and Estados are parallel lists: entry i of one belongs to entry i of the other, so
    // both grow together.
    s51->Reles.push_back(r);
    s51->Estados.push_back(1);
  }
  s51->SetEstado(1);
  diagrama->Atualiza();
  const SimboloRele *s51v = diagrama->SimboloPorTipo("RL51V");
  // Looks 16 pixels to the right of the symbol's centre, on its ring, where the colour shows the
  // state.
  auto anel = [&](const SimboloRele *s) { return Pixel(s->X() + 16, s->Y()); };
  EXPECT_TRUE(Perto(anel(s51), DiagramaRele::CorNormal));
  EXPECT_TRUE(Perto(anel(s51v), DiagramaRele::CorNenhum)) << "51V stays without relays";

  // One relay in state 2 is enough to change the symbol, though the other is still in state 1. It
  // goes back when that relay does.
  s51->SetEstadoRele(2, b);
  diagrama->Atualiza();
  EXPECT_EQ(s51->Estado(), 2);
  EXPECT_TRUE(Perto(anel(s51), DiagramaRele::CorSensibilizou));
  s51->SetEstadoRele(1, b);
  diagrama->Atualiza();
  EXPECT_TRUE(Perto(anel(s51), DiagramaRele::CorNormal));
  EXPECT_EQ(diagrama->SimboloDoRele(b), s51);

  // Four reports: the names of the last three, latest first.
  s51->SetEstadoRele(1, a);
  // The four reports so far came from b, b, a, b. Component 4 of b reads "a" and component 1 of a
  // reads "+", so the last three, latest first, are "a", "+", "a".
  s51->SetEstadoRele(1, b);
  EXPECT_EQ(s51->Componente(0), "a");
  EXPECT_EQ(s51->Componente(1), "+");
  EXPECT_EQ(s51->Componente(2), "a");
  b->settpcomp(1, 9);
  // The new report pushes the oldest name out. Component 9 reads "ab", and the "+" reported by a
  // moves from place 1 to place 2.
  s51->SetEstadoRele(1, b);
  EXPECT_EQ(s51->Componente(0), "ab");
  EXPECT_EQ(s51->Componente(2), "+");
  diagrama->Atualiza();
  EXPECT_GT(Tinta(QRect(s51->X() + 14, s51->Y() + 4, 16, 12)), 3) << "latest at 0.436 rad";
  EXPECT_EQ(ComponenteRele(Rele(new RL46("N"))), "") << "no component chosen";
}

TEST_F(Diagrama, AcertosEChamadas)
{
  diagrama->Atualiza();
  const SimboloRele *s21 = diagrama->SimboloPorTipo("RL21");
  Clica(Qt::LeftButton, s21->X(), s21->Y());
  EXPECT_EQ(diagrama->SimboloSelecionado(), s21);
  Clica(Qt::RightButton, 120, 290);   // 40
  EXPECT_EQ(diagrama->SimboloSelecionado(), s21) << "a menu leaves the selection";
  // Symbol and generator exclude each other: selecting the generator clears the symbol, and the
  // click on the bus bar below clears the generator.
  Clica(Qt::LeftButton, 40, 287);
  EXPECT_TRUE(diagrama->GeradorSelecionado());
  EXPECT_EQ(diagrama->SimboloSelecionado(), nullptr);
  Clica(Qt::LeftButton, 60, 10);   // the high-voltage bus bar
  EXPECT_FALSE(diagrama->GeradorSelecionado());
  Mouse(QEvent::MouseMove, Qt::NoButton, 40, 83);
  // The index is that of the slot, so the point labelled "#2" is 1.
  EXPECT_EQ(diagrama->PontoSobPonteiro(), 1);
  Mouse(QEvent::MouseMove, Qt::NoButton, 45, 112);
  // Index 0 is the low-voltage bar. Moving onto it also clears the point found before, which goes
  // back to -1.
  EXPECT_EQ(diagrama->BarramentoSobPonteiro(), 0);
  EXPECT_EQ(diagrama->PontoSobPonteiro(), -1);
  Clica(Qt::RightButton, 230, 60);   // empty space
  EXPECT_EQ(diagrama->Popup(), &menu);
  EXPECT_TRUE(menu.isVisible()) << "opened right after the callback";
  menu.hide();
  Mouse(QEvent::MouseMove, Qt::NoButton, s21->X(), s21->Y());
  Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, s21->X(), s21->Y());
  // The click on the bus bar is missing from the list: it changes the selection without a call to
  // the window.
  EXPECT_EQ(janela.chamadas,
            (QStringList{"selecionado 21", "menu 40", "gerador", "menu diagrama", "duplo 21"}));

  // Locked: nothing reacts, and the selection is drawn without emphasis.
  diagrama->SelecionaSimbolo(6);
  // The symbol is selected before the lock, since the checks need a selection that outlives it:
  // the frame disappears while locked and comes back after the release.
  diagrama->Bloqueia();
  // Emptied after the lock, so that whatever is listed below can come only from the two clicks
  // that follow.
  janela.chamadas.clear();
  Clica(Qt::LeftButton, 40, 287);
  Clica(Qt::RightButton, 230, 60);
  EXPECT_TRUE(janela.chamadas.isEmpty());
  EXPECT_FALSE(diagrama->GeradorSelecionado());
  diagrama->Atualiza();
  // A point up and left of the centre, on the frame drawn around a selected symbol.
  EXPECT_TRUE(Perto(Pixel(s21->X() - 8, s21->Y() - 8), DiagramaRele::CorFundo));
  diagrama->Desbloqueia();
  diagrama->Atualiza();
  EXPECT_TRUE(Perto(Pixel(s21->X() - 8, s21->Y() - 8), DiagramaRele::CorEnfase));
}

TEST_F(Diagrama, FotoNoPainel)
{
  // Relays in several states.
  const struct
  {
    RELE *r;
    int estado;
  } reles[] = {{Rele(new RL21("Z"), 1), 1}, {Rele(new RL51("S"), 4), 2}, {Rele(new RL27("U"), 9), 3},
               {Rele(new RL59G("N")), 4}, {Rele(new RL81u("F")), 1}, {Rele(new RL46("Q")), 1}};
  // The relay enters the lists before its state is reported, and SetEstado(1) gives the symbol a
  // base state first. The last two steps must keep this order, or the reported state would be
  // overwritten.
  for (const auto &k : reles) {
    SimboloRele *s = diagrama->SimboloPorTipo(k.r->type());
    s->Reles.push_back(k.r);
    s->Estados.push_back(1);
    s->SetEstado(1);
    s->SetEstadoRele(k.estado, k.r);
  }
  QWidget painel;
  painel.setFixedWidth(250);
  painel.resize(250, 540);
  auto *lay = new QVBoxLayout(&painel);
  lay->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(&painel);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The box takes the width of the view but keeps its minimum height of 680. In a panel 540 high
  // it therefore scrolls vertically.
  scroll->setWidgetResizable(true);
  lay->addWidget(scroll);
  auto *box = new QWidget;
  box->setMinimumHeight(680);
  scroll->setWidget(box);
  // A diagram belongs to one paint box, so the panel needs its own. It is declared after `painel`
  // and so is destroyed before the box that the panel owns.
  DiagramaRele d(&janela, box, topologia.get());
  // Copies relays and states by symbol type, skipping symbols without relays. Only the first relay
  // is reported again, which is enough here because a symbol has one at most.
  for (const auto &s : diagrama->Simbolos())
    if (SimboloRele *t = d.SimboloPorTipo(s->Tipo()); t && !s->Reles.empty()) {
      t->Reles = s->Reles;
      t->Estados = s->Estados;
      t->SetEstado(s->Estado());
      t->SetEstadoRele(s->Estado(), s->Reles.front());
    }
  d.SelecionaSimbolo(8);
  SalvaFoto(&painel, "quelvar-diagrama-painel");
  // The panel is 250 wide, so this allows for the scroll bar but fails if the box did not follow
  // the view.
  EXPECT_GT(box->width(), 200);
  d.Atualiza();
  SalvaFoto(box, "quelvar-diagrama");
}

} // namespace
