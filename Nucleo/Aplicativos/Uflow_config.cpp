/*
 * Builds the settings dialog in code and keeps its voltage limit fields consistent while the user
 * types. The constructor creates the widgets, lays them out and connects them, and the owner then
 * fills the public controls before running the dialog. FormShow brings the limit group in line
 * with its check box, and edtLimChange filters both edits. The owner reads the controls back once
 * the dialog closes with Ok.
 */
#include "Nucleo/Aplicativos/Uflow_config.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GrupoRadio.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TwFLOW_CONFIG::TwFLOW_CONFIG(QWidget *dono)
    : DialogoBase(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint)
{
  setObjectName("wFLOW_CONFIG");
  setWindowTitle(QStringLiteral("Configurações"));

  rdgRelatPotencia = Cria<GrupoRadio>(this, "rdgRelatPotencia", QStringLiteral("Potências"),
                                      QStringList{"MVA", "kVA"}, 2);
  rdgRelatTensao = Cria<GrupoRadio>(this, "rdgRelatTensao", QStringLiteral("Tensões"), QStringList{"pu", "kV"}, 2);
  rdgRelatAngulo = Cria<GrupoRadio>(this, "rdgRelatAngulo", QStringLiteral("Ângulos"),
                                    QStringList{"Graus", "Radianos"}, 2);
  for (GrupoRadio *g : {rdgRelatPotencia, rdgRelatTensao, rdgRelatAngulo})
    g->SetItemIndex(0);

  // The check box stands as the title of the group it enables.
  chkTensoesLimites = Cria<QCheckBox>(this, "chkTensoesLimites", QStringLiteral("Sinalizar Tensões fora de Limites"));
  grpTensoesLimites = Cria<QGroupBox>(this, "grpTensoesLimites");
  lblTensaoLimSup = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimSup", "Limite Superior");
  edtTensaoLimSup = Cria<QLineEdit>(grpTensoesLimites, "edtTensaoLimSup");
  lblTensaoLimSupPct = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimSupPct", "%");
  lblTensaoLimInf = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimInf", "Limite Inferior");
  edtTensaoLimInf = Cria<QLineEdit>(grpTensoesLimites, "edtTensaoLimInf");
  lblTensaoLimInfPct = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimInfPct", "%");
  auto *limites = new QGridLayout(grpTensoesLimites);
  limites->addWidget(lblTensaoLimSup, 0, 0);
  limites->addWidget(edtTensaoLimSup, 0, 1);
  limites->addWidget(lblTensaoLimSupPct, 0, 2);
  limites->addWidget(lblTensaoLimInf, 1, 0);
  limites->addWidget(edtTensaoLimInf, 1, 1);
  limites->addWidget(lblTensaoLimInfPct, 1, 2);

  btnCancelar = Cria<QPushButton>(this, "btnCancelar", "&Cancelar");
  btnOk = Cria<QPushButton>(this, "btnOk", "&Ok");
  btnOk->setDefault(true);
  LigaResultado(btnCancelar, Resultado::Cancela);
  LigaResultado(btnOk, Resultado::Ok);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnOk);

  auto *coluna = new QVBoxLayout(this);
  coluna->addWidget(rdgRelatPotencia);
  coluna->addWidget(rdgRelatTensao);
  coluna->addWidget(rdgRelatAngulo);
  // A nested column without spacing keeps the check box tight against the group it heads, while
  // the outer column keeps its normal gaps.
  auto *limite = new QVBoxLayout;
  limite->setSpacing(0);
  limite->addWidget(chkTensoesLimites);
  limite->addWidget(grpTensoesLimites);
  coluna->addLayout(limite);
  coluna->addStretch(1);
  coluna->addLayout(botoes);

  connect(chkTensoesLimites, &QCheckBox::toggled, this, &TwFLOW_CONFIG::chkTensoesLimitesClick);
  // One handler serves both edits; the captured pointer tells it which one changed.
  for (QLineEdit *e : {edtTensaoLimSup, edtTensaoLimInf})
    connect(e, &QLineEdit::textChanged, this, [this, e] { edtLimChange(e); });

  // The described 222 x 238 cannot hold the groups in our font: the layout's minimum, fixed.
  coluna->setSizeConstraint(QLayout::SetFixedSize);
}

void TwFLOW_CONFIG::FormShow()
{
  // toggled is emitted only on a change. A box left unchecked by the owner sends no signal, and
  // the group would appear enabled without this call.
  chkTensoesLimitesClick();
}

void TwFLOW_CONFIG::chkTensoesLimitesClick()
{
  grpTensoesLimites->setEnabled(chkTensoesLimites->isChecked());
}

void TwFLOW_CONFIG::edtLimChange(QLineEdit *edit)
{
  // Typing "1x" empties the field. clear() emits textChanged again, and the empty-text test ends
  // that second call. Empty text is therefore accepted, and whoever reads the field must handle
  // it.
  if (!edit->text().isEmpty() && !EhNumero(edit->text())) {
    edit->clear();
    edit->setFocus();
  }
}
