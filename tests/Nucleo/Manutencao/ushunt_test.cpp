// The shunt device dialog on a small case built through the engine, with the program's library
// and catalogue: captions by kind, the checks of OK, the point and circuit proposal, writing the
// device back, and the generator's sub-models of "DINÂMICO Síncrono".
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "roteiro.h"

#include <QComboBox>
#include <QFrame>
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

// Drives the shunt dialog through its real widgets and checks the effect on the device. Each test
// starts from a fresh network with load C1 on point 1, while the model library is opened once and
// shared by the suite. Modal actions and expected message boxes are registered before the call
// that triggers them, because a modal dialog blocks its caller until it closes. Results are then
// read from the device, from its stored DYNAMIC model, or from the saved network as text, which
// shows that a refused or cancelled dialog changed nothing.
std::string Biblioteca()
{
  return std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml";
}

// QComboBox emits activated only for a user's choice, so setCurrentIndex alone would not run
// handlers tied to that signal; it is emitted by hand. A missing caption fails the test but
// returns from this helper only, so the caller goes on with the old selection.
void Escolhe(QComboBox *c, const QString &legenda)
{
  const int i = c->findText(legenda);
  ASSERT_GE(i, 0) << legenda.toStdString();
  c->setCurrentIndex(i);
  emit c->activated(i);
}

void PoeValor(GradeTexto *g, const char *nome, const QString &valor)
{
  for (int l = 0; l < g->rowCount(); ++l)
    if (g->Celula(l, 0) == nome)
      g->PoeCelula(l, 2, valor);
}

// The names of the group's sub-models.
std::vector<std::string> Submodelos(MODEL *grupo)
{
  std::vector<std::string> r;
  // Sub-models are numbered from 1 to maxgrp() inclusive. A null group gives an empty list, so a
  // comparison fails instead of crashing.
  for (int i = 1; grupo && i <= grupo->maxgrp(); ++i)
    r.push_back(grupo->grp(i)->name());
  return r;
}

class DialogoShunt : public testing::Test
{
protected:
  // Opened once for all the tests, so a test that swaps the library has to put this one back
  // before it ends.
  static void SetUpTestSuite() { ASSERT_EQ(openlibmodels(Biblioteca().c_str()), 0); }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
    // Point 2 is the only three-phase bar. Point 6 has no bar at all: it comes only from the
    // breaker between 1 and 6, which gives the tests a point without a name.
    rede.barra(se, 1, 1);
    rede.barra(se, 2, 3);
    rede.barra(se, 3, 1);
    se->addlogico(new DISJNT("DJ", 1, 1, 1), 1, 6);
    se->addshunt(carga, 1);
    rede.see->montatopologia(1);
  }
  void TearDown() override
  {
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }

  // Runs the dialog: acao on it once shown, then the modal result.
  int Executa(SHUNT *d, int novo, std::function<void(TwSHUNT *)> acao)
  {
    TwSHUNT dlg(nullptr, novo, d);
    // Registered before exec(), which does not return until the dialog closes. The action
    // therefore has to end by closing it, with OK or Cancel.
    NoProximoModal([acao](QWidget *w) { acao(static_cast<TwSHUNT *>(w)); });
    return dlg.exec();
  }
  std::string Gravado()
  {
    const fs::path f = fs::path(testing::TempDir()) / "shunt.fdx";
    EXPECT_TRUE(savesee(f.c_str(), rede.see.get(), "teste"));
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The dynamic model stored by the device.
  std::unique_ptr<MODEL> Dinamico(DEVICE *d)
  {
    // Index 0 means the device has no DYNAMIC attribute and gives null. Otherwise the unique_ptr
    // takes over the MODEL, so the caller must not free it again.
    const int i = IndiceAtributoAplicacao(d, "DYNAMIC");
    return std::unique_ptr<MODEL>(i ? d->data()->xml(i)->model() : nullptr);
  }
  GERADOR *Gerador(int modelo, int ponto)
  {
    auto *g = new GERADOR("G", 1, modelo);
    se->addshunt(g, ponto);
    rede.see->montatopologia(1);
    return g;
  }

  // rede has to be declared first: members are initialised in declaration order and se is created
  // from it. carga joins the network only in SetUp.
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE1");
  CARGA *carga = new CARGA("C1", 1, 1);
};

} // namespace

TEST_F(DialogoShunt, TitulosPorTipo)
{
  struct Caso
  {
    SHUNT *d;
    QString adicionando, editando;
  } casos[] = {{new GERADOR("x", 2, 1), "Adicionando Gerador", "Editando Gerador"},
               {new CARGA("x", 2, 1), "Adicionando Carga", "Editando Carga"},
               {new CAPACTR("x", 2, 1), "Adicionando Capacitor", "Editando Capacitor"},
               {new REATOR("x", 2, 1), "Adicionando Reator", "Editando Reator"},
               {new DISP_SHT("x", 2, 1), "Adicionando Dispositivo Shunt", "Editando Dispositivo Shunt"}};
  for (const Caso &c : casos) {
    se->addshunt(c.d, 3);
    for (int novo : {1, 0}) {
      TwSHUNT dlg(nullptr, novo, c.d);
      EXPECT_EQ(dlg.windowTitle(), novo ? c.adicionando : c.editando);
      EXPECT_EQ(dlg.objectName(), "wSHUNT");
    }
    se->delshunt(c.d);
  }
  // A kind the catalogue lacks: notice 1190, the form's caption.
  auto *motor = new MOTOR("M", 2, 1);
  se->addshunt(motor, 3);
  // The box appears while the dialog is being constructed, so it has to be expected beforehand.
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1190));
  TwSHUNT dlg(nullptr, 0, motor);
  EXPECT_EQ(dlg.windowTitle(), "wSHUNT");
}

TEST_F(DialogoShunt, CarregaEGravaODispositivo)
{
  auto *empresa = rede.see->addempresa(new EMPRESA(1, "CIA"));
  carga->setsnom(12.5);
  carga->setvnom(13.8);
  Executa(carga, 0, [](TwSHUNT *d) {
    EXPECT_EQ(d->edtName->text(), "C1");
    EXPECT_EQ(d->cmbCompany->currentText(), "Sem Empresa");
    EXPECT_EQ(d->edtSubs->text(), "SE1");
    EXPECT_EQ(d->edtArea->text(), DoMotor(SistemaAtual->area()->name()));
    // Single-phase points only, the device's own selected.
    QStringList pontos;
    for (int i = 0; i < d->cmbPto01->count(); ++i)
      pontos << d->cmbPto01->itemText(i);
    EXPECT_EQ(pontos, QStringList({"1", "3", "6"}));
    EXPECT_EQ(d->cmbPto01->currentText(), "1");
    EXPECT_EQ(d->edtPto01->text(), "B1");
    EXPECT_EQ(d->edtCircuit->text(), "1");
    EXPECT_EQ(d->grdNominal->Celula(0, 0), "Snom");
    EXPECT_EQ(d->grdNominal->Celula(0, 2), "12.50");
    EXPECT_EQ(d->grdNominal->Celula(1, 0), "Vnom");
    EXPECT_EQ(d->grdNominal->Celula(1, 2), "13.80");
    EXPECT_FALSE(d->btnLogicPto01->isEnabled());

    // Another point: its name or "Nó", and the first free circuit there.
    Escolhe(d->cmbPto01, "6");
    EXPECT_EQ(d->edtPto01->text(), "Nó");
    EXPECT_EQ(d->edtCircuit->text(), "1");
    Escolhe(d->cmbPto01, "3");
    EXPECT_EQ(d->edtPto01->text(), "B3");
    // Choosing a point replaces the circuit with a proposal, so 4 is typed after the choice. The
    // spaces around the name below are there to be trimmed: "Carga Nova" is what must be stored.
    d->edtCircuit->setText("4");
    d->edtName->setText("  Carga Nova ");
    d->cmbCompany->setCurrentIndex(d->cmbCompany->findText("CIA"));
    d->grdNominal->PoeCelula(0, 2, "20");
    d->grdNominal->PoeCelula(1, 2, "0.38");
    d->btnOK->click();
  });
  EXPECT_STREQ(carga->name(), "Carga Nova");
  EXPECT_EQ(carga->owner(), empresa);
  EXPECT_EQ(carga->no()->id(), 3);
  EXPECT_EQ(carga->cir(), 4);
  EXPECT_DOUBLE_EQ(carga->snom(), 20);
  EXPECT_DOUBLE_EQ(carga->vnom(), 0.38);
}

TEST_F(DialogoShunt, OkRecusaAntesDeEscrever)
{
  auto *outra = new CARGA("C2", 1, 1);
  se->addshunt(outra, 3);
  auto *tri = new CARGA("C3", 1, 3);
  se->addshunt(tri, 2);
  rede.see->montatopologia(1);
  const std::string antes = Gravado();
  // Each row spoils one field and leaves the others valid, which ties the expected message to that
  // check. C2 on point 3, circuit 1, provides both the taken name and the taken circuit. A blank
  // nominal value and a non-numeric one get different messages, while an empty circuit and circuit
  // 0 share one.
  struct Caso
  {
    const char *nome;
    const char *ponto; // null: no point selected
    const char *circuito, *snom, *vnom;
    QString erro;
  } casos[] = {
      {"  ", "1", "1", "1", "1", "Nome inválido."},
      {"C2", "1", "1", "1", "1", "O Nome já esta sendo utilizado por outro Dispositivo."},
      {"X", nullptr, "1", "1", "1", "Ponto de Instalação 01 inválido."},
      {"X", "1", "", "1", "1", "Número inválido."},
      {"X", "1", "0", "1", "1", "Número inválido."},
      {"X", "3", "1", "1", "1", "O Número de Circuito já existe no Ponto de Instalação selecionado."},
      {"X", "1", "1", " ", "1", "O Dado Nominal não pode ser nulo."},
      {"X", "1", "1", "1", "", "O Dado Nominal não pode ser nulo."},
      {"X", "1", "1", "abc", "1", "Número inválido."},
  };
  for (const Caso &c : casos) {
    Executa(carga, 0, [&c](TwSHUNT *d) {
      d->edtName->setText(c.nome);
      if (c.ponto)
        Escolhe(d->cmbPto01, c.ponto);
      else
        d->cmbPto01->setCurrentIndex(-1);
      d->edtCircuit->setText(c.circuito);
      d->grdNominal->PoeCelula(0, 2, c.snom);
      d->grdNominal->PoeCelula(1, 2, c.vnom);
      roteiro().EsperaCaixa(Resposta::Ok, c.erro);
      d->btnOK->click();
      EXPECT_TRUE(d->isVisible()) << c.erro.toStdString();
      d->btnCancel->click();
    });
  }
  EXPECT_EQ(Gravado(), antes);

  // Its own name, point and circuit pass.
  EXPECT_EQ(Executa(carga, 0, [](TwSHUNT *d) { d->btnOK->click(); }), 1);
}

TEST_F(DialogoShunt, GeradorSincronoComSubmodelosPadrao)
{
  // The same steps on a single-phase and a three-phase generator must differ only in the machine
  // stored: MaqSincr for 1, MaqSincr3ph for 3. The second goes on point 2 because that is the
  // three-phase bar.
  struct Caso
  {
    int modelo, ponto;
    const char *maquina;
  } casos[] = {{1, 1, "MaqSincr#Mdl:I"}, {3, 2, "MaqSincr3ph#Mdl:I"}};
  for (const Caso &c : casos) {
    GERADOR *g = Gerador(c.modelo, c.ponto);
    Executa(g, 1, [](TwSHUNT *d) {
      EXPECT_EQ(d->windowTitle(), "Adicionando Gerador");
      EXPECT_TRUE(d->PaginaVisivel(d->tabFlow));
      EXPECT_TRUE(d->PaginaVisivel(d->tabDynamic));
      EXPECT_EQ(d->cmbModelDynamic->currentIndex(), 0);
      // isHidden() reads the widget's own state, whereas isVisible() would also be false whenever
      // the dynamic page is not the current one.
      EXPECT_TRUE(d->pnlDynGerdStd->isHidden());
      d->pagModels->setCurrentWidget(d->tabDynamic);
      Escolhe(d->cmbModelDynamic, "DINÂMICO Síncrono");
      EXPECT_FALSE(d->pnlDynGerdStd->isHidden());
      EXPECT_TRUE(d->grdDynamicParm->isHidden());
      EXPECT_EQ(d->cmbAvr->currentText(), "Sem Reg. de Tensão");
      EXPECT_EQ(d->cmbGov->currentText(), "Sem Reg. de Velocidade");
      EXPECT_EQ(d->cmbPss->currentText(), "Sem Estabilizador");
      // Away and back: the lists follow the new working copy.
      Escolhe(d->cmbModelDynamic, d->cmbModelDynamic->itemText(0));
      EXPECT_TRUE(d->pnlDynGerdStd->isHidden());
      EXPECT_FALSE(d->grdDynamicParm->isHidden());
      Escolhe(d->cmbModelDynamic, "DINÂMICO Síncrono");
      EXPECT_EQ(d->cmbPss->currentText(), "Sem Estabilizador");
      d->btnOK->click();
    });
    std::unique_ptr<MODEL> m = Dinamico(g);
    ASSERT_NE(m, nullptr) << c.modelo;
    EXPECT_STREQ(m->name(), "GERADOR#GRP");
    // Lists left untouched still store three sub-models: the machine and a #REF entry each for
    // RegTensao and CtrlVeloc. "Sem Estabilizador" adds no entry.
    EXPECT_EQ(Submodelos(m.get()), (std::vector<std::string>{c.maquina, "RegTensao#REF", "CtrlVeloc#REF"}));
    se->delshunt(g);
  }
}

TEST_F(DialogoShunt, EstabilizadorEscolhidoERetirado)
{
  GERADOR *g = Gerador(1, 3);
  Executa(g, 1, [](TwSHUNT *d) {
    d->pagModels->setCurrentWidget(d->tabDynamic);
    Escolhe(d->cmbModelDynamic, "DINÂMICO Síncrono");
    d->btnOK->click();
  });
  // Editing: a stabiliser and a regulator chosen, the stabiliser's parameters edited.
  Executa(g, 0, [](TwSHUNT *d) {
    EXPECT_FALSE(d->pnlDynGerdStd->isHidden());
    EXPECT_EQ(d->cmbMaq->currentText(), "Modelo I");
    d->pagModels->setCurrentWidget(d->tabDynamic);
    Escolhe(d->cmbPss, "Modelo PSS_w");
    Escolhe(d->cmbAvr, "Modelo Ka");
    // Nested inside the outer dialog's action: btnPss->click() opens the model editor and returns
    // only when it closes, so the editor's action has to be in place first. The outer OK that
    // follows is what stores Ks = 33 in the device.
    NoProximoModal([](QWidget *w) {
      auto *m = static_cast<TwMODEL *>(w);
      EXPECT_EQ(m->EditPARMId->text(), "PSS#Mdl:w");
      PoeValor(m->GridPARM, "Ks", "33");
      m->BitBtnDeviceOK->click();
    });
    d->btnPss->click();
    d->btnOK->click();
  });
  std::unique_ptr<MODEL> m = Dinamico(g);
  // The order follows the choices. Starting from machine, RegTensao#REF, CtrlVeloc#REF, the
  // stabiliser chosen first goes to the end; choosing Ka then takes RegTensao#REF out and puts
  // RegTensao#Mdl:Ka last. A replaced sub-model does not keep its place.
  EXPECT_EQ(Submodelos(m.get()),
            (std::vector<std::string>{"MaqSincr#Mdl:I", "CtrlVeloc#REF", "PSS#Mdl:w", "RegTensao#Mdl:Ka"}));
  ASSERT_NE(TwSHUNT::BuscaSubmodelo(m.get(), "Vpss"), nullptr);
  EXPECT_DOUBLE_EQ(TwSHUNT::BuscaSubmodelo(m.get(), "Vpss")->valor("Ks"), 33);

  // "Sem Estabilizador" takes it out.
  Executa(g, 0, [](TwSHUNT *d) {
    EXPECT_EQ(d->cmbPss->currentText(), "Modelo PSS_w");
    EXPECT_EQ(d->cmbAvr->currentText(), "Modelo Ka");
    Escolhe(d->cmbPss, "Sem Estabilizador");
    d->btnOK->click();
  });
  m = Dinamico(g);
  EXPECT_EQ(Submodelos(m.get()), (std::vector<std::string>{"MaqSincr#Mdl:I", "CtrlVeloc#REF", "RegTensao#Mdl:Ka"}));

  // Cancel keeps what was stored.
  const std::string antes = Gravado();
  Executa(g, 0, [](TwSHUNT *d) {
    Escolhe(d->cmbMaq, "Modelo II");
    d->btnCancel->click();
  });
  EXPECT_EQ(Gravado(), antes);
}

TEST_F(DialogoShunt, SubmodeloForaDaBibliotecaVolta)
{
  std::ifstream in(Biblioteca());
  std::stringstream s;
  s << in.rdbuf();
  // The lazy [\s\S]*? crosses line breaks, which a dot would not, and stops at the first closing
  // tag, so only this model is cut. The size check below makes sure something was removed;
  // otherwise the test would run on the full library.
  const std::string sem = std::regex_replace(s.str(), std::regex(R"(<MODEL id="PSS#Mdl:w">[\s\S]*?</MODEL>)"), "");
  ASSERT_NE(sem.size(), s.str().size());
  const fs::path f = fs::path(testing::TempDir()) / "LIBMODELS-sem-pss.xml";
  std::ofstream(f) << sem;
  closelibmodels();
  ASSERT_EQ(openlibmodels(f.c_str()), 0);

  GERADOR *g = Gerador(1, 3);
  Executa(g, 1, [](TwSHUNT *d) {
    d->pagModels->setCurrentWidget(d->tabDynamic);
    Escolhe(d->cmbModelDynamic, "DINÂMICO Síncrono");
    roteiro().EsperaCaixa(Resposta::Ok, "O Modelo PSS#Mdl:w não foi cadastrado no Veltrazon.");
    // The catalogue still offers this caption although the library has no such model, so the
    // failure shows up only on the choice. The list then returns to no stabiliser and the group
    // keeps its three sub-models.
    Escolhe(d->cmbPss, "Modelo PSS_w");
    EXPECT_EQ(d->cmbPss->currentText(), "Sem Estabilizador");
    d->btnOK->click();
  });
  EXPECT_EQ(Submodelos(Dinamico(g).get()).size(), 3u);
  closelibmodels();
  ASSERT_EQ(openlibmodels(Biblioteca().c_str()), 0);
}

TEST_F(DialogoShunt, GrupoGuardadoSemSubmodeloAvisa)
{
  GERADOR *g = Gerador(1, 3);
  // A group with the machine only: 1193, the page hidden, OK leaves the definition alone.
  std::unique_ptr<MODEL> grp(newmodel("GERADOR#GRP"));
  grp->addblc(newmodel("MaqSincr#Mdl:I"), 1);
  // The definition is written straight into the device, because the dialog itself would store the
  // regulator entries too. setmodel gets a plain pointer and grp stays owned by the test.
  VLXML *def = rede.define(g, "DYNAMIC");
  def->setid("GERADOR#GRP");
  def->setmodel(grp.get(), 0);
  const std::string antes = Gravado();
  roteiro().EsperaCaixa(Resposta::Ok,
                        "O Veltrazon não disponibiliza o modelo GERADOR#GRP para o aplicativo Simulação Dinâmica.");
  Executa(g, 0, [](TwSHUNT *d) {
    EXPECT_FALSE(d->PaginaVisivel(d->tabDynamic));
    d->btnOK->click();
  });
  EXPECT_EQ(Gravado(), antes);

  // A model that sorts at or after "GERADOR#Mdl:Zcte" has no sub-models to miss.
  std::unique_ptr<MODEL> z(newmodel("GERADOR#Mdl:Zcte"));
  def->setid("GERADOR#Mdl:Zcte");
  def->setmodel(z.get(), 0);
  Executa(g, 0, [](TwSHUNT *d) {
    EXPECT_TRUE(d->PaginaVisivel(d->tabDynamic));
    EXPECT_EQ(d->cmbModelDynamic->currentText(), "Modelo Z Constante");
    d->btnCancel->click();
  });
}

TEST_F(DialogoShunt, Fotos)
{
  GERADOR *g = Gerador(1, 3);
  {
    TwSHUNT dlg(nullptr, 1, g);
    dlg.show();
    dlg.pagModels->setCurrentWidget(dlg.tabDynamic);
    Escolhe(dlg.cmbModelDynamic, "DINÂMICO Síncrono");
    SalvaFoto(&dlg, "wSHUNT-gerador");
  }
  // OK is pressed once as a new device, so the pictures below show the load in editing mode after
  // the dialog has written to it.
  Executa(carga, 1, [](TwSHUNT *d) { d->btnOK->click(); });
  TwSHUNT dlg(nullptr, 0, carga);
  SalvaFoto(&dlg, "wSHUNT-carga");
  dlg.pagModels->setCurrentWidget(dlg.tabDynamic);
  SalvaFoto(&dlg, "wSHUNT-carga-dinamico");
}
