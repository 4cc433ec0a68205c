// The case is written to a temporary file beside the target and renamed over it only once the
// whole document is on disk, so a failed save (full disk, folder without write access) leaves the
// previous case as it was.
//
// While writesee runs it indexes, per company, the region that files each container, so that
// writing the owner of every substation and operation centre stays linear in the size of the case.
#include "io/ioxml/savexml.h"

#include "io/ioxml/iograph.h"
#include "io/ioxml/savexml_data.h"
#include "io/ioxml/savexml_devc.h"
#include "io/ioxml/savexml_medc.h"
#include "io/ioxml/savexml_rele.h"
#include "io/ioxml/savexml_utrm.h"
#include "see/devcmut.h"
#include "see/nvdevcs.h"
#include "see/nvsee.h"
#include "see/data/data.h"
#include "utils/verifica.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

struct Escrita
{
  std::unordered_map<const EMPRESA *, std::unordered_map<const CONTAINER *, REGIAO *>> regioes;
};

// The write now running; null outside writesee (a writer called on its own then searches the
// regions).
Escrita *escrita = nullptr;

class Guarda
{
public:
  Guarda() : antiga_(escrita) {}
  Guarda(const Guarda &) = delete;
  Guarda &operator=(const Guarda &) = delete;
  ~Guarda() { escrita = antiga_; }

private:
  Escrita *antiga_;
};

void escrevecomuns(pugi::xml_node e, CONTAINER *c)
{
  e.append_attribute("id").set_value((unsigned)c->id());
  e.append_attribute("name").set_value(c->name());
  e.append_attribute("dscr").set_value(c->dscr());
}

// The owner's first region that files the container, as EMPRESA::regiaode answers.
REGIAO *regiao(EMPRESA *empr, const CONTAINER *c)
{
  if (!escrita)
    return empr->regiaode(c);
  auto [it, novo] = escrita->regioes.try_emplace(empr);
  if (novo)
    for (int i = 1; i <= empr->maxregiao(); ++i) {
      REGIAO *r = empr->regiao(i);
      for (int k = 1; k <= r->maxcontainer(); ++k)
        it->second.try_emplace(r->container(k), r);
    }
  auto f = it->second.find(c);
  return f == it->second.end() ? nullptr : f->second;
}

void escrevedono(pugi::xml_node e, CONTAINER *c)
{
  EMPRESA *empr = c->owner();
  REGIAO *r = empr ? regiao(empr, c) : nullptr;
  e.append_attribute("empr").set_value(empr ? empr->name() : "");
  e.append_attribute("regi").set_value(r ? r->name() : "");
}

void acrescenta(std::vector<DEVICE *> &lista, DEVICE *d)
{
  if (!d)
    return;
  for (DEVICE *o : lista)
    if (o == d)
      return;
  lista.push_back(d);
}

// The devices at the end nodes of the bay's switches: series devices, then one-terminal devices,
// then busbar sections, each group end 1 before end 2. Switches are never listed.
std::vector<DEVICE *> devicesmodulo(MODULO *m)
{
  std::vector<DEVICE *> lista;
  for (int i = 1; i <= m->maxdevice(); ++i) {
    LOGICO *l = static_cast<LOGICO *>(m->device(i));
    NO *nos[2] = {l->no01(), l->no02()};
    for (NO *no : nos)
      if (no)
        for (int k = 1; k <= no->maxramo(); ++k)
          if (no->ramo(k)->typ() == 'S')
            acrescenta(lista, no->ramo(k)->device());
    for (NO *no : nos)
      if (no)
        for (int k = 1; k <= no->maxgrnd(); ++k)
          acrescenta(lista, no->grnd(k)->shunt());
    for (NO *no : nos)
      if (no && no->typ() == 'B')
        acrescenta(lista, no->barmto());
  }
  return lista;
}

void escrevemodulo(pugi::xml_node elem, MODULO *m)
{
  pugi::xml_node e = elem.append_child("MODU");
  escrevecomuns(e, m);
  for (int i = 1; i <= m->maxdevice(); ++i)
    e.append_child("DLOG").text().set(m->device(i)->name());
  for (DEVICE *d : devicesmodulo(m)) {
    pugi::xml_node c = e.append_child("DEVC");
    c.append_attribute("type").set_value(d->type());
    c.append_attribute("name").set_value(d->name());
  }
}

bool temdados(DATA *d)
{
  return d && (d->maxvalor() > 0 || d->maxdata() > 0);
}

// Writes the document to a new file in the target's folder; the name of that file, or empty when
// it could not be made or written whole.
std::string gravatemporario(const pugi::xml_document &doc, const std::string &destino)
{
  // The new file takes the permissions of the case it replaces; a new case those that the
  // process's umask leaves of 0666, as for any file it creates.
  struct stat st;
  bool existe = stat(destino.c_str(), &st) == 0;
  static std::atomic<unsigned> seq{0};
  std::string nome;
  int fd = -1;
  for (int tentativa = 0; tentativa < 100 && fd < 0; ++tentativa) {
    nome = destino + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(++seq);
    fd = open(nome.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      return {};
  }
  if (fd < 0)
    return {};
  if (existe)
    fchmod(fd, st.st_mode & 07777);

  FILE *f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    std::remove(nome.c_str());
    return {};
  }
  pugi::xml_writer_file w(f);
  doc.save(w, "\t", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_auto);
  bool ok = std::fflush(f) == 0 && std::ferror(f) == 0 && fsync(fileno(f)) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(nome.c_str());
    return {};
  }
  return nome;
}

} // namespace

bool savesee(const char *path, SEE *see, const char *sign)
{
  if (!path || !*path || !see)
    return false;
  pugi::xml_document doc;
  pugi::xml_node raiz = doc.append_child("SEE");
  raiz.append_attribute("dscr").set_value(see->name());
  if (sign)
    raiz.append_attribute("sign").set_value(sign);
  raiz.append_attribute("version").set_value(3);
  writesee(raiz, see);

  std::string temp = gravatemporario(doc, path);
  if (temp.empty())
    return false;
  if (std::rename(temp.c_str(), path) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void writesee(pugi::xml_node elem, SEE *see)
{
  VERIFICA(see);
  Guarda guarda;
  Escrita ctx;
  escrita = &ctx;
  for (int i = 1; i <= see->maxempresa(); ++i)
    writeempr(elem.append_child("EMPR"), see->empresa(i));
  writearea(elem.append_child("AREA"), see->area());
}

void writeempr(pugi::xml_node elem, EMPRESA *empr)
{
  VERIFICA(empr);
  escrevecomuns(elem, empr);
  for (int i = 1; i <= empr->maxregiao(); ++i)
    escrevecomuns(elem.append_child("REGI"), empr->regiao(i));
}

void writearea(pugi::xml_node elem, AREA *area)
{
  VERIFICA(area);
  escrevecomuns(elem, area);
  for (int i = 1; i <= area->maxcosee(); ++i)
    writecos(elem.append_child("COS"), area->cosee(i));
  for (int i = 1; i <= area->maxsubest(); ++i)
    writesubs(elem.append_child("SUBS"), area->subest(i));
  for (int i = 1; i <= area->maxlt(); ++i)
    writedevc(elem, area->lt(i));
  // A coupling is listed by both its lines: it is written once, beside its first line, or beside
  // its second when it holds only that one.
  for (int i = 1; i <= area->maxlt(); ++i) {
    LT *lt = area->lt(i);
    for (MUTUA *m : lt->mutuas)
      if (m->lt01() == lt || (!m->lt01() && m->lt02() == lt))
        writedevc(elem, m);
  }
  for (int i = 1; i <= area->maxarea(); ++i)
    writearea(elem.append_child("AREA"), area->area(i));
  writecntcanvas(elem, area);
  writecntpict(elem, area);
  writedata(elem, area->data());
}

void writecos(pugi::xml_node elem, COSEE *cos)
{
  VERIFICA(cos);
  escrevecomuns(elem, cos);
  escrevedono(elem, cos);
  for (int i = 1; i <= cos->maxscada(); ++i)
    writedevc(elem, cos->scada(i));
  for (int i = 1; i <= cos->maxcco(); ++i)
    writedevc(elem, cos->cco(i));
  writecntcanvas(elem, cos);
  writecntpict(elem, cos);
  writedata(elem, cos->data());
}

void writesubs(pugi::xml_node elem, SUBEST *subest)
{
  VERIFICA(subest);
  escrevecomuns(elem, subest);
  escrevedono(elem, subest);
  for (int i = 1; i <= subest->maxdevice(); ++i)
    writedevc(elem, subest->device(i));
  if (subest->maxrele() > 0) {
    pugi::xml_node prot = elem.append_child("PROT");
    for (int i = 1; i <= subest->maxrele(); ++i)
      writerele(prot, subest->rele(i));
  }
  if (subest->maxmedidor() > 0) {
    pugi::xml_node medc = elem.append_child("MEDC");
    for (int i = 1; i <= subest->maxmedidor(); ++i)
      writemedc(medc, subest->medidor(i));
  }
  for (int i = 1; i <= subest->maxrtu(); ++i)
    writeutrm(elem, subest->rtu(i));
  for (int i = 1; i <= subest->maxmodulo(); ++i)
    escrevemodulo(elem, subest->modulo(i));
  GRAFO *g = subest->grafo();
  if (g->maxno() > 0) {
    pugi::xml_node nos = elem.append_child("NODES");
    for (int i = 1; i <= g->maxno(); ++i) {
      NO *no = g->no(i);
      if (no->typ() != 'N' || (!no->pict() && !temdados(no->data())))
        continue;
      pugi::xml_node e = nos.append_child("NO");
      e.append_attribute("id").set_value((unsigned)no->id());
      writenopict(e, no);
      writedata(e, no->data());
    }
  }
  writecntcanvas(elem, subest);
  writecntpict(elem, subest);
  writedata(elem, subest->data());
}
