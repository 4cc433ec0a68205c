/*
 * Computes faults by superposition on one factorised network. Construction runs inicializa and
 * montasistema, which leave the factors in sislin_ together with a private copy of the bus
 * numbering. aplica then solves for the impedance columns of the faulted bus, gets the node
 * currents from correntes, commits them by swapping and lets fases and posfalta turn them into
 * phase results. The accessors at the end read that committed fault and solve nothing. Pre-fault
 * voltages are not stored here: they are read from the bus states, which must therefore hold
 * pre-fault values whenever a fault is computed.
 */
#include "apps/shortckt.h"

#include "see/models/models.h"
#include "see/devcmut.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/sislin.h"
#include "utils/verifica.h"

#include <cmath>
#include <unordered_set>
#include <utility>

namespace
{
constexpr int PU = 1000;

// The rotation operator, from the cosine and sine of 120 and 240 degrees.
const complex A1 = complex(std::cos(120 * GRAUS), std::sin(120 * GRAUS));
const complex A2 = complex(std::cos(240 * GRAUS), std::sin(240 * GRAUS));

// Admittance of a fault impedance; a bolted fault stands behind 1e-8 per unit.
complex yfaltade(complex z)
{
  // The substitute is 1/(j1e-8), which keeps the admittance finite so that a zero impedance can
  // enter the sums and products of the fault matrix.
  return std::abs(z) > 1e-8 ? complex(1.0) / z : complex(0.0, -1e8);
}

// Times one profiling slot over a scope, exceptions included.
struct Faixa {
  APPS::timer &t;
  int k;
  Faixa(APPS::timer &tm, int slot) : t(tm), k(slot) { t.inicia(k); }
  ~Faixa() { t.para(k); }
};

// Sequence weights: voltage at a phase bus -> sequence s (row of A^-1 times 3), and sequence s
// current -> phase currents (column of A). s: 1 positive, 2 negative, 0 zero.
void pesos(int s, complex r[3], complex c[3])
{
  // The voltage weights r omit the factor one third, so whoever uses them must apply it; the
  // current weights c need no factor.
  if (s == 1) {
    r[0] = 1.0, r[1] = A1, r[2] = A2;
    c[0] = 1.0, c[1] = A2, c[2] = A1;
  } else if (s == 2) {
    r[0] = 1.0, r[1] = A2, r[2] = A1;
    c[0] = 1.0, c[1] = A1, c[2] = A2;
  } else {
    r[0] = r[1] = r[2] = 1.0;
    c[0] = c[1] = c[2] = 1.0;
  }
}

// Phases a, b, c from (positive, negative, zero).
void seqparafases(const complex s[3], complex f[3])
{
  f[0] = s[0] + s[1] + s[2];
  f[1] = A2 * s[0] + A1 * s[1] + s[2];
  f[2] = A1 * s[0] + A2 * s[1] + s[2];
}

void atualizamodelos(BARRA *b)
{
  for (int j = 1; j <= b->maxshunt(); ++j)
    if (MODEL *m = b->shunt(j)->model())
      m->atualiza(0, 0);
  for (int j = 1; j <= b->maxserie(); ++j)
    if (MODEL *m = b->serie(j)->model())
      m->atualiza(0, 0);
}
} // namespace

// ordena comes before inicializa because the matrix and the copied numbering follow the bus order.
// The return value of inicializa is not kept, so preparado() is how a caller learns the outcome.
SHORTCKT::SHORTCKT(SEE *see, int ordem) : APPS(see, 4)
{
  Faixa passo(cronometro, 1);
  ifalta_.redimensiona(3);
  vfalta_.redimensiona(3);
  inos_.redimensiona(3);
  icalc_.redimensiona(3);
  ordena(ordem);
  inicializa();
  ativailhas();
}

SHORTCKT::~SHORTCKT() = default;

bool SHORTCKT::preparado() const
{
  return sislin_ && sislin_->estado() == 1;
}

int SHORTCKT::inicializa()
{
  // Old factors, numbering and results go before anything can fail. With barrafalta_ null,
  // matrizfalta, posfalta and impedancia return early, so the impedance columns still held from an
  // earlier fault are not used there.
  sislin_.reset();
  ordem_.clear();
  prim_.clear();
  posicao_.clear();
  barrafalta_ = nullptr;
  ifalta_.zera();
  vfalta_.zera();
  inos_.zera();
  if (!montailhas() || !verificamodelos())
    return 0;
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j) {
      MODEL *m = b->shunt(j)->model();
      // Models are dereferenced without a test because verificamodelos has already passed. The
      // mode is set before the update so that the update runs in that mode.
      m->setmodo(1);
      m->atualiza(0, 0);
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      MODEL *m = b->serie(j)->model();
      m->setmodo(1);
      m->atualiza(0, 0);
    }
  }
  ajustou();
  montasistema();
  return 1;
}

void SHORTCKT::reaplicaajustes()
{
  APPS::reaplicaajustes();
  retomamodo(1);
}

void SHORTCKT::montasistema()
{
  sislin_.reset();
  const unsigned n = nequacoes();
  if (n == 0)
    return;
  auto s = std::make_unique<cSisLin>(n);
  {
    Faixa f(cronometro, 2);
    s->setmatriz(montaybus());
  }
  // This must precede the factorisation. Only an exactly zero diagonal is replaced; a small
  // nonzero one stays as assembled.
  for (unsigned k = 1; k <= n; ++k) {
    CelMat<complex> *d = s->A.diagonal(k);
    if (d && d->val == complex(0.0))
      d->val = complex(1e-4, 0.0);
  }
  {
    Faixa f(cronometro, 3);
    s->fatora();
  }
  // The numbering the factors belong to.
  ordem_.resize((size_t)maxbarra());
  prim_.resize((size_t)maxbarra());
  posicao_.clear();
  posicao_.reserve((size_t)maxbarra());
  for (int i = 1; i <= maxbarra(); ++i) {
    ordem_[(size_t)i - 1] = barra(i);
    // This is the number of equations ahead of the bus, so node k is equation prim_ + k: with 6
    // stored, a three-node bus owns equations 7, 8 and 9.
    prim_[(size_t)i - 1] = (unsigned)barra(i)->posicao;
    posicao_[barra(i)] = i;
  }
  // The system is published last: if assembly or factorisation throws, sislin_ stays null and
  // aplica refuses faults.
  sislin_ = std::move(s);
}

// Positions start at 1, and callers subtract 1 to index prim_, so a bus that may be outside the
// numbering has to be tested for 0 first.
int SHORTCKT::posicaode(const BARRA *b) const
{
  auto it = posicao_.find(b);
  return it == posicao_.end() ? 0 : it->second;
}

// Writes only a_ and I, so a false return leaves the committed fault untouched. Example with one
// node, Z = j0.2, a bolted fault and Vpre = 1: Y = -j1e8, I + ZY is about 2e7, and the current is
// about -j5, that is 1/j0.2.
bool SHORTCKT::correntes(const Mat<complex> &Z, const Mat<complex> &Y, const BARRA *f, Vet<complex> &I)
{
  const int n = Y.rows();
  const unsigned e = prim_[(size_t)posicaode(f) - 1];
  a_.redimensiona(n, n);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      complex s = r == c ? complex(1.0) : complex(0.0);
      for (int k = 1; k <= n; ++k)
        s += Z((int)e + r, k) * Y(k, c);
      a_(r, c) = s;
    }
  if (!a_.inversa())
    return false;
  // I = Y A^-1 Vpre
  const STATEbar *st = f->state();
  // After the inversion a_ holds the inverse, and w = A^-1 Vpre is the post-fault voltage at the
  // fault nodes themselves; the current is then simply Y w. The array limits n to 3.
  complex w[3];
  for (int r = 1; r <= n; ++r) {
    complex s = 0.0;
    for (int k = 1; k <= n; ++k)
      s += a_(r, k) * complex(st->tensao(k));
    w[r - 1] = s;
  }
  I.zera();
  for (int r = 1; r <= n; ++r) {
    complex s = 0.0;
    for (int k = 1; k <= n; ++k)
      s += Y(r, k) * w[k - 1];
    I(r) = s;
  }
  return true;
}

void SHORTCKT::fases(const BARRA *f)
{
  switch (f->model3ph()) {
  case MOD_SEQPOS:
    ifalta_(1) = inos_(1);
    ifalta_(2) = A2 * inos_(1);
    ifalta_(3) = A1 * inos_(1);
    break;
  case MOD_SEQPNZ: {
    complex s[3] = {inos_(1), inos_(2), inos_(3)}, p[3];
    seqparafases(s, p);
    for (int k = 1; k <= 3; ++k)
      ifalta_(k) = p[k - 1];
    break;
  }
  default:
    for (int k = 1; k <= 3; ++k)
      ifalta_(k) = inos_(k);
  }
}

int SHORTCKT::aplica(BARRA *b, complex zg, complex za, complex zb, complex zc, int escreve)
{
  if (!b || !preparado() || !topologiaok())
    return 0;
  const int p = posicaode(b);
  if (p == 0)
    return 0;
  Faixa passo(cronometro, 1);
  // The post-fault update reads the models in current mode.
  retomaajustes();
  const int n = nosbarra(b);
  const unsigned e = prim_[(size_t)p - 1];
  const unsigned neq = sislin_->ordem();
  {
    Faixa f(cronometro, 4);
    ycalc_.redimensiona(n, n);
    ycalc_.zera();
    if (b->model3ph() == MOD_PHASES) {
      // Phases a, b, c and ground meet at the fault point, which is eliminated here: Yij = yi (if
      // i = j) - yi yj / S. With all four admittances equal to 1, S = 4, the diagonal is 0.75 and
      // the other terms are -0.25; each row sums to 0.25, the path to ground.
      const complex y[3] = {yfaltade(za), yfaltade(zb), yfaltade(zc)};
      const complex S = yfaltade(zg) + y[0] + y[1] + y[2];
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          ycalc_(i, j) = i == j ? y[i - 1] - y[i - 1] * y[j - 1] / S : -y[i - 1] * y[j - 1] / S;
    } else {
      // The other entries stay zero, so at a bus with negative and zero sequence nodes those two
      // currents come out as zero.
      ycalc_(1, 1) = yfaltade(zg);
    }
  }
  {
    Faixa f(cronometro, 5);
    zcalc_.redimensiona((int)neq, n);
    const complex *x = &sislin_->x.valor(1);
    for (int k = 1; k <= n; ++k) {
      // The right-hand side is cleared for each column, otherwise the unit current of the previous
      // node would remain and the columns would add up.
      sislin_->b.zera();
      sislin_->b.elem(e + (unsigned)k) = 1.0;
      {
        Faixa s(cronometro, 7);
        sislin_->resolve();
      }
      // Relies on the solution vector and each column of zcalc_ being contiguous, with one entry
      // per equation.
      std::copy(x, x + neq, &zcalc_(1, k));
    }
  }
  {
    Faixa f(cronometro, 9);
    if (!correntes(zcalc_, ycalc_, b, icalc_))
      throw EXCEPTION("Matriz de curto-circuito singular");
  }
  // From here on the new fault replaces the old one. fases and posfalta read these members, so the
  // swaps must come first.
  barrafalta_ = b;
  std::swap(zfalta_, zcalc_);
  std::swap(yfalta_, ycalc_);
  std::swap(inos_, icalc_);
  fases(b);
  {
    Faixa f(cronometro, 8);
    posfalta(escreve);
  }
  return 1;
}

// Takes the voltages now in the state of the faulted bus as pre-fault, so written post-fault
// voltages must be restored beforehand. vfalta_ keeps its old values until posfalta runs.
void SHORTCKT::matrizfalta()
{
  if (!barrafalta_)
    return;
  if (!correntes(zfalta_, yfalta_, barrafalta_, icalc_))
    throw EXCEPTION("Matriz de curto-circuito singular");
  std::swap(inos_, icalc_);
  fases(barrafalta_);
}

void SHORTCKT::posfalta(int escreve)
{
  BARRA *f = barrafalta_;
  if (!f)
    return;
  retomaajustes();
  // Writing in place is sound because each node's new voltage depends on its own old voltage and
  // the fault currents, not on other nodes' voltages.
  auto calcula = [&](BARRA *b, unsigned e) {
    STATEbar *st = b->state();
    const int nb = nosbarra(b);
    for (int k = 1; k <= nb; ++k) {
      const complex v = tensaoposfalta(b, e, k);
      if (b == f)
        vfalta_(k) = v;
      if (escreve)
        st->tensao(k) = v;
    }
    if (escreve)
      atualizamodelos(b);
  };
  if (escreve) {
    for (size_t i = 0; i < ordem_.size(); ++i)
      calcula(ordem_[i], prim_[i]);
  } else {
    // Without write-back only the faulted bus is evaluated, enough for vfalta_ and independent of
    // network size.
    calcula(f, prim_[(size_t)posicaode(f) - 1]);
  }
  if (f->model3ph() == MOD_SEQPOS) {
    vfalta_(2) = A2 * vfalta_(1);
    vfalta_(3) = A1 * vfalta_(1);
  } else if (f->model3ph() == MOD_SEQPNZ) {
    complex s[3] = {vfalta_(1), vfalta_(2), vfalta_(3)}, p[3];
    seqparafases(s, p);
    for (int k = 1; k <= 3; ++k)
      vfalta_(k) = p[k - 1];
  }
}

complex SHORTCKT::tensaoposfalta(BARRA *b, unsigned e, int k) const
{
  // The present state serves as Vpre. With Z = j0.2 and I = -j5 a voltage of 1 becomes 1 - 1 = 0;
  // applying this again to the written state would subtract the drop twice and give -1.
  complex v = b->state()->tensao(k);
  for (int i = 1; i <= zfalta_.cols(); ++i)
    v -= zfalta_((int)e + k, i) * inos_(i);
  return v;
}

std::vector<BARRA *> SHORTCKT::barraslidas(const std::vector<BARRA *> &barras) const
{
  std::vector<BARRA *> r;
  std::unordered_set<const BARRA *> vistas;
  auto poe = [&](BARRA *b) {
    if (b && posicaode(b) != 0 && vistas.insert(b).second)
      r.push_back(b);
  };
  for (BARRA *b : barras)
    poe(b);
  // The search goes one step out from the given buses; the far ends found are not expanded in
  // turn.
  for (BARRA *b : barras) {
    if (posicaode(b) == 0)
      continue;
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      poe(s->barra01());
      poe(s->barra02());
      // A line's current holds what its couplings induce from the other lines' end voltages.
      if (auto *lt = dynamic_cast<LT *>(s))
        for (int k = 1; k <= lt->mutuas.n; ++k)
          for (int l = 1; l <= 2; ++l)
            if (LT *outra = lt->mutuas[k]->lt(l); outra && outra != lt) {
              poe(outra->barra01());
              poe(outra->barra02());
            }
    }
  }
  return r;
}

void SHORTCKT::posfalta(const std::vector<BARRA *> &barras)
{
  if (!barrafalta_)
    return;
  retomaajustes();
  // All voltages are written before the first model update, because a series device depends on
  // both its ends and on the ends of coupled lines.
  for (BARRA *b : barraslidas(barras)) {
    const unsigned e = prim_[(size_t)posicaode(b) - 1];
    for (int k = 1; k <= nosbarra(b); ++k)
      b->state()->tensao(k) = tensaoposfalta(b, e, k);
  }
  for (BARRA *b : barras)
    if (posicaode(b) != 0)
      atualizamodelos(b);
}

namespace
{
// What posfalta(barras) writes: the states of the buses read, the devices at the given buses with
// their models.
template <class F>
void percorre(const std::vector<BARRA *> &lidas, const std::vector<BARRA *> &barras, F &&f)
{
  // Bus states come without a model, hence the null test in the callbacks.
  for (BARRA *b : lidas)
    f(b->state(), nullptr);
  for (BARRA *b : barras) {
    for (int j = 1; j <= b->maxshunt(); ++j)
      f(b->shunt(j)->state(), b->shunt(j)->model());
    for (int j = 1; j <= b->maxserie(); ++j)
      f(b->serie(j)->state(), b->serie(j)->model());
  }
}
} // namespace

void SHORTCKT::salvabarras(const std::vector<BARRA *> &barras)
{
  // Must run before posfalta overwrites the states, and restaurabarras needs the same list to walk
  // the same objects.
  percorre(barraslidas(barras), barras, [](STATE *st, MODEL *m) {
    st->salva();
    if (m)
      m->salva();
  });
}

void SHORTCKT::restaurabarras(const std::vector<BARRA *> &barras)
{
  percorre(barraslidas(barras), barras, [](STATE *st, MODEL *m) {
    st->restaura();
    if (m)
      m->restaura();
  });
}

// ---- Results ------------------------------------------------------------------------------------

namespace
{
complex sequencia(const complex v[3], int s)
{
  complex r[3], c[3];
  pesos(s, r, c);
  // For the balanced set (1, A2, A1), s = 1 sums to 3 and gives 1, while s = 2 and s = 0 sum to
  // zero.
  return (v[0] * r[0] + v[1] * r[1] + v[2] * r[2]) * UMTERCO;
}
} // namespace

complex SHORTCKT::corrente(int k, int unid) const
{
  if (k < 1 || k > 3)
    return 0.0;
  double f = 1.0;
  // With a base of 100 MVA and 138 kV the factor is about 0.418 kA, so 10 per unit reads as 4.18
  // kA.
  if (unid != PU && barrafalta_)
    f = MVAbase / (RAIZ3 * barrafalta_->vnom());
  return f * complex(ifalta_(k));
}

complex SHORTCKT::corrente1(int unid) const
{
  const complex i[3] = {corrente(1, unid), corrente(2, unid), corrente(3, unid)};
  return sequencia(i, 1);
}

complex SHORTCKT::corrente2(int unid) const
{
  const complex i[3] = {corrente(1, unid), corrente(2, unid), corrente(3, unid)};
  return sequencia(i, 2);
}

complex SHORTCKT::corrente0(int unid) const
{
  const complex i[3] = {corrente(1, unid), corrente(2, unid), corrente(3, unid)};
  return sequencia(i, 0);
}

complex SHORTCKT::tensao(int k, int unid) const
{
  if (k < 1 || k > 3)
    return 0.0;
  double g = 1.0;
  if (unid != PU && barrafalta_)
    g = barrafalta_->vnom();
  return g * complex(vfalta_(k));
}

complex SHORTCKT::tensao1(int unid) const
{
  const complex v[3] = {tensao(1, unid), tensao(2, unid), tensao(3, unid)};
  return sequencia(v, 1);
}

complex SHORTCKT::tensao2(int unid) const
{
  const complex v[3] = {tensao(1, unid), tensao(2, unid), tensao(3, unid)};
  return sequencia(v, 2);
}

complex SHORTCKT::tensao0(int unid) const
{
  const complex v[3] = {tensao(1, unid), tensao(2, unid), tensao(3, unid)};
  return sequencia(v, 0);
}

complex SHORTCKT::impedancia(const BARRA *b, int s) const
{
  const BARRA *f = barrafalta_;
  if (!f)
    return 0.0;
  if (!b)
    b = f;
  const int p = posicaode(b);
  if (p == 0 || zfalta_.cols() == 0)
    return 0.0;
  const int e = (int)prim_[(size_t)p - 1];
  const int mb = b->model3ph(), mf = f->model3ph();
  auto Z = [&](int r, int c) { return zfalta_(e + r, c); };
  complex r[3], c[3];
  pesos(s, r, c);
  if (mb == MOD_SEQPOS && mf == MOD_SEQPOS)
    return s == 1 ? Z(1, 1) : complex(0.0);
  if (mb == MOD_PHASES && mf == MOD_PHASES) {
    // Computes r Z c / 3. With self terms j0.2 and mutual terms j0.05, positive and negative
    // sequence give j0.15 and zero sequence gives j0.3.
    complex z = 0.0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        z += r[i - 1] * Z(i, j) * c[j - 1];
    return z * UMTERCO;
  }
  // The row is already a sequence voltage, so no third is applied; c spreads the unit sequence
  // current over the faulted phases.
  if (mb == MOD_SEQPOS && mf == MOD_PHASES)
    return Z(1, 1) * c[0] + Z(1, 2) * c[1] + Z(1, 3) * c[2];
  // Here the fault has a single column, and r gathers the three phase voltages at b, which does
  // need the third.
  if (mb == MOD_PHASES && mf == MOD_SEQPOS)
    return (r[0] * Z(1, 1) + r[1] * Z(2, 1) + r[2] * Z(3, 1)) * UMTERCO;
  return 0.0;
}

complex SHORTCKT::impedancia1(BARRA *b) const
{
  return impedancia(b, 1);
}

complex SHORTCKT::impedancia2(BARRA *b) const
{
  return impedancia(b, 2);
}

complex SHORTCKT::impedancia0(BARRA *b) const
{
  return impedancia(b, 0);
}
