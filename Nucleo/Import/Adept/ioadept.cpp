/*
 * Turns the text of an ADEPT feeder file into records linked by pointers. LerArquivoAdept opens
 * the file and gives it to a LEITOR, which takes the sections in their fixed order; LINHA splits
 * the current line into numbered fields, and a record method stores them in the lists of the ADEPT
 * object. Nodes have to be read before the later sections, because buscano ties those records to
 * their node while they are read. The name indexes behind buscano and buscaregulador catch up with
 * the lists at the moment of a lookup, and limpa has to empty both together.
 */
#include "Nucleo/Import/Adept/ioadept.h"

#include "Nucleo/Globais.h"
#include "see/nvsee.h"
#include "utils/numeric/texto.h"

#include <cmath>
#include <fstream>
#include <string_view>
#include <vector>

ADEPT DadosAdept;

namespace
{

// Goes from the last entry (lists are 1-based) and takes the pointer out before deleting the
// record, so the list holds no dangling pointer at any step.
template <class T> void apaga(List<T *> &lista)
{
  for (int i = lista.n; i >= 1; --i) {
    T *r = lista[i];
    lista.removepos(i);
    delete r;
  }
  lista.clear();
}

// A field of a line: its columns [ini, fim), 0-based, without the dropped trailing comma.
struct CAMPO {
  size_t ini = 0, fim = 0;
};

// The fields of a line from a 0-based position: runs of characters between spaces.
std::vector<CAMPO> separa(std::string_view linha, size_t de = 0)
{
  std::vector<CAMPO> r;
  size_t i = de;
  while (i < linha.size()) {
    while (i < linha.size() && linha[i] == ' ')
      ++i;
    if (i >= linha.size())
      break;
    size_t f = i;
    while (f < linha.size() && linha[f] != ' ')
      ++f;
    CAMPO c{i, f};
    // "N1, 13.8, 5" gives [0,2), [4,8) and [10,11). A lone comma becomes an empty field that still
    // counts, so the numbers of the fields after it hold.
    if (linha[f - 1] == ',')
      c.fim = f - 1;
    r.push_back(c);
    i = f + 1;
  }
  return r;
}

// UTF-8 text of at most `larg` characters.
std::string texto(std::string_view bruto, size_t larg)
{
  std::string s = paraUtf8(bruto);
  size_t chars = 0, i = 0;
  while (i < s.size()) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so just the lead bytes count and the
    // cut falls before one. With larg 3, "AÇÃO" stops at byte 5 and keeps "AÇÃ" whole.
    if (((unsigned char)s[i] & 0xC0) != 0x80) {
      if (chars == larg)
        break;
      ++chars;
    }
    ++i;
  }
  s.resize(i);
  return s;
}

// Reads fields of one line by 1-based number; a field past the line's end is empty.
class LINHA
{
public:
  // Keeps a view, not a copy: the string behind l must stay unchanged while the object is in use.
  LINHA(std::string_view l, size_t de = 0) : l_(l), c_(separa(l, de)) {}
  std::string_view campo(int k) const
  {
    if (k < 1 || k > (int)c_.size())
      return {};
    return l_.substr(c_[k - 1].ini, c_[k - 1].fim - c_[k - 1].ini);
  }
  double real(int k) const
  {
    // An infinity or NaN would spread through the later per-unit arithmetic, so it is stored as 0.
    const double v = lereal(campo(k));
    return std::isfinite(v) ? v : 0.0;
  }
  int inteiro(int k) const
  {
    // Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    const long long v = lenumero(campo(k));
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v;
  }
  std::string txt(int k, size_t larg) const { return texto(campo(k), larg); }
  std::string nome(int k, size_t larg) const
  {
    std::string s = txt(k, larg);
    return strtrim(s);
  }
  char car(int k) const
  {
    std::string_view c = campo(k);
    return c.empty() ? '\0' : c[0];
  }
  // 0-based column just past the blank that ends field k (the line's end when none follows).
  size_t depois(int k) const
  {
    if (k < 1 || k > (int)c_.size())
      return l_.size();
    // Scans again from the start of the field, since fim may leave out a comma. In "1 2 3 4 Texto
    // livre" field 4 is at column 6, its blank at 7, and the result is 8.
    size_t f = c_[k - 1].ini;
    while (f < l_.size() && l_[f] != ' ')
      ++f;
    return f < l_.size() ? f + 1 : l_.size();
  }

private:
  std::string_view l_;
  std::vector<CAMPO> c_;
};

// Brings a name index up to the list: the records appended since the last look are added, the
// first of each key kept.
template <class T, class F>
void indexa(const List<T *> &lista, std::unordered_map<std::string, T *> &indice, int &feitos, F chave)
{
  if (feitos > lista.n) { // the list was emptied behind the index
    indice.clear();
    feitos = 0;
  }
  // feitos counts the records already looked at, so feitos + 1 is the next 1-based position.
  // emplace leaves an existing key alone, which keeps the first record of a name.
  for (; feitos < lista.n; ++feitos)
    indice.emplace(chave(lista[feitos + 1]), lista[feitos + 1]);
}

// Anchored at column 0 and case-sensitive; a line shorter than three characters does not match.
bool fim(const std::string &l) { return l.compare(0, 3, "END") == 0; }

// Works on one current line, l_: linha() replaces it and the record methods read from it.
class LEITOR
{
public:
  LEITOR(ADEPT &d, std::ifstream &f) : d_(d), f_(f) {}

  void le()
  {
    // Takes seven title lines without looking for END, so the line after them has to be the
    // closing one. When the file ends early, each later section meets the end at once and logs its
    // own line.
    for (int i = 0; i < 7 && linha(); ++i)
      d_.titulos.add(new TITLE{texto(l_, 60)});
    fecha(" - Código de Execução END/ TITLE");
    parametros();
    secao(" - Código de Execução END/ NODES", [&] { no(); });
    secao(" - Código de Execução END/ SOURCE", [&] { fonte(); });
    secao(" - Código de Execução END/ BRANCH", [&] { ramo(); });
    secao(" - Código de Execução END/ TRANSF", [&] { regulador(); });
    secao(" - Código de Execução END/ LOADS", [&] { carga(); });
    secao(" - Código de Execução END/ CONSUM", [&] { consumidor(); });
    secao(" - Código de Execução END/ CAPS", [&] { capacitor(); });
  }

private:
  // The next line, whole, without its line end; false at the end of the file.
  bool linha()
  {
    if (!std::getline(f_, l_))
      return false;
    semfimlinha(l_);
    return true;
  }

  // Reads the closing line of a section; reports it when it is not an END line.
  void fecha(const char *falta)
  {
    // The line is consumed even when it is not an END line; the next section starts after it.
    if (!linha() || !fim(l_))
      d_.log(0, falta, "NÃO PROCESSADO");
  }

  // Calls registro once for each line up to the END, with that line in l_. An empty line also
  // makes a record.
  template <class F> void secao(const char *falta, F registro)
  {
    for (;;) {
      if (!linha()) {
        d_.log(0, falta, "NÃO PROCESSADO");
        return;
      }
      if (fim(l_))
        return;
      registro();
    }
  }

  void parametros()
  {
    // Added before its lines are read, so parametros[1] exists after any read; whatever the file
    // leaves out keeps the default values of PARMS.
    auto *p = new PARMS;
    d_.parametros.add(p);
    int k = 0;
    bool fechado = false, acabou = false;
    while (k < 3) {
      if (!linha()) {
        acabou = true;
        break;
      }
      if (fim(l_)) {
        fechado = true;
        break;
      }
      ++k;
      if (k == 1) {
        // The name sits in the first 8 columns and may hold blanks, so it is cut by column; the
        // numbered fields start after the first comma.
        std::string nome = texto(std::string_view(l_).substr(0, 8), 8);
        p->nome = strtrim(nome);
        const size_t virgula = l_.find(',');
        LINHA c(l_, virgula == std::string::npos ? 0 : virgula + 1);
        p->r1 = c.real(1);
        p->basetensao = c.txt(2, 7);
        p->r2 = c.real(3);
        p->i1 = c.inteiro(4);
      } else if (k == 2) {
        LINHA c(l_);
        p->r3 = c.real(1);
        p->r4 = c.real(2);
        // Factors come in pairs: the first class reads fields 3 and 4, the fourth reads 9 and 10.
        for (int j = 0; j < 4; ++j) {
          p->fpclasse[j] = c.real(3 + 2 * j);
          p->fatorclasse[j] = c.real(4 + 2 * j);
        }
      } else {
        LINHA c(l_);
        for (int j = 0; j < 4; ++j)
          p->r5[j] = c.real(1 + j);
        // The description may hold blanks, so it is taken by column and not as a field. depois
        // returns at most the line's length, which keeps substr within range.
        const size_t de = c.depois(4);
        std::string d = texto(std::string_view(l_).substr(de, 20), 20);
        p->descricao = strtrim(d);
      }
    }
    if (acabou)
      d_.log(0, " - Código de Execução END/ PARAMS", "NÃO PROCESSADO");
    else if (!fechado)
      fecha(" - Código de Execução END/ PARAMS");
  }

  void no()
  {
    LINHA c(l_);
    auto *n = new NODES;
    n->nome = c.nome(1, 12);
    n->vnom = c.real(2);
    n->x = c.real(3);
    n->y = c.real(4);
    n->r1 = c.real(5);
    n->c1 = c.car(6);
    n->i1 = c.inteiro(7);
    n->i2 = c.inteiro(8);
    n->descricao = c.txt(9, 40);
    // Taken before the add, so the first node is number 1.
    n->numero = d_.nos.n + 1;
    d_.nos.add(n);
  }

  void fonte()
  {
    LINHA c(l_);
    auto *s = new SOURCE;
    s->nome = c.nome(1, 12);
    s->estado = c.inteiro(2);
    for (int j = 0; j < 4; ++j)
      s->r[j] = c.real(3 + j);
    s->vnom = c.real(7);
    s->no = d_.buscano(s->nome);
    // When two sources name the same node, the later one holds the back link.
    if (s->no)
      s->no->fonte = s;
    d_.fontes.add(s);
  }

  void ramo()
  {
    LINHA c(l_);
    auto *b = new BRANCH;
    b->no1 = c.txt(1, 12);
    b->no2 = c.txt(2, 12);
    b->tipo = std::string(c.campo(3).substr(0, 2));
    const std::string &t = b->tipo;
    auto tem = [&](char x) { return t.find(x) != std::string::npos; };
    auto comum = [&] {
      b->i1 = c.inteiro(4);
      b->c1 = c.txt(5, 3);
      b->c2 = c.txt(6, 10);
    };
    auto trafo = [&] {
      comum();
      b->snom = c.real(7);
      b->r = c.real(8);
      b->x = c.real(9);
      b->r1 = c.real(10);
      b->r2 = c.real(11);
    };
    // The order of these tests matters: "TS" contains both S and T, and "SX" contains S, so the
    // exact types come before the single letters. A type that matches nothing keeps just its names
    // and type.
    if (tem('L')) {
      comum();
      b->comprimento = c.real(7);
      b->r = c.real(8);
      b->x = c.real(9);
      b->r1 = c.real(10);
      b->r2 = c.real(11);
      b->b = c.real(12);
      b->r3 = c.real(13);
    } else if (t == "TS") {
      comum();
      b->c3 = c.txt(7, 3);
      b->c5 = c.txt(8, 8);
      b->i2 = c.inteiro(9);
    } else if (t == "SX") {
      trafo();
    } else if (tem('S')) {
      comum();
      b->c3 = c.txt(7, 3);
      b->c4 = c.txt(8, 4);
      b->i2 = c.inteiro(9);
    } else if (tem('T')) {
      trafo();
    }
    // Also trims the names held in the record. An unknown name leaves a null link, and the branch
    // still enters the list.
    b->pno1 = d_.buscano(b->no1);
    b->pno2 = d_.buscano(b->no2);
    if (b->pno1)
      b->pno1->ramosno.add(b);
    if (b->pno2)
      b->pno2->ramosno.add(b);
    d_.ramos.add(b);
  }

  // No link is made here; buscaregulador pairs a regulator with its branch by the two node names
  // when asked.
  void regulador()
  {
    LINHA c(l_);
    auto *r = new TRANSFO;
    r->no1 = c.txt(1, 12);
    r->no2 = c.txt(2, 12);
    r->i1 = c.inteiro(3);
    r->tap = c.real(4);
    r->tapmx = c.real(5);
    r->tapmn = c.real(6);
    for (int j = 0; j < 5; ++j)
      r->r[j] = c.real(7 + j);
    r->nocontrolado = c.txt(12, 12);
    d_.reguladores.add(r);
  }

  void carga()
  {
    LINHA c(l_);
    auto *g = new LOADS;
    g->nome = c.txt(1, 12);
    g->classe = c.inteiro(2);
    g->tipo = c.inteiro(3);
    const int t = g->tipo;
    // The range counts again 100 higher: 160 passes entre(51, 90) just as 60 does.
    auto entre = [&](int a, int b) { return (t >= a && t <= b) || (t >= a + 100 && t <= b + 100); };
    if (t == 1 || t == 2 || t == 3 || t == 11 || t == 12 || t == 13) {
      g->pa = c.real(4);
      g->qa = c.real(5);
      g->pb = c.real(6);
      g->qb = c.real(7);
      g->pc = c.real(8);
      g->qc = c.real(9);
    } else if (t == 21 || t == 22 || t == 23 || t == 31 || t == 32 || t == 33) {
      g->pa = c.real(4);
      g->qa = c.real(5);
    } else if (entre(51, 90) || entre(91, 99)) {
      g->p = c.real(4);
      g->snom = c.real(5);
      g->vnom = c.real(6);
      if (entre(91, 99)) {
        g->vref = c.real(7);
        g->qmax = c.real(8);
        g->qmin = c.real(9);
      }
    }
    g->no = d_.buscano(g->nome);
    d_.cargas.add(g);
  }

  void consumidor()
  {
    LINHA c(l_);
    auto *k = new CONSUMER;
    k->nome = c.txt(1, 12);
    k->tipo = c.inteiro(2);
    const int t = k->tipo;
    // The type sets how many values follow: 5 reads 14, 25 reads 6, and other types read none and
    // keep the defaults.
    const int n = (t == 5 || t == 6 || t == 15 || t == 16) ? 14 : (t == 25 || t == 26 || t == 35 || t == 36) ? 6 : 0;
    for (int j = 0; j < n; ++j) {
      // These indexes are fields 4, 6, 10 and 14 of the line.
      const bool inteiro = j == 1 || j == 3 || j == 7 || j == 11;
      k->v[j] = inteiro ? c.inteiro(3 + j) : c.real(3 + j);
    }
    k->no = d_.buscano(k->nome);
    d_.consumidores.add(k);
  }

  void capacitor()
  {
    LINHA c(l_);
    auto *k = new CAPCS;
    k->nome = c.txt(1, 12);
    k->tipo = c.car(2);
    k->qnom = c.real(3);
    k->estado = c.real(4);
    k->vnom = c.real(5);
    // The control fields exist for a switched bank; other types keep the defaults of CAPCS.
    if (k->tipo == 'S') {
      k->r1 = c.real(6);
      k->r2 = c.real(7);
      k->i1 = c.inteiro(8);
      k->r3 = c.real(9);
      k->i2 = c.inteiro(10);
    }
    k->no = d_.buscano(k->nome);
    d_.capacitores.add(k);
  }

  ADEPT &d_;
  std::ifstream &f_;
  std::string l_;
};

} // namespace

ADEPT::~ADEPT() { limpa(); }

void ADEPT::limpa()
{
  apaga(titulos);
  apaga(parametros);
  apaga(nos);
  apaga(fontes);
  apaga(ramos);
  apaga(reguladores);
  apaga(cargas);
  apaga(consumidores);
  apaga(capacitores);
  // The indexes point at the records just deleted, and with the counters back at 0 the next lookup
  // indexes from the first record.
  indicenos_.clear();
  indicereguladores_.clear();
  nosindexados_ = reguladoresindexados_ = 0;
  ajustadesenho = 0;
  deslocx = deslocy = 0.0;
}

NODES *ADEPT::buscano(std::string &nome)
{
  strtrim(nome);
  // Indexes the nodes added since the last lookup, so it can be called while the file is still
  // being read.
  indexa(nos, indicenos_, nosindexados_, [](const NODES *n) { return n->nome; });
  auto it = indicenos_.find(nome);
  return it == indicenos_.end() ? nullptr : it->second;
}

TRANSFO *ADEPT::buscaregulador(BRANCH *ramo)
{
  if (!ramo)
    return nullptr;
  strtrim(ramo->no1);
  strtrim(ramo->no2);
  // The zero byte keeps the pairs apart: without it "A1" with "2" and "A" with "12" would share
  // the key "A12".
  indexa(reguladores, indicereguladores_, reguladoresindexados_, [](const TRANSFO *r) { return r->no1 + '\0' + r->no2; });
  auto it = indicereguladores_.find(ramo->no1 + '\0' + ramo->no2);
  return it == indicereguladores_.end() ? nullptr : it->second;
}

int LerArquivoAdept(ADEPT &dados, const std::string &arquivo, SEE *sistema)
{
  std::ifstream f(arquivo, std::ios::binary);
  if (!f)
    return ADEPT_SEMARQUIVO;
  if (sistema)
    sistema->montatopologia(1);
  // Sections without END are logged and do not change the result: a file that opens gives
  // ADEPT_OK.
  LEITOR(dados, f).le();
  f.close();
  if (!dados.notifica)
    return ADEPT_OK;
  dados.log(0, "LENDO DADOS DE ARQUIVO ADEPT ...", "PROCESSADO");
  // Counts whole lists, so records left from an earlier read are included; empty lists get no
  // line.
  auto conta = [&](int n, const char *t) {
    if (n > 0)
      dados.log(n, t, "PROCESSADO");
  };
  conta(dados.titulos.n, " . Código de Execução END/ TITLE  ");
  conta(dados.parametros.n, " . Código de Execução END/ PARAMS  ");
  conta(dados.nos.n, " . Código de Execução END/ NODES   ");
  conta(dados.fontes.n, " . Código de Execução END/ SOURCE  ");
  conta(dados.ramos.n, " . Código de Execução END/ BRANCH  ");
  conta(dados.reguladores.n, " . Código de Execução END/ TRANSF  ");
  conta(dados.cargas.n, " . Código de Execução END/ LOADS   ");
  conta(dados.consumidores.n, " . Código de Execução END/ CONSUMER");
  conta(dados.capacitores.n, " . Código de Execução END/ CAPS    ");
  return ADEPT_OK;
}

int LerArquivoAdept(const std::string &arquivo) { return LerArquivoAdept(DadosAdept, arquivo, SistemaAtual); }

// ADEPT_SEMARQUIVO has its own text; other codes, ADEPT_OK included, get the second one, so test
// the code first.
const char *textoerroadept(int codigo)
{
  return codigo == ADEPT_SEMARQUIVO ? "Arquivo para Importacao de Dados nao pode ser aberto"
                                    : "Erro nao Registrado [IO ADEPT]";
}
