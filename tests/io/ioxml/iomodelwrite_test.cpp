// The model element writer: every model the reader builds writes back to an element that reads
// into an equal model; the three forms, the number formats and the block elements.
#include "iomodelblocos_fix.h"

#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/models/grpnlin.h"
#include "see/models/grpesp.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace
{

using namespace fix;

// Seventeen significant digits tell any two doubles apart, so two descriptions agree only if the
// values are identical, not merely close. The longest such text, with sign and exponent, fits
// easily in the buffer.
std::string num(double v)
{
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Keeps a null text apart from an empty one: null gives (nulo), empty gives two quotes. It also
// avoids building a std::string from a null pointer, which is undefined.
std::string texto(const char *t)
{
  return t ? std::string("'") + t + "'" : "(nulo)";
}

// Where an input takes its value from: the source variable, its class and its block.
std::string origem(VARINP *inp)
{
  // An unconnected input gives "-". A connected one gives class:name@block, with nothing after the
  // @ when the source belongs to no block. Pointers differ between two copies of a model, while
  // this text can be compared.
  VAROUT *o = inp->ptrcnx;
  if (!o)
    return "-";
  return std::string(o->classe()) + ":" + o->name() + "@" + (o->partof ? o->partof->name() : "");
}

// Turns the block's state into text, so that two models can be compared with one string comparison
// and a failure shows where they differ. A property absent from here can be lost in writing
// without any round trip noticing, so new block fields belong here too.
void descrevebloco(BLC *b, std::ostringstream &s)
{
  s << "  " << b->classe() << " '" << b->name() << "' " << portas(b) << "\n   <-";
  for (int i = 1; i <= b->ninp(); ++i)
    s << " " << origem(b->inp(i));
  s << "\n   parms";
  // Each parameter shows its expression as well as its value: a reader that kept the number but
  // lost the expression would otherwise pass. A parameter without a name prints as "?".
  for (int i = 1; i <= b->maxparm(); ++i)
    s << " " << (b->nomeparm(i) ? b->nomeparm(i) : "?") << "=" << texto(b->exprparm(i)) << "/"
      << num(b->valparm(i));
  // From here on the tests are independent ifs, not an else chain, because a block can match more
  // than one class: an oSHUNT is also a BLCOUT and must print both parts.
  if (auto *x = dynamic_cast<SUMPROD *>(b)) {
    s << " sinais";
    for (int i = 1; i <= x->ninp(); ++i)
      s << " " << x->sinal(i);
  }
  if (auto *x = dynamic_cast<FCN *>(b))
    s << " expr=" << texto(x->expr());
  if (auto *x = dynamic_cast<DELAY *>(b))
    s << " tipo=" << x->_tipo << " buffer=" << x->buffer;
  if (auto *x = dynamic_cast<SELECT *>(b))
    s << " compara=" << x->compara;
  if (auto *x = dynamic_cast<CURV *>(b))
    for (int i = 1; i <= x->npontos(); ++i)
      s << " (" << num(x->xponto(i)) << "," << num(x->yponto(i)) << ")";
  if (auto *x = dynamic_cast<PTOS *>(b))
    for (int i = 1; i <= x->npontos(); ++i)
      s << " (" << num(x->xponto(i)) << "," << num(x->yponto(i)) << ")";
  if (auto *x = dynamic_cast<zINTEGRD *>(b))
    s << " ampl=" << x->tipo;
  if (auto *x = dynamic_cast<STEP *>(b))
    s << " K=" << texto(x->K.texto()) << " T=" << texto(x->T.texto());
  if (auto *x = dynamic_cast<DERIV2 *>(b))
    s << " K=" << texto(x->K.texto());
  // The switch is shown as the text it was given and as the state that results from it; the
  // messages follow with their trigger value and text, in order.
  if (auto *x = dynamic_cast<INFO *>(b)) {
    s << " on=" << texto(x->expron()) << "/" << x->on();
    for (int i = 1; i <= x->nmsgs(); ++i)
      s << " [" << x->valormsg(i) << ":" << x->textomsg(i) << "]";
  }
  if (auto *x = dynamic_cast<CINI *>(b))
    s << " alvo=" << x->nomealvo() << " ini=" << x->exprini() << " pos=" << x->exprpos()
      << " fixa=" << x->fixa;
  // As with the parameters, the address appears both as expression and as the evaluated number.
  if (auto *x = dynamic_cast<BLCPORTA *>(b))
    s << " porta=" << x->porta() << " addr=" << texto(x->expr()) << "/" << x->endereco();
  if (auto *x = dynamic_cast<BLCOUT *>(b))
    s << " modo=" << x->modo() << " rep=" << x->model3ph();
  if (auto *x = dynamic_cast<oSHUNT *>(b))
    s << " tipo=" << x->tipo();
  if (auto *x = dynamic_cast<oSERIE *>(b))
    s << " tipo=" << x->tipo() << " flag=" << x->flag();
  // The leading :: selects the block class. The fix namespace imported above has a text of the
  // same name, and the bare name would be ambiguous; ::iMODEL below needs it for the same reason.
  if (auto *x = dynamic_cast<::iTENS *>(b))
    s << " forma=" << x->formav() << " term=" << x->terminal() << " rep=" << x->model3ph();
  if (auto *x = dynamic_cast<iFREQ *>(b))
    s << " tipo=" << x->tipo() << " term=" << x->terminal();
  if (auto *x = dynamic_cast<INPDEVC *>(b))
    s << " term=" << x->terminal();
  if (auto *x = dynamic_cast<::iMODEL *>(b))
    s << " dev=" << x->nomedevice() << " var=" << x->var()->name() << " ativo=" << x->ativo();
  s << "\n";
}

// Describes the model's own parameters, ports, variables and counts, then its blocks, then each
// nested model by recursion. Order is part of the text, so a copy holding the same items in
// another sequence counts as different.
void descrevemodelo(MODEL *m, std::ostringstream &s)
{
  s << "MODEL '" << m->name() << "' lib=" << m->lib() << " tag=" << texto(m->tag()) << "\n parms";
  for (int i = 1; i <= m->maxparm(); ++i) {
    PARM *p = m->parm(i);
    s << " " << p->classe() << ":" << p->name() << "=" << num(p->val()) << "/" << texto(p->expr()) << "/'"
      << p->unid() << "'/" << p->lista;
  }
  s << "\n ports";
  // The port's name comes from inside the model and the source from the matching input outside, so
  // both a lost rename and a lost connection show up.
  for (int i = 1; i <= m->ngrpinp(); ++i)
    s << " in:" << m->grpinp(i)->name() << "<-" << origem(m->inp(i));
  for (int i = 1; i <= m->ngrpout(); ++i)
    s << " out:" << m->grpout(i)->name() << "<-" << origem(m->grpout(i));
  s << "\n vars";
  for (int i = 1; i <= m->nvars(); ++i)
    s << " " << m->var(i)->name() << ":" << m->var(i)->ordem;
  // The counts cover what the loops do not list. msgs is among them, so messages kept by the model
  // must survive the trip as well.
  s << "\n saida=" << (m->saida ? m->saida->name() : "-") << " entradas=" << m->entradas.n()
    << " portas=" << m->portas().n() << " msgs=" << m->msgs().n() << "\n";
  for (int j = 1; j <= m->maxblc(); ++j)
    descrevebloco(m->blc(j), s);
  for (int k = 1; k <= m->maxgrp(); ++k)
    descrevemodelo(static_cast<MODEL *>(m->grp(k)), s);
}

std::string descreve(MODEL *m)
{
  std::ostringstream s;
  descrevemodelo(m, s);
  return s.str();
}

// format_raw leaves out indentation and line breaks, which lets the tests compare elements with
// plain string literals.
std::string xml(pugi::xml_node e)
{
  std::ostringstream s;
  e.print(s, "", pugi::format_raw);
  return s.str();
}

// The element handle is valid only while its document exists, so the text is taken before
// returning. force defaults to 0, which leaves hidden parameters of built-in and library models
// out.
std::string escrito(MODEL *m, int force = 0)
{
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("MODEL");
  EXPECT_TRUE(writemodel(e, m, force));
  return xml(e);
}

// Writes the model, reads the element back and compares both models; writing the copy gives the
// same element. Returns the element.
std::string idaevolta(MODEL *m, int force = 0)
{
  // Order matters here: the text x is taken from the element before it is read, and the copy is
  // then judged twice, by its description against the original and by its own element against x.
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("MODEL");
  writemodel(e, m, force);
  std::string x = xml(e);
  Mensagens msg;
  std::unique_ptr<MODEL> copia;
  // An error raised by the reader is caught and returned as text, so a failure is reported
  // together with the element that caused it, and the copy stays null.
  std::string falha = erro([&] { copia.reset(readmodel(e)); });
  // The callers give a model its tag from the element that holds it.
  if (copia && *e.attribute("tag").as_string("") && !copia->tag())
    copia->settag(e.attribute("tag").value());
  EXPECT_EQ(falha, "(nenhum erro)") << x;
  // The comparisons below dereference the copy, so the function stops here with a recorded failure
  // when nothing was read.
  if (!copia) {
    ADD_FAILURE() << "no model read back from " << x;
    return x;
  }
  // The streamed lista()[0] is evaluated only when the check fails, and then the list has at least
  // one entry.
  EXPECT_TRUE(msg.lista().empty()) << msg.lista()[0] << "\n" << x;
  EXPECT_EQ(descreve(m), descreve(copia.get())) << x;
  // Writing must be stable: whatever the first writing normalised, such as a default filled in,
  // may not change again in the second.
  EXPECT_EQ(escrito(copia.get(), force), x);
  return x;
}

// The element written for the only block of a model read from one element.
std::string bloco(const std::string &elemento)
{
  // Only the first child of the written model is returned, so the argument should produce a single
  // block and no parameters.
  std::unique_ptr<MODEL> m = modelo(elemento);
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("MODEL");
  writemodel(e, m.get(), 0);
  return xml(e.first_child());
}

// Every block tag the reader knows: its element without attributes (the two that would divide by
// 0 given their divisor) reads, writes and reads back to the same model.
TEST(EscreveModelo, IdaEVoltaDeCadaEtiqueta)
{
  int blocos = 0;
  for (int i = 1; i <= nelemmdl(); ++i) {
    ELEMMDL *e = elemmdl(i);
    // Entries without a class name describe tags that create no block, so there is nothing to
    // round-trip.
    if (!e->classe)
      continue;
    SCOPED_TRACE(e->tag);
    ASSERT_NE(e->escreve, nullptr);
    if (!e->le)
      continue; // its reader is not built yet
    // These blocks divide by the named parameter, and an absent one would be 0. The other tags are
    // read with nothing but an id, which exercises their defaults.
    std::string atrib = std::string(e->tag) == "SIGM"   ? " T='0.1'"
                        : std::string(e->tag) == "BLC2" ? " A='1'"
                                                        : "";
    std::unique_ptr<MODEL> m = modelo("<" + std::string(e->tag) + " id='b1'" + atrib + "/>");
    ASSERT_EQ(m->maxblc(), 1);
    EXPECT_STREQ(m->blc(1)->classe(), e->classe);
    std::string x = idaevolta(m.get());
    // The position after the first '>' is where the model's opening tag ends, so the block must be
    // its very first child, with the same tag it was read from and id as its first attribute.
    EXPECT_EQ(x.find(std::string("<") + e->tag + " id=\"b1\""), x.find('>') + 1) << x;
    ++blocos;
  }
  // Keeps the loop honest: tags skipped above would otherwise go unnoticed. Adding or removing a
  // block reader means changing this number.
  EXPECT_EQ(blocos, 80);
}

// The models of the block reader's fixtures, and richer ones: names, orders, signs, expressions,
// points, messages, ports and wiring survive writing and reading.
TEST(EscreveModelo, IdaEVoltaDosModelosLidos)
{
  const std::string kp = "<PARM id='Kp' type='PARAMETER' value='0.25'/>";
  // Each entry holds the children of one model. Neighbouring string literals join into a single
  // entry, so it is the comma that ends a case; leaving one out silently merges two models.
  const std::string casos[] = {
      // Arithmetic, functions, complex and expression blocks.
      "<SOMD stt='NO'><ADD sgnl='+'>a</ADD><ADD sgnl='-'>b</ADD><ADD>c</ADD></SOMD>",
      "<SOMD><ADD sgnl='-'/></SOMD>",
      "<SOMD><X sgnl='-x'>a</X><Y sgnl=' -'>b</Y><Z sgnl='+-'/></SOMD>",
      "<MULT out='p'><ADD sgnl='-'>a</ADD><ADD sgnl='-'>b</ADD></MULT><MULT><ADD/><ADD>b</ADD></MULT>",
      "<NEGV id='a' out='a' stt='5'/><NEGV id='b' out='b' stt='2'/><NEGV out='c' stt='-2'/>",
      "<NEGV id='a' inp='x' out='y1'/><NEGV id='b' inp='zz' out='x'/>",
      "<NEGV id='s' out='x'/><MOD id='m' in1='x' in2='x'/><MOD2 in1='p'/><DIVS num='a' den='b' stt='NO'/>",
      "<ATAN2 num='p' den='q' out='t'/><POW bas='b1' exp='e1' "
      "out='w'/><SENO/><COSS/><TANG/><ASEN/><ACOS/><ATAN/>"
      "<EXPN/><LOGT/><ABSL/><INVS/><SQR/><SQRT/>",
      "<PARM id='Kp' type='PARAMETER' value='3'/><GANH K='2 * Kp'/><GANH K='2.5'/><GANH/>",
      "<PARM id='Ts' type='PARAMETER' value='0.2'/><SIGM T='0.05'/><SIGM T='Ts' out='s' inp='e'/>",
      "<CMUL><RE stt='1'>x</RE><IM stt='2'>y</IM></CMUL><CMUL/><CDIV><A_RE>p</A_RE></CDIV>",
      "<FASS><POSRE stt='NO'/><POSIM stt='NO'/><NEGRE stt='3'/><NEGIM stt='NO'/><ZERRE stt='NO'/>"
      "<ZERIM stt='6'/></FASS><SEQF><POSRE>V1</POSRE></SEQF>",
      "<POLR><RE stt='NO'> v </RE><IM stt='NO'/></POLR><RETP/>",
      "<DQ-C><D>d1</D></DQ-C><C-DQ/>",
      "<FCN stt='NO' out='y1' exprs='x1 + x2*x3'><ADD>x1</ADD><ADD>x2</ADD><ADD>x3</ADD></FCN>",
      "<FCN><ADD/><ADD>a</ADD><ADD>b</ADD></FCN><FCN><ADD>a</ADD><ADD/></FCN><FCN stt='2' out='w'/>",
      // Dynamic blocks.
      "<INTG/><INTG lmin='-1'/><INTG lmax='2' K='3'/><DERV stt='NO' out='w' inp='e'/><LAG stt='7a'/>",
      "<WSHT/><WSHT out='w' stt='4'/><LDLG out='w3' stt='2' inp='e'/><LDLG T2='1'/>",
      "<BLC2 A='1' out='q' stt='1'/><BLC2 A='1' stt='NO'/>",
      kp + "<DERV K='2 * Kp'/><BLC2 K='Kp' A='1' B='2' C='3'/><LAG id='L1' inp='e' out='v' K='2' P='1' "
           "T='0.5'/>",
      // Non-linear and logic blocks.
      "<LIMT lmin='-1' lmax='1'/><LIMT/><LIMT inp='e' out='s' lmin='-2'><LMIN>Vlo</LMIN></LIMT>",
      "<LIMT stt='3'><LMAX>Vhi</LMAX></LIMT><DEAD umin='-0.1' umax='0.2'/>"
      "<DEAD inp='e'><UMIN>a</UMIN><UMAX>b</UMAX></DEAD>",
      "<PARM id='Lmin' type='PARAMETER' value='1'/><LIMT/>",
      "<SLCT/><SLCT comp='NE' thrs='0.5'/><SLCT comp='GT' slct='s' sgn1='a' sgn2='b' out='z'/>",
      "<MAXM out='m'><ADD>a</ADD><ADD>b</ADD><X>c</X></MAXM><MAXM/><MINM><ADD/><ADD>b</ADD><ADD/></MINM>",
      "<EQ id='c1' op1='x' op2='lim' out='hit'/><NE/><GT op1='v'/><GE op2='w'/><LT/><LE out='z'/>",
      "<OR op1='a' op2='b'/><OR><ADD>p</ADD><ADD>q</ADD><ADD>r</ADD></OR><AND/><XOR><ADD/></XOR>",
      "<XOR><ADD/><ADD>q</ADD></XOR><NOT inp='trip' out='n'/><FFLOP S='set1' R='rst1' Q='latch'/>",
      // Delay, step, curves, integrator and timing blocks.
      "<DELA/><DELA tipo='VAR'/><DELA tipo='TRN'/>",
      "<DELA tipo='X' inp='e' out='d' T='tdyn' set='s' To='0.3' buffer='500'/><DELA To='-1'/>",
      "<PARM id='Td' type='PARAMETER' value='0.2'/><DELA To='Td'/>",
      "<STEP inp='e' out='s' K='2' T='1.5'/><STEP/>",
      "<CURV/><CURV><ADD t='0' k='0.5'/><ADD t='1' k='2'/><X t='2' k='1.5'/></CURV>",
      "<CURV><ADD t='1' k='2'/><ADD t='1' k='3'/></CURV><PTOS><ADD u='-1' y='-1'/><ADD u='1' "
      "y='1'/></PTOS><PTOS/>",
      "<zINT inp='e' out='z'/><zINT ampl='VAR' lmin='0.5' lmax='2' K='1' T='0.1' To='0.2'/>",
      "<SHOLD sample='s'/><THOLD inp='e' out='h' track='t'/><CONS out='c'/><TEMPO/>",
      "<TEMPRZ out2='b'/><TEMPRZ inp1='a' inp2='p' out1='x' out2='y' Tcno='1' Tonc='2'/>",
      "<DISC inp='t' out1='p' out2='c'/><THER inp1='i' inp2='tau1'/><DERIV2 inp='e' out='d' K='3'/>",
      kp + "<CONS value='Kp'/>",
      // Messages, initial conditions and communication ports.
      "<INFO inp='st'><ADD stt='1'>um [BLC]</ADD><ADD stt='1'>outro</ADD><ADD/><ADD stt='-3'>neg</ADD></INFO>"
      "<INFO on='0'/>" +
          kp + "<INFO on='Kp'/>",
      "<CINI vars='w' expr='1' cis='Kx*2' fix='S'/><CINI vars='w' cfs='3' fix='1'/><CINI fix='y' cis='2'/>"
      "<CINI vars='w'/>",
      "<PARM id='A' type='PARAMETER' value='2.9'/><PARM id='B' type='PARAMETER' value='-2.9'/>"
      "<ICOMM addr='A'><ADD>a</ADD><X>b</X><ADD/></ICOMM><OCOMM addr='B' port='LPTR'><Y>a</Y><Z>c</Z></OCOMM>"
      "<ICOMM port='usb'/>",
      // Output and network input blocks.
      "<OSHT itype='POTENCIA'><SHT INJre='pr'/></OSHT><PARM id='k' type='PARAMETER' value='2'/>",
      "<OSHT id='S'><SHT INJre='k' INJim='y' G='nada'/></OSHT><PARM id='k' type='PARAMETER' value='2'/>"
      "<TENS id='V' out1='vr'/><GANH id='g' inp='vr' out='y' K='1'/>",
      "<OSHT mdl='3' otype='POTENCIA'><INJ INJcim='x'/><SHTb Gbc='g'/><SHTc Bca='b'/></OSHT>",
      "<OSER itype='POTENCIA' unilat='N'><SER G='x'/><SHT1 INJim='q1'/><SHT2 B='b2'/></OSER>",
      "<OSER mdl='3'><SERb Gbc='x'/><INJ1 INJare='i1'/><SHT1a Gaa='z'/><INJ2 INJcim='w'/><SHT2c "
      "Bca='v'/></OSER>",
      "<OMUT mdl='3'><SERb Gbc='x'/></OMUT><OLOG inpt='abre'/>",
      "<OMUT otype='POTENCIA'><SER B='x'/></OMUT><OREL trip='a' close='b' tempz='c'/>",
      "<TENS/><TENS mdl='2' type='POLAR' out3='x' term='2'/><TENS mdl='3' out1='' out5='e'/>",
      "<FREQ id='F'/><FREQ type='S' out='w' term='2'/>",
      "<CORR/><CORR mdl='3' term='2'/><CORR mdl='2' out1='a' out4='d' out6='f'/><POTE mdl='3' term='2' "
      "out2='q'/>",
      "<EXTR id='e' out='Ia'/><EXTR id='f' out='v' key='k'><DEVC name='MED1' chn='Ib'/></EXTR>"
      "<EXTR id='g' out='w'><DEVC/></EXTR>",
      // Parameters, ports, nested models and sub-models.
      "<PARM id='A' type='PARAMETER' value='3' unids='kV'/><PARM id='R' type='REFERENCE' value='-2e-1'/>"
      "<PARM id='P' type='PARAMETER' exprs='A*2' print='N'/><PARM id='U' type='PARAMETER' unids='$'/>"
      "<PARM id='W' type='PARAMETER'/>",
      "<INPT id='u'/><OUTP id='y'/><GANH id='g1' inp='u' out='x' K='2'/><GANH id='g2' inp='x' out='y' "
      "K='3'/>",
      "<GANH id='g' inp='s' out='y'/><MODEL id='N' tag='T1'><INPT id='e'/><OUTP id='s'/>"
      "<GANH id='h' inp='e' out='s'/></MODEL><MODEL id='V' tag=''/><PARM id='e' type='PARAMETER' value='4'/>",
      "<PARM id='a2' type='PARAMETER'/><GANH id='g' inp='s2' out='b'/><SMODEL id='S' tag='X'>"
      "<INPT id='a' newid='a2'/><INPT id='b'/><INPT id='c' newid=''/><OUTP id='s' newid='s2'/>"
      "<GANH id='h' inp='a' out='s'/></SMODEL>",
  };
  for (const std::string &c : casos) {
    SCOPED_TRACE(c);
    std::unique_ptr<MODEL> m;
    // The assignment happens inside erro so that a case the reader rejects fails with its message
    // and does not end the whole test run. The trace above names the case.
    ASSERT_EQ(erro([&] { m = modelo(c); }), "(nenhum erro)");
    ASSERT_NE(m, nullptr);
    idaevolta(m.get());
  }
}

TEST(EscreveModelo, Numeros)
{
  struct Caso {
    double v;
    // The table shows the rules of the value format: twelve significant digits, so
    // 0.333333333333333 loses its last three, and magnitudes as small as 3e-9 written as 0 while
    // 1e-8 is still kept.
    const char *texto;
  } casos[] = {
      {0.1, "0.1"},
      {1234567.5, "1234567.5"},
      {3e-9, "0"},
      {-3e-9, "0"},
      {1e-8, "1e-08"},
      {-1e-8, "-1e-08"},
      {1.5e12, "1.5e+12"},
      {0.333333333333333, "0.333333333333"},
      {-2.5, "-2.5"},
      {0.0, "0"},
      {123456789012345.0, "1.23456789012e+14"},
  };
  for (const Caso &c : casos) {
    // A new model for each row, since the expected text is the entire element and a parameter from
    // an earlier row would appear in it.
    MODEL m("M", nullptr);
    m.addparm(new PARM("P", 0.0, 1), 1);
    m.setvalor("P", c.v, nullptr);
    EXPECT_EQ(escrito(&m),
              std::string("<MODEL id=\"M\" source=\"USERS\"><PARM id=\"P\" type=\"PARAMETER\" value=\"") +
                  c.texto + "\" unids=\" \" print=\"S\"/></MODEL>")
        << c.v;
  }
  // A block parameter set only by value, as device code builds them, is written with every digit.
  MODEL m("M", nullptr);
  // These constructors receive numbers, not texts, so no expression exists to copy. 0.1 becomes
  // 0.10000000000000001, and the exact comparisons after reading depend on those extra digits.
  m.addblc(new SIGMD("s", 0.1), 1);
  m.addblc(new CTE("c", "k", 2.5), 1);
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("MODEL");
  writemodel(e, &m, 0);
  EXPECT_EQ(xml(e), "<MODEL id=\"M\" source=\"USERS\">"
                    "<SIGM id=\"s\" inp=\"u\" out=\"y\" stt=\"NO\" T=\"0.10000000000000001\"/>"
                    "<CONS id=\"c\" out=\"k\" value=\"2.5\"/></MODEL>");
  std::unique_ptr<MODEL> lido(readmodel(e));
  // Exact equality is intended: the written digits must give back the same double.
  EXPECT_EQ(static_cast<SIGMD *>(lido->blc("s"))->T(), 0.1);
  EXPECT_EQ(static_cast<CTE *>(lido->blc("c"))->val.v, 2.5);
  // Points keep ten significant digits.
  EXPECT_EQ(bloco("<PTOS><ADD u='0.1234567890123' y='-2e-12'/></PTOS>"),
            "<PTOS id=\"\" inp=\"u\" out=\"y\"><ADD u=\"0.123456789\" y=\"-2e-12\"/></PTOS>");
}

TEST(EscreveModelo, Envelope)
{
  // With nothing inside, the element closes itself, and the tag attribute appears only once a tag
  // has been set.
  MODEL vazio("V", nullptr);
  EXPECT_EQ(escrito(&vazio), "<MODEL id=\"V\" source=\"USERS\"/>");
  vazio.settag("DYN");
  EXPECT_EQ(escrito(&vazio), "<MODEL id=\"V\" source=\"USERS\" tag=\"DYN\"/>");
  // The output block without injection is not stored; a sub-model's tag is.
  std::unique_ptr<MODEL> m = modelo("<GANH id='g'/><MODEL id='N' tag='T'/>");
  // The OUTPUT block added here must leave no trace in the element, while the gain and the nested
  // model are written around it. The gain was given no K, which shows as an empty attribute and
  // not as 0.
  m->addblc(new oOTHERS("OUTPUT"), 1);
  EXPECT_EQ(escrito(m.get()),
            "<MODEL id=\"M\" source=\"USERS\"><GANH id=\"g\" inp=\"u\" out=\"y\" stt=\"0\" K=\"\"/>"
            "<MODEL id=\"N\" source=\"USERS\" tag=\"T\"/></MODEL>");
}

// The elements of the block families in their written order, with the Part's corner cases.
TEST(EscreveModelo, ElementosDosBlocos)
{
  struct Caso {
    // What is written is the block's state, not the text it was read from. An unsupported
    // comp='LT' comes back as GE, buffer='0' as 65536, port='USB' as empty, fix='1' as S, and a
    // curve given only the point t=2 also writes its initial point t=0, k=1.
    const char *lido, *escrito;
  } casos[] = {
      {"<SOMD id='s' out='s' stt='NO'><ADD>a</ADD><ADD sgnl='-'>b</ADD></SOMD>",
       "<SOMD id=\"s\" out=\"s\" stt=\"NO\"><ADD sgnl=\"+\">a</ADD><ADD sgnl=\"-\">b</ADD></SOMD>"},
      {"<MULT><ADD>a</ADD><ADD>b</ADD><ADD>c</ADD></MULT>",
       "<MULT id=\"\" out=\"y\" stt=\"0\"><ADD>a</ADD><ADD>b</ADD><ADD>c</ADD></MULT>"},
      {"<FCN exprs='2*a+b'><ADD>a</ADD><ADD>b</ADD></FCN>",
       "<FCN id=\"\" out=\"y\" exprs=\"2*a+b\" stt=\"0\"><ADD>a</ADD><ADD>b</ADD></FCN>"},
      {"<LAG out='Vf' stt='7' K='1' P='1' T='2'/>",
       "<LAG id=\"\" inp=\"u\" out=\"Vf\" stt=\"7\" K=\"1\" P=\"1\" T=\"2\"/>"},
      {"<WSHT out='w1' K='1' P='1' T='1'/>",
       "<WSHT id=\"\" inp=\"u\" out=\"w1\" stt=\"0\" K=\"1\" P=\"1\" T=\"1\"/>"},
      // Both constructed names of the two outputs are kept by an empty `out`.
      {"<WSHT K='1' P='1' T='1'/>", "<WSHT id=\"\" inp=\"u\" out=\"\" stt=\"0\" K=\"1\" P=\"1\" T=\"1\"/>"},
      {"<INTG lmin='-1'/>", "<INTG id=\"\" inp=\"u\" out=\"y\" stt=\"0\" K=\"\" lmin=\"-1\"/>"},
      {"<POLR><RE stt='NO'>x</RE><IM stt='3'/><MOD>m</MOD></POLR>",
       "<POLR id=\"\"><RE stt=\"NO\">x</RE><IM stt=\"3\">im</IM><MOD>m</MOD><ANG>ang</ANG></POLR>"},
      {"<LIMT lmin='-1'><LMAX>Vhi</LMAX></LIMT>",
       "<LIMT id=\"\" inp=\"u\" out=\"y\" lmin=\"-1\"><LMAX>Vhi</LMAX></LIMT>"},
      {"<LIMT/>", "<LIMT id=\"\" inp=\"u\" out=\"y\"><LMIN>Lmin</LMIN><LMAX>Lmax</LMAX></LIMT>"},
      // A limit given both ways keeps both.
      {"<DEAD umax='2'><UMAX>b</UMAX></DEAD>",
       "<DEAD id=\"\" inp=\"u\" out=\"y\" umax=\"2\"><UMIN>Umin</UMIN><UMAX>b</UMAX></DEAD>"},
      {"<SLCT comp='LT'/>",
       "<SLCT id=\"\" slct=\"slct\" sgn1=\"sgn1\" sgn2=\"sgn2\" out=\"y\" comp=\"GE\"/>"},
      {"<SLCT comp='NE' thrs='0.5'/>",
       "<SLCT id=\"\" slct=\"slct\" sgn1=\"sgn1\" sgn2=\"sgn2\" out=\"y\" comp=\"NE\" thrs=\"0.5\"/>"},
      {"<MAXM><ADD/><ADD>b</ADD></MAXM>", "<MAXM id=\"\" out=\"y\"><ADD/><ADD>b</ADD></MAXM>"},
      {"<OR op1='a' op2='b'/>", "<OR id=\"\" op1=\"a\" op2=\"b\" out=\"y\"/>"},
      {"<AND><ADD>a</ADD><ADD>b</ADD><ADD>c</ADD></AND>",
       "<AND id=\"\" out=\"y\"><ADD>a</ADD><ADD>b</ADD><ADD>c</ADD></AND>"},
      {"<OR op1='a'/>", "<OR id=\"\" out=\"y\"/>"},
      {"<FFLOP S='s'/>", "<FFLOP id=\"\" S=\"s\" R=\"R\" Q=\"Q\"/>"},
      {"<DELA/>",
       "<DELA id=\"\" inp=\"u\" out=\"y\" tipo=\"ADJ\" To=\"\" T=\"T\" set=\"set\" buffer=\"65536\"/>"},
      {"<DELA tipo='VAR' To='0.5' buffer='0'/>",
       "<DELA id=\"\" inp=\"u\" out=\"y\" tipo=\"VAR\" To=\"0.5\" T=\"T\" buffer=\"65536\"/>"},
      {"<CURV><ADD t='2' k='0.5'/></CURV>",
       "<CURV id=\"\" inp=\"u\" out=\"y\"><ADD t=\"0\" k=\"1\"/><ADD t=\"2\" k=\"0.5\"/></CURV>"},
      {"<CONS/>", "<CONS id=\"\" out=\"y\" value=\"\"/>"},
      {"<zINT ampl='VAR' K='1'/>",
       "<zINT id=\"\" inp=\"u\" out=\"y\" ampl=\"VAR\" K=\"1\" T=\"\" To=\"\" lmin=\"\" lmax=\"\"/>"},
      {"<TEMPRZ Tcno='1'/>", "<TEMPRZ id=\"\" inp1=\"u\" inp2=\"pickup\" out1=\"no\" out2=\"nc\" Tcno=\"1\" "
                             "Tono=\"\" Tcnc=\"\" Tonc=\"\"/>"},
      {"<INFO inp='st'><ADD stt='2'>alto [DEV]</ADD></INFO>",
       "<INFO id=\"\" inp=\"st\"><ADD stt=\"2\">alto [DEV]</ADD></INFO>"},
      {"<CINI vars='w' cis='1' fix='1'/>", "<CINI id=\"\" vars=\"w\" cis=\"1\" cfs=\"\" fix=\"S\"/>"},
      {"<ICOMM port='USB' addr='3'><ADD>a</ADD></ICOMM>",
       "<ICOMM id=\"\" port=\"\" addr=\"3\"><ADD>a</ADD></ICOMM>"},
      {"<OCOMM><ADD>c</ADD></OCOMM>", "<OCOMM id=\"\" port=\"\" addr=\"\"><ADD>c</ADD></OCOMM>"},
  };
  // An EXPECT inside the loop lets the remaining rows run after a mismatch, and the source element
  // identifies the row.
  for (const Caso &c : casos)
    EXPECT_EQ(bloco(c.lido), c.escrito) << c.lido;
}

// Built-in models carry the listed parameters (every one with force), expressions as such, and
// the states of their limited integrators; nothing else.
// Every built-in model writes its listed values and reads back with the same ones, also after
// they change. (Derived hidden values of a fresh built-in are computed only once a value is set,
// so whole models are not compared here.)
TEST(EscreveModelo, IdaEVoltaDosModelosInternos)
{
  // Checks one built-in model in its current state. The ASSERT inside leaves only this lambda, so
  // the loop below goes on to the next step even when the copy is null.
  auto confere = [](MODEL *m) {
    pugi::xml_document d;
    pugi::xml_node e = d.append_child("MODEL");
    writemodel(e, m, 0);
    std::string x = xml(e);
    // A result of 0 means the text starts this way: the model is written as a reference to its
    // built-in identifier, not as a full definition.
    EXPECT_EQ(x.find(std::string("<MODEL id=\"") + m->name() + "\" source=\"BUILT\""), 0u) << x;
    Mensagens msg;
    std::unique_ptr<MODEL> copia(readmodel(e));
    ASSERT_NE(copia, nullptr) << x;
    EXPECT_TRUE(msg.lista().empty()) << x;
    for (int k = 1; k <= m->maxparm(); ++k) {
      // Hidden parameters are not in the element when force is 0, so only the listed ones can be
      // expected to match.
      if (m->parm(k)->lista) {
        EXPECT_EQ(copia->parm(m->parm(k)->name())->val(), m->parm(k)->val())
            << m->parm(k)->name() << " " << x;
      }
    }
    // The copy must also write the same element, which covers expressions and order that the value
    // comparison does not see.
    EXPECT_EQ(escrito(copia.get()), x);
  };
  int n = 0;
  for (int i = 1; i <= nmodelosbuilt(); ++i) {
    MODELOBUILT *e = modelobuilt(i);
    // An identifier can be in the table without a creator; newmodel has nothing to build for it,
    // so it is passed over.
    if (!e->cria)
      continue;
    SCOPED_TRACE(e->id);
    std::unique_ptr<MODEL> m(newmodel(e->id));
    ASSERT_NE(m, nullptr);
    confere(m.get());
    // Moves the values away from their defaults, so that a copy which merely rebuilt the defaults
    // would fail: 2 becomes 3, and the added 0.5 makes 0 change as well. Parameters given by an
    // expression are left alone, because their value follows from others.
    for (int k = 1; k <= m->maxparm(); ++k)
      if (m->parm(k)->lista && !m->parm(k)->expr())
        m->setvalor(m->parm(k)->name(), m->parm(k)->val() * 1.25 + 0.5, nullptr);
    confere(m.get());
    ++n;
  }
  // Without this the test would pass having checked nothing; a skip makes the empty table visible.
  if (n == 0)
    GTEST_SKIP() << "no built-in model is built yet";
}

// Gives the test model the identifier it is registered under, so that the id written in the
// element leads back to this creator when it is read.
MODEL *criainterno(int modelo, int arg)
{
  MODEL *m = criateste(modelo, arg);
  m->setname("LT3ph#pi:seq");
  return m;
}

TEST(EscreveModelo, FormaInterna)
{
  // The registration must outlive both newmodel and the reading inside idaevolta, since each looks
  // the identifier up.
  ComBuilt c("LT3ph#pi:seq", criainterno);
  std::unique_ptr<MODEL> m(newmodel("LT3ph#pi:seq"));
  ASSERT_NE(m, nullptr);
  m->setvalor("R", 0.5, nullptr);
  // X evaluates to 2 with R at 0.5, but the element must carry R*4: a stored number would stop
  // following R.
  m->parm("X")->setexpr("R*4");
  m->settag("T");
  // Parameters go out as SET entries without type, unit or print flag, because the built-in
  // definition already supplies those.
  EXPECT_EQ(idaevolta(m.get()), "<MODEL id=\"LT3ph#pi:seq\" source=\"BUILT\" tag=\"T\">"
                                "<SET parm=\"modelo\" value=\"3\"/><SET parm=\"arg\" value=\"1\"/>"
                                "<SET parm=\"R\" value=\"0.5\"/><SET parm=\"X\" exprs=\"R*4\"/></MODEL>");
  // Hidden parameters only with force.
  m->parm("modelo")->lista = 0;
  m->parm("X")->lista = 0;
  EXPECT_EQ(escrito(m.get()), "<MODEL id=\"LT3ph#pi:seq\" source=\"BUILT\" tag=\"T\">"
                              "<SET parm=\"arg\" value=\"1\"/><SET parm=\"R\" value=\"0.5\"/></MODEL>");
  // With force the two hidden parameters return to their original places, so the order is that of
  // the model and not of visibility.
  EXPECT_EQ(escrito(m.get(), 1), "<MODEL id=\"LT3ph#pi:seq\" source=\"BUILT\" tag=\"T\">"
                                 "<SET parm=\"modelo\" value=\"3\"/><SET parm=\"arg\" value=\"1\"/>"
                                 "<SET parm=\"R\" value=\"0.5\"/><SET parm=\"X\" exprs=\"R*4\"/></MODEL>");
  // The state of the limited integrator has no parameter of its own. It is written as a SET under
  // the name of the block's output with the output's current value, here zs and 0.75, after the
  // real parameters.
  auto *z = new zINTEGRD("z", 1);
  m->addblc(z, 1);
  z->out(1)->setname("zs");
  z->out(1)->v = 0.75;
  EXPECT_EQ(escrito(m.get()), "<MODEL id=\"LT3ph#pi:seq\" source=\"BUILT\" tag=\"T\">"
                              "<SET parm=\"arg\" value=\"1\"/><SET parm=\"R\" value=\"0.5\"/>"
                              "<SET parm=\"zs\" value=\"0.75\"/></MODEL>");
  // A case model that shares a built-in identifier is written in full.
  MODEL proprio("LT3ph#pi:seq", nullptr);
  EXPECT_EQ(escrito(&proprio), "<MODEL id=\"LT3ph#pi:seq\" source=\"USERS\"/>");
}

// Lib gathers one example of each thing a reference may have to carry: listed, hidden and computed
// parameters, voltage terminals, external inputs, and sub-models embedded in place, nested, or
// taken from the library. It refers to Sub, which is defined only after it.
const char *biblioteca =
    "<LIB version='2'>"
    "<MODEL id='Lib'>"
    "<PARM id='K' type='PARAMETER' value='1'/>"
    "<PARM id='L' type='PARAMETER' value='9' print='N'/>"
    "<PARM id='X' type='PARAMETER' exprs='K*2'/>"
    "<TENS id='V' term='1'/><TENS id='V2' term='1'/><EXTR id='E' out='med'/><EXTR id='E2' out='m2'/>"
    "<SMODEL id='S' tag='t'><PARM id='p' type='PARAMETER' value='1'/>"
    "<PARM id='h' type='PARAMETER' value='1' print='N'/></SMODEL>"
    "<MODEL id='N'><PARM id='q' type='PARAMETER' value='2'/><INPT id='e'/></MODEL>"
    "<SMODEL id='Sub' source='LIBRY'/>"
    "</MODEL>"
    "<MODEL id='Sub'><INPT id='a'/><OUTP id='K2'/><GANH id='g' inp='a' out='K2'/></MODEL>"
    "</LIB>";

TEST(EscreveModelo, FormaDaBiblioteca)
{
  // Needs to stay in scope for the whole test: newmodel and each reading back look up Lib in it.
  Biblioteca b(biblioteca);
  std::unique_ptr<MODEL> m(newmodel("Lib"));
  ASSERT_NE(m, nullptr);
  // An unchanged reference still writes its listed values and its terminals. L and h are absent
  // because print='N' hides them, the nested model N appears as an SMODEL entry, and E and E2 give
  // no CNX since no device was set.
  EXPECT_EQ(idaevolta(m.get()),
            "<MODEL id=\"Lib\" source=\"LIBRY\"><SET parm=\"K\" value=\"1\"/>"
            "<SET parm=\"X\" exprs=\"K*2\"/>"
            "<SMODEL id=\"S\" source=\"LIBRY\" tag=\"t\"><SET parm=\"p\" value=\"1\"/></SMODEL>"
            "<SMODEL id=\"N\" source=\"LIBRY\"><SET parm=\"q\" value=\"2\"/></SMODEL>"
            "<SMODEL id=\"Sub\" source=\"LIBRY\"/>"
            "<TRM iblc=\"V\" term=\"1\"/><TRM iblc=\"V2\" term=\"1\"/></MODEL>");
  // What one use of the library model changes: values, terminals, sources, values inside its
  // sub-models, and a nested model of its own.
  m->setvalor("K", 3, nullptr);
  // Only V2 is changed, and V must still write 1, which shows that terminals are stored per block.
  // E and E2 form a similar pair for the device below.
  static_cast<::iTENS *>(m->blc("V2"))->setterm(2);
  static_cast<::iMODEL *>(m->blc("E"))->setnomedevice("MED1");
  static_cast<::iMODEL *>(m->blc("E"))->setvar("Ia");
  // Values inside a sub-model are set through the group, and they must land in that sub-model's
  // own SMODEL entry instead of among the outer SET lines.
  m->grp("S")->setvalor("p", 5, nullptr);
  m->grp("N")->setvalor("q", 7, nullptr);
  // (A reference's nested model keeps no tag of the element, so none is given here.)
  std::unique_ptr<MODEL> extra = modelo("<PARM id='w' type='PARAMETER' value='1'/>");
  // release() hands the model over: from here on it belongs to m, and freeing it through extra too
  // would delete it twice.
  m->addblc(extra.release(), 1);
  std::string x = idaevolta(m.get());
  // The order is fixed: values, sub-models, the added model, terminals, connections. The added
  // model is not part of the library definition, so it goes out whole as USERS, with its
  // parameter's type and unit. X keeps K*2 although K is now 3.
  EXPECT_EQ(x, "<MODEL id=\"Lib\" source=\"LIBRY\"><SET parm=\"K\" value=\"3\"/>"
               "<SET parm=\"X\" exprs=\"K*2\"/>"
               "<SMODEL id=\"S\" source=\"LIBRY\" tag=\"t\"><SET parm=\"p\" value=\"5\"/></SMODEL>"
               "<SMODEL id=\"N\" source=\"LIBRY\"><SET parm=\"q\" value=\"7\"/></SMODEL>"
               "<SMODEL id=\"Sub\" source=\"LIBRY\"/>"
               "<MODEL id=\"M\" source=\"USERS\"><PARM id=\"w\" type=\"PARAMETER\" value=\"1\" "
               "unids=\"\" print=\"S\"/></MODEL>"
               "<TRM iblc=\"V\" term=\"1\"/><TRM iblc=\"V2\" term=\"2\"/>"
               "<CNX iblc=\"E\" devc=\"MED1\" chn=\"Ia\"/></MODEL>");
  // Hidden values travel with force only, and force is not passed to the sub-models; a
  // parameter's expression always goes as an expression.
  m->setvalor("L", 4, nullptr);
  // L now holds 4 where the library says 9, yet the text is unchanged: being hidden counts more
  // than being different.
  EXPECT_EQ(escrito(m.get()), x);
  {
    // A bulk reader's scope takes the definition's names once: the same text every time.
    INDICEMODELOS indice;
    EXPECT_EQ(escrito(m.get()), x);
    EXPECT_EQ(escrito(m.get()), x);
  }
  // The same trip with force also proves that the reader accepts a SET for a hidden parameter and
  // stores it.
  std::string f = idaevolta(m.get(), 1);
  EXPECT_NE(f.find("<SET parm=\"L\" value=\"4\"/>"), std::string::npos) << f;
  EXPECT_EQ(f.find("<SET parm=\"h\""), std::string::npos) << f;
  EXPECT_EQ(f.find("<SET parm=\"X\" value="), std::string::npos) << f;

  // The form follows the source: a model of the case under a library identifier is written whole.
  std::unique_ptr<MODEL> proprio(new MODEL("Lib", nullptr));
  // A block that the library's Lib does not have; it would be lost if the writer chose the
  // reference form from the name alone.
  proprio->addblc(new GANHO("g"), 1);
  EXPECT_EQ(escrito(proprio.get()).find("<MODEL id=\"Lib\" source=\"USERS\"><GANH id=\"g\""), 0u);
  // A model nested in a library definition has no identifier of its own in the library.
  EXPECT_EQ(escrito(static_cast<MODEL *>(m->grp("N"))).find("<MODEL id=\"N\" source=\"USERS\">"), 0u);
}

// An embedded sub-model names each renamed port as its inside knows it, with the new name:
// defined in place, by the names its blocks are wired to; by reference, by the built names.
TEST(EscreveModelo, PortasRenomeadasDeSubModelos)
{
  // Port a is connected outside to the parameter a2 and s feeds the gain input s2, while b keeps
  // one name on both sides.
  std::unique_ptr<MODEL> s =
      modelo("<PARM id='a2' type='PARAMETER'/><GANH id='g' inp='s2' out='b'/>"
             "<SMODEL id='S'><INPT id='a' newid='a2'/><INPT id='b'/><OUTP id='s' newid='s2'/>"
             "<GANH id='h' inp='a' out='s'/></SMODEL>");
  // The renamed ports carry newid and b does not, so a port whose names agree stays short. The
  // inner gain is still written with a and s, the names its wiring uses.
  std::string x = idaevolta(s.get());
  EXPECT_NE(x.find("<SMODEL id=\"S\" source=\"USERS\"><INPT id=\"a\" newid=\"a2\"/><INPT id=\"b\"/>"
                   "<OUTP id=\"s\" newid=\"s2\"/><GANH id=\"h\""),
            std::string::npos)
      << x;

  Biblioteca b(biblioteca);
  // Sub has no port called naoha, so that entry renames nothing and is missing from the written
  // element. The other two are kept, although the ports now answer to x and K3.
  std::unique_ptr<MODEL> m = modelo("<PARM id='x' type='PARAMETER'/><GANH id='g' inp='K3' out='y'/>"
                                    "<SMODEL id='Sub' source='LIBRY' tag='s'><INPT id='a' newid='x'/>"
                                    "<OUTP id='naoha' newid='z'/><OUTP id='K2' newid='K3'/></SMODEL>");
  ASSERT_NE(m, nullptr);
  x = idaevolta(m.get());
  EXPECT_NE(x.find("<SMODEL id=\"Sub\" source=\"LIBRY\" tag=\"s\"><INPT id=\"a\" newid=\"x\"/>"
                   "<OUTP id=\"K2\" newid=\"K3\"/></SMODEL>"),
            std::string::npos)
      << x;
  // Under a bulk reader's scope, a port renamed again between two writings is named again.
  INDICEMODELOS indice;
  const std::string antes = escrito(m.get());
  // Renaming after the first writing checks that what the index holds is the built name, a, and
  // not the current one: the second text must say x2 with the same id.
  static_cast<MODEL *>(m->grp("Sub"))->grpinp(1)->setname("x2");
  const std::string depois = escrito(m.get());
  EXPECT_NE(antes.find("<INPT id=\"a\" newid=\"x\"/>"), std::string::npos) << antes;
  EXPECT_NE(depois.find("<INPT id=\"a\" newid=\"x2\"/>"), std::string::npos) << depois;
}

// The output and input blocks of the network, built as the device code builds them.
TEST(EscreveModelo, ElementosDeRede)
{
  // Writes a single block through a temporary model. The text reflects the block as it is at the
  // call, so names, devices and variables have to be set beforehand, and the pointer should not be
  // used afterwards.
  auto so = [](BLC *b) {
    MODEL m("M", nullptr);
    m.addblc(b, 1);
    pugi::xml_document d;
    pugi::xml_node e = d.append_child("MODEL");
    writemodel(e, &m, 0);
    return xml(e.first_child());
  };
  EXPECT_EQ(
      so(new oSHUNT("o", 2, 1, 1)),
      "<OSHT id=\"o\" itype=\"POTENCIA\" otype=\"CORRENTE\" mdl=\"1\"><SHT INJre=\"P\" INJim=\"Q\" G=\"G\" "
      "B=\"B\"/></OSHT>");
  // The constructor is given no flag and the element says N, whereas reading an OSER without
  // unilat gives flag 1. The attribute therefore has to be written, or the block would change on
  // the way back.
  std::string s = so(new oSERIE("o", 1, 2, 3));
  EXPECT_EQ(s.find("<OSER id=\"o\" itype=\"CORRENTE\" otype=\"POTENCIA\" unilat=\"N\" mdl=\"3\"><SERa "), 0u)
      << s;
  // Children in the order of the input positions they cover: the series matrix, then injection and
  // shunt rows of side 1, then those of side 2.
  const char *filhos[] = {"SERa",  "SERb", "SERc",  "INJ1",  "SHT1a", "SHT1b",
                          "SHT1c", "INJ2", "SHT2a", "SHT2b", "SHT2c"};
  pugi::xml_document d;
  // The three-phase element is long, so it is parsed again and checked by structure instead of
  // against one literal.
  ASSERT_TRUE(d.load_string(s.c_str()));
  int k = 0;
  for (pugi::xml_node c : d.first_child().children())
    EXPECT_STREQ(c.name(), filhos[k++]);
  // Without the count, an element that ended early would pass the loop above.
  EXPECT_EQ(k, 11);
  // The last attribute of the last child corresponds to input 66. The attribute is called Bcc
  // while the port is B2cc, because the child's name already tells the side.
  EXPECT_STREQ(d.first_child().child("SHT2c").last_attribute().name(), "Bcc");
  EXPECT_STREQ(d.first_child().child("SHT2c").last_attribute().value(), "B2cc");
  EXPECT_STREQ(d.first_child().child("INJ1").first_attribute().value(), "I1are");
  // The mutual block has no kind of injection, so its element carries otype but no itype.
  EXPECT_EQ(so(new oMUTUA("o", 1, 1)),
            "<OMUT id=\"o\" otype=\"CORRENTE\" mdl=\"1\"><SER G=\"Gmut\" B=\"Bmut\"/></OMUT>");
  // Renames the second input before writing; the close attribute must take the port's present
  // name, while inpt shows the default of the first.
  oLOGICO *l = new oLOGICO("o");
  l->inp(2)->setname("fecha");
  EXPECT_EQ(so(l), "<OLOG id=\"o\" inpt=\"open\" close=\"fecha\"/>");
  EXPECT_EQ(so(new oRELE("r")), "<OREL id=\"r\" trip=\"trip\" close=\"close\" tempz=\"tempz\"/>");
  // The numbers after the name are the form, the terminal and the representation: 2 gives POLAR,
  // and representation 1 writes just two outputs.
  EXPECT_EQ(so(new ::iTENS("v", 2, 1, 1)),
            "<TENS id=\"v\" type=\"POLAR\" term=\"1\" mdl=\"1\" out1=\"Vmod\" out2=\"Vang\"/>");
  EXPECT_EQ(
      so(new ::iTENS("v", 1, 2, 2)),
      "<TENS id=\"v\" type=\"RETANG\" term=\"2\" mdl=\"2\" out1=\"Vposre\" out2=\"Vposim\" out3=\"Vnegre\" "
      "out4=\"Vnegim\" out5=\"Vzerre\" out6=\"Vzerim\"/>");
  // A type other than those the element knows is left out instead of being written as it stands,
  // so the X does not reach the file; the S of the next line does.
  EXPECT_EQ(so(new iFREQ("f", 'X', 0)), "<FREQ id=\"f\" term=\"0\" out=\"f\"/>");
  EXPECT_EQ(so(new iFREQ("f", 'S', 2)), "<FREQ id=\"f\" type=\"S\" term=\"2\" out=\"f\"/>");
  EXPECT_EQ(so(new iCORR("c", 1)), "<CORR id=\"c\" term=\"0\" mdl=\"1\" out1=\"Ire\" out2=\"Iim\"/>");
  EXPECT_EQ(so(new iPOTE("p", 1)), "<POTE id=\"p\" term=\"0\" out1=\"P\" out2=\"Q\"/>");
  // While no device has been named there is no DEVC child. That matters on reading, where the mere
  // presence of a DEVC, even an empty one, switches the input on.
  EXPECT_EQ(so(new ::iMODEL("e", "Ia", 0)), "<EXTR id=\"e\" out=\"Ia\" key=\"key\"/>");
  ::iMODEL *e = new ::iMODEL("e", "Ia", 0);
  // The device and its variable are both set before writing. The element then has a DEVC child
  // with Ib as channel, while out keeps the constructor's Ia.
  e->setnomedevice("MED1");
  e->setvar("Ib");
  EXPECT_EQ(so(e), "<EXTR id=\"e\" out=\"Ia\" key=\"key\"><DEVC name=\"MED1\" chn=\"Ib\"/></EXTR>");
}

} // namespace
