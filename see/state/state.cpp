/*
 * Keeps the electrical state of buses, shunt and series devices, switches, relays and line
 * couplings, and derives voltages, currents, powers and sequence admittances from it on request.
 * Device states store injections and admittances but no voltage: they read it from the STATEbar of
 * their bus, so a change there shows in the next result. An injection is live either as current
 * (modo 1) or as power (modo 2), and setmodo converts between them. Shared helpers translate
 * between positive-sequence, three-sequence and phase values and apply the units. Switch changes
 * go on to the owner, which replaces the internal element and marks the graph.
 */
#include "see/state/state.h"

#include <string>

#include "utils/global.h"

namespace {

constexpr int PU = 1000; // unit code of per-unit results

// Nominal phasor of component cmp: 1 at -120 (cmp - 1) degrees.
tens nominal(int cmp) { return fasorgraus(-120.0 * (cmp - 1)); }

// conj(S / V), 0 at a voltage of exactly zero (a dead bus draws no specified current).
corr divconj(const complex &S, const complex &V)
{
  double d = V.real() * V.real() + V.imag() * V.imag();
  if (d == 0.0)
    return corr();
  double e = 1.0 / d;
  // With V = j and S = 1 this gives j, and V * conj(j) is 1 again, so setmodo can turn power into
  // current and back.
  return corr(e * (V.real() * S.real() + V.imag() * S.imag()), -e * (V.real() * S.imag() - V.imag() * S.real()));
}

enum Seq { SEQ_POS, SEQ_NEG, SEQ_ZER };

// Sequence value of a 3 x 3 matrix m(i, j), 1-based (optionally of its transpose).
template <class M> complex seqmatriz(M m, Seq seq, bool transposta)
{
  // Transposing swaps s1 with s2 below, which exchanges the positive and negative results; the
  // zero-sequence sum stays the same.
  auto x = [&](int i, int j) -> complex { return transposta ? m(j, i) : m(i, j); };
  if (seq == SEQ_ZER) {
    complex s = 0;
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 3; ++i)
        s += x(i, j);
    return s * UMTERCO;
  }
  // The nine terms are grouped by their weight: 1 for the diagonal, alfa and alfa2 for the two
  // off-diagonal cycles. With 5 on the diagonal and 1 elsewhere, alfa + alfa2 = -1 gives 5 - 1 = 4
  // for positive and negative, while the zero-sequence branch gives (15 + 6) / 3 = 7.
  complex d = (x(1, 1) + x(2, 2)) + x(3, 3);
  complex s1 = (x(2, 1) + x(3, 2)) + x(1, 3);
  complex s2 = (x(3, 1) + x(1, 2)) + x(2, 3);
  if (seq == SEQ_POS)
    return ((d + alfa * s1) + alfa2 * s2) * UMTERCO;
  return ((d + alfa2 * s1) + alfa * s2) * UMTERCO;
}

// Voltage of component cmp as a device of phase model `modelo` sees the bus state sb: the bus's
// own values when the models agree, else converted between the representations.
tens tensaodevc(const STATEbar *sb, int modelo, int cmp)
{
  // Without a bus, or with a model code out of range, the device sees a balanced 1 per-unit
  // supply, so it still has a voltage to work with.
  if (!sb)
    return nominal(cmp);
  int mb = sb->model3ph();
  if (mb < MOD_SEQPOS || mb > MOD_PHASES)
    return nominal(cmp);
  // A one-component device sees only the positive sequence: computed from three phases, or
  // component 1 as stored, since both sequence models keep it there.
  if (modelo == MOD_SEQPOS)
    return mb == MOD_PHASES ? sb->tensaopos(PU) : sb->tensao(1);
  if (mb == MOD_PHASES)
    return sb->tensao(cmp);
  // The bus holds sequence values here, so the phases are composed from them; a positive-sequence
  // bus yields a balanced set.
  switch (cmp) {
  case 1:
    return sb->tensaoA(PU);
  case 2:
    return sb->tensaoB(PU);
  case 3:
    return sb->tensaoC(PU);
  }
  return nominal(cmp);
}

// Phase and sequence values of a device quantity q(k): model 1 reports a balanced device.
enum Qual { QA, QB, QC, QPOS, QNEG, QZER };

template <class F>
complex tabcorrente(int modelo, Qual qual, double b, F I)
{
  if (modelo == MOD_SEQPOS) {
    switch (qual) {
    case QA:
    case QPOS:
      return b * I(1);
    case QB:
      return b * (alfa2 * I(1));
    case QC:
      return b * (alfa * I(1));
    default:
      return 0;
    }
  }
  if (modelo != MOD_PHASES)
    return 0;
  switch (qual) {
  case QA:
    return b * I(1);
  case QB:
    return b * I(2);
  case QC:
    return b * I(3);
  case QPOS:
    return b * (((I(1) + alfa * I(2)) + alfa2 * I(3)) * UMTERCO);
  case QNEG:
    return b * (((I(1) + alfa2 * I(2)) + alfa * I(3)) * UMTERCO);
  case QZER:
    return b * (((I(1) + I(2)) + I(3)) * UMTERCO);
  }
  return 0;
}

// qual QA, QB, QC or QPOS (the total).
template <class F>
complex tabpotencia(int modelo, Qual qual, int unid, F S)
{
  // Phase powers are per unit of a third of MVAbase, the total per unit of all of it. With MVAbase
  // 100 and phases 0.9, 0.6 and 0.3 the phases give 30, 20 and 10, and the total is 100 times
  // their mean 0.6, or 60.
  double f = unid == PU ? 1.0 : (qual == QPOS ? MVAbase : MVAbase * UMTERCO);
  if (modelo == MOD_SEQPOS)
    return f * S(1);
  if (modelo != MOD_PHASES)
    return 0;
  switch (qual) {
  case QA:
    return f * S(1);
  case QB:
    return f * S(2);
  case QC:
    return f * S(3);
  default:
    return f * (((S(1) + S(2)) + S(3)) * UMTERCO);
  }
}

double basecorrente(int unid, const STATEbar *sb, double vnom)
{
  // A factor of 1 leaves the current in per unit when there is no bus or no positive nominal
  // voltage; the negated test also catches NaN. Otherwise MVAbase 100 and vnom 138 give 100000 /
  // (1.732 * 138), about 418.4.
  if (unid == PU || !sb || !(vnom > 0))
    return 1.0;
  return MVAbase * 1000.0 / (RAIZ3 * vnom);
}

void registra(DEVICE *obj, const char *msg)
{
  // With no callback installed the event is dropped. obj can be null, as callers pass null for a
  // state without an owner.
  if (auto f = notificaevento)
    f(temposimulacao, "DEVC", obj, msg);
}

} // namespace

// ---- STATEbar ---------------------------------------------------------------------------------

// A bus's and a section's state, and a series device's, a malloc step smaller than with their
// small fields after the pointers.
static_assert(sizeof(void *) != 8 || sizeof(STATEbar) == 104);
// A new field, or an order that adds padding, stops the build on 64-bit targets; other pointer
// sizes are not checked.
static_assert(sizeof(void *) != 8 || sizeof(STATEser) == 152);

STATEbar::STATEbar(DONObar *secao, DONObar *barra, int _model)
    : STATE(_model), ebarra_(!secao && barra), dono_(secao ? secao : barra), c_(nodes())
{
  // The owner is a section or a bus, not both; ebarra_ is true only when the bus alone was given.
  VERIFICA(!(secao && barra));
  planas(v());
  // Both copies start equal to the flat voltages, so restaura or recupera called before any salva
  // or memoriza still returns a usable profile.
  c_.cada([](auto &x) {
    x.vmem = x.v;
    x.vpasso = x.v;
  });
}

// Writes one value for MOD_SEQPOS and three for the other models, so v must have that much room;
// an unknown model leaves it untouched.
void STATEbar::planas(tens *v) const
{
  switch (model3ph()) {
  case MOD_SEQPOS:
    v[0] = tens(1.0, 0.0);
    break;
  case MOD_SEQPNZ:
    v[0] = tens(1.0, 0.0);
    v[1] = tens();
    v[2] = tens();
    break;
  case MOD_PHASES:
    v[0] = fasorgraus(0);
    v[1] = fasorgraus(-120);
    v[2] = fasorgraus(120);
    break;
  }
}

// V is the positive-sequence value, or phase A in the phase model. There, V at 30 degrees puts
// phase B at -90 and phase C at 150.
void STATEbar::equilibradas(tens *v, tens V) const
{
  switch (model3ph()) {
  case MOD_SEQPOS:
    v[0] = V;
    break;
  case MOD_SEQPNZ:
    v[0] = V;
    v[1] = tens();
    v[2] = tens();
    break;
  case MOD_PHASES:
    v[0] = V;
    v[1] = alfa2 * V;
    v[2] = alfa * V;
    break;
  }
}

// The step copy is separate from the one memoriza keeps, so taking back a step does not disturb
// the memorised point. Frequency belongs to the step copy only.
void STATEbar::salva()
{
  c_.cada([](auto &x) { x.vpasso = x.v; });
  freqpasso_ = freq_;
}

void STATEbar::restaura()
{
  c_.cada([](auto &x) { x.v = x.vpasso; });
  freq_ = freqpasso_;
}

void STATEbar::memoriza()
{
  c_.cada([](auto &x) { x.vmem = x.v; });
}

// Restores voltages only: the frequency stays as it is, and so does the step copy.
void STATEbar::recupera()
{
  c_.cada([](auto &x) { x.v = x.vmem; });
}

// The two copies are left alone, so a later recupera or restaura brings back the earlier voltages
// rather than these.
void STATEbar::inicializa()
{
  planas(v());
  freq_ = 1.0;
}

// Sets the memorised voltages too, so that recupera returns to V; settensao changes only the
// present ones. The step copy keeps its old value until the next salva.
void STATEbar::settensaoinicial(tens V)
{
  equilibradas(v(), V);
  equilibradas(vmem(), V);
}

void STATEbar::settensao(tens V) { equilibradas(v(), V); }

double STATEbar::vbase() const
{
  // A state without an owner has base 1, so the conversions below still have a factor.
  return dono_ ? dono_->vnom() : 1.0;
}

tens STATEbar::tensaoA(int unid) const
{
  switch (model3ph()) {
  case MOD_SEQPOS:
  case MOD_PHASES:
    // Phase voltages are phase-to-ground, hence the division by RAIZ3, while the sequence methods
    // scale by the full vbase. At 1 per unit on a base of 138 this gives 79.7 and tensaopos gives
    // 138. Any unit code other than PU selects the scaled value.
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * v()[0];
  case MOD_SEQPNZ:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * ((v()[0] + v()[1]) + v()[2]);
  }
  return tens();
}

tens STATEbar::tensaoB(int unid) const
{
  switch (model3ph()) {
  case MOD_SEQPOS:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * (alfa2 * v()[0]);
  case MOD_SEQPNZ:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * ((alfa2 * v()[0] + alfa * v()[1]) + v()[2]);
  case MOD_PHASES:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * v()[1];
  }
  return tens();
}

tens STATEbar::tensaoC(int unid) const
{
  switch (model3ph()) {
  case MOD_SEQPOS:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * (alfa * v()[0]);
  case MOD_SEQPNZ:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * ((alfa * v()[0] + alfa2 * v()[1]) + v()[2]);
  case MOD_PHASES:
    return (unid == PU ? 1.0 : vbase() / RAIZ3) * v()[2];
  }
  return tens();
}

tens STATEbar::tensaopos(int unid) const
{
  switch (model3ph()) {
  case MOD_SEQPOS:
  case MOD_SEQPNZ:
    return (unid == PU ? 1.0 : vbase()) * v()[0];
  case MOD_PHASES:
    // Balanced phases 1, alfa2 and alfa give (1 + 1 + 1) / 3 = 1 here, and (1 + alfa + alfa2) / 3
    // = 0 in tensaoneg.
    return (unid == PU ? 1.0 : vbase()) * (((v()[0] + alfa * v()[1]) + alfa2 * v()[2]) * UMTERCO);
  }
  return tens();
}

tens STATEbar::tensaoneg(int unid) const
{
  // The positive-sequence model has no case because it carries no negative component; it falls
  // through to zero, as in tensaozer.
  switch (model3ph()) {
  case MOD_SEQPNZ:
    return (unid == PU ? 1.0 : vbase()) * v()[1];
  case MOD_PHASES:
    return (unid == PU ? 1.0 : vbase()) * (((v()[0] + alfa2 * v()[1]) + alfa * v()[2]) * UMTERCO);
  }
  return tens();
}

tens STATEbar::tensaozer(int unid) const
{
  switch (model3ph()) {
  case MOD_SEQPNZ:
    return (unid == PU ? 1.0 : vbase()) * v()[2];
  case MOD_PHASES:
    return (unid == PU ? 1.0 : vbase()) * (((v()[0] + v()[1]) + v()[2]) * UMTERCO);
  }
  return tens();
}

// ---- STATEsht ---------------------------------------------------------------------------------

STATEsht::STATEsht(DONOsht *dono, int _model)
    : STATE(_model), dono_(dono), c_(nodes())
{
  VERIFICA(_model != MOD_SEQPNZ);
  // Starts in the power form: s is live, and i is not read until setmodo makes it so.
  modo = 2;
}

// The step copy covers the injections but not the admittances, which only memoriza keeps. Neither
// holds modo, so restored values are read under the modo then in force.
void STATEsht::salva()
{
  c_.cada([](auto &x) {
    x.spasso = x.s;
    x.ipasso = x.i;
  });
}

void STATEsht::restaura()
{
  c_.cada([](auto &x) {
    x.s = x.spasso;
    x.i = x.ipasso;
  });
}

void STATEsht::memoriza()
{
  c_.cada([](auto &x) {
    x.smem = x.s;
    x.imem = x.i;
    x.ymem = x.y;
  });
}

void STATEsht::recupera()
{
  c_.cada([](auto &x) {
    x.s = x.smem;
    x.i = x.imem;
    x.y = x.ymem;
  });
}

// Clears the present values only; modo and both copies stay as they were.
void STATEsht::inicializa()
{
  c_.cada([](auto &x) {
    x.s = {};
    x.i = {};
    x.y = {};
  });
}

// Converts at the present bus voltage, so the injection is the same just before and after the
// change: S = 1 at V = 0.5 becomes I = 2, and back. At zero voltage the current becomes 0. The
// return value is the modo in force, which tells the caller of a refusal; any other tipo changes
// nothing.
int STATEsht::setmodo(int tipo, int chave)
{
  if (!aceitaestrito(chave))
    return modo;
  if (modo == 1 && tipo == 2) {
    // The loop variable hides the member i(), hence this->i for the stored current.
    for (int i = 1; i <= nodes(); ++i)
      s(i) = tensao(i) * std::conj(this->i(i));
    modo = 2;
  } else if (modo == 2 && tipo == 1) {
    for (int i = 1; i <= nodes(); ++i)
      this->i(i) = divconj(s(i), tensao(i));
    modo = 1;
  }
  return modo;
}

void STATEsht::setpotenciainicial(pot S, int chave)
{
  if (!aceita(chave))
    return;
  // Changing modo directly, without setmodo, is enough because every s is overwritten; the
  // currents left in i are no longer read.
  modo = 2;
  c_.cada([S](auto &x) {
    x.s.fill(S);
    x.smem = x.s;
    // The whole device becomes constant power, so the admittances go too, in the memorised copy as
    // well; otherwise recupera would add them back to S.
    x.y = {};
    x.ymem = {};
  });
}

// Unlike setpotenciainicial this leaves smem alone, so recupera returns to the earlier power,
// though with zero admittances.
void STATEsht::setpotencia(pot S, int chave)
{
  if (!aceita(chave))
    return;
  modo = 2;
  c_.cada([S](auto &x) {
    x.s.fill(S);
    x.y = {};
    x.ymem = {};
  });
}

void STATEsht::setpotenciafase(pot S, int chave, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (!aceita(chave))
    return;
  // modo is shared by all components: the others are read from s from now on, with no conversion
  // of their currents.
  modo = 2;
  c_.cada([S, _cmp](auto &x) {
    x.s[_cmp - 1] = S;
    x.smem[_cmp - 1] = S;
    // Only this component's row is cleared; the other rows keep their terms. The type is written
    // ::admt because the member function admt hides it inside the class.
    for (auto &yj : x.y[_cmp - 1])
      yj = ::admt();
    for (auto &yj : x.ymem[_cmp - 1])
      yj = ::admt();
  });
}

void STATEsht::setpotinj(pot S, int chave, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  // A power offered while currents are live is ignored, not converted; call setmodo(2, chave)
  // first. setcorrinj mirrors this for modo 1.
  if (aceita(chave) && modo == 2)
    s(_cmp) = S;
}

void STATEsht::setcorrinj(corr I, int chave, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (aceita(chave) && modo == 1)
    i(_cmp) = I;
}

void STATEsht::setadmt(::admt Y, int chave, int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  if (aceita(chave))
    y(_cmp_i, _cmp_j) = Y;
}

::admt STATEsht::admt(int _cmp_i, int _cmp_j) const
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  return y(_cmp_i, _cmp_j);
}

::admt STATEsht::admtpos() const
{
  if (model3ph() == MOD_SEQPOS)
    return y(1, 1);
  if (model3ph() == MOD_PHASES)
    return seqmatriz([this](int a, int b) { return y(a, b); }, SEQ_POS, false);
  return ::admt();
}

tens STATEsht::tensao(int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  return tensaodevc(stbarra(), model3ph(), _cmp);
}

pot STATEsht::potinj(int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (modo == 2)
    return s(_cmp);
  // No endless recursion between potinj and corrinj: each returns its own stored form directly, so
  // the other is called at most once.
  return tensao(_cmp) * std::conj(corrinj(_cmp));
}

corr STATEsht::corrinj(int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (modo == 1)
    return i(_cmp);
  return divconj(s(_cmp), tensao(_cmp));
}

// Row c of the admittance matrix times the bus voltages, that is, the current drawn by the
// constant-admittance part alone.
corr STATEsht::somayv(int c) const
{
  if (model3ph() == MOD_SEQPOS)
    return y(1, 1) * tensao(1);
  complex s = 0;
  for (int j = 1; j <= nodes(); ++j)
    s += y(c, j) * tensao(j);
  return s;
}

corr STATEsht::corrente(int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (model3ph() != MOD_SEQPOS && model3ph() != MOD_PHASES)
    return corr();
  return somayv(_cmp) + corrinj(_cmp);
}

pot STATEsht::potencia(int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  if (model3ph() != MOD_SEQPOS && model3ph() != MOD_PHASES)
    return pot();
  // The injected power is added as such instead of being taken from corrente, so in modo 2 the
  // stored value comes back without a division by the voltage.
  return tensao(_cmp) * std::conj(somayv(_cmp)) + potinj(_cmp);
}

pot STATEsht::potenciapos(tens V) const
{
  // tensao(1) and somayv(1) of potencia with the bus voltage given.
  const corr I = y(1, 1) * V;
  // V should equal tensao(1): in modo 1 potinj(1) multiplies the stored current by the voltage
  // read from the bus, not by this argument.
  return V * std::conj(I) + potinj(1);
}

pot STATEsht::potinjtotal() const
{
  if (model3ph() == MOD_SEQPOS)
    return potinj(1);
  // The mean, not the sum, because each phase is per unit of a third of the base; tabpotencia
  // forms its total the same way.
  if (model3ph() == MOD_PHASES)
    return ((potinj(1) + potinj(2)) + potinj(3)) * UMTERCO;
  return pot();
}

double STATEsht::basecorr(int unid) const
{
  const STATEbar *sb = stbarra();
  // The base current uses the device's own nominal voltage, where a series device uses that of the
  // bus at the terminal. Passing 0 without a bus makes the factor 1.
  return basecorrente(unid, sb, sb ? dono_->vnom() : 0.0);
}

tens STATEsht::tensaoA(int unid) const
{
  const STATEbar *sb = stbarra();
  // The value without a bus is per unit whatever unid asks, since there is no base voltage to
  // scale it; the other voltage methods do the same.
  return sb ? sb->tensaoA(unid) : fasorgraus(0);
}

tens STATEsht::tensaoB(int unid) const
{
  const STATEbar *sb = stbarra();
  return sb ? sb->tensaoB(unid) : fasorgraus(-120);
}

tens STATEsht::tensaoC(int unid) const
{
  const STATEbar *sb = stbarra();
  return sb ? sb->tensaoC(unid) : fasorgraus(120);
}

tens STATEsht::tensaopos(int unid) const
{
  const STATEbar *sb = stbarra();
  return sb ? sb->tensaopos(unid) : tens(1.0);
}

tens STATEsht::tensaoneg(int unid) const
{
  const STATEbar *sb = stbarra();
  return sb ? sb->tensaoneg(unid) : tens();
}

tens STATEsht::tensaozer(int unid) const
{
  const STATEbar *sb = stbarra();
  return sb ? sb->tensaozer(unid) : tens();
}

// Each use defines one current method. Passing corrente as a lambda lets tabcorrente evaluate just
// the components it needs.
#define CORRENTE_SHT(nome, qual)                                                                  \
  corr STATEsht::nome(int unid) const                                                             \
  {                                                                                               \
    return tabcorrente(model3ph(), qual, basecorr(unid), [this](int k) -> complex { return corrente(k); }); \
  }
CORRENTE_SHT(correnteA, QA)
CORRENTE_SHT(correnteB, QB)
CORRENTE_SHT(correnteC, QC)
CORRENTE_SHT(correntepos, QPOS)
CORRENTE_SHT(correnteneg, QNEG)
CORRENTE_SHT(correntezer, QZER)
#undef CORRENTE_SHT

#define POTENCIA_SHT(nome, qual)                                                                  \
  pot STATEsht::nome(int unid) const                                                              \
  {                                                                                               \
    return tabpotencia(model3ph(), qual, unid, [this](int k) -> complex { return potencia(k); }); \
  }
POTENCIA_SHT(potenciaA, QA)
POTENCIA_SHT(potenciaB, QB)
POTENCIA_SHT(potenciaC, QC)
POTENCIA_SHT(potenciatotal, QPOS)
#undef POTENCIA_SHT

// ---- STATEser ---------------------------------------------------------------------------------

STATEser::STATEser(DONOser *dono, int _model)
    : STATE(_model), dono_(dono), c_(nodes())
{
  VERIFICA(_model != MOD_SEQPNZ);
  modo = 2;
}

void STATEser::inicializa()
{
  // Wipes the whole stored block, injections and admittances of both terminals included; modo, the
  // selected terminal and the transposition flag lie outside it and stay.
  c_.cada([](auto &x) { x = {}; });
}

int STATEser::setterminal(int t)
{
  // A number other than 1 or 2 leaves the selection as it was, yet is still returned, so the
  // result does not show whether it was taken.
  if (t == 1 || t == 2)
    terminal_ = t;
  return t;
}

int STATEser::setmodo(int tipo, int chave)
{
  if (!aceitaestrito(chave))
    return modo;
  if (modo == 1 && tipo == 2) {
    // One modo serves both terminals, so both are converted together, each with the voltage of its
    // own bus.
    for (int i = 1; i <= nodes(); ++i) {
      s(1, i) = tensao(1, i) * std::conj(this->i(1, i));
      s(2, i) = tensao(2, i) * std::conj(this->i(2, i));
    }
    modo = 2;
  } else if (modo == 2 && tipo == 1) {
    for (int i = 1; i <= nodes(); ++i) {
      this->i(1, i) = divconj(s(1, i), tensao(1, i));
      this->i(2, i) = divconj(s(2, i), tensao(2, i));
    }
    modo = 1;
  }
  return modo;
}

// A nonzero flag makes terminal 2 read the transfer matrix with its indices swapped, so one stored
// matrix can serve two directions that differ; terminal 1 reads it as stored.
int STATEser::settransposta(int flag, int chave)
{
  if (aceitaestrito(chave))
    transposta_ = flag;
  return transposta_;
}

void STATEser::setpotinj(pot S, int term, int chave, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  // A terminal that does not resolve to 1 or 2, a refused chave or the wrong modo leaves the state
  // unchanged, with no report to the caller.
  if ((t != 1 && t != 2) || !aceita(chave) || modo != 2)
    return;
  s(t, _cmp) = S;
}

void STATEser::setcorrinj(corr I, int term, int chave, int _cmp)
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  if ((t != 1 && t != 2) || !aceita(chave) || modo != 1)
    return;
  i(t, _cmp) = I;
}

void STATEser::setadmt(::admt Y, int term, int chave, int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  int t = efetivo(term);
  if ((t != 1 && t != 2) || !aceita(chave))
    return;
  y(t, _cmp_i, _cmp_j) = Y;
}

void STATEser::setadmtmutua(::admt Y, int chave, int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  if (aceita(chave))
    tr(_cmp_i, _cmp_j) = Y;
}

::admt STATEser::transf(int t, int i, int j) const { return t == 2 && transposta_ ? tr(j, i) : tr(i, j); }

::admt STATEser::admt(int term, int _cmp_i, int _cmp_j) const
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  int t = efetivo(term);
  if (t == 1 || t == 2)
    return y(t, _cmp_i, _cmp_j);
  return ::admt();
}

::admt STATEser::admtmutua(int term, int _cmp_i, int _cmp_j) const
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  int t = efetivo(term);
  if (t != 1 && t != 2)
    return ::admt();
  return transf(t, _cmp_i, _cmp_j);
}

namespace {
// A positive-sequence device has a single value and gives it for whichever sequence is asked; the
// phase model derives each from the 3 x 3 block of terminal t.
template <class Y> ::admt seqpropria(int modelo, int t, Y y, Seq seq)
{
  if (t != 1 && t != 2)
    return ::admt();
  if (modelo == MOD_SEQPOS)
    return y(t, 1, 1);
  if (modelo == MOD_PHASES)
    return seqmatriz([&](int i, int j) { return y(t, i, j); }, seq, false);
  return ::admt();
}
} // namespace

#define ADMT_SEQ(nome, seq)                                                                       \
  ::admt STATEser::nome(int term) const                                                           \
  {                                                                                               \
    return seqpropria(model3ph(), efetivo(term), [this](int t, int i, int j) { return y(t, i, j); }, seq); \
  }
ADMT_SEQ(admtpos, SEQ_POS)
ADMT_SEQ(admtneg, SEQ_NEG)
ADMT_SEQ(admtzer, SEQ_ZER)
#undef ADMT_SEQ

::admt STATEser::admtmutuapos(int term) const
{
  int t = efetivo(term);
  if (t != 1 && t != 2)
    return ::admt();
  if (model3ph() == MOD_SEQPOS)
    return tr(1, 1);
  // The swap applies at terminal 2 only, as in transf. The single value of the positive-sequence
  // model has nothing to transpose.
  if (model3ph() == MOD_PHASES)
    return seqmatriz([this](int i, int j) { return tr(i, j); }, SEQ_POS, t == 2 && transposta_);
  return ::admt();
}

::admt STATEser::admtmutuaneg(int term) const
{
  int t = efetivo(term);
  if ((t != 1 && t != 2) || model3ph() != MOD_PHASES)
    return ::admt();
  return seqmatriz([this](int i, int j) { return tr(i, j); }, SEQ_NEG, t == 2 && transposta_);
}

::admt STATEser::admtmutuazer(int) const
{
  if (model3ph() != MOD_PHASES)
    return ::admt();
  // Sums all nine terms, so neither the transposition nor the terminal can change the result and
  // the argument goes unused.
  return seqmatriz([this](int i, int j) { return tr(i, j); }, SEQ_ZER, false);
}

tens STATEser::tensao(int term, int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  return tensaodevc(stbarra(efetivo(term)), model3ph(), _cmp);
}

pot STATEser::potinj(int term, int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  if (t != 1 && t != 2)
    return pot();
  if (modo == 2)
    return s(t, _cmp);
  if (modo == 1)
    return tensao(t, _cmp) * std::conj(i(t, _cmp));
  return pot();
}

corr STATEser::corrinj(int term, int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  if (t != 1 && t != 2)
    return corr();
  if (modo == 1)
    return i(t, _cmp);
  if (modo == 2)
    return divconj(s(t, _cmp), tensao(t, _cmp));
  return corr();
}

// term must resolve to 1 or 2; corrente and potencia check this before calling. Anything else
// would be taken as facing terminal 1.
corr STATEser::correnteadmt(int term, int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  int d = t == 1 ? 2 : 1;
  complex r = 0;
  if (model3ph() == MOD_SEQPOS) {
    // y is the leg from the terminal to ground and tr the path to the far end. With y = 0.1, tr =
    // 10 and voltages 1 and 0.9 the current is 10.1 - 9 = 1.1: 0.1 to ground and 1 through the
    // device.
    r = (y(t, 1, 1) + tr(1, 1)) * tensao(t, 1) - tr(1, 1) * tensao(d, 1);
  } else if (model3ph() == MOD_PHASES) {
    complex st = 0, sd = 0;
    for (int j = 1; j <= 3; ++j) {
      complex tt = transf(t, _cmp, j);
      // The transfer term enters both sums, so equal voltages at both ends cancel it and leave
      // only the ground leg.
      st += (y(t, _cmp, j) + tt) * tensao(t, j);
      sd += tt * tensao(d, j);
    }
    r = st - sd;
  }
  // Currents induced by the couplings of a line with other lines.
  int nm = dono_ ? dono_->maxmutuas() : 0;
  for (int k = 1; k <= nm; ++k) {
    const STATEmut *sttMut = dono_->stmutua(k);
    if (!sttMut)
      continue;
    // A coupling knows both its lines, and the one that is not this state is the source of the
    // induced current.
    const STATEser *sttSer = sttMut->stlinha(1) == this ? sttMut->stlinha(2) : sttMut->stlinha(1);
    if (!sttSer)
      continue; // a coupling not yet joined to its other line induces nothing
    // Components are paired by index below, so the coupling and both lines must use the same phase
    // model.
    VERIFICA(model3ph() == sttMut->model3ph());
    VERIFICA(model3ph() == sttSer->model3ph());
    // The source is the voltage drop along the other line, taken from terminal t to d by the same
    // numbers, so the terminal numbering of both lines sets the sign. Only voltages are read:
    // asking for the other line's current would lead straight back here.
    for (int j = 1; j <= nodes(); ++j)
      r += sttMut->admt(_cmp, j) * (sttSer->tensao(t, j) - sttSer->tensao(d, j));
  }
  return r;
}

corr STATEser::corrente(int term, int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  if (t != 1 && t != 2)
    return corr();
  return correnteadmt(t, _cmp) + corrinj(t, _cmp);
}

pot STATEser::potencia(int term, int _cmp) const
{
  VERIFICA(1 <= _cmp && _cmp <= nodes());
  int t = efetivo(term);
  if (t != 1 && t != 2)
    return pot();
  // As for shunts, the injected power is added directly, so in modo 2 it does not pass through a
  // division by the voltage.
  return tensao(t, _cmp) * std::conj(correnteadmt(t, _cmp)) + potinj(t, _cmp);
}

double STATEser::basecorr(int term, int unid) const
{
  if (unid == PU)
    return 1.0;
  // The base follows the bus at this terminal, so a device between bases of 138 and 13.8 scales
  // its two currents by factors ten times apart.
  const STATEbar *sb = stbarra(efetivo(term));
  return basecorrente(unid, sb, sb ? sb->vbase() : 0.0);
}

// semBarra is the per-unit value given when the terminal has no bus: balanced phases, positive
// sequence 1, negative and zero sequence 0.
#define TENSAO_SER(nome, semBarra)                                                                \
  tens STATEser::nome(int term, int unid) const                                                   \
  {                                                                                               \
    const STATEbar *sb = stbarra(efetivo(term));                                                  \
    return sb ? sb->nome(unid) : (semBarra);                                                      \
  }
TENSAO_SER(tensaoA, fasorgraus(0))
TENSAO_SER(tensaoB, fasorgraus(-120))
TENSAO_SER(tensaoC, fasorgraus(120))
TENSAO_SER(tensaopos, tens(1.0))
TENSAO_SER(tensaoneg, tens())
TENSAO_SER(tensaozer, tens())
#undef TENSAO_SER

#define CORRENTE_SER(nome, qual)                                                                  \
  corr STATEser::nome(int term, int unid) const                                                   \
  {                                                                                               \
    return tabcorrente(model3ph(), qual, basecorr(term, unid),                                    \
                       [this, term](int k) -> complex { return corrente(term, k); });             \
  }
CORRENTE_SER(correnteA, QA)
CORRENTE_SER(correnteB, QB)
CORRENTE_SER(correnteC, QC)
CORRENTE_SER(correntepos, QPOS)
CORRENTE_SER(correnteneg, QNEG)
CORRENTE_SER(correntezer, QZER)
#undef CORRENTE_SER

#define POTENCIA_SER(nome, qual)                                                                  \
  pot STATEser::nome(int term, int unid) const                                                    \
  {                                                                                               \
    return tabpotencia(model3ph(), qual, unid, [this, term](int k) -> complex { return potencia(term, k); }); \
  }
POTENCIA_SER(potenciaA, QA)
POTENCIA_SER(potenciaB, QB)
POTENCIA_SER(potenciaC, QC)
POTENCIA_SER(potenciatotal, QPOS)
#undef POTENCIA_SER

pot STATEser::perdas(int unid) const { return potenciatotal(2, unid) + potenciatotal(1, unid); }

// ---- STATElog ---------------------------------------------------------------------------------

STATElog::STATElog(DONOlog *dono, int _model)
    : STATE(_model), dono_(dono), c_(nodes())
{
  VERIFICA(_model != MOD_SEQPNZ);
  modo = 3;
  // A new switch is closed in every phase, in the present and the memorised state alike. The owner
  // is not told here; that happens at the first atualiza.
  c_.cada([](auto &x) {
    x.st.fill(1u);
    x.stmem.fill(1u);
  });
}

void STATElog::memoriza()
{
  c_.cada([](auto &x) { x.stmem = x.st; });
}

void STATElog::recupera()
{
  c_.cada([](auto &x) { x.st = x.stmem; });
  // The owner's internal element and graph must follow the restored positions. Unlike abre and
  // fecha, this records no event.
  atualiza();
}

bool STATElog::fechado(int _cmp) const
{
  if (model3ph() == MOD_SEQPOS)
    return st(1) != 0;
  if (model3ph() != MOD_PHASES)
    return false;
  // Component 0 asks about the whole switch: with phases 1, 0, 1 it counts as open, while
  // component 1 alone is closed.
  if (_cmp == 0)
    return st(1) != 0 && st(2) != 0 && st(3) != 0;
  VERIFICA(1 <= _cmp && _cmp <= 3);
  return st(_cmp) != 0;
}

void STATElog::fecha(int _cmp, int chave) { muda(_cmp, chave, 0u, 1u, "FECHADO EQUIPAMENTO DE MANOBRA"); }

void STATElog::abre(int _cmp, int chave) { muda(_cmp, chave, 1u, 0u, "ABERTO EQUIPAMENTO DE MANOBRA"); }

// A phase changes only from exactly `de`; nothing is refreshed or recorded when none did.
void STATElog::muda(int _cmp, int chave, unsigned de, unsigned para, const char *texto)
{
  if (!aceita(chave))
    return;
  // A switch without separate phases is always moved as a whole, and its event text then carries
  // no phase suffix.
  if (model3ph() != MOD_PHASES)
    _cmp = 0;
  bool mudou = false;
  if (_cmp == 0) {
    // fecha on phases 1, 0, 1 changes only the second, yet that is enough for one refresh and one
    // event for the whole switch.
    for (int k = 1; k <= nodes(); ++k)
      if (st(k) == de) {
        st(k) = para;
        mudou = true;
      }
  } else {
    VERIFICA(1 <= _cmp && _cmp <= 3);
    if (st(_cmp) == de) {
      st(_cmp) = para;
      mudou = true;
    }
  }
  if (!mudou)
    return;
  // The owner is brought up to date before the event goes out, so a callback that looks at the
  // network finds the new position.
  atualiza();
  if (notificaevento) {
    static const char *const sufixo[4] = {"", " : FASE A", " : FASE B", " : FASE C"};
    std::string msg = texto;
    // _cmp is 0 to 3 here, by the assignment or the check above, so it stays inside the table.
    msg += sufixo[_cmp];
    registra(dono_ ? dono_->device() : nullptr, msg.c_str());
  }
}

// A three-phase switch needs its internal element while its phases disagree, or while it is
// closed through a contact resistance; the element's open phases conduct nothing.
int STATElog::atualiza()
{
  if (!dono_)
    return 0;
  bool precisa = false;
  double r = dono_->rcont();
  if (model3ph() == MOD_PHASES) {
    // Unequal phases always need the element, whatever the resistance; equal ones only when closed
    // through a nonzero resistance. A fully open switch needs none, nor does a positive-sequence
    // one.
    if (st(1) != st(2) || st(2) != st(3))
      precisa = true;
    else if (st(1) != 0)
      precisa = r != 0;
  }
  // The old element goes first even when a new one follows, as its conductances belong to the
  // previous positions.
  dono_->removeinterno();
  if (precisa) {
    // Zero resistance gets here only with unequal phases, and the small value avoids a division by
    // zero. Phases 1, 0, 1 then give conductances 1e6, 0 and 1e6.
    if (r == 0)
      r = 1e-6;
    double g = 1.0 / r;
    dono_->criainterno(st(1) == 1 ? g : 0.0, st(2) == 1 ? g : 0.0, st(3) == 1 ? g : 0.0);
  }
  return dono_->marcagrafo();
}

// ---- STATErel ---------------------------------------------------------------------------------

STATErel::STATErel(DONOrel *dono) : STATE(0), dono_(dono) { modo = 3; }

// Back to rest with time zero, whatever the condition was, and without an event.
void STATErel::recupera()
{
  condicao_ = 1;
  tempo_ = 0.0;
}

void STATErel::sensibiliza(int chave)
{
  // A repeated call in condition 2 changes nothing, so tempo_ keeps the moment the condition
  // began. The same guard stands in desensibiliza and opera.
  if (!aceita(chave) || condicao_ == 2)
    return;
  condicao_ = 2;
  tempo_ = temposimulacao;
  if (notificaevento)
    registra(dono_ ? dono_->device() : nullptr, "SENSIBILIZOU RELE DE PROTECAO");
}

void STATErel::desensibiliza(int chave)
{
  if (!aceita(chave) || condicao_ == 1)
    return;
  bool sensibilizado = condicao_ == 2;
  condicao_ = 1;
  tempo_ = temposimulacao;
  // The event marks the end of a pickup only; a relay returning from condition 3 goes back to 1
  // unrecorded.
  if (sensibilizado && notificaevento)
    registra(dono_ ? dono_->device() : nullptr, "DESSENSIBILIZOU RELE DE PROTECAO");
}

void STATErel::opera(int chave)
{
  // Condition 2 is not required first: a relay may go from rest straight to operated.
  if (!aceita(chave) || condicao_ == 3)
    return;
  condicao_ = 3;
  tempo_ = temposimulacao;
  if (!notificaevento || !dono_)
    return;
  // The owner's modo picks only the text; condicao_ and tempo_ are already set, even when the text
  // is the monitoring one. Any other modo records nothing.
  switch (dono_->modo(-1)) {
  case 1:
    registra(dono_->device(), "OPEROU RELE DE PROTECAO");
    break;
  case 0:
    registra(dono_->device(), "TERIA OPERADO RELE DE PROTECAO (MONIT.)");
    break;
  case 2:
    registra(dono_->device(), "ALARMOU RELE DE PROTECAO");
    break;
  }
}

// ---- STATEmut ---------------------------------------------------------------------------------

STATEmut::STATEmut(DONOmut *dono, int _model) : STATE(_model), dono_(dono), c_(nodes())
{
  VERIFICA(_model != MOD_SEQPNZ);
}

void STATEmut::inicializa()
{
  // With zero admittances the coupling adds no induced current in STATEser::correnteadmt, though
  // both lines may still list it.
  c_.cada([](auto &x) { x.y = {}; });
}

void STATEmut::setadmt(::admt Y, int chave, int _cmp_i, int _cmp_j)
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  if (aceita(chave))
    y(_cmp_i, _cmp_j) = Y;
}

::admt STATEmut::admt(int _cmp_i, int _cmp_j) const
{
  VERIFICA(1 <= _cmp_i && _cmp_i <= nodes());
  VERIFICA(1 <= _cmp_j && _cmp_j <= nodes());
  // Rows are components of the line whose current is computed, columns those of the inducing line;
  // both lines read the same matrix without transposing it.
  return y(_cmp_i, _cmp_j);
}

::admt STATEmut::admtpos() const
{
  if (model3ph() == MOD_SEQPOS)
    return y(1, 1);
  if (model3ph() == MOD_PHASES)
    return seqmatriz([this](int i, int j) { return y(i, j); }, SEQ_POS, false);
  return ::admt();
}
