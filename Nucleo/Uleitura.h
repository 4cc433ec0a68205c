// Reading a case file off the GUI thread.
//
// LeCaso reads the file into a network of its own on a worker: the file, the first topology and
// the "LFLOW" models, the steps of an Open. The open case is not touched: the worker only builds
// the new network, and meanwhile the GUI thread serves its events but runs no engine code (the
// topology build files meters, relays and operation centres in a process-wide index of islands, and
// deleting devices takes them out of it), which the caller ensures by disabling the commands on the
// case; LeCaso itself eats user input to every window but its own. The engine's messages during
// the read are kept for the caller (the message hook is redirected on the GUI thread for the time
// of the read) instead of going to the log of a case about to close.
//
// TwLEITURA, the progress window, shows itself once the read has taken EsperaJanelaLeitura ms:
// the file's name, the step and a bar (the reading passes weighted by their usual share of the
// time, each pass by the offset in the file it has reached, the models' activation by the units
// done), and "Cancelar", which stops the read at its next element, between steps or between two
// substations of the activation; Esc and the close button do the same.
//
// DescartaCaso deletes a case on a worker the same way: the caller has first taken every view off
// it; the GUI thread serves its events meanwhile and runs no engine code (deleting meters, relays
// and operation centres takes them out of the index of islands, which a topology build fills), and
// user input reaches only the progress window. Given a replacement, LeCaso hands the new network to
// it once the read is whole, behind the same window, where the replacement deletes the case it
// replaced ("Fechando o caso anterior").
#ifndef NUCLEO_ULEITURA_H
#define NUCLEO_ULEITURA_H

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class EVENTS;
class SEE;

// Steps of a read, as TwLEITURA::avancou reports them.
namespace EtapaLeitura {
inline constexpr int Arquivo = 0;   // reading the file, pass 0 (parsed) to 9
inline constexpr int Topologia = 1;
inline constexpr int Modelos = 2;   // the "LFLOW" models activated
inline constexpr int Fechando = 3;  // the case replaced deleted (no cancel)
} // namespace EtapaLeitura

// What a read gave. A read that neither failed nor was stopped is whole (lido); its network comes
// here unless a replacement took it.
struct CasoLido
{
  std::unique_ptr<SEE> sistema;
  bool lido = false;
  int codigo = 0;           // the loader's refusal (0: none)
  QString erro;             // an error of the read or of the topology
  bool cancelado = false;
  QString erroModelos;      // the models failed to activate: the network is read, none active
  QStringList mensagens;    // the engine's messages, as the log shows them
  bool Lido() const { return lido; }
};

// The main window's Open is reading a case, or a case is being deleted (its commands are disabled
// meanwhile).
extern bool LendoCaso;
// DescartaCaso is running.
extern bool DescartandoCaso;

// A line of the log for an engine message (the object's name first, when there is one).
QString LinhaMensagem(const char *tipo, void *objeto, const char *msg);

// How long a read runs before its window shows, ms.
extern int EsperaJanelaLeitura;

class TwLEITURA : public QDialog
{
  Q_OBJECT

public:
  TwLEITURA(QWidget *pai, const QString &caminho);

  QLabel *lblArquivo, *lblEtapa;
  QProgressBar *pbrLeitura;
  QPushButton *btnCancelar;

  // GUI thread: the worker's step and where in the file the present pass is.
  void Avanca(int etapa, int passo);
  void Posicao(long long posicao);
  // The models' activation, in thousandths.
  void Ativacao(int milesimos);
  bool Cancelado() const { return cancelado_; }

signals:
  void cancelar();
  // A step begun (reading: each pass), on the GUI thread while the worker waits.
  void avancou(int etapa, int passo);

protected:
  void reject() override;

private:
  void Atualiza();

  double tamanho_;
  int etapa_ = EtapaLeitura::Arquivo, passo_ = -1;
  long long posicao_ = 0;
  int ativacao_ = 0;
  bool cancelado_ = false;
};

// On the GUI thread: reads the case file as Open does, pai over the progress window, and returns
// once the worker has ended. A read whole goes to troca when one is given (on the GUI thread,
// the window still up and user input still held); a network not handed over is deleted on a worker.
CasoLido LeCaso(const QString &caminho, QWidget *pai, const std::function<void(std::unique_ptr<SEE>)> &troca = {});

// On the GUI thread: deletes the events, then the network, on a worker, and returns once they are
// gone. No view may refer to them any more. The window of a read in course shows the step, else a
// window of its own shows after EsperaJanelaLeitura ms.
void DescartaCaso(SEE *sistema, EVENTS *eventos, QWidget *pai);

#endif
