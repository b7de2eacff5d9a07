/*
 * Reads the outlines of an EPS file by running a small subset of PostScript, then stores them as a
 * character's point arrays, contour table and header. Lexer cuts the bytes into tokens;
 * Interpreter runs them with an operand stack, one dictionary and a current matrix, and gathers
 * contours. ParseEps scales the result so that the longer side of the bounding box becomes the
 * body size, and FillCharacter copies it into memory blocks and derives the metrics. Uldren_EPSBE
 * joins these steps for a file on disk. Limits on steps, stack, call depth and points make damaged
 * or endless programs stop; what was gathered by then is still used and marked as cut where a step
 * or point limit ended the run.
 */
#include "outside/uldren/uldren.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "fontfiles/fortran_style.h"
#include "memory/haspin/haspin.h"

namespace uldren {

namespace {


// A procedure's tokens count once when collected and again on each run, so a short loop of calls
// also reaches the limit.
constexpr long kMaxSteps = 1000000;    // tokens run, procedures included
constexpr std::size_t kMaxStack = 65536;
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxProcTokens = 1u << 20;

// The lexer gives braces as Other with their text, and skipped strings as Other with empty text.
// Proc tokens are made only by RunLexer and Collect, which gather what stands between braces.
struct Token {
  enum Kind { Number, Name, Literal, OpenArray, CloseArray, Proc, Other } kind = Other;
  double number = 0;
  std::string text;
  std::shared_ptr<std::vector<Token>> body;  // Proc
};

// Holds a view, not a copy: the bytes must outlive the lexer.
class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}
  // The next token; false at the end.
  bool Next(Token& t) {
    for (;;) {
      while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
      if (i_ >= s_.size()) return false;
      const char c = s_[i_];
      if (c == '%') {
        while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
        continue;
      }
      t = Token();
      if (c == '(') {
        // Strings yield one token with no text, so a brace or an operator name inside them is not
        // taken for program text.
        SkipString();
        t.kind = Token::Other;
        return true;
      }
      if (c == '<') {
        ++i_;
        // Two signs open a dictionary and are passed over alone, so that its contents are still
        // read as tokens; a single one starts a hex string, skipped up to its end.
        if (i_ < s_.size() && s_[i_] == '<') {
          ++i_;
          t.kind = Token::Other;
          return true;
        }
        while (i_ < s_.size() && s_[i_] != '>') ++i_;
        if (i_ < s_.size()) ++i_;
        t.kind = Token::Other;
        return true;
      }
      if (c == '>') {
        i_ += (i_ + 1 < s_.size() && s_[i_ + 1] == '>') ? 2 : 1;
        t.kind = Token::Other;
        return true;
      }
      if (c == '[' || c == ']' || c == '{' || c == '}') {
        ++i_;
        t.kind = c == '[' ? Token::OpenArray : c == ']' ? Token::CloseArray : Token::Other;
        t.text = std::string(1, c);
        return true;
      }
      bool literal = false;
      if (c == '/') {
        literal = true;
        ++i_;
        // An immediately evaluated name, written with two slashes, is treated as a plain literal
        // name.
        if (i_ < s_.size() && s_[i_] == '/') ++i_;
      }
      const std::size_t b = i_;
      while (i_ < s_.size() && !IsSpace(s_[i_]) && !IsDelimiter(s_[i_])) ++i_;
      t.text = std::string(s_.substr(b, i_ - b));
      if (literal) {
        t.kind = Token::Literal;
        return true;
      }
      if (t.text.empty()) {  // a stray delimiter
        ++i_;
        t.kind = Token::Other;
        return true;
      }
      char* end = nullptr;
      const double v = std::strtod(t.text.c_str(), &end);
      // strtod also accepts words such as inf and nan; the test of the first character keeps those
      // as names. Text that is only partly a number, such as 16#FF, stays a name as well.
      if (end != nullptr && *end == '\0' && (std::isdigit(static_cast<unsigned char>(t.text[0])) || t.text[0] == '-' ||
                                             t.text[0] == '+' || t.text[0] == '.')) {
        t.kind = Token::Number;
        t.number = v;
        return true;
      }
      t.kind = Token::Name;
      return true;
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\0'; }
  static bool IsDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
  }
  // Inner parentheses nest: (a(b)c) ends at the last one. The character after a backslash is
  // passed over, so an escaped parenthesis does not change the depth. An unclosed string runs to
  // the end of the input.
  void SkipString() {
    int depth = 0;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '\\') {
        ++i_;
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) return;
    }
  }
  std::string_view s_;
  std::size_t i_ = 0;
};

// Holds the six numbers in PostScript order: x' = a*x + c*y + e and y' = b*x + d*y + f.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + e;
    oy = b * x + d * y + f;
  }
  // Leaves out the translation, as relative operators need: their operands are distances, and the
  // current point they are added to has been transformed already.
  void Delta(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y;
    oy = b * x + d * y;
  }
  // this := m * this (m applied first, in user space).
  void Pre(const Matrix& m) {
    // Built aside because the sums need the old members throughout. After a translate by 10, a
    // scale by 2 gives a = 2 and e = 10, so x = 1 lands on 12; the reverse order of the product
    // would give 22.
    Matrix r;
    r.a = m.a * a + m.b * c;
    r.b = m.a * b + m.b * d;
    r.c = m.c * a + m.d * c;
    r.d = m.c * b + m.d * d;
    r.e = m.e * a + m.f * c + e;
    r.f = m.e * b + m.f * d + f;
    *this = r;
  }
};

// One operand; kind tells which of the other members counts. Arrays keep numbers only, which is
// enough for the matrix that concat takes.
struct Value {
  enum Kind { Num, Array, Proc, Name } kind = Num;
  double number = 0;
  std::vector<double> array;
  std::shared_ptr<std::vector<Token>> body;
  std::string name;
  bool loaded = false;  // a Name that `load` made of a built-in operator: executing it runs the operator
};

// Runs tokens and collects the path. kinds, x and y grow and shrink together, one entry a point:
// 12 starts a contour, 13 ends a line, 14 is a curve control and 15 a curve's end. An entry is
// added to counts only when a contour ends, so its sum matches kinds.size() once RunLexer has
// returned.
class Interpreter {
 public:
  // Raw path in device space.
  std::vector<std::int16_t> kinds;
  // The matrix starts as the identity, so these are in the units of the file's bounding box
  // comment.
  std::vector<double> x, y;
  std::vector<int> counts;
  bool cut = false;

  void Run(const std::vector<Token>& tokens, int depth) {
    // A procedure nested too deeply is skipped without stopping the run; this bounds the recursion
    // through Step and Execute.
    if (depth > kMaxDepth) return;
    for (std::size_t k = 0; k < tokens.size() && !stop_; ++k) Step(tokens[k], depth);
  }

  // Runs the file's tokens as they come (procedures collected on the way).
  void RunLexer(Lexer& lex) {
    Token t;
    while (!stop_ && lex.Next(t)) {
      if (t.text == "{") {
        auto body = std::make_shared<std::vector<Token>>();
        // False means that the input ended, or a limit was reached, before the closing brace. The
        // unfinished procedure is not run.
        if (!Collect(lex, *body)) break;
        Token p;
        p.kind = Token::Proc;
        p.body = body;
        Step(p, 0);
        continue;
      }
      Step(t, 0);
    }
    // Closes and counts a contour left open by the end of the file or by the step limit; without
    // this its points would belong to no entry in counts.
    EndContour();
  }

 private:
  // Gathers tokens up to the matching brace without running them. An inner brace pair becomes one
  // Proc token through a recursive call, so the brace that ends this call is its own.
  bool Collect(Lexer& lex, std::vector<Token>& body) {
    Token t;
    while (lex.Next(t)) {
      if (++steps_ > kMaxSteps || body.size() > kMaxProcTokens) return false;
      if (t.text == "}") return true;
      if (t.text == "{") {
        auto inner = std::make_shared<std::vector<Token>>();
        if (!Collect(lex, *inner)) return false;
        Token p;
        p.kind = Token::Proc;
        p.body = inner;
        body.push_back(p);
        continue;
      }
      body.push_back(t);
    }
    return false;
  }

  void Push(Value v) {
    if (stack_.size() >= kMaxStack) stack_.clear();  // an unbalanced stack is dropped, not grown
    stack_.push_back(std::move(v));
  }
  // Takes the top n operands in the order they were pushed: 3 4 moveto gives out[0] = 3 and out[1]
  // = 4. They are removed even when one is not a finite number; with fewer than n the whole stack
  // is dropped. Values left lower down by skipped operators do no harm.
  bool Nums(int n, double* out) {
    if (stack_.size() < static_cast<std::size_t>(n)) {
      stack_.clear();
      return false;
    }
    for (int i = 0; i < n; ++i) {
      const Value& v = stack_[stack_.size() - static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
      if (v.kind != Value::Num || !std::isfinite(v.number)) {
        stack_.resize(stack_.size() - static_cast<std::size_t>(n));
        return false;
      }
      out[i] = v.number;
    }
    stack_.resize(stack_.size() - static_cast<std::size_t>(n));
    return true;
  }

  // Must be asked before points are added. With a limit of 100 and 96 points held, a curve just
  // fits: 96 + 3 + 1 = 100. The spare place lets EndContour add its closing point without asking
  // again.
  bool Room(int n) {
    if (static_cast<long>(kinds.size()) + n + 1 > kMaxPoints) {  // + 1: the closing copy
      cut = true;
      stop_ = true;
      // The contour under way is left out: only whole contours are kept. A
      // contour already closed (a move that finds no room) stays.
      if (open_) kinds.resize(contourStart_), x.resize(contourStart_), y.resize(contourStart_);
      open_ = false;
      return false;
    }
    return true;
  }
  void Add(std::int16_t k, double px, double py) {
    kinds.push_back(k), x.push_back(px), y.push_back(py);
  }
  // Turns the contour under way into a counted one; calling it with none open does nothing. A move
  // and two lines that do not return to the start give four points, the last being the copy.
  void EndContour() {
    if (!open_) return;
    open_ = false;
    const std::size_t n = kinds.size() - contourStart_;
    if (n < 2) {  // a lone move is no contour
      kinds.resize(contourStart_), x.resize(contourStart_), y.resize(contourStart_);
      return;
    }
    // BE contours end on a copy of their start.
    if (x.back() != sx_ || y.back() != sy_) Add(13, sx_, sy_);
    // Taken after the closing copy, so that the count includes it.
    counts.push_back(static_cast<int>(kinds.size() - contourStart_));
  }
  // The previous contour has to end first, because contourStart_ and the start point are
  // overwritten here.
  void MoveTo(double px, double py) {
    EndContour();
    if (!Room(1)) return;
    contourStart_ = kinds.size();
    open_ = true;
    sx_ = cx_ = px, sy_ = cy_ = py;
    has_ = true;
    Add(12, px, py);
  }
  // After closepath the current point stays valid but no contour is open; drawing on from there
  // starts a new one at that point.
  void Begin() {
    if (!open_ && has_) MoveTo(cx_, cy_);
  }
  void LineTo(double px, double py) {
    if (!has_) return;
    Begin();
    // Begin can fail to open a contour when no room is left, so open_ is tested again.
    if (!open_ || !Room(1)) return;
    Add(13, px, py);
    cx_ = px, cy_ = py;
  }
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (!has_) return;
    Begin();
    if (!open_ || !Room(3)) return;
    Add(14, x1, y1), Add(14, x2, y2), Add(15, x3, y3);
    cx_ = x3, cy_ = y3;
  }

  // Runs one token: operands go on the stack, names are executed. Braces and skipped strings fall
  // to the default and do nothing.
  void Step(const Token& t, int depth) {
    if (++steps_ > kMaxSteps) {
      // Work without end (runaway procedures): what was read so far stands, cut.
      stop_ = true;
      cut = true;
      return;
    }
    switch (t.kind) {
      case Token::Number:
        Push({Value::Num, t.number, {}, nullptr, {}});
        return;
      case Token::Literal:
        Push({Value::Name, 0, {}, nullptr, t.text});
        return;
      case Token::Proc:
        Push({Value::Proc, 0, {}, t.body, {}});
        return;
      case Token::OpenArray:
        marks_.push_back(stack_.size());
        return;
      case Token::CloseArray: {
        if (marks_.empty()) return;
        // The stack may have been emptied or shortened since the bracket opened, so the mark can
        // lie above its top.
        const std::size_t m = std::min(marks_.back(), stack_.size());
        marks_.pop_back();
        Value a;
        a.kind = Value::Array;
        // Values that are not numbers are dropped, which leaves a matrix short of six entries for
        // concat to reject.
        for (std::size_t i = m; i < stack_.size(); ++i)
          if (stack_[i].kind == Value::Num) a.array.push_back(stack_[i].number);
        stack_.resize(m);
        Push(std::move(a));
        return;
      }
      case Token::Name:
        Execute(t.text, depth);
        return;
      default:
        return;
    }
  }

  // Looks a name up in three stages: q, Q and cm first, then the file's own definitions, then the
  // built-in operators. In the comparisons below an operator whose operands do not suit matches
  // nothing further and has no effect.
  void Execute(const std::string& op, int depth) {
    double v[6];
    double px, py;
    // The graphics-state operators of page content (q, Q, cm) keep their
    // meaning even where a converter's prolog defines them through its own
    // machinery.
    if ((op == "q" || op == "Q" || (op == "cm" && stack_.size() >= 6)) && PageContentOperator(op, v)) return;
    if (auto it = dict_.find(op); it != dict_.end()) {
      // Only what the run needs is copied (the procedure may redefine
      // itself): a copy of the whole value on every call made runaway
      // procedures slow to stop.
      const Value& def = it->second;
      if (def.kind == Value::Proc && def.body) {
        // The shared pointer keeps the tokens alive while they run, even if the procedure replaces
        // its own dictionary entry.
        const std::shared_ptr<std::vector<Token>> body = def.body;
        Run(*body, depth + 1);
      } else if (def.kind == Value::Name && def.loaded && def.name != op && depth < 64) {
        // Copied because the called operator may change the entry that def refers to. Two names
        // that stand for each other would call on without end but for the depth test.
        const std::string name = def.name;
        Execute(name, depth + 1);
      } else {
        Push(def);
      }
      return;
    }
    // Names of no operator read here (most of a converter's prolog) are
    // skipped before the operators are compared one by one.
    static const std::unordered_set<std::string> kOperators = {
        "B", "B*", "F", "Q", "S", "b", "b*", "c", "closepath", "cm", "concat", "curveto", "def", "dup",
        "eofill", "exch", "f", "f*", "fill", "grestore", "gsave", "h", "l", "lineto", "load", "m", "moveto",
        "n", "newpath", "pop", "q", "rcurveto", "re", "rlineto", "rmoveto", "rotate", "s", "scale", "stroke",
        "translate", "v", "y"};
    // Skipped operators leave their operands in place, and bind relies on this: in /p { ... } bind
    // def the procedure is still on the stack for def.
    if (!kOperators.count(op)) return;
    if (op == "load") {
      // /name load: a definition of the file, or the built-in operator.
      if (!stack_.empty() && stack_.back().kind == Value::Name) {
        // With /m /moveto load def, the name moveto is marked as loaded and stored under m, so
        // that m later runs moveto instead of pushing a name.
        if (auto it = dict_.find(stack_.back().name); it != dict_.end()) stack_.back() = it->second;
        else stack_.back().loaded = true;
      }
      return;
    }
    if (op == "moveto" && Nums(2, v)) {
      ctm_.Apply(v[0], v[1], px, py);
      MoveTo(px, py);
    } else if (op == "rmoveto" && Nums(2, v)) {
      if (!has_) return;
      ctm_.Delta(v[0], v[1], px, py);
      MoveTo(cx_ + px, cy_ + py);
    } else if (op == "lineto" && Nums(2, v)) {
      ctm_.Apply(v[0], v[1], px, py);
      LineTo(px, py);
    } else if (op == "rlineto" && Nums(2, v)) {
      ctm_.Delta(v[0], v[1], px, py);
      LineTo(cx_ + px, cy_ + py);
    } else if (op == "curveto" && Nums(6, v)) {
      double a[6];
      for (int i = 0; i < 3; ++i) ctm_.Apply(v[2 * i], v[2 * i + 1], a[2 * i], a[2 * i + 1]);
      CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
    } else if (op == "rcurveto" && Nums(6, v)) {
      double a[6];
      for (int i = 0; i < 3; ++i) {
        ctm_.Delta(v[2 * i], v[2 * i + 1], a[2 * i], a[2 * i + 1]);
        // All three points are relative to the same current point, not each to the one before.
        a[2 * i] += cx_, a[2 * i + 1] += cy_;
      }
      CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
    } else if (op == "closepath") {
      if (open_) {
        EndContour();
        cx_ = sx_, cy_ = sy_;
      }
    } else if (op == "newpath") {
      EndContour();
      has_ = false;
    } else if (op == "gsave") {
      // gsave and q share this stack, and what is saved is the matrix alone.
      if (saved_.size() < 1024) saved_.push_back(ctm_);
    } else if (op == "grestore") {
      if (!saved_.empty()) ctm_ = saved_.back(), saved_.pop_back();
    } else if (op == "translate" && Nums(2, v)) {
      ctm_.Pre({1, 0, 0, 1, v[0], v[1]});
    } else if (op == "scale" && Nums(2, v)) {
      ctm_.Pre({v[0], 0, 0, v[1], 0, 0});
    } else if (op == "rotate" && Nums(1, v)) {
      // In degrees, counterclockwise: 90 gives c = 0 and s = 1, up to rounding, which takes (1, 0)
      // to (0, 1).
      const double r = v[0] * M_PI / 180, c = std::cos(r), s = std::sin(r);
      ctm_.Pre({c, s, -s, c, 0, 0});
    } else if (op == "concat") {
      if (stack_.empty() || stack_.back().kind != Value::Array || stack_.back().array.size() != 6) {
        // The unsuitable operand is still used up, as a good one would be.
        if (!stack_.empty()) stack_.pop_back();
        return;
      }
      const std::vector<double> m = stack_.back().array;
      stack_.pop_back();
      for (double e : m)
        if (!std::isfinite(e)) return;
      ctm_.Pre({m[0], m[1], m[2], m[3], m[4], m[5]});
    } else if (op == "def") {
      if (stack_.size() < 2) {
        stack_.clear();
        return;
      }
      Value val = stack_.back();
      stack_.pop_back();
      const Value key = stack_.back();
      stack_.pop_back();
      // There is one table for all names: begin and end are not read, so a later definition
      // replaces an earlier one wherever it stands. A value whose key is not a name is discarded.
      if (key.kind == Value::Name && dict_.size() < 100000) dict_[key.name] = std::move(val);
    } else if (op == "pop") {
      if (!stack_.empty()) stack_.pop_back();
    } else if (op == "dup") {
      if (!stack_.empty()) Push(stack_.back());
    } else if (op == "exch") {
      if (stack_.size() >= 2) std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
    } else if (op == "fill" || op == "eofill" || op == "stroke") {
      // Painting ends the contour and forgets the current point, so a line that follows without a
      // new move is ignored.
      EndContour();
      has_ = false;
    } else if (PageContentOperator(op, v)) {
      // done
    }
    // bind, load, showpage and every other operator: skipped.
  }

  // The page-description operators of the content streams that converters
  // such as Ghostscript's eps2write write (outlines as m, l, c, v, y, h, re
  // under q, Q and cm), where the file has not defined these names itself.
  bool PageContentOperator(const std::string& op, double* v) {
    // Returns true when the operator was carried out, and false for an unknown name or unsuitable
    // operands. Execute calls it before the dictionary for q, Q and cm, and after it for the rest.
    double px, py;
    if (op == "m" && Nums(2, v)) {
      ctm_.Apply(v[0], v[1], px, py);
      MoveTo(px, py);
    } else if (op == "l" && Nums(2, v)) {
      ctm_.Apply(v[0], v[1], px, py);
      LineTo(px, py);
    } else if ((op == "c" && Nums(6, v)) || ((op == "v" || op == "y") && Nums(4, v))) {
      double a[6];
      if (op == "c") {
        for (int i = 0; i < 3; ++i) ctm_.Apply(v[2 * i], v[2 * i + 1], a[2 * i], a[2 * i + 1]);
      } else if (op == "v") {  // the first control on the current point
        a[0] = cx_, a[1] = cy_;
        ctm_.Apply(v[0], v[1], a[2], a[3]);
        ctm_.Apply(v[2], v[3], a[4], a[5]);
      } else {  // y: the second control on the end point
        ctm_.Apply(v[0], v[1], a[0], a[1]);
        ctm_.Apply(v[2], v[3], a[4], a[5]);
        a[2] = a[4], a[3] = a[5];
      }
      CurveTo(a[0], a[1], a[2], a[3], a[4], a[5]);
    } else if (op == "h") {
      if (open_) {
        EndContour();
        cx_ = sx_, cy_ = sy_;
      }
    } else if (op == "re" && Nums(4, v)) {
      // The corners run round the rectangle from its origin and are transformed one by one, so a
      // rotated or skewed matrix gives the right shape. A rectangle with a size yields five
      // points, the closing copy included.
      const double x[4] = {v[0], v[0] + v[2], v[0] + v[2], v[0]}, y[4] = {v[1], v[1], v[1] + v[3], v[1] + v[3]};
      for (int i = 0; i < 4; ++i) {
        ctm_.Apply(x[i], y[i], px, py);
        if (i == 0) MoveTo(px, py);
        else LineTo(px, py);
      }
      // Not open when the point limit was met on the way; the rectangle was then dropped by Room.
      if (open_) {
        EndContour();
        cx_ = sx_, cy_ = sy_;
      }
    } else if (op == "cm" && Nums(6, v)) {
      ctm_.Pre({v[0], v[1], v[2], v[3], v[4], v[5]});
    } else if (op == "q") {
      if (saved_.size() < 1024) saved_.push_back(ctm_);
    } else if (op == "Q") {
      if (!saved_.empty()) ctm_ = saved_.back(), saved_.pop_back();
    } else if (op == "f" || op == "F" || op == "f*" || op == "S" || op == "s" || op == "B" || op == "B*" ||
               op == "b" || op == "b*" || op == "n") {
      // Filled, stroked and unpainted paths are all kept: n ends a contour just as f does.
      EndContour();
      has_ = false;
    } else {
      return false;
    }
    return true;
  }

  std::vector<Value> stack_;
  // Stack heights at the open brackets, innermost last.
  std::vector<std::size_t> marks_;
  std::map<std::string, Value> dict_;
  Matrix ctm_;
  std::vector<Matrix> saved_;
  long steps_ = 0;
  bool stop_ = false, open_ = false, has_ = false;
  // Index of the open contour's first point; Room and EndContour cut the arrays back to it to drop
  // that contour.
  std::size_t contourStart_ = 0;
  // Start of the contour, then the current point, both after the matrix has been applied. The
  // current point counts only while has_ is set.
  double sx_ = 0, sy_ = 0, cx_ = 0, cy_ = 0;
};

// Finds the first comment with this key that stands at the start of a line and gives four finite
// numbers with a positive width and height. A header line that says (atend) has no numbers, so the
// search goes on to the one in the trailer.
bool BoxComment(std::string_view s, std::string_view key, double box[4]) {
  std::size_t at = 0;
  while ((at = s.find(key, at)) != std::string_view::npos) {
    if (at == 0 || s[at - 1] == '\n' || s[at - 1] == '\r') {
      std::string line(s.substr(at + key.size(), std::min<std::size_t>(200, s.size() - at - key.size())));
      line = line.substr(0, line.find_first_of("\r\n"));
      double v[4];
      if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) == 4 && std::isfinite(v[0]) &&
          std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]) && v[2] > v[0] && v[3] > v[1]) {
        std::copy(v, v + 4, box);
        return true;
      }
    }
    at += key.size();
  }
  return false;
}

// Little-endian: 1E 00 00 00 gives 30. The top byte is widened before the shift because shifting
// it as an int could overflow.
std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }

}  // namespace

Outline ParseEps(std::string_view bytes, double body) {
  Outline out;
  // Written as a negation so that NaN is replaced too.
  if (!(body > 0) || !std::isfinite(body)) body = 1000;
  // A DOS-EPS file: its PostScript section.
  if (bytes.size() >= 30 && static_cast<unsigned char>(bytes[0]) == 0xC5 &&
      static_cast<unsigned char>(bytes[1]) == 0xD0 && static_cast<unsigned char>(bytes[2]) == 0xD3 &&
      static_cast<unsigned char>(bytes[3]) == 0xC6) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The header keeps the section's start at byte 4 and its length at byte 8. A length beyond the
    // file's end is cut to what is left, and a start beyond it gives an empty outline.
    const std::uint64_t off = Le32(p + 4), len = Le32(p + 8);
    if (off >= bytes.size()) return out;
    bytes = bytes.substr(static_cast<std::size_t>(off), static_cast<std::size_t>(std::min<std::uint64_t>(len, bytes.size() - off)));
  }
  Interpreter in;
  Lexer lex(bytes);
  in.RunLexer(lex);
  out.cut = in.cut;
  double box[4];
  // The finer box is preferred. Without either comment the extent of the points serves, curve
  // controls included.
  if (!BoxComment(bytes, "%%HiResBoundingBox:", box) && !BoxComment(bytes, "%%BoundingBox:", box)) {
    if (in.x.empty()) return out;
    box[0] = *std::min_element(in.x.begin(), in.x.end());
    box[2] = *std::max_element(in.x.begin(), in.x.end());
    box[1] = *std::min_element(in.y.begin(), in.y.end());
    box[3] = *std::max_element(in.y.begin(), in.y.end());
  }
  // One factor for both axes keeps the proportions. A box of 200 by 100 with a body of 1000 gives
  // k = 5, so the point 100, 50 from the box's lower left corner becomes 500, 250.
  const double side = std::max(box[2] - box[0], box[3] - box[1]);
  const double k = side > 0 ? body / side : 1.0;
  out.kinds = std::move(in.kinds);
  out.counts = std::move(in.counts);
  out.x.resize(in.x.size());
  out.y.resize(in.y.size());
  for (std::size_t i = 0; i < in.x.size(); ++i) {
    out.x[i] = (in.x[i] - box[0]) * k;
    out.y[i] = (in.y[i] - box[1]) * k;
  }
  out.boxWidth = std::max(0.0, (box[2] - box[0]) * k);
  // Points that no 32-bit float or 16-bit header can hold leave the outline empty.
  for (std::size_t i = 0; i < out.x.size(); ++i)
    if (!std::isfinite(out.x[i]) || !std::isfinite(out.y[i]) || std::fabs(out.x[i]) > 1e7 || std::fabs(out.y[i]) > 1e7) {
      // All four go together so that they still agree; boxWidth and cut are kept.
      out.kinds.clear(), out.x.clear(), out.y.clear(), out.counts.clear();
      break;
    }
  return out;
}

// Replaces what the character held. On false the old contents are gone as well, because they are
// released before the new memory is asked for.
bool FillCharacter(const Outline& o, ZKCharData* ch) {
  if (ch == nullptr) return false;
  // Read before the release and reset, and written back to the new header below.
  const std::uint16_t number = ch->m_header[ZKCharData::kCharNumber];
  ch->ReleaseAll();
  ch->Reset();
  const auto n = static_cast<int>(o.kinds.size());
  const auto nc = static_cast<int>(o.counts.size());
  HGLOBAL kinds = nullptr, xs = nullptr, ys = nullptr, sel = nullptr, table = nullptr;
  if (GetMemory(&kinds, 2 * n) == 0 || GetMemory(&xs, 4 * n) == 0 || GetMemory(&ys, 4 * n) == 0 ||
      GetMemory(&sel, 4 * n) == 0 || GetMemory(&table, 12 * nc) == 0) {
    for (HGLOBAL* h : {&kinds, &xs, &ys, &sel, &table}) FreeHandle(h);
    return false;
  }
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  {
    // These objects live only in this block, so they are gone before the handles pass to the
    // character.
    HandleClass kh(kinds, 1), xh(xs, 1), yh(ys, 1), th(table, 1);
    auto* k = static_cast<std::int16_t*>(kh.Lock());
    auto* x = static_cast<float*>(xh.Lock());
    auto* y = static_cast<float*>(yh.Lock());
    auto* t = static_cast<ContourEntry*>(th.Lock());
    for (int i = 0; i < n; ++i) {
      k[i] = o.kinds[static_cast<std::size_t>(i)];
      x[i] = static_cast<float>(o.x[static_cast<std::size_t>(i)]);
      y[i] = static_cast<float>(o.y[static_cast<std::size_t>(i)]);
      // The first point seeds the extent; otherwise the initial zeros would count, and an outline
      // from 100 to 200 would seem to start at 0.
      if (i == 0) x0 = x1 = x[0], y0 = y1 = y[0];
      x0 = std::min(x0, x[i]), x1 = std::max(x1, x[i]), y0 = std::min(y0, y[i]), y1 = std::max(y1, y[i]);
    }
    int first = 0;
    for (int c = 0; c < nc; ++c) {
      // first is the number of points in the contours before this one. With counts of 4 and 5 the
      // positions passed are 3 and 11, two words further for each point.
      const auto pos = orl::ftn::to_block_word(2L * (first + 1) + 1);
      t[c] = ContourEntry{static_cast<std::uint16_t>(pos.block), static_cast<std::uint16_t>(pos.word), 0, 0, 0,
                          static_cast<std::uint16_t>(o.counts[static_cast<std::size_t>(c)])};
      first += o.counts[static_cast<std::size_t>(c)];
    }
  }
  ch->m_hKind = kinds, ch->m_hX = xs, ch->m_hY = ys, ch->m_hSelect = sel, ch->m_hContours = table;
  ch->m_nContours = nc;
  // Stores a signed value in an unsigned 16-bit slot: -5 becomes 65531. Without the clamp 40000
  // would read back as -25536; with it the slot holds 32767.
  auto w = [&](int slot, long v) { ch->m_header[slot] = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(v, -32767L, 32767L))); };
  // Rounded outwards so that the whole numbers enclose the outline: 10.2 to 499.6 becomes 10 to
  // 500.
  const long ix0 = std::lround(std::floor(x0)), ix1 = std::lround(std::ceil(x1));
  // The advance reaches at least to the outline's right edge. With the extent 10 to 500 and a box
  // width of 600, the left bearing is 10, the black width 490 and the right bearing 100, which add
  // up to 600.
  const long right = std::max(ix1, std::lround(o.boxWidth));
  ch->m_header[ZKCharData::kFirstPartLength] = 3;
  ch->m_header[ZKCharData::kCharNumber] = number;
  ch->m_header[ZKCharData::kSecondPartLength] = 12;
  ch->m_header[ZKCharData::kPointCount] = static_cast<std::uint16_t>(n);
  w(ZKCharData::kXMin, ix0);
  w(ZKCharData::kXMax, ix1);
  w(ZKCharData::kYMin, std::lround(std::floor(y0)));
  w(ZKCharData::kYMax, std::lround(std::ceil(y1)));
  w(ZKCharData::kLeftSideBearing, n > 0 ? ix0 : 0);
  w(ZKCharData::kBlackWidth, n > 0 ? ix1 - ix0 : 0);
  // An empty outline has no black width, so the whole advance goes here.
  w(ZKCharData::kRightSideBearing, n > 0 ? right - ix1 : right);
  w(ZKCharData::kAdvanceWidth, right);
  ch->m_header[ZKCharData::kScale] = 1;
  // Each contour takes six 16-bit words, the 12 bytes asked for above; three contours give
  // position 2 + 18 = 20.
  const auto dir = orl::ftn::to_block_word(2L + 6L * nc);
  ch->m_header[ZKCharData::kDirectoryBlock] = static_cast<std::uint16_t>(dir.block);
  ch->m_header[ZKCharData::kDirectoryWord] = static_cast<std::uint16_t>(dir.word);
  ch->m_leftLine = 0;
  ch->m_rightLine = static_cast<std::int32_t>(right);
  return true;
}

}  // namespace uldren

// Returns 0 for a complete outline, 1 for one that was cut, and 2 when an argument is null, the
// file cannot be opened or memory runs out.
extern "C" int Uldren_EPSBE(const char* path, ZKCharData* target) {
  if (path == nullptr || target == nullptr) return 2;
  // The caller passes the body size in this header slot, so it must be read before FillCharacter
  // resets the character.
  double body = static_cast<std::int16_t>(target->m_header[ZKCharData::kXMax]);
  // Sizes above 32767 look negative as signed values and are read again as unsigned: 40000 stays
  // 40000. Zero gives 1000.
  if (body <= 0) body = target->m_header[ZKCharData::kXMax] > 0 ? target->m_header[ZKCharData::kXMax] : 1000;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // The character is emptied, keeping its number, so that an earlier outline is not mistaken for
    // this file's.
    uldren::FillCharacter({}, target);
    return 2;
  }
  std::string bytes;
  // Reads at most this many bytes; gcount then shortens the buffer to what the file really gave.
  bytes.resize(uldren::kMaxFileBytes);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  const uldren::Outline o = uldren::ParseEps(bytes, body);
  if (!uldren::FillCharacter(o, target)) return 2;
  return o.cut ? 1 : 0;
}
