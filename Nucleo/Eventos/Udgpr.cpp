/*
 * Builds the step form, fills it from the first event of the caller's list and turns it back into
 * new events on Ok. Every edit of a number or of the device rows ends in AtualizaOk, which enables
 * Ok from what ExisteErro finds. The click tests that again, has the devices checked, and only
 * then creates one event per group of rows. The list is held by reference, so it has to outlive
 * the dialog.
 */
#include "Nucleo/Eventos/Udgpr.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "apps/events.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TwDGPR::TwDGPR(QWidget *dono, std::vector<DISTURB *> &eventos)
    : DialogoBase(dono), eventos_(eventos), evento_(eventos.empty() ? nullptr : eventos.front())
{
  setObjectName("wDGPR");
  setWindowTitle(QStringLiteral("Degrau em Parâmetro"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);
  FiltroArvore = QStringLiteral("DISPOSITIVO");

  edtTempo = Cria<QLineEdit>(this, "edtTempo");
  edtValor = Cria<QLineEdit>(this, "edtValor");
  auto *tempo = new QHBoxLayout;
  tempo->addWidget(edtTempo);
  tempo->addWidget(Cria<QLabel>(this, "lblTempoUnid", QStringLiteral("seg.")));
  tempo->addStretch(1);
  auto *valor = new QHBoxLayout;
  valor->addWidget(edtValor);
  valor->addStretch(1);
  auto *campos = new QFormLayout;
  campos->addRow(Cria<QLabel>(this, "lblTempo", QStringLiteral("Tempo:")), tempo);
  campos->addRow(Cria<QLabel>(this, "lblValor", QStringLiteral("Valor (0 - 100%):")), valor);

  pgEvento = Cria<QTabWidget>(this, "pgEvento");
  auto *aba = Cria<QWidget>(pgEvento, "TabDispositivos");
  pgEvento->addTab(aba, QStringLiteral("Dispositivos Afetados"));
  Dispositivos = CriaPainelDispositivos(aba, QStringLiteral("Valor Inicial [unid]"), true, 110, 120,
                                        "btnAdicionarDisp", "btnRemoverDisp");
  Dispositivos.lvDisp->horizontalHeader()->setSectionsClickable(true);

  const BotoesDialogo botoes = CriaBotoes(this, 97, "btnOk", "btnCancelar");
  btnAjuda = botoes.ajuda, btnOk = botoes.ok, btnCancelar = botoes.cancelar;
  auto *tudo = Cria<QVBoxLayout>(this, "layDGPR");
  tudo->addLayout(campos);
  tudo->addWidget(pgEvento, 1);
  tudo->addLayout(botoes.linha);
  resize(424, 366);

  LigaPainelDispositivos(this, Dispositivos, [this] { AtualizaOk(); });
  // The rows stay ordered by substation whatever column is clicked.
  connect(Dispositivos.lvDisp->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { ColunaOrdem = coluna; });
  connect(edtTempo, &QLineEdit::textChanged, this, &TwDGPR::AtualizaOk);
  connect(edtValor, &QLineEdit::textChanged, this, &TwDGPR::AtualizaOk);
  connect(btnOk, &QPushButton::clicked, this, &TwDGPR::btnOkClick);

  AtualizaOk();
  MostraEvento();
}

void TwDGPR::MostraEvento()
{
  // The cast gives null for a missing event and for one of another type; the form then opens
  // empty, with Ok disabled.
  auto *d = dynamic_cast<DGPR *>(evento_);
  edtTempo->setText(d ? QString::number(d->time(), 'g', 15) : QString());
  // Stored as a fraction, shown in percent. Fifteen digits hide the rounding of the product: 0.07
  // * 100 is 7.000000000000001 as a double but shows as 7.
  edtValor->setText(d ? QString::number(d->degrau * 100, 'g', 15) : QString());
  Dispositivos.modelo->Limpa();
  if (d) {
    const QString parametro = DoMotor(d->parm);
    // devcs counts from 1. Entries without a device get no row, and all rows start with the
    // event's single parameter.
    for (int i = 1; i <= d->devcs.n; ++i)
      if (DEVICE *x = d->devcs[i]->devc)
        Dispositivos.modelo->Adiciona(x, parametro);
  }
  MostraSelecaoDispositivos(Dispositivos);
  // The texts were set while the list was still empty, so the checks they triggered found an
  // error; this one sees the rows.
  AtualizaOk();
}

bool TwDGPR::ExisteErro()
{
  const ModeloDispositivosEvento &m = *Dispositivos.modelo;
  if (m.Linhas() == 0)
    return true;
  for (int i = 0; i < m.Linhas(); ++i)
    if (m.Linha(i).parametro == QString::fromUtf8(ParametroPendente))
      return true;
  return !EhNumero(edtTempo->text()) || !EhNumero(edtValor->text());
}

void TwDGPR::AtualizaOk()
{
  btnOk->setEnabled(!ExisteErro());
}

void TwDGPR::btnOkClick()
{
  // RecusaDispositivos comes last because it may open an error box, which must not happen on each
  // keystroke.
  if (ExisteErro() || RecusaDispositivos(Dispositivos))
    return;
  const double t = TextoParaReal(edtTempo->text().trimmed());
  // Percent back to a fraction: 25 becomes 0.25, which multiplies the parameter by 1.25.
  const double degrau = TextoParaReal(edtValor->text().trimmed()) * 0.01;
  std::vector<DISTURB *> novos;
  for (const auto &[parametro, devices] : GruposParametro(*Dispositivos.modelo)) {
    auto *d = new DGPR(t);
    d->setparm(ParaMotor(parametro).c_str());
    d->settime(t);
    d->degrau = degrau;
    for (DEVICE *x : devices)
      d->adddevc(x);
    novos.push_back(d);
  }
  // The old pointers leave the list without their events being deleted, so a caller that still
  // needs the shown event must keep its own pointer to it.
  eventos_ = std::move(novos);
  done(Resultado::Ok);
}
