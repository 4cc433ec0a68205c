/*
 * Runs the modal editor of one RTU and its channels. On show it clears the fields, then loads the
 * unit's name, its company and one list row per input and output channel of the unit's model.
 * Adding, editing or deleting a channel works directly on that model and then rebuilds the list,
 * while the name and the company are written only when Ok is accepted. The list rows carry the
 * channel pointers, so the selected row decides what the edit and delete commands act on.
 */
#include "Nucleo/Manutencao/Urtu.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Ucomm.h"
#include "Nucleo/Manutencao/Urtu_inp.h"
#include "Nucleo/Manutencao/Urtu_out.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int Largura = 590, Altura = 266;

// The first "Canal N" that no channel of the list bears.
template <class Busca>
QByteArray NomeLivre(Busca existe)
{
  // Takes the lowest free number: with "Canal 1" and "Canal 3" in use it returns "Canal 2". The
  // callers test inputs and outputs separately, so an input and an output may both be offered
  // "Canal 1".
  for (int n = 1;; ++n) {
    const QByteArray nome = "Canal " + QByteArray::number(n);
    if (!existe(nome.constData()))
      return nome;
  }
}

} // namespace

// The unit must not be null, as its container is read in the initializer list. The substation
// pointer becomes null when that container is not a SUBEST.
TwRTU::TwRTU(QWidget *dono, int novo, RTU *unidade)
    : DialogoBase(dono), unidade_(unidade), subest_(dynamic_cast<SUBEST *>(unidade->container())), novo_(novo)
{
  setObjectName("wRTU");
  setWindowTitle(QStringLiteral("Editor de UTR"));

  PanelSuperior = Cria<QWidget>(this, "PanelSuperior");
  lblNome = Cria<QLabel>(PanelSuperior, "lblNome", QStringLiteral("Nome:"));
  edtNome = Cria<QLineEdit>(PanelSuperior, "edtNome");
  lblEmpresa = Cria<QLabel>(PanelSuperior, "lblEmpresa", QStringLiteral("Empresa:"));
  cmbEmpresa = Cria<QComboBox>(PanelSuperior, "cmbEmpresa");
  btnAddInput = Cria<QPushButton>(PanelSuperior, "btnAddInput", QStringLiteral("Adicionar Entrada"));
  btnAddOutput = Cria<QPushButton>(PanelSuperior, "btnAddOutput", QStringLiteral("Adicionar Saída"));
  btnDel = Cria<QPushButton>(PanelSuperior, "btnDel", QStringLiteral("Excluir Canal"));
  auto *campos = new QHBoxLayout;
  campos->addWidget(lblNome);
  campos->addWidget(edtNome, 1);
  campos->addWidget(lblEmpresa);
  campos->addWidget(cmbEmpresa, 1);
  auto *comandos = new QHBoxLayout;
  comandos->addWidget(btnAddInput);
  comandos->addWidget(btnAddOutput);
  comandos->addWidget(btnDel);
  comandos->addStretch(1);
  auto *superior = new QVBoxLayout(PanelSuperior);
  superior->setContentsMargins(0, 0, 0, 0);
  superior->addLayout(campos);
  superior->addLayout(comandos);

  PanelInferior = Cria<QWidget>(this, "PanelInferior");
  // This call also receives the context menu and its delete action, so it has to come before the
  // connections below that use them.
  lvCanais = rtu::CriaLista(PanelInferior, "lvCanais", "ppmCanal",
                            {QStringLiteral("Tipo"), QStringLiteral("Nome"), QStringLiteral("Origem"),
                             QStringLiteral("Destino")},
                            {0, 100, 210, 210}, false, ppmCanal, ppmiExcluirDestino);
  btnOk = Cria<QPushButton>(PanelInferior, "btnOk", QStringLiteral("&Ok"));
  btnOk->setDefault(true);
  btnCancelar = Cria<QPushButton>(PanelInferior, "btnCancelar", QStringLiteral("&Cancelar"));
  LigaResultado(btnCancelar, Resultado::Cancela);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  auto *inferior = new QVBoxLayout(PanelInferior);
  inferior->setContentsMargins(0, 0, 0, 0);
  inferior->addWidget(lvCanais, 1);
  inferior->addLayout(botoes);

  auto *corpo = new QVBoxLayout(this);
  corpo->addWidget(PanelSuperior);
  corpo->addWidget(PanelInferior, 1);
  setMinimumSize(Largura, Altura);
  resize(Largura, Altura);

  connect(edtNome, &QLineEdit::textChanged, this, [this] { edtNomeChange(); });
  connect(edtNome, &QLineEdit::editingFinished, this, [this] { edtNomeChange(); });
  connect(btnAddInput, &QPushButton::clicked, this, [this] { btnAddInputClick(); });
  connect(btnAddOutput, &QPushButton::clicked, this, [this] { btnAddOutputClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(ppmiExcluirDestino, &QAction::triggered, this, [this] { btnDelClick(); });
  connect(ppmCanal, &QMenu::aboutToShow, this, [this] { ppmCanalPopup(); });
  connect(lvCanais, &QTreeWidget::itemDoubleClicked, this, [this] { lvCanaisDblClick(); });
  connect(lvCanais, &QTreeWidget::itemSelectionChanged, this, [this] { lvCanaisSelectItem(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

int TwRTU::Executa(QWidget *dono, int novo, RTU *unidade)
{
  TwRTU dlg(dono, novo, unidade);
  return dlg.exec();
}

void TwRTU::FormShow()
{
  AtivaModelos(SistemaAtual, QStringLiteral("DYNAMIC"));
  // Clearing comes before loading, because Inicializa empties the same name field and company
  // combo that MostraDados fills.
  Inicializa();
  MostraDados();
}

void TwRTU::Inicializa()
{
  setWindowTitle(Texto(novo_ ? 1313 : 1314));
  edtNome->clear();
  cmbEmpresa->clear();
  edtNome->setFocus();
}

void TwRTU::MostraDados()
{
  edtNome->setText(DoMotor(unidade_->name()));
  // Called explicitly because setText emits no textChanged when the text stays the same: a unit
  // with an empty name, loaded into the cleared field, would otherwise leave Ok enabled.
  edtNomeChange();
  MostraEmpresa();
  MostraCanais();
}

void TwRTU::MostraEmpresa()
{
  PreencheComboEmpresas(cmbEmpresa, false);
  SelecionaObjetoCombo(cmbEmpresa, unidade_->owner());
}

// Rebuilds the list from the model, inputs first and then outputs. Each row keeps the pointer of
// its channel, so the list must be rebuilt after a channel is removed and before a row is used
// again.
void TwRTU::MostraCanais()
{
  QTreeWidgetItem *atual = lvCanais->currentItem();
  const int selecionada = atual && atual->isSelected() ? lvCanais->indexOfTopLevelItem(atual) : -1;
  lvCanais->clear();
  const QString desconectado = Texto(1315);
  MODEL *m = unidade_->model();
  for (int i = 1; i <= m->ninp(); ++i) {
    VARINP *v = m->inp(i);
    DEVICE *origem = unidade_->origem(v);
    QString destino = desconectado;
    // Engine indices start at 1. Only the first destination is shown, even when the channel has
    // more.
    if (unidade_->maxdestinoporta(v) > 0) {
      const char *canal = unidade_->nomedestino(v, 1);
      destino = rtu::NomeCompleto(unidade_->destinoporta(v, 1)) + " / " + DoMotor(canal ? canal : "");
    }
    rtu::NovaLinha(lvCanais, {Texto(1037), DoMotor(v->name()), origem ? DoMotor(origem->name()) : desconectado, destino},
                   {v});
  }
  for (int i = 1; i <= m->nout(); ++i) {
    VAROUT *v = m->out(i);
    QString origem = desconectado;
    if (DEVICE *s = unidade_->origemporta(v)) {
      const char *canal = unidade_->nomeorigem(v);
      origem = rtu::NomeCompleto(s) + " / " + DoMotor(canal ? canal : "");
    }
    QString destino = desconectado;
    if (unidade_->maxdestino(v) > 0) {
      DEVICE *d = unidade_->destino(v, 1);
      destino = (d ? DoMotor(d->name()) : QString()) + " / " + TextoBlocoIMODEL(v->fanout[1]->partof);
    }
    rtu::NovaLinha(lvCanais, {Texto(1038), DoMotor(v->name()), origem, destino}, {v});
  }
  lvCanais->resizeColumnToContents(0);
  const int n = lvCanais->topLevelItemCount();
  // Keeps the selection near its old place after a deletion. If row 3 of 4 rows (counted from 0)
  // was removed, 3 remain and min(3, 2) selects the new last row.
  if (n > 0 && selecionada >= 0)
    lvCanais->setCurrentItem(lvCanais->topLevelItem(std::min(selecionada, n - 1)));
  // Clearing the tree resets its selection without a selection signal, so the delete button is
  // brought up to date here.
  lvCanaisSelectItem();
}

void TwRTU::GravaDados()
{
  unidade_->setname(ParaMotor(Aparado(edtNome->text())).c_str());
  // The unit leaves its present company before joining the chosen one, even if both are the same.
  // With combo index 0 or -1 no company is assigned afterwards.
  if (EMPRESA *dono = unidade_->owner())
    dono->deldevice(unidade_);
  if (cmbEmpresa->currentIndex() > 0)
    if (auto *e = ObjetoCombo<EMPRESA>(cmbEmpresa, cmbEmpresa->currentIndex()))
      e->adddevice(unidade_);
}

// Ok is enabled only for a non-empty name that no other unit of the substation bears. The text is
// converted exactly as in GravaDados, so the name compared is the name stored; the unit itself is
// skipped, which lets it keep its own name.
void TwRTU::edtNomeChange()
{
  const QByteArray nome = ParaMotor(Aparado(edtNome->text())).c_str();
  bool livre = !nome.isEmpty();
  for (RTU *u : UTRsDaSubestacao(subest_))
    if (u != unidade_ && nome == u->name())
      livre = false;
  btnOk->setEnabled(livre);
}

void TwRTU::btnAddInputClick()
{
  MODEL *m = unidade_->model();
  const QByteArray nome = NomeLivre([m](const char *n) { return m->inp(n) != nullptr; });
  VARINP *canal = m->addgrpinp(nome.constData());
  // The channel already exists in the model while its dialog is open. Any result but Ok removes it
  // again, and since the list is redrawn only on Ok, it never showed the abandoned channel.
  if (EditaCanal(canal, true, 1) != Resultado::Ok)
    m->delgrpinp(nome.constData());
}

void TwRTU::btnAddOutputClick()
{
  MODEL *m = unidade_->model();
  const QByteArray nome = NomeLivre([m](const char *n) { return m->out(n) != nullptr; });
  VAROUT *canal = m->addgrpout(nome.constData());
  if (EditaCanal(canal, false, 1) != Resultado::Ok)
    m->delgrpout(nome.constData());
}

void TwRTU::btnDelClick()
{
  bool entrada = false;
  VARS *canal = CanalSelecionado(entrada);
  if (!canal)
    return;
  MODEL *m = unidade_->model();
  // A copy, so that the name does not depend on the channel being removed.
  const std::string nome = canal->name();
  if (entrada) {
    m->delgrpinp(nome.c_str());
  } else {
    // The remote-input blocks it feeds are released, as when the unit is deleted.
    auto *saida = static_cast<VAROUT *>(canal);
    // Always releases entry 1, as the remaining entries move down. The loop ends only when the
    // fanout is empty, so if desligaout leaves the count unchanged the block is detached directly.
    while (saida->fanout.n() > 0) {
      const int antes = saida->fanout.n();
      unidade_->desligaout(saida, 1);
      if (saida->fanout.n() == antes)
        saida->desliga(saida->fanout[1], 1);
    }
    m->delgrpout(nome.c_str());
  }
  MostraCanais();
}

void TwRTU::lvCanaisDblClick()
{
  bool entrada = false;
  if (VARS *canal = CanalSelecionado(entrada))
    EditaCanal(canal, entrada, 0);
}

void TwRTU::lvCanaisSelectItem()
{
  btnDel->setEnabled(!lvCanais->selectedItems().isEmpty());
}

void TwRTU::ppmCanalPopup()
{
  // Refreshed each time the menu opens, because selection changes update only the button.
  ppmiExcluirDestino->setEnabled(lvCanais->topLevelItemCount() > 0 && !lvCanais->selectedItems().isEmpty());
}

void TwRTU::btnOkClick()
{
  // The button's enabled state is the only record that the name is valid, so it is checked before
  // anything is written.
  if (!btnOk->isEnabled())
    return;
  GravaDados();
  done(Resultado::Ok);
}

// Returns null and leaves entrada untouched when nothing is selected, so callers set it
// beforehand. Otherwise entrada tells inputs from outputs by the channel's real type, which the
// static casts in btnDelClick and EditaCanal rely on.
VARS *TwRTU::CanalSelecionado(bool &entrada) const
{
  const QList<QTreeWidgetItem *> linhas = lvCanais->selectedItems();
  if (linhas.isEmpty())
    return nullptr;
  auto *canal = ObjetoItem<VARS>(linhas.first(), 0);
  entrada = dynamic_cast<VARINP *>(canal) != nullptr;
  return canal;
}

// entrada must match the channel's type. novo is 1 for a channel just added and 0 for an existing
// one; the result is returned so that the add commands can undo their insertion.
int TwRTU::EditaCanal(VARS *canal, bool entrada, int novo)
{
  int r;
  if (entrada) {
    TwRTU_INP dlg(this, novo, static_cast<VARINP *>(canal), unidade_);
    r = dlg.exec();
  } else {
    TwRTU_OUT dlg(this, novo, static_cast<VAROUT *>(canal), unidade_);
    r = dlg.exec();
  }
  if (r == Resultado::Ok)
    MostraCanais();
  return r;
}
