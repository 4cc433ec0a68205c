/*
 * Checks an expression evaluator: values, symbol lookup, exact error texts and the propagation of
 * a changed parameter to what mentions it. Most cases evaluate a text within a small model built
 * by a fixture, and failures are compared as strings because erro turns a thrown EXCEPTION into
 * its message. The device cases also depend on a view registered globally, which the fixture sets
 * and clears around each use. The last two tests compile a shared list of expressions and hold two
 * other ways of running them to the bits that executa gives for the same symbol values.
 */
#include "see/models/solver.h"

#include "fakes.h"
#include "see/models/avalia.h"
#include "see/models/grpmath.h"
#include "see/models/models.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace
{

const double PI = 3.141592653589793;

// Only EXCEPTION is caught, so anything else thrown escapes and fails the test. When f succeeds,
// the fixed text returned cannot match an expected message, so a missing error shows up as a
// failed comparison.
std::string erro(const std::function<void()> &f)
{
  try {
    f();
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "(nenhum erro)";
}

// A search from the end limited to position 0 can match only at the start, so this is a prefix
// test that never scans the rest of s.
bool comeca(const std::string &s, const std::string &prefixo)
{
  return s.rfind(prefixo, 0) == 0;
}

// A model with K = 2, a hidden parameter of a sub-model and an algebraic unknown "x" = 7.
struct Modelo {
  MODEL m{"m", nullptr};
  // Built without a parent: what it sees of m's parameters comes from being added to m in the
  // constructor.
  MODEL *sub = new MODEL("s", nullptr);
  Modelo()
  {
    m.addparm(new PARM("K", 2.0, 1), 0);
    // The last argument 0 is what hides Kx from sub-models; K and S pass 1. In m itself Kx reads
    // normally, so Kx*K gives 10.
    m.addparm(new PARM("Kx", 5.0, 0), 0);
    m.addblc(sub, 0);
    sub->addparm(new PARM("S", 3.0, 1), 0);
    BLCT *b = new BLCT("b", "u", "x");
    m.addblc(b, 0);
    // The value is written straight into the variable, so expressions can read it as %x without
    // running the block: %x*K is 7*2 = 14.
    b->setvaralg(0, 1)->v = 7.0;
  }
  // A new solver for each text, so no case depends on one evaluated before it.
  double v(const char *t) { return GRPSOLVER(&m, t).valor(); }
};

} // namespace

TEST(Avaliador, TabelaDeValores)
{
  Modelo md;
  // Equal operators group to the left, so 8/2/2 is (8/2)/2 = 2, and a sign may follow an operator,
  // so 2--3 is 2-(-3) = 5. fmod keeps the sign of the dividend. The two if cases fix its
  // condition: 0.00005 is small enough to count as false, while -0.5 counts as true, so neither an
  // exact comparison with zero nor a test for positive values would pass. An empty text or empty
  // parentheses are worth 0.
  const struct {
    const char *texto;
    double valor;
  } casos[] = {
      {"2+3*4", 14},
      {"2*3+4", 10},
      {"8/2/2", 2},
      {"2-3-4", -5},
      {"2*(3+4)-1", 13},
      {"((2+3))*2", 10},
      {"-5", -5},
      {"+5", 5},
      {"--5", 5},
      {"2--3", 5},
      {"2-+3", -1},
      {"2*-3", -6},
      {"6/-2", -3},
      {"-2*-3", 6},
      {"-sqrt(4)", -2},
      {"1e5", 1e5},
      {"1e-5", 1e-5},
      {"2.5E+3", 2500},
      {".5*4", 2},
      {"sqrt (16)", 4},
      {"", 0},
      {"()", 0},
      {"sqrt(4)", 2},
      {"sqr(3)", 9},
      {"log(exp(2))", 2},
      {"log10(1000)", 3},
      {"abs(-2)", 2},
      {"sin(0)+cos(0)+tan(0)", 1},
      {"sinh(0)+cosh(0)+tanh(0)", 1},
      {"asin(1)*2", PI},
      {"acos(-1)", PI},
      {"atan(1)*4", PI},
      {"ceil(1.2)+floor(-1.5)", 0},
      {"pow(2,10)", 1024},
      {"fmod(-7,3)", -1},
      {"hypot(3,4)", 5},
      {"sign(3,-1)", -3},
      {"sign(-3,0)", 3},
      {"min(2,2)", 2},
      {"max(1,3)", 3},
      {"max(min(1,2),-3)", 1},
      {"and(2,0)", 0},
      {"or(0,-1)", 1},
      {"eq(1,1)", 1},
      {"ne(1,1)", 0},
      {"le(1,1)", 1},
      {"gt(1,1)", 0},
      {"ge(1,2)", 0},
      {"lt(1,2)", 1},
      {"atan2(0,0)", 0},
      {"atan2(1,0)", PI / 2},
      {"if(0.00005,1,2)", 2},
      {"if(-0.5,1,2)", 1},
      {"K*{pi}", 2 * PI},
      {"{MVAbase}/{Hzbase}", 100.0 / 60.0},
      {"Kx*K", 10},
      {"S+K", 5},
      {"%x*K", 14},
      {"pow(K,K+1)/-K", -4},
  };
  for (const auto &c : casos)
    EXPECT_NEAR(md.v(c.texto), c.valor, 1e-12) << c.texto;
}

TEST(Avaliador, ParametroVisivelDoModeloPai)
{
  Modelo md;
  // From the sub-model: K is visible, Kx is not.
  EXPECT_DOUBLE_EQ(GRPSOLVER(md.sub, "K*S").valor(), 6.0);
  // Kx does exist in the parent, so the lookup must fail because the parameter is hidden and not
  // because the name is unknown.
  EXPECT_TRUE(comeca(erro([&] { GRPSOLVER(md.sub, "Kx").valor(); }),
                     "Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:\nSimbolo: \"Kx\""));
}

TEST(Avaliador, SemModeloSoNumerosEConstantes)
{
  // Without a model an unknown symbol counts as 0 instead of raising an error: 2*pi+0 here, then
  // 3*0+1 = 1 and 0+1 = 1 below.
  EXPECT_DOUBLE_EQ(SOLVER("2*{pi}+K").valor(), 2 * PI);
  EXPECT_DOUBLE_EQ(avaliaexpr(nullptr, "3*K+1"), 1.0);
  EXPECT_DOUBLE_EQ(BLCSOLVER(nullptr, "u+1").valor(), 1.0);
}

TEST(Avaliador, TextoSemBrancosEFaixa)
{
  SOLVER s(" 1 + 2 * 3 ");
  EXPECT_STREQ(s.texto(), "1+2*3");
  // The length is that of the text after blanks are removed, not of the string passed in.
  EXPECT_EQ(s.length(), 5);
  EXPECT_DOUBLE_EQ(s.valor(), 7.0);
  // The start position counts from 1, so 4 is the character after the plus sign, and -1 as the
  // second number runs to the end of the text.
  EXPECT_DOUBLE_EQ(SOLVER("12+345", 4, -1).valor(), 345.0);
  EXPECT_DOUBLE_EQ(SOLVER("12+345", 1, 2).valor(), 12.0);
  EXPECT_DOUBLE_EQ(SOLVER(nullptr).valor(), 0.0);
}

TEST(Avaliador, TextoMalFormadoEErroDeSintaxe)
{
  Modelo md;
  // trecho is the piece the message must quote. Unread text is quoted from where reading stopped,
  // a call with the wrong number of arguments is quoted whole, an unknown function by its name
  // alone, and an unclosed parenthesis from the opening one onwards.
  const struct {
    const char *texto;
    const char *trecho;
  } casos[] = {
      {"2x", "x"},
      {"2^3", "^3"},
      {"1e", "e"},
      {"2.5.3", ".3"},
      {"sqrt(4,9)", "sqrt(4,9)"},
      {"max(1)", "max(1)"},
      {"sqrt()", "sqrt()"},
      {"foo(3)", "foo"},
      {"K(2)", "K"},
      {"(2+3", "(2+3"},
      {"2+3)", ")"},
      {"2*", "*"},
      {"*2", "*2"},
      {"(1,2)", ",2)"},
      {"max(,1)", ",1)"},
      {"[Vre", "[Vre"},
      {"2+(3*4", "(3*4"},
      {"sqrt(4))", ")"},
  };
  for (const auto &c : casos) {
    std::string e = erro([&] { md.v(c.texto); });
    // The whole message is compared, including the model name and the final line break, so any
    // change of wording must be made here too.
    std::string esperado = std::string("Erro de sintaxe em expressao [DAZe-SOLVER]:\nTrecho: \"") + c.trecho +
                           "\" Expressao: \"" + c.texto + "\"\nModelo [USERS]: m\n";
    EXPECT_EQ(e, esperado) << c.texto;
  }
}

TEST(Avaliador, AninhamentoAlemDoLimiteEErro)
{
  // Three ways of nesting, by parentheses, signs and function calls, must each meet the limit. All
  // three texts are otherwise well formed, so depth is the only reason to reject them.
  std::string fundo = std::string(LIMANINHA + 5, '(') + "1" + std::string(LIMANINHA + 5, ')');
  std::string sinais = std::string(LIMANINHA + 5, '-') + "1";
  std::string chamadas;
  for (int i = 0; i < LIMANINHA + 5; ++i)
    chamadas += "abs(";
  chamadas += "1" + std::string(LIMANINHA + 5, ')');
  for (const std::string &t : {fundo, sinais, chamadas})
    EXPECT_TRUE(
        comeca(erro([&] { SOLVER(t.c_str()).valor(); }), "Aninhamento excessivo em expressao [DAZe-SOLVER]:"))
        << t.substr(0, 20);
  // Deep but within the limit.
  std::string ok = std::string(LIMANINHA / 2, '(') + "1" + std::string(LIMANINHA / 2, ')');
  EXPECT_DOUBLE_EQ(SOLVER(ok.c_str()).valor(), 1.0);
}

TEST(Avaliador, DivisaoPorZeroEErro)
{
  Modelo md;
  // K is 2, so K-2 is zero; the last case requires a negative zero to count as a zero divisor as
  // well.
  for (const char *t : {"5/0", "0/0", "1/(K-2)", "1/-0"}) {
    std::string e = erro([&] { md.v(t); });
    EXPECT_TRUE(comeca(e, "Divisao por zero em expressao [DAZe-SOLVER]:\nDivisor: \"")) << t << e;
  }
  EXPECT_EQ(erro([&] { md.v("1+4/(K-2)"); }),
            "Divisao por zero em expressao [DAZe-SOLVER]:\nDivisor: \"(K-2)\" Expressao: \"1+4/(K-2)\"\n"
            "Modelo [USERS]: m\n");
  // A divisor that is a single number or symbol, after others, names itself.
  md.m.addparm(new PARM("Z", 0.0, 1), 0);
  // 1/K succeeds first, so the message must name the divisor that failed and not the earlier one.
  EXPECT_EQ(erro([&] { md.v("1/K+2/Z"); }),
            "Divisao por zero em expressao [DAZe-SOLVER]:\nDivisor: \"Z\" Expressao: \"1/K+2/Z\"\n"
            "Modelo [USERS]: m\n");
  EXPECT_TRUE(comeca(erro([&] { md.v("K/2/0.0"); }),
                     "Divisao por zero em expressao [DAZe-SOLVER]:\nDivisor: \"0.0\""));
  EXPECT_EQ(erro([&] { md.v("K/Z"); }),
            "Divisao por zero em expressao [DAZe-SOLVER]:\nDivisor: \"Z\" Expressao: \"K/Z\"\n"
            "Modelo [USERS]: m\n");
  // A zero numerator is no error: 2/4 - 4 + 1/2 - 0/4 = -3.
  EXPECT_DOUBLE_EQ(md.v("K/4-K*K+1/K-(2-K)/(K+K)"), -3.0);
  EXPECT_DOUBLE_EQ(md.v("4/(K-1)"), 4.0);
}

TEST(Avaliador, SimboloDesconhecido)
{
  Modelo md;
  EXPECT_EQ(erro([&] { md.v("k*2"); }),
            "Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:\nSimbolo: \"k\" Expressao: \"k*2\"\n"
            "Modelo [USERS]: m\n");
  // Each name is close to something that resolves but must not: a parameter read with the %
  // prefix, a longer name starting with K, a constant in the wrong case, and a word that C number
  // parsing would accept as infinity.
  for (const char *t : {"%K", "%nada", "[nada]", "K1+K", "{PI}", "inf"})
    EXPECT_TRUE(comeca(erro([&] { md.v(t); }), "Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:")) << t;
}

TEST(Avaliador, PortasDoModelo)
{
  // Outer model: parameter "e" feeds the inner model's input port "ent"; the inner model's output
  // port "sai" is fed by a block whose output is 4.
  MODEL fora("fora", nullptr);
  PARM *e = fora.addparm(new PARM("e", 1.5, 1), 0);
  MODEL *m = new MODEL("m", nullptr);
  m->addgrpinp("ent");
  BLCT *b = new BLCT("b", "ent", "sai");
  m->addblc(b, 1);
  m->addgrpout("sai");
  fora.addblc(m, 1);
  // The ports must exist before they are linked or looked up, hence the calls to addgrpinp and
  // addgrpout above. After this [ent] reads 1.5, so [ent]*2 is 3.
  liga(e, m->inp("ent"));
  m->out("sai")->v = 4.0;
  EXPECT_DOUBLE_EQ(GRPSOLVER(m, "[ent]*2").valor(), 3.0);
  EXPECT_DOUBLE_EQ(GRPSOLVER(m, "[sai]").valor(), 4.0);
  EXPECT_TRUE(comeca(erro([&] { GRPSOLVER(m, "ent").valor(); }), "Falha ao avaliar simbolo"));
}

namespace
{

// A device whose view hands out a real state: a shunt or a series device on buses of known
// voltage.
struct ComEstado : FakeVista {
  // Handed back whatever device is asked about, so a test must set it to a state that fits the
  // group name it gives the device.
  STATE *st = nullptr;
  STATE *state(DEVICE *) override { return st; }
};

struct DonoB : DONObar {
  double vnom() const override { return 1.0; }
};
struct DonoS : DONOsht {
  STATEbar *b = nullptr;
  STATEbar *stbarra() const override { return b; }
  double vnom() const override { return 1.0; }
};
struct DonoSer : DONOser {
  STATEbar *b1 = nullptr, *b2 = nullptr;
  // Terminal 1 is b1; any other number gives b2.
  STATEbar *stbarra(int t) const override { return t == 1 ? b1 : b2; }
};

// Members are built in the order declared, so each owner exists before the state that receives its
// address. Keep db, ds and dser ahead of b1, b2, sht and ser.
struct Dispositivo {
  DonoB db;
  STATEbar b1{nullptr, &db, 1}, b2{nullptr, &db, 1};
  DonoS ds;
  DonoSer dser;
  STATEsht sht{&ds, 1};
  STATEser ser{&dser, 1};
  FakeDev dev;
  ComEstado vista;
  MODEL m{"m", nullptr};
  MODEL *sub = new MODEL("sub", nullptr);
  SAIDA *saida = new SAIDA("o");

  Dispositivo()
  {
    b1.settensao(tens(1.02, 0.1));
    b2.settensao(tens(0.98, -0.2));
    // The owners start with null buses and must be pointed at them before a test reads any
    // voltage.
    ds.b = &b1;
    dser.b1 = &b1;
    dser.b2 = &b2;
    m.addblc(saida, 0);
    m.addblc(sub, 0);
    saida->setdevice(comodev(&dev));
    // The port deliberately shares its name with a device quantity, so a test can tell which of
    // the two [Vre] resolves to.
    sub->addgrpinp("Vre");
    setvistadevice(&vista);
  }
  // The registered view is a member of this object; leaving it set would give later tests a
  // pointer to a destroyed object.
  ~Dispositivo() { setvistadevice(nullptr); }
};

} // namespace

TEST(Avaliador, GrandezasDoDispositivo)
{
  Dispositivo d;
  d.dev.grupo = "SHUNT";
  d.vista.st = &d.sht;
  // Read from the outermost model, also inside a sub-model.
  EXPECT_DOUBLE_EQ(GRPSOLVER(d.sub, "[Vre]").valor(), 1.02);
  EXPECT_DOUBLE_EQ(GRPSOLVER(&d.m, "[Vim]").valor(), 0.1);
  EXPECT_DOUBLE_EQ(GRPSOLVER(&d.m, "[Vpre]-[Vre]").valor(), 0.0);
  EXPECT_NEAR(GRPSOLVER(&d.m, "[Vare]").valor(), 1.02, 1e-12);
  // Each name is subtracted from its counterpart, so the check needs no expected power and still
  // fails if a name does not resolve.
  EXPECT_DOUBLE_EQ(GRPSOLVER(&d.m, "[Ptot]-[P]+[Qtot]-[Q]").valor(), 0.0);
  EXPECT_TRUE(comeca(erro([&] { GRPSOLVER(&d.m, "[Vre1]").valor(); }), "Falha ao avaliar simbolo"));

  d.dev.grupo = "SERIE";
  d.vista.st = &d.ser;
  // The digit at the end picks the terminal: 1 reads the bus at 1.02 and 2 the one at 0.98. Names
  // without it belong to the shunt and fail here.
  EXPECT_DOUBLE_EQ(GRPSOLVER(&d.m, "[Vre1]").valor(), 1.02);
  EXPECT_DOUBLE_EQ(GRPSOLVER(&d.m, "[Vim2]").valor(), -0.2);
  EXPECT_DOUBLE_EQ(GRPSOLVER(&d.m, "[Vpre2]").valor(), 0.98);
  EXPECT_TRUE(comeca(erro([&] { GRPSOLVER(&d.m, "[Ptot1]").valor(); }), "Falha ao avaliar simbolo"));
  EXPECT_TRUE(comeca(erro([&] { GRPSOLVER(&d.m, "[Vre]").valor(); }), "Falha ao avaliar simbolo"));

  // A switching device offers no quantities: the bracketed name is a port of the model.
  d.dev.grupo = "LOGICO";
  EXPECT_DOUBLE_EQ(GRPSOLVER(d.sub, "[Vre]").valor(), 0.0); // the unconnected input port
  EXPECT_TRUE(comeca(erro([&] { GRPSOLVER(&d.m, "[Vre]").valor(); }), "Falha ao avaliar simbolo"));
}

TEST(Avaliador, OcorreSoNomesInteiros)
{
  // A name counts only as a plain symbol: not inside a longer name, not after % or in brackets,
  // not as a function name before a parenthesis and not glued to a number. A null text or name, or
  // an empty name, gives false.
  const struct {
    const char *texto, *nome;
    bool sim;
  } casos[] = {
      {"K1+K", "K", true}, {"2*K", "K", true},       {"AK+1", "K", false},  {"K1", "K", false},
      {"K", "K", true},    {"max(K,1)", "K", true},  {"(K)", "K", true},    {"%K", "K", false},
      {"[K]", "K", false}, {"2 * K + 1", "K", true}, {"K(2)", "K", false},  {"2K", "K", false},
      {"1-K", "K", true},  {"u/v", "v", true},       {nullptr, "K", false}, {"K", nullptr, false},
      {"K", "", false},
  };
  // Null entries are replaced before printing, since streaming a null char pointer is undefined
  // behaviour.
  for (const auto &c : casos)
    EXPECT_EQ(ocorre(c.texto, c.nome), c.sim)
        << (c.texto ? c.texto : "null") << " / " << (c.nome ? c.nome : "null");
}

TEST(Avaliador, PropagacaoDeParametrosPorFuncoes)
{
  MODEL m("m", nullptr);
  PARM *K = m.addparm(new PARM("K", 4.0, 1), 0);
  PARM *K1 = m.addparm(new PARM("K1", 1.0, 1), 0);
  PARM *D = m.addparm(new PARM("D", 0.0, 1), 0);
  // setexpr returns the value at once: max(sqrt(4), 1) + 1 = 3. With K at 16 it becomes 4+1 = 5,
  // and with K1 at 9 the other argument wins, giving 9+1 = 10.
  EXPECT_DOUBLE_EQ(D->setexpr("max(sqrt(K), K1) - -1"), 3.0);
  EXPECT_STREQ(D->expr(), "max(sqrt(K),K1)--1");
  K->setval(16.0);
  EXPECT_DOUBLE_EQ(D->valor(), 5.0);
  K1->setval(9.0);
  EXPECT_DOUBLE_EQ(D->valor(), 10.0);

  // A cycle through a function argument is found.
  PARM *P = m.addparm(new PARM("P", 1.0, 1), 0);
  PARM *Q = m.addparm(new PARM("Q", 1.0, 1), 0);
  P->setexpr("max(Q,1)");
  EXPECT_TRUE(
      comeca(erro([&] { Q->setexpr("2*P"); }), "Loop Algebrico no calculo de parametros [DAZe-BLC]: "));

  // Blocks follow the parameters their expressions mention, and only those.
  GANHO *g = new GANHO("g");
  FCN *f = new FCN("f", "K1 + 1");
  m.addblc(g, 0);
  m.addblc(f, 0);
  g->setk("K/2");
  f->inic();
  // Only g mentions K, so its gain becomes 10/2 = 5 while f stays at 9+1 = 10 until K1 changes.
  K->setval(10.0);
  EXPECT_DOUBLE_EQ(g->K(), 5.0);
  EXPECT_DOUBLE_EQ(f->out(1)->v, 10.0);
  K1->setval(2.0);
  EXPECT_DOUBLE_EQ(f->out(1)->v, 3.0);
}

namespace
{
// Values in [-2, 2) from a fixed seed, the same sequence on every platform.
struct Sorteio {
  std::uint64_t semente;
  double operator()()
  {
    // Unsigned arithmetic wraps modulo 2^64 by definition, which the generator relies on.
    semente = semente * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift keeps the top 53 bits, which a double holds exactly. Dividing by 2^53 gives [0,
    // 1), then scaling and shifting give [-2, 2): 0 maps to -2 and 2^52 to 0.
    return (double)(semente >> 11) / 9007199254740992.0 * 4.0 - 2.0;
  }
};
} // namespace

// Every operator form the compiler folds, functions of one to three arguments, signs, nesting.
const char *const textosavaliador[] = {
    "a*b+c",     "a/b-c/a",         "-a*-b/(c+2)",        "sqrt(a*a+1)*cos(b)-sin(c)",
    "2*a+3",     "a-3*b/4+c*c",     "pow(a,2)+hypot(b,c)", "if(a-b,c,-c)+max(a,b)-min(b,c)",
    "(a+b)*(b+c)/(a-c+10)", "exp(-a/b)/(1+exp(-a/b))", "atan2(a,b)+fmod(c,1.5)", "a",
    "2/4+a/2",   "sign(a,b)*abs(c)", "tanh(a)*(b-(c-(a-(b-c))))", "1.5",
    "-a",        "0*a-b*0",         "-(a-b)",             "a/(b-c)",
};

// The three-address form run over slots gives the evaluator's bits (signed zeros included) and
// meets a zero divisor exactly where the evaluator does.
TEST(Avaliador, TresEnderecosDaoOsBitsDoAvaliador)
{
  // One sequence serves all the texts, so adding or reordering an expression changes the values
  // that later ones receive.
  Sorteio sorteia{777};
  for (const char *t : textosavaliador) {
    EXPRESSAO e;
    ASSERT_TRUE(e.compila(t, nullptr, nullptr)) << t;
    std::vector<EXPRESSAO::PASSO> passos;
    EXPRESSAO::OPERANDO res;
    int ntemps = 0;
    e.tresenderecos(passos, res, ntemps);
    // The extra slot keeps the vector from being empty when no temporary is needed.
    std::vector<double> temps((size_t)ntemps + 1);
    for (int rodada = 0; rodada < 30; ++rodada) {
      // Zeros of both signs and equal symbols in some rounds.
      double val[3];
      // Rounds 0, 1, 4 and 5 use +0.0 for all symbols, rounds 2, 3, 6 and 7 use -0.0, and from
      // round 8 on the values are drawn.
      for (double &v : val)
        v = rodada < 8 ? ((rodada >> 1) & 1 ? -0.0 : 0.0) : sorteia();
      // Equal symbols make a difference such as b-c exactly zero, which random values would hardly
      // ever do.
      if (rodada % 5 == 4)
        val[2] = val[1];
      auto le = [&](const EXPRESSAO::OPERANDO &o) {
        return o.tipo == EXPRESSAO::OPERANDO::SIMBOLO  ? val[o.i]
               : o.tipo == EXPRESSAO::OPERANDO::NUMERO ? o.n
                                                       : temps[(size_t)o.i];
      };
      bool zero = false;
      for (const EXPRESSAO::PASSO &p : passos) {
        // Operands are copied before anything is written, so a step may store its result in a slot
        // it also reads.
        const double a = le(p.arg[0]), b = p.nargs > 1 ? le(p.arg[1]) : 0.0;
        double &r = temps[(size_t)p.destino];
        switch (p.op) {
        case EXPRESSAO::PASSO::NEG: r = -a; break;
        case EXPRESSAO::PASSO::ADD: r = a + b; break;
        case EXPRESSAO::PASSO::SUB: r = a - b; break;
        case EXPRESSAO::PASSO::MUL: r = a * b; break;
        case EXPRESSAO::PASSO::DIV:
          // The comparison is true for both zeros, so -0.0 is also a zero divisor.
          zero = zero || b == 0.0;
          r = a / b;
          break;
        case EXPRESSAO::PASSO::FN: {
          const double u[3] = {a, b, p.nargs > 2 ? le(p.arg[2]) : 0.0};
          r = EXPRESSAO::funcao(p.funcao, u);
          break;
        }
        }
        if (zero)
          break;
      }
      // Stays negative unless executa meets a zero divisor.
      int div = -1;
      const double esperado = e.executa(val, &div);
      ASSERT_EQ(zero, div >= 0) << t << " rodada " << rodada;
      if (!zero) {
        // Comparing bytes tells -0.0 from 0.0, which == would not, and lets two NaNs with the same
        // bits match.
        const double r = le(res);
        EXPECT_EQ(std::memcmp(&r, &esperado, sizeof r), 0) << t << " rodada " << rodada;
      }
    }
  }
}

// The four perturbed points of a five-point difference evaluated together give each point's own
// bits, whichever symbols vary; a zero divisor in any point is reported, never a value.
TEST(Avaliador, QuatroPontosDaoOsBitsDeCadaPonto)
{
  const auto &textos = textosavaliador;
  const double passos[4] = {0.00148, 0.00074, -0.00074, -0.00148};
  Sorteio sorteia{12345};
  for (const char *t : textos) {
    EXPRESSAO e;
    ASSERT_TRUE(e.compila(t, nullptr, nullptr)) << t;
    const int n = e.nsimbolos();
    for (int rodada = 0; rodada < 20; ++rodada) {
      double base[3];
      for (double &b : base)
        b = sorteia();
      // Runs through every choice of varying symbols, from none to all: with three symbols, masks
      // 0 to 7. The arrays of three limit the texts to that many symbols.
      for (unsigned mascara = 0; mascara < (1u << n); ++mascara) {
        unsigned char varia[3];
        for (int k = 0; k < n; ++k)
          varia[k] = (mascara >> k) & 1;
        double f[4], val[3];
        const bool ok = e.executa4(base, varia, passos, f);
        bool zero = false;
        for (int j = 0; j < 4; ++j) {
          // Rebuilds point j on its own: varying symbols move by passos[j] and the others stay at
          // their base value.
          for (int k = 0; k < n; ++k)
            val[k] = varia[k] ? base[k] + passos[j] : base[k];
          int div = -1;
          const double r = e.executa(val, &div);
          zero = zero || div >= 0;
          // f is compared only when executa4 succeeded; after a refusal its contents mean nothing.
          if (ok) {
            EXPECT_EQ(std::memcmp(&r, &f[j], sizeof r), 0) << t << " ponto " << j;
          }
        }
        // One zero divisor among the four points must refuse them all, and without one there must
        // be no refusal.
        EXPECT_EQ(ok, !zero) << t;
      }
    }
  }
  // A divisor reaching zero at one point only.
  EXPRESSAO e;
  ASSERT_TRUE(e.compila("1/(a-0.00074)+b", nullptr, nullptr));
  // With a at 0, the second step makes a-0.00074 exactly zero, while the other three points divide
  // normally.
  const double base[2] = {0.0, 1.0};
  const unsigned char varia[2] = {1, 0};
  double f[4];
  EXPECT_FALSE(e.executa4(base, varia, passos, f));
}
