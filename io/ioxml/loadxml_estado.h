// Readers of the electrical state a case file keeps per device: the `STT` child of busbar
// sections (voltages), of one-terminal devices (specified powers) and of switching devices (the
// position of each phase), and the `norm` attribute of switching devices.
//
// They change only the state handed to them and never fail: an absent `STT` leaves the state as
// created, an absent attribute takes its default, a text that is not a number reads as its leading
// number (0 when none), and attributes of another phase model than the state's are not looked at.
#ifndef IO_IOXML_LOADXML_ESTADO_H
#define IO_IOXML_LOADXML_ESTADO_H

#include <pugixml.hpp>

class STATEbar;
class STATEsht;
class STATElog;

// Voltages (per unit, degrees) into both the working and the memorised copies.
void readsttv(pugi::xml_node elem, STATEbar *st);
// Powers of the file (MW, Mvar, signed per device kind) times the factors, on MVAbase; the
// factors of each device element are listed in savexml_estado.h.
void readsttpq(pugi::xml_node elem, STATEsht *st, double fatorp, double fatorq);
// `norm` into the normal position, then "ON"/"OFF" per phase; other texts change nothing.
void readsit(pugi::xml_node elem, STATElog *st);

#endif
