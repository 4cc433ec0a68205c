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
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <map>

#include <gtest/gtest.h>

namespace {

class Simulacao : public ::testing::Test, protected RedeAtual
{
protected:
  void SetUp() override
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      GTEST_SKIP() << "model library missing";
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
    ASSERT_EQ(loadsee(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx", see.get(), "KAVEL"), 0);
    see->montatopologia(1);
    temposimulacao = 0;
    LimpaRegistrosSimulacao();
    EventosAtuais = new EVENTS;
    for (SHUNT *g : Geradores())
      if (QString(g->name()) == "UG-1")
        ug = g;
    ASSERT_NE(ug, nullptr);
  }
  void TearDown() override
  {
    delete EventosAtuais;
    EventosAtuais = nullptr;
    notificaevento = nullptr;
    temposimulacao = 0;
    LimpaRegistrosSimulacao();
  }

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
  // Runs acao and serves the workers' calls without pause until the run it started ends.
  static void Espera(TwQUELVAR &w, const std::function<void()> &acao)
  {
    QEventLoop laco;
    bool fim = false;
    QObject::connect(&w, &TwQUELVAR::rodadaTerminada, &laco, [&] {
      fim = true;
      laco.quit();
    });
    QTimer::singleShot(120000, &laco, &QEventLoop::quit);
    acao();
    if (!fim)
      laco.exec();
    ASSERT_TRUE(fim);
  }
  // A bolted fault at the node from t0 to t1 (none removed when t1 is not above t0).
  static void Falta(NO *no, double t0, double t1)
  {
    EventosAtuais->addevento(new APCB(no, t0, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
    if (t1 > t0)
      EventosAtuais->addevento(new RMCB(no, t1));
  }
  static QStringList Botoes(TwQUELVAR &w)
  {
    QStringList r;
    for (QAbstractButton *b : w.grpEventos->buttons())
      r << b->text();
    return r;
  }

  SHUNT *ug = nullptr;
};

TEST_F(Simulacao, EventButtonsFollowTheTopology)
{
  auto w = Janela();
  const quelvar::InfoGerador &t = *w->Topologia;
  ASSERT_NE(t.Ponto1(), nullptr);
  const QStringList b = Botoes(*w);
  ASSERT_EQ(static_cast<std::size_t>(b.size()), w->TiposEvento.size());
  EXPECT_EQ(b.last(), "Importar eventos de arquivo...");
  EXPECT_EQ(b[b.size() - 2], "Eventos definidos pelo usuário...");
  EXPECT_EQ(w->TiposEvento.back(), 5);
  // Bus bars first, and no point twice.
  int k = 0;
  if (t.BarramentoBT())
    EXPECT_TRUE(b[k++].startsWith("Curto-Circuito no Barramento \"" + QString(t.BarramentoBT()->name())));
  if (t.BarramentoAT())
    EXPECT_TRUE(b[k++].startsWith("Curto-Circuito no Barramento \"" + QString(t.BarramentoAT()->name())));
  std::vector<int> tipos(w->TiposEvento.begin(), w->TiposEvento.end() - 2);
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
  Roda(*w);
  EXPECT_EQ(w->CodigoErro, -1);
  EXPECT_EQ(w->Contexto, 2);
  EXPECT_EQ(w->PageContexto->currentWidget(), w->TabResultados);
  EXPECT_EQ(notificaevento, nullptr);
  EXPECT_EQ(w->ThreadSimulacao, nullptr);
  EXPECT_FALSE(w->btnPararSimulacao->isEnabled());
  ASSERT_FALSE(w->EstadosReles.empty());
  ASSERT_EQ(w->lstMonitorReles->topLevelItemCount(), static_cast<int>(w->EstadosReles.size()));
  bool operou = false;
  std::map<RELE *, int> ultimo;
  for (int i = 0; i < w->lstMonitorReles->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = w->lstMonitorReles->topLevelItem(i);
    const simulacao::EstadoRele &e = w->EstadosReles[static_cast<std::size_t>(i)];
    EXPECT_EQ(item->text(0), QString::asprintf("%.3f", e.tempo));
    EXPECT_EQ(item->text(1), QString(e.rele->name()));
    EXPECT_EQ(item->foreground(3).color(), quelvar::CorEstadoRele(item->text(3)));
    if (i > 0)
      EXPECT_LE(w->EstadosReles[static_cast<std::size_t>(i - 1)].tempo, e.tempo);
    if (item->text(3) == "Operou")
      EXPECT_EQ(item->foreground(3).color(), QColor(137, 16, 3));
    ultimo[e.rele] = e.estado;
  }
  // A symbol takes the highest state its relays ended in.
  for (auto [rele, estado] : ultimo) {
    quelvar::SimboloRele *s = w->Diagrama->SimboloDoRele(rele);
    if (!s)
      continue;
    EXPECT_GE(s->Estado(), estado);
    if (estado == 4) {
      operou = true;
      EXPECT_EQ(s->Cor(), quelvar::SimboloRele::CorEstado(4));
    }
  }
  EXPECT_TRUE(operou);
  EXPECT_FALSE(w->Diagrama->Bloqueado());
}

} // namespace
