// Synthetic national-size networks for the benchmarks: copies of the IEEE 118-bus ANAREDE file of
// the shared data, laid out on a square grid of copies and joined by tie lines, written in the
// five-digit format to a temporary folder (never committed).
//
// Copy c (0-based) renumbers bus k of the file to c * 118 + k, names it "C<c>B<k>" and puts it in
// area c + 1. The load of bus 45 goes back to the IEEE value (see below). Only the copy in the
// middle of the grid keeps the file's reference bus (69); in the others that bus becomes a
// voltage-controlled generator at the active power the reference takes when one copy is solved on
// its own. Each copy is joined to its right-hand neighbour by two ties (bus 49 to bus 49, bus 100
// to bus 100) and to the copy below by two (bus 80, bus 12), of 1 % reactance, lossless and without
// charging. The ties join buses that have the same voltage in every copy, so the file's own solution repeated
// in every copy solves the joined network with no flow on them: the cases have a load-flow solution by
// construction, and it is the one the flow from a flat start should reach. From the flat start, before the
// losses appear, every copy's share of them flows towards the reference: hence the reference mid-grid and the
// strong ties.
#ifndef BENCH_GERADOR_H
#define BENCH_GERADOR_H

#include "apps/linearz/lflow.h"
#include "io/import/anarede.h"
#include "io/ioxml/iograph.h"
#include "io/ioxml/iomodel.h"
#include "io/ioxml/savexml.h"
#include "see/data/data.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/state/state.h"
#include "utils/global.h"
#include "utils/numeric/excecao.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace gerador
{

inline const std::string &original()
{
  static const std::string a = std::string(VZ_DATA_DIR) + "/pwf/IEEE118.PWF";
  return a;
}

inline void calado(int, const char *, void *, const char *) {}

// Opens the model and graph libraries (case files need both) for the program, and again whenever
// something closed them since.
inline void biblioteca()
{
  static const bool ok = [] {
    notificamsg = calado;
    return true;
  }();
  (void)ok;
  if (!libmodelsaberta() && openlibmodels((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBMODELS.xml").c_str()) != 0)
    throw EXCEPTION("biblioteca de modelos ausente");
  if (!libgraphsaberta()) {
    openlibgraphs((std::string(VZ_SOURCE_DIR) + "/LIBS/LIBGRAPHS.xml").c_str());
    if (!libgraphsaberta())
      throw EXCEPTION("biblioteca de graficos ausente");
  }
}

// The options the benchmarks solve with: no reactive limits, taps and remote controls fixed.
inline void opcoes(LFLOWgen &lf)
{
  lf.setparam(1, 1e-6);
  lf.setparam(2, 30);
  lf.setoption(0x100 | 0x40 | 0x10);
}

// Topology built (mode 0), "LFLOW" models active and the load flow solved from a flat start with
// the options above; an exception with `falha` when it does not converge.
inline void resolve(SEE &see, const char *falha = "caso sintetico sem solucao")
{
  see.montatopologia(0);
  see.ativadata("LFLOW");
  LFLOWgen lf(&see, 2);
  opcoes(lf);
  lf.setoption(2);
  if (lf.resolve() != LFLOWgen::CONVERGIU)
    throw EXCEPTION(falha);
}

// Every device of the area's substations and of its sub-areas, to f.
template <class F> void paracadadevice(AREA *a, F f)
{
  for (int s = 1; s <= a->maxsubest(); ++s)
    for (int i = 1; i <= a->subest(s)->maxdevice(); ++i)
      f(a->subest(s)->device(i));
  for (int i = 1; i <= a->maxarea(); ++i)
    paracadadevice(a->area(i), f);
}

// Detailed dynamics: every generator's dynamic model becomes a group of a detailed machine, an
// exciter and a governor from the library (defaults, "Sbase" the unit's rating), in four
// combinations taken in turn, in place of the classical machine with fixed field and power.
inline int detalha(SEE &see)
{
  static const char *const GRUPOS[4][3] = {
      {"MaqSincr#Mdl:IV", "RegTensao#Mdl:1oORD", "CtrlVeloc#Mdl:Termo"},
      {"MaqSincr#Mdl:V", "RegTensao#IEEE ST2A", "CtrlVeloc#Mdl:Termo"},
      {"MaqSincr#ANATEM MD02", "RegTensao#Mdl:1oORDe", "RegVeloc#Hidro-01"},
      {"MaqSincr#ANATEM MD03", "RegTensao#Mdl:Ka", "CtrlVeloc#ANATEM MD02"},
  };
  int n = 0;
  paracadadevice(see.area(), [&](DEVICE *d) {
    if (std::string(d->type()) != "GERADOR")
      return;
    std::unique_ptr<MODEL> grp(newmodel("GERADOR#GRP"));
    if (!grp)
      throw EXCEPTION("GERADOR#GRP ausente");
    for (const char *id : GRUPOS[n % 4]) {
      MODEL *m = newmodel(id);
      if (!m)
        throw EXCEPTION(std::string("modelo ausente: ") + id);
      grp->addblc(m, 1);
    }
    grp->setvalor("Sbase", static_cast<SHUNT *>(d)->snom(), nullptr);
    guardamodelo(d, grp.get(), "DYNAMIC", 0);
    ++n;
  });
  return n;
}

struct CASO {
  std::string arquivo;
  int copias = 0;
  int barras = 0;
  int ligacoes = 0;
  int centro = 0;     // the copy that keeps the reference, mid-grid
  int barrafalta = 0; // bus 49 of that copy
};

inline std::string campo(std::string linha, int col, int largura, const std::string &texto)
{
  if ((int)linha.size() < col - 1 + largura)
    linha.resize((size_t)(col - 1 + largura), ' ');
  std::string t = texto.size() > (size_t)largura ? texto.substr(0, (size_t)largura) : texto;
  t.insert(0, (size_t)largura - t.size(), ' ');
  linha.replace((size_t)col - 1, (size_t)largura, t);
  return linha;
}

inline std::string num(const char *fmt, double v)
{
  char b[32];
  std::snprintf(b, sizeof b, fmt, v);
  return b;
}

inline CASO escreve(int copias, double pref);

// MW the reference generator takes when one copy is solved alone.
inline double potenciareferencia(const CASO &um, int barraref)
{
  static double p = NAN;
  if (!std::isnan(p))
    return p;
  biblioteca();
  ANAREDE a;
  a.importa5(um.arquivo);
  SEE see("ieee118");
  a.converte(&see, 1, 0);
  resolve(see, "IEEE118 sem solucao");
  BARMTO *s = see.area()->buscabarmtoid(barraref);
  BARRA *b = s ? s->barra() : nullptr;
  if (!b)
    throw EXCEPTION("barra de referencia ausente");
  double mw = 0.0;
  for (int j = 1; j <= b->maxshunt(); ++j)
    if (std::string(b->shunt(j)->type()) == "GERADOR")
      mw -= complex(static_cast<STATEsht *>(b->shunt(j)->state())->potencia(1)).real() * MVAbase;
  return p = mw;
}

// The case of about nbarras buses (copies rounded to the nearest), written once per size.
inline CASO caso(int nbarras)
{
  const int copias = std::max(1, (int)std::lround((double)nbarras / 118));
  const int ref = 69;
  return escreve(copias, copias > 1 ? potenciareferencia(escreve(1, NAN), ref) : NAN);
}

inline CASO escreve(int copias, double pref)
{
  const int N = 118;
  CASO c;
  c.copias = copias;
  c.barras = c.copias * N;
  const int w = (int)std::ceil(std::sqrt((double)c.copias));
  c.centro = (w / 2) * w + w / 2 < c.copias ? (w / 2) * w + w / 2 : c.copias / 2;
  c.barrafalta = c.centro * N + 49;
  const std::filesystem::path pasta = std::filesystem::temp_directory_path() / "veltrazon_bench";
  std::filesystem::create_directories(pasta);
  c.arquivo = (pasta / ("ieee118x" + std::to_string(c.copias) + ".pwf")).string();

  std::ifstream f(original(), std::ios::binary);
  if (!f)
    throw EXCEPTION("sem o arquivo " + original());
  std::vector<std::string> cabecalho, dbar, dlin;
  std::string linha, bloco;
  std::string titdbar, titdlin;
  while (std::getline(f, linha)) {
    if (!linha.empty() && linha.back() == '\r')
      linha.pop_back();
    if (linha == "DBAR" || linha == "DLIN") {
      bloco = linha;
      continue;
    }
    if (bloco.empty()) {
      cabecalho.push_back(linha);
    } else if (linha.rfind("99999", 0) == 0) {
      bloco = "-";
    } else if (linha.rfind("(", 0) == 0) {
      (bloco == "DBAR" ? titdbar : titdlin) = linha;
    } else if (bloco == "DBAR") {
      dbar.push_back(linha);
    } else if (bloco == "DLIN") {
      dlin.push_back(linha);
    }
  }
  if ((int)dbar.size() != N)
    throw EXCEPTION("IEEE118 com numero de barras inesperado");
  int ref = 0;
  for (const std::string &l : dbar)
    if (l.size() > 7 && l[7] == '2')
      ref = std::stoi(l.substr(0, 5));
  if (ref != 69)
    throw EXCEPTION("IEEE118 com outra barra de referencia");

  // Written beside and renamed over the case, so that programs running at once never read a
  // half-written file.
  const std::string temp = c.arquivo + "." + std::to_string(::getpid()) + ".tmp";
  std::ofstream o(temp, std::ios::binary | std::ios::trunc);
  for (const std::string &l : cabecalho)
    o << l << "\n";
  o << "DARE\n(Ar\n";
  for (int k = 0; k < c.copias; ++k)
    o << campo(campo("", 1, 3, std::to_string(k + 1)), 19, 36, "COPIA " + std::to_string(k)) << "\n";
  o << "99999\nDBAR\n" << titdbar << "\n";
  for (int k = 0; k < c.copias; ++k)
    for (const std::string &l : dbar) {
      const int b = std::stoi(l.substr(0, 5));
      std::string n = campo(l, 1, 5, std::to_string(k * N + b));
      n = campo(n, 11, 12, "C" + std::to_string(k) + "B" + std::to_string(b) + std::string(12, ' '));
      n = campo(n, 74, 3, std::to_string(k + 1));
      // The file's 318 MW + 132 Mvar at bus 45 (53 MW + 22 Mvar in the IEEE data) put buses 43 to
      // 50 near the nose of their curve, where the flow from a flat start of many joined copies
      // no longer converges.
      if (b == 45) {
        n = campo(n, 59, 5, "53.");
        n = campo(n, 64, 5, "22.");
      }
      if (b == ref && k != c.centro) {
        n[7] = '1';
        n = campo(n, 33, 5, num(pref < 999.5 ? "%5.1f" : "%5.0f", pref));
      }
      o << n << "\n";
    }
  o << "99999\nDLIN\n" << titdlin << "\n";
  for (int k = 0; k < c.copias; ++k)
    for (const std::string &l : dlin) {
      std::string n = campo(l, 1, 5, std::to_string(k * N + std::stoi(l.substr(0, 5))));
      n = campo(n, 11, 5, std::to_string(k * N + std::stoi(l.substr(10, 5))));
      o << n << "\n";
    }
  auto liga = [&](int de, int para, int b) {
    std::string l = campo("", 1, 5, std::to_string(de * N + b));
    l = campo(l, 11, 5, std::to_string(para * N + b));
    l = campo(l, 16, 2, "1");
    l = campo(l, 21, 6, "0.");
    l = campo(l, 27, 6, "1.");
    o << l << "\n";
    ++c.ligacoes;
  };
  for (int k = 0; k < c.copias; ++k) {
    if ((k + 1) % w != 0 && k + 1 < c.copias) {
      liga(k, k + 1, 69);
      liga(k, k + 1, 49);
    }
    if (k + w < c.copias) {
      liga(k, k + w, 69);
      liga(k, k + w, 80);
    }
  }
  o << "99999\nFIM\n";
  o.close();
  if (!o)
    throw EXCEPTION("falha ao gravar " + c.arquivo);
  std::filesystem::rename(temp, c.arquivo);
  return c;
}

// The card file read by the importer (generators with the classical machine of its list) and
// written as a case file beside it; the case file's path.
inline std::string arquivocaso(const CASO &c)
{
  biblioteca();
  ANAREDE a;
  a.importa5(c.arquivo);
  SEE see("nacional");
  a.converte(&see, 1, 1);
  const std::string fdx = c.arquivo + ".fdx";
  if (!savesee(fdx.c_str(), &see, "KAVEL"))
    throw EXCEPTION("falha ao gravar " + fdx);
  return fdx;
}

} // namespace gerador

#endif
