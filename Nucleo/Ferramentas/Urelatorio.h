// The load-change report "Relatório de Alteração Automática de Carga": one row per load or
// generator an automatic load change touched, with its model and its active and reactive power
// before and after the change (MW, Mvar), grouped by area, by substation or by kind of device.
//
// The load-change window fills it while it applies the change (AdicionaDispositivo before a
// device changes, AtualizaDispositivo after) and then shows it modally. A device has one row,
// found through its pointer: adding it again keeps the row and its "Original" values. Rows are
// laid out (sorted by name, grouped) when the window is shown and when the grouping changes, so
// filling n rows costs n log n. The report only reads the network.
#ifndef NUCLEO_FERRAMENTAS_URELATORIO_H
#define NUCLEO_FERRAMENTAS_URELATORIO_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QAbstractItemModel>
#include <QString>

#include <unordered_map>
#include <vector>

class DEVICE;
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class QTreeView;

// The rows of the report and their layout: without groups, the laid-out rows at the top level;
// with groups, the groups at the top level and their rows below. Rows added since the last
// layout are not shown until the next one.
class ModeloRelatorio : public QAbstractItemModel
{
  Q_OBJECT

public:
  enum Coluna { Descricao, Modelo, AtivaOriginal, AtivaNova, ReativaOriginal, ReativaNova, NColunas };

  struct Linha
  {
    DEVICE *device;
    QString textos[NColunas];
  };
  struct Grupo
  {
    QString titulo;
    std::vector<int> linhas;
  };

  explicit ModeloRelatorio(QObject *pai = nullptr);

  // The row of a device, added when it has none; its index.
  int Adiciona(DEVICE *device, bool &nova);
  // The row of a device; -1 when none.
  int Indice(DEVICE *device) const;
  Linha &Em(int i) { return linhas_[static_cast<size_t>(i)]; }
  const std::vector<Linha> &Linhas() const { return linhas_; }
  // Tells the view that a laid-out row's texts changed.
  void Alterada(int i);
  // Lays out every row sorted by name: flat, or in the groups given, which hold row indexes.
  void Organiza(bool agrupado, std::vector<Grupo> grupos);
  bool Agrupado() const { return agrupado_; }
  const std::vector<Grupo> &Grupos() const { return grupos_; }
  // The rows in name order (stable: rows of one name keep the order they were added in).
  std::vector<int> OrdemPorNome() const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &filho) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &indice, int papel) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
  Qt::ItemFlags flags(const QModelIndex &indice) const override;

private:
  const Linha *LinhaDe(const QModelIndex &indice) const;

  std::vector<Linha> linhas_;
  std::unordered_map<DEVICE *, int> indice_;
  bool agrupado_ = false;
  std::vector<int> plano_;
  std::vector<Grupo> grupos_;
  // Where a laid-out row is shown: its group (-1 top level) and its position there.
  struct Posicao
  {
    int grupo = -1, linha = -1;
  };
  std::vector<Posicao> posicoes_;
};

class TwRELATORIO : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwRELATORIO(QWidget *pai = nullptr);

  void AdicionaDispositivo(DEVICE *device);
  void AtualizaDispositivo(DEVICE *device);
  void AdicionaTodos();
  void AtualizaTodos();
  void AdicionaGeradores();
  void AtualizaGeradores();

  // The device's power now, MW and Mvar.
  static double PotenciaAtiva(DEVICE *device);
  static double PotenciaReativa(DEVICE *device);

  // Rows whose active or reactive texts differ between "Original" and "Nova".
  int ContaAfetados() const;
  int NumeroLinhas() const;
  ModeloRelatorio *Modelo() const { return modelo_; }

  QToolBar *tbrExibicao;
  QLabel *lblAgrupar;
  QToolButton *tbtnAgrupar;
  QPushButton *btnFechar, *btnAjuda;
  QWidget *PanelTitulos;
  QLabel *lblDispositivo, *lblPotenciaAtiva, *lblPotenciaReativa;
  QFrame *separador1, *separador2;
  QTreeView *lstRelatorio;
  QStatusBar *StatusBar;
  QMenu *ppmnAgrupar;
  QAction *opAgruparArea, *opAgruparSubest, *opAgruparCG, *opAgruparCargas, *opAgruparGeradores,
      *opNaoAgrupar;

protected:
  void FormShow() override;
  void resizeEvent(QResizeEvent *e) override;

private:
  void FormCreate();
  void btnFecharClick();
  void ppmnAgruparClick(QAction *item);
  void tbtnAgruparClick();
  void FormResize();
  void EscreveStatus();
  std::vector<ModeloRelatorio::Grupo> Grupos(int tag) const;

  ModeloRelatorio *modelo_;
  QActionGroup *grupoAgrupar_;
};

#endif
