// Reading a case file runs in nine passes over one document so that every element can name what
// an earlier pass created: 1 companies, 2 areas and substations, 3 substation devices and bays,
// 4 lines, 5 couplings and node entries, 6 relays, 7 meters, 8 remote units, 9 operation centres.
// Each pass walks the whole area tree before the next one starts.
//
// Node entries wait for pass 5 because a node that only line ends reach comes into being when the
// lines are connected (pass 4); read in pass 3 its picture and data would be lost.
//
// While readsee runs it keeps, per pass, an index of each area's own substations and sub-areas by
// name (first of a name wins, as in the list search), so that finding the container of every
// element stays linear in the size of the case.
#include "io/ioxml/loadxml.h"
#include "io/ioxml/carregaxml.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml_data.h"
#include "io/ioxml/loadxml_devc.h"
#include "io/ioxml/loadxml_medc.h"
#include "io/ioxml/loadxml_rele.h"
#include "io/ioxml/loadxml_utrm.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

int passoleitura = 0;
SEE *seeleitura = nullptr;
thread_local std::function<void(int, long long)> avancoleitura;

namespace
{

// Deeper nesting than this is not a network but a hostile file: refused before the recursion
// over the area tree can exhaust the stack.
constexpr int MAXNIVEL = 1000;

struct Leitura
{
  int passo = 0; // pass whose indexes are held
  std::unordered_map<const AREA *, std::unordered_map<std::string, SUBEST *>> subests;
  std::unordered_map<const AREA *, std::unordered_map<std::string, AREA *>> areas;
  // Every substation under an area, first of a name in the order of AREA::buscasubest.
  std::unordered_map<const AREA *, std::unordered_map<std::string, SUBEST *>> arvores;
};

// The read now running; null outside readsee (a container reader called on its own then searches
// the lists).
Leitura *leitura = nullptr;
int nivel = 0;

// Everything readsee sets is put back on the way out, also when an element reader throws, so no
// pointer to a network survives its read.
class Guarda
{
public:
  Guarda() : passo_(passoleitura), see_(seeleitura), leitura_(leitura) {}
  Guarda(const Guarda &) = delete;
  Guarda &operator=(const Guarda &) = delete;
  ~Guarda()
  {
    passoleitura = passo_;
    seeleitura = see_;
    leitura = leitura_;
  }

private:
  int passo_;
  SEE *see_;
  Leitura *leitura_;
};

class Nivel
{
public:
  Nivel()
  {
    if (nivel >= MAXNIVEL)
      throw EXCEPTION("Areas aninhadas em excesso no arquivo");
    ++nivel;
  }
  Nivel(const Nivel &) = delete;
  Nivel &operator=(const Nivel &) = delete;
  ~Nivel() { --nivel; }
};

void avanca(int passo, pugi::xml_node e)
{
  if (avancoleitura)
    avancoleitura(passo, e ? static_cast<long long>(e.offset_debug()) : 0);
}

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

bool tag(pugi::xml_node e, const char *nome)
{
  return e.type() == pugi::node_element && std::strcmp(e.name(), nome) == 0;
}

int passo(int pass)
{
  return pass < 0 ? passoleitura : pass;
}

void lecomuns(pugi::xml_node e, CONTAINER *c)
{
  c->setid((int)e.attribute("id").as_uint(0));
  c->setname(texto(e, "name"));
  c->setdscr(texto(e, "dscr"));
}

// The company named by `empr` becomes the owner, filed under its region named by `regi`.
void ledono(pugi::xml_node e, CONTAINER *c)
{
  if (!seeleitura)
    return;
  EMPRESA *empr = seeleitura->buscaempresa(texto(e, "empr"));
  if (!empr)
    return;
  empr->addcontainer(c, empr->buscaregiao(texto(e, "regi")));
}

void valida(int p)
{
  if (leitura->passo != p) {
    leitura->subests.clear();
    leitura->areas.clear();
    leitura->arvores.clear();
    leitura->passo = p;
  }
}

SUBEST *achasubest(AREA *area, const char *nome, int p)
{
  if (leitura) {
    valida(p);
    auto [it, novo] = leitura->subests.try_emplace(area);
    if (novo)
      for (int i = 1; i <= area->maxsubest(); ++i)
        it->second.try_emplace(area->subest(i)->name(), area->subest(i));
    auto f = it->second.find(nome);
    if (f != it->second.end())
      return f->second;
  }
  return area->buscasubest(nome);
}

void indexaarvore(AREA *a, std::unordered_map<std::string, SUBEST *> &idx)
{
  for (int i = 1; i <= a->maxsubest(); ++i)
    idx.try_emplace(a->subest(i)->name(), a->subest(i));
  for (int i = 1; i <= a->maxarea(); ++i)
    indexaarvore(a->area(i), idx);
}

AREA *achaarea(AREA *area, const char *nome, int p)
{
  if (leitura) {
    valida(p);
    auto [it, novo] = leitura->areas.try_emplace(area);
    if (novo)
      for (int i = 1; i <= area->maxarea(); ++i)
        it->second.try_emplace(area->area(i)->name(), area->area(i));
    auto f = it->second.find(nome);
    if (f != it->second.end())
      return f->second;
  }
  return area->buscaarea(nome);
}

const char *const TAGSDEVC[] = {"BARMTO", "DISJ", "SECC", "FUSV", "DLOG", "TRAF", "OLTC", "RAML", "DSER",
                                "GERD",   "CARG", "REAT", "CAPC", "DSHT", "ALIM", "TRFG", "MOTR"};

bool tagdevice(pugi::xml_node e)
{
  if (e.type() != pugi::node_element)
    return false;
  for (const char *t : TAGSDEVC)
    if (std::strcmp(e.name(), t) == 0)
      return true;
  return false;
}

// Bays name their switches; the first switch of a name in the graph's branch order is the one
// SUBEST::buscalogico finds, indexed once per substation.
void lemodulos(pugi::xml_node elem, SUBEST *subest)
{
  std::unordered_map<std::string, LOGICO *> chaves;
  bool indexado = false;
  for (pugi::xml_node e : elem.children("MODU")) {
    if (!indexado) {
      GRAFO *g = subest->grafo();
      for (int i = 1; i <= g->maxramo(); ++i)
        if (LOGICO *l = g->ramo(i)->logico())
          chaves.try_emplace(l->name(), l);
      indexado = true;
    }
    MODULO *m = new MODULO(0, "");
    subest->addmodulo(m);
    lecomuns(e, m);
    for (pugi::xml_node c : e.children()) {
      // `DEVC` entries list the bay's devices for the reader of the file only: the bay follows
      // from its switches, and looking them up by their (empty) text would find a switch without
      // a name once more at every load.
      if (c.type() != pugi::node_element || std::strcmp(c.name(), "DEVC") == 0)
        continue;
      auto f = chaves.find(c.child_value());
      if (f != chaves.end())
        m->addlogico(f->second);
    }
  }
}

void lenos(pugi::xml_node elem, SUBEST *subest)
{
  for (pugi::xml_node e : elem.child("NODES").children("NO")) {
    NO *no = subest->buscano((int)e.attribute("id").as_uint(0));
    if (!no)
      continue;
    readnopict(e, no);
    readdata(e, no->data());
  }
}

} // namespace

int loadsee(const char *path, SEE *see, const char *sign)
{
  if (!path || !see)
    return -9;
  if (!libmodelsaberta())
    return -6;
  if (!libgraphsaberta())
    return -7;

  pugi::xml_document doc;
  if (int cod = carregaxml(doc, path); cod != 0)
    return cod;
  avanca(0, {});
  INDICEMODELOS indice; // every device's stored models refer to the library

  pugi::xml_node raiz = doc.document_element();
  if (std::strtol(raiz.attribute("version").as_string("1"), nullptr, 10) != 3)
    return -4;
  const char *assinatura = texto(raiz, "sign");
  if (*assinatura && std::strcmp(assinatura, sign ? sign : "") != 0)
    return -5;

  readsee(raiz, see, -1);
  return 0;
}

void readsee(pugi::xml_node elem, SEE *see, int pass)
{
  VERIFICA(see);
  Guarda guarda;
  Leitura ctx;
  leitura = &ctx;
  seeleitura = see;
  see->setname(texto(elem, "dscr"));

  int de = 1, ate = 9;
  if (pass >= 1 && pass <= 9)
    de = ate = pass;
  pugi::xml_node area = elem.child("AREA");
  for (int p = de; p <= ate; ++p) {
    passoleitura = p;
    avanca(p, {});
    if (p == 1) {
      for (pugi::xml_node e : elem.children("EMPR")) {
        EMPRESA *empr = new EMPRESA(0, "");
        see->addempresa(empr);
        readempr(e, empr, p);
      }
    } else {
      readarea(area, see->area(), p);
    }
  }
}

void readempr(pugi::xml_node elem, EMPRESA *empr, int pass)
{
  VERIFICA(empr);
  if (passo(pass) != 1)
    return;
  lecomuns(elem, empr);
  for (pugi::xml_node e : elem.children("REGI")) {
    REGIAO *r = new REGIAO(0, "");
    empr->addregiao(r);
    lecomuns(e, r);
  }
}

void readarea(pugi::xml_node elem, AREA *area, int pass)
{
  VERIFICA(area);
  int p = passo(pass);
  if (p < 2 || p > 9)
    return;
  Nivel n;

  if (p == 2) {
    lecomuns(elem, area);
    readcntcanvas(elem, area);
    readcntpict(elem, area);
    readdata(elem, area->data());
    for (pugi::xml_node e : elem.children()) {
      if (tag(e, "SUBS")) {
        avanca(p, e);
        SUBEST *s = new SUBEST(0, "");
        area->addsubest(s);
        readsubs(e, s, p);
      } else if (tag(e, "AREA")) {
        avanca(p, e);
        AREA *a = new AREA(0, "");
        area->addarea(a);
        readarea(e, a, p);
      }
    }
    return;
  }

  for (pugi::xml_node e : elem.children()) {
    if (tag(e, "SUBS") || tag(e, "AREA"))
      avanca(p, e);
    if (tag(e, "SUBS")) {
      if (SUBEST *s = achasubest(area, texto(e, "name"), p))
        readsubs(e, s, p);
    } else if (tag(e, "AREA")) {
      if (AREA *a = achaarea(area, texto(e, "name"), p))
        readarea(e, a, p);
    }
  }
  if (p == 4)
    for (pugi::xml_node e : elem.children("LT")) {
      avanca(p, e);
      readdevc(e, area);
    }
  else if (p == 5)
    for (pugi::xml_node e : elem.children("MUTUA"))
      readdevc(e, area);
  else if (p == 9)
    for (pugi::xml_node e : elem.children("COS")) {
      COSEE *c = new COSEE(0, "");
      area->addcosee(c);
      readcos(e, c, p);
    }
}

void readcos(pugi::xml_node elem, COSEE *cos, int pass)
{
  VERIFICA(cos);
  if (passo(pass) != 9)
    return;
  lecomuns(elem, cos);
  ledono(elem, cos);
  readdata(elem, cos->data());
  readcntcanvas(elem, cos);
  readcntpict(elem, cos);
  for (pugi::xml_node e : elem.children("SCADA"))
    readdevc(e, cos);
  for (pugi::xml_node e : elem.children("CCO"))
    readdevc(e, cos);
}

void readsubs(pugi::xml_node elem, SUBEST *subest, int pass)
{
  VERIFICA(subest);
  switch (passo(pass)) {
  case 2:
    lecomuns(elem, subest);
    ledono(elem, subest);
    readcntcanvas(elem, subest);
    readcntpict(elem, subest);
    readdata(elem, subest->data());
    break;
  case 3:
    for (pugi::xml_node e : elem.children())
      if (tagdevice(e))
        readdevc(e, subest);
    lemodulos(elem, subest);
    break;
  case 4:
    // A line belongs to an area: one found inside a substation joins the lines of the
    // substation's area.
    if (AREA *area = dynamic_cast<AREA *>(subest->parent()))
      for (pugi::xml_node e : elem.children("LT"))
        readdevc(e, area);
    break;
  case 5:
    lenos(elem, subest);
    break;
  case 6:
    for (pugi::xml_node e : elem.child("PROT").children())
      if (e.type() == pugi::node_element)
        readrele(e, subest);
    break;
  case 7:
    for (pugi::xml_node e : elem.child("MEDC").children())
      if (e.type() == pugi::node_element)
        readmedc(e, subest);
    break;
  case 8:
    for (pugi::xml_node e : elem.children("UTRM"))
      readutrm(e, subest);
    break;
  default:
    break;
  }
}

SUBEST *buscasubestleitura(AREA *topo, const char *nome)
{
  if (!topo)
    return nullptr;
  if (!leitura)
    return topo->buscasubest(nome);
  valida(passoleitura);
  auto [it, novo] = leitura->arvores.try_emplace(topo);
  if (novo)
    indexaarvore(topo, it->second);
  auto f = it->second.find(nome ? nome : "");
  return f != it->second.end() ? f->second : nullptr;
}
