// Scenario 4: a machine against an infinite bus (examples/maquina-barra-infinita.fdx) with the
// substation panel docked. The generator's inertia changed in its device dialog, a meter of its
// speed added on the meter page, a fault and its removal added in the event editor, the load flow
// run, a full simulation of 2 s monitoring the meter; the live chart and the graph recorder show its curve,
// and the recorder's export of every meter holds every recorded sample.
#include "Nucleo/Aplicativos/Simulacao/Udynsim.h"
#include "Nucleo/Aplicativos/uFLOW.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Manutencao/Udevice.h"
#include "Nucleo/Manutencao/Uexport.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/janela_fix.h"
#include "apps/events.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <cmath>
#include <memory>

namespace {

void Digita(QLineEdit *e, const QString &texto)
{
  e->setText(texto);
  QFocusEvent saida(QEvent::FocusOut);
  QCoreApplication::sendEvent(e, &saida);
}

// The parameter's value typed into a model dialog's grid.
void PoeParametro(GradeTexto *g, const char *nome, const QString &valor)
{
  for (int l = 0; l < g->rowCount(); ++l)
    if (g->Celula(l, 0) == nome)
      return g->PoeCelula(l, 2, valor);
  ADD_FAILURE() << "sem o parametro " << nome;
}

// The inertia of the generator's machine, as stored in its dynamic model.
double Inercia(DEVICE *gerador)
{
  std::unique_ptr<MODEL> grupo(gerador->data()->model("DYNAMIC"));
  for (int i = 1; grupo && i <= grupo->maxgrp(); ++i)
    if (std::string(grupo->grp(i)->name()).rfind("MaqSincr", 0) == 0)
      return grupo->grp(i)->valor("H");
  return NAN;
}

class CenarioSimulacao : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "maquina-barra-infinita.fdx", pasta_ / "maquina.fdx");
    janela_ = std::make_unique<TwINTERF>();
    subs_ = std::make_unique<TwSUBS>(janela_->tvwSee);
    subs_->Instala();
    janela_->setWindowState(Qt::WindowNoState);
    janela_->resize(1000, 640);
    janela_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
    roteiro().EsperaArquivo(QString::fromStdString((pasta_ / "maquina.fdx").string()));
    janela_->actFileOpen->trigger();
    ASSERT_NE(SistemaAtual, nullptr);
  }
  void TearDown() override
  {
    JanelaPrincipal::TearDown();
    subs_.reset();
  }
  std::unique_ptr<TwSUBS> subs_;
};

} // namespace

TEST_F(CenarioSimulacao, InerciaEventoSimulacaoEGrafico)
{
  auto *no = janela_->tvwSee->findItems("USINA", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(no, nullptr);
  janela_->tvwSee->setCurrentItem(no);
  SUBEST *usina = subs_->Subestacao();
  ASSERT_NE(usina, nullptr);
  DEVICE *ug = usina->buscadevice("UG-1");
  ASSERT_NE(ug, nullptr);
  ASSERT_DOUBLE_EQ(Inercia(ug), 4.0);

  // The generator's dialog from its row: the machine's parameters, H from 4 to 6.
  GradeTexto *shunts = subs_->Quadro(PgShunts).Grade;
  int linha = -1;
  for (int l = 0; l < shunts->rowCount(); ++l)
    if (shunts->Celula(l, 1) == "UG-1")
      linha = l;
  ASSERT_GE(linha, 0);
  shunts->SelecionaLinha(linha);
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwSHUNT *>(w);
    ASSERT_NE(d, nullptr);
    d->pagModels->setCurrentWidget(d->tabDynamic);
    ASSERT_FALSE(d->pnlDynGerdStd->isHidden());
    NoProximoModal([](QWidget *w) {
      auto *m = qobject_cast<TwMODEL *>(w);
      ASSERT_NE(m, nullptr);
      PoeParametro(m->GridPARM, "H", "6");
      SalvaFoto(m, "cenario4-wMODEL");
      m->BitBtnDeviceOK->click();
    });
    d->btnMaq->click();
    SalvaFoto(d, "cenario4-wSHUNT");
    d->btnOK->click();
  });
  emit shunts->cellDoubleClicked(linha, 0);
  EXPECT_DOUBLE_EQ(Inercia(ug), 6.0);
  EXPECT_FALSE(CasoGravado);

  // A meter of the machine's speed from the meter page.
  const int medidores = usina->maxmedidor();
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwEXPORT *>(w);
    ASSERT_NE(d, nullptr);
    d->ComboDevice->setCurrentIndex(d->ComboDevice->findText("UG-1"));
    const int w_ = d->ComboSinal->findText("W");
    ASSERT_GE(w_, 0) << d->ComboSinal->count();
    d->ComboSinal->setCurrentIndex(w_);
    d->EditNome->setText("W-UG1");
    SalvaFoto(d, "cenario4-wEXPORT");
    d->BitBtnDeviceOK->click();
  });
  subs_->findChild<QAction *>("AdicionarEXPORT")->trigger();
  ASSERT_EQ(usina->maxmedidor(), medidores + 1);
  MEDIDOR *velocidade = usina->medidor(usina->maxmedidor());
  EXPECT_STREQ(velocidade->name(), "W-UG1");

  // A fault at the plant's bus at 0.5 s, removed at 0.6 s.
  NoProximoModal([](QWidget *w) {
    auto *e = qobject_cast<TwEVENTOS *>(w);
    ASSERT_NE(e, nullptr);
    for (auto [acao, tempo] : {std::pair{e->actAddAPCB, "0.5"}, std::pair{e->actAddRMCB, "0.6"}}) {
      NoProximoModal([tempo](QWidget *d) {
        d->findChild<QLineEdit *>("edtTempo")->setText(tempo);
        d->findChild<QPushButton *>("btnOk")->click();
      });
      acao->trigger();
    }
    SalvaFoto(e, "cenario4-wEVENTOS");
    e->btnOk->click();
  });
  janela_->actSystemEvents->trigger();
  ASSERT_EQ(EventosAtuais->lista.n, 2);

  // The operating point from the load-flow dialog, the simulation's start.
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwFLOW *>(w);
    ASSERT_NE(d, nullptr);
    d->btnExec->click();
    EXPECT_EQ(d->PanelIters->palette().color(QPalette::Window), QColor(0, 255, 0));
    d->btnClose->click();
  });
  janela_->actAppLoadFlow->trigger();

  // The full simulation to 2 s, the speed monitored.
  size_t aoVivo = 0;
  NoProximoModal([&](QWidget *w) {
    auto *s = qobject_cast<TwDYNSIM *>(w);
    ASSERT_NE(s, nullptr);
    Digita(s->edtTf, "2");
    QTreeWidgetItem *no = NoArvore(s->TreeMeds, velocidade);
    ASSERT_NE(no, nullptr);
    s->TreeMeds->setCurrentItem(no);
    ASSERT_EQ(s->medidoresMonitorados, std::vector<MEDIDOR *>{velocidade});
    s->btnEXEC->click();
    QPointer<TSimulacaoThread> t = s->Thread();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->Espera(120000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!s->Rodando());
    ASSERT_GE(s->chartMonitor1->NumSeries(), 1);
    aoVivo = s->chartMonitor1->Serie(0)->Conta();
    SalvaFoto(s, "cenario4-wDYNSIM");
    s->btnFechar->click();
  });
  janela_->actAppDynSim->trigger();
  ASSERT_GT(TemposRegistrados.n, 100);
  // A sample at the start of each step: the last one a step before the end.
  EXPECT_NEAR(TemposRegistrados[TemposRegistrados.n], 1.995, 1e-9);
  ASSERT_EQ(velocidade->amostras.n, TemposRegistrados.n);
  EXPECT_GT(aoVivo, 10u);
  // At rest until the fault, which swings the speed away from synchronism.
  double antes = 0, depois = 0;
  for (int i = 1; i <= velocidade->amostras.n; ++i)
    (TemposRegistrados[i] < 0.5 ? antes : depois) =
        std::max(TemposRegistrados[i] < 0.5 ? antes : depois, std::abs(velocidade->amostras[i] - velocidade->amostras[1]));
  EXPECT_LT(antes, 1e-5);
  EXPECT_GT(depois, 1e-3);

  // The graph recorder: the speed on the chart, every meter exported.
  const QString todos = QString::fromStdString((pasta_ / "medidores.csv").string());
  NoProximoModal([&](QWidget *w) {
    auto *j = qobject_cast<TwVSIM_MEDIDOR *>(w);
    ASSERT_NE(j, nullptr);
    j->PlotaNo(j->Arvore()->NoDoMedidor(velocidade), j->GraficoAtual(), false);
    ASSERT_GE(j->GraficoAtual()->NumSeries(), 1);
    EXPECT_EQ(int(j->GraficoAtual()->Serie(0)->X().size()), TemposRegistrados.n);
    roteiro().EsperaArquivo(todos, 3);
    j->findChild<QToolButton *>("tbSalvarMedidores")->click();
    SalvaFoto(j, "cenario4-wVSIM_MEDIDOR");
    j->close();
  });
  janela_->actReportMedd->trigger();

  QFile f(todos);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QStringList linhas = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  // The header's lines, then the column titles, then a line per sample.
  while (!linhas.isEmpty() && !linhas.first().startsWith("tempo"))
    linhas.removeFirst();
  ASSERT_FALSE(linhas.isEmpty());
  const QStringList titulos = linhas.takeFirst().trimmed().split(',');
  const qsizetype coluna = titulos.indexOf(titulos.filter("W-UG1").value(0));
  ASSERT_GT(coluna, 0) << titulos.join('|').toStdString();
  ASSERT_EQ(linhas.size(), TemposRegistrados.n);
  for (int i = 0; i < TemposRegistrados.n; i += 50) {
    const QStringList c = linhas[i].split(',');
    EXPECT_NEAR(c.value(0).toDouble(), TemposRegistrados[i + 1], 1e-6) << i;
    EXPECT_NEAR(c.value(coluna).toDouble(), velocidade->amostras[i + 1], 1e-5) << i;
  }
  SalvaFoto(janela_.get(), "cenario4-wINTERF");
}
