// "Selecionar Dispositivo": a modal picker over the current network (SistemaAtual) that lists,
// under its areas and substations, only the objects of the kind a filter names:
//
//   "DISPOSITIVO" series devices but lines, and shunt devices (found through the buses of the
//                 last topology build, each series device once, at its terminal-1 bus)
//   "NO"          the nodes of each substation's graph
//   "DISJUNTOR"   the named switching devices of each substation's graph
//   "LT"          the lines of each container, without substations
//   "RELE"        the relays of each substation
//   anything else the areas alone
//
// The tree is filled once, when the picker is made, and sorted by text at every level. Each node
// carries its object and an icon index (PapelImagem): 1 area, 0 substation, 2 switching device,
// 3 generator, 4 tap changer, 5 load, 6 capacitor, 7 reactor or relay, 8 plain node, 9
// transformer, 10 bus-bar node, 11 line; any other device 0. Ok takes a node only when its icon
// is neither 0 nor 1 (an area, a substation or a device of no kind the events know): otherwise a
// box says why and the picker stays open.
#ifndef NUCLEO_EVENTOS_UTREEDISPOSITIVOS_H
#define NUCLEO_EVENTOS_UTREEDISPOSITIVOS_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QString>

#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTreeView;

class CONTAINER;
class DEVICE;
class NO;

// What a picker node stands for: a container, a device or a node of a graph (one at most).
struct ObjetoRede
{
  CONTAINER *container = nullptr;
  DEVICE *device = nullptr;
  NO *no = nullptr;
  bool Vazio() const { return !container && !device && !no; }
};

// The picker's tree: nodes in one vector, their children grouped by parent in a second.
class ModeloArvoreRede : public QAbstractItemModel
{
  Q_OBJECT

public:
  explicit ModeloArvoreRede(QObject *pai);

  // Between Inicia and Termina the model is rebuilt; Adiciona returns the new node's number
  // (pai -1 for a top node); Termina sorts every level by text.
  void Inicia();
  int Adiciona(int pai, const QString &texto, int imagem, const ObjetoRede &objeto);
  void Termina();

  int NumeroNos() const { return static_cast<int>(nos_.size()); }
  ObjetoRede Objeto(const QModelIndex &i) const;
  int Imagem(const QModelIndex &i) const;

  QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

private:
  struct No
  {
    QString texto;
    int imagem;
    ObjetoRede objeto;
    int pai;
    int linha = 0;
  };
  const No *NoDe(const QModelIndex &i) const;
  // The children of node p (-1 the top) in display order: filhos_[inicio_[p + 1], inicio_[p + 2]).
  int Filho(int pai, int linha) const { return filhos_[inicio_[pai + 1] + linha]; }
  int NumeroFilhos(int pai) const { return inicio_.empty() ? 0 : inicio_[pai + 2] - inicio_[pai + 1]; }

  std::vector<No> nos_;
  std::vector<int> inicio_;
  std::vector<int> filhos_;
};

// The picker's pictures, by icon index.
const QList<QIcon> &ImagensArvoreDispositivos();

class TwTREEDISPOSITIVOS : public DialogoBase
{
  Q_OBJECT

public:
  TwTREEDISPOSITIVOS(QWidget *dono, const QString &filtro);

  // The object of the selected node; empty when none is selected.
  ObjetoRede Selecionado() const;
  void MontaArvore();

  QTreeView *TreeRede;
  ModeloArvoreRede *Modelo;
  QPushButton *BitBtnDeviceOK;
  QPushButton *BitBtnDeviceCancel;
  QMenu *PopupMenu;
  QAction *Localizar;

  bool MostraSeries = false;
  bool MostraShunts = false;
  bool MostraNos = false;
  bool MostraLogicos = false;
  bool MostraLinhas = false;
  bool MostraReles = false;
  bool MostraSubestacoes = false;

private:
  void AdicionaContainers(CONTAINER *container, int no);
  void AdicionaObjetos(CONTAINER *container, int no);
  void AdicionaDispositivo(int pai, DEVICE *d, int imagem);
  bool SelecaoInvalida();
  void BitBtnDeviceOKClick();
  void LocalizarClick();
  void TreeRedeMenu(const QPoint &ponto);
};

#endif
