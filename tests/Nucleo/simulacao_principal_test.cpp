// The simulation windows from the main window: a run on an example case, the case restored from
// the window, the event log action, and a closed case leaving no samples or log behind.
#include "Nucleo/Aplicativos/Simulacao/Ucombinada.h"
#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Plataforma/Textos.h"
#include "janela_fix.h"
#include "see/nvsee.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class SimulacaoPrincipal : public JanelaPrincipal
{
protected:
  void SetUp() override
  {
    JanelaPrincipal::SetUp();
    caso_ = AbreExemplo("maquina-barra-infinita.fdx", "maquina.fdx");
    ASSERT_NE(SistemaAtual, nullptr);
  }
  // In the fast-run window the action opens, of the given class: a run to 3 s, then closed.
  void CorreAte3(QAction *acao, const char *classe)
  {
    NoProximoModal([classe](QWidget *w) {
      auto *janela = qobject_cast<TwFASTSIM *>(w);
      ASSERT_NE(janela, nullptr);
      EXPECT_STREQ(w->metaObject()->className(), classe);
      EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
      janela->edtTf->setText("3");
      QFocusEvent saida(QEvent::FocusOut);
      QCoreApplication::sendEvent(janela->edtTf, &saida);
      janela->btnEXEC->click();
      QPointer<TSimulacaoThread> t = janela->Thread();
      ASSERT_TRUE(t);
      EXPECT_TRUE(t->Espera(120000));
      janela->btnFechar->click();
    });
    acao->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Steps of 1 s: the start twice, then 1 and 2.
    EXPECT_EQ(TemposRegistrados.n, 4);
  }
  fs::path caso_;
};

TEST_F(SimulacaoPrincipal, CorridaEFechamentoDoCaso)
{
  CorreAte3(janela_->actAppFastSim, "TwFASTSIM");
  EXPECT_GT(LogsSimulacao.Tamanho(), 0u);

  // The log window from its action shows the run's records.
  NoProximoModal([](QWidget *w) {
    auto *log = qobject_cast<TwLOG *>(w);
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->lstViewLog->model()->rowCount(), static_cast<int>(LogsSimulacao.Tamanho()));
    log->ButtonFechar->click();
  });
  janela_->actReportEvents->trigger();

  janela_->actFileClose->trigger();
  EXPECT_EQ(SistemaAtual, nullptr);
  EXPECT_EQ(TemposRegistrados.n, 0);
  EXPECT_EQ(LogsSimulacao.Tamanho(), 0u);
}

TEST_F(SimulacaoPrincipal, CombinadaPelaAcao)
{
  ASSERT_TRUE(janela_->actAppCombSim->isVisible());
  CorreAte3(janela_->actAppCombSim, "TwCOMBINADA");
}

TEST_F(SimulacaoPrincipal, RestaurarCasoReabreOArquivo)
{
  SistemaAtual->area()->setname("Alterada");
  NoProximoModal([](QWidget *w) {
    auto *janela = qobject_cast<TwFASTSIM *>(w);
    ASSERT_NE(janela, nullptr);
    janela->btnRestaurar->click();
  });
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1049));
  janela_->actAppFastSim->trigger();
  ASSERT_NE(SistemaAtual, nullptr);
  EXPECT_STRNE(SistemaAtual->area()->name(), "Alterada");
  EXPECT_EQ(janela_->ArquivoCaso, QString::fromStdString(caso_.string()));
}

} // namespace
