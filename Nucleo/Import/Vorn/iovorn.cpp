/*
 * Turns the point tree held by a VORN buffer into nodes, devices and models of a substation.
 * convert checks the target, adds the connecting breaker and hands over to converteponto, which
 * lists the cable library once and runs a CONVERSAO over the tree. For each segment the walk asks
 * totalizasegmento for totals in ohm and siemens, scales them to per unit and builds the devices
 * from the upstream node downwards. The feeder counter and the buffer's list of unknown stretches
 * are shared state that outlives one conversion, while the conductor list lasts for one conversion
 * only.
 */
#include "Nucleo/Import/Vorn/iovorn.h"

#include "Nucleo/Import/Vorn/Uvorncdtair.h"
#include "Nucleo/Import/Vorn/Uvorncdtsub.h"
#include "io/ioxml/iocondt.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/state/state.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/numeric/texto.h"
#include "utils/verifica.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Id of the group whose cables are matched by ampacity too, and into which cables saved from the
// windows go.
const char KAVEL[] = "KAVEL";

// The tolerance is absolute: 0.1234 equals 0.12345 but not 0.1236. The same 1e-4 serves ohm/km and
// ampacity alike, and a NaN equals nothing.
bool iguais(double a, double b) { return std::fabs(a - b) < 1e-4; }

// An absent attribute reaches lereal as empty text, not as a null pointer.
double atributo(const pugi::xml_node &e, const char *nome)
{
  return lereal(e.attribute(nome).as_string(""));
}

// Leaves classe, b1 and b0 as they were. totalizasegmento depends on this, because it writes the
// stretch's susceptances before the lookup that ends here.
void toma(CONDT &c, const pugi::xml_node &e)
{
  c.nome = e.attribute("name").as_string("");
  c.tipo = e.attribute("type").as_string("");
  c.secc = atributo(e, "secc");
  c.r1 = atributo(e, "r");
  c.x1 = atributo(e, "x");
  c.r0 = atributo(e, "ro");
  c.x0 = atributo(e, "xo");
  c.imax = atributo(e, "imax");
}

// A conductor of the library with the numbers the lookup compares, in document order.
struct CONDUTOR {
  // A handle into the library's document, not a copy: toma reads the remaining attributes through
  // it after a match, so the entry is usable only while that element exists.
  pugi::xml_node e;
  double r, x, imax;
  bool kavel;
};

// Expects two levels, groups below the root and conductors below each group. Comments and other
// non-element nodes are skipped at both.
void listacondutores(std::vector<CONDUTOR> &l)
{
  l.clear();
  for (pugi::xml_node g : libcables.document_element().children()) {
    if (g.type() != pugi::node_element)
      continue;
    const bool kavel = std::strcmp(g.attribute("id").as_string(""), KAVEL) == 0;
    for (pugi::xml_node e : g.children())
      if (e.type() == pugi::node_element)
        l.push_back({e, atributo(e, "r"), atributo(e, "x"), atributo(e, "imax"), kavel});
  }
}

// While a conversion runs, the library's conductors parsed once; the library changes then only
// through the windows of missing conductors, after which the list is made again.
std::vector<CONDUTOR> *condutores = nullptr;

// Publishes its own list through condutores while it lives and puts the former pointer back on
// destruction, so nesting works and an exception leaves no pointer to a dead list. Copying is
// barred because condutores would keep pointing at the source object's list.
class INDICECABOS
{
public:
  INDICECABOS() : anterior_(condutores)
  {
    // Filled before it is published: if the listing throws, the destructor does not run, and
    // condutores must still hold its former value.
    listacondutores(lista_);
    condutores = &lista_;
  }
  ~INDICECABOS() { condutores = anterior_; }
  INDICECABOS(const INDICECABOS &) = delete;
  INDICECABOS &operator=(const INDICECABOS &) = delete;

private:
  std::vector<CONDUTOR> lista_;
  std::vector<CONDUTOR> *anterior_;
};

// Compares the same three numbers as the "KAVEL" lookup, so stretches that differ only in section
// or type count as one conductor.
bool mesmocondutor(const TRNK *a, const TRNK *b)
{
  return iguais(a->res, b->res) && iguais(a->rea, b->rea) && iguais(a->intensidade, b->intensidade);
}

// A match makes toma overwrite type and section with the library's, so the stretch's own are put
// back afterwards. On 0 the record's name stays whatever it was.
int procura(CONDT &c, const TRNK *t)
{
  int achou = buscacondutor(c, t->res, t->rea, t->intensidade);
  c.tipo = t->tec;
  c.secc = t->sec;
  return achou;
}

// Opens the window of the stretch's kind on the record; what it saves joins "KAVEL". A window
// closed without saving adds nothing, even when the record holds a name an earlier stretch left.
void calcula(CONDT &c, const TRNK *t)
{
  QWidget *pai = QApplication::activeWindow();
  int gravou;
  // Any other nature, an empty one included, opens the overhead-line window.
  if (t->nat == "SUBTERRANEO") {
    TwVORNCDTSUB dlg(pai, &c);
    gravou = dlg.exec();
  } else {
    TwVORNCDTAIR dlg(pai, &c);
    gravou = dlg.exec();
  }
  if (gravou != 1 || c.nome == "NO CABLE")
    return;
  // Later stretches find this cable in "KAVEL" only if the r, x and imax stored here still match,
  // within the tolerance, what those stretches declare.
  CABO cabo;
  cabo.name = c.nome;
  cabo.type = c.tipo;
  cabo.tens = c.classe;
  cabo.secc = c.secc;
  cabo.r = c.r1;
  cabo.x = c.x1;
  cabo.b = c.b1;
  cabo.ro = c.r0;
  cabo.xo = c.x0;
  cabo.bo = c.b0;
  cabo.imax = c.imax;
  // The list is refilled in place, so condutores stays valid although its entries are replaced. No
  // lookup is iterating over it here, since procura has already returned. Outside a conversion
  // there is nothing to refresh: each lookup lists the library itself.
  if (addcable(&cabo, KAVEL) && condutores)
    listacondutores(*condutores);
}

} // namespace

// Runs two passes, so a "KAVEL" match late in the document beats an earlier one elsewhere. With r
// 0.2, x 0.4 and imax 300, a "KAVEL" cable of 0.2, 0.4 and 250 is passed over, while a cable of
// another group with 0.2 and 0.4 gives -1 whatever its ampacity. Within a pass the first in
// document order wins.
int buscacondutor(CONDT &c, double r, double x, double imax)
{
  std::vector<CONDUTOR> local;
  const std::vector<CONDUTOR> *lista = condutores;
  if (!lista) {
    listacondutores(local);
    lista = &local;
  }
  for (const CONDUTOR &k : *lista)
    if (k.kavel && iguais(r, k.r) && iguais(x, k.x) && iguais(imax, k.imax)) {
      toma(c, k.e);
      return 1;
    }
  for (const CONDUTOR &k : *lista)
    if (!k.kavel && iguais(r, k.r) && iguais(x, k.x)) {
      // The record gets the library's ampacity here, not the one asked for, and the segment's Imax
      // follows it.
      toma(c, k.e);
      return -1;
    }
  // For r 0.2 and x 0.4 this leaves r0 0.4 and x0 1.4. Name, type and section are not touched.
  c.r1 = r;
  c.x1 = x;
  c.r0 = 2.0 * r;
  c.x0 = 3.5 * x;
  c.imax = imax;
  return 0;
}

// Goes over the stretches twice. The first pass only marks which unidentified ones are new; the
// second looks each up again, since the records are shared and a window may have added its cable
// meanwhile, then reports and sums.
TotaisSegmento totalizasegmento(SEGM *s, double frequencia, bool calcular)
{
  VORN &v = BufferVorn;
  TotaisSegmento tot;
  CONDT primeiro, outros;
  // Stretch 1 has a record of its own and all later ones share the other, so a field that no
  // lookup sets, such as classe, carries over from one later stretch to the next.
  auto registro = [&](int i) -> CONDT & { return i == 1 ? primeiro : outros; };

  for (int i = 1; i <= s->troncos.n; ++i) {
    TRNK *t = s->troncos[i];
    if (procura(registro(i), t) != 0)
      continue;
    // Assumed new until an equal one is found. A stretch registered by an earlier run matches
    // itself and becomes 0, so converting the same segment again opens no window for it.
    t->novo = 1;
    for (int k = 1; k <= v.troncosdesconhecidos.n && t->novo; ++k)
      if (mesmocondutor(v.troncosdesconhecidos[k], t))
        t->novo = 0;
    // Stores the reader's own pointer, not a copy; the stretch still belongs to the buffer's
    // trnks.
    if (t->novo)
      v.troncosdesconhecidos.add(t);
  }

  const std::string sufixo = " - ASSUMINDO DADOS DECLARADOS P/ SEQ. +, E TÍPICOS P/ SEQ. 0";
  for (int i = 1; i <= s->troncos.n; ++i) {
    TRNK *t = s->troncos[i];
    CONDT &c = registro(i);
    // nF/km to uS/km
    c.b1 = c.b0 = t->cap * 6.2831853071794 * frequencia * 1e-3;
    // Must follow the susceptances, which the lookup leaves alone: 250 nF/km at 60 Hz gives 94.2
    // uS/km in both sequences.
    int achou = procura(c, t);
    // Without a sink an unidentified stretch opens no window, even with calcular, and enters the
    // totals with its declared values.
    if (achou == 0 && v.notifica) {
      v.reporta(0, " . CONDUTOR NÃO IDENTIFICADO NA BASE DE DADOS PARA O SEGMENTO " + s->nome + sufixo,
                "PROCESSADO");
      if (t->novo == 1 && calcular)
        calcula(c, t);
    } else if (achou == -1) {
      v.reporta(0, " . CONDUTOR IDENTIFICADO EM OUTRA BASE DE DADOS PARA O SEGMENTO " + s->nome + sufixo,
                "PROCESSADO");
    }
    // Lengths are in metres and constants per km: 500 m at 0.2 ohm/km add 0.1 ohm, and at 94.2
    // uS/km add 47.1e-6 S.
    const double km = t->com * 0.001;
    tot.L += t->com;
    tot.R1 += km * c.r1;
    tot.R0 += km * c.r0;
    tot.X1 += km * c.x1;
    tot.X0 += km * c.x0;
    tot.B1 += km * c.b1 * 1e-6;
    tot.B0 += km * c.b0 * 1e-6;
    tot.Imax = std::max(tot.Imax, c.imax);
  }
  // A segment without stretches returns zero in every total.
  return tot;
}

// ---- Feeder conversion -----------------------------------------------------------------------------

int numeroalimentadorvorn = 0;

namespace {

const char *const PROC = "PROCESSADO";
const char *const IGN = "IGNORADO";

// Model identifiers of the conversion in each phase model.
struct MODELOSVORN {
  const char *trafo, *carga, *cargadin, *capacitor, *gerador, *geradordin, *ramal;
};
// Both sets are initialised by position, so their texts must keep the field order of MODELOSVORN.
const MODELOSVORN MONOFASICOS = {"TRANSF#pi",    "CARGA#pcte",     "CARGA#zcte",      "CAPACTR#zcte",
                                 "GERADOR#Mdl:PQ", "GERADOR#Mdl:Zcte", "RAMAL#pi"};
const MODELOSVORN TRIFASICOS = {"TRANSF3ph#Mdl:Pi:Yg-Yg", "CARGA3ph#Mdl:Pcte:Yg", "CARGA3ph#Mdl:Zcte:Yg",
                                "CAPACTR3ph#Mdl:Zcte:Yg", "GERADOR3ph#Mdl:PQ+",   "GERADOR3ph#Mdl:Zcte",
                                "RAMAL3ph#Mdl:Pi"};

// Anything but 3 yields the single-phase set; the entry points admit only 1 and 3 before asking.
const MODELOSVORN &modelos(int mdl) { return mdl == 3 ? TRIFASICOS : MONOFASICOS; }

std::string numero(const char *formato, double v)
{
  char b[64];
  std::snprintf(b, sizeof b, formato, v);
  return b;
}

struct PARAM {
  const char *nome;
  double valor;
  const char *unid;
};

// State of one conversion: the set of converted points spans the whole walk, while node and
// voltage travel in the stack frames. ids_ refers to one of the constant sets above, so it cannot
// dangle.
class CONVERSAO
{
public:
  CONVERSAO(VORN &v, SUBEST *s, int mdl, bool calcular)
      : v_(v), s_(s), mdl_(mdl), calcular_(calcular), ids_(modelos(mdl))
  {
  }

  // Depth first, in the order of each point's segments; a frame per point being converted holds
  // the index of its next segment, the node below which that point's network hangs and its voltage.
  void converte(PNO *cabeca, int no, double v)
  {
    std::vector<PASSO> pilha;
    auto visita = [&](PNO *p, int no, double v) {
      // Marked before entra is asked, so a point whose transformer is refused is not tried again
      // through another segment.
      convertidos_.insert(p);
      PASSO q{p, no, v, 1};
      if (entra(q))
        pilha.push_back(q);
    };
    visita(cabeca, no, v);
    while (!pilha.empty()) {
      PASSO &q = pilha.back();
      // Lists count from 1, so an index beyond n means the point's segments are used up.
      if (q.proximo > q.p->segmentos.n) {
        pilha.pop_back();
        continue;
      }
      SEGM *e = q.p->segmentos[q.proximo++];
      if (PNO *f = abaixo(e, q.p)) {
        const double tensao = q.v;
        // The segment is built before its far point, because it creates the node that point hangs
        // on. Both values are taken before visita, whose push may move the frames and leave q
        // dangling.
        const int acima = segmento(e, q.no, tensao);
        visita(f, acima, tensao);
      }
    }
  }

private:
  struct PASSO {
    PNO *p;
    int no;
    double v;
    int proximo;
  };

  // The far point of a passable segment that leads one step down the reader's tree to a point
  // not converted yet; null otherwise.
  PNO *abaixo(const SEGM *e, const PNO *p) const
  {
    // Only 0, an open switch, blocks. The -1 of an end without a switch passes.
    if (VORN::estadochave(e, 1) == 0 || VORN::estadochave(e, 2) == 0)
      return nullptr;
    PNO *f = nullptr;
    if (e->ponto1 == p)
      f = e->ponto2;
    if (e->ponto2 == p)
      f = e->ponto1;
    // The parent test keeps the walk on the reader's tree, so a segment that closes a loop between
    // branches is left out. The set handles parallel segments: the first leads to the far point,
    // the second finds it converted.
    if (!f || f->pai != p || convertidos_.count(f))
      return nullptr;
    return f;
  }

  // The point itself: its feeder count and voltage, its transformer, its one-terminal devices.
  // False when nothing below it is converted.
  bool entra(PASSO &q)
  {
    if (auto *n = dynamic_cast<NODE *>(q.p)) {
      // Raised before the point's devices are built, so they carry the new number, while the
      // segment that led here keeps the previous one.
      if (n->tip == "ALIMENT")
        ++numeroalimentadorvorn;
      // Only done with a sink set. A node declaring 13.8 under a network at 34.5 gives 13.8 to its
      // own loads and to all below it, until another point changes it.
      if (v_.notifica && n->ten != 0.0 && std::fabs(n->ten - q.v) > 1.0) {
        v_.reporta(0, " . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO NÓ " + n->nome +
                          " - ASSUMINDO TENSÃO DO NÓ",
                   IGN);
        q.v = n->ten;
      }
    } else if (auto *t = dynamic_cast<TRAF *>(q.p)) {
      // No frame is pushed after a refusal, so the transformer's own loads are skipped along with
      // the network below it.
      if (!transformador(t, q))
        return false;
    }
    // Comes after the transformer, which has moved q to the secondary node and voltage, so the
    // loads hang there.
    for (int i = 1; i <= q.p->cargas.n; ++i)
      umterminal(q.p, q.p->cargas[i], q.no, q.v);
    return true;
  }

  // A model of the library installed on the device, or null when the library lacks it.
  MODEL *instala(DEVICE *d, const char *id)
  {
    // The holder frees the model if setmodel throws; after that the device keeps it.
    std::unique_ptr<MODEL> m(newmodel(id));
    if (!m)
      return nullptr;
    d->setmodel(m.get());
    return m.release();
  }

  // Accepts the null that instala may return, so callers need not test it.
  void parametros(MODEL *m, std::initializer_list<PARAM> ps)
  {
    if (m)
      for (const PARAM &p : ps)
        m->setvalor(p.nome, p.valor, p.unid);
  }

  // The installed model as the default of the static set, a dynamic one, untouched, in the other.
  void guarda(DEVICE *d, MODEL *estatico, const char *dinamico = nullptr)
  {
    guardamodelo(d, estatico, v_.aplicativoestatico.c_str(), 1);
    if (dinamico)
      if (MODELOEMPRESTADO m = emprestamodelo(dinamico))
        guardamodelo(d, m.get(), v_.aplicativodinamico.c_str(), 0);
  }

  // The new device stays owned here until the substation has taken it, so a throw while adding
  // does not leak it. logico and shunt follow the same pattern.
  template <class T>
  T *serie(T *novo, int id1, int id2)
  {
    std::unique_ptr<T> dono(novo);
    s_->addserie(novo, id1, id2);
    return dono.release();
  }

  template <class T>
  T *logico(T *novo, int id1, int id2)
  {
    std::unique_ptr<T> dono(novo);
    s_->addlogico(novo, id1, id2);
    // Closed at once: segments with an open switch are refused by abaixo before they get here, so
    // what is built must conduct.
    novo->state()->fecha(0, 0);
    return dono.release();
  }

  template <class T>
  T *shunt(T *novo, int id)
  {
    std::unique_ptr<T> dono(novo);
    s_->addshunt(novo, id);
    return dono.release();
  }

  // A picture at the point's coordinates for a node that has none, when both are non-zero.
  void pictno(int id, const PNO *p)
  {
    if (p->cox == 0.0 || p->coy == 0.0)
      return;
    NO *no = s_->buscano(id);
    if (!no || no->pict())
      return;
    auto *pc = new PICT("NO", PICT_LIVRE);
    auto *t = new PTO(pc, "");
    // Narrowing to float keeps about seven significant digits of the coordinate.
    t->x(1) = static_cast<float>(p->cox);
    t->y(1) = static_cast<float>(p->coy);
    no->setpict(pc);
  }

  // A line between the segment's ends; a zero coordinate takes the other end's.
  void pictlinha(DEVICE *d, const SEGM *e)
  {
    if (d->pict() || !e->ponto1 || !e->ponto2)
      return;
    const PNO *a = e->ponto1, *b = e->ponto2;
    auto *pc = new PICT("RAMAL", PICT_LIVRE);
    auto *l = new LINE(pc, "");
    // Each coordinate is replaced separately: ends (0, 50) and (100, 80) give a line from (100,
    // 50) to (100, 80).
    l->x(1) = static_cast<float>(a->cox != 0.0 ? a->cox : b->cox);
    l->y(1) = static_cast<float>(a->coy != 0.0 ? a->coy : b->coy);
    l->x(2) = static_cast<float>(b->cox != 0.0 ? b->cox : a->cox);
    l->y(2) = static_cast<float>(b->coy != 0.0 ? b->coy : a->coy);
    d->setpict(pc);
  }

  // The transformer of a TRAF point between a new node (its secondary, terminal 1) and the
  // upstream node (its primary, terminal 2); below it the new node at the secondary voltage. False
  // for a record whose impedance cannot be worked out.
  bool transformador(TRAF *t, PASSO &q)
  {
    const bool semres = t->res == 0.0, semrea = t->rea == 0.0;
    // A zero res or rea means undeclared and is derived from the rating, which is why pno matters
    // only then, while ts is needed in any case as the base voltage. The negated comparisons
    // refuse NaN too, and nothing has been created yet at this point.
    if (!(std::fabs(t->ts) > 0.0) || (!(std::fabs(t->pno) > 0.0) && (semres || semrea))) {
      v_.reporta(0, " . TENSÃO SECUNDÁRIA OU POTÊNCIA NOMINAL NULA PARA O TRANSFORMADOR " + t->nome +
                        " - TRANSFORMADOR E REDE A JUSANTE NÃO IMPORTADOS",
                 IGN);
      return false;
    }
    const int novo = s_->newno();
    TRANSF *tr = serie(new TRANSF(t->nome.c_str(), 1, t->ts, t->tp, mdl_), novo, q.no);
    // Everything is referred to the secondary. With ts 13.8, pno 10, tcc 8 and MVAbase 100, X is
    // 0.08 * 190.44 / 10 = 1.5235 ohm, over 1.9044 gives 0.8 per unit. A pcu of 50 gives R 0.0952
    // ohm, or 0.05.
    const double ts2 = t->ts * t->ts, zb = ts2 / MVAbase;
    const double R = (semres ? 0.001 * t->pcu * ts2 / (t->pno * t->pno) : t->res) / zb;
    double X = (semrea ? 0.01 * t->tcc * ts2 / t->pno : t->rea) / zb;
    tr->setsnom(t->pno);
    tr->setsmax(t->pno * t->css);
    MODEL *m = instala(tr, ids_.trafo);
    *tr->usr3() = numeroalimentadorvorn;
    if (std::fabs(t->tp - q.v) > 1.0)
      v_.reporta(0, " . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO TRANSFORMADOR " + t->nome, IGN);
    // The limits hold on the transformer's own rating.
    if (v_.notifica && std::fabs(t->pno) > 0.0) {
      // Converts between the two bases: X 0.8 with pno 10 on 100 MVA is 0.08 on the transformer's
      // rating. With a minimum of 0.1, X would become 0.1 * 10 = 1.0.
      const double proprio = MVAbase / std::fabs(t->pno);
      if (X / proprio < v_.reatanciatrafomin) {
        v_.reporta(0, " . REATÂNCIA MENOR QUE " + numero("%.1f", v_.reatanciatrafomin * 100.0) +
                          "% PARA O TRANSFORMADOR " + t->nome + " - ASSUMINDO VALOR DEFAULT",
                   IGN);
        X = v_.reatanciatrafomin * proprio;
      }
      if (X / proprio > v_.reatanciatrafomax) {
        v_.reporta(0, " . REATÂNCIA MAIOR QUE " + numero("%.1f", v_.reatanciatrafomax * 100.0) +
                          "% PARA O TRANSFORMADOR " + t->nome + " - ASSUMINDO VALOR DEFAULT",
                   IGN);
        X = v_.reatanciatrafomax * proprio;
      }
    }
    parametros(m, {{"R", R, "%"}, {"X", X, "%"}, {"tap", 1.0, " "}});
    guarda(tr, m);
    pictno(novo, t);
    pictno(q.no, t);
    // Last, because the picture of the primary above still needs the upstream node in q.no.
    q.no = novo;
    q.v = t->ts;
    return true;
  }

  // A load, capacitor or generator of the point at the node; other kinds are not converted.
  void umterminal(const PNO *p, const LOAD *c, int no, double v)
  {
    enum { CARGA_, CAPACITOR_, GERADOR_ } tipo;
    if (c->tip == "CONSUMIDOR" || c->tip == "IMPORTANTE")
      tipo = CARGA_;
    else if (c->tip == "CAPACITOR")
      tipo = CAPACITOR_;
    else if (c->tip == "AUTOPRODUTOR")
      tipo = GERADOR_;
    else
      return;
    // Indexed by tipo, so the order must follow the enum. The capacitor's 0 makes its whole power
    // reactive.
    const double fppadrao[] = {0.9, 0.0, 0.928};
    // A zero aju or cos means undeclared. k scales P and Q but not the rated power set below,
    // which is S alone.
    const double S = c->pot * 0.001, k = c->aju != 0.0 ? c->aju : 1.0;
    const double fp = c->cos != 0.0 ? c->cos : fppadrao[tipo];
    // A load of pot 500 without cos or aju has S 0.5 and fp 0.9; on 100 MVA, P is 0.0045 and Q
    // 0.00218.
    const double P = S * k * fp / MVAbase;
    // The clamp gives Q 0 instead of NaN when a declared cos exceeds 1.
    const double Q = std::sqrt(std::max(0.0, 1.0 - fp * fp)) * S * k / MVAbase;
    const bool tri = mdl_ == 3;
    const char *nome = p->nome.c_str();
    SHUNT *d;
    if (tipo == CARGA_)
      d = shunt(new CARGA(nome, 1, mdl_), no);
    else if (tipo == CAPACITOR_)
      d = shunt(new CAPACTR(nome, 1, mdl_), no);
    else
      d = shunt(new GERADOR(nome, 1, mdl_), no);
    // The initial state counts consumption as positive, so a generator's power is negated here,
    // while its model parameters below keep the positive values.
    d->state()->setpotenciainicial(tipo == CARGA_ ? pot(P, Q) : tipo == CAPACITOR_ ? pot(0.0, Q) : pot(-P, -Q), 0);
    d->setvnom(v);
    d->setsnom(S);
    const char *id = tipo == CARGA_ ? ids_.carga : tipo == CAPACITOR_ ? ids_.capacitor : ids_.gerador;
    MODEL *m = instala(d, id);
    *d->usr3() = numeroalimentadorvorn;
    // In the three-phase models each phase receives the full per-unit value, not a third of it.
    if (tipo == CARGA_ && !tri)
      parametros(m, {{"P", P, "MW"}, {"Q", Q, "Mvar"}});
    else if (tipo == CARGA_)
      parametros(m, {{"Pa", P, "MW"}, {"Pb", P, "MW"}, {"Pc", P, "MW"},
                     {"Qa", Q, "Mvar"}, {"Qb", Q, "Mvar"}, {"Qc", Q, "Mvar"}});
    else if (tipo == CAPACITOR_ && !tri)
      parametros(m, {{"Q", Q, "Mvar"}});
    else if (tipo == CAPACITOR_)
      parametros(m, {{"Qa", Q, "Mvar"}, {"Qb", Q, "Mvar"}, {"Qc", Q, "Mvar"}});
    else {
      parametros(m, {{"P", P, "MW"}, {"Q", Q, "Mvar"}, {"Vref", 1.0, "pu"},
                     {"Qmn", -999.0, "Mvar"}, {"Qmx", 999.0, "Mvar"}});
      if (tri)
        parametros(m, {{"Sbase", S, "MVA"}, {"Irneg", 0.0, "pu"}, {"Iineg", 0.0, "pu"},
                       {"Irzer", 0.0, "pu"}, {"Iizer", 0.0, "pu"}});
    }
    // A capacitor has no dynamic counterpart in the model set, so only its static model is stored.
    guarda(d, m, tipo == CARGA_ ? ids_.cargadin : tipo == GERADOR_ ? ids_.geradordin : nullptr);
    pictno(no, p);
  }

  // The switch at a segment end, from a new node to the upstream node; returns the new node.
  int chave(const SEGM *e, int extremo, int no, double v)
  {
    const std::string nome = (extremo == 1 ? "CHV1-" : "CHV2-") + e->nome;
    const std::string &dc = extremo == 1 ? e->dc1 : e->dc2;
    const int novo = s_->newno();
    LOGICO *l;
    // Called only for ends with a closed switch, so dc names some device here; whatever is not
    // "DISJUNCTOR" becomes a SECCND.
    if (dc == "DISJUNCTOR")
      l = logico(new DISJNT(nome.c_str(), 1, 1, mdl_), novo, no);
    else
      l = logico(new SECCND(nome.c_str(), 1, 1, mdl_), novo, no);
    l->setvnom(v);
    *l->usr3() = numeroalimentadorvorn;
    return novo;
  }

  // Switch 1, line section or zero-impedance link, switch 2; returns the node the far point
  // hangs on.
  int segmento(SEGM *e, int no, double v)
  {
    const TotaisSegmento t = totalizasegmento(e, v_.frequencia, calcular_);
    if (VORN::estadochave(e, 1) == 1)
      no = chave(e, 1, no, v);
    // At 13.8 kV on 100 MVA zb is 1.9044 ohm, so 0.1 ohm becomes 0.0525 and 47.1e-6 S becomes
    // 8.97e-5.
    const double zb = v * v / MVAbase;
    double R1 = t.R1 / zb, X1 = t.X1 / zb, R0 = t.R0 / zb, X0 = t.X0 / zb;
    const double B1 = t.B1 * zb, B0 = t.B0 * zb;
    const double rmin = v_.resistenciaminima, xmin = v_.reatanciaminima;
    if (v_.notifica) {
      const std::string percentual = numero("%.4f", xmin * 100.0);
      // Setting the values exactly to the minima makes both checks below fail, as they compare
      // strictly, and sends the segment to the link branch.
      if (t.L < v_.comprimentominimo) {
        v_.reporta(0, " . COMPRIMENTO TOTAL DO SEGMENTO " + e->nome + " MENOR QUE " +
                          numero("%.1f", v_.comprimentominimo) +
                          " METROS - ASSUMINDO TRECHO COM IMPEDANCIA NULA",
                   IGN);
        R1 = R0 = rmin;
        X1 = X0 = xmin;
      }
      // Only the reactances are raised; R1 is above its minimum, so the segment remains a line
      // section.
      if (R1 > rmin && X1 < xmin) {
        v_.reporta(0, " . REATÂNCIA MENOR QUE " + percentual + "% PARA O SEGMENTO " + e->nome +
                          " - ASSUMINDO VALOR DEFAULT",
                   IGN);
        X1 = X0 = xmin;
      }
      if (R1 < rmin && X1 < xmin) {
        v_.reporta(0, " . RESISTÊNCIA E REATÂNCIA MENOR QUE " + percentual + "% PARA O SEGMENTO " +
                          e->nome + " - ASSUMINDO TRECHO COM IMPEDANCIA NULA",
                   IGN);
        R1 = R0 = rmin;
        X1 = X0 = xmin;
      }
    }
    const int novo = s_->newno();
    // One value strictly above its minimum is enough for a line section. Without a sink the
    // unadjusted totals are judged here.
    if (R1 > rmin || X1 > xmin) {
      RAMAL *r = serie(new RAMAL(e->nome.c_str(), 1, mdl_), novo, no);
      r->setvnom(v);
      // kV times A times 0.001 gives MVA: 13.8 kV and 300 A make 7.17.
      r->setsnom(std::sqrt(3.0) * v * t.Imax * 0.001);
      *r->usr3() = numeroalimentadorvorn;
      MODEL *m = instala(r, ids_.ramal);
      if (mdl_ == 3)
        parametros(m, {{"Rpos", R1, "%"}, {"Xpos", X1, "%"}, {"Bpos", B1, "Mvar"},
                       {"Rzer", R0, "%"}, {"Xzer", X0, "%"}, {"Bzer", B0, "Mvar"}});
      else
        parametros(m, {{"R", R1, "%"}, {"X", X1, "%"}, {"B", B1, "Mvar"}});
      guarda(r, m);
      pictlinha(r, e);
      r->compr = t.L;
    } else {
      DISP_LOG *l = logico(new DISP_LOG(e->nome.c_str(), 1, 1, mdl_), novo, no);
      l->setvnom(v);
      *l->usr3() = numeroalimentadorvorn;
      pictlinha(l, e);
    }
    // Switch 2 must hang below the section just built, so the upstream node moves on first.
    no = novo;
    if (VORN::estadochave(e, 2) == 1)
      no = chave(e, 2, no, v);
    return no;
  }

  VORN &v_;
  SUBEST *s_;
  int mdl_;
  bool calcular_;
  const MODELOSVORN &ids_;
  std::unordered_set<const PNO *> convertidos_;
};

// The first identifier of the phase model's set that the model library lacks, or null.
const char *modeloausente(int mdl)
{
  const MODELOSVORN &m = modelos(mdl);
  // The dynamic models are checked as well, because guarda would later skip an absent one
  // silently.
  for (const char *id : {m.trafo, m.carga, m.cargadin, m.capacitor, m.gerador, m.geradordin, m.ramal})
    if (isbuiltinmodel(id) == 0)
      return id;
  return nullptr;
}

} // namespace

void converteponto(VORN &vorn, SUBEST *s, PNO *p, int no, double v, int mdl, bool calcular)
{
  VERIFICA(mdl == 1 || mdl == 3);
  if (!s || !p)
    return;
  INDICEMODELOS indice;
  // Keeps the conductor list published until the walk ends, by return or by exception.
  INDICECABOS cabos;
  CONVERSAO(vorn, s, mdl, calcular).converte(p, no, v);
}

std::string convert(VORN &vorn, DEVICE *alvo, PNO *cabeca, bool calcular, const char *modo)
{
  auto *s = alvo ? dynamic_cast<SUBEST *>(alvo->container()) : nullptr;
  if (!s)
    return "PONTO DE CONEXÃO FORA DE SUBESTAÇÃO - ALIMENTADOR NÃO IMPORTADO";
  // Used only above the first change to the case, so each refusal leaves the substation as it was.
  auto recusa = [&](const std::string &motivo) {
    vorn.reporta(0, " . " + motivo, IGN);
    return motivo;
  };
  const std::string nomealvo = alvo->name();
  if (!cabeca)
    return recusa("ALIMENTADOR SEM PONTO DE ORIGEM - ALIMENTADOR NÃO IMPORTADO");
  const bool barra = std::strcmp(alvo->type(), "BARMTO") == 0;
  const bool carga = std::strcmp(alvo->type(), "CARGA") == 0;
  if (!barra && !carga)
    return recusa("PONTO DE CONEXÃO " + nomealvo + " NÃO É BARRAMENTO NEM CARGA - ALIMENTADOR NÃO IMPORTADO");
  int no;
  double vcon;
  if (barra) {
    auto *b = static_cast<BARMTO *>(alvo);
    no = b->id();
    vcon = b->vnom();
  } else {
    // A load is reached through its node, which is null when disconnected; a bus bar is itself the
    // node.
    auto *c = static_cast<SHUNT *>(alvo);
    if (!c->no())
      return recusa("CARGA " + nomealvo + " DESCONECTADA - ALIMENTADOR NÃO IMPORTADO");
    no = c->no()->id();
    vcon = c->vnom();
  }
  const int mdl = alvo->model3ph();
  if (mdl != 1 && mdl != 3)
    return recusa("MODELO DE FASES " + std::to_string(mdl) + " NO PONTO DE CONEXÃO " + nomealvo +
                  " (SÓ 1 OU 3) - ALIMENTADOR NÃO IMPORTADO");
  // The negated comparison catches NaN, and isfinite an infinite voltage.
  if (!(vcon > 0.0) || !std::isfinite(vcon))
    return recusa("TENSÃO NOMINAL NULA NO PONTO DE CONEXÃO " + nomealvo + " - ALIMENTADOR NÃO IMPORTADO");
  if (const char *id = modeloausente(mdl))
    return recusa("MODELO " + std::string(id) + " AUSENTE DA BIBLIOTECA - ALIMENTADOR NÃO IMPORTADO");

  // Node, voltage and phase model were read beforehand; alvo must not be used after this when it
  // was a load.
  if (carga)
    s->delshunt(static_cast<SHUNT *>(alvo));
  const NODE *n = dynamic_cast<const NODE *>(cabeca);
  const std::string &rotulo = n && n->tip == "ALIMENT" ? n->eti : cabeca->nome;
  const std::string nomedj = "DJ-VORN (" + rotulo + ")";
  auto dj = std::make_unique<DISJNT>(nomedj.c_str(), 1, 1, mdl);
  dj->setvnom(vcon);
  // The feeder hangs on this new node, so the breaker separates it from the target's node.
  const int liga = s->newno();
  s->addlogico(dj.get(), liga, no);
  dj.release()->state()->fecha(0, 0);

  vorn.reporta(0, "IMPORTANDO ALIMENTADOR DO ARQUIVO VORN ...", PROC);
  vorn.reporta(0, carga ? " . Substituindo Carga por ALIMENTADOR" : " . Adicionando ALIMENTADOR em Barramento", PROC);
  vorn.reporta(0, " . Adicionando Disjuntor de Conexão DJ-VORN", PROC);
  GRAFO *g = s->grafo();
  // Taken after the load's removal and the breaker's insertion, so the counts reported at the end
  // cover the converted feeder only.
  const int nos0 = g->maxno(), ramos0 = g->maxramo(), shunts0 = g->maxgrnd();
  std::string erro;
  const std::string m = modo ? modo : "";
  if (m == "NORMAL" || m == "COMPACT") {
    try {
      converteponto(vorn, s, cabeca, liga, vcon, mdl, calcular);
    } catch (const EXCEPTION &e) {
      // Only EXCEPTION is caught; the closing reports then still count what was built before it.
      erro = e.msg();
      vorn.reporta(0, " . " + erro, IGN);
    }
  }
  vorn.reporta(0, "IMPORTAÇÃO DO ALIMENTADOR FINALIZADA", PROC);
  vorn.reporta(g->maxno() - nos0, " . Número de Nós Importados ", PROC);
  vorn.reporta(g->maxgrnd() - shunts0, " . Número de Cargas/Capacitores/Geradores Importados ", PROC);
  vorn.reporta(g->maxramo() - ramos0, " . Número de Chaves e Ramais Importados ", PROC);
  return erro;
}
