/*
 * Loads one LT into a form, checks the form and writes it back, and finds circuit numbers between
 * two points. CarregaDados copies the line into the widgets, a change of either point recomputes
 * the circuit text, ExisteErro judges what the widgets hold, and GravaDados moves the terminals
 * and stores the values. Point, circuit and nominal edits stay in the widgets until GravaDados,
 * which dereferences both points and so relies on ExisteErro having refused an empty combo. The
 * two free functions share one filter, LinhasEntre, so a number proposed by one is not occupied
 * for the other.
 */
#include "Nucleo/Manutencao/Linha/uLINHA.h"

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
#include "see/nvdevcs.h"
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

#include <algorithm>
#include <vector>

namespace {

// Climbs the parent chain from c itself, so a line held directly by area and one held by a
// container nested in it both count. A null c gives false.
bool NaArvore(const CONTAINER *c, const AREA *area)
{
  for (; c; c = c->parent())
    if (c == area)
      return true;
  return false;
}

// Calls f for each line listed by s1 that joins the two points and lies in the area's tree,
// leaving out propria. With a null area or substation, or a point number below 1, f is not called,
// so callers then see no line at all.
template <class F>
void LinhasEntre(AREA *area, const LT *propria, SUBEST *s1, int no1, SUBEST *s2, int no2, F f)
{
  if (!area || !s1 || !s2 || no1 <= 0 || no2 <= 0)
    return;
  for (int i = 1; i <= s1->maxlt(); ++i) {
    LT *l = s1->lt(i);
    if (l != propria && l->ligapontos(s1, no1, s2, no2, 0) && NaArvore(l->container(), area))
      f(l);
  }
}

// The phase code of a point: that of its bus bar, or of its bus; 0 for a plain point without one.
int CodigoFases(NO *no)
{
  if (!no)
    return 0;
  // A bus bar answers for itself through its own state; other node types take the code of the bus
  // they belong to. A missing state gives 0 in both cases.
  if (no->typ() == 'B') {
    BARMTO *b = no->barmto();
    return b && b->state() ? b->state()->model3ph() : 0;
  }
  BARRA *barra = no->barra();
  return barra && barra->state() ? barra->state()->model3ph() : 0;
}

QString Nome(const CONTAINER *c)
{
  return c ? DoMotor(c->name()) : QString();
}

} // namespace

int CircuitoLivreLT(AREA *area, const LT *propria, SUBEST *s1, int no1, SUBEST *s2, int no2)
{
  std::vector<int> usados;
  LinhasEntre(area, propria, s1, no1, s2, no2, [&usados](LT *l) { usados.push_back(l->cir()); });
  // The scan below needs ascending order, since it stops at the first number above the candidate.
  std::sort(usados.begin(), usados.end());
  int c = 1;
  // Duplicates fall below c and are passed over. With 1, 1, 2, 4 in use, c goes to 2, ignores the
  // second 1, goes to 3, and stops at 4, giving 3. With nothing in use the result is 1.
  for (int u : usados)
    if (u == c)
      ++c;
    else if (u > c)
      break;
  return c;
}

bool CircuitoOcupadoLT(AREA *area, const LT *propria, SUBEST *s1, int no1, SUBEST *s2, int no2, int cir)
{
  bool ocupado = false;
  LinhasEntre(area, propria, s1, no1, s2, no2, [&](LT *l) { ocupado = ocupado || l->cir() == cir; });
  return ocupado;
}

TwLINHA::TwLINHA(QWidget *dono, int adicionando, LT *linha) : TwDEVICE(dono), Linha(linha)
{
  setObjectName("wLINHA");

  lblArea = Cria<QLabel>(grpConnection, "lblArea", QStringLiteral("Area (01-02).:"));
  edtArea = EditLeitura(grpConnection, "edtArea");
  lblSubs = Cria<QLabel>(grpConnection, "lblSubs", QStringLiteral("Subs. (01-02):"));
  edtSubs = EditLeitura(grpConnection, "edtSubs");
  CriaPonto(grpConnection, 1, lblPto01, cmbPto01, edtPto01, btnLogicPto01);
  CriaPonto(grpConnection, 2, lblPto02, cmbPto02, edtPto02, btnLogicPto02);
  lblCircuit = Cria<QLabel>(grpConnection, "lblCircuit", QStringLiteral("Circuito........:"));
  edtCircuit = EditLeitura(grpConnection, "edtCircuit");

  auto *conexao = new QFormLayout(grpConnection);
  conexao->addRow(lblArea, edtArea);
  conexao->addRow(lblSubs, edtSubs);
  conexao->addRow(lblPto01, LinhaPonto(cmbPto01, edtPto01, btnLogicPto01));
  conexao->addRow(lblPto02, LinhaPonto(cmbPto02, edtPto02, btnLogicPto02));
  conexao->addRow(lblCircuit, edtCircuit);

  connect(cmbPto01, &QComboBox::activated, this, [this] { cmbPto01Change(); });
  connect(cmbPto02, &QComboBox::activated, this, [this] { cmbPto02Change(); });

  // Only a model3ph() of exactly 3 opens the form as three-phase; any other value is treated as
  // single-phase, which decides the points offered and the phase check in ExisteErro.
  Inicia(linha, adicionando == 1, linha->model3ph() == 3 ? 3 : 1);
}

void TwLINHA::MostraDados()
{
  setWindowTitle(Texto(Adicionando ? 1241 : 1242));
  static const char *const nominais[][2] = {{"Snom", "MVA"}, {"Smax", "MVA"}, {"Vnom", "kV"}};
  grdNominal->setRowCount(3);
  for (int l = 0; l < 3; ++l) {
    grdNominal->PoeCelula(l, 0, nominais[l][0]);
    grdNominal->PoeCelula(l, 1, nominais[l][1]);
  }
  const QString chave = DoMotor(Linha->type());
  // Having no load-flow model is reported to the user, while having no dynamic model only sets its
  // flag.
  if (PreencheComboModelos(cmbModelFlow, chave, GrupoEstatico) == 0) {
    SemModelosFluxo = true;
    MsgErroId(1190);
  }
  SemModelosDinamicos = PreencheComboModelos(cmbModelDynamic, chave, GrupoDinamico) == 0;
}

void TwLINHA::MostraModeloDinamico()
{
  grdDynamicParm->show();
  MostraParametrosModelo(grdDynamicParm, ModeloDinamico.get());
}

void TwLINHA::FormShow()
{
  CarregaDados();
}

// Null when the line's container is not an AREA. The circuit search then finds no line, so it
// proposes 1 and reports nothing occupied.
AREA *TwLINHA::Area() const
{
  return dynamic_cast<AREA *>(Linha->container());
}

SUBEST *TwLINHA::Subestacao(int term) const
{
  return dynamic_cast<SUBEST *>(term == 1 ? Linha->subest01() : Linha->subest02());
}

void TwLINHA::CarregaDados()
{
  CarregaIdentificacao();
  edtArea->setText(Nome(Linha->area01()) + " - " + Nome(Linha->area02()));
  edtSubs->setText(Nome(Linha->subest01()) + " - " + Nome(Linha->subest02()));
  // Each combo is filled from the graph of the substation at its own end, as the two terminals of
  // a line lie in different point lists.
  for (auto [cmb, term, no] : {std::tuple{cmbPto01, 1, Linha->no01()}, std::tuple{cmbPto02, 2, Linha->no02()}}) {
    SUBEST *s = Subestacao(term);
    GRAFO *g = s ? s->grafo() : nullptr;
    if (Fases == 1)
      PreencheComboPontosCodigo1(cmb, g, true);
    else
      PreencheComboPontos(cmb, g, true);
    // Matches by the node object. findData gives -1 for a node that is not listed, which clears
    // the selection.
    cmb->setCurrentIndex(cmb->findData(VarianteObjeto(no)));
  }
  // Setting the index from code does not emit activated, so the handlers are called by hand to
  // fill the point names. They also overwrite the circuit text with a computed number, so the
  // stored circuit must be written after them or opening the dialog would change it.
  cmbPto01Change();
  cmbPto02Change();
  edtCircuit->setText(QString::number(static_cast<unsigned>(Linha->cir())));
  grdNominal->PoeCelula(0, 2, FormatFloat("0.00", Linha->snom()));
  grdNominal->PoeCelula(1, 2, FormatFloat("0.00", Linha->smax()));
  grdNominal->PoeCelula(2, 2, FormatFloat("0.00", Linha->vnom()));
  CarregaModeloFluxo();
  CarregaModeloDinamico();
}

NO *TwLINHA::Ponto(QComboBox *combo)
{
  return combo->currentIndex() < 0 ? nullptr : ObjetoCombo<NO>(combo, combo->currentIndex());
}

// Shows the bar name of the chosen point, then proposes a circuit for the pair once both combos
// have a selection. The line itself is left out of the search, so its own number counts as free.
void TwLINHA::MostraPonto(QComboBox *combo, QLineEdit *edt)
{
  NO *no = Ponto(combo);
  BARMTO *b = no && no->typ() == 'B' ? no->barmto() : nullptr;
  edt->setText(!no ? QString() : b ? DoMotor(b->name()) : QStringLiteral("Nó"));
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  if (p1 && p2)
    edtCircuit->setText(
        QString::number(CircuitoLivreLT(Area(), Linha, Subestacao(1), p1->id(), Subestacao(2), p2->id())));
}

void TwLINHA::cmbPto01Change()
{
  MostraPonto(cmbPto01, edtPto01);
}

void TwLINHA::cmbPto02Change()
{
  MostraPonto(cmbPto02, edtPto02);
}

// The read-only text box is the only place where the pending circuit number is kept; both the
// check and the write read it back from there.
int TwLINHA::Circuito() const
{
  return TextoInteiro(edtCircuit->text());
}

// Reports the first error found and returns true to refuse. The order matters: the points are
// tested for null before the circuit test uses their ids.
bool TwLINHA::ExisteErro()
{
  const QString nome = Aparado(edtName->text());
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  int erro = 0;
  if (nome.isEmpty())
    erro = 1101;
  else if (ContaNomesIguais(Area(), Linha, ParaMotor(nome).c_str()) >= 1)
    erro = 1141;
  else if (!p1)
    erro = 1294;
  else if (!p2)
    erro = 1295;
  else if (CircuitoOcupadoLT(Area(), Linha, Subestacao(1), p1->id(), Subestacao(2), p2->id(), Circuito()))
    erro = 1134;
  else
    for (int l = 0; l < 3 && !erro; ++l)
      if (Aparado(grdNominal->Celula(l, 2)).isEmpty()) {
        // Brings the page and the empty cell into view before the message, so the user lands on
        // what has to be filled in.
        pagModels->setCurrentWidget(tabNominal);
        grdNominal->setCurrentCell(l, 2);
        erro = 1142;
      }
  if (erro) {
    MsgErroId(erro);
    return true;
  }
  // Reached only without an earlier error, so both points exist here. Differing phase codes only
  // warn and the check goes on; two points of code 1 under a three-phase line are refused.
  const int f1 = CodigoFases(p1), f2 = CodigoFases(p2);
  if (f1 != f2)
    MsgAtencaoId(1302);
  if (f1 == 1 && f2 == 1 && Fases == 3) {
    MsgErroId(1304);
    return true;
  }
  return false;
}

void TwLINHA::GravaDados()
{
  GravaIdentificacao();
  NO *p1 = Ponto(cmbPto01), *p2 = Ponto(cmbPto02);
  NO *de1 = Linha->no01(), *de2 = Linha->no02();
  // If either point changed, both ends are handed to their substations, each with its old and new
  // node number and its terminal number. The old nodes are fetched before the first move, so the
  // second call still starts from the original one. An end without a node or a substation is left
  // alone.
  if (p1 != de1 || p2 != de2) {
    if (SUBEST *s = Subestacao(1); s && de1)
      s->moveserie(Linha, de1->id(), p1->id(), 1);
    if (SUBEST *s = Subestacao(2); s && de2)
      s->moveserie(Linha, de2->id(), p2->id(), 2);
  }
  Linha->cir(Circuito());
  Linha->setsnom(TextoParaReal(grdNominal->Celula(0, 2)));
  Linha->setsmax(TextoParaReal(grdNominal->Celula(1, 2)));
  Linha->setvnom(TextoParaReal(grdNominal->Celula(2, 2)));
  GravaModeloFluxo();
  GravaModeloDinamico();
}
