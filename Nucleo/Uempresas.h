// "Controle de Empresas": the companies of the current case, one row each (name, devices owned,
// containers owned), in the network's order. Companies are added and edited through TwEMPRESA; a
// company that still owns a device or a container, or has a region, is not deleted. A header
// click sorts the rows (the arrows stay until the next click, also across refills); "Localizar"
// on the pop-up menu finds a row.
#ifndef NUCLEO_UEMPRESAS_H
#define NUCLEO_UEMPRESAS_H

#include "Nucleo/Plataforma/Dialogo.h"

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class EMPRESA;

class TwEMPRESAS : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwEMPRESAS(QWidget *dono);

  // Selects the first row holding the object and scrolls it into view; nothing when none does.
  void SelectObjeto(const void *objeto);

  static bool ExisteDeviceCnc(const EMPRESA *empresa);
  static bool ExisteContaiCnc(const EMPRESA *empresa);
  static bool ExisteRegiaoCnc(const EMPRESA *empresa);

  QPushButton *ButtonAdicionar;
  QPushButton *ButtonEditar;
  QPushButton *ButtonExcluir;
  QPushButton *btnAjuda;
  QPushButton *ButtonFechar;
  QTreeWidget *ListViewEmpresas;
  QAction *Localizar1;

private:
  void MostraEmpresas();
  // The company dialog on the company; its modal result.
  int EditaEmpresa(EMPRESA *empresa);
  EMPRESA *Selecionada() const;

  void ButtonAdicionarClick();
  void ButtonEditarClick();
  void ButtonExcluirClick();
  void ListViewEmpresasSelectItem();
  void ListViewEmpresasColumnClick(int coluna);
  int ListViewEmpresasCompare(QTreeWidgetItem *item1, QTreeWidgetItem *item2) const;
  void Localizar1Click();

  // The column last clicked and the arrow it showed before the click.
  int colunaOrdem_ = 0;
  int imagemOrdem_ = -1;
};

#endif
