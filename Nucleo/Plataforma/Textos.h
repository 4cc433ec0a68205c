// The string table: texts loaded by number, as the message boxes' Id forms and the windows'
// captions do. A number not in the table gives an empty text.
#ifndef NUCLEO_PLATAFORMA_TEXTOS_H
#define NUCLEO_PLATAFORMA_TEXTOS_H

#include <QString>

#include <vector>

QString Texto(int numero);
bool ExisteTexto(int numero);
// Every number of the table, ascending.
std::vector<int> NumerosTextos();

#endif
