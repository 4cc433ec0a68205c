// The substation panel's shunt page on a case built through the engine: rows and filters, the add
// items with their points and circuits, editing, deleting, inserting a breaker, and the
// generator-protection items through a stand-in for relay creation.
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Manutencao/PaginaShunts.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/nvdistr.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Exercises the shunt page of a TwSUBS panel: loads, generators, capacitors and other devices tied
// to a single point of substation se. Tests put devices in through Poe or the page's add items,
// then compare the grid's rows with what the engine holds at a given point and circuit. Answers to
// dialogs and message boxes are queued before the action that opens them. Creating a generator's
// relay goes through the static hook PaginaShunts::CriaRele, which one test replaces to see what
// the page passes on and how it uses the result. TearDown clears that hook and the global
// wKAVELMODELS.
class PaginaShuntsTeste : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  void SetUp() override
  {
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
  }
  void TearDown() override
  {
    PaginaShunts::CriaRele = nullptr;
    delete wKAVELMODELS;
    // The panel is a fixture member and is destroyed only after TearDown, so the pointer must not
    // be left dangling.
    wKAVELMODELS = nullptr;
  }

  GradeTexto *Grade() const { return painel->Quadro(PgShunts).Grade; }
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
      // The six columns are type, name, point, circuit, power and the device's position among the
      // shunts of its point.
      for (int k = 0; k < 6; ++k)
        c << Grade()->Celula(l, k);
      r << c.join('|');
    }
    return r;
  }
  // Selects the row of the device's name.
  void Seleciona(const char *nome)
  {
    for (int l = 0; l < Grade()->rowCount(); ++l)
      if (Grade()->Celula(l, 1) == nome) {
        Grade()->SelecionaLinha(l);
        return;
      }
    ADD_FAILURE() << nome;
  }
  // The add item run with the dialog answered by OK (or Cancel); the dialog's caption.
  QString Adiciona(const char *item, bool ok = true, const char *nome = nullptr, const char *ponto = nullptr)
  {
    QString titulo;
    NoProximoModal([&](QWidget *w) {
      auto *d = static_cast<TwSHUNT *>(w);
      titulo = d->windowTitle();
      if (nome)
        d->edtName->setText(nome);
      if (ponto) {
        d->cmbPto01->setCurrentIndex(d->cmbPto01->findText(ponto));
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to let the dialog react to the new point.
        emit d->cmbPto01->activated(d->cmbPto01->currentIndex());
      }
      (ok ? d->btnOK : d->btnCancel)->click();
    });
    Acao(item)->trigger();
    return titulo;
  }
  // Saves the whole network and returns the file's text, so two calls can be compared to show that
  // nothing in the case changed. Each call overwrites the same temporary file.
  std::string Gravado()
  {
    const fs::path f = fs::path(testing::TempDir()) / "paginashunts.fdx";
    EXPECT_TRUE(savesee(f.c_str(), rede.see.get(), "teste"));
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  template <class T>
  T *Poe(T *d, int ponto, double p = 0, double q = 0)
  {
    se->addshunt(d, ponto);
    rede.see->montatopologia(1);
    // When both values are zero the power is not set at all, and the device's row reads 0.00 for
    // it.
    if (p != 0 || q != 0)
      d->state()->setpotencia(pot(complex(p, q)), -1);
    return d;
  }

  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 7, "SE1");
  std::unique_ptr<TwSUBS> painel = std::make_unique<TwSUBS>(nullptr);
};

} // namespace

TEST_F(PaginaShuntsTeste, LinhasEFiltros)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  Poe(new CARGA("C", 1, 1), 2, 0.3, 0.1);
  // Power is given as consumption, so a generator takes negative values, and the grid turns the
  // sign round and multiplies by 100: -0.5 and -0.2 read as 50.00 MW and 20.00 Mvar. Capacitors
  // and reactors show Mvar only.
  Poe(new GERADOR("G", 1, 1), 1, -0.5, -0.2);
  Poe(new CAPACTR("CP", 2, 1), 2, 0, -0.05);
  Poe(new REATOR("R", 3, 1), 2, 0, 0.04);
  Poe(new DISP_SHT("S", 4, 1), 2, 0.01, 0.02);
  Poe(new ALIMTDR("AL", 5, 1), 2, 0.2, 0.05);
  painel->MostraSubestacao(se);
  // Rows follow the points and not the order of creation: G at point 1 comes before C, which was
  // added first. The last column starts again at each point, so both G and C show 1.
  const QStringList todas = {"Gerador|G|1|1|50.00 MW/ 20.00 Mvar|1", "Carga|C|2|1|30.00 MW/ 10.00 Mvar|1",
                             "Capac.|CP|2|2|5.00 Mvar|2",         "Reator|R|2|3|4.00 Mvar|3",
                             "Generico|S|2|4|1.00 MW/ 2.00 Mvar|4", "ALIMTDR|AL|2|5|20.00 MW/ 5.00 Mvar|5"};
  EXPECT_EQ(Linhas(), todas);

  struct Filtro
  {
    const char *acao;
    // Index into todas of the one row the filter removes. The ALIMTDR row has no entry, as its
    // filter item is not visible.
    int linha;
  } filtros[] = {{"ExibirGerador", 0}, {"ExibirCarga", 1}, {"ExibirCapacitor", 2},
                 {"ExibirReator", 3},  {"ExibirShuntGenerico", 4}};
  for (const Filtro &f : filtros) {
    Acao(f.acao)->trigger();
    QStringList esperadas = todas;
    esperadas.removeAt(f.linha);
    EXPECT_EQ(Linhas(), esperadas) << f.acao;
    Acao(f.acao)->trigger();
  }
  EXPECT_FALSE(Acao("ExibirAlimentador")->isVisible());
  EXPECT_FALSE(Acao("AdicionarAlimentador")->isVisible());

  // The protection items show for a generator only.
  QMenu *menu = painel->Quadro(PgShunts).Menu;
  QAction *protecao = Acao("pmnuShuntInsertProtecaoGerador");
  for (auto [nome, visivel] : {std::pair{"C", false}, std::pair{"G", true}}) {
    Seleciona(nome);
    // Visibility of the protection items is settled for the selected row when the menu is about to
    // show, so the signal is sent after each selection.
    emit menu->aboutToShow();
    EXPECT_EQ(protecao->isVisible(), visivel) << nome;
  }
}

TEST_F(PaginaShuntsTeste, AdicionarPeloPontoECircuito)
{
  rede.barra(se, 4, 1);
  painel->MostraSubestacao(se);
  EXPECT_EQ(Adiciona("AdicionarGerador"), "Adicionando Gerador");
  EXPECT_EQ(Adiciona("AdicionarGerador", true, "G2"), "Adicionando Gerador");
  EXPECT_EQ(Linhas(), QStringList({"Gerador|Novo Gerador|4|1|0.00 MW/ 0.00 Mvar|1",
                                   "Gerador|G2|4|2|0.00 MW/ 0.00 Mvar|2"}));
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgShunts);
  EXPECT_EQ(Grade()->Linha(), 1);
  auto *g = static_cast<GERADOR *>(se->grafo()->buscagrnd(4, 2)->shunt());
  EXPECT_EQ(g->model3ph(), 1);
  EXPECT_EQ(g->data()->maxxml(), 2);

  // Cancel takes the device out again.
  const std::string antes = Gravado();
  EXPECT_EQ(Adiciona("AdicionarCarga", false), "Adicionando Carga");
  EXPECT_EQ(Gravado(), antes);

  // Three-phase items take the first point of any phase model; the dialog lists the three-phase
  // points only, and the device goes where the user puts it.
  rede.barra(se, 8, 3);
  painel->MostraSubestacao(se);
  // Circuits 1 and 2 at point 4 belong to the two generators added above, so the next one is 3.
  int circuito = 3;
  NoProximoModal([&](QWidget *w) {
    auto *d = static_cast<TwSHUNT *>(w);
    // The device is already in the network while its dialog is open, at point 4, the first of the
    // list.
    EXPECT_EQ(se->grafo()->buscagrnd(4, circuito)->shunt()->name(), std::string("Novo Gerador3"));
    // Point 4 is single-phase and so missing from the combo box, which leaves nothing selected. OK
    // is then refused with the box and the dialog stays open, so Cancel can still be pressed.
    EXPECT_EQ(d->cmbPto01->currentIndex(), -1);
    roteiro().EsperaCaixa(Resposta::Ok, "Ponto de Instalação 01 inválido.");
    d->btnOK->click();
    d->btnCancel->click();
  });
  Acao("AdicionarGerador3")->trigger();

  struct Item
  {
    const char *acao, *titulo, *nome;
  } itens[] = {{"AdicionarGerador3", "Adicionando Gerador", "Novo Gerador3"},
               {"AdicionarCarga3", "Adicionando Carga", "Nova Carga3"},
               {"AdicionarCapacitor3", "Adicionando Capacitor", "Novo Capacitor3"},
               {"AdicionarReator3", "Adicionando Reator", "Novo Reator3"},
               {"AdicionarShunt3", "Adicionando Dispositivo Shunt", "Novo Shunt3"}};
  // Counts the circuits at point 8, where the cancelled generator left nothing. The five items
  // land on circuits 1 to 5 in table order, so the lookup below depends on that order.
  circuito = 1;
  for (const Item &i : itens) {
    EXPECT_EQ(Adiciona(i.acao, true, nullptr, "8"), i.titulo);
    GRND *r = se->grafo()->buscagrnd(8, circuito++);
    ASSERT_NE(r, nullptr) << i.acao;
    EXPECT_STREQ(r->shunt()->name(), i.nome);
    EXPECT_EQ(r->shunt()->model3ph(), 3);
  }
}

TEST_F(PaginaShuntsTeste, EditarEExcluir)
{
  rede.barra(se, 1);
  CARGA *c = Poe(new CARGA("C", 1, 1), 1);
  Poe(new CARGA("D", 2, 1), 1);
  painel->MostraSubestacao(se);

  Seleciona("D");
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwSHUNT *>(w);
    EXPECT_EQ(d->windowTitle(), "Editando Carga");
    d->edtName->setText("D2");
    d->btnOK->click();
  });
  emit Grade()->cellDoubleClicked(Grade()->Linha(), 0);
  EXPECT_EQ(Grade()->Celula(Grade()->Linha(), 1), "D2");

  // A meter on the load refuses its deletion after the question.
  auto *medidor = se->addmedidordevice(new MW("P-C"), c, 1);
  Seleciona("C");
  QPushButton *excluir = painel->Quadro(PgShunts).Excluir;
  // A No ends the matter at the question, even with the meter in place. The refusal box appears
  // only after a Yes.
  roteiro().EsperaCaixa(Resposta::Nao, "Tem certeza que deseja excluir o Dispositivo Shunt?");
  excluir->click();
  roteiro().EsperaCaixa(Resposta::Sim, "Dispositivo Shunt");
  roteiro().EsperaCaixa(Resposta::Ok, "Existe um Medidor associado ao Dispositivo");
  excluir->click();
  EXPECT_EQ(Linhas().size(), 2);
  se->delmedidor(medidor);

  roteiro().EsperaCaixa(Resposta::Sim, "Dispositivo Shunt");
  excluir->click();
  // D2 keeps circuit 2 but becomes the first shunt at its point, so the last column falls to 1.
  EXPECT_EQ(Linhas(), QStringList({"Carga|D2|1|2|0.00 MW/ 0.00 Mvar|1"}));
  EXPECT_EQ(se->grafo()->buscagrnd(1, 1), nullptr);
  EXPECT_EQ(se->buscano(1)->barra()->maxshunt(), 1);
}

TEST_F(PaginaShuntsTeste, InserirDisjuntor)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  CARGA *c = Poe(new CARGA("C", 1, 1), 1);
  painel->MostraSubestacao(se);
  Seleciona("C");
  QString titulo;
  NoProximoModal([&](QWidget *w) {
    auto *d = static_cast<TwLOGICO *>(w);
    titulo = d->windowTitle() + " " + d->edtName->text();
    // Cancel drops only the edits here: the breaker is already in the network when the dialog
    // opens, and it stays. This differs from the add items, where Cancel takes the device out.
    d->btnCancel->click();
  });
  Acao("pmnuShuntInsertDisj01")->trigger();
  EXPECT_EQ(titulo, "Editando Disjuntor DJ-C");
  // Points 1 and 2 exist, so the insertion makes point 3 and moves the load onto it. The breaker
  // starts at the load's old point, 1.
  EXPECT_EQ(c->no()->id(), 3);
  LOGICO *dj = c->logico();
  ASSERT_NE(dj, nullptr);
  EXPECT_STREQ(dj->name(), "DJ-C");
  EXPECT_STREQ(dj->type(), "DISJNT");
  EXPECT_EQ(dj->no01()->id(), 1);
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgLogicos);
  EXPECT_EQ(Linhas(), QStringList({"Carga|C|3|1|0.00 MW/ 0.00 Mvar|1"}));

  // A second one asks first.
  painel->PageSUBS_LTS->setCurrentIndex(PgShunts);
  // After a No neither dialog nor breaker follows, and the load stays at point 3.
  roteiro().EsperaCaixa(Resposta::Nao, "Já existe um Disjuntor conectado ao Dispositivo Shunt.");
  Acao("pmnuShuntInsertDisj01")->trigger();
  EXPECT_EQ(c->no()->id(), 3);
}

TEST_F(PaginaShuntsTeste, ProtecaoDeGerador)
{
  rede.barra(se, 1);
  GERADOR *g = Poe(new GERADOR("G", 1, 1), 1);
  painel->MostraSubestacao(se);
  Seleciona("G");
  // The protection page installs relay creation; without it the items are disabled.
  EXPECT_TRUE(PaginaShunts::CriaRele);
  PaginaShunts::CriaRele = nullptr;
  emit painel->Quadro(PgShunts).Menu->aboutToShow();
  EXPECT_FALSE(Acao("pmnuShuntInsertProtecaoGerador")->isEnabled());

  std::vector<int> funcoes;
  // Records the function number and checks that the page passes the substation, the generator's
  // own point and the generator. It returns a device only for 7, so both outcomes of relay
  // creation are met.
  PaginaShunts::CriaRele = [&](int funcao, SUBEST *s, NO *ponto, DEVICE *d) -> DEVICE * {
    funcoes.push_back(funcao);
    EXPECT_EQ(s, se);
    EXPECT_EQ(ponto, g->no());
    EXPECT_EQ(d, static_cast<DEVICE *>(g));
    return funcao == 7 ? g : nullptr;
  };
  emit painel->Quadro(PgShunts).Menu->aboutToShow();
  EXPECT_TRUE(Acao("pmnuShuntInsertProtecaoGerador")->isEnabled());
  Acao("pmnuShuntInsertProtecaoGeradorRL51G")->trigger();
  Acao("pmnuShuntInsertProtecaoGeradorRL59G")->trigger();
  // Both calls returned null, so the panel has not left the page it was on. The next item gets a
  // device back and moves it to the protection page.
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgPontos);
  Acao("pmnuShuntInsertProtecaoGeradorRL40")->trigger();
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgProtecao);
  // The numbers follow the order of the triggers: the 51G item passes 13, the 59G item 16 and the
  // 40 item 7.
  EXPECT_EQ(funcoes, (std::vector<int>{13, 16, 7}));
}

TEST_F(PaginaShuntsTeste, Foto)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  Poe(new GERADOR("G1", 1, 1), 1, -0.8, -0.1);
  Poe(new CARGA("Carga Centro", 1, 1), 2, 0.6, 0.2);
  Poe(new CAPACTR("Banco 1", 2, 1), 2, 0, -0.1);
  painel->MostraSubestacao(se);
  painel->PageSUBS_LTS->setCurrentIndex(PgShunts);
  // A fixed size keeps the picture independent of the panel's default one.
  painel->resize(470, 330);
  SalvaFoto(painel.get(), "wSUBS-shunts");
}
