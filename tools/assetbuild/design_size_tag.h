// Writing the design size into a PNG: the engine then draws the picture that large, however
// many pixels it has (engine/picture_size.h reads it).
#pragma once

#include <string>

// Inserts (or replaces nothing: the picture must not have one yet) the text chunk giving the
// design size, right after the header. False, with a message, when the file is no PNG.
bool tagDesignSize(const std::string& path, const std::string& size);
