#include "Nucleo/Import/Vorn/Uvorncdtsub.h"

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

// Cable grid: two rows per cable, the phase conductor's and one neutral strand's; columns 4 to 7
// belong to the cable and are filled on its phase row only.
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
enum { R_, RMG_, DIAMETRO_, FIOS_, DOD_, X_, Y_ };     // cable grid columns, less one
enum { NR_, NRMG_, NDIAMETRO_, NX_, NY_ };             // neutral grid columns, less one

int LinhaFase(int cabo) { return 2 * cabo; }
int LinhaNeutro(int cabo) { return 2 * cabo + 1; }

QTableWidget *Grade(QWidget *pagina, const char *nome)
{
  auto *g = Cria<QTableWidget>(pagina, nome);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  (new QVBoxLayout(pagina))->addWidget(g);
  return g;
}

} // namespace

TwVORNCDTSUB::TwVORNCDTSUB(QWidget *pai, CONDT *condutor) : DialogoBase(pai), Condutor(condutor)
{
  setObjectName("wVORNCDTSUB");
  setWindowTitle(QString::fromUtf8("Linha Subterrânea"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);

  edtName = Cria<QLineEdit>(this, "edtName");
  edtTens = EditNumero(this, "edtTens");
  edtTens->setText("12/20");

  pagCableSub = Cria<QTabWidget>(this, "pagCableSub");
  tabLines = Cria<QWidget>(pagCableSub, "tabLines");
  tabCables = Cria<QWidget>(pagCableSub, "tabCables");
  tabNeutrals = Cria<QWidget>(pagCableSub, "tabNeutrals");
  tabReport = Cria<QWidget>(pagCableSub, "tabReport");
  pagCableSub->addTab(tabLines, "Linhas");
  pagCableSub->addTab(tabCables, "Cabos");
  pagCableSub->addTab(tabNeutrals, "Neutros");
  pagCableSub->addTab(tabReport, QString::fromUtf8("Relatório"));

  edtCables = EditNumero(tabLines, "edtCables");
  edtNeutrals = EditNumero(tabLines, "edtNeutrals");
  edtResistivity = EditNumero(tabLines, "edtResistivity");
  edtFreq = EditNumero(tabLines, "edtFreq");
  edtResistivity->setText("100");
  edtFreq->setText("60");
  chkTranspose = Cria<QCheckBox>(tabLines, "chkTranspose", "Linha Transposta");
  chkTranspose->setChecked(true);
  MontaLinhas(tabLines,
              {{"Número de cabos..............................:", edtCables},
               {"Número de neutros independentes.........:", edtNeutrals},
               {"Resistividade do solo [Ω.m]..................:", edtResistivity},
               {"Frequencia [Hz]................................:", edtFreq}},
              chkTranspose);

  grdCables = Grade(tabCables, "grdCables");
  grdNeutrals = Grade(tabNeutrals, "grdNeutrals");
  lvwReport = CriaRelatorio(tabReport, 70, 0);
  (new QVBoxLayout(tabReport))->addWidget(lvwReport);

  btnLines = Cria<QPushButton>(this, "btnLines", "Dados");
  btnCableSub = Cria<QPushButton>(this, "btnCableSub", "Calcular");
  btnImport = Cria<QPushButton>(this, "btnImport", "Importar");
  btnExport = Cria<QPushButton>(this, "btnExport", "Exportar");
  btnBurn = Cria<QPushButton>(this, "btnBurn", "  Gravar");
  btnCancel = Cria<QPushButton>(this, "btnCancel", " Cancelar");
  MontaJanela(this, edtName, edtTens, pagCableSub,
              {btnLines, btnCableSub, btnImport, btnExport, btnBurn, btnCancel});

  for (int t = 1; t < 4; ++t)
    pagCableSub->setTabVisible(t, false);
  pagCableSub->setCurrentWidget(tabLines);
  btnCableSub->setEnabled(false);
  btnExport->setEnabled(false);
  btnLines->setDefault(true);

  connect(btnLines, &QPushButton::clicked, this, &TwVORNCDTSUB::btnLinesClick);
  connect(btnCableSub, &QPushButton::clicked, this, &TwVORNCDTSUB::btnCableSubClick);
  connect(btnImport, &QPushButton::clicked, this, &TwVORNCDTSUB::btnImportClick);
  connect(btnExport, &QPushButton::clicked, this, &TwVORNCDTSUB::btnExportClick);
  connect(btnBurn, &QPushButton::clicked, this, &TwVORNCDTSUB::btnBurnClick);
  connect(btnCancel, &QPushButton::clicked, this, &TwVORNCDTSUB::btnCancelClick);
  resize(594, 432);
}

TwVORNCDTSUB::~TwVORNCDTSUB() = default;

bool TwVORNCDTSUB::LeContagens(int &cabos, int &neutros)
{
  cabos = Contagem(edtCables->text());
  neutros = Contagem(edtNeutrals->text());
  const std::string erro = ChecaContagemCabo(cabos, neutros);
  if (erro.empty())
    return true;
  MsgErro(QString::fromStdString(erro));
  return false;
}

bool TwVORNCDTSUB::Dados()
{
  bool vazio = false;
  for (QLineEdit *e : {edtCables, edtNeutrals, edtResistivity, edtFreq}) {
    e->setText(e->text().trimmed());
    vazio = vazio || e->text().isEmpty();
  }
  if (vazio || !LeContagens(NumCabos, NumNeutros))
    return false;
  Calculo.reset();

  QStringList rotulos;
  for (int l = 1; l <= NumCabos; ++l)
    rotulos << QString::asprintf("Cabo %i [Fase]", l) << QString::asprintf("Cabo %i [Neutro]", l);
  MontaGrade(grdCables, CABECALHOS_CABOS, rotulos);
  for (int l = 0; l < NumCabos; ++l)
    for (int c = FIOS_; c <= Y_; ++c)
      BloqueiaCelula(grdCables, LinhaNeutro(l), c + 1);
  rotulos.clear();
  for (int j = 1; j <= NumNeutros; ++j)
    rotulos << QString::asprintf("Neutro %i", j);
  MontaGrade(grdNeutrals, CABECALHOS_NEUTROS, rotulos);

  btnCableSub->setEnabled(true);
  pagCableSub->setTabVisible(1, true);
  pagCableSub->setTabVisible(2, true);
  pagCableSub->setCurrentWidget(tabCables);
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
    for (int l = 0; l < NumCabos; ++l) {
      for (int c = R_; c <= DIAMETRO_; ++c)
        if (Celula(grdCables, LinhaFase(l), c + 1).isEmpty() ||
            Celula(grdCables, LinhaNeutro(l), c + 1).isEmpty())
          return;
      for (int c = FIOS_; c <= Y_; ++c)
        if (Celula(grdCables, LinhaFase(l), c + 1).isEmpty())
          return;
    }
    for (int j = 0; j < NumNeutros; ++j)
      for (int c = NR_; c <= NY_; ++c)
        if (Celula(grdNeutrals, j, c + 1).isEmpty())
          return;

    Resistividade = TextoParaReal(edtResistivity->text());
    Frequencia = TextoParaReal(edtFreq->text());
    NaoTransposta = chkTranspose->isChecked() ? 0 : 1;
    VetorCondutores R{}, GMR{}, d{}, Dod{}, X{}, Y{};
    VetorFios fios{};
    auto real = [](const QTableWidget *g, int l, int c) { return TextoParaReal(Celula(g, l, c + 1)); };
    for (int k = 0; k < 2 * NumCabos; ++k) {
      const int linha = k < NumCabos ? LinhaFase(k) : LinhaNeutro(k - NumCabos);
      R[k] = real(grdCables, linha, R_);
      GMR[k] = real(grdCables, linha, RMG_);
      d[k] = real(grdCables, linha, DIAMETRO_);
    }
    for (int k = 0; k < NumCabos; ++k) {
      X[k] = real(grdCables, LinhaFase(k), X_);
      Y[k] = real(grdCables, LinhaFase(k), Y_);
      Dod[NumCabos + k] = real(grdCables, LinhaFase(k), DOD_);
      fios[NumCabos + k] = Contagem(Celula(grdCables, LinhaFase(k), FIOS_ + 1));
    }
    for (int j = 0; j < NumNeutros; ++j) {
      const int k = 2 * NumCabos + j;
      R[k] = real(grdNeutrals, j, NR_);
      GMR[k] = real(grdNeutrals, j, NRMG_);
      d[k] = real(grdNeutrals, j, NDIAMETRO_);
      X[k] = real(grdNeutrals, j, NX_);
      Y[k] = real(grdNeutrals, j, NY_);
    }

    Calculo = CalculaRelatorio(lvwReport, [&](ConstantesLinha &c) {
      return ImpedanciaCabo(c, NumCabos, NumNeutros, Resistividade, Frequencia,
                              R, GMR, Dod, d, fios, X, Y, NaoTransposta);
    });
    if (!Calculo)
      return;
    pagCableSub->setTabVisible(3, true);
    pagCableSub->setCurrentWidget(tabReport);
    btnExport->setEnabled(true);
  });
}

// The words of the file, in the order Exportar writes them.
void TwVORNCDTSUB::btnImportClick()
{
  QStringList palavras;
  if (!LeArquivoDados(palavras))
    return;
  auto palavra = [&palavras, i = 0]() mutable { return palavras.value(i++); };
  for (QLineEdit *e : {edtCables, edtNeutrals, edtResistivity, edtFreq})
    e->setText(palavra());
  ComConversao([&] {
    if (!Dados())
      return;
    const int n = NumCabos, m = NumNeutros;
    for (int linha : {0, 1})
      for (int l = 0; l < n; ++l)
        for (int c = R_; c <= DIAMETRO_; ++c)
          PoeCelula(grdCables, linha == 0 ? LinhaFase(l) : LinhaNeutro(l), c + 1, palavra());
    for (int j = 0; j < m; ++j)
      for (int c = NR_; c <= NDIAMETRO_; ++c)
        PoeCelula(grdNeutrals, j, c + 1, palavra());
    for (int l = 0; l < n; ++l)
      for (int c : {DOD_, FIOS_})
        PoeCelula(grdCables, LinhaFase(l), c + 1, palavra());
    for (int l = 0; l < n; ++l)
      for (int c : {X_, Y_})
        PoeCelula(grdCables, LinhaFase(l), c + 1, palavra());
    for (int j = 0; j < m; ++j)
      for (int c : {NX_, NY_})
        PoeCelula(grdNeutrals, j, c + 1, palavra());
  });
}

void TwVORNCDTSUB::btnExportClick()
{
  QList<QStringList> linhas{{edtCables->text(), edtNeutrals->text()},
                            {edtResistivity->text(), edtFreq->text()}};
  const int n = edtCables->text().trimmed().toInt(), m = edtNeutrals->text().trimmed().toInt();
  auto celulas = [](const QTableWidget *g, int l, std::initializer_list<int> colunas) {
    QStringList linha;
    for (int c : colunas)
      linha << Celula(g, l, c + 1);
    return linha;
  };
  for (int l = 0; l < n; ++l)
    linhas << celulas(grdCables, LinhaFase(l), {R_, RMG_, DIAMETRO_});
  for (int l = 0; l < n; ++l)
    linhas << celulas(grdCables, LinhaNeutro(l), {R_, RMG_, DIAMETRO_});
  for (int j = 0; j < m; ++j)
    linhas << celulas(grdNeutrals, j, {NR_, NRMG_, NDIAMETRO_});
  for (int l = 0; l < n; ++l)
    linhas << celulas(grdCables, LinhaFase(l), {DOD_, FIOS_});
  for (int l = 0; l < n; ++l)
    linhas << celulas(grdCables, LinhaFase(l), {X_, Y_});
  for (int j = 0; j < m; ++j)
    linhas << celulas(grdNeutrals, j, {NX_, NY_});
  ExportaArquivoDados(linhas);
}

void TwVORNCDTSUB::btnBurnClick()
{
  if (GravaCondutor(Condutor, edtName->text(), "S", edtTens->text(), Calculo.get()))
    accept();
}

void TwVORNCDTSUB::btnCancelClick()
{
  reject();
}
