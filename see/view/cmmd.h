// The drawing commands of a picture: the shapes (PTO, LINE, RECTANG, POLY, ELLIPSE, CIRCLE, ARC),
// the texts (TXT, and NAME that shows its owner's name), and the two commands that show the live
// state of the network: DISP, a text with a present value, and SLCT, which draws the alternative
// picture whose value range holds a present value.
//
// Every constructor takes (picture, name) and files the command in the picture as its last step;
// the picture owns it. "Point k" below is the drawing point (xabs (k), yabs (k)).
#ifndef SEE_VIEW_CMMD_H
#define SEE_VIEW_CMMD_H

#include "see/view/canvas.h"
#include "see/view/pict.h"

#include <string>

// A connection point of a symbol.
class PTO : public CMMD
{
public:
  PTO(PICT *p, const char *nome);
  float xmin() override { return xabs(1); }
  float xmax() override { return xabs(1); }
  float ymin() override { return yabs(1); }
  float ymax() override { return yabs(1); }
  void desenha(DISPLAY *view, int a) override;
  int toca(float x, float y, float tol) override;
};

// Lines skip the visibility and size tests: a line on a canvas is always drawn.
class LINE : public CMMD
{
public:
  LINE(PICT *p, const char *nome);
  float xmin() override;
  float xmax() override;
  float ymin() override;
  float ymax() override;
  void desenha(DISPLAY *view, int a) override;
  int visivel(DISPLAY *view) override { return view ? 1 : 0; }
  int pequeno(DISPLAY *view) override { return view ? 0 : 1; }
  // The band of half-width tol about the line, cut by the disc of radius half length + tol
  // about the midpoint.
  int toca(float x, float y, float tol) override;

protected:
  LINE(PICT *p, const char *nome, const char *tipo);
};

// Axis-parallel between its two corners, also in a turned picture (only the corners turn).
class RECTANG : public CMMD
{
public:
  RECTANG(PICT *p, const char *nome);
  float xmin() override;
  float xmax() override;
  float ymin() override;
  float ymax() override;
  void desenha(DISPLAY *view, int a) override;
  int toca(float x, float y, float tol) override;

protected:
  RECTANG(PICT *p, const char *nome, const char *tipo);
};

// Closed outline, never filled; the vertices live in its own lists.
class POLY : public CMMD
{
public:
  POLY(PICT *p, const char *nome);
  float &x(int i) override { return xs_[i]; }
  float &y(int i) override { return ys_[i]; }
  int maxpto() override { return xs_.n; }
  void addvertice(float x, float y)
  {
    xs_.add(x);
    ys_.add(y);
  }
  // The box ignores the picture's rotation.
  float xmin() override;
  float xmax() override;
  float ymin() override;
  float ymax() override;
  void desenha(DISPLAY *view, int a) override;
  // Winding count by quadrants: left and bottom edges inside, right and top edges outside.
  int toca(float x, float y, float tol) override;

private:
  // Vertex i where it is drawn; false for a picture without position.
  bool vertice(int i, float &x, float &y);
  List<float> xs_, ys_;
};

// Inscribed in the axis-parallel box between its two corners.
class ELLIPSE : public RECTANG
{
public:
  ELLIPSE(PICT *p, const char *nome);
  void desenha(DISPLAY *view, int a) override;
  int toca(float x, float y, float tol) override;
};

class CIRCLE : public CMMD
{
public:
  float raio = 0; // before scaling

  CIRCLE(PICT *p, const char *nome);
  float xmin() override;
  float xmax() override;
  float ymin() override;
  float ymax() override;
  void desenha(DISPLAY *view, int a) override;
  // The whole disc.
  int toca(float x, float y, float tol) override;

protected:
  CIRCLE(PICT *p, const char *nome, const char *tipo);
};

// Box and hit test are the full circle's.
class ARC : public CIRCLE
{
public:
  float ini = 0;   // start angle, degrees
  float fim = 360; // end angle, degrees

  ARC(PICT *p, const char *nome);
  void desenha(DISPLAY *view, int a) override;
};

// A line of text centred on its point. With a box, the font size is fitted to it on every
// drawing, so labels follow the zoom. The font size is the pen width (espessura).
class TXT : public CMMD
{
public:
  int face = FONTE_TIMES;
  int estilofonte = FONTE_NORMAL;
  float caixax = 0, caixay = 0; // box in world units before scaling; 0 = no box on that axis
  int visbl = 1;                // 1 shown and hit-testable; anything else hides

  TXT(PICT *p, const char *nome);
  const char *texto() const { return texto_.c_str(); }
  // As given; NAME trims.
  virtual void settexto(const char *t) { texto_ = t ? t : ""; }
  // Measures the text at a size (0: the font size) and sets that font on the view; 0 without a
  // view or a canvas. Kept as the measured width and height.
  float largura(int tam, DISPLAY *view);
  float altura(int tam, DISPLAY *view);
  float largmedida() const { return largmed_; }
  float altmedida() const { return altmed_; }
  // The size of the last fitting.
  int tamanho() const { return tamanho_; }

  void setcaneta(DISPLAY *view) override;
  float xmin() override;
  float xmax() override;
  float ymin() override;
  float ymax() override;
  // A boxed text a few pixels tall is drawn as the outline of its box; a smaller one not at all.
  int pequeno(DISPLAY *view) override;
  void desenha(DISPLAY *view, int a) override;
  int toca(float x, float y, float tol) override;

protected:
  TXT(PICT *p, const char *nome, const char *tipo);
  void desenhatexto(DISPLAY *view, int a);
  float caixaW();
  float caixaH();

private:
  std::string texto_ = " ";
  float largmed_ = 0, altmed_ = 0;
  int tamanho_;
};

// The owner's name, refreshed before every drawing: a device's name (a busbar section's
// description when it has one), a container's description or name, a node's number, a block's
// name.
class NAME : public TXT
{
public:
  NAME(PICT *p, const char *nome);
  // Trims blanks and control characters at both ends.
  void settexto(const char *t) override;
  void desenha(DISPLAY *view, int a) override;

protected:
  NAME(PICT *p, const char *nome, const char *tipo);
};

// A present value of the picture's owner, as a number or as "ON"/"OFF".
class DISP : public NAME
{
public:
  DISP(PICT *p, const char *nome);
  const char *grandeza() const { return grandeza_.c_str(); }
  void setgrandeza(const char *t);
  unsigned dig() const { return dig_; }
  unsigned dec() const { return dec_; }
  // Field width below 45; decimals below the field width. Other values are ignored.
  void setdig(unsigned n);
  void setdec(unsigned n);
  int unid() const { return unid_; }
  double valor();
  // The text the next drawing shows.
  std::string formata();
  void desenha(DISPLAY *view, int a) override;

private:
  std::string grandeza_;
  unsigned dig_ = 8;
  unsigned dec_ = 2;
  int unid_ = 1000; // per unit; 2000 would be engineering units
};

// One condition of a selector: vmin <= v < vmax.
struct fxSLCT {
  double vmin;
  double vmax;
};

// Draws, in its place, every alternative picture whose condition holds for the present value.
class SLCT : public CMMD
{
public:
  SLCT(PICT *p, const char *nome);
  ~SLCT() override;
  const char *stt() const { return stt_.c_str(); }
  void setstt(const char *t);
  // The selector owns the picture from then on and aligns it with its own picture.
  void addsinal(double vmin, double vmax, PICT *alt);
  int maxsinal() const { return sinais_.n; }
  fxSLCT *sinal(int i) const { return sinais_[i]; }
  PICT *alternativa(int i) const { return alts_[i]; }
  // The alternative drawn last; null before any.
  PICT *atual() const { return atual_; }
  double valor();

  float xmin() override;
  float xmax() override;
  float ymin() override;
  float ymax() override;
  void desenha(DISPLAY *view, int a) override;
  int toca(float x, float y, float tol) override;

private:
  void alinha(PICT *alt);

  std::string stt_;
  List<fxSLCT *> sinais_;
  List<PICT *> alts_;
  PICT *atual_ = nullptr;
};

#endif
