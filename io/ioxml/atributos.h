// Turning attribute texts of the XML files into values. None of these fail: an absent attribute
// arrives as the empty text.
#ifndef IO_IOXML_ATRIBUTOS_H
#define IO_IOXML_ATRIBUTOS_H

#include <string>
#include <string_view>

// A copy with only the ASCII letters a..z upper-cased.
std::string strupcopia(std::string_view texto);
// Phase model 1, 2 or 3 read as atol does; 2 only when allow2, anything else 1.
int nfases(std::string_view texto, bool allow2);
// Measured component or phase connection, 0 to 17; an unknown text gives 1 ("+").
int codcmp(std::string_view texto);
// "S", "Y", "V", "1", "s", "y", "v" true; "N", "F", "0", "n", "f" false; else the default.
bool simnao(std::string_view texto, bool padrao);

#endif
