/*
 * Runs the device and terminal choice of a meter dialog and attaches the meter to what was chosen.
 * The constructor builds the boxes, connects their signals and calls MostraDados, which selects
 * what the meter already reads. A change of device settles the terminal, and a change of terminal
 * shows the point found there. OK goes through ExisteErro, then writes the identification, the
 * quantity and the link, calls GravaRegistro and closes.
 */
#include "Nucleo/Manutencao/Uampr.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>

namespace {

// Item i of the quantity list: type i mod 8 + 1, angle flag i div 8.
constexpr int TiposCorrente = 8;

// The order carries meaning: a position plus one is the type stored in the meter, so "Neutro
// (3xI0)" at position 6 is type 7. An entry put in between would shift the types after it.
const QStringList GrandezasCorrente = {
    QStringLiteral("Sequência +"),   QStringLiteral("Sequência -"), QStringLiteral("Sequência 0"),
    QStringLiteral("Fase \"A\""),    QStringLiteral("Fase \"B\""),  QStringLiteral("Fase \"C\""),
    QStringLiteral("Neutro (3xI0)"), QStringLiteral("Neutro Invertido (-3xI0)")};

bool Grupo(DEVICE *d, const char *grupo)
{
  return std::strcmp(d->group(), grupo) == 0;
}

// Lines share the group "SERIE" with other two-terminal devices, so callers test Linha before they
// test the group.
bool Linha(DEVICE *d)
{
  return Grupo(d, "SERIE") && std::strcmp(d->type(), "LT") == 0;
}

} // namespace

TwAMPR::TwAMPR(QWidget *dono, int novo, MEDIDOR *medidor) : TwMEDIDOR(dono, novo, medidor)
{
  setObjectName("wAMPR");
  lblDevice = Cria<QLabel>(GroupConexao, "lblDevice", QStringLiteral("Dispositivo ....:"));
  ComboDevice = ComboNomes("ComboDevice");
  lblTerminal = Cria<QLabel>(GroupConexao, "lblTerminal", QStringLiteral("Terminal.......:"));
  ComboTerminal = Cria<QComboBox>(GroupConexao, "ComboTerminal");
  ComboTerminal->addItems({"01", "02"});
  EditPto = Cria<QLineEdit>(GroupConexao, "EditPto");
  EditPto->setEnabled(false);
  EditPto->setMaximumWidth(60);
  auto *terminal = new QHBoxLayout;
  terminal->addWidget(ComboTerminal);
  terminal->addWidget(EditPto);
  auto *campoTerminal = new QWidget(GroupConexao);
  terminal->setContentsMargins(0, 0, 0, 0);
  campoTerminal->setLayout(terminal);
  ComboComp = Cria<QComboBox>(GroupConexao, "ComboComp");
  ComboComp->addItems(ItensComponente(GrandezasCorrente));
  ComboComp->setMaxVisibleItems(14);
  AdicionaConexao(lblDevice, ComboDevice);
  AdicionaConexao(lblTerminal, campoTerminal);
  DefineComponente(ComboComp);
  const bool corrente = dynamic_cast<AMPR *>(medidor) != nullptr;
  ComboComp->setVisible(corrente);
  lblComp->setVisible(corrente);

  connect(ComboDevice, &QComboBox::currentIndexChanged, this, [this] { ComboDeviceChange(); });
  connect(ComboTerminal, &QComboBox::currentIndexChanged, this, [this] { ComboTerminalChange(); });
  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwAMPR::BitBtnDeviceOKClick);
  FixaTamanho();
  MostraDados();
}

DEVICE *TwAMPR::Dispositivo() const
{
  return ComboDevice->currentIndex() < 0 ? nullptr : ObjetoCombo<DEVICE>(ComboDevice, ComboDevice->currentIndex());
}

void TwAMPR::MostraDados()
{
  MostraIdentificacao();
  auto *e = dynamic_cast<INPDEVC *>(Entrada());
  DEVICE *lido = e ? e->device() : nullptr;
  {
    // Clearing and refilling would fire the change handler on a half-filled list; it is held back
    // here and ComboDeviceChange is called once afterwards.
    const QSignalBlocker bloqueio(ComboDevice);
    SUBEST *s = Subestacao();
    ComboDevice->clear();
    // A switch-status meter reads a switching device.
    if (s && dynamic_cast<STAT *>(medidor_))
      PreencheComboLogicos(ComboDevice, s->grafo(), true);
    else if (s)
      PreencheComboDispositivos(ComboDevice, s, true, true, false);
    SelecionaObjetoCombo(ComboDevice, lido);
  }
  BitBtnDeviceOK->setEnabled(ComboDevice->count() > 0);
  ComboDeviceChange();
  // Inverse of the split made on OK: type 3 with angle flag 1 gives item 3 + 8 - 1 = 10, and 10
  // mod 8 + 1 = 3, 10 div 8 = 1 lead back.
  if (auto *a = dynamic_cast<AMPR *>(medidor_))
    ComboComp->setCurrentIndex(a->tipo() + TiposCorrente * a->angulo() - 1);
  // The stored terminal is restored only if its device is the one selected; otherwise the number
  // would belong to another device. This comes after ComboDeviceChange, which sets the terminal
  // itself for a line or a shunt device.
  if (lido && lido == Dispositivo() && e->terminal() >= 1 && e->terminal() <= 2) {
    const QSignalBlocker bloqueio(ComboTerminal);
    ComboTerminal->setCurrentIndex(e->terminal() - 1);
  }
  ComboTerminalChange();
  MostraRegistro();
}

void TwAMPR::ComboDeviceChange()
{
  DEVICE *d = Dispositivo();
  ComboTerminal->setEnabled(false);
  if (!d)
    return;
  int t = 0;
  if (Linha(d)) {
    auto *lt = static_cast<LT *>(d);
    // With both ends in this substation end 2 wins; ComboTerminalChange lets no02 replace no01 in
    // the same case, so the terminal and the point shown agree.
    t = lt->subest02() == Subestacao() ? 2 : lt->subest01() == Subestacao() ? 1 : 0;
  } else if (Grupo(d, "SERIE")) {
    ComboTerminal->setEnabled(true);
    t = ComboTerminal->currentIndex() + 1;
  } else if (Grupo(d, "LOGICO")) {
    t = ComboTerminal->currentIndex() + 1;
  }
  // Blocked so that the point is refreshed once, by the direct call, even when the index stays the
  // same.
  const QSignalBlocker bloqueio(ComboTerminal);
  ComboTerminal->setCurrentIndex(t > 0 ? t - 1 : 0);
  ComboTerminalChange();
}

void TwAMPR::ComboTerminalChange()
{
  DEVICE *d = Dispositivo();
  if (!d)
    return;
  NO *no = nullptr;
  if (Linha(d)) {
    auto *lt = static_cast<LT *>(d);
    if (lt->subest01() == Subestacao())
      no = lt->no01();
    if (lt->subest02() == Subestacao())
      no = lt->no02();
  } else if (auto *r = dynamic_cast<RAMO *>(d)) {
    no = ComboTerminal->currentIndex() == 1 ? r->no02() : r->no01();
  } else if (auto *g = dynamic_cast<GRND *>(d)) {
    no = g->no();
  }
  EditPto->setText(no ? QString::number(static_cast<unsigned>(no->id())) : QString());
}

void TwAMPR::BitBtnDeviceOKClick()
{
  if (ExisteErro())
    return;
  GravaIdentificacao();
  DEVICE *d = Dispositivo();
  // A shunt device is linked with terminal 0, the other groups with 1 or 2, the combo's index plus
  // one.
  const int t = d && Grupo(d, "SHUNT") ? 0 : ComboTerminal->currentIndex() + 1;
  if (auto *a = dynamic_cast<AMPR *>(medidor_)) {
    const int i = ComboComp->currentIndex();
    a->settipo(i % TiposCorrente + 1);
    a->setangulo(i / TiposCorrente);
  }
  if (SUBEST *s = Subestacao(); s && d)
    s->ligamedidordevice(medidor_, d, t);
  GravaRegistro();
  done(Resultado::Ok);
}
