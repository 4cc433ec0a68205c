// Network input and output blocks as the control models see them.
//
// An output block writes its model's outputs into the electrical state of the device it is
// attached to and linearises the device's injection; an input block reads network quantities
// into network variables. Only the bases live here so far: the concrete blocks (shunt, series,
// coupling, switching, relay and passive outputs; voltage, frequency, current, power, switch and
// external-model inputs) derive from them.
//
// Representations: 1 positive sequence, 2 sequence components, 3 phases (1, 3, 3 components).
// Interface modes: 0 no network effect, 1 current form, 2 power form, 3 switching and relay.
// Injection rows and mismatches come in pairs per component k: 2k-1 imaginary, 2k real part.
#ifndef SEE_MODELS_GRPIO_H
#define SEE_MODELS_GRPIO_H

#include "see/models/blcs.h"
#include "utils/numeric/denso.h"

class DEVICE;
class BARRA;

class BLCOUT : public BLC
{
public:
  int modo_ = 0;           // interface mode
  unsigned int _model = 0; // representation; 0 for switching, relay and passive outputs

  BLCOUT(const char *nome, int maxinp);
  ~BLCOUT() override;
  const char *classe() const override { return "BLCOUT"; }

  void inic() override = 0;
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }

  // Attaches to a device; the key held, 0 when refused.
  virtual int setdevice(DEVICE *dev) = 0;
  virtual void deldevice() = 0;
  virtual DEVICE *device() = 0;
  virtual int modo() { return modo_; }
  // Switches the interface mode; the mode in force.
  virtual int setmodo(int modo) = 0;
  // Terminal-voltage input block of a terminal; null in the base.
  virtual BLCINP *vtrm(int) { return nullptr; }
  // Re-evaluates the inputs' sources with the stamp and rewrites the device state.
  virtual void atualiza(int) {}
  // Adds the injection's derivative rows (1-based, two per component) under the filter bits.
  virtual double injeta(List<dP *> &, int) { return 0.0; }
  // Mismatch, model minus device state, two values per component.
  virtual double residuo(Vet<double> &) { return 0.0; }
  // Terminal of a series or coupling device for the next injeta; others ignore it.
  virtual int setterm(int terminal) { return terminal; }

  int model3ph() const { return (int)_model; }
};

class BLCINP : public BLC
{
public:
  BLCINP(const char *nome, int maxout);
  ~BLCINP() override;
  const char *classe() const override { return "BLCINP"; }

  // A network variable appended under the output limit (null beyond it).
  VAROUT *addout(const char *nome);

  // The node or device read; null when unbound.
  virtual void *fonte() = 0;
  virtual void desliga() = 0;

  // What the derivative rows read of a terminal-voltage input block ("iTENS"): the bus whose
  // voltages its outputs hold (null when unbound, a shared identity for every unbound block),
  // its value form (1 real/imaginary, 2 magnitude/angle), its representation and the
  // representation of its bus's state (its own when unbound).
  virtual const BARRA *barra() { return nullptr; }
  virtual int formav() const { return 1; }
  virtual int model3ph() const { return 0; }
  virtual int model3phbarra() { return model3ph(); }
};

#endif
