/*
 * Keeps the chosen line in lt_ and the distance and impedances in the widgets until btnOkClick
 * writes them to the event. The distance is text in whole percent on screen and a fraction in the
 * event; Distancia parses it for the arrows, for ExisteErro and for Ok. The phase handling of
 * TwCURTO comes back here through Trifasico, so each change of lt_ must be followed by
 * AtualizaFases.
 */
#include "Nucleo/Eventos/Uapcl.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/eventscc.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const PosicoesCurto Posicoes = {
    {{96, 226}, {96, 296}, {96, 366}, {220, 296}},
    {{150, 226}, {150, 296}, {150, 366}, {272, 296}},
    {{96, 188}, {96, 258}, {96, 328}, {218, 258}},
};

// The right-aligned substation captions end where the terminal frames' texts end.
constexpr int DireitaSubestacao = 326, LarguraTextoTerminal = 150;

QString TextoBarra(BARRA *b)
{
  return b ? QString::number(b->num()) + " - " + DoMotor(b->name()) : QStringLiteral("-");
}

// The distance text as an integer percentage, when it is one from 0 to 100.
bool Distancia(const QString &texto, int &valor)
{
  // Text that is not a number leaves 0 in valor, but "150" leaves 150 and returns false, so a
  // caller that ignores the result has to clamp or have checked before.
  bool ok = false;
  valor = texto.trimmed().toInt(&ok);
  return ok && valor >= 0 && valor <= 100;
}

} // namespace

// A device that is not an LT leaves lt_ null, which Trifasico and MostraLT both accept.
TwAPCL::TwAPCL(QWidget *dono, APCL *evento)
    : TwCURTO(dono, Posicoes, 92), evento_(evento), lt_(dynamic_cast<LT *>(evento->devc))
{
  setObjectName("wAPCL");
  setWindowTitle(QStringLiteral("Aplicar Curto-Circuito em Linha de Transmissão"));
  FiltroArvore = QStringLiteral("LT");
  LabelDisp->setText(QStringLiteral("Linha de Transmiisão:"));
  btnAdicionarDisp->setToolTip(QStringLiteral("Selecionar LT"));
  edtSubs->hide();
  grdCampos->removeWidget(edtSubs);
  // Out of the grid the caption keeps the geometry set below; the layout would otherwise move it
  // back.
  grdCampos->removeWidget(LabelSubs);
  LabelSubs->setText(QStringLiteral("Subestação 1:"));

  LabelBus1 = Cria<QLabel>(PaintBox, "LabelBus1", QStringLiteral("Barra 1"));
  LabelBus2 = Cria<QLabel>(PaintBox, "LabelBus2", QStringLiteral("Barra 2"));
  LabelSubs2 = Cria<QLabel>(PaintBox, "LabelSubs2", QStringLiteral("Subestação 2:"));
  const int h = LabelBus1->sizeHint().height();
  LabelBus1->setGeometry(20, 88, LarguraTextoTerminal, h);
  LabelBus2->setGeometry(20, 424, LarguraTextoTerminal, h);
  // 326 - 150 = 176, the left edge that makes both right-aligned captions end together.
  const int x = DireitaSubestacao - LarguraTextoTerminal;
  LabelSubs->setGeometry(x, 82, LarguraTextoTerminal, h);
  LabelSubs2->setGeometry(x, 404, LarguraTextoTerminal, h);
  for (QLabel *l : {LabelSubs, LabelSubs2})
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  lblDist = Cria<QLabel>(PaintBox, "lblDist", QStringLiteral("Distância (%)"));
  lblDist->move(220, 156);
  lblDist->adjustSize();
  edtDist = Cria<QLineEdit>(PaintBox, "edtDist", QStringLiteral("0"));
  // The validator keeps out signs and letters, but an empty text and "999" pass it; the range is
  // left to ExisteErro.
  edtDist->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtDist));
  edtDist->setGeometry(218, 173, 48, edtDist->sizeHint().height());
  UpDown = Cria<QWidget>(PaintBox, "UpDown");
  auto *setas = Cria<QVBoxLayout>(UpDown, "laySetas");
  setas->setContentsMargins(0, 0, 0, 0);
  setas->setSpacing(0);
  for (Qt::ArrowType seta : {Qt::UpArrow, Qt::DownArrow}) {
    auto *b = Cria<QToolButton>(UpDown, seta == Qt::UpArrow ? "btnDistMais" : "btnDistMenos");
    b->setArrowType(seta);
    b->setAutoRepeat(true);
    b->setFixedSize(15, edtDist->height() / 2);
    setas->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, seta] { MudaDistancia(seta == Qt::UpArrow ? 1 : -1); });
  }
  // right() is the last pixel inside the edit, 218 + 48 - 1 = 265, so the arrows start at 266,
  // flush against it.
  UpDown->setGeometry(edtDist->geometry().right() + 1, 173, 15, edtDist->height());
  PaintBox->setMinimumSize(344, 450);
  setFixedSize(344, 511);

  connect(edtDist, &QLineEdit::textChanged, this, [this] { AtualizaOk(); });
  connect(btnOk, &QPushButton::clicked, this, &TwAPCL::btnOkClick);
  AtualizaFases();
  MostraEvento();
  FormCreate();
}

bool TwAPCL::Trifasico()
{
  return lt_ && lt_->model3ph() == 3;
}

void TwAPCL::MostraLT(LT *lt)
{
  edtDispositivo->setText(lt ? DoMotor(lt->name()) : QString());
  LabelBus1->setText(TextoBarra(lt ? lt->barra01() : nullptr));
  LabelBus2->setText(TextoBarra(lt ? lt->barra02() : nullptr));
  LabelSubs->setText(NomeSubestacao(lt ? lt->subest01() : nullptr));
  LabelSubs2->setText(NomeSubestacao(lt ? lt->subest02() : nullptr));
}

void TwAPCL::MostraDispositivo(const ObjetoRede &objeto)
{
  auto *lt = dynamic_cast<LT *>(objeto.device);
  if (!lt)
    return;
  lt_ = lt;
  MostraLT(lt);
  AtualizaFases();
}

void TwAPCL::MostraEvento()
{
  edtTempo->setText(FormatFloat("0.000", evento_->time()));
  MostraLT(lt_);
  // NaN or infinity shows as 0, since lround has no usable result for them. Otherwise the fraction
  // is rounded to whole percent: 0.254 shows 25.
  const double pos = std::isfinite(evento_->dist) ? evento_->dist * 100 : 0.0;
  edtDist->setText(QString::number(std::clamp(std::lround(pos), 0L, 100L)));
  MostraImpedancias(evento_->zccg, evento_->zcca, evento_->zccb, evento_->zccc);
}

void TwAPCL::MudaDistancia(int passo)
{
  int v = 0;
  // The result is ignored on purpose of the clamp below: an empty text counts as 0, so the up
  // arrow gives 1, while "150" comes back to 100 with either arrow.
  Distancia(edtDist->text(), v);
  edtDist->setText(QString::number(std::clamp(v + passo, 0, 100)));
}

bool TwAPCL::ExisteErro()
{
  // The base check goes first because it clears the error message when it succeeds; a distance
  // message set earlier would be wiped.
  if (TwCURTO::ExisteErro())
    return true;
  int v;
  if (!Distancia(edtDist->text(), v)) {
    MostraErro(QStringLiteral("A distância deve ser um número inteiro de 0 a 100!"));
    return true;
  }
  return false;
}

void TwAPCL::btnOkClick()
{
  if (!AceitaOk(evento_))
    return;
  int distancia = 0;
  // The text is turned back into a fraction, the reverse of MostraEvento: "37" is stored as 0.37.
  Distancia(edtDist->text(), distancia);
  evento_->setdevc(lt_);
  evento_->dist = distancia * 0.01;
  GravaImpedancias(evento_->zccg, evento_->zcca, evento_->zccb, evento_->zccc);
  done(Resultado::Ok);
}

void TwAPCL::PaintBoxPaint(QPainter &p)
{
  const bool tri = Trifasico();
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.drawRect(QRect(QPoint(10, 76), QPoint(331, 125)));
  p.drawRect(QRect(QPoint(10, 398), QPoint(331, 447)));
  p.setPen(QPen(Qt::black, 5));
  p.drawLine(16, 110, 120, 110);
  p.drawLine(16, 416, 120, 416);
  p.setPen(QPen(Qt::black, 3));
  // Each phase conductor runs between the two bus bars; the single one stands at x = 50, the
  // xUnica passed to DesenhaLigacoes.
  if (tri)
    for (int x : {20, 50, 80})
      p.drawLine(x, 112, x, 412);
  else
    p.drawLine(50, 112, 50, 412);

  // The x values repeat those of the conductors, so that each branch and its dot start on its own
  // phase.
  static const int x[3] = {20, 50, 80}, y[3] = {215, 285, 355};
  DesenhaLigacoes(p, x, y, 96, 50, 370);

  if (tri) {
    const QFontMetrics fm = p.fontMetrics();
    p.drawText(5, 208 + fm.ascent(), QStringLiteral("A"));
    p.drawText(35, 278 + fm.ascent(), QStringLiteral("B"));
    p.drawText(65, 348 + fm.ascent(), QStringLiteral("C"));
  }
  p.setPen(QPen(Qt::black, 1));
  // Double-headed arrow from just under the first terminal's frame to y = 285, the middle fault
  // row, to show which length the percentage measures.
  p.drawLine(212, 126, 212, 285);
  p.drawLine(212, 126, 208, 132);
  p.drawLine(212, 126, 216, 132);
  p.drawLine(212, 285, 208, 279);
  p.drawLine(212, 285, 216, 279);
}
