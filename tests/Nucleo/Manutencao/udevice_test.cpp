// The device dialog base through a small dialog of a load built through the engine, with the
// models of the program's library and catalogue: the stored definitions an add creates, changing
// a model, editing an active load-flow model, Cancel, models the library or the catalogue lacks,
// and OK refusing cells that are not numbers before anything is written.
#include "../rede.h"
#include "dialogos.h"
#include "impressao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Udevice.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "roteiro.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The path comes from the VZ_SOURCE_DIR macro, so the tests read the library in the source tree
// whatever the working directory is.
std::string Biblioteca()
{
  return std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";
}

// A load's dialog on the base: one nominal row, the catalogue's load models.
class DialogoCarga : public TwDEVICE
{
public:
  // Inicia is called from this body rather than from the base constructor: by now carga_ is set
  // and virtual calls reach the overrides below. A load with three phases passes 3; any other
  // count passes 1.
  DialogoCarga(int adicionando, SHUNT *carga) : TwDEVICE(nullptr), carga_(carga)
  {
    Inicia(carga, adicionando, carga->model3ph() == 3 ? 3 : 1);
  }

  // The dialog keeps ownership of the model. Ask again after picking another caption instead of
  // keeping the pointer, and don't use it once the dialog is gone.
  MODEL *Fluxo() const { return ModeloFluxo.get(); }
  MODEL *Dinamico() const { return ModeloDinamico.get(); }
  bool Editados() const { return FluxoEditado || DinamicoEditado; }
  using TwDEVICE::AjustaComboModelo;
  using TwDEVICE::LegendaModelo;
  using TwDEVICE::PreencheComboModelos;

  // Picks a caption as the user does.
  static void Escolhe(QComboBox *c, const QString &legenda)
  {
    // findText gives -1 for a caption that is not in the list. The ASSERT then leaves this helper
    // but not the calling test, so later checks in the caller still run.
    const int i = c->findText(legenda);
    ASSERT_GE(i, 0) << legenda.toStdString();
    c->setCurrentIndex(i);
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so it is emitted
    // by hand. It goes out even when the index did not change, which is what picking the current
    // caption again needs.
    emit c->activated(i);
  }

protected:
  void MostraDados() override
  {
    setWindowTitle(Adicionando ? "Adicionando Carga" : "Editando Carga");
    grdNominal->setRowCount(1);
    grdNominal->PoeCelula(0, 0, "Snom");
    grdNominal->PoeCelula(0, 1, "MVA");
    // The fill returns how many models it listed; zero sets the flag saying that this page has no
    // models to offer.
    SemModelosFluxo = PreencheComboModelos(cmbModelFlow, "CARGA", GrupoEstatico) == 0;
    SemModelosDinamicos = PreencheComboModelos(cmbModelDynamic, "CARGA", GrupoDinamico) == 0;
  }
  void ValoresPadrao() override {}
  bool ExisteErro() override { return false; }
  void MostraModeloDinamico() override { MostraParametrosModelo(grdDynamicParm, ModeloDinamico.get()); }
  void FormShow() override
  {
    CarregaIdentificacao();
    grdNominal->PoeCelula(0, 2, FormatFloat("0.00", carga_->snom()));
    CarregaModeloFluxo();
    CarregaModeloDinamico();
  }
  // TextoParaReal relies on OK having refused cells that are not numbers before this runs;
  // CelulaQueNaoEhNumeroNadaEscreve checks that.
  void GravaDados() override
  {
    GravaIdentificacao();
    carga_->setsnom(TextoParaReal(grdNominal->Celula(0, 2)));
    GravaModeloFluxo();
    GravaModeloDinamico();
  }

private:
  SHUNT *carga_;
};

// Looks the parameter up by its name in column 0 and returns the text of column 2. A missing row
// gives a marker such as "(sem P1)", which a test can tell apart from an empty cell.
QString Valor(GradeTexto *g, const char *nome)
{
  for (int l = 0; l < g->rowCount(); ++l)
    if (g->Celula(l, 0) == nome)
      return g->Celula(l, 2);
  return "(sem " + QString(nome) + ")";
}

// Writes column 2 of the rows with this name. A name that is not in the grid changes nothing and
// reports nothing.
void PoeValor(GradeTexto *g, const char *nome, const QString &valor)
{
  for (int l = 0; l < g->rowCount(); ++l)
    if (g->Celula(l, 0) == nome)
      g->PoeCelula(l, 2, valor);
}

// Each test gets a new network with one load on bus 1 of SE1, and a new catalogue. The model
// library is opened once for the whole suite, so a test that swaps it has to put it back.
class DialogoDispositivo : public testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(Biblioteca().c_str()), 0); }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    // The catalogue is a global: it is filled here before a test can build a dialog, and TearDown
    // deletes it and clears the pointer.
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
    // The bus must exist before the load is connected to it, and the topology is built once both
    // are in place.
    rede.barra(se, 1);
    se->addshunt(carga, 1);
    rede.see->montatopologia(1);
  }
  void TearDown() override
  {
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }

  // Runs the dialog on the load: acao on it once shown, then the modal result.
  int Executa(int adicionando, std::function<void(DialogoCarga *)> acao)
  {
    // The dialog lives only for this call, so anything read from it has to be checked inside acao.
    DialogoCarga dlg(adicionando, carga);
    return ExecutaModal(dlg, acao);
  }
  // The load as added through the dialog with its first catalogue models.
  void Adiciona()
  {
    // The modal result is 1 for OK; the Cancel test expects 2.
    ASSERT_EQ(Executa(1, [](DialogoCarga *d) { d->btnOK->click(); }), 1);
  }
  // Saves the network and returns the file's text, so that comparing two calls shows whether
  // anything saved has changed. The title is fixed so that it cannot differ between them.
  std::string Caso()
  {
    const fs::path f = fs::path(testing::TempDir()) / "dispositivo.fdx";
    // EXPECT rather than ASSERT, since GoogleTest's fatal assertions need a function returning
    // void.
    EXPECT_TRUE(savesee(f.c_str(), rede.see.get(), "teste"));
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Definitions count from 1: after an add through the dialog, 1 is the load-flow one and 2 the
  // dynamic one.
  VLXML *Def(int i) const { return carga->data()->xml(i); }

  // Keep rede first: members are initialised in declaration order and se is created through it.
  // The load is handed to the substation in SetUp.
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE1");
  CARGA *carga = new CARGA("C1", 1, 1);
};

} // namespace

TEST_F(DialogoDispositivo, AdicionarGuardaFluxoEDinamico)
{
  Executa(1, [](DialogoCarga *d) {
    EXPECT_TRUE(d->PaginaVisivel(d->tabFlow));
    EXPECT_TRUE(d->PaginaVisivel(d->tabDynamic));
    EXPECT_EQ(d->cmbModelFlow->currentText(), "Modelo P Constante");
    EXPECT_EQ(d->cmbModelDynamic->currentText(), "Modelo Z Constante");
    // The first models of the lists are proposed without counting as an edit, yet OK must still
    // store them because the load is being added.
    EXPECT_FALSE(d->Editados());
    d->btnOK->click();
  });
  ASSERT_EQ(carga->data()->maxxml(), 2);
  EXPECT_STREQ(Def(1)->tag(), "LFLOW");
  EXPECT_STREQ(Def(1)->id(), "CARGA#pcte");
  // The two definitions differ in padrao: 0 for the load-flow model and 1 for the dynamic one.
  EXPECT_EQ(Def(1)->padrao(), 0);
  EXPECT_STREQ(Def(2)->tag(), "DYNAMIC");
  EXPECT_STREQ(Def(2)->id(), "CARGA#zcte");
  EXPECT_EQ(Def(2)->padrao(), 1);
}

TEST_F(DialogoDispositivo, TrocaDeModeloGuardaOsValoresComuns)
{
  Executa(1, [](DialogoCarga *d) {
    d->pagModels->setCurrentWidget(d->tabFlow);
    DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo ZIP");
    EXPECT_STREQ(d->Fluxo()->name(), "CARGA#Mdl:ZIP");
    EXPECT_TRUE(d->Editados());
    PoeValor(d->grdFlowParm, "P", "50");
    PoeValor(d->grdFlowParm, "P1", "30");
    PoeValor(d->grdFlowParm, "Vo", "1.05");
    // Going from ZIP to exponential carries over the values whose names both models have. P and Vo
    // keep what was typed, np exists only in the new model and shows its own 1, and P1 has no row
    // any more.
    DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo Exponencial");
    EXPECT_EQ(Valor(d->grdFlowParm, "P"), "50");
    EXPECT_EQ(Valor(d->grdFlowParm, "Vo"), "1.05");
    EXPECT_EQ(Valor(d->grdFlowParm, "np"), "1");
    EXPECT_EQ(Valor(d->grdFlowParm, "P1"), "(sem P1)");
    d->btnOK->click();
  });
  // model() hands over a model that the test must free, hence the unique_ptr.
  std::unique_ptr<MODEL> m(Def(1)->model());
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->name(), "CARGA#Mdl:expo");
  EXPECT_STREQ(Def(1)->id(), "CARGA#Mdl:expo");
  // The grid and the model use different scales for P: 50 typed is stored as 0.5. Vo has no such
  // factor and stays 1.05.
  EXPECT_DOUBLE_EQ(m->valor("P"), 0.5);
  EXPECT_DOUBLE_EQ(m->valor("Vo"), 1.05);
}

TEST_F(DialogoDispositivo, MesmaLegendaNadaMudaECancelarNadaEscreve)
{
  Adiciona();
  // Taken after the add, so it already holds both definitions and is the reference for both runs
  // below.
  const std::string antes = Caso();
  // The address is kept, not just the name, so that replacing the model with an equal one would
  // also be noticed.
  MODEL *instalado = carga->model();
  // The current caption again: no edit flag, OK rewrites nothing.
  Executa(0, [](DialogoCarga *d) {
    DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo P Constante");
    DialogoCarga::Escolhe(d->cmbModelDynamic, "Modelo Z Constante");
    EXPECT_FALSE(d->Editados());
    d->btnOK->click();
  });
  EXPECT_EQ(Caso(), antes);
  // Another model and a value, then Cancel.
  EXPECT_EQ(Executa(0,
                    [](DialogoCarga *d) {
                      DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo ZIP");
                      PoeValor(d->grdFlowParm, "Vo", "2");
                      // By now a model, a parameter and the name are all pending; Cancel has to
                      // drop the three.
                      d->edtName->setText("outro");
                      d->btnCancel->click();
                    }),
            2);
  EXPECT_EQ(Caso(), antes);
  EXPECT_EQ(carga->model(), instalado);
}

TEST_F(DialogoDispositivo, FluxoAtivoMostraOInstaladoEOkReinstala)
{
  Adiciona();
  Executa(0, [](DialogoCarga *d) {
    DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo Exponencial");
    d->btnOK->click();
  });
  // Activating the LFLOW data installs the stored model in the load, and AplicativoAtivo is set to
  // match. Both are needed for the dialog to find load flow active.
  rede.see->ativadata("LFLOW");
  AplicativoAtivo = "LFLOW";
  ASSERT_NE(carga->model(), nullptr);
  ASSERT_STREQ(carga->model()->name(), "CARGA#Mdl:expo");
  // This changes the installed model alone; the stored definition still has the np it was saved
  // with.
  carga->model()->setvalor("np", 1.7, nullptr);

  Executa(0, [](DialogoCarga *d) {
    // 1.7 can come only from the installed model, so this proves which of the two the dialog
    // shows.
    EXPECT_EQ(Valor(d->grdFlowParm, "np"), "1.7");
    PoeValor(d->grdFlowParm, "Vo", "0.95");
    d->btnOK->click();
  });
  // OK wrote the whole grid back: the np set on the installed model and the Vo typed in the dialog
  // both reach the stored definition.
  std::unique_ptr<MODEL> guardado(Def(1)->model());
  EXPECT_DOUBLE_EQ(guardado->valor("np"), 1.7);
  EXPECT_DOUBLE_EQ(guardado->valor("Vo"), 0.95);
  // The model is asked for again because OK may have replaced the one used above.
  ASSERT_NE(carga->model(), nullptr);
  EXPECT_STREQ(carga->model()->name(), "CARGA#Mdl:expo");
  EXPECT_DOUBLE_EQ(carga->model()->valor("Vo"), 0.95);
  EXPECT_DOUBLE_EQ(carga->model()->valor("np"), 1.7);
}

// Unlike load flow, OK on an active dynamic model updates the stored definition and leaves the
// installed model as it is, down to the same address.
TEST_F(DialogoDispositivo, DinamicoGuardadoSemReinstalar)
{
  Adiciona();
  rede.see->ativadata("DYNAMIC");
  AplicativoAtivo = "DYNAMIC";
  MODEL *instalado = carga->model();
  ASSERT_NE(instalado, nullptr);
  ASSERT_STREQ(instalado->name(), "CARGA#zcte");
  Executa(0, [](DialogoCarga *d) {
    DialogoCarga::Escolhe(d->cmbModelDynamic, "Modelo ZIP");
    d->btnOK->click();
  });
  EXPECT_STREQ(Def(2)->id(), "CARGA#Mdl:ZIP");
  EXPECT_EQ(carga->model(), instalado);
  // The next activation installs it.
  rede.see->ativadata("DYNAMIC");
  EXPECT_STREQ(carga->model()->name(), "CARGA#Mdl:ZIP");
}

TEST_F(DialogoDispositivo, ModeloForaDaBibliotecaVolta)
{
  // A library without the exponential load.
  std::ifstream in(Biblioteca());
  std::stringstream s;
  s << in.rdbuf();
  // The lazy [\s\S]*? crosses line breaks and stops at the first closing tag. A greedy match would
  // take every model up to the last one.
  const std::string sem =
      std::regex_replace(s.str(), std::regex(R"(<MODEL id="CARGA#Mdl:expo">[\s\S]*?</MODEL>)"), "");
  // An equal size would mean that the pattern matched nothing and the library still had the model,
  // leaving the test without its subject.
  ASSERT_NE(sem.size(), s.str().size());
  const fs::path f = fs::path(testing::TempDir()) / "LIBMODELS-sem-expo.xml";
  std::ofstream(f) << sem;
  closelibmodels();
  ASSERT_EQ(openlibmodels(f.c_str()), 0);

  Executa(1, [](DialogoCarga *d) {
    DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo ZIP");
    // The box opens while the choice is being handled, so the answer has to be queued before the
    // choice is made.
    roteiro().EsperaCaixa(Resposta::Ok, "O Modelo CARGA#Mdl:expo não foi cadastrado no Veltrazon.");
    DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo Exponencial");
    // After the refusal the caption and the model must agree again: both go back to ZIP, the last
    // choice that worked.
    EXPECT_EQ(d->cmbModelFlow->currentText(), "Modelo ZIP");
    EXPECT_STREQ(d->Fluxo()->name(), "CARGA#Mdl:ZIP");
    d->btnCancel->click();
  });
  // The library is shared by the suite, so the full one is opened again for the tests that follow.
  closelibmodels();
  ASSERT_EQ(openlibmodels(Biblioteca().c_str()), 0);
}

TEST_F(DialogoDispositivo, ModeloForaDoCatalogoEscondeAPagina)
{
  rede.define(carga, "LFLOW", "CARGA#outro");
  rede.define(carga, "DYNAMIC", "CARGA#outro2");
  const std::string antes = Caso();
  // Both answers are queued before the dialog is built, load flow first and then dynamic, in the
  // order the boxes are expected.
  roteiro().EsperaCaixa(Resposta::Ok,
                        "O Veltrazon não disponibiliza o modelo CARGA#outro para o aplicativo Fluxo de Potência.");
  roteiro().EsperaCaixa(Resposta::Ok,
                        "O Veltrazon não disponibiliza o modelo CARGA#outro2 para o aplicativo Simulação Dinâmica.");
  Executa(0, [](DialogoCarga *d) {
    EXPECT_FALSE(d->PaginaVisivel(d->tabFlow));
    EXPECT_FALSE(d->PaginaVisivel(d->tabDynamic));
    // With both pages hidden, OK must leave the unknown definitions in place rather than drop or
    // replace them.
    d->btnOK->click();
  });
  EXPECT_EQ(Caso(), antes);
}

TEST_F(DialogoDispositivo, CelulaQueNaoEhNumeroNadaEscreve)
{
  Adiciona();
  const std::string antes = Caso();
  struct Celulas
  {
    const char *nominal;
    // Each row has one bad cell: the nominal value in the first two, the parameter in the others.
    // Empty text is refused, and so is a decimal comma, as in "1,5".
    const char *parametro;
  } casos[] = {{"abc", "1"}, {"", "1"}, {"10", "1,5"}, {"10", ""}};
  for (const Celulas &c : casos) {
    Executa(0, [&c](DialogoCarga *d) {
      d->edtName->setText("Nova");
      d->grdNominal->PoeCelula(0, 2, c.nominal);
      DialogoCarga::Escolhe(d->cmbModelFlow, "Modelo ZIP");
      PoeValor(d->grdFlowParm, "Vo", c.parametro);
      roteiro().EsperaCaixa(Resposta::Ok, "Número inválido.");
      d->btnOK->click();
      EXPECT_TRUE(d->isVisible());
      // The refusal brings up the page holding the bad cell. With "abc" that is the nominal page;
      // with "10" and "1,5" the nominal cell passes and the load-flow page is shown.
      EXPECT_EQ(d->pagModels->currentWidget(), EhNumero(c.nominal) ? d->tabFlow : d->tabNominal);
      // OK left the dialog open, so Cancel is needed to end the modal run.
      d->btnCancel->click();
    });
  }
  EXPECT_EQ(Caso(), antes);
}

TEST_F(DialogoDispositivo, IdForaDoCatalogoUmaVezAntesDoUltimoItem)
{
  auto *tri = new CARGA("C3", 1, 3);
  se->addshunt(tri, 1);
  DialogoCarga dlg(0, tri);
  QComboBox c;
  // Eight captions take indices 0 to 7, with the user-defined device last. An id from outside the
  // catalogue goes just before it, at 7, and pushes it to 8.
  const int n = dlg.PreencheComboModelos(&c, "MAQ_SINC", GrupoDinamico);
  ASSERT_EQ(n, 8);
  ASSERT_EQ(c.itemText(7), "Disp.Def.Usuário");
  // The first id is inserted and makes nine items, the repeated one adds nothing, and the third
  // takes the place of the first. The count therefore stays at 9 through all three passes.
  for (const char *id : {"MaqSincr#meu", "MaqSincr#meu", "MaqSincr#outro"}) {
    SelecionaItemCombo(&c, dlg.LegendaModelo(id, "MAQ_SINC"));
    dlg.AjustaComboModelo(&c, "MAQ_SINC", id);
    ASSERT_EQ(c.count(), 9) << id;
    EXPECT_EQ(c.itemText(6), "Mod. ANATEM MD03 Yg");
    EXPECT_EQ(c.itemText(7), id);
    EXPECT_EQ(c.currentIndex(), 7);
    EXPECT_EQ(c.itemText(8), "Disp.Def.Usuário");
  }
  // With a catalogue item selected, an unknown id is neither added nor put in place of the earlier
  // one.
  c.setCurrentIndex(2);
  dlg.AjustaComboModelo(&c, "MAQ_SINC", "MaqSincr#x");
  EXPECT_EQ(c.count(), 9);
  EXPECT_EQ(c.itemText(7), "MaqSincr#outro");
}

// Checks nothing about the picture itself; it leaves an image of the load-flow page with the ZIP
// parameters.
TEST_F(DialogoDispositivo, Foto)
{
  Adiciona();
  DialogoCarga dlg(0, carga);
  dlg.show();
  dlg.pagModels->setCurrentWidget(dlg.tabFlow);
  DialogoCarga::Escolhe(dlg.cmbModelFlow, "Modelo ZIP");
  SalvaFoto(&dlg, "wDEVICE-fluxo");
}
