/*
 * Extends the model-parameter dialog with a relay's bases and a second edit for the pickup in
 * engineering units. FormActivate drives the work: DeterminaTensaoBase finds the voltage through
 * the relay's measuring inputs and sets the bases, DeterminaUnidadePickup turns them into one
 * factor, and the pickup cell of the grid times that factor fills EditPickup. The grid holds the
 * value that OK stores, in per unit; EditPickup is a scaled view of it. The flag temPickup_
 * governs the coupling, and once it is false the dialog works as the plain parameter dialog.
 */
#include "Nucleo/Manutencao/Umodel_rele.h"

#include "Nucleo/Manutencao/FuncoesRele.h"
#include "Nucleo/Manutencao/Ubarmto.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Uicons.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "utils/global.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// At most six decimals with no padding, so 2.5 is not shown as 2.500000; a pickup converted to per
// unit is rounded to this precision too.
QString Formata(double v)
{
  return FormatFloat("0.######", v);
}

} // namespace

// The base constructor has to run first, because this one rearranges the layouts it built and
// searches the grid for its pickup row. The model may be null, which gives an empty name; the
// relay may not.
TwMODEL_RELE::TwMODEL_RELE(QWidget *dono, RELE *rele, MODEL *model) : TwMODEL(dono, model), rele_(rele)
{
  if (!rele)
    throw std::runtime_error("Relé indefinido!");
  setObjectName("wMODEL_RELE");

  ModelId = Cria<QComboBox>(GroupDIdentificacao, "ModelId");
  ModelId->addItem(model ? DoMotor(model->name()) : QString());
  ModelId->setCurrentIndex(0);
  EditPARMId->hide();
  GroupDIdentificacao->layout()->addWidget(ModelId);
  // The cast relies on TwMODEL giving this group a QHBoxLayout; with another kind of layout there
  // it would be undefined behaviour. The same holds for the QVBoxLayout of the dialog further
  // down.
  static_cast<QHBoxLayout *>(GroupDIdentificacao->layout())->setStretchFactor(ModelId, 1);

  GroupConexaoRele = Cria<QGroupBox>(this, "GroupConexaoRele", QStringLiteral("Conexão do Relé"));
  LabelTensaoBase = Cria<QLabel>(GroupConexaoRele, "LabelTensaoBase", QStringLiteral("Tensão Base (kV)"));
  EditTensaoBase = Cria<QLineEdit>(GroupConexaoRele, "EditTensaoBase");
  EditTensaoBase->setReadOnly(true);
  FundoInativo(EditTensaoBase);
  ButtonEditarTensaoBase = Cria<QPushButton>(GroupConexaoRele, "ButtonEditarTensaoBase");
  ButtonEditarTensaoBase->setIcon(Icone("acao/editar"));
  ButtonEditarTensaoBase->setToolTip(QStringLiteral("Editar tensão base nos dados do barramento."));
  // Push buttons in a Qt dialog are auto-default, so without this Enter could open the bus-bar
  // dialog instead of confirming.
  ButtonEditarTensaoBase->setAutoDefault(false);
  LabelPotenciaBase = Cria<QLabel>(GroupConexaoRele, "LabelPotenciaBase", QStringLiteral("Potência Base (MVA)"));
  EditPotenciaBase = Cria<QLineEdit>(GroupConexaoRele, "EditPotenciaBase");
  EditPotenciaBase->setReadOnly(true);
  FundoInativo(EditPotenciaBase);
  LabelPickup = Cria<QLabel>(GroupConexaoRele, "LabelPickup", QStringLiteral("Pickup (unidade)"));
  EditPickup = Cria<QLineEdit>(GroupConexaoRele, "EditPickup");
  auto *g = new QGridLayout(GroupConexaoRele);
  g->addWidget(LabelTensaoBase, 0, 0);
  g->addWidget(EditTensaoBase, 0, 1);
  g->addWidget(ButtonEditarTensaoBase, 0, 2);
  g->addWidget(LabelPotenciaBase, 1, 0);
  g->addWidget(EditPotenciaBase, 1, 1);
  g->addWidget(LabelPickup, 2, 0);
  g->addWidget(EditPickup, 2, 1);
  g->setColumnStretch(1, 1);
  static_cast<QVBoxLayout *>(layout())->insertWidget(1, GroupConexaoRele);

  // OK checks the pickup typed in the edit before the grid's own checks.
  disconnect(BitBtnDeviceOK, &QPushButton::clicked, this, nullptr);
  // The disconnect above removes this dialog's own handlers of the click, so the inherited handler
  // runs once, from the end of OkClick, and not also directly from the button.
  connect(BitBtnDeviceOK, &QPushButton::clicked, this, &TwMODEL_RELE::OkClick);
  // textEdited reports typing but not setText, so texts that the code puts in the edit do not
  // travel back to the grid.
  connect(EditPickup, &QLineEdit::textEdited, this, &TwMODEL_RELE::EditPickupChange);
  // cellChanged also fires when code writes a cell, which is why GravaPickup has to block the
  // grid's signals.
  connect(GridPARM, &QTableWidget::cellChanged, this, &TwMODEL_RELE::GridPARMSetEditText);
  connect(ButtonEditarTensaoBase, &QPushButton::clicked, this, &TwMODEL_RELE::ButtonEditarTensaoBaseClick);

  // A base of 1 kV keeps the divisors nonzero until a real voltage is found.
  DefineBases(1.0);
  temPickup_ = LinhaPickup() >= 0;
}

void TwMODEL_RELE::FormShow()
{
  FormActivate();
}

// The order matters: the voltage search may clear temPickup_, the unit needs the bases that search
// set, and the texts need both. It runs when the dialog is shown and again after the bus-bar
// dialog, and both times the edit is refilled from the grid, so the per-unit value is the one
// kept.
void TwMODEL_RELE::FormActivate()
{
  setWindowTitle(QStringLiteral("Editar Parâmetros de Modelo"));
  DeterminaTensaoBase();
  if (!temPickup_) {
    GroupConexaoRele->hide();
    return;
  }
  DeterminaUnidadePickup();
  EditTensaoBase->setText(Formata(tensaoBase_));
  EditPotenciaBase->setText(Formata(potenciaBase_));
  // With a base of 418.37 A, a cell of 1.2 shows as about 502.04 A.
  EditPickup->setText(Formata(ValorPickup() * fatorPickup_));
}

void TwMODEL_RELE::DefineBases(double kv)
{
  tensaoBase_ = kv;
  potenciaBase_ = MVAbase;
  correnteBase_ = potenciaBase_ * 1000.0 / (std::sqrt(3.0) * tensaoBase_);
  impedanciaBase_ = tensaoBase_ * tensaoBase_ / potenciaBase_;
  frequenciaBase_ = Hzbase;
}

// Leaves the voltage in kv and, as a side effect, the bus bar behind it in barraBase_. The two
// tests are not exclusive: when the node yields both a BARMTO and a BARRA, the BARRA is read last
// and its values stay. On false, kv is untouched.
bool TwMODEL_RELE::TensaoDoNo(NO *no, double &kv)
{
  bool achou = false;
  if (no->typ() == 'B')
    if (BARMTO *b = no->barmto()) {
      barraBase_ = b;
      kv = b->vnom();
      achou = true;
    }
  if (BARRA *barra = no->barra()) {
    barraBase_ = barra->barmto(1);
    kv = barra->vnom();
    achou = true;
  }
  return achou;
}

// A shunt is read at its single node; a series device at its first end, or at the second when the
// first has no BARRA. Other devices give false and leave kv and barraBase_ as they were.
bool TwMODEL_RELE::TensaoDoDispositivo(DEVICE *d, double &kv)
{
  BARRA *barra = nullptr;
  if (auto *s = dynamic_cast<SHUNT *>(d); s && std::strcmp(d->group(), "SHUNT") == 0)
    barra = s->no() ? s->no()->barra() : nullptr;
  else if (auto *r = dynamic_cast<SERIE *>(d)) {
    barra = r->no01() ? r->no01()->barra() : nullptr;
    if (!barra && r->no02())
      barra = r->no02()->barra();
  }
  if (!barra)
    return false;
  barraBase_ = barra->barmto(1);
  kv = barra->vnom();
  return true;
}

// The inputs are searched in the relay's whole model, not in the sub-model being edited. Each
// later source is tried only while nothing was found, so a voltage input wins over a current
// input, and that over a frequency input.
void TwMODEL_RELE::DeterminaTensaoBase()
{
  MODEL *m = rele_->model();
  int nTP = 0, nTC = 0;
  bool gerador = false, frequencia = false, potencia = false;
  unsigned char comunicacao = 0;
  EntradasFuncaoRele(IndiceFuncaoRele(QString::fromLatin1(rele_->type())), nTP, nTC, gerador, frequencia, potencia,
                     comunicacao);
  // Cleared first so that a repeated search that finds nothing does not keep the earlier bus bar,
  // and with it an enabled button.
  barraBase_ = nullptr;
  double kv = 0.0;
  bool achou = false;
  if (nTP) {
    BLC *tens = BlocoDoSubgrupo(m, "Fnc#TP", "TENS");
    if (auto *n = dynamic_cast<INPNO *>(tens); n && n->no())
      achou = TensaoDoNo(n->no(), kv);
    else if (auto *d = dynamic_cast<INPDEVC *>(tens); d && d->device())
      achou = TensaoDoDispositivo(d->device(), kv);
  }
  if (nTC && !achou)
    if (auto *d = dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(m, "Fnc#TC", "CORR")); d && d->device())
      achou = TensaoDoDispositivo(d->device(), kv);
  if (frequencia && !achou)
    if (auto *n = dynamic_cast<INPNO *>(BlocoDoSubgrupo(m, "Fnc#FR", "FREQ")); n && n->no())
      achou = TensaoDoNo(n->no(), kv);
  ButtonEditarTensaoBase->setEnabled(barraBase_ != nullptr);
  if (achou && kv > 0.0) {
    DefineBases(kv);
  } else {
    GroupConexaoRele->hide();
    // Clearing the flag also stops both copying handlers and the extra check in OkClick, so a
    // hidden edit cannot hold up OK.
    temPickup_ = false;
  }
}

// Sets the factor that takes the pickup from per unit to the shown unit; the way back divides by
// it. At 138 kV and 60 Hz the kV/Hz factor is 2.3, so 1.1 per unit reads 2.53. The bases must
// already be those of the relay's voltage.
void TwMODEL_RELE::DeterminaUnidadePickup()
{
  switch (IndiceFuncaoRele(QString::fromLatin1(rele_->type()))) {
  case 2:
  case 7:
    unidadePickup_ = "Ohm";
    fatorPickup_ = impedanciaBase_;
    break;
  case 3:
    unidadePickup_ = "kV/Hz";
    fatorPickup_ = tensaoBase_ / frequenciaBase_;
    break;
  case 4:
  case 5:
  case 9:
  case 15:
  case 16:
    unidadePickup_ = "kV";
    fatorPickup_ = tensaoBase_;
    break;
  case 8:
  case 11:
  case 12:
  case 13:
  case 14:
  case 20:
    unidadePickup_ = "A";
    fatorPickup_ = correnteBase_;
    break;
  case 18:
  case 19:
    unidadePickup_ = "Hz";
    fatorPickup_ = 1.0;
    break;
  default:
    unidadePickup_ = "pu";
    fatorPickup_ = 1.0;
  }
  LabelPickup->setText("Pickup (" + unidadePickup_ + ")");
}

// Searched again at each use, so no row number is kept that could go stale; -1 when the grid has
// no such row.
int TwMODEL_RELE::LinhaPickup() const
{
  for (int l = 0; l < GridPARM->rowCount(); ++l)
    if (GridPARM->Celula(l, 0) == "pickup")
      return l;
  return -1;
}

// A cell that is not a number reads as 0 here, while a missing row throws; callers test temPickup_
// first, so they do not reach the throw.
double TwMODEL_RELE::ValorPickup() const
{
  const int l = LinhaPickup();
  if (l < 0)
    throw std::runtime_error("Parâmetro pickup não encontrado!");
  const QString t = GridPARM->Celula(l, 2);
  return EhNumero(t) ? TextoParaReal(t) : 0.0;
}

void TwMODEL_RELE::GravaPickup(double valor)
{
  const int l = LinhaPickup();
  if (l < 0)
    throw std::runtime_error("Parâmetro pickup não encontrado!");
  // Without the blocker the write would call GridPARMSetEditText, which would reformat EditPickup
  // under the user's cursor while a number is still being typed.
  const QSignalBlocker bloqueio(GridPARM);
  // 500 A on a base of 418.37 A is stored as 1.195115.
  GridPARM->PoeCelula(l, 2, Formata(valor));
}

void TwMODEL_RELE::EditPickupChange()
{
  // A text that is not a number is left for OK to refuse.
  if (temPickup_ && EhNumero(EditPickup->text()))
    GravaPickup(TextoParaReal(EditPickup->text()) / fatorPickup_);
}

// Reacts to the value column of the pickup row and ignores the other cells. A cell that is not a
// number puts "0" in the edit, which OkClick accepts; the bad cell itself is then refused by the
// grid's check.
void TwMODEL_RELE::GridPARMSetEditText(int linha, int coluna)
{
  if (!temPickup_ || coluna != 2 || linha != LinhaPickup())
    return;
  const QString t = GridPARM->Celula(linha, 2);
  EditPickup->setText(EhNumero(t) ? Formata(TextoParaReal(t) * fatorPickup_) : QStringLiteral("0"));
}

void TwMODEL_RELE::ButtonEditarTensaoBaseClick()
{
  if (!barraBase_)
    return;
  // Kept in a local because FormActivate resets barraBase_ and searches for it again.
  BARMTO *barra = barraBase_;
  int r;
  {
    TwBARMTO dlg(this, 0, barra);
    r = dlg.exec();
  }
  if (r == Resultado::Ok)
    EditTensaoBase->setText(Formata(barra->vnom()));
  // Runs after Cancel too. The per-unit pickup stays and its shown value follows the new base: 1.2
  // goes from about 502 A at 138 kV to about 1004 A at 69 kV.
  FormActivate();
}

// Tests the edit first, because EditPickupChange leaves a text that is not a number out of the
// grid; the grid would still hold the last good value and pass its own check.
void TwMODEL_RELE::OkClick()
{
  if (temPickup_ && !EhNumero(EditPickup->text())) {
    EditPickup->setFocus();
    EditPickup->selectAll();
    MsgErroId(1009);
    return;
  }
  BitBtnDeviceOKClick();
}
