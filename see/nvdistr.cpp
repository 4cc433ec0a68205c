/*
 * Keeps a distribution network's graph, buses and islands in step. Devices enter the graph first
 * and the device list last; estado_ tells the next topology pass whether to rebuild the buses from
 * the graph (0) or only regroup them into islands (1). A feeder is at once a load in the network
 * it hangs in and a network of its own, whose root busbar takes the id of the node it hangs on.
 * Its pass builds it alone or goes on to merge its head bus and island into those outside, a merge
 * that must be undone before the feeder is rebuilt, disconnected or destroyed.
 */
#include "see/nvdistr.h"

#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static void notifica(int op, DEVICE *d, const char *msg)
{
  if (notificaalteracao)
    notificaalteracao(op, "DEVICE", static_cast<void *>(d), msg);
}

// Searches from the end, so a recent entry is found quickly and the last of any duplicates goes;
// false when x is not listed.
template <class T> static bool tirafim(List<T *> &l, T *x)
{
  for (int i = l.n; i >= 1; --i)
    if (l[i] == x)
      return l.removepos(i);
  return false;
}

// ---- dCONTAINER -------------------------------------------------------------------------------------

dCONTAINER::dCONTAINER(const char *nome) : CONTAINER(0, nome, nullptr), PROTeMEDC(this)
{
  grafo_ = new GRAFO(this);
}

dCONTAINER::~dCONTAINER()
{
  PROTeMEDC::limpa();
  // A feeder inside this network belongs to the device list alone.
  for (int i = containers.n; i >= 1; --i)
    if (ALIMTDR *a = dynamic_cast<ALIMTDR *>(containers[i]); a && a->DEVICE::container() == this)
      containers.removepos(i);
  List<BARRA *> bs;
  // The member list is emptied before the deletions, so nothing that runs during them can reach a
  // bus already gone.
  bs.swap(barras);
  for (BARRA *b : bs) {
    b->setcontainer(nullptr);
    delete b;
  }
  List<ILHA *> is;
  is.swap(ilhas);
  for (ILHA *i : is)
    delete i;
  GRAFO *g = grafo_;
  grafo_ = nullptr;
  delete g;
  estado_ = 0;
}

BARRA *dCONTAINER::newbarra(int model)
{
  BARRA *b = new BARRA(0, nullptr, model);
  addbarra(b);
  return b;
}

void dCONTAINER::addbarra(BARRA *b)
{
  VERIFICA(b && "_PtrBARRA");
  b->setcontainer(this);
  barras.add(b);
}

void dCONTAINER::removebarra(BARRA *b)
{
  VERIFICA(b && "_PtrBARRA");
  b->setcontainer(nullptr);
  // Only a bus listed here is deleted; any other is merely left without container.
  if (tirafim(barras, b))
    delete b;
}

BARRA *dCONTAINER::fundebarras(BARRA *&b1, BARRA *&b2)
{
  VERIFICA(b1 && "_PtrBARRA1");
  VERIFICA(b2 && "_PtrBARRA2");
  if (b1 == b2)
    return b1;
  // The first bus survives and may belong to another network, but b2 must be in this list to be
  // deleted. The caller's b2 is then redirected to the survivor. Islands are not touched here, so
  // callers must settle them.
  b1->absorve(b2);
  removebarra(b2);
  b2 = b1;
  return b1;
}

void dCONTAINER::invalidatopologia()
{
  estado_ = 0;
}

int dCONTAINER::newno()
{
  return grafo_->criano(0)->id();
}

NO *dCONTAINER::buscano(int id) const
{
  return grafo_ ? grafo_->buscano(id) : nullptr;
}

SERIE *dCONTAINER::addserie(SERIE *s, int id1, int id2)
{
  if (!s)
    return s;
  grafo_->addramo(s, id1, id2);
  notifica(1, s, "ADICIONADO SERIE A dCONTAINER");
  adddevice(s);
  return s;
}

LOGICO *dCONTAINER::addlogico(LOGICO *l, int id1, int id2)
{
  if (!l)
    return l;
  grafo_->addramo(l, id1, id2);
  notifica(1, l, "ADICIONADO LOGICO A dCONTAINER");
  adddevice(l);
  return l;
}

SHUNT *dCONTAINER::addshunt(SHUNT *s, int id)
{
  if (!s)
    return s;
  grafo_->addgrnd(s, id);
  // A feeder is listed twice, as a device and as a container; delshunt and the destructor take it
  // out of the second list.
  if (std::strcmp(s->type(), "ALIMTDR") == 0)
    if (ALIMTDR *a = dynamic_cast<ALIMTDR *>(s))
      addcontainer(a);
  notifica(1, s, "ADICIONADO SHUNT A dCONTAINER");
  adddevice(s);
  return s;
}

int dCONTAINER::delserie(SERIE *s)
{
  if (!s)
    return 0;
  grafo_->delramo(s);
  PROTeMEDC::liberadevice(static_cast<DEVICE *>(s));
  // The hook runs once the graph has let go of the device but before deldevice, while the object
  // still exists.
  notifica(2, s, "REMOVIDO SERIE DE dCONTAINER");
  return deldevice(s);
}

int dCONTAINER::delshunt(SHUNT *s)
{
  if (!s)
    return 0;
  if (ALIMTDR *a = dynamic_cast<ALIMTDR *>(s))
    tirafim(containers, static_cast<CONTAINER *>(a));
  grafo_->delgrnd(s);
  PROTeMEDC::liberadevice(static_cast<DEVICE *>(s));
  notifica(2, s, "REMOVIDO SHUNT DE dCONTAINER");
  return deldevice(s);
}

MEDIDOR *dCONTAINER::addmedidorno(MEDIDOR *m, int id)
{
  invalidatopologia();
  notifica(1, m, "ADICIONADO MEDIDOR A dCONTAINER");
  return PROTeMEDC::addmedidorno(m, buscano(id));
}

MEDIDOR *dCONTAINER::addmedidordevice(MEDIDOR *m, DEVICE *d, int term)
{
  invalidatopologia();
  notifica(1, m, "ADICIONADO MEDIDOR A dCONTAINER");
  return PROTeMEDC::addmedidordevice(m, d, term);
}

RELE *dCONTAINER::addrele(RELE *r, DEVICE *disjnt)
{
  invalidatopologia();
  notifica(1, r, "ADICIONADO RELE A dCONTAINER");
  return PROTeMEDC::addrele(r, disjnt);
}

RELE *dCONTAINER::ligareleno(RELE *r, int id, int tipo)
{
  invalidatopologia();
  return PROTeMEDC::ligareleno(r, buscano(id), tipo);
}

RELE *dCONTAINER::ligareledevice(RELE *r, DEVICE *d, int term, int tipo)
{
  invalidatopologia();
  return PROTeMEDC::ligareledevice(r, d, term, tipo);
}

static bool tipo(const char *t, const char *k)
{
  return !t || std::strcmp(t, k) == 0;
}

DEVICE *dCONTAINER::buscadevice(const char *nome, const char *t) const
{
  // A null type accepts any kind, so a meter wins over a relay, an RTU or a network device of the
  // same name.
  if (tipo(t, "MEDIDOR"))
    if (DEVICE *d = buscamedidor(nome))
      return d;
  if (tipo(t, "RELE"))
    if (DEVICE *d = buscarele(nome))
      return d;
  if (tipo(t, "RTU"))
    if (DEVICE *d = buscartu(nome))
      return d;
  return CONTAINER::buscadevice(nome, t);
}

ILHA *dCONTAINER::newilha()
{
  ILHA *i = new ILHA(dono(), "EMS");
  ilhas.add(i);
  return i;
}

void dCONTAINER::delilha(ILHA *i)
{
  if (i && tirafim(ilhas, i))
    delete i;
}

void dCONTAINER::fundeilhas(ILHA *&i1, ILHA *&i2)
{
  VERIFICA(i1 && "_PtrILHA1");
  VERIFICA(i2 && "_PtrILHA2");
  VERIFICA(i1->parent() == dono() && "_PtrILHA1->parent() == this");
  VERIFICA(i2->parent() == dono() && "_PtrILHA2->parent() == this");
  if (i1 == i2)
    return;
  // The larger island absorbs the smaller: with 1 and 2 buses the references swap first. Both end
  // at the survivor, so the caller must go on with the updated i1.
  if (i1->maxbarra() < i2->maxbarra())
    std::swap(i1, i2);
  i1->funde(i2);
  delilha(i2);
  i2 = i1;
}

void dCONTAINER::passotopologia(int mask)
{
  if ((mask & 64) && (estado_ == 0 || estado_ == 1)) {
    if (estado_ == 0) {
      // The voltages survive through the busbar sections.
      List<BARRA *> velhas;
      velhas.swap(barras);
      for (BARRA *b : velhas) {
        b->copiaestado();
        b->setcontainer(nullptr);
        delete b;
      }
      List<ILHA *> is;
      is.swap(ilhas);
      for (ILHA *i : is)
        delete i;
      grafo_->montabarras();
      for (BARRA *b : barras)
        b->leestado();
    } else {
      // Existing buses are kept and only leave their islands, so that the grouping below starts
      // afresh.
      for (BARRA *b : barras)
        if (ILHA *i = b->ilha())
          i->delbarra(b);
    }
    for (int k = 1; k <= barras.n; ++k) {
      BARRA *b = barras[k];
      ILHA *I = b->ilha();
      if (!I) {
        I = newilha();
        I->addbarra(b, 0);
      }
      for (int s = 1; s <= b->maxserie(); ++s) {
        // An open end or a bus of another network does not extend the island.
        BARRA *o = b->serie(s)->outrabarra(b);
        if (!o || o->container() != this)
          continue;
        if (!o->ilha()) {
          I->addbarra(o, 0);
        } else if (o->ilha() != I) {
          ILHA *J = o->ilha();
          fundeilhas(I, J);
        }
      }
    }
    // Backwards, so a removal does not shift the entries still to be visited.
    for (int k = ilhas.n; k >= 1; --k)
      if (ilhas[k]->maxbarra() == 0) {
        ILHA *i = ilhas[k];
        ilhas.removepos(k);
        delete i;
      }
    for (ILHA *i : ilhas)
      i->numerabarras(0);
    if (ilhas.n >= 2)
      std::stable_sort(ilhas.begin(), ilhas.end(),
                       [](const ILHA *x, const ILHA *y) { return x->maxbarra() > y->maxbarra(); });
  }
  if ((mask & 2) && (estado_ == 0 || estado_ == 1))
    PROTeMEDC::passotopologia();
  estado_ = 1;
}

// ---- ALIMTDR ----------------------------------------------------------------------------------------

ALIMTDR::ALIMTDR(const char *nome, int cir, int model) : CARGA(nome, cir, model), dCONTAINER(nome)
{
  // Replaces the "CARGA" set by the base constructor; addshunt recognises a feeder by this text.
  settype("ALIMTDR");
  BARMTO *b = new BARMTO(0, DEVICE::name(), 1.0, 1);
  grafo()->addno(b);
  adddevice(b);
  setbarmto(b);
}

ALIMTDR::~ALIMTDR()
{
  // Must run while the graph and root busbar still exist, or the outer bus would keep pointers to
  // destroyed nodes.
  soltacabeca();
  subs_.clear();
}

const char *ALIMTDR::setname(const char *texto)
{
  DEVICE::setname(texto);
  CONTAINER::setname(texto);
  return DEVICE::name();
}

unsigned *ALIMTDR::palavra(int k)
{
  int *p = k == 1 ? DEVICE::usr1() : k == 2 ? DEVICE::usr2() : DEVICE::usr3();
  return reinterpret_cast<unsigned *>(p);
}

void ALIMTDR::invalidatopologia()
{
  if (NO *n = no(); n && n->grafo())
    n->grafo()->alterado();
  dCONTAINER::invalidatopologia();
}

void ALIMTDR::checaid(NO *no)
{
  BARMTO *r = barmto();
  if (!no || !r || !grafo())
    return;
  // The root will take this id, so no other node of the feeder may hold it: hanging on node 12
  // fails if an inner node is 12. Callers check before connecting, so a refusal changes nothing.
  NO *outro = grafo()->buscano(no->id());
  if (outro && outro != r)
    throw EXCEPTION("Identificador de no ja existente no grafo: " + std::to_string(no->id()));
}

void ALIMTDR::copiaid()
{
  if (barmto() && no())
    barmto()->setid(no()->id());
}

void ALIMTDR::conecta(NO *no)
{
  if (!no)
    return;
  checaid(no);
  GRND::conecta(no);
  copiaid();
}

void ALIMTDR::move(NO *no)
{
  checaid(no);
  GRND::move(no);
  copiaid();
}

void ALIMTDR::desconecta()
{
  soltacabeca();
  GRND::desconecta();
}

// After a merged pass the head bus's nodes (the root busbar's and those closed switches join to
// it) stand on a bus of the network the feeder hangs in; they leave that bus, whose island keeps
// its generator count and the bus's place.
void ALIMTDR::soltacabeca()
{
  BARMTO *r = barmto();
  BARRA *b = r ? r->barra() : nullptr;
  if (!b || b->container() == static_cast<CONTAINER *>(this))
    return;
  // The bus leaves its island with the devices it was counted with and returns below with those
  // that remain.
  ILHA *i = b->ilha();
  if (i)
    i->delbarra(b);
  // Collected first because delno changes the list being walked.
  std::vector<NO *> meus;
  for (int k = 1; k <= b->maxno(); ++k)
    if (b->no(k)->grafo() == grafo())
      meus.push_back(b->no(k));
  for (NO *no : meus)
    b->delno(no);
  if (i)
    i->addbarra(b, 0);
}

// The feeder's own state alone is cleared first: the pass rebuilds the feeder without marking the
// substation, whose build is running.
void ALIMTDR::passotopologia(int mask, int modo)
{
  if (!(mask & 64))
    return;
  dCONTAINER::invalidatopologia();
  soltacabeca();
  // Mode 0 takes the feeder's own setting; 1 builds it alone and 2 also merges it outward.
  const int m = modo == 0 ? modo_ : modo;
  if (m != 1 && m != 2)
    return;
  dCONTAINER::passotopologia(mask);
  if (m != 2)
    return;
  NO *n = no();
  BARRA *b1 = n ? n->barra() : nullptr;
  ILHA *i1 = b1 ? b1->ilha() : nullptr;
  BARRA *b2 = barmto()->barra();
  // Without an island outside there is nothing to join, and the feeder stays separate.
  if (!i1 || !b2 || b1 == b2)
    return;
  ILHA *i2 = b2->ilha();
  // Both buses leave their islands while they merge, so that the generator counts stay exact.
  i1->delbarra(b1);
  if (i2)
    i2->delbarra(b2);
  fundebarras(b1, b2);
  i1->addbarra(b1, 0);
  // fundeilhas would not do: it demands the same parent for both islands and may keep the
  // feeder's, while here the outer one must survive.
  if (i2 && i2 != i1) {
    i1->funde(i2);
    delilha(i2);
  }
  i1->numerabarras(1);
}

// ---- Series devices of distribution networks ----------------------------------------------------------

dSERIE::dSERIE(const char *nome, int cir, int model) : SERIE(nome, cir, model) {}

RAMAL::RAMAL(const char *nome, int cir, int model) : dSERIE(nome, cir, model), condutor_(std::make_unique<CONDT>())
{
  settype("RAMAL");
}

// Defined here, where CONDT is a complete type, as deleting it through the unique_ptr requires.
RAMAL::~RAMAL() = default;
