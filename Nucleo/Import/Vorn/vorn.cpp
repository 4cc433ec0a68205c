/*
 * Reads a VORN text file into records of six kinds and joins them into a network. loadvorn
 * dispatches on the "CRIAR" headers, campos feeds the lines that follow to the campo overload of
 * the record, and liga then resolves names into pointers. From each station's source
 * varrealimentador sets the parent and level of the points it reaches, the tree the conversion
 * later follows. The lists own the records until limpa, while the indexes, links and unknown
 * stretches merely point at them.
 */
#include "Nucleo/Import/Vorn/vorn.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "utils/numeric/texto.h"

#include <cstdio>
#include <fstream>
#include <unordered_set>
#include <vector>

VORN BufferVorn;

namespace {

// Header keywords in Windows-1252 ("Ç" C7, "Ã" C3, "Ó" D3).
const char CRIAR_ESTACAO[] = "CRIAR ESTA\xC7\xC3O";
const char CRIAR_NO[] = "CRIAR N\xD3";
const char CRIAR_TRANSFO[] = "CRIAR TRANSFO";
const char CRIAR_SEGMENTO[] = "CRIAR SEGMENTO";
const char CRIAR_TRONCO[] = "CRIAR TRONCO";
const char CRIAR_CARGA[] = "CRIAR CARGA";

// A line shorter than the prefix simply compares unequal.
bool comeca(const std::string &linha, std::string_view prefixo)
{
  return linha.compare(0, prefixo.size(), prefixo) == 0;
}

// A line that is valid UTF-8 with characters beyond ASCII goes to Windows-1252, so that columns
// count characters; characters that code page lacks become '?'.
void paraWindows1252(std::string &linha)
{
  bool alto = false;
  for (unsigned char c : linha)
    alto |= c >= 0x80;
  // Text that paraUtf8 alters was not valid UTF-8 and is left alone. The conversion matters for
  // columns: "CRIAR NÓ " takes ten bytes in UTF-8 but nine here, and the name is read from column
  // 10.
  if (!alto || paraUtf8(linha) != linha)
    return; // ASCII, or already 8-bit
  linha = ParaWindows1252(QString::fromStdString(linha)).toStdString();
}

// The text from the column (1-based) to the end of the line, trimmed, in UTF-8.
std::string texto(const std::string &linha, int col)
{
  // Guards the substr, which throws when it starts beyond the end.
  if (static_cast<int>(linha.size()) < col)
    return {};
  return paraUtf8(trimcopia(std::string_view(linha).substr(col - 1)));
}

// Fields have their key in columns 1 to 3 and the value from column 5, except for a segment's
// coordinates.
double real(const std::string &linha, int col = 5) { return lecamporeal(linha, col, 14, 0); }
int inteiro(const std::string &linha) { return lecampoint(linha, 5, 14); }

// One field line of each kind of record.
void campo(SUBS &r, const std::string &chave, const std::string &l)
{
  // Keys not listed are ignored, here and in the other overloads, and the member keeps its value.
  if (chave == "ETI") r.eti = texto(l, 5);
  else if (chave == "TIP") r.tip = texto(l, 5);
  else if (chave == "COX") r.cox = real(l);
  else if (chave == "COY") r.coy = real(l);
}

void campo(NODE &r, const std::string &chave, const std::string &l)
{
  // The two tables run in parallel: a new text field needs its member and its key at the same
  // position.
  std::string NODE::*textos[] = {&NODE::tip, &NODE::pos, &NODE::eti, &NODE::sim,
                                 &NODE::loc, &NODE::mit, &NODE::obj};
  const char *chavestexto[] = {"TIP", "POS", "ETI", "SIM", "LOC", "MIT", "OBJ"};
  for (int i = 0; i < 7; ++i)
    if (chave == chavestexto[i]) {
      r.*textos[i] = texto(l, 5);
      return;
    }
  if (chave == "COX") r.cox = real(l);
  else if (chave == "COY") r.coy = real(l);
  else if (chave == "PCC") r.pcc = real(l);
  else if (chave == "TEN") r.ten = real(l);
  else if (chave == "AJU") r.aju = real(l);
  else if (chave == "GRA") r.gra = real(l);
  else if (chave == "NbB") r.nbb = real(l);
  else if (chave == "NMB") r.nmb = real(l);
}

void campo(TRAF &r, const std::string &chave, const std::string &l)
{
  if (chave == "POS") r.pos = texto(l, 5);
  else if (chave == "ETI") r.eti = texto(l, 5);
  else if (chave == "SIM") r.sim = texto(l, 5);
  else if (chave == "COX") r.cox = real(l);
  else if (chave == "COY") r.coy = real(l);
  else {
    // Members and keys are paired by position, as in the node's text table.
    double TRAF::*reais[] = {&TRAF::res, &TRAF::rea, &TRAF::tp,  &TRAF::ts,  &TRAF::pno, &TRAF::pfe,
                             &TRAF::niv, &TRAF::rco, &TRAF::pcu, &TRAF::tcc, &TRAF::css, &TRAF::csn};
    const char *chaves[] = {"RES", "REA", "T-P", "T-S", "PNO", "PFE",
                            "NIV", "RCO", "PCU", "TCC", "CSS", "CSN"};
    for (int i = 0; i < 12; ++i)
      if (chave == chaves[i])
        r.*reais[i] = real(l);
  }
}

void campo(SEGM &r, const std::string &chave, const std::string &l)
{
  // A segment has several coordinate pairs, with the index as a digit in column 5 and the value
  // from column 8: "COX 3  12.5" sets cox[3]. A missing or other character counts as 0, so k stays
  // within 0 to 9.
  if (chave == "COX" || chave == "COY") {
    char c = l.size() >= 5 ? l[4] : ' ';
    int k = c >= '0' && c <= '9' ? c - '0' : 0;
    (chave == "COX" ? r.cox : r.coy)[k] = real(l, 8);
    return;
  }
  std::string SEGM::*textos[] = {&SEGM::nome1, &SEGM::nome2, &SEGM::eti, &SEGM::est,
                                 &SEGM::dc1,   &SEGM::et1,   &SEGM::ma1, &SEGM::ei1,
                                 &SEGM::dc2,   &SEGM::et2,   &SEGM::ma2, &SEGM::ei2};
  const char *chaves[] = {"N-1", "N-2", "ETI", "EST", "DC1", "ET1",
                          "MA1", "EI1", "DC2", "ET2", "MA2", "EI2"};
  for (int i = 0; i < 12; ++i)
    if (chave == chaves[i])
      r.*textos[i] = texto(l, 5);
}

void campo(TRNK &r, const std::string &chave, const std::string &l)
{
  if (chave == "COM") r.com = real(l);
  else if (chave == "NAT") r.nat = texto(l, 5);
  else if (chave == "MET") r.met = texto(l, 5);
  else if (chave == "SEC") r.sec = real(l);
  else if (chave == "INT") r.intensidade = real(l);
  else if (chave == "REA") r.rea = real(l);
  else if (chave == "RES") r.res = real(l);
  else if (chave == "SEG") r.seg = texto(l, 5);
  else if (chave == "NUM") r.num = inteiro(l);
  else if (chave == "CAP") r.cap = real(l);
  else if (chave == "CSS") r.css = real(l);
  else if (chave == "TxF") r.txf = real(l);
  else if (chave == "ANC") r.anc = inteiro(l);
  else if (chave == "TEC") r.tec = texto(l, 5);
}

void campo(LOAD &r, const std::string &chave, const std::string &l)
{
  if (chave == "TIP") r.tip = texto(l, 5);
  else if (chave == "ETI") r.eti = texto(l, 5);
  else if (chave == "POT") r.pot = real(l);
  else if (chave == "COS") r.cos = real(l);
  else if (chave == "NOE") r.noe = texto(l, 5);
  else if (chave == "NUM") r.num = inteiro(l);
  else if (chave == "CLI") r.cli = texto(l, 5);
  else if (chave == "NBT") r.nbt = inteiro(l);
  else if (chave == "AJU") r.aju = real(l);
  else if (chave == "EVO") r.evo = texto(l, 5);
  else if (chave == "PRI") r.pri = texto(l, 5);
  else if (chave == "PUS") r.pus = real(l);
}

// Reads the field lines of the record up to the next "CRIAR" line, which is left in `linha`;
// false at the end of the file.
template <class R>
bool campos(std::istream &in, std::string &linha, R &r)
{
  while (std::getline(in, linha)) {
    paraWindows1252(linha);
    strtrim(linha);
    // Tested before the line is treated as a field, so the next record's header is handed back,
    // already converted and trimmed.
    if (comeca(linha, "CRIAR"))
      return true;
    // On a short or blank line substr gives what there is, and such a key matches no field.
    campo(r, linha.substr(0, 3), linha);
  }
  return false;
}

template <class T>
void apaga(List<T *> &lista)
{
  // The list holds plain pointers, so the records are deleted before it is emptied.
  for (int i = lista.n; i >= 1; --i)
    delete lista[i];
  lista.clear();
}

template <class T>
void indexa(std::unordered_map<std::string, T *> &idx, const List<T *> &lista)
{
  idx.clear();
  idx.reserve(lista.n);
  for (int i = 1; i <= lista.n; ++i)
    idx.emplace(lista[i]->nome, lista[i]); // the first of a name stays
}

template <class T>
T *busca(const std::unordered_map<std::string, T *> &idx, std::string &nome)
{
  // Trims the caller's string itself, so the reference kept in the record is the text that was
  // looked up; varrealimentador later compares nome1 and nome2 with point names.
  strtrim(nome);
  auto it = idx.find(nome);
  return it == idx.end() ? nullptr : it->second;
}

} // namespace

VORN::~VORN()
{
  limpa();
}

void VORN::setaplicativoestatico(const std::string &nome)
{
  aplicativoestatico = trimcopia(nome);
}

void VORN::setaplicativodinamico(const std::string &nome)
{
  aplicativodinamico = trimcopia(nome);
}

void VORN::limpa()
{
  apaga(subs);
  apaga(nodes);
  apaga(trafs);
  apaga(trnks);
  apaga(segms);
  apaga(loads);
  // Only emptied: its entries are stretches of trnks, deleted just above, and a second delete
  // would corrupt memory.
  troncosdesconhecidos.clear();
  // The indexes go too, as they would otherwise return deleted records.
  idxsubs_.clear();
  idxnodes_.clear();
  idxtrafs_.clear();
  idxsegms_.clear();
}

SUBS *VORN::buscasubs(std::string &nome) const { return busca(idxsubs_, nome); }
NODE *VORN::buscanode(std::string &nome) const { return busca(idxnodes_, nome); }
TRAF *VORN::buscatraf(std::string &nome) const { return busca(idxtrafs_, nome); }
SEGM *VORN::buscasegm(std::string &nome) const { return busca(idxsegms_, nome); }

// Gives 1 for closed, 0 for open and -1 for no switch or an unknown state. Both walks stop only at
// 0, and the conversion builds a switch only for 1, so -1 conducts without a device.
int VORN::estadochave(const SEGM *s, int extremo)
{
  if (extremo != 1 && extremo != 2)
    return -1;
  const std::string &dc = extremo == 1 ? s->dc1 : s->dc2;
  const std::string &et = extremo == 1 ? s->et1 : s->et2;
  if (dc.empty() || dc == "AUSENTE")
    return -1;
  return et == "FECHADA" ? 1 : et == "ABERTA" ? 0 : -1;
}

void VORN::reporta(int contagem, const std::string &texto, const std::string &estado) const
{
  if (notifica)
    notifica(contagem, texto, estado);
}

// The calls are qualified because this member hides the free template of the same name.
void VORN::indexa()
{
  ::indexa(idxsubs_, subs);
  ::indexa(idxnodes_, nodes);
  ::indexa(idxtrafs_, trafs);
  ::indexa(idxsegms_, segms);
}

// The order matters: names are indexed first, then points collect their segments, and only then
// are the sources walked, since the walk runs on those lists.
void VORN::liga()
{
  indexa();
  for (int i = 1; i <= nodes.n; ++i) {
    NODE *n = nodes[i];
    if (SUBS *s = buscasubs(n->pos)) {
      // With several "FONTE" nodes in a station the last one read becomes the source.
      if (n->tip == "FONTE")
        s->fonte = n;
      s->pontos.add(n);
    }
  }
  for (int i = 1; i <= trafs.n; ++i)
    if (SUBS *s = buscasubs(trafs[i]->pos))
      s->pontos.add(trafs[i]);
  // A node takes precedence over a transformer of the same name; null when neither exists.
  auto ponto = [this](std::string &nome) -> PNO * {
    if (NODE *n = buscanode(nome))
      return n;
    return buscatraf(nome);
  };
  for (int i = 1; i <= segms.n; ++i) {
    SEGM *e = segms[i];
    // An end whose name is not found stays null and the segment is listed at the other end only,
    // so no walk crosses it.
    if ((e->ponto1 = ponto(e->nome1)))
      e->ponto1->segmentos.add(e);
    if ((e->ponto2 = ponto(e->nome2)))
      e->ponto2->segmentos.add(e);
  }
  // Stretches join their segment in reading order, which fixes the one totalizasegmento treats as
  // first.
  for (int i = 1; i <= trnks.n; ++i)
    if (SEGM *e = buscasegm(trnks[i]->seg))
      e->troncos.add(trnks[i]);
  for (int i = 1; i <= loads.n; ++i)
    if (PNO *p = ponto(loads[i]->noe))
      p->cargas.add(loads[i]);
  // A station without a source is not walked, so its points get no parent from it.
  for (int i = 1; i <= subs.n; ++i)
    if (subs[i]->fonte)
      varrealimentador(subs[i], subs[i]->fonte);
}

// Depth-first from the source, in the order of each point's segments. The stack holds, for each
// point being walked, the index of its next segment.
void VORN::varrealimentador(SUBS *s, PNO *fonte)
{
  // Starts with the points placed in the station by name, so that entra appends only newcomers and
  // lists none twice.
  std::unordered_set<PNO *> nasubs;
  nasubs.reserve(s->pontos.n);
  for (int i = 1; i <= s->pontos.n; ++i)
    nasubs.insert(s->pontos[i]);
  struct Passo {
    PNO *p;
    int proximo;
  };
  std::vector<Passo> pilha;
  auto entra = [&](PNO *p, int nivel) {
    if (nasubs.insert(p).second)
      s->pontos.add(p);
    p->nivel = nivel;
    pilha.push_back({p, 1});
  };
  entra(fonte, 1);
  while (!pilha.empty()) {
    // This reference dies when entra pushes a frame, so the point is copied out and the index
    // advanced before that.
    Passo &topo = pilha.back();
    PNO *p = topo.p;
    if (topo.proximo > p->segmentos.n) {
      pilha.pop_back();
      continue;
    }
    SEGM *e = p->segmentos[topo.proximo++];
    bool passa = estadochave(e, 1) != 0 && estadochave(e, 2) != 0;
    PNO *f = nullptr;
    if (e->nome1 == p->nome)
      f = e->ponto2;
    if (e->nome2 == p->nome)
      f = e->ponto1;
    if (!f || !passa)
      continue;
    // Having no parent marks a point as unclaimed, and the link set here is what abaixo later
    // demands of a point below. The way back to p's own parent is neither entered nor reported.
    if (!f->pai && f != p->pai) {
      f->pai = p;
      // The stack's size is the depth of p, so the source has level 1, its neighbours 2, and so
      // on.
      entra(f, static_cast<int>(pilha.size()) + 1);
    } else if (f != p->pai) {
      // The closing segment is only reported and the existing parents stay. Two parallel segments
      // count as a loop as well.
      reporta(0, " . LAÇO FECHADO DETECTADO NA SUBESTAÇÃO " + s->nome, "IGNORADO");
    }
  }
}

bool loadvorn(const char *caminho)
{
  // A null path is replaced because constructing a stream from it is undefined; the test below
  // then rejects it with the buffer untouched.
  std::ifstream in(caminho ? caminho : "", std::ios::binary);
  if (!caminho || !in)
    return false;
  VORN &v = BufferVorn;
  // Stretches and loads that precede any header of their owner's kind in this file fall to the
  // last one already in the buffer.
  SEGM *ultimosegm = v.segms.n ? v.segms[v.segms.n] : nullptr;
  NODE *ultimonode = v.nodes.n ? v.nodes[v.nodes.n] : nullptr;
  std::string linha;
  bool ha = false;
  // When ha is set, linha already holds the next header left by campos, and reading again would
  // lose that record.
  while (ha || std::getline(in, linha)) {
    if (!ha) {
      paraWindows1252(linha);
      strtrim(linha);
    }
    ha = false;
    // The known kinds come before the bare "CRIAR" test, which would match all of them. Each name
    // starts one blank after its keyword, hence the differing columns.
    if (comeca(linha, CRIAR_ESTACAO)) {
      auto *r = new SUBS;
      r->nome = texto(linha, 15);
      ha = campos(in, linha, *r);
      v.subs.add(r);
    } else if (comeca(linha, CRIAR_NO)) {
      auto *r = new NODE;
      r->nome = texto(linha, 10);
      ha = campos(in, linha, *r);
      v.nodes.add(r);
      ultimonode = r;
    } else if (comeca(linha, CRIAR_TRANSFO)) {
      auto *r = new TRAF;
      r->nome = texto(linha, 15);
      ha = campos(in, linha, *r);
      v.trafs.add(r);
    } else if (comeca(linha, CRIAR_SEGMENTO)) {
      auto *r = new SEGM;
      r->nome = texto(linha, 16);
      ha = campos(in, linha, *r);
      v.segms.add(r);
      ultimosegm = r;
    } else if (comeca(linha, CRIAR_TRONCO)) {
      auto *r = new TRNK;
      ha = campos(in, linha, *r);
      // An explicit "SEG" wins; otherwise the stretch belongs to the latest segment.
      if (r->seg.empty() && ultimosegm)
        r->seg = ultimosegm->nome;
      v.trnks.add(r);
    } else if (comeca(linha, CRIAR_CARGA)) {
      auto *r = new LOAD;
      ha = campos(in, linha, *r);
      // The fallback is the latest node; a load on a transformer has to name it in "NOE".
      if (r->noe.empty() && ultimonode)
        r->noe = ultimonode->nome;
      v.loads.add(r);
    } else if (comeca(linha, "CRIAR")) {
      // a kind of record this reader does not know: skip its field lines
      SUBS ignorado;
      // Fields with keys known to SUBS land in a temporary that is then dropped.
      ha = campos(in, linha, ignorado);
    }
  }

  v.reporta(0, "LENDO DADOS DE ARQUIVO VORN ...", "PROCESSADO");
  // These are totals of the buffer, records from earlier files included, in the order of the texts
  // below.
  const int tamanhos[] = {v.subs.n, v.nodes.n, v.trafs.n, v.segms.n, v.trnks.n, v.loads.n};
  const char *textos[] = {"ESTAÇÃO", "NÓ", "TRANSFO", "SEGMENTO", "TRONCO", "CARGA"};
  for (int i = 0; i < 6; ++i)
    if (tamanhos[i] > 0)
      v.reporta(tamanhos[i], std::string(" . Código de Execução CRIAR ") + textos[i], "PROCESSADO");
  // Links wait until the whole file is in, since a segment may precede the points it names.
  v.liga();
  return true;
}

// Returns literals, which the caller must not free; codes not listed share the default text.
const char *errovorn(int codigo)
{
  switch (codigo) {
  case 2: return "Arquivo para Importacao de Dados nao pode ser aberto";
  case 7: return "Dados de Rede ainda nao foram importados";
  case 10: return "ERRO: funcao loadvorn() -> ponteiro vazio: *vorn";
  case 11: return "ERRO: funcao convert() -> ponteiro vazio: *PtrSEE";
  case 12: return "ERRO: funcao convert() -> ponteiro vazio: *vorn";
  case 13: return "ERRO: funcao configura() -> ponteiro vazio: *palim";
  case 14: return "ERRO: funcao createSE() -> Tensao Base";
  default: return "Erro nao Registrado [IO vorn]";
  }
}
