// What the control models read of the network they drive, and the drawings they own.
//
// The models never see the device, container or drawing classes: the network data model and the
// drawing model each install one view object at start-up. Until a view is installed the models
// behave as if no device were attached (empty group text, no description lines) and own no
// drawings.
#ifndef SEE_MODELS_SERVMDL_H
#define SEE_MODELS_SERVMDL_H

class DEVICE;
class CONTAINER;
class PICT;
class CANVAS;
class STATE;

class VISTADEVICE
{
public:
  virtual ~VISTADEVICE() = default;
  // "SHUNT", "SERIE", "MUTUA", "nTERMINAL", "LOGICO", "MEDIDOR", "RELE", ...
  virtual const char *grupo(DEVICE *dev) = 0;
  virtual const char *nome(DEVICE *dev) = 0;
  virtual const char *classe(DEVICE *dev) = 0;
  virtual CONTAINER *container(DEVICE *dev) = 0;
  virtual const char *nome(CONTAINER *cont) = 0;
  virtual const char *classe(CONTAINER *cont) = 0;
  // Electrical state of a device (null when it has none): expressions read "[Vre]" and the other
  // device quantities from it (STATEsht of a "SHUNT", STATEser of a "SERIE" device).
  virtual STATE *state(DEVICE *) { return nullptr; }
};

class VISTAPICT
{
public:
  virtual ~VISTAPICT() = default;
  virtual CANVAS *novocanvas(void *dono, const char *tipo) = 0;
  virtual void apagacanvas(CANVAS *canvas) = 0;
  virtual void apagapict(PICT *pict) = 0;
  virtual void setowner(PICT *pict, void *dono, const char *tipo) = 0;
  virtual void addpict(CANVAS *canvas, PICT *pict) = 0;
};

// Not owned; null uninstalls. The last call wins.
void setvistadevice(VISTADEVICE *vista);
VISTADEVICE *vistadevice();
void setvistapict(VISTAPICT *vista);
VISTAPICT *vistapict();

// Group text of a device; "" without a device or without an installed view.
const char *grupodevice(DEVICE *dev);

#endif
