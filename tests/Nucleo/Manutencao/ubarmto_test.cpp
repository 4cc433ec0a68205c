// The bus-bar dialog on points built through the engine: captions and rows by kind and phase model,
// the checks of OK (nothing written on a refusal), what OK writes, and the connection grids.
#include "../rede.h"
#include "dialogos.h"
#include "impressao.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Plataforma/Dialogo.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "roteiro.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Each test prepares points in one substation, runs the dialog on one of them and then reads the
// network back. Reading after the dialog is gone shows what was really written.
class DialogoBarramento : public testing::Test
{
protected:
  // Runs the dialog on the point: acao on it once shown, then the modal result.
  int Executa(NO *ponto, int novo, std::function<void(TwBARMTO *)> acao)
  {
    // The dialog lives only for this call, so an action must not keep the pointer. The actions in
    // these tests end with a click that closes it.
    TwBARMTO dlg(nullptr, novo, ponto);
    return ExecutaModal(dlg, acao);
  }
  static QStringList Coluna(GradeTexto *g, int c) { return ColunaGrade(g, c); }

  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE1");
};

} // namespace

TEST_F(DialogoBarramento, TitulosELinhasPorTipoEModelo)
{
  BARMTO *mono = rede.barra(se, 1, 1);
  BARMTO *tri = rede.barra(se, 2, 3);
  // The breaker brings in point 5, which has no bus bar of its own and serves as the plain node.
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 1, 5);
  // A plain node takes its phase model from the bus it belongs to, so the topology must be built
  // before the dialog asks for it. Point 5 joins the single-phase bus of point 1 and gets two
  // rows.
  rede.see->montatopologia(1);
  // The point decides between "Barramento" and "Nó", and novo between "Adicionando" and
  // "Editando". The rows follow the phase model: magnitude and angle once for model 1, three times
  // for model 3.
  struct Caso
  {
    NO *ponto;
    int novo;
    const char *titulo;
    QStringList grandezas;
  } casos[] = {
      {mono, 1, "Adicionando Barramento", {"V", "Ang"}},
      {tri, 0, "Editando Barramento", {"Va", "Ang_a", "Vb", "Ang_b", "Vc", "Ang_c"}},
      {se->buscano(5), 0, "Editando Nó", {"V", "Ang"}},
      {se->buscano(5), 1, "Adicionando Nó", {"V", "Ang"}},
  };
  for (const Caso &c : casos) {
    TwBARMTO dlg(nullptr, c.novo, c.ponto);
    EXPECT_EQ(dlg.windowTitle(), c.titulo);
    EXPECT_EQ(Coluna(dlg.grdOperation, 0), c.grandezas) << c.titulo;
    EXPECT_EQ(Coluna(dlg.grdNominal, 0), QStringList{"Vnom"});
    EXPECT_EQ(dlg.PageModelos->currentWidget(), dlg.TabSeries);
  }

  // Shown: a bus bar's values; a plain node's fixed name and no company, nor values.
  Executa(tri, 0, [](TwBARMTO *d) {
    EXPECT_EQ(d->edtName->text(), "B2");
    EXPECT_EQ(d->grdNominal->Celula(0, 2), "13.8000");
    // Angles are in degrees, with phases b and c 120 behind and ahead of phase a.
    EXPECT_EQ(Coluna(d->grdOperation, 2), QStringList({"1.0000", "0.00", "1.0000", "-120.00", "1.0000", "120.00"}));
    EXPECT_FALSE(d->edtName->isReadOnly());
    d->btnCancel->click();
  });
  Executa(se->buscano(5), 0, [](TwBARMTO *d) {
    EXPECT_EQ(d->edtName->text(), "Nó");
    EXPECT_TRUE(d->edtName->isReadOnly());
    EXPECT_FALSE(d->cmbCompany->isEnabled());
    EXPECT_EQ(d->cmbCompany->currentText(), "Sem Empresa");
    EXPECT_EQ(Coluna(d->grdOperation, 2), QStringList({"", ""}));
    d->btnCancel->click();
  });
  // A plain node outside any bus has no phase model: one empty row.
  NO *solto = se->grafo()->criano(9);
  // This node was created after the topology was built, so it belongs to no bus yet.
  TwBARMTO dlg(nullptr, 0, solto);
  EXPECT_EQ(dlg.ModeloFase(), 0);
  EXPECT_EQ(Coluna(dlg.grdOperation, 0), QStringList{""});
}

TEST_F(DialogoBarramento, TensaoNulaEAngulo)
{
  BARMTO *b = rede.barra(se, 1, 1);
  // A zero voltage has no direction; its angle must show as 0.00.
  b->state()->settensao(tens(0.0));
  Executa(b, 0, [](TwBARMTO *d) {
    EXPECT_EQ(Coluna(d->grdOperation, 2), QStringList({"0.0000", "0.00"}));
    d->btnCancel->click();
  });
  // Real part 0 and imaginary part 1: magnitude 1 at 90 degrees, an angle that cannot come from
  // simply dividing one part by the other.
  b->state()->settensao(tens(0.0, 1.0));
  Executa(b, 0, [](TwBARMTO *d) {
    EXPECT_EQ(Coluna(d->grdOperation, 2), QStringList({"1.0000", "90.00"}));
    d->btnCancel->click();
  });
}

TEST_F(DialogoBarramento, VerificacoesAntesDeGravar)
{
  BARMTO *b = rede.barra(se, 1, 1);
  rede.barra(se, 2, 1);
  // Each row has one value that OK must refuse. Blanks alone count as empty, 99999999999 does not
  // fit a 32-bit integer, and 2 belongs to the other bus bar. A zero gives "Número inválido" as a
  // point but "não pode ser nulo" as a voltage, and the decimal comma is not accepted. In the last
  // row point 3 is free and valid, so it shows that the number is not written before the voltage
  // has passed.
  struct Caso
  {
    const char *id, *vnom, *erro;
  } casos[] = {
      {"  ", "13.8", "O Ponto de Identificação não pode ser nulo."},
      {"abc", "13.8", "Número inválido."},
      {"0", "13.8", "Número inválido."},
      {"99999999999", "13.8", "Número inválido."},
      {"2", "13.8", "O Ponto de Identificação já existe."},
      {"1", " ", "Vnominal não pode ser nulo."},
      {"1", "0", "Vnominal não pode ser nulo."},
      {"1", "13,8", "Número inválido."},
      {"3", "-1", "Número inválido."},
  };
  for (const Caso &c : casos) {
    // The message is expected before the dialog runs, and the Vazio check afterwards tells that it
    // did come up.
    roteiro().EsperaCaixa(Resposta::Ok, QString::fromUtf8(c.erro));
    const int r = Executa(b, 0, [&c](TwBARMTO *d) {
      d->edtID->setText(QString::fromUtf8(c.id));
      // A valid new name goes in with every bad value, so a partial write would show up as a name
      // other than "B1".
      d->edtName->setText("Outro");
      d->grdNominal->PoeCelula(0, 2, QString::fromUtf8(c.vnom));
      d->btnOK->click();
      // A refused OK keeps the dialog open for correction, so Cancel is what ends it and gives the
      // result.
      EXPECT_TRUE(d->isVisible()) << c.id << " " << c.vnom;
      d->btnCancel->click();
    });
    EXPECT_EQ(r, Resultado::Cancela);
    EXPECT_TRUE(roteiro().Vazio()) << c.id << " " << c.vnom;
    EXPECT_EQ(b->id(), 1);
    EXPECT_STREQ(b->name(), "B1");
    EXPECT_DOUBLE_EQ(b->vnom(), 13.8);
  }
}

TEST_F(DialogoBarramento, OkGravaPontoNomeEmpresaETensao)
{
  auto *e1 = rede.see->addempresa(new EMPRESA(1, "Norte"));
  auto *e2 = rede.see->addempresa(new EMPRESA(2, "Sul"));
  BARMTO *b = rede.barra(se, 1, 1);
  // The bus bar starts with an owner, so the dialog has a company to show and the test a real
  // change to make.
  e1->adddevice(b);
  const int r = Executa(b, 0, [](TwBARMTO *d) {
    EXPECT_EQ(d->cmbCompany->currentText(), "Norte");
    d->edtID->setText(" 1 "); // its own number passes
    d->edtName->setText("  Barra  ");
    // Entry 0 is "Sem Empresa" and the companies follow it, so 2 is "Sul".
    d->cmbCompany->setCurrentIndex(2);
    // The blanks around the name and the numbers are dropped before they are checked and stored.
    d->grdNominal->PoeCelula(0, 2, " 69 ");
    d->btnOK->click();
  });
  EXPECT_EQ(r, Resultado::Ok);
  EXPECT_STREQ(b->name(), "Barra");
  EXPECT_EQ(b->owner(), e2);
  EXPECT_DOUBLE_EQ(b->vnom(), 69.0);

  Executa(b, 0, [](TwBARMTO *d) {
    d->edtID->setText("4");
    // Choosing "Sem Empresa" takes the owner away, which leaves a null pointer.
    d->cmbCompany->setCurrentIndex(0);
    d->btnOK->click();
  });
  EXPECT_EQ(b->owner(), nullptr);
  EXPECT_EQ(b->id(), 4);
  // The substation must find the same object under its new number, so the change has to reach the
  // lookup and not only the id.
  EXPECT_EQ(se->buscano(4), b);

  // A plain node: only its number.
  se->addlogico(new DISJNT("DJ", 1, 1, 1), 4, 5);
  // The breaker uses the bus bar's new number, 4, and its other end creates point 5 as a plain
  // node.
  NO *no = se->buscano(5);
  Executa(no, 0, [](TwBARMTO *d) {
    d->edtID->setText("6");
    d->btnOK->click();
  });
  EXPECT_EQ(no->id(), 6);
  EXPECT_EQ(se->buscano(6), no);
}

TEST_F(DialogoBarramento, GradesDeConexoes)
{
  BARMTO *b = rede.barra(se, 1, 1);
  SUBEST *outra = rede.subest(rede.raiz(), 2, "SE2");
  rede.barra(outra, 1, 1);
  rede.barra(outra, 3, 1);
  // Here the substation is the line's second end, so the far point is the 3 in SE2.
  rede.raiz()->addlt(new LT("L1", 1, 1), outra, 3, se, 1);
  se->addlogico(new DISJNT("DJ1", 1, 1, 1), 1, 4);
  // The transformer goes from 4 to 1, the reverse of the breaker. Both must show 4, since the grid
  // gives the point at the other end whichever terminal is on the bus bar.
  se->addserie(new TRANSF("T1", 1, 1.0, 1.0, 1), 4, 1);
  se->addshunt(new GERADOR("G1", 1, 1), 1);
  se->addshunt(new CARGA("C1", 1, 1), 1);

  Executa(b, 0, [](TwBARMTO *d) {
    // Devices with a single terminal go to this grid, in the order they were added; those with two
    // ends go to the connections grid.
    EXPECT_EQ(Coluna(d->GridPtos_Shs, 0), QStringList({"Gerador", "Carga"}));
    EXPECT_EQ(Coluna(d->GridPtos_Shs, 1), QStringList({"G1", "C1"}));
    QStringList linhas;
    for (int l = 0; l < d->GridPtos_Cnx->rowCount(); ++l)
      linhas << d->GridPtos_Cnx->Celula(l, 0) + "|" + d->GridPtos_Cnx->Celula(l, 1) + "|" +
                    d->GridPtos_Cnx->Celula(l, 2);
    EXPECT_EQ(linhas, QStringList({"LT|L1|3", "Disjuntor|DJ1|4", "Trafo|T1|4"}));
    d->btnCancel->click();
  });
  // A point without connections: one empty row in each grid.
  Executa(rede.barra(se, 7, 1), 0, [](TwBARMTO *d) {
    EXPECT_EQ(Coluna(d->GridPtos_Shs, 0), QStringList{""});
    EXPECT_EQ(Coluna(d->GridPtos_Cnx, 0), QStringList{""});
    d->btnCancel->click();
  });
}
