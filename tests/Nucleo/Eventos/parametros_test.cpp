// The parameter-change, step and curve dialogs over the small case: the parameters each offers,
// what they show, the checks, the events they make, and importing curve points.
#include "Nucleo/Eventos/Ucvpr.h"
#include "Nucleo/Eventos/Udgpr.h"
#include "Nucleo/Eventos/Umdpr.h"
#include "Nucleo/Plataforma/Textos.h"
#include "apps/events.h"
#include "caso.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The case with models of parameters P and Q on the generator and on loads "C1" at node 12 and
// "C2" at node 7.
struct CasoParametros : CasoEventos
{
  CARGA *c1, *c2;
  CasoParametros()
  {
    // The loads must exist before their models are installed, and the topology is built last so
    // that it includes them.
    c1 = static_cast<CARGA *>(se1->addshunt(new CARGA("C1", 0, MOD_PHASES), 12));
    c2 = static_cast<CARGA *>(se1->addshunt(new CARGA("C2", 0, MOD_PHASES), 7));
    // The tests below rely on the values these models start with: P reads 1 and Q reads 2.
    instala(g1, "GERADOR#teste", {"P", "Q"});
    instala(c1, "CARGA#teste", {"P", "Q"});
    instala(c2, "CARGA#teste", {"P", "Q"});
    see->montatopologia(1); // the picker finds C1 through the buses
  }
  // A "DYNAMIC" definition of the model, which the caller keeps.
  void dinamico(DEVICE *d, MODEL *m)
  {
    VLXML *x = define(d, "DYNAMIC");
    x->setid(m->name());
    x->setmodel(m, 0);
  }
};

QStringList Itens(QComboBox *c)
{
  QStringList r;
  for (int i = 0; i < c->count(); ++i)
    r << c->itemText(i);
  return r;
}

void Seleciona(QTableView *v, std::initializer_list<int> linhas)
{
  // Clearing first makes an empty list mean "select nothing". Rows are then added one at a time,
  // so for {0, 2} the dialog sees row 0 alone before it sees both.
  v->selectionModel()->clearSelection();
  for (int l : linhas)
    v->selectionModel()->select(v->model()->index(l, 0),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Compares, device by device, the parameters offered for a single change with those offered for a
// curve, then opens the dialog on a device that offers none.
TEST(TwMDPR, ParametersEachDeviceOffers)
{
  CasoParametros c;
  // A stored model: top parameters A (listed) and B (not listed); a sub-group with C.
  std::unique_ptr<MODEL> m(new MODEL("TRANSF#din", nullptr));
  m->addparm(new PARM("A", 1.0, 1), 0);
  PARM *b = m->addparm(new PARM("B", 1.0, 1), 0);
  // Clearing this flag hides B from the list for a single change, but the list for curves still
  // has it.
  b->lista = 0;
  // C sits one level down, so it is found only if the search goes into sub-groups.
  auto *sub = new MODEL("Sub", m.get());
  sub->addparm(new PARM("C", 1.0, 1), 0);
  m->addblc(sub, 0);
  c.dinamico(c.tr, m.get());
  // The breaker gets the same model as the transformer yet must offer nothing, so having a model
  // with parameters is not enough: the kind of device counts too.
  c.dinamico(c.dj, m.get());
  c.define(c.m1, "DYNAMIC"); // an empty definition: no model
  // A relay whose installed model has its functions in a sub-group.
  RELE *r = c.se1->addrele(new RELE("R1", 0, 0), nullptr);
  auto *mr = new MODEL("RELE#teste", nullptr);
  mr->addblc(new oRELE("OUT"), 0);
  // X is at the top level of the relay's model and must not be offered. Only Ipk, inside the
  // function's sub-group, is expected, and nothing at all for a curve.
  mr->addparm(new PARM("X", 1.0, 1), 0);
  auto *fnc = new MODEL("Fnc50", mr);
  fnc->addparm(new PARM("Ipk", 1.0, 1), 0);
  mr->addblc(fnc, 0);
  r->setmodel(mr);

  const struct
  {
    DEVICE *d;
    QStringList mdpr, curva;
  } casos[] = {
      {c.tr, {"A", "C"}, {"A", "B", "C"}},
      {c.g1, {"P", "Q"}, {"P", "Q"}},
      {c.dj, {}, {}},
      {c.m1, {}, {}},
      {r, {"Ipk"}, {}},
  };
  for (const auto &k : casos) {
    // Names the device in any failure, since the same two checks run for each row of the table.
    SCOPED_TRACE(k.d->name());
    EXPECT_EQ(ParametrosModificaveis(k.d), k.mdpr);
    EXPECT_EQ(ParametrosDinamicos(k.d), k.curva);
  }
  // With nothing to choose, the box shows its placeholder text and Ok stays disabled.
  MDPR ev(c.dj, 1.0);
  TwMDPR d(nullptr, &ev);
  EXPECT_EQ(d.cbParm->count(), 0);
  EXPECT_EQ(d.cbParm->placeholderText(), "Nenhum Parâmetro Dinâmico");
  EXPECT_FALSE(d.btnOk->isEnabled());
}

// Follows one event through a cancelled edit, two refused confirmations and an accepted one,
// reading the event after each to see that only the last changes it.
TEST(TwMDPR, WorksOnACopyUntilOk)
{
  CasoParametros c;
  MDPR ev(c.g1, 1.0);
  ev.setparm("Q");
  ev.valornovo = 2.5;
  {
    TwMDPR d(nullptr, &ev);
    EXPECT_EQ(d.editTempo->text(), "1");
    EXPECT_EQ(d.editValorAtual->text(), "2");
    EXPECT_EQ(d.editValor->text(), "2.5");
    EXPECT_EQ(d.editDisp->text(), "G1");
    EXPECT_EQ(d.editSubs->text(), "SE-1");
    EXPECT_EQ(d.editModel->text(), "GERADOR#teste");
    EXPECT_EQ(d.cbParm->currentText(), "Q");
    EXPECT_TRUE(d.btnOk->isEnabled());

    // A new device clears the chosen parameter, even though C2 also has a Q. The current value and
    // model name go blank and Ok is disabled until a parameter is chosen; the new value 2.5 is
    // kept.
    EscolheNaArvore("C2");
    d.btAdicionarDisp->click();
    EXPECT_EQ(d.editDisp->text(), "C2");
    EXPECT_TRUE(d.editValorAtual->text().isEmpty());
    EXPECT_TRUE(d.editModel->text().isEmpty());
    EXPECT_EQ(d.editValor->text(), "2.5");
    EXPECT_FALSE(d.btnOk->isEnabled());
    EXPECT_FALSE(d.editValor->isEnabled());
    // Index 0 is P, whose current value on C2 is 1.
    d.cbParm->setCurrentIndex(0);
    EXPECT_EQ(d.editValorAtual->text(), "1");
    EXPECT_EQ(d.editModel->text(), "CARGA#teste");
    EXPECT_TRUE(d.btnOk->isEnabled());
    d.btnCancelar->click();
  }
  // Choosing C2 and P in the cancelled dialog left the event on G1 and Q, with its old value of 2.
  EXPECT_EQ(ev.devc, c.g1);
  EXPECT_EQ(ev.parm, "Q");
  EXPECT_DOUBLE_EQ(ev.valorant, 2.0);

  TwMDPR d(nullptr, &ev);
  EscolheNaArvore("C2");
  d.btAdicionarDisp->click();
  d.cbParm->setCurrentIndex(0);
  const struct
  {
    // Each row has one wrong field and the text expected in the message box for it.
    const char *tempo, *valor, *caixa;
  } erros[] = {{"x", "3", "O Tempo tem que ser numérico."}, {"2", "abc", "Novo Valor"}};
  for (const auto &k : erros) {
    d.editTempo->setText(k.tempo);
    d.editValor->setText(k.valor);
    // The answer must be ready before the click, which waits for the box to be closed.
    roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(k.caixa));
    d.btnOk->click();
    // A refused Ok leaves the dialog open and the event untouched. In the second row the time "2"
    // is valid but is still not written, so both fields are checked before either is stored.
    EXPECT_EQ(d.result(), Resultado::Nenhum);
    EXPECT_EQ(ev.devc, c.g1);
    EXPECT_DOUBLE_EQ(ev.time(), 1.0);
    EXPECT_DOUBLE_EQ(ev.valornovo, 2.5);
  }
  // Only the value needs correcting: the time edit still holds "2" from the last row of the table,
  // which is where the final time of 2.0 comes from.
  d.editValor->setText("3");
  d.btnOk->click();
  EXPECT_EQ(d.result(), Resultado::Ok);
  EXPECT_EQ(ev.devc, c.c2);
  EXPECT_EQ(ev.parm, "P");
  EXPECT_DOUBLE_EQ(ev.valorant, 1.0);
  EXPECT_DOUBLE_EQ(ev.valornovo, 3.0);
  EXPECT_DOUBLE_EQ(ev.time(), 2.0);
}

// A list event on the devices with the parameter.
template <class T>
std::unique_ptr<T> Lista(const char *parametro, std::initializer_list<DEVICE *> devices, double t = 2.0)
{
  // Devices are added in the order given, and the tests pick rows by that order: {g1, c2, c1} puts
  // C2 in row 1. The caller owns the event.
  auto ev = std::make_unique<T>(t);
  ev->setparm(parametro);
  for (DEVICE *d : devices)
    ev->adddevc(d);
  return ev;
}

std::vector<DEVICE *> Devices(DISTURB *e)
{
  std::vector<DEVICE *> r;
  // The cast is not checked, so the event must be one of the kinds that hold a device list. That
  // list counts from 1, hence the loop from 1 up to and including n.
  auto *l = static_cast<DISTLISTA *>(e);
  for (int i = 1; i <= l->devcs.n; ++i)
    r.push_back(l->devcs[i]->devc);
  return r;
}

// Three rows sharing P are split by moving the middle one to Q, and Ok must then return two new
// events in place of the one shown.
TEST(TwDGPR, RowsBecomeOneEventPerParameter)
{
  CasoParametros c;
  auto ev = Lista<DGPR>("P", {c.g1, c.c2, c.c1});
  // The step is stored as a fraction and edited as a percentage, so 0.1 appears as "10".
  ev->degrau = 0.1;
  // The vector works both ways: it brings in the events to show, and on Ok its contents are
  // replaced by the new ones.
  std::vector<DISTURB *> eventos{ev.get()};
  TwDGPR d(nullptr, eventos);
  EXPECT_EQ(d.edtTempo->text(), "2");
  EXPECT_EQ(d.edtValor->text(), "10");
  ModeloDispositivosEvento &m = *d.Dispositivos.modelo;
  ASSERT_EQ(m.Linhas(), 3);
  EXPECT_EQ(m.Linha(1).device, c.c2);
  Seleciona(d.Dispositivos.lvDisp, {1});
  EXPECT_EQ(Itens(d.Dispositivos.cmbParametro), QStringList({"P", "Q"}));
  EXPECT_EQ(d.Dispositivos.cmbParametro->currentText(), "P");
  // Only the selected row changes, so the rows now read G1 with P, C2 with Q and C1 with P.
  d.Dispositivos.cmbParametro->setCurrentIndex(1);
  EXPECT_EQ(m.Linha(1).parametro, "Q");

  const struct
  {
    const char *valor;
    bool ok;
    // A decimal comma is refused. Percentages above 100 and below zero are accepted: 150 stands
    // for 1.5 and -20 for -0.2.
    double degrau;
  } casos[] = {{"1,5", false, 0}, {"150", true, 1.5}, {"-20", true, -0.2}};
  for (const auto &k : casos) {
    // The last text typed, "-20", stays in the edit and is what Ok uses below.
    d.edtValor->setText(k.valor);
    EXPECT_EQ(d.btnOk->isEnabled(), k.ok) << k.valor;
  }
  d.btnOk->click();
  EXPECT_EQ(d.result(), Resultado::Ok);
  ASSERT_EQ(eventos.size(), 2u);
  // The new events belong to the caller, so they are taken into smart pointers at once. The
  // original is still owned by ev and is no longer in the vector.
  std::unique_ptr<DISTURB> p(eventos[0]), q(eventos[1]);
  auto *dp = dynamic_cast<DGPR *>(p.get());
  ASSERT_NE(dp, nullptr);
  EXPECT_EQ(dp->parm, "P");
  // Rows with the same parameter are gathered in row order, even when they are not adjacent: rows
  // 0 and 2 form the P event and row 1 the Q event.
  EXPECT_EQ(Devices(dp), std::vector<DEVICE *>({c.g1, c.c1}));
  EXPECT_DOUBLE_EQ(dp->time(), 2.0);
  EXPECT_DOUBLE_EQ(dp->degrau, -0.2);
  EXPECT_EQ(static_cast<DGPR *>(q.get())->parm, "Q");
  EXPECT_EQ(Devices(q.get()), std::vector<DEVICE *>({c.c2}));
  // The event shown stays as it was.
  EXPECT_EQ(Devices(ev.get()).size(), 3u);
  EXPECT_DOUBLE_EQ(ev->degrau, 0.1);
}

TEST(TwDGPR, AddingRemovingCancellingAndARefusedDevice)
{
  CasoParametros c;
  // C1 offers P through a stored model but has no installed one: the events would refuse it.
  std::unique_ptr<MODEL> din(new MODEL("CARGA#din", nullptr));
  din->addparm(new PARM("P", 1.0, 1), 0);
  c.dinamico(c.c1, din.get());
  auto ev = Lista<DGPR>("P", {c.g1});
  // Without its installed model C1 still offers P in the dialog, through the stored one, so the
  // refusal can only come when Ok builds the events.
  c.c1->setmodel(nullptr);
  std::vector<DISTURB *> eventos{ev.get()};
  TwDGPR d(nullptr, eventos);
  EXPECT_TRUE(d.btnOk->isEnabled());
  EXPECT_EQ(d.Dispositivos.lblDispositivo->text(), "Nenhum Dispositivo selecionado");
  EscolheNaArvore("C1");
  d.Dispositivos.adicionar->click();
  ModeloDispositivosEvento &m = *d.Dispositivos.modelo;
  ASSERT_EQ(m.Linhas(), 2);
  // A row just added has no parameter yet, which is enough to block Ok.
  EXPECT_EQ(m.Linha(1).parametro, "Selecione um Parâmetro");
  EXPECT_FALSE(d.btnOk->isEnabled());
  // With a row selected, the button that adds a device changes that row's device instead.
  Seleciona(d.Dispositivos.lvDisp, {1});
  EXPECT_EQ(d.Dispositivos.adicionar->text(), "Alterar Selecionado...");
  d.Dispositivos.cmbParametro->setCurrentIndex(0);
  ASSERT_TRUE(d.btnOk->isEnabled());
  // The selection is emptied so that finding row 1 selected afterwards can only be the work of the
  // refusal.
  Seleciona(d.Dispositivos.lvDisp, {});
  roteiro().EsperaCaixa(Resposta::Ok, "C1");
  d.btnOk->click();
  EXPECT_EQ(d.result(), Resultado::Nenhum);
  EXPECT_EQ(ItensSelecionados(d.Dispositivos.lvDisp), std::vector<int>({1}));
  // This removes row 1, which the refusal left selected. The G1 row remains and is enough for Ok.
  d.Dispositivos.remover->click();
  EXPECT_EQ(m.Linhas(), 1);
  EXPECT_TRUE(d.btnOk->isEnabled());
  Seleciona(d.Dispositivos.lvDisp, {0});
  d.Dispositivos.remover->click();
  EXPECT_FALSE(d.btnOk->isEnabled());
  d.btnCancelar->click();
  EXPECT_EQ(eventos, std::vector<DISTURB *>({ev.get()}));
}

TEST(TwCVPR, RowsAndPointsBecomeOneEventPerParameter)
{
  CasoParametros c;
  auto ev = Lista<CVPR>("P", {c.g1, c.c2, c.c1});
  std::vector<DISTURB *> eventos{ev.get()};
  TwCVPR d(nullptr, eventos);
  EXPECT_EQ(d.pgEvento->tabText(1), "Curva");
  EXPECT_FALSE(d.btOk->isEnabled());
  EXPECT_FALSE(d.btnAdicionarPonto->isEnabled());
  // The points are typed in the order 2, 1, 3 and must be kept sorted by time, which gives (1, 1),
  // (2, 0.5), (3, 2).
  for (auto [t, v] : {std::pair{"2", "0.5"}, {"1", "1"}, {"3", "2"}}) {
    d.editTempoCurv->setText(t);
    d.editValorCurv->setText(v);
    d.btnAdicionarPonto->click();
  }
  EXPECT_EQ(d.Pontos->Linha(0).tempo, "1");
  EXPECT_EQ(d.Pontos->Linha(2).tempo, "3");
  Seleciona(d.Dispositivos.lvDisp, {1});
  d.Dispositivos.cmbParametro->setCurrentIndex(1);
  // G1 is on P and C2 on Q, so the selection is mixed. Its parameter can be set for both rows and
  // they can be removed together, but replacing the device needs a single row.
  Seleciona(d.Dispositivos.lvDisp, {0, 1});
  EXPECT_EQ(d.Dispositivos.lblDispositivo->text(), "Dispositivos com Parâmetros Comuns");
  EXPECT_EQ(d.Dispositivos.remover->text(), "Remover Selecionados");
  EXPECT_FALSE(d.Dispositivos.adicionar->isEnabled());

  // Two points selected: the time edit shows "diversos"; a value goes to both.
  Seleciona(d.lvCurva, {0, 2});
  EXPECT_EQ(d.editTempoCurv->text(), "diversos");
  EXPECT_FALSE(d.editTempoCurv->isEnabled());
  EXPECT_FALSE(d.btnAdicionarPonto->isEnabled());
  d.editValorCurv->setText("0.8");
  d.btnAdicionarPonto->click();
  EXPECT_EQ(d.Pontos->Linha(2).valor, "0.8");
  EXPECT_EQ(d.Pontos->Linha(2).tempo, "3");

  ASSERT_TRUE(d.btOk->isEnabled());
  d.btOk->click();
  EXPECT_EQ(d.result(), Resultado::Ok);
  ASSERT_EQ(eventos.size(), 2u);
  std::unique_ptr<DISTURB> p(eventos[0]), q(eventos[1]);
  for (DISTURB *e : {p.get(), q.get()}) {
    auto *cv = dynamic_cast<CVPR *>(e);
    ASSERT_NE(cv, nullptr);
    // The event starts at its first point, 1, not at the 2.0 it was created with.
    EXPECT_DOUBLE_EQ(cv->time(), 1.0);
    EXPECT_EQ(cv->tempos.n, 3);
    // The values count from 1. After the edit the points are (1, 0.8), (2, 0.5), (3, 0.8), so the
    // first is 0.8.
    EXPECT_DOUBLE_EQ(cv->valores[1], 0.8);
  }
  EXPECT_EQ(static_cast<CVPR *>(p.get())->parm, "P");
  EXPECT_EQ(Devices(p.get()), std::vector<DEVICE *>({c.g1, c.c1}));
  EXPECT_EQ(static_cast<CVPR *>(q.get())->parm, "Q");
  EXPECT_EQ(Devices(q.get()), std::vector<DEVICE *>({c.c2}));
}

// Starts from an empty event and corrects one fault at a time, so each check is reached only after
// those before it pass: no device, no points, a row without parameter, then a bad point.
TEST(TwCVPR, ChecksInTheirOrderWithTheirTab)
{
  CasoParametros c;
  CVPR ev(1.0);
  std::vector<DISTURB *> eventos{&ev};
  TwCVPR d(nullptr, eventos);
  // Runs the check with its message box and expects the given text, the tab holding the fault
  // brought to the front, and Ok disabled.
  auto confere = [&](int texto, QWidget *aba) {
    roteiro().EsperaCaixa(Resposta::Ok, Texto(texto));
    EXPECT_TRUE(d.ExisteErro(true));
    EXPECT_EQ(d.pgEvento->currentWidget(), aba) << texto;
    EXPECT_FALSE(d.btOk->isEnabled());
  };
  confere(1632, d.TabDispositivo);
  EscolheNaArvore("G1");
  d.Dispositivos.adicionar->click();
  confere(1634, d.TabPontos);
  d.editTempoCurv->setText("1");
  // The button takes a point whose value is not a number; the fault is reported later, by the full
  // check.
  d.editValorCurv->setText("x");
  d.btnAdicionarPonto->click();
  // The bad point is already in the list, but the missing parameter is reported first. The check
  // also selects the row at fault, so the parameter chosen next goes to it.
  confere(1633, d.TabDispositivo);
  EXPECT_EQ(ItensSelecionados(d.Dispositivos.lvDisp), std::vector<int>({0}));
  d.Dispositivos.cmbParametro->setCurrentIndex(0);
  confere(1631, d.TabPontos);
  // With a point selected the button changes that point instead of adding one, so the "x" is
  // replaced by 1.
  Seleciona(d.lvCurva, {0});
  d.editValorCurv->setText("1");
  d.btnAdicionarPonto->click();
  EXPECT_TRUE(d.btOk->isEnabled());
  // A second point at the same time is refused, with that point selected.
  Seleciona(d.lvCurva, {});
  // Times are compared as numbers, so "1.0" clashes with "1". The point still enters the list as
  // row 1, and the check then selects it.
  d.editTempoCurv->setText("1.0");
  d.editValorCurv->setText("2");
  d.btnAdicionarPonto->click();
  confere(1631, d.TabPontos);
  EXPECT_EQ(ItensSelecionados(d.lvCurva), std::vector<int>({1}));
  // An empty field when adding a point.
  Seleciona(d.lvCurva, {});
  d.editTempoCurv->setText("4");
  d.editValorCurv->setText(" ");
  roteiro().EsperaCaixa(Resposta::Ok, Texto(1635));
  // The signal is emitted directly because click() does nothing on a disabled button, and it is
  // the handler's own test for empty fields that is wanted here.
  emit d.btnAdicionarPonto->clicked();
  EXPECT_EQ(d.Pontos->Linhas(), 2);
  d.btCancelar->click();
  EXPECT_EQ(eventos, std::vector<DISTURB *>({&ev}));
  // G1 was added in the dialog only, so after cancelling the event still has no devices.
  EXPECT_EQ(ev.devcs.n, 0);
}

TEST(TwCVPR, ImportingPoints)
{
  CasoParametros c;
  const char *pasta = std::getenv("TEST_TMPDIR");
  const QString arquivo = QString::fromUtf8(pasta ? pasta : "/tmp/") + "/veltrazon_pontos.txt";
  const struct
  {
    const char *texto;
    // Points are written as time:value, as the dialog holds them after reading. Numbers pair up
    // across any blanks or line ends, and a last number without a partner is dropped. Texts are
    // normalised, so "1.50" becomes 1.5 and "2e-1" becomes 0.2. A pair with something that is not
    // a number, such as "1,5 2" or "x 4", gives no point.
    QStringList pontos;
  } casos[] = {
      {"0 1\n1 1.2\n", {"0:1", "1:1.2"}},
      {"0 1 2", {"0:1"}},
      {"1,5 2", {}},
      {"1.50\t2e-1", {"1.5:0.2"}},
      {"", {}},
      {"+.5 -3E+1 2. 1 x 4", {"0.5:-30", "2:1"}},
  };
  for (const auto &k : casos) {
    SCOPED_TRACE(k.texto);
    {
      // The inner block closes the file, so its text is on disk before the dialog reads it.
      QFile f(arquivo);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(k.texto);
    }
    // The event already has a device with a parameter, so whether Ok is enabled depends on the
    // imported points alone.
    auto ev = Lista<CVPR>("P", {c.g1});
    std::vector<DISTURB *> eventos{ev.get()};
    TwCVPR d(nullptr, eventos);
    roteiro().EsperaArquivo(arquivo);
    d.btnImportar->click();
    QStringList pontos;
    for (int i = 0; i < d.Pontos->Linhas(); ++i)
      pontos << d.Pontos->Linha(i).tempo + ":" + d.Pontos->Linha(i).valor;
    EXPECT_EQ(pontos, k.pontos);
    EXPECT_EQ(d.btOk->isEnabled(), !k.pontos.isEmpty());
  }
  QFile::remove(arquivo);
}

TEST(TwParametros, Fotos)
{
  CasoParametros c;
  MDPR md(c.g1, 1.0);
  md.setparm("Q");
  md.valornovo = 1.5;
  TwMDPR d1(nullptr, &md);
  SalvaFoto(&d1, "TwMDPR");

  auto dg = Lista<DGPR>("P", {c.g1, c.c2, c.c1});
  dg->degrau = 0.05;
  std::vector<DISTURB *> eventos{dg.get()};
  TwDGPR d2(nullptr, eventos);
  Seleciona(d2.Dispositivos.lvDisp, {1});
  SalvaFoto(&d2, "TwDGPR");

  auto cv = Lista<CVPR>("P", {c.g1, c.c1});
  // The curve falls in a straight line through (0, 1), (1, 0.8) and (2.5, 0.5).
  for (double t : {0.0, 1.0, 2.5})
    cv->addpto(t, 1.0 - 0.2 * t);
  std::vector<DISTURB *> curva{cv.get()};
  TwCVPR d3(nullptr, curva);
  Seleciona(d3.Dispositivos.lvDisp, {0, 1});
  SalvaFoto(&d3, "TwCVPR");
  // The points are on the second tab, which must be in front before its picture is taken.
  d3.pgEvento->setCurrentWidget(d3.TabPontos);
  Seleciona(d3.lvCurva, {1});
  SalvaFoto(&d3, "TwCVPR_Curva");
}

} // namespace
