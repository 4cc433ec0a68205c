/*
 * Gathers the islands an analysis covers, lays their buses out in one list, gives each bus the
 * offset of its equations and assembles the nodal admittance matrix over that numbering. An
 * analysis of a system builds or reuses the topology, filters the islands by its mode bits,
 * numbers the buses and flags those that need a local frequency. It holds a count of the topology
 * lock meanwhile, given back for a rebuild and on destruction. Positions and offsets are stored on
 * the buses themselves, so analyses share them, and global version counters tell cached tables
 * when they are stale.
 */
#include "apps/apps.h"

#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/models/trocas.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/servsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"
#include "utils/verifica.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

// Each part appears only when its pointer is set, and the model only along with a variable. The
// device's preposition depends on the variable: "NA VARIAVEL x DE y" with one, "NO DISPOSITIVO y"
// without.
std::string NAOFINITO::texto() const
{
  std::string t = "VALOR NAO FINITO";
  if (var) {
    t += std::string(" NA VARIAVEL ") + var->name();
    if (modelo)
      t += std::string(" DO MODELO ") + modelo->name();
  }
  if (device)
    t += std::string(var ? " DE " : " NO DISPOSITIVO ") + device->name();
  if (barra) {
    char num[24];
    std::snprintf(num, sizeof num, " %d", barra->num());
    t += std::string(" NA BARRA") + num;
    if (barra->name() && *barra->name())
      t += std::string(" ") + barra->name();
  }
  return t;
}

// Number of equations the bus takes in the nodal system; numera() adds these up to place the
// buses.
int nosbarra(const BARRA *b)
{
  return nodesmodelo(b->model3ph());
}

void subtraiinjecao(complex *I, int mb, STATEser *st, int t)
{
  // A turn of 120 degrees and its square, which is also its conjugate.
  static const complex a(-0.5, 0.8660254037844386), a2(-0.5, -0.8660254037844386);
  const int md = st->model3ph();
  if (mb == md) {
    for (int k = 1; k <= nodesmodelo(mb); ++k)
      I[k] -= complex(st->corrinj(t, k));
  } else if (mb == MOD_SEQPNZ && md == MOD_SEQPOS) {
    // A positive-sequence device has nothing for the other two sequences, so I[2] and I[3] stay as
    // they were.
    I[1] -= complex(st->corrinj(t, 1));
  } else if (md == MOD_PHASES && (mb == MOD_SEQPNZ || mb == MOD_SEQPOS)) {
    const complex Ia = st->corrinj(t, 1), Ib = st->corrinj(t, 2), Ic = st->corrinj(t, 3);
    // Phase to sequence components. A balanced set Ia = 1, Ib = a2, Ic = a gives (1 + 1 + 1)/3 = 1
    // here and (1 + a + a2)/3 = 0 for the negative sequence.
    I[1] -= (Ia + a * Ib + a2 * Ic) / 3.0;
    if (mb == MOD_SEQPNZ) {
      I[2] -= (Ia + a2 * Ib + a * Ic) / 3.0;
      I[3] -= (Ia + Ib + Ic) / 3.0;
    }
  } else {
    VERIFICA(false);
  }
}

// Succeeds only when the model has both the real and the imaginary parameter for the terminal;
// otherwise k is left untouched. Any t other than 1 reads the second terminal's pair.
bool transferencia(SERIE *s, int t, complex &k)
{
  MODEL *m = s ? s->model() : nullptr;
  if (!m)
    return false;
  PARM *g = m->parm(t == 1 ? "k1g" : "k2g");
  if (!g)
    return false;
  PARM *b = m->parm(t == 1 ? "k1b" : "k2b");
  if (!b)
    return false;
  k = complex(m->valor(t == 1 ? "k1g" : "k2g"), m->valor(t == 1 ? "k1b" : "k2b"));
  return true;
}

// A device with a transfer admittance gets no current here: montaybus() already carries that term
// in the matrix, and taking it off again would count it twice.
void subtraiinjecao(complex *I, int mb, SERIE *s, int t)
{
  complex k;
  if (!transferencia(s, t, k))
    subtraiinjecao(I, mb, s->state(), t);
}

// ---- Timers ---------------------------------------------------------------------------------------

int64_t APPS::timer::agora()
{
  using namespace std::chrono;
  // Microseconds of a monotonic clock, so a change of the system's time does not disturb a running
  // timer.
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void APPS::timer::limpa()
{
  for (int k = 0; k <= NSLOTS; ++k) {
    rodando_[k] = 0;
    inicio_[k] = total_[k] = ultimo_[k] = 0;
  }
}

// Starting a slot that is already running moves its start and drops the unfinished interval; the
// accumulated total stays.
void APPS::timer::inicia(int k)
{
  VERIFICA(1 <= k && k <= NSLOTS);
  inicio_[k] = agora();
  rodando_[k] = 1;
}

// A reading below the start means the counter wrapped.
static int64_t decorrido(int64_t inicio, int64_t agora)
{
  if (agora >= inicio)
    return agora - inicio;
  return (std::numeric_limits<int64_t>::max() - inicio) + agora;
}

// Pairs with one inicia(), since the interval is counted from inicio_ without looking at rodando_.
// Started at 100 and stopped at 350, the slot gains 250.
void APPS::timer::para(int k)
{
  VERIFICA(1 <= k && k <= NSLOTS);
  int64_t t = agora();
  ultimo_[k] = t;
  total_[k] += decorrido(inicio_[k], t);
  rodando_[k] = 0;
}

// A running slot is read without being stopped: the open interval is added to the result, not to
// total_.
int64_t APPS::timer::total(int k) const
{
  VERIFICA(1 <= k && k <= NSLOTS);
  return rodando_[k] ? total_[k] + decorrido(inicio_[k], agora()) : total_[k];
}

bool APPS::timer::rodando(int k) const
{
  VERIFICA(1 <= k && k <= NSLOTS);
  return rodando_[k] != 0;
}

int64_t APPS::timer::inicio(int k) const
{
  VERIFICA(1 <= k && k <= NSLOTS);
  return inicio_[k];
}

int64_t APPS::timer::ultimo(int k) const
{
  VERIFICA(1 <= k && k <= NSLOTS);
  return ultimo_[k];
}

// ---- Construction ----------------------------------------------------------------------------------

APPS::APPS(SEE *see, int modo)
{
  if (!see)
    return;
  see_ = see;
  modo_ = modo;
  // Bit 1 activates the islands before the selection, because addilha() refuses inactive ones.
  // Mode 3, for example, activates them all and takes those with generators.
  if (modo & 1)
    for (int i = 1; i <= see->maxilha(); ++i)
      see->ilha(i)->ativa = 1;
  // montailhas() takes the lock's count back even when it fails, so a throw can arrive here with
  // trava_ set.
  try {
    montailhas();
  } catch (...) {
    // No destructor runs for a half-built analysis: its count of the lock goes here.
    if (trava_)
      see_->liberatopologia();
    trava_ = false;
    throw;
  }
}

// Analysis of one island without a system: no topology is built and no lock taken. An island
// without generators leaves the analysis empty.
APPS::APPS(ILHA *ilha)
{
  if (ilha && ilha->maxgerador() > 0) {
    ilha->ativa = 1;
    adiciona(ilha);
    numera();
  }
}

APPS::~APPS()
{
  if (see_ && trava_)
    see_->liberatopologia();
}

// Drops, in place and keeping the order, the models no longer installed in a device. The serial
// number tells a listed model from a newer one that was allocated at the same address.
void APPS::podamodelos(List<MODEL *> &lista, std::vector<uint64_t> &series) const
{
  VERIFICA(series.size() == (size_t)lista.n);
  // Only the devices are read: a listed model may be gone, so no listed pointer is followed before
  // a device shows it is installed. The listed models are looked up (not every device's model: the
  // analysis's destructor calls this with all its structures still held).
  constexpr uint64_t FORA = ~uint64_t{0};
  // Hashing and comparing the keys uses only the addresses, so an entry for a destroyed model does
  // no harm.
  std::unordered_map<const MODEL *, std::pair<bool, uint64_t>> vivos; // installed, serial
  vivos.reserve((size_t)lista.n);
  for (int i = 1; i <= lista.n; ++i)
    vivos.emplace(lista[i], std::pair<bool, uint64_t>(false, FORA));
  auto marca = [&](MODEL *m) {
    if (!m)
      return;
    auto v = vivos.find(m);
    // m comes from a device and is alive, so its serial may be read here; the listed pointer may
    // not be followed.
    if (v != vivos.end() && !v->second.first)
      v->second = {true, m->serie()};
  };
  dispositivos([&](DEVICE *d) { marca(d->model()); });
  int n = 0;
  for (int i = 1; i <= lista.n; ++i) {
    const auto &v = vivos.find(lista[i])->second;
    if (!v.first || v.second != series[(size_t)i - 1])
      continue;
    // The write position never passes the read position. With A, B, C and B gone, C moves to place
    // 2 and the tail is cut below. The list counts from 1, the serials from 0.
    series[(size_t)n] = series[(size_t)i - 1];
    lista[++n] = lista[i];
  }
  while (lista.n > n)
    lista.removepos(lista.n);
  series.resize((size_t)n);
}

// True when the list matches the installed models that have variables, in both directions: none
// missing from the list and none listed but gone. Success stamps the network version, making the
// next call immediate; after a failure each call checks again until marcamodelos() or a match.
bool APPS::modelosatuais(const List<MODEL *> &lista, const std::vector<uint64_t> &series)
{
  if (redemodelos_ == DEVICE::versaorede)
    return true;
  VERIFICA(series.size() == (size_t)lista.n);
  std::unordered_map<const MODEL *, std::pair<uint64_t, bool>> listados; // serial, found installed
  listados.reserve((size_t)lista.n);
  for (int i = 1; i <= lista.n; ++i)
    listados.emplace(lista[i], std::pair<uint64_t, bool>(series[(size_t)i - 1], false));
  size_t achados = 0;
  auto confere = [&](MODEL *m) {
    if (!m || m->nvars() <= 0)
      return true;
    auto l = listados.find(m);
    if (l == listados.end() || l->second.first != m->serie())
      return false;
    // Counts each listed model once, however many devices show it. Without this, a list of A and B
    // with A met twice would reach 2 and hide that B is gone.
    if (!l->second.second) {
      l->second.second = true;
      ++achados;
    }
    return true;
  };
  bool atual = true;
  // The walk cannot be cut short, but after the first mismatch the && skips the remaining checks.
  dispositivos([&](DEVICE *d) { atual = atual && confere(d->model()); });
  if (!atual || achados != listados.size())
    return false;
  redemodelos_ = DEVICE::versaorede;
  return true;
}

// A series device between two covered buses is visited from both ends, so f must tolerate repeats.
void APPS::dispositivos(const std::function<void(DEVICE *)> &f) const
{
  for (BARRA *b : barras_) {
    for (int j = 1; j <= b->maxshunt(); ++j)
      f(b->shunt(j));
    for (int j = 1; j <= b->maxserie(); ++j)
      f(b->serie(j));
  }
  for (ILHA *il : ilhas_)
    for (int j = 1; j <= il->maxcco(); ++j)
      f(static_cast<DEVICE *>(il->cco(j)));
}

// Declares the model list current for the present network version, so modelosatuais() accepts it
// unchecked until that version changes.
void APPS::marcamodelos()
{
  redemodelos_ = DEVICE::versaorede;
}

void APPS::setnome(const char *texto)
{
  nome_ = texto ? texto : "";
}

// The set mirrors ilhas_, which spares a scan of the list on each question.
bool APPS::contem(const ILHA *i) const
{
  return i && conjunto_.count(i) != 0;
}

// List and set change together here. Duplicates are not looked for; addilha() filters them first.
void APPS::adiciona(ILHA *il)
{
  ilhas_.add(il);
  conjunto_.insert(il);
  // Growth at least doubles, so many small islands do not cause a reallocation each. With capacity
  // 100, 90 buses held and 20 coming, the new capacity is max(110, 200) = 200.
  if (barras_.capacidade() < barras_.n + il->maxbarra())
    barras_.setcapacidade(std::max(barras_.n + il->maxbarra(), 2 * barras_.capacidade()));
  for (int k = 1; k <= il->maxbarra(); ++k)
    barras_.add(il->barra(k));
}

// Shared by the analyses because numera() writes on the buses themselves: a numbering made by one
// replaces what another had stored there.
unsigned long APPS::versaonumeracao = 1;
unsigned long APPS::versaoajustes = 1;

// The settings are written before the version is taken, so ajustes_ vouches for values already in
// the models.
void APPS::reaplica()
{
  reaplicaajustes();
  ajustes_ = ++versaoajustes;
}

void APPS::reaplicaajustes()
{
  if (temvc_)
    escrevevc();
}

// Only the two load models named here receive Vc; other shunts keep theirs.
void APPS::escrevevc()
{
  for (int i = 1; i <= barras_.n; ++i) {
    BARRA *b = barras_[i];
    for (int j = 1; j <= b->maxshunt(); ++j)
      if (MODEL *m = b->shunt(j)->model())
        if (std::strcmp(m->name(), "CARGA#pcte") == 0 || std::strcmp(m->name(), "CARGA#zip") == 0)
          m->setvalor("Vc", vc_, nullptr);
  }
}

// temvc_ records that a value was chosen, which lets reaplicaajustes() write it again later; until
// then the models' own Vc stands.
void APPS::setvc(double valor)
{
  temvc_ = true;
  vc_ = valor;
  escrevevc();
  ajustou();
}

// Models without an output block are passed over, and those already in the mode are not
// recalculated.
void APPS::retomamodo(int modo)
{
  auto retoma = [modo](MODEL *m) {
    if (m && m->saida && m->modo() != modo) {
      m->setmodo(modo);
      m->atualiza(0, 0);
    }
  };
  for (int i = 1; i <= barras_.n; ++i) {
    BARRA *b = barras_[i];
    for (int j = 1; j <= b->maxshunt(); ++j)
      retoma(b->shunt(j)->model());
    for (int j = 1; j <= b->maxserie(); ++j)
      retoma(b->serie(j)->model());
  }
}

// One counter that moved is enough to make the mark stale.
bool APPS::Marca::atual() const
{
  return numeracao == versaonumeracao && rede == DEVICE::versaorede && ligacoes == BLC::versaoligacoes &&
         epoca == PARM::epocadependencias();
}

// To be called once the data it vouches for is complete: if building fails midway, the old mark
// stays and the next use rebuilds.
void APPS::Marca::marca()
{
  numeracao = versaonumeracao;
  rede = DEVICE::versaorede;
  ligacoes = BLC::versaoligacoes;
  epoca = PARM::epocadependencias();
}

namespace
{
// Calls f on the root of every reader of an output of g's blocks and groups (g's own outputs
// included).
template <class F> void leitoresdogrupo(GRP *g, F &&f)
{
  auto saidas = [&](BLC *b) {
    for (int i = 1; i <= b->nout(); ++i)
      if (VAROUT *o = b->out(i))
        for (VARINP *inp : o->fanout)
          if (inp && inp->partof)
            f(inp->partof->root());
  };
  saidas(g);
  for (int j = 1; j <= g->maxblc(); ++j)
    if (BLC *b = g->blc(j))
      saidas(b);
  for (int k = 1; k <= g->maxgrp(); ++k)
    leitoresdogrupo(g->grp(k), f);
}
} // namespace

// Collects, without repeats, the models among the given roots and among the roots that read their
// outputs. It goes one step only: readers of the readers are not followed.
void APPS::tocadospor(const std::vector<const BLC *> &raizes, std::vector<const MODEL *> &tocados)
{
  tocados.clear();
  std::unordered_set<const BLC *> vistos;
  auto toca = [&](const BLC *r) {
    if (vistos.insert(r).second)
      if (auto *m = dynamic_cast<const MODEL *>(r))
        tocados.push_back(m);
  };
  // Kept apart from vistos because a root may first turn up as the reader of another; its own
  // readers must still be walked.
  std::unordered_set<const BLC *> andados;
  for (const BLC *r : raizes) {
    if (!andados.insert(r).second)
      continue;
    toca(r);
    if (r->ehgrp())
      leitoresdogrupo(static_cast<GRP *>(const_cast<BLC *>(r)), toca);
  }
}

// True when connection changes are the only difference since the given versions and trocasdesde()
// can list them. The numbering is not compared here; Marca::sotrocas() adds that test.
bool APPS::sotrocasdesde(unsigned long rede, unsigned long ligacoes, unsigned long epoca,
                         std::vector<const BLC *> &raizes)
{
  raizes.clear();
  return conferenciaparcial_ && rede == DEVICE::versaorede && epoca == PARM::epocadependencias() &&
         trocasdesde(ligacoes, raizes);
}

bool APPS::Marca::trocadas(std::vector<const BLC *> &raizes) const
{
  return sotrocasdesde(rede, ligacoes, epoca, raizes);
}

bool APPS::Marca::sotrocas(std::vector<const MODEL *> &tocados) const
{
  tocados.clear();
  std::vector<const BLC *> raizes;
  if (numeracao != versaonumeracao || !trocadas(raizes))
    return false;
  tocadospor(raizes, tocados);
  return true;
}

namespace
{
// The order is that of Inercia's indices: fonte[k] holds the source of the name at place k.
const char *const NOMEINERCIA[APPS::Inercia::N] = {"H", "Sbase", "unids", "w", "delt"};
}

// Reads through the source found when the table was built, or by name where there was none, so a
// cached record still gives the present value.
double APPS::Inercia::le(int k) const
{
  return fonte[k] ? fonte[k]->val() : m->valor(NOMEINERCIA[k]);
}

// Table by island, with entry 0 unused, rebuilt when its mark is stale or the number of islands
// changed. The reference returned holds only until the next rebuild.
const std::vector<APPS::Inercia> &APPS::inercias(int i)
{
  if (!marcainercia_.atual() || inercias_.size() != (size_t)maxilha() + 1) {
    inercias_.assign((size_t)maxilha() + 1, {});
    for (int k = 1; k <= maxilha(); ++k) {
      ILHA *il = ilha(k);
      for (int p = 1; p <= il->maxbarra(); ++p) {
        BARRA *b = il->barra(p);
        for (int j = 1; j <= b->maxshunt(); ++j) {
          SHUNT *s = b->shunt(j);
          MODEL *m = s ? s->model() : nullptr;
          if (!m || std::strcmp(s->type(), "GERADOR") != 0)
            continue;
          Inercia g{m, {}};
          for (int q = 0; q < Inercia::N; ++q)
            g.fonte[q] = m->fontevalor(NOMEINERCIA[q]);
          inercias_[(size_t)k].push_back(g);
        }
      }
    }
    marcainercia_.marca();
  }
  VERIFICA(i >= 1 && (size_t)i < inercias_.size());
  return inercias_[(size_t)i];
}

// Tells whether the current at terminal t comes from the output block alone, in the mode asked and
// with fixed sources. The caller may use fontes only when the result is true.
bool pifixo(SERIE *s, int t, int modo, const double *fontes[6])
{
  MODEL *m = s ? s->model() : nullptr;
  if (!m || s->model3ph() != MOD_SEQPOS || (t != 1 && t != 2))
    return false;
  // Models whose injection is their output block's and nothing else.
  const char *c = m->classe();
  if (std::strcmp(c, "LTpi") != 0 && std::strcmp(c, "RAMALpi") != 0 && std::strcmp(c, "TRANSFpi") != 0)
    return false;
  // A mutual coupling brings in the voltages of another line, as montaybus() shows, so the line's
  // own block would not be the whole injection.
  if (std::strcmp(s->type(), "LT") == 0 && static_cast<LT *>(s)->mutuas.n > 0)
    return false;
  auto *o = dynamic_cast<oSERIE *>(m->saida);
  return o && o->modo_ == modo && o->fontesfixas(t, fontes);
}

// Gives each bus its place from 1 and the count of equations before it. Buses of 3, 1 and 3 nodes
// get posicao 0, 3 and 4, with neq_ 7; equation k of a bus is therefore posicao + k.
void APPS::numera()
{
  numeracao_ = ++versaonumeracao;
  unsigned total = 0;
  for (int p = 1; p <= barras_.n; ++p) {
    BARRA *b = barras_[p];
    b->seq = p;
    b->posicao = (int)total;
    total += (unsigned)nosbarra(b);
  }
  neq_ = total;
}

// ---- Islands -----------------------------------------------------------------------------------------

int APPS::montailhas()
{
  if (!see_)
    return ilhas_.n > 0 ? 1 : 0;
  // Emptied before the rebuild, which may replace the islands and buses these lists point to.
  ilhas_.clear();
  conjunto_.clear();
  barras_.clear();
  neq_ = 0;
  {
    // Our own count goes for the rebuild and comes back even when the build fails.
    struct Retrava {
      APPS *a;
      ~Retrava()
      {
        // Runs at the end of the block, so the topology is locked again before its islands are
        // read below.
        a->see_->travatopologia();
        a->trava_ = true;
      }
    } retrava{this};
    if (trava_) {
      trava_ = false;
      see_->liberatopologia();
    }
    // A topology that stands is reused as it is.
    if (!see_->topologia())
      see_->montatopologia(1);
  }
  for (int i = 1; i <= see_->maxilha(); ++i)
    addilha(see_->ilha(i));
  numera();
  marcafreq();
  return ilhas_.n > 0 ? 1 : 0;
}

// Takes an active island not yet held when a mode bit accepts it: 2 asks for generators, 4 for a
// positive contavardif(), 6 for either. The numbering is not renewed here; montailhas() does it
// once after the last island.
int APPS::addilha(ILHA *il)
{
  if (!see_ || !il || il->ativa == 0 || contem(il))
    return 0;
  bool toma = ((modo_ & 2) && il->maxgerador() > 0) || ((modo_ & 4) && il->contavardif() > 0);
  if (!toma)
    return 0;
  adiciona(il);
  return 1;
}

// Marks the bus of a bus-frequency input.
static void marcaentrada(BLCINP *e)
{
  auto *f = dynamic_cast<iFREQ *>(e);
  if (f && f->tipo() == 'B' && f->no() && f->no()->barra())
    f->no()->barra()->estimafreqlocal = 1;
}

static void marcamodelo(MODEL *m)
{
  if (m)
    for (BLCINP *e : m->entradas)
      marcaentrada(e);
}

// Clears the flags and sets them again from the inputs of frequency meters, relays and bus
// devices. freqbarras() estimates a frequency for the flagged buses and copies the island's to the
// others.
void APPS::marcafreq()
{
  for (BARRA *b : barras_)
    b->estimafreqlocal = 0;
  for (ILHA *il : ilhas_) {
    for (int i = 1; i <= il->maxmedidor(); ++i) {
      DEVICE *d = il->medidor(i);
      MODEL *m = d->model();
      if (std::strcmp(d->type(), "FREQ") == 0 && m && m->entradas.n() > 0)
        marcaentrada(m->entradas[1]);
    }
    for (int i = 1; i <= il->maxrele(); ++i)
      marcamodelo(il->rele(i)->model());
    for (int k = 1; k <= il->maxbarra(); ++k) {
      BARRA *b = il->barra(k);
      for (int j = 1; j <= b->maxshunt(); ++j)
        marcamodelo(b->shunt(j)->model());
      for (int j = 1; j <= b->maxserie(); ++j)
        marcamodelo(b->serie(j)->model());
    }
  }
}

int APPS::topologiaok()
{
  if (!see_)
    return ilhas_.n > 0 ? 1 : 0;
  return see_->topologia() ? 1 : 0;
}

// The set keeps a series device, met from both its buses, from being reported twice. The result
// does not depend on a message handler being installed.
int APPS::verificamodelos()
{
  std::unordered_set<DEVICE *> vistos;
  List<DEVICE *> sem;
  auto olha = [&](DEVICE *d) {
    if (d && !d->model() && vistos.insert(d).second)
      sem.add(d);
  };
  dispositivos(olha);
  if (notificamsg)
    for (DEVICE *d : sem)
      notificamsg(3, "DEVICE", d, "DISPOSITIVO SEM MODELO ASSOCIADO");
  return sem.n == 0 ? 1 : 0;
}

// Gives a flat profile to the system's islands without generators, whether or not the analysis
// holds them; no ativa flag changes here.
void APPS::ativailhas()
{
  if (!see_)
    return;
  for (int i = 1; i <= see_->maxilha(); ++i)
    if (see_->ilha(i)->maxgerador() == 0)
      see_->ilha(i)->perfilplano();
}

// Null means every island of the analysis; an island it does not hold is ignored without an error.
void APPS::salvaestado(ILHA *i)
{
  if (i) {
    if (contem(i))
      i->salva();
    return;
  }
  for (ILHA *il : ilhas_)
    il->salva();
}

// Pending writes go out first, so that none is left to land on the restored values.
void APPS::restauraestado(ILHA *i)
{
  escrevependentes();
  if (i) {
    if (contem(i))
      i->restaura();
    return;
  }
  for (ILHA *il : ilhas_)
    il->restaura();
}

void APPS::registra()
{
  if (ilhas_.n == 0)
    return;
  if (see_)
    see_->registra();
  else
    ilhas_[1]->registra(0);
}

void APPS::atualizareles()
{
  if (ilhas_.n == 0)
    return;
  if (see_)
    see_->atualizareles();
  else
    ilhas_[1]->atualizareles();
}

// i is the place in this analysis's list, not in the system's; 0 means all, and a number out of
// range does nothing.
void APPS::setfreq(double f, int i)
{
  if (i == 0) {
    for (ILHA *il : ilhas_)
      il->frequencia = f;
  } else if (i >= 1 && i <= ilhas_.n) {
    ilhas_[i]->frequencia = f;
  }
}

void APPS::freqbarras(double dt, int flag)
{
  for (BARRA *b : barras_) {
    if (b->estimafreqlocal)
      b->estimafreq(dt, flag);
    else if (b->ilha())
      b->state()->frequencia() = b->ilha()->frequencia;
  }
}

// ---- Bus ordering ----------------------------------------------------------------------------------

namespace
{
// Distinct neighbours of the island's buses by island position (1..n), in the order of each bus's
// series devices; positions are taken from the buses' sequence numbers, which the caller sets to
// the island positions first. Buses of other islands are not neighbours.
struct Vizinhos {
  std::vector<int> ini; // ini[p-1] .. ini[p]-1 index viz for position p
  std::vector<int> viz;

  Vizinhos(ILHA *il)
  {
    const int n = il->maxbarra();
    ini.assign((size_t)n + 1, 0);
    std::vector<int> marca((size_t)n + 1, 0);
    for (int p = 1; p <= n; ++p) {
      BARRA *b = il->barra(p);
      ini[(size_t)p - 1] = (int)viz.size();
      for (int j = 1; j <= b->maxserie(); ++j) {
        BARRA *f = b->serie(j)->outrabarra(b);
        // The last test catches a bus whose seq lies in range but was not set for this island,
        // which would otherwise pass for another bus.
        if (!f || f == b || f->ilha() != il || f->seq < 1 || f->seq > n || il->barra(f->seq) != f)
          continue;
        // marca holds the last bus that listed this neighbour, so it needs no clearing between
        // buses. Two parallel lines from 2 to 5 put 5 in the list of 2 once.
        if (marca[(size_t)f->seq] != p) {
          marca[(size_t)f->seq] = p;
          viz.push_back(f->seq);
        }
      }
    }
    // The closing entry makes grau() and end() work for the last position too.
    ini[(size_t)n] = (int)viz.size();
  }
  int grau(int p) const { return ini[(size_t)p] - ini[(size_t)p - 1]; }
  const int *begin(int p) const { return viz.data() + ini[(size_t)p - 1]; }
  const int *end(int p) const { return viz.data() + ini[(size_t)p]; }
};

// Minimum degree by symbolic elimination: the pivot is the first position with the smallest
// positive row count. Eliminating a pivot changes only the counts of the rows in its column.
void grauminimo(ILHA *il)
{
  const int n = il->maxbarra();
  // Vizinhos needs each seq equal to the island position; a bus where they differ would be left
  // out as a neighbour.
  il->numerabarras(1);
  std::vector<BARRA *> bus((size_t)n + 1);
  for (int p = 1; p <= n; ++p)
    bus[(size_t)p] = il->barra(p);
  Vizinhos v(il);
  rMatriz M((unsigned)n, (unsigned)n);
  std::vector<int> d((size_t)n);
  std::vector<int> linha;
  for (int p = 1; p <= n; ++p) {
    linha.assign(v.begin(p), v.end(p));
    linha.push_back(p);
    std::sort(linha.begin(), linha.end());
    for (int j : linha)
      M.elem((unsigned)p, (unsigned)j) = 1.0;
    // The count includes the diagonal: a bus with two neighbours starts at 3.
    d[(size_t)p - 1] = v.grau(p) + 1;
  }
  // Ordered by count and then position, so ties go to the lowest position: of (4,2), (3,7) and
  // (3,5), bus 5 comes out first.
  std::set<std::pair<int, int>> fila;
  for (int p = 1; p <= n; ++p)
    fila.insert({d[(size_t)p - 1], p});
  std::vector<unsigned> tocadas;
  for (int k = 1; k <= n; ++k) {
    auto it = fila.begin();
    const int piv = it->second;
    fila.erase(it);
    tocadas.clear();
    // Rows that meet the pivot column leave the queue under their old counts. Once elimina()
    // changes d, the old key could no longer be formed and a stale entry would remain.
    M.varrecol((unsigned)piv, [&](unsigned l, const CelMat<double> &) {
      if ((int)l != piv && d[l - 1] != 0) {
        tocadas.push_back(l);
        fila.erase({d[l - 1], (int)l});
      }
    });
    M.elimina((unsigned)piv, (unsigned)piv, 3, d.data());
    for (unsigned r : tocadas)
      if (d[r - 1] != 0)
        fila.insert({d[r - 1], (int)r});
    // The turn of elimination goes into seq, for numerabarras(2) to order the buses by.
    bus[(size_t)piv]->seq = k;
  }
  il->numerabarras(2);
}

// Minimum degree by estimated degrees: position n takes the first bus of least degree among the
// positions n..last; the neighbours of the eliminated bus gain the fill it would create between
// them (not added to the adjacency) and lose the eliminated bus.
void grauestimado(ILHA *il)
{
  const int n = il->maxbarra();
  for (int p = 1; p <= n; ++p)
    il->barra(p)->seq = p;
  Vizinhos v(il);
  // Degrees and neighbours keep the starting positions as their indices while buses move. pos
  // tells where a bus is now and em which bus sits at a place, so em[pos[x]] == x must hold after
  // each swap.
  std::vector<int> grau((size_t)n + 1), pos((size_t)n + 1), em((size_t)n + 1);
  std::set<std::pair<int, int>> fila;
  for (int p = 1; p <= n; ++p) {
    grau[(size_t)p] = v.grau(p);
    pos[(size_t)p] = em[(size_t)p] = p;
    fila.insert({grau[(size_t)p], p});
  }
  std::vector<int> marca((size_t)n + 1, 0);
  for (int k = 1; k < n; ++k) {
    auto it = fila.begin();
    const int p = it->second;
    const int x = em[(size_t)p];
    fila.erase(it);
    // The bus at k gives up its place to the chosen one. Its queue key contains the position and
    // must follow: for k = 3 and p = 7, (degree, 3) becomes (degree, 7).
    if (p != k) {
      const int y = em[(size_t)k];
      fila.erase({grau[(size_t)y], k});
      fila.insert({grau[(size_t)y], p});
      em[(size_t)p] = y;
      pos[(size_t)y] = p;
      em[(size_t)k] = x;
      pos[(size_t)x] = k;
      il->trocabarras(k, p);
    }
    // Degree 0 marks a bus as out of play, so the loops below skip it.
    grau[(size_t)x] = 0;
    for (const int *f = v.begin(x); f != v.end(x); ++f) {
      if (grau[(size_t)*f] == 0)
        continue;
      for (const int *g = v.begin(*f); g != v.end(*f); ++g)
        marca[(size_t)*g] = *f;
      // Counts the live neighbours of x that f is not yet tied to, the links that eliminating x
      // would create.
      int conta = 0;
      for (const int *w = v.begin(x); w != v.end(x); ++w)
        if (*w != *f && grau[(size_t)*w] != 0 && marca[(size_t)*w] != *f)
          ++conta;
      // With f of degree 4, and x also tied to u and w of which f knows only u, the result is 4 +
      // 1 - 1 = 4. The queue entry is replaced around the change, as its key holds the degree.
      const int novo = grau[(size_t)*f] + conta - 1;
      fila.erase({grau[(size_t)*f], pos[(size_t)*f]});
      grau[(size_t)*f] = novo;
      fila.insert({novo, pos[(size_t)*f]});
    }
  }
  il->numerabarras(1);
}
} // namespace

void APPS::ordenailha(ILHA *il, int tipo)
{
  switch (tipo) {
  case 1:
    // seq serves for a moment as the sort key; ordena() restores it to the bus's position through
    // numera().
    for (int p = 1; p <= il->maxbarra(); ++p)
      il->barra(p)->seq = il->barra(p)->maxvizinha();
    il->numerabarras(0);
    break;
  case 2:
    grauminimo(il);
    break;
  case 9:
    grauestimado(il);
    break;
  default:
    break;
  }
}

void APPS::ordena(int tipo)
{
  // Checked before anything is cleared, so an unknown type leaves the analysis as it was.
  if (tipo != 0 && tipo != 1 && tipo != 2 && tipo != 9) {
    char texto[96];
    std::snprintf(texto, sizeof texto, "Tipo de ordenacao de barras desconhecido: %d", tipo);
    throw EXCEPTION(texto);
  }
  // Ordering moves buses only within their island, so the list is refilled island by island and
  // each one stays contiguous. Offsets kept from before no longer hold.
  barras_.clear();
  for (ILHA *il : ilhas_) {
    ordenailha(il, tipo);
    for (int k = 1; k <= il->maxbarra(); ++k)
      barras_.add(il->barra(k));
  }
  numera();
}

// ---- Admittance matrix -----------------------------------------------------------------------------

namespace
{
// The coupled lines of a coupling, the other line seen from lt and the coupling's state; false
// when the coupling lacks a line, a terminal bus or its state.
struct Acoplamento {
  LT *outra = nullptr;
  STATEmut *st = nullptr;
  BARRA *mesmo = nullptr;  // the other line's bus on the side of b
  BARRA *oposto = nullptr; // its bus on the far side
};

// b must be a terminal of lt, since any bus other than the first is taken as the second. On false,
// a may be partly filled.
bool acoplamento(LT *lt, int k, BARRA *b, Acoplamento &a)
{
  MUTUA *m = lt->mutuas[k];
  LT *l1 = servtopo()->linhamutua(m, 1);
  LT *l2 = servtopo()->linhamutua(m, 2);
  a.st = lt->stmutua(k);
  if (!l1 || !l2 || !a.st)
    return false;
  a.outra = l1 == lt ? l2 : l1;
  if (!lt->barra01() || !lt->barra02() || !a.outra->barra01() || !a.outra->barra02())
    return false;
  VERIFICA(lt->barra01()->model3ph() == MOD_PHASES);
  VERIFICA(lt->barra02()->model3ph() == MOD_PHASES);
  VERIFICA(a.outra->barra01()->model3ph() == MOD_PHASES);
  VERIFICA(a.outra->barra02()->model3ph() == MOD_PHASES);
  // The coupling pairs first terminal with first and second with second, whichever end b is.
  const bool lado1 = b == lt->barra01();
  a.mesmo = lado1 ? a.outra->barra01() : a.outra->barra02();
  a.oposto = lado1 ? a.outra->barra02() : a.outra->barra01();
  return true;
}

// Row 2 of A^-1 (positive sequence from phases) and column 2 of A (phases from positive sequence).
const complex POSDEFAS[3] = {UMTERCO, UMTERCO * alfa, UMTERCO * alfa2};
// The two undo each other: the sum of their products is (1 + 1 + 1)/3 = 1.
const complex FASDEPOS[3] = {1.0, alfa2, alfa};
} // namespace

// One positive-sequence element, by bus position and not by equation number, computed afresh from
// the device states without touching the matrix of montaybus().
complex APPS::ybus(int _lin, int _col)
{
  VERIFICA(1 <= _lin && _lin <= maxbarra());
  VERIFICA(1 <= _col && _col <= maxbarra());
  BARRA *b = barras_[_lin];
  complex y = 0.0;
  if (_lin == _col) {
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *s = b->shunt(j);
      if (s->model())
        y += s->state()->admtpos();
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      if (s->model()) {
        int L = s->terminal(b);
        y += s->state()->admtmutuapos(L) + s->state()->admtpos(L);
      }
    }
    return y;
  }
  BARRA *alvo = barras_[_col];
  for (int j = 1; j <= b->maxserie(); ++j) {
    SERIE *s = b->serie(j);
    if (s->outrabarra(b) == alvo)
      y -= s->state()->admtmutuapos(s->terminal(b));
    if (LT *lt = dynamic_cast<LT *>(s))
      for (int k = 1; k <= lt->mutuas.n; ++k) {
        Acoplamento a;
        if (!acoplamento(lt, k, b, a))
          continue;
        // The coupled line acts through the voltage across it, hence plus for its near end and
        // minus for its far end.
        if (a.mesmo == alvo)
          y += a.st->admtpos();
        if (a.oposto == alvo)
          y -= a.st->admtpos();
      }
  }
  return y;
}

// Returns the analysis's own matrix, so the next call overwrites what an earlier caller still
// refers to.
cMatriz &APPS::montaybus()
{
  // Another analysis may have numbered the same buses since, so the offsets are written again.
  // This also makes stale any mark taken earlier.
  numera();
  y_.redimensiona(neq_, neq_, 1);
  y_.zera();
  Mat<complex> Ybb(3, 3, complex(0.0));
  for (BARRA *b : barras_) {
    const int mb = b->model3ph();
    const int n = nosbarra(b);
    const unsigned e = (unsigned)b->posicao;
    Ybb.zera();
    for (int j = 1; j <= b->maxshunt(); ++j) {
      SHUNT *s = b->shunt(j);
      if (!s->model())
        continue;
      const int ms = s->model3ph();
      // The one mixed case allowed is a positive-sequence shunt on a three-sequence bus, where ns
      // is 1 and only element (1,1) receives it.
      VERIFICA((ms == mb) || (ms == MOD_SEQPOS && mb == MOD_SEQPNZ));
      const int ns = nodesmodelo(ms);
      STATEsht *st = s->state();
      for (int i = 1; i <= ns; ++i)
        for (int k = 1; k <= ns; ++k)
          Ybb(i, k) += st->admt(i, k);
    }
    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      if (!s->model())
        continue;
      const int md = s->model3ph();
      const int L = s->terminal(b);
      STATEser *st = s->state();
      if (md == mb) {
        for (int i = 1; i <= n; ++i)
          for (int k = 1; k <= n; ++k)
            Ybb(i, k) += st->admt(L, i, k) + st->admtmutua(L, i, k);
      } else if (mb == MOD_SEQPNZ && md == MOD_SEQPOS) {
        Ybb(1, 1) += st->admt(L, 1, 1) + st->admtmutua(L, 1, 1);
      } else if (mb == MOD_SEQPNZ && md == MOD_PHASES) {
        // A sequence bus takes only the diagonal of a phase device's sequence matrix; coupling
        // between sequences is left out.
        Ybb(1, 1) += st->admtpos(L) + st->admtmutuapos(L);
        Ybb(2, 2) += st->admtneg(L) + st->admtmutuaneg(L);
        Ybb(3, 3) += st->admtzer(L) + st->admtmutuazer(L);
      } else if (mb == MOD_SEQPOS && md == MOD_PHASES) {
        Ybb(1, 1) += st->admtpos(L) + st->admtmutuapos(L);
      } else {
        VERIFICA(false);
      }
    }
    // Assigned before the loops below add to the same rows: a coupled line leaving this very bus
    // adds into this block, and a later assignment would erase it.
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= n; ++k)
        y_.elem(e + (unsigned)i, e + (unsigned)k) = Ybb(i, k);

    for (int j = 1; j <= b->maxserie(); ++j) {
      SERIE *s = b->serie(j);
      BARRA *f = s->outrabarra(b);
      // A far end outside the analysis has no equations here.
      if (!f || f == b || !contem(f->ilha()))
        continue;
      const int mf = f->model3ph();
      const int md = s->model3ph();
      const int L = s->terminal(b);
      const unsigned t = (unsigned)f->posicao;
      STATEser *st = s->state();
      auto ypos = [&]() { return md == MOD_SEQPOS ? complex(st->admtmutua(L, 1, 1)) : complex(st->admtmutuapos(L)); };
      // A phase shift: a transfer admittance of its own, the same in every phase and sequence.
      complex kt = 0.0;
      // Enters with a plus sign, while the mutual admittances below are subtracted.
      if (transferencia(s, L, kt)) {
        if (mb == MOD_PHASES && mf == MOD_PHASES) {
          for (int i = 1; i <= 3; ++i)
            y_.elem(e + (unsigned)i, t + (unsigned)i) += kt;
        } else if (mb == MOD_SEQPOS && mf == MOD_PHASES) {
          // The far positive-sequence voltage is a weighted sum of three phase voltages, so the
          // one term spreads over three columns.
          for (int k = 1; k <= 3; ++k)
            y_.elem(e + 1, t + (unsigned)k) += POSDEFAS[k - 1] * kt;
        } else if (mb == MOD_PHASES && mf == MOD_SEQPOS) {
          for (int i = 1; i <= 3; ++i)
            y_.elem(e + (unsigned)i, t + 1) += kt * FASDEPOS[i - 1];
        } else {
          y_.elem(e + 1, t + 1) += kt;
          if (mb == MOD_SEQPNZ && mf == MOD_SEQPNZ && md == MOD_PHASES) {
            y_.elem(e + 2, t + 2) += kt;
            y_.elem(e + 3, t + 3) += kt;
          }
        }
      }
      if (mb == MOD_SEQPOS && mf != MOD_PHASES) {
        y_.elem(e + 1, t + 1) -= ypos();
      } else if (mb == MOD_SEQPOS) {
        VERIFICA(md == MOD_PHASES);
        for (int k = 1; k <= 3; ++k) {
          complex soma = 0.0;
          // Projects column k of the phase block onto the positive sequence, leaving one row that
          // multiplies the far bus's phase voltages.
          for (int i = 1; i <= 3; ++i)
            soma += POSDEFAS[i - 1] * complex(st->admtmutua(L, i, k));
          y_.elem(e + 1, t + (unsigned)k) -= soma;
        }
      } else if (mb == MOD_SEQPNZ && mf == MOD_SEQPOS) {
        // The far bus has no negative or zero sequence equations, so only the positive one is
        // linked.
        y_.elem(e + 1, t + 1) -= ypos();
      } else if (mb == MOD_SEQPNZ && mf == MOD_SEQPNZ) {
        y_.elem(e + 1, t + 1) -= ypos();
        if (md == MOD_PHASES) {
          y_.elem(e + 2, t + 2) -= st->admtmutuaneg(L);
          y_.elem(e + 3, t + 3) -= st->admtmutuazer(L);
        }
      } else if (mb == MOD_PHASES && mf == MOD_SEQPOS) {
        VERIFICA(md == MOD_PHASES);
        for (int i = 1; i <= 3; ++i) {
          complex soma = 0.0;
          for (int k = 1; k <= 3; ++k)
            soma += complex(st->admtmutua(L, i, k)) * FASDEPOS[k - 1];
          y_.elem(e + (unsigned)i, t + 1) -= soma;
        }
      } else if (mb == MOD_PHASES && mf == MOD_PHASES) {
        VERIFICA(md == MOD_PHASES);
        for (int i = 1; i <= 3; ++i)
          for (int k = 1; k <= 3; ++k)
            y_.elem(e + (unsigned)i, t + (unsigned)k) -= st->admtmutua(L, i, k);
      }
    }

    for (int j = 1; j <= b->maxserie(); ++j) {
      LT *lt = dynamic_cast<LT *>(b->serie(j));
      if (!lt)
        continue;
      for (int k = 1; k <= lt->mutuas.n; ++k) {
        Acoplamento a;
        if (!acoplamento(lt, k, b, a))
          continue;
        ILHA *i1 = a.mesmo->ilha(), *i2 = a.oposto->ilha();
        // The coupling enters only when both ends of the other line lie in islands of this
        // analysis that have generators; otherwise their offsets would not belong to this matrix.
        if (!i1 || !i2 || i1->maxgerador() == 0 || i2->maxgerador() == 0 || !contem(i1) || !contem(i2))
          continue;
        const unsigned w1 = (unsigned)a.mesmo->posicao, w2 = (unsigned)a.oposto->posicao;
        for (int K = 1; K <= 3; ++K)
          for (int L = 1; L <= 3; ++L) {
            const complex m = a.st->admt(K, L);
            // Equal voltages at both ends of the other line cancel between these two terms, so a
            // line without a voltage across it induces nothing here.
            y_.elem(e + (unsigned)K, w1 + (unsigned)L) += m;
            y_.elem(e + (unsigned)K, w2 + (unsigned)L) -= m;
          }
      }
    }
  }
  return y_;
}
