/*
 * Building a concrete device runs its family's constructor first, then fixes the type text; a
 * switch also takes its initial position. The line does more: it finds its substations through the
 * graphs of its end nodes and leaves parents, canvases and mutual couplings to servsee(). A
 * transformer reports changes of its voltages, and a switch's internal element unhooks itself when
 * destroyed.
 */
#include "see/nvdevcs.h"

#include "see/servsee.h"
#include "utils/global.h"

// Runs inside the concrete constructors and uses the state unchecked, so LOGICO's constructor must
// have installed it by then.
static void status(LOGICO *sw, int st)
{
  if (st == 1)
    sw->state()->fecha(0, 0);
  else if (st == 0)
    sw->state()->abre(0, 0);
}

// The type text is the class name itself, so renaming a class changes which models fit it. The
// parameter must not be called status, or it would hide the function called here.
#define LOGICO_CONCRETO(CLS)                                                                                 \
  CLS::CLS(const char *nome, int cir, int st, int model) : LOGICO(nome, cir, model)                          \
  {                                                                                                          \
    settype(#CLS);                                                                                           \
    status(this, st);                                                                                        \
  }
LOGICO_CONCRETO(DISJNT)
LOGICO_CONCRETO(SECCND)
LOGICO_CONCRETO(FUSIVEL)
LOGICO_CONCRETO(DISP_LOG)

#define SHUNT_CONCRETO(CLS)                                                                                  \
  CLS::CLS(const char *nome, int cir, int model) : SHUNT(nome, cir, model)                                   \
  {                                                                                                          \
    settype(#CLS);                                                                                           \
  }
SHUNT_CONCRETO(GERADOR)
SHUNT_CONCRETO(CARGA)
SHUNT_CONCRETO(REATOR)
SHUNT_CONCRETO(CAPACTR)
SHUNT_CONCRETO(MOTOR)
SHUNT_CONCRETO(DISP_SHT)
SHUNT_CONCRETO(CC_SHT)

TRANSFgnd::TRANSFgnd(const char *nome, int cir) : SHUNT(nome, cir, MOD_PHASES)
{
  settype("TRANSFgnd");
}

// ---- Series devices -------------------------------------------------------------------------------

LT::LT(const char *nome, int cir, int model) : SERIE(nome, cir, model)
{
  settype("LT");
}

LT::~LT()
{
  // Takes entry 1 each time instead of walking an index, because deleting a coupling can shorten
  // the list under the loop.
  while (mutuas.n > 0) {
    MUTUA *m = mutuas[1];
    servsee()->apagamutua(m);
    // Without a coupling unit to take it out, the entry goes here so the loop ends.
    if (mutuas.n > 0 && mutuas[1] == m)
      mutuas.removepos(1);
  }
}

static CONTAINER *subest(NO *no)
{
  return no && no->grafo() ? no->grafo()->container() : nullptr;
}

CONTAINER *LT::subest01() const
{
  return subest(no01());
}
CONTAINER *LT::subest02() const
{
  return subest(no02());
}
CONTAINER *LT::area01() const
{
  CONTAINER *s = subest01();
  return s ? servsee()->parent(s) : nullptr;
}
CONTAINER *LT::area02() const
{
  CONTAINER *s = subest02();
  return s ? servsee()->parent(s) : nullptr;
}

bool LT::ligasubest(CONTAINER *s1, CONTAINER *s2) const
{
  CONTAINER *a = subest01(), *b = subest02();
  // The direction of the line does not matter: for a line from A to B, (A, B) and (B, A) hold and
  // (A, C) fails. With s2 null, one end in s1 is enough.
  if (s1 && s2)
    return (a == s1 && b == s2) || (a == s2 && b == s1);
  return a == s1 || b == s1;
}

bool LT::ligapontos(CONTAINER *s1, int id1, CONTAINER *s2, int id2, int cir) const
{
  if (!ligasubest(s1, s2) || !no01() || !no02() || id1 == 0 || id2 == 0)
    return false;
  return liga(id1, id2, cir);
}

PICT *LT::addpict(PICT *p, CONTAINER *c)
{
  if (!p)
    return nullptr;
  if (c == container())
    return setpict(p);
  return addpictextra(p, c ? servsee()->canvas(c) : nullptr);
}

STATEmut *LT::stmutua(int k) const
{
  return servsee()->stmutua(mutuas[k]);
}

TRANSF::TRANSF(const char *nome, int cir, double v1, double v2, int model)
    : SERIE(nome, cir, model), v1_(v1), v2_(v2)
{
  settype("TRANSF");
}

void TRANSF::settensao01(double v)
{
  // Reported before the assignment, so the hook still reads the old voltage. The cast picks the
  // DEVICE part of the object before the pointer loses its type.
  if (notificaalteracao && v != v1_)
    notificaalteracao(0, "DEVICE", static_cast<DEVICE *>(this),
                      "ALTERADO TENSAO DE OPERACAO DE TRANSFORMADOR");
  v1_ = v;
}

void TRANSF::settensao02(double v)
{
  if (notificaalteracao && v != v2_)
    notificaalteracao(0, "DEVICE", static_cast<DEVICE *>(this),
                      "ALTERADO TENSAO DE OPERACAO DE TRANSFORMADOR");
  v2_ = v;
}

OLTC::OLTC(const char *nome, int cir, double v1, double v2, int model)
    : SERIE(nome, cir, model), v1_(v1), v2_(v2)
{
  settype("OLTC");
}

DISP_SER::DISP_SER(const char *nome, int cir, int model) : SERIE(nome, cir, model)
{
  settype("DISP_SER");
}

CHAVE3ph::CHAVE3ph(const char *nome, int cir) : SERIE(nome, cir, MOD_PHASES)
{
  settype("CHAVE3ph");
}

CHAVE3ph::~CHAVE3ph()
{
  // The switch would otherwise keep a pointer to a destroyed element.
  if (chave_)
    chave_->interno_ = nullptr;
}
