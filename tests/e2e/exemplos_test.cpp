// The example cases of examples/: each opens, its load flow converges and a time-domain simulation
// from that state holds it; the nine-bus case rides through the fault of its events file, and
// each case has the content it is there to show (drawings, nested areas and companies, coupled
// lines, a feeder with generation).
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpbuilttrf.h"
#include "see/models/grpio.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"
#include "see/view/canvas.h"
#include "see/view/pict.h"
#include "tests/e2e/caso.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace
{

std::string Exemplo(const char *arquivo)
{
  return std::string(VZ_SOURCE_DIR) + "/examples/" + arquivo;
}

struct Exemplos : PontaAPonta {
  static void SetUpTestSuite()
  {
    PontaAPonta::SetUpTestSuite();
    ASSERT_EQ(openlibgraphs((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBGRAPHS.xml").c_str()), 0);
  }
  static void TearDownTestSuite()
  {
    closelibgraphs();
    PontaAPonta::TearDownTestSuite();
  }
};

const char *const TodosExemplos[] = {"duas-areas.fdx",     "maquina-barra-infinita.fdx", "ieee9.fdx",
                                     "empresas-areas.fdx", "linhas-mutuas.fdx",          "alimentador-gd.fdx",
                                     "usina-serra.fdx",    "protecao-gerador.fdx"};

std::vector<SUBEST *> Subestacoes(const SEE &see)
{
  std::vector<SUBEST *> r;
  std::vector<AREA *> pilha{see.area()};
  while (!pilha.empty()) {
    AREA *a = pilha.back();
    pilha.pop_back();
    for (int i = 1; i <= a->maxsubest(); ++i)
      r.push_back(a->subest(i));
    for (int i = 1; i <= a->maxarea(); ++i)
      pilha.push_back(a->area(i));
  }
  return r;
}

// The output blocks of the devices' models; fazer makes each one's terminal-voltage blocks.
std::vector<BLCOUT *> Saidas(const SEE &see)
{
  std::set<BLCOUT *> r;
  for (SUBEST *s : Subestacoes(see)) {
    for (int i = 1; i <= s->maxlt(); ++i)
      if (MODEL *m = s->lt(i)->model(); m && m->saida)
        r.insert(m->saida);
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (MODEL *m = s->device(i)->model(); m && m->saida)
        r.insert(m->saida);
  }
  return {r.begin(), r.end()};
}

bool TensaoFeita(BLCOUT *o)
{
  if (auto *s = dynamic_cast<oSERIE *>(o))
    return s->tensaofeita();
  if (auto *s = dynamic_cast<oSHUNT *>(o))
    return s->tensaofeita();
  return false;
}

void FazTensoes(const SEE &see)
{
  for (BLCOUT *o : Saidas(see))
    if (dynamic_cast<oSERIE *>(o) || dynamic_cast<oSHUNT *>(o)) {
      o->vtrm(1);
      o->vtrm(2);
    }
}

// The names of the generators without a bus, those of the substations and of the networks inside
// their feeder devices; n counts every generator.
std::vector<std::string> GeradoresSemBarra(const SEE &see, int &n)
{
  std::vector<std::string> r;
  std::function<void(CONTAINER *)> visita = [&](CONTAINER *c) {
    for (int i = 1; i <= c->maxdevice(); ++i) {
      DEVICE *d = c->device(i);
      if (auto *g = dynamic_cast<GERADOR *>(d)) {
        ++n;
        if (!g->barra())
          r.push_back(g->name());
      }
      if (auto *al = dynamic_cast<ALIMTDR *>(d))
        visita(al);
    }
  };
  for (SUBEST *s : Subestacoes(see))
    visita(s);
  return r;
}

// A case opened as the program opens it, its topology built and the load flow run with the load
// flow dialog's defaults.
struct Aberto {
  SEE see{"Novo Sistema"};
  int lido = -1;
  int fluxo = -1;

  explicit Aberto(const char *arquivo)
  {
    see.area()->setname("Area Base");
    lido = loadsee(Exemplo(arquivo).c_str(), &see, "KAVEL");
    if (lido != 0)
      return;
    EXPECT_TRUE(see.montatopologia(1));
    see.ativadata("LFLOW");
    LFLOWgen lf(&see, 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.setparam(1, 1e-6);
    lf.setparam(2, 30);
    fluxo = lf.resolve();
  }

  std::vector<SUBEST *> subestacoes() const { return Subestacoes(see); }

  SUBEST *subestacao(const char *nome) const
  {
    for (SUBEST *s : subestacoes())
      if (std::string(s->name()) == nome)
        return s;
    ADD_FAILURE() << "sem subestacao " << nome;
    return nullptr;
  }
};

// Steps of the alternating simulation to the end time; the observer sees every step's time. The
// largest spread of the machines' speeds and of their rotor angles over the run, and the speed
// spread over its last second.
struct Desvios {
  double velocidade = 0.0, final = 0.0, angulo = 0.0;
  int falhas = 0;
};

Desvios Simula(SEE &see, EVENTS *ev, double fim, const std::function<void(double)> &observa = {})
{
  see.ativadata("DYNAMIC");
  const std::vector<MAQUINA> maqs = maquinas(see);
  EXPECT_FALSE(maqs.empty());
  DYNSIMa s(&see, 2);
  const double h = s.passotempo();
  Desvios r;
  // A NaN stays the largest.
  auto maior = [](double &m, double v) {
    if (!(v <= m))
      m = v;
  };
  const int n = (int)std::lround(fim / h);
  for (int k = 1; k <= n; ++k) {
    const int st = s.passo(ev, k * h);
    if (st != 0) {
      ++r.falhas;
      ADD_FAILURE() << "t " << k * h << " " << s.naofinito().texto();
      return r;
    }
    if (observa)
      observa(k * h);
    double wmin = INFINITY, wmax = -INFINITY, dmin = INFINITY, dmax = -INFINITY;
    for (const MAQUINA &m : maqs) {
      const double w = m.m->valor("w"), d = m.m->valor("delt");
      wmin = std::min(wmin, w);
      wmax = std::max(wmax, w);
      dmin = std::min(dmin, d);
      dmax = std::max(dmax, d);
    }
    maior(r.velocidade, wmax - wmin);
    maior(r.angulo, dmax - dmin);
    if (k * h >= fim - 1.0)
      maior(r.final, wmax - wmin);
  }
  return r;
}

} // namespace

// Every case opens, converges and, with no event, keeps its machines together.
TEST_F(Exemplos, AbremConvergemESimulamEmEquilibrio)
{
  for (const char *arquivo :
       {"duas-areas.fdx", "maquina-barra-infinita.fdx", "ieee9.fdx", "empresas-areas.fdx",
        "linhas-mutuas.fdx", "alimentador-gd.fdx", "usina-serra.fdx"}) {
    SCOPED_TRACE(arquivo);
    Aberto c(arquivo);
    ASSERT_EQ(c.lido, 0);
    ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
    EVENTS ev;
    const Desvios d = Simula(c.see, &ev, 2.0);
    EXPECT_EQ(d.falhas, 0);
    EXPECT_LT(d.velocidade, 1e-5);
  }
}

// Opened and simulated at once, as a user does (the program activates the load-flow models when it
// opens a case, the dynamic ones when a simulation starts), with no event: in the topology the
// program builds every generator has a bus (none is left out of the network the studies solve, as
// the network inside a feeder device is), and each case is stored at a load-flow solution, so every
// machine's speed and electrical power hold from the first step.
TEST_F(Exemplos, SimulacaoLogoAoAbrirComecaEmRepouso)
{
  for (const char *arquivo : TodosExemplos) {
    SCOPED_TRACE(arquivo);
    SEE see("Novo Sistema");
    ASSERT_EQ(loadsee(Exemplo(arquivo).c_str(), &see, "KAVEL"), 0);
    see.montatopologia(1);
    int geradores = 0;
    EXPECT_EQ(GeradoresSemBarra(see, geradores), std::vector<std::string>{});
    EXPECT_GT(geradores, 0);
    see.ativadata("LFLOW");
    see.ativadata("DYNAMIC");
    const std::vector<MAQUINA> maqs = maquinas(see);
    ASSERT_FALSE(maqs.empty());
    std::vector<double> w0, p0;
    for (const MAQUINA &m : maqs) {
      w0.push_back(m.m->valor("w"));
      p0.push_back(m.d->state()->potenciatotal(1000).real());
    }
    DYNSIMa s(&see, 2);
    const double h = s.passotempo();
    EVENTS ev;
    double dw = 0.0, dp = 0.0;
    for (int k = 1; k <= (int)std::lround(1.0 / h); ++k) {
      ASSERT_EQ(s.passo(&ev, k * h), 0) << "t " << k * h;
      for (size_t i = 0; i < maqs.size(); ++i) {
        dw = std::max(dw, std::abs(maqs[i].m->valor("w") - w0[i]));
        dp = std::max(dp, std::abs(maqs[i].d->state()->potenciatotal(1000).real() - p0[i]));
      }
    }
    EXPECT_LT(dw, 1e-8);
    EXPECT_LT(dp, 1e-8);
  }
}

// The nine-bus case reads its events file (the fault, the two breakers of line 5-7 and the
// fault's removal) and rides through it: the machines swing and come back together.
TEST_F(Exemplos, IEEE9EliminaAFaltaDoArquivoDeEventos)
{
  Aberto c("ieee9.fdx");
  ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
  EVENTS *ev = new EVENTS;
  ASSERT_EQ(loadevents(Exemplo("ieee9-falta.fex").c_str(), &ev, &c.see, nullptr), 0);
  std::unique_ptr<EVENTS> dono(ev);
  ASSERT_EQ(ev->lista.n, 4);
  int faltas = 0, aberturas = 0, remocoes = 0;
  for (DISTURB *d : ev->lista) {
    faltas += dynamic_cast<APCB *>(d) != nullptr;
    aberturas += dynamic_cast<ABDJ *>(d) != nullptr;
    remocoes += dynamic_cast<RMCB *>(d) != nullptr;
  }
  EXPECT_EQ(faltas, 1);
  EXPECT_EQ(aberturas, 2);
  EXPECT_EQ(remocoes, 1);
  const Desvios d = Simula(c.see, ev, 5.0);
  EXPECT_EQ(d.falhas, 0);
  // The fault swings the machines apart; cleared, they stay in step: the rotor angles, about one
  // radian apart before, never drift half a turn apart.
  std::printf("[          ] maior afastamento: velocidades %.4f pu, angulos %.3f rad\n", d.velocidade,
              d.angulo);
  EXPECT_GT(d.velocidade, 5e-3);
  EXPECT_LT(d.angulo, 3.0);
  for (SUBEST *s : {c.subestacao("BARRA 5"), c.subestacao("USINA 2")}) {
    ASSERT_TRUE(s);
    for (int i = 1; i <= s->maxdevice(); ++i) {
      auto *dj = dynamic_cast<DISJNT *>(s->device(i));
      const std::string nome = dj ? dj->name() : "";
      if (nome == "DJ 5-7(1) A" || nome == "DJ 5-7(1) B") {
        EXPECT_FALSE(dj->state()->fechado(0)) << dj->name();
      }
    }
  }
}

// One-line drawings: every device of every substation of the nine-bus case has its picture on
// the substation's canvas, and each line one on the canvas of each of its substations.
TEST_F(Exemplos, IEEE9TemODiagramaDeCadaSubestacao)
{
  Aberto c("ieee9.fdx");
  ASSERT_EQ(c.lido, 0);
  const std::vector<SUBEST *> subs = c.subestacoes();
  ASSERT_EQ(subs.size(), 6u);
  for (SUBEST *s : subs) {
    SCOPED_TRACE(s->name());
    int desenhados = 0;
    for (int i = 1; i <= s->maxdevice(); ++i) {
      DEVICE *d = s->device(i);
      if (dynamic_cast<MEDIDOR *>(d))
        continue;
      EXPECT_NE(d->pict(), nullptr) << d->name();
      desenhados += d->pict() != nullptr;
    }
    EXPECT_GE(desenhados, 3);
    for (int i = 1; i <= s->maxlt(); ++i)
      EXPECT_NE(s->lt(i)->pictcontainer(s), nullptr) << s->lt(i)->name();
  }
}

// The plant and its substation are drawn bay by bay: every device, meters included, and the line
// at both ends.
TEST_F(Exemplos, UsinaSerraTemCadaDispositivoDesenhado)
{
  Aberto c("usina-serra.fdx");
  ASSERT_EQ(c.lido, 0);
  for (const char *nome : {"UHE SERRA", "SE VALE"}) {
    SUBEST *s = c.subestacao(nome);
    ASSERT_TRUE(s) << nome;
    int disjuntores = 0;
    for (int i = 1; i <= s->maxdevice(); ++i) {
      DEVICE *d = s->device(i);
      EXPECT_NE(d->pict(), nullptr) << d->name();
      disjuntores += dynamic_cast<DISJNT *>(d) != nullptr;
    }
    EXPECT_GE(s->maxmedidor(), 1) << nome;
    for (int i = 1; i <= s->maxmedidor(); ++i)
      EXPECT_NE(s->medidor(i)->pict(), nullptr) << s->medidor(i)->name();
    EXPECT_GE(disjuntores, 2) << nome;
    ASSERT_EQ(s->maxlt(), 1);
    EXPECT_NE(s->lt(1)->pictcontainer(s), nullptr);
  }
}

// Areas nested three deep, companies with regions owning substations and devices.
TEST_F(Exemplos, EmpresasEAreasAninhadas)
{
  Aberto c("empresas-areas.fdx");
  ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
  int profundidade = 0;
  for (SUBEST *s : c.subestacoes()) {
    int k = 0;
    for (CONTAINER *p = s->parent(); p; p = p->parent())
      ++k;
    profundidade = std::max(profundidade, k);
  }
  EXPECT_GE(profundidade, 4); // base, Sul, Metropolitana, Centro
  ASSERT_GE(c.see.maxempresa(), 4);
  int regioes = 0, comsubestacoes = 0;
  for (int i = 1; i <= c.see.maxempresa(); ++i) {
    EMPRESA *e = c.see.empresa(i);
    regioes += e->maxregiao();
    comsubestacoes += e->maxcontainer() > 0;
  }
  EXPECT_GE(regioes, 4);
  EXPECT_GE(comsubestacoes, 3);
  SUBEST *capital = c.subestacao("CAPITAL-138");
  ASSERT_TRUE(capital && capital->owner());
  EXPECT_STREQ(capital->owner()->name(), "Distribuidora Sul");
}

// The two lines share one zero-sequence coupling; a phase-to-ground fault at the receiving bus
// is simulated through it.
TEST_F(Exemplos, LinhasComAcoplamentoMutuo)
{
  Aberto c("linhas-mutuas.fdx");
  ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
  SUBEST *g = c.subestacao("GERACAO");
  ASSERT_TRUE(g);
  ASSERT_EQ(g->maxlt(), 2);
  for (int i = 1; i <= 2; ++i) {
    LT *l = g->lt(i);
    EXPECT_EQ(l->model3ph(), MOD_PHASES);
    ASSERT_EQ(l->mutuas.n, 1);
    EXPECT_NE(l->mutuas[1]->grpmut(), nullptr);
  }
  EVENTS ev;
  SUBEST *consumo = c.subestacao("CONSUMO");
  ASSERT_TRUE(consumo);
  NO *no = consumo->grafo()->buscano(2);
  ASSERT_TRUE(no);
  const complex aberto(0.0, 1e9);
  ev.addevento(new APCB(no, 0.1, complex(0.0, 0.0), complex(0.0, 0.0), aberto, aberto));
  ev.addevento(new RMCB(no, 0.2));
  ASSERT_EQ(no->barra()->state()->nodes(), 3);
  double minimo[3] = {9, 9, 9}, depois = 9;
  const Desvios d = Simula(c.see, &ev, 1.0, [&](double t) {
    // The simulation builds the topology again: the node's bus is read at every step.
    STATEbar *st = no->barra()->state();
    for (int f = 0; f < 3; ++f)
      if (t > 0.12 && t < 0.18)
        minimo[f] = std::min(minimo[f], std::abs(st->tensao(f + 1)));
    if (t > 0.8)
      depois = std::min(depois, std::abs(st->tensao(1)));
  });
  EXPECT_EQ(d.falhas, 0);
  // Phase a is grounded; b and c keep their voltage; phase a comes back once the fault is gone.
  EXPECT_LT(minimo[0], 0.05);
  EXPECT_GT(minimo[1], 0.6);
  EXPECT_GT(minimo[2], 0.6);
  EXPECT_GT(depois, 0.9);
}

// The feeder's nodes are 13.8 kV buses of their own substations, joined by its six sections;
// its loads and both generators hang on them, in the island of the source, and its voltages stay
// in the distribution band.
TEST_F(Exemplos, AlimentadorComGeracaoDistribuida)
{
  Aberto c("alimentador-gd.fdx");
  ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
  SUBEST *se = c.subestacao("SE CENTRAL");
  ASSERT_TRUE(se);
  ILHA *ilha = nullptr;
  for (int i = 1; i <= se->maxdevice() && !ilha; ++i)
    if (auto *g = dynamic_cast<GERADOR *>(se->device(i)))
      ilha = g->ilha();
  ASSERT_TRUE(ilha);
  int nos = 0, cargas = 0, geradores = 0;
  std::set<LT *> trechos;
  for (SUBEST *s : c.subestacoes()) {
    if (std::strncmp(s->name(), "AL01-", 5) != 0)
      continue;
    ++nos;
    for (int i = 1; i <= s->maxlt(); ++i)
      trechos.insert(s->lt(i));
    for (int i = 1; i <= s->maxdevice(); ++i) {
      auto *sh = dynamic_cast<SHUNT *>(s->device(i));
      if (!sh || dynamic_cast<BARMTO *>(sh) || dynamic_cast<MEDIDOR *>(sh))
        continue;
      cargas += dynamic_cast<CARGA *>(sh) != nullptr;
      geradores += dynamic_cast<GERADOR *>(sh) != nullptr;
      EXPECT_NE(sh->pict(), nullptr) << sh->name();
      ASSERT_TRUE(sh->barra()) << sh->name();
      EXPECT_EQ(sh->ilha(), ilha) << sh->name();
      const double v = std::abs(sh->barra()->state()->tensaopos(1000));
      EXPECT_GT(v, 0.93) << sh->name();
      EXPECT_LT(v, 1.05) << sh->name();
    }
  }
  EXPECT_EQ(nos, 6);
  EXPECT_EQ(trechos.size(), 6u);
  EXPECT_EQ(cargas, 5);
  EXPECT_EQ(geradores, 2);
}

// The unit on the infinite bus rides through a fault at its high-voltage bus and settles.
TEST_F(Exemplos, MaquinaContraBarraInfinitaRecuperaDaFalta)
{
  Aberto c("maquina-barra-infinita.fdx");
  ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
  SUBEST *u = c.subestacao("USINA");
  ASSERT_TRUE(u);
  NO *no = u->grafo()->buscano(2);
  ASSERT_TRUE(no);
  EVENTS ev;
  ev.addevento(new APCB(no, 0.5, complex(0.0, 0.0), complex(0.0, 0.0), complex(0.0, 0.0), complex(0.0, 0.0)));
  ev.addevento(new RMCB(no, 0.6));
  const Desvios d = Simula(c.see, &ev, 6.0);
  EXPECT_EQ(d.falhas, 0);
  std::printf("[          ] afastamento das velocidades: %.5f pu, no ultimo segundo %.5f pu\n", d.velocidade,
              d.final);
  EXPECT_GT(d.velocidade, 1e-3);
  EXPECT_LT(d.final, 0.3 * d.velocidade);
}

// The generator-protection case: its load flow converges, and the plant's generator carries a
// relay of each function behind its breaker, with its terminal meters.
TEST_F(Exemplos, ProtecaoDeGeradorConverge)
{
  Aberto c("protecao-gerador.fdx");
  ASSERT_EQ(c.lido, 0);
  ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
  SUBEST *usina = nullptr;
  for (SUBEST *s : c.subestacoes())
    if (std::strcmp(s->name(), "UTE PROTECAO") == 0)
      usina = s;
  ASSERT_NE(usina, nullptr);
  EXPECT_EQ(usina->maxrele(), 16);
  EXPECT_EQ(usina->maxmedidor(), 6);
  DEVICE *g = usina->buscadevice("UG-1");
  ASSERT_NE(g, nullptr);
  int medem = 0;
  for (int i = 1; i <= usina->maxrele(); ++i)
    medem += usina->rele(i)->mede(g) || usina->rele(i)->medeno(static_cast<SHUNT *>(g)->no());
  EXPECT_EQ(medem, 16);
}

namespace
{

// The model as the case writer stores it.
std::string TextoModelo(MODEL *m)
{
  if (!m)
    return {};
  pugi::xml_document d;
  writemodel(d.append_child("MODEL"), m, 1);
  std::ostringstream s;
  d.save(s, "", pugi::format_raw | pugi::format_no_declaration);
  return s.str();
}

VLXML *DefinicaoFluxo(DEVICE *d)
{
  for (int i = 1; i <= d->data()->maxxml(); ++i)
    if (std::strcmp(d->data()->xml(i)->tag(), "LFLOW") == 0)
      return d->data()->xml(i);
  return nullptr;
}

} // namespace

// Lines read from one definition (the case load lends one model per definition) keep models of
// their own: one line's model edited as its dialog does it (the stored definition rewritten with
// new values or a parameter more, then applied; or the installed model's values set in place)
// changes no other line's model, installed or stored.
TEST_F(Exemplos, ModeloEditadoNumaLinhaNaoMudaOutra)
{
  struct Edicao {
    const char *nome;
    std::function<void(LT *)> edita;
  };
  const Edicao edicoes[] = {
      {"valores da definicao",
       [](LT *a) {
         VLXML *def = DefinicaoFluxo(a);
         std::unique_ptr<MODEL> m(def->model());
         m->setvalor("R", 0.5, nullptr);
         m->setvalor("B", 0.0, nullptr);
         def->setmodel(m.get(), 0);
         a->data()->ativa("LFLOW");
       }},
      {"estrutura da definicao",
       [](LT *a) {
         VLXML *def = DefinicaoFluxo(a);
         std::unique_ptr<MODEL> m(def->model());
         m->addparm(new PARM("EXTRA", 2.0, 1), 0);
         m->setvalor("X", 0.3, nullptr);
         def->setmodel(m.get(), 0);
         a->data()->ativa("LFLOW");
       }},
      {"valores do modelo instalado",
       [](LT *a) {
         a->model()->setvalor("X", 0.25, nullptr);
         a->model()->setvalor("CCpos", 0.5, nullptr);
       }},
  };
  for (const Edicao &e : edicoes) {
    SCOPED_TRACE(e.nome);
    Aberto c("ieee9.fdx");
    ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
    std::vector<LT *> linhas;
    for (SUBEST *s : c.subestacoes())
      for (int i = 1; i <= s->maxlt(); ++i)
        if (std::find(linhas.begin(), linhas.end(), s->lt(i)) == linhas.end())
          linhas.push_back(s->lt(i));
    ASSERT_EQ(linhas.size(), 6u);
    struct Antes {
      MODEL *instalado;
      std::string texto, guardado;
    };
    std::vector<Antes> antes;
    for (LT *l : linhas) {
      ASSERT_TRUE(l->model() && DefinicaoFluxo(l));
      antes.push_back({l->model(), TextoModelo(l->model()), DefinicaoFluxo(l)->texto()});
    }
    LT *a = linhas[0];
    e.edita(a);
    EXPECT_NE(TextoModelo(a->model()) + DefinicaoFluxo(a)->texto(), antes[0].texto + antes[0].guardado);
    for (size_t k = 1; k < linhas.size(); ++k) {
      LT *b = linhas[k];
      SCOPED_TRACE(b->name());
      EXPECT_EQ(b->model(), antes[k].instalado);
      EXPECT_NE(b->model(), a->model());
      EXPECT_EQ(TextoModelo(b->model()), antes[k].texto);
      EXPECT_EQ(DefinicaoFluxo(b)->texto(), antes[k].guardado);
      std::unique_ptr<MODEL> lido(b->data()->model("LFLOW"));
      EXPECT_EQ(TextoModelo(lido.get()), antes[k].texto);
    }
  }
}

// The lines, loads and transformers of a case opened and solved keep their values only: nothing on the way
// (the case load, the activation, the load flow, a simulation's first step) asks for their structure, and the
// load flow's direct sums leave the series models' terminal-voltage blocks unmade.
TEST_F(Exemplos, LinhasCargasETrafosFicamCompactos)
{
  for (const char *arquivo : {"ieee9.fdx", "duas-areas.fdx"}) {
    SCOPED_TRACE(arquivo);
    Aberto c(arquivo);
    ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
    auto confere = [&](const char *estudo) {
      SCOPED_TRACE(estudo);
      int linhas = 0, cargas = 0, trafos = 0;
      for (SUBEST *s : c.subestacoes()) {
        for (int i = 1; i <= s->maxlt(); ++i) {
          auto *m = dynamic_cast<LTpi *>(s->lt(i)->model());
          ASSERT_TRUE(m) << s->lt(i)->name();
          EXPECT_TRUE(m->compacto()) << s->lt(i)->name();
          linhas += m->compacto();
        }
        for (int i = 1; i <= s->maxdevice(); ++i) {
          DEVICE *d = s->device(i);
          if (dynamic_cast<CARGA *>(d)) {
            auto *m = dynamic_cast<BUILTINSHT *>(d->model());
            ASSERT_TRUE(m) << d->name();
            EXPECT_TRUE(m->compacto()) << d->name();
            cargas += m->compacto();
          } else if (auto *m = dynamic_cast<TRANSFpi *>(d->model())) {
            EXPECT_TRUE(m->compacto()) << d->name();
            trafos += m->compacto();
          }
        }
      }
      EXPECT_GT(linhas, 0);
      EXPECT_GT(cargas, 0);
      EXPECT_GT(trafos, 0);
    };
    confere("LFLOW");
    // A line or transformer of the direct sums; a load's rows in current mode read its block.
    for (BLCOUT *o : Saidas(c.see))
      if (auto *b = dynamic_cast<BUILTIN *>(o->owner); b && b->compacto() && dynamic_cast<oSERIE *>(o)) {
        EXPECT_FALSE(TensaoFeita(o)) << b->device()->name();
      }
    // Nor a load's, made at the activation only to count its rows; read afterwards (a dialog), it
    // is made at its bus's voltage, and a simulation starts from there.
    int lidas = 0;
    for (BLCOUT *o : Saidas(c.see))
      if (auto *s = dynamic_cast<oSHUNT *>(o); s && dynamic_cast<CARGA *>(s->device())) {
        EXPECT_FALSE(s->tensaofeita()) << s->device()->name();
        if (lidas++ > 0)
          continue;
        BLCINP *v = s->vtrm(1);
        EXPECT_EQ(complex(v->out(1)->v, v->out(2)->v), complex(s->shunt()->barra()->state()->tensao(1)));
      }
    EXPECT_GT(lidas, 0);
    c.see.ativadata("DYNAMIC");
    DYNSIMa sim(&c.see, 2);
    EVENTS ev;
    ASSERT_EQ(sim.passo(&ev, sim.passotempo()), 0);
    confere("DYNAMIC");
  }
}

// The terminal-voltage blocks the output blocks make at their first use give what blocks made with
// the model give: the load flow and a simulation's first steps, with every block made as each
// study's models are installed, come out the same to the bit.
TEST_F(Exemplos, TensoesFeitasNaHoraComoFeitasAntes)
{
  auto roda = [](const char *arquivo, bool antes) {
    std::vector<std::uint64_t> bits;
    SEE see("Novo Sistema");
    see.area()->setname("Area Base");
    EXPECT_EQ(loadsee(Exemplo(arquivo).c_str(), &see, "KAVEL"), 0);
    EXPECT_TRUE(see.montatopologia(1));
    auto anota = [&](APPS &a) {
      for (int i = 1; i <= a.maxbarra(); ++i) {
        const complex V = a.barra(i)->state()->tensao(1);
        bits.push_back(std::bit_cast<std::uint64_t>(V.real()));
        bits.push_back(std::bit_cast<std::uint64_t>(V.imag()));
      }
    };
    see.ativadata("LFLOW");
    if (antes)
      FazTensoes(see);
    LFLOWgen lf(&see, 2);
    lf.setparam(1, 1e-6);
    lf.setparam(2, 30);
    EXPECT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
    bits.push_back((std::uint64_t)lf.iteracao());
    anota(lf);
    see.ativadata("DYNAMIC");
    if (antes)
      FazTensoes(see);
    DYNSIMs sim(&see, 2);
    EVENTS ev;
    for (int k = 1; k <= 20; ++k) {
      EXPECT_EQ(sim.passo(&ev, k * sim.passotempo()), 0) << k;
      anota(sim);
    }
    return bits;
  };
  for (const char *arquivo : {"ieee9.fdx", "duas-areas.fdx"}) {
    SCOPED_TRACE(arquivo);
    const std::vector<std::uint64_t> agora = roda(arquivo, false);
    ASSERT_GT(agora.size(), 20u);
    EXPECT_TRUE(agora == roda(arquivo, true));
  }
}

// Saving a solved case writes every compact model from its values: the models stay compact (no
// model anywhere is made full) and the file is the one written after making them full.
TEST_F(Exemplos, GravarDeixaOsModelosCompactos)
{
  auto grava = [](SEE &see) {
    const std::string f = testing::TempDir() + "/compactos.fdx";
    EXPECT_TRUE(savesee(f.c_str(), &see, "teste"));
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (const char *arquivo : {"ieee9.fdx", "duas-areas.fdx"}) {
    SCOPED_TRACE(arquivo);
    Aberto c(arquivo);
    ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
    std::set<BUILTIN *> compactos;
    for (SUBEST *s : c.subestacoes()) {
      for (int i = 1; i <= s->maxlt(); ++i)
        if (auto *m = dynamic_cast<BUILTIN *>(s->lt(i)->model()))
          compactos.insert(m);
      for (int i = 1; i <= s->maxdevice(); ++i)
        if (auto *m = dynamic_cast<BUILTIN *>(s->device(i)->model()); m && m->compacto())
          compactos.insert(m);
    }
    const long antes = BUILTIN::estruturados();
    const std::string compacto = grava(c.see);
    EXPECT_EQ(BUILTIN::estruturados(), antes);
    int linhas = 0, cargas = 0, trafos = 0;
    for (BUILTIN *m : compactos) {
      EXPECT_TRUE(m->compacto()) << m->name();
      linhas += dynamic_cast<LTpi *>(m) != nullptr;
      cargas += dynamic_cast<BUILTINSHT *>(m) != nullptr;
      trafos += dynamic_cast<TRANSFpi *>(m) != nullptr;
      m->estrutura();
    }
    EXPECT_GT(linhas, 0);
    EXPECT_GT(cargas, 0);
    EXPECT_GT(trafos, 0);
    EXPECT_EQ(grava(c.see), compacto);
  }
}

// Loads read from one definition keep models of their own: one load's model edited as its dialog
// does it changes no other load's model, installed or stored, and those stay compact.
TEST_F(Exemplos, ModeloEditadoNumaCargaNaoMudaOutra)
{
  struct Edicao {
    const char *nome;
    std::function<void(DEVICE *)> edita;
  };
  const Edicao edicoes[] = {
      {"valores da definicao",
       [](DEVICE *a) {
         VLXML *def = DefinicaoFluxo(a);
         std::unique_ptr<MODEL> m(def->model());
         m->setvalor("P", 0.5, nullptr);
         m->setvalor("Vc", 0.8, nullptr);
         def->setmodel(m.get(), 0);
         a->data()->ativa("LFLOW");
       }},
      {"estrutura da definicao",
       [](DEVICE *a) {
         VLXML *def = DefinicaoFluxo(a);
         std::unique_ptr<MODEL> m(def->model());
         m->addparm(new PARM("EXTRA", 2.0, 1), 0);
         m->setvalor("Q", 0.3, nullptr);
         def->setmodel(m.get(), 0);
         a->data()->ativa("LFLOW");
       }},
      {"valores do modelo instalado",
       [](DEVICE *a) {
         a->model()->setvalor("Q", 0.25, nullptr);
         a->model()->setvalor("unids", 2.0, nullptr);
       }},
  };
  for (const Edicao &e : edicoes) {
    SCOPED_TRACE(e.nome);
    Aberto c("ieee9.fdx");
    ASSERT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
    std::vector<DEVICE *> cargas;
    for (SUBEST *s : c.subestacoes())
      for (int i = 1; i <= s->maxdevice(); ++i)
        if (auto *d = dynamic_cast<CARGA *>(s->device(i)))
          if (std::find(cargas.begin(), cargas.end(), d) == cargas.end())
            cargas.push_back(d);
    ASSERT_EQ(cargas.size(), 3u);
    // The installed models are read by name only: writing one would ask for its structure.
    struct Antes {
      MODEL *instalado;
      std::vector<std::pair<std::string, double>> valores;
      std::string lido, guardado;
    };
    std::vector<Antes> antes;
    for (DEVICE *d : cargas) {
      ASSERT_TRUE(d->model() && DefinicaoFluxo(d));
      std::unique_ptr<MODEL> lido(d->data()->model("LFLOW"));
      Antes x{d->model(), {}, TextoModelo(lido.get()), DefinicaoFluxo(d)->texto()};
      for (int i = 1; i <= lido->maxparm(); ++i)
        x.valores.emplace_back(lido->parm(i)->name(), d->model()->valor(lido->parm(i)->name()));
      antes.push_back(x);
    }
    DEVICE *a = cargas[0];
    e.edita(a);
    EXPECT_NE(DefinicaoFluxo(a)->texto() + std::to_string(a->model()->valor("Q")),
              antes[0].guardado + std::to_string(antes[0].valores[1].second));
    for (size_t k = 1; k < cargas.size(); ++k) {
      DEVICE *b = cargas[k];
      SCOPED_TRACE(b->name());
      EXPECT_EQ(b->model(), antes[k].instalado);
      EXPECT_NE(b->model(), a->model());
      auto *m = dynamic_cast<BUILTINSHT *>(b->model());
      ASSERT_TRUE(m);
      EXPECT_TRUE(m->compacto());
      for (const auto &[nome, v] : antes[k].valores)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(m->valor(nome.c_str())), std::bit_cast<std::uint64_t>(v))
            << nome;
      EXPECT_EQ(DefinicaoFluxo(b)->texto(), antes[k].guardado);
      std::unique_ptr<MODEL> lido(b->data()->model("LFLOW"));
      EXPECT_EQ(TextoModelo(lido.get()), antes[k].lido);
    }
  }
}

// A parameter event on a compact line makes its structure in the middle of a simultaneous
// simulation on two threads (the event looks the parameter up by object): the run gives every bus
// voltage at every step bit for bit as the same run with the line made full before it starts, and
// not as the run without the event.
TEST_F(Exemplos, EventoNumaLinhaCompactaComoNaCompleta)
{
  enum Caso { COMPACTA, COMPLETA, SEM_EVENTO };
  auto roda = [](Caso caso) {
    std::vector<std::uint64_t> bits;
    Aberto c("ieee9.fdx");
    EXPECT_EQ(c.fluxo, LFLOWgen::CONVERGIU);
    LT *lt = nullptr;
    for (SUBEST *se : c.subestacoes())
      if (!lt && se->maxlt() > 0)
        lt = se->lt(1);
    auto *m = lt ? dynamic_cast<LTpi *>(lt->model()) : nullptr;
    if (!m || !m->compacto()) {
      ADD_FAILURE() << "sem linha compacta";
      return bits;
    }
    if (caso == COMPLETA)
      m->estrutura();
    const double X = m->valor("X");
    EVENTS ev;
    if (caso != SEM_EVENTO) {
      auto *e = new MDPR(lt, 0.02);
      e->setparm("X");
      e->valornovo = 2.0 * X;
      ev.addevento(e);
    }
    c.see.ativadata("DYNAMIC");
    DYNSIMs s(&c.see, 2);
    s.setthreads(2);
    EXPECT_EQ(s.threads(), 2);
    for (int k = 1; k <= 60; ++k) {
      EXPECT_EQ(s.passo(&ev, k * 0.001), 0) << k;
      for (int i = 1; i <= s.maxbarra(); ++i) {
        const complex V = s.barra(i)->state()->tensao(1);
        bits.push_back(std::bit_cast<std::uint64_t>(V.real()));
        bits.push_back(std::bit_cast<std::uint64_t>(V.imag()));
      }
      if (k == 10) {
        EXPECT_EQ(m->compacto(), caso != COMPLETA);
      }
    }
    EXPECT_EQ(m->compacto(), caso == SEM_EVENTO);
    EXPECT_EQ(m->valor("X"), caso == SEM_EVENTO ? X : 2.0 * X);
    return bits;
  };
  const std::vector<std::uint64_t> compacta = roda(COMPACTA);
  ASSERT_FALSE(compacta.empty());
  EXPECT_TRUE(compacta == roda(COMPLETA));
  EXPECT_FALSE(compacta == roda(SEM_EVENTO));
}
