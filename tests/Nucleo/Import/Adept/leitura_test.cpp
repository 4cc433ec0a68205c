// Reading ADEPT data files: sections, fields, links between records, the reports of missing
// closing lines and the summary.
#include "adept_fix.h"

#include <cmath>

using namespace adeptteste;

namespace
{

// Builds small ADEPT files from section tables, has LerArquivoAdept read them into the fixture's
// d, and checks the records, the links between them and the messages. A test writes its text with
// escreve and passes the result to the reader; the messages are then looked up with textos and
// contagem. Record lists count from 1, so d.nos[1] is the first node line. Reading appends to what
// d already holds, so a test that wants fresh counts calls limpa first, and clears registros when
// it compares messages.
const std::vector<std::string> NOS = {"S1 7.9674 0.1 0.2 0 H 4 1 SUBESTACAO", "N2 13.8, 0.2 0.2",
                                      "N3 1,5 0.3 0.2", "N4 12kV 0.4 0.2"};
const std::vector<std::string> FONTES = {"S1 1 0 0 0 0 7.9674"};
// N3 ends the second branch and starts the third, which gives one node with two links to check.
const std::vector<std::string> RAMOS = {"S1 N2 L 0 ABC CABO 1.5 0.3 0.4 0 0 3.0 0",
                                        "N2 N3 S 0 ABC CHAVE", "N3 N4 T 0 ABC TRAFO 100 0.01 0.04 0 0"};
// The first two fields match the ends of the N3 N4 branch, which is how buscaregulador can pair
// them. The last field is the controlled node.
const std::vector<std::string> REGULADORES = {"N3 N4 0 1.02 1.1 0.9 0 0 0 0 0 N4"};
const std::vector<std::string> CARGAS = {"N3 1 1 33.3 10 33.3 10 33.4 10", "N4 2 75 -100 150 0.22"};
// The 99 is a seventh value after the type. It must not reach the record, so v[6] is expected to
// stay 0.
const std::vector<std::string> CONSUMIDORES = {"N3 25 1.5 2 3.5 4 5.5 6.5 99"};
const std::vector<std::string> CAPACITORES = {"N3 F 300 1 13.8", "N4 S 150 1 0.22 0.9 1.1 2 1.5 3 99"};

// The order of the tables matters: the reader tells sections apart by position, as
// SecoesDeslocadas shows.
std::string completo()
{
  return TITULOS + PARAMETROS + secoes({NOS, FONTES, RAMOS, REGULADORES, CARGAS, CONSUMIDORES, CAPACITORES});
}

// Filled by position from brace lists, so the order of the fields must stay that of the sections
// in the file, in contas and in every expected list.
struct CONTAS {
  int titulos, parametros, nos, fontes, ramos, reguladores, cargas, consumidores, capacitores;
};

CONTAS contas(const ADEPT &d)
{
  return {d.titulos.n, d.parametros.n, d.nos.n, d.fontes.n, d.ramos.n, d.reguladores.n, d.cargas.n, d.consumidores.n, d.capacitores.n};
}

// Uses EXPECT, not ASSERT, so that one wrong count does not hide the others. A shift of sections
// shows up as a whole row of differences.
void comparacontas(const CONTAS &a, const CONTAS &b)
{
  EXPECT_EQ(a.titulos, b.titulos);
  EXPECT_EQ(a.parametros, b.parametros);
  EXPECT_EQ(a.nos, b.nos);
  EXPECT_EQ(a.fontes, b.fontes);
  EXPECT_EQ(a.ramos, b.ramos);
  EXPECT_EQ(a.reguladores, b.reguladores);
  EXPECT_EQ(a.cargas, b.cargas);
  EXPECT_EQ(a.consumidores, b.consumidores);
  EXPECT_EQ(a.capacitores, b.capacitores);
}

} // namespace

TEST_F(Adept, ArquivoCompletoLeSemFaltasEResume)
{
  ASSERT_EQ(LerArquivoAdept(d, escreve("completo.dat", completo())), ADEPT_OK);
  // The argument selects by the state of a message, not by its text: the lines expected below for
  // "PROCESSADO" do not contain that word.
  EXPECT_TRUE(textos("NÃO PROCESSADO").empty());
  comparacontas(contas(d), {7, 1, 4, 1, 3, 1, 2, 1, 2});
  // The names are padded to eight characters here, unlike in the reports of missing lines, which
  // also start with " - " and write CONSUM for CONSUMER. The regulators are summed up under
  // TRANSF.
  const std::vector<std::string> resumo = {"LENDO DADOS DE ARQUIVO ADEPT ...",
                                           " . Código de Execução END/ TITLE  ",
                                           " . Código de Execução END/ PARAMS  ",
                                           " . Código de Execução END/ NODES   ",
                                           " . Código de Execução END/ SOURCE  ",
                                           " . Código de Execução END/ BRANCH  ",
                                           " . Código de Execução END/ TRANSF  ",
                                           " . Código de Execução END/ LOADS   ",
                                           " . Código de Execução END/ CONSUMER",
                                           " . Código de Execução END/ CAPS    "};
  EXPECT_EQ(textos("PROCESSADO"), resumo);
  EXPECT_EQ(contagem(" . Código de Execução END/ NODES   "), 4);

  const PARMS *p = d.parametros[1];
  EXPECT_EQ(p->nome, "PARAM1");
  EXPECT_EQ(p->basetensao, "LN");
  EXPECT_DOUBLE_EQ(p->fpclasse[0], 0.9);
  EXPECT_DOUBLE_EQ(p->fatorclasse[1], 1.0);
  EXPECT_EQ(p->descricao, "DESCRICAO DO CASO");
  EXPECT_EQ(d.titulos[1]->texto, "ALIMENTADOR DE TESTE");

  // Numbers are prefixes of their fields; a trailing comma is dropped, an inner one ends the number.
  EXPECT_DOUBLE_EQ(d.nos[2]->vnom, 13.8);
  EXPECT_DOUBLE_EQ(d.nos[3]->vnom, 1.0);
  EXPECT_DOUBLE_EQ(d.nos[4]->vnom, 12.0);
  EXPECT_EQ(d.nos[1]->descricao, "SUBESTACAO");
  EXPECT_EQ(d.nos[3]->numero, 3);

  // Links by name.
  SOURCE *f = d.fontes[1];
  EXPECT_EQ(f->no, d.nos[1]);
  EXPECT_EQ(d.nos[1]->fonte, f);
  EXPECT_EQ(f->estado, 1);
  EXPECT_EQ(f->mantemtrafo, 1);
  BRANCH *t = d.ramos[3];
  EXPECT_EQ(t->pno1, d.nos[3]);
  EXPECT_EQ(t->pno2, d.nos[4]);
  EXPECT_DOUBLE_EQ(t->snom, 100.0);
  // Stops the test here if the count is wrong, since the next two lines index the list. The links
  // follow the order of the branch lines.
  ASSERT_EQ(d.nos[3]->ramosno.n, 2);
  EXPECT_EQ(d.nos[3]->ramosno[1], d.ramos[2]);
  EXPECT_EQ(d.nos[3]->ramosno[2], t);
  EXPECT_EQ(d.buscaregulador(t), d.reguladores[1]);
  EXPECT_EQ(d.reguladores[1]->nocontrolado, "N4");
  EXPECT_DOUBLE_EQ(d.reguladores[1]->tap, 1.02);
  EXPECT_EQ(d.cargas[2]->no, d.nos[4]);
  // This array counts from 0, unlike the record lists: after the type come 1.5, 2, 3.5, so v[1] is
  // 2.
  EXPECT_EQ(d.consumidores[1]->v[1], 2.0);
  EXPECT_EQ(d.consumidores[1]->v[5], 6.5);
  EXPECT_EQ(d.consumidores[1]->v[6], 0.0); // type 25 reads six fields only

  // Reading again without emptying appends; emptying resets the drawing values too.
  d.deslocx = 3.0;
  // Drops the first summary, so that the count looked up next can only come from the second
  // reading: 4 nodes kept plus 4 read make 8.
  registros().clear();
  LerArquivoAdept(d, escreve("completo.dat", completo()));
  EXPECT_EQ(contagem(" . Código de Execução END/ NODES   "), 8);
  std::string nome = " N2 ";
  // After two readings N2 stands at positions 2 and 6. The search ignores the blanks around the
  // name and also trims the caller's string, as the next check shows.
  EXPECT_EQ(d.buscano(nome), d.nos[2]) << "the first of a name is found";
  EXPECT_EQ(nome, "N2");
  d.limpa();
  comparacontas(contas(d), {0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(d.deslocx, 0.0);
  // limpa must keep the callback, or later readings into the same object would send no messages.
  EXPECT_EQ(d.notifica, grava);
}

// Sections out of step: what each shifted file reads and which closing lines it reports.
TEST_F(Adept, SecoesDeslocadas)
{
  // One shifted file with the reports and the counts it must give. The reports are compared as a
  // whole list, so their order counts too.
  struct CASO {
    const char *nome;
    std::string arquivo;
    std::vector<std::string> faltas;
    CONTAS contas;
  };
  const std::string corpo = secoes({NOS, FONTES, RAMOS, REGULADORES, CARGAS, CONSUMIDORES, CAPACITORES});
  std::string titulos8 = TITULOS;
  // Puts an eighth line before the titles' END. The reader takes seven titles, then uses up T8
  // where it expects END, so the real END is left for the parameters.
  titulos8.insert(titulos8.find("END"), "T8\n");
  std::string parametros4 = PARAMETROS;
  // The parameters take three lines, so this fourth one is used up in place of END and the real
  // END falls to the nodes.
  parametros4.insert(parametros4.find("END"), "0 0 0 0\n");
  // In the first two cases the sizes 4, 1, 3, 1, 2, 1 move one section to the right and the two
  // capacitor lines are never reached. In the case of the name ENDN, N1 and the indented END are
  // the two nodes, ENDN closes them, and "N3 1" becomes the only source, closed by the nodes' own
  // END; that is why SOURCE is not reported.
  const std::vector<CASO> casos = {
      // The END of the parameters ends them at once; every section then reads the one before.
      {"oitavo titulo", titulos8 + PARAMETROS + corpo, {" - Código de Execução END/ TITLE"}, {7, 1, 3, 4, 1, 3, 1, 2, 1}},
      // The END of the parameters closes the nodes with no record.
      {"quarto parametro", TITULOS + parametros4 + corpo, {" - Código de Execução END/ PARAMS"}, {7, 1, 0, 4, 1, 3, 1, 2, 1}},
      {"fim apos os nos",
       TITULOS + PARAMETROS + secoes({NOS}),
       {" - Código de Execução END/ SOURCE", " - Código de Execução END/ BRANCH", " - Código de Execução END/ TRANSF",
        " - Código de Execução END/ LOADS", " - Código de Execução END/ CONSUM", " - Código de Execução END/ CAPS"},
       {7, 1, 4, 0, 0, 0, 0, 0, 0}},
      // Blanks before END make a record; a name beginning with END closes the section.
      {"END com brancos e nome END",
       TITULOS + PARAMETROS + secoes({{"N1 1", " END", "ENDN 1", "N3 1"}}),
       {" - Código de Execução END/ BRANCH", " - Código de Execução END/ TRANSF", " - Código de Execução END/ LOADS",
        " - Código de Execução END/ CONSUM", " - Código de Execução END/ CAPS"},
       {7, 1, 2, 1, 0, 0, 0, 0, 0}},
      // A last line without its line end is read.
      {"sem fim de linha", [&] { std::string s = TITULOS + PARAMETROS + corpo; s.pop_back(); return s; }(), {}, {7, 1, 4, 1, 3, 1, 2, 1, 2}},
  };
  for (const CASO &c : casos) {
    SCOPED_TRACE(c.nome);
    // Both resets are needed in each turn: without them the counts and the reports of earlier
    // cases would add up.
    d.limpa();
    registros().clear();
    LerArquivoAdept(d, escreve("deslocado.dat", c.arquivo));
    EXPECT_EQ(textos("NÃO PROCESSADO"), c.faltas);
    comparacontas(contas(d), c.contas);
  }
  // The summary lists only the lists that hold records.
  d.limpa();
  registros().clear();
  LerArquivoAdept(d, escreve("nos.dat", TITULOS + PARAMETROS + secoes({NOS})));
  // The file ends after the nodes, so the later sections are reported as missing, but those
  // reports have another state and do not appear here.
  EXPECT_EQ(textos("PROCESSADO"), (std::vector<std::string>{"LENDO DADOS DE ARQUIVO ADEPT ...",
                                                            " . Código de Execução END/ TITLE  ",
                                                            " . Código de Execução END/ PARAMS  ",
                                                            " . Código de Execução END/ NODES   "}));
}

TEST_F(Adept, ParametrosDefaultsEColunas)
{
  // Two lines then END: the third group keeps its defaults. Without a comma the four fields of
  // the first line start at column 1, the name's own text being the first.
  LerArquivoAdept(d, escreve("p.dat", TITULOS + "PARAMX 1.0 LN\n1 2 0.8 3\nEND\n" + secoes({{}, {}, {}, {}, {}, {}, {}})));
  // An END that comes before the third parameter line closes the section normally and is not
  // reported.
  EXPECT_TRUE(textos("NÃO PROCESSADO").empty());
  const PARMS *p = d.parametros[1];
  // The name is cut by columns while the fields are split at blanks, so the two overlap: column 7
  // is the blank and column 8 the "1" of "1.0", which is also read whole as the second field.
  EXPECT_EQ(p->nome, "PARAMX 1") << "columns 1 to 8";
  EXPECT_EQ(p->basetensao, "1.0");
  EXPECT_DOUBLE_EQ(p->r2, 0.0);
  // The second line is "1 2 0.8 3", so the first pair comes from its third and fourth fields, and
  // the next pair is missing.
  EXPECT_DOUBLE_EQ(p->fpclasse[0], 0.8);
  EXPECT_DOUBLE_EQ(p->fatorclasse[0], 3.0);
  EXPECT_DOUBLE_EQ(p->fpclasse[1], 0.0);
  EXPECT_DOUBLE_EQ(p->fatorclasse[1], 0.0) << "a field the line's layout reads takes 0 when missing";
  EXPECT_DOUBLE_EQ(p->r3, 1.0);
  EXPECT_EQ(p->descricao, "");

  // A node line holding only a name zeroes what its layout reads.
  d.limpa();
  // Only the node section is given, so later closing lines are missing too; this part looks at the
  // node record alone.
  LerArquivoAdept(d, escreve("n.dat", TITULOS + PARAMETROS + secoes({{"SO"}})));
  const NODES *n = d.nos[1];
  EXPECT_EQ(n->vnom, 0.0);
  EXPECT_EQ(n->y, 0.0);
  EXPECT_EQ(n->c1, '\0');
  EXPECT_EQ(n->i1, 0);
  EXPECT_EQ(n->i2, 0);
}

TEST_F(Adept, TiposDeRamoCargaECapacitor)
{
  // The values expected for one type. A member its layout does not read is expected as 0 or empty.
  struct RAMO {
    const char *tipo;
    double comprimento, b, snom;
    const char *c3, *c4, *c5;
    int i2;
  };
  // In the lines built below, a numeric field holds its own position, so 7 means "taken from field
  // 7". The order of the letters matters: SX fills snom as TX does, while XS reads like S. AB
  // matches no layout and fills none of these.
  const std::vector<RAMO> ramos = {
      {"L", 7, 12, 0, "", "", "", 0},  {"XL", 7, 12, 0, "", "", "", 0}, {"LS", 7, 12, 0, "", "", "", 0},
      {"TS", 0, 0, 0, "7", "", "8", 9}, {"SX", 0, 0, 7, "", "", "", 0},  {"S", 0, 0, 0, "7", "8", "", 9},
      {"XS", 0, 0, 0, "7", "8", "", 9}, {"TX", 0, 0, 7, "", "", "", 0},  {"AB", 0, 0, 0, "", "", "", 0},
  };
  std::vector<std::string> linhas;
  for (const RAMO &r : ramos)
    linhas.push_back(std::string("A B ") + r.tipo + " 4 C5 C6 7 8 9 10 11 12 13");
  linhas.push_back("A C TSX 4 C5 C6 7 8 9"); // the first two characters only
  LerArquivoAdept(d, escreve("r.dat", TITULOS + PARAMETROS +
                                          secoes({{"A", "B"}, {}, linhas, {},
                                                  {"A 1 1 1 2 3 4 5 6", "A 1 21 1 2 3 4", "A 1 5 1 2", "A 1 95 1 2 3 4 5 6",
                                                   "A 1 150 1 2 3", "A 1 175 1 2 3 4"},
                                                  {}, {"A F 1 2 3 4 5", "A S 1 2 3 4 5 6 7 8"}})));
  ASSERT_EQ(d.ramos.n, (int)ramos.size() + 1);
  for (size_t i = 0; i < ramos.size(); ++i) {
    const RAMO &e = ramos[i];
    const BRANCH *b = d.ramos[(int)i + 1];
    SCOPED_TRACE(e.tipo);
    EXPECT_EQ(b->tipo, e.tipo);
    EXPECT_EQ(b->comprimento, e.comprimento);
    EXPECT_EQ(b->b, e.b);
    EXPECT_EQ(b->snom, e.snom);
    EXPECT_EQ(b->c3, e.c3);
    EXPECT_EQ(b->c4, e.c4);
    EXPECT_EQ(b->c5, e.c5);
    EXPECT_EQ(b->i2, e.i2);
    EXPECT_EQ(b->pno1, d.nos[1]);
    EXPECT_EQ(b->pno2, d.nos[2]);
  }
  // The extra line comes last. Its node C is not in the node section, yet the branch is kept and
  // still linked at A.
  const BRANCH *sem = d.ramos[d.ramos.n];
  EXPECT_EQ(sem->tipo, "TS");
  EXPECT_EQ(sem->pno2, nullptr) << "a missing node stays unlinked";
  EXPECT_EQ(d.nos[1]->ramosno.n, (int)ramos.size() + 1);

  // Points at the first slot, so c[0] is record 1. After the third field, which selects the
  // layout, the numbers count 1, 2, 3, so a value tells its place: 95 puts the fourth in vref and
  // the sixth in qmin, while 175 puts the third in vnom.
  const LOADS *const *c = &d.cargas[1];
  EXPECT_EQ(c[0]->qc, 6.0);
  EXPECT_EQ(c[1]->qa, 2.0);
  EXPECT_EQ(c[1]->pb, 0.0);
  EXPECT_EQ(c[2]->pa, 0.0);
  EXPECT_EQ(c[3]->qmin, 6.0);
  EXPECT_EQ(c[3]->vref, 4.0);
  EXPECT_EQ(c[4]->p, 0.0);
  EXPECT_EQ(c[5]->vnom, 3.0);
  EXPECT_EQ(c[5]->vref, 0.0);

  // The F line also carries a 4 and a 5. A reader that ignored the type would put the 4 in r1, as
  // happens for S, instead of leaving 0.95.
  const CAPCS *f = d.capacitores[1], *s = d.capacitores[2];
  EXPECT_EQ(f->tipo, 'F');
  EXPECT_EQ(f->vnom, 3.0);
  EXPECT_EQ(f->r1, 0.95) << "a fixed capacitor reads five fields";
  EXPECT_EQ(s->r1, 4.0);
  EXPECT_EQ(s->i2, 8);
}

TEST_F(Adept, NomesRepetidosELinhaLonga)
{
  // The value starts at column 299, so a reader that cut long lines would lose it or make a second
  // record of the rest.
  const std::string longa = "N5" + std::string(296, ' ') + "9.9";
  LerArquivoAdept(d, escreve("l.dat", TITULOS + PARAMETROS +
                                          secoes({{"N1 1", "N1 2", longa, "N6 1"}, {"N1 1", "N1 2", "NX 1"}, {}, {}, {}, {}, {}})));
  EXPECT_TRUE(textos("NÃO PROCESSADO").empty());
  ASSERT_EQ(d.nos.n, 4) << "a 300-character line is one record";
  EXPECT_EQ(d.nos[3]->vnom, 9.9);
  // The two directions need not agree: the first source still points to the node, while the node
  // points to the second source.
  EXPECT_EQ(d.fontes[1]->no, d.nos[1]);
  EXPECT_EQ(d.nos[1]->fonte, d.fontes[2]) << "the later source at a node replaces the earlier";
  EXPECT_EQ(d.nos[2]->fonte, nullptr) << "the second node of a name is never linked";
  EXPECT_EQ(d.fontes[3]->no, nullptr);
}

TEST_F(Adept, ArquivoIlegivelNaoLeNada)
{
  EXPECT_EQ(LerArquivoAdept(d, "/nao/existe/arquivo.dat"), ADEPT_SEMARQUIVO);
  EXPECT_STREQ(textoerroadept(ADEPT_SEMARQUIVO), "Arquivo para Importacao de Dados nao pode ser aberto");
  // A code without a text of its own gets the general message.
  EXPECT_STREQ(textoerroadept(7), "Erro nao Registrado [IO ADEPT]");
  // The file is opened before anything is announced, so not even the "LENDO DADOS" message is
  // sent.
  EXPECT_TRUE(registros().empty());
  EXPECT_EQ(d.titulos.n, 0);
  EXPECT_EQ(LerArquivoAdept("/nao/existe/arquivo.dat"), ADEPT_SEMARQUIVO) << "the process-wide object alike";
}
