// Attribute data: the named values every device, graph node and container carries, and the stored
// model definitions of a device (one per study tag, each a complete MODEL element in a private XML
// document).
//
// A DATA owns everything in its three lists (plain values, child sets, stored definitions); a
// value that belongs to a DATA is deleted only through it, or by its own destructor, which first
// takes it out of its DATA. Every change is offered to notificaalteracao with the kind "VALUE".
//
// Activating a stored definition (DATA::ativa) builds the model first and installs it through
// DEVICE::setmodel; the flags move only once the device took the model, so a definition that
// cannot be read or a model the device refuses leaves the device and the flags as they were.
#ifndef SEE_DATA_DATA_H
#define SEE_DATA_DATA_H

#include "utils/list.h"
#include "utils/verifica.h"

#include <cstddef>
#include <memory>
#include <pugixml.hpp>
#include <string>

class DATA;
class DEVICE;
class NO;
class CONTAINER;
class MODEL;

class VALUE
{
public:
  // Which list of a DATA a value goes to.
  enum Classe { OUTRA, INT, REAL, STRING, DATE, XML, CONJUNTO };

  // Sets the owner and a copy of the name; does not list the value in the owner.
  VALUE(const char *nome, DATA *dono);
  VALUE(const VALUE &) = delete;
  VALUE &operator=(const VALUE &) = delete;
  virtual ~VALUE();

  const char *name() const { return nome_->c_str(); }
  const char *setname(const char *texto);
  DATA *owner() const { return owner_; }
  Classe classe() const { return static_cast<Classe>(classe_); }

protected:
  VALUE(const char *nome, DATA *dono, Classe c);
  // Copy of name only, no owner.
  VALUE(const VALUE &fonte, Classe c);

private:
  friend class DATA;
  DATA *owner_;
  // Names, units, identifiers and tags repeat from device to device: each is held once per
  // process (textounico) and the value keeps a pointer.
  const std::string *nome_;
  bool temnome_;
  // One byte each: the derived classes keep their own flags in the bytes after them.
  unsigned char classe_;
};

class VLINT : public VALUE
{
public:
  VLINT(const char *nome, DATA *dono);
  VLINT(const VLINT &fonte);
  int valor() const { return valor_; }
  int setvalor(int v);
  const char *unidade() const { return unid_->c_str(); }
  const char *setunidade(const char *texto);

private:
  int valor_ = 0;
  const std::string *unid_;
};

class VLREAL : public VALUE
{
public:
  VLREAL(const char *nome, DATA *dono);
  VLREAL(const VLREAL &fonte);
  double valor() const { return valor_; }
  double setvalor(double v);
  const char *unidade() const { return unid_->c_str(); }
  const char *setunidade(const char *texto);

private:
  double valor_ = 0.0;
  const std::string *unid_;
};

class VLSTRING : public VALUE
{
public:
  VLSTRING(const char *nome, DATA *dono);
  VLSTRING(const VLSTRING &fonte);
  // Null until a text is set.
  const char *valor() const { return temvalor_ ? valor_.c_str() : nullptr; }
  const char *setvalor(const char *texto);

private:
  std::string valor_;
  bool temvalor_ = false;
};

class VLDATE : public VALUE
{
public:
  VLDATE(const char *nome, DATA *dono);
  VLDATE(const VLDATE &fonte);
  double valor() const { return valor_; }
  double setvalor(double v);

private:
  double valor_ = 0.0;
};

// One stored model definition.
class VLXML : public VALUE
{
public:
  VLXML(const char *nome, DATA *dono);
  // The stored model is rewritten through readmodel and writemodel.
  VLXML(const VLXML &fonte);

  const char *id() const;
  const char *setid(const char *texto);
  const char *tag() const;
  const char *settag(const char *texto);
  int ativo() const { return ativo_; }
  int padrao() const { return default_; }
  // At most one definition of a DATA has each flag; the value must belong to a DATA.
  void setativo(int flag);
  void setdefault(int flag);

  // Stores the model (which the caller keeps); nothing for null. Returns the model.
  MODEL *setmodel(MODEL *m, int flag);
  // The same under that id and tag, set with it at once (a new id reported as setid reports it).
  MODEL *setmodel(MODEL *m, int flag, const char *id, const char *tag);
  // A new model read from the stored element, owned by the caller; null when none is stored.
  MODEL *model() const;

  // The stored element parsed into d (the caller's, emptied first); null when none is stored.
  pugi::xml_node elemento(pugi::xml_document &d) const;
  // The stored element as unindented text, empty when none is stored. The element is kept as
  // text: a document of its own per definition would hold a whole allocation page per device.
  const std::string &texto() const;

  ~VLXML() override;

  // From slots of their size (utils/lotes.h).
  static void *operator new(std::size_t n);
  static void operator delete(void *p, std::size_t n);

  // The id, tag and stored text of a definition, shared by the definitions holding the same three
  // (the default dynamic definition of every load, units of the same data): immutable, freed with
  // its last holder (see data.cpp).
  struct TEXTO;

private:
  // The record of these three, taking the text.
  void registra(const std::string *id, const std::string *tag, std::string &&s);
  void settexto(TEXTO *t);

  // The flags first: they fit in the bytes VALUE leaves after its own (40 bytes in all).
  unsigned char ativo_ = 0;
  unsigned char default_ = 0;
  // Null: no id, tag or text.
  TEXTO *texto_ = nullptr;
};

class DATA : public VALUE
{
public:
  DATA(const char *nome, DEVICE *dev, DATA *dono = nullptr);
  DATA(const char *nome, NO *no, DATA *dono = nullptr);
  DATA(const char *nome, CONTAINER *cont, DATA *dono = nullptr);
  DATA(const DATA &fonte, DATA *dono);
  ~DATA() override;

  // From slots of their size (utils/lotes.h).
  static void *operator new(std::size_t n);
  static void operator delete(void *p, std::size_t n);

  const char *type() const { return dono_ == 'D' ? "DEVICE" : dono_ == 'N' ? "NO" : "CONTAINER"; }
  DEVICE *device() const { return dono_ == 'D' ? static_cast<DEVICE *>(objeto_) : nullptr; }
  NO *no() const { return dono_ == 'N' ? static_cast<NO *>(objeto_) : nullptr; }
  CONTAINER *container() const { return dono_ == 'C' ? static_cast<CONTAINER *>(objeto_) : nullptr; }
  // Room for n more stored definitions, so that a list filled at once holds no spare slots.
  void reservaxml(int n);

  // Puts the value in the list of its class and becomes its owner; null (nothing added) for a
  // value of any other class.
  VALUE *add(VALUE *v);
  // Removes the value from its list and deletes it; a value not listed here is left alone.
  bool del(VALUE *v);
  // Appends copies of the source's plain values, stored definitions and child sets.
  void copia(const DATA &fonte);

  // 1 a definition with the tag applied, 2 the default definition applied, 0 nothing done.
  int ativa(const char *tag);
  int desativa();
  // A new model from the first definition with that tag, owned by the caller; null when none.
  MODEL *model(const char *tag) const;

  int maxvalor() const { return fora_ ? parte_->valores.n : 0; }
  VALUE *valor(int i) const
  {
    VERIFICA(fora_);
    return parte_->valores[i];
  }
  int maxdata() const { return fora_ ? parte_->filhos.n : 0; }
  DATA *data(int i) const
  {
    VERIFICA(fora_);
    return static_cast<DATA *>(parte_->filhos[i]);
  }
  int maxxml() const { return (int)nxml_; }
  VLXML *xml(int i) const
  {
    VERIFICA(1 <= i && i <= maxxml());
    return static_cast<VLXML *>(defs()[i - 1]);
  }
  // First plain value of that name; null when none.
  VALUE *busca(const char *nome) const;

private:
  friend class VALUE;
  friend class VLXML;
  // Takes a value out of its list with the removal report; false when it is not listed.
  bool tira(VALUE *v);
  // The list of that class; the plain values' and child sets' are made when cria asks.
  List<VALUE *> *lista(VALUE::Classe c, bool cria);
  void marcaativo(VLXML *def);

  // What the data belongs to, of the kind its type names: 'D' DEVICE, 'N' NO, 'C' CONTAINER.
  char dono_;
  // Plain values, child sets and stored definitions past two go to a part of its own (FORA),
  // made with the first of them, which then holds every definition; until then the definitions
  // lie in place: a device's data, holding its static and dynamic definitions alone, takes one
  // slot of 56 bytes. The flag and the count fit in the bytes VALUE leaves after its own.
  bool fora_ = false;
  unsigned nxml_ = 0;
  void *objeto_;
  struct FORA {
    List<VALUE *> valores; // VLINT, VLREAL, VLSTRING, VLDATE
    List<VALUE *> filhos;  // DATA
    std::unique_ptr<VALUE *[]> defs;
    unsigned cap = 0;
  };
  union {
    VALUE *um_[2] = {nullptr, nullptr};
    FORA *parte_;
  };
  VALUE *const *defs() const { return fora_ ? parte_->defs.get() : um_; }
  VALUE **defs() { return fora_ ? parte_->defs.get() : um_; }
  // The part of its own, made at the first call (the definitions in place moved there).
  FORA &fora();
  void addxml(VALUE *v);
  bool tiraxml(VALUE *v);
  // Room for cap definitions in all (never less than held).
  void realocaxml(unsigned cap);
};

// Writes the model (kept by the caller; nothing for null) into the device's stored definitions
// under the tag: every definition with that tag takes the model's name as its name and id and the
// model's contents; when there is none, a new one named after the model is added with the tag,
// and its default flag is set from `padrao`.
void guardamodelo(DEVICE *dev, MODEL *m, const char *tag, int padrao);

#endif
