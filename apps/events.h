// Timed disturbances of a time-domain study and the list that holds them.
//
// A simulation calls EVENTS::exec once per step with the new time; every event that has come due
// acts in place on the network (switch states, model parameters, fault shunts) and writes a
// record to the simulation log (notificaevento, with temposimulacao, kind "DEVC" or "NO"). A
// one-shot event acts at the first call whose time reaches its own (up to 1e-5 s early) and not
// again until it is undone; a curve event (CVPR) acts at every call.
//
// The list keeps its events in ascending time. Events of equal time keep the order in which they
// were added: an event added to a sorted list is placed after the last event whose time does not
// exceed its own, so filling a list costs a binary search and one shift per event. Only after
// DISTURB::settime moved an event already listed does the next addition sort the whole list
// (stably).
//
// The fault events (APCB, RMCB, APCL, RMCL) live in apps/eventscc.h on the same base.
#ifndef APPS_EVENTS_H
#define APPS_EVENTS_H

#include "utils/list.h"

#include <string>

class EVENTS;
class NO;
class DEVICE;
class CONTAINER;
class MODEL;

// Due test of a one-shot event: within 1e-5 s of its time, or after it.
bool eventodevido(double t, double tempo);
// A record of the simulation log at temposimulacao, when the sink is set.
void registraevento(const char *tipo, void *obj, const char *msg);

class DISTURB
{
public:
  bool aplicado = false;     // a one-shot event has acted and was not undone
  EVENTS *eventos = nullptr; // the list that holds the event
  double tempo;              // s of simulation time; change it through settime

  explicit DISTURB(double time);
  DISTURB(const DISTURB &) = delete;
  DISTURB &operator=(const DISTURB &) = delete;
  // Does not take the event out of its list and does not undo its effect.
  virtual ~DISTURB();

  // The owning list re-sorts at its next EVENTS::addevento.
  virtual void settime(double time);
  virtual double time() { return tempo; }
  // When due, the result of apply; else 0.
  virtual int exec(double t);
  // 1 when the event acted; 0 when already applied or it cannot act.
  virtual int apply() = 0;
  virtual void undo() = 0;
  virtual bool applied() { return aplicado; }
  // 1 when the event would act at t; 0 in the base.
  virtual int isdue(double t);
};

class EVENTS
{
public:
  List<DISTURB *> lista; // ascending time; owns the events

  EVENTS() = default;
  EVENTS(const EVENTS &) = delete;
  EVENTS &operator=(const EVENTS &) = delete;
  ~EVENTS();

  // The event, or null (nothing done) for a null event or one already held by a list.
  DISTURB *addevento(DISTURB *ev);
  // Removes and deletes the event; nothing when it is not listed.
  void delevento(DISTURB *ev);
  void clear();
  // Lets every event due at t act, in list order, with the change hook detached (restored on every
  // way out); the number that acted.
  int exec(double t);

  // -1, 0 or 1 by event time.
  static int compara(DISTURB *a, DISTURB *b);

private:
  friend class DISTURB;
  bool desordenada_ = false; // an event's time changed while listed
};

// An event on a network node.
class DISTNO : public DISTURB
{
public:
  NO *no = nullptr;

  DISTNO(NO *node, double time);
  ~DISTNO() override;
  // A null node is ignored.
  void setno(NO *node);
  void resetno() { no = nullptr; }
};

// An event on a device.
class DISTDEVC : public DISTURB
{
public:
  DEVICE *devc = nullptr;

  DISTDEVC(DEVICE *dev, double time);
  ~DISTDEVC() override;
  // A null device is ignored.
  virtual void setdevc(DEVICE *dev);
  virtual void resetdevc() { devc = nullptr; }
  // The container holding the device; null without a device.
  virtual CONTAINER *subest();
};

// Opens (ABDJ) or closes (FEDJ) the selected phases of a switching device with key 0, so only a
// switch whose state is free is reached. A switch with no phase selected is refused (EXCEPTION).
class ABDJ : public DISTDEVC
{
public:
  bool fasea, faseb, fasec;

  ABDJ(DEVICE *dev, double time, bool fa, bool fb, bool fc);
  int apply() override;
  void undo() override;
  int isdue(double t) override;
};

class FEDJ : public DISTDEVC
{
public:
  bool fasea, faseb, fasec;

  FEDJ(DEVICE *dev, double time, bool fa, bool fb, bool fc);
  int apply() override;
  void undo() override;
  int isdue(double t) override;
};

// Sets one parameter of a device's model.
class MDPR : public DISTDEVC
{
public:
  std::string parm;
  double valorant = 0.0;  // value read when the name or the device was set; undo writes it back
  double valornovo = 0.0; // value the event sets

  MDPR(DEVICE *dev, double time);
  // The device's model when its group is SHUNT, SERIE, LOGICO, RELE or CCO; else null.
  MODEL *model();
  void setparm(const char *nome);
  void setdevc(DEVICE *dev) override;
  // A model without the parameter is reported (once) and leaves the event pending.
  int apply() override;
  void undo() override;

private:
  bool avisado_ = false;
};

// One listed device with the parameter's value when it was listed.
struct mDEVICE {
  DEVICE *devc = nullptr;
  double valor = 0.0;
};

// What DGPR and CVPR share: one parameter on the models of a list of devices (devc stays null).
class DISTLISTA : public DISTDEVC
{
public:
  std::string parm;
  List<mDEVICE *> devcs;

  explicit DISTLISTA(double time);
  ~DISTLISTA() override;
  // Entries already listed keep their stored values.
  void setparm(const char *nome);
  // The device, or null (nothing listed) for a null device, one whose group is not SHUNT, SERIE,
  // LOGICO or CCO, one without model, or while no parameter name is set. Records the parameter's
  // present value.
  DEVICE *adddevc(DEVICE *dev);
  void deldevc(DEVICE *dev);
  // Model of the i-th listed device (1-based) when its group qualifies; else null.
  MODEL *model(int i);
};

// Steps the parameter of every listed model by the fraction degrau (0.05 raises it by 5 %).
class DGPR : public DISTLISTA
{
public:
  double degrau = 0.0;

  explicit DGPR(double time);
  // Models without the parameter are reported and skipped; the event stays pending when it has
  // devices and none of them could be stepped.
  int apply() override;
  void undo() override;

private:
  bool avisado_ = false;
};

// Drives the parameter of every listed model along a curve of factors on the value stored when
// the device was listed; the curve's times are absolute simulation times. Acts at every step.
class CVPR : public DISTLISTA
{
public:
  List<double> tempos;
  List<double> valores;
  int indice = 0; // segment of the last evaluation

  explicit CVPR(double time);
  // Appended when the curve is empty or t is after the last point; otherwise ignored.
  void addpto(double t, double v);
  // Index of the last point whose time is less than t (0 when none), searched forward from the
  // cached segment.
  int segmento(double t);
  double valor(double t);
  // A curve without points changes nothing. Returns 0.
  int exec(double t) override;
  int apply() override { return 0; }
  void undo() override;
};

#endif
