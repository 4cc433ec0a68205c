// Stability monitor of the synchronous machines after a disturbance, in the centre-of-inertia
// frame of the monitored machines.
//
// After each step it reads every machine's mechanical and electrical power, rotor angle and speed
// from the machine's model, forms the centre of inertia (angle, speed, total accelerating power),
// each machine's accelerating power in that frame and three weighted sums:
//   S1 = sum (wi - wc) fi pi,  S2 = sum (di - dc) fi pi,  S3 = sum (wi - wc)(di - dc - d0i) pi,
// with fi = (Pmi - Pei) - (Ai / MT) Pc and d0i the angles from the centre of inertia at the last
// rebuild. Against the sums kept at the last registration, a sign reversal of S3 means stable, of
// S2 (S3 not reversed) unstable; anything else is undecided until the evaluation limit, which
// judges the system unstable.
//
// Every operation runs on the thread that owns the monitor; it touches neither windows nor
// events. Angles, speeds and powers are taken in the units the machine models hold them.
#ifndef NUCLEO_APLICATIVOS_SIMULACAO_UMPE_H
#define NUCLEO_APLICATIVOS_SIMULACAO_UMPE_H

#include <array>
#include <vector>

class SHUNT;

class MPE
{
public:
  // The monitored machines (each with a model), their weights in the centre of inertia (inercia),
  // in the share of the accelerating power (partacel) and in the sums (peso), the divisor
  // inerciatotal and the evaluation limit. Raises std::invalid_argument when the weights do not
  // match the machines or the divisor is zero.
  MPE(std::vector<SHUNT *> maquinas, std::vector<double> inercia, std::vector<double> partacel,
      std::vector<double> peso, double inerciatotal, unsigned maxavaliacoes);

  // At a breaker opening or a fault removal: fresh reading, reference angles and sums.
  void reinicia();
  // Before a step: keeps the present sums (zeros before the first rebuild) in historico.
  void registra();
  // Judged unstable by the sums or by the evaluation limit, for the rest of the monitor's life.
  bool instavel() const { return instavellimite || instavelcriterio; }
  // After a step: true only on a stable verdict; with ativo false it only reads the machines.
  bool avalia(bool ativo);

  // For each component, 1 when its sign went from +1 to -1 or back between previous and atual,
  // else 0. Sign: +1 above 0, 0 from -1e-9 to 0, -1 below (or not a number).
  static std::vector<int> inversoes(const std::vector<double> &anterior,
                                    const std::vector<double> &atual);

  // State, for reading.
  const std::array<double, 3> &centro() const { return coi; }
  const std::vector<double> &aceleracao() const { return pacel; }
  const std::vector<double> &indicadores() const { return criterio; }
  const std::vector<std::vector<double>> &historia() const { return historico; }
  unsigned avaliacoes() const { return contadoravaliacoes; }
  bool instavelPorLimite() const { return instavellimite; }
  bool instavelPorCriterio() const { return instavelcriterio; }
  // Readings made (rebuilds and evaluations, with zeros before the first rebuild) and
  // registrations.
  std::size_t leituras() const { return serieDelta.size(); }
  std::size_t registros() const { return serieTempo.size(); }

private:
  void lemaquinas();
  void guardaleitura();
  std::array<double, 3> centroinercia() const;
  std::vector<double> aceleracoes(const std::array<double, 3> &c) const;
  std::vector<double> calculaindicadores(const std::vector<double> &f,
                                         const std::array<double, 3> &c) const;
  // 0 stable, 1 unstable, 2 undecided.
  int classifica();

  std::vector<SHUNT *> maquinas;
  unsigned nmaq;
  std::vector<double> inercia, partacel, peso;
  double inerciatotal;
  unsigned maxavaliacoes;

  std::vector<double> delta, omega, pm, pe, delta0;
  std::array<double, 3> coi{};
  std::vector<double> pacel;
  std::vector<double> criterio;
  std::vector<std::vector<double>> historico;
  bool instavellimite = false;
  bool instavelcriterio = false;
  // Evaluations since the last stable verdict.
  unsigned contadoravaliacoes = 0;

  // Recorded series, never read back.
  std::vector<double> serieTempo;
  std::vector<std::array<double, 3>> serieCoi;
  std::vector<std::vector<double>> seriePacel, serieDelta, serieOmega, seriePe, seriePm;
};

#endif
