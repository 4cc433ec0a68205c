// "Equivalente de Rede": the user splits the buses of the current case into an internal system,
// retained, and an external system, replaced by equivalent injections at the internal buses that
// border it. Two trees show the network, one per system: every area, substation and bus has a
// node in each, shown in the tree of the system that holds it (a container wherever one of its
// buses is). The arrow buttons move the selected buses, substations and areas; under each
// internal bus the internal tree lists the branches that join it to the external system, one
// node per series device, each of which will become an injection.
//
// The case is written to an XML copy when the window opens; "Verificar" builds the equivalent
// from that copy (Equivalente.h), activates its load-flow models and shows its state in the
// load-flow report; "Aceitar" then makes it the current case and closes the window with OK, the
// events of the case bound again to it. The window never changes the case otherwise: after
// "Cancelar" it is as it was. A failed construction names its cause in an error box and leaves
// nothing behind.
//
// Each tree is a model over its own nodes; a hidden node is left out of the model. Moves change
// the nodes and the lists of the two systems, then the trees are shown again in one reset that
// keeps their expanded and selected nodes.
#ifndef NUCLEO_FERRAMENTAS_UEQUIVALENTE_H
#define NUCLEO_FERRAMENTAS_UEQUIVALENTE_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QIcon>
#include <QList>
#include <QPointer>

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AREA;
class BARRA;
class CONTAINER;
class SEE;
class SERIE;
class SUBEST;
class QLabel;
class QPushButton;
class QTreeView;

class TwEQUIVALENTE : public DialogoBase
{
  Q_OBJECT

public:
  // Node kinds: the root area, a sub-area, a substation, a bus of phase model 1, a bus of another
  // phase model, a boundary branch (internal tree only, below its internal bus).
  enum : unsigned char { NoAreaBase, NoArea, NoSubestacao, NoBarra, NoBarraFases, NoFronteira };

  struct No;
  struct DadosNo
  {
    unsigned char tipo = NoAreaBase;
    unsigned char terminal1 = 0;  // boundary: the internal bus is terminal 1 of the branch
    // What the node shows: a CONTAINER (area, substation), a BARRA or a SERIE.
    void *objeto = nullptr;
    No *par = nullptr;            // the twin in the other tree; for a boundary, the external bus
  };

  // The buses of one system in the order they joined it, with membership in constant time.
  class ListaBarras
  {
  public:
    bool Contem(const BARRA *b) const { return posicao_.count(b) != 0; }
    void Adiciona(BARRA *b);
    void Remove(BARRA *b);
    int Conta() const { return int(posicao_.size()); }
    const std::vector<BARRA *> &Lista() const;

  private:
    mutable std::vector<BARRA *> barras_;  // null where a bus left
    mutable std::unordered_map<const BARRA *, std::size_t> posicao_;
  };

  // Roles of the trees' models beside text and picture: the node's object and its kind.
  static constexpr int PapelObjeto = Qt::UserRole;
  static constexpr int PapelTipo = Qt::UserRole + 1;

  explicit TwEQUIVALENTE(QWidget *dono = nullptr);
  ~TwEQUIVALENTE() override;

  void btnToExtClick();
  void btnToIntClick();
  void btnCheckClick();
  void btnOKClick();
  void btnCancelClick();
  // "Verificar" up to the activation of the equivalent's models: false (after the error box) when
  // the construction or the activation failed.
  bool Verifica();

  void AtualizaBotoes();
  void AtualizaTitulos();

  ListaBarras barrasInternas, barrasExternas;
  int numInjEquiv = 0;
  pugi::xml_document copiaCaso;
  // The last equivalent built; after "Aceitar", the case it replaced.
  std::unique_ptr<SEE> sistemaEquivalente;

  QWidget *pnlIntern, *pnlExtern, *pnlSetas, *pnlBotoes;
  QLabel *pnlInternTop, *pnlExternTop;
  QTreeView *arvoreInterna, *arvoreExterna;
  QPushButton *btnToExt, *btnToInt, *btnCheck, *btnOK, *btnCancel, *btnAjuda;
  // Pictures of the nodes: area, substation, bus of phase model 1, other bus, boundary branch.
  QList<QIcon> ImageList;

protected:
  void FormClose(int resultado) override;
  bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
  class Modelo;

  void CriaControles();
  QTreeView *CriaArvore(QWidget *pai, const char *nome, Modelo *modelo);
  void PreencheArvores();
  void PreencheContainer(AREA *area, No *interno, No *externo);
  void PreencheSubestacao(SUBEST *subest, No *interno, No *externo);
  void PreencheBarra(BARRA *barra, No *interno, No *externo);
  void Move(QTreeView *origem, QTreeView *destino);
  void DefineVisivel(Modelo *arvore, No *no, bool ancestrais, bool mostra);
  void AtualizaInjecoes(No *no);
  void AdicionaInjecao(No *barra, SERIE *device, int terminal);
  void ApagaFronteira(No *no);
  void ArvoreNodeDblClick(const QModelIndex &indice);
  void AceitaEventos();

  Modelo *interno_, *externo_;
  // The bus nodes of the external tree, by bus: the twins of the boundary branches.
  std::unordered_map<const BARRA *, No *> nosExternos_;
  // During a move, the selected nodes not yet moved.
  std::unordered_set<No *> *pendentes_ = nullptr;
};

extern QPointer<TwEQUIVALENTE> wEQUIVALENTE;

// Where "Verificar" writes the log of its construction: "Debug.txt" in the user's data folder of
// the program.
QString ArquivoLogEquivalente();

#endif
