/*
 * Keeps the per-unit bases of the generator under study in one shared global and answers look-ups
 * on relays. The factor look-up reads whatever bases were stored last, so they must be calculated
 * before factors are asked for. The relay look-ups do not touch that state.
 */
#include "Nucleo/Ferramentas/Quelvar/Uquelvar_comum.h"

#include "Nucleo/Ferramentas/Quelvar/Uquelvar_topologia.h"
#include "see/devcpmd.h"
#include "see/models/models.h"
#include "see/nvdevc.h"
#include "utils/global.h"

#include <array>
#include <cmath>
#include <utility>

BasesEstudo BasesGerador;

void ReiniciaBasesGerador()
{
  // Fbase is left out, so it keeps the frequency of the last calculation.
  BasesGerador.Vbase = BasesGerador.Sbase = BasesGerador.Ibase = BasesGerador.Zbase = 1.0;
}

void CalculaBasesGerador(double vbase)
{
  BasesEstudo &b = BasesGerador;
  // The fallback keeps the divisions by Vbase, here and in FatorBaseGerador, away from zero.
  b.Vbase = vbase > 0.0 ? vbase : 1.0;
  b.Sbase = MVAbase;
  // With 13.8 kV and 100 MVA, Ibase is 100000 / (1.732 × 13.8), about 4184 A, and Zbase is 13800²
  // / 1e8, about 1.904 ohm.
  b.Ibase = b.Sbase * 1000.0 / (std::sqrt(3.0) * b.Vbase);
  b.Zbase = (b.Vbase * 1000.0) * (b.Vbase * 1000.0) / (b.Sbase * 1e6);
  b.Fbase = Hzbase;
}

void CalculaBasesGerador(const quelvar::InfoGerador &topologia)
{
  const BARMTO *barra = topologia.BarramentoBT();
  CalculaBasesGerador(barra ? barra->vnom() : 1.0);
}

double FatorBaseGerador(int tipo, int flag)
{
  if (flag != 1)
    return 1.0;
  const BasesEstudo &b = BasesGerador;
  switch (tipo) {
  case 0: return b.Vbase;
  case 1: return b.Vbase * 0.001;
  case 2: return b.Ibase;
  case 3: return b.Zbase;
  case 4:
  case 10:
  case 11:
  case 12: return b.Sbase;
  case 5: return b.Sbase * 1000.0;
  case 6: return b.Fbase;
  case 7: return b.Vbase / b.Fbase;
  case 8: return 1.0 / b.Vbase;
  default: return 1.0;
  }
}

int IndiceTipoRele(const QString &tipo)
{
  static const std::array<std::pair<const char *, int>, 20> tabela{{
      {"RL00", 1},  {"RL21", 2},  {"RL24", 3},   {"RL25", 4},   {"RL27", 5},
      {"RL32", 6},  {"RL40", 7},  {"RL46", 8},   {"RL47", 9},   {"RL49", 10},
      {"RL50", 11}, {"RL51", 12}, {"RL51G", 13}, {"RL51V", 14}, {"RL59", 15},
      {"RL59G", 16}, {"RL78", 17}, {"RL81u", 18}, {"RL81o", 19}, {"RL99", 21},
  }};
  for (const auto &[texto, indice] : tabela)
    if (tipo == QLatin1String(texto))
      return indice;
  return 0;
}

namespace {

MODEL *SubModelo(RELE *rele, const char *nome)
{
  MODEL *m = rele ? rele->model() : nullptr;
  // The cast passes a null through and turns a block of another class into null, so callers need
  // one test.
  return m ? dynamic_cast<MODEL *>(m->findblc(nome)) : nullptr;
}

} // namespace

MODEL *ModeloTC(RELE *rele) { return SubModelo(rele, "Fnc#TC"); }
MODEL *ModeloTP(RELE *rele) { return SubModelo(rele, "Fnc#TP"); }
