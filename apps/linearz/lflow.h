// General load flow: network and device models solved together by Newton's method (SLINEAR) in
// load-flow model mode (power injections) and, unless the driver chooses otherwise, polar
// coordinates. It has no bus classification of its own: the starting point comes from per-island
// load flows (LFLOWstd) through four strategies.
//
// Divergence: a largest mismatch above 1e10 at any evaluation, or, from the third counted update
// on, a bus whose positive-sequence voltage exceeds 3 pu. A run that diverges or reaches the
// iteration limit restores every state saved before it and names the bus where it diverged
// (barradivergente, and the message hook). An exception of the linear system or of a model once
// the unknowns have moved is the run running away: it diverged, and the device that ran away is
// named when one did (devicedivergente); at the starting point the exception restores the states
// and reaches the caller.
#ifndef APPS_LINEARZ_LFLOW_H
#define APPS_LINEARZ_LFLOW_H

#include "apps/linearz/slinear.h"

#include <string>

class LFLOWgen : public SLINEAR
{
public:
  enum { CONVERGIU = 0, DIVERGIU = 1, NAOCONVERGIU = 2, NOVO = 3 };

  LFLOWgen(SEE *see, int ordem);
  LFLOWgen(ILHA *ilha, int ordem);
  ~LFLOWgen() override;

  // Bits: 1 tolerance, 2 maximum iterations (truncated), 4 tap-release threshold, 8 "Vc" of the
  // constant-power and ZIP load models.
  void setparam(int flags, double valor);
  // The options of LINEARZ::setoption (with the OLTC integrator rule for the tap bits), then the
  // start strategies: 1 CBASE, 2 FLATS, 4 LFWDC, 8 SMART, in this order.
  void setoption(int flags);
  // The whole Newton solution; the status. A device without a model, or a failure at the starting
  // point, raises EXCEPTION with the states as they were.
  int resolve();
  double residuo(int iteracao) override;
  void corrige(double fator) override;
  void atualiza(int reusa) override;
  // LINEARZ's assembly, which atualiza's factorisation relies on (montafatora's vistas).
  rMatriz *jacobiano() final { return LINEARZ::jacobiano(); }

  void iniciacbase();
  void iniciaflats();
  void inicialfwdc();
  void iniciasmart();

  double tolerancia() const { return tol_; }
  int maxiteracoes() const { return maxit_; }
  double limitetap() const { return limtap_; }
  int status() const { return status_; }
  int reconstruiu() const { return refaz_; }
  int tapsuspenso() const { return suspenso_; }
  double residuoinicial() const { return resinicial_; }
  // The bus where the run diverged: over 3 pu, or the largest mismatch beyond 1e10 (the bus of the
  // model's device for a model equation); null while the run has not diverged.
  BARRA *barradivergente() const { return divergente_; }
  // The device that ran away (a tap through zero, an unknown no longer finite), when one did.
  DEVICE *devicedivergente() const { return devicedivergente_; }
  // The failure that ended a run once its unknowns had moved; empty otherwise.
  const std::string &causadivergencia() const { return causa_; }

protected:
  // LINEARZ's, then the OLTC models' limited integrators by their tap rule.
  void reaplicaajustes() override;

private:
  void construcao();
  // The OLTC models' limited integrators stepping when neither tap control nor tap limits act.
  void modoztap();
  // Writes the tap option (setoption) unless, within one held run, it is the one this analysis
  // wrote last and nobody wrote settings since: the models then hold it as written.
  void escrevetap(int flags);
  // Runs a strategy's per-island operations (bits of LFLOWstd: 1 set points, 2 flat, 4 DC, 8 one
  // fast decoupled iteration, 16 generator update) on every analysed island.
  void estrategia(int ops);
  void diverge(BARRA *b);
  void localizafuga();

  double tol_ = 0.01;
  int maxit_ = 20;
  double limtap_ = 0.5;
  int status_ = NOVO;
  int refaz_ = 0;
  int suspenso_ = 1;
  unsigned long tapgeracao_ = 0, tapversao_ = 0; // escrevetap's last write
  BARRA *divergente_ = nullptr;
  DEVICE *devicedivergente_ = nullptr;
  std::string causa_;
};

#endif
