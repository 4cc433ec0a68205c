// The live chart of a simulation: ChartAdaptador keeps one chart in step with a run. It makes one
// series per monitored meter on the first delivery of snapshots, titles them, appends each
// delivery in bulk (one growth of every series' data, no repaint: the owner repaints once) and
// fits the axes to the data and the time window [xInicial, xFinal].
//
// Order of use: construct over the chart; set the titles (TitulosMedidores or DefineTitulos), the
// time window (DefineLimitesX), estilo, criaSeries, the scale factors and units, and the texts
// (TitulosEixos); AjustaEscalas; then during the run AdicionaEstados with each list of snapshots,
// followed by the owner's rescaling and one repaint.
//
// Set-up errors are raised as threx::SimConfigException. ValorMinimo and ValorMaximo size the
// graph windows' axes from the engine's lists (0 for an empty list).
//
// The log lists: ListViewAdaptador lays a table view out in the six columns of a simulation log
// (category picture, "Tempo", "Subestação", "Equipamento", "Nome", "Mensagem") over a ModeloLog,
// a vector of rows whose texts are made once per record. Records added one by one while a run
// goes on are gathered and inserted in one batch when the GUI thread next turns its event loop
// (after the worker's blocking call), then the view scrolls to the last row. CategoriaMensagem
// classifies a message by the phrases it holds (0 anything else, 1 an event or relay operation,
// 2 a relay sensitised, 3 a change of islands or method, 4 a failure).
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_ULINK_SIMULACAO_H
#define NUCLEO_APLICATIVOS_SIMULACAO_ULINK_SIMULACAO_H

#include "Nucleo/Aplicativos/Simulacao/Threx.h"
#include "Nucleo/Aplicativos/Simulacao/Umonitoracao.h"
#include "utils/list.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>

#include <array>
#include <vector>

class EVENTS;
class QTableView;
class MEDIDOR;
class TGrafico;

namespace threx {

class SimConfigException : public SimException
{
public:
  using SimException::SimException;
};

} // namespace threx

namespace simulacao {

class ChartAdaptador
{
public:
  explicit ChartAdaptador(TGrafico *grafico);
  ChartAdaptador(const ChartAdaptador &) = delete;
  ChartAdaptador &operator=(const ChartAdaptador &) = delete;
  virtual ~ChartAdaptador() = default;

  TGrafico *Grafico() const { return grafico; }

  // Raises SimConfigException unless inicial < final (NaN refused); the old window then stays.
  void DefineLimitesX(double inicial, double final);
  double XInicial() const { return xInicial; }
  double XFinal() const { return xFinal; }
  void TitulosEixos(const QString &titulo, const QString &tituloX, const QString &tituloY);
  void DefineTitulos(const std::vector<QString> &textos) { titulos = textos; }
  void TitulosMedidores(const std::vector<MEDIDOR *> &medidores);

  // n series of the kind `estilo` when criaSeries is set and the chart has none; then
  // AplicaTitulos.
  void CriaSeries(int n);
  // Raises SimConfigException when the chart has no series or there are no titles.
  void AplicaTitulos();
  // Appends the snapshots: point j of series i is snapshot j's i-th point (time × escalaX,
  // value × escalaY). A snapshot with fewer points than the first adds nothing to the series it
  // lacks.
  void AdicionaEstados(const ListaEstados &estados);
  // Left axis: the values' range with a 10 % margin (0.1 when the range is below 0.0005); bottom
  // axis: from the larger of the first time and xInicial to the larger of the last time and
  // xFinal. A range that cannot be shown removes every series.
  void AjustaEscalas();
  void RemoveSeries();

  // Set by an owner that wants them at hand; the adaptor never reads them.
  List<double> *tempos = nullptr;
  EVENTS *eventos = nullptr;
  double escalaX = 1.0, escalaY = 1.0;
  QString unidadeX, unidadeY;
  int modoEscala = 2;       // kept for the owner
  int criaSeries = 1;
  int estilo = 0;           // 1 points, 2 lines, anything else fast lines
  QString tituloEventos = QStringLiteral("Eventos");
  std::vector<QString> titulos;
  QString titulo, tituloX, tituloY;

private:
  TGrafico *grafico;
  double xInicial = 0.0, xFinal = 1.0;
};

struct LogSimulacao;

// One row of a log list.
struct LinhaLog
{
  static constexpr int Colunas = 6;
  int categoria = 0;
  // Column 0 has no text.
  std::array<QString, Colunas> textos;
};

class ModeloLog : public QAbstractTableModel
{
  Q_OBJECT

public:
  explicit ModeloLog(QObject *pai = nullptr);

  int rowCount(const QModelIndex &pai = {}) const override;
  int columnCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

  // The pictures of the five categories; none, no picture.
  void DefineImagens(const QList<QIcon> &imagens) { imagens_ = imagens; }
  // Queued for the next batch.
  void Acrescenta(LinhaLog linha);
  // Replaces every row, with one reset.
  void Redefine(std::vector<LinhaLog> linhas);
  // Inserts the queued rows now; true when there were any.
  bool Descarrega();
  void Limpa();
  const LinhaLog &Linha(int i) const { return linhas_[static_cast<std::size_t>(i)]; }

signals:
  void descarregado();

private:
  std::vector<LinhaLog> linhas_, pendentes_;
  bool agendado_ = false;
  QList<QIcon> imagens_;
};

class ListViewAdaptador
{
public:
  explicit ListViewAdaptador(QTableView *lista);
  ListViewAdaptador(const ListViewAdaptador &) = delete;
  ListViewAdaptador &operator=(const ListViewAdaptador &) = delete;

  // Puts the six columns on the view (whatever model it had) and the report look.
  void ConfiguraColunas();
  // Appends the record's row (in the next batch) and brings it into view.
  void Adiciona(const LogSimulacao &registro);
  // The row of a record; false, touching nothing, when either is missing.
  static bool PreencheItem(const LogSimulacao *registro, LinhaLog *item);
  void Rola();
  // Every record, in order, with one reset of the list.
  void Preenche(const std::vector<LogSimulacao> &registros);
  void Limpa();
  // Asks for a file (dialog title and file name offered) and writes the list as a table without
  // header; a failure is shown.
  void Salva(const QString &titulo = QStringLiteral("Salvar"), const QString &nome = QStringLiteral("Log"));
  ModeloLog *Modelo() const { return modelo; }
  QTableView *Lista() const { return lista; }

private:
  QTableView *lista;
  ModeloLog *modelo;
};

} // namespace simulacao

int CategoriaMensagem(const QString &mensagem);

double ValorMinimo(const List<double> &lista);
double ValorMaximo(const List<double> &lista);

#endif
