/*
 * Searches the network by name or number and takes the user to the result chosen. A click on the
 * search button freezes the text, opens a reset of the result model, walks either the whole area
 * tree or the one substation of a diagram, and closes the reset with a sort. Each match is stored
 * as a caption, a type code and an untyped pointer, and VaiPara later uses the code to cast that
 * pointer back. The results own nothing, so they are valid only as long as the network objects
 * they point to.
 */
#include "Nucleo/Ulocaliz.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Procura.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "see/devcpmd.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"

#include <QAbstractListModel>
#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

DiagramaBusca DiagramaLocaliz;
QPointer<TwLOCALIZ> wLOCALIZ;

namespace {

// tipo decides what objeto really is: AREA for tpArea, SUBEST for tpSubestacao, RAMO for tpSerie,
// GRND for tpShunt, NO for tpBarramento, and DEVICE for lines, meters and relays. A pointer must
// go in as exactly that type, since a cast through void* does not adjust for base classes.
struct Achado
{
  QString texto;
  int tipo;
  void *objeto;
};

constexpr int TamanhoIcone = 32;

} // namespace

// The results, sorted by caption as Portuguese orders words, ignoring case; equal captions keep the
// order they were found in.
class TwLOCALIZ::ModeloLocaliz : public QAbstractListModel
{
public:
  using QAbstractListModel::QAbstractListModel;

  // Opens a model reset that Termina must close. Adiciona relies on it: it appends rows without
  // announcing them to the view.
  void Comeca()
  {
    beginResetModel();
    achados_.clear();
  }
  void Adiciona(const QString &texto, int tipo, void *objeto) { achados_.push_back({texto, tipo, objeto}); }
  void Termina()
  {
    QCollator ordem(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ordem.setCaseSensitivity(Qt::CaseInsensitive);
    // The collation key of each caption is computed once, instead of at each comparison of the
    // sort. The items are moved into the pairs and back again; achados_ keeps its length
    // meanwhile, so its slots can be assigned by index.
    std::vector<std::pair<QCollatorSortKey, Achado>> chaves;
    chaves.reserve(achados_.size());
    for (Achado &a : achados_)
      chaves.emplace_back(ordem.sortKey(a.texto), std::move(a));
    std::stable_sort(chaves.begin(), chaves.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    for (size_t i = 0; i < chaves.size(); ++i)
      achados_[i] = std::move(chaves[i].second);
    endResetModel();
  }
  // Null for an invalid or outdated index. The pointer points into the vector, so it holds only
  // until the next search.
  const Achado *Item(const QModelIndex &i) const
  {
    return i.isValid() && i.row() < static_cast<int>(achados_.size()) ? &achados_[i.row()] : nullptr;
  }

  int rowCount(const QModelIndex &pai = {}) const override
  {
    return pai.isValid() ? 0 : static_cast<int>(achados_.size());
  }
  QVariant data(const QModelIndex &i, int papel) const override
  {
    const Achado *a = Item(i);
    if (!a)
      return {};
    switch (papel) {
    case Qt::DisplayRole:
      return a->texto;
    case Qt::DecorationRole:
      // The type code is also the index into the icon list, so the order of the "localiz" figures
      // has to follow the tp codes. A code outside the list gives an empty icon.
      return imagens_.value(a->tipo);
    case Qt::UserRole:
      return QVariant::fromValue(a->objeto);
    case PapelImagem:
      return a->tipo;
    default:
      return {};
    }
  }

private:
  std::vector<Achado> achados_;
  QList<QIcon> imagens_ = ListaFiguras("localiz");
};

TwLOCALIZ::TwLOCALIZ(QWidget *dono) : DialogoBase(dono)
{
  setObjectName("wLOCALIZ");
  setWindowTitle("Localizar na Rede Elétrica....");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  wLOCALIZ = this;

  auto *linha = new QHBoxLayout(this);

  GroupPesquisa = Cria<QGroupBox>(this, "GroupPesquisa", "Pesquisa");
  auto *pesquisa = new QVBoxLayout(GroupPesquisa);
  EditPesquisa = Cria<QLineEdit>(GroupPesquisa, "EditPesquisa");
  BitBtnProcurar = Cria<QPushButton>(GroupPesquisa, "BitBtnProcurar", " Procurar...");
  // Enter in the edit already starts the search through returnPressed; as an auto-default button
  // of the dialog this one would be pressed by the same key and search again.
  BitBtnProcurar->setAutoDefault(false);
  auto *procura = new QHBoxLayout;
  procura->addWidget(EditPesquisa, 1);
  procura->addWidget(BitBtnProcurar);
  pesquisa->addLayout(procura);

  // One grid for the three sections, so that their boxes line up in two columns.
  auto *grade = new QGridLayout;
  int fila = 0;
  auto secao = [&](const char *nome, const char *texto) {
    auto *l = Cria<QLabel>(GroupPesquisa, nome, texto);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    grade->addWidget(l, fila++, 0, 1, 2);
  };
  // Column 0 opens a new row and column 1 joins the row just opened, so boxes must be created in
  // pairs, left one first. After the title in row 0, CheckPorArea takes row 1 and moves fila to 2,
  // and CheckPorBarraN goes to fila - 1, again row 1.
  auto marca = [&](const char *nome, const char *texto, bool ligada, int coluna) {
    auto *c = Cria<QCheckBox>(GroupPesquisa, nome, texto);
    c->setChecked(ligada);
    grade->addWidget(c, coluna == 0 ? fila : fila - 1, coluna);
    if (coluna == 0)
      ++fila;
    return c;
  };

  secao("lblProcurarPor", "Procurar por....");
  CheckPorArea = marca("CheckPorArea", "Áreas", true, 0);
  CheckPorBarraN = marca("CheckPorBarraN", "Barramentos (nº)", true, 1);
  CheckPorSubest = marca("CheckPorSubest", "Subestações", true, 0);
  CheckPorBarra = marca("CheckPorBarra", "Barramentos (Nome)", true, 1);
  CheckPorLinha = marca("CheckPorLinha", "Linhas de Transmissão", true, 0);
  CheckPorDisp = marca("CheckPorDisp", "Dispositivos", true, 1);
  CheckPorProtecao = marca("CheckPorProtecao", "Proteção", true, 0);
  CheckPorMedid = marca("CheckPorMedid", "Medidores", true, 1);
  secao("lblProcurarDentro", "Procurar dentro de....");
  CheckDentroArea = marca("CheckDentroArea", "Áreas", true, 0);
  CheckDentroSubest = marca("CheckDentroSubest", "Subestações", true, 1);
  secao("lblFiltro", "Filtro de pesquisa");
  CheckFullWord = marca("CheckFullWord", "Coincidir palavra inteira", false, 0);
  pesquisa->addLayout(grade);
  pesquisa->addStretch(1);
  linha->addWidget(GroupPesquisa);

  GroupResultado = Cria<QGroupBox>(this, "GroupResultado", "Resultado");
  auto *resultado = new QVBoxLayout(GroupResultado);
  ListView = Cria<QListView>(GroupResultado, "ListView");
  resultados_ = new ModeloLocaliz(this);
  ListView->setModel(resultados_);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setMovement(QListView::Static);
  ListView->setResizeMode(QListView::Adjust);
  ListView->setWrapping(true);
  ListView->setContextMenuPolicy(Qt::CustomContextMenu);
  resultado->addWidget(ListView);
  linha->addWidget(GroupResultado, 1);

  PopupMenu = Cria<QMenu>(this, "PopupMenu");
  Visualizarcones1 = PopupMenu->addAction("Visualizar Ícones");
  Visualizarcones1->setObjectName("Visualizarcones1");
  VisualizarLista1 = PopupMenu->addAction("Visualizar Lista");
  VisualizarLista1->setObjectName("VisualizarLista1");

  connect(BitBtnProcurar, &QPushButton::clicked, this, &TwLOCALIZ::BitBtnProcurarClick);
  connect(EditPesquisa, &QLineEdit::returnPressed, this, &TwLOCALIZ::BitBtnProcurarClick);
  connect(ListView, &QListView::doubleClicked, this, &TwLOCALIZ::ListViewDblClick);
  // A scroll area reports this position in the coordinates of its viewport, hence the mapping
  // through viewport() and not through the list itself.
  connect(ListView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { PopupMenu->popup(ListView->viewport()->mapToGlobal(p)); });
  connect(Visualizarcones1, &QAction::triggered, this, &TwLOCALIZ::Visualizarcones1Click);
  connect(VisualizarLista1, &QAction::triggered, this, &TwLOCALIZ::VisualizarLista1Click);

  Visualizarcones1Click();
  setMinimumSize(656, 334);
  resize(656, 334);
}

TwLOCALIZ::~TwLOCALIZ() = default;

// The object name doubles as the mode switch, so renaming the dialog changes what is searched. A
// registered diagram window alone is not enough.
bool TwLOCALIZ::ModoDiagrama() const
{
  return DiagramaLocaliz.Janela && objectName() == Unifilar;
}

void TwLOCALIZ::FormShow()
{
  if (!ModoDiagrama())
    return;
  // A diagram search covers the inside of one substation, so areas and the substation itself
  // cannot be results. With CheckDentroArea off, ProcuraSubestacao skips the substation's own name
  // and goes on to its contents.
  for (QCheckBox *c : {CheckPorArea, CheckDentroArea, CheckPorSubest}) {
    c->setChecked(false);
    c->setEnabled(false);
  }
}

void TwLOCALIZ::Visualizarcones1Click()
{
  // The view mode is set first because it can bring its own defaults for the other layout
  // properties.
  ListView->setViewMode(QListView::IconMode);
  ListView->setFlow(QListView::LeftToRight);
  ListView->setIconSize(QSize(TamanhoIcone, TamanhoIcone));
  ListView->setWordWrap(true);
}

void TwLOCALIZ::VisualizarLista1Click()
{
  ListView->setViewMode(QListView::ListMode);
  ListView->setFlow(QListView::TopToBottom);
  // With the flow from top to bottom, wrapping starts a new column when the height is used up.
  ListView->setWrapping(true);
  ListView->setIconSize(QSize(16, 16));
}

// ---- The search -----------------------------------------------------------------------------------

bool TwLOCALIZ::Coincide(const QString &candidato) const
{
  // Compares with the text stored at the click and not with the edit's present content, so one
  // search uses one text throughout.
  return TextoCoincide(candidato, Pesquisa, CheckFullWord->isChecked());
}

void TwLOCALIZ::BitBtnProcurarClick()
{
  Pesquisa = EditPesquisa->text();
  resultados_->Comeca();
  if (ModoDiagrama()) {
    // Subestacao is a callback that may be unset or may return null; in both cases the search ends
    // with an empty list.
    if (SUBEST *s = DiagramaLocaliz.Subestacao ? DiagramaLocaliz.Subestacao() : nullptr)
      ProcuraSubestacao(s);
  } else if (SistemaAtual && SistemaAtual->area()) {
    ProcuraArea(SistemaAtual->area());
  }
  // Reached on each branch, so with no network open the old results are cleared and the reset is
  // still closed.
  resultados_->Termina();
}

void TwLOCALIZ::ProcuraArea(AREA *area)
{
  const QString nome = DoMotor(area->name());
  // The boxes decide only whether the area itself is listed. The walk goes down in any case,
  // because substations further below may still hold matches. The engine's indices run from 1 to
  // the maximum inclusive.
  if (CheckDentroArea->isChecked() && CheckPorArea->isChecked() && Coincide(nome))
    resultados_->Adiciona("  Área [" + nome + "]", tpArea, area);
  for (int i = 1; i <= area->maxsubest(); ++i)
    ProcuraSubestacao(area->subest(i));
  for (int i = 1; i <= area->maxlt(); ++i)
    ProcuraLinha(area->lt(i));
  for (int i = 1; i <= area->maxarea(); ++i)
    if (AREA *sub = area->area(i))
      ProcuraArea(sub);
}

void TwLOCALIZ::ProcuraLinha(LT *linha)
{
  const QString nome = DoMotor(linha->name());
  // The cast to DEVICE comes before the pointer is stored as void*, because VaiPara reads it back
  // as a DEVICE.
  if (CheckDentroArea->isChecked() && CheckPorLinha->isChecked() && Coincide(nome))
    resultados_->Adiciona(" Linha [" + nome + "]", tpLinha, static_cast<DEVICE *>(linha));
}

void TwLOCALIZ::ProcuraSubestacao(SUBEST *subest)
{
  const QString nome = DoMotor(subest->name());
  // A substation counts as content of its area and so depends on CheckDentroArea; what lies inside
  // it depends on CheckDentroSubest, tested next.
  if (CheckDentroArea->isChecked() && CheckPorSubest->isChecked() && Coincide(nome))
    resultados_->Adiciona("  Subestação [" + nome + "]", tpSubestacao, subest);
  if (!CheckDentroSubest->isChecked())
    return;
  auto dispositivo = [](DEVICE *d) { return "Dispositivo [" + DoMotor(d->name()) + "]"; };
  // May be null: devices and busbars are then skipped, while meters and relays, which come from
  // the substation, are still searched.
  GRAFO *grafo = subest->grafo();
  if (grafo && CheckPorDisp->isChecked()) {
    for (int i = 1; i <= grafo->maxramo(); ++i) {
      RAMO *r = grafo->ramo(i);
      // Only branches of type 'S' or 'L' are asked for a device. The branch is what gets stored,
      // and VaiPara asks it for the device again.
      DEVICE *d = r->typ() == 'S' || r->typ() == 'L' ? r->device() : nullptr;
      if (d && Coincide(DoMotor(d->name())))
        resultados_->Adiciona(dispositivo(d), tpSerie, r);
    }
    for (int i = 1; i <= grafo->maxgrnd(); ++i) {
      GRND *g = grafo->grnd(i);
      SHUNT *d = g->shunt();
      if (d && Coincide(DoMotor(d->name())))
        resultados_->Adiciona(dispositivo(d), tpShunt, g);
    }
  }
  if (CheckPorMedid->isChecked())
    for (int i = 1; i <= subest->maxmedidor(); ++i) {
      MEDIDOR *m = subest->medidor(i);
      if (Coincide(DoMotor(m->name())))
        resultados_->Adiciona("Medidor [" + DoMotor(m->name()) + "]", tpMedidor, static_cast<DEVICE *>(m));
    }
  const bool porNome = CheckPorBarra->isChecked(), porNumero = CheckPorBarraN->isChecked();
  if (grafo && (porNome || porNumero))
    for (int i = 1; i <= grafo->maxno(); ++i) {
      NO *no = grafo->no(i);
      BARMTO *b = no->typ() == 'B' ? no->barmto() : nullptr;
      if (!b)
        continue;
      const QString nomeBarra = DoMotor(b->name());
      // One condition for both criteria, so a busbar that matches by name and by number is listed
      // once. Its caption shows the name even when the number matched.
      if ((porNome && Coincide(nomeBarra)) ||
          (porNumero && Coincide(QString::number(static_cast<unsigned>(no->id())))))
        resultados_->Adiciona("Barramento [" + nomeBarra + "]", tpBarramento, no);
    }
  if (CheckPorProtecao->isChecked())
    for (int i = 1; i <= subest->maxrele(); ++i) {
      RELE *r = subest->rele(i);
      if (Coincide(DoMotor(r->name())))
        resultados_->Adiciona("Relé [" + DoMotor(r->name()) + "]", tpRele, static_cast<DEVICE *>(r));
    }
}

// ---- Going to a result ----------------------------------------------------------------------------

void TwLOCALIZ::ListViewDblClick()
{
  const QModelIndex i = ListView->currentIndex();
  // The current index can outlive the selection, so an item counts only while it is selected.
  const Achado *a = ListView->selectionModel()->isSelected(i) ? resultados_->Item(i) : nullptr;
  if (!a)
    return;
  VaiPara(a->tipo, a->objeto);
  // The dialog closes even when VaiPara could not select the object, since VaiPara reports nothing
  // back.
  done(Resultado::Ok);
}

void TwLOCALIZ::VaiPara(int tipo, void *objeto)
{
  if (tipo == tpArea || tipo == tpSubestacao) {
    // Two casts on purpose: first to the exact type that was stored, then to the base. Going
    // straight from void* to CONTAINER would skip any adjustment of the address.
    auto *c = tipo == tpArea ? static_cast<CONTAINER *>(static_cast<AREA *>(objeto))
                             : static_cast<CONTAINER *>(static_cast<SUBEST *>(objeto));
    if (wINTERF)
      wINTERF->SelecionarObjeto(static_cast<const void *>(c));
    if (Paineis.MostraInicio)
      Paineis.MostraInicio(c);
    return;
  }
  // The device the result stands for, and the picture that shows it on a diagram.
  DEVICE *d = nullptr;
  PICT *figura = nullptr;
  switch (tipo) {
  case tpSerie:
    d = static_cast<RAMO *>(objeto)->device();
    break;
  case tpShunt:
    d = static_cast<GRND *>(objeto)->shunt();
    break;
  case tpBarramento:
    d = static_cast<NO *>(objeto)->barmto();
    break;
  // Lines, meters and relays arrive here, all stored as DEVICE pointers.
  default:
    d = static_cast<DEVICE *>(objeto);
  }
  // The selection itself happens inside this condition. If there is no device or main window, or
  // the selection is refused, the diagram is left as it is.
  if (!d || !wINTERF || !wINTERF->SelecionarObjeto(d))
    return;
  // A line is not asked for its picture, so figura stays null and the diagram step below is
  // skipped.
  if (tipo != tpLinha)
    figura = d->pict();
  if (figura && ModoDiagrama() && DiagramaLocaliz.LocalizaFigura)
    DiagramaLocaliz.LocalizaFigura(figura);
}
