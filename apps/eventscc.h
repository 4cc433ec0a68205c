// Fault events: faults put into and taken out of the network of a time-domain study.
//
// A bus fault is a network element: APCB connects at its node a fault shunt, a CC_SHT device
// whose own small model ("CC_SHT#mdl", an oSHUNT fed by G/B parameters) holds the fault's
// admittance, and RMCB removes the most recently connected fault shunt of a node, keeping its
// admittances so that undo can build it again. The shunt belongs to the substation once
// connected; the events keep no ownership of it.
//
// A line fault lives inside the line's pi model: APCL writes the fault admittances, position and
// on-flag into that model's parameters ("CCGg" ... "CCBc", "CCpos", "CCapl") and RMCL clears the
// flag.
//
// Impedances are in per unit. One of magnitude 1e-6 or less is taken as a reactance of 1e-6, so a
// bolted fault becomes an admittance of -j1e6; for the fault-type code one of 100000 or more
// counts as open.
#ifndef APPS_EVENTSCC_H
#define APPS_EVENTSCC_H

#include "apps/events.h"
#include "utils/numeric/denso.h"

class LT;
class SHUNT;

// Admittance of a fault impedance.
complex admtcc(complex z);
// Admittance seen from the three phases of a star of the phase impedances whose centre is
// grounded through zg: Y(p, q) = yp [p = q] - yp yq / S, S = yg + ya + yb + yc.
Mat<complex> matrizcc(complex zg, complex za, complex zb, complex zc);
// 1 three-phase to ground, 2 three-phase, 3 two-phase to ground, 4 two-phase, 5 single-phase to
// ground, 0 any other combination of finite impedances.
int tipocc(complex zg, complex za, complex zb, complex zc);

class APCB : public DISTNO
{
public:
  complex zccg, zcca, zccb, zccc; // ground to fault point; phases a, b, c to fault point

  APCB(NO *node, double time, complex zg, complex za, complex zb, complex zc);
  // Builds the fault shunt in the representation of the node's bus (a three-phase bus gets the
  // star matrix, any other the admittance of zccg alone) and connects it. A node outside any bus
  // is taken with its busbar section's representation; a plain node outside any bus, or one whose
  // graph is not a substation's, leaves the event pending (reported once).
  int apply() override;
  // Removes the fault shunt this event connected when it is still at the node.
  void undo() override;
  int isdue(double t) override;
  int tipo();

private:
  SHUNT *sht_ = nullptr; // compared by address only: the substation may have deleted it
  bool avisado_ = false;
};

class RMCB : public DISTNO
{
public:
  Mat<complex> ysht; // admittances of the shunt the last apply removed; 0 x 0 when none

  RMCB(NO *node, double time);
  // Removes the node's most recently connected fault shunt; a node without one is reported
  // ("BARRA NAO ESTA EM CURTO [RMCB]") and the event counts as applied.
  int apply() override;
  // Connects a fault shunt with the saved admittances again.
  void undo() override;
  int isdue(double t) override;
};

class APCL : public DISTDEVC
{
public:
  complex zccg, zcca, zccb, zccc;
  double dist; // position from terminal 1, fraction of the length

  APCL(LT *line, double time, double pos, complex zg, complex za, complex zb, complex zc);
  int apply() override;
  // Clears "CCapl"; the other fault parameters keep their values.
  void undo() override;
  int isdue(double t) override;
  // The substation at terminal 1 of the line.
  CONTAINER *subest() override;
  int tipo();
};

class RMCL : public DISTDEVC
{
public:
  RMCL(LT *line, double time);
  int apply() override;
  // Clears the flag only: the fault is not put back.
  void undo() override;
  int isdue(double t) override;
  CONTAINER *subest() override;
};

#endif
