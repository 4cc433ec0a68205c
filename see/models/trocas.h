// The log of the unknowns' swaps in their blocks (BLC::setvardif, BLC::voltavaralg), for the
// caches kept under the connections' version (BLC::versaoligacoes). A swap puts a new output
// object in the block, moves the old one's readers to it and deletes the old one: nothing else
// is bound or unbound. Each swap is logged with the version before and after it, so that a cache
// finding every move of the version since its mark among the logged swaps knows which models'
// blocks were swapped (their roots), and that nothing else moved the connections.
#ifndef SEE_MODELS_TROCAS_H
#define SEE_MODELS_TROCAS_H

#include <vector>

class BLC;

// The roots of the blocks swapped while the connections' version went from de to its present
// value, oldest first (repeats kept). False, raizes empty, when a move in between was not a
// logged swap or has left the log (it keeps the last few hundred swaps).
bool trocasdesde(unsigned long de, std::vector<const BLC *> &raizes);

#endif
