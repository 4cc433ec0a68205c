/*
 * A report dialog compares the active and reactive power of devices before and after a load
 * change. The window writes formatted texts into the rows of a tree model, which keeps them in
 * order of addition and maps them to a flat list or to titled groups. Adding a device fixes its
 * original values, so it has to come before the change; updating it afterwards fills in the new
 * ones. Added rows reach the view at the next Organiza, which lays out the whole model under a
 * reset, while an update of a row already laid out is signalled at once. Showing the window
 * applies the grouping by loads and generators, writes the totals and aligns the titles above the
 * columns.
 */
#include "Nucleo/Ferramentas/Urelatorio.h"

#include "Nucleo/Ferramentas/AlteracaoCarga.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Uicons.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

constexpr int larguraValor = 90;
// Original and new values go through this one format, since ContaAfetados compares the resulting
// texts and not the numbers.
const char *const FORMATO = "0.00";

// The substation that holds a one-terminal device, through its connection's node and graph.
CONTAINER *Subestacao(DEVICE *device)
{
  // The cast yields null for a device that is not a SHUNT, and every later step passes the null
  // on. Callers therefore get null for a device without connection, node or graph, and both
  // Caminho and Grupos accept that.
  auto *sh = dynamic_cast<SHUNT *>(device);
  NO *no = sh ? sh->no() : nullptr;
  GRAFO *g = no ? no->grafo() : nullptr;
  return g ? g->container() : nullptr;
}

QString Caminho(CONTAINER *c)
{
  // Walks from the container up to the root and prepends, so the outermost name comes first: "C"
  // inside "B" inside "A" gives A\B\C. A null container gives an empty path.
  QStringList nomes;
  for (; c; c = c->parent())
    nomes.prepend(DoMotor(c->name()));
  return nomes.join('\\');
}

QString Dica(const ModeloRelatorio::Linha &l)
{
  using C = ModeloRelatorio;
  // The arg calls bind to their own strings before the + joins the parts, so a % in a device name
  // or path is not taken for a placeholder.
  return DoMotor(l.device->name()) + " (" + DoMotor(l.device->type()).toLower() + ")\n" +
         Caminho(Subestacao(l.device)) + "\n\n" +
         QString("Potência Ativa\nOriginal: %1 MW\nNova:     %2 MW\n")
             .arg(l.textos[C::AtivaOriginal], l.textos[C::AtivaNova]) +
         "\n" +
         QString("Potência Reativa\nOriginal: %1 Mvar\nNova:     %2 Mvar")
             .arg(l.textos[C::ReativaOriginal], l.textos[C::ReativaNova]);
}

} // namespace

// ---- ModeloRelatorio ------------------------------------------------------------------------------

ModeloRelatorio::ModeloRelatorio(QObject *pai) : QAbstractItemModel(pai) {}

// Returns the row index of the device, appending a row if it has none. The index stays the
// device's key in linhas_ and posicoes_, so the two must grow together and rows must not be
// reordered. No row insertion is signalled to the views: a new row has no place in the layout
// until Organiza runs.
int ModeloRelatorio::Adiciona(DEVICE *device, bool &nova)
{
  // The current size is the index the new row will get; when the device is already present,
  // try_emplace leaves the stored index alone and the size is ignored.
  auto [it, inserida] = indice_.try_emplace(device, static_cast<int>(linhas_.size()));
  nova = inserida;
  if (inserida) {
    linhas_.push_back({device, {}});
    posicoes_.push_back({});
  }
  return it->second;
}

// Returns -1 for a device that was not added, which AtualizaDispositivo relies on to ignore it.
int ModeloRelatorio::Indice(DEVICE *device) const
{
  auto it = indice_.find(device);
  return it == indice_.end() ? -1 : it->second;
}

// Translates a row index into its present place in the tree and asks the views to redraw all its
// columns. A row the current grouping leaves out has no place, so nothing is emitted; its new
// texts appear when a later Organiza includes it.
void ModeloRelatorio::Alterada(int i)
{
  const Posicao &p = posicoes_[static_cast<size_t>(i)];
  if (p.linha < 0)
    return;
  const QModelIndex pai = p.grupo < 0 ? QModelIndex() : index(p.grupo, 0);
  emit dataChanged(index(p.linha, 0, pai), index(p.linha, NColunas - 1, pai));
}

// Returns row indices in order of description and leaves linhas_ untouched, because indice_,
// posicoes_ and the groups refer to rows by index. Case is ignored, and the stable sort keeps rows
// with equal names in the order they were added.
std::vector<int> ModeloRelatorio::OrdemPorNome() const
{
  std::vector<int> ordem(linhas_.size());
  std::iota(ordem.begin(), ordem.end(), 0);
  std::stable_sort(ordem.begin(), ordem.end(), [this](int a, int b) {
    return QString::compare(linhas_[a].textos[Descricao], linhas_[b].textos[Descricao],
                            Qt::CaseInsensitive) < 0;
  });
  return ordem;
}

// Replaces the layout: grupos_ when grouped, plano_ otherwise, with the other one emptied; the
// groups passed are ignored for a flat list. The reset makes the view forget expanded and spanned
// rows, so ppmnAgruparClick sets them again afterwards.
void ModeloRelatorio::Organiza(bool agrupado, std::vector<Grupo> grupos)
{
  beginResetModel();
  agrupado_ = agrupado;
  // posicoes_ is the inverse of the layout and is cleared first, so that rows left out of the
  // groups do not keep an old place. If group 1 holds rows {4, 2}, row 4 gets {1, 0} and row 2
  // gets {1, 1}. One place is stored per row, so a row may belong to one group at most.
  std::fill(posicoes_.begin(), posicoes_.end(), Posicao{});
  if (agrupado) {
    plano_.clear();
    grupos_ = std::move(grupos);
    for (int g = 0; g < static_cast<int>(grupos_.size()); ++g)
      for (int k = 0; k < static_cast<int>(grupos_[g].linhas.size()); ++k)
        posicoes_[grupos_[g].linhas[k]] = {g, k};
  } else {
    grupos_.clear();
    plano_ = OrdemPorNome();
    for (int k = 0; k < static_cast<int>(plano_.size()); ++k)
      posicoes_[plano_[k]] = {-1, k};
  }
  endResetModel();
}

QModelIndex ModeloRelatorio::index(int row, int column, const QModelIndex &parent) const
{
  if (!hasIndex(row, column, parent))
    return {};
  // Top-level items carry 0, a group's rows their group's position plus 1.
  return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

// Undoes the numbering of index(): an item with id 3 lies under the group at row 2, whose own id
// is 0. Parents are given in column 0, the column under which rowCount reports children.
QModelIndex ModeloRelatorio::parent(const QModelIndex &filho) const
{
  if (!filho.isValid() || filho.internalId() == 0)
    return {};
  return createIndex(static_cast<int>(filho.internalId() - 1), 0, quintptr(0));
}

int ModeloRelatorio::rowCount(const QModelIndex &parent) const
{
  if (!parent.isValid())
    return static_cast<int>(agrupado_ ? grupos_.size() : plano_.size());
  // Children exist only under column 0 of a group header. Device rows in a group have a nonzero
  // id, and a flat list has no second level; testing agrupado_ also keeps the access below away
  // from an empty grupos_.
  if (parent.column() != 0 || parent.internalId() != 0 || !agrupado_)
    return 0;
  return static_cast<int>(grupos_[static_cast<size_t>(parent.row())].linhas.size());
}

int ModeloRelatorio::columnCount(const QModelIndex &) const { return NColunas; }

// Null means an invalid index or a group header; data() and flags() tell headers from devices by
// it.
const ModeloRelatorio::Linha *ModeloRelatorio::LinhaDe(const QModelIndex &indice) const
{
  if (!indice.isValid())
    return nullptr;
  if (indice.internalId() != 0)
    return &linhas_[grupos_[indice.internalId() - 1].linhas[static_cast<size_t>(indice.row())]];
  return agrupado_ ? nullptr : &linhas_[plano_[static_cast<size_t>(indice.row())]];
}

QVariant ModeloRelatorio::data(const QModelIndex &indice, int papel) const
{
  if (!indice.isValid())
    return {};
  const Linha *l = LinhaDe(indice);
  // The index was checked above, so a null row can only be a header here, and indice.row() is the
  // position of its group.
  if (!l) {
    // A group's header.
    const Grupo &g = grupos_[static_cast<size_t>(indice.row())];
    if (papel == Qt::DisplayRole && indice.column() == 0)
      return g.titulo;
    if (papel == Qt::FontRole) {
      QFont f;
      f.setBold(true);
      return f;
    }
    return {};
  }
  switch (papel) {
  case Qt::DisplayRole:
    return l->textos[indice.column()];
  case Qt::TextAlignmentRole:
    return indice.column() >= AtivaOriginal ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  case Qt::ToolTipRole:
    return Dica(*l);
  case Qt::UserRole:
    // The device travels as a void pointer, so a reader of this role has to take it out as void *
    // and cast it back to DEVICE *.
    return QVariant::fromValue(static_cast<void *>(l->device));
  default:
    return {};
  }
}

QVariant ModeloRelatorio::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
  // "Original" and "Nova" occur twice on purpose: the labels in PanelTitulos above the header say
  // which pair is active and which is reactive power.
  static const char *const titulos[NColunas] = {"Descrição", "Modelo", "Original", "Nova", "Original", "Nova"};
  if (orientacao != Qt::Horizontal || secao < 0 || secao >= NColunas)
    return {};
  if (papel == Qt::DisplayRole)
    return QString::fromUtf8(titulos[secao]);
  if (papel == Qt::TextAlignmentRole && secao >= AtivaOriginal)
    return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags ModeloRelatorio::flags(const QModelIndex &indice) const
{
  if (!indice.isValid())
    return Qt::NoItemFlags;
  // Headers are enabled but not selectable, so a selection holds device rows alone.
  return LinhaDe(indice) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                         : Qt::ItemIsEnabled;
}

// ---- TwRELATORIO ----------------------------------------------------------------------------------

TwRELATORIO::TwRELATORIO(QWidget *pai) : DialogoBase(pai)
{
  setObjectName("wRELATORIO");
  setWindowTitle("Relatório de Alteração Automática de Carga");
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setMinimumSize(630, 260);
  resize(630, 260);

  ppmnAgrupar = Cria<QMenu>(this, "ppmnAgrupar");
  grupoAgrupar_ = Cria<QActionGroup>(this, "grupoAgrupar");
  // The tag stored in the action selects the grouping: Grupos builds 1 to 5, and 6 falls outside
  // the range that ppmnAgruparClick treats as grouped.
  auto item = [this](QAction *&a, const char *nome, int tag, const char *texto, int imagem) {
    a = Cria<QAction>(this, nome, QString::fromUtf8(texto));
    a->setData(tag);
    a->setCheckable(true);
    a->setIcon(ListaFiguras("agrupar").value(imagem));
    grupoAgrupar_->addAction(a);
    ppmnAgrupar->addAction(a);
    // Connected to triggered, which setChecked does not emit, so ppmnAgruparClick can check the
    // action itself without calling itself again.
    connect(a, &QAction::triggered, this, [this, a] { ppmnAgruparClick(a); });
  };
  item(opAgruparArea, "opAgruparArea", 1, "Á&rea", 1);
  item(opAgruparSubest, "opAgruparSubest", 2, "&Subestação", 0);
  ppmnAgrupar->addSeparator()->setObjectName("N1");
  item(opAgruparCG, "opAgruparCG", 3, "C&argas e Geradores", -1);
  item(opAgruparCargas, "opAgruparCargas", 4, "Apenas &Cargas", 5);
  item(opAgruparGeradores, "opAgruparGeradores", 5, "Apenas &Geradores", 3);
  ppmnAgrupar->addSeparator()->setObjectName("N2");
  item(opNaoAgrupar, "opNaoAgrupar", 6, "&Não Agrupar", -1);
  // This marks the action without laying anything out; FormShow applies the grouping.
  opAgruparCG->setChecked(true);

  auto *pnlBaixo = Cria<QWidget>(this, "pnlBaixo");
  tbrExibicao = Cria<QToolBar>(pnlBaixo, "tbrExibicao");
  tbrExibicao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  lblAgrupar = Cria<QLabel>(tbrExibicao, "lblAgrupar", "Agrupar por:");
  tbtnAgrupar = Cria<QToolButton>(tbrExibicao, "tbtnAgrupar");
  tbtnAgrupar->setText("Agrupar por");
  tbtnAgrupar->setToolTip("Mudar forma de agrupamento do relatório.");
  tbtnAgrupar->setMenu(ppmnAgrupar);
  // With this mode the arrow opens the menu, while a click on the button itself emits clicked and
  // steps to the next grouping.
  tbtnAgrupar->setPopupMode(QToolButton::MenuButtonPopup);
  tbtnAgrupar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbrExibicao->addWidget(lblAgrupar);
  tbrExibicao->addWidget(tbtnAgrupar);
  btnFechar = Cria<QPushButton>(pnlBaixo, "btnFechar", "&Fechar");
  btnFechar->setDefault(true);
  btnAjuda = Cria<QPushButton>(pnlBaixo, "btnAjuda", "&Ajuda");
  auto *linhaBaixo = new QHBoxLayout(pnlBaixo);
  linhaBaixo->setContentsMargins(0, 0, 0, 0);
  linhaBaixo->addWidget(tbrExibicao);
  linhaBaixo->addStretch(1);
  linhaBaixo->addWidget(btnFechar);
  linhaBaixo->addWidget(btnAjuda);

  // The titles over the column pairs, placed from the columns' positions (FormResize).
  PanelTitulos = Cria<QWidget>(this, "PanelTitulos");
  // A plain child widget does not paint its own background by default; without this the white
  // palette below would have no effect.
  PanelTitulos->setAutoFillBackground(true);
  QPalette branco = PanelTitulos->palette();
  branco.setColor(QPalette::Window, Qt::white);
  PanelTitulos->setPalette(branco);
  auto titulo = [this](const char *nome, const char *texto) {
    auto *l = Cria<QLabel>(PanelTitulos, nome, QString::fromUtf8(texto));
    l->setAlignment(Qt::AlignCenter);
    return l;
  };
  lblDispositivo = titulo("lblDispositivo", "Dispositivo");
  lblPotenciaAtiva = titulo("lblPotenciaAtiva", "Potência Ativa (MW)");
  lblPotenciaReativa = titulo("lblPotenciaReativa", "Potência Reativa (Mvar)");
  separador1 = Cria<QFrame>(PanelTitulos, "separador1");
  separador2 = Cria<QFrame>(PanelTitulos, "separador2");
  for (QFrame *s : {separador1, separador2}) {
    s->setFrameShape(QFrame::VLine);
    s->setFrameShadow(QFrame::Sunken);
    s->setFixedWidth(2);
  }
  PanelTitulos->setFixedHeight(lblDispositivo->sizeHint().height() + 6);

  modelo_ = new ModeloRelatorio(this);
  lstRelatorio = Cria<QTreeView>(this, "lstRelatorio");
  lstRelatorio->setModel(modelo_);
  lstRelatorio->setRootIsDecorated(false);
  lstRelatorio->setUniformRowHeights(true);
  lstRelatorio->setIndentation(0);
  lstRelatorio->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstRelatorio->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstRelatorio->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Together with the missing root decoration and zero indentation this keeps the groups
  // permanently open, as expandAll leaves them, and makes headers look like title rows.
  lstRelatorio->setItemsExpandable(false);
  lstRelatorio->setAllColumnsShowFocus(true);
  lstRelatorio->header()->setSectionsClickable(false);
  lstRelatorio->header()->setStretchLastSection(false);
  // The widths can be set only after setModel, since the header has no sections before it has a
  // model.
  for (int c = ModeloRelatorio::AtivaOriginal; c < ModeloRelatorio::NColunas; ++c)
    lstRelatorio->setColumnWidth(c, larguraValor);
  lstRelatorio->setItemDelegate(
      new DelegadoGrade(lstRelatorio, QPalette::Midlight, DelegadoGrade::Titulos::SemLinhas));

  StatusBar = Cria<QStatusBar>(this, "StatusBar");
  StatusBar->setSizeGripEnabled(false);

  auto *l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->addWidget(pnlBaixo);
  l->addWidget(PanelTitulos);
  l->addWidget(lstRelatorio, 1);
  l->addWidget(StatusBar);

  connect(btnFechar, &QPushButton::clicked, this, &TwRELATORIO::btnFecharClick);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(72); });
  connect(tbtnAgrupar, &QToolButton::clicked, this, &TwRELATORIO::tbtnAgruparClick);
  // The titles are not part of the header, so whatever moves a column has to place them again: a
  // resized section, a changed header geometry or a horizontal scroll.
  connect(lstRelatorio->header(), &QHeaderView::sectionResized, this, &TwRELATORIO::FormResize);
  connect(lstRelatorio->header(), &QHeaderView::geometriesChanged, this, &TwRELATORIO::FormResize);
  connect(lstRelatorio->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TwRELATORIO::FormResize);
  FormCreate();
}

void TwRELATORIO::FormCreate() { modelo_->Organiza(false, {}); }

double TwRELATORIO::PotenciaAtiva(DEVICE *device) { return PuParaMW(PotenciaAtivaPu(device)); }
// The conversion to MW serves for Mvar too, because active and reactive power share the same base.
double TwRELATORIO::PotenciaReativa(DEVICE *device) { return PuParaMW(PotenciaReativaPu(device)); }

void TwRELATORIO::AdicionaDispositivo(DEVICE *device)
{
  bool nova = false;
  const int i = modelo_->Adiciona(device, nova);
  // A repeated call must not touch the row: its original values were taken at the first call, and
  // reading the device again after the change would overwrite them.
  if (!nova)
    return;
  ModeloRelatorio::Linha &l = modelo_->Em(i);
  l.textos[ModeloRelatorio::Descricao] = DoMotor(device->name());
  l.textos[ModeloRelatorio::Modelo] = DescricaoModelo(device);
  l.textos[ModeloRelatorio::AtivaOriginal] = FormatFloat(FORMATO, PotenciaAtiva(device));
  // Until AtualizaDispositivo runs, the new value reads as zero, written just as FORMATO would
  // write it so that the text comparison in ContaAfetados holds.
  l.textos[ModeloRelatorio::AtivaNova] = "0.00";
  l.textos[ModeloRelatorio::ReativaOriginal] = FormatFloat(FORMATO, PotenciaReativa(device));
  l.textos[ModeloRelatorio::ReativaNova] = "0.00";
}

void TwRELATORIO::AtualizaDispositivo(DEVICE *device)
{
  MODEL *m = device ? device->model() : nullptr;
  // A null device, one without a model or one whose model has no parameters leaves the row as it
  // is.
  if (!m || m->maxparm() == 0)
    return;
  const int i = modelo_->Indice(device);
  // Devices that were never added are skipped, so AtualizaTodos can run over the full list even
  // when the report holds just the generators.
  if (i < 0)
    return;
  ModeloRelatorio::Linha &l = modelo_->Em(i);
  l.textos[ModeloRelatorio::AtivaNova] = FormatFloat(FORMATO, PotenciaAtiva(device));
  l.textos[ModeloRelatorio::ReativaNova] = FormatFloat(FORMATO, PotenciaReativa(device));
  // The signal comes after both texts are stored, since the views read them again in response.
  modelo_->Alterada(i);
}

void TwRELATORIO::AdicionaTodos()
{
  for (DEVICE *d : ListaDispositivos(FiltroTodos))
    AdicionaDispositivo(d);
}

void TwRELATORIO::AtualizaTodos()
{
  for (DEVICE *d : ListaDispositivos(FiltroTodos))
    AtualizaDispositivo(d);
}

void TwRELATORIO::AdicionaGeradores()
{
  for (DEVICE *d : ListaDispositivos("GERADOR"))
    AdicionaDispositivo(d);
}

void TwRELATORIO::AtualizaGeradores()
{
  for (DEVICE *d : ListaDispositivos("GERADOR"))
    AtualizaDispositivo(d);
}

int TwRELATORIO::NumeroLinhas() const { return static_cast<int>(modelo_->Linhas().size()); }

int TwRELATORIO::ContaAfetados() const
{
  using C = ModeloRelatorio;
  int n = 0;
  // The comparison works at the precision shown: 10.001 and 10.004 MW both read "10.00" and do not
  // count, while 10.00 against 10.01 does. A device that differs in both powers counts once.
  for (const C::Linha &l : modelo_->Linhas())
    if (l.textos[C::AtivaOriginal] != l.textos[C::AtivaNova] ||
        l.textos[C::ReativaOriginal] != l.textos[C::ReativaNova])
      ++n;
  return n;
}

void TwRELATORIO::FormShow()
{
  // The grouping comes first because it puts the added rows into the layout; the columns can then
  // be fitted to their contents, and the titles placed over the final widths. Each showing returns
  // to this grouping, whatever was chosen before.
  ppmnAgruparClick(opAgruparCG);
  EscreveStatus();
  for (int c : {ModeloRelatorio::Descricao, ModeloRelatorio::Modelo})
    lstRelatorio->resizeColumnToContents(c);
  FormResize();
}

void TwRELATORIO::EscreveStatus()
{
  // The totals cover all rows of the model, including those the current grouping hides, so they do
  // not change with the grouping.
  const int n = NumeroLinhas();
  QString texto;
  if (n == 0) {
    texto = "Nenhum dispositivo listado.";
  } else {
    texto = n == 1 ? QString("Apenas 1 dispositivo listado, ")
                   : QString("Total de %1 dispositivos listados, ").arg(n);
    const int a = ContaAfetados();
    texto += a == 0 ? QString("nenhum afetado.")
             : a == 1 ? QString("apenas 1 afetado.")
                      : QString("%1 afetados.").arg(a);
  }
  StatusBar->showMessage(texto);
}

void TwRELATORIO::btnFecharClick() { done(Resultado::Ok); }

// Builds the groups for a menu tag from the rows sorted by name, so the rows inside a group are
// sorted as well. A tag outside 1 to 5 gives no groups.
std::vector<ModeloRelatorio::Grupo> TwRELATORIO::Grupos(int tag) const
{
  using G = ModeloRelatorio::Grupo;
  std::vector<G> grupos;
  const std::vector<int> ordem = modelo_->OrdemPorNome();
  const auto &linhas = modelo_->Linhas();
  auto tipo = [&](int i) { return linhas[static_cast<size_t>(i)].device->type(); };
  if (tag == 1 || tag == 2) {
    // Groups by area or substation appear in the order of their first device, not of their titles:
    // if "A1" is in substation "Z" and "B1" in "M", "Z" comes first. The key is the title, so
    // containers of the same name share one group, and devices without a container gather under an
    // empty title.
    QHash<QString, int> porTitulo;
    for (int i : ordem) {
      CONTAINER *se = Subestacao(linhas[static_cast<size_t>(i)].device);
      // Tag 2 takes the substation itself, tag 1 the container directly above it.
      CONTAINER *c = tag == 2 ? se : se ? se->parent() : nullptr;
      const QString titulo = c ? DoMotor(c->name()) : QString();
      auto it = porTitulo.find(titulo);
      if (it == porTitulo.end()) {
        it = porTitulo.insert(titulo, static_cast<int>(grupos.size()));
        grupos.push_back({titulo, {}});
      }
      grupos[static_cast<size_t>(*it)].linhas.push_back(i);
    }
  } else if (tag == 3) {
    // Both groups are created up front, so a header shows even with no rows below it. Whatever is
    // not "CARGA" goes to the second one.
    grupos = {G{"Carga", {}}, G{"Gerador", {}}};
    for (int i : ordem)
      grupos[std::strcmp(tipo(i), "CARGA") == 0 ? 0 : 1].linhas.push_back(i);
  } else if (tag == 4 || tag == 5) {
    const char *t = tag == 4 ? "CARGA" : "GERADOR";
    grupos = {G{tag == 4 ? "Carga" : "Gerador", {}}};
    for (int i : ordem)
      if (std::strcmp(tipo(i), t) == 0)
        grupos[0].linhas.push_back(i);
  }
  return grupos;
}

void TwRELATORIO::ppmnAgruparClick(QAction *item)
{
  // tbtnAgruparClick passes null when the menu has no actions.
  if (!item)
    return;
  tbtnAgrupar->setText(item->text());
  tbtnAgrupar->setIcon(item->icon());
  // Needed when the call comes from FormShow or the button and not from the menu; the action group
  // then unchecks the previous choice.
  item->setChecked(true);
  const int tag = item->data().toInt();
  const bool agrupado = tag >= 1 && tag <= 5;
  modelo_->Organiza(agrupado, agrupado ? Grupos(tag) : std::vector<ModeloRelatorio::Grupo>{});
  lstRelatorio->setRootIsDecorated(false);
  // Organiza has just reset the model, so the spanned titles and the expansion are set anew each
  // time.
  if (agrupado) {
    for (int g = 0; g < modelo_->rowCount(); ++g)
      lstRelatorio->setFirstColumnSpanned(g, QModelIndex(), true);
    lstRelatorio->expandAll();
  }
}

void TwRELATORIO::tbtnAgruparClick()
{
  const QList<QAction *> itens = ppmnAgrupar->actions();
  int atual = -1;
  for (int i = 0; i < itens.size() && atual < 0; ++i)
    if (itens[i]->isChecked())
      atual = i;
  QAction *proximo = nullptr;
  if (atual < 0) {
    proximo = itens.value(0);
  } else {
    // Steps forward cyclically over the separators, which are actions of the menu too. From
    // "Subestação" at 1, position 2 is a separator and 3 is chosen; from "Não Agrupar" at 7, (7 +
    // 1) % 8 returns to 0. The bound lets k go full circle, so the search ends even if no other
    // entry qualifies.
    for (int k = 1; k <= itens.size() && !proximo; ++k) {
      QAction *a = itens[(atual + k) % itens.size()];
      if (!a->isSeparator())
        proximo = a;
    }
  }
  ppmnAgruparClick(proximo);
}

void TwRELATORIO::resizeEvent(QResizeEvent *e)
{
  DialogoBase::resizeEvent(e);
  FormResize();
}

void TwRELATORIO::FormResize()
{
  // Each title spans its column pair; a separator of width w sits at the start of the second
  // and third pairs, the title after it keeping w less.
  const QHeaderView *h = lstRelatorio->header();
  // Column positions are relative to the tree's viewport, the labels to PanelTitulos; this offset
  // converts one to the other through the window's coordinates.
  const int origem = lstRelatorio->viewport()->mapTo(this, QPoint(0, 0)).x() - PanelTitulos->x();
  const int w = separador1->width(), altura = PanelTitulos->height();
  // The position already includes the horizontal scroll, so it may be negative and the titles
  // slide out with their columns.
  auto x = [&](int coluna) { return origem + h->sectionViewportPosition(coluna); };
  auto largura = [&](int c1, int c2) { return h->sectionSize(c1) + h->sectionSize(c2); };
  // With x2 = 300, value columns of 90 and w = 2, the first separator starts at 300, the active
  // power title takes 178 pixels from 302, and the second separator starts at 480.
  const int x2 = x(ModeloRelatorio::AtivaOriginal), x4 = x(ModeloRelatorio::ReativaOriginal);
  lblDispositivo->setGeometry(x(ModeloRelatorio::Descricao), 0, largura(0, 1), altura);
  separador1->setGeometry(x2, 0, w, altura);
  lblPotenciaAtiva->setGeometry(x2 + w, 0, largura(2, 3) - w, altura);
  separador2->setGeometry(x4, 0, w, altura);
  lblPotenciaReativa->setGeometry(x4 + w, 0, largura(4, 5) - w, altura);
}
