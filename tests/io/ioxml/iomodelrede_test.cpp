// The output and network input elements of a model defined in place: built-in port names, the
// attribute that names each port position, kinds and representations, the output block, and the
// terminals and sources that library references set.
#include "iomodel_fix.h"

#include "../../see/models/grpio_rede.h"
#include "see/models/grpio.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The fixture's names for the class texts would hide the block classes.
using fix::Biblioteca;
using fix::erro;
using fix::le;
using fix::Mensagens;
// Port names in position order. The blocks number their ports from 1, so the name of port p sits
// at index p - 1.
typedef std::vector<std::string> Nomes;

// Takes ownership of the raw pointer le returns, so each model is freed at the end of its test.
// The check is an EXPECT because gtest's ASSERT macros only compile in functions that return void;
// its message carries the children's XML.
std::unique_ptr<MODEL> modelo(const std::string &filhos)
{
  std::unique_ptr<MODEL> m(le(("<MODEL id='M'>" + filhos + "</MODEL>").c_str()));
  EXPECT_NE(m, nullptr) << filhos;
  return m;
}

Nomes entradas(BLC *b)
{
  // Port numbers run from 1 to ninp() inclusive. The names are copied into strings, so the list
  // stays valid after the model that owns the block is gone.
  Nomes n;
  for (int i = 1; i <= b->ninp(); ++i)
    n.push_back(b->inp(i)->name());
  return n;
}

Nomes saidas(BLC *b)
{
  Nomes n;
  for (int i = 1; i <= b->nout(); ++i)
    n.push_back(b->out(i)->name());
  return n;
}

// ---- Built-in input names of the output blocks, position by position ---------------------------

const Nomes SHT1_I = {"Ire", "Iim", "G", "B"};
// Only the two injection names change with powers; the conductance and susceptance names stay as
// in the current table.
const Nomes SHT1_P = {"P", "Q", "G", "B"};
// 24 names: six injection values in positions 1-6, then the 3x3 matrix row by row from position 7,
// conductance before susceptance. Gbc, row 2 and column 3, is therefore 7 + 6 + 4 = 17.
const Nomes SHT3_I = {"Iare", "Iaim", "Ibre", "Ibim", "Icre", "Icim", "Gaa", "Baa",
                      "Gab",  "Bab",  "Gac",  "Bac",  "Gba",  "Bba",  "Gbb", "Bbb",
                      "Gbc",  "Bbc",  "Gca",  "Bca",  "Gcb",  "Bcb",  "Gcc", "Bcc"};
// The series pair comes first, then injection and shunt values of side 1, then the same four for
// side 2. SER3_I keeps this order with wider groups: 1-18, 19-24, 25-42, 43-48 and 49-66.
const Nomes SER1_I = {"Gser", "Bser", "I1re", "I1im", "G1", "B1", "I2re", "I2im", "G2", "B2"};
const Nomes SER1_P = {"Gser", "Bser", "P1", "Q1", "G1", "B1", "P2", "Q2", "G2", "B2"};
// The 66 inputs of a three-phase series output block with current inputs.
const Nomes SER3_I = {
    "Gseraa", "Bseraa", "Gserab", "Bserab", "Gserac", "Bserac",
    "Gserba", "Bserba", "Gserbb", "Bserbb", // 1-10
    "Gserbc", "Bserbc", "Gserca", "Bserca", "Gsercb", "Bsercb",
    "Gsercc", "Bsercc", "I1are",  "I1aim", // 11-20
    "I1bre",  "I1bim",  "I1cre",  "I1cim",  "G1aa",   "B1aa",
    "G1ab",   "B1ab",   "G1ac",   "B1ac", // 21-30
    "G1ba",   "B1ba",   "G1bb",   "B1bb",   "G1bc",   "B1bc",
    "G1ca",   "B1ca",   "G1cb",   "B1cb", // 31-40
    "G1cc",   "B1cc",   "I2are",  "I2aim",  "I2bre",  "I2bim",
    "I2cre",  "I2cim",  "G2aa",   "B2aa", // 41-50
    "G2ab",   "B2ab",   "G2ac",   "B2ac",   "G2ba",   "B2ba",
    "G2bb",   "B2bb",   "G2bc",   "B2bc",                     // 51-60
    "G2ca",   "B2ca",   "G2cb",   "B2cb",   "G2cc",   "B2cc", // 61-66
};
// There is no injection here, so the mutual tables need no counterpart in powers: an OMUT read
// with itype POTENCIA still expects these same names.
const Nomes MUT1 = {"Gmut", "Bmut"};
const Nomes MUT3 = {"Gmutaa", "Bmutaa", "Gmutab", "Bmutab", "Gmutac", "Bmutac", "Gmutba", "Bmutba", "Gmutbb",
                    "Bmutbb", "Gmutbc", "Bmutbc", "Gmutca", "Bmutca", "Gmutcb", "Bmutcb", "Gmutcc", "Bmutcc"};

// The same table with the injection positions given in powers.
Nomes potencias(Nomes n, std::initializer_list<std::pair<int, const char *>> troca)
{
  // The table arrives by value, so the constant one passed in is untouched. The pairs carry port
  // positions counted from 1, hence the shift to the vector index.
  for (auto [pos, nome] : troca)
    n[pos - 1] = nome;
  return n;
}

// Built from SHT3_I during static initialisation, which runs in order of definition inside one
// source file, so this line has to stay below that table. SER3_P depends on SER3_I in the same
// way.
const Nomes SHT3_P = potencias(SHT3_I, {{1, "Pa"}, {2, "Qa"}, {3, "Pb"}, {4, "Qb"}, {5, "Pc"}, {6, "Qc"}});
const Nomes SER3_P = potencias(SER3_I, {{19, "P1a"},
                                        {20, "Q1a"},
                                        {21, "P1b"},
                                        {22, "Q1b"},
                                        {23, "P1c"},
                                        {24, "Q1c"},
                                        {43, "P2a"},
                                        {44, "Q2a"},
                                        {45, "P2b"},
                                        {46, "Q2b"},
                                        {47, "P2c"},
                                        {48, "Q2c"}});

// ---- Which attribute names which position --------------------------------------------------------

struct Atrib {
  // Child element and attribute that together name one input; the same attribute, such as G,
  // occurs under several children and means a different position in each.
  std::string filho, atrib;
  // Input position counted from 1, as in BLC::inp.
  int pos;
};

// A 3x3 matrix given one child per row (prefix + row letter): element (r, c) at s + 6(r-1) + 2(c-1),
// conductance then susceptance.
void matriz(std::vector<Atrib> &v, const std::string &prefixo, int s)
{
  const char *f = "abc";
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      std::string rc = std::string(1, f[r]) + f[c];
      // With s = 49, prefix SHT2, row c (r = 2) and column a (c = 0), the conductance Gca lands at
      // 49 + 12 + 0 = 61 and the next line puts Bca at 62. One call fills 18 consecutive positions
      // starting at s.
      v.push_back({prefixo + f[r], "G" + rc, s + 6 * r + 2 * c});
      v.push_back({prefixo + f[r], "B" + rc, s + 6 * r + 2 * c + 1});
    }
}

// Per-phase injection in one child, real part before imaginary part.
void injecao(std::vector<Atrib> &v, const std::string &filho, int s)
{
  const char *f = "abc";
  for (int k = 0; k < 3; ++k) {
    // Phase c (k = 2) of a group starting at 19 gives 23 for INJcre and 24 for INJcim. One call
    // covers six positions, so a matrix that follows starts at s + 6.
    v.push_back({filho, std::string("INJ") + f[k] + "re", s + 2 * k});
    v.push_back({filho, std::string("INJ") + f[k] + "im", s + 2 * k + 1});
  }
}

// One output element as the tests see it: a label for messages, the tag, the mdl value that picks
// the representation, the expected default names, and the attribute that sets each of them.
struct Saida {
  const char *nome, *elem, *mdl;
  Nomes nomes; // built-in names with current inputs
  std::vector<Atrib> atribs;
};

std::vector<Saida> saidas()
{
  std::vector<Saida> s;
  s.push_back({"OSHT1",
               "OSHT",
               "1",
               SHT1_I,
               {{"SHT", "INJre", 1}, {"SHT", "INJim", 2}, {"SHT", "G", 3}, {"SHT", "B", 4}}});
  // The attribute list starts empty and is filled through s.back(), so the injecao and matriz
  // calls must come directly after this push_back, before another entry is added.
  s.push_back({"OSHT3", "OSHT", "3", SHT3_I, {}});
  injecao(s.back().atribs, "INJ", 1);
  matriz(s.back().atribs, "SHT", 7);
  s.push_back({"OSER1",
               "OSER",
               "1",
               SER1_I,
               {{"SER", "G", 1},
                {"SER", "B", 2},
                {"SHT1", "INJre", 3},
                {"SHT1", "INJim", 4},
                {"SHT1", "G", 5},
                {"SHT1", "B", 6},
                {"SHT2", "INJre", 7},
                {"SHT2", "INJim", 8},
                {"SHT2", "G", 9},
                {"SHT2", "B", 10}}});
  // The five starting points leave neither gap nor overlap: 1 + 18 = 19, + 6 = 25, + 18 = 43, + 6
  // = 49, and the last matrix ends at 66, the size of SER3_I.
  s.push_back({"OSER3", "OSER", "3", SER3_I, {}});
  matriz(s.back().atribs, "SER", 1);
  injecao(s.back().atribs, "INJ1", 19);
  matriz(s.back().atribs, "SHT1", 25);
  injecao(s.back().atribs, "INJ2", 43);
  matriz(s.back().atribs, "SHT2", 49);
  // The mutual element takes its values from a child called SER, the same child name the series
  // element uses, but with only this one group.
  s.push_back({"OMUT1", "OMUT", "1", MUT1, {{"SER", "G", 1}, {"SER", "B", 2}}});
  s.push_back({"OMUT3", "OMUT", "3", MUT3, {}});
  matriz(s.back().atribs, "SER", 1);
  return s;
}

// Gives every attribute a child element of its own, valued 's' plus its position: {"SHT", "G", 3}
// becomes <SHT G='s3'/>. Attributes that share a child would repeat that child, so the test passes
// none or one and builds the combined element itself.
std::string xmlsaida(const Saida &s, const std::vector<Atrib> &atribs)
{
  std::string x = std::string("<") + s.elem + " mdl='" + s.mdl + "'>";
  for (const Atrib &a : atribs)
    x += "<" + a.filho + " " + a.atrib + "='s" + std::to_string(a.pos) + "'/>";
  return x + "</" + s.elem + ">";
}

TEST(SaidaRede, CadaAtributoNomeiaSoASuaPosicao)
{
  for (const Saida &s : saidas()) {
    // Every position is named by exactly one attribute.
    std::vector<int> vezes(s.nomes.size() + 1, 0);
    // The counter has one extra slot so that positions index it directly; slot 0 stays out of the
    // check below. at() throws on a position beyond the table instead of writing past the end.
    for (const Atrib &a : s.atribs)
      ++vezes.at(a.pos);
    for (size_t p = 1; p < vezes.size(); ++p)
      EXPECT_EQ(vezes[p], 1) << s.nome << " position " << p;

    auto m = modelo(xmlsaida(s, {}));
    EXPECT_EQ(entradas(m->saida), s.nomes) << s.nome;
    // Comparing the whole list, not just the renamed port, catches both an attribute that sets the
    // wrong position and one that also changes a neighbour.
    for (const Atrib &a : s.atribs) {
      auto m1 = modelo(xmlsaida(s, {a}));
      Nomes esperado = s.nomes;
      esperado[a.pos - 1] = "s" + std::to_string(a.pos);
      EXPECT_EQ(entradas(m1->saida), esperado) << s.nome << " " << a.filho << " " << a.atrib;
    }
    // All attributes at once: only the first child of a name is read, so each child carries all
    // of its attributes.
    std::string x = std::string("<") + s.elem + " mdl='" + s.mdl + "'>";
    // Child names already written. The attribute list visits a child once per attribute, and
    // without this record the same child would be emitted several times.
    std::vector<std::string> feitos;
    for (const Atrib &a : s.atribs) {
      if (std::find(feitos.begin(), feitos.end(), a.filho) != feitos.end())
        continue;
      feitos.push_back(a.filho);
      x += "<" + a.filho;
      for (const Atrib &b : s.atribs)
        if (b.filho == a.filho)
          x += " " + b.atrib + "='s" + std::to_string(b.pos) + "'";
      x += "/>";
    }
    auto mt = modelo(x + "</" + s.elem + ">");
    // If the element renames all positions, input p is called 'sp' throughout; a default name left
    // over means that some position has no working attribute.
    for (int p = 1; p <= mt->saida->ninp(); ++p)
      EXPECT_EQ(std::string(mt->saida->inp(p)->name()), "s" + std::to_string(p)) << s.nome;
  }
}

TEST(SaidaRede, PosicoesDosCasosDeBorda)
{
  struct Caso {
    const char *xml;
    // Worked out by hand, not through matriz, so that a mistake in the helper's formula cannot
    // hide one in the reader: SERb Gbc is 1 + 6 + 4 = 11, and SHTc Bca is 7 + 12 + 1 = 20.
    int pos;
  } casos[] = {
      {"<OSHT mdl='3'><SHTb Gbc='x'/></OSHT>", 17},
      {"<OSHT mdl='3'><SHTc Bca='x'/></OSHT>", 20},
      {"<OSHT mdl='3'><INJ INJcim='x'/></OSHT>", 6},
      {"<OSER mdl='3'><SERb Gbc='x'/></OSER>", 11},
      {"<OSER mdl='3'><SHT2c Bca='x'/></OSER>", 62},
      {"<OSER><SHT1 INJim='x'/></OSER>", 4},
      {"<OMUT mdl='3'><SERb Gbc='x'/><SER G='y'/></OMUT>", 11},
      {"<OMUT mdl='2'><SER B='x'/></OMUT>", 2},
  };
  for (const Caso &c : casos) {
    auto m = modelo(c.xml);
    BLC *b = m->saida;
    // Both sides are booleans, so a single check demands the name at the expected position and its
    // absence at every other one.
    for (int p = 1; p <= b->ninp(); ++p)
      EXPECT_EQ(std::string(b->inp(p)->name()) == "x", p == c.pos) << c.xml << " position " << p;
  }
}

// The representation decides which children are read. The three-phase form looks for the row
// children and INJ, the single-phase form for the plain ones; children belonging to the other form
// are ignored and the default names remain.
TEST(SaidaRede, FilhosDaOutraRepresentacaoEVazios)
{
  struct Caso {
    const char *xml;
    Nomes nomes;
  } casos[] = {
      {"<OSHT mdl='3'><SHT INJre='x' G='y'/></OSHT>", SHT3_I},
      {"<OSHT><INJ INJare='x'/><SHTa Gaa='y'/></OSHT>", SHT1_I},
      {"<OSER mdl='3'><SER G='x'/><SHT1 G='y'/><SHT2 B='z'/></OSER>", SER3_I},
      {"<OSER><SERa Gaa='x'/><INJ1 INJare='y'/><SHT1a Gaa='z'/><INJ2 INJare='w'/></OSER>", SER1_I},
      {"<OMUT mdl='3'><SER G='x'/></OMUT>", MUT3},
      {"<OMUT><SERa Gaa='x'/></OMUT>", MUT1},
      // Present but empty renames nothing; of two children of one name only the first is read.
      {"<OSHT><SHT INJre='' G='g'/><SHT B='b'/></OSHT>", {"Ire", "Iim", "g", "B"}},
      {"<OSER><SER G='x' B=''/></OSER>",
       {"x", "Bser", "I1re", "I1im", "G1", "B1", "I2re", "I2im", "G2", "B2"}},
      {"<OSHT itype='POTENCIA'><SHT INJre='pr'/></OSHT>", {"pr", "Q", "G", "B"}},
  };
  for (const Caso &c : casos) {
    auto m = modelo(c.xml);
    EXPECT_EQ(entradas(m->saida), c.nomes) << c.xml;
  }
}

TEST(SaidaRede, TiposModosERepresentacoes)
{
  // Type names must match exactly: 'potencia' in lower case leaves currents. mdl is read as a
  // number, so '3abc' counts as 3, while 0, 2 and 'x' fall back to 1. For unilat, a missing or
  // empty value, 'S' and 'Y' give flag 1; 'N', 's' and 'y' give 0.
  struct Caso {
    const char *xml;
    const char *classe;
    // In the rows, tipo is 1 for currents and 2 for powers; modo is 1 or 2 by otype, and 3 for the
    // OLOG and OREL blocks, whose model3ph is 0.
    int tipo, modo, model, flag; // tipo and flag -1 where the block has none
    Nomes nomes;
  } casos[] = {
      {"<OSHT/>", "oSHUNT", 1, 1, 1, -1, SHT1_I},
      {"<OSHT mdl='2'/>", "oSHUNT", 1, 1, 1, -1, SHT1_I},
      {"<OSHT mdl='0'/>", "oSHUNT", 1, 1, 1, -1, SHT1_I},
      {"<OSHT mdl='x'/>", "oSHUNT", 1, 1, 1, -1, SHT1_I},
      {"<OSHT mdl='3' itype='POTENCIA'/>", "oSHUNT", 2, 1, 3, -1, SHT3_P},
      {"<OSHT mdl='3abc' itype='potencia' otype='POTENCIA'/>", "oSHUNT", 1, 2, 3, -1, SHT3_I},
      {"<OSHT itype='CORRENTE' otype='potencia'/>", "oSHUNT", 1, 1, 1, -1, SHT1_I},
      {"<OSHT itype='POTENCIA'/>", "oSHUNT", 2, 1, 1, -1, SHT1_P},
      {"<OSER/>", "oSERIE", 1, 1, 1, 1, SER1_I},
      {"<OSER itype='POTENCIA' unilat='S'/>", "oSERIE", 2, 1, 1, 1, SER1_P},
      {"<OSER itype='potencia' unilat='Y'/>", "oSERIE", 1, 1, 1, 1, SER1_I},
      {"<OSER unilat=''/>", "oSERIE", 1, 1, 1, 1, SER1_I},
      {"<OSER unilat='N'/>", "oSERIE", 1, 1, 1, 0, SER1_I},
      {"<OSER unilat='s'/>", "oSERIE", 1, 1, 1, 0, SER1_I},
      {"<OSER unilat='y'/>", "oSERIE", 1, 1, 1, 0, SER1_I},
      {"<OSER mdl='3' otype='POTENCIA'/>", "oSERIE", 1, 2, 3, 1, SER3_I},
      {"<OSER mdl='3' itype='POTENCIA'/>", "oSERIE", 2, 1, 3, 1, SER3_P},
      {"<OSER mdl='2'/>", "oSERIE", 1, 1, 1, 1, SER1_I},
      {"<OMUT/>", "oMUTUA", -1, 1, 1, -1, MUT1},
      {"<OMUT mdl='3' otype='POTENCIA' itype='POTENCIA'/>", "oMUTUA", -1, 2, 3, -1, MUT3},
      {"<OLOG/>", "oLOGICO", -1, 3, 0, -1, {"open", "close"}},
      {"<OLOG inpt='abre'/>", "oLOGICO", -1, 3, 0, -1, {"abre", "close"}},
      {"<OLOG inpt='' close='x'/>", "oLOGICO", -1, 3, 0, -1, {"open", "x"}}, // the writer stores close
      {"<OREL/>", "oRELE", -1, 3, 0, -1, {"trip", "close", "tempz"}},
      {"<OREL close='fecha'/>", "oRELE", -1, 3, 0, -1, {"trip", "fecha", "tempz"}},
      {"<OREL trip='' tempz='t'/>", "oRELE", -1, 3, 0, -1, {"trip", "close", "t"}},
      {"<OREL trip='a' close='b' tempz='c'><X trip='z'/></OREL>", "oRELE", -1, 3, 0, -1, {"a", "b", "c"}},
  };
  for (const Caso &c : casos) {
    auto m = modelo(c.xml);
    BLCOUT *b = m->saida;
    ASSERT_NE(b, nullptr) << c.xml;
    EXPECT_STREQ(b->classe(), c.classe) << c.xml;
    EXPECT_STREQ(b->name(), "") << c.xml;
    EXPECT_EQ(b->modo(), c.modo) << c.xml;
    EXPECT_EQ(b->model3ph(), c.model) << c.xml;
    EXPECT_EQ(entradas(b), c.nomes) << c.xml;
    // tipo() and flag() belong to the concrete classes, so the casts select the rows where these
    // columns are compared.
    if (auto *s = dynamic_cast<oSHUNT *>(b)) {
      EXPECT_EQ(s->tipo(), c.tipo) << c.xml;
    }
    if (auto *s = dynamic_cast<oSERIE *>(b)) {
      EXPECT_EQ(s->tipo(), c.tipo) << c.xml;
      EXPECT_EQ(s->flag(), c.flag) << c.xml;
    }
  }
}

TEST(SaidaRede, UltimaSaidaLidaEAdoModelo)
{
  auto m = modelo("<OSHT id='S'/><OLOG id='L'/>");
  EXPECT_STREQ(m->saida->name(), "L");
  EXPECT_EQ(m->maxblc(), 2) << "the earlier output block stays among the blocks";
  // Being replaced as the model's output does not detach the earlier block: it can still be found
  // by name and still belongs to the model.
  EXPECT_EQ(m->blc("S")->owner, m.get());

  m = modelo("<OSER id='S'/><MODEL id='N'><OREL id='R'/></MODEL>");
  EXPECT_STREQ(m->saida->name(), "R") << "a nested model's output block goes to the outermost model";
  m = modelo("<MODEL id='N'><OREL id='R'/></MODEL><OMUT id='U'/>");
  EXPECT_STREQ(m->saida->name(), "U");
  // The nested model keeps its own block R even though the outermost output is now U, which was
  // read later.
  EXPECT_EQ(m->grp(1)->maxblc(), 1);
}

TEST(SaidaRede, ChaveLeONomeDoComandoDeFechamento)
{
  auto m = modelo("<OLOG id='L' inpt='abre' close='fecha'/>");
  EXPECT_STREQ(m->saida->inp(1)->name(), "abre");
  EXPECT_STREQ(m->saida->inp(2)->name(), "fecha");
  m = modelo("<OLOG id='L'/>");
  EXPECT_STREQ(m->saida->inp(2)->name(), "close");
}

TEST(SaidaRede, LigacaoPorNome)
{
  // Has to live until the end of the test, because the model read next contains a GANH element.
  fix::ComElem ganho("GANH", fix::leganho); // the gain's own reader is not this unit's
  auto m = modelo("<OSHT id='S'><SHT INJre='k' INJim='y' G='nada'/></OSHT>"
                  "<PARM id='k' type='PARAMETER' value='2'/>"
                  "<TENS id='V' out1='vr'/><GANH id='g' inp='vr' out='y' K='1'/>");
  BLC *s = m->blc("S"), *v = m->blc("V"), *g = m->blc("g");
  ASSERT_TRUE(s && v && g);
  // The parameter is read after the output block that names it, so wiring cannot depend on the
  // order of elements. The name 'nada' has no source anywhere, and its input simply stays
  // unconnected.
  EXPECT_EQ(s->inp(1)->ptrcnx, m->parm("k"));
  EXPECT_EQ(s->inp(2)->ptrcnx, g->out(1)) << "a source read later is wired when it is added";
  EXPECT_EQ(s->inp(3)->ptrcnx, nullptr);
  EXPECT_EQ(g->inp(1)->ptrcnx, v->out(1));

  // Both the parameter and the voltage output are called x, so the shunt input finds two sources
  // and the second connection is refused. The delete matters only if reading unexpectedly
  // succeeds.
  std::string e = erro([] {
    delete le(
        "<MODEL id='M'><PARM id='x' type='PARAMETER'/><TENS out1='x'/><OSHT><SHT G='x'/></OSHT></MODEL>");
  });
  EXPECT_NE(e.find("Tentativa de ligacao em conexao de entrada ja ligada [DAZe-BLC]:"), std::string::npos)
      << e;
}

// ---- Network inputs -----------------------------------------------------------------------------

TEST(EntradaRede, Tensao)
{
  struct Caso {
    const char *xml;
    // forma is 2 only for the exact text POLAR, otherwise 1. Any terminal number is kept as given,
    // even 7. The model decides how many outputs exist, two for 1 and six for 2 or 3, so out3 to
    // out6 have no effect on the first.
    int forma, term, model;
    Nomes saidas;
  } casos[] = {
      {"<TENS/>", 1, 0, 1, {"Vre", "Vim"}},
      {"<TENS mdl='2' type='POLAR' out3='x'/>",
       2,
       0,
       2,
       {"Vposmod", "Vposang", "x", "Vnegang", "Vzermod", "Vzerang"}},
      {"<TENS mdl='1' out1='a' out3='c' out4='d' out5='e' out6='f'/>", 1, 0, 1, {"a", "Vim"}},
      {"<TENS type='polar' term='2'/>", 1, 2, 1, {"Vre", "Vim"}},
      {"<TENS type='RETANG' term='7'/>", 1, 7, 1, {"Vre", "Vim"}},
      {"<TENS mdl='3' type='POLAR' out2='b' out6='f'/>",
       2,
       0,
       3,
       {"Vamod", "b", "Vbmod", "Vbang", "Vcmod", "f"}},
      {"<TENS mdl='3' out1='' out5='e'/>", 1, 0, 3, {"Vare", "Vaim", "Vbre", "Vbim", "e", "Vcim"}},
  };
  for (const Caso &c : casos) {
    auto m = modelo(c.xml);
    auto *b = dynamic_cast<iTENS *>(m->blc(1));
    ASSERT_NE(b, nullptr) << c.xml;
    EXPECT_STREQ(b->name(), "");
    EXPECT_EQ(b->formav(), c.forma) << c.xml;
    EXPECT_EQ(b->terminal(), c.term) << c.xml;
    EXPECT_EQ(b->model3ph(), c.model) << c.xml;
    EXPECT_EQ(saidas(b), c.saidas) << c.xml;
    // The block must be registered as a network input as well as being an ordinary block; the
    // entradas list is also counted from 1.
    ASSERT_EQ(m->entradas.n(), 1);
    EXPECT_EQ(m->entradas[1], b);
    EXPECT_EQ(m->saida, nullptr);
  }
}

TEST(EntradaRede, FrequenciaCorrentePotencia)
{
  struct Caso {
    const char *xml, *classe;
    int term, model; // model -1 for the frequency
    // Only a capital 'S' changes it; 's' and a missing type both give 'B'.
    char tipo;       // frequency only
    Nomes saidas;
  } casos[] = {
      {"<FREQ id='F'/>", "iFREQ", 0, -1, 'B', {"f"}},
      {"<FREQ type='S' out='w' term='2'/>", "iFREQ", 2, -1, 'S', {"w"}},
      {"<FREQ type='s'/>", "iFREQ", 0, -1, 'B', {"f"}},
      {"<FREQ type='B' out=''/>", "iFREQ", 0, -1, 'B', {"f"}},
      {"<CORR/>", "iCORR", 0, 1, 0, {"Ire", "Iim"}},
      {"<CORR mdl='x' out3='z'/>", "iCORR", 0, 1, 0, {"Ire", "Iim"}},
      {"<CORR mdl='3' term='2'/>", "iCORR", 2, 3, 0, {"Iare", "Iaim", "Ibre", "Ibim", "Icre", "Icim"}},
      {"<CORR mdl='2' out1='a' out4='d' out6='f'/>",
       "iCORR",
       0,
       2,
       0,
       {"a", "Iposim", "Inegre", "d", "Izerre", "f"}},
      {"<POTE/>", "iPOTE", 0, 1, 0, {"P", "Q"}},
      {"<POTE mdl='3' term='2' out2='q' out3='z'/>", "iPOTE", 2, 1, 0, {"P", "q"}},
  };
  for (const Caso &c : casos) {
    auto m = modelo(c.xml);
    BLC *b = m->blc(1);
    ASSERT_NE(b, nullptr) << c.xml;
    EXPECT_STREQ(b->classe(), c.classe) << c.xml;
    EXPECT_EQ(saidas(b), c.saidas) << c.xml;
    EXPECT_EQ(m->entradas.n(), 1) << c.xml;
    // The frequency block is checked through its own class, the others through INPDEVC, which also
    // offers the representation and the device. That device is still null because the model was
    // read but not installed anywhere. A POTE ignores mdl and keeps its two outputs.
    if (auto *f = dynamic_cast<iFREQ *>(b)) {
      EXPECT_EQ(f->tipo(), c.tipo) << c.xml;
      EXPECT_EQ(f->terminal(), c.term) << c.xml;
    } else {
      auto *d = dynamic_cast<INPDEVC *>(b);
      ASSERT_NE(d, nullptr) << c.xml;
      EXPECT_EQ(d->terminal(), c.term) << c.xml;
      EXPECT_EQ(d->model3ph(), c.model) << c.xml;
      EXPECT_EQ(d->device(), nullptr);
    }
  }
}

TEST(EntradaRede, OutroDispositivo)
{
  const std::string longo(100, 'D');
  struct Caso {
    std::string xml;
    const char *var, *saida1, *saida2;
    std::string devc;
    // Expected value of the second output: 1 as soon as a DEVC child exists, even one without
    // attributes, and -1 without it. ativo() follows its sign.
    double key;
  } casos[] = {
      {"<EXTR out='x'/>", "x", "x", "key", "NO DEVICE", -1.0},
      {"<EXTR out='x' key='k'><DEVC name='MED1' chn='y'/></EXTR>", "y", "x", "k", "MED1", 1.0},
      {"<EXTR/>", "", "", "key", "NO DEVICE", -1.0},
      {"<EXTR out='x'><DEVC/></EXTR>", "", "x", "key", "", 1.0},
      {"<EXTR out='x'><DEVC name='A' chn='a'/><DEVC name='B' chn='b'/></EXTR>", "a", "x", "key", "A", 1.0},
      // Names of any length are kept whole.
      {"<EXTR out='x'><DEVC name='" + longo + "' chn='c'/></EXTR>", "c", "x", "key", longo, 1.0},
  };
  for (const Caso &c : casos) {
    auto m = modelo(c.xml);
    auto *e = dynamic_cast<iMODEL *>(m->blc(1));
    ASSERT_NE(e, nullptr) << c.xml;
    // The variable read from the device is separate from the output name. With no DEVC it takes
    // the output's name; with a DEVC it takes chn, which may be empty, and the output keeps its
    // own name.
    EXPECT_STREQ(e->var()->name(), c.var) << c.xml;
    EXPECT_EQ(saidas(e), (Nomes{c.saida1, c.saida2})) << c.xml;
    EXPECT_EQ(e->nomedevice(), c.devc) << c.xml;
    EXPECT_EQ(e->out(2)->v, c.key) << c.xml;
    EXPECT_EQ(e->ativo(), c.key > 0 ? 1 : 0) << c.xml;
    EXPECT_EQ(e->mascara(), 0u);
    EXPECT_EQ(e->var()->ptrcnx, nullptr) << c.xml;
    EXPECT_EQ(m->entradas.n(), 1);
  }
  // A DEVC directly under the model is no input.
  Mensagens msgs;
  auto m = modelo("<DEVC name='X'/>");
  EXPECT_EQ(m->maxblc(), 0);
  // The element is not dropped silently: reading it leaves exactly one message.
  EXPECT_EQ(msgs.lista().size(), 1u);
}

// ---- Library references: terminals and sources ----------------------------------------------------

TEST(EntradaRede, TerminaisEFontesDeReferencia)
{
  Biblioteca lib("<LIB version='2'><MODEL id='L'>"
                 "<TENS id='v' term='1'/><FREQ id='f'/><CORR id='c'/><POTE id='p' term='1'/>"
                 "<EXTR id='e' out='x'/><OSHT id='o'/>"
                 "</MODEL></LIB>");
  // Voltage and frequency inputs are tried by their own classes, and anything left is taken as an
  // INPDEVC. The cast is dereferenced unchecked, so pass only network input blocks.
  auto terminal = [](BLC *b) {
    if (auto *v = dynamic_cast<iTENS *>(b))
      return v->terminal();
    if (auto *f = dynamic_cast<iFREQ *>(b))
      return f->terminal();
    return dynamic_cast<INPDEVC *>(b)->terminal();
  };
  // A TRM changes only the block it names, and what it accepts depends on the class: the voltage
  // keeps its terminal 1 when given 3, while the current takes 5. Zero leaves the power at 1. The
  // external input, an unknown name and an output block are left as they were.
  struct Caso {
    const char *trm, *bloco;
    int term;
  } casos[] = {
      {"<TRM iblc='v' term='2'/>", "v", 2}, {"<TRM iblc='v' term='3'/>", "v", 1},
      {"<TRM iblc='v'/>", "v", 1},          {"<TRM iblc='f' term='2'/>", "f", 2},
      {"<TRM iblc='f' term='0'/>", "f", 0}, {"<TRM iblc='c' term='2'/>", "c", 2},
      {"<TRM iblc='c'/>", "c", 0},          {"<TRM iblc='c' term='5'/>", "c", 5},
      {"<TRM iblc='p' term='2'/>", "p", 2}, {"<TRM iblc='p' term='0'/>", "p", 1},
      {"<TRM iblc='e' term='2'/>", "e", 0}, {"<TRM iblc='nada' term='2'/>", "v", 1},
      {"<TRM iblc='o' term='2'/>", "v", 1},
  };
  for (const Caso &c : casos) {
    auto m = std::unique_ptr<MODEL>(
        le((std::string("<MODEL id='L' source='LIBRY'>") + c.trm + "</MODEL>").c_str()));
    ASSERT_NE(m, nullptr) << c.trm;
    EXPECT_EQ(terminal(m->blc(c.bloco)), c.term) << c.trm;
  }

  // A CNX that names the external input replaces both device and variable, and a missing attribute
  // sets the corresponding text to empty. One that names a voltage input or an output block leaves
  // the external input with its defaults.
  struct CasoCnx {
    const char *cnx;
    const char *devc, *var;
  } cnx[] = {
      {"<CNX iblc='e' devc='MED' chn='y'/>", "MED", "y"},
      {"<CNX iblc='e' devc='MED'/>", "MED", ""},
      {"<CNX iblc='e'/>", "", ""},
      {"<CNX iblc='v' devc='MED' chn='y'/>", "NO DEVICE", "x"},
      {"<CNX iblc='o' devc='MED' chn='y'/>", "NO DEVICE", "x"},
  };
  for (const CasoCnx &c : cnx) {
    auto m = std::unique_ptr<MODEL>(
        le((std::string("<MODEL id='L' source='LIBRY'>") + c.cnx + "</MODEL>").c_str()));
    ASSERT_NE(m, nullptr) << c.cnx;
    auto *e = static_cast<iMODEL *>(m->blc("e"));
    EXPECT_EQ(std::string(e->nomedevice()), c.devc) << c.cnx;
    EXPECT_STREQ(e->var()->name(), c.var) << c.cnx;
    // The source changes but the output keeps its name, so blocks wired to 'x' by name are
    // unaffected.
    EXPECT_STREQ(e->out(1)->name(), "x") << c.cnx;
    EXPECT_EQ(e->ativo(), 0) << "CNX does not switch the input on";
  }
}

// A terminal read from the file chooses the terminal of the series device once the model is
// installed on it and its inputs bind themselves.
TEST(EntradaRede, TerminalEscolheODoDispositivo)
{
  Rede rede(1, 1);
  MODEL *m = le("<MODEL id='LT#t'><OSER id='OUT' itype='POTENCIA' otype='POTENCIA'/>"
                "<CORR id='c2' term='2'/><CORR id='c0'/><POTE id='p2' term='2'/><TENS id='v2' term='2'/>"
                "</MODEL>");
  ASSERT_NE(m, nullptr);
  rede.la->setmodel(m);
  auto *c2 = static_cast<iCORR *>(m->blc("c2"));
  auto *c0 = static_cast<iCORR *>(m->blc("c0"));
  auto *p2 = static_cast<iPOTE *>(m->blc("p2"));
  auto *v2 = static_cast<iTENS *>(m->blc("v2"));
  // Binding happens in inic(), so the device and terminal checks below are meaningful only after
  // this loop and after setmodel.
  for (BLC *b : {(BLC *)c2, (BLC *)c0, (BLC *)p2, (BLC *)v2})
    b->inic();
  EXPECT_EQ(c2->device(), rede.la);
  EXPECT_EQ(c2->terminal(), 2);
  EXPECT_EQ(c0->terminal(), 1) << "without a terminal the binding chooses terminal 1";
  EXPECT_EQ(p2->terminal(), 2);
  // For a voltage the terminal shows in the node it ends up on: terminal 2 of the series device is
  // node 2 of the network.
  EXPECT_EQ(v2->no(), rede.no(2));
}

} // namespace
