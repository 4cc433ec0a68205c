/*
 * Turns the record lists left by the card reader into a network inside an existing SEE. The whole
 * run happens in one Conversao object, whose steps depend on one another: areas and companies,
 * phase-shift references, substations and sections, then series and ground devices, and last the
 * mutual couplings and line shunts. Steps hand results on through the records themselves, as
 * `barramento` on buses and `dispositivo` on circuits, and through lookup maps keyed by number. A
 * card the network refuses ends the run with an EXCEPTION naming the card's line and block, while
 * a broken expectation between steps goes to `errointerno`.
 */
#include "io/import/anafasconv.h"

#include "io/import/anafas.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Only the first two characters decide: "D" and "DN" both give 2, "YN" gives 0, and "Y" gives 1.
// An empty string also ends up as 1.
int codigoconexao(const std::string &conexao)
{
  if (!conexao.empty() && conexao[0] == 'D')
    return 2;
  return conexao.size() > 1 && conexao[1] == 'N' ? 0 : 1;
}

namespace
{

const char *const LINHAERRO = "*** Importacao ANAFAS interrompida por condicao de erro ***";

// Formats in two passes, the first with a null buffer just to learn the length. An empty or failed
// result gives an empty string.
std::string formata(const char *formato, ...)
{
  va_list ap;
  va_start(ap, formato);
  va_list aq;
  // The measuring pass uses up `ap`, so the writing pass needs its own copy, taken beforehand.
  va_copy(aq, ap);
  int k = std::vsnprintf(nullptr, 0, formato, ap);
  va_end(ap);
  std::string r(k > 0 ? (size_t)k : 0, '\0');
  // The size passed is one more than the string's length because vsnprintf also writes a
  // terminator, which lands on the one the string already keeps.
  if (k > 0)
    std::vsnprintf(r.data(), r.size() + 1, formato, aq);
  va_end(aq);
  return r;
}

// A summary label: the text padded with blanks to 27 characters, then ": ".
std::string rotulo(const char *texto)
{
  std::string r = texto;
  if (r.size() < 27)
    r.append(27 - r.size(), ' ');
  return r + ": ";
}

typedef std::unique_ptr<MODEL> Modelo;

// State of a single conversion. It borrows the importer and the system by reference and deletes
// neither; the pointers in its maps are lookups, not owners. `executa` is the entry point, and the
// other methods assume its order of calls.
struct Conversao {
  ANAFAS &a;
  SEE &see;
  AREA *raiz;

  // Finders over what the conversion built, in place of searches of the whole tree: the system
  // starts empty and only the conversion adds to it, so they answer what the searches would.
  std::unordered_map<int, AREA *> areas;       // AREA::buscaareaid from the root, memoised
  std::unordered_map<int, EMPRESA *> empresas; // SEE::buscaempresaid, memoised
  std::unordered_map<int, BARMTO *> secoes;    // the one section of each bus number while grouping
  // Counts instead of a plain set, because merging substations gives back one use of a name while
  // another substation may still carry it. An entry may therefore remain with count 0.
  std::unordered_map<std::string, int> nomes;  // names of the substations in the tree

  // Devices made, by circuit type, and couplings and line shunts.
  int nlt = 0, ncb = 0, ntr = 0, ncs = 0, nug = 0, ncr = 0, nrc = 0, nta = 0, nmut = 0, nshl = 0;
  // True until the first 'G' circuit in list order has been built; that one gets the
  // voltage-reference model and later ones the P, Q model.
  bool primeirogerador = true;

  Conversao(ANAFAS &imp, SEE &s) : a(imp), see(s), raiz(s.area()) {}

  void registra(int n, const std::string &texto, const char *status)
  {
    if (a.log)
      a.log(n, texto.c_str(), status);
  }

  // A failure of the network operations on one card: the card's line and the network's message.
  [[noreturn]] void falha(int linha, const char *bloco, const EXCEPTION &e)
  {
    registra(-1, LINHAERRO, "");
    throw EXCEPTION(formata("Linha %5u [%s]: %s", (unsigned)linha, bloco, e.msg()));
  }

  // A failed search is remembered too, as null. Whoever adds an area must therefore overwrite the
  // entry, as `criaarea` does, or the new area would stay invisible here.
  AREA *area(int numero)
  {
    auto it = areas.find(numero);
    if (it != areas.end())
      return it->second;
    AREA *r = raiz->buscaareaid(numero);
    areas.emplace(numero, r);
    return r;
  }

  // Remembers null results in the same way as `area`, so a new company must be stored over the old
  // entry.
  EMPRESA *empresa(int numero)
  {
    auto it = empresas.find(numero);
    if (it != empresas.end())
      return it->second;
    EMPRESA *e = see.buscaempresaid(numero);
    empresas.emplace(numero, e);
    return e;
  }

  // Walks the area tree recursively, with indexes starting at 1. It has to run before the first
  // `criasubest`, so that names already in the tree are counted when new ones are chosen.
  void cataloga(AREA *ar)
  {
    for (int i = 1; i <= ar->maxsubest(); ++i)
      ++nomes[ar->subest(i)->name()];
    for (int i = 1; i <= ar->maxarea(); ++i)
      cataloga(ar->area(i));
  }

  Modelo modelo(const char *id)
  {
    Modelo m(newmodel(id));
    if (!m)
      a.erro(2, 0);
    return m;
  }

  static SUBEST *subest(BARMTO *b) { return b ? dynamic_cast<SUBEST *>(b->container()) : nullptr; }

  // Usable only for buses that already have a section. After `barras` that holds for all records
  // in the list, so a failure here means the steps ran out of order.
  BARMTO *secao(ANAFAS::DBAR *b)
  {
    if (!b || !b->barramento)
      a.errointerno("barramento");
    return b->barramento;
  }

  SUBEST *subestde(ANAFAS::DBAR *b)
  {
    SUBEST *s = subest(secao(b));
    if (!s)
      a.errointerno("subestacao");
    return s;
  }

  // ------------------------------------------------------------------------------------------
  // Areas and companies

  void criaarea(int numero, const std::string &nome)
  {
    // Area and company are tested separately because either may exist without the other. Only a
    // new area raises `nareas`. The map is written by assignment, not `emplace`, because the test
    // just made has stored a null under this number.
    if (!area(numero)) {
      AREA *ar = new AREA(numero, nome.c_str());
      raiz->addarea(ar);
      areas[numero] = ar;
      ++a.nareas;
    }
    if (!empresa(numero)) {
      EMPRESA *e = new EMPRESA(numero, nome.c_str());
      see.addempresa(e);
      empresas[numero] = e;
    }
  }

  void criaareas()
  {
    // Area cards go first so that their names win; the bus pass then adds only numbers no card
    // declared. For example, area 7 found only on buses becomes "Area [7] definida em DBAR".
    // Number 0 means no area and creates nothing.
    for (ANAFAS::DARE *d : a.dare)
      criaarea(d->numero, d->nome);
    std::unordered_set<int> vistas;
    for (ANAFAS::DBAR *b : a.dbar)
      if (b->area != 0 && vistas.insert(b->area).second)
        criaarea(b->area, formata("Area [%u] definida em DBAR", (unsigned)b->area));
  }

  // ------------------------------------------------------------------------------------------
  // Phase-shift references: each pass starts at the unassigned bus of highest base voltage, the
  // first in list order among equals. Taking the candidates in that order once, skipping those a
  // pass reached, picks the same buses as searching again after every pass.

  void referencias()
  {
    std::vector<ANAFAS::DBAR *> cand;
    for (ANAFAS::DBAR *b : a.dbar)
      if (b->tipo != 1 && b->vbase > -1.0)
        cand.push_back(b);
    std::stable_sort(cand.begin(), cand.end(),
                     [](const ANAFAS::DBAR *x, const ANAFAS::DBAR *y) { return x->vbase > y->vbase; });
    for (ANAFAS::DBAR *b : cand)
      if (b->defasagem == ANAFAS::SEMDEFASAGEM) {
        // The starting bus is the zero of its pass, and `marcadefasagem` requires it to be set
        // before the call. With base voltages 138, 500 and 500 in list order, the second bus
        // starts first; the third starts a pass only if the first pass did not reach it.
        b->defasagem = 0;
        a.marcadefasagem(b);
      }
  }

  // ------------------------------------------------------------------------------------------
  // Substations and busbar sections

  SUBEST *criasubest(ANAFAS::DBAR *b, AREA *alvo)
  {
    // The place in the tree comes from `alvo`, but the owner comes from the bus's own area, so the
    // two can differ when a circuit's area decided `alvo`. The name is counted only after it has
    // been chosen, otherwise it would collide with itself.
    const std::string nome = nomesubest(nomes, b->nome, (unsigned)b->numero);
    SUBEST *s = new SUBEST(b->numero, nome.c_str());
    alvo->addsubest(s);
    ++nomes[nome];
    ++a.nsubest;
    if (EMPRESA *e = empresa(b->area))
      e->addcontainer(s, nullptr);
    return s;
  }

  BARMTO *criasecao(ANAFAS::DBAR *b, SUBEST *s)
  {
    BARMTO *sec = new BARMTO(b->numero, b->nome.c_str(), 0.0, 3);
    // The section still belongs to this method if the substation refuses it, so it is deleted
    // before the error is passed on with the bus card's line.
    try {
      s->addbarmto(sec);
    } catch (const EXCEPTION &e) {
      delete sec;
      falha(b->linha, "DBAR", e);
    }
    // Both links are needed: the record's pointer serves the device steps, and the map lets
    // `agrupa` find the section by bus number.
    b->barramento = sec;
    secoes.emplace(b->numero, sec);
    if (EMPRESA *e = empresa(b->area))
      e->adddevice(sec);
    return sec;
  }

  BARMTO *secaonumero(int numero)
  {
    auto it = secoes.find(numero);
    return it == secoes.end() ? nullptr : it->second;
  }

  // Puts the two ends of each transformer, series element and short line into one substation,
  // creating, extending or merging substations as circuits come in list order. Ordinary lines join
  // nothing. Circuits 1-2 and 3-4 make two substations; a later 2-3 merges them, and `nsubest`
  // goes from 2 back to 1.
  void agrupa()
  {
    for (ANAFAS::DCIR *c : a.dcir) {
      // A short line with couplings has to become a line before the grouping test below. Left as
      // 'J' it would be built as a RAMAL, and `mutuas` accepts only LT devices.
      if (c->tipo == 'J' && c->mutuas.n > 0)
        c->tipo = 'L';
      if (!c->barrade || !c->barrapara)
        continue;
      if (c->tipo != 'T' && c->tipo != 'S' && c->tipo != 'J')
        continue;
      ANAFAS::DBAR *de = c->barrade, *para = c->barrapara;
      de->barramento = secaonumero(de->numero);
      para->barramento = secaonumero(para->numero);
      // The card's area is kept only if it is the to-bus's area; otherwise the from-bus's area
      // replaces it. With buses in areas 3 and 5, a card saying 5 keeps 5 and a card saying 7
      // becomes 3. `serie` later uses the result to pick the owner.
      c->area = para->area == c->area ? para->area : de->area;
      AREA *alvo = area(c->area);
      if (!alvo)
        alvo = raiz;

      if (!de->barramento && !para->barramento) {
        SUBEST *s = criasubest(de, alvo);
        criasecao(de, s);
        criasecao(para, s);
      } else if (!de->barramento) {
        SUBEST *s = subestde(para);
        if (!s->buscabarmto(de->numero))
          criasecao(de, s);
      } else if (!para->barramento) {
        SUBEST *s = subestde(de);
        if (!s->buscabarmto(para->numero))
          criasecao(para, s);
      } else {
        SUBEST *s1 = subestde(de), *s2 = subestde(para);
        if (s1 != s2) {
          // The name is copied before the merge because `s2` must not be read once `s1` has
          // absorbed it.
          std::string nome = s2->name();
          if (!s1->fundesubest(s2))
            a.errointerno("fundesubest");
          --nomes[nome];
          --a.nsubest;
        }
      }
    }
  }

  void barras()
  {
    // Buses that no grouping circuit touched each get a substation of their own, in their own area
    // or under the root when that area is not found.
    for (ANAFAS::DBAR *b : a.dbar)
      if (!b->barramento) {
        AREA *alvo = area(b->area);
        SUBEST *s = criasubest(b, alvo ? alvo : raiz);
        criasecao(b, s);
      }
    for (ANAFAS::DBAR *b : a.dbar) {
      if (a.peco)
        b->angpre += (b->defasagem == ANAFAS::SEMDEFASAGEM ? 0 : b->defasagem) * 0.017453292519943295;
      BARMTO *sec = secao(b);
      // Voltages are set before any device exists because the device steps read them back: `serie`
      // and `terra` take `vnom` from the section, and the first generator takes its reference from
      // the section's state.
      sec->state()->settensaoinicial(tens(b->vpre, b->angpre, POLAR));
      sec->setvnom(b->vbase);
    }
  }

  // ------------------------------------------------------------------------------------------
  // Devices

  // An open breaker at each terminal of a series device that is off.
  void desligaserie(SERIE *d, const ANAFAS::DCIR *c)
  {
    for (int term = 1; term <= 2; ++term) {
      unsigned de = (unsigned)(term == 1 ? c->de : c->para);
      unsigned para = (unsigned)(term == 1 ? c->para : c->de);
      DISJNT *dj = new DISJNT(formata("DJ%u-%u", de, para).c_str(), 1, 1, 3);
      d->inserelogico(dj, term, 0);
      // A breaker without a container was not taken by the device, so it is still ours to delete.
      if (!dj->container()) {
        delete dj;
        a.errointerno("inserelogico");
      }
      dj->state()->abre(0, -1);
    }
  }

  void desligashunt(SHUNT *d, const std::string &nome)
  {
    DISJNT *dj = new DISJNT(nome.c_str(), 1, 1, 3);
    d->inserelogico(dj, 0);
    if (!dj->container()) {
      delete dj;
      a.errointerno("inserelogico");
    }
    dj->state()->abre(0, -1);
  }

  // Gives the common voltage when both ends agree exactly, and 1.0 when they differ.
  static double vnomserie(double u1, double u2) { return u1 == u2 ? u1 : 1.0; }

  // Builds the device of a circuit between two buses, adds it to the network, then stores its
  // model and opens breakers if the circuit is off. Circuits of other types are left without a
  // device.
  void serie(ANAFAS::DCIR *c)
  {
    if (c->tipo != 'L' && c->tipo != 'J' && c->tipo != 'S' && c->tipo != 'T')
      return;
    if (!c->barrade || !c->barrapara)
      a.errointerno("barra de circuito");
    BARMTO *b1 = secao(c->barrade), *b2 = secao(c->barrapara);
    SUBEST *s1 = subestde(c->barrade), *s2 = subestde(c->barrapara);
    AREA *a1 = dynamic_cast<AREA *>(s1->parent()), *a2 = dynamic_cast<AREA *>(s2->parent());
    double u1 = b1->vnom(), u2 = b2->vnom();
    // The owner is that of the end whose area matches the circuit's; when both match, the to side
    // wins because it is tested last. If neither matches, `dono` stays null and no company
    // receives the device.
    EMPRESA *dono = nullptr;
    if (a1 && c->area == a1->id())
      dono = s1->owner();
    if (a2 && c->area == a2->id())
      dono = s2->owner();
    unsigned de = (unsigned)c->de, para = (unsigned)c->para, cir = (unsigned)c->circuito;

    Modelo m = modelo(c->tipo == 'L'   ? "LT3ph#pi:seq"
                      : c->tipo == 'J' ? "RAMAL3ph#pi:seq"
                      : c->tipo == 'T' ? "TRANSF3ph#ANAFAS"
                      : c->xzer > 0    ? "REATOR3ph#ser"
                                       : "CAPACTR3ph#ser");
    // Grouping put both ends of a transformer, a series capacitor or a cable in one substation.
    if (c->tipo != 'L' && s1 != s2)
      a.errointerno("subestacao de circuito");
    SERIE *dev = nullptr;
    try {
      switch (c->tipo) {
      case 'L': {
        std::unique_ptr<LT> lt(new LT(formata("LT%u-%u(%u)", de, para, cir).c_str(), c->circuito, 3));
        // The line goes under the area on the owner's side. With ends in areas 3 and 5 under
        // different owners and a circuit of area 5, the from-side owner differs from `dono`, so
        // the line goes to `a2`.
        AREA *alvo = s1->owner() == dono ? a1 : a2;
        if (!alvo)
          alvo = raiz;
        // Ownership moves only after the add succeeds: if `addlt` throws, the unique_ptr still
        // frees the line and the handler below reports the card. The other cases follow the same
        // order.
        alvo->addlt(lt.get(), s1, c->de, s2, c->para);
        dev = lt.release();
        ++nlt;
        break;
      }
      case 'J': {
        std::unique_ptr<RAMAL> r(new RAMAL(formata("CB%u-%u(%u)", de, para, cir).c_str(), c->circuito, 3));
        s1->addserie(r.get(), c->de, c->para);
        dev = r.release();
        ++ncb;
        break;
      }
      case 'S': {
        const char *fmt = c->xzer > 0 ? "RS%u-%u(%u)" : "CS%u-%u(%u)";
        std::unique_ptr<DISP_SER> d(new DISP_SER(formata(fmt, de, para, cir).c_str(), c->circuito, 3));
        // The record's impedances are per unit on `MVAbase`, so the ratings are put on that same
        // base.
        d->setsnom(MVAbase);
        d->setsmax(MVAbase);
        s1->addserie(d.get(), c->de, c->para);
        dev = d.release();
        ++ncs;
        break;
      }
      case 'T': {
        std::unique_ptr<TRANSF> t(
            new TRANSF(formata("TR%u-%u(%u)", de, para, cir).c_str(), c->circuito, u1, u2, 3));
        t->setsnom(MVAbase);
        t->setsmax(MVAbase);
        s1->addserie(t.get(), c->de, c->para);
        dev = t.release();
        ++ntr;
        break;
      }
      }
    } catch (const EXCEPTION &e) {
      falha(c->linha, "DCIR", e);
    }
    // `mutuas` finds its two lines through this pointer, so it has to be set before that step.
    c->dispositivo = dev;

    switch (c->tipo) {
    case 'L':
    case 'J':
      dev->setvnom(vnomserie(u1, u2));
      if (c->mutuas.n > 0)
        m->setvalor("MUTUA", 1.0, nullptr);
      m->setvalor("Rpos", c->rpos, nullptr);
      m->setvalor("Rzer", c->rzer, nullptr);
      m->setvalor("Xpos", c->xpos, nullptr);
      m->setvalor("Xzer", c->xzer, nullptr);
      m->setvalor("Bpos", a.peco ? 0.0 : c->bpos, nullptr);
      m->setvalor("Bzer", a.peco ? 0.0 : c->bzer, nullptr);
      break;
    case 'S':
      dev->setvnom(vnomserie(u1, u2));
      // The sign of the zero-sequence reactance has already chosen between reactor and capacitor,
      // so the parameter takes its size only: -0.05 becomes a capacitor with Xc = 0.05.
      m->setvalor(c->xzer > 0 ? "Xr" : "Xc", std::fabs(c->xzer), nullptr);
      break;
    case 'T':
      m->setvalor("Rpos", c->rpos, nullptr);
      m->setvalor("Xpos", c->xpos, nullptr);
      m->setvalor("Rzer", c->rzer, nullptr);
      m->setvalor("Xzer", c->xzer, nullptr);
      m->setvalor("tap", c->tap, nullptr);
      m->setvalor("Cnx1", codigoconexao(c->conexao1), nullptr);
      m->setvalor("Cnx2", codigoconexao(c->conexao2), nullptr);
      m->setvalor("Rntr1", c->rneutro1, nullptr);
      m->setvalor("Xntr1", c->xneutro1, nullptr);
      m->setvalor("Rntr2", c->rneutro2, nullptr);
      m->setvalor("Xntr2", c->xneutro2, nullptr);
      m->setvalor("Defas", c->defasagem, nullptr);
      break;
    }
    // Only a plain pointer is passed, so `m` still deletes the local model on return.
    guardamodelo(dev, m.get(), a.grpest.c_str(), 1);
    if (c->estado == 'D')
      desligaserie(dev, c);
    if (dono)
      dono->adddevice(dev);
  }

  // Builds the device of a circuit with one end at ground. The first switch chooses models and
  // device class, the second fills them in; the device is added to the substation only after that,
  // and its models are stored last.
  void terra(ANAFAS::DCIR *c)
  {
    // strchr also matches the string's terminator, so a zero type would pass the first test; the
    // second one rejects it before the switches could leave `d` null.
    if (!std::strchr("GCHZ", c->tipo) || c->tipo == 0)
      return;
    // Exactly one end should have a bus. If both numbers are 0, the to-side record is null and the
    // check below stops the run.
    ANAFAS::DBAR *bar = c->de != 0 ? c->barrade : c->barrapara;
    if (!bar)
      a.errointerno("barra de circuito");
    BARMTO *sec = secao(bar);
    SUBEST *s = subestde(bar);
    unsigned num = (unsigned)bar->numero;
    bool lado1 = c->de != 0;
    double rn = lado1 ? c->rneutro1 : c->rneutro2;
    double xn = lado1 ? c->xneutro1 : c->xneutro2;
    const std::string &cnx = lado1 ? c->conexao1 : c->conexao2;
    // Without a "YN" connection the neutral has no path to ground, so its impedance is set to the
    // open value. Grounding transformers keep the card's values whatever the connection.
    if (c->tipo != 'Z' && cnx != "YN")
      rn = xn = ANAFASABERTO;

    Modelo m, din;
    std::unique_ptr<SHUNT> d;
    std::string prefixo;
    switch (c->tipo) {
    case 'G': {
      m = modelo(primeirogerador ? "GERADOR3ph#Mdl:V0+" : "GERADOR3ph#Mdl:PQ+");
      din = modelo("GERADOR#GRP");
      Modelo maq = modelo("MaqSincr3ph#Mdl:I");
      Modelo reg = modelo("RegTensao#REF");
      Modelo vel = modelo("CtrlVeloc#REF");
      // Each `release` hands the block over to `din`, so the local pointers no longer delete it.
      din->addblc(maq.release(), 1);
      din->addblc(reg.release(), 1);
      din->addblc(vel.release(), 1);
      prefixo = "UG";
      d.reset(new GERADOR(formata("UG%u", num).c_str(), 1, 3));
      break;
    }
    case 'C':
      m = modelo("CARGA3ph#ANAFAS");
      prefixo = "CR";
      d.reset(new CARGA(formata("CR%u", num).c_str(), 1, 3));
      break;
    case 'H':
      if (c->xzer > 0) {
        m = modelo("REATOR3ph#ANAFAS");
        prefixo = "RT";
        d.reset(new REATOR(formata("RT%u", num).c_str(), 1, 3));
      } else {
        m = modelo("CAPACTR3ph#ANAFAS");
        prefixo = "BC";
        d.reset(new CAPACTR(formata("BC%u", num).c_str(), 1, 3));
      }
      break;
    case 'Z':
      m = modelo("TRANSF3ph#Mdl:Gnd");
      prefixo = "TA";
      d.reset(new DISP_SHT(formata("TA%u", num).c_str(), 1, 3));
      break;
    }
    d->setsnom(MVAbase);
    d->setvnom(sec->vnom());

    switch (c->tipo) {
    case 'G': {
      // The initial power has the opposite sign to the model's P and Q: with `bpos` 0.5 and `bzer`
      // 0.1 the state gets -0.5 - j0.1, while the model gets P = 0.5 and Q = 0.1.
      pot S = a.peco ? pot(0.0) : pot(-c->bpos, -c->bzer);
      d->state()->setpotenciainicial(S, -1);
      if (primeirogerador) {
        tens v = sec->state()->tensaopos(1000);
        double mod = std::abs(v);
        m->setvalor("Vref", mod, nullptr);
        // The angle of a zero built from negative zeros can come out as pi, so a zero voltage is
        // given angle 0 explicitly.
        m->setvalor("Aref", mod == 0 ? 0.0 : std::arg(v), nullptr);
      } else {
        m->setvalor("P", c->bpos, nullptr);
        m->setvalor("Q", c->bzer, nullptr);
      }
      for (MODEL *x : {m.get(), din.get()}) {
        x->setvalor("Sbase", MVAbase, nullptr);
        x->setvalor("unids", c->unidades, nullptr);
      }
      din->setvalor("r", c->rpos, nullptr);
      din->setvalor("xld", c->xpos, nullptr);
      // The card has no negative-sequence values, so the positive-sequence ones are used, in both
      // the static and the dynamic model.
      for (MODEL *x : {m.get(), din.get()}) {
        x->setvalor("Rneg", c->rpos, nullptr);
        x->setvalor("Xneg", c->xpos, nullptr);
        x->setvalor("Rzer", c->rzer, nullptr);
        x->setvalor("Xzer", c->xzer, nullptr);
        x->setvalor("Rntr", rn, nullptr);
        x->setvalor("Xntr", xn, nullptr);
      }
      // Cleared only here because the flag is read twice for the same generator, once for the
      // model and once for its parameters.
      primeirogerador = false;
      ++nug;
      break;
    }
    case 'C':
      d->state()->setpotenciainicial(pot(0.0), -1);
      // In PECO files the positive sequence of a load is left open, so only its zero-sequence
      // branch remains.
      m->setvalor("Rpos", a.peco ? ANAFASABERTO : c->rpos, nullptr);
      m->setvalor("Xpos", a.peco ? ANAFASABERTO : c->xpos, nullptr);
      m->setvalor("Rzer", c->rzer, nullptr);
      m->setvalor("Xzer", c->xzer, nullptr);
      m->setvalor("unids", c->unidades, nullptr);
      m->setvalor("Rntr", rn, nullptr);
      m->setvalor("Xntr", xn, nullptr);
      ++ncr;
      break;
    case 'H':
      d->state()->setpotenciainicial(pot(0.0), -1);
      m->setvalor("Xpos", a.peco ? ANAFASABERTO : c->xpos, nullptr);
      m->setvalor("Xzer", c->xzer, nullptr);
      m->setvalor("unids", c->unidades, nullptr);
      // No Rzer is given to this model, so the zero-sequence resistance moves into the neutral. A
      // neutral impedance counts three times in the zero sequence, hence the division: `rzer` 0.3
      // adds 0.1, which acts as 0.3 again. Values not above 0 are ignored.
      m->setvalor("Rntr", c->rzer > 0 ? rn + c->rzer / 3 : rn, nullptr);
      m->setvalor("Xntr", xn, nullptr);
      ++nrc;
      break;
    case 'Z':
      // Here the neutral is folded the other way, into the zero-sequence impedance: `rn` 0.1 with
      // `rzer` 0.05 gives 0.35.
      m->setvalor("Rzer", 3 * rn + c->rzer, nullptr);
      m->setvalor("Xzer", 3 * xn + c->xzer, nullptr);
      m->setvalor("unids", c->unidades, nullptr);
      ++nta;
      break;
    }

    try {
      s->addshunt(d.get(), bar->numero);
    } catch (const EXCEPTION &e) {
      falha(c->linha, "DCIR", e);
    }
    SHUNT *dev = d.release();
    // A load leaves the record's `dispositivo` null; the other ground types record their device.
    if (c->tipo != 'C')
      c->dispositivo = dev;
    guardamodelo(dev, m.get(), a.grpest.c_str(), 1);
    if (din)
      guardamodelo(dev, din.get(), a.grpdin.c_str(), 0);
    if (c->estado == 'D')
      desligashunt(dev, formata("DJ_%s%u", prefixo.c_str(), num));
    if (EMPRESA *e = s->owner())
      e->adddevice(dev);
  }

  void dispositivos()
  {
    // Bus number 0 stands for ground, so one zero end is enough to send the circuit to `terra`.
    for (ANAFAS::DCIR *c : a.dcir) {
      if (c->de != 0 && c->para != 0)
        serie(c);
      else
        terra(c);
    }
    if (a.dcir.n == 0)
      return;
    registra(nlt, rotulo("+ Linhas de Transmissao"), "TOTALIZDR");
    registra(ncb, rotulo("+ Cabos (LTs curtas)"), "TOTALIZDR");
    registra(ntr, rotulo("+ Transformadores"), "TOTALIZDR");
    registra(ncs, rotulo("+ Capacitores Serie"), "TOTALIZDR");
    registra(nug, rotulo("+ Geradores"), "TOTALIZDR");
    registra(ncr, rotulo("+ Cargas"), "TOTALIZDR");
    registra(nrc, rotulo("+ Reatores e Capacitores"), "TOTALIZDR");
    registra(nta, rotulo("+ Trafos de Aterramento"), "TOTALIZDR");
  }

  // ------------------------------------------------------------------------------------------
  // Mutual couplings. The reader kept only couplings between two lines in service, and their
  // circuits stayed lines ('J' with couplings became 'L'), so each end is a line device here.

  void mutuas()
  {
    for (ANAFAS::DMUT *r : a.dmut) {
      LT *l1 = r->circ1 ? dynamic_cast<LT *>(r->circ1->dispositivo) : nullptr;
      LT *l2 = r->circ2 ? dynamic_cast<LT *>(r->circ2->dispositivo) : nullptr;
      if (!l1 || !l2)
        a.errointerno("linhas de mutua");
      Modelo m = modelo("MUTUA3ph#pi:seq");
      // The number is added only when the same two circuits are coupled more than once. The first
      // of two couplings has `ordem` 1 but `ocorrencias` 2, so it gets "[1]"; a single coupling
      // gets no suffix.
      std::string nome = r->ordem > 1 || r->ocorrencias > 1
                             ? formata("MUT_%s_%s[%u]", l1->name(), l2->name(), (unsigned)r->ordem)
                             : formata("MUT_%s_%s", l1->name(), l2->name());
      // A coupling lives while its lines do: each line deletes the couplings listed in it.
      std::unique_ptr<MUTUA> mut(new MUTUA(nome.c_str(), 1));
      try {
        if (!mut->setLT01(l1) || !mut->setLT02(l2))
          a.errointerno("linhas de mutua");
      } catch (const EXCEPTION &e) {
        falha(r->linha, "DMUT", e);
      }
      MUTUA *dev = mut.release();
      ++nmut;
      dev->setinvrs(r->invertida ? 1 : 0);
      // The record carries only a zero-sequence mutual impedance, so the positive-sequence
      // coupling is zero.
      m->setvalor("Rmutpos", 0.0, nullptr);
      m->setvalor("Xmutpos", 0.0, nullptr);
      m->setvalor("Rmutzer", r->rmut, nullptr);
      m->setvalor("Xmutzer", r->xmut, nullptr);
      m->setvalor("I1", r->inicio1, nullptr);
      m->setvalor("F1", r->fim1, nullptr);
      m->setvalor("I2", r->inicio2, nullptr);
      m->setvalor("F2", r->fim2, nullptr);
      guardamodelo(dev, m.get(), a.grpest.c_str(), 1);
    }
    if (a.dmut.n > 0)
      registra(nmut, rotulo("+ Mutuas de LT"), "TOTALIZDR");
  }

  // ------------------------------------------------------------------------------------------
  // Line shunts

  void shuntslinha()
  {
    for (ANAFAS::DSHL *r : a.dshl) {
      ANAFAS::DCIR *c = r->circ;
      if (!c || !c->barrade || !c->barrapara)
        a.errointerno("circuito de shunt de linha");
      bool ladode = r->lado == 'D';
      // The card may name the line's buses in reverse, so the side has to be translated to the
      // circuit's order. For circuit 10-20, a card 20-10 with side 'D' means bus 20: the first
      // comparison is false, `ladode` is true, and the result picks `barrapara`, which is 20.
      bool fimde = (r->de == c->de) == ladode;
      ANAFAS::DBAR *bar = fimde ? c->barrade : c->barrapara;
      BARMTO *sec = secao(bar);
      SUBEST *s = subestde(bar);
      // A shunt of zero power creates no device, which also keeps the division below away from
      // zero.
      if (r->potencia == 0)
        continue;
      bool reator = r->potencia < 0;
      Modelo m = modelo(reator ? "REATOR3ph#ANAFAS" : "CAPACTR3ph#ANAFAS");
      std::string nome = formata(reator ? "RT_LT%u-%u" : "BC_LT%u-%u", (unsigned)c->de, (unsigned)c->para);
      std::unique_ptr<SHUNT> d(reator ? static_cast<SHUNT *>(new REATOR(nome.c_str(), 1, 3))
                                      : static_cast<SHUNT *>(new CAPACTR(nome.c_str(), 1, 3)));
      d->setvnom(sec->vnom());
      d->setsnom(MVAbase);
      d->state()->setpotenciainicial(pot(0.0), -1);
      // Turns per-unit power into reactance with the sign reversed: -0.25, a reactor, gives 4, and
      // 0.5, a capacitor, gives -2.
      double x = -1.0 / r->potencia;
      m->setvalor("Xpos", a.peco ? ANAFASABERTO : x, nullptr);
      m->setvalor("Xzer", x, nullptr);
      m->setvalor("unids", r->unidades, nullptr);
      // The neutral starts as open and stays so unless the connection is 'Y'. A 'Y' with
      // `aterramento` 'N' uses the card's neutral impedance; a 'Y' with another code gets zero
      // impedance.
      double rn = ANAFASABERTO, xn = ANAFASABERTO;
      if (r->conexao == 'Y') {
        rn = r->aterramento == 'N' ? r->rneutro : 0.0;
        xn = r->aterramento == 'N' ? r->xneutro : 0.0;
      }
      m->setvalor("Rntr", rn, nullptr);
      m->setvalor("Xntr", xn, nullptr);
      try {
        s->addshunt(d.get(), ladode ? r->de : r->para);
      } catch (const EXCEPTION &e) {
        falha(r->linha, "DSHL", e);
      }
      SHUNT *dev = d.release();
      ++nshl;
      guardamodelo(dev, m.get(), a.grpest.c_str(), 1);
      // A shunt cannot stay on when its line is off, so the line's state is written into the
      // record before the breaker test.
      if (r->estado != 'D' && c->estado == 'D')
        r->estado = 'D';
      if (r->estado == 'D')
        desligashunt(dev,
                     formata(reator ? "DJ_RT_LT%u-%u" : "DJ_BC_LT%u-%u", (unsigned)r->de, (unsigned)r->para));
      if (EMPRESA *e = s->owner())
        e->adddevice(dev);
    }
    if (a.dshl.n > 0)
      registra(nshl, rotulo("+ Shunts de LT"), "TOTALIZDR");
  }

  // ------------------------------------------------------------------------------------------

  // The fields the conversion writes start from their reading values, so a second conversion of
  // the same records builds the same network.
  void reinicia()
  {
    for (ANAFAS::DBAR *b : a.dbar) {
      // `executa` appends circuits to these lists, so entries left from an earlier run would
      // appear twice.
      b->circuitos.clear();
      b->defasagem = ANAFAS::SEMDEFASAGEM;
      b->barramento = nullptr;
    }
    for (ANAFAS::DCIR *c : a.dcir) {
      c->visitado = false;
      c->dispositivo = nullptr;
    }
  }

  void executa()
  {
    a.nareas = 0;
    a.nsubest = 0;
    registra(-1, "=== Conversao dos Dados ANAFAS ===", "");
    reinicia();
    // The name count has to precede `agrupa`, and the circuit lists below have to be filled before
    // `referencias`, whose passes walk them. `agrupa` comes before `barras`, which would otherwise
    // give each bus its own substation.
    cataloga(raiz);

    criaareas();
    for (ANAFAS::DCIR *c : a.dcir)
      if (c->barrade && c->barrapara) {
        c->barrade->circuitos.add(c);
        c->barrapara->circuitos.add(c);
      }
    referencias();
    agrupa();
    barras();

    if (a.nareas != 0)
      registra(a.nareas, rotulo("+ Areas"), "TOTALIZDR");
    if (a.nsubest != 0)
      registra(a.nsubest, rotulo("+ Subestacoes"), "TOTALIZDR");
    if (a.dbar.n != 0)
      registra(a.dbar.n, rotulo("+ Barras"), "TOTALIZDR");

    dispositivos();
    mutuas();
    shuntslinha();
    registra(-1, "=== Importacao ANAFAS concluida ===", "");
  }
};

} // namespace

void ANAFAS::converte(SEE *see)
{
  if (!see || !see->area())
    errointerno("SEE");
  // Held as a named local so that it lives until `executa` returns or throws.
  INDICEMODELOS indice; // every device's models come from the library
  Conversao(*this, *see).executa();
}
