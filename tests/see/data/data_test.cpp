// Attribute data: values, change reports, copies and the activation of stored model definitions.
#include "../rede/fakes.h"

#include "utils/numeric/excecao.h"

#include <atomic>
#include <string>
#include <thread>

namespace
{

TEST(Valores, UnidadesEValoresSoAvisamQuandoMudam)
{
  Gravador gr;
  DATA d("", static_cast<DEVICE *>(nullptr));
  VLINT *i = new VLINT("i", &d);
  VLREAL *r = new VLREAL("r", &d);
  VLSTRING *s = new VLSTRING("s", &d);
  VLDATE *t = new VLDATE("t", &d);
  EXPECT_STREQ(i->unidade(), "INDEFINIDA");
  EXPECT_STREQ(r->unidade(), "INDEFINIDA");
  EXPECT_EQ(s->valor(), nullptr);
  EXPECT_EQ(gr.conta("ADICIONADO VALUE A DATA"), 4);
  gr.lista.clear();

  i->setunidade("INDEFINIDA");
  i->setvalor(0);
  r->setvalor(0.0);
  t->setvalor(0.0);
  s->setvalor("a"); // the first text replaces none
  i->setname("i");
  EXPECT_TRUE(gr.lista.empty());

  i->setunidade("kV");
  r->setunidade("MW");
  i->setvalor(3);
  r->setvalor(2.5);
  s->setvalor("b");
  t->setvalor(45000.0);
  i->setname("j");
  EXPECT_EQ(gr.msgs(),
            (std::vector<std::string>{"ALTERADO UNIDADE DE DATA INTEIRO", "ALTERADO UNIDADE DE DATA REAL",
                                      "ALTERADO VALOR DE DATA INTEIRO", "ALTERADO VALOR DE DATA REAL",
                                      "ALTERADO VALOR DE DATA STRING", "ALTERADO VALOR DE DATA DATE",
                                      "ALTERADO NOME DE ID. DE VALUE"}));
  for (const Aviso &a : gr.lista)
    EXPECT_EQ(a.tipo, "VALUE");
  EXPECT_EQ(d.busca("j"), i);
}

// A stored definition is kept as unindented text and comes back exactly: characters its text
// escapes, a newline, a tab and a carriage return among them, from the definition and its copy.
TEST(Valores, DefinicaoGuardadaComoTextoVoltaIgual)
{
  const char *unidade = "a&b <c> \"d\"\n\te\r f";
  DATA d("d", static_cast<DEVICE *>(nullptr));
  VLXML *x = new VLXML("x", &d);
  EXPECT_EQ(x->model(), nullptr);
  std::unique_ptr<MODEL> m(new MODEL("Proprio", nullptr));
  PARM *p = new PARM("p", 1.5, 1);
  m->addparm(p, 0);
  p->setunid(unidade);
  x->setmodel(m.get(), 0);
  EXPECT_EQ(x->texto().find('\n'), std::string::npos) << x->texto();
  EXPECT_EQ(x->texto().rfind("<MODEL", 0), 0u) << x->texto();
  VLXML copia(*x);
  for (const VLXML *v : {static_cast<const VLXML *>(x), static_cast<const VLXML *>(&copia)}) {
    std::unique_ptr<MODEL> r(v->model());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->findparm("p"), nullptr);
    EXPECT_STREQ(r->findparm("p")->unid(), unidade);
    EXPECT_EQ(r->valor("p"), 1.5);
  }
  EXPECT_EQ(copia.texto(), x->texto());
}

// Equal definitions share one text: a definition set anew leaves the others' text as it was, and
// a shared text outlives the definition that stored it first. Threads storing and dropping the
// same text at once always read it whole.
TEST(Valores, DefinicoesIguaisPartilhamOTexto)
{
  DATA d("d", static_cast<DEVICE *>(nullptr));
  std::unique_ptr<MODEL> m(new MODEL("Proprio", nullptr));
  PARM *p = new PARM("p", 1.5, 1);
  m->addparm(p, 0);
  VLXML *a = new VLXML("a", &d);
  VLXML *b = new VLXML("b", &d);
  a->setmodel(m.get(), 0);
  b->setmodel(m.get(), 0);
  EXPECT_EQ(a->texto().data(), b->texto().data());
  const std::string antes = a->texto();

  p->setval(2.5);
  b->setmodel(m.get(), 0);
  EXPECT_NE(b->texto(), antes);
  EXPECT_EQ(a->texto(), antes);
  VLXML c(*b);
  EXPECT_EQ(c.texto().data(), b->texto().data());
  const std::string depois = b->texto();
  d.del(b);
  EXPECT_EQ(c.texto(), depois);
  std::unique_ptr<MODEL> r(c.model());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->valor("p"), 2.5);

  // A text no other definition holds: each thread's last holder frees it as others store it.
  p->setval(3.5);
  std::string esperado;
  {
    VLXML y("y", nullptr);
    y.setmodel(m.get(), 0);
    esperado = y.texto();
  }
  std::vector<std::thread> ts;
  std::atomic<int> erros{0};
  for (int t = 0; t < 4; ++t)
    ts.emplace_back([&] {
      std::unique_ptr<MODEL> mt(new MODEL("Proprio", nullptr));
      PARM *pt = new PARM("p", 1.5, 1);
      mt->addparm(pt, 0);
      pt->setval(3.5);
      for (int i = 0; i < 300; ++i) {
        VLXML x("x", nullptr);
        x.setmodel(mt.get(), 0);
        if (x.texto() != esperado)
          ++erros;
      }
    });
  for (std::thread &t : ts)
    t.join();
  EXPECT_EQ(erros.load(), 0);
}

TEST(Valores, CopiaAvisaValorAntesDaAdicao)
{
  DATA fonte("f", static_cast<DEVICE *>(nullptr));
  (new VLREAL("r", &fonte))->setvalor(5.0);
  (new VLSTRING("s", &fonte))->setvalor("texto");
  DATA *filho = new DATA("filho", static_cast<DEVICE *>(nullptr));
  fonte.add(filho);
  new VLINT("n", filho);
  VLXML *x = new VLXML("x", &fonte);
  x->settag("LFLOW");
  x->setid("GERADOR#Mdl:PV");
  x->setdefault(1);

  Gravador gr;
  DATA copia("c", static_cast<DEVICE *>(nullptr));
  copia.copia(fonte);
  ASSERT_GE(gr.lista.size(), 2u);
  EXPECT_EQ(gr.lista[0].msg, "ALTERADO VALOR DE DATA REAL");
  EXPECT_EQ(gr.lista[1].msg, "ADICIONADO VALUE A DATA");
  EXPECT_EQ(gr.lista[0].obj, gr.lista[1].obj);
  ASSERT_EQ(copia.maxvalor(), 2);
  EXPECT_DOUBLE_EQ(static_cast<VLREAL *>(copia.valor(1))->valor(), 5.0);
  EXPECT_STREQ(static_cast<VLSTRING *>(copia.valor(2))->valor(), "texto");
  ASSERT_EQ(copia.maxxml(), 1);
  EXPECT_STREQ(copia.xml(1)->tag(), "LFLOW");
  EXPECT_EQ(copia.xml(1)->padrao(), 1);
  ASSERT_EQ(copia.maxdata(), 1);
  EXPECT_NE(copia.data(1), filho);
  EXPECT_EQ(copia.data(1)->owner(), &copia);
  EXPECT_EQ(copia.data(1)->maxvalor(), 1);
}

TEST(Valores, DestruicaoERemocao)
{
  DATA *d = new DATA("", static_cast<DEVICE *>(nullptr));
  new VLREAL("a", d);
  new VLREAL("b", d);
  new VLXML("x", d);
  DATA outro("", static_cast<DEVICE *>(nullptr));
  VLINT *alheio = new VLINT("alheio", &outro);

  Gravador gr;
  EXPECT_FALSE(d->del(alheio));
  EXPECT_TRUE(gr.lista.empty());
  EXPECT_EQ(outro.maxvalor(), 1);

  // A value of no known class is not taken.
  VALUE estranho("e", nullptr);
  EXPECT_EQ(d->add(&estranho), nullptr);
  EXPECT_EQ(d->maxvalor(), 2);

  delete d;
  EXPECT_EQ(gr.msgs(), (std::vector<std::string>{"REMOVIDO VALUE DE DATA", "REMOVIDO VALUE DE DATA",
                                                 "REMOVIDO XML DE DATA"}));

  // Deleting a value directly takes it out of its DATA first.
  gr.lista.clear();
  delete alheio;
  EXPECT_EQ(outro.maxvalor(), 0);
  EXPECT_EQ(gr.msgs(), std::vector<std::string>{"REMOVIDO VALUE DE DATA"});
}

// A definition's id, tag and text are one record, shared by the definitions holding the same
// three: editing one definition's id or tag leaves the others' as they were, and a definition
// set back to the same three shares again.
TEST(Valores, RegistroPartilhadoEditadoPorUma)
{
  DATA d("d", static_cast<DEVICE *>(nullptr));
  std::unique_ptr<MODEL> m(new MODEL("Proprio", nullptr));
  m->addparm(new PARM("p", 1.5, 1), 0);
  VLXML *a = new VLXML("a", &d);
  VLXML *b = new VLXML("b", &d);
  for (VLXML *x : {a, b}) {
    x->settag("LFLOW");
    x->setid("G#Mdl");
    x->setmodel(m.get(), 0);
  }
  const std::string t = a->texto();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(a->texto().data(), b->texto().data());

  Gravador gr;
  b->setid("OUTRO");
  EXPECT_EQ(gr.msgs(), std::vector<std::string>{"ALTERADO NOME DE ID. DE DATA XML"});
  b->settag("DYNAMIC");
  EXPECT_STREQ(a->id(), "G#Mdl");
  EXPECT_STREQ(a->tag(), "LFLOW");
  EXPECT_STREQ(b->id(), "OUTRO");
  EXPECT_STREQ(b->tag(), "DYNAMIC");
  EXPECT_EQ(a->texto(), t);
  EXPECT_EQ(b->texto(), t);
  b->setid("G#Mdl");
  b->settag("LFLOW");
  EXPECT_EQ(a->texto().data(), b->texto().data());

  // Id and tag set before any text are kept through storing one, and in a copy.
  VLXML *c = new VLXML("c", &d);
  c->settag("X");
  c->setid("Y");
  EXPECT_TRUE(c->texto().empty());
  c->setmodel(m.get(), 0);
  VLXML copia(*c);
  for (const VLXML *x : {static_cast<const VLXML *>(c), static_cast<const VLXML *>(&copia)}) {
    EXPECT_STREQ(x->id(), "Y");
    EXPECT_STREQ(x->tag(), "X");
    EXPECT_EQ(x->texto(), t);
  }
  // All three at once: a new id reported once, and the record of the same three shared.
  gr.lista.clear();
  c->setmodel(m.get(), 0, "G#Mdl", "LFLOW");
  c->setmodel(m.get(), 0, "G#Mdl", "LFLOW");
  EXPECT_EQ(gr.msgs(), std::vector<std::string>{"ALTERADO NOME DE ID. DE DATA XML"});
  EXPECT_EQ(c->texto().data(), a->texto().data());
  d.del(a);
  EXPECT_STREQ(b->id(), "G#Mdl");
  EXPECT_EQ(b->texto(), t);
}

// The plain values and child sets live in a part made with the first of them: a data holding
// definitions only reads as empty of both, in itself and in a copy, and reads each as it is added
// and removed after that.
TEST(Valores, ValoresEFilhosFeitosNoPrimeiro)
{
  DATA d("d", static_cast<DEVICE *>(nullptr));
  new VLXML("x", &d);
  DATA vazia(d, nullptr);
  for (const DATA *x : {static_cast<const DATA *>(&d), static_cast<const DATA *>(&vazia)}) {
    EXPECT_EQ(x->maxvalor(), 0);
    EXPECT_EQ(x->maxdata(), 0);
    EXPECT_EQ(x->busca("a"), nullptr);
    EXPECT_EQ(x->maxxml(), 1);
  }
  VLREAL *a = new VLREAL("a", &d);
  DATA *filho = new DATA("f", static_cast<DEVICE *>(nullptr));
  d.add(filho);
  EXPECT_EQ(d.busca("a"), a);
  EXPECT_EQ(d.maxdata(), 1);
  DATA copia(d, nullptr);
  EXPECT_EQ(copia.maxvalor(), 1);
  EXPECT_EQ(copia.maxdata(), 1);
  EXPECT_TRUE(d.del(a));
  EXPECT_TRUE(d.del(filho));
  EXPECT_EQ(d.maxvalor(), 0);
  EXPECT_EQ(d.busca("a"), nullptr);
  EXPECT_EQ(d.maxdata(), 0);
  EXPECT_EQ(d.maxxml(), 1);
}

// What a data belongs to comes back as it was given, for each kind of owner and in a copy; a data
// that does not belong to a device applies no definition.
TEST(Valores, DonoDeCadaEspecie)
{
  DEVICE *dev = reinterpret_cast<DEVICE *>(0x10);
  NO *no = reinterpret_cast<NO *>(0x20);
  CONTAINER *cont = reinterpret_cast<CONTAINER *>(0x30);
  DATA dd("d", dev), dn("n", no), dc("c", cont), dnulo("z", static_cast<DEVICE *>(nullptr));
  struct Caso {
    const DATA *d;
    const char *tipo;
    DEVICE *dev;
    NO *no;
    CONTAINER *cont;
  };
  for (const Caso &c : {Caso{&dd, "DEVICE", dev, nullptr, nullptr}, Caso{&dn, "NO", nullptr, no, nullptr},
                        Caso{&dc, "CONTAINER", nullptr, nullptr, cont},
                        Caso{&dnulo, "DEVICE", nullptr, nullptr, nullptr}}) {
    DATA copia(*c.d, nullptr);
    for (const DATA *d : {c.d, static_cast<const DATA *>(&copia)}) {
      EXPECT_STREQ(d->type(), c.tipo);
      EXPECT_EQ(d->device(), c.dev);
      EXPECT_EQ(d->no(), c.no);
      EXPECT_EQ(d->container(), c.cont);
    }
  }
  for (DATA *d : {&dn, &dc, &dnulo}) {
    VLXML *x = new VLXML("x", d);
    x->settag("LFLOW");
    x->setdefault(1);
    EXPECT_EQ(d->ativa("LFLOW"), 0);
    EXPECT_EQ(d->ativa(nullptr), 0);
    EXPECT_EQ(x->ativo(), 0);
  }
}

// The flags of a definition are kept in one byte each beside the value's own fields: setting one
// flag or the texts of one definition leaves the others' as they were.
TEST(Valores, BandeirasETextosDeCadaDefinicao)
{
  DATA d("", static_cast<DEVICE *>(nullptr));
  d.reservaxml(2);
  VLXML *a = new VLXML("a", &d);
  VLXML *b = new VLXML("b", &d);
  VLXML *c = new VLXML("c", &d); // past what was reserved
  a->setid("A");
  a->settag("LFLOW");
  b->settag("DYNAMIC");
  c->setativo(1);
  b->setdefault(1);
  EXPECT_EQ(d.maxxml(), 3);
  EXPECT_EQ(d.xml(3), c);
  EXPECT_STREQ(a->name(), "a");
  EXPECT_STREQ(a->id(), "A");
  EXPECT_STREQ(b->id(), "");
  EXPECT_STREQ(a->tag(), "LFLOW");
  EXPECT_STREQ(b->tag(), "DYNAMIC");
  EXPECT_STREQ(c->tag(), "");
  EXPECT_EQ(a->ativo() + a->padrao(), 0);
  EXPECT_EQ(b->ativo(), 0);
  EXPECT_EQ(b->padrao(), 1);
  EXPECT_EQ(c->ativo(), 1);
  EXPECT_EQ(c->padrao(), 0);
  EXPECT_EQ(c->classe(), VALUE::XML);
  EXPECT_EQ(d.classe(), VALUE::CONJUNTO);
  VLXML copia(*b);
  EXPECT_EQ(copia.padrao(), 1);
  EXPECT_STREQ(copia.tag(), "DYNAMIC");
}

// The definitions stay in order through every removal and addition, held in place up to two and
// in an array past that, and are copied and deleted with the data whichever way they are held.
TEST(Valores, DefinicoesEmOrdemDentroEForaDoLugar)
{
  auto nomes = [](const DATA &d) {
    std::string s;
    for (int i = 1; i <= d.maxxml(); ++i)
      s += d.xml(i)->name();
    return s;
  };
  DATA d("", static_cast<DEVICE *>(nullptr));
  VLXML *a = new VLXML("a", &d);
  new VLXML("b", &d);
  EXPECT_TRUE(d.del(a));
  EXPECT_EQ(nomes(d), "b");
  for (const char *n : {"c", "d", "e", "f", "g", "h"})
    new VLXML(n, &d);
  EXPECT_EQ(nomes(d), "bcdefgh");
  struct Caso {
    int i;
    const char *resta;
  };
  // The middle, the last, the first, and down to the two in place.
  for (const Caso &c : {Caso{3, "bcefgh"}, Caso{6, "bcefg"}, Caso{1, "cefg"}, Caso{3, "ceg"}, Caso{2, "cg"}}) {
    const int antes = d.maxxml();
    delete d.xml(c.i);
    EXPECT_EQ(d.maxxml(), antes - 1);
    EXPECT_EQ(nomes(d), c.resta);
  }
  new VLXML("i", &d);
  d.xml(3)->setdefault(1);
  d.xml(1)->setdefault(1);
  EXPECT_EQ(d.xml(3)->padrao(), 0);
  DATA copia(d, nullptr);
  EXPECT_EQ(nomes(copia), "cgi");
  EXPECT_EQ(copia.xml(1)->owner(), &copia);
  EXPECT_EQ(copia.xml(1)->padrao(), 1);
  // Reserving never drops what is held.
  DATA r("", static_cast<DEVICE *>(nullptr));
  new VLXML("u", &r);
  r.reservaxml(5);
  for (const char *n : {"v", "w", "y"})
    new VLXML(n, &r);
  r.reservaxml(1);
  EXPECT_EQ(nomes(r), "uvwy");
  while (r.maxxml() > 0)
    EXPECT_TRUE(r.del(r.xml(r.maxxml())));
  new VLXML("z", &r);
  EXPECT_EQ(nomes(r), "z");
}

// The definitions held in place move into the data's own part with its first plain value or child
// set, whichever comes first and however many definitions there were: all stay in order and
// flagged, and the data keeps growing, shrinking and copying as before.
TEST(Valores, DefinicoesMudamComOPrimeiroValorOuFilho)
{
  auto nomes = [](const DATA &d) {
    std::string s;
    for (int i = 1; i <= d.maxxml(); ++i)
      s += d.xml(i)->name();
    for (int i = 1; i <= d.maxvalor(); ++i)
      s += std::string("/") + d.valor(i)->name();
    for (int i = 1; i <= d.maxdata(); ++i)
      s += std::string("+") + d.data(i)->name();
    return s;
  };
  struct Caso {
    int definicoes; // in place before
    bool filho;     // a child set first, else a plain value
    const char *depois, *fim, *resta;
  };
  for (const Caso &c : {Caso{0, false, "/v", "xy/v/w+f", "y/w+f"}, Caso{0, true, "+f", "xy/v/w+f", "y/w+f"},
                        Caso{1, false, "a/v", "axy/v/w+f", "ay/w+f"}, Caso{1, true, "a+f", "axy/v/w+f", "ay/w+f"},
                        Caso{2, false, "ab/v", "abxy/v/w+f", "aby/w+f"},
                        Caso{2, true, "ab+f", "abxy/v/w+f", "aby/w+f"}}) {
    DATA d("d", static_cast<DEVICE *>(nullptr));
    const char *defs[] = {"a", "b"};
    for (int i = 0; i < c.definicoes; ++i)
      new VLXML(defs[i], &d);
    if (c.definicoes > 0)
      d.xml(c.definicoes)->setdefault(1);
    if (c.filho)
      d.add(new DATA("f", static_cast<DEVICE *>(nullptr)));
    else
      new VLINT("v", &d);
    EXPECT_EQ(nomes(d), c.depois);
    if (c.filho)
      new VLINT("v", &d);
    new VLREAL("w", &d);
    if (!c.filho)
      d.add(new DATA("f", static_cast<DEVICE *>(nullptr)));
    VLXML *x = new VLXML("x", &d);
    new VLXML("y", &d);
    EXPECT_EQ(nomes(d), c.fim);
    if (c.definicoes > 0) {
      EXPECT_EQ(d.xml(c.definicoes)->padrao(), 1);
    }
    EXPECT_EQ(d.busca("w")->classe(), VALUE::REAL);
    DATA copia(d, nullptr);
    EXPECT_EQ(nomes(copia), c.fim);
    EXPECT_TRUE(d.del(x));
    delete d.busca("v");
    EXPECT_EQ(nomes(d), c.resta);
  }
}

TEST(Valores, BandeirasExclusivas)
{
  DATA d("", static_cast<DEVICE *>(nullptr));
  VLXML *a = new VLXML("a", &d);
  VLXML *b = new VLXML("b", &d);
  a->setdefault(1);
  b->setdefault(1);
  EXPECT_EQ(a->padrao(), 0);
  EXPECT_EQ(b->padrao(), 1);
  a->setdefault(0);
  EXPECT_EQ(b->padrao(), 1);
  a->setativo(1);
  b->setativo(1);
  EXPECT_EQ(a->ativo(), 0);
  EXPECT_EQ(b->ativo(), 1);
}

// Stored models reach the device without output block: the block made for them is, here, a
// shunt output, so that it takes the generator.
struct ServShunt : SERVBLC {
  SERVBLC *antes = servblc();
  ServShunt() { setservblc(this); }
  ~ServShunt() override { setservblc(antes); }
  BLCOUT *oothers(const char *nome) override { return new oSHUNT(nome, 2, 2, 1); }
};

// A generator in a substation whose stored definitions name their models by id and tag.
class Ativa : public ::testing::Test
{
protected:
  Servicos servicos;
  ServShunt servshunt;
  Sub se;
  GERADOR *ger = nullptr;
  VLXML *lflow = nullptr;

  void SetUp() override
  {
    ger = static_cast<GERADOR *>(se.addshunt(new GERADOR("G", 0, 1), 1));
    lflow = define("LFLOW", "GERADOR#Mdl:PV");
  }
  VLXML *define(const char *tag, const char *id)
  {
    VLXML *x = new VLXML("", ger->data());
    x->settag(tag);
    x->setid(id);
    std::unique_ptr<MODEL> m(new MODEL(id, nullptr));
    m->settag(tag);
    x->setmodel(m.get(), 0);
    return x;
  }
};

TEST_F(Ativa, TrocaOModeloPelaEtiqueta)
{
  VLXML *dyn = define("DYNAMIC", "GERADOR#GRP");
  EXPECT_EQ(ger->data()->ativa("LFLOW"), 1);
  MODEL *m1 = ger->model();
  ASSERT_NE(m1, nullptr);
  EXPECT_STREQ(m1->name(), "GERADOR#Mdl:PV");
  EXPECT_EQ(lflow->ativo(), 1);

  EXPECT_EQ(ger->data()->ativa("DYNAMIC"), 1);
  EXPECT_STREQ(ger->model()->name(), "GERADOR#GRP");
  EXPECT_EQ(lflow->ativo(), 0);
  EXPECT_EQ(dyn->ativo(), 1);

  EXPECT_EQ(ger->data()->desativa(), 1);
  EXPECT_EQ(ger->model(), nullptr);
  EXPECT_EQ(dyn->ativo(), 0);
  EXPECT_EQ(ger->data()->desativa(), 0);
}

TEST_F(Ativa, EtiquetaAusenteNaoMudaNada)
{
  ger->data()->ativa("LFLOW");
  MODEL *m = ger->model();
  EXPECT_EQ(ger->data()->ativa("DYNAMIC"), 0);
  EXPECT_EQ(ger->data()->ativa(nullptr), 0);
  EXPECT_EQ(ger->model(), m);
  EXPECT_EQ(lflow->ativo(), 1);

  lflow->setdefault(1);
  EXPECT_EQ(ger->data()->ativa(nullptr), 2);
  EXPECT_NE(ger->model(), nullptr);
}

TEST_F(Ativa, DefinicaoRecusadaNaoMudaNada)
{
  ger->data()->ativa("LFLOW");
  MODEL *m = ger->model();
  int trava = ger->state()->trava;
  VLXML *ruim = define("DYNAMIC", "CARGA#GRP");
  EXPECT_THROW(ger->data()->ativa("DYNAMIC"), EXCEPTION);
  EXPECT_EQ(ger->model(), m);
  EXPECT_EQ(ger->state()->trava, trava);
  EXPECT_EQ(lflow->ativo(), 1);
  EXPECT_EQ(ruim->ativo(), 0);
}

TEST_F(Ativa, DefinicaoVaziaDeixaSemModelo)
{
  ger->data()->ativa("LFLOW");
  VLXML *vazia = new VLXML("", ger->data());
  vazia->settag("DYNAMIC");
  EXPECT_EQ(ger->data()->ativa("DYNAMIC"), 1);
  EXPECT_EQ(ger->model(), nullptr);
  EXPECT_EQ(vazia->ativo(), 1);
}

TEST_F(Ativa, SoDispositivosComModeloProprio)
{
  DATA dno("", static_cast<NO *>(nullptr));
  EXPECT_EQ(dno.ativa("LFLOW"), 0);

  // A meter only moves the flags.
  class Med : public DEVICE
  {
  public:
    Med() : DEVICE("M") { setgroup("MEDIDOR"); }
  } med;
  VLXML *x = new VLXML("", med.data());
  x->settag("LFLOW");
  EXPECT_EQ(med.data()->ativa("LFLOW"), 1);
  EXPECT_EQ(x->ativo(), 1);
  EXPECT_EQ(med.model(), nullptr);
}

TEST_F(Ativa, ModeloGuardadoSobreviveACopia)
{
  VLXML copia(*lflow);
  std::unique_ptr<MODEL> m(copia.model());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name(), "GERADOR#Mdl:PV");
  std::unique_ptr<MODEL> m2(ger->data()->model("LFLOW"));
  ASSERT_NE(m2, nullptr);
  EXPECT_EQ(ger->data()->model("NADA"), nullptr);
}

} // namespace
