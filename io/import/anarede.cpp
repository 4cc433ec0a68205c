/*
 * Holds the record store of the importer: deletion, keyed lookup, removal, error messages and the
 * choice between the two card formats. Bus and circuit lookups go through a hash index that
 * catches up with its list on use, so records can be appended without touching the index. Removal
 * empties a slot and keeps the other positions valid; compaction later closes the gaps and drops
 * the index. Errors raised here end in an exception, after a log entry when a callback is set.
 */
#include "io/import/anarede.h"

#include "io/import/anaredeleitor.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

ANAREDE::~ANAREDE() { limpa(); }

template <class R>
static void apaga(List<R *> &lista)
{
  for (R *r : lista)
    delete r;
  lista.clear();
}

void ANAREDE::limpa()
{
  apaga(dbar);
  apaga(dlin);
  apaga(dare);
  apaga(dshl);
  apaga(dbsh);
  apaga(dinj);
  apaga(dger);
  apaga(dmot);
  apaga(dcsc);
  apaga(dcer);
  apaga(dcar);
  apaga(dgbt);
  apaga(delo);
  apaga(dcba);
  apaga(dcli);
  apaga(dcnv);
  apaga(dccv);
  apaga(dcai);
  apaga(dmed);
  // The indexes must go with the records: a new record allocated at an old address could otherwise
  // pass the `ultimo` test and keep stale positions alive.
  idxbar_.zera();
  idxlin_.zera();
  vaziosbar_ = vazioslin_ = 0;
}

ANAREDE::CHAVE ANAREDE::chave(const DLIN &r)
{
  // Ordering the ends makes direction irrelevant: circuit 1 from 20 to 10 and circuit 1 from 10 to
  // 20 both give {10, 20, 1}.
  return {std::min(r.de, r.para), std::max(r.de, r.para), r.circuito};
}

template <class R>
void ANAREDE::sincroniza(List<R *> &lista, INDICE &idx)
{
  // A shorter list or a different pointer in the last covered slot forces a full rebuild.
  // Otherwise only the tail is indexed: with 100 slots covered and 103 in the list, the loop
  // visits 101 to 103.
  if (idx.nindexado > lista.n || (idx.nindexado > 0 && lista[idx.nindexado] != idx.ultimo))
    idx.zera();
  for (int p = idx.nindexado + 1; p <= lista.n; ++p)
    if (lista[p])
      idx.pos[chave(*lista[p])].push_back(p);
  idx.nindexado = lista.n;
  idx.ultimo = lista.n ? lista[lista.n] : nullptr;
}

template <class R>
R *ANAREDE::primeiro(List<R *> &lista, INDICE &idx, const CHAVE &k)
{
  sincroniza(lista, idx);
  auto it = idx.pos.find(k);
  if (it == idx.pos.end())
    return nullptr;
  for (int p : it->second) {
    R *r = lista[p];
    // The key is compared again because a record's fields may have changed since it was indexed.
    if (r && chave(*r) == k)
      return r;
  }
  return nullptr;
}

// `r` must be in the list and still carry the key it was indexed under, or a VERIFICA fails.
// Records sharing the key are told apart by pointer.
template <class R>
void ANAREDE::retira(List<R *> &lista, INDICE &idx, int &nvazios, R *r)
{
  sincroniza(lista, idx);
  auto it = idx.pos.find(chave(*r));
  VERIFICA(it != idx.pos.end());
  std::vector<int> &v = it->second;
  for (size_t i = 0; i < v.size(); ++i) {
    int p = v[i];
    if (lista[p] != r)
      continue;
    v.erase(v.begin() + (long)i);
    lista[p] = nullptr;
    // The emptied slot is the one `sincroniza` compares, so `ultimo` must become null too;
    // otherwise the next lookup would rebuild the whole index.
    if (p == idx.nindexado)
      idx.ultimo = nullptr;
    ++nvazios;
    delete r;
    return;
  }
  // The negated literal is false, so reaching this point fails the check.
  VERIFICA(!"registro fora da lista");
}

template <class R>
void ANAREDE::compacta(List<R *> &lista, INDICE &idx, int &nvazios)
{
  if (nvazios == 0)
    return;
  // `w` never passes `i`, so records shift down in order: A, null, B, null becomes A, B with `n` =
  // 2.
  int w = 0;
  for (int i = 1; i <= lista.n; ++i)
    if (lista[i])
      lista[++w] = lista[i];
  // Clears the leftover copies of moved pointers before the list shrinks.
  for (int i = w + 1; i <= lista.n; ++i)
    lista[i] = nullptr;
  lista.n = w;
  nvazios = 0;
  // Records have moved, so the stored positions are void; the next lookup indexes again.
  idx.zera();
}

ANAREDE::DBAR *ANAREDE::buscabarra(int numero) { return primeiro(dbar, idxbar_, {numero, 0, 0}); }

ANAREDE::DLIN *ANAREDE::buscalinha(int de, int para, int circuito)
{
  return primeiro(dlin, idxlin_, {std::min(de, para), std::max(de, para), circuito});
}

void ANAREDE::removebarra(DBAR *r) { retira(dbar, idxbar_, vaziosbar_, r); }
void ANAREDE::removelinha(DLIN *r) { retira(dlin, idxlin_, vazioslin_, r); }

void ANAREDE::compactalistas()
{
  compacta(dbar, idxbar_, vaziosbar_);
  compacta(dlin, idxlin_, vazioslin_);
}

std::string ANAREDE::mensagem(int codigo, unsigned linha)
{
  static const struct {
    int codigo;
    const char *texto;
  } tabela[] = {
      {0, "Erro nao Registrado [IO anarede]"},
      {2, "Arquivo para Importacao de Dados nao pode ser aberto"},
      {20, "Linha %u: Barra De ou Para de Circuito nao existe"},
      {100, "Linha %u: No. da Barra Nulo nos Dados de Barra"},
      {110, "Linha %u: No. da Barra DE Nulo nos Dados de Circuito"},
      {120, "Linha %u: No. da Barra PARA Nulo nos Dados de Circuito"},
      {130, "Linha %u: Resistencia e Reatancia Nulas nos Dados de Circuito"},
      {140, "Linha %u: Tap minimo MAIOR que tap maximo nos Dados de Circuito"},
      {150, "Linha %u: No. da Area Nulo nos Dados de Area"},
      {160, "Linha %u: No. da Barra DE Nulo nos Dados de Shunt de Linha"},
      {170, "Linha %u: No. da Barra PARA Nulo nos Dados de Shunt de Linha"},
      {180, "Linha %u: No. da Barra Nulo nos Dados de Injecao"},
      {190, "Linha %u: No. da Barra Nulo nos Dados de Geracao"},
      {200, "Linha %u: No. da Barra Nulo nos Dados de Motor de Inducao"},
      {210, "Linha %u: No. da Barra DE Nulo nos Dados de TCSC"},
      {220, "Linha %u: No. da Barra PARA Nulo nos Dados de TCSC"},
      {230, "Linha %u: No. da Barra Nulo nos Dados de SVC"},
      {240, "Linha %u: No. da Barra DE Nulo nos Dados de Shunt Individualizados"},
      {250, "Linha %u: Extremidade nao corresponde ao No. da Barra DE ou PARA nos Dados de Shunt "
            "Individualizados"},
  };
  for (const auto &e : tabela) {
    if (e.codigo != codigo)
      continue;
    char buf[128];
    // Texts without "%u" ignore the extra argument.
    std::snprintf(buf, sizeof buf, e.texto, linha);
    return buf;
  }
  return std::string();
}

void ANAREDE::erro(int codigo, unsigned linha)
{
  std::string msg = mensagem(codigo, linha);
  if (log)
    log(-1, "*** Importacao ANAREDE interrompida por condicao de erro ***", "");
  throw EXCEPTION(msg);
}

int ANAREDE::digitos(const std::string &arquivo)
{
  std::ifstream f(arquivo, std::ios::binary);
  if (!f)
    erro(2, 0);
  std::string linha;
  while (std::getline(f, linha)) {
    // Below, the `min` keeps `substr` from throwing on lines shorter than five characters.
    std::string codigo = lecampo(linha, 1, 5, 2);
    // An end marker stands alone: a record of bus 9999 ahead of the first marker of a five-digit
    // file must not read as the four-digit marker.
    if (codigo != "FIM" && !trimcopia(std::string_view(linha).substr(std::min<size_t>(5, linha.size()))).empty())
      continue;
    if (codigo == "FIM")
      return 0;
    if (codigo == "9999") {
      if (log)
        log(-1, "=== Importacao ANAREDE: QUATRO DIGITOS ===", "");
      return 4;
    }
    if (codigo == "99999") {
      if (log)
        log(-1, "=== Importacao ANAREDE: CINCO DIGITOS ===", "");
      return 5;
    }
  }
  return 0;
}

void ANAREDE::importa4(const std::string &arquivo) { LEITORANAREDE(*this, false).le(arquivo); }
void ANAREDE::importa5(const std::string &arquivo) { LEITORANAREDE(*this, true).le(arquivo); }
