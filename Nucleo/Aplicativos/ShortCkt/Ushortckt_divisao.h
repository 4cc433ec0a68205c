#pragma once
// Names and coupling stretches of a line cut at a fault point: pure helpers of the line split.
#include <QString>

#include <optional>

namespace curto {

struct NomesDivisao
{
  QString linha1;  // terminal 1 to the fault bus
  QString linha2;  // fault bus to terminal 2
  QString barra;   // fault bus section
};

// "%g" of a percentage, as the names show it.
inline QString Percentual(double p) { return QString::asprintf("%g", p); }

// dist: fraction of the line from its terminal 1 (0..1).
inline NomesDivisao NomeiaDivisao(const QString& linha, double dist)
{
  NomesDivisao n;
  n.linha1 = QStringLiteral("%1 {%2%}").arg(linha, Percentual(dist * 100.0));
  n.linha2 = QStringLiteral("%1 {%2%}").arg(linha, Percentual((1.0 - dist) * 100.0));
  if (n.linha1 == n.linha2) {
    n.linha1 += QStringLiteral("_I");
    n.linha2 += QStringLiteral("_F");
  }
  n.barra = QStringLiteral("CC %1 {%2%}").arg(linha, Percentual(dist * 100.0));
  return n;
}

// Parts of a coupled stretch [inicio, fim] on the two halves of a line cut at dist.
// A part that is absent has no value; a present part holds its scale factor (1 = whole stretch).
struct PartesMutua
{
  std::optional<double> inicial;  // on the half from terminal 1
  std::optional<double> final_;   // on the half to terminal 2
};

// Returns no value when the stretch is not valid (inicio not below fim).
inline std::optional<PartesMutua> DivideTrecho(double inicio, double fim, double dist)
{
  if (!(inicio < fim))
    return std::nullopt;
  PartesMutua p;
  if (inicio < dist)
    p.inicial = dist < fim ? (dist - inicio) / (fim - inicio) : 1.0;
  if (dist < fim)
    p.final_ = dist > inicio ? (fim - dist) / (fim - inicio) : 1.0;
  return p;
}

// Names of the two couplings made from coupling number i (from 1) of the cut line.
inline QString NomeMutuaInicial(const QString& mutua, unsigned i)
{
  return QStringLiteral("%1 {%2_I}").arg(mutua).arg(i);
}
inline QString NomeMutuaFinal(const QString& mutua, unsigned i)
{
  return QStringLiteral("%1 {%2_F}").arg(mutua).arg(i);
}

}  // namespace curto
