// Drawing elements and the graphic-symbol library: loading codes, pictures of every command kind
// read and written back in their drawing order, library references and their placement, symbols
// that name themselves, canvases with their layers, and the pictures of containers, devices and
// nodes.
#include "io/ioxml/iograph.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/view/cmmd.h"
#include "utils/global.h"
#include "xmllint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Callers append the file name directly to the result, which is why the fallback gets a closing
// slash.
std::string pasta()
{
  const char *p = std::getenv("TEST_TMPDIR");
  return p ? p : std::filesystem::temp_directory_path().string() + "/";
}

std::string arquivo(const std::string &nome, const std::string &conteudo)
{
  std::string p = pasta() + nome;
  std::ofstream(p, std::ios::binary) << conteudo;
  return p;
}

// Raw format puts in no indentation or line breaks, so the result can be compared with one-line
// literals.
std::string xml(pugi::xml_node e)
{
  std::ostringstream s;
  e.print(s, "", pugi::format_raw);
  return s.str();
}

struct Elem {
  pugi::xml_document doc;
  // The document is a member because nodes are only handles into it: a node from `e()` is valid
  // only while its Elem exists.
  explicit Elem(const std::string &texto) { EXPECT_TRUE(doc.load_string(texto.c_str())) << texto; }
  pugi::xml_node e() { return doc.document_element(); }
};

// Takes ownership of the picture read and checks on each call that the returned flag agrees with
// the pointer. The XML document is gone when this returns, so tests work on a picture whose source
// text no longer exists.
std::unique_ptr<PICT> le(const std::string &texto)
{
  Elem x(texto);
  PICT *p = nullptr;
  bool ok = readpict(x.e(), &p);
  EXPECT_EQ(ok, p != nullptr);
  return std::unique_ptr<PICT>(p);
}

// Gives the text of a picture as `writepict` produces it. Writing also clears the selection of the
// picture, as `IdaEVoltaGuardaAOrdemDeDesenho` checks.
std::string escreve(PICT *p)
{
  pugi::xml_document d;
  writepict(d.append_child("PICT"), p);
  return xml(d.document_element());
}

// Kind and name of every listed command, in list order.
std::vector<std::string> lista(PICT *p)
{
  std::vector<std::string> v;
  for (int i = 1; i <= p->maxcmmd(); ++i)
    v.push_back(std::string(p->cmmd(i)->tipo()) + ":" + p->cmmd(i)->name());
  return v;
}

// A symbol library of its own for the test, closed afterwards; reports are kept.
struct Biblioteca : ::testing::Test {
  static std::vector<std::string> &avisos()
  {
    // The callback is a plain function with no access to the fixture object, so the messages go to
    // a static vector. It outlives each test, hence the clearing in the constructor.
    static std::vector<std::string> v;
    return v;
  }
  static void guarda(int, const char *, void *, const char *msg) { avisos().push_back(msg); }
  // This initializer runs before the constructor's body, so it holds the earlier callback and not
  // `guarda`.
  tnotificamsg antigo = notificamsg;

  Biblioteca()
  {
    avisos().clear();
    notificamsg = guarda;
  }
  ~Biblioteca() override
  {
    notificamsg = antigo;
    closelibgraphs();
  }
  void abre(const std::string &simbolos)
  {
    std::string p = arquivo("libgraphs_teste.xml", "<LIBGRAPHS version='1'>" + simbolos + "</LIBGRAPHS>");
    // A failed ASSERT here leaves only this function; the test that called it goes on with no
    // library open.
    ASSERT_EQ(openlibgraphs(p.c_str()), 0);
  }
};

// One picture with each command kind and some odd input: a POLY point under another tag, texts
// with outer and inner blanks, a selector option that yields no picture, and an element of unknown
// name. Several tests share it, so changing an id or the order changes their expected lists.
const char *const TODOS =
    "<PICT id='P' source='USERS' x='10' y='20' scale='2' angle='30' layer='5' color='7' coords='RELATIVAS'>"
    "<PTO id='a' x='1' y='2' color='3'/>"
    "<RECT id='b' x1='-1' y1='-2' x2='3' y2='4' color='1' line='DASH' size='2' fill='SOLID' grnd='6'/>"
    "<TEXT id='t1' x='0' y='5' xmax='40' ymax='8' color='2' font='TIMES' size='9' style='BOLD' visbl='N'>"
    "  dois  espacos </TEXT>"
    "<LINE id='l' x1='0' y1='0' x2='10' y2='0' color='4' line='DOT' size='3'/>"
    "<NAME id='n' x='0' y='-5' xmax='0' ymax='0' color='0' font='ARIAL' size='8' style='NORMAL' visbl='S'/>"
    "<POLY id='p' color='5' line='SOLID' size='1'><PTO x='0' y='0'/><PTO x='1' y='0'/><V x='1' y='1'/></POLY>"
    "<ELIP id='e' x1='0' y1='0' x2='2' y2='1' color='0' line='SOLID' size='1' fill='CLEAR' grnd='0'/>"
    "<CIRC id='c' x='1' y='1' radius='2.5' color='0' line='SOLID' size='1' fill='CLEAR' grnd='0'/>"
    "<ARC id='r' x='0' y='0' radius='3' angl_i='10' angl_f='200' color='0' line='SOLID' size='1' fill='CLEAR' "
    "grnd='0'/>"
    "<DISP id='d' x='0' y='-9' xmax='0' ymax='0' color='0' font='SMALL' size='7' style='ITALIC' visbl='S' "
    "dig='10' dec='3'> MW1 </DISP>"
    "<SLCT id='s' stt=' STAT '>"
    "<SGNL vmin='0.5' vmax='1.5'><PICT id='F' source='USERS'><RECT id='q' x1='0' y1='0' x2='1' y2='1'/></PICT>"
    "</SGNL>"
    "<SGNL vmin='-0.5' vmax='0.5'><PICT id='X' source='BUILT'/></SGNL>"
    "</SLCT>"
    "<ZZZ id='ignorado'/>"
    "</PICT>";

} // namespace

TEST(TabelasGraficas, TextoECodigo)
{
  using Cod = int (*)(const char *);
  using Txt = const char *(*)(int);
  // Each pair of functions is checked both ways against one list, in which the position of a text
  // is its code.
  struct Caso {
    Cod cod;
    Txt txt;
    std::vector<const char *> textos;
  } casos[] = {
      {codcoords, txtcoords, {"DEFAULT", "ABSOLUTAS", "RELATIVAS"}},
      {codlinha, txtlinha, {"DEFAULT", "SOLID", "DASH", "DOT"}},
      {codfundo, txtfundo, {"DEFAULT", "SOLID", "CLEAR"}},
      {codfonte, txtfonte, {"DEFAULT", "ARIAL", "TIMES", "SMALL"}},
      {codestilo, txtestilo, {"DEFAULT", "NORMAL", "BOLD", "ITALIC"}},
  };
  for (const Caso &c : casos) {
    for (size_t i = 0; i < c.textos.size(); ++i) {
      EXPECT_EQ(c.cod(c.textos[i]), (int)i) << c.textos[i];
      EXPECT_STREQ(c.txt((int)i), c.textos[i]);
    }
    // Texts are matched with their case. An unknown, empty or null text gives code 0, and a code
    // outside the table gives "DEFAULT", so neither direction has an error value.
    EXPECT_EQ(c.cod("solid"), 0);
    EXPECT_EQ(c.cod(""), 0);
    EXPECT_EQ(c.cod(nullptr), 0);
    EXPECT_STREQ(c.txt((int)c.textos.size()), "DEFAULT");
    EXPECT_STREQ(c.txt(-1), "DEFAULT");
  }
}

TEST_F(Biblioteca, CodigosDeCarga)
{
  struct Caso {
    const char *conteudo; // null: no file
    int codigo;           // -100: the error offset, at least 1
  } casos[] = {
      {nullptr, -1},
      {"<LIB version='2'/>", -4},
      {"<LIB/>", -4},
      {"<LIB version='x1'/>", -4},
      {"<LIB version=' 1.9'><PICT id='A'/></LIB>", 0},
      {"<LIB version='1'><PICT id='A'></LIB>", -100},
      {"", -100},
  };
  int n = 0;
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.conteudo ? c.conteudo : "(sem arquivo)");
    // Each case has its own file name. The first case writes no file, and the later ones use other
    // numbers, so the path it opens is not filled by this test.
    std::string p = pasta() + "lib" + std::to_string(++n) + ".xml";
    if (c.conteudo)
      arquivo("lib" + std::to_string(n) + ".xml", c.conteudo);
    int r = openlibgraphs(p.c_str());
    if (c.codigo == -100)
      EXPECT_GE(r, 1);
    else
      EXPECT_EQ(r, c.codigo);
    // Only code 0 leaves a library open. This differs from the cable library, where a refused
    // version still leaves the document loaded.
    EXPECT_EQ(libgraphsaberta(), r == 0);
  }
  // A null path leaves the open library as it was.
  abre("<PICT id='A' source='USERS'/>");
  EXPECT_EQ(openlibgraphs(nullptr), -9);
  EXPECT_TRUE(libgraphsaberta());
  std::unique_ptr<PICT> a(newpict("A"));
  EXPECT_TRUE(a);
  closelibgraphs();
  EXPECT_FALSE(libgraphsaberta());
  EXPECT_EQ(newpict("A"), nullptr);
}

TEST(Pictures, TodosOsComandosLidos)
{
  std::unique_ptr<PICT> p = le(TODOS);
  ASSERT_TRUE(p);
  EXPECT_STREQ(p->name(), "P");
  EXPECT_STREQ(p->libname(), "USERS");
  // RELATIVAS in the file corresponds to an anchored picture, and ABSOLUTAS to a free one.
  EXPECT_EQ(p->posicionamento(), PICT_ANCORADA);
  EXPECT_EQ(p->x(), 10);
  EXPECT_EQ(p->y(), 20);
  EXPECT_EQ(p->escala(), 2);
  EXPECT_EQ(p->angulo(), 30);
  EXPECT_EQ(p->layer(), 5);
  EXPECT_EQ(p->corfixa(), 7);
  // Shapes in front, the newest first; texts after, in the order of the file.
  EXPECT_EQ(lista(p.get()), (std::vector<std::string>{"SLCT:s", "ARC:r", "CIRCLE:c", "ELLIPSE:e", "POLY:p",
                                                      "LINE:l", "RECTANG:b", "PTO:a", "TEXT:t1", "NAME:n",
                                                      "DISP:d"}));
  // The positions used from here on are those of the list just checked, counted from 1: the
  // rectangle is the seventh.
  auto *r = static_cast<RECTANG *>(p->cmmd(7));
  EXPECT_EQ(r->x(1), -1);
  EXPECT_EQ(r->y(2), 4);
  EXPECT_EQ(r->estilo, TRACO_TRACEJADO);
  EXPECT_EQ(r->espessura, 2);
  EXPECT_EQ(r->estilopincel, PINCEL_CHEIO);
  EXPECT_EQ(r->corpreench, 6);
  auto *t = static_cast<TXT *>(p->cmmd(9));
  // Blanks at both ends are removed, while the two spaces inside the text are kept.
  EXPECT_STREQ(t->texto(), "dois  espacos");
  EXPECT_EQ(t->visbl, 0);
  EXPECT_EQ(t->face, FONTE_TIMES);
  EXPECT_EQ(t->estilofonte, FONTE_NEGRITO);
  EXPECT_EQ(t->caixax, 40);
  auto *poly = p->cmmd(5);
  // The third point came from an element named V, so each child of POLY counts as a point whatever
  // its tag.
  EXPECT_EQ(poly->maxpto(), 3);
  EXPECT_EQ(poly->y(3), 1);
  auto *arc = static_cast<ARC *>(p->cmmd(2));
  EXPECT_EQ(arc->raio, 3);
  EXPECT_EQ(arc->ini, 10);
  EXPECT_EQ(arc->fim, 200);
  auto *d = static_cast<DISP *>(p->cmmd(11));
  EXPECT_EQ(d->dig(), 10u);
  EXPECT_EQ(d->dec(), 3u);
  EXPECT_STREQ(d->grandeza(), "MW1");
  // The option that yields no picture is skipped; the kept one follows the owner's placement.
  auto *s = static_cast<SLCT *>(p->cmmd(1));
  EXPECT_STREQ(s->stt(), "STAT");
  ASSERT_EQ(s->maxsinal(), 1);
  EXPECT_EQ(s->sinal(1)->vmin, 0.5);
  // Picture F gives no placement of its own. It takes x 10, scale 2 and layer 5 from the picture
  // that holds the selector.
  EXPECT_EQ(s->alternativa(1)->x(), 10);
  EXPECT_EQ(s->alternativa(1)->escala(), 2);
  EXPECT_EQ(s->alternativa(1)->layer(), 5);
}

TEST(Pictures, IdaEVoltaGuardaAOrdemDeDesenho)
{
  EXIGE_XMLLINT();
  std::unique_ptr<PICT> p = le(TODOS);
  ASSERT_TRUE(p);
  // The picture is selected first so that the check after the write can show that writing clears
  // the selection.
  p->setsel(1);
  pugi::xml_document d;
  pugi::xml_node e = d.append_child("PICT");
  EXPECT_EQ(writepict(e, p.get()), 1);
  EXPECT_FALSE(p->selecionada());
  // The file's order comes back: shapes first in the order read (the connection line included),
  // then the texts.
  std::vector<std::string> filhos;
  for (pugi::xml_node c : e.children())
    filhos.push_back(std::string(c.name()) + ":" + c.attribute("id").value());
  // Reading puts each new shape in front, so the writer has to go through the shapes backwards. If
  // it wrote them in list order, every save and reload would reverse the drawing.
  EXPECT_EQ(filhos, (std::vector<std::string>{"PTO:a", "RECT:b", "LINE:l", "POLY:p", "ELIP:e", "CIRC:c", "ARC:r",
                                              "SLCT:s", "TEXT:t1", "NAME:n", "DISP:d"}));
  EXPECT_EQ(lint::erros(d), "");

  std::unique_ptr<PICT> q = le(xml(e));
  ASSERT_TRUE(q);
  // Two checks close the loop: the same commands in the same order, and the same text when written
  // a second time.
  EXPECT_EQ(lista(q.get()), lista(p.get()));
  EXPECT_EQ(escreve(q.get()), xml(e));
}

TEST(Pictures, TextoEscrito)
{
  std::unique_ptr<PICT> p = le(TODOS);
  ASSERT_TRUE(p);
  std::string t = escreve(p.get());
  // Separate fragments are looked for instead of the whole text, so a failure names the part that
  // is wrong. The SLCT fragment shows that option F is written with x 10, the placement it took
  // from its owner.
  for (const char *parte : {
           "<PICT id=\"P\" source=\"USERS\" x=\"10\" y=\"20\" scale=\"2\" angle=\"30\" layer=\"5\" color=\"7\" "
           "coords=\"RELATIVAS\">",
           "<PTO id=\"a\" x=\"1\" y=\"2\" color=\"3\"/>",
           "<RECT id=\"b\" x1=\"-1\" y1=\"-2\" x2=\"3\" y2=\"4\" color=\"1\" line=\"DASH\" size=\"2\" fill=\"SOLID\" "
           "grnd=\"6\"/>",
           "<LINE id=\"l\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" color=\"4\" line=\"DOT\" size=\"3\"/>",
           "<POLY id=\"p\" color=\"5\" line=\"SOLID\" size=\"1\"><PTO x=\"0\" y=\"0\"/><PTO x=\"1\" y=\"0\"/>"
           "<PTO x=\"1\" y=\"1\"/></POLY>",
           "<CIRC id=\"c\" x=\"1\" y=\"1\" radius=\"2.5\" color=\"0\" line=\"SOLID\" size=\"1\" fill=\"CLEAR\" "
           "grnd=\"0\"/>",
           "<ARC id=\"r\" x=\"0\" y=\"0\" radius=\"3\" angl_i=\"10\" angl_f=\"200\" color=\"0\"",
           "<SLCT id=\"s\" stt=\"STAT\"><SGNL vmin=\"0.5\" vmax=\"1.5\"><PICT id=\"F\" source=\"USERS\" x=\"10\"",
           "<TEXT id=\"t1\" x=\"0\" y=\"5\" xmax=\"40\" ymax=\"8\" color=\"2\" font=\"TIMES\" size=\"9\" "
           "style=\"BOLD\" visbl=\"N\">dois  espacos</TEXT>",
           "<NAME id=\"n\" x=\"0\" y=\"-5\" xmax=\"0\" ymax=\"0\" color=\"0\" font=\"ARIAL\" size=\"8\" "
           "style=\"NORMAL\" visbl=\"S\"/>",
           "style=\"ITALIC\" visbl=\"S\" dig=\"10\" dec=\"3\">MW1</DISP>",
       })
    EXPECT_NE(t.find(parte), std::string::npos) << parte << "\n in " << t;
}

TEST(Pictures, FormasDosNumeros)
{
  PICT p("N", PICT_ANCORADA);
  p.move(0.1f, -1e-7f);
  p.setescala(1.0f / 3);
  // Constructing the selector with the picture as owner is enough to attach it; no separate call
  // adds it to the commands.
  SLCT *s = new SLCT(&p, "s");
  s->addsinal(0.1, 1.0 / 3, new PICT("A", PICT_ANCORADA));
  std::string t = escreve(&p);
  // Placement values are floats written with 9 significant digits, and the selector's limits are
  // doubles written with 17. Those are enough to give back the same value, so the checks below can
  // use exact equality.
  EXPECT_NE(t.find("x=\"0.100000001\" y=\"-1.00000001e-07\" scale=\"0.333333343\""), std::string::npos) << t;
  EXPECT_NE(t.find("vmin=\"0.10000000000000001\" vmax=\"0.33333333333333331\""), std::string::npos) << t;
  // Read back to the same values.
  std::unique_ptr<PICT> q = le(t);
  ASSERT_TRUE(q);
  EXPECT_EQ(q->x(), 0.1f);
  EXPECT_EQ(static_cast<SLCT *>(q->cmmd(1))->sinal(1)->vmax, 1.0 / 3);
}

TEST(Pictures, LivreEscritaPeloMeioSemEscalaNemAngulo)
{
  std::unique_ptr<PICT> p = le("<PICT id='L' source='USERS' x='5' y='5' scale='3' angle='45' coords='ABSOLUTAS'>"
                               "<LINE id='l' x1='10' y1='20' x2='30' y2='60'/></PICT>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->posicionamento(), PICT_LIVRE);
  EXPECT_EQ(p->escala(), 3);
  // A free picture is written at the middle of its box: x = (10 + 30) / 2 = 20 and y = (20 + 60) /
  // 2 = 40. The scale of 3 and the angle of 45 that were read give way to 1 and 0.
  std::string t = escreve(p.get());
  EXPECT_NE(t.find("x=\"20\" y=\"40\" scale=\"1\" angle=\"0\""), std::string::npos) << t;
  // The stored points are world coordinates: the placement written does not move them again.
  std::unique_ptr<PICT> q = le(t);
  EXPECT_EQ(q->cmmd(1)->x(1), 10);
  EXPECT_EQ(q->x(), 20);
}

TEST(Pictures, CasosDeLeitura)
{
  struct Caso {
    const char *xml;
    bool ok;
  } casos[] = {
      {"<PICT id='V' source='USERS'/>", true},
      {"<PICT id='V' source='LIBRY'/>", false},
      {"<PICT id='V' source='BUILT'><PTO/></PICT>", false},
      {"<PICT id='V'/>", false},
      {"<PICT id='V' source='users'/>", false},
  };
  // An empty drawing from USERS is still a picture, with no commands. A reference that finds no
  // symbol, the BUILT source, a missing source and one in small letters all yield none.
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.xml);
    std::unique_ptr<PICT> p = le(c.xml);
    EXPECT_EQ((bool)p, c.ok);
    if (p) {
      EXPECT_EQ(p->maxcmmd(), 0);
    }
  }
  // The pointer starts as a value that is not null and is never dereferenced, so the check shows
  // that a failed read sets it to null and does not leave it as it was.
  PICT *p = reinterpret_cast<PICT *>(1);
  Elem x("<PICT source='BUILT'/>");
  EXPECT_FALSE(readpict(x.e(), &p));
  EXPECT_EQ(p, nullptr);
}

TEST(Pictures, TextosEMostradores)
{
  struct Caso {
    const char *atrib;
    unsigned dig, dec;
    int visbl;
  } casos[] = {
      {"dig='45' dec='3' visbl='X'", 8, 3, 1},
      {"dig='44' dec='44' visbl='N'", 44, 2, 0},
      {"dig='6' dec='5' visbl='S'", 6, 5, 1},
      {"dec='1'", 0, 2, 1},
      {"dig='-1' dec='1'", 8, 1, 1},
  };
  // A `dig` of 44 is kept, while 45 and -1 fall back to 8; an absent one reads as 0. A `dec` below
  // `dig` is kept, as 5 with 6, and the others here become 2, as 44 with 44 or 1 with 0. Only "N"
  // hides the text; "X" leaves it visible.
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.atrib);
    std::unique_ptr<PICT> p =
        le(std::string("<PICT source='USERS'><DISP id='d' ") + c.atrib + "/><TEXT visbl='X'>\t t \n</TEXT></PICT>");
    auto *d = static_cast<DISP *>(p->cmmd(1));
    EXPECT_EQ(d->dig(), c.dig);
    EXPECT_EQ(d->dec(), c.dec);
    EXPECT_EQ(d->visbl, c.visbl);
    auto *t = static_cast<TXT *>(p->cmmd(2));
    EXPECT_EQ(t->visbl, 1);
    // Tabs and line breaks are removed from the ends just as spaces are.
    EXPECT_STREQ(t->texto(), "t");
  }
}

TEST(Pictures, AninhamentoSemFimNaoDerrubaALeitura)
{
  // The text nests 5000 pictures, each inside the selector option of the one before. A reader that
  // went down without a limit could exhaust the stack.
  std::string abre, fecha;
  for (int i = 0; i < 5000; ++i) {
    abre += "<PICT source='USERS'><SLCT><SGNL vmin='0' vmax='1'>";
    fecha = "</SGNL></SLCT></PICT>" + fecha;
  }
  tnotificamsg antigo = notificamsg;
  // With no callback set, the read also has to manage without anyone to report to. The old
  // callback is put back before the ASSERT, because a failure there would leave the test with the
  // global still null.
  notificamsg = nullptr;
  std::unique_ptr<PICT> p = le(abre + fecha);
  notificamsg = antigo;
  ASSERT_TRUE(p);
  // The outer levels are kept; the innermost are dropped.
  int niveis = 0;
  // Goes down through the only option of each selector and counts the levels that hold one. It
  // stops at a picture without commands or at a selector whose option was dropped.
  for (PICT *q = p.get(); q->maxcmmd() && static_cast<SLCT *>(q->cmmd(1))->maxsinal();
       q = static_cast<SLCT *>(q->cmmd(1))->alternativa(1))
    ++niveis;
  EXPECT_GT(niveis, 10);
  // The bounds are wide on purpose: the test asks for some limit well above normal nesting,
  // without fixing its value.
  EXPECT_LT(niveis, 5000);
}

TEST_F(Biblioteca, ReferenciaColocaOSimbolo)
{
  abre("<PICT id='S' source='USERS' x='1' y='2' scale='4' angle='10' layer='3' color='2' coords='RELATIVAS'>"
       "<CIRC id='c' radius='5'/><NAME id='n'/></PICT>"
       "<PICT id='S2' source='USERS'/>");
  // The reference brings its own placement, and each value differs from the library's. Scale 0 and
  // coords DEFAULT do not replace what the symbol has. The PTO inside the reference must not
  // appear in the drawing.
  std::unique_ptr<PICT> p = le("<PICT id='S' source='LIBRY' x='100' y='200' scale='0' angle='-90' layer='7' "
                               "color='9' coords='DEFAULT'><PTO id='ignorado'/></PICT>");
  ASSERT_TRUE(p);
  EXPECT_STREQ(p->libname(), "LIBRY");
  EXPECT_STREQ(p->name(), "S");
  EXPECT_EQ(lista(p.get()), (std::vector<std::string>{"CIRCLE:c", "NAME:n"}));
  EXPECT_EQ(p->x(), 100);
  EXPECT_EQ(p->y(), 200);
  // The library's 4 remains because the reference gave 0, while the angle of -90 takes the place
  // of the library's 10.
  EXPECT_EQ(p->escala(), 4);
  EXPECT_EQ(p->angulo(), -90);
  EXPECT_EQ(p->layer(), 7);
  EXPECT_EQ(p->corfixa(), 9);
  EXPECT_EQ(p->posicionamento(), PICT_ANCORADA);
  // Written as a reference: placement only.
  EXPECT_EQ(escreve(p.get()), "<PICT id=\"S\" source=\"LIBRY\" x=\"100\" y=\"200\" scale=\"4\" angle=\"-90\" "
                              "layer=\"7\" color=\"9\" coords=\"RELATIVAS\"/>");
  // The library's own copy is a new picture each time.
  std::unique_ptr<PICT> a(newpict("S")), b(newpict("S"));
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_STREQ(a->libname(), "LIBRY");
  // The copy has the x of 1 stored in the library, so placing the earlier reference at 100 did not
  // alter the symbol.
  EXPECT_EQ(a->x(), 1);
  // Ids are matched with their case, so "s" does not find "S".
  EXPECT_EQ(newpict("s"), nullptr);
  EXPECT_EQ(newpict(nullptr), nullptr);
  EXPECT_TRUE(avisos().empty());
}

// Put away as text and read again at the next use, the library is the same tree to the byte and
// gives the same symbols (escapes, a tab in an attribute and a nested reference among them); a tree
// held from before stays whole; closed and put away, nothing is found.
TEST_F(Biblioteca, GuardadaVoltaIgual)
{
  abre("<PICT id='S' source='USERS' x='1' y='2'><CIRC id='a&amp;b' radius='5'/>"
       "<TEXT id='t' text='x&#9;&lt;y&gt;'/></PICT>"
       "<PICT id='R' source='USERS'><PICT id='S' source='LIBRY' x='3' y='4'/></PICT>");
  // This handle is kept for the whole test, so the first tree stays alive and can be compared
  // after the library has been put away.
  const auto antes = libgraphs();
  const std::string arvore = xml(*antes);
  std::vector<std::string> simbolos;
  for (const char *id : {"S", "R"}) {
    std::unique_ptr<PICT> p(newpict(id));
    ASSERT_TRUE(p) << id;
    // Symbols from the library are written as references, with placement only, so the text says
    // nothing about their drawing. The number of commands is added to show that the drawing came
    // back too.
    simbolos.push_back(escreve(p.get()) + std::to_string(p->maxcmmd()));
  }
  // The second round puts away a tree that was itself read back from the stored text, so a loss at
  // each pass would show.
  for (int vez = 0; vez < 2; ++vez) {
    guardalibgraphs();
    // Putting the library away must not empty a tree that someone still holds.
    EXPECT_EQ(xml(*antes), arvore);
    int i = 0;
    for (const char *id : {"S", "R"}) {
      std::unique_ptr<PICT> p(newpict(id));
      ASSERT_TRUE(p) << id;
      EXPECT_EQ(escreve(p.get()) + std::to_string(p->maxcmmd()), simbolos[(size_t)i++]);
    }
    EXPECT_EQ(xml(*libgraphs()), arvore);
    // The old tree is still held by `antes`, so its address cannot be reused. A different pointer
    // therefore means that a new tree was built.
    EXPECT_NE(libgraphs(), antes);
  }
  EXPECT_TRUE(avisos().empty());
  closelibgraphs();
  guardalibgraphs();
  EXPECT_EQ(newpict("S"), nullptr);
  // Even with nothing loaded the handle can be dereferenced; it leads to a document without a
  // root.
  EXPECT_FALSE(libgraphs()->document_element());
}

TEST_F(Biblioteca, SimboloLivreVoltaAoLugarGravado)
{
  abre("<PICT id='F' source='USERS' coords='ABSOLUTAS'><RECT id='r' x1='90' y1='90' x2='110' y2='130'/></PICT>");
  // The stored box goes from 90 to 110 and from 90 to 130, so its middle is (100, 110). The
  // reference has to bring the symbol to (10, 20).
  std::unique_ptr<PICT> p = le("<PICT id='F' source='LIBRY' x='10' y='20'/>");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x(), 10);
  EXPECT_EQ(p->y(), 20);
  // A free picture is written at its middle. If placing the symbol had changed only its x and y
  // and not the drawing with them, this second pass would bring back another position.
  std::unique_ptr<PICT> q = le(escreve(p.get()));
  EXPECT_EQ(q->x(), 10);
  EXPECT_EQ(q->y(), 20);
}

TEST_F(Biblioteca, SimboloQueSeNomeiaEAvisado)
{
  // A reference looks its own id up: A names itself ahead of a drawing of the same id; B, C and D
  // name only themselves or what yields nothing.
  abre("<PICT id='A' source='LIBRY'/><PICT id='A' source='USERS'><PTO id='p'/></PICT>"
       "<PICT id='B' source='LIBRY' x='3'/><PICT id='C' source='LIBRY'/><PICT id='B' source='BUILT'/>"
       "<PICT id='D' source='LIBRY'/>"
       "<PICT id='E' source='USERS'><SLCT><SGNL><PICT id='E' source='LIBRY'/></SGNL>"
       "<SGNL><PICT id='A' source='LIBRY'/></SGNL></SLCT></PICT>");
  std::unique_ptr<PICT> a(newpict("A"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->maxcmmd(), 1);
  // The lookup reports the entry that names itself once and goes on to the next entry with the
  // same id, which is the drawing.
  EXPECT_EQ(avisos().size(), 1u);
  EXPECT_NE(avisos()[0].find("\"A\""), std::string::npos) << avisos()[0];

  // Also through a selector option of its own drawing: that option is dropped, the others stay.
  avisos().clear();
  std::unique_ptr<PICT> e(newpict("E"));
  ASSERT_TRUE(e);
  auto *s = static_cast<SLCT *>(e->cmmd(1));
  // Of the two options, the one that leads back to E is dropped and A takes the first position.
  ASSERT_EQ(s->maxsinal(), 1);
  EXPECT_STREQ(s->alternativa(1)->name(), "A");
  EXPECT_EQ(avisos().size(), 2u); // E through its option, and A naming itself

  for (const char *id : {"B", "C", "D"}) {
    avisos().clear();
    EXPECT_EQ(newpict(id), nullptr) << id;
    // The same ids fail when reached by a reference outside the library, and each failure must
    // leave at least one message.
    EXPECT_FALSE(le(std::string("<PICT source='LIBRY' id='") + id + "'/>")) << id;
    EXPECT_FALSE(avisos().empty()) << id;
  }
}

TEST(Canvas, IdaEVolta)
{
  EXIGE_XMLLINT();
  // The layers mix valid and odd entries: ids 900 and 0, which do not come back when the canvas is
  // written, a child with a tag other than LAYER, and a `visibl` in small letters.
  Elem x("<CANVAS xmin='-10' ymin='-20' xmax='3000' ymax='1500.5'>"
         "<MAP id='M' source='USERS'><RECT id='r' x1='0' y1='0' x2='10' y2='10'/></MAP>"
         "<LAYERS><LAYER id='5' dscr='Cabos &amp; postes' visibl='OFF'/><LAYER id='900' dscr='x'/>"
         "<L id='7' dscr='Sete' visibl='ON'/><LAYER id='0'/><LAYER id='8' visibl='on'/></LAYERS></CANVAS>");
  CANVAS c(nullptr, "CONTAINER");
  EXPECT_TRUE(readcanvas(x.e(), &c));
  EXPECT_EQ(c.xmin(), -10);
  EXPECT_EQ(c.ymax(), 1500.5);
  ASSERT_TRUE(c.frame());
  EXPECT_STREQ(c.frame()->name(), "M");
  // The file contributes layers 5, 7 and 8; the rest of the six are layers the canvas has without
  // any file.
  EXPECT_EQ(c.maxlayer(), 6);
  ASSERT_TRUE(c.layer(5));
  EXPECT_STREQ(c.layer(5)->name(), "Cabos & postes");
  EXPECT_FALSE(c.layer(5)->visivel());
  EXPECT_TRUE(c.layer(7)->visivel());
  // Only "ON" in capitals makes a layer visible, so "on" reads as hidden and is written back as
  // OFF.
  EXPECT_FALSE(c.layer(8)->visivel());
  // Asking for an id that was not accepted still gives an object that can be used, and it is not
  // visible.
  EXPECT_FALSE(c.layer(900)->visivel());

  pugi::xml_document d;
  pugi::xml_node e = d.append_child("CANVAS");
  EXPECT_TRUE(writecanvas(e, &c));
  // The whole text is compared here, defaults included: attributes absent from the input, such as
  // the scale and the line style, are written out with their values. Layers the canvas has by
  // itself are not written.
  EXPECT_EQ(xml(e), "<CANVAS xmin=\"-10\" ymin=\"-20\" xmax=\"3000\" ymax=\"1500.5\">"
                    "<MAP id=\"M\" source=\"USERS\" x=\"0\" y=\"0\" scale=\"1\" angle=\"0\" layer=\"0\" color=\"0\" "
                    "coords=\"RELATIVAS\"><RECT id=\"r\" x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\" color=\"0\" "
                    "line=\"DEFAULT\" size=\"0\" fill=\"DEFAULT\" grnd=\"0\"/></MAP>"
                    "<LAYERS><LAYER id=\"5\" dscr=\"Cabos &amp; postes\" visibl=\"OFF\"/>"
                    "<LAYER id=\"7\" dscr=\"Sete\" visibl=\"ON\"/><LAYER id=\"8\" dscr=\"\" visibl=\"OFF\"/>"
                    "</LAYERS></CANVAS>");
  EXPECT_EQ(lint::erros(d), "");
}

TEST(Canvas, CasosDeBorda)
{
  CANVAS c(nullptr, "CONTAINER");
  c.setframe(new PICT("velho", PICT_ANCORADA));
  // Only the built-in layers: no LAYERS child.
  pugi::xml_document d;
  writecanvas(d.append_child("CANVAS"), &c);
  EXPECT_FALSE(d.document_element().child("LAYERS"));
  // No extent and a map that yields nothing: extent 0..0, frame gone.
  Elem x("<CANVAS><MAP source='BUILT'/></CANVAS>");
  // The canvas holds a frame at this point, so the null checked below shows that a MAP without a
  // picture removes it and does not leave the old one.
  readcanvas(x.e(), &c);
  EXPECT_EQ(c.xmin(), 0);
  EXPECT_EQ(c.xmax(), 0);
  EXPECT_EQ(c.ymin(), 0);
  EXPECT_EQ(c.ymax(), 0);
  EXPECT_EQ(c.frame(), nullptr);
  // Without MAP the frame stays.
  c.setframe(new PICT("novo", PICT_ANCORADA));
  Elem y("<CANVAS xmax='1'/>");
  readcanvas(y.e(), &c);
  EXPECT_TRUE(c.frame());

  // A drawing without the meter and relay layers keeps its user layer too.
  CANVAS g(nullptr, "GRP");
  g.addlayer(new LAYER(3, "tres"));
  pugi::xml_document dg;
  writecanvas(dg.append_child("CANVAS"), &g);
  CANVAS h(nullptr, "GRP");
  readcanvas(dg.document_element(), &h);
  ASSERT_TRUE(h.layer(3));
  EXPECT_STREQ(h.layer(3)->name(), "tres");
}

TEST(Donos, ContainerDispositivoENo)
{
  EXIGE_XMLLINT();
  SUBEST s(1, "S");
  // The node and the device join the substation before their pictures are read, because the
  // pictures are expected on the substation's canvas.
  NO *no = s.grafo()->criano(4);
  CARGA *c = new CARGA("C", 0, 1);
  s.adddevice(c);
  Elem x("<SUBEST><PICT id='sub' source='USERS'/><CANVAS xmax='10'><LAYERS><LAYER id='2'/></LAYERS></CANVAS>"
         "<CARG><PICT id='carga' source='USERS' x='7'/></CARG><NO><PICT id='no' source='USERS'/></NO></SUBEST>");
  // One element serves both calls: each reader looks for its own child, PICT or CANVAS, and leaves
  // the others alone.
  readcntpict(x.e(), &s);
  readcntcanvas(x.e(), &s);
  readdevcpict(x.e().child("CARG"), c);
  readnopict(x.e().child("NO"), no);
  ASSERT_TRUE(s.pict() && c->pict() && no->pict());
  EXPECT_STREQ(s.pict()->name(), "sub");
  EXPECT_EQ(s.canvas()->xmax(), 10);
  EXPECT_TRUE(s.canvas()->layer(2));
  EXPECT_EQ(c->pict()->x(), 7);
  // The device and node pictures go onto the substation's drawing.
  EXPECT_EQ(c->pict()->canvas(), s.canvas());
  EXPECT_EQ(no->pict()->canvas(), s.canvas());

  pugi::xml_document d;
  pugi::xml_node e = d.append_child("SUBEST");
  // Each writer adds its own child to the element it is given, so they can share one, and the CARG
  // and NO elements have to be created by the caller.
  writecntpict(e, &s);
  writecntcanvas(e, &s);
  writedevcpict(e.append_child("CARG"), c);
  writenopict(e.append_child("NO"), no);
  EXPECT_EQ(e.child("PICT").attribute("id").as_string(), std::string("sub"));
  EXPECT_EQ(e.child("CANVAS").child("LAYERS").child("LAYER").attribute("id").as_int(), 2);
  EXPECT_EQ(e.child("CARG").child("PICT").attribute("x").as_string(), std::string("7"));
  EXPECT_EQ(e.child("NO").child("PICT").attribute("id").as_string(), std::string("no"));
  EXPECT_EQ(lint::erros(d), "");

  // No PICT child changes nothing; one that yields no picture takes the old one away.
  Elem vazio("<CARG/>");
  readdevcpict(vazio.e(), c);
  EXPECT_TRUE(c->pict());
  Elem nenhum("<CARG><PICT source='LIBRY' id='inexistente'/></CARG>");
  readdevcpict(nenhum.e(), c);
  EXPECT_EQ(c->pict(), nullptr);
  pugi::xml_document d2;
  writedevcpict(d2.append_child("CARG"), c);
  // A device without a picture gets no PICT child, so reading it back changes nothing.
  EXPECT_FALSE(d2.document_element().child("PICT"));
}

// The library shipped with the program: it loads, holds the symbols the importers and the
// diagram ask for, and every symbol reads, rewrites and reads again to the same drawing.
TEST(BibliotecaPadrao, CarregaEDaOsSimbolos)
{
  EXIGE_XMLLINT();
  tnotificamsg antigo = notificamsg;
  std::vector<std::string> *avisos = new std::vector<std::string>;
  // A lambda that captures nothing is needed here, because the callback is a plain function
  // pointer. The static pointer is how it reaches the vector, and it has to be set before the
  // callback is installed.
  static std::vector<std::string> *destino;
  destino = avisos;
  notificamsg = [](int, const char *, void *, const char *m) { destino->push_back(m); };
  ASSERT_EQ(openlibgraphs((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBGRAPHS.xml").c_str()), 0);
  EXPECT_TRUE(libgraphsaberta());
  for (const char *id : {"ALIMTD", "BARMTO", "CAPACTR", "CARGA", "GERADOR", "REATOR", "MOTOR", "LT", "RAMAL",
                         "TRANSF", "OLTC", "DISJNT", "SECCND", "FUSIVEL", "DISP_LOG", "DISP_SER", "DISP_SHT",
                         "TRANSFgnd", "MUTUA", "ALIMTDR", "VOLT", "MW", "RL51", "RLMF", "RTU"}) {
    std::unique_ptr<PICT> p(newpict(id));
    ASSERT_TRUE(p) << id;
    // The picture must carry the very id asked for, and the next check asks for a drawing that is
    // not empty.
    EXPECT_STREQ(p->name(), id);
    EXPECT_GT(p->maxcmmd(), 0) << id;
  }
  pugi::xml_document d;
  pugi::xml_node raiz = d.append_child("LIBGRAPHS");
  int n = 0;
  // The handle is kept for the whole loop because the nodes being visited belong to this tree, and
  // reading a symbol may consult the library again.
  const auto lib = libgraphs();
  for (pugi::xml_node s : lib->document_element().children("PICT")) {
    ++n;
    // The symbol is read from its own text as a drawing, not through `newpict`. A picture from the
    // library would be written as a reference and its commands would not be compared.
    std::unique_ptr<PICT> p = le(xml(s));
    ASSERT_TRUE(p) << s.attribute("id").value();
    pugi::xml_node e = raiz.append_child("PICT");
    // The rewritten symbols gather under one root, so a single check of the document at the end
    // covers them all.
    writepict(e, p.get());
    std::unique_ptr<PICT> q = le(xml(e));
    EXPECT_EQ(escreve(q.get()), xml(e)) << s.attribute("id").value();
  }
  // Guards against a loop that passes because it met few symbols or none.
  EXPECT_GT(n, 40);
  EXPECT_EQ(lint::erros(d), "");
  EXPECT_TRUE(avisos->empty());
  // The callback is put back before the vector is deleted; a message sent after the deletion would
  // otherwise be added to freed memory.
  notificamsg = antigo;
  delete avisos;
  closelibgraphs();
  EXPECT_FALSE(libgraphsaberta());
}
