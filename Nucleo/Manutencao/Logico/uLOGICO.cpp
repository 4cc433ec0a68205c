/*
 * Edits one LOGICO through a form whose grid holds three nominal rows followed by one status row
 * per phase. MostraDados builds the grid and its check boxes, so it has to run before CarregaDados
 * fills them; CarregaDados then copies the device in, and ExisteErro and GravaDados read the
 * widgets back. The check box at index i stands for phase i + 1 throughout. The pending circuit
 * number lives in the text of edtCircuit, which is recomputed when a point is chosen.
 */
#include "Nucleo/Manutencao/Logico/uLOGICO.h"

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

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString Ligado = QStringLiteral("Ligado");
const QString Desligado = QStringLiteral("Desligado");
// No numbered caption exists for a fuse.
const QString EditandoFusivel = QStringLiteral("Editando Fusível");

// The rows before it are the nominal values, so this is also their count, used as the limit when
// they are filled and checked.
constexpr int LinhaStatus = 3; // the first status row

} // namespace

TwLOGICO::TwLOGICO(QWidget *dono, int adicionando, LOGICO *logico) : TwDEVICE(dono), Logico(logico)
{
  setObjectName("wLOGICO");

  lblArea = Cria<QLabel>(grpConnection, "lblArea", QStringLiteral("Area...........:"));
  edtArea = EditLeitura(grpConnection, "edtArea");
  lblSubs = Cria<QLabel>(grpConnection, "lblSubs", QStringLiteral("Subestação...:"));
  edtSubs = EditLeitura(grpConnection, "edtSubs");
  CriaPonto(grpConnection, 1, lblPto01, cmbPto01, edtPto01, btnLogicPto01);
  CriaPonto(grpConnection, 2, lblPto02, cmbPto02, edtPto02, btnLogicPto02);
  lblCircuit = Cria<QLabel>(grpConnection, "lblCircuit", QStringLiteral("Circuito........:"));
  edtCircuit = EditLeitura(grpConnection, "edtCircuit");

  auto *conexao = new QFormLayout(grpConnection);
  conexao->addRow(lblArea, edtArea);
  conexao->addRow(lblSubs, edtSubs);
  for (auto [lbl, cmb, edt, btn] : {std::tuple{lblPto01, cmbPto01, edtPto01, btnLogicPto01},
                                    std::tuple{lblPto02, cmbPto02, edtPto02, btnLogicPto02}})
    conexao->addRow(lbl, LinhaPonto(cmb, edt, btn));
  conexao->addRow(lblCircuit, edtCircuit);

  connect(cmbPto01, &QComboBox::activated, this, [this] { cmbPto01Change(); });
  connect(cmbPto02, &QComboBox::activated, this, [this] { cmbPto02Change(); });

  // A device without a state, or with a model other than 3, is shown as single-phase.
  STATElog *st = logico->state();
  Inicia(logico, adicionando == 1, st && st->model3ph() == 3 ? 3 : 1);
}

void TwLOGICO::MostraDados()
{
  // Three nominal rows plus three status rows, or plus one for a single-phase device.
  const int linhas = Fases == 3 ? 6 : 4;
  grdNominal->setRowCount(linhas);
  static const char *const nominais[][2] = {{"Vnom", "kV"}, {"Irupt", "A"}, {"Ron", "pu"}};
  for (int l = 0; l < LinhaStatus; ++l) {
    grdNominal->PoeCelula(l, 0, nominais[l][0]);
    grdNominal->PoeCelula(l, 1, nominais[l][1]);
  }
  const QString fases = QStringLiteral("ABC");
  for (int l = LinhaStatus; l < linhas; ++l) {
    // Zero-based phase: row 3 is phase A with box chbONOFF1, and row 5 is phase C with chbONOFF3.
    const int i = l - LinhaStatus;
    grdNominal->PoeCelula(l, 0, Fases == 3 ? QStringLiteral("Status fase ") + fases[i] : QStringLiteral("Status"));
    grdNominal->PoeCelula(l, 1, "(L/D)");
    grdNominal->PoeCelula(l, 2, QString());
    // Status rows are neither selected nor edited: their box does it.
    for (int c = 0; c < 3; ++c)
      grdNominal->item(l, c)->setFlags(Qt::ItemIsEnabled);
    auto *chb = Cria<QCheckBox>(grdNominal, qPrintable(QStringLiteral("chbONOFF%1").arg(i + 1)), Desligado);
    connect(chb, &QCheckBox::clicked, this, [this, chb] { chbONOFFClick(chb); });
    grdNominal->setCellWidget(l, 2, chb);
    // Appended in phase order, which the loading and saving loops depend on.
    chbONOFF << chb;
  }
  grdNominal->setMinimumHeight(AlturaGrade(grdNominal, linhas));

  const QByteArray tipo = Logico->type();
  // Each number is the caption for adding, and the next one is the caption for editing: a breaker
  // uses 1281 and 1282. A type that matches none keeps 0 and takes the fuse caption.
  int numero = 0;
  if (tipo == "DISJNT")
    numero = 1281;
  else if (tipo == "SECCND")
    numero = 1283;
  else if (tipo == "DISP_LOG")
    numero = 1297;
  setWindowTitle(numero ? Texto(Adicionando ? numero : numero + 1) : EditandoFusivel);
}

void TwLOGICO::FormShow()
{
  CarregaDados();
}

void TwLOGICO::CarregaDados()
{
  CarregaIdentificacao();
  MostraSubestacao(Logico, edtArea, edtSubs);

  GRAFO *g = Logico->grafo();
  // A single-phase device is offered points of code 1 and a three-phase one points of code 3.
  for (auto [cmb, no] : {std::pair{cmbPto01, Logico->no01()}, std::pair{cmbPto02, Logico->no02()}}) {
    if (Fases == 1)
      PreencheComboPontosCodigo1(cmb, g, true);
    else
      PreencheComboPontosCodigo3(cmb, g, true);
    // By the node itself: a terminal in another graph may share its number with one of these.
    cmb->setCurrentIndex(cmb->findData(VarianteObjeto(no)));
  }
  // The handlers fill the point names but also put a computed number in the circuit box, so the
  // stored circuit has to be written after them.
  cmbPto01Change();
  cmbPto02Change();
  edtCircuit->setText(QString::number(static_cast<unsigned>(Logico->cir())));

  grdNominal->PoeCelula(0, 2, FormatFloat("0.00", Logico->vnom()));
  grdNominal->PoeCelula(1, 2, FormatFloat("0.00", Logico->irupt()));
  grdNominal->PoeCelula(2, 2, FormatFloat("0.00####", Logico->rcont()));
  STATElog *st = Logico->state();
  for (int i = 0; i < chbONOFF.size(); ++i) {
    // Phases count from 1 in the state. Without a state, the boxes stay open.
    chbONOFF[i]->setChecked(st && st->fechado(i + 1));
    // setChecked does not emit clicked, so the Ligado or Desligado caption is refreshed by hand.
    chbONOFFClick(chbONOFF[i]);
  }
}

NO *TwLOGICO::Ponto(QComboBox *combo)
{
  return combo->currentIndex() < 0 ? nullptr : ObjetoCombo<NO>(combo, combo->currentIndex());
}

// Shows the bar name of the chosen point, or a plain word for a node without a bar, then
// recomputes the circuit. The circuit text is left as it was while a point or the graph is
// missing.
void TwLOGICO::MostraPonto(QComboBox *combo, QLineEdit *edt)
{
  NO *no = Ponto(combo);
  BARMTO *b = no && no->typ() == 'B' ? no->barmto() : nullptr;
  edt->setText(!no ? QString() : b ? DoMotor(b->name()) : QStringLiteral("Nó"));
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  GRAFO *g = Logico->grafo();
  if (!p1 || !p2 || !g)
    return;
  int c = 1;
  // Tries circuits from 1 upwards until no branch between the points has that number, or the
  // branch found is this device, whose own number counts as free. If other branches hold 1 and 2
  // and this device holds 4, the search stops at 3; if it holds 1, it stops at once.
  for (RAMO *r; (r = g->buscaramo(p1->id(), p2->id(), c)) && r != Logico;)
    ++c;
  edtCircuit->setText(QString::number(c));
}

void TwLOGICO::cmbPto01Change()
{
  MostraPonto(cmbPto01, edtPto01);
}

void TwLOGICO::cmbPto02Change()
{
  MostraPonto(cmbPto02, edtPto02);
}

// Keeps the caption in step with the box; it changes nothing in the device, whose phases are
// switched only in GravaDados.
void TwLOGICO::chbONOFFClick(QCheckBox *chb)
{
  chb->setText(chb->isChecked() ? Ligado : Desligado);
}

int TwLOGICO::Circuito() const
{
  return TextoInteiro(edtCircuit->text());
}

bool TwLOGICO::ExisteErro()
{
  const QString nome = Aparado(edtName->text());
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  GRAFO *g = Logico->grafo();
  // Looked up only when both points and the graph exist, so the tests below can treat null as no
  // conflict.
  RAMO *outro = p1 && p2 && g ? g->buscaramo(p1->id(), p2->id(), Circuito()) : nullptr;
  int erro = 0;
  if (nome.isEmpty())
    erro = 1101;
  else if (ContaNomesIguais(Logico->container(), Logico, ParaMotor(nome).c_str()) >= 1)
    erro = 1141;
  else if (p1 && p2 && cmbPto01->currentIndex() == cmbPto02->currentIndex())
    erro = 1278;
  else if (outro && outro != Logico)
    erro = 1134;
  else if (!p1)
    erro = 1294;
  else if (!p2)
    erro = 1295;
  else
    for (int l = 0; l < LinhaStatus && !erro; ++l)
      if (!EhNumero(grdNominal->Celula(l, 2))) {
        pagModels->setCurrentWidget(tabNominal);
        grdNominal->setCurrentCell(l, 2);
        erro = 1142;
      }
  if (erro)
    MsgErroId(erro);
  return erro != 0;
}

void TwLOGICO::GravaDados()
{
  GravaIdentificacao();
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  // A change at either end moves both, and only if the graph belongs to a substation. Neither
  // point is tested for null here, which relies on ExisteErro having refused empty combos.
  if (p1 != Logico->no01() || p2 != Logico->no02()) {
    GRAFO *g = Logico->grafo();
    if (auto *s = g ? dynamic_cast<SUBEST *>(g->container()) : nullptr) {
      // Both old node numbers are copied before the first move, so the second call does not depend
      // on what the first did to the device.
      const int de1 = Logico->no01()->id(), de2 = Logico->no02()->id();
      s->movelogico(Logico, de1, p1->id(), 1);
      s->movelogico(Logico, de2, p2->id(), 2);
    }
  }
  Logico->cir(Circuito());
  Logico->setvnom(TextoParaReal(grdNominal->Celula(0, 2)));
  Logico->setirupt(TextoParaReal(grdNominal->Celula(1, 2)));
  Logico->setrcont(TextoParaReal(grdNominal->Celula(2, 2)));
  // Each phase is set explicitly to what its box shows, whether or not it changed.
  if (STATElog *st = Logico->state())
    for (int i = 0; i < chbONOFF.size(); ++i) {
      if (chbONOFF[i]->isChecked())
        st->fecha(i + 1, 0);
      else
        st->abre(i + 1, 0);
    }
}
