// The area panel: one area of the network (or the root area), renamed in place, with two lists
// over the area and all its sub-areas: every substation with its equipment counts and a total
// row, and every transmission line with its two ends and its number of declared couplings. Both
// sort on a column click and can be searched. The rows are copies made once per MostraArea: a
// change of the network shows at the next one. One instance lives for the whole run; the main
// window docks its PanelMain.
#ifndef NUCLEO_MANUTENCAO_UAREA_H
#define NUCLEO_MANUTENCAO_UAREA_H

#include <QString>
#include "Nucleo/Manutencao/PainelRede.h"

#include <QWidget>

#include <array>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTreeWidget;
class AREA;

class TwAREA : public PainelRede
{
  Q_OBJECT

public:
  // A substation's row: name, number and the twelve counts of the count columns, in column order
  // (lines, points, generators, loads, capacitors and reactors, generic shunts, transformers, tap
  // changers, generic series devices, switching devices, meters, relays).
  struct Subest
  {
    QString nome;
    int numero = 0;
    std::array<int, 12> contagens{};
  };

  // A line's row: name, area 1, substation 1, point 1, area 2, substation 2, point 2, couplings.
  struct Lt
  {
    std::array<QString, 8> textos;
  };

  // The rows of the area's substations (and the counts added to the total row) and of its lines,
  // the area's own first, then those of each sub-area in turn.
  static void ListaSubestacoes(AREA *area, std::vector<Subest> &linhas, Subest &total);
  static void ListaLinhas(AREA *area, std::vector<Lt> &linhas);
  // Both numbers: by value; otherwise the texts ignoring case. Negated for a descending order.
  static int ComparaTextos(const QString &a, const QString &b, bool ascendente);

  // The tree is the main window's network tree, whose selected node the name edit renames.
  explicit TwAREA(QTreeWidget *arvoreRede, QWidget *pai = nullptr);
  ~TwAREA() override;

  // The main window's hooks: an area node selected shows it here; a case closed empties the lists;
  // the network search shows the first substation row of the area it found.
  void Instala();

  AREA *AreaExibida = nullptr;
  void MostraArea();
  void LimpaListas();

  const std::vector<Subest> &Subestacoes() const { return subs_; }
  const std::vector<Lt> &Linhas() const { return lts_; }

  QTabWidget *PageArea;
  QWidget *TabSubs, *TabLinhas;
  QTableView *ListViewSubs, *ListViewLinhas;
  QStatusBar *StatusBarSubs, *StatusBarLinhas;
  QMenu *pmnuSubs, *pmnuLinhas;
  QAction *LocalizarSubs, *sad1, *LocalizarLinha;

private:
  class ModeloSubs;
  class ModeloLinhas;
  void EditNomeIDKeyUp();
  void ListViewSubsColumnClick(int coluna);
  void ListViewLinhasColumnClick(int coluna);
  void LocalizarSubsClick();
  void LocalizarLinhaClick();

  QTreeWidget *arvore_;
  std::vector<Subest> subs_;
  std::vector<Lt> lts_;
  ModeloSubs *modeloSubs_;
  ModeloLinhas *modeloLinhas_;
  int colunaSubs_ = -1, colunaLinhas_ = -1;
  bool ascendenteSubs_ = false, ascendenteLinhas_ = false;
};

extern TwAREA *wAREA;

#endif
