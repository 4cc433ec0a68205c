// Process-wide engine globals and the four hooks through which the engine reports outward.
// Each hook is one function pointer, empty at start, called only when set; the last setter wins.
#ifndef UTILS_GLOBAL_H
#define UTILS_GLOBAL_H

// (code, text, extra text): used only by errofatal, just before the process ends.
typedef void (*tnotificafatal)(int codigo, const char *texto, const char *extra);
// (code, kind text, object, message): model, block and device warnings and traces.
typedef void (*tnotificamsg)(int codigo, const char *tipo, void *objeto, const char *msg);
// (operation 0 alter / 1 add / 2 remove / 3 move, kind text, object, message): network changes.
typedef void (*tnotificaalteracao)(int operacao, const char *tipo, void *objeto, const char *msg);
// (simulation time, kind text, object, message): records of the simulation log.
typedef void (*tnotificaevento)(double tempo, const char *tipo, void *objeto, const char *msg);

extern tnotificafatal notificafatal;
extern tnotificamsg notificamsg;
extern tnotificaalteracao notificaalteracao;
extern tnotificaevento notificaevento;

extern double MVAbase;          // base power, MVA (100 unless an import changes it)
extern double Hzbase;           // base frequency, Hz (60)
extern double temposimulacao;   // current simulation time, s
extern bool recalculamodelos;   // block outputs re-evaluate on every call when true

#endif
