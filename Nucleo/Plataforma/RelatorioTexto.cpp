/*
 * Builds printf-style report lines as byte arrays and saves them through QSaveFile; GravaLinhas
 * joins every line in memory and hands GravaDados a single block to write.
 */
#include "Nucleo/Plataforma/RelatorioTexto.h"

#include <QSaveFile>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace textorel {

QByteArray Formata(const char *formato, ...)
{
  va_list a, b;
  va_start(a, formato);
  // The measuring pass consumes a, so the writing pass needs its own copy.
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, formato, a);
  va_end(a);
  QByteArray r(std::max(n, 0), '\0');
  std::vsnprintf(r.data(), size_t(r.size()) + 1, formato, b);
  va_end(b);
  return r;
}

QString GravaDados(const QString &arquivo, const QByteArray &dados)
{
  QSaveFile f(arquivo);
  // A short write skips commit, which leaves the previous file untouched.
  if (f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size() && f.commit())
    return {};
  return QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString());
}

QString GravaLinhas(const QString &arquivo, const QList<QByteArray> &linhas)
{
  QByteArray tudo;
  for (const QByteArray &l : linhas)
    tudo += l + "\r\n";
  return GravaDados(arquivo, tudo);
}

} // namespace textorel
