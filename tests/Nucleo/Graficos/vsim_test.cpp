// The graph recorder windows: the meter and shaft-torsion trees, series of recorded samples with
// their kinds, factors, signs, references and angle unwrapping, axis fitting, layouts, settings,
// the reference picker, and a window over the samples of a real fast run.
#include "registro.h"

// Tests the recorder windows for meters and for shaft torsion, together with the dialog that picks
// a reference series. Most tests attach meters to a small case with NoPonto or Em, hand them
// samples, call Monta and then open a window, whose tree must list those meters. Solta drops a
// meter on a chart, and the resulting series is compared with the samples. TemposRegistrados and
// the samples count from 1 while the points of a series count from 0, hence the many i + 1. Both
// window classes share one settings section, and one later test replaces the handwritten samples
// by those of a simulation run.
TEST_F(Registro, ArvoreDeIlhasGruposEMedidoresEmOrdemFixa)
{
  NoPonto(new VOLT("V10", 1, 0), 2);
  NoPonto(new VOLT("v9", 1, 0), 2);
  NoPonto(new VOLT("Ang", 1, 1), 3);
  Em(new MW("PG"), caso.a.g);
  Em(new EXPORT("E", "PELE"), caso.a.g);
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  const ArvoreMedidores *a = j.Arvore();
  ASSERT_EQ(a->rowCount(), 1);
  const QModelIndex ilha = a->index(0, 0);
  EXPECT_EQ(a->Texto(ilha), "Ilha Elétrica # 1");
  EXPECT_EQ(a->Imagem(ilha), 1) << "the island has generators";
  EXPECT_EQ(Filhos(a, ilha), QStringList({"Potência Ativa", "Sinal [PELE]", "Tensão [Ângulo]", "Tensão [Módulo]"}));
  // Row 3 is the voltage magnitude group, the last of the four names just checked. V2 and V3 in it
  // are meters the case already had.
  const QModelIndex modulo = a->index(3, 0, ilha);
  // Substation, then name; digits by value, case folded.
  EXPECT_EQ(Filhos(a, modulo), QStringList({"[SE] V2", "[SE] V3", "[SE] v9", "[SE] V10"}));
  EXPECT_EQ(a->Imagem(modulo), 2);
  EXPECT_EQ(a->Imagem(a->index(0, 0, modulo)), 2);
  EXPECT_EQ(a->Medidor(a->index(0, 0, modulo)), caso.v2);
  EXPECT_TRUE(TreeMEDC(j)->isExpanded(ilha));
  EXPECT_LT(ArvoreMedidores::Ordem("[SE2] Z", "[SE10] A"), 0);
  EXPECT_LT(ArvoreMedidores::Ordem("a", "B"), 0);
  // Ordem needs this last tie-break so that names differing only in case still have a definite
  // order: "A" comes before "a" by character code.
  EXPECT_LT(ArvoreMedidores::Ordem("A", "a"), 0) << "equal but for case: the exact text decides";
  EXPECT_FALSE(a->flags(ilha) & Qt::ItemIsDragEnabled);
  // A whole group can be dragged, but an island cannot.
  EXPECT_TRUE(a->flags(modulo) & Qt::ItemIsDragEnabled);

  TwVSIM_TORCAO t(nullptr);
  const ArvoreMedidores *b = t.Arvore();
  ASSERT_EQ(b->rowCount(), 1);
  const QModelIndex grupo = b->index(0, 0, b->index(0, 0));
  EXPECT_EQ(b->Texto(grupo), "Medidores de Sinal [PELE]");
  EXPECT_EQ(b->Imagem(grupo), 1);
  EXPECT_EQ(Filhos(b, grupo), QStringList({"[SE] E"}));
  // The torsion tree keeps just the PELE signals: the voltage and MW meters of the same case give
  // no second group.
  EXPECT_EQ(b->rowCount(b->index(0, 0)), 1);

  // The expected help topic is announced before the click, because the click itself asks for it.
  roteiro().EsperaAjuda(79);
  j.findChild<QToolButton *>("btnAjuda")->click();
  roteiro().EsperaAjuda(81);
  // The button's name has a capital J here, unlike in the meter window, and findChild
  // distinguishes case.
  t.findChild<QToolButton *>("btnAJuda")->click();
}

namespace {

struct Grandeza
{
  // `nome` only labels the case in a failure. `tipo`, `fator`, `titulo` and `eixo` are what the
  // window must report after the drop, and `sinal` is applied to each sample before the scale.
  const char *nome;
  MEDIDOR *medidor;
  const char *tipo;
  float fator;
  int sinal;
  const char *titulo, *eixo;
};

// The y of sample v at fator and sinal, as the window computes it.
double Y(double v, int sinal, float fator) { return (v * sinal - 0.0f) * fator; }

} // namespace

TEST_F(Registro, TiposFatoresTitulosESinais)
{
  CARGA *carga = caso.r.carga(3, 0.1, 0.0);
  // Kept as float because the results are compared exactly: a double factor would differ in the
  // last digits.
  const float graus = static_cast<float>(180.0 / pi);
  // The same meter class can behave differently by what it is attached to: an MW sample of 0.5
  // gives -50 on a generator and 50 on a load. Signal names are matched with their case, so "W" is
  // an angular speed while "w" falls back to the general internal signal.
  std::vector<Grandeza> casos = {
      {"voltage", NoPonto(new VOLT("V", 1, 0), 2), "VOLTm", 1, 1, "Módulo da Tensão", "[pu]"},
      {"voltage angle", NoPonto(new VOLT("VA", 4, 1), 2), "VOLTa", graus, 1, "Ângulo da Tensão", "graus"},
      {"current", Em(new AMPR("I", 1, 0), carga), "AMPRm", 1, 1, "Corrente", "[pu]"},
      {"current angle", Em(new AMPR("IA", 1, 1), carga), "AMPRa", graus, 1, "Angulo da Corrente", "graus"},
      {"apparent power", Em(new MVA("S"), carga), "MVA", 100, 1, "Potência Aparente", "[MVA]"},
      {"generator MW", Em(new MW("PG"), caso.a.g), "MW", 100, -1, "Potência Ativa", "[MW]"},
      {"load MW", Em(new MW("PC"), carga), "MW", 100, 1, "Potência Ativa", "[MW]"},
      {"generator Mvar", Em(new MVAR("QG"), caso.a.g), "MVAR", 100, -1, "Potência Reativa", "[Mvar]"},
      {"logic state", Em(new STAT("ST"), caso.dj), "STAT", 1, 1, "Estado Lógico", "[pu]"},
      {"frequency", NoPonto(new FREQ("F", 'B'), 2), "FREQ", 60, 1, "Frequência", "[Hz]"},
      {"delt", Em(new EXPORT("D", "delt"), caso.a.g), "EXPORT", graus, 1, "Ângulo Delta", "[graus]"},
      {"W", Em(new EXPORT("W", "W"), caso.a.g), "EXPORT", 1, 1, "Velocidade Angular", "[rad/s]"},
      {"w lower case", Em(new EXPORT("w", "w"), caso.a.g), "EXPORT", 1, 1, "Sinal Interno", "[pu]"},
      {"FMAQ", Em(new EXPORT("FM", "FMAQ"), caso.a.g), "EXPORT", 1, 1, "FMAQ", "[Hz]"},
      {"PMEC", Em(new EXPORT("PM", "PMEC"), caso.a.g), "EXPORT", 1, 1, "PMEC", "[MW]"},
      {"PELE", Em(new EXPORT("PE", "PELE"), caso.a.g), "EXPORT", 1, 1, "PELE", "[MW]"},
  };
  const std::vector<double> v = {0.5, 0.75, 0.25};
  for (const Grandeza &c : casos)
    Amostras(c.medidor, v);
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  TGrafico *g = j.GraficoAtual();
  for (const Grandeza &c : casos) {
    SCOPED_TRACE(c.nome);
    // Clearing between cases starts each kind on an empty chart, which is why the first palette
    // colour is expected every time.
    j.LimpaGrafico(g);
    Solta(j, c.medidor, g);
    EXPECT_EQ(j.TipoAtual(), c.tipo);
    EXPECT_EQ(j.FatorEscala(), c.fator);
    EXPECT_EQ(g->Titulo(), QString::fromUtf8(c.titulo));
    EXPECT_EQ(g->TituloEixo(Eixo::Esquerdo), QString::fromUtf8(c.eixo));
    EXPECT_EQ(g->TituloEixo(Eixo::Inferior), "[s]");
    ASSERT_EQ(g->NumSeries(), 1);
    const TSerie *s = g->Serie(0);
    EXPECT_EQ(s->Titulo(), "[SE] " + QString::fromUtf8(c.medidor->name()));
    EXPECT_EQ(s->Cor(), TGrafico::Paleta()[0]);
    ASSERT_EQ(s->Conta(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s->X()[i], TemposRegistrados[i + 1]);
      // An exact comparison is possible because Y repeats the window's arithmetic in the same
      // order, with sign, zero reference and then factor.
      EXPECT_EQ(s->Y()[i], Y(v[i], c.sinal, c.fator)) << i;
    }
    EXPECT_EQ(j.MedidoresPlotados(), QList<MEDIDOR *>({c.medidor}));
  }
}

TEST_F(Registro, MudancaDeTipoLimpaOEixoETrocaOFator)
{
  auto *v1 = NoPonto(new VOLT("V1", 1, 0), 2), *v2 = NoPonto(new VOLT("V2b", 1, 0), 3);
  auto *i1 = Em(new AMPR("I", 1, 0), caso.b.g);
  auto *pg = Em(new MW("PG"), caso.a.g);
  auto *st = Em(new STAT("ST"), caso.dj);
  auto *pe = Em(new EXPORT("PE", "PELE"), caso.a.g), *pm = Em(new EXPORT("PM", "PMEC"), caso.a.g);
  for (MEDIDOR *m : std::initializer_list<MEDIDOR *>{v1, v2, i1, pg, st, pe, pm})
    Amostras(m, {1.0, 0.0, 1.0});
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  TGrafico *g = j.GraficoAtual();

  Solta(j, v1, g, false);
  // The current goes to the right axis, whose contents alone are affected by the change of kind,
  // so the voltage stays on the left.
  Solta(j, i1, g, true);
  EXPECT_EQ(g->Titulo(), "Corrente");
  EXPECT_EQ(g->TituloEixo(Eixo::Direito), "[pu]");
  ASSERT_EQ(g->SeriesDoEixo(Eixo::Esquerdo).size(), 1);
  EXPECT_EQ(TwVSIM::MedidorDaSerie(g->SeriesDoEixo(Eixo::Esquerdo)[0]), v1);
  // The chart now holds V1 on the left, but the window's kind is that of the current. Another
  // voltage therefore counts as a change of kind and replaces V1 instead of joining it.
  Solta(j, v2, g, false);
  ASSERT_EQ(g->SeriesDoEixo(Eixo::Esquerdo).size(), 1) << "the window's kind was the current's";
  EXPECT_EQ(TwVSIM::MedidorDaSerie(g->SeriesDoEixo(Eixo::Esquerdo)[0]), v2);
  EXPECT_EQ(g->SeriesDoEixo(Eixo::Direito).size(), 1);
  // The list starts again with the new kind: it names only v2, although the current's curve is
  // still on the right axis.
  EXPECT_EQ(j.MedidoresPlotados(), QList<MEDIDOR *>({v2}));

  j.LimpaGrafico(g);
  Solta(j, pg, g);
  Solta(j, st, g);
  ASSERT_EQ(g->NumSeries(), 1);
  // Active power had set the factor to 100. If it were not set again for each kind, the logic
  // state 1 would be drawn at 100.
  EXPECT_EQ(j.FatorEscala(), 1.0f) << "a logic state after active power";
  EXPECT_EQ(g->Serie(0)->Y()[0], 1.0);

  j.LimpaGrafico(g);
  // PELE and PMEC are both of kind EXPORT, so the second joins the first on the axis, takes the
  // next colour and gives the chart its title.
  Solta(j, pe, g);
  Solta(j, pm, g);
  EXPECT_EQ(g->NumSeries(), 2);
  EXPECT_EQ(g->Titulo(), "PMEC");
  EXPECT_EQ(g->TituloEixo(Eixo::Esquerdo), "[MW]");
  EXPECT_EQ(g->Serie(1)->Cor(), TGrafico::Paleta()[1]);

  // One chart of two axes: off, a request for the right axis plots on the left.
  j.LimpaGrafico(g);
  j.findChild<QAction *>("mnuEixosVerticais")->trigger();
  EXPECT_FALSE(j.DoisEixos());
  Solta(j, v1, g, true);
  ASSERT_EQ(g->NumSeries(), 1);
  EXPECT_EQ(g->Serie(0)->EixoVertical(), Eixo::Esquerdo);
}

TEST_F(Registro, AjusteDosEixos)
{
  struct Caso
  {
    const char *nome;
    std::vector<double> tempos, valores;
    // The expected ends follow the two steps of widening and margin. A constant 1 opens to 0.99
    // and 1.01, and a tenth of that 0.02 span is added at each end, giving 0.988 and 1.012. A real
    // spread from 0.95 to 1.05 gets just the margin of 0.01.
    double min, max, tmax;
  } casos[] = {
      {"constant 1.0", {0, 1, 2}, {1.0, 1.0, 1.0}, 0.988, 1.012, 2},
      {"zero", {0, 1, 2}, {0, 0, 0}, -0.12, 0.12, 2},
      {"0.95 to 1.05", {0, 1, 2}, {0.95, 1.0, 1.05}, 0.94, 1.06, 2},
      {"times 5 to 10", {5, 7.5, 10}, {0.95, 1.0, 1.05}, 0.94, 1.06, 10},
      {"spread below 0.0001: flat at the middle", {0, 1, 2}, {1.0, 1.00005, 1.0}, 0.9880250, 1.0120250, 2},
  };
  auto *v = NoPonto(new VOLT("V", 1, 0), 2);
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  TGrafico *g = j.GraficoAtual();
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    Tempos(c.tempos);
    // Meter and window are reused; new times and samples reach the chart only at the next drop.
    Amostras(v, c.valores);
    j.LimpaGrafico(g);
    Solta(j, v, g);
    EXPECT_NEAR(g->Minimo(Eixo::Esquerdo), c.min, 1e-6);
    EXPECT_NEAR(g->Maximo(Eixo::Esquerdo), c.max, 1e-6);
    // The time axis starts at 0 even when the first recorded time is 5.
    EXPECT_EQ(g->Minimo(Eixo::Inferior), 0.0);
    EXPECT_EQ(g->Maximo(Eixo::Inferior), c.tmax);
    EXPECT_FALSE(g->Automatico(Eixo::Inferior));
  }
  // Still the last case, whose spread of 0.00005 counts as flat: all points sit at the middle,
  // 1.000025, rounded to float.
  const std::vector<double> &y = g->Serie(0)->Y();
  EXPECT_EQ(y[0], y[1]);
  EXPECT_EQ(y[0], static_cast<float>(1.000025));
}

TEST_F(Registro, MedidorSemRegistroMostra1116)
{
  auto *v = NoPonto(new VOLT("VX", 1, 0), 2);
  auto *w = NoPonto(new VOLT("VY", 1, 0), 2);
  Amostras(w, {1, 1, 1});
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  TGrafico *g = j.GraficoAtual();
  Solta(j, w, g);
  // Announced before the drop, since the box opens inside Solta. The meter is then left out, and
  // the curve already on the chart stays.
  roteiro().EsperaCaixa(Resposta::Ok, "O Medidor (VX) não possui registros.");
  Solta(j, v, g);
  EXPECT_EQ(g->NumSeries(), 1);
  EXPECT_EQ(j.MedidoresPlotados(), QList<MEDIDOR *>({w}));
}

namespace {

// Ticks item `indice` of the picker the next command opens and confirms it.
void EscolheReferencia(int indice)
{
  // The handler must be in place before the command that opens the picker, because a modal dialog
  // does not return until it is closed.
  NoProximoModal([indice](QWidget *w) {
    auto *lista = w->findChild<QListWidget *>("chklstBoxMED");
    ASSERT_NE(lista, nullptr);
    lista->item(indice)->setCheckState(Qt::Checked);
    w->findChild<QPushButton *>("BitBtnDeviceOK")->click();
  });
}

} // namespace

TEST_F(Registro, ReferenciaSubtraidaAmostraAAmostra)
{
  CARGA *carga = caso.r.carga(3, 0.1, 0.0);
  auto *pc = Em(new MW("PC"), carga), *pg = Em(new MW("PG"), caso.a.g), *curta = Em(new MW("PK"), carga);
  Amostras(pc, {0.5, 0.6, 0.7});
  Amostras(pg, {0.25, 0.5, 1.0});
  Amostras(curta, {0.1, 0.3});
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  TGrafico *g = j.GraficoAtual();
  Solta(j, pc, g);
  Solta(j, pg, g);
  EXPECT_EQ(j.PainelStatus(1)->text(), "REF: Sem Referencia.");

  // Index 1 is the second series dropped, PG. The picker counts series in chart order.
  EscolheReferencia(1);
  j.SelecionaReferencia(g);
  EXPECT_EQ(j.IndiceReferencia(), 1);
  EXPECT_EQ(j.PainelStatus(1)->text(), "REF: [SE] PG");
  ASSERT_EQ(g->NumSeries(), 2);
  for (int i = 0; i < 3; ++i) {
    // The reference is taken with the generator's own sign and held as float. For the first sample
    // PC becomes (0.5 - (-0.25)) * 100 = 75, so the two powers add up.
    const double ref = static_cast<float>(-pg->amostras[i + 1]);
    EXPECT_EQ(g->Serie(0)->Y()[i], (pc->amostras[i + 1] - ref) * 100.0f) << i;
    EXPECT_NEAR(g->Serie(1)->Y()[i], 0.0, 1e-5) << "the generator's own negated samples";
  }

  // A reference shorter than a meter: their common samples only.
  j.LimpaGrafico(g);
  Solta(j, pc, g);
  Solta(j, curta, g);
  EscolheReferencia(1);
  j.SelecionaReferencia(g);
  ASSERT_EQ(g->NumSeries(), 2);
  // PC has three samples and the reference two; the third has nothing to be subtracted from it and
  // is dropped. The second point becomes (0.6 - 0.3) * 100, about 30.
  EXPECT_EQ(g->Serie(0)->Conta(), 2u);
  EXPECT_EQ(g->Serie(0)->Y()[1], (0.6 - static_cast<float>(0.3)) * 100.0f);

  // A series that is no plotted meter names no reference.
  j.LimpaGrafico(g);
  Solta(j, pc, g);
  // Added straight to the chart without a meter behind it, so the picker lists it at index 1, yet
  // no samples can be found for it.
  TSerie *derivada = g->CriaSerie();
  derivada->Adiciona(0, 1);
  g->Adiciona(derivada);
  EscolheReferencia(1);
  j.SelecionaReferencia(g);
  EXPECT_EQ(j.IndiceReferencia(), -1);
  EXPECT_EQ(j.PainelStatus(1)->text(), "REF: Sem Referencia.");
  // The chart is redrawn from the plotted meters, so the hand-made series is gone and PC is back
  // at 0.5 * 100 = 50.
  ASSERT_EQ(g->NumSeries(), 1);
  EXPECT_EQ(g->Serie(0)->Y()[0], 50.0);
}

TEST_F(Registro, EliminarDescontinuidadeDoAngulo)
{
  struct Caso
  {
    const char *nome;
    std::vector<double> amostras;
    // A jump counts as a wrap only when it exceeds 2π - 0.05, about 6.233. From 3.13 to -3.13 is
    // 6.26, so 2π is added, and the next sample keeps that offset. Jumps of 6.2 and of exactly 2π
    // - 0.05 stay as they are.
    std::vector<double> continuas;  // expected with the option ticked
  } casos[] = {
      {"+3.13 to -3.13", {3.10, 3.13, -3.13, -3.10}, {3.10, 3.13, -3.13 + 2 * pi, -3.10 + 2 * pi}},
      {"-3.13 to +3.13", {-3.13, 3.13}, {-3.13, 3.13 - 2 * pi}},
      {"a step of exactly 2π - 0.05", {0.0, -(2 * pi - 0.05)}, {0.0, -(2 * pi - 0.05)}},
      {"a step of 6.2", {3.1, -3.1}, {3.1, -3.1}},
  };
  auto *va = NoPonto(new VOLT("VA", 1, 1), 2);
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  TGrafico *g = j.GraficoAtual();
  auto *cont = j.findChild<QAction *>("ppmiMedidorAngCont");
  auto *ref = j.findChild<QAction *>("ppmiSelectReferencia");
  auto *menuAngulo = j.findChild<QMenu *>("ppmiMedidorAng");
  const float graus = static_cast<float>(180.0 / pi);
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nome);
    std::vector<double> t;
    for (std::size_t i = 0; i < c.amostras.size(); ++i)
      t.push_back(static_cast<double>(i));
    Tempos(t);
    Amostras(va, c.amostras);
    j.LimpaGrafico(g);
    // The menu is not really opened. Its entries are brought up to date by aboutToShow, so the
    // signal has to be emitted by hand before the state is read.
    emit menuAngulo->aboutToShow();
    EXPECT_FALSE(cont->isEnabled()) << "no angle on show";
    Solta(j, va, g);
    emit menuAngulo->aboutToShow();
    EXPECT_TRUE(cont->isEnabled());
    for (std::size_t i = 0; i < c.amostras.size(); ++i)
      EXPECT_EQ(g->Serie(0)->Y()[i], c.amostras[i] * graus) << "unticked " << i;
    // The option redraws the series in place, so their number stays at one, and it locks the
    // choice of a reference for as long as it is ticked.
    j.AlternaDescontinuidade(g);
    EXPECT_TRUE(cont->isChecked());
    EXPECT_FALSE(ref->isEnabled());
    ASSERT_EQ(g->NumSeries(), 1);
    for (std::size_t i = 0; i < c.amostras.size(); ++i)
      EXPECT_NEAR(g->Serie(0)->Y()[i], c.continuas[i] * graus, 1e-9) << "ticked " << i;
    j.LimpaGrafico(g);
    // Clearing the chart also unticks the option and frees the reference, so the next case starts
    // with raw angles again.
    EXPECT_FALSE(cont->isChecked());
    EXPECT_TRUE(ref->isEnabled());
  }
}

TEST_F(Registro, LayoutsDeUmDoisEQuatroGraficos)
{
  auto *v = NoPonto(new VOLT("V", 1, 0), 2);
  Amostras(v, {1.0, 0.9, 1.0});
  Monta();
  TwVSIM_MEDIDOR j(nullptr);
  j.show();
  // isVisible() and the splitter sizes read below need a window that is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
  j.mnuGrafico2HClick();
  ASSERT_EQ(j.Graficos().size(), 2);
  auto *d2 = j.findChild<QSplitter *>("divisor2");
  j.mnuGrafico2VClick();
  EXPECT_EQ(j.Graficos().size(), 2);
  j.mnuGraficos4Click();
  ASSERT_EQ(j.Graficos().size(), 4);
  // The first chart keeps its object name pltCrv through the layout changes.
  EXPECT_EQ(j.Graficos()[0]->objectName(), "pltCrv");
  for (TGrafico *g : j.Graficos())
    EXPECT_TRUE(g->isVisible());
  EXPECT_TRUE(j.findChild<QAction *>("mnuSelecionarProximo")->isEnabled());
  EXPECT_TRUE(j.findChild<QAction *>("mnuGraficos4")->isChecked());
  (void)d2;

  // The two columns' splitters stay level.
  struct Divisor : QSplitter
  {
    using QSplitter::moveSplitter;
  };
  auto *esquerdo = j.findChild<QSplitter *>("divisor2"), *direito = j.findChild<QSplitter *>("divisor4");
  ASSERT_TRUE(esquerdo && direito);
  // moveSplitter is protected in QSplitter, hence the helper type that makes it callable. It emits
  // splitterMoved as a drag by hand would, and each column must follow the other in both
  // directions.
  static_cast<Divisor *>(esquerdo)->moveSplitter(100, 1);
  EXPECT_EQ(direito->sizes(), esquerdo->sizes());
  static_cast<Divisor *>(direito)->moveSplitter(180, 1);
  EXPECT_EQ(esquerdo->sizes(), direito->sizes());

  // Back to one chart with the third selected: pltCrv takes its series and titles.
  TGrafico *terceiro = j.Graficos()[2];
  j.DefineGraficoAtual(terceiro);
  Solta(j, v, terceiro);
  // The first chart gets a series of its own, so the single series expected afterwards shows that
  // the contents of the third chart replaced it and were not merged with it.
  Solta(j, v, j.Graficos()[0]);
  j.mnuGrafico1Click();
  ASSERT_EQ(j.Graficos().size(), 1);
  TGrafico *g = j.GraficoAtual();
  EXPECT_EQ(g->objectName(), "pltCrv");
  EXPECT_EQ(g->NumSeries(), 1);
  EXPECT_EQ(g->Titulo(), "Módulo da Tensão");
  EXPECT_FALSE(j.findChild<QAction *>("mnuSelecionarProximo")->isEnabled());
  // Returning to one chart must remove the splitters as well, not merely hide them.
  EXPECT_EQ(j.findChild<QSplitter *>("divisor2"), nullptr);
  // A chart taken out of a layout is never shown again.
  j.mnuGrafico2HClick();
  EXPECT_EQ(j.Graficos()[1]->NumSeries(), 0);
}

TEST_F(Registro, PosicaoEArvoreGuardadasNaSecaoGrafico)
{
  Monta();
  QSettings &c = Configuracao();
  {
    TwVSIM_MEDIDOR j(nullptr);
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
    j.setGeometry(40, 50, 900, 600);
    j.showMaximized();
    j.MostraMedidores(false);
  }
  // Read after the inner block, when the window has been destroyed and has written its state: 3
  // stands for maximised, and 1, further down, for normal.
  EXPECT_EQ(c.value("Grafico/Status").toInt(), 3);
  EXPECT_FALSE(c.contains("Grafico/Width")) << "the normal placement is written only in the normal state";
  EXPECT_EQ(c.value("Grafico/TreeVisible").toInt(), 0);
  {
    // A window of the other class must open with what the meter window stored, maximised and with
    // the tree hidden.
    TwVSIM_TORCAO t(nullptr);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    EXPECT_TRUE(t.isMaximized());
    EXPECT_FALSE(t.findChild<QWidget *>("pnlTree")->isVisible());
    t.MostraMedidores(true);
    // Back to normal before the size is set, since the placement is stored only in that state. The
    // width of 900 checked below comes from here.
    t.showNormal();
    t.setGeometry(40, 50, 900, 600);
  }
  EXPECT_EQ(c.value("Grafico/Status").toInt(), 1);
  EXPECT_EQ(c.value("Grafico/Width").toInt(), 900);
  EXPECT_EQ(c.value("Grafico/TreeVisible").toInt(), 1);
  EXPECT_GT(c.value("Grafico/TreeWidth").toInt(), 0);
}

TEST(Referencia, EscolhaUnicaDevolvidaNaTag)
{
  TGrafico g;
  // "A" appears twice, at 0 and 4, so a choice returned by title instead of by index would show
  // up.
  for (const char *t : {"A", "B", "C", "D", "A"}) {
    TSerie *s = g.CriaSerie();
    s->DefineTitulo(t);
    g.Adiciona(s);
  }
  auto marcados = [](TwVSIMREF &d) {
    QList<int> r;
    auto *l = d.findChild<QListWidget *>("chklstBoxMED");
    for (int i = 0; i < l->count(); ++i)
      if (l->item(i)->checkState() == Qt::Checked)
        r << i;
    return r;
  };
  auto marca = [](TwVSIMREF &d, int i, Qt::CheckState e) {
    d.findChild<QListWidget *>("chklstBoxMED")->item(i)->setCheckState(e);
  };
  auto ok = [](TwVSIMREF &d) { d.findChild<QPushButton *>("BitBtnDeviceOK")->click(); };
  {
    // A value no choice can give, so that the 2 read afterwards must have been written by "Ok".
    g.Tag = 7;
    TwVSIMREF d(nullptr, &g, 2);
    EXPECT_EQ(marcados(d), QList<int>({2}));
    int r = -1;
    NoProximoModal([&](QWidget *) { ok(d); });
    r = d.exec();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g.Tag, 2);
  }
  {
    TwVSIMREF d(nullptr, &g, 2);
    // Ticking one item has to untick the preselected one, as the list behaves like a group of
    // radio buttons.
    marca(d, 4, Qt::Checked);
    EXPECT_EQ(marcados(d), QList<int>({4}));
    NoProximoModal([&](QWidget *) { ok(d); });
    EXPECT_EQ(d.exec(), 1);
    EXPECT_EQ(g.Tag, 4) << "the index, not the title";
  }
  {
    TwVSIMREF d(nullptr, &g, -1);
    EXPECT_TRUE(marcados(d).isEmpty());
    // This runs while exec() is waiting. The first "Ok" has nothing ticked and brings up the
    // message, the second one closes the dialog with item 1.
    NoProximoModal([&](QWidget *) {
      roteiro().EsperaCaixa(Resposta::Ok, "Tem que selecionar uma referencia.");
      ok(d);
      EXPECT_TRUE(d.isVisible()) << "stays open";
      marca(d, 1, Qt::Checked);
      ok(d);
    });
    EXPECT_EQ(d.exec(), 1);
    EXPECT_EQ(g.Tag, 1);
  }
  {
    TwVSIMREF d(nullptr, &g, 3);
    // Removing the preselected tick leaves nothing chosen, and "Ok" must then refuse just as it
    // does when opened with -1.
    marca(d, 3, Qt::Unchecked);
    NoProximoModal([&](QWidget *) {
      roteiro().EsperaCaixa(Resposta::Ok, "Tem que selecionar uma referencia.");
      ok(d);
      marca(d, 0, Qt::Checked);
      d.findChild<QPushButton *>("BitBtnDeviceCancelar")->click();
    });
    EXPECT_EQ(d.exec(), 2);
    // The 1 is left from the block before; item 0 was ticked when the dialog was cancelled.
    EXPECT_EQ(g.Tag, 1) << "Cancel leaves the tag";
  }
  {
    // Five series have the indexes 0 to 4, so 5 is the first one out of range.
    TwVSIMREF d(nullptr, &g, 5);
    EXPECT_TRUE(marcados(d).isEmpty()) << "an index past the series ticks nothing";
  }
}

TEST_F(Registro, TorcaoEntreLinhasDeLimite)
{
  caso.a.g->setsnom(50.0);
  caso.b.g->setsnom(80.0);
  auto *pa = Em(new EXPORT("PA", "PELE"), caso.a.g), *pb = Em(new EXPORT("PB", "PELE"), caso.b.g);
  auto *vazio = Em(new EXPORT("PV", "PELE"), caso.b.g);
  // The first time is not 0, which shows that the limit lines run from the first recorded time to
  // the last, 0.5 to 2.
  Tempos({0.5, 1, 2});
  Amostras(pa, {0.9, 1.2, 0.8});
  Amostras(pb, {0.4, 0.5, 0.3});
  Amostras(vazio, {});
  Monta();
  TwVSIM_TORCAO t(nullptr);
  EXPECT_FALSE(t.DoisEixos());
  EXPECT_FALSE(t.findChild<QAction *>("mnuEixosVerticais")->isEnabled());
  TGrafico *g = t.GraficoAtual();
  auto confere = [g](const char *sinal, double p0, double s) {
    ASSERT_EQ(g->NumSeries(), 3);
    EXPECT_EQ(g->Serie(0)->Titulo(), QString("[SE] ") + sinal);
    for (int i : {1, 2}) {
      const TSerie *l = g->Serie(i);
      EXPECT_EQ(l->Titulo(), i == 1 ? "Lim. Máximo" : "Lim. Mínimo");
      EXPECT_EQ(l->Cor(), QColor(255, 0, 0));
      EXPECT_EQ(l->EixoVertical(), Eixo::Esquerdo);
      EXPECT_EQ(l->X(), std::vector<double>({0.5, 2.0}));
      // The limits lie half the machine's rating above and below the first sample: 0.9 with 50
      // gives 25.9 and -24.1, and 0.4 with 80 gives 40.4 and -39.6.
      const double nivel = i == 1 ? p0 + 0.5 * s : p0 - 0.5 * s;
      EXPECT_EQ(l->Y(), std::vector<double>({nivel, nivel}));
      EXPECT_EQ(TwVSIM::MedidorDaSerie(l), nullptr);
    }
  };
  // The right axis is asked for, but this window has one vertical axis, so the limit lines are
  // expected on the left.
  Solta(t, pa, g, true);
  confere("PA", 0.9, 50);
  EXPECT_EQ(g->Titulo(), "PELE");
  // The second signal replaces the first curve together with its limit lines, as they are tied to
  // one machine. The list of plotted meters still keeps both.
  Solta(t, pb, g);
  confere("PB", 0.4, 80);
  EXPECT_EQ(t.MedidoresPlotados(), QList<MEDIDOR *>({pa, pb}));
  Solta(t, vazio, g);
  ASSERT_EQ(g->NumSeries(), 1) << "no first value to centre limit lines on";
  EXPECT_EQ(g->Serie(0)->Conta(), 0u);
}

namespace {

// Every series of the chart that plots a meter: its points are the meter's samples, signed and
// scaled, at the recorded times (a flat curve at its middle value).
void ConfereSeries(const TGrafico *g, float fator, int sinal)
{
  // Without this an empty chart would pass, because the loop below would check nothing.
  ASSERT_GT(g->NumSeries(), 0);
  for (const TSerie *s : g->Series()) {
    MEDIDOR *m = TwVSIM::MedidorDaSerie(s);
    ASSERT_NE(m, nullptr);
    SCOPED_TRACE(m->name());
    ASSERT_EQ(static_cast<int>(s->Conta()), m->amostras.n);
    ASSERT_EQ(m->amostras.n, TemposRegistrados.n);
    double lo = 1e300, hi = -1e300;
    for (int i = 1; i <= m->amostras.n; ++i) {
      lo = std::min(lo, m->amostras[i] * sinal * fator);
      hi = std::max(hi, m->amostras[i] * sinal * fator);
    }
    // Flatness is judged after scaling, as the spread is compared in the chart's unit. Such a
    // curve is drawn at its middle value, so its points are not compared with the samples.
    const bool plana = hi - lo <= 0.0001;
    for (int i = 1; i <= m->amostras.n; ++i) {
      EXPECT_EQ(s->X()[i - 1], TemposRegistrados[i]) << i;
      if (!plana) {
        EXPECT_EQ(s->Y()[i - 1], m->amostras[i] * sinal * fator) << i;
      }
    }
  }
}

} // namespace

struct Corrida : simteste::CasoAtual
{
  // Stored placement and tree state would change how the window opens, so the section is emptied
  // before each test.
  Corrida() { Configuracao().remove(Chave::SecaoGrafico); }
};

TEST_F(Corrida, AmostrasDeUmaCorridaRapidaEmUmDoisEQuatroGraficos)
{
  auto c = std::make_unique<simteste::Caso>();
  SUBEST *se = c->r.se;
  MEDIDOR *va = se->addmedidorno(new VOLT("VA", 1, 1), 2);
  MEDIDOR *pg = se->addmedidordevice(new MW("PG"), c->a.g, 1);
  MEDIDOR *delt = se->addmedidordevice(new EXPORT("DELTA", "delt"), c->b.g, 1);
  MEDIDOR *v2 = c->v2, *v3 = c->v3;
  // Recording is switched on before the run, since that is when the samples are taken.
  for (MEDIDOR *m : {v2, v3, va, pg, delt})
    m->setregistro(1);
  c->eventos.addevento(new ABDJ(c->dj, 0.5, true, true, true));
  // After the move `c` is empty, so the meters needed later were copied out as pointers above.
  Usa(std::move(c));
  Opcoes(0.0, 2.0, 0.01);
  simteste::Corre(Thread());
  ASSERT_GT(TemposRegistrados.n, 200);
  const float graus = static_cast<float>(180.0 / pi);

  TwVSIM_MEDIDOR j(nullptr);
  j.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
  ASSERT_EQ(j.Arvore()->rowCount(), 2) << "two islands after the breaker opened";
  Solta(j, v2, j.GraficoAtual());
  Solta(j, v3, j.GraficoAtual());
  ConfereSeries(j.Graficos()[0], 1, 1);
  SalvaFoto(&j, "vsim_medidor_1");

  j.mnuGrafico2HClick();
  Solta(j, pg, j.Graficos()[1]);
  EXPECT_EQ(j.Graficos()[1]->Titulo(), "Potência Ativa");
  // The meter sits on a generator, so its samples are negated as well as multiplied by 100.
  ConfereSeries(j.Graficos()[1], 100, -1);
  SalvaFoto(&j, "vsim_medidor_2");

  j.mnuGraficos4Click();
  Solta(j, va, j.Graficos()[2]);
  Solta(j, delt, j.Graficos()[3]);
  ConfereSeries(j.Graficos()[2], graus, 1);
  ConfereSeries(j.Graficos()[3], graus, 1);
  EXPECT_EQ(j.Graficos()[3]->Titulo(), "Ângulo Delta");
  // The first chart was filled in the single layout, so this checks that its series came through
  // both layout changes.
  ConfereSeries(j.Graficos()[0], 1, 1);
  SalvaFoto(&j, "vsim_medidor_4");
}

TEST_F(Registro, Fotos)
{
  // The small rating brings the limit lines close: 0.5 plus and minus 0.2. The first swing, with
  // an amplitude near 0.3, crosses both in the picture.
  caso.a.g->setsnom(0.4);
  auto *pe = Em(new EXPORT("PELE G1", "PELE"), caso.a.g);
  auto *v = NoPonto(new VOLT("V Barra 2", 1, 0), 2);
  std::vector<double> t, p, tv;
  for (int i = 0; i <= 500; ++i) {
    t.push_back(i * 0.01);
    // Flat until sample 100, which is t = 1 s, and then a damped oscillation; the breaker event
    // added below carries the same time.
    p.push_back(0.5 + (i > 100 ? 0.3 * std::exp(-(i - 100) * 0.01) * std::sin((i - 100) * 0.2) : 0.0));
    tv.push_back(1.0 - (i > 100 ? 0.05 * std::exp(-(i - 100) * 0.02) : 0.0));
  }
  Tempos(t);
  Amostras(pe, p);
  Amostras(v, tv);
  Monta();
  caso.eventos.addevento(new ABDJ(caso.dj, 1.0, true, true, true));
  TwVSIM_TORCAO w(nullptr);
  Solta(w, pe, w.GraficoAtual());
  SalvaFoto(&w, "vsim_torcao");

  TwVSIM_MEDIDOR j(nullptr);
  Solta(j, v, j.GraficoAtual());
  // The power goes to the right axis, so the voltage stays on the left and the picker opened next
  // has two series to list.
  Solta(j, pe, j.GraficoAtual(), true);
  TwVSIMREF r(&j, j.GraficoAtual(), 0);
  SalvaFoto(&r, "vsimref");
}
