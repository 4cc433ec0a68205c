#include "io/ioxml/iomodelesp.h"

#include "io/ioxml/atributos.h"
#include "io/ioxml/iomodelblc.h"
#include "see/models/grpesp.h"

#include <cstring>
#include <memory>

namespace
{

bool igual(const char *a, const char *b)
{
  return std::strcmp(a, b) == 0;
}

// The port object a keyword names: "USB" the slot of the USB port (which may be empty), "LPTR"
// explicitly none, any other text none as well.
PORTA *portanomeada(const char *nome)
{
  return igual(nome, "USB") ? portausb : nullptr;
}

} // namespace

void leinfo(pugi::xml_node elem, MODEL *m)
{
  const char *on = atrib(elem, "on");
  std::unique_ptr<INFO> b(new INFO(atrib(elem, "id")));
  renomeia(b->inp(1), atrib(elem, "inp"));
  // Equal values stay listed in document order; the first is the one sent.
  for (pugi::xml_node c : elem.children())
    if (igual(c.name(), "ADD"))
      b->addmsg(atribint(c, "stt"), textofilho(c));
  INFO *p = junta(m, b);
  if (*on)
    p->seton(on);
}

void lecini(pugi::xml_node elem, MODEL *m)
{
  const char *vars = atrib(elem, "vars");
  const char *expr = atrib(elem, "expr");
  const char *cis = atrib(elem, "cis");
  const char *cfs = atrib(elem, "cfs");
  const char *fix = atrib(elem, "fix");
  std::unique_ptr<CINI> b(new CINI(atrib(elem, "id")));
  CINI *p = junta(m, b);
  if (*expr)
    p->setini(vars, expr);
  if (*cis)
    p->setini(vars, cis);
  if (*cfs)
    p->setpos(vars, cfs);
  p->fixa = simnao(fix, false);
}

void lecomm(pugi::xml_node elem, MODEL *m)
{
  const char *id = atrib(elem, "id");
  PORTA *porta = portanomeada(atrib(elem, "port"));
  const char *addr = atrib(elem, "addr");
  if (igual(elem.name(), "ICOMM")) {
    std::unique_ptr<INPP> b(new INPP(id, porta));
    for (pugi::xml_node c : elem.children())
      b->addout(textofilho(c));
    junta(m, b)->setexpr(addr);
  } else {
    VERIFICA(igual(elem.name(), "OCOMM"));
    std::unique_ptr<OUTP> b(new OUTP(id, porta));
    for (pugi::xml_node c : elem.children())
      b->addinp(textofilho(c));
    junta(m, b)->setexpr(addr);
  }
}
