// The engine's exception and its fatal-error exit.
#ifndef UTILS_NUMERIC_EXCECAO_H
#define UTILS_NUMERIC_EXCECAO_H

#include <exception>
#include <string>

// Carries a Portuguese message from the point of failure to whoever catches it. Thrown by value,
// caught by reference; the text is the exception's own copy.
class EXCEPTION : public std::exception {
public:
  explicit EXCEPTION(const char *texto) : texto_(texto ? texto : "") {}
  explicit EXCEPTION(const std::string &texto) : texto_(texto) {}
  EXCEPTION(const EXCEPTION &) = default;
  virtual ~EXCEPTION() = default;
  virtual const char *msg() const { return texto_.c_str(); }
  const char *what() const noexcept override { return texto_.c_str(); }

private:
  std::string texto_;
};

// Reports a fatal error through notificafatal (code 0, text, "") when set, else on standard output
// as "ERRO: " and the text, and ends the process with exit code 1.
[[noreturn]] void errofatal(const char *texto);

#endif
