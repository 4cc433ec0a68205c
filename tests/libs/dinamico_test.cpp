// The dynamic set of the standard model library: every identifier the studies, importers and
// catalogue name for the dynamic models resolves, carries the names the studies read and wire,
// assembles into a generator group (or installs on its device) and passes the connection check;
// and every machine, regulator, stabiliser, speed control and group initialises from a steady
// state of one machine against an infinite bus, computed here, to an equilibrium: each
// differential equation's derivative vanishes there and the machine quantities agree with the
// phasor-diagram formulas of the textbooks.
#include "io/ioxml/iomodel.h"
#include "see/models/grpesp.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/servmdl.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"
#include "tests/libs/biblioteca.h"
#include "utils/global.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

typedef std::complex<double> cx;
const cx a120 = std::polar(1.0, 2.0 * M_PI / 3.0);
const cx J(0.0, 1.0);

std::vector<std::string> mensagens;
void guardamsg(int, const char *, void *, const char *msg)
{
  mensagens.push_back(msg ? msg : "");
}

// Slot of a sub-model in "GERADOR#GRP", or the device a top-level model is installed on.
enum Papel { GRUPO, MAQ, MAQIND, AVR, PSS, OEL, GOV, GOVSEP, TURB, MOTOR, SVC, TCSC };

struct Id {
  const char *id;
  Papel papel;
  int rep; // representation of the output block; 0 when the model has none
};

// Every identifier of the dynamic set the Parts create, look up or compare: the generator group,
// the synchronous machines of both phase models (numbered and named), induction machines,
// regulators (catalogue, viewer demo and older cases), the over-excitation limiter, stabilisers,
// speed controls, governors and turbines, motors, the dynamic compensators.
const Id IDS[] = {
    {"GERADOR#GRP", GRUPO, 0},
    {"MaqSincr#Mdl:I", MAQ, 1},
    {"MaqSincr#Mdl:II", MAQ, 1},
    {"MaqSincr#Mdl:III", MAQ, 1},
    {"MaqSincr#Mdl:IV", MAQ, 1},
    {"MaqSincr#Mdl:V", MAQ, 1},
    {"MaqSincr#ANATEM MD02", MAQ, 1},
    {"MaqSincr#ANATEM MD03", MAQ, 1},
    {"MaqSincr3ph#Mdl:I", MAQ, 3},
    {"MaqSincr3ph#Mdl:II", MAQ, 3},
    {"MaqSincr3ph#Mdl:III", MAQ, 3},
    {"MaqSincr3ph#Mdl:IV", MAQ, 3},
    {"MaqSincr3ph#Mdl:V", MAQ, 3},
    {"MaqSincr3ph#ANATEM MD02", MAQ, 3},
    {"MaqSincr3ph#ANATEM MD03", MAQ, 3},
    {"MaqAssincr#Mdl:I", MAQIND, 1},
    {"MaqAssincr#Mdl:II", MAQIND, 1},
    {"RegTensao#REF", AVR, 0},
    {"RegTensao#Mdl:Ka", AVR, 0},
    {"RegTensao#Mdl:1oORD", AVR, 0},
    {"RegTensao#Mdl:1oORDe", AVR, 0},
    {"RegTensao#IEEE ST2A", AVR, 0},
    {"RegTensao#ORGANON AVR02", AVR, 0},
    {"RegTensao#ORGANON AVR03", AVR, 0},
    {"RegTensao#ORGANON AVR04", AVR, 0},
    {"RegTensao#ORGANON AVR07", AVR, 0},
    {"RegTensao#ORGANON AVR11", AVR, 0},
    {"RegTensao#ORGANON AVR17", AVR, 0},
    {"RegTensao#ORGANON AVR24", AVR, 0},
    {"RegTensao#ORGANON AVR28", AVR, 0},
    {"RegTensao#TRANSD01", AVR, 0},
    {"OEL#Mdl:I", OEL, 0},
    {"PSS#Mdl:w", PSS, 0},
    {"PSS#IEEE PSS01.w", PSS, 0},
    {"CtrlVeloc#REF", GOV, 0},
    {"CtrlVeloc#Mdl:Termo", GOV, 0},
    {"RegVeloc#Hidro-01", GOV, 0},
    {"CtrlVeloc#ANATEM MD01", GOV, 0},
    {"CtrlVeloc#ANATEM MD02", GOV, 0},
    {"CtrlVeloc#ANATEM MD05", GOV, 0},
    {"RegVeloc#IEEE Hidro-Geral", GOVSEP, 0},
    {"Turbina#IEEE HidroNLin", TURB, 0},
    {"MOTORInd#Mdl:I", MOTOR, 1},
    {"MOTORInd3ph#Mdl:I", MOTOR, 3},
    {"SVC#ANATEM MD01", SVC, 1},
    {"SVC3ph#ANATEM MD01", SVC, 3},
    {"TCSC#ANATEM MD01", TCSC, 1},
};

// Models of the dynamic device lists that the load-flow set already holds.
const char *const DINAMICOS_ESTATICOS[] = {
    "GERADOR#Mdl:Zcte",     "GERADOR3ph#Mdl:Zcte", "CARGA#Mdl:ZIP",       "CARGA#Mdl:expo",
    "CARGA3ph#Mdl:Zcte:Yg", "CARGA3ph#Mdl:Zcte:D", "CARGA3ph#Mdl:ZIP:Yg", "CARGA3ph#Mdl:expo:Yg",
};

bool contem(const char *s, const char *t)
{
  return std::strstr(s, t) != nullptr;
}

class Dinamico : public biblioteca::ComBiblioteca<>
{
protected:
  std::unique_ptr<GRAFO> g;
  std::vector<std::unique_ptr<BARRA>> barras;
  std::vector<std::unique_ptr<DEVICE>> devs;

  Dinamico() { mensagens_ = guardamsg; }
  void SetUp() override
  {
    ComBiblioteca::SetUp();
    mensagens.clear();
  }
  void TearDown() override
  {
    limpa();
    ComBiblioteca::TearDown();
  }
  void limpa()
  {
    devs.clear();
    barras.clear();
    g.reset();
  }
  // A network holding the one device: at bus 1, or from bus 1 to bus 2.
  void monta(int rep, DEVICE *d, bool serie)
  {
    limpa();
    g.reset(new GRAFO(nullptr));
    devs.emplace_back(d);
    if (serie)
      g->addramo(static_cast<SERIE *>(d), 1, 2);
    else
      g->addgrnd(static_cast<SHUNT *>(d), 1);
    for (int i = 1; i <= (serie ? 2 : 1); ++i) {
      barras.emplace_back(new BARRA(i, nullptr, rep));
      barras.back()->addno(g->buscano(i));
    }
  }
  // Balanced voltages of a bus (the positive-sequence phasor in representation 1).
  void tensao(int b, cx v)
  {
    STATEbar *st = barras[b - 1]->state();
    cx fase[3] = {v, v * a120 * a120, v * a120};
    for (int c = 1; c <= st->nodes(); ++c)
      st->tensao(c) = st->nodes() == 1 ? v : fase[c - 1];
  }
  static MODEL *novo(const char *id)
  {
    MODEL *m = newmodel(id);
    EXPECT_TRUE(m) << id;
    return m;
  }
};

// Steady state of one machine against an infinite bus 1∠0 through the reactance Xe (system
// base): the terminal voltage Vt∠θ with θ from the active power P, the generated current and the
// consumption the device's state holds.
struct Barramento {
  cx Vt, Ig, Scons;
  Barramento(double P, double Vmod, double Xe)
  {
    double th = std::asin(P * Xe / Vmod);
    Vt = std::polar(Vmod, th);
    Ig = (Vt - 1.0) / (J * Xe);
    Scons = -Vt * std::conj(Ig);
  }
};

// Value of a signal computed now (plain block outputs compute only on request).
double sinal(GRP *m, const char *nome)
{
  VAROUT *v = m->findout(nome);
  EXPECT_TRUE(v) << nome;
  return v ? v->calc(0) : NAN;
}
double entrada(GRP *m, const char *nome)
{
  VARINP *e = m->findinp(nome);
  EXPECT_TRUE(e && e->ptrcnx) << nome;
  return e && e->ptrcnx ? e->ptrcnx->calc(0) : NAN;
}

// Largest residual of the model's equations (the derivative of a state in the continuous form)
// at the present point.
double residuo(MODEL *m, std::string *pior)
{
  double e = 0.0;
  dP linha(1);
  for (int i = 1; i <= m->nvars(); ++i) {
    VARMDL *x = m->var(i);
    linha.limpa();
    double f = std::fabs(x->linhadp(&linha, 1, 5));
    if (f > e) {
      e = f;
      *pior = x->name();
    }
  }
  return e;
}

TEST_F(Dinamico, TodoIdentificadorResolveComOsNomesDosEstudos)
{
  for (const Id &c : IDS) {
    SCOPED_TRACE(c.id);
    std::unique_ptr<MODEL> m(newmodel(c.id));
    ASSERT_TRUE(m) << "missing from the library";
    EXPECT_STREQ(m->name(), c.id);
    EXPECT_STREQ(m->lib(), "LIBRY");
    if (c.rep == 0) {
      EXPECT_FALSE(m->saida) << "sub-models and the group bring no output block";
    } else {
      ASSERT_TRUE(m->saida);
      EXPECT_EQ(m->model3ph(), c.rep);
    }
    auto parametro = [&](const char *n) {
      PARM *p = m->findparm(n);
      ASSERT_TRUE(p) << n;
      EXPECT_FALSE(p->expr()) << n << ": set by importers and stored by cases";
    };
    auto porta = [&](bool saida, const char *n) {
      EXPECT_TRUE(saida ? (void *)m->grpout(n) : (void *)m->grpinp(n)) << n;
    };
    switch (c.papel) {
    case GRUPO:
      EXPECT_EQ(m->maxgrp(), 0);
      EXPECT_EQ(m->maxblc(), 0);
      EXPECT_EQ(m->maxparm(), 0);
      break;
    case MAQ:
      for (const char *n : {"Sbase", "unids", "H", "D", "wo", "delto", "xld", "r"})
        parametro(n);
      if (c.rep == 3)
        for (const char *n : {"Rneg", "Xneg", "Rzer", "Xzer", "Rntr", "Xntr"})
          parametro(n);
      for (const char *n : {"PACE", "WMEC", "DELT", "PELE", "PMEC", "FMAQ"})
        EXPECT_TRUE(m->findblc(n)) << n;
      EXPECT_TRUE(m->var("w") && m->var("w")->e(TV_DIF));
      EXPECT_TRUE(m->var("delt") && m->var("delt")->e(TV_DIF));
      EXPECT_TRUE(m->findout("w") && m->findout("delt"));
      EXPECT_TRUE(m->findinp("Pm"));
      porta(false, "Efd");
      porta(false, "Pm");
      porta(true, "W");
      break;
    case MAQIND:
      parametro("Sbase");
      parametro("unids");
      parametro("H");
      EXPECT_TRUE(m->var("w"));
      porta(false, "Pm");
      porta(true, "W");
      break;
    case AVR:
      porta(true, "Efd");
      break;
    case OEL:
      porta(true, "Voel");
      break;
    case PSS:
      porta(false, "W");
      porta(true, "Vpss");
      break;
    case GOV:
      porta(true, "Pm");
      break;
    case GOVSEP:
      porta(false, "W");
      EXPECT_FALSE(m->grpout("Pm")) << "the turbine offers the mechanical power";
      porta(true, "Gv");
      break;
    case TURB:
      porta(false, "Gv");
      porta(true, "Pm");
      break;
    case MOTOR:
    case SVC:
      EXPECT_STREQ(m->saida->classe(), "oSHUNT");
      break;
    case TCSC:
      EXPECT_STREQ(m->saida->classe(), "oSERIE");
      break;
    }
    if (c.papel == SVC)
      for (const char *n : {"unids", "R", "Bmn", "Bmx", "TIPO"})
        parametro(n);
    // Sub-models hold none of the generator-level names, which the studies find depth first.
    if (c.papel == AVR || c.papel == OEL || c.papel == PSS || c.papel == GOV || c.papel == GOVSEP ||
        c.papel == TURB)
      for (const char *n : {"Sbase", "unids", "H", "D", "wo", "delto", "w", "delt"}) {
        EXPECT_FALSE(m->findparm(n)) << n;
        EXPECT_FALSE(m->var(n)) << n;
      }
  }
  for (const char *id : DINAMICOS_ESTATICOS) {
    std::unique_ptr<MODEL> m(newmodel(id));
    EXPECT_TRUE(m && m->saida) << id;
  }
  for (const std::string &x : mensagens)
    EXPECT_EQ(x.find("Modelo \""), std::string::npos) << x;
}

// A generator group assembled as the importers and dialogs do it, installed on a generator whose
// state holds the machine's share of the steady state.
struct Montagem {
  const char *maquina, *regulador, *velocidade;
  std::vector<const char *> extras;
};

class Grupo : public Dinamico
{
protected:
  const double Sbase = 200.0, unids = 2.0, kb = Sbase * unids / 100.0;
  const Barramento ss{1.6, 1.02, 0.15};

  // Group on a generator at bus 1 of representation rep, initialised by the installation.
  MODEL *instala(const Montagem &mt, int rep, double satura = 0.0)
  {
    GERADOR *ger = new GERADOR("G", 0, rep);
    monta(rep, ger, false);
    tensao(1, ss.Vt);
    ger->state()->setpotencia(pot(ss.Scons), -1);
    MODEL *grp = novo("GERADOR#GRP");
    MODEL *maq = novo(mt.maquina);
    // Generator-level settings reach the machine through the group, as the importers set them.
    grp->addblc(maq, 1);
    grp->setvalor("Sbase", Sbase, nullptr);
    grp->setvalor("unids", unids, nullptr);
    if (satura != 0.0)
      grp->setvalor("Ag", satura, nullptr);
    for (const char *s : {mt.regulador, mt.velocidade})
      grp->addblc(novo(s), 1);
    for (const char *s : mt.extras)
      grp->addblc(novo(s), 1);
    EXPECT_NO_THROW(ger->setmodel(grp)) << mt.maquina << " " << mt.regulador << " " << mt.velocidade;
    return ger->model();
  }
  // The machine sub-model of a group.
  static MODEL *maquina(MODEL *grp)
  {
    for (int i = 1; i <= grp->maxgrp(); ++i)
      if (contem(grp->grp(i)->name(), "Maq"))
        return static_cast<MODEL *>(grp->grp(i));
    return nullptr;
  }
  // Equilibrium: every derivative zero, nominal speed, mechanical power equal to the electrical
  // power plus the stator losses, rotor angle and field voltage from the phasor diagram, and the
  // device draws what the state held before.
  void equilibrio(MODEL *grp, const char *maqid, bool regulador_ref)
  {
    ASSERT_TRUE(grp);
    ASSERT_EQ(grp->statinic(), 0);
    std::string pior;
    EXPECT_LT(residuo(grp, &pior), 1e-7) << pior;
    MODEL *maq = maquina(grp);
    ASSERT_TRUE(maq);
    EXPECT_NEAR(grp->valor("w"), 1.0, 1e-9);
    const double r = maq->valor("r"), xd = maq->valor("xd");
    std::string id = maqid;
    const bool classico = contem(maqid, "Mdl:I") && !contem(maqid, "Mdl:II") && !contem(maqid, "Mdl:IV");
    const double xq = classico ? maq->valor("xld") : maq->valor("xq");
    const cx I = ss.Ig / kb; // machine base
    const cx EQ = ss.Vt + (r + J * xq) * I;
    const double delt = std::arg(EQ);
    EXPECT_NEAR(grp->valor("delt"), delt, 1e-6);
    // Newton started there (the classical machine too), not at an angle it must travel from.
    auto *ini = dynamic_cast<CINI *>(maq->blc("DINI"));
    ASSERT_TRUE(ini);
    EXPECT_NEAR(ini->vini, delt, 1e-9);
    const double Pe = (ss.Vt * std::conj(I)).real() + r * std::norm(I);
    EXPECT_NEAR(entrada(maq, "Pm"), Pe, 1e-6);
    EXPECT_NEAR(sinal(grp, "PELE"), Pe * Sbase * unids, 1e-4);
    // Field voltage: |E'| for the classical model, Vq + r Iq + xd Id otherwise.
    const cx dq = std::exp(-J * (delt - M_PI / 2));
    const cx Vdq = ss.Vt * dq, Idq = I * dq;
    const double efd = classico ? std::abs(ss.Vt + (r + J * maq->valor("xld")) * I)
                                : Vdq.imag() + r * Idq.imag() + xd * Idq.real();
    EXPECT_NEAR(entrada(maq, "Efd"), efd, 1e-6);
    if (regulador_ref) {
      EXPECT_NEAR(grp->valor("Efd"), efd, 1e-6);
    }
    // Back to the network: the current the state held.
    STATEsht *st = static_cast<SHUNT *>(grp->device())->state();
    grp->atualiza(0, 0);
    for (int k = 1; k <= st->nodes(); ++k)
      EXPECT_NEAR(std::abs(cx(st->potencia(k)) - ss.Scons), 0.0, 1e-7) << "component " << k;
  }
};

TEST_F(Grupo, MaquinasSincronasEmEquilibrio)
{
  for (const Id &c : IDS) {
    if (c.papel != MAQ)
      continue;
    SCOPED_TRACE(c.id);
    MODEL *grp = instala({c.id, "RegTensao#REF", "CtrlVeloc#REF", {}}, c.rep);
    equilibrio(grp, c.id, true);
    // Norton admittance of the model in the network matrix (short circuit): the stator reactance
    // of the model on the system base.
    MODEL *maq = maquina(grp);
    const double xN = contem(c.id, "IV") || contem(c.id, "Mdl:V") || contem(c.id, "MD0") ? maq->valor("xlld")
                                                                                         : maq->valor("xld");
    const cx yN = kb / (maq->valor("r") + J * xN);
    STATEsht *st = static_cast<SHUNT *>(grp->device())->state();
    EXPECT_NEAR(std::abs(cx(st->admtpos()) - yN), 0.0, 1e-9);
    if (c.rep == 3) {
      // Balanced: no negative- or zero-sequence injection.
      for (const char *n : {"Ineg_re", "Ineg_im", "Izer_re", "Izer_im"})
        EXPECT_NEAR(grp->valor(n), 0.0, 1e-7) << n;
    }
  }
}

// Saturation moves the field voltage but not the equilibrium.
TEST_F(Grupo, SaturacaoDasMaquinasNomeadas)
{
  for (const char *id : {"MaqSincr#ANATEM MD02", "MaqSincr#ANATEM MD03"}) {
    SCOPED_TRACE(id);
    MODEL *grp = instala({id, "RegTensao#REF", "CtrlVeloc#REF", {}}, 1, 0.03);
    ASSERT_EQ(grp->statinic(), 0);
    std::string pior;
    EXPECT_LT(residuo(grp, &pior), 1e-7) << pior;
    MODEL *maq = maquina(grp);
    const double Epp = std::hypot(sinal(maq, "Edd"), sinal(maq, "Eqq"));
    const double Sd = 0.03 * (std::exp(maq->valor("Bg") * std::max(Epp - 0.8, 0.0)) - 1.0);
    EXPECT_GT(Sd, 0.0);
    // Ifd = E'q + (xd - x'd) Id + Sd, and the field voltage equals it in the steady state.
    EXPECT_NEAR(grp->valor("Efd"), sinal(maq, "Ifd"), 1e-7);
  }
}

// Each regulator, limiter, stabiliser and speed control in a group with a subtransient machine.
TEST_F(Grupo, ControlesEmEquilibrio)
{
  std::vector<Montagem> casos;
  for (const Id &c : IDS) {
    if (c.papel == AVR)
      casos.push_back({"MaqSincr#Mdl:V", c.id, "CtrlVeloc#REF", {}});
    if (c.papel == GOV)
      casos.push_back({"MaqSincr#Mdl:IV", "RegTensao#REF", c.id, {}});
    if (c.papel == PSS)
      casos.push_back({"MaqSincr#Mdl:V", "RegTensao#Mdl:1oORD", "CtrlVeloc#Mdl:Termo", {c.id}});
  }
  casos.push_back({"MaqSincr#Mdl:III", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo", {"OEL#Mdl:I"}});
  // The viewer's demonstration: split speed control, standard regulator and stabiliser.
  casos.push_back({"MaqSincr3ph#ANATEM MD02",
                   "RegTensao#IEEE ST2A",
                   "Turbina#IEEE HidroNLin",
                   {"PSS#IEEE PSS01.w", "RegVeloc#IEEE Hidro-Geral"}});
  for (const Montagem &mt : casos) {
    SCOPED_TRACE(std::string(mt.maquina) + " + " + mt.regulador + " + " + mt.velocidade +
                 (mt.extras.empty() ? "" : std::string(" + ") + mt.extras[0]));
    int rep = contem(mt.maquina, "3ph") ? 3 : 1;
    MODEL *grp = instala(mt, rep);
    equilibrio(grp, mt.maquina, std::strcmp(mt.regulador, "RegTensao#REF") == 0);
    for (const std::string &x : mensagens)
      EXPECT_EQ(x.find("LIMITADOR ATIVO"), std::string::npos) << x;
    mensagens.clear();
    // Stabiliser and limiter are silent in the steady state.
    if (grp->findout("Vpss")) {
      EXPECT_NEAR(sinal(grp, "Vpss"), 0.0, 1e-9);
    }
    if (grp->findout("Voel")) {
      EXPECT_NEAR(sinal(grp, "Voel"), 0.0, 1e-12);
    }
  }
}

// The set points land where the gains and droops say: a proportional regulator's reference is
// the measured voltage plus Efd/Ka, a droop governor's reference is the mechanical power, and the
// split hydro control's gate gives the turbine's power.
TEST_F(Grupo, ReferenciasDasMalhas)
{
  MODEL *grp = instala({"MaqSincr#Mdl:II", "RegTensao#Mdl:Ka", "CtrlVeloc#Mdl:Termo", {}}, 1);
  ASSERT_TRUE(grp);
  const double Vt = std::abs(ss.Vt), efd = entrada(maquina(grp), "Efd");
  EXPECT_NEAR(grp->valor("Vref"), Vt + efd / grp->valor("Ka"), 1e-7);
  EXPECT_NEAR(grp->valor("Pref"), entrada(maquina(grp), "Pm"), 1e-7);

  grp = instala(
      {"MaqSincr#Mdl:V", "RegTensao#Mdl:1oORDe", "Turbina#IEEE HidroNLin", {"RegVeloc#IEEE Hidro-Geral"}}, 1);
  ASSERT_TRUE(grp);
  const double Pm = entrada(maquina(grp), "Pm"), gv = sinal(grp, "Gv");
  EXPECT_NEAR(Pm, grp->valor("At") * (gv - grp->valor("qNL")), 1e-7);
  EXPECT_NEAR(grp->valor("Pref"), grp->valor("R") * gv, 1e-7);
  // The DC exciter settles at Vr = Ke Efd with no rate feedback left.
  EXPECT_NEAR(sinal(grp, "VrL"), grp->valor("Ke") * entrada(maquina(grp), "Efd"), 1e-7);
  EXPECT_NEAR(sinal(grp, "Vf"), 0.0, 1e-9);
}

// Induction generators in the machine slot: the compensating susceptance closes the reactive
// balance, the slip is negative while generating.
TEST_F(Grupo, GeradoresDeInducao)
{
  for (const char *id : {"MaqAssincr#Mdl:I", "MaqAssincr#Mdl:II"}) {
    SCOPED_TRACE(id);
    MODEL *grp = instala({id, "RegTensao#REF", "CtrlVeloc#Mdl:Termo", {}}, 1);
    ASSERT_TRUE(grp);
    ASSERT_EQ(grp->statinic(), 0);
    std::string pior;
    EXPECT_LT(residuo(grp, &pior), 1e-7) << pior;
    EXPECT_GT(grp->valor("w"), 1.0);
    // On the governor's droop: Pm = Pref - (w - 1)/R, and Pm carries the electrical power.
    EXPECT_NEAR(entrada(maquina(grp), "Pm"), sinal(grp, "Pe"), 1e-7);
    EXPECT_NEAR(grp->valor("Pref") - (grp->valor("w") - 1.0) / grp->valor("R"), sinal(grp, "Pe"), 1e-7);
    // Generated air-gap power: the terminal power plus the stator losses.
    const cx I(sinal(grp, "Ir"), sinal(grp, "Ii"));
    EXPECT_NEAR(sinal(grp, "Pe"), -ss.Scons.real() / kb + maquina(grp)->valor("Rs") * std::norm(I), 1e-7);
  }
}

TEST_F(Dinamico, MotoresDeInducao)
{
  const cx V = std::polar(0.98, -0.1), S(0.5, 0.2); // consumption, system base
  for (int rep : {1, 3}) {
    SCOPED_TRACE(rep);
    DISP_SHT *d = new DISP_SHT("M", 0, rep);
    monta(rep, d, false);
    tensao(1, V);
    d->state()->setpotencia(pot(S), -1);
    MODEL *m = novo(rep == 1 ? "MOTORInd#Mdl:I" : "MOTORInd3ph#Mdl:I");
    ASSERT_NO_THROW(d->setmodel(m));
    ASSERT_EQ(m->statinic(), 0);
    std::string pior;
    EXPECT_LT(residuo(m, &pior), 1e-7) << pior;
    // Positive slip; the electrical torque carries the load and the stator losses leave the rest.
    const double kb = m->valor("Sbase") * m->valor("unids") / 100.0;
    EXPECT_GT(sinal(m, "slip"), 0.0);
    EXPECT_LT(sinal(m, "slip"), 0.05);
    EXPECT_NEAR(sinal(m, "Te"), sinal(m, "Tm"), 1e-7);
    const cx I(sinal(m, "Ir"), sinal(m, "Ii"));
    EXPECT_NEAR(sinal(m, "Te"), S.real() / kb - m->valor("Rs") * std::norm(I), 1e-7);
    m->atualiza(0, 0);
    for (int k = 1; k <= d->state()->nodes(); ++k)
      EXPECT_NEAR(std::abs(cx(d->state()->potencia(k)) - S), 0.0, 1e-7);
  }
}

TEST_F(Dinamico, CompensadoresDinamicos)
{
  const cx V = std::polar(1.01, 0.2), S(0.0, -0.3); // supplying 0.3 pu reactive power
  for (int rep : {1, 3}) {
    SCOPED_TRACE(rep);
    DISP_SHT *d = new DISP_SHT("S", 0, rep);
    monta(rep, d, false);
    tensao(1, V);
    d->state()->setpotencia(pot(S), -1);
    MODEL *m = novo(rep == 1 ? "SVC#ANATEM MD01" : "SVC3ph#ANATEM MD01");
    m->setvalor("R", 0.02, nullptr);
    ASSERT_NO_THROW(d->setmodel(m));
    ASSERT_EQ(m->statinic(), 0);
    std::string pior;
    EXPECT_LT(residuo(m, &pior), 1e-7) << pior;
    const double B = 0.3 / std::norm(V);
    EXPECT_NEAR(m->valor("Bsvc"), B, 1e-7);
    EXPECT_NEAR(m->valor("Gp"), 0.0, 1e-9);
    // On its slope: Vref = |V| + R B |V| + B / Kr.
    EXPECT_NEAR(m->valor("Vref"), std::abs(V) + 0.02 * B * std::abs(V) + B / m->valor("Kr"), 1e-7);
  }

  DISP_SER *t = new DISP_SER("T", 0, 1);
  monta(1, t, true);
  tensao(1, std::polar(1.0, 0.1));
  tensao(2, std::polar(0.99, 0.0));
  MODEL *m = novo("TCSC#ANATEM MD01");
  ASSERT_NO_THROW(t->setmodel(m));
  EXPECT_NO_THROW(m->checaconexoes());
  std::string pior;
  EXPECT_LT(residuo(m, &pior), 1e-9) << pior;
  m->atualiza(0, 0);
  const cx I12 = (std::polar(1.0, 0.1) - std::polar(0.99, 0.0)) / (J * m->valor("Xref"));
  EXPECT_NEAR(std::abs(cx(t->state()->corrente(1, 1)) - I12), 0.0, 1e-9);
}

} // namespace
