/*
 * Holds the chosen node in no_, apart from the event, so picking another one changes only the
 * dialog until btnOkClick writes node and impedances. The base class asks Trifasico, which reads
 * no_, whenever it shows, hides or writes phase rows, so no_ must be set before those calls.
 */
#include "Nucleo/Eventos/Uapcb.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/eventscc.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

const PosicoesCurto Posicoes = {
    {{36, 146}, {36, 216}, {36, 286}, {159, 216}},
    {{90, 146}, {90, 216}, {90, 286}, {212, 216}},
    {{36, 108}, {36, 178}, {36, 248}, {158, 178}},
};

} // namespace

TwAPCB::TwAPCB(QWidget *dono, APCB *evento) : TwCURTO(dono, Posicoes, 90), evento_(evento), no_(evento->no)
{
  setObjectName("wAPCB");
  setWindowTitle(QStringLiteral("Aplicar Curto-Circuito em Barra"));
  FiltroArvore = QStringLiteral("NO");
  EditNoName = CriaNomeNo();
  PaintBox->setMinimumSize(285, 308);
  setFixedSize(285, 369);

  connect(btnOk, &QPushButton::clicked, this, &TwAPCB::btnOkClick);
  AtualizaFases();
  MostraEvento();
  FormCreate();
}

bool TwAPCB::Trifasico()
{
  return no_ && no_->barra() && no_->barra()->model3ph() == 3;
}

void TwAPCB::MostraNo(NO *no)
{
  edtSubs->setText(SubestacaoNo(no));
  edtDispositivo->setText(NumeroNo(no));
  EditNoName->setText(no ? NomeNo(no) : QStringLiteral("Nó"));
}

void TwAPCB::MostraDispositivo(const ObjetoRede &objeto)
{
  if (!objeto.no)
    return;
  MostraNo(objeto.no);
  // Must come before AtualizaFases, which asks Trifasico about the new node.
  no_ = objeto.no;
  AtualizaFases();
}

void TwAPCB::MostraEvento()
{
  edtTempo->setText(FormatFloat("0.000", evento_->time()));
  MostraNo(no_);
  MostraImpedancias(evento_->zccg, evento_->zcca, evento_->zccb, evento_->zccc);
}

void TwAPCB::btnOkClick()
{
  // On refusal nothing below runs, so the event keeps its node and impedances.
  if (!AceitaOk(evento_))
    return;
  evento_->setno(no_);
  GravaImpedancias(evento_->zccg, evento_->zcca, evento_->zccb, evento_->zccc);
  done(Resultado::Ok);
}

void TwAPCB::PaintBoxPaint(QPainter &p)
{
  const QFontMetrics fm = p.fontMetrics();
  // drawText takes a baseline; adding the ascent lets y mean the top of the text.
  auto texto = [&](int x, int y, const QString &t) { p.drawText(x, y + fm.ascent(), t); };
  const bool tri = Trifasico();
  if (tri) {
    texto(16, 114, QStringLiteral("A"));
    texto(16, 184, QStringLiteral("B"));
    texto(16, 254, QStringLiteral("C"));
  } else {
    texto(118, 178, QStringLiteral("Nó"));
  }
  static const int x[3] = {20, 20, 20}, y[3] = {135, 205, 275};
  // From 36 the boxes' gap ends at x = 130, the star stands at 144 and the earth line at 264.
  DesenhaLigacoes(p, x, y, 36, 126, 290);
}
