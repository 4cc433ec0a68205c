// What the two distribution import windows (ADEPT and VORN feeders) share.
//
// Upper panel: the open case's areas and substations (TreeViewSEE) beside the inside of the chosen
// substation (TreeViewSUBS): its bus bars, the devices on them and what lies behind each switch. A
// switch whose name begins with the conversions' breaker name ("DJ-ADEPT", "DJ-VORN") marks a
// feeder: it shows the mark "<<< ALIMENTADOR DE DISTRIBUIÇÃO >>>", whose pop-up menu lists the
// network beyond, stopping with "<<< LOOP >>>" where it comes back to a node already shown.
// Middle panel: the file's feeders (a list the window fills) beside the tree of the chosen one.
// Lower panel: the coloured log, the window's own controls and the buttons.
//
// The file button reads a file behind the wait window and refills the list. Dropping an item of
// the feeder tree on a bus bar or a load of TreeViewSUBS converts that feeder into the case; the
// substation's tree and the case's topology are then rebuilt and the case marked as not saved.
//
// Tree items carry their object under Qt::UserRole (ObjetoItem of the type its kind names), the
// kind under PapelTipo and their picture (index in TwICONS' network list) under PapelImagem.
#ifndef NUCLEO_IMPORT_UALIMENTADORES_H
#define NUCLEO_IMPORT_UALIMENTADORES_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class CONTAINER;
class DEVICE;
class LogImportacao;
class NO;
class RAMO;
class SUBEST;

// Rows of a feeder list: texts per column, the record the row stands for, and how it is drawn.
class ModeloAlimentadores : public QAbstractTableModel
{
public:
  struct Coluna
  {
    QString titulo;
    int imagem = -1;  // header picture, -1 none
    int largura = 0;  // 0: the view's
  };
  struct Linha
  {
    const void *registro = nullptr; // under Qt::UserRole
    QStringList textos;
    QColor cor;                     // invalid: the view's
    bool riscada = false;           // greyed, struck out and never current
  };

  ModeloAlimentadores(QObject *pai, std::vector<Coluna> colunas);

  void Preenche(std::vector<Linha> linhas);
  const Linha &linha(int i) const { return linhas_[static_cast<size_t>(i)]; }
  const std::vector<Coluna> &Colunas() const { return colunas_; }

  int rowCount(const QModelIndex &pai = {}) const override;
  int columnCount(const QModelIndex &pai = {}) const override;
  QVariant data(const QModelIndex &indice, int papel) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;
  Qt::ItemFlags flags(const QModelIndex &indice) const override;

private:
  std::vector<Coluna> colunas_;
  std::vector<Linha> linhas_;
};

class TwALIMENTADORES : public DialogoBase
{
  Q_OBJECT

public:
  // What an item's object is.
  enum Tipo { SemObjeto = 0, Container = 1, Dispositivo = 2, Ponto = 3, Registro = 4 };
  static constexpr int PapelTipo = Qt::UserRole + 8;

  // Pictures of TwICONS' list that the trees use by number.
  static constexpr int ImgRaiz = 0, ImgSubestacao = 8, ImgBarra = 9, ImgNo = 10, ImgCarga = 15,
                       ImgAlimentador = 16, ImgTrafo = 19, ImgRede = 65;

  void RegistraLog(int contagem, const QString &texto, const QString &status);

  // A drop from fonte on the item: only from the feeder tree, only on a bus bar or a load.
  bool TreeViewSUBSDragOver(QObject *fonte, const QTreeWidgetItem *alvo) const;
  void TreeViewSUBSDragDrop(QObject *fonte, QTreeWidgetItem *alvo);
  // Lists the network beyond the chosen feeder mark.
  void ExpandClick();

  static int Imagem(const QTreeWidgetItem *item);
  static int TipoItem(const QTreeWidgetItem *item);

  QWidget *PanelSEE;
  QFrame *pnlSEE;
  QCheckBox *chkAL;
  QSplitter *Splitter1, *Splitter2, *Splitter3;
  QTreeWidget *TreeViewSEE, *TreeViewSUBS;
  QWidget *PanelIO;
  QLabel *pnlIO;
  QTableView *ListView;
  QTreeWidget *TreeViewIO; // the feeder tree, drag source
  QWidget *PanelBUTTONS;
  LogImportacao *Log;
  QPushButton *btnAjuda, *btnLOAD, *btnOK, *btnSair;
  QMenu *PopupMenu;
  QAction *Expand;

  struct Descricao
  {
    const char *nome;    // the form's object name
    const char *titulo;  // caption
    const char *sistema; // "ADEPT" or "VORN": control names, captions and the breaker's name
    const char *extensao;
    int ajuda;
    int alturaSEE, minimoSEE; // upper panel; the middle one takes the rest
    int minimoIO;
    int alturaBotoes;         // lower panel
    int larguraLista, minimoLista;
  };
  static constexpr int LarguraArvoreSEE = 329;

protected:
  TwALIMENTADORES(QWidget *pai, const Descricao &d, Qt::WindowFlags f);

  // Lays out the lower panel: the log, then the window's own controls beside the buttons.
  void MontaPainelInferior(QLayout *controles);
  ModeloAlimentadores *Modelo() const { return modelo_; }
  void CriaModelo(std::vector<ModeloAlimentadores::Coluna> colunas);
  // The list's first row made current when it may be; the feeder tree emptied first.
  void SelecionaPrimeira();

  static QTreeWidgetItem *NovoItem(QTreeWidget *arvore, QTreeWidgetItem *pai, const QString &texto,
                                   int imagem, int tipo, const void *objeto);

  void FormShow() override;

  // Reads the file; an empty text when done, else the reason it could not be read.
  virtual QString Carrega(const std::string &arquivo) = 0;
  // Fills the list from what was read.
  virtual void PreencheAlimentadores() = 0;
  // Converts the feeder of the dragged item at the device. False when it refused before
  // changing anything.
  virtual bool Converte(DEVICE *alvo, QTreeWidgetItem *alimentador) = 0;

private:
  void btnLOADClick();
  void PreencheAreas();
  void TreeViewSEEChange();
  void TreeViewSUBSChange();
  void PreencheSubestacao(SUBEST *s);
  void ItemSerie(QTreeWidgetItem *pai, RAMO *r);
  void AtrasDaChave(QTreeWidgetItem *chave, RAMO *r, NO *barra);
  void ExpandeRede(NO *no, QTreeWidgetItem *pai);
  void Splitter1Moved();
  void Splitter3Moved();

  Descricao d_;
  QString marca_; // the feeder breakers' name prefix
  ModeloAlimentadores *modelo_ = nullptr;
  bool dimensionado_ = false;
};

#endif
