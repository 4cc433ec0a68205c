#include "io/ioxml/carregaxml.h"

#include <climits>

int carregaxml(pugi::xml_document &doc, const char *path)
{
  pugi::xml_parse_result r = doc.load_file(path);
  if (r.status == pugi::status_ok)
    return 0;
  doc.reset();
  switch (r.status) {
  case pugi::status_file_not_found:
    return -1;
  case pugi::status_io_error:
    return -2;
  case pugi::status_out_of_memory:
    return -3;
  default:
    return r.offset <= 0 ? 1 : r.offset > INT_MAX ? INT_MAX : (int)r.offset;
  }
}
