// File names put together from a user's template: the template's own text,
// and the folders its codes name, go in as they stand; values taken from a
// record go in as fields, and a field never adds a step to the path.
#pragma once
#include <string>
#include <string_view>

class FileNameBuilder {
public:
  void Text(std::u16string_view text) { name_ += text; }
  // "/" and control characters become "_", and so does a whole value of "."
  // or "..".
  void Field(std::u16string_view value);
  const std::u16string& Name() const { return name_; }
  // The name lies in the folder that the template's own text names (its
  // text before the first field, up to the last "/"): absolute only when
  // that text is, and never above it. An empty field can still join the
  // template's text into a step ("%b/" at the start, "." "%b" "."): such a
  // name does not stay.
  bool StaysInFolder() const;

private:
  std::u16string name_;
  size_t firstField_ = std::u16string::npos;
};

// The path's last step, without its extension, holds more than dots: "",
// "dir/", ".png" and "dir/." name no file (a file saved under one would be
// hidden, or none at all).
bool NamesAFile(std::u16string_view path);
