// What the full-simulation tests share: the six-bus case of two islands with classical machines,
// the solution methods, the steps a full-simulation thread asks of its application run directly,
// and the comparison of two runs' samples.
#ifndef TESTS_NUCLEO_APLICATIVOS_SIMULACAO_COMPLETA_H
#define TESTS_NUCLEO_APLICATIVOS_SIMULACAO_COMPLETA_H

#include "caso.h"

#include "apps/dynsim/adynsim.h"
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace simteste {

enum class Metodo { AlternadoI, AlternadoII, Simultaneo };
inline const char *Nome(Metodo m)
{
  return m == Metodo::AlternadoI ? "Alternado I" : m == Metodo::AlternadoII ? "Alternado II" : "Simultaneo";
}

// Two islands joined by the breaker DJ between buses 3 and 4, each an infinite bus and two
// classical machines: 1 (infinite) - 2 (M2) - 3 (M3, load) | DJ | 4 (M4, load) - 5 (M5) -
// 6 (infinite). Voltage meters at buses 2 to 5.
struct Seis
{
  Rede r;
  EVENTS eventos;
  DISJNT *dj;
  Maquina m2, m3, m4, m5;
  CARGA *c3, *c4;
  std::vector<MEDIDOR *> medidores;

  explicit Seis(bool aberto)
  {
    for (int i = 1; i <= 6; ++i)
      r.barra(i);
    r.linha(1, 2, 0.0, 0.2, 0.0);
    r.linha(2, 3, 0.0, 0.1, 0.0);
    r.linha(4, 5, 0.0, 0.1, 0.0);
    r.linha(5, 6, 0.0, 0.2, 0.0);
    dj = static_cast<DISJNT *>(r.se->addlogico(new DISJNT("DJ", 0, aberto ? 0 : 1, MOD_SEQPOS), 3, 4));
    r.infinito(1, 1.0, complex(0.0, -1e8));
    r.infinito(6, 1.0, complex(0.0, -1e8));
    m2 = maquina(r, 2, 1.1, 0.3, 3.5, 2.0, 0.5, 0.4);
    m3 = maquina(r, 3, 1.05, 0.25, 5.0, 2.0, 0.4, 0.4);
    m4 = maquina(r, 4, 1.05, 0.25, 5.0, 2.0, 0.4, 0.4);
    m5 = maquina(r, 5, 1.1, 0.3, 3.5, 2.0, 0.5, 0.4);
    c3 = r.carga(3, 0.3, 0.05);
    c4 = r.carga(4, 0.3, 0.05);
    for (int i = 2; i <= 5; ++i)
      medidores.push_back(r.se->addmedidorno(new VOLT(("V" + std::to_string(i)).c_str(), 1, 0), i));
  }
  // The machine's mechanical power raised at t far beyond what its island can take: it slips.
  void Sobrecarga(Maquina &m, double t)
  {
    auto *e = new MDPR(m.g, t);
    e->setparm("Pm");
    e->valornovo = 10.0;
    eventos.addevento(e);
  }
  // From t on the machine's model holds a value that is not finite: its step diverges.
  void Diverge(Maquina &m, double t)
  {
    eventos.addevento(new Acao(t, [&m] { m.m->setvalor("Pm", NAN, nullptr); }));
  }
};

// The steps a full-simulation thread asks of its application, run directly: the same option
// words and parameters, the start recorded once, then per step a sample, the step copy and the
// step.
template <class App> void Direto(SEE &see, EVENTS *ev, int metodo, double To, double Tf, double dt)
{
  see.montatopologia(1);
  App a(&see, 2);
  for (int w : {128, 512, 32, 4096})
    a.setoption(w);
  if constexpr (std::is_same_v<App, DYNSIMa>)
    a.setoption(metodo == 2 ? 8 : 4);
  a.setparam(1, 1e-6);
  a.setparam(2, 20);
  a.setparam(8, 0.0);
  a.setparam(16, To);
  a.setparam(32, Tf);
  a.setparam(64, dt);
  if constexpr (!std::is_same_v<App, DYNSIMa>)
    a.setpasso(dt);
  temposimulacao = To;
  a.salvaestado();
  a.registra();
  while (Tf - 1e-7 > temposimulacao) {
    a.registra();
    a.salvaestado();
    ASSERT_EQ(a.passo(ev, temposimulacao + dt), 0) << temposimulacao;
  }
}

inline void Direto(Metodo m, SEE &see, EVENTS *ev, double To, double Tf, double dt)
{
  if (m == Metodo::Simultaneo)
    Direto<DYNSIMs>(see, ev, 3, To, Tf, dt);
  else
    Direto<DYNSIMa>(see, ev, m == Metodo::AlternadoII ? 2 : 1, To, Tf, dt);
}

inline void MesmasAmostras(const std::vector<MEDIDOR *> &a, const std::vector<MEDIDOR *> &b, int n)
{
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k]->amostras.n, n) << a[k]->name();
    ASSERT_EQ(b[k]->amostras.n, n) << b[k]->name();
    for (int i = 1; i <= n; ++i)
      ASSERT_EQ(a[k]->amostras[i], b[k]->amostras[i]) << a[k]->name() << " " << i;
  }
}

} // namespace simteste

#endif
