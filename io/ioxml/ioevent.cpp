/*
 * Turns an event list into XML elements and back. Reading goes from loadevents, which checks the
 * version, to readevents, which sends each element by its name to one reader; that reader takes
 * its numbers through Leitor, finds the targets by name in the open network and adds an event to
 * the list. Writing goes from saveevents to writeevents and grava, which picks the element by the
 * event's class. Readers and writers must agree on element names, attribute names and units:
 * percentages in the file, fractions in memory.
 */
#include "io/ioxml/ioevent.h"
#include "io/ioxml/carregaxml.h"

#include "apps/events.h"
#include "apps/eventscc.h"
#include "io/ioxml/atributos.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

void avisa(const std::string &msg)
{
  if (notificamsg)
    notificamsg(0, "EVENTS", nullptr, msg.c_str());
}

std::string aspas(const std::string &s)
{
  return "\"" + s + "\"";
}

bool grupomodo(const char *grupo)
{
  return grupo && *grupo;
}

// ---- Reading ----------------------------------------------------------------------------------

std::string texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

// Attribute as a number (0 when absent); false, with a report, when it is not finite.
struct Leitor {
  pugi::xml_node e;
  // Once false it stays false. The readers take their numbers first and test ok once before they
  // look up a target or create an event, so one bad number costs the whole event, or in lecvpr's
  // curve the whole point.
  bool ok = true;

  double num(const char *nome)
  {
    // The test below catches text such as "inf" or "nan" and numbers too large for a double, such
    // as 1e999, which become infinite.
    double v = e.attribute(nome).as_double(0.0);
    if (!std::isfinite(v)) {
      if (ok)
        avisa("EVENTO " + std::string(e.name()) + " IGNORADO: VALOR INVALIDO EM " + nome);
      ok = false;
      return 0.0;
    }
    return v;
  }
  complex z(const char *r, const char *x)
  {
    // Read in a statement of its own because the order in which call arguments are evaluated is
    // not fixed: when both parts are bad, the report names r.
    double a = num(r);
    return complex(a, num(x));
  }
};

// The evento text is there just for the message. Null comes back already reported, so callers
// return without a second report.
SUBEST *buscasubest(SEE *rede, const std::string &nome, const char *evento)
{
  SUBEST *s = rede->area()->buscasubest(nome.c_str());
  if (!s)
    avisa(std::string("EVENTO ") + evento + " IGNORADO: SUBESTACAO " + aspas(nome) + " NAO ENCONTRADA");
  return s;
}

NO *buscano(SEE *rede, pugi::xml_node e)
{
  std::string subs = texto(e, "subs");
  SUBEST *s = buscasubest(rede, subs, e.name());
  if (!s)
    return nullptr;
  unsigned id = e.attribute("no").as_uint(0);
  // An id above INT_MAX is refused before the cast, which would turn 3000000000 into -1294967296
  // and look up a different node; it is reported as not found.
  NO *no = id <= (unsigned)INT_MAX ? s->buscano((int)id) : nullptr;
  if (!no)
    avisa(std::string("EVENTO ") + e.name() + " IGNORADO: NO " + std::to_string(id) +
          " NAO ENCONTRADO NA SUBESTACAO " + aspas(subs));
  return no;
}

// The line named in `lt` among those of the substation `subs`; *s receives the substation.
LT *buscalinha(SEE *rede, pugi::xml_node e, SUBEST **s)
{
  std::string subs = texto(e, "subs"), nome = texto(e, "lt");
  *s = buscasubest(rede, subs, e.name());
  if (!*s)
    return nullptr;
  LT *lt = (*s)->buscalt(nome.c_str());
  // The name alone is not enough: a line counts when one of its two ends is the named substation,
  // since leapcl measures the distance from that end.
  if (lt && lt->subest01() != *s && lt->subest02() != *s)
    lt = nullptr;
  if (!lt)
    avisa(std::string("EVENTO ") + e.name() + " IGNORADO: LINHA " + aspas(nome) +
          " NAO ENCONTRADA NA SUBESTACAO " + aspas(subs));
  return lt;
}

DEVICE *buscadevice(SEE *rede, const std::string &subs, const std::string &nome, const char *evento)
{
  SUBEST *s = buscasubest(rede, subs, evento);
  if (!s)
    return nullptr;
  DEVICE *d = s->buscadevice(nome.c_str());
  if (!d)
    avisa(std::string("EVENTO ") + evento + " IGNORADO: DISPOSITIVO " + aspas(nome) +
          " NAO ENCONTRADO NA SUBESTACAO " + aspas(subs));
  return d;
}

// A nonzero ycc replaces the impedances: zg becomes 1, za becomes j/ycc, so 4 gives j0.25, zb and
// zc stay as constructed, and the Rcc and Xcc attributes are not read. The writer puts down
// impedances in either case, so ycc does not survive a save.
void leapcb(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time");
  double ycc = l.num("ycc");
  complex zg, za, zb, zc;
  if (ycc != 0.0) {
    zg = complex(1.0, 0.0);
    za = complex(0.0, 1.0 / ycc);
  } else {
    zg = l.z("Rccg", "Xccg");
    za = l.z("Rcca", "Xcca");
    zb = l.z("Rccb", "Xccb");
    zc = l.z("Rccc", "Xccc");
  }
  if (!l.ok)
    return;
  if (NO *no = buscano(rede, e))
    lista->addevento(new APCB(no, t, zg, za, zb, zc));
}

void lermcb(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time");
  if (!l.ok)
    return;
  if (NO *no = buscano(rede, e))
    lista->addevento(new RMCB(no, t));
}

void leapcl(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time");
  double p = l.num("dist") * 0.01;
  complex zg = l.z("Rccg", "Xccg"), za = l.z("Rcca", "Xcca"), zb = l.z("Rccb", "Xccb"),
          zc = l.z("Rccc", "Xccc");
  if (!l.ok)
    return;
  SUBEST *s;
  LT *lt = buscalinha(rede, e, &s);
  if (!lt)
    return;
  // Keeps the point off both ends of the line: 0 becomes 0.01 and 100 percent becomes 0.99. The
  // range is symmetric, so the mirroring below cannot leave it: 30 percent from the end at
  // terminal 2 becomes 0.70 from terminal 1.
  if (p < 0.01)
    p = 0.01;
  if (p > 0.99)
    p = 0.99;
  // The file counts from the named substation; a line with both ends there counts from terminal 1.
  if (lt->subest02() == s && lt->subest01() != s)
    p = 1.0 - p;
  lista->addevento(new APCL(lt, t, p, zg, za, zb, zc));
}

void lermcl(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time");
  if (!l.ok)
    return;
  SUBEST *s;
  if (LT *lt = buscalinha(rede, e, &s))
    lista->addevento(new RMCL(lt, t));
}

void ledj(pugi::xml_node e, EVENTS *lista, SEE *rede, bool abre)
{
  Leitor l{e};
  double t = l.num("time");
  if (!l.ok)
    return;
  std::string subs = texto(e, "subs"), nome = texto(e, "disj"), fase = strupcopia(texto(e, "fase"));
  bool fa = true, fb = true, fc = true;
  // An absent or empty fase means all three phases. Otherwise the letters A, B and C are searched
  // for in any order and others are ignored, so "CA" selects A and C; a text with none of them
  // drops the event.
  if (!fase.empty()) {
    fa = fase.find('A') != std::string::npos;
    fb = fase.find('B') != std::string::npos;
    fc = fase.find('C') != std::string::npos;
    if (!fa && !fb && !fc) {
      avisa(std::string("EVENTO ") + e.name() + " IGNORADO: NENHUMA FASE SELECIONADA EM " +
            aspas(texto(e, "fase")));
      return;
    }
  }
  SUBEST *s = buscasubest(rede, subs, e.name());
  if (!s)
    return;
  LOGICO *dj = s->buscalogico(nome.c_str());
  if (!dj) {
    avisa(std::string("EVENTO ") + e.name() + " IGNORADO: EQUIPAMENTO DE MANOBRA " + aspas(nome) +
          " NAO ENCONTRADO NA SUBESTACAO " + aspas(subs));
    return;
  }
  if (abre)
    lista->addevento(new ABDJ(dj, t, fa, fb, fc));
  else
    lista->addevento(new FEDJ(dj, t, fa, fb, fc));
}

void lemdpr(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time"), v = l.num("value");
  if (!l.ok)
    return;
  DEVICE *d = buscadevice(rede, texto(e, "subs"), texto(e, "devc"), "MDPR");
  if (!d)
    return;
  // The cast relies on addevento handing back the event it was given. The device was found
  // beforehand, so no MDPR without a target enters the list.
  MDPR *ev = static_cast<MDPR *>(lista->addevento(new MDPR(d, t)));
  ev->setparm(texto(e, "parm").c_str());
  ev->valornovo = v;
}

// The `SUBS` children of a DGPR or CVPR, after its parameter name is set.
void lesubs(pugi::xml_node e, DISTLISTA *ev, SEE *rede)
{
  // A device that is not found or that adddevc refuses is reported and left out, while the event
  // and its other devices stay.
  for (pugi::xml_node c : e.children("SUBS")) {
    std::string subs = texto(c, "name"), nome = texto(c, "devc");
    DEVICE *d = buscadevice(rede, subs, nome, e.name());
    if (d && !ev->adddevc(d))
      avisa(std::string("EVENTO ") + e.name() + ": DISPOSITIVO " + aspas(nome) + " DA SUBESTACAO " +
            aspas(subs) + " NAO ACEITO PARA O PARAMETRO " + aspas(ev->parm));
  }
}

void ledgpr(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time"), v = l.num("value");
  if (!l.ok)
    return;
  DGPR *ev = static_cast<DGPR *>(lista->addevento(new DGPR(t)));
  ev->setparm(texto(e, "parm").c_str());
  // Percent to fraction: a value of 5 is stored as 0.05.
  ev->degrau = v * 0.01;
  lesubs(e, ev, rede);
}

void lecvpr(pugi::xml_node e, EVENTS *lista, SEE *rede)
{
  Leitor l{e};
  double t = l.num("time");
  if (!l.ok)
    return;
  // Held by a unique_ptr until the curve is known to have a point, so the early return below frees
  // it; release then passes it to the list.
  auto ev = std::make_unique<CVPR>(t);
  ev->setparm(texto(e, "parm").c_str());
  if (pugi::xml_node curva = e.child("CURV"))
    for (pugi::xml_node p : curva.children("PTO")) {
      Leitor lp{p};
      double u = lp.num("u"), y = lp.num("y");
      if (lp.ok)
        ev->addpto(u, y);
    }
  if (ev->tempos.n == 0) {
    avisa("EVENTO CVPR IGNORADO: CURVA SEM PONTOS PARA O PARAMETRO " + aspas(ev->parm));
    return;
  }
  lesubs(e, ev.get(), rede);
  lista->addevento(ev.release());
}

// Comments and text between the elements are children too; without this test group mode would fail
// on a comment.
bool eevento(pugi::xml_node c)
{
  return c.type() == pugi::node_element;
}

// ---- Writing ----------------------------------------------------------------------------------

void setnum(pugi::xml_node e, const char *nome, double v, int digitos)
{
  char buf[64];
  // to_chars ignores the locale, so the decimal separator is a point everywhere. digitos counts
  // significant digits: at 4, 33.3333 is written as 33.33. It adds no terminator, hence the byte
  // held back from the buffer.
  auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::general, digitos);
  *r.ptr = '\0';
  e.append_attribute(nome).set_value(buf);
}

void settexto(pugi::xml_node e, const char *nome, const char *v)
{
  e.append_attribute(nome).set_value(v ? v : "");
}

void setz(pugi::xml_node e, const char *r, const char *x, complex z)
{
  setnum(e, r, z.real(), 8);
  setnum(e, x, z.imag(), 8);
}

void naogravado(const char *evento, const char *motivo)
{
  avisa(std::string("EVENTO ") + evento + " NAO GRAVADO: " + motivo);
}

CONTAINER *containerno(NO *no)
{
  GRAFO *g = no ? no->grafo() : nullptr;
  return g ? g->container() : nullptr;
}

CONTAINER *terminal1(DEVICE *d)
{
  LT *lt = dynamic_cast<LT *>(d);
  return lt ? lt->subest01() : nullptr;
}

// Node events: time, subs, no; null when the node cannot be named.
pugi::xml_node gravano(pugi::xml_node pai, const char *nome, DISTNO *ev)
{
  CONTAINER *c = containerno(ev->no);
  if (!c) {
    naogravado(nome, "NO SEM SUBESTACAO");
    return pugi::xml_node();
  }
  // The element is appended after the checks, so a refused event leaves nothing behind in the
  // document.
  pugi::xml_node e = pai.append_child(nome);
  setnum(e, "time", ev->time(), 6);
  settexto(e, "subs", c->name());
  e.append_attribute("no").set_value(std::to_string((unsigned)ev->no->id()).c_str());
  return e;
}

// Line events: time, subs, lt.
pugi::xml_node gravalinha(pugi::xml_node pai, const char *nome, DISTDEVC *ev)
{
  // The line is named by its terminal 1 because dist is stored from there: on reading, leapcl
  // finds the same end and does not mirror the value.
  CONTAINER *c = terminal1(ev->devc);
  if (!c) {
    naogravado(nome, "LINHA SEM TERMINAL 1 CONECTADO");
    return pugi::xml_node();
  }
  pugi::xml_node e = pai.append_child(nome);
  setnum(e, "time", ev->time(), 6);
  settexto(e, "subs", c->name());
  settexto(e, "lt", ev->devc->name());
  return e;
}

// One template for ABDJ and FEDJ, which have the same fields but are passed as their own types. An
// event with no phase must be refused here, because an empty fase would read back as all three.
template <class T> void gravadj(pugi::xml_node pai, const char *nome, T *ev)
{
  CONTAINER *c = ev->devc ? ev->devc->container() : nullptr;
  if (!c) {
    naogravado(nome, "EQUIPAMENTO DE MANOBRA SEM SUBESTACAO");
    return;
  }
  if (!ev->fasea && !ev->faseb && !ev->fasec) {
    naogravado(nome, "NENHUMA FASE SELECIONADA");
    return;
  }
  pugi::xml_node e = pai.append_child(nome);
  setnum(e, "time", ev->time(), 6);
  settexto(e, "subs", c->name());
  settexto(e, "disj", ev->devc->name());
  // Left out when all three phases are set, since ledj reads an absent fase as all; A and C alone
  // give "AC".
  if (!(ev->fasea && ev->faseb && ev->fasec)) {
    std::string f;
    if (ev->fasea)
      f += 'A';
    if (ev->faseb)
      f += 'B';
    if (ev->fasec)
      f += 'C';
    settexto(e, "fase", f.c_str());
  }
}

void gravasubs(pugi::xml_node e, const char *nome, DISTLISTA *ev)
{
  for (mDEVICE *m : ev->devcs) {
    CONTAINER *c = m->devc ? m->devc->container() : nullptr;
    if (!c) {
      naogravado(nome, "DISPOSITIVO SEM SUBESTACAO OMITIDO");
      continue;
    }
    pugi::xml_node s = e.append_child("SUBS");
    settexto(s, "name", c->name());
    settexto(s, "devc", m->devc->name());
  }
}

// Picks the element by the event's class; an event that matches no branch writes nothing. A new
// event class needs a branch here and one in readevents, with the same element name and
// attributes.
void grava(pugi::xml_node pai, DISTURB *ev)
{
  if (auto *a = dynamic_cast<APCB *>(ev)) {
    if (pugi::xml_node e = gravano(pai, "APCB", a)) {
      setz(e, "Rccg", "Xccg", a->zccg);
      setz(e, "Rcca", "Xcca", a->zcca);
      setz(e, "Rccb", "Xccb", a->zccb);
      setz(e, "Rccc", "Xccc", a->zccc);
    }
  } else if (auto *r = dynamic_cast<RMCB *>(ev)) {
    gravano(pai, "RMCB", r);
  } else if (auto *l = dynamic_cast<APCL *>(ev)) {
    if (pugi::xml_node e = gravalinha(pai, "APCL", l)) {
      // Back to a percentage: 0.7 is written as 70.
      setnum(e, "dist", l->dist * 100.0, 4);
      setz(e, "Rccg", "Xccg", l->zccg);
      setz(e, "Rcca", "Xcca", l->zcca);
      setz(e, "Rccb", "Xccb", l->zccb);
      setz(e, "Rccc", "Xccc", l->zccc);
    }
  } else if (auto *rl = dynamic_cast<RMCL *>(ev)) {
    gravalinha(pai, "RMCL", rl);
  } else if (auto *ab = dynamic_cast<ABDJ *>(ev)) {
    gravadj(pai, "ABDJ", ab);
  } else if (auto *fe = dynamic_cast<FEDJ *>(ev)) {
    gravadj(pai, "FEDJ", fe);
  } else if (auto *md = dynamic_cast<MDPR *>(ev)) {
    CONTAINER *c = md->devc ? md->devc->container() : nullptr;
    if (!c) {
      naogravado("MDPR", "DISPOSITIVO SEM SUBESTACAO");
      return;
    }
    pugi::xml_node e = pai.append_child("MDPR");
    setnum(e, "time", md->time(), 6);
    settexto(e, "parm", md->parm.c_str());
    setnum(e, "value", md->valornovo, 8);
    settexto(e, "subs", c->name());
    settexto(e, "devc", md->devc->name());
  } else if (auto *dg = dynamic_cast<DGPR *>(ev)) {
    pugi::xml_node e = pai.append_child("DGPR");
    setnum(e, "time", dg->time(), 6);
    settexto(e, "parm", dg->parm.c_str());
    setnum(e, "value", dg->degrau * 100.0, 8);
    gravasubs(e, "DGPR", dg);
  } else if (auto *cv = dynamic_cast<CVPR *>(ev)) {
    pugi::xml_node e = pai.append_child("CVPR");
    setnum(e, "time", cv->time(), 6);
    settexto(e, "parm", cv->parm.c_str());
    pugi::xml_node curva = e.append_child("CURV");
    settexto(curva, "norm", "");
    // The lists count from 1. The shorter one sets the number of points, so no index runs past
    // either.
    for (int i = 1; i <= cv->tempos.n && i <= cv->valores.n; ++i) {
      pugi::xml_node p = curva.append_child("PTO");
      setnum(p, "u", cv->tempos[i], 8);
      setnum(p, "y", cv->valores[i], 8);
    }
    gravasubs(e, "CVPR", cv);
  }
}

} // namespace

int loadevents(const char *path, EVENTS **lista, SEE *rede, const char *grupo)
{
  if (!path || !rede || !lista || !*lista)
    return -9;
  pugi::xml_document doc;
  if (int cod = carregaxml(doc, path); cod != 0)
    return cod;
  pugi::xml_node raiz = doc.document_element();
  const char *versao = raiz.attribute("version").as_string("1");
  // strtol takes the leading digits, so "1.2" passes as 1, while text without a number gives 0 and
  // is refused.
  if (std::strtol(versao, nullptr, 10) != 1)
    return -4;
  return readevents(raiz, lista, rede, grupo) ? 0 : -10;
}

bool readevents(pugi::xml_node elem, EVENTS **lista, SEE *rede, const char *grupo)
{
  if (!rede || !lista || !*lista || std::strcmp(elem.name(), "EVENTS") != 0)
    return false;
  if (grupomodo(grupo)) {
    // Every child is checked before any group is read, so that a failed read adds nothing.
    for (pugi::xml_node c : elem.children())
      if (eevento(c) && std::strcmp(c.name(), "EVENTS") != 0)
        return false;
    bool achou = false;
    for (pugi::xml_node c : elem.children()) {
      if (!eevento(c))
        continue;
      if (std::strcmp(c.attribute("id").as_string(""), grupo) == 0) {
        // The child is known to be an EVENTS element, so the plain read cannot fail and its result
        // is not needed. The loop goes on after a match: groups that share an id are read one
        // after another.
        readevents(c, lista, rede, nullptr);
        achou = true;
      }
    }
    return achou;
  }
  EVENTS *l = *lista;
  for (pugi::xml_node c : elem.children()) {
    if (!eevento(c))
      continue;
    const char *n = c.name();
    if (!std::strcmp(n, "APCB"))
      leapcb(c, l, rede);
    else if (!std::strcmp(n, "RMCB"))
      lermcb(c, l, rede);
    else if (!std::strcmp(n, "APCL"))
      leapcl(c, l, rede);
    else if (!std::strcmp(n, "RMCL"))
      lermcl(c, l, rede);
    else if (!std::strcmp(n, "ABDJ"))
      ledj(c, l, rede, true);
    else if (!std::strcmp(n, "FEDJ"))
      ledj(c, l, rede, false);
    else if (!std::strcmp(n, "MDPR"))
      lemdpr(c, l, rede);
    else if (!std::strcmp(n, "DGPR"))
      ledgpr(c, l, rede);
    else if (!std::strcmp(n, "CVPR"))
      lecvpr(c, l, rede);
  }
  return true;
}

bool saveevents(const char *path, EVENTS *lista, SEE *rede, const char *grupo)
{
  if (!path)
    return false;
  pugi::xml_document doc;
  pugi::xml_node raiz = doc.append_child("EVENTS");
  raiz.append_attribute("version").set_value(1);
  if (!writeevents(raiz, lista, rede, grupo))
    return false;
  return doc.save_file(path, "\t", pugi::format_indent | pugi::format_no_declaration);
}

bool writeevents(pugi::xml_node elem, EVENTS *lista, SEE *rede, const char *grupo)
{
  if (!rede || !lista || std::strcmp(elem.name(), "EVENTS") != 0)
    return false;
  if (grupomodo(grupo)) {
    pugi::xml_node alvo;
    for (pugi::xml_node c : elem.children()) {
      if (!eevento(c))
        continue;
      if (std::strcmp(c.name(), "EVENTS") != 0)
        return false;
      // The first match is kept, but the scan goes on: a child that is not a group must be found
      // before anything is removed or added.
      if (!alvo && std::strcmp(c.attribute("id").as_string(""), grupo) == 0)
        alvo = c;
    }
    if (alvo) {
      // The group keeps its one id; its events are replaced.
      alvo.remove_children();
    } else {
      alvo = elem.append_child("EVENTS");
      alvo.append_attribute("id").set_value(grupo);
    }
    return writeevents(alvo, lista, rede, nullptr);
  }
  for (DISTURB *ev : lista->lista)
    grava(elem, ev);
  return true;
}
