/*
 * Checks the metric data of a line or cable, converts it to feet, inches and miles, and leaves its
 * series impedance and shunt admittance per kilometre in the caller's structure. Both entries
 * follow one path: checks, distances, MatrizPrimitivaZ, ReducaoKronZ, the shunt part and
 * ChecaResultados. Overhead lines get the shunt part from MatrizPrimitivaP, cables from a formula
 * applied to each cable alone. Reduz and Inverte are templates because impedances are complex and
 * potential coefficients real. Conductors to keep must come before those to eliminate, since the
 * reduction splits the matrix by index.
 */
#include "Nucleo/Import/Vorn/ConstantesLinha.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int N = MAXCONDUTORES;

constexpr double KM_POR_MILHA = 1.609344;
constexpr double PES_POR_METRO = 3.281;
constexpr double POLEGADAS_POR_METRO = 39.37;
// Modified Carson equations, ohm/mile with f in Hz, GMR and distances in feet.
constexpr double R_TERRA = 0.00158836;
constexpr double X_FATOR = 0.00202237;
constexpr double X_CONSTANTE = 7.6786;
// Potential coefficients, mile/uF.
constexpr double P_FATOR = 11.17689;
constexpr double PES_POR_POLEGADA = 0.083333333;
// Concentric-neutral cable admittance at 60 Hz, uS/mile.
constexpr double Y_CABO_60HZ = 77.3619;

template <class T>
using Matriz = T[N][N];

std::string Formata(const char *formato, const std::string &a, const std::string &b = {})
{
  char buf[256];
  std::snprintf(buf, sizeof buf, formato, a.c_str(), b.c_str());
  return buf;
}

std::string Numero(const char *prefixo, int i, const char *sufixo = "")
{
  return prefixo + std::to_string(i) + sufixo;
}

// Names as the windows label their rows.
std::string NomeAereo(int i, int fases)
{
  return i < fases ? Numero("Fase ", i + 1) : Numero("Neutro ", i - fases + 1);
}

// With 3 cables, index 4 is "Cabo 2 [Neutro]" and index 6 is "Neutro 1".
std::string NomeCabo(int i, int cabos)
{
  if (i < cabos)
    return Numero("Cabo ", i + 1, " [Fase]");
  if (i < 2 * cabos)
    return Numero("Cabo ", i - cabos + 1, " [Neutro]");
  return Numero("Neutro ", i - 2 * cabos + 1);
}

// Both tests refuse NaN and infinities as well as the wrong sign.
bool Positivo(double v) { return std::isfinite(v) && v > 0.0; }
bool NaoNegativo(double v) { return std::isfinite(v) && v >= 0.0; }

std::string ChecaTerra(double rho, double f)
{
  if (!Positivo(rho))
    return "A resistividade do solo deve ser positiva.";
  if (!Positivo(f))
    return "A frequência deve ser positiva.";
  return {};
}

// R, GMR and diameter of one conductor (or strand).
std::string ChecaCondutor(const std::string &nome, double r, double gmr, double d)
{
  if (!NaoNegativo(r))
    return nome + ": a resistência não pode ser negativa.";
  if (!Positivo(gmr))
    return nome + ": o RMG deve ser positivo.";
  if (!Positivo(d))
    return nome + ": o diâmetro deve ser positivo.";
  return {};
}

std::string ChecaPosicao(const std::string &nome, double x, double y)
{
  if (!std::isfinite(x) || !std::isfinite(y))
    return nome + ": posição inválida.";
  return {};
}

template <class T>
void Zera(Matriz<T> &a)
{
  for (auto &linha : a)
    for (T &v : linha)
      v = T{};
}

// Gauss-Jordan with partial pivoting on the leading m x m block: a is reduced in place and b
// receives the inverse. False on a zero pivot (a singular matrix).
template <class T>
bool Inverte(Matriz<T> &a, Matriz<T> &b, int m)
{
  Zera(b);
  for (int i = 0; i < m; ++i)
    b[i][i] = T(1);
  for (int i = 0; i < m; ++i) {
    // Every swap is made in b too, so that both matrices keep undergoing the same row operations;
    // after the loop row i holds the column's largest remaining entry.
    for (int j = i + 1; j < m; ++j)
      if (std::abs(a[j][i]) > std::abs(a[i][i]))
        for (int c = 0; c < m; ++c) {
          std::swap(a[i][c], a[j][c]);
          std::swap(b[i][c], b[j][c]);
        }
    // Copied, because the division below turns a[i][i] itself into 1 while the rest of the row
    // still needs the old value.
    const T pivo = a[i][i];
    if (std::abs(pivo) == 0.0)
      return false;
    for (int c = 0; c < m; ++c) {
      a[i][c] /= pivo;
      b[i][c] /= pivo;
    }
    for (int l = 0; l < m; ++l) {
      // Copied for the same reason: the subtraction clears a[l][i] when c reaches i.
      const T fator = a[l][i];
      if (l == i || fator == T{})
        continue;
      for (int c = 0; c < m; ++c) {
        a[l][c] -= fator * a[i][c];
        b[l][c] -= fator * b[i][c];
      }
    }
  }
  return true;
}

// Kron reduction of the primitive matrix: keeps conductors 0..m-1 and eliminates the e that
// follow; with six kept conductors, joins the two circuits in parallel into the 3 x 3 corner;
// a transposed line has that corner's diagonal and off-diagonal entries averaged.
template <class T>
bool Reduz(const Matriz<T> &prim, int m, int e, bool transposta, Matriz<T> &res)
{
  Matriz<T> trabalho, inversa, produto;
  // Starts from the kept block; with e = 0 it goes on unreduced.
  Zera(res);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      res[i][j] = prim[i][j];
  if (e > 0) {
    Zera(trabalho);
    // Inverte destroys its input, so the eliminated block is copied out of prim, which the caller
    // keeps.
    for (int i = 0; i < e; ++i)
      for (int j = 0; j < e; ++j)
        trabalho[i][j] = prim[m + i][m + j];
    if (!Inverte(trabalho, inversa, e))
      return false;
    // With the neutrals at zero voltage their currents can be solved out: res = A - B * inverse(D)
    // * C, where A is the kept block, D the eliminated one, and B and C couple them. For one phase
    // and one neutral with A = 10, B = C = 2 and D = 4, the result is 10 - 2 * 2 / 4 = 9.
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < e; ++j) {
        T s{};
        for (int k = 0; k < e; ++k)
          s += prim[i][m + k] * inversa[k][j];
        produto[i][j] = s;
      }
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) {
        T s{};
        for (int k = 0; k < e; ++k)
          s += produto[i][k] * prim[m + k][j];
        res[i][j] -= s;
      }
  }
  if (m == 6) {
    // Both circuits see the same voltage drop; the phase current is the sum of theirs.
    Matriz<T> a12, a21;
    Zera(trabalho);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // With V1 = V2 and I1 = I - I2, the second circuit's current is eliminated just as a
        // neutral's is: a12 = Z12 - Z11, a21 = Z21 - Z11, and the block to invert is Z22 - Z12 -
        // Z21 + Z11. With scalars Z11 = Z22 = 4 and Z12 = Z21 = 2 this gives 4 - (-2)(-2) / 4 = 3,
        // the parallel of the two.
        a12[i][j] = res[i][j + 3] - res[i][j];
        a21[i][j] = res[i + 3][j] - res[i][j];
        trabalho[i][j] = res[i + 3][j + 3] - res[i][j + 3] - res[i + 3][j] + res[i][j];
      }
    if (!Inverte(trabalho, inversa, 3))
      return false;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        T s{};
        for (int k = 0; k < 3; ++k)
          s += a12[i][k] * inversa[k][j];
        produto[i][j] = s;
      }
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        T s{};
        for (int k = 0; k < 3; ++k)
          s += produto[i][k] * a21[k][j];
        // Only the 3 x 3 corner becomes the joined line; rows and columns 3 to 5 keep their
        // six-conductor values, so callers must read the corner alone.
        res[i][j] -= s;
      }
  }
  if (transposta) {
    const T diagonal = (res[0][0] + res[1][1] + res[2][2]) / T(3);
    // The upper triangle is enough because the matrix is symmetric. Mutual values 0.4, 0.5 and 0.3
    // all become 0.4.
    const T mutua = (res[0][1] + res[0][2] + res[1][2]) / T(3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        res[i][j] = i == j ? diagonal : mutua;
  }
  return true;
}

// Positive- and zero-sequence values of a 3 x 3 phase matrix.
void Sequencias(const Matriz<Complexo> &z, Complexo &s1, Complexo &s0)
{
  // a is the 120 degree rotation, so aa = a + a² = -1 and s1 is the mean diagonal minus the mean
  // mutual, while s0 is the mean diagonal plus twice the mean mutual. A diagonal of 5 with mutuals
  // of 2 gives s1 = 3 and s0 = 9. One entry of each off-diagonal pair is read, which relies on
  // symmetry.
  const Complexo a(-0.5, 0.5 * std::sqrt(3.0));
  const Complexo aa = a + a * a;
  const double terco = 1.0 / 3.0;
  const Complexo diagonal = z[0][0] + z[1][1] + z[2][2];
  s0 = (diagonal + 2.0 * z[0][1] + 2.0 * z[1][2] + 2.0 * z[2][0]) * terco;
  s1 = (diagonal + aa * (z[1][0] + z[2][0] + z[1][2])) * terco;
}

// Primitive impedances, ohm/mile, from r (ohm/mile), GMR and the distances (feet).
void MatrizPrimitivaZ(ConstantesLinha &c, int total, const double *r, const double *gmr,
                      const Matriz<double> &dist, double rho, double f)
{
  // The earth return adds this resistance to every element, mutual ones included. At 60 Hz it is
  // about 0.0953 ohm/mile, and with rho = 100 the term below is 7.6786 + 0.5 ln(100 / 60), about
  // 7.934.
  const double re = R_TERRA * f;
  const double carson = X_CONSTANTE + 0.5 * std::log(rho / f);
  Zera(c.zprim);
  for (int i = 0; i < total; ++i)
    for (int j = 0; j < total; ++j) {
      // A conductor's distance to itself is its GMR; dist has zeros on the diagonal and must not
      // be read there.
      const double distancia = i == j ? gmr[i] : dist[i][j];
      c.zprim[i][j] = Complexo(re + (i == j ? r[i] : 0.0),
                               X_FATOR * f * (std::log(1.0 / distancia) + carson));
    }
}

bool ReducaoKronZ(ConstantesLinha &c, int m, int e, bool transposta)
{
  if (!Reduz(c.zprim, m, e, transposta, c.zabc))
    return false;
  // Converted before Sequencias runs, so z1 and z0 come out in ohm/km too.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c.zabc[i][j] /= KM_POR_MILHA;
  Sequencias(c.zabc, c.z1, c.z0);
  return true;
}

// Potential coefficients from X, Y (feet) and d (inches), reduced to the phases.
bool MatrizPrimitivaP(ConstantesLinha &c, int p, int n, const double *x, const double *y,
                      const double *d, const Matriz<double> &dist, double f, bool transposta)
{
  const int total = p + n;
  Zera(c.pprim);
  for (int i = 0; i < total; ++i)
    for (int j = 0; j < total; ++j) {
      if (i == j) {
        // Height over the image's depth, 2y, divided by the radius in feet. At y = 30 ft and d = 1
        // inch the ratio is 60 / 0.041667 = 1440, and the coefficient about 81.28 mile/uF.
        c.pprim[i][i] = P_FATOR * std::log(2.0 * y[i] / (d[i] * PES_POR_POLEGADA * 0.5));
      } else {
        // Distance from conductor i to the image of j, which lies at -y[j] below ground; hence the
        // sum of the heights.
        const double imagem = std::hypot(y[i] + y[j], x[i] - x[j]);
        c.pprim[i][j] = P_FATOR * std::log(imagem / dist[i][j]);
      }
    }
  if (!Reduz(c.pprim, p, n, transposta, c.pabc))
    return false;
  // Inverte overwrites what it is given, so a copy of the phase corner is inverted and pabc
  // survives for the caller.
  Matriz<double> canto;
  Zera(canto);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      canto[i][j] = c.pabc[i][j];
  if (!Inverte(canto, c.cabc, 3))
    return false;
  const double omega = 2.0 * M_PI * f;
  Zera(c.yabc);
  // uF/mile times rad/s gives uS/mile, and the division makes it uS/km. There is no conductance,
  // so b1 and b0 are just the imaginary parts of the sequence values.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c.yabc[i][j] = Complexo(0.0, omega * c.cabc[i][j] / KM_POR_MILHA);
  Complexo y1, y0;
  Sequencias(c.yabc, y1, y0);
  c.b1 = y1.imag();
  c.b0 = y0.imag();
  return true;
}

bool Finito(const Complexo &v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

// Last barrier for input that passed the checks but overflowed or produced NaN on the way.
std::string ChecaResultados(const ConstantesLinha &c)
{
  bool ok = Finito(c.z1) && Finito(c.z0) && std::isfinite(c.b1) && std::isfinite(c.b0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      ok = ok && Finito(c.zabc[i][j]) && Finito(c.yabc[i][j]);
  return ok ? std::string() : "Os dados levam a um resultado indefinido.";
}

const char *const SINGULAR = "Matriz singular: os dados não definem a linha.";

} // namespace

std::string ChecaContagemAerea(int fases, int neutros)
{
  // Reduz joins circuits only for exactly six kept conductors and otherwise reads a 3 x 3 corner,
  // so no other count fits.
  if (fases != 3 && fases != 6)
    return "O número de fases deve ser 3 ou 6 (dois circuitos).";
  if (neutros < 0)
    return "O número de neutros não pode ser negativo.";
  if (fases + neutros > MAXCONDUTORES)
    return "No máximo 20 condutores: fases mais neutros.";
  return {};
}

std::string ChecaContagemCabo(int cabos, int neutros)
{
  if (cabos != 3 && cabos != 6)
    return "O número de cabos deve ser 3 ou 6 (dois circuitos).";
  if (neutros < 0)
    return "O número de neutros não pode ser negativo.";
  // Each cable takes two matrix rows, its conductor and its concentric neutral: 6 cables leave
  // room for 8 separate neutrals.
  if (2 * cabos + neutros > MAXCONDUTORES)
    return "No máximo 20 condutores: duas vezes os cabos mais os neutros.";
  return {};
}

std::string ImpedanciaLinhaAerea(ConstantesLinha &c, int p, int n, double rho, double f,
                                 const VetorCondutores &R, const VetorCondutores &GMR,
                                 const VetorCondutores &X, const VetorCondutores &Y,
                                 const VetorCondutores &d, int naoTransposta)
{
  // The counts come first, because total bounds the indexing below: a refusal here keeps the loop
  // from running past the fixed arrays.
  std::string erro = ChecaContagemAerea(p, n);
  if (erro.empty())
    erro = ChecaTerra(rho, f);
  const int total = p + n;
  for (int i = 0; i < total && erro.empty(); ++i) {
    const std::string nome = NomeAereo(i, p);
    erro = ChecaCondutor(nome, R[i], GMR[i], d[i]);
    if (erro.empty())
      erro = ChecaPosicao(nome, X[i], Y[i]);
    // The image method needs each conductor above ground; a zero height would put ln(0) into its
    // own potential coefficient.
    if (erro.empty() && !(Y[i] > 0.0))
      erro = nome + ": a altura deve ser positiva.";
  }
  if (!erro.empty())
    return erro;

  double r[N], gmr[N], x[N], y[N], dd[N];
  for (int i = 0; i < total; ++i) {
    // Ohm/km times km per mile gives ohm/mile: 0.19 becomes about 0.3058.
    r[i] = R[i] * KM_POR_MILHA;
    gmr[i] = GMR[i] * PES_POR_METRO;
    x[i] = X[i] * PES_POR_METRO;
    y[i] = Y[i] * PES_POR_METRO;
    dd[i] = d[i] * POLEGADAS_POR_METRO;
  }
  Matriz<double> dist;
  Zera(dist);
  for (int i = 0; i < total; ++i)
    for (int j = 0; j < total; ++j)
      if (i != j) {
        dist[i][j] = std::hypot(y[i] - y[j], x[i] - x[j]);
        // Coincident conductors would make the logarithm of 1 / distance infinite.
        if (dist[i][j] == 0.0)
          return Formata("%s e %s ocupam o mesmo lugar.", NomeAereo(i, p), NomeAereo(j, p));
      }

  const bool transposta = naoTransposta == 0;
  MatrizPrimitivaZ(c, total, r, gmr, dist, rho, f);
  // The impedance is reduced first; a singular matrix in either step ends in the same refusal.
  if (!ReducaoKronZ(c, p, n, transposta) ||
      !MatrizPrimitivaP(c, p, n, x, y, dd, dist, f, transposta))
    return SINGULAR;
  return ChecaResultados(c);
}

std::string ImpedanciaCabo(ConstantesLinha &c, int nc, int n, double rho, double f,
                           const VetorCondutores &R, const VetorCondutores &GMR,
                           const VetorCondutores &Dod, const VetorCondutores &d,
                           const VetorFios &k, const VetorCondutores &X,
                           const VetorCondutores &Y, int naoTransposta)
{
  std::string erro = ChecaContagemCabo(nc, n);
  if (erro.empty())
    erro = ChecaTerra(rho, f);
  const int total = 2 * nc + n;
  for (int i = 0; i < total && erro.empty(); ++i) {
    const std::string nome = NomeCabo(i, nc);
    erro = ChecaCondutor(nome, R[i], GMR[i], d[i]);
    // Leaves at the first refusal, since the position check below assigns erro again and would
    // erase it.
    if (!erro.empty())
      break;
    if (i >= nc && i < 2 * nc) {
      const int cabo = i - nc;
      // The second test makes the circle through the strand centres, of diameter Dod - d[i], wider
      // than the phase conductor. With 14 mm and 2 mm, Dod must exceed 16 mm.
      if (k[i] < 1)
        erro = nome + ": o número de fios neutros deve ser positivo.";
      else if (!std::isfinite(Dod[i]) || !(Dod[i] > d[cabo] + d[i]))
        erro = nome + ": o diâmetro externo deve exceder o diâmetro do condutor somado ao de "
                      "um fio neutro.";
    } else {
      erro = ChecaPosicao(nome, X[i], Y[i]);
    }
  }
  if (!erro.empty())
    return erro;

  double r[N], gmr[N], x[N], y[N], dd[N], raio[N];
  for (int i = 0; i < total; ++i) {
    r[i] = R[i] * KM_POR_MILHA;
    gmr[i] = GMR[i] * PES_POR_METRO;
    dd[i] = d[i] * POLEGADAS_POR_METRO;
    x[i] = X[i] * PES_POR_METRO;
    y[i] = Y[i] * PES_POR_METRO;
    raio[i] = 0.0;
  }
  // Each concentric neutral: the strands on a circle of radius raio (feet) round its conductor,
  // taken as one equivalent conductor.
  for (int cabo = 0; cabo < nc; ++cabo) {
    const int q = nc + cabo;
    const double fios = k[q];
    // Half the difference of the diameters, taken from inches to feet: 24 = 2 * 12. With 1.30 and
    // 0.10 inch the radius is 0.05 ft.
    raio[q] = (Dod[q] * POLEGADAS_POR_METRO - dd[q]) / 24.0;
    // Whatever position was given at a concentric neutral's index is replaced by its cable's.
    x[q] = x[cabo];
    y[q] = y[cabo];
    // The strands are in parallel, so their resistance is divided by their count.
    r[q] /= fios;
    // GMR of k equal strands on a circle of radius R: (gmr * k * R^(k-1))^(1/k). One strand gives
    // back its own GMR; many strands on a small circle can underflow to zero, which the next test
    // refuses.
    gmr[q] = std::pow(gmr[q] * fios * std::pow(raio[q], fios - 1.0), 1.0 / fios);
    if (!Positivo(gmr[q]))
      return NomeCabo(q, nc) + ": dados dos fios neutros fora do alcance do cálculo.";
  }

  // Distances: a concentric neutral stands at its cable's centre; seen from another conductor
  // its strands are at the equivalent distance (L^k - R^k)^(1/k) of the centres' spacing L.
  auto concentrico = [nc](int i) { return i >= nc && i < 2 * nc; };
  Matriz<double> dist;
  Zera(dist);
  for (int i = 0; i < total; ++i)
    for (int j = 0; j < total; ++j) {
      if (i == j)
        continue;
      const double centros = std::hypot(y[i] - y[j], x[i] - x[j]);
      double distancia = centros;
      const bool ci = concentrico(i), cj = concentrico(j);
      // The equivalent distance applies only between a concentric neutral and a conductor that is
      // not one; other pairs use their centres' spacing.
      if (ci != cj) {
        const int q = ci ? i : j;
        const int outro = ci ? j : i;
        const double fios = k[q];
        // Against its own phase conductor L is zero and the formula has no meaning, so the strand
        // circle's radius is used. For others the correction is tiny: L = 0.5 ft, R = 0.05 ft and
        // 13 strands leave practically 0.5.
        if (outro == q - nc)
          distancia = raio[q];
        else
          distancia = std::pow(std::pow(centros, fios) - std::pow(raio[q], fios), 1.0 / fios);
      }
      // Also catches a conductor inside another cable's strand circle, where L < R makes the root
      // negative or NaN.
      if (!Positivo(distancia))
        return Formata("%s e %s ocupam o mesmo lugar.", NomeCabo(i, nc), NomeCabo(j, nc));
      dist[i][j] = distancia;
    }

  MatrizPrimitivaZ(c, total, r, gmr, dist, rho, f);
  // The concentric and the separate neutrals are eliminated together, as they follow the phases in
  // index order.
  if (!ReducaoKronZ(c, nc, nc + n, naoTransposta == 0))
    return SINGULAR;

  // Shunt admittance: each cable alone, between its conductor and its earthed neutral; the
  // cables of a second circuit add to those of the first.
  double y_cabo[N];
  for (int cabo = 0; cabo < nc; ++cabo) {
    const int q = nc + cabo;
    const double fios = k[q];
    // Back to inches, the unit of dd, so that both logarithms take plain ratios.
    const double raioPolegadas = raio[q] / 0.0833333333;
    const double denominador = std::log(raioPolegadas / (dd[cabo] * 0.5)) -
                               (1.0 / fios) * std::log(fios * (dd[q] * 0.5) / raioPolegadas);
    if (!Positivo(denominador))
      return NomeCabo(q, nc) + ": os fios neutros não cabem no diâmetro externo dado.";
    // The constant holds at 60 Hz and admittance grows in proportion to frequency: at 50 Hz it is
    // 5/6 of that.
    y_cabo[cabo] = Y_CABO_60HZ * (f / 60.0) / denominador;
  }
  Zera(c.yabc);
  // Off-diagonal entries stay zero, so b1 and b0 both equal the mean of the three phases;
  // transposition affects only the impedance.
  for (int i = 0; i < 3; ++i)
    c.yabc[i][i] = Complexo(0.0, (y_cabo[i] + (nc == 6 ? y_cabo[i + 3] : 0.0)) / KM_POR_MILHA);
  Complexo y1, y0;
  Sequencias(c.yabc, y1, y0);
  c.b1 = y1.imag();
  c.b0 = y0.imag();
  // Cables have no potential coefficients; clearing these keeps values of an earlier overhead run
  // out of c.
  Zera(c.pprim);
  Zera(c.pabc);
  Zera(c.cabc);
  return ChecaResultados(c);
}

double Arredonda(double valor, int n)
{
  const double escala = std::pow(10.0, n);
  // Adding 0.0 turns -0.0 into 0.0: -0.004 to two decimals gives 0, not -0. 1.25 to one decimal
  // gives 1.3.
  return std::round(valor * escala) / escala + 0.0;
}
