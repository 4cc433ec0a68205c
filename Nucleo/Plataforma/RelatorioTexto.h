// Fixed-width text reports: lines in Windows-1252, saved with CR LF.
#ifndef NUCLEO_PLATAFORMA_RELATORIOTEXTO_H
#define NUCLEO_PLATAFORMA_RELATORIOTEXTO_H

#include <QByteArray>
#include <QList>
#include <QString>

namespace textorel {

// One line: printf over texts already in Windows-1252.
QByteArray Formata(const char *formato, ...) __attribute__((format(printf, 1, 2)));

// Writes the bytes, replacing arquivo only once complete: the error text, empty when written.
QString GravaDados(const QString &arquivo, const QByteArray &dados);

// Writes every line followed by CR LF, replacing arquivo only once complete: the error text,
// empty when written.
QString GravaLinhas(const QString &arquivo, const QList<QByteArray> &linhas);

} // namespace textorel

#endif
