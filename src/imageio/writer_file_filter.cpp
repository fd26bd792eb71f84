/*
 * Builds the output file filter from the offered writers, in table order.
 */
#include "imageio/writer_file_filter.h"

#include "support/strings.h"

namespace tessary {

std::string OutputFileFilter(const std::vector<ImageWriter>& writers) {
  std::string filter;
  for (const ImageWriter* writer : OfferedWriters(writers)) {
    // Each writer adds three fields: its label with the pattern, the pattern, then the suffix in
    // upper case.
    filter += writer->typeName + " (*." + writer->suffix + ")|*." + writer->suffix + "|" +
              ToUpperAscii(writer->suffix) + "|";
  }
  filter += "All Files (*.*)|*.*|****||";
  return filter;
}

}  // namespace tessary
