// A library's XML tree that waits as compressed text while nothing reads it (put away) and is
// parsed again at its next read. Readers hold a shared handle, so a tree replaced or put away
// stays whole for whoever still reads it. Every member locks the object.
#ifndef IO_IOXML_GUARDADA_H
#define IO_IOXML_GUARDADA_H

#include <memory>
#include <mutex>
#include <string>

#include <pugixml.hpp>

class ARVOREGUARDADA
{
public:
  // nova makes each new tree (the library's own bookkeeping); a plain document without it.
  using Nova = std::shared_ptr<pugi::xml_document> (*)();
  explicit ARVOREGUARDADA(Nova nova = nullptr) : nova_(nova) {}

  // The tree from now on (the text put away dropped).
  void instala(std::shared_ptr<const pugi::xml_document> d);
  // The tree, parsed again from its text when put away (an empty tree when there is none).
  std::shared_ptr<const pugi::xml_document> arvore();
  // The tree written raw, as put away or as it stands.
  std::string texto();
  // Writes the tree as compressed text and drops it until the next arvore().
  void guarda();
  std::shared_ptr<pugi::xml_document> nova() const;

private:
  std::mutex mx_;
  Nova nova_;
  std::shared_ptr<const pugi::xml_document> arvore_; // null while put away
  std::string texto_;                                // while put away: compacta's form
};

#endif
