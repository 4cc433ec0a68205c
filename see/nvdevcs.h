// The concrete network devices: switching devices over LOGICO, series devices over SERIE and
// one-terminal devices over SHUNT. Each fixes its type text, which ties it to its models ("LT" to
// "LT3ph#pi:seq", "GERADOR" to "GERADOR#Mdl:PV"), and adds at most a few fields; what a device
// does in a study lives in its model.
#ifndef SEE_NVDEVCS_H
#define SEE_NVDEVCS_H

#include "see/nvdevc.h"

class MUTUA;

// Switching devices. Initial status 1 closes every phase, 0 opens every phase; any other value
// leaves the state as created (closed).
class DISJNT : public LOGICO
{
public:
  DISJNT(const char *nome, int cir, int status, int model);
};
class SECCND : public LOGICO
{
public:
  SECCND(const char *nome, int cir, int status, int model);
};
class FUSIVEL : public LOGICO
{
public:
  FUSIVEL(const char *nome, int cir, int status, int model);
};
class DISP_LOG : public LOGICO
{
public:
  DISP_LOG(const char *nome, int cir, int status, int model);
};

// Transmission line. Its ends lie in the graphs of two substations (GRAFO::conectalt); it is
// listed by the area that holds it (DEVICE::container).
class LT : public SERIE
{
public:
  List<MUTUA *> mutuas; // kept by the couplings themselves

  LT(const char *nome, int cir, int model);
  ~LT() override;

  // The container of the graph at terminal 1 or 2 (the substation); null while not connected.
  CONTAINER *subest01() const;
  CONTAINER *subest02() const;
  // The parent (area) of that substation.
  CONTAINER *area01() const;
  CONTAINER *area02() const;
  bool ligasubest(CONTAINER *s1, CONTAINER *s2) const;
  bool ligapontos(CONTAINER *s1, int id1, CONTAINER *s2, int id2, int cir) const;
  PICT *addpict(PICT *p, CONTAINER *c);

  int maxmutuas() const override { return mutuas.n; }
  STATEmut *stmutua(int k) const override;
};

class TRANSF : public SERIE
{
public:
  TRANSF(const char *nome, int cir, double v1, double v2, int model);
  double tensao01() const { return v1_; }
  double tensao02() const { return v2_; }
  void settensao01(double v);
  void settensao02(double v);

private:
  double v1_, v2_;
};

class OLTC : public SERIE
{
public:
  OLTC(const char *nome, int cir, double v1, double v2, int model);
  double tensao01() const { return v1_; }
  double tensao02() const { return v2_; }

private:
  double v1_, v2_;
};

class DISP_SER : public SERIE
{
public:
  DISP_SER(const char *nome, int cir, int model);
};

// Internal three-phase element of a switch (LOGICO::setinterno); always three-phase.
class CHAVE3ph : public SERIE
{
public:
  CHAVE3ph(const char *nome, int cir);
  ~CHAVE3ph() override;
  // The switch whose element this is; null once it let the element go.
  LOGICO *chave() const { return chave_; }

private:
  friend class LOGICO;
  LOGICO *chave_ = nullptr;
};

class GERADOR : public SHUNT
{
public:
  GERADOR(const char *nome, int cir, int model);
};
class CARGA : public SHUNT
{
public:
  CARGA(const char *nome, int cir, int model);
};
class REATOR : public SHUNT
{
public:
  REATOR(const char *nome, int cir, int model);
};
class CAPACTR : public SHUNT
{
public:
  CAPACTR(const char *nome, int cir, int model);
};
class MOTOR : public SHUNT
{
public:
  MOTOR(const char *nome, int cir, int model);
};
// Always three-phase.
class TRANSFgnd : public SHUNT
{
public:
  TRANSFgnd(const char *nome, int cir);
};
class DISP_SHT : public SHUNT
{
public:
  DISP_SHT(const char *nome, int cir, int model);
};
// The shunt that stands for a fault at a bus.
class CC_SHT : public SHUNT
{
public:
  CC_SHT(const char *nome, int cir, int model);
};

#endif
