/*
 * Edits a device's identification, nominal values and its flow and simulation models. Inicia sets
 * the device and starts the loading; CarregaModelo puts each model into a working copy,
 * ModeloFluxo or ModeloDinamico, which the grids show. Choosing another type replaces the copy,
 * and GravaModelo writes it back into the device's definitions. Page visibility, the edited flags
 * and the definition indices link these steps: they decide whether a copy is checked and stored,
 * and where.
 */
#include "Nucleo/Manutencao/Udevice.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/GradeTexto.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Ukavelmodels.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>

namespace {

constexpr int LinhasParametros = 10;

// One model page: type combo over a line, then the parameter grid.
QGroupBox *GrupoModelo(QWidget *aba, const char *grupo, const char *rotulo, QLabel *&lbl, const char *combo,
                       QComboBox *&cmb, const char *bevel, QFrame *&bvl, const char *grade, GradeTexto *&grd)
{
  auto *g = Cria<QGroupBox>(aba, grupo);
  lbl = Cria<QLabel>(g, rotulo, QStringLiteral("Tipo ...........:"));
  cmb = Cria<QComboBox>(g, combo);
  // Keeps a long model description from widening the dialog: the width follows the 22 characters
  // set below, not the longest entry.
  cmb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cmb->setMinimumContentsLength(22);
  bvl = Cria<QFrame>(g, bevel);
  bvl->setFrameShape(QFrame::HLine);
  bvl->setFrameShadow(QFrame::Sunken);
  grd = CriaGradeValores(g, grade, {"Parâmetro", "Unid", "Valor"});
  grd->setMinimumHeight(AlturaGrade(grd, LinhasParametros));
  auto *tipo = new QHBoxLayout;
  tipo->addWidget(lbl);
  tipo->addWidget(cmb, 1);
  auto *l = new QVBoxLayout(g);
  l->addLayout(tipo);
  l->addWidget(bvl);
  l->addWidget(grd, 1);
  (new QVBoxLayout(aba))->addWidget(g);
  return g;
}

// The tag a definition is searched by in CarregaModelo and stored under in GravaModelo; both must
// use the same one for a saved model to be found again.
const char *Aplicativo(bool dinamico)
{
  return dinamico ? GrupoDinamico : GrupoEstatico;
}

} // namespace

TwDEVICE::TwDEVICE(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wDEVICE");

  grpID = Cria<QGroupBox>(this, "grpID", QStringLiteral(" Identificação "));
  lblName = Cria<QLabel>(grpID, "lblName", QStringLiteral("Nome..........:"));
  edtName = Cria<QLineEdit>(grpID, "edtName");
  edtName->setMinimumWidth(180);
  lblCompany = Cria<QLabel>(grpID, "lblCompany", QStringLiteral("Empresa......:"));
  cmbCompany = Cria<QComboBox>(grpID, "cmbCompany");
  auto *ident = new QFormLayout(grpID);
  ident->addRow(lblName, edtName);
  ident->addRow(lblCompany, cmbCompany);

  grpConnection = Cria<QGroupBox>(this, "grpConnection", QStringLiteral(" Conexão "));

  grpModels = Cria<QGroupBox>(this, "grpModels", QStringLiteral(" Dados Elétricos "));
  pagModels = Cria<QTabWidget>(grpModels, "pagModels");
  tabNominal = Cria<QWidget>(pagModels, "tabNominal");
  grdNominal = CriaGradeValores(tabNominal, "grdNominal", {"Grandeza", "Unid", "Valor"});
  grdNominal->setRowCount(2);
  (new QVBoxLayout(tabNominal))->addWidget(grdNominal);
  tabFlow = Cria<QWidget>(pagModels, "tabFlow");
  grpFlow = GrupoModelo(tabFlow, "grpFlow", "lblFlowType", lblFlowType, "cmbModelFlow", cmbModelFlow, "bvlFlow",
                        bvlFlow, "grdFlowParm", grdFlowParm);
  tabDynamic = Cria<QWidget>(pagModels, "tabDynamic");
  grpDynamic = GrupoModelo(tabDynamic, "grpDynamic", "lblDynamicType", lblDynamicType, "cmbModelDynamic",
                           cmbModelDynamic, "bvlDynamic", bvlDynamic, "grdDynamicParm", grdDynamicParm);
  pagModels->addTab(tabNominal, QStringLiteral("Nominais"));
  pagModels->addTab(tabFlow, QStringLiteral("Modelo Fluxo"));
  pagModels->addTab(tabDynamic, QStringLiteral("Modelo Simulação"));
  (new QVBoxLayout(grpModels))->addWidget(pagModels);

  grpOK = Cria<QGroupBox>(this, "grpOK");
  grpOK->setFlat(true);
  btnOK = Cria<QPushButton>(grpOK, "btnOK", QStringLiteral("   OK"));
  btnOK->setDefault(true);
  btnCancel = Cria<QPushButton>(grpOK, "btnCancel", QStringLiteral("Cancelar"));
  btnCancel->setAutoDefault(false);
  auto *botoes = new QHBoxLayout(grpOK);
  botoes->setContentsMargins(0, 0, 0, 0);
  botoes->addStretch(1);
  for (QPushButton *b : {btnOK, btnCancel}) {
    b->setMinimumSize(90, 25);
    botoes->addWidget(b);
  }

  auto *esquerda = new QVBoxLayout;
  esquerda->addWidget(grpID);
  esquerda->addWidget(grpConnection);
  esquerda->addStretch(1);
  auto *meio = new QHBoxLayout;
  meio->addLayout(esquerda);
  meio->addWidget(grpModels, 1);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(meio, 1);
  tudo->addWidget(grpOK);

  // Both model pages start hidden and CarregaModelo shows one once its copy is ready.
  // ValoresValidos and GravaModelo skip a hidden page, so visibility also means that there is a
  // model to check and store.
  MostraPagina(tabFlow, false);
  MostraPagina(tabDynamic, false);
  pagModels->setCurrentWidget(tabNominal);

  connect(btnOK, &QPushButton::clicked, this, &TwDEVICE::btnOKClick);
  LigaResultado(btnCancel, Resultado::Cancela);
  // activated fires only for a choice made by the user, so setCurrentIndex in the loading code
  // does not replace a model. The true tells the handler to save the grid and change the model.
  connect(cmbModelFlow, &QComboBox::activated, this, [this] { cmbModelFlowChange(true); });
  connect(cmbModelDynamic, &QComboBox::activated, this, [this] { cmbModelDynamicChange(true); });
  // For a device that already exists, GravaModelo rewrites the definition only when this flag is
  // set.
  connect(grdFlowParm, &QTableWidget::cellChanged, this, [this] { FluxoEditado = true; });
  connect(grdDynamicParm, &QTableWidget::cellChanged, this, [this] { DinamicoEditado = true; });
}

// The unique_ptr members delete their models here, where the full MODEL type is known.
TwDEVICE::~TwDEVICE() = default;

void TwDEVICE::Inicia(DEVICE *device, bool adicionando, int fases)
{
  // The three fields are set before the calls below because the loading reads them: the device
  // gives the catalogue key, Fases limits the models offered, and Adicionando chooses between a
  // new model and a stored one. The pointer is kept, so the device must outlive its use here.
  Dispositivo = device;
  Adicionando = adicionando;
  Fases = fases;
  ValoresPadrao();
  MostraDados();
}

bool TwDEVICE::PaginaVisivel(QWidget *aba) const
{
  return pagModels->isTabVisible(pagModels->indexOf(aba));
}

void TwDEVICE::MostraPagina(QWidget *aba, bool visivel)
{
  // A hidden tab keeps its index, so indexOf still finds it and the order of the pages does not
  // change.
  pagModels->setTabVisible(pagModels->indexOf(aba), visivel);
}

QLineEdit *TwDEVICE::EditLeitura(QWidget *pai, const char *nome)
{
  auto *e = Cria<QLineEdit>(pai, nome);
  e->setReadOnly(true);
  FundoInativo(e);
  return e;
}

void TwDEVICE::CriaPonto(QWidget *pai, int n, QLabel *&lbl, QComboBox *&cmb, QLineEdit *&edt, QPushButton *&btn)
{
  // The number becomes part of the widget names and the caption: n = 1 gives "01", hence cmbPto01
  // and "Pto. Inst 01...:".
  const std::string k = "0" + std::to_string(n);
  lbl = Cria<QLabel>(pai, ("lblPto" + k).c_str(), QStringLiteral("Pto. Inst %1...:").arg(QString::fromStdString(k)));
  cmb = Cria<QComboBox>(pai, ("cmbPto" + k).c_str());
  edt = EditLeitura(pai, ("edtPto" + k).c_str());
  btn = Cria<QPushButton>(pai, ("btnLogicPto" + k).c_str(), QStringLiteral("..."));
}

QHBoxLayout *TwDEVICE::LinhaPonto(QComboBox *cmb, QLineEdit *edt, QPushButton *btn)
{
  btn->setEnabled(false);
  // Makes the button about square by using its preferred height as its width.
  btn->setFixedWidth(btn->sizeHint().height());
  cmb->setMinimumContentsLength(5);
  auto *linha = new QHBoxLayout;
  linha->addWidget(cmb);
  linha->addWidget(edt, 1);
  linha->addWidget(btn);
  return linha;
}

void TwDEVICE::MostraSubestacao(DEVICE *device, QLineEdit *area, QLineEdit *subs)
{
  // The cast fails for a null container as well as for another type, and both fields then say so.
  // A substation without a parent still shows its name, with the area left empty.
  if (auto *s = dynamic_cast<SUBEST *>(device->container())) {
    area->setText(s->parent() ? Aparado(DoMotor(s->parent()->name())) : QString());
    subs->setText(Aparado(DoMotor(s->name())));
  } else {
    area->setText(QStringLiteral("AREA NÃO DEFINIDA"));
    subs->setText(QStringLiteral("SUBESTAÇÂO NÃO DEFINIDA"));
  }
}

// Returns -1 for text that is empty, not a whole number or too large for an int; "12" gives 12.
int TwDEVICE::TextoInteiro(const QString &texto)
{
  bool ok = false;
  const int v = Aparado(texto).toInt(&ok);
  return ok ? v : -1;
}

QString TwDEVICE::Chave() const
{
  return Dispositivo ? DoMotor(Dispositivo->type()) : QString();
}

// ---- Identification -----------------------------------------------------------------------------

void TwDEVICE::CarregaIdentificacao()
{
  edtName->setText(Aparado(DoMotor(Dispositivo->name())));
  // The list has to be filled before the owner can be selected in it.
  PreencheComboEmpresas(cmbCompany, false);
  SelecionaObjetoCombo(cmbCompany, Dispositivo->owner());
}

void TwDEVICE::GravaIdentificacao()
{
  Dispositivo->setname(ParaMotor(Aparado(edtName->text())).c_str());
  // The device leaves its old company before it joins the chosen one, so it is not listed under
  // both. With index 0 or no selection it is added to none.
  if (EMPRESA *dono = Dispositivo->owner())
    dono->deldevice(Dispositivo);
  if (cmbCompany->currentIndex() > 0)
    if (EMPRESA *e = ObjetoCombo<EMPRESA>(cmbCompany, cmbCompany->currentIndex()))
      e->adddevice(Dispositivo);
}

// ---- OK -----------------------------------------------------------------------------------------

void TwDEVICE::btnOKClick()
{
  // The first failed check keeps the dialog open; GravaDados runs only when both have passed.
  if (ExisteErro() || !ValoresValidos())
    return;
  GravaDados();
  done(Resultado::Ok);
}

bool TwDEVICE::ValoresValidos()
{
  // Cells that hold a widget are skipped, as their value is not typed text. The first bad cell is
  // selected on its page before the message, so the user lands on it.
  for (int l = 0; l < grdNominal->rowCount(); ++l)
    if (!grdNominal->cellWidget(l, 2) && !EhNumero(grdNominal->Celula(l, 2))) {
      pagModels->setCurrentWidget(tabNominal);
      grdNominal->setCurrentCell(l, 2);
      MsgErroId(1009);
      return false;
    }
  for (auto [aba, grade] : {std::pair{tabFlow, grdFlowParm}, std::pair{tabDynamic, grdDynamicParm}})
    if (PaginaVisivel(aba)) {
      // The page is brought forward before its check and stays there on failure, so the user sees
      // the grid in question. On success the page that was open returns.
      const int atual = pagModels->currentIndex();
      pagModels->setCurrentWidget(aba);
      if (!ParametrosValidos(grade))
        return false;
      pagModels->setCurrentIndex(atual);
    }
  return true;
}

// ---- Catalogue ----------------------------------------------------------------------------------

int TwDEVICE::PreencheComboModelos(QComboBox *combo, const QString &chave, const QString &aplicativo)
{
  // Appends to what the combo already holds and returns the total, not the number added: one entry
  // before and three models give 4. Without a catalogue or an entry for the key it adds nothing
  // and returns 0.
  DEVKAVEL *d = wKAVELMODELS ? wKAVELMODELS->Procura(chave) : nullptr;
  if (!d)
    return 0;
  if (const ListaMDLKAVEL *lista = d->Modelos(Fases, aplicativo))
    for (const auto &m : *lista)
      combo->addItem(m->Descricao);
  return combo->count();
}

// LegendaModelo and IdentificadorModelo translate between a model's identifier and the caption in
// the combo. Without a catalogue both return their text unchanged, so they still agree.
QString TwDEVICE::LegendaModelo(const QString &id, const QString &chave) const
{
  return wKAVELMODELS ? wKAVELMODELS->Descricao(chave, id) : id;
}

QString TwDEVICE::IdentificadorModelo(const QString &legenda, const QString &chave) const
{
  return wKAVELMODELS ? wKAVELMODELS->Identificador(chave, legenda) : legenda;
}

// Takes ownership of the current model and always hands one back: the same object when the type is
// unchanged or the new one cannot be created, otherwise the replacement. The caller must store the
// result, or the copy is lost.
std::unique_ptr<MODEL> TwDEVICE::TrocaModelo(QComboBox *combo, std::unique_ptr<MODEL> atual)
{
  const QString chave = Chave();
  const QString id = IdentificadorModelo(combo->currentText(), chave);
  const QString nomeAtual = atual ? DoMotor(atual->name()) : QString();
  if (atual && id == nomeAtual)
    return atual;
  std::unique_ptr<MODEL> novo(newmodel(ParaMotor(id).c_str()));
  if (!novo) {
    MsgErro(Texto(1194).replace("%s", id));
    // The combo already shows the refused type; this puts it back to the model that stays.
    SelecionaItemCombo(combo, LegendaModelo(nomeAtual, chave));
    return atual;
  }
  // Has to run while the old model still exists, as it is freed on return. The new type also
  // counts as an edit, or GravaModelo would leave the stored definition as it was when no cell was
  // touched.
  CopiaParametrosModelo(atual.get(), novo.get());
  (combo == cmbModelDynamic ? DinamicoEditado : FluxoEditado) = true;
  return novo;
}

// Puts a model outside the list into the combo as the entry before the last, and selects it. It
// acts only when nothing or the last entry is selected. With three catalogue models and three
// entries, the last is removed and two are added, giving 4. The next call finds 4 > 3 and removes
// both first, so the list stays at 4.
void TwDEVICE::AjustaComboModelo(QComboBox *combo, const QString &chave, const QString &id)
{
  const int n0 = combo->count();
  if (combo->currentIndex() >= 0 && combo->currentIndex() != n0 - 1)
    return;
  const DEVKAVEL *d = wKAVELMODELS ? wKAVELMODELS->Procura(chave) : nullptr;
  const ListaMDLKAVEL *lista = d ? d->Modelos(Fases, GrupoDinamico) : nullptr;
  const int n = lista ? int(lista->size()) : 0;
  // Keeps the combo's signals from reaching any handler while its entries are being moved.
  const QSignalBlocker bloqueio(combo);
  if (n0 > n && n0 >= 2) {
    combo->removeItem(n0 - 1);
    combo->removeItem(n0 - 2);
  } else if (n0 > 0) {
    combo->removeItem(n0 - 1);
  }
  combo->addItem(id);
  combo->setCurrentIndex(combo->count() - 1);
  combo->addItem(Texto(1200));
}

// ---- Model protocol -----------------------------------------------------------------------------

// The values typed so far go into the copy before it is replaced, so that the new model takes
// them over.
void TwDEVICE::cmbModelFlowChange(bool comRemetente)
{
  // CarregaModelo calls with false: the copy is fresh and the grid does not show it yet, so
  // reading the grid back would overwrite the loaded values.
  if (comRemetente) {
    GravaParametrosModelo(grdFlowParm, ModeloFluxo.get());
    ModeloFluxo = TrocaModelo(cmbModelFlow, std::move(ModeloFluxo));
  }
  MostraParametrosModelo(grdFlowParm, ModeloFluxo.get());
}

void TwDEVICE::cmbModelDynamicChange(bool comRemetente)
{
  if (comRemetente) {
    GravaParametrosModelo(grdDynamicParm, ModeloDinamico.get());
    ModeloDinamico = TrocaModelo(cmbModelDynamic, std::move(ModeloDinamico));
  }
  MostraModeloDinamico();
}

void TwDEVICE::CarregaModeloFluxo()
{
  CarregaModelo(false);
}

void TwDEVICE::CarregaModeloDinamico()
{
  CarregaModelo(true);
}

void TwDEVICE::GravaModeloFluxo()
{
  GravaModelo(false);
}

void TwDEVICE::GravaModeloDinamico()
{
  GravaModelo(true);
}

void TwDEVICE::CarregaModelo(bool dinamico)
{
  // The references let one body serve both models: what is assigned to modelo and indice lands in
  // the members of the chosen page.
  std::unique_ptr<MODEL> &modelo = dinamico ? ModeloDinamico : ModeloFluxo;
  int &indice = dinamico ? IndiceDinamico : IndiceFluxo;
  const bool semModelos = dinamico ? SemModelosDinamicos : SemModelosFluxo;
  QComboBox *combo = dinamico ? cmbModelDynamic : cmbModelFlow;
  QWidget *aba = dinamico ? tabDynamic : tabFlow;
  const QString chave = Chave();

  auto mostra = [&] {
    MostraPagina(aba, true);
    if (dinamico) {
      ModeloDinamicoCarregado();
      cmbModelDynamicChange(false);
    } else {
      cmbModelFlowChange(false);
    }
  };

  if (Adicionando) {
    // A provisional position, flow first and simulation second; GravaModelo sets the real one
    // after it creates the definition.
    indice = dinamico ? 2 : 1;
    if (semModelos || combo->count() == 0)
      return;
    // A new device starts with the first model in the list. If that cannot be created, the page
    // stays hidden and nothing is stored for it.
    combo->setCurrentIndex(0);
    modelo.reset(newmodel(ParaMotor(IdentificadorModelo(combo->currentText(), chave)).c_str()));
    if (modelo)
      mostra();
    return;
  }

  // Definitions count from 1, so 0 means that the device has none for this application and the
  // page stays hidden.
  indice = IndiceAtributoAplicacao(Dispositivo, Aplicativo(dinamico));
  if (indice == 0 || semModelos)
    return;
  VLXML *def = Dispositivo->data()->xml(indice);
  // A definition that cannot be turned into a model is treated like a missing one: the exception
  // stops here and the page stays hidden.
  try {
    modelo.reset(def->model());
  } catch (const EXCEPTION &) {
    modelo.reset();
  }
  if (!modelo)
    return;
  // When this definition is the active one, the parameters of the device's installed model replace
  // those read from the definition, so the page shows the values in use.
  if (def->ativo())
    CopiaParametrosModelo(Dispositivo->model(), modelo.get());
  const QString nome = DoMotor(modelo->name());
  // The match covers the whole caption but ignores upper and lower case.
  const int item = combo->findText(LegendaModelo(nome, chave), Qt::MatchFixedString);
  if (item < 0) {
    // The copy is kept but its page stays hidden, so OK leaves this definition as it is.
    MsgAviso(Texto(dinamico ? 1193 : 1192).replace("%s", nome));
    return;
  }
  combo->setCurrentIndex(item);
  mostra();
}

void TwDEVICE::GravaModelo(bool dinamico)
{
  std::unique_ptr<MODEL> &modelo = dinamico ? ModeloDinamico : ModeloFluxo;
  int &indice = dinamico ? IndiceDinamico : IndiceFluxo;
  const bool editado = dinamico ? DinamicoEditado : FluxoEditado;
  GradeTexto *grade = dinamico ? grdDynamicParm : grdFlowParm;
  if (!modelo || !PaginaVisivel(dinamico ? tabDynamic : tabFlow))
    return;
  DATA *dados = Dispositivo->data();
  VLXML *def = nullptr;
  if (Adicionando) {
    // The new definition is given the device's data and is then searched for in that list, as its
    // position depends on what is already there.
    def = new VLXML(modelo->name(), dados);
    def->settag(Aplicativo(dinamico));
    def->setid(modelo->name());
    def->setdefault(1);
    // Where it landed: the first definition of a device that gets no flow model.
    for (int i = 1; i <= dados->maxxml(); ++i)
      if (dados->xml(i) == def)
        indice = i;
  } else if (editado && indice > 0 && indice <= dados->maxxml()) {
    // An existing definition is touched only after an edit and with an index from 1 to maxxml;
    // otherwise the function returns and leaves it alone.
    def = dados->xml(indice);
  } else {
    return;
  }
  // The grid goes into the copy first, because setmodel below is handed the copy and would
  // otherwise miss the last typed values.
  GravaParametrosModelo(grade, modelo.get());
  // A definition rewritten with another model names that one.
  def->setid(modelo->name());
  def->setmodel(modelo.get(), 0);
  // Only the flow model is carried on into the installed model here; a simulation model stops at
  // its definition.
  if (!dinamico)
    AtualizaModeloDispositivo();
}

void TwDEVICE::AtualizaModeloDispositivo()
{
  // Brings the installed model into line with the stored flow model: topology first, then the
  // static application if it is the one in use, then the parameters.
  if (SistemaAtual)
    SistemaAtual->montatopologia(1);
  if (AplicativoAtivo == GrupoEstatico) {
    try {
      Dispositivo->data()->ativa(GrupoEstatico);
    } catch (const EXCEPTION &e) {
      // A failed activation is reported but does not end the update; the parameters are still
      // copied below.
      MsgErro(DoMotor(e.msg()));
    }
  }
  // Read after the activation, not before, so that the parameters go into the model in place by
  // then.
  MODEL *instalado = Dispositivo->model();
  // The installed model is refreshed only when the copy reports success.
  if (CopiaParametrosModelo(ModeloFluxo.get(), instalado))
    instalado->atualiza(0, 0);
}
