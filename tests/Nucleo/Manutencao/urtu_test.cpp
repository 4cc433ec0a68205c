// The remote-unit editor and its channel dialogs on cases built through the engine: channel
// numbering, the channel list, deletion, the name check and the company; the origins and
// destinations of input and output channels applied on OK and read back through the engine's
// ports; the remote-unit page opening the editor.
#include "../janela_fix.h"
#include "Nucleo/Manutencao/Urtu.h"
#include "Nucleo/Manutencao/Urtu_inp.h"
#include "Nucleo/Manutencao/Urtu_out.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Servicos.h"
#include "dialogos.h"
#include "roteiro.h"
#include "unidades.h"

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

// The texts of a list's rows, cells joined by '|'.
QStringList Linhas(QTreeWidget *l)
{
  QStringList r;
  for (int i = 0; i < l->topLevelItemCount(); ++i) {
    QStringList c;
    for (int k = 0; k < l->columnCount(); ++k)
      c << l->topLevelItem(i)->text(k);
    r << c.join('|');
  }
  return r;
}

QStringList Itens(QComboBox *c)
{
  QStringList r;
  for (int i = 0; i < c->count(); ++i)
    r << c->itemText(i);
  return r;
}

// Chooses an entry by its text. A failed ASSERT leaves only this helper, so the test goes on with
// the combo unchanged and a failure recorded.
void Escolhe(QComboBox *c, const QString &texto)
{
  const int i = c->findText(texto);
  ASSERT_GE(i, 0) << texto.toStdString();
  c->setCurrentIndex(i);
}

// Replaces the current selection with the given rows, counted from zero. An index past the end is
// not checked.
void Seleciona(QTreeWidget *l, std::initializer_list<int> linhas)
{
  l->clearSelection();
  for (int i : linhas)
    l->topLevelItem(i)->setSelected(true);
}

// The case is the second base, so it is built after ComBiblioteca and destroyed before it.
class Unidades : public ComBiblioteca, protected CasoUnidades
{
protected:
  // A modal run of the input (output) channel dialog on a channel of the unit.
  template <class D, class V>
  int Executa(RTU *u, V *canal, std::function<void(D *)> acao)
  {
    // Each run builds a new dialog that is gone when the call returns, so the checks that follow
    // read the engine and not leftovers in widgets.
    D dlg(nullptr, 0, canal, u);
    return ExecutaModal<D>(dlg, acao);
  }
  int EditaEntrada(RTU *u, const char *canal, std::function<void(TwRTU_INP *)> acao)
  {
    return Executa<TwRTU_INP>(u, Entrada(u, canal), acao);
  }
  int EditaSaida(RTU *u, const char *canal, std::function<void(TwRTU_OUT *)> acao)
  {
    return Executa<TwRTU_OUT>(u, Saida(u, canal), acao);
  }
  // The flag novo chooses between adding and editing, which shows in the window title: 1 gives
  // "Adicionando UTR" and 0 gives "Editando UTR".
  int Editor(RTU *u, std::function<void(TwRTU *)> acao, int novo = 0)
  {
    TwRTU dlg(nullptr, novo, u);
    return ExecutaModal<TwRTU>(dlg, acao);
  }
};

// ---- Editor ---------------------------------------------------------------------------------------

TEST_F(Unidades, NumeracaoDosCanais)
{
  RTU *u = Unidade(se, "U1");
  // Each channel dialog opened by the add buttons answers OK, or Cancel for the third input.
  int abertos = 0;
  QStringList nomes;
  // Sets the answer for one dialog only, so it is called again before every click. The flag ok is
  // captured by value because the callback runs after this lambda has returned.
  auto responde = [&](bool ok) {
    NoProximoModal([&, ok](QWidget *w) {
      ++abertos;
      // The widgets are found by object name, which lets one callback serve both the input and the
      // output channel dialogs.
      auto *nome = w->findChild<QLineEdit *>("edtNome");
      nomes << nome->text();
      w->findChild<QPushButton *>(ok ? "btnOk" : "btnCancelar")->click();
    });
  };
  EXPECT_EQ(Editor(u,
                   [&](TwRTU *j) {
                     EXPECT_EQ(j->windowTitle(), "Adicionando UTR");
                     EXPECT_EQ(j->lvCanais->topLevelItemCount(), 0);
                     EXPECT_FALSE(j->btnDel->isEnabled());
                     responde(true);
                     j->btnAddInput->click();
                     responde(true);
                     j->btnAddInput->click();
                     responde(true);
                     j->btnAddOutput->click();
                     responde(false);
                     j->btnAddInput->click();
                     EXPECT_EQ(Linhas(j->lvCanais),
                               QStringList({"Entrada|Canal 1|-- Desconectado --|-- Desconectado --",
                                            "Entrada|Canal 2|-- Desconectado --|-- Desconectado --",
                                            "Saída|Canal 1|-- Desconectado --|-- Desconectado --"}));
                     j->btnCancelar->click();
                   },
                   1),
            Resultado::Cancela);
  // The cancelled dialog counts as opened too. Inputs and outputs are numbered separately, so the
  // first output is again "Canal 1", and the third input is offered "Canal 3" although it is then
  // dropped.
  EXPECT_EQ(abertos, 4);
  EXPECT_EQ(nomes, QStringList({"Canal 1", "Canal 2", "Canal 1", "Canal 3"}));
  // Channels stay on Cancel; the cancelled one is gone.
  EXPECT_EQ(u->model()->ninp(), 2);
  EXPECT_EQ(u->model()->inp("Canal 3"), nullptr);

  // A renamed channel frees its number.
  u->model()->inp("Canal 2")->setname("Medida");
  // The inputs are now "Canal 1", "Medida" and "Canal 3". The lowest free number is 2, which
  // differs from the next after the count, 4, so the two ways of numbering can be told apart.
  u->model()->addgrpinp("Canal 3");
  Editor(u, [&](TwRTU *j) {
    EXPECT_EQ(j->windowTitle(), "Editando UTR");
    responde(true);
    j->btnAddInput->click();
    j->btnCancelar->click();
  });
  EXPECT_EQ(nomes.back(), "Canal 2");
}

TEST_F(Unidades, ListaDeCanais)
{
  MEDIDOR *m = Medidor("M1");
  RELE *r = Rele("R1");
  RTU *u = Unidade(se, "U1", {"E1", "E2"}, {"S1", "S2"});
  RTU *u2 = Unidade(se2, "U2", {"A"}, {"B", "C"});
  // E1 is given one origin and two destinations, and S1 one origin and two blocks, while E2 and S2
  // stay unlinked. Together they cover filled and empty cells for both kinds of channel.
  ASSERT_TRUE(u->ligamedidor(Entrada(u, "E1"), m));
  Liga(u, "E1", u2, "B");
  Liga(u, "E1", u2, "C");
  Liga(u2, "A", u, "S1");
  // COMMclose is linked before COMMtrip although the relay's model holds them the other way round.
  // The list must show COMMclose, which proves that it follows the order of linking.
  ASSERT_TRUE(u->ligaentrada(Saida(u, "S1"), r, "COMMclose"));
  ASSERT_TRUE(u->ligaentrada(Saida(u, "S1"), r, "COMMtrip"));

  Editor(u, [&](TwRTU *j) {
    // Only the first destination of a channel is shown.
    EXPECT_EQ(Linhas(j->lvCanais), QStringList({"Entrada|E1|M1|SE2 / U2 / B",
                                                "Entrada|E2|-- Desconectado --|-- Desconectado --",
                                                "Saída|S1|SE2 / U2 / A|R1 / COMMclose",
                                                "Saída|S2|-- Desconectado --|-- Desconectado --"}));
    j->btnCancelar->click();
  });
}

TEST_F(Unidades, ExclusaoDeCanais)
{
  RELE *r = Rele("R1");
  RTU *u = Unidade(se, "U1", {"E1"}, {"S1", "S2"});
  RTU *u2 = Unidade(se2, "U2", {"A"}, {"B"});
  Liga(u2, "A", u, "S1");
  ASSERT_TRUE(u->ligaentrada(Saida(u, "S1"), r, "COMMtrip"));
  ASSERT_TRUE(u->ligaentrada(Saida(u, "S2"), r, "COMMclose"));
  // The blocks belong to the relay, so these pointers remain usable after the channel feeding them
  // is deleted. Index 0 is COMMtrip and index 1 is COMMclose.
  auto *trip = dynamic_cast<iMODEL *>(BlocosIMODELDoDispositivo(r)[0]);
  auto *close = dynamic_cast<iMODEL *>(BlocosIMODELDoDispositivo(r)[1]);

  Editor(u, [&](TwRTU *j) {
    // Nothing selected: nothing happens.
    j->btnDel->click();
    EXPECT_EQ(j->lvCanais->topLevelItemCount(), 3);
    // S1 feeds COMMtrip and is fed by U2's A.
    j->lvCanais->setCurrentItem(j->lvCanais->topLevelItem(1));
    EXPECT_TRUE(j->btnDel->isEnabled());
    j->btnDel->click();
    EXPECT_EQ(Linhas(j->lvCanais).size(), 2);
    // The row that was selected is gone: the new last row is selected.
    ASSERT_NE(j->lvCanais->currentItem(), nullptr);
    EXPECT_EQ(j->lvCanais->currentItem()->text(1), "S2");
    // The menu is never opened here, so its signal is emitted by hand to refresh which actions are
    // enabled.
    emit j->ppmCanal->aboutToShow();
    EXPECT_TRUE(j->ppmiExcluirDestino->isEnabled());
    j->btnCancelar->click();
  });
  // The editor was closed with Cancel, yet the channel is gone: deletion acts on the unit at once
  // and is not undone.
  EXPECT_EQ(Saida(u, "S1"), nullptr);
  // The block fed by S1 is released completely, both its device name and its pointer, while the
  // block on S2 keeps its link.
  EXPECT_STREQ(trip->nomedevice(), "NO DEVICE");
  EXPECT_EQ(trip->var()->ptrcnx, nullptr);
  EXPECT_STREQ(close->nomedevice(), "U1");
  EXPECT_EQ(close->var()->ptrcnx, Saida(u, "S2"));
  // The other side is cleaned up as well: the input channel of U2 that fed S1 no longer lists a
  // destination.
  EXPECT_TRUE(Destinos(u2, "A").isEmpty());

  // An input channel goes with its links.
  Liga(u, "E1", u2, "B");
  Editor(u, [&](TwRTU *j) {
    j->lvCanais->setCurrentItem(j->lvCanais->topLevelItem(0));
    // The menu action deletes the selected channel just as the button does. Row 0 is E1, since
    // inputs come before outputs.
    j->ppmiExcluirDestino->trigger();
    EXPECT_EQ(Linhas(j->lvCanais), QStringList({"Saída|S2|-- Desconectado --|R1 / COMMclose"}));
    j->btnOk->click();
  });
  EXPECT_EQ(u->model()->ninp(), 0);
  // The output channel in the other unit survives, but it no longer has an origin.
  EXPECT_EQ(u2->origemporta(Saida(u2, "B")), nullptr);
}

TEST_F(Unidades, NomeEEmpresa)
{
  auto *e1 = rede.see->addempresa(new EMPRESA(1, "Norte"));
  rede.see->addempresa(new EMPRESA(2, "Sul"));
  RTU *u = Unidade(se, "U1");
  e1->adddevice(u);
  Unidade(se, "U2");
  Unidade(se2, "U3");
  struct Caso
  {
    const char *nome;
    bool ok;
  };
  // A name must be unique within the substation, and case counts: "U2" is taken but "u2" is free,
  // and U3 exists only in SE2. Blanks around a name are ignored, so " U1 " is the unit's own name
  // and passes.
  const Caso casos[] = {{"U2", false}, {"u2", true}, {"U3", true}, {"  ", false}, {"", false}, {" U1 ", true}};
  Editor(u, [&](TwRTU *j) {
    EXPECT_EQ(j->cmbEmpresa->currentText(), "Norte");
    EXPECT_EQ(Itens(j->cmbEmpresa), QStringList({"Sem Empresa", "Norte", "Sul"}));
    for (const Caso &c : casos) {
      j->edtNome->setText(c.nome);
      // The button follows the text as it changes, so no click is needed to see whether a name is
      // accepted.
      EXPECT_EQ(j->btnOk->isEnabled(), c.ok) << c.nome;
    }
    j->edtNome->setText(" Nova ");
    // Entry 0 is "Sem Empresa". OK then removes the unit from its company, which leaves the owner
    // null.
    j->cmbEmpresa->setCurrentIndex(0);
    j->btnOk->click();
  });
  EXPECT_STREQ(u->name(), "Nova");
  EXPECT_EQ(u->owner(), nullptr);

  // A unit opened with another unit's name of the substation opens with OK disabled.
  Unidade(se, "Nova UTR");
  // The engine itself accepts two units of the same name in one substation, so the editor has to
  // cope with opening on a duplicate.
  RTU *nova = Unidade(se, "Nova UTR");
  Editor(nova, [&](TwRTU *j) {
    EXPECT_FALSE(j->btnOk->isEnabled());
    Escolhe(j->cmbEmpresa, "Sul");
    j->edtNome->setText("Nova UTR 2");
    j->btnOk->click();
  });
  EXPECT_STREQ(nova->owner()->name(), "Sul");
}

TEST_F(Unidades, AtivaModelosDinamicos)
{
  // The fixture's constructor sets this to "DYNAMIC". It is emptied here to show that the editor
  // activates the dynamic set itself before listing the channels.
  AplicativoAtivo.clear();
  RTU *u = Unidade(se, "U1", {"E1"});
  Editor(u, [&](TwRTU *j) {
    EXPECT_EQ(AplicativoAtivo, "DYNAMIC");
    EXPECT_EQ(j->lvCanais->topLevelItemCount(), 1);
    j->btnCancelar->click();
  });
}

// ---- Input channel --------------------------------------------------------------------------------

TEST_F(Unidades, OrigemDoCanalDeEntrada)
{
  MEDIDOR *m1 = Medidor("M1");
  MEDIDOR *m2 = Medidor("M2");
  RELE *semSaida = Rele("R0");
  RELE *r = Rele("R1");
  // The channel reads the relay's first model output, its trip.
  ASSERT_STREQ(r->model()->out(1)->name(), "trip");
  // The relay loses its only output but stays in the substation, so the combo still offers it, as
  // the list checked further down shows.
  semSaida->model()->delgrpout("trip");
  ASSERT_EQ(semSaida->model()->nout(), 0);
  RTU *u = Unidade(se, "U1", {"E1", "E2"});
  ASSERT_TRUE(u->ligamedidor(Entrada(u, "E1"), m1));

  // A relay whose model has no output cannot feed the channel: the meter stays its origin.
  EditaEntrada(u, "E1", [&](TwRTU_INP *d) {
    Escolhe(d->cmbOrigem, "R0");
    d->btnOk->click();
  });
  EXPECT_EQ(u->origem(Entrada(u, "E1")), m1);

  EditaEntrada(u, "E1", [&](TwRTU_INP *d) {
    EXPECT_EQ(Itens(d->cmbOrigem), QStringList({"M1", "M2", "R0", "R1"}));
    EXPECT_EQ(d->cmbOrigem->currentText(), "M1");
    EXPECT_TRUE(d->btnOk->isEnabled());
    // The name of another channel of the same kind is refused, and so are empty and blank names.
    // "E1" has to be typed back before OK can be clicked.
    for (const char *nome : {"E2", "", " "}) {
      d->edtNome->setText(nome);
      EXPECT_FALSE(d->btnOk->isEnabled()) << nome;
    }
    d->edtNome->setText("E1");
    Escolhe(d->cmbOrigem, "M2");
    d->btnOk->click();
  });
  EXPECT_EQ(u->origem(Entrada(u, "E1")), m2);
  // Changing the origin also cuts the old link: the first meter's output no longer feeds anything.
  EXPECT_EQ(m1->model()->out(1)->fanout.n(), 0);

  // A new channel: no origin, no destinations, nothing to add yet.
  EditaEntrada(u, "E2", [&](TwRTU_INP *d) {
    EXPECT_EQ(d->cmbOrigem->currentIndex(), -1);
    EXPECT_EQ(d->lvSaidas->topLevelItemCount(), 0);
    EXPECT_FALSE(d->cmbCanal->isEnabled());
    EXPECT_FALSE(d->btnAddRtu->isEnabled());
    Escolhe(d->cmbOrigem, "R1");
    d->btnOk->click();
  });
  EXPECT_EQ(u->origem(Entrada(u, "E2")), r);
  // The link is checked by pointer, which proves that the channel reads the relay's "trip" output
  // itself and not merely something of the same name.
  EXPECT_EQ(Entrada(u, "E2")->ptrcnx, r->model()->out("trip"));
}

TEST_F(Unidades, DestinosDoCanalDeEntrada)
{
  MEDIDOR *m = Medidor("M1");
  RTU *u = Unidade(se, "U1", {"E1"}, {"S1"});
  Unidade(se, "SEM", {"X"});
  // Two units share the name "U" and both have a channel "C1", in different substations.
  // Destinations therefore have to be told apart by unit, because the names alone are equal.
  RTU *primeira = Unidade(se, "U", {}, {"C1"});
  RTU *homonima = Unidade(se2, "U", {}, {"C1", "C2"});
  ASSERT_TRUE(u->ligamedidor(Entrada(u, "E1"), m));
  Liga(u, "E1", primeira, "C1");

  EditaEntrada(u, "E1", [&](TwRTU_INP *d) {
    // Units without output channels are not offered; the unit edited is.
    EXPECT_EQ(Itens(d->cmbRtu), QStringList({"SE1 / U1", "SE1 / U", "SE2 / U"}));
    EXPECT_EQ(Linhas(d->lvSaidas), QStringList({"SE1 / U|C1"}));
    // The namesake's C1 is another pair than the first unit's.
    Escolhe(d->cmbRtu, "SE2 / U");
    EXPECT_TRUE(d->cmbCanal->isEnabled());
    EXPECT_EQ(Itens(d->cmbCanal), QStringList({"C1", "C2"}));
    EXPECT_FALSE(d->btnAddRtu->isEnabled());
    // The add button needs a complete pair that is not yet in the list. Choosing the unit alone
    // leaves it disabled, and adding the pair disables it again.
    Escolhe(d->cmbCanal, "C1");
    EXPECT_TRUE(d->btnAddRtu->isEnabled());
    d->btnAddRtu->click();
    EXPECT_FALSE(d->btnAddRtu->isEnabled());
    // Removing the row makes the pair available again.
    Seleciona(d->lvSaidas, {1});
    d->ppmiExcluirDestino->trigger();
    EXPECT_TRUE(d->btnAddRtu->isEnabled());
    d->btnAddRtu->click();
    d->edtNome->setText("Medida");
    d->btnOk->click();
  });
  // Renamed, the origin and the first destination kept, the namesake in SE2 linked.
  ASSERT_NE(Entrada(u, "Medida"), nullptr);
  EXPECT_EQ(u->origem(Entrada(u, "Medida")), m);
  // Both entries read the same because the text holds no substation, so the next lines compare the
  // units by pointer.
  EXPECT_EQ(Destinos(u, "Medida"), QStringList({"U/C1", "U/C1"}));
  EXPECT_EQ(u->destinoporta(Entrada(u, "Medida"), 1), primeira);
  EXPECT_EQ(u->destinoporta(Entrada(u, "Medida"), 2), homonima);
  EXPECT_EQ(homonima->origemporta(Saida(homonima, "C1")), u);

  // Every row removed cuts every link.
  EditaEntrada(u, "Medida", [&](TwRTU_INP *d) {
    Seleciona(d->lvSaidas, {0, 1});
    d->ppmiExcluirDestino->trigger();
    EXPECT_EQ(d->lvSaidas->topLevelItemCount(), 0);
    d->btnOk->click();
  });
  EXPECT_TRUE(Destinos(u, "Medida").isEmpty());
  EXPECT_EQ(primeira->origemporta(Saida(primeira, "C1")), nullptr);
  // Removing the destinations does not touch the origin: the meter still feeds the channel.
  EXPECT_EQ(u->origem(Entrada(u, "Medida")), m);
}

TEST_F(Unidades, CancelarNaoAplica)
{
  MEDIDOR *m = Medidor("M1");
  RTU *u = Unidade(se, "U1", {"E1"}, {"S1"});
  // The channel feeds an output of its own unit, which is a valid link, and it must survive the
  // edits cancelled below.
  Liga(u, "E1", u, "S1");
  // Name, origin and destinations are all changed, and none of it reaches the engine. In the
  // channel dialogs changes wait for OK, unlike deletion in the unit editor, which is immediate.
  EXPECT_EQ(EditaEntrada(u, "E1", [&](TwRTU_INP *d) {
              d->edtNome->setText("X");
              Escolhe(d->cmbOrigem, "M1");
              Seleciona(d->lvSaidas, {0});
              d->ppmiExcluirDestino->trigger();
              d->btnCancelar->click();
            }),
            Resultado::Cancela);
  EXPECT_NE(Entrada(u, "E1"), nullptr);
  EXPECT_EQ(u->origem(Entrada(u, "E1")), nullptr);
  EXPECT_EQ(Destinos(u, "E1"), QStringList({"U1/S1"}));
  (void)m;
}

// ---- Output channel -------------------------------------------------------------------------------

TEST_F(Unidades, OrigemDoCanalDeSaida)
{
  RTU *u = Unidade(se, "U1", {}, {"S1", "S2"});
  RTU *a = Unidade(se2, "A", {"E1", "E2"});
  RTU *b = Unidade(se2, "B", {"F1"});
  // This unit has no input channel and so cannot be an origin. It must be missing from the combo.
  Unidade(se2, "SEM", {}, {"X"});
  Liga(a, "E1", u, "S1");

  EditaSaida(u, "S1", [&](TwRTU_OUT *d) {
    EXPECT_EQ(Itens(d->cmbRtu), QStringList({"SE2 / A", "SE2 / B"}));
    EXPECT_EQ(d->cmbRtu->currentText(), "SE2 / A");
    EXPECT_TRUE(d->cmbCanalEntrada->isEnabled());
    EXPECT_EQ(d->cmbCanalEntrada->currentText(), "E1");
    for (const char *nome : {"S2", " "}) {
      d->edtNome->setText(nome);
      EXPECT_FALSE(d->btnOk->isEnabled()) << nome;
    }
    d->edtNome->setText("S1");
    // The unit comes first, because choosing it fills the list of its input channels from which
    // the next line picks.
    Escolhe(d->cmbRtu, "SE2 / B");
    Escolhe(d->cmbCanalEntrada, "F1");
    d->btnOk->click();
  });
  EXPECT_EQ(u->origemporta(Saida(u, "S1")), b);
  // An output channel has a single origin, so linking it to F1 must also remove it from the
  // destinations of E1.
  EXPECT_TRUE(Destinos(a, "E1").isEmpty());
  EXPECT_EQ(Destinos(b, "F1"), QStringList({"U1/S1"}));

  // A unit chosen without an input channel keeps the origin.
  EditaSaida(u, "S1", [&](TwRTU_OUT *d) {
    Escolhe(d->cmbRtu, "SE2 / A");
    // Changing the unit leaves no channel chosen, even though A has two. OK then has no complete
    // origin to apply and keeps the one in force.
    EXPECT_EQ(d->cmbCanalEntrada->currentIndex(), -1);
    d->btnOk->click();
  });
  EXPECT_EQ(u->origemporta(Saida(u, "S1")), b);

  // A new channel: no origin unit, the input-channel combo disabled.
  EditaSaida(u, "S2", [&](TwRTU_OUT *d) {
    EXPECT_EQ(d->cmbRtu->currentIndex(), -1);
    EXPECT_FALSE(d->cmbCanalEntrada->isEnabled());
    EXPECT_EQ(d->lvSaidas->topLevelItemCount(), 0);
    d->btnCancelar->click();
  });
}

TEST_F(Unidades, DestinosDoCanalDeSaida)
{
  // The time-overcurrent relay has no remote-input block, so it must not be offered as a
  // destination.
  RELE *semBlocos = se->addrele(new RL51("R51"), nullptr);
  RELE *r = Rele("R1");
  GERADOR *g = Gerador("G1", {""});
  RTU *u = Unidade(se, "U1", {}, {"S1"});
  Unidade(se, "U2", {"E"});
  // Only devices of the unit's own substation are offered, so this one in SE2 must not appear in
  // the combo.
  Unidade(se2, "LONGE", {"E"});
  ASSERT_TRUE(BlocosIMODELDoDispositivo(semBlocos).empty());
  // The unnamed block of G1 is bound by hand, as a case file would leave it.
  auto *anonimo = BlocosIMODELDoDispositivo(g).back();
  // The block is given the channel's name first and then the unit. The check below confirms that
  // the pair was resolved to the channel itself.
  anonimo->setvar("S1");
  anonimo->setdevice(u, 0);
  ASSERT_EQ(anonimo->var()->ptrcnx, Saida(u, "S1"));
  ASSERT_TRUE(u->ligaentrada(Saida(u, "S1"), r, "COMMtrip"));

  EditaSaida(u, "S1", [&](TwRTU_OUT *d) {
    EXPECT_EQ(Itens(d->cmbDispositivo), QStringList({"U2", "R1", "G1"}));
    // The rows follow the order in which the blocks were linked, so G1 comes before R1. A block
    // without a name is shown by its first output after an arrow.
    EXPECT_EQ(Linhas(d->lvSaidas), QStringList({"G1|==> sinal", "R1|COMMtrip"}));
    EXPECT_FALSE(d->cmbVariavel->isEnabled());
    Escolhe(d->cmbDispositivo, "R1");
    EXPECT_EQ(Itens(d->cmbVariavel), QStringList({"COMMtrip", "COMMclose"}));
    EXPECT_FALSE(d->btnAddDispositivo->isEnabled());
    // This pair is already in the list, so it cannot be added twice. COMMclose is still free and
    // enables the button.
    Escolhe(d->cmbVariavel, "COMMtrip");
    EXPECT_FALSE(d->btnAddDispositivo->isEnabled());
    Escolhe(d->cmbVariavel, "COMMclose");
    EXPECT_TRUE(d->btnAddDispositivo->isEnabled());
    d->btnAddDispositivo->click();
    EXPECT_FALSE(d->btnAddDispositivo->isEnabled());
    // A unit offers no variables.
    Escolhe(d->cmbDispositivo, "U2");
    EXPECT_EQ(d->cmbVariavel->count(), 0);
    d->edtNome->setText("Comando");
    d->btnOk->click();
  });
  // Renamed: every block reads the channel under its new name, the unnamed one included.
  VAROUT *s = Saida(u, "Comando");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Blocos(u, "Comando"), QStringList({"G1/sinal", "R1/COMMtrip", "R1/COMMclose"}));
  // A block holds the channel's name as well as a pointer to it. Both must be right after the
  // renaming, or the block would still ask for "S1".
  for (iMODEL *b : {anonimo, BlocosIMODELDoDispositivo(r)[0], BlocosIMODELDoDispositivo(r)[1]}) {
    EXPECT_EQ(b->var()->ptrcnx, s);
    EXPECT_STREQ(b->var()->name(), "Comando");
    EXPECT_STREQ(b->nomedevice(), "U1");
  }
  // The block added is switched on; those kept stay as they were.
  EXPECT_EQ(BlocosIMODELDoDispositivo(r)[1]->ativo(), 1);
  EXPECT_EQ(anonimo->ativo(), 0);

  // Every row removed releases every block.
  EditaSaida(u, "Comando", [&](TwRTU_OUT *d) {
    // The three rows are G1's unnamed block and the relay's two. Releasing them must leave the
    // channel itself in place, since its empty fan-out is read next.
    Seleciona(d->lvSaidas, {0, 1, 2});
    d->ppmiExcluirDestino->trigger();
    d->btnOk->click();
  });
  EXPECT_EQ(s->fanout.n(), 0);
  for (iMODEL *b : BlocosIMODELDoDispositivo(r))
    EXPECT_STREQ(b->nomedevice(), "NO DEVICE");
  EXPECT_STREQ(anonimo->nomedevice(), "NO DEVICE");
}

// ---- Panel and pictures ---------------------------------------------------------------------------

TEST_F(Unidades, PaginaDoPainel)
{
  TwSUBS painel(nullptr);
  // The panel opens the unit editor through this static hook. It is shared by all panels, so the
  // test clears it at the end.
  TwSUBS::EditorRTU = &TwRTU::Executa;
  Unidade(se, "Nova UTR", {"E1"});
  painel.MostraSubestacao(se);
  auto *adicionar = painel.PanelMain->findChild<QPushButton *>("BitBtnAdicionarRtu");
  ASSERT_NE(adicionar, nullptr);
  ASSERT_TRUE(adicionar->isEnabled());
  // A second unit named by default opens with OK disabled until renamed.
  NoProximoModal([](QWidget *w) {
    auto *j = static_cast<TwRTU *>(w);
    EXPECT_EQ(j->windowTitle(), "Adicionando UTR");
    EXPECT_FALSE(j->btnOk->isEnabled());
    j->edtNome->setText("U2");
    j->btnOk->click();
  });
  // The click returns only after the dialog has closed, so the new unit can be checked right away.
  adicionar->click();
  ASSERT_EQ(se->maxrtu(), 2);
  EXPECT_STREQ(se->rtu(2)->name(), "U2");

  // A double click edits the unit of its row.
  GradeTexto *g = painel.Quadro(PgComunicacao).Grade;
  EXPECT_EQ(ColunaGrade(g, 0), QStringList({"Nova UTR", "U2"}));
  // Both units now have the same name, so the editor can only find the right one by its row. A
  // search by name would stop at the first unit.
  se->rtu(2)->setname("Nova UTR");
  // A null argument redraws the page and keeps the substation already shown, as the edit below
  // still reaches SE1.
  painel.MostraSubestacao(nullptr);
  g->SelecionaLinha(1);
  NoProximoModal([](QWidget *w) {
    auto *j = static_cast<TwRTU *>(w);
    EXPECT_EQ(j->windowTitle(), "Editando UTR");
    EXPECT_EQ(j->lvCanais->topLevelItemCount(), 0);
    j->edtNome->setText("U3");
    j->btnOk->click();
  });
  // Grid rows count from zero and units from one, so row 1 is rtu(2).
  emit g->cellDoubleClicked(1, 0);
  EXPECT_STREQ(se->rtu(1)->name(), "Nova UTR");
  EXPECT_STREQ(se->rtu(2)->name(), "U3");
  TwSUBS::EditorRTU = nullptr;
}

// Links every kind of channel so that the lists in the three pictures have content. Each dialog is
// closed with Cancel, so one picture does not alter the case used by the next.
TEST_F(Unidades, Fotos)
{
  MEDIDOR *m = Medidor("Medidor de Tensão");
  RELE *r = Rele("Relé Genérico");
  RTU *u = Unidade(se, "UTR Subestação 1", {"Canal 1", "Canal 2"}, {"Canal 1", "Canal 2"});
  RTU *u2 = Unidade(se2, "UTR Remota", {"Canal 1"}, {"Canal 1", "Canal 2"});
  ASSERT_TRUE(u->ligamedidor(Entrada(u, "Canal 1"), m));
  Liga(u, "Canal 1", u2, "Canal 1");
  Liga(u, "Canal 1", u2, "Canal 2");
  Liga(u2, "Canal 1", u, "Canal 1");
  ASSERT_TRUE(u->ligaentrada(Saida(u, "Canal 1"), r, "COMMtrip"));
  ASSERT_TRUE(u->ligaentrada(Saida(u, "Canal 1"), r, "COMMclose"));

  Editor(u, [&](TwRTU *j) {
    j->lvCanais->setCurrentItem(j->lvCanais->topLevelItem(0));
    SalvaFoto(j, "TwRTU");
    j->btnCancelar->click();
  });
  EditaEntrada(u, "Canal 1", [&](TwRTU_INP *d) {
    Escolhe(d->cmbRtu, "SE2 / UTR Remota");
    SalvaFoto(d, "TwRTU_INP");
    d->btnCancelar->click();
  });
  EditaSaida(u, "Canal 1", [&](TwRTU_OUT *d) {
    Escolhe(d->cmbDispositivo, "Relé Genérico");
    SalvaFoto(d, "TwRTU_OUT");
    d->btnCancelar->click();
  });
}

// The remote-unit page docked in the main window, on an example case.
class PaginaComunicacaoNaJanela : public JanelaPrincipal
{
protected:
  void TearDown() override
  {
    // The window first: it gives the docked panel back to its form.
    JanelaPrincipal::TearDown();
    subs.reset();
    // Installing the panel sets this static hook, so it is cleared here for the tests that run
    // afterwards.
    TwSUBS::EditorRTU = nullptr;
  }
  std::unique_ptr<TwSUBS> subs;
};

TEST_F(PaginaComunicacaoNaJanela, Imagem)
{
  // The case is opened from a copy in the test's own folder, which keeps the example file out of
  // reach of the test.
  fs::copy_file(fs::path(VZ_SOURCE_DIR) / "examples" / "ieee9.fdx", pasta_ / "ieee9.fdx");
  janela_ = std::make_unique<TwINTERF>();
  // The panel is built on the window's tree, so the window must exist first.
  subs = std::make_unique<TwSUBS>(janela_->tvwSee);
  subs->Instala();
  ASSERT_TRUE(TwSUBS::EditorRTU);
  // The window state is reset before resizing, because a maximized window would not keep the size
  // wanted for the picture.
  janela_->setWindowState(Qt::WindowNoState);
  janela_->resize(870, 560);
  janela_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(janela_.get()));
  ASSERT_TRUE(janela_->AbrirCaso(QString::fromStdString((pasta_ / "ieee9.fdx").string())));
  QCoreApplication::processEvents();
  janela_->tvwSee->expandAll();
  SUBEST *alvo = nullptr;
  // Walks the whole tree and takes the first item that is a substation. The cast gives null for
  // other objects, and the !alvo test keeps later substations from replacing the first.
  for (QTreeWidgetItem *i : janela_->tvwSee->findItems("*", Qt::MatchWildcard | Qt::MatchRecursive))
    if (auto *s = dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(i)); s && !alvo) {
      alvo = s;
      janela_->tvwSee->setCurrentItem(i);
    }
  ASSERT_NE(alvo, nullptr);
  RTU *u = alvo->addrtu(new RTU("UTR 1"));
  u->model()->addgrpinp("Canal 1");
  u->model()->addgrpout("Canal 1");
  u->model()->addgrpout("Canal 2");
  alvo->addrtu(new RTU("UTR 2"));
  // The units were added straight to the engine, so the page has to be refreshed before its grid
  // is read.
  subs->MostraSubestacao(nullptr);
  subs->PageSUBS_LTS->setCurrentIndex(PgComunicacao);
  // The second column counts input channels: "UTR 1" has one input and two outputs and shows 1,
  // and "UTR 2" has none.
  EXPECT_EQ(ColunaGrade(subs->Quadro(PgComunicacao).Grade, 1), QStringList({"1", "0"}));
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-comunicacao");
}

} // namespace
