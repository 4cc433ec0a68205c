/*
 * Funnels the ways a dialog can end through done(), where PodeFechar may refuse, FormClose runs
 * next, and QDialog::done comes last to hide the window and let exec() return.
 */
#include "Nucleo/Plataforma/Dialogo.h"

#include "Nucleo/Plataforma/Aplicacao.h"

#include <QAbstractButton>
#include <QShowEvent>

DialogoBase::DialogoBase(QWidget *pai, Qt::WindowFlags f) : QDialog(pai, f) {}

int DialogoBase::exec()
{
  int r = QDialog::exec();
  AtualizaAcoes();
  return r;
}

void DialogoBase::done(int resultado)
{
  if (!PodeFechar(resultado))
    return;
  FormClose(resultado);
  QDialog::done(resultado);
}

void DialogoBase::reject()
{
  // QDialog's own reject() would end with 0, not 2.
  done(Resultado::Cancela);
}

void DialogoBase::LigaResultado(QAbstractButton *botao, int resultado)
{
  connect(botao, &QAbstractButton::clicked, this, [this, resultado] { done(resultado); });
}

void DialogoBase::showEvent(QShowEvent *e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    FormShow();
}
