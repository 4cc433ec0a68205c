#include "Nucleo/Aplicativos/Umodal.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/RelatorioTexto.h"
#include "Nucleo/Plataforma/TGrafico.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Umsg.h"
#include "Nucleo/Uperf.h"
#include "apps/linearz/linearz.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>

double TempoCronometro(const APPS::timer &cronometro, int k)
{
  return static_cast<double>(cronometro.total(k));
}

namespace {

constexpr double DoisPi = 2 * 3.141592653589793;
constexpr double Limiar = 1e-4;
constexpr int NColunas = 11;
constexpr double Sem = 1.6e308;

struct Coluna
{
  const char *titulo;
  int largura;
};
const Coluna Colunas[NColunas] = {{"Modo N°", 100},  {"Real", 80},         {"Imag", 80},          {"Frequência", 75},
                                  {"Amort.", 60},    {"F. Part.", 60},     {"Estado", 50},        {"Modelo", 140},
                                  {"Dispositivo", 140}, {"Subestação", 140}, {"Empresa", 180}};

// The sort state of every modal window of the process.
int colunaOrdem = -1;
bool ordemDecrescente = false;

// Series of the map: red, orange, green.
const QColor CoresMapa[3] = {QColor(255, 0, 0), QColor(255, 186, 1), QColor(0, 128, 0)};

long long Relogio()
{
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A number's order key: NaN below everything, so that sorting stays a strict weak ordering.
double Chave(double x)
{
  return std::isnan(x) ? -std::numeric_limits<double>::infinity() : x;
}

template <class T>
int Compara(T a, T b)
{
  return a < b ? -1 : b < a ? 1 : 0;
}

// A name inside a MATLAB quoted text.
std::string Aspas(const QString &texto)
{
  QString t = texto;
  return t.replace('\'', "''").toStdString();
}

QByteArray Ansi(const QString &t)
{
  return ParaWindows1252(t);
}

// The name of a file to save, asked in the window's save dialog; false when cancelled.
bool ArquivoASalvar(const QString &filtro, const char *extensao, QString &nome)
{
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = QStringLiteral("Salvar Relatório");
  p.filtro = filtro;
  p.extensao = extensao;
  p.confirmaSobrescrita = true;
  if (!DialogoArquivo(p))
    return false;
  nome = p.nome;
  return true;
}

// The whole contents into the file, which is replaced only once they are written; empty, or the
// reason of the failure.
QString TituloPrograma()
{
  const QString versao = QCoreApplication::applicationVersion();
  return QCoreApplication::applicationName() + (versao.isEmpty() ? QString() : " v" + versao);
}

} // namespace

// ---- Records -----------------------------------------------------------------------------------

AUTOVAL::AUTOVAL(int s, double re, double im, const std::vector<double> &p, const std::vector<VARDIF *> &estados)
    : quantidade(static_cast<int>(p.size())), complexo(im != 0.0), indice(s)
{
  real = std::fabs(re) < Limiar ? 0.0 : re;
  imag = std::fabs(im) < Limiar ? 0.0 : std::fabs(im);
  frequencia = imag / DoisPi;
  const double modulo = std::sqrt(real * real + imag * imag);
  amortecimento = modulo > Limiar ? -real / modulo : 0.0;
  fatores.resize(p.size());
  for (size_t i = 0; i < p.size(); ++i)
    fatores[i] = {i < estados.size() ? estados[i] : nullptr, p[i], static_cast<int>(i)};
  std::sort(fatores.begin(), fatores.end(), [](const ParticipacaoEstado &a, const ParticipacaoEstado &b) {
    return Chave(a.fator) > Chave(b.fator);
  });
}

int IconeModo(const AUTOVAL &a)
{
  if (a.real > 0)
    return 3;
  if (a.real == 0 && a.imag == 0)
    return 2;
  return a.amortecimento < 0.1 ? 1 : 0;
}

int SerieMapa(const AUTOVAL &a)
{
  if (a.real > 0)
    return 0;
  return a.amortecimento < 0.1 ? 1 : 2;
}

NomesEstado NomesDoEstado(VARDIF *estado)
{
  NomesEstado n;
  if (!estado)
    return n;
  n.estado = DoMotor(estado->name());
  BLC *bloco = estado->partof;
  GRP *grupo = bloco ? bloco->owner : nullptr;
  if (!grupo)
    return n;
  n.modelo = DoMotor(grupo->name());
  BLC *raiz = grupo->owner ? grupo->owner->root() : grupo;
  auto *modelo = dynamic_cast<MODEL *>(raiz);
  DEVICE *d = modelo ? modelo->device() : nullptr;
  if (!d)
    return n;
  n.dispositivo = DoMotor(d->name());
  if (CONTAINER *c = d->container())
    n.subestacao = DoMotor(c->name());
  if (EMPRESA *e = d->owner()) {
    n.empresa = DoMotor(e->name());
    n.temEmpresa = true;
  }
  return n;
}

int EstimativaMinutos(int n)
{
  const double m = static_cast<double>(n) * n * n * 1.25e-7;
  return static_cast<int>(std::floor(m)) + 1;
}

// ---- The list's model and delegate -------------------------------------------------------------

// Top-level rows carry 0, the children of record r carry r + 1.
class TwMODAL::ModeloLista : public QAbstractItemModel
{
public:
  explicit ModeloLista(TwMODAL *janela) : QAbstractItemModel(janela), janela_(janela) {}

  void Reinicia(int destacada)
  {
    beginResetModel();
    destacada_ = destacada;
    endResetModel();
  }
  int Destacada() const { return destacada_; }

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
  {
    if (!hasIndex(row, column, parent))
      return {};
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
  }
  QModelIndex parent(const QModelIndex &filho) const override
  {
    if (!filho.isValid() || filho.internalId() == 0)
      return {};
    return createIndex(static_cast<int>(filho.internalId() - 1), 0, quintptr(0));
  }
  int rowCount(const QModelIndex &parent = {}) const override
  {
    const auto &modos = janela_->modos;
    if (!parent.isValid())
      return janela_->calculando ? 0 : static_cast<int>(modos.size());
    if (parent.internalId() != 0 || parent.column() != 0)
      return 0;
    return std::max(0, modos[static_cast<size_t>(parent.row())]->quantidade - 1);
  }
  int columnCount(const QModelIndex & = {}) const override { return NColunas; }
  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    const bool topo = i.internalId() == 0;
    const int r = topo ? i.row() : static_cast<int>(i.internalId() - 1);
    const int filho = topo ? -1 : i.row();
    switch (papel) {
    case Qt::DisplayRole:
      return janela_->TextoCelula(r, filho, i.column());
    case Qt::DecorationRole: {
      const int k = janela_->ImagemCelula(r, filho, i.column());
      return k >= 0 ? QVariant(ListaFiguras("modal").value(k)) : QVariant();
    }
    case Qt::TextAlignmentRole:
      return i.column() <= 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::BackgroundRole:
      return i.column() == destacada_ ? QVariant(QColor(246, 246, 246)) : QVariant();
    }
    return {};
  }
  QVariant headerData(int secao, Qt::Orientation o, int papel) const override
  {
    if (o != Qt::Horizontal || secao < 0 || secao >= NColunas)
      return {};
    if (papel == Qt::DisplayRole)
      return QString::fromUtf8(Colunas[secao].titulo);
    if (papel == Qt::TextAlignmentRole)
      return secao <= 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex &i) const override
  {
    return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

private:
  TwMODAL *janela_;
  int destacada_ = -1;
};

// Grid lines, and a cell too narrow for its text shows it whole as a hint.
class TwMODAL::DelegadoDica : public DelegadoGrade
{
public:
  using DelegadoGrade::DelegadoGrade;

  bool helpEvent(QHelpEvent *e, QAbstractItemView *vista, const QStyleOptionViewItem &opcao,
                 const QModelIndex &indice) override
  {
    if (e->type() != QEvent::ToolTip)
      return DelegadoGrade::helpEvent(e, vista, opcao, indice);
    const QString texto = indice.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem o = opcao;
    initStyleOption(&o, indice);
    if (!texto.isEmpty() && sizeHint(o, indice).width() > opcao.rect.width()) {
      QToolTip::showText(e->globalPos(), texto, vista, opcao.rect, TwMODAL::PausaDica);
      return true;
    }
    QToolTip::hideText();
    return true;
  }
};

// ---- The window --------------------------------------------------------------------------------

TwMODAL::TwMODAL(QWidget *dono)
    : DialogoBase(dono, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowCloseButtonHint)
{
  setObjectName("wMODAL");
  setWindowTitle("Análise Modal");
  setMinimumSize(830, 560);
  resize(830, 560);

  ToolBar1 = Cria<QToolBar>(this, "ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  auto botao = [this](const char *nome, const char *texto, const char *figura) {
    auto *b = Cria<QToolButton>(ToolBar1, nome);
    b->setText(QString::fromUtf8(texto));
    b->setIcon(Icone(figura));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    return b;
  };
  sbtCalcularTodos = botao("sbtCalcularTodos", "Calcular Todos", "acao/executar");
  sbtCalculoParcial = botao("sbtCalculoParcial", "Cálculo Parcial", "acao/executar");
  ToolBar1->actions().last()->setVisible(false);
  sbtSalvarMatlab = botao("sbtSalvarMatlab", "Exportar para MATLAB", "acao/exportarmatlab");
  sbtSalvarTexto = botao("sbtSalvarTexto", "Salvar como Texto", "acao/salvartexto");
  sbtSalvarTexto->setEnabled(false);
  ToolBar1->addSeparator();
  sbtFechar = botao("sbtFechar", "Fechar", "acao/fechar");
  btnAjuda = botao("btnAjuda", "&Ajuda", "acao/ajuda");

  PageControl = Cria<QTabWidget>(this, "PageControl");
  ListVal = Cria<QWidget>(PageControl, "ListVal");
  MapVal = Cria<QWidget>(PageControl, "MapVal");
  PageControl->addTab(ListVal, "Lista de Autovalores");
  PageControl->addTab(MapVal, "Mapa de Autovaloes");

  VTPopupMenu = Cria<QMenu>(this, "VTPopupMenu");
  modelo_ = new ModeloLista(this);
  arvore = Cria<QTreeView>(ListVal, "arvore");
  arvore->setModel(modelo_);
  arvore->setUniformRowHeights(true);
  arvore->setSelectionBehavior(QAbstractItemView::SelectRows);
  arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  arvore->setAllColumnsShowFocus(true);
  arvore->setIconSize(QSize(12, 12));
  arvore->setItemDelegate(new DelegadoDica(arvore));
  arvore->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView *cabecalho = arvore->header();
  cabecalho->setFixedHeight(22);
  cabecalho->setStretchLastSection(false);
  cabecalho->setSectionsClickable(true);
  cabecalho->setSectionsMovable(false);
  for (int c = 0; c < NColunas; ++c)
    arvore->setColumnWidth(c, Colunas[c].largura);
  StatusBarra = Cria<QStatusBar>(ListVal, "StatusBarra");
  StatusBarra->setSizeGripEnabled(false);
  auto *lista = new QVBoxLayout(ListVal);
  lista->setContentsMargins(4, 4, 4, 0);
  lista->setSpacing(2);
  lista->addWidget(arvore, 1);
  lista->addWidget(StatusBarra);

  Map = Cria<TGrafico>(MapVal, "Map");
  TGrafico::Aparencia a = Map->AparenciaAtual();
  a.fundo = Qt::white;
  a.fundoPlot = Qt::white;
  a.legenda = false;
  Map->DefineAparencia(a);
  Map->DefineTituloEixo(Eixo::Inferior, "Real");
  Map->DefineTituloEixo(Eixo::Esquerdo, "Imag");
  Map->DefineEixoVisivel(Eixo::Direito, false);
  Map->DefineDeslocamentos(Eixo::Inferior, 20, 20);
  Map->DefineDeslocamentos(Eixo::Esquerdo, 20, 20);
  Map->manipuladores.move = [this](QMouseEvent *e) {
    const QString dica = MapMouseMove(e->position());
    if (dica.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(e->globalPosition().toPoint(), dica, Map, {}, PausaDica);
  };
  StatusLinha = Cria<QStatusBar>(MapVal, "StatusLinha");
  StatusLinha->setSizeGripEnabled(false);
  auto *mapa = new QVBoxLayout(MapVal);
  mapa->setContentsMargins(0, 0, 0, 0);
  mapa->setSpacing(0);
  mapa->addWidget(Map, 1);
  mapa->addWidget(StatusLinha);

  auto *l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(ToolBar1);
  l->addWidget(PageControl, 1);
  PageControl->setCurrentWidget(ListVal);

  Timer = Cria<QTimer>(this, "Timer");
  Timer->setInterval(1000);

  connect(sbtCalcularTodos, &QToolButton::clicked, this, &TwMODAL::sbtCalcularTodosClick);
  connect(sbtCalculoParcial, &QToolButton::clicked, this, &TwMODAL::sbtCalculoParcialClick);
  connect(sbtSalvarMatlab, &QToolButton::clicked, this, &TwMODAL::sbtSalvarMatlabClick);
  connect(sbtSalvarTexto, &QToolButton::clicked, this, &TwMODAL::sbtSalvarTextoClick);
  connect(sbtFechar, &QToolButton::clicked, this, &TwMODAL::sbtFecharClick);
  connect(btnAjuda, &QToolButton::clicked, this, [] { Ajuda(69); });
  connect(cabecalho, &QHeaderView::sectionClicked, this, &TwMODAL::OrdenaColuna);
  connect(arvore, &QTreeView::customContextMenuRequested, this, [this](const QPoint &p) {
    if (!VTPopupMenu->isEmpty())
      VTPopupMenu->popup(arvore->viewport()->mapToGlobal(p));
  });
  connect(Timer, &QTimer::timeout, this, &TwMODAL::TimerTimer);

  colunaOrdem = -1;
  ordemDecrescente = false;
  HabilitaCalculo(false);
  Timer->start();
}

TwMODAL::~TwMODAL()
{
  EncerraCalculo();
  arvore->setModel(nullptr);
  GravaPosicaoJanela(this, "Modal");
}

int TwMODAL::ColunaOrdem() { return colunaOrdem; }
bool TwMODAL::OrdemDecrescente() { return ordemDecrescente; }

void TwMODAL::HabilitaCalculo(bool habilita)
{
  sbtCalcularTodos->setEnabled(habilita);
  sbtSalvarMatlab->setEnabled(habilita);
}

void TwMODAL::FormShow()
{
  if (analise)
    return;
  QString erro;
  bool comEstados = false;
  {
    Espera espera(Texto(1090));
    try {
      if (SistemaAtual) {
        analise = std::make_unique<LINEARZ>(SistemaAtual, 2, 3);
        analise->setordem(0);
        analise->setcoord(1);
        analise->setmodelo(1);
        const int n = analise->nestados();
        if (n > 0) {
          jacobiano = analise->copiajacobiano();
          matrizEstados = analise->copiaestado();
          estados.resize(static_cast<size_t>(n));
          nomes_.resize(static_cast<size_t>(n));
          for (int i = 1; i <= n; ++i) {
            estados[static_cast<size_t>(i - 1)] = analise->estado(i);
            nomes_[static_cast<size_t>(i - 1)] = NomesDoEstado(analise->estado(i));
          }
          comEstados = true;
        }
      }
    } catch (const EXCEPTION &e) {
      erro = DoMotor(e.msg());
    }
  }
  HabilitaCalculo(comEstados);
  if (!erro.isEmpty())
    MsgErro(erro);
  else if (!comEstados)
    MsgErroId(1094);
  RestauraPosicaoJanela(this, "Modal");
}

void TwMODAL::ApagaModos()
{
  modos.clear();
  for (auto &r : rotulos_)
    r.clear();
  Map->DestroiSeries();
  StatusBarra->clearMessage();
}

void TwMODAL::sbtCalcularTodosClick()
{
  if (calculando || !analise || estados.empty())
    return;
  const int n = static_cast<int>(estados.size());
  if (n > LimiteSemPergunta) {
    const QString texto = QString::asprintf(Texto(1109).toUtf8().constData(), n, EstimativaMinutos(n));
    if (MsgConfirmacao(texto) != Resposta::Sim)
      return;
  }
  calculando = true;
  modelo_->Reinicia(-1);
  ApagaModos();
  HabilitaCalculo(false);
  sbtSalvarTexto->setEnabled(false);
  arvore->header()->setSectionsClickable(false);
  interrompido_ = false;
  auto *t = new TMODALThread(this);
  t->ApagaAoTerminar(true);
  connect(t, &TrabalhadorBase::terminou, this, &TwMODAL::TerminoCalculo);
  calculo = t;
  t->Inicia();
}

void TwMODAL::TerminoCalculo()
{
  calculando = false;
  if (interrompido_)
    return;
  HabilitaCalculo(true);
  sbtSalvarTexto->setEnabled(true);
  arvore->header()->setSectionsClickable(true);
  PreencheLista();
  DesenhaMapa();
  if (wPERF && calculo && analise) {
    wPERF->Inicia("Análise Modal");
    wPERF->Adiciona("+ Tempo de montagem da matriz Jacobiana", TempoCronometro(analise->cronometro, 2) * 1e-6);
    wPERF->Adiciona("+ Tempo de cálculo dos AutoValores", calculo->TempoCalculo());
  }
  if (wMSG)
    wMSG->close();
  if (calculo && !calculo->Erro().isEmpty())
    MsgErro(calculo->Erro());
}

void TwMODAL::TimerTimer()
{
  if (calculando && !perguntando_ && wMSG && wMSG->isHidden())
    wMSG->show();
}

bool TwMODAL::PodeFechar(int)
{
  return ConfirmaInterrupcao();
}

bool TwMODAL::ConfirmaInterrupcao()
{
  if (!calculo || !calculando)
    return true;
  calculo->Pausa();
  perguntando_ = true;
  const int r = MsgConfirmacao(Texto(1093) + "\n" + Texto(1078));
  perguntando_ = false;
  // The run may have ended while the question was open.
  if (!calculo || !calculando)
    return r == Resposta::Sim;
  if (r != Resposta::Sim) {
    if (wMSG)
      wMSG->show();
    calculo->Continua();
    return false;
  }
  if (wMSG)
    wMSG->close();
  EncerraCalculo();
  return true;
}

void TwMODAL::EncerraCalculo()
{
  if (!calculo || !calculando)
    return;
  interrompido_ = true;
  calculo->Para();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  calculo->Espera();
  QApplication::restoreOverrideCursor();
  calculando = false;
  // An interrupted run delivers nothing.
  ApagaModos();
}

void TwMODAL::sbtFecharClick()
{
  close();
}

// ---- Views -------------------------------------------------------------------------------------

void TwMODAL::PreencheLista()
{
  modelo_->Reinicia(-1);
  StatusBarra->clearMessage();
  if (valores.N() > 0)
    StatusBarra->showMessage(QString::asprintf("%u", valores.N()) + " Autovalores");
}

QString TwMODAL::TextoCelula(int r, int filho, int coluna) const
{
  if (r < 0 || r >= static_cast<int>(modos.size()))
    return {};
  const AUTOVAL &a = *modos[static_cast<size_t>(r)];
  const size_t e = filho < 0 ? 0 : static_cast<size_t>(filho) + 1;
  if (filho < 0) {
    switch (coluna) {
    case 0:
      return a.complexo ? QString("%1, %2").arg(a.indice).arg(a.indice + 1) : QString::number(a.indice);
    case 1:
      return FormatFloat("0.0000", a.real);
    case 2:
      return a.complexo ? FormatFloat("0.0000", a.imag) : QString();
    case 3:
      return a.complexo ? FormatFloat("0.00 Hz", a.frequencia) : QString();
    case 4:
      return a.complexo ? FormatFloat("0.0 %", 100 * a.amortecimento) : QString();
    }
  } else if (coluna < 5) {
    return {};
  }
  if (e >= a.fatores.size())
    return {};
  const ParticipacaoEstado &p = a.fatores[e];
  const NomesEstado vazio;
  const NomesEstado &n = p.posicao >= 0 && p.posicao < static_cast<int>(nomes_.size())
                             ? nomes_[static_cast<size_t>(p.posicao)]
                             : vazio;
  switch (coluna) {
  case 5:
    return FormatFloat("0.0 %", 100 * p.fator);
  case 6:
    return n.estado;
  case 7:
    return n.modelo;
  case 8:
    return n.dispositivo;
  case 9:
    return n.subestacao;
  case 10:
    return n.empresa;
  }
  return {};
}

int TwMODAL::ImagemCelula(int r, int filho, int coluna) const
{
  if (filho >= 0 || coluna != 0 || r < 0 || r >= static_cast<int>(modos.size()))
    return -1;
  return IconeModo(*modos[static_cast<size_t>(r)]);
}

void TwMODAL::OrdenaColuna(int coluna)
{
  if (calculando)
    return;
  if (coluna == colunaOrdem)
    ordemDecrescente = !ordemDecrescente;
  else
    ordemDecrescente = coluna == 1;
  colunaOrdem = coluna;
  std::sort(modos.begin(), modos.end(), [this](const std::unique_ptr<AUTOVAL> &a, const std::unique_ptr<AUTOVAL> &b) {
    return ComparaAutovalores(*a, *b) < 0;
  });
  modelo_->Reinicia(coluna);
  arvore->header()->setSortIndicatorShown(true);
  arvore->header()->setSortIndicator(coluna, ordemDecrescente ? Qt::DescendingOrder : Qt::AscendingOrder);
  DesenhaMapa();
}

int TwMODAL::ComparaAutovalores(const AUTOVAL &x, const AUTOVAL &y) const
{
  const AUTOVAL &a = ordemDecrescente ? y : x;
  const AUTOVAL &b = ordemDecrescente ? x : y;
  auto primeiro = [this](const AUTOVAL &v) -> const NomesEstado * {
    if (v.fatores.empty())
      return nullptr;
    const int p = v.fatores.front().posicao;
    return p >= 0 && p < static_cast<int>(nomes_.size()) ? &nomes_[static_cast<size_t>(p)] : nullptr;
  };
  auto fator = [](const AUTOVAL &v) { return v.fatores.empty() ? 0.0 : v.fatores.front().fator; };
  auto texto = [&](const QString NomesEstado::*campo) {
    const NomesEstado *na = primeiro(a), *nb = primeiro(b);
    const QString sa = na ? na->*campo : QString(), sb = nb ? nb->*campo : QString();
    return QString::compare(sa, sb, Qt::CaseInsensitive);
  };
  switch (colunaOrdem) {
  case 0:
    return Compara(a.indice, b.indice);
  case 1:
    return Compara(Chave(a.real), Chave(b.real));
  case 2:
    return Compara(Chave(a.imag), Chave(b.imag));
  case 3:
    return Compara(Chave(a.frequencia), Chave(b.frequencia));
  case 4:
    return Compara(Chave(a.amortecimento), Chave(b.amortecimento));
  case 5:
    return Compara(Chave(fator(a)), Chave(fator(b)));
  case 6:
    return texto(&NomesEstado::estado);
  case 7:
    return texto(&NomesEstado::modelo);
  case 8:
    return texto(&NomesEstado::dispositivo);
  case 9:
    return texto(&NomesEstado::subestacao);
  case 10:
    // Records without a company have no place of their own: they gather where an empty name would.
    return texto(&NomesEstado::empresa);
  }
  return 0;
}

void TwMODAL::DesenhaMapa()
{
  Map->DestroiSeries();
  for (auto &r : rotulos_)
    r.clear();
  TSerie *series[3];
  for (int k = 0; k < 3; ++k) {
    series[k] = Map->CriaSerie(TSerie::Pontos);
    series[k]->DefineCor(CoresMapa[k]);
    series[k]->DefineLargura(2);
  }
  for (size_t i = 0; i < modos.size(); ++i) {
    const AUTOVAL &a = *modos[i];
    const int k = SerieMapa(a);
    series[k]->Adiciona(a.real, a.imag);
    rotulos_[static_cast<size_t>(k)].push_back(static_cast<int>(i));
    if (a.complexo) {
      series[k]->Adiciona(a.real, -a.imag);
      rotulos_[static_cast<size_t>(k)].push_back(static_cast<int>(i));
    }
  }
  for (TSerie *s : series)
    Map->Adiciona(s);
  if (!modos.empty()) {
    auto limites = [this](Eixo e, double minimo, double maximo, double piso, double teto) {
      double a = std::max(minimo, piso), b = std::min(maximo, teto);
      if (a > b) {
        a = minimo;
        b = maximo;
      }
      if (!(a < b)) {
        a -= 1;
        b += 1;
      }
      if (std::isfinite(a) && std::isfinite(b))
        Map->DefineLimites(e, a, b);
    };
    limites(Eixo::Inferior, minReal, maxReal, -50, 5);
    limites(Eixo::Esquerdo, minImag, maxImag, -20, 20);
  }
  Map->Repinta();
}

int TwMODAL::RotuloPonto(int serie, int i) const
{
  if (serie < 0 || serie >= 3 || i < 0 || i >= static_cast<int>(rotulos_[static_cast<size_t>(serie)].size()))
    return -1;
  return rotulos_[static_cast<size_t>(serie)][static_cast<size_t>(i)];
}

QString TwMODAL::MapMouseMove(QPointF pixel)
{
  constexpr double Tolerancia = 5;
  for (int k = 0; k < Map->NumSeries(); ++k) {
    const TSerie *s = Map->Serie(k);
    for (size_t i = 0; i < s->Conta(); ++i) {
      const double px = Map->PixelDoValor(Eixo::Inferior, s->X()[i]);
      const double py = Map->PixelDoValor(Eixo::Esquerdo, s->Y()[i]);
      if (std::fabs(px - pixel.x()) <= Tolerancia && std::fabs(py - pixel.y()) <= Tolerancia) {
        StatusLinha->clearMessage();
        return DicaModo(RotuloPonto(k, static_cast<int>(i)));
      }
    }
  }
  return {};
}

QString TwMODAL::DicaModo(int r) const
{
  if (r < 0 || r >= static_cast<int>(modos.size()))
    return {};
  const AUTOVAL &a = *modos[static_cast<size_t>(r)];
  QString t = "Modo: " + FormatFloat("0.0000", a.real);
  if (a.complexo) {
    t += QString::fromUtf8("±") + FormatFloat("0.0000", a.imag);
    t += "\n" + QString::fromUtf8("Frequência: ") + FormatFloat("0.00 Hz", a.frequencia);
    t += "\nAmortecimento: " + FormatFloat("0.0 %", 100 * a.amortecimento);
  }
  if (a.fatores.empty())
    return t;
  const ParticipacaoEstado &p = a.fatores.front();
  const NomesEstado &n = Nomes(p.posicao);
  t += "\n\nEstado: " + n.estado + " (Fator Part: " + FormatFloat("0.0 %", 100 * p.fator) + ")";
  t += "\nModelo: " + n.modelo;
  t += "\nDispositivo: " + n.dispositivo;
  t += QString::fromUtf8("\nSubestação: ") + n.subestacao;
  if (n.temEmpresa)
    t += "\nEmpresa: " + n.empresa;
  return t;
}

// ---- Exports -----------------------------------------------------------------------------------

QString TwMODAL::GravaMatlab(const QString &arquivo)
{
  if (!analise)
    return QStringLiteral("Não há linearização a exportar.");
  const QString sistema = SistemaAtual ? DoMotor(SistemaAtual->name()) : QString();
  std::ostringstream os;
  const std::string linha(79, '%');
  os << linha << '\n';
  os << "%% Sistema: " << sistema.toStdString() << '\n';
  os << "%% Linearização calculada em "
     << QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss").toStdString() << " pelo software "
     << TituloPrograma().toStdString() << '\n';
  os << linha << '\n';
  os << "\nSEE.Title = '" << Aspas(sistema) << "';\n";
  os << "\n%% --- Variáveis de Estado (Diferenciais) ---\n";
  os << "\nSEE.Stt = [ ...\n";
  for (size_t i = 0; i < estados.size(); ++i) {
    const NomesEstado &n = nomes_[i];
    os << "struct(" << "'Var', '" << Aspas(n.estado) << "', " << "'Mdl', '" << Aspas(n.modelo) << "', "
       << "'Dev', '" << Aspas(n.dispositivo) << "', " << "'Sub', '" << Aspas(n.subestacao) << "', "
       << "'Emp', '" << Aspas(n.empresa) << "');\n";
  }
  os << "];\n";
  os << "\n%% --- Matriz Jacobiana ---\n";
  jacobiano.matlab(os, "SEE.J");
  os << "\n%% --- SubMatriz Jacobiana de Estados (Diferenciais e Algébricos) ---\n";
  analise->jacobxx().matlab(os, "SEE.Jxx");
  os << "\n%% --- SubMatriz Jacobiana da Rede Elétrica ---\n";
  analise->jacobyy().matlab(os, "SEE.Jyy");
  os << "\n%% --- SubMatriz Jacobiana Estados x Rede Elétrica ---\n";
  analise->jacobxy().matlab(os, "SEE.Jxy");
  os << "\n%% --- SubMatriz Jacobiana Rede Elétrica x Estados ---\n";
  analise->jacobyx().matlab(os, "SEE.Jyx");
  os << "\n%% --- Matriz de Estados (Diferenciais) ---\n";
  matrizEstados.matlab(os, "SEE.A");
  os << "\n%% --- Vetor de Autovalores ---\n";
  valores.matlab(os, "SEE.Eig");
  os << "\n%% --- Matriz de Fatores de Participação ---\n";
  participacoes.matlab(os, "SEE.P");

  return textorel::GravaDados(arquivo, ParaArquivo8Bits(QString::fromStdString(os.str())));
}

std::vector<QByteArray> TwMODAL::LinhasTexto() const
{
  std::vector<QByteArray> linhas;
  const QByteArray regua(140, '=');
  linhas.push_back(regua);
  linhas.push_back("Modo    Real   Imag    Freq. Amort. Part. Estado Modelo                   Dispositivo          "
                   "    Subestacao      Empresa                  ");
  linhas.push_back(regua);
  for (const auto &m : modos) {
    const AUTOVAL &a = *m;
    if (a.fatores.empty())
      continue;
    const ParticipacaoEstado &p = a.fatores.front();
    const NomesEstado &n = Nomes(p.posicao);
    const QByteArray estado = Ansi(n.estado), modelo = Ansi(n.modelo), dispositivo = Ansi(n.dispositivo),
                     subestacao = Ansi(n.subestacao),
                     empresa = n.temEmpresa ? Ansi(n.empresa) : QByteArray("Sem Empresa");
    if (a.complexo)
      linhas.push_back(textorel::Formata(
          "%4d%9.2f%7.2f%6.2fHz%6.1f%c%5.1f%c %-6.6s %-24.24s %-24.24s %-15.15s %-25.25s", a.indice, a.real, a.imag,
          a.frequencia, 100 * a.amortecimento, '%', 100 * p.fator, '%', estado.constData(), modelo.constData(),
          dispositivo.constData(), subestacao.constData(), empresa.constData()));
    else
      linhas.push_back(textorel::Formata(
          "%4d%9.2f                      %5.1f%c %-6.6s %-24.24s %-24.24s %-15.15s %-25.25s", a.indice, a.real,
          100 * p.fator, '%', estado.constData(), modelo.constData(), dispositivo.constData(), subestacao.constData(),
          empresa.constData()));
  }
  return linhas;
}

QString TwMODAL::GravaTexto(const QString &arquivo) const
{
  const std::vector<QByteArray> linhas = LinhasTexto();
  return textorel::GravaLinhas(arquivo, QList<QByteArray>(linhas.begin(), linhas.end()));
}

void TwMODAL::sbtSalvarMatlabClick()
{
  if (calculando)
    return;
  QString nome;
  if (!ArquivoASalvar(QStringLiteral("Arquivos MATLAB (*.m)|*.m"), "m", nome))
    return;
  QString erro;
  {
    Espera espera(QString::fromUtf8("Salvando Arquivo MATLAB® ..."));
    try {
      erro = GravaMatlab(nome);
    } catch (const EXCEPTION &e) {
      erro = DoMotor(e.msg());
    }
  }
  if (erro.isEmpty())
    MsgAvisoId(1043);
  else
    MsgErro(erro);
}

void TwMODAL::sbtSalvarTextoClick()
{
  if (calculando)
    return;
  QString nome;
  if (!ArquivoASalvar(QStringLiteral("Arquivos Texto (*.txt)|*.txt"), "txt", nome))
    return;
  const QString erro = GravaTexto(nome);
  if (erro.isEmpty())
    MsgAvisoId(1042);
  else
    MsgErro(erro);
}

// ---- The worker --------------------------------------------------------------------------------

TMODALThread::TMODALThread(TwMODAL *janela) : janela(janela) {}

double TMODALThread::TempoCalculo() const
{
  return (static_cast<double>(fim - inicio) - TempoPausado()) * 0.001;
}

bool TMODALThread::Verifica()
{
  ++verificacoes_;
  return Checa();
}

void TMODALThread::Executa()
{
  TwMODAL &j = *janela;
  auto mensagem = [](int numero) {
    NaThreadGui([numero] {
      if (wMSG)
        wMSG->Mensagem(Texto(numero), -1, 100);
    });
  };
  mensagem(1091);
  inicio = Relogio();
  j.valores = j.analise->autovalores();
  const unsigned n = j.valores.N();
  j.minReal = j.minImag = Sem;
  j.maxReal = j.maxImag = -Sem;
  for (unsigned i = 1; i <= n; ++i) {
    const complex l = j.valores.valor(i);
    j.minReal = std::min(j.minReal, l.real());
    j.maxReal = std::max(j.maxReal, l.real());
    j.minImag = std::min(j.minImag, l.imag());
    j.maxImag = std::max(j.maxImag, l.imag());
  }
  if (!Verifica()) {
    fim = Relogio();
    return;
  }
  mensagem(1092);
  const unsigned ordem = j.matrizEstados.nlin();
  j.participacoes.redimensiona(ordem, ordem, 1);
  std::vector<double> p(ordem);
  for (unsigned s = 1; s <= n && s <= ordem;) {
    if (!Verifica())
      break;
    const complex l = j.valores.valor(s);
    rVetor v = j.analise->participacao(l.real(), l.imag());
    double soma = 0.0;
    for (unsigned i = 1; i <= ordem; ++i) {
      p[i - 1] = i <= v.N() ? v.valor(i) : 0.0;
      soma += p[i - 1];
    }
    // Only a degenerate pair of eigenvectors gives no participation at all: it stays zero.
    if (soma > 0 && std::isfinite(soma))
      for (double &x : p)
        x /= soma;
    for (unsigned i = 1; i <= ordem; ++i)
      j.participacoes.elem(i, s) = p[i - 1];
    auto a = std::make_unique<AUTOVAL>(static_cast<int>(s), l.real(), l.imag(), p, j.estados);
    s += a->complexo ? 2 : 1;
    j.modos.push_back(std::move(a));
  }
  fim = Relogio();
}
