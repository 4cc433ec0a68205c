// The communication interface of a SCADA unit: the communication units through which it would talk
// to the field. The system keeps only the owning list; no unit is created by the engine, so the
// list stays empty unless a caller fills it.
#ifndef SEE_COMM_ICOMSCADA_H
#define SEE_COMM_ICOMSCADA_H

#include "utils/list.h"

class SCADA;

// Base of a communication unit; owned by the interface that lists it.
class UNIDCOMM
{
public:
  virtual ~UNIDCOMM() = default;
};

class ICOMSCADA
{
public:
  explicit ICOMSCADA(SCADA *scada) : scada_(scada) {}
  ICOMSCADA(const ICOMSCADA &) = delete;
  ICOMSCADA &operator=(const ICOMSCADA &) = delete;
  ~ICOMSCADA();

  // Deletes every unit and empties the list.
  void limpa();
  UNIDCOMM *addunid(UNIDCOMM *u);

  SCADA *scada() const { return scada_; }
  int maxunid() const { return unids_.n; }
  UNIDCOMM *unid(int i) const { return unids_[i]; }

private:
  SCADA *scada_;
  List<UNIDCOMM *> unids_;
};

#endif
