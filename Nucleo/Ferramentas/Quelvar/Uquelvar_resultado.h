// The results of the protection study's last single simulation, shown inside the study window's
// results page (never as a window of its own): a chart of one quantity at a time (a meter's
// recorded samples, or the impedance excursion seen by the monitored relay, with its circle), the
// simulation's message log, the log of relay state changes, and the error that stopped the run.
// The study window creates it once, hosts its panel pnlMain and calls MostraResultados each time
// its results page shows; the form reads the window's results and changes nothing.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_RESULTADO_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_RESULTADO_H

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class DEVICE;
class MEDIDOR;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class RELE;
class TGrafico;
class TwQUELVAR;

namespace simulacao {
class ListViewAdaptador;
}

class TwQUELVAR_RESULTADO : public QWidget
{
  Q_OBJECT

public:
  explicit TwQUELVAR_RESULTADO(TwQUELVAR *dono);
  ~TwQUELVAR_RESULTADO() override;

  // Pages: 0 (and any other value) the chart, 1 the message log, 2 the relay states, 3 the error.
  void MostraResultados(TwQUELVAR *protecao, int modo);
  // Forgets the chart: the list of quantities emptied and disabled.
  void Reinicia();

  QPointer<TwQUELVAR> Protecao;
  int Modo = 0;
  std::vector<MEDIDOR *> Medidores;
  std::vector<DEVICE *> Exibido;
  int TipoExibido = 0;  // 0 nothing, 1 a meter, 2 a relay's impedance excursion
  int ModoUnidade = 0;
  std::unique_ptr<simulacao::ListViewAdaptador> AdaptadorLog;
  int ColunaLog = 1, ColunaReles = 1;
  bool CrescenteLog = true, CrescenteReles = true;

  QWidget *pnlMain, *tabGrafico, *tabRegistro, *tabErro, *tabRegistroRele, *pnlControleGrafico;
  QStackedWidget *pgResultado;
  TGrafico *GraficoResultados;
  QLabel *lblXY, *ImageIconeErro, *lblErroTitulo, *lblErroMensagem;
  QToolButton *btnPrimeiro, *btnAnterior, *btnProximo, *btnUltimo;
  QComboBox *cmbMedidores;
  QTableView *lstViewLog;
  QTreeWidget *lstViewEstReles;
  QMenu *ppmGrafico, *ppmRelatorio;
  QAction *mnuSalvarGrafico, *mnuCopiarGrafico, *mnuAlterarTitulo, *mnuAlterarVisualizacao, *mnuMedidasPu,
      *mnuRelatorioSalvar;

  void btnPrimeiroClick();
  void btnAnteriorClick();
  void btnProximoClick();
  void btnUltimoClick();
  void cmbMedidoresChange();
  void tabErroShow();
  // A click on a column of either list: the same column again reverses the order, another sorts
  // by it ascending.
  void lstViewLogColumnClick(QWidget *lista, int coluna);
  // The list the menu was opened on: the message log as the log saves it, the relay states as a
  // text or CSV table.
  void mnuRelatorioSalvarClick();
  void ppmGraficoPopup();

  void PreencheMedidores();
  void ExibeDispositivo(DEVICE *dispositivo);
  void MostraExcursaoImpedancia(RELE *rele);
  void LimpaGrafico();
  void AtualizaBotoes();
  void CarregaRegistro();
  void CarregaEstadosReles();
  void MostraErro(const QString &titulo, const QString &mensagem);

private:
  void MontaGrafico();
  void MontaListas();
  void MontaErro();
  void Seleciona(int indice);
  void OrdenaReles();
  void OrdenaLog();

  QWidget *listaMenu_ = nullptr;
};

#endif
