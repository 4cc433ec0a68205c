#include "io/ioxml/iomodelmath.h"

#include "io/ioxml/iomodelblc.h"
#include "see/models/grpmath.h"

#include <memory>

namespace
{

BLC *criasigmd(const char *id)
{
  return new SIGMD(id, 0.1);
}

double setk(BLC *b, const char *t)
{
  return static_cast<GANHO *>(b)->setk(t);
}

double sett(BLC *b, const char *t)
{
  return static_cast<SIGMD *>(b)->sett(t);
}

// The block parameter an attribute sets once the block is in the model (always, the empty text
// giving 0). `divisor` names the parameter when the block divides by it, so that 0 is refused.
struct PARAMETRO {
  const char *atrib;
  double (*set)(BLC *, const char *);
  const char *divisor;
};

struct FUNCAO {
  const char *tag;
  CRIABLC cria;
  const char *inp[2]; // attributes naming inputs 1 and 2
  PARAMETRO parm;
};

// clang-format off
const FUNCAO funcoes[] = {
    {"DIVS",  cria<DIVS>,  {"num", "den"}, {}},
    {"GANH",  cria<GANHO>, {"inp"},        {"K", setk, nullptr}},
    {"NEGV",  cria<MENOS>, {"inp"},        {}},
    {"ABSL",  cria<ABS>,   {"inp"},        {}},
    {"INVS",  cria<INVRS>, {"inp"},        {}},
    {"SQR",   cria<SQR>,   {"inp"},        {}},
    {"SQRT",  cria<SQRT>,  {"inp"},        {}},
    {"MOD",   cria<MOD>,   {"in1", "in2"}, {}},
    {"MOD2",  cria<MOD2>,  {"in1", "in2"}, {}},
    {"SENO",  cria<SIN>,   {"inp"},        {}},
    {"COSS",  cria<COS>,   {"inp"},        {}},
    {"TANG",  cria<TAN>,   {"inp"},        {}},
    {"ASEN",  cria<ASIN>,  {"inp"},        {}},
    {"ACOS",  cria<ACOS>,  {"inp"},        {}},
    {"ATAN",  cria<ATAN>,  {"inp"},        {}},
    {"ATAN2", cria<ATAN2>, {"num", "den"}, {}},
    {"EXPN",  cria<EXP>,   {"inp"},        {}},
    {"POW",   cria<POW>,   {"bas", "exp"}, {}},
    {"LOGT",  cria<LOG>,   {"inp"},        {}},
    {"SIGM",  criasigmd,   {"inp"},        {"T", sett, "T = 0"}},
};
// clang-format on

// Ports named by child elements: one element per port, its text the port's name; an output's
// element also carries `stt`. Lists end at the first null.
struct PORTAS {
  const char *tag;
  CRIABLC cria;
  const char *saidas[7];
  const char *entradas[7];
};

#define VZ_FASES "ARE", "AIM", "BRE", "BIM", "CRE", "CIM"
#define VZ_SEQS "POSRE", "POSIM", "NEGRE", "NEGIM", "ZERRE", "ZERIM"

const PORTAS portas[] = {
    {"DQ-C", cria<DQ2CMPLX>, {"RE", "IM"}, {"D", "Q", "DELT"}},
    {"C-DQ", cria<CMPLX2DQ>, {"D", "Q"}, {"RE", "IM", "DELT"}},
    {"CMUL", cria<CMULT>, {"RE", "IM"}, {"A_RE", "A_IM", "B_RE", "B_IM"}},
    {"CDIV", cria<CDIVS>, {"RE", "IM"}, {"A_RE", "A_IM", "B_RE", "B_IM"}},
    {"POLR", cria<POL2RET>, {"RE", "IM"}, {"MOD", "ANG"}},
    {"RETP", cria<RET2POL>, {"MOD", "ANG"}, {"RE", "IM"}},
    {"FASS", cria<FAS2SEQ>, {VZ_SEQS}, {VZ_FASES}},
    {"SEQF", cria<SEQ2FAS>, {VZ_FASES}, {VZ_SEQS}},
};

#undef VZ_FASES
#undef VZ_SEQS

} // namespace

void lefuncao(pugi::xml_node elem, MODEL *m)
{
  const FUNCAO *f = linhatag(funcoes, elem);
  std::unique_ptr<BLC> b(f->cria(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  aplicastt(b.get(), 1, atrib(elem, "stt"));
  for (int i = 0; i < 2 && f->inp[i]; ++i)
    renomeia(b->inp(i + 1), atrib(elem, f->inp[i]));
  BLC *p = junta(m, b);
  if (f->parm.atrib) {
    double v = f->parm.set(p, atrib(elem, f->parm.atrib));
    if (f->parm.divisor && v == 0.0)
      divisornulo(p, f->parm.divisor);
  }
}

void lesomd(pugi::xml_node elem, MODEL *m)
{
  std::unique_ptr<SOMAD> b(new SOMAD(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  aplicastt(b.get(), 1, atrib(elem, "stt"));
  lelista(elem, b.get(), [&](const char *nome, pugi::xml_node c) { b->addinp(nome, atrib(c, "sgnl")); });
  // The first child's sign counts even when its text leaves the input's name.
  if (pugi::xml_node c = elem.first_child())
    b->sinal(1, atrib(c, "sgnl"));
  junta(m, b);
}

void lemult(pugi::xml_node elem, MODEL *m)
{
  std::unique_ptr<MULT> b(new MULT(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  aplicastt(b.get(), 1, atrib(elem, "stt"));
  // No sign is read: a multiplier read from a file never divides.
  lelista(elem, b.get(), [&](const char *nome, pugi::xml_node) { b->addinp(nome); });
  junta(m, b);
}

void lefcn(pugi::xml_node elem, MODEL *m)
{
  // The expression is kept as text and evaluated only when the block computes, so it may name
  // parameters read after it.
  std::unique_ptr<FCN> b(new FCN(atrib(elem, "id"), atrib(elem, "exprs")));
  renomeia(b->out(1), atrib(elem, "out"));
  aplicastt(b.get(), 1, atrib(elem, "stt"));
  lelista(elem, b.get(), [&](const char *nome, pugi::xml_node) { b->addinp(nome); });
  junta(m, b);
}

void leportas(pugi::xml_node elem, MODEL *m)
{
  const PORTAS *t = linhatag(portas, elem);
  std::unique_ptr<BLC> b(t->cria(atrib(elem, "id")));
  // Without any child every output stays plain; with one, a missing output element asks for an
  // unknown like a missing `stt`.
  if (elem.first_child()) {
    for (int i = 0; t->saidas[i]; ++i) {
      pugi::xml_node c = elem.child(t->saidas[i]);
      renomeia(b->out(i + 1), textofilho(c));
      // The unknown takes the output's place, so later elements still find their own output.
      aplicastt(b.get(), i + 1, atrib(c, "stt"));
    }
    for (int i = 0; t->entradas[i]; ++i)
      renomeia(b->inp(i + 1), textofilho(elem.child(t->entradas[i])));
  }
  junta(m, b);
}
