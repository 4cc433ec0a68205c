// Helpers of the ANAREDE importer tests: log capture, card lines built by column, files.
#ifndef TESTS_IO_IMPORT_ANAREDEAPOIO_H
#define TESTS_IO_IMPORT_ANAREDEAPOIO_H

#include "io/import/anarede.h"
#include "utils/global.h"

#include <fstream>
#include <initializer_list>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

struct LINHALOG {
  int n;
  std::string texto;
  std::string status;
  bool operator==(const LINHALOG &o) const { return n == o.n && texto == o.texto && status == o.status; }
};

inline std::ostream &operator<<(std::ostream &os, const LINHALOG &l)
{
  return os << "(" << l.n << ", \"" << l.texto << "\", \"" << l.status << "\")";
}

// Silences the engine's messages (notificamsg) while it lives.
struct Silencio {
  static void nada(int, const char *, void *, const char *) {}
  decltype(notificamsg) antes = notificamsg;
  Silencio() { notificamsg = nada; }
  ~Silencio() { notificamsg = antes; }
};

// The callback is a plain function, so the captured lines live in one global list.
inline std::vector<LINHALOG> &registros()
{
  static std::vector<LINHALOG> r;
  return r;
}

inline void capturalog(int n, const char *texto, const char *status)
{
  registros().push_back({n, texto, status});
}

const char *const PARADA = "*** Importacao ANAREDE interrompida por condicao de erro ***";

// A card line with each text placed from its column (1-based).
inline std::string cols(std::initializer_list<std::pair<int, std::string>> campos)
{
  std::string s;
  for (const auto &[col, texto] : campos) {
    size_t p = (size_t)col - 1;
    if (s.size() < p + texto.size())
      s.resize(p + texto.size(), ' ');
    s.replace(p, texto.size(), texto);
  }
  return s;
}

inline std::string fixture(const std::string &nome)
{
  return std::string(VZ_SOURCE_DIR) + "/tests/io/import/dados/anarede/" + nome;
}

inline std::string gravatemp(const std::string &nome, const std::string &conteudo)
{
  std::string caminho = testing::TempDir() + "anarede_" + nome;
  std::ofstream f(caminho, std::ios::binary);
  f << conteudo;
  return caminho;
}

// Detection, then the reader it selects; the numbering found.
inline int importa(ANAREDE &a, const std::string &arquivo)
{
  int d = a.digitos(arquivo);
  if (d == 4)
    a.importa4(arquivo);
  else if (d == 5)
    a.importa5(arquivo);
  return d;
}

// One degree in radians.
inline constexpr double GRAU = 0.017453292519943295;

// A bus solution: magnitude (pu) and angle (degrees).
struct SOLUCAO {
  double v, a;
};

// The solution stored in the file's DBAR records.
inline std::map<int, SOLUCAO> armazenada(ANAREDE &a)
{
  std::map<int, SOLUCAO> r;
  for (ANAREDE::DBAR *b : a.dbar)
    r[b->numero] = {b->tensao, b->angulo / GRAU};
  return r;
}

// A reference solution: bus, magnitude, angle (degrees), after one header line.
inline std::map<int, SOLUCAO> referencia(const std::string &csv)
{
  std::map<int, SOLUCAO> r;
  std::ifstream f(csv);
  std::string linha;
  std::getline(f, linha);
  while (std::getline(f, linha)) {
    std::stringstream s(linha);
    std::string n, v, a;
    std::getline(s, n, ',');
    std::getline(s, v, ',');
    std::getline(s, a, ',');
    r[std::stoi(n)] = {std::stod(v), std::stod(a)};
  }
  return r;
}

#endif
