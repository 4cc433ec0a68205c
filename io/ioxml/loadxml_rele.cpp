// The relay element adds to a relay built by its class only what a case changes: mode, recording,
// breaker, the bindings of the measuring inputs, a few measuring parameters, the variant and the
// settings of the protective function and, for RL99 and RLMF, the protection models whole.
//
// The relay joins its container before its inputs are bound, so an exception raised later (a
// model the library lacks) leaves it in the container with what was read so far; the case reader
// then gives the case up. Values from the file that the relay cannot take (a voltage component
// for a fault loop, an identifier too long, a variant for a relay without that function) are left
// out with a report, never an assertion.
#include "io/ioxml/loadxml_rele.h"

#include "io/ioxml/atributos.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "io/ioxml/loadxml_data.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdistr.h"
#include "see/nvsee.h"
#include "utils/global.h"
#include "utils/numeric/texto.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace
{

struct Classe {
  const char *tag;
  const char *funcao;
  RELE *(*cria)(const char *);
};

template <class C>
RELE *cria(const char *nome)
{
  return new C(nome);
}

const Classe classes[] = {
    {"RL21", "Fnc#21", cria<RL21>},   {"RL24", "Fnc#24", cria<RL24>},   {"RL25", "Fnc#25", cria<RL25>},
    {"RL27", "Fnc#27", cria<RL27>},   {"RL32", "Fnc#32", cria<RL32>},   {"RL40", "Fnc#40", cria<RL40>},
    {"RL46", "Fnc#46", cria<RL46>},   {"RL47", "Fnc#47", cria<RL47>},   {"RL49", "Fnc#49", cria<RL49>},
    {"RL50", "Fnc#50", cria<RL50>},   {"RL51", "Fnc#51", cria<RL51>},   {"RL51V", "Fnc#51V", cria<RL51V>},
    {"RL51G", "Fnc#51", cria<RL51G>}, {"RL59", "Fnc#59", cria<RL59>},   {"RL59G", "Fnc#59", cria<RL59G>},
    {"RL78", "Fnc#78", cria<RL78>},   {"RL81u", "Fnc#81u", cria<RL81u>}, {"RL81o", "Fnc#81o", cria<RL81o>},
    {"RL87", "Fnc#87", cria<RL87>},   {"RL99", nullptr, cria<RL99>},    {"RL00", nullptr, cria<RL00>},
    {"RLMF", nullptr, cria<RLMF>},
};

const Classe *classe(const char *tag)
{
  if (!tag)
    return nullptr;
  for (const Classe &c : classes)
    if (std::strcmp(c.tag, tag) == 0)
      return &c;
  return nullptr;
}

const char *texto(pugi::xml_node e, const char *nome)
{
  return e.attribute(nome).as_string("");
}

// Terminals and node ids: a text that does not begin with a number, or a negative one, reads 0.
int inteiro(pugi::xml_node e, const char *nome)
{
  long long v = lenumero(texto(e, nome));
  return v < 0 ? 0 : v > INT_MAX ? INT_MAX : (int)v;
}

double real(pugi::xml_node e, const char *nome, double padrao)
{
  pugi::xml_attribute a = e.attribute(nome);
  return a ? lereal(a.value()) : padrao;
}

void avisa(RELE *r, const std::string &msg)
{
  if (notificamsg)
    notificamsg(0, "DEVICE", static_cast<void *>(static_cast<DEVICE *>(r)), msg.c_str());
}

// The substation or the feeder the relay is read into; the two name the same operations apart.
struct Destino {
  SUBEST *subest = nullptr;
  dCONTAINER *rede = nullptr;

  DEVICE *busca(const char *nome) const
  {
    return subest ? subest->buscadevice(nome) : rede->buscadevice(nome, nullptr);
  }
  void ligadevice(RELE *r, DEVICE *d, int term, int tipo) const
  {
    if (subest)
      subest->ligareledevice(r, d, term, tipo);
    else
      rede->ligareledevice(r, d, term, tipo);
  }
  void ligano(RELE *r, int no, int tipo) const
  {
    if (subest)
      subest->ligareleno(r, no, tipo);
    else
      rede->ligareleno(r, no, tipo);
  }
  // The device of that name and, in a substation with a line lookup, then the line connected to
  // it: bound last, the line wins.
  void ligapornome(RELE *r, const char *nome, int term, int tipo, bool linha) const
  {
    if (DEVICE *d = busca(nome))
      ligadevice(r, d, term, tipo);
    if (linha && subest)
      if (LT *lt = subest->buscalt(nome))
        ligadevice(r, lt, term, tipo);
  }
};

// Component i of a current or voltage input; a code the input cannot take is left out.
void setcomp(RELE *r, bool corrente, int i, int codigo)
{
  int max = corrente ? 17 : 14;
  if (codigo < 0 || codigo > max) {
    avisa(r, std::string("Componente ") + std::to_string(codigo) + " invalida para a entrada de " +
                 (corrente ? "corrente" : "tensao") + " " + std::to_string(i) + " do rele \"" + r->name() +
                 "\": ignorada");
    return;
  }
  if (corrente)
    r->settccomp(i, (unsigned)codigo);
  else
    r->settpcomp(i, (unsigned)codigo);
}

GRP *sub(RELE *r, const char *nome)
{
  MODEL *m = r->model();
  return m ? m->grp(nome) : nullptr;
}

void lecorrentes(pugi::xml_node elem, RELE *r, const Destino &dst)
{
  for (int i = 1; i <= 2; ++i) {
    pugi::xml_node c = elem.child(i == 1 ? "TC" : "TC2");
    if (!c)
      continue;
    bool temcomp = r->tccomp.N() >= i;
    if (temcomp)
      setcomp(r, true, i, codcmp(texto(c, "cmp")));
    if (!(temcomp && r->tccomp[i] == 0))
      dst.ligapornome(r, texto(c, "devc"), inteiro(c, "trm"), i, true);
    if (GRP *g = sub(r, i == 1 ? "Fnc#TC" : "Fnc#TC2")) {
      g->setvalor("tap", real(c, "tap", 1.0), nullptr);
      g->setvalor("Re(K0)", real(c, "Re_K0", 0.0), nullptr);
      g->setvalor("Im(K0)", real(c, "Im_K0", 0.0), nullptr);
      g->setvalor("phase", real(c, "phase", 0.0), nullptr);
    }
  }
}

void letensoes(pugi::xml_node elem, RELE *r, const Destino &dst)
{
  for (int i = 1; i <= 2; ++i) {
    pugi::xml_node c = elem.child(i == 1 ? "TP" : "TP2");
    if (!c)
      continue;
    bool temcomp = r->tpcomp.N() >= i;
    if (temcomp)
      setcomp(r, false, i, codcmp(texto(c, "cmp")));
    if (!(temcomp && r->tpcomp[i] == 0)) {
      dst.ligapornome(r, texto(c, "devc"), inteiro(c, "trm"), i, false);
      if (int no = inteiro(c, "no"))
        dst.ligano(r, no, i);
    }
    if (GRP *g = sub(r, i == 1 ? "Fnc#TP" : "Fnc#TP2")) {
      g->setvalor("tap", real(c, "tap", 1.0), nullptr);
      g->setvalor("phase", real(c, "phase", 0.0), nullptr);
    }
  }
}

void lemedidas(pugi::xml_node elem, RELE *r, const Destino &dst)
{
  lecorrentes(elem, r, dst);
  letensoes(elem, r, dst);
  for (int i = 1; i <= 2; ++i) {
    pugi::xml_node c = elem.child(i == 1 ? "FR" : "FR2");
    if (!c)
      continue;
    if (int no = inteiro(c, "no"))
      dst.ligano(r, no, i + 2);
    if (GRP *g = sub(r, i == 1 ? "Fnc#FR" : "Fnc#FR2"))
      g->setvalor("tap", real(c, "tap", 1.0), nullptr);
  }
  if (pugi::xml_node c = elem.child("PQ")) {
    dst.ligapornome(r, texto(c, "devc"), inteiro(c, "trm"), 0, true);
    if (GRP *g = sub(r, "Fnc#PQ"))
      g->setvalor("tap", real(c, "tap", 1.0), nullptr);
  }
  if (pugi::xml_node c = elem.child("COMM"))
    if (GRP *g = sub(r, "Fnc#COMM")) {
      g->setvalor("addr", real(c, "addr", 0.0), nullptr);
      g->setvalor("Kampr", real(c, "Ascale", 0.0), nullptr);
      g->setvalor("Ktens", real(c, "Vscale", 0.0), nullptr);
    }
}

// Exchanges the protection sub-model of the class for the variant the suffix names. The relay's
// monitored variable may live in the old sub-model, so it is let go before the exchange and looked
// up again by name after it.
void trocavariante(RELE *r, const char *funcao, const char *sufixo)
{
  if (!funcao) {
    avisa(r, std::string("Rele \"") + r->name() + "\" sem funcao de protecao substituivel: sufixo \"" + sufixo +
                 "\" ignorado");
    return;
  }
  std::string id = std::string(funcao) + sufixo;
  if ((int)id.size() > MAXIDFUNCAO) {
    avisa(r, std::string("Identificador de funcao de protecao longo demais no rele \"") + r->name() +
                 "\": sufixo \"" + sufixo + "\" ignorado");
    return;
  }
  MODEL *m = r->model();
  GRP *velho = m ? m->grp(funcao) : nullptr;
  if (!velho) {
    avisa(r, std::string("Rele \"") + r->name() + "\" sem o modelo " + funcao + ": sufixo \"" + sufixo +
                 "\" ignorado");
    return;
  }
  std::unique_ptr<MODEL> novo(newmodel(id.c_str()));
  if (!novo)
    errobiblioteca(1, id.c_str());
  novo->checaconexoes();
  std::string monitorada = r->variavel() ? r->variavel()->name() : "";
  r->setvariavel(nullptr);
  m->delblc(velho);
  m->addblc(novo.release(), 1);
  if (!monitorada.empty())
    r->setvariavel(monitorada.c_str());
}

// "S" 1, "N" 0, otherwise the number the text begins with.
double ajuste(const char *t)
{
  if (std::strcmp(t, "S") == 0)
    return 1.0;
  if (std::strcmp(t, "N") == 0)
    return 0.0;
  return lereal(t);
}

void leajustes(pugi::xml_node parm, RELE *r, const char *funcao)
{
  const char *sufixo = texto(parm, "sufixo");
  if (*sufixo)
    trocavariante(r, funcao, sufixo);
  MODEL *m = r->model();
  if (!m)
    return;
  for (int k = 1; k <= m->maxgrp(); ++k) {
    GRP *g = m->grp(k);
    if (submedicao(g->name()))
      continue;
    for (pugi::xml_attribute a : parm.attributes()) {
      const char *nome = std::strcmp(a.name(), "direcn") == 0 ? "FNC67" : a.name();
      if (g->findparm(nome))
        g->setvalor(nome, ajuste(a.value()), nullptr);
    }
  }
}

void lemodelos(pugi::xml_node elem, RELE *r)
{
  for (pugi::xml_node c : elem.children("MODEL")) {
    std::unique_ptr<MODEL> m(readmodel(c));
    if (!m)
      errobiblioteca(1, texto(c, "id"));
    m->checaconexoes();
    r->model()->addblc(m.release(), 1);
  }
}

} // namespace

RELE *newrele(const char *tag, const char *nome)
{
  const Classe *c = classe(tag);
  return c ? c->cria(nome) : nullptr;
}

const char *funcaorele(const char *tag)
{
  const Classe *c = classe(tag);
  return c ? c->funcao : nullptr;
}

bool submedicao(const char *nome)
{
  static const char *const medicao[] = {"Fnc#TC",    "Fnc#TC2",   "Fnc#TP",   "Fnc#TP2",
                                        "Fnc#FR",    "Fnc#FR2",   "Fnc#PQ",   "Fnc#TCext",
                                        "Fnc#TPext", "Fnc#COMM",  "Fnc#TLPR", "Fnc#Disj"};
  if (!nome)
    return false;
  for (const char *m : medicao)
    if (std::strcmp(m, nome) == 0)
      return true;
  return false;
}

bool relemodelos(const char *tag)
{
  return tag && (std::strcmp(tag, "RL99") == 0 || std::strcmp(tag, "RLMF") == 0);
}

void readrele(pugi::xml_node elem, CONTAINER *cnt)
{
  Destino dst;
  if ((dst.subest = dynamic_cast<SUBEST *>(cnt)) == nullptr) {
    auto *alim = dynamic_cast<ALIMTDR *>(cnt);
    if (!alim)
      return;
    dst.rede = alim;
  }
  const char *nome = texto(elem, "name");
  const Classe *cls = classe(elem.name());
  if (!cls)
    return;
  RELE *r = cls->cria(nome);

  const char *oper = texto(elem, "oper");
  if (std::strcmp(oper, "A") == 0)
    r->modo(1);
  else if (std::strcmp(oper, "M") == 0)
    r->modo(0);
  const char *config = texto(elem, "config");
  if (std::strcmp(config, "OP") == 0)
    r->modo(1);
  else if (std::strcmp(config, "MN") == 0)
    r->modo(0);
  else if (std::strcmp(config, "AL") == 0)
    r->modo(2);

  const char *regstr = texto(elem, "regstr");
  if (std::strcmp(regstr, "S") == 0)
    r->setregistro(1);
  else if (std::strcmp(regstr, "N") == 0)
    r->setregistro(0);

  DEVICE *disj = nullptr;
  if (pugi::xml_node trip = elem.child("TRIP"))
    disj = dst.busca(texto(trip, "disj"));
  // From here on the container owns the relay.
  if (dst.subest)
    dst.subest->addrele(r, disj);
  else
    dst.rede->addrele(r, disj);

  lemedidas(elem, r, dst);
  if (relemodelos(cls->tag))
    lemodelos(elem, r);
  else if (pugi::xml_node parm = elem.child("PARM"))
    leajustes(parm, r, cls->funcao);

  if (seeleitura)
    if (EMPRESA *e = seeleitura->buscaempresa(texto(elem, "empr")))
      e->adddevice(r);
  readdevcpict(elem, r);
  readdata(elem, r->data());
}
