/*
 * Searches a table view row by row and makes the first match its current cell. A click goes
 * through BitBtnLocalizaClick to a one-column or an all-column scan; both test cells with Coincide
 * and finish in Seleciona. The grid's current row is the only memory of where the last search
 * stopped, so each click continues from there, even after the user has moved.
 */
#include "Nucleo/Uprocuragrid.h"

#include "Nucleo/Procura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

TwPROCURAGRID::TwPROCURAGRID(QWidget *dono, QTableView *grade) : DialogoBase(dono), grade_(grade)
{
  setObjectName("wPROCURAGRID");
  setWindowTitle(QStringLiteral("Localiza no Grid"));
  ControlesProcura c = MontaProcura(this, "EditLocaliza", "ComboBoxLocaliza");
  EditLocaliza = c.texto;
  ComboBoxLocaliza = c.coluna;
  CheckBoxInteira = c.inteira;
  BitBtnLocaliza = c.localiza;
  ButtonCancelar = c.cancela;

  ComboBoxLocaliza->addItem(QStringLiteral("Todas"));
  const QAbstractItemModel *m = grade_->model();
  // A grid without a model offers only "Todas", and the click handler then does nothing.
  for (int j = 0; m && j < m->columnCount(); ++j)
    ComboBoxLocaliza->addItem(m->headerData(j, Qt::Horizontal).toString());
  ComboBoxLocaliza->setCurrentIndex(0);
  connect(BitBtnLocaliza, &QPushButton::clicked, this, &TwPROCURAGRID::BitBtnLocalizaClick);
}

void TwPROCURAGRID::BitBtnLocalizaClick()
{
  if (!grade_->model())
    return;
  // "Todas" takes entry 0, so entry 3 is model column 2, and -1 means all columns.
  int k = ComboBoxLocaliza->currentIndex() - 1;
  if (k >= 0)
    ProcuraColuna(k);
  else
    ProcuraTodas();
}

bool TwPROCURAGRID::Coincide(int linha, int coluna) const
{
  const QAbstractItemModel *m = grade_->model();
  return TextoCoincide(m->index(linha, coluna).data().toString(), EditLocaliza->text(),
                       CheckBoxInteira->isChecked());
}

void TwPROCURAGRID::ProcuraColuna(int k)
{
  // With 5 rows and row 2 current the order is 3, 4, 0, 1, 2. With no current row r is -1: the
  // first loop covers everything and the second does not run.
  const int n = grade_->model()->rowCount(), r = grade_->currentIndex().row();
  for (int i = r + 1; i < n; ++i)
    if (Coincide(i, k))
      return Seleciona(i);
  for (int i = 0; i <= r; ++i)
    if (Coincide(i, k))
      return Seleciona(i);
}

void TwPROCURAGRID::ProcuraTodas()
{
  const QAbstractItemModel *m = grade_->model();
  const int n = m->rowCount(), nc = m->columnCount(), r = grade_->currentIndex().row();
  // A row counts as soon as one of its cells matches.
  auto linha = [&](int i) {
    for (int j = 0; j < nc; ++j)
      if (Coincide(i, j))
        return true;
    return false;
  };
  for (int i = r + 1; i < n; ++i)
    if (linha(i))
      return Seleciona(i);
  for (int i = 0; i < r; ++i)
    if (linha(i))
      return Seleciona(i);
}

void TwPROCURAGRID::Seleciona(int linha)
{
  // Keeps the user's column. Without a current cell column() is -1, which would make an invalid
  // index, so column 0 is used.
  const int coluna = std::max(grade_->currentIndex().column(), 0);
  QModelIndex idx = grade_->model()->index(linha, coluna);
  grade_->setCurrentIndex(idx);
  grade_->scrollTo(idx);
}
