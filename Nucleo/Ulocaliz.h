// The network search: finds areas, substations and lines (by what the areas hold) and the
// devices, meters, bus-bar sections (by name or number) and relays inside substations, lists them
// sorted by caption (areas and substations first, then lines, then the rest), and on a double
// click goes to the one chosen: its container in the main window's tree, its row in the docked
// panel and, in diagram mode, its picture on the one-line diagram, then closes.
//
// Network mode walks the whole network from the root area. Diagram mode searches only the
// substation the diagram draws: the diagram window fills DiagramaLocaliz and names the window
// Unifilar before showing it; the mode is decided at every show, search and double click.
#ifndef NUCLEO_ULOCALIZ_H
#define NUCLEO_ULOCALIZ_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QMenu;
class QModelIndex;
class QPushButton;
class AREA;
class LT;
class PICT;
class SUBEST;

// The objectName that puts the search in diagram mode.
inline constexpr const char *Unifilar = "Unifilar";

// What the search needs of the one-line diagram window that last used its find command: set by
// that window's unit. While Janela is null the search stays in network mode.
struct DiagramaBusca
{
  QPointer<QWidget> Janela;
  // The substation whose drawing the window shows.
  std::function<SUBEST *()> Subestacao;
  // Selects the picture on the diagram and centres the view on it.
  std::function<void(PICT *)> LocalizaFigura;
};
extern DiagramaBusca DiagramaLocaliz;

class TwLOCALIZ : public DialogoBase
{
  Q_OBJECT

public:
  // Picture of each kind of result (3 names none).
  enum Tipo {
    tpArea = 0,
    tpSubestacao = 1,
    tpLinha = 2,
    tpSerie = 4,
    tpShunt = 5,
    tpMedidor = 6,
    tpBarramento = 7,
    tpRele = 8
  };

  // The result list's model, defined with the window.
  class ModeloLocaliz;

  explicit TwLOCALIZ(QWidget *dono);
  ~TwLOCALIZ() override;

  // The text of the last search.
  QString Pesquisa;

  QGroupBox *GroupPesquisa;
  QLineEdit *EditPesquisa;
  QPushButton *BitBtnProcurar;
  QCheckBox *CheckPorArea, *CheckPorSubest, *CheckPorLinha, *CheckPorProtecao;
  QCheckBox *CheckPorBarraN, *CheckPorBarra, *CheckPorDisp, *CheckPorMedid;
  QCheckBox *CheckDentroArea, *CheckDentroSubest;
  QCheckBox *CheckFullWord;
  QGroupBox *GroupResultado;
  QListView *ListView;
  QMenu *PopupMenu;
  QAction *Visualizarcones1, *VisualizarLista1;

  bool ModoDiagrama() const;

protected:
  void FormShow() override;

private:
  // The steps of a search's walk.
  void ProcuraArea(AREA *area);
  void ProcuraSubestacao(SUBEST *subest);
  void ProcuraLinha(LT *linha);
  void BitBtnProcurarClick();
  void ListViewDblClick();
  void Visualizarcones1Click();
  void VisualizarLista1Click();
  bool Coincide(const QString &candidato) const;
  void VaiPara(int tipo, void *objeto);

  ModeloLocaliz *resultados_;
};

extern QPointer<TwLOCALIZ> wLOCALIZ;

#endif
