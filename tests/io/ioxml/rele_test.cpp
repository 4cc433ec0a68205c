// Protective relay elements: every relay class written from a relay set up in code and read into
// a like network, the reading rules (mode, components, bindings, variants and settings, whole
// models), the failures, and the values from a file that the relay cannot take.
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_rele.h"
#include "io/ioxml/savexml_rele.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "xmllint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const std::string LIB = std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";

std::vector<std::string> avisos;
void guardaaviso(int, const char *, void *, const char *msg)
{
  avisos.push_back(msg ? msg : "");
}

// Substation SE1: buses 1, 2, 5; breaker DJ 1-2; loads C and L at 2; line L from SE2 ending at
// SE1's bus 1 (its terminal 2 there) and line LX alike; feeder AL hung at 5 with breaker DJA
// 5-101 and branch R1 101-102. Company E.
struct Rede {
  SEE see{"t"};
  SUBEST *s, *s2;
  DISJNT *dj;
  CARGA *carga, *homonimo;
  LT *lt, *lx;
  ALIMTDR *al;
  DISJNT *dja;
  RAMAL *ramal;
  EMPRESA *empresa;

  Rede()
  {
    AREA *a = see.area();
    s = a->addsubest(new SUBEST(1, "SE1"));
    s2 = a->addsubest(new SUBEST(2, "SE2"));
    for (int id : {1, 2, 5})
      s->addbarmto(new BARMTO(id, ("B" + std::to_string(id)).c_str(), 138.0, 1));
    s2->addbarmto(new BARMTO(1, "B1", 138.0, 1));
    dj = static_cast<DISJNT *>(s->addlogico(new DISJNT("DJ", 0, 1, 1), 1, 2));
    carga = static_cast<CARGA *>(s->addshunt(new CARGA("C", 0, 1), 2));
    homonimo = static_cast<CARGA *>(s->addshunt(new CARGA("L", 0, 1), 2));
    lt = a->addlt(new LT("L", 0, 1), s2, 1, s, 1);
    lx = a->addlt(new LT("LX", 0, 1), s2, 1, s, 1);
    al = new ALIMTDR("AL", 0, 1);
    s->addshunt(al, 5);
    dja = static_cast<DISJNT *>(al->addlogico(new DISJNT("DJA", 0, 1, 1), 5, 101));
    ramal = static_cast<RAMAL *>(al->addserie(new RAMAL("R1", 0, 1), 101, 102));
    empresa = see.addempresa(new EMPRESA(1, "E"));
  }
};

// The network being read, as the case reader sets it.
struct Leitura {
  explicit Leitura(SEE *see) { seeleitura = see; }
  ~Leitura() { seeleitura = nullptr; }
};

class Rele : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(LIB.c_str()), 0) << LIB; }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    msg_ = notificamsg;
    notificamsg = guardaaviso;
    avisos.clear();
  }
  void TearDown() override
  {
    notificamsg = msg_;
    seeleitura = nullptr;
  }

  // Reads the element into the container; the relay read, or null when none was added.
  template <class C>
  static RELE *le(pugi::xml_node e, C *c)
  {
    int antes = c->maxrele();
    readrele(e, c);
    return c->maxrele() > antes ? c->rele(c->maxrele()) : nullptr;
  }

  Rede a, b;

private:
  decltype(notificamsg) msg_ = nullptr;
};

struct Elem {
  pugi::xml_document doc;
  explicit Elem(const char *xml) { EXPECT_TRUE(doc.load_string(xml)) << xml; }
  pugi::xml_node e() { return doc.document_element(); }
};

std::string texto(pugi::xml_node n)
{
  std::ostringstream o;
  n.print(o, "", pugi::format_raw);
  return o.str();
}

pugi::xml_node escreve(pugi::xml_document &doc, RELE *r)
{
  pugi::xml_node prot = doc.append_child("PROT");
  writerele(prot, r);
  return prot.last_child();
}

GRP *sub(RELE *r, const char *nome)
{
  return r->model()->grp(nome);
}

BLC *bloco(RELE *r, const char *s, const char *b)
{
  GRP *g = sub(r, s);
  return g ? g->findblc(b) : nullptr;
}

DEVICE *devicede(RELE *r, const char *s, const char *b)
{
  auto *e = dynamic_cast<INPDEVC *>(bloco(r, s, b));
  return e ? e->device() : nullptr;
}

NO *node(RELE *r, const char *s, const char *b)
{
  auto *e = dynamic_cast<INPNO *>(bloco(r, s, b));
  return e ? e->no() : nullptr;
}

DEVICE *disjuntor(RELE *r)
{
  auto *o = dynamic_cast<oRELE *>(r->model()->saida);
  return o ? o->disjnt() : nullptr;
}

// Everything a relay element carries, as text: class, name, mode, recording, owner, breaker,
// components, and per direct sub-model its parameter values and the bindings of its input blocks.
std::string resumo(RELE *r)
{
  auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.10g", v);
    return std::string(b);
  };
  std::string s = std::string(r->type()) + " '" + r->name() + "' modo " + std::to_string(r->modo(-1)) + " reg " +
                  (r->amostras.capacidade() > 0 ? "S" : "N") + " dono " +
                  (r->owner() ? r->owner()->name() : "-") + " disj " +
                  (disjuntor(r) ? disjuntor(r)->name() : "-");
  for (int i = 1; i <= r->tccomp.N(); ++i)
    s += " tc" + std::to_string(i) + "=" + std::to_string((int)r->tccomp[i]);
  for (int i = 1; i <= r->tpcomp.N(); ++i)
    s += " tp" + std::to_string(i) + "=" + std::to_string((int)r->tpcomp[i]);
  std::vector<std::string> linhas;
  MODEL *m = r->model();
  for (int k = 1; k <= m->maxgrp(); ++k) {
    GRP *g = m->grp(k);
    std::string l = g->name();
    for (int j = 1; j <= g->maxparm(); ++j)
      l += std::string(" ") + g->parm(j)->name() + "=" + num(g->parm(j)->valor());
    for (const char *nb : {"CORR", "TENS", "FREQ", "POTE"}) {
      BLC *b = g->findblc(nb);
      if (auto *d = dynamic_cast<INPDEVC *>(b))
        l += std::string(" [") + nb + " " + (d->device() ? d->device()->name() : "-") + "/" +
             std::to_string(d->terminal()) + "]";
      else if (auto *n = dynamic_cast<INPNO *>(b))
        l += std::string(" [") + nb + " no " + std::to_string(n->no() ? n->no()->id() : 0) + "]";
    }
    linhas.push_back(l);
  }
  std::sort(linhas.begin(), linhas.end());
  for (const std::string &l : linhas)
    s += "\n  " + l;
  return s;
}

// Sets everything the element stores on a relay of the substation of the network, as an editor
// would: mode and recording by the case number, components, bindings (the current input on the
// line that shares its name with a load), measuring parameters, the function's variant and
// settings, and the whole models of RL99 and RLMF.
void configura(RELE *r, Rede &n, int caso)
{
  SUBEST *s = n.s;
  s->addrele(r, n.dj);
  r->modo(caso % 3);
  r->setregistro(caso % 2);
  n.empresa->adddevice(r);
  if (r->tccomp.N() >= 1)
    r->settccomp(1, 15); // "akn"
  if (r->tccomp.N() >= 2 && r->tccomp[2] != 0)
    r->settccomp(2, 3); // "0"
  if (r->tpcomp.N() >= 1)
    r->settpcomp(1, 5); // "b"
  s->ligareledevice(r, n.lt, 1, 1);
  if (dynamic_cast<INPDEVC *>(bloco(r, "Fnc#TC2", "CORR")))
    s->ligareledevice(r, n.carga, 1, 2);
  if (dynamic_cast<iMODEL *>(bloco(r, "Fnc#TP", "TENS")))
    s->ligareledevice(r, n.carga, 1, 1);
  s->ligareleno(r, 2, 1);
  s->ligareleno(r, 1, 2);
  s->ligareleno(r, 5, 3);
  s->ligareleno(r, 2, 4);
  s->ligareledevice(r, n.lx, 1, 0);
  MODEL *m = r->model();
  for (const char *tc : {"Fnc#TC", "Fnc#TC2"})
    if (GRP *g = m->grp(tc)) {
      g->setvalor("tap", 2.5, nullptr);
      g->setvalor("phase", -0.25, nullptr);
      g->setvalor("Re(K0)", 0.3, nullptr);
      g->setvalor("Im(K0)", -0.1, nullptr);
    }
  for (const char *x : {"Fnc#TP", "Fnc#TP2", "Fnc#FR", "Fnc#FR2", "Fnc#PQ"})
    if (GRP *g = m->grp(x)) {
      g->setvalor("tap", 1.5, nullptr);
      g->setvalor("phase", 0.125, nullptr);
    }
  if (GRP *g = m->grp("Fnc#COMM")) {
    g->setvalor("addr", 7.0, nullptr);
    g->setvalor("Kampr", 0.1, nullptr);
    g->setvalor("Ktens", 1.0 / 3.0, nullptr);
  }
  std::string tipo = r->type();
  if (tipo == "RL51") {
    EXPECT_TRUE(r->trocafuncao("Fnc#51", "Fnc#51IEC"));
  }
  if (tipo == "RL21") {
    EXPECT_TRUE(r->trocafuncao("Fnc#21", "Fnc#21Q"));
  }
  if (tipo == "RL99") {
    MODEL *f = newmodel("Fnc#99");
    f->setvalor("pickup", 0.3, nullptr);
    r->setmodel(f);
  }
  if (tipo == "RLMF") {
    MODEL *f = newmodel("Fnc#81u");
    f->setvalor("pickup", 0.95, nullptr);
    r->setmodel(f);
  }
  for (int k = 1; k <= m->maxgrp(); ++k) {
    GRP *g = m->grp(k);
    if (submedicao(g->name()))
      continue;
    if (g->parm("pickup"))
      g->setvalor("pickup", 1.75, nullptr);
    if (g->parm("Tr"))
      g->setvalor("Tr", 0.0123456789, nullptr);
    if (g->parm("FNC67"))
      g->setvalor("FNC67", 1.0, nullptr);
  }
}

const char *const CLASSES[] = {"RL21", "RL24",  "RL25", "RL27", "RL32",  "RL40",  "RL46", "RL47",
                               "RL49", "RL50",  "RL51", "RL51V", "RL51G", "RL59", "RL59G", "RL78",
                               "RL81u", "RL81o", "RL87", "RL99", "RL00",  "RLMF"};

TEST_F(Rele, CadaClasseVaiEVoltaPeloElemento)
{
  EXIGE_XMLLINT();
  int caso = 0;
  for (const char *tag : CLASSES) {
    SCOPED_TRACE(tag);
    RELE *r = newrele(tag, "R-ç");
    ASSERT_TRUE(r);
    configura(r, a, caso++);
    pugi::xml_document doc;
    pugi::xml_node e = escreve(doc, r);
    EXPECT_STREQ(e.name(), tag);
    EXPECT_EQ(lint::erros(doc), "");
    RELE *lido;
    {
      Leitura l(&b.see);
      lido = le(e, b.s);
    }
    ASSERT_TRUE(lido);
    EXPECT_EQ(resumo(lido), resumo(r));
    // Bound to the objects of the network read into; the line wins over the load of its name.
    EXPECT_EQ(disjuntor(lido), b.dj);
    EXPECT_EQ(lido->owner(), b.empresa);
    EXPECT_EQ(lido->container(), b.s);
    if (dynamic_cast<iCORR *>(bloco(lido, "Fnc#TC", "CORR"))) {
      EXPECT_EQ(devicede(lido, "Fnc#TC", "CORR"), b.lt);
    }
    if (dynamic_cast<iTENS *>(bloco(lido, "Fnc#TP", "TENS"))) {
      EXPECT_EQ(node(lido, "Fnc#TP", "TENS"), b.s->buscano(2));
    }
    if (bloco(lido, "Fnc#PQ", "POTE")) {
      EXPECT_EQ(devicede(lido, "Fnc#PQ", "POTE"), b.lx);
    }
    // Written again, the element is the same text.
    pugi::xml_document doc2;
    EXPECT_EQ(texto(escreve(doc2, lido)), texto(e));
  }
  EXPECT_TRUE(avisos.empty()) << avisos.front();
}

TEST_F(Rele, VarianteEAjustesNoTexto)
{
  RELE *r = newrele("RL51", "R");
  configura(r, a, 2);
  pugi::xml_document doc;
  pugi::xml_node e = escreve(doc, r);
  EXPECT_STREQ(e.attribute("config").value(), "AL");
  EXPECT_STREQ(e.attribute("regstr").value(), "N");
  EXPECT_STREQ(e.attribute("empr").value(), "E");
  EXPECT_STREQ(e.child("TRIP").attribute("disj").value(), "DJ");
  pugi::xml_node tc = e.child("TC");
  EXPECT_STREQ(tc.attribute("cmp").value(), "akn");
  EXPECT_STREQ(tc.attribute("devc").value(), "L");
  EXPECT_STREQ(tc.attribute("trm").value(), "2") << "the line's end in this substation";
  EXPECT_STREQ(tc.attribute("tap").value(), "2.5");
  EXPECT_STREQ(e.child("TP").attribute("cmp").value(), "b");
  EXPECT_STREQ(e.child("TP").attribute("no").value(), "2");
  pugi::xml_node parm = e.child("PARM");
  EXPECT_STREQ(parm.attribute("sufixo").value(), "IEC");
  EXPECT_STREQ(parm.attribute("Tr").value(), "0.0123456789");
  EXPECT_FALSE(parm.attribute("cK")) << "not printed";
  EXPECT_FALSE(e.child("MODEL"));
  // A relay with no breaker in mode 2; RL99 stores models and no settings.
  RELE *x = newrele("RL99", "X");
  a.s->addrele(x, nullptr);
  x->modo(2);
  x->setregistro(1);
  pugi::xml_node ex = escreve(doc, x);
  EXPECT_STREQ(ex.attribute("config").value(), "AL");
  EXPECT_STREQ(ex.attribute("regstr").value(), "S");
  EXPECT_STREQ(ex.attribute("empr").value(), "");
  ASSERT_TRUE(ex.child("TRIP"));
  EXPECT_STREQ(ex.child("TRIP").attribute("disj").value(), "");
  EXPECT_FALSE(ex.child("PARM"));
  EXPECT_FALSE(ex.child("MODEL"));
  EXPECT_FALSE(ex.child("COMM"));
  // Every other class writes PARM, empty when there is nothing to set.
  RELE *y = newrele("RL00", "Y");
  a.s->addrele(y, nullptr);
  pugi::xml_node ey = escreve(doc, y);
  ASSERT_TRUE(ey.child("PARM"));
  EXPECT_FALSE(ey.child("PARM").first_attribute());
  EXPECT_STREQ(ey.child("COMM").attribute("Ascale").value(), "1");
}

// Two protection sub-models with a parameter of one name give one attribute (the reader hands it
// to both), and a parameter name that cannot be an attribute name is left out, so the element
// stays well formed.
TEST_F(Rele, AjusteRepetidoSaiUmaVez)
{
  EXIGE_XMLLINT();
  RELE *r = newrele("RL50", "R");
  a.s->addrele(r, nullptr);
  sub(r, "Fnc#50")->setvalor("pickup", 2.5, nullptr);
  auto *extra = new MODEL("Extra", nullptr);
  extra->addparm(new PARM("pickup", 9.0, 1), 0);
  extra->addparm(new PARM("k(1)", 1.0, 1), 0);
  r->model()->addblc(extra, 1);
  pugi::xml_document doc;
  pugi::xml_node parm = escreve(doc, r).child("PARM");
  int n = 0;
  for (pugi::xml_attribute x : parm.attributes())
    n += std::string(x.name()) == "pickup";
  EXPECT_EQ(n, 1);
  EXPECT_STREQ(parm.attribute("pickup").value(), "2.5");
  EXPECT_EQ(lint::erros(doc), "");
}

TEST_F(Rele, ElementoVazioEMarcasDesconhecidas)
{
  Elem vazio("<RL50/>");
  RELE *r = le(vazio.e(), a.s);
  ASSERT_TRUE(r);
  EXPECT_STREQ(r->name(), "");
  EXPECT_EQ(r->modo(-1), 1);
  EXPECT_EQ(r->amostras.capacidade(), 0);
  EXPECT_EQ(disjuntor(r), nullptr);
  EXPECT_EQ(devicede(r, "Fnc#TC", "CORR"), nullptr);
  EXPECT_EQ(node(r, "Fnc#TP", "TENS"), nullptr);
  EXPECT_EQ(r->owner(), nullptr);

  int n = a.s->maxrele();
  for (const char *xml : {"<RL51g name='x'/>", "<MEDC name='x'/>", "<RL/>"}) {
    Elem x(xml);
    readrele(x.e(), a.s);
  }
  Elem ok("<RL50 name='x'/>");
  readrele(ok.e(), a.see.area());
  EXPECT_EQ(a.s->maxrele(), n);
  EXPECT_TRUE(avisos.empty());
}

TEST_F(Rele, ModoRegistroEDisjuntor)
{
  struct Caso {
    const char *atributos;
    int modo;
    int registro;
  } casos[] = {
      {"oper='M'", 0, 0},
      {"oper='A' config='MN'", 0, 0},
      {"oper='M' config='OP'", 1, 0},
      {"config='AL' regstr='S'", 2, 512},
      {"oper='M' config='op'", 0, 0},
      {"config='XX' regstr='s'", 1, 0},
      {"regstr='N'", 1, 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.atributos);
    Elem e(("<RL51 " + std::string(c.atributos) + "/>").c_str());
    RELE *r = le(e.e(), a.s);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->modo(-1), c.modo);
    EXPECT_EQ(r->amostras.capacidade(), c.registro);
  }
  // The breaker is looked up in the container; a device that is no breaker trips nothing.
  Elem dj("<RL51 name='a'><TRIP disj='DJ'/></RL51>");
  EXPECT_EQ(disjuntor(le(dj.e(), a.s)), a.dj);
  Elem carga("<RL51 name='b'><TRIP disj='C'/></RL51>");
  EXPECT_EQ(disjuntor(le(carga.e(), a.s)), nullptr);
  Elem nada("<RL51 name='c'><TRIP disj='?'/></RL51>");
  EXPECT_EQ(disjuntor(le(nada.e(), a.s)), nullptr);
}

TEST_F(Rele, ComponentesELigacoes)
{
  // No cmp keeps "+"; "ext" reads neither devc nor trm.
  Elem semcmp("<RL50><TC devc='C' trm='1'/></RL50>");
  RELE *r = le(semcmp.e(), a.s);
  EXPECT_EQ(r->tccomp[1], 1u);
  EXPECT_EQ(devicede(r, "Fnc#TC", "CORR"), a.carga);
  Elem ext("<RL50><TC cmp='ext' devc='C' trm='1'/></RL50>");
  r = le(ext.e(), a.s);
  EXPECT_EQ(r->tccomp[1], 0u);
  EXPECT_FALSE(bloco(r, "Fnc#TC", "CORR")) << "Fnc#TCext";
  EXPECT_EQ(sub(r, "Fnc#TC")->out(1)->name(), std::string("Imod"));
  // Without components, cmp means nothing and devc is always bound.
  Elem g("<RL51G><TC cmp='ext' devc='C' trm='1' tap='4' Re_K0='x'/></RL51G>");
  r = le(g.e(), a.s);
  EXPECT_EQ(devicede(r, "Fnc#TC", "CORR"), a.carga);
  EXPECT_EQ(sub(r, "Fnc#TC")->valor("tap"), 4.0);
  EXPECT_EQ(sub(r, "Fnc#TC")->valor("Re(K0)"), 0.0);
  // A device of the name without a line binds the device; the line of the name wins.
  Elem linha("<RL51><TC devc='L' trm='1'/><PQ devc='L' trm='1'/></RL51>");
  r = le(linha.e(), a.s);
  EXPECT_EQ(devicede(r, "Fnc#TC", "CORR"), a.lt);
  EXPECT_EQ(static_cast<INPDEVC *>(bloco(r, "Fnc#TC", "CORR"))->terminal(), 2);
  // A voltage input looks up devices only: a line's name binds nothing.
  Elem tp("<RL27><TP devc='LX' no='0'/></RL27>");
  r = le(tp.e(), a.s);
  EXPECT_EQ(node(r, "Fnc#TP", "TENS"), nullptr);
  // Frequency inputs point at nodes of the graph; an id the graph lacks binds nothing.
  Elem fr("<RL25><FR no='5' tap='2'/><FR2 no='77'/><TP2 no='1'/></RL25>");
  r = le(fr.e(), a.s);
  EXPECT_EQ(node(r, "Fnc#FR", "FREQ"), a.s->buscano(5));
  EXPECT_EQ(node(r, "Fnc#FR2", "FREQ"), nullptr);
  EXPECT_EQ(node(r, "Fnc#TP2", "TENS"), a.s->buscano(1));
  EXPECT_EQ(sub(r, "Fnc#FR")->valor("tap"), 2.0);
  // A measuring child whose sub-model the class lacks sets nothing and binds by the rule: RL32's
  // TC goes nowhere.
  Elem falta("<RL32><TC devc='C' trm='1' tap='9'/><PQ devc='C'/></RL32>");
  r = le(falta.e(), a.s);
  EXPECT_FALSE(sub(r, "Fnc#TC"));
  EXPECT_EQ(devicede(r, "Fnc#PQ", "POTE"), a.carga);
  EXPECT_TRUE(avisos.empty());
}

TEST_F(Rele, ComponenteQueAEntradaNaoAceitaEIgnoradaComAviso)
{
  Elem e("<RL21 name='Z'><TP cmp='akn' no='2'/><TC cmp='bkn'/></RL21>");
  RELE *r = le(e.e(), a.s);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->tpcomp[1], 1u);
  EXPECT_EQ(r->tccomp[1], 16u);
  EXPECT_EQ(node(r, "Fnc#TP", "TENS"), a.s->buscano(2)) << "the rest of the child is read";
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("Componente 15"), std::string::npos) << avisos[0];
}

TEST_F(Rele, AjustesChegamATodasAsFuncoes)
{
  // Empty sufixo: no exchange; direcn names FNC67 in every protection sub-model; "S", "N", a
  // later attribute of the same name, a text that is not a number.
  Elem e("<RL50><PARM sufixo='' direcn='S' pickup='3' Tr='x' ang67='N' pickup='4'/></RL50>");
  RELE *r = le(e.e(), a.s);
  EXPECT_TRUE(sub(r, "Fnc#50"));
  EXPECT_EQ(sub(r, "Fnc#50")->valor("FNC67"), 1.0);
  EXPECT_EQ(sub(r, "Fnc#50")->valor("pickup"), 4.0);
  EXPECT_EQ(sub(r, "Fnc#50")->valor("Tr"), 0.0);
  EXPECT_EQ(sub(r, "Fnc#67")->valor("ang67"), 0.0);
  EXPECT_EQ(sub(r, "Fnc#TC")->valor("tap"), 1.0) << "measuring sub-models take no settings";
  // A variant replaces the function and keeps the relay operating and monitoring.
  Elem v("<RL21><PARM sufixo='Q' pickup='0.5'/></RL21>");
  r = le(v.e(), a.s);
  EXPECT_FALSE(sub(r, "Fnc#21"));
  ASSERT_TRUE(sub(r, "Fnc#21Q"));
  EXPECT_EQ(sub(r, "Fnc#21Q")->valor("pickup"), 0.5);
  EXPECT_TRUE(r->model()->saida->inp("trip")->ptrcnx);
  ASSERT_TRUE(r->variavel());
  EXPECT_STREQ(r->variavel()->name(), "Z");
  // PARM on RL99 and MODEL on RL50 are ignored.
  Elem p99("<RL99><PARM pickup='9'/></RL99>");
  r = le(p99.e(), a.s);
  EXPECT_EQ(r->model()->maxgrp(), 6);
  Elem m50("<RL50><MODEL id='Fnc#99' source='LIBRY'/></RL50>");
  r = le(m50.e(), a.s);
  EXPECT_FALSE(sub(r, "Fnc#99"));
  EXPECT_TRUE(avisos.empty());
}

TEST_F(Rele, SufixoQueNaoCabeEIgnoradoComAviso)
{
  std::string longo(60, 'x');
  Elem e(("<RL51><PARM sufixo='" + longo + "' pickup='2'/></RL51>").c_str());
  RELE *r = le(e.e(), a.s);
  EXPECT_TRUE(sub(r, "Fnc#51"));
  EXPECT_EQ(sub(r, "Fnc#51")->valor("pickup"), 2.0) << "the settings are still read";
  Elem c("<RL00><PARM sufixo='IEC'/></RL00>");
  r = le(c.e(), a.s);
  EXPECT_TRUE(sub(r, "Fnc#COMM"));
  EXPECT_EQ(avisos.size(), 2u);
  // 63 characters in all still ask the library.
  Elem limite(("<RL51><PARM sufixo='" + std::string(63 - 6, 'y') + "'/></RL51>").c_str());
  EXPECT_THROW(le(limite.e(), a.s), EXCEPTION);
}

TEST_F(Rele, ModeloQueABibliotecaNaoTemParaALeitura)
{
  Leitura l(&a.see);
  Elem e("<RL51 name='F' empr='E'><TRIP disj='DJ'/><PARM sufixo='XYZ' pickup='2'/></RL51>");
  int n = a.s->maxrele();
  try {
    readrele(e.e(), a.s);
    FAIL() << "no exception";
  } catch (const EXCEPTION &x) {
    EXPECT_STREQ(x.msg(), "Modelo de Funcao de Protecao inexistente na biblioteca: Fnc#51XYZ");
  }
  // The relay stays in the container with what was read before the failure.
  ASSERT_EQ(a.s->maxrele(), n + 1);
  RELE *r = a.s->rele(n + 1);
  EXPECT_EQ(disjuntor(r), a.dj);
  EXPECT_TRUE(sub(r, "Fnc#51"));
  EXPECT_EQ(sub(r, "Fnc#51")->valor("pickup"), 1.0);
  EXPECT_EQ(r->owner(), nullptr);

  Elem m("<RL99><MODEL id='Fnc#99' source='LIBRY'/><MODEL id='Nada' source='LIBRY'/></RL99>");
  try {
    readrele(m.e(), a.s);
    FAIL() << "no exception";
  } catch (const EXCEPTION &x) {
    EXPECT_STREQ(x.msg(), "Modelo de Funcao de Protecao inexistente na biblioteca: Nada");
  }
  EXPECT_TRUE(sub(a.s->rele(a.s->maxrele()), "Fnc#99")) << "models read before it stay";
}

TEST_F(Rele, NoAlimentador)
{
  auto *r = static_cast<RELE *>(newrele("RL51", "F"));
  a.al->addrele(r, a.dja);
  a.al->ligareledevice(r, a.ramal, 2, 1);
  a.al->ligareleno(r, 101, 1);
  r->modo(0);
  pugi::xml_document doc;
  pugi::xml_node e = escreve(doc, r);
  EXPECT_STREQ(e.child("TC").attribute("devc").value(), "R1");
  EXPECT_STREQ(e.child("TC").attribute("trm").value(), "2");
  RELE *lido = le(e, b.al);
  ASSERT_TRUE(lido);
  EXPECT_EQ(resumo(lido), resumo(r));
  EXPECT_EQ(disjuntor(lido), b.dja);
  EXPECT_EQ(devicede(lido, "Fnc#TC", "CORR"), b.ramal);
  EXPECT_EQ(node(lido, "Fnc#TP", "TENS"), b.al->buscano(101));
  EXPECT_EQ(lido->container(), static_cast<dCONTAINER *>(b.al));
}

} // namespace
