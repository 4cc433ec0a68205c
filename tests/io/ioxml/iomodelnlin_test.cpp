// Block elements of a model: dynamic, non-linear, logic, delay, curve, integrator, hold, timing,
// message, initial-condition and communication port blocks.
#include "iomodelblocos_fix.h"

#include "see/models/grpdin.h"
#include "see/models/grpnlin.h"
#include "see/models/grpesp.h"

#include <cfloat>
#include <cstring>
#include <vector>

namespace
{

using namespace fix;

// Placed before a block, it makes Kp = 0.25 available to that block's expressions. Placed after
// it, it serves to provoke the failure of a name not yet read.
const char *const PARM_KP = "<PARM id='Kp' type='PARAMETER' value='0.25'/>";

TEST(LeDinamicos, NomesEOrdens)
{
  // WSHT and LDLG have a plain output and a state. stt gives the order of the state, which is
  // named z plus the given output name, or just z without one. In BLC2 both outputs are unknowns:
  // stt goes to the first, even 'NO' leaves it an unknown of order 0, and the second is named x
  // plus the output.
  struct Caso {
    const char *xml, *portas;
  } casos[] = {
      {"<INTG/>", "y:0|u"},
      {"<DERV stt='NO' out='w' inp='e'/>", "w:0|e"},
      {"<LAG stt='7a'/>", "y:7|u"},
      {"<WSHT/>", "y,z:0|u"},
      {"<WSHT out='w'/>", "w,zw:0|u"},
      {"<WSHT out='w' stt='4'/>", "w,zw:4|u"},
      {"<LDLG out='w3' stt='2' inp='e'/>", "w3,zw3:2|e"},
      {"<BLC2 A='1' out='q' stt='1'/>", "q:1,xq:0|u"},
      {"<BLC2 A='1' stt='NO'/>", "y:0,x:0|u"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(portas(c.xml), c.portas) << c.xml;
  // The order places the state among the model's unknowns; the plain output is no unknown.
  std::unique_ptr<MODEL> m = modelo("<LAG out='a' stt='5'/><WSHT out='b' stt='2'/>");
  // Three outputs but two unknowns, because the washout's b is plain. Its state zb has order 2 and
  // comes before the lag's a with order 5, although it was read later.
  ASSERT_EQ(m->nvars(), 2);
  EXPECT_STREQ(m->var(1)->name(), "zb");
  EXPECT_STREQ(m->var(2)->name(), "a");
}

TEST(LeDinamicos, Parametros)
{
  std::unique_ptr<MODEL> m = modelo("<LAG id='L1' inp='e' out='v' stt='2' K='2' P='1' T='0.5'/>");
  // The block is fetched by its id, and its parameters are then read straight from the fields: v
  // is the value and texto() the expression behind it.
  auto *l = static_cast<LAG *>(m->blc("L1"));
  EXPECT_EQ(portas(l), "v:2|e");
  EXPECT_EQ(l->K.v, 2.0);
  EXPECT_EQ(l->P.v, 1.0);
  EXPECT_EQ(l->T.v, 0.5);

  // Missing parameters give 0, not the constructor's 1, and a zero time constant of a lag,
  // washout or lead-lag denominator 1e-6.
  m = modelo("<LAG/><LAG T='0'/><WSHT/><LDLG T1='0'/>");
  EXPECT_EQ(static_cast<LAG *>(m->blc(1))->K.v, 0.0);
  EXPECT_EQ(static_cast<LAG *>(m->blc(1))->P.v, 0.0);
  // A missing T and an explicit 0 end alike: both are replaced by 1e-6, so the lag never has a
  // zero time constant. K and P have no such floor and stay 0.
  EXPECT_EQ(static_cast<LAG *>(m->blc(1))->T.v, 1e-6);
  EXPECT_EQ(static_cast<LAG *>(m->blc(2))->T.v, 1e-6);
  EXPECT_EQ(static_cast<WASHOUT *>(m->blc(3))->T.v, 1e-6);
  auto *ll = static_cast<LEADLAG *>(m->blc(4));
  // Only the denominator's T2 is raised to 1e-6. T1 belongs to the numerator, where 0 is a valid
  // value, and is left alone.
  EXPECT_EQ(ll->T1.v, 0.0);
  EXPECT_EQ(ll->T2.v, 1e-6);
  EXPECT_EQ(ll->P1.v, 0.0);

  // Integrator: K always, the limits only when given.
  m = modelo("<INTG/><INTG lmin='-1'/>");
  auto *i1 = static_cast<INTEGRD *>(m->blc(1));
  auto *i2 = static_cast<INTEGRD *>(m->blc(2));
  EXPECT_EQ(i1->K.v, 0.0);
  // Limits that are not given stay at the extremes of double, which in practice means no limit,
  // and their text stays null. A limit set by default to 0 would hold the integrator at 0.
  EXPECT_EQ(i1->Lmin.v, -DBL_MAX);
  EXPECT_EQ(i1->Lmax.v, DBL_MAX);
  EXPECT_EQ(i1->Lmin.texto(), nullptr);
  // The limits are independent: giving lmin leaves lmax unbounded.
  EXPECT_EQ(i2->Lmin.v, -1.0);
  EXPECT_STREQ(i2->Lmin.texto(), "-1");
  EXPECT_EQ(i2->Lmax.v, DBL_MAX);

  // Expressions name parameters read earlier, and keep their text without blanks.
  m = modelo(std::string(PARM_KP) + "<DERV K='2 * Kp'/><BLC2 K='Kp' A='1' B='2' C='3'/>");
  auto *d = static_cast<DERIVD *>(m->blc(1));
  // 2 * 0.25 = 0.5, evaluated once the parameter has been read.
  EXPECT_EQ(d->K.v, 0.5);
  EXPECT_STREQ(d->K.texto(), "2*Kp");
  auto *b2 = static_cast<BLC2ORD *>(m->blc(2));
  EXPECT_EQ(b2->K.v, 0.25);
  EXPECT_EQ(b2->C.v, 3.0);
  // Without a preceding Kp the same name stops the reading of the model.
  std::string e = erromodelo("<LAG K='Kp'/>");
  EXPECT_EQ(e.find("Falha ao avaliar simbolo em expressao"), 0u) << e;
  // A second-order block without A would divide by 0: refused, with its model named.
  e = erromodelo("<BLC2 id='b' A='0' B='1'/>");
  // Unlike the time constants above, a zero A is not replaced by a small number.
  EXPECT_EQ(e.find("Divisor nulo no bloco BLC2ORD: A = 0 [DAZe-BLC]\nBloco [BLC2ORD]: b\nModelo [USERS]: M"),
            0u)
      << e;
}

TEST(LeNaoLineares, Limites)
{
  // The attributes lmin and lmax set the limit values, while the children LMIN and LMAX name the
  // limit input signals, and one does not affect the other. Of two LMIN children the first counts,
  // and a child in lower case is ignored. A missing limit is 0 and has no text, which exprlo
  // checks for the lower one. The output is plain whatever stt says.
  struct Caso {
    const char *xml, *portas;
    double lo, hi;
    bool exprlo;
  } casos[] = {
      {"<LIMT lmin='-1' lmax='1'/>", "y|u,Lmin,Lmax", -1, 1, true},
      {"<LIMT/>", "y|u,Lmin,Lmax", 0, 0, false},
      {"<LIMT inp='e' out='s' lmin='-2'><LMIN>Vlo</LMIN><LMIN>X</LMIN></LIMT>", "s|e,Vlo,Lmax", -2, 0, true},
      {"<LIMT stt='3'><LMAX>Vhi</LMAX><lmin>x</lmin></LIMT>", "y|u,Lmin,Vhi", 0, 0, false},
      {"<DEAD umin='-0.1' umax='0.2'/>", "y|u,Umin,Umax", -0.1, 0.2, true},
      {"<DEAD inp='e'><UMIN>a</UMIN><UMAX>b</UMAX></DEAD>", "y|e,a,b", 0, 0, false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.xml);
    std::unique_ptr<MODEL> m = modelo(c.xml);
    BLC *b = m->blc(1);
    EXPECT_EQ(portas(b), c.portas);
    // Parameter 1 is the lower limit and parameter 2 the upper one, for both LIMT and DEAD.
    EXPECT_EQ(b->valparm(1), c.lo);
    EXPECT_EQ(b->valparm(2), c.hi);
    EXPECT_EQ(b->exprparm(1) != nullptr, c.exprlo);
  }
  // The limit signal is wired by name like any input, the default name included.
  std::unique_ptr<MODEL> m = modelo("<PARM id='Lmin' type='PARAMETER' value='1'/><LIMT/>");
  // The block names no limit signal, yet its second input joins the parameter because the default
  // name Lmin matches. A model parameter with that name therefore feeds each LIMT that leaves the
  // input unnamed.
  EXPECT_EQ(fonte(m->blc(1), 2), m->parm("Lmin"));
}

TEST(LeNaoLineares, SeletorEExtremos)
{
  // compara is 2 for NE and 1 for GT. Any other text tried here, 'GE', 'LT', 'ge' and 'NE ' with a
  // blank included, is taken as 0 without an error. The inputs have attributes of their own, so
  // inp is ignored, and a threshold that is not given is 0 with a null text.
  struct Caso {
    const char *xml, *portas;
    int compara;
    double limiar;
    bool expr;
  } casos[] = {
      {"<SLCT/>", "y|slct,sgn1,sgn2", 0, 0.0, false},
      {"<SLCT comp='NE' thrs='0.5'/>", "y|slct,sgn1,sgn2", 2, 0.5, true},
      {"<SLCT comp='GT' slct='s' sgn1='a' sgn2='b' out='z' inp='q'/>", "z|s,a,b", 1, 0.0, false},
      {"<SLCT comp='GE'/>", "y|slct,sgn1,sgn2", 0, 0.0, false},
      {"<SLCT comp='ge'/>", "y|slct,sgn1,sgn2", 0, 0.0, false},
      {"<SLCT comp='LT'/>", "y|slct,sgn1,sgn2", 0, 0.0, false},
      {"<SLCT comp='NE '/>", "y|slct,sgn1,sgn2", 0, 0.0, false},
  };
  for (const Caso &c : casos) {
    std::unique_ptr<MODEL> m = modelo(c.xml);
    auto *s = static_cast<SELECT *>(m->blc(1));
    EXPECT_EQ(portas(s), c.portas) << c.xml;
    EXPECT_EQ(s->compara, c.compara) << c.xml;
    EXPECT_EQ(s->threshold.v, c.limiar) << c.xml;
    EXPECT_EQ(s->threshold.texto() != nullptr, c.expr) << c.xml;
  }
  // These blocks have no default input: each child adds one, whatever its tag, and an empty child
  // adds a nameless one. ",b," therefore means three inputs, of which only the middle one has a
  // name. stt and inp are ignored.
  struct Extremo {
    const char *xml, *classe, *portas;
  } extremos[] = {
      {"<MAXM out='m'><ADD>a</ADD><ADD>b</ADD><X>c</X></MAXM>", "MAX", "m|a,b,c"},
      {"<MAXM/>", "MAX", "y|"},
      {"<MINM><ADD/><ADD>b</ADD><ADD/></MINM>", "MIN", "y|,b,"},
      {"<MINM stt='2' inp='x'/>", "MIN", "y|"},
  };
  for (const Extremo &e : extremos) {
    std::unique_ptr<MODEL> m = modelo(e.xml);
    EXPECT_STREQ(m->blc(1)->classe(), e.classe);
    EXPECT_EQ(portas(m->blc(1)), e.portas) << e.xml;
  }
}

TEST(LeLogicos, Portas)
{
  // Comparisons take op1 and op2 alone, each with its own default, A or B. OR, AND and XOR use op1
  // and op2 only when both are given, and then ignore the children. With just one of them it is
  // dropped and the ADD children become the inputs, possibly none. Only the exact tag ADD counts,
  // so add, Add and bare text are skipped. FFLOP uses S, R and Q, and ignores op1, op2 and out.
  struct Caso {
    const char *xml, *portas;
  } casos[] = {
      {"<EQ id='c1' op1='x' op2='lim' out='hit'/>", "hit|x,lim"},
      {"<NE/>", "y|A,B"},
      {"<GT op1='v'/>", "y|v,B"},
      {"<GE op2='w'/>", "y|A,w"},
      {"<LT inp='v' stt='1'/>", "y|A,B"},
      {"<LE out='z'><ADD>p</ADD></LE>", "z|A,B"},
      {"<OR op1='a' op2='b'><ADD>p</ADD><ADD>q</ADD><ADD>r</ADD></OR>", "y|a,b"},
      {"<OR op1='a'><ADD>p</ADD><ADD>q</ADD><ADD>r</ADD></OR>", "y|p,q,r"},
      {"<AND/>", "y|"},
      {"<AND op2='b'/>", "y|"},
      {"<XOR><ADD/></XOR>", "y|"},
      {"<XOR><add>p</add><ADD>q</ADD>t<Add>r</Add></XOR>", "y|q"},
      {"<NOT inp='trip' out='n'/>", "n|trip"},
      {"<NOT op1='x'/>", "y|u"},
      {"<FFLOP S='set1' R='rst1' Q='latch'/>", "latch|set1,rst1"},
      {"<FFLOP op1='a' op2='b' out='c'/>", "Q|S,R"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(portas(c.xml), c.portas) << c.xml;
  std::unique_ptr<MODEL> m = modelo("<XOR><ADD/></XOR>");
  // The text "y|" looks the same for no input and for one nameless input. The count tells them
  // apart: an empty ADD still creates its input.
  ASSERT_EQ(m->blc(1)->ninp(), 1);
  EXPECT_STREQ(m->blc(1)->inp(1)->name(), "");
}

TEST(LeTempo, Atraso)
{
  // The third input, set, exists only in the DELAY_ADJ type; in the others the attribute is
  // ignored. 'VAR' and 'Variable' select one type, 'TRN' and 'Trans' another, and any other text,
  // lower case included, falls back to DELAY_ADJ. The attribute T names an input signal, whereas
  // To sets the parameter T. A buffer of 0 or without digits gives 65536, and a negative To is
  // kept.
  struct Caso {
    const char *xml, *portas;
    int tipo, buffer;
    double T;
  } casos[] = {
      {"<DELA/>", "y|u,T,set", DELAY_ADJ, 65536, 0.0},
      {"<DELA tipo='VAR' set='s'/>", "y|u,T", DELAY_VAR, 65536, 0.0},
      {"<DELA tipo='TRN' set='s'/>", "y|u,T", DELAY_TRN, 65536, 0.0},
      {"<DELA tipo='Variable'/>", "y|u,T", DELAY_VAR, 65536, 0.0},
      {"<DELA tipo='Trans'/>", "y|u,T", DELAY_TRN, 65536, 0.0},
      {"<DELA tipo='var'/>", "y|u,T,set", DELAY_ADJ, 65536, 0.0},
      {"<DELA tipo='trn'/>", "y|u,T,set", DELAY_ADJ, 65536, 0.0},
      {"<DELA tipo='ADJ'/>", "y|u,T,set", DELAY_ADJ, 65536, 0.0},
      {"<DELA tipo='X' inp='e' out='d' T='tdyn' set='s' To='0.3' buffer='500'/>", "d|e,tdyn,s", DELAY_ADJ,
       500, 0.3},
      {"<DELA buffer='0'/>", "y|u,T,set", DELAY_ADJ, 65536, 0.0},
      {"<DELA buffer='abc'/>", "y|u,T,set", DELAY_ADJ, 65536, 0.0},
      {"<DELA To='-1'/>", "y|u,T,set", DELAY_ADJ, 65536, -1.0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.xml);
    std::unique_ptr<MODEL> m = modelo(c.xml);
    // The cast gives access to the type, the capacity and T, which the port text does not show.
    auto *d = static_cast<DELAY *>(m->blc(1));
    EXPECT_EQ(portas(d), c.portas);
    EXPECT_EQ(d->_tipo, c.tipo);
    EXPECT_EQ(d->buffer, c.buffer);
    EXPECT_EQ(d->T.v, c.T);
  }
  std::unique_ptr<MODEL> m = modelo("<PARM id='Td' type='PARAMETER' value='0.2'/><DELA To='Td'/>");
  auto *d = static_cast<DELAY *>(m->blc(1));
  // The value comes from the attribute To, not from T, and the name of the parameter is kept as
  // its text.
  EXPECT_EQ(d->T.v, 0.2);
  EXPECT_STREQ(d->T.texto(), "Td");
  // A negative capacity cannot hold a history: the default stays, and the reading says so.
  Mensagens msg;
  m = modelo("<DELA id='d1' buffer='-5'/>");
  EXPECT_EQ(static_cast<DELAY *>(m->blc(1))->buffer, 65536);
  // Stops the test if there is no message, since the next check reads the first one.
  ASSERT_EQ(msg.lista().size(), 1u);
  // The message names the model, the class, the block and the rejected value. A buffer of 0 is
  // also replaced, but without a message, as the count of one here concerns only this reading.
  EXPECT_EQ(msg.lista()[0], "0 MODEL Modelo \"M\" : bloco DELAY \"d1\" com buffer negativo (-5) ignorado");
  // The object reported with the message is the model, not the block.
  EXPECT_EQ(objetos()[0], m.get());
}

TEST(LeTempo, DegrauECurvas)
{
  // The second STEP has no attributes and shows what a missing gain becomes.
  std::unique_ptr<MODEL> m = modelo("<STEP inp='e' out='s' K='2' T='1.5'/><STEP/>");
  auto *s = static_cast<STEP *>(m->blc(1));
  EXPECT_EQ(portas(s), "s|e");
  EXPECT_EQ(s->K.v, 2.0);
  EXPECT_EQ(s->T.v, 1.5);
  EXPECT_EQ(static_cast<STEP *>(m->blc(2))->K.v, 0.0) << "a missing gain is 0, not 1";

  struct Ponto {
    double x, y;
  };
  // A CURV starts with the point (0, 1), and a PTOS starts empty. A new point is kept only if its
  // abscissa is beyond the last one. In the second case the point at t = 0 is therefore dropped,
  // the value at 0 stays 1 and n is 3: the start plus two. Missing coordinates are 0, and the tag
  // of the child does not matter.
  struct Caso {
    const char *xml;
    std::vector<Ponto> amostras; // (abscissa, value) of the stored curve
    // Number of points kept, which for a CURV includes the starting one.
    int n;
  } casos[] = {
      {"<CURV/>", {{0, 1}, {5, 1}}, 1},
      {"<CURV><ADD t='0' k='0.5'/><ADD t='1' k='2'/><X t='2' k='1.5'/></CURV>",
       {{0, 1}, {1, 2}, {2, 1.5}},
       3},
      {"<CURV><ADD t='1' k='2'/><ADD t='1' k='3'/></CURV>", {{1, 2}, {3, 2}}, 2},
      {"<CURV><ADD k='7'/><ADD t='-1' k='7'/></CURV>", {{0, 1}}, 1},
      {"<PTOS><ADD u='-1' y='-1'/><ADD u='1' y='1'/></PTOS>", {{-1, -1}, {0, 0}, {1, 1}}, 2},
      {"<PTOS><ADD/><ADD u='-1' y='5'/><P u='2' y='4'/></PTOS>", {{0, 0}, {2, 4}}, 2},
      {"<PTOS/>", {}, 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.xml);
    m = modelo(c.xml);
    BLC *b = m->blc(1);
    // The two classes are handled apart because each is cast to its own type to reach npontos and
    // valor.
    if (std::strcmp(b->classe(), "CURV") == 0) {
      auto *cv = static_cast<CURV *>(b);
      EXPECT_EQ(cv->npontos(), c.n);
      // The samples also cover what lies between and past the points: a PTOS through (-1, -1) and
      // (1, 1) gives 0 at 0, and a CURV ending at (1, 2) still gives 2 at 3.
      for (const Ponto &p : c.amostras)
        EXPECT_EQ(cv->valor(p.x), p.y) << p.x;
    } else {
      auto *pt = static_cast<PTOS *>(b);
      EXPECT_EQ(pt->npontos(), c.n);
      for (const Ponto &p : c.amostras)
        EXPECT_EQ(pt->valor(p.x), p.y) << p.x;
    }
  }
  // Curve outputs are plain, so an order in stt has no effect.
  EXPECT_EQ(portas("<CURV inp='e' out='c' stt='2'/>"), "c|e");
  EXPECT_EQ(portas("<PTOS inp='e' out='c'/>"), "c|e");
}

TEST(LeTempo, IntegradorEtemporizadores)
{
  // The zINT output stays an unknown of order 0 even with stt='NO'. SHOLD reads sample and THOLD
  // reads track, and SHOLD ignores the other's attribute. CONS and TEMPO have no inputs, whatever
  // is given. In the blocks with numbered attributes, each port falls back to its own default:
  // naming only out2 leaves the first output as no.
  struct Caso {
    const char *xml, *portas;
  } casos[] = {
      {"<zINT inp='e' out='z' stt='NO'/>", "z:0|e"},
      {"<SHOLD sample='s'/>", "y|u,s"},
      {"<SHOLD inp='e' out='h' track='x'/>", "h|e,sample"},
      {"<THOLD inp='e' out='h' track='t'/>", "h|e,t"},
      {"<CONS out='c' inp='x'/>", "c|"},
      {"<TEMPO/>", "y|"},
      {"<TEMPRZ out2='b'/>", "no,b|u,pickup"},
      {"<TEMPRZ inp1='a' inp2='p' out1='x' out2='y'/>", "x,y|a,p"},
      {"<DISC inp='t' out1='p' out2='c'><ADD>q</ADD></DISC>", "p,c|t"},
      {"<THER inp1='i' inp2='tau1'/>", "H,Cmmd|i,tau1"},
      {"<DERIV2 inp='e' out='d'/>", "d|e"},
  };
  for (const Caso &c : casos)
    EXPECT_EQ(portas(c.xml), c.portas) << c.xml;

  // 'VAR' and 'V' give type 2. Lower case 'var', unknown words and an empty text give type 1, with
  // no error.
  struct Ampl {
    const char *ampl;
    int tipo;
  } ampls[] = {{"", 1}, {"CTE", 1}, {"VAR", 2}, {"V", 2}, {"var", 1}, {"c", 1}, {"X", 1}};
  for (const Ampl &a : ampls) {
    std::unique_ptr<MODEL> m = modelo(std::string("<zINT ampl='") + a.ampl + "'/>");
    EXPECT_EQ(static_cast<zINTEGRD *>(m->blc(1))->tipo, a.tipo) << a.ampl;
  }

  // Every parameter is set, a missing one to 0.
  std::unique_ptr<MODEL> m = modelo("<zINT/><CONS/><DERIV2/><TEMPRZ Tcno='1' Tonc='2'/>");
  auto *z = static_cast<zINTEGRD *>(m->blc(1));
  EXPECT_EQ(z->K.v, 0.0);
  // T stays at 0 here; it is not raised to 1e-6 as in a lag.
  EXPECT_EQ(z->T.v, 0.0);
  EXPECT_EQ(z->To.v, 0.0);
  EXPECT_EQ(z->Lmin.v, 0.0);
  EXPECT_EQ(z->Lmax.v, 0.0);
  EXPECT_EQ(static_cast<CTE *>(m->blc(2))->val.v, 0.0);
  EXPECT_EQ(static_cast<DERIV2 *>(m->blc(3))->K.v, 0.0);
  auto *t = static_cast<TEMPRZ *>(m->blc(4));
  // Two of four similarly named parameters get different values, 1 and 2, so a value stored under
  // the wrong name would show. The two left out must be 0.
  EXPECT_EQ(t->Tcno.v, 1.0);
  EXPECT_EQ(t->Tono.v, 0.0);
  EXPECT_EQ(t->Tcnc.v, 0.0);
  EXPECT_EQ(t->Tonc.v, 2.0);

  // The limits pull the integrator's output inside, lmin first.
  m = modelo("<zINT lmin='0.5' lmax='2'/><zINT lmin='0.5'/>");
  // The output starts at 0, below lmin, and is raised to 0.5, which is also within lmax = 2.
  EXPECT_EQ(m->blc(1)->out(1)->v, 0.5);
  // The missing lmax is 0, not unlimited: the output is first raised to lmin = 0.5 and then cut to
  // 0. If lmax were applied first, the result would be 0.5.
  EXPECT_EQ(m->blc(2)->out(1)->v, 0.0);

  m = modelo(std::string(PARM_KP) + "<CONS value='Kp'/>");
  EXPECT_EQ(static_cast<CTE *>(m->blc(1))->val.v, 0.25);
  // The same two elements with the parameter last: the constant is evaluated while it is being
  // read, so Kp is unknown.
  std::string e = erromodelo(std::string("<CONS value='Kp'/>") + PARM_KP);
  EXPECT_EQ(e.find("Falha ao avaliar simbolo em expressao"), 0u) << e;
}

TEST(LeEspeciais, Mensagens)
{
  // Only exact ADD children become messages; X and add are skipped. Two messages may share one
  // value, and both are kept in the order read.
  std::unique_ptr<MODEL> m =
      modelo("<INFO inp='st'><ADD stt='1'>um [BLC]</ADD><X stt='2'>x</X><ADD stt='1'>outro</ADD>"
             "<ADD/><add stt='3'>y</add></INFO>"
             "<INFO on='0'/>" +
             std::string(PARM_KP) + "<INFO on='Kp'/>");
  auto *i = static_cast<INFO *>(m->blc(1));
  EXPECT_EQ(portas(i), "|st");
  ASSERT_EQ(i->nmsgs(), 3);
  EXPECT_EQ(i->valormsg(1), 1);
  EXPECT_STREQ(i->textomsg(1), "um [BLC]");
  EXPECT_EQ(i->valormsg(2), 1);
  EXPECT_STREQ(i->textomsg(2), "outro");
  // An empty ADD still makes a message, with value 0 and an empty text.
  EXPECT_EQ(i->valormsg(3), 0);
  EXPECT_STREQ(i->textomsg(3), "");
  // A missing on and on='0' both leave the block off. What tells them apart is the expression:
  // null when it was not given, "0" when it was.
  EXPECT_FALSE(i->on());
  EXPECT_EQ(i->expron(), nullptr);
  auto *i2 = static_cast<INFO *>(m->blc(2));
  EXPECT_FALSE(i2->on());
  EXPECT_STREQ(i2->expron(), "0");
  EXPECT_EQ(i2->nmsgs(), 0);
  // Kp is 0.25, so any nonzero value turns the block on. Converting it to an integer first would
  // give 0 and leave it off.
  EXPECT_TRUE(static_cast<INFO *>(m->blc(3))->on());
  // The model keeps its own list of message blocks, and a block that is off or has no messages is
  // in it too.
  EXPECT_EQ(m->msgs().n(), 3);
}

TEST(LeEspeciais, CondicoesIniciais)
{
  // cis gives the first expression, with expr used when cis is missing, and cfs gives the second.
  // In the first case 'Kx*2' therefore wins over '1'. A target without any of them is dropped:
  // with only vars and fix the name reads back empty. The fix values S, 1, SIM and y set fixa,
  // while N or a missing attribute does not.
  struct Caso {
    const char *xml, *alvo, *ini, *pos;
    bool fixa;
  } casos[] = {
      {"<CINI vars='w' expr='1' cis='Kx*2' fix='S'/>", "w", "Kx*2", "", true},
      {"<CINI vars='w' expr='1'/>", "w", "1", "", false},
      {"<CINI vars='w' cfs='3' fix='1'/>", "w", "", "3", true},
      {"<CINI vars='w' fix='SIM'/>", "", "", "", false},
      {"<CINI fix='y' cis='2'/>", "", "2", "", true},
      {"<CINI vars='w' fix='N'/>", "", "", "", false},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.xml);
    std::unique_ptr<MODEL> m = modelo(c.xml);
    // One cast serves all the cases, since each model holds a single CINI as block 1.
    auto *ci = static_cast<CINI *>(m->blc(1));
    EXPECT_STREQ(ci->nomealvo(), c.alvo);
    EXPECT_STREQ(ci->exprini(), c.ini);
    EXPECT_STREQ(ci->exprpos(), c.pos);
    EXPECT_EQ(ci->fixa, c.fixa);
  }
}

// A port object that counts its channels, to see which blocks the reader attaches to it.
class PortaTeste : public PORTA
{
public:
  // Channel totals as last set from outside. The test reads them directly to learn how many
  // channels the blocks asked for.
  int nout = 0, ninp = 0;
  const char *nome() override { return "USB"; }
  int maxout() override { return nout; }
  int maxinp() override { return ninp; }
  void setmaxout(int n) override { nout = n; }
  void setmaxinp(int n) override { ninp = n; }
  // There is no device behind this port: writes are discarded and reads give 0, so only the
  // attachment and the channel counts can be checked.
  void escreve(int, double) override {}
  double le(int) override { return 0.0; }
};

TEST(LeEspeciais, PortasDeComunicacao)
{
  std::unique_ptr<MODEL> m =
      modelo("<PARM id='A' type='PARAMETER' value='2.9'/><PARM id='B' type='PARAMETER' value='-2.9'/>"
             "<ICOMM addr='A'><ADD>a</ADD><X>b</X>t<ADD/></ICOMM>"
             "<OCOMM addr='B' port='LPTR'><Y>a</Y><Z>c</Z></OCOMM><ICOMM port='usb'/>");
  // The parameters A and B are not blocks, so the first ICOMM is block 1 and the OCOMM block 2.
  auto *i = static_cast<INPP *>(m->blc(1));
  auto *o = static_cast<OUTP *>(m->blc(2));
  // Four outputs: a, b and two without a name. The bare text 't' takes a place among the children
  // just as the empty ADD does, and neither gives a name.
  EXPECT_EQ(portas(i), "a,b,,|");
  // The address is an expression whose result is cut towards zero: 2.9 gives 2, and below -2.9
  // gives -2. Rounding would give 3 and -3.
  EXPECT_EQ(i->endereco(), 2);
  EXPECT_EQ(o->endereco(), -2);
  EXPECT_STREQ(o->expr(), "B");
  EXPECT_EQ(portas(o), "|a,c");
  // Communication ports take part in the joining by name like other blocks: the OCOMM input a
  // finds the output a of the ICOMM read before it.
  EXPECT_EQ(fonte(o, 1), i->out(1));
  EXPECT_EQ(static_cast<INPP *>(m->blc(3))->nout(), 0);
  EXPECT_EQ(static_cast<INPP *>(m->blc(3))->endereco(), 0);
  // All three blocks are entered in the model's list of ports, although none of them has a port
  // object attached.
  EXPECT_EQ(m->portas().n(), 3);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(static_cast<BLCPORTA *>(m->blc(k))->porta(), nullptr);
  // The address follows the order rule of the other expressions: its parameter must already have
  // been read.
  std::string e = erromodelo("<ICOMM addr='A'/><PARM id='A' type='PARAMETER' value='1'/>");
  EXPECT_EQ(e.find("Falha ao avaliar simbolo em expressao"), 0u) << e;

  // "USB" takes the slot's port, whatever is there; any other word takes none.
  PortaTeste usb;
  // The slot must be filled before the model is read, because the reader attaches the port while
  // it builds the blocks.
  portausb = &usb;
  m = modelo("<ICOMM port='USB'><ADD>a</ADD><ADD>b</ADD></ICOMM><OCOMM port='USB'><ADD>c</ADD></OCOMM>"
             "<ICOMM port='LPTR'><ADD>d</ADD></ICOMM><ICOMM port='Usb'/>");
  // The slot is global and the port is local to this test, so it has to be emptied or it would
  // point to a destroyed object afterwards. Blocks already attached keep their port, as the checks
  // below show.
  portausb = nullptr;
  EXPECT_EQ(static_cast<BLCPORTA *>(m->blc(1))->porta(), &usb);
  EXPECT_EQ(static_cast<BLCPORTA *>(m->blc(2))->porta(), &usb);
  // Neither another word nor 'Usb' in mixed case takes the port, although it was in the slot
  // during the reading.
  EXPECT_EQ(static_cast<BLCPORTA *>(m->blc(3))->porta(), nullptr);
  EXPECT_EQ(static_cast<BLCPORTA *>(m->blc(4))->porta(), nullptr);
  // The directions are those of the port: the two outputs of the ICOMM are channels coming in, and
  // the single input of the OCOMM is one going out. The channel d of the unattached ICOMM is not
  // counted.
  EXPECT_EQ(usb.ninp, 2);
  EXPECT_EQ(usb.nout, 1);
}

} // namespace
