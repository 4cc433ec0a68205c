/*
 * Searches a tree view in the order its nodes read when fully expanded, and makes the first match
 * current. Procura walks with Seguinte from the node after the current one to the end, then from
 * the top back to the current one. Nothing is stored between clicks except the view's current
 * node.
 */
#include "Nucleo/Uprocuratree.h"

#include "Nucleo/Procura.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

TwPROCURATREE::TwPROCURATREE(QWidget *dono, QAbstractItemView *arvore) : DialogoBase(dono), arvore_(arvore)
{
  setObjectName("wPROCURATREE");
  setWindowTitle(QStringLiteral("Localizar"));
  ControlesProcura c = MontaProcura(this, "EditLocaliza", nullptr);
  EditLocaliza = c.texto;
  CheckBoxInteira = c.inteira;
  BitBtnLocaliza = c.localiza;
  ButtonCancelar = c.cancela;
  connect(BitBtnLocaliza, &QPushButton::clicked, this, &TwPROCURATREE::BitBtnLocalizaClick);
}

void TwPROCURATREE::BitBtnLocalizaClick()
{
  if (arvore_->model())
    Procura();
}

// The next node is the first child, else the next sibling, else that of the nearest ancestor
// having one. For A with children A1 and A2, then B: A, A1, A2, B, then an invalid index, which
// ends the walk.
QModelIndex TwPROCURATREE::Seguinte(const QModelIndex &no) const
{
  const QAbstractItemModel *m = arvore_->model();
  if (m->rowCount(no) > 0)
    return m->index(0, 0, no);
  for (QModelIndex i = no; i.isValid(); i = i.parent()) {
    QModelIndex irmao = i.sibling(i.row() + 1, 0);
    if (irmao.isValid())
      return irmao;
  }
  return {};
}

void TwPROCURATREE::Procura()
{
  const QAbstractItemModel *m = arvore_->model();
  QModelIndex atual = arvore_->currentIndex();
  // The walk visits column 0 only; a current cell in another column would never equal i below.
  if (atual.isValid())
    atual = atual.siblingAtColumn(0);
  auto coincide = [&](const QModelIndex &i) {
    return TextoCoincide(i.data().toString(), EditLocaliza->text(), CheckBoxInteira->isChecked());
  };
  auto seleciona = [&](const QModelIndex &i) {
    arvore_->setCurrentIndex(i);
    arvore_->scrollTo(i);
  };
  const QModelIndex primeiro = m->index(0, 0);
  QModelIndex i = atual.isValid() ? Seguinte(atual) : primeiro;
  for (; i.isValid(); i = Seguinte(i))
    if (coincide(i))
      return seleciona(i);
  // Without a current node the first pass already began at the top, so nothing is left to visit.
  if (!atual.isValid())
    return;
  for (i = primeiro; i.isValid(); i = Seguinte(i)) {
    if (coincide(i))
      return seleciona(i);
    // Checked after the match test, so the current node itself is tried last.
    if (i == atual)
      return;
  }
}
