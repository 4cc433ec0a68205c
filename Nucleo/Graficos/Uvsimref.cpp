/*
 * Builds a dialog that lists a chart's series and lets the user tick one as the reference.
 * CarregaSeries fills the list with one row per series, so a row number is also the series index.
 * Each later tick goes through chklstBoxMEDClick, which uses escolha_ to know which older tick to
 * remove. OK reads the ticks themselves and writes the row to the chart's Tag before the dialog
 * ends, so the caller can read it once exec() returns.
 */
#include "Nucleo/Graficos/Uvsimref.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Uicons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TwVSIMREF::TwVSIMREF(QWidget *dono, TGrafico *grafico, int inicial)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                            Qt::MSWindowsFixedSizeDialogHint),
      grafico_(grafico), inicial_(inicial)
{
  setObjectName("wVSIMREF");
  setWindowTitle(QStringLiteral("Selecionar Referência"));

  GroupMedidores = Cria<QGroupBox>(this, "GroupMedidores");
  chklstBoxMED = Cria<QListWidget>(GroupMedidores, "chklstBoxMED");
  chklstBoxMED->setUniformItemSizes(true);
  auto *lista = new QVBoxLayout(GroupMedidores);
  lista->setContentsMargins(3, 3, 3, 3);
  lista->addWidget(chklstBoxMED);

  GroupOK = Cria<QGroupBox>(this, "GroupOK");
  BitBtnDeviceOK = Cria<QPushButton>(GroupOK, "BitBtnDeviceOK", Icone("acao/ok"), QStringLiteral("   OK"));
  BitBtnDeviceCancelar = Cria<QPushButton>(GroupOK, "BitBtnDeviceCancelar", Icone("acao/cancelar"), QStringLiteral("Cancelar"));
  for (QPushButton *b : {BitBtnDeviceOK, BitBtnDeviceCancelar})
    b->setMinimumSize(82, 22);
  BitBtnDeviceOK->setDefault(true);
  auto *botoes = new QHBoxLayout(GroupOK);
  botoes->addWidget(BitBtnDeviceOK);
  botoes->addStretch(1);
  botoes->addWidget(BitBtnDeviceCancelar);

  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(8, 8, 8, 8);
  raiz->setSpacing(6);
  raiz->addWidget(GroupMedidores, 1);
  raiz->addWidget(GroupOK);

  connect(chklstBoxMED, &QListWidget::itemChanged, this, &TwVSIMREF::chklstBoxMEDClick);
  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwVSIMREF::BitBtnDeviceOKClick);
  LigaResultado(BitBtnDeviceCancelar, Resultado::Cancela);

  CarregaSeries();
  resize(289, 388);
}

void TwVSIMREF::CarregaSeries()
{
  // itemChanged is already connected and would fire for each check state set here, running the
  // tick rule on a half-filled list.
  const QSignalBlocker bloqueio(chklstBoxMED);
  for (int i = 0; i < grafico_->NumSeries(); ++i) {
    auto *item = new QListWidgetItem(grafico_->Serie(i)->Titulo(), chklstBoxMED);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(Qt::Unchecked);
  }
  if (inicial_ >= 0 && inicial_ < chklstBoxMED->count()) {
    chklstBoxMED->item(inicial_)->setCheckState(Qt::Checked);
    // Set by hand because the handler is blocked. Left at -1, the user's first new tick would find
    // no old row to untick and two would stay ticked.
    escolha_ = inicial_;
  }
}

bool TwVSIMREF::MaisDeUmMarcado() const
{
  int n = 0;
  for (int i = 0; i < chklstBoxMED->count(); ++i)
    n += chklstBoxMED->item(i)->checkState() == Qt::Checked;
  return n > 1;
}

// The tick rule: a second tick moves the tick from the old choice to the new item.
void TwVSIMREF::chklstBoxMEDClick(QListWidgetItem *)
{
  // Unticking the old row emits itemChanged again, which would re-enter this method.
  const QSignalBlocker bloqueio(chklstBoxMED);
  // With escolha_ at 2 and row 5 newly ticked, two rows are ticked, so row 2 is cleared and the
  // loop below stores 5. When the user unticks the only ticked row, the loop finds nothing and
  // escolha_ keeps its old value.
  if (MaisDeUmMarcado() && escolha_ >= 0)
    chklstBoxMED->item(escolha_)->setCheckState(Qt::Unchecked);
  for (int i = 0; i < chklstBoxMED->count(); ++i)
    if (chklstBoxMED->item(i)->checkState() == Qt::Checked)
      escolha_ = i;
}

void TwVSIMREF::BitBtnDeviceOKClick()
{
  // Goes by the ticks and not by escolha_, which still names a row after its tick is removed.
  for (int i = 0; i < chklstBoxMED->count(); ++i)
    if (chklstBoxMED->item(i)->checkState() == Qt::Checked) {
      grafico_->Tag = i;
      done(Resultado::Ok);
      return;
    }
  MsgErroId(1115);
}
