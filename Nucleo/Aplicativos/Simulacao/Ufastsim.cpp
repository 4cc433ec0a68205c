/*
 * Adds the choice of a reference generator to the common simulation window and passes it to the
 * fast run. FormShow collects the generators and lists the eligible ones by name, cmbGerdRefChange
 * turns the chosen name back into a pointer, and ConfiguraMetodo gives mode and pointer to the
 * link.
 */
#include "Nucleo/Aplicativos/Simulacao/Ufastsim.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_fastsim.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Usee.h"
#include "see/models/models.h"
#include "see/nvdevc.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Accepts as reference only a generator whose model has a variable "w". The order of the tests
// matters: each pointer is checked before it is followed.
bool TemVelocidade(SHUNT *g)
{
  return g && g->model() && g->model()->var("w");
}

} // namespace

TwFASTSIM::TwFASTSIM(QWidget *dono) : TwSIMULACAO(dono)
{
  setObjectName("wFASTSIM");
  setWindowTitle(QStringLiteral("Simulação Dinâmica Rápida"));
  LabelTitulo->setText(windowTitle());
  nomeAplicativo = QStringLiteral("Rapida");
  duracaoPadrao = 60.0;
  passoPadrao = 1.0;
  toleranciaPadrao = 0.0001;

  lblGerdRef = Cria<QLabel>(PanelProprias, "lblGerdRef", QStringLiteral("Gerador de Referência:"));
  cmbGerdRef = Cria<QComboBox>(PanelProprias, "cmbGerdRef");
  auto *proprias = new QVBoxLayout(PanelProprias);
  proprias->setContentsMargins(0, 6, 0, 0);
  proprias->addWidget(lblGerdRef);
  proprias->addWidget(cmbGerdRef);

  btnAjuda = Cria<QPushButton>(PanelOpcoes, "btnAjuda", Icone("acao/ajuda"), QStringLiteral("&Ajuda"));
  btnAjuda->setAutoDefault(false);
  static_cast<QHBoxLayout *>(PanelOpcoes->layout())->insertWidget(1, btnAjuda);

  connect(cmbGerdRef, &QComboBox::currentIndexChanged, this, &TwFASTSIM::cmbGerdRefChange);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(67); });

  setMinimumHeight(600);
  resize(width(), 600);
}

void TwFASTSIM::FormShow()
{
  TwSIMULACAO::FormShow();
  // Kept for the life of the window's display, because the combo box holds only names and
  // cmbGerdRefChange searches this list for the pointer.
  geradoresReferencia = Geradores();
  // Clearing and refilling would otherwise fire cmbGerdRefChange on a half-filled list.
  QSignalBlocker bloqueio(cmbGerdRef);
  cmbGerdRef->clear();
  for (SHUNT *g : geradoresReferencia)
    if (TemVelocidade(g))
      cmbGerdRef->addItem(DoMotor(g->name()));
  modoReferencia = 1;
  if (cmbGerdRef->count() > 0)
    cmbGerdRef->setCurrentIndex(0);
}

// The pointer is cleared first, so a name without a match leaves it null. The search does not stop
// at a match: of two generators with the same name, the last one is taken. The name must pass
// through DoMotor here as it did when the list was filled.
void TwFASTSIM::cmbGerdRefChange()
{
  const QString texto = cmbGerdRef->currentText();
  geradorReferencia = nullptr;
  if (texto == QStringLiteral("Sem Referência")) {
    modoReferencia = 0;
    return;
  }
  modoReferencia = 1;
  for (SHUNT *g : geradoresReferencia)
    if (TemVelocidade(g) && DoMotor(g->name()) == texto)
      geradorReferencia = g;
}

void TwFASTSIM::HabilitaControles(bool rodando)
{
  TwSIMULACAO::HabilitaControles(rodando);
  cmbGerdRef->setEnabled(!rodando);
}

TSimulacaoThread *TwFASTSIM::CriaThread(simulacao::Link *link)
{
  return TSimulacaoThread::Cria<TFastThread>(link);
}

void TwFASTSIM::ConfiguraMetodo(simulacao::Link &link)
{
  link.DefineMetodoRapido(modoReferencia, geradorReferencia);
}
