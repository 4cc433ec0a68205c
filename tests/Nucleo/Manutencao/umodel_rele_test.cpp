// The relay-model parameter dialog: bases from the bus the relay measures, the pickup in the
// function's unit kept in step with the grid both ways, the box hidden where there is no base or
// no pickup, and OK refusing a pickup that is not a number.
#include "dialogos.h"
#include "reles.h"

#include "Nucleo/Manutencao/Umodel_rele.h"
#include "Nucleo/Plataforma/GradeTexto.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

namespace {

class ModeloRele : public ComReles
{
protected:
  static MODEL *Sub(RELE *r, const char *nome) { return static_cast<MODEL *>(r->model()->grp(nome)); }
  // Returns the grid row named "pickup", or -1 when the model has none; check it before using it
  // as a row.
  static int LinhaPickup(TwMODEL_RELE *d)
  {
    for (int l = 0; l < d->GridPARM->rowCount(); ++l)
      if (d->GridPARM->Celula(l, 0) == "pickup")
        return l;
    return -1;
  }
};

TEST_F(ModeloRele, SobrecorrenteEm13kV8)
{
  Barra(1, 13.8);
  CARGA *c = Carga("C", 1);
  auto *r = new RL51("R");
  se->addrele(r, nullptr);
  se->ligareledevice(r, c, 1, 1);
  rede.see->montatopologia(1);
  Sub(r, "Fnc#51")->setvalor("pickup", 0.1, nullptr);
  TwMODEL_RELE dlg(nullptr, r, Sub(r, "Fnc#51"));
  ExecutaModal<TwMODEL_RELE>(dlg, [&](TwMODEL_RELE *d) {
    EXPECT_EQ(d->windowTitle(), "Editar Parâmetros de Modelo");
    // The base current is 100 MVA / (√3 × 13.8 kV) = 4183.6976 A. The pickup of 0.1 set above is
    // therefore shown as 418.36976 A.
    EXPECT_NEAR(d->CorrenteBase(), 4183.6976, 1e-4);
    EXPECT_EQ(d->LabelPickup->text(), "Pickup (A)");
    EXPECT_EQ(d->EditTensaoBase->text(), "13.8");
    EXPECT_EQ(d->EditPotenciaBase->text(), "100");
    EXPECT_EQ(d->EditPickup->text(), "418.36976");
    EXPECT_TRUE(d->ButtonEditarTensaoBase->isEnabled());
    EXPECT_TRUE(d->EditPARMId->isHidden());
    const int l = LinhaPickup(d);
    d->EditPickup->clear();
    // Typed key by key, as a user would, so the grid follows the edit: 836.74 / 4183.6976 is shown
    // as 0.2.
    QTest::keyClicks(d->EditPickup, "836.74");
    EXPECT_EQ(d->GridPARM->Celula(l, 2), "0.2");
    // The grid's cell drives the edit without being rewritten.
    d->GridPARM->PoeCelula(l, 2, "0.05");
    EXPECT_EQ(d->EditPickup->text(), "209.18488");
    EXPECT_EQ(d->GridPARM->Celula(l, 2), "0.05");
    d->GridPARM->PoeCelula(l, 2, "x");
    // A cell that is not a number shows as 0 in the edit, but the cell keeps its "x", and OK must
    // refuse that.
    EXPECT_EQ(d->EditPickup->text(), "0");
    roteiro().EsperaCaixa(Resposta::Ok, "Número inválido.");
    d->BitBtnDeviceOK->click();
    // The cell is made valid first, so the second refusal can come only from the "abc" in the
    // edit.
    d->GridPARM->PoeCelula(l, 2, "0.2");
    d->EditPickup->setText("abc");
    roteiro().EsperaCaixa(Resposta::Ok, "Número inválido.");
    d->BitBtnDeviceOK->click();
    EXPECT_TRUE(d->isVisible());
    d->EditPickup->setText("836.74");
    d->BitBtnDeviceOK->click();
  });
  // Exactly 0.2, although 836.74 A is slightly more than 0.2 of the base: the stored value is the
  // rounded one shown in the grid.
  EXPECT_DOUBLE_EQ(Sub(r, "Fnc#51")->valor("pickup"), 0.2);
}

TEST_F(ModeloRele, TensaoBaseEditadaNoBarramento)
{
  BARMTO *b = Barra(1, 13.8);
  auto *r = new RL27("R");
  se->addrele(r, nullptr);
  se->ligareleno(r, 1, 1);
  rede.see->montatopologia(1);
  Sub(r, "Fnc#27")->setvalor("pickup", 0.5, nullptr);
  TwMODEL_RELE dlg(nullptr, r, Sub(r, "Fnc#27"));
  ExecutaModal<TwMODEL_RELE>(dlg, [&](TwMODEL_RELE *d) {
    EXPECT_EQ(d->BarraBase(), b);
    // An undervoltage pickup is shown in kV: 0.5 × 13.8 = 6.9.
    EXPECT_EQ(d->EditPickup->text(), "6.9");
    // Set up before the click, which opens the bus dialog and does not return until that dialog
    // closes.
    NoProximoModal([](QWidget *w) {
      auto *g = w->findChild<GradeTexto *>("grdNominal");
      ASSERT_NE(g, nullptr);
      g->PoeCelula(0, 2, "34.5");
      w->findChild<QPushButton *>("btnOK")->click();
    });
    d->ButtonEditarTensaoBase->click();
    EXPECT_EQ(d->EditTensaoBase->text(), "34.5");
    // The pickup stays 0.5 of the base, so its value in kV follows the new voltage: 0.5 × 34.5 =
    // 17.25.
    EXPECT_EQ(d->EditPickup->text(), "17.25");
    d->BitBtnDeviceCancelar->click();
  });
  // The bus was saved by its own dialog, so cancelling the relay's dialog does not undo it.
  EXPECT_DOUBLE_EQ(b->vnom(), 34.5);
}

TEST_F(ModeloRele, UnidadesEBaseOculta)
{
  Barra(1, 138.0);
  Barra(2, 138.0);
  Carga("C", 1);
  rede.see->montatopologia(1);
  auto *r21 = new RL21("D");
  se->addrele(r21, nullptr);
  se->ligareleno(r21, 1, 1);
  {
    TwMODEL_RELE d(nullptr, r21, Sub(r21, "Fnc#21"));
    d.show();
    // The base impedance is 138² / 100 = 190.44 ohms.
    EXPECT_NEAR(d.ImpedanciaBase(), 190.44, 1e-9);
    EXPECT_EQ(d.UnidadePickup(), "Ohm");
    EXPECT_FALSE(d.GroupConexaoRele->isHidden());
  }
  auto *r24 = new RL24("V");
  se->addrele(r24, nullptr);
  se->ligareleno(r24, 2, 1);
  {
    TwMODEL_RELE d(nullptr, r24, Sub(r24, "Fnc#24"));
    d.show();
    EXPECT_EQ(d.UnidadePickup(), "kV/Hz");
    // Volts per hertz: one unit of pickup is 138 kV / 60 Hz = 2.3 kV/Hz.
    EXPECT_NEAR(d.FatorPickup(), 138.0 / 60.0, 1e-12);
  }
  {
    TwMODEL_RELE d(nullptr, r21, Sub(r21, "Fnc#TP"));
    d.show();
    EXPECT_TRUE(d.GroupConexaoRele->isHidden()) << "no pickup";
  }
  // This relay is not connected to any bus, so there is no base voltage to convert with and the
  // box is hidden.
  auto *r32 = new RL32("P");
  se->addrele(r32, nullptr);
  {
    TwMODEL_RELE d(nullptr, r32, Sub(r32, "Fnc#32"));
    d.show();
    EXPECT_TRUE(d.GroupConexaoRele->isHidden()) << "no base voltage";
    EXPECT_FALSE(d.TemPickup());
  }
  // A relay is required: building the dialog with a null one throws, even when the model is valid.
  EXPECT_THROW(TwMODEL_RELE(nullptr, nullptr, Sub(r32, "Fnc#32")), std::runtime_error);
}

} // namespace
