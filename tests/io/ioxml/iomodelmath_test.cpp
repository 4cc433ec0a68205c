// Block elements of a model: the common reading rules, and the arithmetic, transcendental,
// complex, sequence and expression blocks.
#include "iomodelblocos_fix.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

using namespace fix;

// Every block element builds its class from its tag alone; the two whose missing parameter
// would be a zero divisor are refused, naming block and model.
TEST(LeBlocos, TodasAsEtiquetas)
{
  // Pairs each tag with the class name expected from it. The two differ often: GANH gives GANHO,
  // and FASS gives FAS2SEQ.
  static const char *const blocos[][2] = {
      {"SOMD", "SOMAD"},       {"MULT", "MULT"},       {"DIVS", "DIVS"},     {"GANH", "GANHO"},
      {"NEGV", "MENOS"},       {"ABSL", "ABS"},        {"INVS", "INVRS"},    {"SQR", "SQR"},
      {"SQRT", "SQRT"},        {"MOD", "MOD"},         {"MOD2", "MOD2"},     {"SENO", "SIN"},
      {"COSS", "COS"},         {"TANG", "TAN"},        {"ASEN", "ASIN"},     {"ACOS", "ACOS"},
      {"ATAN", "ATAN"},        {"ATAN2", "ATAN2"},     {"EXPN", "EXP"},      {"POW", "POW"},
      {"LOGT", "LOG"},         {"DQ-C", "DQ2CMPLX"},   {"C-DQ", "CMPLX2DQ"}, {"CMUL", "CMULT"},
      {"CDIV", "CDIVS"},       {"POLR", "POL2RET"},    {"RETP", "RET2POL"},  {"FASS", "FAS2SEQ"},
      {"SEQF", "SEQ2FAS"},     {"FCN", "FCN"},         {"INTG", "INTEGRD"},  {"DERV", "DERIVD"},
      {"LAG", "LAG"},          {"WSHT", "WASHOUT"},    {"LDLG", "LEADLAG"},  {"LIMT", "LIMIT"},
      {"DEAD", "DEADBAND"},    {"SLCT", "SELECT"},     {"MAXM", "MAX"},      {"MINM", "MIN"},
      {"EQ", "EQUAL"},         {"NE", "NEQUAL"},       {"GT", "GREATER"},    {"GE", "GREATEREQ"},
      {"LT", "LESS"},          {"LE", "LESSEQ"},       {"OR", "OR"},         {"AND", "AND"},
      {"XOR", "XOR"},          {"NOT", "NOT"},         {"FFLOP", "FFLOP"},   {"DELA", "DELAY"},
      {"STEP", "STEP"},        {"CURV", "CURV"},       {"PTOS", "PTOS"},     {"zINT", "zINTEGRD"},
      {"SHOLD", "SAMPLEHOLD"}, {"THOLD", "TRACKHOLD"}, {"CONS", "CTE"},      {"TEMPO", "TEMPO"},
      {"TEMPRZ", "TEMPRZ"},    {"DISC", "DISC"},       {"THER", "THER"},     {"DERIV2", "DERIV2"},
      {"INFO", "INFO"},        {"CINI", "CINI"},       {"ICOMM", "INPP"},    {"OCOMM", "OUTP"},
  };
  // The element is empty, so this also checks that a block read without a name or parameters
  // raises no message. The assertions on the model and its block count come first, because the
  // checks after them dereference block 1.
  for (const auto &b : blocos) {
    SCOPED_TRACE(b[0]);
    // Declared before the model is read, so that it is already collecting when the reader could
    // complain.
    Mensagens msg;
    std::unique_ptr<MODEL> m = modelo(std::string("<") + b[0] + "/>");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->maxblc(), 1);
    EXPECT_STREQ(m->blc(1)->classe(), b[1]);
    EXPECT_STREQ(m->blc(1)->name(), "");
    EXPECT_TRUE(msg.lista().empty());
  }
  // The error is matched by its beginning and its end only. The text between them varies with the
  // class, while the block id and the model name must close the message.
  for (const char *tag : {"SIGM", "BLC2"}) {
    std::string e = erromodelo(std::string("<") + tag + " id='b1'/>");
    EXPECT_EQ(e.find("Divisor nulo no bloco "), 0u) << e;
    EXPECT_NE(e.find("]: b1\nModelo [USERS]: M\n"), std::string::npos) << e;
  }
  // In the text from portas, outputs stand left of the bar and inputs right of it. An output
  // followed by a colon and a number is an unknown of that order, and one without a number is a
  // plain output. Here a nonzero T or A is enough for the same two blocks to be accepted.
  EXPECT_EQ(portas("<SIGM T='0.1'/>"), "y:0|u");
  EXPECT_EQ(portas("<BLC2 A='1'/>"), "y:0,x:0|u");
  // Tags are compared exactly.
  Mensagens msg;
  // A tag differing only in case is an unknown element. It leaves no block and does not stop the
  // reading, but gives one message, hence no blocks and three messages.
  std::unique_ptr<MODEL> m = modelo("<somd/><Eq/><zint/>");
  EXPECT_EQ(m->maxblc(), 0);
  EXPECT_EQ(msg.lista().size(), 3u);
}

TEST(LeBlocos, OrdemDoStt)
{
  // Only the exact text NO makes the output plain. Anything else is read as a leading integer:
  // '12abc' gives 12, ' 7' gives 7, and 'NO ' or 'X', having no digits, gives 0. Negative orders
  // are kept, and a number too large for the range ends at 1073741823. Empty out and inp count as
  // missing.
  struct Caso {
    const char *atributos, *portas;
  } casos[] = {
      {"", "y:0|u"},
      {"stt='NO'", "y|u"},
      {"stt='no'", "y:0|u"},
      {"stt='NO '", "y:0|u"},
      {"stt='X'", "y:0|u"},
      {"stt=''", "y:0|u"},
      {"stt='12abc'", "y:12|u"},
      {"stt=' 7'", "y:7|u"},
      {"stt='-2'", "y:-2|u"},
      {"stt='99999999999999999999'", "y:1073741823|u"},
      {"out='w' stt='3'", "w:3|u"},
      {"out='' inp=''", "y:0|u"},
      {"out='w' inp='e' stt='NO'", "w|e"},
  };
  // The attributes are appended to the case's failure text, since the loop has no trace of its
  // own.
  for (const Caso &c : casos)
    EXPECT_EQ(portas(std::string("<NEGV ") + c.atributos + "/>"), c.portas) << c.atributos;
  // The unknown is registered with the model under its order.
  std::unique_ptr<MODEL> m = modelo("<NEGV id='a' out='a' stt='5'/><NEGV id='b' out='b' stt='2'/>");
  // Block b is read second but has order 2 against 5, so its output becomes the first unknown. The
  // position follows the order, not the reading sequence.
  ASSERT_EQ(m->nvars(), 2);
  EXPECT_STREQ(m->var(1)->name(), "b");
  EXPECT_STREQ(m->var(2)->name(), "a");
}

// Inputs named by attributes at fixed positions; empty or missing ones keep the class's names.
TEST(LeBlocos, EntradasPorAtributo)
{
  // a1 and a2 are the attributes that name the inputs, and d1 and d2 the names the class gives
  // them by default. A null a2 marks a block with one input, and the strings below leave out the
  // second part for it.
  struct Caso {
    const char *tag, *a1, *d1, *a2 = nullptr, *d2 = nullptr;
  } casos[] = {
      {"DIVS", "num", "n", "den", "d"},
      {"GANH", "inp", "u"},
      {"NEGV", "inp", "u"},
      {"ABSL", "inp", "u"},
      {"INVS", "inp", "u"},
      {"SQR", "inp", "u"},
      {"SQRT", "inp", "u"},
      {"MOD", "in1", "a", "in2", "b"},
      {"MOD2", "in1", "a", "in2", "b"},
      {"SENO", "inp", "u"},
      {"COSS", "inp", "u"},
      {"TANG", "inp", "u"},
      {"ASEN", "inp", "u"},
      {"ACOS", "inp", "u"},
      {"ATAN", "inp", "u"},
      {"ATAN2", "num", "n", "den", "d"},
      {"EXPN", "inp", "u"},
      {"POW", "bas", "b", "exp", "e"},
      {"LOGT", "inp", "u"},
      {"SIGM", "inp", "u"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tag);
    // T is given to all of these tags because SIGM is refused without it. It has no effect on the
    // ports of the others.
    std::string t = std::string("<") + c.tag + " T='1' ";
    // Default ports of the case: "y:0|n,d" for DIVS and "y:0|u" for GANH.
    std::string padrao = std::string("y:0|") + c.d1 + (c.a2 ? std::string(",") + c.d2 : "");
    // With everything named, DIVS must read as "z|p,q" and GANH as "z|p". This fails if the two
    // attributes of a block are exchanged.
    EXPECT_EQ(
        portas(t + "stt='NO' out='z' " + c.a1 + "='p' " + (c.a2 ? std::string(c.a2) + "='q'" : "") + "/>"),
        std::string("z|p") + (c.a2 ? ",q" : ""));
    EXPECT_EQ(portas(t + "/>"), padrao);
    EXPECT_EQ(portas(t + c.a1 + "='' " + (c.a2 ? std::string(c.a2) + "=''" : "") + "/>"), padrao);
    // Each input falls back on its own: with only the first one named, DIVS reads as "y:0|p,d".
    if (c.a2) {
      EXPECT_EQ(portas(t + c.a1 + "='p'/>"), std::string("y:0|p,") + c.d2);
    }
    // Unknown attributes are ignored.
    EXPECT_EQ(portas(t + "inp1='x' in='x' u='x'/>"), padrao);
  }
}

TEST(LeBlocos, LigacaoPorNome)
{
  // An input naming the output of a block read later is joined when that block is added.
  std::unique_ptr<MODEL> m = modelo("<NEGV id='a' inp='x' out='y1'/><NEGV id='b' inp='zz' out='x'/>");
  // When a was read there was no output x yet, so its input stayed open until b arrived. The join
  // therefore depends on both moments: a new block looks for sources, and its outputs are offered
  // to the inputs still waiting.
  EXPECT_EQ(fonte(m->blc("a"), 1), m->blc("b")->out(1));
  // No output is called zz, and that is not an error. The input just has no source.
  EXPECT_EQ(fonte(m->blc("b"), 1), nullptr);

  const std::string ligada = "Tentativa de ligacao em conexao de entrada ja ligada [DAZe-BLC]:";
  // A block whose input bears the name of its own output is refused with the error for an input
  // that is already joined.
  EXPECT_EQ(erromodelo("<NEGV inp='x' out='x'/>").find(ligada), 0u);
  // Two outputs of one name are read while no input uses it; the first consumer fails.
  EXPECT_NE(modelo("<NEGV out='x'/><NEGV out='x'/>"), nullptr);
  // The consumer may come after both outputs or before them, as in the next case. Either way the
  // second source meets an input that is already taken, and the reading ends in the same error.
  EXPECT_EQ(erromodelo("<NEGV out='x'/><NEGV out='x'/><NEGV inp='x' out='w'/>").find(ligada), 0u);
  EXPECT_EQ(erromodelo("<NEGV inp='x' out='w'/><NEGV out='x'/><NEGV out='x'/>").find(ligada), 0u);

  // Equal input names: both joined to a source read before, only the first to one read after.
  m = modelo("<NEGV id='s' out='x'/><MOD id='m' in1='x' in2='x'/>");
  // Source read first: each input of m searches by itself when m is added, so the shared name is
  // found twice.
  EXPECT_EQ(fonte(m->blc("m"), 1), m->blc("s")->out(1));
  EXPECT_EQ(fonte(m->blc("m"), 2), m->blc("s")->out(1));
  m = modelo("<MOD id='m' in1='x' in2='x'/><NEGV id='s' out='x'/>");
  // Source read last: its output goes to the first open input of that name and to no further one,
  // so the second input stays without a source.
  EXPECT_EQ(fonte(m->blc("m"), 1), m->blc("s")->out(1));
  EXPECT_EQ(fonte(m->blc("m"), 2), nullptr);
}

TEST(LeBlocos, ParametrosPorExpressao)
{
  // K is the evaluated value and expr the text the block keeps. A missing and an empty attribute
  // both give 0 with an empty text. A kept expression loses its blanks, so '2 * Kp' is stored as
  // 2*Kp, with value 2 * 3 = 6.
  struct Caso {
    const char *elementos;
    double K;
    const char *expr;
  } casos[] = {
      {"<GANH/>", 0.0, ""},
      {"<GANH K=''/>", 0.0, ""},
      {"<GANH K='2.5'/>", 2.5, "2.5"},
      {"<PARM id='Kp' type='PARAMETER' value='3'/><GANH K='2 * Kp'/>", 6.0, "2*Kp"},
  };
  for (const Caso &c : casos) {
    std::unique_ptr<MODEL> m = modelo(c.elementos);
    // Blocks are numbered apart from parameters, so the gain is block 1 even where a PARM stands
    // before it. The cast is unchecked and relies on GANH building a GANHO.
    auto *g = static_cast<GANHO *>(m->blc(1));
    EXPECT_EQ(g->K(), c.K) << c.elementos;
    EXPECT_STREQ(g->exprparm(1), c.expr) << c.elementos;
  }
  // The expression is evaluated while the block is read, so a parameter must stand before the
  // block that uses it. The same two elements in the opposite order fail.
  std::string e = erromodelo("<GANH K='Kp'/><PARM id='Kp' type='PARAMETER' value='3'/>");
  EXPECT_EQ(e.find("Falha ao avaliar simbolo em expressao [DAZe-SOLVER]:"), 0u) << e;

  std::unique_ptr<MODEL> m =
      modelo("<PARM id='Ts' type='PARAMETER' value='0.2'/><SIGM T='0.05'/><SIGM T='Ts'/>");
  // A literal and a parameter name go through the same evaluation, and the second block finds the
  // 0.2 read before it.
  EXPECT_EQ(static_cast<SIGMD *>(m->blc(1))->T(), 0.05);
  EXPECT_EQ(static_cast<SIGMD *>(m->blc(2))->T(), 0.2);
  // The order rule holds for T as well. The error is the one for an unresolved symbol, not the one
  // for a zero divisor, so evaluation comes before the check for 0.
  e = erromodelo("<SIGM T='Ts'/><PARM id='Ts' type='PARAMETER' value='0.2'/>");
  EXPECT_EQ(e.find("Falha ao avaliar simbolo em expressao"), 0u) << e;
  // A time constant that evaluates to 0 is refused like a missing one.
  e = erromodelo("<PARM id='Ts' type='PARAMETER'/><SIGM id='s' T='Ts'/>");
  // A PARM without a value is 0, so T evaluates without error and only then fails the divisor
  // check. The message gives the class name SIGMD, not the tag SIGM, together with the offending
  // parameter and its value.
  EXPECT_EQ(e.find("Divisor nulo no bloco SIGMD: T = 0 [DAZe-BLC]\nBloco [SIGMD]: s\nModelo [USERS]: M"), 0u)
      << e;
}

TEST(LeBlocos, SomadorEMultiplicador)
{
  // sinais holds one expected sign per input. Children count by position whatever their tag, and
  // even bare text takes a place: in the fifth case 't' leaves u1 with a plus and b becomes the
  // second input. An empty first child keeps the name u1, while a later one gives a nameless
  // input. Only a minus as first character makes the sign negative, so ' -' and '+-' are positive.
  // A multiplier ignores sgnl.
  struct Caso {
    const char *xml, *portas;
    std::vector<int> sinais;
  } casos[] = {
      {"<SOMD/>", "y:0|u1", {1}},
      {"<SOMD stt='NO'><ADD sgnl='+'>a</ADD><ADD sgnl='-'>b</ADD><ADD>c</ADD></SOMD>", "y|a,b,c", {1, -1, 1}},
      {"<SOMD><ADD sgnl='-'/></SOMD>", "y:0|u1", {-1}},
      {"<SOMD><X sgnl='-x'>a</X><Y sgnl=' -'>b</Y><Z sgnl='+-'/></SOMD>", "y:0|a,b,", {-1, 1, 1}},
      {"<SOMD>t<ADD sgnl='-'>b</ADD></SOMD>", "y:0|u1,b", {1, -1}},
      {"<MULT out='p'><ADD sgnl='-'>a</ADD><ADD sgnl='-'>b</ADD></MULT>", "p:0|a,b", {1, 1}},
      {"<MULT><ADD/><ADD>b</ADD></MULT>", "y:0|u1,b", {1, 1}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.xml);
    std::unique_ptr<MODEL> m = modelo(c.xml);
    // Both tags are reached through SUMPROD, which has the signs for the adder and the multiplier
    // alike.
    auto *s = static_cast<SUMPROD *>(m->blc(1));
    EXPECT_EQ(portas(s), c.portas);
    // Must stop the test on failure: the loop below indexes the expected signs by the block's own
    // input count and could run past the vector.
    ASSERT_EQ(s->ninp(), (int)c.sinais.size());
    for (int i = 1; i <= s->ninp(); ++i)
      EXPECT_EQ(s->sinal(i), c.sinais[i - 1]) << i;
  }
  // y = a - b + c
  std::unique_ptr<MODEL> m =
      modelo("<PARM id='a' type='PARAMETER' value='5'/><PARM id='b' type='PARAMETER' value='2'/>"
             "<PARM id='c' type='PARAMETER' value='1'/>"
             "<SOMD stt='NO'><ADD>a</ADD><ADD sgnl='-'>b</ADD><ADD>c</ADD></SOMD>");
  // The inputs are joined by name to the three parameters, and initialising the block computes its
  // output from them: 5 - 2 + 1 = 4.
  m->blc(1)->inic();
  EXPECT_EQ(m->blc(1)->out(1)->v, 4.0);
}

TEST(LeBlocos, PortasPorElemento)
{
  // Children are listed in the order of the ports they name. Unused places of the arrays are null,
  // which is where the loops below stop, after two, four or six names.
  struct Caso {
    const char *tag;
    const char *saidas[6], *psaidas;
    const char *entradas[6], *pentradas;
  } casos[] = {
      {"DQ-C", {"RE", "IM"}, "re,im", {"D", "Q", "DELT"}, "d,q,delta"},
      {"C-DQ", {"D", "Q"}, "d,q", {"RE", "IM", "DELT"}, "re,im,delta"},
      {"CMUL", {"RE", "IM"}, "re,im", {"A_RE", "A_IM", "B_RE", "B_IM"}, "Are,Aim,Bre,Bim"},
      {"CDIV", {"RE", "IM"}, "re,im", {"A_RE", "A_IM", "B_RE", "B_IM"}, "Are,Aim,Bre,Bim"},
      {"POLR", {"RE", "IM"}, "re,im", {"MOD", "ANG"}, "mod,ang"},
      {"RETP", {"MOD", "ANG"}, "mod,ang", {"RE", "IM"}, "re,im"},
      {"FASS",
       {"POSRE", "POSIM", "NEGRE", "NEGIM", "ZERRE", "ZERIM"},
       "posre,posim,negre,negim,zerre,zerim",
       {"ARE", "AIM", "BRE", "BIM", "CRE", "CIM"},
       "Are,Aim,Bre,Bim,Cre,Cim"},
      {"SEQF",
       {"ARE", "AIM", "BRE", "BIM", "CRE", "CIM"},
       "Are,Aim,Bre,Bim,Cre,Cim",
       {"POSRE", "POSIM", "NEGRE", "NEGIM", "ZERRE", "ZERIM"},
       "posre,posim,negre,negim,zerre,zerim"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tag);
    std::string t = c.tag;
    // No child at all: default names, plain outputs.
    EXPECT_EQ(portas("<" + t + " id='b'/>"), std::string(c.psaidas) + "|" + c.pentradas);
    // Any child: every output without "NO" becomes an unknown, of order 0 when `stt` is missing.
    std::string todas, esperado, zeros;
    // Output number i is named o plus i and given order i, so a name or an order landing on the
    // wrong output shows. For DQ-C the expected text grows to "o1:1,o2:2".
    for (int i = 0; i < 6 && c.saidas[i]; ++i) {
      todas += "<" + std::string(c.saidas[i]) + " stt='" + std::to_string(i + 1) + "'>o" +
               std::to_string(i + 1) + "</" + c.saidas[i] + ">";
      esperado += (i ? "," : "") + std::string("o") + std::to_string(i + 1) + ":" + std::to_string(i + 1);
    }
    esperado += "|";
    // Each input is put in front of what is already there, so the inputs stand reversed and ahead
    // of the outputs. The expected text keeps the port order, since a child is bound by its tag
    // and not by its place.
    for (int i = 0; i < 6 && c.entradas[i]; ++i) {
      // Elements may stand in any order: inputs before outputs.
      todas = "<" + std::string(c.entradas[i]) + ">i" + std::to_string(i + 1) + "</" + c.entradas[i] + ">" +
              todas;
      esperado += (i ? "," : "") + std::string("i") + std::to_string(i + 1);
    }
    // For DQ-C this compares with "o1:1,o2:2|i1,i2,i3".
    EXPECT_EQ(portas("<" + t + ">" + todas + "</" + t + ">"), esperado);
    // A single input child and no output child. Its mere presence turns the outputs, plain in an
    // empty element, into unknowns of order 0.
    std::string um = std::string("<") + c.entradas[0] + ">x</" + c.entradas[0] + ">";
    std::unique_ptr<MODEL> m = modelo("<" + t + ">" + um + "</" + t + ">");
    BLC *b = m->blc(1);
    EXPECT_STREQ(b->inp(1)->name(), "x");
    // The type is tested before the cast, and the && keeps the order from being read on an output
    // that is not an unknown.
    for (int i = 1; i <= b->nout(); ++i)
      EXPECT_TRUE(b->out(i)->e(TV_ALG) && static_cast<VARMDL *>(b->out(i))->ordem == 0) << i;
  }
  // Cases that bend the rule. Of two equal children the first wins, with both its name and its
  // stt. Tags differing in case name nothing, but they count as children, as bare text does, so
  // the outputs still become unknowns. Blanks in a name are kept. Attributes on the block itself,
  // such as out or stt, are ignored and leave it without children.
  struct Outro {
    const char *xml, *portas;
  } outros[] = {
      {"<CMUL><RE stt='NO'/><IM/></CMUL>", "re,im:0|Are,Aim,Bre,Bim"},
      {"<CMUL><RE stt='1'>x</RE><IM stt='2'>y</IM></CMUL>", "x:1,y:2|Are,Aim,Bre,Bim"},
      {"<CMUL><RE stt='NO'>a</RE><RE stt='5'>b</RE><IM stt='NO'/></CMUL>", "a,im|Are,Aim,Bre,Bim"},
      {"<CMUL><RE stt=' 12x'/><IM stt='-2'/></CMUL>", "re:12,im:-2|Are,Aim,Bre,Bim"},
      {"<CMUL><RE stt='no'/><IM stt='x'/></CMUL>", "re:0,im:0|Are,Aim,Bre,Bim"},
      {"<CMUL><re stt='NO'/><Re>x</Re><IM stt='5'/></CMUL>", "re:0,im:5|Are,Aim,Bre,Bim"},
      {"<CMUL>t</CMUL>", "re:0,im:0|Are,Aim,Bre,Bim"},
      {"<POLR><MOD stt='NO'>V1</MOD></POLR>", "re:0,im:0|V1,ang"},
      {"<POLR><RE stt='NO'> v </RE><IM stt='NO'/></POLR>", " v ,im|mod,ang"},
      {"<SEQF><POSRE>V1</POSRE></SEQF>",
       "Are:0,Aim:0,Bre:0,Bim:0,Cre:0,Cim:0|V1,posim,negre,negim,zerre,zerim"},
      {"<FASS><POSRE stt='NO'/><POSIM stt='NO'/><NEGRE stt='3'/><NEGIM stt='NO'/><ZERRE stt='NO'/>"
       "<ZERIM stt='6'/></FASS>",
       "posre,posim,negre:3,negim,zerre,zerim:6|Are,Aim,Bre,Bim,Cre,Cim"},
      {"<DQ-C out='z' stt='NO' D='x'/>", "re,im|d,q,delta"},
  };
  for (const Outro &o : outros)
    EXPECT_EQ(portas(o.xml), o.portas) << o.xml;
  // The unknowns keep their outputs' places: output 1 is still the real part.
  std::unique_ptr<MODEL> m =
      modelo("<PARM id='a' type='PARAMETER' value='2'/><PARM id='b' type='PARAMETER' value='3'/>"
             "<CMUL><RE stt='NO'>x</RE><IM stt='2'>y</IM><A_RE>a</A_RE><A_IM>b</A_IM>"
             "<B_RE>a</B_RE></CMUL>");
  // The product is (2 + 3j) * (2 + 0j): the real part is 2*2 - 3*0 = 4 and the imaginary part 2*0
  // + 3*2 = 6. B_IM has no source and counts as 0. Output 1 is plain and output 2 an unknown, so
  // the result also shows that mixing the two kinds does not exchange them.
  m->blc(1)->inic();
  EXPECT_EQ(m->blc(1)->out(1)->v, 4.0);
  EXPECT_EQ(m->blc(1)->out(2)->v, 6.0);
}

TEST(LeBlocos, Expressao)
{
  // Children name the inputs by position under any tag. An empty first child keeps the default u,
  // and an empty later one gives a nameless input. The expression is kept as written, blanks
  // included, unlike the text of a block parameter.
  struct Caso {
    const char *xml, *portas, *expr;
  } casos[] = {
      {"<FCN/>", "y:0|u", ""},
      {"<FCN stt='NO' out='y1' exprs='x1 + x2*x3'><ADD>x1</ADD><ADD>x2</ADD><ADD>x3</ADD></FCN>",
       "y1|x1,x2,x3", "x1 + x2*x3"},
      {"<FCN><ADD/><ADD>a</ADD><ADD>b</ADD></FCN>", "y:0|u,a,b", ""},
      {"<FCN><ADD>a</ADD><ADD/></FCN>", "y:0|a,", ""},
      {"<FCN><P>a</P><Q>b</Q></FCN>", "y:0|a,b", ""},
      {"<FCN stt='2' out='w'/>", "w:2|u", ""},
  };
  for (const Caso &c : casos) {
    std::unique_ptr<MODEL> m = modelo(c.xml);
    auto *f = static_cast<FCN *>(m->blc(1));
    EXPECT_EQ(portas(f), c.portas) << c.xml;
    // A block without exprs holds an empty text, not a null pointer.
    ASSERT_NE(f->expr(), nullptr);
    EXPECT_STREQ(f->expr(), c.expr);
  }
  // Evaluated only when computed: a parameter read after the block is found then.
  std::unique_ptr<MODEL> m = modelo("<FCN stt='NO' exprs='2*Kx'/><PARM id='Kx' type='PARAMETER' value='4'/>");
  // Kx did not exist when the block was read, yet nothing failed. Initialising the block evaluates
  // 2 * 4 = 8. A gain's K in the same position is an error.
  m->blc(1)->inic();
  EXPECT_EQ(m->blc(1)->out(1)->v, 8.0);
}


// Models read from one definition (as every device of it reads its own) share the texts and the
// compiled form of their expressions, and their parameters' units and expressions: an edit to one
// model (a parameter's value, unit, expression or name, a block's parameter, a block's name)
// leaves the others, and a model read afterwards, as they were.
TEST(LeBlocos, EdicaoDeUmModeloNaoAlteraOsOutros)
{
  // The starting values are Kx = 4, Ku = 3 and Ke = 3 * 2 = 6, which make F give 2 * 4 + 1 = 9 and
  // G have K = 8. The definition covers each kind of text that could be shared: units, parameter
  // expressions, block expressions and block parameters.
  const std::string def = "<PARM id='Kx' type='PARAMETER' value='4'/>"
                          "<PARM id='Ku' type='PARAMETER' value='3' unids='MW'/>"
                          "<PARM id='Ke' type='PARAMETER' exprs='Ku * 2' unids='MW'/>"
                          "<FCN id='F' stt='NO' out='y' exprs='2*Kx + 1'/>"
                          "<GANH id='G' K='2 * Kx'/>"
                          "<LAG id='L' K='Kx' T='0.5'/>";
  // Finds a block parameter's number, counted from 1, by its name. Unnamed parameters are skipped
  // before strcmp, which cannot take null. An unknown name records a failure and returns 0.
  auto indice = [](BLC *b, const char *nome) {
    for (int i = 1; i <= b->maxparm(); ++i)
      if (b->nomeparm(i) && std::strcmp(b->nomeparm(i), nome) == 0)
        return i;
    ADD_FAILURE() << nome;
    return 0;
  };
  // Writes the model's state as text, so that one string comparison covers names, units,
  // expressions and values. Null texts are written as "-", because a null pointer cannot be
  // appended to a string.
  auto retrato = [&](MODEL *m) {
    std::string r;
    for (int j = 1; j <= m->maxblc(); ++j) {
      BLC *b = m->blc(j);
      r += std::string(b->name()) + ":";
      for (int i = 1; i <= b->maxparm(); ++i)
        r += std::string(" ") + (b->nomeparm(i) ? b->nomeparm(i) : "-") + "=" +
             (b->exprparm(i) ? b->exprparm(i) : "-") + "/" + std::to_string(b->valparm(i));
      if (auto *f = dynamic_cast<FCN *>(b)) {
        // The output is recomputed first; otherwise the portrait would show the value of an
        // earlier computation and hide a changed parameter.
        f->inic();
        r += " y=" + std::to_string(f->out(1)->v) + " " + (f->expr() ? f->expr() : "-") + " [" +
             (f->compilada() ? f->compilada()->texto() : "-") + "]";
      }
      r += "\n";
    }
    for (int i = 1; i <= m->maxparm(); ++i) {
      PARM *p = m->parm(i);
      r += std::string(p->name()) + "[" + p->unid() + "]" + (p->expr() ? p->expr() : "-") + "=" +
           std::to_string(p->v) + "\n";
    }
    return r + "Kx=" + std::to_string(m->valor("Kx"));
  };
  std::unique_ptr<MODEL> a = modelo(def), b = modelo(def);
  // Taken from b before a is touched, to serve as the reference for b and for a later reading.
  const std::string antes = retrato(b.get());
  // The same expression appears twice: as written, and in brackets in its compiled form, which has
  // no blanks.
  EXPECT_NE(antes.find("F: y=9.000000 2*Kx + 1 [2*Kx+1]"), std::string::npos) << antes;
  auto *fa = static_cast<FCN *>(a->blc("F"));
  // Equal pointers show that the compiled form really is shared. Without this, the checks that b
  // stays unchanged would say nothing about sharing.
  EXPECT_EQ(fa->compilada(), static_cast<FCN *>(b->blc("F"))->compilada());

  // From here only a is edited, through each route that could reach shared data. With Kx = 10 its
  // new expression gives 3 * 10 - 1 = 29.
  a->setvalor("Kx", 10.0, nullptr);
  fa->setexpr("3*Kx - 1");
  a->blc("G")->setparm(indice(a->blc("G"), "K"), "Kx + 1");
  a->blc("L")->setparm(indice(a->blc("L"), "T"), "Kx / 4");
  a->blc("L")->setname("L2");
  a->parm("Ku")->setunid("kV");
  a->parm("Ke")->setexpr("Ku + 1");
  // Ku must get its value before it is renamed, because both calls find it by its old name.
  a->setvalor("Ku", 5.0, nullptr);
  a->parm("Ku")->setname("Kw");
  a->parm("Ke")->setunid(nullptr);
  const std::string depois = retrato(a.get());
  EXPECT_NE(depois.find("Kw[kV]-=5.000000"), std::string::npos) << depois;
  // Ke is 5 + 1 = 6, so it followed Ku from 3 to 5 after its expression was set. The text still
  // says Ku although the parameter is now Kw, and a null unit reads back as a blank.
  EXPECT_NE(depois.find("Ke[ ]Ku+1=6.000000"), std::string::npos) << depois;
  EXPECT_NE(depois.find("F: y=29.000000 3*Kx - 1 [3*Kx-1]"), std::string::npos) << depois;
  EXPECT_NE(depois.find("L2:"), std::string::npos) << depois;
  EXPECT_EQ(retrato(b.get()), antes);
  // A new reading of the same definition must give the original state, so the edits to a did not
  // reach what later readings reuse. The temporary model lives until the comparison ends.
  EXPECT_EQ(retrato(modelo(def).get()), antes);
  // The edited model, read again from what it holds now, is unchanged by the others too.
  b->setvalor("Kx", 1.0, nullptr);
  // Null removes an expression. The edits now go the other way, from b, and a must keep the state
  // it had after its own changes.
  static_cast<FCN *>(b->blc("F"))->setexpr(nullptr);
  b->parm("Ke")->setexpr(nullptr);
  b->parm("Ku")->setunid("A");
  b->parm("Ke")->setunid("A");
  EXPECT_EQ(retrato(a.get()), depois);
}

} // namespace
