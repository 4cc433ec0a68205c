// Always-on internal consistency check. Guards programming errors only: data read from files or
// typed by a user must be refused with an error before it can reach one of these.
#ifndef UTILS_VERIFICA_H
#define UTILS_VERIFICA_H

[[noreturn]] void falhaverifica(const char *expr, const char *arquivo, int linha);

#define VERIFICA(expr) ((expr) ? (void)0 : falhaverifica(#expr, __FILE__, __LINE__))

#endif
