/*
 * Feeds a running simulation into a chart and a log table, and classifies log messages. Snapshots
 * pass through AdicionaEstados, which makes the series on the first delivery and then appends to
 * them; AjustaEscalas reads the extremes back from those series. Log records become rows in
 * PreencheItem and either wait in the model's queue until Descarrega inserts them as one batch, or
 * replace the whole list through Redefine. Both paths end by scrolling the view to its last row.
 */
#include "Nucleo/Aplicativos/Simulacao/Ulink_simulacao.h"

#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"
#include "Nucleo/Export/Exportar.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace simulacao {

ChartAdaptador::ChartAdaptador(TGrafico *g) : grafico(g) {}

void ChartAdaptador::DefineLimitesX(double inicial, double final)
{
  // The negated test is what catches NaN: any comparison with NaN is false, so a test for inicial
  // >= final would let it through.
  if (!(inicial < final))
    throw threx::SimConfigException(std::string("SimConfig: Valor inicial deve ser menor que final!"));
  xInicial = inicial;
  xFinal = final;
}

void ChartAdaptador::TitulosEixos(const QString &t, const QString &tx, const QString &ty)
{
  titulo = t;
  tituloX = tx;
  tituloY = ty;
}

void ChartAdaptador::TitulosMedidores(const std::vector<MEDIDOR *> &medidores)
{
  titulos.clear();
  for (MEDIDOR *m : medidores)
    titulos.push_back(QString::fromUtf8(m->name()));
}

// A chart that already has series keeps them untouched, titles included. Otherwise titles must
// have been set beforehand, because AplicaTitulos raises when there are none, and by then the new
// series are already on the chart.
void ChartAdaptador::CriaSeries(int n)
{
  if (criaSeries == 0 || grafico->NumSeries() > 0)
    return;
  const TSerie::Tipo tipo = estilo == 1 ? TSerie::Pontos : estilo == 2 ? TSerie::Linhas : TSerie::LinhaRapida;
  for (int i = 0; i < n; ++i) {
    TSerie *s = grafico->CriaSerie(tipo);
    s->DefineLargura(2);
    // Without this each append could repaint the chart; the owner repaints once per delivery
    // instead.
    s->DefineRepintaAuto(false);
    grafico->Adiciona(s);
  }
  AplicaTitulos();
}

void ChartAdaptador::AplicaTitulos()
{
  const int ns = grafico->NumSeries();
  if (ns == 0 || titulos.empty())
    throw threx::SimConfigException(std::string("SimConfig: nao foi possivel renomear series."));
  // Series and titles may differ in number. With 5 series and 3 titles, series 0 to 2 take the
  // titles, series 3 takes tituloEventos and series 4 keeps the title it had.
  const int m = std::min(ns, static_cast<int>(titulos.size()));
  for (int i = 0; i < m; ++i)
    grafico->Serie(i)->DefineTitulo(titulos[i]);
  if (m < ns)
    grafico->Serie(m)->DefineTitulo(tituloEventos);
  grafico->DefineTitulo(titulo);
  grafico->DefineTituloEixo(Eixo::Inferior, tituloX + " " + unidadeX);
  grafico->DefineTituloEixo(Eixo::Esquerdo, tituloY + " " + unidadeY);
  grafico->DefineSubtitulo({});
  grafico->DefineRodape({});
}

void ChartAdaptador::AdicionaEstados(const ListaEstados &estados)
{
  // The first snapshot decides how many series are fed, so a delivery whose first snapshot is null
  // or has no points is dropped whole.
  if (estados.empty() || !estados.front() || estados.front()->pontos.empty())
    return;
  const std::size_t n = estados.front()->pontos.size();
  if (grafico->NumSeries() == 0)
    CriaSeries(static_cast<int>(n));
  // Still no series when criaSeries is 0: the delivery is then dropped.
  if (grafico->NumSeries() == 0)
    return;
  // The chart may hold more series than there are meters, such as one for events, or fewer; only
  // the pairs present on both sides are fed.
  const std::size_t k = std::min(n, static_cast<std::size_t>(grafico->NumSeries()));
  std::vector<double> x, y;
  x.reserve(estados.size());
  y.reserve(estados.size());
  for (std::size_t i = 0; i < k; ++i) {
    x.clear();
    y.clear();
    // Gathers one series' points across all snapshots, so that each series grows once per
    // delivery. The buffers are reused from series to series.
    for (const auto &e : estados)
      if (e && e->pontos.size() > i) {
        x.push_back(e->pontos[i].tempo * escalaX);
        y.push_back(e->pontos[i].valor * escalaY);
      }
    grafico->Serie(static_cast<int>(i))->Acrescenta(x.data(), y.data(), x.size());
  }
}

void ChartAdaptador::AjustaEscalas()
{
  if (grafico->NumSeries() == 0)
    return;
  float maxX = 0, minX = 0, maxY = 0, minY = 0;
  // The first series sets the extremes outright; starting from the zeros would force 0 into every
  // range, so values 10 to 20 would be scaled from 0.
  bool primeira = true;
  for (TSerie *s : grafico->Series()) {
    const float ax = static_cast<float>(s->MaxX()), ix = static_cast<float>(s->MinX());
    const float ay = static_cast<float>(s->MaxY()), iy = static_cast<float>(s->MinY());
    maxX = primeira ? ax : std::max(maxX, ax);
    minX = primeira ? ix : std::min(minX, ix);
    maxY = primeira ? ay : std::max(maxY, ay);
    minY = primeira ? iy : std::min(minY, iy);
    primeira = false;
  }
  // Values from 10 to 20 give a margin of 1 and an axis from 9 to 21. A flat curve at 1 has range
  // 0, so the margin becomes 0.1 and the axis runs from 0.9 to 1.1 instead of having no height.
  float m = std::abs(maxY - minY) * 0.1f;
  if (m < 0.0005f)
    m = 0.1f;
  // With a window of 0 to 10 and data only up to 3, the axis already reaches 10; once the data
  // passes 10 the axis follows it.
  const double xMax = std::max(static_cast<double>(maxX), xFinal);
  const double xMin = std::max(static_cast<double>(minX), xInicial);
  if (minY - m < maxY + m && xMax > xMin) {
    grafico->DefineLimites(Eixo::Esquerdo, minY - m, maxY + m);
    grafico->DefineLimites(Eixo::Inferior, xMin, xMax);
  } else {
    RemoveSeries();
  }
}

void ChartAdaptador::RemoveSeries() { grafico->DestroiSeries(); }

// ---- Log lists ----------------------------------------------------------------------------------

namespace {

struct Coluna
{
  const char *titulo;
  int largura;
  int minima;
};
constexpr Coluna ColunasLog[LinhaLog::Colunas] = {
    {"", 25, 25},           {"Tempo", 60, 55}, {"Subestação", 80, 70},
    {"Equipamento", 80, 75}, {"Nome", 90, 50}, {"Mensagem", 250, 80},
};

} // namespace

ModeloLog::ModeloLog(QObject *pai) : QAbstractTableModel(pai) {}

int ModeloLog::rowCount(const QModelIndex &pai) const
{
  // The table is flat: a valid parent is a cell, and cells have no children.
  return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloLog::columnCount(const QModelIndex &pai) const
{
  return pai.isValid() ? 0 : LinhaLog::Colunas;
}

QVariant ModeloLog::data(const QModelIndex &indice, int papel) const
{
  // Queued rows are not counted by rowCount, so they cannot be read before Descarrega inserts
  // them.
  if (!indice.isValid() || indice.row() >= rowCount())
    return {};
  const LinhaLog &l = Linha(indice.row());
  switch (papel) {
  case Qt::DisplayRole:
    return l.textos[static_cast<std::size_t>(indice.column())];
  case Qt::DecorationRole:
    // The picture list may be empty or shorter than the categories; a category beyond its end
    // simply shows no picture.
    if (indice.column() == 0 && l.categoria < imagens_.size())
      return imagens_[l.categoria];
    return {};
  case Qt::TextAlignmentRole:
    if (indice.column() == 1)
      return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  case Qt::UserRole:
    return l.categoria;
  default:
    return {};
  }
}

QVariant ModeloLog::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
  if (orientacao != Qt::Horizontal || secao < 0 || secao >= LinhaLog::Colunas)
    return {};
  if (papel == Qt::DisplayRole)
    return QString::fromUtf8(ColunasLog[secao].titulo);
  if (papel == Qt::TextAlignmentRole && secao == 1)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

// Only the first row of a batch arms the zero-delay timer; later ones join the queue. With the
// model as the timer's context, the call is dropped if the model is destroyed first.
void ModeloLog::Acrescenta(LinhaLog linha)
{
  pendentes_.push_back(std::move(linha));
  if (agendado_)
    return;
  agendado_ = true;
  QTimer::singleShot(0, this, [this] { Descarrega(); });
}

bool ModeloLog::Descarrega()
{
  // Cleared before anything is emitted, so a row added by a slot during the insertion arms a new
  // timer.
  agendado_ = false;
  // Reached when Salva or Redefine emptied the queue before the timer fired; no signal goes out,
  // so the view does not scroll.
  if (pendentes_.empty())
    return false;
  const int n = rowCount();
  // The range is inclusive: 10 rows present and 3 queued announce rows 10 to 12. It must be
  // announced before linhas_ grows.
  beginInsertRows({}, n, n + static_cast<int>(pendentes_.size()) - 1);
  linhas_.insert(linhas_.end(), std::make_move_iterator(pendentes_.begin()),
                 std::make_move_iterator(pendentes_.end()));
  pendentes_.clear();
  endInsertRows();
  emit descarregado();
  return true;
}

void ModeloLog::Redefine(std::vector<LinhaLog> linhas)
{
  beginResetModel();
  // Queued rows belong to the old contents; if kept, they would reappear after the reset when the
  // timer fires.
  pendentes_.clear();
  linhas_ = std::move(linhas);
  endResetModel();
}

void ModeloLog::Limpa()
{
  Redefine({});
}

// The model is a child of the view and is destroyed with it.
ListViewAdaptador::ListViewAdaptador(QTableView *l) : lista(l), modelo(new ModeloLog(l))
{
  QObject::connect(modelo, &ModeloLog::descarregado, lista, [this] { Rola(); });
}

void ListViewAdaptador::ConfiguraColunas()
{
  QAbstractItemModel *antigo = lista->model();
  lista->setModel(modelo);
  // A view does not own its model, so the replaced one is deleted only if it was parented to this
  // view; a model belonging to someone else is left alone.
  if (antigo && antigo != modelo && antigo->parent() == lista)
    antigo->deleteLater();
  lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista->setSelectionMode(QAbstractItemView::SingleSelection);
  lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lista->setShowGrid(true);
  lista->setWordWrap(false);
  lista->verticalHeader()->hide();
  lista->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  lista->verticalHeader()->setDefaultSectionSize(lista->fontMetrics().height() + 4);
  lista->setIconSize(QSize(14, 14));
  QHeaderView *h = lista->horizontalHeader();
  h->setSectionsClickable(true);
  h->setHighlightSections(false);
  h->setMinimumSectionSize(25);
  // The widths need the sections that setModel brought, so this comes after it. The last column is
  // then stretched over the remaining width.
  for (int i = 0; i < LinhaLog::Colunas; ++i)
    lista->setColumnWidth(i, ColunasLog[i].largura);
  h->setSectionResizeMode(0, QHeaderView::Fixed);
  h->setStretchLastSection(true);
}

bool ListViewAdaptador::PreencheItem(const LogSimulacao *r, LinhaLog *item)
{
  if (!r || !item)
    return false;
  item->categoria = CategoriaMensagem(r->mensagem);
  auto &t = item->textos;
  t.fill(QString());
  t[1] = FormatFloat("#0.000##", r->tempo);
  // The record's tipo decides which pointer may be read, since AdicionaLogSimulacao stores the
  // same address in both. With another tipo or a null object, columns 2 to 4 stay empty and only
  // time and message show.
  if (r->tipo == QLatin1String("NO") && r->noLog) {
    GRAFO *g = r->noLog->grafo();
    CONTAINER *c = g ? g->container() : nullptr;
    t[2] = c ? DoMotor(c->name()) : QString();
    t[3] = QStringLiteral("NO");
    t[4] = QString::asprintf("%u", static_cast<unsigned>(r->noLog->id()));
  } else if (r->tipo == QLatin1String("DEVC") && r->dispositivoLog) {
    DEVICE *d = r->dispositivoLog;
    t[2] = d->container() ? DoMotor(d->container()->name()) : QString();
    t[3] = DoMotor(d->type());
    t[4] = DoMotor(d->name());
  }
  t[5] = r->mensagem;
  return true;
}

void ListViewAdaptador::Adiciona(const LogSimulacao &registro)
{
  LinhaLog l;
  PreencheItem(&registro, &l);
  modelo->Acrescenta(std::move(l));
}

void ListViewAdaptador::Rola()
{
  lista->scrollToBottom();
}

void ListViewAdaptador::Preenche(const std::vector<LogSimulacao> &registros)
{
  std::vector<LinhaLog> linhas(registros.size());
  for (std::size_t i = 0; i < registros.size(); ++i)
    PreencheItem(&registros[i], &linhas[i]);
  modelo->Redefine(std::move(linhas));
  Rola();
}

void ListViewAdaptador::Limpa()
{
  modelo->Limpa();
}

void ListViewAdaptador::Salva(const QString &titulo, const QString &nome)
{
  // Rows still waiting for the timer would otherwise be missing from the saved table.
  modelo->Descarrega();
  Exportar tabela(modelo);
  tabela.SemCabecalho = true;
  tabela.CelulasTexto = true;
  PedidoArquivo p;
  p.salvar = true;
  p.confirmaSobrescrita = true;
  p.filtro = Exportar::FiltroSemMatlab();
  p.extensao = QStringLiteral("txt");
  p.titulo = titulo;
  p.nome = nome;
  if (!DialogoArquivo(p))
    return;
  try {
    tabela.Salva(p.nome, Exportar::FormatoDoFiltroSemMatlab(p.indiceFiltro), QString());
  } catch (const ErroExportar &e) {
    MsgErro(QStringLiteral("N?o foi poss?vel salvar o arquivo!") + "\n" + e.Texto());
  }
}

} // namespace simulacao

// The first matching group wins, so the order of the tests is part of the result. Matching is case
// sensitive and finds a phrase anywhere in the message.
int CategoriaMensagem(const QString &m)
{
  auto tem = [&m](std::initializer_list<const char *> frases) {
    for (const char *f : frases)
      if (m.contains(QString::fromUtf8(f)))
        return true;
    return false;
  };
  if (tem({"O numero de ilhas mudou", "Alternou para a"}))
    return 3;
  if (tem({"N?O CONVERGENCIA DETECTADA", "diverg?ncia", "divergencia", "simulacao INTERROMPIDA",
           "inconsist?ncias"}))
    return 4;
  if (tem({"APLICADO CURTO", "REMOVIDO CURTO", "ABERTO EQUIPAMENTO DE MANOBRA",
           "FECHADO EQUIPAMENTO DE MANOBRA", "MODIFICADO PARAMETRO", "APLICADO DEGRAU EM PARAMETRO",
           "APLICADA CURVA EM PARAMETRO", "OPEROU RELE", "TERIA OPERADO RELE", "ALARMOU RELE"}))
    return 1;
  // Must precede the next test: "DESSENSIBILIZOU RELE" contains "SENSIBILIZOU RELE" and would
  // otherwise be classed as 2.
  if (tem({"DESSENSIBILIZOU RELE"}))
    return 0;
  if (tem({"SENSIBILIZOU RELE"}))
    return 2;
  return 0;
}

double ValorMinimo(const List<double> &lista)
{
  // The engine's list counts from 1 up to and including n, so the scan starts with element 1 and
  // goes on from 2.
  double r = lista.n > 0 ? lista[1] : 0.0;
  for (int i = 2; i <= lista.n; ++i)
    if (lista[i] < r)
      r = lista[i];
  return r;
}

double ValorMaximo(const List<double> &lista)
{
  double r = lista.n > 0 ? lista[1] : 0.0;
  for (int i = 2; i <= lista.n; ++i)
    if (lista[i] > r)
      r = lista[i];
  return r;
}
