// The load-flow dialog: its run against the general load flow driven alone with the same options,
// the outcomes that restore the network (iteration limit, divergence, an error, missing models),
// the island list and the reference-bus search, and its option fields.
#include "Nucleo/Aplicativos/Uapp_flow.h"
#include "Nucleo/Aplicativos/Uflow_rela.h"
#include "Nucleo/Aplicativos/uFLOW.h"
#include "Nucleo/Globais.h"
#include "../../io/import/anaredeapoio.h"
#include "fluxo.h"
#include "roteiro.h"

#include "apps/linearz/lflow.h"
#include "io/import/anarede.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using casoteste::CASO;

// Drives the load-flow dialog through its own widgets on small networks and checks its rows, panel
// colour, boxes and the network it leaves. Expected mismatches and voltages come from a Direto
// run, which takes the same steps without the dialog. Each test builds its network and topology
// first and shows the dialog after, because the showing fills the island list and looks for the
// reference bus. A box is queued in roteiro() before the action that raises it. Tests on a Rede
// point the global SistemaAtual at a local network, so the fixture clears it after each test.
class JanelaFluxo : public casoteste::ComBiblioteca
{
protected:
  void TearDown() override
  {
    // The networks are locals of the test bodies and are gone by now, so the global would dangle
    // into the next test.
    SistemaAtual = nullptr;
    casoteste::ComBiblioteca::TearDown();
  }
};

// A load the lines cannot carry.
void Pesada(CASO &c)
{
  // The case normally draws P 0.5 and Q 0.2 here, so this is 80 and 100 times the load. Model and
  // state get the same values, and the topology is built last.
  c.c2->model()->setvalor("P", 40.0, nullptr);
  c.c2->model()->setvalor("Q", 20.0, nullptr);
  CASO::estado(c.c2, {{"P", 40.0}, {"Q", 20.0}}, 1.0);
  c.see->montatopologia(1);
}

// ASSERT_TRUE needs a void function, and its failure leaves only this helper: the calling test
// goes on.
void Mostra(TwFLOW &d)
{
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
}

QStringList Itens(const QComboBox *c)
{
  QStringList r;
  for (int i = 0; i < c->count(); ++i)
    r << c->itemText(i);
  return r;
}

// The outcome of a run as the panel shows it. The tests below expect green for converged, yellow
// for the iteration limit, red for divergence and white after an error.
QColor CorPainel(const TwFLOW &d)
{
  return d.PanelIters->palette().color(QPalette::Window);
}

// setText does not raise the line edit's end-of-editing signal, so the exit handler that reads and
// stores the value is called by hand.
void Campo(QLineEdit *e, const char *texto, void (TwFLOW::*saida)(), TwFLOW &d)
{
  e->setText(QString::fromUtf8(texto));
  (d.*saida)();
}

} // namespace

TEST_F(JanelaFluxo, ConvergeComoOFluxoDiretoEAtualizaOsBarramentos)
{
  Direto ref = DiretoNoCaso();
  ASSERT_EQ(ref.status, 0);
  // Three mismatches mean at least two updates, so the row comparison below covers more than the
  // starting point.
  ASSERT_GE(ref.erros.size(), 3u);
  // The voltage-dependent load is left drawing its power at the solution, as after the engine's
  // own whole run.
  const complex carga = [] {
    CASO r;
    r.see->montatopologia(1);
    LFLOWgen lf(r.see.get(), 2);
    // The tolerance is 0.001 MVA and the engine takes it per unit, hence the division. The options
    // repeat Direto's, but resolve() runs the iterations itself.
    lf.setparam(1, 0.001 / MVAbase);
    lf.setparam(8, 0.0);
    lf.setoption(1);
    lf.setoption(0x40);
    lf.setoption(0x200);
    lf.setoption(0x10);
    lf.setcoord(1);
    lf.setmodelo(1);
    EXPECT_EQ(lf.resolve(), 0);
    return complex(static_cast<SHUNT *>(r.c2)->state()->potenciatotal(1000));
  }();

  CASO c;
  c.see->montatopologia(1);
  TwFLOW d;
  Mostra(d);
  EXPECT_EQ(Itens(d.ComboIlhas), QStringList({"Todas", "Ilha # 1"}));
  EXPECT_EQ(d.edtBREF->text(), "Automática");
  EXPECT_EQ(d.edtTOLER->text(), "0.001");
  EXPECT_EQ(d.edtITERS->text(), "20");
  EXPECT_EQ(d.edtVZcte->text(), "0.70");
  EXPECT_FALSE(d.edtVZcte->isEnabled());
  ASSERT_TRUE(d.btnExec->isEnabled());
  SalvaFoto(&d, "fluxo_antes");
  d.btnExec->click();

  ASSERT_EQ(d.Converg->Linhas(), static_cast<int>(ref.erros.size()));
  for (int k = 0; k < d.Converg->Linhas(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(d.Converg->Linha(k).value(0), QString::number(k));
    // Compared as text, so the mismatches must agree to the four significant digits shown.
    EXPECT_EQ(d.Converg->Linha(k).value(1), QString::asprintf("%.4g", ref.erros[static_cast<size_t>(k)]));
  }
  // Row 0 is the mismatch before any update, so n rows stand for n - 1 iterations.
  EXPECT_EQ(d.lblIters2->text(), QString::number(d.Converg->Linhas() - 1));
  EXPECT_EQ(CorPainel(d), QColor(0, 255, 0));
  EXPECT_TRUE(d.btnExec->isEnabled());
  // The same buses, by name, hold the same voltages; each busbar section holds its bus's.
  ASSERT_EQ(c.see->ilha(1)->maxbarra(), static_cast<int>(ref.tensoes.size()));
  for (int k = 1; k <= c.see->ilha(1)->maxbarra(); ++k) {
    BARRA *b = c.see->ilha(1)->barra(k);
    SCOPED_TRACE(Chave(b));
    ASSERT_TRUE(ref.tensoes.count(Chave(b)));
    // Exact equality on purpose: the dialog must take the same steps as the direct run, not merely
    // reach a nearby solution.
    EXPECT_EQ(b->state()->tensao(1), ref.tensoes.at(Chave(b)));
    EXPECT_EQ(b->barmto(1)->state()->tensao(1), b->state()->tensao(1));
  }
  EXPECT_EQ(complex(static_cast<SHUNT *>(c.c2)->state()->potenciatotal(1000)), carga);
  SalvaFoto(&d, "fluxo_convergido");

  // A tolerance equal to the first mismatch of a flat start converges at row 0, before any
  // update.
  const double e0 = Direto(c.see.get(), 0.001, 20, 2).erros[0];
  // This entry sets flag 2, the same start that was given to Direto for e0.
  d.edtTENS->setCurrentText("Perfil Plano");
  // Seventeen significant digits bring a double back unchanged from text. With fewer, the stored
  // tolerance could fall just below e0 and a second row would appear. The temporary byte array
  // lives until the call returns.
  Campo(d.edtTOLER, QString::number(e0, 'g', 17).toUtf8().constData(), &TwFLOW::edtTOLERExit, d);
  ASSERT_EQ(d.tolerancia, e0);
  d.btnExec->click();
  EXPECT_EQ(d.Converg->Linhas(), 1);
  EXPECT_EQ(d.lblIters2->text(), "0");
  EXPECT_EQ(CorPainel(d), QColor(0, 255, 0));
}

TEST_F(JanelaFluxo, LinhasNomeiamABarraDoMaiorResiduo)
{
  CASO c;
  c.see->montatopologia(1);
  TwFLOW d;
  Mostra(d);
  d.btnExec->click();
  ASSERT_GT(d.Converg->Linhas(), 0);
  bool barra = false;
  for (int k = 0; k < d.Converg->Linhas(); ++k) {
    const QString texto = d.Converg->Linha(k).value(2);
    if (texto.startsWith('[')) {
      barra = true;
      EXPECT_EQ(texto, "[1] B1");
    }
  }
  // Without this flag the loop would also pass if no row named a bus.
  EXPECT_TRUE(barra);
}

// Outcomes that bring the states back: the iteration limit (yellow), a heavy load that does not
// solve (the engine's own outcome, yellow or red), an error inside the run.
TEST_F(JanelaFluxo, FalhasRestauramOsEstados)
{
  {
    SCOPED_TRACE("maximo de iteracoes 0");
    CASO c;
    c.see->montatopologia(1);
    TwFLOW d;
    Mostra(d);
    // With a limit of 0 just the starting mismatch is listed, one row, and the run ends
    // unconverged.
    Campo(d.edtITERS, "0", &TwFLOW::edtITERSExit, d);
    // Taken after the showing and right before the run, so that a difference can only come from
    // the run.
    const auto antes = Estados(c.see.get());
    roteiro().EsperaCaixa(Resposta::Ok, "não convergiu");
    d.btnExec->click();
    EXPECT_EQ(d.Converg->Linhas(), 1);
    EXPECT_EQ(CorPainel(d), QColor(255, 255, 0));
    EXPECT_EQ(Estados(c.see.get()), antes);
    EXPECT_TRUE(d.btnExec->isEnabled());
    SalvaFoto(&d, "fluxo_limite");
  }
  {
    SCOPED_TRACE("carga pesada");
    int status = -1;
    {
      CASO c;
      Pesada(c);
      // The engine's own outcome is found on a separate copy, destroyed before the dialog's copy
      // is built.
      status = Direto(c.see.get(), 0.001, 20).status;
    }
    // 1 is divergence and 2 is not converged. Either will do, as the dialog is then held to the
    // colour of the same status.
    ASSERT_TRUE(status == 1 || status == 2) << status;
    CASO c;
    Pesada(c);
    TwFLOW d;
    Mostra(d);
    const auto antes = Estados(c.see.get());
    roteiro().EsperaCaixa(Resposta::Ok, "não convergiu");
    d.btnExec->click();
    EXPECT_EQ(CorPainel(d), TwFLOW::CorStatus(status));
    // Not converged within 20 iterations: rows 0 to 20.
    if (status == 2) {
      EXPECT_EQ(d.Converg->Linhas(), 21);
    }
    EXPECT_EQ(Estados(c.see.get()), antes);
  }
  {
    SCOPED_TRACE("divergente");
    RedeDivergente div;
    Rede &r = div.r;
    TwFLOW d;
    Mostra(d);
    // Bus 2 starts at 0.97 - 0.02i, so a restored voltage can be told from a flat one.
    const complex antes = r.V(2);
    roteiro().EsperaCaixa(Resposta::Ok, "não convergiu");
    d.btnExec->click();
    EXPECT_EQ(CorPainel(d), QColor(255, 0, 0));
    EXPECT_EQ(r.V(2), antes);
    SalvaFoto(&d, "fluxo_divergente");
  }
  {
    SCOPED_TRACE("erro no modelo");
    // A tap changer at tap 0 fails when its admittances are first computed, after the flat start
    // moved the voltages.
    Rede r;
    r.barra(1);
    r.barra(2);
    r.gerador(1, true, 0.0, 1.0);
    r.carga(2, 0.2, 0.0);
    r.oltc(1, 2, 0.3, 0.0, 1.0);
    r.see.montatopologia(1);
    // Off the flat profile, so the flat start really moves this voltage and the comparison below
    // can see that it was brought back.
    r.st(2)->settensao(std::polar(0.95, -0.1));
    SistemaAtual = &r.see;
    TwFLOW d;
    Mostra(d);
    d.edtTENS->setCurrentText("Perfil Plano");
    const auto antes = Estados(&r.see);
    roteiro().EsperaCaixa(Resposta::Ok, "inconsistências");
    d.btnExec->click();
    EXPECT_EQ(Estados(&r.see), antes);
    EXPECT_EQ(CorPainel(d), QColor(Qt::white));
    EXPECT_TRUE(d.btnExec->isEnabled());
  }
}

// A device without a model: named while the reference is looked for, and the run refuses with
// the network untouched.
TEST_F(JanelaFluxo, DispositivoSemModelo)
{
  CASO c;
  c.see->montatopologia(1);
  // Looked for after the reference generator: the search finds the reference first.
  c.c2->setmodel(nullptr);
  TwFLOW d;
  Mostra(d);
  EXPECT_EQ(d.edtBREF->text(), "Automática");
  const auto antes = Estados(c.see.get());
  roteiro().EsperaCaixa(Resposta::Ok, "Existem Dispositivos sem Modelos.");
  d.btnExec->click();
  // The refused run raises an error box, while the reference search in the next test raises
  // warnings.
  EXPECT_EQ(roteiro().Pedidos().back().caixa.tipo, TipoCaixa::Erro);
  EXPECT_EQ(d.Converg->Linhas(), 0);
  EXPECT_EQ(Estados(c.see.get()), antes);
  EXPECT_TRUE(d.btnExec->isEnabled());

}

TEST_F(JanelaFluxo, DispositivoSemModeloAntesDaReferencia)
{
  CASO c;
  c.see->montatopologia(1);
  c.g1->setmodel(nullptr);
  // Queued before the dialog exists, in the order they come up: the device without a model, then
  // the island left without a reference.
  roteiro().EsperaCaixa(Resposta::Ok, "Existe pelo menos um dispositivo sem modelo (G1).");
  roteiro().EsperaCaixa(Resposta::Ok, "A Ilha # 1 não possui Barra de Referência.");
  TwFLOW d;
  Mostra(d);
  EXPECT_EQ(d.barraReferencia, "Indeterminada");
  EXPECT_EQ(d.edtBREF->text(), "Indeterminada");
  EXPECT_FALSE(d.btnExec->isEnabled());
  for (const auto &p : roteiro().Pedidos())
    EXPECT_EQ(p.caixa.tipo, TipoCaixa::Atencao);
}

// Islands: buses 1, 2 and 3 apart, generators at 1 and 3 only.
TEST_F(JanelaFluxo, IlhasEBarraDeReferencia)
{
  struct Caso
  {
    const char *nome;
    const char *modelo1;  // model of the generator at bus 1
    int escolha;          // combo entry chosen
    const char *caixa;    // box expected at the showing ("Todas"), when any
    const char *bref;
    bool executa;
  };
  // Bus 3 keeps a reference generator, so bus 1's model name decides each case. With PV its island
  // has a generator but no reference, which blocks the run even for "Todas". The lower-case name
  // is refused too: the match is case-sensitive.
  const Caso casos[] = {
      {"todas com referencia", "GERADOR#Mdl:V0", 0, nullptr, "Automática", true},
      {"trifasico", "GERADOR3ph#Mdl:V0+", 0, nullptr, "Automática", true},
      {"todas, uma sem referencia", "GERADOR#Mdl:PV", 0, "não possui Barra de Referência", "Indeterminada", false},
      {"maiusculas diferentes", "gerador#mdl:v0", 0, "não possui Barra de Referência", "Indeterminada", false},
      {"ilha escolhida sem referencia", "GERADOR#Mdl:PV", 1, "não possui Barra de Referência", "Indeterminada", false},
      {"ilha escolhida com referencia", "GERADOR#Mdl:V0", 1, nullptr, "B1", true},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.nome);
    Rede r;
    for (int i = 1; i <= 3; ++i)
      r.barra(i);
    GERADOR *g1 = r.gerador(1, true, 0.0, 1.0);
    // Just the name changes, so the result turns on the name and not on the model's type.
    g1->model()->setname(k.modelo1);
    r.carga(2, 0.1, 0.0);
    r.gerador(3, true, 0.0, 1.0);
    r.see.montatopologia(1);
    SistemaAtual = &r.see;
    int i1 = 0, i3 = 0;
    // The numbering of the islands is left to the engine, so the numbers holding buses 1 and 3 are
    // looked up.
    for (int i = 1; i <= r.see.maxilha(); ++i) {
      if (r.see.ilha(i) == r.bus(1)->ilha())
        i1 = i;
      if (r.see.ilha(i) == r.bus(3)->ilha())
        i3 = i;
    }
    ASSERT_EQ(r.see.maxilha(), 3);
    TwFLOW d;
    if (k.caixa)
      roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(k.caixa));
    Mostra(d);
    // The list runs in ascending number and leaves out bus 2's island, which has a load but no
    // generator.
    EXPECT_EQ(Itens(d.ComboIlhas),
              QStringList({"Todas", QString("Ilha # %1").arg(std::min(i1, i3)), QString("Ilha # %1").arg(std::max(i1, i3))}));
    // The field only says whether to choose: the island picked is bus 1's, whatever its number.
    if (k.escolha) {
      d.ComboIlhas->setCurrentText(QString("Ilha # %1").arg(i1));
      EXPECT_EQ(d.ilha, i1);
    }
    EXPECT_EQ(d.edtBREF->text(), QString::fromUtf8(k.bref));
    EXPECT_EQ(d.btnExec->isEnabled(), k.executa);
    EXPECT_EQ(d.temReferencia, k.executa);
    roteiro().Encerra();
  }
}

TEST_F(JanelaFluxo, SemIlhasComGeradores)
{
  Rede r;
  r.barra(1);
  r.carga(1, 0.1, 0.0);
  r.see.montatopologia(1);
  SistemaAtual = &r.see;
  TwFLOW d;
  Mostra(d);
  // An island without generators is not listed and raises no box, unlike one whose generator is no
  // reference.
  EXPECT_EQ(Itens(d.ComboIlhas), QStringList({"Todas"}));
  EXPECT_EQ(d.edtBREF->text(), "Indeterminada");
  EXPECT_FALSE(d.btnExec->isEnabled());
}

TEST_F(JanelaFluxo, CamposDeOpcao)
{
  CASO c;
  c.see->montatopologia(1);
  TwFLOW d;
  Mostra(d);
  struct Caso
  {
    QLineEdit *campo;
    void (TwFLOW::*saida)();
    const char *texto;
    const char *caixa;  // conversion error expected
    double guardado;
    const char *mostrado;
  };
  // The rows share one dialog and their order matters: a refused entry falls back to the value the
  // row before left, so "0" after "0.5" keeps 0.5. Accepted text stays as typed ("7.9" is stored
  // as 7), while refused text is rewritten from the stored value, so "abc" turns "1e-6" into
  // "1e-06". An iteration count too large for an int stops at 2147483647.
  const Caso casos[] = {
      {d.edtTOLER, &TwFLOW::edtTOLERExit, "0.5", nullptr, 0.5, "0.5"},
      {d.edtTOLER, &TwFLOW::edtTOLERExit, "0", nullptr, 0.5, "0.5"},
      {d.edtTOLER, &TwFLOW::edtTOLERExit, "-1", nullptr, 0.5, "0.5"},
      {d.edtTOLER, &TwFLOW::edtTOLERExit, "1e-6", nullptr, 1e-6, "1e-6"},
      {d.edtTOLER, &TwFLOW::edtTOLERExit, "abc", "não é um valor numérico", 1e-6, "1e-06"},
      {d.edtTOLER, &TwFLOW::edtTOLERExit, "", "não é um valor numérico", 1e-6, "1e-06"},
      {d.edtITERS, &TwFLOW::edtITERSExit, "7.9", nullptr, 7, "7.9"},
      {d.edtITERS, &TwFLOW::edtITERSExit, "-1", nullptr, 7, "7"},
      {d.edtITERS, &TwFLOW::edtITERSExit, "0", nullptr, 0, "0"},
      {d.edtITERS, &TwFLOW::edtITERSExit, "1e30", nullptr, 2147483647, "1e30"},
      {d.edtITERS, &TwFLOW::edtITERSExit, "2x", "não é um valor numérico", 2147483647, "2147483647"},
  };
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.texto);
    if (k.caixa)
      roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(k.caixa));
    Campo(k.campo, k.texto, k.saida, d);
    EXPECT_EQ(k.campo == d.edtTOLER ? d.tolerancia : d.maxIteracoes, k.guardado);
    EXPECT_EQ(k.campo->text(), QString::fromUtf8(k.mostrado));
    roteiro().Encerra();
  }

  // "Caso Base" comes last, so the runs below start from the network's own voltages.
  const std::pair<const char *, int> tensoes[] = {{"Perfil Plano", 2}, {"Linearizado", 4}, {"Automático", 8}, {"Caso Base", 1}};
  for (auto [texto, flag] : tensoes) {
    d.edtTENS->setCurrentText(QString::fromUtf8(texto));
    EXPECT_EQ(d.tensoesIniciais, flag) << texto;
  }

  // The threshold: shown from the arrows, given to the loads only when ticked.
  d.UpDownVZcte->setValue(85);
  // The arrows count in hundredths: 85 reads 0.85.
  EXPECT_EQ(d.edtVZcte->text(), "0.85");
  d.UpDownVZcte->setValue(70);
  d.chkVZcte->click();
  EXPECT_TRUE(d.edtVZcte->isEnabled());
  EXPECT_TRUE(d.UpDownVZcte->isEnabled());
  // The rows above left a tolerance of 1e-6 and a limit of 2147483647, so both are reset before
  // running.
  Campo(d.edtTOLER, "0.001", &TwFLOW::edtTOLERExit, d);
  Campo(d.edtITERS, "20", &TwFLOW::edtITERSExit, d);
  d.btnExec->click();
  // Written as the product because the comparison is exact: in doubles 70 * 0.01 is not the
  // literal 0.7.
  EXPECT_EQ(c.c1->model()->valor("Vc"), 70 * 0.01);
  d.chkVZcte->click();
  EXPECT_FALSE(d.edtVZcte->isEnabled());
  d.btnExec->click();
  // An unticked run writes 0 to the load, so the earlier threshold does not linger.
  EXPECT_EQ(c.c1->model()->valor("Vc"), 0.0);
}

// The public 9-bus case: the dialog's voltages against the independent reference solution.
TEST_F(JanelaFluxo, NoveBarrasContraAReferencia)
{
  const std::string arquivo = std::string(VZ_DATA_DIR) + "/pwf/pwfjl-9bus.pwf";
  const std::string csv = std::string(VZ_DATA_DIR) + "/pwf/reference/pwfjl-9bus.csv";
  if (!std::filesystem::exists(arquivo) || !std::filesystem::exists(csv))
    GTEST_SKIP() << "sem o arquivo " << arquivo;
  std::vector<double> erros;
  // Each pass imports the case afresh, since a solved network would change the next starting
  // point. The first collects the direct run's mismatches, the second runs the dialog.
  for (int vez = 0; vez < 2; ++vez) {
    ANAREDE a;
    ASSERT_GT(importa(a, arquivo), 0);
    SEE see("caso");
    a.converte(&see, 1, 0);
    see.montatopologia(0);
    see.ativadata("LFLOW");
    if (vez == 0) {
      Direto ref(&see, 0.001, 20, 1, 0x100);
      ASSERT_EQ(ref.status, 0);
      erros = ref.erros;
      continue;
    }
    SistemaAtual = &see;
    TwFLOW d;
    Mostra(d);
    // Matches the 0x100 given to Direto above in place of its default 0x200; otherwise the rows
    // could differ.
    d.chkLIMT->setChecked(true);
    d.btnExec->click();
    EXPECT_EQ(CorPainel(d), QColor(0, 255, 0));
    ASSERT_EQ(d.Converg->Linhas(), static_cast<int>(erros.size()));
    for (int k = 0; k < d.Converg->Linhas(); ++k)
      EXPECT_EQ(d.Converg->Linha(k).value(1), QString::asprintf("%.4g", erros[static_cast<size_t>(k)]));
    for (const auto &[n, s] : referencia(csv)) {
      SCOPED_TRACE(n);
      BARMTO *b = see.area()->buscabarmtoid(n);
      ASSERT_TRUE(b);
      const complex v = b->state()->tensao(1);
      // The magnitude must agree within 0.0001 pu and the angle, turned from radians to degrees,
      // within 0.01 degree.
      EXPECT_NEAR(std::abs(v), s.v, 1e-4);
      EXPECT_NEAR(std::arg(v) * 180.0 / M_PI, s.a, 0.01);
    }
    // The network dies at the end of this pass, before TearDown would clear the pointer.
    SistemaAtual = nullptr;
  }
}

// "Relatório" shows the report window on the network the run left; "&Ajuda" the load flow's page.
TEST_F(JanelaFluxo, RelatorioEAjuda)
{
  CASO c;
  c.see->montatopologia(1);
  TwFLOW d;
  Mostra(d);
  d.btnExec->click();
  // Stays at -1 if the window never opens, so the check after the click fails.
  int barras = -1;
  // Set up before the click, which does not return until the modal window is closed from in here.
  NoProximoModal([&](QWidget *w) {
    auto *r = qobject_cast<TwFLOW_RELA *>(w);
    ASSERT_NE(r, nullptr);
    barras = static_cast<int>(r->listaBarras.size());
    r->close();
  });
  d.btnRelatorios->click();
  EXPECT_EQ(barras, 3);
  roteiro().EsperaAjuda(0);
  d.btnAjuda->click();
}
