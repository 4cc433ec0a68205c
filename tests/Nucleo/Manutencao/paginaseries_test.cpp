// The substation panel's series page on a case built through the engine: rows and filters, the
// add items between the first two points of their phase model, editing, deleting and inserting a
// breaker at either terminal, duplicating a transformer.
#include "../rede.h"
#include "dialogos.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Manutencao/Serie/uSERIE.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/nvdistr.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Exercises the series page of a TwSUBS panel against the transformers, branches and breakers of
// substation se. A test fills se through the engine, calls MostraSubestacao to load the grid,
// picks a row by device name and triggers an action by object name. Results are read on both
// sides: as row text from the grid, and as points, circuits and models from the engine's branches.
// Answers to dialogs and message boxes are queued before the action that opens them. The model
// library stays open for the suite, while the global wKAVELMODELS is made anew for each test.
class PaginaSeriesTeste : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  // Runs after the fixture's members are built, so the panel exists before wKAVELMODELS does. It
  // is also destroyed after TearDown, which is why the pointer is set to null there and not left
  // dangling.
  void SetUp() override
  {
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
  }
  void TearDown() override
  {
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }

  GradeTexto *Grade() const { return painel->Quadro(PgSeries).Grade; }
  QAction *Acao(const char *nome) const
  {
    QAction *a = painel->findChild<QAction *>(nome);
    EXPECT_NE(a, nullptr) << nome;
    return a;
  }
  QStringList Linhas() const
  {
    QStringList r;
    for (int l = 0; l < Grade()->rowCount(); ++l) {
      QStringList c;
      // The six columns are type, name, first point, second point, circuit and branch position.
      for (int k = 0; k < 6; ++k)
        c << Grade()->Celula(l, k);
      r << c.join('|');
    }
    return r;
  }
  // Takes the first row with that name. A missing name is recorded as a failure without stopping
  // the test, and the earlier selection stays in place.
  void Seleciona(const char *nome)
  {
    for (int l = 0; l < Grade()->rowCount(); ++l)
      if (Grade()->Celula(l, 1) == nome) {
        Grade()->SelecionaLinha(l);
        return;
      }
    ADD_FAILURE() << nome;
  }
  // The add item with the dialog answered by OK, named so; the dialog's caption.
  QString Adiciona(const char *item, const char *nome, bool ok = true)
  {
    QString titulo;
    // Capturing by reference works because the dialog opens and closes inside trigger(), so titulo
    // is filled before it is returned.
    NoProximoModal([&](QWidget *w) {
      auto *d = static_cast<TwSERIE *>(w);
      titulo = d->windowTitle();
      d->edtName->setText(nome);
      (ok ? d->btnOK : d->btnCancel)->click();
    });
    Acao(item)->trigger();
    return titulo;
  }

  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 7, "SE1");
  std::unique_ptr<TwSUBS> painel = std::make_unique<TwSUBS>(nullptr);
};

} // namespace

TEST_F(PaginaSeriesTeste, LinhasEFiltros)
{
  for (int id : {1, 2, 3})
    rede.barra(se, id);
  se->addserie(new TRANSF("T", 1, 1, 1, 1), 1, 2);
  // The breaker takes branch position 2 but has no row on this page, so the expected positions
  // jump from 1 for T to 3 for L.
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 2, 3);
  se->addserie(new OLTC("L", 2, 1, 1, 1), 2, 3);
  se->addserie(new RAMAL("R", 3, 1), 2, 3);
  se->addserie(new DISP_SER("S", 4, 1), 3, 2);
  painel->MostraSubestacao(se);
  const QStringList todas = {"Trafo|T|1|2|1|1", "LTC|L|2|3|2|3", "Ramal|R|2|3|3|4", "Generico|S|3|2|4|5"};
  EXPECT_EQ(Linhas(), todas);
  const char *filtros[] = {"ExibirTransformador", "ExibirLTC", "ExibirRamal", "ExibirSerieGenerico"};
  // Each filter is triggered a second time at the end of its pass, so the next one starts from the
  // full list.
  for (int i = 0; i < 4; ++i) {
    Acao(filtros[i])->trigger();
    QStringList esperadas = todas;
    esperadas.removeAt(i);
    EXPECT_EQ(Linhas(), esperadas) << filtros[i];
    Acao(filtros[i])->trigger();
  }
  EXPECT_FALSE(Acao("pmnuSerieInsertDisj0102")->isEnabled());
}

TEST_F(PaginaSeriesTeste, AdicionarEntreOsPrimeirosPontos)
{
  rede.barra(se, 5, 1);
  painel->MostraSubestacao(se);
  Acao("AdicionarTransformador")->trigger(); // one point: nothing, no dialog
  EXPECT_EQ(se->grafo()->maxramo(), 0);

  // The points now stand in the order 5, 6, 2, with 6 the only three-phase one. The single-phase
  // items pass over 6 and join 5 to 2, following the order of the points and not their numbers.
  rede.barra(se, 6, 3);
  rede.barra(se, 2, 1);
  painel->MostraSubestacao(se);
  EXPECT_EQ(Adiciona("AdicionarTransformador", "T1"), "Adicionando Transformador");
  EXPECT_EQ(Adiciona("AdicionarTransformador", "T2"), "Adicionando Transformador");
  // Cancelled, so no L1 row appears below and the next transformer takes branch position 3.
  EXPECT_EQ(Adiciona("AdicionarLTC", "L1", false), "Adicionando OLTC");
  // Three-phase items: the first point and the second point of any phase model.
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwSERIE *>(w);
    EXPECT_EQ(d->windowTitle(), "Adicionando Transformador");
    // The three-phase item takes points 5 and 6 as they come, and 5 is single-phase, which brings
    // up this box. It only warns: after it the transformer is still added between the two.
    roteiro().EsperaCaixa(Resposta::Ok, "Interface Mono x Tri");
    d->btnOK->click();
  });
  Acao("AdicionarTransformador3")->trigger();
  EXPECT_EQ(Linhas(), QStringList({"Trafo|T1|5|2|1|1", "Trafo|T2|5|2|2|2", "Trafo|Novo Transformador3|5|6|1|3"}));
  EXPECT_EQ(Grade()->Linha(), 2);
  auto *t = static_cast<TRANSF *>(se->grafo()->ramo(1)->serie());
  EXPECT_DOUBLE_EQ(t->tensao01(), 1.0);
  EXPECT_DOUBLE_EQ(t->tensao02(), 1.0);
}

TEST_F(PaginaSeriesTeste, EditarExcluirEInserirDisjuntor)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  TRANSF *t = static_cast<TRANSF *>(se->addserie(new TRANSF("T", 1, 1, 1, 1), 1, 2));
  se->addserie(new TRANSF("U", 2, 1, 1, 1), 1, 2);
  rede.see->montatopologia(1);
  painel->MostraSubestacao(se);

  Seleciona("U");
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwSERIE *>(w);
    EXPECT_EQ(d->windowTitle(), "Editando Transformador");
    d->edtName->setText("U2");
    d->btnOK->click();
  });
  emit Grade()->cellDoubleClicked(Grade()->Linha(), 0);
  EXPECT_EQ(Grade()->Celula(Grade()->Linha(), 1), "U2");

  // A breaker at terminal 2, then a second one after the question.
  Seleciona("T");
  // The first pass meets no breaker at terminal 2 and goes straight to the dialog. The second must
  // answer the question first, and renames its breaker because the dialog proposes "DJ-T" again.
  for (int vez = 0; vez < 2; ++vez) {
    if (vez)
      roteiro().EsperaCaixa(Resposta::Sim, "no Ponto de Instalação 02. Deseja adicionar outro?");
    NoProximoModal([vez](QWidget *w) {
      auto *d = static_cast<TwLOGICO *>(w);
      EXPECT_EQ(d->edtName->text(), "DJ-T");
      if (vez)
        d->edtName->setText("DJ-T2");
      d->btnOK->click();
    });
    // A successful insertion leaves the panel on the switching-device page, so the series page and
    // the row of T are chosen again on each pass.
    painel->PageSUBS_LTS->setCurrentIndex(PgSeries);
    Seleciona("T");
    Acao("pmnuSerieInsertDisj02")->trigger();
    EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgLogicos);
  }
  EXPECT_EQ(t->no01()->id(), 1);
  // Each insertion makes a new point and moves the transformer's end onto it. Terminal 2 goes from
  // 2 to 3 with DJ-T, then from 3 to 4 with DJ-T2, so the breakers stand in a chain and logico(2)
  // gives the one nearest to T, starting at point 3.
  EXPECT_EQ(t->no02()->id(), 4);
  ASSERT_NE(t->logico(2), nullptr);
  EXPECT_STREQ(t->logico(2)->name(), "DJ-T2");
  EXPECT_EQ(t->logico(2)->no01()->id(), 3);

  // Deleting: the question, a meter's refusal, then gone.
  auto *medidor = se->addmedidordevice(new MW("P-T"), t, 1);
  Seleciona("T");
  QPushButton *excluir = painel->Quadro(PgSeries).Excluir;
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir o Dispositivo Série?");
  roteiro().EsperaCaixa(Resposta::Ok, "Existe um Medidor associado ao Dispositivo");
  excluir->click();
  se->delmedidor(medidor);
  roteiro().EsperaCaixa(Resposta::Sim, "Dispositivo Série");
  excluir->click();
  // U2 moves from branch position 2 to 1 and keeps circuit 2.
  EXPECT_EQ(Linhas(), QStringList({"Trafo|U2|1|2|2|1"}));
}

TEST_F(PaginaSeriesTeste, DuplicarTransformador)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  // The voltages, and the snom and smax values set next, differ from the plain 1s used elsewhere,
  // so a copy that fell back to defaults would be noticed.
  auto *t = static_cast<TRANSF *>(se->addserie(new TRANSF("T", 2, 1.05, 0.95, 1), 1, 2));
  t->setsnom(0.4);
  t->setsmax(0.5);
  se->addserie(new TRANSF("U", 3, 1, 1, 1), 1, 2);
  se->addserie(new DISP_SER("S", 1, 1), 2, 1);
  std::unique_ptr<MODEL> m(newmodel("TRANSF#Mdl:PhShifter"));
  ASSERT_TRUE(m);
  m->setvalor("X", 0.12, nullptr);
  m->setvalor("tap", 1.03, nullptr);
  // Stores the model in T under the LFLOW set, the one made active just below, which is where the
  // duplicate gets its model from. The unique_ptr still owns m.
  guardamodelo(t, m.get(), "LFLOW", 1);
  rede.see->montatopologia(1);
  rede.see->ativadata("LFLOW");
  AplicativoAtivo = "LFLOW";
  painel->MostraSubestacao(se);
  // Later checks count from this number, so they do not depend on how many branches the set-up
  // made.
  const int ramos = se->grafo()->maxramo();

  Seleciona("S");
  Acao("pmnuSerieDuplicate")->trigger(); // not a transformer: nothing
  EXPECT_EQ(se->grafo()->maxramo(), ramos);

  // Circuits 2 and 3 taken: the copy of circuit 2 lands on 4, named after the source's one.
  EXPECT_FALSE(Acao("pmnuSerieDuplicate")->isVisible());
  Seleciona("T");
  Acao("pmnuSerieDuplicate")->trigger();
  ASSERT_EQ(se->grafo()->maxramo(), ramos + 1);
  auto *c = static_cast<TRANSF *>(se->grafo()->ramo(ramos + 1)->serie());
  EXPECT_STREQ(c->type(), "TRANSF");
  // The number in brackets is the source's circuit plus one, not the copy's own circuit: T on
  // circuit 2 gives (3) although the copy lands on 4, and U on circuit 3 gives (4).
  EXPECT_STREQ(c->name(), "TR1-2(3)");
  EXPECT_EQ(c->cir(), 4);
  EXPECT_EQ(c->no01()->id(), 1);
  EXPECT_EQ(c->no02()->id(), 2);
  EXPECT_EQ(c->model3ph(), 1);
  EXPECT_DOUBLE_EQ(c->snom(), 0.4);
  EXPECT_DOUBLE_EQ(c->smax(), 0.5);
  EXPECT_DOUBLE_EQ(c->tensao01(), 1.05);
  EXPECT_DOUBLE_EQ(c->tensao02(), 0.95);
  ASSERT_NE(c->model(), nullptr);
  EXPECT_STREQ(c->model()->name(), "TRANSF#Mdl:PhShifter");
  EXPECT_DOUBLE_EQ(c->model()->findparm("X")->valor(), 0.12);
  EXPECT_DOUBLE_EQ(c->model()->findparm("tap")->valor(), 1.03);
  // The copy carries a single data entry, tagged with the active set and marked as the default.
  ASSERT_EQ(c->data()->maxxml(), 1);
  EXPECT_STREQ(c->data()->xml(1)->tag(), "LFLOW");
  EXPECT_TRUE(c->data()->xml(1)->padrao());
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgSeries);
  EXPECT_EQ(Grade()->Celula(Grade()->Linha(), 1), "TR1-2(3)");

  // No active set: a copy without a model.
  AplicativoAtivo.clear();
  Seleciona("U");
  Acao("pmnuSerieDuplicate")->trigger();
  ASSERT_EQ(se->grafo()->maxramo(), ramos + 2);
  SERIE *sem = se->grafo()->ramo(ramos + 2)->serie();
  EXPECT_STREQ(sem->name(), "TR1-2(4)");
  EXPECT_EQ(sem->model(), nullptr);
  EXPECT_EQ(sem->data()->maxxml(), 0);
}
