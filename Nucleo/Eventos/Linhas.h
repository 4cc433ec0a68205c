// The rows of the event editor's list views: a vector of row structs under a table model.
#ifndef NUCLEO_EVENTOS_LINHAS_H
#define NUCLEO_EVENTOS_LINHAS_H

#include <QAbstractTableModel>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

// Rows of a list view kept in an order: Reordena sorts them stably and keeps the selection on its
// rows; Remove deletes rows by number.
template <class T>
class ModeloLinhasEvento : public QAbstractTableModel
{
public:
  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex &pai = {}) const override
  {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
  }
  const T &Linha(int i) const { return linhas_[static_cast<size_t>(i)]; }
  int Linhas() const { return static_cast<int>(linhas_.size()); }
  void Limpa()
  {
    beginResetModel();
    linhas_.clear();
    endResetModel();
  }
  void Acrescenta(T linha)
  {
    const int n = Linhas();
    beginInsertRows({}, n, n);
    linhas_.push_back(std::move(linha));
    endInsertRows();
  }
  // Rows by number, ascending.
  void Remove(const std::vector<int> &numeros)
  {
    for (auto i = numeros.rbegin(); i != numeros.rend(); ++i) {
      beginRemoveRows({}, *i, *i);
      linhas_.erase(linhas_.begin() + *i);
      endRemoveRows();
    }
  }

protected:
  void MudouLinha(int i) { emit dataChanged(index(i, 0), index(i, columnCount() - 1)); }
  template <class Menor>
  void Reordena(Menor menor)
  {
    const int n = Linhas();
    std::vector<int> ordem(static_cast<size_t>(n));
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return menor(linhas_[a], linhas_[b]); });
    if (std::is_sorted(ordem.begin(), ordem.end()))
      return;
    emit layoutAboutToBeChanged();
    std::vector<T> novas;
    std::vector<int> destino(static_cast<size_t>(n));
    novas.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      destino[ordem[i]] = i;
      novas.push_back(std::move(linhas_[ordem[i]]));
    }
    linhas_ = std::move(novas);
    for (const QModelIndex &p : persistentIndexList())
      changePersistentIndex(p, index(destino[p.row()], p.column()));
    emit layoutChanged();
  }

  std::vector<T> linhas_;
};

#endif
