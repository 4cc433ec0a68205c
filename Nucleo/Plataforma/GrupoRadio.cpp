/*
 * Builds a group box of radio buttons whose ids in the button group are their positions in the
 * item list, so reading, choosing and signalling share one index.
 */
#include "Nucleo/Plataforma/GrupoRadio.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

GrupoRadio::GrupoRadio(const QString &titulo, const QStringList &itens, int colunas, QWidget *pai)
    : QGroupBox(titulo, pai), grupo_(new QButtonGroup(this))
{
  auto *grade = new QGridLayout(this);
  colunas = std::max(colunas, 1);
  // Rounded up: 5 items in 2 columns give 3 rows, so item 3 starts the second column.
  const int linhas = (int(itens.size()) + colunas - 1) / colunas;
  // Filled column by column, as a radio group lays out its items.
  for (int i = 0; i < itens.size(); ++i) {
    auto *r = new QRadioButton(itens[i], this);
    grupo_->addButton(r, i);
    grade->addWidget(r, i % linhas, i / linhas);
  }
  // idClicked follows clicks only, so SetItemIndex does not emit itemEscolhido.
  connect(grupo_, &QButtonGroup::idClicked, this, &GrupoRadio::itemEscolhido);
}

int GrupoRadio::ItemIndex() const
{
  return grupo_->checkedId();
}

void GrupoRadio::SetItemIndex(int indice)
{
  if (QAbstractButton *b = grupo_->button(indice)) {
    b->setChecked(true);
  } else if (QAbstractButton *marcado = grupo_->checkedButton()) {
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // briefly.
    grupo_->setExclusive(false);
    marcado->setChecked(false);
    grupo_->setExclusive(true);
  }
}

QRadioButton *GrupoRadio::Item(int indice) const
{
  return static_cast<QRadioButton *>(grupo_->button(indice));
}

int GrupoRadio::NumeroItens() const
{
  return int(grupo_->buttons().size());
}
