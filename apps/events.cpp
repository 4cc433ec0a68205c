/*
 * Holds a sorted, owning list of timed network changes and lets them act as simulation time
 * advances. EVENTS::exec hands the time to each listed event; the base exec tests whether it is
 * due and calls apply, while the curve event overrides exec and writes at each call. Switch events
 * go through the device's logical state, parameter events through its model. The one-shot events
 * here share the aplicado flag: apply sets it only after acting, so an event that could not act is
 * tried again at the next call, and undo clears it.
 */
#include "apps/events.h"

#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Total order on times with NaN after every number, so sorting never meets an inconsistent
// comparison whatever a file held.
bool antes(double a, double b)
{
  // NaN is never before anything, so two NaN times rank as equal and 5.0 comes before NaN.
  if (std::isnan(a))
    return false;
  return std::isnan(b) || a < b;
}

bool grupoem(const DEVICE *d, std::initializer_list<const char *> grupos)
{
  for (const char *g : grupos)
    if (std::strcmp(d->group(), g) == 0)
      return true;
  return false;
}

// What GRP::setvalor can write: a model variable or a parameter of the model or its sub-models.
bool temparm(MODEL *m, const std::string &nome)
{
  return !nome.empty() && (m->var(nome.c_str()) || m->findparm(nome.c_str()));
}

void avisaparm(DEVICE *d, const std::string &parm, const char *evento)
{
  if (!notificamsg)
    return;
  std::string msg = "PARAMETRO \"" + parm + "\" INEXISTENTE NO MODELO DO EQUIPAMENTO [" + evento + "]";
  notificamsg(0, "DEVC", d, msg.c_str());
}

// Component 0 acts on every phase at once; otherwise the flagged phases in the order a, b, c.
void manobra(DEVICE *d, bool fa, bool fb, bool fc, bool abrir)
{
  // The cast is not tested here, so callers must have passed chave first.
  STATElog *st = dynamic_cast<STATElog *>(d->state());
  auto opera = [&](int cmp) {
    if (abrir)
      st->abre(cmp, 0);
    else
      st->fecha(cmp, 0);
  };
  // A three-pole operation is one call on component 0, not three single-phase ones.
  if (fa && fb && fc) {
    opera(0);
    return;
  }
  if (fa)
    opera(1);
  if (fb)
    opera(2);
  if (fc)
    opera(3);
}

bool chave(DEVICE *d)
{
  // False for a null device and for a state of another kind; the null test must come first because
  // state() is called on the pointer.
  return d && dynamic_cast<STATElog *>(d->state());
}

} // namespace

bool eventodevido(double t, double tempo)
{
  // The tolerance absorbs rounding in an accumulated time: an event at 0.1 is due at t = 0.099995.
  // The second test catches steps that jump past the event. A NaN time fails both, so that event
  // never comes due.
  return std::fabs(t - tempo) <= 1e-5 || t > tempo;
}

void registraevento(const char *tipo, void *obj, const char *msg)
{
  if (notificaevento)
    notificaevento(temposimulacao, tipo, obj, msg);
}

// ---- DISTURB ----------------------------------------------------------------------------------

DISTURB::DISTURB(double time) : tempo(time) {}

DISTURB::~DISTURB()
{
  eventos = nullptr;
}

void DISTURB::settime(double time)
{
  tempo = time;
  // Only marks the list; positions stay as they are until the next addevento.
  if (eventos)
    eventos->desordenada_ = true;
}

int DISTURB::exec(double t)
{
  return eventodevido(t, tempo) ? apply() : 0;
}

int DISTURB::isdue(double)
{
  return 0;
}

// ---- EVENTS -----------------------------------------------------------------------------------

EVENTS::~EVENTS()
{
  clear();
}

DISTURB *EVENTS::addevento(DISTURB *ev)
{
  // An event belongs to one list at most, otherwise both lists would delete it.
  if (!ev || ev->eventos)
    return nullptr;
  ev->eventos = this;
  auto menor = [](DISTURB *a, DISTURB *b) { return antes(a->tempo, b->tempo); };
  // The binary search below needs a sorted list, so after a settime the event is appended and
  // everything sorted. Being last before a stable sort, it still lands after events of equal time.
  if (desordenada_) {
    lista.add(ev);
    std::stable_sort(lista.begin(), lista.end(), menor);
    desordenada_ = false;
    return ev;
  }
  // After every event whose time does not exceed the new one's.
  DISTURB **pos = std::upper_bound(lista.begin(), lista.end(), ev, menor);
  // An offset stays usable even if add moves the storage. Adding 2 to times 1, 2, 3 gives k = 2;
  // the append makes 1, 2, 3, 2 and the rotation 1, 2, 2, 3.
  long k = pos - lista.begin();
  lista.add(ev);
  std::rotate(lista.begin() + k, lista.end() - 1, lista.end());
  return ev;
}

void EVENTS::delevento(DISTURB *ev)
{
  int i = ev ? lista.IndexOf(ev) : 0;
  if (i == 0)
    return;
  lista.removepos(i);
  ev->eventos = nullptr;
  delete ev;
}

void EVENTS::clear()
{
  for (DISTURB *ev : lista) {
    ev->eventos = nullptr;
    delete ev;
  }
  lista.clear();
  desordenada_ = false;
}

int EVENTS::exec(double t)
{
  // The initialiser copies the hook before it is set to null, and the destructor puts it back even
  // when an event throws.
  struct Restaura {
    tnotificaalteracao salvo;
    ~Restaura() { notificaalteracao = salvo; }
  } restaura{notificaalteracao};
  notificaalteracao = nullptr;
  int soma = 0;
  // The loop does not stop at the first future event, because a curve event must run at each step
  // whatever its own time.
  for (int i = 1; i <= lista.n; ++i)
    soma += lista[i]->exec(t);
  return soma;
}

int EVENTS::compara(DISTURB *a, DISTURB *b)
{
  if (a->tempo < b->tempo)
    return -1;
  if (a->tempo > b->tempo)
    return 1;
  return 0;
}

// ---- DISTNO and DISTDEVC ----------------------------------------------------------------------

DISTNO::DISTNO(NO *node, double time) : DISTURB(time)
{
  setno(node);
}

DISTNO::~DISTNO()
{
  resetno();
}

void DISTNO::setno(NO *node)
{
  if (!node)
    return;
  resetno();
  no = node;
}

// During construction the derived class is not in place: this is DISTDEVC's own setdevc.
DISTDEVC::DISTDEVC(DEVICE *dev, double time) : DISTURB(time)
{
  DISTDEVC::setdevc(dev);
}

DISTDEVC::~DISTDEVC()
{
  devc = nullptr;
}

void DISTDEVC::setdevc(DEVICE *dev)
{
  if (!dev)
    return;
  resetdevc();
  devc = dev;
}

CONTAINER *DISTDEVC::subest()
{
  return devc ? devc->container() : nullptr;
}

// ---- ABDJ and FEDJ ----------------------------------------------------------------------------

static void exigefase(bool fa, bool fb, bool fc)
{
  // Thrown from the constructor body, so no event object comes into being.
  if (!fa && !fb && !fc)
    throw EXCEPTION("Evento de manobra sem fase selecionada");
}

ABDJ::ABDJ(DEVICE *dev, double time, bool fa, bool fb, bool fc)
    : DISTDEVC(dev, time), fasea(fa), faseb(fb), fasec(fc)
{
  exigefase(fa, fb, fc);
}

int ABDJ::apply()
{
  // Without a switchable state the event stays pending rather than counting as applied.
  if (aplicado || !chave(devc))
    return 0;
  manobra(devc, fasea, faseb, fasec, true);
  aplicado = true;
  return 1;
}

void ABDJ::undo()
{
  if (!aplicado)
    return;
  // Undo is the opposite operation on the same phases; no earlier switch state is stored. The flag
  // is cleared even if the device can no longer be switched.
  if (chave(devc))
    manobra(devc, fasea, faseb, fasec, false);
  aplicado = false;
}

int ABDJ::isdue(double t)
{
  return !aplicado && eventodevido(t, tempo);
}

FEDJ::FEDJ(DEVICE *dev, double time, bool fa, bool fb, bool fc)
    : DISTDEVC(dev, time), fasea(fa), faseb(fb), fasec(fc)
{
  exigefase(fa, fb, fc);
}

int FEDJ::apply()
{
  if (aplicado || !chave(devc))
    return 0;
  manobra(devc, fasea, faseb, fasec, false);
  aplicado = true;
  return 1;
}

void FEDJ::undo()
{
  if (!aplicado)
    return;
  if (chave(devc))
    manobra(devc, fasea, faseb, fasec, true);
  aplicado = false;
}

int FEDJ::isdue(double t)
{
  return !aplicado && eventodevido(t, tempo);
}

// ---- MDPR -------------------------------------------------------------------------------------

MDPR::MDPR(DEVICE *dev, double time) : DISTDEVC(dev, time) {}

MODEL *MDPR::model()
{
  if (!devc || !grupoem(devc, {"SHUNT", "SERIE", "LOGICO", "RELE", "CCO"}))
    return nullptr;
  return devc->model();
}

void MDPR::setparm(const char *nome)
{
  parm = nome ? nome : "";
  // A new name may be missing too, so it earns its own report.
  avisado_ = false;
  MODEL *m = model();
  if (m && !parm.empty())
    valorant = m->valor(parm.c_str());
}

void MDPR::setdevc(DEVICE *dev)
{
  DISTDEVC::setdevc(dev);
  avisado_ = false;
  // Name and device can be set in either order; whichever comes second finds both present and
  // reads the value for undo.
  MODEL *m = model();
  if (m && !parm.empty())
    valorant = m->valor(parm.c_str());
}

int MDPR::apply()
{
  if (aplicado)
    return 0;
  MODEL *m = model();
  if (!m)
    return 0;
  if (!temparm(m, parm)) {
    if (!avisado_)
      avisaparm(devc, parm, "MDPR");
    avisado_ = true;
    return 0;
  }
  m->setvalor(parm.c_str(), valornovo, nullptr);
  m->atualiza(0, 0);
  registraevento("DEVC", devc, "MODIFICADO PARAMETRO DE EQUIPAMENTO");
  aplicado = true;
  return 1;
}

void MDPR::undo()
{
  if (!aplicado)
    return;
  MODEL *m = model();
  if (!m)
    return;
  m->setvalor(parm.c_str(), valorant, nullptr);
  aplicado = false;
}

// ---- DISTLISTA --------------------------------------------------------------------------------

DISTLISTA::DISTLISTA(double time) : DISTDEVC(nullptr, time) {}

DISTLISTA::~DISTLISTA()
{
  // The list owns its entries, not the devices they point to.
  for (mDEVICE *e : devcs)
    delete e;
  devcs.clear();
}

void DISTLISTA::setparm(const char *nome)
{
  parm = nome ? nome : "";
}

DEVICE *DISTLISTA::adddevc(DEVICE *dev)
{
  if (!dev || !grupoem(dev, {"SHUNT", "SERIE", "LOGICO", "CCO"}) || !dev->model() || parm.empty())
    return nullptr;
  // Duplicates are not filtered: a device listed twice gets two entries, and a DGPR step of 0.05
  // then compounds to 1.1025.
  mDEVICE *e = new mDEVICE;
  e->devc = dev;
  e->valor = dev->model()->valor(parm.c_str());
  devcs.add(e);
  return dev;
}

void DISTLISTA::deldevc(DEVICE *dev)
{
  for (int i = 1; i <= devcs.n; ++i)
    if (devcs[i]->devc == dev) {
      delete devcs[i];
      devcs.removepos(i);
      // Leaves at once, since the removal shifts the positions; only the first entry of the device
      // goes.
      return;
    }
}

MODEL *DISTLISTA::model(int i)
{
  DEVICE *d = devcs[i]->devc;
  if (!d || !grupoem(d, {"SHUNT", "SERIE", "LOGICO", "CCO"}))
    return nullptr;
  return d->model();
}

// ---- DGPR -------------------------------------------------------------------------------------

DGPR::DGPR(double time) : DISTLISTA(time) {}

int DGPR::apply()
{
  if (aplicado)
    return 0;
  int feitos = 0;
  bool faltou = false;
  for (int i = 1; i <= devcs.n; ++i) {
    MODEL *m = model(i);
    DEVICE *d = devcs[i]->devc;
    if (!m || !temparm(m, parm)) {
      if (!avisado_)
        avisaparm(d, parm, "DGPR");
      faltou = true;
      continue;
    }
    // The step applies to the present value, while undo writes back the one stored at listing.
    // Stored 2.0, now 3.0, with degrau 0.05: apply sets 3.15 and undo 2.0.
    double x = m->valor(parm.c_str());
    m->setvalor(parm.c_str(), x * (1.0 + degrau), nullptr);
    m->atualiza(0, 0);
    registraevento("DEVC", d, "APLICADO DEGRAU EM PARAMETRO DE EQUIPAMENTO");
    ++feitos;
  }
  // Set after the loop, so the first pass reports each failing device and later passes stay quiet.
  if (faltou)
    avisado_ = true;
  // With an empty list the event counts as applied; with devices, one success is enough.
  if (devcs.n > 0 && feitos == 0)
    return 0;
  aplicado = true;
  return 1;
}

void DGPR::undo()
{
  if (!aplicado)
    return;
  for (int i = 1; i <= devcs.n; ++i)
    if (MODEL *m = model(i))
      m->setvalor(parm.c_str(), devcs[i]->valor, nullptr);
  aplicado = false;
}

// ---- CVPR -------------------------------------------------------------------------------------

CVPR::CVPR(double time) : DISTLISTA(time) {}

void CVPR::addpto(double t, double v)
{
  // Strictly rising times keep the divisor in valor away from zero; the negated test also rejects
  // a NaN after the first point.
  if (tempos.n > 0 && !(t > tempos[tempos.n]))
    return;
  tempos.add(t);
  valores.add(v);
  indice = 1;
}

int CVPR::segmento(double t)
{
  int n = tempos.n;
  int a = indice;
  // The cached segment serves only while it starts at or before t; if time went back, the search
  // restarts from 0.
  if (a <= 0 || a > n || tempos[a] > t)
    a = 0;
  // At t equal to a point, a fresh search stops one segment earlier than a cache already there;
  // both yield that point's value.
  while (a < n && tempos[a + 1] < t)
    ++a;
  return a;
}

double CVPR::valor(double t)
{
  int a = segmento(t);
  indice = a;
  int n = tempos.n;
  if (n == 0)
    return 0.0;
  // Outside the curve the end values hold: the first before the curve starts, the last after it
  // ends.
  if (a == 0)
    return valores[1];
  if (a == n)
    return valores[n];
  double ta = tempos[a], tb = tempos[a + 1], va = valores[a], vb = valores[a + 1];
  // Straight line through both points. For (1, 1.0) and (3, 2.0) at t = 2: (2 - 3 - 2) / (1 - 3) =
  // 1.5.
  return (ta * vb - va * tb + (va - vb) * t) / (ta - tb);
}

int CVPR::exec(double t)
{
  if (tempos.n == 0)
    return 0;
  double f = valor(t);
  // The factor multiplies the stored value, not the present one, so repeated steps do not
  // compound: stored 4.0 with factor 1.5 gives 6.0 each time.
  for (int i = 1; i <= devcs.n; ++i)
    if (MODEL *m = model(i))
      m->setvalor(parm.c_str(), f * devcs[i]->valor, nullptr);
  // Zero keeps curves out of the count EVENTS::exec returns.
  return 0;
}

void CVPR::undo()
{
  // There is no aplicado test because a curve never sets the flag; the stored values are written
  // back whenever this is called.
  for (int i = 1; i <= devcs.n; ++i)
    if (MODEL *m = model(i)) {
      m->setvalor(parm.c_str(), devcs[i]->valor, nullptr);
      m->atualiza(0, 0);
    }
}
