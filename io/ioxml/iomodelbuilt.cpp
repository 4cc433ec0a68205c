#include "io/ioxml/iomodelbuilt.h"

#include <cstring>

namespace
{

// Order, classes and arguments are fixed: the writer and the case files rely on these
// identifiers. "ALIMTDR#pcte" is a constant-power load renamed as a feeder by its constructor.
MODELOBUILT tabela[] = {
    {"CARGA#pcte", "CARGApcte", 0, 0, nullptr},
    {"CARGA#zcte", "CARGAzcte", 0, 0, nullptr},
    {"CARGA#zip", "CARGAzip", 0, 0, nullptr},
    {"REATOR#zcte", "REATORzcte", 0, 0, nullptr},
    {"CAPACTR#zcte", "CAPACTRzcte", 0, 0, nullptr},
    {"ALIMTDR#pcte", "ALIMTDRpcte", 0, 0, nullptr},
    {"REATOR#ser", "CAPREATser", 1, 1, nullptr},
    {"CAPACTR#ser", "CAPREATser", 1, 0, nullptr},
    {"LT#pi", "LTpi", 1, 1, nullptr},
    {"LT3ph#pi:seq", "LTpi", 3, 1, nullptr},
    {"LT3ph#pi", "LTpi", 3, 0, nullptr},
    {"MUTUA#pi", "MUTUAlt", 1, 1, nullptr},
    {"MUTUA3ph#pi:seq", "MUTUAlt", 3, 1, nullptr},
    {"MUTUA3ph#pi", "MUTUAlt", 3, 0, nullptr},
    {"RAMAL#pi", "RAMALpi", 1, 1, nullptr},
    {"RAMAL3ph#pi:seq", "RAMALpi", 3, 1, nullptr},
    {"RAMAL3ph#pi", "RAMALpi", 3, 0, nullptr},
    {"REATOR3ph#ser", "CAPREATser", 3, 1, nullptr},
    {"CAPACTR3ph#ser", "CAPREATser", 3, 0, nullptr},
    {"TRANSF#pi", "TRANSFpi", 1, 0, nullptr},
    {"TRANSF3ph#pi:Yg-Yg", "TRANSFpi", 3, 0, nullptr},
    {"TRANSF3ph#pi:Y-Y", "TRANSFpi", 3, 1, nullptr},
    {"TRANSF3ph#pi:D-D", "TRANSFpi", 3, 2, nullptr},
    {"TRANSF3ph#pi:Yg-D", "TRANSFpi", 3, 3, nullptr},
    {"TRANSF3ph#pi:D-Yg", "TRANSFpi", 3, 4, nullptr},
    {"TRANSF3ph#pi:Y-D", "TRANSFpi", 3, 5, nullptr},
    {"TRANSF3ph#pi:D-Y", "TRANSFpi", 3, 6, nullptr},
    {"TRANSF3ph#pi:Yg-Y", "TRANSFpi", 3, 7, nullptr},
    {"TRANSF3ph#pi:Y-Yg", "TRANSFpi", 3, 8, nullptr},
};

constexpr int NTABELA = (int)(sizeof tabela / sizeof tabela[0]);
static_assert(NTABELA == 29);

} // namespace

MODELOBUILT *modelobuilt(const char *id)
{
  if (!id)
    return nullptr;
  for (MODELOBUILT &e : tabela)
    if (std::strcmp(e.id, id) == 0)
      return &e;
  return nullptr;
}

int nmodelosbuilt()
{
  return NTABELA;
}

MODELOBUILT *modelobuilt(int i)
{
  return (i >= 1 && i <= NTABELA) ? &tabela[i - 1] : nullptr;
}
