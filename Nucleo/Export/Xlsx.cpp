/*
 * Writes a workbook under a temporary name and moves it onto the target only after a close without
 * error. The constructor settles both names, Fecha closes and renames, and the destructor frees
 * only a workbook that Fecha has not consumed.
 */
#include "Nucleo/Export/Xlsx.h"

#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace xlsx {

namespace {

// A name beside the target that no other workbook of this or another process writes at once.
std::string Temporario(const std::string &arquivo)
{
  static std::atomic<unsigned> contador{0};
  // For a.xlsx in process 812 the first name is a.xlsx.812.1.tmp; sharing the target's folder lets
  // rename work within one file system.
  return arquivo + "." + std::to_string(::getpid()) + "." + std::to_string(++contador) + ".tmp";
}

} // namespace

Workbook::Workbook(const char *arquivo, std::uint8_t memoriaConstante, std::uint8_t zip64,
                   const char *pastaTemporaria)
    : arquivo_(arquivo ? arquivo : ""), temporario_(Temporario(arquivo_))
{
  lxw_workbook_options opcoes{};
  opcoes.constant_memory = memoriaConstante;
  opcoes.tmpdir = const_cast<char *>(pastaTemporaria);
  opcoes.use_zip64 = zip64;
  handle = workbook_new_opt(temporario_.c_str(), &opcoes);
}

Workbook::~Workbook()
{
  if (handle)
    lxw_workbook_free(handle);
}

lxw_error Workbook::Fecha()
{
  if (!handle)
    return LXW_ERROR_MEMORY_MALLOC_FAILED;
  lxw_error r = workbook_close(handle);
  // workbook_close has already freed the workbook, so clearing the handle keeps the destructor
  // from freeing it twice.
  handle = nullptr;
  if (r == LXW_NO_ERROR && std::rename(temporario_.c_str(), arquivo_.c_str()) != 0)
    r = LXW_ERROR_CREATING_XLSX_FILE;
  if (r != LXW_NO_ERROR)
    std::remove(temporario_.c_str());
  return r;
}

} // namespace xlsx

lxw_error CabecalhoPlanilha(lxw_worksheet *planilha, const char *texto, double margem)
{
  lxw_header_footer_options opcoes{};
  opcoes.margin = margem;
  return worksheet_set_header_opt(planilha, texto, &opcoes);
}
