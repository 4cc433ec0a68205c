// The generator picker of the protection study: every generator of the current network, grouped
// by substation (header rows of a tree, in order of first appearance), each marked with the number
// of relays that measure it; by default only those with relays, and a search over name,
// substation, area and company that always covers all of them.
//
// The generators are collected by a worker started at each showing, while "Carregando..." shows;
// the records, groups and rows are built on the GUI thread when it hands them back. Closing the
// picker during the load waits for the worker first. The caller reads GeradorEscolhido after the
// modal run and goes on only with result 1 and a generator.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_GERADORES_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_GERADORES_H

#include "Nucleo/Plataforma/Dialogo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class DEVICE;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class QWidget;
class SHUNT;

// Names one generator for the picker and the study window.
struct DadosGerador
{
  virtual ~DadosGerador() = default;
  DEVICE *Gerador = nullptr;
  int Grupo = -1;
  int NumReles = 0;
  QString Nome;
  QString Empresa;
  QString Subestacao;
  QString Area;
};

// Name, relay count, substation (its container), area (the container's parent) and company
// ("Sem Empresa" without one); Grupo -1.
std::unique_ptr<DadosGerador> NovoDadosGerador(DEVICE *gerador);

// The row caption: the name followed by " (sem proteção)", " (1 relé)" or " (n relés)".
QString LegendaGerador(const DadosGerador &d);

// True when the lower-cased name, substation, area or company contains the (lower-cased) text.
bool ContemTexto(const QString &texto, const DadosGerador &d);
std::vector<DadosGerador *> FiltraGeradores(const QString &texto,
                                            const std::function<bool(const QString &, const DadosGerador &)> &aceita,
                                            const std::vector<DadosGerador *> &lista);

class TwQUELVAR_GERADORES : public DialogoBase
{
  Q_OBJECT

public:
  explicit TwQUELVAR_GERADORES(QWidget *dono, DEVICE *escolhido = nullptr);
  ~TwQUELVAR_GERADORES() override;

  DEVICE *GeradorEscolhido = nullptr;

  std::vector<DEVICE *> ListaGeradores;
  QStringList Subestacoes, Areas, Empresas;
  std::vector<std::unique_ptr<DadosGerador>> TodosGeradores;
  std::vector<DadosGerador *> GeradoresProtegidos;

  QWidget *PanelBusca, *PanelBotoes, *pnlAguardar;
  QCheckBox *chkProtegido;
  QLabel *imgLupa;
  QLineEdit *edtProcurar;
  QTreeView *lvGerds;
  QPushButton *ButtonOk, *ButtonCancelar, *btnAjuda;

  // The worker's hand-back, also for a test that supplies the generators itself.
  void GeradoresCarregados(const std::vector<SHUNT *> &lista);
  // True while the worker collects.
  bool Carregando() const;
  // Waits for a running load (serving the GUI thread meanwhile).
  void EsperaCarga();

  // Rows shown, in view order: headers of the groups and, under each, the records.
  int NumGrupos() const;
  QString CabecalhoGrupo(int grupo) const;
  QString SubtituloGrupo(int grupo) const;
  std::vector<DadosGerador *> Mostrados(int grupo) const;
  // Selects the row of the generator among those shown; false when it is not shown.
  bool Seleciona(DEVICE *gerador);
  DEVICE *Selecionado() const;

  void chkProtegidoClick();
  void edtProcurarChange();
  void lvGerdsDblClick();
  void ButtonOkClick();
  void ButtonCancelarClick();

protected:
  void FormShow() override;
  void FormClose(int resultado) override;

private:
  class Modelo;
  class Carregador;

  void MontaLista();
  void AdicionaGerador(std::unique_ptr<DadosGerador> d);
  void MostraGeradores(const std::vector<DadosGerador *> &lista);
  int GrupoDaSubestacao(const QString &nome) const;
  void lvGerdsSelectItem();

  Modelo *modelo_;
  std::unique_ptr<Carregador> carregador_;
};

#endif
