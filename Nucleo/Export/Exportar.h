// Table exporter: a snapshot of what a window shows (column titles and rows of cells) saved as a
// text table, a CSV table with "," or ";", or a MATLAB script defining the matrix "dados".
//
// Sources:
// - a list: any item model (a view's model(), so widget views and owner-data models export
//   alike): the header captions, then each row's texts column by column;
// - a chart, through the layer's snapshot: "tempo [<x axis title>]", then one column per series
//   (its title, or its name when the title is blank, and the title of its vertical axis); one row
//   per point of the first series, cells "0.#####"; a shorter series leaves its cells empty;
// - a meter tree: a QTreeWidget whose depth-2 items hold a MEDIDOR (VarianteObjeto, column 0),
//   with the recorded times: "tempo [segundos]", then "[container] name unit" per meter; one row
//   per recorded time, cells "0.00000".
// The object keeps no reference to its source. Numeric snapshots keep their values and format
// each cell as it is written, so a large recording is held once, as doubles.
//
// Salva writes the snapshot into a temporary file beside the target and renames it over the
// target only when complete; on any failure the target is left as it was and ErroExportar is
// raised with the reason (a path that cannot be written; in CSV and MATLAB a cell that is not a
// number, with its row and column). Files are Windows-1252 with CR LF line ends; CSV and MATLAB
// cells are the cell's number in "%g" form, "NaN" in MATLAB for an empty cell of a shorter series.
//
// Typical use:
//   PedidoArquivo p{.salvar = true, .filtro = Exportar::Filtro(), ...};
//   if (DialogoArquivo(p)) {
//     Exportar e(grafico);  // a QChart, or FonteGrafico::Instantaneo() of a window
//     try { e.Salva(p.nome, Exportar::FormatoDoFiltro(p.indiceFiltro), titulo); }
//     catch (const ErroExportar &x) { MsgErro(x.Texto()); }
//   }
#ifndef NUCLEO_EXPORT_EXPORTAR_H
#define NUCLEO_EXPORT_EXPORTAR_H

#include "utils/list.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class QAbstractItemModel;
class QChart;
class QTreeWidget;
struct GraficoInstantaneo;

class ErroExportar : public std::runtime_error
{
public:
  explicit ErroExportar(const QString &texto);
  QString Texto() const { return QString::fromUtf8(what()); }
};

class Exportar
{
public:
  enum Formato {
    FormatoTexto = 1,
    FormatoCsv = 2,
    FormatoCsvPontoVirgula = 3,
    FormatoMatlab = 4,
    FormatoTextoFormatado = 5,  // the file is emptied and nothing written
  };

  explicit Exportar(const QAbstractItemModel *lista);
  // Raise ErroExportar (text 1601) for a chart without series.
  explicit Exportar(const GraficoInstantaneo &grafico);
  explicit Exportar(const QChart *grafico);
  // Raises ErroExportar (text 1116) for a meter with fewer samples than recorded times.
  Exportar(const QTreeWidget *medidores, const List<double> &tempos);
  Exportar(const Exportar &) = delete;
  Exportar &operator=(const Exportar &) = delete;

  bool SemCabecalho = false;
  // CSV cells written as their texts (quoted when they hold the separator or a quote) instead of
  // numbers: lists of messages.
  bool CelulasTexto = false;
  QString Titulo;

  // Any other code is written as FormatoTexto.
  void Salva(QString caminho, int formato, QString titulo);

  const QStringList &Colunas() const { return colunas_; }
  int NumLinhas() const { return linhas_; }
  // The cell's text; empty past the end of a shorter series.
  QString Celula(int linha, int coluna) const;

  static QString Filtro();
  static QString FiltroSemMatlab();
  static int FormatoDoFiltro(int indice);
  static int FormatoDoFiltroSemMatlab(int indice);

  // The clock of the headers' date and time; tests fix it.
  using Relogio = QDateTime (*)();
  static Relogio relogio;

private:
  class Escritor;
  void EscreveTexto(Escritor &e) const;
  void EscreveCsv(Escritor &e) const;
  void EscreveCsvPontoVirgula(Escritor &e) const;
  void EscreveCsvCom(Escritor &e, char separador) const;
  void EscreveMatlab(Escritor &e) const;
  // The cell in "%g" form; `vazio` when the cell lies past the end of a shorter series.
  QByteArray Numero(int linha, int coluna, const char *vazio) const;
  bool Existe(int linha, int coluna) const;

  QStringList colunas_;
  int linhas_ = 0;
  // Lists: the rows of texts. Charts and meters: one vector of values per column, shown with
  // padrao_ (non-null for numeric snapshots).
  std::vector<QStringList> textos_;
  std::vector<std::vector<double>> valores_;
  const char *padrao_ = nullptr;
};

#endif
