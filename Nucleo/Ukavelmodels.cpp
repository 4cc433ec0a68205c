/*
 * Builds a fixed catalogue of device models and answers lookups on it. The TwKAVELMODELS
 * constructor runs Preenche, which creates the devices, fills their model lists and hands each
 * device to Dispositivos. A device keeps four lists, load flow and dynamic for one and for three
 * phases, and may own component devices with lists of their own. Descricao and Identificador
 * translate between a model's identifier and its text by finding the device with Procura and then
 * searching its lists. The lists own their items, so the pointers handed out last only while the
 * item stays listed.
 */
#include "Nucleo/Ukavelmodels.h"

#include <algorithm>
#include <initializer_list>

// The destructor resets this when it still points at the object being destroyed, so it is not left
// dangling.
TwKAVELMODELS *wKAVELMODELS = nullptr;

namespace {

// Takes ownership of a heap item and returns the same pointer, so the caller can go on using it.
// The item must not belong to another list already, since two owners would both delete it.
template <class T>
T *Adiciona(std::vector<std::unique_ptr<T>> &lista, T *item)
{
  lista.emplace_back(item);
  return item;
}

// Deletes the item when the list holds it.
template <class T>
bool Remove(std::vector<std::unique_ptr<T>> &lista, T *item)
{
  // The match is by address, not by key or text: an equal but distinct item is not found.
  auto it = std::find_if(lista.begin(), lista.end(),
                         [item](const std::unique_ptr<T> &p) { return p.get() == item; });
  if (it == lista.end())
    return false;
  // Erasing destroys the item, so the caller's pointer is invalid once this function has returned
  // true.
  lista.erase(it);
  return true;
}

// The member pointer picks the field compared, which lets one search serve both identifiers and
// descriptions. The comparison is exact and case-sensitive, the first match wins, and the list
// still owns the result.
const MDLKAVEL *Busca(const ListaMDLKAVEL &lista, QString MDLKAVEL::*campo, const QString &texto)
{
  for (const auto &m : lista)
    if ((*m).*campo == texto)
      return m.get();
  return nullptr;
}

// One entry of the fixed content; built entries carry the source "BUILT", the rest "LIBRY".
struct Entrada
{
  const char *id;
  const char *descricao;
  // Rows that leave this out become library entries; only those ending in B are marked as built
  // in.
  bool built = false;
};
using Entradas = std::initializer_list<Entrada>;

// The member pointer chooses which of the device's four lists receives the rows. Each row becomes
// a new model, appended in table order, so the same row given to two lists yields two independent
// objects.
void PoeEntradas(DEVKAVEL *d, MDLKAVEL *(DEVKAVEL::*adiciona)(MDLKAVEL *), Entradas entradas)
{
  for (const Entrada &e : entradas) {
    auto *m = new MDLKAVEL(QString::fromUtf8(e.id));
    m->Descricao = QString::fromUtf8(e.descricao);
    // For a component this is the component's own key: "MaqSincr#Mdl:I" is stored with "MAQ_SINC",
    // not with "GERADOR".
    m->Dispositivo = d->Chave;
    m->Fonte = e.built ? "BUILT" : "LIBRY";
    m->Marca = false;
    (d->*adiciona)(m);
  }
}

// The device returned has no owner yet; it must be passed to AddDispositivo or AddComponente,
// which take it over.
DEVKAVEL *Novo(const char *chave, const char *descricao)
{
  auto *d = new DEVKAVEL(QString::fromUtf8(chave));
  d->Descricao = QString::fromUtf8(descricao);
  return d;
}

constexpr bool B = true; // built in

} // namespace

// Looks only among this model's direct children, and deletes the child when it is found.
bool MDLKAVEL::DelFilho(MDLKAVEL *filho)
{
  return Remove(Filhos, filho);
}

MDLKAVEL *DEVKAVEL::AddFluxo(MDLKAVEL *m) { return Adiciona(ModelosFluxo, m); }
MDLKAVEL *DEVKAVEL::AddDinamico(MDLKAVEL *m) { return Adiciona(ModelosDinamicos, m); }
MDLKAVEL *DEVKAVEL::AddFluxo3ph(MDLKAVEL *m) { return Adiciona(ModelosFluxo3ph, m); }
MDLKAVEL *DEVKAVEL::AddDinamico3ph(MDLKAVEL *m) { return Adiciona(ModelosDinamicos3ph, m); }
DEVKAVEL *DEVKAVEL::AddComponente(DEVKAVEL *c) { return Adiciona(Componentes, c); }
// Each of these searches a single list. A dynamic model passed to DelFluxo gives false and stays
// where it is.
bool DEVKAVEL::DelFluxo(MDLKAVEL *m) { return Remove(ModelosFluxo, m); }
bool DEVKAVEL::DelDinamico(MDLKAVEL *m) { return Remove(ModelosDinamicos, m); }
bool DEVKAVEL::DelFluxo3ph(MDLKAVEL *m) { return Remove(ModelosFluxo3ph, m); }
bool DEVKAVEL::DelDinamico3ph(MDLKAVEL *m) { return Remove(ModelosDinamicos3ph, m); }
bool DEVKAVEL::DelComponente(DEVKAVEL *c) { return Remove(Componentes, c); }

// Searches one level only, without descending into the components' own components. Null when no
// key matches.
DEVKAVEL *DEVKAVEL::Componente(const QString &chave) const
{
  for (const auto &c : Componentes)
    if (c->Chave == chave)
      return c.get();
  return nullptr;
}

// Null means an unknown application or a phase count other than 1 or 3; a known pair with no
// models gives a valid pointer to an empty list. For example, 3 with "DYNAMIC" leaves fluxo false
// and returns ModelosDinamicos3ph.
const ListaMDLKAVEL *DEVKAVEL::Modelos(int fases, const QString &aplicativo) const
{
  bool fluxo = aplicativo == "LFLOW";
  if (!fluxo && aplicativo != "DYNAMIC")
    return nullptr;
  if (fases == 1)
    return fluxo ? &ModelosFluxo : &ModelosDinamicos;
  if (fases == 3)
    return fluxo ? &ModelosFluxo3ph : &ModelosDinamicos3ph;
  return nullptr;
}

// Components are not searched. An identifier present in several lists resolves to the earliest in
// the order below: "GERADOR#GRP" is in both dynamic lists of GERADOR, and the single-phase object
// is returned.
const MDLKAVEL *DEVKAVEL::PorId(const QString &id) const
{
  // The loop goes over addresses because lists of unique_ptr cannot be copied.
  for (const ListaMDLKAVEL *l : {&ModelosFluxo, &ModelosDinamicos, &ModelosFluxo3ph, &ModelosDinamicos3ph})
    if (const MDLKAVEL *m = Busca(*l, &MDLKAVEL::Id, id))
      return m;
  return nullptr;
}

// Texts are meaningful only within one device: "Modelo Z Constante" is "CARGA#zcte" under CARGA
// but "REATOR#zcte" under REATOR.
const MDLKAVEL *DEVKAVEL::PorDescricao(const QString &descricao) const
{
  for (const ListaMDLKAVEL *l : {&ModelosFluxo, &ModelosDinamicos, &ModelosFluxo3ph, &ModelosDinamicos3ph})
    if (const MDLKAVEL *m = Busca(*l, &MDLKAVEL::Descricao, descricao))
      return m;
  return nullptr;
}

TwKAVELMODELS::TwKAVELMODELS(QObject *dono) : QObject(dono)
{
  Preenche();
}

TwKAVELMODELS::~TwKAVELMODELS()
{
  Dispositivos.clear();
  // Another instance may be the registered one, and its pointer must survive this destruction.
  if (wKAVELMODELS == this)
    wKAVELMODELS = nullptr;
}

DEVKAVEL *TwKAVELMODELS::AddDispositivo(DEVKAVEL *d) { return Adiciona(Dispositivos, d); }
bool TwKAVELMODELS::DelDispositivo(DEVKAVEL *d) { return Remove(Dispositivos, d); }

// Tests each device and then its components before moving to the next device, so "MAQ_SINC" is
// reached through GERADOR. Devices and components therefore share one set of keys, where the first
// match wins.
DEVKAVEL *TwKAVELMODELS::Procura(const QString &chave) const
{
  for (const auto &d : Dispositivos) {
    if (d->Chave == chave)
      return d.get();
    if (DEVKAVEL *c = d->Componente(chave))
      return c;
  }
  return nullptr;
}

// An unknown device or identifier gives the identifier back unchanged. The device matters: "LT#pi"
// reads "LT Modelo Pi Nominal" under LT and "Ramal Modelo Pi" under DISP_SER.
QString TwKAVELMODELS::Descricao(const QString &chave, const QString &id) const
{
  const DEVKAVEL *d = Procura(chave);
  const MDLKAVEL *m = d ? d->PorId(id) : nullptr;
  return m ? m->Descricao : id;
}

// The reverse of Descricao, with the same fallback: a text that matches no model is returned as it
// came.
QString TwKAVELMODELS::Identificador(const QString &chave, const QString &descricao) const
{
  const DEVKAVEL *d = Procura(chave);
  const MDLKAVEL *m = d ? d->PorDescricao(descricao) : nullptr;
  return m ? m->Id : descricao;
}

bool TwKAVELMODELS::Preenche()
{
  // A second call must not duplicate the catalogue. It also restores nothing while at least one
  // device remains.
  if (!Dispositivos.empty())
    return true;

  DEVKAVEL *d = Novo("TRANSF", "Trafo");
  PoeEntradas(d, &DEVKAVEL::AddFluxo,
             {{"TRANSF#pi", "Modelo Pi", B}, {"TRANSF#Mdl:PhShifter", "Modelo Pi Defasador"}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"TRANSF3ph#pi:Yg-Yg", "Modelo Pi Yg-Yg", B},
              {"TRANSF3ph#pi:D-Yg", "Modelo Pi D-Yg", B},
              {"TRANSF3ph#pi:Yg-D", "Modelo Pi Yg-D", B},
              {"TRANSF3ph#pi:D-D", "Modelo Pi D-D", B},
              {"TRANSF3ph#pi:D-Y", "Modelo Pi D-Y", B},
              {"TRANSF3ph#pi:Y-D", "Modelo Pi Y-D", B},
              {"TRANSF3ph#pi:Yg-Y", "Modelo Pi Yg-Y", B},
              {"TRANSF3ph#pi:Y-Yg", "Modelo Pi Y-Yg", B},
              {"TRANSF3ph#pi:Y-Y", "Modelo Pi Y-Y", B},
              {"TRANSF3ph#ANAFAS", "Modelo ANAFAS"},
              {"TRANSF3ph#Mdl:PhShifter", "Modelo Pi Defasador Yg-Yg"}});
  AddDispositivo(d);

  d = Novo("OLTC", "OLTC");
  PoeEntradas(d, &DEVKAVEL::AddFluxo, {{"OLTC#Mdl:Pi", "Modelo Pi", B}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"OLTC3ph#Mdl:I:Pi:Yg", "Modelo I Pi Yg-Yg"},
              {"OLTC3ph#Mdl:II:Pi:Yg", "Modelo II Pi Yg-Yg"}});
  AddDispositivo(d);

  d = Novo("LT", "Linha");
  PoeEntradas(d, &DEVKAVEL::AddFluxo,
             {{"LT#pi", "LT Modelo Pi Nominal", B}, {"LT#Mdl:Distr", "LT Modelo Pi Equivalente"}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"LT3ph#pi:seq", "Modelo Pi +-0", B}, {"LT3ph#pi", "Modelo Pi abc", B}});
  AddDispositivo(d);

  d = Novo("MUTUA", "Mútua LT");
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"MUTUA3ph#pi:seq", "Mútua Modelo +-0"}, {"MUTUA3ph#pi", "Mútua Modelo abc"}});
  AddDispositivo(d);

  d = Novo("RAMAL", "Ramal");
  PoeEntradas(d, &DEVKAVEL::AddFluxo, {{"RAMAL#pi", "Ramal Modelo Pi", B}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"RAMAL3ph#pi:seq", "Modelo Pi +-0", B},
              {"RAMAL3ph#pi", "Modelo Pi abc", B},
              {"RAMAL3ph#Mdl:Pi:Seq", "Modelo Pi +-0 (LIB)"},
              {"RAMAL3ph#Mdl:Pi", "Modelo Pi abc (LIB)"}});
  AddDispositivo(d);

  d = Novo("DISP_SER", "Genérico");
  PoeEntradas(d, &DEVKAVEL::AddFluxo,
             {{"LT#pi", "Ramal Modelo Pi", B},
              {"CAPACTR#ser", "Capacitor Serie", B},
              {"REATOR#ser", "Reator Serie", B}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"RAMAL3ph#pi:seq", "Modelo Pi +-0", B},
              {"CAPACTR3ph#ser", "Capacitor Serie 3ph", B},
              {"REATOR3ph#ser", "Reator Serie 3ph", B},
              {"MONOxTRI#Mdl:Pi:Seq", "Interface MONOxTRI c/ Equiv."}});
  AddDispositivo(d);

  d = Novo("GERADOR", "Gerador");
  // The components must exist before their lists are filled, because the Componente results
  // further down are used without a null check.
  d->AddComponente(Novo("MAQ_SINC", "Máquina Síncrona"));
  d->AddComponente(Novo("REG_TENSAO", "Regulador Tensão"));
  d->AddComponente(Novo("REG_VELOC", "Regulador Velocidade"));
  d->AddComponente(Novo("REG_ESTAB", "Regulador Estabilizador"));
  PoeEntradas(d, &DEVKAVEL::AddFluxo,
             {{"GERADOR#Mdl:V0", "(V0) Contr. Tensão/Âng."},
              {"GERADOR#Mdl:PV", "(PV) Contr. Tensão"},
              {"GERADOR#Mdl:PQ", "(PQ) Sem Controle"}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico,
             {{"GERADOR#Mdl:Zcte", "Modelo Z Constante"}, {"GERADOR#GRP", "DINÂMICO Síncrono"}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"GERADOR3ph#Mdl:V0+", "(V0+) Controle Tensão/Âng."},
              {"GERADOR3ph#Mdl:PV+", "(PV+) Controle Tensão"},
              {"GERADOR3ph#Mdl:PQ+", "(PQ+) Sem Controle"}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico3ph,
             {{"GERADOR3ph#Mdl:Zcte", "Modelo Z Constante Yg"},
              {"GERADOR#GRP", "DINÂMICO Síncrono"}});
  // One row shared by both dynamic lists of the four components; each use creates its own model,
  // eight in all.
  const Entrada ddu{"DDU", "Disp.Def.Usuário"};
  DEVKAVEL *c = d->Componente("MAQ_SINC");
  PoeEntradas(c, &DEVKAVEL::AddDinamico,
             {{"MaqSincr#Mdl:I", "Modelo I"},
              {"MaqSincr#Mdl:II", "Modelo II"},
              {"MaqSincr#Mdl:III", "Modelo III"},
              {"MaqSincr#Mdl:IV", "Modelo IV"},
              {"MaqSincr#Mdl:V", "Modelo V"},
              {"MaqSincr#ANATEM MD02", "Mod. ANATEM MD02"},
              {"MaqSincr#ANATEM MD03", "Mod. ANATEM MD03"},
              ddu});
  PoeEntradas(c, &DEVKAVEL::AddDinamico3ph,
             {{"MaqSincr3ph#Mdl:I", "Modelo I Yg"},
              {"MaqSincr3ph#Mdl:II", "Modelo II Yg"},
              {"MaqSincr3ph#Mdl:III", "Modelo III Yg"},
              {"MaqSincr3ph#Mdl:IV", "Modelo IV Yg"},
              {"MaqSincr3ph#Mdl:V", "Modelo V Yg"},
              {"MaqSincr3ph#ANATEM MD02", "Mod. ANATEM MD02 Yg"},
              {"MaqSincr3ph#ANATEM MD03", "Mod. ANATEM MD03 Yg"},
              ddu});
  c = d->Componente("REG_TENSAO");
  PoeEntradas(c, &DEVKAVEL::AddDinamico,
             {{"RegTensao#REF", "Sem Reg. de Tensão"},
              {"RegTensao#Mdl:Ka", "Modelo Ka"},
              {"RegTensao#Mdl:1oORD", "Modelo 1oORD"},
              {"RegTensao#Mdl:1oORDe", "Modelo 1oORDe"},
              ddu});
  PoeEntradas(c, &DEVKAVEL::AddDinamico3ph,
             {{"RegTensao#REF", "Sem Reg. de Tensão"},
              {"RegTensao#Mdl:Ka", "Modelo Ka"},
              {"RegTensao#Mdl:1oORDe", "Modelo 1oORDe"},
              ddu});
  c = d->Componente("REG_VELOC");
  PoeEntradas(c, &DEVKAVEL::AddDinamico,
             {{"CtrlVeloc#REF", "Sem Reg. de Velocidade"},
              {"CtrlVeloc#Mdl:Termo", "Mod. Turbina RV_01"},
              {"RegVeloc#Hidro-01", "Mod. RV Turbina-Hidro1"},
              ddu});
  PoeEntradas(c, &DEVKAVEL::AddDinamico3ph,
             {{"CtrlVeloc#REF", "Sem Reg. de Velocidade"},
              {"RegVeloc#Hidro-01", "Mod. RV Turbina-Hidro1"},
              {"CtrlVeloc#Mdl:Termo", "Mod. Turbina RV_01"},
              ddu});
  c = d->Componente("REG_ESTAB");
  // The named list keeps its rows alive for both calls below, and each call builds separate models
  // from them.
  const Entradas estab = {{"NO_MODEL", "Sem Estabilizador"}, {"PSS#Mdl:w", "Modelo PSS_w"}, ddu};
  PoeEntradas(c, &DEVKAVEL::AddDinamico, estab);
  PoeEntradas(c, &DEVKAVEL::AddDinamico3ph, estab);
  AddDispositivo(d);

  d = Novo("CARGA", "Carga");
  PoeEntradas(d, &DEVKAVEL::AddFluxo,
             {{"CARGA#pcte", "Modelo P Constante", B},
              {"CARGA#zcte", "Modelo Z Constante", B},
              {"CARGA#Mdl:ZIP", "Modelo ZIP"},
              {"CARGA#Mdl:expo", "Modelo Exponencial"}});
  // "CARGA#pcte" is absent here, so PorId still finds it through the load-flow list while the
  // dynamic list does not offer it.
  PoeEntradas(d, &DEVKAVEL::AddDinamico,
             {{"CARGA#zcte", "Modelo Z Constante", B},
              {"CARGA#Mdl:ZIP", "Modelo ZIP"},
              {"CARGA#Mdl:expo", "Modelo Exponencial"}});
  // The list decides the phase count, not the identifier's text: "CARGA#ANAFAS" is a three-phase
  // entry without "3ph" in its name.
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"CARGA3ph#Mdl:Pcte:Yg", "Modelo P Constante Yg"},
              {"CARGA3ph#Mdl:Pcte:D", "Modelo P Constante D"},
              {"CARGA3ph#Mdl:ZIP:Yg", "Modelo ZIP Yg"},
              {"CARGA3ph#Mdl:expo:Yg", "Modelo Exponencial Yg"},
              {"CARGA#ANAFAS", "Modelo ANAFAS seq. +0"}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico3ph,
             {{"CARGA3ph#Mdl:Zcte:Yg", "Modelo Z Constante Yg"},
              {"CARGA3ph#Mdl:Zcte:D", "Modelo Z Constante D"},
              {"CARGA3ph#Mdl:ZIP:Yg", "Modelo ZIP Yg"},
              {"CARGA3ph#Mdl:expo:Yg", "Modelo Exponencial Yg"}});
  AddDispositivo(d);

  // No three-phase dynamic rows are given, so Modelos returns an empty list for that pair, not
  // null.
  d = Novo("REATOR", "Reator");
  PoeEntradas(d, &DEVKAVEL::AddFluxo, {{"REATOR#zcte", "Modelo Z Constante", B}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico, {{"REATOR#zcte", "Modelo Z Constante", B}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"REATOR3ph#Mdl:Zcte:Yg", "Modelo Z Constante Yg", B},
              {"REATOR3ph#Mdl:Zcte:D", "Modelo Z Constante D", B},
              {"REATOR#ANAFAS", "Modelo ANAFAS seq. +0"}});
  AddDispositivo(d);

  d = Novo("CAPACTR", "Capacitor");
  PoeEntradas(d, &DEVKAVEL::AddFluxo, {{"CAPACTR#zcte", "Modelo Z Constante", B}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico, {{"CAPACTR#zcte", "Modelo Z Constante", B}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"CAPACTR3ph#Mdl:Zcte:Yg", "Modelo Z Constante Yg"},
              {"CAPACTR3ph#Mdl:Zcte:D", "Modelo Z Constante D"},
              {"CAPACTR#ANAFAS", "Modelo ANAFAS seq. +0"}});
  AddDispositivo(d);

  // DISP_SER carries the same description, so only the key tells the two devices apart.
  d = Novo("DISP_SHT", "Genérico");
  PoeEntradas(d, &DEVKAVEL::AddFluxo,
             {{"SVC#ANAREDE-P", "SVC ANAREDE modo P"},
              {"SVC#ANAREDE-I", "SVC ANAREDE modo I"},
              {"MOTORInd#Mdl:I", "Motor de Indução"},
              {"EQUIVREDE#Mdl:Zcte", "Equivalente Z Constante"}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico, {{"SVC#ANATEM MD01", "SVC ANATEM MD01"}});
  PoeEntradas(d, &DEVKAVEL::AddFluxo3ph,
             {{"SVC3ph#ANAREDE-P", "SVC ANAREDE Modo P Yg"},
              {"SVC3ph#ANAREDE-I", "SVC ANAREDE Modo I Yg"},
              {"MOTORInd3ph#Mdl:I", "Motor de Indução Y"},
              {"TRANSF3ph#Mdl:Gnd", "Trafo de Aterramento"},
              {"EQUIVREDE3ph#Mdl:Zcte:Yg", "Equivalente Z Constante Yg"}});
  PoeEntradas(d, &DEVKAVEL::AddDinamico3ph, {{"SVC3ph#ANATEM MD01", "SVC ANATEM MD01 Yg"}});
  AddDispositivo(d);

  return !Dispositivos.empty();
}
