#include "Nucleo/Ferramentas/Equivalente.h"

#include "Nucleo/Plataforma/Codificacao.h"
#include "Nucleo/Plataforma/Textos.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/loadxml.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

constexpr int UnidadePu = 1000;

[[noreturn]] void Falha(const QString &causa)
{
  throw EXCEPTION(ParaMotor(causa));
}

QString Nome(const char *texto)
{
  return DoMotor(texto);
}

// The copy's areas and substations matched with the case's: same position in the same parent and
// the same name. A substation the construction deleted stays known, as null.
class Lugares
{
public:
  Lugares(AREA *caso, AREA *copia) { Mapeia(caso, copia); }

  // The substation of a bus of the case, with its copy and the copy's area; false when the copy's
  // substation was deleted already.
  bool Busca(BARRA *barra, SUBEST *&caso, AREA *&area, SUBEST *&copia) const
  {
    caso = dynamic_cast<SUBEST *>(barra->container());
    if (!caso)
      Falha(QString("A barra [%1 -- %2] não pertence a uma subestação.").arg(barra->num()).arg(Nome(barra->name())));
    const CONTAINER *pai = caso->parent();
    auto a = areas_.find(pai);
    if (a == areas_.end())
      Falha(QString("A área \"%1\" não foi encontrada na cópia do sistema.").arg(Nome(pai ? pai->name() : "")));
    area = a->second;
    auto s = subests_.find(caso);
    if (s == subests_.end())
      Falha(QString("A subestação \"%1\" não foi encontrada na cópia do sistema.").arg(Nome(caso->name())));
    copia = s->second;
    return copia != nullptr;
  }
  void Esquece(const SUBEST *caso) { subests_[caso] = nullptr; }

private:
  void Mapeia(AREA *caso, AREA *copia)
  {
    areas_[caso] = copia;
    for (int i = 1; i <= caso->maxsubest() && i <= copia->maxsubest(); ++i)
      if (std::strcmp(caso->subest(i)->name(), copia->subest(i)->name()) == 0)
        subests_[caso->subest(i)] = copia->subest(i);
    for (int i = 1; i <= caso->maxarea() && i <= copia->maxarea(); ++i)
      if (std::strcmp(caso->area(i)->name(), copia->area(i)->name()) == 0)
        Mapeia(caso->area(i), copia->area(i));
  }

  std::unordered_map<const CONTAINER *, AREA *> areas_;
  std::unordered_map<const SUBEST *, SUBEST *> subests_;
};

std::unique_ptr<MODEL> Modelo(const char *id)
{
  std::unique_ptr<MODEL> m(newmodel(id));
  if (!m)
    Falha(Texto(1194).replace("%s", QString::fromUtf8(id)));
  return m;
}

void Valor(MODEL *m, const char *nome, double valor)
{
  m->setvalor(nome, valor, nullptr);
}

// The load-flow model of an injection that draws D (per unit) at rated power snom.
std::unique_ptr<MODEL> ModeloEstatico(int fases, double snom, complex D)
{
  std::unique_ptr<MODEL> m = Modelo(fases == MOD_SEQPOS ? "GERADOR#Mdl:PQ" : "GERADOR3ph#Mdl:PQ+");
  if (fases != MOD_SEQPOS)
    Valor(m.get(), "Sbase", snom);
  Valor(m.get(), "P", -D.real());
  Valor(m.get(), "Q", -D.imag());
  return m;
}

// The dynamic model: a machine whose inertia holds the power it feeds in, or a constant impedance
// for an injection that takes active power out.
std::unique_ptr<MODEL> ModeloDinamico(int fases, double snom, complex D)
{
  const bool mono = fases == MOD_SEQPOS;
  if (D.real() >= 0)
    return Modelo(mono ? "GERADOR#Mdl:Zcte" : "GERADOR3ph#Mdl:Zcte");
  std::unique_ptr<MODEL> grupo = Modelo("GERADOR#GRP");
  std::unique_ptr<MODEL> maquina = Modelo(mono ? "MaqSincr#Mdl:I" : "MaqSincr3ph#Mdl:I");
  Valor(maquina.get(), "Sbase", snom);
  Valor(maquina.get(), "xld", 0.1);
  Valor(maquina.get(), "H", 99.0);
  Valor(maquina.get(), "D", 0.0);
  std::unique_ptr<MODEL> tensao = Modelo("RegTensao#REF");
  std::unique_ptr<MODEL> velocidade = Modelo("CtrlVeloc#REF");
  grupo->addblc(maquina.release(), 0);
  grupo->addblc(tensao.release(), 0);
  grupo->addblc(velocidade.release(), 0);
  return grupo;
}

// The injection that stands for series device s seen from terminal t of the bus.
void Injecao(SEE *rede, SUBEST *subest, BARRA *barra, SERIE *s, int t, QStringList &log)
{
  EMPRESA *empresa = s->owner() ? rede->buscaempresa(s->owner()->name()) : nullptr;
  STATEser *e = s->state();
  const complex S = e->potenciatotal(t, UnidadePu);
  const int fases = e->model3ph();

  std::unique_ptr<GERADOR> novo(new GERADOR(("INJ EQV " + std::string(s->name())).c_str(), 1, fases));
  GERADOR *g = novo.get();
  subest->addshunt(novo.release(), barra->num());
  log << QString::asprintf("  Construido equivalente shunt [%s] (%.2f, %.2f) MVA", s->name(), MVAbase * S.real(),
                           MVAbase * S.imag());

  for (int k = 1; k <= nodesmodelo(fases); ++k)
    g->state()->setpotenciafase(e->potencia(t, k), -1, k);
  double snom = 1.1 * std::abs(S) * MVAbase;
  if (snom == 0.0)
    snom = 100.0;
  g->setsnom(snom);
  g->setvnom(barra->vnom());

  const complex D = g->state()->potenciatotal(UnidadePu);
  std::unique_ptr<MODEL> estatico = ModeloEstatico(fases, snom, D);
  std::unique_ptr<MODEL> dinamico = ModeloDinamico(fases, snom, D);
  guardamodelo(g, estatico.get(), "LFLOW", 1);
  guardamodelo(g, dinamico.get(), "DYNAMIC", 0);
  if (empresa)
    empresa->adddevice(g);
}

SHUNT *PrimeiroShunt(NO *no)
{
  for (int i = 1; i <= no->maxgrnd(); ++i)
    if (SHUNT *s = no->grnd(i)->shunt())
      return s;
  return nullptr;
}

[[noreturn]] void FalhaExclusao(const char *nome)
{
  Falha(QString("Não foi possível excluir [%1] da cópia do sistema.").arg(Nome(nome)));
}

// Everything at one node of the copy: its one-terminal devices, its branches, its busbar section.
void ApagaNo(SUBEST *subest, NO *no, QStringList &log)
{
  while (SHUNT *s = PrimeiroShunt(no)) {
    log << QString::asprintf("  Deletado Shunt [%s]", s->name());
    if (!subest->delshunt(s))
      FalhaExclusao(s->name());
  }
  while (no->maxramo() > 0) {
    RAMO *r = no->ramo(1);
    if (LOGICO *l = r->typ() == 'L' ? r->logico() : nullptr) {
      log << QString::asprintf("  Deletado Logico [%s]", l->name());
      if (!subest->dellogico(l))
        FalhaExclusao(l->name());
    } else if (SERIE *s = r->typ() == 'S' ? r->serie() : nullptr) {
      log << QString::asprintf("  Deletado Serie [%s]", s->name());
      const bool linha = std::strcmp(s->type(), "LT") == 0;
      AREA *dona = linha ? dynamic_cast<AREA *>(s->container()) : nullptr;
      if (linha ? !dona || !dona->dellt(static_cast<LT *>(s)) : !subest->delserie(s))
        FalhaExclusao(s->name());
    } else {
      Falha(QString("O ponto %1 da subestação \"%2\" tem uma ligação desconhecida.").arg(no->id()).arg(Nome(subest->name())));
    }
  }
  if (no->typ() == 'B') {
    BARMTO *b = no->barmto();
    log << QString::asprintf("  Deletado Barramento [%s]", b->name());
    if (!subest->delbarmto(b))
      FalhaExclusao(b->name());
  }
}

// Nothing is left at any node of the substation: no device, no line end, no busbar section of a
// retained bus.
bool Vazia(SUBEST *s)
{
  GRAFO *g = s->grafo();
  for (int i = 1; g && i <= g->maxno(); ++i) {
    NO *no = g->no(i);
    if (no->maxramo() > 0 || no->maxgrnd() > 0 || no->typ() == 'B')
      return false;
  }
  return true;
}

// Sub-areas left with nothing, from the last to the first, the deepest first. An area that still
// holds a substation, a line or an operation centre at any depth stays.
void RemoveAreasVazias(AREA *area)
{
  for (int i = area->maxarea(); i >= 1; --i) {
    AREA *a = area->area(i);
    RemoveAreasVazias(a);
    if (a->maxarea() == 0 && a->maxsubest() == 0 && a->maxlt() == 0 && a->maxcosee() == 0)
      area->delarea(a);
  }
}

void RemoveEmpresasVazias(SEE *rede)
{
  for (int i = rede->maxempresa(); i >= 1; --i) {
    EMPRESA *e = rede->empresa(i);
    if (e->maxdevice() == 0 && e->maxcontainer() == 0 && e->maxregiao() == 0)
      rede->delempresa(e);
  }
}

} // namespace

std::unique_ptr<SEE> ConstroiEquivalente(pugi::xml_node copia, SEE *original, const DivisaoRede &divisao,
                                         int injecoes, QStringList &log)
{
  std::unique_ptr<SEE> rede(new SEE("Novo Sistema"));
  readsee(copia, rede.get(), -1);
  Lugares lugares(original->area(), rede->area());

  int ninj = 0;
  for (BARRA *b : divisao.internas) {
    log << QString::asprintf("Processando Barra Interna [%d -- %s]", b->num(), b->name());
    ParaCadaFronteira(b, divisao.externa, [&](SERIE *s, int t) {
      SUBEST *caso, *subest;
      AREA *area;
      if (!lugares.Busca(b, caso, area, subest))
        Falha(QString("A subestação \"%1\" não foi encontrada na cópia do sistema.").arg(Nome(caso->name())));
      Injecao(rede.get(), subest, b, s, t, log);
      ++ninj;
    });
  }
  if (ninj != injecoes)
    Falha(QString("Foram construídas %1 injeções equivalentes para %2 ligações de fronteira.").arg(ninj).arg(injecoes));

  for (BARRA *b : divisao.externas) {
    SUBEST *caso, *subest;
    AREA *area;
    const bool existe = lugares.Busca(b, caso, area, subest);
    log << QString::asprintf("Processando Barra Externa [%d -- %s]", b->num(), b->name());
    if (!existe)
      continue;
    for (int i = 1; i <= b->maxno(); ++i) {
      const int id = b->no(i)->id();
      NO *no = subest->buscano(id);
      if (!no)
        Falha(QString("O ponto %1 da subestação \"%2\" não foi encontrado na cópia do sistema.").arg(id).arg(Nome(subest->name())));
      ApagaNo(subest, no, log);
    }
    if (Vazia(subest)) {
      log << QString::asprintf("Deletada S/E [%s]", subest->name());
      area->delsubest(subest);
      lugares.Esquece(caso);
    }
  }
  RemoveAreasVazias(rede->area());
  RemoveEmpresasVazias(rede.get());
  rede->montatopologia(1);
  return rede;
}
