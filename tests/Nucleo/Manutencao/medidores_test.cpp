// The meters page of the substation panel on a case built through the engine: adding each kind
// on its default target (Cancel leaves the case as it was), the refusals, editing from the grid,
// deleting, the filters and SelectMedidor; then the chart of samples a simulation of an example
// case recorded, and the pictures of the dialogs and the docked page.
#include "../janela_fix.h"
#include "Nucleo/Manutencao/Uampr.h"
#include "Nucleo/Manutencao/Uexport.h"
#include "Nucleo/Manutencao/Uvolt.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "apps/linearz/fastsim/fastsim.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "medidores.h"
#include "paginas.h"
#include "roteiro.h"
#include "see/models/grpio.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Fixture for the meters page: each test builds on caso and reads the result back both from the
// grid and from the engine objects, so a row that looks right over a wrong meter still fails.
class PaginaDeMedidores : public PaginaDoPainel<PgMedidores>
{
protected:
  // The rows, visible and hidden cells.
  QStringList Linhas() const { return PaginaDoPainel::Linhas(6); }
  // Runs the add item: the dialog it opens ends with OK or Cancel.
  void Adiciona(const char *item, bool ok, const char *janela)
  {
    // The handler is set before the trigger because the trigger does not return until the dialog
    // closes. It captures by value since it runs later, from the event loop.
    NoProximoModal([=](QWidget *w) {
      EXPECT_EQ(w->objectName(), janela) << item;
      auto *m = static_cast<TwMEDIDOR *>(w);
      EXPECT_TRUE(m->windowTitle().startsWith("Adicionando Medidor (")) << item;
      (ok ? m->BitBtnDeviceOK : m->BitBtnDeviceCancelar)->click();
    });
    Acao(item)->trigger();
  }
  // Runs the command and fails when it opens a modal window (which is closed).
  static void SemDialogo(const std::function<void()> &comando)
  {
    // The zero timer fires at the first turn of an event loop: inside the modal window's own loop
    // if comando opens one, otherwise in the processEvents below.
    QTimer::singleShot(0, qApp, [] {
      if (QWidget *w = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "opened " << w->objectName().toStdString();
        w->close();
      }
    });
    comando();
    // Lets the timer fire here when no window opened; left pending, it would close the next dialog
    // some later step opens on purpose.
    QCoreApplication::processEvents();
  }
  // Meters are numbered from 1, so the count is also the number of the last one added.
  MEDIDOR *Ultimo(SUBEST *s) const { return s->medidor(s->maxmedidor()); }
  // Gives null when the first input is not tied to a device, so use it only on meters placed on
  // one.
  static INPDEVC *EntradaDevice(MEDIDOR *m) { return dynamic_cast<INPDEVC *>(m->model()->entradas[1]); }

  // Must stay declared before se, which is initialised from it.
  CasoMedidores caso;
  SUBEST *se = caso.se;
};

} // namespace

// Runs each add item twice, first cancelled and then accepted, so every kind is tried on a page
// that already holds the meters of the earlier turns.
TEST_F(PaginaDeMedidores, AdicionaCadaTipoNoAlvoPadrao)
{
  // The substation gets a company so that the owner check in the loop has something to find: new
  // meters take the owner of their substation.
  auto *emp = SistemaAtual->addempresa(new EMPRESA(1, "EMP"));
  emp->addcontainer(se, nullptr);
  // Gives the load an output to export; the signal meter added last must pick this name by
  // default.
  caso.Dinamico(caso.carga, {"Pc"});
  painel->MostraSubestacao(se);
  // A page without meters still has one row of six blank cells, hence five bars and not an empty
  // list.
  EXPECT_EQ(Linhas(), QStringList({"|||||"}));
  EXPECT_FALSE(Acao("AdicionarSTAT")->isEnabled());

  struct Caso
  {
    // In linha the fifth cell is the meter's number, which runs from 1 to 7 because the accepted
    // meters pile up in the order of this table.
    const char *item, *janela, *linha;
  } casos[] = {
      {"AdicionarVOLT", "wVOLT", "VOLT|Novo Medidor VOLT|Sim|1|1|1"},
      {"AdicionarFREQ", "wVOLT", "FREQ|Novo Medidor FREQ|Sim|1|2|1"},
      {"AdicionarMVA", "wAMPR", "MVA|Novo Medidor MVA|Sim|C1|3|1"},
      {"AdicionarMW", "wAMPR", "MW|Novo Medidor MW|Sim|C1|4|1"},
      {"AdicionarMVAR", "wAMPR", "MVAR|Novo Medidor MVAR|Sim|C1|5|1"},
      {"AdicionarAMPR", "wAMPR", "AMPR|Novo Medidor AMPR|Sim|C1|6|1"},
      {"AdicionarEXPORT", "wEXPORT", "EXPORT|Novo Medidor de Sinal|Sim|C1|7|1"},
  };
  for (const Caso &c : casos) {
    // Taken anew on each turn, since the previous turn's accepted meter is already part of the
    // case.
    const std::string antes = caso.Arquivo();
    Adiciona(c.item, false, c.janela);
    EXPECT_EQ(caso.Arquivo(), antes) << c.item;
    Adiciona(c.item, true, c.janela);
    MEDIDOR *m = Ultimo(se);
    EXPECT_EQ(Linhas().last(), c.linha);
    // Grid rows count from 0 and meters from 1: after the seventh is added, the selection must be
    // on row 6.
    EXPECT_EQ(Grade()->Linha(), Grade()->rowCount() - 1) << c.item;
    EXPECT_EQ(m->cls(), 0.01) << c.item;
    EXPECT_EQ(m->amostras.capacidade(), 512) << c.item;
    EXPECT_EQ(m->owner(), emp) << c.item;
  }
  // Fourteen dialogs were opened and seven accepted, so a count above 7 means that a cancelled
  // meter stayed behind.
  EXPECT_EQ(se->maxmedidor(), 7);
  EXPECT_TRUE(se->medidor(1)->medeno(se->buscano(1)));
  EXPECT_STREQ(dynamic_cast<iMODEL *>(Ultimo(se)->model()->entradas[1])->var()->name(), "Pc");
}

TEST_F(PaginaDeMedidores, AlvoPadraoDosMedidoresDePotencia)
{
  // A transformer listed before the load takes the meter, at terminal 1.
  SUBEST *s3 = caso.rede.subest(caso.rede.raiz(), 3, "SE3");
  caso.rede.barra(s3, 1);
  caso.rede.barra(s3, 2);
  // The ends are given as 2 then 1, so terminal 1 lies on bus bar 2; the expected terminal does
  // not follow from the lowest bus bar.
  DEVICE *t = s3->addserie(new TRANSF("T3", 0, 13.8, 13.8, 1), 2, 1);
  s3->addshunt(new CARGA("C3", 0, 1), 1);
  SistemaAtual->montatopologia(1);
  struct Caso
  {
    SUBEST *s;
    DEVICE *device;
    int terminal;
  } casos[] = {{se, caso.carga, 1}, {s3, t, 1}, {caso.se2, caso.lt, 1}};
  // In SE1 the load was added before the transformer and generator and takes the meter. SE2 has no
  // device of its own, so the end of line L1 is used.
  for (const Caso &c : casos) {
    painel->MostraSubestacao(c.s);
    Adiciona("AdicionarMW", true, "wAMPR");
    INPDEVC *e = EntradaDevice(Ultimo(c.s));
    EXPECT_EQ(e->device(), c.device) << c.s->name();
    EXPECT_EQ(e->terminal(), c.terminal) << c.s->name();
  }
  // The line's end in SE1 is its terminal 2.
  SUBEST *s4 = caso.rede.subest(caso.rede.raiz(), 4, "SE4");
  caso.rede.barra(s4, 1);
  // SE4 is the second substation in both calls, so its end is terminal 2 whichever of the two
  // lines takes the meter.
  caso.rede.raiz()->addlt(new LT("L4", 0, 1), se, 5, s4, 1);
  caso.rede.raiz()->addlt(new LT("L5", 0, 1), caso.se2, 3, s4, 1);
  SistemaAtual->montatopologia(1);
  painel->MostraSubestacao(s4);
  Adiciona("AdicionarMVA", true, "wAMPR");
  EXPECT_EQ(EntradaDevice(Ultimo(s4))->terminal(), 2);
}

// Each substation gets one step further than the last: no bus bar, a bus bar without devices, a
// device without signals, and a relay whose breaker offers none either. The error number tells
// which step stopped the add.
TEST_F(PaginaDeMedidores, NadaParaMedir)
{
  SUBEST *vazia = caso.rede.subest(caso.rede.raiz(), 8, "VAZIA");
  SUBEST *so = caso.rede.subest(caso.rede.raiz(), 9, "SO PONTO");
  caso.rede.barra(so, 1);
  SUBEST *semSinal = caso.rede.subest(caso.rede.raiz(), 10, "SEM SINAL");
  caso.rede.barra(semSinal, 1);
  semSinal->addshunt(new CARGA("C", 0, 1), 1);
  SUBEST *releSub = caso.rede.subest(caso.rede.raiz(), 11, "RELE SUB");
  caso.rede.barra(releSub, 1);
  caso.rede.barra(releSub, 2);
  DEVICE *dj = releSub->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2);
  RELE *r = releSub->addrele(new RL50("R"), dj);
  // Its outputs only in sub-groups: the search does not look there for a relay.
  for (int i = r->model()->maxblc(); i >= 1; --i)
    if (r->model()->blc(i)->nout() > 0)
      r->model()->delblc(r->model()->blc(i));
  SistemaAtual->montatopologia(1);

  struct Caso
  {
    SUBEST *s;
    const char *item;
    int erro;
  } casos[] = {
      {vazia, "AdicionarVOLT", 1617}, {vazia, "AdicionarFREQ", 1617},   {so, "AdicionarMVA", 1444},
      {so, "AdicionarAMPR", 1444},    {so, "AdicionarEXPORT", 1446},    {semSinal, "AdicionarEXPORT", 1447},
      {releSub, "AdicionarEXPORT", 1447},
  };
  for (const Caso &c : casos) {
    painel->MostraSubestacao(c.s);
    // The expected box is queued before the command that raises it; SemDialogo then checks that no
    // meter dialog follows the refusal.
    roteiro().EsperaCaixa(Resposta::Ok, Texto(c.erro));
    SemDialogo([&] { Acao(c.item)->trigger(); });
    EXPECT_EQ(c.s->maxmedidor(), 0) << c.item;
  }
}

TEST_F(PaginaDeMedidores, EditaPelaGrade)
{
  caso.Dinamico(caso.ger, {"w"});
  // The load takes the very text the grid shows for a meter without a target. Rows 1 and 3 then
  // read alike in the fourth cell, yet row 1 must open and row 3 must not, so the page cannot
  // decide by that text.
  caso.carga->setname("Sem Equipamento");
  se->addmedidorno(new VOLT("V1", 1, 0), 2);
  se->addmedidordevice(new MW("P1"), caso.carga, 0);
  se->addmedidordevice(new EXPORT("S1", "w"), caso.ger, 1);
  se->addmedidor(new VOLT("SOLTO", 1, 0));
  painel->MostraSubestacao(se);
  EXPECT_EQ(Linhas(), QStringList({"VOLT|V1|Não|2|1|1", "MW|P1|Não|Sem Equipamento|2|1", "EXPORT|S1|Não|G1|3|1",
                                   "VOLT|SOLTO|Não|Sem Equipamento|4|0"}));
  struct Caso
  {
    int linha;
    const char *janela;
  } casos[] = {{0, "wVOLT"}, {1, "wAMPR"}, {2, "wEXPORT"}};
  for (const Caso &c : casos) {
    // Emitting the signal by hand does not move the current row as a real double click would, so
    // the row is selected first.
    Grade()->SelecionaLinha(c.linha);
    NoProximoModal([&](QWidget *w) {
      EXPECT_EQ(w->objectName(), c.janela);
      EXPECT_TRUE(w->windowTitle().startsWith("Editando Medidor ("));
      auto *m = static_cast<TwMEDIDOR *>(w);
      // The added letter shows that the row is written again after OK: V1 becomes V1x in the name
      // cell.
      m->EditNome->setText(m->EditNome->text() + "x");
      m->BitBtnDeviceOK->click();
    });
    emit Grade()->cellDoubleClicked(c.linha, 0);
    EXPECT_EQ(Grade()->Linha(), c.linha);
    EXPECT_TRUE(Grade()->Celula(c.linha, 1).endsWith("x"));
  }
  // A meter that reads nothing does not open.
  Grade()->SelecionaLinha(3);
  SemDialogo([&] { emit Grade()->cellDoubleClicked(3, 0); });
}

TEST_F(PaginaDeMedidores, ExcluiFiltraESeleciona)
{
  caso.Dinamico(caso.ger, {"w"});
  MEDIDOR *v = se->addmedidorno(new VOLT("V1", 1, 0), 2);
  MEDIDOR *p = se->addmedidordevice(new MW("P1"), caso.carga, 0);
  MEDIDOR *s = se->addmedidordevice(new EXPORT("S1", "w"), caso.ger, 1);
  painel->MostraSubestacao(se);

  painel->SelectMedidor(s);
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgMedidores);
  // S1 is the third meter, thus row 2 counting from 0; the call must also bring the meters page to
  // the front.
  EXPECT_EQ(Grade()->Linha(), 2);

  // Each kind hides with its item.
  Acao("ExibirEXPORT")->trigger();
  EXPECT_EQ(Grade()->rowCount(), 2);
  // Puts the selection on a known row, so that the next call, for a meter with no row, can be seen
  // to change nothing.
  painel->SelectMedidor(v);
  painel->SelectMedidor(s);  // hidden: the selection stays
  EXPECT_EQ(Grade()->Linha(), 0);
  for (const char *filtro : {"ExibirVOLT", "ExibirMW"})
    Acao(filtro)->trigger();
  EXPECT_EQ(Linhas(), QStringList({"|||||"}));
  for (const char *filtro : {"ExibirVOLT", "ExibirMW", "ExibirEXPORT"})
    Acao(filtro)->trigger();
  // The items toggle, so a second trigger of each brings all three rows back.
  EXPECT_EQ(Grade()->rowCount(), 3);
  EXPECT_FALSE(Acao("ExibirSTAT")->isEnabled());
  EXPECT_FALSE(Acao("pmnuMedidorSearch")->isVisible());

  // No keeps it; Yes deletes it and the islands forget it.
  painel->SelectMedidor(p);
  roteiro().EsperaCaixa(Resposta::Nao, Texto(1449));
  painel->Quadro(PgMedidores).Excluir->click();
  EXPECT_EQ(se->maxmedidor(), 3);
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1449));
  // Set to true beforehand so that the deletion can be seen to mark the case as unsaved.
  CasoGravado = true;
  painel->Quadro(PgMedidores).Excluir->click();
  EXPECT_FALSE(CasoGravado);
  ASSERT_EQ(se->maxmedidor(), 2);
  // The numbers close up after a deletion: S1 goes from 3 to 2.
  EXPECT_EQ(Linhas(), QStringList({"VOLT|V1|Não|2|1|1", "EXPORT|S1|Não|G1|2|1"}));
  EXPECT_TRUE(se->topologia());
  // p may no longer point to a live meter here; it is only compared as an address and must not be
  // dereferenced.
  for (int i = 1; i <= SistemaAtual->maxilha(); ++i)
    for (int k = 1; k <= SistemaAtual->ilha(i)->maxmedidor(); ++k)
      EXPECT_NE(SistemaAtual->ilha(i)->medidor(k), p);
}

// The samples a few steps of a simulation of the example case recorded, plotted against their
// times; a meter holding more samples than there are times plots as many as there are times.
TEST_F(PaginaDeMedidores, GraficoDeUmaSimulacao)
{
  RedeAtual exemplo;
  openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  ASSERT_EQ(loadsee(VZ_SOURCE_DIR "/examples/maquina-barra-infinita.fdx", exemplo.see.get(), "KAVEL"), 0);
  SEE &see = *exemplo.see;
  see.montatopologia(1);
  see.ativadata("LFLOW");
  {
    // The inner block ends the load flow object's life before the dynamic data is made active.
    LFLOWgen lf(&see, 2);
    lf.setparam(1, 1e-6);
    lf.setparam(2, 30);
    ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  }
  SUBEST *usina = see.area()->buscasubest("USINA");
  ASSERT_NE(usina, nullptr);
  MEDIDOR *v = usina->buscamedidor("V-USINA");
  ASSERT_NE(v, nullptr);
  // Recording is switched on before the first step, so that each registra call below stores a
  // sample of this meter.
  v->setregistro(1);
  see.ativadata("DYNAMIC");
  // The times are shared by the whole program; leftovers from another test would pair these
  // samples with the wrong times.
  TemposRegistrados.clear();
  {
    FASTSIM f(&see, 2);
    f.setreferencia(0);
    // Six steps, at 0 to 0.05. Each adds one sample and one time, which keeps equal positions in
    // the two lists together.
    for (int k = 0; k <= 5; ++k) {
      ASSERT_EQ(f.passo(nullptr, k * 0.01), 0) << k;
      f.registra();
      TemposRegistrados.add(k * 0.01);
    }
  }
  ASSERT_EQ(v->amostras.n, 6);
  TwVOLT dlg(nullptr, 0, v);
  auto *serie = static_cast<QLineSeries *>(dlg.Chart->chart()->series().value(0));
  ASSERT_NE(serie, nullptr);
  ASSERT_EQ(serie->count(), 6);
  for (int i = 0; i < 6; ++i) {
    // Chart points count from 0 and the recorded lists from 1: point 5 must hold time 6, which is
    // 0.05.
    EXPECT_DOUBLE_EQ(serie->at(i).x(), TemposRegistrados[i + 1]);
    EXPECT_DOUBLE_EQ(serie->at(i).y(), v->amostras[i + 1]);
    EXPECT_NEAR(serie->at(i).y(), 1.0, 0.2);
  }
  // Zooms first, so that the double click has a zoom to undo. The click goes to the viewport
  // because that is the widget that receives a chart view's mouse events.
  dlg.Chart->chart()->zoomIn();
  QTest::mouseDClick(dlg.Chart->viewport(), Qt::LeftButton);
  EXPECT_FALSE(dlg.Chart->chart()->isZoomed());

  // A seventh sample with no time of its own.
  v->amostras.add(2.0);
  TwVOLT mais(nullptr, 0, v);
  EXPECT_EQ(static_cast<QLineSeries *>(mais.Chart->chart()->series().value(0))->count(), 6);
  TemposRegistrados.clear();
}

namespace {

// Puts the panel in a visible main window with an example case open, since the pictures need the
// real layout and the tree selection.
class MedidoresNaJanela : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    janela_ = std::make_unique<TwINTERF>();
    subs_ = std::make_unique<TwSUBS>(janela_->tvwSee);
    subs_->Instala();
    janela_->setWindowState(Qt::WindowNoState);
    janela_->resize(870, 560);
    janela_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
    ASSERT_TRUE(janela_->AbrirCaso(QString(VZ_SOURCE_DIR) + "/examples/duas-areas.fdx"));
    QCoreApplication::processEvents();
  }
  void TearDown() override
  {
    JanelaPrincipal::TearDown();
    subs_.reset();
    // Empties the shared list that the picture test fills, so the next test starts without times.
    TemposRegistrados.clear();
  }
  SUBEST *Subestacao(const char *nome) const { return SistemaAtual->area()->buscasubest(nome); }

  std::unique_ptr<TwSUBS> subs_;
};

} // namespace

TEST_F(MedidoresNaJanela, Imagens)
{
  SUBEST *centro = Subestacao("CENTRO-138");
  SUBEST *usina = Subestacao("USINA-13");
  ASSERT_TRUE(centro && usina);
  MEDIDOR *v = centro->buscamedidor("V-CENTRO-13");
  ASSERT_NE(v, nullptr);
  v->setregistro(1);
  // Makes 301 samples over times 0 to 3 of a decaying swing around 1.0: the first is 1.0 - 0.08 =
  // 0.92, and near i = 31 the cosine is about -1, giving about 1.06.
  for (int i = 0; i <= 300; ++i) {
    TemposRegistrados.add(i * 0.01);
    v->amostras.add(1.0 - 0.08 * std::exp(-i * 0.01) * std::cos(i * 0.1));
  }
  MEDIDOR *a = centro->addmedidordevice(new AMPR("I-CR3", 1, 0), centro->buscadevice("CR3"), 0);
  DEVICE *ug = usina->buscadevice("UG1");
  ASSERT_NE(ug, nullptr);
  QString sinal;
  {
    // The signal's name is kept in a QString outside the block, so it outlives the model it was
    // read from.
    ModeloDeSinais m(ug);
    sinal = PrimeiroSinal(m.modelo, true);
  }
  ASSERT_FALSE(sinal.isEmpty());
  MEDIDOR *s = usina->addmedidordevice(new EXPORT("S-UG1", sinal.toUtf8().constData()), ug, 1);
  // The topology is built again so that it takes in the two meters just added.
  SistemaAtual->montatopologia(1);

  auto *no = janela_->tvwSee->findItems("CENTRO-138", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(no, nullptr);
  janela_->tvwSee->expandAll();
  // Selecting the tree item makes the panel show this substation, which must happen before one of
  // its meters is selected.
  janela_->tvwSee->setCurrentItem(no);
  subs_->SelectMedidor(a);
  // The example's own voltage meter and the current meter added above.
  EXPECT_EQ(subs_->Quadro(PgMedidores).Grade->rowCount(), 2);
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-medidores");

  TwVOLT volt(janela_.get(), 0, v);
  SalvaFoto(&volt, "TwVOLT");
  volt.close();
  TwAMPR ampr(janela_.get(), 0, a);
  SalvaFoto(&ampr, "TwAMPR");
  ampr.close();
  TwEXPORT exportar(janela_.get(), 0, s);
  EXPECT_TRUE(exportar.BitBtnDeviceOK->isEnabled());
  SalvaFoto(&exportar, "TwEXPORT");
  exportar.close();
}
