/*
 * Shows the accumulated simulation log in a modal window, from which it can be saved or emptied.
 * Each showing copies LogsSimulacao into the table through the list adaptor; records written while
 * the window is open are not added to it. The model's change signals keep the save and clear
 * buttons in step with the rows. Emptying acts on both the table and the shared log, and closing a
 * case goes the same way without the question.
 */
#include "Nucleo/Aplicativos/Simulacao/Ulog.h"

#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, which the null tests below depend
// on.
QPointer<TwLOG> wLOG;

namespace {
constexpr QSize TamanhoBotao(140, 28), TamanhoBotaoDireito(115, 28);
}

TwLOG::TwLOG(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wLOG");
  setWindowTitle(QStringLiteral("Relatório de Eventos"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(646, 360);

  PanelOpcoes = Cria<QFrame>(this, "PanelOpcoes");
  static_cast<QFrame *>(PanelOpcoes)->setFrameShape(QFrame::StyledPanel);
  PanelOpcoes->setFixedHeight(38);
  ButtonSalvar = Cria<QPushButton>(PanelOpcoes, "ButtonSalvar", Icone("acao/salvar"),
                                   QStringLiteral("&Salvar Relatório"));
  ButtonLimpar = Cria<QPushButton>(PanelOpcoes, "ButtonLimpar", Icone("acao/limpar"),
                                   QStringLiteral("&Limpar Relatório"));
  btnAjuda = Cria<QPushButton>(PanelOpcoes, "btnAjuda", Icone("acao/ajuda"), QStringLiteral("&Ajuda"));
  ButtonFechar = Cria<QPushButton>(PanelOpcoes, "ButtonFechar", QStringLiteral("Fechar "));
  for (QPushButton *b : {ButtonSalvar, ButtonLimpar})
    b->setFixedSize(TamanhoBotao);
  for (QPushButton *b : {btnAjuda, ButtonFechar}) {
    b->setFixedSize(TamanhoBotaoDireito);
    // Dialog buttons are auto-default in Qt, so Enter could press one of them unasked.
    b->setAutoDefault(false);
  }
  ButtonSalvar->setAutoDefault(false);
  ButtonLimpar->setAutoDefault(false);
  auto *botoes = new QHBoxLayout(PanelOpcoes);
  botoes->setContentsMargins(5, 4, 5, 4);
  botoes->setSpacing(6);
  botoes->addWidget(ButtonSalvar);
  botoes->addSpacing(9);
  botoes->addWidget(ButtonLimpar);
  botoes->addStretch(1);
  botoes->addWidget(btnAjuda);
  botoes->addWidget(ButtonFechar);

  lstViewLog = Cria<QTableView>(this, "lstViewLog");
  StatusBar = Cria<QStatusBar>(this, "StatusBar");
  StatusBar->setSizeGripEnabled(true);

  auto *tudo = new QVBoxLayout(this);
  tudo->setContentsMargins(0, 0, 0, 0);
  tudo->setSpacing(0);
  tudo->addWidget(PanelOpcoes);
  auto *meio = new QVBoxLayout;
  meio->setContentsMargins(5, 5, 5, 5);
  meio->addWidget(lstViewLog);
  tudo->addLayout(meio, 1);
  tudo->addWidget(StatusBar);

  // The adaptor needs the finished table view, and the model connections below need the adaptor.
  adaptador = std::make_unique<simulacao::ListViewAdaptador>(lstViewLog);
  adaptador->ConfiguraColunas();

  connect(ButtonSalvar, &QPushButton::clicked, this, &TwLOG::mnuArquivosSalvarClick);
  connect(ButtonLimpar, &QPushButton::clicked, this, [this] { ButtonLimparClick(true); });
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(80); });
  LigaResultado(ButtonFechar, Fechar);
  auto *modelo = adaptador->Modelo();
  connect(modelo, &QAbstractItemModel::rowsInserted, this, &TwLOG::atualizarBotoes);
  connect(modelo, &QAbstractItemModel::rowsRemoved, this, &TwLOG::atualizarBotoes);
  connect(modelo, &QAbstractItemModel::modelReset, this, &TwLOG::atualizarBotoes);
  resize(642, 407);
  atualizarBotoes();
}

void TwLOG::FormShow()
{
  // Copia returns its own vector, so the log's lock is not held while the table is filled.
  adaptador->Preenche(LogsSimulacao.Copia());
}

void TwLOG::atualizarBotoes()
{
  const bool linhas = adaptador && adaptador->Modelo()->rowCount() > 0;
  ButtonSalvar->setEnabled(linhas);
  ButtonLimpar->setEnabled(linhas);
}

void TwLOG::ButtonLimparClick(bool pergunta)
{
  // Any answer but Sim leaves both the table and the log as they were.
  if (pergunta && MsgConfirmacaoId(1114) != Resposta::Sim)
    return;
  adaptador->Limpa();
  LogsSimulacao.Limpa();
  atualizarBotoes();
}

// With the formats "dd/MM/yyyy" and "HH:mm:ss t", 31 December 2024 at 14:05:09 gives "Log
// 31-12-2024 14-05-09".
QString TwLOG::NomeArquivo(const QDateTime &quando, const QLocale &local)
{
  QString hora = local.timeFormat(QLocale::LongFormat);
  // Dropping the zone letter can leave two spaces in the middle, as in "h:mm:ss t AP", or one at
  // the end, which trimmed() removes below.
  hora.remove(QLatin1Char('t')).replace(QLatin1String("  "), QLatin1String(" "));
  QString texto = local.toString(quando.date(), QLocale::ShortFormat) + " " +
                  local.toString(quando.time(), hora.trimmed());
  // Windows does not allow ':' or '/' in file names.
  texto.replace(':', '-').replace('/', '-');
  return "Log " + texto;
}

void TwLOG::mnuArquivosSalvarClick()
{
  adaptador->Salva(QStringLiteral("Salvar Relatório"), NomeArquivo(QDateTime::currentDateTime()));
}

void TwLOG::mnuArquivosFecharClick()
{
  done(Fechar);
}

void TwLOG::reject()
{
  // Escape ends in reject, whose default result would be 0 rather than Fechar.
  done(Fechar);
}

// Without the shared window a temporary one lives for the length of the call; it shows the same
// log, since the records are kept outside the window.
int MostraRelatorioEventos(QWidget *dono)
{
  if (wLOG)
    return wLOG->exec();
  TwLOG janela(dono);
  return janela.exec();
}

void LimpaRegistrosSimulacao()
{
  TemposRegistrados.clear();
  // The window's own routine empties its table together with the log; the other branch has only
  // the log to empty.
  if (wLOG)
    wLOG->ButtonLimparClick(false);
  else
    LogsSimulacao.Limpa();
}
