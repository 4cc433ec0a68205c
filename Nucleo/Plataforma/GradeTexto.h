// A grid of texts in the program's usual form: the header row is the horizontal header, rows are
// 20 pixels high, whole rows are selected one at a time, columns resize by hand, there is no row
// header. Rows count from 0 (the first row under the header).
//
// Columns past the visible ones hold each row's key: texts that are never shown, written and read
// by column number like the visible cells (PoeCelula(linha, 5, ...) on a grid of five columns).
// A row may also carry an object (PoeObjeto).
//
// A refill runs between Inicia and Termina: the grid is disabled and its signals blocked, its rows
// removed, and rows added one by one with NovaLinha; at the end a grid without rows keeps one
// empty row, and the row selected before stays selected (the first row when it is gone). Commands
// on the selected row first ask Vazia(), true while the grid is being refilled or when its first
// cell is empty.
//
// The first ColunasFixas columns are fixed: grey and never edited. Editable grids (SetEditavel)
// edit the other cells in place.
#ifndef NUCLEO_PLATAFORMA_GRADETEXTO_H
#define NUCLEO_PLATAFORMA_GRADETEXTO_H

#include <QStringList>
#include <QTableWidget>

#include <memory>

class QSignalBlocker;

class GradeTexto : public QTableWidget
{
  Q_OBJECT

public:
  static constexpr int AlturaLinha = 20;

  // One column per header text; a width of 0 or a missing one leaves the column's default.
  GradeTexto(const QStringList &cabecalhos, const QList<int> &larguras, QWidget *pai = nullptr);
  ~GradeTexto() override;

  QString Celula(int linha, int coluna) const;
  void PoeCelula(int linha, int coluna, const QString &texto);
  void *Objeto(int linha) const;
  void PoeObjeto(int linha, void *objeto);
  template <class T> T *ObjetoLinha(int linha) const { return static_cast<T *>(Objeto(linha)); }

  void Inicia();
  // Appends an empty row and returns its index.
  int NovaLinha();
  void Termina();
  bool Vazia() const;

  // The selected row; -1 when there is none.
  int Linha() const;
  void SelecionaLinha(int linha);

  int ColunasFixas() const { return fixas_; }
  void SetColunasFixas(int n);
  void SetEditavel(bool editavel);

private:
  QTableWidgetItem *Item(int linha, int coluna);
  void Ajusta(QTableWidgetItem *item, int coluna) const;

  int fixas_ = 0;
  int anterior_ = -1;
  bool editavel_ = false;
  std::unique_ptr<QSignalBlocker> bloqueio_;
};

#endif
