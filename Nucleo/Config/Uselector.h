// The network picker: a modal tree of areas, substations and what they hold, from which the user
// chooses one object (single mode: the selected leaf) or several (multiple mode: ticked leaves;
// ticking a node ticks its branch, a node whose children differ shows partly ticked, and a click
// on a ticked or partly ticked node unticks its whole branch).
//
// The caller builds it on a root area, sets the mode and the kinds offered (Opcoes), pre-selects
// with AdicionaSelecionado / AdicionaBarraSelecionada, runs it and, when it ends with OK, reads
// the four result lists in tree order. Cancel leaves them holding the pre-selection. An area
// leaf (an empty area kept by selAreas) can be chosen but yields nothing, so a caller must expect
// empty lists after OK.
//
// The tree is refilled at each show and sorted by kind (the picture index below), then by name
// ignoring case. A node whose bus has no island with a generator, a graph node without a bus
// included, counts as de-energised.
#ifndef NUCLEO_CONFIG_USELECTOR_H
#define NUCLEO_CONFIG_USELECTOR_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

class QPushButton;
class QTreeView;
class QWidget;
class AREA;
class BARRA;
class DEVICE;
class NO;
class SUBEST;

class TwSELECTOR : public DialogoBase
{
  Q_OBJECT

public:
  // What the tree offers, and how.
  enum Opcao {
    selDesenergizados,
    selAreas,
    selSubestacoes,
    selSemTrifasicos,
    selSemMonofasicos,
    selBarras,
    selNos,
    selBarramentos,
    selCargas,
    selGeradores,
    selReatores,
    selCapacitores,
    selMotores,
    selTrafosAterramento,
    selShuntsGenericos,
    selLinhas,
    selRamais,
    selTransformadores,
    selOltcs,
    selMedidores,
    selReles,
    selUtrs
  };

  // Picture index of each kind of node; it also names the result list of a chosen leaf.
  enum Imagem {
    imgArea = 0,
    imgSubestacao = 3,
    imgNo = 4,
    imgBarramento1 = 5,
    imgBarramento3 = 6,
    imgBarra1 = 7,
    imgBarra3 = 8,
    imgCarga = 9,
    imgGerador = 10,
    imgReator = 11,
    imgCapacitor = 12,
    imgMotor = 13,
    imgTrafoAterramento = 14,
    imgShuntGenerico = 15,
    imgLinha = 16,
    imgRamal = 17,
    imgTransformador = 18,
    imgOltc = 19,
    imgMedidor = 22,
    imgRele = 23,
    imgUtr = 24,
    NumeroImagens = 25
  };

  // A node of the tree and the tree's model, defined with the window.
  struct NoSelector;
  class ModeloSelector;

  // An empty caption keeps "Selecione".
  TwSELECTOR(QWidget *dono, const QString &titulo, AREA *area);
  ~TwSELECTOR() override;

  AREA *Area;
  std::vector<NO *> Nos;
  std::vector<BARRA *> Barras;
  // Devices, bus-bar sections, meters, relays, remote units and lines.
  std::vector<DEVICE *> Dispositivos;
  std::vector<SUBEST *> Subestacoes;
  std::set<Opcao> Opcoes;

  void SetMultiSelect(bool ligado);
  bool MultiSelect() const { return multiplo_; }
  // Appends to the list unless it is there already: the object, or null when it was.
  DEVICE *AdicionaSelecionado(DEVICE *objeto);
  BARRA *AdicionaBarraSelecionada(BARRA *barra);

  QWidget *pnlButtons;
  QPushButton *btnOK;
  QPushButton *btnCancel;
  QTreeView *ttvSEE;

  // Whether the node (null: the whole tree) holds a choice: a ticked leaf in multiple mode, the
  // selected leaf in single mode.
  bool ExisteSelecao(const NoSelector *no) const;
  // Ticks the node's branch when it is unticked, else unticks it, and brings the boxes above it
  // up to date.
  void AlternaMarca(NoSelector *no);

protected:
  void FormShow() override;

private:
  void PreencheArvore();
  void AdicionaArea(AREA *area, NoSelector *pai);
  void AdicionaSubestacao(SUBEST *subest, NoSelector *pai);
  bool Tem(Opcao opcao) const { return Opcoes.count(opcao) != 0; }
  struct Preenchimento;
  bool Escolhido(const void *objeto, int imagem) const;
  void AdicionaDispositivo(NoSelector *pai, DEVICE *d, int imagem);
  void ttvSEEClick();
  void btnOKClick();
  void ColetaSelecionados();
  NoSelector *NoSelecionado() const;

  ModeloSelector *modelo_;
  bool multiplo_ = false;
  Preenchimento *preenchendo_ = nullptr;  // during a fill
};

#endif
