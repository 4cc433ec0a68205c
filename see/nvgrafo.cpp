/*
 * Keeps a graph of numbered nodes, two-ended branches and one-ended connections, and reduces it to
 * buses that the container makes and merges. Adding an item through GRAFO settles its circuit
 * number, finds or creates its end nodes, attaches it, lists it and then marks the topology out of
 * date. An attachment is held on both sides, the item pointing at its node and the node listing
 * the item, so ends must change through the connect, move and disconnect methods. montabarras then
 * reads those attachments and the switch states, and expects the buses of an earlier pass to be
 * gone.
 */
#include "see/nvgrafo.h"

#include "see/data/data.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/servsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <string>

// The hook is optional. Id, circuit and terminal changes call it before the field is written, so
// it still sees the old value; setpict calls it afterwards.
static void notifica(int op, const char *tipo, void *obj, const char *msg)
{
  if (notificaalteracao)
    notificaalteracao(op, tipo, obj, msg);
}

// Items are listed once; the latest ones are the likeliest to go, so the search starts at the end.
template <class T> static bool tiralista(List<T *> &l, T *x)
{
  for (int i = l.n; i >= 1; --i)
    if (l[i] == x)
      return l.removepos(i);
  return false;
}

// ---- NO ------------------------------------------------------------------------------------------

// A node's attribute data is made at its first request: a busbar section answers with its
// device's, so most nodes never need their own.
NO::NO(int id) : id_(id), data_(nullptr) {}

// When the graph itself deletes a node it clears grafo_ first, so the unlisting below is skipped
// and the list being walked is not altered.
NO::~NO()
{
  if (barra_)
    barra_->delno(this);
  // A node destroyed while still listed (a busbar section deleted without leaving its graph) must
  // not stay in the graph's lists.
  if (grafo_) {
    // Must come before the removal from the list: in a small graph desindexa looks the node up
    // there before it lowers the free-id mark.
    grafo_->desindexa(this);
    tiralista(grafo_->nos, this);
    grafo_ = nullptr;
  }
  if (pict_ && vistapict())
    vistapict()->apagapict(pict_);
  delete data_;
}

DATA *NO::data()
{
  if (!data_)
    data_ = new DATA("", this);
  return data_;
}
int *NO::usr1()
{
  return &usr_[0];
}
int *NO::usr2()
{
  return &usr_[1];
}
int *NO::usr3()
{
  return &usr_[2];
}

// A clash throws before the hook runs or anything changes. The new id is stored before reindexa,
// which reads it from the node and gets the old one as an argument.
int NO::setid(int id)
{
  if (id == id_)
    return id_;
  if (grafo_) {
    NO *outro = grafo_->buscano(id);
    if (outro && outro != this)
      throw EXCEPTION("Identificador de no ja existente no grafo: " + std::to_string(id));
  }
  notifica(0, "NO", this, "ALTERADO NO. DE ID. DE NO");
  int antigo = id_;
  id_ = id;
  if (grafo_)
    grafo_->reindexa(this, antigo);
  return id_;
}

// The previous picture is erased unless the same one is set again. Null just clears it, and
// without a canvas for the container the picture gets its owner but is not placed.
PICT *NO::setpict(PICT *p)
{
  VERIFICA(grafo_);
  VISTAPICT *vp = vistapict();
  if (pict_ && pict_ != p && vp)
    vp->apagapict(pict_);
  pict_ = p;
  if (p && vp) {
    vp->setowner(p, this, "NO");
    if (CANVAS *c = servsee()->canvas(grafo_->container()))
      vp->addpict(c, p);
  }
  notifica(0, "PICT", p, "ALTERADO PICT DE NO");
  return p;
}

// The type letter alone decides the cast, so 'B' may be set only by a BARMTO.
BARMTO *NO::barmto()
{
  return typ_ == 'B' ? static_cast<BARMTO *>(this) : nullptr;
}

void NO::addramo(RAMO *r)
{
  VERIFICA(r && "_PtrRAMO");
  ramos_.add(r);
}
bool NO::delramo(RAMO *r)
{
  return ramos_.remove(r);
}
void NO::addgrnd(GRND *g)
{
  VERIFICA(g && "_PtrGRND");
  grnds_.add(g);
}
bool NO::delgrnd(GRND *g)
{
  return grnds_.remove(g);
}

// ---- RAMO ----------------------------------------------------------------------------------------

RAMO::RAMO(int cir) : cir_(cir) {}

// Virtual calls in a destructor stop at this class, so this runs RAMO's own desconecta. Leaving
// the graph's list here keeps it from holding a dead pointer.
RAMO::~RAMO()
{
  desconecta();
  if (lista_)
    lista_->tira(this);
}

// For a branch with free ends: nodes it was attached to before are not released here.
void RAMO::conecta(NO *no1, NO *no2)
{
  VERIFICA(no1 && "_PtrNO1");
  VERIFICA(no2 && "_PtrNO2");
  notifica(0, "RAMO", this, "CONECTADO NO TERMINAL DE RAMO");
  no1_ = no1;
  no1->addramo(this);
  notifica(0, "RAMO", this, "CONECTADO NO TERMINAL DE RAMO");
  no2_ = no2;
  no2->addramo(this);
}

// With term 0, whichever ends sit at a move; with 1 or 2 that end moves and a is not compared. A
// branch 4-4 moved from 4 to 9 becomes 9-9 with term 0, but 9-4 with term 1.
void RAMO::move(NO *a, NO *b, int term)
{
  VERIFICA(a && b);
  bool m1 = term == 1 || (term == 0 && no1_ == a);
  bool m2 = term == 2 || (term == 0 && no2_ == a);
  if (m1) {
    notifica(0, "RAMO", this, "MOVIDO CONEXAO DO NO TERMINAL DE RAMO");
    if (no1_)
      no1_->delramo(this);
    no1_ = b;
    b->addramo(this);
  }
  if (m2) {
    notifica(0, "RAMO", this, "MOVIDO CONEXAO DO NO TERMINAL DE RAMO");
    if (no2_)
      no2_->delramo(this);
    no2_ = b;
    b->addramo(this);
  }
}

// The ends become null, so a second call, as when the destructor follows GRAFO::delramo, touches
// no node.
void RAMO::desconecta()
{
  notifica(0, "RAMO", this, "DESCONECTADO NO TERMINAL DE RAMO");
  if (no1_)
    no1_->delramo(this);
  if (no2_)
    no2_->delramo(this);
  no1_ = no2_ = nullptr;
}

// Replaces the node at one terminal and leaves the other as it is, so a branch can be attached at
// a single end. Other terminal numbers are ignored.
void RAMO::conectaterm(NO *no, int term)
{
  if (term != 1 && term != 2)
    return;
  VERIFICA(no && "_PtrNO");
  notifica(0, "RAMO", this, "CONECTADO NO TERMINAL DE RAMO");
  NO *&fim = term == 1 ? no1_ : no2_;
  if (fim)
    fim->delramo(this);
  fim = no;
  no->addramo(this);
}

int RAMO::cir(int c)
{
  if (c != 0 && c != cir_) {
    notifica(0, "RAMO", this, "ALTERADO NO. DO CIRCUITO DE RAMO");
    cir_ = c;
  }
  return cir_;
}

// Null while an end is free or when the ends lie in different graphs.
GRAFO *RAMO::grafo() const
{
  if (!no1_ || !no2_ || no1_->grafo() != no2_->grafo())
    return nullptr;
  return no1_->grafo();
}

NO *RAMO::nooposto(const NO *no) const
{
  if (no && no == no1_)
    return no2_;
  if (no && no == no2_)
    return no1_;
  return nullptr;
}

// The ends match in either order and circuit 0 matches any. For a branch 3-7 of circuit 2, (7, 3,
// 0) matches and (7, 3, 1) does not.
bool RAMO::liga(int id1, int id2, int c) const
{
  VERIFICA(id1 != 0 && id2 != 0);
  VERIFICA(no1_ && no2_);
  if (c != 0 && c != cir_)
    return false;
  int a = no1_->id(), b = no2_->id();
  return (a == id1 && b == id2) || (a == id2 && b == id1);
}

SERIE *RAMO::serie()
{
  return typ_ == 'S' ? static_cast<SERIE *>(this) : nullptr;
}
LOGICO *RAMO::logico()
{
  return typ_ == 'L' ? static_cast<LOGICO *>(this) : nullptr;
}
// DEVICE is not a base of RAMO, so the pointer has to pass through the concrete class to be
// adjusted correctly.
DEVICE *RAMO::device()
{
  if (typ_ == 'S')
    return static_cast<SERIE *>(this);
  if (typ_ == 'L')
    return static_cast<LOGICO *>(this);
  return nullptr;
}

// ---- GRND ----------------------------------------------------------------------------------------

// A shunt device's connection: 32 bytes, its number beside its circuit.
static_assert(sizeof(void *) != 8 || sizeof(GRND) == 32);

GRND::GRND(int cir) : cir_(cir) {}

GRND::~GRND()
{
  desconecta();
  if (lista_)
    lista_->tira(this);
}

void GRND::conecta(NO *no)
{
  if (!no)
    return;
  notifica(0, "GRND", this, "CONECTADO NO TERMINAL DE GRND");
  no_ = no;
  no->addgrnd(this);
}

// Unlike conecta, needs a connection that is already attached, since it releases the old node
// without a test.
void GRND::move(NO *no)
{
  VERIFICA(no_ && no);
  notifica(0, "GRND", this, "MOVIDA CONEXAO DO NO TERMINAL DE GRND");
  no_->delgrnd(this);
  no_ = no;
  no->addgrnd(this);
}

void GRND::desconecta()
{
  notifica(0, "GRND", this, "DESCONECTADO NO TERMINAL DE GRND");
  if (no_)
    no_->delgrnd(this);
  no_ = nullptr;
}

int GRND::cir(int c)
{
  if (c != 0 && c != cir_) {
    notifica(0, "GRND", this, "ALTERADO NO. DO CIRCUITO DE GRND");
    cir_ = c;
  }
  return cir_;
}

bool GRND::liga(int id, int c) const
{
  VERIFICA(id != 0);
  if (!no_ || no_->id() != id)
    return false;
  return c == 0 || c == cir_;
}

// A connection has no type letter, so the run-time type decides.
SHUNT *GRND::shunt()
{
  return dynamic_cast<SHUNT *>(this);
}

// ---- GRAFO ---------------------------------------------------------------------------------------

GRAFO::GRAFO(CONTAINER *cont) : cont_(cont)
{
  alterado();
}

// Branches and connections are detached but not deleted, and busbar nodes also outlive the graph;
// only plain nodes are its own. The items go first because a node may be dropped only when nothing
// is attached to it.
GRAFO::~GRAFO()
{
  // Without a container, alterado and the bus requests do nothing, so the teardown cannot call
  // back into it.
  cont_ = nullptr;
  // As removing the first entry until none is left, without shifting the lists each time.
  for (RAMO *r : ramos) {
    // Cleared so that the branch's destructor, which may run later, does not reach for this graph.
    r->lista_ = nullptr;
    r->desconecta();
  }
  ramos.clear();
  for (GRND *g : grnds) {
    g->lista_ = nullptr;
    g->desconecta();
  }
  grnds.clear();
  for (NO *no : nos) {
    VERIFICA(no->maxramo() == 0 && no->maxgrnd() == 0);
    no->grafo_ = nullptr;
    if (no->typ() != 'B')
      delete no;
  }
  nos.clear();
  ids_.reset();
}

void GRAFO::alterado()
{
  if (cont_)
    servsee()->invalidatopologia(cont_);
}

BARRA *GRAFO::newbarra(int model)
{
  return cont_ ? servsee()->newbarra(cont_, model) : nullptr;
}

void GRAFO::delbarra(BARRA *b)
{
  if (cont_)
    servsee()->delbarra(cont_, b);
}

void GRAFO::fundebarras(BARRA *&b1, BARRA *&b2)
{
  if (cont_)
    servsee()->fundebarras(cont_, b1, b2);
}

NO *GRAFO::buscano(int id) const
{
  if (ids_) {
    auto it = ids_->find(id);
    return it == ids_->end() ? nullptr : it->second;
  }
  // Null slots are skipped because montabarras leaves holes in the list while it compacts it.
  for (NO *no : nos)
    if (no && no->id_ == id)
      return no;
  return nullptr;
}

bool GRAFO::listado(const NO *no) const
{
  for (NO *n : nos)
    if (n == no)
      return true;
  return false;
}

BARMTO *GRAFO::buscabarmto(int id) const
{
  NO *no = buscano(id);
  return no ? no->barmto() : nullptr;
}

// Only the branches at the first node are examined; the lowest sequence number gives the one a
// scan of the whole graph list would meet first. With numbers 5 and 2 both matching, 2 is
// returned. Id 0 finds nothing.
RAMO *GRAFO::buscaramo(int id1, int id2, int c) const
{
  NO *no = buscano(id1);
  if (!no || id1 == 0 || id2 == 0)
    return nullptr;
  RAMO *melhor = nullptr;
  // The tests on both ends come before liga, which insists on them: a branch may be attached at
  // one terminal only.
  for (RAMO *r : no->ramos_)
    if (r->lista_ == this && r->no1_ && r->no2_ && r->liga(id1, id2, c) &&
        (!melhor || r->seq_ < melhor->seq_))
      melhor = r;
  return melhor;
}

GRND *GRAFO::buscagrnd(int id, int c) const
{
  NO *no = buscano(id);
  if (!no || id == 0)
    return nullptr;
  GRND *melhor = nullptr;
  for (GRND *g : no->grnds_)
    if (g->lista_ == this && g->liga(id, c) && (!melhor || g->seq_ < melhor->seq_))
      melhor = g;
  return melhor;
}

// Id 0 asks for the lowest free id. With nodes 1, 2 and 4 the mark advances from 1 to 3 and node 3
// is made; the next such call passes 3 and 4 and makes 5.
NO *GRAFO::criano(int id)
{
  if (id != 0) {
    if (NO *no = buscano(id))
      return no;
    return addno(new NO(id));
  }
  while (buscano(livre_))
    ++livre_;
  return addno(new NO(livre_));
}

// On an id clash a busbar already listed wins with an exception, a busbar replaces a plain node,
// and a plain newcomer is returned unlisted, leaving the listed node in place.
NO *GRAFO::addno(NO *no)
{
  VERIFICA(no && "_PtrNO");
  NO *antigo = buscano(no->id());
  if (antigo == no)
    return no;
  if (antigo) {
    if (antigo->typ() == 'B')
      throw EXCEPTION("No " + std::to_string(no->id()) + " ja pertence a um barramento do grafo");
    if (no->typ() != 'B')
      return no;
    // Each move takes the first entry off the old node, so the loop ends when its list is empty,
    // as delno requires.
    while (antigo->maxramo() > 0)
      antigo->ramo(1)->move(antigo, no, 0);
    while (antigo->maxgrnd() > 0)
      antigo->grnd(1)->move(no);
    delno(antigo);
  }
  no->grafo_ = this;
  nos.add(no);
  if (ids_) {
    (*ids_)[no->id()] = no;
  } else if (nos.n > LIMITEIDS) {
    // Made when the 17th node is listed. The new node is already in the list, so this fill
    // includes it. The map is then kept even if the graph shrinks.
    ids_ = std::make_unique<std::unordered_map<int, NO *>>();
    ids_->reserve((size_t)nos.n);
    for (NO *n : nos)
      if (n)
        (*ids_)[n->id()] = n;
  }
  return no;
}

// Ids are unique among the listed nodes, so a small graph's list answers as the map does: a node
// is indexed under its id exactly while it is listed.
void GRAFO::desindexa(NO *no)
{
  if (ids_) {
    auto it = ids_->find(no->id());
    if (it == ids_->end() || it->second != no)
      return;
    ids_->erase(it);
  } else if (!listado(no)) {
    return;
  }
  // Keeps the rule that no id below the mark is free: with the mark at 8, removing node 3 brings
  // it back to 3. Ids of 0 or less are not handed out and leave it alone.
  if (no->id() > 0 && no->id() < livre_)
    livre_ = no->id();
}

void GRAFO::reindexa(NO *no, int antigo)
{
  // The old entry is erased only if it still names this node. A small graph has no entry to
  // change, but its free-id mark must drop all the same.
  if (ids_) {
    auto it = ids_->find(antigo);
    if (it != ids_->end() && it->second == no) {
      ids_->erase(it);
      if (antigo > 0 && antigo < livre_)
        livre_ = antigo;
    }
    (*ids_)[no->id()] = no;
  } else if (listado(no) && antigo > 0 && antigo < livre_) {
    livre_ = antigo;
  }
}

void GRAFO::delno(NO *no)
{
  VERIFICA(no && "_PtrNO");
  VERIFICA(no->maxramo() == 0 && no->maxgrnd() == 0);
  // The order matters: grafo_ is cleared so that the destructor does not unlist again, and the
  // index is updated while the node is still listed. A busbar node is only unlisted, not deleted.
  no->grafo_ = nullptr;
  desindexa(no);
  if (tiralista(nos, no) && no->typ() != 'B')
    delete no;
}

void GRAFO::listaramo(RAMO *r)
{
  r->lista_ = this;
  r->seq_ = ++seq_;
  ramos.add(r);
}

void GRAFO::listagrnd(GRND *g)
{
  if (seq_ >= (long)UINT32_MAX)
    renumera();
  g->lista_ = this;
  g->seq_ = (uint32_t)++seq_;
  grnds.add(g);
}

// The lists hold their items in the order of their numbers (each listed one is appended with the
// next number, and removals keep the order).
void GRAFO::renumera()
{
  // One counter serves both lists, and numbers are compared only within a list. Branches 3 and 9
  // with connection 5 become 1, 2 and 3.
  long k = 0;
  for (RAMO *r : ramos)
    r->seq_ = ++k;
  for (GRND *g : grnds)
    g->seq_ = (uint32_t)++k;
  seq_ = k;
}

void GRAFO::tira(RAMO *r)
{
  tiralista(ramos, r);
  r->lista_ = nullptr;
}

void GRAFO::tira(GRND *g)
{
  tiralista(grnds, g);
  g->lista_ = nullptr;
}

// A taken circuit number above 1 is refused before any node is created. Numbers 0 and 1 count as
// unspecified and move to the next free one: with circuits 1 and 2 present, a branch asking for 1
// gets 3. An end id of 0 makes a new node.
RAMO *GRAFO::addramo(RAMO *r, int id1, int id2)
{
  VERIFICA(r && "_PtrRAMO");
  int c = r->cir();
  if (buscaramo(id1, id2, c)) {
    if (c != 0 && c != 1)
      throw EXCEPTION("Circuito " + std::to_string(c) + " ja existente entre os nos " + std::to_string(id1) +
                      " e " + std::to_string(id2));
    do
      ++c;
    while (buscaramo(id1, id2, c));
  }
  r->cir(c);
  NO *n1 = criano(id1);
  NO *n2 = criano(id2);
  r->conecta(n1, n2);
  listaramo(r);
  alterado();
  return r;
}

// Node a must exist; node b is created when missing.
void GRAFO::moveramo(RAMO *r, int a, int b, int term)
{
  VERIFICA(r);
  NO *noa = buscano(a);
  VERIFICA(noa && "PtrNOo");
  NO *nob = criano(b);
  r->move(noa, nob, term);
  alterado();
}

// The branch is not deleted. One that this graph does not list keeps its ends, though the topology
// is still marked out of date.
void GRAFO::delramo(RAMO *r)
{
  VERIFICA(r && "_PtrRAMO");
  if (r->lista_ == this) {
    tira(r);
    r->desconecta();
  }
  alterado();
}

GRND *GRAFO::addgrnd(GRND *g, int id)
{
  VERIFICA(g && "_PtrGRND");
  int c = g->cir();
  if (buscagrnd(id, c)) {
    if (c != 0 && c != 1)
      throw EXCEPTION("Circuito " + std::to_string(c) + " ja existente no no " + std::to_string(id));
    do
      ++c;
    while (buscagrnd(id, c));
  }
  g->cir(c);
  g->conecta(criano(id));
  listagrnd(g);
  alterado();
  return g;
}

void GRAFO::movegrnd(GRND *g, int id)
{
  VERIFICA(g);
  g->move(criano(id));
  alterado();
}

void GRAFO::delgrnd(GRND *g)
{
  VERIFICA(g && "_PtrGRND");
  if (g->lista_ == this) {
    tira(g);
    g->desconecta();
  }
  alterado();
}

void GRAFO::conectalt(RAMO *r, int id, int term)
{
  VERIFICA(r && "_PtrRAMO");
  VERIFICA(r->typ() == 'S');
  r->conectaterm(criano(id), term);
  alterado();
}

// All or nothing: an id present in both graphs is found before anything moves. The items stay
// attached to their nodes, get new sequence numbers after those already here, and the other graph
// is left empty with its numbering restarted.
bool GRAFO::funde(GRAFO *outro)
{
  if (!outro || outro == this)
    return false;
  for (NO *no : outro->nos)
    if (buscano(no->id()))
      return false;
  for (NO *no : outro->nos) {
    no->grafo_ = nullptr;
    addno(no);
  }
  for (RAMO *r : outro->ramos)
    listaramo(r);
  for (GRND *g : outro->grnds)
    listagrnd(g);
  outro->nos.clear();
  outro->ids_.reset();
  outro->livre_ = 1;
  outro->ramos.clear();
  outro->grnds.clear();
  return true;
}

// Phase model of the bus a node that none of the branches reached gets.
static int modelono(NO *no)
{
  if (BARMTO *b = no->barmto())
    return b->model3ph();
  // Model 0 means no answer yet: the first branch's device is asked, then the first shunt, and 1
  // is the last resort.
  int m = 0;
  if (no->maxramo() > 0)
    if (DEVICE *d = no->ramo(1)->device())
      m = d->model3ph();
  if (m == 0 && no->maxgrnd() > 0)
    if (SHUNT *s = no->grnd(1)->shunt())
      m = s->model3ph();
  return m == 0 ? 1 : m;
}

static BARRA *novabarra(GRAFO *g, int model)
{
  BARRA *b = g->newbarra(model);
  VERIFICA(b && "newbarra");
  return b;
}

// No node that stays is taken off a bus here, so ends joined in an earlier pass would remain
// together after their switch opened unless the old buses were removed first.
int GRAFO::montabarras()
{
  // 1. Idle plain nodes, last to first, compacting the list once.
  int removidos = 0;
  {
    List<NO *> ficam(nos.n);
    for (int i = nos.n; i >= 1; --i) {
      NO *no = nos[i];
      if (no->typ() != 'B' && no->maxramo() == 0 && no->maxgrnd() == 0) {
        // Cleared so that the destructor does not shift the list under this loop; the slot is
        // emptied only after desindexa has found the node in it.
        no->grafo_ = nullptr;
        desindexa(no);
        delete no;
        ++removidos;
        nos[i] = nullptr;
      }
    }
    for (NO *no : nos)
      if (no)
        ficam.add(no);
    nos.swap(ficam);
  }

  // 2. Branches in list order.
  for (int i = 1; i <= ramos.n; ++i) {
    RAMO *r = ramos[i];
    NO *n1 = r->no01(), *n2 = r->no02();
    if (r->typ() == 'S') {
      // An end may be free or belong to another graph, and is then passed over. A busbar's phase
      // model takes precedence over the device's.
      for (NO *no : {n1, n2})
        if (no && no->grafo() == this && !no->barra()) {
          BARMTO *bm = no->barmto();
          int m = bm ? bm->model3ph() : r->serie()->model3ph();
          novabarra(this, m)->addno(no);
        }
    } else if (r->typ() == 'L') {
      LOGICO *sw = r->logico();
      if (!n1 || !n2)
        continue;
      int m = sw->model3ph();
      BARRA *b1 = n1->barra(), *b2 = n2->barra();
      if (n1 == n2) {
        // A switch with both ends at one node joins nothing.
        if (!b1)
          novabarra(this, m)->addno(n1);
        continue;
      }
      bool fechado = sw->state()->fechado(0);
      // A closed switch with an internal element matches neither branch below; ends that nothing
      // else reaches get separate buses in step 3.
      if (fechado && !sw->interno()) {
        if (!b1 && !b2) {
          BARRA *b = novabarra(this, m);
          b->addno(n1);
          b->addno(n2);
        } else if (b1 && !b2) {
          b1->addno(n2);
        } else if (!b1 && b2) {
          b2->addno(n1);
        } else if (b1 != b2) {
          // With closed switches 1-2, 3-4 and 2-3 in that order, buses {1,2} and {3,4} are made
          // and the third switch merges them. In a ring the last switch finds one bus at both ends
          // and does nothing.
          fundebarras(b1, b2);
        }
      } else if (!fechado) {
        if (!b1 && !b2) {
          BARRA *ba = novabarra(this, m);
          BARRA *bb = novabarra(this, m);
          ba->addno(n1);
          bb->addno(n2);
        } else if (b1 && !b2) {
          // The end without a bus takes the phase model of the bus across the open switch, not the
          // switch's own.
          novabarra(this, b1->model3ph())->addno(n2);
        } else if (!b1 && b2) {
          novabarra(this, b2->model3ph())->addno(n1);
        }
      }
    }
  }

  // 3. Nodes still without a bus.
  for (int i = 1; i <= nos.n; ++i) {
    // Reached by isolated busbars, nodes with shunts only and ends of closed switches with an
    // internal element, among others.
    NO *no = nos[i];
    if (!no->barra())
      novabarra(this, modelono(no))->addno(no);
  }
  // Built: the graph's and its nodes' lists without spare slots.
  ajustalista(nos);
  ajustalista(ramos);
  ajustalista(grnds);
  for (NO *no : nos) {
    ajustalista(no->ramos_);
    ajustalista(no->grnds_);
  }
  return removidos;
}
