// Drawing elements of the case file and the graphic-symbol library.
//
// A picture element either carries its commands ("USERS") or names a library symbol ("LIBRY") and
// stores only where the symbol is placed. Symbols are found by a linear scan of the library root's
// children, first matching id that yields a picture.
//
// Command order: a picture files its text commands in the order they arrive and puts every other
// command in front of the earlier ones (see/view/pict.h). The writer therefore puts the shapes
// down from the last listed to the first, then the texts in list order, so that reading the
// element back rebuilds the same list: a picture keeps its drawing order through any number of
// saves.
#include "io/ioxml/iograph.h"
#include "io/ioxml/carregaxml.h"
#include "io/ioxml/emleitura.h"
#include "io/ioxml/guardada.h"

#include "see/nvdevc.h"
#include "see/nvgrafo.h"
#include "see/nvsee.h"
#include "see/view/canvas.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"
#include "utils/global.h"
#include "utils/numeric/texto.h"
#include "utils/verifica.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Atomic, so it can be read from other threads while a library is opened or closed. It is true
// only after a document of version 1 has been installed.
std::atomic<bool> aberta{false};

// The document is replaced whole by openlibgraphs and closelibgraphs and never edited here; a
// reader keeps the tree it took through its shared pointer.
ARVOREGUARDADA lib;

bool igual(const char *a, const char *b) { return std::strcmp(a, b) == 0; }

// ---- Attributes ---------------------------------------------------------------------------------

// "" when absent.
const char *texto(pugi::xml_node e, const char *nome) { return e.attribute(nome).value(); }

float realf(pugi::xml_node e, const char *nome) { return (float)lereal(texto(e, nome)); }
double real(pugi::xml_node e, const char *nome) { return lereal(texto(e, nome)); }

int inteiro(pugi::xml_node e, const char *nome)
{
  // Values outside int are clamped, so 3000000000 gives 2147483647.
  long long v = lenumero(texto(e, nome));
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// As an unsigned reader takes it: a negative text wraps round.
unsigned natural(pugi::xml_node e, const char *nome) { return (unsigned)lenumero(texto(e, nome)); }

void escreve(pugi::xml_node e, const char *nome, const char *v) { e.append_attribute(nome).set_value(v); }
void escreve(pugi::xml_node e, const char *nome, int v) { e.append_attribute(nome).set_value(v); }
void escreve(pugi::xml_node e, const char *nome, unsigned v) { e.append_attribute(nome).set_value(v); }

// Single precision, as many digits as bring the same float back.
void escreve(pugi::xml_node e, const char *nome, float v)
{
  char b[32];
  std::snprintf(b, sizeof b, "%.*g", 9, (double)v);
  escreve(e, nome, b);
}

void escreve(pugi::xml_node e, const char *nome, double v)
{
  char b[40];
  // 17 significant digits bring the same double back.
  std::snprintf(b, sizeof b, "%.*g", 17, v);
  escreve(e, nome, b);
}

// ---- Value tables -------------------------------------------------------------------------------

template <size_t N> int codigo(const char *const (&tab)[N], const char *txt)
{
  // The search starts at 1 because 0 is DEFAULT: that word, an unknown word and a null all give 0.
  if (txt)
    for (size_t i = 1; i < N; ++i)
      if (igual(tab[i], txt))
        return (int)i;
  return 0;
}

template <size_t N> const char *textode(const char *const (&tab)[N], int cod)
{
  return cod >= 0 && (size_t)cod < N ? tab[cod] : "DEFAULT";
}

// An entry's index is the code kept in memory, so "DASH" in LINHAS is 2; reordering a table would
// change what the stored codes mean. Index 0 must stay DEFAULT, on which codigo and textode rely.
const char *const COORDS[] = {"DEFAULT", "ABSOLUTAS", "RELATIVAS"};
const char *const LINHAS[] = {"DEFAULT", "SOLID", "DASH", "DOT"};
const char *const FUNDOS[] = {"DEFAULT", "SOLID", "CLEAR"};
const char *const FONTES[] = {"DEFAULT", "ARIAL", "TIMES", "SMALL"};
const char *const ESTILOS[] = {"DEFAULT", "NORMAL", "BOLD", "ITALIC"};

// ---- Reading ------------------------------------------------------------------------------------

void avisa(const std::string &msg)
{
  if (notificamsg)
    notificamsg(0, "PICT", nullptr, msg.c_str());
}

// Pictures nest through selector options and library references; a file nested deeper than any
// drawing needs would otherwise exhaust the stack.
constexpr int MAXANINHADO = 64;
thread_local int aninhado = 0;

// Counts one level for as long as it lives, so each return from lepict takes the level back. A
// copy would subtract a level it never added.
class Nivel
{
public:
  Nivel() { ++aninhado; }
  ~Nivel() { --aninhado; }
  Nivel(const Nivel &) = delete;
  Nivel &operator=(const Nivel &) = delete;
};

std::unique_ptr<PICT> lepict(pugi::xml_node elem);

// The first library symbol of that id that yields a picture.
std::unique_ptr<PICT> simbolo(const char *id)
{
  // The shared pointer keeps this tree alive for the whole scan, even if the library is replaced
  // meanwhile. This local lib hides the one above.
  const std::shared_ptr<const pugi::xml_document> lib = libgraphs();
  for (pugi::xml_node s : lib->document_element().children()) {
    if (s.type() != pugi::node_element || !igual(texto(s, "id"), id))
      continue;
    // A symbol already being read further up the chain is passed over, which ends a cycle; the
    // scan goes on, as a later symbol may carry the same id.
    if (lendo(s)) {
      avisa(std::string("Simbolo grafico \"") + id + "\" : referencia circular na biblioteca");
      continue;
    }
    // Has to exist before lepict runs, so that a reference back to s from inside the symbol is
    // caught by the test above.
    Leitura l(s);
    if (std::unique_ptr<PICT> p = lepict(s))
      return p;
  }
  return nullptr;
}

// Where an element puts its picture.
struct Colocacao {
  float x, y, escala, angulo;
  int layer, cor, coords;
};

// Moves the picture first, while posicionamento still gives the mode it came with; coords, which
// may change that mode, is applied last. move takes a displacement: a free symbol centred on (10,
// 5) with position (30, 5) moves by (20, 0). A scale of zero or less and a coords of 0 leave the
// picture's own setting.
void coloca(PICT *p, const Colocacao &c, bool simbolo)
{
  if (simbolo && p->posicionamento() == PICT_LIVRE)
    // A free symbol is written with the middle of its extent as its position: it goes back
    // there, wherever the library drew it.
    p->move(c.x - p->x(), c.y - p->y());
  else
    p->move(c.x, c.y);
  if (c.escala > 0)
    p->setescala(c.escala);
  p->setangulo(c.angulo);
  p->setlayer(c.layer);
  p->setcorfixa(c.cor);
  if (c.coords)
    p->setposicionamento(c.coords);
}

void caneta(pugi::xml_node e, CMMD *k)
{
  k->cor = inteiro(e, "color");
  k->estilo = codlinha(texto(e, "line"));
  k->espessura = inteiro(e, "size");
}

void pincel(pugi::xml_node e, CMMD *k)
{
  k->estilopincel = codfundo(texto(e, "fill"));
  k->corpreench = inteiro(e, "grnd");
}

void ponto(pugi::xml_node e, CMMD *k, int i, const char *nx, const char *ny)
{
  k->x(i) = realf(e, nx);
  k->y(i) = realf(e, ny);
}

// Fills what TEXT, NAME and DISP have in common. visbl changes on "S" or "N"; other text leaves
// the value set at construction.
void letexto(pugi::xml_node e, TXT *k)
{
  ponto(e, k, 1, "x", "y");
  k->caixax = realf(e, "xmax");
  k->caixay = realf(e, "ymax");
  k->cor = inteiro(e, "color");
  k->face = codfonte(texto(e, "font"));
  k->espessura = inteiro(e, "size");
  k->estilofonte = codestilo(texto(e, "style"));
  const char *v = texto(e, "visbl");
  if (igual(v, "S"))
    k->visbl = 1;
  else if (igual(v, "N"))
    k->visbl = 0;
}

// Passes over comments and text. With no element it returns a null node, for which lepict returns
// null.
pugi::xml_node primeirofilho(pugi::xml_node e)
{
  for (pugi::xml_node c : e.children())
    if (c.type() == pugi::node_element)
      return c;
  return pugi::xml_node();
}

// Creates one command inside p from its element. The tags differ from the types the writer tests:
// RECT, ELIP and CIRC stand for RECTANG, ELLIPSE and CIRCLE. An unknown tag adds nothing.
void lecomando(pugi::xml_node c, PICT *p)
{
  const char *nome = texto(c, "id");
  const char *tag = c.name();
  if (igual(tag, "PTO")) {
    PTO *k = new PTO(p, nome);
    ponto(c, k, 1, "x", "y");
    k->cor = inteiro(c, "color");
  } else if (igual(tag, "LINE")) {
    LINE *k = new LINE(p, nome);
    ponto(c, k, 1, "x1", "y1");
    ponto(c, k, 2, "x2", "y2");
    caneta(c, k);
  } else if (igual(tag, "POLY")) {
    POLY *k = new POLY(p, nome);
    caneta(c, k);
    for (pugi::xml_node v : c.children())
      if (v.type() == pugi::node_element)
        k->addvertice(realf(v, "x"), realf(v, "y"));
  } else if (igual(tag, "RECT") || igual(tag, "ELIP")) {
    // ELLIPSE converts to RECTANG, so one set of calls fills both; CIRCLE and ARC below share
    // theirs the same way.
    RECTANG *k = igual(tag, "RECT") ? new RECTANG(p, nome) : new ELLIPSE(p, nome);
    ponto(c, k, 1, "x1", "y1");
    ponto(c, k, 2, "x2", "y2");
    caneta(c, k);
    pincel(c, k);
  } else if (igual(tag, "CIRC") || igual(tag, "ARC")) {
    CIRCLE *k;
    if (igual(tag, "ARC")) {
      ARC *a = new ARC(p, nome);
      a->ini = realf(c, "angl_i");
      a->fim = realf(c, "angl_f");
      k = a;
    } else {
      k = new CIRCLE(p, nome);
    }
    ponto(c, k, 1, "x", "y");
    k->raio = realf(c, "radius");
    caneta(c, k);
    pincel(c, k);
  } else if (igual(tag, "TEXT")) {
    TXT *k = new TXT(p, nome);
    letexto(c, k);
    std::string t = c.text().get();
    k->settexto(strtrim(t).c_str());
  } else if (igual(tag, "NAME")) {
    letexto(c, new NAME(p, nome));
  } else if (igual(tag, "DISP")) {
    DISP *k = new DISP(p, nome);
    letexto(c, k);
    k->setdig(natural(c, "dig"));
    k->setdec(natural(c, "dec"));
    k->setgrandeza(c.text().get());
  } else if (igual(tag, "SLCT")) {
    SLCT *k = new SLCT(p, nome);
    for (pugi::xml_node s : c.children()) {
      if (s.type() != pugi::node_element)
        continue;
      double vmin = real(s, "vmin"), vmax = real(s, "vmax");
      // An option whose picture cannot be read is dropped with its range. addsinal gets the bare
      // pointer, so nothing here frees the picture afterwards.
      if (std::unique_ptr<PICT> alt = lepict(primeirofilho(s)))
        k->addsinal(vmin, vmax, alt.release());
    }
    k->setstt(texto(c, "stt"));
  }
}

// Builds a picture from an element, or returns null for a missing element, too deep a nesting, a
// source other than LIBRY or USERS, or a symbol that is not found. It calls itself through the
// commands of a selector and through library symbols, so the depth test guards every path.
std::unique_ptr<PICT> lepict(pugi::xml_node elem)
{
  if (!elem)
    return nullptr;
  Nivel nivel;
  const char *id = texto(elem, "id");
  // nivel already counts this call, so 64 levels pass and the 65th is refused. A library reference
  // takes two levels: the element itself and the symbol read by simbolo.
  if (aninhado > MAXANINHADO) {
    avisa(std::string("Desenho \"") + id + "\" : aninhamento excessivo, ignorado");
    return nullptr;
  }
  const char *fonte = texto(elem, "source");
  Colocacao c{realf(elem, "x"),        realf(elem, "y"),        realf(elem, "scale"),
              realf(elem, "angle"),    inteiro(elem, "layer"),  inteiro(elem, "color"),
              codcoords(texto(elem, "coords"))};
  if (igual(fonte, "LIBRY")) {
    std::unique_ptr<PICT> p = simbolo(id);
    if (p) {
      p->setlibname("LIBRY");
      coloca(p.get(), c, true);
    }
    return p;
  }
  if (!igual(fonte, "USERS"))
    return nullptr;
  auto p = std::make_unique<PICT>(id, PICT_ANCORADA);
  p->setlibname("USERS");
  coloca(p.get(), c, false);
  for (pugi::xml_node k : elem.children())
    if (k.type() == pugi::node_element)
      lecomando(k, p.get());
  p->setlibname("USERS");
  return p;
}

// ---- Writing ------------------------------------------------------------------------------------

bool ehtexto(CMMD *k)
{
  // These three are left for writepict's second pass. SLCT is not one of them, even when its
  // options contain texts.
  const char *t = k->tipo();
  return igual(t, "TEXT") || igual(t, "NAME") || igual(t, "DISP");
}

void escrevecaneta(pugi::xml_node e, CMMD *k)
{
  escreve(e, "color", k->cor);
  escreve(e, "line", txtlinha(k->estilo));
  escreve(e, "size", k->espessura);
}

void escrevepincel(pugi::xml_node e, CMMD *k)
{
  escreve(e, "fill", txtfundo(k->estilopincel));
  escreve(e, "grnd", k->corpreench);
}

void escrevedois(pugi::xml_node e, CMMD *k)
{
  escreve(e, "x1", k->x(1));
  escreve(e, "y1", k->y(1));
  escreve(e, "x2", k->x(2));
  escreve(e, "y2", k->y(2));
}

// The branches and the casts rest on the text of tipo(), so that text must match the command's
// real class. Attributes and tags mirror lecomando; a change to one needs the same change in the
// other.
void escrevecomando(pugi::xml_node elem, CMMD *k)
{
  const char *t = k->tipo();
  if (igual(t, "PTO")) {
    pugi::xml_node e = elem.append_child("PTO");
    escreve(e, "id", k->name());
    escreve(e, "x", k->x(1));
    escreve(e, "y", k->y(1));
    escreve(e, "color", k->cor);
  } else if (igual(t, "LINE")) {
    pugi::xml_node e = elem.append_child("LINE");
    escreve(e, "id", k->name());
    escrevedois(e, k);
    escrevecaneta(e, k);
  } else if (igual(t, "POLY")) {
    pugi::xml_node e = elem.append_child("POLY");
    escreve(e, "id", k->name());
    escrevecaneta(e, k);
    for (int i = 1, n = k->maxpto(); i <= n; ++i) {
      pugi::xml_node v = e.append_child("PTO");
      escreve(v, "x", k->x(i));
      escreve(v, "y", k->y(i));
    }
  } else if (igual(t, "RECTANG") || igual(t, "ELLIPSE")) {
    pugi::xml_node e = elem.append_child(igual(t, "RECTANG") ? "RECT" : "ELIP");
    escreve(e, "id", k->name());
    escrevedois(e, k);
    escrevecaneta(e, k);
    escrevepincel(e, k);
  } else if (igual(t, "CIRCLE") || igual(t, "ARC")) {
    CIRCLE *c = static_cast<CIRCLE *>(k);
    pugi::xml_node e = elem.append_child(igual(t, "CIRCLE") ? "CIRC" : "ARC");
    escreve(e, "id", k->name());
    escreve(e, "x", k->x(1));
    escreve(e, "y", k->y(1));
    escreve(e, "radius", c->raio);
    if (igual(t, "ARC")) {
      escreve(e, "angl_i", static_cast<ARC *>(k)->ini);
      escreve(e, "angl_f", static_cast<ARC *>(k)->fim);
    }
    escrevecaneta(e, k);
    escrevepincel(e, k);
  } else if (igual(t, "TEXT") || igual(t, "NAME") || igual(t, "DISP")) {
    TXT *x = static_cast<TXT *>(k);
    pugi::xml_node e = elem.append_child(t);
    escreve(e, "id", k->name());
    escreve(e, "x", k->x(1));
    escreve(e, "y", k->y(1));
    escreve(e, "xmax", x->caixax);
    escreve(e, "ymax", x->caixay);
    escreve(e, "color", k->cor);
    escreve(e, "font", txtfonte(x->face));
    escreve(e, "size", k->espessura);
    escreve(e, "style", txtestilo(x->estilofonte));
    escreve(e, "visbl", x->visbl == 1 ? "S" : "N");
    const char *conteudo = nullptr;
    if (igual(t, "DISP")) {
      DISP *d = static_cast<DISP *>(k);
      escreve(e, "dig", d->dig());
      escreve(e, "dec", d->dec());
      conteudo = d->grandeza();
    } else if (igual(t, "TEXT")) {
      conteudo = x->texto();
    }
    // A NAME has no content of its own, and an empty text adds no text node.
    if (conteudo && *conteudo)
      e.append_child(pugi::node_pcdata).set_value(conteudo);
  } else if (igual(t, "SLCT")) {
    SLCT *s = static_cast<SLCT *>(k);
    pugi::xml_node e = elem.append_child("SLCT");
    escreve(e, "id", k->name());
    escreve(e, "stt", s->stt());
    for (int i = 1; i <= s->maxsinal(); ++i) {
      pugi::xml_node g = e.append_child("SGNL");
      escreve(g, "vmin", s->sinal(i)->vmin);
      escreve(g, "vmax", s->sinal(i)->vmax);
      // The option is a full picture element, so it may nest further selectors. The reader takes
      // the first child element of SGNL, whatever its name.
      writepict(g.append_child("PICT"), s->alternativa(i));
    }
  }
}

// The built-in layers. writecanvas skips them because readcanvas could not add them again:
// addlayer refuses them.
bool layerfixa(int id) { return id == LAYER_SEM || id == LAYER_MEDICAO || id == LAYER_PROTECAO; }

} // namespace

// ---- Tables ---------------------------------------------------------------------------------------

int codcoords(const char *txt) { return codigo(COORDS, txt); }
const char *txtcoords(int cod) { return textode(COORDS, cod); }
int codlinha(const char *txt) { return codigo(LINHAS, txt); }
const char *txtlinha(int cod) { return textode(LINHAS, cod); }
int codfundo(const char *txt) { return codigo(FUNDOS, txt); }
const char *txtfundo(int cod) { return textode(FUNDOS, cod); }
int codfonte(const char *txt) { return codigo(FONTES, txt); }
const char *txtfonte(int cod) { return textode(FONTES, cod); }
int codestilo(const char *txt) { return codigo(ESTILOS, txt); }
const char *txtestilo(int cod) { return textode(ESTILOS, cod); }

// ---- Library --------------------------------------------------------------------------------------

int openlibgraphs(const char *path)
{
  if (!path)
    return -9;
  aberta = false;
  auto d = std::make_shared<pugi::xml_document>();
  const int cod = carregaxml(*d, path);
  // Worked out before std::move, after which d is empty.
  const bool v1 = cod == 0 && lenumero(texto(d->document_element(), "version")) == 1;
  // Installed whatever the result: after a failed load the former library is gone too, and with
  // another version the symbols can be used though libgraphsaberta gives false. Only a null path
  // leaves the library as it was.
  lib.instala(std::move(d));
  aberta = v1;
  return cod != 0 ? cod : v1 ? 0 : -4;
}

void closelibgraphs()
{
  aberta = false;
  // An empty document instead of a null pointer, because simbolo follows the pointer without a
  // test.
  lib.instala(std::make_shared<pugi::xml_document>());
}

std::shared_ptr<const pugi::xml_document> libgraphs() { return lib.arvore(); }

void guardalibgraphs() { lib.guarda(); }

bool libgraphsaberta() { return aberta; }

// The caller receives the picture as a bare pointer, placed as the library has it, or null for a
// null id or a symbol not found.
PICT *newpict(const char *id)
{
  if (!id)
    return nullptr;
  std::unique_ptr<PICT> p = simbolo(id);
  if (p)
    p->setlibname("LIBRY");
  return p.release();
}

// ---- Pictures and canvases --------------------------------------------------------------------

bool readpict(pugi::xml_node elem, PICT **pict)
{
  // *pict is overwritten in every case, with null when the picture cannot be read; what it pointed
  // to before is not freed.
  VERIFICA(pict);
  *pict = lepict(elem).release();
  return *pict != nullptr;
}

int writepict(pugi::xml_node elem, PICT *pict)
{
  VERIFICA(pict);
  escreve(elem, "id", pict->name());
  escreve(elem, "source", pict->libname());
  escreve(elem, "x", pict->x());
  escreve(elem, "y", pict->y());
  escreve(elem, "scale", pict->escalaefetiva());
  escreve(elem, "angle", pict->rotacaoefetiva());
  escreve(elem, "layer", pict->layer());
  escreve(elem, "color", pict->corfixa());
  escreve(elem, "coords", txtcoords(pict->posicionamento()));
  // A library symbol ends here with its placement; only a USERS picture carries its commands.
  if (!igual(pict->libname(), "USERS"))
    return 1;
  pict->setsel(0);
  int n = pict->maxcmmd();
  // With shapes S1, S2 and texts T1, T2 the file holds S2, S1, T1, T2. On reading, S1 goes in
  // front of S2 and the texts follow in order, which gives the list back.
  for (int i = n; i >= 1; --i)
    if (!ehtexto(pict->cmmd(i)))
      escrevecomando(elem, pict->cmmd(i));
  for (int i = 1; i <= n; ++i)
    if (ehtexto(pict->cmmd(i)))
      escrevecomando(elem, pict->cmmd(i));
  return 1;
}

bool readcanvas(pugi::xml_node elem, CANVAS *cnv)
{
  VERIFICA(cnv);
  cnv->setlimites(realf(elem, "xmin"), realf(elem, "xmax"), realf(elem, "ymin"), realf(elem, "ymax"));
  // Without a MAP the canvas keeps its frame; a MAP that cannot be read sets a null one.
  if (pugi::xml_node mapa = elem.child("MAP"))
    cnv->setframe(lepict(mapa).release());
  if (pugi::xml_node layers = elem.child("LAYERS"))
    for (pugi::xml_node e : layers.children()) {
      if (e.type() != pugi::node_element)
        continue;
      // The id is written as unsigned and taken back the same way: -1 is stored as 4294967295 and
      // returns as -1.
      auto l = std::make_unique<LAYER>((int)natural(e, "id"), texto(e, "dscr"));
      l->setvisivel(igual(texto(e, "visibl"), "ON") ? 1 : 0);
      // The built-in layers are refused and stay as they are.
      if (cnv->addlayer(l.get()))
        l.release();
    }
  return true;
}

bool writecanvas(pugi::xml_node elem, CANVAS *cnv)
{
  VERIFICA(cnv);
  escreve(elem, "xmin", cnv->xmin());
  escreve(elem, "ymin", cnv->ymin());
  escreve(elem, "xmax", cnv->xmax());
  escreve(elem, "ymax", cnv->ymax());
  if (PICT *mapa = cnv->frame())
    writepict(elem.append_child("MAP"), mapa);
  // Any layer of the user's is written, also on a canvas without the layers of meters and relays.
  pugi::xml_node layers;
  for (int i = 1; i <= cnv->maxlayer(); ++i) {
    LAYER *l = cnv->layerpos(i);
    if (layerfixa(l->id()))
      continue;
    // Made at the first layer to be written, so a canvas with just built-in layers gets no empty
    // LAYERS element.
    if (!layers)
      layers = elem.append_child("LAYERS");
    pugi::xml_node e = layers.append_child("LAYER");
    escreve(e, "id", (unsigned)l->id());
    escreve(e, "dscr", l->name());
    escreve(e, "visibl", l->visivel() ? "ON" : "OFF");
  }
  return true;
}

// ---- Owners -------------------------------------------------------------------------------------

void readcntcanvas(pugi::xml_node elem, CONTAINER *cnt)
{
  VERIFICA(cnt);
  if (pugi::xml_node c = elem.child("CANVAS"))
    if (CANVAS *cnv = cnt->canvas())
      readcanvas(c, cnv);
}

// Without a PICT element the owner keeps its picture; a PICT that cannot be read sets a null one.
// readdevcpict and readnopict follow the same rule.
void readcntpict(pugi::xml_node elem, CONTAINER *cnt)
{
  VERIFICA(cnt);
  if (pugi::xml_node c = elem.child("PICT"))
    cnt->setpict(lepict(c).release());
}

void readdevcpict(pugi::xml_node elem, DEVICE *dev)
{
  VERIFICA(dev);
  if (pugi::xml_node c = elem.child("PICT"))
    dev->setpict(lepict(c).release());
}

void readnopict(pugi::xml_node elem, NO *no)
{
  VERIFICA(no);
  if (pugi::xml_node c = elem.child("PICT"))
    no->setpict(lepict(c).release());
}

// Without a canvas no element is written, so a later read leaves the owner's own in place; the
// three writers below treat pictures alike.
void writecntcanvas(pugi::xml_node elem, CONTAINER *cnt)
{
  VERIFICA(cnt);
  if (CANVAS *cnv = cnt->canvas())
    writecanvas(elem.append_child("CANVAS"), cnv);
}

void writecntpict(pugi::xml_node elem, CONTAINER *cnt)
{
  VERIFICA(cnt);
  if (PICT *p = cnt->pict())
    writepict(elem.append_child("PICT"), p);
}

void writedevcpict(pugi::xml_node elem, DEVICE *dev)
{
  VERIFICA(dev);
  if (PICT *p = dev->pict())
    writepict(elem.append_child("PICT"), p);
}

void writenopict(pugi::xml_node elem, NO *no)
{
  VERIFICA(no);
  if (PICT *p = no->pict())
    writepict(elem.append_child("PICT"), p);
}
