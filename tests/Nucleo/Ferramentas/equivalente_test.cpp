// The construction of the network equivalent: the injections for each kind of boundary branch,
// what is deleted and kept, the log, and the load flow of the equivalent from its stored state.
#include "redeequivalente.h"

#include "Nucleo/Ferramentas/Equivalente.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/state/state.h"
#include "utils/global.h"

#include <QFile>
#include <QPushButton>

#include <cmath>

using namespace arvoreeq;

namespace {

constexpr int Pu = 1000;

class ConstrucaoEquivalente : public casoteste::ComBiblioteca
{
protected:
  // The test main keeps the user's data folder in the test's own.
  static QString Log()
  {
    QFile f(ArquivoLogEquivalente());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The parameter of the device's stored model for the set; NaN without it.
  static double Parametro(DEVICE *d, const char *tag, const char *parm)
  {
    std::unique_ptr<MODEL> m(d->data()->model(tag));
    return m ? m->valor(parm) : NAN;
  }
  static std::string IdModelo(DEVICE *d, const char *tag)
  {
    std::unique_ptr<MODEL> m(d->data()->model(tag));
    return m ? m->name() : "";
  }
};

const void *C(CONTAINER *c)
{
  return c;
}

SHUNT *Injecao(SUBEST *s, const char *linha)
{
  return dynamic_cast<SHUNT *>(s ? s->buscadevice((std::string("INJ EQV ") + linha).c_str()) : nullptr);
}

} // namespace

TEST_F(ConstrucaoEquivalente, SemBarraInternaTudoEApagado)
{
  RedeEquivalente r;
  TwEQUIVALENTE j;
  ASSERT_TRUE(j.Verifica());
  SEE *eq = j.sistemaEquivalente.get();
  ASSERT_TRUE(eq);
  EXPECT_EQ(eq->area()->maxarea(), 0);
  EXPECT_EQ(eq->area()->maxsubest(), 0);
  EXPECT_EQ(eq->area()->maxlt(), 0);
  EXPECT_EQ(eq->maxempresa(), 0);
  EXPECT_EQ(AplicativoAtivo, "LFLOW");

  // The log is in the user's data folder, not the current one.
  EXPECT_TRUE(ArquivoLogEquivalente().startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
  const QString log = Log();
  for (const char *linha : {"Processando Barra Externa [1 -- B1]\r\n", "  Deletado Shunt [G1]\r\n",
                            "  Deletado Logico [D1]\r\n", "  Deletado Serie [L14A]\r\n",
                            "  Deletado Barramento [B1]\r\n", "Deletada S/E [SE1]\r\n"})
    EXPECT_TRUE(log.contains(linha)) << linha;
  EXPECT_FALSE(log.contains("Interna"));
}

TEST_F(ConstrucaoEquivalente, RetemAParteInternaEOFluxoConvergeNoInicio)
{
  RedeEquivalente r;
  TwEQUIVALENTE j;
  BARRA *b1 = r.barra(r.se1, 1), *b2 = r.barra(r.se2, 2);
  Seleciona(j.arvoreExterna, {C(r.se1), b2});
  j.btnToIntClick();
  ASSERT_EQ(j.numInjEquiv, 3);
  ASSERT_TRUE(j.Verifica());
  SEE *eq = j.sistemaEquivalente.get();
  ASSERT_TRUE(eq);

  // Kept: both areas of Norte, SE1 whole, the bus 2 of SE2 and the line between them.
  AREA *raiz = eq->area();
  EXPECT_EQ(raiz->buscaarea("Sul"), nullptr);
  EXPECT_EQ(raiz->buscasubest("SE4"), nullptr);
  EXPECT_EQ(raiz->buscasubest("SE5"), nullptr);
  EXPECT_EQ(raiz->maxlt(), 0);
  SUBEST *se1 = raiz->buscasubest("SE1"), *se2 = raiz->buscasubest("SE2");
  ASSERT_TRUE(se1 && se2);
  EXPECT_TRUE(raiz->buscaltnome("L12"));
  for (const char *d : {"G1", "C11", "D1", "C2"})
    EXPECT_TRUE(se1->buscadevice(d) || se2->buscadevice(d)) << d;
  for (const char *d : {"G3", "T23"})
    EXPECT_FALSE(se2->buscadevice(d)) << d;
  EXPECT_TRUE(se2->buscabarmto(2));
  EXPECT_FALSE(se2->buscabarmto(3));
  // CiaB keeps the injections of its lines; C4 and SE5 went.
  EMPRESA *ciaB = eq->buscaempresa("CiaB");
  ASSERT_TRUE(ciaB);
  EXPECT_EQ(ciaB->maxdevice(), 2);
  EXPECT_EQ(ciaB->maxcontainer(), 0);
  ASSERT_TRUE(eq->buscaempresa("CiaA"));

  // Each parallel line gives its own injection at bus 1 with the power of that line; the
  // transformer its own at bus 2. Power leaving the bus: constant impedance; entering: a machine.
  struct Caso
  {
    SERIE *ramo;
    SUBEST *subest;
    int no, terminal;
    const char *dinamico;
  };
  for (const Caso &c : {Caso{r.l14a, se1, 1, 1, "GERADOR#Mdl:Zcte"}, Caso{r.l14b, se1, 1, 1, "GERADOR#Mdl:Zcte"},
                        Caso{r.t23, se2, 2, 1, "GERADOR#GRP"}}) {
    SCOPED_TRACE(c.ramo->name());
    SHUNT *inj = Injecao(c.subest, c.ramo->name());
    ASSERT_TRUE(inj);
    EXPECT_EQ(inj->no()->id(), c.no);
    const complex S = c.ramo->state()->potenciatotal(c.terminal, Pu);
    EXPECT_NEAR(Parametro(inj, "LFLOW", "P"), -S.real(), 1e-12);
    EXPECT_NEAR(Parametro(inj, "LFLOW", "Q"), -S.imag(), 1e-12);
    EXPECT_EQ(IdModelo(inj, "LFLOW"), "GERADOR#Mdl:PQ");
    EXPECT_EQ(IdModelo(inj, "DYNAMIC"), c.dinamico);
    EXPECT_NEAR(inj->snom(), 1.1 * std::abs(S) * MVAbase, 1e-9);
    EXPECT_DOUBLE_EQ(inj->vnom(), 138.0);
  }
  EXPECT_EQ(Injecao(se1, "L14A")->owner(), ciaB);
  EXPECT_EQ(Injecao(se2, "T23")->owner(), nullptr);
  EXPECT_GT(std::abs(complex(r.l14a->state()->potenciatotal(1, Pu)) - complex(r.l14b->state()->potenciatotal(1, Pu))), 0.01);

  // From its stored state (no start strategy), with the reference G1 inside, the equivalent is
  // already solved.
  LFLOWgen lf(eq, 2);
  lf.setparam(1, 1e-8);
  lf.setparam(2, 30);
  lf.setoption(0x100 | 0x40 | 0x10);
  ASSERT_EQ(lf.resolve(), LFLOWgen::CONVERGIU);
  EXPECT_EQ(lf.iteracao(), 0);
  for (auto [original, copia] : {std::pair{b1, se1->buscano(1)->barra()}, std::pair{b2, se2->buscano(2)->barra()}}) {
    ASSERT_TRUE(copia);
    EXPECT_LT(std::abs(complex(copia->state()->tensao(1)) - complex(original->state()->tensao(1))), 1e-6)
        << original->name();
  }

  const QString log = Log();
  // Bus 2 came first: the tree lists Vale before SE1.
  EXPECT_TRUE(log.startsWith("Processando Barra Interna [2 -- B2]\r\n  Construido equivalente shunt [T23] ("));
  EXPECT_TRUE(log.contains("  Construido equivalente shunt [L14A] ("));
}

TEST_F(ConstrucaoEquivalente, InjecaoPelaPotenciaDeCadaRamo)
{
  RedeManual r;
  TwEQUIVALENTE j;
  Seleciona(j.arvoreExterna, {C(r.sa)});
  j.btnToIntClick();
  ASSERT_EQ(j.numInjEquiv, 4);
  DivisaoRede d{j.barrasInternas.Lista(), j.barrasExternas.Lista(),
                [&j](const BARRA *b) { return j.barrasExternas.Contem(b); }};
  QStringList log;
  std::unique_ptr<SEE> eq = ConstroiEquivalente(j.copiaCaso.first_child(), SistemaAtual, d, 4, log);
  SUBEST *sa = eq->area()->buscasubest("SA");
  ASSERT_TRUE(sa);
  EXPECT_EQ(eq->area()->buscasubest("SB"), nullptr);

  struct Caso
  {
    const char *ramo;
    int no, fases;
    complex S;  // what the branch draws from the bus
    const char *estatico, *dinamico;
  };
  const complex S13 = (complex(0.3, 0.1) + complex(0.2, 0.05) + complex(0.25, -0.02)) / 3.0;
  const Caso casos[] = {
      {"L13", 1, 3, S13, "GERADOR3ph#Mdl:PQ+", "GERADOR3ph#Mdl:Zcte"},
      {"L24", 2, 1, complex(0.5, 0.1), "GERADOR#Mdl:PQ", "GERADOR#Mdl:Zcte"},
      {"L42", 2, 1, complex(-0.3, -0.05), "GERADOR#Mdl:PQ", "GERADOR#GRP"},
      {"LZ", 2, 1, complex(0.0), "GERADOR#Mdl:PQ", "GERADOR#Mdl:Zcte"},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.ramo);
    SHUNT *inj = Injecao(sa, c.ramo);
    ASSERT_TRUE(inj);
    EXPECT_EQ(inj->no()->id(), c.no);
    EXPECT_EQ(inj->model3ph(), c.fases);
    EXPECT_NEAR(complex(inj->state()->potenciatotal(Pu)).real(), c.S.real(), 1e-12);
    EXPECT_NEAR(complex(inj->state()->potenciatotal(Pu)).imag(), c.S.imag(), 1e-12);
    const double snom = std::abs(c.S) == 0.0 ? 100.0 : 1.1 * std::abs(c.S) * MVAbase;
    EXPECT_NEAR(inj->snom(), snom, 1e-9);
    EXPECT_EQ(IdModelo(inj, "LFLOW"), c.estatico);
    EXPECT_NEAR(Parametro(inj, "LFLOW", "P"), -c.S.real(), 1e-12);
    EXPECT_NEAR(Parametro(inj, "LFLOW", "Q"), -c.S.imag(), 1e-12);
    if (c.fases == 3) {
      EXPECT_NEAR(Parametro(inj, "LFLOW", "Sbase"), snom, 1e-9);
    }
    EXPECT_EQ(IdModelo(inj, "DYNAMIC"), c.dinamico);
    if (std::string(c.dinamico) == "GERADOR#GRP") {
      std::unique_ptr<MODEL> grupo(inj->data()->model("DYNAMIC"));
      ASSERT_TRUE(grupo);
      EXPECT_NEAR(grupo->valor("Sbase"), snom, 1e-9);
    }
  }
  // A three-phase branch: the injection draws each of its phase powers.
  SHUNT *l13 = Injecao(sa, "L13");
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(complex(l13->state()->potencia(k)), complex(r.l13->state()->potencia(1, k))) << k;
  EXPECT_DOUBLE_EQ(l13->vnom(), 13.8);
  EXPECT_EQ(Injecao(sa, "L24")->owner(), eq->buscaempresa("CiaL"));
  EXPECT_TRUE(log.contains("  Construido equivalente shunt [L42] (-30.00, -5.00) MVA"));
}
