/*
 * Builds the list and combo helpers of the remote-unit windows, the frame common to both channel
 * dialogs and the input-channel dialog. FormShow loads the controls through the virtual
 * LimpaCampos and MostraDados; the signal handlers then touch only controls and rows, until
 * btnOkClick calls GravaDados. Engine objects travel as pointers in combo items and rows, and
 * these pointers, not the texts, decide when "+" is enabled and which links are cut or made.
 * Combos that have a handler are filled with their signals blocked, so the filling code must set
 * the dependent controls itself.
 */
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

QTreeWidget *rtu::CriaLista(QWidget *pai, const char *nome, const char *menu, const QStringList &colunas,
                            const QList<int> &larguras, bool multipla, QMenu *&ppm, QAction *&excluir)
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
  // Only widths above zero count. The channel dialogs pass 176 and 190, so their list is at least
  // 366 pixels wide plus both frame edges and the scroll bar, which can then appear without hiding
  // part of a column.
  int total = 0;
  for (int c = 0; c < larguras.size(); ++c)
    if (larguras[c] > 0) {
      l->setColumnWidth(c, larguras[c]);
      total += larguras[c];
    }
  if (multipla)
    l->setMinimumWidth(total + 2 * l->frameWidth() + l->verticalScrollBar()->sizeHint().width());
  // The menu must exist before the connection below: the lambda copies the pointer ppm holds at
  // that moment, and the same pointer is the connection's context object.
  ppm = Cria<QMenu>(l, menu);
  excluir = Cria<QAction>(ppm, "ppmiExcluirDestino", QStringLiteral("Excluir"));
  ppm->addAction(excluir);
  l->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this point in viewport coordinates, which start below the header;
  // mapping it from the list itself would open the menu too high.
  QObject::connect(l, &QWidget::customContextMenuRequested, ppm,
                   [l, ppm](const QPoint &p) { ppm->popup(l->viewport()->mapToGlobal(p)); });
  return l;
}

QTreeWidgetItem *rtu::NovaLinha(QTreeWidget *lista, const QStringList &textos, const QList<void *> &objetos)
{
  // Giving the list as parent appends the item and hands over its ownership. Columns beyond the
  // end of objetos keep no object.
  auto *item = new QTreeWidgetItem(lista, textos);
  for (int c = 0; c < objetos.size(); ++c)
    item->setData(c, Qt::UserRole, VarianteObjeto(objetos[c]));
  return item;
}

QString rtu::NomeCompleto(DEVICE *d)
{
  if (!d)
    return {};
  // A device without a container keeps the separator, so T1 alone reads " / T1".
  return DoMotor(d->container() ? d->container()->name() : "") + " / " + DoMotor(d->name());
}

void rtu::PreencheCanais(QComboBox *combo, RTU *unidade, bool entradas)
{
  // Neither the clearing nor Qt's automatic choice of the first item reaches a handler, so the
  // caller must refresh whatever depends on the combo. The unit must have a model, whose channels
  // are numbered from 1.
  const QSignalBlocker b(combo);
  combo->clear();
  MODEL *m = unidade->model();
  const int n = entradas ? m->ninp() : m->nout();
  for (int i = 1; i <= n; ++i) {
    VARS *v = entradas ? static_cast<VARS *>(m->inp(i)) : m->out(i);
    AdicionaItemCombo(combo, DoMotor(v->name()), v);
  }
  combo->setCurrentIndex(-1);
}

// ---- The channel dialogs' frame -----------------------------------------------------------------

TwRTU_CANAL::TwRTU_CANAL(QWidget *dono, const Formulario &f, VARS *canal, bool entrada, RTU *unidade)
    : DialogoBase(dono), unidade_(unidade), subest_(dynamic_cast<SUBEST *>(unidade->container())),
      canal_(canal), entrada_(entrada)
{
  // The unit must not be null, since its container is read above. subest_ is null when that
  // container is not a substation, and the dialogs then offer no local devices.
  setObjectName(f.nome);
  setWindowTitle(f.titulo);

  lblNome = Cria<QLabel>(this, "lblNome", QStringLiteral("Nome:"));
  edtNome = Cria<QLineEdit>(this, "edtNome");
  auto *nome = new QHBoxLayout;
  nome->addWidget(lblNome);
  nome->addWidget(edtNome, 1);

  grpOrigem = Cria<QGroupBox>(this, "grpOrigem", f.origem);
  FormOrigem = new QFormLayout(grpOrigem);

  grpDestino = Cria<QGroupBox>(this, "grpDestino", f.destino);
  lblAlvo = Cria<QLabel>(grpDestino, f.lblAlvo, f.textoAlvo);
  cmbAlvo = Cria<QComboBox>(grpDestino, f.cmbAlvo);
  lblPar = Cria<QLabel>(grpDestino, f.lblPar, f.textoPar);
  cmbPar = Cria<QComboBox>(grpDestino, f.cmbPar);
  btnMais = Cria<QPushButton>(grpDestino, f.mais, QStringLiteral("+"));
  btnMais->setFixedWidth(btnMais->sizeHint().height());
  lvSaidas = rtu::CriaLista(grpDestino, "lvSaidas", "ppmDestino", f.colunas, {176, 190}, true, ppmDestino,
                            ppmiExcluirDestino);
  auto *parMais = new QHBoxLayout;
  parMais->addWidget(cmbPar, 1);
  parMais->addWidget(btnMais);
  auto *escolha = new QFormLayout;
  escolha->addRow(lblAlvo, cmbAlvo);
  escolha->addRow(lblPar, parMais);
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
  // AlvoMudou is pure virtual here; the lambda reaches the derived version because no signal is
  // handled before the whole dialog is built.
  connect(cmbAlvo, &QComboBox::currentIndexChanged, this, [this] { AlvoMudou(); });
  connect(cmbPar, &QComboBox::currentIndexChanged, this, [this] { ParMudou(); });
  connect(btnMais, &QPushButton::clicked, this, [this] { btnMaisClick(); });
  connect(ppmiExcluirDestino, &QAction::triggered, this, [this] { ppmiExcluirDestinoClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

void TwRTU_CANAL::FormShow()
{
  LimpaCampos();
  MostraDados();
}

std::string TwRTU_CANAL::NomeDigitado() const
{
  return ParaMotor(Aparado(edtNome->text()));
}

void TwRTU_CANAL::edtNomeChange()
{
  // The comparison is exact and made on the trimmed name: typing " AL1 " clashes with another
  // channel called AL1. The edited channel is skipped by pointer, so keeping its own name is
  // accepted. An empty name skips the search.
  const std::string nome = NomeDigitado();
  bool livre = !nome.empty();
  MODEL *m = unidade_->model();
  const int n = entrada_ ? m->ninp() : m->nout();
  for (int i = 1; livre && i <= n; ++i) {
    VARS *v = entrada_ ? static_cast<VARS *>(m->inp(i)) : m->out(i);
    livre = v == canal_ || nome != v->name();
  }
  btnOk->setEnabled(livre);
}

void TwRTU_CANAL::ParMudou()
{
  // The object in column 1 is compared by address, so two channels with the same name in different
  // units can both be listed. Rows that hold null there never match, because par is not null once
  // the loop runs.
  void *par = cmbPar->currentIndex() < 0 ? nullptr : ObjetoCombo<void>(cmbPar, cmbPar->currentIndex());
  bool livre = par != nullptr;
  for (int l = 0; livre && l < lvSaidas->topLevelItemCount(); ++l)
    livre = ObjetoItem<void>(lvSaidas->topLevelItem(l), 1) != par;
  btnMais->setEnabled(livre);
}

void TwRTU_CANAL::btnMaisClick()
{
  if (cmbAlvo->currentIndex() < 0 || cmbPar->currentIndex() < 0)
    return;
  // The row keeps both objects for GravaDados, which makes the link on OK. The variable is now
  // listed, so the ParMudou call turns "+" off and a second click cannot add it twice.
  rtu::NovaLinha(lvSaidas, {Aparado(cmbAlvo->currentText()), cmbPar->currentText()},
                 {ObjetoCombo<void>(cmbAlvo, cmbAlvo->currentIndex()), ObjetoCombo<void>(cmbPar, cmbPar->currentIndex())});
  ParMudou();
}

void TwRTU_CANAL::ppmiExcluirDestinoClick()
{
  const QList<QTreeWidgetItem *> linhas = lvSaidas->selectedItems();
  if (linhas.isEmpty())
    return;
  // Deleting a tree item also takes it out of the list. The variable still chosen in the combo may
  // be the one just removed, so "+" is worked out again.
  qDeleteAll(linhas);
  if (cmbPar->currentIndex() >= 0)
    ParMudou();
}

void TwRTU_CANAL::btnOkClick()
{
  if (!btnOk->isEnabled())
    return;
  // The network is written before the modal run ends, so a caller that receives Resultado::Ok
  // already reads the new state.
  GravaDados();
  done(Resultado::Ok);
}

// ---- Input channel ------------------------------------------------------------------------------

namespace {

// The output channel an inner input port feeds through a link; null when the link goes elsewhere.
VAROUT *SaidaDoLink(VARINP *x)
{
  // The kind must be tested before the static_cast, which checks nothing itself.
  return x && x->e(TV_GRPOUT) ? static_cast<GRPOUT *>(x)->fora : nullptr;
}

} // namespace

TwRTU_INP::TwRTU_INP(QWidget *dono, int /*novo*/, VARINP *canal, RTU *unidade)
    : TwRTU_CANAL(dono,
                  {"wRTU_INP", QStringLiteral("Editar Canal de Entrada"), QStringLiteral("Origem Local do Sinal"),
                   QStringLiteral("Destino Remoto do Sinal"), "lblRtu", "cmbRtu", "lblCanal", "cmbCanal", "btnAddRtu",
                   QStringLiteral("UTR:"), QStringLiteral("Canal:"), {QStringLiteral("UTR"), QStringLiteral("Canal")}},
                  canal, true, unidade),
      canal_(canal)
{
  // These rows go into the form the base constructor has already created. The names assigned below
  // are second pointers to the frame's widgets, not new ones.
  lblOrigem = Cria<QLabel>(grpOrigem, "lblOrigem", QStringLiteral("Medidor / Relé:"));
  cmbOrigem = Cria<QComboBox>(grpOrigem, "cmbOrigem");
  FormOrigem->addRow(lblOrigem, cmbOrigem);
  lblRtu = lblAlvo;
  cmbRtu = cmbAlvo;
  lblCanal = lblPar;
  cmbCanal = cmbPar;
  btnAddRtu = btnMais;
}

void TwRTU_INP::LimpaCampos()
{
  // Blocking keeps AlvoMudou and ParMudou from running on half-cleared controls; the disabled
  // state they would give is set by hand below.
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
  // Called directly because setText emits nothing when the text does not change, as with an
  // unnamed channel after clearing, and OK must still get its state.
  edtNomeChange();
  MostraOrigens();
  MostraDestinos();
}

void TwRTU_INP::MostraOrigens()
{
  cmbOrigem->clear();
  if (subest_) {
    // Meters and relays are stored as DEVICE pointers, the type that origem returns and GravaDados
    // reads back, so addresses can be compared.
    for (int i = 1; i <= subest_->maxmedidor(); ++i)
      AdicionaItemCombo(cmbOrigem, DoMotor(subest_->medidor(i)->name()), static_cast<DEVICE *>(subest_->medidor(i)));
    for (int i = 1; i <= subest_->maxrele(); ++i)
      AdicionaItemCombo(cmbOrigem, DoMotor(subest_->rele(i)->name()), static_cast<DEVICE *>(subest_->rele(i)));
  }
  // Without an origin, or with one that is not in the list, nothing is selected, and GravaDados
  // then leaves the origin alone.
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
        AdicionaItemCombo(cmbRtu, rtu::NomeCompleto(u), u);
    cmbRtu->setCurrentIndex(-1);
  }
  lvSaidas->clear();
  // The channel's inner port carries the links. Its fanout and destinoporta are read with the same
  // index, so row i joins destination i to the output channel behind link i; without a port the
  // row keeps null.
  GRPINP *porta = unidade_->model()->grpinp(canal_->name());
  for (int i = 1; i <= unidade_->maxdestinoporta(canal_); ++i) {
    auto *u = dynamic_cast<RTU *>(unidade_->destinoporta(canal_, i));
    const char *canal = unidade_->nomedestino(canal_, i);
    rtu::NovaLinha(lvSaidas, {rtu::NomeCompleto(u), DoMotor(canal ? canal : "")},
                   {u, porta ? SaidaDoLink(porta->fanout[i]) : nullptr});
  }
}

void TwRTU_INP::AlvoMudou()
{
  auto *u = cmbRtu->currentIndex() < 0 ? nullptr : ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  if (!u) {
    cmbCanal->setEnabled(false);
    btnAddRtu->setEnabled(false);
    return;
  }
  // PreencheCanais selects nothing and emits nothing, so ParMudou is called below to turn "+" off
  // until a channel is chosen.
  rtu::PreencheCanais(cmbCanal, u, false);
  cmbCanal->setEnabled(true);
  ParMudou();
}

void TwRTU_INP::GravaDados()
{
  // The name is set first because the port is looked up further down by the channel's current
  // name.
  canal_->setname(NomeDigitado().c_str());

  // The channel reads the first output of the origin's model; one without outputs cannot feed it,
  // and the present origin stays.
  if (cmbOrigem->currentIndex() >= 0) {
    // An unchanged origin is not linked again. For a new one the existing connection is cut first,
    // and meters are joined by a different call from relays.
    auto *d = ObjetoCombo<DEVICE>(cmbOrigem, cmbOrigem->currentIndex());
    if (d && d != unidade_->origem(canal_) && d->model() && d->model()->nout() > 0) {
      if (canal_->ptrcnx)
        unidade_->desligainp(canal_);
      if (dynamic_cast<MEDIDOR *>(d))
        unidade_->ligamedidor(canal_, d);
      else
        unidade_->ligadevice(canal_, d);
    }
  }

  std::set<VAROUT *> listadas;
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l)
    if (auto *s = ObjetoItem<VAROUT>(lvSaidas->topLevelItem(l), 1))
      listadas.insert(s);
  GRPINP *porta = unidade_->model()->grpinp(canal_->name());
  if (!porta)
    return;
  // Links are cut from the last to the first so that a removal does not shift those still to be
  // visited. With links A, B, C and only B listed, 3 cuts C, 2 keeps B and 1 cuts A; counting
  // upwards, cutting A would move B to 1 and the loop would skip it.
  for (int i = porta->fanout.n(); i >= 1; --i)
    if (!listadas.count(SaidaDoLink(porta->fanout[i])))
      unidade_->desligaporta(canal_, i);
  // Collected after the cuts, so it holds just the outputs still linked.
  std::set<VAROUT *> ligadas;
  for (VARINP *x : porta->fanout)
    ligadas.insert(SaidaDoLink(x));
  // A channel that already has an origin refuses the link; its row is dropped.
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l) {
    // Rows already linked are passed over. A result of 0 from ligartu means the link was made, and
    // only then is the output recorded.
    QTreeWidgetItem *linha = lvSaidas->topLevelItem(l);
    auto *u = ObjetoItem<RTU>(linha, 0);
    auto *s = ObjetoItem<VAROUT>(linha, 1);
    if (u && s && !ligadas.count(s) && unidade_->ligartu(canal_, u, s) == 0)
      ligadas.insert(s);
  }
}
