#include "io/ioxml/iomodelnlin.h"

#include "io/ioxml/iomodel.h"
#include "io/ioxml/iomodelblc.h"
#include "see/models/grpnlin.h"
#include "utils/global.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

typedef double (*SETTER)(BLC *, const char *);

#define VZ_SET(CLS, F) [](BLC *b, const char *t) { return static_cast<CLS *>(b)->F(t); }

// A limit given as a value (attribute, expression) and as a signal (child element naming the
// limit's input).
struct LIMITE {
  const char *tag;
  CRIABLC cria;
  const char *atrmin, *atrmax;
  const char *filhomin, *filhomax;
  SETTER setmin, setmax;
};

const LIMITE limites[] = {
    {"LIMT", cria<LIMIT>, "lmin", "lmax", "LMIN", "LMAX", VZ_SET(LIMIT, setlmin), VZ_SET(LIMIT, setlmax)},
    {"DEAD", cria<DEADBAND>, "umin", "umax", "UMIN", "UMAX", VZ_SET(DEADBAND, setumin),
     VZ_SET(DEADBAND, setumax)},
};

struct EXTREMO {
  const char *tag;
  CRIABLC cria;
};

const EXTREMO extremos[] = {
    {"MAXM", cria<MAX>},
    {"MINM", cria<MIN>},
};

// Comparison codes of the selector; any other text keeps the constructor's "GE".
const struct {
  const char *texto;
  int codigo;
} comparacoes[] = {{"GE", 0}, {"GT", 1}, {"NE", 2}};

// Attributes naming output 1 and inputs 1 and 2 (null: no such input). `porta`: a gate, whose
// inputs come from `ADD` children unless both input attributes are given.
struct LOGICO {
  const char *tag;
  CRIABLC cria;
  const char *saida, *ent1, *ent2;
  bool porta;
};

const LOGICO logicos[] = {
    {"EQ", cria<EQUAL>, "out", "op1", "op2", false},   {"NE", cria<NEQUAL>, "out", "op1", "op2", false},
    {"GT", cria<GREATER>, "out", "op1", "op2", false}, {"GE", cria<GREATEREQ>, "out", "op1", "op2", false},
    {"LT", cria<LESS>, "out", "op1", "op2", false},    {"LE", cria<LESSEQ>, "out", "op1", "op2", false},
    {"OR", cria<OR>, "out", "op1", "op2", true},       {"AND", cria<AND>, "out", "op1", "op2", true},
    {"XOR", cria<XOR>, "out", "op1", "op2", true},     {"NOT", cria<NOT>, "out", "inp", nullptr, false},
    {"FFLOP", cria<FFLOP>, "Q", "S", "R", false},
};

// Attributes of the two coordinates of a point and the operation that stores or drops it.
struct PONTOS {
  const char *tag;
  CRIABLC cria;
  const char *x, *y;
  void (*addpto)(BLC *, double, double);
};

const PONTOS pontos[] = {
    {"CURV", cria<CURV>, "t", "k", [](BLC *b, double x, double y) { static_cast<CURV *>(b)->addpto(x, y); }},
    {"PTOS", cria<PTOS>, "u", "y", [](BLC *b, double x, double y) { static_cast<PTOS *>(b)->addpto(x, y); }},
};

// Ports named by attributes (outputs 1 and 2, inputs 1 and 2; null: not named by the element) and
// the parameters, every one set after the block joined the model. `ampl`: the limited
// integrator's kind from the first character of `ampl`.
struct TEMPORAL {
  const char *tag;
  CRIABLC cria;
  const char *saidas[2];
  const char *entradas[2];
  struct {
    const char *atrib;
    SETTER set;
  } parms[5];
  bool ampl;
};

const TEMPORAL temporais[] = {
    {"zINT",
     [](const char *id) -> BLC * { return new zINTEGRD(id, 1); },
     {"out"},
     {"inp"},
     {{"K", VZ_SET(zINTEGRD, setk)},
      {"T", VZ_SET(zINTEGRD, sett)},
      {"To", VZ_SET(zINTEGRD, setto)},
      {"lmin", VZ_SET(zINTEGRD, setlmin)},
      {"lmax", VZ_SET(zINTEGRD, setlmax)}},
     true},
    {"SHOLD", cria<SAMPLEHOLD>, {"out"}, {"inp", "sample"}, {}, false},
    {"THOLD", cria<TRACKHOLD>, {"out"}, {"inp", "track"}, {}, false},
    {"CONS",
     [](const char *id) -> BLC * { return new CTE(id, nullptr, 1.0); },
     {"out"},
     {},
     {{"value", VZ_SET(CTE, setval)}},
     false},
    {"TEMPO", [](const char *id) -> BLC * { return new TEMPO(id, nullptr); }, {"out"}, {}, {}, false},
    {"TEMPRZ",
     cria<TEMPRZ>,
     {"out1", "out2"},
     {"inp1", "inp2"},
     {{"Tcno", VZ_SET(TEMPRZ, settcno)},
      {"Tono", VZ_SET(TEMPRZ, settono)},
      {"Tcnc", VZ_SET(TEMPRZ, settcnc)},
      {"Tonc", VZ_SET(TEMPRZ, settonc)}},
     false},
    {"DISC", cria<DISC>, {"out1", "out2"}, {"inp"}, {}, false},
    {"THER", cria<THER>, {"out1", "out2"}, {"inp1", "inp2"}, {}, false},
    {"DERIV2", cria<DERIV2>, {"out"}, {"inp"}, {{"K", VZ_SET(DERIV2, setk)}}, false},
};

#undef VZ_SET

// Kind of delay from the first character of `tipo`; only the three kinds the block knows.
int tipodelay(const char *tipo)
{
  return tipo[0] == 'V' ? DELAY_VAR : tipo[0] == 'T' ? DELAY_TRN : DELAY_ADJ;
}

void avisa(MODEL *m, const std::string &msg)
{
  avisomodelo(m, msg);
}

} // namespace

void lelimite(pugi::xml_node elem, MODEL *m)
{
  const LIMITE *l = linhatag(limites, elem);
  const char *vmin = atrib(elem, l->atrmin);
  const char *vmax = atrib(elem, l->atrmax);
  std::unique_ptr<BLC> b(l->cria(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  renomeia(b->inp(1), atrib(elem, "inp"));
  // A limit input that stays open leaves the fixed value in force.
  renomeia(b->inp(2), textofilho(elem.child(l->filhomin)));
  renomeia(b->inp(3), textofilho(elem.child(l->filhomax)));
  BLC *p = junta(m, b);
  if (*vmin)
    l->setmin(p, vmin);
  if (*vmax)
    l->setmax(p, vmax);
}

void leselect(pugi::xml_node elem, MODEL *m)
{
  std::unique_ptr<SELECT> b(new SELECT(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  renomeia(b->inp(1), atrib(elem, "slct"));
  renomeia(b->inp(2), atrib(elem, "sgn1"));
  renomeia(b->inp(3), atrib(elem, "sgn2"));
  SELECT *p = junta(m, b);
  const char *comp = atrib(elem, "comp");
  for (const auto &c : comparacoes)
    if (igual(comp, c.texto))
      p->compara = c.codigo;
  const char *thrs = atrib(elem, "thrs");
  if (*thrs)
    p->setthreshold(thrs);
}

void leextremo(pugi::xml_node elem, MODEL *m)
{
  const EXTREMO *e = linhatag(extremos, elem);
  std::unique_ptr<BLC> b(e->cria(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  MAX *x = static_cast<MAX *>(b.get());
  lelista(elem, x, [x](const char *nome, pugi::xml_node) { x->addinp(nome); });
  junta(m, b);
}

void lelogico(pugi::xml_node elem, MODEL *m)
{
  const LOGICO *l = linhatag(logicos, elem);
  const char *e1 = atrib(elem, l->ent1);
  const char *e2 = l->ent2 ? atrib(elem, l->ent2) : "";
  std::unique_ptr<BLC> b(l->cria(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, l->saida));
  if (l->porta && !(*e1 && *e2)) {
    // A single name given alone is dropped: the list of `ADD` children is the whole input list.
    b->delinp(2);
    b->delinp(1);
    for (pugi::xml_node c : elem.children())
      if (igual(c.name(), "ADD"))
        b->addinp(textofilho(c));
  } else {
    renomeia(b->inp(1), e1);
    if (l->ent2)
      renomeia(b->inp(2), e2);
  }
  junta(m, b);
}

void ledelay(pugi::xml_node elem, MODEL *m)
{
  const char *id = atrib(elem, "id");
  const char *to = atrib(elem, "To");
  const char *tsinal = atrib(elem, "T");
  const char *set = atrib(elem, "set");
  int buffer = atribint(elem, "buffer");
  std::unique_ptr<DELAY> b(new DELAY(id, tipodelay(atrib(elem, "tipo"))));
  renomeia(b->out(1), atrib(elem, "out"));
  renomeia(b->inp(1), atrib(elem, "inp"));
  renomeia(b->inp(2), tsinal);
  // Only the latched delay has the input "set".
  if (b->_tipo == DELAY_ADJ)
    renomeia(b->inp(3), set);
  if (buffer > 0)
    b->buffer = buffer;
  DELAY *p = junta(m, b);
  // A history cannot hold a negative number of samples: the default capacity stays.
  if (buffer < 0)
    avisa(m, std::string("Modelo \"") + m->name() + "\" : bloco DELAY \"" + id + "\" com buffer negativo (" +
                 std::to_string(buffer) + ") ignorado");
  p->sett(to);
}

void lestep(pugi::xml_node elem, MODEL *m)
{
  std::unique_ptr<STEP> b(new STEP(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  renomeia(b->inp(1), atrib(elem, "inp"));
  STEP *p = junta(m, b);
  p->setk(atrib(elem, "K"));
  p->sett(atrib(elem, "T"));
}

void lepontos(pugi::xml_node elem, MODEL *m)
{
  const PONTOS *t = linhatag(pontos, elem);
  std::unique_ptr<BLC> b(t->cria(atrib(elem, "id")));
  renomeia(b->out(1), atrib(elem, "out"));
  renomeia(b->inp(1), atrib(elem, "inp"));
  // Points that do not extend the abscissas are dropped by the block.
  for (pugi::xml_node c : elem.children())
    t->addpto(b.get(), atribreal(c, t->x), atribreal(c, t->y));
  junta(m, b);
}

void letempo(pugi::xml_node elem, MODEL *m)
{
  const TEMPORAL *t = linhatag(temporais, elem);
  std::unique_ptr<BLC> b(t->cria(atrib(elem, "id")));
  for (int i = 0; i < 2; ++i)
    if (t->saidas[i])
      renomeia(b->out(i + 1), atrib(elem, t->saidas[i]));
  for (int i = 0; i < 2; ++i)
    if (t->entradas[i])
      renomeia(b->inp(i + 1), atrib(elem, t->entradas[i]));
  if (t->ampl) {
    char c = atrib(elem, "ampl")[0];
    if (c == 'C' || c == 'V')
      static_cast<zINTEGRD *>(b.get())->settipo(c == 'C' ? 1 : 2);
  }
  BLC *p = junta(m, b);
  for (const auto &x : t->parms)
    if (x.atrib)
      x.set(p, atrib(elem, x.atrib));
}
