#include "Nucleo/Import/Vorn/iovorn.h"

#include "Nucleo/Import/Vorn/Uvorncdtair.h"
#include "Nucleo/Import/Vorn/Uvorncdtsub.h"
#include "io/ioxml/iocondt.h"
#include "see/nvdistr.h"
#include "utils/numeric/texto.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char KAVEL[] = "KAVEL";

bool iguais(double a, double b) { return std::fabs(a - b) < 1e-4; }

double atributo(const pugi::xml_node &e, const char *nome)
{
  return lereal(e.attribute(nome).as_string(""));
}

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

bool mesmocondutor(const TRNK *a, const TRNK *b)
{
  return iguais(a->res, b->res) && iguais(a->rea, b->rea) && iguais(a->intensidade, b->intensidade);
}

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
  if (t->nat == "SUBTERRANEO") {
    TwVORNCDTSUB dlg(pai, &c);
    gravou = dlg.exec();
  } else {
    TwVORNCDTAIR dlg(pai, &c);
    gravou = dlg.exec();
  }
  if (gravou != 1 || c.nome == "NO CABLE")
    return;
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
  addcable(&cabo, KAVEL);
}

} // namespace

int buscacondutor(CONDT &c, double r, double x, double imax)
{
  pugi::xml_node raiz = libcables.document_element();
  for (pugi::xml_node g : raiz.children())
    if (g.type() == pugi::node_element && std::strcmp(g.attribute("id").as_string(""), KAVEL) == 0)
      for (pugi::xml_node e : g.children())
        if (e.type() == pugi::node_element && iguais(r, atributo(e, "r")) &&
            iguais(x, atributo(e, "x")) && iguais(imax, atributo(e, "imax"))) {
          toma(c, e);
          return 1;
        }
  for (pugi::xml_node g : raiz.children())
    if (g.type() == pugi::node_element && std::strcmp(g.attribute("id").as_string(""), KAVEL) != 0)
      for (pugi::xml_node e : g.children())
        if (e.type() == pugi::node_element && iguais(r, atributo(e, "r")) &&
            iguais(x, atributo(e, "x"))) {
          toma(c, e);
          return -1;
        }
  c.r1 = r;
  c.x1 = x;
  c.r0 = 2.0 * r;
  c.x0 = 3.5 * x;
  c.imax = imax;
  return 0;
}

TotaisSegmento totalizasegmento(SEGM *s, double frequencia, bool calcular)
{
  VORN &v = BufferVorn;
  TotaisSegmento tot;
  CONDT primeiro, outros;
  auto registro = [&](int i) -> CONDT & { return i == 1 ? primeiro : outros; };

  for (int i = 1; i <= s->troncos.n; ++i) {
    TRNK *t = s->troncos[i];
    if (procura(registro(i), t) != 0)
      continue;
    t->novo = 1;
    for (int k = 1; k <= v.troncosdesconhecidos.n && t->novo; ++k)
      if (mesmocondutor(v.troncosdesconhecidos[k], t))
        t->novo = 0;
    if (t->novo)
      v.troncosdesconhecidos.add(t);
  }

  const std::string sufixo = " - ASSUMINDO DADOS DECLARADOS P/ SEQ. +, E TÍPICOS P/ SEQ. 0";
  for (int i = 1; i <= s->troncos.n; ++i) {
    TRNK *t = s->troncos[i];
    CONDT &c = registro(i);
    // nF/km to uS/km
    c.b1 = c.b0 = t->cap * 6.2831853071794 * frequencia * 1e-3;
    int achou = procura(c, t);
    if (achou == 0 && v.notifica) {
      v.reporta(0, " . CONDUTOR NÃO IDENTIFICADO NA BASE DE DADOS PARA O SEGMENTO " + s->nome + sufixo,
                "PROCESSADO");
      if (t->novo == 1 && calcular)
        calcula(c, t);
    } else if (achou == -1) {
      v.reporta(0, " . CONDUTOR IDENTIFICADO EM OUTRA BASE DE DADOS PARA O SEGMENTO " + s->nome + sufixo,
                "PROCESSADO");
    }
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
  return tot;
}
