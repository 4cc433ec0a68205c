// The relay editor on relays of small substations: captions and panels by function, breaker and
// action mode, the OK checks, the sub-model buttons and their dialog, the samples chart, the
// function exchange (undone by Cancel, and operating in an engine run), the measuring combos
// writing into the relay at once and put back by Cancel, and the pictures.
#include "dialogos.h"
#include "reles.h"

#include "Nucleo/Manutencao/Umodel_rele.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/dynsim/adynsim.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/lflow.h"
#include "tests/Nucleo/exemplo.h"
#include "tests/apps/dynsim/maquina.h"
#include "utils/global.h"

#include <QAbstractButton>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>

namespace {

// Edita covers the common case of one action followed by one button. Tests that click OK several
// times, or expect a refusal, run ExecutaModal on their own dialog instead.
class EditorRele : public ComReles
{
protected:
  // The editor shown on the relay for editing, with action run on it before Cancel or OK.
  int Edita(RELE *r, std::function<void(TwRELE *)> acao, bool ok = true)
  {
    TwRELE dlg(nullptr, r, 0);
    // The button is clicked after acao returns, while the dialog is still running. The action must
    // therefore leave the fields in a state that OK accepts, and must register any box the click
    // will raise.
    return ExecutaModal<TwRELE>(dlg, [&](TwRELE *j) {
      acao(j);
      (ok ? j->btnOk : j->btnCancelar)->click();
    });
  }
  // Without a breaker argument the relay is registered with none, which leaves it only the alarm
  // mode once OK is clicked. The substation receives the pointer; the tests do not delete it.
  RELE *Registra(RELE *r, DEVICE *disjuntor = nullptr)
  {
    se->addrele(r, disjuntor);
    return r;
  }
  // isHidden() reports an explicit hide whatever the state of the parents. The order of the result
  // is that of the list below, not that of the layout.
  static QStringList Visiveis(TwRELE *j)
  {
    QStringList r;
    for (QGroupBox *g : {j->catTp1, j->catTp2, j->catTc1, j->catTc2, j->catFreq, j->catDevc})
      if (!g->isHidden())
        r << g->objectName() + "=" + g->title();
    return r;
  }
  static QStringList Itens(QComboBox *c)
  {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
      r << c->itemText(i);
    return r;
  }
};

// One substation serves relays of several functions in turn. Bus bar 1 carries a load and bus bar
// 2 a generator, so the device lists show which kinds each function accepts.
TEST_F(EditorRele, PaineisPorFuncao)
{
  BARMTO *b1 = Barra(1);
  Barra(2);
  Carga("C", 1);
  Gerador("G", 2);
  RELE *r51 = Registra(new RL51("R51"));
  // Binding to bus bar 2 rather than the first one proves that the combo shows the stored point
  // and not just its first entry.
  se->ligareleno(r51, 2, 1);
  Edita(r51, [&](TwRELE *j) {
    EXPECT_EQ(j->windowTitle(), "Editando Rele de Sobrecorrente Temporizado");
    EXPECT_EQ(Visiveis(j), (QStringList{"catTp1=TP", "catTc1=TC"}));
    EXPECT_EQ(j->lblDispTc1->text(), "Dispositivo:");
    EXPECT_EQ(Itens(j->cmbPontoTp1), (QStringList{"B1 (# 1)", "B2 (# 2)"}));
    EXPECT_EQ(j->cmbPontoTp1->currentText(), "B2 (# 2)");
    EXPECT_EQ(j->cmbCompTc1->count(), 8);
    EXPECT_EQ(Itens(j->cmbFuncao), (QStringList{"Fnc#51", "Fnc#51IEC", "Fnc#51V"})) << "library order";
    EXPECT_EQ(j->cmbFuncao->currentText(), "Fnc#51");
    EXPECT_TRUE(j->cmbFuncao->isEnabled());
  });
  RELE *r25 = Registra(new RL25("R25"));
  Edita(r25, [&](TwRELE *j) {
    EXPECT_EQ(Visiveis(j), (QStringList{"catTp1=TP #1", "catTp2=TP #2", "catFreq=Medicao de Frequencia"}));
    // The synchronism relay measures positive sequence only, so its component lists have a single
    // entry and the first combo is disabled.
    EXPECT_EQ(Itens(j->cmbCompTp2), QStringList{"Sequencia +"});
    EXPECT_FALSE(j->cmbCompTp1->isEnabled());
  }, false);
  RELE *r32 = Registra(new RL32("R32"));
  Edita(r32, [&](TwRELE *j) {
    EXPECT_EQ(Visiveis(j), QStringList{"catDevc=Medicao de Potencia"});
    EXPECT_EQ(Itens(j->cmbDispDevc), QStringList{"G"}) << "generators only";
    EXPECT_EQ(j->lblDispDevc->text(), "Gerador:");
    EXPECT_EQ(Itens(j->cmbCompDevc), QStringList{"Potencia"});
  });
  RELE *r81 = Registra(new RL81u("R81"));
  Edita(r81, [&](TwRELE *j) {
    EXPECT_EQ(Visiveis(j), QStringList{"catFreq=Medicao de Frequencia"});
    EXPECT_FALSE(j->cmbFuncao->isEnabled()) << "one library model";
    EXPECT_EQ(j->cmbFuncao->currentText(), "Fnc#81u");
  });
  RELE *r00 = Registra(new RL00("R00"));
  Edita(r00, [&](TwRELE *j) { EXPECT_EQ(Visiveis(j), (QStringList{"catTp1=TP", "catTc1=TC"})); });
  RELE *r21 = Registra(new RL21("R21"));
  // The distance relay offers 17 current components where the RL51 above offers 8: the list
  // depends on the function.
  Edita(r21, [&](TwRELE *j) { EXPECT_EQ(j->cmbCompTc1->count(), 17); });
  EXPECT_EQ(No(r51, "Fnc#TP", "TENS"), se->buscano(2)) << "OK writes what is shown";
  (void)b1;
}

// Runs in two stages. First the substation has no breaker and only alarm is possible; then a
// breaker is added and the checks made by OK are exercised one by one.
TEST_F(EditorRele, DisjuntorEModo)
{
  Barra(1);
  Carga("C", 1);
  RELE *r = Registra(new RL51("R"));
  Edita(r, [&](TwRELE *j) {
    EXPECT_FALSE(j->cmbDisjuntor->isEnabled());
    EXPECT_FALSE(j->radOperar->isEnabled());
    EXPECT_FALSE(j->radMonitorar->isEnabled());
    EXPECT_TRUE(j->radAlarme->isChecked());
    EXPECT_EQ(j->pnlEstado->text(), "Normal");
  });
  // modo(-1) reads the mode without changing it. The values seen in this test are 0 for monitor, 1
  // for operate and 2 for alarm.
  EXPECT_EQ(r->modo(-1), 2) << "OK succeeds in alarm mode";

  Barra(2);
  DISJNT *dj = Disjuntor("DJ", 1, 2);
  // Operate mode is set through the engine while the relay still has no breaker, so the editor
  // opens in exactly the state that OK must refuse.
  r->modo(1);
  roteiro().EsperaCaixa(Resposta::Ok, "Para o rele operar ou monitorar e necessario selecionar um disjuntor!");
  TwRELE dlg(nullptr, r, 0);
  ExecutaModal<TwRELE>(dlg, [&](TwRELE *j) {
    EXPECT_TRUE(j->radOperar->isChecked());
    EXPECT_EQ(j->cmbDisjuntor->currentIndex(), -1);
    j->btnOk->click();
    EXPECT_TRUE(j->isVisible()) << "refused, still open";
    // The breaker is still missing at this point, yet the only box expected is the one about the
    // name. The name is checked first, and blanks alone count as empty.
    j->edtNome->setText("   ");
    roteiro().EsperaCaixa(Resposta::Ok, "O campo de nome precisa ser preenchido!");
    j->btnOk->click();
    j->edtNome->setText("Novo");
    j->cmbDisjuntor->setCurrentIndex(0);
    j->cmbEmpresa->setCurrentIndex(0);
    // Monitoring needs a breaker just as operating does. It is accepted here because DJ was
    // selected two lines above.
    j->radMonitorar->setChecked(true);
    j->btnOk->click();
  });
  EXPECT_STREQ(r->name(), "Novo");
  EXPECT_EQ(r->modo(-1), 0);
  EXPECT_EQ(Disjuntor(r), dj);
}

TEST_F(EditorRele, SincronismoEmPontosIguais)
{
  Barra(1);
  Barra(2);
  RELE *r = Registra(new RL25("R"));
  TwRELE dlg(nullptr, r, 0);
  ExecutaModal<TwRELE>(dlg, [&](TwRELE *j) {
    // Both measuring points now name the same bus bar. OK refuses and leaves the dialog open, so
    // the Cancel click is what ends the run.
    j->cmbPontoTp2->setCurrentIndex(j->cmbPontoTp1->currentIndex());
    roteiro().EsperaCaixa(Resposta::Ok, "O Rele de Sincronismo precisa medir informacoes de pontos diferentes!");
    j->btnOk->click();
    j->btnCancelar->click();
  });
}

TEST_F(EditorRele, BotoesDosSubmodelos)
{
  Barra(1);
  Carga("C", 1);
  RELE *r = Registra(new RL51("R"));
  // The three values test what the captions show. The pickup of 0.5 reads "pk: 0.500" and the TC
  // tap of 1.05 reads "tap: 1.050", but a TP tap of 1.005 is close enough to 1 to be left out.
  r->model()->grp("Fnc#51")->setvalor("pickup", 0.5, nullptr);
  r->model()->grp("Fnc#TC")->setvalor("tap", 1.05, nullptr);
  r->model()->grp("Fnc#TP")->setvalor("tap", 1.005, nullptr);
  Edita(r, [&](TwRELE *j) {
    QStringList textos;
    for (QAbstractButton *b : j->BotoesFuncao())
      textos << b->text();
    EXPECT_EQ(textos, (QStringList{"51\npk: 0.500\n", "67", "TC\ntap: 1.050", "TP"})) << "the model's order";
    EXPECT_EQ(j->BotoesFuncao()[0]->toolTip(), "Editar submodelo \"Fnc#51\"");

    // The parameter dialog on "Fnc#51": OK stores 0.8 and the buttons follow; the name typed is
    // reloaded from the relay.
    j->edtNome->setText("digitado");
    // Clicking the sub-model button opens a second modal dialog inside the editor's own run, so
    // its callback is set before the click.
    NoProximoModal([](QWidget *w) {
      auto *d = static_cast<TwMODEL_RELE *>(w);
      // The row is looked up by parameter name, so the test does not depend on the order of the
      // parameters in the model.
      const int l = d->GridPARM->findItems("pickup", Qt::MatchExactly).first()->row();
      d->GridPARM->PoeCelula(l, 2, "0.8");
      d->BitBtnDeviceOK->click();
    });
    j->BotoesFuncao()[0]->click();
    EXPECT_TRUE(j->Modificado());
    EXPECT_EQ(j->BotoesFuncao()[0]->text(), "51\npk: 0.800\n");
    EXPECT_EQ(j->edtNome->text(), "R");
  });
  EXPECT_DOUBLE_EQ(r->model()->grp("Fnc#51")->valor("pickup"), 0.8);
}

TEST_F(EditorRele, CancelarDesfazTrocaEParametros)
{
  Barra(1);
  CARGA *c = Carga("C", 1);
  Barra(2);
  RELE *r = Registra(new RL51("R"));
  se->ligareleno(r, 1, 1);
  se->ligareledevice(r, c, 1, 1);
  // This value differs from the default on purpose. The exchange removes the whole "Fnc#51" group,
  // and Cancel has to bring back the group together with its 0.3.
  r->model()->grp("Fnc#51")->setvalor("pickup", 0.3, nullptr);
  Edita(
      r,
      [&](TwRELE *j) {
        // Changing the index is enough to exchange the function, and entry 1 is "Fnc#51IEC". The
        // old group is gone from the relay at once, before any OK.
        j->cmbFuncao->setCurrentIndex(1);
        EXPECT_TRUE(r->model()->grp("Fnc#51IEC"));
        EXPECT_FALSE(r->model()->grp("Fnc#51"));
        // The tap is changed directly in the model, past the editor's widgets. Cancel still
        // returns it to 1.0, so what it restores is the model and not only the choices made in the
        // combos.
        r->model()->grp("Fnc#TP")->setvalor("tap", 2.0, nullptr);
        j->cmbPontoTp1->setCurrentIndex(1);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
        // test emits it to trigger the write.
        emit j->cmbPontoTp1->activated(1);
        EXPECT_EQ(No(r, "Fnc#TP", "TENS"), se->buscano(2)) << "written at once";
        // This notice belongs to the Cancel click that Edita makes once this action has returned.
        roteiro().EsperaCaixa(Resposta::Ok, "As alterações no modelo (pickup, tape, etc.) serão desfeitas.");
      },
      false);
  ASSERT_TRUE(r->model()->grp("Fnc#51"));
  EXPECT_FALSE(r->model()->grp("Fnc#51IEC"));
  EXPECT_DOUBLE_EQ(r->model()->grp("Fnc#51")->valor("pickup"), 0.3);
  EXPECT_DOUBLE_EQ(r->model()->grp("Fnc#TP")->valor("tap"), 1.0);
  EXPECT_EQ(No(r, "Fnc#TP", "TENS"), se->buscano(1));
  EXPECT_STREQ(r->variavel()->name(), "Imod");
}

TEST_F(EditorRele, TrocaDeDispositivoGravaNaHora)
{
  Barra(1);
  Barra(2);
  // The transformer has both ends in this substation and the line only one. That difference
  // decides below whether a terminal can be chosen.
  auto *t = static_cast<SERIE *>(se->addserie(new TRANSF("T", 1, 13.8, 13.8, 1), 1, 2));
  LT *lt = LinhaChegando("LT", 2);
  RELE *r = Registra(new RL50("R"));
  Edita(
      r,
      [&](TwRELE *j) {
        EXPECT_EQ(Itens(j->cmbDispTc1), (QStringList{"LT", "T"}));
        j->cmbDispTc1->setCurrentIndex(1);
        emit j->cmbDispTc1->activated(1);
        // Both ends are offered and the first is taken at once, so the relay's current input reads
        // terminal 1 before the user touches this combo.
        EXPECT_EQ(Itens(j->cmbTermTc1), (QStringList{"1 - B1 (# 1)", "2 - B2 (# 2)"}));
        EXPECT_TRUE(j->cmbTermTc1->isEnabled());
        EXPECT_EQ(Entrada(r, "Fnc#TC", "CORR")->device(), t);
        EXPECT_EQ(Entrada(r, "Fnc#TC", "CORR")->terminal(), 1);
        j->cmbDispTc1->setCurrentIndex(0);
        emit j->cmbDispTc1->activated(0);
        // The line leaves nothing to choose, so the list is emptied and disabled. The terminal is
        // worked out from the end that arrives here, which is 2.
        EXPECT_EQ(j->cmbTermTc1->count(), 0);
        EXPECT_FALSE(j->cmbTermTc1->isEnabled());
        EXPECT_EQ(Entrada(r, "Fnc#TC", "CORR")->device(), lt);
        EXPECT_EQ(Entrada(r, "Fnc#TC", "CORR")->terminal(), 2) << "the end in this substation";
      },
      false);
  EXPECT_EQ(Entrada(r, "Fnc#TC", "CORR")->device(), nullptr) << "Cancel: unbound as before";
}

TEST_F(EditorRele, GraficoDasAmostras)
{
  Barra(1);
  RELE *r = Registra(new RL81u("R"));
  r->setregistro(1);
  // TemposRegistrados is global. It is emptied before and after the test so that times from one
  // test are not paired with samples of another.
  TemposRegistrados.clear();
  for (int i = 0; i < 3; ++i) {
    r->amostras.add(0.99);
    TemposRegistrados.add(0.1 * i);
  }
  r->amostras.add(0.98); // a sample without a time
  Edita(r, [&](TwRELE *j) {
    EXPECT_TRUE(j->chkRegistroGrafico->isChecked());
    const auto series = j->GraficoMedida->chart()->series();
    ASSERT_EQ(series.size(), 2);
    auto *medida = static_cast<QLineSeries *>(series[0]), *pickup = static_cast<QLineSeries *>(series[1]);
    // Samples and times are paired by index and the plot stops at the shorter list: four samples
    // with three times give three points.
    ASSERT_EQ(medida->count(), 3);
    // The sample is in per unit and the chart in hertz: 0.99 x 60 = 59.4. The second series lies
    // at 0.98 x 60 = 58.8.
    EXPECT_NEAR(medida->at(2).y(), 59.4, 1e-9);
    EXPECT_NEAR(medida->at(2).x(), 0.2, 1e-12);
    EXPECT_NEAR(pickup->at(0).y(), 0.98 * 60, 1e-9);
  });
  EXPECT_EQ(r->amostras.n, 4) << "OK with the box unchanged keeps the samples";

  r->setregistro(0);
  Edita(r, [&](TwRELE *j) {
    EXPECT_FALSE(j->chkRegistroGrafico->isChecked());
    EXPECT_TRUE(j->GraficoMedida->chart()->series().isEmpty());
    j->chkRegistroGrafico->setChecked(true);
  });
  // Ticking the box and clicking OK gives the relay room for samples, which the next run can then
  // fill.
  EXPECT_GT(r->amostras.capacidade(), 0);
  TemposRegistrados.clear();
}

// Infinite bus 1, breaker 1-3, line 2-3; the relay reads the line current at bus 3.
TEST_F(EditorRele, FuncaoTrocadaOperaNaSimulacao)
{
  Rede rd;
  rd.barra(1);
  BARMTO *b2 = rd.barra(2);
  rd.barra(3);
  rd.infinito(1, 1.0, complex(0.0, -1e8));
  auto *dj = static_cast<DISJNT *>(rd.se->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 3));
  LT *lt = rd.linha(2, 3, 0.0, 0.1, 0.0);
  maquina(rd, 1, 1.0, 1e3, 3.0, 0.0, 0.0, 0.0);
  // All bus bars start at 1 pu, so no current flows in the line until the fault is applied.
  for (int b : {1, 2, 3})
    rd.st(b)->tensao(1) = 1.0;
  // The global points at a network local to this test, so it must be cleared at the end, before
  // that network is destroyed.
  SistemaAtual = &rd.see;
  auto *r = new RL51("R");
  rd.se->addrele(r, dj);
  rd.se->ligareleno(r, 3, 1);
  rd.se->ligareledevice(r, lt, 1, 1);

  TwRELE dlg(nullptr, r, 0);
  ExecutaModal<TwRELE>(dlg, [&](TwRELE *j) {
    j->cmbFuncao->setCurrentIndex(j->cmbFuncao->findText("Fnc#51IEC"));
    j->btnOk->click();
  });
  GRP *f = r->model()->grp("Fnc#51IEC");
  ASSERT_NE(f, nullptr);
  // The settings are made after the exchange, because the group they belong to exists only from
  // then on.
  f->setvalor("pickup", 0.4, nullptr);
  f->setvalor("dial", 0.05, nullptr);
  // Zero means that no connection is left open: the new function is wired to the rest of the
  // relay's model.
  EXPECT_EQ(r->model()->checaconexoes(), 0);

  EVENTS ev;
  // The fault reactance is 1/2 - 0.1 = 0.4 pu. With the line's 0.1 pu the total is 0.5 pu, so 1 pu
  // of voltage drives 2 pu through the relay.
  ev.addevento(new APCB(b2, 0.05, complex(0.0, 1.0 / 2.0 - 0.1), 0.0, 0.0, 0.0));
  DYNSIMs s(&rd.see, 2);
  // The negative start value means "not opened yet". If the breaker never opens within the 1000
  // steps of 1 ms, it stays at -1 and the final comparison fails. The expected delay is about
  // 0.214 s, so the breaker should open near 0.264 s.
  double abriu = -1.0;
  for (int n = 1; n <= 1000 && abriu < 0.0; ++n) {
    ASSERT_EQ(s.passo(&ev, n * 1e-3), 0);
    if (!dj->state()->fechado(0))
      abriu = n * 1e-3;
  }
  // I = 2 pu on 0.4: M = 5, t = 0.05 x 0.14 / (5^0.02 - 1).
  EXPECT_NEAR(abriu - 0.05, 0.05 * 0.14 / (std::pow(5.0, 0.02) - 1.0), 0.01);
  // The run leaves the global simulation time at its last step, so it is set back to zero for the
  // tests that follow.
  temposimulacao = 0.0;
  SistemaAtual = nullptr;
}

// The relay of the example case with a short run's samples, and a differential relay.
TEST(EditorReleFotos, Imagens)
{
  CasoExemplo caso;
  if (!caso.carregado)
    GTEST_SKIP() << "example case not loaded";
  SUBEST *centro = nullptr;
  RELE *r51 = nullptr;
  // The search calls itself, which needs a named std::function captured by reference. It goes
  // depth first and keeps the first substation with a relay, since the !centro condition stops
  // later ones from replacing it.
  std::function<void(AREA *)> procura = [&](AREA *a) {
    for (int i = 1; i <= a->maxsubest() && !centro; ++i)
      if (a->subest(i)->maxrele() > 0) {
        centro = a->subest(i);
        r51 = centro->rele(1);
      }
    for (int i = 1; i <= a->maxarea(); ++i)
      procura(a->area(i));
  };
  procura(caso.see->area());
  ASSERT_NE(r51, nullptr);
  // A short run from the load flow's state: a fault on the 138 kV bus bar at 0.1 s.
  caso.see->ativadata("LFLOW");
  {
    LFLOWgen lf(caso.see.get(), 2);
    ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  }
  caso.see->ativadata("DYNAMIC");
  // Recording is switched on before the run, since the chart in the first picture is drawn from
  // these samples.
  r51->setregistro(1);
  r51->model()->grp("Fnc#51")->setvalor("pickup", 0.5, nullptr);
  BARMTO *barra = nullptr;
  for (int i = 1; i <= centro->grafo()->maxno() && !barra; ++i)
    if (BARMTO *b = centro->grafo()->no(i)->barmto(); b && b->vnom() > 100.0)
      barra = b;
  ASSERT_NE(barra, nullptr);
  EVENTS ev;
  ev.addevento(new APCB(barra, 0.1, complex(0.0, 0.1), 0.0, 0.0, 0.0));
  TemposRegistrados.clear();
  {
    DYNSIMa s(caso.see.get(), 2);
    const double h = s.passotempo();
    // The initial state is recorded with time zero, and then each step adds one sample and one
    // time, so both lists stay equal in length.
    s.registra();
    TemposRegistrados.add(0.0);
    // The time is computed as k * h, so rounding errors do not add up over the steps. The small
    // margin keeps the last step when the product lands just above 0.4.
    for (int k = 1; k * h <= 0.4 + 1e-9; ++k) {
      ASSERT_EQ(s.passo(&ev, k * h), 0);
      s.registra();
      TemposRegistrados.add(k * h);
    }
  }
  ASSERT_GT(r51->amostras.n, 10);
  {
    TwRELE dlg(nullptr, r51, 0);
    // The dialog is shown without a modal loop, so the picture can be taken in line. It is then
    // closed with done() instead of a button.
    dlg.show();
    EXPECT_EQ(dlg.pnlEstado->text(), "Sensibilizado") << "above its pickup, no breaker to open";
    SalvaFoto(&dlg, "wRELE-RL51");
    dlg.done(Resultado::Cancela);
  }
  auto *r87 = new RL87("Rele 87");
  centro->addrele(r87, nullptr);
  centro->ligareledevice(r87, centro->lt(1), 2, 1);
  {
    TwRELE dlg(nullptr, r87, 0);
    dlg.show();
    EXPECT_FALSE(dlg.catTc1->isHidden());
    SalvaFoto(&dlg, "wRELE-RL87");
    dlg.done(Resultado::Cancela);
  }
  {
    // The group is cast to MODEL because the sub-model dialog works on a model; the static cast
    // relies on "Fnc#51" being one.
    TwMODEL_RELE dlg(nullptr, r51, static_cast<MODEL *>(r51->model()->grp("Fnc#51")));
    dlg.show();
    EXPECT_TRUE(dlg.TemPickup());
    SalvaFoto(&dlg, "wMODEL_RELE");
  }
  TemposRegistrados.clear();
}

} // namespace
