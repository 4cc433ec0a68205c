#include "Nucleo/Manutencao/Urtu_inp.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Ucomm.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

// ---- What the remote-unit windows share ---------------------------------------------------------

QTreeWidget *rtu::CriaLista(QWidget *pai, const char *nome, const QStringList &colunas,
                            const QList<int> &larguras, bool multipla, QMenu *&menu, QAction *&excluir)
{
  auto *l = Cria<QTreeWidget>(pai, nome);
  l->setRootIsDecorated(false);
  l->setItemsExpandable(false);
  l->setUniformRowHeights(true);
  l->setAllColumnsShowFocus(true);
  l->setEditTriggers(QAbstractItemView::NoEditTriggers);
  l->setSelectionBehavior(QAbstractItemView::SelectRows);
  l->setSelectionMode(multipla ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  l->setHeaderLabels(colunas);
  l->header()->setStretchLastSection(false);
  int total = 0;
  for (int c = 0; c < larguras.size(); ++c)
    if (larguras[c] > 0) {
      l->setColumnWidth(c, larguras[c]);
      total += larguras[c];
    }
  // The lists of the fixed dialogs show their columns whole.
  if (multipla)
    l->setMinimumWidth(total + 2 * l->frameWidth() + l->verticalScrollBar()->sizeHint().width());
  menu = Cria<QMenu>(l, nome == QByteArray("lvCanais") ? "ppmCanal" : "ppmDestino");
  excluir = Cria<QAction>(menu, "ppmiExcluirDestino", QStringLiteral("Excluir"));
  menu->addAction(excluir);
  l->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(l, &QWidget::customContextMenuRequested, menu,
                   [l, menu](const QPoint &p) { menu->popup(l->viewport()->mapToGlobal(p)); });
  return l;
}

QTreeWidgetItem *rtu::NovaLinha(QTreeWidget *lista, const QStringList &textos, const QList<void *> &objetos)
{
  auto *item = new QTreeWidgetItem(lista, textos);
  for (int c = 0; c < objetos.size(); ++c)
    item->setData(c, Qt::UserRole, VarianteObjeto(objetos[c]));
  return item;
}

QString rtu::NomeCompleto(const char *container, const char *nome)
{
  return DoMotor(container ? container : "") + " / " + DoMotor(nome ? nome : "");
}

namespace {

QString NomeUnidade(RTU *u)
{
  return rtu::NomeCompleto(u->container() ? u->container()->name() : "", u->name());
}

// The output channel an inner input port feeds through a link; null when the link goes elsewhere.
VAROUT *SaidaDoLink(VARINP *x)
{
  return x && x->e(TV_GRPOUT) ? static_cast<GRPOUT *>(x)->fora : nullptr;
}

} // namespace

// ---- The dialog ---------------------------------------------------------------------------------

TwRTU_INP::TwRTU_INP(QWidget *dono, int /*novo*/, VARINP *canal, RTU *unidade)
    : DialogoBase(dono), unidade_(unidade), canal_(canal),
      subest_(dynamic_cast<SUBEST *>(unidade->container()))
{
  setObjectName("wRTU_INP");
  setWindowTitle(QStringLiteral("Editar Canal de Entrada"));

  lblNome = Cria<QLabel>(this, "lblNome", QStringLiteral("Nome:"));
  edtNome = Cria<QLineEdit>(this, "edtNome");
  auto *nome = new QHBoxLayout;
  nome->addWidget(lblNome);
  nome->addWidget(edtNome, 1);

  grpOrigem = Cria<QGroupBox>(this, "grpOrigem", QStringLiteral("Origem Local do Sinal"));
  lblOrigem = Cria<QLabel>(grpOrigem, "lblOrigem", QStringLiteral("Medidor / Relé:"));
  cmbOrigem = Cria<QComboBox>(grpOrigem, "cmbOrigem");
  auto *origem = new QFormLayout(grpOrigem);
  origem->addRow(lblOrigem, cmbOrigem);

  grpDestino = Cria<QGroupBox>(this, "grpDestino", QStringLiteral("Destino Remoto do Sinal"));
  lblRtu = Cria<QLabel>(grpDestino, "lblRtu", QStringLiteral("UTR:"));
  cmbRtu = Cria<QComboBox>(grpDestino, "cmbRtu");
  lblCanal = Cria<QLabel>(grpDestino, "lblCanal", QStringLiteral("Canal:"));
  cmbCanal = Cria<QComboBox>(grpDestino, "cmbCanal");
  btnAddRtu = Cria<QPushButton>(grpDestino, "btnAddRtu", QStringLiteral("+"));
  btnAddRtu->setFixedWidth(btnAddRtu->sizeHint().height());
  lvSaidas = rtu::CriaLista(grpDestino, "lvSaidas", {QStringLiteral("UTR"), QStringLiteral("Canal")}, {176, 190},
                            true, ppmDestino, ppmiExcluirDestino);
  auto *canalMais = new QHBoxLayout;
  canalMais->addWidget(cmbCanal, 1);
  canalMais->addWidget(btnAddRtu);
  auto *escolha = new QFormLayout;
  escolha->addRow(lblRtu, cmbRtu);
  escolha->addRow(lblCanal, canalMais);
  auto *destino = new QVBoxLayout(grpDestino);
  destino->addLayout(escolha);
  destino->addWidget(lvSaidas, 1);

  btnOk = Cria<QPushButton>(this, "btnOk", QStringLiteral("&Ok"));
  btnOk->setDefault(true);
  btnCancelar = Cria<QPushButton>(this, "btnCancelar", QStringLiteral("&Cancelar"));
  LigaResultado(btnCancelar, Resultado::Cancela);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);

  auto *corpo = new QVBoxLayout(this);
  corpo->addLayout(nome);
  corpo->addWidget(grpOrigem);
  corpo->addWidget(grpDestino, 1);
  corpo->addLayout(botoes);
  corpo->setSizeConstraint(QLayout::SetFixedSize);

  connect(edtNome, &QLineEdit::textChanged, this, [this] { edtNomeChange(); });
  connect(edtNome, &QLineEdit::editingFinished, this, [this] { edtNomeChange(); });
  connect(cmbRtu, &QComboBox::currentIndexChanged, this, [this] { cmbRtuChange(); });
  connect(cmbCanal, &QComboBox::currentIndexChanged, this, [this] { cmbCanalChange(); });
  connect(btnAddRtu, &QPushButton::clicked, this, [this] { btnAddRtuClick(); });
  connect(ppmiExcluirDestino, &QAction::triggered, this, [this] { ppmiExcluirDestinoClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

void TwRTU_INP::FormShow()
{
  LimpaCampos();
  MostraDados();
}

void TwRTU_INP::LimpaCampos()
{
  const QSignalBlocker b1(cmbRtu), b2(cmbCanal);
  edtNome->clear();
  cmbOrigem->clear();
  cmbRtu->clear();
  cmbCanal->clear();
  lvSaidas->clear();
  cmbCanal->setEnabled(false);
  btnAddRtu->setEnabled(false);
}

void TwRTU_INP::MostraDados()
{
  edtNome->setText(DoMotor(canal_->name()));
  edtNomeChange();
  MostraOrigens();
  MostraDestinos();
}

void TwRTU_INP::MostraOrigens()
{
  cmbOrigem->clear();
  if (subest_) {
    for (int i = 1; i <= subest_->maxmedidor(); ++i)
      AdicionaItemCombo(cmbOrigem, DoMotor(subest_->medidor(i)->name()), static_cast<DEVICE *>(subest_->medidor(i)));
    for (int i = 1; i <= subest_->maxrele(); ++i)
      AdicionaItemCombo(cmbOrigem, DoMotor(subest_->rele(i)->name()), static_cast<DEVICE *>(subest_->rele(i)));
  }
  DEVICE *origem = unidade_->origem(canal_);
  cmbOrigem->setCurrentIndex(origem ? cmbOrigem->findData(VarianteObjeto(origem)) : -1);
}

void TwRTU_INP::MostraDestinos()
{
  {
    const QSignalBlocker b(cmbRtu);
    cmbRtu->clear();
    for (RTU *u : UTRs(SistemaAtual))
      if (u->model() && u->model()->nout() > 0)
        AdicionaItemCombo(cmbRtu, NomeUnidade(u), u);
    cmbRtu->setCurrentIndex(-1);
  }
  lvSaidas->clear();
  GRPINP *porta = unidade_->model()->grpinp(canal_->name());
  for (int i = 1; i <= unidade_->maxdestinoporta(canal_); ++i) {
    auto *u = dynamic_cast<RTU *>(unidade_->destinoporta(canal_, i));
    const char *canal = unidade_->nomedestino(canal_, i);
    rtu::NovaLinha(lvSaidas, {u ? NomeUnidade(u) : QString(), DoMotor(canal ? canal : "")},
                   {u, porta ? SaidaDoLink(porta->fanout[i]) : nullptr});
  }
}

void TwRTU_INP::edtNomeChange()
{
  const QByteArray nome = ParaMotor(Aparado(edtNome->text())).c_str();
  bool livre = !nome.isEmpty();
  MODEL *m = unidade_->model();
  for (int i = 1; livre && i <= m->ninp(); ++i)
    livre = m->inp(i) == canal_ || nome != m->inp(i)->name();
  btnOk->setEnabled(livre);
}

void TwRTU_INP::cmbRtuChange()
{
  auto *u = ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  if (cmbRtu->currentIndex() < 0 || !u) {
    cmbCanal->setEnabled(false);
    btnAddRtu->setEnabled(false);
    return;
  }
  {
    const QSignalBlocker b(cmbCanal);
    cmbCanal->clear();
    MODEL *m = u->model();
    for (int i = 1; i <= m->nout(); ++i)
      AdicionaItemCombo(cmbCanal, DoMotor(m->out(i)->name()), m->out(i));
    cmbCanal->setCurrentIndex(-1);
  }
  cmbCanal->setEnabled(true);
  cmbCanalChange();
}

void TwRTU_INP::cmbCanalChange()
{
  auto *saida = cmbCanal->currentIndex() < 0 ? nullptr : ObjetoCombo<VAROUT>(cmbCanal, cmbCanal->currentIndex());
  bool livre = saida != nullptr;
  for (int l = 0; livre && l < lvSaidas->topLevelItemCount(); ++l)
    livre = ObjetoItem<VAROUT>(lvSaidas->topLevelItem(l), 1) != saida;
  btnAddRtu->setEnabled(livre);
}

void TwRTU_INP::btnAddRtuClick()
{
  if (cmbRtu->currentIndex() < 0 || cmbCanal->currentIndex() < 0)
    return;
  auto *u = ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  auto *saida = ObjetoCombo<VAROUT>(cmbCanal, cmbCanal->currentIndex());
  rtu::NovaLinha(lvSaidas, {NomeUnidade(u), cmbCanal->currentText()}, {u, saida});
  cmbCanalChange();
}

void TwRTU_INP::ppmiExcluirDestinoClick()
{
  const QList<QTreeWidgetItem *> linhas = lvSaidas->selectedItems();
  if (linhas.isEmpty())
    return;
  qDeleteAll(linhas);
  if (cmbCanal->currentIndex() >= 0)
    cmbCanalChange();
}

void TwRTU_INP::btnOkClick()
{
  if (!btnOk->isEnabled())
    return;
  GravaDados();
  done(Resultado::Ok);
}

void TwRTU_INP::GravaDados()
{
  canal_->setname(ParaMotor(Aparado(edtNome->text())).c_str());

  if (cmbOrigem->currentIndex() >= 0) {
    auto *d = ObjetoCombo<DEVICE>(cmbOrigem, cmbOrigem->currentIndex());
    if (d && d != unidade_->origem(canal_)) {
      if (canal_->ptrcnx)
        unidade_->desligainp(canal_);
      if (dynamic_cast<MEDIDOR *>(d))
        unidade_->ligamedidor(canal_, d);
      else
        unidade_->ligadevice(canal_, d);
    }
  }

  // Destinations: the links of rows removed are cut, those of rows added made.
  std::set<VAROUT *> listadas;
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l)
    if (auto *s = ObjetoItem<VAROUT>(lvSaidas->topLevelItem(l), 1))
      listadas.insert(s);
  GRPINP *porta = unidade_->model()->grpinp(canal_->name());
  if (!porta)
    return;
  for (int i = porta->fanout.n; i >= 1; --i)
    if (!listadas.count(SaidaDoLink(porta->fanout[i])))
      unidade_->desligaporta(canal_, i);
  std::set<VAROUT *> ligadas;
  for (int i = 1; i <= porta->fanout.n; ++i)
    ligadas.insert(SaidaDoLink(porta->fanout[i]));
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l) {
    QTreeWidgetItem *linha = lvSaidas->topLevelItem(l);
    auto *u = ObjetoItem<RTU>(linha, 0);
    auto *s = ObjetoItem<VAROUT>(linha, 1);
    if (u && s && !ligadas.count(s) && unidade_->ligartu(canal_, u, s) == 0)
      ligadas.insert(s);
  }
}
