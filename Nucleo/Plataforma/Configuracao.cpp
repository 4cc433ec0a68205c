/*
 * Holds the settings object as a function-local static and joins section and key names with '/'.
 */
#include "Nucleo/Plataforma/Configuracao.h"

QSettings &Configuracao()
{
  static QSettings s(QSettings::IniFormat, QSettings::UserScope, "Veltrazon", "Veltrazon");
  return s;
}

QString ChaveEm(const QString &secao, const char *chave)
{
  return secao.isEmpty() ? QString::fromUtf8(chave) : secao + '/' + QString::fromUtf8(chave);
}
