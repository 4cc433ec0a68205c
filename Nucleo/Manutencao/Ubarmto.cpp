/*
 * Shows and edits one point of the network: its number and, for a point of type 'B', also the
 * busbar's name, company and nominal voltage. The constructor builds the boxes, reads the phase
 * model and lays out the grids by it. The values come with FormShow, through CarregaPonto,
 * together with the lists of connected devices. OK runs ExisteErro over the fields, and GravaPonto
 * writes them back only if that finds nothing, so a refused entry leaves the point as it was.
 */
#include "Nucleo/Manutencao/Ubarmto.h"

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
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// 180 divided by pi, for the radians of atan2.
constexpr double RadianosParaGraus = 57.29577951308232;

// A grid of quantities: "Grandeza", "Unid" fixed, "Valor" last.
GradeTexto *GradeGrandezas(QWidget *pai, const char *nome)
{
  auto *g = Cria<GradeTexto>(pai, nome, QStringList{"Grandeza", "Unid", "Valor"}, QList<int>{});
  g->SetColunasFixas(2);
  g->setColumnWidth(0, 70);
  g->setColumnWidth(1, 50);
  g->horizontalHeader()->setStretchLastSection(true);
  // Leaves the stretched value column at least 80 pixels beside the two fixed ones, with the frame
  // counted on both sides.
  g->setMinimumWidth(70 + 50 + 80 + 2 * g->frameWidth());
  return g;
}

// The grid's height for its rows, so that none scrolls.
void AlturaParaLinhas(GradeTexto *g, int linhas)
{
  // With both scroll bars off and the height fixed, a row added later would be cut off; call this
  // again whenever the number of rows changes.
  g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  g->setFixedHeight(AlturaGrade(g, linhas));
}

QString Angulo(const complex &v, const char *formato)
{
  // A zero phasor is given the angle 0 outright, since atan2 can return 180 degrees for a negative
  // zero. Otherwise the angle runs from -180 to 180: 0 + j1 gives 90.
  const double a = v.real() == 0.0 && v.imag() == 0.0 ? 0.0 : std::atan2(v.imag(), v.real()) * RadianosParaGraus;
  return FormatFloat(formato, a);
}

QGroupBox *Grupo(QWidget *pai, const char *nome, const char *titulo)
{
  return Cria<QGroupBox>(pai, nome, QString::fromUtf8(titulo));
}

} // namespace

TwBARMTO::TwBARMTO(QWidget *dono, int novo, NO *ponto) : DialogoBase(dono), ponto_(ponto), novo_(novo)
{
  setObjectName("wBARMTO");
  setWindowTitle(QStringLiteral("Dados do Barramento"));

  GroupIdentificacao = Grupo(this, "GroupIdentificacao", " Identificação ");
  lblID = Cria<QLabel>(GroupIdentificacao, "lblID", QStringLiteral("Pto. Identf...:"));
  edtID = Cria<QLineEdit>(GroupIdentificacao, "edtID");
  lblName = Cria<QLabel>(GroupIdentificacao, "lblName", QStringLiteral("Nome .........:"));
  edtName = Cria<QLineEdit>(GroupIdentificacao, "edtName");
  edtName->setMinimumWidth(180);
  lblCompany = Cria<QLabel>(GroupIdentificacao, "lblCompany", QStringLiteral("Empresa......:"));
  cmbCompany = Cria<QComboBox>(GroupIdentificacao, "cmbCompany");
  auto *ident = new QFormLayout(GroupIdentificacao);
  ident->addRow(lblID, edtID);
  ident->addRow(lblName, edtName);
  ident->addRow(lblCompany, cmbCompany);

  GroupNominal = Grupo(this, "GroupNominal", " Dados Nominais ");
  grdNominal = GradeGrandezas(GroupNominal, "grdNominal");
  // Only the nominal grid is opened for typing; the operating values are results and get the
  // inactive background.
  grdNominal->SetEditavel(true);
  (new QVBoxLayout(GroupNominal))->addWidget(grdNominal);

  GroupOperacao = Grupo(this, "GroupOperacao", "Dados de Operação ");
  grdOperation = GradeGrandezas(GroupOperacao, "grdOperation");
  FundoInativo(grdOperation);
  (new QVBoxLayout(GroupOperacao))->addWidget(grdOperation);

  GroupConexao = Grupo(this, "GroupConexao", "Conexão ");
  PageModelos = Cria<QTabWidget>(GroupConexao, "PageModelos");
  TabShunts = Cria<QWidget>(PageModelos, "TabShunts");
  GridPtos_Shs = Cria<GradeTexto>(TabShunts, "GridPtos_Shs", QStringList{"Tipo", "Nome"}, QList<int>{90});
  GridPtos_Shs->horizontalHeader()->setStretchLastSection(true);
  (new QVBoxLayout(TabShunts))->addWidget(GridPtos_Shs);
  TabSeries = Cria<QWidget>(PageModelos, "TabSeries");
  GridPtos_Cnx = Cria<GradeTexto>(TabSeries, "GridPtos_Cnx", QStringList{"Tipo", "Nome", "Pto.Cnx"},
                                  QList<int>{90, 130});
  GridPtos_Cnx->horizontalHeader()->setStretchLastSection(true);
  for (GradeTexto *g : {GridPtos_Shs, GridPtos_Cnx}) {
    g->horizontalHeader()->setMinimumSectionSize(40);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  (new QVBoxLayout(TabSeries))->addWidget(GridPtos_Cnx);
  PageModelos->addTab(TabShunts, QStringLiteral("Conexões Shunts"));
  PageModelos->addTab(TabSeries, QStringLiteral("Conexões Séries/Lógicas"));
  PageModelos->setCurrentWidget(TabSeries);
  // Both page captions in view, and the three columns of the wider grid.
  PageModelos->setMinimumWidth(std::max(PageModelos->tabBar()->sizeHint().width(), 90 + 130 + 60) + 40);
  (new QVBoxLayout(GroupConexao))->addWidget(PageModelos);

  btnOK = Cria<QPushButton>(this, "btnOK", QStringLiteral("   OK"));
  btnOK->setDefault(true);
  btnCancel = Cria<QPushButton>(this, "btnCancel", QStringLiteral("Cancelar"));
  // Without this the button would become the default one on getting the focus, and Enter would
  // cancel instead of confirming.
  btnCancel->setAutoDefault(false);
  for (QPushButton *b : {btnOK, btnCancel})
    b->setMinimumSize(90, 25);

  auto *esquerda = new QVBoxLayout;
  esquerda->addWidget(GroupIdentificacao);
  esquerda->addWidget(GroupNominal);
  esquerda->addWidget(GroupOperacao);
  esquerda->addStretch(1);
  auto *meio = new QHBoxLayout;
  meio->addLayout(esquerda);
  meio->addWidget(GroupConexao, 1);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancel);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(meio, 1);
  tudo->addLayout(botoes);

  connect(btnOK, &QPushButton::clicked, this, &TwBARMTO::btnOKClick);
  LigaResultado(btnCancel, Resultado::Cancela);

  // The order matters: modelo_ decides how many rows MostraDados gives the operation grid.
  LeModeloFase();
  MostraDados();
}

// Leaves modelo_ at 0 when the point has no bar or the bar no state. MostraDados then shows one
// blank row, and CarregaPonto fills in no phasor.
void TwBARMTO::LeModeloFase()
{
  if (ponto_->typ() == 'B') {
    BARMTO *b = ponto_->barmto();
    modelo_ = b && b->state() ? b->state()->model3ph() : 0;
  } else {
    BARRA *barra = ponto_->barra();
    modelo_ = barra && barra->state() ? barra->state()->model3ph() : 0;
  }
}

void TwBARMTO::MostraDados()
{
  grdNominal->setRowCount(1);
  grdNominal->PoeCelula(0, 0, "Vnom");
  grdNominal->PoeCelula(0, 1, "kV");
  grdNominal->PoeCelula(0, 2, "");
  AlturaParaLinhas(grdNominal, 1);

  static const char *const monofasico[][2] = {{"V", "p.u."}, {"Ang", "graus"}};
  static const char *const trifasico[][2] = {{"Va", "p.u."}, {"Ang_a", "graus"}, {"Vb", "p.u."},
                                             {"Ang_b", "graus"}, {"Vc", "p.u."}, {"Ang_c", "graus"}};
  // Sets the row count and the two label columns from a table of name and unit pairs; n must not
  // exceed the table's length.
  auto linhas = [this](const char *const (*tabela)[2], int n) {
    grdOperation->setRowCount(n);
    for (int i = 0; i < n; ++i) {
      grdOperation->PoeCelula(i, 0, tabela[i][0]);
      grdOperation->PoeCelula(i, 1, tabela[i][1]);
    }
  };
  // One phasor takes two rows, magnitude and angle: 2 rows for model 1, and 6 for the three phases
  // of model 3.
  if (modelo_ == 1)
    linhas(monofasico, 2);
  else if (modelo_ == 3)
    linhas(trifasico, 6);
  else
    grdOperation->setRowCount(1);
  // Comes after the rows are set, because the height is worked out from their number.
  AlturaParaLinhas(grdOperation, grdOperation->rowCount());

  const bool barra = ponto_->typ() == 'B';
  setWindowTitle(Texto(barra ? (novo_ ? 1203 : 1204) : (novo_ ? 1201 : 1202)));
  // Such a point has no name or company of its own to store; GravaPonto writes just its number.
  if (!barra) {
    edtName->setReadOnly(true);
    FundoInativo(edtName);
    cmbCompany->setEnabled(false);
  }
}

void TwBARMTO::FormShow()
{
  CarregaPonto();
}

void TwBARMTO::CarregaPonto()
{
  edtID->setText(QString::number(static_cast<unsigned>(ponto_->id())));
  PreencheComboEmpresas(cmbCompany, false);
  BARMTO *barra = ponto_->typ() == 'B' ? ponto_->barmto() : nullptr;
  if (!barra) {
    edtName->setText(QStringLiteral("Nó"));
    // Item 0 stands for no company; GravaPonto gives the bar an owner only from item 1 on.
    cmbCompany->setCurrentIndex(0);
  } else {
    edtName->setText(Aparado(DoMotor(barra->name())));
    SelecionaObjetoCombo(cmbCompany, barra->owner());
  }
  // Both lists are filled before the return below, so they show for every kind of point.
  MostraConexoesShunt();
  MostraConexoesSerie();
  if (!barra)
    return;

  grdNominal->PoeCelula(0, 2, FormatFloat("0.0000", barra->vnom()));
  // Without a state the operation grid keeps its labels and its values stay blank.
  STATEbar *st = barra->state();
  if (!st)
    return;
  QList<complex> fasores;
  if (modelo_ == 1)
    fasores = {st->tensaopos(1000)};
  else if (modelo_ == 3)
    fasores = {st->tensaoA(1000), st->tensaoB(1000), st->tensaoC(1000)};
  // Phasor i fills rows 2i and 2i + 1: phase b, i = 1, goes to rows 2 and 3, labelled Vb and
  // Ang_b. For any other model the list is empty and the loop does not run.
  for (int i = 0; i < fasores.size(); ++i) {
    grdOperation->PoeCelula(2 * i, 2, FormatFloat("0.0000", std::abs(fasores[i])));
    grdOperation->PoeCelula(2 * i + 1, 2, Angulo(fasores[i], "0.00"));
  }
}

void TwBARMTO::MostraConexoesShunt()
{
  GradeTexto *g = GridPtos_Shs;
  g->Inicia();
  for (int i = 1; i <= ponto_->maxgrnd(); ++i) {
    SHUNT *s = ponto_->grnd(i)->shunt();
    // An entry without a shunt device gets no row, so the grid can have fewer rows than maxgrnd.
    if (!s)
      continue;
    const int l = g->NovaLinha();
    g->PoeCelula(l, 0, NomeTipoDispositivo(DoMotor(s->type())));
    g->PoeCelula(l, 1, DoMotor(s->name()));
  }
  g->Termina();
}

void TwBARMTO::MostraConexoesSerie()
{
  GradeTexto *g = GridPtos_Cnx;
  g->Inicia();
  for (int i = 1; i <= ponto_->maxramo(); ++i) {
    RAMO *r = ponto_->ramo(i);
    DEVICE *d = r->device();
    // Branches without a device, and those of types other than 'S' and 'L', are passed over.
    if (!d || (r->typ() != 'S' && r->typ() != 'L'))
      continue;
    // A "CHAVE3ph" device is left out only where its branch is of type 'S'; under type 'L' it is
    // listed.
    if (r->typ() == 'S' && QByteArray(d->type()) == "CHAVE3ph")
      continue;
    // The far end by identity: a line's ends lie in two graphs, whose points may share numbers.
    NO *outro = r->no01() == ponto_ ? r->no02() : r->no02() == ponto_ ? r->no01() : nullptr;
    const int l = g->NovaLinha();
    g->PoeCelula(l, 0, NomeTipoDispositivo(DoMotor(d->type())));
    g->PoeCelula(l, 1, DoMotor(d->name()));
    // Blank when neither end of the branch is this point.
    g->PoeCelula(l, 2, outro ? QString::number(static_cast<unsigned>(outro->id())) : QString());
  }
  g->Termina();
}

void TwBARMTO::btnOKClick()
{
  // On an error the dialog stays open with the entries as typed, and nothing has been written.
  if (ExisteErro())
    return;
  GravaPonto();
  done(Resultado::Ok);
}

// Stops at the first fault and reports just that one, so the order of the tests decides which
// message appears. True means refused.
bool TwBARMTO::ExisteErro()
{
  const QString id = Aparado(edtID->text());
  if (id.isEmpty()) {
    MsgErroId(1205);
    return true;
  }
  bool ok = false;
  // ok turns false for text that is no whole number and for one too large for an int; both get the
  // same message as 0 or a negative number.
  const int numero = id.toInt(&ok);
  if (!ok || numero < 1) {
    MsgErroId(1009);
    return true;
  }
  // The number must be unique in the whole substation when the graph belongs to one, otherwise
  // within the graph alone. Without a graph there is nothing to compare with.
  auto *subest = ponto_->grafo() ? dynamic_cast<SUBEST *>(ponto_->grafo()->container()) : nullptr;
  NO *outro = subest ? subest->buscano(numero) : ponto_->grafo() ? ponto_->grafo()->buscano(numero) : nullptr;
  // Finding the point itself is no conflict, so an unchanged number passes.
  if (outro && outro != ponto_) {
    MsgErroId(1206);
    return true;
  }
  if (ponto_->typ() != 'B')
    return false;
  const QString vnom = Aparado(grdNominal->Celula(0, 2));
  // EhNumero comes first, so only a valid number is converted. An empty or zero voltage gets
  // message 1143; "abc" or "-13" falls through to the next test and gets 1009.
  if (vnom.isEmpty() || (EhNumero(vnom) && TextoParaReal(vnom) == 0.0)) {
    MsgErroId(1143);
    return true;
  }
  if (!EhNumero(vnom) || TextoParaReal(vnom) < 0.0) {
    MsgErroId(1009);
    return true;
  }
  return false;
}

// Relies on ExisteErro having accepted the fields: neither conversion is checked again here.
void TwBARMTO::GravaPonto()
{
  const int numero = Aparado(edtID->text()).toInt();
  if (numero != ponto_->id())
    ponto_->setid(numero);
  BARMTO *barra = ponto_->typ() == 'B' ? ponto_->barmto() : nullptr;
  if (!barra)
    return;
  barra->setname(ParaMotor(Aparado(edtName->text())).c_str());
  // The bar leaves its old company before it joins the chosen one, so that two companies do not
  // list it. If the choice is unchanged it is taken out and added again; with item 0 it is added
  // to none.
  if (EMPRESA *dono = barra->owner())
    dono->deldevice(barra);
  if (cmbCompany->currentIndex() > 0)
    if (EMPRESA *e = ObjetoCombo<EMPRESA>(cmbCompany, cmbCompany->currentIndex()))
      e->adddevice(barra);
  barra->setvnom(TextoParaReal(Aparado(grdNominal->Celula(0, 2))));
}
