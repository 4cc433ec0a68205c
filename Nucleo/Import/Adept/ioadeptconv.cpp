/*
 * Installs the records of an ADEPT file in the network of a substation.
 * ConverterAlimentadorAdeptEquipamento starts from a bus or a load, settles the connection node
 * and voltage, shrinks or removes the load, may add a breaker, and then calls converterede. The
 * global modocompacto picks the path there: NORMAL adds the devices to the substation itself,
 * COMPACTO puts them inside one ALIMTDR. Both take branches, then loads, then capacitors, and
 * share the per-unit helpers and checks above them. Devices attach by node number, so the source's
 * node must carry the connection's number before either starts.
 */
#include "Nucleo/Import/Adept/ioadeptconv.h"

#include "Nucleo/Import/Adept/ioadeptdesenho.h"
#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/state/state.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

// Goes up by one at each converterede call, even one that then returns early, and marks the
// generators that NORMAL installs.
int numeroalimentadoradept = 0;
// 0 selects NORMAL, another value COMPACTO. ConverterAlimentadorAdeptEquipamento sets it from its
// modo text; code that calls converterede directly has to set it first.
int modocompacto = 0;

namespace
{

const char *const PROC = "PROCESSADO";
const char *const IGN = "IGNORADO";
// 1500 kW * KW = 0.015 per unit, that is 1.5 MW over 100.
constexpr double KW = 0.001 / 100.0; // kW or kvar to per unit of 100 MVA

std::string fmt(const char *f, ...)
{
  va_list a, b;
  va_start(a, f);
  // The measuring pass uses up a, so the writing pass needs its own copy of the arguments.
  va_copy(b, a);
  const int n = std::vsnprintf(nullptr, 0, f, a);
  va_end(a);
  // The length leaves out the terminator, which the second pass writes over the string's own
  // closing zero. A format error gives a negative n and an empty string.
  std::string s(n > 0 ? (size_t)n : 0, '\0');
  if (n > 0)
    std::vsnprintf(s.data(), (size_t)n + 1, f, b);
  va_end(b);
  return s;
}

struct PARAM {
  const char *nome;
  double valor;
  const char *unid;
};

// Hands a new device to its container; freed when the container refuses it.
template <class T, class F> T *entrega(T *novo, F poe)
{
  // A refusal here is an exception from poe: dono frees the device on the way out. Once poe
  // returns, ownership has passed on and the caller's pointer is just borrowed.
  std::unique_ptr<T> dono(novo);
  poe(novo);
  return dono.release();
}

// Installs the library model with its parameters, keeps it under "LFLOW" and the dynamic model,
// when named, under "DYNAMIC". A model the library lacks leaves the device without one.
void modela(DEVICE *d, const char *id, std::initializer_list<PARAM> ps, const char *dinamico = nullptr)
{
  if (std::unique_ptr<MODEL> m{newmodel(id)}) {
    // m still owns the model during setmodel, so an exception there frees it; the release comes
    // after the device has it.
    d->setmodel(m.get());
    MODEL *mm = m.release();
    for (const PARAM &p : ps)
      mm->setvalor(p.nome, p.valor, p.unid);
    guardamodelo(d, mm, "LFLOW", 1);
  }
  // This model is destroyed as soon as guardamodelo returns, unlike the one above, so guardamodelo
  // must not keep the pointer.
  if (dinamico)
    if (std::unique_ptr<MODEL> m{newmodel(dinamico)})
      guardamodelo(d, m.get(), "DYNAMIC", 0);
}

// These groups mirror the type tests in LEITOR::carga, which decide the fields that get filled;
// change both together.
bool trifasica(int t) { return t == 1 || t == 2 || t == 3 || t == 11 || t == 12 || t == 13; }
bool monofasica(int t) { return t == 21 || t == 22 || t == 23 || t == 31 || t == 32 || t == 33; }
// Type 165 passes faixa(t, 51, 90) because 165 lies between 151 and 190.
bool faixa(int t, int a, int b) { return (t >= a && t <= b) || (t >= a + 100 && t <= b + 100); }
bool assincrona(int t) { return faixa(t, 51, 90); }
bool sincrona(int t) { return faixa(t, 91, 99); }
// A subset of assincrona: types 71 to 90 and 171 to 190 give their power in horsepower.
bool hp(int t) { return faixa(t, 71, 90); }

bool tem(const std::string &t, char c) { return t.find(c) != std::string::npos; }

// Phase-to-neutral voltages become phase-to-phase: 7.967 kV * 1.732 = 13.8 kV. The first parameter
// record decides, and without one the voltages are taken as they are.
double fatortensao(const ADEPT &d)
{
  return d.parametros.n > 0 && d.parametros[1]->basetensao == "LN" ? std::sqrt(3.0) : 1.0;
}

// The active power of an asynchronous machine, kW (horsepower types converted).
double potenciamaquina(const LOADS *c) { return hp(c->tipo) ? c->p * 0.746 / (92.5 * 0.01) : c->p; }

// Per-unit powers of a load of the file as the device-by-device conversion sees them; false for
// machines and other types. A class outside 1 to 4 has no power factor: its own kvar hold.
bool potenciacarga(const ADEPT &d, const LOADS *c, double &P, double &Q, bool *semclasse = nullptr)
{
  // P and Q are written just for the load types that give true. semclasse is set but not cleared
  // here, so the caller starts it at false; it is also set when there is no parameter record.
  double p, q;
  if (trifasica(c->tipo)) {
    p = c->pa + c->pb + c->pc;
    q = c->qa + c->qb + c->qc;
  } else if (monofasica(c->tipo)) {
    p = c->pa;
    q = c->qa;
  } else {
    return false;
  }
  double fp = 0.0;
  if (c->classe >= 1 && c->classe <= 4 && d.parametros.n > 0)
    fp = d.parametros[1]->fpclasse[c->classe - 1];
  else if (semclasse)
    *semclasse = true;
  // With a class factor the file's figure is kVA and its kvar are ignored: 1000 at fp 0.8 gives P
  // = 0.008 and Q = 0.008 * 0.75 = 0.006. A factor outside 0 to 1 gives no power at all.
  if (fp == 0.0) {
    P = p * KW;
    Q = q * KW;
  } else if (fp > 0.0 && fp <= 1.0) {
    P = p * 0.001 * fp / 100.0;
    Q = P * std::tan(std::acos(fp));
  } else {
    P = Q = 0.0;
  }
  return true;
}

// Limits of a synchronous machine in per unit; false without a rating.
bool limitessincrona(const LOADS *c, double &qmn, double &qmx)
{
  // Also turns away a negative rating. qmn and qmx stay unset then, so the result has to be tested
  // before they are used.
  if (!(c->snom > 0.0))
    return false;
  qmn = 100.0 / c->snom * c->qmin;
  qmx = 100.0 / c->snom * c->qmax;
  return true;
}

// Line section data in per unit: r, x and charging QB; false when its voltage base is 0.
struct TRECHO {
  double r, x, qb, v;
};

bool trecho(const ADEPT &d, const BRANCH *b, double fator, TRECHO &t)
{
  // Reads pno1 without a test: callers run semnos first.
  t.v = b->pno1->vnom * fator;
  if (t.v == 0.0) {
    d.log(0, fmt(" . TENSÃO NOMINAL NULA NO RAMAL %s - %s - RAMAL NÃO INSTALADO", b->no1.c_str(), b->no2.c_str()).c_str(), IGN);
    return false;
  }
  // Ohms over the base v²/100, which is why a zero voltage is refused above. At 13.8 kV the base
  // is 1.9044 ohm, so 0.2 ohm/km over 2 km gives 0.4 / 1.9044 = 0.21 per unit. The 1e-6 turns
  // microsiemens into siemens.
  const double R = b->r * b->comprimento, X = b->x * b->comprimento, B = b->b * b->comprimento * 1e-6;
  const double zb = t.v * t.v / 100.0;
  t.r = R / zb;
  t.x = X / zb;
  t.qb = t.v * t.v * B * 0.01;
  return true;
}

// The three checks of a line section, made only while the log is on; `branco` ends the
// reactance line with a blank as the compact conversion writes it.
void checatrecho(const ADEPT &d, const BRANCH *b, TRECHO &t, bool branco)
{
  if (!d.notifica)
    return;
  const char *n1 = b->no1.c_str(), *n2 = b->no2.c_str();
  // 0.002 km is 2 m, under the default 3 m. Setting both values exactly to the minimum makes the
  // two strict tests below fail, so one message is logged, and the caller then installs a logical
  // device instead of a line.
  if (b->comprimento * 1000.0 < d.comprimentominimo) {
    d.log(0, fmt(" . COMPRIMENTO TOTAL DO RAMAL %s - %s MENOR QUE %.1f METROS - ASSUMINDO TRECHO COM IMPEDANCIA NULA", n1, n2, d.comprimentominimo).c_str(), IGN);
    t.r = d.rminima;
    t.x = d.xminima;
  }
  // The resistance is large enough to keep the section a line, so just the reactance is raised.
  if (t.r > d.rminima && t.x < d.xminima) {
    d.log(0, fmt(branco ? " . REATÂNCIA MENOR QUE %.4f%% PARA O RAMAL %s - %s  - ASSUMINDO VALOR DEFAULT" : " . REATÂNCIA MENOR QUE %.4f%% PARA O RAMAL %s - %s - ASSUMINDO VALOR DEFAULT", d.xminima * 100.0, n1, n2).c_str(), IGN);
    t.x = d.xminima;
  }
  if (t.r < d.rminima && t.x < d.xminima) {
    d.log(0, fmt(" . RESISTÊNCIA E REATÂNCIA MENOR QUE %.4f%% PARA O RAMAL %s - %s  - ASSUMINDO TRECHO COM IMPEDANCIA NULA", d.xminima * 100.0, n1, n2).c_str(), IGN);
    t.r = d.rminima;
    t.x = d.xminima;
  }
}

// The transformer checks (log on only), on the record's own-rating reactance: the voltage at the
// connection, then the reactance limits, which replace x (per unit of 100 MVA).
void checatrafo(const ADEPT &d, const BRANCH *b, const std::string &nome, double v1, double vcon, double S, double &x)
{
  if (!d.notifica)
    return;
  // Logs and changes nothing; the two reactance tests below are the ones that replace x.
  if (std::fabs(v1 - vcon) > 1.0)
    d.log(0, (" . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO TRANSFORMADOR " + nome).c_str(), IGN);
  // The limits apply to the reactance on the transformer's own rating, while x is already on 100
  // MVA. With S = 0.3 MVA the minimum 0.001 becomes 0.001 * 100 / 0.3 = 0.33.
  if (b->x < d.xminimatrafo) {
    d.log(0, (fmt(" . REATÂNCIA MENOR QUE %.1f%% PARA O TRANSFORMADOR ", d.xminimatrafo * 100.0) + nome + " - ASSUMINDO VALOR DEFAULT").c_str(), IGN);
    x = d.xminimatrafo * 100.0 / S;
  }
  if (b->x > d.xmaximatrafo) {
    d.log(0, (fmt(" . REATÂNCIA MAIOR QUE %.1f%% PARA O TRANSFORMADOR ", d.xmaximatrafo * 100.0) + nome + " - ASSUMINDO VALOR DEFAULT").c_str(), IGN);
    x = d.xmaximatrafo * 100.0 / S;
  }
}

// Records the conversion cannot place: a branch, load or capacitor whose node the file lacks, a
// transformer without rating.
bool semnos(const ADEPT &d, const BRANCH *b)
{
  if (b->pno1 && b->pno2)
    return false;
  d.log(0, fmt(" . RAMO %s - %s COM NÓ INEXISTENTE NO ARQUIVO - NÃO INSTALADO", b->no1.c_str(), b->no2.c_str()).c_str(), IGN);
  return true;
}

bool semno(const ADEPT &d, const char *o, const std::string &nome, const NODES *n)
{
  if (n)
    return false;
  d.log(0, fmt(" . %s %s COM NÓ INEXISTENTE NO ARQUIVO - NÃO INSTALADO", o, nome.c_str()).c_str(), IGN);
  return true;
}

bool semsnom(const ADEPT &d, const BRANCH *b, const std::string &nome)
{
  // Has to run before S is used, since S is a divisor in the transformer data.
  if (b->snom != 0.0)
    return false;
  d.log(0, (" . POTÊNCIA NOMINAL NULA PARA O TRANSFORMADOR " + nome + " - NÃO INSTALADO").c_str(), IGN);
  return true;
}

// Log lines of "TS" and "SX" branches; true for them.
bool naoimplementado(const ADEPT &d, const BRANCH *b)
{
  // Callers ask this before they look for single letters: both types contain an S and would
  // otherwise be installed as a switch.
  if (b->tipo == "TS") {
    d.log(0, "TIE SWITCH NAO IMPLEMENTADO", IGN);
    return true;
  }
  if (b->tipo == "SX") {
    d.log(0, "CAPACITOR OU REATOR SERIE NAO IMPLEMENTADO", IGN);
    return true;
  }
  return false;
}

// The source's voltage v (log on only): more than 1 kV from the connection's, it takes its place.
double tensaofonte(const ADEPT &d, const SOURCE *f, double v, double vcon)
{
  // With 13.2 kV at the connection, a source of 13.8 kV differs by 0.6 and the connection's value
  // stays; with 34.5 kV the source's 13.8 is used. A source without voltage changes nothing.
  if (!d.notifica || f->vnom == 0.0 || std::fabs(v - vcon) <= 1.0)
    return vcon;
  d.log(0, (" . TENSÃO NOMINAL DO PONTO DE CONEXÃO DIFERENTE DA TENSÃO DO NÓ " + f->nome + " - ASSUMINDO TENSÃO DO NÓ").c_str(), IGN);
  return v;
}

// The result has no owner yet; callers pass it through entrega.
template <class L> L *chave(const char *nome, double vnom)
{
  L *l = new L(nome, 1, 1, 1);
  l->setvnom(vnom);
  return l;
}

// ---- Mode "NORMAL" -----------------------------------------------------------------------------

class NORMAL
{
public:
  NORMAL(ADEPT &d, SUBEST *s, SOURCE *f, double vcon) : d_(d), s_(s), f_(f), vcon_(vcon), fator_(fatortensao(d)) {}

  void converte()
  {
    vcon_ = tensaofonte(d_, f_, f_->vnom * fator_, vcon_);
    // File nodes are numbered after the highest id in the substation, so they cannot meet an
    // existing node: with 40 in use the first becomes 41. The source's node is left out because
    // its number is already the connection's.
    int M = 0;
    for (int i = 1; i <= s_->grafo()->maxno(); ++i)
      M = std::max(M, s_->grafo()->no(i)->id());
    for (NODES *n : d_.nos)
      if (n != f_->no)
        n->numero = ++M;
    d_.escolhecor(s_);
    adept::desenhaalimentador(d_, s_, f_->no);
    // Buses come before the devices, which attach by these numbers. The lookup keeps a bus that
    // already has the number, such as the connection's own, from being created twice.
    for (NODES *n : d_.nos)
      if (!s_->buscabarmto(n->numero)) {
        BARMTO *b = entrega(new BARMTO(n->numero, n->nome.c_str(), n->vnom * fator_, 1), [&](BARMTO *x) { s_->addbarmto(x); });
        adept::desenhabarra(d_, b, n);
      }
    for (BRANCH *b : d_.ramos)
      ramo(b);
    for (LOADS *c : d_.cargas)
      carga(c);
    for (CAPCS *c : d_.capacitores)
      capacitor(c);
  }

private:
  void ramo(BRANCH *b)
  {
    // A branch with a missing end stops here, so the code below may use pno1 and pno2 freely.
    if (naoimplementado(d_, b) || semnos(d_, b))
      return;
    const int id1 = b->pno1->numero, id2 = b->pno2->numero;
    const std::string nome = fmt("%s-%s", b->no1.c_str(), b->no2.c_str());
    // The three letter tests are independent: a type that holds two of the letters goes through
    // both blocks.
    if (tem(b->tipo, 'L')) {
      TRECHO t;
      if (trecho(d_, b, fator_, t)) {
        checatrecho(d_, b, t, false);
        // One value above its minimum is enough for a line. With both at or below, the section
        // counts as having no impedance and becomes a logical device.
        if (t.r > d_.rminima || t.x > d_.xminima) {
          RAMAL *r = entrega(new RAMAL(nome.c_str(), 1, 1), [&](RAMAL *x) { s_->addserie(x, id1, id2); });
          r->setvnom(t.v);
          modela(r, "RAMAL#pi", {{"R", t.r, "%"}, {"X", t.x, "%"}, {"B", t.qb, "MVAR"}});
          adept::desenharamal(d_, r, b);
          r->compr = b->comprimento;
        } else {
          DISP_LOG *l = entrega(chave<DISP_LOG>(nome.c_str(), t.v), [&](DISP_LOG *x) { s_->addlogico(x, id1, id2); });
          adept::desenhasimbolo(d_, l, "DISP_LOG", b, false);
        }
      }
    }
    if (tem(b->tipo, 'S')) {
      const std::string n = "SECC-" + nome;
      SECCND *l = entrega(chave<SECCND>(n.c_str(), b->pno1->vnom * fator_), [&](SECCND *x) { s_->addlogico(x, id1, id2); });
      adept::desenhasimbolo(d_, l, "SECC", b, false);
    }
    if (tem(b->tipo, 'T'))
      trafo(b, id1, id2, "TRF" + nome);
  }

  void trafo(BRANCH *b, int id1, int id2, const std::string &nome)
  {
    // mantemtrafo is 0 when the connection bus already has a transformer. The file's transformer
    // at the source's node would repeat it, so a breaker takes its place between the same nodes.
    if (f_->mantemtrafo == 0 && (b->pno1 == f_->no || b->pno2 == f_->no)) {
      const std::string n = "DJ-ADEPT (" + f_->nome + ")";
      DISJNT *l = entrega(chave<DISJNT>(n.c_str(), f_->no->vnom * fator_), [&](DISJNT *x) { s_->addlogico(x, id1, id2); });
      adept::desenhasimbolo(d_, l, "DISJ-ADEPT", b, false);
      return;
    }
    if (semsnom(d_, b, nome))
      return;
    // snom is kVA per phase and S the three-phase MVA: 500 kVA gives 1.5. An own-rating x of 0.06
    // then becomes 0.06 * 100 / 1.5 = 4.0 on 100 MVA.
    const double S = 3.0 * b->snom * 0.001;
    const double r = b->r * 100.0 / S;
    double x = b->x * 100.0 / S;
    const double v1 = b->pno1->vnom * fator_, v2 = b->pno2->vnom * fator_;
    TRANSFO *reg = d_.buscaregulador(b);
    SERIE *t;
    double vref = 1.0;
    if (reg) {
      // A copy, because buscano trims its argument in place and the record should stay as read.
      std::string nc = reg->nocontrolado;
      NODES *cn = d_.buscano(nc);
      // A regulator whose controlled node is not found controls the far end of its branch.
      const int id = cn && cn->numero != 0 ? cn->numero : id2;
      // The reference is the present voltage of the controlled bus; vref stays at 1.0 while that
      // node has no bus.
      if (NO *no = s_->buscano(id))
        if (BARRA *bb = no->barra())
          if (BARMTO *bm = bb->barmto(1))
            vref = std::abs(bm->state()->tensao(1));
      t = new OLTC(nome.c_str(), 1, v1, v2, 1);
    } else {
      t = new TRANSF(nome.c_str(), 1, v1, v2, 1);
    }
    entrega(t, [&](SERIE *x) { s_->addserie(x, id1, id2); });
    t->setsnom(100.0);
    // May replace x, so it has to come before modela stores the value.
    checatrafo(d_, b, nome, v1, vcon_, S, x);
    if (reg)
      modela(t, "OLTC#Mdl:Pi",
             {{"R", r, "%"}, {"X", x, "%"}, {"tap", reg->tap, " "}, {"tapmn", reg->tapmn, " "}, {"tapmx", reg->tapmx, " "}, {"Vref", vref, "pu"}});
    else
      modela(t, "TRANSF#pi", {{"R", r, "%"}, {"X", x, "%"}, {"tap", 1.0, " "}});
    adept::desenhasimbolo(d_, t, "OLTC", b, true);
  }

  // Positive P and Q mean consumption; gerador passes its powers negated.
  template <class T> T *shunt(T *novo, const NODES *n, double P, double Q, double vnom)
  {
    T *d = entrega(novo, [&](T *x) { s_->addshunt(x, n->numero); });
    d->state()->setpotenciainicial(pot(P, Q), 0);
    d->setvnom(vnom);
    return d;
  }

  void carga(LOADS *c)
  {
    const int t = c->tipo;
    // Unknown types leave before semno, so they cause no log line about a missing node.
    if (!trifasica(t) && !monofasica(t) && !assincrona(t) && !sincrona(t))
      return;
    if (semno(d_, "CARGA", c->nome, c->no))
      return;
    const char *nm = c->nome.c_str();
    if (trifasica(t) || monofasica(t)) {
      double P = 0.0, Q = 0.0;
      bool semclasse = false;
      potenciacarga(d_, c, P, Q, &semclasse);
      if (semclasse)
        d_.log(0, fmt(" . CLASSE %d DA CARGA %s FORA DE 1 A 4 - ASSUMINDO SUA POTÊNCIA REATIVA", c->classe, nm).c_str(), IGN);
      CARGA *g = shunt(new CARGA(fmt("Carga:%s", nm).c_str(), 1, 1), c->no, P, Q, c->no->vnom * fator_);
      modela(g, "CARGA#pcte", {{"P", P, "MW"}, {"Q", Q, "MVAR"}}, "CARGA#zcte");
      adept::desenhashunt(d_, g, c->no, trifasica(t) ? adept::SHT::CARGA3 : adept::SHT::CARGA1);
      return;
    }
    if (assincrona(t)) {
      // Negative power means generation in the file; a machine that consumes is logged and not
      // installed.
      if (!(c->p < 0.0)) {
        d_.log(0, fmt(" . DADOS DA MAQUINA ASSINCRONA %s NÃO É GERADOR. ", nm).c_str(), PROC);
        return;
      }
      d_.log(0, fmt(" . CARGA %s REPRESENTADA COMO GERADOR.", nm).c_str(), PROC);
      double SM = c->snom;
      if (hp(t)) {
        d_.log(0, fmt(" . DADOS DA MAQUINA ASSINCRONA %s FORNECIDA EM HP, CONVERSAO EXECUTADA.", nm).c_str(), PROC);
        d_.log(0, fmt(" . DADOS DA MAQUINA ASSINCRONA %s: CONSIDERANDO EFICIENCIA IGUAL A 92,5%%. ", nm).c_str(), PROC);
        d_.log(0, fmt(" . DADOS DA MAQUINA ASSINCRONA %s: CONSIDERANDO FATOR DE POTENCIA IGUAL A 0,875.", nm).c_str(), PROC);
        // The rating is divided by power factor as well as efficiency: 100 HP gives 74.6 / (0.875
        // * 0.925) = 92.17 kVA.
        SM = c->snom * 0.746 / (0.875 * 92.5 * 0.01);
      }
      const double PG = -potenciamaquina(c) * KW, QG = 0.0;
      GERADOR *g = gerador(c, PG, QG, SM);
      modela(g, "GERADOR#Mdl:PQ", {{"P", PG, "MW"}, {"Q", QG, "MVAR"}, {"Qmn", -999.0, "MVAR"}, {"Qmx", 999.0, "MVAR"}}, "GERADOR#Mdl:Zcte");
      adept::desenhashunt(d_, g, c->no, adept::SHT::GERADOR);
      return;
    }
    // Refused before the limits are applied: with qmin <= qmax and a positive rating, at most one
    // of the two corrections further down can act.
    if (c->qmin > c->qmax) {
      d_.log(0, fmt(" . Qmin > Qmax, MAQUINA SINCRONA %s NAO INSTALADA", nm).c_str(), IGN);
      return;
    }
    if (!(c->p < 0.0)) {
      d_.log(0, fmt(" . DADOS DA MAQUINA ASSINCRONA %s NÃO É GERADOR. ", nm).c_str(), PROC);
      return;
    }
    double qmn, qmx;
    if (!limitessincrona(c, qmn, qmx)) {
      d_.log(0, fmt(" . POTÊNCIA NOMINAL NULA, MAQUINA SINCRONA %s NAO INSTALADA", nm).c_str(), IGN);
      return;
    }
    d_.log(0, fmt(" . CARGA %s REPRESENTADA COMO GERADOR.", nm).c_str(), PROC);
    const double PG = -c->p * KW;
    double QG = 0.0;
    // Reactive power starts at 0 and moves to the nearer limit when 0 is outside the range: limits
    // 5 to 20 give 5, and -20 to -5 give -5.
    if (QG < qmn) {
      d_.log(0, fmt(" . MAQUINA SINCRONA %s . Qgerd < Qmin ASSUMINDO VALOR MINIMO", nm).c_str(), IGN);
      QG = qmn;
    }
    if (QG > qmx) {
      d_.log(0, fmt(" . MAQUINA SINCRONA %s . Qgerd > Qmax ASSUMINDO VALOR MAXIMO", nm).c_str(), IGN);
      QG = qmx;
    }
    GERADOR *g = gerador(c, PG, QG, c->snom);
    modela(g, "GERADOR#Mdl:PV",
           {{"P", PG, "MW"}, {"Q", QG, "MVAR"}, {"Vref", c->vref, "pu"}, {"Qmn", qmn, "MVAR"}, {"Qmx", qmx, "MVAR"}},
           "GERADOR#Mdl:Zcte");
    adept::desenhashunt(d_, g, c->no, adept::SHT::GERADOR);
  }

  GERADOR *gerador(const LOADS *c, double PG, double QG, double snom)
  {
    // A machine without its own voltage takes its node's.
    const double v = (c->vnom != 0.0 ? c->vnom : c->no->vnom) * fator_;
    // Generation is negative consumption for shunt, while the model parameters set by carga keep
    // PG positive.
    GERADOR *g = shunt(new GERADOR(fmt("Gerador:%s", c->nome.c_str()).c_str(), 1, 1), c->no, -PG, -QG, v);
    g->setsnom(snom);
    *g->usr3() = numeroalimentadoradept;
    return g;
  }

  void capacitor(CAPCS *c)
  {
    // An open bank is passed over silently, even a switched one, because this test comes before
    // the log line.
    if (c->estado == 0.0)
      return;
    if (c->tipo == 'S') {
      d_.log(0, fmt(" . CAPACITOR CHAVEAVEL %s NAO INSTALADO", c->nome.c_str()).c_str(), IGN);
      return;
    }
    // semno is asked just for type 'F', so other types log nothing; it also ensures the node that
    // capacitancia reads.
    if (c->tipo != 'F' || semno(d_, "CAPACITOR", c->nome, c->no))
      return;
    const double Q = capacitancia(c);
    CAPACTR *k = shunt(new CAPACTR(fmt("Capacitor:%s", c->nome.c_str()).c_str(), 1, 1), c->no, 0.0, Q, c->vnom * fator_);
    modela(k, "CAPACTR#zcte", {{"Q", Q, "MVAR"}});
    adept::desenhashunt(d_, k, c->no, adept::SHT::CAPACTR);
  }

public:
  // Reactive power at the node's voltage, per unit; a node without voltage takes the rating.
  static double capacitancia(const CAPCS *c)
  {
    const double razao = c->no->vnom != 0.0 ? c->vnom / c->no->vnom : 1.0;
    return std::fabs(c->qnom) * razao * razao * KW;
  }

private:
  ADEPT &d_;
  SUBEST *s_;
  SOURCE *f_;
  // Starts as the connection's voltage; converte may put the source's in its place.
  double vcon_;
  double fator_;
};

// ---- Mode "COMPACT" ----------------------------------------------------------------------------

class COMPACTO
{
public:
  COMPACTO(ADEPT &d, ALIMTDR *a, SOURCE *f, int no, double vcon) : d_(d), a_(a), f_(f), vcon_(vcon), fator_(fatortensao(d))
  {
    // The source's node carries the connection's id; a record holding that id as its own
    // number moves above the highest, so that two nodes of the file never merge.
    int M = no;
    // M ends as the highest number among the connection and the file's nodes, so ++M below is
    // free.
    for (NODES *n : d.nos)
      M = std::max(M, n->numero);
    // With nodes 1 to 5 and the connection at 3, the source's node holds 3 and the file's third
    // node clashes with it, so it becomes 6. The new number lives in ids_, and the record keeps
    // its own.
    for (NODES *n : d.nos)
      if (n != f->no && n->numero == f->no->numero)
        ids_[n] = ++M;
  }

  void converte()
  {
    vcon_ = tensaofonte(d_, f_, f_->vnom, vcon_);
    for (BRANCH *b : d_.ramos)
      ramo(b);
    for (LOADS *c : d_.cargas)
      carga(c);
    for (CAPCS *c : d_.capacitores)
      capacitor(c);
  }

private:
  // Devices must attach through this and not through numero, or a node that clashes would merge
  // with the connection.
  int id(const NODES *n) const
  {
    auto it = ids_.find(n);
    return it == ids_.end() ? n->numero : it->second;
  }

  void ponto(const NODES *n)
  {
    // A node with either coordinate at 0 is treated as having no position and gets no picture.
    if (n->x == 0.0 || n->y == 0.0)
      return;
    // Looks the node up in the feeder, so it is called after the device that uses the node has
    // been added. A node shared by several devices keeps its first picture.
    NO *no = a_->buscano(id(n));
    if (no && !no->pict())
      no->setpict(adept::ponto(d_, n));
  }

  void linha(DEVICE *dev, const BRANCH *b)
  {
    if (!dev->pict())
      dev->setpict(adept::linha(d_, "RAMAL", "", b->pno1, b->pno2));
  }

  void ramo(BRANCH *b)
  {
    if (naoimplementado(d_, b) || semnos(d_, b))
      return;
    const int id1 = id(b->pno1), id2 = id(b->pno2);
    const std::string nome = fmt("%s-%s", b->no1.c_str(), b->no2.c_str());
    const double v1 = b->pno1->vnom;
    if (tem(b->tipo, 'L')) {
      TRECHO t;
      if (trecho(d_, b, fator_, t)) {
        checatrecho(d_, b, t, true);
        // The same choice as in NORMAL: a line when either value is above its minimum, otherwise a
        // logical device.
        if (t.r > d_.rminima || t.x > d_.xminima) {
          RAMAL *r = entrega(new RAMAL(nome.c_str(), 1, 1), [&](RAMAL *x) { a_->addserie(x, id1, id2); });
          r->setvnom(v1);
          modela(r, "RAMAL#pi", {{"R", t.r, "%"}, {"X", t.x, "%"}, {"B", t.qb, "MVAR"}});
          linha(r, b);
          r->compr = b->comprimento;
        } else {
          DISP_LOG *l = entrega(chave<DISP_LOG>(nome.c_str(), v1), [&](DISP_LOG *x) { a_->addlogico(x, id1, id2); });
          linha(l, b);
        }
      }
    }
    if (tem(b->tipo, 'S')) {
      const std::string n = "SECC-" + nome;
      SECCND *l = entrega(chave<SECCND>(n.c_str(), v1), [&](SECCND *x) { a_->addlogico(x, id1, id2); });
      linha(l, b);
    }
    if (tem(b->tipo, 'T'))
      trafo(b, id1, id2, nome);
  }

  void trafo(BRANCH *b, int id1, int id2, const std::string &nome)
  {
    d_.buscaregulador(b); // regulators have no part in this mode
    if (semsnom(d_, b, nome))
      return;
    TRANSF *t = entrega(new TRANSF(nome.c_str(), 1, b->pno1->vnom, b->pno2->vnom, 1), [&](TRANSF *x) { a_->addserie(x, id1, id2); });
    const double S = 3.0 * b->snom * 0.001;
    const double r = b->r * 100.0 / S;
    double x = b->x * 100.0 / S;
    t->setsnom(100.0);
    // x may change here, so modela comes after it.
    checatrafo(d_, b, nome, b->pno1->vnom, vcon_, S, x);
    modela(t, "TRANSF#pi", {{"R", r, "%"}, {"X", x, "%"}, {"tap", 1.0, " "}});
    ponto(b->pno1);
    ponto(b->pno2);
  }

  template <class T> T *shunt(T *novo, const NODES *n, double P, double Q, double vnom)
  {
    T *d = entrega(novo, [&](T *x) { a_->addshunt(x, id(n)); });
    d->state()->setpotenciainicial(pot(P, Q), 0);
    d->setvnom(vnom);
    return d;
  }

  void carga(LOADS *c)
  {
    const int t = c->tipo;
    const char *nm = c->nome.c_str();
    // Machines are refused before the node test, so they log this line whether or not their node
    // exists.
    if (assincrona(t)) {
      d_.log(0, fmt(" . MAQUINA ASSINCRONA %s NAO INSTALADA", nm).c_str(), IGN);
      return;
    }
    if (sincrona(t)) {
      d_.log(0, fmt(" . MAQUINA SINCRONA %s NAO INSTALADA", nm).c_str(), IGN);
      return;
    }
    if (!trifasica(t) && !monofasica(t))
      return;
    if (semno(d_, "CARGA", c->nome, c->no))
      return;
    double P, Q;
    // The phases are added as read, without the class factors that potenciacarga applies: 100, 120
    // and 80 kW give 300 * KW = 0.003.
    if (trifasica(t)) {
      d_.log(0, fmt(" . CARGA DESBALANCEADA %s SERÁ INSTALADA A MEDIA ", nm).c_str(), PROC);
      P = (c->pa + c->pb + c->pc) * KW;
      Q = (c->qa + c->qb + c->qc) * KW;
    } else {
      P = c->pa * KW;
      Q = c->qa * KW;
    }
    CARGA *g = shunt(new CARGA(fmt("Carga:%s", nm).c_str(), 1, 1), c->no, P, Q, c->no->vnom);
    modela(g, "CARGA#pcte", {{"P", P, "MW"}, {"Q", Q, "MVAR"}}, "CARGA#zcte");
    ponto(c->no);
  }

  void capacitor(CAPCS *c)
  {
    // Unlike NORMAL, this mode logs a switched bank even when it is open.
    if (c->tipo == 'S') {
      d_.log(0, fmt(" . CAPACITOR CHAVEAVEL %s NAO INSTALADO", c->nome.c_str()).c_str(), IGN);
      return;
    }
    if (c->estado == 0.0 || c->tipo != 'F' || semno(d_, "CAPACITOR", c->nome, c->no))
      return;
    const double Q = NORMAL::capacitancia(c);
    CAPACTR *k = shunt(new CAPACTR(fmt("Capacitor:%s", c->nome.c_str()).c_str(), 1, 1), c->no, 0.0, Q, c->vnom);
    modela(k, "CAPACTR#zcte", {{"Q", Q, "MVAR"}});
    ponto(c->no);
  }

  ADEPT &d_;
  ALIMTDR *a_;
  SOURCE *f_;
  double vcon_;
  double fator_;
  // Holds just the nodes that had to give up their number; id() uses numero for the others.
  std::unordered_map<const NODES *, int> ids_;
};

} // namespace

void ADEPT::totalizacargas(double &p, double &q) const
{
  // Adds to p and q without clearing them, so the caller starts them at 0. A generating machine
  // has negative power and lowers the total. Links are not needed: loads whose node is missing
  // count too.
  for (LOADS *c : cargas) {
    double P = 0.0, Q = 0.0;
    if (potenciacarga(*this, c, P, Q)) {
      p += P;
      q += Q;
    } else if (assincrona(c->tipo)) {
      P = potenciamaquina(c) * KW;
      p += P;
      log(0, fmt(" . GERADOR %s com P = %.5f MW e Q = 0.0 Mvar (por falta de informação)", c->nome.c_str(), P * 100.0).c_str(), PROC);
    } else if (sincrona(c->tipo)) {
      P = c->p * KW;
      p += P;
      double qs = 0.0, qmn, qmx;
      if (limitessincrona(c, qmn, qmx)) {
        if (qs < qmn)
          qs = qmn;
        if (qs > qmx)
          qs = qmx;
      }
      q += qs;
      log(0, fmt(" . GERADOR %s com P = %.5f MW e Q = 0.0 Mvar (por falta de informação)", c->nome.c_str(), P * 100.0).c_str(), PROC);
    }
  }
}

void ADEPT::converterede(SUBEST *s, SOURCE *fonte, int no, double vcon)
{
  ++numeroalimentadoradept;
  if (!s || !fonte || !fonte->no)
    return;
  if (modocompacto == 0) {
    NORMAL(*this, s, fonte, vcon).converte();
    return;
  }
  // The feeder hangs from node no as a single shunt of the substation, starts with zero power, and
  // then receives the file's devices inside it.
  ALIMTDR *a = entrega(new ALIMTDR(fonte->nome.c_str(), 1, 1), [&](ALIMTDR *x) { s->addshunt(x, no); });
  a->state()->setpotenciainicial(pot(0.0, 0.0), 0);
  a->setvnom(vcon);
  a->barmto()->setvnom(vcon);
  a->setsnom(100.0);
  modela(a, "ALIMTDR#pcte", {});
  converteredecompacta(a, fonte, no, vcon);
}

void ADEPT::converteredecompacta(ALIMTDR *a, SOURCE *fonte, int no, double vcon)
{
  // Tested again because this method can be called without converterede, and COMPACTO reads
  // fonte->no in its constructor.
  if (a && fonte && fonte->no)
    COMPACTO(*this, a, fonte, no, vcon).converte();
}

// Refusals come first and change nothing in the network. After them the order matters: the
// transformer check decides on the breaker, the load is adjusted, the breaker gives the node the
// feeder hangs from, and then the conversion runs.
void ConverterAlimentadorAdeptEquipamento(ADEPT &d, DEVICE *alvo, SOURCE *fonte, const char *modo)
{
  if (!alvo || !fonte)
    return;
  if (!modo)
    modo = "";
  auto *s = dynamic_cast<SUBEST *>(alvo->container());
  if (!s)
    return;
  // The type text decides which static_cast is valid further down, so other types have to leave
  // here.
  const bool barra = std::strcmp(alvo->type(), "BARMTO") == 0;
  const bool carga = std::strcmp(alvo->type(), "CARGA") == 0;
  if (!barra && !carga)
    return;
  if (!fonte->no) {
    d.log(0, (" . FONTE " + fonte->nome + " SEM NÓ NO ARQUIVO - ALIMENTADOR NÃO IMPORTADO").c_str(), IGN);
    return;
  }
  // A bus that is not formed yet has no transformer to look at.
  BARRA *bus = barra ? static_cast<BARMTO *>(alvo)->barra() : static_cast<SHUNT *>(alvo)->barra();
  if (bus)
    for (int i = 1; i <= bus->maxserie() && fonte->mantemtrafo == 1; ++i) {
      // One transformer on the bus is enough: the flag goes to 0, which ends the loop. No breaker
      // is then added here, and NORMAL puts one in place of the file's transformer.
      const char *t = bus->serie(i)->type();
      if (std::strcmp(t, "TRANSF") == 0 || std::strcmp(t, "OLTC") == 0)
        fonte->mantemtrafo = 0;
    }

  int no = 0;
  double vcon = 1.0;
  const char *linhacarga = nullptr;
  if (barra) {
    auto *b = static_cast<BARMTO *>(alvo);
    no = b->id();
    vcon = b->vnom();
  } else {
    auto *c = static_cast<SHUNT *>(alvo);
    // Node and voltage are read now because the load may be removed below.
    no = c->no() ? c->no()->id() : 0;
    vcon = c->vnom();
    double P = 0.0, Q = 0.0;
    d.totalizacargas(P, Q);
    if (MODEL *m = c->model()) {
      // Losses are percentages on top of the total: 2 turns P into 1.02 * P.
      P *= 1.0 + fonte->perdasativas / 100.0;
      Q *= 1.0 + fonte->perdasreativas / 100.0;
      const double PL = m->valor("P"), QL = m->valor("Q");
      // Compared by apparent power. A load of 0.05 and 0.02 against a feeder of 0.03 and 0.01 is
      // larger, so it stays with the remaining 0.02 and 0.01; a smaller load is removed and the
      // feeder stands in for it.
      if (std::hypot(PL, QL) < std::hypot(P, Q)) {
        s->delshunt(c);
        linhacarga = " . Substituindo Carga por ALIMENTADOR";
      } else {
        m->setvalor("P", PL - P, "MW");
        m->setvalor("Q", QL - Q, "MVAR");
        linhacarga = " . Adicionando ALIMENTADOR na Carga";
      }
    } else {
      linhacarga = " . Adicionando ALIMENTADOR na Carga";
    }
  }

  int liga = no;
  // The breaker joins a new node to the connection, and the feeder hangs from the new node;
  // without it the feeder hangs directly from the connection.
  if (fonte->mantemtrafo == 1) {
    const std::string n = "DJ-ADEPT (" + fonte->nome + ")";
    DISJNT *dj = chave<DISJNT>(n.c_str(), vcon);
    const int novo = s->newno();
    entrega(dj, [&](DISJNT *x) { s->addlogico(x, novo, no); });
    liga = novo;
  }
  // Has to be set before converterede: NORMAL leaves this number alone when it renumbers, and
  // COMPACTO moves other nodes away from it.
  fonte->no->numero = liga;

  d.log(0, "IMPORTANDO ALIMENTADOR DO ARQUIVO ADEPT ...", PROC);
  // linhacarga is also the flag for what happened to the load, so the text compared here must
  // match the one set above.
  if (barra)
    d.log(0, " . Adicionando ALIMENTADOR em Barramento", PROC);
  else if (linhacarga && std::strcmp(linhacarga, " . Substituindo Carga por ALIMENTADOR") == 0) {
    d.log(0, linhacarga, PROC);
    d.log(0, " . Potencia do ALIMENTADOR Superior a Carga ", PROC);
  } else
    d.log(0, linhacarga, PROC);
  d.log(0, " . Adicionando Disjuntor de Conexão DJ-ADEPT", PROC);

  GRAFO *g = s->grafo();
  // Taken after the load and breaker changes, so the totals at the end count just what
  // converterede adds to the substation's graph.
  const int nos0 = g->maxno(), ramos0 = g->maxramo(), shunts0 = g->maxgrnd();
  // Any other modo, including the empty text put in place of null, converts nothing and leaves
  // modocompacto as it was.
  if (std::strcmp(modo, "NORMAL") == 0 || std::strcmp(modo, "COMPACT") == 0) {
    modocompacto = std::strcmp(modo, "COMPACT") == 0 ? 1 : 0;
    d.converterede(s, fonte, liga, vcon);
  }
  d.log(0, "IMPORTAÇÃO DO ALIMENTADOR FINALIZADA", PROC);
  d.log(g->maxno() - nos0, " . Número de Nós Importados ", PROC);
  d.log(g->maxgrnd() - shunts0, " . Número de Cargas/Capacitores/Geradores Importados ", PROC);
  d.log(g->maxramo() - ramos0, " . Número de Chaves e Ramais Importados ", PROC);
}
