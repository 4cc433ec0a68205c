// State and switch-state elements: busbar voltages, shunt powers with the per-kind factors on
// MVAbase, and per-phase switch positions, read from text and written back.
#include "io/ioxml/loadxml_estado.h"
#include "io/ioxml/savexml_estado.h"
#include "see/nvdevcs.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>

namespace
{

// The first element of the text.
struct Elem {
  // Nodes are only handles into this document, so the object must outlive every node taken from
  // it.
  pugi::xml_document doc;
  explicit Elem(const char *xml) { EXPECT_TRUE(doc.load_string(xml)); }
  pugi::xml_node e() { return doc.document_element(); }
};

std::string stt(pugi::xml_node e, const char *nome)
{
  // Only the first STT child is looked at. A missing attribute gives a marker text, which keeps it
  // apart from one that is present but empty.
  pugi::xml_attribute a = e.child("STT").attribute(nome);
  return a ? a.value() : "(ausente)";
}

// The angle from std::arg lies between -180 and 180 degrees, so expected angles must be given in
// that range: 115, not -245.
void pertode(const complex &v, double mod, double graus)
{
  EXPECT_NEAR(std::abs(v), mod, 1e-12);
  EXPECT_NEAR(std::arg(v) * 57.29577951308232, graus, 1e-9);
}

TEST(Tensoes, SemSttFicaEquilibrada)
{
  BARMTO b(1, "B", 13.8, 3);
  Elem x("<BARMTO/>");
  readsttv(x.e(), b.state());
  pertode(b.state()->tensao(1), 1, 0);
  pertode(b.state()->tensao(2), 1, -120);
  pertode(b.state()->tensao(3), 1, 120);
}

TEST(Tensoes, TrifasicaSoComFaseAGiraAsOutras)
{
  BARMTO b(1, "B", 13.8, 3);
  // The second STT must have no effect. Phase B is expected at -5 - 120 = -125 degrees and phase C
  // at -5 + 120 = 115, both with the 1.02 of phase A.
  Elem x("<BARMTO><STT Va='1.02' Teta='-5'/><STT Va='0.5'/></BARMTO>");
  readsttv(x.e(), b.state());
  pertode(b.state()->tensao(1), 1.02, -5);
  pertode(b.state()->tensao(2), 1.02, -125);
  pertode(b.state()->tensao(3), 1.02, 115);
  // The memorised copy got the same values.
  b.state()->settensao(tens(0.5));
  // The voltage in use was just overwritten with 0.5, so 1.02 can only come back from the copy
  // stored while reading.
  b.state()->recupera();
  pertode(b.state()->tensao(2), 1.02, -125);
}

TEST(Tensoes, CadaModeloIdaEVolta)
{
  struct Caso {
    int model;
    const char *xml;
    // Names in the order the writer must give them. Model 1 fills two and leaves the rest null, so
    // the loop below must not go past n.
    const char *nomes[6];
  } casos[] = {
      {1, "<BARMTO><STT V='0.97' Tet='-12.5' Va='3'/></BARMTO>", {"V", "Tet"}},
      {2, "<BARMTO><STT Vpos='1.01' Tetpos='-30' Vneg='0.02' Tetneg='100' Vzer='0.01' Tetzer='-170'/></BARMTO>",
       {"Vpos", "Tetpos", "Vneg", "Tetneg", "Vzer", "Tetzer"}},
      {3, "<BARMTO><STT Va='1.03' Teta='10' Vb='0.98' Tetb='-111' Vc='1' Tetc='131'/></BARMTO>",
       {"Va", "Teta", "Vb", "Tetb", "Vc", "Tetc"}},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.model);
    BARMTO b(1, "B", 13.8, c.model);
    // In the model 1 text, Va belongs to another model. It must be neither read nor written back,
    // or the count of two attributes fails.
    Elem x(c.xml);
    readsttv(x.e(), b.state());
    pugi::xml_document saida;
    pugi::xml_node e = saida.append_child("BARMTO");
    writesttv(e, b.state());
    int n = c.model == 1 ? 2 : 6;
    int k = 0;
    for (pugi::xml_attribute a : e.child("STT").attributes()) {
      // This stops the test before a surplus attribute could index a null name or run past the
      // table.
      ASSERT_LT(k, n);
      EXPECT_STREQ(a.name(), c.nomes[k]);
      EXPECT_STREQ(a.value(), x.e().child("STT").attribute(c.nomes[k]).value());
      ++k;
    }
    EXPECT_EQ(k, n);
  }
}

TEST(Tensoes, ValoresMinimosSaoEscritosComoZero)
{
  BARMTO b(1, "B", 13.8, 1);
  b.state()->settensaocmp(tens(0.0), 1);
  pugi::xml_document d;
  writesttv(d.append_child("A"), b.state());
  EXPECT_EQ(stt(d.child("A"), "V"), "0");
  EXPECT_EQ(stt(d.child("A"), "Tet"), "0");

  // A magnitude of 1e-9 is written as 0, but its angle is kept, so the 30 degrees must still
  // appear.
  b.state()->settensaocmp(tens(1e-9, 30 * GRAUS, POLAR), 1);
  writesttv(d.append_child("B"), b.state());
  EXPECT_EQ(stt(d.child("B"), "V"), "0");
  EXPECT_EQ(stt(d.child("B"), "Tet"), "30");
}

TEST(Tensoes, TextoQueNaoENumeroLeSuaParteInicial)
{
  BARMTO b(1, "B", 13.8, 1);
  // The leading number counts and the rest is dropped: "1.05pu" gives 1.05, while "abc" has no
  // leading number and gives 0.
  Elem x("<BARMTO><STT V='1.05pu' Tet='abc'/></BARMTO>");
  readsttv(x.e(), b.state());
  pertode(b.state()->tensao(1), 1.05, 0);
}

// A shunt of each kind with its factors: what the file's P and Q give in per unit, and which
// attributes are written back.
struct Tipo {
  const char *nome;
  // Multipliers from the file's power to the power drawn from the bus. A zero fp marks a kind with
  // no active power, whose P is neither used nor written.
  double fp, fq;
  // Returns a new device that the caller must own; the argument is its phase model.
  std::function<SHUNT *(int)> cria;
};

TEST(Potencias, FatoresPorTipoEMVAbase)
{
  // The expected figures below are worked out for a base of 100, so another base must stop the
  // test here.
  ASSERT_EQ(MVAbase, 100.0);
  Tipo tipos[] = {
      {"CARG", 1, 1, [](int m) { return new CARGA("X", 0, m); }},
      {"GERD", -1, -1, [](int m) { return new GERADOR("X", 0, m); }},
      {"REAT", 0, 1, [](int m) { return new REATOR("X", 0, m); }},
      {"CAPC", 0, -1, [](int m) { return new CAPACTR("X", 0, m); }},
      {"MOTR", 1, 1, [](int m) { return new MOTOR("X", 0, m); }},
      {"DSHT", 1, 1, [](int m) { return new DISP_SHT("X", 0, m); }},
  };
  for (const Tipo &t : tipos) {
    SCOPED_TRACE(t.nome);
    std::unique_ptr<SHUNT> s(t.cria(1));
    // On a base of 100 these are 0.5 and -0.1 before the factors. A generator then holds -0.5 and
    // 0.1, a capacitor 0 and 0.1, and writing must undo the sign so that Q is -10 again for each
    // kind.
    Elem x("<X><STT P='50' Q='-10'/></X>");
    readsttpq(x.e(), s->state(), t.fp, t.fq);
    pot S = s->state()->potinj(1);
    EXPECT_DOUBLE_EQ(S.real(), 0.5 * t.fp);
    EXPECT_DOUBLE_EQ(S.imag(), -0.1 * t.fq);

    pugi::xml_document d;
    pugi::xml_node e = d.append_child(t.nome);
    writesttpq(e, s->state(), t.fp, t.fq);
    EXPECT_EQ(stt(e, "P"), t.fp != 0 ? "50" : "(ausente)");
    EXPECT_EQ(stt(e, "Q"), "-10");
  }
}

TEST(Potencias, GeradorMonofasico)
{
  GERADOR g("G", 0, 1);
  Elem x("<GERD><STT P='50' Q='-10'/></GERD>");
  readsttpq(x.e(), g.state(), -1, -1);
  EXPECT_DOUBLE_EQ(g.state()->potinj(1).real(), -0.5);
  EXPECT_DOUBLE_EQ(g.state()->potinj(1).imag(), 0.1);
  EXPECT_EQ(g.state()->modo, 2);
}

TEST(Potencias, CargaTrifasicaSoComFaseA)
{
  CARGA c("C", 0, 3);
  // Each phase uses a third of the base: 10 / (100 / 3) = 0.3 and 3 / (100 / 3) = 0.09. Phases B
  // and C are absent and take the values of A, and the single-phase P is ignored.
  Elem x("<CARG><STT Pa='10' Qa='3' P='99'/></CARG>");
  readsttpq(x.e(), c.state(), 1, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(c.state()->potinj(i).real(), 0.3, 1e-15);
    EXPECT_NEAR(c.state()->potinj(i).imag(), 0.09, 1e-15);
  }
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("CARG");
  writesttpq(e, c.state(), 1, 1);
  std::string todos;
  for (pugi::xml_attribute a : e.child("STT").attributes())
    todos += std::string(a.name()) + "=" + a.value() + " ";
  EXPECT_EQ(todos, "Pa=10 Qa=3 Pb=10 Qb=3 Pc=10 Qc=3 ");
}

TEST(Potencias, ReatorTrifasicoNuncaTemP)
{
  REATOR r("R", 0, 3);
  // The factor 0 discards the given Pa and Pb. Reactive power is still taken per phase: 4 / (100 /
  // 3) = 0.12 and 6 / (100 / 3) = 0.18.
  Elem x("<REAT><STT Pa='7' Qa='2' Pb='7' Qb='4' Qc='6'/></REAT>");
  readsttpq(x.e(), r.state(), 0, 1);
  EXPECT_DOUBLE_EQ(r.state()->potinj(1).real(), 0.0);
  EXPECT_DOUBLE_EQ(r.state()->potinj(2).imag(), 0.12);
  EXPECT_DOUBLE_EQ(r.state()->potinj(3).imag(), 0.18);
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("REAT");
  writesttpq(e, r.state(), 0, 1);
  for (const char *p : {"Pa", "Pb", "Pc"})
    EXPECT_EQ(stt(e, p), "(ausente)");
  EXPECT_EQ(stt(e, "Qb"), "4");
}

TEST(Potencias, GeradorParadoEscreveZeroSemSinal)
{
  GERADOR g("G", 0, 1);
  // With the factor -1, this tiny power and the exact zero could come out as a small negative
  // number or "-0"; both must be written as a plain 0.
  g.state()->setpotenciafase(pot(1e-12, 0.0), -1, 1);
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("GERD");
  writesttpq(e, g.state(), -1, -1);
  EXPECT_EQ(stt(e, "P"), "0");
  EXPECT_EQ(stt(e, "Q"), "0");
}

TEST(Potencias, AdmitanciaEGravadaComoPotenciaEquivalente)
{
  CARGA c("C", 0, 1);
  c.state()->setpotenciafase(pot(0.2, 0.0), -1, 1);
  c.state()->setadmt(admt(0.1, -0.05), -1, 1, 1);
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("CARG");
  writesttpq(e, c.state(), 1, 1);
  // At 1 pu without a bus: S = 0.2 + conj(0.1 - j0.05).
  EXPECT_EQ(stt(e, "P"), "30");
  EXPECT_EQ(stt(e, "Q"), "5");

  // The file holds only the total power, so the split is lost on reading: the 30 returns as 0.3 of
  // power and the admittance is zero.
  CARGA c2("C2", 0, 1);
  readsttpq(e, c2.state(), 1, 1);
  EXPECT_DOUBLE_EQ(c2.state()->potinj(1).real(), 0.3);
  EXPECT_EQ(c2.state()->admt(1, 1), admt(0.0));
}

TEST(Chaves, TrifasicaPorFase)
{
  DISJNT d("D", 0, 1, 3);
  // The sit attribute contradicts sit_a and sit_c on purpose: a three-phase switch must go by the
  // phase attributes alone. The normal position is read apart from the present one.
  Elem x("<DISJ norm='OFF'><STT sit_a='ON' sit_b='OFF' sit_c='ON' sit='OFF'/></DISJ>");
  readsit(x.e(), d.state());
  EXPECT_EQ(d.state()->normal(), 0);
  EXPECT_TRUE(d.state()->fechado(1));
  EXPECT_FALSE(d.state()->fechado(2));
  EXPECT_TRUE(d.state()->fechado(3));

  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("DISJ");
  writesit(e, d.state());
  EXPECT_STREQ(e.attribute("norm").value(), "OFF");
  EXPECT_EQ(stt(e, "sit_a"), "ON");
  EXPECT_EQ(stt(e, "sit_b"), "OFF");
  EXPECT_EQ(stt(e, "sit_c"), "ON");
  EXPECT_EQ(stt(e, "sit"), "(ausente)");
}

TEST(Chaves, TextosForaDeOnOffNaoMudamNada)
{
  SECCND s("S", 0, 1, 3);
  // Only the exact upper-case texts count, so these leave the switch closed and its normal
  // position at 1.
  Elem x("<SECC norm='off'><STT sit_a='on' sit_b='off' sit_c='Off'/></SECC>");
  readsit(x.e(), s.state());
  EXPECT_EQ(s.state()->normal(), 1);
  EXPECT_TRUE(s.state()->fechado(0));

  // A switch without `norm` keeps normal position 1.
  FUSIVEL f("F", 0, 0, 1);
  // A single-phase switch looks at sit only, so sit_a must not close this one, which was built
  // open.
  Elem y("<FUSV><STT sit_a='ON'/></FUSV>");
  readsit(y.e(), f.state());
  EXPECT_FALSE(f.state()->fechado(0));
  pugi::xml_document doc;
  pugi::xml_node e = doc.append_child("FUSV");
  writesit(e, f.state());
  EXPECT_STREQ(e.attribute("norm").value(), "ON");
  EXPECT_EQ(stt(e, "sit"), "OFF");
}

TEST(Chaves, MonofasicaAbreEFecha)
{
  DISP_LOG d("L", 0, 1, 1);
  Elem abre("<DLOG norm='ON'><STT sit='OFF'/></DLOG>");
  readsit(abre.e(), d.state());
  EXPECT_FALSE(d.state()->fechado(0));
  // Read into the same state, this element must close the switch the first one opened.
  Elem fecha("<DLOG><STT sit='ON'/></DLOG>");
  readsit(fecha.e(), d.state());
  EXPECT_TRUE(d.state()->fechado(0));
}

} // namespace
