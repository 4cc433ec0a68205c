/*
 * Connects a voltage or frequency meter to a node and, for a voltage meter, sets its quantity and
 * angle flag. The base dialog supplies the name and record fields; this code adds the connection
 * combos, loads them once at construction and writes all parts back on OK.
 */
#include "Nucleo/Manutencao/Uvolt.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Item i of the quantity list: type i mod 14 + 1, angle flag i div 14.
constexpr int TiposTensao = 14;

// The order is the encoding: the position plus 1 is the type stored in the meter, so inserting or
// moving an entry changes what existing meters show.
const QStringList GrandezasTensao = {
    QStringLiteral("Sequência +"),   QStringLiteral("Sequência -"), QStringLiteral("Sequência 0"),
    QStringLiteral("Fase \"A\""),    QStringLiteral("Fase \"B\""),  QStringLiteral("Fase \"C\""),
    QStringLiteral("Neutro (3xV0)"), QStringLiteral("Neutro Invertido (-3xV0)"),
    QStringLiteral("Linha \"AB\""),  QStringLiteral("Linha \"BC\""), QStringLiteral("Linha \"CA\""),
    QStringLiteral("Linha \"BA\""),  QStringLiteral("Linha \"CB\""), QStringLiteral("Linha \"AC\"")};

} // namespace

TwVOLT::TwVOLT(QWidget *dono, int novo, MEDIDOR *medidor) : TwMEDIDOR(dono, novo, medidor)
{
  setObjectName("wVOLT");
  lblNo = Cria<QLabel>(GroupConexao, "lblNo", QStringLiteral("Pto. Inst ......:"));
  ComboNo = Cria<QComboBox>(GroupConexao, "ComboNo");
  lblTerminal = Cria<QLabel>(GroupConexao, "lblTerminal", QStringLiteral("Terminal.......:"));
  ComboTerminal = Cria<QComboBox>(GroupConexao, "ComboTerminal");
  ComboTerminal->addItems({"01", "02"});
  // Shown for information only: it stays disabled, and OK does not read it.
  ComboTerminal->setEnabled(false);
  ComboComp = Cria<QComboBox>(GroupConexao, "ComboComp");
  ComboComp->addItems(ItensComponente(GrandezasTensao));
  ComboComp->setMaxVisibleItems(26);
  AdicionaConexao(lblNo, ComboNo);
  AdicionaConexao(lblTerminal, ComboTerminal);
  DefineComponente(ComboComp);
  ComboComp->setVisible(QByteArray(medidor->type()) == "VOLT");

  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwVOLT::BitBtnDeviceOKClick);
  FixaTamanho();
  MostraDados();
}

void TwVOLT::MostraDados()
{
  MostraIdentificacao();
  SUBEST *s = Subestacao();
  PreencheComboPontos(ComboNo, s ? s->grafo() : nullptr, true);
  // An input that is not an INPNO gives null here, and the combo is then asked to select no node.
  auto *e = dynamic_cast<INPNO *>(Entrada());
  SelecionaObjetoCombo(ComboNo, e ? e->no() : nullptr);
  BitBtnDeviceOK->setEnabled(ComboNo->count() > 0);
  // Inverse of the split made on OK. Type 3 with angle flag 1 gives item 3 + 14 - 1 = 16; on OK,
  // 16 % 14 + 1 is 3 and 16 / 14 is 1.
  if (auto *v = dynamic_cast<VOLT *>(medidor_))
    ComboComp->setCurrentIndex(v->tipo() + TiposTensao * v->angulo() - 1);
  MostraRegistro();
}

void TwVOLT::BitBtnDeviceOKClick()
{
  if (ExisteErro())
    return;
  GravaIdentificacao();
  auto *no = ObjetoCombo<NO>(ComboNo, ComboNo->currentIndex());
  auto *e = dynamic_cast<INPNO *>(Entrada());
  // The meter is linked again only when the chosen node differs from the present one, so OK with
  // no change leaves the connection alone.
  if (no && e && e->no() != no)
    if (SUBEST *s = Subestacao())
      s->ligamedidorno(medidor_, no);
  if (auto *v = dynamic_cast<VOLT *>(medidor_)) {
    const int i = ComboComp->currentIndex();
    v->settipo(i % TiposTensao + 1);
    v->setangulo(i / TiposTensao);
  }
  GravaRegistro();
  done(Resultado::Ok);
}
