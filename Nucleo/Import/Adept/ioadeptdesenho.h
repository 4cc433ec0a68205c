// Pictures of the devices that a feeder import builds on a substation's diagram.
//
// A file's node at (x, y) lies at (x * escala - deslocx, y * escala - deslocy) in world units.
// Every picture of an import takes the import colour `corimportacao` as its fixed colour and as
// the override of its commands, so the diagram's voltage colouring leaves it alone. Bus-bar
// sections, loads, generators and capacitors take library symbols; switches and transformers are
// drawn here, line by line, anchored at the midpoint of their two nodes and turned along them.
#ifndef NUCLEO_IMPORT_ADEPT_IOADEPTDESENHO_H
#define NUCLEO_IMPORT_ADEPT_IOADEPTDESENHO_H

#include "Nucleo/Import/Adept/ioadept.h"

class PICT;
class SUBEST;
class DEVICE;
class NO;

// Colour index of the pictures of an import; chosen anew by each device-by-device conversion.
extern int corimportacao;
// World units per unit of the file's coordinates.
constexpr double ESCALAADEPT = 1000.0;
// Colour of the feeder symbol at the connection point.
constexpr int CORALIMENTADOR = 3;

namespace adept
{
// The angle in degrees from the first point to the second as the symbols are turned (vertical
// pairs 90 or -90, horizontal pairs 0 whichever way).
double angulo(double dx, double dy);

// A node's point.
float pontox(const ADEPT &d, const NODES *n);
float pontoy(const ADEPT &d, const NODES *n);
// The import colour as fixed colour and command override.
void pinta(PICT *p, int cor);
// A library symbol in the import colour; null when the library has none.
PICT *simbolo(const char *id, int cor);
// A free picture with one line from the point of n1 to that of n2.
PICT *linha(const ADEPT &d, const char *nomepict, const char *nomelinha, const NODES *n1, const NODES *n2);
// A free picture with one point at the node's point.
PICT *ponto(const ADEPT &d, const NODES *n);

// Device pictures of the device-by-device conversion; each only when the device has none.
void desenhabarra(const ADEPT &d, DEVICE *barmto, const NODES *n);
void desenharamal(const ADEPT &d, DEVICE *dev, const BRANCH *b);
void desenhasimbolo(const ADEPT &d, DEVICE *dev, const char *nome, const BRANCH *b, bool trafo);
// Library symbols of loads ("CARGA", three-phase or one-phase), generators and capacitors, only
// at a node whose x and y are both non-zero.
enum class SHT { CARGA3, CARGA1, GERADOR, CAPACTR };
void desenhashunt(const ADEPT &d, DEVICE *dev, const NODES *n, SHT tipo);
// The feeder symbol at the source's bus-bar section, and the drawing offsets that bring the
// file's source node onto the section's old picture.
void desenhaalimentador(ADEPT &d, SUBEST *s, const NODES *fonte);
} // namespace adept

#endif
