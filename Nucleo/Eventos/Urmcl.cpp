/*
 * Edits a line-fault removal, holding the chosen line in lt_ and showing its name and both end
 * substations through MostraLT. ButtonOKClick gives the line to the event after AceitaOk agrees.
 */
#include "Nucleo/Eventos/Urmcl.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/eventscc.h"
#include "see/nvdevcs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// An event device that is not an LT becomes null here, and the fields then show no line.
TwRMCL::TwRMCL(QWidget *dono, RMCL *evento)
    : TwEVENTO(dono), evento_(evento), lt_(dynamic_cast<LT *>(evento->devc))
{
  setObjectName("wRMCL");
  setWindowTitle(QStringLiteral("Remover Curto-Circuito em Linha de Transmissão"));
  FiltroArvore = QStringLiteral("LT");
  LabelSubs->setText(QStringLiteral("Subestação 1:"));
  LabelSubs2 = Cria<QLabel>(PaintBox, "LabelSubs2", QStringLiteral("Subestação 2:"));
  edtSubs2 = Cria<QLineEdit>(PaintBox, "edtSubs2");
  edtSubs2->setReadOnly(true);
  edtSubs2->setEnabled(false);
  LabelDisp->setText(QStringLiteral("Linha de Transmissão:"));
  // Row 2 is needed for the second substation. Removing the label and the device layout from the
  // grid deletes neither, so both are placed again in row 3.
  grdCampos->removeWidget(LabelDisp);
  grdCampos->removeItem(linhaDispositivo);
  grdCampos->addWidget(LabelSubs2, 2, 0);
  grdCampos->addWidget(edtSubs2, 2, 1);
  grdCampos->addWidget(LabelDisp, 3, 0);
  grdCampos->addLayout(linhaDispositivo, 3, 1);
  btnAjuda = CriaAjuda(93);
  TamanhoFixo(324, 200);

  connect(btnOk, &QPushButton::clicked, this, &TwRMCL::ButtonOKClick);
  MostraEvento();
  FormCreate();
}

void TwRMCL::MostraLT(LT *lt)
{
  edtDispositivo->setText(lt ? DoMotor(lt->name()) : QString());
  edtSubs->setText(NomeSubestacao(lt ? lt->subest01() : nullptr));
  edtSubs2->setText(NomeSubestacao(lt ? lt->subest02() : nullptr));
}

void TwRMCL::MostraEvento()
{
  edtTempo->setText(FormatFloat("0.000", evento_->time()));
  MostraLT(lt_);
}

void TwRMCL::MostraDispositivo(const ObjetoRede &objeto)
{
  // The cast gives null both for no device and for another kind, so either keeps the current line.
  auto *lt = dynamic_cast<LT *>(objeto.device);
  if (!lt)
    return;
  lt_ = lt;
  MostraLT(lt);
}

void TwRMCL::ButtonOKClick()
{
  if (!AceitaOk(evento_))
    return;
  evento_->setdevc(lt_);
  done(Resultado::Ok);
}
