// Writes the example cases of this folder through the engine:
//   gera_exemplos <folder with LIBMODELS.xml and LIBGRAPHS.xml> <output folder>
// Each case is written at its load-flow solution: a simulation run as soon as it is opened starts
// at rest.
//
// duas-areas.fdx: areas "Norte" and "Sul", each owned by its company. Norte holds the plant (a
// 13.8 kV generator on its step-up transformer to 138 kV); a 138 kV line joins it to Sul, where
// a transformer feeds the 13.8 kV city bus. Loads at both Sul buses; a voltage meter on the
// city bus and an overcurrent relay on the line's Sul end.
//
// maquina-barra-infinita.fdx: a 100 MVA hydro unit on its step-up transformer, two parallel
// 230 kV lines to a bus held by a machine a thousand times larger; the unit carries the library's
// subtransient machine, static exciter and hydro governor with its non-linear turbine.
//
// ieee9.fdx: the nine-bus system of three machines and three loads that the stability literature
// uses, with subtransient machines, exciters and governors from the library, breakers at both
// ends of every line and a one-line drawing of each of its six substations.
// ieee9-falta.fex: a bolted fault at bus 7 at 1.0 s, cleared at 1.083 s by opening line 5-7 at
// both ends and removing the fault.
//
// empresas-areas.fdx: areas nested three deep under "Norte" and "Sul", and four companies (a
// generating, a transmission and two distribution companies) that own devices and substations,
// these filed in the companies' regions.
//
// linhas-mutuas.fdx: two parallel 230 kV lines of a three-phase network, coupled in zero sequence.
//
// alimentador-gd.fdx: a 13.8 kV distribution feeder of six sections (lines between the 13.8 kV
// buses of its nodes) fed from a 69 kV substation, with loads along it, a small synchronous
// generator near its end and a photovoltaic plant.
//
// usina-serra.fdx: a hydro plant ("UHE SERRA", 13.8/138 kV) and the substation it feeds over a
// 138 kV line ("SE VALE", 138/13.8 kV), drawn bay by bay as a one-line diagram: bus bars, a
// breaker in every bay, the step-up and step-down transformers, the generator, the plant's
// auxiliary load and the town's load, and voltage and power meters.
//
// protecao-gerador.fdx: a thermal unit ("UTE PROTECAO", 13.8/138 kV) on a 138 kV line to an
// equivalent network; in the plant, the generator's breaker, the 13.8 kV bus bar, the step-up
// transformer with its high-side breaker and the 138 kV bus bar. The generator carries one relay
// of each protective function a generator study draws (21, 24, 27, 32, 40, 46, 49, 50, 51, 51G,
// 51V, 59, 59G, 81u, 81o) and a synchronism check (25), tripping its breaker; positive-sequence
// voltage and current meters of magnitude and angle and its MW and MVAR at its terminal.
#include "apps/events.h"
#include "apps/eventscc.h"
#include "apps/linearz/lflow.h"
#include "io/import/anarede.h"
#include "io/ioxml/ioevent.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "see/data/data.h"
#include "see/devcmut.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvdistr.h"
#include "see/nvgrafo.h"
#include "see/nvilha.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "see/view/canvas.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

void calado(int, const char *, void *, const char *) {}

using Dados = std::initializer_list<std::pair<const char *, double>>;

// ---- Records of the transmission networks ----------------------------------------------------------

template <class R>
R *novo(List<R *> &lista)
{
  R *r = new R;
  lista.add(r);
  return r;
}

void area(ANAREDE &a, int numero, const char *nome)
{
  ANAREDE::DARE *r = novo(a.dare);
  r->numero = numero;
  r->nome = nome;
}

void grupo(ANAREDE &a, const char *nome, double kv)
{
  ANAREDE::DGBT *g = novo(a.dgbt);
  g->grupo = nome;
  g->tensao = kv;
}

ANAREDE::DBAR *barra(ANAREDE &a, int numero, const char *nome, const char *grupobase, int area)
{
  ANAREDE::DBAR *b = novo(a.dbar);
  b->numero = numero;
  b->nome = nome;
  b->grupobase = grupobase;
  b->area = area;
  b->tensao = 1.0;
  return b;
}

// A generating bus: 2 the reference, 1 voltage-controlled; powers in pu of 100 MVA.
ANAREDE::DBAR *geracao(ANAREDE &a, int numero, const char *nome, const char *grupobase, int area, int tipo,
                       double v, double p, double qmin = -9.99, double qmax = 9.99)
{
  ANAREDE::DBAR *b = barra(a, numero, nome, grupobase, area);
  b->tipo = tipo;
  b->tensao = v;
  b->pger = p;
  b->qmin = qmin;
  b->qmax = qmax;
  return b;
}

// r, x in pu; b the total charging in pu; a nonzero tap makes it a transformer.
void circuito(ANAREDE &a, int de, int para, double r, double x, double b, double tap, int numero = 1)
{
  ANAREDE::DLIN *l = novo(a.dlin);
  l->de = de;
  l->para = para;
  l->circuito = numero;
  l->estado = 'L';
  l->proprietario = 'F';
  l->r = r;
  l->x = x;
  l->b = b;
  l->tap = tap;
}

// ---- The converted case -------------------------------------------------------------------------

std::vector<SUBEST *> subestacoes(AREA *raiz)
{
  std::vector<SUBEST *> r;
  std::vector<AREA *> pilha{raiz};
  while (!pilha.empty()) {
    AREA *a = pilha.back();
    pilha.pop_back();
    for (int i = 1; i <= a->maxsubest(); ++i)
      r.push_back(a->subest(i));
    for (int i = a->maxarea(); i >= 1; --i)
      pilha.push_back(a->area(i));
  }
  return r;
}

SUBEST *subestacao(SEE &see, const char *nome)
{
  for (SUBEST *s : subestacoes(see.area()))
    if (std::string(s->name()) == nome)
      return s;
  throw EXCEPTION(std::string("subestacao ausente: ") + nome);
}

template <class T>
T *dispositivo(SUBEST *s, const char *nome)
{
  for (int i = 1; i <= s->maxdevice(); ++i)
    if (auto *d = dynamic_cast<T *>(s->device(i)); d && std::string(d->name()) == nome)
      return d;
  throw EXCEPTION(std::string("dispositivo ausente: ") + nome + " em " + s->name());
}

template <class T>
T *primeiro(SUBEST *s)
{
  for (int i = 1; i <= s->maxdevice(); ++i)
    if (auto *d = dynamic_cast<T *>(s->device(i)))
      return d;
  throw EXCEPTION(std::string("nenhum dispositivo do tipo pedido em ") + s->name());
}

LT *linha(AREA *area, const char *nome)
{
  std::vector<AREA *> pilha{area};
  while (!pilha.empty()) {
    AREA *a = pilha.back();
    pilha.pop_back();
    for (int i = 1; i <= a->maxlt(); ++i)
      if (std::string(a->lt(i)->name()) == nome)
        return a->lt(i);
    for (int i = 1; i <= a->maxarea(); ++i)
      pilha.push_back(a->area(i));
  }
  throw EXCEPTION(std::string("linha ausente: ") + nome);
}

MODEL *biblioteca(const char *id)
{
  MODEL *m = newmodel(id);
  if (!m)
    throw EXCEPTION(std::string("modelo ausente na biblioteca: ") + id);
  return m;
}

// A generator group of library models, the machine first and then its controls, with the data
// set on the group once every block is in; kept as the device's dynamic definition.
void grupodinamico(GERADOR *g, double snom, std::initializer_list<const char *> ids, Dados dados)
{
  std::unique_ptr<MODEL> grp(biblioteca("GERADOR#GRP"));
  for (const char *id : ids)
    grp->addblc(biblioteca(id), 1);
  grp->setvalor("Sbase", snom, nullptr);
  for (const auto &[nome, valor] : dados)
    grp->setvalor(nome, valor, nullptr);
  g->setsnom(snom);
  guardamodelo(g, grp.get(), "DYNAMIC", 0);
}

// A model of the library or a built-in one with its data, kept under the tag as the default or
// as the alternative definition.
void define(DEVICE *d, const char *id, const char *tag, int padrao,
            std::initializer_list<std::tuple<const char *, double, const char *>> dados)
{
  std::unique_ptr<MODEL> m(biblioteca(id));
  for (const auto &[nome, valor, unidade] : dados)
    m->setvalor(nome, valor, unidade);
  guardamodelo(d, m.get(), tag, padrao);
}

// The case is written solved, so that a simulation run straight after opening it starts at rest:
// its load flow (default options, tight tolerance), then the buses' voltages copied to their
// busbar sections, which are what the case writer keeps (the devices keep their powers).
void resolve(SEE &see)
{
  see.montatopologia(1);
  see.ativadata("LFLOW");
  LFLOWgen lf(&see, 2);
  lf.setparam(1, 1e-10);
  lf.setparam(2, 30);
  if (lf.verificamodelos() != 1 || lf.resolve() != LFLOWgen::CONVERGIU)
    throw EXCEPTION(std::string("fluxo de potencia sem solucao: ") + see.name());
  for (int i = 1; i <= see.maxilha(); ++i)
    for (int k = 1; k <= see.ilha(i)->maxbarra(); ++k)
      see.ilha(i)->barra(k)->copiaestado();
}

void grava(SEE &see, const std::string &arquivo)
{
  resolve(see);
  if (!savesee(arquivo.c_str(), &see, "KAVEL"))
    throw EXCEPTION("falha ao gravar " + arquivo);
}

void medidortensao(SUBEST *s, BARMTO *b)
{
  s->addmedidorno(new VOLT(("V-" + std::string(b->name())).c_str(), 1, 0), b->id());
}

void medidorpotencia(SUBEST *s, DEVICE *d)
{
  s->addmedidordevice(new MW(("P-" + std::string(d->name())).c_str()), d, 1);
}

// ---- One-line drawings ------------------------------------------------------------------------------
//
// Each substation is drawn in its own canvas, world units, y upwards: its bus-bar sections side
// by side on one row, a transformer between the two sections it joins, one-terminal devices
// hanging below their section, and above it each line leaving through its breaker.

constexpr float Linha0 = 1000.0f;    // row of the bus-bar sections
constexpr float EscalaBarra = 3.0f;  // the symbol's bar is 120 long: 360
constexpr float EscalaTrafo = 2.0f;  // the symbol runs 80 between its terminals: 160
constexpr float Passo = 520.0f;      // between section centres: a section and a transformer
constexpr float Vaga = 120.0f;       // between devices along a section, room for their names

PICT *simbolo(const char *id, float x, float y, float angulo = 0.0f, float escala = 1.0f)
{
  PICT *p = newpict(id);
  if (!p)
    throw EXCEPTION(std::string("simbolo ausente na biblioteca: ") + id);
  p->setescala(escala);
  p->setangulo(angulo);
  p->movex(x);
  p->movey(y);
  return p;
}

// The bus-bar section at a node: its own, or the one a switch joins the node to.
BARMTO *secaode(NO *no)
{
  if (!no)
    return nullptr;
  if (BARMTO *b = no->barmto())
    return b;
  for (int k = 1; k <= no->maxramo(); ++k)
    if (LOGICO *sw = no->ramo(k)->logico())
      if (NO *outro = sw->nooposto(no); outro && outro->barmto())
        return outro->barmto();
  return nullptr;
}

void desenha(SUBEST *s)
{
  GRAFO *g = s->grafo();
  std::map<BARMTO *, float> centro;
  std::map<BARMTO *, int> abaixo, acima;
  for (int i = 1; i <= g->maxno(); ++i)
    if (BARMTO *b = g->no(i)->barmto()) {
      const float x = 500.0f + Passo * (float)centro.size();
      centro[b] = x;
      b->setpict(simbolo("BARMTO", x, Linha0, 0.0f, EscalaBarra));
    }
  // Devices below a section from its middle outwards; lines above it, clear of its name.
  auto vaga = [&](BARMTO *b, std::map<BARMTO *, int> &usadas) {
    const int k = usadas[b]++;
    const float lado = k % 2 ? -1.0f : 1.0f;
    if (&usadas == &abaixo)
      return centro[b] + Vaga * (float)((k + 1) / 2) * lado;
    return centro[b] + lado * (Vaga / 2.0f + Vaga * (float)(k / 2));
  };
  for (int i = 1; i <= s->maxdevice(); ++i) {
    DEVICE *d = s->device(i);
    if (auto *sh = dynamic_cast<SHUNT *>(d); sh && !dynamic_cast<BARMTO *>(d) && !dynamic_cast<MEDIDOR *>(d)) {
      BARMTO *b = secaode(sh->no());
      if (!b || !centro.count(b))
        continue;
      const char *id = dynamic_cast<ALIMTDR *>(d) ? "ALIMTDR" : d->type();
      if (newpict(id) == nullptr)
        continue;
      d->setpict(simbolo(id, vaga(b, abaixo), Linha0, 0.0f, 1.5f));
    } else if (auto *t = dynamic_cast<TRANSF *>(d)) {
      BARMTO *b1 = secaode(t->no01()), *b2 = secaode(t->no02());
      if (!b1 || !b2 || !centro.count(b1) || !centro.count(b2))
        continue;
      // Between the facing ends of the two sections.
      d->setpict(simbolo(t->type(), (centro[b1] + centro[b2]) / 2.0f, Linha0, 0.0f, EscalaTrafo));
    }
  }
  // Lines leave upwards, through their breaker when they have one.
  for (int i = 1; i <= g->maxno(); ++i) {
    NO *no = g->no(i);
    for (int k = 1; k <= no->maxramo(); ++k) {
      auto *lt = dynamic_cast<LT *>(no->ramo(k)->serie());
      if (!lt)
        continue;
      BARMTO *b = secaode(no);
      if (!b || !centro.count(b))
        continue;
      const float x = vaga(b, acima);
      float y = Linha0;
      if (!no->barmto())
        for (int j = 1; j <= no->maxramo(); ++j)
          if (LOGICO *sw = no->ramo(j)->logico()) {
            sw->setpict(simbolo(sw->type(), x, y + 40.0f, 90.0f));
            y += 80.0f;
          }
      lt->addpictextra(simbolo("LT", x, y + 40.0f, 90.0f), s->canvas());
    }
  }
}

// Breakers at both ends of a line, each on a new node between the bus and the line: "DJ 5-7(1) A"
// at the first end of line "LT5-7(1)", "DJ 5-7(1) B" at the second.
void disjuntores(LT *lt, int &proximo)
{
  std::string curto = lt->name();
  if (curto.rfind("LT", 0) == 0)
    curto = curto.substr(2);
  for (int term : {1, 2}) {
    const std::string nome = "DJ " + curto + (term == 1 ? " A" : " B");
    auto *dj = new DISJNT(nome.c_str(), 1, 1, lt->model3ph());
    dj->setvnom(lt->vnom());
    lt->inserelogico(dj, term, proximo++);
  }
}

// ---- The cases -------------------------------------------------------------------------------------

void duasareas(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Norte");
  area(a, 2, "Sul");
  grupo(a, "A", 13.8);
  grupo(a, "B", 138.0);
  ANAREDE::DBAR *g = barra(a, 1, "USINA-13", "A", 1);
  g->tipo = 2;
  g->tensao = 1.02;
  g->qmin = -0.6;
  g->qmax = 0.6;
  barra(a, 2, "USINA-138", "B", 1);
  ANAREDE::DBAR *c138 = barra(a, 3, "CENTRO-138", "B", 2);
  c138->pcarga = 0.40;
  c138->qcarga = 0.12;
  ANAREDE::DBAR *c13 = barra(a, 4, "CENTRO-13", "A", 2);
  c13->pcarga = 0.30;
  c13->qcarga = 0.10;
  circuito(a, 1, 2, 0.0, 0.05, 0.0, 1.0);
  circuito(a, 2, 3, 0.01, 0.08, 0.10, 0.0);
  circuito(a, 3, 4, 0.0, 0.06, 0.0, 1.0);

  SEE see("Duas Areas");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 1);

  // The substations took the names of their first bus.
  SUBEST *centro = subestacao(see, "CENTRO-138");
  BARMTO *cidade = nullptr;
  for (int i = 1; i <= centro->maxdevice(); ++i)
    if (auto *b = dynamic_cast<BARMTO *>(centro->device(i)); b && b->vnom() < 20.0)
      cidade = b;
  if (!cidade)
    throw EXCEPTION("barramento de 13.8 kV ausente");
  centro->addmedidorno(new VOLT("V-CENTRO-13", 1, 0), cidade->id());

  LT *linha = centro->maxlt() > 0 ? centro->lt(1) : nullptr;
  if (!linha)
    throw EXCEPTION("linha ausente");
  RELE *rele = centro->addrele(new RL51("51-CENTRO"), nullptr);
  centro->ligareledevice(rele, linha, linha->subest02() == centro ? 2 : 1, 1);
  if (EMPRESA *e = centro->owner())
    e->adddevice(rele);
  grava(see, arquivo);
}

// Detailed hydro unit: subtransient machine, static exciter, stabiliser, governor and non-linear
// turbine, data on the machine's base.
void hidraulica(GERADOR *g, double snom, Dados maquina)
{
  grupodinamico(g, snom,
                {"MaqSincr#ANATEM MD02", "RegTensao#IEEE ST2A", "Turbina#IEEE HidroNLin", "PSS#IEEE PSS01.w",
                 "RegVeloc#IEEE Hidro-Geral"},
                maquina);
}

// Detailed thermal unit: subtransient machine, static exciter and steam governor.
void termica(GERADOR *g, double snom, Dados maquina)
{
  grupodinamico(g, snom, {"MaqSincr#ANATEM MD02", "RegTensao#IEEE ST2A", "CtrlVeloc#Mdl:Termo"}, maquina);
}

// A machine a thousand times larger than the network it feeds: a bus of fixed voltage and speed.
void barrainfinita(GERADOR *g)
{
  const bool fases = g->model3ph() == MOD_PHASES;
  grupodinamico(g, 1.0e5, {fases ? "MaqSincr3ph#ANATEM MD02" : "MaqSincr#ANATEM MD02", "RegTensao#REF", "CtrlVeloc#REF"},
                {{"H", 6.0}});
}

void maquinabarrainfinita(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Sistema");
  grupo(a, "A", 13.8);
  grupo(a, "B", 230.0);
  geracao(a, 1, "USINA", "A", 1, 1, 1.03, 0.80, -0.5, 0.6);
  barra(a, 2, "USINA-230", "B", 1);
  geracao(a, 3, "SISTEMA", "B", 1, 2, 1.0, 0.0);
  circuito(a, 1, 2, 0.0, 0.12, 0.0, 1.0);
  for (int c : {1, 2})
    circuito(a, 2, 3, 0.005, 0.25, 0.08, 0.0, c);

  SEE see("Maquina contra barra infinita");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 6);

  SUBEST *usina = subestacao(see, "USINA");
  GERADOR *ug = primeiro<GERADOR>(usina);
  ug->setname("UG-1");
  hidraulica(ug, 100.0,
             {{"H", 4.0}, {"D", 0.0}, {"r", 0.003}, {"xl", 0.15}, {"xd", 1.05}, {"xq", 0.7}, {"xld", 0.3},
              {"xlq", 0.7}, {"xlld", 0.22}, {"xllq", 0.24}, {"Tld0", 6.5}, {"Tlq0", 1.0}, {"Tlld0", 0.05},
              {"Tllq0", 0.1}});
  SUBEST *sistema = subestacao(see, "SISTEMA");
  barrainfinita(primeiro<GERADOR>(sistema));
  int no = 100;
  for (LT *lt : {linha(see.area(), "LT2-3(1)"), linha(see.area(), "LT2-3(2)")})
    disjuntores(lt, no);
  for (SUBEST *s : {usina, sistema})
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (auto *b = dynamic_cast<BARMTO *>(s->device(i)))
        medidortensao(s, b);
  medidorpotencia(usina, ug);
  for (SUBEST *s : subestacoes(see.area()))
    desenha(s);
  grava(see, arquivo);
}

void ieee9(const std::string &arquivo, const std::string &eventos)
{
  ANAREDE a;
  area(a, 1, "WSCC");
  grupo(a, "A", 16.5);
  grupo(a, "B", 18.0);
  grupo(a, "C", 13.8);
  grupo(a, "D", 230.0);
  geracao(a, 1, "USINA 1", "A", 1, 2, 1.04, 0.716);
  geracao(a, 2, "USINA 2", "B", 1, 1, 1.025, 1.63);
  geracao(a, 3, "USINA 3", "C", 1, 1, 1.025, 0.85);
  const char *nomes[] = {"", "", "", "", "BARRA 4", "BARRA 5", "BARRA 6", "BARRA 7", "BARRA 8", "BARRA 9"};
  for (int b = 4; b <= 9; ++b)
    barra(a, b, nomes[b], "D", 1);
  const struct
  {
    int b;
    double p, q;
  } cargas[] = {{5, 1.25, 0.50}, {6, 0.90, 0.30}, {8, 1.00, 0.35}};
  for (const auto &c : cargas) {
    a.buscabarra(c.b)->pcarga = c.p;
    a.buscabarra(c.b)->qcarga = c.q;
  }
  circuito(a, 1, 4, 0.0, 0.0576, 0.0, 1.0);
  circuito(a, 2, 7, 0.0, 0.0625, 0.0, 1.0);
  circuito(a, 3, 9, 0.0, 0.0586, 0.0, 1.0);
  const struct
  {
    int de, para;
    double r, x, b;
  } linhas[] = {{4, 5, 0.0100, 0.0850, 0.176}, {4, 6, 0.0170, 0.0920, 0.158}, {5, 7, 0.0320, 0.1610, 0.306},
                {6, 9, 0.0390, 0.1700, 0.358}, {7, 8, 0.0085, 0.0720, 0.149}, {8, 9, 0.0119, 0.1008, 0.209}};
  for (const auto &l : linhas)
    circuito(a, l.de, l.para, l.r, l.x, l.b, 0.0);

  SEE see("IEEE 9 Barras");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 6);

  // The machines of the literature, on their own bases, with subtransient reactances added.
  SUBEST *u1 = subestacao(see, "USINA 1"), *u2 = subestacao(see, "USINA 2"), *u3 = subestacao(see, "USINA 3");
  hidraulica(primeiro<GERADOR>(u1), 247.5,
             {{"H", 9.55}, {"r", 0.0}, {"xl", 0.083}, {"xd", 0.361}, {"xq", 0.24}, {"xld", 0.15}, {"xlq", 0.24},
              {"xlld", 0.1}, {"xllq", 0.11}, {"Tld0", 8.96}, {"Tlq0", 0.5}, {"Tlld0", 0.05}, {"Tllq0", 0.08}});
  termica(primeiro<GERADOR>(u2), 192.0,
          {{"H", 3.33}, {"r", 0.0}, {"xl", 0.1}, {"xd", 1.72}, {"xq", 1.66}, {"xld", 0.23}, {"xlq", 0.378},
           {"xlld", 0.16}, {"xllq", 0.16}, {"Tld0", 6.0}, {"Tlq0", 0.535}, {"Tlld0", 0.04}, {"Tllq0", 0.06}});
  termica(primeiro<GERADOR>(u3), 128.0,
          {{"H", 2.35}, {"r", 0.0}, {"xl", 0.095}, {"xd", 1.68}, {"xq", 1.61}, {"xld", 0.232}, {"xlq", 0.32},
           {"xlld", 0.16}, {"xllq", 0.16}, {"Tld0", 5.89}, {"Tlq0", 0.6}, {"Tlld0", 0.04}, {"Tllq0", 0.06}});

  int no = 100;
  for (const auto &l : linhas) {
    const std::string nome = "LT" + std::to_string(l.de) + "-" + std::to_string(l.para) + "(1)";
    disjuntores(linha(see.area(), nome.c_str()), no);
  }
  for (SUBEST *s : subestacoes(see.area())) {
    for (int i = 1; i <= s->maxdevice(); ++i) {
      if (auto *b = dynamic_cast<BARMTO *>(s->device(i)); b && b->vnom() > 100.0)
        medidortensao(s, b);
      else if (auto *ug = dynamic_cast<GERADOR *>(s->device(i)))
        medidorpotencia(s, ug);
    }
    desenha(s);
  }
  grava(see, arquivo);

  // A bolted fault at bus 7, cleared after five cycles by the breakers of line 5-7.
  EVENTS ev;
  SUBEST *b7 = subestacao(see, "USINA 2");
  NO *no7 = b7->grafo()->buscano(7);
  if (!no7)
    throw EXCEPTION("no 7 ausente");
  ev.addevento(new APCB(no7, 1.0, complex(0.0, 0.0), complex(0.0, 0.0), complex(0.0, 0.0), complex(0.0, 0.0)));
  const double eliminacao = 1.0 + 5.0 / 60.0;
  for (SUBEST *s : {subestacao(see, "BARRA 5"), b7})
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (auto *dj = dynamic_cast<DISJNT *>(s->device(i)); dj && std::strstr(dj->name(), "5-7(1)"))
        ev.addevento(new ABDJ(dj, eliminacao, true, true, true));
  ev.addevento(new RMCB(no7, eliminacao));
  if (!saveevents(eventos.c_str(), &ev, &see, nullptr))
    throw EXCEPTION("falha ao gravar " + eventos);
}

void empresasareas(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Norte");
  area(a, 2, "Sul");
  grupo(a, "A", 13.8);
  grupo(a, "B", 138.0);
  geracao(a, 1, "UHE SERRA", "A", 1, 2, 1.02, 0.0);
  barra(a, 2, "SERRA-138", "B", 1);
  barra(a, 3, "PORTO-138", "B", 1)->pcarga = 0.25;
  barra(a, 4, "VALE-138", "B", 2)->pcarga = 0.20;
  barra(a, 5, "CAPITAL-138", "B", 2);
  ANAREDE::DBAR *c = barra(a, 6, "CAPITAL-13", "A", 2);
  c->pcarga = 0.35;
  c->qcarga = 0.12;
  geracao(a, 7, "UTE LITORAL", "B", 1, 1, 1.01, 0.30, -0.2, 0.25);
  circuito(a, 1, 2, 0.0, 0.04, 0.0, 1.0);
  circuito(a, 2, 3, 0.01, 0.06, 0.08, 0.0);
  circuito(a, 2, 4, 0.012, 0.08, 0.10, 0.0);
  circuito(a, 3, 5, 0.01, 0.07, 0.09, 0.0);
  circuito(a, 4, 5, 0.008, 0.05, 0.06, 0.0);
  circuito(a, 5, 6, 0.0, 0.06, 0.0, 1.0);
  circuito(a, 7, 3, 0.004, 0.02, 0.02, 0.0);

  SEE see("Empresas e Areas Aninhadas");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 6);

  // Areas nested under the converted ones; the substations move into them, the lines stay in
  // the area that holds both their ends.
  AREA *norte = see.area()->buscaarea("Norte"), *sul = see.area()->buscaarea("Sul");
  if (!norte || !sul)
    throw EXCEPTION("areas ausentes");
  AREA *serra = norte->addarea(new AREA(11, "Serra"));
  AREA *litoralnorte = norte->addarea(new AREA(12, "Litoral Norte"));
  AREA *metropolitana = sul->addarea(new AREA(21, "Metropolitana"));
  AREA *centro = metropolitana->addarea(new AREA(211, "Centro"));
  AREA *interior = sul->addarea(new AREA(22, "Interior"));
  const std::pair<const char *, AREA *> destinos[] = {{"UHE SERRA", serra},   {"PORTO-138", litoralnorte},
                                                      {"UTE LITORAL", litoralnorte}, {"VALE-138", interior},
                                                      {"CAPITAL-138", centro}};
  for (const auto &[nome, alvo] : destinos) {
    SUBEST *s = subestacao(see, nome);
    static_cast<AREA *>(s->parent())->movesubest(s, alvo);
  }

  // Companies: the converted ones keep the transmission; a generating company owns the plants
  // and two distribution companies the loads, each with its regions.
  EMPRESA *geradora = see.addempresa(new EMPRESA(10, "Geradora Atlântica"));
  EMPRESA *distnorte = see.addempresa(new EMPRESA(11, "Distribuidora Norte"));
  EMPRESA *distsul = see.addempresa(new EMPRESA(12, "Distribuidora Sul"));
  REGIAO *usinas = geradora->addregiao(new REGIAO(1, "Usinas"));
  REGIAO *litoral = distnorte->addregiao(new REGIAO(1, "Litoral"));
  REGIAO *capital = distsul->addregiao(new REGIAO(1, "Capital"));
  REGIAO *campo = distsul->addregiao(new REGIAO(2, "Interior"));
  for (const char *nome : {"UHE SERRA", "UTE LITORAL"}) {
    SUBEST *s = subestacao(see, nome);
    s->setowner(nullptr);
    geradora->addcontainer(s, usinas);
    GERADOR *g = primeiro<GERADOR>(s);
    if (EMPRESA *e = g->owner())
      e->deldevice(g);
    geradora->adddevice(g);
  }
  const std::tuple<const char *, EMPRESA *, REGIAO *> distribuidoras[] = {
      {"PORTO-138", distnorte, litoral}, {"VALE-138", distsul, campo}, {"CAPITAL-138", distsul, capital}};
  for (const auto &[nome, empresa, regiao] : distribuidoras) {
    SUBEST *s = subestacao(see, nome);
    s->setowner(nullptr);
    empresa->addcontainer(s, regiao);
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (auto *carga = dynamic_cast<CARGA *>(s->device(i))) {
        if (EMPRESA *e = carga->owner())
          e->deldevice(carga);
        empresa->adddevice(carga);
      }
  }
  for (SUBEST *s : subestacoes(see.area()))
    desenha(s);
  grava(see, arquivo);
}

void linhasmutuas(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Corredor");
  grupo(a, "A", 230.0);
  geracao(a, 1, "GERACAO", "A", 1, 2, 1.02, 0.0);
  ANAREDE::DBAR *c = barra(a, 2, "CONSUMO", "A", 1);
  c->pcarga = 1.5;
  c->qcarga = 0.4;
  for (int k : {1, 2})
    circuito(a, 1, 2, 0.01, 0.1, 0.2, 0.0, k);

  SEE see("Linhas com Acoplamento Mutuo");
  see.area()->setname("Area Base");
  a.converte(&see, 3, 6);

  // Both lines in sequence data with the zero-sequence coupling that shares their corridor.
  LT *l1 = linha(see.area(), "LT1-2(1)"), *l2 = linha(see.area(), "LT1-2(2)");
  for (LT *l : {l1, l2})
    define(l, "LT3ph#pi:seq", "LFLOW", 1,
           {{"Rpos", 0.01, nullptr}, {"Xpos", 0.1, nullptr}, {"Bpos", 0.2, nullptr}, {"Rzer", 0.03, nullptr},
            {"Xzer", 0.3, nullptr}, {"Bzer", 0.12, nullptr}});
  MUTUA *m = new MUTUA("M LT1-2", 1);
  define(m, "MUTUA3ph#pi:seq", "LFLOW", 1, {{"Rmutzer", 0.01, nullptr}, {"Xmutzer", 0.12, nullptr}});
  if (!m->setLT01(l1) || !m->setLT02(l2))
    throw EXCEPTION("acoplamento recusado");
  barrainfinita(primeiro<GERADOR>(subestacao(see, "GERACAO")));
  int no = 100;
  for (LT *l : {l1, l2})
    disjuntores(l, no);
  for (SUBEST *s : subestacoes(see.area()))
    desenha(s);
  grava(see, arquivo);
}

// ---- The distribution feeder ------------------------------------------------------------------------
//
// The feeder is built as part of the network the studies solve: each of its nodes a 13.8 kV bus
// of its own substation, each section a line between two of them. (A feeder device carries its
// network inside it, and the topology build the program runs leaves that network out: its loads and
// generators would get no bus.)

// The substation of a feeder node and its bus-bar section.
std::pair<SUBEST *, BARMTO *> noalimentador(SEE &see, const char *nome)
{
  SUBEST *s = subestacao(see, nome);
  return {s, primeiro<BARMTO>(s)};
}

CARGA *consumo(SEE &see, const char *no, const char *nome, double p, double q)
{
  auto [s, b] = noalimentador(see, no);
  auto *c = new CARGA(nome, 1, 1);
  s->addshunt(c, b->id());
  c->setvnom(13.8);
  c->state()->setpotenciainicial(pot(p / MVAbase, q / MVAbase), 0);
  define(c, "CARGA#pcte", "LFLOW", 1, {{"P", p, "MW"}, {"Q", q, "MVAR"}});
  define(c, "CARGA#zcte", "DYNAMIC", 0, {});
  return c;
}

GERADOR *geradordistribuido(SEE &see, const char *no, const char *nome, double p)
{
  auto [s, b] = noalimentador(see, no);
  auto *g = new GERADOR(nome, 1, 1);
  s->addshunt(g, b->id());
  g->setvnom(13.8);
  g->state()->setpotenciainicial(pot(-p / MVAbase, 0.0), 0);
  define(g, "GERADOR#Mdl:PQ", "LFLOW", 1, {{"P", p, "MW"}, {"Q", 0.0, "MVAR"}, {"Qmn", -999.0, "MVAR"}, {"Qmx", 999.0, "MVAR"}});
  return g;
}

void alimentadorgd(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Distribuicao");
  grupo(a, "A", 69.0);
  grupo(a, "B", 13.8);
  geracao(a, 1, "SE CENTRAL", "A", 1, 2, 1.02, 0.0);
  barra(a, 2, "SE CENTRAL-13", "B", 1);
  circuito(a, 1, 2, 0.0, 0.6, 0.0, 1.0);
  // The feeder AL-01 leaves the 13.8 kV bus; its sections run east from node 101 with a branch
  // north at node 103. Impedances per km of a 336 MCM conductor on 100 MVA: 10 % + j 20 %.
  const char *nomes[] = {"AL01-101", "AL01-102", "AL01-103", "AL01-104", "AL01-105", "AL01-106"};
  for (int i = 0; i < 6; ++i)
    barra(a, 101 + i, nomes[i], "B", 1);
  struct Trecho {
    int de, para;
    double km;
  };
  const Trecho trechos[] = {{2, 101, 1.5}, {101, 102, 1.2}, {102, 103, 1.0}, {103, 104, 1.4}, {104, 105, 0.8}, {103, 106, 1.1}};
  for (const Trecho &t : trechos)
    circuito(a, t.de, t.para, 0.10 * t.km, 0.20 * t.km, 0.0, 0.0);

  SEE see("Alimentador com Geracao Distribuida");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 6);
  SUBEST *se = subestacao(see, "SE CENTRAL");
  barrainfinita(primeiro<GERADOR>(se));
  BARMTO *b13 = nullptr;
  for (int i = 1; i <= se->maxdevice(); ++i)
    if (auto *b = dynamic_cast<BARMTO *>(se->device(i)); b && b->vnom() < 20.0)
      b13 = b;
  if (!b13)
    throw EXCEPTION("barramento de 13.8 kV ausente");

  consumo(see, "AL01-101", "CONS-101", 0.8, 0.3);
  consumo(see, "AL01-102", "CONS-102", 1.1, 0.4);
  consumo(see, "AL01-104", "CONS-104", 0.9, 0.35);
  consumo(see, "AL01-105", "CONS-105", 0.6, 0.2);
  consumo(see, "AL01-106", "CONS-106", 0.7, 0.25);
  GERADOR *pch = geradordistribuido(see, "AL01-105", "PCH-105", 1.5);
  grupodinamico(pch, 2.0, {"MaqSincr#Mdl:IV", "RegTensao#Mdl:Ka", "CtrlVeloc#REF"}, {{"H", 2.0}});
  GERADOR *fv = geradordistribuido(see, "AL01-106", "UFV-106", 0.8);
  fv->setsnom(1.0);
  define(fv, "GERADOR#Mdl:Zcte", "DYNAMIC", 0, {});

  medidortensao(se, b13);
  auto [fim, barrafim] = noalimentador(see, "AL01-105");
  medidortensao(fim, barrafim);
  for (SUBEST *s : subestacoes(see.area()))
    desenha(s);
  grava(see, arquivo);
}

// A library symbol for the device, anchored at (x, y) and turned by the angle.
void poe(DEVICE *d, const char *id, float x, float y, float angulo = 0.0f, float escala = 1.0f)
{
  d->setpict(simbolo(id, x, y, angulo, escala));
}

// One substation of two bus bars drawn bay by bay, world y upwards: the high-voltage bar on top
// with the line leaving upwards through its breaker, the transformer bay down to the low-voltage
// bar through the transformer's breaker, and below the low-voltage bar the one-terminal devices,
// the first through its own breaker when it has one. Meters sit beside what they measure.
void desenhabaias(SUBEST *s, BARMTO *alta, BARMTO *baixa, TRANSF *tr, LOGICO *djtr, LT *lt,
                  std::initializer_list<SHUNT *> shunts, LOGICO *djshunt, std::initializer_list<MEDIDOR *> medidores)
{
  constexpr float X = 300.0f, YA = 400.0f, YB = 240.0f;
  poe(alta, "BARMTO", X, YA, 0.0f, 3.0f);
  poe(baixa, "BARMTO", X, YB, 0.0f, 3.0f);
  // The line's bay: its breaker is the one at this end, on the node between bar and line.
  const int term = lt->subest01() == s ? 1 : 2;
  // Short names: a turned symbol's name sits just left of the bay's line.
  if (LOGICO *dj = lt->logico(term)) {
    dj->setname("DJ-LT");
    poe(dj, dj->type(), 400.0f, YA + 40.0f, 90.0f);
  }
  lt->addpictextra(simbolo("LT", 400.0f, YA + 120.0f, 90.0f), s->canvas());
  // Transformer bay: breaker on the high side, the windings between the bars.
  poe(djtr, djtr->type(), 220.0f, YA - 40.0f, 90.0f);
  poe(tr, tr->type(), 220.0f, YB + 40.0f, 90.0f, 1.0f);
  float x = 220.0f;
  for (SHUNT *sh : shunts) {
    if (djshunt && sh->logico() == djshunt) {
      poe(djshunt, djshunt->type(), x, YB - 40.0f, 90.0f);
      poe(sh, sh->type(), x, YB - 80.0f);
    } else {
      poe(sh, sh->type(), x, YB);
    }
    x += 160.0f;
  }
  float y = YB - 40.0f;
  for (MEDIDOR *m : medidores) {
    poe(m, m->type(), 90.0f, y);
    y -= 70.0f;
  }
}

void usinaserra(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Regional");
  grupo(a, "A", 13.8);
  grupo(a, "B", 138.0);
  ANAREDE::DBAR *ug = geracao(a, 1, "UHE SERRA", "A", 1, 2, 1.02, 0.0, -0.4, 0.4);
  ug->pcarga = 0.01;
  ug->qcarga = 0.004;
  barra(a, 2, "UHE SERRA-138", "B", 1);
  barra(a, 3, "SE VALE", "B", 1);
  ANAREDE::DBAR *cidade = barra(a, 4, "SE VALE-13", "A", 1);
  cidade->pcarga = 0.35;
  cidade->qcarga = 0.12;
  circuito(a, 1, 2, 0.0, 0.08, 0.0, 1.0);
  circuito(a, 2, 3, 0.012, 0.09, 0.12, 0.0);
  circuito(a, 3, 4, 0.0, 0.07, 0.0, 1.0);

  SEE see("Usina Serra e SE Vale");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 1);
  SUBEST *usina = subestacao(see, "UHE SERRA"), *vale = subestacao(see, "SE VALE");
  GERADOR *g = primeiro<GERADOR>(usina);
  g->setname("UG-1");
  hidraulica(g, 40.0,
             {{"H", 3.5}, {"r", 0.003}, {"xl", 0.15}, {"xd", 1.0}, {"xq", 0.65}, {"xld", 0.3}, {"xlq", 0.65},
              {"xlld", 0.22}, {"xllq", 0.23}, {"Tld0", 6.0}, {"Tlq0", 1.0}, {"Tlld0", 0.05}, {"Tllq0", 0.1}});
  int no = 100;
  LT *lt = linha(see.area(), "LT2-3(1)");
  disjuntores(lt, no);

  for (SUBEST *s : {usina, vale}) {
    BARMTO *alta = nullptr, *baixa = nullptr;
    for (int i = 1; i <= s->maxdevice(); ++i)
      if (auto *b = dynamic_cast<BARMTO *>(s->device(i)))
        (b->vnom() > 100.0 ? alta : baixa) = b;
    if (!alta || !baixa)
      throw EXCEPTION(std::string("barramentos ausentes em ") + s->name());
    auto *tr = primeiro<TRANSF>(s);
    const int ladoalto = secaode(tr->no01()) == alta ? 1 : 2;
    auto *djtr = new DISJNT("DJ-TR", 1, 1, tr->model3ph());
    djtr->setvnom(alta->vnom());
    tr->inserelogico(djtr, ladoalto, no++);
    auto *carga = primeiro<CARGA>(s);
    carga->setname(s == usina ? "SERV. AUXILIAR" : "CARGA VALE");
    auto *volt = new VOLT(("V-" + std::string(baixa->name())).c_str(), 1, 0);
    s->addmedidorno(volt, baixa->id());
    if (s == usina) {
      auto *djug = new DISJNT("DJ-UG", 1, 1, g->model3ph());
      djug->setvnom(baixa->vnom());
      g->inserelogico(djug, no++);
      auto *mw = new MW("P-UG-1");
      s->addmedidordevice(mw, g, 1);
      desenhabaias(s, alta, baixa, tr, djtr, lt, {g, carga}, djug, {volt, mw});
    } else {
      desenhabaias(s, alta, baixa, tr, djtr, lt, {carga}, nullptr, {volt});
    }
  }
  grava(see, arquivo);
}


// The relays of a generator, bound as relay creation binds them: currents and power at the
// generator, voltages and frequency at its terminal node (a neutral voltage at the generator
// itself), the synchronism check across the generator's breaker; each trips that breaker.
void protecaogerador(SUBEST *s, GERADOR *g, LOGICO *dj, int outro)
{
  struct Funcao
  {
    RELE *rele;
    bool tc, tp, freq, pot;
  };
  const int no = g->no()->id();
  const Funcao funcoes[] = {
      {new RL21("Rele 21"), true, true, false, false},   {new RL24("Rele 24"), false, true, true, false},
      {new RL27("Rele 27"), false, true, false, false},  {new RL32("Rele 32"), false, false, false, true},
      {new RL40("Rele 40"), true, true, false, false},   {new RL46("Rele 46"), true, false, false, false},
      {new RL49("Rele 49"), true, false, false, false},  {new RL50("Rele 50"), true, true, false, false},
      {new RL51("Rele 51"), true, true, false, false},   {new RL51G("Rele 51G"), true, false, false, false},
      {new RL51V("Rele 51V"), true, true, false, false}, {new RL59("Rele 59"), false, true, false, false},
      {new RL59G("Rele 59G"), false, false, false, false}, {new RL81u("Rele 81U"), false, false, true, false},
      {new RL81o("Rele 81O"), false, false, true, false}, {new RL25("Rele 25"), false, true, true, false},
  };
  for (const Funcao &f : funcoes) {
    RELE *r = s->addrele(f.rele, dj);
    r->modo(1);
    r->setregistro(1);
    if (f.tc)
      s->ligareledevice(r, g, 1, 1);
    if (f.pot)
      s->ligareledevice(r, g, 1, 0);
    if (f.tp)
      s->ligareleno(r, no, 1);
    if (f.freq)
      s->ligareleno(r, no, 3);
    if (std::strcmp(r->type(), "RL59G") == 0)
      s->ligareledevice(r, g, 1, 1);
    if (std::strcmp(r->type(), "RL25") == 0) {
      s->ligareleno(r, outro, 2);
      s->ligareleno(r, outro, 4);
    }
    if (EMPRESA *e = s->owner())
      e->adddevice(r);
  }
}

void protecao(const std::string &arquivo)
{
  ANAREDE a;
  area(a, 1, "Regional");
  grupo(a, "A", 13.8);
  grupo(a, "B", 138.0);
  geracao(a, 1, "UTE PROTECAO", "A", 1, 1, 1.02, 0.60, -0.4, 0.5);
  barra(a, 2, "UTE PROTECAO-138", "B", 1);
  ANAREDE::DBAR *eq = geracao(a, 3, "EQUIVALENTE", "B", 1, 2, 1.0, 0.0);
  eq->pcarga = 0.50;
  eq->qcarga = 0.15;
  circuito(a, 1, 2, 0.0, 0.10, 0.0, 1.0);
  circuito(a, 2, 3, 0.01, 0.08, 0.10, 0.0);

  SEE see("Protecao de Gerador");
  see.area()->setname("Area Base");
  a.converte(&see, 1, 1);
  SUBEST *usina = subestacao(see, "UTE PROTECAO"), *rede = subestacao(see, "EQUIVALENTE");
  GERADOR *g = primeiro<GERADOR>(usina);
  g->setname("UG-1");
  termica(g, 80.0,
          {{"H", 3.0}, {"r", 0.003}, {"xl", 0.15}, {"xd", 1.8}, {"xq", 1.7}, {"xld", 0.3}, {"xlq", 0.55},
           {"xlld", 0.23}, {"xllq", 0.23}, {"Tld0", 5.0}, {"Tlq0", 0.6}, {"Tlld0", 0.04}, {"Tllq0", 0.07}});
  barrainfinita(primeiro<GERADOR>(rede));
  int no = 100;
  LT *lt = linha(see.area(), "LT2-3(1)");
  disjuntores(lt, no);

  BARMTO *alta = nullptr, *baixa = nullptr;
  for (int i = 1; i <= usina->maxdevice(); ++i)
    if (auto *b = dynamic_cast<BARMTO *>(usina->device(i)))
      (b->vnom() > 100.0 ? alta : baixa) = b;
  if (!alta || !baixa)
    throw EXCEPTION("barramentos ausentes na usina");
  auto *tr = primeiro<TRANSF>(usina);
  tr->setname("TR-UG");
  auto *djtr = new DISJNT("DJ-TR", 1, 1, tr->model3ph());
  djtr->setvnom(alta->vnom());
  tr->inserelogico(djtr, secaode(tr->no01()) == alta ? 1 : 2, no++);
  auto *djug = new DISJNT("DJ-UG", 1, 1, g->model3ph());
  djug->setvnom(baixa->vnom());
  g->inserelogico(djug, no++);

  const int terminal = g->no()->id();
  MEDIDOR *medidores[] = {new VOLT("V-UG", 1, 0), new VOLT("Ang V-UG", 1, 1)};
  for (MEDIDOR *m : medidores)
    usina->addmedidorno(m, terminal);
  MEDIDOR *nogerador[] = {new AMPR("I-UG", 1, 0), new AMPR("Ang I-UG", 1, 1), new MW("P-UG"), new MVAR("Q-UG")};
  for (MEDIDOR *m : nogerador)
    usina->addmedidordevice(m, g, 1);
  protecaogerador(usina, g, djug, baixa->id());
  for (SUBEST *s : subestacoes(see.area()))
    desenha(s);
  grava(see, arquivo);
}
} // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s <pasta LIBS> <pasta de saida>\n", argv[0]);
    return 2;
  }
  notificamsg = calado;
  instalavistapict();
  const std::string libs = argv[1], saida = argv[2];
  try {
    if (openlibmodels((libs + "/LIBMODELS.xml").c_str()) != 0 ||
        openlibgraphs((libs + "/LIBGRAPHS.xml").c_str()) != 0)
      throw EXCEPTION("bibliotecas ausentes em " + libs);
    duasareas(saida + "/duas-areas.fdx");
    maquinabarrainfinita(saida + "/maquina-barra-infinita.fdx");
    ieee9(saida + "/ieee9.fdx", saida + "/ieee9-falta.fex");
    empresasareas(saida + "/empresas-areas.fdx");
    linhasmutuas(saida + "/linhas-mutuas.fdx");
    alimentadorgd(saida + "/alimentador-gd.fdx");
    usinaserra(saida + "/usina-serra.fdx");
    protecao(saida + "/protecao-gerador.fdx");
  } catch (const EXCEPTION &e) {
    std::fprintf(stderr, "%s\n", e.msg());
    return 1;
  }
  return 0;
}
