// "Relatório": the end of a protection test run. For each contingency, every relay of its template
// with, side by side, whether it picked up and operated in the simulation and whether it was
// expected to ("SIM"/"NÃO"); rows where simulation and template disagree, and the contingencies
// that hold one, are written in red. The window copies what it shows when it is built.
//
// The text report (Windows-1252, CR LF) is 86 columns wide: a frame of six header lines, then per
// contingency its "[name]" line and one line per relay, the name cut to 17 characters.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_RELATORIO_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_RELATORIO_H

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_teste.h"
#include "Nucleo/Plataforma/Dialogo.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class QTreeView;
class QWidget;
struct DadosGerador;

class TwQUELVAR_RELATORIO : public DialogoBase
{
  Q_OBJECT

public:
  struct Rele
  {
    QString nome, sensibilizaSimulado, operaSimulado, sensibilizaGabarito, operaGabarito;
    bool Inconsistente() const
    {
      return sensibilizaSimulado != sensibilizaGabarito || operaSimulado != operaGabarito;
    }
  };
  struct Contingencia
  {
    QString nome;
    std::vector<Rele> reles;
    bool Inconsistente() const;
  };

  explicit TwQUELVAR_RELATORIO(QWidget *dono);
  TwQUELVAR_RELATORIO(QWidget *dono, const DadosGerador &gerador, const simulacao::ListaContingencias &lista);
  ~TwQUELVAR_RELATORIO() override;

  // The cell a row shows: on a contingency's row its name in column 0; on a relay's row its name
  // and the four texts (simulated and expected pick-up, simulated and expected operation).
  QString ArvoreGetText(int contingencia, int rele, int coluna) const;
  static void RelatorioInconsistencias(const std::vector<Contingencia> &lista, QList<QByteArray> &linhas);
  void sbtSalvarTextoClick();
  void sbtFecharClick();

  std::vector<Contingencia> ListaContingencias;

  QToolBar *tlbBotoes;
  QToolButton *sbtSalvarTexto, *sbtFechar, *btnAjuda;
  QLabel *lblSubestacao, *lblGerador;
  QLineEdit *edtSubestacao, *edtGerador;
  QWidget *pnlRelatorio;
  QTreeView *Arvore = nullptr;

private:
  void CriaArvore();
};

#endif
