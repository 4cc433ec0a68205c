// What adjusting a model for one device can change, taken from a model just built and put back
// after the model was used, so that one built model serves every device of its definition in a
// bulk reader (an import, a case file) instead of each device building, writing and freeing its
// own.
//
// Taken: every parameter's value, unit, expression and listing flag, every block output's value,
// input connections, group tags, port names, the terminals and bindings of network and device
// input blocks and the counts of everything. Putting back sets the values and units again (a
// parameter through its own setter, so that the blocks and parameters computed from it follow)
// and then checks that everything taken reads as taken, to the bit; anything else (an
// expression, a port renamed, a binding, a block added) leaves the model unusable. Block
// parameters are not compared: a fresh model computes some of them only when first used, and
// each follows the parameters it is computed from. A built-in model's hidden parameters, which its
// own setter derives from its data in an order of its own, are put back with the data, each
// through the parameter's setter, never through the model's.
#ifndef IO_IOXML_IOMODELFOTO_H
#define IO_IOXML_IOMODELFOTO_H

#include <string>
#include <vector>

class BLC;
class GRP;
class MODEL;
class PARM;
class VARINP;
class VAROUT;

class FOTOMODELO
{
public:
  explicit FOTOMODELO(MODEL *m);
  // False when the model holds groups of other classes than plain and built-in models, which may
  // keep values of their own: it cannot be put back.
  bool completa() const { return completa_; }
  // True when the model reads again as when taken.
  bool restaura();

private:
  // A parameter's unit and expression (null: none) as their texts held once in the process
  // (textounico): equal texts have one address.
  struct PARMF {
    PARM *p;
    double v;
    const char *unid, *expr;
    int lista;
  };
  struct BLCF {
    BLC *b;
    int nout, ninp, nparm;
    int term;            // terminal of a network or device input block, -1 for others
    const void *ligacao; // node, device or channel an input block is bound to
    std::string nomeligacao;
  };
  struct GRPF {
    GRP *g;
    int nparm, nblc, ngrp, ninp, nout;
    bool temtag;
    std::string tag;
  };

  void toma(GRP *g);
  bool confere() const;

  bool completa_ = true;
  std::vector<GRPF> grps_;
  std::vector<PARMF> parms_;
  std::vector<BLCF> blcs_;
  std::vector<std::pair<VAROUT *, double>> saidas_;
  std::vector<std::pair<VARINP *, VAROUT *>> entradas_;
  std::vector<std::string> portas_;
};

#endif
