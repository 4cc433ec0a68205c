// Base of the modal dialogs that add or edit one network device (lines, mutual couplings,
// switching, series and shunt devices): identification (name, company), a connection box the
// subclass fills, the "Dados Elétricos" pages (nominal grid, load-flow model, simulation model)
// and OK / Cancel.
//
// A subclass:
//   - constructs the base, lays its connection controls into grpConnection, then calls
//     Inicia(device, adding, phase model), which runs ValoresPadrao and then MostraDados;
//   - MostraDados sets the caption, lays out grdNominal ("Grandeza", "Unid", "Valor", one row per
//     quantity; a cell that holds a widget, such as a status check box, is not a number cell)
//     and, with model pages, fills cmbModelFlow / cmbModelDynamic with PreencheComboModelos,
//     setting SemModelosFluxo / SemModelosDinamicos when it gives no entry;
//   - FormShow loads the device into the controls (CarregaIdentificacao does name and company)
//     and ends with CarregaModeloFluxo, then CarregaModeloDinamico;
//   - ExisteErro checks its own controls: the first failure shows its message, returns true;
//   - GravaDados writes the device (GravaIdentificacao does name and company) and ends with
//     GravaModeloFluxo, then GravaModeloDinamico;
//   - MostraModeloDinamico shows the dynamic page for ModeloDinamico (normally the grid through
//     MostraParametrosModelo).
//
// OK runs ExisteErro, then checks that every nominal value cell and every parameter cell of a
// visible model page reads as a number (1009 "Número inválido." otherwise); on any failure the
// dialog stays open and nothing was written. Then GravaDados, and the dialog ends with 1. Cancel
// ends with 2 and writes nothing.
//
// Models. A device keeps one stored definition per study (VLXML tagged "LFLOW" or "DYNAMIC").
// The dialog edits working copies, ModeloFluxo and ModeloDinamico, built with newmodel from a
// catalogue id (adding) or read from the stored definition (editing; an active definition shows
// the installed model's present values); a page is shown only while it has a working copy. A
// combo shows catalogue captions; choosing another caption builds the new model, keeps the
// values of the parameters both models share by name and sets the page's edit flag (the
// current caption changes nothing). Storing: adding creates the definitions (flow first, then
// dynamic, which ends as the default); editing rewrites a definition only when its page was
// edited. A stored flow model is re-installed in the device while "LFLOW" is the active set and
// its values go into the installed model; the dynamic model is stored only, installed at the
// next activation of "DYNAMIC".
#ifndef NUCLEO_MANUTENCAO_UDEVICE_H
#define NUCLEO_MANUTENCAO_UDEVICE_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>

#include <memory>

class GradeTexto;
class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class DEVICE;
class MODEL;

class TwDEVICE : public DialogoBase
{
  Q_OBJECT

public:
  ~TwDEVICE() override;

  QGroupBox *grpID, *grpConnection, *grpModels, *grpFlow, *grpDynamic, *grpOK;
  QLabel *lblName, *lblCompany, *lblFlowType, *lblDynamicType;
  QLineEdit *edtName;
  QComboBox *cmbCompany, *cmbModelFlow, *cmbModelDynamic;
  QTabWidget *pagModels;
  QWidget *tabNominal, *tabFlow, *tabDynamic;
  GradeTexto *grdNominal, *grdFlowParm, *grdDynamicParm;
  QFrame *bvlFlow, *bvlDynamic;
  QPushButton *btnOK, *btnCancel;

  // Whether the page is among the shown ones.
  bool PaginaVisivel(QWidget *aba) const;

protected:
  explicit TwDEVICE(QWidget *dono);

  // The end of a subclass's constructor.
  void Inicia(DEVICE *device, bool adicionando, int fases);

  virtual void MostraDados() = 0;
  virtual void ValoresPadrao() = 0;
  virtual bool ExisteErro() = 0;
  virtual void MostraModeloDinamico() = 0;
  virtual void GravaDados() = 0;
  // Called by CarregaModeloDinamico right after it showed tabDynamic for the working copy and
  // before cmbModelDynamicChange: the place to find the copy's sub-models.
  virtual void ModeloDinamicoCarregado() {}

  // Shows or hides one of the pages.
  void MostraPagina(QWidget *aba, bool visivel);

  // The connection box's parts: a read-only edit with the inactive look; a point's row (its
  // combo, the point's name, the picture button, shown disabled); the area and the substation
  // of the device's container, or the texts of a device outside any substation.
  static QLineEdit *EditLeitura(QWidget *pai, const char *nome);
  static QHBoxLayout *LinhaPonto(QComboBox *cmb, QLineEdit *edt, QPushButton *btn);
  // Terminal n's widgets (label "Pto. Inst 0n...:", combo, name, picture button), named
  // lblPto0n, cmbPto0n, edtPto0n and btnLogicPto0n.
  static void CriaPonto(QWidget *pai, int n, QLabel *&lbl, QComboBox *&cmb, QLineEdit *&edt, QPushButton *&btn);
  static void MostraSubestacao(DEVICE *device, QLineEdit *area, QLineEdit *subs);
  // A whole number typed, trimmed; -1 when the text is not one.
  static int TextoInteiro(const QString &texto);

  // Name and company into edtName and cmbCompany; and back into the device.
  void CarregaIdentificacao();
  void GravaIdentificacao();

  // Appends to the combo the captions of the catalogue list of the kind for Fases and the study
  // ("LFLOW" or "DYNAMIC"); the combo's item count, 0 when the catalogue lacks the kind.
  int PreencheComboModelos(QComboBox *combo, const QString &chave, const QString &aplicativo);
  // Catalogue caption of an id and id of a caption within the kind; the text itself when none.
  QString LegendaModelo(const QString &id, const QString &chave) const;
  QString IdentificadorModelo(const QString &legenda, const QString &chave) const;
  // The working copy after the user chose the combo's item: the current one when the choice is
  // its own caption, or when the id cannot be built (1194, and the combo returns to it).
  std::unique_ptr<MODEL> TrocaModelo(QComboBox *combo, std::unique_ptr<MODEL> atual);
  // Shows an id the catalogue lacks as an item of its own just before the last one,
  // "Disp.Def.Usuário", once; nothing while the combo selects another catalogue entry.
  void AjustaComboModelo(QComboBox *combo, const QString &chave, const QString &id);

  // The model protocol.
  void CarregaModeloFluxo();
  void CarregaModeloDinamico();
  void GravaModeloFluxo();
  void GravaModeloDinamico();
  void AtualizaModeloDispositivo();

  // Handlers: with comRemetente the combo's choice replaces the working copy first.
  void cmbModelFlowChange(bool comRemetente);
  void cmbModelDynamicChange(bool comRemetente);

  DEVICE *Dispositivo = nullptr;
  bool Adicionando = false;
  int Fases = 1;
  std::unique_ptr<MODEL> ModeloFluxo;
  std::unique_ptr<MODEL> ModeloDinamico;
  int IndiceFluxo = 0;
  int IndiceDinamico = 0;
  bool SemModelosFluxo = false;
  bool SemModelosDinamicos = false;
  bool FluxoEditado = false;
  bool DinamicoEditado = false;

private:
  void btnOKClick();
  bool ValoresValidos();
  void CarregaModelo(bool dinamico);
  void GravaModelo(bool dinamico);
  QString Chave() const;
};

#endif
