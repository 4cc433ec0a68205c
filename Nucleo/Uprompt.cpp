/*
 * Builds a small modal box that asks for one line of text and leaves the answer in public fields.
 * The second constructor delegates to the first for the widgets and connections, then puts the
 * caller's title, label and value over the defaults. Both button handlers write their fields
 * before closing the dialog, so the opener finds them settled when the modal call returns.
 */
#include "Nucleo/Uprompt.h"

#include "Nucleo/Plataforma/Cria.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TwPROMPT::TwPROMPT(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wPROMPT");
  setWindowTitle(QStringLiteral("Veltrazon"));
  labelCaption = Cria<QLabel>(this, "labelCaption", QStringLiteral("Novo Valor:"));
  EditPrompt = Cria<QLineEdit>(this, "EditPrompt");
  ButtonOk = Cria<QPushButton>(this, "ButtonOk", QStringLiteral("Ok"));
  ButtonOk->setDefault(true);
  ButtonCancelar = Cria<QPushButton>(this, "ButtonCancelar", QStringLiteral("Cancelar"));
  ButtonCancelar->setAutoDefault(false);

  auto *painel = Cria<QWidget>(this, "PanelBotoes");
  auto *botoes = Cria<QHBoxLayout>(painel, "layBotoes");
  botoes->setContentsMargins(0, 0, 0, 0);
  botoes->addStretch(1);
  botoes->addWidget(ButtonOk);
  botoes->addWidget(ButtonCancelar);
  auto *tudo = Cria<QVBoxLayout>(this, "layPrompt");
  tudo->addWidget(labelCaption);
  tudo->addWidget(EditPrompt);
  tudo->addStretch(1);
  tudo->addWidget(painel);
  EditPrompt->setFocus();

  connect(ButtonOk, &QPushButton::clicked, this, &TwPROMPT::ButtonOkClick);
  connect(ButtonCancelar, &QPushButton::clicked, this, &TwPROMPT::ButtonCancelarClick);
  connect(EditPrompt, &QLineEdit::textChanged, this, &TwPROMPT::EditPromptChange);
}

TwPROMPT::TwPROMPT(QWidget *dono, const QString &rotulo, const QString &titulo, bool obrigatorio,
                   const QString &valor)
    : TwPROMPT(dono)
{
  Valor = valor;
  Obrigatorio = obrigatorio;
  setWindowTitle(titulo);
  labelCaption->setText(rotulo + ":");
  {
    // The delegated constructor has already connected textChanged, so without the blocker this
    // would run EditPromptChange; the initial value leaves Ok's state alone until the first edit.
    QSignalBlocker b(EditPrompt);
    EditPrompt->setText(valor);
  }
  EditPrompt->selectAll();
}

void TwPROMPT::EditPromptChange()
{
  // Spaces alone count as blank, but the trimming is only for this test: " a " enables Ok and
  // reaches Valor with its spaces.
  ButtonOk->setEnabled(!(Obrigatorio && EditPrompt->text().trimmed().isEmpty()));
}

void TwPROMPT::ButtonOkClick()
{
  Confirmado = true;
  Valor = EditPrompt->text();
  accept();
}

void TwPROMPT::ButtonCancelarClick()
{
  Confirmado = false;
  reject();
}
