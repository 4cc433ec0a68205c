#include "Nucleo/Ferramentas/Quelvar/Uquelvar_geradores.h"

#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/ThreadGui.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Usee.h"

#include "see/nvdevc.h"
#include "see/nvsee.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// A null generator gives a record with the default values. A generator without a container keeps
// substation and area empty, so all such generators share one group with an empty heading.
std::unique_ptr<DadosGerador> NovoDadosGerador(DEVICE *gerador)
{
  auto d = std::make_unique<DadosGerador>();
  d->Gerador = gerador;
  if (!gerador)
    return d;
  d->Nome = DoMotor(gerador->name());
  d->NumReles = static_cast<int>(RelesDoDispositivo(gerador).size());
  if (CONTAINER *c = gerador->container()) {
    d->Subestacao = DoMotor(c->name());
    if (CONTAINER *p = c->parent())
      d->Area = DoMotor(p->name());
  }
  EMPRESA *e = gerador->owner();
  d->Empresa = e ? DoMotor(e->name()) : QStringLiteral("Sem Empresa");
  return d;
}

QString LegendaGerador(const DadosGerador &d)
{
  if (d.NumReles == 0)
    return d.Nome + " (sem proteção)";
  if (d.NumReles == 1)
    return d.Nome + " (1 relé)";
  return d.Nome + QString::asprintf(" (%i relés)", d.NumReles);
}

// Only the record's fields are lowered here, so the text must come in lower case: "Sul" would not
// be found in "sul". An empty text matches every record.
bool ContemTexto(const QString &texto, const DadosGerador &d)
{
  for (const QString *s : {&d.Nome, &d.Subestacao, &d.Area, &d.Empresa})
    if (s->toLower().contains(texto))
      return true;
  return false;
}

// Lowers the text once for the whole list and keeps the order of the input. The returned pointers
// are borrowed from the list's owner.
std::vector<DadosGerador *> FiltraGeradores(const QString &texto,
                                            const std::function<bool(const QString &, const DadosGerador &)> &aceita,
                                            const std::vector<DadosGerador *> &lista)
{
  const QString t = texto.toLower();
  std::vector<DadosGerador *> r;
  for (DadosGerador *d : lista)
    if (aceita(t, *d))
      r.push_back(d);
  return r;
}

// Groups as top-level header rows, their generators as children in caption order.
class TwQUELVAR_GERADORES::Modelo : public QAbstractItemModel
{
public:
  // itens and legendas run in parallel: the caption of itens[r] is legendas[r]. The subtitle is
  // the area of the first generator found in the substation.
  struct Grupo
  {
    QString cabecalho, subtitulo;
    std::vector<DadosGerador *> itens;
    std::vector<QString> legendas;
  };
  // The internal id of an index tells its level. 0 marks a header, whose row is the group's
  // position; k + 1 marks a generator of grupos[k], whose row is its position in itens. So id 3,
  // row 0 is the first generator of grupos[2]. Every method below depends on this coding.
  std::vector<Grupo> grupos;
  QIcon protegido = Icone("acao/protecao"), semProtecao = Icone("rede/gerador");

  explicit Modelo(QObject *pai) : QAbstractItemModel(pai) {}

  // One reset: every group emptied, the records placed in their groups and sorted.
  void Preenche(const std::vector<DadosGerador *> &lista)
  {
    beginResetModel();
    for (Grupo &g : grupos) {
      g.itens.clear();
      g.legendas.clear();
    }
    for (DadosGerador *d : lista)
      if (d->Grupo >= 0 && d->Grupo < static_cast<int>(grupos.size()))
        grupos[d->Grupo].itens.push_back(d);
    for (Grupo &g : grupos) {
      // Captions are built once and sorted together with their records, which keeps the two
      // vectors aligned and spares data() from building them at each paint.
      std::vector<std::pair<QString, DadosGerador *>> v;
      v.reserve(g.itens.size());
      for (DadosGerador *d : g.itens)
        v.emplace_back(LegendaGerador(*d), d);
      // Compares character by character without regard to case, so "G10 (1 relé)" comes before "G2
      // (1 relé)". Records with equal captions keep the order of the list.
      std::stable_sort(v.begin(), v.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
      });
      for (std::size_t i = 0; i < v.size(); ++i) {
        // itens still has its full size and is overwritten in place, while legendas was emptied
        // above and grows again.
        g.itens[i] = v[i].second;
        g.legendas.push_back(v[i].first);
      }
    }
    endResetModel();
  }
  // Also drops the model's pointers to the records, so it must run before the records are freed.
  void LimpaGrupos()
  {
    beginResetModel();
    grupos.clear();
    endResetModel();
  }
  // Gives null for an invalid index and for a header, so callers need no check of the level.
  DadosGerador *Registro(const QModelIndex &i) const
  {
    if (!i.isValid() || i.internalId() == 0)
      return nullptr;
    return grupos[i.internalId() - 1].itens[i.row()];
  }
  // Searches only the rows now shown; a generator that was filtered out gives an invalid index.
  QModelIndex IndiceDe(DEVICE *g) const
  {
    for (std::size_t k = 0; k < grupos.size(); ++k)
      for (std::size_t r = 0; r < grupos[k].itens.size(); ++r)
        if (grupos[k].itens[r]->Gerador == g)
          return createIndex(static_cast<int>(r), 0, quintptr(k + 1));
    return {};
  }

  QModelIndex index(int row, int column, const QModelIndex &pai) const override
  {
    if (column != 0 || row < 0)
      return {};
    if (!pai.isValid())
      return row < static_cast<int>(grupos.size()) ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Only headers have children, so a generator as parent gives an invalid index.
    if (pai.internalId() != 0 || row >= static_cast<int>(grupos[pai.row()].itens.size()))
      return {};
    return createIndex(row, 0, quintptr(pai.row() + 1));
  }
  QModelIndex parent(const QModelIndex &i) const override
  {
    if (!i.isValid() || i.internalId() == 0)
      return {};
    // Undoes the coding: id 3 leads to the header in row 2, itself with id 0.
    return createIndex(static_cast<int>(i.internalId() - 1), 0, quintptr(0));
  }
  int rowCount(const QModelIndex &pai) const override
  {
    if (!pai.isValid())
      return static_cast<int>(grupos.size());
    return pai.internalId() == 0 ? static_cast<int>(grupos[pai.row()].itens.size()) : 0;
  }
  int columnCount(const QModelIndex &) const override { return 1; }
  Qt::ItemFlags flags(const QModelIndex &i) const override
  {
    if (!i.isValid())
      return Qt::NoItemFlags;
    // Headers cannot be selected, so a selection holds generators only.
    return i.internalId() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }
  QVariant data(const QModelIndex &i, int papel) const override
  {
    if (!i.isValid())
      return {};
    if (i.internalId() == 0) {
      const Grupo &g = grupos[i.row()];
      if (papel == Qt::DisplayRole)
        return g.subtitulo.isEmpty() ? g.cabecalho : g.cabecalho + "  —  " + g.subtitulo;
      if (papel == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    }
    const Grupo &g = grupos[i.internalId() - 1];
    if (papel == Qt::DisplayRole)
      return g.legendas[i.row()];
    if (papel == Qt::DecorationRole)
      return g.itens[i.row()]->NumReles ? protegido : semProtecao;
    if (papel == Qt::ToolTipRole) {
      const DadosGerador &d = *g.itens[i.row()];
      return d.Subestacao + " / " + d.Area + " / " + d.Empresa;
    }
    return {};
  }
};

// Collects the generators of the current network off the GUI thread.
class TwQUELVAR_GERADORES::Carregador : public TrabalhadorBase
{
public:
  explicit Carregador(TwQUELVAR_GERADORES *formulario) : formulario_(formulario) {}
  // The wait belongs in this destructor: once the base destructor runs, lista_ and the overrides
  // used by the thread no longer exist.
  ~Carregador() override
  {
    Para();
    Espera();
  }

protected:
  void Executa() override
  {
    // Widgets may be touched only on the GUI thread, so the repaint that brings up the waiting
    // label is passed there before the collection begins.
    NaThreadGui([this] { formulario_->repaint(); });
    lista_ = Geradores();
  }
  void Terminou() override { formulario_->GeradoresCarregados(lista_); }

private:
  TwQUELVAR_GERADORES *formulario_;
  std::vector<SHUNT *> lista_;
};

// Only builds the window; the tree stays empty until FormShow has loaded the generators. The
// generator passed in is the one MontaLista tries to select.
TwQUELVAR_GERADORES::TwQUELVAR_GERADORES(QWidget *dono, DEVICE *escolhido) : DialogoBase(dono), GeradorEscolhido(escolhido)
{
  setObjectName("wQUELVAR_GERADORES");
  setWindowTitle("Selecione um Gerador do Sistema");
  resize(705, 503);
  setMinimumSize(610, 350);

  auto *raiz = new QVBoxLayout(this);

  PanelBusca = Cria<QWidget>(this, "PanelBusca");
  auto *busca = new QHBoxLayout(PanelBusca);
  busca->setContentsMargins(0, 0, 0, 0);
  chkProtegido = Cria<QCheckBox>(PanelBusca, "chkProtegido", "Listar apenas geradores com proteção");
  chkProtegido->setChecked(true);
  imgLupa = Cria<QLabel>(PanelBusca, "imgLupa");
  imgLupa->setPixmap(Icone("acao/localizar").pixmap(16, 16));
  edtProcurar = Cria<QLineEdit>(PanelBusca, "edtProcurar");
  edtProcurar->setPlaceholderText("Procurar...");
  edtProcurar->setClearButtonEnabled(true);
  busca->addWidget(chkProtegido);
  busca->addStretch(1);
  busca->addWidget(imgLupa);
  busca->addWidget(edtProcurar);
  raiz->addWidget(PanelBusca);

  lvGerds = Cria<QTreeView>(this, "lvGerds");
  // setModel does not take ownership; the tree frees the model as its parent.
  modelo_ = new Modelo(lvGerds);
  lvGerds->setModel(modelo_);
  lvGerds->setHeaderHidden(true);
  lvGerds->setIconSize(QSize(48, 48));
  lvGerds->setUniformRowHeights(true);
  lvGerds->setRootIsDecorated(false);
  // The user cannot open or close groups, so the code must call expandAll after each model reset,
  // which collapses them.
  lvGerds->setItemsExpandable(false);
  lvGerds->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvGerds->setSelectionMode(QAbstractItemView::SingleSelection);
  lvGerds->setExpandsOnDoubleClick(false);
  raiz->addWidget(lvGerds, 1);

  // The label is a child of the tree but in no layout, so FormShow has to place it by hand.
  pnlAguardar = Cria<QLabel>(lvGerds, "pnlAguardar", "Carregando...");
  auto *aguardar = static_cast<QLabel *>(pnlAguardar);
  aguardar->setAlignment(Qt::AlignCenter);
  aguardar->setAutoFillBackground(true);
  QPalette pal = aguardar->palette();
  pal.setColor(QPalette::Window, Qt::white);
  aguardar->setPalette(pal);
  aguardar->setFrameShape(QFrame::Box);
  aguardar->hide();

  PanelBotoes = Cria<QWidget>(this, "PanelBotoes");
  auto *botoes = new QHBoxLayout(PanelBotoes);
  botoes->setContentsMargins(0, 0, 0, 0);
  ButtonOk = Cria<QPushButton>(PanelBotoes, "ButtonOk", "Ok");
  ButtonOk->setDefault(true);
  ButtonCancelar = Cria<QPushButton>(PanelBotoes, "ButtonCancelar", "Cancelar");
  btnAjuda = Cria<QPushButton>(PanelBotoes, "btnAjuda", "&Ajuda");
  botoes->addStretch(1);
  for (QPushButton *b : {ButtonOk, ButtonCancelar, btnAjuda}) {
    b->setFixedSize(90, 25);
    botoes->addWidget(b);
  }
  raiz->addWidget(PanelBotoes);

  connect(chkProtegido, &QCheckBox::clicked, this, [this] { chkProtegidoClick(); });
  connect(edtProcurar, &QLineEdit::textChanged, this, [this] { edtProcurarChange(); });
  connect(lvGerds, &QTreeView::doubleClicked, this, [this] { lvGerdsDblClick(); });
  // setModel installs a new selection model, so this connection must come after it.
  connect(lvGerds->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { lvGerdsSelectItem(); });
  connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
  connect(ButtonCancelar, &QPushButton::clicked, this, [this] { ButtonCancelarClick(); });
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(75); });
}

// The worker holds a plain pointer to this form, so it is ended while the form's members are still
// alive.
TwQUELVAR_GERADORES::~TwQUELVAR_GERADORES() { carregador_.reset(); }

// A load still running is left alone; otherwise a new worker replaces the finished one.
void TwQUELVAR_GERADORES::FormShow()
{
  if (Carregando())
    return;
  // Centres the 180 by 50 label: in a tree of 600 by 400 the centre is (299, 199) and the label
  // starts at (209, 174).
  pnlAguardar->setGeometry(lvGerds->rect().center().x() - 90, lvGerds->rect().center().y() - 25, 180, 50);
  pnlAguardar->show();
  pnlAguardar->raise();
  carregador_ = std::make_unique<Carregador>(this);
  carregador_->Inicia();
}

void TwQUELVAR_GERADORES::FormClose(int) { EsperaCarga(); }

bool TwQUELVAR_GERADORES::Carregando() const { return carregador_ && carregador_->Rodando(); }

void TwQUELVAR_GERADORES::EsperaCarga()
{
  if (carregador_)
    carregador_->Espera();
}

// MontaLista must come first, since chkProtegidoClick shows the lists that it fills.
void TwQUELVAR_GERADORES::GeradoresCarregados(const std::vector<SHUNT *> &lista)
{
  ListaGeradores.assign(lista.begin(), lista.end());
  MontaLista();
  chkProtegidoClick();
  pnlAguardar->hide();
}

void TwQUELVAR_GERADORES::MontaLista()
{
  lvGerds->setEnabled(false);
  modelo_->LimpaGrupos();
  Subestacoes.clear();
  Areas.clear();
  Empresas.clear();
  GeradoresProtegidos.clear();
  TodosGeradores.clear();
  for (DEVICE *g : ListaGeradores) {
    auto d = NovoDadosGerador(g);
    if (!Areas.contains(d->Area))
      Areas << d->Area;
    if (!Empresas.contains(d->Empresa))
      Empresas << d->Empresa;
    // Subestacoes and the model's groups grow together, so a position in one is valid in the
    // other. Generators of substations A, B, A get groups 0, 1, 0.
    d->Grupo = static_cast<int>(Subestacoes.indexOf(d->Subestacao));
    if (d->Grupo < 0) {
      Subestacoes << d->Subestacao;
      modelo_->grupos.push_back({d->Subestacao, d->Area, {}, {}});
      d->Grupo = static_cast<int>(modelo_->grupos.size()) - 1;
    }
    AdicionaGerador(std::move(d));
  }
  std::vector<DadosGerador *> todos;
  for (auto &d : TodosGeradores)
    todos.push_back(d.get());
  {
    // The block limits the signal blocker to the refill. Seleciona below has to emit
    // selectionChanged again so that lvGerdsSelectItem runs.
    const QSignalBlocker bloqueio(lvGerds->selectionModel());
    modelo_->Preenche(todos);
    lvGerds->expandAll();
  }
  lvGerds->setEnabled(true);
  ButtonOk->setEnabled(GeradorEscolhido && Seleciona(GeradorEscolhido));
}

void TwQUELVAR_GERADORES::AdicionaGerador(std::unique_ptr<DadosGerador> d)
{
  if (d->NumReles != 0)
    GeradoresProtegidos.push_back(d.get());
  TodosGeradores.push_back(std::move(d));
}

// Groups stay in place whatever the list holds, so a substation without a match still shows its
// header. With the selection's signals blocked, ButtonOk and GeradorEscolhido keep their state
// although the selection is cleared.
void TwQUELVAR_GERADORES::MostraGeradores(const std::vector<DadosGerador *> &lista)
{
  const QSignalBlocker bloqueio(lvGerds->selectionModel());
  for (DadosGerador *d : lista)
    d->Grupo = GrupoDaSubestacao(d->Subestacao);
  modelo_->Preenche(lista);
  lvGerds->expandAll();
  lvGerds->clearSelection();
}

// The match is exact, including case; -1 makes Preenche leave the record out.
int TwQUELVAR_GERADORES::GrupoDaSubestacao(const QString &nome) const
{
  for (std::size_t i = 0; i < modelo_->grupos.size(); ++i)
    if (modelo_->grupos[i].cabecalho == nome)
      return static_cast<int>(i);
  return -1;
}

int TwQUELVAR_GERADORES::NumGrupos() const { return static_cast<int>(modelo_->grupos.size()); }
// at() throws on a group outside 0 to NumGrupos() - 1, here and in the next two.
QString TwQUELVAR_GERADORES::CabecalhoGrupo(int grupo) const { return modelo_->grupos.at(grupo).cabecalho; }
QString TwQUELVAR_GERADORES::SubtituloGrupo(int grupo) const { return modelo_->grupos.at(grupo).subtitulo; }
std::vector<DadosGerador *> TwQUELVAR_GERADORES::Mostrados(int grupo) const { return modelo_->grupos.at(grupo).itens; }

bool TwQUELVAR_GERADORES::Seleciona(DEVICE *gerador)
{
  const QModelIndex i = modelo_->IndiceDe(gerador);
  if (!i.isValid())
    return false;
  // A changed selection runs lvGerdsSelectItem, so selecting from code also updates
  // GeradorEscolhido and ButtonOk.
  lvGerds->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect);
  lvGerds->setCurrentIndex(i);
  lvGerds->scrollTo(i);
  return true;
}

DEVICE *TwQUELVAR_GERADORES::Selecionado() const
{
  const QModelIndexList s = lvGerds->selectionModel()->selectedIndexes();
  DadosGerador *d = s.isEmpty() ? nullptr : modelo_->Registro(s.first());
  return d ? d->Gerador : nullptr;
}

// The search text is not read here, nor the checkbox in edtProcurarChange, so the control used
// last decides what is listed.
void TwQUELVAR_GERADORES::chkProtegidoClick()
{
  if (chkProtegido->isChecked()) {
    MostraGeradores(GeradoresProtegidos);
    return;
  }
  std::vector<DadosGerador *> todos;
  for (auto &d : TodosGeradores)
    todos.push_back(d.get());
  MostraGeradores(todos);
}

void TwQUELVAR_GERADORES::edtProcurarChange()
{
  std::vector<DadosGerador *> todos;
  for (auto &d : TodosGeradores)
    todos.push_back(d.get());
  const QString texto = edtProcurar->text();
  MostraGeradores(texto.isEmpty() ? todos : FiltraGeradores(texto, ContemTexto, todos));
}

void TwQUELVAR_GERADORES::lvGerdsSelectItem()
{
  DEVICE *g = Selecionado();
  // Losing the selection disables the button but leaves GeradorEscolhido as it was.
  ButtonOk->setEnabled(g != nullptr);
  if (g)
    GeradorEscolhido = g;
}

void TwQUELVAR_GERADORES::lvGerdsDblClick()
{
  if (DEVICE *g = Selecionado()) {
    GeradorEscolhido = g;
    done(Resultado::Ok);
  }
}

void TwQUELVAR_GERADORES::ButtonOkClick()
{
  // Without a selected row the earlier choice stands: select G1, then type a search, and Ok still
  // returns G1.
  if (DEVICE *g = Selecionado())
    GeradorEscolhido = g;
  done(Resultado::Ok);
}

void TwQUELVAR_GERADORES::ButtonCancelarClick()
{
  // Also discards the generator given to the constructor, so the caller finds null after a cancel.
  GeradorEscolhido = nullptr;
  done(Resultado::Cancela);
}
