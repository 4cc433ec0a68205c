/*
 * Gives the form shared by event dialogs, with a time, a substation and a device, and turns
 * network nodes into display texts. A change of the time or device text leads through AtualizaOk
 * to ExisteErro, which both decides whether Ok is enabled and sets or clears the red message.
 * AceitaOk repeats that check before it writes the time into the event. CriaNomeNo and CriaAjuda
 * insert into layouts that the constructor builds.
 */
#include "Nucleo/Eventos/Uevento.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/events.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QString NomeSubestacao(CONTAINER *c)
{
  return c ? DoMotor(c->name()) : QStringLiteral("-");
}

QString SubestacaoNo(NO *no)
{
  // A missing node, graph or container all end as a null container, hence as "-".
  return NomeSubestacao(no && no->grafo() ? no->grafo()->container() : nullptr);
}

QString NomeNo(NO *no)
{
  // "-" means no node at all; a node without a bar still gets the generic text below.
  if (!no)
    return QStringLiteral("-");
  BARMTO *b = no->barmto();
  return b ? DoMotor(b->name()) : QStringLiteral("Nó");
}

QString NumeroNo(NO *no)
{
  // Without a node the number is empty, not the "-" that the name functions return.
  return no ? QString::number(static_cast<unsigned>(no->id())) : QString();
}

// The content area: it paints what the dialog draws.
class AreaEvento : public QWidget
{
public:
  AreaEvento(TwEVENTO *dlg) : QWidget(dlg), dlg_(dlg) {}

protected:
  void paintEvent(QPaintEvent *) override
  {
    // The painter lives only for this call, so PaintBoxPaint must not keep a reference to it.
    // Child widgets are drawn afterwards, on top of what it paints.
    QPainter p(this);
    dlg_->PaintBoxPaint(p);
  }

private:
  TwEVENTO *dlg_;
};

TwEVENTO::TwEVENTO(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wEVENTO");
  setWindowTitle(QStringLiteral("Criar Evento"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);

  PaintBox = new AreaEvento(this);
  PaintBox->setObjectName("PaintBox");
  LabelTempo = Cria<QLabel>(PaintBox, "LabelTempo", QStringLiteral("Tempo:"));
  edtTempo = Cria<QLineEdit>(PaintBox, "edtTempo");
  LabelTempoUnid = Cria<QLabel>(PaintBox, "LabelTempoUnid", QStringLiteral("seg."));
  LabelSubs = Cria<QLabel>(PaintBox, "LabelSubs", QStringLiteral("Subestação:"));
  edtSubs = Cria<QLineEdit>(PaintBox, "edtSubs");
  LabelDisp = Cria<QLabel>(PaintBox, "LabelDisp", QStringLiteral("Dispositivo:"));
  edtDispositivo = Cria<QLineEdit>(PaintBox, "edtDispositivo");
  btnAdicionarDisp = Cria<QPushButton>(PaintBox, "btnAdicionarDisp", QStringLiteral("..."));
  btnAdicionarDisp->setToolTip(QStringLiteral("Selecionar Dispositivo"));
  btnAdicionarDisp->setAutoDefault(false);
  // Width taken from the height hint, which keeps the button roughly square.
  btnAdicionarDisp->setFixedWidth(btnAdicionarDisp->sizeHint().height());
  // The user cannot type in these two, but setText from code still emits textChanged, and that is
  // how a new device reaches edtDispositivoChange.
  for (QLineEdit *e : {edtSubs, edtDispositivo}) {
    e->setReadOnly(true);
    e->setEnabled(false);
  }

  lblMsgErro = Cria<QLabel>(this, "lblMsgErro");
  lblMsgErro->setStyleSheet(QStringLiteral("color: red"));
  lblMsgErro->setWordWrap(true);
  lblMsgErro->setContentsMargins(10, 0, 10, 0);
  // Room for two lines is reserved even while the label is empty, so a message of that length does
  // not shift the layout.
  lblMsgErro->setMinimumHeight(2 * lblMsgErro->fontMetrics().lineSpacing());
  lblMsgErro->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  btnOk = Cria<QPushButton>(this, "btnOk", QStringLiteral("Ok"));
  btnOk->setDefault(true);
  btnCancelar = Cria<QPushButton>(this, "btnCancelar", QStringLiteral("Cancelar"));
  btnCancelar->setAutoDefault(false);

  grdCampos = new QGridLayout;
  auto *linhaTempo = new QHBoxLayout;
  linhaTempo->addWidget(edtTempo, 1);
  linhaTempo->addWidget(LabelTempoUnid);
  linhaDispositivo = new QHBoxLayout;
  linhaDispositivo->addWidget(edtDispositivo, 1);
  linhaDispositivo->addWidget(btnAdicionarDisp);
  grdCampos->addWidget(LabelTempo, 0, 0);
  grdCampos->addLayout(linhaTempo, 0, 1);
  grdCampos->addWidget(LabelSubs, 1, 0);
  grdCampos->addWidget(edtSubs, 1, 1);
  grdCampos->addWidget(LabelDisp, 2, 0);
  grdCampos->addLayout(linhaDispositivo, 2, 1);
  auto *conteudo = Cria<QVBoxLayout>(PaintBox, "layConteudo");
  conteudo->addLayout(grdCampos);
  conteudo->addStretch(1);

  linhaBotoes = new QHBoxLayout;
  linhaBotoes->setContentsMargins(8, 0, 8, 8);
  linhaBotoes->addStretch(1);
  linhaBotoes->addWidget(btnOk);
  linhaBotoes->addWidget(btnCancelar);
  auto *tudo = Cria<QVBoxLayout>(this, "layEvento");
  tudo->setContentsMargins(0, 0, 0, 0);
  tudo->setSpacing(4);
  tudo->addWidget(PaintBox, 1);
  tudo->addWidget(lblMsgErro);
  tudo->addLayout(linhaBotoes);
  resize(285, 200);

  connect(edtTempo, &QLineEdit::textChanged, this, &TwEVENTO::edtTempoChange);
  connect(edtDispositivo, &QLineEdit::textChanged, this, &TwEVENTO::edtDispositivoChange);
  connect(btnAdicionarDisp, &QPushButton::clicked, this, &TwEVENTO::btnAdicionarDispClick);
  // Ok gets no connection here: its handler has to call AceitaOk with the event to be written.
  LigaResultado(btnCancelar, Resultado::Cancela);
}

void TwEVENTO::FormCreate()
{
  // Tests only whether the time is empty and leaves the message label alone, so a blank form has
  // Ok disabled without already showing an error.
  EditImportanteChange(edtTempo);
}

void TwEVENTO::TamanhoFixo(int largura, int altura)
{
  // Takes the larger value in each direction: 285 x 200 asked with a minimum hint of 300 x 180
  // gives 300 x 200. Widgets have to be in place before this call, or the hint does not count
  // them.
  setFixedSize(QSize(largura, altura).expandedTo(minimumSizeHint()));
}

QLineEdit *TwEVENTO::CriaNomeNo()
{
  // Turns the device row into a node row: edtDispositivo shrinks to a short field and the new one
  // takes the name.
  LabelDisp->setText(QStringLiteral("Nó:"));
  edtDispositivo->setFixedWidth(30);
  auto *e = Cria<QLineEdit>(PaintBox, "EditNoName");
  e->setFixedWidth(135);
  e->setReadOnly(true);
  e->setEnabled(false);
  // Index 1 lies between edtDispositivo and the "..." button. With both fields at fixed widths,
  // the stretch added next takes the remaining space and keeps the row to the left. Each call
  // inserts another field, so call it once per dialog.
  linhaDispositivo->insertWidget(1, e);
  linhaDispositivo->addStretch(1);
  return e;
}

QPushButton *TwEVENTO::CriaAjuda(int contexto)
{
  auto *b = Cria<QPushButton>(this, "btnAjuda", QStringLiteral("&Ajuda"));
  b->setAutoDefault(false);
  // Goes in front of the stretch that opens the row, which leaves Ajuda at the left and the other
  // buttons at the right.
  linhaBotoes->insertWidget(0, b);
  connect(b, &QPushButton::clicked, this, [contexto] { Ajuda(contexto); });
  return b;
}

bool TwEVENTO::AceitaOk(DISTURB *evento)
{
  // Needed even though Ok follows the check, because EditImportanteChange enables it for any text.
  // On an error the event stays untouched and the button is disabled.
  if (ExisteErro()) {
    AtualizaOk();
    return false;
  }
  evento->settime(TextoParaReal(edtTempo->text().trimmed()));
  return true;
}

// This version ignores the object handed over by btnAdicionarDispClick, so the substation and
// device fields keep their texts.
void TwEVENTO::MostraDispositivo(const ObjetoRede &) {}

void TwEVENTO::AtualizaOk()
{
  btnOk->setEnabled(!ExisteErro());
}

bool TwEVENTO::ExisteErro()
{
  if (!EhNumero(edtTempo->text())) {
    MostraErro(QStringLiteral("O valor do tempo deve ser um número!"));
    return true;
  }
  // Success also erases whatever message was showing, so a further check has to call MostraErro
  // after this method has returned false.
  LimpaErro();
  return false;
}

void TwEVENTO::MostraErro(const QString &texto)
{
  lblMsgErro->setText(texto);
}

void TwEVENTO::LimpaErro()
{
  lblMsgErro->clear();
}

void TwEVENTO::EditImportanteChange(QLineEdit *edit)
{
  btnOk->setEnabled(!edit->text().trimmed().isEmpty());
}

void TwEVENTO::edtTempoChange()
{
  AtualizaOk();
}

void TwEVENTO::edtDispositivoChange()
{
  AtualizaOk();
}

void TwEVENTO::btnAdicionarDispClick()
{
  // FiltroArvore must be set before the click, as it is read here. The selection is used while the
  // picker still exists; any result other than Ok changes nothing.
  TwTREEDISPOSITIVOS dlg(this, FiltroArvore);
  if (dlg.exec() == Resultado::Ok)
    MostraDispositivo(dlg.Selecionado());
}
