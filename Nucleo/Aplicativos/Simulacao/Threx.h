// The errors the simulation threads raise for their own conditions: a standard run-time error
// whose own text is fixed, carrying a message of its own that what() gives when there is one.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_THREX_H
#define NUCLEO_APLICATIVOS_SIMULACAO_THREX_H

#include <QString>

#include <stdexcept>
#include <string>

namespace threx {

class SimException : public std::runtime_error
{
public:
  explicit SimException(const std::string &mensagem = {})
      : std::runtime_error("Erro nao identificado na simulacao"), mensagemPropria(mensagem)
  {
  }
  explicit SimException(const QString &mensagem) : SimException(mensagem.toStdString()) {}

  const char *what() const noexcept override
  {
    return mensagemPropria.empty() ? std::runtime_error::what() : mensagemPropria.c_str();
  }

private:
  std::string mensagemPropria;
};

} // namespace threx

#endif
