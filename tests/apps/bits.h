// What two runs of an analysis are compared on, bit for bit.
#ifndef TESTS_APPS_BITS_H
#define TESTS_APPS_BITS_H

#include "utils/numeric/matriz.h"

#include <vector>

// Every bus's first-node voltage and every model variable of analysis a.
template <class A> void acrescentaestado(const A &a, std::vector<double> &x)
{
  for (int i = 1; i <= a.maxbarra(); ++i) {
    const auto V = a.barra(i)->state()->tensao(1);
    x.push_back(V.real());
    x.push_back(V.imag());
  }
  for (int i = 1; i <= a.maxmodelo(); ++i)
    for (int k = 1; k <= a.modelo(i)->nvars(); ++k)
      x.push_back(a.modelo(i)->var(k)->v);
}

// Every stored entry of J, row by row: its row, column and value.
inline void acrescentamatriz(const rMatriz &J, std::vector<double> &x)
{
  for (unsigned i = 1; i <= J.nlin(); ++i)
    for (auto *e = J.primlin(i); e; e = J.proxlin(e)) {
      x.push_back(i);
      x.push_back(e->col);
      x.push_back(e->val);
    }
}

#endif
