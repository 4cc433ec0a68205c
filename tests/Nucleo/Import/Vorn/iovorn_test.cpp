// Totals of a VORN segment's conductor stretches: library lookups, the typical zero-sequence
// values of a missing conductor, susceptance units, and the window that defines a missing one.
#include "Nucleo/Import/Vorn/iovorn.h"
#include "io/ioxml/iocondt.h"
#include "janelas_fix.h"
#include "see/nvdistr.h"

#include <QPushButton>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace vornteste;

namespace {

const char LIBRARY[] = R"(<LIBCABLES version="1">
  <GRUPO id="KAVEL">
    <CBL name="K1" type="A" secc="50" r="0.6" x="0.4" ro="1.1" xo="1.5" imax="200"/>
  </GRUPO>
  <GRUPO id="OUTRO">
    <CBL name="O1" type="S" secc="95" r="0.6" x="0.4" ro="0.9" xo="1.2" imax="250"/>
  </GRUPO>
</LIBCABLES>)";

// A segment of stretches owned by the fixture; the library loaded fresh.
struct Segmento {
  SEGM s;
  std::vector<std::unique_ptr<TRNK>> trechos;
  std::vector<std::string> log;
  Segmento()
  {
    s.nome = "S1";
    libcables.load_string(LIBRARY);
    BufferVorn.limpa();
    BufferVorn.notifica = [this](int, const std::string &t, const std::string &) {
      log.push_back(t);
    };
  }
  ~Segmento()
  {
    BufferVorn.notifica = nullptr;
    BufferVorn.limpa();
    closelibcables();
  }
  TRNK *trecho(double com, double res, double rea, double intensidade, double cap = 0)
  {
    trechos.push_back(std::make_unique<TRNK>());
    TRNK *t = trechos.back().get();
    t->com = com;
    t->res = res;
    t->rea = rea;
    t->intensidade = intensidade;
    t->cap = cap;
    s.troncos.add(t);
    return t;
  }
};

int Kavel()
{
  int n = 0;
  for (pugi::xml_node e : libcables.document_element().first_child().children())
    n += e.type() == pugi::node_element;
  return n;
}

} // namespace

TEST(TotalizaSegmento, ValoresDeclaradosTipicosESusceptancia)
{
  Segmento g;
  g.trecho(500, 0.4, 0.3, 100);
  g.trecho(1000, 0.1, 0.1, 150, 10);
  TotaisSegmento t = totalizasegmento(&g.s, 60, false);
  EXPECT_DOUBLE_EQ(t.L, 1500);
  EXPECT_NEAR(t.R1, 0.2 + 0.1, 1e-12);
  EXPECT_NEAR(t.R0, 0.4 + 0.2, 1e-12);
  EXPECT_NEAR(t.X1, 0.15 + 0.1, 1e-12);
  EXPECT_NEAR(t.X0, 0.525 + 0.35, 1e-12);
  EXPECT_NEAR(t.B1, 3.7699e-6, 1e-10); // 10 nF/km over 1 km at 60 Hz
  EXPECT_NEAR(t.B0, 3.7699e-6, 1e-10);
  EXPECT_DOUBLE_EQ(t.Imax, 150);
  EXPECT_EQ(g.log.size(), 2u);
  EXPECT_EQ(BufferVorn.troncosdesconhecidos.n, 2);

  SEGM vazio;
  TotaisSegmento z = totalizasegmento(&vazio, 60, false);
  EXPECT_EQ(z.L + z.R1 + z.X0 + z.B1 + z.Imax, 0.0);
}

TEST(TotalizaSegmento, BuscaNaBibliotecaPorGrupo)
{
  Segmento g;
  g.trecho(1000, 0.6, 0.4, 200);       // KAVEL, every value matching
  g.trecho(1000, 0.60004, 0.4, 999);   // KAVEL's ampacity differs: the other group's
  TotaisSegmento t = totalizasegmento(&g.s, 60, true);
  EXPECT_NEAR(t.R0, 1.1 + 0.9, 1e-9);
  EXPECT_NEAR(t.X0, 1.5 + 1.2, 1e-9);
  EXPECT_DOUBLE_EQ(t.Imax, 250);
  ASSERT_EQ(g.log.size(), 1u);
  EXPECT_EQ(g.log[0], " . CONDUTOR IDENTIFICADO EM OUTRA BASE DE DADOS PARA O SEGMENTO S1 - "
                      "ASSUMINDO DADOS DECLARADOS P/ SEQ. +, E TÍPICOS P/ SEQ. 0");
  EXPECT_EQ(BufferVorn.troncosdesconhecidos.n, 0);
}

TEST(TotalizaSegmento, CondutorAusenteAbreSuaJanelaUmaVez)
{
  Segmento g;
  TRNK *a = g.trecho(1000, 0.4, 0.3, 100, 10);
  TRNK *b = g.trecho(500, 0.4, 0.3, 100);
  int janelas = 0;
  Janelas roteiro([&](TwVORNCDTAIR *w) {
    ++janelas;
    Grava(w, "NOVO 1/0");
  });
  const int antes = Kavel();
  TotaisSegmento t = totalizasegmento(&g.s, 60, true);
  EXPECT_EQ(a->novo, 1);
  EXPECT_EQ(b->novo, 0);
  // The same declared conductor in a later import: still listed, so no window.
  TotaisSegmento t2 = totalizasegmento(&g.s, 60, true);
  roteiro.timer.stop();
  EXPECT_EQ(janelas, 1);
  EXPECT_EQ(a->novo, 0);
  ASSERT_EQ(BufferVorn.troncosdesconhecidos.n, 1);
  ASSERT_EQ(Kavel(), antes + 1);
  pugi::xml_node novo = libcables.document_element().first_child().last_child();
  EXPECT_STREQ(novo.attribute("name").as_string(), "NOVO 1/0");
  // The saved susceptance is uS/km; over 1 km it adds that times 10^-6 S.
  const double b1 = novo.attribute("b").as_double();
  EXPECT_GT(b1, 1.0);
  EXPECT_NEAR(t.B1, b1 * 1e-6, 1e-12);
  EXPECT_NEAR(t.R1, novo.attribute("r").as_double() + 0.5 * 0.4, 1e-9);
  // The saved conductor's own values differ from the declared ones: the later import keeps those.
  EXPECT_NEAR(t2.R1, 0.4 + 0.2, 1e-9);
}

TEST(TotalizaSegmento, JanelaFechadaSemGravarNadaAcrescenta)
{
  // Three missing conductors; the second's saved name stays in the record the third one uses.
  Segmento g;
  g.trecho(1000, 0.1, 0.1, 10);
  g.trecho(1000, 0.2, 0.2, 10);
  g.trecho(1000, 0.3, 0.3, 10);
  int janela = 0;
  Janelas roteiro([&](TwVORNCDTAIR *w) {
    if (++janela == 2)
      Grava(w, "SALVO");
    else
      w->findChild<QPushButton *>("btnCancel")->click();
  });
  const int antes = Kavel();
  TotaisSegmento t = totalizasegmento(&g.s, 60, true);
  roteiro.timer.stop();
  EXPECT_EQ(janela, 3);
  EXPECT_EQ(Kavel(), antes + 1);
  EXPECT_STREQ(libcables.document_element().first_child().last_child().attribute("name").as_string(),
               "SALVO");
  // The first and third keep their declared values.
  EXPECT_GT(t.R1, 0.1 + 0.3);
}
