#include "Nucleo/Import/Vorn/Uvorncdtair.h"

#include "Nucleo/Import/Vorn/Uvorncdt.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int LARGURA_COLUNA = 100;
constexpr int ALTURA_LINHA = 20;
constexpr int COLUNAS = 6;

const QStringList CABECALHOS{"Condutor", "R [Ohms/km]", "RMG [m]", "X [m]", "Y [m]", "d [m]"};

} // namespace

TwVORNCDTAIR::TwVORNCDTAIR(QWidget *pai, CONDT *condutor) : DialogoBase(pai), Condutor(condutor)
{
  setObjectName("wVORNCDTAIR");
  setWindowTitle(QString::fromUtf8("Linha Aérea"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);

  edtName = Cria<QLineEdit>(this, "edtName");
  edtTens = EditNumero(this, "edtTens");
  edtTens->setText("12/20");

  pagCDTAIR = Cria<QTabWidget>(this, "pagCDTAIR");
  tabLines = Cria<QWidget>(pagCDTAIR, "tabLines");
  tabCDTAIR = Cria<QWidget>(pagCDTAIR, "tabCDTAIR");
  tabReport = Cria<QWidget>(pagCDTAIR, "tabReport");
  pagCDTAIR->addTab(tabLines, "Linhas");
  pagCDTAIR->addTab(tabCDTAIR, "Condutores");
  pagCDTAIR->addTab(tabReport, QString::fromUtf8("Relatório"));

  edtPhases = EditNumero(tabLines, "edtPhases");
  edtNeutrals = EditNumero(tabLines, "edtNeutrals");
  edtResistivity = EditNumero(tabLines, "edtResistivity");
  edtFreq = EditNumero(tabLines, "edtFreq");
  edtResistivity->setText("100");
  edtFreq->setText("60");
  chkTranspose = Cria<QCheckBox>(tabLines, "chkTranspose", "Linha Transposta");
  chkTranspose->setChecked(true);
  MontaLinhas(tabLines,
              {{"Nº de Fases............................:", edtPhases},
               {"Nº de Neutros.........................:", edtNeutrals},
               {"Resistividade do solo [Ω.m].........:", edtResistivity},
               {"Frequência [Hz].......................:", edtFreq}},
              chkTranspose);

  grdCDTAIR = Cria<QTableWidget>(tabCDTAIR, "grdCDTAIR");
  grdCDTAIR->horizontalHeader()->setDefaultSectionSize(LARGURA_COLUNA);
  grdCDTAIR->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grdCDTAIR->verticalHeader()->setDefaultSectionSize(ALTURA_LINHA);
  grdCDTAIR->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  MontaGrade(grdCDTAIR, CABECALHOS, {QString()});
  (new QVBoxLayout(tabCDTAIR))->addWidget(grdCDTAIR);

  lvwReport = CriaRelatorio(tabReport, 93, 67);
  (new QVBoxLayout(tabReport))->addWidget(lvwReport);

  btnLines = Cria<QPushButton>(this, "btnLines", "Dados");
  btnCDTAIR = Cria<QPushButton>(this, "btnCDTAIR", "Calcular");
  btnImport = Cria<QPushButton>(this, "btnImport", "Importar");
  btnExport = Cria<QPushButton>(this, "btnExport", "Exportar");
  btnBurn = Cria<QPushButton>(this, "btnBurn", " Gravar");
  btnCancel = Cria<QPushButton>(this, "btnCancel", "Cancelar");
  MontaJanela(this, edtName, edtTens, pagCDTAIR,
              {btnLines, btnCDTAIR, btnImport, btnExport, btnBurn, btnCancel});

  pagCDTAIR->setTabVisible(1, false);
  pagCDTAIR->setTabVisible(2, false);
  pagCDTAIR->setCurrentWidget(tabLines);
  btnCDTAIR->setEnabled(false);
  btnExport->setEnabled(false);
  btnLines->setDefault(true);

  connect(btnLines, &QPushButton::clicked, this, &TwVORNCDTAIR::btnLinesClick);
  connect(btnCDTAIR, &QPushButton::clicked, this, &TwVORNCDTAIR::btnCDTAIRClick);
  connect(btnImport, &QPushButton::clicked, this, &TwVORNCDTAIR::btnImportClick);
  connect(btnExport, &QPushButton::clicked, this, &TwVORNCDTAIR::btnExportClick);
  connect(btnBurn, &QPushButton::clicked, this, &TwVORNCDTAIR::btnBurnClick);
  connect(btnCancel, &QPushButton::clicked, this, &TwVORNCDTAIR::btnCancelClick);
  resize(594, 432);
}

TwVORNCDTAIR::~TwVORNCDTAIR() = default;

bool TwVORNCDTAIR::LeContagens(int &fases, int &neutros)
{
  fases = Contagem(edtPhases->text());
  neutros = Contagem(edtNeutrals->text());
  const std::string erro = ChecaContagemAerea(fases, neutros);
  if (erro.empty())
    return true;
  MsgErro(QString::fromStdString(erro));
  return false;
}

void TwVORNCDTAIR::MontaCondutores(int fases, int neutros)
{
  QStringList rotulos;
  for (int i = 1; i <= fases; ++i)
    rotulos << "Fase " + QString::number(i);
  for (int i = 1; i <= neutros; ++i)
    rotulos << "Neutro " + QString::number(i);
  MontaGrade(grdCDTAIR, CABECALHOS, rotulos);
  Calculo.reset();
  btnCDTAIR->setEnabled(true);
  pagCDTAIR->setTabVisible(1, true);
  pagCDTAIR->setCurrentWidget(tabCDTAIR);
}

void TwVORNCDTAIR::btnLinesClick()
{
  QLineEdit *edits[] = {edtPhases, edtNeutrals, edtResistivity, edtFreq};
  bool vazio = false;
  for (QLineEdit *e : edits) {
    e->setText(e->text().trimmed());
    vazio = vazio || e->text().isEmpty();
  }
  if (vazio)
    return;
  ComConversao([this] {
    if (LeContagens(NumFases, NumNeutros))
      MontaCondutores(NumFases, NumNeutros);
  });
}

void TwVORNCDTAIR::btnCDTAIRClick()
{
  for (int l = 0; l < grdCDTAIR->rowCount(); ++l)
    for (int c = 1; c < COLUNAS; ++c)
      if (Celula(grdCDTAIR, l, c).isEmpty())
        return;
  ComConversao([this] {
    if (!LeContagens(NumFases, NumNeutros))
      return;
    Resistividade = TextoParaReal(edtResistivity->text());
    Frequencia = TextoParaReal(edtFreq->text());
    NaoTransposta = chkTranspose->isChecked() ? 0 : 1;
    VetorCondutores R{}, GMR{}, X{}, Y{}, d{};
    VetorCondutores *colunas[] = {&R, &GMR, &X, &Y, &d};
    for (int i = 0; i < NumFases + NumNeutros; ++i)
      for (int c = 1; c < COLUNAS; ++c) {
        const QString texto = Celula(grdCDTAIR, i, c);
        if (texto.isEmpty())
          return; // the counts grew past the rows laid out
        (*colunas[c - 1])[i] = TextoParaReal(texto);
      }

    Calculo = CalculaRelatorio(lvwReport, [&](ConstantesLinha &c) {
      return ImpedanciaLinhaAerea(c, NumFases, NumNeutros, Resistividade,
                                    Frequencia, R, GMR, X, Y, d, NaoTransposta);
    });
    if (!Calculo)
      return;
    pagCDTAIR->setTabVisible(2, true);
    pagCDTAIR->setCurrentWidget(tabReport);
    btnExport->setEnabled(true);
  });
}

void TwVORNCDTAIR::btnImportClick()
{
  QStringList palavras;
  if (!LeArquivoDados(palavras))
    return;
  auto palavra = [&palavras, i = 0]() mutable { return palavras.value(i++); };
  for (QLineEdit *e : {edtPhases, edtNeutrals, edtResistivity, edtFreq})
    e->setText(palavra());
  ComConversao([&] {
    int fases = 0, neutros = 0;
    if (!LeContagens(fases, neutros))
      return;
    MontaCondutores(fases, neutros);
    for (int l = 0; l < fases + neutros; ++l)
      for (int c = 1; c < COLUNAS; ++c)
        PoeCelula(grdCDTAIR, l, c, palavra());
  });
}

void TwVORNCDTAIR::btnExportClick()
{
  QList<QStringList> linhas{{edtPhases->text(), edtNeutrals->text()},
                            {edtResistivity->text(), edtFreq->text()}};
  const int total = edtPhases->text().trimmed().toInt() + edtNeutrals->text().trimmed().toInt();
  for (int l = 0; l < total; ++l) {
    QStringList linha;
    for (int c = 1; c < COLUNAS; ++c)
      linha << Celula(grdCDTAIR, l, c);
    linhas << linha;
  }
  ExportaArquivoDados(linhas);
}

void TwVORNCDTAIR::btnBurnClick()
{
  if (GravaCondutor(Condutor, edtName->text(), "A", edtTens->text(), Calculo.get()))
    accept();
}

void TwVORNCDTAIR::btnCancelClick()
{
  reject();
}
