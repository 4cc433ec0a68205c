// The series device dialog on a small case built through the engine: captions by kind, the
// points and circuit, the checks of OK with the single- and three-phase interface, moving both
// terminals, and the load-flow model stored alone.
#include "../../rede.h"
#include "../dialogos.h"
#include "../impressao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Serie/uSERIE.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "roteiro.h"
#include "see/nvdistr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Drives the series-device dialog over a small substation and checks both what it refuses and what
// it stores. The model library is opened once for the suite; each test then fills the global model
// form, builds four points (1 and 2 single-phase, 3 and 4 three-phase) and puts the transformer T1
// between 3 and 4. A test runs the dialog through Executa, whose action must close it, and then
// reads the device or the saved case. Gravado turns the whole case into text, so that two states
// can be compared at once.
void Escolhe(QComboBox *c, const QString &texto)
{
  c->setCurrentIndex(c->findText(texto));
  emit c->activated(c->currentIndex());
}

QStringList Itens(QComboBox *c)
{
  QStringList r;
  for (int i = 0; i < c->count(); ++i)
    r << c->itemText(i);
  return r;
}

class DialogoSerie : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // A failed load is a fatal failure here, as the tests depend on models from this library.
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    // Created anew for each test, and after SetUpTestSuite has opened the library. The dialogs are
    // built later, inside the tests.
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
    rede.barra(se, 1, 1);
    rede.barra(se, 2, 1);
    rede.barra(se, 3, 3);
    rede.barra(se, 4, 3);
    se->addserie(trafo, 3, 4);
    rede.see->montatopologia(1);
  }
  void TearDown() override
  {
    delete wKAVELMODELS;
    // The global is cleared so that no pointer to the deleted form is carried into the next test.
    wKAVELMODELS = nullptr;
  }
  int Executa(SERIE *d, int novo, std::function<void(TwSERIE *)> acao)
  {
    TwSERIE dlg(nullptr, novo, d);
    return ExecutaModal<TwSERIE>(dlg, acao);
  }
  // Saves the case to a file and returns its text. Comparing two such texts catches a change in
  // any saved field, including ones a test does not name. The same file is overwritten on each
  // call.
  std::string Gravado()
  {
    const fs::path f = fs::path(testing::TempDir()) / "serie.fdx";
    // A fatal ASSERT needs a function returning void, so a failed save is reported with EXPECT and
    // the function goes on.
    EXPECT_TRUE(savesee(f.c_str(), rede.see.get(), "teste"));
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE1");
  TRANSF *trafo = new TRANSF("T1", 1, 1.0, 1.0, 3);
};

} // namespace

TEST_F(DialogoSerie, TitulosPorTipo)
{
  struct Caso
  {
    SERIE *d;
    QString adicionando, editando;
  } casos[] = {{new TRANSF("x", 2, 1, 1, 1), "Adicionando Transformador", "Editando Transformador"},
               {new OLTC("x", 2, 1, 1, 1), "Adicionando OLTC", "Editando OLTC"},
               {new RAMAL("x", 2, 1), "Adicionando Ramal", "Editando Ramal"},
               {new DISP_SER("x", 2, 1), "Adicionando Dispositivo Série", "Editando Dispositivo Série"}};
  for (const Caso &c : casos) {
    // The devices take turns between points 1 and 2: each is added, shown in both modes and
    // removed before the next one comes.
    se->addserie(c.d, 1, 2);
    for (int novo : {1, 0}) {
      TwSERIE dlg(nullptr, novo, c.d);
      EXPECT_EQ(dlg.windowTitle(), novo ? c.adicionando : c.editando);
      EXPECT_EQ(dlg.objectName(), "wSERIE");
    }
    // Both dialogs on this device were destroyed at the end of their loop pass, so none refers to
    // it when it leaves the substation.
    se->delserie(c.d);
  }
}

TEST_F(DialogoSerie, AdicionarTrafoTrifasicoGuardaSoOFluxo)
{
  auto *t2 = new TRANSF("T2", 2, 1.0, 1.0, 3);
  // Parallel to T1, which already holds circuit 1 between 3 and 4; this is why the dialog shows
  // circuit 2.
  se->addserie(t2, 3, 4);
  rede.see->montatopologia(1);
  Executa(t2, 1, [](TwSERIE *d) {
    EXPECT_EQ(d->windowTitle(), "Adicionando Transformador");
    // Points of both phase models are offered for a three-phase device here, unlike in the
    // switching-device dialog, since a series device may join the two.
    EXPECT_EQ(Itens(d->cmbPto01), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(Itens(d->cmbPto02), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(d->cmbPto01->currentText(), "3");
    EXPECT_EQ(d->edtPto02->text(), "B4");
    EXPECT_EQ(d->edtCircuit->text(), "2");
    EXPECT_TRUE(d->edtCircuit->isReadOnly());
    EXPECT_EQ(d->grdNominal->Celula(1, 0), "Smax");
    EXPECT_TRUE(d->PaginaVisivel(d->tabFlow));
    EXPECT_FALSE(d->PaginaVisivel(d->tabDynamic));
    EXPECT_EQ(d->cmbModelFlow->currentText(), "Modelo Pi Yg-Yg");
    d->grdNominal->PoeCelula(0, 2, "40");
    d->grdNominal->PoeCelula(1, 2, "50");
    d->btnOK->click();
  });
  EXPECT_DOUBLE_EQ(t2->snom(), 40);
  EXPECT_DOUBLE_EQ(t2->smax(), 50);
  // The dynamic page is hidden for this device, so the load-flow model is the one entry stored. It
  // is the model the dialog had preselected; the action never touches the model box.
  ASSERT_EQ(t2->data()->maxxml(), 1);
  EXPECT_STREQ(t2->data()->xml(1)->tag(), "LFLOW");
  EXPECT_STREQ(t2->data()->xml(1)->id(), "TRANSF3ph#pi:Yg-Yg");
}

TEST_F(DialogoSerie, OkRecusaAntesDeEscrever)
{
  se->addserie(new TRANSF("T2", 2, 1.0, 1.0, 3), 3, 4);
  rede.see->montatopologia(1);
  // Taken after T2 is in place, so any later difference can come from the dialogs alone.
  const std::string antes = Gravado();
  // The rows fix the order of the checks. Two unselected points are both -1 and are reported as
  // equal, not as invalid. Points 4 and 3 with circuit 2 clash with T2 even though T2 runs from 3
  // to 4, so direction does not matter. Circuit 1 on 3 and 4 is T1's own and passes. An empty
  // value and a non-numeric one get different messages.
  struct Caso
  {
    const char *nome, *p1, *p2, *circuito, *snom;
    QString erro;
  } casos[] = {
      {"", "3", "4", "1", "1", "Nome inválido."},
      {"T2", "3", "4", "1", "1", "O Nome já esta sendo utilizado por outro Dispositivo."},
      {"X", "3", "3", "1", "1", "O Ponto de Instalação 01 não pode ser igual ao Ponto de Instalação 02."},
      {"X", nullptr, nullptr, "1", "1", "O Ponto de Instalação 01 não pode ser igual ao Ponto de Instalação 02."},
      {"X", "4", "3", "2", "1", "O Número de Circuito já existe entre os Pontos de Instalação selecionados."},
      {"X", "3", "4", "1", "", "O Dado Nominal não pode ser nulo."},
      {"X", nullptr, "4", "1", "1", "Ponto de Instalação 01 inválido."},
      {"X", "3", nullptr, "1", "1", "Ponto de Instalação 02 inválido."},
      {"X", "1", "2", "1", "1", "Inconsistência nos Pontos de Instalação do Dispositivo Série Trifásico."},
      {"X", "3", "4", "1", "x", "Número inválido."},
  };
  for (const Caso &c : casos) {
    Executa(trafo, 0, [&c](TwSERIE *d) {
      d->edtName->setText(c.nome);
      // A null point selects nothing (-1). The activated signal is deliberately not emitted, so
      // the circuit number stays whatever the row sets next.
      for (auto [cmb, p] : {std::pair{d->cmbPto01, c.p1}, std::pair{d->cmbPto02, c.p2}})
        cmb->setCurrentIndex(p ? cmb->findText(p) : -1);
      // A read-only field still accepts setText; the restriction applies to typing by the user.
      d->edtCircuit->setText(c.circuito);
      d->grdNominal->PoeCelula(0, 2, c.snom);
      roteiro().EsperaCaixa(Resposta::Ok, c.erro);
      d->btnOK->click();
      EXPECT_TRUE(d->isVisible()) << c.erro.toStdString();
      d->btnCancel->click();
    });
  }
  EXPECT_EQ(Gravado(), antes);
}

TEST_F(DialogoSerie, InterfaceMonoTriETrocaDeTerminais)
{
  // Points of phase models 1 and 3: the warning, then accepted.
  roteiro().EsperaCaixa(Resposta::Ok, "Interface Mono x Tri no Dispositivo Série Trifásico.");
  Executa(trafo, 0, [](TwSERIE *d) {
    Escolhe(d->cmbPto01, "1");
    EXPECT_EQ(d->edtPto01->text(), "B1");
    EXPECT_EQ(d->edtCircuit->text(), "1");
    d->btnOK->click();
  });
  EXPECT_EQ(trafo->no01()->id(), 1);
  EXPECT_EQ(trafo->no02()->id(), 4);

  // Swapping the points moves both terminals.
  Executa(trafo, 0, [](TwSERIE *d) {
    // The device now lies between 1 and 4, so after this choice both boxes briefly read 4. That is
    // allowed, because equal points are checked at OK and not on selection.
    Escolhe(d->cmbPto01, "4");
    Escolhe(d->cmbPto02, "3");
    d->btnOK->click();
  });
  EXPECT_EQ(trafo->no01()->id(), 4);
  EXPECT_EQ(trafo->no02()->id(), 3);
}

TEST_F(DialogoSerie, Foto)
{
  TwSERIE dlg(nullptr, 1, trafo);
  SalvaFoto(&dlg, "wSERIE-trafo3");
  // The dialog opens on another page, so the load-flow page is brought to the front for the second
  // picture.
  dlg.pagModels->setCurrentWidget(dlg.tabFlow);
  SalvaFoto(&dlg, "wSERIE-trafo3-fluxo");
}
