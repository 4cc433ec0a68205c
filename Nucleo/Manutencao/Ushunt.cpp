/*
 * Fills a shunt dialog from its device, lets the user change point, circuit, nominal values and
 * models, and writes them back on OK. Loading runs through CarregaDispositivo, which sets the
 * connection fields before the two models. ExisteErro tests the entries, and GravaDispositivo
 * assumes they passed. For a generator, four pointers refer to sub-models inside the group held by
 * ModeloDinamico. They are found again when a model is loaded or shown, and TrocaSubmodelo keeps
 * group and pointers in step when a row's combo changes.
 */
#include "Nucleo/Manutencao/Ushunt.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "io/ioxml/iomodel.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>
#include <memory>

namespace {

// Compared with the text of cmbModelDynamic, so it must equal the caption in that list letter for
// letter, accents included. With any other text the sub-model rows stay hidden.
const QString Sincrono = QStringLiteral("DINÂMICO Síncrono");
// Stands for an absent sub-model, both when a row is shown and when its combo is read back.
const QString SemModelo = QStringLiteral("NO_MODEL");

// Stored group models that sort at or after this name give no warning for a missing sub-model.
constexpr const char *PrimeiroIsento = "GERADOR#Mdl:Zcte";

// Ties the type name of a device to its window titles.
struct Caption
{
  const char *tipo;
  // Text id of the title for a new device; the title for editing is the next id, so GERADOR uses
  // 1211 when adding and 1212 when editing.
  int adicionando;
};
constexpr Caption Captions[] = {
    {"GERADOR", 1211}, {"CARGA", 1213}, {"CAPACTR", 1215}, {"REATOR", 1217}, {"DISP_SHT", 1237}};

} // namespace

TwSHUNT::TwSHUNT(QWidget *dono, int novo, SHUNT *device) : TwDEVICE(dono), Shunt(device)
{
  setObjectName("wSHUNT");
  setWindowTitle(QStringLiteral("wSHUNT"));

  lblArea = Cria<QLabel>(grpConnection, "lblArea", QStringLiteral("Area...........:"));
  edtArea = EditLeitura(grpConnection, "edtArea");
  lblSubs = Cria<QLabel>(grpConnection, "lblSubs", QStringLiteral("Subestação...:"));
  edtSubs = EditLeitura(grpConnection, "edtSubs");
  CriaPonto(grpConnection, 1, lblPto01, cmbPto01, edtPto01, btnLogicPto01);
  lblCircuit = Cria<QLabel>(grpConnection, "lblCircuit", QStringLiteral("Circuito........:"));
  edtCircuit = Cria<QLineEdit>(grpConnection, "edtCircuit");
  // edtCircuitKeyPress: digits only.
  edtCircuit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtCircuit));

  auto *conexao = new QFormLayout(grpConnection);
  conexao->addRow(lblArea, edtArea);
  conexao->addRow(lblSubs, edtSubs);
  conexao->addRow(lblPto01, LinhaPonto(cmbPto01, edtPto01, btnLogicPto01));
  conexao->addRow(lblCircuit, edtCircuit);

  pnlDynGerdStd = Cria<QFrame>(grpDynamic, "pnlDynGerdStd");
  auto *sub = new QGridLayout(pnlDynGerdStd);
  sub->setContentsMargins(0, 0, 0, 0);
  // The reference members bind to the dialog's own fields, so filling a row of this local table
  // fills lblMaq, cmbMaq, btnMaq and the rest.
  struct Linha
  {
    QLabel *&lbl;
    const char *nomeLbl, *texto;
    QComboBox *&cmb;
    const char *nomeCmb;
    QPushButton *&btn;
    const char *nomeBtn, *dica;
    MODEL *&ref;
  };
  Linha linhas[] = {
      {lblMaq, "lblMaq", "Máq. Síncrona....:", cmbMaq, "cmbMaq", btnMaq, "btnMaq", "Parâmetros Maq. Síncrona", ModeloMaq},
      {lblAvr, "lblAvr", "Reg. Tensão......:", cmbAvr, "cmbAvr", btnAvr, "btnAvr", "Parâmetros Reg. Tensão", ModeloAvr},
      {lblGov, "lblGov", "Reg. Velocidade..:", cmbGov, "cmbGov", btnGov, "btnGov", "Parâmetros Reg. Velocidade",
       ModeloGov},
      {lblPss, "lblPss", "Reg. Estabilizador:", cmbPss, "cmbPss", btnPss, "btnPss", "Parâmetros Reg. Estabilizador",
       ModeloPss}};
  int l = 0;
  for (Linha &x : linhas) {
    x.lbl = Cria<QLabel>(pnlDynGerdStd, x.nomeLbl, QString::fromUtf8(x.texto));
    x.cmb = Cria<QComboBox>(pnlDynGerdStd, x.nomeCmb);
    x.cmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    x.cmb->setMinimumContentsLength(18);
    x.btn = Cria<QPushButton>(pnlDynGerdStd, x.nomeBtn);
    x.btn->setFlat(true);
    x.btn->setIcon(Icone("acao/editar"));
    x.btn->setToolTip(QString::fromUtf8(x.dica));
    sub->addWidget(x.lbl, l, 0);
    sub->addWidget(x.cmb, l, 1);
    sub->addWidget(x.btn, l, 2);
    // The table dies with the constructor, so the handlers must not hold x. They capture the combo
    // itself and, because ref is a reference, the address of the ModeloMaq, ModeloAvr, ModeloGov
    // or ModeloPss member, which lives as long as the dialog.
    QComboBox *cmb = x.cmb;
    MODEL **ref = &x.ref;
    // The activated signal comes from the user's choice alone, so selecting an entry in code does
    // not swap the sub-model. The result goes back into the member, and a refused choice returns
    // the old pointer.
    connect(cmb, &QComboBox::activated, this, [this, cmb, ref] { *ref = TrocaSubmodelo(cmb, *ref); });
    connect(x.btn, &QPushButton::clicked, this, [this, ref] { btnSubmodeloClick(*ref); });
    ++l;
  }
  sub->setColumnStretch(1, 1);
  // After the loop l is 4, the empty row under the four sub-models; it takes the spare height and
  // keeps them together at the top.
  sub->setRowStretch(l, 1);
  // The cast is unchecked: the layout of grpDynamic has to be a QVBoxLayout.
  static_cast<QVBoxLayout *>(grpDynamic->layout())->addWidget(pnlDynGerdStd, 1);
  pnlDynGerdStd->hide();

  connect(cmbPto01, &QComboBox::activated, this, [this] { cmbPto01Change(); });

  // Comes last, when all controls exist and virtual calls reach the overrides of this class. A
  // phase model other than 3 is handled as single-phase.
  Inicia(device, novo == 1, device->model3ph() == 3 ? 3 : 1);
}

bool TwSHUNT::Gerador() const
{
  return std::strcmp(Shunt->type(), "GERADOR") == 0;
}

// ---- Layout before the dialog shows --------------------------------------------------------------

void TwSHUNT::ValoresPadrao()
{
  if (Gerador())
    ModeloMaq = ModeloAvr = ModeloGov = ModeloPss = nullptr;
}

void TwSHUNT::MostraDados()
{
  pnlDynGerdStd->hide();
  grdNominal->setRowCount(2);
  grdNominal->PoeCelula(0, 0, "Snom");
  grdNominal->PoeCelula(0, 1, "MVA");
  grdNominal->PoeCelula(1, 0, "Vnom");
  grdNominal->PoeCelula(1, 1, "kV");

  const QString tipo = DoMotor(Shunt->type());
  // A count of zero means the catalogue has no load-flow model for this type: the flag is set and
  // the user is told at once. The simulation list below sets its flag without a message.
  if (PreencheComboModelos(cmbModelFlow, tipo, GrupoEstatico) == 0) {
    SemModelosFluxo = true;
    MsgAvisoId(1190);
  }
  if (PreencheComboModelos(cmbModelDynamic, tipo, GrupoDinamico) == 0)
    SemModelosDinamicos = true;

  // A type that is not in the table leaves the title as it was.
  for (const Caption &c : Captions)
    if (tipo == c.tipo)
      setWindowTitle(Texto(Adicionando ? c.adicionando : c.adicionando + 1));

  // These lists must be filled before MostraModeloDinamico selects entries in them.
  if (Gerador()) {
    PreencheComboModelos(cmbMaq, "MAQ_SINC", GrupoDinamico);
    PreencheComboModelos(cmbAvr, "REG_TENSAO", GrupoDinamico);
    PreencheComboModelos(cmbGov, "REG_VELOC", GrupoDinamico);
    PreencheComboModelos(cmbPss, "REG_ESTAB", GrupoDinamico);
  }
}

// ---- Loading ------------------------------------------------------------------------------------

void TwSHUNT::FormShow()
{
  CarregaDispositivo();
}

void TwSHUNT::CarregaDispositivo()
{
  CarregaIdentificacao();
  MostraSubestacao(Shunt, edtArea, edtSubs);

  NO *no = Shunt->no();
  GRAFO *g = no ? no->grafo() : nullptr;
  if (Fases == 1)
    PreencheComboPontosCodigo1(cmbPto01, g, true);
  else
    PreencheComboPontosCodigo3(cmbPto01, g, true);
  // The list is searched by the node object and not by its text; a device without a node gets no
  // selection.
  cmbPto01->setCurrentIndex(no ? cmbPto01->findData(VarianteObjeto(no)) : -1);
  // Must run before the stored circuit is shown, because it puts a proposed number in the same
  // field. A device on circuit 2 of a point whose circuit 1 is free would otherwise open with 1.
  cmbPto01Change();
  edtCircuit->setText(QString::number(static_cast<unsigned>(Shunt->cir())));

  grdNominal->PoeCelula(0, 2, FormatFloat("0.00", Shunt->snom()));
  grdNominal->PoeCelula(1, 2, FormatFloat("0.00", Shunt->vnom()));

  CarregaModeloFluxo();
  CarregaModeloDinamico();
}

int TwSHUNT::Ponto() const
{
  // The number comes from the text shown in the combo and not from the item's object, so callers
  // look it up in the graph again before they use the node.
  return TextoInteiro(cmbPto01->currentText());
}

int TwSHUNT::Circuito() const
{
  return TextoInteiro(edtCircuit->text());
}

// Shows what the chosen point is and proposes a circuit there. A number the graph does not know
// clears the selection and leaves the other two fields as they are.
void TwSHUNT::cmbPto01Change()
{
  GRAFO *g = Shunt->no() ? Shunt->no()->grafo() : nullptr;
  NO *no = g ? g->buscano(Ponto()) : nullptr;
  if (!no) {
    cmbPto01->setCurrentIndex(-1);
    return;
  }
  BARMTO *b = no->typ() == 'B' ? no->barmto() : nullptr;
  edtPto01->setText(b ? DoMotor(b->name()) : QStringLiteral("Nó"));
  // Finds the lowest circuit no other device holds at the point, counting this device's own as
  // free. With 1 and 2 held by others it proposes 3; if this device holds 2, it stops at 2.
  int c = 1;
  for (GRND *r; (r = g->buscagrnd(no->id(), c)) && r != Shunt;)
    ++c;
  edtCircuit->setText(QString::number(c));
}

// ---- Sub-models of the generator's group ---------------------------------------------------------

MODEL *TwSHUNT::BuscaSubmodelo(MODEL *grupo, const char *porta)
{
  // Group entries count from 1, and a null group ends the loop at once. Entries that are not a
  // MODEL are passed over, and the first one with the port wins.
  for (int i = 1; grupo && i <= grupo->maxgrp(); ++i) {
    auto *m = dynamic_cast<MODEL *>(grupo->grp(i));
    if (m && m->grpout(porta))
      return m;
  }
  return nullptr;
}

void TwSHUNT::ModeloDinamicoCarregado()
{
  LocalizaSubmodelos();
}

void TwSHUNT::LocalizaSubmodelos()
{
  if (!Gerador())
    return;
  MODEL *grupo = ModeloDinamico.get();
  ModeloMaq = BuscaSubmodelo(grupo, "W");
  ModeloAvr = BuscaSubmodelo(grupo, "Efd");
  ModeloGov = BuscaSubmodelo(grupo, "Pm");
  ModeloPss = BuscaSubmodelo(grupo, "Vpss");
  // The warning is for an existing generator whose group lacks a machine, voltage regulator or
  // speed governor; a missing stabiliser is allowed. The name test is a plain strcmp, so
  // "GERADOR#Mdl:X" can warn while "GERADOR#Mdl:Zcte" and later names do not.
  if (Adicionando || !grupo || (ModeloMaq && ModeloAvr && ModeloGov) ||
      std::strcmp(grupo->name(), PrimeiroIsento) >= 0)
    return;
  MostraPagina(tabDynamic, false);
  MsgAviso(Texto(1193).replace("%s", DoMotor(grupo->name())));
}

void TwSHUNT::MostraModeloDinamico()
{
  MODEL *grupo = ModeloDinamico.get();
  // Outside the synchronous group no sub-model is in use. Clearing the pointers keeps them from
  // referring to a group that is no longer shown, and the edit buttons do nothing on null.
  if (cmbModelDynamic->currentText() != Sincrono) {
    ModeloMaq = ModeloAvr = ModeloGov = ModeloPss = nullptr;
    pnlDynGerdStd->hide();
    grdDynamicParm->show();
    MostraParametrosModelo(grdDynamicParm, grupo);
    return;
  }
  grdDynamicParm->hide();
  pnlDynGerdStd->show();
  // A group without entries has just been chosen, so showing it also fills it. A group that
  // already has entries is only searched.
  if (grupo && grupo->maxgrp() == 0) {
    ModeloMaq = newmodel(Fases == 1 ? "MaqSincr#Mdl:I" : "MaqSincr3ph#Mdl:I");
    ModeloAvr = newmodel("RegTensao#REF");
    ModeloGov = newmodel("CtrlVeloc#REF");
    ModeloPss = nullptr;
    // newmodel can return null, and a default that could not be made is left out of the group.
    for (MODEL *m : {ModeloMaq, ModeloAvr, ModeloGov})
      if (m)
        grupo->addblc(m, 1);
  } else {
    ModeloMaq = BuscaSubmodelo(grupo, "W");
    ModeloAvr = BuscaSubmodelo(grupo, "Efd");
    ModeloGov = BuscaSubmodelo(grupo, "Pm");
    ModeloPss = BuscaSubmodelo(grupo, "Vpss");
  }
  // Without a machine this combo is left untouched, as it has no "NO_MODEL" case; the three rows
  // below do.
  if (ModeloMaq) {
    const QString id = DoMotor(ModeloMaq->name());
    SelecionaItemCombo(cmbMaq, LegendaModelo(id, "MAQ_SINC"));
    AjustaComboModelo(cmbMaq, "MAQ_SINC", id);
  }
  for (auto [cmb, chave, ref] : {std::tuple{cmbAvr, "REG_TENSAO", ModeloAvr}, std::tuple{cmbGov, "REG_VELOC", ModeloGov},
                                 std::tuple{cmbPss, "REG_ESTAB", ModeloPss}}) {
    const QString id = ref ? DoMotor(ref->name()) : SemModelo;
    SelecionaItemCombo(cmb, LegendaModelo(id, chave));
    AjustaComboModelo(cmb, chave, id);
  }
}

// Replaces one sub-model in the group and returns the one the row must now refer to, which the
// caller stores.
MODEL *TwSHUNT::TrocaSubmodelo(QComboBox *combo, MODEL *atual)
{
  MODEL *grupo = ModeloDinamico.get();
  if (!grupo)
    return atual;
  const char *chave = combo == cmbMaq   ? "MAQ_SINC"
                      : combo == cmbAvr ? "REG_TENSAO"
                      : combo == cmbGov ? "REG_VELOC"
                                        : "REG_ESTAB";
  const QString idAtual = atual ? DoMotor(atual->name()) : SemModelo;
  const QString id = IdentificadorModelo(combo->currentText(), chave);
  // Choosing the same entry again keeps the present object with its edited values and does not
  // mark the model as edited.
  if (id == idAtual)
    return atual;
  MODEL *novo = newmodel(ParaMotor(id).c_str());
  // Null is the expected result for "NO_MODEL". For any other id it is a failure: the combo goes
  // back to the old entry and the group is not touched.
  if (!novo && id != SemModelo) {
    MsgAviso(Texto(1194).replace("%s", id));
    SelecionaItemCombo(combo, LegendaModelo(idAtual, chave));
    return atual;
  }
  // "Sem ..." takes the sub-model out; anything else replaces it keeping the shared values.
  if (novo)
    CopiaParametrosModelo(atual, novo);
  // The old sub-model leaves the group only after its values have been copied, and is not used
  // from here on.
  if (atual)
    grupo->delblc(atual);
  if (novo)
    grupo->addblc(novo, 1);
  DinamicoEditado = true;
  return novo;
}

void TwSHUNT::btnSubmodeloClick(MODEL *submodelo)
{
  if (!submodelo)
    return;
  TwMODEL dlg(this, submodelo);
  dlg.exec();
  // Set after the dialog closes, whatever its result.
  DinamicoEditado = true;
}

// ---- OK -----------------------------------------------------------------------------------------

bool TwSHUNT::ExisteErro()
{
  const QString nome = Aparado(edtName->text());
  if (nome.isEmpty()) {
    MsgErroId(1101);
    return true;
  }
  if (ContaNomesIguais(Shunt->container(), Shunt, ParaMotor(nome).c_str()) >= 1) {
    MsgErroId(1141);
    return true;
  }
  GRAFO *g = Shunt->no() ? Shunt->no()->grafo() : nullptr;
  const int ponto = Ponto(), circuito = Circuito();
  if (!g || !g->buscano(ponto)) {
    MsgErroId(1294);
    return true;
  }
  if (circuito <= 0) {
    edtCircuit->setFocus();
    MsgErroId(1009);
    return true;
  }
  // Finding this same device at the point and circuit is no conflict, so OK with nothing changed
  // passes.
  if (GRND *r = g->buscagrnd(ponto, circuito); r && r != Shunt) {
    MsgErroId(1133);
    return true;
  }
  for (int l = 0; l < 2; ++l)
    if (Aparado(grdNominal->Celula(l, 2)).isEmpty()) {
      // Brings the nominal page forward so that the user sees the empty cell the message is about.
      pagModels->setCurrentWidget(tabNominal);
      MsgErroId(1142);
      return true;
    }
  return false;
}

void TwSHUNT::GravaDados()
{
  GravaDispositivo();
}

void TwSHUNT::GravaDispositivo()
{
  GravaIdentificacao();
  const int ponto = Ponto();
  // The device moves only when the number differs from its present node. Inside a substation the
  // move goes through the substation, otherwise straight through the graph.
  if (NO *no = Shunt->no(); no && ponto != no->id()) {
    GRAFO *g = no->grafo();
    if (auto *s = dynamic_cast<SUBEST *>(g->container()))
      s->moveshunt(Shunt, ponto);
    else
      g->movegrnd(Shunt, ponto);
  }
  // Set after the move, so the device ends with the circuit typed in the dialog, which ExisteErro
  // found free at the new point.
  Shunt->cir(Circuito());
  Shunt->setsnom(TextoParaReal(Aparado(grdNominal->Celula(0, 2))));
  Shunt->setvnom(TextoParaReal(Aparado(grdNominal->Celula(1, 2))));
  GravaModeloFluxo();
  GravaModeloDinamico();
}
