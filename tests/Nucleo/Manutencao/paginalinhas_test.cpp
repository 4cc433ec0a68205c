// The substation panel's pages of connection lines and mutual couplings on a case built through
// the engine: rows read from the internal end, adding lines to a far substation chosen by object
// (circuits, Cancel, no qualifying point), deleting with its refusals at either end, inserting a
// breaker at the internal end, and the couplings listed once, added, cancelled and deleted; then
// both pages docked in the main window on the coupled-lines example.
#include "../janela_fix.h"
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Linha/uLINHA.h"
#include "Nucleo/Manutencao/Linha/uMUTUA.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Manutencao/Ucombosubs.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "roteiro.h"
#include "see/devcmut.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs acao on the next modal window of type T, waiting through the windows before it.
template <class T>
void NaJanela(std::function<void(T *)> acao, int tentativas = 50)
{
  QTimer::singleShot(0, qApp, [acao, tentativas] {
    if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget()))
      acao(w);
    else if (tentativas > 0)
      NaJanela<T>(acao, tentativas - 1);
    else
      ADD_FAILURE() << "janela esperada não abriu";
  });
}

class PaginasDeLinhas : public testing::Test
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
    painel.reset();
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }
  GradeTexto *Grade(PaginaSubs p) const { return painel->Quadro(p).Grade; }
  QAction *Acao(const char *nome) const
  {
    QAction *a = painel->findChild<QAction *>(nome);
    EXPECT_NE(a, nullptr) << nome;
    return a;
  }
  QStringList Linhas(PaginaSubs p, int colunas) const
  {
    QStringList r;
    for (int l = 0; l < Grade(p)->rowCount(); ++l) {
      QStringList c;
      for (int k = 0; k < colunas; ++k)
        c << Grade(p)->Celula(l, k);
      r << c.join('|');
    }
    return r;
  }
  LT *Linha(const char *nome, int modelo, SUBEST *s1, int no1, SUBEST *s2, int no2)
  {
    auto *lt = new LT(nome, 1, modelo);
    static_cast<AREA *>(s1->parent())->addlt(lt, s1, no1, s2, no2);
    if (modelo == 3) {
      VLXML *x = new VLXML("LT3ph#pi:seq", lt->data());
      x->settag("LFLOW");
      x->setid("LT3ph#pi:seq");
      std::unique_ptr<MODEL> m(newmodel("LT3ph#pi:seq"));
      x->setmodel(m.get(), 0);
    }
    rede.see->montatopologia(1);
    return lt;
  }
  // Adds a line through the menu item towards the substation; the line dialog answered by acao.
  void Adiciona(const char *item, SUBEST *destino, std::function<void(TwLINHA *)> acao)
  {
    NaJanela<TwCOMBOSUBS>([destino](TwCOMBOSUBS *d) {
      SelecionaNoArvore(d->TreeRede, destino);
      d->BitBtnDeviceOK->click();
    });
    if (acao)
      NaJanela<TwLINHA>(acao);
    Acao(item)->trigger();
    QCoreApplication::processEvents();
  }
  std::string Caso()
  {
    const std::string f = testing::TempDir() + "/linhas.fdx";
    EXPECT_TRUE(savesee(f.c_str(), rede.see.get(), "teste"));
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Exclui(LT *lt, const char *erro)
  {
    painel->SelectLT(lt);
    roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a Linha de Transmissão?");
    if (erro)
      roteiro().EsperaCaixa(Resposta::Ok, erro);
    painel->Quadro(PgLinhas).Excluir->click();
    EXPECT_TRUE(roteiro().Vazio()) << (erro ? erro : "");
  }

  RedeAtual rede;
  AREA *norte = rede.raiz()->addarea(new AREA(2, "Norte"));
  AREA *sul = rede.raiz()->addarea(new AREA(3, "Sul"));
  SUBEST *se1 = rede.subest(norte, 1, "SE1");
  SUBEST *se2 = rede.subest(sul, 2, "SE2");
  BARMTO *b1 = rede.barra(se1, 1), *t4 = rede.barra(se1, 4, 3), *t5 = rede.barra(se1, 5, 3);
  BARMTO *c4 = rede.barra(se2, 4, 3);
  std::unique_ptr<TwSUBS> painel = std::make_unique<TwSUBS>(nullptr);
};

} // namespace

TEST_F(PaginasDeLinhas, AdicionarLinhas)
{
  // A namesake of the shown substation's far end, in another area, with both kinds of point.
  SUBEST *homonima = rede.subest(rede.raiz()->addarea(new AREA(4, "Leste")), 3, "SE2");
  rede.barra(homonima, 1);
  rede.barra(homonima, 4, 3);
  painel->MostraSubestacao(se1);
  EXPECT_TRUE(Acao("AdicionarLinha")->isEnabled());
  EXPECT_TRUE(Acao("AdicionarLinha3")->isEnabled());

  for (const char *nome : {"L A", "L B"})
    Adiciona("AdicionarLinha", homonima, [nome](TwLINHA *d) {
      EXPECT_EQ(d->windowTitle(), "Adicionando Linha de Transmissão");
      EXPECT_EQ(d->edtName->text(), "Nova Linha");
      d->edtName->setText(nome);
      d->btnOK->click();
    });
  // A three-phase line starts at the first point of any kind; moved to the three-phase ones.
  Adiciona("AdicionarLinha3", homonima, [](TwLINHA *d) {
    EXPECT_EQ(d->edtName->text(), "Nova Linha3");
    EXPECT_EQ(d->cmbPto01->currentText(), "1");
    for (QComboBox *c : {d->cmbPto01, d->cmbPto02}) {
      c->setCurrentIndex(c->findText("4"));
      emit c->activated(c->currentIndex());
    }
    d->edtName->setText("L 3");
    d->btnOK->click();
  });
  ASSERT_EQ(norte->maxlt(), 3);
  for (int i = 1; i <= 3; ++i) {
    LT *lt = norte->lt(i);
    EXPECT_EQ(lt->subest01(), se1);
    EXPECT_EQ(lt->subest02(), homonima);
    EXPECT_EQ(lt->owner(), nullptr);
  }
  EXPECT_EQ(Linhas(PgLinhas, 7),
            QStringList({"L A|Leste|SE2|1|1|1|1", "L B|Leste|SE2|1|1|2|2", "L 3|Leste|SE2|4|4|1|3"}));
  EXPECT_EQ(Grade(PgLinhas)->Linha(), 2);

  // Cancel leaves the case as it was.
  const std::string antes = Caso();
  Adiciona("AdicionarLinha", homonima, [](TwLINHA *d) {
    EXPECT_EQ(d->edtName->text(), "Nova Linha");
    EXPECT_EQ(d->cmbPto01->currentText(), "1");
    d->btnCancel->click();
  });
  EXPECT_EQ(norte->maxlt(), 3);
  EXPECT_EQ(Caso(), antes);

  // No single-phase point at the far end: nothing, silently.
  Adiciona("AdicionarLinha", se2, nullptr);
  EXPECT_EQ(norte->maxlt(), 3);
  EXPECT_TRUE(roteiro().Vazio());
}

TEST_F(PaginasDeLinhas, LinhasExclusaoERecusas)
{
  SUBEST *se3 = rede.subest(sul, 3, "SE3");
  rede.barra(se3, 4, 3);
  LT *l1 = Linha("L1", 3, se1, 4, se2, 4);
  LT *l2 = Linha("L2", 3, se3, 4, se1, 5);
  auto *m = new MUTUA("M", 1);
  ASSERT_TRUE(m->setLT01(l1));
  ASSERT_TRUE(m->setLT02(l2));
  RELE *r = se3->addrele(new RL50("R50"), nullptr);
  ASSERT_EQ(se3->ligareledevice(r, l2, 2, 1), r);
  painel->MostraSubestacao(se1);
  EXPECT_EQ(Linhas(PgLinhas, 7), QStringList({"L1|Sul|SE2|4|4|1|1", "L2|Sul|SE3|5|4|1|2"}));

  Exclui(l1, "Existe Mútua associada à Linha de Transmissão, primeiro exclua as Mútuas.");
  painel->SelectMutua(m);
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a Mútua de LT?");
  painel->Quadro(PgMutuas).Excluir->click();
  EXPECT_TRUE(Grade(PgMutuas)->Vazia());
  EXPECT_EQ(l1->mutuas.n, 0);

  // Relays and meters of the far substation hold the line too.
  Exclui(l2, "Existe um Relé de Proteção associado ao Dispositivo, primeiro desconecte o Relé.");
  se3->delrele(r);
  se2->addmedidordevice(new STAT("ST"), l1, 2);
  Exclui(l1, "Existe um Medidor associado ao Dispositivo, primeiro desconecte o Medidor.");
  EXPECT_EQ(se1->maxlt(), 2);
  Exclui(l2, nullptr);
  EXPECT_EQ(Linhas(PgLinhas, 7), QStringList({"L1|Sul|SE2|4|4|1|1"}));
  EXPECT_EQ(se3->maxlt(), 0);

  // Editing: the dialog on the selected line, the row written again.
  NaJanela<TwLINHA>([](TwLINHA *d) {
    EXPECT_EQ(d->windowTitle(), "Editando Linha de Transmissão");
    d->edtName->setText("L1b");
    d->btnOK->click();
  });
  emit Grade(PgLinhas)->cellDoubleClicked(0, 0);
  EXPECT_EQ(Grade(PgLinhas)->Celula(0, 0), "L1b");
}

TEST_F(PaginasDeLinhas, InserirDisjuntor)
{
  LT *l = Linha("L", 3, se1, 4, se2, 4);
  LT *interface = Linha("LI", 1, se2, 4, se1, 1);
  auto *cia = rede.see->addempresa(new EMPRESA(1, "CIA"));
  cia->addcontainer(se1, nullptr);
  painel->MostraSubestacao(se1);
  const int nos = se1->grafo()->maxno();

  painel->SelectLT(l);
  QString titulo;
  NaJanela<TwLOGICO>([&titulo](TwLOGICO *d) {
    titulo = d->windowTitle();
    d->btnOK->click();
  });
  Acao("InserirDisjuntorNoLT1")->trigger();
  EXPECT_EQ(titulo, "Editando Disjuntor");
  LOGICO *dj = l->logico(1);
  ASSERT_NE(dj, nullptr);
  EXPECT_STREQ(dj->name(), "DJ-L1");
  EXPECT_EQ(dj->owner(), cia);
  EXPECT_EQ(se1->grafo()->maxno(), nos + 1);
  EXPECT_EQ(l->no01()->id(), 2); // the lowest free number
  EXPECT_EQ(painel->PageSUBS_LTS->currentIndex(), PgLogicos);

  // One there already: asked first.
  painel->SelectLT(l);
  roteiro().EsperaCaixa(Resposta::Nao, "no Ponto de Instalação 01. Deseja adicionar outro?");
  Acao("InserirDisjuntorNoLT1")->trigger();
  EXPECT_EQ(se1->grafo()->maxno(), nos + 1);

  // The internal end of a single- to three-phase line is its terminal 2.
  painel->SelectLT(interface);
  roteiro().EsperaCaixa(Resposta::Ok, "Não é permitido o uso de Disjuntores em LT de Interface Mono x Tri.");
  Acao("InserirDisjuntorNoLT1")->trigger();
  EXPECT_TRUE(roteiro().Vazio());
  EXPECT_EQ(se1->grafo()->maxno(), nos + 1);
}

TEST_F(PaginasDeLinhas, Mutuas)
{
  Linha("LM", 1, se1, 1, se2, 4);
  painel->MostraSubestacao(se1);
  roteiro().EsperaCaixa(Resposta::Ok, "Não existem Linhas de Transmissão trifásicas na subestação.");
  painel->Quadro(PgMutuas).Adicionar->click();
  EXPECT_TRUE(roteiro().Vazio());
  // No coupling: the delete asks and deletes nothing.
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a Mútua de LT?");
  painel->Quadro(PgMutuas).Excluir->click();
  EXPECT_TRUE(roteiro().Vazio());

  // Both lines end here: one row; the network's own couplings never show.
  LT *a = Linha("LA", 3, se1, 4, se2, 4);
  LT *b = Linha("LB", 3, se1, 5, se2, 4);
  auto *m = new MUTUA("M", 1);
  ASSERT_TRUE(m->setLT01(a));
  ASSERT_TRUE(m->setLT02(b));
  m->setinvrs(1);
  auto *interna = new MUTUA("MUTUA_1_2", 0);
  ASSERT_TRUE(interna->setLT01(b));
  ASSERT_TRUE(interna->setLT02(a));
  painel->MostraSubestacao(se1);
  EXPECT_EQ(Linhas(PgMutuas, 4), QStringList({"M|LA|LB|Sim"}));

  // Adding: Cancel deletes the new coupling; OK lists it.
  NaJanela<TwMUTUA>([](TwMUTUA *d) { d->btnCancel->click(); });
  painel->Quadro(PgMutuas).Adicionar->click();
  EXPECT_EQ(a->mutuas.n, 2);
  NaJanela<TwMUTUA>([](TwMUTUA *d) {
    EXPECT_EQ(d->windowTitle(), "Adicionando Mútua de LT");
    d->edtName->setText("M2");
    d->btnOK->click();
  });
  roteiro().EsperaCaixa(Resposta::Ok, "Linha de Transmissão 1 inválida.");
  QTimer::singleShot(50, qApp, [] {
    if (auto *d = qobject_cast<TwMUTUA *>(QApplication::activeModalWidget()))
      d->btnCancel->click();
  });
  painel->Quadro(PgMutuas).Adicionar->click();
  EXPECT_TRUE(roteiro().Vazio());
  EXPECT_EQ(Linhas(PgMutuas, 4), QStringList({"M|LA|LB|Sim"}));

  // Editing through a double click; deleting.
  painel->SelectMutua(m);
  NaJanela<TwMUTUA>([](TwMUTUA *d) {
    EXPECT_EQ(d->windowTitle(), "Editando Mútua de LT");
    d->chbInvPol->setChecked(false);
    d->btnOK->click();
  });
  emit Grade(PgMutuas)->cellDoubleClicked(0, 0);
  EXPECT_EQ(Linhas(PgMutuas, 4), QStringList({"M|LA|LB|Não"}));
  roteiro().EsperaCaixa(Resposta::Sim, "Tem certeza que deseja excluir a Mútua de LT?");
  painel->Quadro(PgMutuas).Excluir->click();
  EXPECT_TRUE(Grade(PgMutuas)->Vazia());
  EXPECT_EQ(a->mutuas.n, 1);
}

// Both pages docked in the main window, on the example case of coupled lines.
class PaginasDeLinhasNaJanela : public JanelaPrincipal
{
protected:
  void TearDown() override
  {
    JanelaPrincipal::TearDown();
    subs.reset();
  }
  std::unique_ptr<TwSUBS> subs;
};

TEST_F(PaginasDeLinhasNaJanela, Imagens)
{
  fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "linhas-mutuas.fdx", pasta_ / "linhas-mutuas.fdx");
  janela_ = std::make_unique<TwINTERF>();
  subs = std::make_unique<TwSUBS>(janela_->tvwSee);
  subs->Instala();
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(870, 560);
  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  ASSERT_TRUE(janela_->AbrirCaso(QString::fromStdString((pasta_ / "linhas-mutuas.fdx").string())));
  QCoreApplication::processEvents();
  janela_->tvwSee->expandAll();
  SUBEST *alvo = nullptr;
  for (QTreeWidgetItem *i : janela_->tvwSee->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
    if (auto *s = dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(i)); s && !alvo && s->maxlt() > 0 &&
                                                                     s->lt(1)->mutuas.n > 0) {
      alvo = s;
      janela_->tvwSee->setCurrentItem(i);
    }
  ASSERT_NE(alvo, nullptr);
  subs->PageSUBS_LTS->setCurrentIndex(PgLinhas);
  EXPECT_FALSE(subs->Quadro(PgLinhas).Grade->Vazia());
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-linhas");
  subs->PageSUBS_LTS->setCurrentIndex(PgMutuas);
  EXPECT_EQ(subs->Quadro(PgMutuas).Grade->Celula(0, 0), "M LT1-2");
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-mutuas");
}
