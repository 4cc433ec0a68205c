// The transmission-line and mutual-coupling dialogs on a case of two substations in two areas
// built through the engine: captions and model pages, what they show, the circuit computed as
// points change, the checks of OK in their order (nothing written on a refusal), what OK writes,
// the second line chosen in the network picker, and pictures of both dialogs. Then one line of
// the nine-bus example, whose lines share one definition, edited through its dialog.
#include "../../rede.h"
#include "../dialogos.h"
#include "../impressao.h"
#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Manutencao/Linha/uLINHA.h"
#include "Nucleo/Manutencao/Linha/uMUTUA.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Ukavelmodels.h"
#include "apps/linearz/lflow.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "roteiro.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/grpbuilt.h"
#include "see/nvdevcs.h"
#include "see/state/state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DialogosLinha : public testing::Test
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
    rede.see->montatopologia(1);
  }
  void TearDown() override
  {
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }
  // A three-phase line gets a stored pi model unless semModelo.
  LT *Linha(const char *nome, int modelo, SUBEST *s1, int no1, SUBEST *s2, int no2, bool semModelo = false)
  {
    auto *lt = new LT(nome, 1, modelo);
    static_cast<AREA *>(s1->parent())->addlt(lt, s1, no1, s2, no2);
    rede.see->montatopologia(1);
    if (modelo == 3 && !semModelo)
      Pi(lt);
    return lt;
  }
  // The line's stored load-flow model: the catalogue's first three-phase pi model.
  static void Pi(LT *lt)
  {
    VLXML *x = new VLXML("LT3ph#pi:seq", lt->data());
    x->settag("LFLOW");
    x->setid("LT3ph#pi:seq");
    std::unique_ptr<MODEL> m(newmodel("LT3ph#pi:seq"));
    x->setmodel(m.get(), 0);
  }
  int Executa(LT *lt, int adicionando, std::function<void(TwLINHA *)> acao)
  {
    TwLINHA dlg(nullptr, adicionando, lt);
    return ExecutaModal(dlg, acao);
  }
  int Executa(MUTUA *m, SUBEST *s, int adicionando, std::function<void(TwMUTUA *)> acao)
  {
    TwMUTUA dlg(nullptr, adicionando, s, m);
    return ExecutaModal(dlg, acao);
  }
  static void Escolhe(QComboBox *c, const QString &texto)
  {
    const int i = c->findText(texto);
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
    emit c->activated(i);
  }
  static QStringList Itens(QComboBox *c)
  {
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
      r << c->itemText(i);
    return r;
  }
  // The picker's node of the line under the substation's node, selected, then OK.
  static void EscolheNoSeletor(LT *lt, SUBEST *s)
  {
    NoProximoModal([lt, s](QWidget *w) {
      auto *sel = static_cast<TwSELECTOR *>(w);
      EXPECT_EQ(sel->windowTitle(), "Selecione Linha de Transmissão");
      QAbstractItemModel *m = sel->ttvSEE->model();
      std::function<QModelIndex(const QModelIndex &, bool)> acha = [&](const QModelIndex &pai, bool naSub) {
        for (int r = 0; r < m->rowCount(pai); ++r) {
          QModelIndex i = m->index(r, 0, pai);
          const QString t = i.data().toString();
          if (naSub && t == lt->name())
            return i;
          if (QModelIndex f = acha(i, naSub || t == s->name()); f.isValid())
            return f;
        }
        return QModelIndex();
      };
      QModelIndex i = acha(QModelIndex(), false);
      ASSERT_TRUE(i.isValid());
      sel->ttvSEE->setCurrentIndex(i);
      sel->btnOK->click();
    });
  }

  RedeAtual rede;
  AREA *norte = rede.raiz()->addarea(new AREA(2, "Norte"));
  AREA *sul = rede.raiz()->addarea(new AREA(3, "Sul"));
  SUBEST *se1 = rede.subest(norte, 1, "SE1");
  SUBEST *se2 = rede.subest(sul, 2, "SE2");
  BARMTO *b1 = rede.barra(se1, 1), *b2 = rede.barra(se1, 2), *t4 = rede.barra(se1, 4, 3), *t5 = rede.barra(se1, 5, 3);
  BARMTO *c1 = rede.barra(se2, 1), *c4 = rede.barra(se2, 4, 3);
};

} // namespace

TEST_F(DialogosLinha, AdicionarGuardaSoOFluxo)
{
  LT *lt = Linha("Nova Linha3", 3, se1, 4, se2, 4, true);
  QString titulo;
  Executa(lt, 1, [&titulo](TwLINHA *d) {
    titulo = d->windowTitle();
    EXPECT_TRUE(d->PaginaVisivel(d->tabFlow));
    EXPECT_FALSE(d->PaginaVisivel(d->tabDynamic));
    EXPECT_EQ(d->cmbModelFlow->currentText(), "Modelo Pi +-0");
    EXPECT_EQ(ColunaGrade(d->grdNominal, 0), QStringList({"Snom", "Smax", "Vnom"}));
    EXPECT_EQ(ColunaGrade(d->grdNominal, 1), QStringList({"MVA", "MVA", "kV"}));
    d->pagModels->setCurrentWidget(d->tabFlow);
    SalvaFoto(d, "wLINHA");
    d->btnOK->click();
  });
  EXPECT_EQ(titulo, "Adicionando Linha de Transmissão");
  ASSERT_EQ(lt->data()->maxxml(), 1);
  EXPECT_STREQ(lt->data()->xml(1)->tag(), "LFLOW");
  EXPECT_STREQ(lt->data()->xml(1)->id(), "LT3ph#pi:seq");

  // Editing without touching the models writes no definition.
  lt->data()->xml(1)->setid("LT3ph#inexistente");
  Executa(lt, 0, [](TwLINHA *d) {
    EXPECT_EQ(d->windowTitle(), "Editando Linha de Transmissão");
    d->btnOK->click();
  });
  EXPECT_EQ(lt->data()->maxxml(), 1);
  EXPECT_STREQ(lt->data()->xml(1)->id(), "LT3ph#inexistente");
}

TEST_F(DialogosLinha, ModeloForaDoCatalogoFicaGuardado)
{
  LT *lt = Linha("L", 3, se1, 4, se2, 4, true);
  rede.define(lt, "LFLOW", "LT3ph#Mdl:Outro");
  roteiro().EsperaCaixa(Resposta::Ok, "LT3ph#Mdl:Outro");
  Executa(lt, 0, [](TwLINHA *d) {
    EXPECT_FALSE(d->PaginaVisivel(d->tabFlow));
    d->btnOK->click();
  });
  EXPECT_TRUE(roteiro().Vazio());
  ASSERT_EQ(lt->data()->maxxml(), 1);
  EXPECT_STREQ(lt->data()->xml(1)->id(), "LT3ph#Mdl:Outro");
}

TEST_F(DialogosLinha, MostraPontosCircuitoEGrava)
{
  Linha("A", 3, se1, 4, se2, 4);
  LT *lt = Linha("  B ", 3, se1, 5, se2, 4);
  lt->setsnom(100);
  lt->setsmax(120);
  lt->setvnom(230);
  auto *cia = rede.see->addempresa(new EMPRESA(1, "CIA"));
  Executa(lt, 0, [](TwLINHA *d) {
    EXPECT_EQ(d->edtName->text(), "B");
    EXPECT_EQ(d->edtArea->text(), "Norte - Sul");
    EXPECT_EQ(d->edtSubs->text(), "SE1 - SE2");
    // A three-phase line is offered every point.
    EXPECT_EQ(Itens(d->cmbPto01), QStringList({"1", "2", "4", "5"}));
    EXPECT_EQ(d->cmbPto01->currentText(), "5");
    EXPECT_EQ(d->edtPto01->text(), "B5");
    EXPECT_EQ(d->cmbPto02->currentText(), "4");
    EXPECT_EQ(d->edtCircuit->text(), "1");
    EXPECT_EQ(ColunaGrade(d->grdNominal, 2), QStringList({"100.00", "120.00", "230.00"}));
    Escolhe(d->cmbPto01, "4");
    EXPECT_EQ(d->edtCircuit->text(), "2");
    Escolhe(d->cmbPto01, "5");
    EXPECT_EQ(d->edtCircuit->text(), "1");
    Escolhe(d->cmbPto01, "4");
    d->edtName->setText(" B2 ");
    d->cmbCompany->setCurrentIndex(1);
    d->grdNominal->PoeCelula(2, 2, "500");
    d->btnOK->click();
  });
  EXPECT_STREQ(lt->name(), "B2");
  EXPECT_EQ(lt->owner(), cia);
  EXPECT_EQ(lt->no01()->id(), 4);
  EXPECT_EQ(lt->no02()->id(), 4);
  EXPECT_EQ(lt->subest01(), se1);
  EXPECT_EQ(lt->cir(), 2);
  EXPECT_EQ(lt->vnom(), 500);
  EXPECT_EQ(lt->snom(), 100);

  // A single-phase line is offered single-phase points only.
  LT *mono = Linha("M", 1, se1, 1, se2, 1);
  Executa(mono, 0, [](TwLINHA *d) {
    EXPECT_EQ(Itens(d->cmbPto01), QStringList({"1", "2"}));
    EXPECT_EQ(Itens(d->cmbPto02), QStringList({"1"}));
    d->btnCancel->click();
  });
}

TEST_F(DialogosLinha, VerificacoesNaOrdem)
{
  Linha("OUTRA", 3, se1, 5, se2, 4);
  LT *lt = Linha("L", 3, se1, 4, se2, 4);
  LT *mono = Linha("M", 1, se1, 1, se2, 4); // terminal 2 at a point it is not offered
  struct Caso
  {
    LT *lt;
    std::function<void(TwLINHA *)> muda;
    const char *erro;
  } casos[] = {
      {lt, [](TwLINHA *d) { d->edtName->setText("  "); }, "Nome inválido."},
      {lt, [](TwLINHA *d) { d->edtName->setText("OUTRA"); }, "O Nome já esta sendo utilizado por outro Dispositivo."},
      {mono, [](TwLINHA *) {}, "Ponto de Instalação 02 inválido."},
      {lt, [](TwLINHA *d) { d->grdNominal->PoeCelula(1, 2, " "); }, "O Dado Nominal não pode ser nulo."},
      {lt, [](TwLINHA *d) { d->grdNominal->PoeCelula(1, 2, "x"); }, "Número inválido."},
      {lt,
       [](TwLINHA *d) {
         Escolhe(d->cmbPto01, "1");
         Escolhe(d->cmbPto02, "1");
       },
       "Inconsistência nos Pontos de Instalação da LT Trifásica."},
  };
  for (const Caso &c : casos) {
    Executa(c.lt, 0, [&c](TwLINHA *d) {
      c.muda(d);
      roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.erro));
      d->btnOK->click();
      EXPECT_TRUE(roteiro().Vazio()) << c.erro;
      EXPECT_TRUE(d->isVisible());
      d->btnCancel->click();
    });
    EXPECT_STREQ(lt->name(), "L");
    EXPECT_EQ(lt->no01()->id(), 4);
  }

  // One single-phase point on a three-phase line only warns.
  Executa(lt, 0, [](TwLINHA *d) {
    Escolhe(d->cmbPto01, "1");
    roteiro().EsperaCaixa(Resposta::Ok, "Interface Mono x Tri na LT Trifásica.");
    d->btnOK->click();
  });
  EXPECT_TRUE(roteiro().Vazio());
  EXPECT_EQ(lt->no01()->id(), 1);
}

TEST_F(DialogosLinha, MutuaRecusasEEscolhaNoSeletor)
{
  LT *a = Linha("LA", 3, se1, 4, se2, 4);
  LT *b = Linha("LB", 3, se1, 5, se2, 4);
  Linha("LM", 1, se1, 1, se2, 1);
  MUTUA m("Nova Mutua", 1);
  QString titulo;
  const int r = Executa(&m, se1, 1, [&](TwMUTUA *d) {
    titulo = d->windowTitle();
    EXPECT_FALSE(d->PaginaVisivel(d->tabNominal));
    EXPECT_TRUE(d->PaginaVisivel(d->tabFlow));
    EXPECT_FALSE(d->PaginaVisivel(d->tabDynamic));
    EXPECT_FALSE(d->cmbCompany->isEnabled());
    EXPECT_EQ(Itens(d->cmbLT01), QStringList({"LA", "LB"}));
    EXPECT_EQ(d->cmbLT01->currentIndex(), -1);
    roteiro().EsperaCaixa(Resposta::Ok, "Linha de Transmissão 1 inválida.");
    d->btnOK->click();
    Escolhe(d->cmbLT01, "LA");
    EXPECT_EQ(d->edtSub01->text(), "SE1 <--> SE2");
    roteiro().EsperaCaixa(Resposta::Ok, "Linha de Transmissão 2 inválida.");
    d->btnOK->click();
    EscolheNoSeletor(a, se2);
    d->btnSelLT02->click();
    EXPECT_EQ(d->edtLT02->text(), "LA");
    roteiro().EsperaCaixa(Resposta::Ok, "A Linha de Transmissão 1 não pode ser igual à Linha de Transmissão 2.");
    d->btnOK->click();
    EXPECT_TRUE(roteiro().Vazio());
    EscolheNoSeletor(b, se2);
    d->btnSelLT02->click();
    EXPECT_EQ(d->edtSub02->text(), "SE1 <--> SE2");
    d->chbInvPol->setChecked(true);
    d->pagModels->setCurrentWidget(d->tabFlow);
    SalvaFoto(d, "wMUTUA");
    d->btnOK->click();
  });
  EXPECT_EQ(titulo, "Adicionando Mútua de LT");
  ASSERT_EQ(r, Resultado::Ok);
  EXPECT_EQ(m.lt01(), a);
  EXPECT_EQ(m.lt02(), b);
  EXPECT_EQ(m.invrs(), 1);
  EXPECT_EQ(a->mutuas.n, 1);
}

TEST_F(DialogosLinha, MutuaAbertaDaPontaDaLinha2)
{
  SUBEST *se3 = rede.subest(sul, 3, "SE3");
  rede.barra(se3, 4, 3);
  LT *a = Linha("LA", 3, se1, 4, se2, 4);
  LT *b = Linha("LB", 3, se2, 4, se3, 4);
  auto *cia = rede.see->addempresa(new EMPRESA(1, "CIA"));
  cia->adddevice(a);
  MUTUA m("M", 1);
  ASSERT_TRUE(m.setLT01(a));
  ASSERT_TRUE(m.setLT02(b));
  Executa(&m, se3, 0, [&](TwMUTUA *d) {
    EXPECT_EQ(d->windowTitle(), "Editando Mútua de LT");
    EXPECT_EQ(d->lblLT01->text(), "Linha 2........:");
    EXPECT_EQ(d->lblLT02->text(), "Linha 1........:");
    EXPECT_EQ(d->cmbLT01->currentText(), "LB");
    EXPECT_EQ(d->edtLT02->text(), "LA");
    EXPECT_EQ(d->cmbCompany->currentIndex(), -1);
    cia->adddevice(b);
    Escolhe(d->cmbLT01, "LB");
    EXPECT_EQ(d->cmbCompany->currentText(), "CIA");
    d->btnOK->click();
  });
  EXPECT_EQ(m.lt01(), a);
  EXPECT_EQ(m.lt02(), b);

  // Opened from the substation of both: the lines as the coupling numbers them.
  Executa(&m, se2, 0, [](TwMUTUA *d) {
    EXPECT_EQ(d->lblLT01->text(), "Linha 1........:");
    EXPECT_EQ(d->cmbLT01->currentText(), "LA");
    d->btnCancel->click();
  });
}

namespace {

// The nine-bus example as the current network, its load flow solved with the "LFLOW" models
// active: six lines of one definition ("LT#pi"), each holding its values only.
class LinhasDeUmaDefinicao : public testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    ASSERT_EQ(openlibmodels(VZ_SOURCE_DIR "/LIBS/LIBMODELS.xml"), 0);
    ASSERT_EQ(openlibgraphs(VZ_SOURCE_DIR "/LIBS/LIBGRAPHS.xml"), 0);
  }
  static void TearDownTestSuite()
  {
    closelibgraphs();
    closelibmodels();
  }
  void SetUp() override
  {
    wKAVELMODELS = new TwKAVELMODELS;
    wKAVELMODELS->Preenche();
    ASSERT_EQ(Abre(*rede.see), 0);
    AplicativoAtivo = GrupoEstatico;
    linhas = Linhas(rede.raiz());
    ASSERT_EQ(linhas.size(), 6u);
  }
  void TearDown() override
  {
    delete wKAVELMODELS;
    wKAVELMODELS = nullptr;
  }
  static int Abre(SEE &see)
  {
    see.area()->setname("Area Base");
    if (int erro = loadsee(VZ_SOURCE_DIR "/examples/ieee9.fdx", &see, "KAVEL"))
      return erro;
    see.montatopologia(1);
    see.ativadata(GrupoEstatico);
    return Fluxo(see);
  }
  static int Fluxo(SEE &see)
  {
    LFLOWgen lf(&see, 2);
    lf.setparam(1, 1e-9);
    lf.setparam(2, 30);
    return lf.resolve();
  }
  // Every line under the area, once.
  static std::vector<LT *> Linhas(AREA *a)
  {
    std::vector<LT *> r;
    for (int i = 1; i <= a->maxarea(); ++i)
      for (LT *l : Linhas(a->area(i)))
        r.push_back(l);
    for (int i = 1; i <= a->maxsubest(); ++i)
      for (int j = 1; j <= a->subest(i)->maxlt(); ++j)
        if (LT *l = a->subest(i)->lt(j); std::find(r.begin(), r.end(), l) == r.end())
          r.push_back(l);
    return r;
  }
  static VLXML *Definicao(LT *l)
  {
    for (int i = 1; i <= l->data()->maxxml(); ++i)
      if (std::string(l->data()->xml(i)->tag()) == GrupoEstatico)
        return l->data()->xml(i);
    return nullptr;
  }

  // What a line holds, read without asking for its structure: the installed model, whether it
  // is compact, its values by name, the stored definition.
  struct Estado
  {
    MODEL *instalado = nullptr;
    bool compacto = false;
    std::vector<double> valores;
    std::string guardado;
    bool operator==(const Estado &) const = default;
  };
  static Estado Le(LT *l)
  {
    auto *m = dynamic_cast<LTpi *>(l->model());
    Estado e{l->model(), m && m->compacto(), {}, Definicao(l) ? Definicao(l)->texto() : std::string()};
    for (const char *n : {"R", "X", "B", "Gser", "Bser", "G1", "B1", "G2", "B2", "CCGg", "CCBg", "CCapl", "CCpos"})
      e.valores.push_back(l->model()->valor(n));
    return e;
  }

  // A value typed into the flow grid's cell of a parameter as a user does: the cell made current
  // (which opens its editor), its text replaced, Enter (which commits from the event loop).
  static void Digita(GradeTexto *g, const char *parametro, const char *texto)
  {
    int linha = -1;
    for (int l = 0; l < g->rowCount() && linha < 0; ++l)
      if (g->Celula(l, 0) == parametro)
        linha = l;
    ASSERT_GE(linha, 0) << parametro;
    auto editor = [g]() -> QLineEdit * {
      for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
          return e;
      return nullptr;
    };
    g->setCurrentCell(linha, 2);
    if (!editor())
      g->editItem(g->item(linha, 2));
    QLineEdit *e = editor();
    ASSERT_NE(e, nullptr) << parametro;
    e->selectAll();
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g->Celula(linha, 2), texto);
  }

  RedeAtual rede;
  std::vector<LT *> linhas;
};

} // namespace

// One line of six read from one definition, edited through its dialog: the flow page shows the
// line's data; Cancel leaves every line as it was; R and X typed and accepted reach that line's
// installed and stored model and its load flow (as the engine gives with those values), B left
// as shown keeps its value to the bit, and the other five lines keep their installed model,
// compact, with its values, and their stored definition.
TEST_F(LinhasDeUmaDefinicao, DialogoEditaSoALinha)
{
  LT *a = linhas[0];
  std::vector<Estado> antes;
  for (LT *l : linhas) {
    antes.push_back(Le(l));
    EXPECT_TRUE(antes.back().compacto) << l->name();
  }
  const double R = a->model()->valor("R"), X = a->model()->valor("X"), B = a->model()->valor("B");

  for (bool aceita : {false, true}) {
    SCOPED_TRACE(aceita ? "OK" : "Cancelar");
    TwLINHA dlg(nullptr, 0, a);
    const int r = ExecutaModal<TwLINHA>(dlg, [&](TwLINHA *d) {
      ASSERT_TRUE(d->PaginaVisivel(d->tabFlow));
      EXPECT_EQ(d->cmbModelFlow->currentText(), "LT Modelo Pi Nominal");
      EXPECT_EQ(ColunaGrade(d->grdFlowParm, 0), QStringList({"R", "X", "B"}));
      EXPECT_EQ(ColunaGrade(d->grdFlowParm, 1), QStringList({"%", "%", "%"}));
      EXPECT_EQ(ColunaGrade(d->grdFlowParm, 2),
                QStringList({FormatFloat("0.########", R * 100), FormatFloat("0.########", X * 100),
                             FormatFloat("0.########", B * 100)}));
      d->pagModels->setCurrentWidget(d->tabFlow);
      if (!aceita)
        SalvaFoto(d, "wLINHA_compacta");
      Digita(d->grdFlowParm, "R", "2.5");
      Digita(d->grdFlowParm, "X", "12");
      (aceita ? d->btnOK : d->btnCancel)->click();
    });
    EXPECT_EQ(r, aceita ? Resultado::Ok : Resultado::Cancela);
    for (size_t k = aceita ? 1 : 0; k < linhas.size(); ++k) {
      SCOPED_TRACE(linhas[k]->name());
      const Estado e = Le(linhas[k]);
      EXPECT_EQ(e.instalado, antes[k].instalado);
      EXPECT_EQ(e.valores, antes[k].valores);
      EXPECT_EQ(e.guardado, antes[k].guardado);
      // The edited line's installed model is made full when the dialog reads its values.
      if (k > 0) {
        EXPECT_TRUE(e.compacto);
      }
    }
  }

  std::unique_ptr<MODEL> guardado(Definicao(a)->model());
  for (MODEL *m : {a->model(), guardado.get()}) {
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->valor("R"), 0.025);
    EXPECT_DOUBLE_EQ(m->valor("X"), 0.12);
    EXPECT_EQ(m->valor("B"), B);
  }
  const complex antesFluxo = a->state()->potencia(1, 1);
  ASSERT_EQ(Fluxo(*rede.see), LFLOWgen::CONVERGIU);
  const complex depois = a->state()->potencia(1, 1);
  EXPECT_GT(std::abs(depois - antesFluxo), 1e-4);

  // The same case with the line's values set in the engine.
  SEE outro("Outro");
  ASSERT_EQ(Abre(outro), 0);
  const std::vector<LT *> outras = Linhas(outro.area());
  auto achada = std::find_if(outras.begin(), outras.end(),
                             [a](LT *l) { return std::string(l->name()) == a->name(); });
  ASSERT_NE(achada, outras.end());
  LT *igual = *achada;
  igual->model()->setvalor("R", 0.025, nullptr);
  igual->model()->setvalor("X", 0.12, nullptr);
  ASSERT_EQ(Fluxo(outro), LFLOWgen::CONVERGIU);
  EXPECT_NEAR(std::abs(depois - igual->state()->potencia(1, 1)), 0.0, 1e-9);
}
