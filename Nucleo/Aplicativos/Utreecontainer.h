// "Selecionar container": the tree from which the load-flow report picks the island, substation,
// area or company whose rows it shows, or "Todas". The report keeps only the text of the chosen
// node: "Todas", a container's name, or "Ilha # " and the island's number.
//
// The tree is filled once, from SistemaAtual, when the dialog is made: areas nest below "Todas"
// (the root area is "Todas" itself), substations of every area at any depth lie flat below it,
// and companies and islands are its children. Ok accepts only a node of the chosen kind.
#ifndef NUCLEO_APLICATIVOS_UTREECONTAINER_H
#define NUCLEO_APLICATIVOS_UTREECONTAINER_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QIcon>
#include <QList>

class AREA;
class QMenu;
class QPushButton;
class QTreeView;

class TwTREECONTAINER : public DialogoBase
{
  Q_OBJECT

public:
  // Kinds: "AREA", "SUBEST", "EMPRESA" or "ILHA".
  TwTREECONTAINER(QWidget *dono, const QString &tipo);
  ~TwTREECONTAINER() override;

  // The text of the selected node; empty when none is selected.
  QString Selecionado() const;

  QTreeView *TreeRede;
  QPushButton *btnAjuda, *btnCancel, *btnOk;
  QMenu *PopupMenu1;
  QAction *Localizar;

  QString tipoContainer;
  int indiceImagem = -1;

protected:
  bool PodeFechar(int resultado) override;

private:
  struct NoContainer;
  class ModeloContainers;

  NoContainer *NoSelecionado() const;
  void MostraContainers();
  void PreencheContainers();
  void AdicionaAreas(AREA *area, NoContainer *pai);
  void AdicionaSubestacoes(AREA *area, NoContainer *pai);
  void AdicionaEmpresas(NoContainer *pai);
  void AdicionaIlhas(NoContainer *pai);
  void LocalizarClick();

  ModeloContainers *modelo_;
};

#endif
