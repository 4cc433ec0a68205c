#include "see/nvdevc.h"

#include "see/data/data.h"
#include "see/models/blcs.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevcs.h"
#include "see/servsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

static void notifica(int op, const char *tipo, void *obj, const char *msg)
{
  if (notificaalteracao)
    notificaalteracao(op, tipo, obj, msg);
}

// ---- Services --------------------------------------------------------------------------------------

static SERVBLC *servblc_ = nullptr;

void setservblc(SERVBLC *serv)
{
  servblc_ = serv;
}

SERVBLC *servblc()
{
  static SERVBLC neutro;
  return servblc_ ? servblc_ : &neutro;
}

const char *textoerrodevice(int codigo)
{
  return codigo == 900 ? "Modelo Incompativel com Dispositivo" : "";
}

void errodevice(int codigo)
{
  throw EXCEPTION(textoerrodevice(codigo));
}

// What the control models read of devices. Installed when this unit is linked, that is in every
// program that has devices.
namespace
{
class VISTADEVC : public VISTADEVICE
{
public:
  const char *grupo(DEVICE *dev) override { return dev->group(); }
  const char *nome(DEVICE *dev) override { return dev->name(); }
  const char *classe(DEVICE *dev) override { return dev->type(); }
  CONTAINER *container(DEVICE *dev) override { return dev->container(); }
  const char *nome(CONTAINER *c) override { return servsee()->nome(c); }
  const char *classe(CONTAINER *c) override { return servsee()->classe(c); }
  // Device quantities of model expressions ("[Vre]", "[P]", ...) read the state through here.
  STATE *state(DEVICE *dev) override { return dev->state(); }
};
VISTADEVC vistadevc;
[[maybe_unused]] const bool instalada = (setvistadevice(&vistadevc), true);
} // namespace

VISTADEVICE *vistadevicerede()
{
  return &vistadevc;
}

// ---- BARRA ---------------------------------------------------------------------------------------

// A malloc step less with the number beside the frequency flag (and a smaller state): 248 bytes
// or less, 256 from malloc.
static_assert(sizeof(void *) != 8 || sizeof(BARRA) <= 248);

BARRA::BARRA(int num, const char *nome, int model) : num_(num), estado_(nullptr, this, model)
{
  std::string n = nome ? nome : "Barra Virtual";
  nome_ = strtrim(n);
}

BARRA::~BARRA()
{
  cont_ = nullptr;
  seq = 0;
  num_ = 0;
  if (ilha_)
    servsee()->delbarra(ilha_, this);
  ilha_ = nullptr;
  while (series_.n > 0)
    delserie(series_[1]);
  while (shunts_.n > 0)
    delshunt(shunts_[1]);
  for (NO *no : nos_)
    no->barra_ = nullptr;
  nos_.clear();
}

// Each distinct series branch of a node once, with the terminals it has there.
template <class F> static void seriesdono(NO *no, F &&f)
{
  for (int i = 1; i <= no->maxramo(); ++i) {
    RAMO *r = no->ramo(i);
    if (r->typ() != 'S')
      continue;
    bool repetido = false;
    for (int j = 1; j < i && !repetido; ++j)
      repetido = no->ramo(j) == r;
    if (!repetido)
      f(r->serie(), r->no01() == no, r->no02() == no);
  }
}

void BARRA::addno(NO *no)
{
  VERIFICA(no && "_PtrNO");
  no->barra_ = this;
  if (nos_.n == 0)
    nos_.setcapacidade(1); // most buses hold one node
  nos_.add(no);
  if (no->typ() == 'B')
    ++nbarmto_;
  else if (num_ == 0)
    num_ = no->id();
  // Room for exactly the node's devices: a bus of one node keeps its lists without spare slots.
  int nser = 0, nsht = 0;
  seriesdono(no, [&nser](SERIE *, bool t1, bool t2) { nser += t1 + t2; });
  for (int i = 1; i <= no->maxgrnd(); ++i)
    nsht += no->grnd(i)->shunt() != nullptr;
  if (series_.n + nser > series_.capacidade())
    series_.setcapacidade(series_.n + nser);
  if (shunts_.n + nsht > shunts_.capacidade())
    shunts_.setcapacidade(shunts_.n + nsht);
  seriesdono(no, [this](SERIE *s, bool t1, bool t2) {
    if (t1)
      addserie(s, 1);
    if (t2)
      addserie(s, 2);
  });
  for (int i = 1; i <= no->maxgrnd(); ++i)
    if (SHUNT *s = no->grnd(i)->shunt())
      addshunt(s);
}

void BARRA::delno(NO *no)
{
  VERIFICA(no && "_PtrNO");
  no->barra_ = nullptr;
  nos_.remove(no);
  if (no->typ() == 'B' && --nbarmto_ == 0) {
    num_ = nos_.n > 0 ? nos_[1]->id() : 0;
    nome_ = "Barra Virtual";
  }
  seriesdono(no, [this](SERIE *s, bool t1, bool t2) {
    if (t1)
      delserie(s);
    if (t2)
      delserie(s);
  });
  for (int i = 1; i <= no->maxgrnd(); ++i)
    if (SHUNT *s = no->grnd(i)->shunt())
      delshunt(s);
}

void BARRA::absorve(BARRA *outra)
{
  VERIFICA(outra && outra != this);
  List<NO *> nos;
  nos.swap(outra->nos_);
  for (SERIE *s : outra->series_) {
    if (s->barra1_ == outra)
      s->barra1_ = nullptr;
    if (s->barra2_ == outra)
      s->barra2_ = nullptr;
  }
  for (SHUNT *s : outra->shunts_)
    s->barra_ = nullptr;
  outra->series_.clear();
  outra->shunts_.clear();
  ++DEVICE::versaorede;
  outra->nviz_ = 0;
  if (outra->nbarmto_ > 0) {
    // The number falls back when the last busbar node leaves, to the node after it.
    int ultimo = 0;
    for (int i = 1; i <= nos.n; ++i)
      if (nos[i]->typ() == 'B')
        ultimo = i;
    outra->nome_ = "Barra Virtual";
    outra->num_ = ultimo < nos.n ? nos[ultimo + 1]->id() : 0;
  }
  outra->nbarmto_ = 0;
  for (NO *no : nos)
    no->barra_ = nullptr;
  for (NO *no : nos)
    addno(no);
}

void BARRA::ajusta()
{
  ajustalista(nos_);
  ajustalista(series_);
  ajustalista(shunts_);
}

void BARRA::addserie(SERIE *dev, int term)
{
  VERIFICA(dev && "_PtrSERIE");
  if (term == 1)
    dev->barra1_ = this;
  else if (term == 2)
    dev->barra2_ = this;
  series_.add(dev);
  nviz_ = 0;
  ++DEVICE::versaorede;
}

bool BARRA::delserie(SERIE *dev)
{
  VERIFICA(dev && "_PtrSERIE");
  if (dev->barra1_ == this)
    dev->barra1_ = nullptr;
  if (dev->barra2_ == this)
    dev->barra2_ = nullptr;
  nviz_ = 0;
  ++DEVICE::versaorede;
  return series_.remove(dev);
}

void BARRA::addshunt(SHUNT *dev)
{
  VERIFICA(dev && "_PtrSHUNT");
  dev->barra_ = this;
  shunts_.add(dev);
  ++DEVICE::versaorede;
}

bool BARRA::delshunt(SHUNT *dev)
{
  VERIFICA(dev && "_PtrSHUNT");
  dev->barra_ = nullptr;
  ++DEVICE::versaorede;
  return shunts_.remove(dev);
}

int BARRA::conta(const char *tipo) const
{
  int n = 0;
  for (SHUNT *s : shunts_)
    if (std::strcmp(s->type(), tipo) == 0)
      ++n;
  if (n == 0)
    for (SERIE *s : series_)
      if (std::strcmp(s->type(), tipo) == 0)
        ++n;
  return n;
}

BARRA *BARRA::barraviz(int i) const
{
  SERIE *s = series_[i];
  return s ? s->outrabarra(this) : nullptr;
}

BARRA *BARRA::barravizinha(int i) const
{
  if (i < 1 || i > series_.n)
    return nullptr;
  return barraviz(i);
}

int BARRA::maxvizinha()
{
  if (nviz_ == 0 && series_.n > 0) {
    std::vector<const BARRA *> v;
    v.reserve(series_.n);
    for (SERIE *s : series_)
      if (BARRA *b = s->outrabarra(this))
        v.push_back(b);
    std::sort(v.begin(), v.end());
    nviz_ = (int)(std::unique(v.begin(), v.end()) - v.begin());
  }
  return nviz_;
}

int BARRA::ordenaseries()
{
  for (SERIE *s : series_) {
    VERIFICA(s->barra01() && s->barra02());
    *s->usr1() = s->outrabarra(this)->seq;
  }
  if (series_.n > 1)
    std::sort(series_.begin(), series_.end(), [](SERIE *a, SERIE *b) { return *a->usr1() < *b->usr1(); });
  nviz_ = 0;
  ++DEVICE::versaorede;
  return maxvizinha();
}

BARMTO *BARRA::barmto(int k) const
{
  if (k < 1 || k > nbarmto_)
    return nullptr;
  int c = 0;
  for (NO *no : nos_)
    if (no->typ() == 'B' && ++c == k)
      return no->barmto();
  return nullptr;
}

int BARRA::num(int k) const
{
  if (nbarmto_ == 0)
    return num_;
  BARMTO *b = barmto(k);
  if (!b)
    b = barmto(1);
  return b->id();
}

const char *BARRA::name(int k) const
{
  if (nbarmto_ == 0)
    return nome_.c_str();
  BARMTO *b = barmto(k);
  if (!b)
    b = barmto(1);
  return b->name();
}

double BARRA::vnom() const
{
  auto candidato = [](double v) { return v == 0.0 ? 1.0 : v; };
  for (NO *no : nos_)
    if (BARMTO *b = no->barmto())
      if (double v = candidato(b->vnom()); v != 1.0)
        return v;
  for (SHUNT *s : shunts_)
    if (double v = candidato(s->vnom()); v != 1.0)
      return v;
  for (SERIE *s : series_)
    if (double v = candidato(s->vnom()); v != 1.0)
      return v;
  return 1.0;
}

double BARRA::freq(int unid) const
{
  double f = estado_.frequencia();
  return unid == 1000 ? f : f * Hzbase;
}

// First-order filter (T = 0.05 s, h = dt/2) of the frequency given by the rotation of the positive-
// sequence voltage. A zero voltage, now or at the previous step, gives no rotation: the estimate
// and the filter are kept as they are.
double BARRA::estimafreq(double dt, int init)
{
  const double T = 0.05;
  double h = dt / 2.0;
  complex V = estado_.tensaopos(1000);
  double &f = estado_.frequencia();
  if (init) {
    vant_ = V;
    histfiltro_ = T / (T + h) * f;
    return f;
  }
  complex Vp = vant_;
  vant_ = V;
  double num = V.imag() * Vp.real() - V.real() * Vp.imag();
  double den = V.real() * Vp.real() + V.imag() * Vp.imag();
  if (num == 0.0 && den == 0.0)
    return f;
  double passo = std::atan(num / den);
  double fi = passo / (2.0 * std::numbers::pi * Hzbase * dt) + 1.0;
  f = h / (T + h) * fi + histfiltro_;
  histfiltro_ = T / (T + h) * f + h / (T + h) * (fi - f);
  return f;
}

void BARRA::copiaestado()
{
  if (nbarmto_ == 0)
    return;
  for (NO *no : nos_) {
    BARMTO *b = no->barmto();
    if (!b)
      continue;
    STATEbar *st = b->state();
    int n = std::min(st->nodes(), estado_.nodes());
    for (int c = 1; c <= n; ++c)
      st->tensao(c) = estado_.tensao(c);
    st->frequencia() = estado_.frequencia();
    st->salva();
  }
}

void BARRA::leestado()
{
  BARMTO *b = barmto(1);
  if (!b)
    return;
  STATEbar *st = b->state();
  int n = std::min(st->nodes(), estado_.nodes());
  for (int c = 1; c <= n; ++c)
    estado_.tensao(c) = st->tensao(c);
  estado_.frequencia() = st->frequencia();
}

// ---- DEVICE --------------------------------------------------------------------------------------

DEVICE::DEVICE(const char *nome)
{
  static const CLASSE *const padrao = classe("GROUP", "DEVICE");
  classe_ = padrao;
  setname(nome ? nome : "Sem Identificacao");
}

const DEVICE::CLASSE *DEVICE::classe(const char *grupo, const char *tipo)
{
  // Never destroyed: devices may outlive static destruction. Few pairs exist (one per kind).
  // The texts are held once per process, so a pair is known by its two pointers.
  struct MENOR {
    bool operator()(const CLASSE &a, const CLASSE &b) const
    {
      return std::less<>()(a.grupo, b.grupo) || (a.grupo == b.grupo && std::less<>()(a.tipo, b.tipo));
    }
  };
  static std::mutex *m = new std::mutex;
  static auto *pares = new std::set<CLASSE, MENOR>;
  std::lock_guard<std::mutex> trava(*m);
  return &*pares->insert(CLASSE{grupo, tipo}).first;
}

const List<PICT *> &DEVICE::extras() const
{
  static const List<PICT *> vazia;
  return extras_ ? *extras_ : vazia;
}

DATA *DEVICE::data()
{
  if (!data_)
    data_ = new DATA("", this);
  return data_;
}

DEVICE::~DEVICE()
{
  servsee()->esquecedevice(this);
  if (owner_)
    servsee()->deldevice(owner_, this);
  if (model_) {
    if (model_->saida && model_->saida->device() == this)
      model_->saida->deldevice();
    MODEL *m = model_;
    model_ = nullptr;
    delete m;
  }
  ++versaorede;
  delete state_;
  state_ = nullptr;
  if (pict_ && vistapict())
    vistapict()->apagapict(pict_);
  pict_ = nullptr;
  delete data_;
  data_ = nullptr;
  while (extras_ && extras_->n > 0)
    if (!delpictextra((*extras_)[1]))
      extras_->removepos(1);
}

STATE *DEVICE::setstate(STATE *st)
{
  if (st == state_)
    return st;
  delete state_;
  state_ = st;
  return st;
}

// The pair that follows from `de` with its group (tipo false) or type (tipo true) replaced by the
// text. Every device of a kind makes the same three or four changes in its constructors: each
// thread keeps the ones it met last, checked by content (a caller's text may be a buffer used
// again for another), which spares the lookup of the text in the process table.
template <class C, class F> static const C *trocada(const C *de, const char *texto, bool tipo, F &&classe)
{
  struct VISTO {
    const C *de;
    const char *texto; // held once per process
    bool tipo;
    const C *para;
  };
  thread_local VISTO vistos[64];
  const uintptr_t h = (reinterpret_cast<uintptr_t>(de) >> 4) ^ reinterpret_cast<uintptr_t>(texto) ^ (uintptr_t)tipo;
  VISTO &v = vistos[(h * 0x9E3779B97F4A7C15ull) >> 58];
  if (v.de == de && v.tipo == tipo && v.texto && std::strcmp(v.texto, texto) == 0)
    return v.para;
  const char *t = textounico(texto)->c_str();
  const C *para = tipo ? classe(de->grupo, t) : classe(t, de->tipo);
  v = {de, t, tipo, para};
  return para;
}

void DEVICE::setgroup(const char *g)
{
  classe_ = trocada(classe_, g ? g : "", false, [](const char *a, const char *b) { return classe(a, b); });
}

void DEVICE::settype(const char *t)
{
  classe_ = trocada(classe_, t ? t : "", true, [](const char *a, const char *b) { return classe(a, b); });
}

bool DEVICE::aceitamodelo(const MODEL *m) const
{
  if (!m)
    return true;
  const char *tipo = type();
  if (!std::strcmp(tipo, "DISP_SHT") || !std::strcmp(tipo, "DISP_SER") || !std::strcmp(tipo, "DISP_LOG"))
    return true;
  return std::strstr(m->name(), tipo) != nullptr;
}

// The set point "Vref" of a remote voltage control belongs to the controlled bus. While the model
// reads its own terminal instead (its input "VCTRL" switched off, as it is when a model is installed
// before the topology switches it on, or remote control "CREM" not chosen), initialising would solve
// that set point from the terminal voltage and lose it, so it keeps its value. A model that reads
// the remote voltage solves it as any reference, which keeps it in equilibrium.
static void inicializamodelo(MODEL *m)
{
  auto *e = dynamic_cast<iMODEL *>(m->findblc("VCTRL"));
  REF *r = e ? dynamic_cast<REF *>(m->parm("Vref")) : nullptr;
  if (!r || !*e->nomedevice() || std::strcmp(e->nomedevice(), "NO DEVICE") == 0) {
    m->inicializa();
    return;
  }
  const double vref = r->v;
  try {
    m->inicializa();
  } catch (...) {
    r->setval(vref);
    throw;
  }
  const bool remota = e->ativo() == 1 && m->parm("CREM") && m->valor("CREM") < -0.5;
  if (!remota)
    r->setval(vref);
}

// Every check that can refuse the model runs before the device changes. The output block is
// attached to the device while the old model is still installed: the lock the old block holds is
// lifted for the attempt and put back when the new block refuses.
unsigned long DEVICE::versaorede = 1;

MODEL *DEVICE::setmodel(MODEL *m)
{
  if (m && m == model_)
    return model_;
  if (!aceitamodelo(m))
    errodevice(900);
  // An output block working on another number of components than the state would index past it.
  if (m && m->saida && m->saida->model3ph() != 0 && model3ph() != 0 &&
      ncomp(m->saida->model3ph()) != ncomp(model3ph()))
    errodevice(900);
  STATE *st = state();
  MODEL *velho = model_;
  BLCOUT *vsaida = velho && velho->saida && velho->saida->device() == this ? velho->saida : nullptr;
  int chave = 0;
  bool tomou = false; // the new block holds the state's lock (a passive block claims nothing)
  if (m) {
    BLCOUT *criada = nullptr;
    if (!m->saida)
      if ((criada = servblc()->oothers("OUTPUT")))
        m->addblc(criada, 0);
    if (m->saida) {
      auto desfaz = [&]() {
        if (criada)
          m->delblc(criada);
        errodevice(900);
      };
      // A lock no block of this device's model holds.
      if (st && st->trava != 0 && !vsaida)
        desfaz();
      int trava = st ? st->trava : 0;
      if (st)
        st->trava = 0;
      chave = m->saida->setdevice(this);
      tomou = st && chave != 0 && st->trava == chave;
      if (chave == 0) {
        if (st)
          st->trava = trava;
        desfaz();
      }
    }
    // Inputs that read a meter or remote unit of the same substation. "NO DEVICE" names none (the
    // case writer keeps no binding under it): looking it up would scan the substation's devices
    // for every input of every model installed there.
    if (cont_)
      for (BLCINP *e : m->entradas)
        if (const char *nome = servblc()->nomedevice(e); nome && std::strcmp(nome, "NO DEVICE") != 0) {
          DEVICE *d = servsee()->buscadevicesubest(cont_, nome);
          if (d && (std::strcmp(d->group(), "MEDIDOR") == 0 || std::strcmp(d->group(), "RTU") == 0))
            servblc()->setdevice(e, d, 0);
        }
  }
  if (velho) {
    if (vsaida)
      vsaida->deldevice();
    model_ = nullptr;
    delete velho;
  }
  if (tomou)
    st->trava = chave;
  model_ = m;
  ++versaorede;
  if (m && m->saida) {
    energizado();
    if (m->checaconexoes() == 0)
      inicializamodelo(m);
  }
  // On a built topology its inputs are switched now, not at the next pass.
  if (m && m->entradas.n() > 0 && cont_)
    servsee()->chaveiaentradas(cont_, this);
  return model_;
}

void DEVICE::memoriza()
{
  if (STATE *st = state())
    st->memoriza();
  if (model_ && model_->saida && model_->device())
    inicializamodelo(model_);
}

void DEVICE::recupera()
{
  if (STATE *st = state())
    st->recupera();
  if (model_ && model_->saida && model_->device())
    inicializamodelo(model_);
}

const char *DEVICE::setname(const char *texto)
{
  std::string_view novo = texto ? texto : "";
  if (notificaalteracao && temnome_ && novo != nome_.view())
    notifica(0, "DEVICE", this, "ALTERADO NOME DE ID. DE DEVICE");
  nome_ = novo;
  temnome_ = true;
  return nome_.c_str();
}

EMPRESA *DEVICE::setowner(EMPRESA *e)
{
  if (e != owner_)
    notifica(0, "DEVICE", this, "ALTERADO PROPRIETARIO DE CONTAINER");
  owner_ = e;
  return e;
}

PICT *DEVICE::setpict(PICT *p)
{
  VISTAPICT *vp = vistapict();
  if (pict_ && pict_ != p && vp)
    vp->apagapict(pict_);
  pict_ = p;
  if (p && vp) {
    vp->setowner(p, this, "DEVICE");
    if (cont_)
      if (CANVAS *c = servsee()->canvas(cont_))
        vp->addpict(c, p);
  }
  notifica(0, "DEVICE", this, "ALTERADO PICT DE DEVICE");
  return p;
}

PICT *DEVICE::addpictextra(PICT *p, CANVAS *canvas)
{
  if (!p)
    return nullptr;
  VERIFICA(cont_);
  CANVAS *proprio = servsee()->canvas(cont_);
  if (canvas && canvas == proprio)
    return setpict(p);
  if (!extras_)
    extras_ = std::make_unique<List<PICT *>>();
  extras_->add(p);
  if (VISTAPICT *vp = vistapict()) {
    vp->setowner(p, this, "DEVICE");
    if (canvas)
      vp->addpict(canvas, p);
  }
  notifica(0, "DEVICE", this, "ADICIONADA PICT ADICIONAL AO DISPOSITIVO");
  return p;
}

bool DEVICE::delpictextra(PICT *p)
{
  if (!p || !extras_ || !extras_->remove(p))
    return false;
  if (VISTAPICT *vp = vistapict())
    vp->apagapict(p);
  notifica(0, "DEVICE", this, "REMOVIDA PICT ADICIONAL DE LT");
  return true;
}

PICT *DEVICE::pictcontainer(CONTAINER *c)
{
  if (!c)
    return nullptr;
  SERVSEE *s = servsee();
  CANVAS *alvo = s->canvas(c);
  if (!alvo)
    return nullptr;
  if (pict_ && s->canvas(pict_) == alvo)
    return pict_;
  for (PICT *p : extras())
    if (s->canvas(p) == alvo)
      return p;
  return nullptr;
}

// ---- Families --------------------------------------------------------------------------------------

// Device states take phase model 1 or 3 (busbar sections also 2); anything else comes from data.
static int modelodevice(int model, bool aceita2)
{
  if (model != MOD_SEQPOS && model != MOD_PHASES && !(aceita2 && model == MOD_SEQPNZ))
    throw EXCEPTION("Modelo de fases invalido para dispositivo: " + std::to_string(model));
  return model;
}

static int temgerador(ILHA *i)
{
  return i && servsee()->maxgerador(i) != 0 ? 1 : 0;
}

BARMTO::BARMTO(int id, const char *nome, double vnom, int model) : DEVICE(nome), NO(id)
{
  typ_ = 'B';
  setgroup("BARMTO");
  settype("BARMTO");
  setstate(new STATEbar(this, nullptr, modelodevice(model, true)));
  setdscr("");
  setvnom(vnom);
}

BARMTO::~BARMTO() = default;

const char *BARMTO::setdscr(const char *texto)
{
  std::string novo = texto ? texto : "";
  strtrim(novo);
  if (dscr_ != novo)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO DESCRICAO DE BARMTO");
  dscr_ = novo;
  return dscr_.c_str();
}

void BARMTO::setvnom(double v)
{
  if (v != vnom_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO TENSAO DO BARMTO");
  vnom_ = v;
}

ILHA *BARMTO::ilha() const
{
  return barra() ? barra()->ilha() : nullptr;
}

int BARMTO::energizado()
{
  return temgerador(ilha());
}

SERIE::SERIE(const char *nome, int cir, int model) : DEVICE(nome), RAMO(cir)
{
  typ_ = 'S';
  setgroup("SERIE");
  settype("SERIE");
  setstate(new STATEser(this, modelodevice(model, false)));
}

SERIE::~SERIE()
{
  BARRA *b1 = barra1_, *b2 = barra2_;
  if (b1)
    while (b1->delserie(this)) {
    }
  if (b2 && b2 != b1)
    while (b2->delserie(this)) {
    }
  barra1_ = barra2_ = nullptr;
}

STATEbar *SERIE::stbarra(int term) const
{
  BARRA *b = term == 1 ? barra1_ : term == 2 ? barra2_ : nullptr;
  return b ? b->state() : nullptr;
}

void SERIE::setvnom(double v)
{
  if (v != vnom_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO TENSAO DO SERIE");
  vnom_ = v;
}

void SERIE::setsnom(double v)
{
  if (v != snom_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO POTENCIA NOM. DO SERIE");
  snom_ = v;
}

void SERIE::setsmax(double v)
{
  if (v != smax_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO POTENCIA MAX. DO SERIE");
  smax_ = v;
}

int SERIE::terminal(const BARRA *b) const
{
  if (b && b == barra1_)
    return 1;
  if (b && b == barra2_)
    return 2;
  return 0;
}

BARRA *SERIE::outrabarra(const BARRA *b) const
{
  if (b && b == barra1_)
    return barra2_;
  if (b && b == barra2_)
    return barra1_;
  return nullptr;
}

ILHA *SERIE::ilhaterm(int term) const
{
  ILHA *i1 = barra1_ ? barra1_->ilha() : nullptr;
  ILHA *i2 = barra2_ ? barra2_->ilha() : nullptr;
  if (term == 1)
    return i1;
  if (term == 2)
    return i2;
  if (term == 0)
    return i1 == i2 ? i1 : nullptr;
  return nullptr;
}

int SERIE::energizado()
{
  return temgerador(ilhaterm(0));
}

LOGICO *SERIE::logico(int term)
{
  NO *no = term == 1 ? no01() : term == 2 ? no02() : nullptr;
  if (!no || no->maxramo() != 2)
    return nullptr;
  RAMO *a = no->ramo(1), *b = no->ramo(2);
  if (a == this)
    std::swap(a, b);
  if (b != this || a->typ() != 'L')
    return nullptr;
  return a->logico();
}

LOGICO *SERIE::inserelogico(LOGICO *sw, int term, int id)
{
  VERIFICA(sw && "_PtrLOGICO");
  VERIFICA(sw->model3ph() == model3ph());
  NO *n = term == 1 ? no01() : term == 2 ? no02() : nullptr;
  GRAFO *g = n ? n->grafo() : nullptr;
  if (!g)
    return sw;
  NO *m = g->criano(id != 0 && g->buscano(id) ? 0 : id);
  g->addramo(sw, n->id(), m->id());
  servsee()->adddevice(g->container(), sw);
  g->moveramo(this, n->id(), m->id(), 0);
  notifica(1, "DEVICE", static_cast<DEVICE *>(sw), "ADICIONADO LOGICO A SUBESTACAO");
  return sw;
}

void SERIE::retiralogico(int term)
{
  LOGICO *sw = logico(term);
  if (!sw)
    return;
  NO *n = term == 1 ? no01() : no02();
  NO *f = sw->nooposto(n);
  GRAFO *g = n->grafo();
  if (!g || !f)
    return;
  g->moveramo(this, n->id(), f->id(), term);
  notifica(2, "DEVICE", static_cast<DEVICE *>(sw), "REMOVIDO LOGICO DA SUBESTACAO");
  g->delramo(sw);
  // A switch that no container holds has nobody else to delete it.
  if (!servsee()->deldevice(g->container(), sw) && !sw->container())
    delete sw;
}

LOGICO::LOGICO(const char *nome, int cir, int model) : DEVICE(nome), RAMO(cir)
{
  typ_ = 'L';
  setgroup("LOGICO");
  settype("LOGICO");
  setstate(new STATElog(this, modelodevice(model, false)));
}

LOGICO::~LOGICO()
{
  delinterno();
}

void LOGICO::setvnom(double v)
{
  if (v != vnom_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO TENSAO DO LOGICO");
  vnom_ = v;
}

void LOGICO::setirupt(double v)
{
  if (v != irupt_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO CORRENTE DE RUPT. DO LOGICO");
  irupt_ = v;
}

void LOGICO::setrcont(double r)
{
  if (r != 0.0 && r < 1e-6)
    r = 1e-6;
  if (r == rcont_)
    return;
  rcont_ = r;
  state()->atualiza();
}

ILHA *LOGICO::ilha(int term) const
{
  BARRA *b1 = no01() ? no01()->barra() : nullptr;
  BARRA *b2 = no02() ? no02()->barra() : nullptr;
  ILHA *i1 = b1 ? b1->ilha() : nullptr;
  ILHA *i2 = b2 ? b2->ilha() : nullptr;
  if (!i1 && !i2)
    return nullptr;
  if (i1 == i2 || !i2)
    return i1;
  if (!i1)
    return i2;
  return term == 1 ? i1 : term == 2 ? i2 : nullptr;
}

int LOGICO::maxilha() const
{
  ILHA *i1 = ilha(1), *i2 = ilha(2);
  if (!i1 && !i2)
    return 0;
  return i1 == i2 ? 1 : 2;
}

int LOGICO::energizado()
{
  if (maxilha() == 0)
    return 0;
  return temgerador(ilha(1)) || temgerador(ilha(2)) ? 1 : 0;
}

int LOGICO::marcagrafo()
{
  GRAFO *g = RAMO::grafo();
  if (!g)
    return 0;
  g->alterado();
  return 1;
}

void LOGICO::setinterno(double g1, double g2, double g3)
{
  VERIFICA(model3ph() == MOD_PHASES);
  if (interno_) {
    if (MODEL *m = interno_->model()) {
      m->setvalor("Gseraa", g1, nullptr);
      m->setvalor("Gserbb", g2, nullptr);
      m->setvalor("Gsercc", g3, nullptr);
    }
    return;
  }
  std::string nome = name();
  nome += "_int";
  std::unique_ptr<CHAVE3ph> e(new CHAVE3ph(nome.c_str(), 1));
  std::unique_ptr<MODEL> m(new MODEL("CHAVE3ph#LOG", nullptr));
  if (BLCOUT *o = servblc()->oserie(" ", 1, 1, 3))
    m->addblc(o, 0);
  m->addparm(new PARM("Gseraa", g1, 1), 1);
  m->addparm(new PARM("Gserbb", g2, 1), 1);
  m->addparm(new PARM("Gsercc", g3, 1), 1);
  try {
    e->setmodel(m.get());
  } catch (...) {
    if (e->model() == m.get())
      m.release();
    throw;
  }
  m.release();
  e->setowner(owner());
  e->setvnom(vnom_);
  *e->usr3() = *usr3();
  e->chave_ = this;
  interno_ = e.release();
  if (container() && no01() && no02())
    servsee()->addserie(container(), interno_, no01()->id(), no02()->id());
}

void LOGICO::delinterno()
{
  CHAVE3ph *e = interno_;
  if (!e)
    return;
  interno_ = nullptr;
  e->chave_ = nullptr;
  // Placed in a container, the element belongs to it: the container removes it while it still has
  // its graph, and deletes it with its devices otherwise. An element never placed is ours.
  if (e->container())
    servsee()->delserie(container() ? container() : e->container(), e);
  else
    delete e;
}

// 168 bytes, 176 from malloc (the connection's number beside its circuit).
static_assert(sizeof(void *) != 8 || sizeof(SHUNT) == 168);

SHUNT::SHUNT(const char *nome, int cir, int model) : DEVICE(nome), GRND(cir)
{
  setgroup("SHUNT");
  settype("SHUNT");
  setstate(new STATEsht(this, modelodevice(model, false)));
}

SHUNT::~SHUNT()
{
  if (barra_)
    barra_->delshunt(this);
  barra_ = nullptr;
}

STATEbar *SHUNT::stbarra() const
{
  return barra_ ? barra_->state() : nullptr;
}

void SHUNT::setvnom(double v)
{
  if (v != vnom_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO TENSAO DO SHUNT");
  vnom_ = v;
}

void SHUNT::setsnom(double v)
{
  if (v != snom_)
    notifica(0, "DEVICE", static_cast<DEVICE *>(this), "ALTERADO POTENCIA NOM. DO SHUNT");
  snom_ = v;
}

ILHA *SHUNT::ilha() const
{
  return barra_ ? barra_->ilha() : nullptr;
}

int SHUNT::energizado()
{
  return temgerador(ilha());
}

LOGICO *SHUNT::logico()
{
  NO *n = no();
  if (!n || n->maxramo() != 1 || n->ramo(1)->typ() != 'L')
    return nullptr;
  return n->ramo(1)->logico();
}

LOGICO *SHUNT::inserelogico(LOGICO *sw, int id)
{
  VERIFICA(sw && "_PtrLOGICO");
  VERIFICA(sw->model3ph() == model3ph());
  NO *n = no();
  GRAFO *g = n ? n->grafo() : nullptr;
  if (!g)
    return sw;
  NO *m = g->criano(id != 0 && g->buscano(id) ? 0 : id);
  g->addramo(sw, n->id(), m->id());
  servsee()->adddevice(g->container(), sw);
  g->movegrnd(this, m->id());
  notifica(1, "DEVICE", static_cast<DEVICE *>(sw), "ADICIONADO LOGICO A SUBESTACAO");
  return sw;
}
