// String helpers and the fixed-column field readers of card files. Columns count from 1. Number
// reading ignores the process locale ('.' is always the decimal point). A field ends at the end of
// the line, at a line feed, or at a carriage return that ends the line.
#ifndef UTILS_NUMERIC_TEXTO_H
#define UTILS_NUMERIC_TEXTO_H

#include <string>
#include <string_view>

// Default trim set: tab, line feed, vertical tab, form feed, carriage return and blank.
extern const char *const TRIMPADRAO;

// 1-based position of the pattern's first character in the text; 0 when absent or empty pattern.
int strachar(const char *texto, const char *padrao);

// In-place trims; a null text is returned unchanged.
char *strltrim(char *texto, const char *conj = nullptr);
char *strrtrim(char *texto, const char *conj = nullptr);
char *strtrim(char *texto, const char *conj = nullptr);
std::string &strtrim(std::string &texto, const char *conj = nullptr);
std::string trimcopia(std::string_view texto, const char *conj = nullptr);

// Upper-cases ASCII letters only; other bytes (accented letters included) stay as they are.
char *strupper(char *texto);
std::string &strupper(std::string &texto);

// Field readers. An absent field (line shorter than the column) gives 0, 0.0 or "".
int lecampoint(std::string_view linha, int col, int larg);
void lecampoint(std::string_view linha, int &var, int col, int larg);
int lecampoint2(std::string_view linha, int col, int larg);
void lecampoint2(std::string_view linha, int &var, int col, int larg);
// Without a '.' in the field the value is scaled by 10^-decimais (implied decimals).
double lecamporeal(std::string_view linha, int col, int larg, int decimais);
void lecamporeal(std::string_view linha, double &var, int col, int larg, int decimais);
// Mode 1 drops every blank (still counted in the width); mode 2 trims the default set.
std::string lecampo(std::string_view linha, int col, int larg, int modo);
void lecampo(std::string_view linha, std::string &buf, int col, int larg, int modo);

// Every non-overlapping occurrence of the pattern replaced, left to right. A null text gives "";
// a null or empty pattern a plain copy.
std::string strsubst(const char *texto, const char *padrao, const char *subst);

// Locale-independent number parsing in the manner of strtol/strtod: leading white space, an
// optional sign, then digits (and for reals a '.' and an exponent) up to the first other
// character. No number gives 0; out-of-range integers saturate.
long long lenumero(std::string_view texto);
double lereal(std::string_view texto);

// The code point of Windows-1252 byte b; a byte the code page leaves undefined maps to itself.
char32_t cp1252(unsigned char b);

// Returns the text unchanged when it is valid UTF-8, else converts it from Windows-1252.
std::string paraUtf8(std::string_view texto);

// Replaces each control byte of the text (below 0x20, and 0x7F) with '_', so that a name read from
// a card keeps its length and stays one XML attribute value; the count replaced.
int trocacontrole(std::string &texto);

// Removes a trailing '\r' (and '\n') of a card line.
void semfimlinha(std::string &linha);

#endif
