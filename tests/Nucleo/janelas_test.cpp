// The small shared windows, the icon indexes and the chart snapshot; pictures of the windows go to
// imagens/ in the test folder of the build.
#include "Nucleo/Plataforma/Grafico.h"
#include "Nucleo/UFramePopupButton.h"
#include "Nucleo/UframeLoad.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Ulogo.h"
#include "Nucleo/Umsg.h"
#include "Nucleo/Uperf.h"
#include "Nucleo/Usobre.h"
#include "rede.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Both cells of the row must have been filled, because QTableWidget::item returns null for a cell
// that was never set.
QStringList Linha(QTableWidget *t, int i)
{
  return {t->item(i, 0)->text(), t->item(i, 1)->text()};
}

} // namespace

TEST(TwPERF, RelatorioSubstituiOAnterior)
{
  TwPERF perf;
  auto *lista = perf.findChild<QTableWidget *>("lstViewPerf");
  ASSERT_NE(lista, nullptr);
  // Queued before exec, which blocks until the button is clicked. The value 1 that exec returns is
  // QDialog::Accepted.
  NoProximoModal([](QWidget *w) {
    EXPECT_EQ(w->objectName(), "wPERF");
    w->findChild<QPushButton *>("ButtonOk")->click();
  });
  EXPECT_EQ(perf.exec(), 1);
  EXPECT_EQ(perf.windowTitle(), "Relatório de Desempenho do Algoritmo de ???");
  EXPECT_EQ(lista->rowCount(), 0);

  // This first report exists to be replaced: after the second Inicia its row is gone, which leaves
  // three rows and not four.
  perf.Inicia("Curto-Circuito");
  perf.Adiciona("+ A", 1);
  perf.Inicia(QString::fromUtf8("Simulacao Simultânea"));
  // Times are shown with three decimals, so 0.0004 becomes 0.000, 12.3456 becomes 12.346 and
  // 1234.5 becomes 1234.500.
  perf.Adiciona("+ Tempo de montagem da matriz Jacobiana", 0.0004);
  perf.Adiciona("    Tempo de solução dos modelos shunt", 12.3456);
  perf.Adiciona("= Tempo de execução total da simulacão", 1234.5);
  EXPECT_EQ(perf.NumeroLinhas(), 3);
  perf.resize(380, 373);
  SalvaFoto(&perf, "TwPERF");
  EXPECT_EQ(perf.windowTitle(), QString::fromUtf8("Relatório de Desempenho do Algoritmo de Simulacao Simultânea"));
  ASSERT_EQ(lista->rowCount(), 3);
  EXPECT_EQ(Linha(lista, 0), QStringList({"+ Tempo de montagem da matriz Jacobiana", "0.000"}));
  EXPECT_EQ(Linha(lista, 1)[1], "12.346");
  // The leading blanks, which indent the line in the report, survive in the cell.
  EXPECT_EQ(Linha(lista, 1)[0], QString::fromUtf8("    Tempo de solução dos modelos shunt"));
  EXPECT_EQ(Linha(lista, 2)[1], "1234.500");
  // The alignment value may hold vertical flags as well, so it is masked before the comparison.
  EXPECT_EQ(lista->item(0, 1)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
}

TEST(TwMSG, BarraEPosicaoDoTexto)
{
  TwMSG msg;
  auto *lbl = msg.findChild<QLabel *>("lblMSG");
  auto *barra = msg.findChild<QProgressBar *>("pbrMSG");
  ASSERT_TRUE(lbl && barra);
  // A position of -1 means no progress is shown: the bar is hidden. From 0 upwards the bar
  // appears, with the last argument as its maximum.
  msg.Mensagem(QString::fromUtf8("Ativando modelos dinâmicos ..."), -1, 100);
  EXPECT_TRUE(msg.isVisible());
  EXPECT_FALSE(barra->isVisible());
  EXPECT_EQ(msg.windowTitle(), "Aguarde");
  // Alone, the text sits in the middle of the window.
  EXPECT_NEAR(lbl->geometry().center().y(), msg.height() / 2, 3);
  // Kept for comparison, since the text has to move up once the bar needs room below it.
  int topoSozinho = lbl->y();

  msg.Mensagem("Calculando ...", 0, 50);
  EXPECT_TRUE(barra->isVisible());
  EXPECT_EQ(barra->value(), 0);
  EXPECT_EQ(barra->maximum(), 50);
  EXPECT_LT(lbl->y(), topoSozinho);
  EXPECT_LT(lbl->geometry().bottom(), barra->y());
  msg.Mensagem("Calculando ...", 30, 50);
  EXPECT_EQ(barra->value(), 30);
  SalvaFoto(&msg, "TwMSG");
  msg.close();
  EXPECT_FALSE(msg.isVisible());
  // The same window is used again after being closed, this time without a position, for the second
  // picture.
  msg.Mensagem(QString::fromUtf8("Ativando modelos estáticos ..."), -1, 100);
  SalvaFoto(&msg, "TwMSG_sem_barra");
  EXPECT_EQ(lbl->text(), QString::fromUtf8("Ativando modelos estáticos ..."));
}

TEST(TframeLoad, SequenciaDeQuadros)
{
  TframeLoad f;
  f.Finaliza();  // never started: stays idle
  EXPECT_EQ(f.Quadro(), 0);
  EXPECT_FALSE(f.Animando());
  f.Inicia();
  EXPECT_TRUE(f.Animando());
  // Inicia shows picture 1 at once, without waiting for a tick, so the list starts with a value
  // taken before the loop.
  std::vector<int> vistos{f.Quadro()};
  for (int i = 0; i < 7; ++i) {
    // The timer's handler is called directly, so the sequence does not depend on real time or on
    // an event loop.
    f.TimerProgressoTimer();
    vistos.push_back(f.Quadro());
  }
  // Seven ticks after picture 1 give 2 to 6, then 1 and 2. The cycle wraps from 6 to 1, and
  // picture 0 is kept for the idle state.
  EXPECT_EQ(vistos, (std::vector<int>{1, 2, 3, 4, 5, 6, 1, 2}));
  f.Limpa();  // idle picture, the timer goes on
  EXPECT_EQ(f.Quadro(), 0);
  EXPECT_TRUE(f.Animando());
  f.Finaliza();
  EXPECT_EQ(f.Quadro(), 0);
  EXPECT_FALSE(f.Animando());
}

TEST(TwICONS, Indices)
{
  RedeAtual rede;
  TwICONS icons;
  // With 81 entries the last valid index is 80. An index without a picture still has its entry,
  // which holds a null icon.
  EXPECT_EQ(icons.IconsSEE.size(), 81);
  EXPECT_FALSE(icons.IconsSEE[9].isNull());
  EXPECT_TRUE(icons.IconsSEE[80].isNull());  // not in the resource file: no picture

  SUBEST *s = rede.subest(rede.raiz(), 1, "S");
  BARMTO *b = rede.barra(s, 1, 3);
  NO *n = s->grafo()->criano(2);
  s->grafo()->criano(3);
  EXPECT_EQ(TwICONS::IndicePonto(b), 9);
  EXPECT_EQ(TwICONS::IndicePonto(n), 10);
  // A bar gets the same index whether it is asked for as a point of the network or as a device.
  EXPECT_EQ(TwICONS::IndiceDispositivo(b), 9);

  // The breaker is cast back from what addlogico returns, because its state is changed below.
  auto *dj = static_cast<DISJNT *>(s->addlogico(new DISJNT("DJ", 1, 1, 3), 1, 2));
  EXPECT_EQ(TwICONS::IndiceDispositivo(dj), 24);
  // The picture follows the state: a single open phase is enough to change the index from 24 to
  // 23.
  dj->state()->abre(2, 0);  // two phases closed, one open
  EXPECT_EQ(TwICONS::IndiceDispositivo(dj), 23);
  EXPECT_EQ(TwICONS::IndiceDispositivo(s->addlogico(new SECCND("SC", 1, 1, 1), 1, 3)), 26);

  // LT is matched by its exact type: a plain LT gives 7, while a class derived from it gives -1.
  struct Derivada : LT
  {
    Derivada() : LT("D", 1, 1) {}
  } derivada;
  LT lt("L", 1, 1);
  EXPECT_EQ(TwICONS::IndiceDispositivo(&lt), 7);
  EXPECT_EQ(TwICONS::IndiceDispositivo(&derivada), -1);
  GERADOR g("G", 0, 1);
  EXPECT_EQ(TwICONS::IndiceDispositivo(&g), 12);
  // Unlike LT, RELE also covers the classes derived from it, so this local type gets the relay
  // index.
  struct Rele : RELE
  {
    Rele() : RELE("R", 1, 1) {}
  } rele;
  EXPECT_EQ(TwICONS::IndiceDispositivo(&rele), 31);  // derived from RELE
  VOLT medidor("V", 1, 0);
  EXPECT_EQ(TwICONS::IndiceDispositivo(&medidor), 30);
  RTU rtu("U");
  SCADA scada("SC");
  EXPECT_EQ(TwICONS::IndiceDispositivo(&rtu), 32);
  EXPECT_EQ(TwICONS::IndiceDispositivo(&scada), 6);  // derives from RTU, keeps its own picture

  // The two lookups are separate: a feeder has an index as a device but none as a container. As
  // containers, the substation gives 8 and the root 3, while a null pointer gives -1.
  ALIMTDR alimentador("AL", 0, 1);
  EXPECT_EQ(TwICONS::IndiceDispositivo(&alimentador), 16);
  EXPECT_EQ(TwICONS::IndiceContainer(&alimentador), -1);
  EXPECT_EQ(TwICONS::IndiceContainer(s), 8);
  EXPECT_EQ(TwICONS::IndiceContainer(rede.raiz()), 3);
  EXPECT_EQ(TwICONS::IndiceContainer(nullptr), -1);
}

TEST(TFramePopupButton, SemMenuNadaAcontece)
{
  QWidget janela;
  // The parent window owns the frame and deletes it, so the test does not.
  auto *f = new TFramePopupButton(&janela);
  janela.show();
  EXPECT_FALSE(f->BitBtnPopUp->isVisible());
  EXPECT_EQ(f->ButtonPopUp->text(), "---");
  f->ButtonPopUp->click();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  QMenu menu;
  menu.addAction("Adicionar Elemento");
  f->SetPopupMenu(&menu);
  // The click returns while the menu is still open, so its visibility and position can be checked
  // right after it.
  f->ButtonPopUp->click();
  EXPECT_TRUE(menu.isVisible());
  // The menu should open at the button's top right corner. The button's coordinates are relative
  // to the frame, hence the frame's mapToGlobal, and one pixel of difference is tolerated.
  QPoint esperado = f->mapToGlobal(QPoint(f->ButtonPopUp->x() + f->ButtonPopUp->width(), f->ButtonPopUp->y()));
  EXPECT_LE((menu.pos() - esperado).manhattanLength(), 1);
  menu.close();
}

TEST(TwSOBRE, TituloEFoto)
{
  // The name must be set before the window is built, as the title label is already checked right
  // after construction.
  QApplication::setApplicationDisplayName("Veltrazon v4.4");
  TwSOBRE sobre;
  EXPECT_EQ(sobre.lblAppTitle->text(), "Veltrazon v4.4");
  EXPECT_TRUE(sobre.lblAppBuildDate->text().isEmpty());
  SalvaFoto(&sobre, "TwSOBRE");
  // Escape ends this window with 1, whereas a plain QDialog would be rejected with 0.
  QTest::keyClick(&sobre, Qt::Key_Escape);
  EXPECT_EQ(sobre.result(), 1);
  // The display name belongs to the whole application, so it is emptied again for the tests that
  // follow.
  QApplication::setApplicationDisplayName(QString());
}

TEST(TwLOGO, Foto)
{
  TwLOGO logo;
  EXPECT_EQ(logo.size(), QSize(656, 426));
  SalvaFoto(&logo, "TwLOGO");
  // A null pixmap has width 0 and would pass the width check below, so it is ruled out first.
  ASSERT_NE(logo.Logo->pixmap().isNull(), true);
  EXPECT_LE(logo.Logo->pixmap().width(), logo.PanelMain->width());
}

TEST(Grafico, InstantaneoDeDoisEixos)
{
  QChart grafico;
  auto *x = new QValueAxis;
  x->setTitleText("s");
  auto *esq = new QValueAxis;
  esq->setTitleText("[pu]");
  auto *dir = new QValueAxis;
  dir->setTitleText("[MW]");
  // From here on the chart owns the axes, as it will own the series. Both must be in the chart
  // before attachAxis can join them.
  grafico.addAxis(x, Qt::AlignBottom);
  grafico.addAxis(esq, Qt::AlignLeft);
  grafico.addAxis(dir, Qt::AlignRight);
  auto *v = new QLineSeries;
  v->setName("V1");
  *v << QPointF(0, 1) << QPointF(0.5, 0.98) << QPointF(1, 1.01);
  auto *p = new QLineSeries;
  // This series gets an object name but no title, so the snapshot must leave the title empty and
  // carry the name separately.
  p->setObjectName("P_G1");
  *p << QPointF(0, 50) << QPointF(0.5, 51);
  grafico.addSeries(v);
  grafico.addSeries(p);
  v->attachAxis(x);
  v->attachAxis(esq);
  p->attachAxis(x);
  p->attachAxis(dir);

  // The snapshot tells left from right by the vertical axis to which each series is attached: V1
  // goes left and P_G1 right.
  GraficoInstantaneo g = InstantaneoGrafico(&grafico);
  EXPECT_EQ(g.tituloX, "s");
  EXPECT_EQ(g.tituloEsquerdo, "[pu]");
  EXPECT_EQ(g.tituloDireito, "[MW]");
  ASSERT_EQ(g.series.size(), 2u);
  EXPECT_EQ(g.series[0].titulo, "V1");
  EXPECT_TRUE(g.series[0].esquerda);
  EXPECT_EQ(g.series[0].x, (std::vector<double>{0, 0.5, 1}));
  EXPECT_EQ(g.series[0].y, (std::vector<double>{1, 0.98, 1.01}));
  EXPECT_TRUE(g.series[1].titulo.isEmpty());
  EXPECT_EQ(g.series[1].nome, "P_G1");
  EXPECT_FALSE(g.series[1].esquerda);
  EXPECT_EQ(g.series[1].y.size(), 2u);
  // A null chart is accepted and gives a snapshot without series.
  EXPECT_TRUE(InstantaneoGrafico(nullptr).series.empty());
}
