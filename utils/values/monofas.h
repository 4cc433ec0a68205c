// Phasor values of the network states (voltage, current, power, admittance) and the constants of
// the phase models.
//
// The four value types are distinct names for one layout: a `complex` (real part, then imaginary
// part, both double) with nothing added, so a Vet or Mat of them can be handed to code that works
// on `complex` and every std::complex operation applies. Arithmetic between them yields `complex`,
// which converts back implicitly: `pot S = V * conj(I);`.
#ifndef UTILS_VALUES_MONOFAS_H
#define UTILS_VALUES_MONOFAS_H

#include <cmath>
#include <type_traits>

#include "utils/numeric/denso.h"
#include "utils/verifica.h"

// Form tags of the two-real constructor.
constexpr int RETANG = 1; // real part, imaginary part
constexpr int POLAR = 2;  // magnitude, angle in radians

// Phase models: what the components of a state or model are.
constexpr int MOD_SEQPOS = 1; // one component: the positive-sequence (balanced) equivalent
constexpr int MOD_SEQPNZ = 2; // three components: positive, negative, zero sequence
constexpr int MOD_PHASES = 3; // three components: phases a, b, c

// Number of components of a phase model (1, 3, 3; 0 for any other value).
constexpr int nodesmodelo(int model)
{
  constexpr int tabela[4] = {0, 1, 3, 3};
  return model >= 0 && model <= 3 ? tabela[model] : 0;
}

constexpr double GRAUS = 0.017453292519943295; // degrees to radians
constexpr double RAIZ3 = 1.7320508075688772;
constexpr double UMTERCO = 0.3333333333333333; // sequence formulas multiply by it, never divide by 3

template <int K>
class fasor : public complex {
public:
  constexpr fasor() = default; // 0 + j0
  constexpr fasor(double re, double im = 0.0) : complex(re, im) {}
  constexpr fasor(const complex &c) : complex(c) {}
  // RETANG: (real, imaginary); POLAR: (magnitude, angle in radians).
  fasor(double a, double b, int _tip) : complex(a, b)
  {
    VERIFICA(_tip == RETANG || _tip == POLAR);
    if (_tip == POLAR)
      complex::operator=(complex(a * std::cos(b), a * std::sin(b)));
  }
};

typedef fasor<1> tens; // voltage
typedef fasor<2> corr; // current
typedef fasor<3> pot;  // complex power
typedef fasor<4> admt; // admittance

static_assert(sizeof(tens) == sizeof(complex) && alignof(tens) == alignof(complex));
static_assert(std::is_standard_layout_v<tens>);

// The operator a = 1 at 120 degrees and a² = 1 at 240 degrees, computed once at start-up. Inline
// variables, so that any static initialiser after this header sees them already set.
inline const complex alfa = tens(1.0, 120 * GRAUS, POLAR);
inline const complex alfa2 = tens(1.0, 240 * GRAUS, POLAR);

// Unit phasor at the given angle in degrees.
inline tens fasorgraus(double graus) { return tens(1.0, graus * GRAUS, POLAR); }

#endif
