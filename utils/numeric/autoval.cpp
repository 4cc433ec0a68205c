// Eigen-analysis of rMatriz.
//
// The Hessenberg reduction and the QR sweeps fill the matrix almost densely, so autovalores works
// on a dense copy that also records which elements are stored: the reduction chooses its pivots
// and loops over stored elements exactly as it would on the sparse matrix, and the QR iteration
// only reads and writes values. Balancing stays on the sparse copy (it creates nothing).
//
// Failures the iterations meet are errors: a QR iteration that runs out of its budget (30 n
// sweeps) raises 430 instead of leaving unfound eigenvalues at 0, and an inverse iteration that
// does not settle within its solves raises 440 instead of passing off its last iterate.
#include "utils/numeric/autoval.h"

#include "utils/numeric/erromat.h"

#include <cmath>
#include <utility>
#include <vector>

namespace
{
struct Densa {
  unsigned n = 0;
  std::vector<double> a;
  std::vector<unsigned char> tem;

  double &operator()(unsigned i, unsigned j) { return a[(size_t)(i - 1) * n + (j - 1)]; }
  unsigned char &g(unsigned i, unsigned j) { return tem[(size_t)(i - 1) * n + (j - 1)]; }
  void troca(unsigned i1, unsigned j1, unsigned i2, unsigned j2)
  {
    std::swap((*this)(i1, j1), (*this)(i2, j2));
    std::swap(g(i1, j1), g(i2, j2));
  }
};

Densa carrega(const rMatriz &m)
{
  Densa h;
  h.n = m.nlin();
  h.a.assign((size_t)h.n * h.n, 0.0);
  h.tem.assign((size_t)h.n * h.n, 0);
  for (unsigned i = 1; i <= h.n; ++i)
    for (const CelMat<double> *e = m.primlin(i); e; e = m.proxlin(e)) {
      h(i, e->col) = e->val;
      h.g(i, e->col) = 1;
    }
  return h;
}

// Elimination with interchanges, as on the sparse matrix: missing elements are created by the
// updates, the eliminated ones removed, and stored zeros stay stored.
void reduz(Densa &h)
{
  const unsigned n = h.n;
  for (unsigned m = 2; m + 1 <= n; ++m) {
    if (!h.g(m - 1, m - 1)) {
      h.g(m - 1, m - 1) = 1;
      h(m - 1, m - 1) = 0;
    }
    unsigned b = 0;
    double x = 0, maior = 0;
    for (unsigned i = m; i <= n; ++i)
      if (h.g(i, m - 1) && (b == 0 || std::fabs(h(i, m - 1)) > maior)) {
        b = i;
        x = h(i, m - 1);
        maior = std::fabs(x);
      }
    if (b == 0)
      b = m;
    if (b != m) {
      for (unsigned j = m - 1; j <= n; ++j)
        h.troca(b, j, m, j);
      for (unsigned i = 1; i <= n; ++i)
        h.troca(i, b, i, m);
    }
    if (x == 0)
      continue;
    for (unsigned i = m + 1; i <= n; ++i) {
      if (!h.g(i, m - 1))
        continue;
      const double y = h(i, m - 1) / x;
      for (unsigned j = m; j <= n; ++j)
        if (h.g(m, j)) {
          h(i, j) -= y * h(m, j);
          h.g(i, j) = 1;
        }
      for (unsigned k = 1; k <= n; ++k)
        if (h.g(k, i)) {
          h(k, m) += y * h(k, i);
          h.g(k, m) = 1;
        }
      h(i, m - 1) = 0;
      h.g(i, m - 1) = 0;
    }
  }
}

// Shifted double-step QR on an upper Hessenberg matrix; eigenvalue k goes to w(k), where it was
// deflated, a complex pair with the positive imaginary part first.
void qr(Densa &hd, cVetor &w)
{
  const int n = (int)hd.n;
  auto h = [&hd](int i, int j) -> double & { return hd((unsigned)i, (unsigned)j); };
  double anorm = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = std::max(1, i - 1); j <= n; ++j)
      anorm += std::fabs(h(i, j));
  int nn = n, its = 0, l = 1, m = 1;
  long orcamento = 30L * n;
  double t = 0, p = 0, q = 0, r = 0, s = 0, x, y, z = 0, ww;
  while (nn >= 1) {
    for (l = nn; l >= 2; --l) {
      s = std::fabs(h(l - 1, l - 1)) + std::fabs(h(l, l));
      if (s == 0)
        s = anorm;
      if (std::fabs(h(l, l - 1)) + s == s)
        break;
    }
    x = h(nn, nn);
    if (l == nn) {
      w.elem(nn) = complex(x + t, 0);
      --nn;
      its = 0;
      continue;
    }
    y = h(nn - 1, nn - 1);
    ww = h(nn, nn - 1) * h(nn - 1, nn);
    if (l == nn - 1) {
      p = 0.5 * (y - x);
      q = p * p + ww;
      z = std::sqrt(std::fabs(q));
      x += t;
      if (q >= 0) {
        z = p >= 0 ? p + z : p - z;
        w.elem(nn - 1) = complex(x + z, 0);
        w.elem(nn) = complex(z != 0 ? x - ww / z : x, 0);
      } else {
        w.elem(nn - 1) = complex(x + p, z);
        w.elem(nn) = complex(x + p, -z);
      }
      nn -= 2;
      its = 0;
      continue;
    }
    if (orcamento <= 0)
      erromat(ERRMAT, 430);
    if (its == 10 || its == 20) {
      t += x;
      for (int i = 1; i <= nn; ++i)
        h(i, i) -= x;
      s = std::fabs(h(nn, nn - 1)) + std::fabs(h(nn - 1, nn - 2));
      x = y = 0.75 * s;
      ww = -0.4375 * s * s;
    }
    ++its;
    --orcamento;
    for (m = nn - 2; m >= l; --m) {
      z = h(m, m);
      r = x - z;
      s = y - z;
      p = (r * s - ww) / h(m + 1, m) + h(m, m + 1);
      q = h(m + 1, m + 1) - z - r - s;
      r = h(m + 2, m + 1);
      s = std::fabs(p) + std::fabs(q) + std::fabs(r);
      p /= s;
      q /= s;
      r /= s;
      if (m == l)
        break;
      double u = std::fabs(h(m, m - 1)) * (std::fabs(q) + std::fabs(r));
      double v = std::fabs(p) * (std::fabs(h(m - 1, m - 1)) + std::fabs(z) + std::fabs(h(m + 1, m + 1)));
      if (u + v == v)
        break;
    }
    for (int i = m + 2; i <= nn; ++i) {
      h(i, i - 2) = 0;
      if (i != m + 2)
        h(i, i - 3) = 0;
    }
    for (int k = m; k <= nn - 1; ++k) {
      if (k != m) {
        p = h(k, k - 1);
        q = h(k + 1, k - 1);
        r = k != nn - 1 ? h(k + 2, k - 1) : 0;
        x = std::fabs(p) + std::fabs(q) + std::fabs(r);
        if (x == 0)
          continue;
        p /= x;
        q /= x;
        r /= x;
      }
      s = std::sqrt(p * p + q * q + r * r);
      if (p < 0)
        s = -s;
      if (k == m) {
        if (l != m)
          h(k, k - 1) = -h(k, k - 1);
      } else {
        h(k, k - 1) = -s * x;
      }
      p += s;
      x = p / s;
      y = q / s;
      z = r / s;
      q /= p;
      r /= p;
      for (int j = k; j <= nn; ++j) {
        p = h(k, j) + q * h(k + 1, j);
        if (k != nn - 1) {
          p += r * h(k + 2, j);
          h(k + 2, j) -= p * z;
        }
        h(k + 1, j) -= p * y;
        h(k, j) -= p * x;
      }
      int mmin = nn < k + 3 ? nn : k + 3;
      for (int i = l; i <= mmin; ++i) {
        p = x * h(i, k) + y * h(i, k + 1);
        if (k != nn - 1) {
          p += z * h(i, k + 2);
          h(i, k + 2) -= p * r;
        }
        h(i, k + 1) -= p * q;
        h(i, k) -= p;
      }
    }
  }
}

void quadrada(const rMatriz &m)
{
  if (m.nula() || m.nlin() != m.ncol())
    erromat(ERRMAT, 0);
}

// Inverse iteration on (A - lambda I) or its transpose, factorised once, from a random start.
cVetor autovetor(const rMatriz &a, complex lambda, bool transposta)
{
  quadrada(a);
  const unsigned n = a.nlin();
  cSisLin s(n);
  if (transposta) {
    for (unsigned j = 1; j <= n; ++j)
      a.varrecol(j, [&](unsigned i, const CelMat<double> &e) { s.A.elem(j, i) = complex(e.val, 0); });
  } else {
    for (unsigned i = 1; i <= n; ++i)
      for (const CelMat<double> *e = a.primlin(i); e; e = a.proxlin(e))
        s.A.elem(i, e->col) = complex(e->val, 0);
  }
  for (unsigned i = 1; i <= n; ++i) {
    s.A.elem(i, i) -= lambda;
    s.b.elem(i) = complex(aleatorio() / 32767.0 - 0.5, 0);
  }
  s.fatora();
  for (int resolvidos = 1;; ++resolvidos) {
    s.resolve();
    complex mu = 0;
    double maior = 0;
    for (unsigned i = 1; i <= n; ++i) {
      double a = std::abs(s.x.valor(i));
      if (a > maior) {
        maior = a;
        mu = s.x.valor(i);
      }
    }
    const double g = 1.0 / (mu.real() * mu.real() + mu.imag() * mu.imag());
    const complex inv(mu.real() * g, -mu.imag() * g);
    double e = 0;
    for (unsigned i = 1; i <= n; ++i) {
      complex y = s.x.valor(i) * inv;
      complex &bi = s.b.elem(i);
      double d = std::abs(bi - y);
      if (!(d <= e)) // a NaN must not pass for convergence
        e = d;
      bi = y;
    }
    if (e <= 0.001)
      break;
    if (resolvidos >= MAXITERINVERSA)
      erromat(ERRMAT, 440);
  }
  return cVetor(s.b);
}
} // namespace

void rMatriz::balanceia()
{
  quadrada(*this);
  const double RADIX = 16, RADIX2 = RADIX * RADIX;
  bool mudou = true;
  while (mudou) {
    mudou = false;
    for (unsigned i = 1; i <= nlin_; ++i) {
      double c = 0, r = 0;
      varrecol(i, [&](unsigned l, const Cel &e) {
        if (l != i)
          c += std::fabs(e.val);
      });
      for (const Cel *e = primlin(i); e; e = proxlin(e))
        if (e->col != i)
          r += std::fabs(e->val);
      // Non-finite sums would never settle the scaling loops below.
      if (c == 0 || r == 0 || !std::isfinite(c) || !std::isfinite(r))
        continue;
      double g = r / RADIX, f = 1, s = c + r;
      while (c < g) {
        f *= RADIX;
        c *= RADIX2;
      }
      g = r * RADIX;
      while (c > g) {
        f /= RADIX;
        c /= RADIX2;
      }
      if ((c + r) / f < 0.95 * s) {
        mudou = true;
        const double inv = 1 / f;
        varrecol(i, [f](unsigned, Cel &e) { e.val *= f; });
        for (Cel *e = primlin(i); e; e = proxlin(e))
          e->val *= inv;
      }
    }
  }
}

void rMatriz::hessenberg()
{
  quadrada(*this);
  Densa h = carrega(*this);
  reduz(h);
  limpa();
  for (unsigned i = 1; i <= h.n; ++i)
    for (unsigned j = 1; j <= h.n; ++j)
      if (h.g(i, j)) {
        const unsigned ci = novo(210, i, j);
        Cel &c = cel(ci);
        c.col = j;
        c.val = h(i, j);
        apendice(ci, i);
      }
  poecursor(plin_[1], 1);
}

cVetor rMatriz::autovalores()
{
  quadrada(*this);
  rMatriz copia(*this);
  copia.balanceia();
  Densa h = carrega(copia);
  reduz(h);
  cVetor w(nlin_, 1, 2);
  qr(h, w);
  return w;
}

cVetor rMatriz::autovetordir(complex lambda)
{
  return autovetor(*this, lambda, false);
}

cVetor rMatriz::autovetoresq(complex lambda)
{
  return autovetor(*this, lambda, true);
}

rVetor rMatriz::participacao(complex lambda)
{
  cVetor v = autovetordir(lambda);
  cVetor w = autovetoresq(lambda);
  const unsigned n = nlin_;
  rVetor p(n, 1, 2);
  double maior = 0;
  for (unsigned i = 1; i <= n; ++i) {
    double a = std::abs(v.valor(i) * w.valor(i));
    p.elem(i) = a;
    if (a > maior)
      maior = a;
  }
  // Only a degenerate pair of vectors gives all zeros; they stay zeros rather than NaN.
  if (maior > 0) {
    const double inv = 1 / maior;
    for (unsigned i = 1; i <= n; ++i)
      p.elem(i) *= inv;
  }
  return p;
}
