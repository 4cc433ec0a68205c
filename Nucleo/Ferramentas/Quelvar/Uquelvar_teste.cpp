/*
 * Tests a protection scheme by running a list of contingencies, each with its events, the expected
 * relay answers and the simulated ones. The lists travel to and from a QUELVAR XML file and are
 * edited on a tab of TwQUELVAR. A run saves the network once as base case, then lends the current
 * contingency's events to the simulation, takes them back when the dynamic run ends, and stores
 * status and relay answers. Before moving on it reloads the base case, so that the next
 * contingency starts from the same network; after the last one it opens the report.
 * ContingenciaAtual and rodandoTodos_ tie these signal-driven steps together.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_teste.h"

#include "Nucleo/Aplicativos/Simulacao/Ulog.h"
#include "Nucleo/Aplicativos/Simulacao/Umonitoracao.h"
#include "Nucleo/Eventos/Ueventos.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_gabarito.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_relatorio.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_resultado.h"
#include "Nucleo/Aplicativos/Simulacao/Uapp_simulacao.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_reles.h"
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprompt.h"
#include "Nucleo/Usee.h"

#include "apps/events.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/savexml.h"
#include "see/devcpmd.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace simulacao {

// All three parts are allocated here, so the functions below dereference eventos, gabarito and
// simulado without a null test.
ContingenciaSimulacao::ContingenciaSimulacao()
    : eventos(std::make_unique<EVENTS>()), gabarito(std::make_unique<DadosSimulacao>()),
      simulado(std::make_unique<DadosSimulacao>())
{
}
// A move hands over the three pointers and leaves the source with null ones, so a moved-from
// contingency can only be destroyed or assigned to. The objects themselves keep their address when
// the list grows or shrinks.
ContingenciaSimulacao::ContingenciaSimulacao(ContingenciaSimulacao &&) noexcept = default;
ContingenciaSimulacao &ContingenciaSimulacao::operator=(ContingenciaSimulacao &&) noexcept = default;
ContingenciaSimulacao::~ContingenciaSimulacao() = default;

} // namespace simulacao

using simulacao::ContingenciaSimulacao;
using simulacao::DadosSimulacao;
using simulacao::ListaContingencias;
using simulacao::ReleSimulacao;

void AdicionaReleSimulacao(DadosSimulacao &dados, const QString &nome, bool sensibiliza, bool opera)
{
  dados.reles.push_back({nome, sensibiliza, opera});
}

QString TextoStatusContingencia(int status)
{
  switch (status) {
  case simulacao::status::Pronto: return "Pronto";
  case simulacao::status::Sucesso: return "Sucesso";
  case simulacao::status::Divergente: return "Divergente";
  case simulacao::status::NaoConvergente: return "Não convergente";
  case simulacao::status::Erro: return "Erro";
  case simulacao::status::Interrompido: return "Interrompido";
  default: return {};
  }
}

// Replaces the earlier answers. State 4 counts as sensitized and operated, state 2 as sensitized
// only, and other states as neither. An entry without a relay keeps its place under an empty name.
void RegistraRespostaSimulada(DadosSimulacao &dados, const std::vector<simulacao::EstadoRele> &estados)
{
  dados.reles.clear();
  for (const simulacao::EstadoRele &e : estados)
    AdicionaReleSimulacao(dados, e.rele ? DoMotor(e.rele->name()) : QString(), e.estado == 2 || e.estado == 4,
                          e.estado == 4);
}

// Merges the simulated entries that carry the expected relay's name, so one positive entry among
// duplicates is enough. With no entry of that name the result stays as constructed.
ComparacaoRele ComparaRele(const ReleSimulacao &esperado, const DadosSimulacao &simulado)
{
  ComparacaoRele c;
  for (const ReleSimulacao &s : simulado.reles) {
    if (s.nome != esperado.nome)
      continue;
    // An operation implies sensitization: an entry with sensibiliza false and opera true still
    // sets both flags.
    c.sensibilizou |= s.sensibiliza || s.opera;
    c.operou |= s.opera;
  }
  return c;
}

// Only relays listed in the gabarito are checked. A simulated relay that is absent from it does
// not make the contingency inconsistent, and an empty gabarito gives false.
bool ContingenciaInconsistente(const ContingenciaSimulacao &c)
{
  for (const ReleSimulacao &r : c.gabarito->reles)
    if (ComparaRele(r, *c.simulado).Inconsistente(r))
      return true;
  return false;
}

// ---- Test file -----------------------------------------------------------------------------------

namespace {

// pugixml and the engine take narrow paths, so the name is converted to the encoding Qt uses for
// file names on the platform.
std::string CaminhoMotor(const QString &caminho) { return QFile::encodeName(caminho).toStdString(); }

const char *Marca(bool v) { return v ? "S" : "N"; }

// "S" or "N"; anything else makes the entry invalid.
bool LeMarca(pugi::xml_node no, const char *atributo, bool &valor)
{
  // A missing attribute reads as an empty string in pugixml, so it is rejected like any other
  // text, and valor keeps its old content.
  const char *t = no.attribute(atributo).as_string();
  if (!std::strcmp(t, "S"))
    valor = true;
  else if (!std::strcmp(t, "N"))
    valor = false;
  else
    return false;
  return true;
}

QString LeNome(pugi::xml_node no) { return QString::fromStdString(paraUtf8(no.attribute("nome").as_string())); }

} // namespace

// Adds one CONTINGENCIA element per list entry under a root that must be named QUELVAR. Status and
// simulated answers are not written, so a loaded list has to be run again. After a false return
// the root may hold some of the entries already.
bool GravarContingencias(pugi::xml_node raiz, SEE *rede, const ListaContingencias &lista)
{
  if (std::strcmp(raiz.name(), "QUELVAR") != 0)
    return false;
  for (const ContingenciaSimulacao &c : lista) {
    pugi::xml_node no = raiz.append_child("CONTINGENCIA");
    no.append_attribute("nome") = c.nome.toUtf8().constData();
    // The events are written with the help of the network they refer to. One list that cannot be
    // written ends the whole save.
    if (!writeevents(no.append_child("EVENTS"), c.eventos.get(), rede, nullptr))
      return false;
    pugi::xml_node gabarito = no.append_child("GABARITO");
    for (const ReleSimulacao &r : c.gabarito->reles) {
      pugi::xml_node rele = gabarito.append_child("RELE");
      rele.append_attribute("nome") = r.nome.toUtf8().constData();
      rele.append_attribute("sens") = Marca(r.sensibiliza);
      rele.append_attribute("oper") = Marca(r.opera);
    }
  }
  return true;
}

bool GravarTesteProtecao(const QString &caminho, SEE *rede, const ListaContingencias &lista)
{
  // The document is built in memory first. If an event list fails, the function returns before
  // save_file and a file already at that path stays as it was.
  pugi::xml_document doc;
  if (!GravarContingencias(doc.append_child("QUELVAR"), rede, lista))
    return false;
  return doc.save_file(CaminhoMotor(caminho).c_str(), "  ", pugi::format_indent | pugi::format_no_declaration,
                       pugi::encoding_auto);
}

// Adds the RELE entries to c.gabarito without emptying it first. A foreign element makes the whole
// block invalid, while an entry with no name or with a mark other than "S" or "N" is merely
// skipped.
bool LerGabarito(pugi::xml_node gabarito, ContingenciaSimulacao &c)
{
  if (std::strcmp(gabarito.name(), "GABARITO") != 0)
    return false;
  for (pugi::xml_node r : gabarito.children()) {
    if (std::strcmp(r.name(), "RELE") != 0)
      return false;
    const QString nome = LeNome(r);
    bool sens = false, oper = false;
    if (!nome.isEmpty() && LeMarca(r, "sens", sens) && LeMarca(r, "oper", oper))
      AdicionaReleSimulacao(*c.gabarito, nome, sens, oper);
  }
  return true;
}

// Works with two degrees of strictness: a wrong root or a child that is not CONTINGENCIA rejects
// the file, but a contingency that lacks a name, readable events or a valid gabarito is just left
// out. A true result can therefore come with fewer entries than the file has, even none.
bool LerTesteProtecao(pugi::xml_node raiz, ListaContingencias &lista, SEE *rede)
{
  if (std::strcmp(raiz.name(), "QUELVAR") != 0)
    return false;
  ListaContingencias nova;
  for (pugi::xml_node no : raiz.children()) {
    if (std::strcmp(no.name(), "CONTINGENCIA") != 0)
      return false;
    const QString nome = LeNome(no);
    if (nome.isEmpty())
      continue;
    ContingenciaSimulacao c;
    c.nome = nome;
    // Both parts must be present and readable. Children with other names are ignored here, and if
    // a part is repeated, the result of its last occurrence counts.
    bool eventos = false, gabarito = false;
    for (pugi::xml_node filho : no.children()) {
      if (!std::strcmp(filho.name(), "EVENTS")) {
        // readevents wants the address of a pointer, so it gets a local copy, while c.eventos goes
        // on owning the list.
        EVENTS *l = c.eventos.get();
        eventos = readevents(filho, &l, rede, nullptr);
      } else if (!std::strcmp(filho.name(), "GABARITO")) {
        gabarito = LerGabarito(filho, c);
      }
    }
    if (eventos && gabarito)
      nova.push_back(std::move(c));
  }
  // The caller's list is replaced only now, so a rejected file leaves the contingencies on screen
  // untouched.
  lista = std::move(nova);
  return true;
}

bool CarregarTesteProtecao(const QString &caminho, ListaContingencias &lista, SEE *rede)
{
  pugi::xml_document doc;
  const pugi::xml_parse_result r =
      doc.load_file(CaminhoMotor(caminho).c_str(), pugi::parse_default, pugi::encoding_auto);
  if (!r) {
    // pugixml counts the error offset from 0 and the message counts from 1: an error at the very
    // first byte is shown as position 1.
    MsgErro(Texto(1031).replace("%s", QFileInfo(caminho).fileName()) + "\n" + Texto(1018) + " " +
            QString::number(static_cast<long long>(r.offset) + 1));
    return false;
  }
  return LerTesteProtecao(doc.document_element(), lista, rede);
}

// ---- Test page of the study window ---------------------------------------------------------------

namespace {

// The name part is the contingency's index or "caso", which gives disturb_0.fex, disturb_1.fex and
// disturb_caso.fex in the given folder.
QString ArquivoEventos(const QString &pasta, const QString &nome) { return pasta + "/disturb_" + nome + ".fex"; }

// The number of events of a list (none without one).
int NumEventos(EVENTS *l) { return l ? l->lista.n : 0; }

} // namespace

// Builds the page and wires it to the run. TabAnalise and btnPararSimulacao must exist before the
// call, since the layout and the stop handler attach to them.
void TwQUELVAR::MontaTabAnalise()
{
  auto *l = new QVBoxLayout(TabAnalise);
  tbarMain = Cria<QToolBar>(TabAnalise, "tbarMain");
  tbarMain->setIconSize(QSize(24, 24));
  auto acao = [this](const char *nome, const char *botao, const QString &texto, const char *figura) {
    QAction *a = Cria<QAction>(this, nome, Icone(figura), texto);
    a->setToolTip(texto);
    tbarMain->addAction(a);
    // The tool bar creates the button inside addAction, so widgetForAction can find it only after
    // that call.
    tbarMain->widgetForAction(a)->setObjectName(botao);
    return a;
  };
  actInserirPerturbacao = acao("actInserirPerturbacao", "tbtnInserir", "Inserir Contingência", "acao/inserir");
  actAbrirArquivoPerturbacao =
      acao("actAbrirArquivoPerturbacao", "tbtnAbrirArquivo", "Abrir Arquivo", "acao/abrir");
  actSalvarPerturbacao = acao("actSalvarPerturbacao", "tbtnSalvar", "Salvar", "acao/salvar");
  actEditarPerturbacao = acao("actEditarPerturbacao", "tbtnEditar", "Editar Eventos", "acao/editar");
  actAbrirGabaritoPerturbacao =
      acao("actAbrirGabaritoPerturbacao", "tbnGabarito", "Abrir Gabarito", "acao/gabarito");
  actExcluirPerturbacao = acao("actExcluirPerturbacao", "tbtnExcluir", "Excluir", "acao/excluir");
  actExcluirTudoPerturbacao =
      acao("actExcluirTudoPerturbacao", "tbtnExcluirTodos", "Excluir Tudo", "acao/excluirtodos");
  // An empty widget that expands takes up the free width and pushes the help button to the right
  // end of the bar.
  auto *espaco = new QWidget(tbarMain);
  espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  tbarMain->addWidget(espaco);
  btnAjudaTesteDaProtecao = Cria<QPushButton>(tbarMain, "btnAjudaTesteDaProtecao", "&Ajuda");
  btnAjudaTesteDaProtecao->setFixedSize(90, 25);
  tbarMain->addWidget(btnAjudaTesteDaProtecao);
  l->addWidget(tbarMain);

  LVPerturbacoes = Cria<QTreeWidget>(TabAnalise, "LVPerturbacoes");
  LVPerturbacoes->setHeaderLabels({QString(), "Num.", "Identificação", "Status", "Gab."});
  LVPerturbacoes->setRootIsDecorated(false);
  LVPerturbacoes->setSelectionBehavior(QAbstractItemView::SelectRows);
  LVPerturbacoes->setSelectionMode(QAbstractItemView::SingleSelection);
  LVPerturbacoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LVPerturbacoes->setItemDelegate(new DelegadoGrade(LVPerturbacoes));
  // Column 0 stays empty and hidden; the visible data sits in columns 1 to 4, which is why the
  // loops over columns start at 1.
  LVPerturbacoes->setColumnHidden(0, true);
  LVPerturbacoes->header()->setMinimumSectionSize(30);
  LVPerturbacoes->setColumnWidth(1, 40);
  LVPerturbacoes->setColumnWidth(2, 360);
  LVPerturbacoes->setColumnWidth(3, 77);
  LVPerturbacoes->setColumnWidth(4, 45);
  for (int c = 1; c < 5; ++c)
    LVPerturbacoes->headerItem()->setTextAlignment(c, Qt::AlignCenter);
  {
    // The selection stays visible while the list has no focus.
    QPalette p = LVPerturbacoes->palette();
    p.setBrush(QPalette::Inactive, QPalette::Highlight, p.brush(QPalette::Active, QPalette::Highlight));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText, p.brush(QPalette::Active, QPalette::HighlightedText));
    LVPerturbacoes->setPalette(p);
  }
  LVPerturbacoes->setContextMenuPolicy(Qt::CustomContextMenu);
  ppmListView = Cria<QMenu>(LVPerturbacoes, "ppmListView");
  mnuEditarEventos = ppmListView->addAction("Editar eventos");
  mnuEditarEventos->setObjectName("mnuEditarEventos");
  mnuEditarGabarito = ppmListView->addAction("Editar gabarito");
  mnuEditarGabarito->setObjectName("mnuEditarGabarito");
  mnuDeletar = ppmListView->addAction("Deletar");
  mnuDeletar->setObjectName("mnuDeletar");
  l->addWidget(LVPerturbacoes, 1);

  pnlBotoes = Cria<QWidget>(TabAnalise, "pnlBotoes");
  auto *o = new QGridLayout(pnlBotoes);
  o->setContentsMargins(0, 4, 0, 0);
  lblCfgDuracao2 = Cria<QLabel>(pnlBotoes, "lblCfgDuracao2", "10 segundos");
  lblCfgPasso2 = Cria<QLabel>(pnlBotoes, "lblCfgPasso2", "0.001 segundos");
  btnCfgDuracao2 = Cria<QPushButton>(pnlBotoes, "btnCfgDuracao2", "...");
  btnCfgPasso2 = Cria<QPushButton>(pnlBotoes, "btnCfgPasso2", "...");
  for (QPushButton *b : {btnCfgDuracao2, btnCfgPasso2})
    b->setFixedSize(25, 21);
  o->addWidget(Cria<QLabel>(pnlBotoes, "lblDuracao2", "Duração:"), 0, 0);
  o->addWidget(lblCfgDuracao2, 0, 1);
  o->addWidget(btnCfgDuracao2, 0, 2);
  o->addWidget(Cria<QLabel>(pnlBotoes, "lblPasso2", "Passo de Simulação:"), 1, 0);
  o->addWidget(lblCfgPasso2, 1, 1);
  o->addWidget(btnCfgPasso2, 1, 2);
  o->setColumnStretch(3, 1);
  actSimularTodos = Cria<QAction>(this, "actSimularTodos", "Executar Simulação");
  btnEXEC = Cria<QPushButton>(pnlBotoes, "btnEXEC", "Executar Simulação");
  btnEXEC->setDefault(true);
  btnEXEC->setMinimumHeight(25);
  o->addWidget(btnEXEC, 1, 4);
  l->addWidget(pnlBotoes);

  connect(actInserirPerturbacao, &QAction::triggered, this, [this] {
    InserirContingencia();
    AtualizarListaContingencias();
  });
  // Turns a method that takes an index into a slot for the selected row and does nothing without a
  // selection. The slot takes no arguments, so it fits both triggered and itemDoubleClicked, whose
  // arguments Qt drops.
  auto naSelecionada = [this](void (TwQUELVAR::*f)(int)) {
    return [this, f] {
      const int i = ContingenciaSelecionada();
      if (i >= 0)
        (this->*f)(i);
    };
  };
  connect(actEditarPerturbacao, &QAction::triggered, this, naSelecionada(&TwQUELVAR::EditarEventos));
  connect(mnuEditarEventos, &QAction::triggered, this, naSelecionada(&TwQUELVAR::EditarEventos));
  connect(actAbrirGabaritoPerturbacao, &QAction::triggered, this, naSelecionada(&TwQUELVAR::EditarGabarito));
  connect(mnuEditarGabarito, &QAction::triggered, this, naSelecionada(&TwQUELVAR::EditarGabarito));
  connect(LVPerturbacoes, &QTreeWidget::itemDoubleClicked, this, naSelecionada(&TwQUELVAR::RenomearContingencia));
  connect(actExcluirPerturbacao, &QAction::triggered, this, [this] { actExcluirPerturbacaoExecute(); });
  connect(mnuDeletar, &QAction::triggered, this, [this] { actExcluirPerturbacaoExecute(); });
  connect(actExcluirTudoPerturbacao, &QAction::triggered, this, [this] { actExcluirTudoPerturbacaoExecute(); });
  connect(actAbrirArquivoPerturbacao, &QAction::triggered, this, [this] { actAbrirArquivoPerturbacaoExecute(); });
  connect(actSalvarPerturbacao, &QAction::triggered, this, [this] { tbtnSalvarClick(); });
  connect(btnAjudaTesteDaProtecao, &QPushButton::clicked, this, [] { Ajuda(150); });
  connect(LVPerturbacoes, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { ppmListView->popup(LVPerturbacoes->viewport()->mapToGlobal(p)); });
  connect(btnEXEC, &QPushButton::clicked, actSimularTodos, &QAction::trigger);
  // The button copies the enabled state of the action, so code that wants to block or allow a run
  // needs to change only actSimularTodos.
  connect(actSimularTodos, &QAction::changed, btnEXEC, [this] { btnEXEC->setEnabled(actSimularTodos->isEnabled()); });
  connect(actSimularTodos, &QAction::triggered, this, [this] { actSimularTodosExecute(); });
  connect(btnCfgDuracao2, &QPushButton::clicked, this, [this] { btnCfgDuracaoClick(); });
  connect(btnCfgPasso2, &QPushButton::clicked, this, [this] { btnCfgPassoClick(); });
  // These three signals drive each contingency in this order: the events are swapped in, then
  // swapped back with the status set, then the answers are stored and the next step is queued.
  connect(this, &TwQUELVAR::dinamicaIniciando, this, [this] { ContingenciaIniciando(); });
  connect(this, &TwQUELVAR::dinamicaTerminada, this,
          [this](int resultado, bool parada) { ContingenciaTerminada(resultado, parada); });
  connect(this, &TwQUELVAR::rodadaTerminada, this, [this] { RodadaContingenciaTerminada(); });
  connect(btnPararSimulacao, &QPushButton::clicked, this, [this] {
    // Only the dynamic run stops; a load flow runs to its end.
    if (!rodandoTodos_ || !LinkSimulacao || ContingenciaAtual >= Contingencias.size())
      return;
    // Remembered apart from the status because ContingenciaTerminada sets the status again.
    // Without this flag, a run that still ends with result 0 would turn from Interrompido into
    // Sucesso.
    paradaPedida_ = true;
    Contingencias[ContingenciaAtual].status = simulacao::status::Interrompido;
    AtualizarListaContingencias();
  });
}

// Gives the row of the selected item, which equals its index in Contingencias because the list is
// filled in that order, or -1 without a selection.
int TwQUELVAR::ContingenciaSelecionada() const
{
  const QList<QTreeWidgetItem *> s = LVPerturbacoes->selectedItems();
  return s.isEmpty() ? -1 : LVPerturbacoes->indexOfTopLevelItem(s.front());
}

// Rebuilds all rows and selects the one of ContingenciaAtual, not the row the user had selected.
// Call it after any change to Contingencias, because rows are mapped to entries by position alone.
void TwQUELVAR::AtualizarListaContingencias()
{
  LVPerturbacoes->clear();
  if (Contingencias.empty())
    return;
  const QSignalBlocker bloqueio(LVPerturbacoes);
  LVPerturbacoes->setEnabled(false);
  // The last column shows expected answers against relays: a gabarito with 2 entries in a case
  // with 5 relays reads "2/5".
  const QString reles = QString::number(Reles.size());
  QTreeWidgetItem *atual = nullptr;
  for (std::size_t i = 0; i < Contingencias.size(); ++i) {
    const simulacao::ContingenciaSimulacao &c = Contingencias[i];
    auto *item = new QTreeWidgetItem(
        LVPerturbacoes, {QString(), QString::number(i + 1), c.nome, TextoStatusContingencia(c.status),
                         QString::number(c.gabarito->reles.size()) + "/" + reles});
    for (int k = 1; k < 5; ++k)
      item->setTextAlignment(k, Qt::AlignCenter);
    if (i == ContingenciaAtual)
      atual = item;
  }
  if (atual) {
    LVPerturbacoes->setCurrentItem(atual);
    atual->setSelected(true);
  }
  LVPerturbacoes->setEnabled(true);
}

void TwQUELVAR::InserirContingencia()
{
  // The window edits the list of this local contingency, so leaving without Ok simply drops it.
  // The inner block destroys the window before the contingency is moved into the list.
  simulacao::ContingenciaSimulacao c;
  {
    TwEVENTOS janela(this, c.eventos.get());
    janela.ExibirOk = true;
    if (ExecutaFilho(janela) != Resultado::Ok)
      return;
  }
  // A contingency without events is not added, even if the window was closed with Ok.
  if (NumEventos(c.eventos.get()) == 0)
    return;
  // The number comes from the current size: with 3 entries the new one is "Contingência 4". After
  // a deletion a number can come up again, which is harmless to the code here, as it finds
  // contingencies by index.
  c.nome = "Contingência " + QString::number(Contingencias.size() + 1);
  Contingencias.push_back(std::move(c));
}

void TwQUELVAR::EditarEventos(int indice)
{
  if (indice < 0 || indice >= static_cast<int>(Contingencias.size()))
    return;
  // The window gets the contingency's own list, not a copy, and its result is not looked at. The
  // table shows nothing about the events, so it needs no refresh.
  TwEVENTOS janela(this, Contingencias[indice].eventos.get());
  janela.ExibirOk = true;
  ExecutaFilho(janela);
}

void TwQUELVAR::EditarGabarito(int indice)
{
  if (indice < 0 || indice >= static_cast<int>(Contingencias.size()))
    return;
  {
    // The window is gone before the refresh, which is needed because the number of expected
    // answers may have changed.
    TwQUELVAR_GABARITO janela(this, Contingencias[indice].gabarito.get(), Reles);
    ExecutaFilho(janela);
  }
  AtualizarListaContingencias();
}

void TwQUELVAR::RenomearContingencia(int indice)
{
  if (indice < 0 || indice >= static_cast<int>(Contingencias.size()))
    return;
  TwPROMPT prompt(this, "Novo nome", "Editar nome da contingência", true, Contingencias[indice].nome);
  if (ExecutaFilho(prompt) != Resultado::Ok || !prompt.Confirmado)
    return;
  Contingencias[indice].nome = prompt.Valor;
  AtualizarListaContingencias();
}

// An index out of range is ignored. The entries after the erased one move down by one, so indices
// and rows taken earlier no longer match until the table is rebuilt.
void TwQUELVAR::ExcluirContingencia(int indice)
{
  if (indice >= 0 && indice < static_cast<int>(Contingencias.size()))
    Contingencias.erase(Contingencias.begin() + indice);
}

void TwQUELVAR::ExcluirContingencias() { Contingencias.clear(); }

void TwQUELVAR::actExcluirPerturbacaoExecute()
{
  const int i = ContingenciaSelecionada();
  if (i < 0 || MsgConfirmacaoId(1613) != Resposta::Sim)
    return;
  ExcluirContingencia(i);
  AtualizarListaContingencias();
}

void TwQUELVAR::actExcluirTudoPerturbacaoExecute()
{
  if (LVPerturbacoes->topLevelItemCount() == 0 || MsgConfirmacaoId(1612) != Resposta::Sim)
    return;
  ExcluirContingencias();
  AtualizarListaContingencias();
}

void TwQUELVAR::actAbrirArquivoPerturbacaoExecute()
{
  PedidoArquivo p;
  p.filtro = Texto(1906);
  p.extensao = "fgx";
  p.deveExistir = true;
  if (!DialogoArquivo(p))
    return;
  // The events in the file are resolved against the network now loaded. On success the file's
  // contingencies replace the present ones; they are not appended.
  if (CarregarTesteProtecao(p.nome, Contingencias, SistemaAtual))
    AtualizarListaContingencias();
  else
    MsgErro(Texto(1661) + p.nome);
}

void TwQUELVAR::tbtnSalvarClick()
{
  if (Contingencias.empty() || !SistemaAtual)
    return;
  PedidoArquivo p;
  p.salvar = true;
  p.filtro = Texto(1906);
  p.nome.clear();
  p.confirmaSobrescrita = true;
  if (!DialogoArquivo(p))
    return;
  if (!GravarTesteProtecao(p.nome, SistemaAtual, Contingencias))
    MsgErro("Não foi possível gravar o arquivo " + p.nome);
}

// ---- Reload between contingencies ----------------------------------------------------------------

bool TwQUELVAR::GravaCasoBase()
{
  // casoBase_ also serves as a flag: it is filled only while a base case file is in use, and
  // SimularContingencias refuses to work when it is empty.
  casoBase_ = PastaTemporaria() + "/caso.fdx";
  if (SistemaAtual && savesee(CaminhoMotor(casoBase_).c_str(), SistemaAtual, "KAVEL"))
    return true;
  MsgErro("Não foi possível gravar o arquivo " + casoBase_);
  casoBase_.clear();
  return false;
}

// Runs no simulation itself: it replaces the network with a fresh copy of the base case. Event
// lists refer to elements of their network, so they are written against the old one and read back
// against the new one. All writing and reading comes before the first change to the window, so a
// failure up to there leaves the old network and lists in use.
bool TwQUELVAR::SimularContingencias()
{
  if (casoBase_.isEmpty() || !SistemaAtual)
    return false;
  const QString pasta = PastaTemporaria();
  const int n = static_cast<int>(Contingencias.size());
  auto nomeContingencia = [this](int i) { return i < 0 ? QString("eventos do caso") : Contingencias[i].nome; };
  // Every list, the case's as index -1, through its scratch file.
  std::vector<QString> arquivos;
  for (int i = -1; i < n; ++i) {
    // The case's file comes first, so contingency i is at position i + 1. With 2 contingencies the
    // order is disturb_caso, disturb_0, disturb_1.
    arquivos.push_back(ArquivoEventos(pasta, i < 0 ? QString("caso") : QString::number(i)));
    // Stands in when the case has no event list, so that its file exists and the positions stay
    // aligned.
    EVENTS vazia;
    EVENTS *l = i < 0 ? (EventosAtuais ? EventosAtuais : &vazia) : Contingencias[i].eventos.get();
    if (!saveevents(CaminhoMotor(arquivos.back()).c_str(), l, SistemaAtual, nullptr)) {
      MsgErro("Não foi possível gravar os eventos da contingência \"" + nomeContingencia(i) + "\" em " +
              arquivos.back());
      return false;
    }
  }
  auto removeArquivos = [&arquivos] {
    for (const QString &a : arquivos)
      QFile::remove(a);
  };

  auto novo = std::make_unique<SEE>(ParaMotor(Texto(1064)).c_str());
  novo->area()->setname(ParaMotor(Texto(1065)).c_str());
  // A return code, an engine exception and any other exception all end up as text in erro, so
  // cleaning up and reporting happen in one place. An empty erro means the network was loaded.
  QString erro;
  try {
    const int r = loadsee(CaminhoMotor(casoBase_).c_str(), novo.get(), "KAVEL");
    if (r != 0) {
      erro = MotivoFalhaCaso(r);
    } else {
      novo->montatopologia(1);
      novo->ativadata(GrupoEstatico);
    }
  } catch (const EXCEPTION &e) {
    erro = DoMotor(e.msg());
  } catch (...) {
    erro = Texto(1020);
  }
  if (!erro.isEmpty()) {
    removeArquivos();
    MsgErro(Texto(1031).replace("%s", QFileInfo(casoBase_).fileName()) + "\n" + erro);
    return false;
  }

  // Declared after the network they refer to, so that a failure drops them first.
  std::vector<std::unique_ptr<EVENTS>> novas;
  for (int i = -1; i < n; ++i) {
    auto l = std::make_unique<EVENTS>();
    EVENTS *p = l.get();
    EVENTS *antiga = i < 0 ? EventosAtuais : Contingencias[i].eventos.get();
    const int r = loadevents(CaminhoMotor(arquivos[i + 1]).c_str(), &p, novo.get(), nullptr);
    // Comparing the counts catches events that got lost on the way although loadevents reported 0.
    // A case without a list counts as 0 and matches its empty file.
    if (r != 0 || NumEventos(l.get()) != NumEventos(antiga)) {
      removeArquivos();
      MsgErro("Não foi possível ler de volta os eventos da contingência \"" + nomeContingencia(i) + "\" de " +
              arquivos[i + 1]);
      return false;
    }
    novas.push_back(std::move(l));
  }
  removeArquivos();

  // Everything read: the window lets go of the old network, which is then replaced.
  ReleSelecionado = nullptr;
  // Everything from here to the deletion of SistemaAtual drops what is held about the old network.
  // New members that point into the network must be reset here too, or they would dangle after the
  // reload.
  ReleImpedancia = nullptr;
  Reles.clear();
  MedidoresMonitorados.clear();
  MedidoresGerador.clear();
  MedidoresRx.clear();
  EstadosRelesAtuais.clear();
  Monitoracao = 0;
  if (FormResultado)
    FormResultado->Reinicia();
  if (Curvas)
    Curvas->Limpa();
  Diagrama.reset();
  Topologia.reset();
  Gerador = nullptr;
  lstMonitorReles->clear();
  CodigoErro = -1;
  Contexto = 0;
  // The assignment frees the old list while the network it refers to still exists. The offset of 1
  // skips the case's list at position 0.
  for (int i = 0; i < n; ++i)
    Contingencias[i].eventos = std::move(novas[i + 1]);
  // EventosAtuais is an owning raw pointer, so the old list is deleted by hand and the new one
  // released into it. If the case had no list it stays null, and the empty one read back goes with
  // novas.
  if (EventosAtuais) {
    delete EventosAtuais;
    EventosAtuais = novas[0].release();
  }
  novas.clear();
  delete SistemaAtual;
  SistemaAtual = novo.release();
  AplicativoAtivo = GrupoEstatico;
  temposimulacao = 0;
  LimpaRegistrosSimulacao();
  if (wINTERF) {
    // The main window's tree pointed into the old network; the case keeps its file and saved mark.
    const bool gravado = CasoGravado;
    wINTERF->MostrarCaso(wINTERF->ArquivoCaso);
    CasoGravado = gravado;
  }

  // The old generator pointer died with the network, so the generator is found again by the name
  // kept in RegistroGerador; the first match wins.
  const QString nome = RegistroGerador ? RegistroGerador->Nome : QString();
  for (SHUNT *g : ::Geradores())
    if (DoMotor(g->name()) == nome) {
      Gerador = g;
      break;
    }
  if (!Gerador) {
    MsgErro("O gerador " + nome + " não foi encontrado no caso recarregado.");
    // Closing is queued so that this function and its caller can finish first, including the
    // cleanup in FimTeste.
    QMetaObject::invokeMethod(this, [this] { done(Fecha); }, Qt::QueuedConnection);
    return false;
  }
  // An existing record is overwritten in place, so the object stays the same and only its data
  // follow the new network.
  if (RegistroGerador)
    *RegistroGerador = *NovoDadosGerador(Gerador);
  else
    RegistroGerador = NovoDadosGerador(Gerador);
  Atualiza(true);
  return true;
}

// ---- Run of all contingencies --------------------------------------------------------------------

void TwQUELVAR::actSimularTodosExecute()
{
  // The second test also covers an empty list, as 0 >= 0. The run starts at ContingenciaAtual, so
  // after a run that ended early it takes up again at the contingency where it stopped.
  if (rodandoTodos_ || ContingenciaAtual >= Contingencias.size())
    return;
  ModoTeste = true;
  EstadosReles.clear();
  // Written once, before the first contingency, so each reload returns to the state the network
  // had when the run was started.
  if (!GravaCasoBase())
    return;
  rodandoTodos_ = true;
  IniciaContingencia();
}

void TwQUELVAR::IniciaContingencia()
{
  // The marks belong to a single contingency. If dinamicaRodou_ kept its value from the one
  // before, a failed load flow would pass for a finished dynamic run.
  dinamicaRodou_ = false;
  paradaPedida_ = false;
  threadContingencia_ = nullptr;
  ModoTeste = true;
  AtualizarListaContingencias();
  if (!IniciarRodada())
    FimTeste();
}

// Swaps the case's list with that of the current contingency, so a second call undoes the first.
// Both calls must see the same ContingenciaAtual. Since release leaves the contingency's pointer
// null, reset has nothing to delete, and in between the contingency owns the case's list.
void TwQUELVAR::TrocaEventosContingencia()
{
  simulacao::ContingenciaSimulacao &c = Contingencias[ContingenciaAtual];
  EVENTS *caso = EventosAtuais;
  EventosAtuais = c.eventos.release();
  c.eventos.reset(caso);
}

void TwQUELVAR::ContingenciaIniciando()
{
  // A filled acao marks the lists as already swapped. Without this test a repeated signal would
  // swap them back just before the run.
  if (!rodandoTodos_ || !ModoTeste || eventosTrocados_.acao)
    return;
  // Kept so that RodadaContingenciaTerminada can wait for this thread to be destroyed before the
  // network is replaced.
  threadContingencia_ = ThreadSimulacao;
  TrocaEventosContingencia();
  eventosTrocados_.acao = [this] { TrocaEventosContingencia(); };
}

void TwQUELVAR::ContingenciaTerminada(int resultado, bool parada)
{
  if (!rodandoTodos_)
    return;
  dinamicaRodou_ = true;
  // The lists go back before anything else, so that the reload later writes each one under its own
  // index. Clearing acao allows the swap for the next contingency.
  if (eventosTrocados_.acao) {
    TrocaEventosContingencia();
    eventosTrocados_.acao = nullptr;
  }
  int &status = Contingencias[ContingenciaAtual].status;
  // A stop takes precedence over the result code. Otherwise 0 is Sucesso, 1 NaoConvergente, 2
  // Divergente, and any other value Erro.
  if (parada || paradaPedida_)
    status = simulacao::status::Interrompido;
  else if (resultado == 0)
    status = simulacao::status::Sucesso;
  else if (resultado == 1)
    status = simulacao::status::NaoConvergente;
  else if (resultado == 2)
    status = simulacao::status::Divergente;
  else
    status = simulacao::status::Erro;
  AtualizarListaContingencias();
}

void TwQUELVAR::RodadaContingenciaTerminada()
{
  if (!rodandoTodos_)
    return;
  simulacao::ContingenciaSimulacao &c = Contingencias[ContingenciaAtual];
  if (!dinamicaRodou_) {
    // The load flow (or the start of the run) failed: the run of all ends at this contingency.
    c.status = simulacao::status::Erro;
    FimTeste();
    AtualizarListaContingencias();
    return;
  }
  // The relay names are read through pointers, so they have to be copied before the reload. The
  // next step is queued in either case and runs from the event loop, not inside this signal.
  RegistraRespostaSimulada(*c.simulado, EstadosReles);
  // The reload replaces the network the finished worker ran on: only once it is gone.
  if (QObject *t = threadContingencia_.data())
    connect(t, &QObject::destroyed, this, [this] { ProximaContingencia(); }, Qt::QueuedConnection);
  else
    QMetaObject::invokeMethod(this, [this] { ProximaContingencia(); }, Qt::QueuedConnection);
}

void TwQUELVAR::ProximaContingencia()
{
  // The call was queued, so the run may have ended in the meantime.
  if (!rodandoTodos_)
    return;
  // The reload comes before the index moves on and also follows the last contingency, so the
  // window ends up with the base case and not with a network changed by the simulation.
  if (!SimularContingencias()) {
    FimTeste();
    AtualizarListaContingencias();
    return;
  }
  // With 3 contingencies the index goes 0, 1, 2; the next increment gives 3, which is not below 3,
  // so the run is complete and the report follows.
  if (++ContingenciaAtual < Contingencias.size()) {
    IniciaContingencia();
    return;
  }
  // Reset before the refresh, so that the first row is selected and a new run begins at the top.
  ContingenciaAtual = 0;
  FimTeste();
  PageContexto->setCurrentWidget(TabAnalise);
  AtualizarListaContingencias();
  if (RegistroGerador) {
    TwQUELVAR_RELATORIO relatorio(this, *RegistroGerador, Contingencias);
    ExecutaFilho(relatorio);
  }
  AtualizarListaContingencias();
}

// Common end of the run for success and failure. Clearing rodandoTodos_ makes the run's handlers
// ignore signals that still arrive. ContingenciaAtual and the statuses are left alone, and the
// call does no harm when there is no base case file.
void TwQUELVAR::FimTeste()
{
  rodandoTodos_ = false;
  threadContingencia_ = nullptr;
  if (!casoBase_.isEmpty())
    QFile::remove(casoBase_);
  casoBase_.clear();
}
