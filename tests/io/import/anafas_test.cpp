/*
 * Exercises the card importer end to end: each input is fixed-column text, built in memory or
 * stored with the tests, and the checks compare the log, the linked records and the exception
 * text. Fields go through cartao, which circ and mut wrap with default values that a case
 * overrides, and importa writes the text to a temporary file, runs the import and turns an
 * exception into a string. The log callback appends to one global list, so a test that calls the
 * importer directly has to clear that list itself. The phase-shift tests skip the text and build a
 * ring of linked records by hand before running the pass on it.
 */
#include "io/import/anafas.h"

#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// One call of the log callback. n is -1 for messages that carry no count, such as the banner and
// the warnings, 0 for cards that store no records, and otherwise a number of records.
struct Registro {
  int n;
  std::string texto, status;
  // Comparing whole vectors of Registro with EXPECT_EQ needs this operator; the three fields must
  // all match, so a wrong count fails just like a wrong text.
  bool operator==(const Registro &o) const { return n == o.n && texto == o.texto && status == o.status; }
};

// The test framework picks this operator up to print a mismatch as readable text; without it a
// failed log comparison would show raw bytes.
std::ostream &operator<<(std::ostream &os, const Registro &r)
{
  return os << "(" << r.n << ", \"" << r.texto << "\", \"" << r.status << "\")";
}

// Shared by every test here. captura has no context argument, so it can only reach the list as a
// global, and what one import logs stays until the next clear.
std::vector<Registro> registros;

// Copies both C strings into std::string, so a record stays valid even if the importer reuses its
// text buffer after the call.
void captura(int n, const char *texto, const char *status)
{
  registros.push_back({n, texto, status});
}

// A card line with fields at their columns; a width right-aligns the text in it, 0 writes it as is.
struct Campo {
  // Columns count from 1, as on the cards, so col must be at least 1; the string index is col - 1.
  int col;
  // Text longer than the width is kept whole, not cut, and then runs into the columns that follow.
  int larg;
  std::string t;
};

// Lays the fields on one line, filling gaps with blanks, and a later field overwrites an earlier
// one. For example {1, 5, "1"} and {10, 0, "UM"} give four blanks and "1" in columns 1-5, blanks
// in 6-9 and "UM" in 10-11, eleven characters in total.
std::string cartao(std::initializer_list<Campo> campos)
{
  std::string l;
  for (const Campo &c : campos) {
    std::string t = c.t;
    // The signed comparison lets width 0 fall through, and the unsigned subtraction below runs
    // only when the width is larger, so it cannot wrap.
    if (c.larg > (int)t.size())
      t.insert(0, (size_t)c.larg - t.size(), ' ');
    // Index just past the field's last character: column 10 with two characters gives 9 + 2 = 11.
    size_t fim = (size_t)c.col - 1 + t.size();
    // The line only grows. Resizing without this test would cut off fields already placed further
    // right.
    if (l.size() < fim)
      l.resize(fim, ' ');
    l.replace((size_t)c.col - 1, t.size(), t);
  }
  return l;
}

// Returns the path of a file in the test temporary folder. The same nome overwrites the earlier
// file. The stream is local, so it is flushed and closed on return, before the caller opens the
// path for reading.
std::string escreve(const std::string &nome, const std::string &conteudo)
{
  std::string caminho = testing::TempDir() + "anafas_" + nome + ".ana";
  // Binary mode keeps line ends and control bytes as given, which matters for the test that puts a
  // NUL byte in a bus name.
  std::ofstream f(caminho, std::ios::binary);
  f << conteudo;
  return caminho;
}

// Imports a text; returns the exception's message, or "OK".
std::string importa(ANAFAS &a, const std::string &conteudo, const std::string &nome = "caso")
{
  registros.clear();
  a.log = captura;
  try {
    a.importa(escreve(nome, conteudo));
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "OK";
}

std::string dado(const char *nome)
{
  return std::string(VZ_SOURCE_DIR) + "/tests/io/import/dados/" + nome;
}

// Buses 1 and 2 are ordinary, while bus 3 has "1" in column 8, which makes it the fictitious
// transformer bus that several cases rely on. Adding or removing a line here shifts every line
// number expected in the error table.
const std::string BARRAS = "DBAR\n" + cartao({{1, 5, "1"}, {10, 0, "UM"}, {32, 4, "500"}}) + "\n" +
                           cartao({{1, 5, "2"}, {10, 0, "DOIS"}, {32, 4, "500"}}) + "\n" +
                           cartao({{1, 5, "3"}, {8, 0, "1"}, {10, 0, "FICT"}}) + "\n99999\n"; // lines 1-5

// Builds a circuit card with circuit number 1. Impedances are percent with two implied decimals,
// so the defaults 100, 1000, 300 and 3000 mean 1, 10, 3 and 30 %, or 0.01, 0.1, 0.03 and 0.3 per
// unit on 100 MVA. tipo may be empty, which leaves the type column blank.
std::string circ(int de, int para, const std::string &tipo, std::initializer_list<Campo> extra = {})
{
  std::string l = cartao({{1, 5, std::to_string(de)},
                          {8, 5, std::to_string(para)},
                          {15, 2, "1"},
                          {17, 0, tipo},
                          {18, 6, "100"},
                          {24, 6, "1000"},
                          {30, 6, "300"},
                          {36, 6, "3000"}});
  // Overrides go on after the defaults and must cover the whole field to replace it: {18, 6, "0"}
  // pads to six characters and so wipes out "100", where width 0 would leave its digits behind.
  for (const Campo &c : extra) {
    std::string t = c.t;
    if (c.larg > (int)t.size())
      t.insert(0, (size_t)c.larg - t.size(), ' ');
    if (l.size() < (size_t)c.col - 1 + t.size())
      l.resize((size_t)c.col - 1 + t.size(), ' ');
    l.replace((size_t)c.col - 1, t.size(), t);
  }
  return l;
}

// Builds a coupling card between circuit de1-para1-c1 and circuit de2-para2-c2. The reactance
// "500" is 5.00 %, or 0.05 per unit on 100 MVA, and the coupled-section columns stay blank unless
// a case fills them.
std::string mut(int de1, int para1, int c1, int de2, int para2, int c2,
                std::initializer_list<Campo> extra = {})
{
  std::string l = cartao({{1, 5, std::to_string(de1)},
                          {8, 5, std::to_string(para1)},
                          {13, 4, std::to_string(c1)},
                          {17, 5, std::to_string(de2)},
                          {24, 5, std::to_string(para2)},
                          {29, 4, std::to_string(c2)},
                          {39, 6, "500"}});
  // Same overlay rule as in circ, applied last so that a case can replace a default or add an
  // operation code in column 6.
  for (const Campo &c : extra) {
    std::string t = c.t;
    if (c.larg > (int)t.size())
      t.insert(0, (size_t)c.larg - t.size(), ' ');
    if (l.size() < (size_t)c.col - 1 + t.size())
      l.resize((size_t)c.col - 1 + t.size(), ' ');
    l.replace((size_t)c.col - 1, t.size(), t);
  }
  return l;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The whole card set

TEST(AnafasLeitura, ArquivoCompletoDaOLogExato)
{
  // Reads a stored card file instead of built text, so it has to clear the log and set the
  // callback itself, as importa does for other tests.
  ANAFAS a;
  registros.clear();
  a.log = captura;
  a.importa(dado("anafas_completo.ana"));

  // The order matters as much as the texts. A warning raised while a block is read comes before
  // that block's summary line, while the conversion of the shunt branch is logged after the
  // circuit summary, since it runs once the block is complete. That is why the summary counts 10
  // circuits and the list checked below holds 9.
  std::vector<Registro> esperado = {
      {-1, "=== Importacao ANAFAS ===", ""},
      {0, "TITU: Titulo do Caso", "PROCESSADO"},
      {0, "CMNT: Comentario do Caso", "PROCESSADO"},
      {0, "TIPO: Tensoes Pre-Falta de arquivo historico ANAREDE ignoradas", "IGNORADO"},
      {0, "TIPO: Tipo de Arquivo [ANAFAS]", "PROCESSADO"},
      {0, "BASE: Base de Potencia", "PROCESSADO"},
      {5, "DBAR: Dados de Barra", "PROCESSADO"},
      {-1, "Linha    20 [DCIR]: Circuito com impedancia seq. + nula ou em branco aumentada para 9999.98%",
       "AVISO"},
      {-1, "DCIR Linha    20: Circuito com impedancia seq. 0 nula ou em branco aumentada para 9999.98%",
       "AVISO"},
      {-1, "Linha    23 [DCIR]: Circuito em Barra desligada considerado desligado", "AVISO"},
      {-1, "Linha    28 [DCIR]: Capacitor/Reator serie com X0 diferente de X1: feito X0 igual a X1", "AVISO"},
      {10, "DCIR: Dados de Circuito", "PROCESSADO"},
      {-1, "DCIR: Ramo shunt com campo TB preenchido, trafo convertido", "CONVERTIDO"},
      {-1, "Linha    33 [DMUT]: Mutua desligada nao foi importada", "AVISO"},
      {2, "DMUT: Dados de Mutuas de Linhas", "PROCESSADO"},
      {1, "DSHL: Dados de Shunt de Linha", "PROCESSADO"},
      {1, "DMOV: Dados de Protecoes MOV", "IGNORADO"},
      {1, "DEOL: Dados de Eolicos", "IGNORADO"},
      {1, "DARE: Dados de Area", "PROCESSADO"},
      {0, "DGBA: Representacao Grafica de Barra CA", "IGNORADO"},
      {0, "DGCA: Representacao Grafica de Carga", "IGNORADO"},
      {0, "DGGB: Representacao Grafica de Grupo Base de Tensao", "IGNORADO"},
      {0, "DGGE: Representacao Grafica de Gerador", "IGNORADO"},
      {0, "DGLI: Representacao Grafica de Circuito CA", "IGNORADO"},
      {0, "DGMO: Representacao Grafica de Motor de Inducao", "IGNORADO"},
      {0, "DGSH: Representacao Grafica de Shunt de Barra", "IGNORADO"},
      {0, "DGSL: Representacao Grafica de Shunt de Circuito", "IGNORADO"},
      {0, "DBTB: Dados de Barra CA para o Tabelador", "IGNORADO"},
      {0, "DFTB: Dados de Circuito CA para o Tabelador", "IGNORADO"},
      {0, "DPGE: Dados de Potencia Ativa Gerada para o Tabelador", "IGNORADO"},
      {0, "DQGE: Dados de Potencia Reativa Gerada para o Tabelador", "IGNORADO"},
      {0, "EXLF: Execucao do Programa de Fluxo de Potencia", "IGNORADO"},
      {0, "EXEQ: Execucao do Programa de Equivalentes de Redes", "IGNORADO"},
      {0, "EXCT: Execucao do Programa de Analise de Contingencias", "IGNORADO"},
      {0, "EXSB: Execucao do Programa de Sensibilidade de Tensao", "IGNORADO"},
      {0, "EXOP: Execucao do Programa de Redespacho de Potencia Ativa", "IGNORADO"},
      {0, "EXIC: Execucao do Programa de Fluxo de Potencia Continuado", "IGNORADO"},
      {0, "EXQV: Execucao da Determinacao das Cruvas QxV", "IGNORADO"},
      {0, "EXRA: Execucao da Renumeracao das Barras", "IGNORADO"},
      {0, "EXRB: Execucao da Renumeracao das Barras", "IGNORADO"},
      {0, "EXRC: Execucao do Programa para Definicao de Redes Complementares", "IGNORADO"},
      {0, "EQVR: Execucao para Determinacao da Rede Equiv. apos EXRC", "IGNORADO"},
  };
  EXPECT_EQ(registros, esperado);

  // The reading stopped at "FIM": the bus block after it was not read.
  ASSERT_EQ(a.dbar.n, 5);
  EXPECT_EQ(a.buscabarra(9), nullptr);
  EXPECT_FALSE(a.peco);
  EXPECT_FALSE(a.prefalta);

  ANAFAS::DBAR *b1 = a.dbar[1];
  EXPECT_EQ(b1->nome, "BARRA UM");
  EXPECT_EQ(b1->vpre, 1.0); // pre-fault voltages not used ("2")
  EXPECT_EQ(b1->angpre, 0.0);
  EXPECT_EQ(b1->vbase, 500.0);
  EXPECT_EQ(b1->area, 1);
  // The import does not spread phase shifts over the buses, so the bus still holds the marker for
  // "no shift assigned".
  EXPECT_EQ(b1->defasagem, ANAFAS::SEMDEFASAGEM);
  EXPECT_EQ(a.dbar[3]->tipo, 1);
  EXPECT_EQ(a.dbar[4]->estado, 'D');
  // The bytes C3 83 are the UTF-8 form of the letter that Windows-1252 stores as the single byte
  // C3. The second escape ends at "O" because that is not a hexadecimal digit.
  EXPECT_EQ(a.dbar[5]->nome, "S\xC3\x83O CINCO"); // Windows-1252 name taken to UTF-8

  // The shunt branch was folded into its transformer and left the list.
  ASSERT_EQ(a.dcir.n, 9);
  // Starts at a value that is neither 0 nor 1, so the check below proves that the search wrote it.
  int inv = -1;
  ANAFAS::DCIR *linha = a.buscacircuito(1, 2, 1, inv);
  ASSERT_NE(linha, nullptr);
  EXPECT_EQ(inv, 0);
  EXPECT_EQ(linha->tipo, 'L');
  EXPECT_DOUBLE_EQ(linha->rpos, 0.01);
  EXPECT_DOUBLE_EQ(linha->xpos, 0.1);
  EXPECT_DOUBLE_EQ(linha->xzer, 0.3);
  EXPECT_DOUBLE_EQ(linha->bpos, 1.0);
  EXPECT_EQ(linha->barrade, b1);
  EXPECT_EQ(linha->barrapara, a.dbar[2]);
  EXPECT_EQ(linha->mutuas.n, 2);

  ANAFAS::DCIR *curta = a.buscacircuito(1, 2, 2, inv);
  ASSERT_NE(curta, nullptr);
  EXPECT_EQ(curta->tipo, 'L'); // a short line 'J', made a line by its coupling
  // The raised 9999.98 % divided by 100, which matches the warnings logged for this circuit; a
  // tolerance is used because the decimal value has no exact binary form.
  EXPECT_NEAR(curta->rpos, 99.9998, 1e-9);
  EXPECT_NEAR(curta->xzer, 99.9998, 1e-9);

  ANAFAS::DCIR *trafo = a.buscacircuito(2, 3, 1, inv);
  ASSERT_NE(trafo, nullptr);
  EXPECT_EQ(trafo->tipo, 'T');
  EXPECT_EQ(trafo->defasagem, 30);
  EXPECT_DOUBLE_EQ(trafo->tap, 1.025);
  EXPECT_EQ(trafo->conexao1, "D");
  EXPECT_EQ(trafo->conexao2, "YN");
  EXPECT_DOUBLE_EQ(trafo->rzer, 0.03); // the branch's zero sequence
  EXPECT_DOUBLE_EQ(trafo->xzer, 0.06);
  // A neutral impedance counts three times in the zero sequence, so it is recovered as a third of
  // the excess: the resistance gives 0.03 / 3 = 0.01, and the reactance (0.06 - 0.05) / 3, about
  // 0.0033.
  EXPECT_DOUBLE_EQ(trafo->rneutro2, 0.03 / 3);
  EXPECT_DOUBLE_EQ(trafo->xneutro2, (0.06 - 0.05) / 3);
  EXPECT_EQ(a.buscacircuito(3, 0, 1, inv), nullptr);

  // Bus 4 is off, and a circuit that touches an off bus is taken as off too, which is what the
  // warning in the log reports.
  EXPECT_EQ(a.buscacircuito(4, 5, 1, inv)->estado, 'D');

  // The lists are indexed from 1, in the order of the records they hold.
  ANAFAS::DCIR *ger = a.dcir[5];
  EXPECT_EQ(ger->tipo, 'G');
  EXPECT_DOUBLE_EQ(ger->bpos, 5.0);
  EXPECT_DOUBLE_EQ(ger->bzer, 1.0);
  EXPECT_EQ(ger->conexao1, "Y");
  EXPECT_EQ(ger->unidadespadrao, 2);
  EXPECT_EQ(ger->unidades, 2);
  EXPECT_EQ(a.dcir[6]->tipo, 'C');
  EXPECT_EQ(a.dcir[6]->conexao2, "D");
  EXPECT_EQ(a.dcir[8]->tipo, 'Z');
  EXPECT_DOUBLE_EQ(a.dcir[8]->xneutro1, 0.02);
  ANAFAS::DCIR *serie = a.dcir[9];
  EXPECT_EQ(serie->tipo, 'S');
  // The zero-sequence reactance was made equal to the positive-sequence one, hence the warning
  // about the series element in the log; the sign stays negative.
  EXPECT_DOUBLE_EQ(serie->xzer, -0.1);

  ASSERT_EQ(a.dmut.n, 2);
  ANAFAS::DMUT *m1 = a.dmut[1], *m2 = a.dmut[2];
  EXPECT_EQ(m1->circ1, linha);
  EXPECT_EQ(m1->circ2, curta);
  EXPECT_TRUE(m1->invertida);
  EXPECT_DOUBLE_EQ(m1->rmut, 0.01);
  EXPECT_DOUBLE_EQ(m1->xmut, 0.05);
  // Section limits are fractions of the line, so this coupling runs along the whole length of the
  // first line, while the second one below covers 0.2 to 0.8 of its second line.
  EXPECT_DOUBLE_EQ(m1->inicio1, 0.0);
  EXPECT_DOUBLE_EQ(m1->fim1, 1.0);
  EXPECT_EQ(m1->ordem, 1);
  EXPECT_EQ(m1->ocorrencias, 2);
  EXPECT_EQ(m2->ordem, 2);
  EXPECT_DOUBLE_EQ(m2->inicio2, 0.2);
  EXPECT_DOUBLE_EQ(m2->fim2, 0.8);

  ASSERT_EQ(a.dshl.n, 1);
  EXPECT_EQ(a.dshl[1]->circ, linha);
  EXPECT_EQ(a.dshl[1]->lado, 'D');
  EXPECT_DOUBLE_EQ(a.dshl[1]->potencia, -0.2);
  EXPECT_DOUBLE_EQ(a.dshl[1]->rneutro, 0.1);
  EXPECT_EQ(a.dshl[1]->unidades, 2);

  EXPECT_EQ(a.dmov[1]->operacao, 'A');
  EXPECT_DOUBLE_EQ(a.deol[1]->potencia, 0.3);
  EXPECT_EQ(a.dare[1]->numero, 1);
  EXPECT_EQ(a.dare[1]->nome, "AREA UM");
}

// ---------------------------------------------------------------------------------------------
// Errors

TEST(AnafasErros, CadaCodigoDoLeitorComSuaLinhaETexto)
{
  // A card text that must fail and the full message expected, line number included.
  struct Caso {
    std::string arquivo;
    std::string mensagem;
  };
  const std::string D = "DCIR\n"; // line 6 after the buses; the first circuit is line 7
  const std::string F = "\n99999\n";
  const std::string LINHA12 = D + circ(1, 2, "L") + F; // lines 6-8
  // Each text holds one fault, so the message shows which check fired. Two cases concern coupled
  // sections: a start of 50 % with an end of 50 % describes an empty section, and a start of -1 %
  // lies off the line; both give the same text.
  const std::vector<Caso> casos = {
      {BARRAS + "BASE\n0\n", "Linha     7 [BASE]: Valor Invalido de Base de Potencia"},
      {BARRAS + "DBAR\n\n99999\n", "Linha     7 [DBAR]: No. da Barra Nulo nos Dados de Barra"},
      {BARRAS + D + circ(0, 0, "L") + F,
       "Linha     7 [DCIR]: No. das Barra DE e PARA Nulos nos Dados de Circuito"},
      {BARRAS + D + circ(2, 2, "L") + F,
       "Linha     7 [DCIR]: No. das Barra DE e PARA Iguais nos Dados de Circuito"},
      {BARRAS + D + circ(7, 2, "L") + F, "Linha     7 [DCIR]: Barra De do Circuito nao existe"},
      {BARRAS + D + circ(1, 7, "L") + F, "Linha     7 [DCIR]: Barra Para do Circuito nao existe"},
      {BARRAS + D + circ(1, 2, "L", {{81, 0, "X"}}) + F,
       "Linha     7 [DCIR]: Tipo de conexao invalido na barra De do Circuito"},
      {BARRAS + D + circ(1, 2, "L", {{81, 0, "YX"}}) + F,
       "Linha     7 [DCIR]: Tipo de conexao invalido na barra De do Circuito"},
      {BARRAS + D + circ(1, 2, "L", {{95, 0, "NY"}}) + F,
       "Linha     7 [DCIR]: Tipo de conexao invalido na barra Para do Circuito"},
      {BARRAS + D + circ(3, 1, "T", {{81, 0, "D"}}) + F,
       "Linha     7 [DCIR]: Barra ficticia de Transformador com tipo de conexao invalido (lado De)"},
      {BARRAS + D + circ(1, 3, "T", {{95, 0, "Y"}}) + F,
       "Linha     7 [DCIR]: Barra ficticia de Transformador com tipo de conexao invalido (lado Para)"},
      {BARRAS + D + circ(1, 3, "L") + F, "Linha     7 [DCIR]: Barra ficticia de Transformador (tipo = 1) com "
                                         "circuito incidente Nao Transformador"},
      {BARRAS + D + circ(1, 2, "L", {{73, 3, "30"}}) + F,
       "Linha     7 [DCIR]: Campo defasagem preenchido para circuito Nao Transformador"},
      // shunt branches, checked after the block
      {BARRAS + D + circ(1, 2, "L") + "\n" + circ(1, 2, "L", {{15, 2, "2"}, {63, 5, "3"}}) + F,
       "Linha     8 [DCIR]: Circuito serie com campo TB preenchido"},
      {BARRAS + D + circ(1, 0, "L", {{63, 5, "1"}}) + F,
       "Linha     7 [DCIR]: Ramo shunt de Transformador com campo TB igual a barra terminal"},
      {BARRAS + D + circ(1, 0, "L", {{63, 5, "2"}}) + F,
       "Linha     7 [DCIR]: Barra TB do Circuito nao existe"},
      {BARRAS + D + circ(2, 1, "L") + "\n" + circ(1, 0, "L", {{63, 5, "2"}}) + F,
       "Linha     7 [DCIR]: Ramo shunt de Transformador com campo TB apontando para circuito Nao "
       "Transformador"},
      {BARRAS + D + circ(2, 1, "T") + "\n" + circ(1, 0, "L", {{63, 5, "2"}}) + F,
       "Linha     7 [DCIR]: Ramo shunt de Transformador com campo TB apontando para circuito com Z0 finito"},
      {BARRAS + "DARE\n000\n999\n", "Linha     7 [DARE]: No. da Area Nulo nos Dados de Area"},
      // line shunts (circuit block at lines 6-8, shunt card at line 10)
      {BARRAS + LINHA12 + "DSHL\n" + cartao({{8, 5, "2"}, {21, 6, "-20"}}) + F,
       "Linha    10 [DSHL]: No. da Barra DE Nulo nos Dados de Shunt de Linha"},
      {BARRAS + LINHA12 + "DSHL\n" + cartao({{1, 5, "1"}, {21, 6, "-20"}}) + F,
       "Linha    10 [DSHL]: No. da Barra PARA Nulo nos Dados de Shunt de Linha"},
      {BARRAS + LINHA12 + "DSHL\n" + cartao({{1, 5, "1"}, {8, 5, "2"}, {15, 2, "2"}}) + F,
       "Linha    10 [DSHL]: Circuito Inexistente nos Dados de Shunt de Linha"},
      {BARRAS + D + circ(1, 2, "T") + F + "DSHL\n" + cartao({{1, 5, "1"}, {8, 5, "2"}}) + F,
       "Linha    10 [DSHL]: Dados de Shunt de Linha apontando para circuito Nao Linha"},
      // couplings
      {BARRAS + LINHA12 + "DMUT\n" + mut(0, 2, 1, 1, 2, 1) + F,
       "Linha    10 [DMUT]: No. da Barra DE Nulo nos Dados de Mutuas"},
      {BARRAS + LINHA12 + "DMUT\n" + mut(1, 2, 1, 1, 0, 1) + F,
       "Linha    10 [DMUT]: No. da Barra PARA Nulo nos Dados de Mutuas"},
      {BARRAS + LINHA12 + "DMUT\n" + mut(1, 2, 1, 1, 2, 2) + F,
       "Linha    10 [DMUT]: Circuito Inexistente nos Dados de Mutuas"},
      {BARRAS + D + circ(1, 2, "L") + "\n" + circ(1, 2, "T", {{15, 2, "2"}}) + F + "DMUT\n" +
           mut(1, 2, 1, 1, 2, 2) + F,
       "Linha    11 [DMUT]: Dado de Mutua apontando para circuito Nao Linha"},
      {BARRAS + LINHA12 + "DMUT\n" + mut(1, 2, 1, 2, 1, 1, {{46, 6, "50"}, {52, 6, "50"}}) + F,
       "Linha    10 [DMUT]: Valor Invalido de % de Trecho Acoplado nos Dados de Mutuas"},
      {BARRAS + LINHA12 + "DMUT\n" + mut(1, 2, 1, 2, 1, 1, {{58, 6, "-1"}}) + F,
       "Linha    10 [DMUT]: Valor Invalido de % de Trecho Acoplado nos Dados de Mutuas"},
      // wind generators
      {BARRAS + "DEOL\n" + cartao({{24, 6, "100"}}) + F,
       "Linha     7 [DEOL]: No. da Barra Nulo nos Dados de Eolico"},
      {BARRAS + "DEOL\n" + cartao({{1, 5, "1"}}) + F,
       "Linha     7 [DEOL]: Valor Invalido de Corrente Maxima de Gerador Eolico"},
  };
  for (const Caso &c : casos) {
    // A new importer for each case, so no record or flag from the previous failure can influence
    // the result.
    ANAFAS a;
    // A text that unexpectedly imports returns "OK" and so fails this comparison too.
    EXPECT_EQ(importa(a, c.arquivo), c.mensagem) << c.arquivo;
    // Must stop the test, because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(registros.empty());
    // The abort notice has to be the last thing logged, after whatever the reading had already
    // reported.
    EXPECT_EQ(registros.back(),
              (Registro{-1, "*** Importacao ANAFAS interrompida por condicao de erro ***", ""}));
  }
}

TEST(AnafasErros, ArquivoAusente)
{
  ANAFAS a;
  registros.clear();
  a.log = captura;
  try {
    a.importa(testing::TempDir() + "nao_existe.ana");
    // Reached only if nothing was thrown; it records a failure and leaves the test.
    FAIL();
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Arquivo para Importacao de Dados ANAFAS nao pode ser aberto");
  }
  // The file is opened before the banner is logged, so a file that cannot be opened leaves the
  // abort notice as the only record.
  EXPECT_EQ(registros,
            (std::vector<Registro>{{-1, "*** Importacao ANAFAS interrompida por condicao de erro ***", ""}}));
  // On Linux an input stream can open a folder and fail only when it reads, so a check of the open
  // call alone would miss this case.
  EXPECT_THROW(a.importa(testing::TempDir()), EXCEPTION); // a folder is no card file
}

// Codes that the conversion raises or that no check raises still have their texts; an unknown
// code gives an empty message; without a callback nothing is logged and the error still throws.
TEST(AnafasErros, TabelaForaDoLeitor)
{
  struct Caso {
    int codigo;
    const char *mensagem;
  } casos[] = {
      {2, "Modelo ANAFAS do equipamento inexistente na Biblioteca de Modelos"},
      {120, "Linha    42 [DCIR]: Tipo de Circuito em branco para formato de arquivo ANAFAS"},
      {130, "Linha    42 [DCIR]: Resistencia e Reatancia Nulas nos Dados de Circuito"},
      {220, "Linha    42 [DEOL]: No da Barra do Gerador Eolico nao existe"},
      {300, "Linha    42 [DCIR]: Conflito de defasagens angulares de Transformador identificado"},
      {123456, ""},
  };
  for (const Caso &c : casos) {
    ANAFAS a;
    try {
      a.erro(c.codigo, 42);
    } catch (const EXCEPTION &e) {
      EXPECT_STREQ(e.msg(), c.mensagem);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Card handling

TEST(AnafasLeitura, CartaoDeTipo)
{
  // Expected flags and log for a text that begins with, or only resembles, a type card.
  struct Caso {
    std::string inicio;
    bool peco, prefalta;
    std::vector<Registro> log;
  };
  const Registro ANA{0, "TIPO: Tipo de Arquivo [ANAFAS]", "PROCESSADO"};
  const Registro PECO{0, "TIPO: Tipo de Arquivo [PECO]", "PROCESSADO"};
  const Registro TITU{0, "TITU: Titulo do Caso", "PROCESSADO"};
  // The line after the code decides: its letter sets the format and the digit after it says
  // whether pre-fault voltages are used. "P 1" sets both flags, and "P" alone leaves prefalta
  // false. Without a type card both flags stay false and nothing is logged for it.
  const std::vector<Caso> casos = {
      {"TIPO\nP 1\n", true, true, {PECO}},
      {"tipo\nA 0\n", false, false, {ANA}},
      {"  0\nP\n", true, false, {PECO}},              // a numeric type code
      {"TIPO\nP 1\nTIPO\nA 0\n", true, true, {PECO}}, // only the first is processed
      {"TITU\nP 1\n", false, false, {TITU}},          // a title, never a type card
      {"\nFIM \nTIPO\nP 1\n", false, false, {}},      // a blank line is no type card; "FIM " ends
      {"FIM\nTIPO\nP 1\n", false, false, {}},         // "FIM" alone ends too
      {"  FIM  \nTIPO\nP 1\n", false, false, {}},
      {"FIMX\nTIPO\nP 1\n", true, true, {PECO}}, // another code passes
  };
  for (const Caso &c : casos) {
    ANAFAS a;
    ASSERT_EQ(importa(a, c.inicio), "OK") << c.inicio;
    EXPECT_EQ(a.peco, c.peco) << c.inicio;
    EXPECT_EQ(a.prefalta, c.prefalta) << c.inicio;
    // Drops the banner, which a successful import logs first, so the table lists only what the
    // cards themselves produce.
    std::vector<Registro> log(registros.begin() + 1, registros.end());
    EXPECT_EQ(log, c.log) << c.inicio;
  }
}

TEST(AnafasLeitura, CodigosNumericosECartoesIgnorados)
{
  ANAFAS a;
  // "38" and "37" open the bus and circuit blocks; the data lines of an ignored block are never
  // read as cards, those after a single ignored card are.
  std::string t = "DGBA\nTITU\nBASE\n99999\nEXLF\n 38\n" + cartao({{1, 5, "1"}}) + "\n" +
                  cartao({{1, 5, "2"}}) + "\n99999\n037\n" + circ(1, 2, "L") + "\n99999\n";
  ASSERT_EQ(importa(a, t), "OK");
  EXPECT_EQ(a.dbar.n, 2);
  EXPECT_EQ(a.dcir.n, 1);
  // The numeric codes are logged under their four-letter names. TITU and BASE have no record
  // because they were data lines of the ignored DGBA block, whereas EXLF has no block, so the line
  // after it is read as a code again.
  EXPECT_EQ(registros,
            (std::vector<Registro>{{-1, "=== Importacao ANAFAS ===", ""},
                                   {0, "DGBA: Representacao Grafica de Barra CA", "IGNORADO"},
                                   {0, "EXLF: Execucao do Programa de Fluxo de Potencia", "IGNORADO"},
                                   {2, "DBAR: Dados de Barra", "PROCESSADO"},
                                   {1, "DCIR: Dados de Circuito", "PROCESSADO"}}));
}

TEST(AnafasLeitura, BlocoAteOFimDoArquivoEContagemAcumulada)
{
  ANAFAS a;
  // The second block has neither a terminator nor a final line break, so its last card must be
  // taken at the end of the file. The line starting with a parenthesis is skipped; read as a card,
  // it would give an error for lack of a bus number.
  std::string t = "DBAR\n" + cartao({{1, 5, "1"}}) + "\n99999\nDBAR\n(comentario\n" + cartao({{1, 5, "2"}});
  ASSERT_EQ(importa(a, t), "OK");
  EXPECT_EQ(a.dbar.n, 2);
  // The count is the length of the list when the block ends, not the number of cards in that
  // block, so the second block reports 2 after reading one bus.
  EXPECT_EQ(registros, (std::vector<Registro>{{-1, "=== Importacao ANAFAS ===", ""},
                                              {1, "DBAR: Dados de Barra", "PROCESSADO"},
                                              {2, "DBAR: Dados de Barra", "PROCESSADO"}}));
}

// A card is one whole line however long; an area card that ends before its operation column adds.
TEST(AnafasLeitura, CartoesLongosECurtos)
{
  ANAFAS a;
  std::string longa = cartao({{1, 5, "1"}, {10, 0, "LONGA"}, {300, 0, "X"}});
  EXPECT_EQ(importa(a, "DBAR\n" + longa + "\n\n99999\n"),
            "Linha     3 [DBAR]: No. da Barra Nulo nos Dados de Barra");
  ASSERT_EQ(a.dbar.n, 1);
  EXPECT_EQ(a.dbar[1]->nome, "LONGA");

  // Area cards have a three-column number and end with 999 rather than 99999. The same object is
  // reused after the failure above, so this also shows that the earlier bus error does not linger.
  ASSERT_EQ(importa(a, "DARE\n  7\n999\n"), "OK");
  ASSERT_EQ(a.dare.n, 1);
  EXPECT_EQ(a.dare[1]->numero, 7);
  EXPECT_EQ(a.dare[1]->nome, "");
}

TEST(AnafasLeitura, TensoesPreFaltaEGraus)
{
  ANAFAS a;
  // Voltages have three implied decimals, so "1050" is 1.050, while ".98" brings its own point and
  // is taken as written.
  std::string t = "TIPO\nA 1\nDBAR\n" + cartao({{1, 5, "1"}, {23, 4, "1050"}, {27, 4, "-30"}}) + "\n" +
                  cartao({{1, 5, "2"}, {23, 4, ".98"}}) + "\n99999\n";
  ASSERT_EQ(importa(a, t), "OK");
  EXPECT_DOUBLE_EQ(a.dbar[1]->vpre, 1.05);
  // Angles are given in degrees and stored in radians: -30 times pi / 180 is about -0.5236.
  EXPECT_DOUBLE_EQ(a.dbar[1]->angpre, -30 * 0.017453292519943295);
  // The base voltage column is blank on this card, and the record then gets 1.0.
  EXPECT_DOUBLE_EQ(a.dbar[1]->vbase, 1.0);
  EXPECT_DOUBLE_EQ(a.dbar[2]->vpre, 0.98);
}

// Percent values go to per unit of MVAbase through the file's base held when the card is read;
// MW and Mvar go straight to per unit of MVAbase. The import leaves MVAbase alone.
TEST(AnafasLeitura, BaseDoArquivoConverteParaMVAbase)
{
  // The expected per-unit values below hold only for a global base of 100, so the test stops if
  // another value is in force.
  ASSERT_EQ(MVAbase, 100.0);
  ANAFAS a;
  // The first circuit is read with base 50: 1 % becomes 0.01 * 100 / 50 = 0.02 and 30 % becomes
  // 0.6, while "2000" is 20.00 Mvar and gives 20 / 100 = 0.2 whatever the file's base. The second
  // is read with base 1000, so 1 % becomes 0.001. Converting at the end of the file would apply
  // 1000 to both circuits.
  std::string t = BARRAS + "BASE\n50\nDCIR\n" + circ(1, 2, "L", {{48, 5, "2000"}}) +
                  "\n99999\nBASE\n1000\nDCIR\n" + circ(1, 2, "L", {{15, 2, "2"}}) + "\n99999\n";
  ASSERT_EQ(importa(a, t), "OK");
  EXPECT_EQ(MVAbase, 100.0);
  EXPECT_EQ(a.sbase, 1000.0);
  EXPECT_DOUBLE_EQ(a.dcir[1]->rpos, 0.02); // 1 % on 50 MVA
  EXPECT_DOUBLE_EQ(a.dcir[1]->xzer, 0.6);
  EXPECT_DOUBLE_EQ(a.dcir[1]->bpos, 0.2);   // 20 Mvar
  EXPECT_DOUBLE_EQ(a.dcir[2]->rpos, 0.001); // 1 % on 1000 MVA

  // The next import starts again from 100 MVA, ANAFAS format, no pre-fault voltages.
  ASSERT_EQ(importa(a, "TIPO\nP 1\n"), "OK");
  // The import just before selected the other format, so a flag left over from it would show here.
  // The blank type is read as 'L' in the default format instead of being inferred.
  ASSERT_EQ(importa(a, BARRAS + "DCIR\n" + circ(1, 2, "") + "\n99999\n"), "OK");
  EXPECT_EQ(a.sbase, 100.0);
  EXPECT_FALSE(a.peco);
  EXPECT_EQ(a.dcir.n, 1);
  EXPECT_EQ(a.dcir[1]->tipo, 'L');
  EXPECT_DOUBLE_EQ(a.dcir[1]->rpos, 0.01);
}

TEST(AnafasLeitura, ImportacaoAposFalhaComecaLimpa)
{
  ANAFAS a;
  ASSERT_NE(importa(a, BARRAS + "DCIR\n" + circ(7, 1, "L") + "\n99999\n"), "OK");
  EXPECT_EQ(a.dbar.n, 3); // what was read stays until the next import or limpa
  // The new import drops the three buses left by the failure, so the only bus is number 8 and not
  // a fourth one.
  ASSERT_EQ(importa(a, "DBAR\n" + cartao({{1, 5, "8"}}) + "\n99999\n"), "OK");
  ASSERT_EQ(a.dbar.n, 1);
  EXPECT_EQ(a.dbar[1]->numero, 8);
  a.limpa();
  EXPECT_EQ(a.dbar.n, 0);
  // Clearing twice in a row must work, since the second call finds nothing left to release.
  a.limpa();
  EXPECT_EQ(a.dbar.n, 0);
}

TEST(AnafasLeitura, RegrasDeImpedancia)
{
  struct Caso {
    // An initializer_list only points at its elements. As a member of this braced array the
    // elements live as long as the array; copying the cases into a std::vector would leave the
    // lists dangling.
    std::initializer_list<Campo> campos;
    char tipo;
    double rpos, xpos, rzer, xzer; // percent
    int avisos;
  };
  // Columns a case does not touch keep 1, 10, 3 and 30 %. An open value in the resistance or the
  // reactance opens both parts of that sequence. A near-zero reactance is set to 0.00001 % with
  // its sign kept, and a null zero sequence becomes 9999.98 %, each with one warning. In column
  // 77, .1 makes a short line 'J', while 0 and .11 leave an 'L'.
  const Caso casos[] = {
      {{{18, 6, "999999"}}, 'L', 1e6, 1e6, 3, 30, 0}, // open positive sequence
      {{{36, 6, "999999"}}, 'L', 1, 10, 1e6, 1e6, 0}, // open zero sequence
      {{{18, 6, "0"}, {24, 6, "-2e-4"}}, 'L', 0, -0.00001, 3, 30, 1},
      {{{30, 6, "0"}, {36, 6, "0"}}, 'L', 1, 10, 9999.98, 9999.98, 1},
      {{{77, 4, ".1"}}, 'J', 1, 10, 3, 30, 0},
      {{{77, 4, "0"}}, 'L', 1, 10, 3, 30, 0},
      {{{77, 4, ".11"}}, 'L', 1, 10, 3, 30, 0},
      {{{17, 0, "S"}, {7, 0, "B"}}, 'J', 1, 10, 3, 30, 0}, // a bypassed series capacitor
  };
  for (const Caso &c : casos) {
    ANAFAS a;
    std::string l = circ(1, 2, "L", c.campos);
    ASSERT_EQ(importa(a, BARRAS + "DCIR\n" + l + "\n99999\n"), "OK") << l;
    ANAFAS::DCIR *r = a.dcir[1];
    EXPECT_EQ(r->tipo, c.tipo) << l;
    // Dividing the percent by 100 is enough because the file's base and MVAbase are both 100 here.
    // The tolerance is absolute and stays far below the smallest value expected, 1e-7.
    EXPECT_NEAR(r->rpos, c.rpos / 100, 1e-12) << l;
    EXPECT_NEAR(r->xpos, c.xpos / 100, 1e-12) << l;
    EXPECT_NEAR(r->rzer, c.rzer / 100, 1e-12) << l;
    EXPECT_NEAR(r->xzer, c.xzer / 100, 1e-12) << l;
    int n = 0;
    // The comparison adds 1 for each warning, so n ends as the number of warnings of this import.
    for (const Registro &g : registros)
      n += g.status == "AVISO";
    EXPECT_EQ(n, c.avisos) << l;
  }
}

TEST(AnafasLeitura, AvisosDesligadosESemCallback)
{
  ANAFAS a;
  // Turns off only the reporting: the null impedance below still gets its minimum value and the
  // import still succeeds.
  a.avisos = false;
  ASSERT_EQ(importa(a, BARRAS + "DCIR\n" + circ(1, 2, "L", {{18, 6, "0"}, {24, 6, "0"}}) + "\n99999\n"),
            "OK");
  for (const Registro &g : registros)
    EXPECT_NE(g.status, "AVISO");

  // No callback is set on this object, so the failing import has nowhere to log, yet it must still
  // throw.
  ANAFAS b;
  registros.clear();
  EXPECT_THROW(b.importa(escreve("semlog", BARRAS + "DBAR\n\n99999\n")), EXCEPTION);
  EXPECT_TRUE(registros.empty());
}

TEST(AnafasLeitura, TipoInferidoNoFormatoPECO)
{
  struct Caso {
    int de, para;
    std::initializer_list<Campo> campos;
    char tipo;
  };
  // The type column is blank and the rest of the card decides. A fictitious bus gives 'T'. A
  // ground end gives 'G' for a finite positive sequence, and for an open one the zero sequence
  // tells 'H' from 'C'. Between ordinary buses, no resistance with equal negative reactances gives
  // 'S', an open zero sequence gives 'T', and anything else here is a line.
  const Caso casos[] = {
      {1, 3, {}, 'T'}, // fictitious bus
      {1, 0, {}, 'G'}, // to ground, finite positive sequence
      {1, 0, {{18, 6, "999999"}, {30, 6, "0"}, {36, 6, "5"}}, 'H'},
      {1, 0, {{18, 6, "999999"}}, 'C'},
      {1, 2, {{18, 6, "0"}, {24, 6, "-100"}, {30, 6, "0"}, {36, 6, "-100"}}, 'S'},
      {1, 2, {{36, 6, "999999"}}, 'T'},
      {1, 2, {}, 'L'},
  };
  for (const Caso &c : casos) {
    ANAFAS a;
    std::string l = circ(c.de, c.para, "", c.campos);
    ASSERT_EQ(importa(a, "TIPO\nP\n" + BARRAS + "DCIR\n" + l + "\n99999\n"), "OK") << l;
    EXPECT_EQ(a.dcir[1]->tipo, c.tipo) << l;
  }
}

// ---------------------------------------------------------------------------------------------
// Delete and replace cards

TEST(AnafasOperacoes, BarrasExcluidasESubstituidas)
{
  ANAFAS a;
  // Column 6 holds the operation: "E" or "1" deletes, "M" or "2" replaces, and blank adds. The
  // second bus block comes after the circuit that uses bus 1, so the replacement has to reach a
  // circuit already read.
  std::string t = "DBAR\n" + cartao({{1, 5, "1"}, {10, 0, "VELHA"}}) + "\n" + cartao({{1, 5, "2"}}) + "\n" +
                  cartao({{1, 5, "7"}, {6, 0, "E"}}) + "\n" +                   // nothing to delete
                  cartao({{1, 5, "8"}, {6, 0, "M"}, {10, 0, "NOVA8"}}) + "\n" + // nothing to replace: added
                  "99999\nDCIR\n" + circ(1, 2, "L") + "\n99999\nDBAR\n" +
                  cartao({{1, 5, "1"}, {6, 0, "2"}, {10, 0, "NOVA"}}) + "\n99999\n";
  ASSERT_EQ(importa(a, t), "OK");
  ASSERT_EQ(a.dbar.n, 3);
  // A replacement removes the old record and appends the new one, so the order becomes 2, 8, 1.
  EXPECT_EQ(a.dbar[1]->numero, 2);
  EXPECT_EQ(a.dbar[2]->nome, "NOVA8");
  ANAFAS::DBAR *nova = a.buscabarra(1);
  ASSERT_NE(nova, nullptr);
  EXPECT_EQ(nova->nome, "NOVA");
  EXPECT_EQ(a.dcir[1]->barrade, nova); // the circuit follows the replacement

  // A bus deleted under a circuit leaves the file inconsistent; deleting the circuit first does not.
  const std::string LINHA = BARRAS + "DCIR\n" + circ(1, 2, "L") + "\n99999\n";
  const std::string SEM2 = "DBAR\n" + cartao({{1, 5, "2"}, {6, 0, "E"}}) + "\n99999\n";
  // The message names the circuit's line, not the delete card's: the end buses are looked up again
  // after the later block has been read.
  EXPECT_EQ(importa(a, LINHA + SEM2), "Linha     7 [DCIR]: Barra Para do Circuito nao existe");
  // The delete card names the circuit as 2-1 although it was entered as 1-2; either direction
  // matches.
  ASSERT_EQ(importa(a, LINHA + "DCIR\n" + circ(2, 1, "L", {{6, 0, "E"}}) + "\n99999\n" + SEM2), "OK");
  EXPECT_EQ(a.dbar.n, 2);
  EXPECT_EQ(a.dcir.n, 0);
}

// A bus added twice keeps one record, the later card's, in the earlier one's place; control bytes
// in a name are replaced. Both are logged as warnings.
TEST(AnafasOperacoes, BarraRepetidaENomeComControle)
{
  ANAFAS a;
  // The name is built with an explicit length of 5, because a plain C string would end at the
  // embedded NUL and leave just "O".
  std::string t = "DBAR\n" + cartao({{1, 5, "1"}, {10, 0, "UM"}}) + "\n" + cartao({{1, 5, "2"}}) + "\n" +
                  cartao({{1, 5, "1"}, {10, 0, std::string("O\0TRA", 5)}}) + "\n99999\n";
  ASSERT_EQ(importa(a, t), "OK");
  ASSERT_EQ(a.dbar.n, 2);
  EXPECT_EQ(a.dbar[1]->numero, 1);
  EXPECT_EQ(a.dbar[1]->nome, "O_TRA");
  std::vector<std::string> avisos;
  for (const Registro &g : registros)
    if (g.status == "AVISO")
      avisos.push_back(g.texto);
  EXPECT_EQ(avisos, (std::vector<std::string>{
                        "Linha     4 [DBAR]: caractere de controle substituido por '_' no nome",
                        "Linha     4 [DBAR]: Barra repetida nos Dados de Barra; valem os dados desta linha"}));
}

TEST(AnafasOperacoes, CircuitosEMutuas)
{
  ANAFAS a;
  const std::string DUAS =
      BARRAS + "DCIR\n" + circ(1, 2, "L") + "\n" + circ(1, 2, "L", {{15, 2, "2"}}) + "\n99999\n";
  const std::string MUTUA = "DMUT\n" + mut(1, 2, 1, 1, 2, 2) + "\n99999\n";

  // A replaced line keeps its coupling and shunt, now on the new record.
  ASSERT_EQ(importa(a, DUAS + MUTUA + "DSHL\n" + cartao({{1, 5, "1"}, {8, 5, "2"}, {21, 6, "-20"}}) +
                           "\n99999\nDCIR\n" + circ(2, 1, "L", {{6, 0, "M"}, {18, 6, "200"}}) + "\n99999\n"),
            "OK");
  // The replaced circuit was removed and its new version appended, so circuit 2 is now first and
  // the new record second.
  ASSERT_EQ(a.dcir.n, 2);
  ANAFAS::DCIR *nova = a.dcir[2];
  EXPECT_DOUBLE_EQ(nova->rpos, 0.02);
  ASSERT_EQ(a.dmut.n, 1);
  EXPECT_EQ(a.dmut[1]->circ1, nova);
  EXPECT_TRUE(a.dmut[1]->invertida); // the new line runs 2-1, its partner 1-2
  // Exactly one entry: the coupling was attached to the new record once and was not duplicated
  // while links were rebuilt.
  EXPECT_EQ(nova->mutuas.n, 1);
  EXPECT_EQ(a.dshl[1]->circ, nova);

  // A coupling of a deleted line must go too.
  const std::string EXCLUI = "DCIR\n" + circ(1, 2, "L", {{6, 0, "E"}}) + "\n99999\n";
  EXPECT_EQ(importa(a, DUAS + MUTUA + EXCLUI),
            "Linha    11 [DMUT]: Circuito Inexistente nos Dados de Mutuas");
  // The coupling may be deleted after its line, because couplings are matched to circuits only
  // once the cards have been read.
  ASSERT_EQ(importa(a, DUAS + MUTUA + EXCLUI + "DMUT\n" + mut(1, 2, 1, 1, 2, 2, {{6, 0, "E"}}) + "\n99999\n"),
            "OK");
  EXPECT_EQ(a.dmut.n, 0);
  EXPECT_EQ(a.dcir[1]->mutuas.n, 0);

  // Coupling cards: replace acts on the matching coupling; a delete card is never attached.
  ASSERT_EQ(importa(a, DUAS + MUTUA + "DMUT\n" + mut(1, 2, 1, 1, 2, 2, {{6, 0, "M"}, {39, 6, "900"}}) + "\n" +
                           mut(1, 2, 1, 1, 2, 2) + "\n" + mut(1, 2, 1, 1, 2, 2, {{6, 0, "1"}}) + "\n99999\n"),
            "OK");
  // The first card replaces 500 by 900, the next adds a second coupling of 500 for the same pair,
  // and the last deletes the first match, the 900 one. One coupling of 500 is left.
  ASSERT_EQ(a.dmut.n, 1);
  EXPECT_DOUBLE_EQ(a.dmut[1]->xmut, 0.05); // the replacement went with the delete card
  // The order number given when the coupling was added stays; deleting the earlier one does not
  // renumber it.
  EXPECT_EQ(a.dmut[1]->ordem, 2);
  EXPECT_EQ(a.dcir[1]->mutuas.n, 1);
  EXPECT_EQ(a.dcir[1]->mutuas[1], a.dmut[1]);
  EXPECT_EQ(a.dcir[2]->mutuas.n, 1);
}

// ---------------------------------------------------------------------------------------------
// Finders and the phase-shift pass

TEST(AnafasBusca, CircuitoEmQualquerSentidoPelaOrdemDaLista)
{
  ANAFAS a;
  ASSERT_EQ(importa(a, BARRAS + "DCIR\n" + circ(2, 1, "L") + "\n" + circ(1, 2, "L") + "\n" +
                           circ(1, 2, "L", {{15, 2, "3"}}) + "\n99999\n"),
            "OK");
  int inv = 7;
  // The second record matches 1-2 in the direction asked, yet the first, stored as 2-1, is
  // returned with inv set to 1: list order wins over direction.
  EXPECT_EQ(a.buscacircuito(1, 2, 1, inv), a.dcir[1]);
  EXPECT_EQ(inv, 1);
  EXPECT_EQ(a.buscacircuito(2, 1, 1, inv), a.dcir[1]);
  EXPECT_EQ(inv, 0);
  EXPECT_EQ(a.buscacircuito(2, 1, 3, inv), a.dcir[3]);
  EXPECT_EQ(inv, 1);
  inv = 7;
  EXPECT_EQ(a.buscacircuito(1, 2, 2, inv), nullptr);
  // A failed search leaves inv as it was, so callers must test the returned pointer before using
  // it.
  EXPECT_EQ(inv, 7);
  EXPECT_EQ(a.buscabarra(2), a.dbar[2]);
  EXPECT_EQ(a.buscabarra(99), nullptr);
}

namespace
{

// A hand-built ring of buses joined by transformers (or lines, shift 0), as the conversion leaves
// the records before the phase-shift pass.
struct Anel {
  ANAFAS a;
  // Bus i is joined to bus i + 1 and the last one back to bus 1, so the number of shifts is also
  // the number of buses.
  explicit Anel(const std::vector<int> &defasagens, char tipo = 'T')
  {
    int n = (int)defasagens.size();
    // All buses must exist before the circuits are made, since each circuit links to the next bus
    // and the closing one to the first.
    for (int i = 1; i <= n; ++i) {
      auto *b = new ANAFAS::DBAR;
      b->numero = i;
      a.dbar.add(b);
    }
    for (int i = 1; i <= n; ++i) {
      auto *c = new ANAFAS::DCIR;
      c->linha = 100 + i;
      c->de = i;
      // Wraps the last circuit to bus 1: with n = 3 the ends are 2, 3 and 1.
      c->para = i % n + 1;
      c->tipo = tipo;
      c->defasagem = defasagens[(size_t)i - 1];
      c->barrade = a.dbar[c->de];
      c->barrapara = a.dbar[c->para];
      a.dcir.add(c);
      // Both end buses list the same circuit record, because the pass may reach it from either
      // side. The global list and these lists share the pointers.
      c->barrade->circuitos.add(c);
      c->barrapara->circuitos.add(c);
    }
  }
  // Runs the pass from bus 1 and returns the exception's text, or "OK".
  std::string marca()
  {
    // The start bus is the reference and needs its shift before the pass begins; the other buses
    // are measured from it.
    a.dbar[1]->defasagem = 0;
    try {
      a.marcadefasagem(a.dbar[1]);
    } catch (const EXCEPTION &e) {
      return e.msg();
    }
    return "OK";
  }
};

} // namespace

TEST(AnafasDefasagem, LacosFechados)
{
  struct Caso {
    std::vector<int> defasagens;
    std::string resultado;
  } casos[] = {
      {{120, 120, 120}, "OK"},
      {{-240, -240, -240}, "OK"}, // -720
      {{30, 0, 0}, "Linha   103 [DCIR]: Conflito de defasagens angulares de Transformador identificado"},
      {{0, 0, 30}, "Linha   103 [DCIR]: Conflito de defasagens angulares de Transformador identificado"},
  };
  for (const Caso &c : casos) {
    Anel anel(c.defasagens);
    EXPECT_EQ(anel.marca(), c.resultado);
  }

  // Going round from 0: 30, then 30 - 60 = -30, then -30 again, and the last circuit brings it
  // back to 0.
  Anel anel({30, -60, 0, 30});
  ASSERT_EQ(anel.marca(), "OK");
  EXPECT_EQ(anel.a.dbar[2]->defasagem, 30);
  EXPECT_EQ(anel.a.dbar[3]->defasagem, -30);
  EXPECT_EQ(anel.a.dbar[4]->defasagem, -30);
  for (ANAFAS::DCIR *c : anel.a.dcir)
    EXPECT_TRUE(c->visitado);

  // An off transformer neither carries a shift nor closes a loop; lines carry none.
  Anel desligado({30, 0, 0});
  // The same shifts conflict when the ring is closed. With the first transformer off, bus 2 is
  // reached only through bus 3, over two circuits of shift 0.
  desligado.a.dcir[1]->estado = 'D';
  ASSERT_EQ(desligado.marca(), "OK");
  EXPECT_EQ(desligado.a.dbar[2]->defasagem, 0);
  EXPECT_FALSE(desligado.a.dcir[1]->visitado);
  // These records hold a shift of 30 as well, but their type is 'L', so the value has no effect
  // and the ring closes.
  Anel linhas({30, 0, 0}, 'L');
  EXPECT_EQ(linhas.marca(), "OK");
}

// A national grid's radial chains are far deeper than a call stack allows for recursion.
TEST(AnafasDefasagem, CadeiaLonga)
{
  std::vector<int> d(300000, 0);
  // The first circuit adds 30 and the last takes it away, so the ring closes at 0 and the buses
  // between them all sit at 30.
  d[0] = 30;
  d.back() = -30;
  Anel anel(d);
  ASSERT_EQ(anel.marca(), "OK");
  EXPECT_EQ(anel.a.dbar[300000]->defasagem, 30);
}
