/*
 * Loads the entries of a workbook package into memory as parsed XML at construction, then answers
 * queries from those trees without opening the file again. Sheet names are resolved to parts
 * through relationship ids, and the shared strings are gathered in index order for the cell
 * parser. The cells of a sheet are parsed on the first query and kept, so later lookups read the
 * same map. Format queries take the style index of a cell and follow its ids through the styles
 * part. Absent parts, sheets and nodes become empty documents or null nodes, so lookups end in
 * empty values rather than errors.
 */
#include "planilha.h"

#include <unzip.h>

#include <cstdlib>
#include <cstring>

namespace {

// Static, so the references handed out for an absent part or sheet stay valid.
const pugi::xml_document &Vazio()
{
  static const pugi::xml_document d;
  return d;
}

// "AB12" as (11, 27).
std::pair<int, int> Posicao(const char *ref)
{
  int coluna = 0, linha = 0;
  const char *p = ref;
  // Letters count as base 26 with digits 1 to 26: "AB" gives 1, then 1 * 26 + 2 = 28, so column 27
  // once made 0-based.
  for (; *p >= 'A' && *p <= 'Z'; ++p)
    coluna = coluna * 26 + (*p - 'A' + 1);
  linha = std::atoi(p);
  return {linha - 1, coluna - 1};
}

// Rich text splits a string over several runs, each with its own t node; they are joined in
// document order.
std::string Texto(pugi::xml_node si)
{
  std::string r;
  for (const pugi::xpath_node &t : si.select_nodes(".//t"))
    r += t.node().text().get();
  return r;
}

} // namespace

PlanilhaLida::PlanilhaLida(const std::string &arquivo)
{
  unzFile z = unzOpen64(arquivo.c_str());
  if (!z)
    return;
  bool ok = true;
  for (int r = unzGoToFirstFile(z); r == UNZ_OK && ok; r = unzGoToNextFile(z)) {
    char nome[512];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(z, &info, nome, sizeof nome, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(z) != UNZ_OK) {
      ok = false;
      break;
    }
    std::string dados(info.uncompressed_size, '\0');
    // An empty entry has nothing to read and counts as 0 bytes, which passes the length check
    // below.
    int lidos = dados.empty() ? 0 : unzReadCurrentFile(z, dados.data(), (unsigned)dados.size());
    unzCloseCurrentFile(z);
    // A read error (negative) and a short read both differ from the expected size, and either one
    // ends the loading.
    if (lidos != (int)dados.size()) {
      ok = false;
      break;
    }
    auto doc = std::make_unique<pugi::xml_document>();
    // load_buffer keeps its own copy of the bytes, so the tree outlives dados.
    if (!doc->load_buffer(dados.data(), dados.size()))
      ok = false;
    partes_[nome] = std::move(doc);
  }
  unzClose(z);
  // After a failure the sheet list stays empty and aberta_ stays false, though parts read earlier
  // remain in partes_.
  if (!ok)
    return;

  // Relationship id to target. Targets are taken as relative to xl/, so "worksheets/sheet1.xml"
  // becomes "xl/worksheets/sheet1.xml".
  std::map<std::string, std::string> alvos;
  for (pugi::xml_node r : Parte("xl/_rels/workbook.xml.rels").child("Relationships").children("Relationship"))
    alvos[r.attribute("Id").value()] = r.attribute("Target").value();
  for (pugi::xml_node s : Parte("xl/workbook.xml").child("workbook").child("sheets").children("sheet"))
    folhas_.emplace_back(s.attribute("name").value(), "xl/" + alvos[s.attribute("r:id").value()]);
  // Cells refer to these strings by position, so an empty one must be stored too or the later
  // indexes would shift.
  for (pugi::xml_node si : Parte("xl/sharedStrings.xml").child("sst").children("si"))
    textos_.push_back(Texto(si));
  aberta_ = !folhas_.empty();
}

const pugi::xml_document &PlanilhaLida::Parte(const std::string &nome) const
{
  auto i = partes_.find(nome);
  return i == partes_.end() ? Vazio() : *i->second;
}

std::vector<std::string> PlanilhaLida::Folhas() const
{
  std::vector<std::string> r;
  for (const auto &f : folhas_)
    r.push_back(f.first);
  return r;
}

const pugi::xml_document &PlanilhaLida::Folha(const std::string &nome) const
{
  for (const auto &f : folhas_)
    if (f.first == nome)
      return Parte(f.second);
  return Vazio();
}

// Fills the cache on first use; an unknown sheet is cached as an empty map. References stay valid
// when other sheets are added, because std::map does not move its elements.
const std::map<std::pair<int, int>, PlanilhaLida::Celula> &PlanilhaLida::Celulas(const std::string &folha) const
{
  auto i = celulas_.find(folha);
  if (i != celulas_.end())
    return i->second;
  auto &mapa = celulas_[folha];
  for (pugi::xml_node linha : Folha(folha).child("worksheet").child("sheetData").children("row"))
    for (pugi::xml_node c : linha.children("c")) {
      Celula cel;
      cel.existe = true;
      cel.estilo = c.attribute("s").as_int();
      const std::string tipo = c.attribute("t").value();
      if (tipo == "s") {
        // The value of a shared string cell is an index into textos_; one past the end reads as
        // empty text.
        size_t k = c.child("v").text().as_uint();
        cel.texto = k < textos_.size() ? textos_[k] : std::string();
      } else if (tipo == "inlineStr") {
        cel.texto = Texto(c.child("is"));
      } else if (tipo == "str") {
        // The text is in the cell itself, as for the result of a formula.
        cel.texto = c.child("v").text().get();
      } else if (c.child("v")) {
        // Reached for the remaining types when a value is present. A cell with only a style has no
        // v node, so it exists but is neither number nor text.
        cel.numero = true;
        cel.valor = c.child("v").text().as_double();
      }
      mapa[Posicao(c.attribute("r").value())] = cel;
    }
  return mapa;
}

PlanilhaLida::Celula PlanilhaLida::Le(const std::string &folha, int linha, int coluna) const
{
  const auto &m = Celulas(folha);
  auto i = m.find({linha, coluna});
  return i == m.end() ? Celula() : i->second;
}

std::map<int, PlanilhaLida::Celula> PlanilhaLida::Linha(const std::string &folha, int linha) const
{
  std::map<int, Celula> r;
  const auto &m = Celulas(folha);
  // Keys sort by row, then column, so a row is one contiguous run: row 4 starts at or after (4, 0)
  // and ends at the first key of another row.
  for (auto i = m.lower_bound({linha, 0}); i != m.end() && i->first.first == linha; ++i)
    r[i->first.second] = i->second;
  return r;
}

int PlanilhaLida::NumeroLinhas(const std::string &folha) const
{
  const auto &m = Celulas(folha);
  // The last key holds the highest row, so the count includes blank rows above it: a last row of 9
  // gives 10.
  return m.empty() ? 0 : m.rbegin()->first.first + 1;
}

std::vector<std::string> PlanilhaLida::Mesclas(const std::string &folha) const
{
  std::vector<std::string> r;
  for (pugi::xml_node m : Folha(folha).child("worksheet").child("mergeCells").children("mergeCell"))
    r.push_back(m.attribute("ref").value());
  return r;
}

// The style index is the position among the children of cellXfs. Past the end the result is a null
// node, whose attributes read as 0 or empty.
pugi::xml_node PlanilhaLida::Xf(int estilo) const
{
  pugi::xml_node xf = Parte("xl/styles.xml").child("styleSheet").child("cellXfs").first_child();
  for (int i = 0; i < estilo && xf; ++i)
    xf = xf.next_sibling();
  return xf;
}

std::string PlanilhaLida::FormatoNumero(int estilo) const
{
  const int id = Xf(estilo).attribute("numFmtId").as_int();
  if (id == 0)
    return "General";
  // Codes stored in the workbook come before the built-in table; an id found in neither is
  // returned as a number, so 14 gives "#14".
  for (pugi::xml_node f : Parte("xl/styles.xml").child("styleSheet").child("numFmts").children("numFmt"))
    if (f.attribute("numFmtId").as_int() == id)
      return f.attribute("formatCode").value();
  // Built-in formats the library writes by number.
  static const std::map<int, std::string> internos = {{1, "0"}, {2, "0.00"}, {9, "0%"}, {10, "0.00%"}};
  auto i = internos.find(id);
  return i == internos.end() ? "#" + std::to_string(id) : i->second;
}

bool PlanilhaLida::Negrito(int estilo) const
{
  pugi::xml_node fonte = Parte("xl/styles.xml").child("styleSheet").child("fonts").first_child();
  for (int i = 0, k = Xf(estilo).attribute("fontId").as_int(); i < k && fonte; ++i)
    fonte = fonte.next_sibling();
  return bool(fonte.child("b"));
}

std::string PlanilhaLida::Preenchimento(int estilo) const
{
  pugi::xml_node f = Parte("xl/styles.xml").child("styleSheet").child("fills").first_child();
  for (int i = 0, k = Xf(estilo).attribute("fillId").as_int(); i < k && f; ++i)
    f = f.next_sibling();
  pugi::xml_node p = f.child("patternFill");
  // Fills with another pattern type, or none, count as no fill.
  return std::strcmp(p.attribute("patternType").value(), "solid") == 0 ? p.child("fgColor").attribute("rgb").value()
                                                                       : std::string();
}

// eixo is the attribute name itself, "horizontal" or "vertical".
std::string PlanilhaLida::Alinhamento(int estilo, const char *eixo) const
{
  return Xf(estilo).child("alignment").attribute(eixo).value();
}

bool PlanilhaLida::Quebra(int estilo) const
{
  return Xf(estilo).child("alignment").attribute("wrapText").as_bool();
}

std::string PlanilhaLida::Definido(const std::string &folha, const std::string &nome) const
{
  int indice = -1;
  // localSheetId is the 0-based position of the sheet in the workbook, the same order as folhas_.
  // Names without that attribute read as -1, so they never match a sheet that was found.
  for (size_t i = 0; i < folhas_.size(); ++i)
    if (folhas_[i].first == folha)
      indice = (int)i;
  for (pugi::xml_node d : Parte("xl/workbook.xml").child("workbook").child("definedNames").children("definedName"))
    if (nome == d.attribute("name").value() && d.attribute("localSheetId").as_int(-1) == indice)
      return d.text().get();
  return {};
}

std::string PlanilhaLida::Referencia(int linha, int coluna)
{
  std::string letras;
  // Inverse of Posicao, last letter first. Column 27 starts with c = 28: 27 % 26 = 1 gives "B",
  // then c = 27 / 26 = 1 gives "A", hence "AB".
  for (int c = coluna + 1; c > 0; c = (c - 1) / 26)
    letras.insert(letras.begin(), char('A' + (c - 1) % 26));
  return letras + std::to_string(linha + 1);
}
