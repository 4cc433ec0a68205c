#include "Nucleo/Manutencao/Urtu_out.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Ucomm.h"
#include "Nucleo/Manutencao/Urtu_inp.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// The inner port of a unit's input channel.
GRPINP *PortaEntrada(RTU *u, VARINP *canal)
{
  MODEL *m = u->model();
  for (int i = 1; i <= m->ngrpinp(); ++i)
    if (m->grpinp(i)->fora == canal)
      return m->grpinp(i);
  return nullptr;
}

// Binds the block to the unit and to the channel, and switches it on.
void LigaBloco(RTU *u, VAROUT *canal, iMODEL *bloco)
{
  bloco->setvar(canal->name());
  bloco->setdevice(u, 0);
  bloco->liga();
}

} // namespace

TwRTU_OUT::TwRTU_OUT(QWidget *dono, int /*novo*/, VAROUT *canal, RTU *unidade)
    : DialogoBase(dono), unidade_(unidade), canal_(canal),
      subest_(dynamic_cast<SUBEST *>(unidade->container()))
{
  setObjectName("wRTU_OUT");
  setWindowTitle(QStringLiteral("Editar Canal de Saída"));

  lblNome = Cria<QLabel>(this, "lblNome", QStringLiteral("Nome:"));
  edtNome = Cria<QLineEdit>(this, "edtNome");
  auto *nome = new QHBoxLayout;
  nome->addWidget(lblNome);
  nome->addWidget(edtNome, 1);

  grpOrigem = Cria<QGroupBox>(this, "grpOrigem", QStringLiteral("Origem Remota do Sinal"));
  lblRtu = Cria<QLabel>(grpOrigem, "lblRtu", QStringLiteral("UTR:"));
  cmbRtu = Cria<QComboBox>(grpOrigem, "cmbRtu");
  lblCanalEntrada = Cria<QLabel>(grpOrigem, "lblCanalEntrada", QStringLiteral("Canal de Entrada:"));
  cmbCanalEntrada = Cria<QComboBox>(grpOrigem, "cmbCanalEntrada");
  auto *origem = new QFormLayout(grpOrigem);
  origem->addRow(lblRtu, cmbRtu);
  origem->addRow(lblCanalEntrada, cmbCanalEntrada);

  grpDestino = Cria<QGroupBox>(this, "grpDestino", QStringLiteral("Destino Local do Sinal"));
  lblDispositivo = Cria<QLabel>(grpDestino, "lblDispositivo", QStringLiteral("Dispositivo / UTR:"));
  cmbDispositivo = Cria<QComboBox>(grpDestino, "cmbDispositivo");
  lblVariavel = Cria<QLabel>(grpDestino, "lblVariavel", QStringLiteral("Variável / Canal:"));
  cmbVariavel = Cria<QComboBox>(grpDestino, "cmbVariavel");
  btnAddDispositivo = Cria<QPushButton>(grpDestino, "btnAddDispositivo", QStringLiteral("+"));
  btnAddDispositivo->setFixedWidth(btnAddDispositivo->sizeHint().height());
  lvSaidas = rtu::CriaLista(grpDestino, "lvSaidas",
                            {QStringLiteral("Dispositivo / UTR"), QStringLiteral("Variável / Canal")}, {176, 190},
                            true, ppmDestino, ppmiExcluirDestino);
  auto *variavelMais = new QHBoxLayout;
  variavelMais->addWidget(cmbVariavel, 1);
  variavelMais->addWidget(btnAddDispositivo);
  auto *escolha = new QFormLayout;
  escolha->addRow(lblDispositivo, cmbDispositivo);
  escolha->addRow(lblVariavel, variavelMais);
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
  connect(cmbDispositivo, &QComboBox::currentIndexChanged, this, [this] { cmbDispositivoChange(); });
  connect(cmbVariavel, &QComboBox::currentIndexChanged, this, [this] { cmbVariavelChange(); });
  connect(btnAddDispositivo, &QPushButton::clicked, this, [this] { btnAddDispositivoClick(); });
  connect(ppmiExcluirDestino, &QAction::triggered, this, [this] { ppmiExcluirDestinoClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
}

void TwRTU_OUT::FormShow()
{
  LimpaCampos();
  MostraDados();
}

void TwRTU_OUT::LimpaCampos()
{
  const QSignalBlocker b1(cmbRtu), b2(cmbDispositivo), b3(cmbVariavel);
  edtNome->clear();
  cmbRtu->clear();
  cmbCanalEntrada->clear();
  cmbDispositivo->clear();
  cmbVariavel->clear();
  lvSaidas->clear();
}

void TwRTU_OUT::MostraDados()
{
  edtNome->setText(DoMotor(canal_->name()));
  edtNomeChange();
  MostraOrigens();
  MostraDestinos();
}

void TwRTU_OUT::MostraOrigens()
{
  auto *fonte = dynamic_cast<RTU *>(unidade_->origemporta(canal_));
  {
    const QSignalBlocker b(cmbRtu);
    cmbRtu->clear();
    for (RTU *u : UTRs(SistemaAtual))
      if (u->model() && u->model()->ninp() > 0)
        AdicionaItemCombo(cmbRtu, rtu::NomeCompleto(u->container() ? u->container()->name() : "", u->name()), u);
    cmbRtu->setCurrentIndex(fonte ? cmbRtu->findData(VarianteObjeto(fonte)) : -1);
  }
  cmbCanalEntrada->clear();
  if (cmbRtu->currentIndex() < 0) {
    cmbCanalEntrada->setEnabled(false);
    return;
  }
  MODEL *m = fonte->model();
  for (int i = 1; i <= m->ninp(); ++i)
    AdicionaItemCombo(cmbCanalEntrada, DoMotor(m->inp(i)->name()), m->inp(i));
  GRPOUT *porta = unidade_->model()->grpout(canal_->name());
  auto *gi = porta && porta->ptrcnx && porta->ptrcnx->e(TV_GRPINP) ? static_cast<GRPINP *>(porta->ptrcnx) : nullptr;
  cmbCanalEntrada->setCurrentIndex(gi ? cmbCanalEntrada->findData(VarianteObjeto(gi->fora)) : -1);
  cmbCanalEntrada->setEnabled(true);
}

void TwRTU_OUT::MostraDestinos()
{
  {
    const QSignalBlocker b(cmbDispositivo);
    cmbDispositivo->clear();
    if (subest_) {
      for (RTU *u : UTRsDaSubestacao(subest_))
        if (u->model() && u->model()->ninp() > 0)
          AdicionaItemCombo(cmbDispositivo, DoMotor(u->name()), static_cast<DEVICE *>(u));
      for (int i = 1; i <= subest_->maxrele(); ++i)
        if (!BlocosIMODELDoDispositivo(subest_->rele(i)).empty())
          AdicionaItemCombo(cmbDispositivo, DoMotor(subest_->rele(i)->name()), static_cast<DEVICE *>(subest_->rele(i)));
      for (int i = 1; i <= subest_->maxdevice(); ++i)
        if (!BlocosIMODELDoDispositivo(subest_->device(i)).empty())
          AdicionaItemCombo(cmbDispositivo, DoMotor(subest_->device(i)->name()), subest_->device(i));
    }
    cmbDispositivo->setCurrentIndex(-1);
  }
  lvSaidas->clear();
  for (VARINP *x : canal_->fanout) {
    DEVICE *d = DispositivoDaVariavel(x);
    rtu::NovaLinha(lvSaidas, {d ? DoMotor(d->name()) : QString(), TextoBlocoIMODEL(x->partof)}, {d, x->partof});
  }
  cmbVariavel->setEnabled(false);
  btnAddDispositivo->setEnabled(false);
}

void TwRTU_OUT::edtNomeChange()
{
  const QByteArray nome = ParaMotor(Aparado(edtNome->text())).c_str();
  bool livre = !nome.isEmpty();
  MODEL *m = unidade_->model();
  for (int i = 1; livre && i <= m->nout(); ++i)
    livre = m->out(i) == canal_ || nome != m->out(i)->name();
  btnOk->setEnabled(livre);
}

void TwRTU_OUT::cmbRtuChange()
{
  auto *u = cmbRtu->currentIndex() < 0 ? nullptr : ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  if (!u) {
    cmbCanalEntrada->setEnabled(false);
    return;
  }
  cmbCanalEntrada->clear();
  MODEL *m = u->model();
  for (int i = 1; i <= m->ninp(); ++i)
    AdicionaItemCombo(cmbCanalEntrada, DoMotor(m->inp(i)->name()), m->inp(i));
  cmbCanalEntrada->setCurrentIndex(-1);
  cmbCanalEntrada->setEnabled(true);
}

void TwRTU_OUT::cmbDispositivoChange()
{
  auto *d = cmbDispositivo->currentIndex() < 0 ? nullptr
                                                : ObjetoCombo<DEVICE>(cmbDispositivo, cmbDispositivo->currentIndex());
  {
    const QSignalBlocker b(cmbVariavel);
    cmbVariavel->clear();
    for (iMODEL *bloco : BlocosIMODELDoDispositivo(d))
      AdicionaItemCombo(cmbVariavel, TextoBlocoIMODEL(bloco), static_cast<BLC *>(bloco));
    cmbVariavel->setCurrentIndex(-1);
  }
  cmbVariavel->setEnabled(d != nullptr);
  btnAddDispositivo->setEnabled(false);
}

void TwRTU_OUT::cmbVariavelChange()
{
  auto *bloco = cmbVariavel->currentIndex() < 0 ? nullptr : ObjetoCombo<BLC>(cmbVariavel, cmbVariavel->currentIndex());
  bool livre = bloco != nullptr;
  for (int l = 0; livre && l < lvSaidas->topLevelItemCount(); ++l)
    livre = ObjetoItem<BLC>(lvSaidas->topLevelItem(l), 1) != bloco;
  btnAddDispositivo->setEnabled(livre);
}

void TwRTU_OUT::btnAddDispositivoClick()
{
  if (cmbDispositivo->currentIndex() < 0 || cmbVariavel->currentIndex() < 0)
    return;
  rtu::NovaLinha(lvSaidas, {Aparado(cmbDispositivo->currentText()), cmbVariavel->currentText()},
                 {ObjetoCombo<DEVICE>(cmbDispositivo, cmbDispositivo->currentIndex()),
                  ObjetoCombo<BLC>(cmbVariavel, cmbVariavel->currentIndex())});
  cmbVariavelChange();
}

void TwRTU_OUT::ppmiExcluirDestinoClick()
{
  const QList<QTreeWidgetItem *> linhas = lvSaidas->selectedItems();
  if (linhas.isEmpty())
    return;
  qDeleteAll(linhas);
  if (cmbVariavel->currentIndex() >= 0)
    cmbVariavelChange();
}

void TwRTU_OUT::btnOkClick()
{
  if (!btnOk->isEnabled())
    return;
  GravaDados();
  done(Resultado::Ok);
}

void TwRTU_OUT::GravaDados()
{
  canal_->setname(ParaMotor(Aparado(edtNome->text())).c_str());
  GravaOrigem();
  GravaDestinos();
}

void TwRTU_OUT::GravaOrigem()
{
  if (cmbRtu->currentIndex() < 0 || cmbCanalEntrada->currentIndex() < 0)
    return;
  auto *u = ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  auto *entrada = ObjetoCombo<VARINP>(cmbCanalEntrada, cmbCanalEntrada->currentIndex());
  GRPINP *fonte = u && entrada ? PortaEntrada(u, entrada) : nullptr;
  GRPOUT *porta = unidade_->model()->grpout(canal_->name());
  if (!fonte || !porta || porta->ptrcnx == fonte)
    return;
  if (unidade_->origemporta(canal_))
    unidade_->desligasaida(canal_);
  u->ligartu(entrada, unidade_, canal_);
}

void TwRTU_OUT::GravaDestinos()
{
  std::set<BLC *> listados;
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l)
    if (auto *b = ObjetoItem<BLC>(lvSaidas->topLevelItem(l), 1))
      listados.insert(b);
  // Blocks kept read the channel under its present name; the others are released.
  for (int i = canal_->fanout.n; i >= 1; --i) {
    VARINP *x = canal_->fanout[i];
    if (listados.count(x->partof)) {
      auto *bloco = dynamic_cast<iMODEL *>(x->partof);
      if (bloco && bloco->var() == x)
        x->setname(canal_->name());
      continue;
    }
    const int antes = canal_->fanout.n;
    unidade_->desligaout(canal_, i);
    if (canal_->fanout.n == antes)
      canal_->desliga(x, 1);
  }
  std::set<BLC *> ligados;
  for (VARINP *x : canal_->fanout)
    ligados.insert(x->partof);
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l) {
    auto *bloco = dynamic_cast<iMODEL *>(ObjetoItem<BLC>(lvSaidas->topLevelItem(l), 1));
    if (bloco && !ligados.count(bloco)) {
      LigaBloco(unidade_, canal_, bloco);
      ligados.insert(bloco);
    }
  }
}
