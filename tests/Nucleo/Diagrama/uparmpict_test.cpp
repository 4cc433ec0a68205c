// The figure and text attribute editor on a canvas with selected pictures: what it shows of the
// first figure and text, the size steps with their boxes, the width bounds, colours applied to
// figures and texts, rotation of shunt figures only, and the text group without texts.
#include "../rede.h"
#include "Nucleo/Diagrama/Uparmpict.h"
#include "roteiro.h"
#include "see/view/canvas.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace
{

// dlg is declared last and so destroyed first, before the network that owns the figures it points
// at.
class Editor : public testing::Test
{
protected:
  void SetUp() override
  {
    se = rede.subest(rede.raiz(), 1, "SE");
    b = rede.barra(se, 1);
    carga = static_cast<CARGA *>(se->addshunt(new CARGA("C1", 1, 1), 1));
    // The two figures differ in line width and colour, so a test can tell whose values the dialog
    // shows.
    b->setpict(Figura(PICT_LIVRE, 2, 10));
    carga->setpict(Figura(PICT_LIVRE, 3, 5));
  }
  // A figure with a line of that width and colour and a text at size 8 without a box.
  static PICT *Figura(int posicionamento, int largura, int cor)
  {
    // The line is made before the text and each command joins the picture as it is built, so the
    // line is command 1. Linha depends on that order.
    auto *p = new PICT("F", posicionamento);
    auto *l = new LINE(p, "");
    l->x(1) = 0;
    l->y(1) = 0;
    l->x(2) = 100;
    l->y(2) = 0;
    l->espessura = largura;
    l->cor = cor;
    l->estilo = TRACO_TRACEJADO;
    auto *t = new TXT(p, "");
    t->settexto("Nome");
    t->espessura = 8;
    t->face = FONTE_ARIAL;
    t->estilofonte = FONTE_NEGRITO;
    t->cor = 11;
    return p;
  }
  // Commands count from 1. The type is compared before the cast, and a picture without a text
  // gives null.
  static TXT *Texto(PICT *p)
  {
    for (int i = 1; i <= p->maxcmmd(); ++i)
      if (std::strcmp(p->cmmd(i)->tipo(), "TEXT") == 0)
        return static_cast<TXT *>(p->cmmd(i));
    return nullptr;
  }
  static CMMD *Linha(PICT *p) { return p->cmmd(1); }
  // The order of the arguments matters, as the dialog shows the values of the first figure. Mostra
  // runs after the selection is complete because it collects the figures and texts from it.
  void Seleciona(std::initializer_list<PICT *> figuras)
  {
    se->canvas()->limpaselecao();
    for (PICT *p : figuras)
      se->canvas()->selpict(p);
    dlg.Mostra(se->canvas());
  }
  // Finds the widget by object name and class together, so a widget that was renamed or changed
  // class gives null and the failure prints the name.
  template <class T> T *W(const char *nome)
  {
    T *w = dlg.findChild<T *>(nome);
    EXPECT_NE(w, nullptr) << nome;
    return w;
  }

  RedeAtual rede;
  SUBEST *se = nullptr;
  BARMTO *b = nullptr;
  CARGA *carga = nullptr;
  TwPARMPICT dlg{nullptr};
};

TEST_F(Editor, MostraOPrimeiroTextoEAPrimeiraFigura)
{
  // b comes first, so its width 2 and colour 10 fill the boxes. carga's width 3 has to survive
  // that: a box that wrote back while being filled would give both figures the same width.
  Seleciona({b->pict(), carga->pict()});
  EXPECT_EQ(dlg.Figuras.size(), 2u);
  EXPECT_EQ(dlg.Textos.size(), 2u);
  EXPECT_EQ(W<QComboBox>("CBFont")->currentText(), "Arial");
  EXPECT_EQ(W<QComboBox>("CBSize")->currentText(), "8");
  EXPECT_TRUE(W<QToolButton>("SBBold")->isChecked());
  EXPECT_FALSE(W<QToolButton>("SBItalic")->isChecked());
  EXPECT_EQ(W<QListWidget>("CLBColor")->currentItem()->text(), "VERMELHO");
  EXPECT_TRUE(W<QCheckBox>("CBVisivel")->isChecked());
  EXPECT_EQ(W<QComboBox>("CBEstilo")->currentText(), "LINE_DASH");
  EXPECT_EQ(W<QComboBox>("CBEspessura")->currentText(), "2");
  EXPECT_EQ(W<QListWidget>("CLBColorPict")->currentItem()->text(), "AZUL");
  EXPECT_EQ(W<QListWidget>("CLBColorPict")->count(), 16);
  // Loading changed nothing.
  EXPECT_EQ(Linha(carga->pict())->espessura, 3);
  EXPECT_EQ(Texto(carga->pict())->cor, 11);
}

TEST_F(Editor, TamanhoDoTextoMudaACaixa)
{
  Seleciona({b->pict()});
  TXT *t = Texto(b->pict());
  // The text starts at size 8 with a box of zero, and each point of size adds 10 units to the box
  // both ways: 10 - 8 = 2 points give 20, and one step back to 9 leaves 10.
  W<QComboBox>("CBSize")->setEditText("10");
  EXPECT_EQ(t->espessura, 10);
  EXPECT_FLOAT_EQ(t->caixax, 20);
  EXPECT_FLOAT_EQ(t->caixay, 20);
  W<QToolButton>("SBFontMinus")->click();
  EXPECT_EQ(t->espessura, 9);
  EXPECT_FLOAT_EQ(t->caixax, 10);
  EXPECT_EQ(W<QComboBox>("CBSize")->currentText(), "9");
  // Text that is not a number is ignored and the last size stays.
  W<QComboBox>("CBSize")->setEditText("x");
  EXPECT_EQ(t->espessura, 9);
  // A text at size 1 goes no lower.
  t->espessura = 1;
  W<QToolButton>("SBFontMinus")->click();
  EXPECT_EQ(t->espessura, 1);
}

TEST_F(Editor, LarguraDeLinhaEntre1E72)
{
  Seleciona({b->pict()});
  QComboBox *cb = W<QComboBox>("CBEspessura");
  CMMD *l = Linha(b->pict());
  cb->setEditText("70");
  EXPECT_EQ(l->espessura, 70);
  // Two clicks go from 70 to 72 and the other three do nothing. On the way down, one click goes
  // from 2 to 1 and the other four do nothing.
  for (int i = 0; i < 5; ++i)
    W<QToolButton>("SBLinePlus")->click();
  EXPECT_EQ(l->espessura, 72);
  EXPECT_EQ(cb->currentText(), "72");
  cb->setEditText("2");
  for (int i = 0; i < 5; ++i)
    W<QToolButton>("SBLineMinus")->click();
  EXPECT_EQ(l->espessura, 1);
  // The text keeps its size: only drawing commands have widths here.
  EXPECT_EQ(Texto(b->pict())->espessura, 8);
  W<QComboBox>("CBEstilo")->setCurrentIndex(2);
  EXPECT_EQ(l->estilo, TRACO_PONTILHADO);
}

TEST_F(Editor, CoresDaFiguraEDoTexto)
{
  Seleciona({b->pict(), carga->pict()});
  // Rows of the list and colour codes are different numbers: row 12 is code 11, row 2 is code 4
  // and row 9 is code 10.
  W<QListWidget>("CLBColorPict")->setCurrentRow(12); // VERMELHO
  EXPECT_EQ(Linha(b->pict())->cor, 11);
  EXPECT_EQ(Linha(carga->pict())->cor, 11);
  W<QListWidget>("CLBColor")->setCurrentRow(2); // VERDE ESCURO
  EXPECT_EQ(Texto(carga->pict())->cor, 4);
  // Applying the figure colour to the texts too.
  W<QCheckBox>("CBApplyColorText")->click();
  // The click copies the present figure colour to the texts at once. While the box stays ticked, a
  // later figure colour goes to the texts as well, and the text list moves to the same row.
  EXPECT_EQ(Texto(b->pict())->cor, 11);
  EXPECT_EQ(W<QListWidget>("CLBColor")->currentRow(), 12);
  W<QListWidget>("CLBColorPict")->setCurrentRow(9); // AZUL
  EXPECT_EQ(b->pict()->corexec(), 10);
  EXPECT_EQ(Texto(carga->pict())->cor, 10);
  EXPECT_EQ(W<QListWidget>("CLBColor")->currentRow(), 9);
  W<QCheckBox>("CBVisivel")->click();
  EXPECT_EQ(Texto(b->pict())->visbl, 0);
}

TEST_F(Editor, GiraSoFigurasDeShunt)
{
  Seleciona({b->pict(), carga->pict()});
  // Each click adds 90 degrees, and the angle is not brought back to 0 after a full turn: 4 · 90 =
  // 360. The bus bar is selected too and stays at 0.
  for (int i = 0; i < 4; ++i)
    W<QToolButton>("SBRotate")->click();
  EXPECT_FLOAT_EQ(carga->pict()->angulo(), 360);
  EXPECT_FLOAT_EQ(b->pict()->angulo(), 0);
  // Position steps of 10 world units, turned with an anchored figure.
  TXT *t = Texto(b->pict());
  // The start is kept because the steps are relative. World y grows upwards, so Up adds.
  const float x0 = t->x(1), y0 = t->y(1);
  W<QToolButton>("PositionRight")->click();
  W<QToolButton>("PositionUp")->click();
  EXPECT_NEAR(t->x(1) - x0, 10, 1e-4);
  EXPECT_NEAR(t->y(1) - y0, 10, 1e-4);
  W<QToolButton>("PositionLeft")->click();
  EXPECT_NEAR(t->x(1) - x0, 0, 1e-4);
}

TEST_F(Editor, SemTextoOGrupoDeTextoFicaDesabilitado)
{
  auto *p = new PICT("S", PICT_LIVRE);
  new LINE(p, "");
  se->canvas()->addpict(p);
  Seleciona({p});
  EXPECT_FALSE(W<QGroupBox>("GBText")->isEnabled());
  EXPECT_TRUE(dlg.Textos.empty());
  W<QPushButton>("BtnClose")->click();
  // Closing empties the dialog's lists, so it no longer holds p when the test deletes it.
  EXPECT_TRUE(dlg.Figuras.empty());
  EXPECT_EQ(dlg.CanvasEditado, nullptr);
  delete p;
}

TEST_F(Editor, Figura)
{
  Seleciona({b->pict()});
  SalvaFoto(&dlg, "TwPARMPICT");
}

} // namespace
