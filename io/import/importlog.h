// What the two transmission-program importers share: the log callback type and the name builder.
//
// Log protocol: count -1 for a line standing alone (banners, warnings, notices, the error stop
// line), 0 for one card handled, > 0 for a whole block (the count of records, or of objects
// created in a summary). Status texts: "PROCESSADO", "IGNORADO", "PROCESSADO PARCIALMENTE",
// "AVISO", "CONVERTIDO", "TOTALIZDR", and "" for banners and the error stop line.
#ifndef IO_IMPORT_IMPORTLOG_H
#define IO_IMPORT_IMPORTLOG_H

#include <string>
#include <unordered_map>

typedef void (*LOGIMPORT)(int count, const char *texto, const char *status);

// The source, then the separator and n in decimal when a separator is given and n is not 0.
std::string montanome(const std::string &src, const char *sep, unsigned n);

// The name of a new substation of a bus: the bus name, or when a substation of that name exists
// the name followed by "_#" and the bus number; when that is taken too (a bus named so, a repeated
// bus), "_" and a count are added until the name is free. `usados` counts the substations of each
// name; the name returned is not yet counted.
std::string nomesubest(const std::unordered_map<std::string, int> &usados, const std::string &nome,
                       unsigned numero);

#endif
