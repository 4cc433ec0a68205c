// Fixed-size slots for the small objects a large network holds by the hundred thousand (model
// variables and blocks, devices' data): malloc gives each 8 to 16 bytes more than its size (its
// header and its rounding to 16), a slot gives it its size. Slots come from 16 KB blocks taken from
// malloc, one chain of blocks per size (multiples of 8 up to MAXLOTE); a freed slot goes to the
// next object of its size, and the blocks of a size go back to malloc when its last slot is freed
// (a closed case's memory is handed back, as its objects' own would be). Thread-safe: one lock per
// size.
//
// A class takes them by declaring operator new(std::size_t) and operator delete(void *,
// std::size_t) that call pegalote and soltalote: a delete through a base with a virtual destructor
// passes the dynamic type's size, so one pair serves a whole hierarchy. Sizes beyond MAXLOTE, or
// not multiples of 8, go to the global operators. For classes aligned to 8 bytes at most.
#ifndef UTILS_LOTES_H
#define UTILS_LOTES_H

#include <cstddef>

constexpr std::size_t MAXLOTE = 512;

void *pegalote(std::size_t n);
void soltalote(void *p, std::size_t n);

#endif
