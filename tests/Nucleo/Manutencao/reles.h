// What the relay tests share: a substation of the current network with bus bars, devices, switches
// and lines added on demand, the relay editor answered by OK or Cancel when it opens, and a
// fixture with the model library open for the suite.
#ifndef TESTS_NUCLEO_MANUTENCAO_RELES_H
#define TESTS_NUCLEO_MANUTENCAO_RELES_H

#include "../rede.h"
#include "Nucleo/Manutencao/Urele.h"
#include "paginas.h"
#include "roteiro.h"
#include "see/devcpmd.h"
#include "see/models/grpio.h"
#include "see/nvdevcs.h"

#include <QPushButton>

#include <functional>
#include <string>

#include <gtest/gtest.h>

struct SubestacaoReles
{
  RedeAtual rede;
  SUBEST *se = rede.subest(rede.raiz(), 1, "SE");

  BARMTO *Barra(int id, double kv = 13.8)
  {
    BARMTO *b = rede.barra(se, id);
    b->setvnom(kv);
    return b;
  }
  GERADOR *Gerador(const char *nome, int ponto)
  {
    return static_cast<GERADOR *>(se->addshunt(new GERADOR(nome, 1, 1), ponto));
  }
  CARGA *Carga(const char *nome, int ponto) { return static_cast<CARGA *>(se->addshunt(new CARGA(nome, 1, 1), ponto)); }
  DISJNT *Disjuntor(const char *nome, int de, int para)
  {
    return static_cast<DISJNT *>(se->addlogico(new DISJNT(nome, 1, 1, 1), de, para));
  }
  // A line from a point of another substation to the point here: this end is its terminal 2.
  LT *LinhaChegando(const char *nome, int ponto)
  {
    if (!longe) {
      longe = rede.subest(rede.raiz(), 2, "LONGE");
      rede.barra(longe, 1);
    }
    return rede.raiz()->addlt(new LT(nome, 1, 1), longe, 1, se, ponto);
  }
  // Relay creation with the editor answered (OK or Cancel); the editor's caption in titulo.
  RELE *Cria(int funcao, bool ok = true, NO *ponto = nullptr, DEVICE *device = nullptr)
  {
    NoProximoModal([this, ok](QWidget *w) {
      auto *j = static_cast<TwRELE *>(w);
      titulo = j->windowTitle();
      if (aoAbrir)
        aoAbrir(j);
      (ok ? j->btnOk : j->btnCancelar)->click();
    });
    return CriaRele(funcao, se, ponto, device);
  }
  // The node a relay's node input reads, and the device a device input reads.
  NO *No(RELE *r, const char *grupo, const char *bloco)
  {
    auto *e = dynamic_cast<INPNO *>(BlocoDoSubgrupo(r->model(), grupo, bloco));
    return e ? e->no() : nullptr;
  }
  INPDEVC *Entrada(RELE *r, const char *grupo, const char *bloco)
  {
    return dynamic_cast<INPDEVC *>(BlocoDoSubgrupo(r->model(), grupo, bloco));
  }
  DEVICE *Disjuntor(RELE *r) { return static_cast<oRELE *>(r->model()->saida)->disjnt(); }

  SUBEST *longe = nullptr;
  QString titulo;
  std::function<void(TwRELE *)> aoAbrir;
};

class ComReles : public ComBiblioteca, protected SubestacaoReles
{
};

#endif
