/*
 * Edits one series device in a dialog: its two points, circuit, ratings and models.
 * CarregaDispositivo copies the device into the controls, ExisteErro checks them, and
 * GravaDispositivo writes them back, moving the branch in the graph if a point changed. The
 * circuit isn't typed but worked out by cmbPtoChange from the chosen pair of points.
 * GravaDispositivo relies on ExisteErro having returned false, since it uses both points without a
 * null test.
 */
#include "Nucleo/Manutencao/Serie/uSERIE.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Pairs a device type with the message id of its title when adding; the id after it is the title
// when editing, so TRANSF uses 1251 and 1252.
struct Caption
{
  const char *tipo;
  int adicionando;
};
constexpr Caption Captions[] = {{"TRANSF", 1251}, {"OLTC", 1253}, {"RAMAL", 1255}, {"DISP_SER", 1269}};

} // namespace

TwSERIE::TwSERIE(QWidget *dono, int novo, SERIE *device) : TwDEVICE(dono), Serie(device)
{
  setObjectName("wSERIE");
  setWindowTitle(QStringLiteral("wSERIE"));

  lblArea = Cria<QLabel>(grpConnection, "lblArea", QStringLiteral("Area...........:"));
  edtArea = EditLeitura(grpConnection, "edtArea");
  lblSubs = Cria<QLabel>(grpConnection, "lblSubs", QStringLiteral("Subestação...:"));
  edtSubs = EditLeitura(grpConnection, "edtSubs");
  CriaPonto(grpConnection, 1, lblPto01, cmbPto01, edtPto01, btnLogicPto01);
  CriaPonto(grpConnection, 2, lblPto02, cmbPto02, edtPto02, btnLogicPto02);
  lblCircuit = Cria<QLabel>(grpConnection, "lblCircuit", QStringLiteral("Circuito........:"));
  // Changed only through the choice of points.
  edtCircuit = EditLeitura(grpConnection, "edtCircuit");

  auto *conexao = new QFormLayout(grpConnection);
  conexao->addRow(lblArea, edtArea);
  conexao->addRow(lblSubs, edtSubs);
  for (auto [lbl, cmb, edt, btn] : {std::tuple{lblPto01, cmbPto01, edtPto01, btnLogicPto01},
                                    std::tuple{lblPto02, cmbPto02, edtPto02, btnLogicPto02}})
    conexao->addRow(lbl, LinhaPonto(cmb, edt, btn));
  conexao->addRow(lblCircuit, edtCircuit);

  // The activated signal comes from the user's choice only, so the setCurrentIndex calls in the
  // code don't start this handler.
  connect(cmbPto01, &QComboBox::activated, this, [this] { cmbPtoChange(cmbPto01, edtPto01, cmbPto02); });
  connect(cmbPto02, &QComboBox::activated, this, [this] { cmbPtoChange(cmbPto02, edtPto02, cmbPto01); });

  // A phase model other than 3 is handled as single-phase.
  Inicia(device, novo == 1, device->model3ph() == 3 ? 3 : 1);
}

void TwSERIE::MostraDados()
{
  grdNominal->setRowCount(2);
  grdNominal->PoeCelula(0, 0, "Snom");
  grdNominal->PoeCelula(0, 1, "MVA");
  grdNominal->PoeCelula(1, 0, "Smax");
  grdNominal->PoeCelula(1, 1, "MVA");

  const QString tipo = DoMotor(Serie->type());
  // Having no static model is reported at once, while a lack of dynamic ones below only sets a
  // flag.
  if (PreencheComboModelos(cmbModelFlow, tipo, GrupoEstatico) == 0) {
    SemModelosFluxo = true;
    MsgErroId(1190);
  }
  if (PreencheComboModelos(cmbModelDynamic, tipo, GrupoDinamico) == 0)
    SemModelosDinamicos = true;

  for (const Caption &c : Captions)
    if (tipo == c.tipo)
      setWindowTitle(Texto(Adicionando ? c.adicionando : c.adicionando + 1));
}

void TwSERIE::MostraModeloDinamico()
{
  grdDynamicParm->show();
  MostraParametrosModelo(grdDynamicParm, ModeloDinamico.get());
}

void TwSERIE::FormShow()
{
  CarregaDispositivo();
}

void TwSERIE::CarregaDispositivo()
{
  CarregaIdentificacao();
  MostraSubestacao(Serie, edtArea, edtSubs);

  GRAFO *g = Serie->grafo();
  // Both combos are filled and set before cmbPtoChange runs, because it reads the opposite point
  // as well.
  for (auto [cmb, no] : {std::pair{cmbPto01, Serie->no01()}, std::pair{cmbPto02, Serie->no02()}}) {
    if (Fases == 1)
      PreencheComboPontosCodigo1(cmb, g, true);
    else
      PreencheComboPontos(cmb, g, true);
    cmb->setCurrentIndex(no ? cmb->findData(VarianteObjeto(no)) : -1);
  }
  cmbPtoChange(cmbPto01, edtPto01, cmbPto02);
  cmbPtoChange(cmbPto02, edtPto02, cmbPto01);
  // The calls above put the lowest available circuit in this field, so the stored one is restored
  // last: a device on circuit 3 would otherwise show 1 if 1 were free.
  edtCircuit->setText(QString::number(static_cast<unsigned>(Serie->cir())));

  grdNominal->PoeCelula(0, 2, FormatFloat("0.00", Serie->snom()));
  grdNominal->PoeCelula(1, 2, FormatFloat("0.00", Serie->smax()));

  CarregaModeloFluxo();
  CarregaModeloDinamico();
}

// Looks the point up by the number in the combo's text, not by the item's data. Null if the device
// has no graph or the graph has no such point.
NO *TwSERIE::Ponto(QComboBox *combo) const
{
  GRAFO *g = Serie->grafo();
  return g ? g->buscano(TextoInteiro(combo->currentText())) : nullptr;
}

int TwSERIE::Circuito() const
{
  return TextoInteiro(edtCircuit->text());
}

// Updates the name beside the changed combo and proposes a circuit for the pair. A combo whose
// text gives no point is cleared, and the circuit then stays as it was.
void TwSERIE::cmbPtoChange(QComboBox *combo, QLineEdit *edt, QComboBox *outro)
{
  NO *no = Ponto(combo);
  if (!no) {
    combo->setCurrentIndex(-1);
    return;
  }
  BARMTO *b = no->typ() == 'B' ? no->barmto() : nullptr;
  edt->setText(b ? DoMotor(b->name()) : QStringLiteral("Nó"));
  NO *oposto = Ponto(outro);
  if (!oposto) {
    outro->setCurrentIndex(-1);
    return;
  }
  GRAFO *g = Serie->grafo();
  int c = 1;
  // Stops at a free circuit or at the one this device holds: if another branch has 1 and this one
  // has 2, the result is 2.
  for (RAMO *r; (r = g->buscaramo(no->id(), oposto->id(), c)) && r != Serie;)
    ++c;
  edtCircuit->setText(QString::number(c));
}

// Returns true to refuse the data. Only the first failing test is reported, so their order decides
// which message the user sees.
bool TwSERIE::ExisteErro()
{
  const QString nome = Aparado(edtName->text());
  GRAFO *g = Serie->grafo();
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  RAMO *outro = p1 && p2 ? g->buscaramo(p1->id(), p2->id(), Circuito()) : nullptr;
  int erro = 0;
  if (nome.isEmpty())
    erro = 1101;
  else if (ContaNomesIguais(Serie->container(), Serie, ParaMotor(nome).c_str()) >= 1)
    erro = 1141;
  else if (cmbPto01->currentIndex() == cmbPto02->currentIndex())
    erro = 1278;
  else if (outro && outro != Serie)
    erro = 1134;
  else if (Aparado(grdNominal->Celula(0, 2)).isEmpty() || Aparado(grdNominal->Celula(1, 2)).isEmpty()) {
    // Brings the ratings tab forward so that the empty cell is in view behind the message.
    pagModels->setCurrentWidget(tabNominal);
    erro = 1142;
  } else if (!p1)
    erro = 1294;
  else if (!p2)
    erro = 1295;
  if (erro) {
    MsgErroId(erro);
    return true;
  }
  // Both points are known to exist here, since a null one has set erro above.
  const int m1 = ModeloNo(p1), m2 = ModeloNo(p2);
  if (m1 != m2) {
    // An interface between single- and three-phase parts.
    MsgAtencaoId(1301);
    return false;
  }
  if (m1 != Fases) {
    MsgErroId(1305);
    return true;
  }
  return false;
}

void TwSERIE::GravaDados()
{
  GravaDispositivo();
}

// Moves the terminals first and sets the circuit afterwards, because the circuit was chosen for
// the new pair of points.
void TwSERIE::GravaDispositivo()
{
  GravaIdentificacao();
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  if (p1 != Serie->no01() || p2 != Serie->no02()) {
    GRAFO *g = Serie->grafo();
    // A graph held by a substation is changed through the substation; with another container the
    // graph is changed directly.
    auto *s = dynamic_cast<SUBEST *>(g->container());
    const int de1 = Serie->no01()->id();
    if (s)
      s->moveserie(Serie, de1, p1->id(), 1);
    else
      g->moveramo(Serie, de1, p1->id(), 1);
    // Read after terminal 1 has moved. Both terminals are moved even if one is unchanged: going
    // from 12-15 to 12-18 moves 12 to 12, then 15 to 18.
    const int de2 = Serie->no02()->id();
    if (s)
      s->moveserie(Serie, de2, p2->id(), 2);
    else
      g->moveramo(Serie, de2, p2->id(), 2);
  }
  Serie->cir(Circuito());
  Serie->setsnom(TextoParaReal(Aparado(grdNominal->Celula(0, 2))));
  Serie->setsmax(TextoParaReal(Aparado(grdNominal->Celula(1, 2))));
  GravaModeloFluxo();
  GravaModeloDinamico();
}
