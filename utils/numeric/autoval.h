// Eigen-analysis of real sparse matrices: balancing, reduction to upper Hessenberg form, shifted
// double-step QR for the eigenvalues, inverse iteration for eigenvectors, participation factors.
// The operations are members of rMatriz (utils/numeric/matriz.h); this header gathers what their
// callers need.
#ifndef UTILS_NUMERIC_AUTOVAL_H
#define UTILS_NUMERIC_AUTOVAL_H

#include "utils/numeric/aleat.h"
#include "utils/numeric/matriz.h"
#include "utils/numeric/sislin.h"

// Solves allowed per eigenvector before inverse iteration gives up (error 440).
constexpr int MAXITERINVERSA = 51;

#endif
