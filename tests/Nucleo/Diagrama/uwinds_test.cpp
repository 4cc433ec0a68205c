// The one-line diagram window on small drawings built through the engine: extent and scroll
// bars, zoom steps, scroll positions, bus-bar location, the grid, band selection, moving a
// figure, the device data, the editors it opens, saving the view, and the window closing with its
// canvas. The example case gives the device dialogs and the picture.
#include "../rede.h"
#include "Nucleo/Diagrama/Udisplay.h"
#include "Nucleo/Diagrama/Uparmpict.h"
#include "Nucleo/Diagrama/Uwinds.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Manutencao/Serie/uSERIE.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Ukavelmodels.h"
#include "Nucleo/Ulocaliz.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "roteiro.h"
#include "see/state/state.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"
#include "utils/values/monofas.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A free picture drawn as the rectangle between two corners.
PICT *Retangulo(float x0, float y0, float x1, float y1)
{
  auto *p = new PICT("R", PICT_LIVRE);
  auto *r = new RECTANG(p, "");
  r->x(1) = x0;
  r->y(1) = y0;
  r->x(2) = x1;
  r->y(2) = y1;
  return p;
}

// An anchored picture: a 40-unit square about its anchor.
PICT *Ancorada(float x, float y)
{
  // The corners are offsets from the anchor, so moving the anchor carries the square along:
  // anchored at (450, 120) it covers 430 to 470 by 100 to 140.
  auto *p = new PICT("A", PICT_ANCORADA);
  auto *r = new RECTANG(p, "");
  r->x(1) = -20;
  r->y(1) = -20;
  r->x(2) = 20;
  r->y(2) = 20;
  p->movex(x);
  p->movey(y);
  return p;
}

// The fixture holds one substation with two bus bars whose rectangles meet at (500, 400), so the
// drawing spans 100 to 900 by 200 to 600. Tests work on it through janela, by events on its Image
// widget or by its actions, and read the result from the canvas selection, the view's window and
// ModoFerramenta.
class Diagrama : public testing::Test
{
protected:
  void SetUp() override
  {
    se = rede.subest(rede.raiz(), 1, "SE TESTE");
    b1 = rede.barra(se, 1);
    b2 = rede.barra(se, 2);
    b1->setpict(Retangulo(100, 200, 500, 400));
    b2->setpict(Retangulo(500, 400, 900, 600));
  }
  void TearDown() override
  {
    // A window that has already deleted itself left its QPointer null, and deleting null does
    // nothing. The windows go here, before the members, and with them the network, are destroyed.
    for (TwWINDS *w : {janela.data(), outra.data()})
      delete w;
    // No event loop runs between tests, so pending deleteLater calls are carried out by hand. The
    // tool mode is global and would otherwise carry over to the next test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ModoFerramenta = mdNenhum;
  }

  // Takes the QPointer by reference, so that TearDown finds the window even when a test stops
  // early, and so that the pointer turns null if the window deletes itself.
  TwWINDS *Abre(QPointer<TwWINDS> &w)
  {
    w = new TwWINDS(nullptr);
    w->MostraDesenho(se->canvas());
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
  }
  DISPLAYbuilder *V() { return janela->Vista(); }
  // One world unit a pixel, the origin at the bottom-left corner of the paint box.
  void UmPorUm() { V()->setjanela(0, (float)V()->largpx(), 0, (float)V()->altpx()); }
  // Converts with the window the view has now. Points must be worked out after UmPorUm and are
  // stale after a zoom or a scroll.
  QPoint Pixel(double x, double y) { return {V()->xtela(x), V()->ytela(y)}; }
  void Clica(QPoint p, Qt::KeyboardModifiers teclas = {})
  {
    QTest::mousePress(janela->Image, Qt::LeftButton, teclas, p);
    QTest::mouseRelease(janela->Image, Qt::LeftButton, teclas, p);
  }
  // The moves are built by hand so that they carry the left button as held. The difference is
  // multiplied before it is divided, so step 11 of 11 lands exactly on ate, whatever the rounding
  // of the steps before it.
  void Arrasta(QPoint de, QPoint ate)
  {
    QTest::mousePress(janela->Image, Qt::LeftButton, {}, de);
    for (int i = 1; i <= 11; ++i) {
      QMouseEvent mov(QEvent::MouseMove, de + (ate - de) * i / 11,
                      janela->Image->mapToGlobal(de + (ate - de) * i / 11), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(janela->Image, &mov);
    }
    QTest::mouseRelease(janela->Image, Qt::LeftButton, {}, ate);
  }
  CANVAS *Canvas() { return se->canvas(); }
  // Copies the selection, which counts from 1, so it can be compared as a whole and in order.
  std::vector<PICT *> Selecao()
  {
    std::vector<PICT *> r;
    for (int i = 1; i <= Canvas()->maxsel(); ++i)
      r.push_back(Canvas()->sel(i));
    return r;
  }

  RedeAtual rede;
  SUBEST *se = nullptr;
  BARMTO *b1 = nullptr, *b2 = nullptr;
  QPointer<TwWINDS> janela, outra;
};

TEST_F(Diagrama, MostraODesenhoComMargensEBarras)
{
  Abre(janela);
  EXPECT_EQ(janela->windowTitle(), "SE TESTE");
  // The margin is a tenth of the drawing on each side: 800 wide gives 80, hence 20 to 980, and 400
  // high gives 40, hence 160 to 640.
  EXPECT_FLOAT_EQ(Canvas()->xmin(), 20);
  EXPECT_FLOAT_EQ(Canvas()->xmax(), 980);
  EXPECT_FLOAT_EQ(Canvas()->ymin(), 160);
  EXPECT_FLOAT_EQ(Canvas()->ymax(), 640);
  EXPECT_FALSE(janela->ScrollBarHoriz->isHidden());
  EXPECT_FALSE(janela->ScrollBarVert->isHidden());
  // The bars hold the centre of the view as hundredths of the canvas's upper limits. Across, 500 /
  // 980 is 51.02, cut to 51. Down, the count is from the top: 100 - 100 · 400 / 640 = 37.5, cut to
  // 37.
  EXPECT_EQ(janela->ScrollBarHoriz->value(), 51);
  EXPECT_EQ(janela->ScrollBarVert->value(), 37);
  EXPECT_FLOAT_EQ(V()->xmin(), 20);
  EXPECT_FLOAT_EQ(V()->xmax(), 980);
  EXPECT_FLOAT_EQ(V()->ymax(), 640);
  ASSERT_EQ(janela->CBEBarmto->count(), 2);
  EXPECT_EQ(janela->CBEBarmto->itemText(0), "B1");
  // The bus bars are drawn: the outline of B1 is not white.
  const QImage &img = V()->Bitmap();
  EXPECT_NE(img.pixelColor(V()->xtela(100), V()->ytela(300)), QColor(Qt::white));
  EXPECT_EQ(Canvas()->maxdisplay(), 1);
}

TEST_F(Diagrama, PassosDeZoomSaoFracoesDaExtensao)
{
  Abre(janela);
  // Round limits replace those of the drawing, to make the steps easy to follow; the view takes
  // them up at the next zoom to all.
  Canvas()->setlimites(0, 2000, 0, 2000);
  janela->btnTBZoomAll->trigger();
  EXPECT_FLOAT_EQ(V()->xmin(), 0);
  EXPECT_FLOAT_EQ(V()->xmax(), 2000);
  janela->btnTBZoomUp->trigger();
  EXPECT_FLOAT_EQ(V()->xmin(), 100);
  EXPECT_FLOAT_EQ(V()->xmax(), 1900);
  // A step takes 5% of the extent, here 100 units, off each side, and not 5% of what is in view.
  // Nine steps leave 900 to 1100, and a tenth would make both sides meet at 1000.
  for (int i = 2; i <= 9; ++i)
    janela->btnTBZoomUp->trigger();
  EXPECT_FLOAT_EQ(V()->xmin(), 900);
  EXPECT_FLOAT_EQ(V()->xmax(), 1100);
  janela->btnTBZoomUp->trigger(); // would leave nothing: refused
  EXPECT_FLOAT_EQ(V()->xmin(), 900);
  EXPECT_FLOAT_EQ(V()->xmax(), 1100);
  EXPECT_FLOAT_EQ(V()->ymin(), 900);

  janela->btnTBZoomAll->trigger();
  // Zooming out uses the same step and may go beyond the limits of the canvas.
  janela->btnTBZoomDn->trigger();
  EXPECT_FLOAT_EQ(V()->xmin(), -100);
  EXPECT_FLOAT_EQ(V()->xmax(), 2100);

  // The tools are released by a zoom button.
  janela->btnTBHand->trigger();
  EXPECT_EQ(ModoFerramenta, mdArrastar);
  janela->btnTBZoomUp->trigger();
  EXPECT_EQ(ModoFerramenta, mdNenhum);
  EXPECT_FALSE(janela->btnTBHand->isChecked());
}

TEST_F(Diagrama, BarrasDeRolagemCentramAVista)
{
  Abre(janela);
  Canvas()->setlimites(0, 2000, 0, 1000);
  janela->btnTBZoomAll->trigger();
  janela->btnTBZoomUp->trigger();
  // Across, 20 is 20% of 2000, or 400. Down, the scale runs from the top, so 1 is 99% of 1000, or
  // 990, and 100 is the bottom, 0.
  const struct {
    int h, v;
    double x, y;
  } casos[] = {{50, 50, 1000, 500}, {20, 1, 400, 990}, {50, 100, 1000, 0}};
  for (const auto &c : casos) {
    janela->ScrollBarHoriz->setValue(c.h);
    janela->ScrollBarVert->setValue(c.v);
    EXPECT_NEAR((V()->xmin() + V()->xmax()) / 2, c.x, 1e-3) << c.h;
    EXPECT_NEAR((V()->ymin() + V()->ymax()) / 2, c.y, 1e-3) << c.v;
  }
}

TEST_F(Diagrama, ZoomPorAreaDaUmQuadrado)
{
  Abre(janela);
  UmPorUm();
  janela->btnTBZoomArea->trigger();
  EXPECT_EQ(ModoFerramenta, mdZoomArea);
  // The band is 100 by 50 pixels at one unit a pixel. The longer side is used both ways, so the
  // view becomes 100 by 100 and the drawing is not stretched.
  Arrasta({10, 10}, {110, 60});
  EXPECT_FLOAT_EQ(V()->xmax() - V()->xmin(), 100);
  EXPECT_FLOAT_EQ(V()->ymax() - V()->ymin(), 100);
  EXPECT_FLOAT_EQ(V()->xmin(), 10);
  EXPECT_EQ(ModoFerramenta, mdZoomArea); // stays for further areas
}

TEST_F(Diagrama, ArrastarAVistaComAMaoERodaDoMouse)
{
  Abre(janela);
  Canvas()->setlimites(0, 2000, 0, 1000);
  janela->btnTBZoomAll->trigger();
  janela->btnTBZoomUp->trigger();
  janela->btnTBHand->trigger();
  ASSERT_EQ(ModoFerramenta, mdArrastar);
  const int h = janela->ScrollBarHoriz->value(), v = janela->ScrollBarVert->value();
  const bool vertical = janela->ScrollBarVert->isHidden();
  // A drag to the left by a little over a tenth of the canvas's xmax, straight across: the view follows by
  // ten hundredths and the vertical bar keeps its visibility.
  const QPoint de(300, 200);
  // Measures 205 units in pixels, so the drag does not depend on the size of the window. 205 /
  // 2000 is 10.25 hundredths; an even 200 could fall just short of ten after the cut to whole
  // pixels. Dragging left moves the view right, so the bar goes up.
  const QPoint ate(de.x() - (V()->xtela(205) - V()->xtela(0)), de.y());
  Arrasta(de, ate);
  EXPECT_EQ(janela->ScrollBarHoriz->value(), h + 10);
  EXPECT_EQ(janela->ScrollBarVert->value(), v);
  EXPECT_EQ(janela->ScrollBarVert->isHidden(), vertical);
  EXPECT_EQ(ModoFerramenta, mdArrastar);

  // The wheel zooms without touching the tool.
  const float largura = V()->xmax() - V()->xmin();
  // An angle of 120 is one notch of a usual wheel, turned away from the user. It makes one zoom
  // step: 5% of 2000 off each side, 200 in all.
  QWheelEvent roda(QPointF(50, 50), janela->Image->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(janela->Image, &roda);
  EXPECT_FLOAT_EQ(V()->xmax() - V()->xmin(), largura - 200);
  EXPECT_EQ(ModoFerramenta, mdArrastar);
  // A right press ends any tool.
  QTest::mousePress(janela->Image, Qt::RightButton, {}, QPoint(10, 10));
  QTest::mouseRelease(janela->Image, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(ModoFerramenta, mdNenhum);
}

TEST_F(Diagrama, LocalizaBarramentoPeloNomeExato)
{
  Abre(janela);
  QLineEdit *edt = janela->CBEBarmto->lineEdit();
  // Typing alone runs the search, without Enter. Upper and lower case differ, so b1 does not
  // select B1.
  QTest::keyClicks(edt, "b1");
  EXPECT_TRUE(Selecao().empty());
  edt->clear();
  QTest::keyClicks(edt, "B2");
  ASSERT_EQ(Selecao(), std::vector<PICT *>{b2->pict()});
  // B2 spans 500 to 900 by 400 to 600, so its centre is (700, 500). The view shrinks to a
  // hundredth of the canvas width, 9.6 units.
  EXPECT_NEAR((V()->xmin() + V()->xmax()) / 2, 700, 1e-3);
  EXPECT_NEAR(V()->xmax() - V()->xmin(), (980 - 20) * 0.01, 1e-3);
  EXPECT_NEAR((V()->ymin() + V()->ymax()) / 2, 500, 1e-3);
  // From the list.
  emit janela->CBEBarmto->activated(0);
  // The signal is sent by hand because QComboBox gives activated only for a choice by the user,
  // not for an index set in code. Row 0 is B1, which replaces B2 in the selection.
  EXPECT_EQ(Selecao(), std::vector<PICT *>{b1->pict()});
}

TEST_F(Diagrama, GradeArredondaPara200)
{
  Abre(janela);
  // The result is a multiple of 200 but not simply the nearest: y = 99.2 already goes up to 200,
  // while x = 98.9 goes down to 0. A negative coordinate such as -300.2 gives 0.
  const struct {
    double x, y, gx, gy;
  } casos[] = {{250.7, 99.2, 200, 200}, {98.9, 301, 0, 400}, {298.5, 500, 200, 600}, {-300.2, -90, 0, 0}};
  const int col = 250, lin = 100;
  for (const auto &c : casos) {
    // The window puts world (c.x, c.y) at pixel (col, lin), one unit a pixel.
    const double x0 = c.x - col, y1 = c.y + lin;
    V()->setjanela((float)x0, (float)(x0 + V()->largpx()), (float)(y1 - V()->altpx()), (float)y1);
    // The window is kept in floats, so the mapping is checked before the grid is judged by it.
    ASSERT_NEAR(V()->xmundo(col), c.x, 0.01);
    // GridCoord takes and returns pixels, so the expected grid point goes through the same window.
    EXPECT_EQ(janela->GridCoord(col, lin), Pixel(c.gx, c.gy)) << c.x << " " << c.y;
  }
  janela->Grade = false;
  EXPECT_EQ(janela->GridCoord(col, lin), QPoint(col, lin));
}

TEST_F(Diagrama, SelecaoPorFaixaNosDoisSentidos)
{
  // The band runs from 50 to 300 by 50 to 250. a and b have their anchors inside it, while borda's
  // lies exactly on the edge at x = 300 and is left out. B1, which the band only partly covers, is
  // left out too.
  PICT *a = Ancorada(100, 100), *b = Ancorada(200, 150), *borda = Ancorada(300, 100);
  for (PICT *p : {a, b, borda})
    Canvas()->addpict(p);
  Abre(janela);
  UmPorUm();
  janela->btnTBMultiSelect->trigger();
  const std::vector<PICT *> esperado{a, b};
  Arrasta(Pixel(50, 250), Pixel(300, 50));
  EXPECT_EQ(Selecao(), esperado);
  // The same band drawn from the opposite corner must give the same figures in the same order.
  Arrasta(Pixel(300, 50), Pixel(50, 250));
  EXPECT_EQ(Selecao(), esperado);
  EXPECT_EQ(ModoFerramenta, mdMultiSelecao);
  // The button works as a switch: a second press releases the tool, and the clicks below then
  // select one by one.
  janela->btnTBMultiSelect->trigger();
  EXPECT_EQ(ModoFerramenta, mdNenhum);
  // Clicks: plain replaces, Shift adds, empty space empties.
  Clica(Pixel(100, 100));
  EXPECT_EQ(Selecao(), std::vector<PICT *>{a});
  Clica(Pixel(200, 150), Qt::ShiftModifier);
  EXPECT_EQ(Selecao(), esperado);
  Clica(Pixel(40, 40));
  EXPECT_TRUE(Selecao().empty());
  delete a;
  delete b;
  delete borda;
}

TEST_F(Diagrama, ArrastarMoveAFiguraParaAGrade)
{
  PICT *f = Ancorada(450, 120);
  Canvas()->addpict(f);
  Abre(janela);
  UmPorUm();
  // The figure is selected by a click first; the drag then starts on the selected figure.
  Clica(Pixel(450, 120));
  EXPECT_EQ(Selecao(), std::vector<PICT *>{f});
  Arrasta(Pixel(450, 120), Pixel(580, 130));
  // The anchor goes to the grid point for the place of release, (580, 130), which is (600, 200).
  // Adding the distance dragged to the old position would keep it off the grid.
  EXPECT_FLOAT_EQ(f->x(), 600);
  EXPECT_FLOAT_EQ(f->y(), 200);
  EXPECT_EQ(ModoFerramenta, mdNenhum);
  // A free figure never moves.
  Clica(Pixel(300, 300));
  Arrasta(Pixel(300, 300), Pixel(700, 700));
  EXPECT_FLOAT_EQ(b1->pict()->xmin(), 100);
  delete f;
}

TEST_F(Diagrama, DadosDoDispositivoSelecionado)
{
  auto *g = static_cast<GERADOR *>(se->addshunt(new GERADOR("G1", 1, 1), 1));
  auto *c = static_cast<CARGA *>(se->addshunt(new CARGA("C1", 1, 1), 1));
  g->setpict(Retangulo(150, 100, 200, 150));
  c->setpict(Retangulo(250, 100, 300, 150));
  // The topology is built after the shunts are added, and b1->barra() is read only after that. The
  // voltage is set on that bus state, and the shunts on it show the same one.
  rede.see->montatopologia(1);
  ASSERT_NE(b1->barra(), nullptr);
  b1->barra()->state()->settensao(tens(1.02, -5.5 * GRAUS, POLAR));
  // Both devices get the same power. The generator shows it with the sign turned, 50000 kW for
  // -0.5, and the load as it is, -50000 kW, so one per unit stands for 100000 kW.
  for (SHUNT *s : {(SHUNT *)g, (SHUNT *)c})
    s->state()->setpotencia(pot(-0.5, -0.1), 0);
  Abre(janela);

  const struct {
    PICT *figura;
    QStringList linhas;
  } casos[] = {
      {b1->pict(), {"Equip. : BARMTO", "Nome   : B1", "Voltage: 1.0200", "Angle  : -5.5000"}},
      {g->pict(),
       {"Equip. : GERADOR", "Nome   : G1", "Voltage: 1.0200", "Angle  : -5.5000", "P(kW)  : 50000.0000",
        "Q(kvar): 10000.0000"}},
      {c->pict(),
       {"Equip. : CARGA", "Nome   : C1", "Voltage: 1.0200", "Angle  : -5.5000", "P(kW)  : -50000.0000",
        "Q(kvar): -10000.0000"}},
  };
  for (const auto &k : casos) {
    // The data are shown for a single selected figure, so the one from the case before has to be
    // cleared.
    Canvas()->limpaselecao();
    Canvas()->selpict(k.figura);
    janela->MostraDadosFigura();
    EXPECT_EQ(janela->MemoText->toPlainText().split('\n'), k.linhas);
    EXPECT_EQ(janela->Image->toolTip(), k.linhas.join('\n'));
    EXPECT_FALSE(janela->MemoText->isHidden());
  }
  // A bus at 0 + j0 has angle 0.
  b1->barra()->state()->settensao(tens(0.0, 0.0));
  Canvas()->limpaselecao();
  Canvas()->selpict(b1->pict());
  janela->MostraDadosFigura();
  EXPECT_TRUE(janela->MemoText->toPlainText().endsWith("Angle  : 0.0000"));
  // Two figures: nothing shown, the memo hidden (a release runs the display).
  Canvas()->selpict(g->pict());
  QTest::mouseRelease(janela->Image, Qt::LeftButton, Qt::ShiftModifier, Pixel(40, 40));
  EXPECT_TRUE(janela->MemoText->isHidden());
  EXPECT_TRUE(janela->Image->toolTip().isEmpty());
}

TEST_F(Diagrama, EditarSemSelecaoAvisaEComSelecaoAbreOEditor)
{
  Abre(janela);
  // The expected answer is set before the action, since the message box is opened inside trigger.
  roteiro().EsperaCaixa(Resposta::Ok, "Nenhum elemento foi selecionado.");
  janela->btnTBEdit->trigger();
  Canvas()->selpict(b1->pict());
  bool aberto = false;
  // The function is handed over before trigger and runs while the modal dialog is open; trigger
  // returns only after the dialog is closed in it. Its ASSERT leaves the lambda alone, so the
  // result is carried out in aberto.
  NoProximoModal([&](QWidget *w) {
    auto *dlg = dynamic_cast<TwPARMPICT *>(w);
    ASSERT_NE(dlg, nullptr);
    aberto = wPARMPICT == dlg && dlg->Figuras == std::vector<PICT *>{b1->pict()};
    dlg->findChild<QPushButton *>("BtnClose")->click();
  });
  janela->btnTBEdit->trigger();
  EXPECT_TRUE(aberto);
  // The global pointer follows the dialog: it pointed at it while open and is null once the editor
  // has gone.
  EXPECT_TRUE(wPARMPICT.isNull());
  EXPECT_EQ(wWINDS.data(), janela.data());
}

TEST_F(Diagrama, BuscaEmModoDiagramaLocalizaAFigura)
{
  Abre(janela);
  SUBEST *buscada = nullptr;
  NoProximoModal([&](QWidget *w) {
    auto *dlg = dynamic_cast<TwLOCALIZ *>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->ModoDiagrama());
    EXPECT_EQ(dlg->windowTitle(), "Localizar Figura na Subestacao (SE TESTE) ....");
    // Read while the dialog is open, and checked after it closes. The next line asks for B2
    // through the same global link, and the window behind the dialog makes the selection.
    buscada = DiagramaLocaliz.Subestacao();
    DiagramaLocaliz.LocalizaFigura(b2->pict());
    dlg->reject();
  });
  janela->btnTBFind->trigger();
  EXPECT_EQ(buscada, se);
  EXPECT_EQ(Selecao(), std::vector<PICT *>{b2->pict()});
  roteiro().EsperaAjuda(71);
  janela->ToolButton1->trigger();
}

TEST_F(Diagrama, SalvaAVistaComoBitmapDe24Bits)
{
  Abre(janela);
  const QString nome = QDir::temp().filePath("diagrama_sem_extensao");
  // A file left by an earlier run would make the test pass without anything being written.
  QFile::remove(nome);
  roteiro().EsperaArquivo(nome);
  janela->btnTBSavePict->trigger();
  ASSERT_EQ(roteiro().Pedidos().size(), 1u);
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.titulo, "Salvar Diagrama Unifilar em Figura (BMP)");
  QFile f(nome);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  ASSERT_GT(b.size(), 30);
  EXPECT_EQ(b.left(2), "BM");
  // In a BMP file the 14-byte file header is followed by the info header, whose bits per pixel are
  // 14 bytes in: 14 + 14 = 28. The size check above keeps the index within the data.
  EXPECT_EQ(static_cast<unsigned char>(b[28]), 24);
  // The name has no extension, so the format is given to the reader.
  const QImage lida(nome, "BMP");
  EXPECT_EQ(lida.size(), janela->Image->size());
  // Removed so that the cancelled save below can be judged by the file not being there.
  f.remove();
  roteiro().EsperaArquivoCancelado();
  janela->btnTBSavePict->trigger();
  EXPECT_FALSE(QFile::exists(nome));
}

TEST_F(Diagrama, FecharOCasoFechaAJanela)
{
  Abre(janela);
  Abre(outra);
  EXPECT_EQ(Canvas()->maxdisplay(), 2);
  // close only marks the window for deletion; sending the deferred deletes carries it out, and the
  // canvas then counts one display less.
  outra->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(outra.isNull());
  EXPECT_EQ(Canvas()->maxdisplay(), 1);
  // The window that remains must still be able to paint after the other has left the shared
  // canvas.
  janela->ImagePaint();
  // Destroying the network destroys its canvas too. The window learns of the loss and marks itself
  // for deletion, so it does not go on pointing at a canvas that is gone.
  rede.see.reset();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(janela.isNull());
}

TEST_F(Diagrama, AcaoDaJanelaPrincipalAbreODesenho)
{
  TwWINDS::Instala();
  ASSERT_TRUE(Paineis.MostraDesenho);
  Paineis.MostraDesenho(se);
  // Paineis is global, so the installed function is removed before the next test.
  Paineis = {};
  // The call returns no window, so it is looked for among the top-level ones. Keeping it in janela
  // also lets TearDown delete it.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *d = qobject_cast<TwWINDS *>(w))
      janela = d;
  ASSERT_FALSE(janela.isNull());
  EXPECT_TRUE(janela->isVisible());
  EXPECT_EQ(janela->Canvas(), se->canvas());
  EXPECT_EQ(janela->size(), QSize(678, 547));
}

TEST_F(Diagrama, LocalizaFiguraSemCentrarLinhaNemOrigem)
{
  // With its anchor at x = 0 the figure is selected but the view is not centred on it, so the
  // limits saved below must not change.
  PICT *origem = Ancorada(0, 300);
  auto *c = static_cast<CARGA *>(se->addshunt(new CARGA("C0", 1, 1), 1));
  c->setpict(origem);
  Abre(janela);
  const float x0 = V()->xmin(), x1 = V()->xmax();
  janela->LocalizaFigura(origem);
  EXPECT_EQ(Selecao(), std::vector<PICT *>{origem});
  EXPECT_FLOAT_EQ(V()->xmin(), x0);
  EXPECT_FLOAT_EQ(V()->xmax(), x1);
  // A picture of another canvas is not selected.
  PICT solta("S", PICT_LIVRE);
  janela->LocalizaFigura(&solta);
  // The load's figure was selected just before, so asking for a picture of another canvas also
  // empties the selection.
  EXPECT_TRUE(Selecao().empty());
}

// ---- The example case ---------------------------------------------------------------------------

class DiagramaExemplo : public testing::Test
{
protected:
  // The libraries are loaded once for all the tests of this class, and before any case, since
  // SetUp loads a case for each test.
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    ASSERT_EQ(loadsee(VZ_SOURCE_DIR "/examples/usina-serra.fdx", rede.see.get(), "KAVEL"), 0);
    rede.see->montatopologia(1);
    // wKAVELMODELS is a global pointer, filled once the case is loaded. TearDown deletes it after
    // the window and sets it to null, so it never outlasts the test.
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
  }
  void TearDown() override
  {
    delete janela.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }
  // The first figure of the substation's drawing owned by a device of that group (not a line).
  PICT *FiguraDe(SUBEST *s, const char *grupo)
  {
    for (int i = 1; i <= s->canvas()->maxpict(); ++i) {
      PICT *p = s->canvas()->pict(i);
      // The kind of owner is compared before the cast, because a picture may belong to something
      // that is not a DEVICE.
      if (std::strcmp(p->ownerkind(), "DEVICE") != 0)
        continue;
      auto *d = static_cast<DEVICE *>(p->owner());
      if (std::strcmp(d->group(), grupo) == 0 && std::strcmp(d->type(), "LT") != 0)
        return p;
    }
    return nullptr;
  }

  RedeAtual rede;
  QPointer<TwWINDS> janela;
};

TEST_F(DiagramaExemplo, DuploCliqueAbreODialogoDoDispositivo)
{
  SUBEST *s = rede.see->area()->buscasubest("UHE SERRA");
  ASSERT_NE(s, nullptr);
  janela = TwWINDS::Abre(s);
  ASSERT_NE(janela, nullptr);
  // Each group is paired with a test on the type of the dialog, as all four dialogs arrive as a
  // plain QWidget pointer.
  const struct {
    const char *grupo;
    std::function<bool(QWidget *)> tipo;
  } casos[] = {
      {"BARMTO", [](QWidget *w) { return dynamic_cast<TwBARMTO *>(w) != nullptr; }},
      {"SHUNT", [](QWidget *w) { return dynamic_cast<TwSHUNT *>(w) != nullptr; }},
      {"SERIE", [](QWidget *w) { return dynamic_cast<TwSERIE *>(w) != nullptr; }},
      {"LOGICO", [](QWidget *w) { return dynamic_cast<TwLOGICO *>(w) != nullptr; }},
  };
  for (const auto &c : casos) {
    PICT *p = FiguraDe(s, c.grupo);
    ASSERT_NE(p, nullptr) << c.grupo;
    s->canvas()->limpaselecao();
    s->canvas()->selpict(p);
    // Starts false for each group, so a double click that opens nothing fails as well.
    bool certo = false;
    NoProximoModal([&](QWidget *w) {
      certo = c.tipo(w);
      static_cast<QDialog *>(w)->reject();
    });
    // The point is the same for all four groups: the double click acts on the selected figure, not
    // on what lies under (5, 5).
    QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(5, 5), janela->Image->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(janela->Image, &duplo);
    EXPECT_TRUE(certo) << c.grupo;
    EXPECT_EQ(s->canvas()->maxsel(), 0) << c.grupo;
  }
  // A closed switch keeps the figure's colour on its outline.
  PICT *chave = FiguraDe(s, "LOGICO");
  EXPECT_EQ(chave->cmmd(1)->cor, chave->cor());
}

TEST_F(DiagramaExemplo, DadosDeChaveTransformadorLinhaEMedidor)
{
  SUBEST *s = rede.see->area()->buscasubest("UHE SERRA");
  ASSERT_NE(s, nullptr);
  janela = TwWINDS::Abre(s);
  // Shows one figure alone and returns the lines of the memo. Splitting an empty text gives one
  // empty line and not an empty list, which is why a meter is compared with {""}.
  auto mostra = [&](PICT *p) {
    s->canvas()->limpaselecao();
    s->canvas()->selpict(p);
    janela->MostraDadosFigura();
    return janela->MemoText->toPlainText().split('\n');
  };
  PICT *chave = FiguraDe(s, "LOGICO");
  auto *dj = static_cast<LOGICO *>(chave->owner());
  EXPECT_EQ(mostra(chave),
            QStringList({"Equip.   : DISJNT", "Nome     : " + QString(dj->name()), "Status   : LIGADO"}));
  // The tool tip pads the first two labels less than the memo does, so it is compared as a text of
  // its own.
  EXPECT_EQ(janela->Image->toolTip(),
            "Equip. : DISJNT\nNome   : " + QString(dj->name()) + "\nStatus   : LIGADO");
  dj->state()->abre(0, 0);
  EXPECT_EQ(mostra(chave).last(), "Status   : DESLIGADO");

  const QStringList tr = mostra(FiguraDe(s, "SERIE"));
  // Type and name, then active and reactive power in both directions, make the six lines.
  ASSERT_EQ(tr.size(), 6);
  EXPECT_EQ(tr[0], "Equip.   : TRANSF");
  EXPECT_TRUE(tr[2].startsWith("Pft(kW)  : "));
  EXPECT_TRUE(tr[5].startsWith("Qtf(kvar): "));

  // A line shows its name alone and leaves the memo as it was; a meter shows nothing.
  PICT *linha = s->lt(1)->pictcontainer(s);
  ASSERT_NE(linha, nullptr);
  // The memo is hidden before the line and shown before the meter, so each check finds the
  // opposite state if the window had touched it.
  janela->MemoText->hide();
  EXPECT_EQ(mostra(linha), QStringList({s->lt(1)->name()}));
  EXPECT_EQ(janela->Image->toolTip(), s->lt(1)->name());
  EXPECT_TRUE(janela->MemoText->isHidden());
  janela->MemoText->show();
  EXPECT_EQ(mostra(s->medidor(1)->pict()), QStringList({""}));
  EXPECT_TRUE(janela->Image->toolTip().isEmpty());
  EXPECT_FALSE(janela->MemoText->isHidden());

  // Double-clicking a line opens nothing and empties the selection.
  s->canvas()->selpict(linha);
  QMouseEvent duplo(QEvent::MouseButtonDblClick, QPointF(5, 5), janela->Image->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, {});
  // No function is waiting for a dialog here, so the call returns only because no modal dialog
  // opens.
  QApplication::sendEvent(janela->Image, &duplo);
  EXPECT_EQ(s->canvas()->maxsel(), 0);
}

TEST_F(DiagramaExemplo, Figura)
{
  SUBEST *s = rede.see->area()->buscasubest("UHE SERRA");
  ASSERT_NE(s, nullptr);
  janela = TwWINDS::Abre(s);
  // A fixed size keeps the picture the same from one run to the next.
  janela->resize(678, 547);
  SalvaFoto(janela, "TwWINDS");
  // The selection is changed on the canvas directly, without a mouse event, so the data and the
  // painting have to be asked for by hand.
  s->canvas()->selpict(FiguraDe(s, "SHUNT"));
  janela->MostraDadosFigura();
  janela->ImagePaint();
  SalvaFoto(janela, "TwWINDS_selecao");
}

} // namespace
