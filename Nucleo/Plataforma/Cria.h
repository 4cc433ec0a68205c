// Cria<T>(parent, name, args...): makes a widget, layout or action with its parent and its
// objectName at once. The arguments come before the parent, as Qt's constructors take them:
//   auto *lbl = Cria<QLabel>(this, "lblID", "Pto. Identf...:");
#ifndef NUCLEO_PLATAFORMA_CRIA_H
#define NUCLEO_PLATAFORMA_CRIA_H

#include <QString>

#include <utility>

template <class T, class P, class... A>
T *Cria(P *pai, const char *nome, A &&...args)
{
  T *w = new T(std::forward<A>(args)..., pai);
  w->setObjectName(QString::fromUtf8(nome));
  return w;
}

#endif
