/*
 * Holds the network tree and keeps its topology up to date. Adding or removing an element updates
 * the lists, the back pointers and the substation's graph, reports the change through notifica
 * and, in many cases, marks the topology stale up to the root. SEE::montatopologia then runs
 * AREA::passotopologia one mask at a time: islands form inside substations, merge across lines,
 * receive meters, merge across mutual couplings and then receive control-centre devices.
 * SEE::ativadata runs that build when needed before it activates models. Companies and regions
 * list devices and containers without deleting them.
 */
#include "see/nvsee.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "see/ativacao.h"
#include "see/comm/icomscada.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/view/canvas.h"
#include "see/view/pict.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <typeinfo>
#include <vector>

// The first argument tells the kind of change: 0 altered or connected, 1 added, 2 removed, 3
// moved. Nothing happens without a handler. Removals are reported before the object is deleted, so
// the handler can still read it.
static void notifica(int op, const char *tipo, void *obj, const char *msg)
{
  if (notificaalteracao)
    notificaalteracao(op, tipo, obj, msg);
}

static bool igual(const char *a, const char *b)
{
  // A null matches nothing, not even another null, so a search with a null name finds no element.
  return a && b && std::strcmp(a, b) == 0;
}

static void *dv(DEVICE *d)
{
  // The conversion starts from DEVICE because a handler has to cast the void pointer back to the
  // type it came from; a derived pointer may hold another address.
  return static_cast<void *>(d);
}

// Lists whose items are usually removed soon after they were appended.
template <class T> static bool tirafim(List<T *> &l, T *x)
{
  // Takes out the last listing only. A line with both ends in one substation is listed there twice
  // and needs two calls.
  for (int i = l.n; i >= 1; --i)
    if (l[i] == x)
      return l.removepos(i);
  return false;
}

// ---- Service ----------------------------------------------------------------------------------------

// Installed by the first container unless another service (a test's, or a unit derived from this
// one) is in place. Never destroyed: containers may outlive static destruction.
static void instalaservico()
{
  static SERVREDE *servrede = new SERVREDE;
  static SERVTOPOREDE *servtopo = new SERVTOPOREDE;
  if (typeid(*servsee()) == typeid(SERVSEE))
    setservsee(servrede);
  // Exact types are compared, so a plain SERVTOPO or SERVPMD gives way, while a service derived
  // from either stays.
  const std::type_info &t = typeid(*::servtopo());
  if (t == typeid(SERVTOPO) || t == typeid(SERVPMD))
    setservtopo(servtopo);
}

// The answers in this group accept a null object and return the neutral value for it, so the
// callers of the service need not test first.
const char *SERVREDE::nome(CONTAINER *c)
{
  return c ? c->name() : "";
}
const char *SERVREDE::classe(CONTAINER *c)
{
  return c ? c->classe() : "";
}
CONTAINER *SERVREDE::parent(CONTAINER *c)
{
  return c ? c->parent() : nullptr;
}
CANVAS *SERVREDE::canvas(CONTAINER *c)
{
  return c ? c->canvas() : nullptr;
}
CANVAS *SERVREDE::canvas(PICT *p)
{
  return p ? p->canvas() : nullptr;
}
void *SERVREDE::donocanvas(CANVAS *c)
{
  return c ? c->owner() : nullptr;
}
void SERVREDE::invalidatopologia(CONTAINER *c)
{
  if (c)
    c->invalidatopologia();
}
BARRA *SERVREDE::newbarra(CONTAINER *c, int model)
{
  return c ? c->newbarra(model) : nullptr;
}
void SERVREDE::delbarra(CONTAINER *c, BARRA *b)
{
  if (c)
    c->delbarra(b);
}
void SERVREDE::fundebarras(CONTAINER *c, BARRA *&b1, BARRA *&b2)
{
  if (c)
    c->fundebarras(b1, b2);
}
void SERVREDE::adddevice(CONTAINER *c, DEVICE *d)
{
  if (c)
    c->adddevice(d);
}
int SERVREDE::deldevice(CONTAINER *c, DEVICE *d)
{
  return c ? c->deldevice(d) : 0;
}
DEVICE *SERVREDE::buscadevicesubest(CONTAINER *c, const char *nome)
{
  SUBEST *s = dynamic_cast<SUBEST *>(c);
  return s ? s->buscadevice(nome) : nullptr;
}
void SERVREDE::chaveiaentradas(CONTAINER *c, DEVICE *d)
{
  if (SUBEST *s = dynamic_cast<SUBEST *>(c))
    s->chaveiaentradas(d);
}
// True only when the container has a graph and accepted the device. A container that is neither a
// distribution network nor a substation answers false.
bool SERVREDE::addserie(CONTAINER *c, SERIE *s, int id1, int id2)
{
  if (dCONTAINER *d = dynamic_cast<dCONTAINER *>(c))
    return d->grafo() && d->addserie(s, id1, id2);
  SUBEST *se = dynamic_cast<SUBEST *>(c);
  return se && se->grafo() && se->addserie(s, id1, id2);
}
// A substation or distribution network being destroyed is no longer one here and answers false.
bool SERVREDE::delserie(CONTAINER *c, SERIE *s)
{
  if (dCONTAINER *d = dynamic_cast<dCONTAINER *>(c)) {
    if (!d->grafo())
      return false;
    d->delserie(s);
    return true;
  }
  SUBEST *se = dynamic_cast<SUBEST *>(c);
  if (!se || !se->grafo())
    return false;
  se->delserie(s);
  return true;
}
int SERVREDE::maxgerador(ILHA *i)
{
  return i ? i->maxgerador() : 0;
}
void SERVREDE::delbarra(ILHA *i, BARRA *b)
{
  if (i)
    i->delbarra(b);
}
void SERVREDE::deldevice(EMPRESA *e, DEVICE *d)
{
  if (e)
    e->deldevice(d);
}
void SERVREDE::esquecedevice(DEVICE *d)
{
  ILHA::esquece(d);
}
STATEmut *SERVREDE::stmutua(MUTUA *m)
{
  return m ? m->state() : nullptr;
}
void SERVREDE::apagamutua(MUTUA *m)
{
  delete m;
}

LT *SERVTOPOREDE::linhamutua(MUTUA *m, int k)
{
  return m ? m->lt(k) : nullptr;
}
void SERVTOPOREDE::montagrupo(MUTUA *m)
{
  if (m && m->grpmut())
    m->grpmut()->monta();
}
DEVICE *SERVTOPOREDE::devicemutua(MUTUA *m)
{
  return m;
}
AREA *SERVTOPOREDE::areagrupo(GRPMUT *g)
{
  return g ? g->area() : nullptr;
}
void SERVTOPOREDE::setareagrupo(GRPMUT *g, AREA *a)
{
  if (g)
    g->setarea(a);
}
void SERVTOPOREDE::passoalimtdr(SHUNT *s, int mask, int modo)
{
  if (ALIMTDR *a = dynamic_cast<ALIMTDR *>(s))
    a->passotopologia(mask, modo);
}

// ---- CONTAINER ------------------------------------------------------------------------------------

CONTAINER::CONTAINER(int id, const char *nome, CONTAINER *pai)
    : pai_(pai), id_(id), nome_(nome ? nome : "Sem Identificacao")
{
  instalaservico();
}

DATA *CONTAINER::data()
{
  // Created at the first request; the destructor deletes it. Asking for it just to see whether it
  // exists would create it.
  if (!data_)
    data_ = new DATA("", this);
  return data_;
}

CANVAS *CONTAINER::canvas() const
{
  // Also created at the first request, even from a const container. Without a picture view
  // installed it stays null, and the next call tries again.
  if (!canvas_)
    if (VISTAPICT *vp = vistapict())
      canvas_ = vp->novocanvas(const_cast<CONTAINER *>(this), "CONTAINER");
  return canvas_;
}

CONTAINER::~CONTAINER()
{
  // As deldevice and delcontainer of the first until none is left, in one pass each. A device
  // that asks its container to take it out meanwhile finds nothing to do.
  List<DEVICE *> ds;
  ds.swap(devices);
  for (DEVICE *d : ds)
    delete d;
  List<CONTAINER *> cs;
  cs.swap(containers);
  for (CONTAINER *c : cs)
    delete c;
  if (owner_) {
    // On success the company has already cleared owner_ and taken this container out of its
    // regions. The pointer is cleared here only when the company refuses, as it does for a
    // container it does not list.
    EMPRESA *e = owner_;
    if (!e->delcontainer(this))
      owner_ = nullptr;
  }
  // Pictures and canvas go after the contents, whose own drawings can lie on this canvas. Without
  // a view the pointers are only cleared.
  VISTAPICT *vp = vistapict();
  if (pict_ && vp)
    vp->apagapict(pict_);
  pict_ = nullptr;
  if (canvas_ && vp)
    vp->apagacanvas(canvas_);
  canvas_ = nullptr;
  delete data_;
  data_ = nullptr;
}

void CONTAINER::setid(int id)
{
  // The change is reported before the new value is stored, so a handler still reads the old one
  // here. The setters for name, description and owner keep the same order.
  if (id != id_)
    notifica(0, "CONTAINER", this, "ALTERADO NO. DE ID. DE CONTAINER");
  id_ = id;
}

const char *CONTAINER::setname(const char *texto)
{
  std::string_view novo = texto ? texto : "";
  if (nome_ != novo)
    notifica(0, "CONTAINER", this, "ALTERADO NOME DE ID. DE CONTAINER");
  nome_ = novo;
  return nome_.c_str();
}

const char *CONTAINER::setdscr(const char *texto)
{
  std::string_view novo = texto ? texto : "";
  if (dscr_ != novo)
    notifica(0, "CONTAINER", this, "ALTERADO DESCRICAO DE CONTAINER");
  dscr_ = novo;
  return dscr_.c_str();
}

EMPRESA *CONTAINER::setowner(EMPRESA *e)
{
  if (e != owner_)
    notifica(0, "CONTAINER", this, "ALTERADO PROPRIETARIO DE CONTAINER");
  owner_ = e;
  return e;
}

PICT *CONTAINER::setpict(PICT *p)
{
  // The previous picture is deleted unless it is the same one. The new one goes on the parent's
  // canvas, which this request creates if it does not exist yet, so the parent should be set
  // first.
  VISTAPICT *vp = vistapict();
  if (pict_ && pict_ != p && vp)
    vp->apagapict(pict_);
  pict_ = p;
  if (p && vp) {
    vp->setowner(p, this, "CONTAINER");
    if (pai_ && pai_->canvas())
      vp->addpict(pai_->canvas(), p);
  }
  notifica(0, "CONTAINER", this, "ALTERADO PICT DE CONTAINER");
  return p;
}

DEVICE *CONTAINER::adddevice(DEVICE *d)
{
  if (!d)
    return d;
  // From here on the container owns the device: deldevice or the destructor deletes it.
  devices.add(d);
  d->setcontainer(this);
  return d;
}

int CONTAINER::deldevice(DEVICE *d)
{
  // The device leaves the list before it is deleted. If its destructor asks the container to
  // remove it, the second call finds nothing and returns 0 instead of deleting it again.
  if (!d || !tirafim(devices, d))
    return 0;
  delete d;
  return 1;
}

CONTAINER *CONTAINER::addcontainer(CONTAINER *c)
{
  if (!c)
    return c;
  containers.add(c);
  c->setparent(this);
  return c;
}

bool CONTAINER::delcontainer(CONTAINER *c)
{
  if (!c || !tirafim(containers, c))
    return false;
  delete c;
  return true;
}

DEVICE *CONTAINER::buscadevice(const char *nome, const char *tipo) const
{
  // The first match in list order wins; a null type accepts any device with the name.
  for (DEVICE *d : devices)
    if (igual(d->name(), nome) && (!tipo || igual(d->type(), tipo)))
      return d;
  return nullptr;
}

// ---- AREA -----------------------------------------------------------------------------------------

AREA::AREA(int id, const char *nome) : CONTAINER(id, nome) {}

AREA::~AREA()
{
  // Operation centres, then lines (each leaving both its substations while they exist), then
  // substations; each reported as its delete operation reports it.
  List<COSEE *> cs;
  cs.swap(cosees);
  for (COSEE *c : cs) {
    notifica(2, "CONTAINER", c, "REMOVIDO COSEE DA AREA");
    delete c;
  }
  List<LT *> ls;
  ls.swap(lts);
  for (LT *l : ls)
    apagalt(l);
  List<SUBEST *> ss;
  ss.swap(subests);
  for (SUBEST *s : ss) {
    notifica(2, "CONTAINER", s, "REMOVIDA SUBESTACAO DA AREA");
    delete s;
  }
  // Coupling groups are only registered here, but none outlives the area: a group lets its
  // couplings go when deleted, so the lines of the sub-areas still find them safe.
  while (grpmuts.n > 0) {
    GRPMUT *g = grpmuts[grpmuts.n];
    delete g;
    // The group may have left the list while it was being deleted, as delgrpmut would make it. The
    // pointer is only compared, not followed, and the entry is removed if it is still the last
    // one; otherwise the loop would meet a deleted group.
    if (grpmuts.n > 0 && grpmuts[grpmuts.n] == g)
      grpmuts.removepos(grpmuts.n);
  }
  invalidatopologia();
}

SEE *AREA::sistema() const
{
  // Climbs to the nearest area that knows its system. A sub-area copies the pointer only when it
  // is added, so one added before its parent joined the system has none of its own and finds it
  // through the root.
  for (const CONTAINER *c = this; c; c = c->parent())
    if (const AREA *a = dynamic_cast<const AREA *>(c); a && a->sistema_)
      return a->sistema_;
  return nullptr;
}

void AREA::invalidatopologia()
{
  // Each area on the way up is marked, and only the one without a parent tells the system. The
  // root's mark is what makes montatopologia choose a full build.
  montada_ = 0;
  if (parent())
    parent()->invalidatopologia();
  else if (sistema_)
    sistema_->invalidatopologia();
}

AREA *AREA::area(int i) const
{
  // The cast holds because addarea files nothing but areas in this list; another kind of container
  // added to an area would break it.
  return static_cast<AREA *>(container(i));
}

AREA *AREA::addarea(AREA *a)
{
  if (!a)
    return a;
  a->setsistema(sistema_);
  a->setparent(this);
  invalidatopologia();
  notifica(1, "CONTAINER", a, "ADICIONADA SUB-AREA A AREA");
  addcontainer(a);
  return a;
}

bool AREA::delarea(AREA *a)
{
  // The sub-area is out of the list before it is reported and deleted, so the parent cannot reach
  // it while it is being destroyed.
  if (!a || !tirafim(containers, static_cast<CONTAINER *>(a)))
    return false;
  invalidatopologia();
  notifica(2, "CONTAINER", a, "REMOVIDA SUB-AREA DA AREA");
  delete a;
  return true;
}

SUBEST *AREA::addsubest(SUBEST *s)
{
  if (!s)
    return s;
  s->setparent(this);
  invalidatopologia();
  notifica(1, "CONTAINER", s, "ADICIONADO SUBESTACAO A AREA");
  subests.add(s);
  return s;
}

bool AREA::delsubest(SUBEST *s)
{
  if (!s || !tirafim(subests, s))
    return false;
  invalidatopologia();
  notifica(2, "CONTAINER", s, "REMOVIDA SUBESTACAO DA AREA");
  delete s;
  return true;
}

bool AREA::movesubest(SUBEST *s, AREA *alvo)
{
  // Moving to the same area is refused. The substation is kept, not deleted, and both trees become
  // stale: the target's through addsubest, this one's below.
  if (!s || !alvo || alvo == this || !tirafim(subests, s))
    return false;
  alvo->addsubest(s);
  if (s->pict())
    servtopo()->movepict(canvas(), alvo->canvas(), s->pict());
  invalidatopologia();
  notifica(3, "CONTAINER", s, "MOVIDA SUBESTACAO PARA AREA");
  return true;
}

COSEE *AREA::addcosee(COSEE *c)
{
  if (!c)
    return c;
  c->setparent(this);
  invalidatopologia();
  notifica(1, "CONTAINER", c, "ADICIONADO COSEE A AREA");
  cosees.add(c);
  return c;
}

bool AREA::delcosee(COSEE *c)
{
  if (!c || !tirafim(cosees, c))
    return false;
  invalidatopologia();
  notifica(2, "CONTAINER", c, "REMOVIDO COSEE DA AREA");
  delete c;
  return true;
}

bool AREA::contem(const CONTAINER *c) const
{
  // An area contains itself, and a null container is in none.
  for (; c; c = c->parent())
    if (c == this)
      return true;
  return false;
}

// A line joining s1 is connected to it, so only s1's lines are candidates; those of this tree
// count, the line being added excepted.
bool AREA::existelt(const LT *novo, SUBEST *s1, int no1, SUBEST *s2, int no2, int cir) const
{
  for (int i = 1; i <= s1->maxlt(); ++i) {
    LT *l = s1->lt(i);
    if (l != novo && l->ligapontos(s1, no1, s2, no2, cir) && contem(l->container()))
      return true;
  }
  return false;
}

LT *AREA::addlt(LT *lt, SUBEST *s1, int no1, SUBEST *s2, int no2)
{
  if (!lt || !s1 || !s2)
    return nullptr;
  // Circuit 0 or 1 gives way to the next free number, while any other number already taken raises
  // an exception before the line is changed. With circuits 1 and 2 in use between the same points,
  // a new line asking for 1 tries 2 and gets 3; one asking for 2 is refused.
  int c = lt->cir();
  if (existelt(lt, s1, no1, s2, no2, c)) {
    if (c != 0 && c != 1)
      throw EXCEPTION("Circuito " + std::to_string(c) + " ja existente entre " + s1->name() + " e " +
                      s2->name());
    do
      ++c;
    while (existelt(lt, s1, no1, s2, no2, c));
  }
  lt->cir(c);
  lt->setcontainer(this);
  // An end that already has its substation is left as it is, or the line would be listed there
  // once more.
  if (!lt->subest01())
    s1->conectalt(lt, no1, 1);
  if (!lt->subest02())
    s2->conectalt(lt, no2, 2);
  invalidatopologia();
  if (lt->name()[0] == '\0' || igual(lt->name(), "Sem Identificacao")) {
    // The first call only measures the text and the second writes it. The extra byte is for the
    // terminator, which falls on the string's own. Substations A and B with circuit 3 give "A - B
    // (3)".
    int n = std::snprintf(nullptr, 0, "%s - %s (%u)", s1->name(), s2->name(), (unsigned)lt->cir());
    std::string nome(n, '\0');
    std::snprintf(nome.data(), nome.size() + 1, "%s - %s (%u)", s1->name(), s2->name(), (unsigned)lt->cir());
    lt->setname(nome.c_str());
  }
  notifica(1, "DEVICE", dv(lt), "ADICIONADA LT A AREA");
  lts.add(lt);
  return lt;
}

void AREA::apagalt(LT *lt)
{
  // The caller must already have taken the line out of lts. It leaves its substations before it is
  // deleted; when both ends are in the same one, the two calls remove its two listings there.
  invalidatopologia();
  if (SUBEST *s = dynamic_cast<SUBEST *>(lt->subest01()))
    s->desconectalt(lt);
  if (SUBEST *s = dynamic_cast<SUBEST *>(lt->subest02()))
    s->desconectalt(lt);
  notifica(2, "DEVICE", dv(lt), "REMOVIDA LT DA AREA");
  delete lt;
}

bool AREA::dellt(LT *lt)
{
  if (!lt || !tirafim(lts, lt))
    return false;
  apagalt(lt);
  return true;
}

bool AREA::addgrpmut(GRPMUT *g)
{
  // A group belongs to one area at a time, so one that already has an area is refused and must
  // leave it through delgrpmut first. Neither method deletes the group.
  if (!g || servtopo()->areagrupo(g))
    return false;
  grpmuts.add(g);
  servtopo()->setareagrupo(g, this);
  invalidatopologia();
  return true;
}

bool AREA::delgrpmut(GRPMUT *g)
{
  if (!g || servtopo()->areagrupo(g) != this || !tirafim(grpmuts, g))
    return false;
  servtopo()->setareagrupo(g, nullptr);
  invalidatopologia();
  return true;
}

static ILHA *ilhaterm(SERIE *s, int term)
{
  // Any terminal other than 1 means the second end. Null means that the end has no bus or that its
  // bus is in no island yet.
  BARRA *b = term == 1 ? s->barra01() : s->barra02();
  return b ? b->ilha() : nullptr;
}

void AREA::passotopologia(int mask)
{
  // Sub-areas go first with the same mask. The build passes one bit per call, so each stage covers
  // the whole tree before the next starts; with bits 1 and 4 together, a sub-area's line could
  // reach a substation whose buses have no island yet.
  for (int i = 1; i <= maxcontainer(); ++i)
    area(i)->passotopologia(mask);
  for (int bit : {1, 2, 64})
    if (mask & bit)
      for (SUBEST *s : subests)
        s->passotopologia(bit);
  // Bit 4 joins the islands at the two ends of each line, so bit 1 must have given every end an
  // island before. fundeilhas changes the pointers it receives, which are local copies here.
  if (mask & 4) {
    SEE *see = sistema();
    for (LT *l : lts) {
      ILHA *i1 = ilhaterm(l, 1);
      ILHA *i2 = ilhaterm(l, 2);
      VERIFICA(i1 && "PtrILHA1");
      VERIFICA(i2 && "PtrILHA2");
      if (i1 != i2)
        see->fundeilhas(i1, i2);
    }
    montada_ = 1;
  }
  if (mask & 8)
    for (COSEE *c : cosees)
      c->passotopologia();
  if (mask & 128) {
    SERVTOPO *st = servtopo();
    SEE *see = sistema();
    for (int k = 1; k <= lts.n; ++k) {
      LT *l = lts[k];
      for (int j = 1; j <= l->mutuas.n; ++j) {
        MUTUA *m = l->mutuas[j];
        LT *a = st->linhamutua(m, 1);
        LT *b = st->linhamutua(m, 2);
        if (!a || !b)
          continue;
        // One end of each line is enough, because bit 4 has already joined the islands of both
        // ends. Two islands merge across a coupling only if both have generators; with one dead
        // side they stay apart.
        ILHA *i1 = ilhaterm(a, 1);
        ILHA *i2 = ilhaterm(b, 1);
        if (i1 && i2 && i1 != i2 && i1->maxgerador() != 0 && i2->maxgerador() != 0)
          see->fundeilhas(i1, i2);
      }
    }
    // The groups are built after the merges above. A line's first coupling is enough to reach its
    // group.
    for (int k = 1; k <= lts.n; ++k)
      if (lts[k]->mutuas.n > 0)
        st->montagrupo(lts[k]->mutuas[1]);
  }
  // Switching inputs compares islands, so this bit belongs after the stages that form and merge
  // them.
  if (mask & 16)
    for (SUBEST *s : subests)
      s->passotopologia(16);
}

AREA *AREA::buscaarea(const char *nome)
{
  // Direct sub-areas are compared before any deeper one, so the nearer of two equal names wins.
  // This area itself is not compared.
  for (int i = 1; i <= maxcontainer(); ++i)
    if (igual(area(i)->name(), nome))
      return area(i);
  for (int i = 1; i <= maxcontainer(); ++i)
    if (AREA *a = area(i)->buscaarea(nome))
      return a;
  return nullptr;
}

AREA *AREA::buscaareaid(int id)
{
  for (int i = 1; i <= maxcontainer(); ++i)
    if (area(i)->id() == id)
      return area(i);
  for (int i = 1; i <= maxcontainer(); ++i)
    if (AREA *a = area(i)->buscaareaid(id))
      return a;
  return nullptr;
}

// Own list first, then each sub-area's tree in list order.
template <class R, class F> static R *emarvore(AREA *a, F &&f)
{
  // The result type has to be named by the caller, since it cannot be deduced from the function
  // passed in. The first non-null answer ends the walk.
  if (R *r = f(a))
    return r;
  for (int i = 1; i <= a->maxarea(); ++i)
    if (R *r = emarvore<R>(a->area(i), f))
      return r;
  return nullptr;
}

SUBEST *AREA::buscasubest(const char *nome)
{
  return emarvore<SUBEST>(this, [nome](AREA *a) -> SUBEST * {
    for (int i = 1; i <= a->maxsubest(); ++i)
      if (igual(a->subest(i)->name(), nome))
        return a->subest(i);
    return nullptr;
  });
}

SUBEST *AREA::buscasubestid(int id)
{
  return emarvore<SUBEST>(this, [id](AREA *a) -> SUBEST * {
    for (int i = 1; i <= a->maxsubest(); ++i)
      if (a->subest(i)->id() == id)
        return a->subest(i);
    return nullptr;
  });
}

LT *AREA::buscaltnome(const char *nome)
{
  return emarvore<LT>(this, [nome](AREA *a) -> LT * {
    for (int i = 1; i <= a->maxlt(); ++i)
      if (igual(a->lt(i)->name(), nome))
        return a->lt(i);
    return nullptr;
  });
}

LT *AREA::buscalt(SUBEST *s1, int no1, SUBEST *s2, int no2, int cir)
{
  // Looks through the lines each area lists, unlike existelt, which starts from the lines
  // connected to one substation.
  return emarvore<LT>(this, [=](AREA *a) -> LT * {
    for (int i = 1; i <= a->maxlt(); ++i)
      if (a->lt(i)->ligapontos(s1, no1, s2, no2, cir))
        return a->lt(i);
    return nullptr;
  });
}

BARMTO *AREA::buscabarmtoid(int id)
{
  return emarvore<BARMTO>(this, [id](AREA *a) -> BARMTO * {
    for (int i = 1; i <= a->maxsubest(); ++i)
      if (BARMTO *b = a->subest(i)->buscabarmto(id))
        return b;
    return nullptr;
  });
}

SCADA *AREA::buscascada(const char *nome)
{
  return emarvore<SCADA>(this, [nome](AREA *a) -> SCADA * {
    for (int i = 1; i <= a->maxcosee(); ++i)
      if (SCADA *s = a->cosee(i)->buscascada(nome))
        return s;
    return nullptr;
  });
}

CCO *AREA::buscacco(const char *nome)
{
  return emarvore<CCO>(this, [nome](AREA *a) -> CCO * {
    for (int i = 1; i <= a->maxcosee(); ++i)
      if (CCO *c = a->cosee(i)->buscacco(nome))
        return c;
    return nullptr;
  });
}

// ---- SUBEST ---------------------------------------------------------------------------------------

SUBEST::SUBEST(int id, const char *nome) : CONTAINER(id, nome), PROTeMEDC(this)
{
  grafo_ = new GRAFO(this);
}

SUBEST::~SUBEST()
{
  // Meters, relays and remote units go first, while the devices and nodes they refer to still
  // exist.
  servtopo()->limpapmd(this);
  List<BARRA *> bs;
  // The list is emptied before the first bus is deleted, so a call back into this substation finds
  // no bus to remove.
  bs.swap(barras);
  for (BARRA *b : bs) {
    b->setcontainer(nullptr);
    delete b;
  }
  // Lines go before the graph: a node with a line's branch attached cannot leave it.
  while (lts.n > 0) {
    // Each turn shortens the list: dellt disconnects and deletes the line, and a line that no area
    // lists is only disconnected. Without that second case the loop would not end.
    LT *l = lts[1];
    AREA *a = dynamic_cast<AREA *>(l->container());
    if (!a || !a->dellt(l))
      desconectalt(l);
  }
  while (maxmodulo() > 0)
    delmodulo(modulo(1));
  // The pointer is cleared before the graph is deleted, so a call that comes back through SERVREDE
  // during the deletion sees no graph and answers false.
  GRAFO *g = grafo_;
  grafo_ = nullptr;
  delete g;
  raros_.reset();
}

SUBEST::RAROS &SUBEST::raros()
{
  // Modules and feeders get their lists at the first use. Code that only removes tests raros_
  // instead of calling this, so it creates nothing.
  if (!raros_)
    raros_ = std::make_unique<RAROS>();
  return *raros_;
}

BARRA *SUBEST::newbarra(int model)
{
  BARRA *b = new BARRA(0, nullptr, model);
  addbarra(b);
  return b;
}

void SUBEST::addbarra(BARRA *b)
{
  VERIFICA(b && "_PtrBARRA");
  b->setcontainer(this);
  barras.add(b);
}

void SUBEST::removebarra(BARRA *b)
{
  VERIFICA(b && "_PtrBARRA");
  b->setcontainer(nullptr);
  // A bus this substation does not list only loses its container and is not deleted.
  if (tirafim(barras, b))
    delete b;
}

BARRA *SUBEST::fundebarras(BARRA *&b1, BARRA *&b2)
{
  VERIFICA(b1 && "_PtrBARRA1");
  VERIFICA(b2 && "_PtrBARRA2");
  VERIFICA(b1->container() == this && "_PtrBARRA1->container() == this");
  VERIFICA(b2->container() == this && "_PtrBARRA2->container() == this");
  if (b1 == b2)
    return b1;
  // b1 takes over what b2 had before b2 is deleted. Both references belong to the caller, so b2 is
  // pointed at the survivor; left alone it would name a deleted bus.
  b1->absorve(b2);
  removebarra(b2);
  b2 = b1;
  return b1;
}

void SUBEST::invalidatopologia()
{
  // Only substations marked here rebuild their buses in the next pass with bit 1; the others keep
  // theirs and just regroup them in islands.
  topologia_ = 0;
  if (parent())
    parent()->invalidatopologia();
}

BARMTO *SUBEST::addbarmto(BARMTO *b)
{
  if (!b)
    return b;
  // The graph comes first: if it throws, the section has been neither reported nor listed.
  // addserie and addlogico keep the same order.
  grafo_->addno(b);
  notifica(1, "DEVICE", dv(b), "ADICIONADO BARMTO A SUBESTACAO");
  adddevice(b);
  return b;
}

int SUBEST::delbarmto(BARMTO *b)
{
  if (!b)
    return 0;
  // The node leaves the graph and then the meters that refer to it, and only then is it deleted.
  // The result is 1 if the substation listed the section and 0 otherwise.
  if (b->grafo() == grafo_)
    grafo_->delno(b);
  servtopo()->liberano(this, b);
  notifica(2, "DEVICE", dv(b), "REMOVIDO BARMTO DA SUBESTACAO");
  return deldevice(b);
}

SERIE *SUBEST::addserie(SERIE *s, int no1, int no2)
{
  if (!s)
    return s;
  grafo_->addramo(s, no1, no2);
  notifica(1, "DEVICE", dv(s), "ADICIONADO SERIE A SUBESTACAO");
  adddevice(s);
  return s;
}

int SUBEST::delserie(SERIE *s)
{
  if (!s)
    return 0;
  // The branch leaves the graph and the meters and relays let the device go while it still exists;
  // deldevice deletes it last.
  grafo_->delramo(s);
  servtopo()->liberadevice(this, s);
  notifica(2, "DEVICE", dv(s), "REMOVIDO SERIE DA SUBESTACAO");
  return deldevice(s);
}

// A move from a node the graph does not have is refused before anything is reported.
bool SUBEST::moveserie(SERIE *s, int de, int para, int term)
{
  if (!s || !grafo_->buscano(de))
    return false;
  notifica(3, "DEVICE", dv(s), "MOVIDO SERIE PARA SUBESTACAO");
  grafo_->moveramo(s, de, para, term);
  return true;
}

LOGICO *SUBEST::addlogico(LOGICO *l, int no1, int no2)
{
  if (!l)
    return l;
  grafo_->addramo(l, no1, no2);
  notifica(1, "DEVICE", dv(l), "ADICIONADO LOGICO A SUBESTACAO");
  adddevice(l);
  return l;
}

int SUBEST::dellogico(LOGICO *l)
{
  if (!l)
    return 0;
  // Modules come first because MODULO::dellogico reads the switch's two nodes to decide which ones
  // it drops, and delramo takes the switch out of the graph. A module may list the switch more
  // than once, so it is asked until it answers false.
  for (int i = 1; i <= maxmodulo(); ++i)
    while (modulo(i)->dellogico(l)) {
    }
  grafo_->delramo(l);
  servtopo()->liberadevice(this, l);
  notifica(2, "DEVICE", dv(l), "REMOVIDO LOGICO DA SUBESTACAO");
  return deldevice(l);
}

bool SUBEST::movelogico(LOGICO *l, int de, int para, int term)
{
  if (!l || !grafo_->buscano(de))
    return false;
  notifica(3, "DEVICE", dv(l), "MOVIDO LOGICO PARA SUBESTACAO");
  grafo_->moveramo(l, de, para, term);
  return true;
}

SHUNT *SUBEST::addshunt(SHUNT *s, int no)
{
  if (!s)
    return s;
  // A feeder is also listed apart, before the graph takes it. If the graph throws, that listing is
  // undone and the error goes on to the caller, so no feeder stays listed without a node.
  bool alim = igual(s->type(), "ALIMTDR");
  if (alim)
    raros().alimtdrs.add(s);
  try {
    grafo_->addgrnd(s, no);
  } catch (...) {
    if (alim)
      tirafim(raros_->alimtdrs, s);
    throw;
  }
  notifica(1, "DEVICE", dv(s), "ADICIONADO SHUNT A SUBESTACAO");
  adddevice(s);
  return s;
}

int SUBEST::delshunt(SHUNT *s)
{
  if (!s)
    return 0;
  if (raros_ && igual(s->type(), "ALIMTDR"))
    tirafim(raros_->alimtdrs, s);
  grafo_->delgrnd(s);
  servtopo()->liberadevice(this, s);
  notifica(2, "DEVICE", dv(s), "REMOVIDO SHUNT DA SUBESTACAO");
  return deldevice(s);
}

// A shunt that is not connected has nowhere to move from.
bool SUBEST::moveshunt(SHUNT *s, int no)
{
  if (!s || !s->no())
    return false;
  notifica(3, "DEVICE", dv(s), "MOVIDO SHUNT PARA SUBESTACAO");
  grafo_->movegrnd(s, no);
  return true;
}

void SUBEST::conectalt(LT *lt, int no, int term)
{
  if (!lt)
    return;
  // The substation only lists the line; the area owns and deletes it. There is one listing per
  // connected end.
  lts.add(lt);
  grafo_->conectalt(lt, no, term);
  invalidatopologia();
  notifica(0, "DEVICE", dv(lt), "CONECTADA LT EM SUBESTACAO");
}

void SUBEST::desconectalt(LT *lt)
{
  if (!lt || !tirafim(lts, lt))
    return;
  // Meters and relays here let the line go, but the line itself is kept: deleting it is left to
  // the area.
  servtopo()->liberadevice(this, lt);
  invalidatopologia();
  notifica(0, "DEVICE", dv(lt), "DESCONECTADA LT DE SUBESTACAO");
}

MODULO *SUBEST::addmodulo(MODULO *m)
{
  if (!m)
    return m;
  raros().modulos.add(m);
  m->setparent(this);
  notifica(1, "CONTAINER", m, "ADICIONADO MODULO A SUBESTACAO");
  return m;
}

void SUBEST::delmodulo(MODULO *m)
{
  if (!m || !raros_ || !tirafim(raros_->modulos, m))
    return;
  notifica(2, "CONTAINER", m, "REMOVIDO MODULO DA SUBESTACAO");
  delete m;
}

DEVICE *SUBEST::buscadevice(const char *nome) const
{
  // Meters, relays and remote units are searched before the devices, so one of them hides a device
  // of the same name.
  if (DEVICE *d = servtopo()->buscapmd(const_cast<SUBEST *>(this), nome))
    return d;
  return CONTAINER::buscadevice(nome, nullptr);
}

LOGICO *SUBEST::buscalogico(const char *nome) const
{
  // Searches the branches of the graph, so a switch is found by its connection and not by the
  // device list.
  for (int i = 1; i <= grafo_->maxramo(); ++i)
    if (LOGICO *l = grafo_->ramo(i)->logico(); l && igual(l->name(), nome))
      return l;
  return nullptr;
}

NO *SUBEST::buscano(int id) const
{
  return grafo_->buscano(id);
}

BARMTO *SUBEST::buscabarmto(int id) const
{
  return grafo_->buscabarmto(id);
}

LT *SUBEST::buscalt(const char *nome) const
{
  for (LT *l : lts)
    if (igual(l->name(), nome))
      return l;
  return nullptr;
}

int SUBEST::newno()
{
  return grafo_->criano(0)->id();
}

bool SUBEST::fundesubest(SUBEST *outra)
{
  // The graphs merge first, and a refusal there stops the merge before any device, line or module
  // changes hands.
  if (!outra || outra == this || !grafo_->funde(outra->grafo_))
    return false;
  SERVTOPO *st = servtopo();
  for (DEVICE *d : outra->devices) {
    adddevice(d);
    if (d->pict())
      st->movepict(outra->canvas(), canvas(), d->pict());
  }
  for (LT *l : outra->lts) {
    lts.add(l);
    if (PICT *p = l->pictcontainer(outra))
      st->movepict(outra->canvas(), canvas(), p);
  }
  for (int i = 1; i <= outra->maxmodulo(); ++i)
    addmodulo(outra->modulo(i));
  st->fundepmd(this, outra);
  for (int i = 1; i <= outra->maxalimtdr(); ++i)
    raros().alimtdrs.add(outra->alimtdr(i));
  data()->copia(*outra->data());
  // What was moved must leave the other substation's lists before it is deleted, or its destructor
  // would delete devices, lines and modules that now belong here.
  outra->devices.clear();
  outra->lts.clear();
  outra->raros_.reset();
  invalidatopologia();
  // The area deletes the other substation if it lists it; otherwise it is deleted directly. In
  // both cases the pointer is dead afterwards, so this comes last.
  AREA *a = dynamic_cast<AREA *>(outra->parent());
  if (!a || !a->delsubest(outra))
    delete outra;
  return true;
}

void SUBEST::passotopologia(int mask)
{
  if (mask & 1) {
    // A stale substation makes new buses from its graph. The old ones store their voltages before
    // they are deleted, and the new ones read them back once all are built.
    if (topologia_ == 0) {
      // The voltages survive through the busbar sections.
      List<BARRA *> velhas;
      velhas.swap(barras);
      for (BARRA *b : velhas) {
        b->copiaestado();
        b->setcontainer(nullptr);
        delete b;
      }
      grafo_->montabarras();
      for (BARRA *b : barras) {
        b->leestado();
        b->ajusta();
      }
      // Built: the substation's lists without spare slots.
      ajustalista(barras);
      ajustalista(lts);
      ajustalista(devices);
      ajustalista(containers);
    } else {
      // The buses are kept but leave their islands, so the grouping below starts from buses
      // without one.
      for (BARRA *b : barras)
        if (ILHA *i = b->ilha())
          i->delbarra(b);
    }
    // Islands inside the substation. Buses are appended; the build sorts every island by
    // sequence number once at its end, which gives the order the ordered insertion would.
    AREA *area = dynamic_cast<AREA *>(parent());
    SEE *see = area ? area->sistema() : nullptr;
    VERIFICA(see && "SEE");
    // A bus without an island opens one and pulls in its neighbours, and two islands that meet are
    // merged. With devices A-C and B-C, bus A opens an island and takes C; B opens a second one,
    // finds C in the first, and the two become one.
    for (BARRA *b : barras) {
      ILHA *I = b->ilha();
      if (!I) {
        I = see->newilha();
        I->addbarra(b, 1);
      }
      for (int k = 1; k <= b->maxserie(); ++k) {
        BARRA *o = b->serie(k)->outrabarra(b);
        // Devices that lead out of the substation are left to bit 4 of the area's pass.
        if (!o || o->container() != this)
          continue;
        if (!o->ilha()) {
          I->addbarra(o, 1);
        } else if (o->ilha() != I) {
          ILHA *J = o->ilha();
          // The smaller island is the one deleted, and that may be I. fundeilhas sets both
          // pointers to the survivor, so the rest of the loop can go on using I.
          see->fundeilhas(I, J);
        }
      }
    }
  }
  if (mask & 2)
    servtopo()->passopmd(this);
  if ((mask & 64) && topologia_ == 1)
    for (int i = 1; i <= maxalimtdr(); ++i)
      servtopo()->passoalimtdr(alimtdr(i), 64, 0);
  if ((mask & 16) && topologia_ == 1)
    chaveiaentradas();
  // Any mask sets this mark, so the first pass after an invalidation must have bit 1; otherwise
  // the old buses would be taken as built.
  topologia_ = 1;
}

// ---- SUBEST: meters, relays and remote units ----------------------------------------------------

// The end of a line that lies in this substation (2 when both do); any other device keeps term.
static int termlocal(SUBEST *s, DEVICE *d, int term)
{
  if (!d || !igual(d->type(), "LT"))
    return term;
  LT *lt = static_cast<LT *>(d);
  if (lt->subest02() == s)
    return 2;
  if (lt->subest01() == s)
    return 1;
  return term;
}

MEDIDOR *SUBEST::addmedidorno(MEDIDOR *m, int no)
{
  notifica(1, "DEVICE", dv(m), "ADICIONADO MEDIDOR A SUBESTACAO");
  return PROTeMEDC::addmedidorno(m, buscano(no));
}

MEDIDOR *SUBEST::addmedidordevice(MEDIDOR *m, DEVICE *d, int term)
{
  // The terminal given by the caller is replaced for a line, since the meter has to read the end
  // that lies in this substation.
  term = termlocal(this, d, term);
  notifica(1, "DEVICE", dv(m), "ADICIONADO MEDIDOR A SUBESTACAO");
  return PROTeMEDC::addmedidordevice(m, d, term);
}

bool SUBEST::delmedidor(MEDIDOR *m)
{
  notifica(2, "DEVICE", dv(m), "REMOVIDO MEDIDOR DA SUBESTACAO");
  return PROTeMEDC::delmedidor(m);
}

RELE *SUBEST::addrele(RELE *r, DEVICE *disjnt)
{
  notifica(1, "DEVICE", dv(r), "ADICIONADO RELE A SUBESTACAO");
  return PROTeMEDC::addrele(r, disjnt);
}

bool SUBEST::delrele(RELE *r)
{
  notifica(2, "DEVICE", dv(r), "REMOVIDO RELE DA SUBESTACAO");
  return PROTeMEDC::delrele(r);
}

RTU *SUBEST::addrtu(RTU *u)
{
  notifica(1, "DEVICE", dv(u), "ADICIONADO UTR A SUBESTACAO");
  return PROTeMEDC::addrtu(u);
}

bool SUBEST::delrtu(RTU *u)
{
  notifica(2, "DEVICE", dv(u), "REMOVIDO UTR DA SUBESTACAO");
  return PROTeMEDC::delrtu(u);
}

RELE *SUBEST::ligareleno(RELE *r, int no, int tipo)
{
  return PROTeMEDC::ligareleno(r, buscano(no), tipo);
}

RELE *SUBEST::ligareledevice(RELE *r, DEVICE *d, int term, int tipo)
{
  return PROTeMEDC::ligareledevice(r, d, termlocal(this, d, term), tipo);
}

// An input that reads a meter, or an energised control-centre device, of the device's own island
// is switched on, any other off; an input switched off stays locked until the next pass.
void SUBEST::chaveiaentradas()
{
  for (DEVICE *d : devices)
    chaveiaentradas(d);
}

void SUBEST::chaveiaentradas(DEVICE *d)
{
  // Without a finished topology the islands to compare are not there, so the inputs stay as they
  // are. A device other than a shunt or series device has no island here and is skipped.
  if (topologia_ != 1 || !d)
    return;
  MODEL *m = d->model();
  if (!m || m->entradas.n() == 0)
    return;
  ILHA *ilha;
  if (igual(d->group(), "SHUNT"))
    ilha = static_cast<SHUNT *>(d)->ilha();
  else if (igual(d->group(), "SERIE"))
    ilha = static_cast<SERIE *>(d)->ilhaterm(0);
  else
    return;
  for (BLCINP *b : m->entradas) {
    auto *e = dynamic_cast<iMODEL *>(b);
    if (!e)
      continue;
    DEVICE *s = e->medidor();
    // The lock of the previous pass is lifted before the new decision, and the lock set at the end
    // follows what the input says it became.
    e->settrava(0);
    bool liga = false;
    // An input reading a meter of type STAT is not switched on here, whatever the island.
    if (s && igual(s->group(), "MEDIDOR") && !igual(s->type(), "STAT"))
      liga = servtopo()->ilhamedidor(s, 1) == ilha;
    else if (s && igual(s->group(), "CCO") && s->energizado())
      liga = static_cast<CCO *>(s)->ilha(0) == ilha;
    if (liga)
      e->liga();
    else
      e->desativa();
    e->settrava(e->ativo() ? 0 : 1);
  }
}

// ---- MODULO ---------------------------------------------------------------------------------------

MODULO::MODULO(int id, const char *nome) : CONTAINER(id, nome) {}

MODULO::~MODULO()
{
  // The module only lists its switches, and the base destructor deletes whatever is still in
  // devices, so the list must be empty by then. An entry that dellogico refuses is removed
  // directly, or the loop would not end.
  while (devices.n > 0)
    if (!dellogico(devices[1]))
      devices.removepos(1);
}

static void addunico(List<NO *> &l, NO *no)
{
  if (no && !l.IndexOf(no))
    l.add(no);
}

DEVICE *MODULO::addlogico(DEVICE *d)
{
  if (!d || !igual(d->group(), "LOGICO"))
    return d;
  // Only the listing changes: the switch keeps its container, which still owns it. Its two nodes
  // join the module once each and the list of bay devices is made again from the nodes.
  devices.add(d);
  LOGICO *l = static_cast<LOGICO *>(d);
  addunico(nos, l->no01());
  addunico(nos, l->no02());
  montadevices();
  notifica(1, "DEVICE", dv(d), "ADICIONADO LOGICO A MODULO");
  return d;
}

bool MODULO::dellogico(DEVICE *d)
{
  if (!d || !igual(d->group(), "LOGICO") || !devices.remove(d))
    return false;
  LOGICO *l = static_cast<LOGICO *>(d);
  for (NO *no : {l->no01(), l->no02()}) {
    if (!no)
      continue;
    // A node stays while another switch of the module touches it. With switches 1-2 and 2-3,
    // removing the first drops node 1 and keeps node 2.
    bool fica = false;
    for (DEVICE *o : devices) {
      LOGICO *ol = static_cast<LOGICO *>(o);
      if (ol->no01() == no || ol->no02() == no)
        fica = true;
    }
    if (!fica)
      nos.remove(no);
  }
  montadevices();
  notifica(2, "DEVICE", dv(d), "REMOVIDO LOGICO DE MODULO");
  return true;
}

void MODULO::montadevices()
{
  baydevices.clear();
  auto add = [this](DEVICE *d) {
    if (d && !baydevices.IndexOf(d))
      baydevices.add(d);
  };
  for (NO *no : nos) {
    // A node of type B gives only its busbar section, so the other devices on that busbar are not
    // taken as part of the bay. Other nodes give their shunts and their S and L branches, each
    // device once even when two nodes reach it.
    if (no->typ() == 'B') {
      add(no->barmto());
    } else {
      for (int i = 1; i <= no->maxgrnd(); ++i)
        add(no->grnd(i)->shunt());
      for (int i = 1; i <= no->maxramo(); ++i) {
        RAMO *r = no->ramo(i);
        if (r->typ() == 'S' || r->typ() == 'L')
          add(r->device());
      }
    }
  }
}

// ---- EMPRESA and REGIAO ---------------------------------------------------------------------------

EMPRESA::EMPRESA(int id, const char *nome) : CONTAINER(id, nome) {}

EMPRESA::~EMPRESA()
{
  // Devices and containers are only listed here, and the base destructor deletes what it still
  // finds in both lists. They must therefore be emptied first; deldevice and delcontainer also
  // clear the owner pointers.
  while (devices.n > 0)
    if (!deldevice(devices[1]))
      devices.removepos(1);
  while (containers.n > 0)
    if (!delcontainer(containers[1]))
      containers.removepos(1);
  while (regioes.n > 0)
    delregiao(regioes[1]);
}

DEVICE *EMPRESA::adddevice(DEVICE *d)
{
  if (!d || d->owner() == this)
    return d;
  devices.add(d);
  // The former company clears the owner when it lets the device go, so the new owner is set after
  // that. In the other order the device would end without one.
  if (EMPRESA *antiga = d->owner())
    antiga->deldevice(d);
  notifica(1, "DEVICE", dv(d), "ADICIONADO DEVICE A EMPRESA");
  d->setowner(this);
  segueinterno(d);
  return d;
}

bool EMPRESA::deldevice(DEVICE *d)
{
  if (!d || d->owner() != this || !devices.remove(d))
    return false;
  notifica(2, "DEVICE", dv(d), "REMOVIDO DEVICE DA EMPRESA");
  d->setowner(nullptr);
  segueinterno(d);
  return true;
}

// A switch's internal three-phase element names the switch's company without being listed
// by it: it follows the switch, so it never names a company that is gone.
void EMPRESA::segueinterno(DEVICE *d)
{
  if (LOGICO *l = dynamic_cast<LOGICO *>(d))
    if (CHAVE3ph *e = l->interno())
      e->setowner(d->owner());
}

REGIAO *EMPRESA::addregiao(REGIAO *r)
{
  if (!r || r->parent() == this)
    return r;
  regioes.add(r);
  r->setparent(this);
  notifica(1, "CONTAINER", r, "ADICIONADO REGIAO A EMPRESA");
  return r;
}

bool EMPRESA::delregiao(REGIAO *r)
{
  if (!r || r->parent() != this || !regioes.remove(r))
    return false;
  notifica(2, "CONTAINER", r, "REMOVIDA REGIAO DA EMPRESA");
  delete r;
  return true;
}

CONTAINER *EMPRESA::addcontainer(CONTAINER *c, REGIAO *r)
{
  // A container this company already has is returned untouched, so a region passed with it has no
  // effect.
  if (!c || c->owner() == this)
    return c;
  containers.add(c);
  if (EMPRESA *antiga = c->owner())
    antiga->delcontainer(c);
  c->setowner(this);
  // Only a region of this company may list the container; another one is ignored.
  if (r && regioes.IndexOf(r))
    r->addcontainer(c);
  notifica(1, "CONTAINER", c, "ADICIONADO CONTAINER A EMPRESA");
  return c;
}

// A container filed twice in a region leaves it entirely, so no region keeps a stale entry.
bool EMPRESA::delcontainer(CONTAINER *c)
{
  if (!c || c->owner() != this || !containers.remove(c))
    return false;
  for (REGIAO *r : regioes)
    while (r->delcontainer(c)) {
    }
  notifica(2, "CONTAINER", c, "REMOVIDO CONTAINER DA EMPRESA");
  c->setowner(nullptr);
  return true;
}

REGIAO *EMPRESA::buscaregiao(const char *nome) const
{
  for (REGIAO *r : regioes)
    if (igual(r->name(), nome))
      return r;
  return nullptr;
}

REGIAO *EMPRESA::regiaode(const CONTAINER *c) const
{
  for (REGIAO *r : regioes)
    for (int i = 1; i <= r->maxcontainer(); ++i)
      if (r->container(i) == c)
        return r;
  return nullptr;
}

REGIAO::REGIAO(int id, const char *nome) : CONTAINER(id, nome) {}

REGIAO::~REGIAO()
{
  // As in the company, the list is emptied so the base destructor does not delete containers that
  // belong to others.
  while (containers.n > 0)
    if (!delcontainer(containers[1]))
      containers.removepos(1);
}

CONTAINER *REGIAO::addcontainer(CONTAINER *c)
{
  // Areas are not filed in regions. The argument is returned in that case as well, so the result
  // does not tell whether it was filed.
  if (!c || dynamic_cast<AREA *>(c))
    return c;
  containers.add(c);
  notifica(1, "CONTAINER", c, "ADICIONADO CONTAINER A REGIAO");
  return c;
}

bool REGIAO::delcontainer(CONTAINER *c)
{
  if (!c || dynamic_cast<AREA *>(c) || !containers.remove(c))
    return false;
  notifica(2, "CONTAINER", c, "REMOVIDO CONTAINER DA REGIAO");
  return true;
}

// ---- COSEE, SCADA and CCO -------------------------------------------------------------------------

COSEE::COSEE(int id, const char *nome) : CONTAINER(id, nome)
{
  invalidatopologia();
}

COSEE::~COSEE()
{
  while (scadas.n > 0)
    delscada(scadas[1]);
  while (ccos.n > 0)
    delcco(ccos[1]);
}

void COSEE::invalidatopologia()
{
  // Climbs through the area to its system. An operation centre without an area, as during
  // construction, marks only itself.
  estado_ = 0;
  if (AREA *a = dynamic_cast<AREA *>(parent()))
    if (SEE *s = a->sistema())
      s->invalidatopologia();
}

SCADA *COSEE::addscada(SCADA *s)
{
  VERIFICA(s && "_PtrSCADA");
  s->setcontainer(this);
  invalidatopologia();
  notifica(1, "DEVICE", dv(s), "ADICIONADO SCADA A COSEE");
  scadas.add(s);
  return s;
}

bool COSEE::delscada(SCADA *s)
{
  if (!s)
    return false;
  // The answer is true for any non-null device, but only one listed here is deleted; another just
  // loses its container.
  s->setcontainer(nullptr);
  invalidatopologia();
  notifica(2, "DEVICE", dv(s), "REMOVIDO SCADA DE COSEE");
  if (scadas.remove(s))
    delete s;
  return true;
}

CCO *COSEE::addcco(CCO *c)
{
  VERIFICA(c && "_PtrCCO");
  c->setcontainer(this);
  invalidatopologia();
  notifica(1, "DEVICE", dv(c), "ADICIONADO CCO A COSEE");
  ccos.add(c);
  return c;
}

bool COSEE::delcco(CCO *c)
{
  if (!c)
    return false;
  // With the container cleared first, the invalidation is done once below, and the meters deleted
  // by the device's destructor do not repeat it.
  c->setcontainer(nullptr);
  invalidatopologia();
  notifica(2, "DEVICE", dv(c), "REMOVIDO CCO DE COSEE");
  if (ccos.remove(c))
    delete c;
  return true;
}

SCADA *COSEE::buscascada(const char *nome) const
{
  for (SCADA *s : scadas)
    if (igual(s->name(), nome))
      return s;
  return nullptr;
}

CCO *COSEE::buscacco(const char *nome) const
{
  for (CCO *c : ccos)
    if (igual(c->name(), nome))
      return c;
  return nullptr;
}

void COSEE::passotopologia()
{
  for (CCO *c : ccos) {
    // Mode S files the device in the one island its active inputs agree on, and in none if they
    // differ. Mode N files it in every island its inputs read. Another mode is filed nowhere.
    if (c->modo() == 'S') {
      if (ILHA *i = c->ilha(0))
        i->adddevice(c);
    } else if (c->modo() == 'N') {
      MODEL *m = c->model();
      int n = m ? m->entradas.n() : 0;
      std::vector<ILHA *> vistas;
      for (int k = 1; k <= n; ++k) {
        ILHA *i = c->ilha(k);
        // ILHA::adddevice accepts repeats, so the islands already served are remembered here. Two
        // inputs reading the same island then give one listing.
        if (i && std::find(vistas.begin(), vistas.end(), i) == vistas.end()) {
          vistas.push_back(i);
          i->adddevice(c);
        }
      }
    }
  }
  estado_ = 1;
}

SCADA::SCADA(const char *nome) : RTU(nome)
{
  setgroup("SCADA");
  settype("SCADA");
  icom_ = new ICOMSCADA(this);
}

SCADA::~SCADA()
{
  delete icom_;
}

CCO::CCO(const char *nome) : DEVICE(nome)
{
  setgroup("CCO");
  settype("CCO");
}

CCO::~CCO()
{
  // delmedidor deletes the meter and shortens the list, and addmedidor lets no null in, so each
  // turn makes progress.
  while (medidores.n > 0)
    delmedidor(medidores[1]);
}

int CCO::energizado()
{
  // Outside mode S the device counts as energised. In mode S it needs a single island, and that
  // island needs at least one generator.
  if (modo_ != 'S')
    return 1;
  ILHA *i = ilha(0);
  return i && i->maxgerador() != 0 ? 1 : 0;
}

// The meter's model reads this device through its first input block; a meter whose model has no
// input block is taken without that binding.
DEVICE *CCO::addmedidor(DEVICE *medidor, const char *variavel)
{
  // Only EXPORT meters are taken. Null means refused, and the caller keeps the meter; once
  // accepted, this device deletes it.
  if (!medidor || !igual(medidor->type(), "EXPORT"))
    return nullptr;
  if (container())
    container()->invalidatopologia();
  if (MODEL *m = medidor->model(); m && m->entradas.n() > 0)
    servblc()->setdevice(m->entradas[1], this, 0);
  if (variavel)
    servtopo()->setvariavel(medidor, variavel);
  notifica(1, "DEVICE", dv(medidor), "ADICIONADO MEDIDOR A CCO");
  medidores.add(medidor);
  return medidor;
}

bool CCO::delmedidor(DEVICE *medidor)
{
  if (container())
    container()->invalidatopologia();
  if (!medidor)
    return false;
  notifica(2, "DEVICE", dv(medidor), "REMOVIDO MEDIDOR DO CCO");
  // Only a meter listed here is deleted, though any non-null one gives true.
  if (medidores.remove(medidor))
    delete medidor;
  return true;
}

void CCO::registra(int paridade)
{
  for (DEVICE *m : medidores)
    servtopo()->registra(m, paridade);
}

ILHA *CCO::ilha(int indice)
{
  MODEL *m = model();
  if (!m || visitando_)
    return nullptr;
  // A centre reached again through the centres that feed it sees no island there.
  struct Visita {
    bool &v;
    explicit Visita(bool &x) : v(x) { v = true; }
    // Clears the mark on every way out, exceptions included; a mark left set would make all later
    // calls answer null.
    ~Visita() { v = false; }
  } visita(visitando_);
  // Index 0 asks for the island common to the active inputs, any other for the island of that
  // input. If A reads B and B reads A, A asks B, B asks A again, and that inner call returns null
  // instead of recursing for ever.
  return indice == 0 ? ilhaunica(m) : ilhaentrada(m, indice);
}

ILHA *CCO::ilhaunica(MODEL *m)
{
  ILHA *r = nullptr;
  // Tells "no active input so far" from "the first active input sees no island", which r alone
  // cannot do since it is null in both cases. Inputs in islands 1 and 1 give 1; 1 and 2 give null;
  // none and 1 also give null.
  bool algum = false;
  for (int k = 1; k <= m->entradas.n(); ++k) {
    auto *e = dynamic_cast<iMODEL *>(m->entradas[k]);
    if (!e || e->ativo() != 1)
      continue;
    ILHA *i = ilhaentrada(m, k);
    if (!algum) {
      r = i;
      algum = true;
    } else if (i != r) {
      return nullptr;
    }
  }
  return r;
}

ILHA *CCO::ilhaentrada(MODEL *m, int k)
{
  DEVICE *s = medidorentrada(this, m->entradas[k]);
  // A meter stands for the island of its first measured point, except one of type STAT, which
  // gives none. A control-centre device stands for its own common island, so chains of them are
  // followed.
  if (s && igual(s->group(), "MEDIDOR"))
    return igual(s->type(), "STAT") ? nullptr : servtopo()->ilhamedidor(s, 1);
  if (s && igual(s->group(), "CCO"))
    return static_cast<CCO *>(s)->ilha(0);
  return nullptr;
}

// ---- Model links ----------------------------------------------------------------------------------

BLCINP *entradadevice(DEVICE *d, int i)
{
  MODEL *m = d ? d->model() : nullptr;
  return m ? m->entradas[i] : nullptr;
}

VAROUT *saidadevice(DEVICE *d, int i)
{
  MODEL *m = d ? d->model() : nullptr;
  return m ? m->out(i) : nullptr;
}

BLCINP *buscaentrada(DEVICE *d, const char *nome)
{
  MODEL *m = d ? d->model() : nullptr;
  if (!m)
    return nullptr;
  BLC *b = m->findblc(nome);
  // The name may belong to a block of another kind, which then counts as not found.
  return b ? dynamic_cast<BLCINP *>(b) : nullptr;
}

VAROUT *buscasaida(DEVICE *d, const char *nome)
{
  MODEL *m = d ? d->model() : nullptr;
  return m ? m->out(nome) : nullptr;
}

DEVICE *inputmedidor(BLCINP *e)
{
  auto *i = dynamic_cast<iMODEL *>(e);
  return i ? i->medidor() : nullptr;
}

// iMODEL::medidor already follows a remote unit to the meter that produces the value read.
DEVICE *medidorentrada(DEVICE *, BLCINP *e)
{
  return inputmedidor(e);
}

// A variable's owner is its block, a parameter's the group it was added to.
static bool domodelo(DEVICE *d, const VARS *p)
{
  // The link functions below use this test to refuse a variable that is not part of the given
  // device's model.
  MODEL *m = d && p ? d->model() : nullptr;
  if (!m)
    return false;
  if (p->e(TV_PARM))
    return static_cast<const PARM *>(p)->grp == m;
  return p->partof == m;
}

DEVICE *destinosaida(DEVICE *d, VAROUT *p, int i)
{
  if (!domodelo(d, p))
    return nullptr;
  // Goes from the connected input to its block, from the block to the model at the root, and from
  // there to the device. A missing step gives null.
  VARINP *x = p->fanout[i];
  BLC *b = x ? x->partof : nullptr;
  auto *m = b ? dynamic_cast<MODEL *>(b->root()) : nullptr;
  return m ? m->device() : nullptr;
}

int maxdestinosaida(DEVICE *d, VAROUT *p)
{
  return domodelo(d, p) ? p->fanout.n() : 0;
}

static void invalidacontainer(DEVICE *d)
{
  if (CONTAINER *c = d->container())
    c->invalidatopologia();
}

int ligaimodel(DEVICE *d, VARS *p, DEVICE *o, const char *nome)
{
  MODEL *m = o ? o->model() : nullptr;
  // Like the other link functions, this returns 0 when the link was made and 1 when it was
  // refused, and the checks come before anything is changed.
  if (!nome || !m || !domodelo(d, p))
    return 1;
  // A block with this name is reused, and a missing one is created and handed to o's model. If the
  // name belongs to another kind of block, the link is refused and that block stays as it was.
  BLC *b = m->findblc(nome);
  if (!b)
    b = m->addblc(new iMODEL(nome, nullptr, 0), 0);
  auto *e = dynamic_cast<iMODEL *>(b);
  if (!e)
    return 1;
  e->setvar(p->name());
  e->setdevice(d, 0);
  e->liga();
  // The new input ties d to another device, so the topology is marked stale and the next build
  // takes the link into account.
  invalidacontainer(d);
  return 0;
}

// d's output port named like p, when nothing feeds it yet.
static GRPOUT *portalivre(DEVICE *d, VARS *p)
{
  // Follows d's model without a test, so argumentos must have accepted the device first.
  GRPOUT *g = d->model()->grpout(p->name());
  return g && !g->ptrcnx ? g : nullptr;
}

static bool argumentos(DEVICE *d, VARS *p, DEVICE *o, VARS *v)
{
  return o && v && o->model() && domodelo(d, p);
}

int ligagrpout(DEVICE *d, VARS *p, DEVICE *o, VARS *v)
{
  // Here p is the source and must be an output; it feeds the group output of o's model named like
  // v. A port that already has a source is refused, not replaced.
  if (!argumentos(d, p, o, v) || !p->e(TV_OUT))
    return 1;
  GRPOUT *g = o->model()->grpout(v->name());
  if (!g || g->ptrcnx)
    return 1;
  liga(static_cast<VAROUT *>(p), g);
  return 0;
}

int ligaout(DEVICE *d, VARS *p, DEVICE *o, VARS *v)
{
  // Asks for one thing more than ligagrpout: o's model must have an output named like v.
  if (!argumentos(d, p, o, v) || !o->model()->out(v->name()))
    return 1;
  return ligagrpout(d, p, o, v);
}

int ligagrpinp(DEVICE *d, VARS *p, DEVICE *o, VARS *v)
{
  if (!argumentos(d, p, o, v) || !o->model()->inp(v->name()))
    return 1;
  // The direction is reversed here: o's group input feeds the free output port of d named like p.
  GRPINP *e = o->model()->grpinp(v->name());
  GRPOUT *g = portalivre(d, p);
  if (!e || !g)
    return 1;
  liga(e, g);
  return 0;
}

static int ligafonte(DEVICE *d, VARS *p, VAROUT *fonte)
{
  GRPOUT *g = portalivre(d, p);
  if (!fonte || !g)
    return 1;
  liga(fonte, g);
  return 0;
}

int ligasaida(DEVICE *d, VARS *p, DEVICE *o, VARS *v)
{
  // The output is looked up only after argumentos has accepted o and v. Unlike ligablc, this link
  // also marks d's container stale.
  if (!argumentos(d, p, o, v) || ligafonte(d, p, buscasaida(o, v->name())) != 0)
    return 1;
  invalidacontainer(d);
  return 0;
}

int ligablc(DEVICE *d, VARS *p, DEVICE *o, VARS *v)
{
  if (!argumentos(d, p, o, v))
    return 1;
  return ligafonte(d, p, o->model()->out(v->name()));
}

// ---- SEE ------------------------------------------------------------------------------------------

SEE::SEE(const char *nome) : nome_(nome ? nome : "")
{
  instalaservico();
  area_ = new AREA(0, "");
  // Sub-areas added to the root copy this pointer, and the others reach it by climbing, so it is
  // set before anything is added.
  area_->setsistema(this);
}

SEE::~SEE()
{
  // Islands go first because their destructor writes to the buses they list, which must still
  // exist.
  apagailhas();
  // The network before the companies: a device a company does not list may still name it as
  // its owner (a switch's internal three-phase element takes the switch's), and tells it when
  // it goes.
  AREA *a = area_;
  area_ = nullptr;
  delete a;
  while (empresas.n > 0)
    if (!delempresa(empresas[1]))
      empresas.removepos(1);
}

const char *SEE::setname(const char *texto)
{
  nome_ = texto ? texto : "";
  return nome_.c_str();
}

void SEE::liberatopologia()
{
  // Locks are counted, and a release without a lock changes nothing. montatopologia refuses to run
  // while the count is above zero.
  if (trava_ > 0)
    --trava_;
}

EMPRESA *SEE::addempresa(EMPRESA *e)
{
  if (!e)
    return e;
  empresas.add(e);
  e->setsistema(this);
  notifica(1, "CONTAINER", e, "ADICIONADA EMPRESA AO SEE");
  return e;
}

bool SEE::delempresa(EMPRESA *e)
{
  if (!e || !empresas.remove(e))
    return false;
  notifica(2, "CONTAINER", e, "REMOVIDA EMPRESA DO SEE");
  e->setsistema(nullptr);
  delete e;
  return true;
}

EMPRESA *SEE::buscaempresa(const char *nome) const
{
  for (EMPRESA *e : empresas)
    if (igual(e->name(), nome))
      return e;
  return nullptr;
}

EMPRESA *SEE::buscaempresaid(int id) const
{
  for (EMPRESA *e : empresas)
    if (e->id() == id)
      return e;
  return nullptr;
}

ILHA *SEE::newilha()
{
  ILHA *i = new ILHA(this, "EMS");
  ilhas.add(i);
  i->pos_ = ilhas.n;
  return i;
}

void SEE::delilha(ILHA *i)
{
  if (!i)
    return;
  // The stored position is only a hint: it is used when that place really holds the island, and
  // otherwise the list is searched.
  int p = i->pos_ >= 1 && i->pos_ <= ilhas.n && ilhas[i->pos_] == i ? i->pos_ : ilhas.IndexOf(i);
  if (p == 0)
    return;
  // During a build many islands disappear, so the place is only emptied and counted. Until
  // compactailhas runs, a walk over ilhas can meet a null. Outside a build the list closes up:
  // removing the second of five moves the last three to positions 2 to 4.
  if (adiado_) {
    ilhas[p] = nullptr;
    ++buracos_;
  } else {
    ilhas.removepos(p);
    for (int k = p; k <= ilhas.n; ++k)
      ilhas[k]->pos_ = k;
  }
  delete i;
}

void SEE::fundeilhas(ILHA *&a, ILHA *&b)
{
  VERIFICA(a && "_PtrILHA1");
  VERIFICA(b && "_PtrILHA2");
  VERIFICA(a->parent() == this && "_PtrILHA1->parent() == this");
  VERIFICA(b->parent() == this && "_PtrILHA2->parent() == this");
  if (a == b)
    return;
  // The island with more buses survives, so fewer buses have to be moved. The swap acts on the
  // caller's own pointers, and both name the survivor at the end.
  if (a->maxbarra() < b->maxbarra())
    std::swap(a, b);
  a->funde(b);
  delilha(b);
  b = a;
}

void SEE::apagailhas()
{
  List<ILHA *> velhas;
  velhas.swap(ilhas);
  for (ILHA *i : velhas)
    delete i;
  buracos_ = 0;
}

void SEE::compactailhas()
{
  // Ends the deferred removal even when there is no empty place to close.
  adiado_ = false;
  if (buracos_ == 0)
    return;
  // The order of the islands is kept, and each position is written again since it may have moved
  // forward.
  List<ILHA *> ficam(ilhas.n - buracos_);
  for (ILHA *i : ilhas)
    if (i) {
      ficam.add(i);
      i->pos_ = ficam.n;
    }
  ilhas.swap(ficam);
  buracos_ = 0;
}

// Empty islands go (last to first), every island numbers its buses, the largest come first.
void SEE::fechailhas()
{
  // The empty places must be closed first, because the loop below follows every pointer.
  compactailhas();
  List<ILHA *> ficam(ilhas.n);
  std::vector<ILHA *> vazias;
  for (ILHA *i : ilhas)
    if (i->maxbarra() > 0)
      ficam.add(i);
    else
      vazias.push_back(i);
  ilhas.swap(ficam);
  for (auto it = vazias.rbegin(); it != vazias.rend(); ++it)
    delete *it;
  for (ILHA *i : ilhas)
    i->numerabarras(0);
  // Islands of equal size may end in any order among themselves. The positions are written after
  // the sort, since it moves the islands.
  if (ilhas.n >= 2)
    std::sort(ilhas.begin(), ilhas.end(), [](const ILHA *x, const ILHA *y) { return x->maxbarra() > y->maxbarra(); });
  for (int k = 1; k <= ilhas.n; ++k)
    ilhas[k]->pos_ = k;
}

static EXCEPTION comoexcecao(std::exception_ptr e)
{
  // Turns whatever was thrown into an EXCEPTION, so the callers of montatopologia have one type to
  // catch; another standard exception keeps only its text.
  try {
    std::rethrow_exception(e);
  } catch (const EXCEPTION &x) {
    return x;
  } catch (const std::exception &x) {
    return EXCEPTION(x.what());
  } catch (...) {
    return EXCEPTION("Erro desconhecido na montagem da topologia");
  }
}

bool SEE::montatopologia(int modo)
{
  // False means that the build is locked or that the islands were kept; true means that they were
  // all built anew.
  if (trava_ > 0)
    return false;
  const bool completa = area_->montada() == 0;
  GRPMUT::novaepoca();
  if (completa) {
    apagailhas();
  } else {
    // The control-centre devices are filed again by the operation-centre pass.
    for (ILHA *i : ilhas)
      for (DEVICE *d : i->tiraccos())
        if (d->container())
          d->container()->invalidatopologia();
  }
  int etapa = 0; // 1 while the islands are being formed, 2 once they are whole
  try {
    if (completa) {
      etapa = 1;
      // From here to fechailhas, removed islands leave empty places instead of shifting the list
      // at each merge.
      adiado_ = true;
      // The whole tree needs its islands before any line joins them, hence two calls and not one
      // with both bits.
      area_->passotopologia(1);
      area_->passotopologia(4);
      etapa = 2;
      // Meters are filed once the lines have joined the islands. If the coupling pass merges two
      // islands later, ILHA::funde carries the filed meters along.
      area_->passotopologia(2);
      area_->passotopologia(128);
      // Closes the list after the last merge: later passes find no null, and every bus has its
      // final number. An error after this point leaves the islands in place.
      fechailhas();
      etapa = 3;
    } else {
      // A coupling group whose lines' or couplings' data changed since its build rebuilds; the
      // islands are whole, so the pass joins none.
      area_->passotopologia(128);
    }
    if (area_->montada() == 1) {
      area_->passotopologia(8);
      area_->passotopologia(16);
      if (modo == 2)
        area_->passotopologia(64);
      topologia_ = 1;
    }
  } catch (...) {
    EXCEPTION x = comoexcecao(std::current_exception());
    // Islands still being formed are thrown away, while islands already whole are closed and kept.
    // In both cases the area becomes stale, so the next call builds everything. An error at
    // another stage leaves islands and area as they are and clears only topologia_.
    if (etapa == 1) {
      compactailhas();
      apagailhas();
    } else if (etapa == 2) {
      fechailhas();
    }
    adiado_ = false;
    if (etapa == 1 || etapa == 2)
      area_->invalidatopologia();
    topologia_ = 0;
    throw x;
  }
  return completa;
}

void SEE::registra()
{
  for (ILHA *i : ilhas)
    i->registra(paridade_);
  // The parity alternates between 0 and 1, one step per call, and all islands of a call get the
  // same value.
  paridade_ = paridade_ == 1 ? 0 : 1;
}

void SEE::atualizareles()
{
  for (ILHA *i : ilhas)
    if (i->maxgerador() != 0)
      i->atualizareles();
}

// One callback per thread: an activation reports only to the thread that runs it.
thread_local std::function<void(int, int)> avancoativacao;

namespace
{

struct Ativacao {
  int feitos = 0, total = 0;
};
thread_local Ativacao ativacao;

int unidades(AREA *a)
{
  // Counts what SEE::ativa reports, one unit for each operation centre, substation and line. An
  // area with 1, 3 and 4 of them gives 8. If ativa reports something else, this sum must change
  // with it, or the progress will not end at the total.
  int n = a->maxcosee() + a->maxsubest() + a->maxlt();
  for (int i = 1; i <= a->maxarea(); ++i)
    n += unidades(a->area(i));
  return n;
}

void avancaativacao()
{
  ++ativacao.feitos;
  if (avancoativacao)
    avancoativacao(ativacao.feitos, ativacao.total);
}

} // namespace

void SEE::ativa(AREA *a, const char *nome)
{
  for (int i = 1; i <= a->maxcosee(); ++i) {
    COSEE *c = a->cosee(i);
    for (int k = 1; k <= c->maxcco(); ++k)
      c->cco(k)->data()->ativa(nome);
    avancaativacao();
  }
  for (int i = 1; i <= a->maxsubest(); ++i) {
    SUBEST *s = a->subest(i);
    // Devices are asked whether they have data first, because not all of them do. Control-centre
    // devices and lines are activated without that test.
    for (int k = 1; k <= s->maxdevice(); ++k)
      if (s->device(k)->temdata())
        s->device(k)->data()->ativa(nome);
    avancaativacao();
  }
  for (int i = 1; i <= a->maxlt(); ++i) {
    LT *l = a->lt(i);
    l->data()->ativa(nome);
    for (int k = 1; k <= l->mutuas.n; ++k)
      if (DEVICE *m = servtopo()->devicemutua(l->mutuas[k]))
        m->data()->ativa(nome);
    avancaativacao();
  }
  for (int i = 1; i <= a->maxarea(); ++i)
    ativa(a->area(i), nome);
}

void SEE::ativadata(const char *nome)
{
  // Models initialise at their buses' voltages. A device without a bus reads the nominal voltage:
  // a load's state would be fitted to 1 pu and a voltage-controlled generator would take 1 pu as
  // its set point, and a later build would not mend either. A topology out of date is built first;
  // its errors reach the caller with nothing activated.
  if (topologia_ != 1)
    montatopologia(1);
  // The tree is counted only when somebody listens; otherwise the total stays 0. The counter
  // restarts with each activation.
  ativacao = {0, avancoativacao ? unidades(area_) : 0};
  ativa(area_, nome);
  // Models installed on a built topology get their inputs switched as its pass would.
  if (topologia_ == 1)
    area_->passotopologia(16);
  // The models are built: the libraries' trees wait as text for the next model or picture read.
  guardalibmodels();
  guardalibgraphs();
}
