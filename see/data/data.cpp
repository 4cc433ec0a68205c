/*
 * Holds the named values of devices, nodes and containers, and keeps each stored model definition
 * as the text of its XML element. Names, ids, tags and units are unique strings, so they are
 * compared by address. A definition points to a counted record of id, tag and text that equal
 * definitions share through a locked table; a change swaps the record instead of editing it.
 * Saving turns a model into text, and reading parses that text into a new model. Activation builds
 * a model, installs it in the device, then moves the active flag.
 */
#include "see/data/data.h"

#include "io/ioxml/iomodel.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "utils/global.h"
#include "utils/lotes.h"
#include "utils/verifica.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

// Null gives the same pointer as the empty text, so equal addresses mean equal texts and callers
// can skip strcmp.
static const std::string *unico(const char *texto)
{
  return textounico(texto ? texto : "");
}

// The empty text, held once.
static const std::string *vazio()
{
  static const std::string *const v = unico("");
  return v;
}

static void notifica(int op, void *obj, const char *msg)
{
  if (notificaalteracao)
    notificaalteracao(op, "VALUE", obj, msg);
}

// ---- VALUE ---------------------------------------------------------------------------------------

VALUE::VALUE(const char *nome, DATA *dono) : VALUE(nome, dono, OUTRA) {}

VALUE::VALUE(const char *nome, DATA *dono, Classe c)
    : owner_(dono), nome_(unico(nome)), temnome_(nome != nullptr), classe_(c)
{
}

VALUE::VALUE(const VALUE &fonte, Classe c)
    : owner_(nullptr), nome_(fonte.nome_), temnome_(fonte.temnome_), classe_(c)
{
}

// The class is a stored byte, not a virtual call, so tira still finds the right list when the
// derived part is already gone. After del the owner is null and nothing is removed twice.
VALUE::~VALUE()
{
  if (owner_)
    owner_->tira(this);
}

const char *VALUE::setname(const char *texto)
{
  const std::string *novo = unico(texto);
  // A value built with a null name takes its first name silently. The report goes out before the
  // change, so a hook still reads the old name.
  if (notificaalteracao && temnome_ && novo != nome_)
    notifica(0, this, "ALTERADO NOME DE ID. DE VALUE");
  nome_ = novo;
  temnome_ = true;
  return nome_->c_str();
}

// ---- Plain values --------------------------------------------------------------------------------

VLINT::VLINT(const char *nome, DATA *dono) : VALUE(nome, dono, INT), unid_(unico("INDEFINIDA"))
{
  if (dono)
    dono->add(this);
}

VLINT::VLINT(const VLINT &fonte) : VALUE(fonte, INT), unid_(fonte.unid_)
{
  setvalor(fonte.valor_);
}

int VLINT::setvalor(int v)
{
  if (v != valor_)
    notifica(0, this, "ALTERADO VALOR DE DATA INTEIRO");
  valor_ = v;
  return valor_;
}

const char *VLINT::setunidade(const char *texto)
{
  const std::string *novo = unico(texto);
  if (novo != unid_)
    notifica(0, this, "ALTERADO UNIDADE DE DATA INTEIRO");
  unid_ = novo;
  return unid_->c_str();
}

VLREAL::VLREAL(const char *nome, DATA *dono) : VALUE(nome, dono, REAL), unid_(unico("INDEFINIDA"))
{
  if (dono)
    dono->add(this);
}

VLREAL::VLREAL(const VLREAL &fonte) : VALUE(fonte, REAL), unid_(fonte.unid_)
{
  setvalor(fonte.valor_);
}

double VLREAL::setvalor(double v)
{
  if (v != valor_)
    notifica(0, this, "ALTERADO VALOR DE DATA REAL");
  valor_ = v;
  return valor_;
}

const char *VLREAL::setunidade(const char *texto)
{
  const std::string *novo = unico(texto);
  if (novo != unid_)
    notifica(0, this, "ALTERADO UNIDADE DE DATA REAL");
  unid_ = novo;
  return unid_->c_str();
}

VLSTRING::VLSTRING(const char *nome, DATA *dono) : VALUE(nome, dono, STRING)
{
  if (dono)
    dono->add(this);
}

VLSTRING::VLSTRING(const VLSTRING &fonte) : VALUE(fonte, STRING)
{
  if (fonte.temvalor_)
    setvalor(fonte.valor_.c_str());
}

const char *VLSTRING::setvalor(const char *texto)
{
  std::string novo = texto ? texto : "";
  if (temvalor_ && novo != valor_)
    notifica(0, this, "ALTERADO VALOR DE DATA STRING");
  valor_ = std::move(novo);
  temvalor_ = true;
  return valor_.c_str();
}

VLDATE::VLDATE(const char *nome, DATA *dono) : VALUE(nome, dono, DATE)
{
  if (dono)
    dono->add(this);
}

VLDATE::VLDATE(const VLDATE &fonte) : VALUE(fonte, DATE)
{
  setvalor(fonte.valor_);
}

double VLDATE::setvalor(double v)
{
  if (v != valor_)
    notifica(0, this, "ALTERADO VALOR DE DATA DATE");
  valor_ = v;
  return valor_;
}

// ---- VLXML ---------------------------------------------------------------------------------------

VLXML::VLXML(const char *nome, DATA *dono) : VALUE(nome, dono, XML)
{
  if (dono)
    dono->add(this);
}

void VLXML::setativo(int flag)
{
  VERIFICA(owner());
  if (flag) {
    if (ativo_)
      return;
    // Clearing the flag on the whole set first keeps at most one active: with flags 0, 1, 0,
    // setting the third leaves 0, 0, 1. Turning a flag off hands it to no other definition.
    for (int i = 1; i <= owner()->maxxml(); ++i)
      owner()->xml(i)->ativo_ = 0;
    ativo_ = 1;
  } else {
    ativo_ = 0;
  }
}

void VLXML::setdefault(int flag)
{
  VERIFICA(owner());
  if (flag) {
    if (default_)
      return;
    for (int i = 1; i <= owner()->maxxml(); ++i)
      owner()->xml(i)->default_ = 0;
    default_ = 1;
  } else {
    default_ = 0;
  }
}

namespace
{
// What the text holds comes back as it was: escapes, whitespace and every node kind.
constexpr unsigned LEITURA = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_comments | pugi::parse_pi |
                             pugi::parse_ws_pcdata;

struct EscreveTexto : pugi::xml_writer {
  std::string &s;
  explicit EscreveTexto(std::string &s) : s(s) {}
  void write(const void *dados, size_t n) override { s.append(static_cast<const char *>(dados), n); }
};

// The stored records in use, by content (id, tag and text; ids and tags are held once per
// process, so by address). A record counts its holders; the holder that takes the count to zero
// takes the entry out under the lock and frees the record. A count never rises from zero: a new
// record of the same content found while the old one is on its way out takes the entry's place.
// The lock is recursive: a record whose holder cannot be made is freed at once, inside it.
struct CHAVE {
  const std::string *id, *tag;
  // For a table entry this view looks into the record's own text, so the entry has to go before
  // the record is deleted.
  std::string_view s;
  bool operator==(const CHAVE &o) const { return id == o.id && tag == o.tag && s == o.s; }
};

struct HASHCHAVE {
  size_t operator()(const CHAVE &c) const
  {
    size_t h = std::hash<std::string_view>()(c.s);
    h ^= std::hash<const void *>()(c.id) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<const void *>()(c.tag) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

class TEXTOS
{
public:
  // Null for no id, no tag and no text.
  VLXML::TEXTO *comum(const std::string *id, const std::string *tag, std::string &&s);
  void solta(VLXML::TEXTO *t);

private:
  std::recursive_mutex m_;
  std::unordered_map<CHAVE, VLXML::TEXTO *, HASHCHAVE> mapa_;
};

TEXTOS &textos()
{
  // Never destroyed: definitions may outlive static destruction.
  static TEXTOS *t = new TEXTOS;
  return *t;
}
} // namespace

struct VLXML::TEXTO {
  const std::string *id, *tag;
  std::string s;
  std::atomic<long> usos{1};

  CHAVE chave() const { return {id, tag, std::string_view(s)}; }
  // Another holder, given by one that holds the record (so the count is not zero).
  TEXTO *outro()
  {
    usos.fetch_add(1, std::memory_order_relaxed);
    return this;
  }
  // One holder more, unless the record is on its way out.
  bool retoma()
  {
    long n = usos.load(std::memory_order_relaxed);
    // A failed exchange reloads n, so the loop tests the fresh count: 2 becomes 3, while a count
    // that has dropped to 0 ends the loop with false.
    while (n > 0)
      if (usos.compare_exchange_weak(n, n + 1, std::memory_order_relaxed))
        return true;
    return false;
  }
};

// The caller receives the record with one use already counted and must give it back through solta.
// The text is moved out of s only when a new record is made.
VLXML::TEXTO *TEXTOS::comum(const std::string *id, const std::string *tag, std::string &&s)
{
  if (s.empty() && id == vazio() && tag == vazio())
    return nullptr;
  std::lock_guard<std::recursive_mutex> trava(m_);
  auto it = mapa_.find(CHAVE{id, tag, std::string_view(s)});
  if (it != mapa_.end()) {
    if (it->second->retoma())
      return it->second;
    // The old record has no holders left, but its entry has not been taken out yet. It goes now
    // because emplace would not replace an equal key.
    mapa_.erase(it);
  }
  s.shrink_to_fit();
  auto *novo = new VLXML::TEXTO{id, tag, std::move(s)};
  // The key is built from the new record, since s has been moved from and a view of it would no
  // longer match the stored text.
  mapa_.emplace(novo->chave(), novo);
  return novo;
}

void TEXTOS::solta(VLXML::TEXTO *t)
{
  // fetch_sub returns the count before the decrement, so 1 means this was the last use. The
  // acquire and release order makes other holders' accesses finish before the delete.
  if (t->usos.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  {
    std::lock_guard<std::recursive_mutex> trava(m_);
    auto it = mapa_.find(t->chave());
    // comum may have put a new record of equal content under this key, and that entry must stay.
    if (it != mapa_.end() && it->second == t)
      mapa_.erase(it);
  }
  delete t;
}

// Takes over a use the caller has already counted. When the same content is registered again,
// comum raises the count from 1 to 2 and the release brings it back to 1, so the record survives.
void VLXML::settexto(TEXTO *t)
{
  TEXTO *velho = texto_;
  texto_ = t;
  if (velho)
    textos().solta(velho);
}

void VLXML::registra(const std::string *id, const std::string *tag, std::string &&s)
{
  settexto(textos().comum(id, tag, std::move(s)));
}

const char *VLXML::id() const
{
  return texto_ ? texto_->id->c_str() : "";
}

const char *VLXML::tag() const
{
  return texto_ ? texto_->tag->c_str() : "";
}

const char *VLXML::setid(const char *texto)
{
  const std::string *novo = unico(texto);
  const std::string *velho = texto_ ? texto_->id : vazio();
  if (novo != velho) {
    notifica(0, this, "ALTERADO NOME DE ID. DE DATA XML");
    registra(novo, texto_ ? texto_->tag : vazio(), std::string(this->texto()));
  }
  return novo->c_str();
}

const char *VLXML::settag(const char *texto)
{
  const std::string *novo = unico(texto);
  if (novo != (texto_ ? texto_->tag : vazio()))
    registra(texto_ ? texto_->id : vazio(), novo, std::string(this->texto()));
  return novo->c_str();
}

VLXML::VLXML(const VLXML &fonte) : VALUE(fonte, XML), ativo_(fonte.ativo_), default_(fonte.default_)
{
  // The source's record first (its id and tag, and the element when the reader gives no model
  // for it), then the text the model is written as.
  settexto(fonte.texto_ ? fonte.texto_->outro() : nullptr);
  std::unique_ptr<MODEL> m(fonte.model());
  if (m)
    setmodel(m.get(), 0);
}

VLXML::~VLXML()
{
  settexto(nullptr);
}

void *VLXML::operator new(std::size_t n)
{
  return pegalote(n);
}

void VLXML::operator delete(void *p, std::size_t n)
{
  soltalote(p, n);
}

const std::string &VLXML::texto() const
{
  static const std::string nada;
  return texto_ ? texto_->s : nada;
}

// The model's element as unindented text (empty when it writes none).
static void escreve(MODEL *m, int flag, std::string &s)
{
  // The compact writer is tried first. When it declines, the element is built in a temporary
  // document and saved raw, without a declaration.
  if (textomodelo(m, flag, s))
    return;
  s.clear(); // what the compact writer left
  pugi::xml_document d;
  writemodel(d.append_child("MODEL"), m, flag);
  if (d.document_element()) {
    EscreveTexto w(s);
    d.save(w, "", pugi::format_raw | pugi::format_no_declaration);
  }
}

MODEL *VLXML::setmodel(MODEL *m, int flag)
{
  if (!m)
    return nullptr;
  std::string s;
  escreve(m, flag, s);
  registra(texto_ ? texto_->id : vazio(), texto_ ? texto_->tag : vazio(), std::move(s));
  return m;
}

MODEL *VLXML::setmodel(MODEL *m, int flag, const char *id, const char *tag)
{
  if (!m)
    return nullptr;
  const std::string *novo = unico(id);
  if (novo != (texto_ ? texto_->id : vazio()))
    notifica(0, this, "ALTERADO NOME DE ID. DE DATA XML");
  std::string s;
  escreve(m, flag, s);
  registra(novo, unico(tag), std::move(s));
  return m;
}

pugi::xml_node VLXML::elemento(pugi::xml_document &d) const
{
  d.reset();
  const std::string &t = texto();
  // load_buffer copies its input, so the shared text is not altered. The node returned lives
  // inside d and is valid only as long as d keeps this content.
  if (t.empty() || !d.load_buffer(t.data(), t.size(), LEITURA))
    return {};
  return d.document_element();
}

MODEL *VLXML::model() const
{
  pugi::xml_document d;
  pugi::xml_node raiz = elemento(d);
  return raiz ? readmodel(raiz) : nullptr;
}

// ---- DATA ----------------------------------------------------------------------------------------

// A device's data with its two definitions is one slot of 56 bytes.
static_assert(sizeof(void *) != 8 || sizeof(DATA) == 56);

// Listing takes a separate call to add, unlike the plain values, whose constructors list
// themselves.
DATA::DATA(const char *nome, DEVICE *dev, DATA *dono) : VALUE(nome, dono, CONJUNTO), dono_('D'), objeto_(dev) {}

DATA::DATA(const char *nome, NO *no, DATA *dono) : VALUE(nome, dono, CONJUNTO), dono_('N'), objeto_(no) {}

DATA::DATA(const char *nome, CONTAINER *cont, DATA *dono)
    : VALUE(nome, dono, CONJUNTO), dono_('C'), objeto_(cont)
{
}

DATA::DATA(const DATA &fonte, DATA *dono)
    : VALUE(fonte, CONJUNTO), dono_(fonte.dono_), objeto_(fonte.objeto_)
{
  owner_ = dono;
  copia(fonte);
}

void *DATA::operator new(std::size_t n)
{
  return pegalote(n);
}

void DATA::operator delete(void *p, std::size_t n)
{
  soltalote(p, n);
}

DATA::~DATA()
{
  // Each del removes the first item, so the loops end as long as every listed value still has this
  // set as its owner. parte_ shares storage with um_, so it may be read only when fora_ is true.
  if (fora_) {
    while (parte_->valores.n > 0)
      del(parte_->valores[1]);
    while (parte_->filhos.n > 0)
      del(parte_->filhos[1]);
  }
  while (nxml_ > 0)
    del(defs()[0]);
  if (fora_)
    delete parte_;
}

DATA::FORA &DATA::fora()
{
  if (!fora_) {
    auto f = std::make_unique<FORA>();
    if (nxml_ > 0) {
      f->defs.reset(new VALUE *[2]());
      f->cap = 2;
      std::copy(um_, um_ + nxml_, f->defs.get());
    }
    // This assignment overwrites um_, so its pointers were copied out first. Until here f frees
    // the new part if an allocation throws.
    parte_ = f.release();
    fora_ = true;
  }
  return *parte_;
}

List<VALUE *> *DATA::lista(VALUE::Classe c, bool cria)
{
  switch (c) {
  case INT:
  case REAL:
  case STRING:
  case DATE:
  case CONJUNTO:
    if (!fora_ && !cria)
      return nullptr;
    return c == CONJUNTO ? &fora().filhos : &fora().valores;
  default:
    return nullptr;
  }
}

static const char *const msgadd[] = {"ADICIONADO VALUE A DATA", "ADICIONADO DATA A DATA",
                                     "ADICIONADO XML A DATA"};
static const char *const msgdel[] = {"REMOVIDO VALUE DE DATA", "REMOVIDO DATA DE DATA",
                                     "REMOVIDO XML DE DATA"};

static int indicemsg(VALUE::Classe c)
{
  return c == VALUE::CONJUNTO ? 1 : c == VALUE::XML ? 2 : 0;
}

VALUE *DATA::add(VALUE *v)
{
  if (!v)
    return nullptr;
  List<VALUE *> *l = v->classe() == XML ? nullptr : lista(v->classe(), true);
  if (!l && v->classe() != XML)
    return nullptr;
  // Set only after the class proved to have a list, so a refused value keeps its former owner. The
  // hook runs with the owner set but the value not yet listed.
  v->owner_ = this;
  notifica(1, v, msgadd[indicemsg(v->classe())]);
  if (l)
    l->add(v);
  else
    addxml(v);
  return v;
}

void DATA::realocaxml(unsigned cap)
{
  // A request within the present capacity or below the count does nothing. With two definitions in
  // place and cap 3, fora moves both out and the array of three then replaces its array of two.
  if (cap <= (fora_ ? parte_->cap : 2u) || cap < nxml_)
    return;
  FORA &f = fora();
  std::unique_ptr<VALUE *[]> novo(new VALUE *[cap]());
  std::copy(f.defs.get(), f.defs.get() + nxml_, novo.get());
  f.defs = std::move(novo);
  f.cap = cap;
}

void DATA::addxml(VALUE *v)
{
  const unsigned cap = fora_ ? parte_->cap : 2u;
  if (nxml_ == cap)
    realocaxml((unsigned)List<VALUE *>::crescida((int)cap));
  defs()[nxml_++] = v;
}

bool DATA::tiraxml(VALUE *v)
{
  VALUE **d = defs();
  VALUE **fim = d + nxml_;
  VALUE **p = std::find(d, fim, v);
  if (p == fim)
    return false;
  // Later definitions move down so the order holds, which matters because ativa and model take the
  // first match: removing B from A, B, C leaves A, C and a null slot.
  std::move(p + 1, fim, p);
  *--fim = nullptr;
  --nxml_;
  return true;
}

bool DATA::tira(VALUE *v)
{
  if (v->classe() == XML) {
    if (!tiraxml(v))
      return false;
  } else if (List<VALUE *> *l = lista(v->classe(), false); !l || !l->remove(v)) {
    return false;
  }
  // Reported while owner_ still names this set. Clearing it afterwards keeps the destructor from
  // asking for removal again.
  notifica(2, v, msgdel[indicemsg(v->classe())]);
  v->owner_ = nullptr;
  return true;
}

bool DATA::del(VALUE *v)
{
  if (!v || v->owner_ != this || !tira(v))
    return false;
  delete v;
  return true;
}

void DATA::copia(const DATA &fonte)
{
  // The source must be another set: the limit is read on every turn, and a set with values copied
  // into itself would keep growing.
  for (int i = 1; i <= fonte.maxvalor(); ++i) {
    VALUE *v = fonte.valor(i);
    VALUE *c = nullptr;
    switch (v->classe()) {
    case INT:
      c = new VLINT(*static_cast<VLINT *>(v));
      break;
    case REAL:
      c = new VLREAL(*static_cast<VLREAL *>(v));
      break;
    case STRING:
      c = new VLSTRING(*static_cast<VLSTRING *>(v));
      break;
    case DATE:
      c = new VLDATE(*static_cast<VLDATE *>(v));
      break;
    default:
      break;
    }
    if (c)
      add(c);
  }
  for (int i = 1; i <= fonte.maxxml(); ++i)
    add(new VLXML(*fonte.xml(i)));
  for (int i = 1; i <= fonte.maxdata(); ++i)
    add(new DATA(*fonte.data(i), this));
}

void DATA::reservaxml(int n)
{
  if (n > 0)
    realocaxml(nxml_ + (unsigned)n);
}

VALUE *DATA::busca(const char *nome) const
{
  if (!fora_)
    return nullptr;
  for (VALUE *v : parte_->valores)
    if (std::strcmp(v->name(), nome ? nome : "") == 0)
      return v;
  return nullptr;
}

// The device groups whose models come from their stored definitions; for meters, relays and
// remote units only the flags move.
static bool grupoinstala(const char *g)
{
  for (const char *x : {"SHUNT", "SERIE", "MUTUA", "LOGICO", "CCO"})
    if (std::strcmp(g, x) == 0)
      return true;
  return false;
}

void DATA::marcaativo(VLXML *def)
{
  for (int i = 1; i <= maxxml(); ++i)
    if (xml(i)->ativo()) {
      xml(i)->setativo(0);
      break;
    }
  def->setativo(1);
}

int DATA::ativa(const char *tag)
{
  DEVICE *dev = device();
  if (!dev)
    return 0;
  VLXML *def = nullptr;
  for (int i = 1; i <= maxxml(); ++i) {
    VLXML *x = xml(i);
    // A null tag picks the default definition; an empty one is compared like any other. With tags
    // A and B and B the default, asking for A returns 1, while null applies B and returns 2.
    if (tag ? std::strcmp(x->tag(), tag) == 0 : x->padrao() == 1) {
      def = x;
      break;
    }
  }
  if (!def)
    return 0;
  int r = tag ? 1 : 2;
  if (grupoinstala(dev->group())) {
    // Read first: a definition that cannot be read changes nothing.
    std::unique_ptr<MODEL> novo(def->model());
    try {
      dev->setmodel(novo.get());
    } catch (...) {
      // Refused: the device kept its model. Failed after installing (connection check or
      // initialisation): the model stays, and so does its definition's flag.
      if (novo && dev->model() == novo.get()) {
        // The device holds this model now, so novo must let go or the model would be deleted under
        // it.
        novo.release();
        marcaativo(def);
      }
      throw;
    }
    novo.release();
  }
  marcaativo(def);
  return r;
}

int DATA::desativa()
{
  DEVICE *dev = device();
  if (!dev)
    return 0;
  VLXML *ativo = nullptr;
  for (int i = 1; i <= maxxml(); ++i)
    if (xml(i)->ativo()) {
      ativo = xml(i);
      break;
    }
  if (!ativo)
    return 0;
  // The flag goes first here, the reverse of ativa: if setmodel throws, the definition is already
  // inactive.
  ativo->setativo(0);
  if (grupoinstala(dev->group()))
    dev->setmodel(nullptr);
  return 1;
}

MODEL *DATA::model(const char *tag) const
{
  for (int i = 1; i <= maxxml(); ++i) {
    VLXML *x = xml(i);
    // A null tag means the empty tag here, not the default definition as in ativa. The first match
    // decides even when its text gives no model.
    if (std::strcmp(x->tag(), tag ? tag : "") == 0)
      return x->model();
  }
  return nullptr;
}

// ---- Stored model definitions --------------------------------------------------------------------

void guardamodelo(DEVICE *dev, MODEL *m, const char *tag, int padrao)
{
  if (!dev || !m)
    return;
  DATA *d = dev->data();
  VERIFICA(d);
  const char *t = tag ? tag : "";
  bool achou = false;
  for (int i = 1; i <= d->maxxml(); ++i) {
    VLXML *x = d->xml(i);
    if (std::strcmp(x->tag(), t) != 0)
      continue;
    // The search goes on after a match, so definitions with equal tags all get the new contents
    // and then share one record. Their default flags stay as they are.
    achou = true;
    x->setname(m->name());
    x->setmodel(m, 0, m->name(), t);
  }
  if (achou)
    return;
  // The constructor already lists x in d, which setdefault needs: it requires an owner and, for a
  // nonzero padrao, clears the flag on the others.
  VLXML *x = new VLXML(m->name(), d);
  x->setmodel(m, 0, m->name(), t);
  x->setdefault(padrao);
}
