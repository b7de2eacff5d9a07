// PostScript string escapes, name checks and name defaults (ps_text.h).
#include "type1/files/ps_text.h"

namespace {
bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}
bool name_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  // The bounds leave out control codes, the blank (32) and DEL (127); the unsigned cast puts bytes
  // from 0x80 up above the upper bound whether char is signed or not.
  return u > 32 && u < 127 && !is_delimiter(c);
}
bool present(const char* s) { return s != nullptr && s[0] != '\0'; }
}  // namespace

std::string ps_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

std::string ps_one_line(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

bool ps_valid_name(std::string_view name) {
  // Both makers of names below stop at the same 127 characters, so what they return passes this
  // check unless it is empty.
  if (name.empty() || name.size() > 127) return false;
  for (char c : name)
    if (!name_char(c)) return false;
  return true;
}

std::string ps_name_from_path(std::string_view path) {
  const auto slash = path.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = base.find_last_of('.');
  // A dot at index 0 stays part of the name: "/x/.t1" gives ".t1", while "/x/a.b.t1" gives "a.b".
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  std::string out;
  for (char c : base)
    if (name_char(c) && out.size() < 127) out += c;
  return out.empty() ? "Untitled" : out;
}

T1Names t1_resolve_names(const char* font_name, const char* full_name, const char* family_name,
                         const char* weight, const char* is_fixed_pitch, std::string_view output_path) {
  T1Names n;
  // A FontName that is no valid name is made valid from itself (a blank
  // left out), or else from the full or family name: the output is a work
  // file whose name says nothing of the font.
  auto usable = [](const char* text) {
    std::string out;
    if (present(text))
      for (const char* p = text; *p != '\0' && out.size() < 127; ++p)
        if (name_char(*p)) out += *p;
    return out;
  };
  // The null check goes first because building a string_view from a null pointer is undefined.
  if (present(font_name) && ps_valid_name(font_name)) n.font_name = font_name;
  // The first text that leaves a character wins and turns the later rounds into no-ops: "(/)"
  // leaves nothing, so "Serif Roman" gives "SerifRoman".
  for (const char* from : {font_name, full_name, family_name})
    if (n.font_name.empty()) n.font_name = usable(from);
  if (n.font_name.empty()) n.font_name = ps_name_from_path(output_path);
  // These defaults need font_name settled first; a given text is copied unchanged, blanks and
  // parentheses included.
  n.full_name = present(full_name) ? full_name : n.font_name;
  n.family_name = present(family_name) ? family_name : n.font_name;
  n.weight = present(weight) ? weight : "Regular";
  n.is_fixed_pitch = present(is_fixed_pitch) && std::string_view(is_fixed_pitch) == "true" ? "true" : "false";
  return n;
}
