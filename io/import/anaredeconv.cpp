#include "io/import/anaredeconv.h"

#include "io/ioxml/iomodel.h"
#include "see/data/data.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/verifica.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Identifiers by use: phase model 1, phase model 3.
const char *const IDS[MDL_NUSOS][2] = {
    {"GERADOR#Mdl:V0", "GERADOR3ph#Mdl:V0+"},
    {"GERADOR#Mdl:PV", "GERADOR3ph#Mdl:PV+"},
    {"GERADOR#Mdl:PQ", "GERADOR3ph#Mdl:PQ+"},
    {"REATOR#zcte", "REATOR3ph#Mdl:Zcte:Yg"},
    {"CAPACTR#zcte", "CAPACTR3ph#Mdl:Zcte:Yg"},
    {"CARGA#pcte", "CARGA3ph#Mdl:Pcte:Yg"},
    {"CARGA#zip", "CARGA3ph#Mdl:ZIP:Yg"},
    {"CARGA#zcte", "CARGA3ph#Mdl:Zcte:Yg"},
    {"TRANSF#pi", "TRANSF3ph#pi:Yg-Yg"},
    {"OLTC#Mdl:Pi", "OLTC3ph#Mdl:I:Pi:Yg"},
    {"TRANSF#Mdl:PhShifter", "TRANSF3ph#Mdl:PhShifter"},
    {"LT#pi", "LT3ph#pi:seq"},
    {"RAMAL#pi", "RAMAL3ph#pi:seq"},
    {"EQUIVREDE#Mdl:Zcte", "EQUIVREDE3ph#Mdl:Zcte:Yg"},
    {"SVC#ANAREDE-P", "SVC3ph#ANAREDE-P"},
    {"SVC#ANAREDE-I", "SVC3ph#ANAREDE-I"},
    {"SVC#ANATEM MD01", "SVC3ph#ANATEM MD01"},
};

const char *const MAQUINAS[8][2] = {
    {"GERADOR#Mdl:Zcte", "GERADOR3ph#Mdl:Zcte"},         {"MaqSincr#Mdl:I", "MaqSincr3ph#Mdl:I"},
    {"MaqSincr#Mdl:II", "MaqSincr3ph#Mdl:II"},           {"MaqSincr#Mdl:III", "MaqSincr3ph#Mdl:III"},
    {"MaqSincr#Mdl:IV", "MaqSincr3ph#Mdl:IV"},           {"MaqSincr#Mdl:V", "MaqSincr3ph#Mdl:V"},
    {"MaqSincr#ANATEM MD02", "MaqSincr3ph#ANATEM MD02"}, {"MaqSincr#ANATEM MD03", "MaqSincr3ph#ANATEM MD03"},
};

// Names of devices built from bus numbers: the pattern with its numbers.
std::string nome(const char *fmt, int a)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, (unsigned)a);
  return buf;
}

std::string nome(const char *fmt, int a, int b)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, (unsigned)a, (unsigned)b);
  return buf;
}

std::string nome(const char *fmt, int a, int b, int c)
{
  char buf[80];
  std::snprintf(buf, sizeof buf, fmt, (unsigned)a, (unsigned)b, (unsigned)c);
  return buf;
}

const char *const TOT = "TOTALIZDR";

// Hands a new object to the network through `poe`; when the network refuses it (a name or circuit
// already taken), it is freed before the error goes on.
template <class T, class F> void entrega(T *novo, F poe)
{
  std::unique_ptr<T> dono(novo);
  poe();
  dono.release();
}
} // namespace

const char *idmodeloanarede(int uso, int model3ph)
{
  VERIFICA(uso >= 0 && uso < MDL_NUSOS);
  return IDS[uso][model3ph == 3 ? 1 : 0];
}

const char *idmaquinaanarede(int modelo, int model3ph)
{
  if (modelo < 0 || modelo > 7)
    modelo = 0;
  return MAQUINAS[modelo][model3ph == 3 ? 1 : 0];
}

void ANAREDE::converte(SEE *see, int model3ph, int modelo)
{
  VERIFICA(see && (model3ph == 1 || model3ph == 3));
  INDICEMODELOS indice; // every device's models come from the library
  CONVANAREDE(*this, see, model3ph, modelo).executa();
}

size_t CONVANAREDE::HASHCIR::operator()(const CHAVECIR &k) const
{
  uint64_t h = (uint32_t)k.a;
  h = h * 0x9E3779B97F4A7C15ull ^ (uint32_t)k.b;
  h = h * 0x9E3779B97F4A7C15ull ^ (uint32_t)k.c;
  return (size_t)(h ^ (h >> 29));
}

CONVANAREDE::CONVANAREDE(ANAREDE &a, SEE *see, int model3ph, int modelo)
    : a_(a), see_(see), raiz_(see->area()), model3ph_(model3ph),
      modelo_(modelo < 0 || modelo > 7 ? 0 : modelo)
{
}

void CONVANAREDE::envia(int n, const char *texto, const char *status)
{
  if (a_.log)
    a_.log(n, texto, status);
}

void CONVANAREDE::executa()
{
  envia(-1, "=== Conversao dos Dados ANAREDE ===", "");
  for (ANAREDE::DBAR *b : a_.dbar)
    if (b->estado == 'D')
      barrasdesligadas_.insert(b->numero);
  auto desligado = [&](int de, int para, int circuito, char estado) {
    if (estado == 'D' || barrasdesligadas_.count(de) || barrasdesligadas_.count(para))
      desligados_.insert({std::min(de, para), std::max(de, para), circuito});
  };
  for (ANAREDE::DLIN *l : a_.dlin)
    desligado(l->de, l->para, l->circuito, l->estado);
  for (ANAREDE::DCSC *c : a_.dcsc)
    desligado(c->de, c->para, c->circuito, c->estado);
  areas();
  subestacoesunidas();
  subestacoesbarras();
  barras();
  circuitos();
  shuntslinha();
  shuntsindividuais();
  equivalentes();
  compensadores();
  compensadoresserie();
  cargasvariaveis();
  cargasindividuais();
  elosdc();
  envia(-1, "=== Importacao ANAREDE concluida ===", "");
}

// ---- Containers ------------------------------------------------------------------------------------

EMPRESA *CONVANAREDE::empresa(int id)
{
  auto it = empresas_.find(id);
  return it == empresas_.end() ? nullptr : it->second;
}

EMPRESA *CONVANAREDE::criaempresa(int area)
{
  if (area == 0)
    return nullptr;
  if (EMPRESA *e = empresa(area))
    return e;
  EMPRESA *e = see_->addempresa(new EMPRESA(area, montanome("#EMPRESA", "_", (unsigned)area).c_str()));
  empresas_[area] = e;
  return e;
}

AREA *CONVANAREDE::areade(int area)
{
  auto it = areas_.find(area);
  return it == areas_.end() ? raiz_ : it->second;
}

void CONVANAREDE::areas()
{
  for (ANAREDE::DARE *r : a_.dare) {
    if (!areas_.count(r->numero)) {
      AREA *a = raiz_->buscaareaid(r->numero);
      if (!a)
        a = raiz_->addarea(new AREA(r->numero, r->nome.c_str()));
      areas_[r->numero] = a;
    }
    if (!empresa(r->numero))
      empresas_[r->numero] = see_->addempresa(new EMPRESA(r->numero, r->nome.c_str()));
  }
}

SUBEST *CONVANAREDE::novasubest(const std::string &nomebarra, int id, int area)
{
  // Names are counted as substations come and go (merges delete the absorbed one), so a bus
  // name already taken anywhere in the tree is found without a search.
  const std::string nm = nomesubest(nomessubest_, nomebarra, (unsigned)id);
  SUBEST *s = areade(area)->addsubest(new SUBEST(id, nm.c_str()));
  ++nomessubest_[nm];
  if (EMPRESA *e = empresa(area))
    e->addcontainer(s, nullptr);
  return s;
}

BARMTO *CONVANAREDE::novasecao(SUBEST *s, const ANAREDE::DBAR &b)
{
  BARMTO *m = new BARMTO(b.numero, b.nome.c_str(), 0.0, model3ph_);
  entrega(m, [&] { s->addbarmto(m); });
  secoes_[b.numero] = m;
  dono(empresa(b.area), m);
  return m;
}

BARMTO *CONVANAREDE::secao(int numero)
{
  auto it = secoes_.find(numero);
  return it == secoes_.end() ? nullptr : it->second;
}

SUBEST *CONVANAREDE::subestde(DEVICE *d)
{
  return d ? dynamic_cast<SUBEST *>(d->container()) : nullptr;
}

void CONVANAREDE::fundesubest(SUBEST *destino, SUBEST *origem)
{
  std::string nm = origem->name();
  if (destino->fundesubest(origem)) {
    auto it = nomessubest_.find(nm);
    if (it != nomessubest_.end() && --it->second == 0)
      nomessubest_.erase(it);
  }
}

double CONVANAREDE::modulo(int numero)
{
  BARMTO *s = secao(numero);
  return s ? std::abs(complex(s->state()->tensaopos(1000))) : 1.0;
}

void CONVANAREDE::dono(EMPRESA *e, DEVICE *d)
{
  if (e && d)
    e->adddevice(d);
}

// Transformers and series capacitors put their two buses in one substation; any owner other
// than 'T' acts as the from side, as a blank does.
void CONVANAREDE::subestacoesunidas()
{
  auto junta = [&](int linha, int de, int para, char prop, bool une) {
    ANAREDE::DBAR *bf = a_.buscabarra(de);
    ANAREDE::DBAR *bt = a_.buscabarra(para);
    if (bf)
      criaempresa(bf->area);
    if (bt)
      criaempresa(bt->area);
    if (!bf || !bt)
      a_.erro(20, (unsigned)linha);
    if (!une)
      return;
    bool para_e_dono = prop == 'T';
    BARMTO *sf = secao(de), *st = secao(para);
    if (sf && st) {
      SUBEST *Bf = subestde(sf), *Bt = subestde(st);
      if (Bf != Bt) {
        if (para_e_dono)
          fundesubest(Bt, Bf);
        else
          fundesubest(Bf, Bt);
      }
    } else if (st) {
      SUBEST *B = subestde(st);
      if (!B->buscabarmto(de))
        novasecao(B, *bf);
    } else if (sf) {
      SUBEST *B = subestde(sf);
      if (!B->buscabarmto(para))
        novasecao(B, *bt);
    } else {
      const ANAREDE::DBAR &o = para_e_dono ? *bt : *bf;
      SUBEST *B = novasubest(o.nome, o.numero, o.area);
      novasecao(B, *bf);
      if (para != de)
        novasecao(B, *bt);
    }
  };
  // A phase shifter joins its buses like any transformer: it is placed inside one substation.
  for (ANAREDE::DLIN *l : a_.dlin) {
    bool une =
        l->tap != 0.0 || l->defasagem != 0.0 || (l->r + l->b + l->tap + l->defasagem == 0.0 && l->x < 0.0);
    junta(l->linha, l->de, l->para, l->proprietario, une);
  }
  for (ANAREDE::DCSC *c : a_.dcsc)
    junta(c->linha, c->de, c->para, c->proprietario, true);
}

void CONVANAREDE::subestacoesbarras()
{
  for (ANAREDE::DBAR *b : a_.dbar) {
    if (secao(b->numero))
      continue;
    criaempresa(b->area);
    novasecao(novasubest(b->nome, b->numero, b->area), *b);
  }
  if (raiz_->maxsubest() > 0)
    envia(raiz_->maxsubest(), "+ Subestacoes              : ", TOT);
}

// ---- Models ----------------------------------------------------------------------------------------

MODEL *CONVANAREDE::novo(const char *id)
{
  MODEL *m = newmodel(id);
  if (!m && semmodelo_.insert(id).second) {
    std::string t = std::string("Modelo nao disponivel na biblioteca: ") + id;
    envia(-1, t.c_str(), "AVISO");
  }
  return m;
}

MODELOEMPRESTADO CONVANAREDE::modelo(const char *id)
{
  return emprestamodelo(std::string("id\x1f") + id, [this, id] { return novo(id); });
}

MODELOEMPRESTADO CONVANAREDE::modelo(int uso)
{
  return modelo(idmodeloanarede(uso, model3ph_));
}

// The machine model alone for choice 0; otherwise a generator group holding the machine, a
// voltage regulator and a speed governor.
MODELOEMPRESTADO CONVANAREDE::modelogerador(double snom)
{
  const char *maq = idmaquinaanarede(modelo_, model3ph_);
  if (modelo_ == 0)
    return modelo(maq);
  MODELOEMPRESTADO grp = emprestamodelo(std::string("GERADOR#GRP\x1f") + maq, [this, maq]() -> MODEL * {
    std::unique_ptr<MODEL> m(novo(maq));
    std::unique_ptr<MODEL> g(novo("GERADOR#GRP"));
    if (!g)
      return nullptr;
    if (m)
      g->addblc(m.release(), 1);
    for (const char *id : {"RegTensao#REF", "CtrlVeloc#REF"})
      if (MODEL *s = novo(id))
        g->addblc(s, 1);
    return g.release();
  });
  poe(grp.get(), "Sbase", snom);
  return grp;
}

void CONVANAREDE::guarda(DEVICE *d, MODEL *estatico, MODEL *dinamico)
{
  // A new device takes both definitions: its list holds exactly them.
  if (d && !d->temdata())
    d->data()->reservaxml((estatico != nullptr) + (dinamico != nullptr));
  guardamodelo(d, estatico, a_.grpest.c_str(), 1);
  guardamodelo(d, dinamico, a_.grpdin.c_str(), 0);
}

void CONVANAREDE::poe(MODEL *m, const char *nome, double v, const char *unid)
{
  if (m)
    m->setvalor(nome, v, unid);
}

void CONVANAREDE::poefases(MODEL *m, const char *nome, double v)
{
  if (model3ph_ != 3) {
    poe(m, nome, v);
    return;
  }
  for (const char *f : {"a", "b", "c"})
    poe(m, (std::string(nome) + f).c_str(), v);
}

void CONVANAREDE::abre(LOGICO *chave)
{
  chave->state()->abre(0, 0);
}

void CONVANAREDE::disjuntorshunt(SHUNT *s, const std::string &nm)
{
  DISJNT *dj = new DISJNT(nm.c_str(), 1, 1, model3ph_);
  entrega(dj, [&] { s->inserelogico(dj, 0); });
  if (!dj->container()) {
    delete dj;
    return;
  }
  abre(dj);
}

bool CONVANAREDE::foradeservico(int de, int para, int circuito) const
{
  return desligados_.count({std::min(de, para), std::max(de, para), circuito}) > 0;
}

// ---- Buses -----------------------------------------------------------------------------------------

void CONVANAREDE::barras()
{
  // Every voltage first: a generator's set point may be copied from a later bus.
  std::unordered_map<std::string, double> grupos;
  for (ANAREDE::DGBT *g : a_.dgbt)
    grupos[g->grupo] = g->tensao; // the last record of a group wins
  for (ANAREDE::DBAR *b : a_.dbar) {
    BARMTO *S = secao(b->numero);
    VERIFICA(S);
    S->state()->settensaoinicial(tens(b->tensao, b->angulo, POLAR));
    auto it = grupos.find(b->grupobase);
    S->setvnom(it == grupos.end() ? 1.0 : it->second);
  }

  int nger = 0, ncarga = 0, ncap = 0, nreat = 0;
  for (ANAREDE::DBAR *b : a_.dbar) {
    if (barrasdesligadas_.count(b->numero))
      continue;
    BARMTO *S = secao(b->numero);
    SUBEST *B = subestde(S);
    EMPRESA *E = S->owner();
    const double vbase = S->vnom();

    GERADOR *g = nullptr;
    MODELOEMPRESTADO mg;
    const bool ref = b->tipo == 2;
    if (ref || b->tipo == 1 || b->pger != 0.0 || b->qger != 0.0) {
      double snom = std::hypot(b->pger, b->qger) * 1.1 * MVAbase;
      if (snom == 0.0)
        snom = 100.0;
      g = new GERADOR(nome("UG%u", b->numero).c_str(), 1, model3ph_);
      g->setsnom(snom);
      g->setvnom(vbase);
      g->state()->setpotenciainicial(pot(-b->pger, -b->qger), -1);
      entrega(g, [&] { B->addshunt(g, b->numero); });
      dono(E, g);
      mg = modelo(ref ? MDL_GERREF : b->qmin != b->qmax ? MDL_GERPV : MDL_GERPQ);
      MODELOEMPRESTADO din = modelogerador(snom);
      if (!ref) {
        poe(mg.get(), "P", b->pger);
        poe(mg.get(), "Q", b->qger);
      }
      poe(mg.get(), "Vref", b->tensao);
      if (ref)
        poe(mg.get(), "Aref", b->angulo);
      poe(mg.get(), "Qmn", b->qmin);
      poe(mg.get(), "Qmx", b->qmax);
      if (model3ph_ == 3) {
        poe(mg.get(), "Sbase", snom);
        for (const char *n : {"Ineg_re", "Ineg_im", "Izer_re", "Izer_im"})
          poe(mg.get(), n, 0.0);
      }
      if (b->barracontrolada != 0)
        controleremoto(mg, std::abs(b->barracontrolada), S, nullptr, false);
      guarda(g, mg.get(), din.get());
      ++nger;
    }

    if (b->pcarga != 0.0 || b->qcarga != 0.0) {
      CARGA *c = novacarga(nome("CR%u", b->numero), S, b->numero, b->pcarga, b->qcarga);
      MODELOEMPRESTADO me = modelo(MDL_CARGA), md = modelo(MDL_CARGADIN);
      poefases(me.get(), "P", b->pcarga);
      poefases(me.get(), "Q", b->qcarga);
      guarda(c, me.get(), md.get());
      ++ncarga;
    }

    if (b->shunt != 0.0) {
      const bool cap = b->shunt > 0.0;
      SHUNT *s = cap ? static_cast<SHUNT *>(new CAPACTR(nome("BC%u", b->numero).c_str(), 1, model3ph_))
                     : static_cast<SHUNT *>(new REATOR(nome("RT%u", b->numero).c_str(), 1, model3ph_));
      s->setsnom(std::fabs(b->shunt) * MVAbase);
      s->setvnom(vbase);
      s->state()->setpotenciainicial(pot(0.0, -b->shunt * b->tensao * b->tensao), -1);
      entrega(s, [&] { B->addshunt(s, b->numero); });
      dono(E, s);
      MODELOEMPRESTADO m = modelo(cap ? MDL_CAPACTR : MDL_REATOR);
      poefases(m.get(), "Q", std::fabs(b->shunt));
      guarda(s, m.get(), nullptr);
      ++(cap ? ncap : nreat);
    }
  }
  if (a_.dbar.n > 0) {
    envia(nger, "+ Geradores                : ", TOT);
    envia(ncarga, "+ Cargas                   : ", TOT);
    envia(ncap, "+ Capacitores              : ", TOT);
    envia(nreat, "+ Reatores                 : ", TOT);
  }
  if (!barrasdesligadas_.empty())
    envia((int)barrasdesligadas_.size(), "+ Barras desligadas        : ", TOT);
}

DISP_SER *CONVANAREDE::capacitorserie(const std::string &nm, int circuito, SUBEST *B, int de, int para,
                                      double x, double vnom, double snom, double smax, MODELOEMPRESTADO &m)
{
  DISP_SER *dev = new DISP_SER(nm.c_str(), circuito, model3ph_);
  dev->setvnom(vnom);
  dev->setsnom(snom);
  dev->setsmax(smax);
  entrega(dev, [&] { B->addserie(dev, de, para); });
  m = modelo(MDL_CAPSERIE);
  if (model3ph_ == 3) {
    for (const char *n : {"Rpos", "Bpos", "Rzer", "Bzer"})
      poe(m.get(), n, 0.0);
    poe(m.get(), "Xpos", x);
    poe(m.get(), "Xzer", x);
  } else {
    poe(m.get(), "R", 0.0);
    poe(m.get(), "X", x);
    poe(m.get(), "B", 0.0);
  }
  return dev;
}

void CONVANAREDE::desliga(SERIE *dev, int de, int para)
{
  for (int t = 1; t <= 2; ++t) {
    DISJNT *dj = new DISJNT(t == 1 ? nome("DJ%u-%u", de, para).c_str() : nome("DJ%u-%u", para, de).c_str(), 1,
                            1, model3ph_);
    entrega(dj, [&] { dev->inserelogico(dj, t, 0); });
    if (!dj->container())
      delete dj;
    else
      abre(dj);
  }
}

CARGA *CONVANAREDE::novacarga(const std::string &nm, BARMTO *S, int barra, double P, double Q)
{
  CARGA *c = new CARGA(nm.c_str(), 1, model3ph_);
  c->setsnom(std::hypot(P, Q) * MVAbase);
  c->setvnom(S->vnom());
  c->state()->setpotenciainicial(pot(P, Q), -1);
  SUBEST *B = subestde(S);
  entrega(c, [&] { B->addshunt(c, barra); });
  dono(S->owner(), c);
  return c;
}

BARMTO *CONVANAREDE::secaoativa(int numero)
{
  return barrasdesligadas_.count(numero) ? nullptr : secao(numero);
}

// ---- Circuits --------------------------------------------------------------------------------------

void CONVANAREDE::circuitos()
{
  int nlt = 0, ntr = 0, noltc = 0, ndef = 0, ncs = 0;
  for (ANAREDE::DLIN *l : a_.dlin) {
    BARMTO *Sf = secao(l->de), *St = secao(l->para);
    VERIFICA(Sf && St);
    SUBEST *Bf = subestde(Sf), *Bt = subestde(St);
    SUBEST *Bd = l->proprietario == 'T' ? Bt : Bf;
    const double Vf = Sf->vnom(), Vt = St->vnom();
    SERIE *dev = nullptr;
    MODELOEMPRESTADO m;
    const bool trafo = l->tap != 0.0 || l->defasagem != 0.0;
    bool oltc = false;
    if (trafo) {
      // A phase shifter without a tap has the nominal ratio.
      const double tap = l->tap != 0.0 ? l->tap : 1.0;
      if (l->defasagem != 0.0) {
        dev = new TRANSF(nome("PHS%u-%u(%u)", l->de, l->para, l->circuito).c_str(), l->circuito, Vf, Vt,
                         model3ph_);
        m = modelo(MDL_DEFAS);
        ++ndef;
      } else if (l->tapmin != 0.0 || l->tapmax != 0.0) {
        dev = new OLTC(nome("LTC%u-%u(%u)", l->de, l->para, l->circuito).c_str(), l->circuito, Vf, Vt,
                       model3ph_);
        m = modelo(MDL_OLTC);
        oltc = true;
        ++noltc;
      } else {
        dev = new TRANSF(nome("TR%u-%u(%u)", l->de, l->para, l->circuito).c_str(), l->circuito, Vf, Vt,
                         model3ph_);
        m = modelo(MDL_TRANSF);
        ++ntr;
      }
      dev->setsnom(l->snom * MVAbase);
      dev->setsmax(l->smax * MVAbase);
      entrega(dev, [&] { Bd->addserie(dev, l->de, l->para); });
      poe(m.get(), "R", l->r);
      poe(m.get(), "X", l->x);
      poe(m.get(), "tap", tap);
      // The card's shift advances the to side (a positive shift carries power from the from bus);
      // the model's "phs" advances the from side.
      if (l->defasagem != 0.0)
        poe(m.get(), "phs", -l->defasagem);
      if (oltc) {
        poe(m.get(), "tapmn", l->tapmin);
        poe(m.get(), "tapmx", l->tapmax);
        poe(m.get(), "Vref", modulo(l->de));
        const int c = std::abs(l->barracontrolada);
        iTENS *v = m ? dynamic_cast<iTENS *>(m->findblc("VOLT")) : nullptr;
        if (c != 0 && c == l->de) {
          if (v)
            v->setterm(1);
        } else if (c != 0 && c == l->para) {
          if (v)
            v->setterm(2);
          if (l->barracontrolada < 0)
            poe(m.get(), "INVRS", -1.0);
        }
      }
    } else if (l->r != 0.0 || l->b != 0.0 || l->x >= 0.0) {
      LT *lt = new LT(nome("LT%u-%u(%u)", l->de, l->para, l->circuito).c_str(), l->circuito, model3ph_);
      lt->setvnom(Vf == Vt ? Vf : 1.0);
      lt->setsnom(l->snom * MVAbase);
      lt->setsmax(l->smax * MVAbase);
      AREA *a = Bd ? dynamic_cast<AREA *>(Bd->parent()) : nullptr;
      std::unique_ptr<LT> guarda(lt);
      (a ? a : raiz_)->addlt(lt, Bf, l->de, Bt, l->para);
      guarda.release();
      dev = lt;
      m = modelo(MDL_LT);
      if (model3ph_ == 3) {
        poe(m.get(), "Rpos", l->r);
        poe(m.get(), "Xpos", l->x);
        poe(m.get(), "Bpos", l->b);
        poe(m.get(), "Rzer", 3.0 * l->r);
        poe(m.get(), "Xzer", 3.0 * l->x);
        poe(m.get(), "Bzer", 0.5 * l->b);
      } else {
        poe(m.get(), "R", l->r);
        poe(m.get(), "X", l->x);
        poe(m.get(), "B", l->b);
      }
      ++nlt;
    } else {
      dev = capacitorserie(nome("CS%u-%u(%u)", l->de, l->para, l->circuito), l->circuito, Bd, l->de, l->para,
                           l->x, Vf == Vt ? Vf : 1.0, l->snom * MVAbase, l->smax * MVAbase, m);
      ++ncs;
    }
    dono(Bd ? Bd->owner() : nullptr, dev);
    if (foradeservico(l->de, l->para, l->circuito))
      desliga(dev, l->de, l->para);
    if (oltc && l->barracontrolada != 0)
      controleremoto(m, std::abs(l->barracontrolada), Sf, St, true);
    guarda(dev, m.get(), nullptr);
  }
  if (a_.dlin.n > 0) {
    envia(nlt, "+ Linhas de Transmissao    : ", TOT);
    envia(ntr, "+ Transformadores          : ", TOT);
    envia(noltc, "+ Transformadores (OLTCs)  : ", TOT);
    envia(ndef, "+ Transformadores (DEFAS)  : ", TOT);
    envia(ncs, "+ Capacitores Serie        : ", TOT);
  }
}

// ---- Shunts ----------------------------------------------------------------------------------------

// A capacitive end (positive value) is a capacitor, an inductive one a reactor. A blank state
// (four-digit cards) is in service, so a shunt of an out-of-service circuit is switched off with
// it whatever the card format.
void CONVANAREDE::shuntslinha()
{
  int n = 0;
  auto ponta = [&](int barra, int outra, int circuito, double q, const std::string &estado) {
    BARMTO *S = secaoativa(barra);
    if (!S || q == 0.0)
      return;
    const bool cap = q > 0.0;
    const std::string base = nome(cap ? "CP_LT%u-%u" : "RT_LT%u-%u", barra, outra);
    SHUNT *s = cap ? static_cast<SHUNT *>(new CAPACTR(base.c_str(), 1, model3ph_))
                   : static_cast<SHUNT *>(new REATOR(base.c_str(), 1, model3ph_));
    s->setvnom(S->vnom());
    s->setsnom(MVAbase);
    const double V = modulo(barra);
    s->state()->setpotenciainicial(pot(0.0, V * V * -q), -1);
    SUBEST *B = subestde(S);
    entrega(s, [&] { B->addshunt(s, barra); });
    MODELOEMPRESTADO m = modelo(cap ? MDL_CAPACTR : MDL_REATOR);
    poefases(m.get(), "Q", std::fabs(q));
    guarda(s, m.get(), nullptr);
    char e = estado.empty() ? 'L' : estado[0];
    if (e == 'L' && foradeservico(barra, outra, circuito))
      e = 'D';
    if (e == 'D')
      disjuntorshunt(s, "DJ_" + base);
    dono(B->owner(), s);
    ++n;
  };
  for (ANAREDE::DSHL *r : a_.dshl) {
    ponta(r->de, r->para, r->circuito, r->qde, r->estadode);
    ponta(r->para, r->de, r->circuito, r->qpara, r->estadopara);
  }
  if (a_.dshl.n > 0)
    envia(n, "+ Reatores de LT           : ", TOT);
}

void CONVANAREDE::shuntsindividuais()
{
  int n = 0;
  for (ANAREDE::DBSH *r : a_.dbsh) {
    const int h = (r->para != 0 && r->extremidade == r->para) ? r->para : r->de;
    const int outra = h == r->de ? r->para : r->de;
    BARMTO *S = secaoativa(h);
    if (!S || r->q == 0.0)
      continue;
    const bool cap = r->q > 0.0;
    std::string nm = cap            ? nome("CPi_%u", r->de)
                     : r->para == 0 ? nome("RTi_%u", r->de)
                                    : nome("RTi_LT_%u-%u", h, outra);
    SHUNT *s = cap ? static_cast<SHUNT *>(new CAPACTR(nm.c_str(), 1, model3ph_))
                   : static_cast<SHUNT *>(new REATOR(nm.c_str(), 1, model3ph_));
    s->setvnom(S->vnom());
    s->setsnom(MVAbase);
    const double V = modulo(h);
    s->state()->setpotenciainicial(pot(0.0, V * V * -r->q), -1);
    SUBEST *B = subestde(S);
    entrega(s, [&] { B->addshunt(s, h); });
    dono(B->owner(), s);
    MODELOEMPRESTADO m = modelo(cap ? MDL_CAPACTR : MDL_REATOR);
    poefases(m.get(), "Q", std::fabs(r->q));
    guarda(s, m.get(), nullptr);
    if (r->para != 0 && foradeservico(r->de, r->para, r->circuito))
      disjuntorshunt(s, nome(cap ? "DJ_CPi_LT%u-%u" : "DJ_RTi_LT%u-%u", r->de, r->para));
    ++n;
  }
  if (a_.dbsh.n > 0)
    envia(n, "+ Shunts individualizados  : ", TOT);
}

// ---- Equivalents and compensators ------------------------------------------------------------------

void CONVANAREDE::equivalentes()
{
  int n = 0;
  for (ANAREDE::DINJ *r : a_.dinj) {
    BARMTO *S = secaoativa(r->barra);
    if (!S)
      continue;
    DISP_SHT *d = new DISP_SHT("EQUIVREDE", 1, model3ph_);
    d->setvnom(S->vnom());
    d->setsnom(MVAbase);
    SUBEST *B = subestde(S);
    entrega(d, [&] { B->addshunt(d, r->barra); });
    dono(B->owner(), d);
    MODELOEMPRESTADO m = modelo(MDL_EQUIV);
    poe(m.get(), "P", r->p);
    poe(m.get(), "Q", r->q);
    poe(m.get(), "Qsh", r->qsh);
    guarda(d, m.get(), nullptr);
    ++n;
  }
  if (a_.dinj.n > 0)
    envia(n, "+ Equivalentes de Rede     : ", TOT);
}

void CONVANAREDE::compensadores()
{
  for (ANAREDE::DCER *r : a_.dcer) {
    BARMTO *S = secaoativa(r->barra);
    if (!S)
      continue;
    DISP_SHT *d = new DISP_SHT(nome("SVC%u", r->barra).c_str(), r->grupo, model3ph_);
    d->setvnom(S->vnom());
    d->setsnom(MVAbase);
    d->state()->setpotenciainicial(pot(0.0, -r->qger), -1);
    SUBEST *B = subestde(S);
    entrega(d, [&] { B->addshunt(d, r->barra); });
    dono(B->owner(), d);
    MODELOEMPRESTADO me = modelo(r->controle == 'P' ? MDL_SVCP : MDL_SVCI);
    MODELOEMPRESTADO md = modelo(MDL_SVCDIN);
    poe(me.get(), "unids", r->unidades);
    poe(me.get(), "R", r->r);
    poe(me.get(), "Qmn", r->qmin);
    poe(me.get(), "Qmx", r->qmax);
    poe(me.get(), "Vref", modulo(r->barra));
    poe(md.get(), "unids", r->unidades);
    poe(md.get(), "R", r->r);
    poe(md.get(), "Bmn", r->qmin);
    poe(md.get(), "Bmx", r->qmax);
    poe(md.get(), "TIPO", r->controle == 'I' ? 1.0 : 2.0);
    if (r->barracontrolada != 0)
      controleremoto(me, std::abs(r->barracontrolada), S, nullptr, false);
    guarda(d, me.get(), md.get());
  }
}

void CONVANAREDE::poezip(MODEL *m, double a, double b, double c, double d)
{
  poe(m, "a1", 1.0 - (a + b));
  poe(m, "b1", a);
  poe(m, "c1", b);
  poe(m, "a2", 1.0 - (c + d));
  poe(m, "b2", c);
  poe(m, "c2", d);
  // The positive-sequence polynomial load names its shares of constant current and constant
  // impedance differently; a name the model lacks changes nothing.
  poe(m, "P1", a);
  poe(m, "P2", b);
  poe(m, "Q1", c);
  poe(m, "Q2", d);
}

// Each in-service individual load is a load of its own at its bus: its units in operation times
// the unit's power, at constant power or with the shares of constant current and impedance of its
// card. Made after the voltage-dependent characteristics, which describe the bus loads.
void CONVANAREDE::cargasindividuais()
{
  int n = 0;
  for (ANAREDE::DCAI *r : a_.dcai) {
    BARMTO *S = secaoativa(r->barra);
    if (!S || r->estado == 'D' || r->operando <= 0)
      continue;
    const double P = r->operando * r->p, Q = r->operando * r->q;
    // The group names the load; its circuit number is the next free one at the node.
    CARGA *c = novacarga(nome("CI%u(%u)", r->barra, r->grupo), S, r->barra, P, Q);
    const bool zip = r->a != 0.0 || r->b != 0.0 || r->c != 0.0 || r->d != 0.0;
    MODELOEMPRESTADO me = modelo(zip ? MDL_CARGAZIP : MDL_CARGA), md = modelo(MDL_CARGADIN);
    if (zip)
      poezip(me.get(), r->a, r->b, r->c, r->d);
    else if (me && me->parm("Vc"))
      poe(me.get(), "Vc", r->vfld);
    poefases(me.get(), "P", P);
    poefases(me.get(), "Q", Q);
    guarda(c, me.get(), md.get());
    ++n;
  }
  if (a_.dcai.n > 0)
    envia(n, "+ Cargas individualizadas  : ", TOT);
}

// A controlled series capacitor is a series capacitor of its initial reactance: the load flow
// holds it there whatever its control mode, which the log names when it is not fixed reactance.
void CONVANAREDE::compensadoresserie()
{
  int n = 0;
  for (ANAREDE::DCSC *r : a_.dcsc) {
    BARMTO *Sf = secao(r->de), *St = secao(r->para);
    VERIFICA(Sf && St);
    SUBEST *Bd = subestde(r->proprietario == 'T' ? St : Sf);
    // A blank reactance range gives no reactance: the smallest impedance of the file instead.
    double x = r->xinicial;
    if (x == 0.0)
      x = -a_.zmin * 0.01;
    MODELOEMPRESTADO m;
    const std::string nm = nome("CSC%u-%u(%u)", r->de, r->para, r->circuito);
    DISP_SER *dev = capacitorserie(nm, r->circuito, Bd, r->de, r->para, x,
                                   Sf->vnom() == St->vnom() ? Sf->vnom() : 1.0, 0.0, 0.0, m);
    dono(Bd->owner(), dev);
    if (foradeservico(r->de, r->para, r->circuito))
      desliga(dev, r->de, r->para);
    guarda(dev, m.get(), nullptr);
    if (r->modocontrole != 'X')
      envia(0,
            (nm + ": controle '" + std::string(1, r->modocontrole) + "' fixo na reatancia inicial").c_str(),
            "PROCESSADO PARCIALMENTE");
    ++n;
  }
  if (a_.dcsc.n > 0)
    envia(n, "+ Capacitores Serie Contr. : ", TOT);
}

// ---- DC links ------------------------------------------------------------------------------------

void CONVANAREDE::potenciafixa(const std::string &nm, int barra, double P, double Q)
{
  CARGA *c = novacarga(nm, secaoativa(barra), barra, P, Q);
  MODELOEMPRESTADO m = modelo(MDL_CARGA);
  poefases(m.get(), "P", P);
  poefases(m.get(), "Q", Q);
  guarda(c, m.get(), nullptr);
}

// A two-terminal link in service becomes fixed powers at its converters' AC buses. The power
// order is the rectifier's control: power in MW, or current in A times the rectifier's DC bus
// voltage in kV. The rectifier draws it, the inverter injects it less the DC line's loss I^2 R.
// Each converter consumes reactive power P tan(phi), with the displacement factor
// cos(phi) = cos(angle) - Xc Id / 2 (angle: the control's firing or extinction angle; Xc the
// commutation reactance in pu, Id in pu of the converter's rated current). One log line per link
// says what it became, or why it was left out.
void CONVANAREDE::elosdc()
{
  // The DC cards indexed once, so each link costs its own cards only: the DC buses of each link
  // (the last card of a number holds), the converters at each DC bus and the lines from each DC
  // bus with their positions (the first in file order holds), the first control of each number.
  std::unordered_map<int, std::unordered_map<int, const ANAREDE::DCBA *>> barrasdoelo;
  for (ANAREDE::DCBA *b : a_.dcba)
    barrasdoelo[b->elo][b->numero] = b;
  std::unordered_map<int, std::vector<std::pair<int, const ANAREDE::DCNV *>>> conversores;
  int k = 0;
  for (ANAREDE::DCNV *c : a_.dcnv)
    conversores[c->barracc].emplace_back(k++, c);
  std::unordered_map<int, std::vector<std::pair<int, const ANAREDE::DCLI *>>> linhascc;
  k = 0;
  for (ANAREDE::DCLI *l : a_.dcli)
    linhascc[l->de].emplace_back(k++, l);
  std::unordered_map<int, const ANAREDE::DCCV *> controles;
  for (ANAREDE::DCCV *c : a_.dccv)
    controles.emplace(c->numero, c);
  const std::unordered_map<int, const ANAREDE::DCBA *> nenhuma;
  for (ANAREDE::DELO *e : a_.delo) {
    char texto[200];
    auto recusa = [&](const char *motivo) {
      std::snprintf(texto, sizeof texto, "Elo CC %d nao convertido: %s", e->numero, motivo);
      envia(0, texto, "IGNORADO");
    };
    if (e->estado == 'D') {
      recusa("elo desligado");
      continue;
    }
    auto ib = barrasdoelo.find(e->numero);
    const auto &barras = ib == barrasdoelo.end() ? nenhuma : ib->second;
    // The first rectifier and the first inverter, in file order, at the link's DC buses.
    const ANAREDE::DCNV *ret = nullptr, *inv = nullptr;
    int kret = -1, kinv = -1;
    for (const auto &bb : barras) {
      auto ic = conversores.find(bb.first);
      if (ic == conversores.end())
        continue;
      for (const auto &[pos, c] : ic->second) {
        if (c->tipo == 'R' && (kret < 0 || pos < kret)) {
          ret = c;
          kret = pos;
        } else if (c->tipo == 'I' && (kinv < 0 || pos < kinv)) {
          inv = c;
          kinv = pos;
        }
      }
    }
    if (!ret || !inv) {
      recusa("sem retificador e inversor");
      continue;
    }
    if (!secaoativa(ret->barraca) || !secaoativa(inv->barraca)) {
      recusa("barra CA de conversor inexistente ou desligada");
      continue;
    }
    auto controle = [&](int numero) -> const ANAREDE::DCCV * {
      auto it = controles.find(numero);
      return it == controles.end() ? nullptr : it->second;
    };
    const ANAREDE::DCCV *cr = controle(ret->numero), *ci = controle(inv->numero);
    if (!cr) {
      recusa("sem controle do retificador");
      continue;
    }
    // The pole's voltage (the neutral's, read with the card's default of 1, is left aside).
    const double vd = barras.at(ret->barracc)->tensao;
    // The first DC line, in file order, joining two of the link's buses.
    double r = 0.0;
    int klin = -1;
    for (const auto &bb : barras) {
      auto il = linhascc.find(bb.first);
      if (il == linhascc.end())
        continue;
      for (const auto &[pos, l] : il->second)
        if ((klin < 0 || pos < klin) && barras.count(l->para)) {
          r = l->resistencia;
          klin = pos;
        }
    }
    double p = 0.0; // MW at the rectifier
    if (cr->tipo == 'P')
      p = cr->valor1;
    else if (cr->tipo == 'C')
      p = cr->valor1 * vd / 1000.0;
    if (!(p > 0.0) || !(vd > 0.0) || !std::isfinite(p)) {
      recusa("potencia ou tensao CC especificada invalida");
      continue;
    }
    const double id = p / vd;                    // kA
    const double perdas = id * id * r;           // MW (kA^2 ohm)
    const double pi = p - perdas;
    auto reativo = [&](const ANAREDE::DCNV &c, const ANAREDE::DCCV *ctl, double pot) {
      const double angulo = (ctl ? ctl->valor4 : 0.0) * 0.017453292519943295;
      const double ipu = c.valor1 > 0.0 ? id * 1000.0 / c.valor1 : 0.0;
      double fp = std::cos(angulo) - c.valor2 * ipu / 2.0;
      fp = std::min(1.0, std::max(fp, 0.1));
      return pot * std::sqrt(1.0 - fp * fp) / fp;
    };
    const double qr = reativo(*ret, cr, p), qi = reativo(*inv, ci, pi);
    potenciafixa(nome("ELO%u_RET%u", e->numero, ret->numero), ret->barraca, p / MVAbase, qr / MVAbase);
    potenciafixa(nome("ELO%u_INV%u", e->numero, inv->numero), inv->barraca, -pi / MVAbase, qi / MVAbase);
    std::snprintf(texto, sizeof texto,
                  "Elo CC %d: %.1f MW da barra %d a barra %d (perdas %.2f MW), %.1f e %.1f Mvar nos conversores "
                  "como potencias fixas",
                  e->numero, p, ret->barraca, inv->barraca, perdas, qr, qi);
    envia(0, texto, "PROCESSADO PARCIALMENTE");
  }
}

// ---- Voltage-dependent loads -----------------------------------------------------------------------

void CONVANAREDE::cargasvariaveis()
{
  int n = 0;
  auto aplica = [&](const ANAREDE::DCAR &r, SHUNT *c) {
    MODELOEMPRESTADO me = modelo(MDL_CARGAZIP), md = modelo(MDL_CARGADIN);
    poezip(me.get(), r.a, r.b, r.c, r.d);
    const complex S = c->state()->potenciatotal(1000);
    poefases(me.get(), "P", S.real());
    poefases(me.get(), "Q", S.imag());
    guarda(c, me.get(), md.get());
    ++n;
  };
  for (ANAREDE::DCAR *r : a_.dcar) {
    const std::pair<const std::string *, int> criterios[4] = {
        {&r->tipo1, r->numero1}, {&r->tipo2, r->numero2}, {&r->tipo3, r->numero3}, {&r->tipo4, r->numero4}};
    for (const auto &[tipo, numero] : criterios) {
      std::vector<SHUNT *> cargas;
      if (*tipo == "BARR") {
        if (BARMTO *S = secao(numero))
          for (int i = 1; i <= S->maxgrnd(); ++i) {
            SHUNT *s = S->grnd(i)->shunt();
            if (s && std::strcmp(s->type(), "CARGA") == 0)
              cargas.push_back(s);
          }
      } else if (*tipo == "AREA") {
        if (EMPRESA *e = empresa(numero))
          for (int i = 1; i <= e->maxdevice(); ++i) {
            DEVICE *d = e->device(i);
            if (std::strcmp(d->type(), "CARGA") == 0)
              if (SHUNT *s = dynamic_cast<SHUNT *>(d))
                cargas.push_back(s);
          }
      }
      for (SHUNT *c : cargas)
        aplica(*r, c);
    }
  }
  if (a_.dcar.n > 0)
    envia(n, "+ Modelos de Carga         : ", TOT);
}

// ---- Remote voltage control ------------------------------------------------------------------------

// A generator or compensator that controls its own bus keeps its set point. A tap changer that
// controls one of its own buses reads that bus's node directly. Otherwise a positive-sequence
// voltage meter "VOLT:<bus>" at the controlled bus feeds the model's remote input "VCTRL": read
// directly when the device stands in the meter's substation, through a channel between the two
// substations' remote units "UTR" otherwise. The set point becomes the controlled bus's voltage
// (the bus voltages are all set by then). The model being stored is bound only by names (meter,
// unit, channel), which the stored definition keeps and activation resolves in the device's
// substation; the load flow's remote-control option decides whether the input is used.
void CONVANAREDE::controleremoto(MODELOEMPRESTADO &mdl, int c, BARMTO *s1, BARMTO *s2, bool oltc)
{
  MODEL *m = mdl.get();
  BARMTO *R = secao(c);
  if (!R || !m)
    return;
  if (!oltc && R == s1)
    return;
  // Bound to a node or a meter by name: a binding a lent model cannot put back.
  mdl.altera();
  if (oltc && (R == s1 || R == s2)) {
    if (INPNO *v = dynamic_cast<INPNO *>(m->findblc("VOLT")))
      v->setno(R);
    poe(m, "Vref", modulo(c), "pu");
    return;
  }
  SUBEST *BR = subestde(R);
  SUBEST *Bd = subestde(s1);
  if (oltc && subestde(s2) != Bd)
    Bd = nullptr; // cannot happen: a tap changer's buses share its substation
  VOLT *med = medidortensao(BR, c);
  auto *vctrl = dynamic_cast<iMODEL *>(m->findblc("VCTRL"));
  if (Bd == BR) {
    if (vctrl && med)
      vctrl->setdevice(med, 0);
  } else if (Bd && vctrl && med) {
    RTU *ud = unidade(Bd), *ur = unidade(BR);
    MODEL *md = ud->model(), *mr = ur->model();
    VAROUT *saida = md->addgrpout(montanome("chn", "", (unsigned)(md->nout() + 1)).c_str());
    VARINP *entrada = mr->addgrpinp(montanome("chn", "", (unsigned)(mr->ninp() + 1)).c_str());
    // What RTU::ligaentrada does on an installed model, done on the model being stored.
    vctrl->setvar(saida->name());
    vctrl->setdevice(ud, 0);
    vctrl->liga();
    ur->ligamedidor(entrada, med);
    ur->ligartu(entrada, ud, saida);
  }
  poe(m, "Vref", modulo(c), oltc ? "pu" : nullptr);
}

// One meter per controlled bus: a second control of the same bus reads the same meter.
VOLT *CONVANAREDE::medidortensao(SUBEST *s, int c)
{
  const std::string nm = "VOLT:" + std::to_string(c);
  if (auto *v = dynamic_cast<VOLT *>(s->buscamedidor(nm.c_str())))
    return v;
  auto *v = new VOLT(nm.c_str(), 1, 0);
  entrega(v, [&] { s->addmedidorno(v, c); });
  v->setregistro(1);
  return v;
}

RTU *CONVANAREDE::unidade(SUBEST *s)
{
  if (RTU *u = s->buscartu("UTR"))
    return u;
  RTU *u = new RTU("UTR");
  entrega(u, [&] { s->addrtu(u); });
  return u;
}
