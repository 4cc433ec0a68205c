// Full simulations through TDynAThread and TDynSThread, and combined runs through
// TCombinadaThread, on small cases built through the engine and on the nine-bus example: what
// they record against the same steps run directly, the options they hand the application, the
// unstable and divergent islands, and the state a run leaves.
#include "caso.h"
#include "completa.h"

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Aplicativos/Simulacao/Uapp_combinada.h"
#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uperf.h"
#include "apps/dynsim/adynsim.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/loadxml.h"
#include "roteiro.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "tests/Nucleo/modelos.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

using namespace simteste;

struct Completa : Globais

{
  static void Usa(SEE &see, EVENTS *ev)
  {
    see.montatopologia(1);
    SistemaAtual = &see;
    EventosAtuais = ev;
  }
  void Opcoes(double To, double Tf, double dt, Metodo m, bool detecta,
              const std::vector<MEDIDOR *> &medidores)
  {
    g.configura = [=](simulacao::Link &l) {
      l.DefineParametros(20, To, Tf, dt, 1e-6, 1e-7);
      l.DefineTravas(false, false, false, false, 0.0);
      l.DefineMetodoDinamico(m == Metodo::AlternadoII ? 2 : m == Metodo::AlternadoI ? 1 : 3, detecta);
      l.Thread()->HabilitaLog();
      l.Thread()->HabilitaCurvas();
      l.Thread()->DefineMedidores(medidores);
    };
  }
  TSimulacaoThread *Thread(Metodo m)
  {
    if (m == Metodo::Simultaneo)
      return TSimulacaoThread::Cria<TDynSThread>(new GravaLink(g));
    return TSimulacaoThread::Cria<TDynAThread>(new GravaLink(g));
  }
};

constexpr Metodo Metodos[] = {Metodo::AlternadoI, Metodo::AlternadoII, Metodo::Simultaneo};

TEST_F(Completa, CorridaGravaCadaPassoComoOMotorDireto)
{
  for (Metodo m : Metodos) {
    SCOPED_TRACE(Nome(m));
    Limpa();
    Seis caso(false);
    caso.eventos.addevento(new ABDJ(caso.dj, 0.1, true, true, true));
    Usa(caso.r.see, &caso.eventos);
    Opcoes(0.0, 0.3, 0.01, m, true, caso.medidores);
    TwPERF perf;
    wPERF = &perf;
    Corre(Thread(m));
    wPERF = nullptr;

    EXPECT_TRUE(g.erros.empty()) << (g.erros.empty() ? "" : g.erros[0].second.toStdString());
    EXPECT_FALSE(g.foraDaGui);
    EXPECT_EQ(g.progressos.size(), 30u);
    // The start time twice, then every step.
    ASSERT_EQ(TemposRegistrados.n, 31);
    EXPECT_EQ(TemposRegistrados[1], 0.0);
    EXPECT_EQ(TemposRegistrados[2], 0.0);
    EXPECT_EQ(g.tFinal, TemposRegistrados[31] + 0.01);
    EXPECT_EQ(perf.Titulo(), Texto(m == Metodo::Simultaneo ? 1355 : 1350));

    Limpa();
    Seis direto(false);
    direto.eventos.addevento(new ABDJ(direto.dj, 0.1, true, true, true));
    Direto(m, direto.r.see, &direto.eventos, 0.0, 0.3, 0.01);
    MesmasAmostras(caso.medidores, direto.medidores, 31);
    // The run converged: every busbar section holds its bus's voltage.
    for (int i = 2; i <= 5; ++i) {
      BARRA *b = caso.r.bus(i);
      const tens v = b->state()->tensao(1), s = b->barmto(1)->state()->tensao(1);
      EXPECT_EQ(s.real(), v.real()) << i;
      EXPECT_EQ(s.imag(), v.imag()) << i;
    }
  }
}

// The nine-bus example and its events file (a fault cleared by opening a line), through both
// methods, against the engine run directly on a second copy.
struct Exemplo9
{
  SEE see{"Novo Sistema"};
  EVENTS *eventos = new EVENTS;
  std::vector<MEDIDOR *> medidores;
  bool pronto = false;
  std::string falha;

  Exemplo9()
  {
    const std::string dir = VZ_SOURCE_DIR "/examples/";
    see.area()->setname("Area Base");
    if (loadsee((dir + "ieee9.fdx").c_str(), &see, "KAVEL") != 0) {
      falha = "leitura";
      return;
    }
    see.montatopologia(1);
    see.ativadata("LFLOW");
    LFLOWgen lf(&see, 2);
    lf.setparam(1, 1e-6);
    lf.setparam(2, 30);
    if (lf.resolve() != LFLOWgen::CONVERGIU) {
      falha = "fluxo";
      return;
    }
    if (loadevents((dir + "ieee9-falta.fex").c_str(), &eventos, &see, nullptr) != 0) {
      falha = "eventos";
      return;
    }
    see.ativadata("DYNAMIC");
    // The voltage and the angle at every busbar section.
    std::vector<std::pair<SUBEST *, BARMTO *>> barras;
    std::vector<AREA *> pilha{see.area()};
    while (!pilha.empty()) {
      AREA *a = pilha.back();
      pilha.pop_back();
      for (int i = 1; i <= a->maxarea(); ++i)
        pilha.push_back(a->area(i));
      for (int i = 1; i <= a->maxsubest(); ++i)
        for (int j = 1; j <= a->subest(i)->maxdevice(); ++j)
          if (auto *b = dynamic_cast<BARMTO *>(a->subest(i)->device(j)))
            barras.emplace_back(a->subest(i), b);
    }
    for (auto [se, b] : barras)
      for (int angulo : {0, 1}) {
        const std::string nome = (angulo ? "A" : "V") + std::to_string(b->NO::id());
        medidores.push_back(se->addmedidorno(new VOLT(nome.c_str(), 1, angulo), b->NO::id()));
      }
    pronto = !medidores.empty();
  }
  ~Exemplo9() { delete eventos; }
};

TEST_F(Completa, ExemploNoveBarrasComoOMotorDireto)
{
  ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
  openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml");
  for (Metodo m : Metodos) {
    SCOPED_TRACE(Nome(m));
    Limpa();
    Exemplo9 caso;
    ASSERT_TRUE(caso.pronto) << caso.falha;
    Usa(caso.see, caso.eventos);
    Opcoes(0.95, 1.25, 0.002, m, true, caso.medidores);
    Corre(Thread(m));
    EXPECT_TRUE(g.erros.empty()) << (g.erros.empty() ? "" : g.erros[0].second.toStdString());
    const int n = TemposRegistrados.n;
    EXPECT_EQ(n, 1 + static_cast<int>(g.progressos.size()));

    Limpa();
    Exemplo9 direto;
    Direto(m, direto.see, direto.eventos, 0.95, 1.25, 0.002);
    MesmasAmostras(caso.medidores, direto.medidores, n);
  }
}

// A thread that hands its application to a reader once it is initialised.
template <class Base> class Leitura : public Base
{
public:
  std::function<void(APPS &)> aoIniciar;
  Leitura() = default;

protected:
  void Inicializa() override
  {
    Base::Inicializa();
    if (aoIniciar)
      aoIniciar(*this->aplicativo);
  }
};

// A tap changer's model with a state variable (so the simulations list it) and the switch "CTAP".
MODEL *OltcDinamico()
{
  MODEL *m = modelos::OltcComTap(1.0, 0.1);
  m->addparm(new PARM("CTAP", 5.0, 1), 0);
  auto *zero = new PARM("zero", 0.0, 1);
  m->addparm(zero, 0);
  auto *i = new INTEGRD("IX", 1.0);
  m->addblc(i, 0);
  liga(zero, i->inp(1));
  return m;
}

TEST_F(Completa, OpcoesChegamAoAplicativo)
{
  const struct {
    Metodo metodo;
    bool travas;
    double zcte;
    int modelo; // the alternating application's model method
    int reles;
    double ctap, crem;
    int limites;
  } casos[] = {
      {Metodo::AlternadoI, false, 0.0, 4, 4096, 1.0, -1.0, 1},
      {Metodo::AlternadoII, true, 0.7, 8, 8192, 0.0, 0.0, 0},
      {Metodo::Simultaneo, true, 0.7, 0, 8192, 0.0, 0.0, 0},
      {Metodo::Simultaneo, false, 0.0, 0, 4096, 1.0, -1.0, 1},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(std::string(Nome(c.metodo)) + (c.travas ? " travado" : ""));
    Limpa();
    Seis caso(false);
    auto *oltc = static_cast<OLTC *>(caso.r.se->addserie(new OLTC("O", 0, 138.0, 138.0, MOD_SEQPOS), 2, 3));
    oltc->setmodel(OltcDinamico());
    caso.m2.m->addparm(new PARM("CREM", 5.0, 1), 0);
    LIMIT *limitador = modelos::Limitador(caso.m2.m, "LX");
    caso.c3->model()->setvalor("Vc", 5.0, nullptr);
    Usa(caso.r.see, &caso.eventos);
    Opcoes(0.0, 0.02, 0.01, c.metodo, false, {});
    const auto configura = g.configura;
    g.configura = [&](simulacao::Link &l) {
      configura(l);
      l.DefineTravas(c.travas, c.travas, c.travas, c.travas, c.zcte);
    };
    int modelo = 0, reles = 0, limites = -1;
    double ctap = -9.0, crem = -9.0, vc = -9.0;
    auto le = [&](APPS &a) {
      if (auto *d = dynamic_cast<DYNSIMa *>(&a)) {
        modelo = d->metodomodelo();
        reles = d->passerele();
      } else {
        reles = static_cast<DYNSIMs &>(a).passerele();
      }
      ctap = oltc->model()->valor("CTAP");
      crem = caso.m2.m->valor("CREM");
      limites = limitador->limon;
      vc = caso.c3->model()->valor("Vc");
    };
    TSimulacaoThread *t;
    if (c.metodo == Metodo::Simultaneo) {
      auto *s = TSimulacaoThread::Cria<Leitura<TDynSThread>>(new GravaLink(g));
      s->aoIniciar = le;
      t = s;
    } else {
      auto *a = TSimulacaoThread::Cria<Leitura<TDynAThread>>(new GravaLink(g));
      a->aoIniciar = le;
      t = a;
    }
    Corre(t);
    EXPECT_TRUE(g.erros.empty()) << (g.erros.empty() ? "" : g.erros[0].second.toStdString());
    EXPECT_EQ(modelo, c.modelo);
    EXPECT_EQ(reles, c.reles);
    EXPECT_EQ(ctap, c.ctap);
    EXPECT_EQ(crem, c.crem);
    EXPECT_EQ(limites, c.limites);
    EXPECT_EQ(vc, c.zcte);
  }
}

// The unstable islands (alternating method, checks on) and the answers to question 1110.
TEST_F(Completa, IlhasInstaveis)
{
  const int Sim = Resposta::Sim, Nao = Resposta::Nao;
  const struct {
    const char *nome;
    bool aberto;                // two islands
    std::vector<int> instaveis; // overloaded machines: 2 or 5 (alike, one in each island)
    std::vector<int> respostas; // to each question 1110, in order
    bool fimAntecipado;         // the run ends one step after the last question
    std::vector<int> removidas; // machines whose island is disabled
  } casos[] = {
      {"duas ilhas, uma instavel: Sim remove", true, {5}, {Sim}, false, {5}},
      {"duas ilhas, uma instavel: Nao pergunta de novo", true, {5}, {Nao, Sim}, false, {5}},
      {"duas ilhas instaveis: Sim remove, Nao termina", true, {2, 5}, {Sim, Nao}, true, {2}},
      {"uma ilha instavel: Nao termina", false, {5}, {Nao}, true, {}},
      {"uma ilha instavel: Sim deixa de verificar", false, {5}, {Sim}, false, {}},
  };
  const double Tf = 1.0, dt = 0.01;
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    Limpa();
    Seis caso(c.aberto);
    auto maquina = [&](int i) -> Maquina & { return i == 2 ? caso.m2 : caso.m5; };
    for (int i : c.instaveis)
      caso.Sobrecarga(maquina(i), 0.0);
    for (int r : c.respostas)
      roteiro().EsperaCaixa(r, "INSTABILIDADE DETECTADA");
    Usa(caso.r.see, &caso.eventos);
    Opcoes(0.0, Tf, dt, Metodo::AlternadoI, true, caso.medidores);
    const std::size_t antes = roteiro().Pedidos().size();
    Corre(Thread(Metodo::AlternadoI));
    EXPECT_TRUE(g.erros.empty()) << (g.erros.empty() ? "" : g.erros[0].second.toStdString());
    EXPECT_EQ(roteiro().Pedidos().size() - antes, c.respostas.size());
    const double ultimo = TemposRegistrados[TemposRegistrados.n];
    if (c.fimAntecipado) {
      // The sample of the question's time is recorded, then one more step ends the run.
      EXPECT_LT(g.tFinal, Tf - dt);
      EXPECT_NEAR(g.tFinal, ultimo + dt, 1e-9);
    } else {
      EXPECT_NEAR(g.tFinal, Tf, 1e-9);
    }
    for (int i : {2, 5}) {
      const bool removida = std::find(c.removidas.begin(), c.removidas.end(), i) != c.removidas.end();
      EXPECT_EQ(maquina(i).g->barra()->ilha()->ativa == 0, removida) << i;
    }
  }
}

// The simultaneous application has no angle check: a machine that slips raises no question.
TEST_F(Completa, SimultaneoNaoPerguntaPorInstabilidade)
{
  Seis caso(false);
  caso.Sobrecarga(caso.m5, 0.0);
  Usa(caso.r.see, &caso.eventos);
  Opcoes(0.0, 1.0, 0.01, Metodo::Simultaneo, true, caso.medidores);
  Corre(Thread(Metodo::Simultaneo));
  EXPECT_TRUE(g.erros.empty()) << (g.erros.empty() ? "" : g.erros[0].second.toStdString());
  EXPECT_NEAR(g.tFinal, 1.0, 1e-9);
  EXPECT_GT(std::fabs(caso.m5.delt->v - caso.m2.delt->v), 4 * 3.141592653589793);
}

// A step that does not converge: with one island the run ends in the state before that step;
// with two the user may remove the island where it failed.
TEST_F(Completa, IlhasDivergentes)
{
  const struct {
    const char *nome;
    bool aberto;
    std::vector<int> respostas; // to question 1111
    double Tf;
  } casos[] = {
      {"uma ilha: fim no estado antes do passo", false, {}, 1.0},
      {"duas ilhas: Sim remove a ilha", true, {Resposta::Sim}, 0.5},
      {"duas ilhas: Nao segue do estado falho", true, {Resposta::Nao}, 0.21},
  };
  for (Metodo m : {Metodo::AlternadoI, Metodo::Simultaneo})
    for (const auto &c : casos) {
      SCOPED_TRACE(std::string(Nome(m)) + ": " + c.nome);
      Limpa();
      Seis caso(c.aberto);
      // A swing first, so that the state before the failed step is not the start state.
      auto *e = new MDPR(caso.m2.g, 0.05);
      e->setparm("Pm");
      e->valornovo = 0.7;
      caso.eventos.addevento(e);
      caso.Diverge(caso.m5, 0.2);
      for (int r : c.respostas)
        roteiro().EsperaCaixa(r, "DIVERGENCIA PARCIAL");
      Usa(caso.r.see, &caso.eventos);
      Opcoes(0.0, c.Tf, 0.01, m, false, caso.medidores);
      QString erro;
      Corre(Thread(m), [&](TSimulacaoThread &t) { erro = t.Erro(); });
      const double ultimo = TemposRegistrados[TemposRegistrados.n];
      if (!c.aberto) {
        const QString texto = m == Metodo::Simultaneo ? "Divergencia detectada." : Texto(1156);
        ASSERT_EQ(g.erros.size(), 1u);
        EXPECT_EQ(g.erros[0].second, texto);
        EXPECT_EQ(erro, texto);
        EXPECT_TRUE(g.Mensagens().contains(texto));
        // Back to the state before the failed step, and to its time.
        EXPECT_NEAR(ultimo, 0.19, 1e-9);
        EXPECT_EQ(g.tFinal, ultimo);
        for (MEDIDOR *v : caso.medidores)
          EXPECT_EQ(v->valor(UNID_PU), v->amostras[v->amostras.n]) << v->name();
        EXPECT_TRUE(std::isfinite(caso.m5.m->valor("Pm")));
        EXPECT_EQ(caso.m5.m->valor("Pm"), 0.5);
        continue;
      }
      EXPECT_TRUE(g.erros.empty()) << (g.erros.empty() ? "" : g.erros[0].second.toStdString());
      EXPECT_TRUE(erro.isEmpty());
      if (c.respostas[0] == Resposta::Nao)
        continue;
      EXPECT_NEAR(g.tFinal, c.Tf, 1e-9);
      EXPECT_EQ(caso.m5.g->barra()->ilha()->ativa, 0u);
      EXPECT_NE(caso.m2.g->barra()->ilha()->ativa, 0u);
      // The failed step recorded nothing; the removed island stays in the state before it.
      EXPECT_EQ(TemposRegistrados.n, 50);
      MEDIDOR *v5 = caso.medidores[3];
      ASSERT_EQ(v5->amostras.n, 50);
      for (int i = 22; i <= 50; ++i)
        EXPECT_EQ(v5->amostras[i], v5->amostras[21]) << i;
      EXPECT_NE(caso.medidores[0]->amostras[50], caso.medidores[0]->amostras[21]);
    }
}

} // namespace
