#include "rede.h"

namespace
{

// The communication model of a remote unit: links across models are allowed through it.
struct Comm : MODEL {
  explicit Comm(const char *nome) : MODEL(nome, nullptr) {}
  const char *classe() const override { return "COMM"; }
};

// Two control-centre devices of one operation centre with communication models: D has output
// channels P and Q, input channel X and a parameter K; O has output channel Y, input channel Z
// and an outside output W without a port. T has a plain model with output channel Y and a
// parameter K.
struct Ligacao : ComTopo {
  SEE see{"teste"};
  COSEE *co = see.area()->addcosee(new COSEE(1, "CO"));
  CCO *d = novo("D", new Comm("CCO#D"));
  CCO *o = novo("O", new Comm("CCO#O"));
  CCO *t = novo("T", new MODEL("CCO#T", nullptr));
  MODEL *md = d->model(), *mo = o->model(), *mt = t->model();
  VAROUT *P = md->out("P"), *Q = md->out("Q");
  VARINP *X = md->inp("X");
  PARM *K = md->parm("K");
  VARINP nada{"NADA", nullptr};

  CCO *novo(const char *nome, MODEL *m)
  {
    CCO *c = co->addcco(new CCO(nome));
    m->addblc(new Saida, 0);
    m->addgrpout("P");
    m->addgrpout("Q");
    m->addgrpout("Y");
    m->addgrpinp("X");
    m->addgrpinp("Z");
    m->addparm(new PARM("K", 2.5, 0), 0);
    c->setmodel(m);
    return c;
  }

  // Built, so that a change shows as the centre and the system losing their valid flags.
  void monta()
  {
    see.montatopologia(1);
    ASSERT_EQ(see.topologia(), 1);
    ASSERT_EQ(co->estado(), 1u);
  }
  bool invalidou() const { return see.topologia() == 0 && co->estado() == 0u; }
};

TEST_F(Ligacao, LigaimodelCriaAEntradaQueLeAVariavel)
{
  monta();
  int antes = mo->entradas.n();
  ASSERT_EQ(ligaimodel(d, K, o, "E"), 0);
  EXPECT_TRUE(invalidou());
  auto *e = dynamic_cast<iMODEL *>(buscaentrada(o, "E"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(mo->entradas.n(), antes + 1);
  EXPECT_EQ(e->device(), d);
  EXPECT_EQ(e->terminal(), 0);
  EXPECT_STREQ(e->nomedevice(), "D");
  EXPECT_STREQ(e->var()->name(), "K");
  EXPECT_EQ(e->var()->ptrcnx, K);
  EXPECT_EQ(e->ativo(), 1);
  EXPECT_EQ(inputmedidor(e), d);
  ASSERT_EQ(maxdestinosaida(d, K), 1);
  EXPECT_EQ(destinosaida(d, K, 1), o);

  // The same input linked again is reused, not duplicated.
  EXPECT_EQ(ligaimodel(d, K, o, "E"), 0);
  EXPECT_EQ(mo->entradas.n(), antes + 1);
  EXPECT_EQ(maxdestinosaida(d, K), 1);
}

// An input already reading another device reads the new one afterwards, not the other's
// variable of the same name (naming the variable first resolves it in the old device).
TEST_F(Ligacao, LigaimodelRebindeEntradaDeOutroDevice)
{
  auto *e = new iMODEL("E", "K", 0);
  mo->addblc(e, 0);
  e->setdevice(t, 0);
  ASSERT_EQ(e->var()->ptrcnx, mt->parm("K"));
  ASSERT_EQ(ligaimodel(d, K, o, "E"), 0);
  EXPECT_EQ(e->device(), d);
  EXPECT_EQ(e->var()->ptrcnx, K);
  EXPECT_EQ(maxdestinosaida(t, mt->parm("K")), 0);
  EXPECT_EQ(destinosaida(d, K, 1), o);
}

TEST_F(Ligacao, LigaimodelRecusaSemMudarNada)
{
  CCO *semmodelo = co->addcco(new CCO("S"));
  monta();
  int antes = mo->entradas.n(), blocos = mo->maxblc();
  struct Caso {
    const char *nome;
    DEVICE *d;
    VARS *p;
    DEVICE *o;
    const char *entrada;
  } casos[] = {
      {"sem device", nullptr, K, o, "E"},
      {"sem variavel", d, nullptr, o, "E"},
      {"sem outro", d, K, nullptr, "E"},
      {"sem nome", d, K, o, nullptr},
      {"variavel de outro modelo", d, mo->parm("K"), o, "E"},
      {"outro sem modelo", d, K, semmodelo, "E"},
      {"bloco que nao e entrada", d, K, o, "OUTPUT"},
  };
  for (const Caso &c : casos) {
    EXPECT_EQ(ligaimodel(c.d, c.p, c.o, c.entrada), 1) << c.nome;
    EXPECT_EQ(mo->entradas.n(), antes) << c.nome;
    EXPECT_EQ(mo->maxblc(), blocos) << c.nome;
    EXPECT_EQ(see.topologia(), 1) << c.nome;
  }
  EXPECT_EQ(K->fanout.n(), 0);
}

// Each port operation against the ports it needs: what it feeds when made, 1 when a name is
// missing or the port is fed already.
TEST_F(Ligacao, LigacoesDePortas)
{
  VARS *Yo = mo->out("Y"), *Zo = mo->inp("Z");
  VAROUT *W = mo->addout("W"); // an outside output with no port
  struct Caso {
    const char *nome;
    int (*op)(DEVICE *, VARS *, DEVICE *, VARS *);
    VARS *p, *v;
    int r;
    VARINP *alvo;  // the port that must be fed
    VAROUT *fonte; // by this
  } casos[] = {
      {"grpout sem porta", ligagrpout, P, &nada, 1, nullptr, nullptr},
      {"grpout sem porta mas com saida", ligagrpout, P, W, 1, nullptr, nullptr},
      {"grpout de uma entrada", ligagrpout, X, Yo, 1, nullptr, nullptr},
      {"out sem porta", ligaout, P, W, 1, nullptr, nullptr},
      {"out", ligaout, P, Yo, 0, mo->grpout("Y"), P},
      {"grpout porta ja alimentada", ligagrpout, Q, Yo, 1, nullptr, nullptr},
      {"grpinp sem entrada", ligagrpinp, P, Yo, 1, nullptr, nullptr},
      {"grpinp", ligagrpinp, P, Zo, 0, md->grpout("P"), mo->grpinp("Z")},
      {"grpinp porta ja alimentada", ligagrpinp, P, Zo, 1, nullptr, nullptr},
      {"saida sem saida", ligasaida, Q, &nada, 1, nullptr, nullptr},
      {"saida porta ja alimentada", ligasaida, P, Yo, 1, nullptr, nullptr},
      {"blc sem saida", ligablc, Q, &nada, 1, nullptr, nullptr},
      {"blc", ligablc, Q, W, 0, md->grpout("Q"), W},
      {"saida porta ja alimentada", ligasaida, Q, Yo, 1, nullptr, nullptr},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    EXPECT_EQ(c.op(d, c.p, o, c.v), c.r);
    if (c.alvo) {
      EXPECT_EQ(c.alvo->ptrcnx, c.fonte);
      EXPECT_EQ(c.fonte->fanout.n(), 1);
      EXPECT_EQ(c.fonte->fanout[1], c.alvo);
    }
  }
  EXPECT_EQ(mo->grpout("Y")->ptrcnx, P);
  EXPECT_EQ(Q->fanout.n(), 0);
  EXPECT_EQ(mo->grpout("P")->ptrcnx, nullptr);
}

TEST_F(Ligacao, LigacoesRecusamArgumentosEmFalta)
{
  using Op = int (*)(DEVICE *, VARS *, DEVICE *, VARS *);
  VARS *Yo = mo->out("Y");
  for (Op op : {ligagrpout, ligaout, ligagrpinp, ligasaida, ligablc}) {
    EXPECT_EQ(op(nullptr, P, o, Yo), 1);
    EXPECT_EQ(op(d, nullptr, o, Yo), 1);
    EXPECT_EQ(op(d, P, nullptr, Yo), 1);
    EXPECT_EQ(op(d, P, o, nullptr), 1);
    EXPECT_EQ(op(d, mo->out("P"), o, Yo), 1); // p of another model
    EXPECT_EQ(op(o, P, o, Yo), 1);
  }
  EXPECT_EQ(P->fanout.n(), 0);
  for (int i = 1; i <= mo->ngrpout(); ++i)
    EXPECT_EQ(mo->grpout(i)->ptrcnx, nullptr);
  for (int i = 1; i <= md->ngrpout(); ++i)
    EXPECT_EQ(md->grpout(i)->ptrcnx, nullptr);
}

// Only the link to an output of another device counts as a change of the centre's supervision.
TEST_F(Ligacao, SoLigasaidaInvalidaOContainer)
{
  monta();
  EXPECT_EQ(ligagrpout(d, P, o, mo->out("Y")), 0);
  EXPECT_EQ(ligagrpinp(d, P, o, mo->inp("Z")), 0);
  EXPECT_EQ(ligablc(d, Q, o, mo->out("Y")), 0);
  EXPECT_EQ(see.topologia(), 1);
  EXPECT_EQ(co->estado(), 1u);
  EXPECT_EQ(ligasaida(d, Q, o, mo->out("Y")), 1); // D's port Q is fed already
  EXPECT_EQ(see.topologia(), 1);
  EXPECT_EQ(ligasaida(o, mo->out("Q"), d, P), 0);
  EXPECT_TRUE(invalidou());
  EXPECT_EQ(mo->grpout("Q")->ptrcnx, P);
}

// Neither side in a communication model: the connection error, with both sides as they were.
TEST_F(Ligacao, ModelosDistintosSemComunicacao)
{
  VAROUT *Pt = mt->out("P");
  EXPECT_THROW(ligagrpout(t, Pt, t, mt->out("Y")), EXCEPTION);
  EXPECT_EQ(Pt->fanout.n(), 0);
  try {
    ligablc(t, mt->out("Y"), d, P);
    ADD_FAILURE() << "sem erro";
  } catch (const EXCEPTION &e) {
    EXPECT_NE(std::string(e.msg()).find("modelos distintos"), std::string::npos) << e.msg();
  }
  EXPECT_EQ(P->fanout.n(), 0);
  EXPECT_EQ(mt->grpout("Y")->ptrcnx, nullptr);
}

TEST_F(Ligacao, DestinosDeUmaSaida)
{
  // A model without a device at the far end.
  auto solto = std::make_unique<Comm>("L");
  solto->addgrpout("Y");
  ASSERT_EQ(ligagrpout(d, P, o, mo->out("Y")), 0);
  liga(P, solto->grpout("Y"));
  ASSERT_EQ(maxdestinosaida(d, P), 2);
  EXPECT_EQ(destinosaida(d, P, 1), o);
  EXPECT_EQ(destinosaida(d, P, 2), nullptr);
  ASSERT_EQ(ligaimodel(d, K, t, "E"), 0);
  EXPECT_EQ(destinosaida(d, K, 1), t);

  EXPECT_EQ(maxdestinosaida(o, P), 0);
  EXPECT_EQ(destinosaida(o, P, 1), nullptr);
  EXPECT_EQ(destinosaida(d, nullptr, 1), nullptr);
  EXPECT_EQ(maxdestinosaida(d, nullptr), 0);
  EXPECT_EQ(maxdestinosaida(nullptr, P), 0);
}

} // namespace
