/*
 * Defines the shared state; at start no case is open.
 */
#include "Nucleo/Globais.h"

SEE *SistemaAtual = nullptr;
QString AplicativoAtivo;
List<double> TemposRegistrados;
