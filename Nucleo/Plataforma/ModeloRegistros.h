// A two-level item model over a window's list of records: a root row stands for the record at its
// index, a child row (internal id: its parent's row + 1) for one part of that record (a phase, a
// sequence). Subclasses give the counts and the cells.
#ifndef NUCLEO_PLATAFORMA_MODELOREGISTROS_H
#define NUCLEO_PLATAFORMA_MODELOREGISTROS_H

#include <QAbstractItemModel>

class ModeloRegistros : public QAbstractItemModel
{
public:
  ModeloRegistros(QObject *pai, int colunas) : QAbstractItemModel(pai), colunas_(colunas) {}

  QModelIndex index(int linha, int coluna, const QModelIndex &pai) const override
  {
    if (linha < 0 || coluna < 0 || coluna >= colunas_ || linha >= rowCount(pai))
      return {};
    return createIndex(linha, coluna, pai.isValid() ? quintptr(pai.row()) + 1 : 0);
  }
  QModelIndex parent(const QModelIndex &filho) const override
  {
    if (!filho.isValid() || filho.internalId() == 0)
      return {};
    return createIndex(int(filho.internalId() - 1), 0, quintptr(0));
  }
  int rowCount(const QModelIndex &pai) const override
  {
    if (!pai.isValid())
      return Registros();
    return pai.internalId() == 0 && pai.column() == 0 ? Filhos(pai.row()) : 0;
  }
  int columnCount(const QModelIndex &) const override { return colunas_; }

  // The record of a row and the row's part (-1 on a root row).
  static int Registro(const QModelIndex &i) { return i.internalId() == 0 ? i.row() : int(i.internalId() - 1); }
  static int Filho(const QModelIndex &i) { return i.internalId() == 0 ? -1 : i.row(); }

protected:
  virtual int Registros() const = 0;
  virtual int Filhos(int registro) const = 0;
  int Colunas() const { return colunas_; }

private:
  int colunas_;
};

#endif
