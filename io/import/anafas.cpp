/*
 * Reads an ANAFAS card file into lists of buses, circuits, couplings, shunts, wind generators and
 * areas, with impedances turned from percent into per unit. A loop takes a card code, then hands
 * the lines of its block to a parser that checks, defaults and scales one record before storing
 * it. The lists own the records; the key indexes and the pointers between records only borrow
 * them, so additions and removals go through helpers that keep them in step. Buses must precede
 * circuits, and circuits precede couplings and shunts. References cut by delete or replace cards
 * are looked up again, then checked at the end. Errors are thrown.
 */
#include "io/import/anafas.h"

#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace
{

const char *const LINHAERRO = "*** Importacao ANAFAS interrompida por condicao de erro ***";
// One degree in radians, pi / 180.
const double GRAU = 0.017453292519943295;
const double ABERTO = 1000000.0; // percent: an open circuit
// Kept 0.01 below 9999.99, the value circuito reads as an open circuit, so an impedance that was
// merely left blank stays finite.
const double MAXIMA = 9999.98;   // percent given to a blank impedance

// An error code with its printf format, which may hold at most one conversion, an unsigned line
// number.
struct Mensagem {
  int codigo;
  const char *texto;
};

// A percent sign meant as text must be doubled here, since each entry goes through snprintf. Codes
// 1 and 2 have no conversion; the line number passed to them is simply ignored.
const Mensagem TABELA[] = {
    {1, "Arquivo para Importacao de Dados ANAFAS nao pode ser aberto"},
    {2, "Modelo ANAFAS do equipamento inexistente na Biblioteca de Modelos"},
    {10, "Linha %5u [DBAR]: No. da Barra Nulo nos Dados de Barra"},
    {20, "Linha %5u [DCIR]: No. das Barra DE e PARA Nulos nos Dados de Circuito"},
    {25, "Linha %5u [DCIR]: No. das Barra DE e PARA Iguais nos Dados de Circuito"},
    {30, "Linha %5u [DCIR]: Barra De do Circuito nao existe"},
    {40, "Linha %5u [DCIR]: Barra Para do Circuito nao existe"},
    {50, "Linha %5u [DCIR]: Circuito serie com campo TB preenchido"},
    {60, "Linha %5u [DCIR]: Ramo shunt de Transformador com campo TB igual a barra terminal"},
    {70, "Linha %5u [DCIR]: Ramo shunt de Transformador com campo TB apontando para circuito Nao "
         "Transformador"},
    {80, "Linha %5u [DCIR]: Ramo shunt de Transformador com campo TB apontando para circuito com Z0 "
         "finito"},
    {81, "Linha %5u [DCIR]: Tipo de conexao invalido na barra De do Circuito"},
    {82, "Linha %5u [DCIR]: Tipo de conexao invalido na barra Para do Circuito"},
    {83, "Linha %5u [DCIR]: Barra ficticia de Transformador com tipo de conexao invalido (lado De)"},
    {84, "Linha %5u [DCIR]: Barra ficticia de Transformador com tipo de conexao invalido (lado Para)"},
    {85, "Linha %5u [DCIR]: Barra ficticia de Transformador (tipo = 1) com circuito incidente Nao "
         "Transformador"},
    {86, "Linha %5u [DCIR]: Campo defasagem preenchido para circuito Nao Transformador"},
    {90, "Linha %5u [DCIR]: Barra TB do Circuito nao existe"},
    {100, "Linha %5u [BASE]: Valor Invalido de Base de Potencia"},
    {120, "Linha %5u [DCIR]: Tipo de Circuito em branco para formato de arquivo ANAFAS"},
    {130, "Linha %5u [DCIR]: Resistencia e Reatancia Nulas nos Dados de Circuito"},
    {150, "Linha %5u [DARE]: No. da Area Nulo nos Dados de Area"},
    {160, "Linha %5u [DSHL]: No. da Barra DE Nulo nos Dados de Shunt de Linha"},
    {170, "Linha %5u [DSHL]: No. da Barra PARA Nulo nos Dados de Shunt de Linha"},
    {175, "Linha %5u [DSHL]: Circuito Inexistente nos Dados de Shunt de Linha"},
    {176, "Linha %5u [DSHL]: Dados de Shunt de Linha apontando para circuito Nao Linha"},
    {180, "Linha %5u [DMUT]: No. da Barra DE Nulo nos Dados de Mutuas"},
    {190, "Linha %5u [DMUT]: No. da Barra PARA Nulo nos Dados de Mutuas"},
    {191, "Linha %5u [DMUT]: Circuito Inexistente nos Dados de Mutuas"},
    {192, "Linha %5u [DMUT]: Dado de Mutua apontando para circuito Nao Linha"},
    {195, "Linha %5u [DMUT]: Valor Invalido de %% de Trecho Acoplado nos Dados de Mutuas"},
    {200, "Linha %5u [DEOL]: No. da Barra Nulo nos Dados de Eolico"},
    {210, "Linha %5u [DEOL]: Valor Invalido de Corrente Maxima de Gerador Eolico"},
    {220, "Linha %5u [DEOL]: No da Barra do Gerador Eolico nao existe"},
    {300, "Linha %5u [DCIR]: Conflito de defasagens angulares de Transformador identificado"},
};

// Formats in two passes, one to measure and one to write, so the length of a message has no fixed
// limit. A formatting failure or an empty result gives an empty string.
std::string formata(const char *formato, unsigned n)
{
  int k = std::snprintf(nullptr, 0, formato, n);
  if (k <= 0)
    return std::string();
  // One byte more than the text, because snprintf also writes a terminator; the resize below drops
  // it again.
  std::string r((size_t)k + 1, '\0');
  std::snprintf(r.data(), r.size(), formato, n);
  r.resize((size_t)k);
  return r;
}

// The byte at a 1-based column, 0 when the line is shorter.
char coluna(const std::string &l, int col)
{
  // Columns count from 1, so col must be at least 1. The 0 returned past the end lets callers
  // treat a short card like a blank field.
  return (size_t)col <= l.size() ? l[(size_t)col - 1] : 0;
}

char maiuscula(char c)
{
  return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
}

// Upper-cased character field; blank or absent gives the default.
char caractere(const std::string &l, int col, char padrao)
{
  char c = maiuscula(coluna(l, col));
  return (c == ' ' || c == 0) ? padrao : c;
}

// Trimmed text field, converted to UTF-8 when it is not.
std::string texto(const std::string &l, int col, int larg)
{
  std::string s = lecampo(l, col, larg, 0);
  strtrim(s);
  return paraUtf8(s);
}

bool igual(double a, double b)
{
  // Decimal fields such as 9999.99 have no exact binary value, so they are compared within a
  // tolerance.
  return std::fabs(a - b) < 1e-6;
}

enum Operacao { INCLUI, EXCLUI, ALTERA, NENHUMA };

// Each operation has a letter and at least one digit form. An unknown character gives NENHUMA: the
// card is still parsed and its keys checked, but no record is stored, replaced or removed.
Operacao operacao(char c)
{
  switch (c) {
  case 'A':
  case '0':
    return INCLUI;
  case 'E':
  case '1':
    return EXCLUI;
  case 'M':
  case '2':
  case '4':
    return ALTERA;
  default:
    return NENHUMA;
  }
}

bool conexaovalida(const std::string &c)
{
  // Accepts D, Y, DN and YN. Characters after the second are not looked at, and the text must
  // already be upper case.
  return !c.empty() && (c[0] == 'D' || c[0] == 'Y') && (c.size() < 2 || c[1] == 'N');
}

// Columns 1-3 of a card code hold a number (blanks and a sign before at least one digit).
bool codigonumerico(const std::string &cod)
{
  // ler takes the numeric code 0 as a TIPO card, so a typed zero must be told from text or blanks.
  // For example "  0" and " -1" are numbers, while "", "   " and "DBA" are not.
  size_t i = 0, n = std::min<size_t>(cod.size(), 3);
  while (i < n && cod[i] == ' ')
    ++i;
  if (i < n && (cod[i] == '+' || cod[i] == '-'))
    ++i;
  return i < n && cod[i] >= '0' && cod[i] <= '9';
}

// Erasing keeps the order of the remaining entries, which matters because the front of an index
// vector is the first match in list order. An absent pointer changes nothing.
template <class T> void removedovetor(std::vector<T *> &v, T *x)
{
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end())
    v.erase(it);
}

// A card that is recognised and logged but whose data are not used.
struct Ignorado {
  const char *codigo;
  const char *texto;
  bool bloco; // data lines follow, up to "99999"
};

// The bloco flag has to be right for each code: with true the reader swallows lines up to the end
// mark, with false it goes on to the next line as a new card.
const Ignorado IGNORADOS[] = {
    {"DGBA", "DGBA: Representacao Grafica de Barra CA", true},
    {"DGCA", "DGCA: Representacao Grafica de Carga", true},
    {"DGGB", "DGGB: Representacao Grafica de Grupo Base de Tensao", true},
    {"DGGE", "DGGE: Representacao Grafica de Gerador", true},
    {"DGLI", "DGLI: Representacao Grafica de Circuito CA", true},
    {"DGMO", "DGMO: Representacao Grafica de Motor de Inducao", true},
    {"DGSH", "DGSH: Representacao Grafica de Shunt de Barra", true},
    {"DGSL", "DGSL: Representacao Grafica de Shunt de Circuito", true},
    {"DBTB", "DBTB: Dados de Barra CA para o Tabelador", true},
    {"DFTB", "DFTB: Dados de Circuito CA para o Tabelador", true},
    {"DPGE", "DPGE: Dados de Potencia Ativa Gerada para o Tabelador", true},
    {"DQGE", "DQGE: Dados de Potencia Reativa Gerada para o Tabelador", true},
    {"EXLF", "EXLF: Execucao do Programa de Fluxo de Potencia", false},
    {"EXEQ", "EXEQ: Execucao do Programa de Equivalentes de Redes", false},
    {"EXCT", "EXCT: Execucao do Programa de Analise de Contingencias", false},
    {"EXSB", "EXSB: Execucao do Programa de Sensibilidade de Tensao", false},
    {"EXOP", "EXOP: Execucao do Programa de Redespacho de Potencia Ativa", false},
    {"EXIC", "EXIC: Execucao do Programa de Fluxo de Potencia Continuado", false},
    {"EXQV", "EXQV: Execucao da Determinacao das Cruvas QxV", false},
    {"EXRA", "EXRA: Execucao da Renumeracao das Barras", false},
    {"EXRB", "EXRB: Execucao da Renumeracao das Barras", false},
    {"EXRC", "EXRC: Execucao do Programa para Definicao de Redes Complementares", false},
    {"EQVR", "EQVR: Execucao para Determinacao da Rede Equiv. apos EXRC", false},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Object, log and errors

ANAFAS::~ANAFAS()
{
  limpa();
}

// Frees the records through the owning lists and empties the indexes, whose pointers would
// otherwise dangle. The index counts go back to 0 to match the empty lists, so the next lookup
// does not see them as stale.
void ANAFAS::limpa()
{
  for (DBAR *b : dbar)
    delete b;
  for (DCIR *c : dcir)
    delete c;
  for (DMUT *m : dmut)
    delete m;
  for (DMOV *m : dmov)
    delete m;
  for (DSHL *s : dshl)
    delete s;
  for (DEOL *e : deol)
    delete e;
  for (DARE *a : dare)
    delete a;
  dbar.clear();
  dcir.clear();
  dmut.clear();
  dmov.clear();
  dshl.clear();
  deol.clear();
  dare.clear();
  idxbarra_.clear();
  idxcirc_.clear();
  idxmut_.clear();
  nidxbarra_ = nidxcirc_ = nidxmut_ = 0;
  orfaos_ = false;
}

void ANAFAS::registra(int n, const char *txt, const char *status)
{
  if (log)
    log(n, txt, status);
}

// Warnings need both a log and the avisos switch. The format must take one unsigned value, the
// line number.
void ANAFAS::aviso(const char *formato, int linha)
{
  if (log && avisos)
    log(-1, formata(formato, (unsigned)linha).c_str(), "AVISO");
}

// Logs the interruption, then throws the table's message. It does not return, and callers rely on
// that: they use a pointer right after the test that calls erro when it is null. A code absent
// from the table gives an empty message.
void ANAFAS::erro(int codigo, unsigned linha)
{
  std::string msg;
  for (const Mensagem &m : TABELA)
    if (m.codigo == codigo)
      msg = formata(m.texto, linha);
  registra(-1, LINHAERRO, "");
  throw EXCEPTION(msg);
}

// For a broken internal condition rather than bad input; like erro, it logs and throws.
void ANAFAS::errointerno(const char *teste)
{
  registra(-1, LINHAERRO, "");
  throw EXCEPTION(std::string("Inconsistencia interna na importacao ANAFAS: ") + (teste ? teste : ""));
}

// ---------------------------------------------------------------------------------------------
// Indexes and finders. Each index maps a key to its records in list order, so the first entry is
// the first match of a linear search; circuits carry an insertion number to compare the first
// entries of two keys.

void ANAFAS::reindexa()
{
  // A list count cannot be -1, so this forces all three rebuilds. It is needed when keys or
  // records changed while the counts stayed the same, which the count test in the index functions
  // does not notice.
  nidxbarra_ = nidxcirc_ = nidxmut_ = -1;
  indexabarras();
  indexacircuitos();
  indexamutuas();
}

// Rebuilds only when the list's size differs from the size at the last indexing. The helpers that
// add or remove records update both together, so reading a long file does not rebuild the index
// for each card.
void ANAFAS::indexabarras()
{
  if (nidxbarra_ == dbar.n)
    return;
  idxbarra_.clear();
  for (DBAR *b : dbar)
    idxbarra_[b->numero].push_back(b);
  nidxbarra_ = dbar.n;
}

void ANAFAS::indexacircuitos()
{
  if (nidxcirc_ == dcir.n)
    return;
  idxcirc_.clear();
  // Numbering starts again at 1 in list order, so comparing seq values tells which of two circuits
  // comes first in the list.
  seqcirc_ = 0;
  for (DCIR *c : dcir) {
    c->seq = ++seqcirc_;
    idxcirc_[Chave3{c->de, c->para, c->circuito}].push_back(c);
  }
  nidxcirc_ = dcir.n;
}

// The six-number key keeps the two circuits in the order the card gave them. Couplings that share
// a key sit in one vector and are told apart by ordem.
void ANAFAS::indexamutuas()
{
  if (nidxmut_ == dmut.n)
    return;
  idxmut_.clear();
  for (DMUT *m : dmut)
    idxmut_[Chave6{m->de1, m->para1, m->circuito1, m->de2, m->para2, m->circuito2}].push_back(m);
  nidxmut_ = dmut.n;
}

ANAFAS::DBAR *ANAFAS::buscabarra(int numero)
{
  indexabarras();
  auto it = idxbarra_.find(numero);
  // A key can remain with an empty vector after its last record was removed, hence the second
  // test.
  return (it == idxbarra_.end() || it->second.empty()) ? nullptr : it->second.front();
}

// Finds a circuit whichever way round its ends are given; the earlier one in the list wins when
// both directions exist. For example, with 10-20 circuit 1 at seq 7 and 20-10 circuit 1 at seq 3,
// a search for 10, 20, 1 returns the second and sets invertido to 1. When nothing is found
// invertido is left as it was, so callers set it beforehand.
ANAFAS::DCIR *ANAFAS::buscacircuito(int de, int para, int circuito, int &invertido)
{
  indexacircuitos();
  DCIR *direto = nullptr, *reverso = nullptr;
  auto it = idxcirc_.find(Chave3{de, para, circuito});
  if (it != idxcirc_.end() && !it->second.empty())
    direto = it->second.front();
  it = idxcirc_.find(Chave3{para, de, circuito});
  if (it != idxcirc_.end() && !it->second.empty())
    reverso = it->second.front();
  if (direto && (!reverso || direto->seq <= reverso->seq)) {
    invertido = 0;
    return direto;
  }
  if (reverso) {
    invertido = 1;
    return reverso;
  }
  return nullptr;
}

// Matches the keys exactly as given: neither swapped ends nor swapped circuits are tried.
ANAFAS::DMUT *ANAFAS::buscamutua(int de1, int para1, int circuito1, int de2, int para2, int circuito2,
                                 int ordem)
{
  indexamutuas();
  auto it = idxmut_.find(Chave6{de1, para1, circuito1, de2, para2, circuito2});
  if (it != idxmut_.end())
    for (DMUT *m : it->second)
      if (m->ordem == ordem)
        return m;
  return nullptr;
}

void ANAFAS::anexabarra(DBAR *b)
{
  // The index must be current before the list grows. Indexing after the add would already pick up
  // b, and the push_back would then enter it twice.
  indexabarras();
  dbar.add(b);
  idxbarra_[b->numero].push_back(b);
  nidxbarra_ = dbar.n;
}

// Takes ownership and gives the circuit the next insertion number. A circuit with the same key as
// an earlier one is still appended, and lookups go on returning the earlier one.
void ANAFAS::anexacircuito(DCIR *c)
{
  indexacircuitos();
  dcir.add(c);
  c->seq = ++seqcirc_;
  idxcirc_[Chave3{c->de, c->para, c->circuito}].push_back(c);
  nidxcirc_ = dcir.n;
}

// Both circuits must already be set, as each gets a back reference to the coupling. A coupling of
// a circuit with itself is listed once, so that one removal is enough.
void ANAFAS::anexamutua(DMUT *m)
{
  indexamutuas();
  dmut.add(m);
  idxmut_[Chave6{m->de1, m->para1, m->circuito1, m->de2, m->para2, m->circuito2}].push_back(m);
  nidxmut_ = dmut.n;
  m->circ1->mutuas.add(m);
  if (m->circ2 != m->circ1)
    m->circ2->mutuas.add(m);
}

// Removes and deletes a bus; circuits that pointed at it lose the reference (true when any did).
bool ANAFAS::tirabarra(DBAR *b)
{
  // As in the add helpers, the index is made current first; the list, the index and the count then
  // change together.
  indexabarras();
  dbar.remove(b);
  auto it = idxbarra_.find(b->numero);
  if (it != idxbarra_.end())
    removedovetor(it->second, b);
  nidxbarra_ = dbar.n;
  bool perdeu = false;
  // The circuits stay in the list with their bus numbers, which is all religa needs to find a
  // replacement. Their index entries hold numbers, not bus pointers, and are unaffected.
  for (DCIR *c : dcir) {
    if (c->barrade == b) {
      c->barrade = nullptr;
      perdeu = true;
    }
    if (c->barrapara == b) {
      c->barrapara = nullptr;
      perdeu = true;
    }
  }
  delete b;
  // Stays set until limpa, so that importa checks the references at the end even if religa seemed
  // to mend them.
  orfaos_ = orfaos_ || perdeu;
  return perdeu;
}

// Works from the circuit's present de, para and circuito, so these must not have changed since it
// was indexed, and the record must not be deleted yet. The list and its count are left to the
// caller.
void ANAFAS::desindexacircuito(DCIR *c)
{
  auto it = idxcirc_.find(Chave3{c->de, c->para, c->circuito});
  if (it != idxcirc_.end())
    removedovetor(it->second, c);
}

// Removes and deletes a circuit with the couplings' and shunts' references to it. Only circuits
// between two buses can be referenced.
bool ANAFAS::tiracircuito(DCIR *c)
{
  indexacircuitos();
  dcir.remove(c);
  desindexacircuito(c);
  nidxcirc_ = dcir.n;
  bool perdeu = false;
  // The couplings survive with a null pointer. A coupling of c with itself loses both ends here.
  for (DMUT *m : c->mutuas) {
    if (m->circ1 == c)
      m->circ1 = nullptr;
    if (m->circ2 == c)
      m->circ2 = nullptr;
    perdeu = true;
  }
  if (c->de != 0 && c->para != 0)
    for (DSHL *s : dshl)
      if (s->circ == c) {
        s->circ = nullptr;
        perdeu = true;
      }
  delete c;
  orfaos_ = orfaos_ || perdeu;
  return perdeu;
}

// An end may already be null because its circuit was deleted earlier, so each is tested before the
// back reference is removed. The second test avoids removing twice from one circuit.
void ANAFAS::tiramutua(DMUT *m)
{
  indexamutuas();
  dmut.remove(m);
  auto it = idxmut_.find(Chave6{m->de1, m->para1, m->circuito1, m->de2, m->para2, m->circuito2});
  if (it != idxmut_.end())
    removedovetor(it->second, m);
  nidxmut_ = dmut.n;
  if (m->circ1)
    m->circ1->mutuas.remove(m);
  if (m->circ2 && m->circ2 != m->circ1)
    m->circ2->mutuas.remove(m);
  delete m;
}

// After a delete or replace card: the references it cut are found again by their numbers, so a
// replaced record's dependants follow the new record.
void ANAFAS::religa()
{
  // A lookup that fails leaves the pointer null without an error, because a later card may still
  // supply the record; verificareferencias has the last word. When a card replaces a record, the
  // new one must be in its list before this runs.
  for (DCIR *c : dcir) {
    if (c->de != 0 && !c->barrade)
      c->barrade = buscabarra(c->de);
    if (c->para != 0 && !c->barrapara)
      c->barrapara = buscabarra(c->para);
  }
  for (DMUT *m : dmut) {
    if (m->circ1 && m->circ2)
      continue;
    int inv = 0;
    if (!m->circ1)
      m->circ1 = buscacircuito(m->de1, m->para1, m->circuito1, inv);
    if (!m->circ2)
      m->circ2 = buscacircuito(m->de2, m->para2, m->circuito2, inv);
    // A circuit that was not replaced still lists m, and circ1 and circ2 may be the same, so the
    // back reference is added only when it is not there yet.
    for (DCIR *c : {m->circ1, m->circ2})
      if (c && !c->mutuas.find(m))
        c->mutuas.add(m);
    if (m->circ1 && m->circ2) {
      // The replacement may be stored the other way round, so the sense is worked out again. For a
      // card coupling 10-20 with 30-40, where the first circuit is now stored as 20-10, inv1 is
      // true and inv2 false, so the coupling is inverted; with both reversed it is not.
      bool inv1 = !(m->circ1->de == m->de1 && m->circ1->para == m->para1);
      bool inv2 = !(m->circ2->de == m->de2 && m->circ2->para == m->para2);
      m->invertida = inv1 != inv2;
      // The same promotion mutua makes: a coupled circuit has to be of type L.
      for (DCIR *c : {m->circ1, m->circ2})
        if (c->tipo == 'J')
          c->tipo = 'L';
    }
  }
  for (DSHL *s : dshl) {
    int inv = 0;
    if (!s->circ)
      s->circ = buscacircuito(s->de, s->para, s->circuito, inv);
  }
}

// At the end of a file whose delete or replace cards cut references: every reference must have a
// target again, of a kind its card accepts.
void ANAFAS::verificareferencias()
{
  // The line reported is that of the record left without its target, not that of the card that
  // removed it.
  for (DCIR *c : dcir) {
    if (c->de != 0 && !c->barrade)
      erro(30, (unsigned)c->linha);
    if (c->para != 0 && !c->barrapara)
      erro(40, (unsigned)c->linha);
  }
  for (DMUT *m : dmut) {
    if (!m->circ1 || !m->circ2)
      erro(191, (unsigned)m->linha);
    // Couplings accept only L here, since religa has already turned J into L; shunts below accept
    // both.
    if (m->circ1->tipo != 'L' || m->circ2->tipo != 'L')
      erro(192, (unsigned)m->linha);
  }
  for (DSHL *s : dshl) {
    if (!s->circ)
      erro(175, (unsigned)s->linha);
    if (s->circ->tipo != 'L' && s->circ->tipo != 'J')
      erro(176, (unsigned)s->linha);
  }
}

// ---------------------------------------------------------------------------------------------
// Phase-shift pass: a depth-first walk in the order of the buses' circuit lists, kept on an
// explicit stack because a national grid's chains are deeper than a thread's stack allows.

void ANAFAS::marcadefasagem(DBAR *barra)
{
  // Gives each bus reached from barra its phase shift in degrees. The caller must have set the
  // shift of barra and cleared the visitado marks, and the circuitos lists must be filled, which
  // the card reader does not do.
  VERIFICA(barra != nullptr);
  struct Quadro {
    DBAR *barra;
    int proximo;
  };
  std::vector<Quadro> pilha;
  pilha.push_back({barra, 1});
  while (!pilha.empty()) {
    Quadro &q = pilha.back();
    // Lists count from 1, so the frame is finished once proximo passes n.
    if (q.proximo > q.barra->circuitos.n) {
      pilha.pop_back();
      continue;
    }
    // The push_back at the end of the loop can move the stack and invalidate q, so the bus is
    // copied out and proximo advanced before then.
    DBAR *atual = q.barra;
    DCIR *c = atual->circuitos[q.proximo++];
    if (c->visitado || c->estado == 'D')
      continue;
    // Each circuit is crossed once. As a push happens only after a new mark, the walk ends even in
    // a meshed network.
    c->visitado = true;
    DBAR *longe = c->barrade == atual ? c->barrapara : c->barrade;
    // A circuit to ground has no far bus, so the circuitos lists may not hold one that is in
    // service.
    if (!longe)
      errointerno("nbar");
    long long desloc = 0;
    // The shift counts as positive from the de side to the para side and negative the other way;
    // other circuit types add none. The wide type keeps the sum from overflowing.
    if (c->tipo == 'T')
      desloc = longe == c->barrapara ? c->defasagem : -(long long)c->defasagem;
    // A bus reached for the first time takes the shift; one reached again must agree to within
    // whole turns. From a bus at 0, a transformer of 30 sets the far bus to 30. A parallel one of
    // -330 differs by -360 and passes, while one of 0 differs by -30 and raises error 300.
    if (longe->defasagem == SEMDEFASAGEM)
      longe->defasagem = (int)(atual->defasagem + desloc);
    else if ((atual->defasagem + desloc - longe->defasagem) % 360 != 0)
      erro(300, (unsigned)c->linha);
    pilha.push_back({longe, 1});
  }
}

// ---------------------------------------------------------------------------------------------
// Card reader

void ANAFAS::tipocircuito(DCIR *c)
{
  // Derives the type of a circuit whose type column is blank in a PECO file. The order of the
  // tests decides: a type 1 bus at either end comes first, then a ground connection, then the
  // impedances. It needs the card's values still in percent, before circuito fills blanks and
  // scales.
  if ((c->barrade && c->barrade->tipo == 1) || (c->barrapara && c->barrapara->tipo == 1))
    c->tipo = 'T';
  else if (c->de == 0 || c->para == 0) {
    // Limits just below the open-circuit marks, so a field of 9999.99 counts as infinite. A finite
    // positive sequence gives G; otherwise a zero-sequence resistance near zero gives H and
    // anything else C.
    if (std::fabs(c->rpos) <= 9999 && std::fabs(c->xpos) <= 9999)
      c->tipo = 'G';
    else if (std::fabs(c->rzer) <= 0.00001)
      c->tipo = 'H';
    else
      c->tipo = 'C';
  } else if (std::fabs(c->rpos) <= 0.00001 && std::fabs(c->rzer) <= 0.00001 && c->xpos < 0 && c->xzer < 0)
    c->tipo = 'S';
  else if (std::fabs(c->rzer) > 9999 || std::fabs(c->xzer) > 9999)
    c->tipo = 'T';
  else
    c->tipo = 'L';
}

// Holds the open stream and the line count while one file is read, and writes its results into the
// importer it refers to.
struct ANAFAS::Leitor {
  ANAFAS &a;
  std::ifstream arq;
  // Counts from 1 and includes comments and end marks, so the line number kept in each record
  // matches the one a text editor shows.
  int nlinha = 0;

  Leitor(ANAFAS &imp, const std::string &caminho) : a(imp), arq(caminho, std::ios::binary) {}

  bool le(std::string &l)
  {
    if (!std::getline(arq, l))
      return false;
    semfimlinha(l);
    ++nlinha;
    return true;
  }

  // The line after a single card; empty at the end of the file.
  std::string seguinte()
  {
    std::string l;
    if (!le(l))
      l.clear();
    return l;
  }

  // Reads the records of a block up to its end mark or the end of the file; comment lines are
  // passed over.
  template <class F> void bloco(bool area, F &&registro)
  {
    std::string l;
    while (le(l)) {
      // Area cards have a three-column number and end at "999"; other blocks end at "99999". A
      // block without its mark simply runs to the end of the file. A blank line is not skipped but
      // goes to the record parser.
      if (area ? lecampo(l, 1, 3, 1) == "999" : lecampo(l, 1, 5, 0) == "99999")
        return;
      if (!l.empty() && l[0] == '(')
        continue;
      registro(l);
    }
  }

  template <class T> void conta(const List<T *> &lista, const char *txt, const char *status)
  {
    // The count is that of the whole list, so a second block of the same kind logs the running
    // total. An empty list logs nothing.
    if (lista.n > 0)
      a.registra(lista.n, txt, status);
  }

  void tipo(bool &lido)
  {
    // Set even when the data line is short or missing, so only the first TIPO card of a file is
    // used.
    lido = true;
    std::string l = seguinte();
    // Column 1 selects the format and column 3 the pre-fault voltages: "P 1" means PECO with
    // voltages read from the bus cards. Other characters keep the values importa set.
    char c1 = coluna(l, 1), c3 = coluna(l, 3);
    if (c1 == 'P')
      a.peco = true;
    else if (c1 == 'A')
      a.peco = false;
    if (c3 == '1')
      a.prefalta = true;
    else if (c3 == '0')
      a.prefalta = false;
    else if (c3 == '2') {
      a.prefalta = false;
      a.registra(0, "TIPO: Tensoes Pre-Falta de arquivo historico ANAREDE ignoradas", "IGNORADO");
    }
    a.registra(0, a.peco ? "TIPO: Tipo de Arquivo [PECO]" : "TIPO: Tipo de Arquivo [ANAFAS]", "PROCESSADO");
  }

  void base()
  {
    std::string l = seguinte();
    double s = lecamporeal(l, 1, 80, 0);
    // Written as a negation so that NaN is refused too. The base must be positive and finite
    // because later scaling divides by it.
    if (!(s > 0) || !std::isfinite(s))
      a.erro(100, (unsigned)nlinha);
    a.sbase = s;
    a.registra(0, "BASE: Base de Potencia", "PROCESSADO");
  }

  // Percent on the file's base to per unit on the program's base.
  double fatorz() const { return 0.01 * MVAbase / a.sbase; }

  void barra(const std::string &l)
  {
    // The unique_ptr owns the record until release hands it to a list, so an error thrown on the
    // way, or an operation that stores nothing, frees it.
    auto b = std::make_unique<DBAR>();
    b->linha = nlinha;
    b->numero = lecampoint(l, 1, 5);
    b->operacao = caractere(l, 6, 'A');
    b->estado = caractere(l, 7, 'L');
    b->tipo = lecampoint(l, 8, 1);
    b->nome = texto(l, 10, 12);
    if (trocacontrole(b->nome) > 0)
      a.aviso("Linha %5u [DBAR]: caractere de controle substituido por '_' no nome", nlinha);
    b->vpre = lecamporeal(l, 23, 4, 3);
    b->angpre = lecamporeal(l, 27, 4, 0);
    b->vbase = lecamporeal(l, 32, 4, 0);
    b->r37 = lecamporeal(l, 37, 6, 0);
    b->i53 = lecampoint(l, 53, 8);
    b->i61 = lecampoint(l, 61, 8);
    b->area = lecampoint(l, 70, 3);
    b->i74 = lecampoint(l, 74, 2);
    b->c77 = coluna(l, 77);
    if (b->numero == 0)
      a.erro(10, (unsigned)nlinha);
    if (b->vbase == 0)
      b->vbase = 1.0;
    if (b->vpre == 0)
      b->vpre = 1.0;
    // Unless the TIPO card asked for them, the voltages on the card are dropped for 1.0 at angle
    // 0.
    if (!a.prefalta) {
      b->vpre = 1.0;
      b->angpre = 0.0;
    }
    b->angpre *= GRAU;

    Operacao op = operacao(b->operacao);
    // A delete or replace card for a bus that does not exist is no error; the replace card then
    // simply adds. The old bus goes first, and religa runs once the new one is in the index, so
    // the circuits that lost it find the new one.
    if (op == EXCLUI || op == ALTERA) {
      bool cortou = false;
      if (DBAR *velha = a.buscabarra(b->numero))
        cortou = a.tirabarra(velha);
      if (op == ALTERA)
        a.anexabarra(b.release());
      if (cortou)
        a.religa();
    } else if (op == INCLUI) {
      // A bus added twice: the later card's data replace the earlier record in its place.
      if (DBAR *velha = a.buscabarra(b->numero)) {
        // The data are copied over the existing record instead of swapping the pointer, so
        // circuits already attached to it, its place in the list and its index entry all remain
        // valid.
        a.aviso("Linha %5u [DBAR]: Barra repetida nos Dados de Barra; valem os dados desta linha", nlinha);
        *velha = *b;
      } else {
        a.anexabarra(b.release());
      }
    }
  }

  void circuito(const std::string &l)
  {
    auto c = std::make_unique<DCIR>();
    DCIR &r = *c;
    r.linha = nlinha;
    r.de = lecampoint(l, 1, 5);
    r.operacao = caractere(l, 6, 'A');
    r.estado = caractere(l, 7, 'L');
    r.para = lecampoint(l, 8, 5);
    r.circuito = lecampoint(l, 15, 2);
    r.tipo = maiuscula(coluna(l, 17));
    r.rpos = lecamporeal(l, 18, 6, 2);
    r.xpos = lecamporeal(l, 24, 6, 2);
    r.rzer = lecamporeal(l, 30, 6, 2);
    r.xzer = lecamporeal(l, 36, 6, 2);
    r.t42 = texto(l, 42, 6);
    r.bpos = lecamporeal(l, 48, 5, 2);
    r.bzer = lecamporeal(l, 53, 5, 2);
    r.tap = lecamporeal(l, 58, 5, 4);
    r.barratb = lecampoint(l, 63, 5);
    r.circtb = lecampoint(l, 68, 2);
    r.area = lecampoint(l, 70, 3);
    r.defasagem = lecampoint(l, 73, 3);
    r.c76 = coluna(l, 76);
    r.comprimento = lecamporeal(l, 77, 4, 0);
    r.conexao1 = lecampo(l, 81, 2, 2);
    strupper(r.conexao1);
    r.rneutro1 = lecamporeal(l, 83, 6, 2);
    r.xneutro1 = lecamporeal(l, 89, 6, 2);
    r.conexao2 = lecampo(l, 95, 2, 2);
    strupper(r.conexao2);
    r.rneutro2 = lecamporeal(l, 97, 6, 2);
    r.xneutro2 = lecamporeal(l, 103, 6, 2);
    r.i109 = lecampoint(l, 109, 3);
    r.unidadespadrao = lecampoint(l, 116, 3);
    r.unidades = lecampoint(l, 119, 3);
    r.r123 = lecamporeal(l, 123, 6, 0);
    r.r132 = lecamporeal(l, 132, 6, 0);
    r.i161 = lecampoint(l, 161, 8);
    r.i169 = lecampoint(l, 169, 8);
    r.t200 = texto(l, 200, 20);

    unsigned nl = (unsigned)nlinha;
    if (r.de == 0 && r.para == 0)
      a.erro(20, nl);
    if (r.de == r.para)
      a.erro(25, nl);
    // Number 0 stands for ground and has no bus record. A nonzero number must already be known, so
    // the DBAR block has to come before DCIR.
    r.barrade = r.de ? a.buscabarra(r.de) : nullptr;
    r.barrapara = r.para ? a.buscabarra(r.para) : nullptr;
    if (r.de && !r.barrade)
      a.erro(30, nl);
    if (r.para && !r.barrapara)
      a.erro(40, nl);

    // Must happen before blanks are filled in and values scaled below, as tipocircuito judges the
    // raw percent fields.
    if (r.tipo == ' ' || r.tipo == 0) {
      if (a.peco)
        a.tipocircuito(&r);
      else
        r.tipo = 'L';
    }

    if (r.circuito == 0)
      r.circuito = 1;
    if (r.circtb == 0)
      r.circtb = 1;
    // A PECO file gives no usable tap here, so the field is overridden even when it holds a value.
    if (r.tap == 0 || a.peco)
      r.tap = 1.0;
    if (r.unidadespadrao == 0)
      r.unidadespadrao = 1;
    // Falls back on the standard number of units, which for that reason gets its own default
    // first.
    if (r.unidades == 0)
      r.unidades = r.unidadespadrao;
    if (r.conexao1.empty())
      r.conexao1 = "YN";
    if (r.conexao2.empty())
      r.conexao2 = "YN";

    // A circuit at a switched-off bus is switched off as well; the warning appears only if its own
    // card had it in service.
    if ((r.barrade && r.barrade->estado == 'D') || (r.barrapara && r.barrapara->estado == 'D')) {
      if (r.estado != 'D')
        a.aviso("Linha %5u [DCIR]: Circuito em Barra desligada considerado desligado", r.linha);
      r.estado = 'D';
    }

    if (!conexaovalida(r.conexao1))
      a.erro(81, nl);
    if (!conexaovalida(r.conexao2))
      a.erro(82, nl);
    // A type 1 bus is a transformer's fictitious node: the winding facing it must be YN, and a
    // circuit of another type between two buses may not touch it.
    if (r.tipo == 'T') {
      if (r.barrade && r.barrade->tipo == 1 && r.conexao1 != "YN")
        a.erro(83, nl);
      if (r.barrapara && r.barrapara->tipo == 1 && r.conexao2 != "YN")
        a.erro(84, nl);
    } else {
      if (r.barrade && r.barrapara && (r.barrade->tipo == 1 || r.barrapara->tipo == 1))
        a.erro(85, nl);
      if (r.defasagem != 0)
        a.erro(86, nl);
    }

    // A positive length up to 0.1 marks a jumper. Length 0 means the field was blank and leaves
    // the type L. mutua and religa turn a J back into L when a coupling refers to it.
    if (r.tipo == 'L' && r.comprimento > 0 && r.comprimento <= 0.1)
      r.tipo = 'J';
    if (r.tipo == 'S' && r.estado == 'B')
      r.tipo = 'J';

    // A zero impedance means the field was blank, not a short circuit. It becomes large but stays
    // finite: 9999.98 misses the 9999.99 tests below by far more than their tolerance.
    if (r.rpos == 0 && r.xpos == 0) {
      r.rpos = r.xpos = MAXIMA;
      a.aviso("Linha %5u [DCIR]: Circuito com impedancia seq. + nula ou em branco aumentada para "
              "9999.98%%",
              r.linha);
    }
    if (r.rzer == 0 && r.xzer == 0) {
      r.rzer = r.xzer = MAXIMA;
      a.aviso("DCIR Linha %5u: Circuito com impedancia seq. 0 nula ou em branco aumentada para 9999.98%%",
              r.linha);
    }
    // One component at 9999.99 opens the whole impedance: r = 0 with x = 9999.99 gives 1000000 for
    // both.
    if (igual(r.rpos, 9999.99) || igual(r.xpos, 9999.99))
      r.rpos = r.xpos = ABERTO;
    if (igual(r.rzer, 9999.99) || igual(r.xzer, 9999.99))
      r.rzer = r.xzer = ABERTO;
    // Gives tiny impedances a floor so that a later inversion does not divide by almost zero. The
    // sign of the reactance is kept: x = -0.000002 becomes -0.00001.
    if (std::hypot(r.rpos, r.xpos) < 0.00001) {
      r.rpos = 0;
      r.xpos = r.xpos >= 0 ? 0.00001 : -0.00001;
      a.aviso("Linha %5u [DCIR]: Circuito com impedancia seq. + aumentada para 0.00001%%", r.linha);
    }
    if (std::hypot(r.rzer, r.xzer) < 0.00001) {
      r.rzer = 0;
      r.xzer = r.xzer >= 0 ? 0.00001 : -0.00001;
      a.aviso("Linha %5u [DCIR]: Circuito com impedancia seq. 0 aumentada para 0.00001%%", r.linha);
    }
    if (r.tipo == 'S' && r.xpos != r.xzer) {
      r.xzer = r.xpos;
      a.aviso("Linha %5u [DCIR]: Capacitor/Reator serie com X0 diferente de X1: feito X0 igual a X1",
              r.linha);
    }

    // Scaling comes last because the tests above are in percent. With MVAbase 100 and sbase 50 the
    // factor is 0.02, so 5 percent becomes 0.1 per unit. The factor uses the base read so far, so
    // a BASE card affects only the records after it.
    double fz = fatorz();
    // Kept with the circuit so that passotb can rebuild the open-circuit limit on the base in
    // force when this card was read.
    r.escala = MVAbase / a.sbase;
    r.bpos /= MVAbase;
    r.bzer /= MVAbase;
    for (double *z : {&r.rpos, &r.xpos, &r.rzer, &r.xzer, &r.rneutro1, &r.xneutro1, &r.rneutro2, &r.xneutro2})
      *z *= fz;

    // Delete cards get here only after the checks above, so they too need existing buses and valid
    // fields. The search accepts either direction, so a card for 20-10 also removes 10-20.
    Operacao op = operacao(r.operacao);
    if (op == EXCLUI || op == ALTERA) {
      int inv = 0;
      bool cortou = false;
      if (DCIR *velho = a.buscacircuito(r.de, r.para, r.circuito, inv))
        cortou = a.tiracircuito(velho);
      if (op == ALTERA)
        a.anexacircuito(c.release());
      if (cortou)
        a.religa();
    } else if (op == INCLUI)
      a.anexacircuito(c.release());
  }

  void mutua(const std::string &l)
  {
    auto m = std::make_unique<DMUT>();
    DMUT &r = *m;
    r.linha = nlinha;
    r.de1 = lecampoint(l, 1, 5);
    r.operacao = caractere(l, 6, 'A');
    r.estado = caractere(l, 7, 'L');
    r.para1 = lecampoint(l, 8, 5);
    r.circuito1 = lecampoint(l, 13, 4);
    r.de2 = lecampoint(l, 17, 5);
    r.para2 = lecampoint(l, 24, 5);
    r.circuito2 = lecampoint(l, 29, 4);
    r.rmut = lecamporeal(l, 33, 6, 2);
    r.xmut = lecamporeal(l, 39, 6, 2);
    r.inicio1 = lecamporeal(l, 46, 6, 0);
    r.fim1 = lecamporeal(l, 52, 6, 0);
    r.inicio2 = lecamporeal(l, 58, 6, 0);
    r.fim2 = lecamporeal(l, 64, 6, 0);
    r.area = lecampoint(l, 70, 3);
    r.i74 = lecampoint(l, 74, 2);
    if (r.circuito1 == 0)
      r.circuito1 = 1;
    if (r.circuito2 == 0)
      r.circuito2 = 1;

    unsigned nl = (unsigned)nlinha;
    if (r.de1 == 0 || r.de2 == 0)
      a.erro(180, nl);
    if (r.para1 == 0 || r.para2 == 0)
      a.erro(190, nl);

    Operacao op = operacao(r.operacao);
    // The record is dropped here, before the circuits are looked up, since nothing will be stored.
    if (op == NENHUMA)
      return;
    // A delete card needs only its keys: the coupled circuits may already be gone.
    if (op == EXCLUI) {
      if (DMUT *velha = primeiramutua(r))
        a.tiramutua(velha);
      return;
    }

    int inv1 = 0, inv2 = 0;
    r.circ1 = a.buscacircuito(r.de1, r.para1, r.circuito1, inv1);
    r.circ2 = a.buscacircuito(r.de2, r.para2, r.circuito2, inv2);
    if (!r.circ1 || !r.circ2)
      a.erro(191, nl);
    // Two circuits both found reversed keep their relative sense, so only a difference inverts the
    // coupling.
    r.invertida = inv1 != inv2;
    if (r.circ1->tipo == 'J')
      r.circ1->tipo = 'L';
    if (r.circ2->tipo == 'J')
      r.circ2->tipo = 'L';
    if (r.circ1->tipo != 'L' || r.circ2->tipo != 'L')
      a.erro(192, nl);

    // The old coupling goes before the state tests below, so a replace card marked as off removes
    // it and stores nothing.
    if (op == ALTERA)
      if (DMUT *velha = primeiramutua(r))
        a.tiramutua(velha);

    if (r.estado == 'D') {
      a.aviso("Linha %5u [DMUT]: Mutua desligada nao foi importada", r.linha);
      return;
    }
    if (r.circ1->estado == 'D' || r.circ2->estado == 'D') {
      a.aviso("Linha %5u [DMUT]: Mutua para Circuito desligado nao foi importada", r.linha);
      return;
    }

    // A blank end means the far end of the line. With both fields blank the section is 0 to 100
    // percent, stored as 0 to 1.
    if (r.fim1 == 0)
      r.fim1 = 100;
    if (r.fim2 == 0)
      r.fim2 = 100;
    // The start must lie in 0 to below 100, the end above 0 and up to 100, and the section must
    // have some length: 40 to 40 is refused.
    auto trecho = [](double i, double f) { return i >= 0 && i < 100 && f > 0 && f <= 100 && i < f; };
    if (!trecho(r.inicio1, r.fim1) || !trecho(r.inicio2, r.fim2))
      a.erro(195, nl);

    double fz = fatorz();
    r.rmut *= fz;
    r.xmut *= fz;
    r.inicio1 *= 0.01;
    r.fim1 *= 0.01;
    r.inicio2 *= 0.01;
    r.fim2 *= 0.01;

    // Repeated cards with the same six keys are all kept. Each earlier one met raises its
    // ocorrencias and pushes the new one a step up, until an ordem is free. After two earlier
    // cards, the third ends two steps above its starting value.
    while (DMUT *outra = a.buscamutua(r.de1, r.para1, r.circuito1, r.de2, r.para2, r.circuito2, r.ordem)) {
      ++outra->ocorrencias;
      ++r.ordem;
    }
    a.anexamutua(m.release());
  }

  // The first coupling in list order with the card's six keys, whatever its occurrence number.
  DMUT *primeiramutua(const DMUT &r)
  {
    // The index is read directly here rather than through buscamutua, so it must be brought up to
    // date first.
    a.indexamutuas();
    auto it = a.idxmut_.find(Chave6{r.de1, r.para1, r.circuito1, r.de2, r.para2, r.circuito2});
    return (it == a.idxmut_.end() || it->second.empty()) ? nullptr : it->second.front();
  }

  void shuntlinha(const std::string &l)
  {
    auto s = std::make_unique<DSHL>();
    DSHL &r = *s;
    r.linha = nlinha;
    r.de = lecampoint(l, 1, 5);
    r.operacao = caractere(l, 6, 'A');
    r.estado = caractere(l, 7, 'L');
    r.para = lecampoint(l, 8, 5);
    r.circuito = lecampoint(l, 15, 2);
    char lado = coluna(l, 17);
    r.lado = (lado == ' ' || lado == 0) ? 'D' : lado;
    r.i18 = lecampoint(l, 18, 2);
    r.potencia = lecamporeal(l, 21, 6, 0);
    r.conexao = caractere(l, 28, 'Y');
    r.rneutro = lecamporeal(l, 29, 6, 0);
    r.xneutro = lecamporeal(l, 35, 6, 0);
    r.aterramento = caractere(l, 41, 'N');
    r.t42 = texto(l, 42, 6);
    r.i49 = lecampoint(l, 49, 3);
    r.unidades = lecampoint(l, 52, 3);
    r.area = lecampoint(l, 70, 3);
    r.i74 = lecampoint(l, 74, 2);
    r.t110 = texto(l, 110, 2);
    r.t113 = texto(l, 113, 20);
    if (r.circuito == 0)
      r.circuito = 1;
    if (r.i18 == 0)
      r.i18 = 1;
    if (r.i49 == 0)
      r.i49 = 1;
    if (r.unidades == 0)
      r.unidades = 1;

    unsigned nl = (unsigned)nlinha;
    if (r.de == 0)
      a.erro(160, nl);
    if (r.para == 0)
      a.erro(170, nl);
    // Either direction of the line will do, so inv is only there to satisfy the call.
    int inv = 0;
    r.circ = a.buscacircuito(r.de, r.para, r.circuito, inv);
    if (!r.circ)
      a.erro(175, nl);
    // A jumper is accepted and stays J, unlike in a coupling.
    if (r.circ->tipo != 'L' && r.circ->tipo != 'J')
      a.erro(176, nl);
    // The power is divided by the program's base directly, while the neutral impedances are
    // percent on the file's base and need fatorz.
    r.potencia /= MVAbase;
    double fz = fatorz();
    r.rneutro *= fz;
    r.xneutro *= fz;
    if (operacao(r.operacao) == INCLUI)
      a.dshl.add(s.release());
  }

  // Kept without checks and as an add whatever the card says; the block is reported as ignored.
  void mov(const std::string &l)
  {
    auto m = std::make_unique<DMOV>();
    m->linha = nlinha;
    m->numero = lecampoint(l, 1, 5);
    m->operacao = 'A';
    m->c7 = coluna(l, 7);
    a.dmov.add(m.release());
  }

  void eolico(const std::string &l)
  {
    auto e = std::make_unique<DEOL>();
    DEOL &r = *e;
    r.linha = nlinha;
    r.barra = lecampoint(l, 1, 5);
    r.operacao = caractere(l, 6, 'A');
    r.estado = caractere(l, 7, 'L');
    r.i15 = lecampoint(l, 15, 2);
    r.potencia = lecamporeal(l, 18, 6, 0);
    r.imax = lecamporeal(l, 24, 6, 0);
    r.r30 = lecamporeal(l, 30, 6, 0);
    r.r36 = lecamporeal(l, 36, 6, 0);
    r.t42 = texto(l, 42, 6);
    r.i49 = lecampoint(l, 49, 3);
    r.i52 = lecampoint(l, 52, 3);
    r.r56 = lecamporeal(l, 56, 6, 0);
    r.r63 = lecamporeal(l, 63, 6, 0);
    r.area = lecampoint(l, 70, 3);
    r.i74 = lecampoint(l, 74, 2);
    r.r87 = lecamporeal(l, 87, 5, 0);
    r.i93 = lecampoint(l, 93, 8);
    r.i101 = lecampoint(l, 101, 8);
    r.t113 = texto(l, 113, 20);
    // Blank fields take their defaults before the checks. The bus number and maximum current have
    // none: a zero there stops the import.
    if (r.i15 == 0)
      r.i15 = 1;
    if (r.r36 == 0)
      r.r36 = 1.0;
    if (r.i49 == 0)
      r.i49 = 1;
    if (r.i52 == 0)
      r.i52 = 1;
    if (r.r56 == 0)
      r.r56 = 1.0;
    if (r.r63 == 0)
      r.r63 = 9999;
    if (r.barra == 0)
      a.erro(200, (unsigned)nlinha);
    if (r.imax == 0)
      a.erro(210, (unsigned)nlinha);
    // Like the shunt power, this is brought to per unit by the program's base alone.
    r.potencia /= MVAbase;
    if (operacao(r.operacao) == INCLUI)
      a.deol.add(e.release());
  }

  void area(const std::string &l)
  {
    auto d = std::make_unique<DARE>();
    d->linha = nlinha;
    d->numero = lecampoint(l, 1, 3);
    char op = coluna(l, 6);
    // A card that ends before the operation column adds, as a blank one does.
    d->operacao = (op == ' ' || op == 0) ? 'A' : op;
    d->nome = texto(l, 18, 36);
    if (trocacontrole(d->nome) > 0)
      a.aviso("Linha %5u [DARE]: caractere de controle substituido por '_' no nome", nlinha);
    if (d->numero == 0)
      a.erro(150, (unsigned)nlinha);
    // A record that is not added is freed when d goes out of scope, after its number has been
    // checked.
    if (operacao(d->operacao) == INCLUI)
      a.dare.add(d.release());
  }

  // Dispatches each card by its four-letter code or by its older three-digit number, so "DBAR" and
  // "38" open the same block. An unknown code is passed over and the next line is tried as a card.
  void ler()
  {
    bool tipolido = false;
    std::string l;
    for (;;) {
      std::string cod;
      bool lida = le(l);
      if (lida) {
        cod = lecampo(l, 1, 4, 0);
        strupper(cod);
      } else
        cod = "FIM ";
      if (!cod.empty() && cod[0] == '(')
        continue;
      int num = lecampoint(cod, 1, 3);
      bool numerico = codigonumerico(cod);

      if (cod == "TIPO" || (numerico && num == 0)) {
        if (!tipolido)
          tipo(tipolido);
      } else if (cod == "TITU" || num == 1) {
        seguinte();
        a.registra(0, "TITU: Titulo do Caso", "PROCESSADO");
      } else if (cod == "CMNT" || num == 2) {
        seguinte();
        a.registra(0, "CMNT: Comentario do Caso", "PROCESSADO");
      } else if (cod == "BASE" || num == 100) {
        base();
      } else if (cod == "DBAR" || num == 38) {
        bloco(false, [this](const std::string &r) { barra(r); });
        conta(a.dbar, "DBAR: Dados de Barra", "PROCESSADO");
      } else if (cod == "DCIR" || num == 37) {
        bloco(false, [this](const std::string &r) { circuito(r); });
        conta(a.dcir, "DCIR: Dados de Circuito", "PROCESSADO");
        // Runs after the whole block because a shunt branch may come before the transformer it
        // belongs to. The count logged above still includes those branches.
        a.passotb();
      } else if (cod == "DMUT" || num == 39) {
        bloco(false, [this](const std::string &r) { mutua(r); });
        conta(a.dmut, "DMUT: Dados de Mutuas de Linhas", "PROCESSADO");
      } else if (cod == "DSHL" || num == 35) {
        bloco(false, [this](const std::string &r) { shuntlinha(r); });
        conta(a.dshl, "DSHL: Dados de Shunt de Linha", "PROCESSADO");
      } else if (cod == "DMOV" || num == 36) {
        bloco(false, [this](const std::string &r) { mov(r); });
        conta(a.dmov, "DMOV: Dados de Protecoes MOV", "IGNORADO");
      } else if (cod == "DEOL") {
        bloco(false, [this](const std::string &r) { eolico(r); });
        conta(a.deol, "DEOL: Dados de Eolicos", "IGNORADO");
      } else if (cod == "DARE") {
        bloco(true, [this](const std::string &r) { area(r); });
        conta(a.dare, "DARE: Dados de Area", "PROCESSADO");
      } else if (const Ignorado *ig = ignorado(cod)) {
        a.registra(0, ig->texto, "IGNORADO");
        // The data lines have to be consumed here, or one starting with " 38" would be taken for a
        // DBAR card.
        if (ig->bloco)
          bloco(false, [](const std::string &) {});
      } else if (!lida || cod == "FIM " || fim(l))
        break;
    }
  }

  static const Ignorado *ignorado(const std::string &cod)
  {
    for (const Ignorado &ig : IGNORADOS)
      if (cod == ig.codigo)
        return &ig;
    return nullptr;
  }

  static bool fim(const std::string &l)
  {
    // Accepts the word in any case and with blanks around it, where the four-column test needs it
    // in column 1 followed by a space. The whole line must match, so a longer word does not end
    // the file.
    std::string t = trimcopia(l);
    return strupper(t) == "FIM";
  }
};

// Folds every transformer shunt branch (a circuit to ground with a TB bus) into its transformer,
// compacting the list in one pass; on an error the list is compacted up to there and keeps the
// records not yet examined.
void ANAFAS::passotb()
{
  // The searches below read the index directly, so it is made current once. It must not be
  // refreshed during the pass: the count changes only in fecha, and the list is half moved until
  // then.
  indexacircuitos();
  int escrito = 0, lido = 0;
  // Moves the records not yet examined down, nulls the freed slots and sets the new count, also
  // for the index so that it is not rebuilt. With five circuits and the third folded, slots 1 to 4
  // are kept and slot 5 becomes null.
  auto fecha = [&]() {
    while (lido < dcir.n)
      dcir[++escrito] = dcir[++lido];
    for (int k = escrito + 1; k <= dcir.n; ++k)
      dcir[k] = nullptr;
    dcir.n = escrito;
    nidxcirc_ = dcir.n;
  };
  try {
    while (lido < dcir.n) {
      DCIR *r = dcir[lido + 1];
      // An ordinary circuit moves down to the write position, which never passes the read
      // position, so nothing unread is overwritten.
      if (r->barratb == 0) {
        dcir[++escrito] = dcir[++lido];
        continue;
      }
      if (r->de != 0 && r->para != 0)
        erro(50, (unsigned)r->linha);
      if (r->barratb == r->de || r->barratb == r->para)
        erro(60, (unsigned)r->linha);

      DCIR *c = nullptr;
      // Considers the first circuit under one key and keeps the lowest insertion number over the
      // four calls. For a branch from 10 to ground with TB 20 the keys are 20-10, 20-0, 10-20 and
      // 0-20, so the result is what a search through the list would meet first.
      auto tenta = [&](int de, int para) {
        auto it = idxcirc_.find(Chave3{de, para, r->circtb});
        if (it == idxcirc_.end())
          return;
        for (DCIR *x : it->second)
          if (x != r) {
            if (!c || x->seq < c->seq)
              c = x;
            break;
          }
      };
      tenta(r->barratb, r->de);
      tenta(r->barratb, r->para);
      tenta(r->de, r->barratb);
      tenta(r->para, r->barratb);
      if (!c)
        erro(90, (unsigned)r->linha);
      if (c->tipo != 'T')
        erro(70, (unsigned)c->linha);
      // Accepts only a transformer whose zero sequence is open. An open circuit is 1000000
      // percent, stored as 10000 times escala, and passes the limit of 9999 times escala. A blank
      // one, 9999.98 percent, is about 100 times escala and gives error 80. A second branch for
      // the same transformer also stops here, unless the first was itself open.
      double limite = 9999 * c->escala;
      if (std::fabs(c->rzer) < limite || std::fabs(c->xzer) < limite)
        erro(80, (unsigned)c->linha);

      c->rzer = r->rzer;
      c->xzer = r->xzer;
      // The side at the TB bus becomes the delta and the other side the grounded star. The neutral
      // impedance follows from zero sequence = positive sequence + 3 times neutral: with xpos 0.10
      // and xzer 0.16 it is 0.02.
      if (c->de == r->barratb) {
        c->conexao1 = "D";
        c->conexao2 = "YN";
        c->rneutro2 = (c->rzer - c->rpos) / 3;
        c->xneutro2 = (c->xzer - c->xpos) / 3;
      } else {
        c->conexao1 = "YN";
        c->conexao2 = "D";
        c->rneutro1 = (c->rzer - c->rpos) / 3;
        c->xneutro1 = (c->xzer - c->xpos) / 3;
      }
      registra(-1, "DCIR: Ramo shunt com campo TB preenchido, trafo convertido", "CONVERTIDO");
      // Advancing only the read position drops r from the list. Its index entry goes first, as the
      // key is read from the record. Couplings and line shunts refer only to circuits between two
      // buses, so none points at r.
      desindexacircuito(r);
      ++lido;
      delete r;
    }
  } catch (...) {
    // On an error the branch being examined has not been passed yet, so fecha keeps it and the
    // list still owns every record.
    fecha();
    throw;
  }
  fecha();
}

void ANAFAS::importa(const std::string &arquivo)
{
  // Lets one object import several files. If an import throws, the records read so far stay in the
  // lists until the next call or the destructor frees them.
  limpa();
  sbase = 100.0;
  peco = false;
  prefalta = false;
  seqcirc_ = 0;
  std::error_code ec;
  Leitor leitor(*this, arquivo);
  // Some platforms open a directory as a stream without complaint, so it is refused explicitly.
  // The error code keeps the query itself from throwing.
  if (!leitor.arq.is_open() || std::filesystem::is_directory(arquivo, ec))
    erro(1, 0);
  registra(-1, "=== Importacao ANAFAS ===", "");
  leitor.ler();
  // Without cut references this pass is not needed, since each card checked its own targets when
  // it was read.
  if (orfaos_)
    verificareferencias();
}
