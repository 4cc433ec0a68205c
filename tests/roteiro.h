// Scripted dialog services for GUI tests.
//
// The GUI test main installs one Roteiro before any test runs, so no box, input box, file or
// folder dialog or help page of the program ever waits for a person. A test queues, in order,
// each request it expects and the answer to give; requests are matched against the head of the
// queue:
//
//   roteiro().EsperaCaixa(Resposta::Sim, "excluir");    // a box whose text contains "excluir": Yes
//   roteiro().EsperaCaixa(Resposta::Ok);                 // any box: OK
//   roteiro().EsperaEntrada("Nova Area");                // the input box: OK with this text
//   roteiro().EsperaEntradaCancelada();
//   roteiro().EsperaArquivo("/tmp/x.csv", 2);            // a file dialog: this path, filter entry 2
//   roteiro().EsperaArquivoCancelado();
//   roteiro().EsperaPasta("/tmp"); roteiro().EsperaAjuda(12);
//
// A request of another kind, one whose text lacks the expected part, one arriving when the queue
// is empty, or a box answer the box's buttons cannot give fails the running test; the request is
// then answered as cancelled (a one-button box with OK). At the end of each test any request left
// in the queue fails it, and the queue and the record are emptied.
//
// roteiro().Pedidos() records every request of the running test, in order (the box's caption and
// text, the file dialog's request as the program filled it), for assertions on what was shown.
// The services are called on the GUI thread, also for requests made by workers.
//
// Two helpers for windows: NoProximoModal(acao) runs acao on the modal window the next command
// opens (a test's own dialog or window, not a box), failing the test when none opens; SalvaFoto
// shows a window at its size, waits until it is on screen and saves its picture as
// imagens/<name>.png in the test folder of the build, to be looked at.
#ifndef TESTS_ROTEIRO_H
#define TESTS_ROTEIRO_H

#include "Nucleo/Plataforma/Caixas.h"

#include <QString>
#include <QStringList>

#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class Roteiro : public ServicosDialogo
{
public:
  enum class Tipo { Caixa, Entrada, Arquivo, Pasta, Ajuda };

  // One request seen, with what the program passed.
  struct Pedido
  {
    explicit Pedido(Tipo t) : tipo(t) {}
    Tipo tipo;
    PedidoCaixa caixa;     // Caixa
    QString titulo;        // Entrada, Pasta
    QString texto;         // Entrada: label; Pasta: initial folder
    PedidoArquivo arquivo; // Arquivo, as asked
    int contexto = 0;      // Ajuda
  };

  void EsperaCaixa(int resposta, const QString &contem = {});
  void EsperaEntrada(const QString &texto);
  void EsperaEntradaCancelada();
  void EsperaArquivo(const QString &caminho, int indiceFiltro = 1);
  void EsperaArquivoCancelado();
  void EsperaPasta(const QString &pasta);
  void EsperaPastaCancelada();
  void EsperaAjuda(int contexto);

  const std::vector<Pedido> &Pedidos() const { return pedidos_; }
  // The texts of the boxes shown so far in this test.
  QStringList TextosCaixas() const;
  bool Vazio() const { return fila_.empty(); }
  // Fails the running test for each request left, then empties queue and record.
  void Encerra();

  int Caixa(const PedidoCaixa &p) override;
  bool Entrada(const QString &titulo, const QString &rotulo, QString &valor) override;
  bool Arquivo(PedidoArquivo &p) override;
  bool Pasta(const QString &titulo, QString &pasta) override;
  void Ajuda(int contexto) override;

private:
  struct Esperado
  {
    Esperado(Tipo t, int r = 0, const QString &x = {}, bool c = false, int i = 1)
        : tipo(t), resposta(r), texto(x), cancela(c), indiceFiltro(i)
    {
    }
    Tipo tipo;
    int resposta = 0;          // Caixa answer; Ajuda context
    QString texto;             // Caixa: part of the text; others: the answer
    bool cancela = false;
    int indiceFiltro = 1;
  };
  std::optional<Esperado> Proximo(Tipo tipo, const QString &descricao);

  std::deque<Esperado> fila_;
  std::vector<Pedido> pedidos_;
};

Roteiro &roteiro();

void NoProximoModal(std::function<void(QWidget *)> acao);
void SalvaFoto(QWidget *janela, const QString &nome);

#endif
