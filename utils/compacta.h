// Lossless compression of texts held in memory for a long time and read seldom (a library put
// away): LZ77 with a greedy match search over 4-byte hashes, the whole text as its window.
//
// Format: the text's length, then runs of [literal count, literals, match length - 4, distance
// back] until the length is reached; every number as a base-128 varint.
#ifndef UTILS_COMPACTA_H
#define UTILS_COMPACTA_H

#include <string>
#include <string_view>

std::string compacta(std::string_view texto);
// False (out emptied) when z is not what compacta wrote.
bool descompacta(std::string_view z, std::string &out);

#endif
