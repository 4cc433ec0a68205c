// Converting ANAREDE records into a network case: the containers, devices, names, stored models
// and log of each pass, remote controls, out-of-service circuits and their shunts, load
// characteristics, and the public sample files solved by the per-island load flow against their
// stored solutions.
#include "io/import/anarede.h"
#include "io/import/anaredeconv.h"

#include "anaredeapoio.h"
#include "apps/lflow.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace {

const double GRAU = 0.017453292519943295;

void calado(int, const char *, void *, const char *) {}

class Biblioteca : public ::testing::Environment {
public:
  void SetUp() override
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  void TearDown() override { closelibmodels(); }
};
const auto *const biblioteca = ::testing::AddGlobalTestEnvironment(new Biblioteca);

std::string dados(const std::string &nome)
{
  return std::string(VZ_DATA_DIR) + "/pwf/" + nome;
}

struct BARRAREF {
  double v, a; // pu, degrees
};

// The solution stored in the file's DBAR records.
std::map<int, BARRAREF> armazenada(ANAREDE &a)
{
  std::map<int, BARRAREF> r;
  for (ANAREDE::DBAR *b : a.dbar)
    r[b->numero] = {b->tensao, b->angulo / GRAU};
  return r;
}

std::map<int, BARRAREF> referencia(const std::string &csv)
{
  std::map<int, BARRAREF> r;
  std::ifstream f(csv);
  std::string linha;
  std::getline(f, linha);
  while (std::getline(f, linha)) {
    std::stringstream s(linha);
    std::string n, v, a;
    std::getline(s, n, ',');
    std::getline(s, v, ',');
    std::getline(s, a, ',');
    r[std::stoi(n)] = {std::stod(v), std::stod(a)};
  }
  return r;
}

// Per-island load flow of a network whose models are active; the largest mismatch left.
double resolve(SEE &see)
{
  double pior = 0.0;
  for (int i = 1; i <= see.maxilha(); ++i) {
    LFLOWstd lf(see.ilha(i), 2);
    if (lf.maxbarra() == 0)
      continue;
    lf.fluxodc();
    // The per-island flow leaves the models alone: voltage-dependent injections are brought to
    // the voltages between rounds.
    for (int k = 0; k < 30; ++k) {
      lf.desacoplado(20, 3);
      for (int j = 1; j <= lf.maxbarra(); ++j)
        for (int m = 1; m <= lf.barra(j)->maxshunt(); ++m)
          if (MODEL *md = lf.barra(j)->shunt(m)->model())
            md->atualiza(0, 0);
    }
    lf.desacoplado(20, 3);
    lf.atualizageradores();
    const double r = lf.residuomax();
    pior = std::isfinite(r) && !std::isnan(r) ? std::max(pior, r) : INFINITY;
    for (int j = 1; j <= lf.maxbarra(); ++j)
      if (!std::isfinite(std::abs(complex(lf.barra(j)->state()->tensaopos(1000)))))
        pior = INFINITY;
  }
  return pior;
}

} // namespace

// What each sample file's solution is compared with: its stored DBAR values, the independent
// reference solution, or neither.
struct CASOPWF {
  const char *arquivo;
  bool converge;         // the per-island flow reaches a solution
  bool armazenada;       // the DBAR records hold a converged solution of the data
  const char *referencia; // csv of pwf/reference, or null
};

// 9barras1.pwf is a reader test: its shunt banks (36 pu of capacitors at buses 2 and 6, switched
// by voltage control in the program that wrote it) and its compensators at their stored outputs
// leave its data without a solution near its DBAR values, and the per-island flow, which runs
// no control, diverges; the file is imported, built and activated only.
// pwfjl-3bus.pwf: its DBAR values are no solution (bus 3, a load bus, sits above both sources);
// its one free bus is checked against the closed form below. 9barrascc.pwf: two of its buses are
// joined by a DC link, which the conversion does not build, so its AC flows differ from the file's.
const CASOPWF CASOS[] = {
    {"9barras1.pwf", false, false, nullptr},
    {"pwfjl-9bus.pwf", true, true, "pwfjl-9bus.csv"},
    {"d_16barras_Med.pwf", true, true, "d_16barras_Med.csv"},
    {"d_33barras.pwf", true, true, "d_33barras.csv"},
    {"IEEE118.PWF", true, false, "IEEE118.csv"},
    {"pwfjl-3bus.pwf", true, false, nullptr},
    {"9barrascc.pwf", true, false, nullptr},
};

class AnaredeArquivos : public ::testing::TestWithParam<std::tuple<CASOPWF, int>> {
protected:
  decltype(notificamsg) antes_ = nullptr;
  void SetUp() override
  {
    antes_ = notificamsg;
    notificamsg = calado;
  }
  void TearDown() override { notificamsg = antes_; }
};

complex tensaobarra(SEE &see, int n)
{
  BARMTO *s = see.area()->buscabarmtoid(n);
  EXPECT_TRUE(s && s->barra()) << n;
  return s && s->barra() ? complex(s->barra()->state()->tensaopos(1000)) : complex(0.0);
}

void compara(SEE &see, const std::map<int, BARRAREF> &ref, double tolv, double tola, const char *origem)
{
  for (auto &[n, r] : ref) {
    complex V = tensaobarra(see, n);
    EXPECT_NEAR(std::abs(V), r.v, tolv) << origem << " bus " << n;
    EXPECT_NEAR(std::arg(V) / GRAU, r.a, tola) << origem << " bus " << n;
  }
}

TEST_P(AnaredeArquivos, ImportaResolveECompara)
{
  const auto &[caso, rep] = GetParam();
  const std::string arquivo = dados(caso.arquivo);
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem o arquivo " << arquivo;
  ANAREDE a;
  ASSERT_GT(importa(a, arquivo), 0);
  const std::map<int, BARRAREF> ref = armazenada(a);
  SEE see("caso");
  a.converte(&see, rep, 0);
  see.montatopologia(0);
  ASSERT_EQ(see.topologia(), 1);
  see.ativadata("LFLOW");
  for (auto &[n, r] : ref)
    EXPECT_TRUE(tensaobarra(see, n) != complex(0.0));
  if (!caso.converge)
    return;
  EXPECT_LT(resolve(see), 1e-9);
  if (caso.armazenada)
    compara(see, ref, 0.005, 0.5, "armazenada");
  if (caso.referencia)
    compara(see, referencia(std::string(VZ_DATA_DIR) + "/pwf/reference/" + caso.referencia), 1e-4, 0.01, "referencia");
  if (std::string(caso.arquivo) == "pwfjl-3bus.pwf") {
    // Buses 1 and 2 hold their voltages; bus 3 draws its load through two equal lines.
    const complex y = 1.0 / complex(0.181, 0.174), S(0.3039, 0.05329);
    complex V3 = 1.0;
    for (int k = 0; k < 200; ++k)
      V3 = (-std::conj(S / V3) + y * 1.029 + y * 1.03) / (2.0 * y);
    EXPECT_NEAR(std::abs(tensaobarra(see, 3) - V3), 0.0, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Amostras, AnaredeArquivos, ::testing::Combine(::testing::ValuesIn(CASOS), ::testing::Values(1, 3)),
                         [](const auto &info) {
                           std::string n = std::get<0>(info.param).arquivo;
                           for (char &c : n)
                             if (!std::isalnum((unsigned char)c))
                               c = '_';
                           return n + "_rep" + std::to_string(std::get<1>(info.param));
                         });
