// General load flow: the IEEE 14-bus system from its published data against its published
// solution from flat and smart starts (with and without the optimal multiplier), a balanced
// three-phase network against its positive-sequence twin, divergence and the iteration limit with
// the states restored, the refused sequence bus with a one-terminal device, parameters and options.
#include "apps/linearz/lflow.h"
#include "rede.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double GRAU = 3.141592653589793 / 180.0;

// IEEE 14-bus test case (100 MVA base).
struct Ieee14 : Rede {
  Ieee14()
  {
    for (int i = 1; i <= 14; ++i)
      barra(i);
    const double L[][6] = {
        {1, 2, 0.01938, 0.05917, 0.0528, 0},
        {1, 5, 0.05403, 0.22304, 0.0492, 0},
        {2, 3, 0.04699, 0.19797, 0.0438, 0},
        {2, 4, 0.05811, 0.17632, 0.034, 0},
        {2, 5, 0.05695, 0.17388, 0.0346, 0},
        {3, 4, 0.06701, 0.17103, 0.0128, 0},
        {4, 5, 0.01335, 0.04211, 0.0064, 0},
        {4, 7, 0, 0.20912, 0, 0.978},
        {4, 9, 0, 0.55618, 0, 0.969},
        {5, 6, 0, 0.25202, 0, 0.932},
        {6, 11, 0.09498, 0.1989, 0, 0},
        {6, 12, 0.12291, 0.25581, 0, 0},
        {6, 13, 0.06615, 0.13027, 0, 0},
        {7, 8, 0, 0.17615, 0, 0},
        {7, 9, 0, 0.11001, 0, 0},
        {9, 10, 0.03181, 0.0845, 0, 0},
        {9, 14, 0.12711, 0.27038, 0, 0},
        {10, 11, 0.08205, 0.19207, 0, 0},
        {12, 13, 0.22092, 0.19988, 0, 0},
        {13, 14, 0.17093, 0.34802, 0, 0},
    };
    for (auto &l : L) {
      if (l[5] != 0.0 || l[0] == 7)
        trafo((int)l[0], (int)l[1], l[2], l[3], l[5] != 0.0 ? l[5] : 1.0);
      else
        linha((int)l[0], (int)l[1], l[2], l[3], l[4]);
    }
    const double C[][3] = {{2, 21.7, 12.7}, {3, 94.2, 19.0}, {4, 47.8, -3.9}, {5, 7.6, 1.6},
                           {6, 11.2, 7.5},  {9, 29.5, 16.6}, {10, 9.0, 5.8},  {11, 3.5, 1.8},
                           {12, 6.1, 1.6},  {13, 13.5, 5.8}, {14, 14.9, 5.0}};
    for (auto &c : C)
      carga((int)c[0], c[1] / 100, c[2] / 100);
    capacitor(9, 0.19);
    gerador(1, true, 2.324, 1.06, 0.0);
    gerador(2, false, 0.40, 1.045);
    gerador(3, false, 0.0, 1.01);
    gerador(6, false, 0.0, 1.07);
    gerador(8, false, 0.0, 1.09);
  }
};

// Published solution: magnitude (pu) and angle (degrees).
const double SOLUCAO[14][2] = {{1.060, 0.000},   {1.045, -4.983},  {1.010, -12.725}, {1.018, -10.313},
                               {1.020, -8.774},  {1.070, -14.221}, {1.062, -13.360}, {1.090, -13.360},
                               {1.056, -14.939}, {1.051, -15.097}, {1.057, -14.791}, {1.055, -15.076},
                               {1.050, -15.156}, {1.036, -16.034}};

struct Aviso {
  int codigo;
  std::string tipo;
  void *obj;
  std::string msg;
};
std::vector<Aviso> avisos;
void anota(int c, const char *t, void *o, const char *m)
{
  avisos.push_back({c, t, o, m});
}

std::vector<complex> tensoes(Rede &r, int n)
{
  std::vector<complex> v;
  for (int i = 1; i <= n; ++i)
    v.push_back(r.V(i));
  return v;
}

// Two buses through a reactance of 0.5 pu: a slack generator at 1.0 pu on bus 1, a load (p, q) on
// bus 2.
void duasbarras(Rede &r, double p, double q)
{
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, 0.5, 0.0);
  r.gerador(1, true, 0.0, 1.0);
  r.carga(2, p, q);
}

} // namespace

TEST(Ieee14, ConvergeParaASolucaoPublicada)
{
  struct Caso {
    const char *nome;
    int partida;
    int opcoes;
  };
  for (Caso c : {Caso{"FLATS", 2, 0}, Caso{"SMART", 8, 0}, Caso{"FLATS otimo", 2, 0x4000},
                 Caso{"SMART otimo", 8, 0x4000}}) {
    Ieee14 r;
    LFLOWgen lf(&r.see, 2);
    ASSERT_EQ(lf.verificamodelos(), 1);
    EXPECT_EQ(lf.status(), 3);
    lf.setparam(1, 1e-6);
    lf.setoption(c.partida | c.opcoes);
    EXPECT_EQ(lf.resolve(), 0) << c.nome;
    EXPECT_LT(lf.iteracao(), 10) << c.nome;
    // Near the solution the optimal step is the full Newton step.
    if (c.opcoes) {
      EXPECT_NEAR(lf.ultimofator(), 1.0, 0.05) << c.nome;
    }
    for (int i = 1; i <= 14; ++i) {
      EXPECT_NEAR(std::abs(r.V(i)), SOLUCAO[i - 1][0], 1e-3) << c.nome << " barra " << i;
      EXPECT_NEAR(std::arg(r.V(i)) / GRAU, SOLUCAO[i - 1][1], 0.05) << c.nome << " barra " << i;
    }
    // The reference generator closes the balance: 232.4 MW and -16.9 Mvar are drawn negative.
    complex S = r.bus(1)->shunt(1)->state()->potenciatotal(1000);
    EXPECT_NEAR(S.real(), -2.324, 2e-3) << c.nome;
    EXPECT_NEAR(S.imag(), 0.1655, 3e-3) << c.nome;
    // The device states the user reads balance at every bus (the solver's own mismatch of lines
    // and transformers does not go through them).
    for (int i = 1; i <= 14; ++i) {
      BARRA *b = r.bus(i);
      complex soma = 0.0;
      for (int j = 1; j <= b->maxshunt(); ++j)
        soma += complex(b->shunt(j)->state()->potenciatotal(1000));
      for (int j = 1; j <= b->maxserie(); ++j)
        soma += complex(b->serie(j)->state()->potencia(b->serie(j)->terminal(b), 1));
      EXPECT_LT(std::abs(soma), 1e-5) << c.nome << " barra " << i;
    }
  }
}

// The same network in phases (balanced lines, Yg-Yg transformers, balanced generators and loads)
// solves to the positive-sequence solution in every phase.
TEST(LFLOWgen, TrifasicoEquilibradoIgualAoGemeoDeSequenciaPositiva)
{
  auto monta = [](Rede &r) {
    for (int i = 1; i <= 5; ++i)
      r.barra(i);
    r.linha(1, 2, 0.02, 0.06, 0.05);
    r.linha(1, 3, 0.05, 0.2, 0.04);
    r.linha(2, 3, 0.04, 0.18, 0.04);
    r.trafo(3, 4, 0.0, 0.1, 0.97);
    r.linha(4, 5, 0.03, 0.1, 0.02);
    r.gerador(1, true, 1.0, 1.05, 0.0);
    r.gerador(2, false, 0.4, 1.03);
    r.carga(3, 0.5, 0.2);
    r.carga(4, 0.3, 0.1);
    r.carga(5, 0.4, 0.15);
  };
  Rede pos(MOD_SEQPOS), fas(MOD_PHASES);
  monta(pos);
  monta(fas);
  for (Rede *r : {&pos, &fas}) {
    LFLOWgen lf(&r->see, 2);
    lf.setparam(1, 1e-8);
    lf.setoption(2);
    ASSERT_EQ(lf.resolve(), 0) << r->rep;
  }
  for (int i = 1; i <= 5; ++i) {
    STATEbar *s = fas.st(i);
    complex Vp = pos.V(i);
    EXPECT_NEAR(std::abs(complex(s->tensaopos(1000)) - Vp), 0.0, 1e-6) << i;
    EXPECT_NEAR(std::abs(complex(s->tensao(1)) - Vp), 0.0, 1e-6) << i;
    EXPECT_NEAR(std::abs(complex(s->tensao(2)) - Vp * alfa2), 0.0, 1e-6) << i;
    EXPECT_NEAR(std::abs(complex(s->tensao(3)) - Vp * alfa), 0.0, 1e-6) << i;
  }
}

// A reactive injection far beyond what the line carries: Newton runs away, the run ends diverged,
// the states come back and the bus is named.
TEST(LFLOWgen, DivergenciaRestauraOsEstadosENomeiaABarra)
{
  Rede r;
  duasbarras(r, 0.0, -40.0);
  r.st(2)->tensao(1) = complex(0.97, -0.02);
  const complex antes = r.V(2);
  avisos.clear();
  notificamsg = anota;
  int st;
  BARRA *div;
  {
    LFLOWgen lf(&r.see, 2);
    lf.setparam(2, 50);
    lf.setoption(0x2000);
    testing::internal::CaptureStdout();
    st = lf.resolve();
    const std::string saida = testing::internal::GetCapturedStdout();
    // Ends at the 3 pu test after the third update, with a trace of every evaluation.
    EXPECT_EQ(lf.iteracao(), 3);
    EXPECT_EQ(saida.rfind("\n CONVERGENCIA: \n---------------\nITERACAO: 0\n  - Residuo Max.: ", 0), 0u)
        << saida;
    EXPECT_NE(saida.find("ITERACAO: 3\n"), std::string::npos);
    div = lf.barradivergente();
  }
  notificamsg = nullptr;
  EXPECT_EQ(st, 1);
  EXPECT_EQ(div, r.bus(2));
  EXPECT_EQ(r.V(2), antes);
  ASSERT_FALSE(avisos.empty());
  EXPECT_EQ(avisos.back().codigo, 3);
  EXPECT_EQ(avisos.back().obj, (void *)r.bus(2));
  EXPECT_NE(avisos.back().msg.find("DIVERGENTE"), std::string::npos);
}

// A tap changer asked for 50 pu drives its tap through zero, where its admittances fail: the run
// does not throw, it ends diverged with the states back and the tap changer named.
TEST(LFLOWgen, TapQueAtravessaZeroDivergeSemExcecao)
{
  Rede r;
  r.barra(1);
  r.barra(2);
  r.gerador(1, true, 0.0, 1.0);
  r.carga(2, 0.2, 0.0);
  OLTC *o = r.oltc(1, 2, 0.3, 1.0, 1.0);
  const complex antes = r.V(2);
  avisos.clear();
  notificamsg = anota;
  LFLOWgen lf(&r.see, 2);
  lf.setparam(4, 1e9); // the tap control never suspended
  lf.setoption(0x80 | 0x100);
  o->model()->setvalor("Vref", 50.0, nullptr);
  int st = -1;
  EXPECT_NO_THROW(st = lf.resolve());
  notificamsg = nullptr;
  EXPECT_EQ(st, LFLOWgen::DIVERGIU);
  EXPECT_EQ(lf.devicedivergente(), o);
  EXPECT_EQ(lf.barradivergente(), o->barra01());
  EXPECT_NE(lf.causadivergencia().find("gs/tap"), std::string::npos);
  EXPECT_EQ(r.V(2), antes);
  EXPECT_EQ(o->model()->valor("tap"), 1.0);
  ASSERT_FALSE(avisos.empty());
  EXPECT_NE(avisos.back().msg.find(o->name()), std::string::npos);
}

// A failure at the starting point belongs to the case: it reaches the caller.
TEST(LFLOWgen, FalhaNoPontoDePartidaChegaAoChamador)
{
  Rede r;
  r.barra(1);
  r.barra(2);
  r.gerador(1, true, 0.0, 1.0);
  OLTC *o = r.oltc(1, 2, 0.3, 1.0, 1.0);
  LFLOWgen lf(&r.see, 2);
  o->model()->var("tap")->v = 0.0;
  EXPECT_THROW(lf.resolve(), EXCEPTION);
}

// A device without a model: the run says so, before anything is evaluated, and the states stand.
TEST(LFLOWgen, DispositivoSemModeloRecusado)
{
  Rede r;
  duasbarras(r, 0.5, 0.1);
  r.se->addserie(new LT("SEM", 0, r.rep), 1, 2);
  r.st(2)->tensao(1) = complex(0.97, -0.02);
  const complex antes = r.V(2);
  avisos.clear();
  notificamsg = anota;
  LFLOWgen lf(&r.see, 2);
  std::string erro;
  try {
    lf.resolve();
  } catch (const EXCEPTION &e) {
    erro = e.msg();
  }
  notificamsg = nullptr;
  EXPECT_NE(erro.find("DISPOSITIVO SEM MODELO ASSOCIADO"), std::string::npos) << erro;
  EXPECT_EQ(r.V(2), antes);
  ASSERT_FALSE(avisos.empty());
  EXPECT_NE(avisos.back().msg.find("DISPOSITIVO SEM MODELO ASSOCIADO"), std::string::npos);
}

TEST(LFLOWgen, ResiduoEnormeNaPrimeiraAvaliacaoDiverge)
{
  Rede r;
  duasbarras(r, 0.1, 0.0);
  r.st(2)->tensao(1) = complex(1e6, 0.0);
  LFLOWgen lf(&r.see, 2);
  EXPECT_EQ(lf.resolve(), 1);
  EXPECT_EQ(lf.iteracao(), 0);
  EXPECT_EQ(r.V(2), complex(1e6, 0.0));
  EXPECT_EQ(lf.barradivergente(), r.bus(2));
  // Diverged for its lifetime.
  r.st(2)->tensao(1) = complex(1.0, 0.0);
  EXPECT_EQ(lf.resolve(), 1);
}

// A state gone bad (NaN) is divergence, never a mismatch of 0 reported as convergence.
TEST(LFLOWgen, EstadoNaNDiverge)
{
  Rede r;
  duasbarras(r, 0.1, 0.0);
  r.st(2)->tensao(1) = complex(std::nan(""), 0.0);
  LFLOWgen lf(&r.see, 2);
  EXPECT_EQ(lf.resolve(), 1);
  EXPECT_NE(lf.barradivergente(), nullptr);
}

// From the third update on, the correction diverges at a bus it moved over 3 pu, as the magnitude
// decides: near 3 pu, far from it, and not finite (infinite is over, NaN is not).
TEST(LFLOWgen, BarraAcimaDeTresPuNaCorrecao)
{
  struct Exposta : LFLOWgen {
    using LFLOWgen::LFLOWgen;
    using SLINEAR::iteracao_;
  };
  struct Caso {
    double re, im;
    bool acima;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Caso &c : {Caso{2.5, 0.0, false}, Caso{3.000001, 0.0, true}, Caso{0.0, -2.999999, false},
                        Caso{2.1213203, -2.1213203, false}, Caso{2.1213204, 2.1213204, true},
                        Caso{2.9, 0.8, true}, Caso{1e200, 1e200, true}, Caso{1e-200, 0.0, false},
                        Caso{std::nan(""), 0.0, false}, Caso{inf, 0.0, true}}) {
    Rede r;
    duasbarras(r, 0.1, 0.0);
    Exposta lf(&r.see, 2);
    lf.residuo(0);
    for (unsigned j = 1; j <= lf.nincognitas(); ++j)
      lf.sistema().x.elem(j) = 0.0;
    r.st(2)->tensao(1) = complex(c.re, c.im);
    lf.iteracao_ = 3;
    lf.corrige(1.0);
    const complex V = r.V(2);
    EXPECT_EQ(std::abs(V) > 3.0, c.acima) << c.re << " " << c.im;
    EXPECT_EQ(lf.barradivergente(), c.acima ? r.bus(2) : nullptr) << c.re << " " << c.im;
  }
}

// Iteration limit: status 2 and the states restored; a first mismatch within the tolerance makes
// no update, except with a limit of 0.
TEST(LFLOWgen, LimiteDeIteracoes)
{
  struct Caso {
    double maxit;
    int status;
  };
  for (Caso c : {Caso{1, 2}, Caso{2.9, 2}, Caso{20, 0}}) {
    Ieee14 r;
    LFLOWgen lf(&r.see, 2);
    lf.setparam(1 | 0, 1e-6);
    lf.setparam(2, c.maxit);
    EXPECT_EQ(lf.maxiteracoes(), (int)c.maxit);
    lf.setoption(2);
    std::vector<complex> antes = tensoes(r, 14);
    EXPECT_EQ(lf.resolve(), c.status) << c.maxit;
    if (c.status == 2) {
      EXPECT_EQ(tensoes(r, 14), antes);
    } else {
      EXPECT_NE(tensoes(r, 14), antes);
    }
  }
  Ieee14 r;
  {
    LFLOWgen lf(&r.see, 2);
    lf.setparam(1, 1e-8);
    lf.setoption(2);
    ASSERT_EQ(lf.resolve(), 0);
  }
  for (int maxit : {20, 0}) {
    LFLOWgen lf(&r.see, 2);
    lf.setparam(1, 1e-6);
    lf.setparam(2, maxit);
    EXPECT_EQ(lf.resolve(), maxit ? 0 : 2);
    EXPECT_EQ(lf.iteracao(), 0);
  }
}

// A driver's own loop (the load-flow window): residuo and atualiza one iteration at a time.
TEST(LFLOWgen, LacoDoChamador)
{
  Ieee14 r;
  LFLOWgen lf(&r.see, 2);
  lf.setoption(8);
  lf.salvaestado();
  int n = 0;
  double res = lf.residuo(0);
  while (res > 1e-6 && n < 20 && lf.status() != 1) {
    lf.atualiza(0);
    ++n;
    res = lf.residuo(0);
  }
  EXPECT_LT(n, 10);
  EXPECT_LE(res, 1e-6);
  EXPECT_EQ(lf.tiporesiduo == 1 ? lf.barrares != nullptr : lf.varres != nullptr, true);
  EXPECT_NEAR(std::abs(r.V(14)), SOLUCAO[13][0], 1e-3);
  EXPECT_EQ(lf.reconstruiu(), 1);
}

TEST(LFLOWgen, BarraDeSequenciaComDispositivoShuntRecusada)
{
  Rede r;
  r.barra(1);
  r.barra(2, MOD_SEQPNZ);
  r.linha(1, 2, 0.0, 0.1, 0.0);
  r.gerador(1, true, 0.0, 1.0);
  CARGA *c = static_cast<CARGA *>(r.se->addshunt(new CARGA("C", 0, MOD_SEQPOS), 2));
  c->setmodel(r.fonte("CARGA#teste", 0.1, 0.0));
  std::string erro;
  try {
    LFLOWgen lf(&r.see, 2);
  } catch (const EXCEPTION &e) {
    erro = e.msg();
  }
  EXPECT_NE(erro.find("BARRA EM COMPONENTES DE SEQUENCIA COM DISPOSITIVO SHUNT"), std::string::npos) << erro;
  EXPECT_EQ(r.see.trava(), 0);
}

TEST(LFLOWgen, ParametrosEOpcoes)
{
  Rede r;
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, 0.2, 0.0);
  r.gerador(1, true, 0.0, 1.0);
  CARGA *p = r.carga(2, 0.1, 0.0);
  CARGA *z = r.zip(2, 0.1, 0.0, 0.2, 0.3, 0.0, 0.0);
  OLTC *o = r.oltc(1, 2, 0.3, 1.0, 1.0);
  LFLOWgen lf(&r.see, 2);
  EXPECT_EQ(lf.modelo(), 2);
  EXPECT_EQ(lf.coord(), 2);
  EXPECT_EQ(lf.opcaotap(), 0x40);
  EXPECT_EQ(o->model()->valor("CTAP"), 0.0);
  lf.setparam(8, 0.55);
  EXPECT_EQ(p->model()->valor("Vc"), 0.55);
  EXPECT_EQ(z->model()->parm("Vc"), nullptr);
  lf.setparam(4 | 1, 0.3);
  EXPECT_EQ(lf.tolerancia(), 0.3);
  EXPECT_EQ(lf.limitetap(), 0.3);
  lf.setoption(0x80);
  EXPECT_EQ(o->model()->valor("CTAP"), 1.0);
  EXPECT_EQ(lf.opcaotap(), 0x80);
  lf.setoption(0x4000 | 0x8000 | 0x1000 | 0x2000 | 0x100 | 0x200);
  EXPECT_EQ(lf.multotimo(), 0);
  EXPECT_EQ(lf.trace(), 0x1000);
  EXPECT_EQ(lf.opcaolimites(), 0x300);
  // A large first mismatch suspends the tap control for the update and gives it back.
  r.st(2)->tensao(1) = complex(0.5, 0.0);
  lf.setparam(1, 1e-8);
  lf.residuo(0);
  lf.atualiza(0);
  EXPECT_EQ(lf.tapsuspenso(), 1);
  EXPECT_EQ(o->model()->valor("CTAP"), 1.0);
}

namespace
{
// The model of the series device between buses i and j, or of the load (j = 0) or the generator
// (j = -1) of bus i.
MODEL *modelode(Rede &r, int i, int j)
{
  BARRA *b = r.bus(i);
  if (j <= 0) {
    for (int k = 1; k <= b->maxshunt(); ++k)
      if (j == 0 ? dynamic_cast<CARGA *>(b->shunt(k)) != nullptr : dynamic_cast<GERADOR *>(b->shunt(k)) != nullptr)
        return b->shunt(k)->model();
    return nullptr;
  }
  for (int k = 1; k <= b->maxserie(); ++k) {
    SERIE *s = b->serie(k);
    if (s->barra01() == r.bus(j) || s->barra02() == r.bus(j))
      return s->model();
  }
  return nullptr;
}

// A run from the smart start to 1e-10 pu.
int resolve14(LFLOWgen &lf)
{
  lf.setparam(1, 1e-10);
  lf.setoption(8);
  return lf.resolve();
}
} // namespace

// A line's, a transformer's, a load's or a generator's parameter edited between two runs of one
// analysis (as its dialog edits it) is seen by the next run, whole or driven by its caller one
// iteration at a time: its solution is that of the network built with the new value. The
// generators' models run as flat programs, which hold their parameters through a run.
TEST(LFLOWgen, ParametroEditadoEntreCorridasVistoNaSeguinte)
{
  struct Caso {
    const char *nome;
    int de, para;
    const char *parm;
    double valor;
    bool laco;
    // The generator's gain reads the parameter through its expression (a block constant).
    bool ganho = false;
  };
  auto prepara = [](Rede &r, const Caso &c) {
    if (!c.ganho)
      return;
    MODEL *m = modelode(r, c.de, c.para);
    m->addparm(new PARM(c.parm, 1.0, 1), 0);
    static_cast<GANHO *>(m->blc("K"))->setk((std::string("-") + c.parm).c_str());
  };
  for (Caso c : {Caso{"linha R", 1, 2, "R", 0.05, false}, Caso{"linha X, laco do chamador", 2, 4, "X", 0.3, true},
                 Caso{"transformador tap", 4, 9, "tap", 1.03, false}, Caso{"carga P", 3, 0, "P", 1.1, false},
                 Caso{"gerador P", 2, -1, "P", 0.6, false}, Caso{"gerador Vref", 6, -1, "Vref", 1.05, false},
                 Caso{"gerador, constante do ganho", 2, -1, "unids", 1.5, false, true}}) {
    Ieee14 r;
    prepara(r, c);
    LFLOWgen lf(&r.see, 2);
    ASSERT_EQ(resolve14(lf), 0) << c.nome;
    const std::vector<complex> antes = tensoes(r, 14);
    MODEL *m = modelode(r, c.de, c.para);
    ASSERT_NE(m, nullptr) << c.nome;
    m->setvalor(c.parm, c.valor, nullptr);
    if (c.laco) {
      lf.salvaestado();
      int n = 0;
      while (lf.residuo(0) > 1e-10 && n < 20) {
        lf.atualiza(0);
        ++n;
      }
      ASSERT_LT(n, 20) << c.nome;
    } else {
      ASSERT_EQ(lf.resolve(), 0) << c.nome;
    }
    Ieee14 ref;
    prepara(ref, c);
    modelode(ref, c.de, c.para)->setvalor(c.parm, c.valor, nullptr);
    LFLOWgen lr(&ref.see, 2);
    ASSERT_EQ(resolve14(lr), 0) << c.nome;
    double moveu = 0.0;
    for (int i = 1; i <= 14; ++i) {
      EXPECT_LT(std::abs(r.V(i) - ref.V(i)), 1e-8) << c.nome << " barra " << i;
      moveu = std::max(moveu, std::abs(r.V(i) - antes[(size_t)i - 1]));
    }
    EXPECT_GT(moveu, 1e-3) << c.nome;
  }
}

// Without limits an integrator's Jacobian row rests on its coefficients alone, and a held run keeps
// it from its first assembly: a later assembly of the run gives what the blocks give outside a held
// run, and a coefficient moved between two runs (its gain edited, the integration changed) is seen
// by the next.
TEST(LFLOWgen, LinhaDoIntegradorGuardadaNaCorrida)
{
  struct Caso {
    const char *nome;
    std::function<void(LFLOWgen &, INTEGRD *)> edita;
  };
  for (const Caso &c : {Caso{"ganho", [](LFLOWgen &, INTEGRD *iq) { iq->setparm(1, "4"); }},
                        Caso{"integracao", [](LFLOWgen &lf, INTEGRD *) { lf.setintegr(1, 0.01); }}}) {
    Ieee14 r;
    LFLOWgen lf(&r.see, 2);
    lf.setoption(0x100);
    ASSERT_EQ(resolve14(lf), 0) << c.nome;
    auto monta = [&] {
      rMatriz *J = lf.jacobiano();
      std::vector<double> v;
      for (unsigned i = 1; i <= lf.nincognitas(); ++i)
        for (unsigned j = 1; j <= lf.nincognitas(); ++j) {
          const auto *e = J->busca(i, j);
          v.push_back(e ? e->val : 0.0);
        }
      return v;
    };
    auto *iq = static_cast<INTEGRD *>(modelode(r, 2, -1)->blc("IQ"));
    ASSERT_NE(iq, nullptr) << c.nome;
    ASSERT_FALSE(iq->limon) << c.nome;
    std::vector<double> antes, depois;
    {
      const LINEARZ::Segura s(lf);
      monta();
      antes = monta();
    }
    EXPECT_EQ(antes, monta()) << c.nome;
    c.edita(lf, iq);
    {
      const LINEARZ::Segura s(lf);
      monta();
      depois = monta();
    }
    EXPECT_EQ(depois, monta()) << c.nome;
    EXPECT_NE(depois, antes) << c.nome;
  }
}
