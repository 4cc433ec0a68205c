#include "see/models/models.h"

#include "fakes.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

std::vector<std::string> mensagens;
void grava(int codigo, const char *tipo, void *, const char *msg)
{
  mensagens.push_back(std::to_string(codigo) + " " + tipo + " " + msg);
}

// Installs the device view and a recording message hook for one test.
struct ComDevice : testing::Test {
  FakeVista vista;
  FakeDev dev;
  void SetUp() override
  {
    setvistadevice(&vista);
    mensagens.clear();
    notificamsg = grava;
  }
  void TearDown() override
  {
    setvistadevice(nullptr);
    notificamsg = nullptr;
  }
};

} // namespace

TEST(Grupos, PortaDeEntradaLigaBlocosAntesEDepois)
{
  MODEL m("m", nullptr);
  BLCT *a = new BLCT("a"), *b = new BLCT("b");
  m.addblc(a, 0);
  m.addblc(b, 0);
  m.addgrpinp("u");
  EXPECT_EQ(a->inp(1)->ptrcnx, m.grpinp("u"));
  EXPECT_EQ(b->inp(1)->ptrcnx, m.grpinp("u"));
  BLCT *c = new BLCT("c"), *d = new BLCT("d");
  m.addblc(c, 1);
  m.addblc(d, 0);
  EXPECT_EQ(c->inp(1)->ptrcnx, m.grpinp("u"));
  EXPECT_EQ(d->inp(1)->ptrcnx, nullptr); // linking off
}

TEST(Grupos, DuasFontesDoMesmoNome)
{
  MODEL m("m", nullptr);
  m.addblc(new BLCT("a", "p", "y"), 1);
  BLCT *leitor = new BLCT("l", "y", "z");
  m.addblc(leitor, 1);
  std::string e = erro([&] { m.addblc(new BLCT("b", "q", "y"), 1); });
  EXPECT_EQ(e.rfind("Tentativa de ligacao em conexao de entrada ja ligada [DAZe-BLC]:\n"
                    "Variavel [VAROUT]: y\nBloco [BLCT]: b\n",
                    0),
            0u)
      << e;
  EXPECT_EQ(leitor->inp(1)->ptrcnx, m.blc("a")->out(1));
  EXPECT_EQ(m.maxblc(), 3); // the element stays added
}

TEST(Grupos, LigacaoPorNomeSegueAOrdemDasListas)
{
  // Readers are served in block order whatever the order in which the names were met.
  MODEL m("m", nullptr);
  std::vector<BLCT *> leitores;
  for (int i = 0; i < 50; ++i) {
    leitores.push_back(new BLCT(("l" + std::to_string(i)).c_str(), "s", ("z" + std::to_string(i)).c_str()));
    m.addblc(leitores.back(), 1);
  }
  PARM *s = m.addparm(new PARM("s", 2.0, 1), 1);
  ASSERT_EQ(s->fanout.n(), 50);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(s->fanout[i + 1], leitores[i]->inp(1));
  // A renamed input is found under its new name only.
  BLCT *x = new BLCT("x", "k", "kk");
  m.addblc(x, 0);
  x->inp(1)->setname("k2");
  EXPECT_EQ(m.findinp("k"), nullptr);
  EXPECT_EQ(m.findinp("k2"), x->inp(1));
  EXPECT_EQ(m.findout("kk"), x->out(1));
}

TEST(Grupos, IndiceDeNomesSobreviveARemocoesERenomes)
{
  MODEL m("m", nullptr);
  // Two parameters of one name: the first added is found until it goes, then the other, even
  // after the first one's storage is gone.
  PARM *p1 = m.addparm(new PARM("k", 1.0, 1), 0);
  PARM *p2 = m.addparm(new PARM("k", 2.0, 1), 0);
  EXPECT_EQ(m.findparm("k"), p1);
  m.delparm(p1);
  EXPECT_EQ(m.findparm("k"), p2);
  m.addparm(new PARM("k", 3.0, 1), 0);
  EXPECT_EQ(m.findparm("k"), p2);
  p2->setname("k9");
  EXPECT_EQ(m.findparm("k9"), p2);
  EXPECT_EQ(m.findparm("k")->val(), 3.0);

  // Enough names to grow the table several times, then removals scattered over it: every name
  // left is still found and no removed one is.
  std::vector<BLCT *> b;
  for (int i = 0; i < 300; ++i) {
    std::string s = std::to_string(i);
    b.push_back(new BLCT(("b" + s).c_str(), ("u" + s).c_str(), ("y" + s).c_str()));
    m.addblc(b.back(), 0);
  }
  for (int i = 0; i < 300; i += 3)
    m.delblc(b[i]);
  for (int i = 1; i < 300; i += 7)
    if (i % 3 != 0)
      b[i]->out(1)->setname(("w" + std::to_string(i)).c_str());
  for (int i = 0; i < 300; ++i) {
    std::string s = std::to_string(i);
    bool fica = i % 3 != 0, renomeada = fica && i % 7 == 1;
    EXPECT_EQ(m.findinp(("u" + s).c_str()), fica ? b[i]->inp(1) : nullptr) << i;
    EXPECT_EQ(m.findout(("y" + s).c_str()), fica && !renomeada ? b[i]->out(1) : nullptr) << i;
    EXPECT_EQ(m.findout(("w" + s).c_str()), renomeada ? b[i]->out(1) : nullptr) << i;
  }
}

TEST(Grupos, IndiceAchaOMaisAntigoDeCadaNome)
{
  // Five names of fifty parameters each, added in turns: the index grows through several tables,
  // each name's run of slots long enough to come round a table's end. Each name finds its oldest
  // parameter left as the oldest ones go, one name at a time.
  MODEL m("m", nullptr);
  const int NOMES = 5, VEZES = 50;
  std::vector<std::vector<PARM *>> p(NOMES);
  for (int v = 0; v < VEZES; ++v)
    for (int n = 0; n < NOMES; ++n)
      p[n].push_back(m.addparm(new PARM(("k" + std::to_string(n)).c_str(), v, 1), 0));
  for (int v = 0; v < VEZES; ++v)
    for (int n = 0; n < NOMES; ++n) {
      std::string nome = "k" + std::to_string(n);
      ASSERT_EQ(m.findparm(nome.c_str()), p[n][v]) << nome << " " << v;
      m.delparm(p[n][v]);
    }
  EXPECT_EQ(m.findparm("k0"), nullptr);
  EXPECT_EQ(m.maxparm(), 0);
}

TEST(Grupos, IndiceDoPrimeiroGrupoQueListou)
{
  // A variable stays in the index of the group that listed it first: a parameter a second group
  // lists too, a group made inside one and added to another. It is found there through renames
  // and leaves that index when deleted, whichever group deletes it.
  struct GRPL : MODEL {
    using MODEL::MODEL;
    void larga(PARM *p) { parms.remove(p); }
  };
  GRPL a("a", nullptr), b("b", nullptr);
  PARM *p = a.addparm(new PARM("k", 1.0, 1), 0);
  b.addparm(p, 0);
  EXPECT_EQ(p->grp, &b);
  EXPECT_EQ(a.findparm("k"), p);
  EXPECT_EQ(b.findparm("k"), nullptr);
  p->setname("k2");
  EXPECT_EQ(a.findparm("k"), nullptr);
  EXPECT_EQ(a.findparm("k2"), p);
  a.larga(p);
  b.delparm(p);
  EXPECT_EQ(a.findparm("k2"), nullptr);
  PARM *q = a.addparm(new PARM("k2", 2.0, 1), 0);
  EXPECT_EQ(a.findparm("k2"), q);

  MODEL *g = new MODEL("g", &a);
  g->addgrpinp("u");
  b.addblc(g, 0);
  EXPECT_EQ(a.findinp("u"), g->inp(1));
  EXPECT_EQ(b.findinp("u"), nullptr);
  g->inp(1)->setname("u2");
  EXPECT_EQ(a.findinp("u"), nullptr);
  EXPECT_EQ(a.findinp("u2"), g->inp(1));
  EXPECT_EQ(g->grpinp("u2")->fora, g->inp(1));
  // An input added after the move goes to the new group's index.
  g->addgrpinp("w");
  EXPECT_EQ(b.findinp("w"), g->inp(2));
  EXPECT_EQ(a.findinp("w"), nullptr);
  b.delblc(g);
  EXPECT_EQ(a.findinp("u2"), nullptr);
  EXPECT_EQ(b.findinp("w"), nullptr);
  BLCT *c = new BLCT("c", "u2");
  a.addblc(c, 0);
  EXPECT_EQ(a.findinp("u2"), c->inp(1));
}

TEST(Grupos, VisibilidadeDeParametros)
{
  MODEL m("m", nullptr);
  MODEL *s = new MODEL("s", nullptr);
  MODEL *ss = new MODEL("ss", nullptr);
  s->addblc(ss, 0);
  m.addblc(s, 0);
  PARM *vis = m.addparm(new PARM("A", 1.0, 1), 0);
  PARM *oculto = m.addparm(new PARM("B", 1.0, 0), 0);
  EXPECT_EQ(m.parm("B"), oculto);
  EXPECT_EQ(s->parm("B"), nullptr);
  EXPECT_EQ(ss->parm("A"), vis);
  EXPECT_EQ(m.findparm("C"), nullptr);
  PARM *c = ss->addparm(new PARM("C", 1.0, 1), 0);
  EXPECT_EQ(m.findparm("C"), c);
  EXPECT_EQ(m.parm("C"), nullptr);
}

TEST(Grupos, VariaveisOrdenadasEmTodosOsNiveis)
{
  MODEL m("m", nullptr);
  MODEL *s = new MODEL("s", nullptr);
  m.addblc(s, 0);
  std::vector<int> ordens{3, 1, 0, 2};
  for (int o : ordens) {
    BLCT *b = new BLCT(("b" + std::to_string(o)).c_str());
    s->addblc(b, 0);
    b->setvaralg(o, 1, ("x" + std::to_string(o)).c_str());
  }
  std::string nomes;
  for (int i = 1; i <= m.nvars(); ++i)
    nomes += m.var(i)->name();
  EXPECT_EQ(nomes, "x1x2x3x0");
  EXPECT_EQ(m.posvar(s->var("x2"), 1), 2);
  EXPECT_EQ(s->posvar(s->var("x2"), 7), 0);
  s->var("x0")->setordem(5, 0);
  EXPECT_EQ(std::string(m.var(4)->name()), "x0");
  EXPECT_TRUE(m.delblc(s));
  EXPECT_EQ(m.nvars(), 0);
}

TEST(Grupos, ValorESetvalor)
{
  MODEL m("m", nullptr);
  BLCT *b = new BLCT("b", "u", "x");
  m.addblc(b, 0);
  b->setvaralg(0, 1)->v = 4.0;
  m.addparm(new PARM("x", 9.0, 1), 0);
  PARM *e = m.addparm(new PARM("e", 0.0, 1), 0);
  e->setexpr("2*x");
  m.addgrpinp("w");
  EXPECT_DOUBLE_EQ(m.valor("x"), 4.0); // the unknown comes first
  EXPECT_DOUBLE_EQ(m.valor("nada"), 0.0);
  EXPECT_DOUBLE_EQ(m.valor("w"), 0.0);
  EXPECT_EQ(m.setvalor("e", 7.0, "pu"), nullptr);
  EXPECT_DOUBLE_EQ(e->valor(), 18.0);
  EXPECT_STREQ(e->unid(), "pu");
  EXPECT_EQ(m.setvalor("x", 1.0, nullptr), m.var("x"));
  EXPECT_DOUBLE_EQ(m.var("x")->v, 1.0);
}

// What few blocks and groups have sits apart from them: a block's drawing, a group's tag, a
// model's port and message blocks. Each block and group answers for its own only, and a block
// made where a deleted one was does not inherit its drawing.
TEST(Grupos, DesenhoTagEPortasSoDeQuemOsTem)
{
  PICT *p1 = reinterpret_cast<PICT *>(std::uintptr_t{0x10}), *p2 = reinterpret_cast<PICT *>(std::uintptr_t{0x20});
  auto a = std::make_unique<BLCT>("a");
  auto b = std::make_unique<BLCT>("b");
  EXPECT_EQ(a->pict(), nullptr);
  a->setpict(p1);
  b->setpict(p2);
  EXPECT_EQ(a->pict(), p1);
  EXPECT_EQ(b->pict(), p2);
  a->setpict(p2);
  b->setpict(nullptr);
  EXPECT_EQ(a->pict(), p2);
  EXPECT_EQ(b->pict(), nullptr);
  a.reset();
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(BLCT("c").pict(), nullptr);

  MODEL m("m", nullptr), n("n", nullptr);
  EXPECT_EQ(m.tag(), nullptr);
  m.settag("T1");
  EXPECT_STREQ(m.tag(), "T1");
  EXPECT_EQ(n.tag(), nullptr);
  EXPECT_EQ(m.portas().n() + m.msgs().n() + m.ngrpinp() + m.ngrpout(), 0);
  m.settag(nullptr);
  EXPECT_EQ(m.tag(), nullptr);
  BLCT *info = new BLCT("i");
  info->cls = "INFO";
  m.addblc(info, 0);
  EXPECT_EQ(m.msgs().n(), 1);
  EXPECT_EQ(n.msgs().n(), 0);
  EXPECT_TRUE(m.delblc(info));
  EXPECT_EQ(m.msgs().n(), 0);
}

TEST_F(ComDevice, SaidaDesconectadaNomeiaAPorta)
{
  MODEL m("m", nullptr);
  m.addgrpout("y");
  std::string e = erro([&] { m.out("y")->calc(0); });
  EXPECT_EQ(e, "Variavel de saida de modelo desconectada [DAZe-MDLS]:\n"
               "Variavel [GRPOUT]: y\nBloco [MODEL]: m\nModelo [USERS]: m\n");
  BLCT *b = new BLCT("b", "u", "y");
  m.addblc(b, 1);
  m.addparm(new PARM("u", 3.0, 1), 1);
  EXPECT_DOUBLE_EQ(m.out("y")->calc(0), 3.0);
}

// Models -------------------------------------------------------------------------------------

TEST_F(ComDevice, ModeloAninhadoEntregaBlocosAoExterno)
{
  MODEL top("top", nullptr);
  MODEL *sub = new MODEL("sub", nullptr);
  SAIDA *s = new SAIDA("out");
  TENS *t = new TENS("V", 1, 1);
  BLCT *info = new BLCT("i");
  info->cls = "INFO";
  sub->addblc(s, 0);
  sub->addblc(t, 0);
  sub->addblc(info, 0);
  EXPECT_EQ(sub->saida, s);
  top.addblc(sub, 0);
  EXPECT_EQ(top.saida, s);
  EXPECT_EQ(sub->saida, nullptr);
  ASSERT_EQ(top.entradas.n(), 1);
  EXPECT_EQ(sub->entradas.n(), 0);
  EXPECT_EQ(top.msgs().IndexOf(info), 1);
  EXPECT_EQ(t->root(), &top);
  EXPECT_EQ(top.root(), &top);
  EXPECT_EQ(top.device(), nullptr);
  s->setdevice(comodev(&dev));
  EXPECT_EQ(top.device(), comodev(&dev));
  EXPECT_TRUE(top.delblc(sub));
  EXPECT_EQ(top.saida, nullptr);
  EXPECT_EQ(top.entradas.n(), 0);
  EXPECT_EQ(top.msgs().n(), 0);
}

TEST_F(ComDevice, SalvaERestauraModelosAninhados)
{
  MODEL top("top", nullptr);
  MODEL *sub = new MODEL("sub", nullptr);
  top.addblc(sub, 0);
  SAIDA *s = new SAIDA("out");
  top.addblc(s, 0);
  PARM *p = sub->addparm(new PARM("p", 1.0, 1), 0);
  BLCT *b = new BLCT("b");
  sub->addblc(b, 0);
  VARALG *x = b->setvaralg(0, 1);
  top.addgrpout("o");
  x->v = 2.0;
  top.out("o")->v = 3.0;
  top.salva();
  p->setval(10.0);
  x->v = 20.0;
  top.out("o")->v = 30.0;
  top.restaura();
  EXPECT_DOUBLE_EQ(p->valor(), 1.0);
  EXPECT_DOUBLE_EQ(x->v, 2.0);
  EXPECT_DOUBLE_EQ(top.out("o")->v, 3.0);
  EXPECT_EQ(s->natualiza, 1); // the device follows the restored outputs
}

TEST_F(ComDevice, ChavesDoModelo)
{
  MODEL top("top", nullptr);
  MODEL *sub = new MODEL("sub", nullptr);
  top.addblc(sub, 0);
  LIMT *l1 = new LIMT("l1"), *l2 = new LIMT("l2");
  top.addblc(l1, 0);
  sub->addblc(l2, 0);
  l1->ativo = l2->ativo = true;
  EXPECT_EQ(top.setlimites(0), 0);
  EXPECT_EQ(l2->flag, 0);
  EXPECT_EQ(top.setlimites(1), 2);
  EXPECT_EQ(top.setlimites(7), 2); // other values only count

  List<dP *> linhas;
  dP r1, r2;
  linhas.add(&r1);
  linhas.add(&r2);
  EXPECT_DOUBLE_EQ(top.dpinj(linhas, 1, 0), 0.0); // no device
  SAIDA *s = new SAIDA("out");
  top.addblc(s, 0);
  s->setdevice(comodev(&dev));
  dev.grupo = "nTERMINAL";
  EXPECT_DOUBLE_EQ(top.dpinj(linhas, 1, 0), 0.0);
  EXPECT_EQ(s->modos, "");
  dev.grupo = "SHUNT";
  top.dpinj(linhas, 1, 0);
  EXPECT_EQ(s->modos, "2");
  EXPECT_EQ(top.setmodo(0), 0);
  EXPECT_EQ(top.setmodo(1), 1);
}

TEST_F(ComDevice, ChecaConexoes)
{
  MODEL m("m", nullptr);
  BLCT *e = new BLCT("e");
  e->cls = "AND";
  m.addblc(e, 0);
  LIMT *l = new LIMT("l");
  l->addinp("lo"); // beyond the fake's single input: limits count as optional
  m.addblc(l, 0);
  m.addparm(new PARM("u", 0.0, 1), 0);
  liga(m.parm("u"), l->inp(1));
  EXPECT_EQ(m.checaconexoes(), 1);
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_EQ(mensagens[0], "1 DEVICE MODELO POSSUI BLOCO COM ENTRADA DESCONECTADA: m / AND / u");
  m.addblc(new BLCT("g"), 0);
  std::string t = erro([&] { m.checaconexoes(); });
  EXPECT_EQ(t, "Variavel de entrada de bloco desconectada [DAZe-MDLS]:\n"
               "Variavel [VARINP]: u\nBloco [BLCT]: g\nModelo [USERS]: m\n");
}

TEST_F(ComDevice, DescricaoCompletaTemUmaLinhaPorNivel)
{
  MODEL top("top", nullptr);
  MODEL *sub = new MODEL("sub", nullptr);
  top.addblc(sub, 0);
  SAIDA *s = new SAIDA("out");
  top.addblc(s, 0);
  s->setdevice(comodev(&dev));
  BLCT *g = new BLCT("g1");
  sub->addblc(g, 0);
  std::string e = erro([&] { top.checaconexoes(); });
  EXPECT_EQ(e, "Variavel de entrada de bloco desconectada [DAZe-MDLS]:\n"
               "Variavel [VARINP]: u\n"
               "Bloco [BLCT]: g1\n"
               "Modelo [USERS]: sub\n"
               "Dispostivo [CARGA]: Carga 1\n"
               "Container [SUBEST]: SE1\n");
  sub->settag("T1");
  sub->setlib("LIBRY");
  e = erro([&] { top.checaconexoes(); });
  EXPECT_NE(e.find("Modelo [LIBRY]: sub\nTag: T1\nDispostivo [CARGA]"), std::string::npos) << e;
}

// Initialisation --------------------------------------------------------------------------

namespace
{

// Pref (reference) -> gain K (power p) -> algebraic unknown "P" -> output block's "P".
struct Iniciavel {
  MODEL m{"m", nullptr};
  SAIDA *s;
  REF *ref;
  BLCT *g;
  VARALG *y;
  Iniciavel(FakeDev *dev, double K, int p, std::complex<double> V, int modo)
  {
    ref = new REF("Pref", 1.0);
    m.addparm(ref, 0);
    g = new BLCT("g", "Pref", "P");
    g->K = K;
    g->p = p;
    m.addblc(g, 1);
    y = g->setvaralg(0, 1);
    s = new SAIDA("out");
    s->V = V;
    s->S0 = {0.8, 0.0};
    s->modo_ = modo;
    m.addblc(s, 1);
    s->setdevice(comodev(dev));
  }
};

} // namespace

TEST_F(ComDevice, InicializaEscolheOModoDasInjecoes)
{
  struct Caso {
    double vi;
    int p;
    const char *modos; // modes of the injection calls: choice, then iterations
  } casos[] = {
      {0.0, 1, "1"},  // one non-empty row in current form: iterates in mode 1
      {0.2, 1, "12"}, // two rows in current form, one in power form: mode 2
      {0.2, 2, "12"},
  };
  for (const Caso &c : casos) {
    Iniciavel x(&dev, 2.0, c.p, {1.0, c.vi}, 1);
    EXPECT_EQ(x.m.statinic(), 3);
    EXPECT_EQ(x.m.inicializa(), 0);
    EXPECT_EQ(x.m.statinic(), 0);
    EXPECT_EQ(x.s->modos.substr(0, std::string(c.modos).size()), c.modos);
    EXPECT_EQ(x.s->modos.back(), c.modos[std::strlen(c.modos) - 1]);
    EXPECT_EQ(x.m.modo(), 1); // back to the mode it had
    EXPECT_NEAR(x.y->v, 0.8, 1e-9);
    EXPECT_NEAR(x.g->f(x.ref->v), 0.8, 1e-9);
  }
}

// Once within the tolerance the solution is polished to rounding: a residual left just under it
// (3.5e-8 and 3.7e-8 after the corrections that reach it with these gains) would be a standing
// derivative of the started model.
TEST_F(ComDevice, InicializaPoleASolucaoAbaixoDaTolerancia)
{
  for (double K : {1.2, 3.0}) {
    Iniciavel x(&dev, K, 2, {1.0, 0.0}, 2);
    EXPECT_EQ(x.m.inicializa(), 0);
    EXPECT_EQ(x.m.statinic(), 0);
    EXPECT_NEAR(x.g->f(x.ref->v), 0.8, 1e-14) << K;
    EXPECT_NEAR(x.y->v, 0.8, 1e-14) << K;
  }
}

TEST_F(ComDevice, JacobianaSingularRestauraEFalha)
{
  Iniciavel x(&dev, 2.0, 1, {1.0, 0.0}, 2);
  EXPECT_EQ(x.m.inicializa(), 0);
  TEIMOSO *t = new TEIMOSO("t", true);
  x.m.addblc(t, 0);
  t->setvaralg(0, 1);
  LIMT *l = new LIMT("lim");
  x.m.addblc(l, 0);
  std::string e = erro([&] { x.m.inicializa(); });
  EXPECT_EQ(e, "Matriz Jacobiana singular na inicializacao do modelo [DAZe-MDLS]:\n"
               "Modelo [USERS]: m\nDispostivo [CARGA]: Carga 1\nContainer [SUBEST]: SE1\n");
  EXPECT_EQ(x.m.statinic(), 2);
  EXPECT_EQ(x.m.modo(), 2);
  EXPECT_EQ(l->flag, 1);
}

TEST_F(ComDevice, NaoConvergenciaEInicializacaoSemIteracao)
{
  {
    MODEL m("m", nullptr);
    TEIMOSO *t = new TEIMOSO("t");
    m.addblc(t, 0);
    t->setvaralg(0, 1);
    SAIDA *s = new SAIDA("out");
    m.addblc(s, 0);
    s->setdevice(comodev(&dev));
    std::string e = erro([&] { m.inicializa(); });
    EXPECT_EQ(e.rfind("Nao convergencia na incializacao do modelo [DAZe-MDLS]:\n", 0), 0u);
    EXPECT_EQ(m.statinic(), 2);
  }
  {
    // A reference that reaches no injection row in either mode: declared initialised, and said.
    Iniciavel x(&dev, 2.0, 1, {1.0, 0.0}, 2);
    x.s->inp("P")->desliga(1);
    EXPECT_EQ(x.m.inicializa(), 0);
    EXPECT_EQ(x.m.statinic(), 0);
    EXPECT_EQ(x.s->natualiza, 1);
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].rfind("1 DEVICE MODELO INICIALIZADO SEM ITERACAO", 0), 0u);
  }
  {
    // A mismatch that is not finite never passes for a converged one.
    Iniciavel x(&dev, 2.0, 1, {1.0, 0.0}, 2);
    x.s->S0 = {std::nan(""), 0.0};
    std::string e = erro([&] { x.m.inicializa(); });
    EXPECT_EQ(e.rfind("Nao convergencia na incializacao do modelo [DAZe-MDLS]:\n", 0), 0u) << e;
    EXPECT_EQ(x.m.statinic(), 2);
  }
  {
    dev.grupo = "RELE";
    MODEL m("r", nullptr);
    TEIMOSO *t = new TEIMOSO("t");
    m.addblc(t, 0);
    t->setvaralg(0, 1);
    SAIDA *s = new SAIDA("out");
    m.addblc(s, 0);
    s->setdevice(comodev(&dev));
    EXPECT_EQ(m.inicializa(), 0);
    EXPECT_EQ(m.statinic(), 0);
    dev.grupo = "SHUNT";
  }
}

TEST_F(ComDevice, LimitadorAtivoAposInicializacaoAvisa)
{
  Iniciavel x(&dev, 2.0, 1, {1.0, 0.0}, 2);
  LIMT *l = new LIMT("lim");
  l->ativo = true;
  x.m.addblc(l, 0);
  EXPECT_EQ(x.m.inicializa(), 0);
  ASSERT_EQ(mensagens.size(), 1u);
  EXPECT_EQ(mensagens[0], "1 DEVICE LIMITADOR ATIVO NO MODELO APOS CONDICOES INICIAIS");
  EXPECT_EQ(l->flag, 1);
}

TEST_F(ComDevice, ResetEIncognitasNulas)
{
  Iniciavel x(&dev, 2.0, 1, {1.0, 0.0}, 2);
  BLCT *z = new BLCT("z", "q", "w");
  z->cls = "zINTEGRD";
  x.m.addblc(z, 0);
  VARALG *w = z->setvaralg(0, 1);
  w->v = 5.0;
  x.m.reset();
  EXPECT_DOUBLE_EQ(x.y->v, 2.3e-308);
  EXPECT_DOUBLE_EQ(w->v, 5.0);
}
