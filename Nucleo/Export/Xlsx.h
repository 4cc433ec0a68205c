// Owner of one workbook of libxlsxwriter: every spreadsheet of the program is written through it.
//
// The user creates the owner on the path to write, adds sheets, formats and cells with the
// library's own calls on `handle`, writes the file with Fecha and then deletes the owner. A null
// handle after construction (memory exhausted) is a failed write: the user adds nothing and Fecha
// reports the failure without reaching the library.
//
// The library assembles the package only when the workbook is closed, into a file beside the
// target that replaces the target once complete: a write that fails (a missing folder, a full
// disk) leaves no partial file and the previous target as it was. An owner deleted before Fecha
// frees the workbook and writes nothing.
#ifndef NUCLEO_EXPORT_XLSX_H
#define NUCLEO_EXPORT_XLSX_H

#include <xlsxwriter.h>

#include <cstdint>
#include <string>

namespace xlsx {

class Workbook
{
public:
  // Constant memory keeps one row of each sheet in memory (rows must then come in ascending
  // order); a null temporary folder is the system's.
  Workbook(const char *arquivo, std::uint8_t memoriaConstante, std::uint8_t zip64,
           const char *pastaTemporaria);
  Workbook(const Workbook &) = delete;
  Workbook &operator=(const Workbook &) = delete;
  ~Workbook();

  // Writes the file and frees the library's workbook whatever the outcome; handle is null
  // afterwards. LXW_NO_ERROR when the file was written, else the library's error code (a null
  // handle gives LXW_ERROR_MEMORY_MALLOC_FAILED).
  lxw_error Fecha();

  lxw_workbook *handle = nullptr;

private:
  std::string arquivo_;
  std::string temporario_;
};

} // namespace xlsx

// The sheet's printed page header: the text (UTF-8) with the header margin in inches; the
// library's result.
lxw_error CabecalhoPlanilha(lxw_worksheet *planilha, const char *texto, double margem);

#endif
