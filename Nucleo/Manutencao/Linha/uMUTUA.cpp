/*
 * Edits a coupling between two lines through the members Linha1, the line in the combo, and
 * Linha2, the one from the picker. The constructor takes both from the coupling and may exchange
 * them so that the combo holds a line of the opening substation; Trocadas remembers this, and
 * GravaDados exchanges them back before writing. Each change of a line refreshes its substations
 * text and the common company. The coupling itself is not touched until GravaDados, after
 * ExisteErro has required two different three-phase lines with pi models.
 */
#include "Nucleo/Manutencao/Linha/uMUTUA.h"

#include "Nucleo/Config/Uselector.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/grpbuilt.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <utility>

namespace {

// "%s <--> %s": the line's end substations.
QString Pontas(LT *lt)
{
  if (!lt)
    return QString();
  auto nome = [](CONTAINER *c) { return c ? DoMotor(c->name()) : QString(); };
  return nome(lt->subest01()) + " <--> " + nome(lt->subest02());
}

// Whether the line's stored load-flow model is a pi model, the only one a coupling joins.
bool ModeloPi(LT *lt)
{
  // The unique_ptr deletes the model object once its type has been tested. A null result, another
  // model type and an engine exception all answer false, so the caller has a single refusal path.
  try {
    std::unique_ptr<MODEL> m(lt->data()->model(GrupoEstatico));
    return dynamic_cast<LTpi *>(m.get()) != nullptr;
  } catch (const EXCEPTION &) {
    return false;
  }
}

// True when s is at either end of the line; false for a null line.
bool TemPonta(LT *lt, SUBEST *s)
{
  return lt && (lt->subest01() == s || lt->subest02() == s);
}

} // namespace

TwMUTUA::TwMUTUA(QWidget *dono, int adicionando, SUBEST *subest, MUTUA *mutua)
    : TwDEVICE(dono), Mutua(mutua), Subest(subest), Linha1(mutua->lt01()), Linha2(mutua->lt02())
{
  setObjectName("wMUTUA");

  lblLT01 = Cria<QLabel>(grpConnection, "lblLT01", QStringLiteral("Linha 1........:"));
  cmbLT01 = Cria<QComboBox>(grpConnection, "cmbLT01");
  cmbLT01->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmbLT01->setMinimumContentsLength(16);
  lblSub1 = Cria<QLabel>(grpConnection, "lblSub1", QStringLiteral("Subestações.:"));
  edtSub01 = EditLeitura(grpConnection, "edtSub01");
  lblLT02 = Cria<QLabel>(grpConnection, "lblLT02", QStringLiteral("Linha 2........:"));
  edtLT02 = EditLeitura(grpConnection, "edtLT02");
  btnSelLT02 = Cria<QPushButton>(grpConnection, "btnSelLT02", QStringLiteral("..."));
  btnSelLT02->setToolTip(QStringLiteral("Selecionar Linha de Transmissão"));
  btnSelLT02->setFixedWidth(btnSelLT02->sizeHint().height());
  // Keeps Enter in the dialog from pressing the picker button, as push buttons in a dialog are
  // auto-default otherwise.
  btnSelLT02->setAutoDefault(false);
  lblSub2 = Cria<QLabel>(grpConnection, "lblSub2", QStringLiteral("Subestações.:"));
  edtSub02 = EditLeitura(grpConnection, "edtSub02");
  chbInvPol = Cria<QCheckBox>(grpConnection, "chbInvPol",
                              QStringLiteral("Inverte polaridade da mútua [ De-Para // Para-De ]"));
  cmbCompany->setEnabled(false);
  // Tab skips these fields, as they only display what the combo and the picker decide.
  for (QLineEdit *e : {edtSub01, edtLT02, edtSub02})
    e->setFocusPolicy(Qt::NoFocus);

  auto *conexao = new QFormLayout(grpConnection);
  conexao->addRow(lblLT01, cmbLT01);
  conexao->addRow(lblSub1, edtSub01);
  auto *linha2 = new QHBoxLayout;
  linha2->addWidget(edtLT02, 1);
  linha2->addWidget(btnSelLT02);
  conexao->addRow(lblLT02, linha2);
  conexao->addRow(lblSub2, edtSub02);
  conexao->addRow(chbInvPol);

  connect(cmbLT01, &QComboBox::activated, this, [this] { cmbLT01Change(); });
  connect(btnSelLT02, &QPushButton::clicked, this, &TwMUTUA::btnSelLT02Click);

  // Needs both lines, so a coupling that still lacks one is never exchanged. Example: opened from
  // S3 on a coupling of S1-S2 and S2-S3, the first line has no end at S3, so Linha1 becomes S2-S3
  // and Linha2 becomes S1-S2.
  Trocadas = Linha1 && Linha2 && !TemPonta(Linha1, subest);
  if (Trocadas)
    std::swap(Linha1, Linha2);
  Inicia(mutua, adicionando == 1, 3);
}

void TwMUTUA::MostraDados()
{
  // A coupling has no nominal values here, so that page is hidden and its grid emptied, and the
  // dynamic models are flagged as absent without a search.
  MostraPagina(tabNominal, false);
  grdNominal->setRowCount(0);
  if (PreencheComboModelos(cmbModelFlow, DoMotor(Mutua->type()), GrupoEstatico) == 0) {
    SemModelosFluxo = true;
    MsgErroId(1190);
  }
  SemModelosDinamicos = true;
  setWindowTitle(Texto(Adicionando ? 1271 : 1272));
  if (Trocadas) {
    const QString t = lblLT01->text();
    lblLT01->setText(lblLT02->text());
    lblLT02->setText(t);
  }
}

void TwMUTUA::FormShow()
{
  CarregaDados();
}

void TwMUTUA::CarregaDados()
{
  edtName->setText(Aparado(DoMotor(Mutua->name())));
  PreencheComboEmpresas(cmbCompany, false);
  cmbCompany->setCurrentIndex(-1);
  PreencheComboLinhasTrifasicas(cmbLT01, Subest, true);
  // A line that the combo does not list gives -1, and the handler called next then sets Linha1 to
  // null, which ExisteErro refuses with 1274.
  cmbLT01->setCurrentIndex(Linha1 ? cmbLT01->findData(VarianteObjeto(Linha1)) : -1);
  cmbLT01Change();
  MostraLinha2();
  chbInvPol->setChecked(Mutua->invrs() != 0);
  CarregaModeloFluxo();
  pagModels->setCurrentWidget(tabFlow);
}

// Makes the combo the source of Linha1. It is connected to activated, which fires on user action
// only, so CarregaDados calls it itself.
void TwMUTUA::cmbLT01Change()
{
  const int i = cmbLT01->currentIndex();
  Linha1 = i < 0 ? nullptr : ObjetoCombo<LT>(cmbLT01, i);
  edtSub01->setText(Pontas(Linha1));
  MostraEmpresa();
}

void TwMUTUA::MostraLinha2()
{
  edtSub02->setText(Pontas(Linha2));
  edtLT02->setText(Linha2 ? DoMotor(Linha2->name()) : QString());
}

// Selects a company only when both lines are present and have the same owner; otherwise the combo
// is left blank. It must run after either line changes.
void TwMUTUA::MostraEmpresa()
{
  EMPRESA *e = Linha1 && Linha2 && Linha1->owner() == Linha2->owner() ? Linha1->owner() : nullptr;
  cmbCompany->setCurrentIndex(e ? cmbCompany->findText(DoMotor(e->name())) : -1);
}

void TwMUTUA::btnSelLT02Click()
{
  TwSELECTOR seletor(this, Texto(1250), SistemaAtual ? SistemaAtual->area() : nullptr);
  seletor.Opcoes = {TwSELECTOR::selSubestacoes, TwSELECTOR::selLinhas};
  if (Linha2)
    seletor.AdicionaSelecionado(Linha2);
  // Cancelling keeps the present second line. Accepting with nothing chosen, or with a device that
  // is not a line, sets it to null, which ExisteErro later refuses with 1275.
  if (seletor.exec() == Resultado::Ok) {
    DEVICE *d = seletor.Dispositivos.empty() ? nullptr : seletor.Dispositivos.front();
    Linha2 = dynamic_cast<LT *>(d);
    MostraLinha2();
  }
  MostraEmpresa();
}

bool TwMUTUA::ExisteErro()
{
  int erro = 0;
  if (Aparado(edtName->text()).isEmpty())
    erro = 1101;
  else if (Linha1 && Linha1 == Linha2)
    erro = 1273;
  else if (!Linha1 || Linha1->model3ph() != 3)
    erro = 1274;
  else if (!Linha2 || Linha2->model3ph() != 3)
    erro = 1275;
  if (erro) {
    MsgErroId(erro);
    return true;
  }
  if (!ModeloPi(Linha1) || !ModeloPi(Linha2)) {
    // The engine's own message text is obtained by catching the exception raised by its error
    // routine. The form is refused whatever happens in this block.
    try {
      erromutua(100);
    } catch (const EXCEPTION &e) {
      MsgErro(DoMotor(e.msg()));
    }
    return true;
  }
  return false;
}

void TwMUTUA::GravaDados()
{
  Mutua->setname(ParaMotor(Aparado(edtName->text())).c_str());
  LT *l1 = Linha1, *l2 = Linha2;
  // Back from the order on screen to the roles stored in the coupling.
  if (Trocadas)
    std::swap(l1, l2);
  // A line cannot take a role while it holds the other: the end it leaves goes first. Two lines
  // exchanging their roles stay as they are (the coupling is the same).
  if (l1 == Mutua->lt02()) {
    // Example: a coupling of A and B changed to B and C. B still holds role 2, so C takes role 2
    // first and B is then free to take role 1.
    Mutua->setLT02(l2);
    Mutua->setLT01(l1);
  } else {
    Mutua->setLT01(l1);
    Mutua->setLT02(l2);
  }
  Mutua->setinvrs(chbInvPol->isChecked() ? 1 : 0);
  GravaModeloFluxo();
}
