/*
 * Builds the settings dialog's controls in code and keeps the neighbour level count beside them.
 * The count lives in niveis_, not in the edit: the arrow buttons change it through DefineNiveis,
 * which rewrites the text, while typing goes through edtLevelsChange, which takes the text into
 * the count when it converts. When the dialog is shown, FormShow brings the edit in line with the
 * count and the limits group in line with its check box.
 */
#include "Nucleo/Aplicativos/ShortCkt/Ushortckt_config.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GrupoRadio.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

TwSHORTCKT_CONFIG::TwSHORTCKT_CONFIG(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wSHORTCKT_CONFIG");
  setWindowTitle(QStringLiteral("Configurações"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto *raiz = new QVBoxLayout(this);
  lblUnid = Cria<QLabel>(this, "lblUnid", "Unidades");
  raiz->addWidget(lblUnid);
  auto *unidades = new QHBoxLayout;
  rdgUnidV = new GrupoRadio(QStringLiteral("Tensões"), {"pu", "kV"}, 1, this);
  rdgUnidV->setObjectName("rdgUnidV");
  rdgUnidI = new GrupoRadio(QStringLiteral("Correntes"), {"pu", "A"}, 1, this);
  rdgUnidI->setObjectName("rdgUnidI");
  rdgUnidS = new GrupoRadio(QStringLiteral("Potências"), {"pu", "MVA"}, 1, this);
  rdgUnidS->setObjectName("rdgUnidS");
  for (GrupoRadio *g : {rdgUnidV, rdgUnidI, rdgUnidS})
    unidades->addWidget(g);
  raiz->addLayout(unidades);

  grpLevels = Cria<QGroupBox>(this, "grpLevels", QStringLiteral("Barras de Vizinhança do Defeito "));
  auto *niveis = new QHBoxLayout(grpLevels);
  lblLevels = Cria<QLabel>(grpLevels, "lblLevels", QStringLiteral("Níveis de Barras calculadas"));
  edtLevels = Cria<QLineEdit>(grpLevels, "edtLevels");
  edtLevels->setToolTip("0 = Sem Limite");
  // Letters are kept out, but an emptied edit is still let through while typing, so
  // edtLevelsChange has to cope with text that does not convert.
  edtLevels->setValidator(new QIntValidator(0, INT_MAX, edtLevels));
  edtLevels->setMaximumWidth(60);
  edtLevels->setAlignment(Qt::AlignRight);
  auto *spb = new QVBoxLayout;
  spb->setSpacing(0);
  spbLevelsUp = Cria<QToolButton>(grpLevels, "spbLevelsUp");
  spbLevelsUp->setArrowType(Qt::UpArrow);
  spbLevelsDown = Cria<QToolButton>(grpLevels, "spbLevelsDown");
  spbLevelsDown->setArrowType(Qt::DownArrow);
  for (QToolButton *b : {spbLevelsUp, spbLevelsDown}) {
    // Holding an arrow down repeats its clicked signal, so the slots get repeated calls even at
    // the ends of the range.
    b->setAutoRepeat(true);
    b->setFixedHeight(12);
    spb->addWidget(b);
  }
  niveis->addWidget(lblLevels, 1);
  niveis->addWidget(edtLevels);
  niveis->addLayout(spb);
  raiz->addWidget(grpLevels);

  chkTensoesLimites = Cria<QCheckBox>(this, "chkTensoesLimites", QStringLiteral("Sinalizar Tensões fora de Limites"));
  raiz->addWidget(chkTensoesLimites);
  grpTensoesLimites = Cria<QGroupBox>(this, "grpTensoesLimites");
  auto *limites = new QGridLayout(grpTensoesLimites);
  lblTensaoLimSup = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimSup", "Limite Superior");
  edtTensaoLimSup = Cria<QLineEdit>(grpTensoesLimites, "edtTensaoLimSup");
  lblTensaoLimSupPct = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimSupPct", "%");
  lblTensaoLimInf = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimInf", "Limite Inferior");
  edtTensaoLimInf = Cria<QLineEdit>(grpTensoesLimites, "edtTensaoLimInf");
  lblTensaoLimInfPct = Cria<QLabel>(grpTensoesLimites, "lblTensaoLimInfPct", "%");
  for (QLineEdit *e : {edtTensaoLimSup, edtTensaoLimInf}) {
    e->setMaximumWidth(60);
    e->setAlignment(Qt::AlignRight);
  }
  limites->addWidget(lblTensaoLimSup, 0, 0);
  limites->addWidget(edtTensaoLimSup, 0, 1);
  limites->addWidget(lblTensaoLimSupPct, 0, 2);
  limites->addWidget(lblTensaoLimInf, 1, 0);
  limites->addWidget(edtTensaoLimInf, 1, 1);
  limites->addWidget(lblTensaoLimInfPct, 1, 2);
  limites->setColumnStretch(0, 1);
  raiz->addWidget(grpTensoesLimites);
  raiz->addStretch(1);

  auto *botoes = new QHBoxLayout;
  btnAjuda = Cria<QPushButton>(this, "btnAjuda", "&Ajuda");
  btnCancelar = Cria<QPushButton>(this, "btnCancelar", "&Cancelar");
  btnOk = Cria<QPushButton>(this, "btnOk", "&Ok");
  btnOk->setDefault(true);
  botoes->addWidget(btnAjuda);
  botoes->addStretch(1);
  botoes->addWidget(btnCancelar);
  botoes->addWidget(btnOk);
  raiz->addLayout(botoes);

  LigaResultado(btnOk, Resultado::Ok);
  LigaResultado(btnCancelar, Resultado::Cancela);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(70); });
  // toggled also fires when code changes the box, so the group follows it; it stays silent when
  // the state does not change, which is why FormShow calls the slot itself.
  connect(chkTensoesLimites, &QCheckBox::toggled, this, &TwSHORTCKT_CONFIG::chkTensoesLimitesClick);
  connect(spbLevelsDown, &QToolButton::clicked, this, &TwSHORTCKT_CONFIG::spbLevelsDownClick);
  connect(spbLevelsUp, &QToolButton::clicked, this, &TwSHORTCKT_CONFIG::spbLevelsUpClick);
  // setText does not emit textEdited, so the text DefineNiveis writes does not come back through
  // edtLevelsChange.
  connect(edtLevels, &QLineEdit::textEdited, this, &TwSHORTCKT_CONFIG::edtLevelsChange);
  resize(Largura, Altura);
}

// Sets count and text together without a range check: the caller has to keep n from going below 0.
void TwSHORTCKT_CONFIG::DefineNiveis(int n)
{
  niveis_ = n;
  edtLevels->setText(QString::number(n));
}

// Rewriting the edit from niveis_ also replaces a leftover text that did not convert, such as an
// empty one.
void TwSHORTCKT_CONFIG::FormShow()
{
  chkTensoesLimitesClick();
  edtLevels->setText(QString::number(niveis_));
}

void TwSHORTCKT_CONFIG::chkTensoesLimitesClick()
{
  grpTensoesLimites->setEnabled(chkTensoesLimites->isChecked());
}

// Stops at 0: from 1 it goes to 0 and stays there.
void TwSHORTCKT_CONFIG::spbLevelsDownClick()
{
  DefineNiveis(niveis_ > 0 ? niveis_ - 1 : 0);
}

// The test comes before the addition because INT_MAX + 1 would overflow a signed int, which is
// undefined.
void TwSHORTCKT_CONFIG::spbLevelsUpClick()
{
  DefineNiveis(niveis_ < INT_MAX ? niveis_ + 1 : INT_MAX);
}

// Updates the count but leaves the text as typed. Typing 12 passes through 1 and then 12; clearing
// the edit keeps 12, and the up arrow then shows 13.
void TwSHORTCKT_CONFIG::edtLevelsChange()
{
  bool ok = false;
  const int n = edtLevels->text().toInt(&ok);
  if (ok && n >= 0)
    niveis_ = n;
}
