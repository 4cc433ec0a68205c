// Every ANAREDE sample file of the shared data, end to end: import, conversion with classical
// machines, topology, general load flow, a bolted fault at every bus, and 5 s of simultaneous and of
// alternating simulation with no event, in which no machine may drift from its load-flow
// equilibrium, and a run that cannot hold it reports divergence and where it arose. A file whose data keep it from going the whole way is named in the table below with
// the stage it stops at and why; the test checks the reason where it shows.
#include "apps/dynsim/adynsim.h"
#include "apps/events.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/lflow.h"
#include "apps/linearz/linearz.h"
#include "apps/shortckt.h"
#include "io/import/anarede.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "tests/e2e/caso.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

namespace fs = std::filesystem;
using namespace e2e;

// Step of both simulations: the classical machines' swing modes (around 1 to 2 Hz) need no less,
// and 5 s at this step keep the whole test within seconds.
const double PASSO = 0.005;
const double DURACAO = 5.0;
// A machine left alone in its load-flow equilibrium stays there: its models start with every
// derivative at rounding (a residual of 1e-7 left by their initialisation moved rotors by 1e-4 rad
// over the run).
const double DERIVA_ANGULO = 1e-6; // rad
const double DERIVA_VELOCIDADE = 1e-6; // pu

enum ETAPA { CURTO, SIMULACAO, COMPLETO };

// The files whose data stop them early: the last stage they pass, and why.
struct LIMITE {
  ETAPA ate;
  const char *motivo;
};
const std::map<std::string, LIMITE> LIMITES = {
    // 36 pu of capacitors at buses 2 and 6 (switched by voltage control in the program that wrote
    // the file) and compensators at their stored outputs leave the data without a solution near the
    // stored voltages: the flow ends on one with bus 9 near 2 pu, no operating point to simulate.
    {"9barras1.pwf", {CURTO, "o fluxo termina com a barra 9 perto de 2 pu: nao ha equilibrio a simular"}},
    // Its impedances are written in per unit in the percent columns (X = 0.0576 %), so the -16.1
    // degree phase shifts of the step-up transformers of buses 1 and 3 drive 18 pu of reactive power
    // between those machines: machine 1 holds its equilibrium with a negative field voltage
    // (Efd = -5.6 pu), which is unstable (a real mode near +56 1/s), and its rotor slips once
    // either simulation starts.
    {"9barrascc.pwf", {SIMULACAO, "maquina 1 em equilibrio instavel (Efd negativo): o rotor escorrega"}},
};

std::vector<std::string> arquivos()
{
  std::vector<std::string> r;
  std::error_code ec;
  if (!fs::is_directory(PASTA, ec))
    return r;
  for (const auto &e : fs::directory_iterator(PASTA, ec)) {
    std::string ext = e.path().extension().string();
    for (char &c : ext)
      c = (char)std::tolower((unsigned char)c);
    if (e.is_regular_file() && ext == ".pwf")
      r.push_back(e.path().filename().string());
  }
  std::sort(r.begin(), r.end());
  return r;
}

struct DERIVA {
  int falhou = 0; // the step that failed, 0 when none did
  int status = 0; // its status
  std::string causa; // where a diverged step met a value that is not finite
  double angulo = 0.0, velocidade = 0.0;
};

// The larger of a and b, a NaN winning: a state gone bad is never within a bound.
double maior(double a, double b) { return (b > a || b != b) ? b : a; }

// Runs the simulation with no event; the largest rotor angle and speed deviations.
template <class S> DERIVA simula(SEE &see)
{
  std::vector<MAQUINA> maqs = maquinas(see);
  EXPECT_FALSE(maqs.empty());
  S s(&see, 2);
  s.setparam(0x40, PASSO);
  EVENTS ev;
  DERIVA d;
  const int n = (int)std::lround(DURACAO / PASSO);
  for (int k = 1; k <= n && !d.falhou; ++k) {
    if ((d.status = s.passo(&ev, k * PASSO)) != 0) {
      d.falhou = k;
      d.causa = s.naofinito().texto();
    }
    for (MAQUINA &q : maqs) {
      d.angulo = maior(d.angulo, std::abs(q.m->valor("delt") - q.delt0));
      d.velocidade = maior(d.velocidade, std::abs(q.m->valor("w") - 1.0));
    }
  }
  return d;
}

template <class S> void simulacao(const std::string &arquivo, ETAPA ate, const char *nome)
{
  SCOPED_TRACE(nome);
  CASO c(arquivo);
  ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
  c.see.ativadata("DYNAMIC");
  const DERIVA d = simula<S>(c.see);
  std::printf("[          ] %s %s: passo falho %d (status %d %s), deriva %.3g rad %.3g pu\n", nome,
              fs::path(arquivo).filename().c_str(), d.falhou, d.status, d.causa.c_str(), d.angulo,
              d.velocidade);
  if (ate == SIMULACAO) {
    // Both simulations follow the slip (the alternating one holds the shifters in its admittance
    // matrix, so the 18 pu they carry no longer lag a step behind).
    EXPECT_EQ(d.falhou, 0);
    EXPECT_GT(d.angulo, 1.0);
    return;
  }
  EXPECT_EQ(d.falhou, 0);
  EXPECT_LT(d.angulo, DERIVA_ANGULO);
  EXPECT_LT(d.velocidade, DERIVA_VELOCIDADE);
}

} // namespace

TEST_F(PontaAPonta, TodosOsArquivosPwf)
{
  const std::vector<std::string> lista = arquivos();
  if (lista.empty())
    GTEST_SKIP() << "sem a pasta " << PASTA;
  for (const std::string &nome : lista) {
    SCOPED_TRACE(nome);
    const auto lim = LIMITES.find(nome);
    const ETAPA ate = lim == LIMITES.end() ? COMPLETO : lim->second.ate;
    if (ate != COMPLETO)
      std::printf("[ LIMITE   ] %s: %s\n", nome.c_str(), lim->second.motivo);
    const std::string arquivo = PASTA + "/" + nome;

    // Load flow, then a bolted three-phase fault at every bus behind the machines' reactances.
    {
      CASO c(arquivo);
      ASSERT_EQ(c.status, LFLOWgen::CONVERGIU);
      c.see.ativadata("DYNAMIC");
      SHORTCKT sc(&c.see, 2);
      ASSERT_TRUE(sc.preparado());
      ASSERT_GT(sc.maxbarra(), 0);
      double vmin = INFINITY, vmax = 0.0;
      for (int i = 1; i <= sc.maxbarra(); ++i) {
        ASSERT_EQ(sc.aplica(sc.barra(i), 0.0, 0.0, 0.0, 0.0, 0), 1) << i;
        const double ik = std::abs(sc.corrente(1, 1000));
        const double v0 = std::abs(complex(sc.barra(i)->state()->tensaopos(1000)));
        vmin = std::min(vmin, v0);
        vmax = std::max(vmax, v0);
        EXPECT_TRUE(std::isfinite(ik)) << "barra " << sc.barra(i)->num();
        // A bus collapsed in the load flow feeds its fault with what it had: nothing.
        if (v0 > 0.5) {
          EXPECT_GT(ik, 0.1) << "barra " << sc.barra(i)->num();
        }
        EXPECT_LT(std::abs(sc.tensao(1, 1000)), 1e-6) << "barra " << sc.barra(i)->num();
      }
      // A voltage collapsed or run away is what stops a file at this stage; no other file has one.
      if (ate == CURTO) {
        EXPECT_TRUE(vmin < 0.1 || vmax > 1.5) << vmin << " " << vmax;
      } else {
        EXPECT_GT(vmin, 0.5);
        EXPECT_LT(vmax, 1.5);
      }
    }
    if (ate == CURTO)
      continue;
    if (ate == SIMULACAO) {
      // The instability is the data's: the linearisation around the equilibrium has it.
      CASO c(arquivo);
      c.see.ativadata("DYNAMIC");
      LINEARZ lz(&c.see, 2, 3);
      lz.setmodelo(1);
      const cVetor l = lz.autovalores();
      double maior = -INFINITY;
      for (unsigned i = 1; i <= l.N(); ++i)
        maior = std::max(maior, l.valor(i).real());
      EXPECT_GT(maior, 10.0);
      simulacao<DYNSIMs>(arquivo, ate, "DYNSIMs");
      simulacao<DYNSIMa>(arquivo, ate, "DYNSIMa");
      continue;
    }
    simulacao<DYNSIMs>(arquivo, ate, "DYNSIMs");
    simulacao<DYNSIMa>(arquivo, ate, "DYNSIMa");
  }
}
