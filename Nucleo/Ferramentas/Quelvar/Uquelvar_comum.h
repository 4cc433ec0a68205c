// Values and look-ups the protection study's units share: the base quantities of the generator
// under study, the factor from per unit to the engineering unit of a chart axis, the function
// index of a relay's type text and the relay's measuring transformer sub-models.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_COMUM_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_COMUM_H

#include <QString>

class MODEL;
class RELE;

namespace quelvar {
class InfoGerador;
}

// Base values of the studied generator: kV, MVA, A, ohm, Hz.
struct BasesEstudo
{
  double Vbase = 1.0;
  double Sbase = 1.0;
  double Ibase = 1.0;
  double Zbase = 1.0;
  double Fbase = 60.0;
};
extern BasesEstudo BasesGerador;

// Vbase, Sbase, Ibase and Zbase back to 1.0 (a new study window, before its first refresh).
void ReiniciaBasesGerador();
// All five from a base voltage in kV; a voltage that is not positive counts as 1.0.
void CalculaBasesGerador(double vbase);
// From the nominal voltage of the generator's terminal bus-bar section (1.0 without one).
void CalculaBasesGerador(const quelvar::InfoGerador &topologia);

// Per unit to engineering units for a unit kind: 1.0 unless flag is 1; with 1: 0 Vbase,
// 1 Vbase × 0.001, 2 Ibase, 3 Zbase, 4/10/11/12 Sbase, 5 Sbase × 1000, 6 Fbase, 7 Vbase / Fbase,
// 8 1 / Vbase, any other kind 1.0.
double FatorBaseGerador(int tipo, int flag);

// The relay function index of a type text, compared whole: "RL00" 1, "RL21" 2, "RL24" 3,
// "RL25" 4, "RL27" 5, "RL32" 6, "RL40" 7, "RL46" 8, "RL47" 9, "RL49" 10, "RL50" 11, "RL51" 12,
// "RL51G" 13, "RL51V" 14, "RL59" 15, "RL59G" 16, "RL78" 17, "RL81u" 18, "RL81o" 19, "RL99" 21;
// anything else 0 (20 is never given).
int IndiceTipoRele(const QString &tipo);

// The block or sub-group "Fnc#TC" (respectively "Fnc#TP") of the relay's model, found depth
// first, when it is a model; null otherwise.
MODEL *ModeloTC(RELE *rele);
MODEL *ModeloTP(RELE *rele);

#endif
