// "Relatório de Ilha": the electrical islands of the current network in a tree (active ones first,
// then, while "  Mostrar Ilhas Inativas" is ticked, the inactive ones; each node numbered by the
// island's position in the system's list), and for the island chosen its generation and load
// totals in MW and Mvar, its buses and its meters.
//
// Each show of the window rebuilds the topology (mode 1) and the tree, then selects the first
// node. The bus and meter lists are owner-data views over the window's two lists, which hold the
// island's buses and meters in the island's order until a header click sorts them; a click on
// the column sorted last reverses the order, any other column sorts ascending. The sort column
// and direction of each list hold for every island report of the run.
#ifndef NUCLEO_UVILHA_H
#define NUCLEO_UVILHA_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>

#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeView;
class BARRA;
class DEVICE;
class ILHA;

class TwVILHA : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwVILHA(QWidget *dono);

  // Sort settings of the bus and meter lists (-1: none), for the whole run.
  static int ColunaBarras;
  static bool DescendenteBarras;
  static int ColunaMedidores;
  static bool DescendenteMedidores;

  // A sort key of a cell: none (every pair equal), an integer, a real or a text compared
  // ignoring letter case.
  struct Chave
  {
    enum Tipo { Nenhuma, Inteiro, Real, Texto } tipo = Nenhuma;
    long long inteiro = 0;
    double real = 0.0;
    QString texto;
  };

  QTreeView *TreeIlha;
  QCheckBox *chkIlhaInativas;
  QLineEdit *EditGerMW;
  QLineEdit *EditGerMVAR;
  QLineEdit *EditCarMW;
  QLineEdit *EditCarMVAR;
  QTabWidget *PageListas;
  QTableView *lsvBarras;
  QTableView *lsvMedidores;
  QPushButton *btnAjuda;

protected:
  void FormShow() override;

private:
  class ModeloIlhas;
  class ModeloLinhas;

  void PreencheIlhas();
  void SelecionaPrimeira();
  void TreeIlhaChange(ILHA *ilha);
  void chkIlhaInativasClick();
  QString lsvBarrasData(int linha, int coluna) const;
  QString lsvMedidoresData(int linha, int coluna) const;
  void lsvBarrasColumnClick(int coluna);
  void lsvMedidoresColumnClick(int coluna);
  // Negative, zero or positive as the first row goes before, with or after the second in the
  // list's sort.
  static int ComparaBarras(const Chave &a, const Chave &b);
  static int ComparaMedidores(const Chave &a, const Chave &b);
  // Empties both lists (their buses and meters may not outlive a topology rebuild).
  void LimpaListas();

  std::vector<BARRA *> barras_;
  std::vector<DEVICE *> medidores_;
  ModeloIlhas *ilhas_;
  ModeloLinhas *modeloBarras_;
  ModeloLinhas *modeloMedidores_;
};

#endif
