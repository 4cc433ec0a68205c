// Reading a meter element. The tag selects the class, the "CNX" child the measured point; the
// meter joins its substation or feeder before its company, data and pictures are read, since an
// extra picture needs the meter's own container to tell it from the main one.
//
// Values a meter class cannot take (a component code outside the class's range, a unit text
// longer than a meter keeps) are left out with a message, so that a damaged file still loads.
#include "io/ioxml/loadxml_medc.h"

#include "io/ioxml/atributos.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_data.h"
#include "see/devcpmd.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "see/view/pict.h"
#include "utils/global.h"
#include "utils/numeric/texto.h"

#include <climits>
#include <cstring>
#include <string>

namespace
{

constexpr size_t MAXUNIDD = 45;

void relata(const std::string &msg)
{
  if (notificamsg)
    notificamsg(0, "MEDIDOR", nullptr, msg.c_str());
}

// The container as the reader knows it: exactly a substation or exactly a feeder.
SUBEST *comosubest(CONTAINER *c)
{
  return c && std::strcmp(c->classe(), "SUBEST") == 0 ? dynamic_cast<SUBEST *>(c) : nullptr;
}

ALIMTDR *comoalimtdr(CONTAINER *c)
{
  return c && std::strcmp(c->classe(), "ALIMTDR") == 0 ? dynamic_cast<ALIMTDR *>(c) : nullptr;
}

// An unsigned decimal attribute; a negative or oversized number reads as 0.
int leuint(pugi::xml_attribute a)
{
  long long v = lenumero(a.value());
  return v < 0 || v > INT_MAX ? 0 : static_cast<int>(v);
}

// Quantity code of "cmp" for a class whose valid codes are 1..maxcod; any other code falls back
// to the positive sequence.
int lecomponente(pugi::xml_node elem, const char *nome, int maxcod)
{
  pugi::xml_attribute a = elem.attribute("cmp");
  int cod = codcmp(a.value());
  if (cod >= 1 && cod <= maxcod)
    return cod;
  relata(std::string("Componente invalida para o medidor ") + elem.name() + " \"" + nome + "\" ignorada: " +
         a.value());
  return 1;
}

// Feeders under the substations of an area tree, own substations before the sub-areas', each
// feeder before the feeders hung inside it.
ALIMTDR *buscaemalim(ALIMTDR *a, const char *nome)
{
  if (std::strcmp(a->name(), nome) == 0)
    return a;
  for (int i = 1; i <= a->maxsubalimtdr(); ++i)
    if (ALIMTDR *x = buscaemalim(a->subalimtdr(i), nome))
      return x;
  return nullptr;
}

ALIMTDR *buscaalimtdr(AREA *area, const char *nome)
{
  for (int i = 1; i <= area->maxsubest(); ++i) {
    SUBEST *s = area->subest(i);
    for (int k = 1; k <= s->maxalimtdr(); ++k)
      if (auto *a = dynamic_cast<ALIMTDR *>(s->alimtdr(k)))
        if (ALIMTDR *x = buscaemalim(a, nome))
          return x;
  }
  for (int i = 1; i <= area->maxarea(); ++i)
    if (ALIMTDR *x = buscaalimtdr(area->area(i), nome))
      return x;
  return nullptr;
}

// The root area of the network being read; without one, the top of the meter's own tree.
AREA *arearaiz(CONTAINER *cnt)
{
  if (seeleitura)
    return seeleitura->area();
  CONTAINER *c = cnt;
  while (c && c->parent())
    c = c->parent();
  return dynamic_cast<AREA *>(c);
}

CONTAINER *alvopict(pugi::xml_node add, AREA *raiz)
{
  if (!raiz)
    return nullptr;
  const char *nome = add.attribute("name").value();
  const char *tipo = add.attribute("type").value();
  CONTAINER *c = nullptr;
  if (std::strcmp(tipo, "AREA") == 0)
    c = raiz->buscaarea(nome);
  else if (std::strcmp(tipo, "SUBEST") == 0)
    c = raiz->buscasubest(nome);
  else if (std::strcmp(tipo, "ALIMTDR") == 0)
    if (ALIMTDR *a = buscaalimtdr(raiz, nome))
      c = static_cast<dCONTAINER *>(a);
  return c ? c : raiz;
}

// The container was checked to be a substation or a feeder; a new meter is always taken.
MEDIDOR *anexano(CONTAINER *cnt, MEDIDOR *m, int no)
{
  if (SUBEST *s = comosubest(cnt))
    return s->addmedidorno(m, no);
  if (ALIMTDR *a = comoalimtdr(cnt))
    return a->addmedidorno(m, no);
  delete m;
  return nullptr;
}

MEDIDOR *anexadevice(CONTAINER *cnt, MEDIDOR *m, DEVICE *d, int term)
{
  if (SUBEST *s = comosubest(cnt))
    return s->addmedidordevice(m, d, term);
  if (ALIMTDR *a = comoalimtdr(cnt))
    return a->addmedidordevice(m, d, term);
  delete m;
  return nullptr;
}

int lenocnx(pugi::xml_node elem)
{
  pugi::xml_node cnx = elem.child("CNX");
  return cnx ? leuint(cnx.attribute("no")) : 0;
}

// Builds the meter of the element's class and binds it; null for a tag of no meter class.
MEDIDOR *constroi(pugi::xml_node elem, CONTAINER *cnt, const char *nome)
{
  const char *tag = elem.name();
  pugi::xml_node cnx = elem.child("CNX");
  bool angulo = std::strcmp(elem.attribute("ang").value(), "S") == 0;
  if (std::strcmp(tag, "VOLT") == 0) {
    return anexano(cnt, new VOLT(nome, lecomponente(elem, nome, 14), angulo), lenocnx(elem));
  }
  MEDIDOR *m = nullptr;
  if (std::strcmp(tag, "AMPR") == 0) {
    m = new AMPR(nome, lecomponente(elem, nome, 8), angulo);
  } else if (std::strcmp(tag, "EXPT") == 0) {
    auto *x = new EXPORT(nome, nullptr);
    DEVICE *d = nullptr;
    if (cnx) {
      const char *dn = cnx.attribute("devc").value();
      if (SUBEST *s = comosubest(cnt))
        d = s->buscadevice(dn);
      else if (ALIMTDR *a = comoalimtdr(cnt))
        d = static_cast<dCONTAINER *>(a)->buscadevice(dn, nullptr);
      x->setvariavel(cnx.attribute("stt").value());
    }
    return anexadevice(cnt, x, d, 1);
  } else if (std::strcmp(tag, "FREQ") == 0) {
    char tipo = std::strcmp(elem.attribute("type").value(), "B") == 0 ? 'B' : 'S';
    return anexano(cnt, new FREQ(nome, tipo), lenocnx(elem));
  } else if (std::strcmp(tag, "MW") == 0) {
    m = new MW(nome);
  } else if (std::strcmp(tag, "MVAR") == 0) {
    m = new MVAR(nome);
  } else if (std::strcmp(tag, "MVA") == 0) {
    m = new MVA(nome);
  } else if (std::strcmp(tag, "STAT") == 0) {
    m = new STAT(nome);
  } else {
    return nullptr;
  }
  DEVICE *d = nullptr;
  int term = 0;
  if (cnx)
    readcnxdevc(cnx, cnt, &d, &term);
  return anexadevice(cnt, m, d, term);
}

} // namespace

void readmedc(pugi::xml_node elem, CONTAINER *cnt)
{
  if (elem.type() != pugi::node_element)
    return;
  const char *nome = elem.attribute("name").value();
  static const char *const tags[] = {"VOLT", "AMPR", "EXPT", "FREQ", "MW", "MVAR", "MVA", "STAT"};
  bool conhecida = false;
  for (const char *t : tags)
    conhecida = conhecida || std::strcmp(elem.name(), t) == 0;
  if (!conhecida) {
    relata(std::string("Tipo de medidor desconhecido ignorado: ") + elem.name() + " \"" + nome + "\"");
    return;
  }
  // Outside a substation or feeder the meter would have no owner.
  if (!comosubest(cnt) && !comoalimtdr(cnt))
    return;
  MEDIDOR *m = constroi(elem, cnt, nome);
  if (!m)
    return;

  m->setregistro(simnao(elem.attribute("regstr").value(), true) ? 1 : 0);
  m->setcls(lereal(elem.attribute("cls").value()));

  if (pugi::xml_node sc = elem.child("SCADA")) {
    m->setonline(simnao(sc.attribute("online").value(), true) ? 1 : 0);
    m->setinvrs(simnao(sc.attribute("invrs").value(), true) ? 1 : 0);
    m->setscada(lereal(sc.attribute("scada").value()));
    const char *unidd = sc.attribute("unidd").value();
    if (std::strlen(unidd) > MAXUNIDD)
      relata(std::string("Unidade do medidor \"") + nome + "\" com mais de 45 caracteres ignorada: " + unidd);
    else
      m->setunidd(unidd);
  }

  if (seeleitura)
    if (EMPRESA *e = seeleitura->buscaempresa(elem.attribute("empr").value()))
      e->adddevice(m);

  readdata(elem, m->data());
  if (elem.child("PICT"))
    readdevcpict(elem, m);

  AREA *raiz = nullptr;
  bool temraiz = false;
  for (pugi::xml_node add : elem.children("ADDPICT")) {
    if (!temraiz) {
      raiz = arearaiz(cnt);
      temraiz = true;
    }
    PICT *p = nullptr;
    pugi::xml_node pe = add.child("PICT");
    if (!pe || !readpict(pe, &p) || !p)
      continue;
    CONTAINER *alvo = alvopict(add, raiz);
    if (!alvo) {
      delete p;
      continue;
    }
    m->addpict(p, alvo);
  }
}

void readcnxdevc(pugi::xml_node elem, CONTAINER *cnt, DEVICE **dev, int *terminal)
{
  const char *nome = elem.attribute("devc").value();
  DEVICE *d = nullptr;
  if (SUBEST *s = comosubest(cnt)) {
    d = s->buscadevice(nome);
    if (!d)
      d = s->buscalt(nome);
  } else if (ALIMTDR *a = comoalimtdr(cnt)) {
    d = static_cast<dCONTAINER *>(a)->buscadevice(nome, nullptr);
  }
  if (d && dev)
    *dev = d;
  if (terminal)
    *terminal = leuint(elem.attribute("trm"));
}
