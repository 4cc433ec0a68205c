// The short-circuit window on a small case built through the engine: its records against the
// engine and the textbook faults, the fault types a network allows, the stop question during a
// run, the formats and colours of the views, sorting, the neighbourhood and its restored states,
// the settings dialog and what the settings keep.
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_config.h"
#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/GrupoRadio.h"
#include "Nucleo/Uperf.h"
#include "curto.h"
#include "roteiro.h"

#include "apps/shortckt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using namespace curto_teste;

namespace {

constexpr int PU = 1000;

class Curto : public testing::Test
{
protected:
  void SetUp() override
  {
    Configuracao().clear();
    wPERF = new TwPERF;
    curto::TensaoPu = curto::CorrentePu = curto::PotenciaPu = true;
  }
  void TearDown() override
  {
    delete wPERF;
    wPERF = nullptr;
  }
};

std::unique_ptr<TwSHORTCKT> Abre()
{
  auto j = std::make_unique<TwSHORTCKT>();
  j->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(j.get()));
  return j;
}

// Runs the chosen faults and waits for the end.
void Executa(TwSHORTCKT &j)
{
  ASSERT_TRUE(j.btnExec->isEnabled());
  j.btnExec->click();
  QPointer<TSHORTCKTThread> t = j.Calculo();
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->Espera(60000));
  ASSERT_FALSE(j.Rodando());
}

void Igual(const Componentes &mod, const Componentes &ang, int k, complex v, const char *o)
{
  EXPECT_EQ(mod[size_t(k)], std::abs(v)) << o << k;
  EXPECT_EQ(ang[size_t(k)], curto::Angulo(v)) << o << k;
}

} // namespace

// Every record holds what the engine gives for its bus and fault, bit for bit, and the currents
// are the textbook ones from the sequence impedances, with and without fault impedance.
TEST_F(Curto, RegistrosIguaisAoMotorEFaltasClassicas)
{
  CasoCurto caso;
  auto j = Abre();
  ASSERT_NE(j->Aplicativo(), nullptr);
  EXPECT_EQ(j->stbPainel[0]->text(), "4 barra(s)");
  EXPECT_EQ(j->lblSelBus->text(), "4 selecionada(s)");
  const complex zf(0.01, 0.03);
  for (bool comZ : {false, true})
    for (int tipo : {curto::ABCT, curto::AT, curto::AB, curto::BC}) {
      SCOPED_TRACE(testing::Message() << "tipo " << tipo << " Zf " << comZ);
      j->chkImpedanciaDefeito->setChecked(comZ);
      j->edtImpedanciaReal->setText("0.01");
      j->edtImpedanciaImag->setText("0.03");
      j->radDefeito[size_t(tipo)]->click();
      EXPECT_EQ(curto::TipoDefeito, tipo);
      Executa(*j);
      EXPECT_FALSE(j->btnExec->isEnabled()) << "Executar waits for an option change";
      ASSERT_EQ(j->Faltas().size(), 4u);
      EXPECT_EQ(j->ArvoreFaltas->model()->rowCount(), 4);
      std::vector<int> numeros;
      for (const STFault &r : j->Faltas())
        numeros.push_back(r.Numero);
      EXPECT_EQ(numeros, (std::vector<int>{1, 2, 3, 4})) << "sorted by bus number";
      const curto::Impedancias z = curto::ImpedanciasDefeito(tipo, comZ ? zf : 0.0);
      SHORTCKT *app = j->Aplicativo();
      for (const STFault &r : j->Faltas()) {
        BARRA *b = j->Selecionadas()[size_t(r.Indice)];
        EXPECT_EQ(r.Numero, b->num());
        ASSERT_EQ(app->aplica(b, z.terra, z.fase[0], z.fase[1], z.fase[2], 0), 1);
        for (int k = 1; k <= 3; ++k) {
          Igual(r.IFalta, r.AngIFalta, k - 1, app->corrente(k, PU), "I");
          Igual(r.VFalta, r.AngVFalta, k - 1, app->tensao(k, PU), "V");
        }
        Igual(r.IFalta, r.AngIFalta, 3, app->corrente1(PU), "I");
        Igual(r.IFalta, r.AngIFalta, 5, app->corrente0(PU), "I");
        Igual(r.VFalta, r.AngVFalta, 4, app->tensao2(PU), "V");
        Igual(r.VPre, r.AngVPre, 3, b->state()->tensaopos(PU), "Vpre");
        const complex V = b->state()->tensaopos(PU), Z1 = app->impedancia1(b), Z2 = app->impedancia2(b),
                      Z0 = app->impedancia0(b), Zf = comZ ? zf : 0.0;
        double esperado = 0.0;
        switch (tipo) {
        case curto::ABCT: esperado = std::abs(V / (Z1 + Zf)); break;
        case curto::AT: esperado = std::abs(3.0 * V / (Z1 + Z2 + Z0 + 3.0 * Zf)); break;
        default: esperado = std::sqrt(3.0) * std::abs(V) / std::abs(Z1 + Z2 + Zf); break;
        }
        const int fase = tipo == curto::ABCT ? 3 : tipo == curto::BC ? 1 : 0;
        EXPECT_NEAR(r.IFalta[size_t(fase)], esperado, 1e-6 * esperado);
        EXPECT_EQ(r.ICurto, tipo == curto::ABCT ? r.IFalta[3] : tipo == curto::AT ? r.IFalta[0] : 0.0);
        EXPECT_DOUBLE_EQ(r.Vnom, 138.0);
      }
      const QAbstractItemModel *m = j->ArvoreFaltas->model();
      EXPECT_EQ(m->index(0, 10, {}).data().toString().isEmpty(), tipo >= curto::ABT);
      EXPECT_EQ(m->rowCount(m->index(0, 0, {})), 6);
      EXPECT_EQ(m->index(5, 1, m->index(0, 0, {})).data().toString(), "Seq. 0");
      EXPECT_TRUE(m->index(0, 10, m->index(0, 0, {})).data().toString().isEmpty());
    }
  // Identity and company texts: F's section has the company; B's substation has one, its section not.
  const STFault &f = j->Faltas()[0], &b = j->Faltas()[2];
  EXPECT_EQ(f.Nome, "F");
  EXPECT_EQ(f.Subestacao, "SF");
  EXPECT_EQ(f.Area, "Norte");
  EXPECT_EQ(f.Empresa, "CIA");
  EXPECT_EQ(b.Empresa, "");
  EXPECT_EQ(wPERF->Titulo(), "Curto-Circuito");
  EXPECT_EQ(wPERF->NumeroLinhas(), 8);
  EXPECT_TRUE(j->stbPainel[3]->text().startsWith(QStringLiteral("Tempo de cálculo = ")));
}

// A network with a bus in a sequence model takes only the balanced fault; a new window starts with
// ABC-T whatever an earlier one left.
TEST_F(Curto, TiposDeDefeitoPorModeloDeFases)
{
  for (int modelo : {MOD_PHASES, MOD_SEQPOS}) {
    CasoCurto caso(modelo);
    auto j = Abre();
    EXPECT_EQ(curto::TipoDefeito, curto::ABCT);
    EXPECT_TRUE(j->radDefeito[curto::ABCT]->isChecked());
    for (int k = 1; k < curto::NumeroDefeitos; ++k)
      EXPECT_EQ(j->radDefeito[size_t(k)]->isEnabled(), modelo == MOD_PHASES) << k;
    if (modelo == MOD_PHASES) {
      j->radDefeito[curto::BC]->click();
      EXPECT_EQ(curto::TipoDefeito, curto::BC);
      continue;
    }
    Executa(*j);
    ASSERT_EQ(j->Faltas().size(), 4u);
    EXPECT_EQ(j->Faltas()[0].Modelo, MOD_SEQPOS);
    EXPECT_EQ(j->ArvoreFaltas->model()->rowCount(j->ArvoreFaltas->model()->index(0, 0, {})), 0);
    EXPECT_GT(j->Faltas()[0].ICurto, 0.0);
  }
}

// The stop question while a run goes on: Yes ends the run after the faults done, its end handler
// shows them with the timings, and then the asking action goes on; No lets the run finish with the
// options it started with.
TEST_F(Curto, PerguntaDeInterrupcaoDuranteORun)
{
  for (int resposta : {Resposta::Sim, Resposta::Nao}) {
    SCOPED_TRACE(resposta);
    CasoCurto caso;
    auto j = Abre();
    wPERF->Inicia("");
    j->btnExec->click();
    QPointer<TSHORTCKTThread> t = j->Calculo();
    ASSERT_TRUE(t);
    size_t noFim = 0;
    QString tempo;
    QObject::connect(t, &TrabalhadorBase::terminou, j.get(), [&] {
      noFim = j->Faltas().size();
      tempo = j->stbPainel[3]->text();
    });
    // Once the second bus is recorded the worker waits at its next check; the option change asks.
    QObject::connect(j->BarraProgresso, &QProgressBar::valueChanged, j.get(), [&](int v) {
      if (v != 1)
        return;
      t->Pausa();
      QTimer::singleShot(0, j.get(), [&] { j->radDefeito[curto::AT]->click(); });
    });
    roteiro().EsperaCaixa(resposta, "Deseja interromper?");
    // The worker frees itself once its end handler ran.
    QTRY_VERIFY_WITH_TIMEOUT(!t, 60000);
    EXPECT_TRUE(roteiro().Vazio());
    EXPECT_FALSE(j->Rodando());
    if (resposta == Resposta::Sim) {
      EXPECT_EQ(noFim, 2u);
      EXPECT_EQ(curto::TipoDefeito, curto::AT) << "the action went on";
      EXPECT_TRUE(j->Faltas().empty()) << "and cleared the records";
      EXPECT_TRUE(j->btnExec->isEnabled());
    } else {
      EXPECT_EQ(noFim, 4u);
      EXPECT_EQ(curto::TipoDefeito, curto::ABCT);
      EXPECT_EQ(j->Faltas().size(), 4u);
      EXPECT_FALSE(j->btnExec->isEnabled());
    }
    EXPECT_TRUE(tempo.startsWith(QStringLiteral("Tempo de cálculo")));
    EXPECT_EQ(wPERF->NumeroLinhas(), 8);
  }
}

// A bus the picker offers but the analysis does not hold gets no record, and the end names it.
TEST_F(Curto, BarraRecusadaNomeadaNoFim)
{
  CasoCurto caso;
  auto j = Abre();
  j->radSelBus->click();
  ASSERT_TRUE(j->btnSelBus->isEnabled());
  NoProximoModal([](QWidget *w) {
    auto *sel = qobject_cast<TwSELECTOR *>(w);
    ASSERT_NE(sel, nullptr);
    const QAbstractItemModel *m = sel->ttvSEE->model();
    const QModelIndexList d = m->match(m->index(0, 0, {}), Qt::DisplayRole, "D [5]", 1,
                                       Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(d.size(), 1);
    sel->ttvSEE->model()->setData(d[0], Qt::Checked, Qt::CheckStateRole);
    sel->btnOK->click();
  });
  j->btnSelBus->click();
  ASSERT_EQ(j->Selecionadas().size(), 5u);
  roteiro().EsperaCaixa(Resposta::Ok, "D [5]");
  Executa(*j);
  EXPECT_EQ(j->Faltas().size(), 4u);
  ASSERT_EQ(j->Recusadas().size(), 1u);
  EXPECT_EQ(j->Recusadas()[0], caso.barra["D"]);
}

// Angles, units and formats of the views, and the colours of voltages outside the limits.
TEST_F(Curto, UnidadesAngulosECores)
{
  using namespace curto;
  const struct
  {
    complex v;
    double angulo, oposto;
  } angulos[] = {{std::polar(1.0, M_PI / 6), 30.0, -150.0},
                 {std::polar(1.0, -M_PI / 6), -30.0, 150.0},
                 {1.0, 0.0, 180.0},
                 {0.0, 0.0, 0.0},
                 {std::polar(0.00005, 1.0), 0.0, 0.0}};
  for (const auto &a : angulos) {
    EXPECT_NEAR(Angulo(a.v), a.angulo, 1e-12) << a.v;
    EXPECT_NEAR(AnguloOposto(a.v), a.oposto, 1e-12) << a.v;
  }
  const struct
  {
    bool pu;
    QString tensaoFase, tensaoSeq, corrente, potencia;
  } formatos[] = {{true, "1.000", "1.000", "1.000", "10.000"}, {false, "79.674", "138.000", "418", "1000.0"}};
  for (const auto &f : formatos) {
    TensaoPu = CorrentePu = PotenciaPu = f.pu;
    EXPECT_EQ(FormataTensao(1.0, 138.0, true), f.tensaoFase);
    EXPECT_EQ(FormataTensao(1.0, 138.0, false), f.tensaoSeq);
    EXPECT_EQ(FormataCorrente(1.0, 138.0), f.corrente);
    EXPECT_EQ(FormataPotencia(10.0), f.potencia);
    EXPECT_EQ(FormataAngulo(-85.3149), "-85.31");
    EXPECT_EQ(UnidadeTensao(), f.pu ? "pu" : "kV");
  }
  TensaoPu = CorrentePu = PotenciaPu = true;

  TwSHORTCKT j;
  const struct
  {
    double v;
    QColor cor;
  } limites[] = {{0.79, Qt::blue}, {0.8, QColor()}, {1.2, QColor()}, {1.21, Qt::red}};
  TipoDefeito = ABCT;
  for (const auto &l : limites) {
    Componentes v;
    v.fill(l.v);
    EXPECT_EQ(j.CorTensao(v, v, -1, 4), l.cor) << l.v;
    EXPECT_EQ(j.CorTensao(v, v, 0, 6), l.cor) << l.v;
    EXPECT_EQ(j.CorTensao(v, v, 4, 4), QColor()) << "Seq. - is never coloured";
    EXPECT_EQ(j.CorTensao(v, v, -1, 5), QColor());
  }
  j.SinalizaLimites = false;
  Componentes baixa;
  baixa.fill(0.5);
  EXPECT_EQ(j.CorTensao(baixa, baixa, -1, 4), QColor());
}

// Header clicks: a new column sorts ascending, a second click descending; the first click on
// "Barra" (the window's starting column) sorts descending. A unit switch changes captions and cells.
TEST_F(Curto, OrdenacaoEUnidadesDaArvoreDeFaltas)
{
  CasoCurto caso;
  auto j = Abre();
  Executa(*j);
  auto numeros = [&] {
    std::vector<int> n;
    for (const STFault &r : j->Faltas())
      n.push_back(r.Numero);
    return n;
  };
  QHeaderView *h = j->ArvoreFaltas->header();
  emit h->sectionClicked(1);
  EXPECT_EQ(numeros(), (std::vector<int>{4, 3, 2, 1}));
  emit h->sectionClicked(8);
  for (size_t i = 1; i < j->Faltas().size(); ++i)
    EXPECT_LE(j->Faltas()[i - 1].IFalta[3], j->Faltas()[i].IFalta[3]);
  EXPECT_EQ(j->ArvoreFaltas->model()->index(0, 8, {}).data(Qt::BackgroundRole).value<QColor>(),
            QColor(246, 246, 246));
  emit h->sectionClicked(8);
  for (size_t i = 1; i < j->Faltas().size(); ++i)
    EXPECT_GE(j->Faltas()[i - 1].IFalta[3], j->Faltas()[i].IFalta[3]);

  QAbstractItemModel *m = j->ArvoreFaltas->model();
  EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Tensão Pré-Falta (pu)"));
  j->ppmUnidadesPopup();
  j->mnuRelatVkV->trigger();
  j->mnuRelatIA->trigger();
  EXPECT_FALSE(curto::TensaoPu);
  EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Tensão Pré-Falta (kV)"));
  EXPECT_EQ(m->headerData(8, Qt::Horizontal).toString(), "Corrente de Falta (A)");
  const STFault &r = j->Faltas()[0];
  EXPECT_EQ(m->index(0, 4, {}).data().toString(), curto::FormataTensao(r.VPre[3], 138.0, false));
  EXPECT_EQ(m->index(0, 8, {}).data().toString(), curto::FormataCorrente(r.IFalta[3], 138.0));
  j->ppmUnidadesPopup();
  EXPECT_TRUE(j->mnuRelatVkV->isChecked());
  EXPECT_EQ(j->mnuShowContrib->title(), QStringLiteral("Tensões / Correntes [2 níveis]"));
}

// The walk is level by level: F, A, B, C with F-A, F-B, A-B, B-C at two levels holds C.
TEST_F(Curto, VizinhancaPorNiveis)
{
  CasoCurto caso;
  BARRA *F = caso.barra["F"], *A = caso.barra["A"], *B = caso.barra["B"], *C = caso.barra["C"];
  const struct
  {
    int niveis;
    std::vector<BARRA *> lista;
  } casos[] = {{0, {F}}, {1, {F, A, B}}, {2, {F, A, B, C}}, {INT_MAX, {F, A, B, C}}};
  for (const auto &c : casos) {
    std::vector<BARRA *> lista{F};
    curto::BuscaVizinhas(F, lista, c.niveis);
    EXPECT_EQ(lista, c.lista) << c.niveis;
  }
}

// Focusing a fault row lists its neighbourhood with the fault state of every bus and device, and
// leaves the network's states as they were; the level items change the count by their rules.
TEST_F(Curto, VizinhancaDaFaltaEEstadosRestaurados)
{
  CasoCurto caso;
  auto j = Abre();
  Executa(*j);
  SHORTCKT *app = j->Aplicativo();
  std::vector<complex> antes;
  auto estados = [&] {
    std::vector<complex> v;
    for (int i = 1; i <= app->maxbarra(); ++i)
      for (int k = 1; k <= 3; ++k)
        v.push_back(app->barra(i)->state()->tensao(k));
    for (int k = 1; k <= 3; ++k)
      v.push_back(caso.g->state()->corrente(k) + caso.lt["F-A"]->state()->corrente(1, k));
    return v;
  };
  antes = estados();
  QAbstractItemModel *m = j->ArvoreFaltas->model();
  // Row 0 is F; focusing its component row rebuilds the same neighbourhood.
  j->ArvoreFaltas->setCurrentIndex(m->index(2, 0, m->index(0, 0, {})));
  QTRY_COMPARE(j->Tensoes().size(), size_t(4));
  EXPECT_EQ(estados(), antes);
  std::vector<QString> nomes;
  for (const STVolt &v : j->Tensoes()) {
    nomes.push_back(v.Nome);
    EXPECT_EQ(v.Faltosa, v.Nome == "F");
  }
  EXPECT_EQ(nomes, (std::vector<QString>{"F", "A", "B", "C"}));
  QAbstractItemModel *mt = j->ArvoreTensoes->model();
  EXPECT_FALSE(mt->index(0, 0, {}).data(Qt::DecorationRole).isNull());
  const STVolt &vf = j->Tensoes()[0];
  const STFault &f = j->Faltas()[0];
  EXPECT_EQ(vf.VFalta[3], f.VFalta[3]);
  ASSERT_EQ(app->aplica(caso.barra["F"], 0.0, 0.0, 0.0, 0.0, 0), 1);
  EXPECT_EQ(vf.R1, app->impedancia1().real());
  EXPECT_EQ(vf.X0, app->impedancia0().imag());

  // Devices: G at F, loads at A, B, C; lines at their terminal-1 ends.
  std::vector<QString> circuitos;
  for (const STCircuit &c : j->Circuitos())
    circuitos.push_back(c.Nome);
  std::sort(circuitos.begin(), circuitos.end());
  EXPECT_EQ(circuitos, (std::vector<QString>{"A-B", "B-C", "CA", "CB", "CC", "F-A", "F-B", "G"}));
  QAbstractItemModel *mc = j->ArvoreCircuitos->model();
  for (int r = 0; r < mc->rowCount(); ++r) {
    const STCircuit &c = j->Circuitos()[size_t(r)];
    if (c.Serie)
      continue;
    EXPECT_EQ(c.Numero01, 0);
    EXPECT_EQ(c.Vnom01, c.Vnom02);
    for (int col : {2, 3, 7, 8})
      EXPECT_TRUE(mc->index(r, col, {}).data().toString().isEmpty()) << c.Nome.toStdString() << col;
  }
  const STCircuit *g = nullptr;
  for (const STCircuit &c : j->Circuitos())
    if (c.Nome == "G")
      g = &c;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Tipo, 6);
  EXPECT_EQ(g->Empresa, " ");

  const struct
  {
    int antes, tag, depois;
  } niveis[] = {{0, 6, 1}, {0, 7, 5}, {2, 7, 7}, {2, 5, 1}, {3, 4, 1}, {4, 8, 0}, {5, 3, 3}, {0, 1, 1}};
  for (const auto &n : niveis) {
    j->NiveisVizinhanca = n.antes;
    j->mnuShowLevelClick(n.tag);
    EXPECT_EQ(j->NiveisVizinhanca, n.depois) << n.antes << " " << n.tag;
  }
  // One level around F: F, A, B.
  EXPECT_EQ(j->Tensoes().size(), 3u);
  EXPECT_EQ(estados(), antes);
}

// The rebuild writes back only the listed buses, their devices and the buses those read: every
// record is bit for bit what the engine's write-back of the whole network gives, also at one level
// (where B-C leaves the listing for C, which B-C still reads), and every state is as before.
TEST_F(Curto, VizinhancaIgualAEscritaDaRedeInteira)
{
  CasoCurto caso;
  auto j = Abre();
  j->radDefeito[size_t(curto::AT)]->click();
  Executa(*j);
  SHORTCKT *app = j->Aplicativo();
  std::map<QString, DEVICE *> devices;
  for (int i = 1; i <= app->maxbarra(); ++i) {
    BARRA *b = app->barra(i);
    for (int k = 1; k <= b->maxshunt(); ++k)
      devices[QString(b->shunt(k)->name())] = b->shunt(k);
    for (int k = 1; k <= b->maxserie(); ++k)
      devices[QString(b->serie(k)->name())] = b->serie(k);
  }
  // Every bus voltage and device current of the network.
  auto estados = [&] {
    std::vector<complex> v;
    for (int i = 1; i <= app->maxbarra(); ++i) {
      BARRA *b = app->barra(i);
      for (int k = 1; k <= 3; ++k)
        v.push_back(b->state()->tensao(k));
    }
    for (auto &[nome, d] : devices)
      for (int k = 1; k <= 3; ++k)
        if (auto *s = dynamic_cast<SERIE *>(d))
          v.insert(v.end(), {s->state()->corrente(1, k), s->state()->corrente(2, k)});
        else
          v.push_back(static_cast<SHUNT *>(d)->state()->corrente(k));
    return v;
  };
  auto seis = [](auto f) {
    std::array<complex, 6> r;
    for (int k = 0; k < 6; ++k)
      r[size_t(k)] = f(k);
    return r;
  };
  auto confere = [](const Componentes &mod, const Componentes &ang, const std::array<complex, 6> &v, bool oposto) {
    for (size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(mod[k], std::abs(v[k])) << k;
      EXPECT_EQ(ang[k], oposto ? curto::AnguloOposto(v[k]) : curto::Angulo(v[k])) << k;
    }
  };
  const std::vector<complex> antes = estados();
  QAbstractItemModel *m = j->ArvoreFaltas->model();
  const curto::Impedancias z = j->ImpedanciasRun();
  for (int linha = 0; linha < m->rowCount(); ++linha)
    for (int niveis : {1, 2}) {
      const STFault &falta = j->Faltas()[size_t(linha)];
      SCOPED_TRACE(testing::Message() << "falta " << falta.Nome.toStdString() << ", " << niveis << " nivel(is)");
      j->NiveisVizinhanca = niveis;
      j->ArvoreFaltasFocusChanged(m->index(linha, 0, {}));
      ASSERT_FALSE(j->Tensoes().empty());
      EXPECT_EQ(estados(), antes);

      app->salvaestado();
      ASSERT_EQ(app->aplica(j->Selecionadas()[size_t(falta.Indice)], z.terra, z.fase[0], z.fase[1], z.fase[2], 1), 1);
      for (const STVolt &v : j->Tensoes()) {
        const STATEbar *st = caso.barra[v.Nome.toStdString()]->state();
        const std::array<complex, 6> t = {st->tensaoA(PU),   st->tensaoB(PU),   st->tensaoC(PU),
                                          st->tensaopos(PU), st->tensaoneg(PU), st->tensaozer(PU)};
        confere(v.VFalta, v.AngVFalta, t, false);
      }
      for (const STCircuit &c : j->Circuitos()) {
        SCOPED_TRACE(c.Nome.toStdString());
        DEVICE *d = devices[c.Nome];
        ASSERT_NE(d, nullptr);
        if (auto *s = dynamic_cast<SERIE *>(d)) {
          const STATEser *st = s->state();
          for (int t : {1, 2})
            confere(t == 1 ? c.I01 : c.I02, t == 1 ? c.AngI01 : c.AngI02, seis([&](int k) {
                      const complex i[6] = {st->correnteA(t, PU),   st->correnteB(t, PU),   st->correnteC(t, PU),
                                            st->correntepos(t, PU), st->correnteneg(t, PU), st->correntezer(t, PU)};
                      return i[k];
                    }),
                    t == 2);
        } else {
          const STATEsht *st = static_cast<SHUNT *>(d)->state();
          confere(c.I02, c.AngI02, seis([&](int k) {
                    const complex i[6] = {st->correnteA(PU),   st->correnteB(PU),   st->correnteC(PU),
                                          st->correntepos(PU), st->correnteneg(PU), st->correntezer(PU)};
                    return i[k];
                  }),
                  true);
        }
      }
      app->restauraestado();
    }
  // One level around F lists F, A, B and the line B-C, whose far end C is not listed.
  j->NiveisVizinhanca = 1;
  j->ArvoreFaltasFocusChanged(m->index(0, 0, {}));
  EXPECT_EQ(j->Tensoes().size(), 3u);
  EXPECT_TRUE(std::any_of(j->Circuitos().begin(), j->Circuitos().end(), [](const STCircuit &c) { return c.Nome == "B-C"; }));
}

// The settings dialog: its defaults, the limits as percentages, the level buttons, Cancel, and what
// the next window reads back from "ShortCircuit".
TEST_F(Curto, ConfiguracoesDoRelatorio)
{
  {
    TwSHORTCKT j;
    NoProximoModal([](QWidget *w) {
      auto *d = qobject_cast<TwSHORTCKT_CONFIG *>(w);
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(d->edtTensaoLimSup->text(), "20");
      EXPECT_EQ(d->edtTensaoLimInf->text(), "20");
      EXPECT_EQ(d->edtLevels->text(), "2");
      EXPECT_EQ(d->rdgUnidV->ItemIndex(), 0);
      EXPECT_TRUE(d->chkTensoesLimites->isChecked());
      EXPECT_TRUE(d->grpTensoesLimites->isEnabled());
      d->rdgUnidV->SetItemIndex(1);
      d->btnCancelar->click();
    });
    j.btnRelatCOnfig->click();
    EXPECT_TRUE(curto::TensaoPu);
    EXPECT_EQ(j.Vmax, 1.2);

    NoProximoModal([](QWidget *w) {
      auto *d = qobject_cast<TwSHORTCKT_CONFIG *>(w);
      ASSERT_NE(d, nullptr);
      SalvaFoto(d, "curto_configuracoes");
      d->edtTensaoLimSup->setText("10");
      d->edtTensaoLimInf->setText("15");
      for (int i = 0; i < 4; ++i)
        d->spbLevelsDown->click();
      EXPECT_EQ(d->edtLevels->text(), "0");
      d->spbLevelsUp->click();
      d->rdgUnidI->SetItemIndex(1);
      d->chkTensoesLimites->click();
      EXPECT_FALSE(d->grpTensoesLimites->isEnabled());
      d->btnOk->click();
    });
    j.btnRelatCOnfig->click();
    EXPECT_DOUBLE_EQ(j.Vmax, 1.1);
    EXPECT_DOUBLE_EQ(j.Vmin, 0.85);
    EXPECT_EQ(j.NiveisVizinhanca, 1);
    EXPECT_FALSE(curto::CorrentePu);
    EXPECT_FALSE(j.SinalizaLimites);
    EXPECT_EQ(j.ArvoreFaltas->model()->headerData(8, Qt::Horizontal).toString(), "Corrente de Falta (A)");
  }
  QSettings &c = Configuracao();
  EXPECT_DOUBLE_EQ(c.value("ShortCircuit/Vhigh").toDouble(), 1.1);
  EXPECT_EQ(c.value("ShortCircuit/numViz").toInt(), 1);
  EXPECT_FALSE(c.value("ShortCircuit/Ipu").toBool());
  curto::CorrentePu = true;
  TwSHORTCKT outra;
  EXPECT_DOUBLE_EQ(outra.Vmin, 0.85);
  EXPECT_FALSE(outra.SinalizaLimites);
  EXPECT_FALSE(curto::CorrentePu);
}

// Pictures of the window after a run, on each result page.
TEST_F(Curto, Fotos)
{
  CasoCurto caso;
  auto j = Abre();
  j->radDefeito[curto::AT]->click();
  Executa(*j);
  QAbstractItemModel *m = j->ArvoreFaltas->model();
  j->ArvoreFaltas->setCurrentIndex(m->index(0, 0, {}));
  j->ArvoreFaltas->expand(m->index(0, 0, {}));
  QTRY_COMPARE(j->Tensoes().size(), size_t(4));
  j->pgIndividual->setCurrentWidget(j->tabIndivVolt);
  SalvaFoto(j.get(), "curto_tensoes");
  j->pgIndividual->setCurrentWidget(j->tabIndivCircuit);
  SalvaFoto(j.get(), "curto_circuitos");
}
