/*
 * Builds a file name from template text and record values, and checks it against the folder the
 * template names. Field flattens each value so that it cannot add a path step, and remembers where
 * the first field began. StaysInFolder compares the normalised steps of the whole name with those
 * of the template text before that point.
 */
#include "app/file_name_builder.h"

#include <vector>

namespace {

// The steps of a path once "." and empty steps are dropped and each ".."
// has taken back the step before it; a ".." above the start of a relative
// path stays, as the climb it is.
std::vector<std::u16string_view> Steps(std::u16string_view path) {
  const bool absolute = !path.empty() && path.front() == u'/';
  std::vector<std::u16string_view> steps;
  size_t start = 0;
  // The <= lets a path ending in "/" yield a final empty step, which is then skipped. For example,
  // "a/./b/../c/" gives a, c; "../x" gives .., x; and "/../x" gives x.
  while (start <= path.size()) {
    size_t end = path.find(u'/', start);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view step = path.substr(start, end - start);
    start = end + 1;
    if (step.empty() || step == u".") continue;
    if (step != u"..")
      steps.push_back(step);
    else if (!steps.empty() && steps.back() != u"..")
      steps.pop_back();
    else if (!absolute)
      steps.push_back(step);
  }
  return steps;
}

}  // namespace

void FileNameBuilder::Field(std::u16string_view value) {
  // Only the first call sets it, so the template prefix ends where the first field began.
  if (firstField_ == std::u16string::npos) firstField_ = name_.size();
  if (value == u"." || value == u"..") {
    name_ += u'_';
    return;
  }
  for (char16_t c : value) name_ += c == u'/' || c < 0x20 || c == 0x7F ? u'_' : c;
}

bool FileNameBuilder::StaysInFolder() const {
  if (firstField_ == std::u16string::npos) return true;
  const std::u16string_view own = std::u16string_view(name_).substr(0, firstField_);
  const size_t slash = own.rfind(u'/');
  const std::u16string_view folder =
      slash == std::u16string_view::npos ? std::u16string_view() : own.substr(0, slash + 1);
  // An absolute name can come from a relative prefix: an empty first field followed by "/x" gives
  // "/x" with an empty folder, which fails here.
  if (!name_.empty() && name_.front() == u'/' && (folder.empty() || folder.front() != u'/')) return false;
  const std::vector<std::u16string_view> inside = Steps(folder);
  const std::vector<std::u16string_view> steps = Steps(name_);
  if (steps.size() < inside.size()) return false;
  // The name's steps must begin with the folder's and add no ".." after them. "rec/" + "" + "../x"
  // gives the steps x against rec, so it fails.
  for (size_t i = 0; i < steps.size(); ++i)
    if (i < inside.size() ? steps[i] != inside[i] : steps[i] == u"..") return false;
  return true;
}

bool NamesAFile(std::u16string_view path) {
  // With no "/", npos + 1 wraps to 0 and the whole path is the last step. "dir/..x" leaves "."
  // once the extension is dropped, so it names no file.
  std::u16string_view last = path.substr(path.rfind(u'/') + 1);
  last = last.substr(0, last.rfind(u'.'));
  return last.find_first_not_of(u'.') != std::u16string_view::npos;
}
