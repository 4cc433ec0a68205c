/*
 * Applies the saved electrical state to state objects that already exist. The phase model of the
 * state, not the attributes present, decides which names are read. Voltages become phasors, powers
 * are scaled to per unit, and switch positions become open or close calls. An STT for a phase
 * model without a branch here is ignored.
 */
#include "io/ioxml/loadxml_estado.h"

#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/texto.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <cstring>

namespace
{

// Locale-independent, with the default only for an absent attribute.
double real(pugi::xml_node e, const char *nome, double padrao)
{
  pugi::xml_attribute a = e.attribute(nome);
  return a ? lereal(a.value()) : padrao;
}

tens polar(double mod, double graus)
{
  return tens(mod, graus * GRAUS, POLAR);
}

// 1 closed, 0 open, -1 any other text.
int posicao(pugi::xml_node e, const char *nome)
{
  const char *t = e.attribute(nome).as_string("");
  if (std::strcmp(t, "ON") == 0)
    return 1;
  if (std::strcmp(t, "OFF") == 0)
    return 0;
  // Kept apart from 0 so that a missing attribute is not taken for an open switch.
  return -1;
}

} // namespace

void readsttv(pugi::xml_node elem, STATEbar *st)
{
  VERIFICA(st);
  pugi::xml_node stt = elem.child("STT");
  if (!stt)
    return;
  switch (st->model3ph()) {
  case MOD_SEQPOS:
    st->settensaocmp(polar(real(stt, "V", 1.0), real(stt, "Tet", 0.0)), 1);
    break;
  case MOD_SEQPNZ:
    // Components 1, 2 and 3 are the positive, negative and zero sequences; the defaults describe a
    // balanced voltage of 1.0 at angle 0.
    st->settensaocmp(polar(real(stt, "Vpos", 1.0), real(stt, "Tetpos", 0.0)), 1);
    st->settensaocmp(polar(real(stt, "Vneg", 0.0), real(stt, "Tetneg", 0.0)), 2);
    st->settensaocmp(polar(real(stt, "Vzer", 0.0), real(stt, "Tetzer", 0.0)), 3);
    break;
  case MOD_PHASES: {
    // Phase a supplies the defaults of the others: with only Va=1.02 and Teta=10, b becomes 1.02
    // at -110 degrees and c 1.02 at 130.
    double va = real(stt, "Va", 1.0);
    double ta = real(stt, "Teta", 0.0);
    st->settensaocmp(polar(va, ta), 1);
    st->settensaocmp(polar(real(stt, "Vb", va), real(stt, "Tetb", ta - 120.0)), 2);
    st->settensaocmp(polar(real(stt, "Vc", va), real(stt, "Tetc", ta + 120.0)), 3);
    break;
  }
  default:
    break;
  }
}

void readsttpq(pugi::xml_node elem, STATEsht *st, double fatorp, double fatorq)
{
  VERIFICA(st);
  pugi::xml_node stt = elem.child("STT");
  if (!stt)
    return;
  if (st->model3ph() == MOD_SEQPOS) {
    double fp = fatorp / MVAbase;
    double fq = fatorq / MVAbase;
    double p = real(stt, "P", 0.0);
    double q = real(stt, "Q", 0.0);
    st->setpotenciafase(pot(p * fp, q * fq), -1, 1);
  } else if (st->model3ph() == MOD_PHASES) {
    // Each phase is scaled on a third of the base: with MVAbase 100 and factor 1, Pa=10 alone
    // gives 10 / 33.33 = 0.3 in all three phases.
    double fp = fatorp / (MVAbase / 3.0);
    double fq = fatorq / (MVAbase / 3.0);
    double pa = real(stt, "Pa", 0.0);
    double qa = real(stt, "Qa", 0.0);
    double p[3] = {pa, real(stt, "Pb", pa), real(stt, "Pc", pa)};
    double q[3] = {qa, real(stt, "Qb", qa), real(stt, "Qc", qa)};
    for (int i = 0; i < 3; ++i)
      st->setpotenciafase(pot(p[i] * fp, q[i] * fq), -1, i + 1);
  }
}

void readsit(pugi::xml_node elem, STATElog *st)
{
  VERIFICA(st);
  // Read before the STT test, so an element without STT still sets its normal position.
  int norm = posicao(elem, "norm");
  if (norm >= 0)
    st->setnormal(norm);
  pugi::xml_node stt = elem.child("STT");
  if (!stt)
    return;
  if (st->model3ph() == MOD_SEQPOS) {
    int s = posicao(stt, "sit");
    if (s == 1)
      st->fecha(0, 0);
    else if (s == 0)
      st->abre(0, 0);
  } else if (st->model3ph() == MOD_PHASES) {
    // Phases are handled independently and numbered from 1: "OFF", "ON" and a missing sit_c open
    // phase 1, close phase 2 and leave phase 3 alone.
    int s[3] = {posicao(stt, "sit_a"), posicao(stt, "sit_b"), posicao(stt, "sit_c")};
    for (int i = 0; i < 3; ++i) {
      if (s[i] == 1)
        st->fecha(i + 1, 0);
      else if (s[i] == 0)
        st->abre(i + 1, 0);
    }
  }
}
