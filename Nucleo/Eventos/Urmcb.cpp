/*
 * Holds the chosen node in no_ and shows it through MostraNo, both when the event is first
 * displayed and when MostraDispositivo brings another. ButtonOKClick gives it to the event after
 * AceitaOk agrees.
 */
#include "Nucleo/Eventos/Urmcb.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/eventscc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TwRMCB::TwRMCB(QWidget *dono, RMCB *evento) : TwEVENTO(dono), evento_(evento), no_(evento->no)
{
  setObjectName("wRMCB");
  setWindowTitle(QStringLiteral("Remover Curto-Circuito em Barra"));
  FiltroArvore = QStringLiteral("NO");
  EditNoName = CriaNomeNo();
  btnAjuda = CriaAjuda(91);
  TamanhoFixo(285, 200);

  connect(btnOk, &QPushButton::clicked, this, &TwRMCB::ButtonOKClick);
  MostraEvento();
  FormCreate();
}

void TwRMCB::MostraNo(NO *no)
{
  edtDispositivo->setText(NumeroNo(no));
  EditNoName->setText(NomeNo(no));
  edtSubs->setText(SubestacaoNo(no));
}

void TwRMCB::MostraEvento()
{
  edtTempo->setText(FormatFloat("0.000", evento_->time()));
  MostraNo(no_);
}

void TwRMCB::MostraDispositivo(const ObjetoRede &objeto)
{
  // A selection without a node keeps the previous one, with its fields as they were.
  if (!objeto.no)
    return;
  MostraNo(objeto.no);
  no_ = objeto.no;
}

void TwRMCB::ButtonOKClick()
{
  if (!AceitaOk(evento_))
    return;
  evento_->setno(no_);
  done(Resultado::Ok);
}
