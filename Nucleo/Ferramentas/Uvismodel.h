// "Visualizador de Modelos": the structure of one control model as a tree of its groups, each
// with a "Parâmetros" node whose selection lists the group's parameters (value, unit, expression,
// visibility), and "Variáveis" and "Blocos" nodes. The window only reads the model, which it does
// not own and which must outlive it.
#ifndef NUCLEO_FERRAMENTAS_UVISMODEL_H
#define NUCLEO_FERRAMENTAS_UVISMODEL_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QIcon>
#include <QList>

class GRP;
class MODEL;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

class TwVISMODEL : public DialogoBase
{
  Q_OBJECT

public:
  // What a tree node stands for.
  enum Tipo { Raiz = 0, VariaveisInicializadas = 3, Variaveis = 5, Parametros = 6, Blocos = 8, SubGrupo = 9 };
  // Roles of a node's record: its kind and the model or group concerned (its picture is under
  // PapelImagem).
  static constexpr int PapelTipo = Qt::UserRole + 10;
  static constexpr int PapelObjeto = Qt::UserRole + 11;

  TwVISMODEL(QWidget *pai, MODEL *modelo);

  QToolBar *ToolBar;
  QTreeWidget *TreeView;
  QSplitter *Splitter;
  QTreeWidget *ListView;
  // The picture list of nodes and rows, by index.
  QList<QIcon> ImageList;

protected:
  void FormShow() override;

private:
  void PreencheArvore();
  void AdicionaFilhos(GRP *g, QTreeWidgetItem *no);
  void MostraParametros(GRP *g);
  void TreeViewChange(QTreeWidgetItem *no);
  QTreeWidgetItem *NovoNo(QTreeWidgetItem *pai, const QString &texto, Tipo tipo, void *objeto, int imagem);

  MODEL *modelo_;
  bool montada_ = false;
};

#endif
