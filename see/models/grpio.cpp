/*
 * Connects control models to the network: output blocks write model results into the state of a
 * device, and input blocks bring node voltages, frequency, currents, powers and switch status into
 * a model. During an update, an output block has its sources computed (calcentradas) and then
 * copies them into the device state (inic), using the key that setdevice obtained by locking that
 * state. For the Newton matrix, injeta describes one end of the device in a Terminal, and
 * injetatodos adds its derivative rows, imaginary then real for each component. iCORR and iPOTE
 * ask the device's model for such rows again through INPDEVC::linhasinj. Terminal voltage blocks
 * are created at first need; until then a positive-sequence voltage is read directly from the bus.
 */
#include "see/models/grpio.h"

#include "see/models/models.h"
#include "see/models/saidastensao.h"
#include "see/nvdevc.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace
{

bool grupo(DEVICE *dev, const char *g)
{
  // A null device belongs to no group, so callers may pass the result of a failed lookup.
  return dev && std::strcmp(dev->group(), g) == 0;
}

// conj(S / V); 0 at a voltage of exactly zero, as the device states take it.
complex divconj(complex S, complex V)
{
  // With S = 1 + j0.5 and V = 2, d is 4 and the result is 2/4 - j(2·0.5)/4 = 0.5 - j0.25, the
  // current that draws S at V.
  double d = V.real() * V.real() + V.imag() * V.imag();
  if (d == 0.0)
    return 0.0;
  return complex((V.real() * S.real() + V.imag() * S.imag()) / d,
                 (V.imag() * S.real() - V.real() * S.imag()) / d);
}

[[noreturn]] void errorepr(BLC *b, const char *texto)
{
  // The block's own description follows the message, so the user can find which block of which
  // model failed. Control does not return to the caller.
  std::string s = texto;
  s += "\n";
  BLC::descreve(b, &s);
  throw EXCEPTION(s);
}

// A representation whose rows the injection placement knows for a bus of phase model mb: the
// same, or phases on a positive-sequence bus.
bool compativel(int rep, int mb)
{
  // The relation is one way: coloca can fold three phase rows into one positive-sequence pair, but
  // a positive-sequence injection cannot be spread over a bus that has separate phases.
  return rep == mb || (rep == MOD_PHASES && mb == MOD_SEQPOS);
}

void confere(BLC *b, int rep, int mb)
{
  if (!compativel(rep, mb))
    errorepr(b, "Representacao do modelo incompativel com a da barra no calculo de derivadas");
}

void filtra(dP *l, int filtro, BLC *bloco)
{
  // The filter is a sum of bits, applied independently: 5 = 1 + 4 removes the network terms and
  // then filters by block, leaving reference terms to filtramodelo.
  if (filtro & 1)
    l->delnet();
  if (filtro & 2)
    l->delref();
  if (filtro & 4)
    l->filtramodelo(bloco);
}

// Lists of rows borrowed per thread, so that asking a block for rows allocates nothing once warm.
class ListaTemp
{
public:
  ListaTemp()
  {
    // The most recently returned list is taken first. A nested request simply finds the pool one
    // list shorter, or creates another list when it is empty.
    auto &p = pool();
    if (p.empty()) {
      l_ = new List<dP *>;
    } else {
      l_ = p.back();
      p.pop_back();
    }
  }
  ~ListaTemp()
  {
    // The list is emptied before it returns to the pool, because borrowers append their rows and
    // then read them from index 1; a leftover row would shift every position. The rows themselves
    // belong to the Seis object of the caller.
    l_->clear();
    pool().push_back(l_);
  }
  // A copy would put the same list into the pool twice, and two later borrowers would then fill
  // one list together.
  ListaTemp(const ListaTemp &) = delete;
  ListaTemp &operator=(const ListaTemp &) = delete;
  List<dP *> &operator*() { return *l_; }

private:
  struct Pool {
    std::vector<List<dP *> *> v;
    // Runs when the thread ends and frees the lists that were returned to this thread's pool.
    ~Pool()
    {
      for (auto *l : v)
        delete l;
    }
  };
  static std::vector<List<dP *> *> &pool()
  {
    // One pool for each thread, so borrowing and returning need no lock.
    thread_local Pool p;
    return p.v;
  }
  List<dP *> *l_;
};

// Six work rows of the coordinate form of a given row.
struct Seis {
  dPtemp t[6];
  explicit Seis(const dP *m) : t{dPtemp(m), dPtemp(m), dPtemp(m), dPtemp(m), dPtemp(m), dPtemp(m)} {}
  // Counts from 0, unlike the lists of rows, which count from 1.
  dP *operator[](int i) { return t[i].get(); }
};

// ---- Injection rows of one terminal -----------------------------------------------------------
//
// The injection at a terminal, component k: Σj Yt(k, j)·Vt,j + Σj Ys(k, j)·(Vt,j − Vo,j) plus the
// specified injection, as a current (mode 1) or as the power Vt,k·conj(…) (mode 2). A shunt has
// no series part, a coupling neither own admittance nor specified injection.
struct Terminal {
  BLCOUT *b;
  // n is the number of components. modo says what the rows must express and tipo what the inputs
  // supply: 1 current, 2 power. A coupling sets tipo to 0, which is not consulted because its iinj
  // stays at -1.
  int n, modo, tipo;
  int iinj = -1; // inputs before the specified injection (-1: none)
  int iy = -1;   // inputs before the own admittance matrix (-1: none)
  int iys = -1;  // inputs before the series admittance matrix (-1: none)
  // Reads the series matrix with row and column exchanged, as terminal 2 of a phase model needs
  // when the device is flagged as transposed.
  bool transp = false;
  BLCINP *vt = nullptr, *vo = nullptr;
  // Components use indices 1 to 3; element 0 is left unused so that the subscripts match those of
  // the blocks.
  complex Vt[4], Vo[4];

  // Fixed values (BLCOUT::setfixos) are plain parameters' values: no source, no row.
  VAROUT *fonte(int i) { return b->fixos() ? nullptr : b->inp(i)->ptrcnx; }
  double val(int i)
  {
    if (b->fixos()) {
      // A null pointer stands for an input without a value and reads as 0, the same as an
      // unconnected input below.
      const double *f = b->fixo(i);
      return f ? *f : 0.0;
    }
    VAROUT *s = fonte(i);
    return s ? s->val() : 0.0;
  }
  void linha(int i, dP *l)
  {
    // Lets the source add its own derivatives to the row; an unconnected input adds nothing.
    if (VAROUT *s = fonte(i))
      s->dp(l);
  }
  // Whether the inputs' derivative rows are all empty: no source, or a plain parameter (a
  // reference does have a row). Their work rows and sums are then skipped, which changes nothing.
  bool semlinha(int i)
  {
    VAROUT *s = fonte(i);
    return !s || (s->e(TV_PARM) && !s->e(TV_REF));
  }
  // Tests the two inputs of one complex quantity, i for the real or active part and i + 1 for the
  // other.
  bool semlinhas(int i) { return semlinha(i) && semlinha(i + 1); }
  // Index of the conductance input of element (i, j), with the susceptance right after it. For n =
  // 3, off = 6 and element (2, 1) this gives 6 + 2·(3 + 1) - 1 = 13, so B is input 14.
  int elem(int off, int i, int j) const { return off + 2 * ((i - 1) * n + j) - 1; }
};

bool mesmosbits(double a, double b)
{
  // Compares representations, not numbers: a NaN equals the same NaN and +0.0 differs from -0.0,
  // both contrary to ==. The voltage blocks need this to skip work only when recomputing would
  // reproduce identical bits.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

complex valorbloco(BLCINP *v, int k)
{
  // Takes the two outputs as real and imaginary parts, so the block must be in rectangular form.
  // The blocks made by the two bloco methods use form 1 for this reason.
  return complex(v->out(2 * k - 1)->val(), v->out(2 * k)->val());
}

// direto: R and M are the bus rows themselves (see direto below), not fresh work rows.
void linhasinj(Terminal &T, int k, dP *R, dP *M, bool direto = false)
{
  const int n = T.n;
  const complex Vk = T.Vt[k];
  const complex J(0.0, 1.0);
  // Each complex coefficient holds two derivatives at once: its real part goes to row R (real part
  // of the injection) and its imaginary part to row M. For the current Y·V they are Y on Re V and
  // jY on Im V.
  complex dT[4], eT[4], dO[4], eO[4]; // derivatives on the real and imaginary parts of Vt,j, Vo,j
  complex Yh[4], Ys[4];
  complex I = 0.0;
  for (int j = 1; j <= n; ++j) {
    // An absent matrix leaves its coefficient at zero, so the sums below need no separate cases
    // for shunts and couplings.
    if (T.iy >= 0) {
      int e = T.elem(T.iy, k, j);
      Yh[j] = complex(T.val(e), T.val(e + 1));
    }
    if (T.iys >= 0) {
      int e = T.transp ? T.elem(T.iys, j, k) : T.elem(T.iys, k, j);
      Ys[j] = complex(T.val(e), T.val(e + 1));
    }
    // The whole admittance current must be known before the voltage derivatives are finished,
    // because in power mode it multiplies the terminal voltage.
    I += Yh[j] * T.Vt[j] + Ys[j] * (T.Vt[j] - T.Vo[j]);
  }

  if (T.iinj >= 0) {
    int i1 = T.iinj + 2 * k - 1;
    complex X(T.val(i1), T.val(i1 + 1));
    // Work rows are created only if one of the two inputs has derivatives. With plain parameters
    // the voltage derivatives below are still needed, but no input rows are.
    const bool linhas = !T.semlinhas(i1);
    std::optional<dPtemp> t1, t2;
    dP *r1 = nullptr, *r2 = nullptr;
    if (linhas) {
      r1 = t1.emplace(R).get();
      r2 = t2.emplace(R).get();
      T.linha(i1, r1);
      T.linha(i1 + 1, r2);
    }
    // Inputs and wanted quantity are of the same kind, so the injection does not depend on the
    // voltage: only the rows of its inputs are passed on, with weight 1.
    if (T.modo == T.tipo) {
      if (linhas) {
        R->soma(r1, 1.0);
        M->soma(r2, 1.0);
      }
    } else if (T.modo == 1) {
      // Power inputs, current wanted: conj(S / V).
      double m2 = std::norm(Vk);
      // At zero voltage the contribution is left out, in agreement with divconj, which gives a
      // zero current there.
      if (m2 > 0.0) {
        double D = 1.0 / m2;
        if (linhas) {
          // Expands (P - jQ)·V/|V|². At V = 1 the real row receives the row of P and the imaginary
          // row minus the row of Q.
          R->soma(r1, Vk.real() * D);
          R->soma(r2, Vk.imag() * D);
          M->soma(r1, Vk.imag() * D);
          M->soma(r2, -Vk.real() * D);
        }
        complex cv = std::conj(Vk);
        // The current is conj(S)/conj(V), so its derivative is -q on Re V and +jq on Im V, since
        // conj(V) changes by -j for each unit of Im V.
        complex q = std::conj(X) / (cv * cv);
        dT[k] += -q;
        eT[k] += J * q;
      }
    } else {
      // Current inputs, power wanted: V·conj(I).
      if (linhas) {
        // Expands V·conj(I): the real part is Vr·Ir + Vi·Ii and the imaginary part Vi·Ir - Vr·Ii,
        // with the current inputs as variables and the voltage held.
        R->soma(r1, Vk.real());
        R->soma(r2, Vk.imag());
        M->soma(r1, Vk.imag());
        M->soma(r2, -Vk.real());
      }
      // The same product differentiated on the voltage, with the current held. This current is not
      // part of I, so the step for power mode after the loop does not count it again.
      dT[k] += std::conj(X);
      eT[k] += J * std::conj(X);
    }
  }

  for (int j = 1; j <= n; ++j) {
    complex dV = T.Vt[j] - T.Vo[j];
    // Needed when an admittance is itself computed by other blocks: its derivatives are weighted
    // by the voltage it multiplies. With constant admittances the step is skipped.
    if (T.iy >= 0 && !T.semlinhas(T.elem(T.iy, k, j))) {
      int e = T.elem(T.iy, k, j);
      dPtemp g(R), b(R);
      T.linha(e, g.get());
      T.linha(e + 1, b.get());
      if (T.modo == 1) {
        R->soma(g.get(), T.Vt[j].real());
        R->soma(b.get(), -T.Vt[j].imag());
        M->soma(g.get(), T.Vt[j].imag());
        M->soma(b.get(), T.Vt[j].real());
      } else {
        // The power of this element is conj(Y)·ef, hence G enters with ef and B with -j·ef. For ef
        // = 1 the real row gets G and the imaginary row gets -B.
        complex ef = Vk * std::conj(T.Vt[j]);
        R->soma(g.get(), ef.real());
        R->soma(b.get(), ef.imag());
        M->soma(g.get(), ef.imag());
        M->soma(b.get(), -ef.real());
      }
    }
    // Same treatment as the own admittance, but the series element multiplies the voltage
    // difference between the terminals. The element tested must be the one read below, hence the
    // repeated choice on the transposition.
    if (T.iys >= 0 && !T.semlinhas(T.transp ? T.elem(T.iys, j, k) : T.elem(T.iys, k, j))) {
      int e = T.transp ? T.elem(T.iys, j, k) : T.elem(T.iys, k, j);
      dPtemp g(R), b(R);
      T.linha(e, g.get());
      T.linha(e + 1, b.get());
      if (T.modo == 1) {
        R->soma(g.get(), dV.real());
        R->soma(b.get(), -dV.imag());
        M->soma(g.get(), dV.imag());
        M->soma(b.get(), dV.real());
      } else {
        complex ef = Vk * std::conj(dV);
        R->soma(g.get(), ef.real());
        R->soma(b.get(), ef.imag());
        M->soma(g.get(), ef.imag());
        M->soma(b.get(), -ef.real());
      }
    }
    // The near voltage is multiplied by the own and the series admittance together, the far
    // voltage only by the series one and with opposite sign.
    complex Y = Yh[j] + Ys[j];
    if (T.modo == 1) {
      dT[j] += Y;
      eT[j] += J * Y;
      dO[j] += -Ys[j];
      eO[j] += -J * Ys[j];
    } else {
      dT[j] += Vk * std::conj(Y);
      // The conjugate of Y·V changes by -j·conj(Y) for each unit of Im V, which is why the signs
      // here are opposite to those of the current mode.
      eT[j] += -J * Vk * std::conj(Y);
      dO[j] += -Vk * std::conj(Ys[j]);
      eO[j] += J * Vk * std::conj(Ys[j]);
    }
  }
  // Second half of the product rule: besides changing the current, Vk multiplies it. Without these
  // terms the diagonal derivatives of the power would be incomplete.
  if (T.modo == 2) {
    dT[k] += std::conj(I);
    eT[k] += J * std::conj(I);
  }

  if (direto) {
    for (int j = 1; j <= n; ++j) {
      R->somatens(T.vt, dT[j].real(), eT[j].real(), j);
      M->somatens(T.vt, dT[j].imag(), eT[j].imag(), j);
      // A shunt has no far terminal, so its dO and eO are zero and there is no block to attach
      // them to.
      if (T.vo) {
        R->somatens(T.vo, dO[j].real(), eO[j].real(), j);
        M->somatens(T.vo, dO[j].imag(), eO[j].imag(), j);
      }
    }
    return;
  }
  for (int j = 1; j <= n; ++j) {
    R->addtens(T.vt, dT[j].real(), eT[j].real(), j);
    M->addtens(T.vt, dT[j].imag(), eT[j].imag(), j);
    if (T.vo) {
      R->addtens(T.vo, dO[j].real(), eO[j].real(), j);
      M->addtens(T.vo, dO[j].imag(), eO[j].imag(), j);
    }
  }
}

// Whether a terminal's rows can go straight into the bus rows: they then hold only the two
// voltage blocks' terms (no input has a derivative row, no filter drops network terms), the blocks
// share the bus's representation, and they sit on different buses, so each pair of a work row
// would take one addition only; moving it into the bus row adds it once, which somatens does.
bool direto(Terminal &T, List<dP *> &linhas, int filtro, int mb)
{
  // Filter bit 1 drops network terms. Applied to the bus rows it would also remove what other
  // devices added, so that case must go through work rows.
  if ((filtro & 1) || (int)T.b->model3ph() != mb)
    return false;
  // The placed path creates its work rows from the first bus row, so the shortcut requires that
  // all rows of the terminal use that same coordinate form.
  for (int i = 2; i <= 2 * T.n; ++i)
    if (linhas[i]->forma != linhas[1]->forma)
      return false;
  for (BLCINP *v : {T.vt, T.vo}) {
    if (!v)
      continue;
    // Only a voltage block with the same components as its bus has outputs that correspond one to
    // one to the bus unknowns.
    if (std::strcmp(v->classe(), "iTENS") != 0 || v->model3ph() != v->model3phbarra())
      return false;
  }
  // With both ends on one bus, two terms would fall on the same unknown, and adding them one at a
  // time could round differently from adding their sum.
  if (!T.vt || (T.vo && T.vt->barra() == T.vo->barra()))
    return false;
  const int n = T.n;
  for (int k = 1; k <= n; ++k) {
    if (T.iinj >= 0 && !T.semlinhas(T.iinj + 2 * k - 1))
      return false;
    for (int j = 1; j <= n; ++j) {
      if (T.iy >= 0 && !T.semlinhas(T.elem(T.iy, k, j)))
        return false;
      // The transposition can be ignored here: all pairs (k, j) are visited, so the same set of
      // elements is tested either way.
      if (T.iys >= 0 && !T.semlinhas(T.elem(T.iys, k, j)))
        return false;
    }
  }
  return true;
}

// Rows of component k placed for a bus of phase model mb: in their own pair, or, for phases on
// a positive-sequence bus, folded into the positive-sequence current (mode 1) or the average
// phase power (mode 2).
void coloca(List<dP *> &linhas, int k, int rep, int mb, int modo, dP *R, dP *M)
{
  if (rep == mb) {
    // R and M are work rows dropped afterwards: their terms move instead of being copied.
    linhas[2 * k - 1]->acumula(M);
    linhas[2 * k]->acumula(R);
    return;
  }
  // Weight of the phase in mode 2: a third each, which gives the average of the three phase
  // powers.
  complex w = UMTERCO;
  // The positive-sequence current is (Ia + a·Ib + a²·Ic)/3. For phase b the weight is about -0.167
  // + j0.289.
  if (modo == 1)
    w = (k == 1 ? complex(1.0) : k == 2 ? alfa : alfa2) * UMTERCO;
  // Multiplies R + jM by the complex weight. For phase b the real row therefore takes about
  // -0.167·R - 0.289·M, and the imaginary row 0.289·R - 0.167·M.
  linhas[2]->soma(R, w.real());
  linhas[2]->soma(M, -w.imag());
  linhas[1]->soma(R, w.imag());
  linhas[1]->soma(M, w.real());
}

void injetatodos(Terminal &T, List<dP *> &linhas, int filtro, int mb)
{
  // Both paths give the same rows; the direct one avoids creating, filling and moving work rows
  // for what is the common case of constant inputs.
  if (direto(T, linhas, filtro, mb)) {
    for (int k = 1; k <= T.n; ++k)
      linhasinj(T, k, linhas[2 * k], linhas[2 * k - 1], true);
    return;
  }
  for (int k = 1; k <= T.n; ++k) {
    dPtemp R(linhas[1]), M(linhas[1]);
    linhasinj(T, k, R.get(), M.get());
    // Filtering must come before the placement: the work rows hold only this block's terms, while
    // the bus rows also hold those of other devices.
    filtra(R.get(), filtro, T.b);
    filtra(M.get(), filtro, T.b);
    coloca(linhas, k, T.b->model3ph(), mb, T.modo, R.get(), M.get());
  }
}

// Index 0 is empty so that the phase letters line up with components counted from 1.
const char *const FASES[] = {"", "a", "b", "c"};

// Names of a matrix of admittance inputs: G and B of every element, row-major.
void entradasmatriz(BLC *b, const char *prefixo, int n)
{
  // The order of creation is the layout that Terminal::elem and the admt methods compute. With
  // prefix "ser", three components give Gseraa, Bseraa, Gserab and so on; one component gives just
  // Gser and Bser.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      std::string suf = n == 1 ? "" : std::string(FASES[i]) + FASES[j];
      b->addinp((std::string("G") + prefixo + suf).c_str());
      b->addinp((std::string("B") + prefixo + suf).c_str());
    }
}

// Names of the injection inputs of a terminal ("" for a shunt, "1" or "2").
void entradasinj(BLC *b, const char *term, int tipo, int n)
{
  // Two inputs per component, real or active part first. Terminal "1" with three components starts
  // with I1are, I1aim for currents, or P1a, Q1a for powers; a one-component shunt has P and Q.
  for (int k = 1; k <= n; ++k) {
    std::string f = n == 1 ? "" : FASES[k];
    if (tipo == 1) {
      b->addinp((std::string("I") + term + f + "re").c_str());
      b->addinp((std::string("I") + term + f + "im").c_str());
    } else {
      b->addinp((std::string("P") + term + f).c_str());
      b->addinp((std::string("Q") + term + f).c_str());
    }
  }
}

// ---- The services the device code asks of this unit -------------------------------------------

class SERVBLCIO : public SERVBLC
{
public:
  BLCOUT *oothers(const char *nome) override { return new oOTHERS(nome); }
  BLCOUT *oserie(const char *nome, int tipo, int modo, int model) override
  {
    return new oSERIE(nome, tipo, modo, model);
  }
  const char *nomedevice(BLCINP *e) override
  {
    // The exact class name decides, which makes the cast below valid; any other input block gives
    // null.
    if (!e || std::strcmp(e->classe(), "iMODEL") != 0)
      return nullptr;
    return static_cast<iMODEL *>(e)->nomedevice();
  }
  void setdevice(BLCINP *e, DEVICE *d, int term) override
  {
    // Null arguments and other kinds of input block are ignored without an error.
    if (e && d && std::strcmp(e->classe(), "iMODEL") == 0)
      static_cast<iMODEL *>(e)->setdevice(d, term);
  }
};

// Installed when this unit is linked, that is in every program that has models.
SERVBLCIO servblcio;
// The initialiser runs the registration when the program loads. The service object is defined just
// before it in this unit and is therefore already constructed.
[[maybe_unused]] const bool instalado = (setservblc(&servblcio), true);

SERVINP *servinp_ = nullptr;

} // namespace

void setservinp(SERVINP *serv)
{
  // Passing null brings back the neutral service.
  servinp_ = serv;
}

SERVINP *servinp()
{
  // Callers can use the result without testing it, because a default service answers while none is
  // installed.
  static SERVINP neutro;
  return servinp_ ? servinp_ : &neutro;
}

int novachave()
{
  // A Weyl sequence through a mixing function: every thread takes its own step atomically.
  static std::atomic<std::uint32_t> estado{0x6D2B79F5u};
  // fetch_add returns the value before its step, so concurrent callers start from different
  // states. The step is odd, so the state visits all 2^32 values before it repeats.
  std::uint32_t x = estado.fetch_add(0x9E3779B9u, std::memory_order_relaxed);
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  // Keeps 15 bits and forces the lowest one, giving odd keys from 1 to 32767. Zero cannot occur,
  // as it means "not locked" in a state and "refused" to a caller. A mixed value ending in 0x0004
  // becomes 5. Keys may repeat.
  return (int)((x & 0x7FFFu) | 1u);
}

// ---- BLCOUT -----------------------------------------------------------------------------------

BLCOUT::BLCOUT(const char *nome, int maxinp) : BLC(nome, 0, maxinp) {}

BLCOUT::~BLCOUT() = default;

int BLCOUT::nodes() const
{
  return ncomp((int)_model);
}

double BLCOUT::x(int i)
{
  // With fixed values the inputs may not exist, so they are not consulted. The map counts from 0
  // and a negative entry means that the input has no value.
  if (fixos_)
    return mapafixos_[i - 1] >= 0 ? fixos_[mapafixos_[i - 1]] : 0.0;
  VAROUT *s = inputs[i]->ptrcnx;
  return s ? s->val() : 0.0;
}

void BLCOUT::calcentradas(int stamp)
{
  // The stamp is handed on to the sources, which identifies the update they are being computed
  // for. Empty positions and unconnected inputs are passed over.
  for (VARINP *e : inputs)
    if (e && e->ptrcnx)
      e->ptrcnx->calc(stamp);
}

int BLCOUT::trava(DEVICE *dev)
{
  // A device without a state has nothing to lock, yet still receives a nonzero key so that the
  // caller sees success.
  STATE *st = dev->state();
  if (!st)
    return novachave();
  // Another block already drives this device; 0 tells the caller that it did not get it.
  if (st->trava != 0)
    return 0;
  st->trava = novachave();
  return st->trava;
}

void BLCOUT::destrava(DEVICE *dev, int chave)
{
  STATE *st = dev ? dev->state() : nullptr;
  // Only the holder's key opens the lock: with 4321 stored, a call with 77 or 0 leaves it closed.
  if (st && chave != 0 && st->trava == chave)
    st->trava = 0;
}

int BLCOUT::prende(DEVICE *dev, DEVICE *&dono, int &chave)
{
  // The caller has already checked that the device has a state. On refusal neither dono nor chave
  // changes.
  if (dev->state()->trava != 0)
    return 0;
  dono = dev;
  chave = trava(dev);
  return chave;
}

void BLCOUT::solta(DEVICE *&dono, int &chave)
{
  if (!dono)
    return;
  // The lock is released while the device and the key are still known; clearing them first would
  // leave the state locked.
  destrava(dono, chave);
  chave = 0;
  dono = nullptr;
}

// ---- oSHUNT -----------------------------------------------------------------------------------

oSHUNT::oSHUNT(const char *nome, int tipo, int modo, int model, bool entradas) : BLCOUT(nome, -1)
{
  _model = (unsigned)model;
  VERIFICA(_model == MOD_SEQPOS || _model == MOD_PHASES);
  // Zero asks for the default, which is power both for the inputs and for the mode.
  tipo_ = tipo == 0 ? 2 : tipo;
  modo_ = modo == 0 ? 2 : modo;
  // Without inputs the block works on values supplied from outside until criaentradas is called.
  if (entradas)
    criaentradas();
}

void oSHUNT::criaentradas()
{
  VERIFICA(inputs.n() == 0);
  // Fixed values take precedence over inputs in x, so they are removed before the real inputs
  // appear.
  setfixos(nullptr, nullptr);
  int n = nodes();
  // Injections first, then admittances: 2 + 2 = 4 inputs for one component, 6 + 18 = 24 for three.
  // injeta and admt depend on this order.
  inputs.setcapacidade(2 * n + 2 * n * n);
  entradasinj(this, "", tipo_, n);
  entradasmatriz(this, "", n);
}

oSHUNT::~oSHUNT()
{
  // The device is unlocked and the voltage block disconnected before that block is deleted.
  deldevice();
  delete vtrm_;
}

DEVICE *oSHUNT::device()
{
  return dev_;
}

BLCINP *oSHUNT::vtrm(int)
{
  // A shunt has one terminal, so the argument is ignored. Asking for the block creates it, after
  // which semblc no longer applies.
  return bloco();
}

iTENS *oSHUNT::bloco()
{
  if (!vtrm_) {
    vtrm_ = new iTENS("Vtrm", 1, 1, (int)_model);
    // Made now, it holds the voltage now, as a block made before and evaluated now would.
    if (dev_) {
      // The owner is given first, since setno looks for the model's device through the root of the
      // block.
      vtrm_->owner = owner;
      vtrm_->setno(no_);
      vtrm_->inic();
    }
  }
  return vtrm_;
}

void oSHUNT::largatensao()
{
  // Without the block, semblc can again read a one-component voltage from the bus.
  delete vtrm_;
  vtrm_ = nullptr;
}

bool oSHUNT::semblc(complex &V)
{
  // An existing block must be used rather than bypassed, because its outputs are what other
  // readers see.
  if (vtrm_ || _model != MOD_SEQPOS)
    return false;
  // Unattached (a model whose values are being set), a block finds no node: the balanced 1 pu.
  if (!dev_) {
    V = 1.0;
    return true;
  }
  return iTENS::semblc(no_, V);
}

const BARRA *oSHUNT::barraterm()
{
  if (vtrm_)
    return vtrm_->barra();
  return no_ ? no_->barra() : nullptr;
}

int oSHUNT::repbarra()
{
  // Without a bus the block's own representation is returned, so that a comparison between the two
  // finds no conflict.
  if (vtrm_)
    return vtrm_->model3phbarra();
  const BARRA *b = barraterm();
  return b ? b->model3ph() : (int)_model;
}

complex oSHUNT::tensaoatual()
{
  complex V;
  // Only component 1 is returned. If the direct reading is not possible, the block is created and
  // brought up to date first.
  if (semblc(V))
    return V;
  iTENS *v = bloco();
  v->inicno(no_);
  return valorbloco(v, 1);
}

int oSHUNT::setdevice(DEVICE *dev)
{
  SHUNT *s = grupo(dev, "SHUNT") ? dynamic_cast<SHUNT *>(dev) : nullptr;
  if (!s)
    return 0;
  // Done before the lock is tested, so the same device can be attached again: its lock is freed
  // here. It also means that after a refusal the block has no device at all.
  deldevice();
  if (s->state()->trava != 0)
    return 0;
  dev_ = s;
  // The mode is set with key 0 while the state is still unlocked; the lock is taken as the last
  // step.
  s->state()->setmodo(modo_, 0);
  if (s->no())
    no_ = s->no();
  if (vtrm_) {
    vtrm_->owner = owner;
    vtrm_->setno(s->no());
  }
  chave_ = trava(s);
  return chave_;
}

void oSHUNT::deldevice()
{
  if (!dev_)
    return;
  // Unlocking needs dev_ and the key, so both are cleared only afterwards.
  destrava(dev_, chave_);
  chave_ = 0;
  if (vtrm_)
    vtrm_->desliga();
  no_ = nullptr;
  dev_ = nullptr;
}

int oSHUNT::setmodo(int modo)
{
  // Only a change between 1 and 2 is accepted. With a device attached, the mode kept is the one
  // its state reports back, so block and state agree.
  if ((modo == 2 && modo_ == 1) || (modo == 1 && modo_ == 2))
    modo_ = dev_ ? dev_->state()->setmodo(modo, chave_) : modo;
  return modo_;
}

complex oSHUNT::tensao(int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (!dev_)
    return 1.0;
  complex V;
  if (_cmp == 1 && semblc(V))
    return V;
  // The block is read as it stands. Callers evaluate it beforehand, through preparatensao or
  // inicno, when the bus voltage may have changed.
  return valorbloco(bloco(), _cmp);
}

complex oSHUNT::potinj(int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  return xc(2 * _cmp - 1);
}

complex oSHUNT::corrinj(int _cmp)
{
  // Both kinds of injection use the same pair of inputs; tipo_ decides whether the pair means a
  // current or a power.
  return potinj(_cmp);
}

complex oSHUNT::admt(int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  int n = nodes();
  // For three components, element (2, 3) is at 6 + 2·(3 + 3) - 1 = 17, with B at 18.
  return xc(2 * n + 2 * ((_cmp_i - 1) * n + _cmp_j) - 1);
}

complex oSHUNT::corrente(int _cmp)
{
  complex I = 0.0;
  for (int j = 1; j <= nodes(); ++j)
    I += admt(_cmp, j) * tensao(j);
  // A power input becomes a current at the present voltage. With a type other than 1 or 2, the
  // admittance current is discarded too and the result is 0.
  if (tipo_ == 1)
    return I + corrinj(_cmp);
  if (tipo_ == 2)
    return I + divconj(potinj(_cmp), tensao(_cmp));
  return 0.0;
}

complex oSHUNT::potencia(int _cmp)
{
  complex I = 0.0;
  for (int j = 1; j <= nodes(); ++j)
    I += admt(_cmp, j) * tensao(j);
  // With V = 1, an admittance of -j0.2 and a specified power of 0.5, the current is -j0.2 and the
  // result is 0.5 + j0.2.
  complex V = tensao(_cmp);
  if (tipo_ == 1)
    return V * std::conj(I + corrinj(_cmp));
  if (tipo_ == 2)
    return V * std::conj(I) + potinj(_cmp);
  return 0.0;
}

void oSHUNT::preparatensao()
{
  // A power injection in power mode does not read the terminal voltage: its block is left to
  // whatever reads it (injeta and residuo evaluate it first). Without a block the voltage is
  // read from the bus where it is read (tensao).
  complex V;
  if ((modo_ != 2 || tipo_ != 2) && !semblc(V))
    bloco()->inicno(no_);
}

void oSHUNT::escreveum(const double x[4])
{
  STATEsht *st = dev_->state();
  // The order of x is that of the inputs: the injection pair, then G and B.
  const complex X(x[0], x[1]);
  // The state stores what its mode expects, so inputs of the other kind are converted at the
  // terminal voltage: 1 + j0.5 of power at V = 1 is stored as the current 1 - j0.5. In a mode
  // other than 1 or 2 only the admittance is written.
  if (modo_ == 2)
    st->setpotinj(tipo_ == 2 ? X : tensao(1) * std::conj(X), chave_, 1);
  else if (modo_ == 1)
    st->setcorrinj(tipo_ == 2 ? divconj(X, tensao(1)) : X, chave_, 1);
  st->setadmt(complex(x[2], x[3]), chave_, 1, 1);
}

void oSHUNT::inicvalores(const double x[4])
{
  // Four values describe one component only; a phase model has to go through inic.
  VERIFICA(nodes() == 1);
  if (!dev_)
    return;
  // Read before the voltage block's evaluation: the caller has just stored them one by one, and a
  // wider load right behind those stores waits for them.
  const double v[4] = {x[0], x[1], x[2], x[3]};
  preparatensao();
  escreveum(v);
}

void oSHUNT::inic()
{
  if (!dev_)
    return;
  preparatensao();
  int n = nodes();
  // The inputs read after the voltage block, which one of them may be.
  if (n == 1) {
    const double v[4] = {x(1), x(2), x(3), x(4)};
    escreveum(v);
    return;
  }
  STATEsht *st = dev_->state();
  // For a phase model the injection of each component is written first and then its row of the
  // admittance matrix, all under the key of this block.
  for (int k = 1; k <= n; ++k) {
    complex X = potinj(k);
    if (modo_ == 2)
      st->setpotinj(tipo_ == 2 ? X : tensao(k) * std::conj(X), chave_, k);
    else if (modo_ == 1)
      st->setcorrinj(tipo_ == 2 ? divconj(X, tensao(k)) : X, chave_, k);
    for (int j = 1; j <= n; ++j)
      st->setadmt(admt(k, j), chave_, k, j);
  }
}

void oSHUNT::atualiza(int stamp)
{
  if (!dev_)
    return;
  // The sources must hold this update's values before inic copies them into the device.
  calcentradas(stamp);
  inic();
}

double oSHUNT::injeta(List<dP *> &linhas, int filtro)
{
  if (!dev_)
    return 0.0;
  BARRA *b = dev_->barra();
  int mb = b ? b->model3ph() : model3ph();
  // Stricter than the series block: here a phase model on a positive-sequence bus is refused as
  // well.
  if (mb != model3ph())
    errorepr(this, "Representacao do modelo incompativel com a da barra no calculo de derivadas");
  // Creates the block if needed, which is why vtrm_ can be used without a test below, and brings
  // it to the present bus voltage.
  bloco()->inicno(no_);
  Terminal T;
  T.b = this;
  T.n = nodes();
  T.modo = modo_;
  T.tipo = tipo_;
  // Offsets follow criaentradas: injections from input 1, admittances after the first 2n. The
  // series offset stays at -1.
  T.iinj = 0;
  T.iy = 2 * T.n;
  T.vt = vtrm_;
  for (int j = 1; j <= T.n; ++j)
    T.Vt[j] = valorbloco(vtrm_, j);
  injetatodos(T, linhas, filtro, mb);
  return 0.0;
}

double oSHUNT::residuo(Vet<double> &desvio)
{
  // In other modes there is no stored injection to compare with, and desvio is left as the caller
  // gave it.
  if (!dev_ || (modo_ != 1 && modo_ != 2))
    return 0.0;
  bloco()->inicno(no_);
  STATEsht *st = dev_->state();
  for (int k = 1; k <= nodes(); ++k) {
    // Compares what the inputs give at the present voltage with what the device state holds; the
    // difference is zero once the state follows the model.
    complex d = modo_ == 2 ? potencia(k) - complex(st->potencia(k)) : corrente(k) - complex(st->corrente(k));
    // Imaginary part before real part, as in the rows that injeta fills.
    desvio[2 * k - 1] = d.imag();
    desvio[2 * k] = d.real();
  }
  return 0.0;
}

// ---- oSERIE -----------------------------------------------------------------------------------

oSERIE::oSERIE(const char *nome, int tipo, int modo, int model, bool entradas) : BLCOUT(nome, -1)
{
  _model = (unsigned)model;
  VERIFICA(_model == MOD_SEQPOS || _model == MOD_PHASES);
  tipo_ = tipo == 0 ? 2 : tipo;
  modo_ = modo == 0 ? 2 : modo;
  if (entradas)
    criaentradas();
}

void oSERIE::criaentradas()
{
  VERIFICA(inputs.n() == 0);
  setfixos(nullptr, nullptr);
  int n = nodes();
  // Every line and transformer holds one: its lists sized to what they hold.
  inputs.setcapacidade(6 * n * n + 4 * n);
  // This sequence defines the offsets returned by base: changing it without changing base would
  // make each quantity read the inputs of another.
  entradasmatriz(this, "ser", n);
  entradasinj(this, "1", tipo_, n);
  entradasmatriz(this, "1", n);
  entradasinj(this, "2", tipo_, n);
  entradasmatriz(this, "2", n);
}

oSERIE::~oSERIE()
{
  deldevice();
  delete v1_;
  delete v2_;
}

int oSERIE::base(int g) const
{
  // Inputs that precede group g: series matrix, injection 1, admittance 1, injection 2, admittance
  // 2. That is 0, 2, 4, 6, 8 for one component and 0, 18, 24, 42, 48 for three.
  int n = nodes();
  switch (g) {
  case 0:
    return 0;
  case 1:
    return 2 * n * n;
  case 2:
    return 2 * n * n + 2 * n;
  case 3:
    return 4 * n * n + 2 * n;
  default:
    return 4 * n * n + 4 * n;
  }
}

bool oSERIE::fontesfixas(int t, const double *fontes[6])
{
  if (!dev_ || (t != 1 && t != 2) || model3ph() != MOD_SEQPOS || nodes() != 1)
    return false;
  // Both ends are checked, because the series admittance ties the injection at one terminal to the
  // voltage of the other.
  for (int k = 1; k <= 2; ++k)
    if ((int)_model != repbarra(k))
      return false;
  const int proprio = base(t == 1 ? 2 : 4), inj = base(t == 1 ? 1 : 3);
  // Own admittance, series admittance, injection, each as a pair. For terminal 2 these are inputs
  // 9, 10, 1, 2, 7 and 8.
  const int idx[6] = {proprio + 1, proprio + 2, base(0) + 1, base(0) + 2, inj + 1, inj + 2};
  if (fixos()) {
    for (int k = 0; k < 6; ++k)
      fontes[k] = fixo(idx[k]);
    return true;
  }
  for (int k = 0; k < 6; ++k) {
    VAROUT *f = inp(idx[k])->ptrcnx;
    // A source that is not a plain parameter has derivatives that six numbers cannot express. The
    // pointers already stored are then meaningless to the caller.
    if (f && !(f->e(TV_PARM) && !f->e(TV_REF)))
      return false;
    // Stores the address of the value, so a later change of the parameter is seen through the
    // pointer. Null means 0.
    fontes[k] = f ? &f->v : nullptr;
  }
  return true;
}

DEVICE *oSERIE::device()
{
  return dev_;
}

BLCINP *oSERIE::vtrm(int t)
{
  return bloco(t == 2 ? 2 : 1);
}

iTENS *oSERIE::bloco(int t)
{
  // A reference to the member, so the block created below is kept for the next call.
  iTENS *&v = t == 2 ? v2_ : v1_;
  if (!v) {
    v = new iTENS(t == 2 ? "V2trm" : "V1trm", 1, t, (int)_model);
    // Made now, it holds the voltage now, as a block made before and evaluated now would.
    if (dev_) {
      v->owner = owner;
      v->setno(t == 2 ? no2_ : no1_);
      v->inic();
    }
  }
  return v;
}

const BARRA *oSERIE::barraterm(int t)
{
  if (iTENS *v = t == 2 ? v2_ : v1_)
    return v->barra();
  NO *no = t == 2 ? no2_ : no1_;
  return no ? no->barra() : nullptr;
}

int oSERIE::repbarra(int t)
{
  // A block bound to the device's node reads that node's bus: reached from the node while the
  // block is compared.
  NO *no = t == 2 ? no2_ : no1_;
  iTENS *v = t == 2 ? v2_ : v1_;
  const BARRA *b = no ? no->barra() : nullptr;
  // A block attached to another node answers for itself, because the device's node would then
  // describe a different bus.
  if (v && (!b || v->no() != no))
    return v->model3phbarra();
  return b ? b->model3ph() : (int)_model;
}

bool oSERIE::semblc(int t, complex &V)
{
  return !(t == 2 ? v2_ : v1_) && _model == MOD_SEQPOS && iTENS::semblc(t == 2 ? no2_ : no1_, V);
}

void oSERIE::preparatensao(int t)
{
  complex V;
  if (!semblc(t, V))
    bloco(t)->inicno(t == 2 ? no2_ : no1_);
}

int oSERIE::setterm(int t)
{
  // Other numbers leave the selected terminal unchanged. The return value is the argument, not the
  // terminal in force.
  if (t == 1 || t == 2)
    tterm_ = t;
  return t;
}

int oSERIE::setflag(int f)
{
  // Forgets the last stamp: an update repeated with that stamp would otherwise return early and
  // leave the device with values from before the change.
  atualizado_ = 0;
  transp_ = f == 1 ? 1 : 0;
  if (dev_)
    dev_->state()->settransposta(transp_, chave_);
  return transp_;
}

int oSERIE::setdevice(DEVICE *dev)
{
  atualizado_ = 0;
  SERIE *s = grupo(dev, "SERIE") ? dynamic_cast<SERIE *>(dev) : nullptr;
  if (!s)
    return 0;
  // As in the shunt, the old device is released before the lock test, and a refusal leaves the
  // block without a device.
  deldevice();
  if (s->state()->trava != 0)
    return 0;
  dev_ = s;
  tterm_ = 1;
  s->state()->setmodo(modo_, 0);
  // The transposition chosen before the device was attached is passed on here, still with key 0
  // since the lock comes last.
  s->state()->settransposta(transp_, 0);
  if (s->no01())
    no1_ = s->no01();
  if (s->no02())
    no2_ = s->no02();
  for (iTENS *v : {v1_, v2_})
    if (v) {
      v->owner = owner;
      // A null node is ignored by setno, so such a block keeps what it had.
      v->setno(v == v1_ ? s->no01() : s->no02());
    }
  chave_ = trava(s);
  return chave_;
}

void oSERIE::deldevice()
{
  if (!dev_)
    return;
  destrava(dev_, chave_);
  chave_ = 0;
  for (iTENS *v : {v1_, v2_})
    if (v)
      v->desliga();
  no1_ = no2_ = nullptr;
  dev_ = nullptr;
  // No terminal is selected without a device; setdevice selects terminal 1 again.
  tterm_ = 0;
}

int oSERIE::setmodo(int modo)
{
  atualizado_ = 0;
  if ((modo == 2 && modo_ == 1) || (modo == 1 && modo_ == 2))
    modo_ = dev_ ? dev_->state()->setmodo(modo, chave_) : modo;
  return modo_;
}

complex oSERIE::tensao(int t, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  t = ter(t);
  // Without a device, or with no valid terminal, each component reads as 1 pu.
  if (!dev_ || (t != 1 && t != 2))
    return 1.0;
  complex V;
  if (_cmp == 1 && semblc(t, V))
    return V;
  return valorbloco(bloco(t), _cmp);
}

complex oSERIE::potinj(int t, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  t = ter(t);
  if (t != 1 && t != 2)
    return 0.0;
  // Input pair of the component inside injection group 1 or 3. Terminal 2 of a one-component
  // device uses inputs 7 and 8.
  return xc(base(t == 1 ? 1 : 3) + 2 * _cmp - 1);
}

complex oSERIE::corrinj(int t, int _cmp)
{
  return potinj(t, _cmp);
}

complex oSERIE::admt(int t, int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  t = ter(t);
  if (t != 1 && t != 2)
    return 0.0;
  int n = nodes();
  return xc(base(t == 1 ? 2 : 4) + 2 * ((_cmp_i - 1) * n + _cmp_j) - 1);
}

complex oSERIE::admtser(int t, int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  t = ter(t);
  // Terminal 2 sees the transposed coupling when the flag is set: asked for (1, 2), it reads
  // element (2, 1), which for three components starts at input 7. One component has nothing to
  // exchange.
  if (_model == MOD_PHASES && t == 2 && transp_)
    std::swap(_cmp_i, _cmp_j);
  int n = nodes();
  return xc(2 * ((_cmp_i - 1) * n + _cmp_j) - 1);
}

complex oSERIE::correnteadmt(int t, int _cmp)
{
  complex I = 0.0;
  // The opposite terminal is derived from t itself, so t must already have passed through ter, as
  // in corrente and potencia.
  int o = t == 1 ? 2 : 1;
  for (int j = 1; j <= nodes(); ++j) {
    complex Vt = tensao(t, j);
    // The own admittance sees the terminal voltage and the series admittance the difference
    // between the two ends, so equal voltages cause no series current.
    I += admt(t, _cmp, j) * Vt + admtser(t, _cmp, j) * (Vt - tensao(o, j));
  }
  return I;
}

complex oSERIE::corrente(int t, int _cmp)
{
  t = ter(t);
  complex I = correnteadmt(t, _cmp);
  if (tipo_ == 1)
    return I + corrinj(t, _cmp);
  if (tipo_ == 2)
    return I + divconj(potinj(t, _cmp), tensao(t, _cmp));
  return 0.0;
}

complex oSERIE::potencia(int t, int _cmp)
{
  t = ter(t);
  complex I = correnteadmt(t, _cmp);
  complex V = tensao(t, _cmp);
  // Current inputs join the admittance current before the product with V; power inputs are added
  // after it, as they do not depend on the voltage.
  if (tipo_ == 1)
    return V * std::conj(I + corrinj(t, _cmp));
  if (tipo_ == 2)
    return V * std::conj(I) + potinj(t, _cmp);
  return 0.0;
}

void oSERIE::tensoes()
{
  preparatensao(1);
  preparatensao(2);
  // The voltages that inicvalores may have left for later are now settled.
  pendente_ = false;
}

void oSERIE::avaliatensoes()
{
  // Unlike tensoes, this creates blocks that do not exist yet. injeta relies on it, as derivative
  // terms refer to the outputs of both blocks.
  bloco(1)->inicno(no1_);
  bloco(2)->inicno(no2_);
}

bool oSERIE::inicvalores(const double *x, int stamp)
{
  // False means that nothing was written and the caller must take the general path through inic.
  if (!dev_ || (modo_ != 1 && modo_ != 2) || (tipo_ != 1 && tipo_ != 2) || _model != MOD_SEQPOS)
    return false;
  // Inputs (base): 1-2 series admittance, 3-4 and 7-8 the terminals' injections, 5-6 and 9-10
  // their own admittances.
  STATEser *st = dev_->state();
  const complex X1(x[2], x[3]), X2(x[6], x[7]);
  if (modo_ == 1) {
    // inic in its order: the voltage blocks evaluated, then the writes, power inputs divided by
    // the terminal voltage as it reads it.
    tensoes();
    st->setcorrinj(tipo_ == 2 ? divconj(X1, tensao(1, 1)) : X1, 1, chave_, 1);
    st->setcorrinj(tipo_ == 2 ? divconj(X2, tensao(2, 1)) : X2, 2, chave_, 1);
    st->setadmtmutua(complex(x[0], x[1]), chave_, 1, 1);
    st->setadmt(complex(x[4], x[5]), 1, chave_, 1, 1);
    st->setadmt(complex(x[8], x[9]), 2, chave_, 1, 1);
    atualizado_ = stamp;
    return true;
  }
  // Current inputs give the power at the terminal voltage: on buses of one component, the value
  // the block gives (semblc), whether it exists or not.
  complex V[2];
  // Both voltages are obtained before the first write. If one cannot be read directly, the
  // function leaves the state untouched.
  if (tipo_ == 1)
    for (int t = 0; t < 2; ++t)
      if (!iTENS::semblc(t == 1 ? no2_ : no1_, V[t]))
        return false;
  st->setpotinj(tipo_ == 2 ? X1 : V[0] * std::conj(X1), 1, chave_, 1);
  st->setpotinj(tipo_ == 2 ? X2 : V[1] * std::conj(X2), 2, chave_, 1);
  st->setadmtmutua(complex(x[0], x[1]), chave_, 1, 1);
  st->setadmt(complex(x[4], x[5]), 1, chave_, 1, 1);
  st->setadmt(complex(x[8], x[9]), 2, chave_, 1, 1);
  // Records the pass, so the update arriving from the other terminal's bus with the same stamp is
  // skipped.
  atualizado_ = stamp;
  // The voltage blocks were not evaluated here; the flag stays up until tensoes runs.
  pendente_ = true;
  return true;
}

void oSERIE::inic()
{
  if (!dev_)
    return;
  // Without a block a voltage is read from the bus where it is read (tensao).
  tensoes();
  STATEser *st = dev_->state();
  int n = nodes();
  for (int k = 1; k <= n; ++k) {
    for (int t = 1; t <= 2; ++t) {
      // Both terminals are written for each component before its admittances, each converted at
      // its own terminal voltage when inputs and mode differ in kind.
      complex X = potinj(t, k);
      if (modo_ == 2)
        st->setpotinj(tipo_ == 2 ? X : tensao(t, k) * std::conj(X), t, chave_, k);
      else if (modo_ == 1)
        st->setcorrinj(tipo_ == 2 ? divconj(X, tensao(t, k)) : X, t, chave_, k);
    }
    for (int j = 1; j <= n; ++j) {
      // The matrix is written as terminal 1 sees it, without exchange; the state learned of the
      // transposition separately through settransposta.
      st->setadmtmutua(admtser(1, k, j), chave_, k, j);
      st->setadmt(admt(1, k, j), 1, chave_, k, j);
      st->setadmt(admt(2, k, j), 2, chave_, k, j);
    }
  }
}

void oSERIE::atualiza(int stamp)
{
  if (!dev_)
    return;
  // A pass reaches a series device from both terminal buses; the first update serves both, as
  // nothing the device reads changes within a pass.
  if (stamp != 0 && stamp == atualizado_ && !recalculamodelos)
    return;
  calcentradas(stamp);
  inic();
  atualizado_ = stamp;
}

static int modelobarra(BARRA *b, int rep)
{
  // A terminal without a bus takes the block's representation, so it passes the compatibility
  // check.
  return b ? b->model3ph() : rep;
}

double oSERIE::injeta(List<dP *> &linhas, int filtro)
{
  // The terminal must have been chosen by setterm; setdevice starts with terminal 1.
  VERIFICA((tterm_ == 1) || (tterm_ == 2));
  if (!dev_)
    return 0.0;
  int t = tterm_, o = 3 - t;
  int rep = model3ph();
  int mt = modelobarra(t == 1 ? dev_->barra01() : dev_->barra02(), rep);
  int mo = modelobarra(o == 1 ? dev_->barra01() : dev_->barra02(), rep);
  // Both buses are checked even though only terminal t gets rows, because those rows hold
  // derivatives on both voltages.
  confere(this, rep, mt);
  confere(this, rep, mo);
  avaliatensoes();
  Terminal T;
  T.b = this;
  T.n = nodes();
  T.modo = modo_;
  T.tipo = tipo_;
  T.iys = 0;
  T.iinj = base(t == 1 ? 1 : 3);
  T.iy = base(t == 1 ? 2 : 4);
  T.transp = rep == MOD_PHASES && t == 2 && transp_;
  // The near and far blocks exchange roles for terminal 2. The series formula then gives the
  // current entering at that end without a change of sign.
  T.vt = t == 1 ? v1_ : v2_;
  T.vo = t == 1 ? v2_ : v1_;
  for (int j = 1; j <= T.n; ++j) {
    T.Vt[j] = valorbloco(T.vt, j);
    T.Vo[j] = valorbloco(T.vo, j);
  }
  injetatodos(T, linhas, filtro, mt);
  return 0.0;
}

// oSERIE::injeta's rows for terminal t from the voltage blocks as they stand (evaluated before,
// vtrm(t)->inic), the terminal not set and nothing of the block written: the rows of a series
// device's two buses may then be taken on two threads (LINEARZ's assembly, which declares it).
// False, nothing added, without a device or a block, or when a source of the block has a
// derivative row (reached through other blocks).
bool injetaserieem(oSERIE *s, List<dP *> &linhas, int filtro, int t)
{
  auto *dev = static_cast<SERIE *>(s->device());
  if (!dev || (t != 1 && t != 2) || !s->tensaofeita())
    return false;
  // The same test as in fontesfixas: anything but a plain parameter could lead the derivative
  // calculation into other blocks, which two threads must not evaluate together.
  if (!s->fixos())
    for (int i = 1; i <= s->ninp(); ++i)
      if (VAROUT *f = s->inp(i)->ptrcnx; f && !(f->e(TV_PARM) && !f->e(TV_REF)))
        return false;
  const int o = 3 - t;
  int rep = s->model3ph();
  int mt = modelobarra(t == 1 ? dev->barra01() : dev->barra02(), rep);
  int mo = modelobarra(o == 1 ? dev->barra01() : dev->barra02(), rep);
  confere(s, rep, mt);
  confere(s, rep, mo);
  Terminal T;
  T.b = s;
  T.n = s->nodes();
  T.modo = s->modo_;
  T.tipo = s->tipo();
  T.iys = 0;
  T.iinj = s->baseentrada(t == 1 ? 1 : 3);
  T.iy = s->baseentrada(t == 1 ? 2 : 4);
  T.transp = rep == MOD_PHASES && t == 2 && s->flag();
  T.vt = s->vtrm(t);
  T.vo = s->vtrm(o);
  // Values are taken from the blocks without evaluating them, so the caller must have brought both
  // up to date before starting the threads.
  for (int j = 1; j <= T.n; ++j) {
    T.Vt[j] = valorbloco(T.vt, j);
    T.Vo[j] = valorbloco(T.vo, j);
  }
  injetatodos(T, linhas, filtro, mt);
  return true;
}

double oSERIE::residuo(Vet<double> &desvio)
{
  int t = tterm_;
  if (!dev_ || (t != 1 && t != 2) || (modo_ != 1 && modo_ != 2))
    return 0.0;
  // Both voltages are refreshed first: the current at one end also depends on the voltage at the
  // other.
  avaliatensoes();
  STATEser *st = dev_->state();
  for (int k = 1; k <= nodes(); ++k) {
    complex d = modo_ == 2 ? potencia(t, k) - complex(st->potencia(t, k))
                           : corrente(t, k) - complex(st->corrente(t, k));
    desvio[2 * k - 1] = d.imag();
    desvio[2 * k] = d.real();
  }
  return 0.0;
}

// ---- oMUTUA -----------------------------------------------------------------------------------

oMUTUA::oMUTUA(const char *nome, int modo, int model) : BLCOUT(nome, -1)
{
  _model = (unsigned)model;
  VERIFICA(_model == MOD_SEQPOS || _model == MOD_PHASES);
  modo_ = modo == 0 ? 2 : modo;
  inputs.setcapacidade(2 * nodes() * nodes());
  // The only inputs are the coupling matrix, 2 for one component and 18 for three, hence offset 0
  // for it in injeta.
  entradasmatriz(this, "mut", nodes());
}

oMUTUA::~oMUTUA()
{
  deldevice();
}

int oMUTUA::setterm(int t)
{
  if (t == 1 || t == 2)
    tterm_ = t;
  return t;
}

int oMUTUA::setcirc(int c)
{
  if (c == 1 || c == 2)
    ccirc_ = c;
  return c;
}

int oMUTUA::setdevice(DEVICE *dev)
{
  // The type of the state is verified here, which is what allows inic to use a static_cast later.
  if (!grupo(dev, "MUTUA") || !dynamic_cast<STATEmut *>(dev->state()))
    return 0;
  deldevice();
  if (dev->state()->trava != 0)
    return 0;
  dev_ = dev;
  tterm_ = 1;
  ccirc_ = 1;
  chave_ = trava(dev);
  return chave_;
}

void oMUTUA::deldevice()
{
  if (!dev_)
    return;
  destrava(dev_, chave_);
  chave_ = 0;
  dev_ = nullptr;
  tterm_ = 0;
  ccirc_ = 0;
}

complex oMUTUA::admt(int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  int n = nodes();
  return xc(2 * ((_cmp_i - 1) * n + _cmp_j) - 1);
}

SERIE *oMUTUA::linha(int c)
{
  // Goes from the coupling's state to the state of line c and then to the device that owns it. A
  // missing link, or an owner that is not a series device, gives null.
  STATEmut *st = dev_ ? dynamic_cast<STATEmut *>(dev_->state()) : nullptr;
  STATEser *sl = st ? st->stlinha(c) : nullptr;
  return sl ? dynamic_cast<SERIE *>(sl->dono()) : nullptr;
}

BLCINP *oMUTUA::vtrmcirc(int t, int c)
{
  // Arguments outside 1 and 2 mean the terminal or circuit currently selected.
  if (t != 1 && t != 2)
    t = tterm_;
  if (c != 1 && c != 2)
    c = ccirc_;
  SERIE *l = linha(c);
  MODEL *m = l ? l->model() : nullptr;
  // The voltage comes from the output block of the coupled line's model, so a line without a model
  // or without that block has none to offer.
  if (!m || !m->saida)
    return nullptr;
  return m->saida->vtrm(t);
}

void oMUTUA::inic()
{
  if (!dev_)
    return;
  STATEmut *st = static_cast<STATEmut *>(dev_->state());
  int n = nodes();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      st->setadmt(admt(i, j), chave_, i, j);
}

void oMUTUA::atualiza(int stamp)
{
  if (!dev_)
    return;
  // As for the other outputs, the sources are computed before they are copied.
  calcentradas(stamp);
  inic();
}

double oMUTUA::injeta(List<dP *> &linhas, int filtro)
{
  VERIFICA((tterm_ == TERM01) || (tterm_ == TERM02));
  VERIFICA((ccirc_ == CIRC01) || (ccirc_ == CIRC02));
  if (!dev_)
    return 0.0;
  // A coupling drives a current in one circuit from the voltage across the other, so the voltages
  // are taken from the circuit that is not selected.
  int outro = 3 - ccirc_;
  int t = tterm_, o = 3 - t;
  BLCINP *vt = vtrmcirc(t, outro), *vo = vtrmcirc(o, outro);
  if (!vt || !vo)
    return 0.0;
  int rep = model3ph();
  // The coupling matrix is multiplied by the voltages component by component, which requires the
  // line's blocks to use the same representation.
  if (vt->model3ph() != rep || vo->model3ph() != rep)
    errorepr(this, "Representacao do acoplamento incompativel com a da linha acoplada");
  int mt = vt->model3phbarra();
  confere(this, rep, mt);
  confere(this, rep, vo->model3phbarra());
  // Both blocks belong to the other line's model and are brought up to date here, before their
  // values are copied.
  vt->inic();
  vo->inic();
  Terminal T;
  T.b = this;
  T.n = nodes();
  T.modo = modo_;
  T.tipo = 0;
  // Only the series part is set. iinj and iy stay at -1, so neither a specified injection nor an
  // own admittance is looked for.
  T.iys = 0;
  T.vt = vt;
  T.vo = vo;
  for (int j = 1; j <= T.n; ++j) {
    T.Vt[j] = valorbloco(vt, j);
    T.Vo[j] = valorbloco(vo, j);
  }
  injetatodos(T, linhas, filtro, mt);
  return 0.0;
}

// ---- oLOGICO, oRELE, oOTHERS ------------------------------------------------------------------

oLOGICO::oLOGICO(const char *nome) : BLCOUT(nome, 2)
{
  modo_ = 3;
  addinp("open");
  addinp("close");
}

oLOGICO::~oLOGICO()
{
  deldevice();
}

int oLOGICO::setdevice(DEVICE *dev)
{
  if (!grupo(dev, "LOGICO") || !dynamic_cast<STATElog *>(dev->state()))
    return 0;
  // Any device held before is released even when prende then refuses the new one.
  deldevice();
  return prende(dev, dev_, chave_);
}

void oLOGICO::deldevice()
{
  solta(dev_, chave_);
}

void oLOGICO::inic()
{
  if (!dev_)
    return;
  STATElog *st = static_cast<STATElog *>(dev_->state());
  // The signals are analog values read as logic ones from 0.7. They are tested in turn: with both
  // high, abre is called first and fecha second. Below the threshold no order is given.
  if (x(1) >= 0.7)
    st->abre(0, chave_);
  if (x(2) >= 0.7)
    st->fecha(0, chave_);
}

void oLOGICO::atualiza(int stamp)
{
  if (!dev_)
    return;
  calcentradas(stamp);
  inic();
}

oRELE::oRELE(const char *nome) : BLCOUT(nome, 3)
{
  modo_ = 3;
  addinp("trip");
  addinp("close");
  addinp("tempz");
}

oRELE::~oRELE()
{
  deldevice();
}

int oRELE::setdevice(DEVICE *dev)
{
  if (!grupo(dev, "RELE") || !dynamic_cast<STATErel *>(dev->state()))
    return 0;
  deldevice();
  return prende(dev, dev_, chave_);
}

void oRELE::deldevice()
{
  solta(dev_, chave_);
}

void oRELE::setdisjnt(DEVICE *dev)
{
  // A null or a device of another type leaves the present breaker in place.
  if (dev && std::strcmp(dev->type(), "DISJNT") == 0)
    disjnt_ = dev;
}

void oRELE::inic()
{
  if (!dev_)
    return;
  STATErel *st = static_cast<STATErel *>(dev_->state());
  // The breaker is reached only when acao is 1; otherwise the relay changes just its own state.
  STATElog *dj = disjnt_ && acao == 1 ? dynamic_cast<STATElog *>(disjnt_->state()) : nullptr;
  double trip = x(1), fecha = x(2), tempz = x(3);
  const double alto = 0.7, baixo = 0.3;
  // Comparisons with NaN are false, so a value that is not a number satisfies no threshold.
  if (trip >= alto && fecha <= baixo) {
    st->opera(chave_);
    // The breaker is called with key 0, since the key held here belongs to the relay's state.
    if (dj)
      dj->abre(0, 0);
  }
  // Closing ignores the trip signal, so with both high it prevails.
  if (fecha >= alto) {
    st->opera(chave_);
    if (dj)
      dj->fecha(0, 0);
  }
  // Between 0.3 and 0.7 neither this branch nor the next applies, so the relay keeps its condition
  // and a signal near one threshold does not make it alternate.
  if (tempz >= alto && fecha <= baixo && trip <= baixo)
    st->sensibiliza(chave_);
  if (tempz <= baixo && fecha <= baixo && trip <= baixo)
    st->desensibiliza(chave_);
}

void oRELE::atualiza(int stamp)
{
  if (!dev_)
    return;
  calcentradas(stamp);
  inic();
}

oOTHERS::oOTHERS(const char *nome) : BLCOUT(nome, 0) {}

oOTHERS::~oOTHERS()
{
  deldevice();
}

int oOTHERS::setdevice(DEVICE *dev)
{
  if (!dev)
    return 0;
  // These devices are attached without a lock, and the 1 returned means success rather than a key.
  // For another group the present device stays.
  if (grupo(dev, "MEDIDOR") || grupo(dev, "CCO") || grupo(dev, "SCADA") || grupo(dev, "RTU")) {
    dev_ = dev;
    return 1;
  }
  return 0;
}

// ---- BLCINP -----------------------------------------------------------------------------------

BLCINP::BLCINP(const char *nome, int maxout) : BLC(nome, maxout, 0) {}

BLCINP::~BLCINP() = default;

VAROUT *BLCINP::addout(const char *nome)
{
  // A limit of -1 allows outputs without bound; otherwise null reports that the block is full.
  if (maxout() != -1 && nout() >= maxout())
    return nullptr;
  return anexaout(new VARNET(nome ? nome : " ", this));
}

int BLCINP::posout(const VAROUT *o) const
{
  // Positions count from 1, which leaves 0 for an output of another block.
  for (int i = 1; i <= outputs.n(); ++i)
    if (outputs[i] == o)
      return i;
  return 0;
}

DEVICE *BLCINP::devicemodelo()
{
  // Null when the block is not inside a model, or when the model has no device; grupo accepts
  // that.
  MODEL *m = dynamic_cast<MODEL *>(root());
  return m ? m->device() : nullptr;
}

// ---- Node inputs ------------------------------------------------------------------------------

INPNO::INPNO(const char *nome, int maxout, int term) : BLCINP(nome, maxout), term_(term) {}

INPNO::~INPNO()
{
  no_ = nullptr;
}

void *INPNO::fonte()
{
  return no_;
}

void INPNO::setno(NO *no)
{
  // Null does not disconnect; the present node stays.
  if (!no)
    return;
  desliga();
  no_ = no;
  DEVICE *dev = devicemodelo();
  if (!grupo(dev, "SERIE") && !grupo(dev, "LOGICO"))
    return;
  RAMO *r = dynamic_cast<RAMO *>(dev);
  if (!r)
    return;
  // On a branch the terminal number follows from the node. If both ends are the same node it
  // becomes 1; a node at neither end leaves it as it was.
  if (no_ == r->no01())
    term_ = 1;
  else if (no_ == r->no02())
    term_ = 2;
}

int INPNO::setterm(int t)
{
  if (t == 1 || t == 2)
    term_ = t;
  // The old node is dropped because ligaterm does nothing while one is connected.
  desliga();
  return ligaterm();
}

int INPNO::ligaterm()
{
  // Copied at the start because setno may rewrite term_ from the node it receives.
  const int term = term_;
  if (no_)
    return 0;
  DEVICE *dev = devicemodelo();
  if (grupo(dev, "SHUNT")) {
    GRND *g = dynamic_cast<GRND *>(dev);
    setno(g ? g->no() : nullptr);
    return 1;
  }
  if (grupo(dev, "SERIE") || grupo(dev, "LOGICO")) {
    RAMO *r = dynamic_cast<RAMO *>(dev);
    if (r && term == 1)
      setno(r->no01());
    else if (r && term == 2)
      setno(r->no02());
    // The answer says that the device is of a kind with terminals, even if no node was found; no_
    // tells whether one is connected.
    return 1;
  }
  return 0;
}

namespace
{

// Weight of bus component c in component k of a voltage input of representation r on a bus of
// phase model m: X(k) = Σc W(k, c)·V(c).
complex peso(int r, int m, int k, int c)
{
  // Components correspond directly. For a sequence block on a positive-sequence bus only c = 1
  // exists, so its negative and zero components get no contribution.
  if (r == m || (r == MOD_SEQPOS && m == MOD_SEQPNZ) || (r == MOD_SEQPNZ && m == MOD_SEQPOS))
    return k == c ? 1.0 : 0.0;
  const complex um = 1.0;
  const complex *seq[3] = {&um, &alfa, &alfa2}; // 1, a, a²
  if (m == MOD_PHASES) {
    // Positive (k = 1), negative (k = 2) and zero sequence of the phases.
    if (r == MOD_SEQPOS)
      k = 1;
    if (k == 3)
      return UMTERCO;
    // Exponent of a. For the positive sequence the phases weigh 1, a, a²; for the negative 1, a²,
    // a, because twice 2 is 4 and a⁴ = a.
    int e = k == 1 ? (c - 1) : (2 * (c - 1)) % 3;
    return *seq[e] * UMTERCO;
  }
  if (r == MOD_PHASES && m == MOD_SEQPOS)
    return k == 1 ? um : k == 2 ? alfa2 : alfa;
  // Phases from sequences: Va = V+ + V− + V0, Vb = a²V+ + aV− + V0, Vc = aV+ + a²V− + V0.
  if (c == 3)
    return um;
  // For phase c (k = 3) the positive sequence gives exponent 4 mod 3 = 1, hence a, and the
  // negative gives 2, hence a².
  int e = (c == 1 ? 2 * (k - 1) : (k - 1)) % 3;
  return *seq[e];
}

// Indexed by representation, by form less one and by output less one. The first row is empty
// because representations count from 1.
const char *const NOMESV[4][2][6] = {
    {},
    {{"Vre", "Vim"}, {"Vmod", "Vang"}},
    {{"Vposre", "Vposim", "Vnegre", "Vnegim", "Vzerre", "Vzerim"},
     {"Vposmod", "Vposang", "Vnegmod", "Vnegang", "Vzermod", "Vzerang"}},
    {{"Vare", "Vaim", "Vbre", "Vbim", "Vcre", "Vcim"},
     {"Vamod", "Vaang", "Vbmod", "Vbang", "Vcmod", "Vcang"}},
};

} // namespace

iTENS::iTENS(const char *nome, int forma, int term, int model)
    : INPNO(nome, -1, term), forma_(forma), _model(model)
{
  VERIFICA(model == MOD_SEQPOS || model == MOD_SEQPNZ || model == MOD_PHASES);
  if (ncomp(_model) > 1)
    tres();
  VERIFICA(forma_ == 1 || forma_ == 2);
  outputs.setcapacidade(2 * ncomp(_model));
  // Made with their names: a new block's outputs are in no group's index and feed nothing, so
  // naming them moves none of the versions a rename moves (a block made at its first use would
  // otherwise make every analysis find its programs again).
  for (int i = 1; i <= 2 * ncomp(_model); ++i)
    addout(NOMESV[_model][forma_ - 1][i - 1]);
}

void iTENS::tres()
{
  // Storage for components 2 and 3, set to zero and made once. A one-component block on a
  // one-component bus does without it.
  if (!mais_)
    mais_.reset(new Comp[2]());
}

void iTENS::nomeia()
{
  VERIFICA(forma_ == 1 || forma_ == 2);
  // Renames existing outputs to suit the form now in force; the constructor names new ones
  // directly.
  for (int i = 1; i <= nout(); ++i)
    out(i)->setname(NOMESV[_model][forma_ - 1][i - 1]);
}

const BARRA *iTENS::barra()
{
  return no_ ? no_->barra() : nullptr;
}

int iTENS::model3phbarra()
{
  const BARRA *b = barra();
  return b ? b->model3ph() : _model;
}

void iTENS::enderecos(std::vector<const void *> &a)
{
  // Addresses at steps of 64 bytes through the object, followed by those of the output values.
  // They are only collected, not read.
  for (size_t k = 0; k < sizeof(iTENS); k += 64)
    a.push_back(reinterpret_cast<const char *>(this) + k);
  for (int i = 1; i <= nout(); ++i)
    a.push_back(&out(i)->v);
}

void iTENS::umacomp(const BARRA *b, const complex &V)
{
  // The voltage and the outputs' pointers held in registers: a member reread right after its
  // halves were stored stalls the load.
  const complex W = V;
  VAROUT *o1 = out(1), *o2 = out(2);
  // The outputs are compared as well as the voltage: if something else wrote to them since the
  // last evaluation, they must be restored.
  if (b == bant_ && mant_ == MOD_SEQPOS && mesmosbits(W.real(), c1_.vb.real()) &&
      mesmosbits(W.imag(), c1_.vb.imag()) && mesmosbits(o1->v, c1_.sai[0]) && mesmosbits(o2->v, c1_.sai[1]))
    return;
  // What inic computes from a bus of one positive-sequence component (weight 1).
  c1_.vb = W;
  // Starting from zero is deliberate: 0.0 + (-0.0) is +0.0, so assigning W directly could produce
  // other bits than the general sum in inic.
  complex X = 0.0;
  X += W;
  c1_.x = X;
  double s[2];
  partensao(forma_, X, s);
  o1->v = s[0];
  o2->v = s[1];
  c1_.sai[0] = s[0];
  c1_.sai[1] = s[1];
  bant_ = b;
  mant_ = MOD_SEQPOS;
}

void iTENS::inic()
{
  // A block not given a node finds it through the model's device at its first evaluation.
  if (!no_)
    ligaterm();
  const BARRA *b = no_ ? no_->barra() : nullptr;
  // A positive-sequence block on a bus of that one component: the same comparison and sum (weight
  // 1) without the general loops.
  if (b && _model == MOD_SEQPOS)
    if (const STATEbar *st = b->state(); st->model3ph() == MOD_SEQPOS) {
      umacomp(b, st->tensao(1));
      return;
    }
  int n = ncomp(_model);
  if (!b) {
    // Forgetting the bus prevents the next evaluation on a real bus from being skipped against
    // older values.
    bant_ = nullptr;
    // The balanced set of 1 pu.
    static const double ang[4] = {0.0, 0.0, -2.0943951023931957, 2.0943951023931957};
    for (int k = 1; k <= n; ++k) {
      bool zero = _model == MOD_SEQPNZ && k > 1;
      // Phase b is -0.5 - j0.866 and phase c its conjugate, the rectangular form of -120 and +120
      // degrees; negative and zero sequence are 0.
      x(k) = zero ? complex(0.0) : k == 1 ? complex(1.0) : complex(-0.5, (k == 2 ? -0.5 : 0.5) * RAIZ3);
      out(2 * k - 1)->v = forma_ == 2 ? (zero ? 0.0 : 1.0) : x(k).real();
      out(2 * k)->v = forma_ == 2 ? (zero ? 0.0 : ang[k]) : x(k).imag();
    }
    return;
  }
  const STATEbar *st = b->state();
  int m = st->model3ph(), nm = ncomp(m);
  // The bus may have three components where the block has one, and each bus voltage is remembered.
  if (nm > 1)
    tres();
  // The same bits in, the same bits out: skipped when neither the bus voltages nor the outputs
  // changed since the last evaluation.
  bool igual = b == bant_ && m == mant_;
  for (int c = 1; c <= nm; ++c) {
    const complex V = st->tensao(c);
    igual = igual && mesmosbits(V.real(), vb(c).real()) && mesmosbits(V.imag(), vb(c).imag());
    // Stored even after a difference is found, because the sums below read the voltages from here.
    vb(c) = V;
  }
  for (int i = 1; igual && i <= 2 * n; ++i)
    igual = mesmosbits(out(i)->v, sai(i));
  if (igual)
    return;
  // The memory is marked invalid while outputs are rewritten and becomes valid only with the last
  // two assignments.
  bant_ = nullptr;
  for (int k = 1; k <= n; ++k) {
    complex X = 0.0;
    for (int c = 1; c <= nm; ++c) {
      complex w = peso(_model, m, k, c);
      // Adding without a multiplication keeps the bits of the voltage, in line with umacomp.
      if (w == 1.0)
        X += vb(c);
      else if (w != 0.0)
        X += w * vb(c);
    }
    x(k) = X;
    double s[2];
    partensao(forma_, X, s);
    out(2 * k - 1)->v = s[0];
    out(2 * k)->v = s[1];
  }
  for (int i = 1; i <= 2 * n; ++i)
    sai(i) = out(i)->v;
  bant_ = b;
  mant_ = m;
}

bool iTENS::semblc(NO *no, complex &X)
{
  // Without a node the block would have to search for one itself, so the direct reading is
  // refused. A node without a bus is different: it gives 1 pu, as inic does.
  if (!no)
    return false;
  const BARRA *b = no->barra();
  if (!b) {
    X = 1.0;
    return true;
  }
  const STATEbar *st = b->state();
  if (st->model3ph() != MOD_SEQPOS)
    return false;
  // As inic sums it (weight 1): the same bits.
  const complex V = st->tensao(1);
  X = 0.0;
  X += V;
  return true;
}

void iTENS::inic(const BARRA *b, complex V)
{
  // The caller's voltage is usable only for a positive-sequence block with a node; otherwise
  // everything is read anew. The bus must be one of a single component.
  if (!no_ || !b || _model != MOD_SEQPOS) {
    inic();
    return;
  }
  umacomp(b, V);
}

void iTENS::inicno(NO *no)
{
  // inic's one-component path with the bus read from the caller's node: the same checks.
  const BARRA *b = no ? no->barra() : nullptr;
  // The given node must be the block's own; with any other, inic goes by the node the block is
  // attached to.
  if (b && no == no_ && _model == MOD_SEQPOS)
    if (const STATEbar *st = b->state(); st->model3ph() == MOD_SEQPOS) {
      umacomp(b, st->tensao(1));
      return;
    }
  inic();
}

void iTENS::calc(VAROUT *out)
{
  if (out && out->blc() == this)
    inic();
}

double iTENS::res(VAROUT *_ptrout)
{
  VERIFICA(_ptrout->blc() == this);
  // The outputs are assigned directly from the network, so they leave no residual.
  return 0.0;
}

void iTENS::addbarra(dP *linha, int c, double dre, double dim)
{
  if (dre == 0.0 && dim == 0.0)
    return;
  // A one-component block on a phase bus has no output pair for components 2 and 3; their terms
  // are attached to its first pair, with c still naming the bus component.
  int kv = 2 * c <= nout() ? c : 1;
  VAROUT *o1 = out(2 * kv - 1), *o2 = out(2 * kv);
  // What the row's pair for bus component c must receive, in the row's coordinates.
  double t1 = dre, t2 = dim;
  if (linha->forma == 2) {
    complex V = vb(c);
    double th = (V.real() == 0.0 && V.imag() == 0.0) ? 0.0 : std::atan2(V.imag(), V.real());
    // Chain rule to magnitude and angle. At V = j, a derivative of 1 on Re V becomes 0 on the
    // magnitude and -1 on the angle.
    t1 = dre * std::cos(th) + dim * std::sin(th);
    t2 = -dre * V.imag() + dim * V.real();
  }
  double c1 = t1, c2 = t2;
  if (linha->forma != forma_) {
    // The row converts a term from the block's form with the values of the block's pair kv;
    // give it the coefficients that convert into t1, t2.
    double u1 = o1->val(), u2 = o2->val();
    if (linha->forma == 1) {
      double xr = u1 * std::cos(u2), yi = u1 * std::sin(u2), m2 = xr * xr + yi * yi;
      // At zero voltage the conversion between forms is undefined, so the term is left out.
      if (m2 == 0.0)
        return;
      double m = std::sqrt(m2);
      c1 = (t1 * xr + t2 * yi) / m;
      c2 = -t1 * yi + t2 * xr;
    } else {
      double th = (u1 == 0.0 && u2 == 0.0) ? 0.0 : std::atan2(u2, u1);
      // Solves t1 = c1·cos th + c2·sin th and t2 = -c1·u2 + c2·u1. The determinant is the
      // magnitude of the pair and vanishes only at zero voltage.
      double det = u1 * std::cos(th) + u2 * std::sin(th);
      if (det == 0.0)
        return;
      c1 = (t1 * u1 - t2 * std::sin(th)) / det;
      c2 = (t1 * u2 + t2 * std::cos(th)) / det;
    }
  }
  if (c1 != 0.0)
    linha->addnet(new dFdX(o1, c1, c));
  if (c2 != 0.0)
    linha->addnet(new dFdX(o2, c2, c));
}

double iTENS::dp(dP *linha, VAROUT *out)
{
  if (!out || out->blc() != this)
    return 0.0;
  // Evaluated first, because the derivatives below use the component values and bus voltages that
  // inic stores.
  inic();
  const BARRA *b = barra();
  if (!b)
    return 0.0; // the default is a constant
  // Outputs 1 and 2 belong to component 1, 3 and 4 to component 2; the odd one is the real part or
  // the magnitude.
  int j = posout(out), k = (j + 1) / 2;
  bool primeira = (j % 2) == 1;
  int m = b->model3ph();
  // With equal representations the output stands for the bus unknown itself, so its derivative is
  // 1 and the row handles any change of form.
  if (m == _model) {
    linha->addnet(new dFdX(out, 1.0, k));
    return 0.0;
  }
  const complex X = x(k);
  double m2 = std::norm(X);
  for (int c = 1; c <= ncomp(m); ++c) {
    complex w = peso(_model, m, k, c);
    if (w == 0.0)
      continue;
    // Derivatives of Re X and Im X with respect to the real and imaginary parts of V(c).
    double rr = w.real(), ri = -w.imag(), ir = w.imag(), ii = w.real();
    double dre, dim;
    if (forma_ == 1) {
      dre = primeira ? rr : ir;
      dim = primeira ? ri : ii;
    } else {
      // Magnitude and angle have no derivative at the origin; no term is added there.
      if (m2 == 0.0)
        continue;
      if (primeira) {
        double mod = std::sqrt(m2);
        dre = (X.real() * rr + X.imag() * ir) / mod;
        dim = (X.real() * ri + X.imag() * ii) / mod;
      } else {
        // The angle changes by (Xr·dXi - Xi·dXr)/|X|²: at X = 2, a unit change of the imaginary
        // part turns it by 0.5 rad.
        dre = (X.real() * ir - X.imag() * rr) / m2;
        dim = (X.real() * ii - X.imag() * ri) / m2;
      }
    }
    addbarra(linha, c, dre, dim);
  }
  return 0.0;
}

iFREQ::iFREQ(const char *nome, char tipo, int term) : INPNO(nome, 1, term), tipo_(tipo)
{
  addout("f");
}

void iFREQ::inic()
{
  if (!no_)
    ligaterm();
  BARRA *b = no_ ? no_->barra() : nullptr;
  // Nominal frequency in per unit, kept when there is no bus, no island or another type letter.
  double f = 1.0;
  if (b && tipo_ == 'B')
    f = b->freq(1000);
  else if (b && tipo_ == 'S')
    f = b->ilha() ? servinp()->freqilha(b->ilha()) : 1.0;
  out(1)->v = f;
}

void iFREQ::calc(VAROUT *out)
{
  if (out && out->blc() == this)
    inic();
}

double iFREQ::res(VAROUT *_ptrout)
{
  VERIFICA(_ptrout->blc() == this);
  return 0.0;
}

double iFREQ::dp(dP *, VAROUT *out)
{
  // Only the value is refreshed. The row receives no term, so the frequency acts as a constant in
  // the derivatives.
  if (out && out->blc() == this)
    inic();
  return 0.0;
}

// ---- Device inputs ----------------------------------------------------------------------------

INPDEVC::INPDEVC(const char *nome, int maxout) : BLCINP(nome, maxout) {}

INPDEVC::~INPDEVC()
{
  dev_ = nullptr;
  term_ = 0;
}

void *INPDEVC::fonte()
{
  return dev_;
}

void INPDEVC::desliga()
{
  dev_ = nullptr;
  term_ = 0;
}

void INPDEVC::setdevice(DEVICE *dev, int term)
{
  if (!dev)
    return;
  desliga();
  // The device is stored before setterm, which needs its group to decide the terminal.
  dev_ = dev;
  setterm(term);
}

int INPDEVC::setterm(int term)
{
  // An invalid number on a series device falls back to terminal 1. On devices of other groups than
  // these two the terminal is left alone, which after desliga is 0.
  if (grupo(dev_, "SERIE"))
    term_ = (term == 1 || term == 2) ? term : 1;
  else if (grupo(dev_, "SHUNT"))
    term_ = 1;
  return term_;
}

int INPDEVC::ligadevice(bool shunt, bool serie, bool logico)
{
  // Returns 1 only when this call made the connection, so an existing one gives 0.
  if (dev_)
    return 0;
  DEVICE *d = devicemodelo();
  if (shunt && grupo(d, "SHUNT")) {
    setdevice(d, 0);
    return 1;
  }
  if ((serie && grupo(d, "SERIE")) || (logico && grupo(d, "LOGICO"))) {
    int t = term_;
    setdevice(d, t);
    // setdevice clears the terminal and setterm does not restore it for a LOGICO device, so the
    // number asked for is put back here.
    term_ = grupo(d, "SERIE") ? term_ : t;
    return 1;
  }
  return 0;
}

int INPDEVC::linhasinj(List<dP *> &linhas, int modo)
{
  MODEL *m = dev_ ? dev_->model() : nullptr;
  if (!m)
    return 0;
  int nm = m->model3ph();
  if (nm == 0)
    return 0;
  VERIFICA(nm == MOD_SEQPOS || nm == MOD_PHASES);
  int m0 = m->modo();
  // The model can deliver the rows in its own mode directly; the result is the representation of
  // the rows, and 0 means there are none.
  if (m0 == modo) {
    m->dpinj(linhas, term_, 2);
  } else if (m0 == 1 || m0 == 2) {
    // The model is switched to the wanted quantity just for this calculation. Its mode is restored
    // on an exception too, otherwise the device would go on in the wrong mode.
    m->setmodo(modo);
    try {
      m->dpinj(linhas, term_, 2);
    } catch (...) {
      m->setmodo(m0);
      throw;
    }
    m->setmodo(m0);
  }
  return nm;
}

namespace
{

// The rows of an injection in the system's order (imaginary, real per component), reordered into
// phase pairs (real, imaginary).
void fases(List<dP *> &l, dP *p[6])
{
  // For phase a, row 2 is the real part and row 1 the imaginary one, so each pair is exchanged.
  p[0] = l[2];
  p[1] = l[1];
  p[2] = l[4];
  p[3] = l[3];
  p[4] = l[6];
  p[5] = l[5];
}

} // namespace

void dpfas2seq(dP *const p[6], dP *const s[6])
{
  // r and i are the parts of a/3, about -0.167 and 0.289. Real and imaginary rows are combined
  // separately because each row holds one real quantity.
  const double t = UMTERCO, r = alfa.real() * UMTERCO, i = alfa.imag() * UMTERCO;
  s[0]->soma(p[0], t);
  s[0]->soma(p[2], r);
  s[0]->soma(p[3], -i);
  s[0]->soma(p[4], r);
  s[0]->soma(p[5], i);
  s[1]->soma(p[1], t);
  s[1]->soma(p[2], i);
  s[1]->soma(p[3], r);
  s[1]->soma(p[4], -i);
  s[1]->soma(p[5], r);
  // The negative sequence exchanges a and a², so only the terms in i change sign relative to the
  // positive sequence.
  s[2]->soma(p[0], t);
  s[2]->soma(p[2], r);
  s[2]->soma(p[3], i);
  s[2]->soma(p[4], r);
  s[2]->soma(p[5], -i);
  s[3]->soma(p[1], t);
  s[3]->soma(p[2], -i);
  s[3]->soma(p[3], r);
  s[3]->soma(p[4], i);
  s[3]->soma(p[5], r);
  // The zero sequence is the plain average of the phases and goes to the last pair.
  dpfasmedia(p, s + 4);
}

void dpfas2pos(dP *const p[6], dP *const s[2])
{
  // The same sums as the first pair of dpfas2seq. They are added to the given rows, so those
  // should start empty for a pure result.
  const double t = UMTERCO, r = alfa.real() * UMTERCO, i = alfa.imag() * UMTERCO;
  s[0]->soma(p[0], t);
  s[0]->soma(p[2], r);
  s[0]->soma(p[3], -i);
  s[0]->soma(p[4], r);
  s[0]->soma(p[5], i);
  s[1]->soma(p[1], t);
  s[1]->soma(p[2], i);
  s[1]->soma(p[3], r);
  s[1]->soma(p[4], -i);
  s[1]->soma(p[5], r);
}

void dpfasmedia(dP *const p[6], dP *const s[2])
{
  for (int f = 0; f < 3; ++f) {
    // Phase powers of 0.9, 1.0 and 1.1 give 1.0: the result is a mean, not a total.
    s[0]->soma(p[2 * f], UMTERCO);
    s[1]->soma(p[2 * f + 1], UMTERCO);
  }
}

iCORR::iCORR(const char *nome, int model) : INPDEVC(nome, -1), _model(model)
{
  VERIFICA(_model == MOD_SEQPOS || _model == MOD_SEQPNZ || _model == MOD_PHASES);
  static const char *const nomes[4][6] = {
      {},
      {"Ire", "Iim"},
      {"Iposre", "Iposim", "Inegre", "Inegim", "Izerre", "Izerim"},
      {"Iare", "Iaim", "Ibre", "Ibim", "Icre", "Icim"},
  };
  for (int i = 0; i < 2 * ncomp(_model); ++i)
    addout(nomes[_model][i]);
}

void iCORR::inic()
{
  // Connects to the model's own device on first use. Without one, the outputs keep their values.
  if (!dev_ && !ligadevice())
    return;
  complex I[4];
  // The group name decides the type of the state, on which the static_cast depends.
  if (grupo(dev_, "SHUNT")) {
    STATEsht *st = static_cast<STATEsht *>(dev_->state());
    if (_model == MOD_SEQPOS) {
      I[1] = st->correntepos(1000);
    } else if (_model == MOD_SEQPNZ) {
      I[1] = st->correntepos(1000);
      I[2] = st->correnteneg(1000);
      I[3] = st->correntezer(1000);
    } else {
      I[1] = st->correnteA(1000);
      I[2] = st->correnteB(1000);
      I[3] = st->correnteC(1000);
    }
  } else if (grupo(dev_, "SERIE")) {
    STATEser *st = static_cast<STATEser *>(dev_->state());
    int t = term_;
    if (_model == MOD_SEQPOS) {
      I[1] = st->correntepos(t, 1000);
    } else if (_model == MOD_SEQPNZ) {
      I[1] = st->correntepos(t, 1000);
      I[2] = st->correnteneg(t, 1000);
      I[3] = st->correntezer(t, 1000);
    } else {
      I[1] = st->correnteA(t, 1000);
      I[2] = st->correnteB(t, 1000);
      I[3] = st->correnteC(t, 1000);
    }
  } else {
    return;
  }
  for (int k = 1; k <= ncomp(_model); ++k) {
    out(2 * k - 1)->v = I[k].real();
    out(2 * k)->v = I[k].imag();
  }
}

void iCORR::calc(VAROUT *out)
{
  if (out && out->blc() == this)
    inic();
}

double iCORR::res(VAROUT *_ptrout)
{
  VERIFICA(_ptrout->blc() == this);
  return 0.0;
}

double iCORR::dp(dP *linha, VAROUT *out)
{
  if (!out || out->blc() != this)
    return 0.0;
  if (!dev_ && !ligadevice())
    return 0.0;
  // Derivatives come from the model of the device; without one, only the output's value is
  // refreshed further down.
  if ((grupo(dev_, "SHUNT") || grupo(dev_, "SERIE")) && dev_->model()) {
    int j = posout(out), k = (j + 1) / 2;
    bool re = (j % 2) == 1;
    // The work rows are declared before the borrowed list and so outlive it: the list is emptied
    // and returned while they still exist.
    Seis inj(linha);
    ListaTemp lista;
    List<dP *> &l = *lista;
    for (int i = 0; i < 6; ++i)
      l.add(inj[i]);
    int nm = linhasinj(l, 1);
    if (nm == MOD_SEQPOS) {
      // A positive-sequence model gives a single current, from which phase or other sequence
      // currents cannot be differentiated.
      if (_model != MOD_SEQPOS)
        errorepr(this,
                 "Derivadas de correntes de fase ou de sequencia de dispositivo com modelo de sequencia "
                 "positiva");
      linha->soma(l[re ? 2 : 1], 1.0);
    } else if (nm == MOD_PHASES) {
      if (_model == MOD_PHASES) {
        // Row 2k is the real part and row 2k - 1 the imaginary one: the real part of phase b (k =
        // 2) is row 4.
        linha->soma(l[re ? 2 * k : 2 * k - 1], 1.0);
      } else {
        dP *p[6];
        fases(l, p);
        Seis s(linha);
        dP *sv[6] = {s[0], s[1], s[2], s[3], s[4], s[5]};
        if (_model == MOD_SEQPOS)
          dpfas2pos(p, sv);
        else
          dpfas2seq(p, sv);
        // sv counts from 0 with the real part first, so the real part of the negative sequence (k
        // = 2) is sv[2].
        linha->soma(sv[re ? 2 * k - 2 : 2 * k - 1], 1.0);
      }
    }
  }
  inic();
  return 0.0;
}

iPOTE::iPOTE(const char *nome, int model) : INPDEVC(nome, -1), _model(model)
{
  VERIFICA(_model == MOD_SEQPOS);
  addout("P");
  addout("Q");
}

void iPOTE::inic()
{
  // As in iCORR, a missing device is looked up now, and the outputs stay unchanged if there is
  // none.
  if (!dev_ && !ligadevice())
    return;
  complex S;
  if (grupo(dev_, "SHUNT"))
    S = static_cast<STATEsht *>(dev_->state())->potenciatotal(1000);
  else if (grupo(dev_, "SERIE"))
    S = static_cast<STATEser *>(dev_->state())->potenciatotal(term_, 1000);
  else
    return;
  out(1)->v = S.real();
  out(2)->v = S.imag();
}

void iPOTE::calc(VAROUT *out)
{
  if (out && out->blc() == this)
    inic();
}

double iPOTE::res(VAROUT *_ptrout)
{
  VERIFICA(_ptrout->blc() == this);
  return 0.0;
}

double iPOTE::dp(dP *linha, VAROUT *out)
{
  if (!out || out->blc() != this)
    return 0.0;
  if (!dev_ && !ligadevice())
    return 0.0;
  if ((grupo(dev_, "SHUNT") || grupo(dev_, "SERIE")) && dev_->model()) {
    bool re = posout(out) == 1;
    Seis inj(linha);
    ListaTemp lista;
    List<dP *> &l = *lista;
    for (int i = 0; i < 6; ++i)
      l.add(inj[i]);
    int nm = linhasinj(l, 2);
    if (nm == MOD_SEQPOS) {
      // The model already works with one component, so its real row serves P and its imaginary row
      // Q.
      linha->soma(l[re ? 2 : 1], 1.0);
    } else if (nm == MOD_PHASES) {
      dP *p[6];
      fases(l, p);
      dPtemp s0(linha), s1(linha);
      dP *sv[2] = {s0.get(), s1.get()};
      // With a phase model, P and Q are differentiated as the average of the three phase powers.
      dpfasmedia(p, sv);
      linha->soma(sv[re ? 0 : 1], 1.0);
    }
  }
  inic();
  return 0.0;
}

iLOGI::iLOGI(const char *nome) : INPDEVC(nome, 1)
{
  addout("stat");
}

void iLOGI::inic()
{
  if (!dev_ && !ligadevice())
    return;
  if (!grupo(dev_, "LOGICO"))
    return;
  STATElog *st = dynamic_cast<STATElog *>(dev_->state());
  // Closed is 1 and open is 0; with a state of another type the output keeps its value.
  if (st)
    out(1)->v = st->fechado(0) ? 1.0 : 0.0;
}

void iLOGI::calc(VAROUT *out)
{
  if (out && out->blc() == this)
    inic();
}

double iLOGI::res(VAROUT *_ptrout)
{
  VERIFICA(_ptrout->blc() == this);
  return 0.0;
}

double iLOGI::dp(dP *, VAROUT *out)
{
  if (out && out->blc() == this && grupo(dev_, "LOGICO"))
    inic();
  // A switch position has no derivative, so the row is left as it is.
  return 0.0;
}

// ---- iMODEL -----------------------------------------------------------------------------------

iMODEL::iMODEL(const char *nome, const char *var, unsigned mascara) : INPDEVC(nome, 2), mascara_(mascara)
{
  const char *v = var ? var : "input";
  // This input belongs to the block itself and is deleted in the destructor. It holds the
  // connection to the variable read in the other model.
  fonte_ = new VARINP(v, this);
  addout(v);
  addout("key");
  // Reading starts switched off, with -1 on "key", until liga is called.
  desativa();
}

iMODEL::~iMODEL()
{
  // The source is disconnected before it is deleted, so that the other model does not keep a link
  // to it.
  iMODEL::desliga();
  delete fonte_;
}

void iMODEL::desliga()
{
  INPDEVC::desliga();
  nomedev_ = "NO DEVICE";
  if (fonte_->ptrcnx)
    fonte_->desliga(1);
}

void iMODEL::setdevice(DEVICE *dev, int term)
{
  VERIFICA(dev);
  INPDEVC::setdevice(dev, term);
  nomedev_ = dev->name();
  if (!fonte_->ptrcnx)
    ligafonte();
}

VAROUT *iMODEL::setvar(const char *nome)
{
  fonte_->setname(nome ? nome : "input");
  // The old connection is cut before the search, so an unknown name leaves the input without a
  // source instead of reading the former variable.
  if (dev_ && fonte_->ptrcnx)
    fonte_->desliga(1);
  return ligafonte();
}

VAROUT *iMODEL::ligafonte()
{
  VAROUT *achou = nullptr;
  MODEL *m = dev_ ? dev_->model() : nullptr;
  const char *nome = fonte_->name();
  auto primeira = [](MODEL *mm) -> VAROUT * { return mm && mm->nout() >= 1 ? mm->out(1) : nullptr; };
  // Each mask bit disables one rule. A MEDIDOR with bit 1 set falls through to the last rule and
  // is searched by name; only if bit 8 is set too is nothing found.
  if (grupo(dev_, "MEDIDOR") && !(mascara_ & 1)) {
    achou = primeira(m);
  } else if (grupo(dev_, "RELE") && !(mascara_ & 2)) {
    achou = primeira(m);
  } else if ((grupo(dev_, "RTU") || grupo(dev_, "SCADA")) && !(mascara_ & 4)) {
    achou = m ? m->out(nome) : nullptr;
  } else if (dev_ && !(mascara_ & 8) && m) {
    // The search order settles repeated names: a model variable wins over an output, and an output
    // over a parameter.
    achou = m->var(nome);
    if (!achou)
      achou = m->findout(nome);
    if (!achou)
      achou = m->findparm(nome);
  }
  // A source already connected is kept, and a failed search does not disconnect anything here.
  if (achou && fonte_->ptrcnx != achou) {
    if (fonte_->ptrcnx)
      fonte_->desliga(1);
    ::liga(fonte_, achou);
  }
  return achou;
}

void iMODEL::liga()
{
  // While locked, the block cannot be switched on.
  if (trava_ != 0)
    return;
  ativo_ = 1;
  out(2)->v = 1.0;
}

int iMODEL::desativa()
{
  // Lock value 1 still allows switching off, although liga refuses it; any other nonzero value is
  // returned as the reason for the refusal.
  if (trava_ != 0 && trava_ != 1)
    return trava_;
  ativo_ = 0;
  out(2)->v = -1.0;
  return 0;
}

DEVICE *iMODEL::medidor()
{
  if (!dev_)
    return nullptr;
  if (grupo(dev_, "MEDIDOR") || grupo(dev_, "RELE"))
    return dev_;
  if (grupo(dev_, "RTU"))
    return fonte_->ptrcnx ? servinp()->origemsaida(dev_, fonte_->ptrcnx)
                          : servinp()->origem(dev_, fonte_->name());
  if (grupo(dev_, "SCADA")) {
    VAROUT *s = fonte_->ptrcnx;
    // Without a connection, the output is looked up by name just for this query; nothing is
    // connected.
    if (!s) {
      MODEL *m = dev_->model();
      s = m ? m->out(fonte_->name()) : nullptr;
    }
    return servinp()->origemsaida(dev_, s);
  }
  return dev_;
}

void iMODEL::inic()
{
  if (!fonte_->ptrcnx)
    ligafonte();
  // While switched off, the output keeps the last value read.
  if (!fonte_->ptrcnx || !ativo_)
    return;
  out(1)->v = fonte_->ptrcnx->val();
}

void iMODEL::calc(VAROUT *o)
{
  if (!o || o != out(1))
    return;
  if (!fonte_->ptrcnx)
    ligafonte();
  if (!fonte_->ptrcnx || !ativo_)
    return;
  // The source is computed with the stamp of this output, which carries the update into the other
  // model.
  o->v = fonte_->ptrcnx->calc(o->stamp);
}

double iMODEL::res(VAROUT *_ptrout)
{
  VERIFICA(_ptrout->blc() == this);
  return 0.0;
}

double iMODEL::dp(dP *linha, VAROUT *o)
{
  if (!o || o != out(1))
    return 0.0;
  if (!fonte_->ptrcnx)
    ligafonte();
  // A held value does not follow its source, so while switched off no derivative is passed on.
  if (!fonte_->ptrcnx || !ativo_)
    return 0.0;
  // The output copies its source, so the source's derivatives go into the row unchanged; the value
  // is refreshed afterwards.
  fonte_->ptrcnx->dp(linha);
  o->v = fonte_->ptrcnx->val();
  return 0.0;
}
