/*
 * Keeps an island's bus list and its lists of observing devices consistent while the topology is
 * built, merged and taken apart, and sweeps the buses for state, model and power operations. A bus
 * points back to its island, and a process-wide index leads from a filed device to the islands
 * listing it, so both sides of a link must change together. Buses enter through addbarra or funde;
 * numerabarras then sorts and numbers them, which restores the order that lets addbarra insert by
 * bisection.
 */
#include "see/nvilha.h"

#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "see/view/canvas.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// ---- Services ---------------------------------------------------------------------------------------

static SERVTOPO *servtopo_ = nullptr;

void setservtopo(SERVTOPO *serv)
{
  servtopo_ = serv;
}

SERVTOPO *servtopo()
{
  // The neutral service is created at the first call, so callers can use the returned pointer
  // without testing it.
  static SERVTOPO neutro;
  return servtopo_ ? servtopo_ : &neutro;
}

void SERVTOPO::movepict(CANVAS *de, CANVAS *para, PICT *p)
{
  if (de)
    de->movepict(p, para);
  else if (para)
    para->addpict(p);
}

double SERVILHA::freqilha(ILHA *i)
{
  return i ? i->frequencia : 1.0;
}

// A service already in place (the meters unit's, derived from this one, or a test's) is kept.
static void instalaservilha()
{
  static SERVILHA servilha;
  // The exact type is compared because a dynamic_cast would also match a derived service and
  // replace it.
  if (typeid(*servinp()) == typeid(SERVINP))
    setservinp(&servilha);
}

// ---- Index of filed devices ---------------------------------------------------------------------------
// Each filed device maps to the islands that list it, once per listing. Filing happens in the
// thread that builds the topology; the studies' threads never file.

namespace
{
std::unordered_map<DEVICE *, std::vector<ILHA *>> &indice()
{
  static std::unordered_map<DEVICE *, std::vector<ILHA *>> ix;
  return ix;
}

void registra(DEVICE *d, ILHA *i)
{
  // Repeats are kept: a device filed twice in island A has the entry {A, A}, which matches its two
  // places in the list.
  indice()[d].push_back(i);
}

void desregistra(DEVICE *d, ILHA *i)
{
  auto &ix = indice();
  auto it = ix.find(d);
  if (it == ix.end())
    return;
  auto &v = it->second;
  auto p = std::find(v.begin(), v.end(), i);
  if (p != v.end())
    v.erase(p);
  // An emptied entry goes at once, or the address of a deleted device would stay as a key and
  // could later match a new device at the same address.
  if (v.empty())
    ix.erase(it);
}

bool lista(DEVICE *d, ILHA *i)
{
  auto &ix = indice();
  auto it = ix.find(d);
  return it != ix.end() && std::find(it->second.begin(), it->second.end(), i) != it->second.end();
}

// The listing moves from one island to another.
void transfere(DEVICE *d, ILHA *de, ILHA *para)
{
  auto &v = indice()[d];
  auto p = std::find(v.begin(), v.end(), de);
  if (p != v.end())
    *p = para;
  else
    v.push_back(para);
}

bool grupo(const DEVICE *d, const char *g)
{
  return std::strcmp(d->group(), g) == 0;
}

// The first listing, as the island's removal takes it.
bool tira(List<DEVICE *> &l, DEVICE *x)
{
  for (int i = 1; i <= l.n; ++i)
    if (l[i] == x)
      return l.removepos(i);
  return false;
}
} // namespace

// ---- ILHA ---------------------------------------------------------------------------------------------

ILHA::ILHA(void *parent, const char *nome) : parent_(parent), nome_(nome ? nome : "")
{
  instalaservilha();
  if (nome_.size() > 7)
    nome_.resize(7);
}

// A bus loses its island pointer only if it still names this island, since another island may have
// taken it meanwhile. The index entries go too, or esquece would later reach an island that no
// longer exists.
ILHA::~ILHA()
{
  parent_ = nullptr;
  // As delbarra of the first bus until none is left, without shifting the list each time.
  for (BARRA *b : barras_)
    if (b->ilha() == this)
      b->setilha(nullptr);
  barras_.clear();
  geradores_ = 0;
  for (List<DEVICE *> *l : {&medidores_, &reles_, &ccos_}) {
    for (DEVICE *d : *l)
      desregistra(d, this);
    l->clear();
  }
}

CCO *ILHA::cco(int i) const
{
  return static_cast<CCO *>(ccos_[i]);
}

List<DEVICE *> *ILHA::listade(const DEVICE *d)
{
  if (grupo(d, "CCO"))
    return &ccos_;
  if (grupo(d, "MEDIDOR"))
    return &medidores_;
  if (grupo(d, "RELE"))
    return &reles_;
  return nullptr;
}

BARRA *ILHA::addbarra(BARRA *b, int flags)
{
  VERIFICA(b && "_PtrBARRA");
  b->setilha(this);
  const int s = b->seq;
  if ((flags & 1) || s == 0) {
    // Appending keeps the order only for a positive number above the last one: after 1, 4, 7 a 9
    // keeps it, while a 7 or a 0 ends it.
    if (s <= 0 || (barras_.n > 0 && barras_[barras_.n]->seq >= s))
      ordenada_ = false;
    barras_.add(b);
  } else if (ordenada_) {
    // Strictly increasing numbers: the bus with the largest smaller number is the one just
    // before the first number not below s.
    BARRA **ini = barras_.begin();
    BARRA **p = std::lower_bound(ini, barras_.end(), s, [](const BARRA *x, int v) { return x->seq < v; });
    // The list counts from 1 and the pointer difference from 0. With numbers 2, 5, 9 and s = 6, p
    // points at 9, the difference is 2 and the bus goes in at position 3.
    int pos = (int)(p - ini) + 1;
    if (pos <= barras_.n && barras_[pos]->seq == s)
      ordenada_ = false;
    barras_.insert(pos, b);
  } else {
    int p = 1;
    unsigned melhor = UINT_MAX;
    // Looks for the smallest positive gap and stops at 1, since no number can be closer. A bus
    // without a number counts as INT_MAX, so it is not taken as smaller. For 7, 3, 0, 5 and s = 6
    // the gaps 3 and 1 count, and p ends at 5.
    for (int i = 1; i <= barras_.n && melhor > 1; ++i) {
      long long e = barras_[i]->seq == 0 ? INT_MAX : barras_[i]->seq;
      long long gap = (long long)s - e;
      if (gap > 0 && (unsigned long long)gap < melhor) {
        melhor = (unsigned)gap;
        p = i + 1;
      }
    }
    barras_.insert(p, b);
  }
  // The total is kept by adding here and subtracting in delbarra, so it holds as long as the bus
  // counts the same generators at both moments.
  geradores_ += b->conta("GERADOR");
  return b;
}

int ILHA::delbarra(BARRA *b)
{
  VERIFICA(b && "_PtrBARRA");
  if (b->ilha() == this)
    b->setilha(nullptr);
  int pos = 0;
  // After numerabarras a bus's number is also its position, so that place is tried before the
  // search from the end.
  if (b->seq >= 1 && b->seq <= barras_.n && barras_[b->seq] == b)
    pos = b->seq;
  else
    for (int i = barras_.n; i >= 1 && pos == 0; --i)
      if (barras_[i] == b)
        pos = i;
  // Zero is the answer both for a bus not listed here and for one without generators.
  if (pos == 0)
    return 0;
  barras_.removepos(pos);
  int g = b->conta("GERADOR");
  geradores_ -= g;
  return g;
}

DEVICE *ILHA::adddevice(DEVICE *d)
{
  if (!d)
    return d;
  if (List<DEVICE *> *l = listade(d)) {
    l->add(d);
    ::registra(d, this);
  }
  return d;
}

void ILHA::deldevice(DEVICE *d)
{
  if (!d)
    return;
  if (List<DEVICE *> *l = listade(d))
    if (tira(*l, d))
      desregistra(d, this);
}

List<DEVICE *> ILHA::tiraccos()
{
  List<DEVICE *> l;
  l.swap(ccos_);
  for (DEVICE *d : l)
    desregistra(d, this);
  return l;
}

void ILHA::esquece(DEVICE *d)
{
  auto &ix = indice();
  auto it = ix.find(d);
  if (it == ix.end())
    return;
  // The entry is moved out and erased before the lists change. It holds one island per listing, so
  // a device filed twice is taken out twice. Trying all three lists avoids reading the device
  // itself, which is being deleted.
  std::vector<ILHA *> ilhas = std::move(it->second);
  ix.erase(it);
  for (ILHA *i : ilhas)
    for (List<DEVICE *> *l : {&i->ccos_, &i->medidores_, &i->reles_})
      tira(*l, d);
}

void ILHA::funde(ILHA *outra)
{
  VERIFICA(outra);
  if (outra == this)
    return;
  geradores_ += outra->geradores_;
  outra->geradores_ = 0;
  // Geometric growth: a survivor absorbing many small islands must not reallocate each time.
  if (int falta = barras_.n + outra->barras_.n; falta > barras_.capacidade())
    barras_.setcapacidade(std::max(falta, 2 * barras_.capacidade()));
  for (BARRA *b : outra->barras_) {
    // A bus naming this island is one this island lists already.
    if (b->ilha() == this)
      continue;
    b->setilha(this);
    barras_.add(b);
  }
  outra->barras_.clear();
  ordenada_ = false;
  List<DEVICE *> *minhas[] = {&ccos_, &medidores_, &reles_};
  List<DEVICE *> *delas[] = {&outra->ccos_, &outra->medidores_, &outra->reles_};
  for (int k = 0; k < 3; ++k) {
    for (DEVICE *d : *delas[k]) {
      // Only the islands that list this device are searched, not this island's whole list. A
      // device known to both keeps its listing here and loses the absorbed one.
      if (lista(d, this)) {
        desregistra(d, outra);
        continue;
      }
      transfere(d, outra, this);
      minhas[k]->add(d);
    }
    delas[k]->clear();
  }
}

void ILHA::numerabarras(int flags)
{
  // Flags 0 sorts and renumbers; flags 2 sorts but keeps the old numbers, which may repeat, so the
  // order is not relied on; flags 1 numbers the buses as they stand; flags 3 changes neither.
  if (!(flags & 1) && barras_.n > 1)
    std::sort(barras_.begin(), barras_.end(), [](const BARRA *a, const BARRA *b) { return a->seq < b->seq; });
  if (!(flags & 2)) {
    int k = 0;
    for (BARRA *b : barras_)
      b->seq = ++k;
    ordenada_ = true;
  } else if (!(flags & 1)) {
    ordenada_ = false;
  }
  for (BARRA *b : barras_)
    b->ordenaseries();
}

void ILHA::trocabarras(int i, int j)
{
  std::swap(barras_[i], barras_[j]);
  if (i != j)
    ordenada_ = false;
}

void ILHA::perfilplano()
{
  // Each bus keeps its angle and gets magnitude 1.0, so 0.95 at 30 degrees becomes 1.0 at 30
  // degrees. All voltages are set before the first model is reset, because a series device's model
  // may depend on the buses at both ends.
  for (BARRA *b : barras_) {
    STATEbar *st = b->state();
    complex V = st->tensaopos(1000);
    double ang = V == complex(0.0, 0.0) ? 0.0 : std::atan2(V.imag(), V.real());
    st->settensao(tens(1.0, ang, POLAR));
  }
  for (BARRA *b : barras_) {
    for (int i = 1; i <= b->maxshunt(); ++i)
      if (MODEL *m = b->shunt(i)->model())
        m->reset();
    for (int i = 1; i <= b->maxserie(); ++i)
      if (MODEL *m = b->serie(i)->model())
        m->reset();
  }
  for (DEVICE *d : ccos_)
    if (MODEL *m = d->model())
      m->reset();
}

// Devices without a model (a study that did not activate one) save and restore their state only.
void ILHA::salva()
{
  for (BARRA *b : barras_)
    b->state()->salva();
  for (BARRA *b : barras_) {
    for (int i = 1; i <= b->maxshunt(); ++i) {
      SHUNT *s = b->shunt(i);
      s->state()->salva();
      if (MODEL *m = s->model())
        m->salva();
    }
    for (int i = 1; i <= b->maxserie(); ++i) {
      SERIE *s = b->serie(i);
      s->state()->salva();
      if (MODEL *m = s->model())
        m->salva();
    }
  }
  for (DEVICE *d : ccos_)
    if (MODEL *m = d->model())
      m->salva();
}

// Sweeps in the same order as salva; whatever one of them covers, the other must cover too.
void ILHA::restaura()
{
  for (BARRA *b : barras_)
    b->state()->restaura();
  for (BARRA *b : barras_) {
    for (int i = 1; i <= b->maxshunt(); ++i) {
      SHUNT *s = b->shunt(i);
      s->state()->restaura();
      if (MODEL *m = s->model())
        m->restaura();
    }
    for (int i = 1; i <= b->maxserie(); ++i) {
      SERIE *s = b->serie(i);
      s->state()->restaura();
      if (MODEL *m = s->model())
        m->restaura();
    }
  }
  for (DEVICE *d : ccos_)
    if (MODEL *m = d->model())
      m->restaura();
}

void ILHA::registra(int paridade)
{
  SERVTOPO *s = servtopo();
  for (DEVICE *d : medidores_)
    s->registra(d, paridade);
  for (DEVICE *d : reles_)
    s->registra(d, paridade);
  for (DEVICE *d : ccos_)
    static_cast<CCO *>(d)->registra(paridade);
}

void ILHA::atualizareles()
{
  // One new stamp serves the whole pass, so the relays of this island are updated under the same
  // number.
  carimbo = BLC::novocarimbo();
  for (DEVICE *d : reles_)
    if (MODEL *m = d->model())
      m->atualiza(carimbo, 0);
}

static int vardifs(MODEL *m)
{
  if (!m)
    return 0;
  int n = 0;
  for (int i = 1; i <= m->nvars(); ++i)
    if (dynamic_cast<VARDIF *>(m->var(i)))
      ++n;
  return n;
}

int ILHA::contavardif()
{
  int n = 0;
  for (BARRA *b : barras_) {
    for (int i = 1; i <= b->maxshunt(); ++i)
      n += vardifs(b->shunt(i)->model());
    for (int i = 1; i <= b->maxserie(); ++i)
      n += vardifs(b->serie(i)->model());
  }
  for (DEVICE *d : ccos_)
    n += vardifs(d->model());
  return n;
}

complex ILHA::soma(const char *tipo) const
{
  // Matches the type text exactly and gives zero when no shunt has it.
  complex s = 0.0;
  for (BARRA *b : barras_)
    for (int i = 1; i <= b->maxshunt(); ++i) {
      SHUNT *d = b->shunt(i);
      if (std::strcmp(d->type(), tipo) == 0)
        s += d->state()->potenciatotal(1000);
    }
  return s;
}

complex ILHA::geracao() const
{
  return soma("GERADOR");
}

complex ILHA::carga() const
{
  return soma("CARGA");
}
