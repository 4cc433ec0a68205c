// A view that records every primitive the engine calls, as text, and measures texts with a simple
// rule in pixels: width = characters x size x largchar, height = size x altchar (positive also for
// an empty text, as every view must); the measures are returned in world units of the window.
#ifndef TESTS_SEE_VIEW_VISTA_H
#define TESTS_SEE_VIEW_VISTA_H

#include "see/view/canvas.h"
#include "see/view/cmmd.h"
#include "see/view/pict.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

struct Vista : DISPLAY {
  std::vector<std::string> log;
  int trava = 0;
  int larg, alt;
  double largchar = 1.0, altchar = 2.0;

  // Sized before attaching, as the window does.
  Vista(int larg = 1000, int alt = 1000) : DISPLAY(nullptr), larg(larg), alt(alt) { redimensiona(); }

  static std::string num(double v)
  {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  void grava(const char *op, std::initializer_list<double> vs, const char *txt = nullptr)
  {
    std::string s = op;
    for (double v : vs)
      s += " " + num(v);
    if (txt)
      s += std::string(" '") + txt + "'";
    log.push_back(s);
  }
  // Only the calls whose name is one of the given words.
  std::vector<std::string> so(std::initializer_list<const char *> ops) const
  {
    std::vector<std::string> r;
    for (const std::string &s : log)
      for (const char *op : ops)
        if (s.compare(0, std::strlen(op), op) == 0 &&
            (s.size() == std::strlen(op) || s[std::strlen(op)] == ' '))
          r.push_back(s);
    return r;
  }

  void limpa(int cor) override { grava("limpa", {(double)cor}); }
  int bloqueado() override { return trava; }
  void redimensiona() override { setpixels(0, 0, larg, alt); }
  void mostra() override { grava("mostra", {}); }
  void ponto(float x, float y) override { grava("ponto", {x, y}); }
  void linha(float x1, float y1, float x2, float y2) override { grava("linha", {x1, y1, x2, y2}); }
  void retangulo(float x1, float y1, float x2, float y2) override { grava("retangulo", {x1, y1, x2, y2}); }
  void elipse(float x1, float y1, float x2, float y2) override { grava("elipse", {x1, y1, x2, y2}); }
  void circulo(float x, float y, float r) override { grava("circulo", {x, y, r}); }
  void arco(float x, float y, float r, float a0, float a1) override { grava("arco", {x, y, r, a0, a1}); }
  void texto(float x, float y, const char *t) override { grava("texto", {x, y}, t); }
  void vazio() override {}
  void padrao(int, int) override {}
  void caneta(int e, int m, int l, int c) override
  {
    grava("caneta", {(double)e, (double)m, (double)l, (double)c});
  }
  void pincel(int e, int c) override { grava("pincel", {(double)e, (double)c}); }
  void fonte(int f, int e, int t, int c) override
  {
    grava("fonte", {(double)f, (double)e, (double)t, (double)c});
  }
  float largtexto(const char *t, int f, int e, int tam) override
  {
    grava("largtexto", {(double)f, (double)e, (double)tam});
    return (float)(std::strlen(t) * tam * largchar * (xmax() - xmin()) / largpx());
  }
  float alttexto(const char *, int f, int e, int tam) override
  {
    grava("alttexto", {(double)f, (double)e, (double)tam});
    return (float)(tam * altchar * (ymax() - ymin()) / altpx());
  }
};

#endif
