/*
 * Asks for the name, owner and first bus bar of a substation that already exists in the network.
 * The caller reaches it through the hook set by Instala, which runs the dialog and hands back both
 * its result and the bus bar choice. The fields are filled once at construction, and OK writes to
 * the substation only after ExisteErro passes.
 */
#include "Nucleo/Manutencao/Usubs_nova.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uinterf.h"
#include "see/nvsee.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TwSUBS_NOVA::TwSUBS_NOVA(QWidget *dono, SUBEST *subest) : DialogoBase(dono), subest_(subest)
{
  setObjectName("wSUBS_NOVA");
  setWindowTitle(QStringLiteral("Nova Subestação"));
  LabelNome = Cria<QLabel>(this, "LabelNome", QStringLiteral("Nome:"));
  EditNome = Cria<QLineEdit>(this, "EditNome");
  EditNome->setMinimumWidth(220);
  LabelEmpresa = Cria<QLabel>(this, "LabelEmpresa", QStringLiteral("Empresa:"));
  ComboEmpresa = Cria<QComboBox>(this, "ComboEmpresa");
  chkBarmto = Cria<QCheckBox>(this, "chkBarmto", QStringLiteral("Iniciar com barramento:"));
  radMonofasico = Cria<QRadioButton>(this, "radMonofasico", QStringLiteral("Monofásico"));
  radTrifasico = Cria<QRadioButton>(this, "radTrifasico", QStringLiteral("Trifásico"));
  // One of the two radios is thus checked from the start, so BarramentoInicial needs to test only
  // the three-phase one.
  radMonofasico->setChecked(true);
  BitBtnSubestOK = Cria<QPushButton>(this, "BitBtnSubestOK", QStringLiteral("Ok"));
  BitBtnSubestOK->setDefault(true);
  BitBtnSubestCancelar = Cria<QPushButton>(this, "BitBtnSubestCancelar", QStringLiteral("Cancelar"));
  BitBtnSubestCancelar->setAutoDefault(false);
  for (QPushButton *b : {BitBtnSubestOK, BitBtnSubestCancelar})
    b->setMinimumSize(90, 25);

  auto *campos = new QFormLayout;
  campos->addRow(LabelNome, EditNome);
  campos->addRow(LabelEmpresa, ComboEmpresa);
  auto *barra = new QHBoxLayout;
  barra->addWidget(chkBarmto);
  barra->addWidget(radMonofasico);
  barra->addWidget(radTrifasico);
  barra->addStretch(1);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(BitBtnSubestOK);
  botoes->addWidget(BitBtnSubestCancelar);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(campos);
  tudo->addLayout(barra);
  tudo->addSpacing(6);
  tudo->addLayout(botoes);
  // Ties the window to the size its layout asks for, so the user cannot resize it.
  tudo->setSizeConstraint(QLayout::SetFixedSize);

  connect(chkBarmto, &QCheckBox::toggled, this, &TwSUBS_NOVA::chkBarmtoClick);
  connect(BitBtnSubestOK, &QPushButton::clicked, this, &TwSUBS_NOVA::BitBtnSubestOKClick);
  LigaResultado(BitBtnSubestCancelar, Resultado::Cancela);
  MostraDados();
}

void TwSUBS_NOVA::Instala()
{
  // The dialog lives only for this call, so the bus bar choice is read out before it is destroyed.
  // It is filled in after Cancel too; the returned result tells the caller whether to use it.
  Paineis.NovaSubestacao = [](SUBEST *subest, int &barramento) {
    TwSUBS_NOVA dlg(wINTERF, subest);
    const int r = dlg.exec();
    barramento = dlg.BarramentoInicial();
    return r;
  };
}

void TwSUBS_NOVA::MostraDados()
{
  EditNome->setText(Aparado(DoMotor(subest_->name())));
  PreencheComboEmpresas(ComboEmpresa, false);
  SelecionaObjetoCombo(ComboEmpresa, subest_->owner());
  // A first call by hand, because toggled fires only on a change and the box starts unchecked;
  // without it the radios would open enabled.
  chkBarmtoClick();
}

void TwSUBS_NOVA::chkBarmtoClick()
{
  radMonofasico->setEnabled(chkBarmto->isChecked());
  radTrifasico->setEnabled(chkBarmto->isChecked());
}

int TwSUBS_NOVA::BarramentoInicial() const
{
  // The box decides first: a three-phase radio left checked under an unchecked box still gives 0.
  if (!chkBarmto->isChecked())
    return 0;
  return radTrifasico->isChecked() ? 2 : 1;
}

bool TwSUBS_NOVA::ExisteErro()
{
  const QString nome = Aparado(EditNome->text());
  if (nome.isEmpty()) {
    MsgErroId(1101);
    return true;
  }
  // The name is looked up over the whole area, in the engine's text coding. Without a current
  // system this check is passed over.
  if (SistemaAtual && SistemaAtual->area()->buscasubest(ParaMotor(nome).c_str())) {
    MsgErroId(1100);
    return true;
  }
  return false;
}

void TwSUBS_NOVA::BitBtnSubestOKClick()
{
  if (ExisteErro())
    return;
  subest_->setname(ParaMotor(Aparado(EditNome->text())).c_str());
  // Item 0 and an empty selection (-1) name no company, so no owner is added for them.
  if (ComboEmpresa->currentIndex() > 0)
    if (EMPRESA *e = ObjetoCombo<EMPRESA>(ComboEmpresa, ComboEmpresa->currentIndex()))
      e->addcontainer(subest_, nullptr);
  done(Resultado::Ok);
}
