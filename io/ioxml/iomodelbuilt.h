// The built-in device models: the 29 identifiers that the factory builds without the model
// library, each with the class it builds and that class's arguments.
//
// Each entry's constructor is filled where its class is built (the built-in models of the device
// families); an entry without one gives no model, so a reference to it reads as a missing model.
#ifndef IO_IOXML_IOMODELBUILT_H
#define IO_IOXML_IOMODELBUILT_H

class MODEL;

// A new model of the entry's class with its arguments, named with the identifier; null when the
// class cannot build it.
typedef MODEL *(*CRIAMODELO)(int modelo, int arg);

struct MODELOBUILT {
  const char *id;     // identifier, compared exactly
  const char *classe; // class built
  int modelo;         // representation: 1 positive sequence, 3 phases; 0 for classes without one
  int arg;            // second argument: data form, reactor (1) or capacitor (0), connection code
  CRIAMODELO cria;
};

// The entry of a built-in identifier, null for any other text. Entries may be changed (a family
// installing its constructor, a test its fixture) only while no reader runs.
MODELOBUILT *modelobuilt(const char *id);
// Entries 1 to nmodelosbuilt() in table order.
int nmodelosbuilt();
MODELOBUILT *modelobuilt(int i);

#endif
