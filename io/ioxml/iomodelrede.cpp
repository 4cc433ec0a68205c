#include "io/ioxml/iomodelrede.h"

#include "io/ioxml/atributos.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <cstring>
#include <memory>
#include <span>

namespace
{

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

// Input kind and interface mode of the output blocks: the one word selects power, anything else
// current.
int potencia(pugi::xml_node e, const char *nome)
{
  return igual(texto(e, nome), "POTENCIA") ? 2 : 1;
}

// ---- Port names at fixed positions ------------------------------------------------------------

// A child element whose attributes, in order, rename the block's inputs from position `pos` on.
struct FILHO {
  const char *tag;
  int pos;
  std::span<const char *const> atribs;
};

// A 3x3 admittance matrix is given row by row, one child per row: conductance then susceptance of
// columns a, b and c.
const char *const LINHAa[] = {"Gaa", "Baa", "Gab", "Bab", "Gac", "Bac"};
const char *const LINHAb[] = {"Gba", "Bba", "Gbb", "Bbb", "Gbc", "Bbc"};
const char *const LINHAc[] = {"Gca", "Bca", "Gcb", "Bcb", "Gcc", "Bcc"};
// Per-phase injection, real part before imaginary part.
const char *const INJ3[] = {"INJare", "INJaim", "INJbre", "INJbim", "INJcre", "INJcim"};
// Positive sequence: a terminal's injection beside its shunt admittance, or an admittance alone.
const char *const INJGB[] = {"INJre", "INJim", "G", "B"};
const char *const GB[] = {"G", "B"};

const FILHO OSHT1[] = {{"SHT", 1, INJGB}};
const FILHO OSHT3[] = {{"INJ", 1, INJ3}, {"SHTa", 7, LINHAa}, {"SHTb", 13, LINHAb}, {"SHTc", 19, LINHAc}};

const FILHO OSER1[] = {{"SER", 1, GB}, {"SHT1", 3, INJGB}, {"SHT2", 7, INJGB}};
const FILHO OSER3[] = {
    {"SERa", 1, LINHAa},   {"SERb", 7, LINHAb},   {"SERc", 13, LINHAc},  {"INJ1", 19, INJ3},
    {"SHT1a", 25, LINHAa}, {"SHT1b", 31, LINHAb}, {"SHT1c", 37, LINHAc}, {"INJ2", 43, INJ3},
    {"SHT2a", 49, LINHAa}, {"SHT2b", 55, LINHAb}, {"SHT2c", 61, LINHAc},
};

const FILHO OMUT1[] = {{"SER", 1, GB}};
const FILHO OMUT3[] = {{"SERa", 1, LINHAa}, {"SERb", 7, LINHAb}, {"SERc", 13, LINHAc}};

// Only the first child of each name is read; a missing one is passed over.
void renomeiainps(pugi::xml_node elem, BLC *b, std::span<const FILHO> filhos)
{
  for (const FILHO &f : filhos) {
    VERIFICA(f.pos >= 1 && f.pos + (int)f.atribs.size() - 1 <= b->ninp());
    pugi::xml_node c = elem.child(f.tag);
    if (!c)
      continue;
    for (int k = 0; k < (int)f.atribs.size(); ++k)
      if (const char *nome = texto(c, f.atribs[k]); *nome)
        b->inp(f.pos + k)->setname(nome);
  }
}

// Attributes of the input elements that rename outputs 1, 2, ...; those beyond the block's
// outputs (out3 to out6 of a positive-sequence block) are not read.
const char *const SAIDAS[] = {"out1", "out2", "out3", "out4", "out5", "out6"};

void renomeiaouts(pugi::xml_node elem, BLC *b)
{
  int n = b->nout() < 6 ? b->nout() : 6;
  for (int i = 1; i <= n; ++i)
    if (const char *nome = texto(elem, SAIDAS[i - 1]); *nome)
      b->out(i)->setname(nome);
}

void renomeiainp(BLC *b, int i, const char *nome)
{
  if (*nome)
    b->inp(i)->setname(nome);
}

// The model owns the block from here on, also when the wiring fails.
void anexa(MODEL *m, std::unique_ptr<BLC> &b)
{
  m->addblc(b.release(), 1);
}

} // namespace

// ---- Output elements --------------------------------------------------------------------------

void leosht(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  int model = nfases(texto(elem, "mdl"), false);
  int tipo = potencia(elem, "itype");
  int modo = potencia(elem, "otype");
  std::unique_ptr<BLC> b(new oSHUNT(id, tipo, modo, model));
  if (model == MOD_PHASES)
    renomeiainps(elem, b.get(), OSHT3);
  else
    renomeiainps(elem, b.get(), OSHT1);
  anexa(m, b);
}

void leoser(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  int model = nfases(texto(elem, "mdl"), false);
  int tipo = potencia(elem, "itype");
  int modo = potencia(elem, "otype");
  const char *unilat = texto(elem, "unilat");
  auto *s = new oSERIE(id, tipo, modo, model);
  std::unique_ptr<BLC> b(s);
  s->setflag(igual(unilat, "S") || igual(unilat, "Y") || !*unilat ? 1 : 0);
  if (model == MOD_PHASES)
    renomeiainps(elem, b.get(), OSER3);
  else
    renomeiainps(elem, b.get(), OSER1);
  anexa(m, b);
}

void leomut(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  int model = nfases(texto(elem, "mdl"), false);
  int modo = potencia(elem, "otype");
  std::unique_ptr<BLC> b(new oMUTUA(id, modo, model));
  if (model == MOD_PHASES)
    renomeiainps(elem, b.get(), OMUT3);
  else
    renomeiainps(elem, b.get(), OMUT1);
  anexa(m, b);
}

void leolog(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  const char *inpt = texto(elem, "inpt");
  const char *close = texto(elem, "close");
  std::unique_ptr<BLC> b(new oLOGICO(id));
  renomeiainp(b.get(), 1, inpt);
  // The writer stores the close command's name; without it the input keeps "close".
  if (*close)
    renomeiainp(b.get(), 2, close);
  anexa(m, b);
}

void leorel(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  const char *trip = texto(elem, "trip");
  const char *close = texto(elem, "close");
  const char *tempz = texto(elem, "tempz");
  std::unique_ptr<BLC> b(new oRELE(id));
  renomeiainp(b.get(), 1, trip);
  renomeiainp(b.get(), 2, close);
  renomeiainp(b.get(), 3, tempz);
  anexa(m, b);
}

// ---- Network input elements -------------------------------------------------------------------

void letens(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  int term = elem.attribute("term").as_int(0);
  int forma = igual(texto(elem, "type"), "POLAR") ? 2 : 1;
  int model = nfases(texto(elem, "mdl"), true);
  std::unique_ptr<BLC> b(new iTENS(id, forma, term, model));
  renomeiaouts(elem, b.get());
  anexa(m, b);
}

void lefreq(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  const char *out = texto(elem, "out");
  int term = elem.attribute("term").as_int(0);
  char tipo = igual(texto(elem, "type"), "S") ? 'S' : 'B';
  std::unique_ptr<BLC> b(new iFREQ(id, tipo, term));
  if (*out)
    b->out(1)->setname(out);
  anexa(m, b);
}

void lecorr(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  int term = elem.attribute("term").as_int(0);
  int model = nfases(texto(elem, "mdl"), true);
  auto *c = new iCORR(id, model);
  std::unique_ptr<BLC> b(c);
  if (term != 0)
    c->guardaterm(term);
  renomeiaouts(elem, b.get());
  anexa(m, b);
}

void lepote(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  int term = elem.attribute("term").as_int(0);
  // Power is read in positive sequence only, whatever the element says.
  auto *p = new iPOTE(id, MOD_SEQPOS);
  std::unique_ptr<BLC> b(p);
  if (term != 0)
    p->guardaterm(term);
  renomeiaouts(elem, b.get());
  anexa(m, b);
}

void leextr(pugi::xml_node elem, MODEL *m)
{
  const char *id = texto(elem, "id");
  const char *out = texto(elem, "out");
  const char *key = texto(elem, "key");
  // A missing `out` names the variable with the empty text, not the class's "input".
  auto *e = new iMODEL(id, out, 0);
  std::unique_ptr<BLC> b(e);
  if (*key)
    b->out(2)->setname(key);
  if (pugi::xml_node d = elem.child("DEVC")) {
    // No device is bound yet, so naming the variable connects nothing.
    e->setnomedevice(texto(d, "name"));
    e->setvar(texto(d, "chn"));
    e->liga();
  }
  anexa(m, b);
}

// ---- Settings of a library reference ----------------------------------------------------------

void termtens(BLC *b, int term)
{
  if (auto *v = dynamic_cast<iTENS *>(b))
    v->setterm(term);
}

void termfreq(BLC *b, int term)
{
  if (auto *f = dynamic_cast<iFREQ *>(b))
    f->setterm(term);
}

void termdevc(BLC *b, int term)
{
  auto *e = dynamic_cast<INPDEVC *>(b);
  if (e && term != 0)
    e->guardaterm(term);
}

void cnxextr(BLC *b, const char *devc, const char *chn)
{
  auto *e = dynamic_cast<iMODEL *>(b);
  if (!e)
    return;
  e->setnomedevice(devc ? devc : "");
  e->setvar(chn ? chn : "");
}
