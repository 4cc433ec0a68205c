/*
 * Computes a starting voltage profile for one island and generator powers to match it. The
 * constructor orders the buses, types them and writes set-point voltages; executa then runs the
 * requested passes, which share the voltages held in the buses' states and improve or overwrite
 * them in place. tipos_, indexed by bus position, decides which rows of the linear systems are
 * pinned and which generators are adjusted, so it has to agree with the numbering in force.
 * Balances add up drawn power, which is why corrections are subtracted. atualizageradores is a
 * separate step that callers run themselves.
 */
#include "apps/lflow.h"

#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/state/state.h"
#include "utils/numeric/sislin.h"

#include <cmath>
#include <cstring>

namespace
{
bool egerador(const DEVICE *d)
{
  return std::strcmp(d->type(), "GERADOR") == 0;
}

bool chamado(MODEL *m, const char *a, const char *b)
{
  return std::strcmp(m->name(), a) == 0 || std::strcmp(m->name(), b) == 0;
}

double param(MODEL *m, const char *nome, double omissao)
{
  return m->parm(nome) ? m->valor(nome) : omissao;
}

double angulo(complex V)
{
  // std::arg gives pi for a zero whose real part is -0.0; a zero voltage is given the angle 0
  // instead.
  return V == complex(0.0, 0.0) ? 0.0 : std::arg(V);
}

// Power given to a generator's state, then its model brought to it and the set points written
// back (the initialisation may move them).
void ajusta(SHUNT *g, MODEL *m, complex S, const char *n1, double v1, const char *n2, double v2)
{
  g->state()->setpotencia(S, -1);
  g->state()->setmodo(m->modo(), 0);
  m->inicializa();
  m->setvalor(n1, v1, nullptr);
  m->setvalor(n2, v2, nullptr);
}
} // namespace

LFLOWstd::LFLOWstd(ILHA *ilha, int ordem) : APPS(ilha)
{
  acumulado_ = 0.0;
  // Comes first because classifica sizes tipos_ by maxbarra() and both following steps walk the
  // buses by position.
  ordena(ordem);
  classifica();
  tensaoinicial();
  status_ = 3;
  setfreq(1.0, 0);
}

LFLOWstd::~LFLOWstd() = default;

int LFLOWstd::pos(const BARRA *b) const
{
  // The last test matters: a bus of another analysis may carry a sequence number that is in range
  // here.
  if (!b || b->seq < 1 || b->seq > maxbarra() || barra(b->seq) != b)
    return 0;
  return b->seq;
}

void LFLOWstd::classifica()
{
  ref_ = nullptr;
  acumulado_ = 0.0;
  const int n = maxbarra();
  tipos_.assign((size_t)n + 1, PQ);
  for (int i = 1; i <= n; ++i) {
    BARRA *b = barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *s = b->shunt(j);
      MODEL *m = s->model();
      if (!egerador(s) || !m)
        continue;
      const double qmn = m->valor("Qmn"), qmx = m->valor("Qmx");
      // Equal limits leave no reactive power to regulate with, so the bus stays PQ: Qmn = Qmx =
      // 0.2, for example.
      if (chamado(m, "GERADOR#Mdl:PV", "GERADOR3ph#Mdl:PV+") && qmn != qmx)
        tipos_[(size_t)i] = PV;
      if (chamado(m, "GERADOR#Mdl:V0", "GERADOR3ph#Mdl:V0+")) {
        tipos_[(size_t)i] = REF;
        ref_ = b;
      }
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      if (std::strcmp(s->type(), "OLTC") != 0)
        continue;
      OLTC *o = static_cast<OLTC *>(s);
      // A device is listed at each bus it connects, and classifica may run again; the set keeps it
      // from entering the list twice.
      if (temoltc_.insert(o).second)
        oltcs_.add(o);
    }
  }
}

void LFLOWstd::setparam(int flags, double valor)
{
  if (flags & 1)
    tol_ = valor;
  if (flags & 2)
    maxit_ = (int)valor;
  if (flags & 8)
    tol2_ = valor;
  if (flags & 4)
    fator_ = valor;
}

double LFLOWstd::getparam(int flags)
{
  if (flags & 1)
    return tol_;
  if (flags & 2)
    return maxit_;
  if (flags & 8)
    return tol2_;
  if (flags & 4)
    return fator_;
  return 0.0;
}

void LFLOWstd::executa(int flags)
{
  executa2(flags & 0xF, 7);
  if (flags & 0x100)
    oplim_ = 0x100;
  // Tested after 0x100, so it wins when both bits are given; with neither, the earlier choice
  // stands.
  if (flags & 0x200)
    oplim_ = 0x200;
  if (flags & 0x40)
    optap_ = 0x40;
  if (flags & 0x80)
    optap_ = 0x80;
}

// The order is fixed whatever the flags: a flat start replaces the set-point voltages, and the DC
// flow and the decoupled iteration work on what the passes before them left.
void LFLOWstd::executa2(int flags, int dflags)
{
  if (flags & 1)
    tensaoinicial();
  if (flags & 2)
    partidaplana();
  if (flags & 4)
    fluxodc();
  if (flags & 8)
    desacoplado(1, dflags ? dflags : 7);
}

int LFLOWstd::opcoes()
{
  return oplim_ | optap_ | oprele_;
}

int LFLOWstd::setref(NO *no)
{
  if (!no || ref_)
    return 0;
  return setrefbarra(no->barra());
}

// Works only while there is no reference, and only for a bus of the first island. The result
// counts the generators at the bus, so 0 can also come back after a bus without generators has
// been made the reference.
int LFLOWstd::setrefbarra(BARRA *b)
{
  if (!b || maxilha() == 0 || b->ilha() != ilha(1) || ref_)
    return 0;
  // Must precede pos, which relies on the buses' sequence numbers.
  retomanumeracao();
  const int p = pos(b);
  if (p == 0)
    return 0;
  ref_ = b;
  tipos_[(size_t)p] = REF;
  refalterada();
  int n = 0;
  for (int j = 1; j <= b->maxshunt(); ++j)
    if (egerador(b->shunt(j)))
      ++n;
  return n;
}

void LFLOWstd::tensaoinicial()
{
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    b->leestado();
    STATEbar *st = b->state();
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *g = b->shunt(j);
      MODEL *m = g->model();
      if (!egerador(g) || !m)
        continue;
      // Read again for each generator, so a set point missing from its model falls back on what
      // the bus holds, an earlier generator's writing included. A bus at 0.98 and 0.1 rad with
      // Vref 1.05 and no Aref goes to 1.05 at 0.1 rad.
      complex V = st->tensaopos(1000);
      double mod = std::abs(V), ang = angulo(V);
      if (m->parm("Vref"))
        mod = m->valor("Vref");
      if (m->parm("Aref"))
        ang = m->valor("Aref");
      st->settensao(tens(mod, ang, POLAR));
    }
  }
}

void LFLOWstd::partidaplana()
{
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    STATEbar *st = b->state();
    st->settensao(tens(1.0, anguloref(), POLAR));
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *g = b->shunt(j);
      MODEL *m = g->model();
      if (!egerador(g) || !m)
        continue;
      st->settensao(tens(param(m, "Vref", 1.0), param(m, "Aref", 0.0), POLAR));
      if (tipos_[(size_t)i] == REF) {
        const double vr = m->valor("Vref"), ar = m->valor("Aref");
        ajusta(g, m, 0.0, "Vref", vr, "Aref", ar);
      } else if (tipos_[(size_t)i] == PV) {
        const double P = m->valor("P"), vr = m->valor("Vref");
        // Generated power is negative as drawn power: P = 0.8 with unids = 2 gives -1.6. The
        // reactive part starts at zero.
        ajusta(g, m, complex(-P * param(m, "unids", 1.0), 0.0), "P", P, "Vref", vr);
      }
    }
  }
}

void LFLOWstd::atualizageradores()
{
  for (int i = 1; i <= maxbarra(); ++i) {
    const int tipo = tipos_[(size_t)i];
    if (tipo != REF && tipo != PV)
      continue;
    BARRA *b = barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *g = b->shunt(j);
      MODEL *m = g->model();
      if (!egerador(g) || !m)
        continue;
      // Taken anew for each generator, so a second one at the bus sees the balance the first has
      // already changed.
      const complex B = balancobarra(i);
      const complex S = g->state()->potenciatotal(1000);
      if (tipo == REF) {
        const double vr = m->valor("Vref"), ar = m->valor("Aref");
        // Subtracting the balance closes it: a generator at -0.5 beside 0.7 drawn by the rest has
        // B = 0.2 and moves to -0.7. A PV generator, below, keeps its set active power and closes
        // the reactive part only.
        ajusta(g, m, S - B, "Vref", vr, "Aref", ar);
      } else {
        const double P = m->valor("P"), vr = m->valor("Vref");
        ajusta(g, m, complex(-P * param(m, "unids", 1.0), S.imag() - B.imag()), "P", P, "Vref", vr);
      }
    }
  }
}

int LFLOWstd::refaz()
{
  if (montailhas() && verificamodelos())
    classifica();
  return 0;
}

int LFLOWstd::tipobarra(int p)
{
  // The size test covers a numbering that has grown since tipos_ was filled.
  if (p < 1 || p > maxbarra() || (size_t)p >= tipos_.size())
    return -1;
  return tipos_[(size_t)p];
}

complex LFLOWstd::balancobarra(int p)
{
  if (p < 1 || p > maxbarra())
    return 0.0;
  BARRA *b = barra(p);
  complex s = 0.0;
  for (int j = 1; j <= b->maxshunt(); ++j)
    s += b->shunt(j)->state()->potenciatotal(1000);
  for (int j = 1; j <= b->maxserie(); ++j) {
    SERIE *d = b->serie(j);
    s += d->state()->potenciatotal(d->terminal(b), 1000);
  }
  return s;
}

double LFLOWstd::residuomax()
{
  double max = 0.0;
  for (int i = 1; i <= maxbarra(); ++i) {
    const complex s = balancobarra(i);
    // The comparison is strict: ties keep the first bus, and when nothing exceeds zero posresmax_
    // keeps its earlier value.
    if (tamanho(s.real()) > max) {
      max = tamanho(s.real());
      posresmax_ = i;
    }
    if (tamanho(s.imag()) > max) {
      max = tamanho(s.imag());
      posresmax_ = i;
    }
  }
  resmax_ = max;
  return max;
}

double LFLOWstd::residuoquad()
{
  double r = 0.0;
  for (int i = 1; i <= maxbarra(); ++i)
    r += std::norm(balancobarra(i));
  return r;
}

complex LFLOWstd::perdas()
{
  complex s = 0.0;
  for (int i = 1; i <= maxbarra(); ++i) {
    BARRA *b = barra(i);
    for (int j = 1; j <= b->maxserie(); ++j)
      s += b->serie(j)->state()->perdas(1000);
  }
  // A device between two buses of the island is met from both: one line losing 0.02 adds up to
  // 0.04 before halving.
  return 0.5 * s;
}

// ---- DC and fast decoupled passes ------------------------------------------------------------------

void LFLOWstd::montabp(rMatriz &B)
{
  for (int i = 1; i <= maxbarra(); ++i) {
    if (tipos_[(size_t)i] == REF) {
      // With the right-hand side of 1e-10 the callers give this row, the solution is about 1e-20,
      // so the reference does not move.
      B.elem((unsigned)i, (unsigned)i) = 1e10;
      continue;
    }
    BARRA *b = barra(i);
    for (int k = 1; k <= b->maxserie(); ++k) {
      SERIE *s = b->serie(k);
      const complex y = s->state()->admtmutuapos(1);
      // The small constant avoids a division by zero for a missing or purely real admittance; y =
      // -j10 gives 1/y = j0.1 and bk = 10.
      const double bk = (y == complex(0.0, 0.0) || y.imag() == 0.0) ? 1e-6 : 1.0 / (1.0 / y).imag();
      B.elem((unsigned)i, (unsigned)i) += bk;
      const int f = pos(s->outrabarra(b));
      // A reference neighbour still counts in the diagonal above, but needs no coupling term
      // because its correction is practically zero.
      if (f != 0 && tipos_[(size_t)f] != REF)
        B.elem((unsigned)i, (unsigned)f) -= bk;
    }
  }
}

void LFLOWstd::montabpp(rMatriz &B)
{
  std::vector<int> marca((size_t)maxbarra() + 1, 0);
  for (int i = 1; i <= maxbarra(); ++i) {
    if (tipos_[(size_t)i] != PQ) {
      B.elem((unsigned)i, (unsigned)i) = 1e10;
      continue;
    }
    BARRA *b = barra(i);
    bool diagonal = false;
    for (int k = 1; k <= b->maxserie(); ++k) {
      const int f = pos(b->serie(k)->outrabarra(b));
      // marca holds the last row that reached each bus, so a parallel device is skipped without
      // clearing the vector between rows; ybus already contains its share.
      if (f == 0 || marca[(size_t)f] == i)
        continue;
      marca[(size_t)f] = i;
      if (!diagonal) {
        B.elem((unsigned)i, (unsigned)i) = -ybus(i, i).imag();
        diagonal = true;
      }
      if (f != i && tipos_[(size_t)f] == PQ)
        B.elem((unsigned)i, (unsigned)f) = -ybus(i, f).imag();
    }
  }
}

void LFLOWstd::fluxodc()
{
  retomanumeracao();
  const int n = maxbarra();
  if (n == 0)
    return;
  rSisLin S((unsigned)n);
  montabp(S.A);
  S.fatora();
  for (int i = 1; i <= n; ++i) {
    double p = 1e-10;
    if (tipos_[(size_t)i] != REF) {
      BARRA *b = barra(i);
      p = 0.0;
      for (int j = 1; j <= b->maxshunt(); ++j)
        p += b->shunt(j)->state()->potenciatotal(1000).real();
    }
    S.b.elem((unsigned)i) = p;
  }
  S.resolve();
  for (int i = 1; i <= n; ++i)
    if (tipos_[(size_t)i] != REF) {
      STATEbar *st = barra(i)->state();
      // The angle is the solution with its sign changed: a bus drawing 0.5 through b = 10 from the
      // reference gets x = 0.05 and the angle -0.05. The magnitude is kept.
      st->settensao(tens(std::abs(complex(st->tensaopos(1000))), -S.x.valor((unsigned)i), POLAR));
    }
}

void LFLOWstd::gaussseidel() {}

void LFLOWstd::desacoplado(unsigned a, int flags)
{
  retomanumeracao();
  const int n = maxbarra();
  if (n == 0)
    return;
  rSisLin S1((unsigned)n), S2((unsigned)n);
  montabp(S1.A);
  montabpp(S2.A);
  // Both matrices are built and factored once and serve all the iterations; only the right-hand
  // sides change.
  S1.fatora();
  S2.fatora();
  auto V = [&](int i) { return complex(barra(i)->state()->tensaopos(1000)); };
  auto poe = [&](int i, double mod, double ang) { barra(i)->state()->settensao(tens(mod, ang, POLAR)); };
  for (unsigned k = 1; k <= a; ++k) {
    // Angles.
    double r0 = residuoquad();
    for (int i = 1; i <= n; ++i)
      S1.b.elem((unsigned)i) = tipos_[(size_t)i] == REF ? 1e-10 : balancobarra(i).real() / std::abs(V(i));
    S1.resolve();
    if (flags & 1)
      for (int i = 1; i <= n; ++i)
        if (tipos_[(size_t)i] != REF)
          poe(i, std::abs(V(i)), angulo(V(i)) - S1.x.valor((unsigned)i));
    if (flags & 4) {
      const double r1 = residuoquad();
      // The squared residual grew, so the full step is taken back and a shorter one made: r0 = 1
      // and r1 = 2 give rho = 0.5 and 0.4 of the step. If the angle corrections are off, nothing
      // moved, r1 equals r0 and this is skipped.
      if (r1 != 0.0 && r0 / r1 < 1.0) {
        const double rho = r0 / r1;
        for (int i = 1; i <= n; ++i)
          if (tipos_[(size_t)i] != REF) {
            const double x = S1.x.valor((unsigned)i);
            poe(i, std::abs(V(i)), (angulo(V(i)) + x) - 0.8 * rho * x);
          }
      }
    }
    // Magnitudes.
    r0 = residuoquad();
    // These balances already see the corrected angles. Rows of PV and reference buses meet their
    // pinned diagonals, so their solutions are practically zero.
    for (int i = 1; i <= n; ++i)
      S2.b.elem((unsigned)i) = tipos_[(size_t)i] == PQ ? balancobarra(i).imag() / std::abs(V(i)) : 1e-10;
    S2.resolve();
    if (flags & 2)
      for (int i = 1; i <= n; ++i)
        if (tipos_[(size_t)i] == PQ)
          poe(i, std::abs(V(i)) - S2.x.valor((unsigned)i), angulo(V(i)));
    if (flags & 4) {
      const double r1 = residuoquad();
      if (r1 != 0.0 && r0 / r1 < 1.0) {
        const double rho = r0 / r1;
        for (int i = 1; i <= n; ++i)
          if (tipos_[(size_t)i] == PQ) {
            const double x = S2.x.valor((unsigned)i);
            // From 1.0 with x = 0.1 the full step gave 0.9; at rho = 0.5 this restores 1.0 and
            // takes off 0.04, leaving 0.96.
            poe(i, (std::abs(V(i)) + x) - 0.8 * rho * x, angulo(V(i)));
          }
      }
    }
  }
}
