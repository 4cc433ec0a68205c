// The modal-analysis window: its run against the engine's own eigen-analysis of the same
// linearisation, the records and their views, the question before a long run, stopping a run,
// and the MATLAB and text exports.
#include "Nucleo/Aplicativos/Umodal.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Uperf.h"
#include "roteiro.h"
#include "tests/apps/linearz/rede.h"

#include "apps/linearz/linearz.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the modal-analysis window by clicking its real buttons and comparing the records, views
// and exported files with an independent computation. A network goes in first: building one stores
// its address in SistemaAtual, and the window and the engine helper both work on that network, so
// it must outlive them. Calcula then runs the worker thread to its end, and ConfereComMotor
// repeats the linearisation to check every mode. Answers to dialogs are queued on roteiro() before
// the action that opens them. The pause helpers hold the worker at a known check, so that stopping
// or destroying the window in mid-run can be repeated reliably.
constexpr double E = 1.1, Xd = 0.3, H = 3.5, D = 2.0;

// Classical machines, each through its own line from the infinite bus 1 (buses 2, 3, ...), with
// lines between neighbouring machine buses so that the machines swing against each other. The
// voltages are those of each machine alone on the infinite bus; a linearisation needs no solved
// point. Machine k: line reactance xe[k], rotor angle delta[k], inertia h[k].
struct Maquinas
{
  Rede r;
  // Both vectors are indexed by machine, not by bus: q[k] and g[k] belong to the machine on bus k
  // + 2.
  std::vector<MAQCLASS *> q;
  std::vector<GERADOR *> g;

  // The three vectors must have the same length, since every loop is bounded by xe.size() alone.
  // With acopla false each machine sees only the infinite bus.
  Maquinas(const std::vector<double> &xe, const std::vector<double> &delta, const std::vector<double> &h,
           bool acopla = true)
  {
    const int n = static_cast<int>(xe.size());
    r.barra(1);
    for (int k = 0; k < n; ++k) {
      r.barra(k + 2);
      r.linha(1, k + 2, 0.0, xe[k], 0.0);
      // Machine 0 has no earlier neighbour: for k = 0 this would add a second line between buses 1
      // and 2. For k = 1 it joins buses 2 and 3.
      if (acopla && k > 0)
        r.linha(k + 1, k + 2, 0.0, 0.5, 0.0);
    }
    r.infinito(1, 1.0, complex(0.0, -1e8));
    for (int k = 0; k < n; ++k) {
      auto *m = new MAQCLASS(E, Xd, h[k], D, 0.8);
      g.push_back(r.maquina(k + 2, m));
      m->out(1)->v = delta[k];
      m->out(2)->v = 1.0;
      q.push_back(m);
    }
    r.st(1)->tensao(1) = 1.0;
    // The bus voltage is a divider between 1.0 at angle zero behind xe and E at angle delta behind
    // Xd. With xe = 0.2 and Xd = 0.3 the factor is 0.4, so delta = 0.5 gives about 0.986 + 0.211j.
    // The lines between machines are not counted here.
    for (int k = 0; k < n; ++k)
      r.st(k + 2)->tensao(1) = 1.0 + (std::polar(E, delta[k]) - 1.0) * (xe[k] / (Xd + xe[k]));
    // The global keeps the address of a member of this object, so the object must stay in place
    // while a window uses it. A later Maquinas simply takes the global over.
    SistemaAtual = &r.see;
  }
  // n uncoupled machines of distinct modes: 2n states.
  static std::unique_ptr<Maquinas> Muitas(int n)
  {
    std::vector<double> xe, delta, h;
    // The parameters change a little with k so that no two machines share a mode. For k = 100 they
    // are xe = 1.2, delta = 0.3 and h = 8.5.
    for (int k = 0; k < n; ++k) {
      xe.push_back(0.2 + 0.01 * k);
      delta.push_back(0.5 - 0.002 * k);
      h.push_back(H + 0.05 * k);
    }
    return std::make_unique<Maquinas>(xe, delta, h, false);
  }
};

class Modal : public testing::Test
{
protected:
  // Each test gets a fresh wPERF, so the row counts and titles it checks come from its own runs.
  // It has to exist before a run ends, because a finished run records its time there.
  void SetUp() override { wPERF = new TwPERF; }
  void TearDown() override
  {
    delete wPERF;
    wPERF = nullptr;
    SistemaAtual = nullptr;
  }
};

void Mostra(TwMODAL &j)
{
  j.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
}

// Starts a run and waits for its end; the run's computing time.
void Calcula(TwMODAL &j, double *tempo = nullptr)
{
  ASSERT_TRUE(j.sbtCalcularTodos->isEnabled());
  j.sbtCalcularTodos->click();
  // The thread object is released by a deferred delete, so it is held through a QPointer, which
  // becomes null instead of dangling. The computing time is read below while the object still
  // exists.
  QPointer<TMODALThread> t = j.Calculo();
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->Espera(120000));
  ASSERT_FALSE(j.Calculando());
  if (tempo)
    *tempo = t->TempoCalculo();
}

// The engine's eigenvalues of the network as the window linearises it.
std::vector<complex> Autovalores(SEE *see, LINEARZ **fica = nullptr)
{
  // These settings must stay the same as the window's own, because ConfereComMotor compares the
  // eigenvalues with exact equality and in the same order.
  auto *lz = new LINEARZ(see, 2, 3);
  lz->setordem(0);
  lz->setcoord(1);
  lz->setmodelo(1);
  cVetor l = lz->autovalores();
  std::vector<complex> v;
  for (unsigned i = 1; i <= l.N(); ++i)
    v.push_back(l.valor(i));
  // A caller that passes fica becomes the owner of the analysis and must delete it; otherwise it
  // is freed here.
  if (fica)
    *fica = lz;
  else
    delete lz;
  return v;
}

// The window's eigenvalues equal the engine's on the same linearisation, one record per real
// eigenvalue or pair, and each participation column is the engine's vector normalised to sum 1.
void ConfereComMotor(TwMODAL &j)
{
  LINEARZ *lz = nullptr;
  const std::vector<complex> motor = Autovalores(SistemaAtual, &lz);
  std::unique_ptr<LINEARZ> dono(lz);
  const cVetor &v = j.Valores();
  ASSERT_EQ(v.N(), motor.size());
  for (unsigned i = 1; i <= v.N(); ++i)
    EXPECT_EQ(v.valor(i), motor[i - 1]) << i;
  const unsigned n = j.MatrizEstados().nlin();
  size_t registros = 0;
  // s is a 1-based column number and registros counts records. Three complex pairs fill columns 1
  // to 6, but the loop visits only 1, 3 and 5 and expects three records.
  for (unsigned s = 1; s <= v.N(); ++s) {
    rVetor p = lz->participacao(motor[s - 1].real(), motor[s - 1].imag());
    double soma = 0;
    for (unsigned i = 1; i <= n; ++i)
      soma += p.valor(i);
    // The sum of the window's column is checked apart from its entries, so small differences that
    // each pass the tolerance cannot add up unseen.
    double coluna = 0;
    for (unsigned i = 1; i <= n; ++i) {
      const double x = const_cast<rMatriz &>(j.Participacoes()).valor(i, s);
      EXPECT_NEAR(x, p.valor(i) / soma, 1e-12) << i << ", " << s;
      coluna += x;
    }
    EXPECT_NEAR(coluna, 1.0, 1e-12) << s;
    ASSERT_LT(registros, j.Modos().size());
    const AUTOVAL &a = *j.Modos()[registros++];
    EXPECT_EQ(a.indice, static_cast<int>(s));
    EXPECT_EQ(a.quantidade, static_cast<int>(n));
    // The conjugate follows its partner directly and has no record of its own, so its column is
    // stepped over.
    if (motor[s - 1].imag() != 0.0)
      ++s;
  }
  EXPECT_EQ(registros, j.Modos().size());
}

const QString Pasta()
{
  return QString::fromLocal8Bit(getenv("TEST_TMPDIR") ? getenv("TEST_TMPDIR") : "/tmp/");
}

} // namespace

TEST_F(Modal, MaquinaUnicaEmBarraInfinita)
{
  Maquinas m({0.2}, {0.5}, {H});
  TwMODAL j;
  Mostra(j);
  ASSERT_EQ(j.Estados().size(), 2u);
  // The MATLAB export needs only the linearisation, which is ready when the window opens. The text
  // report lists modes, so its button waits for a run.
  EXPECT_TRUE(j.sbtSalvarMatlab->isEnabled());
  EXPECT_FALSE(j.sbtSalvarTexto->isEnabled());
  double tempo = -1;
  Calcula(j, &tempo);
  ConfereComMotor(j);
  ASSERT_EQ(wPERF->NumeroLinhas(), 2);
  EXPECT_EQ(wPERF->Titulo(), "Análise Modal");
  EXPECT_EQ(wPERF->Linhas()[1].tempo, tempo);
  EXPECT_TRUE(j.sbtSalvarTexto->isEnabled());

  // The swing mode s ± jw of A = [0, w0; -K/2H, -D/2H].
  const double K = E * std::cos(0.5) / (Xd + 0.2), w0 = m.q[0]->w0;
  // The eigenvalues solve x² + (D/2H)x + w0*K/2H = 0, where K is the synchronising coefficient.
  // The real part is -2/14, about -0.143, and the imaginary part is what remains under the root.
  const double s = -D / (4 * H), w = std::sqrt(w0 * K / (2 * H) - s * s);
  ASSERT_EQ(j.Modos().size(), 1u);
  const AUTOVAL &a = *j.Modos()[0];
  EXPECT_TRUE(a.complexo);
  EXPECT_NEAR(a.real, s, 1e-6);
  EXPECT_NEAR(a.imag, w, 1e-6);
  EXPECT_NEAR(a.frequencia, w / (2 * M_PI), 1e-6);
  EXPECT_NEAR(a.amortecimento, -s / std::hypot(s, w), 1e-6);
  EXPECT_EQ(j.MinReal(), j.MaxReal());
  EXPECT_NEAR(j.MinImag(), -w, 1e-6);
  EXPECT_NEAR(j.MaxImag(), w, 1e-6);
  // The two states of a lone machine take part equally, at 50 % each, so either may come first and
  // both names are accepted below.
  const NomesEstado &n = j.Nomes(a.fatores[0].posicao);
  EXPECT_TRUE(n.estado == "delta" || n.estado == "w") << n.estado.toStdString();
  EXPECT_EQ(n.modelo, "GERADOR#classico");
  EXPECT_EQ(n.dispositivo, QString::fromUtf8(m.g[0]->name()));
  EXPECT_EQ(n.subestacao, "SE");
  EXPECT_FALSE(n.temEmpresa);

  // Views: one row with one child, both members of the pair counted; the pair drawn twice.
  EXPECT_EQ(j.StatusBarra->currentMessage(), "2 Autovalores");
  // The parent row carries the mode and its leading state, and the child row carries the other
  // state. That is why the child's column 1 is empty while its column 5 shows the remaining 50 %.
  QAbstractItemModel *lista = j.arvore->model();
  ASSERT_EQ(lista->rowCount(), 1);
  EXPECT_EQ(lista->rowCount(lista->index(0, 0)), 1);
  EXPECT_EQ(lista->index(0, 0).data().toString(), "1, 2");
  EXPECT_EQ(lista->index(0, 10).data().toString(), "");
  EXPECT_EQ(lista->index(0, 1, lista->index(0, 0)).data().toString(), "");
  EXPECT_EQ(lista->index(0, 5, lista->index(0, 0)).data().toString(), "50.0 %");
  ASSERT_EQ(j.Map->NumSeries(), 3);
  const TSerie *laranja = j.Map->Serie(1);
  ASSERT_EQ(laranja->Conta(), 2u) << "damping " << a.amortecimento << " is below 0.1";
  EXPECT_EQ(laranja->Y()[0], -laranja->Y()[1]);
  // Both points of the pair lead back to record 0, so the hint is the same over either one.
  EXPECT_EQ(j.RotuloPonto(1, 0), 0);
  EXPECT_EQ(j.RotuloPonto(1, 1), 0);
  EXPECT_EQ(j.Map->Serie(0)->Conta() + j.Map->Serie(2)->Conta(), 0u);
  // A range of one value is widened; the imaginary range is the data's, inside ±20.
  EXPECT_LT(j.Map->Minimo(Eixo::Inferior), a.real);
  EXPECT_GT(j.Map->Maximo(Eixo::Inferior), a.real);
  EXPECT_NEAR(j.Map->Maximo(Eixo::Esquerdo), w, 1e-6);

  // The hint over the upper point, without a company line.
  j.PageControl->setCurrentWidget(j.MapVal);
  QCoreApplication::processEvents();
  const QPointF ponto(j.Map->PixelDoValor(Eixo::Inferior, a.real), j.Map->PixelDoValor(Eixo::Esquerdo, a.imag));
  const QString dica = j.MapMouseMove(ponto);
  char esperado[200];
  // The expected start stops just before the state's name and the expected end begins after it, so
  // the name itself is not compared.
  std::snprintf(esperado, sizeof esperado, "Modo: %.4f±%.4f\nFrequência: %.2f Hz\nAmortecimento: %.1f %%\n\nEstado: ",
                a.real, a.imag, a.frequencia, 100 * a.amortecimento);
  EXPECT_TRUE(dica.startsWith(QString::fromUtf8(esperado))) << dica.toStdString();
  EXPECT_TRUE(dica.endsWith("\nModelo: GERADOR#classico\nDispositivo: " + n.dispositivo + "\nSubestação: SE"))
      << dica.toStdString();
  EXPECT_EQ(j.MapMouseMove(ponto + QPointF(40, 40)), "");

  // A second run rebuilds the same records instead of appending.
  const double real = a.real, imag = a.imag;
  // The reference a points to a record that this run replaces, which is why its values were copied
  // first.
  Calcula(j);
  ASSERT_EQ(j.Modos().size(), 1u);
  EXPECT_EQ(j.Modos()[0]->real, real);
  EXPECT_EQ(j.Modos()[0]->imag, imag);
  EXPECT_EQ(lista->rowCount(), 1);
}

TEST_F(Modal, VariasMaquinasComEmpresa)
{
  Maquinas m({0.2, 0.3, 0.25}, {0.5, 0.3, 0.7}, {3.5, 5.0, 2.0});
  auto *emp = m.r.see.addempresa(new EMPRESA(1, "Cia"));
  m.g[1]->setowner(emp);
  TwMODAL j;
  Mostra(j);
  ASSERT_EQ(j.Estados().size(), 6u);
  Calcula(j);
  ConfereComMotor(j);
  // Ownership is checked for each state: both states of machine 1 must report the company and the
  // other four must report none with an empty name.
  for (size_t i = 0; i < j.Estados().size(); ++i) {
    const NomesEstado &n = j.Nomes(static_cast<int>(i));
    EXPECT_EQ(n.temEmpresa, n.dispositivo == QString::fromUtf8(m.g[1]->name())) << i;
    EXPECT_EQ(n.empresa, n.temEmpresa ? "Cia" : "");
  }
  // Every child row shows one of the remaining entries, in decreasing order.
  QAbstractItemModel *lista = j.arvore->model();
  for (int r = 0; r < lista->rowCount(); ++r) {
    const AUTOVAL &a = *j.Modos()[static_cast<size_t>(r)];
    // Six states make one parent row and five children, because the largest factor is shown in the
    // parent.
    ASSERT_EQ(lista->rowCount(lista->index(r, 0)), 5);
    for (size_t k = 1; k < a.fatores.size(); ++k)
      EXPECT_GE(a.fatores[k - 1].fator, a.fatores[k].fator);
    // Child row 2 shows fatores[3], as the parent has already taken fatores[0].
    const NomesEstado &n = j.Nomes(a.fatores[3].posicao);
    EXPECT_EQ(lista->index(2, 6, lista->index(r, 0)).data().toString(), n.estado);
    EXPECT_EQ(lista->index(2, 10, lista->index(r, 0)).data().toString(), n.empresa);
  }
}

TEST_F(Modal, SemVariaveisDeEstado)
{
  Rede r;
  r.barra(1);
  r.barra(2);
  r.linha(1, 2, 0.0, 0.2, 0.0);
  r.infinito(1, 1.0, complex(0.0, -1e3));
  r.carga(2, 0.5, 0.1);
  SistemaAtual = &r.see;
  // The message is expected while the window is being built or shown, so its answer is queued
  // before the window exists.
  roteiro().EsperaCaixa(Resposta::Ok, "não possui modelos com variáveis de estado");
  TwMODAL j;
  Mostra(j);
  EXPECT_FALSE(j.sbtCalcularTodos->isEnabled());
  EXPECT_FALSE(j.sbtSalvarMatlab->isEnabled());
  EXPECT_FALSE(j.sbtSalvarTexto->isEnabled());
}

TEST(AUTOVAL, FrequenciaAmortecimentoIconesECores)
{
  struct Caso
  {
    double re, im;
    bool complexo;
    double real, imag, freq, amort;
    int icone, serie;
  };
  const double pi = 3.141592653589793;
  // The rows cover the edges. A part of 0.00005 is cleared to zero, yet complexo stays as the
  // input had it. A negative imaginary part is stored as its absolute value. The zero eigenvalue
  // gets damping 0 instead of 0/0; it has an icon of its own but shares map series 1 with the
  // weakly damped modes.
  const Caso casos[] = {
      {-0.5, 3.141592653589793, true, -0.5, 3.141592653589793, 0.5, 0.5 / std::hypot(0.5, pi), 0, 2},
      {0.00005, 2.0, true, 0.0, 2.0, 2.0 / (2 * pi), 0.0, 1, 1},
      {0.0, 0.0, false, 0.0, 0.0, 0.0, 0.0, 2, 1},
      {-2.0, 0.00005, true, -2.0, 0.0, 0.0, 1.0, 0, 2},
      {0.2, 1.0, true, 0.2, 1.0, 1.0 / (2 * pi), -0.2 / std::hypot(0.2, 1.0), 3, 0},
      {-0.05, 2.0, true, -0.05, 2.0, 2.0 / (2 * pi), 0.05 / std::hypot(0.05, 2.0), 1, 1},
      {-1.0, -2.0, true, -1.0, 2.0, 2.0 / (2 * pi), 1.0 / std::hypot(1.0, 2.0), 0, 2},
      {-3.0, 0.0, false, -3.0, 0.0, 0.0, 1.0, 0, 2},
  };
  for (const Caso &c : casos) {
    const AUTOVAL a(7, c.re, c.im, {0.25, 0.5, 0.25}, {nullptr, nullptr, nullptr});
    SCOPED_TRACE(testing::Message() << c.re << (c.im < 0 ? "" : "+") << c.im << "j");
    EXPECT_EQ(a.indice, 7);
    EXPECT_EQ(a.complexo, c.complexo);
    EXPECT_DOUBLE_EQ(a.real, c.real);
    EXPECT_DOUBLE_EQ(a.imag, c.imag);
    EXPECT_NEAR(a.frequencia, c.freq, 1e-15);
    EXPECT_NEAR(a.amortecimento, c.amort, 1e-15);
    EXPECT_EQ(IconeModo(a), c.icone);
    EXPECT_EQ(SerieMapa(a), c.serie);
    ASSERT_EQ(a.quantidade, 3);
    // Sorting must carry the original place along: 0.5 was the second factor given, so it comes
    // first and keeps the zero-based position 1.
    EXPECT_EQ(a.fatores[0].fator, 0.5);
    EXPECT_EQ(a.fatores[0].posicao, 1);
  }
  EXPECT_NEAR(AUTOVAL(1, -0.5, 3.1416, {1.0}, {nullptr}).amortecimento, 0.157, 5e-4);
}

TEST(EstimativaMinutos, PisoMaisUm)
{
  // Adding one after rounding down keeps the answer at 1 or more, even for a single state, so the
  // question can promise "less than" that many minutes.
  EXPECT_EQ(EstimativaMinutos(200), 2);
  EXPECT_EQ(EstimativaMinutos(201), 2);
  EXPECT_EQ(EstimativaMinutos(500), 16);
  EXPECT_EQ(EstimativaMinutos(1), 1);
}

TEST_F(Modal, OrdenaColunas)
{
  Maquinas m({0.2, 0.3, 0.25, 0.4}, {0.5, 0.3, 0.7, 0.2}, {3.5, 5.0, 2.0, 8.0});
  TwMODAL j;
  // The sort column and direction are static, shared by all windows. The constructor resets them,
  // so this also holds when an earlier test left a column sorted.
  EXPECT_EQ(TwMODAL::ColunaOrdem(), -1);
  EXPECT_FALSE(TwMODAL::OrdemDecrescente());
  Mostra(j);
  Calcula(j);
  ASSERT_GE(j.Modos().size(), 3u);
  auto reais = [&] {
    std::vector<double> v;
    for (const auto &a : j.Modos())
      v.push_back(a->real);
    return v;
  };
  // Names are compared in lower case because the list orders them without regard to case.
  auto nomes = [&] {
    std::vector<QString> v;
    for (const auto &a : j.Modos())
      v.push_back(j.Nomes(a->fatores[0].posicao).estado.toLower());
    return v;
  };
  QHeaderView *cab = j.arvore->header();
  // The header's signal is emitted directly in place of a mouse click. Column 1 starts with the
  // largest value, whereas the text column 6 starts in ascending order.
  cab->sectionClicked(1);
  EXPECT_TRUE(TwMODAL::OrdemDecrescente()) << "the first click on Real: largest first";
  std::vector<double> v = reais();
  EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));
  cab->sectionClicked(1);
  EXPECT_FALSE(TwMODAL::OrdemDecrescente());
  v = reais();
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  cab->sectionClicked(6);
  EXPECT_EQ(TwMODAL::ColunaOrdem(), 6);
  EXPECT_FALSE(TwMODAL::OrdemDecrescente());
  std::vector<QString> n = nomes();
  EXPECT_TRUE(std::is_sorted(n.begin(), n.end()));
  // The map follows the list: its labels are positions in the new order.
  const AUTOVAL &primeiro = *j.Modos()[0];
  const int k = SerieMapa(primeiro);
  const TSerie *s = j.Map->Serie(k);
  int pontos = 0;
  // Each comparison adds 0 or 1, so pontos counts the points that carry label 0 and also lie at
  // the first record's real part. A stale label or a stale point would lower the count.
  for (size_t i = 0; i < s->Conta(); ++i)
    pontos += j.RotuloPonto(k, static_cast<int>(i)) == 0 && s->X()[i] == primeiro.real;
  EXPECT_EQ(pontos, primeiro.complexo ? 2 : 1);
  // The sorted column is shaded, the list's texts follow the order.
  EXPECT_EQ(j.arvore->model()->index(0, 6).data(Qt::BackgroundRole).value<QColor>(), QColor(246, 246, 246));
  EXPECT_FALSE(j.arvore->model()->index(0, 5).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(j.arvore->model()->index(0, 6).data().toString().toLower(), n[0]);

  // A new window starts unsorted.
  TwMODAL outra;
  EXPECT_EQ(TwMODAL::ColunaOrdem(), -1);
}

TEST_F(Modal, PerguntaAcimaDe200Estados)
{
  {
    // One hundred machines give exactly 200 states, the largest size that runs without a question.
    // The block destroys this window and network before the next ones are made.
    auto m = Maquinas::Muitas(100);
    TwMODAL j;
    Mostra(j);
    ASSERT_EQ(j.Estados().size(), 200u);
    Calcula(j);  // no question: the script fails on any box
    EXPECT_EQ(j.Modos().size(), 100u);
  }
  auto m = Maquinas::Muitas(101);
  TwMODAL j;
  Mostra(j);
  ASSERT_EQ(j.Estados().size(), 202u);
  roteiro().EsperaCaixa(Resposta::Sim, "tem 202 estados dinâmicos");
  Calcula(j);
  // The text is matched to its end, including the two blanks before the number.
  EXPECT_TRUE(roteiro().TextosCaixas().value(0).endsWith("menos de  2 minuto(s)."));
  ASSERT_EQ(j.Modos().size(), 101u);
  roteiro().EsperaCaixa(Resposta::Nao, "Deseja calcular TODOS");
  j.sbtCalcularTodos->click();
  // Answering no starts no run, and the 101 modes of the previous one stay in the records, the
  // list and the text export.
  EXPECT_FALSE(j.Calculando());
  EXPECT_EQ(j.Modos().size(), 101u);
  EXPECT_EQ(j.arvore->model()->rowCount(), 101);
  EXPECT_TRUE(j.sbtSalvarTexto->isEnabled());
}

namespace {

// Waits (serving the GUI) until the worker waits at its gate, or the run has ended.
bool AteAPausa(TwMODAL &j)
{
  // The events must be served while waiting, since the worker may be held up by a report to this
  // thread. With a sleep of 1 ms per round the wait gives up after a minute or more.
  for (int i = 0; i < 60000; ++i) {
    QPointer<TMODALThread> t = j.Calculo();
    if (!t || !j.Calculando())
      return false;
    if (t->EmPausa())
      return true;
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  return false;
}

// A run paused inside the participation stage (past at least one participation vector).
bool PausaNasParticipacoes(TwMODAL &j)
{
  j.sbtCalcularTodos->click();
  // The pause is asked for right after the start, so that the worker stops at an early check
  // instead of racing through the run.
  j.Calculo()->Pausa();
  if (!AteAPausa(j))
    return false;
  // The worker is let through and paused again until its counter reaches 3. It may pass more than
  // one check before the new pause takes effect, so the count can end above 3.
  while (j.Calculo()->Verificacoes() < 3) {
    const int antes = j.Calculo()->Verificacoes();
    j.Calculo()->Continua();
    while (j.Calculando() && j.Calculo()->Verificacoes() == antes)
      QCoreApplication::processEvents();
    j.Calculo()->Pausa();
    if (!AteAPausa(j))
      return false;
  }
  return true;
}

} // namespace

TEST_F(Modal, InterromperDuranteAsParticipacoes)
{
  auto m = Maquinas::Muitas(60);
  auto j = std::make_unique<TwMODAL>();
  Mostra(*j);
  ASSERT_TRUE(PausaNasParticipacoes(*j)) << "the run ended before it could be paused";
  QPointer<TMODALThread> t = j->Calculo();

  // No: the run goes on to its end and delivers; the paused time is left out.
  roteiro().EsperaCaixa(Resposta::Nao, "Calculando Autovalores e Fatores de Participação.\nDeseja interromper?");
  QThread::msleep(300);
  // Refusing the interruption must also refuse the close, so the window stays and the worker is
  // released from its gate.
  EXPECT_FALSE(j->close());
  EXPECT_TRUE(j->isVisible());
  ASSERT_TRUE(t->Espera(120000));
  EXPECT_GE(t->TempoPausado(), 300.0);
  // The clock readings and the paused time are in milliseconds and the result is in seconds: 1000
  // ms elapsed with 300 ms paused gives 0.7 s.
  EXPECT_DOUBLE_EQ(t->TempoCalculo(), (static_cast<double>(t->fim - t->inicio) - t->TempoPausado()) * 0.001);
  ASSERT_EQ(wPERF->NumeroLinhas(), 2);
  EXPECT_DOUBLE_EQ(wPERF->Linhas()[1].tempo, t->TempoCalculo());
  EXPECT_EQ(j->Modos().size(), 60u);
  EXPECT_EQ(j->arvore->model()->rowCount(), 60);

  // Yes: the window waits for the worker's next check, then closes; nothing is delivered.
  wPERF->Inicia("outro");
  ASSERT_TRUE(PausaNasParticipacoes(*j)) << "the run ended before it could be paused";
  t = j->Calculo();
  roteiro().EsperaCaixa(Resposta::Sim, "Deseja interromper?");
  EXPECT_TRUE(j->close());
  EXPECT_FALSE(j->isVisible());
  EXPECT_FALSE(j->Calculando());
  EXPECT_FALSE(t && t->Rodando());
  EXPECT_EQ(j->arvore->model()->rowCount(), 0);
  EXPECT_EQ(j->Map->NumSeries(), 0);
  // The title set before the run acts as a marker: a run that delivered its results would have
  // replaced it with "Análise Modal".
  EXPECT_EQ(wPERF->Titulo(), "outro");
  j.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(t.isNull());
}

TEST_F(Modal, DestruirDuranteOCalculoEsperaOTrabalhador)
{
  auto m = Maquinas::Muitas(60);
  QPointer<TMODALThread> t;
  {
    TwMODAL j;
    Mostra(j);
    // The window is destroyed while its worker waits at the gate, so the destructor has to release
    // the worker and wait for it. No answer is queued, because destruction must not ask anything.
    ASSERT_TRUE(PausaNasParticipacoes(j));
    t = j.Calculo();
  }
  // No event loop is running in the test, so the posted delete is served by hand before the
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(t.isNull());
}

namespace {

// The statements of a MATLAB export read back: the triplets of each matrix and the vector's
// elements.
struct Exportado
{
  std::map<std::string, std::vector<std::vector<double>>> matrizes;  // name: rows of (i, j, v)
  std::map<std::string, std::vector<complex>> vetores;
  std::map<std::string, std::string> esparsas;                       // name: its sparse() line
  std::vector<std::string> linhas;
};

Exportado Le(const QString &arquivo)
{
  Exportado e;
  QFile f(arquivo);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray dados = f.readAll();
  EXPECT_EQ(dados.count("\r\n"), dados.count('\n')) << "every line ends CR LF";
  // The carriage return is dropped from each line, and the text after the last line feed becomes
  // one more, empty, line.
  for (const QByteArray &l : dados.split('\n'))
    e.linhas.push_back(l.endsWith('\r') ? l.chopped(1).toStdString() : l.toStdString());
  std::string nome;
  for (const std::string &l : e.linhas) {
    if (l.size() > 8 && l.compare(l.size() - 8, 8, " = [ ...") == 0) {
      nome = l.substr(0, l.size() - 8);
      // Naming the key creates an empty entry, so a matrix written without elements can be told
      // from one that was not written.
      e.matrizes[nome];
      continue;
    }
    if (l == "];") {
      nome.clear();
      continue;
    }
    if (l.find(" = sparse(") != std::string::npos) {
      e.esparsas[l.substr(0, l.find(" = "))] = l;
      continue;
    }
    // The state structures contain parentheses and would otherwise be read below as complex
    // numbers.
    if (nome.empty() || nome == "SEE.Stt")
      continue;
    double re = 0, im = 0;
    if (l.find('(') != std::string::npos) {
      char sinal = 0;
      // The sign is read on its own, so "(-0.14- j*10.2" gives three items and the imaginary part
      // is negated afterwards. A real "(-3)" stops after two items, the second being the closing
      // parenthesis, and gets an imaginary part of zero.
      const int lidos = std::sscanf(l.c_str(), " (%lf%c j*%lf", &re, &sinal, &im);
      if (lidos == 3)
        im = sinal == '-' ? -im : im;
      e.vetores[nome].emplace_back(re, lidos == 3 ? im : 0.0);
      continue;
    }
    double i = 0, j = 0, v = 0;
    EXPECT_EQ(std::sscanf(l.c_str(), "%lf %lf %lf;", &i, &j, &v), 3) << l;
    e.matrizes[nome].push_back({i, j, v});
  }
  return e;
}

void ConfereMatriz(const Exportado &e, const std::string &nome, const rMatriz &m)
{
  SCOPED_TRACE(nome);
  ASSERT_TRUE(e.matrizes.count(nome));
  if (m.nula()) {
    EXPECT_TRUE(e.matrizes.at(nome).empty());
    EXPECT_FALSE(e.esparsas.count(nome));
    return;
  }
  rMatriz lida(m.nlin(), m.ncol());
  for (const auto &t : e.matrizes.at(nome))
    lida.elem(static_cast<unsigned>(t[0]), static_cast<unsigned>(t[1])) = t[2];
  // Comparing the number of stored elements catches a dropped or extra entry that the tolerance on
  // values would let through.
  ASSERT_EQ(lida.nelem(), m.nelem());
  rMatriz &mm = const_cast<rMatriz &>(m);
  for (unsigned i = 1; i <= m.nlin(); ++i)
    for (unsigned j = 1; j <= m.ncol(); ++j)
      EXPECT_NEAR(lida.valor(i, j), mm.valor(i, j), 1e-15 * std::max(1.0, std::fabs(mm.valor(i, j))))
          << i << ", " << j;
  // The sparse() line is expected only when there are triplets to index. A matrix with dimensions
  // but no elements gets none, just like a null one.
  if (m.nelem())
    EXPECT_EQ(e.esparsas.at(nome), nome + " = sparse(" + nome + "(:, 1), " + nome + "(:, 2), " + nome + "(:, 3), " +
                                       std::to_string(m.nlin()) + ", " + std::to_string(m.ncol()) + ");");
  else
    EXPECT_FALSE(e.esparsas.count(nome));
}

} // namespace

TEST_F(Modal, ExportaMatlabAntesEDepoisDoCalculo)
{
  Maquinas m({0.2, 0.3}, {0.5, 0.3}, {3.5, 5.0});
  // The apostrophe checks the quoting: inside a MATLAB text it has to be written twice, so the
  // name appears as 'M''1'.
  m.g[0]->setname("M'1");
  m.g[1]->setowner(m.r.see.addempresa(new EMPRESA(1, "Cia")));
  TwMODAL j;
  Mostra(j);
  const QString antes = Pasta() + "modal_antes.m", depois = Pasta() + "modal_depois.m";

  roteiro().EsperaArquivo(antes);
  roteiro().EsperaCaixa(Resposta::Ok, "Arquivo MATLAB gravado.");
  j.sbtSalvarMatlab->click();
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, "Arquivos MATLAB (*.m)|*.m");
  Exportado e = Le(antes);
  ConfereMatriz(e, "SEE.J", j.Jacobiano());
  ConfereMatriz(e, "SEE.A", j.MatrizEstados());
  ConfereMatriz(e, "SEE.P", rMatriz());
  // Before a run the eigenvalue statement is opened and closed with nothing inside. Le then makes
  // an empty matrix entry, while a vector entry appears only with a first element.
  EXPECT_TRUE(e.matrizes.count("SEE.Eig") && e.matrizes.at("SEE.Eig").empty());
  EXPECT_FALSE(e.vetores.count("SEE.Eig"));
  ASSERT_GE(e.linhas.size(), 10u);
  EXPECT_EQ(e.linhas[0], std::string(79, '%'));
  EXPECT_EQ(e.linhas[1], "%% Sistema: S");
  EXPECT_EQ(e.linhas[2].rfind("%% Lineariza\xe7\xe3o calculada em ", 0), 0u) << "Windows-1252";
  EXPECT_EQ(e.linhas[5], "SEE.Title = 'S';");
  // States: a name with an apostrophe doubled; a device without a company writes an empty text.
  int comAspas = 0, semEmpresa = 0, comEmpresa = 0;
  for (const std::string &l : e.linhas) {
    comAspas += l.find("'Dev', 'M''1'") != std::string::npos;
    semEmpresa += l.rfind("struct(", 0) == 0 && l.find("'Emp', '');") != std::string::npos;
    comEmpresa += l.find("'Emp', 'Cia');") != std::string::npos;
  }
  // Each machine has two states, hence two structures each. Machine 0 accounts for both the
  // doubled apostrophe and the empty company, and machine 1 for "Cia".
  EXPECT_EQ(comAspas, 2);
  EXPECT_EQ(semEmpresa, 2);
  EXPECT_EQ(comEmpresa, 2);

  Calcula(j);
  roteiro().EsperaArquivo(depois);
  roteiro().EsperaCaixa(Resposta::Ok, "Arquivo MATLAB gravado.");
  j.sbtSalvarMatlab->click();
  e = Le(depois);
  ConfereMatriz(e, "SEE.J", j.Jacobiano());
  ConfereMatriz(e, "SEE.A", j.MatrizEstados());
  ConfereMatriz(e, "SEE.P", j.Participacoes());
  LINEARZ *lz = j.Analise();
  ConfereMatriz(e, "SEE.Jxx", lz->jacobxx());
  ConfereMatriz(e, "SEE.Jyy", lz->jacobyy());
  const std::vector<complex> &eig = e.vetores["SEE.Eig"];
  ASSERT_EQ(eig.size(), j.Valores().N());
  for (unsigned i = 1; i <= j.Valores().N(); ++i) {
    // The tolerance follows the modulus of the eigenvalue, so a real part that is tiny beside its
    // imaginary part is not held to its own size.
    EXPECT_NEAR(eig[i - 1].real(), j.Valores().valor(i).real(), 1e-14 * std::abs(j.Valores().valor(i)));
    EXPECT_NEAR(eig[i - 1].imag(), j.Valores().valor(i).imag(), 1e-14 * std::abs(j.Valores().valor(i)));
  }
}

TEST_F(Modal, MatlabQueNaoPodeSerCriadoMostraOMotivo)
{
  Maquinas m({0.2}, {0.5}, {H});
  TwMODAL j;
  Mostra(j);
  // The folder does not exist, so the file cannot be created, and the box must name the path.
  roteiro().EsperaArquivo(Pasta() + "nao/existe/x.m");
  roteiro().EsperaCaixa(Resposta::Ok, "nao/existe/x.m");
  j.sbtSalvarMatlab->click();
  EXPECT_FALSE(roteiro().TextosCaixas().join("\n").contains("Arquivo MATLAB gravado."));
  // A cancelled file dialog ends the export quietly, so no box is queued for the second click.
  roteiro().EsperaArquivoCancelado();
  j.sbtSalvarMatlab->click();
}

TEST_F(Modal, RelatorioTexto)
{
  Maquinas m({0.2}, {0.5}, {H});
  TwMODAL j;
  Mostra(j);
  Calcula(j);
  const QString arquivo = Pasta() + "modal.txt";
  roteiro().EsperaArquivo(arquivo);
  roteiro().EsperaCaixa(Resposta::Ok, "Relatório texto gravado.");
  j.sbtSalvarTexto->click();
  EXPECT_EQ(roteiro().Pedidos()[0].arquivo.filtro, "Arquivos Texto (*.txt)|*.txt");
  QFile f(arquivo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString estado = j.Nomes(j.Modos()[0]->fatores[0].posicao).estado.leftJustified(6);
  const QByteArray dispositivo = QByteArray(m.g[0]->name()).leftJustified(24);
  // The whole file is compared, so widths, blanks and line ends all count. The mode takes a single
  // line with its leading state only, and a device without a company reads "Sem Empresa" here,
  // unlike the empty text of the MATLAB export.
  const QByteArray esperado = QByteArray(140, '=') + "\r\n" +
                              "Modo    Real   Imag    Freq. Amort. Part. Estado Modelo                   "
                              "Dispositivo              Subestacao      Empresa                  \r\n" +
                              QByteArray(140, '=') + "\r\n" + "   1    -0.14  10.20  1.62Hz   1.4% 50.0% " +
                              estado.toLatin1() + " " + QByteArray("GERADOR#classico").leftJustified(24) + " " +
                              dispositivo + " " + QByteArray("SE").leftJustified(15) + " " +
                              QByteArray("Sem Empresa").leftJustified(25) + "\r\n";
  EXPECT_EQ(f.readAll(), esperado);

  roteiro().EsperaArquivo(Pasta() + "nao/existe/x.txt");
  roteiro().EsperaCaixa(Resposta::Ok, "nao/existe/x.txt");
  j.sbtSalvarTexto->click();
  // The boxes of the whole test add up: one for the report that was written and one for the
  // failure.
  EXPECT_EQ(roteiro().TextosCaixas().size(), 2) << "an error box only";
}

TEST_F(Modal, RelatorioTextoSegueAOrdemDaLista)
{
  Maquinas m({0.2, 0.3, 0.25}, {0.5, 0.3, 0.7}, {3.5, 5.0, 2.0});
  TwMODAL j;
  Mostra(j);
  Calcula(j);
  std::vector<QByteArray> antes = j.LinhasTexto();
  // The first call puts the largest real part on top and the second reverses it, leaving the modes
  // in ascending order.
  j.OrdenaColuna(1);
  j.OrdenaColuna(1);
  std::vector<QByteArray> depois = j.LinhasTexto();
  ASSERT_EQ(antes.size(), 6u);
  EXPECT_NE(antes, depois);
  // The first three lines are the heading between its two rules and stay in place. Sorting only
  // the mode lines shows that the order changed but no line's text did.
  std::sort(antes.begin() + 3, antes.end());
  std::sort(depois.begin() + 3, depois.end());
  EXPECT_EQ(antes, depois);
}

TEST_F(Modal, FotosDasPaginas)
{
  Maquinas m({0.2, 0.3, 0.25, 0.4}, {0.5, 0.3, 0.7, 0.2}, {3.5, 5.0, 2.0, 8.0});
  m.g[1]->setowner(m.r.see.addempresa(new EMPRESA(1, "Companhia Estadual")));
  TwMODAL j;
  Mostra(j);
  Calcula(j);
  j.arvore->expand(j.arvore->model()->index(0, 0));
  SalvaFoto(&j, "modal_lista");
  j.PageControl->setCurrentWidget(j.MapVal);
  // The map page has just come to the front and needs time to be laid out and painted before its
  // pixel positions are read.
  QTest::qWait(100);
  // The points lie inside the plot, at least 20 pixels in from its edges.
  const QRectF plot = j.Map->RetanguloPlot();
  // The smallest real part belongs 20 pixels in from the left edge and the largest 20 pixels in
  // from the right, give or take one pixel for rounding.
  for (double re : {j.MinReal(), j.MaxReal()})
    EXPECT_NEAR(j.Map->PixelDoValor(Eixo::Inferior, re), re == j.MinReal() ? plot.left() + 20 : plot.right() - 20, 1);
  SalvaFoto(&j, "modal_mapa");
}
