// The vector drawing of a container or of a model group (CANVAS), its layers, and the abstract view
// that shows it (DISPLAY).
//
// World coordinates are floats with y growing upwards; pixel rows grow downwards. The engine owns
// the world-to-screen mapping, the zoom and the scrolling; the drawing primitives belong to the
// window that implements DISPLAY (the one-line diagram of the GUI). Colours are small integer
// codes whose palette is the view's: 0 the default colour (or "no change" where a setter takes
// it), 100 the selection colour, 1 to 11 the voltage colours.
//
// A canvas lists its pictures in drawing order without owning them (each belongs to its device,
// node, container or block). Pictures leave through delpict, which a picture's destructor calls;
// the removal leaves a hole that later reads close, so tearing down a large drawing picture by
// picture stays linear.
#ifndef SEE_VIEW_CANVAS_H
#define SEE_VIEW_CANVAS_H

#include "utils/list.h"

#include <string>

class CANVAS;
class PICT;

// Pen, brush and font codes of the primitives.
constexpr int TRACO_CHEIO = 1, TRACO_TRACEJADO = 2, TRACO_PONTILHADO = 3;
constexpr int MODO_COPIA = 1, MODO_XOR = 2;
constexpr int PINCEL_CHEIO = 1, PINCEL_VAZIO = 2, PINCEL_HACHURA = 3;
constexpr int FONTE_ARIAL = 1, FONTE_TIMES = 2, FONTE_SMALL = 3;
constexpr int FONTE_NORMAL = 1, FONTE_NEGRITO = 2, FONTE_ITALICO = 3;
constexpr int COR_PADRAO = 0, COR_SELECAO = 100;

class DISPLAY
{
public:
  // Not entered in the canvas's view list: CANVAS::adddisplay does that.
  explicit DISPLAY(CANVAS *canvas);
  DISPLAY(const DISPLAY &) = delete;
  DISPLAY &operator=(const DISPLAY &) = delete;
  // Detaches itself from its canvas, if any.
  virtual ~DISPLAY();

  // Stores the canvas and, when there is one, shows its whole extent. A window that implements
  // the view sizes its surface (redimensiona) before calling this.
  virtual void setcanvas(CANVAS *canvas);
  virtual CANVAS *canvas() { return canvas_; }
  virtual float xmin() { return xmin_; }
  virtual float xmax() { return xmax_; }
  virtual float ymin() { return ymin_; }
  virtual float ymax() { return ymax_; }
  // 1 outside the window; the edges are inside.
  virtual int fora(float x, float y);
  // Each axis changes only when its range is increasing; every other window change comes here.
  virtual void setjanela(float x0, float x1, float y0, float y1);
  virtual void janelatotal();
  virtual void centra(float x, float y);
  virtual void rolay(float dy);
  virtual void rolax(float dx);
  // World to pixel (truncated toward zero; row 0 is the top) and back.
  virtual int ytela(double y);
  virtual int xtela(double x);
  virtual double ymundo(int lin);
  virtual double xmundo(int col);

  // ---- Primitives of the implementing window; the engine only calls them ----
  // Fills the surface; the engine passes 0, the background.
  virtual void limpa(int cor) = 0;
  // Non-zero while nothing may be drawn on the view.
  virtual int bloqueado() = 0;
  // Takes the surface's size as pixel width and height; called by the window only.
  virtual void redimensiona() = 0;
  // Presents the finished drawing.
  virtual void mostra() = 0;
  virtual void ponto(float x, float y) = 0;
  virtual void linha(float x1, float y1, float x2, float y2) = 0;
  virtual void retangulo(float x1, float y1, float x2, float y2) = 0;
  // The ellipse inscribed in the axis-parallel box between the corners.
  virtual void elipse(float x1, float y1, float x2, float y2) = 0;
  virtual void circulo(float x, float y, float r) = 0;
  // Angles in degrees, counter-clockwise.
  virtual void arco(float x, float y, float r, float a0, float a1) = 0;
  // Top-left corner of the text at the world point, in the current font.
  virtual void texto(float x, float y, const char *texto) = 0;
  virtual void vazio() = 0;
  virtual void padrao(int corcaneta, int corpincel) = 0;
  // Each argument 0 leaves its setting as it is; the engine always passes mode 1.
  virtual void caneta(int estilo, int modo, int largura, int cor) = 0;
  virtual void pincel(int estilo, int cor) = 0;
  virtual void fonte(int face, int estilo, int tamanho, int cor) = 0;
  // Set that font and measure the text in world units. The height must be positive also for an
  // empty text (the font's line height): the fitting of boxed texts relies on it.
  virtual float largtexto(const char *texto, int face, int estilo, int tamanho) = 0;
  virtual float alttexto(const char *texto, int face, int estilo, int tamanho) = 0;

  int colorigem() const { return col0_; }
  int linorigem() const { return lin0_; }
  int largpx() const { return largpx_; }
  int altpx() const { return altpx_; }

protected:
  // For redimensiona of the implementing window.
  void setpixels(int col0, int lin0, int larg, int alt)
  {
    col0_ = col0;
    lin0_ = lin0;
    largpx_ = larg;
    altpx_ = alt;
  }

private:
  int col0_ = 0, lin0_ = 0;
  int largpx_ = 0, altpx_ = 0;
  float ymin_ = 0, ymax_ = 0, xmin_ = 0, xmax_ = 0;
  CANVAS *canvas_ = nullptr;
};

class LAYER
{
public:
  LAYER(int id, const char *nome) : id_(id), nome_(nome ? nome : "") {}

  int id() const { return id_; }
  const char *name() const { return nome_.c_str(); }
  int visivel() const { return visivel_; }
  // Layer 0 stays visible.
  void setvisivel(int flag)
  {
    if (id_ != 0)
      visivel_ = flag ? 1 : 0;
  }

private:
  int id_;
  std::string nome_;
  int visivel_ = 1;
};

// Reserved layers.
constexpr int LAYER_SEM = 0, LAYER_MEDICAO = 900, LAYER_PROTECAO = 910;

class CANVAS
{
public:
  // kind "CONTAINER" adds the invisible layers of meters and relays after layer 0.
  CANVAS(void *dono, const char *tipo);
  CANVAS(const CANVAS &) = delete;
  CANVAS &operator=(const CANVAS &) = delete;
  // Takes the pictures off (they stay with their owners), deletes the map picture and the
  // layers, detaches the views (they stay with their windows).
  ~CANVAS();

  void *owner() const { return dono_; }
  const char *tipo() const { return tipo_.c_str(); }
  void *setowner(void *dono, const char *tipo);

  // What the live values of meters show: 1 present value, 2 stored measurement, 3 difference.
  int modomedidor() const { return modomedidor_; }
  void setmodomedidor(int m) { modomedidor_ = m; }

  float xmin() const { return xmin_; }
  float xmax() const { return xmax_; }
  float ymin() const { return ymin_; }
  float ymax() const { return ymax_; }
  void setlimites(float x0, float x1, float y0, float y1);

  DISPLAY *adddisplay(DISPLAY *view);
  bool deldisplay(DISPLAY *view);
  int maxdisplay() const { return views_.n; }
  DISPLAY *display(int i) const { return views_[i]; }

  PICT *addpict(PICT *p);
  bool delpict(PICT *p);
  int movepict(PICT *p, CANVAS *alvo);
  int maxpict() const;
  PICT *pict(int i) const;

  PICT *frame() const { return mapa_; }
  PICT *setframe(PICT *p);

  LAYER *addlayer(LAYER *l);
  LAYER *layer(int id) const;
  int maxlayer() const { return layers_.n; }
  LAYER *layerpos(int i) const { return layers_[i]; }

  PICT *selpict(PICT *p);
  PICT *deselpict(PICT *p);
  void limpaselecao();
  int maxsel() const { return sel_.n; }
  PICT *sel(int i) const { return sel_[i]; }

  // The first picture, in drawing order, on a visible layer that the point hits.
  PICT *buscapict(float x, float y, float tol) const;
  void desenha();

  // Called on every view before and after the pictures are drawn; null for none.
  void sethooks(void (*antes)(), void (*depois)())
  {
    antes_ = antes;
    depois_ = depois;
  }

private:
  void compacta() const;

  void *dono_;
  std::string tipo_;
  int modomedidor_ = 1;
  float xmin_ = 0, xmax_ = 2000, ymin_ = 0, ymax_ = 2000;
  List<DISPLAY *> views_;
  // Holes (null) left by delpict are closed before any read.
  mutable List<PICT *> picts_;
  mutable int buracos_ = 0;
  List<PICT *> sel_;
  PICT *mapa_ = nullptr;
  List<LAYER *> layers_;
  void (*antes_)() = nullptr;
  void (*depois_)() = nullptr;
};

// Installs the drawing model as the pictures' and canvases' maker of the containers and model
// groups. Done at start-up by this unit; callable again after a test put its own in place.
void instalavistapict();

#endif
