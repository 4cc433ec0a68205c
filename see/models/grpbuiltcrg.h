// Built-in load and shunt models of one-terminal devices, in positive sequence: constant power
// (down to a voltage below which the load becomes an impedance), constant impedance and
// polynomial (ZIP) loads, the feeder seen as a load, shunt reactors and capacitors.
//
// The data are the power of one unit at a reference voltage and the number of units; powers and
// currents are drawn by the device (consumption positive). Every update re-derives the output
// block's inputs from the terminal voltage, and the injection rows are the derivatives of the
// current (interface mode 1) or power (mode 2) drawn with respect to that voltage's real and
// imaginary parts. Initialisation takes the nominal power from the solved state, so that the model
// draws exactly what the state holds.
//
// Each is made compact (BUILTIN): one per load, thousands in a case.
#ifndef SEE_MODELS_GRPBUILTCRG_H
#define SEE_MODELS_GRPBUILTCRG_H

#include "see/models/grpbuilt.h"

#include <vector>

class BARRA;
class STATEsht;

// What the load and shunt models share: reading the terminal voltage (through the output block's
// terminal-voltage input, made only where its rows are asked for) and the refusal of values that
// would divide by zero.
class BUILTINSHT : public BUILTIN
{
public:
  ~BUILTINSHT() override;

  // "unids" and "Vo" at or below zero are reported and not stored; other values are stored and
  // derived from at once.
  VARMDL *setvalor(const char *nome, double valor, const char *unid) override;
  void setintegr(int, double) override {}
  void setmodoz(int) override {}
  int setlimites(int) override { return 0; }
  // The rows of its injection: derivada at the terminal voltage, into the row's form.
  double injetaterm(dP *linha, int parte, int terminal, int filtro) override;
  // What dpinj adds into the two rows of one-component bus b (rows in form forma), without the
  // rows: per row (the imaginary part's first) the pair of b's voltage, d[2r] and d[2r + 1], each
  // part's derivatives added in turn into the pair as it stands (the caller's +0 for a pair not
  // made yet) unless both are zero, and tem[r] set when added. False, nothing evaluated, when its
  // terms would go otherwise (a block of another class, representation, form or bus).
  bool somadireta(const BARRA *b, int forma, double d[4], bool tem[2]);
  // Derivatives (a, b) of the real (part 1) or imaginary (part 2) part of the current (mode 1) or
  // power (mode 2) drawn, with respect to the real and imaginary parts x, y of the terminal
  // voltage; none in the base. The load flow also calls it directly with the bus voltage.
  void derivada(int parte, double x, double y, double &a, double &b);
  // The power drawn at the terminal voltage x + jy (per unit, consumption positive): what the
  // device state holds after an update at that voltage, without the update. The load flow sums it
  // directly and updates the model once at the end.
  complex potencia(double x, double y);
  // Both on a copy of the data, for an analysis that keeps its loads' data in its own arrays while
  // nothing edits them (a load-flow run): d[0] a constant of the class, then the data values the
  // formulas read, modo the output block's mode.
  static constexpr int NDADOS = 9;
  struct Formulas {
    complex (*potencia)(const double *d, double x, double y);
    void (*derivada)(const double *d, int modo, int parte, double x, double y, double &a, double &b);
    int ndados; // the values of d, d[0] included (at most NDADOS + 1)
  };
  // Fills d[0..ndados - 1] as the data stand; the formulas (null in the base: it draws nothing).
  virtual const Formulas *copiadados(double *d);
  // Whether what it draws is its admittance alone, fixed by its data: its state then answers for
  // any voltage without an update (constant impedance loads, reactors, capacitors).
  virtual bool admitanciafixa() const { return false; }
  // Whether the rows apply: the model drives a one-terminal device.
  bool ativo() { return shunt(); }
  // Whether its terminal voltage is bus b's in b's own representation, without making the
  // terminal-voltage input.
  bool lebarra(const BARRA *b);
  // Appends the addresses potencia (and, with derivadas, derivada) read: the model, its parameter
  // list and its data's values (the derived parameters are read by neither), with derivadas the
  // output block's mode too; for a caller that fetches them ahead.
  void enderecos(std::vector<const void *> &a, bool derivadas = false) const;

protected:
  // The model's n parameters (at most 10, see BUILTIN::compacta) and, per input of the output
  // block (injection, own admittance), the parameter it reads (-1: none).
  BUILTINSHT(const char *nome, int tipo, const Parametro *tabela, int n, const signed char *entradas);
  // Real and imaginary parts of the terminal voltage, refreshed.
  void tensao(double *vre, double *vim);
  // The device's state (null without device) and the total power and positive-sequence voltage
  // magnitude it holds, per unit.
  STATEsht *estado();
  bool potenciaestado(complex *S, double *V);
  // The data's first n values into d[1..n], c into d[0] (copiadados).
  void copia(int n, double c, double *d);
  // Ends an initialisation: derive, status 0.
  int fiminicializa();
  // Whether the model drives a one-terminal device; the rows are filled only then.
  bool shunt();

private:
  double val_[10] = {}; // the values of a compact model
};

class CARGApcte : public BUILTINSHT
{
public:
  CARGApcte();
  const char *classe() const override { return "CARGApcte"; }
  void atualiza(int stamp, int flag) override;
  // Below "Vc" the state's power is referred to "Vc", so the run starts in equilibrium.
  int inicializa() override;
  const Formulas *copiadados(double *d) override;
};

class ALIMTDRpcte : public CARGApcte
{
public:
  ALIMTDRpcte();
  const char *classe() const override { return "ALIMTDRpcte"; }
};

class CARGAzcte : public BUILTINSHT
{
public:
  CARGAzcte();
  const char *classe() const override { return "CARGAzcte"; }
  void atualiza(int stamp, int flag) override;
  int inicializa() override;
  const Formulas *copiadados(double *d) override;
  bool admitanciafixa() const override { return true; }
};

class CARGAzip : public BUILTINSHT
{
public:
  CARGAzip();
  const char *classe() const override { return "CARGAzip"; }
  void atualiza(int stamp, int flag) override;
  int inicializa() override;
  const Formulas *copiadados(double *d) override;
};

// Shunt reactor (absorbs) and capacitor (supplies): a constant susceptance.
class SHTzcte : public BUILTINSHT
{
public:
  void atualiza(int stamp, int flag) override;
  // The magnitude of the state's reactive power: the sign is the model's own.
  int inicializa() override;
  const Formulas *copiadados(double *d) override;
  bool admitanciafixa() const override { return true; }

protected:
  SHTzcte(const char *nome, double sinal);

private:
  double sinal_; // sign of the susceptance: -1 reactor, +1 capacitor
};

class REATORzcte : public SHTzcte
{
public:
  REATORzcte();
  const char *classe() const override { return "REATORzcte"; }
};

class CAPACTRzcte : public SHTzcte
{
public:
  CAPACTRzcte();
  const char *classe() const override { return "CAPACTRzcte"; }
};

#endif
