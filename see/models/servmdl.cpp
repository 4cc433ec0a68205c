/*
 * Keeps the installed views in two file-local pointers, reached from outside through the setters
 * and getters.
 */
#include "see/models/servmdl.h"

static VISTADEVICE *vdev = nullptr;
static VISTAPICT *vpict = nullptr;

void setvistadevice(VISTADEVICE *vista)
{
  vdev = vista;
}
VISTADEVICE *vistadevice()
{
  return vdev;
}
void setvistapict(VISTAPICT *vista)
{
  vpict = vista;
}
VISTAPICT *vistapict()
{
  return vpict;
}

const char *grupodevice(DEVICE *dev)
{
  if (!dev || !vdev)
    return "";
  const char *g = vdev->grupo(dev);
  // A null group becomes "" because GRPSOLVER::simbolo passes the result straight to strcmp.
  return g ? g : "";
}
