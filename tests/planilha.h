// Reads back a workbook the program wrote, for the tests: the package opened with minizip, its
// parts parsed with pugixml. Rows and columns are 0-based, as the writing library numbers them.
//
//   PlanilhaLida p(caminho);
//   ASSERT_TRUE(p.Aberta());
//   EXPECT_EQ(p.Folhas(), (std::vector<std::string>{"Barras", "Circuitos"}));
//   EXPECT_EQ(p.Le("Barras", 4, 0).valor, 1.0);
//   EXPECT_EQ(p.FormatoNumero(p.Le("Barras", 4, 5).estilo), "0.0000");
//   p.Folha("Barras").select_node("//pageSetup").node().attribute("paperSize")
#ifndef TESTS_PLANILHA_H
#define TESTS_PLANILHA_H

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlanilhaLida
{
public:
  struct Celula
  {
    bool existe = false;
    bool numero = false;
    double valor = 0.0;
    std::string texto;  // strings, shared or inline
    int estilo = 0;     // index of the cell format in styles.xml
  };

  explicit PlanilhaLida(const std::string &arquivo);

  bool Aberta() const { return aberta_; }
  // A part of the package by its path ("docProps/core.xml"); an empty document when absent.
  const pugi::xml_document &Parte(const std::string &nome) const;
  std::vector<std::string> Folhas() const;
  // The worksheet part of a sheet, by its name.
  const pugi::xml_document &Folha(const std::string &nome) const;
  Celula Le(const std::string &folha, int linha, int coluna) const;
  // The cells of one row of a sheet that exist, by column.
  std::map<int, Celula> Linha(const std::string &folha, int linha) const;
  int NumeroLinhas(const std::string &folha) const;
  // The merged ranges of a sheet ("A1:B2"), in the order written.
  std::vector<std::string> Mesclas(const std::string &folha) const;

  // Of a cell format: its number format code ("General" for none), whether its font is bold,
  // its solid fill ("FFD9D9D9", empty for none), its horizontal and vertical alignment and
  // whether it wraps.
  std::string FormatoNumero(int estilo) const;
  bool Negrito(int estilo) const;
  std::string Preenchimento(int estilo) const;
  std::string Alinhamento(int estilo, const char *eixo) const;
  bool Quebra(int estilo) const;

  // The value of a name defined for a sheet ("_xlnm.Print_Titles"); empty when absent.
  std::string Definido(const std::string &folha, const std::string &nome) const;

  // "A1" for (0, 0).
  static std::string Referencia(int linha, int coluna);

private:
  pugi::xml_node Xf(int estilo) const;
  const std::map<std::pair<int, int>, Celula> &Celulas(const std::string &folha) const;

  bool aberta_ = false;
  std::map<std::string, std::unique_ptr<pugi::xml_document>> partes_;
  std::vector<std::pair<std::string, std::string>> folhas_;  // name, part
  std::vector<std::string> textos_;
  mutable std::map<std::string, std::map<std::pair<int, int>, Celula>> celulas_;
};

#endif
