/*
 * Reads an ANAREDE card file into the record lists of an ANAREDE object. The method le takes the
 * first four characters of a line as a card code, finds it in a table and calls the card's method,
 * which hands bloco a lambda that turns one data line into one record. They share linha_, nlinha_
 * and codigo_: proxima replaces the current line, the readers ci, cr, cc, ct and cbruto cut fields
 * out of it, and bloco leaves the last key in codigo_. The flag d5_ selects the four-digit or
 * five-digit column layout throughout.
 */
#include "io/import/anaredeleitor.h"

#include "utils/global.h"
#include "utils/numeric/texto.h"

#include <cstdio>
#include <memory>

namespace {

// Pi / 180. Bus angles and phase shifts come in degrees and are stored in radians, so 30 in the
// file becomes about 0.5236.
const double GRAUPARARAD = 0.017453292519943295;

// The operation column: blank adds; an empty column (line too short) stays empty and drops the
// card in the cards that test the operation.
char operacao(char c) { return c == ' ' ? 'A' : c; }
// The three tests accept a letter or its digit: A or 0 adds, E or 1 removes, M or 2 replaces. They
// are case-sensitive, and a character outside these six fails all three, in which case dbar and
// dlin free the new record and leave their lists as they were.
bool adiciona(char op) { return op == 'A' || op == '0'; }
bool exclui(char op) { return op == 'E' || op == '1'; }
bool modifica(char op) { return op == 'M' || op == '2'; }

// A one-letter field with a default: blank, or absent because the line ends before it.
char padrao(char c, char p) { return (c == ' ' || c == 0) ? p : c; }

} // namespace

// Dispatch table entry. A block card's action returns the size of its list (logged when not 0);
// a card without action is ignored line by line and logged with `n`.
struct LEITORANAREDE::CARTAO {
  // Must be four upper-case characters, because le converts the code of the line to upper case
  // before comparing.
  const char *codigo;
  // Called through a member pointer on the reader itself. It starts with the card line in linha_
  // and must consume the card's data lines, since le goes on with whatever line follows.
  int (LEITORANAREDE::*acao)();
  // The count for the log when there is no action; with an action, its return value is used and
  // this field is not read.
  int n;
  const char *texto;
  // Text for the log only. DGER and DMOT say IGNORADO, yet their actions do parse the lines and
  // fill their lists.
  const char *status;
  // Needed by titu, dopc and dcte, which return 0 and would otherwise leave no line in the log.
  bool sempre;   // logged even with a count of 0
  // In a four-digit file the search skips such an entry, so its code ends in anotadesconhecido
  // like one that is absent from the table.
  bool so5;      // five-digit files only
};

// The single place where a line is taken from the file, so nlinha_ stays right even when dbsh or
// titu read lines on their own. It returns false at the end of the file, leaving the count at the
// last line read.
bool LEITORANAREDE::proxima()
{
  if (!std::getline(f_, linha_))
    return false;
  ++nlinha_;
  semfimlinha(linha_);
  return true;
}

int LEITORANAREDE::ci(int col, int larg) const { return lecampoint(linha_, col, larg); }

double LEITORANAREDE::cr(int col, int larg, int decimais) const
{
  return lecamporeal(linha_, col, larg, decimais);
}

// Columns count from 1. A column past the end of the line gives 0, which is distinct from a
// written blank: operacao turns a blank into 'A' but lets 0 through, while padrao treats both as
// missing.
char LEITORANAREDE::cc(int col) const
{
  return linha_.size() >= (size_t)col ? linha_[(size_t)col - 1] : 0;
}

std::string LEITORANAREDE::ct(int col, int larg) const
{
  return semcontrole(lecampo(linha_, col, larg, 2));
}

// Differs from ct in the mode given to lecampo. It serves fields whose blanks matter: dcba looks
// for a leading blank in the limit group and replaces it.
std::string LEITORANAREDE::cbruto(int col, int larg) const
{
  return semcontrole(lecampo(linha_, col, larg, 0));
}

// Takes its own copy because trocacontrole changes the text in place. The replacement is done on
// the bytes as read, before the conversion to UTF-8, and a field with several control characters
// gives one warning.
std::string LEITORANAREDE::semcontrole(std::string t) const
{
  if (trocacontrole(t) > 0 && a_.log) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Linha %u: caractere de controle substituido por '_' no campo de texto",
                  nlinha_);
    // The count of -1 sets warnings apart from the summary lines of the cards, whose count is 0 or
    // more.
    a_.log(-1, buf, "AVISO");
  }
  return paraUtf8(t);
}

// The log callback is optional; without one the reading goes on in silence.
void LEITORANAREDE::registra(int n, const char *texto, const char *status)
{
  if (a_.log)
    a_.log(n, texto, status);
}

// Runs trata once for each data line up to an end marker, the end of the file or a false return
// from trata. Here fim1 and fim2 are compared with the first `larg` columns, and fim2 may be null.
// Blank lines are not skipped: they reach trata like data. A block that lacks its marker takes the
// lines after it as data too.
template <class F>
void LEITORANAREDE::bloco(int larg, CORTE corte, const char *fim1, const char *fim2, F trata)
{
  while (proxima()) {
    // The key goes into the shared codigo_, so after a block it holds the marker, which differs
    // from "FIM " and lets the loop in le continue.
    codigo_ = lecampo(linha_, 1, larg, corte == SEMBRANCOS ? 1 : 0);
    if (codigo_ == fim1 || (fim2 && codigo_ == fim2))
      return;
    // A parenthesis in the first position of the key marks a comment line.
    if (!codigo_.empty() && codigo_[0] == '(')
      continue;
    // A false return lets a card end its block from inside a line, as dopc and dcte do for a
    // marker in a later slot and dbsh does when the file runs out within a bank.
    if (!trata())
      return;
  }
}

// The main loop: one turn reads one line, matches its code and lets the action consume the block,
// so the next turn starts after the block's end marker. It stops at "FIM " or at the end of the
// file. The data lines of a card without action come back through this loop one at a time and
// normally match no code.
void LEITORANAREDE::le(const std::string &arquivo)
{
  // Searched in order, and the first match wins. A new block card needs an action here, or its
  // data lines will be passed over one by one.
  static const CARTAO cartoes[] = {
      {"TITU", &LEITORANAREDE::titu, 0, "TITU: Titulo do Caso", "PROCESSADO", true, false},
      {"DBAR", &LEITORANAREDE::dbar, 0, "DBAR: Dados de Barra CA", "PROCESSADO", false, false},
      {"DLIN", &LEITORANAREDE::dlin, 0, "DLIN: Dados de Circuito CA", "PROCESSADO", false, false},
      {"DARE", &LEITORANAREDE::dare, 0, "DARE: Dados de Area", "PROCESSADO", false, false},
      {"DSHL", &LEITORANAREDE::dshl, 0, "DSHL: Dados de Shunt de Circuito CA", "PROCESSADO", false,
       false},
      {"DBSH", &LEITORANAREDE::dbsh, 0, "DBSH: Dados de Shunts Individualizados", "PROCESSADO",
       false, true},
      {"DINJ", &LEITORANAREDE::dinj, 0, "DINJ:Dados de Injecao de Modelo Equivalente",
       "PROCESSADO", false, false},
      {"DGER", &LEITORANAREDE::dger, 0, "DGER: Dados de Barra de Geracao", "IGNORADO", false,
       false},
      {"DMOT", &LEITORANAREDE::dmot, 0, "DMOT: Dados de Motor de Inducao", "IGNORADO", false,
       false},
      {"DCSC", &LEITORANAREDE::dcsc, 0, "DCSC: Dados de Capacitor Serie Controlado", "PROCESSADO PARCIALMENTE",
       false, false},
      {"DCER", &LEITORANAREDE::dcer, 0, "DCER: Dados de Compensador Estatico de Reativos",
       "PROCESSADO", false, false},
      {"DELO", &LEITORANAREDE::delo, 0, "DELO: Dados de Elo CC", "PROCESSADO PARCIALMENTE", false, false},
      {"DCBA", &LEITORANAREDE::dcba, 0, "DCBA: Dados de Barra CC", "PROCESSADO PARCIALMENTE", false, false},
      {"DCLI", &LEITORANAREDE::dcli, 0, "DCLI: Dados de Linha CC", "PROCESSADO PARCIALMENTE", false, false},
      {"DCNV", &LEITORANAREDE::dcnv, 0, "DCNV: Dados de Conversor CA-CC", "PROCESSADO PARCIALMENTE", false,
       false},
      {"DCCV", &LEITORANAREDE::dccv, 0, "DCCV: Dados de Controle do Conversor CA-CC", "PROCESSADO PARCIALMENTE",
       false, false},
      {"DCAI", &LEITORANAREDE::dcai, 0, "DCAI: Dados de Carga Individualizada", "PROCESSADO", false,
       true},
      {"DCQV", nullptr, 1, "DCQV: Dados para Determinacao de Curvas QxV", "IGNORADO", true, false},
      {"DCRE", nullptr, 1, "DCRE: Dados de Remocao de Polos ou Elos CC", "IGNORADO", true, false},
      {"DCTG", nullptr, 1, "DCTG: Dados de Contingencias", "IGNORADO", true, false},
      {"DFCT", nullptr, 1, "DFCT: Fatores de Aceleracao de Convergencia", "IGNORADO", true, false},
      {"DVCO", nullptr, 1, "DVCO: Dados de Variavel de Controle", "IGNORADO", true, false},
      {"DCUR", nullptr, 1, "DCUR: Dados de Curva de Custo de Var. de Controle", "IGNORADO", true,
       false},
      {"DRES", nullptr, 1, "DRES: Dados de Restricao Linear Adicional", "IGNORADO", true, false},
      {"DINC", nullptr, 1, "DINC: Dados de Crescimento Automatico da Carga", "IGNORADO", true,
       false},
      {"DCAR", &LEITORANAREDE::dcar, 0, "DCAR: Dados de Carga Funcao da Tensao", "PROCESSADO",
       false, false},
      {"DANC", nullptr, 1, "DANC: Dados de Alteracao do Nivel de Carga", "IGNORADO", true, false},
      {"DGBT", &LEITORANAREDE::dgbt, 0, "DGBT: Dados de Grupo Base de Tensao", "PROCESSADO", false,
       false},
      {"DGLT", nullptr, 1, "DGLT: Dados de Grupo de Limite de Tensao", "IGNORADO", true, false},
      {"DOPC", &LEITORANAREDE::dopc, 0, "DOPC: Dados de Controle de Execucao",
       "PROCESSADO PARCIALMENTE", true, false},
      {"DCTE", &LEITORANAREDE::dcte, 0, "DCTE: Dados de Constantes", "PROCESSADO PARCIALMENTE",
       true, false},
      {"DMAC", nullptr, 1, "DMAC: Dados de Macro de Codigos de Execucao", "IGNORADO", true, false},
      {"DFCR", nullptr, 1, "DFCR: Dados de Fixacao dos Geradores ao Controle CREM", "IGNORADO",
       true, false},
      {"DFQL", nullptr, 1, "DFQL: Dados de Fixacao dos Geradores ao Controle QLIM", "IGNORADO",
       true, false},
      {"DTPF", nullptr, 1, "DTPF: Dados de Fixacao dos LTCs ao Controle CTAP", "IGNORADO", true,
       false},
      {"DMTE", nullptr, 1, "DMTE: Dados de Monitoracao de Tensao", "IGNORADO", true, false},
      {"DMGR", nullptr, 1, "DMGR: Dados de Monitoracao de Geracao", "IGNORADO", true, false},
      {"DMFL", nullptr, 1, "DMFL: Dados de Monitoracao de Fluxo", "IGNORADO", true, false},
      {"DMET", nullptr, 1, "DMET: Dados de Monitoracao da Estabilidade de Tensao", "IGNORADO",
       true, false},
      {"DGBA", nullptr, 0, "DGBA: Representação Grafica de Barra CA", "IGNORADO", true, false},
      {"DGCA", nullptr, 0, "DGCA: Representação Grafica de Carga", "IGNORADO", true, false},
      {"DGGB", nullptr, 0, "DGGB: Representação Grafica de Grupo Base de Tensao", "IGNORADO", true,
       false},
      {"DGGE", nullptr, 0, "DGGE: Representação Grafica de Gerador", "IGNORADO", true, false},
      {"DGLI", nullptr, 0, "DGLI: Representação Grafica de Circuito CA", "IGNORADO", true, false},
      {"DGMO", nullptr, 0, "DGMO: Representação Grafica de Motor de Inducao", "IGNORADO", true,
       false},
      {"DGSH", nullptr, 0, "DGSH: Representação Grafica de Shunt de Barra", "IGNORADO", true,
       false},
      {"DGSL", nullptr, 0, "DGSL: Representação Grafica de Shunt de Circuito", "IGNORADO", true,
       false},
      {"DBTB", nullptr, 0, "DBTB: Dados de Barra CA para o Tabelador", "IGNORADO", true, false},
      {"DFTB", nullptr, 0, "DFTB: Dados de Circuito CA para o Tabelador", "IGNORADO", true, false},
      {"DPGE", nullptr, 0, "DPGE: Dados de Potencia Ativa Gerada para o Tabelador", "IGNORADO",
       true, false},
      {"DQGE", nullptr, 0, "DQGE: Dados de Potencia Reativa Gerada para o Tabelador", "IGNORADO",
       true, false},
      {"EXLF", nullptr, 0, "EXLF: Execucao do Programa de Fluxo de Potencia", "IGNORADO", true,
       false},
      {"EXEQ", nullptr, 0, "EXEQ: Execucao do Programa de Equivalentes de Redes", "IGNORADO",
       true, false},
      {"EXCT", nullptr, 0, "EXCT: Execucao do Programa de Analise de Contingencias", "IGNORADO",
       true, false},
      {"EXSB", nullptr, 0, "EXSB: Execucao do Programa de Sensibilidade de Tensao", "IGNORADO",
       true, false},
      {"EXOP", nullptr, 0, "EXOP: Execucao do Programa de Redespacho de Potencia Ativa",
       "IGNORADO", true, false},
      {"EXIC", nullptr, 0, "EXIC: Execucao do Programa de Fluxo de Potencia Continuado",
       "IGNORADO", true, false},
      {"EXQV", nullptr, 0, "EXQV: Execucao da Determinacao das Cruvas QxV", "IGNORADO", true,
       false},
      {"EXRA", nullptr, 0, "EXRA: Execucao da Renumeracao das Barras", "IGNORADO", true, false},
      {"EXRB", nullptr, 0, "EXRB: Execucao da Renumeracao das Barras", "IGNORADO", true, false},
      {"EXRC", nullptr, 0, "EXRC: Execucao do Programa para Definicao de Redes Complementares",
       "IGNORADO", true, false},
      {"EQVR", nullptr, 0, "EQVR: Execucao para Determinacao da Rede Equiv. apos EXRC", "IGNORADO",
       true, false},
      {"DBDR", nullptr, 0, "DBDR: Leitura dos Dados das Redes Basica, Complementar, ...",
       "IGNORADO", true, false},
      {"DREL", nullptr, 0, "DREL: Leitura dos Dados de Barra a serem Impressas", "IGNORADO", true,
       false},
      {"RELA", nullptr, 0, "RELA: Emissao de Relatorios e Monitoracao do Sistema", "IGNORADO",
       true, false},
      {"CART", nullptr, 0, "CART: Gravacao de Dados de Entrada em Arquivo", "IGNORADO", true,
       false},
      {"ULOG", nullptr, 0, "ULOG: Associacao de Unidades Logicas aos Arquivos", "IGNORADO", true,
       false},
      {"ARQV", nullptr, 0, "ARQV: Controle de Arquivo de Casos Armazenados", "IGNORADO", true,
       false},
      {"FLOW", nullptr, 0, "FLOW: Leitura de Casos Armazenados no formato FLOWINT", "IGNORADO",
       true, false},
      {"CASO", nullptr, 0, "CASO: Inicializacao para Estudo de um Novo Caso", "IGNORADO", true,
       false},
  };

  // Opened in binary mode, so the library does not translate line ends; proxima passes each line
  // through semfimlinha for that reason.
  f_.open(arquivo, std::ios::binary);
  if (!f_)
    a_.erro(2, 0);
  nlinha_ = 0;
  // Cleared so that a "FIM " left by an earlier reading does not keep the loop from starting.
  codigo_.clear();
  // Records removed by E and M cards leave empty slots until the lists are compacted here, on
  // the way out, also when a card error ends the reading.
  try {
    while (codigo_ != "FIM ") {
      if (!proxima())
        break;
      // An empty line is fine here: substr from position 0 gives an empty code, which matches
      // nothing and is not counted as unknown.
      codigo_ = linha_.substr(0, 4);
      strupper(codigo_);
      bool conhecido = false;
      for (const CARTAO &c : cartoes) {
        if (codigo_ != c.codigo || (c.so5 && !d5_))
          continue;
        // The action changes linha_ and codigo_, so neither may be used after this point as if it
        // still held the card line.
        int n = c.acao ? (this->*c.acao)() : c.n;
        if (n > 0 || c.sempre)
          registra(n, c.texto, c.status);
        conhecido = true;
        break;
      }
      if (!conhecido)
        anotadesconhecido();
    }
  } catch (...) {
    // The lists are compacted before the exception goes on, so the caller that catches it finds no
    // empty slots. The summary of unknown codes below is not logged in that case.
    a_.compactalistas();
    throw;
  }
  a_.compactalistas();
  // Logged in the order of first appearance, one line per code with the number of times it was
  // met. The text is a temporary that lives only until the call returns.
  for (const auto &[codigo, n] : desconhecidos_)
    registra(n, (codigo + ": Codigo nao reconhecido pelo importador").c_str(), "IGNORADO");
}

// The data lines of cards ignored line by line, comments and stray markers are passed over in
// silence; a code of four letters is a card the reader does not know, and is counted.
void LEITORANAREDE::anotadesconhecido()
{
  if (codigo_.size() != 4 || codigo_ == "FIM ")
    return;
  // Digits, blanks and punctuation rule a line out, so a data line that starts with a bus number
  // is not taken for a card.
  for (char c : codigo_)
    if (c < 'A' || c > 'Z')
      return;
  // The map holds the position of each code in desconhecidos_. The size is taken before the new
  // element is appended, so it is the index that element will get: the first code gets 0, the
  // second 1.
  auto [it, novo] = posdesconhecido_.emplace(codigo_, desconhecidos_.size());
  if (novo)
    desconhecidos_.emplace_back(codigo_, 1);
  else
    ++desconhecidos_[it->second].second;
}

// The line after the card is the title. It is read and dropped here so that a title starting with
// four letters is not looked up as a card.
int LEITORANAREDE::titu()
{
  proxima();
  return 0;
}

// One record per bus. Powers are stored per unit of MVAbase, so with a base of 100 a load of 50
// becomes 0.5. The number must not be 0, and the operation column then decides whether the record
// is added, replaces another or removes one.
int LEITORANAREDE::dbar()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    // The unique_ptr owns the record until release hands it to the list. On the other paths, such
    // as a removal, a dropped operation or an exception, it frees the record.
    std::unique_ptr<ANAREDE::DBAR> r(new ANAREDE::DBAR);
    r->linha = (int)nlinha_;
    // The two layouts differ in widths as well as positions, so each has its own list of columns.
    // The state column is read in the five-digit layout only.
    if (d5_) {
      r->numero = ci(1, 5);
      r->operacao = cc(6);
      r->estado = cc(7);
      r->tipo = ci(8, 1);
      r->grupobase = ct(9, 2);
      r->nome = ct(11, 12);
      r->grupolimite = ct(23, 2);
      r->tensao = cr(25, 4, 3);
      r->angulo = cr(29, 4, 0);
      r->pger = cr(33, 5, 0);
      r->qger = cr(38, 5, 0);
      r->qmin = cr(43, 5, 0);
      r->qmax = cr(48, 5, 0);
      r->barracontrolada = ci(53, 6);
      r->pcarga = cr(59, 5, 0);
      r->qcarga = cr(64, 5, 0);
      r->shunt = cr(69, 5, 0);
      r->area = ci(74, 3);
      r->tensaodef = cr(77, 4, 3);
    } else {
      r->numero = ci(1, 4);
      r->operacao = cc(6);
      r->tipo = ci(8, 1);
      r->grupobase = ct(9, 1);
      r->nome = ct(10, 12);
      r->grupolimite = ct(22, 1);
      r->tensao = cr(23, 4, 3);
      r->angulo = cr(27, 4, 0);
      r->pger = cr(31, 5, 0);
      r->qger = cr(36, 5, 0);
      r->qmin = cr(41, 5, 0);
      r->qmax = cr(46, 5, 0);
      r->barracontrolada = ci(51, 5);
      r->pcarga = cr(56, 5, 0);
      r->qcarga = cr(61, 5, 0);
      r->shunt = cr(66, 5, 0);
      r->area = ci(71, 2);
      r->tensaodef = cr(73, 4, 3);
    }
    if (r->numero == 0)
      erro(100);
    r->operacao = operacao(r->operacao);
    // Blank groups become "0", so the group fields of a stored bus are not empty.
    if (r->grupobase.empty())
      r->grupobase = "0";
    if (r->grupolimite.empty())
      r->grupolimite = "0";
    // A written 0 and a blank both end here as 1.0 per unit. The same holds for the other numeric
    // defaults in the reader that test for 0.
    if (r->tensao == 0.0)
      r->tensao = 1.0;
    r->angulo *= GRAUPARARAD;
    r->pger /= MVAbase;
    r->qger /= MVAbase;
    r->qmin /= MVAbase;
    r->qmax /= MVAbase;
    r->pcarga /= MVAbase;
    r->qcarga /= MVAbase;
    r->shunt /= MVAbase;
    // Copied out of the record because r gives up its ownership below and is null after release.
    char op = r->operacao;
    if (adiciona(op)) {
      // A bus added twice would become two sets of devices at one bus: the later card's data
      // replace the earlier record in its place, as the warning says.
      if (ANAREDE::DBAR *velho = a_.buscabarra(r->numero)) {
        if (a_.log) {
          char buf[112];
          std::snprintf(buf, sizeof buf, "Linha %u: Barra %d repetida nos Dados de Barra; valem os dados desta linha",
                        nlinha_, r->numero);
          a_.log(-1, buf, "AVISO");
        }
        *velho = *r;
      } else {
        a_.dbar.add(r.release());
      }
    } else if (exclui(op) || modifica(op)) {
      // Removal and replacement share this step. An E card for a bus that is not in the list does
      // nothing, and an M card for such a bus simply adds it.
      if (ANAREDE::DBAR *velho = a_.buscabarra(r->numero))
        a_.removebarra(velho);
      // Comes after the removal, so the list does not hold two records of the same bus.
      if (modifica(op))
        a_.dbar.add(r.release());
    }
    return true;
  });
  // Removed buses leave empty slots until le compacts the lists, so the count comes from nbarras()
  // and not from the list's own n as in the cards that only add.
  return a_.nbarras();
}

// One record per circuit, identified by its two buses and the circuit number. Resistance and
// reactance come in percent and are stored as fractions, so 1.5 becomes 0.015; charging and
// ratings are divided by MVAbase. Unlike dbar, it does not look for an earlier record when a card
// adds a circuit.
int LEITORANAREDE::dlin()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DLIN> r(new ANAREDE::DLIN);
    r->linha = (int)nlinha_;
    // The five-digit layout is the four-digit one with wider bus fields; the ratings and the
    // step count shift by four columns, the rest by three.
    int s = d5_ ? 3 : 0;
    r->de = ci(1, d5_ ? 5 : 4);
    r->operacao = cc(d5_ ? 8 : 6);
    r->para = ci(d5_ ? 11 : 9, d5_ ? 5 : 4);
    r->circuito = ci(13 + s, 2);
    r->estado = cc(15 + s);
    r->proprietario = cc(16 + s);
    r->r = cr(18 + s, 6, 2);
    r->x = cr(24 + s, 6, 2);
    r->b = cr(30 + s, 6, 3);
    r->tap = cr(36 + s, 5, 3);
    r->tapmin = cr(41 + s, 5, 3);
    r->tapmax = cr(46 + s, 5, 3);
    r->defasagem = cr(51 + s, 5, 0);
    r->barracontrolada = d5_ ? ci(59, 6) : ci(56, 5);
    r->snom = cr(d5_ ? 65 : 61, 4, 0);
    r->smax = cr(d5_ ? 69 : 65, 4, 0);
    r->passos = d5_ ? ci(73, 2) : ci(69, 5);
    if (r->de == 0)
      erro(110);
    if (r->para == 0)
      erro(120);
    // Must be settled before buscalinha runs below, since the number is part of the key: a removal
    // card with a blank circuit looks for circuit 1.
    if (r->circuito == 0)
      r->circuito = 1;
    r->operacao = operacao(r->operacao);
    // State and owner fall back to their defaults when the line ends early, whereas an absent
    // operation column stays 0 and drops the card.
    r->estado = padrao(r->estado, 'L');
    r->proprietario = padrao(r->proprietario, 'F');
    if (r->r == 0.0 && r->x == 0.0)
      erro(130);
    // Equal limits pass, so a line that leaves both blank is accepted.
    if (r->tapmin > r->tapmax)
      erro(140);
    // A negative number marks the controlled bus as the circuit's own "para" end. For a circuit
    // from 10 to 20 that controls bus 20, the field becomes -20; control of bus 10 or of a third
    // bus keeps the sign it was written with.
    if (r->barracontrolada == r->para)
      r->barracontrolada = -r->barracontrolada;
    r->r *= 0.01;
    r->x *= 0.01;
    r->b /= MVAbase;
    r->defasagem *= GRAUPARARAD;
    r->snom /= MVAbase;
    r->smax /= MVAbase;
    char op = r->operacao;
    if (adiciona(op))
      a_.dlin.add(r.release());
    else if (exclui(op) || modifica(op)) {
      // The search uses the order of the buses on the card, followed by the circuit number.
      if (ANAREDE::DLIN *velho = a_.buscalinha(r->de, r->para, r->circuito))
        a_.removelinha(velho);
      if (modifica(op))
        a_.dlin.add(r.release());
    }
    return true;
  });
  // Taken from nlinhas() for the same reason as the count in dbar: removals leave slots behind.
  return a_.nlinhas();
}

// The five-digit layout narrows the area number to three columns and moves the other fields one
// column to the left, hence the shift of -1. The four-digit layout also accepts "99" as its end.
int LEITORANAREDE::dare()
{
  bloco(d5_ ? 5 : 4, SEMBRANCOS, d5_ ? "99999" : "9999", d5_ ? nullptr : "99", [&] {
    std::unique_ptr<ANAREDE::DARE> r(new ANAREDE::DARE);
    r->linha = (int)nlinha_;
    int s = d5_ ? -1 : 0;
    r->numero = ci(1, d5_ ? 3 : 4);
    r->intercambio = cr(9 + s, 6, 0);
    r->nome = ct(20 + s, 36);
    r->intercambiomin = cr(57 + s, 6, 0);
    r->intercambiomax = cr(64 + s, 6, 0);
    if (r->numero == 0)
      erro(150);
    r->intercambio /= MVAbase;
    r->intercambiomin /= MVAbase;
    r->intercambiomax /= MVAbase;
    a_.dare.add(r.release());
    return true;
  });
  return a_.dare.n;
}

// Shunts at the two ends of a circuit, with Mvar values divided by MVAbase. Only cards that add
// are kept. The end states are read in the five-digit layout alone, where a blank state becomes
// "L".
int LEITORANAREDE::dshl()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DSHL> r(new ANAREDE::DSHL);
    r->linha = (int)nlinha_;
    if (d5_) {
      r->de = ci(1, 5);
      r->operacao = cc(7);
      r->para = ci(10, 5);
      r->circuito = ci(15, 2);
      r->qde = cr(18, 6, 0);
      r->qpara = cr(24, 6, 0);
      r->estadode = ct(31, 2);
      // The to-end state is laid out in columns 33-34 but real files write it in 34-35;
      // reading 33-35 serves both (the field holds one letter).
      r->estadopara = ct(33, 3).substr(0, 2);
    } else {
      r->de = ci(1, 4);
      r->operacao = cc(6);
      r->para = ci(9, 4);
      r->circuito = ci(13, 2);
      r->qde = cr(16, 6, 0);
      r->qpara = cr(22, 6, 0);
    }
    if (r->de == 0)
      erro(160);
    if (r->para == 0)
      erro(170);
    r->operacao = operacao(r->operacao);
    // The same default as in dlin, so a shunt card with a blank circuit carries the number of a
    // line card with a blank circuit.
    if (r->circuito == 0)
      r->circuito = 1;
    if (d5_) {
      if (r->estadode.empty())
        r->estadode = "L";
      if (r->estadopara.empty())
        r->estadopara = "L";
    }
    r->qde /= MVAbase;
    r->qpara /= MVAbase;
    if (adiciona(r->operacao))
      a_.dshl.add(r.release());
    return true;
  });
  return a_.dshl.n;
}

// One record per bank: a header line, then unit lines up to "FBAN". The lambda reads the unit
// lines itself, so bloco sees only headers and the end marker.
int LEITORANAREDE::dbsh()
{
  bloco(5, COLUNAS, "99999", nullptr, [&] {
    // A stray bank end outside a bank is passed over.
    if (lecampo(linha_, 1, 4, 0) == "FBAN")
      return true;
    std::unique_ptr<ANAREDE::DBSH> r(new ANAREDE::DBSH);
    // Taken before the unit lines are read, so it is the number of the bank's header line.
    r->linha = (int)nlinha_;
    r->de = ci(1, 5);
    r->operacao = cc(7);
    r->para = ci(9, 5);
    r->circuito = ci(15, 2);
    r->q = cr(36, 6, 0);
    r->modo = cc(45);
    r->extremidade = ci(47, 5);
    if (r->de == 0)
      erro(240);
    r->operacao = operacao(r->operacao);
    if (r->circuito == 0)
      r->circuito = 1;
    // The bank must sit at one of the two buses given on its own header.
    if (r->extremidade != r->de && r->extremidade != r->para)
      erro(250);
    r->q /= MVAbase;
    // Has to be tested now, because the next call to proxima overwrites the header line. It
    // separates a blank field from a written 0: only the blank one is replaced by the total of the
    // units.
    const bool semqini = ct(36, 6).empty();
    // The unit lines up to "FBAN" belong to the bank: none of them is an end marker or a card.
    bool fim = true;
    // Local to the bank and true until "FBAN" is found. If the file ends first, it stays true, the
    // record is still kept and the return value ends the block.
    while (proxima()) {
      if (lecampo(linha_, 1, 4, 0) == "FBAN") {
        fim = false;
        break;
      }
      if (cc(1) != '(') {
        r->grupo = ci(1, 2);
        // Number of units times Mvar per unit, summed over the lines. With a base of 100, a line
        // of 2 units of 30 and one of 1 unit of 20 give 0.6 + 0.2 = 0.8. The group number kept is
        // that of the last line.
        r->qunidades += ci(13, 3) * cr(17, 6, 0) / MVAbase;
      }
    }
    // In the example above, a blank initial value makes q 0.8, while a written 0 leaves q at 0
    // with qunidades at 0.8.
    if (semqini)
      r->q = r->qunidades;
    if (adiciona(r->operacao))
      a_.dbsh.add(r.release());
    return !fim;
  });
  return a_.dbsh.n;
}

// Injections of the network equivalents. The fields after the operation move one column to the
// right in the five-digit layout. The three powers are divided by MVAbase and the factor is kept
// as written.
int LEITORANAREDE::dinj()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DINJ> r(new ANAREDE::DINJ);
    r->linha = (int)nlinha_;
    int s = d5_ ? 1 : 0;
    r->barra = ci(1, d5_ ? 5 : 4);
    r->operacao = cc(d5_ ? 7 : 6);
    r->p = cr(8 + s, 7, 0);
    r->q = cr(15 + s, 7, 0);
    r->qsh = cr(22 + s, 7, 0);
    r->fator = cr(29 + s, 7, 0);
    if (r->barra == 0)
      erro(180);
    r->operacao = operacao(r->operacao);
    r->p /= MVAbase;
    r->q /= MVAbase;
    r->qsh /= MVAbase;
    if (adiciona(r->operacao))
      a_.dinj.add(r.release());
    return true;
  });
  return a_.dinj.n;
}

// Ten numbers per generator bus, read through column tables so that one loop serves three layouts.
// Power limits and rated power are divided by MVAbase; the other values are stored as written.
int LEITORANAREDE::dger()
{
  // Column of each of the ten values after the bus number, and their widths.
  static const int col4[10] = {8, 14, 20, 26, 32, 38, 43, 48, 53, 59};
  // Uses the widths of larg4: this layout only moves the four-digit fields one column to the
  // right.
  static const int col5[10] = {9, 15, 21, 27, 33, 39, 44, 49, 54, 60};
  // Real five-digit files write both active power limits one column wider, shifting the rest.
  static const int col5l[10] = {9, 16, 23, 29, 35, 41, 46, 51, 56, 62};
  static const int larg4[10] = {5, 5, 5, 5, 5, 4, 4, 4, 5, 5};
  static const int larg5l[10] = {6, 6, 5, 5, 5, 4, 4, 4, 5, 5};
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DGER> r(new ANAREDE::DGER);
    r->linha = (int)nlinha_;
    const int *col = d5_ ? col5 : col4;
    const int *lg = larg4;
    if (d5_) {
      // Each layout leaves the column before each of its fields blank; the line is read in the
      // layout whose separating columns it fills the least.
      auto ocupada = [&](int c) { return padrao(cc(c), ' ') != ' '; };
      // Counts of filled separators. A limit written in columns 9-14 puts its last digit in column
      // 14, a separator of col5 but part of the field in col5l, so it raises sujo5 alone. Columns
      // past the end of the line count as blank.
      int sujo5 = 0, sujo5l = 0;
      // Starts at 1 because the first field begins in column 9 in both layouts and its separator
      // tells nothing.
      for (int i = 1; i < 10; ++i) {
        sujo5 += ocupada(col5[i] - 1);
        sujo5l += ocupada(col5l[i] - 1);
      }
      // Strictly less, so a tie, such as a line with few fields filled, keeps the regular layout.
      // Columns and widths must change together.
      if (sujo5l < sujo5) {
        col = col5l;
        lg = larg5l;
      }
    }
    double v[10];
    for (int i = 0; i < 10; ++i)
      v[i] = cr(col[i], lg[i], 0);
    r->barra = ci(1, d5_ ? 5 : 4);
    r->pmin = v[0];
    r->pmax = v[1];
    r->fatorpart = v[2];
    r->fatorpartcrem = v[3];
    r->fpnominal = v[4];
    r->fsarmadura = v[5];
    r->fsrotor = v[6];
    r->angulomax = v[7];
    r->xmaquina = v[8];
    r->snominal = v[9];
    if (r->barra == 0)
      erro(190);
    r->pmin /= MVAbase;
    r->pmax /= MVAbase;
    r->snominal /= MVAbase;
    a_.dger.add(r.release());
    return true;
  });
  return a_.dger.n;
}

// Induction motor records. Only cards that add are kept, and the seven values and two codes are
// stored as written, with no change of units.
int LEITORANAREDE::dmot()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DMOT> r(new ANAREDE::DMOT);
    r->linha = (int)nlinha_;
    int s = d5_ ? 1 : 0;
    r->barra = ci(1, d5_ ? 5 : 4);
    r->operacao = cc(6 + s);
    r->codigo1 = d5_ ? ci(10, 2) : ci(8, 3);
    r->valor1 = cr(12 + s, 3, 0);
    r->codigo2 = ci(16 + s, 3);
    r->valor2 = cr(20 + s, 5, 0);
    r->valor3 = cr(26 + s, 5, 0);
    r->valor4 = cr(32 + s, 5, 0);
    r->valor5 = cr(38 + s, 5, 0);
    r->valor6 = cr(44 + s, 5, 0);
    r->valor7 = cr(50 + s, 5, 0);
    if (r->barra == 0)
      erro(200);
    r->operacao = operacao(r->operacao);
    if (adiciona(r->operacao))
      a_.dmot.add(r.release());
    return true;
  });
  return a_.dmot.n;
}

// Controlled series capacitors. The three reactances come in percent and are stored as fractions;
// the specified value stays as written. Only cards that add are kept.
int LEITORANAREDE::dcsc()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCSC> r(new ANAREDE::DCSC);
    r->linha = (int)nlinha_;
    int s = d5_ ? 2 : 0;
    r->de = ci(1, d5_ ? 5 : 4);
    r->operacao = cc(d5_ ? 7 : 6);
    r->para = ci(d5_ ? 10 : 9, d5_ ? 5 : 4);
    r->circuito = ci(d5_ ? 15 : 13, 2);
    r->estado = cc(d5_ ? 17 : 15);
    r->proprietario = cc(d5_ ? 18 : 16);
    r->xmin = cr(24 + s, 6, 0);
    r->xmax = cr(30 + s, 6, 0);
    r->xinicial = cr(36 + s, 6, 0);
    r->modocontrole = cc(42 + s);
    r->valorespecificado = cr(44 + s, 6, 0);
    r->codigo1 = d5_ ? ci(53, 5) : ci(51, 4);
    r->codigo2 = d5_ ? ci(58, 3) : ci(55, 3);
    if (r->de == 0)
      erro(210);
    if (r->para == 0)
      erro(220);
    // A blank or zero initial reactance becomes the middle of the range. With limits of -2 and 6
    // percent it is 2 percent, stored as 0.02 after the scaling below.
    if (r->xinicial == 0.0)
      r->xinicial = (r->xmin + r->xmax) / 2.0;
    if (r->circuito == 0)
      r->circuito = 1;
    r->operacao = operacao(r->operacao);
    r->estado = padrao(r->estado, 'L');
    r->proprietario = padrao(r->proprietario, 'F');
    r->modocontrole = padrao(r->modocontrole, 'X');
    r->xmin *= 0.01;
    r->xmax *= 0.01;
    r->xinicial *= 0.01;
    if (adiciona(r->operacao))
      a_.dcsc.add(r.release());
    return true;
  });
  return a_.dcsc.n;
}

// Static compensators. The reactive powers are divided by MVAbase and r is scaled from percent to
// a fraction. A blank group or unit count becomes 1 and a blank control letter 'I', so later code
// does not meet a count of zero units left by a blank field.
int LEITORANAREDE::dcer()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCER> r(new ANAREDE::DCER);
    r->linha = (int)nlinha_;
    if (d5_) {
      r->barra = ci(1, 5);
      r->operacao = cc(7);
      r->grupo = ci(9, 2);
      r->unidades = ci(12, 2);
      r->barracontrolada = ci(15, 5);
      r->r = cr(21, 6, 0);
      r->qger = cr(28, 5, 0);
      r->qmin = cr(33, 5, 0);
      r->qmax = cr(38, 5, 0);
      r->controle = cc(44);
    } else {
      r->barra = ci(1, 4);
      r->operacao = cc(6);
      r->grupo = ci(8, 2);
      r->unidades = ci(11, 2);
      r->barracontrolada = ci(14, 4);
      r->r = cr(19, 6, 0);
      r->qger = cr(26, 5, 0);
      r->qmin = cr(31, 5, 0);
      r->qmax = cr(36, 5, 0);
      r->controle = cc(42);
    }
    if (r->barra == 0)
      erro(230);
    r->operacao = operacao(r->operacao);
    if (r->grupo == 0)
      r->grupo = 1;
    if (r->unidades == 0)
      r->unidades = 1;
    r->controle = padrao(r->controle, 'I');
    r->r *= 0.01;
    r->qger /= MVAbase;
    r->qmin /= MVAbase;
    r->qmax /= MVAbase;
    if (adiciona(r->operacao))
      a_.dcer.add(r.release());
    return true;
  });
  return a_.dcer.n;
}

// A voltage-dependent load card selects its buses with up to four type and number pairs, joined by
// condition letters. All of this is stored as written, apart from upper case; no bus is looked up
// here, so the card may come before the buses it names.
int LEITORANAREDE::dcar()
{
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCAR> r(new ANAREDE::DCAR);
    r->linha = (int)nlinha_;
    // Four-digit cards keep a blank one-letter field as a blank; five-digit ones trim it away.
    auto letra = [&](int col) {
      char c = cc(col);
      if (c >= 'a' && c <= 'z')
        c = (char)(c - 'a' + 'A');
      return d5_ && c == ' ' ? '\0' : c;
    };
    auto tipo = [&](int col) {
      std::string t = ct(col, 4);
      return strupper(t);
    };
    // Each of the four numbers is one column wider in the five-digit layout, so the shift grows by
    // one after each: the first type stays in column 1, the second moves from 13 to 14, the third
    // from 25 to 27, the fourth from 37 to 40, and the operation from 47 to 51.
    int s = d5_ ? 1 : 0;
    r->tipo1 = tipo(1);
    r->numero1 = ci(6, 4 + s);
    r->condicao1 = letra(11 + s);
    r->tipo2 = tipo(13 + s);
    r->numero2 = ci(18 + s, 4 + s);
    r->condicao2 = letra(23 + 2 * s);
    r->tipo3 = tipo(25 + 2 * s);
    r->numero3 = ci(30 + 2 * s, 4 + s);
    r->condicao3 = letra(35 + 3 * s);
    r->tipo4 = tipo(37 + 3 * s);
    r->numero4 = ci(42 + 3 * s, 4 + s);
    r->operacao = letra(47 + 4 * s);
    r->a = cr(49 + 4 * s, 3, 0);
    r->b = cr(53 + 4 * s, 3, 0);
    r->c = cr(57 + 4 * s, 3, 0);
    r->d = cr(61 + 4 * s, 3, 0);
    r->vfld = cr(65 + 4 * s, 5, 0);
    r->operacao = padrao(r->operacao, 'A');
    // The default is in percent and must be set before the scaling below, which turns 70 into 0.7.
    // The shares a to d are percentages too: 40 becomes 0.4.
    if (r->vfld == 0.0)
      r->vfld = 70.0;
    r->a *= 0.01;
    r->b *= 0.01;
    r->c *= 0.01;
    r->d *= 0.01;
    r->vfld *= 0.01;
    a_.dcar.add(r.release());
    return true;
  });
  return a_.dcar.n;
}

// Pairs a voltage group with its voltage, which is stored as written. The four-digit layout also
// ends at "99", so that value cannot serve there as a group at the start of a line.
int LEITORANAREDE::dgbt()
{
  bloco(larg(), COLUNAS, fim(), d5_ ? nullptr : "99", [&] {
    std::unique_ptr<ANAREDE::DGBT> r(new ANAREDE::DGBT);
    r->linha = (int)nlinha_;
    r->grupo = ct(1, 2);
    r->tensao = cr(4, 5, 0);
    a_.dgbt.add(r.release());
    return true;
  });
  return a_.dgbt.n;
}

// DC links. Voltage and base power are stored as written and not divided by MVAbase.
int LEITORANAREDE::delo()
{
  bloco(5, COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DELO> r(new ANAREDE::DELO);
    r->linha = (int)nlinha_;
    r->numero = ci(1, 4);
    r->operacao = cc(6);
    r->tensao = cr(8, 5, 3);
    r->potenciabase = cr(14, 5, 3);
    r->nome = cbruto(20, 20);
    r->modo = cc(41);
    r->estado = cc(43);
    if (r->numero == 0)
      erro(0);
    r->operacao = operacao(r->operacao);
    // The default is the DASE constant as it stands at this moment, so a DCTE card changes it only
    // for the links read after that card.
    if (r->potenciabase == 0.0)
      r->potenciabase = a_.dase;
    r->modo = padrao(r->modo, 'N');
    r->estado = padrao(r->estado, 'L');
    a_.delo.add(r.release());
    return true;
  });
  return a_.delo.n;
}

// DC buses. Number, type and name keep their columns in both layouts; the limit group takes two
// columns in the five-digit layout, which moves the later fields one to the right.
int LEITORANAREDE::dcba()
{
  bloco(5, COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCBA> r(new ANAREDE::DCBA);
    r->linha = (int)nlinha_;
    int s = d5_ ? 1 : 0;
    r->numero = ci(1, 4);
    r->operacao = cc(6);
    r->tipo = ci(8, 1);
    r->grupobase = cc(9);
    r->nome = ct(10, 12);
    // The four-digit branch always gives one character, with '0' for a blank or absent one. The
    // five-digit branch keeps its blanks, and the tests below deal with them.
    r->grupolimite = d5_ ? cbruto(22, 2) : std::string(1, padrao(cc(22), '0'));
    r->tensao = cr(23 + s, 5, 3);
    r->tensaobase = cr(66 + s, 5, 0);
    r->elo = ci(71 + s, 4);
    if (r->numero == 0)
      erro(0);
    r->operacao = operacao(r->operacao);
    // An empty group becomes "0" and a leading blank becomes a zero, so " 5" is stored as "05".
    if (r->grupolimite.empty())
      r->grupolimite = "0";
    else if (r->grupolimite[0] == ' ')
      r->grupolimite[0] = '0';
    if (r->tensao == 0.0)
      r->tensao = 1.0;
    // A DC bus that names no link belongs to link 1.
    if (r->elo == 0)
      r->elo = 1;
    if (adiciona(r->operacao))
      a_.dcba.add(r.release());
    return true;
  });
  return a_.dcba.n;
}

// DC lines. Resistance, inductance and capacitance are stored in the units of the file. Both end
// buses are required, and resistance and inductance may not both be zero.
int LEITORANAREDE::dcli()
{
  bloco(5, COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCLI> r(new ANAREDE::DCLI);
    r->linha = (int)nlinha_;
    r->de = ci(1, 4);
    r->operacao = cc(6);
    r->para = ci(9, 4);
    r->circuito = ci(13, 2);
    r->proprietario = cc(16);
    r->resistencia = cr(18, 6, 3);
    r->indutancia = cr(24, 6, 3);
    r->capacidade = cr(61, 4, 0);
    if (r->de == 0 || r->para == 0)
      erro(0);
    if (r->circuito == 0)
      r->circuito = 1;
    r->operacao = operacao(r->operacao);
    r->proprietario = padrao(r->proprietario, 'F');
    if (r->resistencia == 0.0 && r->indutancia == 0.0)
      erro(0);
    if (adiciona(r->operacao))
      a_.dcli.add(r.release());
    return true;
  });
  return a_.dcli.n;
}

// Converters between the AC and DC sides. Only the AC bus number gets wider in the five-digit
// layout, so the fields after it move by one column.
int LEITORANAREDE::dcnv()
{
  bloco(5, COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCNV> r(new ANAREDE::DCNV);
    r->linha = (int)nlinha_;
    int s = d5_ ? 1 : 0;
    r->numero = ci(1, 4);
    r->operacao = cc(6);
    r->barraca = ci(8, 4 + s);
    r->barracc = ci(13 + s, 4);
    r->barraneutra = ci(18 + s, 4);
    r->tipo = cc(23 + s);
    r->pontes = ci(25 + s, 1);
    // The seven values lie six columns apart, five wide with a blank between, so in the four-digit
    // layout they start at 27, 33, 39 and so on up to 63.
    double *v[7] = {&r->valor1, &r->valor2, &r->valor3, &r->valor4,
                    &r->valor5, &r->valor6, &r->valor7};
    for (int i = 0; i < 7; ++i)
      *v[i] = cr(27 + s + 6 * i, 5, 3);
    r->frequencia = cr(69 + s, 2, 0);
    // The only one of the seven that is scaled: it comes in percent and is stored as a fraction,
    // so 18 becomes 0.18.
    r->valor2 *= 0.01;
    if (r->numero == 0)
      erro(0);
    r->operacao = operacao(r->operacao);
    if (r->frequencia == 0.0)
      r->frequencia = 60.0;
    if (adiciona(r->operacao))
      a_.dcnv.add(r.release());
    return true;
  });
  return a_.dcnv.n;
}

// Converter controls, laid out in the same columns in both file types, hence no shift. The first
// seven values are read as in dcnv, starting at column 12; valor8 follows at 54.
int LEITORANAREDE::dccv()
{
  bloco(5, COLUNAS, fim(), nullptr, [&] {
    std::unique_ptr<ANAREDE::DCCV> r(new ANAREDE::DCCV);
    r->linha = (int)nlinha_;
    r->numero = ci(1, 4);
    r->operacao = cc(6);
    r->modo = cc(8);
    r->tipo = cc(10);
    double *v[7] = {&r->valor1, &r->valor2, &r->valor3, &r->valor4,
                    &r->valor5, &r->valor6, &r->valor7};
    for (int i = 0; i < 7; ++i)
      *v[i] = cr(12 + 6 * i, 5, 3);
    r->valor8 = cr(54, 5, 0);
    r->inteiro = ci(60, 2);
    r->valor9 = cr(63, 4, 0);
    r->valor10 = cr(68, 5, 0);
    r->valor11 = cr(74, 5, 0);
    if (r->numero == 0)
      erro(0);
    r->operacao = operacao(r->operacao);
    r->modo = padrao(r->modo, 'N');
    // Blank or zero values of valor2 and valor3 are replaced by 10 and 9999, so a stored record
    // does not hold 0 in either.
    if (r->valor2 == 0.0)
      r->valor2 = 10.0;
    if (r->valor3 == 0.0)
      r->valor3 = 9999.0;
    if (adiciona(r->operacao))
      a_.dccv.add(r.release());
    return true;
  });
  return a_.dccv.n;
}

// Individual loads (five-digit layout): bus 1-5, operation 7, group 10-11, state 13, units 15-17,
// units in operation 19-21, P 23-27 and Q 29-33 per unit, A to D 35-37, 39-41, 43-45, 47-49 (%),
// voltage limit 51-55 (%).
int LEITORANAREDE::dcai()
{
  bloco(5, COLUNAS, "99999", nullptr, [&] {
    std::unique_ptr<ANAREDE::DCAI> r(new ANAREDE::DCAI);
    r->linha = (int)nlinha_;
    r->barra = ci(1, 5);
    r->operacao = operacao(cc(7));
    r->grupo = ci(10, 2);
    r->estado = padrao(cc(13), 'L');
    r->unidades = ci(15, 3);
    if (r->unidades == 0)
      r->unidades = 1;
    // A blank field means that all units are in operation, while a written 0 is kept as 0. With 4
    // units and a blank field operando is 4. The unit count must have its default by this point.
    r->operando = ct(19, 3).empty() ? r->unidades : ci(19, 3);
    r->p = cr(23, 5, 0) / MVAbase;
    r->q = cr(29, 5, 0) / MVAbase;
    r->a = cr(35, 3, 0) * 0.01;
    r->b = cr(39, 3, 0) * 0.01;
    r->c = cr(43, 3, 0) * 0.01;
    r->d = cr(47, 3, 0) * 0.01;
    r->vfld = cr(51, 5, 0);
    if (r->vfld == 0.0)
      r->vfld = 70.0;
    r->vfld *= 0.01;
    if (r->grupo == 0)
      r->grupo = 1;
    // A card without a bus number is passed over here, where the other bus cards raise an error.
    if (r->barra != 0 && adiciona(r->operacao))
      a_.dcai.add(r.release());
    return true;
  });
  return a_.dcai.n;
}

// Up to ten options per line, one every seven columns: the name in the first four, its state in
// the sixth. In "QLIM L CREM D" the L is column 6 and CREM starts at column 8. The values go
// straight into the ANAREDE object, so the last setting of an option holds.
int LEITORANAREDE::dopc()
{
  // Columns 1-4 and "9999" in both layouts, so "99999" ends the block as well.
  bloco(4, COLUNAS, "9999", nullptr, [&] {
    bool segue = true;
    for (int c = 1; c <= 64; c += 7) {
      std::string nome = lecampo(linha_, c, 4, 0);
      // Only a capital L turns an option on; any other character, or a line that ends before it,
      // turns the named option off.
      int liga = cc(c + 5) == 'L' ? 1 : 0;
      if (nome == "QLIM")
        a_.qlim = liga;
      else if (nome == "CREM")
        a_.crem = liga;
      else if (nome == "CTAP")
        a_.ctap = liga;
      else if (nome == "FLAT")
        a_.flat = liga;
      else if (nome == "PART")
        a_.part = liga;
      else if (nome == "9999") {
        // Reached when the marker stands in a later slot, since bloco catches one at the start of
        // the line. The key is set to the marker so that codigo_ reads as after an ordinary end,
        // and the options before it on the line still count.
        codigo_ = "9999";
        segue = false;
      }
    }
    return segue;
  });
  return 0;
}

// Up to six constants per line, one every twelve columns: the name in four, the value in six after
// a blank. A name that is not in the table is skipped, and a constant the file does not give keeps
// the value it had.
int LEITORANAREDE::dcte()
{
  struct CONSTANTE {
    const char *nome;
    // A pointer to a member, so one loop can store any of the constants. A new one needs only a
    // double field in ANAREDE and a row in the table below.
    double ANAREDE::*campo;
  };
  static const CONSTANTE constantes[] = {
      {"TEPA", &ANAREDE::tepa}, {"TEPR", &ANAREDE::tepr}, {"TLVC", &ANAREDE::tlvc},
      {"TLTC", &ANAREDE::tltc}, {"TETP", &ANAREDE::tetp}, {"BASE", &ANAREDE::base},
      {"DASE", &ANAREDE::dase}, {"ZMAX", &ANAREDE::zmax}, {"VDVN", &ANAREDE::vdvn},
      {"VDVM", &ANAREDE::vdvm}, {"VFLD", &ANAREDE::vfld}, {"ZMIN", &ANAREDE::zmin},
  };
  bloco(larg(), COLUNAS, fim(), nullptr, [&] {
    bool segue = true;
    for (int c = 1; c <= 61; c += 12) {
      std::string nome = lecampo(linha_, c, 4, 0);
      // Five-digit files name the constants in any case; there "9999" is no end.
      if (d5_)
        strupper(nome);
      else if (nome == "9999") {
        codigo_ = "9999";
        segue = false;
        continue;
      }
      for (const auto &k : constantes)
        if (nome == k.nome) {
          // Column c + 5 skips the blank after the name: for the first slot the name is in columns
          // 1-4 and the value in 6-11.
          a_.*k.campo = cr(c + 5, 6, 0);
          break;
        }
    }
    return segue;
  });
  return 0;
}
