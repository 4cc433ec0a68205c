// A titled group of mutually exclusive options laid out in columns, read and set by the index of
// the chosen option (-1 for none).
//   rdgTensao = Cria<GrupoRadio>(this, "rdgTensao", "Tensões", QStringList{"pu", "kV"}, 2);
//   rdgTensao->SetItemIndex(0);
#ifndef NUCLEO_PLATAFORMA_GRUPORADIO_H
#define NUCLEO_PLATAFORMA_GRUPORADIO_H

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class GrupoRadio : public QGroupBox
{
  Q_OBJECT

public:
  GrupoRadio(const QString &titulo, const QStringList &itens, int colunas, QWidget *pai = nullptr);

  int ItemIndex() const;
  void SetItemIndex(int indice);
  QRadioButton *Item(int indice) const;
  int NumeroItens() const;

signals:
  void itemEscolhido(int indice);

private:
  QButtonGroup *grupo_;
};

#endif
