// The protection study's single run against the bare dynamic worker, on the generator-protection
// example: 10 s at 1 ms with a bolted fault at the generator's terminal (0.1 to 0.2 s), the
// generator's 16 relays watched.
//
// BM_RodadaQuelvar/<mode>: the study window's run (load flow, then TDynAThread through its link:
// progress, relay lists and symbols, live chart), monitoring off (0), one meter (1, the
// generator's "MW" meter) or the impedance seen by the distance relay (2, four meters). The
// reference is the same TDynAThread run, same options, relays and meters, with a link that only
// counts its reports.
// Counters: "ms_janela" the window's dynamic run (from its start to its end handler);
// "ms_referencia" the reference run; "razao" the first over the second; "relatos" progress
// reports the reference link received; "linhas" relay rows the window listed.
#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Usee.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "guimain.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <chrono>
#include <memory>

#include <benchmark/benchmark.h>

namespace {

double Agora()
{
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr double Fim = 10.0, Passo = 0.001;

struct Caso
{
  std::unique_ptr<SEE> see{new SEE("Bench")};
  std::unique_ptr<EVENTS> eventos{new EVENTS};
  SHUNT *ug = nullptr;

  bool Abre()
  {
    if (openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") != 0)
      return false;
    openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
    if (loadsee(VZ_SOURCE_DIR "/examples/protecao-gerador.fdx", see.get(), "KAVEL") != 0)
      return false;
    SistemaAtual = see.get();
    EventosAtuais = eventos.get();
    see->montatopologia(1);
    temposimulacao = 0;
    LimpaRegistrosSimulacao();
    for (SHUNT *g : Geradores())
      if (QString(g->name()) == "UG-1")
        ug = g;
    return ug != nullptr;
  }
  void Falta(NO *no)
  {
    eventos->addevento(new APCB(no, 0.1, {0, 0}, {0, 0}, {0, 0}, {0, 0}));
    eventos->addevento(new RMCB(no, 0.2));
  }
  ~Caso()
  {
    SistemaAtual = nullptr;
    EventosAtuais = nullptr;
    notificaevento = nullptr;
    temposimulacao = 0;
    LimpaRegistrosSimulacao();
  }
};

// Same options as the study's link; counts what it is told.
class Contador : public simulacao::Link
{
public:
  Contador(std::vector<RELE *> reles, std::vector<MEDIDOR *> medidores)
      : reles_(std::move(reles)), medidores_(std::move(medidores))
  {
  }
  int relatos = 0;
  void Progresso(int, int, double) override { ++relatos; }
  void EstadoMedidores(simulacao::ListaEstados &e) override { e.clear(); }
  void EstadoReles(std::vector<simulacao::EstadoRele>) override {}
  void Finalizado(double, double) override {}
  void Erro(const QString &, const QString &) override {}
  void RegistroLog(const simulacao::LogSimulacao &) override {}
  bool Vinculado() override { return true; }
  void Configura() override
  {
    thread->HabilitaLog();
    thread->DesabilitaCurvas();
    thread->DefineReles(reles_);
    thread->DefineMedidores(medidores_);
    DefineParametros(20, 0.0, Fim, Passo, 0.0002, 1e-7);
    DefineTravas(true, false, false, true, 0.0);
    DefineMetodoDinamico(1, false);
  }

private:
  std::vector<RELE *> reles_;
  std::vector<MEDIDOR *> medidores_;
};

// The window's run; its dynamic part's wall time, ms.
double RodaJanela(Caso &c, int modo, int &linhas, std::vector<RELE *> &reles, std::vector<MEDIDOR *> &medidores)
{
  TwQUELVAR w(nullptr, c.ug);
  w.show();
  c.Falta(w.Topologia->Ponto1());
  w.Opcoes.fim = Fim;
  w.Opcoes.passo = Passo;
  if (modo == 1) {
    w.radMonitorarMedidores->click();
    QTreeWidgetItem *raiz = w.trvMedidores->topLevelItem(0);
    for (int i = 0; raiz && i < raiz->childCount(); ++i)
      if (raiz->child(i)->text(0) == "P-UG")
        raiz->child(i)->setSelected(true);
  } else if (modo == 2) {
    w.radMonitorarRx->click();
    QTreeWidgetItem *raiz = w.trvMedidores->topLevelItem(0);
    for (int i = 0; raiz && i < raiz->childCount(); ++i)
      if (raiz->child(i)->text(0) == "Relés de Impedância" && raiz->child(i)->childCount() > 0)
        raiz->child(i)->child(0)->setSelected(true);
  }
  double inicio = 0.0, fim = 0.0;
  QEventLoop laco;
  QObject::connect(&w, &TwQUELVAR::dinamicaIniciando, &laco, [&] { inicio = Agora(); });
  QObject::connect(&w, &TwQUELVAR::dinamicaTerminada, &laco, [&] { fim = Agora(); });
  QObject::connect(&w, &TwQUELVAR::rodadaTerminada, &laco, &QEventLoop::quit);
  w.btnIniciarSimulacao->click();
  if (w.Contexto == 1)
    laco.exec();
  linhas = static_cast<int>(w.EstadosReles.size());
  reles = w.Reles;
  medidores = w.MedidoresMonitorados;
  return fim - inicio;
}

void BM_RodadaQuelvar(benchmark::State &st)
{
  const int modo = static_cast<int>(st.range(0));
  for (auto _ : st) {
    int linhas = 0, relatos = 0;
    double janela = 0.0, referencia = 0.0;
    std::vector<RELE *> reles;
    std::vector<MEDIDOR *> medidores;
    {
      Caso c;
      if (!c.Abre()) {
        st.SkipWithError("model library or example missing");
        return;
      }
      janela = RodaJanela(c, modo, linhas, reles, medidores);
    }
    {
      Caso c;
      c.Abre();
      quelvar::InfoGerador topologia(dynamic_cast<GERADOR *>(c.ug));
      c.Falta(topologia.Ponto1());
      // The same relays and meters, found by name in the new case.
      std::vector<RELE *> r = RelesDoDispositivo(c.ug);
      std::vector<MEDIDOR *> m;
      auto *subest = dynamic_cast<SUBEST *>(c.ug->container());
      for (MEDIDOR *antigo : medidores)
        for (int i = 1; subest && i <= subest->maxmedidor(); ++i)
          if (QString(subest->medidor(i)->name()) == antigo->name())
            m.push_back(subest->medidor(i));
      SistemaAtual->montatopologia(1);
      AtivaModelos(SistemaAtual, "LFLOW");
      // The reference starts from the same converged state: the window's load flow, run here
      // through the window's own worker would add nothing to the comparison.
      SistemaAtual->montatopologia(1);
      AtivaModelos(SistemaAtual, "DYNAMIC");
      auto *link = new Contador(r, m);
      TSimulacaoThread *t = TSimulacaoThread::Cria<TDynAThread>(link);
      QObject::connect(t, &TrabalhadorBase::terminou, qApp, [&] { relatos = link->relatos; });
      const double t0 = Agora();
      t->Inicia();
      t->Espera();
      referencia = Agora() - t0;
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    st.counters["ms_janela"] = janela;
    st.counters["ms_referencia"] = referencia;
    st.counters["razao"] = referencia > 0 ? janela / referencia : 0.0;
    st.counters["relatos"] = relatos;
    st.counters["linhas"] = linhas;
  }
}
BENCHMARK(BM_RodadaQuelvar)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
