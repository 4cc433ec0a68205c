/*
 * Matches texts for the searches and builds the form of the find dialogs. TextoCoincide sends both
 * texts through Normaliza before comparing them, so a caller passes the field's text as typed.
 * MontaProcura lays out the controls and returns pointers to them; Cancelar is wired here, while
 * Localizar is left for the caller to connect.
 */
#include "Nucleo/Procura.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Normaliza(const QString &t)
{
  qsizetype i = 0, f = t.size();
  while (i < f && t[i].unicode() <= 0x20)
    ++i;
  while (f > i && t[f - 1].unicode() <= 0x20)
    --f;
  return t.mid(i, f - i).toUpper();
}

} // namespace

// With "Barra 10" as candidate, " barra" matches while inteira is false and fails when it is true.
// A searched text made of blanks alone matches nothing rather than everything.
bool TextoCoincide(const QString &candidato, const QString &procurado, bool inteira)
{
  const QString c = Normaliza(candidato), p = Normaliza(procurado);
  if (c.isEmpty() || p.isEmpty())
    return false;
  return inteira ? c == p : c.contains(p);
}

ControlesProcura MontaProcura(DialogoBase *dlg, const char *nomeTexto, const char *nomeColuna)
{
  ControlesProcura r;
  auto *grupo = Cria<QGroupBox>(dlg, "GroupBoxCriterios", QStringLiteral(" Critérios "));
  auto *campos = Cria<QFormLayout>(grupo, "layCriterios");
  r.texto = Cria<QLineEdit>(grupo, nomeTexto);
  campos->addRow(Cria<QLabel>(grupo, "lblLocalizar", QStringLiteral("Localizar :")), r.texto);
  if (nomeColuna) {
    r.coluna = Cria<QComboBox>(grupo, nomeColuna);
    campos->addRow(Cria<QLabel>(grupo, "lblColuna", QStringLiteral("Coluna :")), r.coluna);
  }
  r.inteira = Cria<QCheckBox>(grupo, "CheckBoxInteira", QStringLiteral("Coincidir Palavra Inteira"));
  campos->addRow(r.inteira);

  r.localiza = Cria<QPushButton>(dlg, "BitBtnLocaliza", QStringLiteral("Localizar"));
  r.localiza->setDefault(true);
  r.cancela = Cria<QPushButton>(dlg, "ButtonCancelar", QStringLiteral("Cancelar"));
  // Without auto-default the button does not take over Enter from Localizar when it gets the
  // focus.
  r.cancela->setAutoDefault(false);
  dlg->LigaResultado(r.cancela, Resultado::Cancela);

  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(r.localiza);
  botoes->addWidget(r.cancela);
  auto *tudo = Cria<QVBoxLayout>(dlg, "layProcura");
  tudo->addWidget(grupo);
  tudo->addLayout(botoes);
  tudo->setSizeConstraint(QLayout::SetFixedSize);

  // The flags replace the whole set, which leaves out the minimise and maximise buttons.
  dlg->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
  r.texto->setFocus();
  return r;
}
