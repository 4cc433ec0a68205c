// The ANAREDE importer object: defaults, clearing, finders, error table, numbering detection.
#include "io/import/anarede.h"

#include "anaredeapoio.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

// Checks an ANAREDE object on its own, with no network built: starting values, emptying, lookups,
// error texts and the detection of four- or five-digit bus numbering. Tests that need an object
// make a new one and fill it by hand or from files given by the fixture and gravatemp helpers.
// Messages reach the tests through capturalog, which appends to one global list, so that list is
// cleared before each step whose log is compared.
TEST(AnaredeObjeto, PadroesDoConstrutor)
{
  ANAREDE a;
  EXPECT_EQ(a.grpest, "LFLOW");
  EXPECT_EQ(a.grpdin, "DYNAMIC");
  EXPECT_EQ(a.log, nullptr);
  EXPECT_EQ(a.qlim, 1);
  EXPECT_EQ(a.crem, 0);
  EXPECT_EQ(a.ctap, 0);
  EXPECT_EQ(a.flat, 0);
  EXPECT_EQ(a.part, 1);
  // Paired by position with padroes: index 5 is base against 100.0, index 11 is zmin against
  // 0.001. A constant added here needs its value at the same place there and a higher loop bound.
  const double constantes[] = {a.tepa, a.tepr, a.tlvc, a.tltc, a.tetp, a.base,
                               a.dase, a.zmax, a.vdvn, a.vdvm, a.vfld, a.zmin};
  const double padroes[] = {0.1, 0.1, 0.5, 0.01, 5.0, 100.0, 100.0, 500.0, 40.0, 200.0, 70.0, 0.001};
  for (int i = 0; i < 12; ++i)
    EXPECT_DOUBLE_EQ(constantes[i], padroes[i]) << i;
  EXPECT_EQ(a.dbar.n + a.dlin.n + a.dmed.n, 0);
}

// Counts cannot cancel out, so a zero total means each list summed here is empty. A list left out
// of the sum would escape the clearing test.
static int totalregistros(const ANAREDE &a)
{
  return a.dbar.n + a.dlin.n + a.dare.n + a.dshl.n + a.dbsh.n + a.dinj.n + a.dger.n + a.dmot.n +
         a.dcsc.n + a.dcer.n + a.dcar.n + a.dgbt.n + a.delo.n + a.dcba.n + a.dcli.n + a.dcnv.n +
         a.dccv.n + a.dmed.n;
}

TEST(AnaredeObjeto, LimpaEsvaziaTodasAsListasEMantemOpcoes)
{
  ANAREDE a;
  ASSERT_EQ(importa(a, fixture("quatro.pwf")), 4);
  ASSERT_EQ(importa(a, fixture("cinco.pwf")), 5);
  // Added by hand so that dmed surely holds a record; otherwise its zero count after limpa would
  // prove nothing.
  a.dmed.add(new ANAREDE::DMED);
  ASSERT_GT(a.dbsh.n, 0);
  ASSERT_GT(a.delo.n, 0);
  // Taken after the imports rather than written as literals, so the comparison holds whatever
  // values the object has by then.
  int qlim = a.qlim, crem = a.crem, ctap = a.ctap;
  double tepa = a.tepa, dase = a.dase, zmin = a.zmin;
  a.limpa();
  EXPECT_EQ(totalregistros(a), 0);
  EXPECT_EQ(a.buscabarra(10), nullptr);
  EXPECT_EQ(a.qlim, qlim);
  EXPECT_EQ(a.crem, crem);
  EXPECT_EQ(a.ctap, ctap);
  EXPECT_EQ(a.tepa, tepa);
  EXPECT_EQ(a.dase, dase);
  EXPECT_EQ(a.zmin, zmin);
  // Clearing an object that is already empty must also work.
  a.limpa();
  EXPECT_EQ(totalregistros(a), 0);
}

static ANAREDE::DBAR *barra(int numero, const char *nome)
{
  auto *r = new ANAREDE::DBAR;
  r->numero = numero;
  r->nome = nome;
  return r;
}

static ANAREDE::DLIN *circuito(int de, int para, int c)
{
  auto *r = new ANAREDE::DLIN;
  r->de = de;
  r->para = para;
  r->circuito = c;
  return r;
}

TEST(AnaredeObjeto, BuscasDevolvemOPrimeiroNaOrdemDaLista)
{
  ANAREDE a;
  a.dbar.add(barra(7, "PRIMEIRA"));
  a.dbar.add(barra(8, "OITO"));
  a.dbar.add(barra(7, "SEGUNDA"));
  EXPECT_EQ(a.buscabarra(7)->nome, "PRIMEIRA");
  EXPECT_EQ(a.buscabarra(9), nullptr);

  a.dlin.add(circuito(1, 2, 1));
  // Same circuit as the record before it with the ends swapped, so a search in either direction
  // matches both and must stop at the first.
  a.dlin.add(circuito(2, 1, 1));
  a.dlin.add(circuito(2, 1, 3));
  EXPECT_EQ(a.buscalinha(2, 1, 1), a.dlin[1]);   // found under its reversed ends
  EXPECT_EQ(a.buscalinha(1, 2, 3), a.dlin[3]);
  // The ends match three records, but their circuit numbers are 1, 1 and 3.
  EXPECT_EQ(a.buscalinha(1, 2, 2), nullptr);

  // The lists are public: lookups follow appends and removals made directly on them.
  ANAREDE::DBAR *primeira = a.dbar[1];
  // Positions start at 1. The pointer is taken before the removal because afterwards position 1
  // holds another record.
  a.dbar.removepos(1);
  delete primeira;
  EXPECT_EQ(a.buscabarra(7)->nome, "SEGUNDA");
  a.dbar.add(barra(9, "NOVE"));
  EXPECT_EQ(a.buscabarra(9)->nome, "NOVE");
  ANAREDE::DLIN *c = a.dlin[1];
  a.dlin.remove(c);
  delete c;
  // With the 1-2 record gone, the one stored as 2-1 moves to position 1 and answers the same
  // search.
  EXPECT_EQ(a.buscalinha(1, 2, 1), a.dlin[1]);
}

TEST(AnaredeErro, MensagemDeCadaCodigo)
{
  const struct {
    int codigo;
    const char *msg;
  } casos[] = {
      {0, "Erro nao Registrado [IO anarede]"},
      {2, "Arquivo para Importacao de Dados nao pode ser aberto"},
      {20, "Linha 37: Barra De ou Para de Circuito nao existe"},
      {100, "Linha 37: No. da Barra Nulo nos Dados de Barra"},
      {110, "Linha 37: No. da Barra DE Nulo nos Dados de Circuito"},
      {120, "Linha 37: No. da Barra PARA Nulo nos Dados de Circuito"},
      {130, "Linha 37: Resistencia e Reatancia Nulas nos Dados de Circuito"},
      {140, "Linha 37: Tap minimo MAIOR que tap maximo nos Dados de Circuito"},
      {150, "Linha 37: No. da Area Nulo nos Dados de Area"},
      {160, "Linha 37: No. da Barra DE Nulo nos Dados de Shunt de Linha"},
      {170, "Linha 37: No. da Barra PARA Nulo nos Dados de Shunt de Linha"},
      {180, "Linha 37: No. da Barra Nulo nos Dados de Injecao"},
      {190, "Linha 37: No. da Barra Nulo nos Dados de Geracao"},
      {200, "Linha 37: No. da Barra Nulo nos Dados de Motor de Inducao"},
      {210, "Linha 37: No. da Barra DE Nulo nos Dados de TCSC"},
      {220, "Linha 37: No. da Barra PARA Nulo nos Dados de TCSC"},
      {230, "Linha 37: No. da Barra Nulo nos Dados de SVC"},
      {240, "Linha 37: No. da Barra DE Nulo nos Dados de Shunt Individualizados"},
      {250, "Linha 37: Extremidade nao corresponde ao No. da Barra DE ou PARA nos Dados de Shunt "
            "Individualizados"},
      {999, ""},
  };
  // Codes 0 and 2 ignore the line number, and 999, which has no text, gives an empty string.
  for (const auto &c : casos)
    EXPECT_EQ(ANAREDE::mensagem(c.codigo, 37), c.msg) << c.codigo;
  // The largest 32-bit unsigned value; passing through a signed int would typically print it as
  // -1.
  EXPECT_EQ(ANAREDE::mensagem(100, 4294967295u),
            "Linha 4294967295: No. da Barra Nulo nos Dados de Barra");
}

TEST(AnaredeErro, RegistraAParadaELancaAMensagem)
{
  ANAREDE a;
  a.log = capturalog;
  registros().clear();
  try {
    a.erro(130, 37);
    FAIL();
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Linha 37: Resistencia e Reatancia Nulas nos Dados de Circuito");
  }
  // The log receives just the stop notice; the detailed text travels in the exception.
  EXPECT_EQ(registros(), (std::vector<LINHALOG>{{-1, PARADA, ""}}));

  // With no callback, erro must still throw, even for a code whose message is empty.
  a.log = nullptr;
  registros().clear();
  EXPECT_THROW(a.erro(999, 1), EXCEPTION);
  EXPECT_TRUE(registros().empty());
}

TEST(AnaredeDigitos, PeloPrimeiroMarcadorDeFim)
{
  const char *QUATRO = "=== Importacao ANAREDE: QUATRO DIGITOS ===";
  const char *CINCO = "=== Importacao ANAREDE: CINCO DIGITOS ===";
  // The first two cases hold both markers and differ in which comes first: 9999 ahead of 99999
  // gives 4, the reverse gives 5. A FIM line ahead of the marker gives 0.
  const struct {
    const char *conteudo;
    int esperado;
  } casos[] = {
      {"TITU\ncaso\nDBAR\n   1\n9999\n99999\n", 4},
      {"TITU\ncaso\nDBAR\n    1\n99999\n9999\n", 5},
      {"DBAR\n9999 \t\n", 4},          // trimmed
      {"DBAR\n 9999    1\n99999\n", 5},   // a bus numbered 9999 is no end marker
      {"DBAR\r\n    1\r\n99999\r\n", 5},
      {"TITU\nFIM\n9999\n", 0},
      {"TITU\n  FIM\n9999\n", 0},
      {"TITU\nfim\n99999\n", 5},          // only "FIM" in upper case stops the scan
      {"TITU\ncaso\n", 0},
      {"", 0},
  };
  for (const auto &c : casos) {
    ANAREDE a;
    a.log = capturalog;
    registros().clear();
    // The file is written in binary mode, so the "\r\n" case keeps its line ends on every
    // platform.
    EXPECT_EQ(a.digitos(gravatemp("digitos.pwf", c.conteudo)), c.esperado) << c.conteudo;
    std::vector<LINHALOG> log;
    // A result of 0 must leave the log empty.
    if (c.esperado)
      log.push_back({-1, c.esperado == 4 ? QUATRO : CINCO, ""});
    EXPECT_EQ(registros(), log) << c.conteudo;
    EXPECT_EQ(a.dbar.n, 0);
  }
}

TEST(AnaredeDigitos, ArquivoQueNaoAbre)
{
  std::string ausente = testing::TempDir() + "anarede_nao_existe.pwf";
  // digitos returns a value and so does not fit this pointer type; the loop calls it separately at
  // index 2.
  void (ANAREDE::*leitores[])(const std::string &) = {&ANAREDE::importa4, &ANAREDE::importa5};
  for (int i = 0; i < 3; ++i) {
    ANAREDE a;
    a.log = capturalog;
    registros().clear();
    try {
      if (i == 2)
        a.digitos(ausente);
      else
        (a.*leitores[i])(ausente);
      FAIL() << i;
    } catch (const EXCEPTION &e) {
      EXPECT_STREQ(e.msg(), "Arquivo para Importacao de Dados nao pode ser aberto");
    }
    EXPECT_EQ(registros(), (std::vector<LINHALOG>{{-1, PARADA, ""}}));
  }
}
