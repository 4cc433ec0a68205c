#include "io/ioxml/iomodeldin.h"

#include "io/ioxml/iomodelblc.h"
#include "see/models/grpdin.h"
#include "utils/verifica.h"

#include <memory>
#include <string>

namespace
{

// A parameter attribute and its setter; `senaovazio`: the setter is called only for a text that
// is not empty (the limits of INTG keep their open values), otherwise always, the empty text
// giving 0.
struct PARAMETRO {
  const char *atrib;
  double (*set)(BLCDIN *, const char *);
  bool senaovazio;
};

struct DINAMICO {
  const char *tag;
  BLCDIN *(*cria)(const char *id);
  int estado;          // the output whose state variable `stt` numbers
  const char *prefixo; // output 2 is named this followed by `out`; null without a second output
  PARAMETRO parms[4];  // in the order they are set; a null attribute ends the list
};

#define VZ_SET(CLS, F) [](BLCDIN *b, const char *t) { return static_cast<CLS *>(b)->F(t); }

// Every numeric constructor argument is 1.
const DINAMICO dinamicos[] = {
    {"INTG",
     [](const char *id) -> BLCDIN * { return new INTEGRD(id, 1.0); },
     1,
     nullptr,
     {{"K", VZ_SET(INTEGRD, setk), false},
      {"lmin", VZ_SET(INTEGRD, setlmin), true},
      {"lmax", VZ_SET(INTEGRD, setlmax), true}}},
    {"DERV",
     [](const char *id) -> BLCDIN * { return new DERIVD(id, 1.0); },
     1,
     nullptr,
     {{"K", VZ_SET(DERIVD, setk), false}}},
    {"LAG",
     [](const char *id) -> BLCDIN * { return new LAG(id, 1.0, 1.0, 1.0); },
     1,
     nullptr,
     {{"K", VZ_SET(LAG, setk), false}, {"P", VZ_SET(LAG, setp), false}, {"T", VZ_SET(LAG, sett), false}}},
    {"WSHT",
     [](const char *id) -> BLCDIN * { return new WASHOUT(id, 1.0, 1.0, 1.0); },
     2,
     "z",
     {{"K", VZ_SET(WASHOUT, setk), false},
      {"P", VZ_SET(WASHOUT, setp), false},
      {"T", VZ_SET(WASHOUT, sett), false}}},
    {"LDLG",
     [](const char *id) -> BLCDIN * { return new LEADLAG(id, 1.0, 1.0, 1.0, 1.0); },
     2,
     "z",
     {{"P1", VZ_SET(LEADLAG, setp1), false},
      {"T1", VZ_SET(LEADLAG, sett1), false},
      {"P2", VZ_SET(LEADLAG, setp2), false},
      {"T2", VZ_SET(LEADLAG, sett2), false}}},
    {"BLC2",
     [](const char *id) -> BLCDIN * { return new BLC2ORD(id, 1.0, 1.0, 1.0, 1.0); },
     1,
     "x",
     {{"K", VZ_SET(BLC2ORD, setk), false},
      {"A", VZ_SET(BLC2ORD, seta), false},
      {"B", VZ_SET(BLC2ORD, setb), false},
      {"C", VZ_SET(BLC2ORD, setc), false}}},
};

#undef VZ_SET

} // namespace

void ledin(pugi::xml_node elem, MODEL *m)
{
  const DINAMICO *d = linhatag(dinamicos, elem);
  std::unique_ptr<BLCDIN> b(d->cria(atrib(elem, "id")));
  const char *out = atrib(elem, "out");
  if (*out) {
    b->out(1)->setname(out);
    if (d->prefixo)
      b->out(2)->setname((std::string(d->prefixo) + out).c_str());
  }
  // The block is not in a model yet: the order only decides where the model will list it.
  int ordem;
  if (ordemstt(atrib(elem, "stt"), &ordem)) {
    VAROUT *v = b->out(d->estado);
    VERIFICA(v->e(TV_DIF));
    static_cast<VARMDL *>(v)->setordem(ordem, 1);
  }
  renomeia(b->inp(1), atrib(elem, "inp"));
  // Zero divisors are refused by the setters, which name the block and, now, its model.
  BLCDIN *p = junta(m, b);
  for (const PARAMETRO &x : d->parms) {
    if (!x.atrib)
      break;
    const char *t = atrib(elem, x.atrib);
    if (!x.senaovazio || *t)
      x.set(p, t);
  }
}
