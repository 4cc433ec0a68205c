// Per-island load flow: prepares the starting state of the general load flow on one island.
//
// It classifies the island's buses from the static models of their generators (reference for a
// "V0" model, PV for a PV model whose reactive limits differ, PQ otherwise), writes set-point or
// flat voltages, estimates angles by a DC power flow, improves voltages by a fixed number of fast
// decoupled iterations, and gives every reference and PV generator the power that closes its
// bus's balance. There is no convergence loop and the status stays 3.
//
// All quantities are per unit (unit code 1000), angles in radians. Positions are the buses'
// sequence numbers in the analysis (1..maxbarra()). Powers follow the devices' convention: a
// one-terminal device's power is what it draws, so a generator's is negative.
//
// DC and fast decoupled matrices: B' row i of a PV or PQ bus sums b_k = 1/Im(1/y_k) over its
// series devices (y_k the positive-sequence transfer admittance from terminal 1; 1e-6 when y_k
// or its imaginary part is zero) with -b_k towards PV and PQ neighbours; a reference row is a
// pinned 1e10 diagonal. B'' row i of a PQ bus is -Im Y(i, i) with -Im Y(i, f) towards PQ
// neighbours (Y the positive-sequence admittance matrix, parallel devices already summed); PV and
// reference rows are pinned. Every distinct neighbouring bus is reached.
#ifndef APPS_LFLOW_H
#define APPS_LFLOW_H

#include "apps/apps.h"

#include <unordered_set>
#include <vector>

class OLTC;
class NO;
class rMatriz;

class LFLOWstd : public APPS
{
public:
  // Bus types.
  enum { REF = 0, PV = 1, PQ = 2 };

  // The island (taken only when it has generation) in the given ordering (APPS::ordena); the
  // buses are classified and hold their set-point voltages, the island is at 1.0 pu frequency.
  LFLOWstd(ILHA *ilha, int ordem);
  ~LFLOWstd() override;

  virtual void classifica();
  virtual void refalterada() {}
  virtual double anguloref() { return 0.0; }
  virtual int contagem() { return contagem_; }
  // Flags: 1 tolerance, 2 maximum iterations (truncated), 8 second tolerance, 4 factor.
  virtual void setparam(int flags, double valor);
  // The first of 1, 2, 8, 4 present; 0.0 for none.
  virtual double getparam(int flags);
  // 1 set-point voltages, 2 flat start, 4 DC flow, 8 one fast decoupled iteration (flags 7); then
  // the option words: 0x100 / 0x200 limits, 0x40 / 0x80 taps (the "on" bit wins).
  virtual void executa(int flags);
  virtual int opcoes();
  virtual int setref(NO *no);
  virtual int setrefbarra(BARRA *b);
  virtual BARRA *barraref() { return ref_; }
  virtual void tensaoinicial();
  virtual void partidaplana();
  virtual void fluxodc();
  // Kept for callers of a Gauss-Seidel pass; changes nothing.
  virtual void gaussseidel();
  // a iterations; flags 1 angle corrections, 2 magnitude corrections, 4 step control.
  virtual void desacoplado(unsigned a, int flags);
  // As executa without the option words; bit 8 runs desacoplado (1, dflags or 7).
  virtual void executa2(int flags, int dflags);
  virtual void atualizageradores();
  // Rebuilds the analysis and re-classifies when islands and models allow it; always 0.
  virtual int refaz();
  virtual int status() { return status_; }
  // Type of the bus at the position; -1 outside 1..maxbarra().
  virtual int tipobarra(int pos);
  virtual double residuomax();
  virtual int barraresiduomax() { return posresmax_; }
  virtual double residuoquad();
  virtual int posicao() { return posicao_; }
  // Sum of the powers of the bus's devices (zero at a solution); 0 outside 1..maxbarra().
  virtual complex balancobarra(int pos);
  virtual complex perdas();
  virtual complex acumulado() { return acumulado_; }

  int maxoltc() const { return oltcs_.n; }
  OLTC *oltc(int i) const { return oltcs_[i]; }

protected:
  void montabp(rMatriz &B);
  void montabpp(rMatriz &B);
  // Position of a bus of this analysis, 0 for any other.
  int pos(const BARRA *b) const;

private:
  int oplim_ = 0x200;
  int optap_ = 0x80;
  int oprele_ = 0x1000;
  double tol_ = 0.01;
  int maxit_ = 20;
  double tol2_ = 0.01;
  double fator_ = 0.5;
  double resmax_ = 0.0;
  int posresmax_ = 0;
  int posicao_ = 0;
  int contagem_ = 0;
  int status_ = 3;
  BARRA *ref_ = nullptr;
  complex acumulado_ = 0.0;
  std::vector<int> tipos_; // by position; entry 0 unused
  List<OLTC *> oltcs_;
  std::unordered_set<const OLTC *> temoltc_;
};

#endif
