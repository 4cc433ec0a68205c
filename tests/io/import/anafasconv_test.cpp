// Conversion of ANAFAS records into a network: areas and companies, substation grouping and
// names, devices with their models and parameters, breakers of devices that are off, line
// shunts, phase-shift references and the conversion's log.
#include "io/import/anafas.h"
#include "io/import/anafasconv.h"

#include "apps/shortckt.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct Registro {
  int n;
  std::string texto, status;
  bool operator==(const Registro &o) const { return n == o.n && texto == o.texto && status == o.status; }
};

std::ostream &operator<<(std::ostream &os, const Registro &r)
{
  return os << "(" << r.n << ", \"" << r.texto << "\", \"" << r.status << "\")";
}

std::vector<Registro> registros;

void captura(int n, const char *texto, const char *status)
{
  registros.push_back({n, texto, status});
}

// A card line with fields at their columns; a width right-aligns the text in it, 0 writes it as is.
struct Campo {
  int col;
  int larg;
  std::string t;
};

std::string cartao(std::initializer_list<Campo> campos)
{
  std::string l;
  for (const Campo &c : campos) {
    std::string t = c.t;
    if (c.larg > (int)t.size())
      t.insert(0, (size_t)c.larg - t.size(), ' ');
    size_t fim = (size_t)c.col - 1 + t.size();
    if (l.size() < fim)
      l.resize(fim, ' ');
    l.replace((size_t)c.col - 1, t.size(), t);
  }
  return l;
}

std::string barra(int num, const std::string &nome, int vbase, int area = 0,
                  std::initializer_list<Campo> extra = {})
{
  std::string l = cartao({{1, 5, std::to_string(num)}, {10, 0, nome}, {32, 4, std::to_string(vbase)}});
  if (area)
    l = cartao({{1, 0, l}, {70, 3, std::to_string(area)}});
  for (const Campo &c : extra)
    l = cartao({{1, 0, l}, c});
  return l;
}

// A circuit card; impedances in percent, written with their decimal point.
std::string circ(int de, int para, int cir, char tipo, const char *r1, const char *x1, const char *r0,
                 const char *x0, std::initializer_list<Campo> extra = {})
{
  std::string l = cartao({{1, 5, std::to_string(de)},
                          {8, 5, std::to_string(para)},
                          {15, 2, std::to_string(cir)},
                          {17, 0, std::string(1, tipo)},
                          {18, 6, r1},
                          {24, 6, x1},
                          {30, 6, r0},
                          {36, 6, x0}});
  for (const Campo &c : extra)
    l = cartao({{1, 0, l}, c});
  return l;
}

std::string caminho(const std::string &nome)
{
  return testing::TempDir() + "anafasconv_" + nome;
}

std::string escreve(const std::string &nome, const std::string &conteudo)
{
  std::string p = caminho(nome);
  std::ofstream(p, std::ios::binary) << conteudo;
  return p;
}

// A library model with the parameters the conversion sets, each 0 until set.
std::string modelo(const char *id, std::initializer_list<const char *> parms, const char *corpo = "")
{
  std::string r = std::string("<MODEL id=\"") + id + "\">";
  for (const char *p : parms)
    r += std::string("<PARM id=\"") + p + "\" type=\"PARAMETER\" value=\"0\"/>";
  return r + corpo + "</MODEL>";
}

// The library models of the conversion, hand-made with the ids and parameter names it uses.
std::string biblioteca(const char *semid = "")
{
  std::string r = "<LIB version=\"2\">";
  auto add = [&](const char *id, std::initializer_list<const char *> parms) {
    if (std::string(id) != semid)
      r += modelo(id, parms);
  };
  add("TRANSF3ph#ANAFAS",
      {"Rpos", "Xpos", "Rzer", "Xzer", "tap", "Cnx1", "Cnx2", "Rntr1", "Xntr1", "Rntr2", "Xntr2", "Defas"});
  add("CARGA3ph#ANAFAS", {"Rpos", "Xpos", "Rzer", "Xzer", "Rntr", "Xntr", "unids"});
  add("REATOR3ph#ANAFAS", {"Xpos", "Xzer", "Rntr", "Xntr", "unids"});
  add("CAPACTR3ph#ANAFAS", {"Xpos", "Xzer", "Rntr", "Xntr", "unids"});
  add("TRANSF3ph#Mdl:Gnd", {"Rzer", "Xzer", "unids"});
  add("GERADOR3ph#Mdl:V0+",
      {"Vref", "Aref", "Sbase", "unids", "Rneg", "Xneg", "Rzer", "Xzer", "Rntr", "Xntr"});
  add("GERADOR3ph#Mdl:PQ+", {"P", "Q", "Sbase", "unids", "Rneg", "Xneg", "Rzer", "Xzer", "Rntr", "Xntr"});
  add("GERADOR#GRP", {"Sbase", "unids", "Rneg", "Xneg", "Rzer", "Xzer", "Rntr", "Xntr"});
  add("MaqSincr3ph#Mdl:I", {"r", "xld"});
  add("RegTensao#REF", {"Vref"});
  add("CtrlVeloc#REF", {"Pref"});
  return r + "</LIB>";
}

// The library a test loads replaces the process-wide one for that test only.
struct Guardalib {
  std::string antes = textolibmodels();
  ~Guardalib() { libmodelstexto(antes.c_str()); }
};

struct Biblioteca : Guardalib {
  explicit Biblioteca(const char *semid = "")
  {
    EXPECT_EQ(openlibmodels(escreve("lib.xml", biblioteca(semid)).c_str()), 0);
  }
};

// Imports the text and converts it into a new system; the exception's message, or "OK".
std::string converte(ANAFAS &a, SEE &see, const std::string &conteudo)
{
  registros.clear();
  a.log = captura;
  try {
    a.importa(escreve("caso.ana", conteudo));
    registros.clear();
    a.converte(&see);
  } catch (const EXCEPTION &e) {
    return e.msg();
  }
  return "OK";
}

struct Caso {
  ANAFAS a;
  SEE see{"Novo Sistema"};
  std::string resultado;
  explicit Caso(const std::string &conteudo) { resultado = converte(a, see, conteudo); }

  AREA *raiz() { return see.area(); }
  SUBEST *subest(const char *nome) { return raiz()->buscasubest(nome); }
  // The substation holding the bus-bar section of that bus number.
  SUBEST *subestbarra(int num)
  {
    BARMTO *b = raiz()->buscabarmtoid(num);
    return b ? dynamic_cast<SUBEST *>(b->container()) : nullptr;
  }
  DEVICE *device(int barra, const char *nome)
  {
    SUBEST *s = subestbarra(barra);
    return s ? s->buscadevice(nome, nullptr) : nullptr;
  }
  int nsubest()
  {
    int n = 0;
    std::vector<AREA *> pilha{raiz()};
    while (!pilha.empty()) {
      AREA *ar = pilha.back();
      pilha.pop_back();
      n += ar->maxsubest();
      for (int i = 1; i <= ar->maxarea(); ++i)
        pilha.push_back(ar->area(i));
    }
    return n;
  }
};

// The value of a parameter of the model stored under the tag.
double parm(DEVICE *d, const char *nome, const char *tag = "LFLOW")
{
  std::unique_ptr<MODEL> m(d->data()->model(tag));
  if (!m)
    return NAN;
  return m->valor(nome);
}

std::string idmodelo(DEVICE *d, const char *tag = "LFLOW")
{
  for (int i = 1; i <= d->data()->maxxml(); ++i)
    if (std::string(d->data()->xml(i)->tag()) == tag)
      return d->data()->xml(i)->id();
  return "";
}

const char *const TIPO = "TIPO\nA 0\n";

} // namespace

// ---------------------------------------------------------------------------------------------
// Substations, areas and companies

TEST(AnafasConversao, LinhasDaoUmaSubestacaoPorBarraComNomesUnicos)
{
  Biblioteca lib;
  // Buses 1 and 3 share a name: the later substation gets "_#" and its bus number.
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "ALFA", 500) + "\n" + barra(2, "BETA", 500) + "\n" +
         barra(3, "ALFA", 500) + "\n99999\nDCIR\n" + circ(1, 2, 1, 'L', "1.", "10.", "3.", "30.") + "\n" +
         circ(2, 3, 1, 'L', "1.", "10.", "3.", "30.") + "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  EXPECT_EQ(c.nsubest(), 3);
  EXPECT_EQ(c.a.nsubest, 3);
  EXPECT_EQ(c.a.nareas, 0);
  ASSERT_NE(c.subest("ALFA"), nullptr);
  EXPECT_EQ(c.subest("ALFA")->id(), 1);
  EXPECT_EQ(c.subestbarra(3), c.subest("ALFA_#3"));
  EXPECT_EQ(c.subestbarra(2), c.subest("BETA"));
  BARMTO *b3 = c.raiz()->buscabarmtoid(3);
  EXPECT_STREQ(b3->name(), "ALFA");
  EXPECT_EQ(b3->vnom(), 500.0);
  EXPECT_EQ(b3->model3ph(), 3);
  LT *lt = c.raiz()->buscaltnome("LT2-3(1)");
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->subest01(), c.subest("BETA"));
  EXPECT_EQ(lt->subest02(), c.subest("ALFA_#3"));
  EXPECT_EQ(c.a.dcir[2]->dispositivo, lt);
}

TEST(AnafasConversao, TransformadoresAgrupamEFundemSubestacoes)
{
  Biblioteca lib;
  // A-B and C-D make two substations; B-C merges the second into the first. The off transformer
  // C-D still groups its buses and gets an open breaker at each terminal.
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "A", 500) + "\n" + barra(2, "B", 230) + "\n" +
         barra(3, "C", 230) + "\n" + barra(4, "D", 138) + "\n" + barra(5, "E", 138) + "\n99999\nDCIR\n" +
         circ(1, 2, 1, 'T', "0.", "10.", "0.", "10.") + "\n" +
         circ(3, 4, 1, 'T', "0.", "10.", "0.", "10.", {{7, 0, "D"}}) + "\n" +
         circ(2, 3, 1, 'S', "0.", "-5.", "0.", "-5.") + "\n" + circ(4, 5, 1, 'L', "1.", "10.", "3.", "30.") +
         "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  EXPECT_EQ(c.a.nsubest, 2);
  EXPECT_EQ(c.nsubest(), 2);
  SUBEST *s = c.subest("A");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(c.subest("C"), nullptr) << "the merged substation is gone";
  for (int b = 1; b <= 4; ++b)
    EXPECT_EQ(c.subestbarra(b), s) << b;
  EXPECT_EQ(c.subestbarra(5), c.subest("E"));

  auto *tr = dynamic_cast<TRANSF *>(s->buscadevice("TR3-4(1)", nullptr));
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(tr->tensao01(), 230.0);
  EXPECT_EQ(tr->tensao02(), 138.0);
  EXPECT_EQ(tr->snom(), MVAbase);
  for (const char *nome : {"DJ3-4", "DJ4-3"}) {
    LOGICO *dj = s->buscalogico(nome);
    ASSERT_NE(dj, nullptr) << nome;
    EXPECT_STREQ(dj->type(), "DISJNT");
    EXPECT_EQ(dj->model3ph(), 3);
    EXPECT_FALSE(dj->state()->fechado(1));
    EXPECT_FALSE(dj->state()->fechado(3));
  }
  // The breakers stand between the transformer and its buses.
  EXPECT_NE(tr->no01()->id(), 3);
  EXPECT_NE(tr->no02()->id(), 4);
  EXPECT_EQ(s->buscalogico("DJ1-2"), nullptr) << "a transformer in service has no breaker";

  DEVICE *cs = s->buscadevice("CS2-3(1)", nullptr);
  ASSERT_NE(cs, nullptr);
  EXPECT_EQ(idmodelo(cs), "CAPACTR3ph#ser");
  EXPECT_DOUBLE_EQ(parm(cs, "Xc"), 0.05);
  EXPECT_EQ(static_cast<SERIE *>(cs)->vnom(), 230.0);
  EXPECT_EQ(static_cast<SERIE *>(c.a.dcir[1]->dispositivo)->vnom(), 1.0) << "a transformer keeps its default";
}

TEST(AnafasConversao, AreasEmpresasEDonos)
{
  Biblioteca lib;
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "UM", 500, 1) + "\n" + barra(2, "DOIS", 500, 2) + "\n" +
         barra(3, "TRES", 230, 2) + "\n" + barra(4, "QUATRO", 230) + "\n99999\nDCIR\n" +
         circ(1, 2, 1, 'L', "1.", "10.", "3.", "30.", {{70, 3, "2"}}) + "\n" +
         circ(2, 3, 1, 'T', "0.", "10.", "0.", "10.", {{70, 3, "7"}}) + "\n" +
         circ(3, 4, 1, 'L', "1.", "10.", "3.", "30.") + "\n99999\nDARE\n" +
         cartao({{1, 3, "1"}, {18, 0, "NORTE"}}) + "\n999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  EXPECT_EQ(c.a.nareas, 2);
  AREA *norte = c.raiz()->buscaareaid(1);
  AREA *dois = c.raiz()->buscaareaid(2);
  ASSERT_NE(norte, nullptr);
  ASSERT_NE(dois, nullptr);
  EXPECT_STREQ(norte->name(), "NORTE");
  EXPECT_STREQ(dois->name(), "Area [2] definida em DBAR");
  ASSERT_EQ(c.see.maxempresa(), 2);
  EXPECT_STREQ(c.see.empresa(1)->name(), "NORTE");
  EXPECT_STREQ(c.see.empresa(2)->name(), "Area [2] definida em DBAR");
  EMPRESA *e1 = c.see.empresa(1), *e2 = c.see.empresa(2);

  SUBEST *s1 = c.subestbarra(1), *s2 = c.subestbarra(2), *s4 = c.subestbarra(4);
  EXPECT_EQ(s1->parent(), norte);
  EXPECT_EQ(s1->owner(), e1);
  // The transformer's own area 7 is neither end's: its substation goes by the from bus's area 2.
  EXPECT_EQ(c.a.dcir[2]->area, 2);
  EXPECT_EQ(s2->parent(), dois);
  EXPECT_EQ(s2, c.subestbarra(3));
  EXPECT_EQ(s2->owner(), e2);
  EXPECT_EQ(s4->parent(), c.raiz());
  EXPECT_EQ(s4->owner(), nullptr);
  EXPECT_EQ(c.raiz()->buscabarmtoid(2)->owner(), e2);

  // The line of area 2 belongs to the company and the area of its to end.
  LT *lt = c.raiz()->buscaltnome("LT1-2(1)");
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->owner(), e2);
  EXPECT_EQ(lt->container(), dois);
  // The transformer took the area of its substation, whose company owns it.
  EXPECT_EQ(c.a.dcir[2]->dispositivo->owner(), e2);
  // A line of no area from area 2 to the root: the root's (null) company owns it, so it goes to
  // the area of its to end.
  LT *lt34 = c.raiz()->buscaltnome("LT3-4(1)");
  ASSERT_NE(lt34, nullptr);
  EXPECT_EQ(lt34->owner(), nullptr);
  EXPECT_EQ(lt34->container(), c.raiz());
}

// ---------------------------------------------------------------------------------------------
// Devices, models and parameters

namespace
{

// Pre-fault voltages used; generators at 1 and 2, a line 1-2 with a shunt at each end, a
// transformer 2-3 and every device to ground at 3.
std::string casodispositivos()
{
  return "TIPO\nA 1\nDBAR\n" + barra(1, "G1", 500, 0, {{23, 4, "1020"}, {27, 4, "-10"}}) + "\n" +
         barra(2, "G2", 500) + "\n" + barra(3, "CARGA", 230) + "\n99999\nDCIR\n" +
         circ(1, 0, 1, 'G', "0.", "20.", "0.", "10.",
              {{48, 5, "200."}, {53, 5, "50."}, {83, 6, "1."}, {89, 6, "2."}, {119, 3, "2"}}) +
         "\n" +
         circ(0, 2, 1, 'G', "1.", "30.", "2.", "15.",
              {{7, 0, "D"}, {48, 5, "80."}, {53, 5, "-10."}, {95, 0, "Y"}}) +
         "\n" + circ(1, 2, 3, 'L', "1.", "10.", "3.", "30.", {{48, 5, "50."}}) + "\n" +
         circ(
             2, 3, 1, 'T', "0.5", "12.", "0.5", "12.",
             {{58, 5, "1.025"}, {73, 3, "30"}, {81, 0, "D"}, {95, 0, "YN"}, {97, 6, "1.5"}, {103, 6, "3."}}) +
         "\n" + circ(3, 0, 1, 'C', "500.", "200.", "800.", "300.", {{83, 6, "4."}, {89, 6, "5."}}) + "\n" +
         circ(3, 0, 1, 'H', "0.", "400.", "30.", "400.", {{83, 6, "1."}, {89, 6, "2."}, {119, 3, "3"}}) +
         "\n" + circ(0, 3, 1, 'H', "0.", "-50.", "0.", "-50.") + "\n" +
         circ(3, 0, 1, 'Z', "0.", "5.", "1.", "6.", {{81, 0, "D"}, {83, 6, "2."}, {89, 6, "3."}}) +
         "\n99999\nDSHL\n" + cartao({{1, 5, "1"}, {8, 5, "2"}, {15, 2, "3"}, {21, 6, "-20"}}) + "\n" +
         cartao({{1, 5, "1"}, {8, 5, "2"}, {15, 2, "3"}, {17, 0, "P"}, {21, 6, "-20"}, {28, 0, "D"}}) +
         "\n99999\nFIM\n";
}

} // namespace

TEST(AnafasConversao, DispositivosModelosEParametros)
{
  Biblioteca lib;
  Caso c(casodispositivos());
  ASSERT_EQ(c.resultado, "OK");

  // First generator: the reference model with the section's pre-fault voltage.
  DEVICE *ug1 = c.device(1, "UG1");
  ASSERT_NE(ug1, nullptr);
  EXPECT_STREQ(ug1->type(), "GERADOR");
  EXPECT_EQ(c.a.dcir[1]->dispositivo, ug1);
  EXPECT_EQ(idmodelo(ug1), "GERADOR3ph#Mdl:V0+");
  EXPECT_NEAR(parm(ug1, "Vref"), 1.02, 1e-12);
  EXPECT_NEAR(parm(ug1, "Aref"), -10 * GRAUS, 1e-12);
  EXPECT_EQ(parm(ug1, "Sbase"), MVAbase);
  EXPECT_EQ(parm(ug1, "unids"), 2);
  EXPECT_DOUBLE_EQ(parm(ug1, "Xneg"), 0.2);
  EXPECT_DOUBLE_EQ(parm(ug1, "Xzer"), 0.1);
  EXPECT_DOUBLE_EQ(parm(ug1, "Rntr"), 0.01) << "grounded wye keeps its neutral";
  EXPECT_DOUBLE_EQ(parm(ug1, "Xntr"), 0.02);
  EXPECT_EQ(idmodelo(ug1, "DYNAMIC"), "GERADOR#GRP");
  EXPECT_DOUBLE_EQ(parm(ug1, "Xntr", "DYNAMIC"), 0.02);
  EXPECT_DOUBLE_EQ(parm(ug1, "xld", "DYNAMIC"), 0.2);
  EXPECT_EQ(ug1->data()->xml(1)->padrao(), 1);
  EXPECT_EQ(ug1->data()->xml(2)->padrao(), 0);
  auto *sh = static_cast<SHUNT *>(ug1);
  EXPECT_EQ(sh->vnom(), 500.0);
  EXPECT_EQ(sh->snom(), MVAbase);
  EXPECT_EQ(sh->model3ph(), 3);
  EXPECT_NEAR(std::abs(sh->state()->potencia(1) - complex(-2.0, -0.5)), 0.0, 1e-12);

  // Second generator, off, ungrounded wye: the power-and-reactive model, open neutral, a breaker.
  DEVICE *ug2 = c.device(2, "UG2");
  ASSERT_NE(ug2, nullptr);
  EXPECT_EQ(idmodelo(ug2), "GERADOR3ph#Mdl:PQ+");
  EXPECT_DOUBLE_EQ(parm(ug2, "P"), 0.8);
  EXPECT_DOUBLE_EQ(parm(ug2, "Q"), -0.1);
  EXPECT_EQ(parm(ug2, "Rntr"), ANAFASABERTO);
  EXPECT_EQ(parm(ug2, "Xntr"), ANAFASABERTO);
  LOGICO *dj = c.subestbarra(2)->buscalogico("DJ_UG2");
  ASSERT_NE(dj, nullptr);
  EXPECT_FALSE(dj->state()->fechado(2));
  EXPECT_NE(static_cast<SHUNT *>(ug2)->no()->id(), 2) << "the breaker stands between bus and generator";

  LT *lt = c.raiz()->buscaltnome("LT1-2(3)");
  ASSERT_NE(lt, nullptr);
  EXPECT_EQ(lt->cir(), 3);
  EXPECT_EQ(lt->vnom(), 500.0);
  EXPECT_EQ(idmodelo(lt), "LT3ph#pi:seq");
  EXPECT_DOUBLE_EQ(parm(lt, "Rpos"), 0.01);
  EXPECT_DOUBLE_EQ(parm(lt, "Xzer"), 0.3);
  EXPECT_DOUBLE_EQ(parm(lt, "Bpos"), 0.5);

  DEVICE *tr = c.device(3, "TR2-3(1)");
  ASSERT_NE(tr, nullptr);
  EXPECT_EQ(idmodelo(tr), "TRANSF3ph#ANAFAS");
  EXPECT_DOUBLE_EQ(parm(tr, "Rpos"), 0.005);
  EXPECT_DOUBLE_EQ(parm(tr, "Xpos"), 0.12);
  EXPECT_DOUBLE_EQ(parm(tr, "tap"), 1.025);
  EXPECT_EQ(parm(tr, "Cnx1"), 2);
  EXPECT_EQ(parm(tr, "Cnx2"), 0);
  EXPECT_DOUBLE_EQ(parm(tr, "Rntr2"), 0.015);
  EXPECT_DOUBLE_EQ(parm(tr, "Xntr2"), 0.03);
  EXPECT_EQ(parm(tr, "Defas"), 30);

  DEVICE *cr = c.device(3, "CR3");
  ASSERT_NE(cr, nullptr);
  EXPECT_STREQ(cr->type(), "CARGA");
  EXPECT_EQ(idmodelo(cr), "CARGA3ph#ANAFAS");
  EXPECT_DOUBLE_EQ(parm(cr, "Rpos"), 5.0);
  EXPECT_DOUBLE_EQ(parm(cr, "Xzer"), 3.0);
  EXPECT_DOUBLE_EQ(parm(cr, "Rntr"), 0.04);
  EXPECT_EQ(c.a.dcir[5]->dispositivo, nullptr) << "loads are not kept in their records";

  DEVICE *rt = c.device(3, "RT3");
  ASSERT_NE(rt, nullptr);
  EXPECT_STREQ(rt->type(), "REATOR");
  EXPECT_EQ(idmodelo(rt), "REATOR3ph#ANAFAS");
  EXPECT_DOUBLE_EQ(parm(rt, "Xpos"), 4.0);
  EXPECT_DOUBLE_EQ(parm(rt, "Rntr"), 0.01 + 0.3 / 3) << "the zero-sequence resistance joins the neutral";
  EXPECT_EQ(parm(rt, "unids"), 3);
  DEVICE *bc = c.device(3, "BC3");
  ASSERT_NE(bc, nullptr);
  EXPECT_STREQ(bc->type(), "CAPACTR");
  EXPECT_EQ(idmodelo(bc), "CAPACTR3ph#ANAFAS");
  EXPECT_DOUBLE_EQ(parm(bc, "Xpos"), -0.5);

  // The grounding transformer takes its neutral as read, whatever its connection.
  DEVICE *ta = c.device(3, "TA3");
  ASSERT_NE(ta, nullptr);
  EXPECT_STREQ(ta->type(), "DISP_SHT");
  EXPECT_EQ(idmodelo(ta), "TRANSF3ph#Mdl:Gnd");
  EXPECT_DOUBLE_EQ(parm(ta, "Rzer"), 3 * 0.02 + 0.01);
  EXPECT_DOUBLE_EQ(parm(ta, "Xzer"), 3 * 0.03 + 0.06);

  // A line shunt of -20 Mvar is a reactor of 5 pu; both ends' shunts bear the same name.
  std::vector<DEVICE *> shunts;
  for (int b : {1, 2}) {
    SUBEST *s = c.subestbarra(b);
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (std::string(s->device(i)->name()) == "RT_LT1-2")
        shunts.push_back(s->device(i));
  }
  ASSERT_EQ(shunts.size(), 2u);
  EXPECT_EQ(static_cast<SHUNT *>(shunts[0])->no()->id(), 1);
  EXPECT_EQ(static_cast<SHUNT *>(shunts[1])->no()->id(), 2);
  EXPECT_DOUBLE_EQ(parm(shunts[0], "Xpos"), 5.0);
  EXPECT_DOUBLE_EQ(parm(shunts[0], "Xzer"), 5.0);
  EXPECT_EQ(parm(shunts[0], "Rntr"), 0.0);
  EXPECT_EQ(parm(shunts[1], "Rntr"), ANAFASABERTO) << "delta";
  EXPECT_EQ(static_cast<SHUNT *>(shunts[0])->vnom(), 500.0);

  std::vector<Registro> esperado = {
      {-1, "=== Conversao dos Dados ANAFAS ===", ""},    {2, "+ Subestacoes              : ", "TOTALIZDR"},
      {3, "+ Barras                   : ", "TOTALIZDR"}, {1, "+ Linhas de Transmissao    : ", "TOTALIZDR"},
      {0, "+ Cabos (LTs curtas)       : ", "TOTALIZDR"}, {1, "+ Transformadores          : ", "TOTALIZDR"},
      {0, "+ Capacitores Serie        : ", "TOTALIZDR"}, {2, "+ Geradores                : ", "TOTALIZDR"},
      {1, "+ Cargas                   : ", "TOTALIZDR"}, {2, "+ Reatores e Capacitores   : ", "TOTALIZDR"},
      {1, "+ Trafos de Aterramento    : ", "TOTALIZDR"}, {2, "+ Shunts de LT             : ", "TOTALIZDR"},
      {-1, "=== Importacao ANAFAS concluida ===", ""},
  };
  EXPECT_EQ(registros, esperado);
}

// ---------------------------------------------------------------------------------------------
// Phase-shift references

TEST(AnafasConversao, ReferenciaDeDefasagemEAngulosPECO)
{
  Biblioteca lib;
  // The reference is the first 500 kV bus (2), not the fictitious 765 kV bus 9; the shifts cross
  // the transformers with their sign; in the PECO format they turn the buses' angles.
  Caso c("TIPO\nP 0\nDBAR\n" + barra(9, "FICT", 765, 0, {{8, 0, "1"}}) + "\n" + barra(1, "A", 138) + "\n" +
         barra(2, "B", 500) + "\n" + barra(3, "C", 500) + "\n" + barra(4, "D", 13) + "\n99999\nDCIR\n" +
         circ(1, 2, 1, 'T', "0.", "10.", "0.", "10.", {{73, 3, "30"}}) + "\n" +
         circ(2, 3, 1, 'L', "1.", "10.", "3.", "30.", {{48, 5, "50."}}) + "\n" +
         circ(2, 9, 1, 'T', "0.", "10.", "0.", "10.", {{73, 3, "-60"}}) + "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  auto defas = [&](int num) { return c.a.buscabarra(num)->defasagem; };
  EXPECT_EQ(defas(2), 0);
  EXPECT_EQ(defas(3), 0);
  EXPECT_EQ(defas(1), -30);
  EXPECT_EQ(defas(9), -60);
  EXPECT_EQ(defas(4), 0) << "an isolated bus is its own reference";
  tens v1 = c.raiz()->buscabarmtoid(1)->state()->tensaopos(1000);
  EXPECT_NEAR(std::arg(v1), -30 * GRAUS, 1e-12);
  EXPECT_NEAR(std::abs(v1), 1.0, 1e-12);
  EXPECT_NEAR(std::arg(c.raiz()->buscabarmtoid(9)->state()->tensaopos(1000)), -60 * GRAUS, 1e-12);
  EXPECT_EQ(parm(c.raiz()->buscaltnome("LT2-3(1)"), "Bpos"), 0.0) << "no charging in the PECO format";
}

TEST(AnafasConversao, ConflitoDeDefasagem)
{
  Biblioteca lib;
  // A loop whose shifts add up to 30 degrees; the line 3-1 (file line 11) closes it.
  const std::string barras = "TIPO\nA 0\nDBAR\n" + barra(1, "A", 500) + "\n" + barra(2, "B", 230) + "\n" +
                             barra(3, "C", 230) + "\n99999\nDCIR\n";
  Caso c(barras + circ(1, 2, 1, 'T', "0.", "10.", "0.", "10.", {{73, 3, "30"}}) + "\n" +
         circ(2, 3, 1, 'L', "1.", "10.", "3.", "30.") + "\n" + circ(3, 1, 1, 'L', "1.", "10.", "3.", "30.") +
         "\n99999\nFIM\n");
  EXPECT_EQ(c.resultado,
            "Linha    11 [DCIR]: Conflito de defasagens angulares de Transformador identificado");
  ASSERT_FALSE(registros.empty());
  EXPECT_EQ(registros.back(),
            (Registro{-1, "*** Importacao ANAFAS interrompida por condicao de erro ***", ""}));

  // Shifts adding up to a whole turn, or a loop closed through an off circuit, pass.
  Caso volta(barras + circ(1, 2, 1, 'T', "0.", "10.", "0.", "10.", {{73, 3, "150"}}) + "\n" +
             circ(2, 3, 1, 'T', "0.", "10.", "0.", "10.", {{73, 3, "210"}}) + "\n" +
             circ(3, 1, 1, 'L', "1.", "10.", "3.", "30.") + "\n99999\nFIM\n");
  EXPECT_EQ(volta.resultado, "OK");
  Caso aberto(barras + circ(1, 2, 1, 'T', "0.", "10.", "0.", "10.", {{73, 3, "30"}}) + "\n" +
              circ(2, 3, 1, 'L', "1.", "10.", "3.", "30.") + "\n" +
              circ(3, 1, 1, 'L', "1.", "10.", "3.", "30.", {{7, 0, "D"}}) + "\n99999\nFIM\n");
  EXPECT_EQ(aberto.resultado, "OK");
}

// ---------------------------------------------------------------------------------------------
// Errors, base power and the log

TEST(AnafasConversao, ModeloAusenteNaBiblioteca)
{
  const std::string texto = std::string(TIPO) + "DBAR\n" + barra(1, "A", 500) + "\n99999\nDCIR\n" +
                            circ(1, 0, 1, 'G', "0.", "20.", "0.", "10.") + "\n99999\nFIM\n";
  // Any of the generator's five models missing stops the conversion before the generator exists.
  for (const char *id :
       {"GERADOR3ph#Mdl:V0+", "GERADOR#GRP", "MaqSincr3ph#Mdl:I", "RegTensao#REF", "CtrlVeloc#REF"}) {
    Biblioteca lib(id);
    Caso c(texto);
    EXPECT_EQ(c.resultado, "Modelo ANAFAS do equipamento inexistente na Biblioteca de Modelos") << id;
    int paradas = 0;
    for (const Registro &r : registros)
      paradas += r.texto == "*** Importacao ANAFAS interrompida por condicao de erro ***";
    EXPECT_EQ(paradas, 1) << id;
    EXPECT_EQ(c.device(1, "UG1"), nullptr) << id;
  }
}

TEST(AnafasConversao, CircuitoRepetidoEhRecusadoComALinha)
{
  Biblioteca lib;
  // Circuit 2 twice between the same buses: the network refuses the second line.
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "A", 500) + "\n" + barra(2, "B", 500) + "\n99999\nDCIR\n" +
         circ(1, 2, 2, 'L', "1.", "10.", "3.", "30.") + "\n" + circ(2, 1, 2, 'L', "1.", "10.", "3.", "30.") +
         "\n99999\nFIM\n");
  EXPECT_EQ(c.resultado.rfind("Linha     9 [DCIR]: Circuito 2 ja existente", 0), 0u) << c.resultado;
  EXPECT_EQ(registros.back().texto, "*** Importacao ANAFAS interrompida por condicao de erro ***");
  // Circuit 1 twice is renumbered, as every placement does.
  Caso d(std::string(TIPO) + "DBAR\n" + barra(1, "A", 500) + "\n" + barra(2, "B", 500) + "\n99999\nDCIR\n" +
         circ(1, 2, 1, 'L', "1.", "10.", "3.", "30.") + "\n" + circ(1, 2, 1, 'L', "1.", "10.", "3.", "30.") +
         "\n99999\nFIM\n");
  ASSERT_EQ(d.resultado, "OK");
  EXPECT_EQ(static_cast<LT *>(d.a.dcir[2]->dispositivo)->cir(), 2);
}

TEST(AnafasConversao, BaseDoArquivoNaoMudaABaseDoPrograma)
{
  Biblioteca lib;
  ASSERT_EQ(MVAbase, 100.0);
  Caso c(std::string(TIPO) + "BASE\n50.\nDBAR\n" + barra(1, "A", 500) + "\n" + barra(2, "B", 230) +
         "\n99999\nDCIR\n" + circ(1, 2, 1, 'T', "1.", "10.", "2.", "20.") + "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  EXPECT_EQ(MVAbase, 100.0);
  auto *tr = static_cast<TRANSF *>(c.a.dcir[1]->dispositivo);
  EXPECT_EQ(tr->snom(), 100.0);
  EXPECT_DOUBLE_EQ(parm(tr, "Xpos"), 0.2) << "10 % on 50 MVA is 0.2 pu on 100 MVA";
  EXPECT_DOUBLE_EQ(parm(tr, "Rzer"), 0.04);
}

TEST(AnafasConversao, SemCircuitosNaoHaContagensDeDispositivos)
{
  Biblioteca lib;
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "A", 500, 3) + "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  std::vector<Registro> esperado = {
      {-1, "=== Conversao dos Dados ANAFAS ===", ""},    {1, "+ Areas                    : ", "TOTALIZDR"},
      {1, "+ Subestacoes              : ", "TOTALIZDR"}, {1, "+ Barras                   : ", "TOTALIZDR"},
      {-1, "=== Importacao ANAFAS concluida ===", ""},
  };
  EXPECT_EQ(registros, esperado);
  // Without a callback nothing is logged and the network is the same.
  ANAFAS a;
  SEE see("S");
  a.importa(escreve("mudo.ana", std::string(TIPO) + "DBAR\n" + barra(1, "A", 500, 3) + "\n99999\nFIM\n"));
  registros.clear();
  a.converte(&see);
  EXPECT_TRUE(registros.empty());
  EXPECT_NE(see.area()->buscasubest("A"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Fault currents of a converted system against the file's sequence data

namespace
{

// Dynamic models for the fault study. The group and the two controllers only have to exist; the
// machine is the library's reference generator with its positive sequence behind the
// sub-transient admittance 1 / (r + j xld), the parameters the conversion sets: its integrators
// make the study take the island, and in the current form only its admittances count.
const char *const DINAMICOS =
    "<LIB><MODEL id=\"GERADOR#GRP\"/><MODEL id=\"RegTensao#REF\"/><MODEL id=\"CtrlVeloc#REF\"/></LIB>";

const char *const POSITIVA[][2] = {
    {"y0g", "(g0+g1+g2)/3"},
    {"y0b", "(b0+b1+b2)/3"},
    {"y1g", "(g0-0.5*g1-0.8660254037844386*b1-0.5*g2+0.8660254037844386*b2)/3"},
    {"y1b", "(b0-0.5*b1+0.8660254037844386*g1-0.5*b2-0.8660254037844386*g2)/3"},
    {"y2g", "(g0-0.5*g1+0.8660254037844386*b1-0.5*g2-0.8660254037844386*b2)/3"},
    {"y2b", "(b0-0.5*b1-0.8660254037844386*g1-0.5*b2+0.8660254037844386*g2)/3"},
};

pugi::xml_node parmxml(pugi::xml_node antes, const char *id, const char *valor, const char *exprs)
{
  pugi::xml_node p = antes.parent().insert_child_before("PARM", antes);
  p.append_attribute("id") = id;
  p.append_attribute("type") = "PARAMETER";
  if (valor)
    p.append_attribute("value") = valor;
  if (exprs)
    p.append_attribute("exprs") = exprs;
  return p;
}

// The standard library with the dynamic models above appended.
struct BibliotecaPadrao : Guardalib {
  bool ok = false;
  BibliotecaPadrao()
  {
    if (openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()) != 0)
      return;
    pugi::xml_document lib;
    lib.reset(*libmodels());
    pugi::xml_node raiz = lib.document_element();
    pugi::xml_document d;
    if (!d.load_string(DINAMICOS))
      return;
    for (pugi::xml_node m : d.document_element().children("MODEL"))
      raiz.append_copy(m);
    pugi::xml_node ref = raiz.find_child_by_attribute("MODEL", "id", "GERADOR3ph#Mdl:V0+");
    if (!ref)
      return;
    pugi::xml_node maq = raiz.append_copy(ref);
    maq.attribute("id") = "MaqSincr3ph#Mdl:I";
    pugi::xml_node y0g = maq.find_child_by_attribute("PARM", "id", "y0g");
    if (!y0g)
      return;
    parmxml(y0g, "r", "0", nullptr);
    parmxml(y0g, "xld", "0.2", nullptr);
    parmxml(y0g, "g1", nullptr, "unids*r/max(r*r+xld*xld,1e-12)");
    parmxml(y0g, "b1", nullptr, "-unids*xld/max(r*r+xld*xld,1e-12)");
    for (const auto &par : POSITIVA) {
      pugi::xml_node p = maq.find_child_by_attribute("PARM", "id", par[0]);
      if (!p)
        return;
      p.attribute("exprs") = par[1];
    }
    std::ostringstream texto;
    lib.save(texto, "", pugi::format_raw);
    ok = libmodelstexto(texto.str().c_str());
  }
};

complex paralelo(complex a, complex b)
{
  return a * b / (a + b);
}

} // namespace

TEST(AnafasConversao, CorrentesDeCurtoIguaisAoCalculoManual)
{
  BibliotecaPadrao lib;
  ASSERT_TRUE(lib.ok);
  // Generator at 1 (13.8 kV, grounded through 1 %), delta / grounded-wye step-up transformer 1-2
  // (neutral 2 %), shunt reactor at 2, line 2-3; faults at 3. Base 100 MVA.
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "GER", 14) + "\n" + barra(2, "AT", 500) + "\n" +
         barra(3, "REMOTA", 500) + "\n99999\nDCIR\n" +
         circ(1, 0, 1, 'G', "0.", "20.", "0.", "5.", {{89, 6, "1."}}) + "\n" +
         circ(1, 2, 1, 'T', "0.5", "10.", "0.5", "10.", {{81, 0, "D"}, {95, 0, "YN"}, {103, 6, "2."}}) +
         "\n" + circ(2, 0, 1, 'H', "0.", "1000.", "0.", "1000.") + "\n" +
         circ(2, 3, 1, 'L', "1.", "10.", "3.", "60.") + "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");
  c.see.ativadata("LFLOW");
  c.see.ativadata("DYNAMIC");
  BARRA *b3 = c.raiz()->buscabarmtoid(3)->barra();
  if (!b3) {
    ASSERT_TRUE(c.see.montatopologia(1));
    b3 = c.raiz()->buscabarmtoid(3)->barra();
  }
  ASSERT_NE(b3, nullptr);

  // Hand Thevenin impedances at bus 3 from the sequence data of the file (per unit).
  const complex zg1(0.0, 0.2), zt1(0.005, 0.1), zh(0.0, 10.0), zl1(0.01, 0.1);
  const complex zt0 = complex(0.005, 0.1) + 3.0 * complex(0.0, 0.02), zl0(0.03, 0.6);
  const complex z1 = zl1 + paralelo(zh, zt1 + zg1); // negative sequence alike
  const complex z0 = zl0 + paralelo(zh, zt0);       // the delta winding hides the generator

  SHORTCKT sc(&c.see, 2);
  ASSERT_TRUE(sc.preparado());
  ASSERT_EQ(sc.aplica(b3, 0.0, 0.0, 0.0, 0.0, 0), 1);
  EXPECT_NEAR(std::abs(sc.corrente(1, 1000)), 1.0 / std::abs(z1), 1e-6);
  EXPECT_NEAR(std::abs(sc.corrente(2, 1000)), 1.0 / std::abs(z1), 1e-6);
  ASSERT_EQ(sc.aplica(b3, 0.0, 0.0, 1e12, 1e12, 0), 1);
  EXPECT_NEAR(std::abs(sc.corrente(1, 1000)), 3.0 / std::abs(2.0 * z1 + z0), 1e-6);
  EXPECT_NEAR(std::abs(sc.corrente(2, 1000)), 0.0, 1e-6);
}

// Generator at 1 behind a delta / grounded-wye transformer 1-2 (neutral 2 %), two parallel lines
// 2-3 coupled in zero sequence (the second written as a cable, which its coupling makes a line),
// a cable 3-4; the standard library gives every model, the generator's dynamic group included.
// Faults at 4: the coupled pair carries the current in halves, so it acts as (Z0 + Zm) / 2.
TEST(AnafasConversao, CaboEMutuaNoCurtoFaseTerra)
{
  Guardalib guarda;
  ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  const std::string mutua = cartao({{1, 5, "2"},
                                    {8, 5, "3"},
                                    {13, 4, "1"},
                                    {17, 5, "2"},
                                    {24, 5, "3"},
                                    {29, 4, "2"},
                                    {33, 6, "1."},
                                    {39, 6, "20."}});
  Caso c(std::string(TIPO) + "DBAR\n" + barra(1, "GER", 14) + "\n" + barra(2, "AT", 500) + "\n" +
         barra(3, "MEIO", 500) + "\n" + barra(4, "PONTA", 500) + "\n99999\nDCIR\n" +
         circ(1, 0, 1, 'G', "0.", "20.", "0.", "5.") + "\n" +
         circ(1, 2, 1, 'T', "0.5", "10.", "0.5", "10.", {{81, 0, "D"}, {95, 0, "YN"}, {103, 6, "2."}}) +
         "\n" + circ(2, 3, 1, 'L', "1.", "10.", "3.", "60.") + "\n" +
         circ(2, 3, 2, 'J', "1.", "10.", "3.", "60.") + "\n" + circ(3, 4, 1, 'J', "0.5", "2.", "1.5", "6.") +
         "\n99999\nDMUT\n" + mutua + "\n99999\nFIM\n");
  ASSERT_EQ(c.resultado, "OK");

  EXPECT_EQ(idmodelo(c.device(1, "UG1"), "DYNAMIC"), "GERADOR#GRP");
  LT *l1 = c.raiz()->buscaltnome("LT2-3(1)"), *l2 = c.raiz()->buscaltnome("LT2-3(2)");
  ASSERT_TRUE(l1 && l2);
  EXPECT_NE(c.subestbarra(2), c.subestbarra(3));
  ASSERT_EQ(l1->mutuas.n, 1);
  MUTUA *m = l1->mutuas[1];
  EXPECT_STREQ(m->name(), "MUT_LT2-3(1)_LT2-3(2)");
  EXPECT_EQ(m->lt01(), l1);
  EXPECT_EQ(m->lt02(), l2);
  EXPECT_EQ(m->usuario, 1);
  EXPECT_EQ(idmodelo(m), "MUTUA3ph#pi:seq");
  EXPECT_DOUBLE_EQ(parm(m, "Xmutzer"), 0.2);
  EXPECT_DOUBLE_EQ(parm(m, "Rmutzer"), 0.01);
  EXPECT_EQ(parm(l1, "MUTUA"), 1.0);
  DEVICE *cb = c.device(3, "CB3-4(1)");
  ASSERT_NE(cb, nullptr);
  EXPECT_STREQ(cb->type(), "RAMAL");
  EXPECT_EQ(c.subestbarra(3), c.subestbarra(4));
  EXPECT_EQ(idmodelo(cb), "RAMAL3ph#pi:seq");
  EXPECT_DOUBLE_EQ(parm(cb, "Xzer"), 0.06);
  EXPECT_EQ(static_cast<SERIE *>(cb)->vnom(), 500.0);
  auto tem = [&](const char *texto, int n) {
    for (const Registro &r : registros)
      if (r.texto == (std::string(texto) + std::string(27 - std::strlen(texto), ' ') + ": ") && r.n == n)
        return true;
    return false;
  };
  EXPECT_TRUE(tem("+ Cabos (LTs curtas)", 1));
  EXPECT_TRUE(tem("+ Linhas de Transmissao", 2));
  EXPECT_TRUE(tem("+ Mutuas de LT", 1));

  c.see.ativadata("LFLOW");
  c.see.ativadata("DYNAMIC");
  c.see.montatopologia(2);
  BARRA *b4 = c.raiz()->buscabarmtoid(4)->barra();
  ASSERT_NE(b4, nullptr);
  ASSERT_EQ(m->grpmut()->montado(), 1);

  const complex zg1(0.0, 0.2), zt1(0.005, 0.1), zl1(0.01, 0.1), zc1(0.005, 0.02);
  const complex zt0 = zt1 + 3.0 * complex(0.0, 0.02), zl0(0.03, 0.6), zm(0.01, 0.2), zc0(0.015, 0.06);
  const complex z1 = zg1 + zt1 + zl1 / 2.0 + zc1; // negative sequence alike
  const complex z0 = zt0 + (zl0 + zm) / 2.0 + zc0;

  SHORTCKT sc(&c.see, 2);
  ASSERT_TRUE(sc.preparado());
  ASSERT_EQ(sc.aplica(b4, 0.0, 0.0, 0.0, 0.0, 0), 1);
  EXPECT_NEAR(std::abs(sc.corrente(1, 1000)), 1.0 / std::abs(z1), 1e-6);
  ASSERT_EQ(sc.aplica(b4, 0.0, 0.0, 1e12, 1e12, 0), 1);
  EXPECT_NEAR(std::abs(sc.corrente(1, 1000)), 3.0 / std::abs(2.0 * z1 + z0), 1e-6);
  EXPECT_NEAR(std::abs(sc.corrente(2, 1000)), 0.0, 1e-6);
}
