// The outputs of a terminal-voltage block for one component: the block's own evaluation and the
// compiled paths that stand in for it (flat programs, plans) share these, so they give the same
// bits.
#ifndef SEE_MODELS_SAIDASTENSAO_H
#define SEE_MODELS_SAIDASTENSAO_H

#include "utils/numeric/denso.h"

#include <cmath>

// Component X's pair: magnitude and angle for form 2, real and imaginary parts otherwise.
inline void partensao(int forma, complex X, double s[2])
{
  const double re = X.real(), im = X.imag();
  if (forma == 2) {
    s[0] = std::sqrt(re * re + im * im);
    s[1] = (re == 0.0 && im == 0.0) ? 0.0 : std::atan2(im, re);
  } else {
    s[0] = re;
    s[1] = im;
  }
}

// The pair of a bus of one positive-sequence component V, summed as the block sums it (weight 1).
inline void saidastensao(int forma, complex V, double s[2])
{
  complex X = 0.0;
  X += V;
  partensao(forma, X, s);
}

#endif
