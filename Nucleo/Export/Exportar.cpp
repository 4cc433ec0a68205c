/*
 * Reduces a list, a chart or a meter tree to one table held in memory and writes it as text, CSV
 * or a MATLAB matrix. The constructors fill either textos_, row by row, or valores_, column by
 * column, and a non-null padrao_ tells the later code which of the two is in use. Salva picks the
 * writer for the format; the writers draw cells through Celula or Numero and send them to an
 * Escritor. An exception thrown before Fecha discards the temporary file, so an unfinished table
 * does not reach the target.
 */
#include "Nucleo/Export/Exportar.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Grafico.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvsee.h"

#include <QAbstractItemModel>
#include <QLocale>
#include <QSaveFile>
#include <QTreeWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char separadorFiltro[] = "|";
const char padraoGrafico[] = "0.#####";
const char padraoMedidores[] = "0.00000";

struct EntradaFiltro
{
  const char *descricao, *padrao;
};
// The order is tied to the tables in FormatoDoFiltro and FormatoDoFiltroSemMatlab, which turn a
// position here into a format. MATLAB stands last so that taking the first three entries drops it.
const EntradaFiltro filtros[] = {
    {"Arquivo de Texto (*.txt)", "*.txt"},
    {"Planilha CSV (';' como separador) (*.csv)", "*.csv"},
    {"Planilha CSV (*.csv)", "*.csv"},
    {"Matriz de dados do MATLAB (*.m)", "*.m"},
};

QString MontaFiltro(int entradas)
{
  QStringList partes;
  for (int i = 0; i < entradas; ++i)
    partes << QString::fromUtf8(filtros[i].descricao) << QString::fromUtf8(filtros[i].padrao);
  return partes.join(separadorFiltro);
}

QDateTime Agora()
{
  return QDateTime::currentDateTime();
}

QString Data(const QDateTime &t)
{
  return QLocale::system().toString(t.date(), QLocale::ShortFormat);
}

QString Hora(const QDateTime &t)
{
  return QLocale::system().toString(t.time(), QLocale::LongFormat);
}

// "%g" keeps six significant digits and switches to an exponent for large values: 1234567 becomes
// "1.23457e+06". The buffer has ample room for that.
QByteArray G(double v)
{
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%g", v);
  return QByteArray(buf, n);
}

// The unit of a meter's column title, by its type text.
QString Unidade(MEDIDOR *m)
{
  static const struct
  {
    const char *tipo, *unidade;
  } porTipo[] = {{"VOLT", "[pu]"},  {"AMPR", "[pu]"},   {"MVA", "[MVA]"}, {"MW", "[MW]"},
                 {"MVAR", "[Mvar]"}, {"STAT", "[pu]"}, {"FREQ", "[Hz]"}};
  const char *tipo = m->type();
  for (const auto &u : porTipo)
    if (std::strcmp(tipo, u.tipo) == 0)
      return QString::fromLatin1(u.unidade);
  // An EXPORT meter takes its unit from the first output of its model; no model, no output or an
  // unlisted name gives "[pu]". Any other unknown type gets no unit at all.
  if (std::strcmp(tipo, "EXPORT") != 0)
    return {};
  static const struct
  {
    const char *variavel, *unidade;
  } porVariavel[] = {{"delt", "[graus]"}, {"w", "[rad/s]"}, {"FMAQ", "[Hz]"}, {"PMEC", "[MW]"},
                     {"PELE", "[MW]"}};
  MODEL *modelo = m->model();
  const char *var = modelo && modelo->nout() >= 1 ? modelo->out(1)->name() : "";
  for (const auto &u : porVariavel)
    if (std::strcmp(var, u.variavel) == 0)
      return QString::fromLatin1(u.unidade);
  return QStringLiteral("[pu]");
}

} // namespace

// The text is stored as UTF-8, which is how Texto() reads it back from what().
ErroExportar::ErroExportar(const QString &texto) : std::runtime_error(texto.toStdString()) {}

Exportar::Relogio Exportar::relogio = Agora;

// ---- Snapshots ---------------------------------------------------------------------------------

Exportar::Exportar(const QAbstractItemModel *lista)
{
  const int nc = lista->columnCount();
  for (int j = 0; j < nc; ++j)
    colunas_ << lista->headerData(j, Qt::Horizontal).toString();
  // A list without columns keeps a row count of zero, so the writers produce no data rows for it.
  if (nc == 0)
    return;
  linhas_ = lista->rowCount();
  textos_.reserve(linhas_);
  for (int i = 0; i < linhas_; ++i) {
    QStringList linha;
    linha.reserve(nc);
    for (int j = 0; j < nc; ++j)
      linha << lista->index(i, j).data().toString();
    textos_.push_back(std::move(linha));
  }
}

Exportar::Exportar(const GraficoInstantaneo &grafico) : padrao_(padraoGrafico)
{
  // Must come first, because the code below takes the first series without checking.
  if (grafico.series.empty())
    throw ErroExportar(Texto(1601));
  colunas_ << "tempo [" + grafico.tituloX + "]";
  const QString esquerdo = " " + grafico.tituloEsquerdo, direito = " " + grafico.tituloDireito;
  // The first series supplies the x values for the whole table. The others are matched to it by
  // position, and their own x values are not consulted.
  const std::vector<double> &x = grafico.series.front().x;
  linhas_ = static_cast<int>(x.size());
  valores_.reserve(grafico.series.size() + 1);
  valores_.push_back(x);
  for (const SerieInstantanea &s : grafico.series) {
    colunas_ << (s.titulo.trimmed().isEmpty() ? s.nome : s.titulo) + (s.esquerda ? esquerdo : direito);
    // With 100 points in the first series, one of 80 keeps 80 values and leaves its last 20 cells
    // missing, while one of 120 is cut to 100.
    const size_t n = std::min(s.y.size(), x.size());
    valores_.emplace_back(s.y.begin(), s.y.begin() + n);
  }
}

Exportar::Exportar(const QChart *grafico) : Exportar(InstantaneoGrafico(grafico)) {}

Exportar::Exportar(const QTreeWidget *medidores, const List<double> &tempos) : padrao_(padraoMedidores)
{
  std::vector<MEDIDOR *> lista;
  // Meters sit at the third level, under a root and a group. Items holding no meter are skipped,
  // and the columns follow the order of the tree.
  for (int a = 0; a < medidores->topLevelItemCount(); ++a) {
    const QTreeWidgetItem *raiz = medidores->topLevelItem(a);
    for (int b = 0; b < raiz->childCount(); ++b) {
      const QTreeWidgetItem *grupo = raiz->child(b);
      for (int c = 0; c < grupo->childCount(); ++c)
        if (auto *m = ObjetoItem<MEDIDOR>(grupo->child(c)))
          lista.push_back(m);
    }
  }

  // Every meter is checked before the table is filled, since the loops below read samples 1 to
  // tempos.n from each. A meter with more samples passes, and its extra ones are left out.
  for (MEDIDOR *m : lista)
    if (m->amostras.n < tempos.n)
      throw ErroExportar(QString(Texto(1116)).replace("%s", DoMotor(m->name())));

  linhas_ = tempos.n;
  colunas_ << QStringLiteral("tempo [segundos]");
  valores_.reserve(lista.size() + 1);
  valores_.emplace_back(tempos.n);
  // The recorded lists count from 1 and the vectors from 0, hence the shift.
  for (int i = 1; i <= tempos.n; ++i)
    valores_[0][i - 1] = tempos[i];
  for (MEDIDOR *m : lista) {
    CONTAINER *c = m->container();
    colunas_ << "[" + (c ? DoMotor(c->name()) : QString()) + "] " + DoMotor(m->name()) + " " +
                    Unidade(m);
    std::vector<double> &v = valores_.emplace_back(tempos.n);
    for (int i = 1; i <= tempos.n; ++i)
      v[i - 1] = m->amostras[i];
  }
}

// Text snapshots have every cell; numeric columns may end early. Only the end of the column is
// tested, so the caller must keep both arguments in range.
bool Exportar::Existe(int linha, int coluna) const
{
  return !padrao_ || linha < static_cast<int>(valores_[coluna].size());
}

QString Exportar::Celula(int linha, int coluna) const
{
  if (!padrao_)
    return textos_[linha][coluna];
  return Existe(linha, coluna) ? FormatFloat(padrao_, valores_[coluna][linha]) : QString();
}

// A numeric cell is rounded twice, first by the display format and then by "%g": 1234.56789 in a
// chart is formatted as "1234.56789" and written as "1234.57". The error message counts rows and
// columns from 1.
QByteArray Exportar::Numero(int linha, int coluna, const char *vazio) const
{
  if (!Existe(linha, coluna))
    return vazio;
  const QString texto = Celula(linha, coluna);
  auto erro = [&] {
    return ErroExportar(QStringLiteral("Linha %1, coluna %2: '%3' não é um valor numérico válido.")
                            .arg(linha + 1)
                            .arg(coluna + 1)
                            .arg(texto));
  };
  if (padrao_) {
    // A formatted value is plain "[-]digits[.digits]" (or NAN, INF): read without the general path.
    const QByteArray b = texto.toLatin1();
    double v;
    auto r = std::from_chars(b.data(), b.data() + b.size(), v);
    // The whole text must be consumed, and the finite test is needed because from_chars accepts
    // NaN and infinity as numbers.
    if (r.ec != std::errc() || r.ptr != b.data() + b.size() || !std::isfinite(v))
      throw erro();
    return G(v);
  }
  // A blank cell of a list is an error here; the substitute text is reserved for cells missing
  // from a numeric column.
  if (texto.trimmed().isEmpty())
    throw erro();
  try {
    return G(TextoParaReal(texto));
  } catch (const ErroConversao &) {
    throw erro();
  }
}

// ---- Writing -----------------------------------------------------------------------------------

// Streams the file through a buffer into a temporary file that replaces the target on Fecha.
class Exportar::Escritor
{
public:
  explicit Escritor(const QString &caminho) : arquivo_(caminho)
  {
    if (!arquivo_.open(QIODevice::WriteOnly))
      Falha();
    // The margin above the limit lets an ordinary piece cross it without the buffer having to
    // grow.
    buffer_.reserve(limite_ + 4096);
  }

  Escritor &operator<<(const QByteArray &b)
  {
    buffer_ += b;
    if (buffer_.size() >= limite_)
      Esvazia();
    return *this;
  }
  // These bytes go out unconverted, so literals passed this way must be plain ASCII; accented text
  // has to go through the QString overload. The wrapper does not copy, which is enough because the
  // bytes are appended before the call returns.
  Escritor &operator<<(const char *s) { return *this << QByteArray::fromRawData(s, std::strlen(s)); }
  Escritor &operator<<(const QString &s) { return *this << ParaWindows1252(s); }
  // Does not test the limit; the next string or line end does.
  Escritor &operator<<(char c)
  {
    buffer_ += c;
    return *this;
  }
  Escritor &Fim() { return *this << "\r\n"; }

  // Must be the last call: commit is what puts the finished file in the target's place, and
  // without it the destructor throws the temporary file away.
  void Fecha()
  {
    Esvazia();
    if (!arquivo_.commit())
      Falha();
  }

private:
  void Esvazia()
  {
    if (arquivo_.write(buffer_) != buffer_.size())
      Falha();
    buffer_.clear();
  }
  [[noreturn]] void Falha()
  {
    // The reason is read before cancelWriting, which sets an error of its own.
    QString motivo = arquivo_.errorString();
    arquivo_.cancelWriting();
    throw ErroExportar(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(arquivo_.fileName(), motivo));
  }

  static constexpr qsizetype limite_ = 1 << 20;
  QSaveFile arquivo_;
  QByteArray buffer_;
};

// The title argument replaces whatever Titulo held before. The output is opened before any cell is
// converted, so an unwritable path is reported ahead of a bad cell.
void Exportar::Salva(QString caminho, int formato, QString titulo)
{
  Titulo = titulo;
  Escritor e(caminho);
  switch (formato) {
  case FormatoCsv:
    EscreveCsv(e);
    break;
  case FormatoCsvPontoVirgula:
    EscreveCsvPontoVirgula(e);
    break;
  case FormatoMatlab:
    EscreveMatlab(e);
    break;
  case FormatoTextoFormatado:
    break;
  default:
    EscreveTexto(e);
    break;
  }
  e.Fecha();
}

void Exportar::EscreveTexto(Escritor &e) const
{
  if (!SemCabecalho) {
    // The clock is read once for both lines, so the date and the time agree even around midnight.
    const QDateTime agora = relogio();
    if (!Titulo.isEmpty())
      (e << "# " << Titulo).Fim();
    (e << "#").Fim();
    (e << "# Data: " << Data(agora)).Fim();
    (e << "# Hora: " << Hora(agora)).Fim();
    (e << "#").Fim();
    e.Fim();
  }
  if (!colunas_.isEmpty())
    (e << colunas_.join('\t')).Fim();
  for (int i = 0; i < linhas_; ++i) {
    for (int j = 0; j < colunas_.size(); ++j) {
      if (j)
        e << '\t';
      // Cells go out as displayed, not through Numero, so text that is not a number is accepted
      // and the decimals of the format are kept.
      e << ParaWindows1252(Celula(i, j));
    }
    e.Fim();
  }
}

void Exportar::EscreveCsv(Escritor &e) const
{
  EscreveCsvCom(e, ',');
}

void Exportar::EscreveCsvPontoVirgula(Escritor &e) const
{
  EscreveCsvCom(e, ';');
}

void Exportar::EscreveCsvCom(Escritor &e, char separador) const
{
  if (!SemCabecalho) {
    const QDateTime agora = relogio();
    (e << (Titulo.isEmpty() ? QStringLiteral("---") : Titulo) << separador << Data(agora) << ' '
        << Hora(agora))
        .Fim();
  }
  if (!colunas_.isEmpty()) {
    for (int j = 0; j < colunas_.size(); ++j) {
      if (j)
        e << separador;
      const QString &c = colunas_[j];
      if (c.contains(QLatin1Char(separador)))
        e << '"' << c << '"';
      else
        e << c;
    }
    e.Fim();
  }
  for (int i = 0; i < linhas_; ++i) {
    for (int j = 0; j < colunas_.size(); ++j) {
      if (j)
        e << separador;
      // By default each cell must be a number, and one missing from a short series becomes an
      // empty field.
      if (!CelulasTexto) {
        e << Numero(i, j, "");
        continue;
      }
      QString c = Celula(i, j);
      // A quote inside the cell is doubled before the whole is wrapped: with ';' as separator,
      // a"b;c is written as "a""b;c".
      if (c.contains(QLatin1Char(separador)) || c.contains('"') || c.contains('\n'))
        c = '"' + c.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + '"';
      e << c;
    }
    e.Fim();
  }
}

void Exportar::EscreveMatlab(Escritor &e) const
{
  if (!SemCabecalho) {
    // The heading goes inside a MATLAB block comment, whose "%{" and "%}" must each stand alone on
    // a line. The column titles are listed there because the matrix itself cannot carry them.
    const QDateTime agora = relogio();
    (e << "%{").Fim();
    if (!Titulo.isEmpty())
      (e << Titulo).Fim();
    (e << Data(agora) << ' ' << Hora(agora)).Fim();
    e.Fim();
    (e << "Descricao das Colunas da Matriz:").Fim();
    for (const QString &c : colunas_)
      (e << '\t' << c).Fim();
    e.Fim();
    (e << "%}").Fim();
    e.Fim();
  }
  (e << "dados = [").Fim();
  for (int i = 0; i < linhas_; ++i) {
    for (int j = 0; j < colunas_.size(); ++j) {
      if (j)
        e << '\t';
      // A MATLAB matrix needs rows of equal length, so a missing cell is filled with NaN instead
      // of being left blank.
      e << Numero(i, j, "NaN");
    }
    e.Fim();
  }
  e << "];";
}

// ---- Filters -----------------------------------------------------------------------------------

QString Exportar::Filtro()
{
  return MontaFiltro(4);
}

QString Exportar::FiltroSemMatlab()
{
  return MontaFiltro(3);
}

// Positions count from 1, so 2 gives the ';' variant and 3 the ',' one. Anything outside 1 to 5
// falls back to plain text.
int Exportar::FormatoDoFiltro(int indice)
{
  static const int formatos[] = {FormatoTexto, FormatoCsvPontoVirgula, FormatoCsv, FormatoMatlab,
                                 FormatoTextoFormatado};
  return indice >= 1 && indice <= 5 ? formatos[indice - 1] : FormatoTexto;
}

// Needs its own table because the positions part after the third: 4 is MATLAB in the full list but
// not here.
int Exportar::FormatoDoFiltroSemMatlab(int indice)
{
  static const int formatos[] = {FormatoTexto, FormatoCsvPontoVirgula, FormatoCsv,
                                 FormatoTextoFormatado, FormatoTexto};
  return indice >= 1 && indice <= 5 ? formatos[indice - 1] : FormatoTexto;
}
