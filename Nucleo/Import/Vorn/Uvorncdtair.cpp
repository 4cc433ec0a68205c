/*
 * Takes an overhead line's conductors, one grid row each, and turns them into the arrays passed to
 * ImpedanciaLinhaAerea. Dados or an import lays out the rows through MontaCondutores; Calcular
 * copies the cells into one array per column and hands the work to the base class's Calcula.
 * Calcular and Exportar read the counts from the edits again, so these may differ from the rows on
 * the grid, and missing cells then read as empty.
 */
#include "Nucleo/Import/Vorn/Uvorncdtair.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int LARGURA_COLUNA = 100;
constexpr int ALTURA_LINHA = 20;
// Includes the label column, so data loops run from 1 to 5; it must match the length of
// CABECALHOS.
constexpr int COLUNAS = 6;

const QStringList CABECALHOS{"Condutor", "R [Ohms/km]", "RMG [m]", "X [m]", "Y [m]", "d [m]"};

} // namespace

TwVORNCDTAIR::TwVORNCDTAIR(QWidget *pai, CONDT *condutor)
    : TwVORNCDT(pai, condutor, "A", ChecaContagemAerea)
{
  setObjectName("wVORNCDTAIR");
  pagCDTAIR = Cria<QTabWidget>(this, "pagCDTAIR");
  tabCDTAIR = Cria<QWidget>(pagCDTAIR, "tabCDTAIR");
  pagCDTAIR->addTab(tabCDTAIR, "Condutores");
  edtPhases = Cria<QLineEdit>(tabLines, "edtPhases");
  btnCDTAIR = Cria<QPushButton>(this, "btnCDTAIR", "Calcular");

  grdCDTAIR = Cria<QTableWidget>(tabCDTAIR, "grdCDTAIR");
  grdCDTAIR->horizontalHeader()->setDefaultSectionSize(LARGURA_COLUNA);
  grdCDTAIR->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grdCDTAIR->verticalHeader()->setDefaultSectionSize(ALTURA_LINHA);
  grdCDTAIR->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  MontaGrade(grdCDTAIR, CABECALHOS, {QString()});
  (new QVBoxLayout(tabCDTAIR))->addWidget(grdCDTAIR);

  Monta({"Linha Aérea",
         {"Nº de Fases............................:", "Nº de Neutros.........................:",
          "Resistividade do solo [Ω.m].........:", "Frequência [Hz].......................:"},
         " Gravar",
         "Cancelar",
         93,
         67},
        pagCDTAIR, edtPhases, btnCDTAIR);

  connect(btnLines, &QPushButton::clicked, this, &TwVORNCDTAIR::btnLinesClick);
  connect(btnCDTAIR, &QPushButton::clicked, this, &TwVORNCDTAIR::btnCDTAIRClick);
  connect(btnImport, &QPushButton::clicked, this, &TwVORNCDTAIR::btnImportClick);
  connect(btnExport, &QPushButton::clicked, this, &TwVORNCDTAIR::btnExportClick);
}

// A row's number is its conductor's index in the arrays: with 3 phases and 1 neutral, rows 0 to 2
// are the phases and row 3 is the neutral.
void TwVORNCDTAIR::MontaCondutores(int fases, int neutros)
{
  QStringList rotulos;
  for (int i = 1; i <= fases; ++i)
    rotulos << "Fase " + QString::number(i);
  for (int i = 1; i <= neutros; ++i)
    rotulos << "Neutro " + QString::number(i);
  MontaGrade(grdCDTAIR, CABECALHOS, rotulos);
  Disposto();
  MostraPagina(tabCDTAIR);
}

void TwVORNCDTAIR::btnLinesClick()
{
  if (!Apara())
    return;
  ComConversao([this] {
    if (LeContagens(NumFases, NumNeutros))
      MontaCondutores(NumFases, NumNeutros);
  });
}

void TwVORNCDTAIR::btnCDTAIRClick()
{
  // One blank cell ends the click without a message, before any conversion.
  for (int l = 0; l < grdCDTAIR->rowCount(); ++l)
    for (int c = 1; c < COLUNAS; ++c)
      if (Celula(grdCDTAIR, l, c).isEmpty())
        return;
  ComConversao([this] {
    if (!LeContagens(NumFases, NumNeutros))
      return;
    VetorCondutores R{}, GMR{}, X{}, Y{}, d{};
    VetorCondutores *colunas[] = {&R, &GMR, &X, &Y, &d};
    for (int i = 0; i < NumFases + NumNeutros; ++i)
      for (int c = 1; c < COLUNAS; ++c) {
        const QString texto = Celula(grdCDTAIR, i, c);
        if (texto.isEmpty())
          return; // the counts grew past the rows laid out
        (*colunas[c - 1])[i] = TextoParaReal(texto);
      }
    // Calcula sets Resistividade, Frequencia and NaoTransposta before it calls this lambda, which
    // reads them at that moment.
    Calcula([&](ConstantesLinha &c) {
      return ImpedanciaLinhaAerea(c, NumFases, NumNeutros, Resistividade, Frequencia, R, GMR, X,
                                  Y, d, NaoTransposta);
    });
  });
}

void TwVORNCDTAIR::btnImportClick()
{
  QStringList palavras;
  if (!Importa(palavras))
    return;
  ComConversao([&] {
    int fases = 0, neutros = 0;
    if (!LeContagens(fases, neutros))
      return;
    // The grid is rebuilt first because PoeCelula writes only to existing cells. A short file
    // leaves the remaining cells blank, and Calcular then does nothing.
    MontaCondutores(fases, neutros);
    for (int l = 0; l < fases + neutros; ++l)
      for (int c = 1; c < COLUNAS; ++c)
        PoeCelula(grdCDTAIR, l, c, Proxima(palavras));
  });
}

void TwVORNCDTAIR::btnExportClick()
{
  QList<QStringList> linhas;
  // Text that is not an integer counts as 0 here, and Exporta then refuses it with a message. With
  // 3 phases and 1 neutral, four lines of five values follow the two heading lines.
  const int total = edtPhases->text().trimmed().toInt() + edtNeutrals->text().trimmed().toInt();
  for (int l = 0; l < total; ++l) {
    QStringList linha;
    for (int c = 1; c < COLUNAS; ++c)
      linha << Celula(grdCDTAIR, l, c);
    linhas << linha;
  }
  Exporta(linhas);
}
