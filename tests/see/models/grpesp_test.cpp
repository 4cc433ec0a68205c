// Initial conditions, hardware port blocks and message blocks.
#include "see/models/grpesp.h"

#include "fakes.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

// The result when nothing is thrown is a text of its own, so a test that expects a message fails
// on it instead of passing by silence. Exceptions of another type pass through.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

// Tests compare this start of the message alone, with rfind(ERROSIMB, 0) == 0, so the symbol that
// follows may vary.
const char *const ERROSIMB = "Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:";

// One call of either hook. For evento the field t holds the time. For mensagem it holds the
// message code turned into a double.
struct Registro {
  double t;
  std::string tipo;
  void *obj;
  std::string msg;
};
// SetUp empties both lists, so no record passes from one test to the next. Vigia::percorre empties
// eventos alone, before each value.
std::vector<Registro> eventos, msgs;

void evento(double t, const char *tipo, void *obj, const char *msg)
{
  eventos.push_back({t, tipo, obj, msg});
}
void mensagem(int codigo, const char *tipo, void *obj, const char *msg)
{
  msgs.push_back({(double)codigo, tipo, obj, msg});
}

// Installs the device view and the recording hooks for one test.
struct Especiais : testing::Test {
  FakeVista vista;
  FakeDev dev;
  void SetUp() override
  {
    setvistadevice(&vista);
    eventos.clear();
    msgs.clear();
    notificaevento = evento;
    notificamsg = mensagem;
    temposimulacao = 0.0;
  }
  void TearDown() override
  {
    // The view is a member of the fixture, so the global pointer has to be reset before the
    // fixture is destroyed.
    setvistadevice(nullptr);
    notificaevento = nullptr;
    notificamsg = nullptr;
    temposimulacao = 0.0;
  }
};

// A model whose parameter "x" a message block watches.
struct Vigia {
  MODEL m{"m", nullptr};
  PARM *x = new PARM("x", 0.0, 1);
  INFO *info = new INFO("aviso");
  // With listados false the block has no listed texts, which switches it to the trace line checked
  // in RastroSemValoresListados.
  explicit Vigia(bool listados = true)
  {
    m.addparm(x, 0);
    // The input gets its name before the block joins the model. The first test checks that it is
    // then connected to x.
    info->inp(1)->setname("x");
    if (listados) {
      info->addmsg(0, "zero em [BLC]");
      info->addmsg(1, "um em [BLC]");
    }
    m.addblc(info, 1);
    info->seton("1");
  }
  // The messages sent by one update per value, with stamps 1, 2, ...
  std::vector<std::string> percorre(const std::vector<double> &valores, int stamp0 = 1)
  {
    // Each value gets a stamp of its own, because a repeated stamp runs no test. "-" stands for no
    // event. A second walk on the same object must start above the last stamp used. The events of
    // the last value stay in eventos for the caller to inspect.
    std::vector<std::string> r;
    for (size_t i = 0; i < valores.size(); ++i) {
      eventos.clear();
      x->v = valores[i];
      m.atualiza(stamp0 + (int)i, 0);
      r.push_back(eventos.empty() ? "-" : eventos[0].msg);
    }
    return r;
  }
};

} // namespace

// Messages ------------------------------------------------------------------------------------

TEST_F(Especiais, MensagemAoMudarDeValorListado)
{
  Vigia v;
  EXPECT_EQ(v.info->inp(1)->ptrcnx, v.x);
  ASSERT_EQ(v.m.msgs().n(), 1);
  // The first 0 is listed but sends nothing, since there is no earlier value to differ from. Then
  // 0.4 rounds to 0 and 0.6 to 1, so both count as changes.
  EXPECT_EQ(v.percorre({0, 1, 1, 0.4, 0.6}),
            (std::vector<std::string>{"-", "um em aviso", "-", "zero em aviso", "um em aviso"}));
  // A value not listed is remembered silently, so the return to 1 is a change.
  EXPECT_EQ(v.percorre({2, 1}, 10), (std::vector<std::string>{"-", "um em aviso"}));
  EXPECT_EQ(v.info->ultimo(), 1);
  temposimulacao = 1.25;
  // This walk puts the remembered value back to 0, so that the 1 at stamp 21 is a change and
  // carries the new time 1.25.
  v.percorre({0}, 20);
  ASSERT_EQ(v.percorre({1}, 21), (std::vector<std::string>{"um em aviso"}));
  EXPECT_EQ(eventos[0].t, 1.25);
  EXPECT_EQ(eventos[0].tipo, "DEVC");
  EXPECT_EQ(eventos[0].obj, nullptr);
  EXPECT_TRUE(msgs.empty());
}

TEST_F(Especiais, UmTestePorCarimboESoLigado)
{
  Vigia v;
  v.percorre({0});
  v.x->v = 1.0;
  // percorre has already used stamp 1, so the block does not look at x, and the remembered value
  // stays 0 although x is now 1.
  v.info->testa(1); // the stamp of the last test
  EXPECT_TRUE(eventos.empty());
  EXPECT_EQ(v.info->ultimo(), 0);
  v.info->testa(2);
  EXPECT_EQ(eventos.size(), 1u);
  v.info->testa(2);
  EXPECT_EQ(eventos.size(), 1u);
  EXPECT_EQ(v.info->carimbo(), 2);

  Vigia des;
  // seton returns the resulting state, here false because the expression evaluates to 0. While
  // off, the block remembers none of the values it is walked through, so ultimo() stays at NUNCA.
  EXPECT_FALSE(des.info->seton("0"));
  EXPECT_STREQ(des.info->expron(), "0");
  EXPECT_EQ(des.percorre({0, 1, 0}), (std::vector<std::string>{"-", "-", "-"}));
  EXPECT_EQ(des.info->ultimo(), INFO::NUNCA);

  // Without an expression the block is off and a test does not even record its stamp, which stays
  // at -1.
  INFO nunca("n");
  EXPECT_FALSE(nunca.on());
  EXPECT_EQ(nunca.expron(), nullptr);
  nunca.addmsg(1, "x");
  nunca.testa(1);
  EXPECT_EQ(nunca.carimbo(), -1);

  // Without the log hook nothing is sent, but the value is still remembered.
  notificaevento = nullptr;
  // This block has listed texts, so the missing event hook does not divert them to notificamsg as
  // it does with the trace line.
  v.percorre({0}, 30);
  EXPECT_EQ(v.info->ultimo(), 0);
  EXPECT_TRUE(msgs.empty());
}

TEST_F(Especiais, Arredondamento)
{
  // Halves round away from zero, as in -2.5 to -3, and values beyond the int range stop at its
  // limits instead of overflowing in the conversion.
  const std::pair<double, int> casos[] = {
      {-0.5, -1}, {0.5, 1}, {2.49, 2}, {-2.5, -3}, {0.4, 0}, {-0.4, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN},
  };
  for (auto [v, n] : casos)
    EXPECT_EQ(INFO::arredonda(v), n) << v;
  // A value that is not a number reaches no state.
  Vigia w;
  w.percorre({1});
  // The remembered value is 1 before the NAN. Had the NAN replaced it, the return to 1 would count
  // as a change and send a text.
  EXPECT_EQ(w.percorre({NAN, 1}, 5), (std::vector<std::string>{"-", "-"}));
  EXPECT_EQ(w.info->ultimo(), 1);
}

TEST_F(Especiais, MarcadoresDoTexto)
{
  MODEL top("top", nullptr);
  MODEL *sub = new MODEL("sub", nullptr);
  SAIDA *s = new SAIDA("out");
  // The output block and its device belong to the outer model, while the message block sits in the
  // inner one. [DEV] therefore has to be found through the enclosing model.
  top.addblc(s, 0);
  s->setdevice(comodev(&dev));
  sub->addparm(new PARM("x", 0.0, 1), 0);
  INFO *info = new INFO("aviso");
  info->inp(1)->setname("x");
  info->addmsg(1, "[DEV]/[MDL]/[TAG]/[BLC]/[DEV]");
  sub->addblc(info, 1);
  info->seton("1");
  top.addblc(sub, 1);
  // This first test only records the value 0, so that the 1 at stamp 2 is a change.
  info->testa(1);
  sub->parm("x")->v = 1.0;
  info->testa(2);
  ASSERT_EQ(eventos.size(), 1u);
  EXPECT_EQ(eventos[0].msg, "Carga 1/sub//aviso/Carga 1");
  EXPECT_EQ(eventos[0].obj, comodev(&dev));
  sub->settag("T7");
  // Going through 0 makes the next 1 a change again. Since 0 has no listed text, stamp 3 sends
  // nothing and the total becomes two.
  sub->parm("x")->v = 0.0;
  info->testa(3);
  sub->parm("x")->v = 1.0;
  info->testa(4);
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(eventos[1].msg, "Carga 1/sub/T7/aviso/Carga 1");
}

TEST_F(Especiais, RastroSemValoresListados)
{
  Vigia v(false);
  v.x->v = 1.5;
  // With no event hook the trace line goes to notificamsg instead, with code 0.
  notificaevento = nullptr;
  v.m.atualiza(1, 0);
  // Names are padded on the right: the model to 25 columns and the tag and variable to 15 each, so
  // an empty tag still takes 15 spaces.
  const std::string linha = "MODEL: m" + std::string(24, ' ') + "\tTAG: " + std::string(15, ' ') +
                            "\tVAR: x" + std::string(14, ' ') + "\tVALUE: " + std::string(8, ' ') +
                            "1.500000000000000";
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].t, 0.0); // code 0
  EXPECT_EQ(msgs[0].tipo, "DEVC");
  EXPECT_EQ(msgs[0].msg, linha);
  notificaevento = evento;
  v.m.settag("TAG1");
  v.m.atualiza(2, 0);
  // The value is still 1.5, yet a second event is expected: the trace goes out at each new stamp,
  // not just on a change.
  v.m.atualiza(3, 0);
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_EQ(msgs.size(), 1u);
  // The 43 characters are 8 for "MODEL: m", 24 of padding and 11 for the tab, "TAG: " and "TAG1 ".
  EXPECT_EQ(eventos[0].msg.substr(0, 43), "MODEL: m" + std::string(24, ' ') + "\tTAG: TAG1 ");
  // Long names are never cut.
  std::string longo(300, 'n');
  v.info->inp(1)->setname(longo.c_str());
  v.info->testa(4);
  EXPECT_NE(eventos.back().msg.find(longo + "\tVALUE: "), std::string::npos);
}

TEST_F(Especiais, ListaDeMensagensEChave)
{
  INFO b("b");
  EXPECT_STREQ(b.classe(), "INFO");
  EXPECT_EQ(b.ninp(), 1);
  EXPECT_STREQ(b.inp(1)->name(), "u");
  EXPECT_EQ(b.nout(), 0);
  // A null text is refused with 0, while an accepted one returns its position counted from 1. An
  // empty text counts as a text.
  EXPECT_EQ(b.addmsg(3, nullptr), 0);
  EXPECT_EQ(b.addmsg(3, "a"), 1);
  EXPECT_EQ(b.addmsg(4, "b"), 2);
  EXPECT_EQ(b.addmsg(5, ""), 3);
  // Positions 0 and 4 are outside 1..3 and are ignored. Deleting position 1 then moves the later
  // messages down by one.
  b.delmsg(0);
  b.delmsg(4);
  EXPECT_EQ(b.nmsgs(), 3);
  b.delmsg(1);
  ASSERT_EQ(b.nmsgs(), 2);
  EXPECT_EQ(b.valormsg(1), 4);
  EXPECT_STREQ(b.textomsg(1), "b");
  EXPECT_STREQ(b.textomsg(2), "");

  MODEL m("m", nullptr);
  PARM *lig = new PARM("lig", 2.0, 1);
  m.addparm(lig, 0);
  INFO *i = new INFO("i");
  m.addblc(i, 0);
  // With lig at 2.0 the expression gives 1, so the block is on. The text is kept without its
  // spaces.
  EXPECT_TRUE(i->seton("lig - 1"));
  EXPECT_STREQ(i->expron(), "lig-1");
  EXPECT_TRUE(i->depende(lig));
  EXPECT_FALSE(i->depende(i->inp(1)));
  lig->v = 1.0;
  // lig - 1 is now 0, and this evaluation is what turns the block off.
  i->avaliaparms();
  EXPECT_FALSE(i->on());
  // An expression that fails to evaluate leaves the earlier text and state in place. A null text
  // keeps them too and returns the current state.
  EXPECT_EQ(erro([&] { i->seton("naoha"); }).rfind(ERROSIMB, 0), 0u);
  EXPECT_FALSE(i->on());
  EXPECT_STREQ(i->expron(), "lig-1");
  EXPECT_TRUE(i->seton(nullptr) == false && i->expron() != nullptr);
}

// Initial conditions --------------------------------------------------------------------------

TEST_F(Especiais, CondicaoInicialFixaSeguraAVariavel)
{
  // Pref -> gain 2 -> unknown "P" -> output block; "z" = 3 P is a second unknown.
  for (bool fixa : {false, true}) {
    SCOPED_TRACE(fixa ? "fixa" : "livre");
    MODEL m("m", nullptr);
    m.addparm(new REF("Pref", 1.0), 0);
    BLCT *g = new BLCT("g", "Pref", "P");
    // With Pref at 1.0 this gain would give P = 2.0. The start is expected to settle at P = 0.8
    // instead, the S0 of the output block.
    g->K = 2.0;
    m.addblc(g, 1);
    VARALG *P = g->setvaralg(0, 1);
    BLCT *h = new BLCT("h", "P", "z");
    h->K = 3.0;
    m.addblc(h, 1);
    VARALG *z = h->setvaralg(0, 1);
    SAIDA *s = new SAIDA("out");
    s->S0 = {0.8, 0.0};
    s->modo_ = 1;
    m.addblc(s, 1);
    s->setdevice(comodev(&dev));
    CINI *c = new CINI("c");
    m.addblc(c, 1);
    // "z" is an unknown of the model, so the target resolves to the variable itself. When the
    // condition is not fixed, z ends at 3 * 0.8 = 2.4 and the 5 does not survive.
    c->setini("z", "5");
    c->fixa = fixa;
    EXPECT_EQ(c->alvo(), z);
    EXPECT_EQ(m.inicializa(), 0);
    EXPECT_NEAR(P->v, 0.8, 1e-9);
    EXPECT_NEAR(z->v, fixa ? 5.0 : 2.4, 1e-9);
    EXPECT_EQ(c->vini, 5.0);
  }
}

TEST_F(Especiais, AlvosDaCondicaoInicial)
{
  MODEL top("top", nullptr);
  MODEL *a = new MODEL("A", nullptr);
  MODEL *b = new MODEL("B", nullptr);
  a->addgrpout("w");
  b->addgrpinp("w");
  b->addgrpout("y");
  b->addparm(new PARM("k", 1.0, 1), 0);
  PARM *e = new PARM("e", 1.0, 1);
  b->addparm(e, 0);
  // The expression gives 2.0, which has to outlast both the 7 of the start and the 7 applied after
  // it.
  e->setexpr("6/3");
  top.addparm(new PARM("g", 1.0, 1), 0);
  top.addblc(a, 1);
  top.addblc(b, 1);
  // The input of B is joined to the output of A by their common name. The "w" case relies on this,
  // as it reads the value at A.
  ASSERT_EQ(b->inp("w")->ptrcnx, a->out("w"));

  struct Caso {
    const char *alvo;
    bool temalvo;
    std::function<double()> lido;
  } casos[] = {
      {"k", true, [&] { return b->parm("k")->v; }},
      {"g", true, [&] { return top.parm("g")->v; }}, // an enclosing model's visible parameter
      {"e", true, [&] { return e->v; }},             // defined by an expression: keeps its value
      {"w", true, [&] { return a->out("w")->v; }},   // input port fed by a sibling's output
      {"y", false, [&] { return b->out("y")->v; }},  // output port: not a target of the start
      {"nada", false, [] { return 0.0; }},
  };
  // These are the values after the second pass. "y" is left at 0 by the first pass and reaches 7
  // only in the second. "nada" names nothing, so its reader returns a constant 0.
  const double esperado[] = {7.0, 7.0, 2.0, 7.0, 7.0, 0.0};
  int i = 0;
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.alvo);
    CINI *c = new CINI(k.alvo);
    b->addblc(c, 1);
    c->setini(k.alvo, "7");
    c->setpos(k.alvo, "7");
    EXPECT_EQ(c->alvo() != nullptr, k.temalvo);
    List<VARMDL *> u;
    b->aplicacini(1, u);
    EXPECT_EQ(k.lido(), k.temalvo ? esperado[i] : 0.0);
    EXPECT_EQ(c->vini, k.temalvo ? 7.0 : 0.0);
    b->aplicacinipos(1);
    EXPECT_EQ(k.lido(), esperado[i]);
    EXPECT_EQ(c->vpos, 7.0);
    // Removing the block keeps its target from being written again while the next case is checked.
    b->delblc(c);
    ++i;
  }
}

TEST_F(Especiais, TextosDaCondicaoInicial)
{
  CINI c("c");
  EXPECT_STREQ(c.classe(), "CINI");
  EXPECT_EQ(c.ninp() + c.nout(), 0);
  // A call with either argument null is refused and leaves the target name empty.
  EXPECT_EQ(c.setini(nullptr, "1"), nullptr);
  EXPECT_EQ(c.setpos("x", nullptr), nullptr);
  EXPECT_STREQ(c.nomealvo(), "");
  EXPECT_STREQ(c.setini("x", "a + 1"), "a + 1");
  EXPECT_STREQ(c.setpos("y", "2"), "2");
  EXPECT_STREQ(c.nomealvo(), "y"); // one target: the last given wins
  EXPECT_STREQ(c.exprini(), "a + 1");
  c.aplicaini(); // without a model nothing happens
  EXPECT_EQ(c.alvo(), nullptr);
  EXPECT_FALSE(c.fixo());

  MODEL m("m", nullptr);
  m.addparm(new PARM("y", 0.0, 1), 0);
  CINI *d = new CINI("d");
  m.addblc(d, 1);
  d->setini("y", "3");
  d->aplicaini();
  EXPECT_EQ(d->vini, 3.0);
  // A new text sets vini back to 0 at once. The evaluation then fails, and the parameter keeps the
  // 3.0 written before.
  d->setini("y", "naoha");
  EXPECT_EQ(d->vini, 0.0);
  EXPECT_EQ(erro([&] { d->aplicaini(); }).rfind(ERROSIMB, 0), 0u);
  EXPECT_EQ(d->vini, 0.0);
  EXPECT_EQ(m.parm("y")->v, 3.0);
  // An empty expression is not an error here: applying it leaves the parameter as it was.
  d->setini("y", "");
  d->aplicaini();
  EXPECT_EQ(m.parm("y")->v, 3.0);
}

// Port blocks ---------------------------------------------------------------------------------

namespace
{

// Port held in memory: writes are recorded by address. A read of an address with no entry gives
// -1.0, so a wrong address shows up in the outputs.
class PortaTeste : public PORTA
{
public:
  int nout = 0, ninp = 0;
  std::map<int, double> escritos, entradas;
  const char *nome() override { return "TESTE"; }
  int maxout() override { return nout; }
  int maxinp() override { return ninp; }
  void setmaxout(int n) override { nout = n; }
  void setmaxinp(int n) override { ninp = n; }
  void escreve(int endereco, double valor) override { escritos[endereco] = valor; }
  double le(int endereco) override { return entradas.count(endereco) ? entradas[endereco] : -1.0; }
};

} // namespace

TEST_F(Especiais, PortasTransferemPelosCanais)
{
  EXPECT_EQ(portausb, nullptr);
  PortaTeste p;
  MODEL m("m", nullptr);
  m.addparm(new PARM("a", 2.0, 1), 0);
  m.addparm(new PARM("b", 3.0, 1), 0);
  OUTP *o = new OUTP("o", &p);
  o->addinp("a");
  o->addinp("b");
  INPP *i = new INPP("i", &p);
  i->addout("c");
  i->addout("d");
  // The channel counts reach the port as the channels are added, before either block is in a
  // model.
  EXPECT_EQ(p.nout, 2);
  EXPECT_EQ(p.ninp, 2);
  m.addblc(o, 1);
  m.addblc(i, 1);
  ASSERT_EQ(m.portas().n(), 2);
  // The expression gives the address of the first channel and the others follow one by one: 10 and
  // 11 for writing, 20 and 21 for reading.
  o->setexpr("10");
  i->setexpr("20");
  p.entradas = {{20, 1.5}, {21, 2.5}};
  m.atualiza(1, 0);
  EXPECT_EQ(p.escritos, (std::map<int, double>{{10, 2.0}, {11, 3.0}}));
  EXPECT_EQ(i->out(1)->v, 1.5);
  EXPECT_EQ(i->out(2)->v, 2.5);
  p.entradas[21] = 4.0;
  // Evaluating one output reads its channel again without an update of the whole model.
  EXPECT_EQ(i->out("d")->calc(0), 4.0);

  // Without a port nothing moves.
  INPP *solto = new INPP("s");
  VAROUT *e = solto->addout("e");
  m.addblc(solto, 1);
  e->v = 7.0;
  m.atualiza(2, 0);
  EXPECT_EQ(e->v, 7.0);
  EXPECT_EQ(solto->porta(), nullptr);
}

TEST_F(Especiais, EnderecoDasPortas)
{
  MODEL m("m", nullptr);
  PARM *a = new PARM("a", 2.9, 1);
  m.addparm(a, 0);
  OUTP *o = new OUTP("o");
  m.addblc(o, 1);
  EXPECT_STREQ(o->classe(), "OUTP");
  EXPECT_EQ(o->maxparm(), 2);
  EXPECT_STREQ(o->nomeparm(1), "PORT");
  EXPECT_STREQ(o->nomeparm(2), "ADDR");
  EXPECT_EQ(o->nomeparm(3), nullptr);
  EXPECT_EQ(o->expr(), nullptr);
  struct {
    const char *texto;
    int endereco;
  } casos[] = {{"3.9", 3}, {"-3.9", -3}, {"a", 2}, {"-a", -2}, {"1e300", INT_MAX}, {"-1e300", INT_MIN}};
  // Addresses are cut towards zero, not rounded as in INFO: 3.9 gives 3, and a at 2.9 gives 2.
  // Values too large for an int stop at its limits.
  for (auto c : casos)
    EXPECT_EQ(o->setexpr(c.texto), c.endereco) << c.texto;
  // 2.9 + 1 = 3.9 is cut to address 3, and valparm returns that address rather than 3.9.
  o->setparm(2, " a + 1 ");
  EXPECT_EQ(o->endereco(), 3);
  EXPECT_STREQ(o->exprparm(2), "a+1");
  EXPECT_EQ(o->valparm(2), 3.0);
  EXPECT_EQ(o->valparm(1), 0.0);
  // Through PORT only the leading number of the text counts, so "12abc" gives 12 and "abc" gives
  // 0.
  o->setparm(1, "12abc");
  EXPECT_EQ(o->endereco(), 12);
  EXPECT_STREQ(o->exprparm(1), "12");
  o->setparm(1, "abc");
  EXPECT_EQ(o->endereco(), 0);
  EXPECT_TRUE(o->depende(a));
  a->v = 5.5;
  // The ADDR expression outlives the constants given through PORT. The next evaluation takes it up
  // again, with 5.5 + 1 = 6.5 cut to 6.
  o->avaliaparms();
  EXPECT_EQ(o->endereco(), 6);
  EXPECT_EQ(erro([&] { o->setexpr("naoha"); }).rfind(ERROSIMB, 0), 0u);
  EXPECT_EQ(o->endereco(), 6);
  EXPECT_STREQ(o->expr(), "a+1");
  EXPECT_EQ(o->setexpr(nullptr), 6);

  INPP i("i");
  EXPECT_STREQ(i.classe(), "INPP");
  // An input port block accepts only outputs and an output port block only inputs. The other kind
  // is refused with null.
  EXPECT_EQ(i.addinp("x"), nullptr);
  EXPECT_NE(i.addout("x"), nullptr);
  EXPECT_EQ(o->addout("x"), nullptr);
}
