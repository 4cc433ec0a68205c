// The chain of equipment through which a generator reaches the network, read from the
// node-breaker graph of its substation:
//
//   generator - Ponto1 - DisjuntorBT - Ponto2 - Transformador - Ponto3 - DisjuntorAT - Ponto4
//
// BT names the generator side, AT the network side. The walk follows, from the generator's
// terminal node, at most three branches, each the first one in the node's list other than the one
// it came by; a switch next to the generator is optional (then Ponto2 is Ponto1), the series
// device is any two-terminal one (a second one in a row replaces the first), and the switch
// beyond it is looked for on the next branch. It stops at the first node without a further branch
// or a branch whose far end is not connected, leaving the parts not found null; BarramentoBT is
// the bus-bar section at Ponto1 else at Ponto2, BarramentoAT the one at Ponto3 else at Ponto4.
//
// The object only reads the network and owns nothing of it; its members are valid until the
// network changes, and Atualiza (or SetGerador) recomputes them.
#ifndef NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_TOPOLOGIA_H
#define NUCLEO_FERRAMENTAS_QUELVAR_UQUELVAR_TOPOLOGIA_H

class BARMTO;
class GERADOR;
class LOGICO;
class NO;
class RAMO;
class SERIE;

namespace quelvar {

class InfoGerador
{
public:
  // A null generator leaves every part null.
  explicit InfoGerador(GERADOR *gerador = nullptr);

  // The generator must not be null.
  void SetGerador(GERADOR *gerador);
  void Atualiza();

  GERADOR *Gerador() const { return gerador_; }
  NO *Ponto1() const { return ponto1_; }
  NO *Ponto2() const { return ponto2_; }
  NO *Ponto3() const { return ponto3_; }
  NO *Ponto4() const { return ponto4_; }
  SERIE *Transformador() const { return transformador_; }
  LOGICO *DisjuntorBT() const { return disjuntorBT_; }
  LOGICO *DisjuntorAT() const { return disjuntorAT_; }
  BARMTO *BarramentoBT() const { return barramentoBT_; }
  BARMTO *BarramentoAT() const { return barramentoAT_; }

private:
  void IdentificaTopologia();

  GERADOR *gerador_ = nullptr;
  NO *ponto1_ = nullptr, *ponto2_ = nullptr, *ponto3_ = nullptr, *ponto4_ = nullptr;
  SERIE *transformador_ = nullptr;
  LOGICO *disjuntorBT_ = nullptr, *disjuntorAT_ = nullptr;
  BARMTO *barramentoBT_ = nullptr, *barramentoAT_ = nullptr;
};

// The first branch of the node's list other than `anterior` (any first branch when it is null);
// null when there is none.
RAMO *ProximoRamo(NO *no, RAMO *anterior);

} // namespace quelvar

#endif
