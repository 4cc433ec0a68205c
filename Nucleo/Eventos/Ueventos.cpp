/*
 * Shows the disturbances of one EVENTS list in a sortable table and lets the user add, edit,
 * invert, delete, load and save them. The list holds the data; the table model keeps formatted
 * texts and a raw pointer per row, so a change of the list must be followed by MostraEventos or
 * AtualizaLista. A new event is built on a default target found in the area tree of SistemaAtual,
 * goes through its dialog and, once accepted, passes to the list. DGPR and CVPR events take a
 * separate path, where one dialog can yield several events. actListUpdate enables the actions
 * according to SistemaAtual, the rows and the selection.
 */
#include "Nucleo/Eventos/Ueventos.h"

#include "Nucleo/Eventos/Uapcb.h"
#include "Nucleo/Eventos/Uapcl.h"
#include "Nucleo/Eventos/Uabdj.h"
#include "Nucleo/Eventos/Ucvpr.h"
#include "Nucleo/Eventos/Udgpr.h"
#include "Nucleo/Eventos/Ufedj.h"
#include "Nucleo/Eventos/Umdpr.h"
#include "Nucleo/Eventos/Urmcb.h"
#include "Nucleo/Eventos/Urmcl.h"
#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Aplicacao.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/Numeros.h"
#include "Nucleo/Plataforma/Textos.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uicons.h"
#include "Nucleo/Uinterf.h"
#include "Nucleo/Uprocuralistview.h"
#include "apps/events.h"
#include "apps/eventscc.h"
#include "io/ioxml/ioevent.h"
#include "see/data/data.h"
#include "see/models/grpbuilt.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "utils/numeric/excecao.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The order is shared by the texts of a row, MinimoColuna and the titles in headerData, which are
// all indexed by these values; a new column must be placed alike in all of them.
enum Coluna { ColIcone, ColEvento, ColTempo, ColSubestacao, ColDispositivo, ColAplicado };

// Widths of the columns, and the least a user may narrow them to.
constexpr int LarguraIcone = 30, LarguraTempo = 70, LarguraSubestacao = 130, LarguraDispositivo = 100;
constexpr int LarguraAplicado = 60;
// Indexed by Coluna: the substation and device columns stop at 100 and the applied column at 30,
// while 0 leaves the event and time columns without a minimum.
constexpr int MinimoColuna[ModeloEventos::Colunas] = {LarguraIcone, 0, 0, 100, 100, 30};

// Seconds added to an event's time for its inverse: a fault applied at 1.0 gets its removal
// proposed at 1.05.
constexpr double AtrasoInverso = 0.05;

// The pattern with its "%s" replaced by the text.
QString Formata(int numero, const QString &texto)
{
  // A pattern without "%s" comes back unchanged. One replacement is made, so a "%s" inside the
  // inserted text stays as it is.
  QString padrao = Texto(numero);
  const qsizetype i = padrao.indexOf("%s");
  return i < 0 ? padrao : padrao.replace(i, 2, texto);
}

QString TipoCurto(int tipo)
{
  // Indexed by the event's tipo(), 0 to 5; a value outside that range falls back to entry 0
  // instead of reading past the table.
  static const char *const tipos[] = {"[INDEFINIDO]", "3F-T", "3F", "2F-T", "2F", "1F-T"};
  return QString::fromUtf8(tipo >= 0 && tipo <= 5 ? tipos[tipo] : tipos[0]);
}

QString NomeContainer(CONTAINER *c)
{
  // Null gives an empty cell here, not the "-" that NomeSubestacao shows in the dialogs.
  return c ? DoMotor(c->name()) : QString();
}

QString NomeDevice(DEVICE *d)
{
  return d ? DoMotor(d->name()) : QString();
}

CONTAINER *ContainerNo(NO *no)
{
  // Both links may be missing: no node, or a node without a graph. Either way the result is null,
  // which NomeContainer turns into an empty text.
  return no && no->grafo() ? no->grafo()->container() : nullptr;
}


} // namespace

const QList<QIcon> &ImagensEventos()
{
  // Loaded at the first call and kept for later ones. Indexes 0 and 1 are the sort arrows of the
  // header, 2 to 10 the event kinds; Descreve and CriaAcoes rely on the same numbers.
  static const QList<QIcon> imagens = ListaFiguras("eventos");
  return imagens;
}

// ---- Rows -----------------------------------------------------------------------------------------

ModeloEventos::ModeloEventos(QObject *pai) : ModeloLinhasEvento(pai)
{
  // -1 means no arrow; 0 and 1 are both the state of the arrow and its index in ImagensEventos.
  setas_.fill(-1);
}

// Builds the texts of one row by testing the event's concrete class. A class that matches no
// branch keeps image -1 and empty event, substation and device cells, but still shows its time and
// applied state.
LinhaEvento ModeloEventos::Descreve(DISTURB *ev)
{
  LinhaEvento l{ev, -1, {}, ev->applied()};
  auto &t = l.textos;
  // Null for events that are not on a device. porDevice dereferences it unchecked, so it may be
  // called just for classes derived from DISTDEVC.
  auto *distdevc = dynamic_cast<DISTDEVC *>(ev);
  auto porDevice = [&](int imagem, const QString &descricao) {
    l.imagem = imagem;
    t[ColEvento] = descricao;
    t[ColSubestacao] = NomeContainer(distdevc->subest());
    t[ColDispositivo] = NomeDevice(distdevc->devc);
  };
  auto porLista = [&](int imagem, int numero) {
    // The cast is unchecked: porLista is for DGPR and CVPR events alone.
    auto *d = static_cast<DISTLISTA *>(ev);
    l.imagem = imagem;
    t[ColEvento] = Formata(numero, DoMotor(d->parm));
    // devcs counts from 1. One device is shown by name and substation; three give "Diversas" and
    // "3 Dispositivos"; none gives an empty substation and "0 Dispositivos".
    if (d->devcs.n == 1) {
      DEVICE *dev = d->devcs[1]->devc;
      t[ColSubestacao] = NomeContainer(dev ? dev->container() : nullptr);
      t[ColDispositivo] = NomeDevice(dev);
    } else {
      t[ColSubestacao] = d->devcs.n > 1 ? QStringLiteral("Diversas") : QString();
      t[ColDispositivo] = QString::number(d->devcs.n) + " Dispositivos";
    }
  };
  if (auto *a = dynamic_cast<APCB *>(ev)) {
    l.imagem = 2;
    t[ColEvento] = Formata(1621, TipoCurto(a->tipo()));
    t[ColSubestacao] = NomeContainer(ContainerNo(a->no));
    t[ColDispositivo] = NumeroNo(a->no);
  } else if (auto *r = dynamic_cast<RMCB *>(ev)) {
    l.imagem = 3;
    t[ColEvento] = Texto(1622);
    t[ColSubestacao] = NomeContainer(ContainerNo(r->no));
    t[ColDispositivo] = NumeroNo(r->no);
  } else if (auto *a = dynamic_cast<APCL *>(ev)) {
    porDevice(4, Formata(1623, TipoCurto(a->tipo())));
  } else if (dynamic_cast<RMCL *>(ev)) {
    porDevice(5, Texto(1624));
  } else if (dynamic_cast<ABDJ *>(ev)) {
    porDevice(6, Texto(1625));
  } else if (dynamic_cast<FEDJ *>(ev)) {
    porDevice(7, Texto(1626));
  } else if (auto *m = dynamic_cast<MDPR *>(ev)) {
    porDevice(8, Formata(1627, DoMotor(m->parm)));
  } else if (dynamic_cast<DGPR *>(ev)) {
    porLista(9, 1629);
  } else if (dynamic_cast<CVPR *>(ev)) {
    porLista(10, 1628);
  }
  t[ColTempo] = FormatFloat("0.000", ev->time());
  t[ColAplicado] = Texto(l.aplicado ? 1035 : 1036);
  return l;
}

// Rebuilds the rows in the order of the list, so an earlier sort of the rows is not kept. The
// reset also makes an attached view drop its selection, which is why AtualizaLista selects after
// it. A null list gives an empty table.
void ModeloEventos::Preenche(EVENTS *lista)
{
  beginResetModel();
  linhas_.clear();
  if (lista) {
    linhas_.reserve(static_cast<size_t>(lista->lista.n));
    // The list counts from 1 while the rows count from 0.
    for (int i = 1; i <= lista->lista.n; ++i)
      linhas_.push_back(Descreve(lista->lista[i]));
  }
  endResetModel();
}

DISTURB *ModeloEventos::Evento(int linha) const
{
  return linha >= 0 && linha < static_cast<int>(linhas_.size()) ? linhas_[linha].evento : nullptr;
}

// Compares addresses without reading the event, and returns -1 when no row holds it.
int ModeloEventos::Linha(const DISTURB *evento) const
{
  for (size_t i = 0; i < linhas_.size(); ++i)
    if (linhas_[i].evento == evento)
      return static_cast<int>(i);
  return -1;
}

// Moves the arrow and sorts the rows. The direction comes from the caller: sentido 1 sorts
// ascending, any other value descending. LVEventosColumnClick passes the arrow as it was before
// the click, so a fresh column goes from -1 to arrow 1 and sorts descending; the next click passes
// 1, sorts ascending and leaves arrow 0.
void ModeloEventos::OrdenaColuna(int coluna, int sentido)
{
  const int antes = setas_[coluna];
  if (antes == 0 || antes == 1) {
    setas_[coluna] = 1 - antes;
  } else {
    // A new sort column clears the arrows of all the others, so at most one column shows an arrow.
    setas_.fill(-1);
    setas_[coluna] = 1;
  }
  // The whole header is announced, since the column that lost its arrow must be repainted too.
  emit headerDataChanged(Qt::Horizontal, 0, Colunas - 1);

  // The icon column has no text to compare: its arrow changes but the rows stay in place.
  if (coluna != ColIcone)
    Reordena([&](const LinhaEvento &a, const LinhaEvento &b) {
      const int r = ComparaTextosLista(a.textos[coluna], b.textos[coluna]);
      // Equal texts give false in both directions, as a sort predicate must. The comparison works
      // on the displayed texts, not on the values behind them.
      return (sentido == 1 ? r : -r) < 0;
    });
}

int ModeloEventos::columnCount(const QModelIndex &parent) const
{
  // A cell has no children, so a valid parent has no columns; Qt expects this of a flat table.
  return parent.isValid() ? 0 : Colunas;
}

QVariant ModeloEventos::data(const QModelIndex &index, int role) const
{
  if (!index.isValid() || index.row() >= static_cast<int>(linhas_.size()))
    return {};
  const LinhaEvento &l = linhas_[index.row()];
  switch (role) {
  case Qt::DisplayRole:
    return l.textos[index.column()];
  case Qt::DecorationRole:
    // An image of -1, left by Descreve for a kind it does not know, must not be used as an index.
    if (index.column() == ColIcone && l.imagem >= 0)
      return ImagensEventos()[l.imagem];
    return {};
  case PapelImagem:
    return index.column() == ColIcone ? QVariant(l.imagem) : QVariant();
  case Qt::ToolTipRole:
    return index.column() == ColEvento ? QVariant(l.textos[ColEvento]) : QVariant();
  case Qt::ForegroundRole:
    // The colour follows the text of the applied column: a row showing text 1036, not applied, is
    // black, and an applied one is light grey.
    return l.textos[ColAplicado].startsWith(Texto(1036)) ? QColor(Qt::black) : QColor(192, 192, 192);
  case Qt::TextAlignmentRole:
    return index.column() == ColAplicado ? QVariant(Qt::AlignCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  case Qt::UserRole:
    return VarianteObjeto(l.evento);
  default:
    return {};
  }
}

QVariant ModeloEventos::headerData(int secao, Qt::Orientation orientacao, int role) const
{
  if (orientacao != Qt::Horizontal || secao < 0 || secao >= Colunas)
    return {};
  static const char *const titulos[Colunas] = {"", "Evento", "Tempo", "Subestação",
                                               "Dispositivo/Nó", "Aplicado"};
  if (role == Qt::DisplayRole)
    return QString::fromUtf8(titulos[secao]);
  if (role == Qt::DecorationRole && (setas_[secao] == 0 || setas_[secao] == 1))
    return ImagensEventos()[setas_[secao]];
  // Returns the raw state, -1 included, unlike the decoration above, which leaves the icon out
  // when there is no arrow.
  if (role == PapelImagemCabecalho)
    return setas_[secao];
  if (role == Qt::TextAlignmentRole && secao == ColAplicado)
    return QVariant(Qt::AlignCenter);
  return {};
}

// ---- Default targets ------------------------------------------------------------------------------

namespace {

// The first non-null result of f over the area's own objects, then depth first over its sub-areas.
template <class T, class F>
T *Busca(AREA *area, F propria)
{
  // Lets callers pass Raiz() directly when no system is loaded: the search then ends with null, as
  // if nothing had been found.
  if (!area)
    return nullptr;
  // The search ends at the first hit, so whatever propria stored on the way, such as the parameter
  // name in BuscaDispositivoParametro, belongs to the object returned.
  if (T *r = propria(area))
    return r;
  for (int i = 1; i <= area->maxarea(); ++i)
    if (T *r = Busca<T>(area->area(i), propria))
      return r;
  return nullptr;
}

} // namespace

NO *BuscaPrimeiroNo(AREA *area)
{
  return Busca<NO>(area, [](AREA *a) -> NO * {
    // Substations with no graph, or with a graph without nodes, are passed over. Substations and
    // nodes count from 1.
    for (int i = 1; i <= a->maxsubest(); ++i)
      if (GRAFO *g = a->subest(i)->grafo(); g && g->maxno() > 0)
        return g->no(1);
    return nullptr;
  });
}

LT *BuscaPrimeiraLinha(AREA *area)
{
  return Busca<LT>(area, [](AREA *a) -> LT * {
    // Lines whose model is not an LTpi are skipped, so the result can be null even in a network
    // that has lines.
    for (int i = 1; i <= a->maxlt(); ++i)
      if (dynamic_cast<LTpi *>(a->lt(i)->model()))
        return a->lt(i);
    return nullptr;
  });
}

LOGICO *BuscaPrimeiroLogico(AREA *area)
{
  return Busca<LOGICO>(area, [](AREA *a) -> LOGICO * {
    for (int i = 1; i <= a->maxsubest(); ++i) {
      SUBEST *s = a->subest(i);
      for (int k = 1; k <= s->maxdevice(); ++k)
        if (auto *l = dynamic_cast<LOGICO *>(s->device(k)))
          return l;
    }
    return nullptr;
  });
}

// Finds the first modifiable parameter of the device's "DYNAMIC" model, looking at the model's own
// parameters before those of its groups. parametro is written just when the result is true.
bool BuscaParametroModificavel(DEVICE *device, std::string &parametro)
{
  const int i = IndiceAtributoAplicacao(device, "DYNAMIC");
  // Indexes count from 1 here, so 0 means that the device has no such attribute.
  if (i == 0)
    return false;
  // The model is built for this search and freed on return. That is why the name goes out as a
  // std::string and not as a pointer into the model.
  std::unique_ptr<MODEL> modelo(device->data()->xml(i)->model());
  if (!modelo)
    return false;
  auto procura = [&parametro](GRP *g) {
    for (int k = 1; k <= g->maxparm(); ++k)
      if (PARM *p = g->parm(k); p && p->modificavel) {
        parametro = p->name();
        return true;
      }
    return false;
  };
  if (procura(modelo.get()))
    return true;
  // Goes one level down: groups directly under the model are searched, groups nested inside them
  // are not.
  for (int k = 1; k <= modelo->maxgrp(); ++k)
    if (GRP *g = modelo->grp(k); g && procura(g))
      return true;
  return false;
}

DEVICE *BuscaDispositivoParametro(AREA *area, std::string &parametro)
{
  return Busca<DEVICE>(area, [&parametro](AREA *a) -> DEVICE * {
    for (int i = 1; i <= a->maxsubest(); ++i) {
      SUBEST *s = a->subest(i);
      // Each device tried may have a model built for it, so the cost grows with the number of
      // devices before the first hit.
      for (int k = 1; k <= s->maxdevice(); ++k)
        if (BuscaParametroModificavel(s->device(k), parametro))
          return s->device(k);
    }
    return nullptr;
  });
}

// Pairs a fault with its removal and a breaker opening with its closing, on the same object and
// 0.05 s later. Other kinds, fault removals among them, give null. The caller owns the result,
// which is not yet in any list.
std::unique_ptr<DISTURB> EventoInverso(DISTURB *ev)
{
  if (!ev)
    return nullptr;
  const double t = ev->time() + AtrasoInverso;
  if (auto *a = dynamic_cast<APCB *>(ev))
    return std::make_unique<RMCB>(a->no, t);
  if (auto *a = dynamic_cast<APCL *>(ev))
    return std::make_unique<RMCL>(dynamic_cast<LT *>(a->devc), t);
  // The three flags are set to true whatever the original event has; the dialog opened afterwards
  // is where they can be changed.
  if (auto *f = dynamic_cast<FEDJ *>(ev))
    return std::make_unique<ABDJ>(f->devc, t, true, true, true);
  if (auto *a = dynamic_cast<ABDJ *>(ev))
    return std::make_unique<FEDJ>(a->devc, t, true, true, true);
  return nullptr;
}

// ---- Window ---------------------------------------------------------------------------------------

TwEVENTOS::TwEVENTOS(QWidget *dono, EVENTS *eventos) : DialogoBase(dono), Eventos(eventos)
{
  setObjectName("wEVENTOS");
  setWindowTitle(QStringLiteral("Controle de Eventos"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(true);

  // Must come first: the menus, the toolbar and the button connections below use the action
  // pointers it fills in.
  CriaAcoes();

  mnuPrincipal = Cria<QMenuBar>(this, "mnuPrincipal");
  mnuArquivo = Cria<QMenu>(mnuPrincipal, "mnuArquivo", QStringLiteral("&Arquivo"));
  mnuArquivo->addActions({actOpenFile, actSaveFile});
  mnuArquivo->addSeparator();
  mnuArquivo->addAction(actClose);
  mnuEventos = Cria<QMenu>(mnuPrincipal, "mnuEventos", QStringLiteral("&Eventos"));
  mnuEventos->addActions({actAddAPCB, actAddRMCB, actAddAPCL, actAddRMCL, actAddABDJ, actAddFEDJ,
                          actAddMDPR, actAddDGPR, actAddCVPR});
  mnuEventos->addSeparator();
  mnuEventos->addActions({actDelete, actDeleteAll});
  mnuPrincipal->addMenu(mnuArquivo);
  mnuPrincipal->addMenu(mnuEventos);

  tbEventos = Cria<QToolBar>(this, "tbEventos");
  tbEventos->setIconSize(QSize(16, 16));
  for (const auto &grupo : std::initializer_list<std::initializer_list<QAction *>>{
           {actOpenFile, actSaveFile},
           {actAddAPCB, actAddRMCB, actAddAPCL, actAddRMCL},
           {actAddABDJ, actAddFEDJ},
           {actAddMDPR, actAddDGPR, actAddCVPR},
           {actDelete, actDeleteAll}}) {
    // Puts a separator before each group except the first.
    if (!tbEventos->actions().isEmpty())
      tbEventos->addSeparator();
    tbEventos->addActions(grupo);
  }

  btnOk = Cria<QPushButton>(this, "btnOk", QStringLiteral("Ok"));
  btnFechar = Cria<QPushButton>(this, "btnFechar", QStringLiteral("Fechar"));
  btnAjuda = Cria<QPushButton>(this, "btnAjuda", QStringLiteral("Ajuda"));
  // QDialog makes its buttons auto-default, so Enter could press one by accident. AjustaBotoes
  // makes Ok the default button when it is shown.
  for (QPushButton *b : {btnOk, btnFechar, btnAjuda})
    b->setAutoDefault(false);

  LVEventos = Cria<QTableView>(this, "LVEventos");
  Modelo = Cria<ModeloEventos>(this, "ModeloEventos");
  LVEventos->setModel(Modelo);
  LVEventos->setSelectionBehavior(QAbstractItemView::SelectRows);
  LVEventos->setSelectionMode(QAbstractItemView::SingleSelection);
  LVEventos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LVEventos->setShowGrid(true);
  LVEventos->setWordWrap(false);
  LVEventos->setContextMenuPolicy(Qt::CustomContextMenu);
  LVEventos->verticalHeader()->hide();
  LVEventos->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  QHeaderView *cab = LVEventos->horizontalHeader();
  cab->setSectionsClickable(true);
  cab->setHighlightSections(false);
  // Lifts the header's common minimum so that the limits in MinimoColuna, which differ by column,
  // can take its place.
  cab->setMinimumSectionSize(0);
  cab->setSectionResizeMode(ColIcone, QHeaderView::Fixed);
  cab->setSectionResizeMode(ColEvento, QHeaderView::Stretch);
  for (auto [c, w] : {std::pair{ColIcone, LarguraIcone}, {ColTempo, LarguraTempo},
                      {ColSubestacao, LarguraSubestacao}, {ColDispositivo, LarguraDispositivo},
                      {ColAplicado, LarguraAplicado}})
    cab->resizeSection(c, w);
  // Undoes a resize below the column's minimum: dragging the substation column to 80 sets it back
  // to 100. The inner resize emits the signal again, but with a width equal to the minimum, so the
  // recursion stops there.
  connect(cab, &QHeaderView::sectionResized, this, [cab](int c, int, int w) {
    if (w < MinimoColuna[c])
      cab->resizeSection(c, MinimoColuna[c]);
  });

  PopupMenu = Cria<QMenu>(this, "PopupMenu");
  mnuRMCB = Cria<QAction>(PopupMenu, "mnuRMCB", QStringLiteral("Remover Curto-Circuito em Barra"));
  mnuRMCL = Cria<QAction>(PopupMenu, "mnuRMCL", QStringLiteral("Remover Curto-Circuito em LT"));
  mnuABDJ = Cria<QAction>(PopupMenu, "mnuABDJ", QStringLiteral("Abrir Disjuntor"));
  mnuFEDJ = Cria<QAction>(PopupMenu, "mnuFEDJ", QStringLiteral("Fechar Disjuntor"));
  PopupMenu->addActions({mnuRMCB, mnuRMCL, mnuABDJ, mnuFEDJ});
  PopupMenu->addSeparator();
  PopupMenu->addActions({actDelete, actFind});
  for (QAction *a : {mnuRMCB, mnuRMCL, mnuABDJ, mnuFEDJ})
    connect(a, &QAction::triggered, this, &TwEVENTOS::InversoClick);

  auto *topo = new QHBoxLayout;
  topo->addWidget(tbEventos, 1);
  topo->addWidget(btnOk);
  topo->addWidget(btnFechar);
  topo->addWidget(btnAjuda);
  auto *tudo = Cria<QVBoxLayout>(this, "layEventos");
  tudo->setMenuBar(mnuPrincipal);
  tudo->addLayout(topo);
  tudo->addWidget(LVEventos, 1);
  setMinimumSize(730, 401);
  resize(730, 401);

  // The buttons trigger the actions instead of closing the window themselves, so the Fechar button
  // and its menu entry end the dialog in the same way.
  connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
  connect(btnFechar, &QPushButton::clicked, actClose, &QAction::trigger);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(63); });
  connect(LVEventos, &QAbstractItemView::doubleClicked, this, &TwEVENTOS::LVEventosDblClick);
  connect(cab, &QHeaderView::sectionClicked, this, &TwEVENTOS::LVEventosColumnClick);
  connect(LVEventos, &QWidget::customContextMenuRequested, this, &TwEVENTOS::PopupMenuPopup);
  // Must come after setModel, which gives the view a new selection model; a connection to the
  // earlier one would never fire.
  connect(LVEventos->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TwEVENTOS::actListUpdate);

  MostraEventos();
  RegistraAtualizacao(this, [this] { actListUpdate(); });
}

void TwEVENTOS::CriaAcoes()
{
  // Creates one action and stores it in the member passed by reference. A null dica leaves Qt's
  // default tooltip, taken from the text.
  auto acao = [this](QAction *&a, const char *nome, const char *texto, const char *dica,
                     const QKeySequence &tecla, const QIcon &icone) {
    a = Cria<QAction>(this, nome, icone, QString::fromUtf8(texto));
    if (dica) {
      a->setToolTip(QString::fromUtf8(dica));
      a->setStatusTip(QString::fromUtf8(dica));
    }
    a->setShortcut(tecla);
    // Adding the action to the window makes its shortcut work without an open menu. actFind
    // depends on this, as it appears in the context menu and in neither the menu bar nor the
    // toolbar.
    addAction(a);
  };
  // The add actions use the same images as the rows in Descreve, and shortcut n goes with image n
  // + 1: key "1" with im[2], key "9" with im[10].
  const QList<QIcon> &im = ImagensEventos();
  acao(actOpenFile, "actOpenFile", "Abrir Eventos...", "Abrir eventos de arquivo",
       QKeySequence("Ctrl+O"), Icone("acao/abrir"));
  acao(actSaveFile, "actSaveFile", "Salvar Eventos...", "Salvar eventos em arquivo (.fex)",
       QKeySequence("Ctrl+S"), Icone("acao/salvar"));
  acao(actAddAPCB, "actAddAPCB", "Aplicar Curto-Circuito em Barra...",
       "Aplicar curto-circuito em barra (APCB)", QKeySequence("1"), im[2]);
  acao(actAddRMCB, "actAddRMCB", "Remover Curto-Circuito em Barra...",
       "Remover curto-circuito em barra (RMCB)", QKeySequence("2"), im[3]);
  acao(actAddAPCL, "actAddAPCL", "Aplicar Curto-Circuito em LT..",
       "Aplicar curto-circuito em linha de transmissão (APCL)", QKeySequence("3"), im[4]);
  acao(actAddRMCL, "actAddRMCL", "Remover Curto-Circuito em LT...",
       "Remover curto-circuito em linha de transmissão (RMCL)", QKeySequence("4"), im[5]);
  acao(actAddABDJ, "actAddABDJ", "Abrir Disjuntor...", "Abrir disjuntor (ABDJ)", QKeySequence("5"),
       im[6]);
  acao(actAddFEDJ, "actAddFEDJ", "Fechar Disjuntor...", "Fechar disjuntor (FEDJ)", QKeySequence("6"),
       im[7]);
  acao(actAddMDPR, "actAddMDPR", "Modifica Parâmetro...",
       "Modificar parâmetro de modelo de equipamento (MDPR)", QKeySequence("7"), im[8]);
  acao(actAddDGPR, "actAddDGPR", "Degrau em Parâmetro...",
       "Aplicar degrau parâmetro de modelo de equipamento (DGPR)", QKeySequence("8"), im[9]);
  acao(actAddCVPR, "actAddCVPR", "Curva em Parâmetro...",
       "Aplicar curva em parâmetro de modelo de equipamento (CPPR)", QKeySequence("9"), im[10]);
  acao(actDelete, "actDelete", "Excluir Evento", "Excluir evento selecionado",
       QKeySequence(Qt::Key_Delete), Icone("acao/excluir"));
  acao(actDeleteAll, "actDeleteAll", "Excluir Todos os Eventos",
       "Excluir todos os eventos configurados", {}, Icone("acao/excluirtodos"));
  acao(actFind, "actFind", "Localizar", "Localizar Evento", QKeySequence("Ctrl+L"),
       Icone("acao/localizar"));
  acao(actOk, "actOk", "Ok", nullptr, {}, {});
  acao(actClose, "actClose", "Fechar", nullptr, {}, {});
  actDelete->setEnabled(false);

  connect(actOpenFile, &QAction::triggered, this, &TwEVENTOS::actOpenFileExecute);
  connect(actSaveFile, &QAction::triggered, this, &TwEVENTOS::actSaveFileExecute);
  connect(actAddAPCB, &QAction::triggered, this, &TwEVENTOS::actAddAPCBExecute);
  connect(actAddRMCB, &QAction::triggered, this, &TwEVENTOS::actAddRMCBExecute);
  connect(actAddAPCL, &QAction::triggered, this, &TwEVENTOS::actAddAPCLExecute);
  connect(actAddRMCL, &QAction::triggered, this, &TwEVENTOS::actAddRMCLExecute);
  connect(actAddABDJ, &QAction::triggered, this, &TwEVENTOS::actAddABDJExecute);
  connect(actAddFEDJ, &QAction::triggered, this, &TwEVENTOS::actAddFEDJExecute);
  connect(actAddMDPR, &QAction::triggered, this, &TwEVENTOS::actAddMDPRExecute);
  connect(actAddDGPR, &QAction::triggered, this, &TwEVENTOS::actAddDGPRExecute);
  connect(actAddCVPR, &QAction::triggered, this, &TwEVENTOS::actAddCVPRExecute);
  connect(actDelete, &QAction::triggered, this, &TwEVENTOS::actDeleteExecute);
  connect(actDeleteAll, &QAction::triggered, this, &TwEVENTOS::actDeleteAllExecute);
  connect(actFind, &QAction::triggered, this, &TwEVENTOS::actFindExecute);
  connect(actOk, &QAction::triggered, this, [this] { done(Resultado::Ok); });
  connect(actClose, &QAction::triggered, this, [this] { done(Resultado::Cancela); });
}

// Runs after each refill and each change of selection. Opening and adding need a loaded system,
// saving and deleting all also need rows, and deleting needs a selected event. Find, Ok and close
// are not touched.
void TwEVENTOS::actListUpdate()
{
  const bool caso = SistemaAtual != nullptr;
  const bool linhas = Modelo->rowCount() > 0;
  for (QAction *a : {actOpenFile, actAddAPCB, actAddRMCB, actAddAPCL, actAddRMCL, actAddABDJ,
                     actAddFEDJ, actAddMDPR, actAddDGPR, actAddCVPR})
    a->setEnabled(caso);
  actSaveFile->setEnabled(caso && linhas);
  actDelete->setEnabled(caso && EventoSelecionado());
  actDeleteAll->setEnabled(caso && linhas);
}

void TwEVENTOS::FormShow()
{
  AjustaBotoes();
  // Centres the dialog on the main window. With that centre at (960, 540) and a 730 by 401 dialog,
  // whose own centre is (364, 200), it moves to (596, 340). With no visible main window the
  // position is left alone.
  if (wINTERF && wINTERF->isVisible())
    move(wINTERF->geometry().center() - rect().center());
}

void TwEVENTOS::AjustaBotoes()
{
  // ExibirOk selects between two uses of the window: Ok with Cancelar, where the result matters to
  // the caller, or Fechar alone.
  btnOk->setVisible(ExibirOk);
  btnOk->setDefault(ExibirOk);
  btnFechar->setText(ExibirOk ? QStringLiteral("Cancelar") : QStringLiteral("Fechar"));
}

// ---- List -----------------------------------------------------------------------------------------

void TwEVENTOS::MostraEventos()
{
  // The view is disabled while the rows are replaced and stays so when there is no list.
  LVEventos->setEnabled(false);
  Modelo->Preenche(Eventos);
  LVEventos->setEnabled(Eventos != nullptr);
  // Needed here because a model reset clears the selection without emitting selectionChanged, so
  // the delete action would otherwise keep its old state.
  actListUpdate();
}

void TwEVENTOS::AtualizaLista(DISTURB *evento)
{
  // The refill must precede the selection, since it discards the selection and builds the rows
  // that SelectEvento searches.
  MostraEventos();
  if (evento)
    SelectEvento(evento);
}

void TwEVENTOS::SelectEvento(DISTURB *evento)
{
  const int r = Modelo->Linha(evento);
  // An event without a row leaves the current selection as it was.
  if (r < 0)
    return;
  const QModelIndex i = Modelo->index(r, ColEvento);
  LVEventos->selectionModel()->setCurrentIndex(
      i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  LVEventos->scrollTo(i);
}

DISTURB *TwEVENTOS::EventoSelecionado() const
{
  const QModelIndexList s = LVEventos->selectionModel()->selectedRows();
  // The view allows one selected row, so the first is the whole selection. The result is null when
  // nothing is selected.
  return s.isEmpty() ? nullptr : Modelo->Evento(s.first().row());
}

void TwEVENTOS::LVEventosColumnClick(int coluna)
{
  ColunaOrdem = coluna;
  // The arrow has to be read before OrdenaColuna changes it, because the direction depends on its
  // state before the click.
  SentidoOrdem = Modelo->Seta(coluna);
  Modelo->OrdenaColuna(ColunaOrdem, SentidoOrdem);
}

// ---- Dialogs --------------------------------------------------------------------------------------

int TwEVENTOS::ExecutaDialogo(DISTURB *evento)
{
  if (auto *a = dynamic_cast<APCB *>(evento)) {
    TwAPCB dlg(this, a);
    return dlg.exec();
  }
  if (auto *a = dynamic_cast<APCL *>(evento)) {
    TwAPCL dlg(this, a);
    return dlg.exec();
  }
  if (auto *r = dynamic_cast<RMCB *>(evento)) {
    TwRMCB dlg(this, r);
    return dlg.exec();
  }
  if (auto *r = dynamic_cast<RMCL *>(evento)) {
    TwRMCL dlg(this, r);
    return dlg.exec();
  }
  if (auto *a = dynamic_cast<ABDJ *>(evento)) {
    TwABDJ dlg(this, a);
    return dlg.exec();
  }
  if (auto *f = dynamic_cast<FEDJ *>(evento)) {
    TwFEDJ dlg(this, f);
    return dlg.exec();
  }
  if (auto *m = dynamic_cast<MDPR *>(evento)) {
    TwMDPR dlg(this, m);
    return dlg.exec();
  }
  return Resultado::Cancela;
}

int TwEVENTOS::ExecutaDialogoLista(std::vector<DISTURB *> &eventos)
{
  // The first event decides which dialog opens. The vector is passed by reference because the
  // callers read from it the events to store after Ok.
  DISTURB *ev = eventos.empty() ? nullptr : eventos.front();
  if (dynamic_cast<DGPR *>(ev)) {
    TwDGPR dlg(this, eventos);
    return dlg.exec();
  }
  if (dynamic_cast<CVPR *>(ev)) {
    TwCVPR dlg(this, eventos);
    return dlg.exec();
  }
  return Resultado::Cancela;
}

void TwEVENTOS::AdicionaEvento(std::unique_ptr<DISTURB> evento, bool linha)
{
  // The dialog comes before the line check because the user can pick another line in it; what
  // counts is the line the event ends up with.
  const int r = ExecutaDialogo(evento.get());
  if (linha) {
    // linha may be true just for events derived from DISTDEVC, as this cast is unchecked. A line
    // with entries in mutuas is refused with a notice, and the event is freed on return.
    auto *lt = dynamic_cast<LT *>(static_cast<DISTDEVC *>(evento.get())->devc);
    if (lt && lt->mutuas.n > 0) {
      MsgAvisoId(1620);
      return;
    }
  }
  if (r != Resultado::Cancela)
    InsereEvento(std::move(evento));
}

void TwEVENTOS::InsereEvento(std::unique_ptr<DISTURB> evento)
{
  if (!Eventos)
    return;
  // Ownership leaves the unique_ptr before the call. If addevento refuses, the event is still ours
  // and is deleted; if it accepts, the list keeps it and the pointer serves to select its row.
  DISTURB *novo = evento.release();
  if (!Eventos->addevento(novo)) {
    delete novo;
    return;
  }
  AtualizaLista(novo);
}

// Hands the dialog's events to the list and deletes those it refuses. original is skipped because
// it already has an owner: the caller's unique_ptr for a new event, or the list for an edited one.
// Returns the last event accepted, or null when there is none.
DISTURB *TwEVENTOS::ArquivaEventos(const std::vector<DISTURB *> &eventos, const DISTURB *original)
{
  DISTURB *ultimo = nullptr;
  for (DISTURB *e : eventos) {
    if (e == original)
      continue;
    if (Eventos && Eventos->addevento(e))
      ultimo = e;
    else
      delete e;
  }
  return ultimo;
}

void TwEVENTOS::AdicionaEventosLista(std::unique_ptr<DISTURB> evento)
{
  // Null means that NovoEventoLista found no device and has already shown its notice.
  if (!evento)
    return;
  std::vector<DISTURB *> eventos{evento.get()};
  if (ExecutaDialogoLista(eventos) != Resultado::Ok)
    return;
  // The starting event is a template that is freed on return and never stored. If the dialog
  // leaves it, A and B in the vector, A and B go to the list and B is selected.
  AtualizaLista(ArquivaEventos(eventos, evento.get()));
}

namespace {

AREA *Raiz()
{
  return SistemaAtual ? SistemaAtual->area() : nullptr;
}

// The default target found; its notice when there is none.
template <class T>
T *Alvo(T *alvo, int aviso)
{
  if (!alvo)
    MsgAvisoId(aviso);
  return alvo;
}

// A step or curve event on the first device with a modifiable parameter; null when none.
template <class T>
std::unique_ptr<DISTURB> NovoEventoLista()
{
  std::string parametro;
  // The device and the parameter name come from the same search and belong together; another
  // device might not have that parameter.
  DEVICE *d = Alvo(BuscaDispositivoParametro(Raiz(), parametro), 1619);
  if (!d)
    return nullptr;
  auto ev = std::make_unique<T>(1.0);
  ev->setparm(parametro.c_str());
  ev->adddevc(d);
  return ev;
}

} // namespace

void TwEVENTOS::actAddAPCBExecute()
{
  // The event needs a node before its dialog can open, so it starts on the first one found.
  // Without one, Alvo shows the notice and no dialog opens.
  if (NO *no = Alvo(BuscaPrimeiroNo(Raiz()), 1617))
    AdicionaEvento(std::make_unique<APCB>(no, 1.0, 0.0, 0.0, 0.0, 0.0), false);
}

void TwEVENTOS::actAddRMCBExecute()
{
  if (NO *no = Alvo(BuscaPrimeiroNo(Raiz()), 1617))
    AdicionaEvento(std::make_unique<RMCB>(no, 1.0), false);
}

void TwEVENTOS::actAddAPCLExecute()
{
  // Passing true requests the check of mutuas in AdicionaEvento, as for the removal below.
  if (LT *lt = Alvo(BuscaPrimeiraLinha(Raiz()), 1618))
    AdicionaEvento(std::make_unique<APCL>(lt, 1.0, 0.5, 0.0, 0.0, 0.0, 0.0), true);
}

void TwEVENTOS::actAddRMCLExecute()
{
  if (LT *lt = Alvo(BuscaPrimeiraLinha(Raiz()), 1618))
    AdicionaEvento(std::make_unique<RMCL>(lt, 1.0), true);
}

void TwEVENTOS::actAddABDJExecute()
{
  if (LOGICO *l = Alvo(BuscaPrimeiroLogico(Raiz()), 1614))
    AdicionaEvento(std::make_unique<ABDJ>(l, 1.0, true, true, true), false);
}

void TwEVENTOS::actAddFEDJExecute()
{
  if (LOGICO *l = Alvo(BuscaPrimeiroLogico(Raiz()), 1614))
    AdicionaEvento(std::make_unique<FEDJ>(l, 1.0, true, true, true), false);
}

void TwEVENTOS::actAddMDPRExecute()
{
  std::string parametro;
  if (DEVICE *d = Alvo(BuscaDispositivoParametro(Raiz(), parametro), 1619)) {
    // Kept as an MDPR until its parameter and new value are set, then moved as a plain DISTURB. It
    // takes the single-event path, unlike the DGPR and CVPR events.
    auto ev = std::make_unique<MDPR>(d, 1.0);
    ev->setparm(parametro.c_str());
    ev->valornovo = 1.0;
    AdicionaEvento(std::move(ev), false);
  }
}

void TwEVENTOS::actAddDGPRExecute()
{
  AdicionaEventosLista(NovoEventoLista<DGPR>());
}

void TwEVENTOS::actAddCVPRExecute()
{
  AdicionaEventosLista(NovoEventoLista<CVPR>());
}

// Edits the selected event. Most kinds are changed in place by their dialog; DGPR and CVPR events
// are replaced by those the dialog leaves in the vector. If E yields A and B, both are added, E is
// removed and B ends up selected.
void TwEVENTOS::LVEventosDblClick()
{
  DISTURB *ev = EventoSelecionado();
  if (!ev || !Eventos)
    return;
  if (dynamic_cast<DGPR *>(ev) || dynamic_cast<CVPR *>(ev)) {
    std::vector<DISTURB *> eventos{ev};
    if (ExecutaDialogoLista(eventos) == Resultado::Ok) {
      DISTURB *novo = ArquivaEventos(eventos, ev);
      Eventos->delevento(ev);
      // ev must stop pointing at the removed event before it is used for the selection below.
      ev = novo;
    }
  } else {
    ExecutaDialogo(ev);
  }
  // Refilled even after a cancelled dialog, since the rows hold texts formatted earlier and not
  // live values.
  MostraEventos();
  if (ev)
    SelectEvento(ev);
}

void TwEVENTOS::PopupMenuPopup(const QPoint &ponto)
{
  DISTURB *ev = EventoSelecionado();
  // Each entry shows for the event that it would undo, so a closing offers "Abrir Disjuntor" and
  // an opening "Fechar Disjuntor". With no selection the casts give null and all four are hidden.
  mnuRMCB->setVisible(dynamic_cast<APCB *>(ev));
  mnuRMCL->setVisible(dynamic_cast<APCL *>(ev));
  mnuABDJ->setVisible(dynamic_cast<FEDJ *>(ev));
  mnuFEDJ->setVisible(dynamic_cast<ABDJ *>(ev));
  // For a scrolling view Qt gives the point in viewport coordinates, so it is mapped from the
  // viewport and not from the table.
  PopupMenu->popup(LVEventos->viewport()->mapToGlobal(ponto));
}

void TwEVENTOS::InversoClick()
{
  // One slot serves the four entries: the selected event's class decides the inverse, not the
  // entry clicked. If the dialog is cancelled, the unique_ptr frees the new event.
  std::unique_ptr<DISTURB> novo = EventoInverso(EventoSelecionado());
  if (novo && Eventos && ExecutaDialogo(novo.get()) != Resultado::Cancela)
    InsereEvento(std::move(novo));
}

void TwEVENTOS::actDeleteExecute()
{
  DISTURB *ev = EventoSelecionado();
  if (!ev || !Eventos || MsgConfirmacaoId(1613) != Resposta::Sim)
    return;
  Eventos->delevento(ev);
  // The rows still point at the removed event until this refill.
  MostraEventos();
}

void TwEVENTOS::actDeleteAllExecute()
{
  if (!Eventos || Eventos->lista.n == 0 || MsgConfirmacaoId(1612) != Resposta::Sim)
    return;
  // Removes the first entry until the list is empty. This relies on delevento lowering lista.n and
  // moving the rest down; an ascending index would skip entries as they shift.
  while (Eventos->lista.n > 0)
    Eventos->delevento(Eventos->lista[1]);
  MostraEventos();
}

void TwEVENTOS::actFindExecute()
{
  TwPROCURALISTVIEW dlg(this, LVEventos, 0);
  dlg.exec();
}

// ---- Files ----------------------------------------------------------------------------------------

void TwEVENTOS::actOpenFileExecute()
{
  if (!Eventos || !SistemaAtual)
    return;
  PedidoArquivo p;
  p.filtro = QStringLiteral("Eventos (*.fex)|*.fex|Eventos (*.evt)|*.evt");
  if (!DialogoArquivo(p))
    return;
  // An empty text means success, so each failing path below has to set one.
  QString motivo;
  try {
    // loadevents receives the address of this local pointer, so the member Eventos itself cannot
    // be redirected by the call.
    EVENTS *lista = Eventos;
    const int r = loadevents(ParaMotor(p.nome).c_str(), &lista, SistemaAtual, nullptr);
    switch (r) {
    case 0:
      break;
    case -9:
    case -1:
    case -10:
      motivo = Texto(1020);
      break;
    case -5:
      motivo = Texto(1017);
      break;
    case -4:
      motivo = Texto(1016);
      break;
    case -3:
    case -2:
      motivo = Texto(1019);
      break;
    default:
      // Codes without a text of their own are shown raised by one: 11 appears as 12.
      motivo = "\n" + Texto(1018) + " " + QString::number(r + 1);
    }
  } catch (const EXCEPTION &e) {
    motivo = DoMotor(e.msg());
  } catch (...) {
    motivo = Texto(1020);
  }
  if (motivo.isEmpty()) {
    AtualizaLista();
    return;
  }
  // The message names the file without its folder, followed by the reason on the next line.
  MsgErro(Formata(1031, QFileInfo(p.nome).fileName()) + "\n" + motivo);
}

void TwEVENTOS::actSaveFileExecute()
{
  if (!Eventos || !SistemaAtual)
    return;
  PedidoArquivo p;
  p.salvar = true;
  p.titulo = QStringLiteral("Exportar Eventos");
  p.filtro = QStringLiteral("Eventos(*.fex)|*.fex|Eventos(*.evt)|*.evt");
  p.extensao = QStringLiteral("evt");
  p.confirmaSobrescrita = true;
  if (!DialogoArquivo(p))
    return;
  // A false result is reported with the full path. Unlike loading, saving changes nothing in the
  // list, so no refill follows.
  if (!saveevents(ParaMotor(p.nome).c_str(), Eventos, SistemaAtual, nullptr))
    MsgErro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(p.nome));
}
