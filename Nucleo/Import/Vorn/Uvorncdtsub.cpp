/*
 * Collects underground cables and separate neutrals from two grids and arranges them in the index
 * order used for the call to ImpedanciaCabo. Dados lays out both grids for the button and for the
 * import, which first fills the edits it reads. Calcular gathers each cable's two rows and the
 * neutrals' rows into common arrays, then lets the base class's Calcula run and show the result.
 * Import and export go through the same blocks in the same order, so a change to one needs the
 * same change to the other.
 */
#include "Nucleo/Import/Vorn/Uvorncdtsub.h"

#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Cable grid: two rows per cable, the phase conductor's and one neutral strand's; the columns
// from the strand count on belong to the cable and are filled on its phase row only.
const QStringList CABECALHOS_CABOS{"Cabo",
                                   "R [Ohms/km]",
                                   "RMG [m]",
                                   QString::fromUtf8("Diâmetro [m]"),
                                   QString::fromUtf8("Nº de fios neutros"),
                                   QString::fromUtf8("Diâmetro externo [m]"),
                                   "X [m]",
                                   "Y [m]"};
const QStringList CABECALHOS_NEUTROS{"Neutro", "R [Ohms/km]", "RMG [m]",
                                     QString::fromUtf8("Diâmetro [m]"), "X [m]", "Y [m]"};
// Data columns, after the label column.
enum { C_R = 1, C_RMG, C_DIAMETRO, C_FIOS, C_DOD, C_X, C_Y };
// Positions differ from the cable grid's after the diameter: X is column 4 here and column 6
// there.
enum { N_R = 1, N_RMG, N_DIAMETRO, N_X, N_Y };

// Cable numbers start at 0: cable 1 has its phase on row 2 and its neutral strand on row 3.
int LinhaFase(int cabo) { return 2 * cabo; }
int LinhaNeutro(int cabo) { return 2 * cabo + 1; }

QTableWidget *Grade(QWidget *pagina, const char *nome)
{
  auto *g = Cria<QTableWidget>(pagina, nome);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  (new QVBoxLayout(pagina))->addWidget(g);
  return g;
}

// The order of colunas becomes the word order of the exported line and need not follow the grid.
QStringList Celulas(const QTableWidget *g, int linha, std::initializer_list<int> colunas)
{
  QStringList textos;
  for (int c : colunas)
    textos << Celula(g, linha, c);
  return textos;
}

} // namespace

TwVORNCDTSUB::TwVORNCDTSUB(QWidget *pai, CONDT *condutor)
    : TwVORNCDT(pai, condutor, "S", ChecaContagemCabo)
{
  setObjectName("wVORNCDTSUB");
  pagCableSub = Cria<QTabWidget>(this, "pagCableSub");
  tabCables = Cria<QWidget>(pagCableSub, "tabCables");
  tabNeutrals = Cria<QWidget>(pagCableSub, "tabNeutrals");
  pagCableSub->addTab(tabCables, "Cabos");
  pagCableSub->addTab(tabNeutrals, "Neutros");
  edtCables = Cria<QLineEdit>(tabLines, "edtCables");
  btnCableSub = Cria<QPushButton>(this, "btnCableSub", "Calcular");
  grdCables = Grade(tabCables, "grdCables");
  grdNeutrals = Grade(tabNeutrals, "grdNeutrals");

  Monta({"Linha Subterrânea",
         {"Número de cabos..............................:",
          "Número de neutros independentes.........:",
          "Resistividade do solo [Ω.m]..................:",
          "Frequencia [Hz]................................:"},
         "  Gravar",
         " Cancelar",
         70,
         0},
        pagCableSub, edtCables, btnCableSub);

  connect(btnLines, &QPushButton::clicked, this, &TwVORNCDTSUB::btnLinesClick);
  connect(btnCableSub, &QPushButton::clicked, this, &TwVORNCDTSUB::btnCableSubClick);
  connect(btnImport, &QPushButton::clicked, this, &TwVORNCDTSUB::btnImportClick);
  connect(btnExport, &QPushButton::clicked, this, &TwVORNCDTSUB::btnExportClick);
}

// Returns false without touching the grids when an edit is blank or the counts are refused.
// Conversion errors pass through to the caller's ComConversao.
bool TwVORNCDTSUB::Dados()
{
  if (!Apara() || !LeContagens(NumCabos, NumNeutros))
    return false;
  QStringList rotulos;
  for (int l = 1; l <= NumCabos; ++l)
    rotulos << QString::asprintf("Cabo %i [Fase]", l) << QString::asprintf("Cabo %i [Neutro]", l);
  MontaGrade(grdCables, CABECALHOS_CABOS, rotulos);
  for (int l = 0; l < NumCabos; ++l)
    for (int c = C_FIOS; c <= C_Y; ++c)
      BloqueiaCelula(grdCables, LinhaNeutro(l), c);
  rotulos.clear();
  for (int j = 1; j <= NumNeutros; ++j)
    rotulos << QString::asprintf("Neutro %i", j);
  MontaGrade(grdNeutrals, CABECALHOS_NEUTROS, rotulos);
  Disposto();
  // Both pages become visible, and the cables page, shown last, stays in front.
  MostraPagina(tabNeutrals);
  MostraPagina(tabCables);
  return true;
}

void TwVORNCDTSUB::btnLinesClick()
{
  ComConversao([this] { Dados(); });
}

void TwVORNCDTSUB::btnCableSubClick()
{
  ComConversao([this] {
    if (!LeContagens(NumCabos, NumNeutros))
      return;
    // Neutral rows are tested only up to C_DIAMETRO, as their remaining cells are locked. Rows the
    // grid lacks read as blank, so counts raised after Dados end the click here.
    for (int l = 0; l < NumCabos; ++l)
      for (int c = C_R; c <= C_Y; ++c)
        if (Celula(grdCables, LinhaFase(l), c).isEmpty() ||
            (c <= C_DIAMETRO && Celula(grdCables, LinhaNeutro(l), c).isEmpty()))
          return;
    for (int j = 0; j < NumNeutros; ++j)
      for (int c = N_R; c <= N_Y; ++c)
        if (Celula(grdNeutrals, j, c).isEmpty())
          return;

    // With n cables, entries 0 to n-1 are phases, n to 2n-1 the cables' neutral strands and 2n
    // onward the separate neutrals: 3 cables and 1 neutral use 0-2, 3-5 and 6.
    VetorCondutores R{}, GMR{}, d{}, Dod{}, X{}, Y{};
    VetorFios fios{};
    auto real = [](const QTableWidget *g, int l, int c) { return TextoParaReal(Celula(g, l, c)); };
    for (int k = 0; k < 2 * NumCabos; ++k) {
      // For 3 cables, k = 4 is the strand of cable 1, on grid row 3.
      const int linha = k < NumCabos ? LinhaFase(k) : LinhaNeutro(k - NumCabos);
      R[k] = real(grdCables, linha, C_R);
      GMR[k] = real(grdCables, linha, C_RMG);
      d[k] = real(grdCables, linha, C_DIAMETRO);
    }
    // Position is stored at the phase entry, outer diameter and strand count at the strand entry n
    // + k, though all four come from the phase row. X and Y of the strand entries stay 0.
    for (int k = 0; k < NumCabos; ++k) {
      X[k] = real(grdCables, LinhaFase(k), C_X);
      Y[k] = real(grdCables, LinhaFase(k), C_Y);
      Dod[NumCabos + k] = real(grdCables, LinhaFase(k), C_DOD);
      fios[NumCabos + k] = Contagem(Celula(grdCables, LinhaFase(k), C_FIOS));
    }
    for (int j = 0; j < NumNeutros; ++j) {
      const int k = 2 * NumCabos + j;
      R[k] = real(grdNeutrals, j, N_R);
      GMR[k] = real(grdNeutrals, j, N_RMG);
      d[k] = real(grdNeutrals, j, N_DIAMETRO);
      X[k] = real(grdNeutrals, j, N_X);
      Y[k] = real(grdNeutrals, j, N_Y);
    }
    // Dod goes before d in this call; both have the same type, so a swap would compile unnoticed.
    Calcula([&](ConstantesLinha &c) {
      return ImpedanciaCabo(c, NumCabos, NumNeutros, Resistividade, Frequencia, R, GMR, Dod, d,
                            fios, X, Y, NaoTransposta);
    });
  });
}

// The words of the file, in the order Exportar writes them.
void TwVORNCDTSUB::btnImportClick()
{
  QStringList palavras;
  if (!Importa(palavras))
    return;
  ComConversao([&] {
    // Importa has already put the file's counts into the edits, so the grids get the right size
    // before their cells are filled.
    if (!Dados())
      return;
    auto poe = [&palavras](QTableWidget *g, int linha, std::initializer_list<int> colunas) {
      for (int c : colunas)
        PoeCelula(g, linha, c, Proxima(palavras));
    };
    for (int l = 0; l < NumCabos; ++l)
      poe(grdCables, LinhaFase(l), {C_R, C_RMG, C_DIAMETRO});
    for (int l = 0; l < NumCabos; ++l)
      poe(grdCables, LinhaNeutro(l), {C_R, C_RMG, C_DIAMETRO});
    for (int j = 0; j < NumNeutros; ++j)
      poe(grdNeutrals, j, {N_R, N_RMG, N_DIAMETRO});
    // The file has the outer diameter before the strand count, the reverse of the grid's columns.
    for (int l = 0; l < NumCabos; ++l)
      poe(grdCables, LinhaFase(l), {C_DOD, C_FIOS});
    for (int l = 0; l < NumCabos; ++l)
      poe(grdCables, LinhaFase(l), {C_X, C_Y});
    for (int j = 0; j < NumNeutros; ++j)
      poe(grdNeutrals, j, {N_X, N_Y});
  });
}

void TwVORNCDTSUB::btnExportClick()
{
  // An unreadable count becomes 0 here and is refused later by Exporta.
  const int n = edtCables->text().trimmed().toInt(), m = edtNeutrals->text().trimmed().toInt();
  QList<QStringList> linhas;
  for (int l = 0; l < n; ++l)
    linhas << Celulas(grdCables, LinhaFase(l), {C_R, C_RMG, C_DIAMETRO});
  for (int l = 0; l < n; ++l)
    linhas << Celulas(grdCables, LinhaNeutro(l), {C_R, C_RMG, C_DIAMETRO});
  for (int j = 0; j < m; ++j)
    linhas << Celulas(grdNeutrals, j, {N_R, N_RMG, N_DIAMETRO});
  for (int l = 0; l < n; ++l)
    linhas << Celulas(grdCables, LinhaFase(l), {C_DOD, C_FIOS});
  for (int l = 0; l < n; ++l)
    linhas << Celulas(grdCables, LinhaFase(l), {C_X, C_Y});
  for (int j = 0; j < m; ++j)
    linhas << Celulas(grdNeutrals, j, {N_X, N_Y});
  // For 3 cables and 1 neutral, linhas holds 3 + 3 + 1 + 3 + 3 + 1 = 14 lines.
  Exporta(linhas);
}
