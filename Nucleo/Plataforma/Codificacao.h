// Text crossing the GUI's borders. Inside, texts are UTF-8 (std::string in the engine, QString in
// windows) and paths are UTF-8. The 8-bit text files the GUI writes (reports, tables) are
// Windows-1252 with CR LF line ends; a character that code page lacks is written as '?'.
#ifndef NUCLEO_PLATAFORMA_CODIFICACAO_H
#define NUCLEO_PLATAFORMA_CODIFICACAO_H

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

std::string ParaMotor(const QString &texto);
QString DoMotor(const char *texto);
QString DoMotor(const std::string &texto);

QByteArray ParaWindows1252(const QString &texto);
QString DeWindows1252(const QByteArray &bytes);
// A text file's contents: every line end (LF or CR LF) written CR LF, then Windows-1252.
QByteArray ParaArquivo8Bits(const QString &texto);

#endif
