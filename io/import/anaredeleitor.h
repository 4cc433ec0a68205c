// Card reader of ANAREDE files, for both bus numberings. Used by ANAREDE::importa4 and
// ANAREDE::importa5; not meant to be called otherwise.
//
// A file is a sequence of card code lines (columns 1-4, upper-cased outside blocks). A block card
// takes the lines after it, up to its end marker, as records; comment lines begin with "(". The
// reading ends at a line "FIM " or at the end of the file. Four-digit blocks end at "9999" (and the
// area and base-voltage group blocks also at "99"); five-digit blocks at "99999" in columns 1-5,
// except the option block, which keeps "9999" in columns 1-4.
#ifndef IO_IMPORT_ANAREDELEITOR_H
#define IO_IMPORT_ANAREDELEITOR_H

#include "io/import/anarede.h"

#include <fstream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class LEITORANAREDE {
public:
  LEITORANAREDE(ANAREDE &imp, bool cinco) : a_(imp), d5_(cinco) {}
  void le(const std::string &arquivo);

private:
  // How a block cuts the code that it compares with its end markers.
  enum CORTE { COLUNAS, SEMBRANCOS };
  struct CARTAO;

  bool proxima();
  // The width of the code and the end marker of most blocks.
  int larg() const { return d5_ ? 5 : 4; }
  const char *fim() const { return d5_ ? "99999" : "9999"; }
  template <class F>
  void bloco(int larg, CORTE corte, const char *fim1, const char *fim2, F trata);

  int ci(int col, int larg) const;
  double cr(int col, int larg, int decimais) const;
  char cc(int col) const;
  std::string ct(int col, int larg) const;     // trimmed text
  std::string cbruto(int col, int larg) const; // text as it stands
  // Control bytes replaced (and logged as a warning), then UTF-8.
  std::string semcontrole(std::string t) const;

  // One per card; each returns the count of its log line (the size of its list).
  int titu();
  int dbar();
  int dlin();
  int dare();
  int dshl();
  int dbsh();
  int dinj();
  int dger();
  int dmot();
  int dcsc();
  int dcer();
  int dcar();
  int dgbt();
  int delo();
  int dcba();
  int dcli();
  int dcnv();
  int dccv();
  int dcai();
  int dopc();
  int dcte();

  [[noreturn]] void erro(int codigo) { a_.erro(codigo, nlinha_); }
  void registra(int n, const char *texto, const char *status);

  ANAREDE &a_;
  bool d5_;
  std::ifstream f_;
  std::string linha_;
  unsigned nlinha_ = 0;
  std::string codigo_;
  // Codes of cards this reader does not know, with their counts, in order of first appearance.
  std::vector<std::pair<std::string, int>> desconhecidos_;
  std::unordered_map<std::string, size_t> posdesconhecido_; // position of each code in the above
  // Whether a line outside any block names an unknown card: four letters in its code columns.
  void anotadesconhecido();
};

#endif
