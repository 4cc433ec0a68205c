// The relay element in the order its reader takes it: attributes, breaker, measuring inputs,
// protective-function settings (or whole models for RL99 and RLMF), picture and data.
#include "io/ioxml/savexml_rele.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml_rele.h"
#include "io/ioxml/savexml_data.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/verifica.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace
{

constexpr int AJUSTE = 10;  // settings and measuring parameters
constexpr int EXATO = 17;   // communication address and scales

// Indexed by the component code, so the order of the entries is part of the format: code 4 is "a"
// and code 9 is "ab".
const char *const componentes[] = {"ext", "+",  "-",  "0",  "a",  "b",   "c",   "n",  "n-",
                                   "ab",  "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"};

void texto(pugi::xml_node e, const char *nome, const char *valor)
{
  e.append_attribute(nome).set_value(valor ? valor : "");
}

void real(pugi::xml_node e, const char *nome, double v, int digitos)
{
  e.append_attribute(nome).set_value(v + 0.0, digitos);
}

// A negative number is written as 0; the cast alone would turn -1 into 4294967295.
void inteiro(pugi::xml_node e, const char *nome, int v)
{
  e.append_attribute(nome).set_value((unsigned)(v < 0 ? 0 : v));
}

// i is the 1-based position of the measuring input, 1 for TC or TP and 2 for TC2 or TP2. When the
// list is shorter than that, or the code lies past the table, cmp is left out.
void componente(pugi::xml_node e, const Vet<unsigned int> &comp, int i)
{
  if (comp.N() >= i && comp[i] < sizeof componentes / sizeof *componentes)
    texto(e, "cmp", componentes[comp[i]]);
}

// A device input's device and terminal; empty and 0 while unbound.
void device(pugi::xml_node e, BLC *b)
{
  // The cast gives null both for a null block and for one of another type, and either is written
  // as unbound.
  auto *d = dynamic_cast<INPDEVC *>(b);
  DEVICE *dev = d ? d->device() : nullptr;
  texto(e, "devc", dev ? dev->name() : "");
  inteiro(e, "trm", dev ? d->terminal() : 0);
}

void no(pugi::xml_node e, BLC *b)
{
  auto *n = dynamic_cast<INPNO *>(b);
  inteiro(e, "no", n && n->no() ? n->no()->id() : 0);
}

// Parameters of a measuring sub-model: "tap" always (0 when absent), the others only when the
// sub-model has them.
void opcional(pugi::xml_node e, GRP *g, const char *atributo, const char *parm)
{
  if (g->parm(parm))
    real(e, atributo, g->valor(parm), AJUSTE);
}

// A model may have one, both or neither of the two current sub-models; an absent one gets no
// element. The loop number serves twice, choosing the sub-model and the position in tccomp.
void correntes(pugi::xml_node elem, RELE *r, MODEL *m)
{
  for (int i = 1; i <= 2; ++i) {
    GRP *g = m->grp(i == 1 ? "Fnc#TC" : "Fnc#TC2");
    if (!g)
      continue;
    pugi::xml_node c = elem.append_child(i == 1 ? "TC" : "TC2");
    componente(c, r->tccomp, i);
    if (BLC *b = g->findblc("CORR"))
      device(c, b);
    real(c, "tap", g->valor("tap"), AJUSTE);
    opcional(c, g, "phase", "phase");
    opcional(c, g, "Re_K0", "Re(K0)");
    opcional(c, g, "Im_K0", "Im(K0)");
  }
}

void tensoes(pugi::xml_node elem, RELE *r, MODEL *m)
{
  for (int i = 1; i <= 2; ++i) {
    GRP *g = m->grp(i == 1 ? "Fnc#TP" : "Fnc#TP2");
    if (!g)
      continue;
    pugi::xml_node c = elem.append_child(i == 1 ? "TP" : "TP2");
    componente(c, r->tpcomp, i);
    BLC *b = g->findblc("TENS");
    // The type of the voltage block decides how the measured point is named: a node id for iTENS,
    // a device and terminal for iMODEL. With another type, or no block, the element carries no
    // point but still gets its tap.
    if (dynamic_cast<iTENS *>(b))
      no(c, b);
    else if (dynamic_cast<iMODEL *>(b))
      device(c, b);
    real(c, "tap", g->valor("tap"), AJUSTE);
    opcional(c, g, "phase", "phase");
  }
}

void medidas(pugi::xml_node elem, RELE *r, MODEL *m)
{
  correntes(elem, r, m);
  tensoes(elem, r, m);
  for (int i = 1; i <= 2; ++i) {
    GRP *g = m->grp(i == 1 ? "Fnc#FR" : "Fnc#FR2");
    if (!g)
      continue;
    pugi::xml_node c = elem.append_child(i == 1 ? "FR" : "FR2");
    // Here, and in PQ below, the tap goes with the block: a sub-model without its input leaves an
    // empty element, whereas TC and TP write the tap regardless.
    if (BLC *b = g->findblc("FREQ")) {
      no(c, b);
      real(c, "tap", g->valor("tap"), AJUSTE);
    }
  }
  if (GRP *g = m->grp("Fnc#PQ")) {
    pugi::xml_node c = elem.append_child("PQ");
    if (BLC *b = g->findblc("POTE")) {
      device(c, b);
      real(c, "tap", g->valor("tap"), AJUSTE);
    }
  }
  if (GRP *g = m->grp("Fnc#COMM")) {
    pugi::xml_node c = elem.append_child("COMM");
    real(c, "addr", g->valor("addr"), EXATO);
    real(c, "Ascale", g->valor("Kampr"), EXATO);
    real(c, "Vscale", g->valor("Ktens"), EXATO);
  }
}

// A parameter name that cannot stand as an attribute name would make the file unreadable.
bool nomexml(const char *s)
{
  // OR with 32 folds capitals onto small letters, and the unsigned subtraction sends what lies
  // below 'a' far above 26: 'A' (65) gives 97 and passes as 0, '@' (64) gives 96 and wraps round.
  // Bytes from 0x80 up are accepted so that names with UTF-8 letters pass.
  auto inicio = [](unsigned char c) { return c == '_' || c == ':' || unsigned((c | 32) - 'a') < 26u || c >= 0x80; };
  if (!s || !inicio((unsigned char)*s))
    return false;
  for (const char *p = s + 1; *p; ++p) {
    unsigned char c = (unsigned char)*p;
    if (!inicio(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
      return false;
  }
  return true;
}

// One attribute per printed parameter of the protection sub-models. A name is written once: the
// reader gives one attribute to every sub-model that has the parameter, and a repeated attribute
// would make the element ill-formed.
void ajustes(pugi::xml_node elem, RELE *r, MODEL *m)
{
  pugi::xml_node parm = elem.append_child("PARM");
  const char *funcao = funcaorele(r->type());
  size_t nf = funcao ? std::strlen(funcao) : 0;
  std::unordered_set<std::string> escritos;
  for (int k = 1; k <= m->maxgrp(); ++k) {
    GRP *g = m->grp(k);
    const char *nome = g->name();
    // The measuring sub-models have their own elements from medidas, so their parameters must not
    // show up among the settings.
    if (submedicao(nome))
      continue;
    // The suffix is what follows the function's name: were that name "AB", a sub-model "ABC" would
    // give "C", and one named just "AB" none. The insertion stands last in the condition so that
    // the key is used up only by a real match, and it also keeps a later parameter called sufixo
    // from repeating the attribute.
    if (funcao && std::strlen(nome) > nf && std::strncmp(nome, funcao, nf) == 0 && escritos.insert("sufixo").second)
      texto(parm, "sufixo", nome + nf);
    for (int j = 1; j <= g->maxparm(); ++j) {
      PARM *p = g->parm(j);
      // The name is recorded only once the other two tests have passed. An unprinted parameter
      // therefore does not block a printed one of the same name in a later sub-model; among
      // printed ones the first value is kept.
      if (!p->lista || !nomexml(p->name()) || !escritos.insert(p->name()).second)
        continue;
      real(parm, p->name(), p->valor(), AJUSTE);
    }
  }
}

void modelos(pugi::xml_node elem, MODEL *m)
{
  for (int k = 1; k <= m->maxgrp(); ++k) {
    GRP *g = m->grp(k);
    if (submedicao(g->name()))
      continue;
    // A group that is not itself a model has nothing writemodel could take and is passed over.
    if (auto *s = dynamic_cast<MODEL *>(g))
      writemodel(elem.append_child("MODEL"), s, 0);
  }
}

} // namespace

// The relay's type is the element's name and also decides, through relemodelos, whether its
// protection goes out as whole models or as a flat list of settings. A relay without a model is
// still written, only without measuring inputs.
void writerele(pugi::xml_node parent, RELE *rele)
{
  VERIFICA(rele);
  pugi::xml_node elem = parent.append_child(rele->type());
  texto(elem, "name", rele->name());
  static const char *const modos[] = {"MN", "OP", "AL"};
  int modo = rele->modo(-1);
  // Mode 1 gives "OP" and 2 gives "AL"; a code outside 0 to 2 falls back to "MN".
  texto(elem, "config", modos[modo >= 0 && modo <= 2 ? modo : 0]);
  texto(elem, "regstr", rele->amostras.capacidade() > 0 ? "S" : "N");
  texto(elem, "empr", rele->owner() ? rele->owner()->name() : "");

  MODEL *m = rele->model();
  auto *saida = m ? dynamic_cast<oRELE *>(m->saida) : nullptr;
  DEVICE *disj = saida ? saida->disjnt() : nullptr;
  // TRIP is written even when there is no model, no relay output or no breaker; disj is then
  // empty.
  texto(elem.append_child("TRIP"), "disj", disj ? disj->name() : "");

  if (m) {
    medidas(elem, rele, m);
    if (relemodelos(rele->type()))
      modelos(elem, m);
    else
      ajustes(elem, rele, m);
  } else if (!relemodelos(rele->type())) {
    // A type that takes settings keeps its PARM element, empty, when there is no model to read
    // them from.
    elem.append_child("PARM");
  }
  writedevcpict(elem, rele);
  writedata(elem, rele->data());
}
