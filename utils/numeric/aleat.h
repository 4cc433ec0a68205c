// The engine's own 15-bit pseudo-random generator, process-wide, so that results never depend on
// the C library's rand.
#ifndef UTILS_NUMERIC_ALEAT_H
#define UTILS_NUMERIC_ALEAT_H

// Next number, 0..32767.
int aleatorio();
// Restarts the sequence.
void semente(unsigned s);

#endif
