/*
 * Builds the window that compares a simulated test run with its template, and writes the same
 * comparison to a text file. The constructor that receives the data turns each comparison into
 * "SIM" or "NÃO" texts in ListaContingencias, and then creates the tree. The tree's model keeps no
 * rows of its own: it asks the window for counts, cells and colours, so the list has to be
 * complete before the tree exists. Saving formats that list into lines and hands them to the text
 * writer.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_relatorio.h"

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_geradores.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/ModeloRegistros.h"
#include "Nucleo/Plataforma/RelatorioTexto.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uicons.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Agreement between simulation and template is tested by comparing these texts, so both sides must
// be produced by SimNao.
const QString Sim = QStringLiteral("SIM");
const QString Nao = QStringLiteral("NÃO");
// Tall enough for the column titles that take two lines.
constexpr int AlturaCabecalho = 34;

QString SimNao(bool v) { return v ? Sim : Nao; }

// The report's rows: a contingency per root row, its relays as child rows.
class ModeloRelatorio : public ModeloRegistros
{
public:
  // The window is referred to, not owned. The 5 columns must match the titles in headerData and
  // the cases in ArvoreGetText.
  ModeloRelatorio(QObject *pai, const TwQUELVAR_RELATORIO *janela) : ModeloRegistros(pai, 5), janela_(janela) {}

  QVariant data(const QModelIndex &i, int role) const override
  {
    if (!i.isValid())
      return {};
    // Filho is negative on a contingency's row and the relay's index on a child row.
    const int c = Registro(i), r = Filho(i);
    if (role == Qt::DisplayRole)
      return janela_->ArvoreGetText(c, r, i.column());
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(i.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    if (role == Qt::ForegroundRole) {
      // The list is indexed without a range test, unlike in ArvoreGetText; it relies on indexes
      // made from Registros and Filhos. One disagreeing relay turns its contingency's row red too.
      const auto &k = janela_->ListaContingencias[c];
      const bool vermelho = r < 0 ? k.Inconsistente() : k.reles[r].Inconsistente();
      return vermelho ? QVariant(QColor(Qt::red)) : QVariant();
    }
    return {};
  }
  QVariant headerData(int secao, Qt::Orientation o, int role) const override
  {
    // Simulated and expected texts alternate here, which is the order in which ArvoreGetText
    // answers, not the order of the fields in Rele.
    static const char *const titulos[] = {"Contingência", "Sensibiliza\n(simulado)", "Sensibiliza\n(gabarito)",
                                          "Opera\n(simulado)", "Opera\n(gabarito)"};
    if (o != Qt::Horizontal || secao < 0 || secao >= 5)
      return {};
    if (role == Qt::DisplayRole)
      return QString::fromUtf8(titulos[secao]);
    if (role == Qt::TextAlignmentRole)
      return QVariant::fromValue(secao == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    return {};
  }

protected:
  int Registros() const override { return static_cast<int>(janela_->ListaContingencias.size()); }
  int Filhos(int c) const override { return static_cast<int>(janela_->ListaContingencias[c].reles.size()); }

private:
  const TwQUELVAR_RELATORIO *janela_;
};

} // namespace

bool TwQUELVAR_RELATORIO::Contingencia::Inconsistente() const
{
  // A contingency without relays counts as consistent.
  for (const Rele &r : reles)
    if (r.Inconsistente())
      return true;
  return false;
}

// Builds the frame alone: the list is empty and Arvore stays null until the other constructor
// calls CriaArvore.
TwQUELVAR_RELATORIO::TwQUELVAR_RELATORIO(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wQUELVAR_RELATORIO");
  setWindowTitle("Relatório");
  resize(574, 489);
  auto *raiz = new QVBoxLayout(this);
  raiz->setContentsMargins(0, 0, 0, 8);

  tlbBotoes = Cria<QToolBar>(this, "tlbBotoes");
  tlbBotoes->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tlbBotoes->setIconSize(QSize(16, 16));
  // The buttons are children of the tool bar, which therefore destroys them.
  auto botao = [this](const char *nome, const QString &texto, const char *figura) {
    auto *b = Cria<QToolButton>(tlbBotoes, nome);
    b->setText(texto);
    b->setIcon(Icone(figura));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    tlbBotoes->addWidget(b);
    return b;
  };
  sbtSalvarTexto = botao("sbtSalvarTexto", "Salvar como Texto", "acao/salvartexto");
  tlbBotoes->addSeparator();
  sbtFechar = botao("sbtFechar", "Fechar", "acao/fechar");
  tlbBotoes->addSeparator();
  btnAjuda = botao("btnAjuda", "&Ajuda", "acao/ajuda");
  raiz->addWidget(tlbBotoes);

  auto *dados = new QGridLayout;
  dados->setContentsMargins(8, 4, 8, 4);
  lblSubestacao = Cria<QLabel>(this, "lblSubestacao", "Subestação:");
  lblGerador = Cria<QLabel>(this, "lblGerador", "Gerador:");
  edtSubestacao = Cria<QLineEdit>(this, "edtSubestacao");
  edtGerador = Cria<QLineEdit>(this, "edtGerador");
  for (QLineEdit *e : {edtSubestacao, edtGerador})
    e->setReadOnly(true);
  dados->addWidget(lblSubestacao, 0, 0);
  dados->addWidget(edtSubestacao, 0, 1);
  dados->addWidget(lblGerador, 0, 2);
  dados->addWidget(edtGerador, 0, 3);
  dados->setColumnStretch(1, 1);
  dados->setColumnStretch(3, 1);
  raiz->addLayout(dados);

  pnlRelatorio = Cria<QWidget>(this, "pnlRelatorio");
  raiz->addWidget(pnlRelatorio, 1);

  connect(sbtSalvarTexto, &QToolButton::clicked, this, [this] { sbtSalvarTextoClick(); });
  connect(sbtFechar, &QToolButton::clicked, this, [this] { sbtFecharClick(); });
  connect(btnAjuda, &QToolButton::clicked, this, [] { Ajuda(150); });
}

TwQUELVAR_RELATORIO::TwQUELVAR_RELATORIO(QWidget *dono, const DadosGerador &gerador,
                                         const simulacao::ListaContingencias &lista)
    : TwQUELVAR_RELATORIO(dono)
{
  edtGerador->setText(gerador.Nome);
  edtSubestacao->setText(gerador.Subestacao);
  for (const simulacao::ContingenciaSimulacao &k : lista) {
    Contingencia c;
    c.nome = k.nome;
    // Both the template and the simulation of a contingency are dereferenced here, so neither may
    // be null when the window is opened.
    for (const simulacao::ReleSimulacao &e : k.gabarito->reles) {
      const ComparacaoRele s = ComparaRele(e, *k.simulado);
      // The fields are filled by position: the two simulated answers first, then the two expected
      // ones. As they are all strings, a swapped pair would still compile and would mark the wrong
      // rows.
      c.reles.push_back({e.nome, SimNao(s.sensibilizou), SimNao(s.operou), SimNao(e.sensibiliza), SimNao(e.opera)});
    }
    ListaContingencias.push_back(std::move(c));
  }
  // Comes last because the rows that expandAll opens must already be in the list.
  CriaArvore();
}

TwQUELVAR_RELATORIO::~TwQUELVAR_RELATORIO() = default;

void TwQUELVAR_RELATORIO::CriaArvore()
{
  auto *l = new QVBoxLayout(pnlRelatorio);
  l->setContentsMargins(8, 0, 8, 0);
  Arvore = Cria<QTreeView>(pnlRelatorio, "Arvore");
  // The tree is the model's parent, so the model lives exactly as long as the view that uses it.
  Arvore->setModel(new ModeloRelatorio(Arvore, this));
  Arvore->setSelectionBehavior(QAbstractItemView::SelectRows);
  Arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Arvore->setUniformRowHeights(true);
  QHeaderView *h = Arvore->header();
  h->setFixedHeight(AlturaCabecalho);
  h->setStretchLastSection(false);
  h->setSectionResizeMode(QHeaderView::Interactive);
  Arvore->setColumnWidth(0, 200);
  for (int c = 1; c < 5; ++c)
    Arvore->setColumnWidth(c, 62);
  // Opens the contingencies present now, so the relays are visible at once.
  Arvore->expandAll();
  l->addWidget(Arvore);
}

QString TwQUELVAR_RELATORIO::ArvoreGetText(int contingencia, int rele, int coluna) const
{
  if (contingencia < 0 || contingencia >= static_cast<int>(ListaContingencias.size()))
    return {};
  const Contingencia &k = ListaContingencias[contingencia];
  // A contingency's row has text in its first column alone; its result shows through the colour.
  if (rele < 0)
    return coluna == 0 ? k.nome : QString();
  if (rele >= static_cast<int>(k.reles.size()))
    return {};
  const Rele &r = k.reles[rele];
  switch (coluna) {
  case 0: return r.nome;
  case 1: return r.sensibilizaSimulado;
  case 2: return r.sensibilizaGabarito;
  case 3: return r.operaSimulado;
  case 4: return r.operaGabarito;
  default: return {};
  }
}

// Static and fed with a list, so the text can be produced without a window.
void TwQUELVAR_RELATORIO::RelatorioInconsistencias(const std::vector<Contingencia> &lista, QList<QByteArray> &linhas)
{
  const QByteArray moldura(86, '=');
  linhas << moldura;
  // The title has 28 characters in Windows-1252, so 29 + 28 + 29 fills the 86 of the frame. In
  // UTF-8 the two accents would add two bytes and shift the line.
  linhas << QByteArray(29, ' ') + ParaWindows1252("Relatório de Inconsistências") + QByteArray(29, ' ');
  linhas << ParaWindows1252("[Contingência]");
  linhas << ParaWindows1252("    Relé                 Sensibiliza   Sensibiliza      Opera      Opera              ");
  linhas << QByteArray("                          (simulado)    (gabarito)    (simulado) (gabarito)           ");
  linhas << moldura;
  for (const Contingencia &k : lista) {
    linhas << "[" + ParaWindows1252(k.nome) + "]";
    for (const Rele &r : k.reles)
      linhas << textorel::Formata("    %-25.17s%-14.3s%-14.3s%-11.3s%-17.3s", ParaWindows1252(r.nome).constData(),
                                  ParaWindows1252(r.sensibilizaSimulado).constData(),
                                  ParaWindows1252(r.sensibilizaGabarito).constData(),
                                  ParaWindows1252(r.operaSimulado).constData(),
                                  ParaWindows1252(r.operaGabarito).constData());
  }
}

void TwQUELVAR_RELATORIO::sbtSalvarTextoClick()
{
  PedidoArquivo p;
  p.salvar = true;
  p.filtro = Texto(1903);
  p.nome.clear();
  // Cancelling leaves before anything is formatted or written.
  if (!DialogoArquivo(p))
    return;
  QList<QByteArray> linhas;
  RelatorioInconsistencias(ListaContingencias, linhas);
  // An empty text means success; otherwise it is the message to show, and the confirmation below
  // is skipped.
  const QString erro = textorel::GravaLinhas(p.nome, linhas);
  if (!erro.isEmpty()) {
    MsgErro(erro);
    return;
  }
  MsgAvisoId(1042);
}

void TwQUELVAR_RELATORIO::sbtFecharClick() { done(Resultado::Cancela); }
