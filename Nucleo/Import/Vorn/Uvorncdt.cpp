#include "Nucleo/Import/Vorn/Uvorncdt.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "see/nvdistr.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

const char *const FILTRO = "Documentos de texto (*.txt)|*.txt";

// The record's text fields hold 80 and 24 bytes in the files, a terminator included.
constexpr int MAXNOME = 79;
constexpr int MAXCLASSE = 23;

QString Valor(double v) { return QString::number(Arredonda(v, 4), 'g', 15); }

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
  if (texto.trimmed().isEmpty() || !EhNumero(texto))
    return false;
  v = TextoParaReal(texto);
  return std::isfinite(v);
}

} // namespace

QLineEdit *EditNumero(QWidget *pai, const char *nome)
{
  auto *e = Cria<QLineEdit>(pai, nome);
  e->setAlignment(Qt::AlignRight);
  return e;
}

void MontaLinhas(QWidget *pagina, const QList<QPair<const char *, QLineEdit *>> &campos,
                 QCheckBox *transposta)
{
  auto *grade = new QGridLayout(pagina);
  int l = 0;
  for (const auto &[texto, edit] : campos) {
    auto *rotulo = new QLabel(QString::fromUtf8(texto), pagina);
    rotulo->setObjectName("lbl" + edit->objectName().mid(3));
    grade->addWidget(rotulo, l, 0);
    grade->addWidget(edit, l++, 1);
  }
  grade->addWidget(transposta, l++, 0, 1, 2);
  grade->setRowStretch(l, 1);
  grade->setColumnStretch(2, 1);
}

void MontaJanela(QDialog *janela, QLineEdit *edtName, QLineEdit *edtTens, QTabWidget *paginas,
                 const QList<QPushButton *> &botoes)
{
  auto *ident = new QHBoxLayout;
  ident->addWidget(Cria<QLabel>(janela, "lblName", "Nome:"));
  ident->addWidget(edtName, 1);
  ident->addWidget(Cria<QLabel>(janela, "lblTens", QString::fromUtf8("Tensão [kV]:")));
  ident->addWidget(edtTens);

  auto *grpProcess = Cria<QGroupBox>(janela, "grpProcess", " Processar ");
  auto *processar = new QVBoxLayout(grpProcess);
  auto *coluna = new QVBoxLayout;
  coluna->addWidget(grpProcess);
  coluna->addStretch(1);
  for (int i = 0; i < botoes.size(); ++i)
    (i < 4 ? processar : coluna)->addWidget(botoes[i]);

  auto *meio = new QHBoxLayout;
  meio->addWidget(paginas, 1);
  meio->addLayout(coluna);
  auto *tudo = new QVBoxLayout(janela);
  tudo->addLayout(ident);
  tudo->addLayout(meio, 1);
}

int Contagem(const QString &texto)
{
  const double v = std::trunc(TextoParaReal(texto));
  return static_cast<int>(std::clamp(std::isnan(v) ? 1e6 : v, -1e6, 1e6));
}

void ComConversao(const std::function<void()> &acao)
{
  try {
    acao();
  } catch (const ErroConversao &e) {
    MsgErro(QString::fromUtf8(e.what()));
  }
}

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

QTreeWidget *CriaRelatorio(QWidget *pai, int larguraMatriz, int larguraValor)
{
  auto *relatorio = Cria<QTreeWidget>(pai, "lvwReport");
  relatorio->setHeaderLabels({"Matriz", "Real", "Imag", "Real", "Imag", "Real", "Imag"});
  relatorio->setRootIsDecorated(true);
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
    if (!g->data(0, Qt::UserRole).toBool())
      g->setExpanded(true);
  });
  return relatorio;
}

std::unique_ptr<ConstantesLinha>
CalculaRelatorio(QTreeWidget *relatorio, const std::function<std::string(ConstantesLinha &)> &calcula)
{
  relatorio->clear();
  auto c = std::make_unique<ConstantesLinha>();
  const std::string erro = calcula(*c);
  if (!erro.empty()) {
    MsgErro(QString::fromStdString(erro));
    return nullptr;
  }
  PreencheRelatorio(relatorio, *c);
  return c;
}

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
    MsgErro("Não foi possível abrir o arquivo " + p.nome + ".");
    return false;
  }
  const QByteArray bytes = arquivo.readAll();
  if (arquivo.error() != QFileDevice::NoError) {
    MsgErro("Não foi possível ler o arquivo " + p.nome + ".");
    return false;
  }
  static const QRegularExpression branco("\\s+");
  palavras = QString::fromLatin1(bytes).split(branco, Qt::SkipEmptyParts);
  return true;
}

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
        const int n = texto.trimmed().toInt(&ok);
        numeros << QString::number(n);
      } else {
        double v = 0.0;
        ok = Real(texto, v);
        numeros << QString::asprintf("%g", v);
      }
      if (!ok) {
        MsgErro(QString::fromUtf8(ErroConversao(texto).what()));
        return;
      }
    }
    saida << numeros.join(' ');
  }

  QSaveFile arquivo(p.nome);
  if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(saida.join("\r\n").toLatin1()) < 0 ||
      !arquivo.commit()) {
    MsgErro("Não foi possível gravar o arquivo " + p.nome + ".");
    return;
  }
  MsgAviso("Exportação realizada com sucesso!");
}

bool GravaCondutor(CONDT *condutor, const QString &nome, const char *tipo, const QString &tensao,
                   const ConstantesLinha *c)
{
  if (!c) {
    MsgErro(QString::fromUtf8("Nenhum cálculo feito para estes dados: use Calcular antes de "
                              "Gravar."));
    return false;
  }
  if (!condutor) {
    MsgErro(QString::fromUtf8("Não há registro de condutor para gravar."));
    return false;
  }
  condutor->nome = nome.left(MAXNOME).toStdString();
  condutor->tipo = tipo;
  condutor->classe = tensao.left(MAXCLASSE).toStdString();
  condutor->r1 = c->z1.real();
  condutor->x1 = c->z1.imag();
  condutor->b1 = c->b1;
  condutor->r0 = c->z0.real();
  condutor->x0 = c->z0.imag();
  condutor->b0 = c->b0;
  MsgAviso("Os dados do tronco " + nome + " foram carregados com êxito.");
  return true;
}
