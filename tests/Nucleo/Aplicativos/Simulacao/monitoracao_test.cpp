// The simulation window's monitoring: meter scales, the live and history charts with their axes
// and event markers, the tree selection, the progress panel and its fade, the log colours, and
// the chart menu's exports; on small cases run through the window.
#include "caso.h"
#include "janela.h"

#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Servicos.h"
#include "roteiro.h"
#include "utils/global.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

// A fast window whose run's end a test can watch before the window puts itself back.
class Vigiada : public TwFASTSIM
{
public:
  using TwFASTSIM::IniciaSimulacao;
  // Runs at the end of the run, while the live chart is still up. The lambdas set here capture
  // locals of the test by reference, so those locals must outlive the run.
  std::function<void()> antesDoFim;

  // The hook has to come before the base call, which puts the tree and the chart back to their
  // state after a run. The check is needed because calling an empty std::function throws, and
  // DesvanecimentoTerminaNoBranco ends its runs without setting a hook.
  void FinalizaSimulacao() override
  {
    if (antesDoFim)
      antesDoFim();
    TwFASTSIM::FinalizaSimulacao();
  }
};

// The points of a series held by value, so that they can still be compared once the chart has
// replaced its live series with the history.
struct Curva
{
  std::vector<double> x, y;
};

Curva Copia(const TSerie *s)
{
  return {s->X(), s->Y()};
}

// Builds a delivery for PlotaEstados: one state per pair, each with a single point of time and raw
// value. It therefore suits a chart with one monitored meter. The scale is not applied here: {0.1,
// 0.5} is drawn at -50 for a generator's power.
simulacao::ListaEstados Estados(const std::vector<std::pair<double, double>> &pontos)
{
  simulacao::ListaEstados r;
  for (const auto &[t, v] : pontos) {
    auto e = std::make_unique<simulacao::EstadoMedidores>();
    e->pontos.push_back({t, v});
    r.push_back(std::move(e));
  }
  return r;
}

// Checks the factor and axis title of each kind of meter, then that the live chart really applies
// them. The sign depends on where a power meter sits: on the generator it is -100, while on the
// load, or on no device at all, it is 100.
TEST_F(Janela, EscalaDeCadaMedidor)
{
  Usa(std::make_unique<Caso>());
  auto *mwGerador = caso->r.se->addmedidordevice(new MW("PG"), caso->a.g, 1);
  auto *mvarGerador = caso->r.se->addmedidordevice(new MVAR("QG"), caso->a.g, 1);
  auto *mwCarga = caso->r.se->addmedidordevice(new MW("PC"), caso->r.carga(3, 0.1, 0.0), 1);
  const double grau = 180.0 / std::numbers::pi;
  const struct
  {
    std::function<MEDIDOR *()> medidor;
    double fator;
    const char *titulo;
  } casos[] = {
      {[] { return new VOLT("V", 1, 0); }, 1.0, "[pu]"},
      {[] { return new VOLT("A", 1, 1); }, grau, "graus"},
      {[] { return new AMPR("I", 1, 0); }, 1.0, "[pu]"},
      {[] { return new AMPR("IA", 1, 1); }, grau, "graus"},
      {[] { return new MVA("S"); }, 100.0, "[MVA]"},
      {[&] { return mwGerador; }, -100.0, "[MW]"},
      {[&] { return mvarGerador; }, -100.0, "[Mvar]"},
      {[&] { return mwCarga; }, 100.0, "[MW]"},
      {[] { return new MW("P"); }, 100.0, "[MW]"},
      {[] { return new STAT("E"); }, 1.0, "[pu]"},
      {[] { return new FREQ("F", 'B'); }, 60.0, "[Hz]"},
      {[] { return new EXPORT("X1", "delt"); }, grau, "[graus]"},
      {[] { return new EXPORT("X2", "W"); }, 1.0, "[rad/s]"},
      {[] { return new EXPORT("X3", "FMAQ"); }, 1.0, "[Hz]"},
      {[] { return new EXPORT("X4", "PMEC"); }, 1.0, "[MW]"},
      {[] { return new EXPORT("X5", "PELE"); }, 1.0, "[MW]"},
      {[] { return new EXPORT("X6", "Efd"); }, 1.0, "[pu]"},
  };
  for (const auto &c : casos) {
    MEDIDOR *m = c.medidor();
    // Ownership differs between the cases. The meters placed in the network have a container and
    // stay with it, so deleting them here would leave the network with a dangling pointer. The
    // loose ones belong to nobody and are freed at the end of each turn.
    std::unique_ptr<MEDIDOR> solto(m->container() ? nullptr : m);
    // Starts with a text that no case expects, so a title left unwritten fails the comparison.
    QString titulo = "x";
    EXPECT_DOUBLE_EQ(TwSIMULACAO::EscalaMedidor(m, titulo), c.fator) << m->name();
    EXPECT_EQ(titulo, QString::fromUtf8(c.titulo)) << m->name();
  }
  // The base power of the case, which an import may change.
  MVAbase = 250.0;
  QString titulo;
  EXPECT_EQ(TwSIMULACAO::EscalaMedidor(mwGerador, titulo), -250.0);
  // MVAbase is a global, so it has to go back to 100 before the plots below, which expect 0.5 to
  // be drawn at -50. The check above is an EXPECT, which does not leave the test, so this line is
  // reached even when it fails.
  MVAbase = 100.0;

  // Plotted: a generator's 0.5 at -50; an angle of 0.5 rad at 28.65 on an axis in degrees.
  auto *angulo = caso->r.se->addmedidorno(new VOLT("ANG", 1, 1), 2);
  caso->r.see.montatopologia(1);
  TwFASTSIM w;
  w.show();
  for (const auto &[m, y, eixo] : {std::tuple<MEDIDOR *, double, const char *>{mwGerador, -50.0, "[MW]"},
                                   {angulo, 0.5 * grau, "graus"}}) {
    // The meters and the time limits are set before PreparaGrafico, which builds the chart from
    // them; only then can PlotaEstados add points.
    w.medidoresMonitorados = {m};
    w.tempoInicial = 0.0;
    w.tempoFinal = 1.0;
    w.PreparaGrafico();
    auto estados = Estados({{0.1, 0.5}});
    w.PlotaEstados(estados);
    ASSERT_EQ(w.chartMonitor1->NumSeries(), 2);
    EXPECT_DOUBLE_EQ(w.chartMonitor1->Serie(0)->Y().at(0), y);
    // Ties the computed value to a written number: 0.5 * 180 / pi is 28.648, within 0.005 of
    // 28.65.
    EXPECT_NEAR(y, m == angulo ? 28.65 : -50.0, 0.005);
    EXPECT_EQ(w.chartMonitor1->TituloEixo(Eixo::Esquerdo), QString::fromUtf8(eixo));
    EXPECT_EQ(w.chartMonitor1->TituloEixo(Eixo::Inferior), "tempo [s]");
  }
}

// The vertical axis takes a tenth of the curve's span as margin on both sides, or 0.1 when that
// tenth is too small. The chart is prepared again for each case, which drops the earlier extremes:
// otherwise the third case would still start at -0.2 instead of 0.999.
TEST_F(Janela, EixosDoGraficoAoVivo)
{
  Usa(std::make_unique<Caso>());
  TwFASTSIM w;
  w.show();
  w.medidoresMonitorados = {caso->v2};
  w.tempoInicial = 1.0;
  w.tempoFinal = 3.0;
  const struct
  {
    double y0, y1, minimo, maximo;
  } casos[] = {
      {1.0, 1.0, 0.9, 1.1},       // flat: ±0.1
      {0.0, 2.0, -0.2, 2.2},      // span 2.0: margin 0.2
      {1.0, 1.01, 0.999, 1.011},  // span 0.01: margin 0.001
      {1.0, 1.004, 0.9, 1.104},   // span 0.004: a tenth below 0.0005, margin 0.1
  };
  for (const auto &c : casos) {
    w.PreparaGrafico();
    auto estados = Estados({{1.5, c.y0}, {2.0, c.y1}});
    w.PlotaEstados(estados);
    EXPECT_NEAR(w.chartMonitor1->Minimo(Eixo::Esquerdo), c.minimo, 1e-6) << c.y1;
    EXPECT_NEAR(w.chartMonitor1->Maximo(Eixo::Esquerdo), c.maximo, 1e-6) << c.y1;
    // The time axis starts at the first point delivered, 1.5, and not at tempoInicial, 1.0. Its
    // end is tempoFinal as long as no point lies beyond it.
    EXPECT_EQ(w.chartMonitor1->Minimo(Eixo::Inferior), 1.5);
    EXPECT_EQ(w.chartMonitor1->Maximo(Eixo::Inferior), 3.0);
  }
  // Points past the end widen the time axis.
  auto depois = Estados({{3.5, 1.0}});
  w.PlotaEstados(depois);
  EXPECT_EQ(w.chartMonitor1->Maximo(Eixo::Inferior), 3.5);

  // No time span: the series go; the next delivery brings them back and is dropped, the one
  // after it is drawn.
  w.tempoFinal = w.tempoInicial;
  w.PreparaGrafico();
  EXPECT_EQ(w.chartMonitor1->NumSeries(), 0);
  w.tempoFinal = 3.0;
  auto primeira = Estados({{1.5, 1.0}});
  w.PlotaEstados(primeira);
  ASSERT_EQ(w.chartMonitor1->NumSeries(), 2);
  EXPECT_EQ(w.chartMonitor1->Serie(0)->Conta(), 0u);
  auto segunda = Estados({{1.6, 1.0}, {1.7, 1.1}});
  w.PlotaEstados(segunda);
  EXPECT_EQ(w.chartMonitor1->Serie(0)->X(), (std::vector<double>{1.6, 1.7}));
  // Nothing for an empty delivery or one without meters.
  simulacao::ListaEstados vazia;
  w.PlotaEstados(vazia);
  // A state without points counts as nothing to draw, just like an empty list: the series keeps
  // its two points.
  vazia.push_back(std::make_unique<simulacao::EstadoMedidores>());
  w.PlotaEstados(vazia);
  EXPECT_EQ(w.chartMonitor1->Serie(0)->Conta(), 2u);
}

// Follows one meter through a whole run: the picture before it, the live curve caught by the hook
// just before the end, and the history the window draws afterwards. Live points and history are
// both compared with the samples recorded in the meter.
TEST_F(Janela, CorridaMonitorada)
{
  Usa(std::make_unique<Caso>());
  auto *mw = static_cast<MW *>(caso->r.se->addmedidordevice(new MW("PG"), caso->a.g, 1));
  caso->eventos.addevento(new ABDJ(caso->dj, 5.0, true, true, true));
  caso->r.see.montatopologia(1);
  Vigiada w;
  w.show();
  Destrava(w);
  Digita(w.edtTf, "10");
  Digita(w.edtDT, "0.01");
  QTreeWidgetItem *no = NoArvore(w.TreeMeds, mw);
  ASSERT_TRUE(no);
  w.TreeMeds->setCurrentItem(no);
  // Nothing recorded yet: the name over the picture.
  EXPECT_EQ(w.lblNomeMedidor->text(), no->text(0));
  EXPECT_TRUE(w.chartMonitor1->isHidden());

  Curva ao_vivo, marcas;
  bool arvoreOculta = false, graficoVisivel = false;
  w.antesDoFim = [&] {
    ao_vivo = Copia(w.chartMonitor1->Serie(0));
    marcas = Copia(w.chartMonitor1->Serie(1));
    arvoreOculta = w.TreeMeds->isHidden();
    graficoVisivel = w.chartMonitor1->isVisible();
    SalvaFoto(&w, "wFASTSIM-monitorada");
  };
  Executa(w);
  EXPECT_TRUE(arvoreOculta);
  EXPECT_TRUE(graficoVisivel);
  EXPECT_FALSE(w.TreeMeds->isHidden());

  // Live: snapshot j is pass j's sample (the start time is recorded twice), times the
  // generator's factor.
  const int n = TemposRegistrados.n;
  ASSERT_EQ(n, 1001);
  ASSERT_EQ(mw->amostras.n, n);
  ASSERT_GT(ao_vivo.x.size(), 900u);
  // The curve may lack a few of the last passes when the hook reads it, so the count is only
  // bounded. The loop below still demands that the points present follow the samples one by one
  // from the start, so a gap in the middle fails.
  ASSERT_LE(ao_vivo.x.size(), static_cast<std::size_t>(n - 1));
  for (std::size_t j = 0; j < ao_vivo.x.size(); ++j) {
    // The recorded arrays count from 1, and index 1 is the extra sample of the start time. Live
    // point 0 is therefore sample 2, and point 999 would be sample 1001, the last.
    const int i = static_cast<int>(j) + 2;
    ASSERT_EQ(ao_vivo.x[j], TemposRegistrados[i]) << j;
    ASSERT_EQ(ao_vivo.y[j], -100.0 * mw->amostras[i]) << j;
  }
  // One live marker per event record, at its time on the curve.
  std::vector<double> instantes;
  for (const auto &r : LogsSimulacao.Copia())
    if (CategoriaMensagem(r.mensagem) == 1)
      instantes.push_back(r.tempo);
  ASSERT_EQ(instantes.size(), 1u);
  ASSERT_EQ(marcas.x.size(), 1u);
  // The marker sits on a curve point, so it may be off the event's record by one step of 0.01; the
  // 1e-9 covers rounding.
  EXPECT_NEAR(marcas.x[0], instantes[0], 0.01 + 1e-9);

  // After: the history, one sample in every stride, and the event's marker on it.
  ASSERT_EQ(w.chartMonitor1->NumSeries(), 2);
  const TSerie *historia = w.chartMonitor1->Serie(0);
  const int passo = TwSIMULACAO::PassoHistorico(n, static_cast<int>(w.chartMonitor1->RetanguloPlot().width()));
  // Samples 1, 1 + passo, 1 + 2 * passo and so on are kept. With 1001 samples, a stride of 2 gives
  // 501 points ending at sample 1001, and a stride of 3 gives 334 ending at sample 1000.
  ASSERT_EQ(historia->Conta(), static_cast<std::size_t>((n - 1) / passo + 1));
  for (std::size_t j = 0; j < historia->Conta(); ++j) {
    const int i = 1 + static_cast<int>(j) * passo;
    ASSERT_EQ(historia->X()[j], TemposRegistrados[i]);
    ASSERT_EQ(historia->Y()[j], -100.0 * mw->amostras[i]);
  }
  EXPECT_EQ(w.chartMonitor1->Minimo(Eixo::Inferior), 0.0);
  // After a run tempoInicial holds the time reached, here about 10, and the history's axis ends
  // exactly there.
  EXPECT_EQ(w.chartMonitor1->Maximo(Eixo::Inferior), w.tempoInicial);
  EXPECT_NEAR(w.tempoInicial, 10.0, 1e-9);
  const TSerie *marcasHistoria = w.chartMonitor1->Serie(1);
  ASSERT_EQ(marcasHistoria->Conta(), 1u);
  EXPECT_EQ(marcasHistoria->X()[0], 5.0);
  // The last history point at or before the event. The marker takes that point's height with no
  // interpolation, although its time stays exactly 5.0.
  const auto antes = std::upper_bound(historia->X().begin(), historia->X().end(), 5.0) - 1;
  EXPECT_EQ(marcasHistoria->Y()[0], historia->Y()[static_cast<std::size_t>(antes - historia->X().begin())]);
  SalvaFoto(&w, "wFASTSIM-historico");
  // Kept as a number because the next selection removes the chart's series, after which historia
  // must not be used.
  const std::size_t pontos = historia->Conta();

  // An island node: the chart goes, the meter stays monitored for the next run.
  w.TreeMeds->setCurrentItem(w.TreeMeds->topLevelItem(0));
  EXPECT_EQ(w.lblNomeMedidor->text(), "Selecione um Medidor");
  EXPECT_TRUE(w.chartMonitor1->isHidden());
  EXPECT_FALSE(w.imgSimulacao->isHidden());
  EXPECT_EQ(w.chartMonitor1->NumSeries(), 0);
  EXPECT_EQ(w.medidoresMonitorados, std::vector<MEDIDOR *>{mw});
  // Back on the meter: its history.
  w.TreeMeds->setCurrentItem(no);
  EXPECT_FALSE(w.chartMonitor1->isHidden());
  EXPECT_EQ(w.chartMonitor1->Serie(0)->Conta(), pontos);
}

// With no meter selected the run still fills the log, but the chart stays hidden and without
// series both during the run and after it.
TEST_F(Janela, CorridaSemMedidor)
{
  Usa(std::make_unique<Caso>());
  caso->eventos.addevento(new ABDJ(caso->dj, 0.5, true, true, true));
  Vigiada w;
  w.show();
  Destrava(w);
  Digita(w.edtTf, "1");
  Digita(w.edtDT, "0.01");
  QString durante;
  bool graficoOculto = false;
  w.antesDoFim = [&] {
    durante = w.lblNomeMedidor->text();
    graficoOculto = w.chartMonitor1->isHidden();
  };
  Executa(w);
  EXPECT_EQ(durante, "Simulando...");
  EXPECT_TRUE(graficoOculto);
  EXPECT_EQ(w.lblNomeMedidor->text(), "Selecione um Medidor");
  EXPECT_EQ(w.chartMonitor1->NumSeries(), 0);
  EXPECT_GE(w.lstViewLog->model()->rowCount(), 3);
  EXPECT_EQ(w.lblDuracao->text(), "00:00");
}

// Minutes are not carried into hours: 7389 s is 123 * 60 + 9, shown as 123:09. The strides agree
// with n / (largura + 1) rounded down and never below 1: 10000 / 401 gives 24, 802 / 401 gives 2,
// 400 / 401 is raised to 1, and a width of 0 gives n itself.
TEST_F(Janela, DuracaoEPassoDoHistorico)
{
  const struct
  {
    long long segundos;
    const char *texto;
  } duracoes[] = {{4500, "75:00"}, {9, "00:09"}, {425, "07:05"}, {7389, "123:09"}, {0, "00:00"}};
  for (const auto &d : duracoes)
    EXPECT_EQ(TwSIMULACAO::TextoDuracao(d.segundos), d.texto);
  const struct
  {
    int n, largura, passo;
  } passos[] = {{10000, 400, 24}, {400, 400, 1}, {0, 400, 1}, {802, 400, 2}, {100, 0, 100}};
  for (const auto &p : passos)
    EXPECT_EQ(TwSIMULACAO::PassoHistorico(p.n, p.largura), p.passo) << p.n;
}

TEST_F(Janela, DesvanecimentoTerminaNoBranco)
{
  Usa(std::make_unique<Caso>());
  Vigiada w;
  w.show();
  w.IniciaSimulacao();
  EXPECT_EQ(w.CorProgresso(), QColor(215, 228, 242));
  EXPECT_EQ(w.PanelProgress->width(), 0);
  EXPECT_TRUE(w.TimerInfo->isActive());
  w.FinalizaSimulacao();
  EXPECT_FALSE(w.TimerInfo->isActive());
  ASSERT_TRUE(w.TimerFadeOut->isActive());
  EXPECT_EQ(w.PanelProgress->geometry(), w.PanelTempo->contentsRect());
  int ticks = 0;
  QColor antes = w.CorProgresso();
  // The ticks are called by hand with no event loop running, so the count does not depend on real
  // time. The limit of 100 keeps a fade that never stops from hanging the test.
  while (w.TimerFadeOut->isActive() && ticks < 100) {
    w.TimerFadeOutTimer();
    ++ticks;
    const QColor agora = w.CorProgresso();
    EXPECT_GE(agora.red(), antes.red());
    EXPECT_GE(agora.blue(), antes.blue());
    antes = agora;
  }
  EXPECT_GE(ticks, 49);
  EXPECT_LE(ticks, 52);
  EXPECT_EQ(w.CorProgresso(), QColor(Qt::white));
  // A new run stops a fade under way.
  w.FinalizaSimulacao();
  // A single tick leaves the colour short of white, which proves the fade is under way when the
  // new run starts.
  w.TimerFadeOutTimer();
  EXPECT_NE(w.CorProgresso(), QColor(Qt::white));
  w.IniciaSimulacao();
  EXPECT_FALSE(w.TimerFadeOut->isActive());
  EXPECT_EQ(w.CorProgresso(), QColor(215, 228, 242));
  w.FinalizaSimulacao();
}

// The same message takes its colour from the machine it concerns: green for a, blue for b, and
// none of its own, an invalid QColor, without a device. The convergence message is red even with
// no device, and other messages stay uncoloured whatever the device.
TEST_F(Janela, CoresDoLog)
{
  Usa(std::make_unique<Caso>());
  TwFASTSIM w;
  w.show();
  caso->a.g->setname("Maquina rapida");
  caso->b.g->setname("Maquina completa");
  const struct
  {
    const char *mensagem;
    DEVICE *dispositivo;
    QColor cor;
  } casos[] = {
      {"N?O CONVERGENCIA DETECTADA", nullptr, Qt::red},
      {"Alternou para a simulacao", caso->a.g, QColor(0, 128, 0)},
      {"Alternou para a simulacao", caso->b.g, Qt::blue},
      {"Alternou para a simulacao", nullptr, QColor()},
      {"ABERTO EQUIPAMENTO DE MANOBRA", caso->a.g, QColor()},
      {"qualquer", caso->b.g, QColor()},
  };
  for (const auto &c : casos) {
    simulacao::LogSimulacao r;
    r.mensagem = c.mensagem;
    if (c.dispositivo) {
      r.tipo = "DEVC";
      r.dispositivoLog = c.dispositivo;
    }
    w.RegistraLog(r);
  }
  // Records pass through the adapter's model, which is flushed here so that the rows exist before
  // they are counted.
  w.adaptadorLog->Modelo()->Descarrega();
  QAbstractItemModel *m = w.lstViewLog->model();
  // Has to be an ASSERT, since the loop uses the row number as an index into casos.
  ASSERT_EQ(m->rowCount(), static_cast<int>(std::size(casos)));
  for (int i = 0; i < m->rowCount(); ++i)
    for (int coluna : {1, 5})
      EXPECT_EQ(TwSIMULACAO::CorLog(m->index(i, coluna)), casos[i].cor) << casos[i].mensagem << " " << i;
}

TEST_F(Janela, MenuDoGraficoEExportacoes)
{
  Usa(std::make_unique<Caso>());
  caso->eventos.addevento(new ABDJ(caso->dj, 0.5, true, true, true));
  TwFASTSIM w;
  w.show();
  // Without series: no image, and no data (1601).
  w.ppmMonitorPopup();
  EXPECT_FALSE(w.mnuMonitorSalvarImagem->isEnabled());
  EXPECT_TRUE(w.mnuMonitorCopiarImagem->isEnabled());
  EXPECT_TRUE(w.mmuMonitorSalvarDados->isEnabled());
  // Answers to boxes and file dialogs are queued before the action is triggered, because the
  // dialog opens and is answered inside trigger().
  roteiro().EsperaCaixa(Resposta::Ok);
  w.mmuMonitorSalvarDados->trigger();
  EXPECT_EQ(roteiro().TextosCaixas().back(), Texto(1601));

  Destrava(w);
  Digita(w.edtTf, "1");
  Digita(w.edtDT, "0.01");
  w.TreeMeds->setCurrentItem(NoArvore(w.TreeMeds, caso->v2));
  Executa(w);
  w.ppmMonitorPopup();
  EXPECT_TRUE(w.mnuMonitorSalvarImagem->isEnabled());

  QTemporaryDir pasta;
  const QString imagem = pasta.filePath("grafico.bmp");
  roteiro().EsperaArquivo(imagem);
  w.mnuMonitorSalvarImagem->trigger();
  const PedidoArquivo &pedido = roteiro().Pedidos().back().arquivo;
  EXPECT_EQ(pedido.titulo, "Salvar Imagem");
  EXPECT_EQ(pedido.filtro, "Windows Bitmap (*.bmp )|*.bmp");
  EXPECT_EQ(pedido.nome, w.lblNomeMedidor->text());
  QImage lida(imagem, "BMP");
  ASSERT_FALSE(lida.isNull());
  EXPECT_EQ(lida.size(), w.chartMonitor1->size());
  roteiro().EsperaArquivoCancelado();
  w.mnuMonitorSalvarImagem->trigger();

  w.mnuMonitorCopiarImagem->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), w.chartMonitor1->size());

  // Data as CSV with ",": the time and the curve's values, the markers' column shorter.
  const QString dados = pasta.filePath("dados.csv");
  roteiro().EsperaArquivo(dados, 3);
  w.mmuMonitorSalvarDados->trigger();
  const PedidoArquivo &pd = roteiro().Pedidos().back().arquivo;
  EXPECT_EQ(pd.titulo, "Exportar Medidores do Grafico");
  EXPECT_EQ(pd.nome, "TChart");
  EXPECT_EQ(pd.extensao, "txt");
  QFile f(dados);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The empty parts are skipped so that the line end after the last row does not count as one more
  // line.
  const QStringList linhas = QString::fromLatin1(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
  const TSerie *s = w.chartMonitor1->Serie(0);
  // Two lines come before the data, so point i of the curve is on line i + 2.
  ASSERT_EQ(linhas.size(), static_cast<int>(s->Conta()) + 2);
  EXPECT_TRUE(linhas[0].startsWith("Exportar Medidores do Grafico,"));
  for (std::size_t i = 0; i < s->Conta(); ++i) {
    const QStringList celulas = linhas[static_cast<int>(i) + 2].split(',');
    ASSERT_EQ(celulas.size(), 3);
    EXPECT_NEAR(celulas[0].toDouble(), s->X()[i], 1e-5);
    EXPECT_NEAR(celulas[1].toDouble(), s->Y()[i], 1e-5);
    // The markers fill their column from the top instead of standing beside their own times: with
    // one marker only the first data row has a third value. The other rows still have three cells,
    // the last one empty.
    EXPECT_EQ(celulas[2].isEmpty(), i >= w.chartMonitor1->Serie(1)->Conta());
  }
}

} // namespace
