/*
 * Lets the user pick a device, one of its parameters and a new value, holding the first two in
 * devc_ and parm_ until Ok. Picking a device clears parm_ and refills the combo from
 * ParametrosModificaveis; picking a parameter tries it on a temporary MDPR, which supplies the
 * present value and the model name. EditImportanteChange enables Ok when the needed texts are
 * filled in, and ExisteErro makes the stricter checks once it is pressed.
 */
#include "Nucleo/Eventos/Umdpr.h"

#include "Nucleo/Eventos/Ucvpr.h"
#include "Nucleo/Eventos/Utreedispositivos.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Servicos.h"
#include "apps/events.h"
#include "see/data/data.h"
#include "see/models/blcs.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {

const char *const HintParametro = "Selecione o Parâmetro...";
const char *const HintSemParametro = "Nenhum Parâmetro Dinâmico";

// Parameters are numbered from 1, and a null slot is skipped. `listados` picks the flag that
// admits one: lista when true, visivel when false.
void Adiciona(QStringList &nomes, GRP *g, bool listados)
{
  for (int k = 1; k <= g->maxparm(); ++k)
    if (PARM *p = g->parm(k); p && (listados ? p->lista : p->visivel))
      nomes << DoMotor(p->name());
}

// Fifteen significant digits hide binary rounding: 0.1 shows as "0.1", where seventeen would give
// "0.10000000000000001".
QString Geral(double v)
{
  return QString::number(v, 'g', 15);
}

} // namespace

QStringList ParametrosModificaveis(DEVICE *device)
{
  QStringList nomes;
  if (!device)
    return nomes;
  if (std::strcmp(device->type(), "DISJNT") != 0) {
    // The built model is freed at the end of this block; the list keeps only texts, so nothing
    // refers to it afterwards.
    if (std::unique_ptr<MODEL> m = ModeloDinamico(device)) {
      Adiciona(nomes, m.get(), true);
      for (int i = 1; i <= m->maxgrp(); ++i)
        if (GRP *g = m->grp(i))
          Adiciona(nomes, g, false);
    }
  }
  // The two sources are never merged: one dynamic name is enough to leave the installed model out.
  if (!nomes.isEmpty())
    return nomes;
  MODEL *m = device->model();
  if (!m)
    return nomes;
  const char *grupo = device->group();
  GRP *g = nullptr;
  if (!std::strcmp(grupo, "SHUNT") || !std::strcmp(grupo, "SERIE") || !std::strcmp(grupo, "LT")) {
    g = m;
  } else if (!std::strcmp(grupo, "RELE")) {
    // A relay without a "Fnc" sub-group falls back to the visible parameters of the model's top
    // group.
    g = m;
    for (int i = 1; i <= m->maxgrp(); ++i)
      if (GRP *s = m->grp(i); s && std::strstr(s->name(), "Fnc")) {
        g = s;
        break;
      }
  }
  // A group name matched by no branch above leaves g null, and the list comes back empty.
  if (g)
    Adiciona(nomes, g, false);
  return nomes;
}

TwMDPR::TwMDPR(QWidget *dono, MDPR *evento)
    : DialogoBase(dono), evento_(evento), devc_(evento->devc),
      parm_(DoMotor(evento->parm))
{
  setObjectName("wMDPR");
  setWindowTitle(QStringLiteral("Modificar Parâmetro"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  FiltroArvore = QStringLiteral("DISPOSITIVO");

  auto edit = [this](const char *nome, int largura, bool leitura) {
    auto *e = Cria<QLineEdit>(this, nome);
    e->setFixedWidth(largura);
    if (leitura) {
      e->setReadOnly(true);
      e->setEnabled(false);
    }
    return e;
  };
  editTempo = edit("editTempo", 70, false);
  editSubs = edit("editSubs", 182, true);
  editDisp = edit("editDisp", 149, true);
  editDisp->setToolTip(QStringLiteral("Selecione o Dispositivo"));
  btAdicionarDisp = Cria<QPushButton>(this, "btAdicionarDisp", QStringLiteral("..."));
  btAdicionarDisp->setToolTip(QStringLiteral("Selecionar Dispositivo"));
  btAdicionarDisp->setFixedSize(27, 25);
  btAdicionarDisp->setAutoDefault(false);
  cbParm = Cria<QComboBox>(this, "cbParm");
  cbParm->setFixedWidth(180);
  editModel = edit("editModel", 182, true);
  editValorAtual = edit("editValorAtual", 92, true);
  editValor = edit("editValor", 92, false);
  editValor->setToolTip(QStringLiteral("Novo Valor"));

  auto linha = [this](QWidget *w, QWidget *depois) {
    auto *l = new QHBoxLayout;
    l->addWidget(w);
    if (depois)
      l->addWidget(depois);
    l->addStretch(1);
    return l;
  };
  auto *campos = new QFormLayout;
  campos->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto rotulo = [this](const char *nome, const char *texto) {
    return Cria<QLabel>(this, nome, QString::fromUtf8(texto));
  };
  campos->addRow(rotulo("lblTempo", "Tempo:"),
                 linha(editTempo, rotulo("lblTempoUnid", "seg.")));
  campos->addRow(rotulo("lblSubs", "Subestação:"), editSubs);
  campos->addRow(rotulo("lblDisp", "Dispositivo:"), linha(editDisp, btAdicionarDisp));
  campos->addRow(rotulo("lblParm", "Parâmetro:"), cbParm);
  campos->addRow(rotulo("lblModel", "Modelo:"), editModel);
  campos->addRow(rotulo("lblValorAtual", "Valor Atual:"), editValorAtual);
  campos->addRow(rotulo("lblValor", "Novo Valor:"), editValor);

  const BotoesDialogo botoes = CriaBotoes(this, 96, "btnOk", "btnCancelar");
  btnAjuda = botoes.ajuda, btnOk = botoes.ok, btnCancelar = botoes.cancelar;
  auto *tudo = Cria<QVBoxLayout>(this, "layMDPR");
  tudo->addLayout(campos);
  tudo->addStretch(1);
  tudo->addLayout(botoes.linha);
  resize(293, 294);

  connect(btAdicionarDisp, &QPushButton::clicked, this, &TwMDPR::btAdicionarDispClick);
  connect(cbParm, &QComboBox::currentIndexChanged, this, &TwMDPR::cbParmChange);
  connect(editTempo, &QLineEdit::textChanged, this, &TwMDPR::EditImportanteChange);
  connect(editValor, &QLineEdit::textChanged, this, &TwMDPR::EditImportanteChange);
  connect(btnOk, &QPushButton::clicked, this, &TwMDPR::btnOkClick);

  // The edits signal while being filled, but the combo is filled after them with its signals
  // blocked. Without the closing EditImportanteChange, Ok and the value field would keep the state
  // computed for an empty combo.
  MostraEvento();
  cbParm->setPlaceholderText(QString::fromUtf8(cbParm->count() ? HintParametro : HintSemParametro));
  EditImportanteChange();
}

void TwMDPR::MostraEvento()
{
  editTempo->setText(Geral(evento_->time()));
  editValorAtual->setText(Geral(evento_->valorant));
  editValor->setText(Geral(evento_->valornovo));
  editDisp->setText(devc_ ? DoMotor(devc_->name()) : QString());
  MODEL *m = evento_->model();
  editModel->setText(m ? DoMotor(m->name()) : QString());
  editSubs->setText(devc_ && devc_->container() ? DoMotor(devc_->container()->name()) : QString());
  ListaParametros();
  // Selecting the event's own parameter must not run cbParmChange, which would overwrite the
  // previous value and model shown from the event with freshly read ones.
  const QSignalBlocker b(cbParm);
  SelecionaItemCombo(cbParm, parm_);
}

void TwMDPR::ListaParametros()
{
  // Blocked because clearing and filling would otherwise run cbParmChange and change parm_, which
  // MostraEvento still needs for its selection.
  const QSignalBlocker b(cbParm);
  cbParm->clear();
  cbParm->addItems(ParametrosModificaveis(devc_));
  // Index -1 means no choice: currentText is empty, so Ok stays disabled until a parameter is
  // picked.
  cbParm->setCurrentIndex(-1);
  cbParm->setPlaceholderText(QString::fromUtf8(cbParm->count() ? HintParametro : HintSemParametro));
}

void TwMDPR::btAdicionarDispClick()
{
  TwTREEDISPOSITIVOS dlg(this, FiltroArvore);
  if (dlg.exec() != Resultado::Ok)
    return;
  DEVICE *d = dlg.Selecionado().device;
  if (!d)
    return;
  editDisp->setText(DoMotor(d->name()));
  devc_ = d;
  // The old name belonged to the old device. As the refill below sends no signal, the value and
  // model fields are also emptied by hand rather than by cbParmChange.
  parm_.clear();
  editSubs->setText(d->container() ? DoMotor(d->container()->name()) : QString());
  ListaParametros();
  editValorAtual->clear();
  editModel->clear();
  EditImportanteChange();
}

void TwMDPR::cbParmChange()
{
  parm_ = cbParm->currentText();
  // The value before the event and the model, as the event would read them.
  MDPR prova(devc_, 0.0);
  // The device is given first, in the constructor, and the name second, converted back from the
  // text shown; only then are the model and valorant read. The event being edited is untouched.
  prova.setparm(ParaMotor(parm_).c_str());
  MODEL *m = prova.model();
  editValorAtual->setText(m ? Geral(prova.valorant) : QString());
  editModel->setText(m ? DoMotor(m->name()) : QString());
  EditImportanteChange();
}

void TwMDPR::EditImportanteChange()
{
  // Only emptiness is tested here, so a time of "abc" still enables Ok and is left for ExisteErro
  // to judge. A disabled value field keeps its text.
  const bool parametro = !cbParm->currentText().trimmed().isEmpty();
  btnOk->setEnabled(!editTempo->text().trimmed().isEmpty() &&
                    !editValor->text().trimmed().isEmpty() && parametro);
  editValor->setEnabled(parametro);
}

// Stops at the first failure, so one press of Ok shows one message.
bool TwMDPR::ExisteErro()
{
  if (!EhNumero(editTempo->text())) {
    MsgErroId(1615);
    return true;
  }
  if (cbParm->currentText().trimmed().isEmpty()) {
    MsgErroId(1616);
    return true;
  }
  if (!EhNumero(editValor->text())) {
    MsgErro(QStringLiteral("O Novo Valor tem que ser numérico."));
    return true;
  }
  // The trial event gets the device but no parameter, so a null model here concerns the device
  // itself, not the name chosen.
  MDPR prova(devc_, 0.0);
  if (!prova.model()) {
    MsgErro(QStringLiteral("O dispositivo %1 não aceita modificação de parâmetro: "
                           "seu tipo não a admite ou não há modelo instalado.")
                .arg(devc_ ? DoMotor(devc_->name()) : QString()));
    return true;
  }
  return false;
}

void TwMDPR::btnOkClick()
{
  if (ExisteErro())
    return;
  // With device and parameter unchanged, the block is skipped and only the time and the new value
  // are written. Otherwise the old pair is cleared first and the name set last, so the new device
  // is never paired with the old parameter name.
  if (devc_ != evento_->devc || ParaMotor(parm_) != evento_->parm) {
    evento_->resetdevc();
    evento_->setparm("");
    evento_->setdevc(devc_);
    evento_->setparm(ParaMotor(parm_).c_str());
  }
  // ExisteErro has already found both texts numeric, so these conversions come after every check
  // that can refuse the input.
  evento_->settime(TextoParaReal(editTempo->text().trimmed()));
  evento_->valornovo = TextoParaReal(editValor->text().trimmed());
  done(Resultado::Ok);
}
