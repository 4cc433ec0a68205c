/*
 * Binds each built-in model identifier to a small function that allocates its class, and finds
 * entries by identifier or by position. A caller looks up an entry, then calls its constructor
 * pointer with the entry's own two numbers, so one class can serve several identifiers. Lookups
 * return pointers into the one mutable table, so a change to an entry is seen by every later user
 * of it.
 */
#include "io/ioxml/iomodelbuilt.h"

#include "see/models/grpbuilt.h"
#include "see/models/grpbuiltcrg.h"
#include "see/models/grpbuilttrf.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace
{

// Both arguments are ignored here; they are present only so that the function fits the CRIAMODELO
// pointer type shared by the whole table.
MODEL *criacargapcte(int, int)
{
  return new CARGApcte();
}
MODEL *criacargazcte(int, int)
{
  return new CARGAzcte();
}
MODEL *criacargazip(int, int)
{
  return new CARGAzip();
}
MODEL *criareatorzcte(int, int)
{
  return new REATORzcte();
}
MODEL *criacapactrzcte(int, int)
{
  return new CAPACTRzcte();
}
MODEL *criaalimtdr(int, int)
{
  return new ALIMTDRpcte();
}
// The class receives the two numbers but not the identifier: "REATOR3ph#ser" arrives as (3, 1) and
// "CAPACTR3ph#ser" as (3, 0).
MODEL *criacapreat(int modelo, int reator)
{
  return new CAPREATser(modelo, reator);
}
MODEL *crialt(int modelo, int seq)
{
  return new LTpi(modelo, seq);
}
MODEL *criamutua(int modelo, int seq)
{
  return new MUTUAlt(modelo, seq);
}
MODEL *criaramal(int modelo, int seq)
{
  return new RAMALpi(modelo, seq);
}
MODEL *criatransf(int modelo, int codigo)
{
  return new TRANSFpi(modelo, codigo);
}

// Order, classes and arguments are fixed: the writer and the case files rely on these
// identifiers. "ALIMTDR#pcte" is a constant-power load renamed as a feeder by its constructor.
MODELOBUILT tabela[] = {
    {"CARGA#pcte", "CARGApcte", 0, 0, criacargapcte},
    {"CARGA#zcte", "CARGAzcte", 0, 0, criacargazcte},
    {"CARGA#zip", "CARGAzip", 0, 0, criacargazip},
    {"REATOR#zcte", "REATORzcte", 0, 0, criareatorzcte},
    {"CAPACTR#zcte", "CAPACTRzcte", 0, 0, criacapactrzcte},
    {"ALIMTDR#pcte", "ALIMTDRpcte", 0, 0, criaalimtdr},
    {"REATOR#ser", "CAPREATser", 1, 1, criacapreat},
    {"CAPACTR#ser", "CAPREATser", 1, 0, criacapreat},
    {"LT#pi", "LTpi", 1, 1, crialt},
    {"LT3ph#pi:seq", "LTpi", 3, 1, crialt},
    {"LT3ph#pi", "LTpi", 3, 0, crialt},
    {"MUTUA#pi", "MUTUAlt", 1, 1, criamutua},
    {"MUTUA3ph#pi:seq", "MUTUAlt", 3, 1, criamutua},
    {"MUTUA3ph#pi", "MUTUAlt", 3, 0, criamutua},
    {"RAMAL#pi", "RAMALpi", 1, 1, criaramal},
    {"RAMAL3ph#pi:seq", "RAMALpi", 3, 1, criaramal},
    {"RAMAL3ph#pi", "RAMALpi", 3, 0, criaramal},
    {"REATOR3ph#ser", "CAPREATser", 3, 1, criacapreat},
    {"CAPACTR3ph#ser", "CAPREATser", 3, 0, criacapreat},
    {"TRANSF#pi", "TRANSFpi", 1, 0, criatransf},
    {"TRANSF3ph#pi:Yg-Yg", "TRANSFpi", 3, 0, criatransf},
    {"TRANSF3ph#pi:Y-Y", "TRANSFpi", 3, 1, criatransf},
    {"TRANSF3ph#pi:D-D", "TRANSFpi", 3, 2, criatransf},
    {"TRANSF3ph#pi:Yg-D", "TRANSFpi", 3, 3, criatransf},
    {"TRANSF3ph#pi:D-Yg", "TRANSFpi", 3, 4, criatransf},
    {"TRANSF3ph#pi:Y-D", "TRANSFpi", 3, 5, criatransf},
    {"TRANSF3ph#pi:D-Y", "TRANSFpi", 3, 6, criatransf},
    {"TRANSF3ph#pi:Yg-Y", "TRANSFpi", 3, 7, criatransf},
    {"TRANSF3ph#pi:Y-Yg", "TRANSFpi", 3, 8, criatransf},
};

constexpr int NTABELA = (int)(sizeof tabela / sizeof tabela[0]);
// Stops the build when a row is added or removed without updating this count.
static_assert(NTABELA == 29);

} // namespace

MODELOBUILT *modelobuilt(const char *id)
{
  if (!id)
    return nullptr;
  // Asked for every model read: a map from each identifier to its first entry.
  static const std::unordered_map<std::string_view, MODELOBUILT *> porid = [] {
    std::unordered_map<std::string_view, MODELOBUILT *> m;
    // The loop must bind by reference, since the map stores addresses of table rows. Its keys view
    // the identifier text without copying it, so an entry's id must not change after the first
    // lookup.
    for (MODELOBUILT &e : tabela)
      m.emplace(e.id, &e);
    return m;
  }();
  auto it = porid.find(id);
  return it == porid.end() ? nullptr : it->second;
}

int nmodelosbuilt()
{
  return NTABELA;
}

MODELOBUILT *modelobuilt(int i)
{
  // Positions start at 1: 1 gives "CARGA#pcte", 29 gives "TRANSF3ph#pi:Y-Yg", and 0 or 30 gives
  // null.
  return (i >= 1 && i <= NTABELA) ? &tabela[i - 1] : nullptr;
}
