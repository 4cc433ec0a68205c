// The simulation log and its forwarding, the link's own operations, the curve-event records, the
// meter snapshots and the live-plot interval.
#include "caso.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Plataforma/Textos.h"
#include "tests/Nucleo/modelos.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

TEST(Log, OSinkGuardaOObjetoNosDoisCampos)
{
  // The log is a global shared by the tests of this program, so it is emptied here and again at
  // the end.
  LogsSimulacao.Limpa();
  NO no(7);
  // Null texts become empty strings in the record, and a null object leaves both pointers null.
  AdicionaLogSimulacao(1.5, nullptr, nullptr, nullptr);
  AdicionaLogSimulacao(2.0, "NO", &no, "ABERTO");
  const std::vector<simulacao::LogSimulacao> r = LogsSimulacao.Copia();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].tempo, 1.5);
  EXPECT_TRUE(r[0].tipo.isEmpty());
  EXPECT_TRUE(r[0].mensagem.isEmpty());
  EXPECT_EQ(r[0].dispositivoLog, nullptr);
  EXPECT_EQ(r[0].noLog, nullptr);
  EXPECT_EQ(r[1].tipo, "NO");
  EXPECT_EQ(r[1].noLog, &no);
  // Only the addresses are compared. The sink puts the same untyped pointer in both fields, so the
  // record's type tells which one may be used: with "NO", dispositivoLog does not point to a
  // DEVICE.
  EXPECT_EQ(static_cast<void *>(r[1].dispositivoLog), static_cast<void *>(&no));
  EXPECT_EQ(r[1].mensagem, "ABERTO");
  // The end is clipped to the log's size, so 1 to 99 gives the one record left; a start equal to
  // the size gives none.
  EXPECT_EQ(LogsSimulacao.Copia(1, 99).size(), 1u);
  EXPECT_TRUE(LogsSimulacao.Copia(2).empty());
  LogsSimulacao.Limpa();
}

TEST(Log, ACorridaEnviaSoOsSeusRegistros)
{
  Bancada b;
  AdicionaLogSimulacao(0.0, "", nullptr, "de uma corrida anterior");
  Sonda &s = b.Cria();
  s.Inicializa();
  AdicionaLogSimulacao(0.5, "DEVC", nullptr, "a");
  s.EnviaLog();
  // A second call with no new record sends nothing: the link remembers how far it has forwarded.
  s.EnviaLog();
  EXPECT_EQ(b.g.Mensagens(), (QStringList{Texto(1195), "a"}));
  // Emptied meanwhile: nothing is forwarded, and the next record is.
  LogsSimulacao.Limpa();
  AdicionaLogSimulacao(1.0, "", nullptr, "b");
  // The log is now shorter than the part already forwarded. This call sends nothing and carries on
  // from the current end, so "b" is skipped and "c" goes out.
  s.EnviaLog();
  AdicionaLogSimulacao(1.0, "", nullptr, "c");
  s.EnviaLog();
  EXPECT_EQ(b.g.Mensagens(), (QStringList{Texto(1195), "a", "c"}));
}

TEST(Link, CurvaAplicadaUmRegistroPorDispositivo)
{
  Bancada b;
  std::vector<GERADOR *> g;
  CVPR curva(2.0), vazia(2.0);
  curva.setparm("G");
  // The names are out of alphabetical order on purpose: the records must follow the order in which
  // the devices joined the curve.
  for (const char *nome : {"G3", "G1", "G2"}) {
    g.push_back(static_cast<GERADOR *>(b.se->addshunt(new GERADOR(nome, 0, MOD_SEQPOS), 1)));
    g.back()->setmodel(modelos::GeradorComLimitadores(false, false));
    ASSERT_EQ(curva.adddevc(g.back()), g.back());
  }
  curva.addpto(2.5, 1.0);
  curva.addpto(3.0, 1.2);
  // Neither a curve without devices and points nor an event of another class leaves a record.
  simulacao::Link::RegistraCurvaAplicada(&vazia);
  MDPR outro(g[0], 1.0);
  simulacao::Link::RegistraCurvaAplicada(&outro);
  EXPECT_EQ(LogsSimulacao.Tamanho(), 0u);
  simulacao::Link::RegistraCurvaAplicada(&curva);
  const std::vector<simulacao::LogSimulacao> r = LogsSimulacao.Copia();
  ASSERT_EQ(r.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The record carries the time of the curve's first point, 2.5, not the event's own time, 2.0.
    EXPECT_EQ(r[i].tempo, 2.5);
    EXPECT_EQ(r[i].tipo, "DEVC");
    EXPECT_EQ(r[i].dispositivoLog, static_cast<DEVICE *>(g[i]));
    EXPECT_EQ(r[i].mensagem, "APLICADA CURVA EM PAR?METRO DE EQUIPAMENTO");
  }
}

TEST(Link, SeparaEstados)
{
  simulacao::ListaEstados estados;
  estados.push_back(std::make_unique<simulacao::EstadoMedidores>());
  estados.back()->pontos = {{0.5, 1.0}, {0.5, 2.0}};
  estados.push_back(std::make_unique<simulacao::EstadoMedidores>());
  // Filled with -1, so a slot that is written can be told from one left alone.
  std::vector<double> tempos(2, -1.0);
  std::vector<std::vector<double>> colunas(2, std::vector<double>(2, -1.0));
  simulacao::Link::SeparaEstados(estados, tempos, colunas);
  // A snapshot's time comes from its first point; the second snapshot has no points and gets 0.
  EXPECT_EQ(tempos, (std::vector<double>{0.5, 0.0}));
  // The columns are indexed by meter first and snapshot second, so the two points of snapshot 0
  // end up in different columns.
  EXPECT_EQ(colunas[0][0], 1.0);
  EXPECT_EQ(colunas[1][0], 2.0);
}

TEST(Link, ConfiguraSoComVinculoEOsAjustesDeOutroTipoNaoMudamAThread)
{
  Bancada b;
  GERADOR ger("G", 0, MOD_SEQPOS);
  // This runs while Cria builds the thread. The dynamic-method call has no effect on a fast
  // thread, and SetThread with null leaves the link attached to its thread.
  b.g.configura = [&](simulacao::Link &l) {
    l.DefineMetodoDinamico(2, true);
    l.DefineMetodoRapido(0, &ger);
    l.DefineParametros(7, 1.0, 2.0, 0.5, 1e-3, 1e-7);
    l.SetThread(nullptr);
    EXPECT_NE(l.Thread(), nullptr);
  };
  std::unique_ptr<TFastThread> f(TSimulacaoThread::Cria<TFastThread>(new GravaLink(b.g)));
  EXPECT_EQ(f->ModoReferencia, 0);
  EXPECT_EQ(f->GeradorReferencia, &ger);

  // A link that is not bound to a window leaves the construction defaults.
  struct Solto : GravaLink
  {
    using GravaLink::GravaLink;
    // The configura callback is still set on the bench, so the defaults checked below show that an
    // unbound link's settings are not applied.
    bool Vinculado() override { return false; }
  };
  std::unique_ptr<TFastThread> g(TSimulacaoThread::Cria<TFastThread>(new Solto(b.g)));
  EXPECT_EQ(g->ModoReferencia, 1);
  EXPECT_EQ(g->GeradorReferencia, nullptr);
}

TEST(Threx, SimException)
{
  EXPECT_STREQ(threx::SimException().what(), "Erro nao identificado na simulacao");
  EXPECT_STREQ(threx::SimException(Texto(1156)).what(), "Divergência detectada");
}

TEST(Curvas, CadaPassoRegistraAsCurvasDevidasAteOMeioDoPasso)
{
  Bancada b;
  EVENTS ev;
  EventosAtuais = &ev;
  // The first argument is the event's time, which decides when the curve is due; the second is its
  // first point's time, which is what the log records.
  auto curva = [&](double t, double ponto) {
    auto *c = new CVPR(t);
    c->setparm("G");
    auto *g = static_cast<GERADOR *>(b.se->addshunt(new GERADOR("G", 0, MOD_SEQPOS), 1));
    g->setmodel(modelos::GeradorComLimitadores(false, false));
    c->adddevc(g);
    c->addpto(ponto, 1.0);
    ev.addevento(c);
  };
  curva(-0.1, -0.1);  // before the start: never
  curva(0.0, 0.0);    // two in the first pass, in time order
  curva(0.04, 0.04);
  curva(0.15, 0.155); // half a step from 0.1 and 0.2: at 0.1, with its first point's time
  curva(0.3, 0.3);    // not held back by the one before
  Sonda &s = b.Cria();
  s.To = 0.0;
  s.dt = 0.1;
  s.CarregaCurvas();
  std::vector<std::vector<double>> porPasso;
  // A curve is due at the first step with its time no later than t + dt/2. At 0.0 the limit is
  // 0.05, which takes 0.0 and 0.04; at 0.1 it is 0.15, which takes the third; at 0.2 it is 0.25,
  // so 0.3 waits for the last step.
  for (double t : {0.0, 0.1, 0.2, 0.3}) {
    // The log's size before the call marks where this step's records begin.
    const std::size_t antes = LogsSimulacao.Tamanho();
    temposimulacao = t;
    s.VerificaCurvas();
    std::vector<double> tempos;
    for (const simulacao::LogSimulacao &l : LogsSimulacao.Copia(antes))
      tempos.push_back(l.tempo);
    porPasso.push_back(tempos);
  }
  EXPECT_EQ(porPasso, (std::vector<std::vector<double>>{{0.0, 0.04}, {0.155}, {}, {0.3}}));
}

TEST(Medidores, InstantaneoDeMedidorSemAmostrasDaZero)
{
  Bancada b;
  auto *com = static_cast<VOLT *>(b.se->addmedidorno(new VOLT("V1", 1, 0), 1));
  auto *sem = static_cast<VOLT *>(b.se->addmedidorno(new VOLT("V2", 1, 0), 2));
  com->amostras.add(0.98);
  com->amostras.add(0.97);
  Sonda &s = b.Cria();
  s.DefineMedidores({});
  EXPECT_FALSE(s.graficos) << "an empty list leaves the switch";
  // The meter without samples comes first, to show that the points keep the order given and that
  // it still gets a place.
  s.DefineMedidores({sem, com});
  ASSERT_TRUE(s.graficos);
  temposimulacao = 3.0;
  s.CapturaMedidores();
  ASSERT_EQ(s.estados.size(), 1u);
  const std::vector<simulacao::PontoMedidor> &p = s.estados[0]->pontos;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].tempo, 3.0);
  EXPECT_EQ(p[0].valor, 0.0);
  EXPECT_EQ(p[1].tempo, 3.0);
  // The latest sample is taken, not the first.
  EXPECT_EQ(p[1].valor, 0.97);
}

// The live plots: snapshots go over in batches, and the interval shrinks when a refresh took
// longer than the target.
class RapidaSonda : public TFastThread
{
  // Lets Cria, a member of the base, reach the protected constructor; nothing else outside the
  // class can build one.
  friend class TSimulacaoThread;

public:
  using TSimulacaoThread::intervaloGrafico;

protected:
  RapidaSonda() = default;
};

struct Graficos : CasoAtual
{
};

TEST_F(Graficos, IntervaloEncolheQuandoAAtualizacaoDemora)
{
  Usa(std::make_unique<Caso>());
  Opcoes(0.0, 1.0, 0.01);
  g.aoEntregar = [this] {
    // Only the first delivery is slow, so one long refresh has to be enough to shrink the
    // interval.
    if (g.entregas == 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
  };
  double intervalo = -1.0;
  Corre(TSimulacaoThread::Cria<RapidaSonda>(new GravaLink(g)), [&](TSimulacaoThread &t) {
    // Copied inside the callback, where Corre hands over the thread, so the check does not depend
    // on the thread still existing afterwards.
    intervalo = static_cast<RapidaSonda &>(t).intervaloGrafico;
  });
  EXPECT_GT(intervalo, 0.0);
  // The wall clock counts whole milliseconds: a refresh of exactly 300 ms gives the bound itself,
  // computed in another order (a last-bit difference).
  EXPECT_LE(intervalo, 0.01 * 0.2 / 0.3 * (1 + 1e-12));
  ASSERT_GE(g.entregas, 2);
  ASSERT_FALSE(g.temposEstados.empty());
  EXPECT_EQ(g.temposEstados.front(), 0.0);
  // Strictly increasing times mean that no snapshot was delivered twice or out of order across
  // batches.
  for (size_t i = 1; i < g.temposEstados.size(); ++i)
    EXPECT_GT(g.temposEstados[i], g.temposEstados[i - 1]);
  // One second at 0.01 allows at most 100 steps plus the starting instant.
  EXPECT_LE(g.temposEstados.size(), 101u);
}

} // namespace
