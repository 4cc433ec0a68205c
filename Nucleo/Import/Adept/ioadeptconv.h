// Conversion of the feeder network held in an ADEPT object into devices of the open case.
//
// The import window drops a source of the file on a bus-bar section or a load of a substation.
// The entry connects the source there, through a new breaker "DJ-ADEPT (<source>)" unless the
// connection point's bus already ends at a transformer (then the file's transformer at the source
// node becomes that breaker), and converts the whole file:
// - "NORMAL": every node becomes a bus-bar section of the substation with a new id above the
//   highest, every branch, load, machine and capacitor a device of the substation, with pictures
//   at the file's coordinates;
// - "COMPACT": one feeder (ALIMTDR) named after the source at the connection point, holding the
//   file's lines, switches, transformers, loads and capacitors at the file's own node numbers.
// Powers and impedances go to the models in per unit of 100 MVA; each model installed is kept
// under "LFLOW" and a dynamic model, where one is named, under "DYNAMIC". Records whose nodes the
// file lacks are skipped with an "IGNORADO" log line. An error of the network reaches the caller;
// what was built until then stays in the case.
#ifndef NUCLEO_IMPORT_ADEPT_IOADEPTCONV_H
#define NUCLEO_IMPORT_ADEPT_IOADEPTCONV_H

#include "Nucleo/Import/Adept/ioadept.h"

class DEVICE;

// Feeder number of the conversions, raised at every one; kept in the generators' third user word.
extern int numeroalimentadoradept;
// 1 while a conversion runs in mode "COMPACT", 0 in mode "NORMAL".
extern int modocompacto;

// Connects the source at the target (a bus-bar section or a load of a substation) and converts the
// file in mode "NORMAL" or "COMPACT"; another mode text only connects. The log ends with the
// growth of the substation's nodes, one-terminal devices and branches.
void ConverterAlimentadorAdeptEquipamento(ADEPT &dados, DEVICE *alvo, SOURCE *fonte, const char *modo);

#endif
