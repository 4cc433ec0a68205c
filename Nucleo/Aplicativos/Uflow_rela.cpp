/*
 * Shows the solved network as two sortable trees, buses and circuits, and saves the same data as
 * text or as a spreadsheet. Choosing a grouping or container walks SistemaAtual, turns its buses
 * and circuits into STBarra and STLinha records, adds up the totals and sorts. Powers and voltages
 * stay in per unit and angles in degrees; the unit flags apply when a value is formatted, so a
 * change of unit needs a repaint and no new walk. The models read the record lists directly, so
 * those lists may change only inside ModeloGrade::Refaz.
 */
#include "Nucleo/Aplicativos/Uflow_rela.h"

#include "Nucleo/Aplicativos/Uflow_config.h"
#include "Nucleo/Aplicativos/Utreecontainer.h"
#include "Nucleo/Export/PlanilhaRelatorio.h"
#include "Nucleo/Export/Xlsx.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Configuracao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Plataforma/GrupoRadio.h"
#include "Nucleo/Plataforma/ModeloRegistros.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/RelatorioTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Umsg.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <tuple>
#include <type_traits>
#include <unordered_set>

// Points at the window while MostraRelatorioFluxo runs it. Being a QPointer, it turns null by
// itself when that window is destroyed.
QPointer<TwFLOW_RELA> wFLOW_RELA;

namespace {

constexpr double Raiz3 = 1.7320508075688772;
constexpr double GrausParaRadianos = 0.017453292519943295;
constexpr double RadianosParaGraus = 57.29577951308232;
// Below this magnitude a voltage has no angle.
constexpr double TensaoMinima = 0.0001;

// These arrays fix the column counts. A new column also needs a caption in headerData, a case in
// Texto and one in the Compara method, and the column numbers tested elsewhere must be shifted.
constexpr int LargurasBarras[] = {42, 80, 120, 120, 71, 86, 82, 87, 72, 76, 75, 80, 150};
constexpr int LargurasLinhas[] = {42, 120, 100, 120, 100, 100, 48, 65, 65, 65, 65, 44, 72, 82, 150};
constexpr int ColunasBarras = int(std::size(LargurasBarras));
constexpr int ColunasLinhas = int(std::size(LargurasLinhas));

// Texts compared with ASCII letters folded to upper case, every other character by its code.
int ComparaTexto(const QString &a, const QString &b)
{
  // "abc" against "ABD" is decided by C < D and gives -1. When one text is the start of the other
  // the shorter comes first, so "SE1" precedes "SE10". Accented letters are not folded: "á" and
  // "Á" differ.
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= 'a' && x <= 'z')
      x -= 'a' - 'A';
    if (y >= 'a' && y <= 'z')
      y -= 'a' - 'A';
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Exact comparison; a value that is not a number comes after every number and equals another
// one, so that the order stays a strict weak ordering.
int ComparaNumero(double a, double b)
{
  // A NaN against 3 gives 1 - 0 = 1, 3 against a NaN gives -1, and two NaNs give 0.
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb)
    return int(na) - int(nb);
  return a < b ? -1 : a > b ? 1 : 0;
}

int ComparaInteiro(int a, int b)
{
  // Compared rather than subtracted, since a difference of two ints can overflow.
  return a < b ? -1 : a > b ? 1 : 0;
}

using textorel::Formata;

QByteArray Cp(const QString &texto)
{
  // One byte per character, so the printf widths and cuts of the text report count characters. In
  // UTF-8 an accented letter would take two bytes and shift its line.
  return ParaWindows1252(texto);
}

// "*****", 42 blanks, the title, 41 blanks, "*****".
QByteArray Moldura(const char *titulo)
{
  return Cp("*****" + QString(42, ' ') + QString::fromUtf8(titulo) + QString(41, ' ') + "*****");
}

// A bus grid's voltage of a row: the root shows the positive sequence, children 0-2 the phases,
// 3-5 the sequences.
int IndiceTensao(int filho)
{
  // V and AngV are stored as +, -, 0, a, b, c. Child 0 (phase a) reads element 3, and child 3
  // (positive sequence) reads element 0, the same one as the root.
  return filho < 0 ? 0 : filho < 3 ? filho + 3 : filho - 3;
}

} // namespace

// ---- The grids' models ----------------------------------------------------------------------------
// Records and their phases or sequences (ModeloRegistros); cells are asked when painted.

namespace {

// Holds no rows of its own: derived models read the window's lists through j at each call, so an
// index is meaningful only until the next Refaz.
class ModeloGrade : public ModeloRegistros
{
public:
  ModeloGrade(TwFLOW_RELA *janela, int colunas) : ModeloRegistros(janela, colunas), j(janela) {}

  // Brackets a change of the records with a model reset, so the view drops its indices before rows
  // vanish or move. The reset also collapses the open rows and clears the selection.
  template <class F> void Refaz(F f)
  {
    beginResetModel();
    f();
    endResetModel();
  }
  void Cabecalhos() { emit headerDataChanged(Qt::Horizontal, 0, Colunas() - 1); }

protected:
  // Shades the column last clicked for sorting. The value -1 matches no column and leaves the grid
  // plain.
  QVariant Fundo(int coluna, int pintada) const
  {
    return coluna == pintada ? QVariant(QColor(246, 246, 246)) : QVariant();
  }

  TwFLOW_RELA *j;
};

} // namespace

// Bus rows. The root row shows the bus, and its children show phases a, b, c followed by the three
// sequences.
class TwFLOW_RELA::ModeloBarras : public ModeloGrade
{
public:
  explicit ModeloBarras(TwFLOW_RELA *janela) : ModeloGrade(janela, ColunasBarras) {}

  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    const STBarra &b = j->listaBarras[size_t(Registro(i))];
    const int filho = Filho(i), c = i.column();
    switch (papel) {
    case Qt::DisplayRole:
      return Texto(b, filho, c);
    case Qt::DecorationRole:
      // The pictures count from 0 and Modelo from 1, so a bus with Modelo 1 gets picture 0.
      if (filho < 0 && c == 0)
        return j->ImageList.value(b.Modelo - 1);
      break;
    case Qt::TextAlignmentRole:
      if (c >= 4 && c <= 11)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Qt::ToolTipRole:
      // Shows the whole node list, which may be wider than its column when a bus joins many nodes.
      if (filho < 0 && c == 1)
        return b.Nos;
      break;
    case Qt::ForegroundRole:
      // Strict limits on the per-unit value, whatever unit is shown.
      if (c == 4 && j->sinalizaLimites && filho < 4) {
        // Only the root, the phases and the positive sequence reach this test. Negative and zero
        // sequence voltages are normally near zero and would turn blue on a healthy bus.
        const double v = b.V[IndiceTensao(filho)];
        if (v < j->limiteInferior)
          return QColor(Qt::blue);
        if (v > j->limiteSuperior)
          return QColor(Qt::red);
      }
      break;
    case Qt::BackgroundRole:
      return Fundo(c, j->pintadaBarras);
    default:
      break;
    }
    return {};
  }

  QVariant headerData(int c, Qt::Orientation o, int papel) const override
  {
    if (o != Qt::Horizontal || c < 0 || c >= ColunasBarras)
      return {};
    if (papel == Qt::DecorationRole)
      return c == 1 ? j->ImageList.value(0) : c == 3 ? j->ImageList.value(3) : QVariant();
    if (papel != Qt::DisplayRole)
      return {};
    // The captions are rebuilt from the unit flags at each request, so after a unit change it is
    // enough to announce the headers as changed.
    const QString p = j->UnidadePotenciaAtiva(), q = j->UnidadePotenciaReativa();
    const QString textos[ColunasBarras] = {
        "", "Barra", "Nome", QStringLiteral("Subestação"),
        QStringLiteral("Tensão (") + j->UnidadeTensao() + ")", QStringLiteral("Tensão (") + j->UnidadeAngulo() + ")",
        QStringLiteral("Geração (") + p + ")", QStringLiteral("Geração (") + q + ")",
        "Carga (" + p + ")", "Carga (" + q + ")", "Outros (" + p + ")", "Outros (" + q + ")", "Empresa"};
    return textos[c];
  }

protected:
  int Registros() const override { return int(j->listaBarras.size()); }
  int Filhos(int r) const override
  {
    const int m = j->listaBarras[size_t(r)].Modelo;
    // Three phases and three sequences. RelatorioBarras uses the same condition for its phase
    // lines, so change both together.
    return m == 2 || m == 3 ? 6 : 0;
  }

private:
  QString Texto(const STBarra &b, int filho, int c) const
  {
    static const char *const linhas[6] = {"Fase a", "Fase b", "Fase c", "Seq. +", "Seq. -", "Seq. 0"};
    // Listed in the order of columns 6 to 11, which lets c - 6 choose the array.
    const double *potencias[6] = {b.PGer, b.QGer, b.PCarga, b.QCarga, b.POutros, b.QOutros};
    switch (c) {
    case 1:
      return filho < 0 ? b.Nos : QString(linhas[filho]);
    case 2:
      return filho < 0 ? b.Nome : QString();
    case 3:
      return filho < 0 ? b.Subestacao : QString();
    case 4:
      return j->FormataTensao(b.V[IndiceTensao(filho)], b.Vnom);
    case 5:
      return j->FormataAngulo(b.AngV[IndiceTensao(filho)]);
    case 12:
      return filho < 0 ? b.Empresa : QString();
    default:
      // Element 0 is the total and 1 to 3 are the phases: column 8 in the "Fase b" row (child 1)
      // reads PCarga[2]. Sequence rows have no powers and stay blank.
      if (c >= 6 && c <= 11 && filho < 3)
        return j->FormataPotencia(potencias[c - 6][filho + 1]);
      return {};
    }
  }
};

// Circuit rows. Only records with Modelo 3 have children, one for each phase; sequences are not
// shown.
class TwFLOW_RELA::ModeloLinhas : public ModeloGrade
{
public:
  explicit ModeloLinhas(TwFLOW_RELA *janela) : ModeloGrade(janela, ColunasLinhas) {}

  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    const STLinha &l = j->listaLinhas[size_t(Registro(i))];
    const int filho = Filho(i), c = i.column();
    switch (papel) {
    case Qt::DisplayRole:
      return Texto(l, filho, c);
    case Qt::DecorationRole:
      // AdicionaLinha stores the picture number itself in Tipo, 4 to 8, so it needs no conversion
      // here.
      if (filho < 0 && c == 0 && l.Tipo >= 0)
        return j->ImageList.value(l.Tipo);
      break;
    case Qt::TextAlignmentRole:
      if (c >= 6 && c <= 13)
        return int(Qt::AlignRight | Qt::AlignVCenter);
      break;
    case Qt::BackgroundRole:
      return Fundo(c, j->pintadaLinhas);
    default:
      break;
    }
    return {};
  }

  QVariant headerData(int c, Qt::Orientation o, int papel) const override
  {
    if (o != Qt::Horizontal || c < 0 || c >= ColunasLinhas)
      return {};
    // The four terminal columns take pictures 9 to 12.
    if (papel == Qt::DecorationRole)
      return c >= 1 && c <= 4 ? j->ImageList.value(8 + c) : QVariant();
    if (papel != Qt::DisplayRole)
      return {};
    const QString p = j->UnidadePotenciaAtiva(), q = j->UnidadePotenciaReativa();
    const QString textos[ColunasLinhas] = {
        "", QStringLiteral("Subestação de"), "Barra de", QStringLiteral("Subestação para"), "Barra para", "Nome",
        "Circuito", p + " de", q + " de", p + " para", q + " para", "Tap",
        j->UnidadePotenciaAparente() + QStringLiteral(" Máximo"), "Carregamento", "Empresa"};
    return textos[c];
  }

protected:
  int Registros() const override { return int(j->listaLinhas.size()); }
  int Filhos(int r) const override { return j->listaLinhas[size_t(r)].Modelo == 3 ? 3 : 0; }

private:
  QString Texto(const STLinha &l, int filho, int c) const
  {
    static const char *const fases[3] = {"Fase a", "Fase b", "Fase c"};
    const double *fluxos[4] = {l.PDe, l.QDe, l.PPara, l.QPara};
    const bool raiz = filho < 0;
    // Maps the root to element 0, the total, and the phase children to elements 1 to 3 of the flow
    // and loading arrays.
    const int k = filho + 1;
    switch (c) {
    case 1:
      return raiz ? l.SubestacaoDe : QString(fases[filho]);
    case 2:
      return raiz ? l.NomeDe : QString();
    case 3:
      return raiz ? l.SubestacaoPara : QString();
    case 4:
      return raiz ? l.NomePara : QString();
    case 5:
      return raiz ? l.Nome : QString();
    case 6:
      return raiz ? QString::number(l.Circuito) : QString();
    case 7:
    case 8:
    case 9:
    case 10:
      return j->FormataPotencia(fluxos[c - 7][k]);
    // A phase row shows its own tap. The root shows the common tap if positive, or "p/fase" when
    // only phase a's tap is positive, or else a blank.
    case 11:
      if (!raiz)
        return l.TapFase[filho] > 0 ? FormatFloat("0.000", l.TapFase[filho]) : QString();
      return l.Tap > 0 ? FormatFloat("0.000", l.Tap) : l.TapFase[0] > 0 ? QStringLiteral("p/fase") : QString();
    case 12:
      // A phase is rated at a third of the circuit: 30 MVA shows 10 in each phase row.
      return j->FormataPotenciaMaxima(raiz ? l.SMax : l.SMax / 3);
    case 13:
      // The loading is a fraction, so it is scaled here: 0.75 shows as 75%.
      return FormatFloat("0%", l.Carregamento[k] * 100);
    case 14:
      return raiz ? l.Empresa : QString();
    default:
      return {};
    }
  }
};

// ---- The window ------------------------------------------------------------------------------------

TwFLOW_RELA::TwFLOW_RELA(QWidget *dono)
    : DialogoBase(dono, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                            Qt::WindowCloseButtonHint)
{
  setObjectName("wFLOW_RELA");
  ImageList = ListaFiguras("fluxorela");
  // The order matters. The tree methods need the views and labels made by CriaControles, and the
  // first fill in sbtContainerClick needs both models.
  CriaControles();
  CriaMenu();
  CriaArvoreBarras();
  CriaArvoreLinhas();
  sbtContainerClick(1);
  PageControl->setCurrentWidget(Barra);
  // Centred on the screen until a placement was kept.
  if (Configuracao().contains(ChaveEm(Chave::SecaoFlow, Chave::Status)))
    RestauraPosicaoJanela(this, Chave::SecaoFlow);
  QSettings &c = Configuracao();
  // A stored text that does not convert to a number falls back to the default instead of becoming
  // 0.
  auto numero = [&c](const char *chave, double padrao) {
    bool ok = false;
    const double v = c.value(ChaveEm(Chave::SecaoFlow, chave), padrao).toDouble(&ok);
    return ok ? v : padrao;
  };
  sinalizaLimites = c.value(ChaveEm(Chave::SecaoFlow, Chave::Vlim), true).toBool();
  // The defaults stand for 8% below and above 1 pu, the same 8 that ConfiguraRelatorio assumes for
  // a limit field without a number.
  limiteInferior = numero(Chave::Vlow, 0.92);
  limiteSuperior = numero(Chave::Vhigh, 1.08);
  // Stamped when the window opens and printed on the spreadsheet pages, so files saved later from
  // the same window carry the same time.
  dataHora = QDateTime::currentDateTime();
}

TwFLOW_RELA::~TwFLOW_RELA()
{
  // Written on destruction, however the window was closed. The unit choices are not among the
  // saved settings.
  GravaPosicaoJanela(this, Chave::SecaoFlow);
  QSettings &c = Configuracao();
  c.setValue(ChaveEm(Chave::SecaoFlow, Chave::Vlim), sinalizaLimites);
  c.setValue(ChaveEm(Chave::SecaoFlow, Chave::Vhigh), limiteSuperior);
  c.setValue(ChaveEm(Chave::SecaoFlow, Chave::Vlow), limiteInferior);
}

void TwFLOW_RELA::CriaControles()
{
  // The form's 920 x 560 less its frame.
  setMinimumSize(904, 521);
  resize(904, 604);

  ToolBar1 = Cria<QToolBar>(this, "ToolBar1");
  ToolBar1->setFixedHeight(30);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Creates a text button on the toolbar and stores it in the member passed by reference.
  auto botao = [this](QToolButton *&b, const char *nome, const QString &texto) {
    b = Cria<QToolButton>(ToolBar1, nome);
    b->setText(texto);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
  };
  botao(sbtIlha, "sbtIlha", "Por Ilha");
  botao(sbtSubs, "sbtSubs", QStringLiteral("Por Subestação"));
  botao(sbtArea, "sbtArea", QStringLiteral("Por Área"));
  botao(sbtEmpresa, "sbtEmpresa", "Por Empresa");
  ToolBar1->addSeparator();
  botao(sbtSalvarTexto, "sbtSalvarTexto", "Salvar como Texto");
  botao(sbtSalvarPlanilha, "sbtSalvarPlanilha", "Salvar como Planilha");
  ToolBar1->addSeparator();
  botao(SpeedButton1, "SpeedButton1", "Configurar");
  botao(sbtFechar, "sbtFechar", "Fechar");
  botao(sbtAjuda, "sbtAjuda", "&Ajuda");
  int tag = 0;
  // The tags 1 to 4 follow this list and index the grupos and botoes tables in sbtContainerClick,
  // so the three orders must agree. The init-capture gives each lambda its own tag value.
  for (QToolButton *b : {sbtIlha, sbtSubs, sbtArea, sbtEmpresa}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    connect(b, &QToolButton::clicked, this, [this, t = ++tag] { sbtContainerClick(t); });
  }
  connect(sbtSalvarTexto, &QToolButton::clicked, this, [this] { sbtSaveClick(1); });
  connect(sbtSalvarPlanilha, &QToolButton::clicked, this, [this] { sbtSaveClick(2); });
  connect(SpeedButton1, &QToolButton::clicked, this, &TwFLOW_RELA::mnuRelatConfigurarClick);
  connect(sbtFechar, &QToolButton::clicked, this, &TwFLOW_RELA::sbtFecharClick);
  connect(sbtAjuda, &QToolButton::clicked, this, &TwFLOW_RELA::sbtAjudaClick);

  PageControl = Cria<QTabWidget>(this, "PageControl");
  PageControl->setContextMenuPolicy(Qt::CustomContextMenu);
  Barra = Cria<QWidget>(PageControl, "Barra");
  Linha = Cria<QWidget>(PageControl, "Linha");
  PageControl->addTab(Barra, "Dados de Barra");
  PageControl->addTab(Linha, "Dados de Linha");

  // A read-only edit in the colour of a scroll bar.
  auto saida = [](QWidget *pai, const char *nome, bool direita) {
    auto *e = Cria<QLineEdit>(pai, nome);
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    e->setPalette(p);
    if (direita)
      e->setAlignment(Qt::AlignRight);
    return e;
  };
  // The top panel of a page: the container choice at the left, its group of totals at the right.
  auto painel = [&](QWidget *pagina, const char *nome, QLabel *&rotulo, const char *nomeRotulo, QLineEdit *&edit,
                    const char *nomeEdit, QPushButton *&btn, const char *nomeBotao, QGroupBox *grupo) {
    auto *p = Cria<QFrame>(pagina, nome);
    p->setFixedHeight(88);
    rotulo = Cria<QLabel>(p, nomeRotulo, "Container:");
    edit = saida(p, nomeEdit, false);
    btn = Cria<QPushButton>(p, nomeBotao, "...");
    btn->setFixedWidth(btn->sizeHint().height() + btn->fontMetrics().horizontalAdvance("..."));
    auto *escolha = new QGridLayout;
    escolha->addWidget(rotulo, 0, 0, 1, 2);
    escolha->addWidget(edit, 1, 0);
    escolha->addWidget(btn, 1, 1);
    escolha->setRowStretch(2, 1);
    auto *linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addLayout(escolha, 1);
    // The totals group takes twice the stretch of the container choice. Adding it to this layout
    // also makes the panel its parent in place of the page.
    linha->addWidget(grupo, 2);
    return p;
  };
  // A label and its total, in one cell pair of a group's grid.
  auto total = [&](QGroupBox *g, QGridLayout *grade, int linha, int coluna, QLabel *&rotulo, const char *nomeRotulo,
                   QLineEdit *&edit, const char *nomeEdit) {
    rotulo = Cria<QLabel>(g, nomeRotulo);
    edit = saida(g, nomeEdit, true);
    // coluna counts label and edit pairs, not grid cells: pair 2 occupies cells 4 and 5.
    grade->addWidget(rotulo, linha, 2 * coluna);
    grade->addWidget(edit, linha, 2 * coluna + 1);
  };

  // Both groups must exist before the panels, because painel places them in its layout.
  GroupTotais = Cria<QGroupBox>(Barra, "GroupTotais", "Totais");
  auto *gt = new QGridLayout(GroupTotais);
  total(GroupTotais, gt, 0, 0, lblGerP, "lblGerP", EditGerMW, "EditGerMW");
  total(GroupTotais, gt, 1, 0, lblGerQ, "lblGerQ", EditGerMVAR, "EditGerMVAR");
  total(GroupTotais, gt, 0, 1, lblCarP, "lblCarP", EditCarMW, "EditCarMW");
  total(GroupTotais, gt, 1, 1, lblCarQ, "lblCarQ", EditCarMVAR, "EditCarMVAR");
  total(GroupTotais, gt, 0, 2, lblOutP, "lblOutP", EditOutrosMW, "EditOutrosMW");
  total(GroupTotais, gt, 1, 2, lblOutQ, "lblOutQ", EditOutrosMVAR, "EditOutrosMVAR");
  GroupPerdas = Cria<QGroupBox>(Linha, "GroupPerdas", "Perdas");
  auto *gp = new QGridLayout(GroupPerdas);
  total(GroupPerdas, gp, 0, 0, lblPerP, "lblPerP", EditPerdasMW, "EditPerdasMW");
  total(GroupPerdas, gp, 1, 0, lblPerQ, "lblPerQ", EditPerdasMVAR, "EditPerdasMVAR");

  QFrame *PanelBarraSup = painel(Barra, "PanelBarraSup", LabelBarraContainer, "LabelBarraContainer", EditBarra,
                                 "EditBarra", ButtonBarra, "ButtonBarra", GroupTotais);
  QFrame *PanelLinhaSup = painel(Linha, "PanelLinhaSup", LabelLinhaContainer, "LabelLinhaContainer", EditLinha,
                                 "EditLinha", ButtonLinha, "ButtonLinha", GroupPerdas);
  connect(ButtonBarra, &QPushButton::clicked, this, &TwFLOW_RELA::ButtonBarraClick);
  connect(ButtonLinha, &QPushButton::clicked, this, &TwFLOW_RELA::ButtonLinhaClick);

  StatusBarra = Cria<QStatusBar>(Barra, "StatusBarra");
  StatusLinha = Cria<QStatusBar>(Linha, "StatusLinha");
  arvoreBarras = Cria<QTreeView>(Barra, "arvoreBarras");
  arvoreLinhas = Cria<QTreeView>(Linha, "arvoreLinhas");
  // Both pages get the same column: panel, tree, status bar. Only the tree stretches, so it takes
  // up the extra height.
  for (auto [pagina, sup, arvore, status] : {std::tuple{Barra, PanelBarraSup, arvoreBarras, StatusBarra},
                                             std::tuple{Linha, PanelLinhaSup, arvoreLinhas, StatusLinha}}) {
    status->setSizeGripEnabled(false);
    auto *coluna = new QVBoxLayout(pagina);
    coluna->addWidget(sup);
    coluna->addWidget(arvore, 1);
    coluna->addWidget(status);
  }

  auto *coluna = new QVBoxLayout(this);
  coluna->setContentsMargins(0, 0, 0, 0);
  coluna->setSpacing(0);
  coluna->addWidget(ToolBar1);
  coluna->addWidget(PageControl, 1);
}

void TwFLOW_RELA::CriaMenu()
{
  ppmUnidades = Cria<QMenu>(this, "ppmUnidades");
  // Adds a checkable action to the menu and to its exclusive group. The initial marks must agree
  // with the initial values of emMVA, emPu and emGraus.
  auto radio = [this](QMenu *m, QActionGroup *g, QAction *&a, const char *nome, const QString &texto, bool marcado) {
    a = Cria<QAction>(m, nome, texto);
    a->setCheckable(true);
    a->setChecked(marcado);
    g->addAction(a);
    m->addAction(a);
  };
  auto submenu = [this](const char *nome, const QString &titulo) {
    QMenu *m = Cria<QMenu>(ppmUnidades, nome, titulo);
    ppmUnidades->addMenu(m);
    // The group is a child of its menu, which is how the calls below get the menu back through
    // g->parent().
    return new QActionGroup(m);
  };
  QActionGroup *g = submenu("mnuRelatPotencias", QStringLiteral("Potências"));
  radio(static_cast<QMenu *>(g->parent()), g, mnuRelatMva, "mnuRelatMva", "MVA", true);
  radio(static_cast<QMenu *>(g->parent()), g, mnuRelatKva, "mnuRelatKva", "kVA", false);
  // triggered comes from the user's choice and not from setChecked, so ConfiguraRelatorio can move
  // the marks without running these handlers.
  connect(g, &QActionGroup::triggered, this, &TwFLOW_RELA::mnuRelatPotenciaClick);
  g = submenu("mnuRelatTensoes", QStringLiteral("Tensões"));
  radio(static_cast<QMenu *>(g->parent()), g, mnuRelatpu, "mnuRelatpu", "pu", true);
  radio(static_cast<QMenu *>(g->parent()), g, mnuRelatkV, "mnuRelatkV", "kV", false);
  connect(g, &QActionGroup::triggered, this, &TwFLOW_RELA::mnuRelatTensaoClick);
  g = submenu("mnuRelatAngulos", QStringLiteral("Ângulos"));
  radio(static_cast<QMenu *>(g->parent()), g, mnuRelatGraus, "mnuRelatGraus", "Graus", true);
  radio(static_cast<QMenu *>(g->parent()), g, mnuRelatRadianos, "mnuRelatRadianos", "Radianos", false);
  connect(g, &QActionGroup::triggered, this, &TwFLOW_RELA::mnuRelatAnguloClick);
  ppmUnidades->addSeparator()->setObjectName("N2");
  mnuRelatConfigurar = Cria<QAction>(ppmUnidades, "mnuRelatConfigurar", QStringLiteral("Configurar Relatório..."));
  ppmUnidades->addAction(mnuRelatConfigurar);
  connect(mnuRelatConfigurar, &QAction::triggered, this, &TwFLOW_RELA::mnuRelatConfigurarClick);

  connect(PageControl, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { ppmUnidades->popup(PageControl->mapToGlobal(p)); });
}

void TwFLOW_RELA::PreparaArvore(QTreeView *arvore, const int *larguras, int colunas)
{
  arvore->setItemDelegate(new DelegadoGrade(arvore));
  arvore->setSelectionBehavior(QAbstractItemView::SelectRows);
  arvore->setAllColumnsShowFocus(true);
  // Lets the view measure one row instead of each of them, which matters on a large network. It
  // requires that rows have equal height.
  arvore->setUniformRowHeights(true);
  arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  arvore->setIconSize(QSize(16, 16));
  arvore->header()->setSectionsClickable(true);
  arvore->header()->setStretchLastSection(false);
  arvore->header()->setMinimumHeight(22);
  // resizeSection has no effect on a section that does not exist yet, so the callers set the model
  // before calling this method.
  for (int c = 0; c < colunas; ++c)
    arvore->header()->resizeSection(c, larguras[c]);
  arvore->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the position arrives in viewport coordinates, so the viewport has to do the
  // mapping; using the tree itself would shift the menu by the header's height.
  connect(arvore, &QWidget::customContextMenuRequested, this,
          [this, arvore](const QPoint &p) { ppmUnidades->popup(arvore->viewport()->mapToGlobal(p)); });
}

void TwFLOW_RELA::CriaArvoreBarras()
{
  modeloBarras = new ModeloBarras(this);
  // Buses start sorted by their first node's number. No column is shaded until a header is
  // clicked.
  colunaBarras = 1;
  ascendenteBarras = true;
  pintadaBarras = -1;
  arvoreBarras->setModel(modeloBarras);
  PreparaArvore(arvoreBarras, LargurasBarras, ColunasBarras);
  connect(arvoreBarras->header(), &QHeaderView::sectionClicked, this, &TwFLOW_RELA::arvoreBarrasHeaderClick);
  AtualizaCabecalhoBarras();
}

void TwFLOW_RELA::CriaArvoreLinhas()
{
  modeloLinhas = new ModeloLinhas(this);
  // With -1 OrdenaLinhas does nothing, so circuits keep the order of the walk until a header is
  // clicked.
  colunaLinhas = -1;
  ascendenteLinhas = true;
  pintadaLinhas = -1;
  arvoreLinhas->setModel(modeloLinhas);
  PreparaArvore(arvoreLinhas, LargurasLinhas, ColunasLinhas);
  connect(arvoreLinhas->header(), &QHeaderView::sectionClicked, this, &TwFLOW_RELA::arvoreLinhasHeaderClick);
  AtualizaCabecalhoLinhas();
}

// ---- Units and formats ----------------------------------------------------------------------------

QString TwFLOW_RELA::UnidadeTensao() const { return emPu ? "pu" : "kV"; }
QString TwFLOW_RELA::UnidadeAngulo() const { return emGraus ? "graus" : "rad"; }
QString TwFLOW_RELA::UnidadePotenciaAtiva() const { return emMVA ? "MW" : "kW"; }
QString TwFLOW_RELA::UnidadePotenciaReativa() const { return emMVA ? "Mvar" : "kvar"; }
QString TwFLOW_RELA::UnidadePotenciaAparente() const { return emMVA ? "MVA" : "kVA"; }

QString TwFLOW_RELA::FormataPotencia(double pu) const
{
  // Powers are in per unit of MVAbase: on a base of 100 MVA, 0.25 reads 25.000 in MW and 25000.000
  // in kW.
  return FormatFloat("0.000", emMVA ? pu * MVAbase : pu * MVAbase * 1000);
}

QString TwFLOW_RELA::FormataTensao(double pu, double vnom) const
{
  // Dividing by the root of 3 turns a line voltage into a phase voltage: 1 pu at 138 kV reads
  // 79.674 kV.
  return emPu ? FormatFloat("0.0000", pu) : FormatFloat("0.000", pu * vnom / Raiz3);
}

QString TwFLOW_RELA::FormataAngulo(double graus) const
{
  // The stored angle is in degrees: 30 reads 30.00, or 0.5236 in radians.
  return emGraus ? FormatFloat("0.00", graus) : FormatFloat("0.0000", graus * GrausParaRadianos);
}

QString TwFLOW_RELA::FormataPotenciaMaxima(double mva) const
{
  // Ratings are already in MVA, so unlike the flows they are not multiplied by MVAbase.
  return FormatFloat("0", emMVA ? mva : mva * 1000);
}

// ---- Groupings and containers ---------------------------------------------------------------------

void TwFLOW_RELA::sbtContainerClick(int tag)
{
  // Keys, captions and titles by tag. The keys are the strings PercorreContainers tests, so they
  // must match there letter by letter.
  static const struct
  {
    const char *tipo, *rotulo, *titulo;
  } grupos[] = {{"ILHA", "Ilha:", "Relatório por Ilha"},
                {"SUBEST", "Subestação:", "Relatório por Subestação"},
                {"AREA", "Área:", "Relatório por Área"},
                {"EMPRESA", "Empresa:", "Relatório por Empresa"}};
  if (tag < 1 || tag > 4)
    return;
  const auto &g = grupos[tag - 1];
  QToolButton *botoes[4] = {sbtIlha, sbtSubs, sbtArea, sbtEmpresa};
  // Needed for the constructor's call, where no click has checked the button. setChecked does not
  // emit clicked, so this does not call itself again.
  botoes[tag - 1]->setChecked(true);
  tipoContainer = g.tipo;
  LabelBarraContainer->setText(QString::fromUtf8(g.rotulo));
  LabelLinhaContainer->setText(QString::fromUtf8(g.rotulo));
  setWindowTitle(QString::fromUtf8(g.titulo));
  // Set before the lists are rebuilt, which read their container from these edits. "Todas" is the
  // exact word PercorreContainers looks for, so a new grouping discards the earlier choice on both
  // pages.
  EditBarra->setText("Todas");
  EditLinha->setText("Todas");
  // Both pages from one walk's names.
  mantemNomes_ = true;
  AtualizaBarras();
  AtualizaLinhas();
  // With the flag down again, the next single-page rebuild clears the names itself. They are
  // cached by address, so keeping them longer could pair an old name with a different object.
  mantemNomes_ = false;
  EsqueceNomes();
}

void TwFLOW_RELA::EscolheContainer(QLineEdit *edit, bool barras)
{
  TwTREECONTAINER picker(nullptr, tipoContainer);
  if (picker.exec() != Resultado::Ok)
    return;
  // The pages keep separate choices, so only the page whose button was pressed is rebuilt. The
  // text set here is what PercorreContainers decodes afterwards.
  edit->setText(picker.Selecionado());
  if (barras)
    AtualizaBarras();
  else
    AtualizaLinhas();
}

void TwFLOW_RELA::ButtonBarraClick() { EscolheContainer(EditBarra, true); }
void TwFLOW_RELA::ButtonLinhaClick() { EscolheContainer(EditLinha, false); }

void TwFLOW_RELA::sbtFecharClick() { done(Resultado::Cancela); }
void TwFLOW_RELA::sbtAjudaClick() { Ajuda(77); }

void TwFLOW_RELA::MostraTotaisBarras()
{
  // The totals are kept in per unit, so this is called again after a change of power unit as well
  // as after a new walk.
  EditGerMW->setText(FormataPotencia(totalPGer));
  EditGerMVAR->setText(FormataPotencia(totalQGer));
  EditCarMW->setText(FormataPotencia(totalPCarga));
  EditCarMVAR->setText(FormataPotencia(totalQCarga));
  EditOutrosMW->setText(FormataPotencia(totalPOutros));
  EditOutrosMVAR->setText(FormataPotencia(totalQOutros));
}

void TwFLOW_RELA::MostraTotaisLinhas()
{
  EditPerdasMW->setText(FormataPotencia(totalPPerdas));
  EditPerdasMVAR->setText(FormataPotencia(totalQPerdas));
}

void TwFLOW_RELA::AtualizaBarras()
{
  // Clearing, filling and sorting share one reset, so the view does not ask for a row while the
  // list is incomplete.
  modeloBarras->Refaz([this] {
    // AdicionaBarra only adds to these totals, so they must start from zero at each walk or the
    // previous container would be counted again.
    totalPGer = totalQGer = totalPCarga = totalQCarga = totalPOutros = totalQOutros = 0;
    listaBarras.clear();
    MontaBarras(EditBarra->text());
    if (!mantemNomes_)
      EsqueceNomes();
    // The last chosen column and direction still apply to the new rows, although the shading is
    // removed.
    OrdenaBarras();
    pintadaBarras = -1;
  });
  MostraTotaisBarras();
  StatusBarra->showMessage(QString::asprintf("%d Registros", int(listaBarras.size())));
}

void TwFLOW_RELA::AtualizaLinhas()
{
  modeloLinhas->Refaz([this] {
    // The losses are summed by AdicionaLinha while the list fills, so they are zeroed together
    // with it.
    totalPPerdas = totalQPerdas = 0;
    listaLinhas.clear();
    MontaLinhas(EditLinha->text());
    if (!mantemNomes_)
      EsqueceNomes();
    OrdenaLinhas();
    pintadaLinhas = -1;
  });
  MostraTotaisLinhas();
  StatusLinha->showMessage(QString::asprintf("%i", int(listaLinhas.size())) + " Registros");
}

// The k-th island of "Ilha # k", 1-based; null for any other text.
static ILHA *IlhaDoTexto(SEE *see, const QString &texto)
{
  bool ok = false;
  // "Ilha # " is 7 characters long, so "Ilha # 12" leaves "12" and gives island 12. A shorter text
  // leaves nothing, the conversion fails and the result is null.
  const int k = texto.mid(7).trimmed().toInt(&ok);
  return ok && k >= 1 && k <= see->maxilha() ? see->ilha(k) : nullptr;
}

// The containers the text names under the grouping, each given to `monta` (an island, a
// substation, an area or a company): "Todas" is every island, every company or the root area (a
// walk of the whole area tree, also for substations); a name that matches nothing gives none.
template <class F>
static void PercorreContainers(SEE *see, const QString &tipo, const QString &t, F monta)
{
  if (!see)
    return;
  const bool todas = t == "Todas";
  // Names are searched in the engine's own text encoding, while the literal comparisons use the Qt
  // string.
  const std::string nome = ParaMotor(t);
  if (tipo == "ILHA") {
    if (todas) {
      for (int i = 1; i <= see->maxilha(); ++i)
        monta(see->ilha(i));
    } else if (ILHA *ilha = IlhaDoTexto(see, t)) {
      monta(ilha);
    }
  } else if (tipo == "SUBEST") {
    if (todas)
      monta(see->area());
    else if (SUBEST *s = see->area()->buscasubest(nome.c_str()))
      monta(s);
  } else if (tipo == "AREA") {
    if (todas || nome == see->area()->name())
      monta(see->area());
    else if (AREA *a = see->area()->buscaarea(nome.c_str()))
      monta(a);
  } else if (tipo == "EMPRESA") {
    if (todas) {
      for (int i = 1; i <= see->maxempresa(); ++i)
        monta(see->empresa(i));
    } else if (EMPRESA *e = see->buscaempresa(nome.c_str())) {
      monta(e);
    }
  }
}

// Every bus of an island, of a substation, or of the substations of an area and of all its
// sub-areas (sub-areas first).
template <class F>
static void ParaCadaBarra(ILHA *ilha, F f)
{
  for (int i = 1; i <= ilha->maxbarra(); ++i)
    f(ilha->barra(i));
}

template <class F>
static void ParaCadaBarra(SUBEST *subest, F f)
{
  for (int i = 1; i <= subest->maxbarra(); ++i)
    f(subest->barra(i));
}

template <class F>
static void ParaCadaBarra(AREA *area, F f)
{
  // Recursion over the tree: an area's own substations come after the buses of its whole subtree.
  // This is the row order seen until a sort changes it.
  for (int i = 1; i <= area->maxarea(); ++i)
    ParaCadaBarra(area->area(i), f);
  for (int i = 1; i <= area->maxsubest(); ++i)
    ParaCadaBarra(area->subest(i), f);
}

void TwFLOW_RELA::MontaBarras(const QString &t)
{
  // The generic lambda receives a different pointer type for each grouping, and the template it
  // calls is instantiated for each of them.
  PercorreContainers(SistemaAtual, tipoContainer, t, [this](auto *c) { MontaBarrasContainer(c); });
}

template <class C>
void TwFLOW_RELA::MontaBarrasContainer(C *container)
{
  // The choice must be made at compile time: ParaCadaBarra has no overload for EMPRESA, so an
  // ordinary if would not compile.
  if constexpr (std::is_same_v<C, EMPRESA>) {
    // The buses of the company's busbar sections; a bus of several of them once.
    std::unordered_set<const BARRA *> vistas;
    for (int i = 1; i <= container->maxdevice(); ++i) {
      DEVICE *d = container->device(i);
      // This test is what makes the static_cast below valid, since a company's device list holds
      // other kinds of device too.
      if (std::string_view(d->group()) != "BARMTO")
        continue;
      BARRA *b = static_cast<BARMTO *>(d)->barra();
      // insert reports false in second for a bus already seen, so its powers are not added to the
      // totals twice.
      if (b && vistas.insert(b).second)
        AdicionaBarra(b);
    }
  } else {
    ParaCadaBarra(container, [this](BARRA *b) { AdicionaBarra(b); });
  }
}

const QString &TwFLOW_RELA::NomeContainer(const CONTAINER *c)
{
  // A null container yields this shared empty text, so callers can pass an owner or parent without
  // testing it.
  static const QString nenhum;
  if (!c)
    return nenhum;
  // Neighbouring buses usually share a substation, so the last answer is tried before the map.
  // ultimoNome_ points into nomes_, which relies on entries staying in place while others are
  // added.
  if (c == ultimoContainer_)
    return *ultimoNome_;
  auto [i, novo] = nomes_.try_emplace(c);
  if (novo)
    i->second = DoMotor(c->name());
  ultimoContainer_ = c;
  ultimoNome_ = &i->second;
  return i->second;
}

const QString &TwFLOW_RELA::NomeBarra(const BARRA *b)
{
  // A bus can be the end of several circuits as well as a row of its own; its name is converted
  // once and reused until EsqueceNomes.
  auto [i, novo] = nomesBarras_.try_emplace(b);
  if (novo)
    i->second = DoMotor(b->name(0));
  return i->second;
}

void TwFLOW_RELA::EsqueceNomes()
{
  nomes_.clear();
  nomesBarras_.clear();
  // The shortcut must go together with the map, because ultimoNome_ would otherwise point to a
  // destroyed entry.
  ultimoContainer_ = nullptr;
  ultimoNome_ = nullptr;
}

void TwFLOW_RELA::AdicionaBarra(BARRA *b)
{
  CONTAINER *c = b ? b->container() : nullptr;
  // Only a bus with at least one node and inside a substation becomes a row. This also guarantees
  // that no(1) and c are usable below. A rejected bus adds nothing to the totals.
  if (!b || b->maxno() == 0 || !dynamic_cast<SUBEST *>(c))
    return;
  STBarra r;
  r.Modelo = b->model3ph();
  // The first node's number is the sort key of column 1; Nos is the text shown, such as "101,102"
  // for two nodes.
  r.Numero = b->no(1)->id();
  for (int i = 1; i <= b->maxno(); ++i) {
    if (i > 1)
      r.Nos += ',';
    r.Nos += QString::number(static_cast<unsigned>(b->no(i)->id()));
  }
  r.Nome = NomeBarra(b);
  r.Subestacao = NomeContainer(c);
  r.Area = NomeContainer(c->parent());
  BARMTO *secao = b->barmto(1);
  // The first busbar section decides the company. A bus without sections takes the owner of its
  // substation.
  r.Empresa = NomeContainer(secao ? secao->owner() : c->owner());

  if (const STATEbar *st = b->state()) {
    // This order, +, -, 0, a, b, c, is assumed by IndiceTensao, by the spreadsheet headings and by
    // the V[2 + k] of the text report.
    const complex v[6] = {st->tensaopos(1000), st->tensaoneg(1000), st->tensaozer(1000),
                          st->tensaoA(1000),   st->tensaoB(1000),   st->tensaoC(1000)};
    for (int k = 0; k < 6; ++k) {
      r.V[k] = std::abs(v[k]);
      // The angle of an almost zero phasor would be numerical noise, so a magnitude of 0.00001
      // gets angle 0.
      r.AngV[k] = r.V[k] > TensaoMinima ? std::atan2(v[k].imag(), v[k].real()) * RadianosParaGraus : 0.0;
    }
  }

  for (int i = 1; i <= b->maxshunt(); ++i) {
    SHUNT *d = b->shunt(i);
    const STATEsht *e = d->state();
    if (!e)
      continue;
    // Element 0 is the total and 1 to 3 the phases. Dividing by 3 puts a phase on the same MVAbase
    // as the total: a phase value of 0.9 is stored as 0.3, and one formatting routine serves both.
    const complex s[4] = {e->potenciatotal(1000), complex(e->potenciaA(1000)) / 3.0,
                          complex(e->potenciaB(1000)) / 3.0, complex(e->potenciaC(1000)) / 3.0};
    const std::string_view tipo = d->type();
    // A generator's state gives the power it draws: generation counts with the sign changed.
    double sinal = 1.0;
    // A shunt counts as "Outros" unless its type says otherwise. The pointers choose the record's
    // arrays and the matching totals once, so the sums below are written a single time.
    double *p = r.POutros, *q = r.QOutros, *tp = &totalPOutros, *tq = &totalQOutros;
    if (tipo == "GERADOR") {
      sinal = -1.0;
      p = r.PGer, q = r.QGer, tp = &totalPGer, tq = &totalQGer;
    } else if (tipo == "CARGA") {
      p = r.PCarga, q = r.QCarga, tp = &totalPCarga, tq = &totalQCarga;
    }
    // Adds instead of assigning, because a bus may have several shunts of the same kind. The grand
    // totals take element 0 only; adding the phases too would count the power twice.
    for (int k = 0; k < 4; ++k) {
      p[k] += sinal * s[k].real();
      q[k] += sinal * s[k].imag();
    }
    *tp += sinal * s[0].real();
    *tq += sinal * s[0].imag();
  }
  r.Vnom = b->vnom();
  listaBarras.push_back(std::move(r));
}

void TwFLOW_RELA::MontaLinhas(const QString &t)
{
  PercorreContainers(SistemaAtual, tipoContainer, t, [this](auto *c) { MontaLinhasContainer(c); });
}

// A circuit is listed from its terminal-1 bus only, so once; a company's from that bus too.
template <class C>
void TwFLOW_RELA::MontaLinhasContainer(C *container)
{
  if constexpr (std::is_same_v<C, EMPRESA>) {
    // Devices that are not series elements fail the cast and are skipped.
    for (int i = 1; i <= container->maxdevice(); ++i)
      if (auto *s = dynamic_cast<SERIE *>(container->device(i)))
        AdicionaLinha(s, s->barra01());
  } else {
    ParaCadaBarra(container, [this](BARRA *b) {
      if (!dynamic_cast<SUBEST *>(b->container()))
        return;
      // A circuit whose ends lie in two containers appears only in the one that holds its terminal
      // 1. Testing barra01 also avoids a second row when both ends are in the same walk.
      for (int i = 1; i <= b->maxserie(); ++i)
        if (SERIE *s = b->serie(i); s->barra01() == b)
          AdicionaLinha(s, b);
    });
  }
}

void TwFLOW_RELA::AdicionaLinha(SERIE *d, BARRA *b)
{
  static const std::string_view tipos[] = {"LT", "TRANSF", "OLTC", "RAMAL", "DISP_SER"};
  const std::string_view tipo = d->type();
  // Series devices of other types get no row and add nothing to the losses.
  if (std::find(std::begin(tipos), std::end(tipos), tipo) == std::end(tipos))
    return;
  BARRA *b1 = d->barra01(), *b2 = d->barra02();
  if (!b1 || !b2 || !b)
    return;
  // The "De" end is the bus passed in, and 3 - tde gives the opposite terminal: 1 becomes 2 and 2
  // becomes 1.
  const int tde = b == b1 ? 1 : 2, tpara = 3 - tde;
  BARRA *de = tde == 1 ? b1 : b2, *para = tde == 1 ? b2 : b1;

  STLinha r;
  r.Modelo = d->model3ph();
  r.Nome = DoMotor(d->name());
  r.Circuito = d->RAMO::cir();
  r.Empresa = d->owner() ? NomeContainer(d->owner()) : QStringLiteral(" ");
  r.NumeroDe = de->num(0);
  r.NomeDe = NomeBarra(de);
  r.SubestacaoDe = NomeContainer(de->container());
  r.AreaDe = de->container() ? NomeContainer(de->container()->parent()) : QString();
  r.NumeroPara = para->num(0);
  r.NomePara = NomeBarra(para);
  r.SubestacaoPara = NomeContainer(para->container());
  r.AreaPara = para->container() ? NomeContainer(para->container()->parent()) : QString();

  // Starts at zero, so a circuit without a state shows zero flows and, if it has a rating, zero
  // loading.
  complex sde[4] = {}, spara[4] = {};
  if (const STATEser *e = d->state()) {
    // The same layout as the bus powers: total first, then the phases brought to the three-phase
    // base.
    auto potencias = [e](int t, complex *s) {
      s[0] = e->potenciatotal(t, 1000);
      s[1] = complex(e->potenciaA(t, 1000)) / 3.0;
      s[2] = complex(e->potenciaB(t, 1000)) / 3.0;
      s[3] = complex(e->potenciaC(t, 1000)) / 3.0;
    };
    potencias(tde, sde);
    potencias(tpara, spara);
    const complex perdas = e->perdas(1000);
    // Losses are kept only as totals of the listed circuits; the record has no loss column.
    totalPPerdas += perdas.real();
    totalQPerdas += perdas.imag();
  }
  for (int k = 0; k < 4; ++k) {
    r.PDe[k] = sde[k].real();
    r.QDe[k] = sde[k].imag();
    // The sign is changed at the "Para" end so that a flow through the circuit reads with the same
    // sign in both columns: 0.50 at one terminal and -0.48 at the other appear as 0.50 and 0.48.
    r.PPara[k] = -spara[k].real();
    r.QPara[k] = -spara[k].imag();
  }

  if (MODEL *m = d->model()) {
    // Lines and the other types keep the record's initial tap, so their tap cells depend on that
    // value not being positive.
    if (tipo == "TRANSF" || tipo == "OLTC")
      r.Tap = m->valor("tap");
    if (tipo == "OLTC") {
      r.TapFase[0] = m->valor("tapa");
      r.TapFase[1] = m->valor("tapb");
      r.TapFase[2] = m->valor("tapc");
    }
  }
  r.SMax = d->smax();
  // The mean of both ends' apparent powers against the rating; a phase against a third of it.
  if (r.SMax > 0) {
    // With 0.50 and 0.48 pu on a base of 100 MVA and a rating of 60 MVA, the mean is 49 MVA and
    // the loading 0.8167, shown as 82%. The test above also prevents a division by a zero rating.
    r.Carregamento[0] = (std::abs(sde[0]) + std::abs(spara[0])) * 0.5 * MVAbase / r.SMax;
    for (int k = 1; k < 4; ++k)
      r.Carregamento[k] = (std::abs(sde[k]) + std::abs(spara[k])) * 0.5 * MVAbase * 3 / r.SMax;
  }

  // The tests are not exclusive: if a class derives from one tested earlier, the later number
  // wins, so their order matters. The numbers select the grid picture and, less 4, the type name
  // in PlanilhaCircuitos.
  if (dynamic_cast<LT *>(d))
    r.Tipo = 4;
  if (dynamic_cast<TRANSF *>(d))
    r.Tipo = 5;
  if (dynamic_cast<OLTC *>(d))
    r.Tipo = 6;
  if (dynamic_cast<RAMAL *>(d))
    r.Tipo = 7;
  if (dynamic_cast<DISP_SER *>(d))
    r.Tipo = 8;
  listaLinhas.push_back(std::move(r));
}

// ---- Grids: captions, sorting, units ---------------------------------------------------------------

void TwFLOW_RELA::AtualizaCabecalhoBarras()
{
  // Besides the bus page's labels this sets those of the losses on the line page, so a change of
  // power unit needs this call for both pages.
  const QString p = UnidadePotenciaAtiva(), q = UnidadePotenciaReativa();
  lblGerP->setText(QStringLiteral("Geração (") + p + "):");
  lblGerQ->setText(QStringLiteral("Geração (") + q + "):");
  lblCarP->setText("Carga (" + p + "):");
  lblCarQ->setText("Carga (" + q + "):");
  lblOutP->setText("Outros (" + p + "):");
  lblOutQ->setText("Outros (" + q + "):");
  lblPerP->setText("Perdas (" + p + "):");
  lblPerQ->setText("Perdas (" + q + "):");
  modeloBarras->Cabecalhos();
  // Cell texts are formatted when painted, so a repaint shows the new unit and keeps the open rows
  // and the scroll position, which a reset would lose.
  arvoreBarras->viewport()->update();
}

void TwFLOW_RELA::AtualizaCabecalhoLinhas()
{
  modeloLinhas->Cabecalhos();
  arvoreLinhas->viewport()->update();
}

int TwFLOW_RELA::ComparaBarras(const STBarra &a, const STBarra &b) const
{
  // Compares root values: the positive sequence for voltages and element 0 for powers. Column 1
  // uses the number and not the shown text, so 9 precedes 10. An unknown column gives 0 and leaves
  // the order alone.
  int r = 0;
  switch (colunaBarras) {
  case 0: r = ComparaInteiro(a.Modelo, b.Modelo); break;
  case 1: r = ComparaInteiro(a.Numero, b.Numero); break;
  case 2: r = ComparaTexto(a.Nome, b.Nome); break;
  case 3: r = ComparaTexto(a.Subestacao, b.Subestacao); break;
  case 4: r = ComparaNumero(a.V[0], b.V[0]); break;
  case 5: r = ComparaNumero(a.AngV[0], b.AngV[0]); break;
  case 6: r = ComparaNumero(a.PGer[0], b.PGer[0]); break;
  case 7: r = ComparaNumero(a.QGer[0], b.QGer[0]); break;
  case 8: r = ComparaNumero(a.PCarga[0], b.PCarga[0]); break;
  case 9: r = ComparaNumero(a.QCarga[0], b.QCarga[0]); break;
  case 10: r = ComparaNumero(a.POutros[0], b.POutros[0]); break;
  case 11: r = ComparaNumero(a.QOutros[0], b.QOutros[0]); break;
  case 12: r = ComparaTexto(a.Empresa, b.Empresa); break;
  default: break;
  }
  // Changing the sign reverses the order while equal keys still compare as 0, so they keep their
  // relative order in both directions.
  return ascendenteBarras ? r : -r;
}

int TwFLOW_RELA::ComparaLinhas(const STLinha &a, const STLinha &b) const
{
  int r = 0;
  switch (colunaLinhas) {
  // Sorts by type first and by model within a type: type 5 with model 3 becomes 503. This holds
  // while Modelo stays below 100.
  case 0: r = ComparaInteiro(a.Tipo * 100 + a.Modelo, b.Tipo * 100 + b.Modelo); break;
  case 1: r = ComparaTexto(a.SubestacaoDe, b.SubestacaoDe); break;
  case 2: r = ComparaTexto(a.NomeDe, b.NomeDe); break;
  case 3: r = ComparaTexto(a.SubestacaoPara, b.SubestacaoPara); break;
  case 4: r = ComparaTexto(a.NomePara, b.NomePara); break;
  case 5: r = ComparaTexto(a.Nome, b.Nome); break;
  case 6: r = ComparaInteiro(a.Circuito, b.Circuito); break;
  case 7: r = ComparaNumero(a.PDe[0], b.PDe[0]); break;
  case 8: r = ComparaNumero(a.QDe[0], b.QDe[0]); break;
  case 9: r = ComparaNumero(a.PPara[0], b.PPara[0]); break;
  case 10: r = ComparaNumero(a.QPara[0], b.QPara[0]); break;
  case 11: r = ComparaNumero(a.Tap, b.Tap); break;
  case 12: r = ComparaNumero(a.SMax, b.SMax); break;
  case 13: r = ComparaNumero(a.Carregamento[0], b.Carregamento[0]); break;
  case 14: r = ComparaTexto(a.Empresa, b.Empresa); break;
  default: break;
  }
  return ascendenteLinhas ? r : -r;
}

void TwFLOW_RELA::arvoreBarrasHeaderClick(int c)
{
  // A second click on the same column reverses it. A new column starts ascending, except the
  // voltage column 4, which starts with the highest value.
  ascendenteBarras = c == colunaBarras ? !ascendenteBarras : c != 4;
  colunaBarras = c;
  // Sorting moves records to other positions, and the model's rows are those positions, so it has
  // to happen inside a reset.
  modeloBarras->Refaz([this, c] {
    pintadaBarras = c;
    OrdenaBarras();
  });
}

void TwFLOW_RELA::arvoreLinhasHeaderClick(int c)
{
  // The same rule as for buses, with column 9, the active flow at the "Para" end, as the one that
  // starts descending.
  ascendenteLinhas = c == colunaLinhas ? !ascendenteLinhas : c != 9;
  colunaLinhas = c;
  modeloLinhas->Refaz([this, c] {
    pintadaLinhas = c;
    OrdenaLinhas();
  });
}

namespace {

// Stable sort of large records: their indices are sorted, then each record is moved once.
template <class T, class Menor>
void OrdenaRegistros(std::vector<T> &v, Menor menor)
{
  // Keys 30, 10, 20 give the order 1, 2, 0, and the records are then moved in that order. The
  // records hold several strings and arrays, so moving ints during the sort is much cheaper.
  std::vector<int> ordem(v.size());
  for (size_t i = 0; i < ordem.size(); ++i)
    ordem[i] = int(i);
  // The records must stay in place while the comparison reads them, so the moves start only after
  // the sort has ended.
  std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) { return menor(v[size_t(a)], v[size_t(b)]); });
  std::vector<T> r;
  r.reserve(v.size());
  for (int i : ordem)
    r.push_back(std::move(v[size_t(i)]));
  v = std::move(r);
}

} // namespace

// Stable, so that rows of equal keys keep the order of the walk; a column that compares nothing
// leaves that order as it is.
void TwFLOW_RELA::OrdenaBarras()
{
  if (colunaBarras >= 0 && colunaBarras < ColunasBarras)
    OrdenaRegistros(listaBarras, [this](const STBarra &a, const STBarra &b) { return ComparaBarras(a, b) < 0; });
}

void TwFLOW_RELA::OrdenaLinhas()
{
  if (colunaLinhas >= 0 && colunaLinhas < ColunasLinhas)
    OrdenaRegistros(listaLinhas, [this](const STLinha &a, const STLinha &b) { return ComparaLinhas(a, b) < 0; });
}

void TwFLOW_RELA::mnuRelatPotenciaClick()
{
  // The exclusive group has already switched its marks when triggered arrives, so this reads the
  // new choice.
  emMVA = mnuRelatMva->isChecked();
  AtualizaCabecalhoBarras();
  AtualizaCabecalhoLinhas();
  // The totals sit in plain edits, which a repaint of the trees does not change, so their texts
  // are written again.
  MostraTotaisBarras();
  MostraTotaisLinhas();
}

void TwFLOW_RELA::mnuRelatTensaoClick()
{
  emPu = mnuRelatpu->isChecked();
  AtualizaCabecalhoBarras();
  AtualizaCabecalhoLinhas();
}

void TwFLOW_RELA::mnuRelatAnguloClick()
{
  emGraus = mnuRelatGraus->isChecked();
  // Angles appear only in the bus grid, so the line page needs no refresh.
  AtualizaCabecalhoBarras();
}

void TwFLOW_RELA::mnuRelatConfigurarClick()
{
  ConfiguraRelatorio();
}

void TwFLOW_RELA::ConfiguraRelatorio()
{
  TwFLOW_CONFIG dlg(this);
  dlg.rdgRelatPotencia->SetItemIndex(emMVA ? 0 : 1);
  dlg.rdgRelatTensao->SetItemIndex(emPu ? 0 : 1);
  dlg.rdgRelatAngulo->SetItemIndex(emGraus ? 0 : 1);
  dlg.chkTensoesLimites->setChecked(sinalizaLimites);
  // A limit of 1.08 is shown as 8.0 and a lower limit of 0.92 also as 8.0. The format rounds away
  // the binary residue of the subtraction.
  dlg.edtTensaoLimSup->setText(FormatFloat("0.0##", (limiteSuperior - 1) * 100));
  dlg.edtTensaoLimInf->setText(FormatFloat("0.0##", (1 - limiteInferior) * 100));
  if (dlg.exec() != Resultado::Ok)
    return;
  // Nothing is copied before this point, so leaving the dialog without Ok changes neither units
  // nor limits.
  emMVA = dlg.rdgRelatPotencia->ItemIndex() == 0;
  emPu = dlg.rdgRelatTensao->ItemIndex() == 0;
  emGraus = dlg.rdgRelatAngulo->ItemIndex() == 0;
  sinalizaLimites = dlg.chkTensoesLimites->isChecked();
  // An empty field, which the dialog accepts, or any text that is not a number counts as 8%.
  auto percentual = [](const QLineEdit *e) { return EhNumero(e->text()) ? TextoParaReal(e->text()) : 8.0; };
  // The inverse of the values shown above: 8 gives (8 + 100) * 0.01 = 1.08, and in the next line
  // (100 - 8) * 0.01 = 0.92.
  limiteSuperior = (percentual(dlg.edtTensaoLimSup) + 100) * 0.01;
  limiteInferior = (100 - percentual(dlg.edtTensaoLimInf)) * 0.01;
  // The unit menu follows the units chosen here.
  (emMVA ? mnuRelatMva : mnuRelatKva)->setChecked(true);
  (emPu ? mnuRelatpu : mnuRelatkV)->setChecked(true);
  (emGraus ? mnuRelatGraus : mnuRelatRadianos)->setChecked(true);
  AtualizaCabecalhoBarras();
  // Walks the network again instead of just repainting, which also rewrites the totals in the
  // chosen unit.
  AtualizaBarras();
  AtualizaCabecalhoLinhas();
  AtualizaLinhas();
}

// ---- Saving -----------------------------------------------------------------------------------------

void TwFLOW_RELA::sbtSaveClick(int tag)
{
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = QStringLiteral("Salvar Relatório");
  p.filtro = Texto(tag == 1 ? 1903 : 1902);
  p.extensao = tag == 1 ? "txt" : "xlsx";
  p.confirmaSobrescrita = true;
  // Cancelling the file dialog ends here, before a message is shown or a file is touched.
  if (!DialogoArquivo(p))
    return;
  // The message window may not exist, so each use tests the pointer.
  if (wMSG)
    wMSG->Mensagem(Texto(1081), -1, 100);
  if (tag == 1) {
    // An empty text means success; anything else is the error to show.
    const QString erro = GravaTexto(p.nome);
    if (wMSG)
      wMSG->close();
    if (erro.isEmpty())
      MsgAvisoId(1042);
    else
      MsgErro(erro);
    return;
  }
  const lxw_error r = GravaPlanilha(p.nome);
  if (r != LXW_NO_ERROR)
    MsgErroId(1048);
  if (wMSG)
    wMSG->close();
  if (r == LXW_NO_ERROR)
    MsgAvisoId(1041);
}

QString TwFLOW_RELA::GravaTexto(const QString &arquivo) const
{
  // The report is collected in memory first and written in one call. It follows the current lists,
  // so the file has the rows, order and units seen in the window.
  QList<QByteArray> linhas;
  RelatorioBarras(linhas);
  linhas << QByteArray();
  RelatorioCircuitos(linhas);
  linhas << QByteArray();
  RelatorioTotais(linhas);
  return textorel::GravaLinhas(arquivo, linhas);
}

lxw_error TwFLOW_RELA::GravaPlanilha(const QString &arquivo) const
{
  // The C library takes the path as bytes, so it is converted to the encoding the system uses for
  // file names.
  xlsx::Workbook planilha(QFile::encodeName(arquivo).constData(), 0, 0, nullptr);
  if (!planilha.handle)
    return planilha.Fecha();
  // Sheets are added in this order, which is also the order of the tabs.
  PlanilhaBarras(planilha);
  PlanilhaCircuitos(planilha);
  PlanilhaTotais(planilha);
  planrel::Propriedades(planilha.handle, QStringLiteral("Relatório de Estado da Rede Elétrica"));
  // libxlsxwriter writes the file when the workbook is closed, so a path that cannot be written
  // shows up in the code returned here.
  return planilha.Fecha();
}

// ---- Text report ----------------------------------------------------------------------------------
// Texts are cut to their columns; numbers never are: a wide one pushes the rest of its line.

void TwFLOW_RELA::RelatorioBarras(QList<QByteArray> &linhas) const
{
  // The rule is 132 characters, the width of a bus line: 49 for the texts and the mark, 14 for the
  // voltage, 52 for the powers and 17 for the company. Changing a width in the formats means
  // changing the rule and the captions too.
  const QByteArray p = Cp(UnidadePotenciaAtiva()), q = Cp(UnidadePotenciaReativa());
  linhas << QByteArray(132, '=') << Moldura("RELATÓRIO DE BARRAS DO SISTEMA ELÉTRICO")
         << Cp(QStringLiteral("ID                                                  Tensão          Geração            "
                              "Carga           Outros                       "))
         << Formata(Cp(QStringLiteral("Barra        Nome            Subestação      Cmp "
                                    "[%4s][%6s][%7s][%7s][%7s][%7s][%6s][%6s] Empresa         "))
                      .constData(),
                  Cp(UnidadeTensao()).constData(), Cp(UnidadeAngulo()).constData(), p.constData(), q.constData(),
                  p.constData(), q.constData(), p.constData(), q.constData())
         << QByteArray(132, '=');
  auto pot = [this](double v) { return FormataPotencia(v).toLatin1(); };
  for (const STBarra &b : listaBarras) {
    // The temporary byte arrays live until the end of the whole statement, so their constData
    // pointers remain valid inside Formata. A long node list is cut: "101,102,103,104" prints as
    // "101,102,103,".
    linhas << Formata("%-12.12s %-15.15s %-15.15s  +  %6s%8s%9s%9s%9s%9s%8s%8s %-16.16s", Cp(b.Nos).constData(),
                    Cp(b.Nome).constData(), Cp(b.Subestacao).constData(),
                    FormataTensao(b.V[0], b.Vnom).toLatin1().constData(),
                    FormataAngulo(b.AngV[0]).toLatin1().constData(), pot(b.PGer[0]).constData(),
                    pot(b.QGer[0]).constData(), pot(b.PCarga[0]).constData(), pot(b.QCarga[0]).constData(),
                    pot(b.POutros[0]).constData(), pot(b.QOutros[0]).constData(), Cp(b.Empresa).constData());
    if (b.Modelo != 2 && b.Modelo != 3)
      continue;
    // Here k counts phases from 1: k = 1 reads V[3], which is phase a, and element 1 of the
    // powers, whose element 0 is the total.
    for (int k = 1; k <= 3; ++k)
      linhas << Formata(".                                             %c  %6s%8s%9s%9s%9s%9s%8s%8s                ",
                      'a' + k - 1, FormataTensao(b.V[2 + k], b.Vnom).toLatin1().constData(),
                      FormataAngulo(b.AngV[2 + k]).toLatin1().constData(), pot(b.PGer[k]).constData(),
                      pot(b.QGer[k]).constData(), pot(b.PCarga[k]).constData(), pot(b.QCarga[k]).constData(),
                      pot(b.POutros[k]).constData(), pot(b.QOutros[k]).constData());
  }
}

void TwFLOW_RELA::RelatorioCircuitos(QList<QByteArray> &linhas) const
{
  const QByteArray p = Cp(UnidadePotenciaAtiva()), q = Cp(UnidadePotenciaReativa());
  // The rule of 148 characters equals a circuit line: 75 for five names, 2 for the circuit number,
  // 36 for the flows, 19 for tap, rating and loading and 16 for the company.
  linhas << QByteArray(148, '=') << Moldura("RELATÓRIO DE CIRCUITOS DO SISTEMA ELÉTRICO")
         << Formata(Cp(QStringLiteral("Subestação     Barra          Subestação     Barra                        Cir     "
                                    "Fluxos De        Fluxos Para            %3s Carreg                "))
                      .constData(),
                  Cp(UnidadePotenciaAparente()).constData())
         << Formata("De             De             Para           Para           Nome          Cmp[%7s][%7s][%7s][%7s]  "
                  "Tap    Max   (%%)  Empresa        ",
                  p.constData(), q.constData(), p.constData(), q.constData())
         << QByteArray(148, '=');
  auto pot = [this](double v) { return FormataPotencia(v).toLatin1(); };
  // A tap that is not positive prints as five blanks, so the columns after it stay aligned.
  auto tap = [](double t) { return t > 0 ? Formata("%5.3f", t) : QByteArray(5, ' '); };
  for (const STLinha &l : listaLinhas) {
    linhas << Formata("%-15.15s%-15.15s%-15.15s%-15.15s%-15.15s%2d%9s%9s%9s%9s %5s%7s%6.1f %-15.15s",
                    Cp(l.SubestacaoDe).constData(), Cp(l.NomeDe).constData(), Cp(l.SubestacaoPara).constData(),
                    Cp(l.NomePara).constData(), Cp(l.Nome).constData(), l.Circuito, pot(l.PDe[0]).constData(),
                    pot(l.QDe[0]).constData(), pot(l.PPara[0]).constData(), pot(l.QPara[0]).constData(),
                    tap(l.Tap).constData(), FormataPotenciaMaxima(l.SMax).toLatin1().constData(),
                    l.Carregamento[0] * 100, Cp(l.Empresa).constData());
    if (l.Modelo != 3)
      continue;
    // TapFase counts phases from 0 and the other arrays from 1, hence k - 1 for the tap. The
    // rating is divided by 3, as in the grid.
    for (int k = 1; k <= 3; ++k)
      linhas << Formata(".                                                                           "
                      "%c%9s%9s%9s%9s %5s%7s%6.1f                 ",
                      'a' + k - 1, pot(l.PDe[k]).constData(), pot(l.QDe[k]).constData(), pot(l.PPara[k]).constData(),
                      pot(l.QPara[k]).constData(), tap(l.TapFase[k - 1]).constData(),
                      FormataPotenciaMaxima(l.SMax / 3).toLatin1().constData(), l.Carregamento[k] * 100);
  }
}

void TwFLOW_RELA::RelatorioTotais(QList<QByteArray> &linhas) const
{
  auto pot = [this](double v) { return FormataPotencia(v).toLatin1(); };
  linhas << QByteArray(38, '=') << Cp(QStringLiteral("***** TOTAIS DO SISTEMA ELÉTRICO *****")) << QByteArray(38, '=')
         << Formata("           Ativo (%4s) Reativo (%4s)", Cp(UnidadePotenciaAtiva()).constData(),
                  Cp(UnidadePotenciaReativa()).constData());
  // The first three rows come from the bus page and the losses from the line page, so they may
  // refer to different containers if the pages were set apart. A label of 13 characters plus 10 +
  // 5 + 10 fills the 38 of the rule.
  const struct
  {
    const char *rotulo;
    double p, q;
  } totais[] = {{"Geração      ", totalPGer, totalQGer},
                {"Carga        ", totalPCarga, totalQCarga},
                {"Outros       ", totalPOutros, totalQOutros},
                {"Perdas       ", totalPPerdas, totalQPerdas}};
  for (const auto &t : totais)
    linhas << Cp(QString::fromUtf8(t.rotulo)) + Formata("%10s     %10s", pot(t.p).constData(), pot(t.q).constData());
}

// ---- Spreadsheet ----------------------------------------------------------------------------------

using namespace planrel;

namespace {

// Total, phase a, b, c of a power pair from column g: a group of eight columns.
void Grupo(lxw_worksheet *s, int g, const Formatos &f)
{
  static const char *const titulos[4] = {"Total", "Fase a", "Fase b", "Fase c"};
  // Each title spans an active and a reactive column: for g = 17 and k = 2, "Fase b" covers
  // columns 21 and 22.
  for (int k = 0; k < 4; ++k)
    Mescla(s, 2, g + 2 * k, 2, g + 2 * k + 1, titulos[k], f.titulo);
}

} // namespace

void TwFLOW_RELA::PlanilhaBarras(xlsx::Workbook &planilha) const
{
  lxw_workbook *w = planilha.handle;
  lxw_worksheet *s = workbook_add_worksheet(w, "Barras");
  const Formatos f = CriaFormatos(w, true, true);
  lxw_format *tensao = FormatoNumero(w, emPu ? "0.0000" : "0.000");
  lxw_format *angulo = FormatoNumero(w, emGraus ? "0.0" : "0.000");
  lxw_format *potencia = FormatoNumero(w, "0.0");
  // The outline buttons are placed before the grouped columns, next to the value that stays
  // visible when a group is folded.
  worksheet_outline_settings(s, 1, 0, 0, 0);

  // Columns 0-1 identify the bus, 2-4 its place, 5-16 hold six voltage pairs, and 17-24, 25-32 and
  // 33-40 the three power groups. The heading merges and the data loops below rely on these
  // positions.
  constexpr int n = 41;
  double larguras[n] = {6, 17, 17, 17, 17, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6, 7, 6};
  bool agrupadas[n] = {false, false, true, true, true, false, false, true, true, true, true, false, false,
                       true,  true,  true, true};
  for (int g : {17, 25, 33})
    for (int k = 0; k < 8; ++k) {
      larguras[g + k] = k == 0 ? 9 : k % 2 ? (k == 1 ? 8 : 7) : 8;
      // In a power group the total and phase a, offsets 0 to 3, stay outside the outline; phases b
      // and c can be folded away.
      agrupadas[g + k] = k >= 4;
    }
  Colunas(s, larguras, agrupadas, n);

  Branco(s, 0, 0, f.titulo);
  Branco(s, 0, 1, f.titulo);
  Mescla(s, 0, 2, 0, 40, QStringLiteral("RELATÓRIO DE BARRAS DO SISTEMA ELÉTRICO"), f.titulo);
  Mescla(s, 1, 0, 1, 1, dataHora.toString("dd/MM/yy hh:mm:ss"), f.unidade);
  for (int c : {2, 3, 4})
    Branco(s, 1, c, f.rotulo);
  Mescla(s, 1, 5, 1, 16, QStringLiteral("Tensões"), f.titulo);
  Mescla(s, 1, 17, 1, 24, QStringLiteral("Geração"), f.titulo);
  Mescla(s, 1, 25, 1, 32, "Carga", f.titulo);
  Mescla(s, 1, 33, 1, 40, "Outros", f.titulo);

  Mescla(s, 2, 0, 2, 1, "Barra", f.titulo);
  Mescla(s, 2, 2, 3, 2, QStringLiteral("Subestação"), f.titulo);
  Mescla(s, 2, 3, 3, 3, QStringLiteral("Área"), f.titulo);
  Mescla(s, 2, 4, 3, 4, "Empresa", f.titulo);
  static const char *const tensoes[6] = {"Sequência +", "Sequência -", "Sequência 0", "Fase a", "Fase b", "Fase c"};
  for (int i = 0; i < 6; ++i)
    Mescla(s, 2, 5 + 2 * i, 2, 6 + 2 * i, QString::fromUtf8(tensoes[i]), f.titulo);
  for (int g : {17, 25, 33})
    Grupo(s, g, f);

  Escreve(s, 3, 0, "Num", f.rotulo);
  Escreve(s, 3, 1, "Nome", f.rotulo);
  for (int i = 0; i < 6; ++i) {
    Escreve(s, 3, 5 + 2 * i, UnidadeTensao(), f.unidade);
    Escreve(s, 3, 6 + 2 * i, UnidadeAngulo(), f.unidade);
  }
  // Three groups of four pairs. For j = 5 the active unit goes to column 27, which is phase a of
  // the load.
  for (int j = 0; j < 12; ++j) {
    Escreve(s, 3, 17 + 2 * j, UnidadePotenciaAtiva(), f.unidade);
    Escreve(s, 3, 18 + 2 * j, UnidadePotenciaReativa(), f.unidade);
  }

  // Cells receive numbers with a display format, not formatted text, so the unit conversion is
  // done by factors and the values can still be used in calculations.
  const double fA = emGraus ? 1.0 : GrausParaRadianos;
  const double fP = emMVA ? MVAbase : MVAbase * 1000;
  // Rows 0 to 3 hold the headings.
  int r = 4;
  for (const STBarra &b : listaBarras) {
    // Depends on the bus's own nominal voltage, so unlike the other factors it is worked out
    // inside the loop.
    const double fV = emPu ? 1.0 : b.Vnom / Raiz3;
    Numero(s, r, 0, b.Numero);
    Escreve(s, r, 1, b.Nome);
    Escreve(s, r, 2, b.Subestacao);
    Escreve(s, r, 3, b.Area);
    Escreve(s, r, 4, b.Empresa);
    for (int i = 0; i < 6; ++i) {
      Numero(s, r, 5 + 2 * i, b.V[i] * fV, tensao);
      Numero(s, r, 6 + 2 * i, b.AngV[i] * fA, angulo);
    }
    const double *pares[3][2] = {{b.PGer, b.QGer}, {b.PCarga, b.QCarga}, {b.POutros, b.QOutros}};
    for (int g = 0; g < 3; ++g)
      for (int k = 0; k < 4; ++k) {
        // Total and phases lie side by side in one row, written for every listed bus whatever its
        // model. With g = 1 and k = 2 the column is 17 + 8 + 4 = 29, the active load of phase b.
        Numero(s, r, 17 + 8 * g + 2 * k, pares[g][0][k] * fP, potencia);
        Numero(s, r, 18 + 8 * g + 2 * k, pares[g][1][k] * fP, potencia);
      }
    ++r;
  }
  Pagina(s, 40, 2);
}

void TwFLOW_RELA::PlanilhaCircuitos(xlsx::Workbook &planilha) const
{
  lxw_workbook *w = planilha.handle;
  lxw_worksheet *s = workbook_add_worksheet(w, "Circuitos");
  const Formatos f = CriaFormatos(w, true, true);
  lxw_format *potencia = FormatoNumero(w, "0.0");
  lxw_format *tap = FormatoNumero(w, "0.000");
  lxw_format *nominal = FormatoNumero(w, "0");
  lxw_format *carregamento = FormatoNumero(w, "0%");
  worksheet_outline_settings(s, 1, 0, 0, 0);

  // Columns 0-3 describe the equipment, 4-7 and 8-11 its two buses, 12-19 and 20-27 the flows,
  // 28-31 the taps, 32 the rating and 33-36 the loading.
  constexpr int n = 37;
  double larguras[n] = {10, 17, 4, 17, 6, 17, 17, 17, 6, 17, 17, 17};
  bool agrupadas[n] = {false, false, true, true, false, false, true, true, false, false, true, true};
  for (int g : {12, 20})
    for (int k = 0; k < 8; ++k) {
      larguras[g + k] = k == 0 ? 9 : k % 2 ? (k == 1 ? 8 : 7) : 8;
      agrupadas[g + k] = k >= 4;
    }
  for (int c = 28; c < n; ++c) {
    larguras[c] = 6;
    // The phase taps (29-31) and phase loadings (34-36) can be folded; the common tap, the rating
    // and the mean loading stay visible.
    agrupadas[c] = (c >= 29 && c <= 31) || c >= 34;
  }
  Colunas(s, larguras, agrupadas, n);

  for (int c : {0, 1, 2})
    Branco(s, 0, c, f.titulo);
  Mescla(s, 0, 3, 0, 36, QStringLiteral("RELATÓRIO DE CIRCUITOS DO SISTEMA ELÉTRICO"), f.titulo);
  Mescla(s, 1, 0, 1, 1, dataHora.toString("dd/MM/yy hh:mm:ss"), f.unidade);
  for (int c = 2; c <= 11; ++c)
    Branco(s, 1, c, f.titulo);
  Mescla(s, 1, 12, 1, 19, "Fluxos De", f.titulo);
  Mescla(s, 1, 20, 1, 27, "Fluxos Para", f.titulo);
  for (int c = 28; c <= 36; ++c)
    Branco(s, 1, c, f.titulo);

  Mescla(s, 2, 0, 2, 3, "Equipamento", f.titulo);
  Mescla(s, 2, 4, 2, 7, "Barra De", f.titulo);
  Mescla(s, 2, 8, 2, 11, "Barra Para", f.titulo);
  for (int g : {12, 20})
    Grupo(s, g, f);
  Mescla(s, 2, 28, 2, 31, "Tap", f.titulo);
  Escreve(s, 2, 32, "Smax", f.titulo);
  Mescla(s, 2, 33, 2, 36, "Carregamento", f.titulo);

  static const char *const rotulos[12] = {"Tipo", "Nome", "Circ", "Empresa",    "Num",  "Nome",
                                          "Subestação", "Área", "Num", "Nome", "Subestação", "Área"};
  for (int c = 0; c < 12; ++c)
    Escreve(s, 3, c, QString::fromUtf8(rotulos[c]), f.rotulo);
  for (int j = 0; j < 8; ++j) {
    Escreve(s, 3, 12 + 2 * j, UnidadePotenciaAtiva(), f.unidade);
    Escreve(s, 3, 13 + 2 * j, UnidadePotenciaReativa(), f.unidade);
  }
  Escreve(s, 3, 28, "pu", f.unidade);
  Escreve(s, 3, 32, UnidadePotenciaAparente(), f.unidade);
  Escreve(s, 3, 33, QStringLiteral("Médio"), f.unidade);
  for (int k = 0; k < 3; ++k) {
    // The cast to char matters: 'a' + k is an int, and the letter is what has to be appended.
    Escreve(s, 3, 29 + k, QString("Fase ") + char('a' + k), f.unidade);
    Escreve(s, 3, 34 + k, QString("Fase ") + char('a' + k), f.unidade);
  }

  const double fP = emMVA ? MVAbase : MVAbase * 1000;
  // Ratings are stored in MVA and flows in per unit, so they need different factors.
  const double fS = emMVA ? 1.0 : 1000.0;
  int r = 4;
  for (const STLinha &l : listaLinhas) {
    static const char *const tipos[] = {"Linha", "Trafo", "Trafo LTC", "Ramal", "Disp. Série"};
    // Type numbers start at 4, so type 5 reads element 1, "Trafo". The range test protects the
    // table and gives "N/D" for other values.
    Escreve(s, r, 0, l.Tipo >= 4 && l.Tipo <= 8 ? QString::fromUtf8(tipos[l.Tipo - 4]) : QStringLiteral("N/D"));
    Escreve(s, r, 1, l.Nome);
    Numero(s, r, 2, l.Circuito);
    Escreve(s, r, 3, l.Empresa);
    Numero(s, r, 4, l.NumeroDe);
    Escreve(s, r, 5, l.NomeDe);
    Escreve(s, r, 6, l.SubestacaoDe);
    Escreve(s, r, 7, l.AreaDe);
    Numero(s, r, 8, l.NumeroPara);
    Escreve(s, r, 9, l.NomePara);
    Escreve(s, r, 10, l.SubestacaoPara);
    Escreve(s, r, 11, l.AreaPara);
    const double *fluxos[2][2] = {{l.PDe, l.QDe}, {l.PPara, l.QPara}};
    for (int g = 0; g < 2; ++g)
      for (int k = 0; k < 4; ++k) {
        Numero(s, r, 12 + 8 * g + 2 * k, fluxos[g][0][k] * fP, potencia);
        Numero(s, r, 13 + 8 * g + 2 * k, fluxos[g][1][k] * fP, potencia);
      }
    // Three layouts: a common tap leaves the phase cells merged and empty, taps per phase put
    // "p/fase" in the common cell, and without either the four cells are merged. A positive common
    // tap wins over phase taps.
    if (l.Tap > 0) {
      Numero(s, r, 28, l.Tap, tap);
      Mescla(s, r, 29, r, 31, "", nullptr);
    } else if (l.TapFase[0] + l.TapFase[1] + l.TapFase[2] > 0) {
      Escreve(s, r, 28, "p/fase", f.unidade);
      for (int k = 0; k < 3; ++k)
        Numero(s, r, 29 + k, l.TapFase[k], tap);
    } else {
      Mescla(s, r, 28, r, 31, "", nullptr);
    }
    if (l.SMax > 0) {
      Numero(s, r, 32, l.SMax * fS, nominal);
      // The fraction is written as it is, since the spreadsheet's percent format multiplies by 100
      // itself: 0.8167 shows as 82%.
      for (int k = 0; k < 4; ++k)
        Numero(s, r, 33 + k, l.Carregamento[k], carregamento);
    } else {
      // Without a rating there is no loading either, so the rating and the four loading cells
      // become one empty cell.
      Mescla(s, r, 32, r, 36, "", nullptr);
    }
    ++r;
  }
  Pagina(s, 36, 3);
}

void TwFLOW_RELA::PlanilhaTotais(xlsx::Workbook &planilha) const
{
  lxw_workbook *w = planilha.handle;
  lxw_worksheet *s = workbook_add_worksheet(w, "Totais");
  const Formatos f = CriaFormatos(w, false, false);
  lxw_format *potencia = FormatoNumero(w, "0.0");
  for (int c = 0; c < 3; ++c)
    worksheet_set_column_opt(s, lxw_col_t(c), lxw_col_t(c), 12, nullptr, nullptr);
  Mescla(s, 0, 0, 0, 2, QStringLiteral("TOTAIS DO SISTEMA ELÉTRICO"), f.titulo);
  Branco(s, 1, 0, f.titulo);
  Escreve(s, 1, 1, "Ativo", f.titulo);
  Escreve(s, 1, 2, "Reativo", f.titulo);
  Branco(s, 2, 0, f.titulo);
  Escreve(s, 2, 1, UnidadePotenciaAtiva(), f.unidade);
  Escreve(s, 2, 2, UnidadePotenciaReativa(), f.unidade);
  // The totals are in per unit like the records, so the same factor applies as on the other
  // sheets.
  const double fP = emMVA ? MVAbase : MVAbase * 1000;
  const struct
  {
    const char *rotulo;
    double p, q;
  } totais[] = {{"Geração", totalPGer, totalQGer},
                {"Carga", totalPCarga, totalQCarga},
                {"Outros", totalPOutros, totalQOutros},
                {"Perdas", totalPPerdas, totalQPerdas}};
  int r = 3;
  for (const auto &t : totais) {
    Escreve(s, r, 0, QString::fromUtf8(t.rotulo), f.rotulo);
    Numero(s, r, 1, t.p * fP, potencia);
    Numero(s, r, 2, t.q * fP, potencia);
    ++r;
  }
  // Repeats the three heading rows at the top of each printed page.
  worksheet_repeat_rows(s, 0, 2);
  CabecalhoPlanilha(s, QCoreApplication::applicationName().toUtf8().constData(), 0.3);
  worksheet_set_paper(s, 9);
  worksheet_set_margins(s, 0.5, 0.5, 0.5, 0.5);
  worksheet_set_portrait(s);
}

// ---- Opening --------------------------------------------------------------------------------------

int MostraRelatorioFluxo()
{
  // Without an open case the result is the same as for a window that was closed, so callers need
  // no separate test.
  if (!SistemaAtual)
    return Resultado::Cancela;
  if (!SistemaAtual->topologia()) {
    try {
      // The report walks islands and buses, which depend on the topology. It is built here when
      // missing, and a failure is shown and ends the call before a window is made.
      SistemaAtual->montatopologia(0);
    } catch (const EXCEPTION &e) {
      MsgErro(DoMotor(e.msg()));
      return Resultado::Cancela;
    }
  }
  // Lives on the stack and runs modally; its destructor stores the placement and limits when this
  // function returns.
  TwFLOW_RELA janela;
  wFLOW_RELA = &janela;
  return janela.exec();
}
