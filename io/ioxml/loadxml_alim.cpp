// A feeder hangs at a substation node like a load and carries a distribution network of its own.
// The feeder is connected before its network is read, so a device naming the feeder's node id meets
// the root busbar section instead of creating a plain node; devices are read before meters, and
// meters before relays, whatever the order of the children, so that meters and relays find what
// they name.
#include "io/ioxml/loadxml_alim.h"

#include "io/ioxml/atributos.h"
#include "io/ioxml/loadxml_devc.h"
#include "io/ioxml/loadxml_estado.h"
#include "io/ioxml/loadxml_medc.h"
#include "io/ioxml/loadxml_rele.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{

// Device elements of a feeder's network. Beside the switching, series and shunt kinds, motors,
// grounding transformers, sub-feeders and busbar sections are read back because the writer writes
// every device of the feeder's list.
const char *const tagsrede[] = {"DISJ", "SECC", "FUSV", "DLOG", "TRAF", "OLTC", "RAML", "DSER", "GERD",
                                "CARG", "REAT", "CAPC", "DSHT", "MOTR", "TRFG", "ALIM", "BARMTO"};

bool tagrede(const char *tag)
{
  for (const char *t : tagsrede)
    if (std::strcmp(tag, t) == 0)
      return true;
  return false;
}

// Sub-feeders recurse through readdevc; a file nesting them without end must not exhaust the stack.
constexpr int MAXANINHAMENTO = 64;
thread_local int aninhamento = 0;

struct Aninha {
  Aninha() { ++aninhamento; }
  ~Aninha() { --aninhamento; }
  Aninha(const Aninha &) = delete;
  Aninha &operator=(const Aninha &) = delete;
};

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

// The element the writer makes of the root busbar section: the section itself is rebuilt by the
// feeder, so only its description, voltages and common tail are taken.
void lerraiz(pugi::xml_node e, BARMTO *raiz)
{
  raiz->setdscr(texto(e, "dscr"));
  readsttv(e, raiz->state());
  readdevccauda(e, raiz, true);
}

void lerrede(pugi::xml_node rede, ALIMTDR *alim)
{
  CONTAINER *cnt = static_cast<dCONTAINER *>(alim);
  BARMTO *raiz = alim->barmto();
  bool raizlida = false;
  for (pugi::xml_node e : rede.children()) {
    if (e.type() != pugi::node_element || !tagrede(e.name()))
      continue;
    if (std::strcmp(e.name(), "BARMTO") == 0 && raiz && !raizlida && e.attribute("id").as_int(0) == raiz->id()) {
      raizlida = true;
      lerraiz(e, raiz);
      continue;
    }
    readdevc(e, cnt);
  }
  for (pugi::xml_node e : rede.child("MEDC").children())
    if (e.type() == pugi::node_element)
      readmedc(e, cnt);
  for (pugi::xml_node e : rede.child("PROT").children())
    if (e.type() == pugi::node_element)
      readrele(e, cnt);
}

} // namespace

DEVICE *readalim(pugi::xml_node elem, CONTAINER *cnt, const char *nome)
{
  SUBEST *subest = dynamic_cast<SUBEST *>(cnt);
  ALIMTDR *pai = subest ? nullptr : dynamic_cast<ALIMTDR *>(cnt);
  if (!subest && !pai)
    return nullptr;
  if (aninhamento >= MAXANINHAMENTO)
    throw EXCEPTION(std::string("Alimentadores aninhados em excesso: ") + (nome ? nome : ""));

  int no = elem.attribute("no").as_int(0);
  int cir = elem.attribute("cir").as_int(0);
  // "mdl" is written only for a three-phase feeder; files without it hold positive-sequence ones.
  int mdl = nfases(elem.attribute("mdl").as_string(""), false);
  auto novo = std::make_unique<ALIMTDR>(nome ? nome : "", cir, mdl);
  double vnom = elem.attribute("Vnom").as_double(0.0);
  novo->setvnom(vnom);
  novo->barmto()->setvnom(vnom);
  // A refused connection (a circuit already taken at the node) leaves nothing behind.
  if (subest)
    subest->addshunt(novo.get(), no);
  else
    pai->addshunt(novo.get(), no);
  ALIMTDR *alim = novo.release();

  if (pugi::xml_node stt = elem.child("STT")) {
    double p = stt.attribute("P").as_double(0.0);
    double q = stt.attribute("Q").as_double(0.0);
    alim->state()->setpotenciainicial(pot(p / MVAbase, q / MVAbase), -1);
  }
  if (pugi::xml_node rede = elem.child("RDISTR")) {
    Aninha nivel;
    lerrede(rede, alim);
  }
  return alim;
}

void readexport(pugi::xml_node elem, CCO *cco)
{
  if (!cco)
    return;
  auto m = std::make_unique<EXPORT>(texto(elem, "name"), nullptr);
  m->setinvrs(simnao(texto(elem, "invrs"), false) ? 1 : 0);
  m->setregistro(simnao(texto(elem, "regstr"), true) ? 1 : 0);
  m->setcls(elem.attribute("cls").as_double(0.0));
  if (cco->addmedidor(m.get(), texto(elem, "stt")))
    m.release();
}
