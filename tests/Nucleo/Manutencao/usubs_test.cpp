// The substation panel on a case built through the engine: header, points page with its filters,
// adding and deleting bus bars, the bus-bar dialog opened from the grid, the add items enabled by
// phase model, the remote-unit page with a stand-in editor, renaming and the owning company.
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/UFramePopupButton.h"
#include "Nucleo/Uprocuragrid.h"
#include "Nucleo/Uinterf.h"
#include "io/ioxml/iomodel.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/view/pict.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Builds a fresh network with one substation for each test, shows it in a parentless panel and
// drives that panel as a user would. A test adds points through the engine, calls MostraSubestacao
// to fill the pages, triggers actions or buttons found by object name, then compares the grid's
// rows as joined text with the state the engine holds. Modal dialogs and message boxes need their
// answers arranged before the click that opens them, through NoProximoModal and roteiro(). The
// model library is loaded once and shared by the suite.
class PainelSubs : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()), 0);
  }
  static void TearDownTestSuite() { closelibmodels(); }
  // EditorRTU is a static member, so it outlives the panel. A test may store a lambda there that
  // captures its own locals by reference, and leaving it set would hand dangling references to the
  // next test.
  void TearDown() override { TwSUBS::EditorRTU = nullptr; }

  GradeTexto *Grade(PaginaSubs p) const { return painel->Quadro(p).Grade; }
  // A missing action is reported by name through EXPECT, because the ASSERT macros can only be
  // used in functions that return void.
  QAction *Acao(const char *nome) const
  {
    QAction *a = painel->findChild<QAction *>(nome);
    EXPECT_NE(a, nullptr) << nome;
    return a;
  }
  QPushButton *Botao(const char *nome) const
  {
    auto *b = painel->PanelMain->findChild<QPushButton *>(nome);
    EXPECT_NE(b, nullptr) << nome;
    return b;
  }
  // The rows of a page, cells joined by '|'.
  QStringList Linhas(PaginaSubs p) const
  {
    GradeTexto *g = Grade(p);
    QStringList r;
    for (int l = 0; l < g->rowCount(); ++l) {
      QStringList c;
      for (int k = 0; k < g->columnCount(); ++k)
        c << g->Celula(l, k);
      r << c.join('|');
    }
    return r;
  }
  // Column 1 holds the point's number on the points page, so callers compare with text such as
  // "3". A negative Linha() means that no row is selected and gives an empty string.
  QString Selecionada(PaginaSubs p) const
  {
    GradeTexto *g = Grade(p);
    return g->Linha() < 0 ? QString() : g->Celula(g->Linha(), 1);
  }
  void Seleciona(PaginaSubs p, int linha) { Grade(p)->SelecionaLinha(linha); }

  // The declaration order matters: se is created from rede, and members are destroyed in reverse,
  // so the panel goes before the network it displays.
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 7, "SE1");
  std::unique_ptr<TwSUBS> painel = std::make_unique<TwSUBS>(nullptr);
};

} // namespace

TEST_F(PainelSubs, PaginaDePontosEFiltros)
{
  rede.barra(se, 1, 1);
  rede.barra(se, 2, 3);
  // The breaker runs from bus bar 1 to number 5, which has no bus bar. That makes 5 a plain point,
  // listed without name or status.
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 1, 5);
  // Set to true first, so that the check below proves that MostraSubestacao itself clears the
  // flag.
  CasoGravado = true;
  painel->MostraSubestacao(se);

  EXPECT_FALSE(CasoGravado);
  EXPECT_EQ(painel->EditNoID->text(), "7");
  EXPECT_EQ(painel->EditNomeID->text(), "SE1");
  EXPECT_EQ(painel->ComboEmpresa->currentText(), "Sem Empresa");
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgPontos);
  EXPECT_EQ(Linhas(PgPontos), QStringList({"--Barramento--|1|B1|1.0000 ( 0.000° )",
                                           "--Barramento--|2|B2|1.0000 ( 0.000° )", "  --- Ponto ---|5||"}));

  // Hiding bus bars does not hide their points: 1 and 2 stay listed as plain points, without name
  // and status, as long as ExibirNo is still on.
  Acao("ExibirBarramento")->trigger();
  EXPECT_FALSE(Acao("ExibirBarramento")->isChecked());
  EXPECT_EQ(Linhas(PgPontos), QStringList({"  --- Ponto ---|1||", "  --- Ponto ---|2||", "  --- Ponto ---|5||"}));
  // With both filters off the grid keeps one blank row, four empty cells that join to "|||", and
  // Vazia() tells that row from real content.
  Acao("ExibirNo")->trigger();
  EXPECT_EQ(Linhas(PgPontos), QStringList({"|||"}));
  EXPECT_TRUE(Grade(PgPontos)->Vazia());
  Acao("ExibirBarramento")->trigger();
  EXPECT_EQ(Linhas(PgPontos), QStringList({"--Barramento--|1|B1|1.0000 ( 0.000° )",
                                           "--Barramento--|2|B2|1.0000 ( 0.000° )"}));

  QStringList colunas;
  // The handler has to be in place before the trigger, which does not return until the search
  // dialog closes. It collects the choices, expected to be "Todas" followed by the grid's column
  // captions, and leaves through Cancel.
  NoProximoModal([&](QWidget *w) {
    auto *dlg = qobject_cast<TwPROCURAGRID *>(w);
    ASSERT_NE(dlg, nullptr);
    for (int i = 0; i < dlg->ComboBoxLocaliza->count(); ++i)
      colunas << dlg->ComboBoxLocaliza->itemText(i);
    dlg->ButtonCancelar->click();
  });
  Acao("pmnuPtoSearch")->trigger();
  EXPECT_EQ(colunas, QStringList({"Todas", "Tipo", "Num.", "Nome", "Status"}));

  // The other pages show their headers and one empty row until their content comes.
  EXPECT_EQ(Linhas(PgShunts), QStringList({"||||"}));
  EXPECT_EQ(Grade(PgShunts)->horizontalHeaderItem(4)->text(), "Adicional");
  EXPECT_EQ(Grade(PgPontos)->columnWidth(3), 174);
}

TEST_F(PainelSubs, ItensDeAdicionarPeloModeloDosPontos)
{
  // Items as a device page adds them to its menu; the panel enables them by caption.
  QMenu *menu = painel->Quadro(PgShunts).MenuAdicionar;
  QAction *mono = menu->addAction("Adicionar Gerador");
  QAction *tri = menu->addAction("Adicionar Gerador 3Ph");
  QAction *outro = menu->addAction("Adicionar Alimentador");
  QAction *linha = painel->Quadro(PgLinhas).MenuAdicionar->addAction("Adicionar Linha Trans. 3Ph");

  // The cases build on each other in one substation. With no point both generator items are off,
  // single-phase bus bar 1 enables only the plain one, and adding three-phase bus bar 2 enables
  // the 3Ph items as well.
  struct Caso
  {
    int barra, modelo;
    bool mono, tri;
  } casos[] = {{0, 0, false, false}, {1, 1, true, false}, {2, 3, true, true}};
  for (const Caso &c : casos) {
    if (c.barra)
      rede.barra(se, c.barra, c.modelo);
    painel->MostraSubestacao(se);
    EXPECT_EQ(mono->isEnabled(), c.mono) << c.barra;
    EXPECT_EQ(tri->isEnabled(), c.tri) << c.barra;
    EXPECT_EQ(linha->isEnabled(), c.tri) << c.barra;
    EXPECT_TRUE(outro->isEnabled());
    // The bus-bar items stay enabled even in the first case, since a substation without points
    // gets its first one through them.
    EXPECT_TRUE(Acao("AdicionarBarramento")->isEnabled());
    EXPECT_TRUE(Acao("AdicionarBarramento3Ph")->isEnabled());
  }
}

TEST_F(PainelSubs, SubestacaoSemPontos)
{
  painel->MostraSubestacao(se);
  EXPECT_EQ(Linhas(PgPontos), QStringList({"|||"}));
  Botao("BitBtnExcluirPto")->click(); // nothing, no box
  EXPECT_EQ(ContaPontosModelo(se, 1), 0);
  EXPECT_EQ(PontoDoModelo(se, 1, 3), 0);

  NoProximoModal([](QWidget *w) { static_cast<TwBARMTO *>(w)->btnOK->click(); });
  Acao("AdicionarBarramento")->trigger();
  ASSERT_NE(se->buscano(1), nullptr);
  EXPECT_EQ(Linhas(PgPontos), QStringList({"--Barramento--|1|Novo Barramento|1.0000 ( 0.000° )"}));
}

TEST_F(PainelSubs, PontosPorModeloDeFase)
{
  rede.barra(se, 4, 3);
  rede.barra(se, 2, 1);
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 2, 9);
  rede.barra(se, 6, 1);
  EXPECT_EQ(ContaPontosModelo(se, 1), 3);
  EXPECT_EQ(ContaPontosModelo(se, 3), 1);
  // k counts from 1. Points were created in the order 4, 2, 9, 6. For model 1 the single-phase
  // ones are 2, 9 and 6, so k = 2 gives 9 and k = 4 gives 0. For model 3, k = 1, 2 and 4 give 4, 2
  // and 6, their places in the whole list, although ContaPontosModelo counts one three-phase
  // point. Model 2 matches nothing and gives 0.
  struct Caso
  {
    int k, modelo, ponto;
  } casos[] = {{1, 1, 2}, {2, 1, 9}, {3, 1, 6}, {4, 1, 0}, {1, 3, 4}, {2, 3, 2}, {4, 3, 6}, {5, 3, 0}, {1, 2, 0}};
  for (const Caso &c : casos)
    EXPECT_EQ(PontoDoModelo(se, c.k, c.modelo), c.ponto) << c.k << " " << c.modelo;
}

TEST_F(PainelSubs, AdicionarBarramento)
{
  auto *empresa = rede.see->addempresa(new EMPRESA(1, "CIA"));
  // The substation gets an owner first, because the new bus bar is expected to take over the
  // substation's company.
  empresa->addcontainer(se, nullptr);
  // The gap at 3 is deliberate: the first bus bar added must take the lowest free number, 3, and
  // the next one 5.
  for (int id : {1, 2, 4})
    rede.barra(se, id);
  painel->MostraSubestacao(se);

  QString titulo, nome, vnom;
  NoProximoModal([&](QWidget *w) {
    auto *dlg = static_cast<TwBARMTO *>(w);
    titulo = dlg->windowTitle();
    nome = dlg->edtName->text();
    vnom = dlg->grdNominal->Celula(0, 2);
    dlg->btnOK->click();
  });
  Acao("AdicionarBarramento")->trigger();
  EXPECT_EQ(titulo, "Adicionando Barramento");
  EXPECT_EQ(nome, "Novo Barramento");
  EXPECT_EQ(vnom, "1.0000");
  BARMTO *b3 = se->buscabarmto(3);
  ASSERT_NE(b3, nullptr);
  EXPECT_EQ(b3->model3ph(), 1);
  EXPECT_EQ(b3->owner(), empresa);
  EXPECT_EQ(Linhas(PgPontos).size(), 4);
  EXPECT_EQ(Selecionada(PgPontos), "3");

  // Cancel takes the new bus bar away again and leaves the grid as it was.
  const int devices = se->maxdevice();
  NoProximoModal([](QWidget *w) { static_cast<TwBARMTO *>(w)->btnCancel->click(); });
  Acao("AdicionarBarramento3Ph")->trigger();
  EXPECT_EQ(se->buscano(5), nullptr);
  EXPECT_EQ(se->maxdevice(), devices);
  EXPECT_EQ(Linhas(PgPontos).size(), 4);

  NoProximoModal([](QWidget *w) { static_cast<TwBARMTO *>(w)->btnOK->click(); });
  Acao("AdicionarBarramento3Ph")->trigger();
  BARMTO *b5 = se->buscabarmto(5);
  ASSERT_NE(b5, nullptr);
  EXPECT_STREQ(b5->name(), "Novo Barramento Trifásico");
  EXPECT_EQ(b5->model3ph(), 3);
  EXPECT_EQ(Selecionada(PgPontos), "5");
}

TEST_F(PainelSubs, ExcluirPonto)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  rede.barra(se, 3);
  rede.barra(se, 4);
  rede.barra(se, 6);
  // Each obstacle sits on its own point: the breaker makes 5 a plain point, the load is on 1, the
  // voltmeter on 2 and the relay on 3. Only 4 is free to go.
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 6, 5);
  se->addshunt(new CARGA("C", 1, 1), 1);
  se->addmedidorno(new VOLT("V", 1, 0), 2);
  RELE *r = se->addrele(new RL27("R27"), nullptr);
  ASSERT_EQ(se->ligareleno(r, 3, 1), r);
  painel->MostraSubestacao(se);

  struct Caso
  {
    int ponto;
    int resposta;     // to the confirmation; 0 when none is asked
    const char *erro; // the refusal, or null
    bool sai;
  } casos[] = {
      {5, 0, "Um Ponto não pode ser eliminado.", false},
      {1, Resposta::Sim, "Existem Dispositivos conectados ao Ponto.", false},
      {3, Resposta::Sim, "Existe um Relé de Proteção associado", false},
      {2, Resposta::Sim, "Existe um Medidor associado", false},
      {4, Resposta::Nao, nullptr, false},
      {4, Resposta::Sim, nullptr, true},
  };
  for (const Caso &c : casos) {
    painel->SelectPto(se->buscano(c.ponto));
    ASSERT_EQ(Selecionada(PgPontos), QString::number(c.ponto));
    // Boxes are queued in the order they appear: the confirmation first, then the refusal that
    // follows a Yes. A plain point is refused without any question, so its resposta is 0.
    if (c.resposta)
      roteiro().EsperaCaixa(c.resposta, "Tem certeza que deseja excluir o Barramento?");
    if (c.erro)
      roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.erro));
    Botao("BitBtnExcluirPto")->click();
    EXPECT_TRUE(roteiro().Vazio()) << c.ponto;
    EXPECT_EQ(se->buscano(c.ponto) == nullptr, c.sai) << c.ponto;
  }
  // Six points existed, five bus bars and plain point 5. Only the last case removes one, leaving
  // five rows.
  EXPECT_EQ(Linhas(PgPontos).size(), 5);
}

TEST_F(PainelSubs, ExcluirUltimaLinhaSelecionaAPrimeira)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  painel->MostraSubestacao(se);
  Seleciona(PgPontos, 1);
  roteiro().EsperaCaixa(Resposta::Sim);
  Botao("BitBtnExcluirPto")->click();
  EXPECT_EQ(Linhas(PgPontos).size(), 1);
  EXPECT_EQ(Grade(PgPontos)->Linha(), 0);
}

TEST_F(PainelSubs, DuploCliqueAbreOBarramento)
{
  rede.barra(se, 1);
  rede.barra(se, 2);
  painel->MostraSubestacao(se);
  Seleciona(PgPontos, 1);
  QString titulo;
  NoProximoModal([&](QWidget *w) {
    auto *dlg = static_cast<TwBARMTO *>(w);
    titulo = dlg->windowTitle();
    // The dialog changes number and name together. The name must come back trimmed, and the
    // selection must follow the bus bar from number 2 to 8.
    dlg->edtID->setText("8");
    dlg->edtName->setText("  Barra Oito ");
    dlg->btnOK->click();
  });
  emit Grade(PgPontos)->cellDoubleClicked(1, 0);
  EXPECT_EQ(titulo, "Editando Barramento");
  EXPECT_EQ(Linhas(PgPontos), QStringList({"--Barramento--|1|B1|1.0000 ( 0.000° )",
                                           "--Barramento--|8|Barra Oito|1.0000 ( 0.000° )"}));
  EXPECT_EQ(Selecionada(PgPontos), "8");

  // While the grid is being refilled, commands do nothing.
  Grade(PgPontos)->Inicia();
  emit Grade(PgPontos)->cellDoubleClicked(0, 0);
  Grade(PgPontos)->Termina();
}

TEST_F(PainelSubs, Selecao)
{
  rede.barra(se, 1);
  BARMTO *b2 = rede.barra(se, 2);
  painel->MostraSubestacao(se);
  // Starting from another page shows that SelectPto also brings the points page to the front.
  painel->PageSUBS_LTS->setCurrentIndex(PgSeries);
  painel->SelectPto(b2);
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgPontos);
  EXPECT_EQ(Selecionada(PgPontos), "2");
  // A page without content becomes active and selects nothing.
  painel->SelectShunt(b2);
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgShunts);
  EXPECT_EQ(Grade(PgShunts)->Linha(), -1);
  // The remote-unit selection does nothing at all.
  painel->SelectRtu(nullptr);
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgShunts);
}

TEST_F(PainelSubs, UnidadesRemotas)
{
  painel->MostraSubestacao(se);
  EXPECT_FALSE(Botao("BitBtnAdicionarRtu")->isEnabled());

  std::vector<std::pair<int, RTU *>> chamadas;
  int resposta = Resultado::Cancela;
  TwSUBS::EditorRTU = [&](QWidget *, int novo, RTU *u) {
    chamadas.emplace_back(novo, u);
    return resposta;
  };
  // The button's state is worked out when the substation is shown, so setting the editor takes
  // effect only after this second call.
  painel->MostraSubestacao(se);
  ASSERT_TRUE(Botao("BitBtnAdicionarRtu")->isEnabled());

  Botao("BitBtnAdicionarRtu")->click();
  ASSERT_EQ(chamadas.size(), 1u);
  // The first argument is 1 for a new unit and 0 for an existing one. Here the editor cancels, so
  // the substation must end up without any unit.
  EXPECT_EQ(chamadas[0].first, 1);
  EXPECT_EQ(se->maxrtu(), 0);
  EXPECT_EQ(Linhas(PgComunicacao), QStringList({"||"}));

  resposta = Resultado::Ok;
  Botao("BitBtnAdicionarRtu")->click();
  Botao("BitBtnAdicionarRtu")->click();
  ASSERT_EQ(se->maxrtu(), 2);
  se->rtu(1)->model()->addgrpinp("Canal 1");
  // Passing null refreshes the substation already on display: its two units appear. The input
  // group added to the first one shows as 1 in the last column and tells the equal names apart.
  painel->MostraSubestacao(nullptr);
  EXPECT_EQ(Linhas(PgComunicacao), QStringList({"Nova UTR|1|0", "Nova UTR|0|0"}));
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgPontos);

  // Each row of two units of one name acts on its own unit.
  Seleciona(PgComunicacao, 1);
  emit Grade(PgComunicacao)->cellDoubleClicked(1, 0);
  // Grid rows count from 0 and the substation's units from 1, so row 1 stands for rtu(2).
  EXPECT_EQ(chamadas.back(), std::make_pair(0, se->rtu(2)));
  RTU *primeira = se->rtu(1);
  Seleciona(PgComunicacao, 1);
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a UTR?");
  Botao("BitBtnExcluirRtu")->click();
  ASSERT_EQ(se->maxrtu(), 1);
  EXPECT_EQ(se->rtu(1), primeira);
  EXPECT_EQ(Linhas(PgComunicacao), QStringList({"Nova UTR|1|0"}));
}

TEST_F(PainelSubs, NomeEEmpresa)
{
  auto *e1 = rede.see->addempresa(new EMPRESA(1, "Norte"));
  auto *e2 = rede.see->addempresa(new EMPRESA(2, "Sul"));
  e1->addcontainer(se, nullptr);
  rede.subest(rede.raiz(), 8, "SE2");
  se->setpict(new PICT("SE1", PICT_LIVRE));
  QTreeWidget arvore;
  PreencheArvoreSistema(&arvore);
  SelecionaNoArvore(&arvore, rede.raiz());
  TwSUBS comArvore(&arvore);
  comArvore.MostraSubestacao(se);
  EXPECT_EQ(comArvore.ComboEmpresa->currentText(), "Norte");

  comArvore.EditNomeID->clear();
  // Typing updates the names at each key. The engine and the tree take the trimmed text, while the
  // picture keeps the blanks as typed.
  QTest::keyClicks(comArvore.EditNomeID, " SE Um ");
  EXPECT_STREQ(se->name(), "SE Um");
  EXPECT_STREQ(se->pict()->name(), " SE Um ");
  EXPECT_EQ(NoArvore(&arvore, se)->text(0), "SE Um");
  EXPECT_FALSE(CasoGravado);
  comArvore.EditNomeID->selectAll();
  QTest::keyClick(comArvore.EditNomeID, Qt::Key_Delete);
  EXPECT_STREQ(se->name(), "");
  EXPECT_EQ(NoArvore(&arvore, se)->text(0), "");

  QComboBox *combo = comArvore.ComboEmpresa;
  // Entry 0 is "Sem Empresa", so 2 is the second company, "Sul". The signal is emitted by hand
  // because QComboBox sends activated only for a user's choice, not for setCurrentIndex.
  emit combo->activated(2);
  EXPECT_EQ(se->owner(), e2);
  emit combo->activated(0);
  EXPECT_EQ(se->owner(), nullptr);
  EXPECT_EQ(e1->maxcontainer() + e2->maxcontainer(), 0);
}
