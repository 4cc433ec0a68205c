/*
 * Points a signal meter at one output of another device's control model, through two linked combo
 * boxes. ModeloDeSinais finds the model, PrimeiroSinal decides whether its device is offered, and
 * SinaisDoModelo lists what can be picked. The constructor ends with MostraDados, which selects
 * the device and signal the meter reads now; a change of device rebuilds the signal list. When
 * either cannot be found again, inconsistente_ is set and nothing here clears it, so OK stays
 * disabled.
 */
#include "Nucleo/Manutencao/Uexport.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cstring>

ModeloDeSinais::ModeloDeSinais(DEVICE *device)
{
  const char *grupo = device->group();
  if (std::strcmp(grupo, "RELE") == 0) {
    modelo = device->model();
  } else if (std::strcmp(grupo, "SHUNT") == 0 || std::strcmp(grupo, "SERIE") == 0) {
    // An index of 0 or below counts as no dynamic definition and leaves modelo null. A model built
    // from the definition belongs to proprio_ and dies with this object, so callers take the names
    // they need while it is alive.
    const int i = IndiceAtributoAplicacao(device, GrupoDinamico);
    if (i > 0) {
      proprio_.reset(device->data()->xml(i)->model());
      modelo = proprio_.get();
    }
  }
}

// Defined here, where MODEL is a complete type: the header only forward-declares it, and
// unique_ptr cannot delete an incomplete type.
ModeloDeSinais::~ModeloDeSinais() = default;

namespace {

QString PrimeiraSaida(GRP *g)
{
  for (int i = 1; i <= g->maxblc(); ++i)
    if (BLC *b = g->blc(i); b->nout() > 0)
      return Aparado(DoMotor(b->out(1)->name()));
  return {};
}

void SaidasDoGrupo(GRP *g, QStringList &sinais)
{
  for (int i = 1; i <= g->maxblc(); ++i) {
    BLC *b = g->blc(i);
    for (int k = 1; k <= b->nout(); ++k)
      sinais << Aparado(DoMotor(b->out(k)->name()));
  }
}

} // namespace

QString PrimeiroSinal(GRP *grupo, bool subgrupos)
{
  if (!grupo)
    return {};
  QString s = PrimeiraSaida(grupo);
  for (int i = 1; subgrupos && s.isEmpty() && i <= grupo->maxgrp(); ++i)
    s = PrimeiraSaida(grupo->grp(i));
  return s;
}

QStringList SinaisDoModelo(GRP *grupo)
{
  QStringList sinais;
  if (!grupo)
    return sinais;
  SaidasDoGrupo(grupo, sinais);
  for (int i = 1; i <= grupo->maxgrp(); ++i)
    SaidasDoGrupo(grupo->grp(i), sinais);
  return sinais;
}

TwEXPORT::TwEXPORT(QWidget *dono, int novo, MEDIDOR *medidor) : TwMEDIDOR(dono, novo, medidor)
{
  setObjectName("wEXPORT");
  lblDevice = Cria<QLabel>(GroupConexao, "lblDevice", QStringLiteral("Dispositivo ....:"));
  ComboDevice = ComboNomes("ComboDevice");
  lblSinal = Cria<QLabel>(GroupConexao, "lblSinal", QStringLiteral("Sinal ...........:"));
  ComboSinal = ComboNomes("ComboSinal");
  ComboSinal->setMaxVisibleItems(15);
  AdicionaConexao(lblDevice, ComboDevice);
  AdicionaConexao(lblSinal, ComboSinal);
  Chart->chart()->setBackgroundBrush(palette().color(QPalette::Window));

  connect(ComboDevice, &QComboBox::currentIndexChanged, this, [this] { ComboDeviceChange(); });
  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwEXPORT::BitBtnDeviceOKClick);
  FixaTamanho();
  MostraDados();
}

void TwEXPORT::PreencheComboDispositivos(QComboBox *combo, SUBEST *subest)
{
  ::PreencheComboDispositivos(combo, subest, false, true, false);
  // Runs backwards because removeItem shifts the later items down: once item 2 goes, the old item
  // 3 becomes item 2, and it has already been checked.
  for (int i = combo->count() - 1; i >= 0; --i) {
    ModeloDeSinais m(ObjetoCombo<DEVICE>(combo, i));
    if (PrimeiroSinal(m.modelo, true).isEmpty())
      combo->removeItem(i);
  }
  for (int i = 1; i <= subest->maxrele(); ++i) {
    RELE *r = subest->rele(i);
    if (!PrimeiroSinal(r->model(), true).isEmpty())
      AdicionaItemCombo(combo, Aparado(DoMotor(r->name())), static_cast<DEVICE *>(r));
  }
}

void TwEXPORT::MostraDados()
{
  MostraIdentificacao();
  auto *e = dynamic_cast<iMODEL *>(Entrada());
  DEVICE *lido = e ? e->device() : nullptr;
  SUBEST *s = Subestacao();
  {
    const QSignalBlocker bloqueio(ComboDevice);
    ComboDevice->clear();
    if (s)
      PreencheComboDispositivos(ComboDevice, s);
    // Filling an empty combo selects its first item by itself; without this reset, a meter whose
    // device is gone would seem to read the first one listed.
    ComboDevice->setCurrentIndex(-1);
    for (int i = 0; lido && i < ComboDevice->count(); ++i)
      if (ObjetoCombo<DEVICE>(ComboDevice, i) == lido)
        ComboDevice->setCurrentIndex(i);
  }
  if (ComboDevice->currentIndex() < 0) {
    inconsistente_ = true;
    HabilitaOK();
    MsgErroId(1032);
    return;
  }
  // The combo's signals were blocked during the filling, so this call builds the signal list. e is
  // not null here: a device gets selected only by matching lido, which comes from e.
  ComboDeviceChange();
  const int sinal = ComboSinal->findText(Aparado(DoMotor(e->var()->name())));
  // ComboDeviceChange has already selected the first signal, so the flag, not an empty selection,
  // is what keeps OK disabled here.
  if (sinal < 0) {
    inconsistente_ = true;
    HabilitaOK();
    MsgErroId(1033);
    return;
  }
  ComboSinal->setCurrentIndex(sinal);
  MostraRegistro();
}

void TwEXPORT::ComboDeviceChange()
{
  ComboSinal->clear();
  const int i = ComboDevice->currentIndex();
  if (i >= 0) {
    ModeloDeSinais m(ObjetoCombo<DEVICE>(ComboDevice, i));
    QStringList sinais = SinaisDoModelo(m.modelo);
    sinais.sort(Qt::CaseInsensitive);
    ComboSinal->addItems(sinais);
  }
  if (ComboSinal->count() > 0)
    ComboSinal->setCurrentIndex(0);
  HabilitaOK();
}

void TwEXPORT::HabilitaOK()
{
  BitBtnDeviceOK->setEnabled(!inconsistente_ && ComboDevice->currentIndex() >= 0 && ComboSinal->currentIndex() >= 0);
}

void TwEXPORT::BitBtnDeviceOKClick()
{
  if (ExisteErro())
    return;
  GravaIdentificacao();
  DEVICE *d = ObjetoCombo<DEVICE>(ComboDevice, ComboDevice->currentIndex());
  if (SUBEST *s = Subestacao(); s && d)
    s->ligamedidordevice(medidor_, d, 0);
  // static_cast checks nothing: the dialog must have been opened with an EXPORT meter.
  static_cast<EXPORT *>(medidor_)->setvariavel(ParaMotor(Aparado(ComboSinal->currentText())).c_str());
  GravaRegistro();
  done(Resultado::Ok);
}
