// The application object and what the program sets once it exists.
//
// Aplicacao catches an exception escaping any event handler and shows its text in MsgErro, so a
// fault in one command never ends the program. PreparaAplicacao sets the "C" numeric locale (C
// library and QLocale), the default font (Liberation Sans 8 pt, also standing in for Tahoma) and
// starts the action-update pass.
//
// Action update: windows register a function that enables and disables their actions; the pass
// runs them every 250 ms and after each modal dialog and box of the program. A registration ends with its
// owner object.
#ifndef NUCLEO_PLATAFORMA_APLICACAO_H
#define NUCLEO_PLATAFORMA_APLICACAO_H

#include <QApplication>

#include <functional>

class Aplicacao : public QApplication
{
public:
  Aplicacao(int &argc, char **argv);
  bool notify(QObject *alvo, QEvent *evento) override;
};

void PreparaAplicacao();

void RegistraAtualizacao(QObject *dono, std::function<void()> atualiza);
void AtualizaAcoes();

#endif
