// Text report of the short-circuit window: faults, then the voltages and the currents of the
// neighbourhood of the chosen fault row, fixed-width lines in Windows-1252.
#ifndef NUCLEO_APLICATIVOS_SHORTCKT_USHORTCKT_RELATORIO_H
#define NUCLEO_APLICATIVOS_SHORTCKT_USHORTCKT_RELATORIO_H

#include "Nucleo/Aplicativos/ShortCkt/Ushortckt.h"

#include <QByteArray>
#include <QList>

namespace curto {

// What the reports take from the window besides the records.
struct ContextoRelatorio
{
  bool emLinha = false;  // the fault is at a point of a line: titles in their line form
  QString linha, subestacao1, subestacao2;  // the line under fault and its terminals' substations
  bool comImpedancia = false;
  complex zdefeito = 0.0;  // per unit
};

// "[Zf = r+jx pu]  " (26 characters) or, for a solid fault, the given word.
QString TextoImpedancia(const ContextoRelatorio &c, const QString &solido);

// Each appends its section to linhas. The voltage and contribution sections name the faulted
// bus: the first record of tensoes marked Faltosa (blank fields when there is none).
void RelatorioFaltas(QList<QByteArray> &linhas, const std::vector<STFault> &faltas, const ContextoRelatorio &c);
void RelatorioTensoes(QList<QByteArray> &linhas, const std::vector<STVolt> &tensoes, const ContextoRelatorio &c);
void RelatorioContribuicoes(QList<QByteArray> &linhas, const std::vector<STCircuit> &circuitos,
                            const std::vector<STVolt> &tensoes, const ContextoRelatorio &c);

} // namespace curto

#endif
