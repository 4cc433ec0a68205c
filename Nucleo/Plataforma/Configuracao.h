// The program's settings: one INI file in the user's configuration folder, organisation and
// application "Veltrazon". Sections are groups; a key under a section is "section/key".
#ifndef NUCLEO_PLATAFORMA_CONFIGURACAO_H
#define NUCLEO_PLATAFORMA_CONFIGURACAO_H

#include "Nucleo/Plataforma/Chaves.h"

#include <QSettings>
#include <QString>

// The one settings object of the process, opened on first use (GUI thread).
QSettings &Configuracao();

// "section/key", or the key alone for an empty section.
QString ChaveEm(const QString &secao, const char *chave);

#endif
