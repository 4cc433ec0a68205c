#include "io/ioxml/iomodelwblc.h"

#include "io/ioxml/iomodelw.h"
#include "see/models/grpdin.h"
#include "see/models/grpmath.h"
#include "see/models/grpnlin.h"
#include "see/models/grpesp.h"
#include "utils/verifica.h"

#include <cstring>
#include <string>

namespace
{

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

// The row of the element's tag; the element table sends a writer only the tags it writes.
template <class T, int N> const T *linha(const T (&tabela)[N], pugi::xml_node elem)
{
  for (const T &t : tabela)
    if (igual(t.tag, elem.name()))
      return &t;
  VERIFICA(!"element sent to a writer that does not write it");
  return nullptr;
}

template <class B> B *como(BLC *b)
{
  B *p = dynamic_cast<B *>(b);
  VERIFICA(p);
  return p;
}

// One `ADD` child per input, its text the input's name.
void listaentradas(pugi::xml_node elem, BLC *b)
{
  for (int i = 1; i <= b->ninp(); ++i)
    escrevefilho(elem, "ADD", b->inp(i)->name());
}

void escreveexpr(pugi::xml_node e, const char *nome, const PARNLIN &p)
{
  escreveparm(e, nome, p.texto(), p.v);
}

// Attributes naming inputs 1 and 2 and the parameter written after `stt` (null: none).
struct FUNCAO {
  const char *tag;
  const char *inp[2];
  const char *parm;
};

const FUNCAO funcoes[] = {
    {"DIVS", {"num", "den"}, nullptr},  {"GANH", {"inp"}, "K"},           {"NEGV", {"inp"}, nullptr},
    {"ABSL", {"inp"}, nullptr},         {"INVS", {"inp"}, nullptr},       {"SQR", {"inp"}, nullptr},
    {"SQRT", {"inp"}, nullptr},         {"MOD", {"in1", "in2"}, nullptr}, {"MOD2", {"in1", "in2"}, nullptr},
    {"SENO", {"inp"}, nullptr},         {"COSS", {"inp"}, nullptr},       {"TANG", {"inp"}, nullptr},
    {"ASEN", {"inp"}, nullptr},         {"ACOS", {"inp"}, nullptr},       {"ATAN", {"inp"}, nullptr},
    {"ATAN2", {"num", "den"}, nullptr}, {"EXPN", {"inp"}, nullptr},       {"POW", {"bas", "exp"}, nullptr},
    {"LOGT", {"inp"}, nullptr},         {"SIGM", {"inp"}, "T"},
};

// Child tags of the outputs and inputs, in port order; lists end at the first null.
struct PORTAS {
  const char *tag;
  const char *saidas[7];
  const char *entradas[7];
};

#define VZ_FASES "ARE", "AIM", "BRE", "BIM", "CRE", "CIM"
#define VZ_SEQS "POSRE", "POSIM", "NEGRE", "NEGIM", "ZERRE", "ZERIM"

const PORTAS portas[] = {
    {"DQ-C", {"RE", "IM"}, {"D", "Q", "DELT"}},
    {"C-DQ", {"D", "Q"}, {"RE", "IM", "DELT"}},
    {"CMUL", {"RE", "IM"}, {"A_RE", "A_IM", "B_RE", "B_IM"}},
    {"CDIV", {"RE", "IM"}, {"A_RE", "A_IM", "B_RE", "B_IM"}},
    {"POLR", {"RE", "IM"}, {"MOD", "ANG"}},
    {"RETP", {"MOD", "ANG"}, {"RE", "IM"}},
    {"FASS", {VZ_SEQS}, {VZ_FASES}},
    {"SEQF", {VZ_FASES}, {VZ_SEQS}},
};

#undef VZ_FASES
#undef VZ_SEQS

typedef const PARDIN *(*PARDINDE)(BLCDIN *);

// The output whose order `stt` gives, the prefix that names output 2 after `out` on reading, and
// the parameters in written order (`opcional`: written only with an expression text).
struct DINAMICO {
  const char *tag;
  int estado;
  const char *prefixo;
  struct {
    const char *atrib;
    PARDINDE par;
    bool opcional;
  } parms[4];
};

#define VZ_PAR(CLS, M) [](BLCDIN *b) -> const PARDIN * { return &static_cast<CLS *>(b)->M; }

const DINAMICO dinamicos[] = {
    {"INTG",
     1,
     nullptr,
     {{"K", VZ_PAR(INTEGRD, K), false},
      {"lmin", VZ_PAR(INTEGRD, Lmin), true},
      {"lmax", VZ_PAR(INTEGRD, Lmax), true}}},
    {"DERV", 1, nullptr, {{"K", VZ_PAR(DERIVD, K), false}}},
    {"LAG",
     1,
     nullptr,
     {{"K", VZ_PAR(LAG, K), false}, {"P", VZ_PAR(LAG, P), false}, {"T", VZ_PAR(LAG, T), false}}},
    {"WSHT",
     2,
     "z",
     {{"K", VZ_PAR(WASHOUT, K), false}, {"P", VZ_PAR(WASHOUT, P), false}, {"T", VZ_PAR(WASHOUT, T), false}}},
    {"LDLG",
     2,
     "z",
     {{"P1", VZ_PAR(LEADLAG, P1), false},
      {"T1", VZ_PAR(LEADLAG, T1), false},
      {"P2", VZ_PAR(LEADLAG, P2), false},
      {"T2", VZ_PAR(LEADLAG, T2), false}}},
    {"BLC2",
     1,
     "x",
     {{"K", VZ_PAR(BLC2ORD, K), false},
      {"A", VZ_PAR(BLC2ORD, A), false},
      {"B", VZ_PAR(BLC2ORD, B), false},
      {"C", VZ_PAR(BLC2ORD, C), false}}},
};

#undef VZ_PAR

// `out` of a block whose second output the reader names as the prefix followed by `out`. The
// empty text keeps both constructed names ("y" and the bare prefix), which no `out` gives back.
std::string saidaprefixada(BLC *b, const char *prefixo)
{
  std::string n1 = b->out(1)->name(), n2 = b->out(2)->name();
  if (n2 != prefixo + n1 && n1 == "y" && n2 == prefixo)
    return "";
  return n1;
}

// Limits of LIMT and DEAD: attribute of the expression, child naming the limit's input, and the
// input's constructed name.
struct LIMITE {
  const char *classe;
  const char *atrib[2];
  const char *filho[2];
  const char *padrao[2];
};

const LIMITE limites[] = {
    {"LIMIT", {"lmin", "lmax"}, {"LMIN", "LMAX"}, {"Lmin", "Lmax"}},
    {"DEADBAND", {"umin", "umax"}, {"UMIN", "UMAX"}, {"Umin", "Umax"}},
};

// Attributes naming inputs 1 and 2 and output 1; `porta`: a gate, whose inputs are `ADD`
// children unless it has exactly two named ones.
struct LOGICO {
  const char *tag;
  const char *ent1, *ent2, *saida;
  bool porta;
};

const LOGICO logicos[] = {
    {"EQ", "op1", "op2", "out", false}, {"NE", "op1", "op2", "out", false},
    {"GT", "op1", "op2", "out", false}, {"GE", "op1", "op2", "out", false},
    {"LT", "op1", "op2", "out", false}, {"LE", "op1", "op2", "out", false},
    {"OR", "op1", "op2", "out", true},  {"AND", "op1", "op2", "out", true},
    {"XOR", "op1", "op2", "out", true}, {"NOT", "inp", nullptr, "out", false},
    {"FFLOP", "S", "R", "Q", false},
};

typedef const PARNLIN *(*PARNLINDE)(BLC *);

// Ports named by attributes (inputs 1 and 2, outputs 1 and 2, written in that order; null: not
// named) and the parameters in written order. `ampl`: the limited integrator's kind.
struct TEMPORAL {
  const char *tag;
  const char *entradas[2];
  const char *saidas[2];
  struct {
    const char *atrib;
    PARNLINDE par;
  } parms[5];
  bool ampl;
};

#define VZ_PAR(CLS, M) [](BLC *b) -> const PARNLIN * { return &static_cast<CLS *>(b)->M; }

const TEMPORAL temporais[] = {
    {"zINT",
     {"inp"},
     {"out"},
     {{"K", VZ_PAR(zINTEGRD, K)},
      {"T", VZ_PAR(zINTEGRD, T)},
      {"To", VZ_PAR(zINTEGRD, To)},
      {"lmin", VZ_PAR(zINTEGRD, Lmin)},
      {"lmax", VZ_PAR(zINTEGRD, Lmax)}},
     true},
    {"SHOLD", {"inp", "sample"}, {"out"}, {}, false},
    {"THOLD", {"inp", "track"}, {"out"}, {}, false},
    {"CONS", {}, {"out"}, {{"value", VZ_PAR(CTE, val)}}, false},
    {"TEMPO", {}, {"out"}, {}, false},
    {"TEMPRZ",
     {"inp1", "inp2"},
     {"out1", "out2"},
     {{"Tcno", VZ_PAR(TEMPRZ, Tcno)},
      {"Tono", VZ_PAR(TEMPRZ, Tono)},
      {"Tcnc", VZ_PAR(TEMPRZ, Tcnc)},
      {"Tonc", VZ_PAR(TEMPRZ, Tonc)}},
     false},
    {"DISC", {"inp"}, {"out1", "out2"}, {}, false},
    {"THER", {"inp1", "inp2"}, {"out1", "out2"}, {}, false},
    {"DERIV2", {"inp"}, {"out"}, {{"K", VZ_PAR(DERIV2, K)}}, false},
};

#undef VZ_PAR

} // namespace

void escrevefuncao(pugi::xml_node elem, BLC *b)
{
  const FUNCAO *f = linha(funcoes, elem);
  for (int i = 0; i < 2 && f->inp[i]; ++i)
    escrevenome(elem, f->inp[i], b->inp(i + 1));
  escrevenome(elem, "out", b->out(1));
  escrevestt(elem, b->out(1));
  if (f->parm)
    escreveparm(elem, f->parm, b->exprparm(1), b->valparm(1));
}

void escrevesomd(pugi::xml_node elem, BLC *b)
{
  SOMAD *s = como<SOMAD>(b);
  escrevenome(elem, "out", s->out(1));
  escrevestt(elem, s->out(1));
  for (int i = 1; i <= s->ninp(); ++i)
    escreveatrib(escrevefilho(elem, "ADD", s->inp(i)->name()), "sgnl", s->sinal(i) > 0 ? "+" : "-");
}

void escrevemult(pugi::xml_node elem, BLC *b)
{
  escrevenome(elem, "out", b->out(1));
  escrevestt(elem, b->out(1));
  listaentradas(elem, b);
}

void escrevefcn(pugi::xml_node elem, BLC *b)
{
  FCN *f = como<FCN>(b);
  escrevenome(elem, "out", f->out(1));
  escreveatrib(elem, "exprs", f->expr());
  escrevestt(elem, f->out(1));
  listaentradas(elem, f);
}

void escreveportas(pugi::xml_node elem, BLC *b)
{
  const PORTAS *t = linha(portas, elem);
  for (int i = 0; t->saidas[i]; ++i) {
    pugi::xml_node c = escrevefilho(elem, t->saidas[i], b->out(i + 1)->name());
    escrevestt(c, b->out(i + 1));
  }
  for (int i = 0; t->entradas[i]; ++i)
    escrevefilho(elem, t->entradas[i], b->inp(i + 1)->name());
}

void escrevedin(pugi::xml_node elem, BLC *b)
{
  const DINAMICO *d = linha(dinamicos, elem);
  BLCDIN *p = como<BLCDIN>(b);
  escrevenome(elem, "inp", p->inp(1));
  escreveatrib(elem, "out", d->prefixo ? saidaprefixada(p, d->prefixo) : std::string(p->out(1)->name()));
  escrevestt(elem, p->out(d->estado));
  for (const auto &x : d->parms) {
    if (!x.atrib)
      break;
    const PARDIN *par = x.par(p);
    if (!x.opcional || par->texto())
      escreveparm(elem, x.atrib, par->texto(), par->v);
  }
}

void escrevelimite(pugi::xml_node elem, BLC *b)
{
  const LIMITE *l = nullptr;
  for (const LIMITE &x : limites)
    if (igual(x.classe, b->classe()))
      l = &x;
  VERIFICA(l);
  escrevenome(elem, "inp", b->inp(1));
  escrevenome(elem, "out", b->out(1));
  // A limit is an expression, a signal, or both (the signal, when connected, wins); an input that
  // keeps its constructed name needs no child, since wiring by name finds it again.
  for (int i = 0; i < 2; ++i) {
    const char *expr = b->exprparm(i + 1);
    if (expr)
      escreveatrib(elem, l->atrib[i], expr);
    const char *sinal = b->inp(i + 2)->name();
    if (!expr || !igual(sinal, l->padrao[i]))
      escrevefilho(elem, l->filho[i], sinal);
  }
}

void escreveselect(pugi::xml_node elem, BLC *b)
{
  SELECT *s = como<SELECT>(b);
  escrevenome(elem, "slct", s->inp(1));
  escrevenome(elem, "sgn1", s->inp(2));
  escrevenome(elem, "sgn2", s->inp(3));
  escrevenome(elem, "out", s->out(1));
  static const char *const comparacoes[] = {"GE", "GT", "NE"};
  if (s->compara >= 0 && s->compara <= 2)
    escreveatrib(elem, "comp", comparacoes[s->compara]);
  if (s->threshold.texto())
    escreveatrib(elem, "thrs", s->threshold.texto());
}

void escreveextremo(pugi::xml_node elem, BLC *b)
{
  escrevenome(elem, "out", b->out(1));
  listaentradas(elem, b);
}

void escrevelogico(pugi::xml_node elem, BLC *b)
{
  const LOGICO *l = linha(logicos, elem);
  // The reader names two inputs by attributes only when both names are given; two inputs of
  // which one has the empty name are listed like any other number of inputs.
  bool lista = l->porta && !(b->ninp() == 2 && *b->inp(1)->name() && *b->inp(2)->name());
  if (!lista) {
    escrevenome(elem, l->ent1, b->inp(1));
    if (l->ent2)
      escrevenome(elem, l->ent2, b->inp(2));
  }
  escrevenome(elem, l->saida, b->out(1));
  if (lista)
    listaentradas(elem, b);
}

void escrevedelay(pugi::xml_node elem, BLC *b)
{
  DELAY *d = como<DELAY>(b);
  escrevenome(elem, "inp", d->inp(1));
  escrevenome(elem, "out", d->out(1));
  static const char *const tipos[] = {"ADJ", "VAR", "TRN"};
  if (d->_tipo >= DELAY_ADJ && d->_tipo <= DELAY_TRN)
    escreveatrib(elem, "tipo", tipos[d->_tipo]);
  escreveexpr(elem, "To", d->T);
  escrevenome(elem, "T", d->inp(2));
  if (d->_tipo == DELAY_ADJ)
    escrevenome(elem, "set", d->inp(3));
  escreveatrib(elem, "buffer", textoint(d->buffer));
}

void escrevestep(pugi::xml_node elem, BLC *b)
{
  STEP *s = como<STEP>(b);
  escrevenome(elem, "inp", s->inp(1));
  escrevenome(elem, "out", s->out(1));
  escreveexpr(elem, "K", s->K);
  escreveexpr(elem, "T", s->T);
}

void escrevepontos(pugi::xml_node elem, BLC *b)
{
  escrevenome(elem, "inp", b->inp(1));
  escrevenome(elem, "out", b->out(1));
  if (CURV *c = dynamic_cast<CURV *>(b)) {
    for (int i = 1; i <= c->npontos(); ++i) {
      pugi::xml_node a = elem.append_child("ADD");
      escreveatrib(a, "t", textoponto(c->xponto(i)));
      escreveatrib(a, "k", textoponto(c->yponto(i)));
    }
    return;
  }
  PTOS *p = como<PTOS>(b);
  for (int i = 1; i <= p->npontos(); ++i) {
    pugi::xml_node a = elem.append_child("ADD");
    escreveatrib(a, "u", textoponto(p->xponto(i)));
    escreveatrib(a, "y", textoponto(p->yponto(i)));
  }
}

void escrevetempo(pugi::xml_node elem, BLC *b)
{
  const TEMPORAL *t = linha(temporais, elem);
  for (int i = 0; i < 2; ++i)
    if (t->entradas[i])
      escrevenome(elem, t->entradas[i], b->inp(i + 1));
  for (int i = 0; i < 2; ++i)
    if (t->saidas[i])
      escrevenome(elem, t->saidas[i], b->out(i + 1));
  if (t->ampl) {
    int tipo = como<zINTEGRD>(b)->tipo;
    if (tipo == 1 || tipo == 2)
      escreveatrib(elem, "ampl", tipo == 1 ? "CTE" : "VAR");
  }
  for (const auto &x : t->parms)
    if (x.atrib)
      escreveexpr(elem, x.atrib, *x.par(b));
}

void escreveinfo(pugi::xml_node elem, BLC *b)
{
  INFO *i = como<INFO>(b);
  escrevenome(elem, "inp", i->inp(1));
  if (i->expron())
    escreveatrib(elem, "on", i->expron());
  for (int k = 1; k <= i->nmsgs(); ++k)
    escreveatrib(escrevefilho(elem, "ADD", i->textomsg(k)), "stt", textoint(i->valormsg(k)));
}

void escrevecini(pugi::xml_node elem, BLC *b)
{
  CINI *c = como<CINI>(b);
  escreveatrib(elem, "vars", c->nomealvo());
  escreveatrib(elem, "cis", c->exprini());
  escreveatrib(elem, "cfs", c->exprpos());
  if (c->fixa)
    escreveatrib(elem, "fix", "S");
}

void escrevecomm(pugi::xml_node elem, BLC *b)
{
  BLCPORTA *p = como<BLCPORTA>(b);
  escreveatrib(elem, "port", p->porta() ? p->porta()->nome() : "");
  if (p->expr())
    escreveatrib(elem, "addr", p->expr());
  else
    escreveatrib(elem, "addr", textoint(p->endereco()));
  if (dynamic_cast<INPP *>(p)) {
    for (int i = 1; i <= p->nout(); ++i)
      escrevefilho(elem, "ADD", p->out(i)->name());
  } else {
    listaentradas(elem, p);
  }
}
