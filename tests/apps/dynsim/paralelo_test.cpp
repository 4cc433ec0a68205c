// The simultaneous simulation's model passes split over a second thread: the same bits as on one
// thread, and the helper that runs the two parts.
#include "apps/eventscc.h"
#include "apps/linearz/dynsim.h"
#include "apps/linearz/paralelo.h"
#include "bench/gerador.h"
#include "io/ioxml/iomodel.h"
#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"
#include "tests/apps/dynsim/detalhado.h"
#include "tests/apps/bits.h"
#include "tests/apps/dynsim/maquina.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{

// Both parts run, each once per call, whatever either raises; an exception of either part reaches
// the caller (the caller's own part first), and the helper goes on working after one.
TEST(PARALELO, DuasPartesEExcecoes)
{
  PARALELO p;
  std::atomic<int> partes[2] = {0, 0};
  for (int k = 0; k < 50; ++k)
    p.executa([&](int i) { ++partes[i]; });
  EXPECT_EQ(partes[0], 50);
  EXPECT_EQ(partes[1], 50);
  const struct {
    int lanca; // bit i: part i raises its number
    int esperado;
  } casos[] = {{2, 1}, {1, 0}, {3, 0}};
  for (const auto &c : casos) {
    int pego = -1;
    std::atomic<int> rodou{0};
    try {
      p.executa([&](int i) {
        ++rodou;
        if (c.lanca & (1 << i))
          throw std::runtime_error(i == 0 ? "0" : "1");
      });
    } catch (const std::runtime_error &e) {
      pego = e.what()[0] - '0';
    }
    EXPECT_EQ(pego, c.esperado) << c.lanca;
    EXPECT_EQ(rodou, 2) << c.lanca;
  }
  p.executa([&](int i) { ++partes[i]; });
  EXPECT_EQ(partes[1], 51);
}

// The IEEE 118-bus case with detailed machines, exciters and governors through a bolted fault and
// its clearing: every bus voltage, model variable, step status and iteration count of two threads
// the same bits as of one, each step's last largest network mismatch and its bus too (with two,
// taken from each thread's largest over its buses), and then the Jacobian assembled at the end,
// entry by entry. With two, every bus of the mismatch is summed on both threads ahead of the bus
// pass (the tap changers' buses too, their updates run ahead), the residual passes take tap
// changers' programs (they read other models) from runs ahead, and every row of an assembly but
// the tap changers' own model rows (they read other models) is added on both threads ahead of its
// passes; with one, none.
TEST(DYNSIMs, DuasThreadsMesmosBitsQueUma)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto roda = [&](int threads) {
    std::vector<double> x;
    SEE see("paralelo");
    preparadetalhado(see, c);
    BARMTO *falta = see.area()->buscabarmtoid(c.barrafalta);
    EXPECT_TRUE(falta);
    EVENTS ev;
    ev.addevento(new APCB(falta, 0.02, 0.0, 0.0, 0.0, 0.0));
    ev.addevento(new RMCB(falta, 0.07));
    DYNSIMs s(&see, 2);
    s.setthreads(threads);
    EXPECT_EQ(s.threads(), threads);
    s.setparam(0x40, 0.001);
    int adiantadas = 0, comtap = 0, renovadas = 0, leitores = 0;
    unsigned linhas = 0; // rows added ahead by the assemblies of the steps, at most
    for (int k = 1; k <= 120; ++k) {
      x.push_back(s.passo(&ev, k * 0.001));
      x.push_back(s.iteracao());
      x.push_back(s.resrede);
      x.push_back(s.barrares ? s.barrares->num() : 0);
      renovadas = std::max(renovadas, s.renovadasadiantadas());
      leitores = std::max(leitores, s.leitoresadiantados());
      adiantadas = std::max(adiantadas, s.barrasadiantadas());
      comtap = std::max(comtap, s.barrasserieadiantadas());
      linhas = std::max(linhas, s.linhasadiantadas());
    }
    // The buses holding a tap changer, whose updates run ahead too.
    int taps = 0;
    for (int i = 1; i <= s.maxbarra(); ++i)
      for (int j = 1; j <= s.barra(i)->maxserie(); ++j)
        if (std::strcmp(s.barra(i)->serie(j)->type(), "OLTC") == 0) {
          ++taps;
          break;
        }
    EXPECT_GT(taps, 0);
    // The history passes' models that renew the stamp (the detailed machines' groups) are taken
    // up on both threads.
    if (threads == 1) {
      EXPECT_EQ(adiantadas, 0);
      EXPECT_EQ(comtap, 0);
      EXPECT_EQ(renovadas, 0);
      EXPECT_EQ(leitores, 0);
    } else {
      EXPECT_EQ(adiantadas, s.maxbarra());
      EXPECT_EQ(comtap, taps);
      EXPECT_GT(renovadas, 0);
      EXPECT_GT(leitores, 0);
    }
    acrescentaestado(s, x);
    // The steps leave the elements with the linear system: the first assembly here stores them,
    // the second finds them.
    s.copiajacobiano();
    const rMatriz J = s.copiajacobiano();
    unsigned linhastap = 0;
    for (int i = 1; i <= s.maxmodelo(); ++i)
      if (std::strcmp(s.modelo(i)->device()->type(), "OLTC") == 0)
        linhastap += (unsigned)s.modelo(i)->nvars();
    if (threads == 1)
      EXPECT_EQ(std::max(linhas, s.linhasadiantadas()), 0u);
    else
      EXPECT_EQ(std::min(linhas, s.linhasadiantadas()), J.nlin() - linhastap);
    acrescentamatriz(J, x);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// With solta, the first tap changer's remote input (VCTRL) bound to the device of a machine after
// it by a name that machine's model lacks: its evaluation looks its source up again each time.
void soltaremota(DYNSIMs &s, bool solta)
{
  int tap = 0, maquina = 0;
  for (int i = 1; i <= s.maxmodelo() && !tap; ++i)
    if (std::strcmp(s.modelo(i)->device()->type(), "OLTC") == 0)
      tap = i;
  for (int i = tap + 1; i <= s.maxmodelo() && !maquina; ++i)
    if (std::strcmp(s.modelo(i)->device()->type(), "GERADOR") == 0)
      maquina = i;
  EXPECT_GT(tap, 1);
  EXPECT_GT(maquina, 0);
  if (!solta || tap == 0 || maquina == 0)
    return;
  auto *remota = dynamic_cast<iMODEL *>(s.modelo(tap)->findblc("VCTRL"));
  ASSERT_TRUE(remota);
  remota->setvar("SemTalVariavel");
  remota->setdevice(s.modelo(maquina)->device(), 0);
  EXPECT_FALSE(remota->var()->ptrcnx);
}

// The 118-bus case with detailed machines and a fault from 0.02 s to 0.07 s, simulated at 1 ms on
// the given threads, the first tap changer's remote input loosened with solta (soltaremota).
struct Falta118 {
  SEE see;
  EVENTS ev;
  std::unique_ptr<DYNSIMs> s; // after see and ev, so destroyed before them
  Falta118(const char *nome, const gerador::CASO &c, int threads, bool solta) : see(nome)
  {
    preparadetalhado(see, c);
    falta(see, c, ev, 0.02, 0.07);
    s = std::make_unique<DYNSIMs>(&see, 2);
    s->setthreads(threads);
    s->setparam(0x40, 0.001);
    soltaremota(*s, solta);
  }
};

// The same case with the first tap changer's remote input (the tap changer reads another model, so
// a pass leaves it to its turn) given a machine's device and a name that device's model has no
// variable of: its evaluation looks its source up again each time, so the history pass cannot
// know which model it reads, and no model after the tap changer whose pass renews the stamp writes
// its values back ahead of its turn; those before it still do. Every value and iteration count the
// same bits on one and on two threads.
TEST(DYNSIMs, DuasThreadsLeitorSemFonteAntesDosModelosQueRenovam)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  // The values, and the most models renewing the stamp taken up ahead by a step's history pass.
  auto roda = [&](int threads, bool solta, int &renovadas) {
    std::vector<double> x;
    Falta118 f("leitor", c, threads, solta);
    DYNSIMs &s = *f.s;
    EVENTS &ev = f.ev;
    renovadas = 0;
    for (int k = 1; k <= 100; ++k) {
      x.push_back(s.passo(&ev, k * 0.001));
      x.push_back(s.iteracao());
      renovadas = std::max(renovadas, s.renovadasadiantadas());
    }
    acrescentaestado(s, x);
    return x;
  };
  int todas = 0, renovadas[2] = {0, 0};
  roda(2, false, todas);
  const std::vector<double> um = roda(1, true, renovadas[0]), dois = roda(2, true, renovadas[1]);
  EXPECT_EQ(renovadas[0], 0);
  EXPECT_GT(renovadas[1], 0);
  EXPECT_LT(renovadas[1], todas / 2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// How many stamps ago (BLC::novocarimbo) each output of g and its groups was last stamped; -1 for
// one never stamped.
void idadescarimbos(GRP *g, unsigned agora, std::vector<long long> &x)
{
  auto poe = [&](VAROUT *o) { x.push_back(o->stamp == 0 ? -1 : (long long)(agora - (unsigned)o->stamp)); };
  for (int i = 1; i <= g->nout(); ++i)
    poe(g->out(i));
  for (int j = 1; j <= g->maxblc(); ++j)
    for (int i = 1; i <= g->blc(j)->nout(); ++i)
      poe(g->blc(j)->out(i));
  for (int k = 1; k <= g->maxgrp(); ++k)
    idadescarimbos(g->grp(k), agora, x);
}

// A history pass taken by itself after the fault's clearing: every output of every listed model
// holds a stamp of the same age on two threads as on one, where the models whose pass renews the
// stamp stamp their outputs in their turn (on two, those taken up ahead are stamped after the
// model loop, or before the turn of a model that may read them: the tap changer whose remote input
// has no source). The pass's largest residual, its model and variable, are the same too.
TEST(DYNSIMs, DuasThreadsCarimbosDaHistoriaComoEmUma)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  for (const bool solta : {false, true}) {
    auto roda = [&](int threads, int &renovadas) {
      Falta118 f("carimbos", c, threads, solta);
      DYNSIMs &s = *f.s;
      EVENTS &ev = f.ev;
      for (int k = 1; k <= 90; ++k)
        s.passo(&ev, k * 0.001);
      std::vector<long long> x;
      x.push_back((long long)std::bit_cast<std::uint64_t>(s.residuo(0)));
      renovadas = s.renovadasadiantadas();
      const unsigned agora = (unsigned)BLC::novocarimbo();
      for (int i = 1; i <= s.maxmodelo(); ++i) {
        x.push_back(i);
        idadescarimbos(s.modelo(i), agora, x);
      }
      for (int i = 1; i <= s.maxmodelo(); ++i)
        for (int j = 1; j <= s.modelo(i)->nvars(); ++j)
          if (s.modelo(i) == s.modelores && s.modelo(i)->var(j) == s.varres) {
            x.push_back(-i);
            x.push_back(-j);
          }
      return x;
    };
    int renovadas[2] = {0, 0};
    const std::vector<long long> um = roda(1, renovadas[0]), dois = roda(2, renovadas[1]);
    EXPECT_EQ(renovadas[0], 0) << solta;
    EXPECT_GT(renovadas[1], 0) << solta;
    ASSERT_EQ(um.size(), dois.size()) << solta;
    const auto d = std::mismatch(um.begin(), um.end(), dois.begin());
    EXPECT_TRUE(d.first == um.end()) << solta << ": first difference at " << (d.first - um.begin()) << " of "
                                     << um.size();
  }
}

// A line's reactance edited between two assemblies on the same numbering: with two threads the
// network rows the buses ahead kept from the assemblies before (their built-in series devices'
// terms) are not reused for its buses, and each assembly after the edit, and the steps after it,
// give one thread's bits. The edit does move the matrix.
TEST(DYNSIMs, DuasThreadsLinhaEditadaEntreMontagens)
{
  if (!std::filesystem::exists(gerador::original()))
    GTEST_SKIP() << "sem " << gerador::original();
  gerador::biblioteca();
  const gerador::CASO c = gerador::caso(118);
  auto roda = [&](int threads) {
    std::vector<double> x;
    SEE see("linha");
    preparadetalhado(see, c);
    EVENTS ev;
    DYNSIMs s(&see, 2);
    s.setthreads(threads);
    s.setparam(0x40, 0.001);
    for (int k = 1; k <= 5; ++k)
      s.passo(&ev, k * 0.001);
    s.copiajacobiano();
    const rMatriz antes = s.copiajacobiano();
    LTpi *lt = nullptr;
    for (int i = 1; i <= s.maxbarra() && !lt; ++i)
      for (int j = 1; j <= s.barra(i)->maxserie() && !lt; ++j)
        lt = dynamic_cast<LTpi *>(s.barra(i)->serie(j)->model());
    EXPECT_TRUE(lt);
    if (!lt)
      return x;
    lt->setvalor("X", 1.25 * lt->valor("X"), nullptr);
    const rMatriz depois = s.copiajacobiano(), outra = s.copiajacobiano();
    std::vector<double> a1, a2;
    acrescentamatriz(antes, a1);
    acrescentamatriz(depois, a2);
    EXPECT_NE(a1, a2);
    acrescentamatriz(depois, x);
    acrescentamatriz(outra, x);
    for (int k = 6; k <= 15; ++k) {
      x.push_back(s.passo(&ev, k * 0.001));
      x.push_back(s.iteracao());
    }
    acrescentaestado(s, x);
    acrescentamatriz(s.copiajacobiano(), x);
    return x;
  };
  const std::vector<double> um = roda(1), dois = roda(2);
  ASSERT_EQ(um.size(), dois.size());
  EXPECT_EQ(std::memcmp(um.data(), dois.data(), um.size() * sizeof(double)), 0);
}

// A model of the library read again as the case's own model novo, edited first.
template <class F> MODEL *dabiblioteca(const char *id, const char *novo, F edita)
{
  pugi::xml_document d;
  for (pugi::xml_node n : libmodels()->document_element().children("MODEL"))
    if (std::strcmp(n.attribute("id").value(), id) == 0)
      d.append_copy(n);
  pugi::xml_node m = d.first_child();
  m.attribute("id").set_value(novo);
  edita(m);
  return readmodel(m);
}

// The library tap changer with its series conductance given by a division block, gs / D: with D
// 1 the model as it is (R is 0, and so is gs), with D 0 its output update stops at the division
// and the block raises.
MODEL *tapcomdivisor()
{
  return dabiblioteca("OLTC#Mdl:Pi", "OLTC#Divisor", [](pugi::xml_node m) {
    pugi::xml_node p = m.insert_child_after("PARM", m.child("PARM"));
    for (auto [a, v] :
         {std::pair<const char *, const char *>{"id", "D"}, {"type", "PARAMETER"}, {"value", "1.0"}})
      p.append_attribute(a) = v;
    pugi::xml_node gs = m.find_child_by_attribute("FCN", "id", "GS");
    pugi::xml_node dv = m.insert_child_before("DIVS", gs);
    for (auto [a, v] : {std::pair<const char *, const char *>{"id", "GS"},
                        {"num", "gs"},
                        {"den", "D"},
                        {"out", "Gs"},
                        {"stt", "NO"}})
      dv.append_attribute(a) = v;
    m.remove_child(gs);
  });
}

// The library's ZIP load drawing P MW at any voltage, its active power an unknown of the model (so
// that its program runs ahead of the bus pass).
MODEL *cargacomestado(const char *P)
{
  return dabiblioteca("CARGA#Mdl:ZIP", "CARGA#Estado", [P](pugi::xml_node m) {
    pugi::xml_node p = m.find_child_by_attribute("PARM", "id", "P");
    p.attribute("type").set_value("PARAMETER");
    p.attribute("value").set_value(P);
    m.find_child_by_attribute("FCN", "id", "PZIP").remove_attribute("stt");
  });
}

// Infinite bus 1 with an idle machine (the island's states), that tap changer 1-2, its remote
// voltage input bound to the machine, and a load at 2 through a model of its own: with two threads
// bus 2 is summed ahead of the mismatch's bus pass, the tap changer's update run first. The runs
// on one and on two threads step together: through the tap's move, the same bits; with the
// divisor 0 the update stops on both and the step raises the block's error (with two threads the
// bus is left to the pass); the divisor back, the same bits again.
TEST(DYNSIMs, DuasThreadsTapAdianteEDivisorNulo)
{
  gerador::biblioteca();
  if (!libmodelsaberta()) {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  constexpr double H = 0.01;
  struct Caso {
    Rede r;
    MODEL *fonte, *tap;
    std::unique_ptr<DYNSIMs> s;
  };
  Caso c[2];
  for (int i = 0; i < 2; ++i) {
    Rede &r = c[i].r;
    r.barra(1);
    r.barra(2);
    c[i].fonte = r.infinito(1, 1.0, complex(0.0, -1e8))->model();
    SERIE *o = r.se->addserie(new OLTC("O", 0, 138.0, 138.0, MOD_SEQPOS), 1, 2);
    MODEL *m = tapcomdivisor();
    ASSERT_TRUE(m);
    o->setmodel(m);
    c[i].tap = o->model();
    for (auto [n, v] : {std::pair<const char *, double>{"X", 0.1}, {"tap", 1.0}, {"To", 0.5}, {"T", 0.2}})
      c[i].tap->setvalor(n, v, nullptr);
    CARGA *carga = static_cast<CARGA *>(r.se->addshunt(new CARGA(r.nome("C").c_str(), 0, MOD_SEQPOS), 2));
    carga->setmodel(cargacomestado("0.5"));
    const Maquina q = maquina(r, 1, 1.0, 1e3, 3.0, 0.0, 0.0, 0.0);
    // Its remote voltage input bound to the machine's speed, read by the control alone (CREM 0):
    // the tap's integrator reads another model, its update does not.
    auto *remota = dynamic_cast<iMODEL *>(c[i].tap->findblc("VCTRL"));
    ASSERT_TRUE(remota);
    remota->setdevice(q.g, 0);
    remota->setvar("w");
    ASSERT_TRUE(remota->var()->ptrcnx);
    r.st(1)->tensao(1) = 1.0;
    r.st(2)->tensao(1) = 1.0;
    c[i].s = std::make_unique<DYNSIMs>(&r.see, 2);
    c[i].s->setthreads(i + 1);
    c[i].s->setparam(0x40, H);
    c[i].s->setparam(1, 1e-8);
  }
  auto tap = [&](int i) { return c[i].tap->findout("tap")->val(); };
  // Step k on both: the error each raised (none: nullopt), compared, then every voltage and the
  // tap compared bit for bit.
  int adiante = 0;
  auto passo = [&](int k) {
    std::optional<std::string> erro[2];
    for (int i = 0; i < 2; ++i) {
      if (k == 10) {
        c[i].fonte->setvalor("Ire", 0.0, nullptr);
        c[i].fonte->setvalor("Iim", 1e8 * 0.95, nullptr);
      }
      try {
        EXPECT_EQ(c[i].s->passo(nullptr, k * H), 0) << k;
      } catch (const std::exception &e) {
        erro[i] = e.what();
      }
    }
    EXPECT_EQ(erro[0], erro[1]) << k;
    EXPECT_EQ(c[0].s->barrasserieadiantadas(), 0);
    adiante = c[1].s->barrasserieadiantadas();
    for (int b = 1; b <= 2; ++b) {
      const complex V[2] = {c[0].r.V(b), c[1].r.V(b)};
      EXPECT_EQ(std::memcmp(&V[0], &V[1], sizeof V[0]), 0) << k << " " << b;
    }
    const double t[2] = {tap(0), tap(1)};
    EXPECT_EQ(std::memcmp(&t[0], &t[1], sizeof t[0]), 0) << k;
    return erro[0].has_value();
  };
  for (int k = 1; k <= 80; ++k)
    EXPECT_FALSE(passo(k)) << k;
  EXPECT_EQ(adiante, 1);
  EXPECT_LT(tap(0), 1.0); // moved
  for (Caso &x : c)
    x.tap->setvalor("D", 0.0, nullptr);
  EXPECT_TRUE(passo(81));
  EXPECT_EQ(adiante, 0);
  for (Caso &x : c)
    x.tap->setvalor("D", 1.0, nullptr);
  for (int k = 82; k <= 100; ++k)
    EXPECT_FALSE(passo(k)) << k;
  EXPECT_EQ(adiante, 1);
}


// Two loads at bus 2 of that case (the tap changer's bus), one through a model whose program runs
// ahead of the bus pass and one built in; before step 11 their models change places, and before
// step 21 back. With two threads the pass ahead takes each bus's loads and series devices anew:
// bus 2 is summed ahead in every phase, as many buses as before the first change, and each step
// gives one thread's bits.
TEST(DYNSIMs, DuasThreadsModelosDasCargasTrocadosComoEmUma)
{
  gerador::biblioteca();
  if (!libmodelsaberta()) {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  constexpr double H = 0.01;
  struct Caso {
    Rede r;
    CARGA *carga[2];
    std::unique_ptr<DYNSIMs> s;
  };
  auto embutida = []() -> MODEL * {
    auto *m = new CARGAzcte();
    m->setvalor("P", 0.3, nullptr);
    m->setvalor("Q", 0.1, nullptr);
    return m;
  };
  Caso c[2];
  for (int i = 0; i < 2; ++i) {
    Rede &r = c[i].r;
    r.barra(1);
    r.barra(2);
    r.infinito(1, 1.0, complex(0.0, -1e8));
    SERIE *o = r.se->addserie(new OLTC("O", 0, 138.0, 138.0, MOD_SEQPOS), 1, 2);
    MODEL *m = tapcomdivisor();
    ASSERT_TRUE(m);
    o->setmodel(m);
    for (auto [n, v] : {std::pair<const char *, double>{"X", 0.1}, {"tap", 1.0}, {"To", 0.5}, {"T", 0.2}})
      o->model()->setvalor(n, v, nullptr);
    for (CARGA *&cg : c[i].carga)
      cg = static_cast<CARGA *>(r.se->addshunt(new CARGA(r.nome("C").c_str(), 0, MOD_SEQPOS), 2));
    c[i].carga[0]->setmodel(cargacomestado("0.5"));
    c[i].carga[1]->setmodel(embutida());
    const Maquina q = maquina(r, 1, 1.0, 1e3, 3.0, 0.0, 0.0, 0.0);
    auto *remota = dynamic_cast<iMODEL *>(o->model()->findblc("VCTRL"));
    ASSERT_TRUE(remota);
    remota->setdevice(q.g, 0);
    remota->setvar("w");
    r.st(1)->tensao(1) = 1.0;
    r.st(2)->tensao(1) = 1.0;
    c[i].s = std::make_unique<DYNSIMs>(&r.see, 2);
    c[i].s->setthreads(i + 1);
    c[i].s->setparam(0x40, H);
    c[i].s->setparam(1, 1e-8);
  }
  int antes = -1;
  for (int k = 1; k <= 30; ++k) {
    if (k == 11 || k == 21)
      for (Caso &x : c) {
        const bool programa = k == 21;
        x.carga[0]->setmodel(programa ? cargacomestado("0.5") : embutida());
        x.carga[1]->setmodel(programa ? embutida() : cargacomestado("0.4"));
      }
    for (Caso &x : c)
      EXPECT_EQ(x.s->passo(nullptr, k * H), 0) << k;
    EXPECT_EQ(c[0].s->barrasadiantadas(), 0) << k;
    if (k == 10)
      antes = c[1].s->barrasadiantadas();
    if (k == 10 || k == 20 || k == 30)
      EXPECT_EQ(c[1].s->barrasadiantadas(), antes) << k;
    for (int b = 1; b <= 2; ++b) {
      const complex V[2] = {c[0].r.V(b), c[1].r.V(b)};
      EXPECT_EQ(std::memcmp(&V[0], &V[1], sizeof V[0]), 0) << k << " " << b;
    }
  }
  EXPECT_GE(antes, 1);
}

} // namespace
