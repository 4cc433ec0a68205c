/*
 * Shows the network tree and hands the chosen far-end substation back to the caller. The
 * constructor builds the widgets, connects them and ends in MostraDados, which fills the tree. A
 * click copies the node's text into the second field for display only. OK works from the tree's
 * current item: ExisteErro vets it first, and only then are the caller's text and escolhida_ set.
 */
#include "Nucleo/Manutencao/Ucombosubs.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "see/nvsee.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const char *const TextoEscolhaSubestacao = "Selecione uma Subestação.";
const char *const TextoSubestacaoInicial = "A Subestação Final deve ser diferente da Subestação 01.";

// resultado is kept as a reference, so the caller's string must outlive the dialog. inicial may be
// null: the first field is then empty and no substation is refused as the starting one.
TwCOMBOSUBS::TwCOMBOSUBS(QWidget *dono, QString &resultado, SUBEST *inicial)
    : DialogoBase(dono), resultado_(resultado), inicial_(inicial)
{
  setObjectName("wCOMBOSUBS");
  setWindowTitle(QStringLiteral("Selecionar Subestação Final"));
  LabelSub1 = Cria<QLabel>(this, "LabelSub1", QStringLiteral("Subestação 01:"));
  EditSub1 = Cria<QLineEdit>(this, "EditSub1");
  EditSub1->setReadOnly(true);
  LabelSub2 = Cria<QLabel>(this, "LabelSub2", QStringLiteral("Subestação 02:"));
  EditSub2 = Cria<QLineEdit>(this, "EditSub2");
  EditSub2->setReadOnly(true);
  TreeRede = Cria<QTreeWidget>(this, "TreeRede");
  TreeRede->setHeaderHidden(true);
  TreeRede->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeRede->setSelectionBehavior(QAbstractItemView::SelectRows);
  TreeRede->setProperty("imagens", QVariant::fromValue(ListaFiguras("arvore")));
  TreeRede->setMinimumSize(280, 260);
  BitBtnDeviceOK = Cria<QPushButton>(this, "BitBtnDeviceOK", QStringLiteral("   OK"));
  BitBtnDeviceOK->setDefault(true);
  BitBtnDeviceCancelar = Cria<QPushButton>(this, "BitBtnDeviceCancelar", QStringLiteral("Cancelar"));
  // Without this, Cancel would become the default button when it gets the focus, and Enter would
  // cancel.
  BitBtnDeviceCancelar->setAutoDefault(false);
  for (QPushButton *b : {BitBtnDeviceOK, BitBtnDeviceCancelar})
    b->setMinimumSize(90, 25);

  auto *campos = new QFormLayout;
  campos->addRow(LabelSub1, EditSub1);
  campos->addRow(LabelSub2, EditSub2);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(BitBtnDeviceOK);
  botoes->addWidget(BitBtnDeviceCancelar);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(campos);
  tudo->addWidget(TreeRede, 1);
  tudo->addLayout(botoes);
  tudo->setSizeConstraint(QLayout::SetFixedSize);

  connect(TreeRede, &QTreeWidget::itemClicked, this, &TwCOMBOSUBS::TreeRedeClick);
  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwCOMBOSUBS::BitBtnDeviceOKClick);
  LigaResultado(BitBtnDeviceCancelar, Resultado::Cancela);
  // Must come last, as it needs the tree and the fields. itemClicked does not fire for
  // setCurrentItem, so the second field stays empty until the user clicks.
  MostraDados();
}

void TwCOMBOSUBS::MostraDados()
{
  EditSub1->setText(inicial_ ? DoMotor(inicial_->name()) : QString());
  PreencheArvoreSistema(TreeRede);
  if (QTreeWidgetItem *raiz = TreeRede->topLevelItem(0)) {
    TreeRede->setCurrentItem(raiz);
    raiz->setExpanded(true);
  }
}

void TwCOMBOSUBS::TreeRedeClick()
{
  if (QTreeWidgetItem *no = TreeRede->currentItem())
    EditSub2->setText(Aparado(no->text(0)));
}

bool TwCOMBOSUBS::ExisteErro()
{
  QTreeWidgetItem *no = TreeRede->currentItem();
  // The image index 1 is tested before the item's object is read; the cast then confirms a
  // substation. No current item, another image or another type all end as null.
  auto *subest = no && no->data(0, PapelImagem).toInt() == 1 ? dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(no)) : nullptr;
  if (!subest) {
    MsgErro(QString::fromUtf8(TextoEscolhaSubestacao));
    return true;
  }
  // Compares the objects, not their names, so a different substation with the same name is
  // accepted.
  if (subest == inicial_) {
    MsgErro(QString::fromUtf8(TextoSubestacaoInicial));
    return true;
  }
  return false;
}

void TwCOMBOSUBS::BitBtnDeviceOKClick()
{
  if (ExisteErro())
    return;
  // ExisteErro has just accepted this same item, so it is not null and the cast below succeeds.
  QTreeWidgetItem *no = TreeRede->currentItem();
  resultado_ = no->text(0);
  escolhida_ = dynamic_cast<SUBEST *>(ObjetoItem<CONTAINER>(no));
  done(Resultado::Ok);
}
