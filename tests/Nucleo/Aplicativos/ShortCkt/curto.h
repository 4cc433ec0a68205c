// The short-circuit window's case, built through the engine as the current network.
//
// Area "Sistema" holds area "Norte" with substations "SF", "SA", "SB", "SC" (and "SD"), one
// busbar section each: F (1), A (2), B (3), C (4), D (5), 138 kV. Lines F-A, F-B, A-B, B-C (F's
// list holds F-A before F-B) on sequence data; a generator "G" at F behind different sequence
// reactances with a model holding a state variable, so that the island is taken; loads "CA", "CB",
// "CC". Every bus and device is in phases, or every one in positive sequence. D stands alone with generator "GD" whose model has no state: the picker offers D, the
// short circuit does not take its island. Company "CIA" owns F's section and substation SB (not
// B's section); the pre-fault voltages are set by hand (no load flow needed).
#ifndef TESTS_NUCLEO_APLICATIVOS_SHORTCKT_CURTO_H
#define TESTS_NUCLEO_APLICATIVOS_SHORTCKT_CURTO_H

#include "tests/Nucleo/rede.h"

#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Uperf.h"

#include "io/ioxml/iomodel.h"
#include "see/models/blcs.h"
#include "see/models/grpdin.h"
#include "see/models/grpio.h"
#include "see/nvdevcs.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/values/monofas.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace curto_teste {

// An output block that takes any device and claims no lock.
struct Livre : BLCOUT
{
  DEVICE *dev = nullptr;
  Livre() : BLCOUT("OUTPUT", 0) {}
  void inic() override {}
  int setdevice(DEVICE *d) override { return (dev = d) ? 1 : 0; }
  void deldevice() override { dev = nullptr; }
  DEVICE *device() override { return dev; }
  int setmodo(int m) override { return modo_ = m; }
};

inline MODEL *Passivo(const char *nome, bool dinamico = false)
{
  MODEL *m = new MODEL(nome, nullptr);
  m->addblc(new Livre, 0);
  if (dinamico) {
    m->addblc(new INTEGRD("I", 1.0), 0);
    m->addparm(new PARM("u", 0.0, 1), 1);
  }
  return m;
}

// A 3 x 3 admittance (or 1 x 1) of the given sequence values (zero, positive, negative).
inline void Sequencias(STATEsht *st, complex y0, complex y1, complex y2)
{
  if (st->nodes() == 1) {
    st->setadmt(y1, -1, 1, 1);
    return;
  }
  const complex d[3] = {y0, y1, y2};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      complex s = 0.0;
      for (int k = 1; k <= 3; ++k)
        s += matrizT(i, k) * d[k - 1] * matrizTinv(k, j);
      st->setadmt(s, -1, i, j);
    }
}

struct CasoCurto : RedeAtual
{
  AREA *norte = nullptr;
  std::map<std::string, SUBEST *> sub;
  std::map<std::string, BARRA *> barra;
  std::map<std::string, LT *> lt;
  GERADOR *g = nullptr;
  EMPRESA *cia = nullptr;

  // modelo: the phase model of every bus and device (MOD_PHASES or MOD_SEQPOS).
  explicit CasoCurto(int modelo = MOD_PHASES)
  {
    raiz()->setname("Sistema");
    norte = raiz()->addarea(new AREA(1, "Norte"));
    int id = 1;
    BARMTO *secaoF = nullptr;
    for (const char *n : {"F", "A", "B", "C", "D"}) {
      SUBEST *s = subest(norte, id, (std::string("S") + n).c_str());
      BARMTO *bm = s->addbarmto(new BARMTO(id, n, 138.0, modelo));
      if (!secaoF)
        secaoF = bm;
      sub[n] = s;
      ++id;
    }
    g = static_cast<GERADOR *>(sub["F"]->addshunt(new GERADOR("G", 0, modelo), 1));
    g->setmodel(Passivo("GERADOR3ph#sc", true));
    Sequencias(g->state(), 1.0 / complex(0.0, 0.05), 1.0 / complex(0.002, 0.2), 1.0 / complex(0.002, 0.22));
    auto *gd = static_cast<GERADOR *>(sub["D"]->addshunt(new GERADOR("GD", 0, modelo), 5));
    gd->setmodel(Passivo("GERADOR3ph#t"));
    Sequencias(gd->state(), 1.0 / complex(0.0, 0.05), 1.0 / complex(0.0, 0.2), 1.0 / complex(0.0, 0.2));
    int k = 2;
    for (const char *n : {"A", "B", "C"}) {
      const int fases = modelo;
      auto *c = static_cast<CARGA *>(sub[n]->addshunt(new CARGA((std::string("C") + n).c_str(), 0, fases), k));
      c->setmodel(Passivo(fases == MOD_PHASES ? "CARGA3ph#t" : "CARGA#t"));
      Sequencias(c->state(), complex(0.3, -0.05), complex(0.5 + 0.1 * k, -0.2), complex(0.5 + 0.1 * k, -0.2));
      ++k;
    }
    const bool f = modelo == MOD_PHASES;
    Linha("F-A", "F", "A", {0.01, 0.08}, f);
    Linha("F-B", "F", "B", {0.012, 0.1}, f);
    Linha("A-B", "A", "B", {0.015, 0.09}, f);
    Linha("B-C", "B", "C", {0.02, 0.12}, f);
    cia = see->addempresa(new EMPRESA(1, "CIA"));
    cia->adddevice(secaoF);
    cia->addcontainer(sub["B"], nullptr);
    see->montatopologia(1);
    const double mod[5] = {1.03, 1.0, 0.99, 0.98, 1.0};
    const double ang[5] = {0.0, -2.0, -3.0, -4.5, 0.0};
    int i = 0;
    for (const char *n : {"F", "A", "B", "C", "D"}) {
      BARRA *b = sub[n]->barra(1);
      barra[n] = b;
      const complex v = std::polar(mod[i], ang[i] * 3.141592653589793 / 180.0);
      if (b->model3ph() == MOD_PHASES)
        for (int f = 1; f <= 3; ++f)
          b->state()->tensao(f) = v * (f == 1 ? complex(1.0) : f == 2 ? alfa2 : alfa);
      else
        b->state()->tensao(1) = v;
      ++i;
    }
  }

  void Linha(const char *nome, const char *de, const char *para, complex z, bool fases = true)
  {
    LT *l = norte->addlt(new LT(nome, 0, fases ? 3 : 1), sub[de], 1 + Indice(de), sub[para], 1 + Indice(para));
    MODEL *m = newmodel(fases ? "LT3ph#pi:seq" : "LT#pi");
    l->setmodel(m);
    // Positive-sequence data in percent.
    const double e = fases ? 1.0 : 100.0;
    m->setvalor(fases ? "Rpos" : "R", z.real() * e, nullptr);
    m->setvalor(fases ? "Xpos" : "X", z.imag() * e, nullptr);
    m->setvalor(fases ? "Bpos" : "B", 0.04 * e, nullptr);
    if (fases) {
      m->setvalor("Rzer", 3 * z.real(), nullptr);
      m->setvalor("Xzer", 3 * z.imag(), nullptr);
      m->setvalor("Bzer", 0.02, nullptr);
    }
    lt[nome] = l;
  }
  static int Indice(const std::string &n) { return std::string("FABCD").find(n); }
};

// A test of the window: settings cleared, units per unit, fault ABC-T, the performance window
// present; the window j opened by Abre, run to its end by Executa.
class JanelaCurto : public testing::Test
{
protected:
  void SetUp() override
  {
    Configuracao().clear();
    wPERF = new TwPERF;
    curto::TensaoPu = curto::CorrentePu = curto::PotenciaPu = true;
    curto::TipoDefeito = curto::ABCT;
  }
  void TearDown() override
  {
    j.reset();
    caso_.reset();
    delete wPERF;
    wPERF = nullptr;
    curto::TipoDefeito = curto::ABCT;
    curto::TensaoPu = curto::CorrentePu = curto::PotenciaPu = true;
  }
  void Abre()
  {
    j = std::make_unique<TwSHORTCKT>();
    j->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(j.get()));
  }
  void Executa()
  {
    j->btnExec->click();
    QPointer<TSHORTCKTThread> t = j->Calculo();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->Espera(60000));
    QTRY_VERIFY(!j->Rodando());
  }
  // The test's case, made current. A window never outlives its case: its study holds the case's
  // topology until the window goes, so the window of a previous case goes first.
  template <class Caso, class... A>
  Caso &NovoCaso(A &&...a)
  {
    j.reset();
    caso_.reset();
    auto c = std::make_shared<Caso>(std::forward<A>(a)...);
    caso_ = c;
    return *c;
  }
  std::shared_ptr<void> caso_;
  std::unique_ptr<TwSHORTCKT> j;
};

} // namespace curto_teste

#endif
