// Line and cable constants per kilometre of a three-phase distribution line.
//
// Series impedance: the primitive matrix of every conductor by the modified Carson equations
// (earth return folded into each element), then Kron reduction of the neutrals. Shunt admittance:
// for overhead lines, Maxwell's potential coefficients with the conductors' images, reduced the
// same way and inverted; for concentric-neutral cables, each cable's own capacitance between its
// phase conductor and its neutral strands (the neutral is earthed, so there is no coupling).
// Six phase conductors are two circuits joined in parallel at both ends; a transposed line has its
// diagonal and off-diagonal entries averaged. The work is done in ohm/mile, feet and inches, the
// units of the Carson constants, and the results are converted to the metric units below.
//
// Inputs are metric and indexed by conductor from 0; they are checked before the run, and a
// refusal names the conductor as the windows label its row ("Fase 2", "Cabo 1 [Neutro]", ...).
// Nothing is allocated: every matrix has the fixed capacity MAXCONDUTORES.
#ifndef NUCLEO_IMPORT_VORN_CONSTANTESLINHA_H
#define NUCLEO_IMPORT_VORN_CONSTANTESLINHA_H

#include <array>
#include <complex>
#include <string>

inline constexpr int MAXCONDUTORES = 20;

using Complexo = std::complex<double>;
using VetorCondutores = std::array<double, MAXCONDUTORES>;
using VetorFios = std::array<int, MAXCONDUTORES>;

// One calculation. Rows and columns 0 to 2 of zabc and yabc are phases a, b and c; the other
// matrices are the intermediate steps, conductor by conductor.
struct ConstantesLinha
{
  Complexo zprim[MAXCONDUTORES][MAXCONDUTORES]; // ohm/mile
  double pprim[MAXCONDUTORES][MAXCONDUTORES];   // mile/uF (overhead)
  double pabc[MAXCONDUTORES][MAXCONDUTORES];    // mile/uF, reduced to the phases (overhead)
  double cabc[MAXCONDUTORES][MAXCONDUTORES];    // uF/mile (overhead)
  Complexo yabc[MAXCONDUTORES][MAXCONDUTORES];  // uS/km
  Complexo zabc[MAXCONDUTORES][MAXCONDUTORES];  // ohm/km
  Complexo z1, z0;                              // ohm/km
  double b1 = 0.0, b0 = 0.0;                    // uS/km
};

// Overhead line of p phase conductors (3, or 6 for two circuits) followed by n neutrals.
// Per conductor: R ohm/km, GMR m, X horizontal position m, Y height above ground m, d diameter m.
// rho earth resistivity ohm.m, f frequency Hz; naoTransposta 0 for a transposed line.
// Returns an empty text when the results are in c, else the refusal (c then means nothing).
std::string ImpedanciaLinhaAerea(ConstantesLinha &c, int p, int n, double rho, double f,
                                 const VetorCondutores &R, const VetorCondutores &GMR,
                                 const VetorCondutores &X, const VetorCondutores &Y,
                                 const VetorCondutores &d, int naoTransposta);

// Underground line of nc concentric-neutral cables (3, or 6 for two circuits) and n independent
// neutrals, conductors in the order: the nc phase conductors, their nc concentric neutrals (same
// order), the n independent neutrals. R, GMR and d of a concentric neutral are those of one
// strand; Dod (outside diameter over the strands, m) and k (strand count) are read at the
// concentric-neutral indexes, X and Y at the phase and independent-neutral indexes.
std::string ImpedanciaCabo(ConstantesLinha &c, int nc, int n, double rho, double f,
                           const VetorCondutores &R, const VetorCondutores &GMR,
                           const VetorCondutores &Dod, const VetorCondutores &d,
                           const VetorFios &k, const VetorCondutores &X,
                           const VetorCondutores &Y, int naoTransposta);

// The counts the two entries accept; empty text when they do.
std::string ChecaContagemAerea(int fases, int neutros);
std::string ChecaContagemCabo(int cabos, int neutros);

// The value rounded to n decimals, half away from zero; never a negative zero.
double Arredonda(double valor, int n);

#endif
