// The event list window over the small case: rows, default targets, adding, inverse events,
// deleting, sorting, events files and the two forms of the window.
#include "Nucleo/Eventos/Uapcb.h"
#include "Nucleo/Eventos/Uapcl.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Eventos/Urmcb.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "apps/eventscc.h"
#include "caso.h"
#include "io/ioxml/ioevent.h"
#include "roteiro.h"
#include "see/devcmut.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs the event list window against a real EVENTS list and checks that rows, actions and list
// stay in step. Tests fill the list, open TwEVENTOS on it and trigger its actions, then look at
// both the model's rows and the list itself. Dialogs, message boxes and file choices block the
// action that opens them, so their answers are registered beforehand: NoProximoModal for the
// program's dialogs, EsperaCaixa for message boxes and EsperaArquivo for file choices. Rows count
// from 0 but lista.lista counts from 1, so with the list in its own order row r shows
// lista.lista[r + 1].
const complex Zero = 0.0;
// Large enough for the list to take the phase as open when it names the kind of fault.
const complex Aberto(1e5, 0.0);

QString Pasta()
{
  const char *t = std::getenv("TEST_TMPDIR");
  return QString::fromUtf8(t ? t : "/tmp/");
}

// The case with models of parameter "P" on the generator, the motor and a load "C1" at node 12.
struct CasoParametros : CasoEventos
{
  CARGA *c1;
  // The base constructor has already built the network, so se1, g1 and m1 can be used here. The
  // parameter events of the tests name "P", which each of the three models holds.
  CasoParametros()
  {
    c1 = static_cast<CARGA *>(se1->addshunt(new CARGA("C1", 0, MOD_PHASES), 12));
    instala(g1, "GERADOR#teste", "P");
    instala(m1, "MOTOR#teste", "P");
    instala(c1, "CARGA#teste", "P");
  }
};

// A row's texts, columns 1 to 5.
QStringList Linha(const TwEVENTOS &w, int r)
{
  QStringList t;
  // Column 0 is left out because it carries the icon, under PapelImagem, and no text.
  for (int c = 1; c < ModeloEventos::Colunas; ++c)
    t << w.Modelo->index(r, c).data().toString();
  return t;
}

// The times of the rows as shown.
QStringList Tempos(const TwEVENTOS &w)
{
  QStringList t;
  for (int r = 0; r < w.Modelo->rowCount(); ++r)
    t << w.Modelo->index(r, 2).data().toString();
  return t;
}

void Seleciona(TwEVENTOS &w, int r)
{
  // Sets the current row and replaces the selection in one step, with no mouse event, so it also
  // works on a window that was never shown.
  w.LVEventos->selectionModel()->setCurrentIndex(
      w.Modelo->index(r, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

TEST(TwEVENTOS, OneRowPerEventWithItsKindsTexts)
{
  CasoParametros c;
  EVENTS lista;
  // The open phases decide the kind: none open reads 3F-T, A and ground open leave B and C and
  // read 2F, and all open leaves no kind to name, hence [INDEFINIDO].
  lista.addevento(new APCB(c.bb1, 0.1, Zero, Zero, Zero, Zero));
  lista.addevento(new APCB(c.bb1, 0.2, Aberto, Zero, Zero, Aberto));
  lista.addevento(new APCB(c.bb1, 0.3, Aberto, Aberto, Aberto, Aberto));
  lista.addevento(new RMCB(c.no7, 0.4));
  lista.addevento(new APCL(c.lt1, 12.34567, 0.5, Zero, Zero, Zero, Zero));
  lista.addevento(new RMCL(c.lt1, 13));
  lista.addevento(new ABDJ(c.dj, 14, true, true, true));
  lista.addevento(new FEDJ(c.dj, 15, true, true, true));
  auto *md = new MDPR(c.g1, 16);
  md->setparm("P");
  lista.addevento(md);
  auto *dg = new DGPR(17);
  dg->setparm("P");
  // Three different kinds of device are accepted in one event, since each has the parameter. A
  // null from adddevc would mean that the device was refused.
  for (DEVICE *d : std::initializer_list<DEVICE *>{c.g1, c.m1, c.c1})
    ASSERT_NE(dg->adddevc(d), nullptr);
  lista.addevento(dg);
  auto *cv = new CVPR(18);
  cv->setparm("P");
  cv->adddevc(c.g1);
  lista.addevento(cv);
  // Index 4 is the RMCB at 0.4, shown in row 3. An applied event reads "Sim" in the last column
  // and is drawn in grey.
  lista.lista[4]->aplicado = true;

  TwEVENTOS w(nullptr, &lista);
  const struct
  {
    int icone;
    // The three devices of the step event all stand in SE-1, yet its row says "Diversas" and a
    // count; the curve event, with one device, shows that device and its substation. The time is
    // rounded to three decimals, so 12.34567 reads 12.346.
    QStringList textos;
  } linhas[] = {
      {2, {"APLICAR CURTO CIRCUITO 3F-T EM BARRA", "0.100", "SE-1", "12", "Não"}},
      {2, {"APLICAR CURTO CIRCUITO 2F EM BARRA", "0.200", "SE-1", "12", "Não"}},
      {2, {"APLICAR CURTO CIRCUITO [INDEFINIDO] EM BARRA", "0.300", "SE-1", "12", "Não"}},
      {3, {"REMOVER CURTO CIRCUITO EM BARRA", "0.400", "SE-1", "7", "Sim"}},
      {4, {"APLICAR CURTO CIRCUITO 3F-T EM LINHA DE TRANSMISSÃO", "12.346", "SE-1", "LT-1", "Não"}},
      {5, {"REMOVER CURTO CIRCUITO EM LINHA DE TRANSMISSÃO", "13.000", "SE-1", "LT-1", "Não"}},
      {6, {"ABRIR DISJUNTOR", "14.000", "SE-1", "DJ-1", "Não"}},
      {7, {"FECHAR DISJUNTOR", "15.000", "SE-1", "DJ-1", "Não"}},
      {8, {"MODIFICAR PARÂMETRO [P]", "16.000", "SE-1", "G1", "Não"}},
      {9, {"APLICAR DEGRAU EM PARÂMETRO [P]", "17.000", "Diversas", "3 Dispositivos", "Não"}},
      {10, {"APLICAR CURVA EM PARÂMETRO [P]", "18.000", "SE-1", "G1", "Não"}},
  };
  ASSERT_EQ(w.Modelo->rowCount(), 11);
  for (int r = 0; r < 11; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Linha(w, r), linhas[r].textos);
    EXPECT_EQ(w.Modelo->index(r, 0).data(PapelImagem).toInt(), linhas[r].icone);
    EXPECT_EQ(w.Modelo->index(r, 0).data().toString(), "");
    const QColor cor = w.Modelo->index(r, 3).data(Qt::ForegroundRole).value<QColor>();
    EXPECT_EQ(cor, r == 3 ? QColor(192, 192, 192) : QColor(Qt::black));
  }
  EXPECT_TRUE(w.actSaveFile->isEnabled());
  EXPECT_TRUE(w.actDeleteAll->isEnabled());
  // Having rows is enough for saving and for deleting everything, but deleting one event needs a
  // selected row.
  EXPECT_FALSE(w.actDelete->isEnabled());
  Seleciona(w, 2);
  EXPECT_TRUE(w.actDelete->isEnabled());
  EXPECT_EQ(w.EventoSelecionado(), lista.lista[3]);
}

TEST(TwEVENTOS, AnEmptyListOffersNoSavingNorDeleting)
{
  CasoEventos c;
  EVENTS lista;
  TwEVENTOS w(nullptr, &lista);
  EXPECT_EQ(w.Modelo->rowCount(), 0);
  for (QAction *a : {w.actSaveFile, w.actDelete, w.actDeleteAll})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  // These need no event in the list, so they stay available; the find action is among them.
  for (QAction *a : {w.actOpenFile, w.actAddAPCB, w.actAddCVPR, w.actFind})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
}

TEST(TwEVENTOS, ACaseWithoutTargetsSaysSoAndAddsNothing)
{
  RedeAtual r;
  SUBEST *s = r.subest(r.raiz(), 1, "SE");
  (void)s; // a substation without nodes
  EVENTS lista;
  TwEVENTOS w(nullptr, &lista);
  // Actions with the same kind of target share a message: 1617 for nodes, 1618 for lines, 1614 for
  // breakers and 1619 for devices with a parameter.
  const struct
  {
    QAction *acao;
    int aviso;
  } casos[] = {{w.actAddAPCB, 1617}, {w.actAddRMCB, 1617}, {w.actAddAPCL, 1618},
               {w.actAddRMCL, 1618}, {w.actAddABDJ, 1614}, {w.actAddFEDJ, 1614},
               {w.actAddMDPR, 1619}, {w.actAddDGPR, 1619}, {w.actAddCVPR, 1619}};
  for (const auto &k : casos) {
    roteiro().EsperaCaixa(Resposta::Ok, Texto(k.aviso));
    k.acao->trigger();
  }
  EXPECT_EQ(lista.lista.n, 0);
  // An expected box that never appeared would still be waiting in the script, so this proves that
  // each action gave its message.
  EXPECT_TRUE(roteiro().Vazio());
}

TEST(TwEVENTOS, DefaultTargets)
{
  CasoParametros c;
  // A line without the built-in pi model is passed over.
  c.lt1->setmodel(nullptr);
  EXPECT_EQ(BuscaPrimeiroNo(c.raiz()), static_cast<NO *>(c.bb1));
  EXPECT_EQ(BuscaPrimeiraLinha(c.raiz()), c.lt2);
  EXPECT_EQ(BuscaPrimeiroLogico(c.raiz()), c.dj);
  std::string parametro;
  EXPECT_EQ(BuscaDispositivoParametro(c.raiz(), parametro), nullptr); // no "DYNAMIC" definition

  // A definition whose model has its parameter only in a sub-group.
  auto *modelo = new MODEL("MOTOR#dinamico", nullptr);
  auto *grupo = new MODEL("Sub", modelo);
  grupo->addparm(new PARM("H", 3.0, 1), 0);
  modelo->addblc(grupo, 0);
  VLXML *x = c.define(c.m1, "DYNAMIC");
  x->setid("MOTOR#dinamico");
  x->setmodel(modelo, 0);
  // The test deletes its model before searching, so what follows shows that the definition does
  // not depend on this object.
  delete modelo;
  EXPECT_EQ(BuscaDispositivoParametro(c.raiz(), parametro), c.m1);
  // The name comes from the definition, not from the model installed on the motor, whose parameter
  // is "P".
  EXPECT_EQ(parametro, "H");
}

// The add actions on the case: Ok adds the event at its default target, Cancelar adds nothing.
TEST(TwEVENTOS, AddingABusOrLineFault)
{
  CasoEventos c;
  EVENTS lista;
  TwEVENTOS w(nullptr, &lista);
  w.show();
  // Cancelar goes first: the single event found after both rounds is then the one from Ok.
  for (const char *botao : {"btnCancelar", "btnOk"}) {
    NoProximoModal([botao](QWidget *d) {
      ASSERT_EQ(d->objectName(), "wAPCB");
      d->findChild<QPushButton *>(botao)->click();
    });
    w.actAddAPCB->trigger();
  }
  ASSERT_EQ(lista.lista.n, 1);
  auto *a = dynamic_cast<APCB *>(lista.lista[1]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->no, static_cast<NO *>(c.bb1));
  EXPECT_DOUBLE_EQ(a->time(), 1.0);
  // The new fault starts as a short, and Ok writes a checked short box as j1e-9 rather than zero.
  EXPECT_EQ(a->zccg, complex(0.0, 1e-9));
  EXPECT_EQ(w.EventoSelecionado(), a);

  w.activateWindow();
  // The key below works through a shortcut, and Qt delivers shortcuts only to the active window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  NoProximoModal([](QWidget *d) {
    auto *l = qobject_cast<TwAPCL *>(d);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->edtDist->text(), "50");
    // Earlier than the bus fault at 1.0, so the new event must be inserted ahead of it and the
    // selection must follow it to row 0.
    l->edtTempo->setText("0.5");
    l->btnOk->click();
  });
  QTest::keyClick(w.LVEventos, Qt::Key_3); // the menu's key of actAddAPCL
  ASSERT_EQ(lista.lista.n, 2);
  auto *l = dynamic_cast<APCL *>(lista.lista[1]); // sorted by time
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->devc, c.lt1);
  EXPECT_EQ(w.EventoSelecionado(), l);
  EXPECT_EQ(Tempos(w), QStringList({"0.500", "1.000"}));
}

TEST(TwEVENTOS, ALineFaultOnACoupledLineIsRefusedWhateverTheDialogSaid)
{
  CasoEventos c;
  // One mutual coupling on the line is enough for the refusal.
  c.lt1->mutuas.add(new MUTUA("M-1", 1));
  EVENTS lista;
  TwEVENTOS w(nullptr, &lista);
  w.show();
  for (const char *botao : {"btnOk", "btnCancelar"}) {
    NoProximoModal([botao](QWidget *d) { d->findChild<QPushButton *>(botao)->click(); });
    // The box comes after the fault dialog has closed, and it comes for Cancelar as well as for
    // Ok.
    roteiro().EsperaCaixa(Resposta::Ok, "Mútuas");
    w.actAddAPCL->trigger();
  }
  // The removal is refused too, after its dialog.
  NoProximoModal([](QWidget *d) {
    ASSERT_EQ(d->objectName(), "wRMCL");
    d->findChild<QPushButton *>("btnOk")->click();
  });
  roteiro().EsperaCaixa(Resposta::Ok, "Mútuas");
  w.actAddRMCL->trigger();
  EXPECT_EQ(lista.lista.n, 0);
}

TEST(TwEVENTOS, InverseEventsComeAFiftiethOfASecondLater)
{
  CasoEventos c;
  EVENTS lista;
  auto *ap = lista.addevento(new APCB(c.bb1, 1.0, Zero, Zero, Zero, Zero));
  auto *ab = lista.addevento(new ABDJ(c.dj, 2.0, true, false, false));
  auto *rm = lista.addevento(new RMCL(c.lt1, 3.0));
  TwEVENTOS w(nullptr, &lista);
  w.show();

  // Selects the row, asks for its context menu and returns the names of the inverse actions on
  // offer. The menu opens without blocking, so it is read while open and then closed.
  auto menu = [&w](int r) {
    Seleciona(w, r);
    emit w.LVEventos->customContextMenuRequested(QPoint(5, 5));
    QStringList vistas;
    for (QAction *a : {w.mnuRMCB, w.mnuRMCL, w.mnuABDJ, w.mnuFEDJ})
      if (a->isVisible())
        vistas << a->objectName();
    w.PopupMenu->close();
    return vistas;
  };
  EXPECT_EQ(menu(2), QStringList());
  EXPECT_EQ(menu(1), QStringList({"mnuFEDJ"}));
  // Row 0 is asked last on purpose: it stays selected, and the action triggered below works on the
  // selected event.
  EXPECT_EQ(menu(0), QStringList({"mnuRMCB"}));
  NoProximoModal([](QWidget *d) {
    auto *r = qobject_cast<TwRMCB *>(d);
    ASSERT_NE(r, nullptr);
    // The fault is at 1.0, and a fiftieth part of a second is not what is added: the removal comes
    // 0.05 later, at 1.050.
    EXPECT_EQ(r->edtTempo->text(), "1.050");
    EXPECT_EQ(r->edtDispositivo->text(), "12");
    r->btnOk->click();
  });
  w.mnuRMCB->trigger();
  ASSERT_EQ(lista.lista.n, 4);
  auto *r = dynamic_cast<RMCB *>(w.EventoSelecionado());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->no, static_cast<APCB *>(ap)->no);
  EXPECT_DOUBLE_EQ(r->time(), 1.05);

  std::unique_ptr<DISTURB> fe = EventoInverso(ab);
  auto *f = dynamic_cast<FEDJ *>(fe.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->devc, c.dj);
  // The opening event had only phase A set, but its inverse closes all three phases.
  EXPECT_TRUE(f->fasea && f->faseb && f->fasec);
  EXPECT_DOUBLE_EQ(f->time(), 2.05);
  // A removal has no inverse, so the result is null and its context menu offered nothing.
  EXPECT_EQ(EventoInverso(rm), nullptr);
}

TEST(TwEVENTOS, EditingAFaultInPlaceKeepsItsRow)
{
  CasoEventos c;
  EVENTS lista;
  auto *a = lista.addevento(new APCB(c.bb1, 1.0, Zero, Zero, Zero, Zero));
  lista.addevento(new RMCB(c.bb1, 2.0));
  TwEVENTOS w(nullptr, &lista);
  w.show();
  Seleciona(w, 0);
  NoProximoModal([](QWidget *d) {
    auto *b = qobject_cast<TwAPCB *>(d);
    ASSERT_NE(b, nullptr);
    b->edtTempo->setText("3");
    b->btnOk->click();
  });
  emit w.LVEventos->doubleClicked(w.Modelo->index(0, 1));
  // Adding sorts by time but editing does not: the event now at 3.0 stays above the one at 2.0,
  // and it is still the same object.
  EXPECT_EQ(Tempos(w), QStringList({"3.000", "2.000"}));
  EXPECT_EQ(w.EventoSelecionado(), a);
}

TEST(TwEVENTOS, DeletingAsksFirst)
{
  CasoEventos c;
  EVENTS lista;
  for (double t : {1.0, 2.0, 3.0})
    lista.addevento(new RMCB(c.bb1, t));
  TwEVENTOS w(nullptr, &lista);
  Seleciona(w, 1);
  roteiro().EsperaCaixa(Resposta::Nao, Texto(1613));
  w.actDelete->trigger();
  EXPECT_EQ(lista.lista.n, 3);
  // The refused deletion kept the selection, so the second trigger asks about the same event, the
  // one at 2.0.
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1613));
  w.actDelete->trigger();
  EXPECT_EQ(Tempos(w), QStringList({"1.000", "3.000"}));
  // No row is selected after a deletion, so a second one cannot follow by accident.
  EXPECT_FALSE(w.actDelete->isEnabled());

  roteiro().EsperaCaixa(Resposta::Nao, Texto(1612));
  w.actDeleteAll->trigger();
  EXPECT_EQ(lista.lista.n, 2);
  roteiro().EsperaCaixa(Resposta::Sim, Texto(1612));
  w.actDeleteAll->trigger();
  EXPECT_EQ(lista.lista.n, 0);
  EXPECT_EQ(w.Modelo->rowCount(), 0);
  EXPECT_FALSE(w.actDeleteAll->isEnabled());
}

TEST(TwEVENTOS, HeaderClicksSortDescendingThenAlternately)
{
  CasoEventos c;
  EVENTS lista;
  // With 10.0 among the times, sorting by value differs from sorting by text, which would put
  // "10.000" before "2.000".
  for (double t : {2.0, 10.0, 1.0, 2.5})
    lista.addevento(new RMCB(c.bb1, t));
  TwEVENTOS w(nullptr, &lista);
  Seleciona(w, 0);
  DISTURB *primeiro = w.EventoSelecionado();
  QHeaderView *cab = w.LVEventos->horizontalHeader();
  const QStringList desc = {"10.000", "2.500", "2.000", "1.000"};
  const QStringList asc = {"1.000", "2.000", "2.500", "10.000"};
  const struct
  {
    QStringList ordem;
    // What Seta returns for a column: 1 for descending, 0 for ascending and -1 when the rows are
    // not sorted by it.
    int seta;
  } cliques[] = {{desc, 1}, {asc, 0}, {desc, 1}};
  for (const auto &k : cliques) {
    emit cab->sectionClicked(2);
    EXPECT_EQ(Tempos(w), k.ordem);
    EXPECT_EQ(w.Modelo->Seta(2), k.seta);
    EXPECT_EQ(w.ColunaOrdem, 2);
  }
  // The selection belongs to the event, not to the row: the event at 1.0 was selected in row 0 and
  // is now in row 3.
  EXPECT_EQ(w.EventoSelecionado(), primeiro);
  emit cab->sectionClicked(3);
  EXPECT_EQ(w.Modelo->Seta(2), -1);
  // A different column starts again with descending order.
  EXPECT_EQ(w.Modelo->Seta(3), 1);
  w.MostraEventos();
  EXPECT_EQ(Tempos(w), asc); // the list's own order
}

struct Arquivos : ::testing::Test
{
  // The order of these members matters: the window is built on the list, so the list must exist
  // before it and be destroyed after it.
  CasoEventos c;
  EVENTS lista;
  TwEVENTOS w{nullptr, &lista};

  static QString Escreve(const char *nome, const std::string &texto)
  {
    const QString p = Pasta() + nome;
    std::ofstream(p.toStdString(), std::ios::binary) << texto;
    return p;
  }
  // Opens a file through the window's action. An empty caixa means that no message is expected;
  // otherwise the box is answered after the file choice.
  void Abre(const QString &caminho, const QString &caixa = {})
  {
    roteiro().EsperaArquivo(caminho);
    if (!caixa.isEmpty())
      roteiro().EsperaCaixa(Resposta::Ok, caixa);
    w.actOpenFile->trigger();
  }
};

TEST_F(Arquivos, OpeningMergesIntoTheList)
{
  EVENTS fonte;
  fonte.addevento(new APCB(c.bb1, 0.5, Zero, Zero, Zero, Zero));
  fonte.addevento(new ABDJ(c.dj, 0.7, true, true, true));
  const QString arquivo = Pasta() + "dois.fex";
  ASSERT_TRUE(saveevents(arquivo.toUtf8().constData(), &fonte, c.see.get(), nullptr));
  Abre(arquivo);
  EXPECT_EQ(w.Modelo->rowCount(), 2);
  // The same file again adds its events once more: nothing is dropped as a duplicate, and the rows
  // end up sorted by time.
  Abre(arquivo);
  EXPECT_EQ(lista.lista.n, 4);
  EXPECT_EQ(Tempos(w), QStringList({"0.500", "0.500", "0.700", "0.700"}));
  EXPECT_TRUE(w.actSaveFile->isEnabled());
}

TEST_F(Arquivos, FilesThatCannotBeReadSayWhy)
{
  // 20 characters of root, 21 of a valid element: the unclosed tag fails at offset 41.
  const std::string erro = "<EVENTS version=\"1\"><RMCB t=\"1.0\"></RMCB><";
  const struct
  {
    QString caminho;
    // The part of the message after the file name. For the broken tag it gives the position
    // counted from 1, so offset 41 is reported as 42.
    QString razao;
  } casos[] = {
      {Escreve("v2.fex", "<EVENTS version=\"2\"></EVENTS>"), Texto(1016)},
      {Pasta() + "falta.fex", Texto(1020)},
      {Escreve("erro.fex", erro), "\n" + Texto(1018) + " 42"},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.caminho.toStdString());
    // The message names the file without its folder.
    const QString nome = k.caminho.mid(k.caminho.lastIndexOf('/') + 1);
    Abre(k.caminho, "O arquivo " + nome + " apresenta inconsistências.\n\n" + k.razao);
  }
  // Even the valid RMCB ahead of the broken tag must not reach the list.
  EXPECT_EQ(lista.lista.n, 0);
}

TEST_F(Arquivos, SavingWritesTheListOrSaysItCouldNot)
{
  lista.addevento(new RMCB(c.bb1, 1.0));
  // The event was added behind the window's back. Until the rows are rebuilt the save action is
  // still disabled, and Qt ignores a trigger on a disabled action.
  w.MostraEventos();
  const QString bom = Pasta() + "salvo.evt";
  roteiro().EsperaArquivo(bom);
  w.actSaveFile->trigger();
  // The loader takes the address of a list pointer; pointing it at lido makes it fill this list.
  // It returns 0 on success.
  EVENTS lido, *pl = &lido;
  EXPECT_EQ(loadevents(bom.toUtf8().constData(), &pl, c.see.get(), nullptr), 0);
  EXPECT_EQ(lido.lista.n, 1);

  QStringList ruins = {Pasta() + "nao-existe/x.fex"};
  const QString fechada = Pasta() + "fechada";
  fs::create_directories(fechada.toStdString());
  chmod(fechada.toUtf8().constData(), 0555);
  if (geteuid() != 0) // the super-user writes in any folder
    ruins << fechada + "/x.fex";
  for (const QString &r : ruins) {
    roteiro().EsperaArquivo(r);
    roteiro().EsperaCaixa(Resposta::Ok, r);
    w.actSaveFile->trigger();
  }
  // Restores write permission, without which the owner could not create or remove files in the
  // folder.
  chmod(fechada.toUtf8().constData(), 0755);
  // The first request recorded is the successful save at the top of the test.
  const auto &pedido = roteiro().Pedidos().front().arquivo;
  EXPECT_TRUE(pedido.salvar);
  EXPECT_EQ(pedido.titulo, "Exportar Eventos");
  EXPECT_EQ(pedido.extensao, "evt");
  EXPECT_TRUE(pedido.confirmaSobrescrita);
}

TEST(TwEVENTOS, TheTwoFormsOfTheWindow)
{
  CasoEventos c;
  EVENTS lista;
  lista.addevento(new RMCB(c.bb1, 1.0));
  const struct
  {
    bool exibirOk;
    Qt::Key tecla;
    int resultado;
    const char *fechar;
  } casos[] = {{false, Qt::Key_Escape, 2, "Fechar"},
               {true, Qt::Key_Return, 1, "Cancelar"},
               {true, Qt::Key_Escape, 2, "Cancelar"}};
  for (const auto &k : casos) {
    TwEVENTOS w(nullptr, &lista);
    // Set after construction and before exec, which is early enough for the button and the other
    // button's text to follow it.
    w.ExibirOk = k.exibirOk;
    NoProximoModal([&k](QWidget *j) {
      auto *e = static_cast<TwEVENTOS *>(j);
      EXPECT_EQ(e->btnOk->isVisible(), k.exibirOk);
      EXPECT_EQ(e->btnFechar->text(), k.fechar);
      // The key closes the window and lets exec return: 1 for Return with the Ok button shown, 2
      // for Escape in either form.
      QTest::keyClick(e, k.tecla);
    });
    EXPECT_EQ(w.exec(), k.resultado);
    EXPECT_EQ(lista.lista.n, 1);
  }
}

TEST(TwEVENTOS, Fotos)
{
  CasoParametros c;
  EVENTS lista;
  lista.addevento(new APCB(c.bb1, 0.1, Zero, Zero, Zero, Zero));
  lista.addevento(new RMCB(c.bb1, 0.15));
  lista.addevento(new APCL(c.lt1, 1.0, 0.5, Zero, Zero, Aberto, Aberto));
  lista.addevento(new ABDJ(c.dj, 1.2, true, true, true));
  auto *dg = new DGPR(2.0);
  dg->setparm("P");
  dg->adddevc(c.g1);
  dg->adddevc(c.c1);
  lista.addevento(dg);
  // Gives the picture one grey row, the bus fault at 0.1.
  lista.lista[1]->aplicado = true;
  for (bool ok : {false, true}) {
    TwEVENTOS w(nullptr, &lista);
    w.ExibirOk = ok;
    Seleciona(w, 2);
    if (ok) // the "Tempo" header with its arrow
      emit w.LVEventos->horizontalHeader()->sectionClicked(2);
    // Showing the Ok button does not change the size of the window.
    EXPECT_EQ(w.size(), QSize(730, 401));
    SalvaFoto(&w, ok ? "TwEVENTOS_Ok" : "TwEVENTOS");
  }
}

} // namespace
