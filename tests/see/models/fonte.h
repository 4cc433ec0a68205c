// Feeding blocks under test from model unknowns, and checking their derivative rows against
// central differences.
#ifndef TESTS_SEE_MODELS_FONTE_H
#define TESTS_SEE_MODELS_FONTE_H

#include "see/models/blcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// n algebraic unknowns "x1".."xn": each one's row is itself, its value what the test sets.
class FONTE : public BLC
{
public:
  explicit FONTE(int n) : BLC("fonte", n, 0)
  {
    for (int i = 1; i <= n; ++i)
      anexaout(new VARALG(("x" + std::to_string(i)).c_str(), 0, this));
  }
  void inic() override {}
  void calc(VAROUT *) override {}
  double res(VAROUT *) override { return 0.0; }
  double dp(dP *, VAROUT *) override { return 0.0; }
  // Output i feeds input j of b and takes the value v.
  VAROUT *liga(int i, BLC *b, int j, double v)
  {
    out(i)->v = v;
    ::liga(out(i), b->inp(j));
    return out(i);
  }
};

// What the row of o linearises: the residual of a model unknown, the value of a plain output.
inline double funcaolinha(BLC *b, VAROUT *o)
{
  dP l(1);
  double r = b->dp(&l, o);
  return o->e(TV_MDL) ? r : o->v;
}

// The row of o against central differences over the variables vs; the residual returned by dp
// must also be the block's res.
inline void conferelinha(BLC *b, VAROUT *o, const std::vector<VAROUT *> &vs, const std::string &caso)
{
  dP l(1);
  double r = b->dp(&l, o);
  if (o->e(TV_MDL)) {
    EXPECT_NEAR(r, b->res(o), 1e-9) << caso;
  }
  const double eps = 1e-6;
  for (VAROUT *v : vs) {
    double x0 = v->v;
    v->v = x0 + eps;
    double fm = funcaolinha(b, o);
    v->v = x0 - eps;
    double fn = funcaolinha(b, o);
    v->v = x0;
    funcaolinha(b, o);
    EXPECT_NEAR(l.coef(v), (fm - fn) / (2 * eps), 1e-6) << caso << " / " << v->name();
  }
}

#endif
