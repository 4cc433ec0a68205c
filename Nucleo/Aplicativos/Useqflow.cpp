/*
 * Runs the inherited load flow over a range of whole-number instants and logs one row for each.
 * The constructor adds the range fields and the log to the inherited window and points the Execute
 * button at the sequence. ExecutaSequencia checks the three fields, then for each instant sets the
 * time, applies events, calls the base run and records the meters. The order matters, because the
 * flow must see the parameters of its own instant and the meters must see the flow's result.
 */
#include "Nucleo/Aplicativos/Useqflow.h"

#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Graficos/Uvsim_medidor.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "apps/events.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <climits>
#include <cstdint>

TwSEQFLOW::TwSEQFLOW(QWidget *dono) : TwFLOW(dono)
{
  setObjectName("wSEQFLOW");
  setWindowTitle(QStringLiteral("Fluxo de Potência Sequencial"));
  LabelTitulo->setText(QStringLiteral("Fluxo de Potência Sequencial"));
  LabelTitulo->setMinimumWidth(185);
  ListConverg->setMinimumHeight(0);
  ListConverg->setFixedHeight(105);

  pnlIterCtrl = Cria<QWidget>(this, "pnlIterCtrl");
  pnlIterCtrl->setFixedHeight(46);
  // Ten characters are enough for 2147483647, the largest number LeCampo accepts, and the width is
  // measured from ten zeros plus a margin.
  auto campo = [this](const char *nome) {
    auto *e = Cria<QLineEdit>(pnlIterCtrl, nome);
    e->setAlignment(Qt::AlignRight);
    e->setMaxLength(10);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 10);
    return e;
  };
  lblIterInitial = Cria<QLabel>(pnlIterCtrl, "lblIterInitial", QStringLiteral("Valor Inicial:"));
  edtIterInitial = campo("edtIterInitial");
  lblIterStep = Cria<QLabel>(pnlIterCtrl, "lblIterStep", QStringLiteral("Passo:"));
  edtIterStep = campo("edtIterStep");
  lblIterFinal = Cria<QLabel>(pnlIterCtrl, "lblIterFinal", QStringLiteral("Valor Final:"));
  edtIterFinal = campo("edtIterFinal");
  btnEvents = Cria<QPushButton>(pnlIterCtrl, "btnEvents", Icone("acao/eventos"), QStringLiteral("Eventos..."));
  btnEvents->setToolTip(QStringLiteral("Controle de Eventos"));
  btnGraphics = Cria<QPushButton>(pnlIterCtrl, "btnGraphics", Icone("acao/medidores"), QStringLiteral("Medidores..."));
  btnGraphics->setToolTip(QStringLiteral("Registradores Gráficos"));
  // Without autoDefault, Enter stays with btnExec even when the focus is on one of these buttons.
  for (QPushButton *b : {btnEvents, btnGraphics})
    b->setAutoDefault(false);
  auto *passos = new QHBoxLayout(pnlIterCtrl);
  passos->setContentsMargins(0, 0, 0, 0);
  passos->setSpacing(4);
  for (auto [l, e] : {std::pair<QLabel *, QLineEdit *>{lblIterInitial, edtIterInitial},
                      {lblIterStep, edtIterStep},
                      {lblIterFinal, edtIterFinal}}) {
    passos->addWidget(l);
    passos->addWidget(e);
    passos->addSpacing(8);
  }
  passos->addStretch(1);
  passos->addWidget(btnEvents);
  passos->addWidget(btnGraphics);

  pnlLog = Cria<QWidget>(this, "pnlLog");
  pnlLog->setFixedHeight(111);
  // The untitled first column is matched by the empty string Registra puts at the head of every
  // row.
  Log = new ModeloLista(this, {{QString(), 35, false},
                               {QStringLiteral("Iteração"), 60, true},
                               {QStringLiteral("Mensagem"), 300, false}});
  lvwLog = CriaLista(pnlLog, "lvwLog", Log);
  auto *log = new QVBoxLayout(pnlLog);
  log->setContentsMargins(0, 0, 0, 0);
  log->addWidget(lvwLog);

  Corpo()->addWidget(pnlIterCtrl);
  Corpo()->addWidget(pnlLog);

  // The base constructor has already connected these two buttons. Without the disconnect, one
  // click would run the base slot as well as the one connected here.
  disconnect(btnExec, &QPushButton::clicked, this, &TwFLOW::btnExecClick);
  connect(btnExec, &QPushButton::clicked, this, &TwSEQFLOW::btnExecClick);
  disconnect(btnAjuda, &QPushButton::clicked, this, &TwFLOW::btnAjudaClick);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(74); });
  connect(btnEvents, &QPushButton::clicked, this, &TwSEQFLOW::btnEventsClick);
  connect(btnGraphics, &QPushButton::clicked, this, &TwSEQFLOW::btnGraphicsClick);
}

TwSEQFLOW::~TwSEQFLOW() = default;

// The base resets the options first, then the range goes back to 0 to 10 by 1, which means eleven
// runs. Typed values do not survive another call.
void TwSEQFLOW::FormShow()
{
  TwFLOW::FormShow();
  edtIterInitial->setText(QStringLiteral("0"));
  edtIterStep->setText(QStringLiteral("1"));
  edtIterFinal->setText(QStringLiteral("10"));
}

void TwSEQFLOW::btnExecClick()
{
  ExecutaSequencia();
}

// The inner block destroys the events dialog before the static group is activated. AplicativoAtivo
// takes the group's name only once ativadata has returned, and is cleared if it throws.
void TwSEQFLOW::btnEventsClick()
{
  {
    TwEVENTOS eventos(this, EventosAtuais);
    eventos.exec();
  }
  if (!SistemaAtual)
    return;
  try {
    SistemaAtual->ativadata(GrupoEstatico);
    AplicativoAtivo = GrupoEstatico;
  } catch (const EXCEPTION &e) {
    AplicativoAtivo.clear();
    MsgErro(DoMotor(e.msg()));
  }
}

void TwSEQFLOW::btnGraphicsClick()
{
  TwVSIM_MEDIDOR::Executa(this);
}

// Empty text, letters and decimals such as "1.5" fail the conversion. Parsing in 64 bits lets
// negative and oversized numbers be compared before the cast, and the INT_MAX limit makes that
// cast lossless.
std::optional<unsigned> TwSEQFLOW::LeCampo(QLineEdit *campo, const QString &nome, unsigned minimo)
{
  bool ok = false;
  const qlonglong v = campo->text().trimmed().toLongLong(&ok);
  if (ok && v >= static_cast<qlonglong>(minimo) && v <= INT_MAX)
    return static_cast<unsigned>(v);
  MsgErro(QStringLiteral("Valor inválido em \"%1\": informe um número inteiro maior ou igual a %2.")
              .arg(nome)
              .arg(minimo));
  campo->setFocus();
  return std::nullopt;
}

void TwSEQFLOW::ExecutaSequencia()
{
  const auto primeiro = LeCampo(edtIterInitial, QStringLiteral("Valor Inicial"), 0);
  if (!primeiro)
    return;
  const auto ultimo = LeCampo(edtIterFinal, QStringLiteral("Valor Final"), 0);
  if (!ultimo)
    return;
  // A minimum of 1 guarantees that the loop below advances and ends.
  const auto passo = LeCampo(edtIterStep, QStringLiteral("Passo"), 1);
  if (!passo)
    return;
  // Wide enough that t + passo never wraps.
  for (std::uint64_t t = *primeiro; t <= *ultimo; t += *passo) {
    // With 0, 3 and 10 the instants are 0, 3, 6 and 9; the final value is a limit and need not be
    // hit. A start above the end runs nothing, yet the closing row is still written.
    const auto instante = static_cast<unsigned>(t);
    temposimulacao = static_cast<double>(instante);
    // One time is added per pass and RegistraMedidores is called once per pass, so a change to one
    // needs the same change to the other.
    TemposRegistrados.add(static_cast<double>(instante));
    AplicaEventos(instante);
    // The qualified name matters, since the plain one would call this class's slot and start the
    // sequence again. The base run returns no result and handles its own exceptions, so a step
    // that fails to converge does not stop the later ones.
    TwFLOW::btnExecClick();
    RegistraMedidores();
    Registra(QString::asprintf("%u", instante), QStringLiteral("Iteração Executada"), -1);
  }
  Registra(QStringLiteral("--"), QStringLiteral("Concluído Fluxo de Potência Sequencial"), -1);
}

void TwSEQFLOW::AplicaEventos(unsigned t)
{
  if (!EventosAtuais)
    return;
  // The list holds several kinds of DISTURB; the cast picks out the CVPR ones and passes over the
  // rest.
  for (DISTURB *e : EventosAtuais->lista)
    if (auto *curva = dynamic_cast<CVPR *>(e))
      curva->exec(static_cast<double>(t));
}

void TwSEQFLOW::RegistraMedidores()
{
  if (SistemaAtual)
    SistemaAtual->registra();
}

void TwSEQFLOW::Registra(const QString &texto, const QString &mensagem, int imagem)
{
  Q_UNUSED(imagem);
  AcrescentaVisivel(lvwLog, Log, {QString(), texto, mensagem});
}
