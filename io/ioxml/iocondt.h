// The cable library: conductors (overhead lines and underground cables) with their electrical data
// per unit length, in groups by origin. One document per process, loaded at start-up, enlarged in
// memory by addcable during distribution imports and never written back to disk.
//
// Layout: a root with `version` 1; each child of the root a group with an `id` ("KAVEL" is the
// program's own group); each child of a group a `CBL` with `name`, `type` ("A" overhead, "S"
// underground), `secc` (cross-section, mm²), `r`, `x` (Ω/km), `b` (μS/km), `ro`, `xo`, `bo` (zero
// sequence), `imax` (A) and `tens` (voltage class in kV, such as "12/20").
#ifndef IO_IOXML_IOCONDT_H
#define IO_IOXML_IOCONDT_H

#include <pugixml.hpp>

#include <string>

// One conductor, as an import looks it up or defines it.
struct CABO {
  std::string name = "NO CABLE";
  std::string type;
  std::string tens = "NO VALUE";
  double secc = 0.0;
  double r = 0.0;
  double x = 0.0;
  double b = 0.0;
  double ro = 0.0;
  double xo = 0.0;
  double bo = 0.0;
  double imax = 0.0;
};

// The library; empty until openlibcables succeeds.
extern pugi::xml_document libcables;

// 0 loaded with version 1; -9 no path (the document unchanged); -1 file not found; -2 read error;
// -3 out of memory; -4 version other than 1 (the document is kept); any other parse error the
// offset of the error in the file, at least 1 (the document is left empty).
int openlibcables(const char *path);
void closelibcables();

// Appends the conductor to the group whose `id` equals the text exactly (null: the first group).
// The cross-section is not written. False for no conductor or no such group. No duplicate check.
bool addcable(const CABO *cabo, const char *grupo);

#endif
