#pragma once
// The file filter of the output file name: one pair per offered image writer, then all files.

#include <string>
#include <vector>

#include "imageio/image_writers.h"

namespace tessary {

// In the form prompts take: "Targa (*.tga)|*.tga|TGA|PNG (*.png)|*.png|PNG|All Files (*.*)|*.*|****||".
std::string OutputFileFilter(const std::vector<ImageWriter>& writers = ImageWriters());

}  // namespace tessary
