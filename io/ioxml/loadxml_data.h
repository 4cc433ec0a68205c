// Readers of a device's model groups (its `MODEL` children, one stored model definition per
// study) and of the plain attribute data (`DATA` child) of any owner element, and the error that
// stops a case when a model it names cannot be built.
#ifndef IO_IOXML_LOADXML_DATA_H
#define IO_IOXML_LOADXML_DATA_H

#include <pugixml.hpp>

class DATA;
class DEVICE;
class MODEL;

// Every `MODEL` child, in document order, becomes a new inactive definition at the end of the
// device's DATA, tagged by `group`, default when `default` is exactly "S"; the device itself gets
// no model. A child the model reader builds nothing from throws EXCEPTION "Modelo inexistente na
// biblioteca: <id>"; definitions read before it stay.
void readmdl(pugi::xml_node elem, DEVICE *dev);
// The `INT`, `REAL`, `STR` and `DATE` children of the first `DATA` child, appended as new values
// of the given DATA (repeated names included); other children are skipped.
void readdata(pugi::xml_node elem, DATA *data);
// Kind 1 "Modelo de Funcao de Protecao inexistente na biblioteca: <id>", kind 2 "Modelo
// inexistente na biblioteca: <id>", any other kind the empty text; thrown as EXCEPTION.
[[noreturn]] void errobiblioteca(int tipo, const char *id);
// A model whose output works on another number of components than the device's state (a
// three-phase model on a single-phase device, or the reverse) is refused: EXCEPTION naming the
// model, the device (substation/name) and both representations.
void verificarepresentacao(MODEL *m, DEVICE *dev);

#endif
