// Small device models for the GUI tests, complete enough for a device to accept them.
#ifndef TESTS_NUCLEO_MODELOS_H
#define TESTS_NUCLEO_MODELOS_H

#include "see/models/blcs.h"
#include "see/models/grpio.h"
#include "see/models/grpnlin.h"
#include "see/models/models.h"
#include "utils/values/monofas.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace modelos {

// A limiter of the group fed by its own parameters: input "<nome>_u" and limits 0 and 1.
inline LIMIT *Limitador(GRP *g, const char *nome, double u = 0.5)
{
  auto *l = new LIMIT(nome);
  g->addblc(l, 0);
  const std::string base = std::string(*nome ? nome : "anonimo") + "_";
  const std::initializer_list<std::pair<const char *, double>> entradas = {
      {"u", u}, {"Lmin", 0.0}, {"Lmax", 1.0}};
  int i = 0;
  for (auto [n, v] : entradas) {
    auto *p = new PARM((base + n).c_str(), v, 1);
    g->addparm(p, 0);
    liga(p, l->inp(++i));
  }
  return l;
}

// A generator's model: a fixed Norton source (no current, no admittance) and the sub-group "AVR";
// a limiter "L0" directly in the model and one in the sub-group (named, fed by u), each when asked.
inline MODEL *GeradorComLimitadores(bool noModelo, bool noSubgrupo, const char *nome = "L1",
                                    double u = 0.5)
{
  auto *m = new MODEL("GERADOR#teste", nullptr);
  auto *o = new oSHUNT("OUT", 1, 1, MOD_SEQPOS);
  m->addblc(o, 0);
  for (const char *n : {"Ire", "Iim", "G", "B"}) {
    auto *p = new PARM(n, 0.0, 1);
    m->addparm(p, 0);
    liga(p, o->inp(n));
  }
  if (noModelo)
    Limitador(m, "L0");
  auto *avr = new MODEL("AVR", nullptr);
  if (noSubgrupo)
    Limitador(avr, nome, u);
  m->addblc(avr, 0);
  return m;
}

// A tap changer's model: a plain pi (nothing flows) with a tap kept as the parameter "tap" of its
// sub-group "NOMINAL", and the step "K" when one is given.
inline MODEL *OltcComTap(double tap, std::optional<double> K)
{
  auto *m = new MODEL("OLTC#teste", nullptr);
  auto *o = new oSERIE("OUT", 2, 2, MOD_SEQPOS);
  m->addblc(o, 0);
  for (const char *n : {"Gser", "Bser", "G1", "B1", "G2", "B2"}) {
    auto *p = new PARM(n, 0.0, 1);
    m->addparm(p, 0);
    liga(p, o->inp(n));
  }
  if (K)
    m->addparm(new PARM("K", *K, 1), 0);
  auto *nominal = new MODEL("NOMINAL", nullptr);
  nominal->addparm(new PARM("tap", tap, 1), 0);
  m->addblc(nominal, 0);
  return m;
}

// A relay's model: its output block alone, inputs held at 0.
inline MODEL *ReleComSaida()
{
  auto *m = new MODEL("RELE#teste", nullptr);
  auto *o = new oRELE("OUT");
  m->addblc(o, 0);
  for (const char *n : {"trip", "close", "tempz"}) {
    auto *p = new PARM(n, 0.0, 1);
    m->addparm(p, 0);
    liga(p, o->inp(n));
  }
  return m;
}

} // namespace modelos

#endif
