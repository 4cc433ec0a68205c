#include "io/ioxml/iomodel.h"
#include "io/ioxml/carregaxml.h"
#include "io/ioxml/emleitura.h"
#include "io/ioxml/guardada.h"

#include "io/ioxml/iomodelbuilt.h"
#include "io/ioxml/iomodelfoto.h"
#include "io/ioxml/iomodeltags.h"
#include "io/ioxml/iomodelw.h"
#include "see/models/avalia.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"
#include "utils/verifica.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace
{

// Every library tree still held by someone (the current one, or one a reader holds after it was put
// away or replaced), for telling a library model element from a case's. Never destroyed: trees
// may go at the program's end, after this unit's statics.
std::mutex &travavivas()
{
  static auto *m = new std::mutex;
  return *m;
}
std::vector<const pugi::xml_document *> &vivas()
{
  static auto *v = new std::vector<const pugi::xml_document *>;
  return *v;
}

std::shared_ptr<pugi::xml_document> novaarvore()
{
  auto *d = new pugi::xml_document;
  {
    std::lock_guard<std::mutex> g(travavivas());
    vivas().push_back(d);
  }
  return std::shared_ptr<pugi::xml_document>(d, [](pugi::xml_document *p) {
    {
      std::lock_guard<std::mutex> g(travavivas());
      vivas().erase(std::find(vivas().begin(), vivas().end(), p));
    }
    delete p;
  });
}

ARVOREGUARDADA lib(novaarvore);
std::atomic<bool> libaberta{false};

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

double real(pugi::xml_node e, const char *nome)
{
  return lereal(texto(e, nome));
}

thread_local unsigned long avisos = 0; // messages of the readers on this thread

void avisa(void *obj, const std::string &msg)
{
  avisomodelo(obj, msg);
}

// Identifiers of models renamed since older files were written; no new identifier is also an old
// one, so at most one replacement happens.
const char *const legado[][2] = {
    {"EQUIVREDE#Mdl:Estatico", "EQUIVREDE#Mdl:Zcte"},
    {"TRANSF#PhShifter", "TRANSF#Mdl:PhShifter"},
    {"CARGA#Mdl:STD", "CARGA#GRP"},
    {"GERADOR#Mdl:STD", "GERADOR#GRP"},
    {"RegTensao#Mdl:REF", "RegTensao#REF"},
    {"OverExcitation#Mdl:I", "OEL#Mdl:I"},
    {"Turbina#Mdl:REF", "CtrlVeloc#REF"},
    {"Turbina#Mdl:Hidro", "CtrlVeloc#Mdl:Termo"},
    {"Turbina#Mdl:RV_01", "CtrlVeloc#Mdl:Termo"},
    {"GeradInducao#Mdl:I", "MaqAssincr#Mdl:I"},
    {"GeradInducao#Mdl:II", "MaqAssincr#Mdl:II"},
    {"SVC#Mdl:P", "SVC#ANAREDE-P"},
    {"SVC#Mdl:I", "SVC#ANAREDE-I"},
    {"MaqSincr#MD02", "MaqSincr#ANATEM MD02"},
    {"MaqSincr#MD03", "MaqSincr#ANATEM MD03"},
    {"CtrlVeloc#MD01", "CtrlVeloc#ANATEM MD01"},
    {"CtrlVeloc#MD02", "CtrlVeloc#ANATEM MD02"},
    {"CtrlVeloc#MD05", "CtrlVeloc#ANATEM MD05"},
    {"SVC#MD01", "SVC#ANATEM MD01"},
    {"TCSC#MD01", "TCSC#ANATEM MD01"},
    {"AVR-02", "RegTensao#ORGANON AVR02"},
    {"AVR-03", "RegTensao#ORGANON AVR03"},
    {"AVR-04", "RegTensao#ORGANON AVR04"},
    {"AVR-07", "RegTensao#ORGANON AVR07"},
    {"AVR-11", "RegTensao#ORGANON AVR11"},
    {"AVR-17", "RegTensao#ORGANON AVR17"},
    {"AVR-24", "RegTensao#ORGANON AVR24"},
    {"AVR-28", "RegTensao#ORGANON AVR28"},
    {"TRANSD-01", "RegTensao#TRANSD01"},
};

const char *atualizaid(const char *id)
{
  for (const auto &par : legado)
    if (igual(id, par[0]))
      return par[1];
  return id;
}

MODEL *criabuilt(const char *id)
{
  MODELOBUILT *e = modelobuilt(id);
  if (!e || !e->cria)
    return nullptr;
  MODEL *m = e->cria(e->modelo, e->arg);
  if (m)
    m->setlib("BUILT");
  return m;
}

// The library's elements by identifier, in document order, while a bulk reader holds an
// INDICEMODELOS on this thread.
// The names a fresh model of an identifier has: its sub-models' and its ports'.
struct NOMESDEF {
  bool tem = false; // the identifier gives a model
  std::vector<std::string> grps, inps, outs;
};

// A model lent again and again (emprestamodelo), with what puts it back after each loan.
struct PROTOTIPO {
  std::string chave;
  std::unique_ptr<MODEL> m;
  std::unique_ptr<FOTOMODELO> foto;
  bool emprestado = false;
};

struct INDICE {
  int nivel = 0;
  std::shared_ptr<const pugi::xml_document> lib; // the tree indexed
  std::unordered_map<std::string, std::vector<pugi::xml_node>> porid;
  std::unordered_map<std::string, NOMESDEF> nomes; // by identifier, while the library stands still
  std::unordered_map<std::string, PROTOTIPO> prototipos;
  std::unordered_map<const MODEL *, PROTOTIPO *> emprestados;

  // Lent models leave the scope with their borrowers, which free them on give-back.
  void limpa()
  {
    for (auto &[m, p] : emprestados)
      (void)p->m.release();
    emprestados.clear();
    prototipos.clear();
    porid.clear();
    nomes.clear();
    lib.reset();
  }
};

thread_local INDICE indice;

const std::vector<pugi::xml_node> *indexados(const char *id)
{
  static const std::vector<pugi::xml_node> nenhum;
  auto it = indice.porid.find(id);
  return it == indice.porid.end() ? &nenhum : &it->second;
}

// The library's elements with that identifier, in document order, to f until it returns true.
template <class F> void paracada(const char *id, F f)
{
  if (indice.nivel > 0) {
    for (pugi::xml_node e : *indexados(id))
      if (f(e))
        return;
    return;
  }
  const std::shared_ptr<const pugi::xml_document> lib = libmodels();
  for (pugi::xml_node e : lib->document_element().children())
    if (e.type() == pugi::node_element && igual(texto(e, "id"), id) && f(e))
      return;
}

// Whether a model element stands in a library tree.
bool dalib(pugi::xml_node e)
{
  const pugi::xml_node r = e.root();
  std::lock_guard<std::mutex> g(travavivas());
  for (const pugi::xml_document *d : vivas())
    if (r == *d)
      return true;
  return false;
}

// The model of the first library element with that identifier whose reading gives one.
MODEL *lelib(const char *id)
{
  MODEL *m = nullptr;
  paracada(id, [&](pugi::xml_node e) {
    if (lendo(e)) {
      avisa(nullptr, std::string("Modelo \"") + id + "\" : referencia circular na biblioteca");
      return false;
    }
    Leitura l(e);
    m = readmodel(e);
    return m != nullptr;
  });
  return m;
}

// A nested model or sub-model of m; one that cannot be obtained fails the reading of m.
MODEL *obtem(pugi::xml_node elem, MODEL *m)
{
  if (MODEL *sub = readmodel(elem))
    return sub;
  pugi::xml_attribute a = elem.attribute("source");
  throw EXCEPTION(std::string("Modelo \"") + m->name() + "\" : " + elem.name() + " \"" + texto(elem, "id") +
                  "\" de origem \"" + (a ? a.value() : "USERS") + "\" inexistente");
}

// Adds a nested model; the model owns it from the start of the addition, so a wiring error frees
// it with the model.
void anexa(MODEL *m, MODEL *sub)
{
  m->addblc(sub, 1);
}

void settagnaovazia(GRP *g, pugi::xml_node elem)
{
  const char *tag = texto(elem, "tag");
  if (*tag)
    g->settag(tag);
}

// One child of a library reference other than a nested model.
void ajustaitem(pugi::xml_node c, MODEL *m)
{
  const char *nome = c.name();
  {
    if (igual(nome, "SET")) {
      readset(c, m);
    } else if (igual(nome, "TRM")) {
      BLC *b = m->blc(texto(c, "iblc"));
      ELEMMDL *e = b ? elemclasse(b->classe()) : nullptr;
      if (e && e->term)
        e->term(b, c.attribute("term").as_int(0));
    } else if (igual(nome, "CNX")) {
      BLC *b = m->blc(texto(c, "iblc"));
      ELEMMDL *e = b ? elemclasse(b->classe()) : nullptr;
      if (e && e->cnx)
        e->cnx(b, texto(c, "devc"), texto(c, "chn"));
    } else if (igual(nome, "SMODEL")) {
      const char *id = texto(c, "id");
      const char *tag = texto(c, "tag");
      GRP *alvo = nullptr;
      for (int i = 1; i <= m->maxgrp(); ++i) {
        GRP *g = m->grp(i);
        if (igual(g->name(), id) && igual(g->tag() ? g->tag() : "", tag))
          alvo = g;
      }
      if (alvo)
        for (pugi::xml_node s : c.children("SET"))
          readset(s, alvo);
    }
  }
}

// The children of a library reference adapt the library's model; what they cannot change (ports,
// parameters, blocks) is passed over.
void ajusta(pugi::xml_node elem, MODEL *m)
{
  for (pugi::xml_node c : elem.children()) {
    if (igual(c.name(), "MODEL"))
      anexa(m, obtem(c, m));
    else
      ajustaitem(c, m);
  }
}

MODEL *lebuilt(pugi::xml_node elem, const char *id)
{
  std::unique_ptr<MODEL> m(criabuilt(id));
  if (!m)
    return nullptr;
  for (pugi::xml_node c : elem.children("SET"))
    readset(c, m.get());
  return m.release();
}

MODEL *lereferencia(pugi::xml_node elem, const char *id)
{
  std::unique_ptr<MODEL> m(lelib(id));
  if (!m)
    return nullptr;
  settagnaovazia(m.get(), elem);
  ajusta(elem, m.get());
  return m.release();
}

MODEL *leusers(pugi::xml_node elem, const char *id)
{
  std::unique_ptr<MODEL> m(new MODEL(id, nullptr));
  m->setlib(dalib(elem) ? "LIBRY" : "USERS");
  // Every port exists before any block is added, wherever its element stands.
  for (pugi::xml_node c : elem.children()) {
    if (igual(c.name(), "INPT"))
      m->addgrpinp(texto(c, "id"));
    else if (igual(c.name(), "OUTP"))
      m->addgrpout(texto(c, "id"));
  }
  for (pugi::xml_node c : elem.children()) {
    ELEMMDL *e = elemmdl(c.name());
    if (e && e->le)
      e->le(c, m.get());
    else
      avisa(m.get(),
            std::string("Modelo \"") + m->name() + "\" : Tag XML \"" + c.name() + "\" nao utilizado");
  }
  return m.release();
}

// ---- Writing ------------------------------------------------------------------------------------

// Elements written straight as text, as the document saves them unindented: each element opened
// after its parent's last attribute, and whole before its next sibling opens.
class TEXTOXML
{
public:
  // An element being written (1 the root).
  struct NO {
    TEXTOXML *w;
    size_t nivel;
    NO append_child(const char *nome) const { return w->abre(nivel, nome); }
  };

  explicit TEXTOXML(std::string &s) : s_(s) {}
  NO raiz(const char *nome) { return abre(0, nome); }
  // Closes every element still open.
  void fecha() { fecha(0); }

  void atributo(const NO &e, const char *nome, const char *valor)
  {
    VERIFICA(e.nivel == pilha_.size() && !pilha_.back().filhos);
    s_ += ' ';
    s_.append(nome, std::strlen(nome));
    s_.append("=\"", 2);
    escapa(valor ? valor : "");
    s_ += '"';
  }

private:
  struct ABERTO {
    const char *nome;
    bool filhos;
  };

  NO abre(size_t pai, const char *nome)
  {
    fecha(pai);
    if (pai > 0 && !pilha_.back().filhos) {
      pilha_.back().filhos = true;
      s_ += '>';
    }
    s_ += '<';
    s_ += nome;
    pilha_.push_back({nome, false});
    return {this, pilha_.size()};
  }

  void fecha(size_t nivel)
  {
    while (pilha_.size() > nivel) {
      if (pilha_.back().filhos) {
        s_ += "</";
        s_ += pilha_.back().nome;
        s_ += '>';
      } else {
        s_ += "/>";
      }
      pilha_.pop_back();
    }
  }

  // An attribute value as the document writes it: '&', '<' and '"' as entities, control
  // characters as two-digit character references.
  void escapa(const char *v)
  {
    static const auto especial = [] {
      std::array<bool, 256> t{};
      for (int c = 0; c < 32; ++c)
        t[(size_t)c] = true;
      t['&'] = t['<'] = t['"'] = true;
      return t;
    }();
    for (const char *p = v;; ++p) {
      const unsigned char c = (unsigned char)*p;
      if (!especial[c])
        continue;
      s_.append(v, (size_t)(p - v));
      if (c == 0)
        return;
      v = p + 1;
      if (c == '&')
        s_ += "&amp;";
      else if (c == '<')
        s_ += "&lt;";
      else if (c == '"')
        s_ += "&quot;";
      else {
        const char ref[] = {'&', '#', (char)('0' + c / 10), (char)('0' + c % 10), ';'};
        s_.append(ref, sizeof ref);
      }
    }
  }

  std::string &s_;
  std::vector<ABERTO> pilha_;
};

void escreveatrib(const TEXTOXML::NO &e, const char *nome, const char *texto)
{
  e.w->atributo(e, nome, texto);
}

void escreveatrib(const TEXTOXML::NO &e, const char *nome, const std::string &texto)
{
  e.w->atributo(e, nome, texto.c_str());
}

void escrevenome(const TEXTOXML::NO &e, const char *nome, const VARS *v)
{
  e.w->atributo(e, nome, v->name());
}

using ::escreveatrib;
using ::escrevenome;

// Forms of a model element, numbered as isbuiltinmodel classifies identifiers.
enum { F_BUILT = -1, F_USERS = 0, F_LIBRY = 1 };

// The form follows where the model came from, not its name alone: a case model that shares a
// library identifier is written in full. A built-in model holds blocks of its own classes, which
// have no element, so it is always written by reference. A library reference needs an identifier
// that still gives the model: a model read from the library under a name that is no library
// identifier (one nested in a library definition) is written in full. An embedded sub-model keeps
// no source of its own: its identifier decides.
int forma(MODEL *m)
{
  const char *lib = m->lib();
  if (igual(lib, "BUILT"))
    return F_BUILT;
  int nome = isbuiltinmodel(m->name());
  if (igual(lib, "LIBRY"))
    return nome > 0 ? F_LIBRY : F_USERS;
  if (igual(lib, "SMODEL"))
    return nome;
  return F_USERS;
}

MODEL *submodelo(MODEL *m, int k)
{
  MODEL *s = dynamic_cast<MODEL *>(m->grp(k));
  VERIFICA(s);
  return s;
}

// Written as text (TEXTOXML) only as references: false at the first part that is not one, which
// only the document's element writers write.
template <class N> bool escreve(N elem, MODEL *m, int force, int f);

// The values a by-reference element carries: the listed parameters (every one with force), each
// as its expression when it has one, then the states of the limited integrators.
template <class N> void escrevesets(N elem, MODEL *m, int force)
{
  // A compact model is written from its values as its parameters would be (it has no expressions,
  // its data are the listed ones) and stays compact.
  if (auto *c = dynamic_cast<BUILTIN *>(m); c && c->compacto()) {
    for (int i = 0; i < c->nparmscompacto(); ++i) {
      const BUILTIN::Parametro &d = c->parametrocompacto(i);
      if (d.tipo != BUILTIN::DADO && !force)
        continue;
      N s = elem.append_child("SET");
      escreveatrib(s, "parm", d.nome);
      escreveatrib(s, "value", textovalor(c->valorcompacto(i)));
    }
  } else {
    for (int i = 1; i <= m->maxparm(); ++i) {
      PARM *p = m->parm(i);
      if (!p->lista && !force)
        continue;
      N s = elem.append_child("SET");
      escreveatrib(s, "parm", p->name());
      if (p->expr())
        escreveatrib(s, "exprs", p->expr());
      else
        escreveatrib(s, "value", textovalor(p->val()));
    }
  }
  for (int j = 1; j <= m->maxblc(); ++j) {
    BLC *b = m->blc(j);
    if (!igual(b->classe(), "zINTEGRD"))
      continue;
    N s = elem.append_child("SET");
    escrevenome(s, "parm", b->out(1));
    escreveatrib(s, "value", textovalor(b->out(1)->val()));
  }
}

// The names of a fresh model of the identifier, built once per identifier while a bulk reader holds
// the library still (the reference stays valid until the next call).
const NOMESDEF &nomesdef(const char *id)
{
  if (indice.nivel > 0)
    if (auto it = indice.nomes.find(id); it != indice.nomes.end())
      return it->second;
  NOMESDEF n;
  if (std::unique_ptr<MODEL> def{newmodel(id)}) {
    n.tem = true;
    for (int k = 1; k <= def->maxgrp(); ++k)
      n.grps.emplace_back(def->grp(k)->name());
    for (int i = 1; i <= def->ngrpinp(); ++i)
      n.inps.emplace_back(def->grpinp(i)->name());
    for (int i = 1; i <= def->ngrpout(); ++i)
      n.outs.emplace_back(def->grpout(i)->name());
  }
  if (indice.nivel > 0)
    return indice.nomes.emplace(id, std::move(n)).first->second;
  static thread_local NOMESDEF avulso;
  avulso = std::move(n);
  return avulso;
}

// The ports of an embedded sub-model written by reference: each port renamed since the
// reference's model was built is named by its built name (by position) and its new one.
void renomeiaportas(pugi::xml_node elem, MODEL *s)
{
  const NOMESDEF &novo = nomesdef(s->name());
  if (!novo.tem)
    return;
  for (int i = 1; i <= s->ngrpinp() && (size_t)i <= novo.inps.size(); ++i)
    if (!igual(s->grpinp(i)->name(), novo.inps[(size_t)i - 1].c_str())) {
      pugi::xml_node c = elem.append_child("INPT");
      escreveatrib(c, "id", novo.inps[(size_t)i - 1].c_str());
      escreveatrib(c, "newid", s->grpinp(i)->name());
    }
  for (int i = 1; i <= s->ngrpout() && (size_t)i <= novo.outs.size(); ++i)
    if (!igual(s->grpout(i)->name(), novo.outs[(size_t)i - 1].c_str())) {
      pugi::xml_node c = elem.append_child("OUTP");
      escreveatrib(c, "id", novo.outs[(size_t)i - 1].c_str());
      escreveatrib(c, "newid", s->grpout(i)->name());
    }
}

// Sub-models of a model written in full: embedded ones as `SMODEL`, nested ones as `MODEL`.
void escrevesubs(pugi::xml_node elem, MODEL *m)
{
  for (int k = 1; k <= m->maxgrp(); ++k) {
    MODEL *s = submodelo(m, k);
    bool embutido = igual(s->lib(), "SMODEL");
    int f = forma(s);
    pugi::xml_node c = elem.append_child(embutido ? "SMODEL" : "MODEL");
    escreve(c, s, 0, f);
    if (embutido && f != F_USERS)
      renomeiaportas(c, s);
  }
}

// Sub-models of a library reference. The reference's model already holds the sub-models of its
// definition, first and in order: those are found again by name and tag and take only values
// (`SMODEL`); a `MODEL` would be added a second time. Sub-models beyond the definition are added
// by the reader, so they are written whole (`MODEL`).
template <class N> bool escrevesubslib(N elem, MODEL *m)
{
  if (m->maxgrp() == 0)
    return true;
  // A copy: writing the sub-models asks for their own names.
  const std::vector<std::string> def = nomesdef(m->name()).grps;
  for (int k = 1; k <= m->maxgrp(); ++k) {
    MODEL *s = submodelo(m, k);
    int f = forma(s);
    bool ok;
    if ((size_t)k <= def.size() && igual(def[(size_t)k - 1].c_str(), s->name()))
      ok = escreve(elem.append_child("SMODEL"), s, 0, f == F_BUILT ? F_BUILT : F_LIBRY);
    else
      ok = escreve(elem.append_child("MODEL"), s, 0, f);
    if (!ok)
      return false;
  }
  return true;
}

// The terminal of a network input block whose terminal a reference may choose; false for other
// blocks.
bool terminal(BLC *b, int *term)
{
  // Every network input block's class name starts with 'i': the others are passed over without
  // the casts.
  if (b->classe()[0] != 'i')
    return false;
  if (iTENS *t = dynamic_cast<iTENS *>(b))
    *term = t->terminal();
  else if (iFREQ *f = dynamic_cast<iFREQ *>(b))
    *term = f->terminal();
  else if (dynamic_cast<iCORR *>(b) || dynamic_cast<iPOTE *>(b))
    *term = static_cast<INPDEVC *>(b)->terminal();
  else
    return false;
  return true;
}

template <class N> bool escrevelibry(N elem, MODEL *m, int force)
{
  escrevesets(elem, m, force);
  if (!escrevesubslib(elem, m))
    return false;
  for (int j = 1; j <= m->maxblc(); ++j) {
    int term;
    if (!terminal(m->blc(j), &term))
      continue;
    N c = elem.append_child("TRM");
    escreveatrib(c, "iblc", m->blc(j)->name());
    escreveatrib(c, "term", std::to_string((unsigned)term));
  }
  for (int j = 1; j <= m->maxblc(); ++j) {
    BLC *b = m->blc(j);
    iMODEL *e = b->classe()[0] == 'i' ? dynamic_cast<iMODEL *>(b) : nullptr;
    if (!e || igual(e->nomedevice(), "NO DEVICE"))
      continue;
    N c = elem.append_child("CNX");
    escreveatrib(c, "iblc", e->name());
    escreveatrib(c, "devc", e->nomedevice());
    escrevenome(c, "chn", e->var());
  }
  return true;
}

// The name under which the inside of a group meets one of its ports. The ports of an embedded
// sub-model may have been renamed after its inside was wired: the element then names each port
// as the inside knows it, with its new name in `newid`.
const char *nomeinterno(GRPINP *p)
{
  return p->fanout.n() ? p->fanout[1]->name() : p->name();
}

const char *nomeinterno(GRPOUT *p)
{
  return p->ptrcnx ? p->ptrcnx->name() : p->name();
}

template <class PORTA> void escreveporta(pugi::xml_node elem, const char *tag, PORTA *p, bool embutido)
{
  pugi::xml_node c = elem.append_child(tag);
  const char *dentro = embutido ? nomeinterno(p) : p->name();
  escreveatrib(c, "id", dentro);
  if (!igual(dentro, p->name()))
    escreveatrib(c, "newid", p->name());
}

void escreveusers(pugi::xml_node elem, MODEL *m)
{
  for (int i = 1; i <= m->maxparm(); ++i) {
    PARM *p = m->parm(i);
    pugi::xml_node c = elem.append_child("PARM");
    escreveatrib(c, "id", p->name());
    // REF has no subclass: its class name tells it without a cast.
    escreveatrib(c, "type", igual(p->classe(), "REF") ? "REFERENCE" : "PARAMETER");
    if (p->expr())
      escreveatrib(c, "exprs", p->expr());
    else
      escreveatrib(c, "value", textovalor(p->val()));
    escreveatrib(c, "unids", p->unid());
    escreveatrib(c, "print", p->lista ? "S" : "N");
  }
  bool embutido = igual(m->lib(), "SMODEL");
  for (int i = 1; i <= m->ngrpinp(); ++i)
    escreveporta(elem, "INPT", m->grpinp(i), embutido);
  for (int i = 1; i <= m->ngrpout(); ++i)
    escreveporta(elem, "OUTP", m->grpout(i), embutido);
  for (int j = 1; j <= m->maxblc(); ++j) {
    BLC *b = m->blc(j);
    // Meters and SCADA units, and the placeholder a device gives a model without output block,
    // inject nothing and are not stored.
    if (igual(b->classe(), "oOTHERS"))
      continue;
    ELEMMDL *e = elemclasse(b->classe());
    VERIFICA(e && e->escreve);
    pugi::xml_node c = elem.append_child(e->tag);
    escreveatrib(c, "id", b->name());
    e->escreve(c, b);
  }
  escrevesubs(elem, m);
}

template <class N> bool escreve(N elem, MODEL *m, int force, int f)
{
  constexpr bool documento = std::is_same_v<N, pugi::xml_node>;
  if (!documento && f == F_USERS)
    return false;
  escreveatrib(elem, "id", m->name());
  escreveatrib(elem, "source", f == F_BUILT ? "BUILT" : f == F_LIBRY ? "LIBRY" : "USERS");
  if (m->tag())
    escreveatrib(elem, "tag", m->tag());
  if (f == F_BUILT)
    escrevesets(elem, m, force);
  else if (f == F_LIBRY)
    return escrevelibry(elem, m, force);
  else if constexpr (documento)
    escreveusers(elem, m);
  return true;
}

} // namespace

INDICEMODELOS::INDICEMODELOS()
{
  if (indice.nivel++ > 0)
    return;
  indice.limpa();
  indice.lib = libmodels();
  for (pugi::xml_node e : indice.lib->document_element().children())
    if (e.type() == pugi::node_element)
      indice.porid[texto(e, "id")].push_back(e);
}

INDICEMODELOS::~INDICEMODELOS()
{
  if (--indice.nivel == 0)
    indice.limpa();
}

int openlibmodels(const char *path)
{
  if (!path)
    return -9;
  auto d = novaarvore();
  const int cod = carregaxml(*d, path);
  const bool v2 = cod == 0 && lenumero(texto(d->document_element(), "version")) == 2;
  lib.instala(std::move(d));
  libaberta = v2;
  return cod != 0 ? cod : v2 ? 0 : -4;
}

void closelibmodels()
{
  lib.instala(novaarvore());
  libaberta = false;
}

std::shared_ptr<const pugi::xml_document> libmodels() { return lib.arvore(); }

bool libmodelstexto(const char *xml)
{
  auto d = novaarvore();
  const bool ok = (bool)d->load_string(xml ? xml : "");
  lib.instala(std::move(d));
  return ok;
}

std::string textolibmodels() { return lib.texto(); }

void guardalibmodels() { lib.guarda(); }

bool libmodelsaberta()
{
  return libaberta;
}

int isbuiltinmodel(const char *id)
{
  if (!id)
    return 0;
  if (modelobuilt(id))
    return -1;
  bool achou = false;
  paracada(id, [&](pugi::xml_node) { return achou = true; });
  return achou ? 1 : 0;
}

MODEL *newmodel(const char *id)
{
  if (!id)
    return nullptr;
  if (modelobuilt(id))
    return criabuilt(id);
  return lelib(id);
}

// Models being read on this thread, outermost included: nested MODEL and SMODEL elements and
// library references recurse through readmodel, so the depth is bounded before the stack is.
thread_local int profundidade = 0;

namespace
{
// One more level of models being read, for as long as it lives.
struct NIVELMODELO {
  explicit NIVELMODELO(const char *id)
  {
    if (profundidade >= LIMMODELOS)
      throw EXCEPTION(std::string("Modelo \"") + id + "\" : mais de " + std::to_string(LIMMODELOS) +
                      " niveis de modelos aninhados");
    ++profundidade;
  }
  ~NIVELMODELO() { --profundidade; }
  NIVELMODELO(const NIVELMODELO &) = delete;
  NIVELMODELO &operator=(const NIVELMODELO &) = delete;
};
} // namespace

MODEL *readmodel(pugi::xml_node elem)
{
  if (!elem)
    return nullptr;
  const char *id = atualizaid(texto(elem, "id"));
  NIVELMODELO nivel(id);
  const bool fora = profundidade == 1; // the outermost model: complete once read
  pugi::xml_attribute a = elem.attribute("source");
  const char *origem = a ? a.value() : "USERS";
  MODEL *m = nullptr;
  if (igual(origem, "BUILT"))
    m = lebuilt(elem, id);
  else if (igual(origem, "LIBRY") || igual(origem, "SMODEL"))
    m = lereferencia(elem, id);
  else if (igual(origem, "USERS"))
    m = leusers(elem, id);
  // Read model by model, its lists kept the room they grew by; a device's model is read once
  // and then mostly evaluated.
  if (m && fora)
    m->ajusta();
  return m;
}

void readset(pugi::xml_node elem, GRP *g)
{
  VERIFICA(g);
  const char *nome = texto(elem, "parm");
  const char *expr = texto(elem, "exprs");
  if (!*expr) {
    // By the model itself: one holding its values only keeps that form.
    if (g->carregavalor(nome, real(elem, "value")))
      return;
  } else if (PARM *p = g->parm(nome)) {
    p->setexpr(expr);
    // Through the model as well, so that a model deriving quantities from it recomputes them.
    g->setvalor(p->name(), p->val(), nullptr);
    return;
  } else if (VARMDL *v = g->var(nome)) {
    g->setvar(v->name(), avaliaexpr(g, expr));
    return;
  }
  if (notificamsg) {
    MODEL *topo = dynamic_cast<MODEL *>(g->root());
    avisa(topo ? topo->device() : nullptr, std::string("Modelo \"") + g->name() +
                                               "\" : parametro ou variavel \"" + nome +
                                               "\" nao localizado(a)");
  }
}

std::string textoordem(VAROUT *var)
{
  if (!var || !var->e(TV_MDL))
    return "NO";
  // Signed, as the reader takes it back.
  char b[16];
  std::snprintf(b, sizeof b, "%d", static_cast<VARMDL *>(var)->ordem);
  return b;
}

void leparm(pugi::xml_node elem, MODEL *m)
{
  // One walk over the attributes, each name taking its first occurrence as a look-up by name does.
  enum { A_ID, A_TYPE, A_VALUE, A_EXPRS, A_UNIDS, A_CLASS, A_PRINT, A_N };
  static const char *const nomes[A_N] = {"id", "type", "value", "exprs", "unids", "class", "print"};
  const char *at[A_N] = {"", "", "", "", "", "", ""};
  bool visto[A_N] = {};
  for (pugi::xml_attribute a : elem.attributes())
    for (int k = 0; k < A_N; ++k)
      if (!visto[k] && igual(a.name(), nomes[k])) {
        visto[k] = true;
        at[k] = a.value();
        break;
      }
  const char *id = at[A_ID];
  const char *tipo = at[A_TYPE];
  double valor = lereal(at[A_VALUE]);
  const char *expr = at[A_EXPRS];
  const char *unid = at[A_UNIDS];
  const char *classe = at[A_CLASS];
  const char *print = at[A_PRINT];
  PARM *p;
  if (igual(tipo, "REFERENCE"))
    p = new REF(id, 0.0);
  else if (igual(tipo, "PARAMETER"))
    p = new PARM(id, 0.0, 1);
  else
    throw EXCEPTION(std::string("Modelo \"") + m->name() + "\" : parametro \"" + id + "\" de tipo \"" + tipo +
                    "\" desconhecido");
  m->addparm(p, 1);
  if (*expr)
    p->setexpr(expr);
  else
    m->setvalor(p->name(), valor, nullptr);
  p->setunid(unid);
  // One-character unit codes, in this order: a later match overrides an earlier one.
  static const char *const codigos[][2] = {{"$", "MVA"}, {"h", "Hz"}, {"%", "%"}, {"*", "pu"}, {" ", " "}};
  for (const auto &c : codigos)
    if (igual(unid, c[0]) || igual(classe, c[0]))
      p->setunid(c[1]);
  p->lista = igual(print, "N") ? 0 : 1;
}

void lemodel(pugi::xml_node elem, MODEL *m)
{
  MODEL *sub = obtem(elem, m);
  settagnaovazia(sub, elem);
  anexa(m, sub);
}

void lesmodel(pugi::xml_node elem, MODEL *m)
{
  MODEL *sub = obtem(elem, m);
  {
    std::unique_ptr<MODEL> dono(sub);
    settagnaovazia(sub, elem);
    // A port keeps its name unless a new one is given.
    for (pugi::xml_node c : elem.children()) {
      pugi::xml_attribute novo = c.attribute("newid");
      if (!novo)
        continue;
      const char *id = texto(c, "id");
      if (igual(c.name(), "INPT")) {
        if (GRPINP *p = sub->grpinp(id))
          p->setname(novo.value());
      } else if (igual(c.name(), "OUTP")) {
        if (GRPOUT *p = sub->grpout(id))
          p->setname(novo.value());
      }
    }
    dono.release();
  }
  anexa(m, sub);
  sub->setlib("SMODEL");
}

void leporta(pugi::xml_node, MODEL *) {}

bool writemodel(pugi::xml_node elem, MODEL *m, int force)
{
  VERIFICA(m);
  escreve(elem, m, force, forma(m));
  return true;
}

bool textomodelo(MODEL *m, int force, std::string &s)
{
  VERIFICA(m);
  s.clear();
  s.reserve(512);
  TEXTOXML w(s);
  const bool ok = escreve(w.raiz("MODEL"), m, force, forma(m));
  w.fecha();
  return ok;
}

void avisomodelo(void *obj, const std::string &msg)
{
  ++avisos;
  if (notificamsg)
    notificamsg(0, "MODEL", obj, msg.c_str());
}

// ---- Models lent to bulk readers ------------------------------------------------------------------

namespace
{

bool prototipos = true;

// The structure a library reference gives: identifier, tag and, in brackets, those of its nested
// models; false when the element or a nested one is no library reference, or they nest deeper
// than the reader takes (which readmodel then reports).
bool assinatura(pugi::xml_node elem, std::string &s, int nivel = 1)
{
  pugi::xml_attribute a = elem.attribute("source");
  if (!a || !(igual(a.value(), "LIBRY") || igual(a.value(), "SMODEL")) || nivel >= LIMMODELOS)
    return false;
  s += atualizaid(texto(elem, "id"));
  s += '\x1f';
  s += texto(elem, "tag");
  s += '{';
  for (pugi::xml_node c : elem.children("MODEL"))
    if (!assinatura(c, s, nivel + 1))
      return false;
  s += '}';
  return true;
}

// The library model of a reference with its tag and nested models, none of its values set: what
// readmodel builds before the element's values, for every element of the same structure.
MODEL *esqueleto(pugi::xml_node elem)
{
  // Nested as readmodel nests them, so that the same files exceed the depth.
  const char *id = atualizaid(texto(elem, "id"));
  NIVELMODELO nivel(id);
  std::unique_ptr<MODEL> m(lelib(id));
  if (!m)
    return nullptr;
  settagnaovazia(m.get(), elem);
  for (pugi::xml_node c : elem.children("MODEL")) {
    MODEL *sub = esqueleto(c);
    if (!sub)
      return nullptr;
    anexa(m.get(), sub);
  }
  return m.release();
}

// Whether a `SET` would give a parameter of a model lent for writing the value it already has:
// what the setting propagates is then what the model holds already, in everything written (a
// block parameter a fresh model computes only when first used may be left so, unwritten).
bool semefeito(pugi::xml_node set, MODEL *m)
{
  if (!igual(set.name(), "SET") || *texto(set, "exprs"))
    return false;
  const char *nome = texto(set, "parm");
  PARM *p = m->parm(nome);
  if (!p || p->expr())
    return false;
  const double v = real(set, "value");
  return std::memcmp(&v, &p->v, sizeof v) == 0 && !m->var(p->name());
}

// The element's values on a skeleton of its structure; its nested models are the skeleton's last
// sub-models, in order.
void ajustaesqueleto(pugi::xml_node elem, MODEL *m)
{
  int k = m->maxgrp();
  for (pugi::xml_node c : elem.children("MODEL"))
    (void)c, --k;
  for (pugi::xml_node c : elem.children()) {
    if (igual(c.name(), "MODEL"))
      ajustaesqueleto(c, submodelo(m, ++k));
    else if (!semefeito(c, m))
      ajustaitem(c, m);
  }
}

} // namespace

MODELOEMPRESTADO::~MODELOEMPRESTADO()
{
  if (!m_)
    return;
  auto it = indice.emprestados.find(m_);
  if (it == indice.emprestados.end()) {
    delete m_;
    return;
  }
  PROTOTIPO *p = it->second;
  indice.emprestados.erase(it);
  p->emprestado = false;
  // Freed with its entry when it cannot be put back: the next loan of the key builds again.
  if (alterado_ || !p->foto->restaura())
    indice.prototipos.erase(p->chave);
}

MODELOEMPRESTADO &MODELOEMPRESTADO::operator=(MODELOEMPRESTADO &&o) noexcept
{
  if (this != &o) {
    MODELOEMPRESTADO velho(std::move(*this));
    m_ = o.m_;
    alterado_ = o.alterado_;
    o.m_ = nullptr;
  }
  return *this;
}

MODELOEMPRESTADO emprestamodelo(const std::string &chave, const std::function<MODEL *()> &constroi)
{
  if (indice.nivel == 0 || !prototipos)
    return MODELOEMPRESTADO(constroi());
  auto it = indice.prototipos.find(chave);
  if (it != indice.prototipos.end()) {
    if (it->second.emprestado)
      return MODELOEMPRESTADO(constroi());
  } else {
    const unsigned long antes = avisos;
    std::unique_ptr<MODEL> m(constroi());
    if (!m || avisos != antes)
      return MODELOEMPRESTADO(m.release());
    auto foto = std::make_unique<FOTOMODELO>(m.get());
    if (!foto->completa())
      return MODELOEMPRESTADO(m.release());
    it = indice.prototipos.emplace(chave, PROTOTIPO{chave, std::move(m), std::move(foto)}).first;
  }
  PROTOTIPO &p = it->second;
  p.emprestado = true;
  indice.emprestados.emplace(p.m.get(), &p);
  return MODELOEMPRESTADO(p.m.get());
}

MODELOEMPRESTADO emprestamodelo(const char *id)
{
  if (!id)
    return MODELOEMPRESTADO();
  return emprestamodelo(std::string("id\x1f") + id, [id] { return newmodel(id); });
}

MODELOEMPRESTADO emprestamodelo(pugi::xml_node elem)
{
  if (elem && igual(texto(elem, "source"), "BUILT")) {
    // As lebuilt reads it: the built-in model of the identifier and the element's settings.
    const char *id = atualizaid(texto(elem, "id"));
    MODELOEMPRESTADO m = emprestamodelo(std::string("built\x1f") + id, [id] { return criabuilt(id); });
    if (!m)
      return m;
    try {
      for (pugi::xml_node c : elem.children("SET"))
        readset(c, m.get());
    } catch (...) {
      m.altera();
      throw;
    }
    return m;
  }
  std::string chave = "elem\x1f";
  if (!elem || indice.nivel == 0 || !prototipos || !assinatura(elem, chave))
    return MODELOEMPRESTADO(readmodel(elem));
  MODELOEMPRESTADO m = emprestamodelo(chave, [elem] { return esqueleto(elem); });
  if (!m)
    return MODELOEMPRESTADO(readmodel(elem)); // the reader's own errors and messages
  try {
    ajustaesqueleto(elem, m.get());
  } catch (...) {
    m.altera();
    throw;
  }
  return m;
}

void setprototipos(bool on)
{
  prototipos = on;
}
