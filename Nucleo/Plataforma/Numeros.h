// Numbers shown and typed in windows. Every reading and writing uses '.' as the decimal mark
// whatever the user's locale.
//
// FormatFloat patterns: '0' a digit always written, '#' a digit written only when significant,
// '.' the decimal mark, ',' or ' ' between integer placeholders a thousands separator of that
// character; text before the first and after the last placeholder is copied. The value is
// rounded half away from zero at the last decimal placeholder, taking it at 15 significant
// digits (2.675 with "0.00" gives 2.68); a result that rounds to zero carries no sign.
#ifndef NUCLEO_PLATAFORMA_NUMEROS_H
#define NUCLEO_PLATAFORMA_NUMEROS_H

#include <QString>

#include <stdexcept>

// What TextoParaReal raises for a text that is not a number; callers catch it.
class ErroConversao : public std::runtime_error
{
public:
  explicit ErroConversao(const QString &texto);
};

QString FormatFloat(const char *padrao, double valor);

// The value of a text: blanks around it are ignored, an empty (or blank) text is 0; sign,
// digits, '.' and an exponent are accepted, nothing else (no ',', no "inf").
double TextoParaReal(const QString &texto);
// True when the text reads as a number: as TextoParaReal, but an empty or blank text is none.
bool EhNumero(const QString &texto);

#endif
