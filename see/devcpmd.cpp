/*
 * Builds the block models of meters, relays and remote units, wires them to the network and holds
 * them in per-container lists. A constructor assembles a MODEL from blocks joined by variable name
 * and installs it; the model's input blocks are then bound to a node or a device. A reading
 * evaluates a model variable under a fresh stamp, and the meters scale it by their base. PROTeMEDC
 * owns the listed objects, files meters and relays in their islands after a topology pass and
 * unbinds them when a node or device goes. The service objects give the topology code access to
 * all this.
 */
#include "see/devcpmd.h"
#include "see/view/pict.h"

#include "io/ioxml/iomodel.h"
#include "see/models/grpmath.h"
#include "see/models/grpnlin.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>

namespace
{

bool igual(const char *a, const char *b)
{
  // Two null texts do not count as equal, so a device without a group matches no group and a
  // search for a null name finds nothing.
  return a && b && std::strcmp(a, b) == 0;
}

bool grupo(const DEVICE *d, const char *g)
{
  // The static_casts to SHUNT, SERIE, LOGICO and the like rest on this text alone. A device that
  // carries one of these group names must really be of that class.
  return d && igual(d->group(), g);
}

std::string numero(double v)
{
  char buf[40];
  // Seventeen significant digits are enough for a double to survive the trip through text
  // unchanged, which matters for gains such as 1/sqrt(3) that are handed over as strings.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Installs a model the caller built; the model is freed when the device did not take it.
void instala(DEVICE *d, MODEL *m)
{
  try {
    // The qualified call reaches DEVICE's own setmodel even when a derived class overrides it.
    d->DEVICE::setmodel(m);
  } catch (...) {
    // The exception may come after the device has stored the model. The device then owns it, and
    // deleting it here would free it twice.
    if (d->model() != m)
      delete m;
    throw;
  }
}

// A relay's model is installed before its measuring sub-models join it, so the model check of the
// installation may find inputs that nothing feeds yet (or ever, as the glue's "Start" under a
// function without one). Relay models are never initialised and an unconnected input reads 0, so
// such a report does not stop the assembly once the relay holds its model.
void instalarele(DEVICE *d, MODEL *m)
{
  try {
    instala(d, m);
  } catch (const EXCEPTION &) {
    if (d->model() != m)
      throw;
  }
}

// The block that owns a variable: its block, or the group of a parameter.
BLC *blocovar(const VARS *v)
{
  if (!v)
    return nullptr;
  if (v->partof)
    return v->partof;
  return v->e(TV_PARM) ? static_cast<const PARM *>(v)->grp : nullptr;
}

// The device driven by the outermost model holding the block.
DEVICE *devicebloco(BLC *b)
{
  BLC *r = b ? b->root() : nullptr;
  auto *m = dynamic_cast<MODEL *>(r);
  return m ? m->device() : nullptr;
}

bool ecomm(const BLC *b)
{
  // Tells the communication blocks, which the wire tracing below passes through, from the ordinary
  // blocks, where it stops.
  return b && std::strcmp(b->classe(), "COMM") == 0;
}

// Whether the variable is one of the device model's own (a block output or input, a port or a
// parameter of the model itself).
bool domodelo(DEVICE *d, const VARS *v)
{
  // A true result also proves that d, v and d->model() are not null; the callers dereference
  // model() right after the test without checking it again.
  MODEL *m = d && v ? d->model() : nullptr;
  return m && blocovar(v) == m;
}

// The block named blc inside the sub-model named sub of the model.
BLC *blocode(MODEL *m, const char *sub, const char *blc)
{
  auto *g = m ? dynamic_cast<GRP *>(m->findblc(sub)) : nullptr;
  return g ? g->findblc(blc) : nullptr;
}

// The island of a device read by a device input at a terminal.
ILHA *ilhadevice(DEVICE *d, int term)
{
  if (grupo(d, "SHUNT"))
    return static_cast<SHUNT *>(d)->ilha();
  if (grupo(d, "SERIE"))
    return static_cast<SERIE *>(d)->ilhaterm(term);
  if (grupo(d, "CCO"))
    return static_cast<CCO *>(d)->ilha(0);
  // Switches and relays end here with no island. MEDIDOR::ilha treats both groups itself before it
  // falls back on this function.
  return nullptr;
}

// The island of a node input's node.
ILHA *ilhano(NO *no)
{
  BARRA *b = no ? no->barra() : nullptr;
  return b ? b->ilha() : nullptr;
}

// Binds a device input to a device: a model input connects to the variable it reads.
void ligadevice(INPDEVC *e, DEVICE *d, int term)
{
  if (auto *im = dynamic_cast<iMODEL *>(e))
    im->setdevice(d, term);
  else
    e->setdevice(d, term);
}

// The node at a terminal of a device; null for a device off the graph.
NO *nodevice(DEVICE *d, int term)
{
  if (grupo(d, "SHUNT"))
    return static_cast<SHUNT *>(d)->no();
  if (grupo(d, "SERIE"))
    return term == 2 ? static_cast<SERIE *>(d)->no02() : static_cast<SERIE *>(d)->no01();
  if (grupo(d, "LOGICO"))
    return term == 2 ? static_cast<LOGICO *>(d)->no02() : static_cast<LOGICO *>(d)->no01();
  // A BARMTO is itself a node, so the device pointer converts to the answer and the terminal plays
  // no part.
  if (grupo(d, "BARMTO"))
    return static_cast<BARMTO *>(d);
  return nullptr;
}

// Releases the model input that the first link of the output feeds, when it is one.
void soltaimodel(MODEL *m, int k)
{
  if (!m || m->nout() < k)
    return;
  VAROUT *o = m->out(k);
  // Only the first link is looked at, and the output is left alone when that link leads to
  // something other than an iMODEL.
  if (o->fanout.n() < 1 || !o->fanout[1])
    return;
  if (auto *im = dynamic_cast<iMODEL *>(o->fanout[1]->partof))
    im->desliga();
}

// A chain of communication models longer than this is taken for a loop.
constexpr int MAXPASSOS = 100000;

} // namespace

// ---- Services ---------------------------------------------------------------------------------

void instalaservpmd()
{
  // Never destroyed: devices may outlive static destruction.
  static SERVPMD *servpmd = new SERVPMD;
  static SERVORIGEM *servorigem = new SERVORIGEM;
  // The exact type is compared, not the base class: only the stock service is replaced. A more
  // specific service installed elsewhere stays, and later calls, one from each meter, relay, unit
  // or holder constructed, change nothing.
  if (typeid(*servtopo()) == typeid(SERVTOPO))
    setservtopo(servpmd);
  const std::type_info &t = typeid(*servinp());
  if (t == typeid(SERVINP) || t == typeid(SERVILHA))
    setservinp(servorigem);
}

void SERVPMD::registra(DEVICE *d, int paridade)
{
  // Devices that are neither meters nor relays keep no samples and are passed over.
  if (auto *m = dynamic_cast<MEDIDOR *>(d))
    m->registra(paridade);
  else if (auto *r = dynamic_cast<RELE *>(d))
    r->registra(paridade);
}

ILHA *SERVPMD::ilhamedidor(DEVICE *d, int k)
{
  auto *m = dynamic_cast<MEDIDOR *>(d);
  return m ? m->ilha(k) : nullptr;
}

void SERVPMD::setvariavel(DEVICE *d, const char *nome)
{
  if (auto *e = dynamic_cast<EXPORT *>(d))
    e->setvariavel(nome);
}

void SERVPMD::passopmd(SUBEST *s)
{
  if (s)
    s->PROTeMEDC::passotopologia();
}

void SERVPMD::limpapmd(SUBEST *s)
{
  if (s)
    s->PROTeMEDC::limpa();
}

void SERVPMD::liberano(SUBEST *s, NO *no)
{
  if (s && no)
    s->PROTeMEDC::liberadevice(no);
}

void SERVPMD::liberadevice(SUBEST *s, DEVICE *d)
{
  if (s && d)
    s->PROTeMEDC::liberadevice(d);
}

DEVICE *SERVPMD::buscapmd(SUBEST *s, const char *nome)
{
  if (!s)
    return nullptr;
  // Meters are searched first, then relays, then units, so a name shared between the kinds gives
  // the meter.
  if (DEVICE *d = s->buscamedidor(nome))
    return d;
  if (DEVICE *d = s->buscarele(nome))
    return d;
  return s->buscartu(nome);
}

void SERVPMD::fundepmd(SUBEST *destino, SUBEST *origem)
{
  if (destino && origem && destino != origem)
    destino->PROTeMEDC::funde(origem);
}

DEVICE *SERVORIGEM::origem(DEVICE *d, const char *nome)
{
  return MEDIDOR::origem(d, nome);
}

DEVICE *SERVORIGEM::origemsaida(DEVICE *d, VAROUT *v)
{
  return MEDIDOR::origemsaida(d, v);
}

// ---- DEVICE: wires of the device's model --------------------------------------------------------

void DEVICE::desligaporta(VARS *v, int i)
{
  if (!domodelo(this, v))
    return;
  // Ports have two faces. Seen from inside the model, an input port is a source with a fanout and
  // an output port is a sink with one ptrcnx. The "porta" methods work on these inner faces, while
  // destino and the VARINP form of origem use the outer ones.
  GRPINP *p = model()->grpinp(v->name());
  if (!p)
    return;
  // A positive index cuts one link, counted from 1; zero cuts them all; a negative index does
  // nothing.
  if (i > 0) {
    VERIFICA(i <= p->fanout.n() && "1 <= Index && Index <= n");
    if (VARINP *x = p->fanout[i])
      p->desliga(x, 1);
  } else if (i == 0) {
    p->desligatudo();
  }
}

void DEVICE::desligasaida(VARS *v)
{
  if (!domodelo(this, v))
    return;
  GRPOUT *p = model()->grpout(v->name());
  if (p && p->ptrcnx)
    p->desliga(1);
}

DEVICE *DEVICE::destino(VAROUT *v, int i)
{
  if (!domodelo(this, v))
    return nullptr;
  // The index runs from 1 to maxdestino(v), and an entry may be null.
  VARINP *x = v->fanout[i];
  return x ? devicebloco(x->partof) : nullptr;
}

int DEVICE::maxdestino(VAROUT *v)
{
  return domodelo(this, v) ? v->fanout.n() : 0;
}

DEVICE *DEVICE::origem(VARINP *v)
{
  if (!domodelo(this, v) || !v->ptrcnx)
    return nullptr;
  return devicebloco(blocovar(v->ptrcnx));
}

DEVICE *DEVICE::origemporta(VARS *v)
{
  if (!domodelo(this, v))
    return nullptr;
  GRPOUT *p = model()->grpout(v->name());
  return p && p->ptrcnx ? devicebloco(blocovar(p->ptrcnx)) : nullptr;
}

const char *DEVICE::nomeorigem(VARS *v)
{
  if (!domodelo(this, v))
    return nullptr;
  GRPOUT *p = model()->grpout(v->name());
  VAROUT *s = p ? p->ptrcnx : nullptr;
  if (!s)
    return nullptr;
  // When the source is an input port seen from its inner face, the name reported is that of the
  // port's outer variable.
  if (s->e(TV_GRPINP))
    return static_cast<GRPINP *>(s)->fora->name();
  return s->name();
}

DEVICE *DEVICE::destinoporta(VARS *v, int i)
{
  if (!domodelo(this, v))
    return nullptr;
  GRPINP *p = model()->grpinp(v->name());
  if (!p)
    return nullptr;
  VARINP *x = p->fanout[i];
  return x ? devicebloco(x->partof) : nullptr;
}

const char *DEVICE::nomedestino(VARS *v, int i)
{
  if (!domodelo(this, v))
    return nullptr;
  GRPINP *p = model()->grpinp(v->name());
  if (!p)
    return nullptr;
  VARINP *x = p->fanout[i];
  if (!x)
    return nullptr;
  if (x->e(TV_GRPOUT))
    return static_cast<GRPOUT *>(x)->fora->name();
  return x->name();
}

int DEVICE::maxdestinoporta(VARS *v)
{
  if (!domodelo(this, v))
    return 0;
  GRPINP *p = model()->grpinp(v->name());
  return p ? p->fanout.n() : 0;
}

DEVICE *DEVICE::origemmedidor(const char *nome)
{
  MODEL *m = model();
  if (!m || !nome)
    return nullptr;
  // Outputs are tried before inputs, so a name carried by both is traced back to its source. An
  // input is traced forward along its first link.
  if (VAROUT *o = m->out(nome))
    return origemsaida(o);
  if (VARINP *e = m->inp(nome))
    return origementrada(e, 1);
  return nullptr;
}

// Back along the wires: an inside input port passes to what feeds its outside input; any other
// variable of a communication model to what feeds the same-named output port of the device's model.
// A wire that ends, or a loop of units, gives null.
DEVICE *DEVICE::origemsaida(VAROUT *v)
{
  DEVICE *d = this;
  // Example: output x of unit B is fed by the inner face of input y of unit A, and y is wired to a
  // meter. The first pass moves from x to y, the second from y to the meter's output, and the
  // third finds a block that is not COMM and returns the meter's device. The step limit ends a
  // ring of units, which would otherwise never finish.
  for (int passo = 0; v && passo < MAXPASSOS; ++passo) {
    BLC *b = blocovar(v);
    if (!ecomm(b))
      return devicebloco(b);
    VAROUT *prox = nullptr;
    if (v->e(TV_GRPINP) && static_cast<GRPINP *>(v)->fora->ptrcnx) {
      prox = static_cast<GRPINP *>(v)->fora->ptrcnx;
    } else {
      // An input port with nothing wired to its outside also gets here, and goes on only if the
      // model has an output port of the same name that is fed.
      MODEL *m = d ? d->model() : nullptr;
      GRPOUT *p = m ? m->grpout(v->name()) : nullptr;
      if (!p || !p->ptrcnx)
        return nullptr;
      prox = p->ptrcnx;
    }
    v = prox;
    // The device has to move together with the variable, because the next pass looks the port up
    // by name in this device's model.
    d = devicebloco(blocovar(v));
  }
  return nullptr;
}

// Forward along the wires in the same way; a link that is missing gives null.
DEVICE *DEVICE::origementrada(VARINP *v, int i)
{
  DEVICE *d = this;
  int link = i;
  for (int passo = 0; v && passo < MAXPASSOS; ++passo) {
    BLC *b = v->partof;
    if (!ecomm(b))
      return devicebloco(b);
    VARINP *prox = nullptr;
    if (v->e(TV_GRPOUT) && static_cast<GRPOUT *>(v)->fora) {
      VAROUT *f = static_cast<GRPOUT *>(v)->fora;
      if (f->fanout.n() < 1)
        return nullptr;
      prox = f->fanout[1];
    } else {
      MODEL *m = d ? d->model() : nullptr;
      GRPINP *p = m ? m->grpinp(v->name()) : nullptr;
      // Checking the range here turns a link number that is zero, negative or too large into a
      // null result.
      if (!p || link < 1 || link > p->fanout.n())
        return nullptr;
      prox = p->fanout[link];
    }
    v = prox;
    d = v ? devicebloco(v->partof) : nullptr;
    // The caller's link number applies to the first port lookup only; from the next unit on, the
    // first link is followed.
    link = 1;
  }
  return nullptr;
}

DEVICE *destinodevice(DEVICE *d, VAROUT *v, int i)
{
  return d ? d->destino(v, i) : nullptr;
}

int maxdestinodevice(DEVICE *d, VAROUT *v)
{
  return d ? d->maxdestino(v) : 0;
}

// ---- MEDIDOR ----------------------------------------------------------------------------------

MEDIDOR::MEDIDOR(const char *nome) : DEVICE(nome)
{
  setgroup("MEDIDOR");
  settype("MEDIDOR");
  instalaservpmd();
}

MEDIDOR::~MEDIDOR()
{
  // passotopologia hands pointers to this meter to the islands, so they must be told before the
  // object goes.
  ILHA::esquece(this);
}

const char *MEDIDOR::setunidd(const char *texto)
{
  unidd_ = texto ? texto : "";
  // The unit text is cut to 45 bytes. The pointer returned lies inside the member and goes stale
  // at the next call or when the meter is deleted.
  if (unidd_.size() > 45)
    unidd_.resize(45);
  return unidd_.c_str();
}

BLCINP *MEDIDOR::entrada()
{
  MODEL *m = model();
  // The first input block is the measuring block; each meter kind here adds exactly one. Its class
  // tells what is measured: an INPNO reads a node, an INPDEVC reads a device.
  return m && m->entradas.n() > 0 ? m->entradas[1] : nullptr;
}

NO *MEDIDOR::nomedido()
{
  auto *e = dynamic_cast<INPNO *>(entrada());
  return e ? e->no() : nullptr;
}

DEVICE *MEDIDOR::devicemedido()
{
  auto *e = dynamic_cast<INPDEVC *>(entrada());
  return e ? e->device() : nullptr;
}

ILHA *MEDIDOR::ilha(int k)
{
  BLCINP *e = entrada();
  if (auto *n = dynamic_cast<INPNO *>(e))
    return k == 1 ? ilhano(n->no()) : nullptr;
  auto *de = dynamic_cast<INPDEVC *>(e);
  DEVICE *d = de ? de->device() : nullptr;
  if (!d)
    return nullptr;
  if (grupo(d, "LOGICO")) {
    // A switch between two different islands A and B gives A for k = 1 and B for k = 2. If both
    // sides lie in A, or only one side has an island, that one is given for k = 1 and k = 2 gives
    // null.
    ILHA *a = static_cast<LOGICO *>(d)->ilha(1), *b = static_cast<LOGICO *>(d)->ilha(2);
    if (a && b && a != b)
      return k == 1 ? a : k == 2 ? b : nullptr;
    return k == 1 ? (a ? a : b) : nullptr;
  }
  if (k != 1)
    return nullptr;
  if (grupo(d, "RELE"))
    return static_cast<RELE *>(d)->ilha();
  return ilhadevice(d, de->terminal());
}

int MEDIDOR::maxilha()
{
  auto *de = dynamic_cast<INPDEVC *>(entrada());
  if (de && grupo(de->device(), "LOGICO")) {
    // These cases must stay in step with ilha(k), since passotopologia asks for every k from 1 up
    // to this count.
    LOGICO *l = static_cast<LOGICO *>(de->device());
    ILHA *a = l->ilha(1), *b = l->ilha(2);
    if (a && b && a != b)
      return 2;
    return a || b ? 1 : 0;
  }
  return ilha(1) ? 1 : 0;
}

// Whether the measured point lies in a live island (two islands of a switch need only exist).
static bool vivo(MEDIDOR *m)
{
  int n = m->maxilha();
  if (n == 1) {
    ILHA *i = m->ilha(1);
    return i && i->maxgerador() != 0;
  }
  return n == 2;
}

double MEDIDOR::valor(int unid)
{
  if (!vivo(this) || (unid != UNID_PU && unid != UNID_ENG))
    return 0.0;
  MODEL *m = model();
  if (!m || m->nout() < 1)
    return 0.0;
  // Each reading gets its own stamp, which sets this evaluation apart from the previous one. Zero
  // is skipped when the counter wraps around.
  if (++carimbo_ == 0)
    ++carimbo_;
  double v = m->out(1)->calc(carimbo_);
  // With a base of 100, a model output of 0.5 reads 0.5 in per unit and 50 in engineering units.
  return unid == UNID_ENG ? v * base() : v;
}

double MEDIDOR::medida(int unid)
{
  if (!vivo(this))
    return 0.0;
  // The stored value is held in per unit and the model is not evaluated, but the measured point
  // must still be live for anything other than 0 to come out.
  if (unid == UNID_PU)
    return scada_;
  if (unid == UNID_ENG)
    return scada_ * base();
  return 0.0;
}

int MEDIDOR::energizado()
{
  BLCINP *e = entrada();
  if (auto *n = dynamic_cast<INPNO *>(e)) {
    ILHA *i = ilhano(n->no());
    return i && i->maxgerador() != 0 ? 1 : 0;
  }
  auto *de = dynamic_cast<INPDEVC *>(e);
  // A meter on a device relays the device's own answer instead of asking the island, so it can
  // differ from the test that valor makes.
  if (de && de->device())
    return de->device()->energizado();
  return 0;
}

// A meter draws on the layer "MEDICAO" (900); its extra pictures elsewhere on layer 100.
PICT *MEDIDOR::setpict(PICT *p)
{
  if (p)
    p->setlayer(900);
  return DEVICE::setpict(p);
}

PICT *MEDIDOR::addpict(PICT *p, CONTAINER *c)
{
  if (!p)
    return nullptr;
  // This also matches when both are null, so a meter without a container takes the picture as its
  // main one.
  if (c == container())
    return setpict(p);
  addpictextra(p, c ? c->canvas() : nullptr);
  p->setlayer(100);
  return p;
}

void MEDIDOR::setregistro(int on)
{
  // Recording keeps room for 512 samples when on and none when off. Any other argument leaves the
  // capacity as it is.
  if (on == 1)
    amostras.setcapacidade(512);
  else if (on == 0)
    amostras.setcapacidade(0);
}

void MEDIDOR::registra(int paridade)
{
  // The caller changes the parity from one step to the next. A second call with the same parity
  // adds nothing, so a meter filed in two islands still gives one sample per step.
  if (paridade == paridade_)
    return;
  amostras.add(valor(UNID_PU));
  paridade_ = paridade;
}

void MEDIDOR::zera()
{
  // The number of samples stays the same and only their values are cleared; after a change of kind
  // the old values would belong to another quantity.
  for (double &v : amostras)
    v = 0.0;
}

bool MEDIDOR::medeno(NO *no)
{
  auto *e = dynamic_cast<INPNO *>(entrada());
  return no && e && e->no() == no;
}

bool MEDIDOR::mede(DEVICE *d)
{
  if (!d)
    return false;
  // A BARMTO is measured through a node input, so it is compared as a node and not as a device.
  if (grupo(d, "BARMTO"))
    return medeno(static_cast<BARMTO *>(d));
  auto *e = dynamic_cast<INPDEVC *>(entrada());
  return e && e->device() == d;
}

DEVICE *MEDIDOR::origem(DEVICE *d, const char *nome)
{
  return d ? d->origemmedidor(nome) : nullptr;
}

DEVICE *MEDIDOR::origemsaida(DEVICE *d, VAROUT *v)
{
  return d && v ? d->origemsaida(v) : nullptr;
}

// ---- The meter kinds --------------------------------------------------------------------------

namespace
{

// A meter model under construction: named after the meter's type, with its output port.
std::unique_ptr<MODEL> modelomedidor(DEVICE *d, const char *porta)
{
  // The model takes its name from type(), so a constructor has to call settype before it comes
  // here.
  std::unique_ptr<MODEL> m(new MODEL(d->type(), nullptr));
  m->addgrpout(porta);
  return m;
}

void renomeia(BLC *b, int i, const char *nome)
{
  b->out(i)->setname(nome);
}

// Constant pi feeding "pi" and the summer that adds it to "_medd".
void somapi(MODEL *m)
{
  // Adds pi to an angle, which turns the phasor round. Blocks are wired by matching variable
  // names, so the names have to be in place before addblc: the measuring block writes "_medd",
  // this summer reads it with "pi", and its result "medd" reaches the output port.
  auto *s = new SOMAD("PI", "++");
  s->inp(1)->setname("_medd");
  s->inp(2)->setname("pi");
  s->out(1)->setname("medd");
  m->addblc(s, 1);
  m->addblc(new CTE("PI", "pi", std::numbers::pi), 1);
}

GANHO *ganho(MODEL *m, const char *nome, double k)
{
  auto *g = static_cast<GANHO *>(m->addblc(new GANHO(nome, "_medd", "medd"), 1));
  g->setk(numero(k).c_str());
  return g;
}

[[noreturn]] void tipoinvalido(DEVICE *d, int tipo)
{
  throw EXCEPTION(std::string("Tipo de grandeza invalido para o medidor ") + d->type() + " \"" + d->name() +
                  "\": " + std::to_string(tipo));
}

} // namespace

VOLT::VOLT(const char *nome, int tipo, int angulo) : MEDIDOR(nome)
{
  settype("VOLT");
  setunidd(angulo ? "Rad" : "KV");
  cls_ = 0.005;
  // The flag must be set before settipo, which picks the blocks and their output names by it.
  angulo_ = angulo ? 1 : 0;
  settipo(tipo);
}

// A meter's model is rebuilt for its new angle flag by setting its kind again; when that fails,
// flag and kind stay as they were.
template <class F> static void trocaangulo(unsigned char &ang, int &tipo, int angulo, F &&settipo)
{
  const unsigned char a = angulo ? 1 : 0;
  if (a == ang)
    return;
  ang = a;
  const int t = tipo;
  // settipo returns early when the kind is unchanged. Clearing the kind first makes it build a new
  // model for the same kind.
  tipo = 0;
  try {
    settipo(t);
  } catch (...) {
    tipo = t;
    // The flag is 0 or 1 and differed from a on entry, so !a is the previous value.
    ang = !a;
    throw;
  }
}

void VOLT::settipo(int tipo)
{
  // Checked first: a meter constructed with type 0 would otherwise keep no model.
  if (tipo < 1 || tipo > 14)
    tipoinvalido(this, tipo);
  if (tipo == tipo_)
    return;
  std::unique_ptr<MODEL> m = modelomedidor(this, "medd");
  if (tipo <= 8) {
    static const char *const mag[] = {"",      "Vmod",  "Vnegmod", "Vzermod", "Vamod",
                                      "Vbmod", "Vcmod", "Vzermod", "Vzermod"};
    static const char *const ang[] = {"",      "Vang",  "Vnegang", "Vzerang", "Vaang",
                                      "Vbang", "Vcang", "Vzerang", "Vzerang"};
    // The representation decides which quantities the block offers, so it must agree with the two
    // name tables: kind 5, for example, takes MOD_PHASES and reads "Vbmod" or "Vbang".
    int rep = tipo == 1 ? MOD_SEQPOS : (tipo <= 3 || tipo >= 7) ? MOD_SEQPNZ : MOD_PHASES;
    auto *e = new iTENS("MEDD", POLAR, 1, rep);
    // Kinds 7 and 8 read the zero sequence. Their magnitude passes through a gain of 3, so 0.1
    // becomes 0.3. Kind 8 also reverses the sign, which shows only in the angle: 0.5 rad becomes
    // about 3.64. In both cases the block writes "_medd", leaving the name "medd" to the block
    // that follows.
    bool escala = !angulo_ && tipo >= 7;
    bool maispi = angulo_ && tipo == 8;
    e->out(angulo_ ? ang[tipo] : mag[tipo])->setname(escala || maispi ? "_medd" : "medd");
    m->addblc(e, 1);
    if (maispi)
      somapi(m.get());
    if (escala)
      ganho(m.get(), "3", 3.0);
  } else {
    // Line quantities: the difference of two phases, Vp - Vq, or Vq - Vp for types 12 to 14.
    static const char *const fase[] = {"a", "b", "c"};
    // Kind 9 gives p = 0, q = 1 and so a - b; kind 11 gives p = 2, q = 0 and so c - a. Kinds 12 to
    // 14 use the same pairs with the signs swapped, so 12 is b - a and 14 is a - c.
    int p = (tipo - 9) % 3, q = (p + 1) % 3;
    const char *sinais = tipo <= 11 ? "+-" : "-+";
    m->addblc(new iTENS("MEDD", RETANG, 1, MOD_PHASES), 1);
    for (const char *parte : {"re", "im"}) {
      std::string nome = parte[0] == 'r' ? "RE" : "IM";
      auto *s = new SOMAD(nome.c_str(), sinais);
      s->inp(1)->setname((std::string("V") + fase[p] + parte).c_str());
      s->inp(2)->setname((std::string("V") + fase[q] + parte).c_str());
      s->out(1)->setname(nome.c_str());
      m->addblc(s, 1);
    }
    auto *r = new RET2POL("RET2POL");
    r->inp(1)->setname("RE");
    r->inp(2)->setname("IM");
    renomeia(r, angulo_ ? 2 : 1, angulo_ ? "medd" : "_medd");
    m->addblc(r, 1);
    // Brings the magnitude back to the line-voltage base: balanced phases of 1.0 pu differ by
    // 1.732, and the gain makes that 1.0 again. Angles need no scaling.
    if (!angulo_)
      ganho(m.get(), "1/SQRT(3)", 1.0 / std::sqrt(3.0));
  }
  // The node has to be read from the old input block before the new model takes its place; it is
  // given to the new block below.
  NO *no = nomedido();
  instala(this, m.release());
  // Recorded only after the installation, so an exception leaves the previous kind in force.
  tipo_ = tipo;
  if (no)
    static_cast<INPNO *>(entrada())->setno(no);
  zera();
}

void VOLT::setangulo(int angulo)
{
  trocaangulo(angulo_, tipo_, angulo, [this](int t) { settipo(t); });
}

double VOLT::base()
{
  NO *no = nomedido();
  if (!no)
    return 1.0;
  if (no->typ() == 'B') {
    BARMTO *b = no->barmto();
    if (b && b->vnom() != 0.0)
      return b->vnom();
  } else if (no->typ() == 'N' && no->barra()) {
    return no->barra()->vnom();
  }
  // Without a usable nominal voltage the base is 1, so the engineering reading equals the per-unit
  // one instead of dropping to 0.
  return 1.0;
}

bool VOLT::impoe(double valor)
{
  auto *e = dynamic_cast<INPNO *>(entrada());
  BARRA *b = e && e->no() ? e->no()->barra() : nullptr;
  // Only the positive-sequence kind can be imposed; a meter of any other kind, or one without a
  // bus, is refused.
  if (tipo_ != 1 || !b)
    return false;
  STATEbar *st = b->state();
  tens V = st->tensaopos(UNID_PU);
  // The meter changes its own half of the phasor and keeps the other. From 1.02 at 0.1 rad,
  // imposing 0.2 on an angle meter gives 1.02 at 0.2 rad, while imposing 1.0 on a magnitude meter
  // gives 1.0 at 0.1 rad. Magnitudes are in per unit.
  if (angulo_) {
    st->settensao(tens(std::abs(V), valor, POLAR));
  } else {
    double th = (V.real() == 0.0 && V.imag() == 0.0) ? 0.0 : std::arg(V);
    st->settensao(tens(valor, th, POLAR));
  }
  return true;
}

FREQ::FREQ(const char *nome, char tipo) : MEDIDOR(nome)
{
  settype("FREQ");
  setunidd("Hz");
  std::unique_ptr<MODEL> m = modelomedidor(this, "f");
  m->addblc(new iFREQ("MEDD", tipo == 'S' ? 'S' : 'B', 1), 1);
  instala(this, m.release());
}

char FREQ::tipo() const
{
  MODEL *m = const_cast<FREQ *>(this)->model();
  // The type is kept only in the input block, so it is read back from there, with 'B' as the
  // answer when there is no such block. The constructor likewise turns everything except 'S' into
  // 'B'.
  auto *e = m && m->entradas.n() ? dynamic_cast<iFREQ *>(m->entradas[1]) : nullptr;
  return e ? e->tipo() : 'B';
}

double FREQ::base()
{
  return Hzbase;
}

MVA::MVA(const char *nome) : MEDIDOR(nome)
{
  settype("MVA");
  setunidd("MVA");
  std::unique_ptr<MODEL> m = modelomedidor(this, "S");
  m->addblc(new iPOTE("MEDD", MOD_SEQPOS), 1);
  // Combines the two powers of the input block into the apparent power: P = 3 and Q = 4 give S =
  // 5.
  auto *s = new MOD("MODL");
  s->inp(1)->setname("P");
  s->inp(2)->setname("Q");
  s->out(1)->setname("S");
  m->addblc(s, 1);
  instala(this, m.release());
}

double MVA::base()
{
  return MVAbase;
}

// Active and reactive power meters: a generator's output reads positive.
static double basepotencia(DEVICE *d)
{
  // The sign sits in the base, so only engineering units are affected. With MVAbase at 100, a
  // generator at -0.5 pu reads +50, while its per-unit reading stays -0.5.
  return d && igual(d->type(), "GERADOR") ? -MVAbase : MVAbase;
}

// Sets the real (k 1) or imaginary (k 2) part of a one-terminal device's total power.
static bool impoepotencia(DEVICE *d, int k, double valor)
{
  if (!grupo(d, "SHUNT"))
    return false;
  STATEsht *st = static_cast<SHUNT *>(d)->state();
  pot S = st->potenciatotal(UNID_PU);
  // The value is in per unit, and the part not being set is kept: from 0.4 + j0.1, setting the
  // real part to 0.6 gives 0.6 + j0.1. The sign change made by basepotencia is not applied here.
  st->setpotencia(k == 1 ? pot(valor, S.imag()) : pot(S.real(), valor), -1);
  // The model is initialised again after the state changes, so that it starts from the new power.
  if (MODEL *m = d->model())
    m->inicializa();
  return true;
}

MW::MW(const char *nome) : MEDIDOR(nome)
{
  settype("MW");
  setunidd("MW");
  std::unique_ptr<MODEL> m = modelomedidor(this, "P");
  m->addblc(new iPOTE("MEDD", MOD_SEQPOS), 1);
  instala(this, m.release());
}

double MW::base()
{
  return basepotencia(devicemedido());
}

bool MW::impoe(double valor)
{
  return impoepotencia(devicemedido(), 1, valor);
}

MVAR::MVAR(const char *nome) : MEDIDOR(nome)
{
  settype("MVAR");
  setunidd("MVAR");
  std::unique_ptr<MODEL> m = modelomedidor(this, "Q");
  m->addblc(new iPOTE("MEDD", MOD_SEQPOS), 1);
  instala(this, m.release());
}

double MVAR::base()
{
  return basepotencia(devicemedido());
}

bool MVAR::impoe(double valor)
{
  return impoepotencia(devicemedido(), 2, valor);
}

AMPR::AMPR(const char *nome, int tipo, int angulo) : MEDIDOR(nome)
{
  settype("AMPR");
  setunidd(angulo ? "Rad" : "A");
  angulo_ = angulo ? 1 : 0;
  settipo(tipo);
}

void AMPR::settipo(int tipo)
{
  if (tipo < 1 || tipo > 8)
    tipoinvalido(this, tipo);
  if (tipo == tipo_)
    return;
  // Representation and the pair of outputs (real, imaginary part) of the quantity.
  static const int rep[] = {0,          MOD_SEQPOS, MOD_SEQPNZ, MOD_SEQPNZ, MOD_PHASES,
                            MOD_PHASES, MOD_PHASES, MOD_SEQPNZ, MOD_SEQPNZ};
  // Outputs come in pairs of real and imaginary part, in the order positive, negative, zero or a,
  // b, c. Kind 5 takes MOD_PHASES and pair 3, so outputs 3 and 4 (phase b) become "Ire" and "Iim".
  // Kinds 7 and 8 share the zero-sequence pair with kind 3.
  static const int par[] = {0, 1, 3, 5, 1, 3, 5, 5, 5};
  std::unique_ptr<MODEL> m = modelomedidor(this, "medd");
  auto *e = new iCORR("MEDD", rep[tipo]);
  renomeia(e, par[tipo], "Ire");
  renomeia(e, par[tipo] + 1, "Iim");
  m->addblc(e, 1);
  bool escala = !angulo_ && tipo >= 7;
  bool maispi = angulo_ && tipo == 8;
  BLC *f = angulo_ ? static_cast<BLC *>(new ATAN2("ANGL")) : static_cast<BLC *>(new MOD("MODL"));
  // The imaginary part goes first because ATAN2 expects the ordinate before the abscissa; MOD
  // gives the same result in either order.
  f->inp(1)->setname("Iim");
  f->inp(2)->setname("Ire");
  renomeia(f, 1, escala || maispi ? "_medd" : "medd");
  m->addblc(f, 1);
  if (escala)
    ganho(m.get(), "3", 3.0);
  if (maispi)
    somapi(m.get());
  // The device and terminal are saved before the installation replaces the block that holds them.
  // The new block is bound again only if there was a device and the terminal is not 0.
  auto *velha = dynamic_cast<INPDEVC *>(entrada());
  DEVICE *d = velha ? velha->device() : nullptr;
  int term = velha ? velha->terminal() : 0;
  instala(this, m.release());
  tipo_ = tipo;
  if (d && term)
    static_cast<INPDEVC *>(entrada())->setdevice(d, term);
  zera();
}

void AMPR::setangulo(int angulo)
{
  trocaangulo(angulo_, tipo_, angulo, [this](int t) { settipo(t); });
}

double AMPR::base()
{
  DEVICE *d = devicemedido();
  double vnom = 0.0;
  if (grupo(d, "SERIE"))
    vnom = static_cast<SERIE *>(d)->vnom();
  else if (grupo(d, "SHUNT"))
    vnom = static_cast<SHUNT *>(d)->vnom();
  if (vnom == 0.0)
    return 1.0;
  // Three-phase base current in amperes, from a base power in MVA and a voltage in kV: 100 MVA at
  // 138 kV gives 100 * 1000 / (1.732 * 138), about 418.4 A. A device without a nominal voltage
  // gets a base of 1 above, which also avoids the division by zero.
  return MVAbase * 1000.0 / (std::sqrt(3.0) * vnom);
}

STAT::STAT(const char *nome) : MEDIDOR(nome)
{
  settype("STAT");
  setunidd("BIT");
  std::unique_ptr<MODEL> m = modelomedidor(this, "stat");
  m->addblc(new iLOGI("MEDD"), 1);
  instala(this, m.release());
}

bool STAT::impoe(double valor)
{
  DEVICE *d = devicemedido();
  // Only exactly 0 (open) or 1 (close) is accepted, and only on a switching device.
  if (!grupo(d, "LOGICO") || (valor != 0.0 && valor != 1.0))
    return false;
  STATElog *st = static_cast<LOGICO *>(d)->state();
  if (valor == 1.0)
    st->fecha(0, -1);
  else
    st->abre(0, -1);
  return true;
}

EXPORT::EXPORT(const char *nome, const char *variavel) : MEDIDOR(nome)
{
  settype("EXPORT");
  setunidd("PU");
  const char *v = variavel ? variavel : "export";
  std::unique_ptr<MODEL> m = modelomedidor(this, v);
  auto *e = new iMODEL("MEDD", v, 7);
  m->addblc(e, 1);
  e->liga();
  e->setvar(v);
  instala(this, m.release());
}

void EXPORT::setvariavel(const char *nome)
{
  const char *v = nome ? nome : "export";
  MODEL *m = model();
  if (!m)
    return;
  // The output port and the variable read by the input block share one name, by which they are
  // wired and by which impoe finds the parameter to set. Both must change together.
  if (m->nout() >= 1)
    m->out(1)->setname(v);
  if (auto *e = m->entradas.n() ? dynamic_cast<iMODEL *>(m->entradas[1]) : nullptr)
    e->setvar(v);
}

bool EXPORT::impoe(double valor)
{
  DEVICE *d = devicemedido();
  if (!(grupo(d, "SHUNT") || grupo(d, "SERIE") || grupo(d, "LOGICO") || grupo(d, "CCO")))
    return false;
  MODEL *dm = d->model();
  MODEL *m = model();
  if (!dm || !m || m->nout() < 1)
    return false;
  const char *nome = m->out(1)->name();
  // Only a parameter of the measured device's model can be imposed. A meter that reads a computed
  // output is refused.
  if (!dm->findparm(nome))
    return false;
  dm->setvalor(nome, valor, nullptr);
  dm->atualiza(0, 0);
  return true;
}

// ---- RELE -------------------------------------------------------------------------------------

RELE::RELE(const char *nome, int ntp, int ntc) : DEVICE(nome)
{
  setgroup("RELE");
  settype("RELE");
  setstate(new STATErel(this));
  tpcomp.redimensiona(ntp);
  // ~0u is no valid code, so the first selection always differs from it and builds the measuring
  // sub-model. Starting from 0 would make trocamedicao skip code 0, which RL87 uses for its second
  // current.
  tpcomp.fill(~0u);
  tccomp.redimensiona(ntc);
  tccomp.fill(~0u);
  instalaservpmd();
}

RELE::~RELE()
{
  ILHA::esquece(this);
  var_ = nullptr;
}

MODEL *RELE::obtem(const char *id)
{
  MODEL *m = newmodel(id);
  // The model returned belongs to the caller. An unknown id throws here, so callers need not test
  // for null.
  if (!m)
    throw EXCEPTION(std::string("Modelo de Funcao de Protecao inexistente na biblioteca: ") + id);
  return m;
}

// Names the first outputs of a library model; the model must have them.
static void renomeiasaidas(MODEL *m, const char *id, const char *o1, const char *o2)
{
  // The count is checked before anything is renamed, so a model that falls short is left
  // untouched.
  int precisa = o2 ? 2 : o1 ? 1 : 0;
  if (m->nout() < precisa)
    throw EXCEPTION(std::string("Modelo de Funcao de Protecao sem as saidas exigidas: ") + id);
  if (o1)
    m->out(1)->setname(o1);
  if (o2)
    m->out(2)->setname(o2);
}

void RELE::monta(const char *base, std::initializer_list<PARTERELE> partes, bool fnc67, bool cnx,
                 const char *parmgrp, double pickup, std::initializer_list<int> seltc,
                 std::initializer_list<int> seltp, const char *monitorada)
{
  // The order matters. The fixed parts join first and the whole is installed, because settccomp
  // and settpcomp work on the installed model. The monitored variable comes last: names such as
  // "Imod" may belong to a measuring sub-model that joins only in those calls.
  std::unique_ptr<MODEL> m(obtem(base));
  for (const PARTERELE &p : partes) {
    std::unique_ptr<MODEL> s(obtem(p.id));
    if (p.nome)
      s->setname(p.nome);
    renomeiasaidas(s.get(), p.id, p.out1, p.out2);
    // The model owns the part from the start of the addition, so a wiring error frees it.
    m->addblc(s.release(), 1);
  }
  // Feeds "Block" with a constant 0. RL50, RL51 and RL21 pass false and list "Fnc#67" among their
  // parts instead.
  if (fnc67)
    m->addblc(new CTE("FNC67", "Block", 0.0), 1);
  if (cnx)
    m->addblc(new GANHO("CNX", "Start", "tempz"), 1);
  if (parmgrp)
    if (GRP *g = m->grp(parmgrp))
      g->setvalor("pickup", pickup, nullptr);
  // Uses the type text, so each relay constructor must call settype before monta.
  m->setname(type());
  instalarele(this, m.release());
  int i = 0;
  // The codes fill positions 1, 2 and so on. There may be no more of them than the sizes given to
  // the RELE constructor, or the index check in settccomp fails.
  for (int c : seltc)
    settccomp(++i, (unsigned)c);
  i = 0;
  for (int c : seltp)
    settpcomp(++i, (unsigned)c);
  setvariavel(monitorada);
}

void RELE::settpcomp(int _index, unsigned int codigo)
{
  VERIFICA(1 <= _index && _index <= tpcomp.N() && "1 <= _index && _index <= tpcomp.N()");
  trocamedicao(false, _index, codigo);
}

void RELE::settccomp(int _index, unsigned int codigo)
{
  VERIFICA(1 <= _index && _index <= tccomp.N() && "1 <= _index && _index <= tccomp.N()");
  trocamedicao(true, _index, codigo);
}

// Carries the binding of one measuring input block over to its replacement of the same kind.
static void copialigacao(BLC *velho, BLC *novo)
{
  auto *vn = dynamic_cast<INPNO *>(velho);
  auto *nn = dynamic_cast<INPNO *>(novo);
  // The binding moves only between blocks of the same kind. A block that was not found is null and
  // fails both casts, and an unbound old block leaves the new one unbound.
  if (vn && nn) {
    if (vn->no())
      nn->setno(vn->no());
    return;
  }
  auto *vd = dynamic_cast<INPDEVC *>(velho);
  auto *nd = dynamic_cast<INPDEVC *>(novo);
  if (vd && nd && vd->device())
    ligadevice(nd, vd->device(), vd->terminal());
}

void RELE::trocamedicao(bool corrente, int i, unsigned int codigo)
{
  static const char *const sufixo[] = {"ext", "+",  "-",  "0",  "a",  "b",  "c",   "n",   "ni",
                                       "ab",  "bc", "ca", "ba", "cb", "ac", "akn", "bkn", "ckn"};
  Vet<unsigned int> &comp = corrente ? tccomp : tpcomp;
  if (comp[i] == codigo)
    return;
  const char *raiz = corrente ? "Fnc#TC" : "Fnc#TP";
  // The suffix table has 18 entries, of which the last three exist for currents only: codes run
  // from 0 to 17 for currents and to 14 for voltages. Code 9 for a current gives the id
  // "Fnc#TCab".
  if (codigo > (corrente ? 17u : 14u))
    throw EXCEPTION(std::string("Codigo de componente invalido para o modelo ") + raiz + " do rele \"" +
                    name() + "\": " + std::to_string(codigo));
  std::string id = std::string(raiz) + sufixo[codigo];
  std::unique_ptr<MODEL> novo(obtem(id.c_str()));
  // The second sub-model and its outputs get names ending in 2. Wiring goes by name, so without
  // them the two measurements of one relay would clash.
  const char *nome = corrente ? (i == 1 ? "Fnc#TC" : "Fnc#TC2") : (i == 1 ? "Fnc#TP" : "Fnc#TP2");
  const char *o1 = corrente ? (i == 1 ? "Imod" : "Imod2") : (i == 1 ? "Vmod" : "Vmod2");
  const char *o2 = corrente ? (i == 1 ? "Iang" : "Iang2") : (i == 1 ? "Vang" : "Vang2");
  novo->setname(nome);
  renomeiasaidas(novo.get(), id.c_str(), o1, o2);
  MODEL *m = model();
  VERIFICA(m);
  // A copy of the name is taken because the variable may live in the sub-model deleted below. It
  // is looked up again by name at the end.
  std::string monitorada = var_ ? var_->name() : "";
  if (GRP *velho = m->grp(nome)) {
    for (int k = 1; k <= velho->maxparm(); ++k) {
      PARM *p = velho->parm(k);
      // Only parameters that the new sub-model also has are carried over, each with its unit; the
      // others keep the library's values.
      if (novo->parm(p->name()))
        novo->setvalor(p->name(), p->valor(), p->unid());
    }
    const char *bloco = corrente ? "CORR" : "TENS";
    copialigacao(velho->findblc(bloco), novo->findblc(bloco));
    var_ = nullptr;
    m->delblc(velho);
  }
  m->addblc(novo.release(), 1);
  // The code is recorded only once the new sub-model has joined, so comp does not name a selection
  // that failed.
  comp[i] = codigo;
  setvariavel(monitorada.c_str());
}

bool RELE::trocafuncao(const char *velho, const char *id)
{
  MODEL *m = model();
  GRP *g = m && velho ? m->grp(velho) : nullptr;
  if (!g)
    return false;
  // The replacement is fetched before the old function is removed, so an unknown id throws while
  // the relay is still whole.
  std::unique_ptr<MODEL> novo(obtem(id));
  std::string monitorada = var_ ? var_->name() : "";
  var_ = nullptr;
  m->delblc(g);
  m->addblc(novo.release(), 1);
  setvariavel(monitorada.c_str());
  return true;
}

int RELE::modo(int m)
{
  MODEL *md = model();
  auto *o = md ? dynamic_cast<oRELE *>(md->saida) : nullptr;
  if (!o)
    return 0;
  // A value from 0 to 2 sets the mode. Any other, such as -1, just reads it.
  if (m >= 0 && m <= 2)
    o->acao = m;
  return o->acao;
}

VAROUT *RELE::setvariavel(const char *nome)
{
  MODEL *m = model();
  VAROUT *v = nullptr;
  if (m && nome) {
    // Tried in order: the model's variables, then parameters, then outputs. A null or unknown name
    // clears the choice, and valor then gives 0.
    v = m->var(nome);
    if (!v)
      v = m->findparm(nome);
    if (!v)
      v = m->findout(nome);
  }
  var_ = v;
  return v;
}

double RELE::valor()
{
  if (!var_)
    return 0.0;
  if (++carimbo_ == 0)
    ++carimbo_;
  // Unlike a meter, a relay is evaluated without asking whether its island is live.
  return var_->calc(carimbo_);
}

void RELE::setregistro(int on)
{
  // Any argument other than 1 switches the recording off, where a meter ignores values other than
  // 0 and 1.
  amostras.setcapacidade(on == 1 ? 512 : 0);
}

void RELE::registra(int paridade)
{
  if (paridade == paridade_)
    return;
  amostras.add(valor());
  paridade_ = paridade;
}

int RELE::maxentrada()
{
  MODEL *m = model();
  return m ? m->entradas.n() : 0;
}

ILHA *RELE::ilhaentrada(int i)
{
  // The relay must have a model and i must lie between 1 and maxentrada(); the callers loop within
  // that range.
  BLCINP *e = model()->entradas[i];
  if (auto *n = dynamic_cast<INPNO *>(e))
    return ilhano(n->no());
  if (auto *d = dynamic_cast<INPDEVC *>(e))
    return ilhadevice(d->device(), d->terminal());
  return nullptr;
}

ILHA *RELE::ilha()
{
  ILHA *r = nullptr;
  for (int i = 1; i <= maxentrada(); ++i) {
    BLCINP *e = model()->entradas[i];
    if (!e->fonte())
      continue;
    ILHA *x = ilhaentrada(i);
    if (!x)
      continue;
    // The first island found is taken, but a later device input lying in another island replaces
    // it, while a node input does not. With a voltage node in A and a current device in B the
    // result is B; a further node input in C leaves it at B.
    if (!r)
      r = x;
    else if (x != r && dynamic_cast<INPDEVC *>(e))
      r = x;
  }
  return r;
}

int RELE::energizado()
{
  ILHA *cand = nullptr;
  for (int i = 1; i <= maxentrada(); ++i) {
    if (!model()->entradas[i]->fonte())
      continue;
    ILHA *x = ilhaentrada(i);
    if (!x)
      continue;
    // Inputs that all lie in one island keep it as the candidate. With inputs in A and then B the
    // candidate is dropped, and the relay reads as not energised unless a later input supplies a
    // new one.
    if (!cand)
      cand = x;
    else if (x != cand)
      cand = nullptr;
  }
  return cand && cand->maxgerador() != 0 ? 1 : 0;
}

// A relay draws on the layer "PROTECAO" (910).
PICT *RELE::setpict(PICT *p)
{
  if (p)
    p->setlayer(910);
  return DEVICE::setpict(p);
}

bool RELE::medeno(NO *no)
{
  MODEL *m = model();
  if (!no || !m)
    return false;
  static const char *const blocos[][2] = {
      {"Fnc#TP", "TENS"}, {"Fnc#TP2", "TENS"}, {"Fnc#FR", "FREQ"}, {"Fnc#FR2", "FREQ"}};
  for (const auto &b : blocos)
    if (auto *e = dynamic_cast<INPNO *>(blocode(m, b[0], b[1])); e && e->no() == no)
      return true;
  return false;
}

bool RELE::mede(DEVICE *d)
{
  MODEL *m = model();
  if (!d || !m)
    return false;
  if (grupo(d, "BARMTO"))
    return medeno(static_cast<BARMTO *>(d));
  // A voltage input may read a device too (a neutral relay reads it at the generator).
  static const char *const blocos[][2] = {{"Fnc#TC", "CORR"}, {"Fnc#TC2", "CORR"}, {"Fnc#PQ", "POTE"},
                                          {"Fnc#TP", "TENS"}, {"Fnc#TP2", "TENS"}};
  for (const auto &b : blocos)
    if (auto *e = dynamic_cast<INPDEVC *>(blocode(m, b[0], b[1])); e && e->device() == d)
      return true;
  // The breaker that the relay acts on counts as measured too, even if no input reads it.
  auto *o = dynamic_cast<oRELE *>(m->saida);
  return o && o->disjnt() == d;
}

// ---- The relay kinds --------------------------------------------------------------------------

RL50::RL50(const char *nome) : RELE(nome, 1, 1)
{
  settype("RL50");
  monta("RELE#base", {{"Fnc#50"}, {"Fnc#67"}}, false, true, nullptr, 0.0, {1}, {1}, "Imod");
}

RL51::RL51(const char *nome) : RELE(nome, 1, 1)
{
  settype("RL51");
  monta("RELE#base", {{"Fnc#51"}, {"Fnc#67"}}, false, true, nullptr, 0.0, {1}, {1}, "Imod");
}

RL51V::RL51V(const char *nome) : RELE(nome, 1, 1)
{
  settype("RL51V");
  monta("RELE#base", {{"Fnc#51V"}}, true, true, nullptr, 0.0, {1}, {1}, "Imod");
}

RL51G::RL51G(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL51G");
  // The measuring part is a fixed library model renamed to "Fnc#TC", the name under which mede and
  // ligareledevice look for it. Hence the sizes of 0: there is no component to select. The pickup
  // of the "Fnc#51" part is set to 0.1.
  monta("RELE#base", {{"Fnc#TCntr", "Fnc#TC"}, {"Fnc#51"}}, true, true, "Fnc#51", 0.1, {}, {}, "Imod");
}

RL59::RL59(const char *nome) : RELE(nome, 1, 0)
{
  settype("RL59");
  monta("RELE#base", {{"Fnc#59"}}, true, true, nullptr, 0.0, {}, {1}, "Vmod");
}

RL59G::RL59G(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL59G");
  monta("RELE#base", {{"Fnc#TPntr", "Fnc#TP"}, {"Fnc#59"}}, true, true, "Fnc#59", 0.1, {}, {}, "Vmod");
}

RL27::RL27(const char *nome) : RELE(nome, 1, 0)
{
  settype("RL27");
  monta("RELE#base", {{"Fnc#27"}}, true, true, nullptr, 0.0, {}, {1}, "Vmod");
}

RL81u::RL81u(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL81u");
  monta("RELE#base", {{"Fnc#FRb", "Fnc#FR"}, {"Fnc#81u"}}, true, true, nullptr, 0.0, {}, {}, "f");
}

RL81o::RL81o(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL81o");
  monta("RELE#base", {{"Fnc#FRb", "Fnc#FR"}, {"Fnc#81o"}}, true, true, nullptr, 0.0, {}, {}, "f");
}

RL21::RL21(const char *nome) : RELE(nome, 1, 1)
{
  settype("RL21");
  monta("RELE#base", {{"Fnc#21"}, {"Fnc#67"}}, false, true, nullptr, 0.0, {1}, {1}, "Z");
}

RL25::RL25(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL25");
  // Two pairs of the same library models measure the two sides. The second copies need their own
  // model and output names; with the library names both sides would write the same variables.
  monta("RELE#base",
        {{"Fnc#TP+", "Fnc#TP"},
         {"Fnc#TP+", "Fnc#TP2", "Vmod2", "Vang2"},
         {"Fnc#FRb", "Fnc#FR"},
         {"Fnc#FRb", "Fnc#FR2", "f2"},
         {"Fnc#25"}},
        false, true, nullptr, 0.0, {}, {}, "Dist");
}

RL24::RL24(const char *nome) : RELE(nome, 1, 0)
{
  settype("RL24");
  monta("RELE#base", {{"Fnc#FRb", "Fnc#FR"}, {"Fnc#24"}}, true, true, nullptr, 0.0, {}, {1}, "V/f");
}

RL32::RL32(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL32");
  monta("RELE#base", {{"Fnc#PQ"}, {"Fnc#32"}}, true, true, nullptr, 0.0, {}, {}, "P");
}

RL40::RL40(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL40");
  monta("RELE#base", {{"Fnc#TP+", "Fnc#TP"}, {"Fnc#TC+", "Fnc#TC"}, {"Fnc#40"}}, true, true, nullptr, 0.0, {},
        {}, "Z");
}

RL46::RL46(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL46");
  monta("RELE#base", {{"Fnc#TC-", "Fnc#TC"}, {"Fnc#46"}}, true, true, nullptr, 0.0, {}, {}, "Imod");
}

RL47::RL47(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL47");
  monta("RELE#base", {{"Fnc#TP-", "Fnc#TP"}, {"Fnc#47"}}, true, true, nullptr, 0.0, {}, {}, "Vmod");
}

RL49::RL49(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL49");
  monta("RELE#base", {{"Fnc#TC+", "Fnc#TC"}, {"Fnc#49"}}, true, true, nullptr, 0.0, {}, {}, "Imod");
}

RL87::RL87(const char *nome) : RELE(nome, 0, 2)
{
  settype("RL87");
  // Two current inputs: the first starts with code 1 ("Fnc#TC+"), the second with code 0
  // ("Fnc#TCext").
  monta("RELE#base", {{"Fnc#87"}}, true, true, nullptr, 0.0, {1, 0}, {}, "Idiff");
}

RL78::RL78(const char *nome) : RELE(nome, 0, 0)
{
  settype("RL78");
  monta("RELE#base", {{"Fnc#TP+", "Fnc#TP"}, {"Fnc#TC+", "Fnc#TC"}, {"Fnc#78"}}, true, true, nullptr, 0.0, {},
        {}, "Z");
}

RL00::RL00(const char *nome) : RELE(nome, 1, 1)
{
  settype("RL00");
  monta("RELE#base", {{"Fnc#COMM"}}, true, true, nullptr, 0.0, {1}, {1}, "Imod");
}

RL99::RL99(const char *nome) : RELE(nome, 2, 2)
{
  settype("RL99");
  monta("RELE#base", {{"Fnc#FRb", "Fnc#FR"}, {"Fnc#PQ"}}, true, false, nullptr, 0.0, {1, 1}, {1, 1}, "Z");
}

// A model joins the relay's model; with no model yet it becomes the relay's model.
static MODEL *junta(RELE *r, MODEL *m, int liga)
{
  // A null model changes nothing. Otherwise the given model is added to what the relay already
  // holds instead of replacing it, and giving the relay its own model again has no effect.
  if (!m)
    return r->model();
  MODEL *atual = r->model();
  if (!atual)
    return r->DEVICE::setmodel(m);
  if (m != atual)
    atual->addblc(m, liga);
  return atual;
}

MODEL *RL99::setmodel(MODEL *m, int liga)
{
  return junta(this, m, liga);
}

RLMF::RLMF(const char *nome) : RELE(nome, 0, 0)
{
  settype("RLMF");
  // All library parts are fetched into owning pointers before the first one joins, so a missing id
  // throws with nothing left behind.
  std::unique_ptr<MODEL> m(obtem("RELE#GRP"));
  m->setname("RLMF#GRP");
  std::unique_ptr<MODEL> disj(obtem("Fnc#Disj"));
  std::unique_ptr<MODEL> tp1(obtem("Fnc#TP3ph")), tp2(obtem("Fnc#TP3ph"));
  std::unique_ptr<MODEL> tc1(obtem("Fnc#TC3ph")), tc2(obtem("Fnc#TC3ph"));
  std::unique_ptr<MODEL> fr1(obtem("Fnc#FRb")), fr2(obtem("Fnc#FRb"));
  std::unique_ptr<MODEL> pq(obtem("Fnc#PQ"));
  std::unique_ptr<MODEL> tlpr(obtem("Fnc#TLPR"));
  tp1->setname("Fnc#TP");
  tp1->settag("TP #1");
  tp2->setname("Fnc#TP2");
  tp2->settag("TP #2");
  tc1->setname("Fnc#TC");
  tc1->settag("TC #1");
  tc2->setname("Fnc#TC2");
  tc2->settag("TC #2");
  fr1->setname("Fnc#FR");
  fr1->settag("FR #1");
  fr2->setname("Fnc#FR2");
  fr2->settag("FR #2");
  pq->settag("PQ");
  // The second copies name their outputs after the quantities with a final "2": magnitude and
  // angle per phase, sequence, neutral, inverted neutral and line (and fault loop for currents).
  static const char *const qtd[] = {"a",  "b",  "c",  "pos", "neg", "zer", "n",   "ni", "ab",
                                    "bc", "ca", "ba", "cb",  "ac",  "akn", "bkn", "ckn"};
  auto nomeia = [](MODEL *s, const char *id, char v, int n) {
    if (s->nout() < 2 * n)
      throw EXCEPTION(std::string("Modelo de Funcao de Protecao sem as saidas exigidas: ") + id);
    // Each quantity takes two outputs, magnitude then angle. For the voltages, k = 3 names outputs
    // 7 and 8 "Vmodpos2" and "Vangpos2". Voltages use the first 14 quantities (28 outputs),
    // currents all 17 (34 outputs).
    for (int k = 0; k < n; ++k) {
      s->out(2 * k + 1)->setname((std::string(1, v) + "mod" + qtd[k] + "2").c_str());
      s->out(2 * k + 2)->setname((std::string(1, v) + "ang" + qtd[k] + "2").c_str());
    }
  };
  nomeia(tp2.get(), "Fnc#TP3ph", 'V', 14);
  nomeia(tc2.get(), "Fnc#TC3ph", 'I', 17);
  renomeiasaidas(fr2.get(), "Fnc#FRb", "f2", nullptr);
  for (std::unique_ptr<MODEL> *s : {&disj, &tp1, &tp2, &tc1, &tc2, &fr1, &fr2, &pq, &tlpr})
    m->addblc(s->release(), 1);
  instalarele(this, m.release());
  setvariavel("NULL");
}

MODEL *RLMF::setmodel(MODEL *m, int liga)
{
  return junta(this, m, liga);
}

// ---- RTU --------------------------------------------------------------------------------------

RTU::RTU(const char *nome) : DEVICE(nome)
{
  setgroup("RTU");
  settype("RTU");
  instalaservpmd();
  // The unit's model is a communication block, so origemsaida and origementrada follow wires
  // through it to the devices beyond.
  instala(this, new COMM("RTU", nullptr));
}

RTU::~RTU()
{
  MODEL *m = model();
  if (!m)
    return;
  for (int i = 1; i <= m->ninp(); ++i)
    desligainp(m->inp(i));
  for (int i = 1; i <= m->nout(); ++i) {
    VAROUT *o = m->out(i);
    while (o->fanout.n() > 0) {
      int n = o->fanout.n();
      desligaout(o, 1);
      // desligaout may leave the link in place, for instance when its entry is null. If the count
      // did not drop, the link is taken off directly; otherwise the loop would not end.
      if (o->fanout.n() == n)
        o->desliga(o->fanout[1], 1);
    }
  }
}

bool RTU::domodelo(const VARS *v)
{
  // The scope operator is needed: the plain name would find this member again and not the
  // two-argument function.
  return ::domodelo(this, v);
}

bool RTU::ligamedidor(VARINP *v, DEVICE *medidor)
{
  MODEL *mm = medidor ? medidor->model() : nullptr;
  // An input takes one source, so one that is already fed is refused and must be released with
  // desligainp first. The meter is read at its first output.
  if (!domodelo(v) || !mm || v->ptrcnx || mm->nout() < 1)
    return false;
  liga(v, mm->out(1));
  return true;
}

bool RTU::ligadevice(VARINP *v, DEVICE *d)
{
  return ligamedidor(v, d);
}

bool RTU::ligavar(VARINP *v, DEVICE *d, VAROUT *saida)
{
  MODEL *dm = d ? d->model() : nullptr;
  if (!domodelo(v) || !dm || !saida)
    return false;
  // The variable passed in serves only for its name; the one that gets wired is looked up in the
  // model d holds now.
  VAROUT *o = dm->out(saida->name());
  if (!o || v->ptrcnx)
    return false;
  liga(v, o);
  return true;
}

bool RTU::ligaparm(VAROUT *v, DEVICE *d, VARINP *entrada)
{
  MODEL *dm = d ? d->model() : nullptr;
  if (!domodelo(v) || !dm || !entrada)
    return false;
  VARINP *i = dm->inp(entrada->name());
  if (!i || i->ptrcnx)
    return false;
  liga(v, i);
  return true;
}

bool RTU::ligaentrada(VARS *v, DEVICE *d, const char *bloco)
{
  if (!domodelo(v) || !d || !bloco)
    return false;
  if (!(grupo(d, "SHUNT") || grupo(d, "SERIE") || grupo(d, "LOGICO") || grupo(d, "RELE")) || !d->model())
    return false;
  auto *im = dynamic_cast<iMODEL *>(d->model()->findblc(bloco));
  if (!im)
    return false;
  // This wire is made from the reading side: the iMODEL block in the other device is told to read
  // the variable named like v from this unit.
  im->setvar(v->name());
  im->setdevice(this, 0);
  im->liga();
  return true;
}

int RTU::ligartu(VARS *v, RTU *outra, VARS *saida)
{
  MODEL *om = outra ? outra->model() : nullptr;
  // Returns 0 on success and 1 on refusal, the opposite sense of the bool methods above.
  if (!domodelo(v) || !om || !saida || !om->out(saida->name()))
    return 1;
  GRPOUT *go = om->grpout(saida->name());
  GRPINP *gi = model()->grpinp(v->name());
  if (!go || go->ptrcnx || !gi)
    return 1;
  // Joins inner faces: this unit's input port v becomes the source of the other unit's output
  // port. The casts pick those faces, the output port as a sink and the input port as a source.
  // ligaporta works the other way round, with d's input port feeding this unit's output port.
  liga(static_cast<VARINP *>(go), static_cast<VAROUT *>(gi));
  return 0;
}

int RTU::ligaporta(VARS *v, DEVICE *d, VARS *entrada)
{
  MODEL *dm = d ? d->model() : nullptr;
  if (!domodelo(v) || !dm || !entrada || !dm->inp(entrada->name()))
    return 1;
  GRPOUT *go = model()->grpout(v->name());
  GRPINP *gi = dm->grpinp(entrada->name());
  if (!go || go->ptrcnx || !gi)
    return 1;
  liga(static_cast<VARINP *>(go), static_cast<VAROUT *>(gi));
  return 0;
}

void RTU::desligainp(VARINP *_varINP)
{
  VERIFICA(_varINP && "_varINP");
  if (domodelo(_varINP) && _varINP->ptrcnx)
    _varINP->desliga(1);
}

void RTU::desligaout(VAROUT *_varOUT, int i)
{
  VERIFICA(_varOUT && "_varOUT");
  VERIFICA(1 <= i && i <= _varOUT->fanout.n() && "1 <= Index && Index <= n");
  if (!domodelo(_varOUT))
    return;
  VARINP *x = _varOUT->fanout[i];
  if (!x)
    return;
  // A model input holds its own binding to this unit, so it must let go itself; cutting only the
  // wire would leave that binding behind.
  if (auto *im = dynamic_cast<iMODEL *>(x->partof))
    im->desliga();
  else
    _varOUT->desliga(x, 1);
}

// ---- PROTeMEDC --------------------------------------------------------------------------------

PROTeMEDC::PROTeMEDC(CONTAINER *c) : cont_(c)
{
  instalaservpmd();
}

PROTeMEDC::~PROTeMEDC()
{
  limpa();
}

const PROTeMEDC::LISTAS &PROTeMEDC::listas() const
{
  // The lists are created at the first insertion. Until then readers share one empty set, and only
  // feitas() may be used to add.
  static const LISTAS nenhuma;
  return listas_ ? *listas_ : nenhuma;
}

PROTeMEDC::LISTAS &PROTeMEDC::feitas()
{
  if (!listas_)
    listas_ = std::make_unique<LISTAS>();
  return *listas_;
}

void PROTeMEDC::limpa()
{
  // Each call removes and deletes the first entry, so the list shrinks until it is empty.
  while (maxmedidor() > 0)
    delmedidor(listas_->medidores[1]);
  while (maxrele() > 0)
    delrele(listas_->reles[1]);
  while (maxrtu() > 0)
    delrtu(listas_->rtus[1]);
}

void PROTeMEDC::atualiza()
{
  // Only a holder whose container is a SUBEST has a topology to mark out of date.
  if (cont_ && igual(cont_->classe(), "SUBEST"))
    cont_->invalidatopologia();
}

// An object listed here always has this holder's container, so the list is searched only then.
MEDIDOR *PROTeMEDC::addmedidor(MEDIDOR *m)
{
  if (!m || (m->container() == cont_ && listas().medidores.IndexOf(m)))
    return nullptr;
  m->setcontainer(cont_);
  atualiza();
  feitas().medidores.add(m);
  return m;
}

MEDIDOR *PROTeMEDC::addmedidorno(MEDIDOR *m, NO *no)
{
  if (!m)
    return nullptr;
  // The result of the binding is not looked at: a meter with the wrong kind of input, or given a
  // null node, is still added, just unbound.
  ligamedidorno(m, no);
  atualiza();
  return addmedidor(m);
}

MEDIDOR *PROTeMEDC::addmedidordevice(MEDIDOR *m, DEVICE *d, int term)
{
  if (!m)
    return nullptr;
  ligamedidordevice(m, d, term);
  atualiza();
  return addmedidor(m);
}

MEDIDOR *PROTeMEDC::ligamedidorno(MEDIDOR *m, NO *no)
{
  MODEL *md = m ? m->model() : nullptr;
  auto *e = md && md->entradas.n() ? dynamic_cast<INPNO *>(md->entradas[1]) : nullptr;
  if (!e || !no)
    return nullptr;
  e->setno(no);
  atualiza();
  return m;
}

MEDIDOR *PROTeMEDC::ligamedidordevice(MEDIDOR *m, DEVICE *d, int term)
{
  MODEL *md = m ? m->model() : nullptr;
  auto *e = md && md->entradas.n() ? dynamic_cast<INPDEVC *>(md->entradas[1]) : nullptr;
  if (!e || !d)
    return nullptr;
  ligadevice(e, d, term);
  atualiza();
  return m;
}

bool PROTeMEDC::delmedidor(MEDIDOR *m)
{
  if (!m)
    return false;
  m->setcontainer(nullptr);
  atualiza();
  // An iMODEL that reads this meter must let go before the meter and its model are deleted.
  soltaimodel(m->model(), 1);
  // Deleted only when it is listed here. A meter held elsewhere loses its container and its reader
  // but stays alive, and the result is still true.
  if (listas_ && listas_->medidores.remove(m))
    delete m;
  return true;
}

RELE *PROTeMEDC::addrele(RELE *r, DEVICE *disjnt)
{
  if (!r || (r->container() == cont_ && listas().reles.IndexOf(r)))
    return nullptr;
  // The breaker is set after the duplicate test, so adding a listed relay again leaves its breaker
  // alone.
  if (disjnt && r->model())
    if (auto *o = dynamic_cast<oRELE *>(r->model()->saida))
      o->setdisjnt(disjnt);
  r->setcontainer(cont_);
  atualiza();
  feitas().reles.add(r);
  return r;
}

RELE *PROTeMEDC::ligareleno(RELE *r, NO *no, int tipo)
{
  static const char *const blocos[][2] = {
      {"Fnc#TP", "TENS"}, {"Fnc#TP2", "TENS"}, {"Fnc#FR", "FREQ"}, {"Fnc#FR2", "FREQ"}};
  if (!r || !no || tipo < 1 || tipo > 4)
    return nullptr;
  // tipo counts from 1 in the table: 1 and 2 are the voltage inputs, 3 and 4 the frequency inputs.
  // A relay without that sub-model is refused.
  auto *e = dynamic_cast<INPNO *>(blocode(r->model(), blocos[tipo - 1][0], blocos[tipo - 1][1]));
  if (!e)
    return nullptr;
  e->setno(no);
  atualiza();
  return r;
}

RELE *PROTeMEDC::ligareledevice(RELE *r, DEVICE *d, int term, int tipo)
{
  if (!r || !d || !r->model())
    return nullptr;
  MODEL *m = r->model();
  BLC *b = nullptr;
  if (tipo == 0)
    b = blocode(m, "Fnc#PQ", "POTE");
  else if (tipo == 1 || tipo == 2) {
    b = blocode(m, tipo == 1 ? "Fnc#TC" : "Fnc#TC2", "CORR");
    // Relays without a current block are bound through their voltage block instead. If that block
    // reads a node, the node at the given terminal of the device is used.
    if (!b)
      b = blocode(m, tipo == 1 ? "Fnc#TP" : "Fnc#TP2", "TENS");
  }
  if (auto *e = dynamic_cast<INPDEVC *>(b)) {
    ligadevice(e, d, term);
  } else if (auto *n = dynamic_cast<INPNO *>(b)) {
    NO *no = nodevice(d, term);
    if (!no)
      return nullptr;
    n->setno(no);
  } else {
    return nullptr;
  }
  atualiza();
  return r;
}

bool PROTeMEDC::delrele(RELE *r)
{
  if (!r)
    return false;
  r->setcontainer(nullptr);
  atualiza();
  soltaimodel(r->model(), 1);
  soltaimodel(r->model(), 2);
  if (listas_ && listas_->reles.remove(r))
    delete r;
  return true;
}

RTU *PROTeMEDC::addrtu(RTU *u)
{
  if (!u)
    return nullptr;
  u->setcontainer(cont_);
  // No test for duplicates is made here, which is why delrtu removes every listing before it
  // deletes the unit.
  feitas().rtus.add(u);
  return u;
}

bool PROTeMEDC::delrtu(RTU *u)
{
  if (!u)
    return false;
  u->setcontainer(nullptr);
  // A unit may be listed more than once: every listing goes before it is deleted.
  bool listada = false;
  while (listas_ && listas_->rtus.remove(u))
    listada = true;
  if (listada)
    delete u;
  return true;
}

void PROTeMEDC::libera(void *fonte)
{
  for (MEDIDOR *m : listas().medidores) {
    MODEL *md = m->model();
    BLCINP *e = md && md->entradas.n() ? md->entradas[1] : nullptr;
    // The source is compared by plain address. For a meter only the first input is looked at, for
    // a relay every input, since one relay may read the same source more than once.
    if (e && e->fonte() == fonte) {
      e->desliga();
      atualiza();
    }
  }
  for (RELE *r : listas().reles) {
    MODEL *md = r->model();
    if (!md)
      continue;
    for (BLCINP *e : md->entradas)
      if (e->fonte() == fonte) {
        e->desliga();
        atualiza();
      }
  }
}

void PROTeMEDC::liberadevice(NO *no)
{
  if (no)
    libera(static_cast<void *>(no));
}

void PROTeMEDC::liberadevice(DEVICE *d)
{
  if (d)
    libera(static_cast<void *>(d));
}

MEDIDOR *PROTeMEDC::buscamedidor(const char *nome) const
{
  for (MEDIDOR *m : listas().medidores)
    if (igual(m->name(), nome))
      return m;
  return nullptr;
}

RELE *PROTeMEDC::buscarele(const char *nome) const
{
  for (RELE *r : listas().reles)
    if (igual(r->name(), nome))
      return r;
  return nullptr;
}

RTU *PROTeMEDC::buscartu(const char *nome) const
{
  for (RTU *u : listas().rtus)
    if (igual(u->name(), nome))
      return u;
  return nullptr;
}

void PROTeMEDC::passotopologia()
{
  for (MEDIDOR *m : listas().medidores) {
    // Needs the islands already formed. A meter on a switch between two islands is filed in both;
    // one with no island is filed nowhere.
    int n = m->maxilha();
    for (int k = 1; k <= n; ++k)
      if (ILHA *i = m->ilha(k))
        i->adddevice(m);
  }
  for (RELE *r : listas().reles) {
    if (ILHA *i = r->ilha()) {
      i->adddevice(r);
    } else if (igual(r->type(), "RL25")) {
      // An island is filed once, however many inputs lie in it.
      List<ILHA *> feitas;
      for (int k = 1; k <= r->maxentrada(); ++k)
        if (ILHA *x = r->ilhaentrada(k); x && !feitas.IndexOf(x)) {
          feitas.add(x);
          x->adddevice(r);
        }
    }
  }
}

void PROTeMEDC::funde(PROTeMEDC *outra)
{
  if (!outra || outra == this)
    return;
  SERVTOPO *st = servtopo();
  CANVAS *de = outra->cont_ ? outra->cont_->canvas() : nullptr;
  CANVAS *para = cont_ ? cont_->canvas() : nullptr;
  if (!outra->listas_)
    return;
  for (MEDIDOR *m : outra->listas_->medidores) {
    feitas().medidores.add(m);
    // The picture is asked for by the old container, so this has to come before setcontainer.
    PICT *p = outra->cont_ ? m->pictcontainer(outra->cont_) : nullptr;
    m->setcontainer(cont_);
    if (p)
      st->movepict(de, para, p);
  }
  for (RELE *r : outra->listas_->reles) {
    feitas().reles.add(r);
    r->setcontainer(cont_);
    if (r->pict())
      st->movepict(de, para, r->pict());
  }
  for (RTU *u : outra->listas_->rtus) {
    feitas().rtus.add(u);
    u->setcontainer(cont_);
    if (u->pict())
      st->movepict(de, para, u->pict());
  }
  // Drops the lists but not the objects, which this holder now owns; the other one must not delete
  // them later.
  outra->listas_.reset();
}
