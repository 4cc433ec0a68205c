/*
 * Gives the engine's shared globals their single definition, with constant start values and no
 * hook set.
 */
#include "utils/global.h"

tnotificafatal notificafatal = nullptr;
tnotificamsg notificamsg = nullptr;
tnotificaalteracao notificaalteracao = nullptr;
tnotificaevento notificaevento = nullptr;

double MVAbase = 100.0;
double Hzbase = 60.0;
double temposimulacao = 0.0;
bool recalculamodelos = false;
