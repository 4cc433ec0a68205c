// The new-substation dialog and the end-substation picker on a case built through the engine.
#include "../rede.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Ucombosubs.h"
#include "Nucleo/Manutencao/Usubs_nova.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Servicos.h"
#include "roteiro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Runs two dialogs against a small network: one names a new substation and picks its company and
// initial bar, the other picks an end substation from a tree. Input is set on the widgets, while
// expected boxes and modal actions are registered before the click or exec() that needs them. The
// checks look at both the dialog's result and the network objects, so a refusal or Cancel must
// leave both as they were.
class NovaSubestacao : public testing::Test
{
protected:
  RedeAtual rede;
  EMPRESA *empresa = rede.see->addempresa(new EMPRESA(1, "CIA"));
  AREA *norte = rede.raiz()->addarea(new AREA(1, "Norte"));
  SUBEST *existente = rede.subest(norte, 1, "SE Existente");
  SUBEST *nova = rede.subest(rede.raiz(), 2, "Nova Subestação");
};

} // namespace

TEST_F(NovaSubestacao, NomesRecusados)
{
  TwSUBS_NOVA dlg(nullptr, nova);
  EXPECT_EQ(dlg.EditNome->text(), "Nova Subestação");
  // The first row is refused although the name is nova's own, since the network already holds it.
  // The second clashes only after its spaces are trimmed, and across levels: SE Existente sits in
  // area Norte, nova directly under the root.
  struct Caso
  {
    const char *nome, *erro;
  } casos[] = {{"Nova Subestação", "O Nome já existe."},
               {" SE Existente ", "O Nome já existe."},
               {"   ", "Nome inválido."}};
  for (const Caso &c : casos) {
    roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.erro));
    NoProximoModal([&c](QWidget *w) {
      auto *d = static_cast<TwSUBS_NOVA *>(w);
      d->EditNome->setText(QString::fromUtf8(c.nome));
      d->BitBtnSubestOK->click();
      EXPECT_TRUE(d->isVisible()) << c.nome;
      d->BitBtnSubestCancelar->click();
    });
    EXPECT_EQ(dlg.exec(), Resultado::Cancela);
    EXPECT_TRUE(roteiro().Vazio()) << c.nome;
  }
  EXPECT_STREQ(nova->name(), "Nova Subestação");
  EXPECT_EQ(nova->owner(), nullptr);
}

TEST_F(NovaSubestacao, BarramentoInicialEEmpresa)
{
  // barramento is what BarramentoInicial() must return: 0 for no bar, 1 for single-phase, 2 for
  // three-phase. The first row selects three-phase with the box unticked and still expects 0, so
  // the box outranks the radio buttons. empresa is the combo index, 0 meaning no company.
  struct Caso
  {
    bool marca, trifasico;
    int empresa, barramento;
  } casos[] = {{false, true, 0, 0}, {true, false, 1, 1}, {true, true, 0, 2}};
  for (const Caso &c : casos) {
    TwSUBS_NOVA dlg(nullptr, nova);
    EXPECT_FALSE(dlg.chkBarmto->isChecked());
    EXPECT_FALSE(dlg.radMonofasico->isEnabled());
    EXPECT_TRUE(dlg.radMonofasico->isChecked());
    dlg.chkBarmto->setChecked(c.marca);
    EXPECT_EQ(dlg.radTrifasico->isEnabled(), c.marca);
    dlg.radTrifasico->setChecked(c.trifasico);
    dlg.EditNome->setText(" SE Nova ");
    dlg.ComboEmpresa->setCurrentIndex(c.empresa);
    NoProximoModal([](QWidget *w) { static_cast<TwSUBS_NOVA *>(w)->BitBtnSubestOK->click(); });
    ASSERT_EQ(dlg.exec(), Resultado::Ok);
    EXPECT_EQ(dlg.BarramentoInicial(), c.barramento);
    EXPECT_STREQ(nova->name(), "SE Nova");
    EXPECT_EQ(nova->owner(), c.empresa ? empresa : nullptr);
    // nova is shared by the rows, so the company link and the name are undone before the next
    // dialog is built.
    if (nova->owner())
      empresa->delcontainer(nova);
    nova->setname("Nova Subestação");
  }
}

TEST_F(NovaSubestacao, EscolhaDaSubestacaoFinal)
{
  SUBEST *sul = rede.subest(norte, 3, "SE Sul");
  SUBEST *homonima = rede.subest(rede.raiz(), 4, "SE Existente");
  QString resultado = "NO_SUBS";
  auto no = [](QTreeWidget *t, const void *o) {
    SelecionaNoArvore(t, o);
    return t->currentItem();
  };

  TwCOMBOSUBS dlg(nullptr, resultado, existente);
  EXPECT_EQ(dlg.EditSub1->text(), "SE Existente");
  EXPECT_EQ(dlg.TreeRede->currentItem(), dlg.TreeRede->topLevelItem(0));
  EXPECT_TRUE(dlg.TreeRede->topLevelItem(0)->isExpanded());

  // Clicking a node only changes the second edit.
  QTreeWidgetItem *sulNo = no(dlg.TreeRede, sul);
  // Making an item current does not emit itemClicked, so the click is emitted by hand.
  emit dlg.TreeRede->itemClicked(sulNo, 0);
  EXPECT_EQ(dlg.EditSub2->text(), "SE Sul");

  struct Caso
  {
    const void *no;
    const char *erro;
  } casos[] = {{rede.raiz(), TextoEscolhaSubestacao}, {norte, TextoEscolhaSubestacao}, {existente, TextoSubestacaoInicial}};
  for (const Caso &c : casos) {
    no(dlg.TreeRede, c.no);
    roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.erro));
    // The dialog is not running modally here, so a refusal shows as a result still at Nenhum and
    // an untouched text.
    dlg.BitBtnDeviceOK->click();
    EXPECT_TRUE(roteiro().Vazio());
    EXPECT_EQ(dlg.result(), Resultado::Nenhum);
    EXPECT_EQ(resultado, "NO_SUBS");
  }

  // Another substation of the start one's name is a substation of its own.
  NoProximoModal([&](QWidget *) {
    no(dlg.TreeRede, homonima);
    dlg.BitBtnDeviceOK->click();
  });
  ASSERT_EQ(dlg.exec(), Resultado::Ok);
  EXPECT_EQ(resultado, "SE Existente");
  // Both substations have the same name, so the text alone could not tell them apart; the pointer
  // shows that the one under the root was taken.
  EXPECT_EQ(dlg.Escolhida(), homonima);

  QString cancelado = "NO_SUBS";
  TwCOMBOSUBS outro(nullptr, cancelado, existente);
  NoProximoModal([&](QWidget *) {
    no(outro.TreeRede, sul);
    outro.BitBtnDeviceCancelar->click();
  });
  EXPECT_EQ(outro.exec(), Resultado::Cancela);
  EXPECT_EQ(cancelado, "NO_SUBS");
  EXPECT_EQ(outro.Escolhida(), nullptr);
}
