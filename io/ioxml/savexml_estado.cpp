/*
 * Writes the electrical state of busbars, shunt devices and switches as an STT child of the
 * device's element. The three-phase model held by the state decides which attributes appear: one
 * set for positive sequence, or one per sequence or phase. Voltages pass from rectangular to polar
 * form with the angle in degrees, and powers are cleaned of noise before being scaled.
 */
#include "io/ioxml/savexml_estado.h"

#include "see/state/state.h"
#include "utils/global.h"
#include "utils/values/monofas.h"
#include "utils/verifica.h"

#include <cmath>

namespace
{

constexpr int DIGITOS = 12;

// Noise below 1e-8, before any scaling, is written as 0.
double limpo(double v)
{
  return std::fabs(v) < 1e-8 ? 0.0 : v;
}

// Adding 0 turns a negative zero (a generator at rest) into a plain 0.
void grava(pugi::xml_node e, const char *nome, double v)
{
  e.append_attribute(nome).set_value(v + 0.0, DIGITOS);
}

void gravatensao(pugi::xml_node stt, const char *nmod, const char *nang, const tens &v)
{
  double re = v.real();
  double im = v.imag();
  // The zero test also catches negative zeros, for which atan2(0, -0.0) would give 180 degrees on
  // a dead busbar. Otherwise radians become degrees: re 0 and im 1 give 90.
  double ang = re == 0.0 && im == 0.0 ? 0.0 : std::atan2(im, re) * 57.29577951308232;
  grava(stt, nmod, limpo(std::sqrt(re * re + im * im)));
  grava(stt, nang, limpo(ang));
}

void gravapot(pugi::xml_node stt, const char *nome, double v, double fator)
{
  // The cleaning comes before the scaling, so with MVAbase at 100 a value of 5e-9 is written as 0,
  // not as 5e-7.
  if (fator != 0.0)
    grava(stt, nome, limpo(v) * fator);
}

} // namespace

void writesttv(pugi::xml_node elem, STATEbar *st)
{
  VERIFICA(st);
  pugi::xml_node stt = elem.append_child("STT");
  switch (st->model3ph()) {
  case MOD_SEQPOS:
    gravatensao(stt, "V", "Tet", st->tensao(1));
    break;
  case MOD_SEQPNZ:
    gravatensao(stt, "Vpos", "Tetpos", st->tensao(1));
    gravatensao(stt, "Vneg", "Tetneg", st->tensao(2));
    gravatensao(stt, "Vzer", "Tetzer", st->tensao(3));
    break;
  case MOD_PHASES:
    gravatensao(stt, "Va", "Teta", st->tensao(1));
    gravatensao(stt, "Vb", "Tetb", st->tensao(2));
    gravatensao(stt, "Vc", "Tetc", st->tensao(3));
    break;
  default:
    break;
  }
}

void writesttpq(pugi::xml_node elem, STATEsht *st, double fatorp, double fatorq)
{
  VERIFICA(st);
  pugi::xml_node stt = elem.append_child("STT");
  if (st->model3ph() == MOD_SEQPOS) {
    pot s = st->potencia(1);
    gravapot(stt, "P", s.real(), fatorp * MVAbase);
    gravapot(stt, "Q", s.imag(), fatorq * MVAbase);
  } else if (st->model3ph() == MOD_PHASES) {
    static const char *const np[3] = {"Pa", "Pb", "Pc"};
    static const char *const nq[3] = {"Qa", "Qb", "Qc"};
    // Phase powers are scaled by a third of the base: with MVAbase at 100, 0.9 on phase a is
    // written as 30.
    double fp = fatorp * (MVAbase / 3.0);
    double fq = fatorq * (MVAbase / 3.0);
    for (int i = 0; i < 3; ++i) {
      pot s = st->potencia(i + 1);
      gravapot(stt, np[i], s.real(), fp);
      gravapot(stt, nq[i], s.imag(), fq);
    }
  }
}

void writesit(pugi::xml_node elem, STATElog *st)
{
  VERIFICA(st);
  elem.append_attribute("norm").set_value(st->normal() != 0 ? "ON" : "OFF");
  pugi::xml_node stt = elem.append_child("STT");
  if (st->model3ph() == MOD_SEQPOS) {
    // Index 0 asks for the switch as a whole; the phase model below asks for poles 1 to 3.
    stt.append_attribute("sit").set_value(st->fechado(0) ? "ON" : "OFF");
  } else if (st->model3ph() == MOD_PHASES) {
    static const char *const nome[3] = {"sit_a", "sit_b", "sit_c"};
    for (int i = 0; i < 3; ++i)
      stt.append_attribute(nome[i]).set_value(st->fechado(i + 1) ? "ON" : "OFF");
  }
}
