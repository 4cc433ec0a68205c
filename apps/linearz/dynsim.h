#ifndef APPS_LINEARZ_DYNSIM_H
#define APPS_LINEARZ_DYNSIM_H

#include "apps/linearz/fastsim/fastsim.h"

// Full time-domain simulation by the simultaneous method: short steps, trapezoidal integration in
// every model, no frequency-reference coupling.
class DYNSIMs : public FASTSIM
{
public:
  DYNSIMs(SEE *see, int ordem);
  // Only puts the models back to continuous form; assembles nothing and never throws.
  ~DYNSIMs() override;

  void setparam(int flags, double valor);
  void setoption(int flags) { FASTSIM::setoption(flags); }
  int reinicia();
  double solucaoinicial(int maxiter) { return FASTSIM::solucaoinicial(maxiter); }
  int passo(EVENTS *eventos, double t) override;
};

#endif
