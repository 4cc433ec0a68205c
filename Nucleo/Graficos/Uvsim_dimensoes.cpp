/*
 * Checks a chart's axis limits while they are typed and gives back four accepted numbers.
 * FormActivate loads the fields and the accepted limits from the chart; after that each key
 * release or loss of focus takes one field through eventFilter to Verifica, which stores it in
 * min_ or max_ or hands the reason to Falha. In min_, max_, log_ and temporal_, index 0 is the
 * bottom axis and index 1 the left one. Since min_ and max_ change during typing, the getters are
 * meant to be read only after "Ok".
 */
#include "Nucleo/Graficos/Uvsim_dimensoes.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/TGrafico.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fields show at most eight decimals, so two limits no further apart than one unit in the eighth
// place count as equal.
constexpr double tolerancia = 1e-8;
constexpr char formato[] = "0.########";

// Evaluated as an argument of the base-class initialiser, so a null chart throws before any part
// of the dialog is built.
QWidget *ExigeGrafico(TGrafico *g, QWidget *dono)
{
  if (!g)
    throw std::invalid_argument("Grafico Indefinido!");
  return dono;
}

void Cor(QLineEdit *e, const QColor &c)
{
  QPalette p = e->palette();
  p.setColor(QPalette::Text, c);
  e->setPalette(p);
}

} // namespace

// The chart pointer is kept for FormActivate and ButtonOkClick, so the chart must outlive the
// dialog.
TwVSIM_DIMENSOES::TwVSIM_DIMENSOES(QWidget *dono, bool aplica, TGrafico *grafico)
    : DialogoBase(ExigeGrafico(grafico, dono), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), grafico_(grafico),
      aplica_(aplica)
{
  setObjectName("wVSIM_DIMENSOES");
  setWindowTitle(QStringLiteral("Limites de Exibição do Gráfico"));

  edtXMin = Cria<QLineEdit>(this, "edtXMin");
  edtXMax = Cria<QLineEdit>(this, "edtXMax");
  edtYMin = Cria<QLineEdit>(this, "edtYMin");
  edtYMax = Cria<QLineEdit>(this, "edtYMax");
  auto *grade = new QGridLayout;
  grade->addWidget(Cria<QLabel>(this, "lblMinimo", QStringLiteral("Mínimo:")), 0, 1);
  grade->addWidget(Cria<QLabel>(this, "lblMaximo", QStringLiteral("Máximo:")), 0, 2);
  grade->addWidget(Cria<QLabel>(this, "lblX", "X:"), 1, 0);
  grade->addWidget(edtXMin, 1, 1);
  grade->addWidget(edtXMax, 1, 2);
  grade->addWidget(Cria<QLabel>(this, "lblY", "Y:"), 2, 0);
  grade->addWidget(edtYMin, 2, 1);
  grade->addWidget(edtYMax, 2, 2);
  grade->setColumnStretch(1, 1);
  grade->setColumnStretch(2, 1);

  lblErro = Cria<QLabel>(this, "lblErro");
  lblErro->setWordWrap(true);
  QPalette p = lblErro->palette();
  p.setColor(QPalette::WindowText, Qt::red);
  lblErro->setPalette(p);
  lblErro->hide();

  ButtonOk = Cria<QPushButton>(this, "ButtonOk", "Ok");
  ButtonOk->setDefault(true);
  ButtonCancelar = Cria<QPushButton>(this, "ButtonCancelar", "Cancelar");
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(ButtonOk);
  botoes->addWidget(ButtonCancelar);

  auto *raiz = new QVBoxLayout(this);
  raiz->addLayout(grade);
  raiz->addWidget(lblErro);
  raiz->addStretch(1);
  raiz->addLayout(botoes);
  resize(303, 203);

  // The filter goes in after all widgets exist, because Verifica touches the four fields, the
  // error line and ButtonOk.
  for (QLineEdit *e : {edtXMin, edtXMax, edtYMin, edtYMax})
    e->installEventFilter(this);
  connect(ButtonOk, &QPushButton::clicked, this, &TwVSIM_DIMENSOES::ButtonOkClick);
  connect(ButtonCancelar, &QPushButton::clicked, this, &TwVSIM_DIMENSOES::ButtonCancelarClick);
}

void TwVSIM_DIMENSOES::FormShow() { FormActivate(); }

void TwVSIM_DIMENSOES::FormActivate()
{
  for (QLineEdit *e : {edtXMin, edtXMax, edtYMin, edtYMax}) {
    e->clear();
    Cor(e, palette().color(QPalette::WindowText));
  }
  lblErro->clear();
  lblErro->hide();
  ButtonOk->setEnabled(true);
  min_[0] = grafico_->Minimo(Eixo::Inferior);
  max_[0] = grafico_->Maximo(Eixo::Inferior);
  min_[1] = grafico_->Minimo(Eixo::Esquerdo);
  max_[1] = grafico_->Maximo(Eixo::Esquerdo);
  log_[0] = grafico_->Logaritmico(Eixo::Inferior);
  log_[1] = grafico_->Logaritmico(Eixo::Esquerdo);
  // setText raises no key or focus event, so the loaded limits do not pass through Verifica.
  edtXMin->setText(FormatFloat(formato, min_[0]));
  edtXMax->setText(FormatFloat(formato, max_[0]));
  edtYMin->setText(FormatFloat(formato, min_[1]));
  edtYMax->setText(FormatFloat(formato, max_[1]));
}

bool TwVSIM_DIMENSOES::eventFilter(QObject *o, QEvent *e)
{
  // On release the field already holds the typed character; on a press it would still hold the old
  // text. Losing focus covers changes made without the keyboard, such as a paste by mouse.
  if (e->type() == QEvent::KeyRelease || e->type() == QEvent::FocusOut)
    Verifica(static_cast<QLineEdit *>(o));
  return DialogoBase::eventFilter(o, e);
}

// Adds marks without clearing earlier ones. "Ok" stays disabled until Verifica accepts a field or
// FormActivate reloads them.
void TwVSIM_DIMENSOES::Falha(const QString &mensagem, std::initializer_list<QLineEdit *> campos)
{
  for (QLineEdit *c : campos)
    Cor(c, Qt::red);
  lblErro->setText(mensagem);
  lblErro->show();
  ButtonOk->setEnabled(false);
}

// The field's own tests come first, so its error is reported before one in its partner.
bool TwVSIM_DIMENSOES::Verifica(QLineEdit *campo)
{
  const bool minimo = campo == edtXMin || campo == edtYMin;
  const int k = campo == edtXMin || campo == edtXMax ? 0 : 1;
  QLineEdit *parceiro = k == 0 ? (minimo ? edtXMax : edtXMin) : (minimo ? edtYMax : edtYMin);
  if (!EhNumero(campo->text())) {
    Falha(QStringLiteral("Numero Invalido!"), {campo});
    return false;
  }
  const double v = TextoParaReal(campo->text());
  if (log_[k] && v <= 0) {
    Falha(QStringLiteral("Para escala logaritmica o valor deve ser positivo!"), {campo});
    return false;
  }
  if (temporal_[k] && v <= 0) {
    Falha(QStringLiteral("Escala temporal deve ser > 0."), {campo});
    return false;
  }
  if (!EhNumero(parceiro->text())) {
    Falha(QStringLiteral("Numero Invalido!"), {parceiro});
    return false;
  }
  if (std::abs(v - TextoParaReal(parceiro->text())) <= tolerancia) {
    Falha(QStringLiteral("Valor minimo = igual aproximadamente igual ao maximo!"), {campo, parceiro});
    return false;
  }
  if (minimo) {
    // The comparison is with the last accepted maximum, not with the partner's text. To move 0..10
    // to 20..30, a minimum of 20 fails against 10; a maximum of 30 then passes against the
    // accepted minimum and becomes max_, and the repeated check in ButtonOkClick accepts 20.
    if (v > max_[k]) {
      Falha(QStringLiteral("Valor minimo > maximo!"), {campo, parceiro});
      return false;
    }
    min_[k] = v;
  } else {
    if (v < min_[k]) {
      Falha(QStringLiteral("Valor maximo < minimo!"), {campo, parceiro});
      return false;
    }
    max_[k] = v;
  }
  // One accepted field clears the marks of all four, even one that failed earlier, which is why
  // ButtonOkClick has to check every field again.
  for (QLineEdit *e : {edtXMin, edtXMax, edtYMin, edtYMax})
    Cor(e, palette().color(QPalette::WindowText));
  lblErro->clear();
  lblErro->hide();
  ButtonOk->setEnabled(true);
  return true;
}

void TwVSIM_DIMENSOES::ButtonOkClick()
{
  // Every field again, then each axis's pair: the caller gets four numbers, minimum below maximum.
  for (QLineEdit *e : {edtXMin, edtXMax, edtYMin, edtYMax})
    if (!Verifica(e))
      return;
  const double v[4] = {TextoParaReal(edtXMin->text()), TextoParaReal(edtXMax->text()), TextoParaReal(edtYMin->text()),
                       TextoParaReal(edtYMax->text())};
  for (int k = 0; k < 2; ++k)
    if (!(v[2 * k] < v[2 * k + 1])) {
      QLineEdit *a = k ? edtYMin : edtXMin, *b = k ? edtYMax : edtXMax;
      Falha(QStringLiteral("Valor minimo > maximo!"), {a, b});
      return;
    }
  min_[0] = v[0], max_[0] = v[1], min_[1] = v[2], max_[1] = v[3];
  // Without aplica_ the chart stays as it was and the caller takes the limits from the getters.
  if (aplica_) {
    grafico_->DefineLimites(Eixo::Esquerdo, min_[1], max_[1]);
    grafico_->DefineLimites(Eixo::Inferior, min_[0], max_[0]);
    grafico_->Repinta();
  }
  done(Resultado::Ok);
}

void TwVSIM_DIMENSOES::ButtonCancelarClick() { done(Resultado::Cancela); }
