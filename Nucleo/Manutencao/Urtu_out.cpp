/*
 * Implements the output-channel dialog on the shared frame: the remote input channel that feeds
 * the output, and the local blocks that read it. Choosing a unit or device refills the second
 * combo of its group, and nothing reaches the network until GravaDados. That method renames the
 * channel, then settles the origin, then the destinations; the order matters because the later
 * steps use the channel's current name. Destinations are tracked by block, the object kept in
 * column 1 of each row.
 */
#include "Nucleo/Manutencao/Urtu_out.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Ucomm.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <set>

namespace {

// The inner port of a unit's input channel.
GRPINP *PortaEntrada(RTU *u, VARINP *canal)
{
  // The port is matched by the address of its outer channel, so names play no part. The unit must
  // have a model; null means no port belongs to the channel.
  MODEL *m = u->model();
  for (int i = 1; i <= m->ngrpinp(); ++i)
    if (m->grpinp(i)->fora == canal)
      return m->grpinp(i);
  return nullptr;
}

// Binds the block to the unit and to the channel's name, and switches it on.
void LigaBloco(RTU *u, VAROUT *canal, iMODEL *bloco)
{
  // The block receives the name the channel has now, so any renaming must come before. It is
  // switched on last, once it has both the name and the unit.
  bloco->setvar(canal->name());
  bloco->setdevice(u, 0);
  bloco->liga();
}

} // namespace

TwRTU_OUT::TwRTU_OUT(QWidget *dono, int /*novo*/, VAROUT *canal, RTU *unidade)
    : TwRTU_CANAL(dono,
                  {"wRTU_OUT", QStringLiteral("Editar Canal de Saída"), QStringLiteral("Origem Remota do Sinal"),
                   QStringLiteral("Destino Local do Sinal"), "lblDispositivo", "cmbDispositivo", "lblVariavel",
                   "cmbVariavel", "btnAddDispositivo", QStringLiteral("Dispositivo / UTR:"),
                   QStringLiteral("Variável / Canal:"),
                   {QStringLiteral("Dispositivo / UTR"), QStringLiteral("Variável / Canal")}},
                  canal, false, unidade),
      canal_(canal)
{
  // The frame connects only its own target and variable combos, so this constructor connects
  // cmbRtu itself. The device and variable members below point to the frame's widgets.
  lblRtu = Cria<QLabel>(grpOrigem, "lblRtu", QStringLiteral("UTR:"));
  cmbRtu = Cria<QComboBox>(grpOrigem, "cmbRtu");
  lblCanalEntrada = Cria<QLabel>(grpOrigem, "lblCanalEntrada", QStringLiteral("Canal de Entrada:"));
  cmbCanalEntrada = Cria<QComboBox>(grpOrigem, "cmbCanalEntrada");
  FormOrigem->addRow(lblRtu, cmbRtu);
  FormOrigem->addRow(lblCanalEntrada, cmbCanalEntrada);
  lblDispositivo = lblAlvo;
  cmbDispositivo = cmbAlvo;
  lblVariavel = lblPar;
  cmbVariavel = cmbPar;
  btnAddDispositivo = btnMais;
  connect(cmbRtu, &QComboBox::currentIndexChanged, this, [this] { cmbRtuChange(); });
}

void TwRTU_OUT::LimpaCampos()
{
  // The three combos with handlers are blocked while they are emptied; MostraOrigens and
  // MostraDestinos set the enabled states afterwards.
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
  // Null when the channel has no origin or its origin is not a remote unit; no unit is then
  // selected.
  auto *fonte = dynamic_cast<RTU *>(unidade_->origemporta(canal_));
  {
    const QSignalBlocker b(cmbRtu);
    cmbRtu->clear();
    for (RTU *u : UTRs(SistemaAtual))
      if (u->model() && u->model()->ninp() > 0)
        AdicionaItemCombo(cmbRtu, rtu::NomeCompleto(u), u);
    cmbRtu->setCurrentIndex(fonte ? cmbRtu->findData(VarianteObjeto(fonte)) : -1);
  }
  // cmbRtuChange did not run while the signals were blocked, so the input channels are filled
  // here. Past the return below fonte is not null, because a unit is selected only when fonte was
  // found in the list.
  cmbCanalEntrada->clear();
  cmbCanalEntrada->setEnabled(cmbRtu->currentIndex() >= 0);
  if (cmbRtu->currentIndex() < 0)
    return;
  rtu::PreencheCanais(cmbCanalEntrada, fonte, true);
  GRPOUT *porta = unidade_->model()->grpout(canal_->name());
  // The port's connection is cast only after its kind is confirmed. The input channel to select is
  // the outer channel of that remote port.
  auto *gi = porta && porta->ptrcnx && porta->ptrcnx->e(TV_GRPINP) ? static_cast<GRPINP *>(porta->ptrcnx) : nullptr;
  cmbCanalEntrada->setCurrentIndex(gi ? cmbCanalEntrada->findData(VarianteObjeto(gi->fora)) : -1);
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
      // Relays and other devices are offered only when they have at least one block that could
      // read the channel; units are chosen by their inputs instead.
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
  // Each variable reading the channel gives one row, which keeps the block that owns the variable.
  // A variable without a device leaves the first cell empty.
  for (VARINP *x : canal_->fanout) {
    DEVICE *d = DispositivoDaVariavel(x);
    rtu::NovaLinha(lvSaidas, {d ? DoMotor(d->name()) : QString(), TextoBlocoIMODEL(x->partof)}, {d, x->partof});
  }
  cmbVariavel->setEnabled(false);
  btnAddDispositivo->setEnabled(false);
}

void TwRTU_OUT::cmbRtuChange()
{
  auto *u = cmbRtu->currentIndex() < 0 ? nullptr : ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  if (!u) {
    cmbCanalEntrada->setEnabled(false);
    return;
  }
  // No input channel is selected after the refill. If the user picks a unit and stops there,
  // GravaOrigem finds the choice incomplete and keeps the present origin.
  rtu::PreencheCanais(cmbCanalEntrada, u, true);
  cmbCanalEntrada->setEnabled(true);
}

void TwRTU_OUT::AlvoMudou()
{
  auto *d = cmbDispositivo->currentIndex() < 0 ? nullptr
                                                : ObjetoCombo<DEVICE>(cmbDispositivo, cmbDispositivo->currentIndex());
  {
    // With signals blocked ParMudou does not run, so "+" is turned off by hand below; choosing a
    // block later calls ParMudou, which may enable it.
    const QSignalBlocker b(cmbVariavel);
    cmbVariavel->clear();
    for (iMODEL *bloco : BlocosIMODELDoDispositivo(d))
      AdicionaItemCombo(cmbVariavel, TextoBlocoIMODEL(bloco), static_cast<BLC *>(bloco));
    cmbVariavel->setCurrentIndex(-1);
  }
  cmbVariavel->setEnabled(d != nullptr);
  btnAddDispositivo->setEnabled(false);
}

void TwRTU_OUT::GravaDados()
{
  canal_->setname(NomeDigitado().c_str());
  GravaOrigem();
  GravaDestinos();
}

void TwRTU_OUT::GravaOrigem()
{
  if (cmbRtu->currentIndex() < 0 || cmbCanalEntrada->currentIndex() < 0)
    return;
  auto *u = ObjetoCombo<RTU>(cmbRtu, cmbRtu->currentIndex());
  auto *entrada = ObjetoCombo<VARINP>(cmbCanalEntrada, cmbCanalEntrada->currentIndex());
  // A port is found only when both u and entrada are set, so u can be used without a further test
  // after the return below.
  GRPINP *fonte = u && entrada ? PortaEntrada(u, entrada) : nullptr;
  GRPOUT *porta = unidade_->model()->grpout(canal_->name());
  if (!fonte || !porta || porta->ptrcnx == fonte)
    return;
  // A channel that already has an origin refuses a new link, so the old one is cut first. The link
  // is then made from the source unit's side, with the edited unit as the destination.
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
  for (int i = canal_->fanout.n(); i >= 1; --i) {
    // Going from the last reader to the first keeps the lower indexes valid while readers are
    // removed.
    VARINP *x = canal_->fanout[i];
    if (listados.count(x->partof)) {
      // Only the variable the block itself returns from var() takes the new name; another variable
      // of the same block keeps its own.
      auto *bloco = dynamic_cast<iMODEL *>(x->partof);
      if (bloco && bloco->var() == x)
        x->setname(canal_->name());
      continue;
    }
    // desligaout may leave the reader in place. If there were 3 readers before the call and there
    // are still 3 after it, the variable is detached directly from the channel.
    const int antes = canal_->fanout.n();
    unidade_->desligaout(canal_, i);
    if (canal_->fanout.n() == antes)
      canal_->desliga(x, 1);
  }
  // Taken after the releases, so blocks that were kept are not bound a second time below.
  std::set<BLC *> ligados;
  for (VARINP *x : canal_->fanout)
    ligados.insert(x->partof);
  for (int l = 0; l < lvSaidas->topLevelItemCount(); ++l) {
    // A row without a block, or whose block is not an iMODEL, gives null and is skipped.
    auto *bloco = dynamic_cast<iMODEL *>(ObjetoItem<BLC>(lvSaidas->topLevelItem(l), 1));
    if (bloco && !ligados.count(bloco)) {
      LigaBloco(unidade_, canal_, bloco);
      ligados.insert(bloco);
    }
  }
}
