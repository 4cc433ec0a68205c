/*
 * Builds the breaker fields on the TwEVENTO window and keeps the chosen switch in devc_, apart
 * from the event. The constructor fills the fields through MostraEvento; a picked switch arrives
 * through MostraDispositivo, which replaces devc_ and refreshes terminals and phases. btnOkClick
 * then writes the device and the three flags, once AceitaOk has agreed.
 */
#include "Nucleo/Eventos/Umanobra.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/events.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int LarguraId = 35, LarguraNome = 130, LarguraFase = 60, AlturaFase = 17;

} // namespace

// The phase flags are held as references for the dialog's whole life, so the event they belong to
// must outlive it.
TwMANOBRA::TwMANOBRA(QWidget *dono, DISTDEVC *evento, bool &fasea, bool &faseb, bool &fasec,
                     const char *prefixo, int ajuda)
    : TwEVENTO(dono), evento_(evento), fasea_(fasea), faseb_(faseb), fasec_(fasec),
      devc_(evento->devc)
{
  FiltroArvore = QStringLiteral("DISJUNTOR");
  LabelDisp->setText(QStringLiteral("Disjuntor:"));
  const QString p = QString::fromUtf8(prefixo);
  auto edit = [&](const QString &nome, int largura) {
    auto *e = Cria<QLineEdit>(PaintBox, nome.toUtf8().constData());
    e->setFixedWidth(largura);
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
  };
  LabelPto1 = Cria<QLabel>(PaintBox, "LabelPto1", QStringLiteral("Ponto 01:"));
  LabelPto2 = Cria<QLabel>(PaintBox, "LabelPto2", QStringLiteral("Ponto 02:"));
  Pto1Id = edit(p + "1Id", LarguraId);
  Pto1Name = edit(p + "1Name", LarguraNome);
  Pto2Id = edit(p + "2Id", LarguraId);
  Pto2Name = edit(p + "2Name", LarguraNome);
  auto ponto = [&](int linha, QLabel *rotulo, QLineEdit *id, QLineEdit *nome) {
    auto *l = new QHBoxLayout;
    l->addWidget(id);
    l->addWidget(nome);
    l->addStretch(1);
    grdCampos->addWidget(rotulo, linha, 0);
    grdCampos->addLayout(l, linha, 1);
  };
  ponto(3, LabelPto1, Pto1Id, Pto1Name);
  ponto(4, LabelPto2, Pto2Id, Pto2Name);

  auto fase = [&](const char *nome, const char *letra) {
    auto *c = Cria<QCheckBox>(PaintBox, nome, QStringLiteral("Fase \"%1\"").arg(letra));
    c->setMinimumSize(LarguraFase, AlturaFase);
    // Connected before the constructor calls MostraEvento, so ticking a box there already reaches
    // AtualizaOk.
    connect(c, &QCheckBox::toggled, this, [this] { AtualizaOk(); });
    return c;
  };
  chkA = fase("chkA", "A");
  chkB = fase("chkB", "B");
  chkC = fase("chkC", "C");
  auto *fases = new QHBoxLayout;
  for (QCheckBox *c : {chkA, chkB, chkC})
    fases->addWidget(c, 1);
  grdCampos->addLayout(fases, 5, 0, 1, 2);
  btnAjuda = CriaAjuda(ajuda);
  TamanhoFixo(285, 240);

  connect(btnOk, &QPushButton::clicked, this, &TwMANOBRA::btnOkClick);
  MostraEvento();
}

void TwMANOBRA::MostraPontos(DEVICE *d)
{
  // A null device, or one that is not a RAMO, makes the cast null; both ends then count as
  // unconnected.
  auto *r = dynamic_cast<RAMO *>(d);
  NO *n1 = r ? r->no01() : nullptr, *n2 = r ? r->no02() : nullptr;
  Pto1Id->setText(n1 ? NumeroNo(n1) : QStringLiteral("-"));
  Pto1Name->setText(NomeNo(n1));
  Pto2Id->setText(n2 ? NumeroNo(n2) : QStringLiteral("-"));
  Pto2Name->setText(NomeNo(n2));
}

void TwMANOBRA::HabilitaFases(DEVICE *d)
{
  // Disabling a box keeps its tick, and btnOkClick reads the tick whether or not the box can be
  // changed.
  const bool tri = d && d->model3ph() == 3;
  for (QCheckBox *c : {chkA, chkB, chkC})
    c->setEnabled(tri);
}

void TwMANOBRA::MostraEvento()
{
  edtTempo->setText(FormatFloat("0.000", evento_->time()));
  edtDispositivo->setText(devc_ ? DoMotor(devc_->name()) : QString());
  edtSubs->setText(NomeSubestacao(evento_->subest()));
  MostraPontos(devc_);
  chkA->setChecked(fasea_);
  chkB->setChecked(faseb_);
  chkC->setChecked(fasec_);
  HabilitaFases(devc_);
}

void TwMANOBRA::MostraDispositivo(const ObjetoRede &objeto)
{
  DEVICE *d = objeto.device;
  // A selection without a device leaves the previous switch and all its fields in place.
  if (!d)
    return;
  edtDispositivo->setText(DoMotor(d->name()));
  devc_ = d;
  edtSubs->setText(NomeSubestacao(d->container()));
  MostraPontos(d);
  // On a switch that is not three-phase the boxes end up ticked and locked, so Ok writes true to
  // all three flags.
  for (QCheckBox *c : {chkA, chkB, chkC})
    c->setChecked(true);
  HabilitaFases(d);
}

bool TwMANOBRA::ExisteErro()
{
  // The phase test runs only after the base class's checks have passed.
  if (TwEVENTO::ExisteErro())
    return true;
  if (!chkA->isChecked() && !chkB->isChecked() && !chkC->isChecked()) {
    MostraErro(QStringLiteral("Selecione ao menos uma fase!"));
    return true;
  }
  return false;
}

void TwMANOBRA::btnOkClick()
{
  if (!AceitaOk(evento_))
    return;
  evento_->setdevc(devc_);
  fasea_ = chkA->isChecked();
  faseb_ = chkB->isChecked();
  fasec_ = chkC->isChecked();
  done(Resultado::Ok);
}
