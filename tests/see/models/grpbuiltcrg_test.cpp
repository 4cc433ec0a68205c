// Load and shunt models: parameters, what they draw against the ZIP formulas (through the state
// and directly), their injection rows against finite differences, initialisation from the state,
// the values refused, and the compact form against the full one.
#include "grpbuilt_rede.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace
{

using C = complex;

// Walks the parameters by their one-based index, so the vector keeps the model's own order and a
// comparison with it checks order as well as presence.
std::vector<std::string> nomes(MODEL *m)
{
  std::vector<std::string> v;
  for (int i = 1; i <= m->maxparm(); ++i)
    v.push_back(m->parm(i)->name());
  return v;
}

TEST(CargaBuilt, ParametrosEBlocos)
{
  // "parms" is the whole parameter list in order, "derivados" the part of it that the model
  // computes, and "entradas" the inputs of the output block. The last two differ where an input
  // has no parameter behind it: CARGA#zcte has the inputs "Ire" and "Iim" but derives only "G" and
  // "B".
  struct Caso {
    std::unique_ptr<BUILTIN> m;
    const char *id;
    std::vector<std::string> parms, derivados, entradas;
  };
  Caso casos[] = {
      {std::make_unique<CARGApcte>(),
       "CARGA#pcte",
       {"P", "Q", "unids", "Vo", "Ire", "Iim", "G", "B", "Vc"},
       {"Ire", "Iim", "G", "B"},
       {"Ire", "Iim", "G", "B"}},
      {std::make_unique<ALIMTDRpcte>(),
       "ALIMTDR#pcte",
       {"P", "Q", "unids", "Vo", "Ire", "Iim", "G", "B", "Vc"},
       {"Ire", "Iim", "G", "B"},
       {"Ire", "Iim", "G", "B"}},
      {std::make_unique<CARGAzcte>(),
       "CARGA#zcte",
       {"P", "Q", "unids", "Vo", "G", "B", "Vc"},
       {"G", "B"},
       {"Ire", "Iim", "G", "B"}},
      {std::make_unique<CARGAzip>(),
       "CARGA#zip",
       {"P", "Q", "P1", "P2", "Q1", "Q2", "unids", "Vo", "Pzip", "Qzip"},
       {"Pzip", "Qzip"},
       {"Pzip", "Qzip", "G", "B"}},
      {std::make_unique<REATORzcte>(),
       "REATOR#zcte",
       {"Q", "unids", "Vo", "B"},
       {"B"},
       {"Ire", "Iim", "G", "B"}},
      {std::make_unique<CAPACTRzcte>(),
       "CAPACTR#zcte",
       {"Q", "unids", "Vo", "B"},
       {"B"},
       {"Ire", "Iim", "G", "B"}},
  };
  for (Caso &c : casos) {
    MODEL *m = c.m.get();
    EXPECT_STREQ(m->name(), c.id);
    EXPECT_EQ(nomes(m), c.parms) << c.id;
    EXPECT_EQ(m->model3ph(), 1);
    EXPECT_EQ(m->modo(), 2);
    std::vector<std::string> e;
    for (int i = 1; i <= m->saida->ninp(); ++i)
      e.push_back(m->saida->inp(i)->name());
    EXPECT_EQ(e, c.entradas) << c.id;
    // A derived parameter has "lista" 0 and must be the source of the input of the same name; a
    // data parameter has "lista" 1 and must feed nothing. Where no input has that name the left
    // side becomes nullptr, which is right only for data. The pointers are compared, so an input
    // tied to another parameter of equal value would fail.
    for (int i = 1; i <= m->maxparm(); ++i) {
      PARM *p = m->parm(i);
      bool d = std::find(c.derivados.begin(), c.derivados.end(), p->name()) != c.derivados.end();
      EXPECT_EQ(p->lista, d ? 0 : 1) << c.id << " " << p->name();
      VARINP *in = m->saida->inp(p->name());
      EXPECT_EQ(in ? in->ptrcnx : nullptr, d ? p : nullptr) << c.id << " " << p->name();
    }
    EXPECT_STREQ(m->parm("Q")->unid(), "Mvar");
    EXPECT_STREQ(m->parm("unids")->unid(), " ");
    EXPECT_STREQ(m->parm("Vo")->unid(), "pu");
    EXPECT_EQ(m->valor("unids"), 1.0);
    EXPECT_EQ(m->valor("Vo"), 1.0);
    // "Vc" belongs to the two constant-power models and to CARGA#zcte only, so its presence is
    // tested before its default.
    if (m->parm("Vc")) {
      EXPECT_EQ(m->valor("Vc"), 0.7);
    }
  }
  // The temporary model lives until the comparison is done, so the unit string taken from it can
  // still be read there.
  EXPECT_STREQ(CARGAzip().parm("P1")->unid(), "%");
  EXPECT_STREQ(CARGApcte().parm("P")->unid(), "MW");
}

// A model installed on its device at bus 1 of a positive-sequence network, with its data.
struct Montagem {
  RedeB r{1};
  MODEL *m;
  SHUNT *d;
  // The identifier picks both the device and the class: "CARGA#zip" is what remains among the
  // loads, and a name that starts with neither CARGA nor REATOR gives a capacitor. The model goes
  // on its device before the data are set, and the data are set in the order given.
  Montagem(const char *id, std::vector<std::pair<const char *, double>> dados)
  {
    std::string s = id;
    if (s.rfind("CARGA", 0) == 0) {
      d = r.carga;
      m = s == "CARGA#pcte"   ? (MODEL *)new CARGApcte()
          : s == "CARGA#zcte" ? (MODEL *)new CARGAzcte()
                              : new CARGAzip();
    } else if (s.rfind("REATOR", 0) == 0) {
      d = r.reator;
      m = new REATORzcte();
    } else {
      d = r.capactr;
      m = new CAPACTRzcte();
    }
    d->setmodel(m);
    for (auto &x : dados)
      m->setvalor(x.first, x.second, nullptr);
  }
  // Only the voltage of bus 1 is written here. What the device draws follows at the next atualiza,
  // which drena and potencia call before they read the state.
  void tensao(C V) { r.barra(1)->state()->tensao(1) = V; }
  // What the device draws: the current in mode 1, the power in mode 2.
  C drena(int modo)
  {
    m->atualiza(0, 0);
    STATEsht *st = d->state();
    return modo == 1 ? C(st->corrente(1)) : C(st->potencia(1));
  }
  // Total power whichever mode is set, which lets one expected formula serve both modes.
  C potencia()
  {
    m->atualiza(0, 0);
    return d->state()->potenciatotal(1000);
  }
};

// The active power splits into 0.3 that follows V/Vo, 0.5 that follows its square and the
// remaining 1 - 0.3 - 0.5 = 0.2 that stays constant; the reactive power into 0.2, 0.6 and 0.2.
// With two units the nominal totals are 1.6 and 0.6.
const std::vector<std::pair<const char *, double>> DADOSZIP = {
    {"P", 0.8}, {"Q", 0.3}, {"P1", 0.3}, {"P2", 0.5}, {"Q1", 0.2}, {"Q2", 0.6}, {"unids", 2.0}, {"Vo", 1.05}};

TEST(CargaBuilt, PotenciasDasFormulasZIP)
{
  // "P" and "Q" are per unit in service, so the formulas carry the product with "unids": 0.5 and
  // 0.2 with two units give 1.0 and 0.4. CARGA#pcte holds that down to "Vc" = 0.8 and then falls
  // with the square of the voltage: at 0.6 the factor is 0.36 / 0.64 = 0.5625. Its "Vo" is set but
  // must have no effect.
  struct Caso {
    const char *id;
    std::vector<std::pair<const char *, double>> dados;
    // Power drawn at the voltage magnitude V.
    std::function<C(double)> S;
  } casos[] = {
      {"CARGA#pcte",
       {{"P", 0.5}, {"Q", 0.2}, {"unids", 2.0}, {"Vo", 1.05}, {"Vc", 0.8}},
       [](double V) { return C(1.0, 0.4) * (V >= 0.8 ? 1.0 : V * V / 0.64); }},
      {"CARGA#zcte",
       {{"P", 0.5}, {"Q", 0.2}, {"unids", 2.0}, {"Vo", 1.05}},
       [](double V) { return C(1.0, 0.4) * V * V / (1.05 * 1.05); }},
      {"CARGA#zip", DADOSZIP,
       [](double V) {
         // At V = 0.6, r is 0.5714 and the active part is 1.6 * (0.1714 + 0.2 + 0.1633) = 0.8555.
         double r = V / 1.05;
         return C(1.6 * (0.3 * r + 0.2 + 0.5 * r * r), 0.6 * (0.2 * r + 0.2 + 0.6 * r * r));
       }},
      {"REATOR#zcte",
       {{"Q", 0.3}, {"unids", 3.0}, {"Vo", 0.95}},
       [](double V) { return C(0.0, 0.9) * V * V / (0.95 * 0.95); }},
      {"CAPACTR#zcte",
       {{"Q", 0.3}, {"unids", 3.0}, {"Vo", 0.95}},
       [](double V) { return C(0.0, -0.9) * V * V / (0.95 * 0.95); }},
  };
  for (Caso &c : casos)
    for (int modo : {2, 1}) {
      // A new network and model for each mode, so nothing carries over from one to the other. The
      // power drawn must not depend on whether the device states it as a current or as a power.
      Montagem t(c.id, c.dados);
      t.m->setmodo(modo);
      // For CARGA#pcte these voltages lie above "Vc", on it and below it. On the boundary rounding
      // in std::polar may select either branch, which does no harm because both give the same
      // power there. The angle of 0.4 must not matter, since the formulas use the magnitude alone.
      for (double V : {1.1, 0.8, 0.6, 0.3}) {
        t.tensao(std::polar(V, 0.4));
        C S = t.potencia();
        EXPECT_NEAR(S.real(), c.S(V).real(), 1e-12) << c.id << " modo " << modo << " V " << V;
        EXPECT_NEAR(S.imag(), c.S(V).imag(), 1e-12) << c.id << " modo " << modo << " V " << V;
        // What the load flow sums without updating the state.
        const C direta = static_cast<BUILTINSHT *>(t.m)->potencia(std::polar(V, 0.4).real(), std::polar(V, 0.4).imag());
        EXPECT_NEAR(std::abs(direta - S), 0.0, 1e-12) << c.id << " modo " << modo << " V " << V;
      }
    }
  // Constant power at zero voltage draws nothing, with finite rows.
  Montagem p("CARGA#pcte", {{"P", 0.5}, {"Q", 0.2}});
  p.tensao(0.0);
  EXPECT_EQ(p.potencia(), C(0.0));
  EXPECT_EQ(static_cast<BUILTINSHT *>(p.m)->potencia(0.0, 0.0), C(0.0));
  Linhas l(2, 1);
  // In mode 1 the rows are those of the current. A truly constant power would need a current that
  // grows without limit as the voltage vanishes; below "Vc" the power goes with the square and the
  // current is linear in the voltage, so its derivatives stay finite even at zero.
  p.m->setmodo(1);
  p.m->dpinj(l.l, 1, 0);
  for (dFdX *f : l[1]->net)
    EXPECT_TRUE(std::isfinite(f->coef));
  // The ZIP shares: all zero is constant power, P2 = Q2 = 1 a constant admittance at "Vo".
  Montagem z("CARGA#zip", {{"P", 0.5}, {"Q", 0.2}});
  z.tensao(0.9);
  EXPECT_NEAR(std::abs(z.potencia() - C(0.5, 0.2)), 0.0, 1e-12);
  // The linear shares are still zero, so a quadratic share of 1 leaves 1 - 0 - 1 = 0 at constant
  // power. With "Vo" at its default of 1, a voltage of 0.9 gives the factor 0.81.
  z.m->setvalor("P2", 1.0, nullptr);
  z.m->setvalor("Q2", 1.0, nullptr);
  EXPECT_NEAR(std::abs(z.potencia() - C(0.5, 0.2) * 0.81), 0.0, 1e-12);
}

// Compares the coefficients that dpinj writes with central differences of what the device draws,
// moving the real and then the imaginary part of the bus voltage.
TEST(CargaBuilt, LinhasContraDiferencasFinitas)
{
  struct Caso {
    const char *id;
    std::vector<std::pair<const char *, double>> dados;
  } casos[] = {
      {"CARGA#pcte", {{"P", 0.5}, {"Q", 0.2}, {"unids", 2.0}, {"Vo", 1.05}, {"Vc", 0.8}}},
      {"CARGA#zcte", {{"P", 0.5}, {"Q", -0.2}, {"unids", 2.0}, {"Vo", 1.05}}},
      {"CARGA#zip", DADOSZIP},
      {"REATOR#zcte", {{"Q", 0.3}, {"unids", 3.0}, {"Vo", 0.95}}},
      {"CAPACTR#zcte", {{"Q", 0.3}, {"unids", 3.0}, {"Vo", 0.95}}},
  };
  // The error of a central difference goes with the square of the step, and rounding adds about
  // 1e-16 / 1e-6 = 1e-10, so both stay far below the 1e-6 tolerance of the comparisons.
  const double h = 1e-6;
  // The voltages 1.02 and 0.6 lie on either side of the "Vc" of 0.8, so both branches of
  // CARGA#pcte are differentiated, each well away from the corner where the derivative jumps.
  for (Caso &c : casos)
    for (int modo : {1, 2})
      for (double V : {1.02, 0.6}) {
        Montagem t(c.id, c.dados);
        t.m->setmodo(modo);
        C V0 = std::polar(V, -0.3);
        t.tensao(V0);
        // The state is brought to V0 before dpinj, because V0 is also the centre of the
        // differences below.
        t.m->atualiza(0, 0);
        Linhas l(2, 1);
        EXPECT_EQ(t.m->dpinj(l.l, 1, 0), 0.0);
        // A probe for the voltage of phase 1 at bus 1. parrede uses it to pick out of a row the
        // coefficients of the real part (first) and the imaginary part (second) of that voltage.
        iTENS sonda("s", 1, 1, 1);
        sonda.setno(t.r.no(1));
        C d[2];
        // d[0] is the derivative with respect to the real part of the voltage and d[1] with
        // respect to the imaginary part; both are complex, so each supplies one column of the two
        // rows.
        for (int p = 0; p < 2; ++p) {
          C e = p == 0 ? C(h) : C(0.0, h);
          t.tensao(V0 + e);
          C a = t.drena(modo);
          t.tensao(V0 - e);
          C z = t.drena(modo);
          d[p] = (a - z) / (2 * h);
        }
        t.tensao(V0);
        auto pr = parrede(l[2], &sonda, 1), pm = parrede(l[1], &sonda, 1);
        std::string onde = std::string(c.id) + " modo " + std::to_string(modo) + " V " + std::to_string(V);
        EXPECT_NEAR(pr.first, d[0].real(), 1e-6) << onde;
        EXPECT_NEAR(pr.second, d[1].real(), 1e-6) << onde;
        EXPECT_NEAR(pm.first, d[0].imag(), 1e-6) << onde;
        EXPECT_NEAR(pm.second, d[1].imag(), 1e-6) << onde;
        // Another part or no device: nothing.
        dP x;
        EXPECT_EQ(static_cast<BUILTIN *>(t.m)->injetaterm(&x, 3, 1, 0), 0.0);
        EXPECT_EQ(x.net.n, 0);
      }
  // This model has a nominal power but was not put on a device, so there is no bus voltage for its
  // row to refer to.
  CARGAzcte solto;
  solto.setvalor("P", 1.0, nullptr);
  dP x;
  solto.injetaterm(&x, 1, 1, 0);
  EXPECT_EQ(x.net.n + x.mdl.n, 0);
}

TEST(CargaBuilt, InicializaDoEstado)
{
  // inicializa inverts the drawing formula: it takes the power in the state at the present voltage
  // and solves for the nominal value per unit. For CARGA#pcte 0.9 over two units gives 0.45; with
  // "Vc" = 0.8 and V = 0.6 that becomes 0.45 * 0.64 / 0.36 = 0.8. The reactor keeps a positive "Q"
  // of 0.81 / 0.81 / 2 = 0.5 for either sign in the state.
  struct Caso {
    const char *id;
    std::vector<std::pair<const char *, double>> dados;
    double V;
    C S;
    const char *p;
    double esperado;
  } casos[] = {
      {"CARGA#pcte", {{"unids", 2.0}}, 0.95, C(0.9, 0.3), "P", 0.45},
      // Below "Vc" the state's power is referred to "Vc".
      {"CARGA#pcte", {{"unids", 2.0}, {"Vc", 0.8}}, 0.6, C(0.9, 0.3), "P", 0.45 * 0.64 / 0.36},
      {"CARGA#zcte", {}, 0.95, C(0.9025, 0.0), "P", 1.0},
      {"CARGA#zcte", {{"Vo", 1.1}, {"unids", 4.0}}, 0.95, C(0.9025, 0.2), "Q", 0.2 * 1.21 / (0.9025 * 4)},
      {"CARGA#zip", DADOSZIP, 0.9, C(1.2, 0.5), "P",
       1.2 / (0.5 * 0.9 * 0.9 / 1.1025 + 0.3 * 0.9 / 1.05 + 0.2) / 2.0},
      {"REATOR#zcte", {{"unids", 2.0}}, 0.9, C(0.0, 0.81), "Q", 0.5},
      {"REATOR#zcte", {{"unids", 2.0}}, 0.9, C(0.0, -0.81), "Q", 0.5},
      {"CAPACTR#zcte", {{"Vo", 1.1}}, 0.9, C(0.0, 0.81), "Q", 1.21},
  };
  for (Caso &c : casos) {
    Montagem t(c.id, c.dados);
    t.tensao(std::polar(c.V, 0.2));
    t.d->state()->setpotencia(c.S, -1);
    EXPECT_EQ(t.m->inicializa(), 0);
    EXPECT_EQ(t.m->statinic(), 0);
    std::string onde = std::string(c.id) + " V " + std::to_string(c.V);
    EXPECT_NEAR(t.m->valor(c.p), c.esperado, 1e-12) << onde;
    // The run starts in equilibrium; the reactor and the capacitor impose their sign.
    C S = t.d->state()->potenciatotal(1000);
    std::string id = c.id;
    // The state was read back with no further atualiza, so inicializa itself must leave it
    // consistent with the new nominal values.
    C alvo = id == "REATOR#zcte"    ? C(0.0, std::fabs(c.S.imag()))
             : id == "CAPACTR#zcte" ? C(0.0, -std::fabs(c.S.imag()))
                                    : c.S;
    EXPECT_NEAR(std::abs(S - alvo), 0.0, 1e-12) << onde;
  }

  // Zero voltage or a vanishing ZIP divisor: the nominal power is kept and the fact reported.
  Avisos av;
  Montagem z("CARGA#zcte", {{"P", 0.7}});
  z.tensao(0.0);
  z.d->state()->setpotencia(C(0.1, 0.0), -1);
  z.m->inicializa();
  EXPECT_EQ(z.m->valor("P"), 0.7);
  EXPECT_EQ(Avisos::lista(),
            (std::vector<std::string>{"1 DEVICE TENSAO NULA NA INICIALIZACAO DO MODELO: CARGA#zcte"}));
  // "Vo" is 1, so at V = 0.5 the active divisor is 2 * 0.5 + (1 - 2) = 0 and "P" cannot be found.
  // The reactive shares are zero and their divisor is 1, so "Q" is still taken from the state: the
  // two parts are solved independently.
  Montagem p("CARGA#zip", {{"P", 0.7}, {"P1", 2.0}});
  p.tensao(0.5);
  p.d->state()->setpotencia(C(0.1, 0.2), -1);
  p.m->inicializa();
  EXPECT_EQ(p.m->valor("P"), 0.7);
  EXPECT_NEAR(p.m->valor("Q"), 0.2, 1e-15);
  // The list still holds the warning of the zero-voltage case, so only the last entry is looked
  // at.
  EXPECT_EQ(Avisos::lista().back(), "1 DEVICE DIVISOR NULO NA INICIALIZACAO DO MODELO: CARGA#zip");
}

TEST(CargaBuilt, ValoresRecusadosEUnidades)
{
  Avisos av;
  for (const char *id : {"CARGA#pcte", "CARGA#zcte", "CARGA#zip", "REATOR#zcte", "CAPACTR#zcte"}) {
    // The list is shared by all the models of the loop and must start empty for the exact
    // comparison below.
    Avisos::lista().clear();
    Montagem t(id, {{"Q", 0.25}});
    t.tensao(1.0);
    t.m->atualiza(0, 0);
    C S1 = t.potencia();
    t.m->setvalor("unids", 2.0, nullptr);
    EXPECT_NEAR(std::abs(t.potencia() - 2.0 * S1), 0.0, 1e-12) << id;
    // Zero and negative units and a zero "Vo" are refused: the value accepted before stays and
    // each refusal leaves one warning, in the order of the calls.
    t.m->setvalor("unids", 0.0, nullptr);
    t.m->setvalor("unids", -1.0, nullptr);
    t.m->setvalor("Vo", 0.0, nullptr);
    EXPECT_EQ(t.m->valor("unids"), 2.0);
    EXPECT_EQ(t.m->valor("Vo"), 1.0);
    EXPECT_EQ(Avisos::lista(),
              (std::vector<std::string>{"1 DEVICE VALOR INVALIDO PARA O PARAMETRO \"unids\": 0.000000",
                                        "1 DEVICE VALOR INVALIDO PARA O PARAMETRO \"unids\": -1.000000",
                                        "1 DEVICE VALOR INVALIDO PARA O PARAMETRO \"Vo\": 0.000000"}))
        << id;
    // An unknown name is not stored, and reading it back gives zero.
    t.m->setvalor("Nada", 3.0, nullptr);
    EXPECT_EQ(t.m->valor("Nada"), 0.0);
  }
  // "Vc" plays no part in the constant-impedance load.
  CARGAzcte z;
  // "G" is up to date right after setvalor, with no device and no atualiza: 1.0 / (1.0 * 1.0) = 1.
  z.setvalor("P", 1.0, nullptr);
  double G = z.valor("G");
  z.setvalor("Vc", 0.9, nullptr);
  EXPECT_EQ(z.valor("Vc"), 0.9);
  EXPECT_EQ(z.valor("G"), G);
  EXPECT_EQ(G, 1.0);
}

// A model kept compact and one made full at construction, given the same sets, initialisation,
// save and restore, hold the same values and write the same state and rows to the bit, whenever
// the compact one is made full on the way; made full, it has the same parameters and inputs.
TEST(CargaBuilt, CompactaEComoACompleta)
{
  using Passo = PassoValor;
  struct Caso {
    const char *id;
    std::vector<Passo> passos;
  };
  // Steps that end the sequence of every model: two refused values, a set on the derived "G" (an
  // unknown name for the models without it), an unknown name, and last an accepted "Vo" that must
  // still take effect after them.
  const std::vector<Passo> comum = {{"unids", 0.0}, {"Vo", -1.0}, {"G", 5.0}, {"Nada", 1.0}, {"Vo", 1.05}};
  const std::vector<Caso> casos = {
      {"CARGA#pcte", {{"P", 0.8}, {"Q", 0.3}, {"unids", 3.0}, {"Vc", 0.95}, {"Vc", 0.0}}},
      {"CARGA#zcte", {{"P", 0.8}, {"Q", 0.3}, {"unids", 2.0}}},
      {"CARGA#zip",
       {{"P", 0.8}, {"Q", 0.3}, {"P1", 0.3}, {"P2", 0.5}, {"Q1", 0.2}, {"Q2", 0.6}, {"Pzip", 9.0}}},
      {"REATOR#zcte", {{"Q", 0.4}, {"unids", 2.0}}},
      {"CAPACTR#zcte", {{"Q", 0.4}, {"B", 7.0}}},
  };
  auto cria = [](const std::string &id) -> BUILTINSHT * {
    if (id == "CARGA#pcte")
      return new CARGApcte();
    if (id == "CARGA#zcte")
      return new CARGAzcte();
    if (id == "CARGA#zip")
      return new CARGAzip();
    if (id == "REATOR#zcte")
      return new REATORzcte();
    return new CAPACTRzcte();
  };
  auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  Avisos av;
  for (const Caso &c : casos) {
    std::vector<Passo> passos = c.passos;
    passos.insert(passos.end(), comum.begin(), comum.end());
    // One run for each place where the compact model can be made full. The bound is inclusive: the
    // last value lies past the final step, so there the model goes through all the steps before
    // that place is reached.
    for (size_t quando = 0; quando <= passos.size(); ++quando) {
      SCOPED_TRACE(std::string(c.id) + ", completa antes do passo " + std::to_string(quando));
      RedeB ra(1), rb(1);
      BUILTINSHT *a = cria(c.id), *b = cria(c.id);
      // Only b is made full here; a must stay compact until the chosen step.
      b->estrutura();
      EXPECT_TRUE(a->compacto());
      EXPECT_FALSE(b->compacto());
      // The names come from b, which is already full, so a is not touched before its compactness
      // is checked. This local vector hides the function of the same name.
      std::vector<std::string> nomes;
      for (int i = 1; i <= b->maxparm(); ++i)
        nomes.push_back(b->parm(i)->name());
      // Names the model does not have are none in both forms, and leave it compact.
      for (const char *n : {"R", "Nada", "Vtrm"}) {
        EXPECT_EQ(a->parm(n), b->parm(n));
        EXPECT_EQ(a->findparm(n), b->findparm(n));
        EXPECT_EQ(a->carregavalor(n, 1.0), b->carregavalor(n, 1.0));
      }
      EXPECT_TRUE(a->compacto());
      SHUNT *da = std::string(c.id).rfind("REATOR", 0) == 0    ? (SHUNT *)ra.reator
                  : std::string(c.id).rfind("CAPACTR", 0) == 0 ? (SHUNT *)ra.capactr
                                                               : ra.carga;
      // The device of b is chosen by what da turned out to be, so both models sit on the same kind
      // of device, each in its own network.
      SHUNT *db = da == ra.reator ? (SHUNT *)rb.reator : da == ra.capactr ? (SHUNT *)rb.capactr : rb.carga;
      da->setmodel(a);
      db->setmodel(b);
      // Parameters and derivatives are compared by their bit patterns, since == would take 0.0 and
      // -0.0 for equal and would fail on two identical NaNs. The two fixed voltages have
      // magnitudes of about 0.951 and 0.608, on either side of a "Vc" of 0.7 or 0.95.
      auto iguais = [&](const char *onde) {
        SCOPED_TRACE(onde);
        for (const std::string &n : nomes)
          EXPECT_EQ(bits(a->valor(n.c_str())), bits(b->valor(n.c_str()))) << n;
        EXPECT_EQ(C(da->state()->potencia(1)), C(db->state()->potencia(1)));
        EXPECT_EQ(C(da->state()->corrente(1)), C(db->state()->corrente(1)));
        EXPECT_EQ(a->potencia(0.93, -0.2), b->potencia(0.93, -0.2));
        for (int parte = 1; parte <= 2; ++parte) {
          double xa, ya, xb, yb;
          a->derivada(parte, 0.6, 0.1, xa, ya);
          b->derivada(parte, 0.6, 0.1, xb, yb);
          EXPECT_EQ(bits(xa), bits(xb));
          EXPECT_EQ(bits(ya), bits(yb));
        }
      };
      AplicaPassos(a, b, passos, quando, iguais);
      // Both networks get the same voltage and, below, the same power, so inicializa starts from
      // equal states and any difference comes from the form of the model.
      for (auto *r : {&ra, &rb})
        r->barra(1)->state()->tensao(1) = std::polar(0.9, 0.2);
      da->state()->setpotencia(C(0.7, 0.25), -1);
      db->state()->setpotencia(C(0.7, 0.25), -1);
      EXPECT_EQ(a->inicializa(), b->inicializa());
      iguais("inicializa");
      // Saved, changed and restored alike; then made full, with the same parameters.
      a->salva();
      b->salva();
      // The first name is "P" for the loads and "Q" for the reactor and the capacitor. The 0.05
      // must be gone after restaura.
      a->setvalor(nomes[0].c_str(), 0.05, nullptr);
      b->setvalor(nomes[0].c_str(), 0.05, nullptr);
      a->restaura();
      b->restaura();
      iguais("restaura");
      // A fatal failure inside the helper returns only from the helper; the macro makes it end
      // this test too.
      ASSERT_NO_FATAL_FAILURE(MesmaEstrutura(a, b));
      // A unit given with a value asks for the structure.
      BUILTINSHT *u = cria(c.id);
      u->setvalor(nomes[0].c_str(), 2.0, "pu");
      EXPECT_FALSE(u->compacto());
      EXPECT_STREQ(u->parm(1)->unid(), "pu");
      // This model was not handed to a device, so the test deletes it itself.
      delete u;
    }
  }
}

} // namespace
