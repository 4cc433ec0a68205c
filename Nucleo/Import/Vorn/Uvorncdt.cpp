/*
 * Takes a line-constants window from typed or imported numbers to sequence values stored in a
 * conductor record. A derived constructor builds its own pages and then calls Monta, which saves
 * the widget pointers that Apara, LeContagens, Disposto and Importa use, so none of these may run
 * earlier. Control then passes from the edits to Disposto, which enables Calcular, to Calcula,
 * which fills Calculo and the report, and ends in btnBurnClick. A null Calculo means there is
 * nothing to store. Handlers that call LeContagens or Calcula run inside ComConversao, because a
 * bad number raises ErroConversao.
 */
#include "Nucleo/Import/Vorn/Uvorncdt.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "see/nvdistr.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const char *const FILTRO = "Documentos de texto (*.txt)|*.txt";

// Fifteen significant digits in 'g' form drop trailing zeros and hide the binary residue of the
// rounding: 0.12345678 becomes 0.1235 and 0.5 stays 0.5.
QString Valor(double v) { return QString::number(Arredonda(v, 4), 'g', 15); }

// Keeps recolhe in the user data of column 0, where the itemCollapsed handler of CriaRelatorio
// reads it to decide whether the group may stay closed.
QTreeWidgetItem *Grupo(QTreeWidget *relatorio, const char *titulo, bool recolhe)
{
  auto *g = new QTreeWidgetItem(relatorio, {QString::fromUtf8(titulo)});
  g->setFirstColumnSpanned(true);
  QFont fonte = g->font(0);
  fonte.setBold(true);
  g->setFont(0, fonte);
  g->setData(0, Qt::UserRole, recolhe);
  g->setExpanded(true);
  return g;
}

void Linha(QTreeWidgetItem *grupo, const QStringList &textos)
{
  auto *item = new QTreeWidgetItem(grupo, textos);
  for (int c = 1; c < textos.size(); ++c)
    item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

// The three rows of a 3 x 3 complex matrix.
void Matriz3(QTreeWidgetItem *grupo, const Complexo (&m)[MAXCONDUTORES][MAXCONDUTORES],
             const QString &letra)
{
  // Each letter comes twice because a complex element fills two columns, real then imaginary.
  Linha(grupo, {QString(), letra + "a", letra + "a", letra + "b", letra + "b", letra + "c",
                letra + "c"});
  for (int i = 0; i < 3; ++i) {
    QStringList textos{QString::number(i + 1)};
    for (int j = 0; j < 3; ++j)
      textos << Valor(m[i][j].real()) << Valor(m[i][j].imag());
    Linha(grupo, textos);
  }
}

// The text of a real as the files take it, or false for a text that is not one.
bool Real(const QString &texto, double &v)
{
  // A refusal here leaves v untouched, so the caller must give it a starting value.
  if (texto.trimmed().isEmpty() || !EhNumero(texto))
    return false;
  v = TextoParaReal(texto);
  return std::isfinite(v);
}

} // namespace

// Removes the word it returns, so successive calls walk through the file in order. A file that
// ends early gives empty cells instead of an error.
QString Proxima(QStringList &palavras)
{
  return palavras.isEmpty() ? QString() : palavras.takeFirst();
}

int Contagem(const QString &texto)
{
  const double v = std::trunc(TextoParaReal(texto));
  // NaN is replaced before the clamp because it compares false with both bounds and would pass
  // through, and converting it or an oversized double to int is undefined. So "3.9" gives 3,
  // "-0.5" gives 0 and "5000000000" gives 1000000.
  return static_cast<int>(std::clamp(std::isnan(v) ? 1e6 : v, -1e6, 1e6));
}

// Runs acao at once, so lambdas may capture the handler's locals by reference. Changes made before
// the exception stay in place, and exceptions of other types pass through.
void ComConversao(const std::function<void()> &acao)
{
  try {
    acao();
  } catch (const ErroConversao &e) {
    MsgErro(QString::fromUtf8(e.what()));
  }
}

// clear() destroys the old items and headers, so typed values are lost and the header must be set
// again. Every data cell receives an item because PoeCelula and BloqueiaCelula do nothing where
// there is none.
void MontaGrade(QTableWidget *grade, const QStringList &cabecalhos, const QStringList &rotulos)
{
  grade->clear();
  grade->setColumnCount(cabecalhos.size());
  grade->setRowCount(rotulos.size());
  grade->setHorizontalHeaderLabels(cabecalhos);
  grade->verticalHeader()->hide();
  const QBrush fundo = grade->palette().button();
  for (int l = 0; l < rotulos.size(); ++l) {
    auto *rotulo = new QTableWidgetItem(rotulos[l]);
    rotulo->setFlags(Qt::ItemIsEnabled);
    rotulo->setBackground(fundo);
    grade->setItem(l, 0, rotulo);
    for (int c = 1; c < cabecalhos.size(); ++c)
      grade->setItem(l, c, new QTableWidgetItem);
  }
}

// item() gives null outside the grid, so rows never laid out read as blank; the Calcular handlers
// rely on this when the counts have grown.
QString Celula(const QTableWidget *grade, int linha, int coluna)
{
  const QTableWidgetItem *item = grade->item(linha, coluna);
  return item ? item->text() : QString();
}

void PoeCelula(QTableWidget *grade, int linha, int coluna, const QString &texto)
{
  if (QTableWidgetItem *item = grade->item(linha, coluna))
    item->setText(texto);
}

void BloqueiaCelula(QTableWidget *grade, int linha, int coluna)
{
  if (QTableWidgetItem *item = grade->item(linha, coluna)) {
    item->setFlags(Qt::NoItemFlags);
    item->setBackground(grade->palette().window());
  }
}

// The matrices are rounded for display alone, while z1, z0, b1 and b0 are rounded in c itself, so
// the record receives the figures the user saw: 0.45678 is shown and stored as 0.4568.
void PreencheRelatorio(QTreeWidget *relatorio, ConstantesLinha &c)
{
  relatorio->clear();
  c.z1 = Complexo(Arredonda(c.z1.real(), 4), Arredonda(c.z1.imag(), 4));
  c.z0 = Complexo(Arredonda(c.z0.real(), 4), Arredonda(c.z0.imag(), 4));
  c.b1 = Arredonda(c.b1, 4);
  c.b0 = Arredonda(c.b0, 4);

  Matriz3(Grupo(relatorio, "Matriz de Impedâncias [Ω/km]", true), c.zabc, "Z");
  QTreeWidgetItem *g = Grupo(relatorio, "Componentes Simétricas [Ω/km]", true);
  Linha(g, {QString(), "R", "X"});
  Linha(g, {"Z1", Valor(c.z1.real()), Valor(c.z1.imag())});
  Linha(g, {"Z0", Valor(c.z0.real()), Valor(c.z0.imag())});
  Matriz3(Grupo(relatorio, "Matriz de Admitâncias [μS/km]", true), c.yabc, "Y");
  g = Grupo(relatorio, "Componentes Simétricas [μS/km]", false);
  Linha(g, {QString(), "G", "B"});
  Linha(g, {"Y1", "0", Valor(c.b1)});
  Linha(g, {"Y0", "0", Valor(c.b0)});
  relatorio->expandAll();
}


namespace {

QLineEdit *EditNumero(QWidget *pai, const char *nome)
{
  auto *e = Cria<QLineEdit>(pai, nome);
  e->setAlignment(Qt::AlignRight);
  return e;
}

QTreeWidget *CriaRelatorio(QWidget *pai, int larguraMatriz, int larguraValor)
{
  auto *relatorio = Cria<QTreeWidget>(pai, "lvwReport");
  relatorio->setHeaderLabels({"Matriz", "Real", "Imag", "Real", "Imag", "Real", "Imag"});
  relatorio->setSelectionMode(QAbstractItemView::ExtendedSelection);
  relatorio->setSelectionBehavior(QAbstractItemView::SelectRows);
  relatorio->setEditTriggers(QAbstractItemView::NoEditTriggers);
  relatorio->setAlternatingRowColors(true);
  relatorio->header()->setStretchLastSection(false);
  relatorio->setColumnWidth(0, larguraMatriz);
  for (int c = 1; c < 7; ++c)
    if (larguraValor > 0)
      relatorio->setColumnWidth(c, larguraValor);
    else
      relatorio->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  // The last group stays open.
  QObject::connect(relatorio, &QTreeWidget::itemCollapsed, relatorio, [](QTreeWidgetItem *g) {
    // The flag is the one Grupo stored; expanding again from within the signal undoes the user's
    // click.
    if (!g->data(0, Qt::UserRole).toBool())
      g->setExpanded(true);
  });
  return relatorio;
}

// Line-data text files: words separated by any white space. False when the user cancelled or
// the file could not be read (then with its message).
bool LeArquivoDados(QStringList &palavras)
{
  PedidoArquivo p;
  p.titulo = "Importar arquivo texto de dados";
  p.filtro = FILTRO;
  p.extensao = "txt";
  p.deveExistir = true;
  if (!DialogoArquivo(p))
    return false;
  QFile arquivo(p.nome);
  if (!arquivo.open(QIODevice::ReadOnly)) {
    MsgErro(QString::fromUtf8("Não foi possível abrir o arquivo ") + p.nome + ".");
    return false;
  }
  const QByteArray bytes = arquivo.readAll();
  if (arquivo.error() != QFileDevice::NoError) {
    MsgErro(QString::fromUtf8("Não foi possível ler o arquivo ") + p.nome + ".");
    return false;
  }
  static const QRegularExpression branco("\\s+");
  // Line breaks count as white space, so the line structure is lost and importers depend on word
  // order alone. SkipEmptyParts keeps leading or trailing blanks from becoming empty words that
  // would shift the values.
  palavras = DeWindows1252(bytes).split(branco, Qt::SkipEmptyParts);
  return true;
}

// Writes the lines (the first holding integers, the others reals, "%g") once every text is
// converted; a text that is not a number, or a failed write, stops it with MsgErro and the file
// is left as it was. The success message follows a complete write.
void ExportaArquivoDados(const QList<QStringList> &linhas)
{
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = "Exportar arquivo texto dos dados";
  p.filtro = FILTRO;
  p.extensao = "txt";
  p.confirmaSobrescrita = true;
  if (!DialogoArquivo(p))
    return;

  QStringList saida;
  for (int l = 0; l < linhas.size(); ++l) {
    QStringList numeros;
    for (const QString &texto : linhas[l]) {
      bool ok = false;
      if (l == 0) {
        // toInt takes whole numbers only, so a count such as "2.5", which Contagem would cut to 2,
        // is refused here.
        numeros << QString::number(texto.trimmed().toInt(&ok));
      } else {
        double v = 0.0;
        ok = Real(texto, v);
        // %g keeps six significant digits: 0.00123456789 is written as 0.00123457.
        numeros << QString::asprintf("%g", v);
      }
      if (!ok) {
        // The exception is built for its text and not thrown, because the export handlers do not
        // run inside ComConversao.
        MsgErro(QString::fromUtf8(ErroConversao(texto).what()));
        return;
      }
    }
    saida << numeros.join(' ');
  }

  // QSaveFile writes to a temporary file and replaces the target at commit(), so leaving before
  // that discards the attempt.
  QSaveFile arquivo(p.nome);
  if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(saida.join("\r\n").toLatin1()) < 0 ||
      !arquivo.commit()) {
    MsgErro(QString::fromUtf8("Não foi possível gravar o arquivo ") + p.nome + ".");
    return;
  }
  MsgAviso(QString::fromUtf8("Exportação realizada com sucesso!"));
}

} // namespace

// Dados, Importar and Exportar are left unconnected here because each derived window supplies its
// own handlers for them.
TwVORNCDT::TwVORNCDT(QWidget *pai, CONDT *condutor, const char *tipo,
                     std::string (*checaContagens)(int, int))
    : DialogoBase(pai), Condutor(condutor), tipo_(tipo), checaContagens_(checaContagens)
{
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  edtName = Cria<QLineEdit>(this, "edtName");
  edtTens = EditNumero(this, "edtTens");
  edtTens->setText("12/20");
  tabLines = Cria<QWidget>(this, "tabLines");
  tabReport = Cria<QWidget>(this, "tabReport");
  edtNeutrals = EditNumero(tabLines, "edtNeutrals");
  edtResistivity = EditNumero(tabLines, "edtResistivity");
  edtFreq = EditNumero(tabLines, "edtFreq");
  edtResistivity->setText("100");
  edtFreq->setText("60");
  chkTranspose = Cria<QCheckBox>(tabLines, "chkTranspose", "Linha Transposta");
  chkTranspose->setChecked(true);
  btnLines = Cria<QPushButton>(this, "btnLines", "Dados");
  btnImport = Cria<QPushButton>(this, "btnImport", "Importar");
  btnExport = Cria<QPushButton>(this, "btnExport", "Exportar");
  btnBurn = Cria<QPushButton>(this, "btnBurn");
  btnCancel = Cria<QPushButton>(this, "btnCancel");
  connect(btnBurn, &QPushButton::clicked, this, &TwVORNCDT::btnBurnClick);
  connect(btnCancel, &QPushButton::clicked, this, &TwVORNCDT::btnCancelClick);
}

TwVORNCDT::~TwVORNCDT() = default;

void TwVORNCDT::Monta(const Textos &textos, QTabWidget *paginas, QLineEdit *contagem,
                      QPushButton *calcula)
{
  paginas_ = paginas;
  contagem_ = contagem;
  calcula_ = calcula;
  setWindowTitle(QString::fromUtf8(textos.titulo));
  btnBurn->setText(textos.gravar);
  btnCancel->setText(textos.cancelar);
  contagem->setAlignment(Qt::AlignRight);

  auto *linhas = new QGridLayout(tabLines);
  QLineEdit *edits[] = {contagem, edtNeutrals, edtResistivity, edtFreq};
  for (int l = 0; l < 4; ++l) {
    auto *rotulo = new QLabel(QString::fromUtf8(textos.rotulos[l]), tabLines);
    rotulo->setObjectName("lbl" + edits[l]->objectName().mid(3));
    linhas->addWidget(rotulo, l, 0);
    linhas->addWidget(edits[l], l, 1);
  }
  linhas->addWidget(chkTranspose, 4, 0, 1, 2);
  linhas->setRowStretch(5, 1);
  linhas->setColumnStretch(2, 1);
  // Inserting at 0 puts this page before the window's own; the loop below, which hides pages from
  // index 1 on, depends on that.
  paginas->insertTab(0, tabLines, "Linhas");
  lvwReport = CriaRelatorio(tabReport, textos.larguraMatriz, textos.larguraValor);
  (new QVBoxLayout(tabReport))->addWidget(lvwReport);
  paginas->addTab(tabReport, QString::fromUtf8("Relatório"));

  auto *ident = new QHBoxLayout;
  ident->addWidget(Cria<QLabel>(this, "lblName", "Nome:"));
  ident->addWidget(edtName, 1);
  ident->addWidget(Cria<QLabel>(this, "lblTens", QString::fromUtf8("Tensão [kV]:")));
  ident->addWidget(edtTens);
  auto *grpProcess = Cria<QGroupBox>(this, "grpProcess", " Processar ");
  auto *processar = new QVBoxLayout(grpProcess);
  for (QPushButton *b : {btnLines, calcula, btnImport, btnExport})
    processar->addWidget(b);
  auto *coluna = new QVBoxLayout;
  coluna->addWidget(grpProcess);
  coluna->addStretch(1);
  coluna->addWidget(btnBurn);
  coluna->addWidget(btnCancel);
  auto *meio = new QHBoxLayout;
  meio->addWidget(paginas, 1);
  meio->addLayout(coluna);
  auto *tudo = new QVBoxLayout(this);
  tudo->addLayout(ident);
  tudo->addLayout(meio, 1);

  for (int t = 1; t < paginas->count(); ++t)
    paginas->setTabVisible(t, false);
  paginas->setCurrentWidget(tabLines);
  // Disposto enables Calcular, and a successful Calcula enables Exportar.
  calcula->setEnabled(false);
  btnExport->setEnabled(false);
  btnLines->setDefault(true);
  resize(594, 432);
}

bool TwVORNCDT::Apara()
{
  bool vazio = false;
  for (QLineEdit *e : {contagem_, edtNeutrals, edtResistivity, edtFreq}) {
    e->setText(e->text().trimmed());
    // vazio is accumulated rather than returned early so that all four edits get trimmed. Whether
    // a text is a number is left to the later conversions.
    vazio = vazio || e->text().isEmpty();
  }
  return !vazio;
}

// Both outputs are written before the check, so they hold the refused counts when this returns
// false. An empty string from checaContagens_ means acceptance.
bool TwVORNCDT::LeContagens(int &primeira, int &neutros)
{
  primeira = Contagem(contagem_->text());
  neutros = Contagem(edtNeutrals->text());
  const std::string erro = checaContagens_(primeira, neutros);
  if (erro.empty())
    return true;
  MsgErro(QString::fromStdString(erro));
  return false;
}

void TwVORNCDT::Disposto()
{
  // Values from an earlier layout must not reach the record, so btnBurnClick refuses until Calcula
  // succeeds again.
  Calculo.reset();
  calcula_->setEnabled(true);
}

void TwVORNCDT::MostraPagina(QWidget *pagina)
{
  paginas_->setTabVisible(paginas_->indexOf(pagina), true);
  paginas_->setCurrentWidget(pagina);
}

void TwVORNCDT::Calcula(const std::function<std::string(ConstantesLinha &)> &calculo)
{
  // Conversions come first: a bad number raises here, before the previous calculation and report
  // are dropped.
  Resistividade = TextoParaReal(edtResistivity->text());
  Frequencia = TextoParaReal(edtFreq->text());
  // The flag is inverted: a ticked box gives 0.
  NaoTransposta = chkTranspose->isChecked() ? 0 : 1;
  Calculo.reset();
  lvwReport->clear();
  auto c = std::make_unique<ConstantesLinha>();
  const std::string erro = calculo(*c);
  if (!erro.empty()) {
    MsgErro(QString::fromStdString(erro));
    return;
  }
  // Stored before the report is filled because PreencheRelatorio rounds the kept values in place.
  Calculo = std::move(c);
  PreencheRelatorio(lvwReport, *Calculo);
  MostraPagina(tabReport);
  btnExport->setEnabled(true);
}

bool TwVORNCDT::Importa(QStringList &palavras)
{
  if (!LeArquivoDados(palavras))
    return false;
  // Same order as the first two lines Exporta writes; the words left over belong to the window's
  // grids.
  QLineEdit *edits[] = {contagem_, edtNeutrals, edtResistivity, edtFreq};
  for (QLineEdit *e : edits)
    e->setText(Proxima(palavras));
  return true;
}

// The counts must be the first line, since ExportaArquivoDados writes that one as integers and the
// rest as reals.
void TwVORNCDT::Exporta(const QList<QStringList> &linhas)
{
  ExportaArquivoDados(QList<QStringList>{{contagem_->text(), edtNeutrals->text()},
                                         {edtResistivity->text(), edtFreq->text()}} +
                      linhas);
}

// Checks for a calculation, then for a record, before writing anything, so a refusal leaves the
// record unchanged and the window open.
void TwVORNCDT::btnBurnClick()
{
  if (!Calculo) {
    MsgErro(QString::fromUtf8("Nenhum cálculo feito para estes dados: use Calcular antes de "
                              "Gravar."));
    return;
  }
  if (!Condutor) {
    MsgErro(QString::fromUtf8("Não há registro de condutor para gravar."));
    return;
  }
  // The record's text fields hold 80 and 24 bytes in the files, a terminator included.
  Condutor->nome = edtName->text().left(79).toStdString();
  Condutor->tipo = tipo_;
  Condutor->classe = edtTens->text().left(23).toStdString();
  Condutor->r1 = Calculo->z1.real();
  Condutor->x1 = Calculo->z1.imag();
  Condutor->b1 = Calculo->b1;
  Condutor->r0 = Calculo->z0.real();
  Condutor->x0 = Calculo->z0.imag();
  Condutor->b0 = Calculo->b0;
  MsgAviso(QString::fromUtf8("Os dados do tronco ") + edtName->text() +
           QString::fromUtf8(" foram carregados com êxito."));
  accept();
}

void TwVORNCDT::btnCancelClick()
{
  reject();
}
