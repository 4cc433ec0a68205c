/*
 * Keeps a table of texts whose items are created only when something is written to them; a row's
 * hidden keys and object live as extra data on its column 0 item. A refill goes Inicia, then
 * NovaLinha with the Poe methods, then Termina, the first and last sharing the remembered row and
 * the signal blocker. Ajusta derives each item's flags and background from the fixed-column count
 * and the editable state.
 */
#include "Nucleo/Plataforma/GradeTexto.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {

// Roles of the first cell of a row: its object, then its keys (hidden column k at PapelChave + k).
constexpr int PapelObjeto = Qt::UserRole;
// On a grid of five columns, column 7 is stored at PapelChave + 2.
constexpr int PapelChave = Qt::UserRole + 64;

} // namespace

GradeTexto::GradeTexto(const QStringList &cabecalhos, const QList<int> &larguras, QWidget *pai)
    : QTableWidget(1, int(cabecalhos.size()), pai)
{
  setHorizontalHeaderLabels(cabecalhos);
  verticalHeader()->hide();
  // The style's minimum section height may exceed 20 pixels and would then win over the default
  // size set next.
  verticalHeader()->setMinimumSectionSize(AlturaLinha);
  verticalHeader()->setDefaultSectionSize(AlturaLinha);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int c = 0; c < larguras.size() && c < columnCount(); ++c)
    if (larguras[c] > 0)
      setColumnWidth(c, larguras[c]);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
}

GradeTexto::~GradeTexto() = default;

QString GradeTexto::Celula(int linha, int coluna) const
{
  const QTableWidgetItem *i = item(linha, 0);
  if (coluna >= columnCount())
    return i ? i->data(PapelChave + coluna - columnCount()).toString() : QString();
  i = item(linha, coluna);
  return i ? i->text() : QString();
}

QTableWidgetItem *GradeTexto::Item(int linha, int coluna)
{
  QTableWidgetItem *i = item(linha, coluna);
  if (!i) {
    i = new QTableWidgetItem;
    Ajusta(i, coluna);
    setItem(linha, coluna, i);
  }
  return i;
}

void GradeTexto::Ajusta(QTableWidgetItem *item, int coluna) const
{
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editavel_ && coluna >= fixas_)
    f |= Qt::ItemIsEditable;
  item->setFlags(f);
  // Setting an empty QVariant removes the grey left from when the column was fixed, so the view's
  // normal background returns.
  if (coluna < fixas_)
    item->setBackground(palette().brush(QPalette::Button));
  else
    item->setData(Qt::BackgroundRole, QVariant());
}

void GradeTexto::PoeCelula(int linha, int coluna, const QString &texto)
{
  // A column past the visible ones is a key, not an error, so only negative columns are refused.
  if (linha < 0 || linha >= rowCount() || coluna < 0)
    return;
  if (coluna >= columnCount())
    Item(linha, 0)->setData(PapelChave + coluna - columnCount(), texto);
  else
    Item(linha, coluna)->setText(texto);
}

void *GradeTexto::Objeto(int linha) const
{
  const QTableWidgetItem *i = item(linha, 0);
  return i ? i->data(PapelObjeto).value<void *>() : nullptr;
}

void GradeTexto::PoeObjeto(int linha, void *objeto)
{
  if (linha >= 0 && linha < rowCount())
    Item(linha, 0)->setData(PapelObjeto, QVariant::fromValue(objeto));
}

void GradeTexto::Inicia()
{
  setEnabled(false);
  bloqueio_ = std::make_unique<QSignalBlocker>(this);
  // Must be read before the rows are removed, since that also clears the current index.
  anterior_ = Linha();
  clearContents();
  setRowCount(0);
}

int GradeTexto::NovaLinha()
{
  const int n = rowCount();
  setRowCount(n + 1);
  return n;
}

void GradeTexto::Termina()
{
  if (rowCount() == 0)
    setRowCount(1);
  // The row selected before stays selected; the first one when it is gone.
  if (anterior_ >= 0)
    SelecionaLinha(anterior_ < rowCount() ? anterior_ : 0);
  // Released only after the row is reselected, so the refill emits none of the grid's own
  // selection signals.
  bloqueio_.reset();
  setEnabled(true);
}

bool GradeTexto::Vazia() const
{
  // A grid disabled for any other reason, even through its parent, also counts as empty.
  return !isEnabled() || rowCount() == 0 || Celula(0, 0).isEmpty();
}

int GradeTexto::Linha() const
{
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void GradeTexto::SelecionaLinha(int linha)
{
  if (linha < 0 || linha >= rowCount())
    return;
  // With no current cell currentColumn() is -1, and column 0 is used.
  const int coluna = std::max(currentColumn(), 0);
  setCurrentCell(linha, coluna);
  scrollTo(model()->index(linha, coluna));
}

void GradeTexto::SetColunasFixas(int n)
{
  fixas_ = n;
  for (int l = 0; l < rowCount(); ++l)
    for (int c = 0; c < columnCount(); ++c)
      if (QTableWidgetItem *i = item(l, c))
        Ajusta(i, c);
}

void GradeTexto::SetEditavel(bool editavel)
{
  editavel_ = editavel;
  setEditTriggers(editavel ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
  // Items that already exist need their flags worked out again; those created later get them in
  // Item.
  SetColunasFixas(fixas_);
}
