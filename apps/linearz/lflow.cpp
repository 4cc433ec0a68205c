#include "apps/linearz/lflow.h"

#include "apps/lflow.h"
#include "apps/linearz/paralelo.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace
{
double modulo(const BARRA *b)
{
  return std::abs(complex(b->state()->tensaopos(1000)));
}

// Whether modulo(b) > 3. Away from 3 the squared magnitude answers (its rounding, and the
// magnitude's, lie far inside the margin); near 3, or not finite, the magnitude itself.
bool acima3(const BARRA *b)
{
  const complex V(b->state()->tensaopos(1000));
  const double s = V.real() * V.real() + V.imag() * V.imag();
  if (s < 8.99)
    return false;
  if (s > 9.01)
    return true;
  return std::abs(V) > 3.0;
}
} // namespace

LFLOWgen::LFLOWgen(SEE *see, int ordem) : SLINEAR(see, ordem, 3)
{
  construcao();
  setfreq(1.0, 0);
  ativailhas();
  setthreads(PARALELO::padrao());
}

LFLOWgen::LFLOWgen(ILHA *ilha, int ordem) : SLINEAR(ilha, ordem)
{
  construcao();
}

void LFLOWgen::construcao()
{
  setmodelo(2);
  setcoord(2);
  tol_ = 0.01;
  maxit_ = 20;
  limtap_ = 0.5;
  setoption(0x400);
  setoption(0x40);
  status_ = NOVO;
  refaz_ = 0;
  suspenso_ = 1;
}

LFLOWgen::~LFLOWgen()
{
  podamodelos();
  setoption(0x800);
}

void LFLOWgen::setparam(int flags, double valor)
{
  if (flags & 1)
    tol_ = valor;
  if (flags & 2)
    maxit_ = (int)valor;
  if (flags & 4)
    limtap_ = valor;
  if (flags & 8)
    setvc(valor);
}

void LFLOWgen::setoption(int flags)
{
  LINEARZ::setoption(flags);
  if (flags & 0xC0)
    modoztap();
  if (flags & 1)
    iniciacbase();
  if (flags & 2)
    iniciaflats();
  if (flags & 4)
    inicialfwdc();
  if (flags & 8)
    iniciasmart();
}

void LFLOWgen::modoztap()
{
  // Each tap changer's integrators swap their unknowns' kind in their blocks, nothing else bound.
  const bool valia = isoladosatuais();
  for (MODEL *m : oltcs_)
    m->setmodoz(m->valor("CTAP") == 0.0 && m->valor("LTAP") == 0.0 ? 1 : 0);
  isoladosmantidos(valia);
  ajustou();
}

void LFLOWgen::reaplicaajustes()
{
  SLINEAR::reaplicaajustes();
  if (opcaotap())
    modoztap();
}

// ---- Start strategies ---------------------------------------------------------------------------------

void LFLOWgen::estrategia(int ops)
{
  for (int i = 1; i <= maxilha(); ++i) {
    LFLOWstd lf(ilha(i), 0);
    if (ops & 1)
      lf.tensaoinicial();
    if (ops & 2)
      lf.partidaplana();
    if (ops & 4)
      lf.fluxodc();
    if (ops & 8)
      lf.desacoplado(1, 7);
    if (ops & 16)
      lf.atualizageradores();
    for (int k = 1; k <= lf.maxbarra(); ++k) {
      STATEbar *st = lf.barra(k)->state();
      if (modulo(lf.barra(k)) < 0.6)
        st->settensao(tens(1.0, 0.0));
      if (modulo(lf.barra(k)) > 1.6)
        st->settensao(tens(1.0, 0.0));
    }
  }
  // The per-island load flows numbered the buses island by island.
  retomanumeracao();
  // Initialising the models switched their limits back on: the limit option chosen stays.
  if (int lim = opcaolimites())
    LINEARZ::setoption(lim);
}

void LFLOWgen::iniciacbase()
{
  estrategia(1 | 16);
}

void LFLOWgen::iniciaflats()
{
  estrategia(2);
}

void LFLOWgen::inicialfwdc()
{
  estrategia(2 | 4 | 16);
}

void LFLOWgen::iniciasmart()
{
  estrategia(4 | 8 | 16);
}

// ---- Newton -------------------------------------------------------------------------------------------

void LFLOWgen::diverge(BARRA *b)
{
  if (status_ != DIVERGIU)
    divergente_ = b;
  status_ = DIVERGIU;
}

double LFLOWgen::residuo(int k)
{
  const double r = SLINEAR::residuo(k);
  if (r > 1e10) {
    BARRA *b = barrares;
    if (tiporesiduo == 2 && deviceres) {
      if (auto *s = dynamic_cast<SHUNT *>(deviceres))
        b = s->barra();
      else if (auto *s = dynamic_cast<SERIE *>(deviceres))
        b = s->barra01();
    }
    diverge(b);
  }
  if (comtrace()) {
    std::cout << "ITERACAO: " << iteracao_ << "\n";
    std::cout << "  - Residuo Max.: " << r << "\n";
  }
  return r;
}

void LFLOWgen::corrige(double f)
{
  if (iteracao_ <= 2) {
    SLINEAR::corrige(f);
    return;
  }
  // From the third update on, a bus over 3 pu diverges: checked as the correction moves it.
  auto acima = [](const BARRA *b) { return acima3(b); };
  const Chamada<bool(const BARRA *)> confere(acima);
  if (const int i = corrigeconferindo(f, &confere))
    diverge(barra(i));
}

void LFLOWgen::atualiza(int reusa)
{
  const int tap = opcaotap();
  suspenso_ = resmax_ > limtap_ ? 1 : 0;
  if (suspenso_)
    escrevetap(0x40);
  refaz_ = reusa == 0 ? 1 : 0;
  // An empty diagonal (a unit's equation that does not name its own unknown) gets a small
  // constant. Eliminating it adds -(coupling products)/constant to the bus's diagonal; for a unit
  // regulating its bus those products are positive and so is the bus's own term, so a negative
  // constant adds to it where a positive one could cancel it exactly (a unit behind a stiff
  // reactance at equal voltages).
  if (reusa == 0 || sis_.A.nelem() == 0 || sis_.estado() != 1)
    montafatora(-1e-4, true);
  cronometro.inicia(7);
  sis_.resolve();
  cronometro.para(7);
  if (multotimo()) {
    ultimofator_ = fatorpasso();
    corrige(ultimofator_);
  } else {
    corrige(1.0);
  }
  escrevetap(tap);
}

void LFLOWgen::escrevetap(int flags)
{
  const unsigned long g = geracaofixas();
  if (g != 0 && g == tapgeracao_ && flags == opcaotap() && versaoajustes == tapversao_)
    return;
  setoption(flags);
  tapgeracao_ = geracaofixas();
  tapversao_ = versaoajustes;
}

// After an evaluation that failed: the element that ran away. A model whose unknowns are no longer
// finite, or a transformer whose ratio reached zero, is named with the bus of its first terminal;
// otherwise the bus whose voltage is not finite or lies farthest from 1 pu.
void LFLOWgen::localizafuga()
{
  for (MODEL *m : modelos_) {
    bool fugiu = false;
    for (int i = 1; i <= m->nvars() && !fugiu; ++i)
      fugiu = !std::isfinite(m->var(i)->val());
    if (!fugiu)
      if (VARMDL *t = m->var("tap"))
        fugiu = !(t->val() > 0.0);
    if (!fugiu)
      continue;
    DEVICE *d = m->device();
    BARRA *b = nullptr;
    if (auto *s = dynamic_cast<SHUNT *>(d))
      b = s->barra();
    else if (auto *s = dynamic_cast<SERIE *>(d))
      b = s->barra01();
    diverge(b);
    devicedivergente_ = d;
    return;
  }
  BARRA *pior = nullptr;
  double desvio = -1.0;
  for (int i = 1; i <= maxbarra(); ++i) {
    const double v = modulo(barra(i));
    const double e = std::isfinite(v) ? std::abs(v - 1.0) : HUGE_VAL;
    if (e > desvio) {
      desvio = e;
      pior = barra(i);
    }
  }
  diverge(pior ? pior : barrares);
}

int LFLOWgen::resolve()
{
  // Nothing is numbered then (the devices were named when it failed): said before any pass.
  if (semmodelo())
    throw EXCEPTION("DISPOSITIVO SEM MODELO ASSOCIADO");
  cronometro.inicia(1);
  if (comtrace())
    std::cout << "\n CONVERGENCIA: \n---------------\n";
  // The states saved are those of this analysis's settings, which a failed run restores.
  retomaajustes();
  salvaestado();
  // Nothing edits the lines' parameters during the run: copied once.
  const Segura segura(*this);
  causa_.clear();
  devicedivergente_ = nullptr;
  bool moveu = false;
  try {
    iteracao_ = 0;
    double r = residuo(0);
    resinicial_ = r;
    while (status_ != DIVERGIU && r > tol_) {
      ++iteracao_;
      if (iteracao_ > maxit_)
        break;
      atualiza(0);
      moveu = true;
      r = residuo(0);
    }
    if (status_ != DIVERGIU)
      status_ = (iteracao_ < maxit_ && r <= tol_) ? CONVERGIU : NAOCONVERGIU;
    atualizacargas();
  } catch (const EXCEPTION &e) {
    // Once the unknowns have moved, a failure of the models or of the linear system is the run
    // running away (a tap through zero, a voltage gone to infinity): the run diverged. A failure
    // at the starting point belongs to the case and reaches the caller.
    if (!moveu) {
      restauraestado();
      cronometro.para(1);
      throw;
    }
    causa_ = e.msg();
    localizafuga();
    status_ = DIVERGIU;
  } catch (...) {
    restauraestado();
    cronometro.para(1);
    throw;
  }
  if (status_ != CONVERGIU)
    restauraestado();
  if (status_ == DIVERGIU && notificamsg) {
    std::string t = "FLUXO DE POTENCIA DIVERGENTE NA BARRA";
    if (divergente_) {
      char num[24];
      std::snprintf(num, sizeof num, " %d", divergente_->num());
      t += num;
      if (divergente_->name() && *divergente_->name())
        t += std::string(" ") + divergente_->name();
    }
    if (devicedivergente_ && devicedivergente_->name())
      t += std::string(" (") + devicedivergente_->name() + ")";
    if (!causa_.empty())
      t += ": " + causa_;
    notificamsg(3, "BARRA", divergente_, t.c_str());
  }
  cronometro.para(1);
  return status_;
}
