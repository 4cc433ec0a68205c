// The simulation log: one process-wide, ordered collection of records of what happened during the
// time-domain runs (their start and end, island changes, errors, tap and limiter changes, applied
// curves, and what the engine reports through notificaevento while a run goes on).
//
// Records are only appended, from any thread (the sink runs on the simulation worker), or all
// erased at once; a reader takes copies, so a record it holds stays valid whatever is appended
// meanwhile.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_ULOG_SIMULACAO_H
#define NUCLEO_APLICATIVOS_SIMULACAO_ULOG_SIMULACAO_H

#include <QString>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class DEVICE;
class NO;

namespace simulacao {

// One record. The kind names the object: "DEVC" a device, "NO" a node, empty none. Both object
// fields hold the same object (or are both null); a reader uses the one the kind names.
struct LogSimulacao
{
  double tempo = 0.0;
  QString tipo;
  DEVICE *dispositivoLog = nullptr;
  NO *noLog = nullptr;
  QString mensagem;
};

class ColecaoLogs
{
public:
  // The index of the record appended.
  std::size_t Adiciona(LogSimulacao registro);
  std::size_t Tamanho() const;
  // Copies of the records de to ate - 1, ate cut to the count.
  std::vector<LogSimulacao> Copia(std::size_t de = 0, std::size_t ate = SIZE_MAX) const;
  void Limpa();

private:
  mutable std::mutex mutex_;
  std::vector<LogSimulacao> registros_;
};

} // namespace simulacao

extern simulacao::ColecaoLogs LogsSimulacao;

// The sink installed in notificaevento while a run goes on; a null text is empty.
void AdicionaLogSimulacao(double tempo, const char *tipo, void *objeto, const char *mensagem);
// The runs' own records; the index of the record appended.
std::size_t AdicionaLogSimulacao(double tempo, const QString &tipo, void *objeto,
                                 const QString &mensagem);

#endif
