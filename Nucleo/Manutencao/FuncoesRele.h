// The protective functions a relay can be made of, and relay creation by hand.
//
// A function has an index 1 to 21 (17 unused, 0 unknown) that keys every table here: its type
// text ("RL51"), its relay class, its base name ("Rele 51"), its description, what it measures
// (voltage and current inputs, a generator, a frequency point, power at a device, a remote unit)
// and the quantity some functions always measure. The relay classes of the engine build the
// relay's model; these routines find its measuring sub-groups by name:
//
//   "Fnc#TP"/"Fnc#TP2" block "TENS"   voltage inputs (a node input, or a device input)
//   "Fnc#TC"/"Fnc#TC2" block "CORR"   current inputs (device inputs)
//   "Fnc#FR"/"Fnc#FR2" block "FREQ"   frequency inputs (node inputs)
//   "Fnc#PQ"           block "POTE"   power at a device terminal
//   "Fnc#COMM"                        link to a remote unit
//
// Messages of relay creation are literal texts without accents, as the relay editor's.
#ifndef NUCLEO_MANUTENCAO_FUNCOESRELE_H
#define NUCLEO_MANUTENCAO_FUNCOESRELE_H

#include <QString>

class BLC;
class DEVICE;
class MODEL;
class NO;
class RELE;
class SUBEST;

// Prefix of every sub-group of a relay's model.
inline constexpr const char *PrefixoFuncao = "Fnc#";

// The index whose type text equals the text exactly (letter case included); 0 for any other.
int IndiceFuncaoRele(const QString &tipo);
// The type text of an index ("RL51"); empty for 0, 17 and anything above 21.
QString TipoFuncaoRele(int indice);

// What the function measures. The caller zeroes the six outputs first: only those the function
// sets are written, and an unknown index writes nothing.
void EntradasFuncaoRele(int indice, int &nTP, int &nTC, bool &gerador, bool &frequencia, bool &potencia,
                        unsigned char &comunicacao);
// "Rele de Sobrecorrente Temporizado" for 12; "Rele" for any index without a description.
QString DescricaoFuncaoRele(int indice);
// The quantity the function always measures, in the long form ("Sequencia +") or the short one
// ("Seq. +"); empty when it has none.
QString GrandezaFixaRele(int indice, bool curta);
// "TP: " (or "TC: ") and the fixed quantity's short form or the component code's short text
// (voltage codes 1 to 14, current codes 1 to 17); empty for a code without text.
QString DescricaoTPRele(int indice, int codigo);
QString DescricaoTCRele(int indice, int codigo);
// One line naming what the relay measures: "TP: Seq. +, TC: Fase A", "TP: Linha AB, Freq.",
// "Frequencia", "Potencia" or empty.
QString DescricaoConexaoRele(RELE *rele);

// Whether the substation can feed the function; false with the reason in mensagem.
bool ValidaConexaoRele(int indice, SUBEST *subest, QString &mensagem);
// Whether a relay of the substation (its relay list only) bears the name, both trimmed and
// compared without regard to letter case.
bool ExisteNomeRele(SUBEST *subest, const QString &nome);
// The base name when free, else the first free of "base (2)", "base (3)", ...
QString NomeUnicoRele(SUBEST *subest, const QString &base);

// Creates a relay of the function in the substation: checks that the substation can feed it,
// names it uniquely, binds the first breaker of the substation (action mode 1, else alarm 2),
// its measured devices and points, gives it the substation's company, registers it and opens
// the relay editor on it in the adding state. The relay, or null when a check failed (after its
// message), when the index has no relay class, or when the editor was cancelled (the relay is
// then removed again and the topology brought up to date). The point, when given, is the node
// the first voltage and the frequency inputs read; the device the first one measured. Generator
// functions (40, 51G, 51V, 59G) take a generator and read their voltage at its node.
RELE *CriaRele(int indice, SUBEST *subest, NO *ponto = nullptr, DEVICE *device = nullptr);

// The label of a point: a bus bar's name + " (# " + id + ")", any other node "NO # " + id.
QString NomePonto(NO *no);

// The block of that name inside the model's direct sub-group of that name; null when either is
// missing.
BLC *BlocoDoSubgrupo(MODEL *model, const char *subgrupo, const char *bloco);

#endif
