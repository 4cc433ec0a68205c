// Application base: islands taken by the mode bits, the topology lock shared by analyses, the
// model check, state save and restore, frequencies, numbering of mixed buses and the timers.
#include "apps/apps.h"
#include "rede.h"
#include "see/models/grpdin.h"
#include "tests/see/nvsee/rede.h"
#include "utils/global.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct Aplic : ComTopo {
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SE com = novase(area, 1, true);
  SE sem = novase(area, 2, false);

  ILHA *ilhade(SE &s) { return s.b1->ilha(); }
};

struct Aviso {
  int codigo;
  std::string tipo;
  void *obj;
  std::string msg;
};
std::vector<Aviso> avisos;
void anota(int c, const char *t, void *o, const char *m)
{
  avisos.push_back({c, t, o, m});
}
} // namespace

TEST_F(Aplic, ModoDoisTomaAsIlhasComGeracaoENumera)
{
  APPS app(&see, 2);
  ASSERT_EQ(see.maxilha(), 2);
  ASSERT_EQ(app.maxilha(), 1);
  EXPECT_EQ(app.ilha(1), ilhade(com));
  EXPECT_EQ(app.maxbarra(), 2);
  EXPECT_EQ(app.nequacoes(), 2u);
  for (int i = 1; i <= app.maxbarra(); ++i) {
    EXPECT_EQ(app.barra(i)->seq, i);
    EXPECT_EQ(app.barra(i)->posicao, i - 1);
    EXPECT_EQ(app.barra(i)->ilha(), ilhade(com));
  }
  EXPECT_EQ(app.addilha(ilhade(sem)), 0);
  EXPECT_EQ(app.addilha(ilhade(com)), 0); // already taken
  EXPECT_EQ(app.addilha(nullptr), 0);
}

TEST_F(Aplic, SemIlhaComGeracaoNadaETomado)
{
  APPS app(&see, 4);
  EXPECT_EQ(app.montailhas(), 0);
  EXPECT_EQ(app.maxbarra(), 0);
  EXPECT_EQ(app.nequacoes(), 0u);
  EXPECT_EQ(app.montaybus().nelem(), 0u);
}

// Mode 4 takes an island as soon as a model holds a differential state variable, and refuses an
// island with generation whose models hold none.
TEST_F(Aplic, ModoQuatroTomaIlhasComVariaveisDiferenciais)
{
  MODEL *m = new MODEL("CARGA#din", nullptr);
  m->addblc(new Passiva, 0);
  m->addblc(new INTEGRD("I", 1.0), 0);
  m->addparm(new PARM("u", 0.0, 1), 1);
  sem.carga->setmodel(m);
  see.montatopologia(1);
  ASSERT_GT(ilhade(sem)->contavardif(), 0);
  APPS app(&see, 4);
  ASSERT_EQ(app.maxilha(), 1);
  EXPECT_EQ(app.ilha(1), ilhade(sem));
  APPS ambos(&see, 6);
  EXPECT_EQ(ambos.maxilha(), 2);
}

// An island switched off stays out of every later rebuild; only a new analysis with bit 1 turns
// it on again.
TEST_F(Aplic, IlhaDesativadaFicaDeForaAteNovoModoUm)
{
  {
    APPS app(&see, 3);
    ASSERT_EQ(app.maxilha(), 1);
    ilhade(com)->ativa = 0;
    EXPECT_EQ(app.montailhas(), 0);
    EXPECT_EQ(app.maxbarra(), 0);
  }
  {
    APPS app(&see, 2);
    EXPECT_EQ(app.maxilha(), 0);
  }
  APPS app(&see, 3);
  EXPECT_EQ(app.maxilha(), 1);
  EXPECT_EQ(ilhade(com)->ativa, 1u);
}

// Each analysis holds one count of the lock: two on one network, destroyed in either order, leave
// it locked until the last goes; a rebuild by one leaves the other's lock in place.
TEST_F(Aplic, TravaDeTopologiaContadaPorAnalise)
{
  see.montatopologia(1);
  auto a = std::make_unique<APPS>(&see, 2);
  EXPECT_EQ(see.trava(), 1);
  auto b = std::make_unique<APPS>(&see, 2);
  EXPECT_EQ(see.trava(), 2);
  EXPECT_EQ(a->montailhas(), 1);
  EXPECT_EQ(see.trava(), 2);
  EXPECT_EQ(a->topologiaok(), 1);
  com.s->addshunt(new CARGA("C2", 0, 1), 3);
  EXPECT_EQ(a->topologiaok(), 0);
  EXPECT_FALSE(see.montatopologia(1)); // locked
  a.reset();
  EXPECT_EQ(see.trava(), 1);
  EXPECT_EQ(b->montailhas(), 1); // this one may rebuild now
  EXPECT_EQ(b->topologiaok(), 1);
  EXPECT_EQ(see.trava(), 1);
  b.reset();
  EXPECT_EQ(see.trava(), 0);
}

TEST_F(Aplic, VerificaModelosRelataNaOrdemDasBarras)
{
  APPS app(&see, 2);
  avisos.clear();
  EXPECT_EQ(app.verificamodelos(), 0); // hook unset: nothing reported
  EXPECT_TRUE(avisos.empty());
  notificamsg = anota;
  EXPECT_EQ(app.verificamodelos(), 0);
  notificamsg = nullptr;
  // The load bus lists the load, then the transformer; the generator bus the generator; the
  // transformer, listed at both buses, once.
  std::vector<void *> esperado;
  for (int i = 1; i <= app.maxbarra(); ++i) {
    BARRA *b = app.barra(i);
    for (int j = 1; j <= b->maxshunt(); ++j)
      esperado.push_back(static_cast<DEVICE *>(b->shunt(j)));
    for (int j = 1; j <= b->maxserie(); ++j)
      if (std::find(esperado.begin(), esperado.end(), static_cast<DEVICE *>(b->serie(j))) == esperado.end())
        esperado.push_back(static_cast<DEVICE *>(b->serie(j)));
  }
  ASSERT_EQ(esperado.size(), 3u);
  ASSERT_EQ(avisos.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(avisos[k].obj, esperado[k]);
    EXPECT_EQ(avisos[k].codigo, 3);
    EXPECT_EQ(avisos[k].tipo, "DEVICE");
    EXPECT_EQ(avisos[k].msg, "DISPOSITIVO SEM MODELO ASSOCIADO");
  }
}

TEST_F(Aplic, SalvaERestauraOEstadoDasIlhasDaAnalise)
{
  APPS app(&see, 2);
  BARRA *b = com.b1->ilha()->barra(1);
  STATEbar *vb = b->state();
  STATEsht *vc = com.carga->state();
  STATEsht *vs = sem.carga->state();
  vb->settensao(tens(1.03, 0.2, POLAR));
  vc->setpotencia(complex(0.4, 0.1), -1);
  vs->setpotencia(complex(0.7, 0.0), -1);
  app.salvaestado();
  app.salvaestado(ilhade(sem)); // not the analysis's: ignored
  vb->settensao(tens(0.9, -0.4, POLAR));
  vc->setpotencia(complex(1.0, 1.0), -1);
  vs->setpotencia(complex(2.0, 0.0), -1);
  app.restauraestado(ilhade(com));
  EXPECT_NEAR(std::abs(complex(vb->tensao(1)) - std::polar(1.03, 0.2)), 0.0, 1e-14);
  EXPECT_NEAR(std::abs(vc->potinj(1) - complex(0.4, 0.1)), 0.0, 1e-14);
  app.restauraestado(ilhade(sem));
  EXPECT_EQ(vs->potinj(1), complex(2.0, 0.0));
}

TEST_F(Aplic, FrequenciasDasIlhasEDasBarras)
{
  // A bus-frequency input at the generator's node marks its bus; the island's frequency input
  // marks nothing.
  MODEL *m = new MODEL("CARGA#f", nullptr);
  m->addblc(new Passiva, 0);
  iFREQ *fb = new iFREQ("FB", 'B', 0);
  iFREQ *fs = new iFREQ("FS", 'S', 0);
  m->addblc(fb, 0);
  m->addblc(fs, 0);
  com.carga->setmodel(m);
  fb->setno(com.s->buscano(3));
  fs->setno(com.s->buscano(1));
  APPS app(&see, 2);
  BARRA *bg = com.s->buscano(3)->barra();
  BARRA *bc = com.s->buscano(1)->barra();
  EXPECT_EQ(bg->estimafreqlocal, 1);
  EXPECT_EQ(bc->estimafreqlocal, 0);
  app.setfreq(0.98, 0);
  EXPECT_EQ(ilhade(com)->frequencia, 0.98);
  app.setfreq(0.97, 1);
  app.setfreq(0.5, 2); // no such island
  EXPECT_EQ(ilhade(com)->frequencia, 0.97);
  bg->state()->frequencia() = 1.01;
  app.freqbarras(0.01, 1); // primes the estimator, keeps the estimate
  EXPECT_EQ(bc->state()->frequencia(), 0.97);
  EXPECT_EQ(bg->state()->frequencia(), 1.01);
}

TEST(AplicIlha, NumeracaoDeBarrasDeModelosMistos)
{
  Ilha r;
  BARRA *b1 = r.barra(MOD_SEQPOS);
  BARRA *b2 = r.barra(MOD_SEQPNZ);
  BARRA *b3 = r.barra(MOD_PHASES);
  r.gerador(b1, "GERADOR#t", {});
  r.fecha();
  APPS app(r.ilha.get());
  EXPECT_EQ(app.modo(), 0);
  EXPECT_EQ(app.see(), nullptr);
  EXPECT_EQ(b1->posicao, 0);
  EXPECT_EQ(b2->posicao, 1);
  EXPECT_EQ(b3->posicao, 4);
  EXPECT_EQ(app.nequacoes(), 7u);
  EXPECT_EQ(app.montailhas(), 1);
  EXPECT_EQ(app.topologiaok(), 1);

  Ilha morta;
  morta.barra(MOD_SEQPOS);
  morta.fecha();
  APPS vazia(morta.ilha.get());
  EXPECT_EQ(vazia.maxilha(), 0);
  EXPECT_EQ(vazia.maxbarra(), 0);
  EXPECT_EQ(vazia.montailhas(), 0);
}

TEST(Cronometro, AcumulaPorFaixa)
{
  APPS::timer t;
  for (int k = 1; k <= 15; ++k)
    EXPECT_EQ(t.total(k), 0);
  t.inicia(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(t.rodando(2));
  int64_t parcial = t.total(2);
  EXPECT_GE(parcial, 2000);
  t.para(2);
  EXPECT_FALSE(t.rodando(2));
  int64_t um = t.total(2);
  EXPECT_GE(um, parcial);
  EXPECT_EQ(t.ultimo(2) - t.inicio(2), um);
  EXPECT_EQ(t.total(2), um); // stopped: only read
  t.inicia(2);
  t.para(2);
  EXPECT_GE(t.total(2), um);
  EXPECT_EQ(t.total(3), 0);
  t.limpa();
  EXPECT_EQ(t.total(2), 0);
}
