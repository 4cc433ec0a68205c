// "Relatório de Eventos": the whole simulation log LogsSimulacao, every record written since it
// was last emptied, across runs. One window lives for the whole program (wLOG), shown modally
// from the main window and the simulation windows; each time it is shown it refills its list from
// the log. From it the user saves the list as a table (text or CSV, no header) or empties the log.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_ULOG_H
#define NUCLEO_APLICATIVOS_SIMULACAO_ULOG_H

#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QString>

#include <memory>

class QPushButton;
class QStatusBar;
class QTableView;
class QWidget;

class TwLOG : public DialogoBase
{
  Q_OBJECT

public:
  // The result of "Fechar ", Escape and the close box.
  static constexpr int Fechar = 11;

  explicit TwLOG(QWidget *dono = nullptr);

  // Empties the list and the log; asks 1114 first when pergunta is set (the button).
  void ButtonLimparClick(bool pergunta = true);
  void mnuArquivosSalvarClick();
  void mnuArquivosFecharClick();
  void reject() override;

  // "Log " and the date and time as the user's locale writes them (short date, long time
  // without its zone), every ':' and '/' made '-'.
  static QString NomeArquivo(const QDateTime &quando, const QLocale &local = QLocale::system());

  QWidget *PanelOpcoes;
  QPushButton *ButtonSalvar, *ButtonLimpar, *btnAjuda, *ButtonFechar;
  QTableView *lstViewLog;
  QStatusBar *StatusBar;

protected:
  void FormShow() override;

private:
  void atualizarBotoes();

  std::unique_ptr<simulacao::ListViewAdaptador> adaptador;
};

// The program's one log window (null until the entry routine makes it).
extern QPointer<TwLOG> wLOG;

// Shows wLOG, or a window of its own for dono when there is none; the modal result.
int MostraRelatorioEventos(QWidget *dono);

// A case closed: the recorded times and the simulation log emptied, and the log window's list.
void LimpaRegistrosSimulacao();

#endif
