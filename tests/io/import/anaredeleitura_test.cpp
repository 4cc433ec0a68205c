// Reading ANAREDE card files: both numberings, every card, the E and M operations, block ends,
// comment lines, options and constants, card errors, and the public sample files.
#include "io/import/anarede.h"

#include "anaredeapoio.h"
#include "utils/numeric/excecao.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The result of one reading. The reader sits behind a pointer, so returning a LIDO by value moves
// the pointer and not the lists: a reference taken as `*l.a` and the records under it stay put for
// as long as the LIDO lives.
struct LIDO {
  std::unique_ptr<ANAREDE> a = std::make_unique<ANAREDE>();
  // A copy of the captured lines, so a second reading in the same test can clear the shared log
  // without touching this one.
  std::vector<LINHALOG> log;
  // What the detection returned, 4 or 5. It stays 0 for texts read by letexto, which detects
  // nothing.
  int digitos = 0;
};

// Reads a file (detection included) with the log captured.
LIDO le(const std::string &arquivo)
{
  // The handler is set before the reading starts because the opening "===" line is part of what
  // the tests compare. The capture buffer is shared by all readings and is emptied first;
  // otherwise the lines of an earlier reading would lead this log and the whole-vector comparisons
  // would fail.
  LIDO r;
  r.a->log = capturalog;
  registros().clear();
  r.digitos = importa(*r.a, arquivo);
  r.log = registros();
  return r;
}

// Reads a text with the given reader, skipping detection.
LIDO letexto(const std::string &conteudo, int digitos)
{
  // Calls importa4 or importa5 directly, so the log has no "=== Importacao" line and an empty text
  // gives an empty log. An exception from the reader passes straight through and the LIDO is lost;
  // tests of failing input therefore set up their own reader and look at registros() themselves.
  LIDO r;
  r.a->log = capturalog;
  registros().clear();
  std::string arquivo = gravatemp("texto.pwf", conteudo);
  // Any value other than 4 selects the five-digit reader.
  if (digitos == 4)
    r.a->importa4(arquivo);
  else
    r.a->importa5(arquivo);
  r.log = registros();
  return r;
}

// Card titles as they stand in the log. The comparisons are on the full text, so a changed title
// must be changed here and in the literal logs of the longer tests.
const char *const DBARTXT = "DBAR: Dados de Barra CA";
const char *const DLINTXT = "DLIN: Dados de Circuito CA";

} // namespace

// Reads one four-digit fixture holding every card and checks the log first, then each list in
// turn. The expected values are tied to the columns of the fixture, so moving a field there breaks
// the matching line here.
TEST(AnaredeQuatro, TodosOsCartoes)
{
  // Detection is part of this test: the fixture goes through le, and the result must be 4 before
  // anything else is worth checking.
  LIDO l = le(fixture("quatro.pwf"));
  ANAREDE &a = *l.a;
  ASSERT_EQ(l.digitos, 4);
  // Each entry is a count, a title and a status, with -1 for a line that counts nothing and 0 for
  // a card without records. The count is of records kept, not of cards read: DBAR gives 3 although
  // two more bus cards were dropped. IGNORADO does not mean unread, since the DGER and DMOT lists
  // are filled and checked further down.
  const std::vector<LINHALOG> log = {
      {-1, "=== Importacao ANAREDE: QUATRO DIGITOS ===", ""},
      {0, "TITU: Titulo do Caso", "PROCESSADO"},
      {0, "DOPC: Dados de Controle de Execucao", "PROCESSADO PARCIALMENTE"},
      {0, "DCTE: Dados de Constantes", "PROCESSADO PARCIALMENTE"},
      {3, "DBAR: Dados de Barra CA", "PROCESSADO"},
      {3, "DLIN: Dados de Circuito CA", "PROCESSADO"},
      {1, "DARE: Dados de Area", "PROCESSADO"},
      {1, "DSHL: Dados de Shunt de Circuito CA", "PROCESSADO"},
      {1, "DINJ:Dados de Injecao de Modelo Equivalente", "PROCESSADO"},
      {1, "DGER: Dados de Barra de Geracao", "IGNORADO"},
      {1, "DMOT: Dados de Motor de Inducao", "IGNORADO"},
      {1, "DCSC: Dados de Capacitor Serie Controlado", "PROCESSADO PARCIALMENTE"},
      {2, "DCER: Dados de Compensador Estatico de Reativos", "PROCESSADO"},
      {2, "DCAR: Dados de Carga Funcao da Tensao", "PROCESSADO"},
      {2, "DGBT: Dados de Grupo Base de Tensao", "PROCESSADO"},
      {1, "DGLT: Dados de Grupo de Limite de Tensao", "IGNORADO"},
      {0, "EXLF: Execucao do Programa de Fluxo de Potencia", "IGNORADO"},
      {3, "DELO: Dados de Elo CC", "PROCESSADO PARCIALMENTE"},
      {2, "DCBA: Dados de Barra CC", "PROCESSADO PARCIALMENTE"},
      {1, "DCLI: Dados de Linha CC", "PROCESSADO PARCIALMENTE"},
      {1, "DCNV: Dados de Conversor CA-CC", "PROCESSADO PARCIALMENTE"},
      {1, "DCCV: Dados de Controle do Conversor CA-CC", "PROCESSADO PARCIALMENTE"},
      // The constant left after its block ended is named, not passed over in silence.
      {1, "ZMAX: Codigo nao reconhecido pelo importador", "IGNORADO"},
  };
  // Compares the whole vector, so the order of the lines matters as much as their text and counts.
  EXPECT_EQ(l.log, log);

  // DOPC: status D clears, L sets, an empty status clears, unknown names pass.
  EXPECT_EQ(a.qlim, 0);
  EXPECT_EQ(a.crem, 1);
  EXPECT_EQ(a.ctap, 0);
  EXPECT_EQ(a.flat, 1);
  EXPECT_EQ(a.part, 0);
  // DCTE: a blank value gives 0; an entry "9999" ends the block after its line.
  EXPECT_EQ(a.tepa, 0.0);
  EXPECT_DOUBLE_EQ(a.tepr, 0.25);
  EXPECT_DOUBLE_EQ(a.dase, 250.0);
  EXPECT_DOUBLE_EQ(a.base, 50.0);
  EXPECT_DOUBLE_EQ(a.vdvn, 33.0);
  EXPECT_DOUBLE_EQ(a.zmax, 500.0);

  // DBAR: bus 13 (lower-case operation) and 14 (line ends before the operation) are dropped.
  ASSERT_EQ(a.dbar.n, 3);
  // The record lists count from 1 and hold pointers: `dbar[1]` is the first bus and `dbar[n]` the
  // last. The ASSERT on the count comes before the indexing, so a short list ends the test instead
  // of reading past its end.
  const ANAREDE::DBAR &b10 = *a.dbar[1];
  // The line of the file the record came from. The test over the public files prints it to locate
  // a bad record.
  EXPECT_EQ(b10.linha, 12);
  EXPECT_EQ(b10.numero, 10);
  EXPECT_EQ(b10.operacao, 'A');
  EXPECT_EQ(b10.tipo, 2);
  EXPECT_EQ(b10.grupobase, "A");
  EXPECT_EQ(b10.nome, "GERADOR 10");
  EXPECT_EQ(b10.grupolimite, "B");
  EXPECT_DOUBLE_EQ(b10.tensao, 1.05);
  // Angles are stored in radians. GRAU is one degree, so 30 on the card becomes about 0.5236.
  EXPECT_DOUBLE_EQ(b10.angulo, 30 * GRAU);
  EXPECT_DOUBLE_EQ(b10.pger, 1.0);
  EXPECT_DOUBLE_EQ(b10.qger, 0.205);
  EXPECT_DOUBLE_EQ(b10.qmin, -0.5);
  EXPECT_DOUBLE_EQ(b10.qmax, 0.5);
  EXPECT_EQ(b10.barracontrolada, 11);
  EXPECT_DOUBLE_EQ(b10.pcarga, 0.1);
  EXPECT_DOUBLE_EQ(b10.qcarga, 0.05);
  EXPECT_DOUBLE_EQ(b10.shunt, -0.2);
  EXPECT_EQ(b10.area, 1);
  EXPECT_DOUBLE_EQ(b10.tensaodef, 0.95);
  const ANAREDE::DBAR &b11 = *a.dbar[2];
  EXPECT_DOUBLE_EQ(b11.tensao, 1.05);   // written with its point
  EXPECT_EQ(b11.grupobase, "0");
  EXPECT_EQ(b11.grupolimite, "0");
  EXPECT_EQ(b11.area, 2);
  const ANAREDE::DBAR &b12 = *a.dbar[3];
  // A bus whose operation is stored as '0' is kept like one with 'A', while the lower-case letter
  // of bus 13 is no valid operation.
  EXPECT_EQ(b12.operacao, '0');
  EXPECT_DOUBLE_EQ(b12.tensao, 1.0);   // blank
  EXPECT_DOUBLE_EQ(b12.shunt, 0.15);

  ASSERT_EQ(a.dlin.n, 3);
  // Circuits carry impedances in per unit although the card gives percent, and the implied
  // decimals are applied first: 1000 is 10.00 percent, hence 0.1.
  const ANAREDE::DLIN &l1 = *a.dlin[1];
  EXPECT_EQ(l1.circuito, 1);
  EXPECT_EQ(l1.estado, 'L');
  EXPECT_EQ(l1.proprietario, 'F');
  EXPECT_DOUBLE_EQ(l1.r, 0.015);
  EXPECT_DOUBLE_EQ(l1.x, 0.1);   // 1000 with two implied decimals, in percent
  EXPECT_DOUBLE_EQ(l1.b, 0.2);
  // A tap of 0 is kept as 0 and not raised to 1, so code dividing by the tap must treat 0 as a
  // case of its own. A transformer at nominal ratio reads 1.0, as the first circuit of
  // 9barras1.pwf does.
  EXPECT_EQ(l1.tap, 0.0);
  const ANAREDE::DLIN &l2 = *a.dlin[2];
  EXPECT_EQ(l2.circuito, 2);
  EXPECT_EQ(l2.estado, 'D');
  EXPECT_EQ(l2.proprietario, 'T');
  EXPECT_DOUBLE_EQ(l2.tap, 1.025);
  EXPECT_DOUBLE_EQ(l2.tapmin, 0.9);
  EXPECT_DOUBLE_EQ(l2.tapmax, 1.1);
  EXPECT_DOUBLE_EQ(l2.defasagem, 30 * GRAU);
  // The sign carries information besides the bus number, so the field cannot be used directly to
  // look up a bus. The five-digit reader does the same: a circuit ending at 20002 gives -20002.
  EXPECT_EQ(l2.barracontrolada, -12);   // the to bus
  EXPECT_DOUBLE_EQ(l2.snom, 1.0);
  EXPECT_DOUBLE_EQ(l2.smax, 1.5);
  EXPECT_EQ(l2.passos, 33);
  // A negative reactance is valid input. The reader's error concerns resistance and reactance that
  // are both zero.
  EXPECT_DOUBLE_EQ(a.dlin[3]->x, -0.02);

  ASSERT_EQ(a.dare.n, 1);   // " 99 " ended the block
  EXPECT_EQ(a.dare[1]->numero, 1);
  EXPECT_EQ(a.dare[1]->nome, "AREA UM");
  EXPECT_DOUBLE_EQ(a.dare[1]->intercambio, 0.1);
  EXPECT_DOUBLE_EQ(a.dare[1]->intercambiomin, -0.05);
  EXPECT_DOUBLE_EQ(a.dare[1]->intercambiomax, 0.15);

  ASSERT_EQ(a.dshl.n, 1);   // the E card is dropped
  EXPECT_DOUBLE_EQ(a.dshl[1]->qde, -0.1);
  EXPECT_DOUBLE_EQ(a.dshl[1]->qpara, 0.05);
  EXPECT_EQ(a.dshl[1]->circuito, 1);
  // Four-digit files give empty end states, whereas the five-digit reader fills in "L" or "D".
  // Code that uses these states must accept the empty text too.
  EXPECT_EQ(a.dshl[1]->estadode, "");
  EXPECT_EQ(a.dshl[1]->estadopara, "");

  ASSERT_EQ(a.dinj.n, 1);
  EXPECT_EQ(a.dinj[1]->barra, 12);
  EXPECT_DOUBLE_EQ(a.dinj[1]->p, 0.5);
  EXPECT_DOUBLE_EQ(a.dinj[1]->q, -0.1);
  EXPECT_DOUBLE_EQ(a.dinj[1]->qsh, 0.05);
  EXPECT_DOUBLE_EQ(a.dinj[1]->fator, 1.5);

  // The log calls this card IGNORADO, yet its fields are read and kept.
  ASSERT_EQ(a.dger.n, 1);
  const ANAREDE::DGER &g = *a.dger[1];
  EXPECT_EQ(g.barra, 10);
  EXPECT_DOUBLE_EQ(g.pmin, 0.1);
  EXPECT_DOUBLE_EQ(g.pmax, 2.0);
  EXPECT_DOUBLE_EQ(g.fatorpart, 1.0);
  EXPECT_DOUBLE_EQ(g.fatorpartcrem, 2.0);
  EXPECT_DOUBLE_EQ(g.fpnominal, 0.9);
  EXPECT_DOUBLE_EQ(g.fsarmadura, 1.1);
  EXPECT_DOUBLE_EQ(g.fsrotor, 1.2);
  EXPECT_DOUBLE_EQ(g.angulomax, 80.0);
  EXPECT_DOUBLE_EQ(g.xmaquina, 0.2);
  EXPECT_DOUBLE_EQ(g.snominal, 2.2);

  ASSERT_EQ(a.dmot.n, 1);   // the M card is dropped
  const ANAREDE::DMOT &m = *a.dmot[1];
  EXPECT_EQ(m.barra, 12);
  EXPECT_EQ(m.codigo1, 1);
  EXPECT_DOUBLE_EQ(m.valor1, 10.0);
  EXPECT_EQ(m.codigo2, 2);
  EXPECT_DOUBLE_EQ(m.valor2, 3.0);
  EXPECT_DOUBLE_EQ(m.valor7, 8.0);

  ASSERT_EQ(a.dcsc.n, 1);
  const ANAREDE::DCSC &cs = *a.dcsc[1];
  EXPECT_DOUBLE_EQ(cs.xmin, 0.2);
  EXPECT_DOUBLE_EQ(cs.xmax, 0.4);
  EXPECT_DOUBLE_EQ(cs.xinicial, 0.3);   // the mean of the limits
  EXPECT_EQ(cs.modocontrole, 'X');
  EXPECT_EQ(cs.estado, 'L');
  EXPECT_EQ(cs.proprietario, 'F');
  EXPECT_DOUBLE_EQ(cs.valorespecificado, 1.5);
  EXPECT_EQ(cs.codigo1, 7);
  EXPECT_EQ(cs.codigo2, 8);

  ASSERT_EQ(a.dcer.n, 2);
  const ANAREDE::DCER &c1 = *a.dcer[1];
  EXPECT_EQ(c1.barra, 12);
  EXPECT_EQ(c1.grupo, 1);
  EXPECT_EQ(c1.unidades, 1);
  EXPECT_EQ(c1.barracontrolada, 10);
  EXPECT_DOUBLE_EQ(c1.r, 0.05);
  EXPECT_DOUBLE_EQ(c1.qger, 0.1);
  EXPECT_DOUBLE_EQ(c1.qmin, -0.5);
  EXPECT_DOUBLE_EQ(c1.qmax, 0.8);
  EXPECT_EQ(c1.controle, 'I');
  EXPECT_EQ(a.dcer[2]->grupo, 3);
  EXPECT_EQ(a.dcer[2]->unidades, 2);
  EXPECT_EQ(a.dcer[2]->controle, 'P');

  ASSERT_EQ(a.dcar.n, 2);
  const ANAREDE::DCAR &k1 = *a.dcar[1];
  EXPECT_EQ(k1.tipo1, "BARR");
  EXPECT_EQ(k1.numero1, 10);
  EXPECT_EQ(k1.condicao1, 'E');
  EXPECT_EQ(k1.tipo2, "AREA");
  EXPECT_EQ(k1.numero2, 2);
  // The four-digit reader leaves a blank condition as a space; the five-digit reader gives '\0'
  // for the same field. A test for "no condition" has to allow both.
  EXPECT_EQ(k1.condicao2, ' ');
  EXPECT_EQ(k1.tipo3, "");
  EXPECT_EQ(k1.operacao, 'A');
  EXPECT_DOUBLE_EQ(k1.a, 0.5);
  EXPECT_DOUBLE_EQ(k1.b, 0.2);
  EXPECT_DOUBLE_EQ(k1.c, 0.3);
  EXPECT_DOUBLE_EQ(k1.d, 0.4);
  EXPECT_DOUBLE_EQ(k1.vfld, 0.7);
  EXPECT_EQ(a.dcar[2]->operacao, 'M');   // stored whatever the operation
  EXPECT_DOUBLE_EQ(a.dcar[2]->vfld, 0.8);

  ASSERT_EQ(a.dgbt.n, 2);   // "99" ended the block
  EXPECT_EQ(a.dgbt[1]->grupo, "A");
  EXPECT_DOUBLE_EQ(a.dgbt[1]->tensao, 138.0);
  EXPECT_EQ(a.dgbt[2]->grupo, "B");
  EXPECT_DOUBLE_EQ(a.dgbt[2]->tensao, 13.8);

  // DELO appends whatever the operation; "99999" is a link numbered 9999 in a DC-link block.
  ASSERT_EQ(a.delo.n, 3);
  EXPECT_DOUBLE_EQ(a.delo[1]->tensao, 500.0);
  EXPECT_DOUBLE_EQ(a.delo[1]->potenciabase, 250.0);   // DASE of the DCTE block
  // A link's name keeps its trailing blanks, unlike the names of AC and DC buses, which come
  // trimmed.
  EXPECT_EQ(a.delo[1]->nome, "ELO UM              ");
  EXPECT_EQ(a.delo[1]->modo, 'M');
  EXPECT_EQ(a.delo[1]->estado, 'L');
  EXPECT_EQ(a.delo[2]->operacao, 'E');
  EXPECT_DOUBLE_EQ(a.delo[2]->potenciabase, 100.0);
  EXPECT_EQ(a.delo[3]->numero, 9999);
  EXPECT_EQ(a.delo[3]->modo, 'N');

  ASSERT_EQ(a.dcba.n, 2);
  EXPECT_EQ(a.dcba[1]->tipo, 1);
  // The base group of a DC bus is a single character, where that of an AC bus is text.
  EXPECT_EQ(a.dcba[1]->grupobase, '+');
  EXPECT_EQ(a.dcba[1]->nome, "RETIFICADOR");
  EXPECT_EQ(a.dcba[1]->grupolimite, "0");
  EXPECT_DOUBLE_EQ(a.dcba[1]->tensao, 560.3);
  EXPECT_DOUBLE_EQ(a.dcba[1]->tensaobase, 500.0);
  EXPECT_EQ(a.dcba[1]->elo, 1);
  EXPECT_EQ(a.dcba[2]->grupolimite, "C");
  EXPECT_DOUBLE_EQ(a.dcba[2]->tensao, 1.0);
  EXPECT_EQ(a.dcba[2]->elo, 1);

  ASSERT_EQ(a.dcli.n, 1);
  EXPECT_DOUBLE_EQ(a.dcli[1]->resistencia, 5.0);
  EXPECT_DOUBLE_EQ(a.dcli[1]->indutancia, 1.5);
  EXPECT_DOUBLE_EQ(a.dcli[1]->capacidade, 2000.0);
  EXPECT_EQ(a.dcli[1]->proprietario, 'F');

  ASSERT_EQ(a.dcnv.n, 1);
  const ANAREDE::DCNV &cv = *a.dcnv[1];
  EXPECT_EQ(cv.barraca, 12);
  EXPECT_EQ(cv.barracc, 20);
  EXPECT_EQ(cv.barraneutra, 21);
  EXPECT_EQ(cv.tipo, 'R');
  EXPECT_EQ(cv.pontes, 4);
  EXPECT_DOUBLE_EQ(cv.valor1, 1000.0);
  EXPECT_DOUBLE_EQ(cv.valor2, 0.2);
  EXPECT_DOUBLE_EQ(cv.valor7, 1.5);
  EXPECT_DOUBLE_EQ(cv.frequencia, 60.0);

  ASSERT_EQ(a.dccv.n, 1);
  const ANAREDE::DCCV &cc = *a.dccv[1];
  EXPECT_EQ(cc.modo, 'C');
  EXPECT_EQ(cc.tipo, 'F');
  EXPECT_DOUBLE_EQ(cc.valor1, 50.0);
  EXPECT_DOUBLE_EQ(cc.valor2, 10.0);
  // Inside a value field 9999 is an ordinary number; it neither ends the block nor counts as
  // blank.
  EXPECT_DOUBLE_EQ(cc.valor3, 9999.0);
  EXPECT_DOUBLE_EQ(cc.valor4, 26.0);
  EXPECT_DOUBLE_EQ(cc.valor8, 30.0);
  EXPECT_EQ(cc.inteiro, 60);
  EXPECT_DOUBLE_EQ(cc.valor9, 1.2);
  EXPECT_DOUBLE_EQ(cc.valor10, 0.9);
  EXPECT_DOUBLE_EQ(cc.valor11, 1.1);
}

// Follows E and M cards through several blocks of the same kind. A later block continues the list
// left by the earlier ones, so the order of the final names records the history of the operations.
TEST(AnaredeQuatro, OperacoesEFimDoArquivo)
{
  LIDO l = le(fixture("quatro_operacoes.pwf"));
  ANAREDE &a = *l.a;
  // "FIM" alone does not stop the reading, "FIM " does; the data lines of DCTG are card lines.
  const std::vector<LINHALOG> log = {
      {-1, "=== Importacao ANAREDE: QUATRO DIGITOS ===", ""},
      {0, "TITU: Titulo do Caso", "PROCESSADO"},
      {2, DBARTXT, "PROCESSADO"},
      {4, DBARTXT, "PROCESSADO"},
      {2, DLINTXT, "PROCESSADO"},
      {1, "DCTG: Dados de Contingencias", "IGNORADO"},
      {5, DBARTXT, "PROCESSADO"},
  };
  // For a card that appears more than once the count is the size of the list when the block ends,
  // not the number of cards in it: the last DBAR line says 5, and five names remain.
  EXPECT_EQ(l.log, log);
  std::vector<std::string> nomes;
  for (auto *b : a.dbar)
    nomes.push_back(b->nome);
  // 1 removed; 4 modified while absent (added); 2 modified (moved to the end); 3 removed by
  // "1", then added again by "2" in the next block.
  EXPECT_EQ(nomes, (std::vector<std::string>{"QUATRO", "DOIS NOVO", "CINCO", "TRES NOVO", "SEIS"}));
  // The lookup by number has to follow the list. It finds the bus added again and not the removed
  // one, and gives null for a bus that is gone.
  EXPECT_EQ(a.buscabarra(3)->nome, "TRES NOVO");
  EXPECT_EQ(a.buscabarra(1), nullptr);
  // The E card named circuit 1 from its to end: the first circuit 4-5 went, 5-4 stays.
  ASSERT_EQ(a.dlin.n, 2);
  EXPECT_EQ(a.dlin[1]->de, 5);
  // The two parallel candidates differ in reactance, so 0.2 tells which circuit survived the
  // removal.
  EXPECT_DOUBLE_EQ(a.dlin[1]->x, 0.2);
  EXPECT_EQ(a.dlin[2]->circuito, 2);
  EXPECT_DOUBLE_EQ(a.dlin[2]->x, 0.4);
  // The search ignores direction: asking for 4-5 finds the circuit stored as 5-4.
  EXPECT_EQ(a.buscalinha(4, 5, 1), a.dlin[1]);
}

// Many E and M cards over a large bus list: the result equals a plain replay of the cards.
TEST(AnaredeQuatro, MuitasOperacoesSobreListaGrande)
{
  // With 3000 buses, 1000 are removed (multiples of 3), 1000 are modified (the other even numbers)
  // and 1000 stay untouched, which leaves 2000 records.
  const int N = 3000;
  // Right-aligns a number in the four columns of the bus field, 7 becoming three blanks and a 7.
  // It holds for up to four digits only: with five, the unsigned subtraction would wrap to a huge
  // count. 9999 is out as well, being the end marker.
  auto num = [](int i) {
    std::string s = std::to_string(i);
    return std::string(4 - s.size(), ' ') + s;
  };
  // The first block only adds: the operation in column 6 is left blank and the name starts in
  // column 10. The block is closed before the second one opens, so each E and M card meets a
  // complete list.
  std::string t = "DBAR\n";
  for (int i = 1; i <= N; ++i)
    t += num(i) + "     B" + std::to_string(i) + "\n";
  t += "9999\nDBAR\n";
  // The reference model: a plain vector of numbers and names that undergoes the same operations
  // one by one, by linear search, with no index to go wrong.
  std::vector<std::pair<int, std::string>> esperado;
  for (int i = 1; i <= N; ++i)
    esperado.push_back({i, "B" + std::to_string(i)});
  // Takes a bus out of the model and keeps the order of the others. A number that is not there
  // changes nothing.
  auto tira = [&](int n) {
    auto it = std::find_if(esperado.begin(), esperado.end(), [&](auto &p) { return p.first == n; });
    if (it != esperado.end())
      esperado.erase(it);
  };
  // The cards run from the highest number down, so modified buses are appended in falling order.
  // The result is 1, 5, 7, ... 2999 and then 2998, 2996, ... 4, 2; a reader that kept the list
  // sorted, or modified records in place, would not match.
  for (int i = N; i >= 1; --i) {
    // Multiples of 3 are tested first, so a multiple of 6 is removed and not modified. Bus 6
    // checks this at the end.
    if (i % 3 == 0) {
      t += num(i) + " E\n";
      tira(i);
    } else if (i % 2 == 0) {
      // Modification is a removal followed by an append, and the model repeats both steps.
      t += num(i) + " M   M" + std::to_string(i) + "\n";
      tira(i);
      esperado.push_back({i, "M" + std::to_string(i)});
    }
  }
  t += "9999\n";
  LIDO l = letexto(t, 4);
  // The sizes must agree before the loop, which indexes the model by the reader's count. The model
  // counts from 0 and the reader's list from 1.
  ASSERT_EQ(l.a->dbar.n, (int)esperado.size());
  for (int i = 1; i <= l.a->dbar.n; ++i) {
    ASSERT_EQ(l.a->dbar[i]->numero, esperado[i - 1].first) << i;
    ASSERT_EQ(l.a->dbar[i]->nome, esperado[i - 1].second) << i;
  }
  EXPECT_EQ(l.log.back(), (LINHALOG{(int)esperado.size(), DBARTXT, "PROCESSADO"}));
  // The index by number is checked after all the removals: 6 went with an E card, 8 was replaced
  // by an M card.
  EXPECT_EQ(l.a->buscabarra(6), nullptr);
  EXPECT_EQ(l.a->buscabarra(8)->nome, "M8");
}

TEST(AnaredeQuatro, MarcadoresDeFimEComentarios)
{
  {
    // An empty file is no error and logs nothing.
    LIDO l = letexto("", 4);
    EXPECT_TRUE(l.log.empty());
  }
  {
    // The line after TITU is taken as the title whatever it says, so this "DBAR" opens no block.
    // The two lines that follow are then read outside any block and leave no trace in the log.
    LIDO l = letexto("TITU\nDBAR\n   1    TITULO\n9999\n", 4);   // the title line is dropped
    EXPECT_EQ(l.log, (std::vector<LINHALOG>{{0, "TITU: Titulo do Caso", "PROCESSADO"}}));
    EXPECT_EQ(l.a->dbar.n, 0);
  }
  {
    // A block cut short by the end of the file keeps its records, once each.
    LIDO l = letexto("DBAR\n(comentario\n   1    UM\n   2    DOIS", 4);
    // The last card counts although no newline follows it, and the line starting with "(" is
    // passed over.
    EXPECT_EQ(l.a->dbar.n, 2);
    EXPECT_EQ(l.log, (std::vector<LINHALOG>{{2, DBARTXT, "PROCESSADO"}}));
  }
  {
    // Bus 9999 cannot be read: its line ends the block and the next lines are card lines.
    LIDO l = letexto("DBAR\n   1    UM\n9999    NOVE\n   2    DOIS\n9999\n", 4);
    // Only bus 1 is kept. Bus 2 stands after the end of the block and is no data line any more.
    EXPECT_EQ(l.a->dbar.n, 1);
  }
  {
    // DARE ends at 99 wherever it stands in columns 1-4, and at 9 9; comments may be indented.
    LIDO l = letexto("DARE\n  (comentario\n   1        AREA\n9 9 \n   2\n9999\n", 4);
    EXPECT_EQ(l.a->dare.n, 1);
    LIDO m = letexto("DARE\n   1\n  99\n   2\n9999\n", 4);
    EXPECT_EQ(m.a->dare.n, 1);
  }
  {
    // DGBT ends at a line holding exactly "99"; "99 " is a group.
    LIDO l = letexto("DGBT\nA  138.\n99 \n99999\nB  13.8\n9999\n", 4);
    // The line "99999" does end the block, so group B stays out and the count is 2.
    ASSERT_EQ(l.a->dgbt.n, 2);
    EXPECT_EQ(l.a->dgbt[2]->grupo, "99");
  }
  {
    // The DC-link blocks compare five columns: "9999 " is a record, "9999" the end.
    LIDO l = letexto("DCBA\n9999  \n  10  \n9999\n", 4);
    ASSERT_EQ(l.a->dcba.n, 2);
    EXPECT_EQ(l.a->dcba[1]->numero, 9999);
  }
  {
    // "FIM" in lower case is a card code too.
    LIDO l = letexto("fim \nDBAR\n   1\n9999\n", 4);
    EXPECT_TRUE(l.log.empty());
  }
}

// Two properties of files written under Windows: lines ending in CR LF, and one-byte accented
// letters that must come out as UTF-8.
TEST(AnaredeQuatro, FimDeLinhaCRLFENomesWindows1252)
{
  // cols places each text at a column counted from 1, so the pair {3, "10"} right-aligns the
  // number in columns 1 to 4.
  std::string t = "DBAR\r\n" +
                  cols({{3, "10"}, {8, "1"}, {10, "S\xC3O PAULO"}, {23, "1020"}, {71, "12"}}) +
                  "\r\n" + cols({{3, "11"}, {10, "JOS\xC9"}, {22, "X"}}) + "\r\n9999\r\nFIM \r\n" +
                  "DBAR\r\n  12\r\n9999\r\n";
  LIDO l = letexto(t, 4);
  ASSERT_EQ(l.a->dbar.n, 2);
  // One byte becomes two: C3 is an A with tilde in Windows-1252 and is written C3 83 in UTF-8;
  // likewise C9, an E with acute accent, becomes C3 89.
  EXPECT_EQ(l.a->dbar[1]->nome, "S\xC3\x83O PAULO");
  // Without a decimal point the voltage has three implied decimals: 1020 is 1.020.
  EXPECT_DOUBLE_EQ(l.a->dbar[1]->tensao, 1.02);
  EXPECT_EQ(l.a->dbar[1]->area, 12);
  EXPECT_EQ(l.a->dbar[2]->nome, "JOS\xC3\x89");
  // The group is the last field of its line, directly before the CR. The CR has to go before the
  // columns are cut, or it would end up in this text.
  EXPECT_EQ(l.a->dbar[2]->grupolimite, "X");
}

// A NUL or other control byte inside a name would cut or break the name in a saved case: it is
// replaced and the line logged as a warning.
TEST(AnaredeQuatro, CaracteresDeControleNosNomes)
{
  // The length is given explicitly because a string built from the bare literal would stop at the
  // NUL. Seven counts the NUL itself between "UM" and "DOIS".
  std::string t = "DBAR\n" + cols({{3, "10"}, {10, std::string("UM\0DOIS", 7)}}) + "\n" +
                  cols({{3, "11"}, {10, "TR\x01S\x7F"}}) + "\n9999\n";
  LIDO l = letexto(t, 4);
  ASSERT_EQ(l.a->dbar.n, 2);
  EXPECT_EQ(l.a->dbar[1]->nome, "UM_DOIS");
  // Byte 7F is replaced as well as those below the blank. Each bad byte becomes one underscore, so
  // the name keeps its length.
  EXPECT_EQ(l.a->dbar[2]->nome, "TR_S_");
  std::vector<LINHALOG> avisos;
  for (const LINHALOG &r : l.log)
    if (r.status == "AVISO")
      avisos.push_back(r);
  EXPECT_EQ(avisos, (std::vector<LINHALOG>{
                        {-1, "Linha 2: caractere de controle substituido por '_' no campo de texto", "AVISO"},
                        {-1, "Linha 3: caractere de controle substituido por '_' no campo de texto", "AVISO"}}));
}

// A bus added twice would give two sets of devices at one bus: the later card replaces the earlier
// record in its place, with a warning.
TEST(AnaredeQuatro, BarraRepetida)
{
  // The third card repeats bus 10 with another name and a load that the first card did not have.
  std::string t = "DBAR\n" + cols({{3, "10"}, {10, "UM"}}) + "\n" + cols({{3, "11"}, {10, "DOIS"}}) + "\n" +
                  cols({{3, "10"}, {10, "OUTRA"}, {56, "30."}}) + "\n9999\n";
  LIDO l = letexto(t, 4);
  ASSERT_EQ(l.a->dbar.n, 2);
  // The repeated bus keeps the first position, whereas an M card would have moved it to the end.
  EXPECT_EQ(l.a->dbar[1]->numero, 10);
  EXPECT_EQ(l.a->dbar[1]->nome, "OUTRA");
  // The load shows that the whole record was replaced and not just its name.
  EXPECT_NE(l.a->dbar[1]->pcarga, 0.0);
  // Searched for anywhere in the log, so the test does not depend on where the warning falls among
  // the other lines.
  EXPECT_NE(std::find(l.log.begin(), l.log.end(),
                      LINHALOG{-1, "Linha 4: Barra 10 repetida nos Dados de Barra; valem os dados desta linha", "AVISO"}),
            l.log.end());
}

// The five-digit counterpart of the test of all cards. Its columns and end markers differ from the
// four-digit ones, so values are checked again field by field.
TEST(AnaredeCinco, CartoesDeCincoDigitos)
{
  LIDO l = le(fixture("cinco.pwf"));
  ANAREDE &a = *l.a;
  ASSERT_EQ(l.digitos, 5);
  const std::vector<LINHALOG> log = {
      {-1, "=== Importacao ANAREDE: CINCO DIGITOS ===", ""},
      {0, "TITU: Titulo do Caso", "PROCESSADO"},
      {0, "DOPC: Dados de Controle de Execucao", "PROCESSADO PARCIALMENTE"},
      {0, "DCTE: Dados de Constantes", "PROCESSADO PARCIALMENTE"},
      {3, "DBAR: Dados de Barra CA", "PROCESSADO"},
      {1, "DLIN: Dados de Circuito CA", "PROCESSADO"},
      {3, "DSHL: Dados de Shunt de Circuito CA", "PROCESSADO"},
      {2, "DBSH: Dados de Shunts Individualizados", "PROCESSADO"},
      {1, "DINJ:Dados de Injecao de Modelo Equivalente", "PROCESSADO"},
      {2, "DGER: Dados de Barra de Geracao", "IGNORADO"},
      {1, "DMOT: Dados de Motor de Inducao", "IGNORADO"},
      {2, "DCAR: Dados de Carga Funcao da Tensao", "PROCESSADO"},
      {2, "DGBT: Dados de Grupo Base de Tensao", "PROCESSADO"},
      {2, "DARE: Dados de Area", "PROCESSADO"},
  };
  EXPECT_EQ(l.log, log);

  // DOPC ends at "99999"; DCTE names in any case, "9999" neither ends it nor sets anything.
  EXPECT_EQ(a.qlim, 1);
  EXPECT_EQ(a.crem, 0);
  EXPECT_EQ(a.ctap, 1);
  EXPECT_DOUBLE_EQ(a.tepa, 0.5);
  EXPECT_DOUBLE_EQ(a.tlvc, 0.3);
  EXPECT_DOUBLE_EQ(a.zmin, 0.01);

  // The line "9999" is a bus whose empty operation drops it; "99999 ..." ends the block.
  ASSERT_EQ(a.dbar.n, 3);
  // Bus numbers above 9999 show that the full five columns are read.
  const ANAREDE::DBAR &b1 = *a.dbar[1];
  EXPECT_EQ(b1.numero, 10001);
  EXPECT_EQ(b1.estado, 'L');
  EXPECT_EQ(b1.tipo, 2);
  EXPECT_EQ(b1.grupobase, "1");
  EXPECT_EQ(b1.nome, "ALFA");
  EXPECT_EQ(b1.grupolimite, "A1");
  EXPECT_DOUBLE_EQ(b1.tensao, 1.05);
  // 30 degrees written out in radians, which checks the conversion without relying on GRAU.
  EXPECT_DOUBLE_EQ(b1.angulo, 0.5235987755982988);
  EXPECT_DOUBLE_EQ(b1.pger, 1.0);
  EXPECT_DOUBLE_EQ(b1.qger, 0.2);
  EXPECT_DOUBLE_EQ(b1.qmin, -0.5);
  EXPECT_DOUBLE_EQ(b1.qmax, 0.5);
  EXPECT_EQ(b1.barracontrolada, 20002);
  EXPECT_DOUBLE_EQ(b1.pcarga, 0.1);
  EXPECT_DOUBLE_EQ(b1.qcarga, 0.05);
  EXPECT_DOUBLE_EQ(b1.shunt, -0.2);
  EXPECT_EQ(b1.area, 12);
  EXPECT_DOUBLE_EQ(b1.tensaodef, 1.0);
  const ANAREDE::DBAR &b2 = *a.dbar[2];
  // A blank bus state is stored as a blank, whereas a blank end-shunt state is turned into "L".
  // The two must not be tested the same way.
  EXPECT_EQ(b2.estado, ' ');
  EXPECT_EQ(b2.grupobase, "0");
  EXPECT_EQ(b2.grupolimite, "0");
  EXPECT_DOUBLE_EQ(b2.tensao, 1.0);
  const ANAREDE::DBAR &b3 = *a.dbar[3];   // M of a bus not yet read adds it
  EXPECT_EQ(b3.operacao, 'M');
  EXPECT_EQ(b3.estado, 'D');
  EXPECT_EQ(b3.grupobase, "BB");
  EXPECT_DOUBLE_EQ(b3.tensao, 0.98);

  ASSERT_EQ(a.dlin.n, 1);   // the E card found nothing to remove
  const ANAREDE::DLIN &c = *a.dlin[1];
  EXPECT_EQ(c.de, 10001);
  EXPECT_EQ(c.para, 20002);
  EXPECT_DOUBLE_EQ(c.x, 0.1);
  EXPECT_DOUBLE_EQ(c.b, 0.05);
  EXPECT_DOUBLE_EQ(c.tap, 1.0);
  EXPECT_DOUBLE_EQ(c.defasagem, -30 * GRAU);
  EXPECT_EQ(c.barracontrolada, -20002);
  EXPECT_DOUBLE_EQ(c.snom, 1.0);
  EXPECT_DOUBLE_EQ(c.smax, 1.2);
  EXPECT_EQ(c.passos, 17);

  // End-shunt states: blank gives "L"; the to-end state is read in column 33 and in 35.
  ASSERT_EQ(a.dshl.n, 3);
  EXPECT_EQ(a.dshl[1]->estadode, "D");
  EXPECT_EQ(a.dshl[1]->estadopara, "L");
  EXPECT_DOUBLE_EQ(a.dshl[1]->qde, -0.5);
  EXPECT_DOUBLE_EQ(a.dshl[1]->qpara, 0.2);
  EXPECT_EQ(a.dshl[2]->estadode, "L");
  EXPECT_EQ(a.dshl[2]->estadopara, "D");
  EXPECT_EQ(a.dshl[3]->estadode, "L");
  EXPECT_EQ(a.dshl[3]->estadopara, "D");

  // Banks: "99999" among unit lines is a unit; the E bank is dropped with its units; a header
  // followed by FBAN has group 0; a stray FBAN is passed over.
  ASSERT_EQ(a.dbsh.n, 2);
  const ANAREDE::DBSH &s1 = *a.dbsh[1];
  EXPECT_EQ(s1.linha, 30);
  EXPECT_EQ(s1.de, 10001);
  EXPECT_EQ(s1.para, 0);
  EXPECT_EQ(s1.circuito, 1);
  // A bank on a bus has 0 for both the to bus and the end; a bank on a circuit names the end where
  // it is connected, as the second one does with 20002.
  EXPECT_DOUBLE_EQ(s1.q, -1.8);
  EXPECT_EQ(s1.extremidade, 0);
  // The group comes from the first two columns of the bank's last unit line, so the unit line
  // "99999" gives 99.
  EXPECT_EQ(s1.grupo, 99);
  const ANAREDE::DBSH &s2 = *a.dbsh[2];
  EXPECT_EQ(s2.para, 20002);
  EXPECT_EQ(s2.circuito, 2);
  EXPECT_EQ(s2.modo, 'X');
  EXPECT_EQ(s2.extremidade, 20002);
  EXPECT_EQ(s2.grupo, 0);

  ASSERT_EQ(a.dinj.n, 1);
  EXPECT_EQ(a.dinj[1]->barra, 20002);
  EXPECT_DOUBLE_EQ(a.dinj[1]->p, 0.5);
  EXPECT_DOUBLE_EQ(a.dinj[1]->qsh, 0.05);
  EXPECT_DOUBLE_EQ(a.dinj[1]->fator, 1.5);

  // The same generator in the documented columns and in the wider ones of real files.
  ASSERT_EQ(a.dger.n, 2);
  for (int i = 1; i <= 2; ++i) {
    const ANAREDE::DGER &g = *a.dger[i];
    EXPECT_DOUBLE_EQ(g.pmin, 0.1) << i;
    EXPECT_DOUBLE_EQ(g.pmax, 2.0) << i;
    EXPECT_DOUBLE_EQ(g.fatorpart, 1.0) << i;
    EXPECT_DOUBLE_EQ(g.fatorpartcrem, 2.0) << i;
    EXPECT_DOUBLE_EQ(g.fpnominal, 0.9) << i;
    EXPECT_DOUBLE_EQ(g.fsarmadura, 1.1) << i;
    EXPECT_DOUBLE_EQ(g.fsrotor, 1.2) << i;
    EXPECT_DOUBLE_EQ(g.angulomax, 80.0) << i;
    EXPECT_DOUBLE_EQ(g.xmaquina, 0.2) << i;
    EXPECT_DOUBLE_EQ(g.snominal, 2.2) << i;
  }

  ASSERT_EQ(a.dmot.n, 1);
  EXPECT_EQ(a.dmot[1]->codigo1, 1);
  EXPECT_DOUBLE_EQ(a.dmot[1]->valor1, 10.0);
  EXPECT_EQ(a.dmot[1]->codigo2, 2);
  EXPECT_DOUBLE_EQ(a.dmot[1]->valor2, 3.0);
  EXPECT_DOUBLE_EQ(a.dmot[1]->valor7, 8.0);

  ASSERT_EQ(a.dcar.n, 2);
  const ANAREDE::DCAR &k1 = *a.dcar[1];
  EXPECT_EQ(k1.tipo1, "BARR");
  EXPECT_EQ(k1.numero1, 10001);
  EXPECT_EQ(k1.condicao1, '\0');   // blank one-letter fields are trimmed away
  EXPECT_EQ(k1.operacao, 'A');
  EXPECT_DOUBLE_EQ(k1.a, 1.0);
  EXPECT_DOUBLE_EQ(k1.vfld, 0.7);
  const ANAREDE::DCAR &k2 = *a.dcar[2];
  EXPECT_EQ(k2.tipo1, "AREA");
  EXPECT_EQ(k2.numero1, 12);
  EXPECT_EQ(k2.condicao1, 'E');
  EXPECT_EQ(k2.tipo2, "BARR");
  EXPECT_EQ(k2.numero2, 20002);
  EXPECT_EQ(k2.operacao, 'M');
  EXPECT_DOUBLE_EQ(k2.b, 0.2);
  EXPECT_DOUBLE_EQ(k2.c, 0.3);
  EXPECT_DOUBLE_EQ(k2.d, 0.4);
  EXPECT_DOUBLE_EQ(k2.vfld, 0.8);

  // "99" ends neither DGBT nor DARE in five-digit files.
  ASSERT_EQ(a.dgbt.n, 2);
  EXPECT_EQ(a.dgbt[1]->grupo, "A1");
  EXPECT_DOUBLE_EQ(a.dgbt[1]->tensao, 500.0);
  EXPECT_EQ(a.dgbt[2]->grupo, "99");
  ASSERT_EQ(a.dare.n, 2);
  EXPECT_EQ(a.dare[1]->numero, 12);
  EXPECT_EQ(a.dare[1]->nome, "AREA DOZE");
  EXPECT_DOUBLE_EQ(a.dare[1]->intercambio, 0.1);
  EXPECT_EQ(a.dare[2]->numero, 99);
}

TEST(AnaredeCinco, BancosDeShunt)
{
  // The header of a bank at bus 7 with a value of -20; the unit lines and the closing FBAN are
  // added by each case as needed.
  const std::string cab = cols({{1, "    7"}, {36, "-20."}});
  {
    // The end of the file inside a bank's unit lines closes the bank.
    LIDO l = letexto("DBSH\n" + cab + "\n10        1\n20        1", 5);
    ASSERT_EQ(l.a->dbsh.n, 1);
    // Each unit line overwrites the group, so of 10 and 20 the last one stays.
    EXPECT_EQ(l.a->dbsh[1]->grupo, 20);
    EXPECT_EQ(l.log, (std::vector<LINHALOG>{{1, "DBSH: Dados de Shunts Individualizados", "PROCESSADO"}}));
  }
  {
    // No line for an empty list.
    LIDO l = letexto("DBSH\n" + cols({{1, "    7"}, {7, "E"}}) + "\nFBAN\n99999\n", 5);
    // The E header keeps its bank out of the list. With no record the block logs nothing, unlike a
    // block that holds one.
    EXPECT_EQ(l.a->dbsh.n, 0);
    EXPECT_TRUE(l.log.empty());
  }
  {
    // Four-digit files have no such card: its lines are passed over as card lines, the card named
    // as one the reader does not know.
    LIDO l = letexto("DBSH\n" + cab + "\nFBAN\n9999\n", 4);
    EXPECT_EQ(l.a->dbsh.n, 0);
    EXPECT_EQ(l.log, (std::vector<LINHALOG>{{1, "DBSH: Codigo nao reconhecido pelo importador", "IGNORADO"},
                                            {1, "FBAN: Codigo nao reconhecido pelo importador", "IGNORADO"}}));
  }
}

TEST(AnaredeErros, CodigoELinhaDeCadaCartao)
{
  const std::string dlin4 = cols({{3, "10"}, {11, "12"}, {24, "5."}});
  const struct {
    int digitos;
    std::string conteudo;
    std::string msg;
  } casos[] = {
      {4, "TITU\ncaso\nDBAR\n   1\n\n9999\n", "Linha 5: No. da Barra Nulo nos Dados de Barra"},
      {4, "DLIN\n" + cols({{11, "12"}, {24, "5."}}) + "\n",
       "Linha 2: No. da Barra DE Nulo nos Dados de Circuito"},
      {4, "DLIN\n" + cols({{3, "10"}, {24, "5."}}) + "\n",
       "Linha 2: No. da Barra PARA Nulo nos Dados de Circuito"},
      {4, "DLIN\n" + dlin4 + "\n" + cols({{3, "10"}, {11, "12"}}) + "\n",
       "Linha 3: Resistencia e Reatancia Nulas nos Dados de Circuito"},
      {4, "DLIN\n" + cols({{3, "10"}, {11, "12"}, {24, "5."}, {41, "1100"}, {46, "0900"}}) + "\n",
       "Linha 2: Tap minimo MAIOR que tap maximo nos Dados de Circuito"},
      {4, "DARE\n" + cols({{20, "SEM NUMERO"}}) + "\n", "Linha 2: No. da Area Nulo nos Dados de Area"},
      {4, "DSHL\n" + cols({{11, "12"}, {16, "-10."}}) + "\n",
       "Linha 2: No. da Barra DE Nulo nos Dados de Shunt de Linha"},
      {4, "DSHL\n" + cols({{3, "10"}, {16, "-10."}}) + "\n",
       "Linha 2: No. da Barra PARA Nulo nos Dados de Shunt de Linha"},
      {4, "DINJ\n" + cols({{8, "10."}}) + "\n", "Linha 2: No. da Barra Nulo nos Dados de Injecao"},
      {4, "DGER\n" + cols({{8, "10."}}) + "\n", "Linha 2: No. da Barra Nulo nos Dados de Geracao"},
      {4, "DMOT\n" + cols({{8, "1"}}) + "\n",
       "Linha 2: No. da Barra Nulo nos Dados de Motor de Inducao"},
      {4, "DCSC\n" + cols({{11, "12"}}) + "\n", "Linha 2: No. da Barra DE Nulo nos Dados de TCSC"},
      {4, "DCSC\n" + cols({{3, "10"}}) + "\n", "Linha 2: No. da Barra PARA Nulo nos Dados de TCSC"},
      {4, "DCER\n" + cols({{26, "10."}}) + "\n", "Linha 2: No. da Barra Nulo nos Dados de SVC"},
      {4, "DELO\n" + cols({{8, "500."}}) + "\n", "Erro nao Registrado [IO anarede]"},
      {4, "DCLI\n" + cols({{3, "20"}, {11, "21"}}) + "\n", "Erro nao Registrado [IO anarede]"},
      {4, "DCCV\n" + cols({{8, "C"}}) + "\n", "Erro nao Registrado [IO anarede]"},
      {5, "DBAR\n" + cols({{1, "    1"}}) + "\n\n", "Linha 3: No. da Barra Nulo nos Dados de Barra"},
      {5, "DLIN\n" + cols({{1, "    1"}, {11, "    2"}, {27, "1."}}) + "\n9999\n",
       "Linha 3: No. da Barra PARA Nulo nos Dados de Circuito"},
      {5, "DBSH\n" + cols({{7, "A"}, {36, "-10."}}) + "\nFBAN\n",
       "Linha 2: No. da Barra DE Nulo nos Dados de Shunt Individualizados"},
      {5, "DBSH\n" + cols({{1, "    1"}, {9, "    2"}, {36, "-10."}}) + "\nFBAN\n",
       "Linha 2: Extremidade nao corresponde ao No. da Barra DE ou PARA nos Dados de Shunt "
       "Individualizados"},
      {5, "DCNV\n" + cols({{8, "    9"}}) + "\n", "Erro nao Registrado [IO anarede]"},
  };
  for (const auto &c : casos) {
    // Stays empty when nothing is thrown, so a reader that accepts the bad card fails the
    // comparison of messages.
    std::string msg;
    // The reading is set up here and not through letexto, because the log must still be at hand
    // after the exception.
    LIDO l;
    l.a->log = capturalog;
    registros().clear();
    std::string arquivo = gravatemp("erro.pwf", c.conteudo);
    try {
      if (c.digitos == 4)
        l.a->importa4(arquivo);
      else
        l.a->importa5(arquivo);
    } catch (const EXCEPTION &e) {
      msg = e.msg();
    }
    EXPECT_EQ(msg, c.msg) << c.conteudo;
    // Stops the test before back() is called on an empty log, which would be undefined behaviour.
    ASSERT_FALSE(registros().empty()) << c.conteudo;
    EXPECT_EQ(registros().back(), (LINHALOG{-1, PARADA, ""})) << c.conteudo;
  }
}

TEST(AnaredeErros, RegistrosAnterioresFicamNasListas)
{
  // The removed bus leaves no hole behind when an error ends the reading.
  std::string t = "DBAR\n   1   UM\n   2   DOIS\n   1 E\n   3   TRES\n\n";
  // The reader is a local of the test, so its lists can be examined after the exception.
  ANAREDE a;
  // The blank sixth line is what ends the reading; the four cards before it have already been
  // applied.
  EXPECT_THROW(a.importa4(gravatemp("parcial.pwf", t)), EXCEPTION);
  ASSERT_EQ(a.dbar.n, 2);
  EXPECT_EQ(a.dbar[1]->numero, 2);
  EXPECT_EQ(a.dbar[2]->numero, 3);
  // The index points to the record at its final place in the list, even though the reading never
  // reached the end of the block.
  EXPECT_EQ(a.buscabarra(3), a.dbar[2]);
}

// Folder of the public samples. The tests that use it skip themselves when the files are absent.
static std::string pastapublica() { return std::string(VZ_DATA_DIR) + "/pwf"; }

// Checks one real file in detail against values taken from its cards, where the fixtures were laid
// out for the purpose.
TEST(AnaredePublicos, NoveBarras)
{
  std::string arquivo = pastapublica() + "/9barras1.pwf";
  if (!std::filesystem::exists(arquivo))
    GTEST_SKIP() << "sem os arquivos publicos: " << arquivo;
  LIDO l = le(arquivo);
  ANAREDE &a = *l.a;
  EXPECT_EQ(l.digitos, 5);
  const std::vector<LINHALOG> log = {
      {-1, "=== Importacao ANAREDE: CINCO DIGITOS ===", ""},
      {0, "TITU: Titulo do Caso", "PROCESSADO"},
      {0, "DOPC: Dados de Controle de Execucao", "PROCESSADO PARCIALMENTE"},
      {9, "DBAR: Dados de Barra CA", "PROCESSADO"},
      {10, "DLIN: Dados de Circuito CA", "PROCESSADO"},
      {7, "DSHL: Dados de Shunt de Circuito CA", "PROCESSADO"},
      {4, "DBSH: Dados de Shunts Individualizados", "PROCESSADO"},
      {2, "DCSC: Dados de Capacitor Serie Controlado", "PROCESSADO PARCIALMENTE"},
      {2, "DCER: Dados de Compensador Estatico de Reativos", "PROCESSADO"},
      {2, "DGER: Dados de Barra de Geracao", "IGNORADO"},
      {1, "DGLT: Dados de Grupo de Limite de Tensao", "IGNORADO"},
      {1, "DARE: Dados de Area", "PROCESSADO"},
      {2, "DGBT: Dados de Grupo Base de Tensao", "PROCESSADO"},
      {0, "DGGB: Representação Grafica de Grupo Base de Tensao", "IGNORADO"},
  };
  EXPECT_EQ(l.log, log);

  EXPECT_EQ(a.qlim, 1);
  EXPECT_EQ(a.crem, 1);
  EXPECT_EQ(a.ctap, 1);
  EXPECT_EQ(a.flat, 0);
  EXPECT_EQ(a.part, 1);

  const ANAREDE::DBAR &b1 = *a.dbar[1];
  EXPECT_EQ(b1.linha, 9);
  EXPECT_EQ(b1.tipo, 2);
  EXPECT_EQ(b1.grupobase, "A");
  EXPECT_EQ(b1.nome, "BAR-1 GER1");
  EXPECT_DOUBLE_EQ(b1.tensao, 1.0);
  EXPECT_DOUBLE_EQ(b1.pger, 2.302);
  EXPECT_DOUBLE_EQ(b1.qger, 0.354);
  EXPECT_DOUBLE_EQ(b1.qmin, -3.5);
  EXPECT_DOUBLE_EQ(b1.qmax, 3.5);
  EXPECT_EQ(b1.area, 1);
  const ANAREDE::DBAR &b2 = *a.dbar[2];
  // The bus types follow ANAREDE: 2 is the reference, 1 a voltage-controlled bus and 0 a load bus.
  // Buses 1, 2 and 9 cover the three.
  EXPECT_EQ(b2.tipo, 1);
  EXPECT_DOUBLE_EQ(b2.angulo, -8.4 * GRAU);
  EXPECT_DOUBLE_EQ(b2.qger, 0.2448);
  const ANAREDE::DBAR &b9 = *a.dbar[9];
  EXPECT_EQ(b9.numero, 9);
  EXPECT_EQ(b9.tipo, 0);
  EXPECT_EQ(b9.grupobase, "E");
  EXPECT_DOUBLE_EQ(b9.tensao, 0.952);
  EXPECT_DOUBLE_EQ(b9.angulo, -18 * GRAU);
  EXPECT_DOUBLE_EQ(b9.pcarga, 0.75);
  EXPECT_DOUBLE_EQ(b9.qcarga, 0.28);

  const ANAREDE::DLIN &t1 = *a.dlin[1];
  EXPECT_EQ(t1.de, 1);
  EXPECT_EQ(t1.para, 3);
  EXPECT_DOUBLE_EQ(t1.x, 0.0534);
  EXPECT_DOUBLE_EQ(t1.tap, 1.0);
  EXPECT_DOUBLE_EQ(t1.snom, 3.0);
  const ANAREDE::DLIN &l10 = *a.dlin[10];
  EXPECT_DOUBLE_EQ(l10.r, 0.039);
  EXPECT_DOUBLE_EQ(l10.x, 0.17);
  EXPECT_DOUBLE_EQ(l10.b, 0.358);
  EXPECT_EQ(l10.tap, 0.0);

  EXPECT_EQ(a.dshl[2]->circuito, 2);
  EXPECT_DOUBLE_EQ(a.dshl[2]->qde, -0.73);
  // The shunt of this circuit is at its to end only; the other end reads as 0.
  EXPECT_DOUBLE_EQ(a.dshl[5]->qde, 0.0);
  EXPECT_DOUBLE_EQ(a.dshl[5]->qpara, -0.91);
  EXPECT_DOUBLE_EQ(a.dshl[6]->qpara, -0.95);
  for (auto *s : a.dshl) {
    EXPECT_EQ(s->estadode, "L");
    EXPECT_EQ(s->estadopara, "L");
  }

  // One array per field and one position per bank. The third bank alone is on a circuit, 3-4, and
  // is connected at end 3; the others are on buses and have 0 in both fields. The values are in
  // per unit of 100 Mvar, so -110 Mvar is -1.1.
  const int de[] = {1, 2, 3, 6}, para[] = {0, 0, 4, 0}, ext[] = {0, 0, 3, 0}, grupo[] = {10, 30, 10, 40};
  // The bank of bus 3 leaves its initial value blank: its one unit in operation of -110 Mvar.
  const double q[] = {-1.8, 22.23, -1.1, 14.0};
  for (int i = 0; i < 4; ++i) {
    // The arrays count from 0 and the list from 1.
    const ANAREDE::DBSH &s = *a.dbsh[i + 1];
    EXPECT_EQ(s.de, de[i]) << i;
    EXPECT_EQ(s.para, para[i]) << i;
    EXPECT_EQ(s.extremidade, ext[i]) << i;
    EXPECT_EQ(s.grupo, grupo[i]) << i;
    EXPECT_DOUBLE_EQ(s.q, q[i]) << i;
  }
  EXPECT_EQ(a.dbsh[3]->circuito, 3);

  EXPECT_EQ(a.dcsc[1]->de, 7);
  EXPECT_EQ(a.dcsc[1]->para, 8);
  EXPECT_EQ(a.dcsc[1]->proprietario, 'F');
  // The reactance of a series capacitor is negative, and the sign is kept.
  EXPECT_DOUBLE_EQ(a.dcsc[1]->xinicial, -0.02425);
  EXPECT_EQ(a.dcsc[2]->proprietario, 'T');

  const ANAREDE::DCER &c1 = *a.dcer[1], &c2 = *a.dcer[2];
  EXPECT_EQ(c1.barra, 4);
  EXPECT_EQ(c1.grupo, 10);
  EXPECT_EQ(c1.unidades, 1);
  EXPECT_EQ(c1.barracontrolada, 4);
  EXPECT_DOUBLE_EQ(c1.r, 0.01);
  EXPECT_DOUBLE_EQ(c1.qger, 0.1208);
  EXPECT_DOUBLE_EQ(c1.qmin, -1.5);
  EXPECT_DOUBLE_EQ(c1.qmax, 2.5);
  EXPECT_EQ(c1.controle, 'I');
  EXPECT_EQ(c2.grupo, 90);
  EXPECT_DOUBLE_EQ(c2.qger, -1.73);
  EXPECT_EQ(c2.controle, 'P');

  // The generator limits are in the wider columns of real files.
  EXPECT_DOUBLE_EQ(a.dger[1]->pmax, 6.5);
  EXPECT_DOUBLE_EQ(a.dger[1]->fatorpartcrem, 100.0);
  EXPECT_DOUBLE_EQ(a.dger[2]->pmax, 13.5);

  EXPECT_EQ(a.dare[1]->nome, "*** AREA 1 ***");
  EXPECT_EQ(a.dgbt[1]->grupo, "A");
  EXPECT_DOUBLE_EQ(a.dgbt[1]->tensao, 13.8);
  EXPECT_EQ(a.dgbt[2]->grupo, "E");
  EXPECT_DOUBLE_EQ(a.dgbt[2]->tensao, 230.0);
}

// A broad check over whatever samples the folder holds: instead of fixed values it tests
// properties that a shift of columns would break.
TEST(AnaredePublicos, TodosOsArquivosSaoLidos)
{
  std::string pasta = pastapublica();
  if (!std::filesystem::is_directory(pasta))
    GTEST_SKIP() << "sem os arquivos publicos: " << pasta;
  int lidos = 0;
  for (const auto &e : std::filesystem::directory_iterator(pasta)) {
    std::string ext = e.path().extension().string();
    // Both spellings of the extension occur among the samples. Subfolders, such as the one with
    // the reference solutions, and other files are passed over.
    if (!e.is_regular_file() || (ext != ".pwf" && ext != ".PWF"))
      continue;
    // Adds the file's path to each failure reported in this round of the loop.
    SCOPED_TRACE(e.path().string());
    ANAREDE a;
    int d = 0;
    // A file that cannot be read is recorded as a failure and the loop goes on, so one run reports
    // all the bad files.
    try {
      d = importa(a, e.path().string());
    } catch (const EXCEPTION &x) {
      ADD_FAILURE() << x.msg();
      continue;
    }
    EXPECT_EQ(d, 5);
    EXPECT_GT(a.dbar.n, 0);
    EXPECT_GT(a.dlin.n, 0);
    // Columns read right: every circuit names buses that were read, voltages are plausible.
    for (auto *c : a.dlin) {
      EXPECT_NE(a.buscabarra(c->de), nullptr) << c->linha;
      EXPECT_NE(a.buscabarra(c->para), nullptr) << c->linha;
      EXPECT_NE(c->x, 0.0) << c->linha;
    }
    for (auto *b : a.dbar) {
      // Wide bounds that real voltages meet but a misread field would not: 1020 cut to 102 would
      // give 0.102.
      EXPECT_GT(b->tensao, 0.8) << b->linha;
      EXPECT_LT(b->tensao, 1.2) << b->linha;
    }
    ++lidos;
  }
  // The exact count catches a folder or filter that matches nothing, in which case the loop would
  // pass without a check. A file that failed to read is not counted. Adding or removing a sample
  // means changing this number.
  EXPECT_EQ(lidos, 7);
}
