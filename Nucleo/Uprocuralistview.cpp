/*
 * Searches the rows of an item view, starting after the selected one, and selects the first match.
 * ProcuraColuna and ProcuraTodas differ only in the row test they hand to Procura, which owns the
 * scan order, the wrap-round and the selection. The start is read from the view at every click, so
 * repeated clicks step through the matches.
 */
#include "Nucleo/Uprocuralistview.h"

#include "Nucleo/Procura.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

TwPROCURALISTVIEW::TwPROCURALISTVIEW(QWidget *dono, QAbstractItemView *lista, int coluna)
    : DialogoBase(dono), lista_(lista)
{
  setObjectName("wPROCURALISTVIEW");
  setWindowTitle(QStringLiteral("Localizar"));
  ControlesProcura c = MontaProcura(this, "edtLocalizar", "cmbColuna");
  edtLocalizar = c.texto;
  cmbColuna = c.coluna;
  CheckBoxInteira = c.inteira;
  BitBtnLocaliza = c.localiza;
  ButtonCancelar = c.cancela;

  cmbColuna->addItem(QStringLiteral("Todas"));
  const QAbstractItemModel *m = lista_->model();
  // Skipping column 0 leaves its number to "Todas", so entry 2 is model column 2 and no offset is
  // needed when searching.
  for (int j = 1; m && j < m->columnCount(); ++j)
    cmbColuna->addItem(m->headerData(j, Qt::Horizontal).toString());
  cmbColuna->setCurrentIndex(coluna >= 0 && coluna < cmbColuna->count() ? coluna : 0);
  connect(BitBtnLocaliza, &QPushButton::clicked, this, &TwPROCURALISTVIEW::BitBtnLocalizaClick);
}

void TwPROCURALISTVIEW::BitBtnLocalizaClick()
{
  if (!lista_->model())
    return;
  int c = cmbColuna->currentIndex();
  if (c > 0)
    ProcuraColuna(c);
  else
    ProcuraTodas();
}

bool TwPROCURALISTVIEW::Coincide(int item, int coluna) const
{
  return TextoCoincide(lista_->model()->index(item, coluna).data().toString(), edtLocalizar->text(),
                       CheckBoxInteira->isChecked());
}

// The current item counts only if it is also selected, since a view can keep a current item after
// its selection is cleared. Otherwise the topmost selected row is taken: with rows 4 and 2
// selected the result is 2. With none it is -1, and Procura starts at row 0.
int TwPROCURALISTVIEW::Selecionado() const
{
  const QItemSelectionModel *s = lista_->selectionModel();
  if (!s)
    return -1;
  QModelIndex atual = lista_->currentIndex();
  if (atual.isValid() && s->isSelected(atual))
    return atual.row();
  int r = -1;
  for (const QModelIndex &i : s->selectedIndexes())
    if (r < 0 || i.row() < r)
      r = i.row();
  return r;
}

template <class F> void TwPROCURALISTVIEW::Procura(F coincide)
{
  const int n = lista_->model()->rowCount(), s = Selecionado();
  auto seleciona = [this](int i) {
    QModelIndex idx = lista_->model()->index(i, 0);
    lista_->setCurrentIndex(idx);
    lista_->scrollTo(idx, QAbstractItemView::EnsureVisible);
  };
  // With 5 items and item 2 selected the order is 3, 4, 0, 1, 2; the selected item comes last, so
  // it is found again only when no other matches.
  for (int i = s + 1; i < n; ++i)
    if (coincide(i))
      return seleciona(i);
  for (int i = 0; i <= s; ++i)
    if (coincide(i))
      return seleciona(i);
}

void TwPROCURALISTVIEW::ProcuraColuna(int c)
{
  Procura([&](int i) { return Coincide(i, c); });
}

void TwPROCURALISTVIEW::ProcuraTodas()
{
  const int nc = lista_->model()->columnCount();
  Procura([&](int i) {
    // Starts at 1 to leave the caption out, as the column list does.
    for (int j = 1; j < nc; ++j)
      if (Coincide(i, j))
        return true;
    return false;
  });
}
