// What the writers of a model's elements share: the number formats, attributes holding a
// variable's name or a block parameter, the `stt` of an output and child elements naming a port.
//
// Numbers are written in the C locale's general notation: model values with 12 significant
// digits (a magnitude below 1e-8 as 0), curve points with 10. A block parameter is written as the
// expression text it was last given; one set only by value (blocks built in code) is written as
// its number with 17 digits, so that reading it back gives the same value.
#ifndef IO_IOXML_IOMODELW_H
#define IO_IOXML_IOMODELW_H

#include <pugixml.hpp>

#include <string>

class VARS;
class VAROUT;

// A model value: "%.12g", and "0" for a magnitude below 1e-8.
std::string textovalor(double v);
// A point coordinate: "%.10g".
std::string textoponto(double v);
// A block parameter without expression text: "%.17g".
std::string textoexato(double v);
// A signed decimal integer.
std::string textoint(long long v);

void escreveatrib(pugi::xml_node e, const char *nome, const char *texto);
void escreveatrib(pugi::xml_node e, const char *nome, const std::string &texto);
// The variable's name.
void escrevenome(pugi::xml_node e, const char *nome, const VARS *v);
// A block parameter: its expression text, or its value when it has none.
void escreveparm(pugi::xml_node e, const char *nome, const char *expr, double v);
// `stt` of an output: "NO" for a plain output, else its order.
void escrevestt(pugi::xml_node e, const VAROUT *v);
// A child element whose text is the given one (no text node for the empty text).
pugi::xml_node escrevefilho(pugi::xml_node e, const char *nome, const char *texto);

#endif
