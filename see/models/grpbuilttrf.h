// Built-in two-winding transformer: a pi with the off-nominal tap on the side of terminal 1, in
// positive sequence or in phases with the winding connection, the neutral impedances of
// grounded-wye windings and the phase shift of the connections with one delta winding.
//
// In phases the series matrix and the two shunt matrices are circulant, so nine complex numbers
// (s on the diagonal, m at ab, bc, ca, n at ac, ba, cb) describe them: the sequence behaviour of
// the connection is built first (zero-sequence path, tap, phase shift) and then spread over the
// phases.
#ifndef SEE_MODELS_GRPBUILTTRF_H
#define SEE_MODELS_GRPBUILTTRF_H

#include "see/models/grpbuilt.h"

// Connection codes: 0 Yg-Yg, 1 Y-Y, 2 D-D, 3 Yg-D, 4 D-Yg, 5 Y-D, 6 D-Y, 7 Yg-Y, 8 Y-Yg.
// A positive-sequence transformer is made compact (BUILTIN): its 9 values.
class TRANSFpi : public BUILTIN
{
public:
  TRANSFpi(int model, int codigo);
  ~TRANSFpi() override;
  const char *classe() const override { return "TRANSFpi"; }

  // Values that would divide by zero (tap, neutral impedances cancelling the series impedance)
  // and phase shifts other than ±30, ±90, ±150 are reported and not stored.
  VARMDL *setvalor(const char *nome, double valor, const char *unid) override;
  void atualiza(int stamp, int flag) override;
  double dpinj(List<dP *> &linhas, int terminal, int filtro) override;
  void setintegr(int, double) override {}
  void setmodoz(int) override {}
  int setlimites(int) override { return 0; }
  int inicializa() override;

  int codigo() const { return codigo_; }

private:
  void neutro(int term, const char *sufixo);
  void deriva();

  double val_[9] = {}; // the values of a compact transformer
  signed char codigo_;
};

// The nine entries (s, m, n of the series matrix, of the shunt at terminal 1 and of the shunt at
// terminal 2) of a three-phase connection: y series admittance, t tap, delta phase shift in
// degrees, zn1 and zn2 neutral impedances (Yg-Yg: winding 1 and 2; Yg-D and D-Yg: zn1).
struct CONEXAOTRF {
  complex s, m, n, s1, m1, n1, s2, m2, n2;
};
CONEXAOTRF conexaotrf(int codigo, complex y, double t, int delta, complex zn1, complex zn2);

// Identifier of a connection code of representation 3, "TRANSF#pi" for representation 1.
const char *idtransf(int model, int codigo);

#endif
