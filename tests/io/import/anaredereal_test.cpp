// ANAREDE cases as real files write them: phase shifters against hand computations (load flow and
// a fault beside one), generators on their reactive limits, a generator behind a stiff reactance,
// the cards beside buses and circuits (controlled series capacitors, banks, individual loads, a bus
// out of service, DC links, unknown cards) and the shared files with their own controls.
#include "io/import/anarede.h"

#include "anaredeapoio.h"
#include "apps/linearz/lflow.h"
#include "apps/shortckt.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
void calado(int, const char *, void *, const char *) {}

class AnaredeReal : public ::testing::Test
{
protected:
  decltype(notificamsg) antes_ = nullptr;
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  void SetUp() override
  {
    antes_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = antes_; }
};

// A file converted in positive sequence, its topology built and its load-flow models active.
struct CASO {
  ANAREDE a;
  SEE see{"caso"};
  explicit CASO(const std::string &arquivo, int modelo = 0, int fases = 1)
  {
    EXPECT_GT(importa(a, arquivo), 0);
    a.converte(&see, fases, modelo);
    see.montatopologia(0);
    EXPECT_EQ(see.topologia(), 1);
    see.ativadata("LFLOW");
  }
  complex V(int n)
  {
    BARMTO *s = see.area()->buscabarmtoid(n);
    EXPECT_TRUE(s && s->barra()) << n;
    return s && s->barra() ? complex(s->barra()->state()->tensaopos(1000)) : complex(0.0);
  }
  // The load flow with the options given and a start (0: the file's own voltages); its status.
  int resolve(int opcoes, int partida, int *iteracoes = nullptr)
  {
    LFLOWgen lf(&see, 2);
    EXPECT_EQ(lf.verificamodelos(), 1);
    lf.setparam(1, 1e-8);
    lf.setparam(2, 30);
    lf.setoption(opcoes);
    if (partida)
      lf.setoption(partida);
    const int st = lf.resolve();
    if (iteracoes)
      *iteracoes = lf.iteracao();
    return st;
  }
};

const int SEMCONTROLES = 0x100 | 0x40 | 0x10;
const int PARTIDAS[] = {0, 2, 8}; // the file's voltages, flat, smart

// Five-digit DBAR card: number, type, name, voltage and angle texts, then generation, limits, load.
std::string dbar(int n, int tipo, const char *v, const char *a, const char *pg = "", const char *qn = "",
                 const char *qm = "", const char *pl = "", const char *ql = "")
{
  return cols({{1, std::to_string(n)}, {8, std::to_string(tipo)}, {11, "B" + std::to_string(n)}, {25, v},
               {29, a}, {33, pg}, {43, qn}, {48, qm}, {59, pl}, {64, ql}}) +
         "\n";
}

// Five-digit DLIN card: from, to, R %, X %, tap and phase texts.
std::string dlin(int de, int para, const char *r, const char *x, const char *tap = "", const char *fase = "")
{
  return cols({{1, std::to_string(de)}, {11, std::to_string(para)}, {21, r}, {27, x}, {39, tap}, {54, fase}}) +
         "\n";
}

std::string arquivo(const std::string &nome, const std::string &barras, const std::string &circuitos)
{
  return gravatemp(nome, "TITU\n" + nome + "\nDBAR\n" + barras + "99999\nDLIN\n" + circuitos + "99999\nFIM\n");
}

// The text read as a five-digit file and converted in positive sequence; the log of both.
std::vector<LINHALOG> converte(ANAREDE &a, SEE &see, const std::string &nome, const std::string &texto)
{
  registros().clear();
  a.log = capturalog;
  EXPECT_EQ(importa(a, gravatemp(nome, texto)), 5);
  a.converte(&see, 1, 0);
  return registros();
}

// V2 of a load S fed from V1 through the series reactance x, behind the internal voltage E.
complex alimentada(complex E, double x, complex S)
{
  complex V2 = E;
  for (int i = 0; i < 200; ++i)
    V2 = E - complex(0.0, x) * std::conj(S / V2);
  return V2;
}

} // namespace

// A card's phase of +phi advances the to bus by phi at no load: 1 pu at 0 rad feeds the load of bus
// 2 through the internal voltage e^(j phi) behind the shifter's reactance.
TEST_F(AnaredeReal, DefasadorDeDuasBarrasAMao)
{
  for (const char *fase : {" 10.", "-25."}) {
    SCOPED_TRACE(fase);
    CASO c(arquivo("defasador.pwf", dbar(1, 2, "1000", "  0.") + dbar(2, 0, "1000", "  0.", "", "", "", " 60.", " 20."),
                   dlin(1, 2, "", "  5.", "", fase)));
    for (int partida : PARTIDAS) {
      ASSERT_EQ(c.resolve(SEMCONTROLES, partida), LFLOWgen::CONVERGIU) << partida;
      const double phi = std::atof(fase) * GRAU;
      const complex V2 = alimentada(std::polar(1.0, phi), 0.05, complex(0.6, 0.2));
      EXPECT_NEAR(std::abs(c.V(2) - V2), 0.0, 1e-7) << partida;
      EXPECT_NEAR(std::abs(c.V(1) - 1.0), 0.0, 1e-9);
    }
  }
}

// The only generator (the reference) behind 0.01 % reactance, both buses at 1 pu: from the file's
// voltages and from a flat start the first Jacobian has no zero pivot.
TEST_F(AnaredeReal, GeradorAtrasDeReatanciaRigida)
{
  CASO c(arquivo("rigido.pwf", dbar(1, 2, "1000", "  0.", " 50.", "-100.", " 100.") + dbar(2, 0, "1000", "  0.", "", "", "", " 50."),
                 dlin(1, 2, "", " .01")));
  for (int partida : PARTIDAS) {
    ASSERT_EQ(c.resolve(0x200 | 0x40 | 0x10, partida), LFLOWgen::CONVERGIU) << partida;
    EXPECT_NEAR(std::abs(c.V(2) - alimentada(1.0, 1e-4, complex(0.5, 0.0))), 0.0, 1e-7) << partida;
  }
}

// In 9barrascc.pwf the step-up transformers of buses 1 and 3 shift by -16.1 degrees: each to bus
// lags its generator bus by the shift (less the small drop across 0.06 % reactance).
TEST_F(AnaredeReal, DefasadoresDe9barrascc)
{
  const std::string f = std::string(VZ_DATA_DIR) + "/pwf/9barrascc.pwf";
  if (!std::filesystem::exists(f))
    GTEST_SKIP() << "sem o arquivo " << f;
  CASO c(f);
  ASSERT_EQ(c.resolve(SEMCONTROLES, 8), LFLOWgen::CONVERGIU);
  for (auto [de, para] : {std::pair{1, 4}, std::pair{3, 9}})
    EXPECT_NEAR(std::arg(c.V(para) / c.V(de)) / GRAU, -16.1, 0.1) << de << "-" << para;
}

// IEEE118.PWF with reactive limits converges from any start; every voltage-controlled unit either
// holds its set point within its limits or sits on the limit that its voltage error pushes it to.
TEST_F(AnaredeReal, LimitesReativosNoIeee118)
{
  const std::string f = std::string(VZ_DATA_DIR) + "/pwf/IEEE118.PWF";
  if (!std::filesystem::exists(f))
    GTEST_SKIP() << "sem o arquivo " << f;
  for (int partida : PARTIDAS) {
    SCOPED_TRACE(partida);
    CASO c(f);
    int it = 0;
    ASSERT_EQ(c.resolve(0x200 | 0x40 | 0x10, partida, &it), LFLOWgen::CONVERGIU);
    EXPECT_LE(it, 10);
    int nolimite = 0;
    for (ANAREDE::DBAR *b : c.a.dbar) {
      if (b->tipo != 1)
        continue;
      BARMTO *s = c.see.area()->buscabarmtoid(b->numero);
      for (int j = 1; j <= s->barra()->maxshunt(); ++j)
        if (MODEL *g = s->barra()->shunt(j)->model(); g && g->var("Q") && g->valor("Qmx") > g->valor("Qmn")) {
          const double Q = g->valor("Q"), v = std::abs(c.V(b->numero)), vref = g->valor("Vref");
          EXPECT_GE(Q, g->valor("Qmn") - 1e-9) << b->numero;
          EXPECT_LE(Q, g->valor("Qmx") + 1e-9) << b->numero;
          if (Q >= g->valor("Qmx") - 1e-9) {
            EXPECT_LE(v, vref + 1e-6) << b->numero;
            ++nolimite;
          } else if (Q <= g->valor("Qmn") + 1e-9) {
            EXPECT_GE(v, vref - 1e-6) << b->numero;
            ++nolimite;
          } else {
            EXPECT_NEAR(v, vref, 1e-6) << b->numero;
          }
        }
    }
    EXPECT_GT(nolimite, 0);
  }
}

// The cards a real case carries beside its buses and circuits: a controlled series capacitor
// (the only path to bus 3), a bank whose initial value is blank, individual loads, a bus out of
// service and a card the reader does not know.
TEST_F(AnaredeReal, CartoesAlemDeBarrasECircuitos)
{
  std::string t = "TITU\ncartoes\nDBAR\n" + dbar(1, 2, "1000", "  0.") + dbar(2, 0, "1000", "  0.") +
                  dbar(3, 0, "1000", "  0.");
  std::string b4 = dbar(4, 0, "1000", "  0.", "", "", "", " 10.");
  b4[6] = 'D';
  t += b4 + "99999\nDLIN\n" + dlin(1, 2, "", " 10.") + dlin(3, 4, "", " 10.") + "99999\n";
  t += "DCSC\n" + cols({{1, "    2"}, {10, "    3"}, {15, " 1"}, {26, "  -4."}, {32, "  -6."}, {38, "  -5."}, {44, "P"}}) +
       "\n99999\n";
  t += "DBSH\n" + cols({{1, "    3"}, {18, "F"}}) + "\n" + cols({{1, "10"}, {11, "3"}, {15, "1"}, {17, "  20."}, {24, "S"}}) +
       "\nFBAN\n99999\n";
  t += "DCAI\n" + cols({{1, "    3"}, {10, " 1"}, {15, "  2"}, {19, "  2"}, {23, "  10."}, {29, "   5."}}) + "\n" +
       cols({{1, "    3"}, {10, " 2"}, {15, "  1"}, {23, "  30."}, {35, " 50"}, {39, " 50"}}) + "\n" +
       cols({{1, "    3"}, {10, " 3"}, {13, "D"}, {15, "  1"}, {23, "  99."}}) + "\n99999\n";
  t += "DXYZ\n1 2 3\nDXYZ\nFIM\n";
  ANAREDE a;
  SEE see("caso");
  const std::vector<LINHALOG> log = converte(a, see, "cartoes.pwf", t);
  auto tem = [&](const LINHALOG &l) { return std::find(log.begin(), log.end(), l) != log.end(); };
  EXPECT_TRUE(tem({2, "DXYZ: Codigo nao reconhecido pelo importador", "IGNORADO"}));
  EXPECT_TRUE(tem({3, "DCAI: Dados de Carga Individualizada", "PROCESSADO"}));
  EXPECT_TRUE(tem({1, "+ Capacitores Serie Contr. : ", "TOTALIZDR"}));
  EXPECT_TRUE(tem({2, "+ Cargas individualizadas  : ", "TOTALIZDR"}));
  EXPECT_TRUE(tem({1, "+ Barras desligadas        : ", "TOTALIZDR"}));
  EXPECT_TRUE(tem({0, "CSC2-3(1): controle 'P' fixo na reatancia inicial", "PROCESSADO PARCIALMENTE"}));

  see.montatopologia(0);
  see.ativadata("LFLOW");
  auto dev = [&](int barra, const char *nome) {
    return dynamic_cast<SUBEST *>(see.area()->buscabarmtoid(barra)->container())->buscadevice(nome);
  };
  DEVICE *csc = dev(2, "CSC2-3(1)");
  ASSERT_TRUE(csc && csc->model());
  EXPECT_DOUBLE_EQ(csc->model()->valor("X"), -0.05);
  DEVICE *cp = dev(3, "CPi_3");
  ASSERT_TRUE(cp && cp->model());
  EXPECT_DOUBLE_EQ(cp->model()->valor("Q"), 0.2);
  // Bus 4 keeps its section and loses its load; its circuit is opened at both ends.
  EXPECT_FALSE(dev(4, "CR4"));
  EXPECT_TRUE(dev(3, "DJ3-4") && dev(4, "DJ4-3"));

  LFLOWgen lf(&see, 2);
  ASSERT_EQ(lf.verificamodelos(), 1);
  lf.setparam(1, 1e-9);
  lf.setoption(SEMCONTROLES);
  ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  // Bus 3 hangs on the series capacitor; its loads: 2 x (10 + j5) at constant power and 30 MW
  // half constant current, half constant impedance; the bank's 20 Mvar at its voltage squared.
  BARRA *b3 = see.area()->buscabarmtoid(3)->barra();
  const complex V3 = b3->state()->tensaopos(1000);
  const double v = std::abs(V3);
  const complex S3(0.2 + 0.3 * (0.5 * v + 0.5 * v * v), 0.1 - 0.2 * v * v);
  const complex V2 = see.area()->buscabarmtoid(2)->barra()->state()->tensaopos(1000);
  EXPECT_NEAR(std::abs((V2 - V3) / complex(0.0, -0.05) - std::conj(S3 / V3)), 0.0, 1e-7);
  EXPECT_FALSE(see.area()->buscabarmtoid(4)->barra()->ilha() && see.area()->buscabarmtoid(4)->barra()->ilha() ==
                                                                    b3->ilha());
}

// A bolted fault at the far side of a shifter: bus 1 (the machine behind its admittance yg) keeps
// Y11 V1 + Y12 V2 = Ig, so V1 after the fault is V1 + (Y12 / Y11) V2 before it, with the complex
// ratio in Y12 = -y e^(j phs) / t and Y11 = y / t^2 + yg; in positive sequence and in phases.
TEST_F(AnaredeReal, CurtoAoLadoDeDefasador)
{
  for (int fases : {1, 3}) {
  SCOPED_TRACE(fases);
  CASO c(arquivo("curto.pwf", dbar(1, 2, "1000", "  0.", " 50.") + dbar(2, 0, "1000", "  0.", "", "", "", " 50.", " 10."),
                 dlin(1, 2, "", " 10.", "1050", " 30.")),
         1, fases);
  ASSERT_EQ(c.resolve(SEMCONTROLES, 0), LFLOWgen::CONVERGIU);
  const complex V1 = c.V(1), V2 = c.V(2);
  c.see.ativadata("DYNAMIC");
  SHORTCKT sc(&c.see, 2);
  ASSERT_TRUE(sc.preparado());
  BARRA *b1 = c.see.area()->buscabarmtoid(1)->barra(), *b2 = c.see.area()->buscabarmtoid(2)->barra();
  auto shunts = [](BARRA *b) {
    complex y = 0.0;
    for (int j = 1; j <= b->maxshunt(); ++j)
      y += complex(b->shunt(j)->state()->admtpos());
    return y;
  };
  const complex yg = shunts(b1), yl = shunts(b2);
  ASSERT_GT(std::abs(yg), 1.0);
  ASSERT_EQ(sc.aplica(b2, 0.0, 0.0, 0.0, 0.0, 1), 1);
  const complex y = 1.0 / complex(0.0, 0.1);
  const double t = 1.05, phs = -30.0 * GRAU;
  const complex Y11 = y / (t * t) + yg, Y12 = -y * std::polar(1.0, phs) / t;
  const complex esperado = V1 + Y12 / Y11 * V2;
  EXPECT_NEAR(std::abs(c.V(1) - esperado), 0.0, 1e-7);
  EXPECT_NEAR(std::abs(c.V(2)), 0.0, 1e-7);
  // The fault current is V2 over the Thevenin impedance (the load of bus 2 beside it), which the
  // shift leaves alone: Y21 Y12 = y^2 / t^2.
  EXPECT_NEAR(std::abs(sc.corrente1(1000)), std::abs(V2 * (y + yl - y * y / (t * t) / Y11)), 1e-6);
  }
}

// A two-terminal DC link of 100 MW at 500 kV over 10 ohm: the rectifier's bus draws 100 MW and the
// inverter's bus receives 100 - 0.2^2 x 10 = 99.6 MW, each converter consuming P tan(phi) with
// cos(phi) = cos(angle) - Xc Id / 2. A link without converters is logged and left out.
TEST_F(AnaredeReal, EloCCComoPotenciasFixas)
{
  std::string t = "TITU\nelo\nDBAR\n" + dbar(1, 2, "1000", "  0.") + dbar(2, 0, "1000", "  0.", "", "", "", "100.") +
                  "99999\nDLIN\n" + dlin(1, 2, "", " 10.") + "99999\n";
  t += "DELO\n" + cols({{1, "   1"}, {8, " 500."}, {14, "1000."}, {41, "N"}, {43, "L"}}) + "\n" +
       cols({{1, "   2"}, {8, " 500."}, {43, "L"}}) + "\n99999\n";
  t += "DCBA\n" + cols({{1, "  10"}, {8, "0"}, {10, "NEUTRO"}, {24, "   0."}, {72, "   1"}}) + "\n" +
       cols({{1, "  11"}, {8, "1"}, {10, "RET"}, {24, " 500."}, {72, "   1"}}) + "\n" +
       cols({{1, "  12"}, {8, "0"}, {10, "INV"}, {24, " 495."}, {72, "   1"}}) + "\n99999\n";
  t += "DCLI\n" + cols({{1, "  11"}, {9, "  12"}, {13, " 1"}, {18, "   10."}}) + "\n99999\n";
  t += "DCNV\n" + cols({{1, "   1"}, {8, "    1"}, {14, "  11"}, {19, "  10"}, {24, "R"}, {26, "2"}, {28, "1000."}, {34, "  10."}}) +
       "\n" + cols({{1, "   2"}, {8, "    2"}, {14, "  12"}, {19, "  10"}, {24, "I"}, {26, "2"}, {28, "1000."}, {34, "  10."}}) +
       "\n99999\n";
  t += "DCCV\n" + cols({{1, "   1"}, {10, "P"}, {12, " 100."}, {30, "  15."}}) + "\n" +
       cols({{1, "   2"}, {10, "C"}, {12, " 100."}, {30, "  18."}}) + "\n99999\nFIM\n";
  ANAREDE a;
  SEE see("caso");
  const std::vector<LINHALOG> log = converte(a, see, "elo.pwf", t);
  auto tem = [&](const std::string &inicio, const char *status) {
    return std::any_of(log.begin(), log.end(),
                       [&](const LINHALOG &l) { return l.texto.rfind(inicio, 0) == 0 && l.status == status; });
  };
  EXPECT_TRUE(tem("Elo CC 1: 100.0 MW da barra 1 a barra 2 (perdas 0.40 MW)", "PROCESSADO PARCIALMENTE"));
  EXPECT_TRUE(tem("Elo CC 2 nao convertido: sem retificador e inversor", "IGNORADO"));

  see.ativadata("LFLOW");
  auto modelo = [&](int barra, const char *nome) -> MODEL * {
    DEVICE *d = dynamic_cast<SUBEST *>(see.area()->buscabarmtoid(barra)->container())->buscadevice(nome);
    return d ? d->model() : nullptr;
  };
  MODEL *r = modelo(1, "ELO1_RET1"), *i = modelo(2, "ELO1_INV2");
  ASSERT_TRUE(r && i);
  auto q = [](double p, double angulo) {
    const double fp = std::cos(angulo * GRAU) - 0.1 * 0.2 / 2.0;
    return p * std::sqrt(1.0 - fp * fp) / fp;
  };
  EXPECT_DOUBLE_EQ(r->valor("P"), 1.0);
  EXPECT_NEAR(r->valor("Q"), q(1.0, 15.0), 1e-12);
  EXPECT_NEAR(i->valor("P"), -0.996, 1e-12);
  EXPECT_NEAR(i->valor("Q"), q(0.996, 18.0), 1e-12);
}

// The shared files whose records hold a solution, solved with the controls their DOPC cards ask
// for (reactive limits, remote voltage control, tap control) from their own voltages: the stored
// voltages within 0.005 pu (the tap changers hold their buses within their dead band) and angles
// within 0.5 degree.
TEST_F(AnaredeReal, ArquivosComOsControlesDoDopc)
{
  for (const char *nome : {"pwfjl-9bus.pwf", "d_16barras_Med.pwf", "d_33barras.pwf"}) {
    SCOPED_TRACE(nome);
    const std::string f = std::string(VZ_DATA_DIR) + "/pwf/" + nome;
    if (!std::filesystem::exists(f))
      GTEST_SKIP() << "sem o arquivo " << f;
    CASO c(f);
    const int opcoes = (c.a.qlim ? 0x200 : 0x100) | (c.a.ctap ? 0x80 : 0x40) | (c.a.crem ? 0x20 : 0x10);
    EXPECT_EQ(c.a.qlim, 1);
    int it = 0;
    ASSERT_EQ(c.resolve(opcoes, 0, &it), LFLOWgen::CONVERGIU);
    EXPECT_LE(it, 10);
    for (auto &[n, s] : armazenada(c.a)) {
      EXPECT_NEAR(std::abs(c.V(n)), s.v, 0.005) << n;
      EXPECT_NEAR(std::arg(c.V(n)) / GRAU, s.a, 0.5) << n;
    }
  }
}
