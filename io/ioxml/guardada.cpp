/*
 * Holds a tree either parsed or as compressed text, and switches between the two under one mutex.
 * guarda() compresses the tree and drops its handle; arvore() parses the text on demand and then
 * drops it. texto() reads whichever form is present without switching.
 */
#include "io/ioxml/guardada.h"

#include "utils/compacta.h"

namespace
{
struct Acrescenta : pugi::xml_writer {
  std::string &s;
  explicit Acrescenta(std::string &s) : s(s) {}
  void write(const void *d, size_t n) override { s.append(static_cast<const char *>(d), n); }
};

std::string emtexto(const pugi::xml_document &d)
{
  std::string t;
  // A document without children gives an empty text, which guarda() stores uncompressed.
  if (d.first_child()) {
    Acrescenta w(t);
    d.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  }
  return t;
}
} // namespace

std::shared_ptr<pugi::xml_document> ARVOREGUARDADA::nova() const
{
  return nova_ ? nova_() : std::make_shared<pugi::xml_document>();
}

void ARVOREGUARDADA::instala(std::shared_ptr<const pugi::xml_document> d)
{
  std::lock_guard<std::mutex> g(mx_);
  // Swapping with a temporary releases the buffer, which clear() may keep allocated.
  std::string().swap(texto_);
  arvore_ = std::move(d);
}

std::shared_ptr<const pugi::xml_document> ARVOREGUARDADA::arvore()
{
  std::lock_guard<std::mutex> g(mx_);
  if (!arvore_) {
    auto d = nova();
    std::string t;
    if (!texto_.empty() && descompacta(texto_, t))
      d->load_buffer(t.data(), t.size(), pugi::parse_default, pugi::encoding_utf8);
    std::string().swap(texto_);
    arvore_ = std::move(d);
  }
  return arvore_;
}

std::string ARVOREGUARDADA::texto()
{
  std::lock_guard<std::mutex> g(mx_);
  std::string t;
  if (arvore_)
    t = emtexto(*arvore_);
  else if (!texto_.empty())
    descompacta(texto_, t);
  return t;
}

void ARVOREGUARDADA::guarda()
{
  std::lock_guard<std::mutex> g(mx_);
  // A second call in a row stops here, leaving the compressed text as it was.
  if (!arvore_)
    return;
  const std::string t = emtexto(*arvore_);
  texto_ = t.empty() ? std::string() : compacta(t);
  arvore_.reset();
}
