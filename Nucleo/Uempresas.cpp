/*
 * Lists the companies of SistemaAtual and lets the user add, edit, delete, sort and find them.
 * Each row carries its company's pointer, which ties the list to the network: Selecionada reads it
 * for the buttons, and SelectObjeto looks it up after a refill. Additions, edits and deletions go
 * to the network first, then MostraEmpresas rebuilds all rows from it, so code must hold on to the
 * company and not to its row.
 */
#include "Nucleo/Uempresas.h"

#include "Nucleo/Globais.h"
#include "Nucleo/Plataforma/Caixas.h"
#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Cria.h"
#include "Nucleo/Plataforma/DelegadoGrade.h"
#include "Nucleo/Servicos.h"
#include "Nucleo/Uempresa.h"
#include "Nucleo/Uprocuralistview.h"
#include "see/nvsee.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int AJUDA = 62;
constexpr int LARGURA_CONTAGEM = 100;

} // namespace

TwEMPRESAS::TwEMPRESAS(QWidget *dono)
    : DialogoBase(dono, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                            Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
  setObjectName("wEMPRESAS");
  setWindowTitle("Controle de Empresas");
  setMinimumSize(651, 401);
  resize(651, 401);

  ButtonAdicionar = Cria<QPushButton>(this, "ButtonAdicionar", "Adicionar Empresa");
  ButtonEditar = Cria<QPushButton>(this, "ButtonEditar", "Editar Empresa");
  ButtonExcluir = Cria<QPushButton>(this, "ButtonExcluir", "Excluir Empresa");
  btnAjuda = Cria<QPushButton>(this, "btnAjuda", "&Ajuda");
  ButtonFechar = Cria<QPushButton>(this, "ButtonFechar", "Fechar ");
  ButtonAdicionar->setDefault(true);
  // Keeps Adicionar the default button even after one of these has had the focus.
  for (QPushButton *b : {ButtonEditar, ButtonExcluir, btnAjuda, ButtonFechar})
    b->setAutoDefault(false);

  ListViewEmpresas = Cria<QTreeWidget>(this, "ListViewEmpresas");
  ListViewEmpresas->setColumnCount(4);
  ListViewEmpresas->setHeaderLabels({QString(), "Empresa", "Equipamentos", "Subestações"});
  ListViewEmpresas->setRootIsDecorated(false);
  ListViewEmpresas->setUniformRowHeights(true);
  ListViewEmpresas->setSelectionMode(QAbstractItemView::SingleSelection);
  ListViewEmpresas->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewEmpresas->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListViewEmpresas->setItemDelegate(new DelegadoGrade(ListViewEmpresas, QPalette::Mid));
  QHeaderView *cabecalho = ListViewEmpresas->header();
  // The name column takes the spare width instead of the last one, so both count columns keep
  // LARGURA_CONTAGEM.
  cabecalho->setStretchLastSection(false);
  cabecalho->setSectionsClickable(true);
  cabecalho->setSectionsMovable(false);
  // Has to come before column 0 is resized: a section is never made narrower than the minimum, and
  // that column, which has no caption, is to be 1 pixel wide.
  cabecalho->setMinimumSectionSize(1);
  cabecalho->setSectionResizeMode(0, QHeaderView::Fixed);
  cabecalho->resizeSection(0, 1);
  cabecalho->setSectionResizeMode(1, QHeaderView::Stretch);
  cabecalho->resizeSection(2, LARGURA_CONTAGEM);
  cabecalho->resizeSection(3, LARGURA_CONTAGEM);

  Localizar1 = Cria<QAction>(this, "Localizar1", "Localizar");
  ListViewEmpresas->addAction(Localizar1);
  // With this policy the list shows its own actions as the context menu, so Localizar1 needs no
  // menu object.
  ListViewEmpresas->setContextMenuPolicy(Qt::ActionsContextMenu);

  auto *painel = new QHBoxLayout;
  painel->addWidget(ButtonAdicionar);
  painel->addWidget(ButtonEditar);
  painel->addWidget(ButtonExcluir);
  painel->addStretch(1);
  painel->addWidget(btnAjuda);
  painel->addWidget(ButtonFechar);
  auto *l = new QVBoxLayout(this);
  l->addLayout(painel);
  l->addWidget(ListViewEmpresas, 1);

  connect(ButtonAdicionar, &QPushButton::clicked, this, &TwEMPRESAS::ButtonAdicionarClick);
  connect(ButtonEditar, &QPushButton::clicked, this, &TwEMPRESAS::ButtonEditarClick);
  connect(ButtonExcluir, &QPushButton::clicked, this, &TwEMPRESAS::ButtonExcluirClick);
  connect(btnAjuda, &QPushButton::clicked, this, [] { Ajuda(AJUDA); });
  LigaResultado(ButtonFechar, Resultado::Cancela);
  // The slot ignores the clicked item and works on the selection, which the first press of the
  // double click has already set.
  connect(ListViewEmpresas, &QTreeWidget::itemDoubleClicked, this, &TwEMPRESAS::ButtonEditarClick);
  connect(ListViewEmpresas, &QTreeWidget::itemSelectionChanged, this,
          &TwEMPRESAS::ListViewEmpresasSelectItem);
  connect(cabecalho, &QHeaderView::sectionClicked, this, &TwEMPRESAS::ListViewEmpresasColumnClick);
  connect(Localizar1, &QAction::triggered, this, &TwEMPRESAS::Localizar1Click);

  MostraEmpresas();
  ButtonEditar->setEnabled(false);
  ButtonExcluir->setEnabled(false);
}

// Rebuilds the list in index order, whatever header sort was in force, and leaves nothing
// selected. Without a current network the list is just emptied.
void TwEMPRESAS::MostraEmpresas()
{
  // Holds back the list's selection signals while rows are deleted and added; the direct call at
  // the end then updates the buttons once, for the empty selection.
  QSignalBlocker bloqueio(ListViewEmpresas);
  ListViewEmpresas->setEnabled(false);
  ListViewEmpresas->clear();
  QList<QTreeWidgetItem *> itens;
  for (int i = 1; SistemaAtual && i <= SistemaAtual->maxempresa(); ++i) {
    EMPRESA *e = SistemaAtual->empresa(i);
    auto *item = new QTreeWidgetItem(
        QStringList{QString(), DoMotor(e->name()), QString::number(unsigned(e->maxdevice())),
                    QString::number(unsigned(e->maxcontainer()))});
    // Column 0 is where ObjetoItem looks by default, so Selecionada and SelectObjeto find the
    // pointer without naming a column.
    item->setData(0, Qt::UserRole, VarianteObjeto(e));
    itens << item;
  }
  ListViewEmpresas->addTopLevelItems(itens);
  ListViewEmpresas->setEnabled(true);
  bloqueio.unblock();
  ListViewEmpresasSelectItem();
}

void TwEMPRESAS::SelectObjeto(const void *objeto)
{
  for (int i = 0; i < ListViewEmpresas->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = ListViewEmpresas->topLevelItem(i);
    // Only addresses are compared; the object itself is not read. Selecting the row also enables
    // Editar and Excluir through the selection signal.
    if (ObjetoItem<void>(item) == objeto) {
      ListViewEmpresas->setCurrentItem(item);
      ListViewEmpresas->scrollToItem(item);
      return;
    }
  }
}

// These three share one signature so that ButtonExcluirClick can hold them in a table of checks.
bool TwEMPRESAS::ExisteDeviceCnc(const EMPRESA *empresa) { return empresa->maxdevice() > 0; }
bool TwEMPRESAS::ExisteContaiCnc(const EMPRESA *empresa) { return empresa->maxcontainer() > 0; }
bool TwEMPRESAS::ExisteRegiaoCnc(const EMPRESA *empresa) { return empresa->maxregiao() > 0; }

// Null when no row is selected; the list allows one selected row at most, so the first is the only
// one.
EMPRESA *TwEMPRESAS::Selecionada() const
{
  const QList<QTreeWidgetItem *> s = ListViewEmpresas->selectedItems();
  return s.isEmpty() ? nullptr : ObjetoItem<EMPRESA>(s.first());
}

int TwEMPRESAS::EditaEmpresa(EMPRESA *empresa)
{
  TwEMPRESA dlg(this, empresa);
  return dlg.exec();
}

void TwEMPRESAS::ButtonAdicionarClick()
{
  if (!SistemaAtual)
    return;
  // The company joins the network before it is edited, because the dialog works on an existing
  // object. Any result but Ok takes it out again, and the list needs no refill then, as it never
  // showed the new company.
  EMPRESA *e = SistemaAtual->addempresa(new EMPRESA(0, "Nova Empresa"));
  if (EditaEmpresa(e) == Resultado::Ok) {
    MostraEmpresas();
    SelectObjeto(e);
  } else {
    SistemaAtual->delempresa(e);
  }
}

void TwEMPRESAS::ButtonEditarClick()
{
  EMPRESA *e = Selecionada();
  if (!e)
    return;
  // The result is not looked at: the refill is harmless after a cancel. It deletes the old items,
  // so the row is found again by its company.
  EditaEmpresa(e);
  MostraEmpresas();
  SelectObjeto(e);
}

void TwEMPRESAS::ButtonExcluirClick()
{
  EMPRESA *e = Selecionada();
  // The tests run left to right, so the question is asked only when there is a company to delete
  // and a network to delete it from.
  if (!e || !SistemaAtual || MsgConfirmacaoId(1121) != Resposta::Sim)
    return;
  const std::pair<bool (*)(const EMPRESA *), int> guardas[] = {
      {ExisteDeviceCnc, 1122}, {ExisteContaiCnc, 1123}, {ExisteRegiaoCnc, 1124}};
  // The first check that holds shows its message and ends the attempt: a company with 2 devices
  // and 1 region gets only message 1122.
  for (const auto &[existe, mensagem] : guardas)
    if (existe(e)) {
      MsgErroId(mensagem);
      return;
    }
  SistemaAtual->delempresa(e);
  // Removes the row that still carries the deleted company's pointer; with nothing selected
  // afterwards, Editar and Excluir go disabled.
  MostraEmpresas();
}

void TwEMPRESAS::ListViewEmpresasSelectItem()
{
  const bool selecionado = !ListViewEmpresas->selectedItems().isEmpty();
  ButtonEditar->setEnabled(selecionado);
  ButtonExcluir->setEnabled(selecionado);
}

void TwEMPRESAS::ListViewEmpresasColumnClick(int coluna)
{
  // Both fields must be set before sorting, since the comparison reads them during the sort. The
  // picture is read first because it has to be the one from before this click: a column without an
  // arrow stores -1.
  colunaOrdem_ = coluna;
  imagemOrdem_ = ImagemCabecalho(ListViewEmpresas, coluna);
  OrdenaColunaLista(ListViewEmpresas, coluna,
                    [this](QTreeWidgetItem *a, QTreeWidgetItem *b) { return ListViewEmpresasCompare(a, b); });
}

int TwEMPRESAS::ListViewEmpresasCompare(QTreeWidgetItem *item1, QTreeWidgetItem *item2) const
{
  // The counts are stored as text, but two numeric cells are compared as numbers, so 9 and 10 are
  // ordered by value and not by their first digit.
  return ComparaItensLista(item1, item2, imagemOrdem_, colunaOrdem_);
}

void TwEMPRESAS::Localizar1Click()
{
  TwPROCURALISTVIEW dlg(this, ListViewEmpresas, 0);
  // exec() keeps this window's buttons out of reach, so none of them can refill the list while the
  // search dialog is using it.
  dlg.exec();
}
