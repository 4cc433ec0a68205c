// The single simulation of the protection study on the generator-protection example: the event
// buttons, a run with real workers (load flow, then the dynamic run), the live relay list and
// symbols, the monitoring charts and the results panel.
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_diagrama.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_monitor.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_resultado.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprompt.h"
#include "Nucleo/Usee.h"
#include "roteiro.h"
#include "tests/Nucleo/rede.h"

#include "apps/eventscc.h"
#include "apps/events.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "utils/global.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace {

// Loads the example network, finds generator UG-1 and hands the tests a window on it. Network,
// event list, simulated time and run records are globals shared with the application, so Abre sets
// them up afresh and TearDown clears them. A test makes its window first, then adds faults and
// meters, then calls Roda.
class Simulacao : public ::testing::Test, protected RedeAtual
{
protected:
  // GoogleTest does not run the test body when SetUp ends in a skip or a fatal failure, so tests
  // on this fixture can use ug without checking it.
  void SetUp() override { Abre(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx"); }
  void Abre(const QString &caso)
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      GTEST_SKIP() << "model library missing";
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
    see.reset(new SEE("Teste"));
    SistemaAtual = see.get();
    ASSERT_EQ(loadsee(caso.toLocal8Bit().constData(), see.get(), "KAVEL"), 0);
    see->montatopologia(1);
    // EventosAtuais is a global that may still hold a list, so the old one is deleted before the
    // pointer is overwritten. Deleting a null pointer does nothing.
    delete EventosAtuais;
    // Time and records go back to the start together; left over from an earlier run, they would
    // mix into the counts the results tests compare with TemposRegistrados.n.
    temposimulacao = 0;
    LimpaRegistrosSimulacao();
    EventosAtuais = new EVENTS;
    for (SHUNT *g : Geradores())
      if (QString(g->name()) == "UG-1")
        ug = g;
    // With no generator named UG-1 the pointer stays null, and the window must not be built on it.
    ASSERT_NE(ug, nullptr);
  }
  // Runs after the test's local window is destroyed and before the fixture's own members go, so
  // the events are deleted while the network they point into still exists.
  void TearDown() override
  {
    delete EventosAtuais;
    // The null pointer keeps the delete in the next Abre from freeing the same list twice.
    EventosAtuais = nullptr;
    notificaevento = nullptr;
    temposimulacao = 0;
    LimpaRegistrosSimulacao();
  }

  // Shown at once because Qt reports the children of an unshown window as not visible, which would
  // make the isVisible() checks pass for the wrong reason.
  std::unique_ptr<TwQUELVAR> Janela()
  {
    auto w = std::make_unique<TwQUELVAR>(nullptr, ug);
    w->show();
    return w;
  }
  // Starts a run as the button does and waits for its end.
  static void Roda(TwQUELVAR &w)
  {
    Espera(w, [&] { w.btnIniciarSimulacao->click(); });
  }
  // Runs acao and serves the workers' calls without pause until the run it started ends. It never
  // returns while the run goes on (the worker writes the records the results read): a run still
  // going after the time limit fails the test, is stopped as the button does (at the start of the
  // dynamics when the load flow still runs) and is waited for.
  static void Espera(TwQUELVAR &w, const std::function<void()> &acao)
  {
    // The loop is also the context object of the connections and timers below. They capture locals
    // by reference, and Qt drops them when laco is destroyed on return, so none can fire later on
    // dead variables.
    QEventLoop laco;
    bool fim = false, atrasada = false;
    QObject::connect(&w, &TwQUELVAR::rodadaTerminada, &laco, [&] {
      fim = true;
      laco.quit();
    });
    // A disabled stop button means the run cannot be stopped yet; the click is then left to the
    // dinamicaIniciando handler.
    auto para = [&] {
      if (w.btnPararSimulacao->isEnabled())
        w.btnPararSimulacao->click();
    };
    // The zero timer puts the click off until control is back in the event loop, so the stop does
    // not happen inside the code that is still emitting the signal.
    QObject::connect(&w, &TwQUELVAR::dinamicaIniciando, &laco, [&] {
      if (atrasada)
        QTimer::singleShot(0, &laco, para);
    });
    // The limit is 600000 ms, ten minutes. The handler does not quit the loop: it asks for a stop
    // and keeps waiting for rodadaTerminada.
    QTimer::singleShot(600000, &laco, [&] {
      atrasada = true;
      para();
    });
    // The connections are made before this call so that an early end is not missed. The action has
    // to start a run, since rodadaTerminada is what leaves the loop.
    acao();
    // If the run ended inside acao(), quit() was called before exec() and had no effect; entering
    // the loop now would wait for a signal that has already passed.
    if (!fim)
      laco.exec();
    EXPECT_FALSE(atrasada) << "the run outlasted the time limit and was stopped";
  }
  // A bolted fault at the node from t0 to t1 (none removed when t1 is not above t0).
  static void Falta(NO *no, double t0, double t1)
  {
    EventosAtuais->addevento(new APCB(no, t0, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
    // Falta(no, 0.1, 0.2) adds a fault and its removal 0.1 s later; Falta(no, 0.1, 0.0) adds the
    // fault alone, which then lasts to the end of the run.
    if (t1 > t0)
      EventosAtuais->addevento(new RMCB(no, t1));
  }
  // Meter monitoring of the generator's meter named nome.
  static void MonitoraMedidor(TwQUELVAR &w, const QString &nome)
  {
    // The click comes first because it fills the tree with the generator's meters. A name that is
    // not in the tree selects nothing and reports nothing, so a caller that depends on it has to
    // check MedidoresMonitorados.
    w.radMonitorarMedidores->click();
    QTreeWidgetItem *raiz = w.trvMedidores->topLevelItem(0);
    for (int i = 0; i < raiz->childCount(); ++i)
      if (raiz->child(i)->text(0) == nome)
        raiz->child(i)->setSelected(true);
  }
  // Keeps the order of the button group, which the topology test matches against TiposEvento by
  // index.
  static QStringList Botoes(TwQUELVAR &w)
  {
    QStringList r;
    for (QAbstractButton *b : w.grpEventos->buttons())
      r << b->text();
    return r;
  }

  // Points into the loaded network and is not owned here; null until Abre has found the generator.
  SHUNT *ug = nullptr;
};

TEST_F(Simulacao, EventButtonsFollowTheTopology)
{
  auto w = Janela();
  const quelvar::InfoGerador &t = *w->Topologia;
  ASSERT_NE(t.Ponto1(), nullptr);
  const QStringList b = Botoes(*w);
  // One type per button; the index checks below rest on this.
  ASSERT_EQ(static_cast<std::size_t>(b.size()), w->TiposEvento.size());
  EXPECT_EQ(b.last(), "Importar eventos de arquivo...");
  EXPECT_EQ(b[b.size() - 2], "Eventos definidos pelo usuário...");
  EXPECT_EQ(w->TiposEvento.back(), 5);
  // Bus bars first, and no point twice.
  int k = 0;
  // Either bus bar may be absent. k moves on only for one that exists, so it ends as the index of
  // the first point button.
  if (t.BarramentoBT()) {
    EXPECT_TRUE(b[k++].startsWith("Curto-Circuito no Barramento \"" + QString(t.BarramentoBT()->name())));
  }
  if (t.BarramentoAT()) {
    EXPECT_TRUE(b[k++].startsWith("Curto-Circuito no Barramento \"" + QString(t.BarramentoAT()->name())));
  }
  // Leaves out the last two entries, the user-defined and the import buttons, which stand for no
  // place in the network.
  std::vector<int> tipos(w->TiposEvento.begin(), w->TiposEvento.end() - 2);
  // Works on a copy, since sorting would break the match with the buttons. Zeros are dropped, so
  // they may repeat: {0, 0, 3, 1, 2} sorts to {0, 0, 1, 2, 3}, shrinks to {1, 2, 3} and has no
  // equal neighbours, while a point listed twice would leave a pair.
  std::vector<int> pontos(tipos.begin(), tipos.end());
  std::sort(pontos.begin(), pontos.end());
  pontos.erase(std::remove(pontos.begin(), pontos.end(), 0), pontos.end());
  EXPECT_EQ(std::adjacent_find(pontos.begin(), pontos.end()), pontos.end());
  for (int i = k; i < static_cast<int>(tipos.size()); ++i)
    EXPECT_TRUE(b[i].startsWith("Curto-Circuito no Ponto \"")) << b[i].toStdString();
  std::cout << b.join(" | ").toStdString() << "\n";
}

TEST_F(Simulacao, BoltedFaultRunsFlowAndDynamicsAndListsRelays)
{
  auto w = Janela();
  w->Opcoes.fim = 0.5;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  // While the worker runs, the results (and their menu) cannot be reached: they read what it writes.
  bool resultadosDuranteARodada = true;
  QObject::connect(w.get(), &TwQUELVAR::dinamicaIniciando, w.get(), [&] {
    resultadosDuranteARodada = w->PageContexto->isTabVisible(w->PageContexto->indexOf(w->TabResultados)) ||
                               w->PageContexto->currentWidget() == w->TabResultados ||
                               w->btnResultadosExibir->isVisible() || w->FormResultado->pnlMain->isVisible();
  });
  Roda(*w);
  EXPECT_FALSE(resultadosDuranteARodada);
  // -1 is the code of a run that ended without error; the error pages belong to the positive
  // codes.
  EXPECT_EQ(w->CodigoErro, -1);
  // Contexto is 0 before a start, 1 while the run goes on and 2 when the results are shown.
  EXPECT_EQ(w->Contexto, 2);
  EXPECT_EQ(w->PageContexto->currentWidget(), w->TabResultados);
  // The global event hook and the worker pointer must both be cleared once the run is over, or
  // later code could reach an ended run through them.
  EXPECT_EQ(notificaevento, nullptr);
  EXPECT_EQ(w->ThreadSimulacao, nullptr);
  EXPECT_FALSE(w->btnPararSimulacao->isEnabled());
  ASSERT_FALSE(w->EstadosReles.empty());
  ASSERT_EQ(w->lstMonitorReles->topLevelItemCount(), static_cast<int>(w->EstadosReles.size()));
  bool operou = false;
  // The list is in time order, so each later entry overwrites the earlier one and the map ends
  // with the last state of each relay.
  std::map<RELE *, int> ultimo;
  for (int i = 0; i < w->lstMonitorReles->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = w->lstMonitorReles->topLevelItem(i);
    const simulacao::EstadoRele &e = w->EstadosReles[static_cast<std::size_t>(i)];
    // Times are shown with three decimals, so 0.1 reads "0.100".
    EXPECT_EQ(item->text(0), QString::asprintf("%.3f", e.tempo));
    EXPECT_EQ(item->text(1), QString(e.rele->name()));
    EXPECT_EQ(item->foreground(3).color(), quelvar::CorEstadoRele(item->text(3)));
    // Equal times are allowed, as several relays can change state in the same step.
    if (i > 0) {
      EXPECT_LE(w->EstadosReles[static_cast<std::size_t>(i - 1)].tempo, e.tempo);
    }
    if (item->text(3) == "Operou") {
      EXPECT_EQ(item->foreground(3).color(), QColor(137, 16, 3));
    }
    ultimo[e.rele] = e.estado;
  }
  // A symbol takes the highest state its relays ended in.
  for (auto [rele, estado] : ultimo) {
    // A relay may have no symbol in the diagram; it is then left out of the check.
    quelvar::SimboloRele *s = w->Diagrama->SimboloDoRele(rele);
    if (!s)
      continue;
    // At least, not equal, because relays can share a symbol: if one ends in state 4 and the other
    // in 1, the symbol shows 4 and both comparisons hold.
    EXPECT_GE(s->Estado(), estado);
    if (estado == 4) {
      // Proves that a relay with a symbol really ended in state 4; without it the loop could pass
      // with nothing operated.
      operou = true;
      EXPECT_EQ(s->Cor(), quelvar::SimboloRele::CorEstado(4));
    }
  }
  EXPECT_TRUE(operou);
  EXPECT_FALSE(w->Diagrama->Bloqueado());
}

} // namespace

namespace {

TEST_F(Simulacao, CancelledFaultLeavesNoEventAndNoChoice)
{
  auto w = Janela();
  // Puts an event in the list beforehand. The count of 0 after the cancelled dialog shows that the
  // choice drops the earlier event and puts nothing in its place.
  Falta(w->Topologia->Ponto1(), 0.5, 0.0);
  int ponto = -1;
  for (QAbstractButton *b : w->grpEventos->buttons())
    if (b->text().startsWith("Curto-Circuito no Ponto"))
      ponto = w->grpEventos->id(b);
  ASSERT_GE(ponto, 0);
  // The answer is arranged before the click, because the click opens a modal dialog and the checks
  // below need it closed.
  NoProximoModal([](QWidget *d) { d->findChild<QPushButton *>("btnCancelar")->click(); });
  w->grpEventos->button(ponto)->click();
  EXPECT_EQ(EventosAtuais->lista.n, 0);
  EXPECT_EQ(w->EventoEscolhido, -1);
  for (QAbstractButton *b : w->grpEventos->buttons())
    EXPECT_FALSE(b->isChecked());

  // Accepted: one bus fault at the point, at 0.1 s, the button marked.
  NoProximoModal([](QWidget *d) { d->findChild<QPushButton *>("btnOk")->click(); });
  w->grpEventos->button(ponto)->click();
  ASSERT_EQ(EventosAtuais->lista.n, 1);
  // The list counts from 1, so with n equal to 1 the single event is lista[1]. The cast gives null
  // if the event is of another kind.
  auto *curto = dynamic_cast<APCB *>(EventosAtuais->lista[1]);
  ASSERT_NE(curto, nullptr);
  EXPECT_DOUBLE_EQ(curto->time(), 0.1);
  EXPECT_EQ(w->EventoEscolhido, ponto);
  EXPECT_TRUE(w->grpEventos->button(ponto)->isChecked());
}

TEST_F(Simulacao, PromptsKeepTheValueUnlessAPositiveNumber)
{
  auto w = Janela();
  // The rows run in order on the same window, so each starts from the value the last one left: the
  // first four keep the initial 5, and "3" then replaces it. Of the refused texts only "0" brings
  // up the warning, and "2.5" is valid but cancelled.
  const struct
  {
    const char *texto;
    bool aceita;
    double fim;
    bool aviso;
  } casos[] = {{"-5", true, 5.0, false}, {"abc", true, 5.0, false}, {"2.5", false, 5.0, false},
               {"0", true, 5.0, true}, {"3", true, 3.0, false}};
  for (const auto &c : casos) {
    // The expected message box is registered before the prompt opens, since it appears while the
    // click below is still being handled.
    if (c.aviso)
      roteiro().EsperaCaixa(Resposta::Ok, "maior que zero");
    NoProximoModal([&](QWidget *d) {
      auto *p = static_cast<TwPROMPT *>(d);
      p->EditPrompt->setText(c.texto);
      (c.aceita ? p->ButtonOk : p->ButtonCancelar)->click();
    });
    w->btnCfgDuracao->click();
    EXPECT_DOUBLE_EQ(w->Opcoes.fim, c.fim) << c.texto;
  }
  EXPECT_EQ(w->lblCfgDuracao->text(), "3 segundos");
  EXPECT_EQ(w->lblCfgDuracao2->text(), "3 segundos");
  NoProximoModal([&](QWidget *d) {
    auto *p = static_cast<TwPROMPT *>(d);
    p->EditPrompt->setText("0.0005");
    p->ButtonOk->click();
  });
  w->btnCfgPasso->click();
  // The step is far smaller than the duration, so the label has to keep four decimals; a
  // three-decimal format would lose the value.
  EXPECT_EQ(w->lblCfgPasso->text(), "0.0005 segundos");
  EXPECT_EQ(w->lblCfgPasso2->text(), "0.0005 segundos");
}

TEST_F(Simulacao, ImpedanceScaleAndCircleHelpers)
{
  // The helper divides the voltage phasor by the current phasor and applies the sign: 1 / 2 = 0.5,
  // which sign -1 turns into -0.5. Zero current gives the origin instead of a division by zero,
  // and 1 at 90 degrees over 1 gives (0, 1).
  const struct
  {
    double v, av, i, ai;
    int sinal;
    QPointF ponto;
  } casos[] = {{1, 0, 2, 0, -1, {-0.5, 0}}, {1, 0, 2, 0, 1, {0.5, 0}}, {1, 0, 0, 0, -1, {0, 0}},
               {1, M_PI / 2, 1, 0, 1, {0, 1}}};
  for (const auto &c : casos) {
    const QPointF p = quelvar::ImpedanciaAparente(c.v, c.av, c.i, c.ai, c.sinal);
    // Compared with a tolerance because the cosine of M_PI / 2 is not exactly zero in floating
    // point.
    EXPECT_NEAR(p.x(), c.ponto.x(), 1e-12);
    EXPECT_NEAR(p.y(), c.ponto.y(), 1e-12);
  }

  auto w = Janela();
  std::map<QString, MEDIDOR *> medidores;
  for (MEDIDOR *m : w->MedidoresGerador)
    medidores[QString(m->name())] = m;
  // Six entries in a map keyed by name also mean that no two meters share a name.
  ASSERT_EQ(medidores.size(), 6u);
  // The -100 turns per unit into MW or Mvar and flips the sign, so a reading of -0.6 is shown as
  // 60 MW. 180 / M_PI turns radians into degrees.
  const struct
  {
    const char *nome;
    double fator;
    const char *unidade;
  } escalas[] = {{"P-UG", -100, "[MW]"}, {"Q-UG", -100, "[Mvar]"}, {"V-UG", 1, "[pu]"},
                 {"Ang V-UG", 180 / M_PI, "graus"}, {"I-UG", 1, "[pu]"}};
  for (const auto &e : escalas) {
    QString unidade;
    EXPECT_NEAR(quelvar::EscalaMedidor(medidores[e.nome], unidade), e.fator, 1e-9) << e.nome;
    EXPECT_EQ(unidade, e.unidade);
  }

  RELE *r40 = nullptr;
  for (RELE *r : w->Reles)
    if (QString(r->type()) == "RL40")
      r40 = r;
  ASSERT_NE(r40, nullptr);
  BLC *f40 = r40->model()->findblc("Fnc#40");
  ASSERT_NE(f40, nullptr);
  // Two different values show where each parameter lands: pickup 0.5 comes back as the first
  // element, and Xc 0.2 comes back negated as the last, with 0 between them.
  static_cast<GRP *>(f40)->findparm("pickup")->setval(0.5);
  static_cast<GRP *>(f40)->findparm("Xc")->setval(0.2);
  const std::array<double, 3> c = quelvar::CirculoRele(r40);
  EXPECT_DOUBLE_EQ(c[0], 0.5);
  EXPECT_DOUBLE_EQ(c[1], 0.0);
  EXPECT_DOUBLE_EQ(c[2], -0.2);
  EXPECT_EQ(quelvar::SinalImpedancia(r40), -1);
}

TEST_F(Simulacao, MonitoringTreeOffersMetersOrImpedanceRelays)
{
  auto w = Janela();
  EXPECT_TRUE(w->radMonitorarMedidores->isEnabled());
  EXPECT_TRUE(w->radMonitorarRx->isEnabled());
  w->radMonitorarMedidores->click();
  EXPECT_EQ(w->Monitoracao, 1);
  // isHidden() tells the panel's own state, whether or not the windows around it are on screen.
  EXPECT_FALSE(w->PanelSelMedidor->isHidden());
  ASSERT_EQ(w->trvMedidores->topLevelItemCount(), 1);
  QTreeWidgetItem *raiz = w->trvMedidores->topLevelItem(0);
  EXPECT_EQ(raiz->text(0), "Medidores no Gerador");
  EXPECT_EQ(raiz->childCount(), 6);
  // A start without a meter is refused with the warning, the controls enabled again.
  roteiro().EsperaCaixa(Resposta::Ok, "Nenhum Medidor Selecionado.");
  // Clicked directly and not through Roda: the start is refused, so waiting for the end of a run
  // would be wrong here.
  w->btnIniciarSimulacao->click();
  EXPECT_EQ(w->Contexto, 0);
  EXPECT_TRUE(w->btnIniciarSimulacao->isEnabled());
  EXPECT_TRUE(w->bgpEventos->isEnabled());

  w->radMonitorarRx->click();
  EXPECT_EQ(w->Monitoracao, 2);
  // The impedance needs voltage and current, each with its angle. The first and last names checked
  // below follow the argument order of ImpedanciaAparente, from voltage to current angle.
  ASSERT_EQ(w->MedidoresRx.size(), 4u);
  EXPECT_EQ(w->MedidoresMonitorados, w->MedidoresRx);
  EXPECT_EQ(QString(w->MedidoresRx[0]->name()), "V-UG");
  EXPECT_EQ(QString(w->MedidoresRx[3]->name()), "Ang I-UG");
  // Fetched again because the change of mode gives the tree another root row; the earlier pointer
  // must not be used any more.
  raiz = w->trvMedidores->topLevelItem(0);
  EXPECT_EQ(raiz->text(0), "Excursão de Impedância");
  ASSERT_EQ(raiz->childCount(), 2);
  // The order of the two groups is not fixed by the test, so the relay group is found by its text.
  QTreeWidgetItem *reles = raiz->child(0)->text(0) == "Relés de Impedância" ? raiz->child(0) : raiz->child(1);
  QStringList nomes;
  for (int i = 0; i < reles->childCount(); ++i)
    nomes << reles->child(i)->text(0);
  EXPECT_EQ(nomes, QStringList({"Rele 21 (RL21)", "Rele 40 (RL40)"}));
  // Row 1 is "Rele 40 (RL40)" by the list just checked; selecting it is what sets ReleImpedancia.
  reles->child(1)->setSelected(true);
  ASSERT_NE(w->ReleImpedancia, nullptr);
  EXPECT_EQ(QString(w->ReleImpedancia->name()), "Rele 40");
  // The group rows cannot be chosen.
  EXPECT_FALSE(raiz->flags() & Qt::ItemIsSelectable);
  w->radMonitorarNada->click();
  EXPECT_TRUE(w->PanelSelMedidor->isHidden());
  EXPECT_TRUE(w->MedidoresMonitorados.empty());
}

TEST_F(Simulacao, MeterModePlotsTheChosenMeterLive)
{
  auto w = Janela();
  w->Opcoes.fim = 0.3;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  MonitoraMedidor(*w, "P-UG");
  ASSERT_EQ(w->MedidoresMonitorados.size(), 1u);
  Roda(*w);
  ASSERT_EQ(w->CodigoErro, -1);
  ASSERT_EQ(w->GraficoMonitor->NumSeries(), 1);
  TSerie *s = w->GraficoMonitor->Serie(0);
  EXPECT_EQ(s->Titulo(), "P-UG");
  ASSERT_GT(s->Conta(), 2u);
  // The generator's 60 MW shown positive before the fault.
  EXPECT_NEAR(s->Y().front(), 60.0, 0.5);
  EXPECT_EQ(w->GraficoMonitor->Titulo(), "P-UG");
  EXPECT_EQ(w->GraficoMonitor->TituloEixo(Eixo::Esquerdo), "medida [MW]");
  EXPECT_EQ(w->GraficoMonitor->TituloEixo(Eixo::Inferior), "tempo [s]");
}

TEST_F(Simulacao, ImpedanceModeShowsFirstAndLatestPoint)
{
  auto w = Janela();
  w->Opcoes.fim = 0.3;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  w->radMonitorarRx->click();
  QTreeWidgetItem *raiz = w->trvMedidores->topLevelItem(0);
  QTreeWidgetItem *reles = raiz->child(0)->text(0) == "Relés de Impedância" ? raiz->child(0) : raiz->child(1);
  reles->child(0)->setSelected(true);
  ASSERT_NE(w->ReleImpedancia, nullptr);
  Roda(*w);
  ASSERT_EQ(w->CodigoErro, -1);
  // More than two points are needed, as the first report leaves both series empty and the first
  // and latest point must be able to differ.
  ASSERT_GT(w->PontosRx.size(), 2u);
  ASSERT_EQ(w->GraficoMonitor->NumSeries(), 2);
  TSerie *inicial = w->GraficoMonitor->Serie(0), *ultimo = w->GraficoMonitor->Serie(1);
  EXPECT_EQ(inicial->Titulo(), "Impedância (inicial)");
  EXPECT_EQ(ultimo->Titulo(), "Impedância");
  // Each series holds a single point: one keeps the start of the excursion and the other is
  // replaced as new points arrive. The whole path stays in PontosRx.
  ASSERT_EQ(inicial->Conta(), 1u);
  ASSERT_EQ(ultimo->Conta(), 1u);
  EXPECT_DOUBLE_EQ(inicial->X()[0], w->PontosRx.front().x());
  EXPECT_DOUBLE_EQ(ultimo->Y()[0], w->PontosRx.back().y());
  EXPECT_EQ(w->GraficoMonitor->TituloEixo(Eixo::Esquerdo), "X [pu]");

  // The first report makes the two series without points.
  TGrafico g;
  // Calls the chart helper directly, with no run, to pin down its behaviour for a single point.
  quelvar::AtualizaGraficoRx(&g, {{1, 1}}, true, {0, 0, 0}, false);
  ASSERT_EQ(g.NumSeries(), 2);
  EXPECT_EQ(g.Serie(0)->Conta() + g.Serie(1)->Conta(), 0u);
  // Of the three points the chart takes the first and the last; the middle one appears in neither
  // series.
  quelvar::AtualizaGraficoRx(&g, {{1, 1}, {2, 2}, {3, 3}}, true, {0, 0, 0}, false);
  EXPECT_EQ(g.Serie(0)->X(), std::vector<double>{1});
  EXPECT_EQ(g.Serie(1)->X(), std::vector<double>{3});
}

TEST_F(Simulacao, StopEndsTheRunNormallyAfterTheStep)
{
  auto w = Janela();
  // Has to be far longer than what can be simulated in the 50 ms before the stop, or the run would
  // end by itself and parada would stay false.
  w->Opcoes.fim = 10.0;
  bool parada = false;
  QObject::connect(w.get(), &TwQUELVAR::dinamicaIniciando, w.get(),
                   [&] { QTimer::singleShot(50, w.get(), [&] { w->btnPararSimulacao->click(); }); });
  // The second argument tells a stopped run from one that reached its end. CodigoErro cannot tell
  // them apart, as it is -1 in both cases.
  QObject::connect(w.get(), &TwQUELVAR::dinamicaTerminada, w.get(), [&](int, bool p) { parada = p; });
  Roda(*w);
  EXPECT_TRUE(parada);
  EXPECT_EQ(w->CodigoErro, -1);
  EXPECT_EQ(w->Contexto, 2);
  EXPECT_LT(temposimulacao, 10.0);
  EXPECT_EQ(notificaevento, nullptr);
}

// The example changed as a test needs, written to a scratch folder and opened.
class CasoAlterado : public Simulacao
{
protected:
  // Left empty so that the unchanged example is not loaded first. A test on this fixture must call
  // AbreAlterado before Janela, since ug is null until then.
  void SetUp() override {}
  void AbreAlterado(const std::function<void(QByteArray &)> &altera)
  {
    QFile f(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray texto = f.readAll();
    altera(texto);
    ASSERT_TRUE(pasta.isValid());
    const QString caminho = pasta.filePath("caso.fdx");
    QFile g(caminho);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(texto);
    // Closing writes out the buffered bytes before loadsee opens the file by its path.
    g.close();
    Abre(caminho);
  }
  // A member and not a local, so the written case stays on disk for the whole test; Qt removes the
  // folder when the fixture is destroyed.
  QTemporaryDir pasta;
};

using SimulacaoSemFluxo = CasoAlterado;

TEST_F(SimulacaoSemFluxo, FailedLoadFlowEndsOnTheErrorPage)
{
  // The generator at a hundred times its power behind a weak transformer: no load flow solves it.
  AbreAlterado([](QByteArray &texto) {
    // QByteArray::replace changes every match and leaves the text as it is when there is none, so
    // these strings must follow the example file exactly. The power goes from 0.6 to 60 and from
    // 60 to 6000, the same factor of 100.
    texto.replace("<SET parm=\"P\" value=\"0.6\" />", "<SET parm=\"P\" value=\"60\" />");
    texto.replace("<STT P=\"60\" Q=\"0\" />", "<STT P=\"6000\" Q=\"0\" />");
    texto.replace("<SET parm=\"X\" value=\"0.1\" />", "<SET parm=\"X\" value=\"10\" />");
  });
  auto w = Janela();
  Roda(*w);
  // Code 2 is no convergence and 3 is divergence. Which of them the solver reports first does not
  // matter here, and both share the title checked below.
  EXPECT_TRUE(w->CodigoErro == 2 || w->CodigoErro == 3);
  EXPECT_EQ(w->Contexto, 2);
  EXPECT_EQ(w->FormResultado->pgResultado->currentWidget(), w->FormResultado->tabErro);
  EXPECT_EQ(w->FormResultado->lblErroTitulo->text(), "Erro na execucao do Fluxo de Potencia");
  EXPECT_EQ(w->ThreadSimulacao, nullptr);
  // Times are recorded by the dynamic run, which must not begin after a failed load flow.
  EXPECT_EQ(TemposRegistrados.n, 0);
}

using Resultados = CasoAlterado;

TEST_F(Resultados, PagesListsNavigationSortAndSave)
{
  // Relay 50 acts on no breaker.
  AbreAlterado([](QByteArray &texto) {
    // The search for the trip line starts at the relay's name, because other relays trip the same
    // breaker with identical text and must keep theirs.
    const int i = texto.indexOf("name=\"Rele 50\"");
    const int j = texto.indexOf("<TRIP disj=\"DJ-UG\" />", i);
    texto.remove(j, static_cast<int>(std::strlen("<TRIP disj=\"DJ-UG\" />")));
  });
  auto w = Janela();
  w->Opcoes.fim = 0.3;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  MonitoraMedidor(*w, "I-UG");
  Roda(*w);
  ASSERT_EQ(w->CodigoErro, -1);
  TwQUELVAR_RESULTADO &r = *w->FormResultado;
  EXPECT_EQ(r.pgResultado->currentWidget(), r.tabGrafico);
  EXPECT_TRUE(w->mnuVisualizarResultadosGrafico->isChecked());

  // The monitored meter first, then the generator's meters; the chart shows the recording.
  ASSERT_EQ(r.cmbMedidores->count(), 7);
  EXPECT_EQ(r.cmbMedidores->itemText(0), "Monitoracao (I-UG)");
  EXPECT_EQ(r.TipoExibido, 1);
  ASSERT_EQ(r.GraficoResultados->NumSeries(), 1);
  EXPECT_EQ(r.GraficoResultados->Titulo(), "I-UG");
  // The chart holds one point for each recorded time, not the reduced set a live chart could show.
  EXPECT_EQ(static_cast<int>(r.GraficoResultados->Serie(0)->Conta()), TemposRegistrados.n);
  EXPECT_FALSE(r.btnPrimeiro->isEnabled());
  EXPECT_TRUE(r.btnUltimo->isEnabled());
  // Navigation wraps around: from index 0 back to 6, the last of seven, and from 6 forward to 0.
  // The first and last buttons are disabled where they would lead nowhere.
  r.btnAnterior->click();
  EXPECT_EQ(r.cmbMedidores->currentIndex(), 6);
  EXPECT_FALSE(r.btnUltimo->isEnabled());
  r.btnProximo->click();
  EXPECT_EQ(r.cmbMedidores->currentIndex(), 0);
  r.btnUltimo->click();
  r.btnPrimeiro->click();
  EXPECT_EQ(r.cmbMedidores->currentIndex(), 0);

  // Relay states, in arrival order, with their breaker.
  w->mnuVisualizarResultadosReles->trigger();
  EXPECT_EQ(r.pgResultado->currentWidget(), r.tabRegistroRele);
  ASSERT_EQ(r.lstViewEstReles->topLevelItemCount(), static_cast<int>(w->EstadosReles.size()));
  bool semDisjuntor = false;
  for (int i = 0; i < r.lstViewEstReles->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = r.lstViewEstReles->topLevelItem(i);
    // Column 2 holds the relay's name. Rele 50 is the one whose trip was cut from the case, so its
    // breaker column must say so.
    const bool r50 = item->text(2) == "Rele 50";
    EXPECT_EQ(item->text(6), r50 ? "Sem disjuntor" : "DJ-UG") << item->text(2).toStdString();
    semDisjuntor |= r50;
    EXPECT_EQ(item->text(5), "Operação");
    EXPECT_EQ(item->foreground(4).color(), quelvar::CorEstadoRele(item->text(4)));
  }
  // Without this the loop would pass even if Rele 50 never appeared in the list.
  EXPECT_TRUE(semDisjuntor);
  // Reads the times from the rows as displayed, so it checks the order on screen and not that of
  // EstadosReles.
  auto tempos = [&] {
    std::vector<double> t;
    for (int i = 0; i < r.lstViewEstReles->topLevelItemCount(); ++i)
      t.push_back(r.lstViewEstReles->topLevelItem(i)->text(1).toDouble());
    return t;
  };
  // The list arrives in ascending time, so the first click on the time column turns it to
  // descending and the second back to ascending.
  r.lstViewLogColumnClick(r.lstViewEstReles, 1);
  std::vector<double> t = tempos();
  EXPECT_TRUE(std::is_sorted(t.rbegin(), t.rend()));
  // Rules out a list of equal times, which would count as sorted in both directions.
  EXPECT_GT(t.front(), t.back());
  r.lstViewLogColumnClick(r.lstViewEstReles, 1);
  t = tempos();
  EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
  // A column not sorted before starts in ascending order.
  r.lstViewLogColumnClick(r.lstViewEstReles, 4);
  QStringList estados;
  for (int i = 0; i < r.lstViewEstReles->topLevelItemCount(); ++i)
    estados << r.lstViewEstReles->topLevelItem(i)->text(4);
  EXPECT_TRUE(std::is_sorted(estados.begin(), estados.end()));

  // Saved as text and as CSV with ";" and ",".
  QTemporaryDir pasta;
  // A null separator marks the plain text format, for which the column check is skipped.
  const struct
  {
    int filtro;
    const char *nome, *separador;
  } formatos[] = {{1, "reles.txt", nullptr}, {2, "reles1.csv", ";"}, {3, "reles2.csv", ","}};
  for (const auto &f : formatos) {
    const QString caminho = pasta.filePath(f.nome);
    // The answer to the file dialog is queued before the menu action that opens it.
    roteiro().EsperaArquivo(caminho, f.filtro);
    // Emits the signal a right click would send, then hides the menu and triggers its action
    // directly, so no mouse input is needed.
    emit r.lstViewEstReles->customContextMenuRequested(QPoint(1, 1));
    r.ppmRelatorio->hide();
    r.mnuRelatorioSalvar->trigger();
    QFile arq(caminho);
    ASSERT_TRUE(arq.open(QIODevice::ReadOnly)) << f.nome;
    const QString texto = QString::fromLatin1(arq.readAll());
    EXPECT_TRUE(texto.contains("Sem disjuntor")) << f.nome;
    EXPECT_TRUE(texto.contains("Rele 27")) << f.nome;
    if (f.separador) {
      // A separator on both sides shows that the name stands in a column of its own within the
      // row.
      EXPECT_TRUE(texto.contains(QString(f.separador) + "Rele 50" + f.separador)) << texto.toStdString();
    }
    // At least one line per row; heading lines may add to the count.
    EXPECT_GE(texto.count('\n'), r.lstViewEstReles->topLevelItemCount());
  }

  // The message log: the run's records.
  w->mnuVisualizarResultadosEventos->trigger();
  EXPECT_EQ(r.pgResultado->currentWidget(), r.tabRegistro);
  EXPECT_GT(r.AdaptadorLog->Modelo()->rowCount(), 0);

  // Error pages.
  const struct
  {
    int codigo;
    const char *titulo, *mensagem;
  } erros[] = {{1, "Erro na execucao do Fluxo de Potencia", "O Fluxo de Potencia nao encontrou solucao."},
               {2, "Erro na execucao do Fluxo de Potencia", "O Fluxo de Potencia nao convergiu.\nVerifique o Relatorio de Rede."},
               {3, "Erro na execucao do Fluxo de Potencia", "O Fluxo de Potencia apresentou divergencia."},
               {4, "Erro na execucao da Simulacao Dinamica", "A Simulacao Dinamica nao convergiu."},
               {5, "Erro na execucao da Simulacao Dinamica", "A Simulacao Dinamica apresentou divergencia."},
               {6, "Erro na execucao da Simulacao Dinamica", "A Simulacao Dinamica apresentou inconsistencias."},
               {7, "Erro de Recursos", "Nao ha memoria o suficiente para continuar com a Simulacao Dinamica."},
               {9, "Erro", "Erro Indeterminado. Reinicie o programa e tente novamente."}};
  for (const auto &e : erros) {
    w->CodigoErro = e.codigo;
    w->MostraResultados();
    EXPECT_EQ(r.pgResultado->currentWidget(), r.tabErro);
    EXPECT_EQ(r.lblErroTitulo->text(), e.titulo) << e.codigo;
    EXPECT_EQ(r.lblErroMensagem->text(), e.mensagem) << e.codigo;
  }
}

TEST_F(Simulacao, ResultsShowTheImpedanceExcursionFirst)
{
  auto w = Janela();
  w->Opcoes.fim = 0.3;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  w->radMonitorarRx->click();
  QTreeWidgetItem *raiz = w->trvMedidores->topLevelItem(0);
  QTreeWidgetItem *reles = raiz->child(0)->text(0) == "Relés de Impedância" ? raiz->child(0) : raiz->child(1);
  reles->child(0)->setSelected(true);
  Roda(*w);
  TwQUELVAR_RESULTADO &r = *w->FormResultado;
  EXPECT_EQ(r.cmbMedidores->itemText(0), "Excursao de Impedancia (Rele 21)");
  EXPECT_EQ(r.TipoExibido, 2);
  EXPECT_EQ(r.GraficoResultados->Titulo(), "Excursao de Impedancia (Rele 21)");
  ASSERT_EQ(r.GraficoResultados->NumSeries(), 2);
  EXPECT_EQ(r.GraficoResultados->Serie(0)->Titulo(), "Impedância");
  EXPECT_EQ(r.GraficoResultados->Serie(1)->Titulo(), "Impedância Final");
  // The last point is kept out of the path and drawn as a series of its own: with 100 points the
  // first series has 99 and the second has 1.
  EXPECT_EQ(r.GraficoResultados->Serie(0)->Conta() + 1, w->PontosRx.size());
  EXPECT_EQ(r.GraficoResultados->Serie(1)->X().front(), w->PontosRx.back().x());
}

TEST_F(Simulacao, Pictures)
{
  auto w = Janela();
  // Long enough for the run to be still going 400 ms after the dynamics start, when the picture is
  // taken.
  w->Opcoes.fim = 3.0;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  w->radMonitorarMedidores->click();
  QTreeWidgetItem *raiz = w->trvMedidores->topLevelItem(0);
  raiz->child(0)->setSelected(true);
  SalvaFoto(w.get(), "quelvar_simular");
  bool fotografada = false;
  QObject::connect(w.get(), &TwQUELVAR::dinamicaIniciando, w.get(), [&] {
    QTimer::singleShot(400, w.get(), [&] {
      // The timer may fire after the run has ended; the check avoids saving a results page under
      // the name of the running one. fotografada then stays false and the test fails.
      if (w->Contexto == 1) {
        SalvaFoto(w.get(), "quelvar_simulando");
        fotografada = true;
      }
    });
  });
  Roda(*w);
  EXPECT_TRUE(fotografada);
  SalvaFoto(w.get(), "quelvar_resultado_grafico");
  w->mnuVisualizarResultadosEventos->trigger();
  SalvaFoto(w.get(), "quelvar_resultado_registro");
  w->mnuVisualizarResultadosReles->trigger();
  SalvaFoto(w.get(), "quelvar_resultado_reles");
  // Comes last because forcing an error code replaces the results pages photographed above.
  w->CodigoErro = 2;
  w->MostraResultados();
  SalvaFoto(w.get(), "quelvar_resultado_erro");
}

TEST_F(Simulacao, PicturesOfTheImpedanceExcursion)
{
  auto w = Janela();
  w->Opcoes.fim = 3.0;
  Falta(w->Topologia->Ponto1(), 0.1, 0.2);
  w->radMonitorarRx->click();
  QTreeWidgetItem *raiz = w->trvMedidores->topLevelItem(0);
  QTreeWidgetItem *reles = raiz->child(0)->text(0) == "Relés de Impedância" ? raiz->child(0) : raiz->child(1);
  reles->child(1)->setSelected(true);
  SalvaFoto(w.get(), "quelvar_simular_rx");
  QObject::connect(w.get(), &TwQUELVAR::dinamicaIniciando, w.get(), [&] {
    QTimer::singleShot(400, w.get(), [&] {
      // Unlike the meter pictures, a run that ends before the timer fires just leaves this picture
      // out.
      if (w->Contexto == 1)
        SalvaFoto(w.get(), "quelvar_simulando_rx");
    });
  });
  Roda(*w);
  SalvaFoto(w.get(), "quelvar_resultado_rx");
}

} // namespace

namespace {

// A very inverse overcurrent relay set to a fifth of the fault current trips by its curve, the
// disc integrating the decaying current the generator's meter records; the other relays only watch.
TEST_F(Simulacao, InverseTimeOvercurrentTripsByItsCurve)
{
  auto w = Janela();
  // The pickup is 3.56 / 5 = 0.712, so a fault current of 3.56 is five times the pickup.
  const double t0 = 0.1, dial = 0.5, pickup = 3.56 / 5.0;
  // At five times the pickup the curve gives about 0.65 s, a trip near 0.75 s. The rest leaves
  // room for the decaying current, which slows the disc: at four times the pickup it would take
  // about 0.90 s.
  w->Opcoes.fim = 1.2;
  // The fault is not removed, so the current stays above the pickup until the disc closes.
  Falta(w->Topologia->Ponto1(), t0, 0.0);
  RELE *r51 = nullptr;
  // The other relays go to mode 0 so that none opens the breaker first and cuts off the current
  // the disc is integrating.
  for (RELE *r : w->Reles) {
    if (QString(r->type()) == "RL51")
      r51 = r;
    else
      r->modo(0);
  }
  ASSERT_NE(r51, nullptr);
  GRP *f = r51->model()->grp("Fnc#51");
  ASSERT_NE(f, nullptr);
  f->setvalor("pickup", pickup, nullptr);
  f->setvalor("dial", dial, nullptr);
  // This choice has to match the constants in curva below; changing one without the other breaks
  // the comparison.
  f->setvalor("tipo", 2.0, nullptr);
  f->setvalor("Tr", 0.0, nullptr);
  ASSERT_EQ(r51->modo(-1), 1);
  MonitoraMedidor(*w, "I-UG");
  ASSERT_EQ(w->MedidoresMonitorados.size(), 1u);
  Roda(*w);
  ASSERT_EQ(w->CodigoErro, -1);

  // The settings made before the run, as the relay's model dialog makes them, outlive the
  // activation of the dynamic models.
  EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
  // Compares the pointers: the run must keep the same group object, which also keeps f valid for
  // the reads that follow.
  EXPECT_EQ(r51->model()->grp("Fnc#51"), f);
  EXPECT_DOUBLE_EQ(f->valor("pickup"), pickup);
  EXPECT_DOUBLE_EQ(f->valor("dial"), dial);
  // -1 means no trip was found. The condition on disparo keeps the first entry in state 4, as
  // later ones say nothing about the disc's timing.
  double disparo = -1.0;
  for (const simulacao::EstadoRele &e : w->EstadosReles)
    if (e.rele == r51 && e.estado == 4 && disparo < 0.0)
      disparo = e.tempo;
  ASSERT_GT(disparo, t0);

  // The disc closes when the integral of 1/t(M) over the recorded current reaches one.
  auto curva = [&](double I) {
    const double M = I / pickup;
    return dial * (19.61 / (M * M - 1.0) + 0.491);
  };
  const TSerie *s = w->GraficoMonitor->Serie(0);
  ASSERT_GT(s->Conta(), 2u);
  // The pickup is a fifth of the current the meter shows at the fault.
  const auto falta = std::lower_bound(s->X().begin(), s->X().end(), t0 - 1e-9);
  ASSERT_NE(falta, s->X().end());
  EXPECT_NEAR(s->Y()[static_cast<std::size_t>(falta - s->X().begin())], 5.0 * pickup, 0.1);
  // The loop stops at the expected trip, so minimo and maximo cover just the currents the disc saw
  // while closing.
  double disco = 0.0, esperado = -1.0, minimo = 1e9, maximo = 0.0;
  for (std::size_t k = 1; k < s->Conta() && esperado < 0.0; ++k) {
    const double t = s->X()[k], I = s->Y()[k];
    // Samples up to the fault are skipped, so the first step counted is the one that begins at the
    // fault.
    if (t <= t0 + 1e-9)
      continue;
    ASSERT_GT(I, pickup) << t;
    // Each step adds the share of the operating time that has passed, taking the current at the
    // end of the step. At a constant M = 5, a step of 0.01 s adds about 0.0153, and the sum
    // reaches 1 after about 0.654 s.
    disco += (t - s->X()[k - 1]) / curva(I);
    minimo = std::min(minimo, I);
    maximo = std::max(maximo, I);
    if (disco >= 1.0)
      esperado = t;
  }
  std::cout << "trip " << disparo - t0 << " s after the fault, expected " << esperado - t0 << " (curve at M = 5: "
            << curva(5.0 * pickup) << ", current " << minimo << " to " << maximo << ")\n";
  ASSERT_GT(esperado, t0);
  // Both times fall on simulation steps, so a difference of one step is accepted.
  EXPECT_NEAR(disparo, esperado, w->Opcoes.passo + 1e-9);
  // A second bound that does not use the sum: a higher current trips sooner, so the time must lie
  // between the curve at the highest current and the curve at the lowest, give or take one step.
  EXPECT_GE(disparo - t0, curva(maximo) - w->Opcoes.passo);
  EXPECT_LE(disparo - t0, curva(minimo) + w->Opcoes.passo);
}

} // namespace
