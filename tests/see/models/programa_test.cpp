// Flat programs of the library's models: every model of the library is compiled for each pass;
// where the compiler knows every block on the pass's way, a run from a random state leaves every
// value it holds, and every residual, the same bits as the blocks' own pass from that state, and
// stops where a block raises an error.
#include "see/models/programa.h"

#include "io/ioxml/iomodel.h"
#include "see/models/edicoes.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/grpmath.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

bool abre()
{
  return libmodelsaberta() || openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml") == 0;
}

bool mesmobit(double a, double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every value a pass may read or write: block outputs, ports, model variables and the dynamic
// blocks' histories.
struct CAMPO {
  double *d;
  std::string nome;
};
std::vector<CAMPO> estado(MODEL *m)
{
  std::vector<CAMPO> r;
  std::vector<GRP *> pilha{m};
  while (!pilha.empty()) {
    GRP *g = pilha.back();
    pilha.pop_back();
    for (int k = 1; k <= g->ngrpinp(); ++k)
      r.push_back({&g->grpinp(k)->v, std::string(g->name()) + ">" + g->grpinp(k)->name()});
    for (int j = 1; j <= g->maxblc(); ++j) {
      BLC *b = g->blc(j);
      for (int k = 1; k <= b->nout(); ++k)
        r.push_back({&b->out(k)->v, std::string(b->name()) + "." + b->out(k)->name()});
      if (auto *d = dynamic_cast<BLCDIN *>(b))
        r.push_back({&d->c, std::string(b->name()) + ".c"});
      if (std::strcmp(b->classe(), "zINTEGRD") == 0)
        r.push_back({&static_cast<zINTEGRD *>(b)->proxpasso, std::string(b->name()) + ".proxpasso"});
    }
    for (int k = 1; k <= g->maxgrp(); ++k) {
      GRP *s = g->grp(k);
      for (int i = 1; i <= s->nout(); ++i)
        r.push_back({&s->out(i)->v, std::string(s->name()) + "." + s->out(i)->name()});
      pilha.push_back(s);
    }
  }
  return r;
}

// The blocks' own pass the program replays, from the model's present state; the pass's last
// stamp (before the output block's update).
int passeblocos(MODEL *m, const PROGRAMA &p, std::vector<double> &res)
{
  int carimbo = BLC::novocarimbo();
  if (p.passe() == PROGRAMA::VALORES) {
    for (VAROUT *o : p.calculadas())
      o->calc(carimbo);
    return carimbo;
  }
  res.assign((size_t)m->nvars() + 1, 0.0);
  if (p.passe() == PROGRAMA::RECALCULO || p.passe() == PROGRAMA::RECALCHIST) {
    const bool hist = p.passe() == PROGRAMA::RECALCHIST;
    for (int tipo : {TV_ALG, TV_DIF})
      for (int i = 1; i <= m->nvars(); ++i)
        if (m->var(i)->e(tipo) && !(hist && tipo == TV_ALG))
          res[(size_t)i] = recalculopasse(m->var(i), carimbo, hist);
  } else if (p.passe() != PROGRAMA::ATUALIZACAO) {
    for (int i = 1; i <= m->nvars(); ++i) {
      if (p.passe() == PROGRAMA::HISTORIA)
        historiapasse(m->var(i), carimbo);
      res[(size_t)i] = residuopasse(m->var(i), carimbo);
    }
  }
  const int ultimo = carimbo;
  if (p.rede()) {
    carimbo = BLC::novocarimbo();
    for (int i = 1; i <= m->saida->ninp(); ++i)
      if (VAROUT *o = m->saida->inp(i)->ptrcnx)
        o->calc(carimbo);
  }
  return ultimo;
}

// The stamps of the outputs of m's blocks that are not model variables.
std::vector<VAROUT *> carimbaveis(MODEL *m)
{
  std::vector<VAROUT *> r;
  std::vector<GRP *> pilha{m};
  while (!pilha.empty()) {
    GRP *g = pilha.back();
    pilha.pop_back();
    for (int j = 1; j <= g->maxblc(); ++j)
      for (int k = 1; k <= g->blc(j)->nout(); ++k)
        if (!g->blc(j)->out(k)->e(TV_MDL))
          r.push_back(g->blc(j)->out(k));
    for (int k = 1; k <= g->maxgrp(); ++k)
      pilha.push_back(g->grp(k));
  }
  return r;
}

} // namespace

TEST(Programa, PassesDaBibliotecaIguaisAosBlocos)
{
  ASSERT_TRUE(abre());
  std::mt19937_64 sorteio(45);
  std::uniform_real_distribution<double> u(-1.5, 1.5);
  struct Caso {
    PROGRAMA::PASSE passe;
    int metodo;
    bool rede;
  };
  const Caso casos[] = {{PROGRAMA::VALORES, 0, false},    {PROGRAMA::RESIDUOS, 0, true},
                        {PROGRAMA::RESIDUOS, 1, true},     {PROGRAMA::HISTORIA, 1, true},
                        {PROGRAMA::HISTORIA, 1, false},    {PROGRAMA::RECALCULO, 1, false},
                        {PROGRAMA::RECALCHIST, 1, false},  {PROGRAMA::ATUALIZACAO, 1, true}};
  constexpr int NC = (int)(sizeof casos / sizeof casos[0]);
  int compilados[NC] = {}, recusados[NC] = {}, valores = 0, residuos = 0, erros = 0;
  std::string recusas;
  const auto lib = libmodels();
  for (pugi::xml_node e : lib->document_element().children("MODEL")) {
    const std::string id = e.attribute("id").as_string();
    SCOPED_TRACE(id);
    std::unique_ptr<MODEL> m;
    try {
      m.reset(newmodel(id.c_str()));
    } catch (const EXCEPTION &) {
      continue;
    }
    if (!m)
      continue;
    for (int c = 0; c < NC; ++c) {
      const Caso &caso = casos[c];
      SCOPED_TRACE(c);
      if (caso.rede && !m->saida)
        continue;
      try {
        m->setintegr(caso.metodo, 0.005);
      } catch (const EXCEPTION &) {
        continue;
      }
      PROGRAMA p(m.get(), caso.passe, caso.rede);
      if (!p.valido()) {
        ++recusados[c];
        if (c == 3)
          recusas += id + " (" + p.desconhecido() + "); ";
        continue;
      }
      ++compilados[c];
      const std::vector<CAMPO> campos = estado(m.get());
      std::vector<double> v((size_t)p.nvalores()), inicio(campos.size()), res;
      for (int ensaio = 0; ensaio < 12; ++ensaio) {
        // Limits on and off in turn (a study switches them off while initialising); every fourth
        // trial puts the state at simple values, zero and one included.
        m->setlimites(ensaio % 2 == 0 ? 1 : 0);
        for (size_t k = 0; k < campos.size(); ++k)
          *campos[k].d = inicio[k] = ensaio % 4 == 3 ? (double)(sorteio() % 3) - 1.0 : u(sorteio);
        // The time-stepped integrators step when the time has reached their next step (never at 0).
        temposimulacao = ensaio % 4 == 3 ? 0.0 : std::fabs(u(sorteio));
        // A new array each time, or the expressions would remember an earlier trial.
        std::fill(v.begin(), v.end(), 0.0);
        p.carrega(v.data());
        int r = p.executa(v.data(), BLC::novocarimbo());
        if (r == -1 && p.rede())
          r = p.executa(v.data(), BLC::novocarimbo(), true);
        // The run wrote nothing: the input blocks it read are put back as they were.
        for (size_t k = 0; k < campos.size(); ++k)
          *campos[k].d = inicio[k];
        if (r >= 0) {
          ++erros;
          EXPECT_THROW(passeblocos(m.get(), p, res), EXCEPTION);
          continue;
        }
        // Stamps apart from any a pass gives, to tell the outputs a pass asked for.
        constexpr int NENHUM = -7;
        const std::vector<VAROUT *> saidas = carimbaveis(m.get());
        for (VAROUT *o : saidas)
          o->stamp = NENHUM;
        const int ultimo = passeblocos(m.get(), p, res);
        std::vector<int> carimbosblocos;
        for (VAROUT *o : saidas)
          carimbosblocos.push_back(o->stamp);
        if (r == -2)
          continue;
        const bool recalculo = p.passe() == PROGRAMA::RECALCULO || p.passe() == PROGRAMA::RECALCHIST;
        for (int i = 1; p.passe() != PROGRAMA::VALORES && i <= m->nvars(); ++i) {
          const int s = recalculo ? p.mudanca(i) : p.residuo(i);
          const double flat = s < 0 ? 0.0 : v[(size_t)s];
          ++residuos;
          EXPECT_TRUE(mesmobit(res[(size_t)i], flat))
              << m->var(i)->name() << ": " << res[(size_t)i] << " != " << flat;
        }
        // Every value the program holds is what the blocks left; the blocks changed nothing else.
        for (size_t k = 0; k < campos.size(); ++k) {
          const CAMPO &f = campos[k];
          const int s = p.posicaocampo(f.d);
          const double flat = s < 0 ? inicio[k] : v[(size_t)s];
          ++valores;
          EXPECT_TRUE(mesmobit(*f.d, flat)) << f.nome << ": " << *f.d << " != " << flat;
        }
        // Run again from the same state over the same array: the expressions' remembered
        // results give the same bits, and writing back leaves what the blocks left.
        std::vector<double> depois(campos.size());
        for (size_t k = 0; k < campos.size(); ++k) {
          depois[k] = *campos[k].d;
          *campos[k].d = inicio[k];
        }
        const std::vector<double> primeira = v;
        p.carrega(v.data());
        ASSERT_EQ(p.executa(v.data(), BLC::novocarimbo()), -1);
        if (p.rede()) {
          ASSERT_EQ(p.executa(v.data(), BLC::novocarimbo(), true), -1);
        }
        EXPECT_EQ(std::memcmp(v.data(), primeira.data(), v.size() * sizeof(double)), 0);
        for (VAROUT *o : saidas)
          o->stamp = NENHUM;
        p.devolve(v.data(), 1);
        // An output the pass asked for under its last stamp takes the one written back, under an
        // earlier one 0 (the blocks' output update may ask again what the program does not).
        for (size_t k = 0; !p.rede() && k < saidas.size(); ++k) {
          const int b = carimbosblocos[k];
          EXPECT_EQ(saidas[k]->stamp, b == NENHUM ? NENHUM : b == ultimo ? 1 : 0) << saidas[k]->name();
        }
        if (p.rede())
          p.devolve(v.data(), 1, true);
        for (size_t k = 0; k < campos.size(); ++k)
          EXPECT_TRUE(mesmobit(*campos[k].d, depois[k])) << campos[k].nome;
      }
    }
  }
  temposimulacao = 0.0;
  std::string contas;
  for (int c = 0; c < NC; ++c)
    contas += " " + std::to_string(compilados[c]) + "/" + std::to_string(recusados[c]);
  std::printf("programas (compilados/recusados por caso):%s; %d valores e %d residuos ou mudancas comparados, "
              "%d erros; recusas da historia: %s\n",
              contas.c_str(), valores, residuos, erros, recusas.c_str());
  EXPECT_GT(valores, 0);
  EXPECT_GT(residuos, 0);
}

// A limited integrator beyond its limit is pulled onto it by its residual: the program stops
// without writing anything, and the blocks' pass moves the variable and renews the stamp.
TEST(Programa, IntegradorAlemDoLimiteVoltaAosBlocos)
{
  MODEL m("m", nullptr);
  auto *c = new CTE("c", "u", 0.5);
  auto *g = new INTEGRD("i", 1.0);
  g->setlmin("-1");
  g->setlmax("1");
  m.addblc(c, 0);
  m.addblc(g, 0);
  liga(c->out(1), g->inp(1));
  m.setintegr(1, 0.01);
  m.setlimites(1);
  ASSERT_EQ(m.nvars(), 1);
  for (double y : {0.5, 2.0}) {
    SCOPED_TRACE(y);
    g->out(1)->v = y;
    PROGRAMA p(&m, PROGRAMA::RESIDUOS);
    ASSERT_TRUE(p.valido()) << p.desconhecido();
    std::vector<double> v((size_t)p.nvalores());
    p.carrega(v.data());
    const int r = p.executa(v.data(), BLC::novocarimbo());
    EXPECT_EQ(g->out(1)->v, y);
    int carimbo = BLC::novocarimbo();
    const int antes = carimbo;
    const double res = residuopasse(m.var(1), carimbo);
    if (y > 1.0) {
      EXPECT_EQ(r, -2);
      EXPECT_EQ(g->out(1)->v, 1.0);
      EXPECT_NE(carimbo, antes);
    } else {
      EXPECT_EQ(r, -1);
      EXPECT_TRUE(mesmobit(res, v[(size_t)p.residuo(1)]));
      EXPECT_EQ(carimbo, antes);
    }
  }
}

// A program's parameter slots (a model parameter, a block constant) load once per generation its
// caller gives, every other slot at every load: under the same generation a new state is seen and
// edited parameters are not; a new generation, or 0, takes them again, and the pass is the
// blocks' own.
TEST(Programa, ParametrosCarregadosUmaVezPorGeracao)
{
  MODEL m("m", nullptr);
  auto *p = new PARM("p", 2.0, 1);
  m.addparm(p, 0);
  auto *k = new GANHO("k");
  k->setk("3");
  auto *g = new INTEGRD("i", 1.0);
  m.addblc(k, 0);
  m.addblc(g, 0);
  liga(p, k->inp(1));
  liga(k->out(1), g->inp(1));
  m.setintegr(1, 0.01);
  ASSERT_EQ(m.nvars(), 1);
  PROGRAMA pr(&m, PROGRAMA::RESIDUOS);
  ASSERT_TRUE(pr.valido()) << pr.desconhecido();
  std::vector<double> v((size_t)pr.nvalores());
  auto programa = [&](unsigned long geracao) {
    pr.carrega(v.data(), geracao);
    EXPECT_EQ(pr.executa(v.data(), BLC::novocarimbo()), -1);
    return v[(size_t)pr.residuo(1)];
  };
  auto blocos = [&] {
    int c = BLC::novocarimbo();
    return residuopasse(m.var(1), c);
  };
  g->out(1)->v = 0.25;
  EXPECT_TRUE(mesmobit(programa(7), blocos()));
  g->out(1)->v = 0.5;
  const double novoestado = programa(7);
  EXPECT_TRUE(mesmobit(novoestado, blocos()));
  p->setval(5.0);
  k->setk("4");
  EXPECT_TRUE(mesmobit(programa(7), novoestado));
  EXPECT_FALSE(mesmobit(novoestado, blocos()));
  for (unsigned long geracao : {8ul, 0ul}) {
    p->setval(geracao ? 6.0 : 7.0);
    EXPECT_TRUE(mesmobit(programa(geracao), blocos())) << geracao;
  }
}

// The residual program run from v, its parameters of generation 7 loaded, against the blocks' own
// residual of the model's first variable, bit for bit.
static testing::AssertionResult residuodosblocos(PROGRAMA &pr, MODEL &m, std::vector<double> &v)
{
  pr.carrega(v.data(), 7);
  if (const int parou = pr.executa(v.data(), BLC::novocarimbo()); parou != -1)
    return testing::AssertionFailure() << "the run stopped at " << parou;
  const double r = v[(size_t)pr.residuo(1)];
  int c = BLC::novocarimbo();
  const double b = residuopasse(m.var(1), c);
  if (!mesmobit(r, b))
    return testing::AssertionFailure() << r << " against the blocks' " << b;
  return testing::AssertionSuccess();
}

// An expression's numbers load with the parameters, once per generation: runs under one
// generation from new states keep them, each residual the blocks' own.
TEST(Programa, NumerosDaExpressaoFicamEntreCargas)
{
  MODEL m("m", nullptr);
  // The block's own input is "u".
  auto *f = new FCN("f", "u*0.75+1.25");
  auto *g = new INTEGRD("i", 1.0);
  m.addblc(f, 0);
  m.addblc(g, 0);
  liga(g->out(1), f->inp(1));
  liga(f->out(1), g->inp(1));
  m.setintegr(1, 0.01);
  ASSERT_EQ(m.nvars(), 1);
  PROGRAMA pr(&m, PROGRAMA::RESIDUOS);
  ASSERT_TRUE(pr.valido()) << pr.desconhecido();
  std::vector<double> v((size_t)pr.nvalores());
  for (double y : {0.25, -2.0, 3.5}) {
    SCOPED_TRACE(y);
    g->out(1)->v = y;
    EXPECT_TRUE(residuodosblocos(pr, m, v));
    EXPECT_EQ(f->out(1)->v, y * 0.75 + 1.25);
  }
}

// Every writer of a value a program holds fixed moves the count of edits: after an edit through
// each path (a parameter set, set by name as an event sets it, given an expression, moved by
// another it depends on; a gain's, limiter's, constant's and lag's parameter set; a reference set;
// the model's saved values restored), each pass's program loaded under the count again holds and
// computes the same bits as one that loads every slot.
TEST(Programa, CadaEdicaoDeParametroMoveAContagem)
{
  MODEL m("m", nullptr);
  auto *p = new PARM("p", 2.0, 1);
  auto *q = new PARM("q", 1.5, 1);
  auto *r = new REF("r", 0.25);
  m.addparm(p, 0);
  m.addparm(q, 0);
  m.addparm(r, 0);
  auto *k = new GANHO("k");
  auto *l = new LIMIT("l");
  auto *c = new CTE("c", nullptr, 0.5);
  auto *s = new SOMAD("s", "+++");
  auto *lag = new LAG("lag", 1.0, 0.5, 1.0);
  auto *g = new INTEGRD("i", 1.0);
  for (BLC *b : std::initializer_list<BLC *>{k, l, c, s, lag, g})
    m.addblc(b, 0);
  liga(p, k->inp(1));
  liga(k->out(1), l->inp(1));
  liga(l->out(1), s->inp(1));
  liga(c->out(1), s->inp(2));
  liga(r, s->inp(3));
  liga(s->out(1), lag->inp(1));
  liga(lag->out(1), g->inp(1));
  k->setk("2*q");
  l->setparm(1, "-10");
  l->setparm(2, "10");
  lag->setparm(2, "q/3");
  m.setintegr(1, 0.01);
  ASSERT_EQ(m.nvars(), 2);
  lag->out(1)->v = 0.3;
  g->out(1)->v = 0.1;
  m.salva();
  // Each pass's program twice: one loaded under the count, the other (its own binding) whole.
  struct Carga {
    std::unique_ptr<PROGRAMA> pr, todo;
    std::vector<double> v;
  };
  std::vector<Carga> cargas;
  for (PROGRAMA::PASSE passe : {PROGRAMA::VALORES, PROGRAMA::RESIDUOS, PROGRAMA::HISTORIA, PROGRAMA::RECALCULO,
                                PROGRAMA::RECALCHIST}) {
    auto pr = std::make_unique<PROGRAMA>(&m, passe);
    ASSERT_TRUE(pr->valido()) << passe << ": " << pr->desconhecido();
    std::vector<double> v((size_t)pr->nvalores());
    pr->carrega(v.data(), EDICOES::atual());
    auto todo = std::make_unique<PROGRAMA>(&m, passe);
    cargas.push_back({std::move(pr), std::move(todo), std::move(v)});
  }
  // Each pass: the array loaded under the count and run, against a copy of it loaded whole and run.
  auto confere = [&](std::vector<std::vector<double>> *todas) {
    for (Carga &x : cargas) {
      std::vector<double> w = x.v;
      x.pr->carrega(x.v.data(), EDICOES::atual());
      x.todo->carrega(w.data(), 0);
      const int carimbo = BLC::novocarimbo();
      EXPECT_EQ(x.pr->executa(x.v.data(), carimbo), x.todo->executa(w.data(), carimbo)) << x.pr->passe();
      EXPECT_EQ(std::memcmp(x.v.data(), w.data(), w.size() * sizeof(double)), 0) << x.pr->passe();
      todas->push_back(w);
    }
  };
  std::vector<std::vector<double>> antes, depois;
  confere(&antes);
  const std::pair<const char *, std::function<void()>> edicoes[] = {
      {"setval", [&] { p->setval(3.0); }},
      {"setvalor", [&] { m.setvalor("p", 2.5, nullptr); }},
      {"setexpr", [&] { p->setexpr("q+0.5"); }},
      {"dependente", [&] { q->setval(1.75); }},
      {"ganho", [&] { k->setk("2.5"); }},
      {"limite", [&] { l->setparm(2, "4"); }},
      {"constante", [&] { c->setparm(1, "0.75"); }},
      {"atraso", [&] { lag->setparm(3, "2"); }},
      {"referencia", [&] { r->setval(0.5); }},
      {"restaura", [&] { m.restaura(); }},
  };
  for (const auto &[nome, edita] : edicoes) {
    SCOPED_TRACE(nome);
    edita();
    depois.clear();
    confere(&depois);
    // The edit reaches what some pass loads.
    EXPECT_NE(depois, antes);
    antes = depois;
  }
}

// A function of the same argument met again in a run is the earlier step's value: within one
// expression (where that value lies in a temporary the next step overwrites) and across two
// blocks. Every residual and expression output is the blocks' own, at signed zeros and NaN too.
TEST(Programa, FuncoesRepetidasDaoOsBitsDosBlocos)
{
  const std::pair<const char *, const char *> textos[] = {
      {"sin(u)*2+sin(u)*3", "cos(u)"},
      {"sin(u)", "sin(u)*0.5-cos(u)"},
      {"sin(u)*cos(u)", "cos(u)*sin(u)+sin(u)"},
      {"atan2(u,1)-atan2(1,u)", "atan2(u,1)+sqrt(u*u)"},
  };
  for (const auto &[t1, t2] : textos) {
    SCOPED_TRACE(std::string(t1) + " | " + t2);
    MODEL m("m", nullptr);
    auto *f1 = new FCN("f1", t1);
    auto *f2 = new FCN("f2", t2);
    auto *s = new SOMAD("s", "++");
    auto *g = new INTEGRD("i", 1.0);
    m.addblc(f1, 0);
    m.addblc(f2, 0);
    m.addblc(s, 0);
    m.addblc(g, 0);
    liga(g->out(1), f1->inp(1));
    liga(g->out(1), f2->inp(1));
    liga(f1->out(1), s->inp(1));
    liga(f2->out(1), s->inp(2));
    liga(s->out(1), g->inp(1));
    m.setintegr(1, 0.01);
    ASSERT_EQ(m.nvars(), 1);
    PROGRAMA pr(&m, PROGRAMA::RESIDUOS);
    ASSERT_TRUE(pr.valido()) << pr.desconhecido();
    std::vector<double> v((size_t)pr.nvalores());
    for (double y : {0.25, -2.0, 3.5, 0.0, -0.0, std::numeric_limits<double>::quiet_NaN()}) {
      SCOPED_TRACE(y);
      g->out(1)->v = y;
      ASSERT_TRUE(residuodosblocos(pr, m, v));
      for (FCN *f : {f1, f2})
        EXPECT_TRUE(mesmobit(v[(size_t)pr.posicao(f->out(1))], f->out(1)->v)) << f->name();
    }
  }
}

// Two models of one library definition share each pass's program: the first's, bound to the
// second, is the program compiled for the second (same operations, slots bound to the same
// addresses), whatever values the second holds; a refusal is shared too.
TEST(Programa, ModelosDaMesmaEstruturaCompartilhamOPrograma)
{
  ASSERT_TRUE(abre());
  std::mt19937_64 sorteio(54);
  std::uniform_real_distribution<double> u(-1.5, 1.5);
  int compartilhados = 0, recusas = 0;
  const auto lib = libmodels();
  for (pugi::xml_node x : lib->document_element().children("MODEL")) {
    const std::string id = x.attribute("id").as_string();
    SCOPED_TRACE(id);
    std::unique_ptr<MODEL> a, b;
    try {
      a.reset(newmodel(id.c_str()));
      b.reset(newmodel(id.c_str()));
    } catch (const EXCEPTION &) {
      continue;
    }
    if (!a || !b)
      continue;
    for (const CAMPO &c : estado(b.get()))
      *c.d = u(sorteio);
    const PROGRAMA::ESTRUTURA ea(a.get()), eb(b.get());
    ASSERT_EQ(ea.assinatura, eb.assinatura);
    if (ea.assinatura.empty())
      continue;
    for (int passe = 0; passe < PROGRAMA::NPASSES; ++passe)
      for (bool rede : {false, true}) {
        if (rede && !a->saida)
          continue;
        const auto ps = static_cast<PROGRAMA::PASSE>(passe);
        const PROGRAMA pa(a.get(), ps, rede, &ea), proprio(b.get(), ps, rede, &eb);
        const PROGRAMA ligado(pa, b.get(), eb);
        EXPECT_TRUE(ligado.mesmocodigo(pa));
        EXPECT_TRUE(ligado.identico(proprio)) << passe << " " << rede;
        EXPECT_EQ(pa.compartilhavel(), pa.valido());
        (pa.valido() ? compartilhados : recusas) += 1;
      }
  }
  std::printf("programas compartilhados: %d, recusas compartilhadas: %d\n", compartilhados, recusas);
  EXPECT_GT(compartilhados, 0);
}

// What the compiler reads of a model makes its structure: a sum's sign, a connection, an
// expression's text, a name; a program does not bind to a model that differs in any of them.
TEST(Programa, EstruturaDiferenteNaoCompartilha)
{
  auto monta = [](MODEL &m, const char *sinais, const char *expr, const char *nome) {
    auto *c = new CTE("c", "u", 0.5);
    auto *d = new CTE("d", "w", 0.25);
    auto *s = new SOMAD("s", sinais);
    auto *f = new FCN("f", expr);
    auto *g = new LAG(nome, 1.0, 0.1, 1.0);
    m.addblc(c, 0);
    m.addblc(d, 0);
    m.addblc(s, 0);
    m.addblc(f, 0);
    m.addblc(g, 0);
    liga(c->out(1), s->inp(1));
    liga(d->out(1), s->inp(2));
    f->addinp("x");
    liga(s->out(1), f->inp(1));
    liga(f->out(1), g->inp(1));
    m.setintegr(1, 0.01);
  };
  MODEL base("m", nullptr);
  monta(base, "+-", "2*x", "g");
  const PROGRAMA::ESTRUTURA eb(&base);
  const PROGRAMA p(&base, PROGRAMA::RESIDUOS, false, &eb);
  ASSERT_TRUE(p.compartilhavel()) << p.desconhecido();
  {
    MODEL igual("m", nullptr);
    monta(igual, "+-", "2*x", "g");
    const PROGRAMA::ESTRUTURA e(&igual);
    EXPECT_TRUE(PROGRAMA(p, &igual, e).mesmocodigo(p));
  }
  struct Caso {
    const char *sinais, *expr, *nome;
    bool troca;
  };
  for (const Caso &c : {Caso{"++", "2*x", "g", false}, Caso{"+-", "3*x", "g", false}, Caso{"+-", "2*x", "h", false},
                        Caso{"+-", "2*x", "g", true}}) {
    SCOPED_TRACE(std::string(c.sinais) + " " + c.expr + " " + c.nome + (c.troca ? " trocada" : ""));
    MODEL m("m", nullptr);
    monta(m, c.sinais, c.expr, c.nome);
    if (c.troca) {
      // The sum's inputs swapped.
      BLC *s = m.blc("s");
      VAROUT *u1 = s->inp(1)->ptrcnx, *u2 = s->inp(2)->ptrcnx;
      s->inp(1)->desliga(1);
      s->inp(2)->desliga(1);
      liga(u2, s->inp(1));
      liga(u1, s->inp(2));
    }
    const PROGRAMA::ESTRUTURA e(&m);
    EXPECT_NE(e.assinatura, eb.assinatura);
    const PROGRAMA l(p, &m, e);
    EXPECT_FALSE(l.valido());
    EXPECT_FALSE(l.mesmocodigo(p));
  }
}

// The remote-control input of a library generator (an input block of another model's output)
// whose selection a product with a zero parameter can never take ("CREM" 0): a run does not ask
// for its source, so the source holding NaN or a number gives the same bits everywhere and the
// block keeps its value; the residuals are the blocks' own. With "CREM" -1 loaded (a new
// generation) the input is read again and its value reaches the residual.
TEST(Programa, EntradaExternaSemUsoNaoEAvaliada)
{
  ASSERT_TRUE(abre());
  std::unique_ptr<MODEL> m(newmodel("GERADOR#Mdl:PV"));
  ASSERT_TRUE(m);
  MODEL fonte("fonte", nullptr);
  auto *c = new CTE("c", "u", 1.07);
  fonte.addblc(c, 0);
  auto *e = dynamic_cast<iMODEL *>(m->findblc("VCTRL"));
  ASSERT_TRUE(e);
  liga(c->out(1), e->var());
  e->liga();
  m->setintegr(1, 0.005);
  m->var(1)->v = 0.3;
  PARM *crem = m->parm("CREM");
  ASSERT_TRUE(crem);
  crem->setval(0.0);
  PROGRAMA p(m.get(), PROGRAMA::RESIDUOS, true);
  ASSERT_TRUE(p.valido()) << p.desconhecido();
  ASSERT_EQ(p.nexternas(), 1);
  VAROUT *vrem = e->out(1);
  std::vector<double> v((size_t)p.nvalores());
  // A mismatch as the load flow runs it, with the output block's update: the residuals and the
  // output block's inputs.
  auto programa = [&](unsigned long geracao) {
    p.carrega(v.data(), geracao);
    const int c1 = BLC::novocarimbo();
    EXPECT_EQ(p.executa(v.data(), c1), -1);
    p.devolve(v.data(), c1);
    const int c2 = BLC::novocarimbo();
    EXPECT_EQ(p.executa(v.data(), c2, true), -1);
    p.devolve(v.data(), c2, true);
    std::vector<double> r;
    for (int i = 1; i <= m->nvars(); ++i)
      r.push_back(p.residuo(i) < 0 ? 0.0 : v[(size_t)p.residuo(i)]);
    for (int x : p.entradassaida())
      r.push_back(x < 0 ? 0.0 : v[(size_t)x]);
    return r;
  };
  auto blocos = [&] {
    int carimbo = BLC::novocarimbo();
    std::vector<double> r;
    for (int i = 1; i <= m->nvars(); ++i)
      r.push_back(residuopasse(m->var(i), carimbo));
    return r;
  };
  auto mesmos = [](const std::vector<double> &a, const std::vector<double> &b) {
    bool s = a.size() <= b.size();
    for (size_t i = 0; s && i < a.size(); ++i)
      s = mesmobit(a[i], b[i]);
    return s;
  };
  ASSERT_EQ(p.entradassaida().size(), 4u);
  std::vector<double> antes;
  for (double x : {1.07, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(x);
    c->val.v = x;
    vrem->v = 0.5;
    const std::vector<double> r = programa(1);
    EXPECT_EQ(p.externasdispensadas(), 1);
    EXPECT_EQ(vrem->v, 0.5);
    if (antes.empty())
      antes = r;
    EXPECT_TRUE(mesmos(antes, r));
    EXPECT_TRUE(mesmos(blocos(), r));
  }
  crem->setval(-1.0);
  c->val.v = 1.07;
  vrem->v = 0.5;
  EXPECT_TRUE(mesmos(antes, programa(1))); // the same generation: "CREM" not loaded again
  const std::vector<double> r = programa(2);
  EXPECT_EQ(p.externasdispensadas(), 0);
  EXPECT_EQ(vrem->v, 1.07);
  EXPECT_FALSE(mesmos(antes, r));
  vrem->v = 0.5;
  EXPECT_TRUE(mesmos(blocos(), r));
}

// Each form a run's steps take (a copy, a negation, a gain, a division, sums of one and two terms
// of either sign, a longer sum, an expression inline with pairs of its steps fused, the dynamic blocks'
// residuals, histories and recalculations, limiters, dead bands, selections, washouts, lead-lags,
// limited integrators) against the blocks' own evaluation, bit for bit, over up to three values
// from zeros of both signs, infinities and NaN (inputs connected or not, read as 0; or the
// block's unknown), limits hit exactly and crossed. The block runs between two others; its
// residual as an algebraic unknown too. A run that stops (a zero divisor, crossed limits, a zero
// time constant) stops at the block's operation, nothing after it written, and the blocks raise.
TEST(Programa, PassosIguaisAosBlocosNosValoresDeBorda)
{
  struct Forma {
    const char *nome;
    std::function<BLC *()> novo;
    int ligadas;  // inputs connected, in order, to the values (a third: the unknown without one)
    bool residuo; // a math block: its output may be an algebraic unknown
    // Passes and integration methods (none: the values, or the residuals of a model variable).
    std::vector<PROGRAMA::PASSE> passes = {};
    std::vector<int> metodos = {1};
    std::function<void(BLC *)> ajusta = nullptr; // once in the model
  };
  auto soma = [](const char *sinais) { return [=] { return (BLC *)new SOMAD("b", sinais); }; };
  auto expressao = [](const char *texto) {
    return [=] {
      auto *f = new FCN("b", texto);
      f->addinp("x");
      return (BLC *)f;
    };
  };
  const Forma formas[] = {
      {"+", soma("+"), 1, true},
      {"-", soma("-"), 1, true},
      {"+ sem entrada", soma("+"), 0, true},
      {"++", soma("++"), 2, true},
      {"+-", soma("+-"), 2, true},
      {"-+", soma("-+"), 2, true},
      {"--", soma("--"), 2, true},
      {"+- sem a segunda", soma("+-"), 1, true},
      {"+-+ sem a terceira", soma("+-+"), 2, true},
      {"menos", [] { return (BLC *)new MENOS("b"); }, 1, false},
      {"menos sem entrada", [] { return (BLC *)new MENOS("b"); }, 0, false},
      {"ganho",
       [] {
         auto *g = new GANHO("b");
         g->setk("-0.5");
         return (BLC *)g;
       },
       1, false},
      {"divisao", [] { return (BLC *)new DIVS("b"); }, 2, true},
      {"divisao sem divisor", [] { return (BLC *)new DIVS("b"); }, 1, true},
      {"u/x-u", expressao("u/x-u"), 2, true},
      {"-u*x", expressao("-u*x"), 2, true},
      {"u", expressao("u"), 1, true},
      {"u+x sem x", expressao("u+x"), 1, true},
      {"x+u*x", expressao("x+u*x"), 2, true},
      {"x-u*x", expressao("x-u*x"), 2, true},
      {"x*(u-x)", expressao("x*(u-x)"), 2, true},
      {"(u-x)*x", expressao("(u-x)*x"), 2, true},
      {"(u-x)*(x-u)/u", expressao("(u-x)*(x-u)/u"), 2, true},
      {"(u-x)*x+u*u", expressao("(u-x)*x+u*u"), 2, true},
      {"lag", [] { return (BLC *)new LAG("b", 1.0, 0.1, 1.0); }, 1, false},
      {"lag sem entrada", [] { return (BLC *)new LAG("b", 1.0, 0.1, 1.0); }, 0, false},
      {"limitador", [] { return (BLC *)new LIMIT("b"); }, 3, false},
      {"limitador sem limites",
       [] { return (BLC *)new LIMIT("b"); },
       1,
       false,
       {},
       {1},
       [](BLC *b) {
         static_cast<LIMIT *>(b)->setlmin("-2");
         static_cast<LIMIT *>(b)->setlmax("1.5");
       }},
      {"limitador desligado",
       [] { return (BLC *)new LIMIT("b"); },
       3,
       false,
       {},
       {1},
       [](BLC *b) { static_cast<LIMIT *>(b)->limon = 0; }},
      {"banda morta", [] { return (BLC *)new DEADBAND("b"); }, 3, false},
      {"selecao GE",
       [] { return (BLC *)new SELECT("b"); },
       3,
       false,
       {},
       {1},
       [](BLC *b) { static_cast<SELECT *>(b)->setthreshold("1.5"); }},
      {"selecao GT",
       [] { return (BLC *)new SELECT("b"); },
       3,
       false,
       {},
       {1},
       [](BLC *b) { static_cast<SELECT *>(b)->compara = 1; }},
      {"selecao NE",
       [] { return (BLC *)new SELECT("b"); },
       2,
       false,
       {},
       {1},
       [](BLC *b) { static_cast<SELECT *>(b)->compara = 2; }},
      {"washout",
       [] { return (BLC *)new WASHOUT("b", -0.5, 0.1, 1.0); },
       1,
       false,
       {PROGRAMA::VALORES, PROGRAMA::RECALCULO, PROGRAMA::HISTORIA},
       {0, 1}},
      {"lead-lag",
       [] { return (BLC *)new LEADLAG("b", 0.2, 0.1, 1.0, 1.0); },
       1,
       false,
       {PROGRAMA::VALORES, PROGRAMA::RECALCULO, PROGRAMA::RECALCHIST},
       {0, 1}},
      {"lead-lag sem P2",
       [] { return (BLC *)new LEADLAG("b", 0.2, 0.1, 1.0, 0.0); },
       1,
       false,
       {PROGRAMA::VALORES},
       {0}},
      {"lag, historia e recalculo",
       [] { return (BLC *)new LAG("b", 1.0, 0.1, 1.0); },
       2,
       false,
       {PROGRAMA::HISTORIA, PROGRAMA::RECALCULO},
       {0, 1}},
      {"lag sem P", [] { return (BLC *)new LAG("b", 1.0, 0.1, 0.0); }, 1, false, {PROGRAMA::RECALCULO}, {0}},
      {"derivada",
       [] { return (BLC *)new DERIVD("b", -2.0); },
       1,
       false,
       {PROGRAMA::RESIDUOS, PROGRAMA::HISTORIA, PROGRAMA::RECALCULO},
       {0, 1}},
      {"integrador",
       [] { return (BLC *)new INTEGRD("b", 2.0); },
       2,
       false,
       {PROGRAMA::HISTORIA, PROGRAMA::RECALCULO, PROGRAMA::RECALCHIST},
       {0, 1}},
      {"integrador limitado",
       [] { return (BLC *)new INTEGRD("b", -2.0); },
       3,
       false,
       {PROGRAMA::RESIDUOS, PROGRAMA::HISTORIA, PROGRAMA::RECALCULO},
       {1},
       [](BLC *b) {
         auto *g = static_cast<INTEGRD *>(b);
         g->setlmin("-2");
         g->setlmax("1.5");
         g->setlimites(1);
       }},
  };
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const double valores[] = {0.0, -0.0, 1.5, -2.0, inf, nan};
  int paradas = 0, movidas = 0;
  for (const Forma &f : formas)
    for (bool algebrica : {false, true})
      for (PROGRAMA::PASSE passe :
           f.passes.empty() ? std::vector<PROGRAMA::PASSE>{PROGRAMA::VALORES} : f.passes)
        for (int metodo : f.metodos) {
          if (algebrica && !f.residuo)
            continue;
          SCOPED_TRACE(std::string(f.nome) + (algebrica ? " (residuo)" : "") + " passe " +
                       std::to_string(passe) + " metodo " + std::to_string(metodo));
          // p, q, w -> antes (menos p) ... b(p, q, w) -> depois (menos b)
          MODEL m("m", nullptr);
          auto *p = new PARM("p", 0.0, 1), *q = new PARM("q", 0.0, 1), *w = new PARM("w", 0.0, 1);
          m.addparm(p, 0);
          m.addparm(q, 0);
          m.addparm(w, 0);
          auto *antes = new MENOS("antes");
          BLC *b = f.novo();
          auto *depois = new MENOS("depois");
          m.addblc(antes, 0);
          m.addblc(b, 0);
          m.addblc(depois, 0);
          if (f.ajusta)
            f.ajusta(b);
          liga(p, antes->inp(1));
          PARM *fontes[] = {p, q, w};
          for (int i = 0; i < f.ligadas && i < b->ninp(); ++i)
            liga(fontes[i], b->inp(i + 1));
          liga(b->out(1), depois->inp(1));
          if (algebrica)
            b->setvaralg(0, 1);
          m.setintegr(metodo, 0.01);
          const bool lag = std::strcmp(b->classe(), "LAG") == 0;
          if (f.passes.empty())
            passe = algebrica || lag ? PROGRAMA::RESIDUOS : PROGRAMA::VALORES;
          if (f.passes.empty()) {
            ASSERT_EQ(m.nvars(), algebrica || lag ? 1 : 0);
          }
          const PROGRAMA pr(&m, passe);
          ASSERT_TRUE(pr.valido()) << pr.desconhecido();
          const int sdepois = pr.posicao(depois->out(1));
          const std::vector<CAMPO> campos = estado(&m);
          // The block's unknown: the third value where no third input reads it.
          const bool incognita = f.ligadas >= 3 && b->ninp() < 3;
          auto *din = dynamic_cast<BLCDIN *>(b);
          for (double x : valores)
            for (double y : valores)
              for (double z : f.ligadas >= 3 ? std::vector<double>(std::begin(valores), std::end(valores))
                                             : std::vector<double>{0.25}) {
                SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z));
                for (const CAMPO &c : campos)
                  *c.d = -1.25;
                p->v = x;
                q->v = y;
                w->v = z;
                b->out(1)->v = incognita ? z : 0.25;
                if (din)
                  din->c = -0.0;
                std::vector<double> inicio(campos.size());
                for (size_t k = 0; k < campos.size(); ++k)
                  inicio[k] = *campos[k].d;
                std::vector<double> v((size_t)pr.nvalores(), 7.0);
                pr.carrega(v.data());
                const int r = pr.executa(v.data(), BLC::novocarimbo());
                std::vector<double> res;
                if (r >= 0) {
                  ++paradas;
                  EXPECT_EQ(r, pr.passe() == PROGRAMA::RESIDUOS ? 0 : 1);
                  EXPECT_THROW(passeblocos(&m, pr, res), EXCEPTION);
                  if (sdepois >= 0) {
                    EXPECT_EQ(v[(size_t)sdepois], 7.0);
                  }
                  continue;
                }
                if (r == -2) {
                  ++movidas;
                  continue;
                }
                ASSERT_EQ(r, -1);
                passeblocos(&m, pr, res);
                const bool recalculo = passe == PROGRAMA::RECALCULO || passe == PROGRAMA::RECALCHIST;
                for (int i = 1; passe != PROGRAMA::VALORES && i <= m.nvars(); ++i) {
                  const int s = recalculo ? pr.mudanca(i) : pr.residuo(i);
                  const double flat = s < 0 ? 0.0 : v[(size_t)s];
                  EXPECT_TRUE(mesmobit(res[(size_t)i], flat)) << res[(size_t)i] << " != " << flat;
                }
                // Every value the program holds is what the blocks left.
                for (size_t k = 0; k < campos.size(); ++k) {
                  const int s = pr.posicaocampo(campos[k].d);
                  const double flat = s < 0 ? inicio[k] : v[(size_t)s];
                  EXPECT_TRUE(mesmobit(*campos[k].d, flat))
                      << campos[k].nome << ": " << *campos[k].d << " != " << flat;
                }
              }
        }
  EXPECT_GT(movidas, 0);
  EXPECT_GT(paradas, 0);
}
