// The base of the area and substation panels: a form that the main window never shows, whose
// PanelMain it docks. PanelMain holds the title band, the identity tab ("No.ID:" read-only,
// "Nome ID:", then whatever the panel adds to that row) and, under them, the panel's page control
// taking the remaining height.
#ifndef NUCLEO_MANUTENCAO_PAINELREDE_H
#define NUCLEO_MANUTENCAO_PAINELREDE_H

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;

class PainelRede : public QWidget
{
  Q_OBJECT

public:
  QFrame *PanelMain;
  QLabel *PanelTitulo;
  QTabWidget *TabIdentificacao;
  QLabel *LabelNoID, *LabelNomeID;
  QLineEdit *EditNoID, *EditNomeID;

protected:
  PainelRede(const char *nome, const QString &titulo, QWidget *pai);

  // Lays PanelMain out with the page control under the header, once the panel made it.
  void MontaPainel(QWidget *paginas);

  QWidget *Identificacao;          // the identity tab's page
  QHBoxLayout *LinhaIdentificacao; // its row of controls
};

#endif
