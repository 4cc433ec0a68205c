// The switching-device dialog on devices of a substation built through the engine: captions and
// rows by kind and phase model, what it shows, the circuit computed as points change, the checks
// of OK in their order (nothing written on a refusal) and what OK writes.
#include "../../rede.h"
#include "../dialogos.h"
#include "../impressao.h"
#include "Nucleo/Manutencao/Logico/uLOGICO.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "roteiro.h"
#include "see/state/state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the switching-device dialog modally on devices placed in one small substation and compares
// what it shows and writes with the engine objects. Bars 1 to 3 are single-phase points, while 4
// and 5 are built with phase model 3. A test that needs connected devices adds them first, then
// builds the topology, then opens the dialog. Executa hands the action to ExecutaModal, which
// queues it and blocks in exec(), so each action has to end by closing the dialog through OK or
// Cancel. After that the dialog is gone and the checks read the device itself.
class DialogoLogico : public testing::Test
{
protected:
  int Executa(LOGICO *l, int adicionando, std::function<void(TwLOGICO *)> acao)
  {
    // The dialog lives on the stack for one run, so a later Executa reads its fields afresh from
    // the device rather than from an earlier dialog.
    TwLOGICO dlg(nullptr, adicionando, l);
    return ExecutaModal(dlg, acao);
  }
  static QStringList Coluna(GradeTexto *g, int c) { return ColunaGrade(g, c); }
  static void Escolhe(QComboBox *c, const QString &texto)
  {
    const int i = c->findText(texto);
    // ASSERT_GE returns from this function alone, which is why it must be void; the calling test
    // goes on with the box unchanged.
    ASSERT_GE(i, 0) << texto.toStdString();
    c->setCurrentIndex(i);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so it is
    // emitted by hand to let the dialog react to the new point.
    emit c->activated(i);
  }

  // Members are initialised in declaration order, so the network must stay above the area, the
  // area above the substation, and the substation above its bars.
  RedeAtual rede;
  AREA *norte = rede.raiz()->addarea(new AREA(2, "Norte"));
  SUBEST *se = rede.subest(norte, 1, "SE1");
  BARMTO *b1 = rede.barra(se, 1);
  BARMTO *b2 = rede.barra(se, 2);
  BARMTO *b3 = rede.barra(se, 3);
  // The third argument gives phase model 3. These two bars are what a three-phase device is
  // offered and a single-phase one is not.
  BARMTO *t4 = rede.barra(se, 4, 3);
  BARMTO *t5 = rede.barra(se, 5, 3);
};

} // namespace

TEST_F(DialogoLogico, TitulosELinhas)
{
  struct Caso
  {
    LOGICO *l;
    int adicionando;
    const char *titulo;
  } casos[] = {
      {new DISJNT("D", 1, 1, 1), 1, "Adicionando Disjuntor"},
      {new DISJNT("D", 1, 1, 3), 0, "Editando Disjuntor"},
      {new SECCND("S", 1, 1, 1), 1, "Adicionando Seccionadora"},
      {new SECCND("S", 1, 1, 1), 0, "Editando Seccionadora"},
      {new DISP_LOG("G", 1, 1, 1), 1, "Adicionando Dispositivo Lógico"},
      {new DISP_LOG("G", 1, 1, 1), 0, "Editando Dispositivo Lógico"},
      {new FUSIVEL("F", 1, 1, 1), 0, "Editando Fusível"},
  };
  for (const Caso &c : casos) {
    // Declared before the dialog, so it is destroyed after it: the dialog never outlives the
    // device it points to. These devices belong to no substation, hence the owner here.
    std::unique_ptr<LOGICO> dono(c.l);
    TwLOGICO dlg(nullptr, c.adicionando, c.l);
    EXPECT_EQ(dlg.windowTitle(), c.titulo);
    EXPECT_FALSE(dlg.PaginaVisivel(dlg.tabFlow));
    EXPECT_FALSE(dlg.PaginaVisivel(dlg.tabDynamic));
  }
  DISJNT mono("D", 1, 1, 1), tri("D", 1, 1, 3);
  TwLOGICO d1(nullptr, 0, &mono), d3(nullptr, 0, &tri);
  EXPECT_EQ(Coluna(d1.grdNominal, 0), QStringList({"Vnom", "Irupt", "Ron", "Status"}));
  EXPECT_EQ(Coluna(d1.grdNominal, 1), QStringList({"kV", "A", "pu", "(L/D)"}));
  // A three-phase device gets one status row per phase in place of the single Status row, so the
  // grid grows from 4 rows to 6 and the phases take rows 3, 4 and 5.
  EXPECT_EQ(Coluna(d3.grdNominal, 0),
            QStringList({"Vnom", "Irupt", "Ron", "Status fase A", "Status fase B", "Status fase C"}));
  EXPECT_EQ(d3.chbONOFF.size(), 3);
  // Check box i sits in row 3 + i, so index 2 (phase C) is found in row 5. The grid item behind a
  // check box cannot be selected.
  EXPECT_EQ(d3.grdNominal->cellWidget(5, 2), d3.chbONOFF[2]);
  EXPECT_FALSE(d3.grdNominal->item(4, 2)->flags() & Qt::ItemIsSelectable);
}

TEST_F(DialogoLogico, MostraEGrava)
{
  // The blanks around the name are deliberate: the dialog has to show it trimmed.
  auto *dj = new DISJNT("  DJ 1 ", 1, 1, 3);
  dj->setvnom(13.8);
  dj->setirupt(1250);
  dj->setrcont(0.000001);
  se->addlogico(dj, 4, 5);
  auto *outro = new SECCND("SC", 1, 1, 3);
  // Number 6 has no bus bar, so this call brings in a plain node. It also takes circuit 1 between
  // 4 and 6, which the circuit check further down relies on.
  se->addlogico(outro, 4, 6);
  rede.see->montatopologia(1);
  auto *empresa = rede.see->addempresa(new EMPRESA(1, "CIA"));

  Executa(dj, 0, [dj](TwLOGICO *d) {
    EXPECT_EQ(d->edtName->text(), "DJ 1");
    EXPECT_EQ(d->cmbCompany->currentText(), "Sem Empresa");
    EXPECT_EQ(d->edtArea->text(), "Norte");
    EXPECT_EQ(d->edtSubs->text(), "SE1");
    // Three-phase points only: bus bars 4 and 5 and the plain node 6 on their bus.
    QStringList pontos;
    for (int i = 0; i < d->cmbPto01->count(); ++i)
      pontos << d->cmbPto01->itemText(i);
    EXPECT_EQ(pontos, QStringList({"4", "5", "6"}));
    EXPECT_EQ(d->cmbPto01->currentText(), "4");
    EXPECT_EQ(d->edtPto01->text(), "B4");
    EXPECT_EQ(d->edtPto02->text(), "B5");
    EXPECT_EQ(d->edtCircuit->text(), "1");
    // The first three rows hold text and the status rows hold check boxes, so the comparison stops
    // at row 2. Values show at least two decimals, but a small one keeps its digits: 0.000001 is
    // not cut to 0.00, and 0.5 later appears as 0.50.
    EXPECT_EQ(Coluna(d->grdNominal, 2).mid(0, 3), QStringList({"13.80", "1250.00", "0.000001"}));
    for (QCheckBox *c : d->chbONOFF) {
      EXPECT_TRUE(c->isChecked());
      EXPECT_EQ(c->text(), "Ligado");
    }
    // Terminal 2 to the plain node 6, where the disconnector from 4 holds circuit 1.
    Escolhe(d->cmbPto02, "6");
    EXPECT_EQ(d->edtPto02->text(), "Nó");
    // The number is recomputed as the point changes: circuit 1 between 4 and 6 is taken by SC, so
    // the breaker gets 2.
    EXPECT_EQ(d->edtCircuit->text(), "2");
    // The check boxes count from 0 and the phases in fechado() from 1, so box 1 is phase 2.
    d->chbONOFF[1]->click();
    EXPECT_EQ(d->chbONOFF[1]->text(), "Desligado");
    EXPECT_TRUE(dj->state()->fechado(2)); // until OK
    d->edtName->setText(" Novo ");
    // Entry 0 is the choice of no company, so the single company added above is entry 1.
    d->cmbCompany->setCurrentIndex(1);
    d->grdNominal->PoeCelula(2, 2, "0.5");
    d->btnOK->click();
  });
  EXPECT_STREQ(dj->name(), "Novo");
  EXPECT_EQ(dj->owner(), empresa);
  EXPECT_EQ(dj->no01()->id(), 4);
  EXPECT_EQ(dj->no02()->id(), 6);
  EXPECT_EQ(dj->cir(), 2);
  EXPECT_EQ(dj->rcont(), 0.5);
  EXPECT_TRUE(dj->state()->fechado(1));
  EXPECT_FALSE(dj->state()->fechado(2));
  EXPECT_TRUE(dj->state()->fechado(3));

  // A second dialog on the same device proves that what OK wrote is also what the next edit reads
  // back.
  Executa(dj, 0, [](TwLOGICO *d) {
    EXPECT_EQ(d->grdNominal->Celula(2, 2), "0.50");
    EXPECT_EQ(d->cmbCompany->currentText(), "CIA");
    EXPECT_EQ(d->chbONOFF[1]->text(), "Desligado");
    d->btnCancel->click();
  });
}

// Each row breaks one check, and the third breaks two: equal points and a value of x. The message
// about the points must come first, which fixes the order of the two checks. A name made of blanks
// counts as empty, and an empty value is refused with the same text as a non-numeric one.
TEST_F(DialogoLogico, VerificacoesNaOrdem)
{
  auto *dj = new DISJNT("DJ", 1, 1, 1);
  se->addlogico(dj, 1, 2);
  se->addlogico(new DISJNT("OUTRO", 1, 1, 1), 1, 3);
  rede.see->montatopologia(1);
  struct Caso
  {
    const char *nome;
    const char *pto1, *pto2;
    const char *vnom;
    const char *erro;
  } casos[] = {
      {"  ", "1", "2", "1", "Nome inválido."},
      {"OUTRO", "1", "2", "1", "O Nome já esta sendo utilizado por outro Dispositivo."},
      {"DJ", "2", "2", "x", "O Ponto de Instalação 01 não pode ser igual ao Ponto de Instalação 02."},
      {"DJ", "1", "2", "x", "O Dado Nominal não pode ser nulo."},
      {"DJ", "1", "2", "", "O Dado Nominal não pode ser nulo."},
  };
  for (const Caso &c : casos) {
    Executa(dj, 0, [&c](TwLOGICO *d) {
      d->edtName->setText(c.nome);
      Escolhe(d->cmbPto01, c.pto1);
      Escolhe(d->cmbPto02, c.pto2);
      d->grdNominal->PoeCelula(0, 2, c.vnom);
      // The expected box is registered before the click, because the click itself raises it.
      roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.erro));
      d->btnOK->click();
      // A refused OK leaves the dialog open, so Cancel is needed afterwards or exec() would not
      // return.
      EXPECT_TRUE(d->isVisible()) << c.erro;
      d->btnCancel->click();
    });
  }
  EXPECT_STREQ(dj->name(), "DJ");
  EXPECT_EQ(dj->no02()->id(), 2);
  EXPECT_EQ(dj->vnom(), 1.0);
}

TEST_F(DialogoLogico, TerminalForaDosPontosOferecidos)
{
  // A single-phase breaker on three-phase points: neither is offered.
  auto *dj = new DISJNT("DJ", 1, 1, 1);
  se->addlogico(dj, 4, 5);
  rede.see->montatopologia(1);
  Executa(dj, 0, [](TwLOGICO *d) {
    EXPECT_EQ(d->cmbPto01->currentIndex(), -1);
    EXPECT_EQ(d->edtPto01->text(), "");
    // The circuit still comes from the device although no point is selected in the boxes.
    EXPECT_EQ(d->edtCircuit->text(), "1");
    roteiro().EsperaCaixa(Resposta::Ok, "Ponto de Instalação 01 inválido.");
    d->btnOK->click();
    // With a valid first point the next OK gets past that check and stops at terminal 2, which is
    // still unselected.
    Escolhe(d->cmbPto01, "1");
    roteiro().EsperaCaixa(Resposta::Ok, "Ponto de Instalação 02 inválido.");
    d->btnOK->click();
    EXPECT_TRUE(d->isVisible());
    d->btnCancel->click();
  });
  EXPECT_EQ(dj->no01()->id(), 4);

  // Outside any substation's device list.
  auto *solto = new DISJNT("S", 2, 1, 1);
  // Adding the branch straight to the graph gives the device terminals without listing it in the
  // substation, so the dialog finds neither area nor substation to name.
  se->grafo()->addramo(solto, 1, 2);
  Executa(solto, 0, [](TwLOGICO *d) {
    EXPECT_EQ(d->edtArea->text(), QString::fromUtf8("AREA NÃO DEFINIDA"));
    EXPECT_EQ(d->edtSubs->text(), QString::fromUtf8("SUBESTAÇÂO NÃO DEFINIDA"));
    d->btnCancel->click();
  });
  // The graph must let go of the branch before the delete, otherwise it would keep a pointer to
  // freed memory.
  se->grafo()->delramo(solto);
  delete solto;
}

TEST_F(DialogoLogico, Fotos)
{
  auto *mono = new DISJNT("Disjuntor 1", 1, 1, 1);
  se->addlogico(mono, 1, 2);
  auto *tri = new DISJNT("Disjuntor 3", 1, 1, 3);
  se->addlogico(tri, 4, 5);
  rede.see->montatopologia(1);
  // Between them the two pictures cover both layouts and both modes: a single-phase device being
  // edited and a three-phase one being added.
  TwLOGICO d1(nullptr, 0, mono);
  SalvaFoto(&d1, "wLOGICO");
  TwLOGICO d3(nullptr, 1, tri);
  SalvaFoto(&d3, "wLOGICO-trifasico");
}
