// The shunt and series pages in the main window on the example case: a generator, a load and a
// capacitor, then a tap-changing transformer added, edited and deleted through their dialogs on
// the docked substation panel, and the pictures of both pages.
#include "centro_janela.h"
#include "Nucleo/Manutencao/Serie/uSERIE.h"
#include "Nucleo/Manutencao/Ushunt.h"
#include "Nucleo/Manutencao/uSUBS.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "impressao.h"
#include "see/data/data.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// Takes devices through their whole life in the real main window: added from an action, edited
// from a grid row, deleted with a button. The base fixture opens the example case and selects the
// substation, which stays the target throughout. For every dialog the action on it is queued
// first, because the trigger or double click that opens it blocks until it closes. Results are
// read back from the substation by device name and from the grids of the docked panel, so both the
// engine and the view are covered.
class DispositivosNaJanela : public CentroNaJanela
{
protected:
  QAction *Acao(const char *nome) const { return subs_->findChild<QAction *>(nome); }
  GradeTexto *Grade(PaginaSubs p) const { return subs_->Quadro(p).Grade; }
  void Seleciona(PaginaSubs p, const QString &nome)
  {
    // Column 1 holds the device name. If no row matches, the failure is recorded and the earlier
    // selection stays, since the function does not stop the test.
    for (int l = 0; l < Grade(p)->rowCount(); ++l)
      if (Grade(p)->Celula(l, 1) == nome) {
        Grade(p)->SelecionaLinha(l);
        return;
      }
    ADD_FAILURE() << nome.toStdString();
  }
  DEVICE *Dispositivo(const char *nome) const { return centro_->buscadevice(nome); }
};

} // namespace

TEST_F(DispositivosNaJanela, AdicionarEditarExcluir)
{
  // Shunt devices: each added under its own name.
  struct Item
  {
    const char *acao, *nome;
  } shunts[] = {{"AdicionarGerador", "G-NOVO"}, {"AdicionarCarga", "C-NOVA"}, {"AdicionarCapacitor", "BC-NOVO"}};
  for (const Item &i : shunts) {
    // Capturing the loop item by reference is sound because the dialog opens and closes inside the
    // trigger below, within the same pass.
    NoProximoModal([&i](QWidget *w) {
      // qobject_cast gives null when another kind of dialog opens, so a wrongly wired action is
      // reported by name instead of being used as a shunt dialog.
      auto *d = qobject_cast<TwSHUNT *>(w);
      ASSERT_NE(d, nullptr) << i.acao;
      d->edtName->setText(i.nome);
      d->grdNominal->PoeCelula(0, 2, "25");
      // Wrapping the name in a QString compares the characters; two char pointers would compare
      // addresses.
      if (QString(i.acao) == "AdicionarGerador") {
        d->pagModels->setCurrentWidget(d->tabDynamic);
        d->cmbModelDynamic->setCurrentIndex(d->cmbModelDynamic->findText("DINÂMICO Síncrono"));
        // Setting the index in code does not emit activated, so it is sent by hand; the panel
        // checked next appears in response to the chosen model.
        emit d->cmbModelDynamic->activated(d->cmbModelDynamic->currentIndex());
        EXPECT_FALSE(d->pnlDynGerdStd->isHidden());
      }
      d->btnOK->click();
    });
    Acao(i.acao)->trigger();
    // Stops the test if the device is missing, since the casts further down use the result of this
    // lookup without a null check.
    ASSERT_NE(Dispositivo(i.nome), nullptr) << i.nome;
    // After an addition the grid selects the new device's row.
    EXPECT_EQ(Grade(PgShunts)->Celula(Grade(PgShunts)->Linha(), 1), i.nome);
  }
  EXPECT_DOUBLE_EQ(static_cast<SHUNT *>(Dispositivo("C-NOVA"))->snom(), 25);

  // Editing the load from its row.
  Seleciona(PgShunts, "C-NOVA");
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwSHUNT *>(w);
    EXPECT_EQ(d->windowTitle(), "Editando Carga");
    d->grdNominal->PoeCelula(0, 2, "30");
    d->btnOK->click();
  });
  // The signal is emitted directly with the selected row, in place of a real mouse double click.
  emit Grade(PgShunts)->cellDoubleClicked(Grade(PgShunts)->Linha(), 0);
  EXPECT_DOUBLE_EQ(static_cast<SHUNT *>(Dispositivo("C-NOVA"))->snom(), 30);

  // Deleting the capacitor.
  Seleciona(PgShunts, "BC-NOVO");
  // The answer Yes is prepared before the click on the delete button, which asks for confirmation.
  roteiro().EsperaCaixa(Resposta::Sim, "Dispositivo Shunt");
  subs_->Quadro(PgShunts).Excluir->click();
  EXPECT_EQ(Dispositivo("BC-NOVO"), nullptr);

  // A tap-changing transformer between the first two points.
  NoProximoModal([](QWidget *w) {
    auto *d = qobject_cast<TwSERIE *>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Adicionando OLTC");
    d->edtName->setText("LTC-NOVO");
    d->grdNominal->PoeCelula(0, 2, "40");
    d->grdNominal->PoeCelula(1, 2, "50");
    d->btnOK->click();
  });
  Acao("AdicionarLTC")->trigger();
  // The cast gives null both when the name is absent and when the device is not a tap changer, so
  // one check covers the two cases.
  auto *ltc = dynamic_cast<OLTC *>(Dispositivo("LTC-NOVO"));
  ASSERT_NE(ltc, nullptr);
  // The panel was on the shunt page until now; adding a series device has to bring its page
  // forward.
  EXPECT_EQ(subs_->PageSUBS_LTS->currentIndex(), PgSeries);
  // The dialog stored one model although the action never opened a model page.
  EXPECT_EQ(ltc->data()->maxxml(), 1);

  Seleciona(PgSeries, "LTC-NOVO");
  NoProximoModal([](QWidget *w) {
    auto *d = static_cast<TwSERIE *>(w);
    EXPECT_EQ(d->windowTitle(), "Editando OLTC");
    EXPECT_EQ(d->grdNominal->Celula(1, 2), "50.00");
    d->grdNominal->PoeCelula(1, 2, "60");
    d->btnOK->click();
  });
  emit Grade(PgSeries)->cellDoubleClicked(Grade(PgSeries)->Linha(), 0);
  // The pointer taken before the edit is still valid: the dialog changes the existing device and
  // does not replace it.
  EXPECT_DOUBLE_EQ(ltc->smax(), 60);

  SalvaFoto(janela_.get(), "wINTERF-wSUBS-series");
  subs_->PageSUBS_LTS->setCurrentIndex(PgShunts);
  SalvaFoto(janela_.get(), "wINTERF-wSUBS-shunts");

  // The shunt picture left the other page in front, so the series page is restored before its row
  // is selected and deleted.
  subs_->PageSUBS_LTS->setCurrentIndex(PgSeries);
  Seleciona(PgSeries, "LTC-NOVO");
  roteiro().EsperaCaixa(Resposta::Sim, "Dispositivo Série");
  subs_->Quadro(PgSeries).Excluir->click();
  // Looked up by name again, because the old pointer must not be used once the device is deleted.
  EXPECT_EQ(Dispositivo("LTC-NOVO"), nullptr);
}
