// The company list and the company dialog on a case built through the engine: four companies, one
// owning a device of every kind and a region, one owning a substation, one with a region only and
// one owning nothing.
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uempresa.h"
#include "Nucleo/Uempresas.h"
#include "Nucleo/Uprocuralistview.h"
#include "rede.h"
#include "roteiro.h"
#include "see/devcpmd.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Runs the company list dialog and the company dialog against a small network that the fixture
// rebuilds for each test. The constructor spreads devices, a substation and regions over the
// companies so that each count, grid and deletion guard has a case that triggers it. The static
// helpers flatten the widgets into plain lists, so one comparison covers content and order
// together. Dialogs and message boxes block the command that opens them, so every test queues its
// answer first and then clicks.
struct Empresas : ::testing::Test
{
  RedeAtual r;
  EMPRESA *alfa, *beta, *gama, *delta;

  Empresas()
  {
    // Buses 1 and 2 sit in S1 and bus 3 in S2. They come before the devices because the calls
    // below refer to them by number: T1 joins 1 and 2, L1 joins bus 1 of S1 to bus 3 of S2. Only
    // bus 1 is kept in a variable, since it alone is given to a company.
    SUBEST *s1 = r.subest(r.raiz(), 1, "S1"), *s2 = r.subest(r.raiz(), 2, "S2");
    BARMTO *b1 = r.barra(s1, 1);
    r.barra(s1, 2);
    r.barra(s2, 3);
    // Eight devices, which is the 8 expected in the list and in EditMDevice. Shunts are the one
    // kind with two entries, so their grid also proves the numbering and the order: G1 is 1, C1 is
    // 2.
    DEVICE *donos[] = {
        b1,
        s1->addshunt(new GERADOR("G1", 0, 1), 1),
        s1->addshunt(new CAPACTR("C1", 0, 1), 2),
        s1->addserie(new TRANSF("T1", 0, 13.8, 13.8, 1), 1, 2),
        s1->addlogico(new DISJNT("D1", 0, 1, 1), 1, 2),
        s1->addmedidorno(new VOLT("V1", 1, 0), 1),
        s1->addrele(new RELE("R1", 0, 0), nullptr),
        r.raiz()->addlt(new LT("L1", 0, 1), s1, 1, s2, 3),
    };
    alfa = r.see->addempresa(new EMPRESA(1, "Alfa"));
    for (DEVICE *d : donos)
      alfa->adddevice(d);
    alfa->addregiao(new REGIAO(1, "Norte"));
    // The blanks are deliberate: the list shows the name as stored, while the company dialog shows
    // it trimmed to "Beta".
    beta = r.see->addempresa(new EMPRESA(2, "  Beta "));
    beta->addcontainer(s2, nullptr);
    gama = r.see->addempresa(new EMPRESA(3, "Gama"));
    // A region appears in no column of the list, so Gama reads 0 and 0 just like Delta. Only the
    // attempt to delete tells them apart.
    gama->addregiao(new REGIAO(2, "Sul"));
    delta = r.see->addempresa(new EMPRESA(4, "Delta"));
  }

  // One string per row, four columns joined by bars. Column 0 has no text, so "|Alfa|8|0" is the
  // name, 8 devices and 0 containers.
  static QStringList Linhas(const TwEMPRESAS &dlg)
  {
    QStringList l;
    for (int i = 0; i < dlg.ListViewEmpresas->topLevelItemCount(); ++i) {
      QTreeWidgetItem *item = dlg.ListViewEmpresas->topLevelItem(i);
      l << item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" + item->text(3);
    }
    return l;
  }
  // Gives null when nothing or more than one row is selected, so equality with a company also
  // proves that the selection is single.
  static EMPRESA *Selecionada(const TwEMPRESAS &dlg)
  {
    auto s = dlg.ListViewEmpresas->selectedItems();
    return s.size() == 1 ? ObjetoItem<EMPRESA>(s[0]) : nullptr;
  }
  // Companies are numbered from 1. The pointers are kept in network order, so comparing two
  // snapshots shows an addition, a removal or a reordering, but not a renaming.
  std::vector<EMPRESA *> DaRede() const
  {
    std::vector<EMPRESA *> v;
    for (int i = 1; i <= r.see->maxempresa(); ++i)
      v.push_back(r.see->empresa(i));
    return v;
  }
  // Cells row by row, three per row: two shunts give six strings. A cell without an item reads as
  // empty text, so it can't be told from a blank one.
  static QStringList Grade(const QTableWidget *g)
  {
    QStringList l;
    for (int i = 0; i < g->rowCount(); ++i)
      for (int c = 0; c < 3; ++c)
        l << (g->item(i, c) ? g->item(i, c)->text() : QString());
    return l;
  }
  // The company dialog that the next command opens: the name typed, then OK or Cancelar.
  static void NoDialogo(const QString &nome, bool ok)
  {
    // Captured by value because the function runs only when the dialog opens, after NoDialogo has
    // returned.
    NoProximoModal([nome, ok](QWidget *w) {
      auto *dlg = qobject_cast<TwEMPRESA *>(w);
      ASSERT_NE(dlg, nullptr);
      dlg->EditNome->setText(nome);
      (ok ? dlg->BitBtnOK : dlg->BitBtnCancelar)->click();
    });
  }
};

} // namespace

TEST_F(Empresas, ListaNaOrdemDaRede)
{
  TwEMPRESAS dlg(nullptr);
  EXPECT_EQ(Linhas(dlg), QStringList({"|Alfa|8|0", "|  Beta |0|1", "|Gama|0|0", "|Delta|0|0"}));
  EXPECT_FALSE(dlg.ButtonEditar->isEnabled());
  EXPECT_FALSE(dlg.ButtonExcluir->isEnabled());
  dlg.SelectObjeto(gama);
  EXPECT_EQ(Selecionada(dlg), gama);
  EXPECT_TRUE(dlg.ButtonEditar->isEnabled());
  EXPECT_TRUE(dlg.ButtonExcluir->isEnabled());
  dlg.SelectObjeto(r.raiz());  // no row holds it: nothing moves
  EXPECT_EQ(Selecionada(dlg), gama);

  roteiro().EsperaAjuda(62);
  dlg.btnAjuda->click();
}

TEST_F(Empresas, GradesPorTipo)
{
  TwEMPRESA dlg(nullptr, alfa);
  EXPECT_EQ(dlg.EditNome->text(), "Alfa");
  EXPECT_EQ(dlg.EditMDevice->text(), "8");
  EXPECT_EQ(dlg.EditMContainer->text(), "0");
  EXPECT_TRUE(dlg.EditMDevice->isReadOnly());
  EXPECT_EQ(dlg.PageDispositivos->tabText(dlg.PageDispositivos->currentIndex()), "Shunts");
  const std::pair<QTableWidget *, QStringList> casos[] = {
      {dlg.GridPtos, {"1", "Barramento", "B1"}},
      {dlg.GridShunts, {"1", "Gerador", "G1", "2", "Capac.", "C1"}},
      {dlg.GridSeries, {"1", "Trafo", "T1"}},
      {dlg.GridLTs, {"1", "LT", "L1"}},
      {dlg.GridLogicos, {"1", "Disjuntor", "D1"}},
      {dlg.GridMedidores, {"1", "VOLT", "V1"}},
      {dlg.GridProtecao, {"1", "RELE", "R1"}},
  };
  for (const auto &[grade, linhas] : casos) {
    EXPECT_EQ(Grade(grade), linhas) << grade->objectName().toStdString();
    EXPECT_EQ(grade->horizontalHeaderItem(2)->text(), "Nome");
    EXPECT_TRUE(grade->isEnabled());
  }

  // A company owning nothing: every page shows its header and one empty row.
  TwEMPRESA vazia(nullptr, beta);
  EXPECT_EQ(vazia.EditNome->text(), "Beta");
  EXPECT_EQ(vazia.EditMContainer->text(), "1");
  for (QTableWidget *g : vazia.findChildren<QTableWidget *>()) {
    EXPECT_EQ(Grade(g), QStringList({"", "", ""})) << g->objectName().toStdString();
    EXPECT_EQ(g->columnWidth(0), 34);
  }
  // Without this count the loop above would pass even if it found no grid.
  EXPECT_EQ(vazia.findChildren<QTableWidget *>().size(), 7);
}

TEST_F(Empresas, AdicionarComOkECancelar)
{
  TwEMPRESAS dlg(nullptr);
  const std::vector<EMPRESA *> antes = DaRede();
  NoDialogo("Outra", false);
  dlg.ButtonAdicionar->click();
  EXPECT_EQ(DaRede(), antes);
  EXPECT_EQ(dlg.ListViewEmpresas->topLevelItemCount(), 4);

  NoDialogo("  Epsilon  ", true);
  dlg.ButtonAdicionar->click();
  // Stops the test here on failure, since company 5 is read next.
  ASSERT_EQ(r.see->maxempresa(), 5);
  EMPRESA *nova = r.see->empresa(5);
  EXPECT_STREQ(nova->name(), "Epsilon");
  EXPECT_EQ(Linhas(dlg).last(), "|Epsilon|0|0");
  EXPECT_EQ(Selecionada(dlg), nova);

  // Any name is taken, an empty one too.
  NoDialogo("", true);
  dlg.ButtonEditar->click();
  EXPECT_STREQ(nova->name(), "");
  EXPECT_EQ(Linhas(dlg).last(), "||0|0");
  EXPECT_EQ(Selecionada(dlg), nova);
}

TEST_F(Empresas, EditarCanceladoRefazALista)
{
  TwEMPRESAS dlg(nullptr);
  dlg.ListViewEmpresas->header()->sectionClicked(1);
  // A precondition: if sorting left Alfa on top, finding it there after the cancelled edit would
  // prove nothing.
  ASSERT_NE(Linhas(dlg)[0], "|Alfa|8|0");  // sorted away from the network's order
  const int seta = ImagemCabecalho(dlg.ListViewEmpresas, 1);
  EXPECT_NE(seta, -1);
  dlg.SelectObjeto(gama);
  NoDialogo("Renomeada", false);
  dlg.ListViewEmpresas->itemDoubleClicked(dlg.ListViewEmpresas->currentItem(), 1);
  EXPECT_STREQ(gama->name(), "Gama");
  // Even a cancelled edit refills the list in network order, yet the selection and the header's
  // sort arrow stay.
  EXPECT_EQ(Linhas(dlg)[0], "|Alfa|8|0");
  EXPECT_EQ(Selecionada(dlg), gama);
  EXPECT_EQ(ImagemCabecalho(dlg.ListViewEmpresas, 1), seta);

  // A second click reverses the order.
  dlg.ListViewEmpresas->header()->sectionClicked(1);
  const QStringList um = Linhas(dlg);
  dlg.ListViewEmpresas->header()->sectionClicked(1);
  QStringList dois = Linhas(dlg);
  std::reverse(dois.begin(), dois.end());
  EXPECT_EQ(um, dois);
}

TEST_F(Empresas, ExcluirSoEmpresaSemNada)
{
  TwEMPRESAS dlg(nullptr);
  const std::vector<EMPRESA *> antes = DaRede();

  // No leaves everything as it was.
  dlg.SelectObjeto(delta);
  roteiro().EsperaCaixa(Resposta::Nao, "Tem certeza que deseja excluir a Empresa?");
  dlg.ButtonExcluir->click();
  EXPECT_EQ(DaRede(), antes);

  // The first guard that holds names the reason.
  const std::pair<EMPRESA *, const char *> guardas[] = {
      {alfa, "Existe um Dispositivo associado"},
      {beta, "Existe um Conteiner associado"},
      {gama, "Existe uma Região associado"},
  };
  // Two boxes per company, in this order: the confirmation, then the refusal. Alfa has a region
  // too, but its devices are what the message names.
  for (const auto &[empresa, motivo] : guardas) {
    dlg.SelectObjeto(empresa);
    roteiro().EsperaCaixa(Resposta::Sim, "excluir a Empresa");
    roteiro().EsperaCaixa(Resposta::Ok, motivo);
    dlg.ButtonExcluir->click();
    EXPECT_EQ(DaRede(), antes) << motivo;
  }

  dlg.SelectObjeto(delta);
  roteiro().EsperaCaixa(Resposta::Sim, "excluir a Empresa");
  dlg.ButtonExcluir->click();
  // Compares addresses only; delta must not be dereferenced from here on.
  EXPECT_EQ(DaRede(), std::vector<EMPRESA *>({alfa, beta, gama}));
  EXPECT_EQ(dlg.ListViewEmpresas->topLevelItemCount(), 3);
  EXPECT_FALSE(dlg.ButtonExcluir->isEnabled());
}

TEST_F(Empresas, LocalizarEmTodasAsColunas)
{
  TwEMPRESAS dlg(nullptr);
  NoProximoModal([](QWidget *w) {
    auto *p = qobject_cast<TwPROCURALISTVIEW *>(w);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cmbColuna->currentText(), "Todas");
    p->edtLocalizar->setText("gama");
    p->BitBtnLocaliza->click();
    p->ButtonCancelar->click();
  });
  dlg.Localizar1->trigger();
  // The lower-case text matched "Gama", and closing the search with Cancelar keeps the row it
  // found selected.
  EXPECT_EQ(Selecionada(dlg), gama);
}

TEST_F(Empresas, Fotos)
{
  r.see->delempresa(delta);
  TwEMPRESAS lista(nullptr);
  lista.SelectObjeto(beta);
  SalvaFoto(&lista, "wEMPRESAS");
  EXPECT_EQ(lista.size(), QSize(651, 401));

  TwEMPRESA dados(nullptr, alfa);
  SalvaFoto(&dados, "wEMPRESA");
}
