// The model library, the model factory and the reader and writer of one model element.
//
// The library is loaded once and then only read, so the factory and the reader may run on several
// threads at once (each holds the tree it reads). A model element comes in four forms, chosen by its
// `source`: "BUILT" (a built-in model, iomodelbuilt.h, adapted by `SET` children), "LIBRY" or
// "SMODEL" (a copy of the library model with that identifier, adapted by `SET`, `TRM`, `CNX`,
// `MODEL` and `SMODEL` children), "USERS" (the default: defined in place by its children, each
// read by the entry of its element name in iomodeltags.h); any other source gives no model.
//
// The readers never throw for what they do not use: element names no entry reads and `SET`
// names that match nothing are reported through notificamsg (code 0, kind "MODEL"). They throw
// EXCEPTION when a `PARM` has an unknown type or a nested model cannot be obtained, and pass on
// the framework's wiring and expression errors; a model that fails is freed, never returned.
#ifndef IO_IOXML_IOMODEL_H
#define IO_IOXML_IOMODEL_H

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>

class GRP;
class MODEL;
class VAROUT;

// The model library's tree; empty until openlibmodels succeeds. guardalibmodels puts the tree away
// as its text and the next call parses the text again. The handle keeps the tree it gives alive,
// so readers on other threads are never left with freed nodes.
std::shared_ptr<const pugi::xml_document> libmodels();
// Replaces the library by the document in xml (the library is empty when it does not parse: false);
// libmodelsaberta is left as it was.
bool libmodelstexto(const char *xml);
// The library as text (empty without one), as libmodelstexto takes it back.
std::string textolibmodels();
// Writes the library's tree as text and frees it until its next read; for when no model is being
// built for a while (an analysis's data activated).
void guardalibmodels();

// Loads the library file. 0 loaded with version 2; -9 no path; -1 file not found; -2 read error;
// -3 out of memory; -4 version other than 2 (the document is kept); any other parse error the
// offset of the error in the file, at least 1 (the document is left empty).
int openlibmodels(const char *path);
void closelibmodels();
// True after openlibmodels returned 0, false after closelibmodels or a failed open.
bool libmodelsaberta();

// While one lives on a thread, the model factory and reader of that thread find library
// identifiers through an index of the library as it was when the outermost one was made, instead
// of walking the library for each model. For bulk readers (an import, a case file), during which
// the library does not change; they nest.
class INDICEMODELOS
{
public:
  INDICEMODELOS();
  ~INDICEMODELOS();
  INDICEMODELOS(const INDICEMODELOS &) = delete;
  INDICEMODELOS &operator=(const INDICEMODELOS &) = delete;
};

// A model lent to a bulk reader for one device (see emprestamodelo); given back when the handle
// goes, on the thread that borrowed it.
class MODELOEMPRESTADO
{
public:
  MODELOEMPRESTADO() = default;
  ~MODELOEMPRESTADO();
  MODELOEMPRESTADO(MODELOEMPRESTADO &&o) noexcept : m_(o.m_), alterado_(o.alterado_) { o.m_ = nullptr; }
  MODELOEMPRESTADO &operator=(MODELOEMPRESTADO &&o) noexcept;
  MODELOEMPRESTADO(const MODELOEMPRESTADO &) = delete;
  MODELOEMPRESTADO &operator=(const MODELOEMPRESTADO &) = delete;

  MODEL *get() const { return m_; }
  MODEL *operator->() const { return m_; }
  explicit operator bool() const { return m_ != nullptr; }
  // The borrower changed what cannot be put back (bindings to devices or nodes): the model is
  // freed when given back.
  void altera() { alterado_ = true; }

private:
  friend MODELOEMPRESTADO emprestamodelo(const std::string &, const std::function<MODEL *()> &);
  friend MODELOEMPRESTADO emprestamodelo(pugi::xml_node);
  explicit MODELOEMPRESTADO(MODEL *m) : m_(m) {}
  MODEL *m_ = nullptr;
  bool alterado_ = false;
};

// Bulk readers build a model per device only to adjust, write and free it. Within an
// INDICEMODELOS scope one model per key (a prototype) is built by `constroi` on the first loan
// and lent again after each give-back, which puts back whatever the borrower set
// (FOTOMODELO); a model that cannot be put back, or whose building reported anything, is freed
// instead, and the next loan builds again. Outside a scope, while the key's model is lent or with
// prototypes switched off, every loan builds a model of its own, freed on give-back. A null model
// from `constroi` gives an empty handle.
MODELOEMPRESTADO emprestamodelo(const std::string &chave, const std::function<MODEL *()> &constroi);
// newmodel(id), lent.
MODELOEMPRESTADO emprestamodelo(const char *id);
// readmodel(elem), lent: a library reference is built once per structure (identifier, tag and
// nested references) and a built-in model once per identifier, each adjusted by the element's
// values; any other element is read.
MODELOEMPRESTADO emprestamodelo(pugi::xml_node elem);
// Prototypes on (the default) or off (every loan builds), for comparisons.
void setprototipos(bool on);

// Reports a message of the model readers (notificamsg, code 0, kind "MODEL"), counted so that a
// model whose building reported anything is never lent again.
void avisomodelo(void *obj, const std::string &msg);

// -1 a built-in identifier, 1 an identifier of the model library, 0 otherwise.
int isbuiltinmodel(const char *id);
// A new model for the identifier, owned by the caller; null when there is none. Built-in
// identifiers never consult the library; library identifiers are taken as stored.
MODEL *newmodel(const char *id);
// Deepest nesting of models (nested models, sub-models and library references) a reading
// accepts, far above any real model.
constexpr int LIMMODELOS = 64;

// A new model read from a model element, owned by the caller; null when the element gives none.
// Nesting beyond LIMMODELOS throws EXCEPTION naming the model.
MODEL *readmodel(pugi::xml_node elem);
// Applies one `SET` element to a model or one of its sub-models.
void readset(pugi::xml_node elem, GRP *m);
// "NO" for a plain output, else the (signed) order of the model variable.
std::string textoordem(VAROUT *var);
// Writes the model (never null) into an element the caller appended and named; true. The form
// follows where the model came from: a built-in model as "BUILT" and a library model as "LIBRY"
// (the values that one use changes: listed parameters, every one with force, limited-integrator
// states, sub-model values, terminals and sources), any other as "USERS" (in full, every block
// through the writer of its element entry; an output block of kind oOTHERS is not stored). Force
// is not passed to the sub-models. A block kind without an element entry ends the program.
bool writemodel(pugi::xml_node elem, MODEL *m, int force);
// The element writemodel writes, named "MODEL", straight into s as a document saves it unindented
// and without declaration, when the model is written by reference alone (built-in and library
// references, nested ones included): true. False, s to be discarded, when some part is written in
// full, which only a document writes.
bool textomodelo(MODEL *m, int force, std::string &s);

// Entries of the element table (iomodeltags.h) read here: parameters, nested models, sub-models
// and ports (already made by the port pass, so they read nothing more).
void leparm(pugi::xml_node elem, MODEL *m);
void lemodel(pugi::xml_node elem, MODEL *m);
void lesmodel(pugi::xml_node elem, MODEL *m);
void leporta(pugi::xml_node elem, MODEL *m);

#endif
