// Short circuit: textbook fault currents at a phase bus against a hand Thevenin computation of
// the sequence networks, post-fault voltages with and without write-back, units, transfer
// impedances between buses of different representations, faults at sequence-component and
// positive-sequence buses, and the refusals and the singular fault matrix.
#include "apps/shortckt.h"
#include "io/ioxml/iomodel.h"
#include "see/models/grpdin.h"
#include "tests/apps/rede.h"
#include "tests/see/nvsee/rede.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
const complex a = alfa, a2 = alfa2;
constexpr int PU = 1000;

void perto(complex x, complex y, double tol, const std::string &onde)
{
  EXPECT_NEAR(x.real(), y.real(), tol) << onde;
  EXPECT_NEAR(x.imag(), y.imag(), tol) << onde;
}

complex paralelo(complex y1, complex y2)
{
  return y1 + y2;
}

// A 3 x 3 (or 1 x 1) admittance of the given sequence values (zero, positive, negative).
void admtseq(STATEsht *st, complex y0, complex y1, complex y2)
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

// A model that holds a differential state variable (so that the island is taken) and claims no
// lock, leaving the admittance the test writes; the generator's sub-transient admittance stands
// there, as its machine model writes it in the current form.
MODEL *dinamico(const char *nome)
{
  MODEL *m = new MODEL(nome, nullptr);
  m->addblc(new Passiva, 0);
  m->addblc(new INTEGRD("I", 1.0), 0);
  m->addparm(new PARM("u", 0.0, 1), 1);
  return m;
}

MODEL *passivo(const char *nome)
{
  MODEL *m = new MODEL(nome, nullptr);
  m->addblc(new Passiva, 0);
  return m;
}

// Phases a, b, c from (zero, positive, negative) and back.
void fases(const complex s[3], complex f[3])
{
  for (int i = 1; i <= 3; ++i) {
    f[i - 1] = 0.0;
    for (int k = 1; k <= 3; ++k)
      f[i - 1] += matrizT(i, k) * s[k - 1];
  }
}
void sequencias(const complex f[3], complex s[3])
{
  for (int i = 1; i <= 3; ++i) {
    s[i - 1] = 0.0;
    for (int k = 1; k <= 3; ++k)
      s[i - 1] += matrizTinv(i, k) * f[k - 1];
  }
}

// Generator bus G (phases, 138 kV) --- line --- load bus C (phases, 138 kV). The generator has
// different positive-, negative- and zero-sequence sub-transient reactances, the line is the
// built-in pi model on sequence data, the load a passive admittance. Index s of the sequence
// arrays: 0 zero, 1 positive, 2 negative.
struct Rede : ComTopo {
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SUBEST *sg = area->addsubest(new SUBEST(1, "SG"));
  SUBEST *sc = area->addsubest(new SUBEST(2, "SC"));
  GERADOR *ger = nullptr;
  CARGA *carga = nullptr;
  LT *lt = nullptr;
  BARRA *bg = nullptr, *bc = nullptr;

  const complex zg[3] = {{0.0, 0.05}, {0.002, 0.2}, {0.002, 0.22}};
  const complex yc[3] = {{0.3, -0.05}, {0.8, -0.3}, {0.8, -0.3}};
  const complex zl1 = {0.01, 0.08}, zl0 = {0.03, 0.25};
  const double bl1 = 0.04, bl0 = 0.02;
  const tens vg = fasorgraus(0.0) * 1.03, vc = fasorgraus(-4.0) * 0.99;

  explicit Rede(bool finaliza = true)
  {
    sg->addbarmto(new BARMTO(1, "BG", 138.0, MOD_PHASES));
    sc->addbarmto(new BARMTO(1, "BC", 138.0, MOD_PHASES));
    ger = static_cast<GERADOR *>(sg->addshunt(new GERADOR("G", 0, 3), 1));
    ger->setmodel(dinamico("GERADOR3ph#sc"));
    admtseq(ger->state(), 1.0 / zg[0], 1.0 / zg[1], 1.0 / zg[2]);
    carga = static_cast<CARGA *>(sc->addshunt(new CARGA("C", 0, 3), 1));
    carga->setmodel(passivo("CARGA3ph#t"));
    admtseq(carga->state(), yc[0], yc[1], yc[2]);
    lt = area->addlt(new LT("L", 0, 3), sg, 1, sc, 1);
    MODEL *m = newmodel("LT3ph#pi:seq");
    lt->setmodel(m);
    m->setvalor("Rpos", zl1.real(), nullptr);
    m->setvalor("Xpos", zl1.imag(), nullptr);
    m->setvalor("Bpos", bl1, nullptr);
    m->setvalor("Rzer", zl0.real(), nullptr);
    m->setvalor("Xzer", zl0.imag(), nullptr);
    m->setvalor("Bzer", bl0, nullptr);
    if (finaliza)
      monta();
  }
  void monta()
  {
    ASSERT_TRUE(see.montatopologia(1));
    bg = sg->barra(1);
    bc = sc->barra(1);
    for (int k = 1; k <= 3; ++k) {
      bg->state()->tensao(k) = vg * (k == 1 ? complex(1.0) : k == 2 ? a2 : a);
      bc->state()->tensao(k) = vc * (k == 1 ? complex(1.0) : k == 2 ? a2 : a);
    }
  }

  // Hand Thevenin impedance of sequence s at the load bus and the ratio of the generator bus's
  // voltage to the load bus's for a current injected at the load bus.
  complex zl(int s) const { return s == 0 ? zl0 : zl1; }
  complex ysh(int s) const { return complex(0.0, (s == 0 ? bl0 : bl1) / 2.0); }
  complex zgbarra(int s) const { return 1.0 / paralelo(1.0 / zg[s], ysh(s)); }
  complex thevenin(int s) const { return 1.0 / (yc[s] + ysh(s) + 1.0 / (zl(s) + zgbarra(s))); }
  complex razao(int s) const { return zgbarra(s) / (zl(s) + zgbarra(s)); }
};

struct Curto : Rede {
};
} // namespace

// The sequence impedances of the fault point against the hand computation, then the three
// textbook faults with their post-fault voltages at the fault.
TEST_F(Curto, FaltasClassicasNaBarraDeFases)
{
  SHORTCKT sc_(&see, 2);
  ASSERT_TRUE(sc_.preparado());
  const complex Zf = {0.01, 0.03};
  const complex V = vc;
  const complex Z0 = thevenin(0), Z1 = thevenin(1), Z2 = thevenin(2);

  ASSERT_EQ(sc_.aplica(bc, Zf, 0.0, 0.0, 0.0, 0), 1);
  EXPECT_EQ(sc_.barrafalta(), bc);
  perto(sc_.impedancia1(), Z1, 1e-12, "Z1");
  perto(sc_.impedancia2(), Z2, 1e-12, "Z2");
  perto(sc_.impedancia0(), Z0, 1e-12, "Z0");
  perto(sc_.impedancia1(bc), Z1, 1e-12, "Z1 named");

  // Three-phase through Zf in each phase, star grounded.
  ASSERT_EQ(sc_.aplica(bc, 0.0, Zf, Zf, Zf, 0), 1);
  const complex I3 = V / (Z1 + Zf);
  perto(sc_.corrente(1, PU), I3, 1e-7, "3ph a");
  perto(sc_.corrente(2, PU), a2 * I3, 1e-7, "3ph b");
  perto(sc_.corrente(3, PU), a * I3, 1e-7, "3ph c");
  perto(sc_.corrente1(PU), I3, 1e-7, "3ph I1");
  perto(sc_.corrente2(PU), 0.0, 1e-7, "3ph I2");
  perto(sc_.corrente0(PU), 0.0, 1e-7, "3ph I0");
  perto(sc_.tensao(1, PU), Zf * I3, 1e-7, "3ph Va");
  perto(sc_.tensao1(PU), Zf * I3, 1e-7, "3ph V1");

  // Single line to ground, phase a, through Zf.
  ASSERT_EQ(sc_.aplica(bc, Zf, 0.0, 1e12, 1e12, 0), 1);
  const complex I1t = 3.0 * V / (Z1 + Z2 + Z0 + 3.0 * Zf);
  perto(sc_.corrente(1, PU), I1t, 1e-7, "1ph a");
  perto(sc_.corrente(2, PU), 0.0, 1e-9, "1ph b");
  perto(sc_.corrente(3, PU), 0.0, 1e-9, "1ph c");
  perto(sc_.corrente0(PU), I1t / 3.0, 1e-7, "1ph I0");
  perto(sc_.corrente2(PU), I1t / 3.0, 1e-7, "1ph I2");
  perto(sc_.tensao(1, PU), Zf * I1t, 1e-7, "1ph Va");
  perto(sc_.tensao2(PU), -Z2 * I1t / 3.0, 1e-7, "1ph V2");
  perto(sc_.tensao0(PU), -Z0 * I1t / 3.0, 1e-7, "1ph V0");

  // Line to line, phases b and c, through Zf, no ground.
  ASSERT_EQ(sc_.aplica(bc, 1e12, 1e12, Zf / 2.0, Zf / 2.0, 0), 1);
  const double Ill = RAIZ3 * std::abs(V) / std::abs(Z1 + Z2 + Zf);
  EXPECT_NEAR(std::abs(sc_.corrente(2, PU)), Ill, 1e-7);
  perto(sc_.corrente(3, PU), -sc_.corrente(2, PU), 1e-9, "ll c");
  perto(sc_.corrente(1, PU), 0.0, 1e-9, "ll a");
  perto(sc_.corrente(2, PU), complex(0.0, -RAIZ3) * V / (Z1 + Z2 + Zf), 1e-7, "ll b");
  perto(sc_.tensao(2, PU) - sc_.tensao(3, PU), Zf * sc_.corrente(2, PU), 1e-7, "ll Vbc");
  perto(sc_.corrente0(PU), 0.0, 1e-9, "ll I0");
}

// A bolted fault (|z| <= 1e-8) stands behind -j 1e8; a tiny impedance above it does not.
TEST_F(Curto, FaltaFrancaNaImpedanciaMinima)
{
  SHORTCKT s(&see, 2);
  const struct {
    complex z;
    complex y;
  } casos[] = {
      {0.0, {0.0, -1e8}}, {1e-9, {0.0, -1e8}}, {{0.0, 1e-8}, {0.0, -1e8}}, {{0.0, 2e-8}, {0.0, -5e7}}};
  for (auto &c : casos) {
    ASSERT_EQ(s.aplica(bc, c.z, 1e12, 1e12, 1e12, 0), 1);
    // Phase a of the star: ya - ya ya / S with S dominated by the ground admittance.
    const complex y = 1e-12, S = c.y + 3.0 * y;
    perto(s.yfalta()(1, 1), y - y * y / S, 1e-20, "yaa");
    perto(s.yfalta()(1, 2), -y * y / S, 1e-20, "yab");
  }
}

// Without write-back only the fault's own results change; with it every bus takes its post-fault
// voltage (the generator bus from the hand transfer ratio of each sequence network), device
// currents follow, and the saved state comes back.
TEST_F(Curto, TensoesPosFaltaEscritasERestauradas)
{
  SHORTCKT s(&see, 2);
  const complex Zf = {0.0, 0.02};
  ASSERT_EQ(s.aplica(bc, Zf, 0.0, 1e12, 1e12, 0), 1);
  for (int k = 1; k <= 3; ++k) {
    perto(bg->state()->tensao(k), vg * (k == 1 ? complex(1.0) : k == 2 ? a2 : a), 0.0, "untouched G");
    perto(bc->state()->tensao(k), vc * (k == 1 ? complex(1.0) : k == 2 ? a2 : a), 0.0, "untouched C");
  }
  const complex Ia = s.corrente(1, PU);
  const complex Va = s.tensao(1, PU);

  // Device currents read the bus voltages: what the devices at the fault bus draw changes by the
  // fault current.
  auto dispositivos = [&](int k) {
    return complex(carga->state()->corrente(k)) + complex(lt->state()->corrente(lt->terminal(bc), k));
  };
  const complex antes[3] = {dispositivos(1), dispositivos(2), dispositivos(3)};
  s.salvaestado();
  ASSERT_EQ(s.aplica(bc, Zf, 0.0, 1e12, 1e12, 1), 1);
  for (int k = 1; k <= 3; ++k)
    perto(dispositivos(k) - antes[k - 1], -s.corrente(k, PU), 1e-9, "KCL phase " + std::to_string(k));
  perto(s.corrente(1, PU), Ia, 1e-12, "same current");
  perto(bc->state()->tensao(1), Va, 1e-12, "fault bus written");
  // Generator bus: each sequence of its pre-fault voltage less transfer impedance times the
  // sequence current (Ia / 3 in each sequence).
  complex pre[3] = {0.0, vg, 0.0}, pos[3], esperado[3];
  for (int q = 0; q < 3; ++q)
    pos[q] = pre[q] - thevenin(q) * razao(q) * Ia / 3.0;
  fases(pos, esperado);
  for (int k = 1; k <= 3; ++k)
    perto(bg->state()->tensao(k), esperado[k - 1], 1e-9, "G phase " + std::to_string(k));
  perto(s.impedancia1(bg), thevenin(1) * razao(1), 1e-12, "transfer Z1");
  perto(s.impedancia2(bg), thevenin(2) * razao(2), 1e-12, "transfer Z2");
  perto(s.impedancia0(bg), thevenin(0) * razao(0), 1e-12, "transfer Z0");

  s.restauraestado();
  for (int k = 1; k <= 3; ++k) {
    perto(bg->state()->tensao(k), vg * (k == 1 ? complex(1.0) : k == 2 ? a2 : a), 0.0, "restored G");
    perto(bc->state()->tensao(k), vc * (k == 1 ? complex(1.0) : k == 2 ? a2 : a), 0.0, "restored C");
  }
}

// Per unit with code 1000; kA and kV on the faulted bus's nominal voltage otherwise; phases
// outside 1..3 give 0; nothing before the first fault.
TEST_F(Curto, UnidadesEFasesForaDaFaixa)
{
  SHORTCKT s(&see, 2);
  EXPECT_EQ(s.barrafalta(), nullptr);
  EXPECT_EQ(s.corrente(1, 0), complex(0.0));
  EXPECT_EQ(s.impedancia1(), complex(0.0));
  ASSERT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 1);
  const double f = 100.0 / (RAIZ3 * 138.0);
  EXPECT_NEAR(f, 0.41837, 1e-5);
  for (int k = 1; k <= 3; ++k) {
    perto(s.corrente(k, 1), f * s.corrente(k, PU), 1e-12, "kA");
    perto(s.tensao(k, 1), 138.0 * s.tensao(k, PU), 1e-12, "kV");
  }
  perto(s.corrente1(1), f * s.corrente1(PU), 1e-12, "kA I1");
  perto(s.tensao1(1), 138.0 * s.tensao1(PU), 1e-12, "kV V1");
  for (int k : {0, 4, -1}) {
    EXPECT_EQ(s.corrente(k, PU), complex(0.0));
    EXPECT_EQ(s.tensao(k, 1), complex(0.0));
  }
}

// A singular fault matrix (the fault impedance cancelling the Thevenin impedance) throws and
// leaves the previous fault's results as they were.
TEST_F(Curto, MatrizDeCurtoSingularNaoMudaNada)
{
  SHORTCKT s(&see, 2);
  ASSERT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 1);
  const complex Z1c = s.impedancia1();
  ASSERT_EQ(s.aplica(bg, 0.0, 1e12, 1e12, 0.0, 0), 1);
  const Vet<corr> i = s.ifalta();
  const Vet<tens> v = s.vfalta();
  const Mat<complex> z = s.zfalta(), y = s.yfalta();
  // Balanced star of -Z1 per phase, grounded: the positive-sequence network is short-circuited.
  try {
    s.aplica(bc, 0.0, -Z1c, -Z1c, -Z1c, 1);
    FAIL() << "no exception";
  } catch (const EXCEPTION &e) {
    EXPECT_STREQ(e.msg(), "Matriz de curto-circuito singular");
  }
  EXPECT_EQ(s.barrafalta(), bg);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s.ifalta()(k), i(k));
    EXPECT_EQ(s.vfalta()(k), v(k));
    EXPECT_EQ(bc->state()->tensao(k), vc * (k == 1 ? complex(1.0) : k == 2 ? a2 : a));
  }
  ASSERT_EQ(s.zfalta().rows(), z.rows());
  ASSERT_EQ(s.zfalta().cols(), z.cols());
  for (int c = 1; c <= z.cols(); ++c)
    for (int r = 1; r <= z.rows(); ++r)
      EXPECT_EQ(s.zfalta()(r, c), z(r, c));
  EXPECT_EQ(s.yfalta()(3, 3), y(3, 3));
}

// Refusals: a bus outside the analysis (an island whose models hold no differential variable, or
// null), and every bus once the topology changed.
TEST_F(Curto, BarraForaDaAnaliseETopologiaAlterada)
{
  SUBEST *so = area->addsubest(new SUBEST(3, "SO"));
  so->addbarmto(new BARMTO(1, "BO", 13.8, MOD_SEQPOS));
  CARGA *c = static_cast<CARGA *>(so->addshunt(new CARGA("C", 0, 1), 1));
  c->setmodel(passivo("CARGA#t"));
  monta();
  SHORTCKT s(&see, 2);
  EXPECT_EQ(s.maxilha(), 1);
  EXPECT_EQ(s.aplica(so->barra(1), 0.0, 0.0, 0.0, 0.0, 0), 0);
  EXPECT_EQ(s.aplica(nullptr, 0.0, 0.0, 0.0, 0.0, 0), 0);
  EXPECT_EQ(s.barrafalta(), nullptr);
  ASSERT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 1);
  sc->addshunt(new CARGA("C2", 0, 3), 1);
  EXPECT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 0);
  EXPECT_EQ(s.barrafalta(), bc);
}

namespace
{
struct SemModelo : Rede {
  SemModelo() : Rede(false)
  {
    sc->addshunt(new CARGA("SEM", 0, 3), 1);
    monta();
  }
};
} // namespace

// A device without model: the preparation reports it and fails, and every fault is refused.
TEST_F(SemModelo, PreparoRecusaAsFaltas)
{
  static int avisos;
  avisos = 0;
  notificamsg = [](int, const char *, void *, const char *m) {
    if (std::string(m) == "DISPOSITIVO SEM MODELO ASSOCIADO")
      ++avisos;
  };
  SHORTCKT s(&see, 2);
  notificamsg = nullptr;
  EXPECT_EQ(avisos, 1);
  EXPECT_FALSE(s.preparado());
  EXPECT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 0);
}

namespace
{
// The phase network with a positive-sequence bus P behind a three-phase transformer from the load
// bus, and a positive-sequence load at P.
struct Mista : Rede {
  TRANSF *tr = nullptr;
  BARRA *bp = nullptr;
  const tens vp = fasorgraus(-7.0) * 0.98;

  Mista() : Rede(false)
  {
    sc->addbarmto(new BARMTO(2, "BP", 13.8, MOD_SEQPOS));
    tr = static_cast<TRANSF *>(sc->addserie(new TRANSF("T", 0, 138.0, 13.8, 3), 1, 2));
    tr->setmodel(passivo("TRANSF3ph#t"));
    const complex ys = {1.0, -12.0}, ym = {0.1, -1.0};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        tr->state()->setadmtmutua(i == j ? ys : ym, -1, i, j);
    CARGA *c = static_cast<CARGA *>(sc->addshunt(new CARGA("CP", 0, 1), 2));
    c->setmodel(passivo("CARGA#t"));
    c->state()->setadmt(complex(0.5, -0.2), -1, 1, 1);
    monta();
    bp = sc->barra(1)->model3ph() == MOD_SEQPOS ? sc->barra(1) : sc->barra(2);
    bc = bp == sc->barra(1) ? sc->barra(2) : sc->barra(1);
    for (int k = 1; k <= 3; ++k)
      bc->state()->tensao(k) = vc * (k == 1 ? complex(1.0) : k == 2 ? a2 : a);
    bp->state()->tensao(1) = vp;
  }
};
} // namespace

// Transfer impedances between a positive-sequence bus and a phase bus: the positive-sequence
// transfer impedance is the same seen from either end, and it is what relates the post-fault
// voltage at one bus to the fault's sequence current at the other.
TEST_F(Mista, ImpedanciasDeTransferenciaEntreRepresentacoes)
{
  SHORTCKT s(&see, 2);
  ASSERT_TRUE(s.preparado());
  ASSERT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 1);
  const complex zpc = s.impedancia1(bp);
  EXPECT_GT(std::abs(zpc), 1e-3);
  perto(s.impedancia2(bp), 0.0, 1e-12, "P from C, negative");
  perto(s.impedancia0(bp), 0.0, 1e-12, "P from C, zero");

  s.salvaestado();
  ASSERT_EQ(s.aplica(bp, {0.0, 0.01}, 0.0, 0.0, 0.0, 1), 1);
  const complex zcp = s.impedancia1(bc);
  perto(zcp, zpc, 1e-12, "positive sequence both ways");
  perto(s.impedancia2(bc), 0.0, 1e-12, "C from P, negative");
  perto(s.impedancia0(bc), 0.0, 1e-12, "C from P, zero");
  // The phase bus's written voltages: positive sequence less Z1 I1, others untouched.
  complex f[3] = {bc->state()->tensao(1), bc->state()->tensao(2), bc->state()->tensao(3)}, q[3];
  sequencias(f, q);
  perto(q[1], vc - zcp * s.corrente1(PU), 1e-12, "C positive sequence");
  perto(q[2], 0.0, 1e-12, "C negative sequence");
  perto(q[0], 0.0, 1e-12, "C zero sequence");
  // At the positive-sequence fault bus: rotations, and no negative or zero sequence.
  perto(s.corrente(2, PU), a2 * s.corrente(1, PU), 1e-12, "rotated b");
  perto(s.corrente(3, PU), a * s.corrente(1, PU), 1e-12, "rotated c");
  perto(s.corrente2(PU), 0.0, 1e-12, "I2");
  perto(s.corrente0(PU), 0.0, 1e-12, "I0");
  perto(s.corrente1(PU), vp / (s.impedancia1() + complex(0.0, 0.01)), 1e-12, "I1");
  perto(s.tensao(3, PU), a * s.tensao(1, PU), 1e-12, "V rotated");
  perto(s.impedancia2(), 0.0, 0.0, "Z2 at a positive-sequence bus");
  s.restauraestado();
  // Bolted at the positive-sequence bus: behind j 1e-8; kA on its own nominal voltage.
  const complex Z1p = s.impedancia1();
  ASSERT_EQ(s.aplica(bp, 1e-9, 5.0, 5.0, 5.0, 0), 1);
  EXPECT_EQ(s.yfalta()(1, 1), complex(0.0, -1e8));
  perto(s.corrente(1, PU), vp / (Z1p + complex(0.0, 1e-8)), 1e-9, "bolted");
  perto(s.corrente(1, 7), s.corrente(1, PU) * 100.0 / (RAIZ3 * 13.8), 1e-9, "kA at 13.8 kV");

  // The same fault at P after a fault at the phase bus gives what it gave first.
  SHORTCKT t(&see, 2);
  ASSERT_EQ(t.aplica(bp, {0.0, 0.01}, 0.0, 0.0, 0.0, 0), 1);
  ASSERT_EQ(s.aplica(bc, 0.0, 0.0, 0.0, 0.0, 0), 1);
  ASSERT_EQ(s.aplica(bp, {0.0, 0.01}, 0.0, 0.0, 0.0, 0), 1);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(s.corrente(k, PU), t.corrente(k, PU));
    EXPECT_EQ(s.tensao(k, PU), t.tensao(k, PU));
  }
}

namespace
{
// Two sequence-component buses joined by a three-phase line; a positive-sequence generator at
// the first. Pre-fault voltages hold a negative- and a zero-sequence part at the faulted bus.
struct Sequencias : ComTopo {
  SEE see{"S"};
  AREA *area = see.area()->addarea(new AREA(1, "A"));
  SUBEST *s1 = area->addsubest(new SUBEST(1, "S1"));
  SUBEST *s2 = area->addsubest(new SUBEST(2, "S2"));
  BARRA *b1 = nullptr, *b2 = nullptr;
  const complex xg = {0.0, 0.2}, zl = {0.01, 0.1};
  const complex v2[3] = {{1.0, -0.05}, {0.01, 0.002}, {0.003, -0.001}}; // positive, negative, zero

  Sequencias()
  {
    s1->addbarmto(new BARMTO(1, "B1", 230.0, MOD_SEQPNZ));
    s2->addbarmto(new BARMTO(1, "B2", 230.0, MOD_SEQPNZ));
    GERADOR *g = static_cast<GERADOR *>(s1->addshunt(new GERADOR("G", 0, 1), 1));
    g->setmodel(dinamico("GERADOR#sc"));
    g->state()->setadmt(1.0 / xg, -1, 1, 1);
    LT *l = area->addlt(new LT("L", 0, 3), s1, 1, s2, 1);
    MODEL *m = newmodel("LT3ph#pi:seq");
    l->setmodel(m);
    m->setvalor("Rpos", zl.real(), nullptr);
    m->setvalor("Xpos", zl.imag(), nullptr);
    m->setvalor("Bpos", 0.1, nullptr);
    m->setvalor("Rzer", 0.03, nullptr);
    m->setvalor("Xzer", 0.3, nullptr);
    m->setvalor("Bzer", 0.05, nullptr);
    see.montatopologia(1);
    b1 = s1->barra(1);
    b2 = s2->barra(1);
    b1->state()->tensao(1) = 1.0;
    for (int k = 1; k <= 3; ++k)
      b2->state()->tensao(k) = v2[k - 1];
  }
};
} // namespace

// At a sequence-component bus the fault draws only a positive-sequence current; the post-fault
// voltages leave the negative and zero sequences as they were, and are reported as phases.
TEST_F(Sequencias, FaltaEmBarraDeSequencias)
{
  SHORTCKT s(&see, 2);
  ASSERT_TRUE(s.preparado());
  const complex zf = {0.0, 0.05};
  s.salvaestado();
  ASSERT_EQ(s.aplica(b2, zf, 1.0, 1.0, 1.0, 1), 1);
  const complex Z1 = s.zfalta()(b2->posicao + 1, 1);
  const complex I1 = v2[0] / (Z1 + zf);
  perto(s.inos()(1), I1, 1e-12, "node current");
  perto(s.inos()(2), 0.0, 0.0, "no negative-sequence current");
  perto(s.corrente1(PU), I1, 1e-12, "I1");
  perto(s.corrente2(PU), 0.0, 1e-12, "I2");
  perto(s.corrente(2, PU), a2 * I1, 1e-12, "Ib");
  perto(s.tensao1(PU), zf * I1, 1e-12, "V1");
  perto(s.tensao2(PU), v2[1], 1e-12, "V2 kept");
  perto(s.tensao0(PU), v2[2], 1e-12, "V0 kept");
  complex sq[3] = {v2[2], zf * I1, v2[1]}, ph[3];
  fases(sq, ph);
  for (int k = 1; k <= 3; ++k)
    perto(s.tensao(k, PU), ph[k - 1], 1e-12, "phase " + std::to_string(k));
  perto(b2->state()->tensao(2), v2[1], 1e-12, "state negative kept");
  perto(b2->state()->tensao(3), v2[2], 1e-12, "state zero kept");
  perto(b1->state()->tensao(2), 0.0, 1e-12, "far negative kept");
  EXPECT_EQ(s.impedancia1(), complex(0.0)); // not defined at sequence buses
  s.restauraestado();
  perto(b2->state()->tensao(1), v2[0], 0.0, "restored");
}
