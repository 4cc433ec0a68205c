/*
 * Keeps the program-wide simulation log, and builds the records that go into it. Every access to
 * the collection takes its mutex, and readers get copies, so no reference into the vector outlives
 * the lock.
 */
#include "Nucleo/Aplicativos/Simulacao/Ulog_simulacao.h"

#include "Nucleo/Plataforma/Codificacao.h"

#include <algorithm>
#include <utility>

simulacao::ColecaoLogs LogsSimulacao;

namespace simulacao {

std::size_t ColecaoLogs::Adiciona(LogSimulacao registro)
{
  std::lock_guard<std::mutex> trava(mutex_);
  registros_.push_back(std::move(registro));
  // Taken under the same lock as the insertion, so the index is this record's own. It holds until
  // Limpa.
  return registros_.size() - 1;
}

std::size_t ColecaoLogs::Tamanho() const
{
  std::lock_guard<std::mutex> trava(mutex_);
  return registros_.size();
}

std::vector<LogSimulacao> ColecaoLogs::Copia(std::size_t de, std::size_t ate) const
{
  std::lock_guard<std::mutex> trava(mutex_);
  // The range is half open: with 5 records, 3 to 10 gives records 3 and 4, and a start of 5 gives
  // none.
  ate = std::min(ate, registros_.size());
  if (de >= ate)
    return {};
  return {registros_.begin() + static_cast<std::ptrdiff_t>(de),
          registros_.begin() + static_cast<std::ptrdiff_t>(ate)};
}

void ColecaoLogs::Limpa()
{
  std::lock_guard<std::mutex> trava(mutex_);
  registros_.clear();
}

} // namespace simulacao

std::size_t AdicionaLogSimulacao(double tempo, const QString &tipo, void *objeto,
                                 const QString &mensagem)
{
  simulacao::LogSimulacao r;
  r.tempo = tempo;
  r.tipo = tipo;
  // Both fields get the same address; tipo tells readers which one is meaningful.
  r.dispositivoLog = static_cast<DEVICE *>(objeto);
  r.noLog = static_cast<NO *>(objeto);
  r.mensagem = mensagem;
  return LogsSimulacao.Adiciona(std::move(r));
}

void AdicionaLogSimulacao(double tempo, const char *tipo, void *objeto, const char *mensagem)
{
  // Null texts are recorded as empty ones.
  AdicionaLogSimulacao(tempo, DoMotor(tipo ? tipo : ""), objeto, DoMotor(mensagem ? mensagem : ""));
}
