// A picture (PICT): the drawing of one object on a canvas, an ordered list of drawing commands
// with a position, a scale, a rotation, a colour, a layer and a selected flag; and the base of the
// drawing commands (CMMD).
//
// A free picture's commands hold world coordinates; an anchored picture's commands hold points
// relative to the anchor, turned by the picture's angle and multiplied by its scale when drawn.
// Commands file themselves in their picture when built (the constructor of every command class
// ends with PICT::addcmmd), and the picture owns them: shapes are drawn before texts, and of the
// shapes the one added last is drawn first.
#ifndef SEE_VIEW_PICT_H
#define SEE_VIEW_PICT_H

#include "utils/list.h"

#include <string>

class CANVAS;
class DISPLAY;
class CMMD;
class LINE;
class PTO;

// Positioning kinds.
constexpr int PICT_LIVRE = 1;    // commands in world coordinates
constexpr int PICT_ANCORADA = 2; // commands relative to the anchor

class PICT
{
public:
  PICT(const char *nome, int posicionamento);
  PICT(const PICT &) = delete;
  PICT &operator=(const PICT &) = delete;
  // Deletes the commands and leaves the canvas.
  virtual ~PICT();

  // The reference point: the anchor, or the centre of the box of a free picture.
  virtual float x();
  virtual float y();
  // Anchored: the anchor moves to the value (returned). Free: every point shifts by the value
  // (returns 0).
  virtual float movex(float v);
  virtual float movey(float v);
  virtual void move(float x, float y);
  virtual void desenha(DISPLAY *view, int a);
  // How many commands reach into the view's window.
  virtual int visivel(DISPLAY *view);
  virtual int toca(float x, float y, float tol);

  CANVAS *canvas() const { return canvas_; }
  void *owner() const { return dono_; }
  const char *ownerkind() const { return tipodono_.c_str(); }
  void *setowner(void *dono, const char *tipo);
  const char *name() const { return nome_.c_str(); }
  void setname(const char *nome) { nome_ = nome ? nome : ""; }
  // "USERS" for a picture of the case itself; the readers store their own source words.
  const char *libname() const { return lib_.c_str(); }
  void setlibname(const char *lib) { lib_ = lib ? lib : ""; }

  int posicionamento() const { return posic_; }
  // Changes how the commands' points are taken; the points themselves stay as stored.
  void setposicionamento(int k) { posic_ = k; }
  bool ancorada() const { return posic_ == PICT_ANCORADA; }
  float escala() const { return escala_; }
  void setescala(float e) { escala_ = e; }
  float angulo() const { return angulo_; }
  void setangulo(float a) { angulo_ = a; }
  // The picture's scale and rotation as the commands apply them: 1 and 0 unless anchored.
  float escalaefetiva() const { return ancorada() ? escala_ : 1.0f; }
  float rotacaoefetiva() const { return ancorada() ? angulo_ : 0.0f; }

  float xmin();
  float xmax();
  float ymin();
  float ymax();

  // The colour of commands without their own: run-time, fixed, then by the owner's voltage.
  int cor();
  int corfixa() const { return corfixa_; }
  void setcorfixa(int c) { corfixa_ = c; }
  int corexec() const { return corexec_; }
  // Also the override colour of every command listed now; 0 clears.
  void setcor(int c);

  int layer() const { return layer_; }
  void setlayer(int id) { layer_ = id; }
  int flags() const { return flags_; }
  bool selecionada() const { return flags_ & 1; }
  void setsel(int flag);

  CMMD *addcmmd(CMMD *c);
  void delcmmd(CMMD *c);
  int maxcmmd() const { return cmmds_.n; }
  CMMD *cmmd(int i) const { return cmmds_[i]; }
  int maxline() const { return lines_.n; }
  LINE *line(int i) const { return lines_[i]; }
  int maxpto() const { return ptos_.n; }
  PTO *pto(int i) const { return ptos_[i]; }

private:
  friend class CANVAS;
  CANVAS *canvas_ = nullptr;
  int poscanvas_ = 0; // position in the canvas's list while it lies on one
  void *dono_ = nullptr;
  std::string tipodono_ = "NULL";
  std::string nome_;
  std::string lib_ = "USERS";
  float ax_ = 0, ay_ = 0;
  int posic_;
  float escala_ = 1.0f;
  float angulo_ = 0.0f;
  int corfixa_ = 0;
  int corexec_ = 0;
  int layer_ = 0;
  int flags_ = 0;
  List<CMMD *> cmmds_;
  List<LINE *> lines_;
  List<PTO *> ptos_;
};

// Colour code of a nominal voltage in kV (0 where no voltage colour applies).
int corpelatensao(double kv);

class CMMD
{
public:
  // Pen and brush settings, read and written by the symbol readers and the editor.
  int estilo = 0;       // pen style (TRACO_*)
  int espessura = 0;    // pen width in pixels; the font size in points for texts
  int cor = 0;          // pen colour
  int corforcada = 0;   // override colour written by PICT::setcor
  int estilopincel = 0; // brush style (PINCEL_*)
  int corpreench = 0;   // brush colour

  CMMD(const CMMD &) = delete;
  CMMD &operator=(const CMMD &) = delete;
  virtual ~CMMD();

  // Storage of point i (1-based), for reading and writing.
  virtual float &x(int i) { return xs_[i - 1]; }
  virtual float &y(int i) { return ys_[i - 1]; }
  virtual int maxpto() { return (int)npts_; }
  // Drawing coordinates of point i.
  virtual float xabs(int i);
  virtual float yabs(int i);
  // Bounding box in drawing coordinates.
  virtual float xmin() = 0;
  virtual float xmax() = 0;
  virtual float ymin() = 0;
  virtual float ymax() = 0;
  virtual void setcaneta(DISPLAY *view);
  // With a = 1 the command sets its own pen, brush and font first.
  virtual void desenha(DISPLAY *view, int a) = 0;
  // 1 when the box overlaps the view's window, edges included.
  virtual int visivel(DISPLAY *view);
  virtual int pequeno(DISPLAY *view);
  virtual int toca(float x, float y, float tol) = 0;

  PICT *picture() const { return pict_; }
  const char *name() const { return nome_.c_str(); }
  void setname(const char *nome) { nome_ = nome ? nome : ""; }
  const char *tipo() const { return tipo_.c_str(); }

  // A relative point turned by the picture's angle.
  float rotx(float x, float y);
  float roty(float x, float y);
  // Selection colour, override, own colour, then the picture's.
  int corcaneta();
  int corpincel();

protected:
  CMMD(PICT *p, const char *nome, unsigned npts);
  void settipo(const char *t) { tipo_ = t; }
  // Shared drawing gate: a canvas, visible, not too small.
  bool desenhavel(DISPLAY *view);

  PICT *pict_;

private:
  std::string nome_;
  float *xs_ = nullptr;
  float *ys_ = nullptr;
  unsigned npts_;
  std::string tipo_ = "NO CMMD";
};

#endif
