// Groups of blocks and control models.
//
// A group is a block whose inside is a network of blocks, parameters and sub-groups, seen from
// outside through named inputs and outputs that ports connect inside. Every group is created as a
// model; the outermost model of a device holds the device's output block and every network input
// block of the model and of its nested models, and solves its unknowns and references by Newton
// iteration at initialisation.
//
// Wiring by name uses a per-group index from names to the inputs and outputs of the group's
// direct blocks and sub-groups, kept up to date as variables are created, renamed and deleted, so
// assembling a model costs time linear in its connections.
#ifndef SEE_MODELS_MODELS_H
#define SEE_MODELS_MODELS_H

#include "see/models/blcs.h"
#include "utils/numeric/denso.h"

#include <cstdint>
#include <memory>
#include <string>

class BLCOUT;
class BLCINP;
class DEVICE;
class CANVAS;
class CONTAINER;
class GRPINP;
class GRPOUT;

// Whether the block is a group (a dynamic_cast, answered once per dynamic class).
bool ehgrupo(const BLC *b);

class GRP : public BLC
{
  // First, in the room after BLC's fields.
  bool demolindo_ = false;
  bool exprsemconta_ = false; // the count of parameters with an expression cannot be trusted

public:
  GRP(const char *nome, GRP *pai);
  ~GRP() override;
  const char *classe() const override { return "GRP"; }

  int maxparm() override { return parms.n(); }
  void inic() override {}
  void calc(VAROUT *out) override;
  double res(VAROUT *out) override;
  double dp(dP *linha, VAROUT *out) override;

  virtual PARM *parm(int i);
  virtual BLC *blc(int i);
  virtual GRP *grp(int i);
  virtual PARM *parm(const char *nome);
  virtual BLC *blc(const char *nome);
  virtual GRP *grp(const char *nome);
  virtual int maxgrp() { return grps.n(); }
  virtual int maxblc() { return blcs.n(); }
  virtual PARM *findparm(const char *nome);
  virtual REF *findref(const char *nome);
  virtual BLC *findblc(const char *nome);
  virtual VARINP *findinp(const char *nome);
  virtual VAROUT *findout(const char *nome);
  virtual double valor(const char *nome);
  // The variable, parameter or block output valor(nome) reads (null: a port or nothing), for
  // callers that read the same name again and again.
  VAROUT *fontevalor(const char *nome);
  virtual VARMDL *setvalor(const char *nome, double valor, const char *unid);
  // Sets a stored value by name as a case file gives it (a plain number): a parameter of that
  // name through setvalor, else a model variable; false when there is neither. A model that holds
  // its values without their objects takes them in place, without making its structure.
  virtual bool carregavalor(const char *nome, double valor);

  // Null when there is no tag.
  const char *tag() const { return extra_ && extra_->tag ? extra_->tag->c_str() : nullptr; }
  const char *settag(const char *texto);

  VARINP *addgrpinp(const char *nome);
  VAROUT *addgrpout(const char *nome);
  int delgrpinp(const char *nome);
  int delgrpout(const char *nome);
  GRPINP *grpinp(const char *nome);
  GRPOUT *grpout(const char *nome);
  int ngrpinp() const { return extra_ ? extra_->pinps.n() : 0; }
  int ngrpout() const { return extra_ ? extra_->pouts.n() : 0; }
  GRPINP *grpinp(int i) { return portasgrp().pinps[i]; }
  GRPOUT *grpout(int i) { return portasgrp().pouts[i]; }

  virtual PARM *addparm(PARM *p, int liga);
  bool delparm(PARM *p);
  virtual BLC *addblc(BLC *b, int liga);
  virtual bool delblc(BLC *b);

  VARMDL *addvar(VARMDL *var, int ordem);
  void delvar(VARMDL *var);
  void ordenavars();
  VARMDL *var(const char *nome);
  VARMDL *var(int i) { return vars[i]; }
  int nvars() const { return vars.n(); }
  void setvar(int i, double valor);
  VARMDL *setvar(const char *nome, double valor);
  int posvar(const VARMDL *var, int flag);

  // Made at the first request (the drawing view installed): most groups are never drawn.
  CANVAS *canvas();

  // Kept by the blocks as they create, rename and delete variables (name index for wiring).
  void indexa(VARS *v);
  void desindexa(VARS *v);

  // Gives back the spare capacity of the lists of this group and everything inside it (its
  // blocks' inputs and outputs, the outputs' readers, the name index): for a model that is
  // complete and will mostly be read from now on. Nothing read or found changes.
  void ajusta();

protected:
  ListaCurta<PARM *> parms;
  ListaCurta<GRP *> grps;
  ListaCurta<BLC *> blcs;
  ListaCurta<VARMDL *> vars;

private:
  friend class VARS;
  friend class BLC;
  friend class PARM;
  friend class MODEL;

  // Name index for wiring: which list a variable belongs to.
  enum { IX_BINP, IX_BOUT, IX_GINP, IX_GOUT, IX_PARM, IX_N };
  struct Indice;
  static int ladoindice(const VARS *v);
  static int ladoindice(const VARS *v, bool grupo);
  void poenoindice(VARS *v, int lado);
  void tiradoindice(VARS *v, int lado);
  void indexablc(BLC *b);
  void desindexablc(BLC *b);
  static void mudadono(BLC *b, GRP *novo);
  // Candidates of a name on one side, in the order of the lists (blocks, then variables).
  const std::vector<VARS *> &candidatos(int lado, const char *nome);
  // The first of them (null when none), without copying the list.
  VARS *primeiro(int lado, const char *nome);

  // What few groups have, made with the first of it: the ports, the drawing canvas, the tag and
  // a model's port and message blocks. A model of a line or a load has none of them.
  struct PORTAS {
    ListaCurta<GRPINP *> pinps;
    ListaCurta<GRPOUT *> pouts;
    CANVAS *canvas = nullptr;
    const std::string *tag = nullptr; // held once; null when there is no tag
    ListaCurta<BLC *> portasmdl; // MODEL::portas
    ListaCurta<BLC *> msgs;      // MODEL::msgs
  };
  PORTAS &portasgrp();
  static const ListaCurta<GRPOUT *> &semportas();
  static const ListaCurta<BLC *> &semblocos();

  std::unique_ptr<PORTAS> extra_;
  std::unique_ptr<Indice> ix_;
  int seqblc_ = 0;
  // Parameters of this group with an expression: only they can depend on another parameter, so
  // propagation skips the parameters of a group without any.
  int nexprparm_ = 0;
  bool exprparms() const { return exprsemconta_ || nexprparm_ > 0; }
};

// Input port: seen from inside the group as an output fed by the outside input of its name.
class GRPINP : public VAROUT
{
public:
  GRP *grp;
  VARINP *fora; // the group's outside input

  GRPINP(const char *nome, GRP *grupo, VARINP *fora);
  const char *classe() const override { return "GRPINP"; }
  const char *setname(const char *texto) override;
  double val() override;
  double calc(int stamp) override;
  double dp(dP *linha) override;
  double res() override { return 0.0; }
};

// Output port: seen from inside as an input; its source defines the group's output of its name.
class GRPOUT : public VARINP
{
public:
  GRP *grp;
  VAROUT *fora; // the group's outside output

  GRPOUT(const char *nome, GRP *grupo, VAROUT *fora);
  const char *classe() const override { return "GRPOUT"; }
  const char *setname(const char *texto) override;
};

class MODEL : public GRP
{
protected:
  // The two first, in the room after GRP's fields.
  int status_ = 3;

public:
  int indbase = 0; // unknowns before this model's own (written by the linearisation)
  BLCOUT *saida = nullptr;       // output block of the outermost model
  ListaCurta<BLCINP *> entradas; // network input blocks of the model and its nested models

  // Model-port blocks of this model; message blocks reported to it (kept with the ports: most
  // models have neither).
  const ListaCurta<BLC *> &portas() const { return extra_ ? extra_->portasmdl : semblocos(); }
  const ListaCurta<BLC *> &msgs() const { return extra_ ? extra_->msgs : semblocos(); }

  MODEL(const char *nome, GRP *pai);
  ~MODEL() override;
  const char *classe() const override { return "MODEL"; }

  void salva() override;
  void restaura() override;

  virtual int model3ph();
  virtual void atualiza(int stamp, int flag);
  virtual double dpinj(List<dP *> &linhas, int terminal, int filtro);
  virtual void setintegr(int metodo, double passo) override;
  virtual void setmodoz(int on) override;
  virtual int setlimites(int on) override;
  virtual int inicializa();
  virtual int reset();
  virtual int statinic() { return status_; }
  virtual int checaconexoes();
  virtual int incognitas(List<REF *> &refs, List<VARMDL *> &incogs);
  virtual void aplicacini(int recursivo, List<VARMDL *> &incogs);
  virtual void aplicacinipos(int recursivo);
  virtual void atualizaportas();

  // "USERS" (case), "LIBRY" (model library), "BUILT" (built-in); at most 11 characters.
  const char *lib() const { return lib_->c_str(); }
  const char *setlib(const char *texto);

  BLC *addblc(BLC *b, int liga) override;
  bool delblc(BLC *b) override;

  DEVICE *device();
  int modo();
  int setmodo(int modo);
  MODEL *topo() { return static_cast<MODEL *>(root()); }

  static void descreve(const MODEL *m, std::string *buff);

  // Unique in the process for the model's lifetime: an analysis that listed a model tells it from a
  // later one built at the same address.
  uint64_t serie() const { return serie_; }

private:
  int incognitas_(List<REF *> &refs, List<VARMDL *> &incogs, bool *casou);
  bool contemblc(const BLC *b) const;
  const std::string *lib_; // held once
  uint64_t serie_;
};

// Number of voltage components of a representation: 1 for the positive sequence (1), 3 for the
// sequences (2) or the phases (3), 0 otherwise.
inline int ncomp(int model3ph) { return model3ph == 1 ? 1 : model3ph == 2 || model3ph == 3 ? 3 : 0; }

void descrevedevice(DEVICE *dev, std::string *buff);
void descrevecontainer(CONTAINER *cont, std::string *buff);

// Model errors: 1 singular Jacobian, 2 no convergence (model description).
[[noreturn]] void erromodelo(int codigo, const MODEL *m);
// Variable errors: 3 unconnected block input, 4 unconnected model output port.
[[noreturn]] void errovar(int codigo, const VARS *var);

#endif
