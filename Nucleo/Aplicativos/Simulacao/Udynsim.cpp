/*
 * Lets the user pick a solution method and turns the choice into run parameters, a thread class
 * and link options. The field metodo ties these together: ComboMetodoChange sets it and proposes
 * matching step, tolerance and iteration values, CriaThread picks the thread from it, and
 * ConfiguraMetodo hands it to the link. FormShow puts it back to the first method whenever the
 * window is shown.
 */
#include "Nucleo/Aplicativos/Simulacao/Udynsim.h"

#include "Nucleo/Aplicativos/Simulacao/Uapp_dynsim.h"
#include "Nucleo/Graficos/Uvsim_torcao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Uicons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString TituloAlternado = QStringLiteral("Simulação Dinâmica Completa (Método Alternado)");
const QString TituloSimultaneo = QStringLiteral("Simulação Dinâmica Completa (Método Simultâneo)");
} // namespace

TwDYNSIM::TwDYNSIM(QWidget *dono) : TwSIMULACAO(dono)
{
  setObjectName("wDYNSIM");
  setWindowTitle(TituloAlternado);
  LabelTitulo->setText(TituloAlternado);
  nomeAplicativo = QStringLiteral("Completa");
  duracaoPadrao = 10.0;

  lblMetodo = Cria<QLabel>(PanelProprias, "lblMetodo", QStringLiteral("Método:"));
  ComboMetodo = Cria<QComboBox>(PanelProprias, "ComboMetodo");
  // The position in this list defines metodo as index + 1, so reordering the entries would select
  // other methods.
  ComboMetodo->addItems({QStringLiteral("Alternado I"), QStringLiteral("Alternado II"),
                         QStringLiteral("Simultâneo")});
  chkStab = Cria<QCheckBox>(PanelProprias, "chkStab", QStringLiteral("  Detectar Ilhas Instáveis"));
  auto *linha = new QHBoxLayout;
  linha->addWidget(lblMetodo);
  linha->addWidget(ComboMetodo, 1);
  auto *proprias = new QVBoxLayout(PanelProprias);
  proprias->setContentsMargins(0, 6, 0, 0);
  proprias->addLayout(linha);
  proprias->addWidget(chkStab);

  btnTorcao = Cria<QPushButton>(PanelOpcoes, "btnTorcao", Icone("acao/torcao"),
                                QStringLiteral("Torção nos Geradores..."));
  btnTorcao->setToolTip(QStringLiteral("Torção nos Geradores"));
  brnAjuda = Cria<QPushButton>(PanelOpcoes, "brnAjuda", Icone("acao/ajuda"), QStringLiteral("&Ajuda"));
  for (QPushButton *b : {btnTorcao, brnAjuda})
    b->setAutoDefault(false);
  // The layout is taken to be a QHBoxLayout without a check. Both buttons land right after its
  // first item, the torsion button before the help button.
  auto *baixo = static_cast<QHBoxLayout *>(PanelOpcoes->layout());
  baixo->insertWidget(1, btnTorcao);
  baixo->insertWidget(2, brnAjuda);

  // Connected after the entries are added, because filling an empty combo box already changes its
  // index and would run the handler during construction.
  connect(ComboMetodo, &QComboBox::currentIndexChanged, this, &TwDYNSIM::ComboMetodoChange);
  connect(btnTorcao, &QPushButton::clicked, this, &TwDYNSIM::btnTorcaoClick);
  connect(brnAjuda, &QPushButton::clicked, this, [] { Ajuda(48); });

  setMinimumHeight(600);
  resize(width(), 600);
}

void TwDYNSIM::FormShow()
{
  TwSIMULACAO::FormShow();
  // Without the blocker, going back to index 0 would run ComboMetodoChange, which overwrites step,
  // tolerance and iteration limit. With the signal held back, metodo has to be set by hand.
  QSignalBlocker bloqueio(ComboMetodo);
  ComboMetodo->setCurrentIndex(0);
  metodo = 1;
}

void TwDYNSIM::ComboMetodoChange()
{
  metodo = ComboMetodo->currentIndex() + 1;
  const bool simultaneo = metodo == 3;
  setWindowTitle(simultaneo ? TituloSimultaneo : TituloAlternado);
  LabelTitulo->setText(windowTitle());
  passoTempo = simultaneo ? 0.01 : passoPadrao;
  tolerancia = simultaneo ? 0.0001 : toleranciaPadrao;
  maxIteracoes = maxIteracoesPadrao;
  edtDT->setText(TextoGeral(passoTempo));
  edtTOLER->setText(TextoGeral(tolerancia));
  edtITERS->setText(QString::number(maxIteracoes));
}

void TwDYNSIM::HabilitaControles(bool rodando)
{
  TwSIMULACAO::HabilitaControles(rodando);
  for (QWidget *w : std::initializer_list<QWidget *>{chkStab, ComboMetodo, btnTorcao})
    w->setEnabled(!rodando);
}

// Both alternating methods run on the same thread class; what tells them apart is the number that
// ConfiguraMetodo passes.
TSimulacaoThread *TwDYNSIM::CriaThread(simulacao::Link *link)
{
  if (metodo == 1 || metodo == 2)
    return TSimulacaoThread::Cria<TDynAThread>(link);
  return TSimulacaoThread::Cria<TDynSThread>(link);
}

// Must agree with the class chosen in CriaThread. Both read metodo, and the combo box is disabled
// during a run.
void TwDYNSIM::ConfiguraMetodo(simulacao::Link &link)
{
  link.DefineMetodoDinamico(metodo, chkStab->isChecked());
}

void TwDYNSIM::btnTorcaoClick()
{
  MostraGraficoTorcao(this);
}

void MostraGraficoTorcao(QWidget *dono)
{
  TwVSIM_TORCAO::Executa(dono);
}
