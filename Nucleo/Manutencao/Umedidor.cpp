/*
 * Builds the frame the meter dialogs share and moves name, company and recording state between the
 * meter and the controls. A subclass first adds its connection rows, then calls FixaTamanho, then
 * MostraIdentificacao and MostraRegistro to load the meter. Cancel is connected here, but OK is
 * left to the subclass, which runs ExisteErro before GravaIdentificacao and GravaRegistro.
 * registrava_ links the two ends: MostraRegistro remembers the recording state and GravaRegistro
 * compares the check box with it.
 */
#include "Nucleo/Manutencao/Umedidor.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Manutencao/Umodel.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/nvsee.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A chart that zooms on a dragged rectangle and shows everything again on a double click.
class VistaAmostras : public QChartView
{
public:
  // The view takes ownership of the new chart, so nothing else has to delete it.
  explicit VistaAmostras(QWidget *pai) : QChartView(new QChart, pai)
  {
    setRubberBand(QChartView::RectangleRubberBand);
    setRenderHint(QPainter::Antialiasing);
  }

protected:
  void mouseDoubleClickEvent(QMouseEvent *e) override
  {
    if (e->button() == Qt::LeftButton)
      chart()->zoomReset();
    QChartView::mouseDoubleClickEvent(e);
  }
};

// Returns the edit it was given, so that creation and styling fit in one expression.
QLineEdit *Somente(QLineEdit *e)
{
  e->setReadOnly(true);
  FundoInativo(e);
  return e;
}

} // namespace

TwMEDIDOR::TwMEDIDOR(QWidget *dono, int novo, MEDIDOR *medidor)
    : DialogoBase(dono), medidor_(medidor), novo_(novo)
{
  setObjectName("wMEDIDOR");
  setWindowTitle(Texto(novo ? 1405 : 1406).replace("%s", DoMotor(medidor->type())));

  GroupIdentificacao = Cria<QGroupBox>(this, "GroupIdentificacao", QStringLiteral(" Identificação "));
  lblNome = Cria<QLabel>(GroupIdentificacao, "lblNome", QStringLiteral("Nome..........:"));
  EditNome = Cria<QLineEdit>(GroupIdentificacao, "EditNome");
  lblEmpresa = Cria<QLabel>(GroupIdentificacao, "lblEmpresa", QStringLiteral("Empresa......:"));
  ComboEmpresa = Cria<QComboBox>(GroupIdentificacao, "ComboEmpresa");
  auto *ident = new QFormLayout(GroupIdentificacao);
  ident->addRow(lblNome, EditNome);
  ident->addRow(lblEmpresa, ComboEmpresa);

  GroupConexao = Cria<QGroupBox>(this, "GroupConexao", QStringLiteral(" Conexão "));
  lblArea = Cria<QLabel>(GroupConexao, "lblArea", QStringLiteral("Area...........:"));
  EditArea = Somente(Cria<QLineEdit>(GroupConexao, "EditArea"));
  lblSub = Cria<QLabel>(GroupConexao, "lblSub", QStringLiteral("Subestação...:"));
  EditSub = Somente(Cria<QLineEdit>(GroupConexao, "EditSub"));
  lblComp = Cria<QLabel>(GroupConexao, "lblComp", QStringLiteral("Componente .:"));
  conexao_ = new QFormLayout(GroupConexao);
  conexao_->addRow(lblArea, EditArea);
  conexao_->addRow(lblSub, EditSub);
  // The row starts without a field, which DefineComponente supplies later; until then its label
  // marks where AdicionaConexao inserts. The cast picks the QWidget overload, since a bare nullptr
  // would also fit the QLayout one.
  conexao_->addRow(lblComp, static_cast<QWidget *>(nullptr));

  GroupEletricos = Cria<QGroupBox>(this, "GroupEletricos", QStringLiteral(" Dados Elétricos "));
  PageModelos = Cria<QTabWidget>(GroupEletricos, "PageModelos");
  TabGrafico = Cria<QWidget>(PageModelos, "TabGrafico");
  lblGrafico = Cria<QLabel>(TabGrafico, "lblGrafico", QStringLiteral("Registro Grafico:"));
  chkRegstr = Cria<QCheckBox>(TabGrafico, "chkRegstr");
  lblGrafico->setBuddy(chkRegstr);
  Chart = new VistaAmostras(TabGrafico);
  Chart->setObjectName("Chart");
  Chart->chart()->legend()->hide();
  Chart->chart()->setBackgroundBrush(Qt::white);
  Chart->chart()->setBackgroundRoundness(0);
  Chart->chart()->setMargins(QMargins(2, 2, 2, 2));
  auto *registro = new QHBoxLayout;
  registro->addWidget(lblGrafico);
  registro->addWidget(chkRegstr);
  registro->addStretch(1);
  auto *grafico = new QVBoxLayout(TabGrafico);
  grafico->addLayout(registro);
  grafico->addWidget(Chart, 1);
  PageModelos->addTab(TabGrafico, QStringLiteral("Gráfico"));
  (new QVBoxLayout(GroupEletricos))->addWidget(PageModelos);

  BitBtnDeviceOK = Cria<QPushButton>(this, "BitBtnDeviceOK", QStringLiteral("   OK"));
  BitBtnDeviceOK->setDefault(true);
  BitBtnDeviceCancelar = Cria<QPushButton>(this, "BitBtnDeviceCancelar", QStringLiteral("Cancelar"));
  // Without this, Cancel would become the default button when focused, and Enter would no longer
  // mean OK.
  BitBtnDeviceCancelar->setAutoDefault(false);
  for (QPushButton *b : {BitBtnDeviceOK, BitBtnDeviceCancelar})
    b->setMinimumSize(90, 25);
  LigaResultado(BitBtnDeviceCancelar, Resultado::Cancela);

  auto *esquerda = new QVBoxLayout;
  esquerda->addWidget(GroupIdentificacao);
  esquerda->addWidget(GroupConexao);
  esquerda->addStretch(1);
  auto *meio = new QHBoxLayout;
  meio->addLayout(esquerda);
  meio->addWidget(GroupEletricos, 1);
  auto *botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(BitBtnDeviceOK);
  botoes->addWidget(BitBtnDeviceCancelar);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(meio, 1);
  tudo->addLayout(botoes);

  resize(595, 323);
}

QStringList TwMEDIDOR::ItensComponente(const QStringList &grandezas)
{
  // The form is the outer loop: quantities Va and Vb give Magnitude Va, Magnitude Vb, Ângulo Va,
  // Ângulo Vb. With n quantities, item i therefore has form i / n and quantity i % n.
  QStringList itens;
  for (const QString &forma : {QStringLiteral("Magnitude"), QStringLiteral("Ângulo")})
    for (const QString &g : grandezas)
      itens << forma + ' ' + g;
  return itens;
}

QComboBox *TwMEDIDOR::ComboNomes(const char *nome)
{
  auto *c = Cria<QComboBox>(GroupConexao, nome);
  c->setMinimumContentsLength(14);
  // The width comes from the 14 characters above and not from the longest item, so a long name
  // cannot widen the dialog.
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return c;
}

void TwMEDIDOR::FixaTamanho()
{
  // expandedTo takes the larger value in each direction: a hint of 610 x 300 gives 610 x 323. Rows
  // added after this call would not be counted.
  setFixedSize(QSize(595, 323).expandedTo(minimumSizeHint()));
}

void TwMEDIDOR::AdicionaConexao(QLabel *rotulo, QWidget *campo)
{
  int linha = -1;
  QFormLayout::ItemRole papel;
  // The label's row is looked up on each call because every insertion pushes it down: it starts at
  // row 2, the first added row takes 2 and moves it to 3, and the next takes 3. Added rows thus
  // keep the order of the calls.
  conexao_->getWidgetPosition(lblComp, &linha, &papel);
  if (rotulo)
    conexao_->insertRow(linha, rotulo, campo);
  else
    conexao_->insertRow(linha, QString(), campo);
}

void TwMEDIDOR::DefineComponente(QWidget *campo)
{
  int linha = -1;
  QFormLayout::ItemRole papel;
  conexao_->getWidgetPosition(lblComp, &linha, &papel);
  // Call this once per dialog: QFormLayout refuses a widget for a cell that is already occupied.
  conexao_->setWidget(linha, QFormLayout::FieldRole, campo);
}

SUBEST *TwMEDIDOR::Subestacao() const
{
  return dynamic_cast<SUBEST *>(medidor_->container());
}

BLCINP *TwMEDIDOR::Entrada() const
{
  // Engine lists count from 1, so entradas[1] is the first input.
  MODEL *m = medidor_->model();
  return m && m->entradas.n() > 0 ? m->entradas[1] : nullptr;
}

bool TwMEDIDOR::ExisteErro()
{
  // The text is trimmed first, so a name made of blanks counts as empty.
  if (!Aparado(EditNome->text()).isEmpty())
    return false;
  MsgErroId(1101);
  return true;
}

void TwMEDIDOR::MostraIdentificacao()
{
  EditNome->setText(Aparado(DoMotor(medidor_->name())));
  PreencheComboEmpresas(ComboEmpresa, false);
  SelecionaObjetoCombo(ComboEmpresa, medidor_->owner());
  if (SUBEST *s = Subestacao()) {
    EditArea->setText(s->parent() ? Aparado(DoMotor(s->parent()->name())) : QString());
    EditSub->setText(Aparado(DoMotor(s->name())));
  } else {
    EditArea->setText(QStringLiteral("AREA NÃO DEFINIDA"));
    EditSub->setText(QStringLiteral("SUBESTAÇÂO NÃO DEFINIDA"));
  }
}

void TwMEDIDOR::MostraRegistro()
{
  // Capacity, not the number of samples, tells whether the meter records: one that has no samples
  // yet still shows as checked. The check box must be set before MostraGrafico, which reads it.
  registrava_ = medidor_->amostras.capacidade() > 0;
  chkRegstr->setChecked(registrava_);
  MostraGrafico(medidor_);
}

void TwMEDIDOR::MostraGrafico(MEDIDOR *medidor)
{
  if (!chkRegstr->isChecked())
    return;
  QChart *c = Chart->chart();
  // The series and axes of an earlier plot go first, so that a second call redraws the chart
  // instead of adding to it.
  c->removeAllSeries();
  for (QAbstractAxis *e : c->axes())
    c->removeAxis(e);
  auto *serie = new QLineSeries(c);
  // With 500 samples and 300 times, 300 points are drawn; the limit keeps the loop inside both
  // lists.
  const int n = std::min(medidor->amostras.n, TemposRegistrados.n);
  QList<QPointF> pontos;
  pontos.reserve(n);
  for (int i = 1; i <= n; ++i)
    pontos.append(QPointF(TemposRegistrados[i], medidor->amostras[i]));
  serie->replace(pontos);
  serie->setColor(Qt::blue);
  c->addSeries(serie);
  // The axes are derived from the series already in the chart, so this has to follow addSeries.
  c->createDefaultAxes();
}

void TwMEDIDOR::GravaIdentificacao()
{
  medidor_->setname(ParaMotor(Aparado(EditNome->text())).c_str());
  // The meter leaves its present company before it joins the chosen one, even when both are the
  // same. Combo index 0, or no selection, leaves it without a company.
  if (EMPRESA *dono = medidor_->owner())
    dono->deldevice(medidor_);
  if (ComboEmpresa->currentIndex() > 0)
    if (EMPRESA *e = ObjetoCombo<EMPRESA>(ComboEmpresa, ComboEmpresa->currentIndex()))
      e->adddevice(medidor_);
}

void TwMEDIDOR::GravaRegistro()
{
  // registrava_ starts as false, so MostraRegistro must have run before this comparison means
  // anything.
  if (chkRegstr->isChecked() != registrava_)
    medidor_->setregistro(chkRegstr->isChecked() ? 1 : 0);
}
