// A seeded writer of Classic ASP pages that look like what people paste into Quillmark.
#include "bench/corpus.h"

#include <array>
#include <random>
#include <string_view>

namespace quillmark {

namespace {

constexpr std::array<std::string_view, 16> kVariables = {
    "i",     "j",    "total", "rs",   "name", "count",  "price", "customer",
    "order", "item", "qty",   "html", "sql",  "result", "msg",   "discount"};

constexpr std::array<std::string_view, 12> kFields = {
    "\"Customer\"", "\"Amount\"",  "\"OrderID\"", "\"Name\"", "\"Price\"", "\"Qty\"",
    "\"Email\"",    "\"Created\"", "\"Status\"",  "\"City\"", "\"Zip\"",   "\"Notes\""};

constexpr std::array<std::string_view, 14> kStrings = {"\"<td>\"",        "\"</td>\"",
                                                       "\"<b>\"",         "\"</b>\"",
                                                       "\"N/A\"",         "\"He said \"\"hi\"\"\"",
                                                       "\"it's done\"",   "\"Total: \"",
                                                       "\"<br>\"",        "\"  spaced  out  \"",
                                                       "\"&nbsp;\"",      "\"<tr><td>\"",
                                                       "\"Remove item\"", "\"endif\""};

constexpr std::array<std::string_view, 10> kConditions = {"x > 0",
                                                          "rs.EOF",
                                                          "Not rs.EOF",
                                                          "total >= 1000",
                                                          "name = \"\"",
                                                          "IsNull(price)",
                                                          "i Mod 2 = 0",
                                                          "Len(msg) > 0",
                                                          "qty < 5 And price > 10",
                                                          "Request.Form(\"go\") <> \"\""};

constexpr std::array<std::string_view, 10> kComments = {"' check the order first",
                                                        "' TODO: remove this hack",
                                                        "REM old code kept for reference",
                                                        "' loop over every row",
                                                        "'-- premium customers only --",
                                                        "REM  two blanks after rem",
                                                        "' endif was here",
                                                        "'",
                                                        "' \"quoted\" in a comment",
                                                        "' Select Case would be nicer"};

constexpr std::array<std::string_view, 8> kWords = {"Orders",  "Customers", "Premium",  "Report",
                                                    "Summary", "Monthly",   "Remember", "Items"};

// Pages are balanced as the keyword lists see them: a line that opens a level without a
// partner (a one-line If, a lowercase endif, a For in HTML text) would push every later
// page one level further right, and the output of a long corpus would grow with the square
// of its length.
class PageWriter {
 public:
  PageWriter(std::string& out, std::mt19937& rng) : out_(out), rng_(rng) {}

  void Page() {
    eol_ = Chance(50) ? "\r\n" : "\n";
    use_tabs_ = Chance(50);
    blank_width_ = 2 + static_cast<int>(Draw(3));
    Line(0, "<%@ Language=VBScript %>");
    Line(0, "<% Option Explicit %>");
    Line(0, "<!-- #include virtual=\"/inc/common.asp\" -->");
    Line(0, "<%");
    Line(0, "Dim " + Pick(kVariables) + ", " + Pick(kVariables) + ", " + Pick(kVariables));
    for (int n = static_cast<int>(Draw(3)); n > 0; --n) Procedure();
    Line(0, "%>");
    Line(0, "<html>");
    Line(1, "<head>");
    Line(2, "<title>" + Pick(kWords) + " " + Number(100) + "</title>");
    Line(2, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">");
    Line(1, "</head>");
    Line(1, "<body bgcolor=\"#FFFFFF\">");
    for (int n = 3 + static_cast<int>(Draw(6)); n > 0; --n) Section(2);
    Line(1, "</body>");
    Line(0, "</html>");
    if (Chance(30)) Line(0, "");
  }

 private:
  std::uint32_t Draw(std::uint32_t n) { return static_cast<std::uint32_t>(rng_() % n); }
  bool Chance(std::uint32_t percent) { return Draw(100) < percent; }

  template <std::size_t N>
  std::string Pick(const std::array<std::string_view, N>& words) {
    return std::string(words[Draw(N)]);
  }

  std::string Number(std::uint32_t below) { return std::to_string(Draw(below)); }

  // One line with the margin its nesting asks for, or often a careless one: none at all,
  // a random run of blanks, blanks after tabs, a trailing blank.
  void Line(int depth, std::string_view text) {
    const std::uint32_t kind = Draw(100);
    if (kind < 60) {
      if (use_tabs_) {
        out_.append(static_cast<std::size_t>(depth), '\t');
      } else {
        out_.append(static_cast<std::size_t>(depth * blank_width_), ' ');
      }
    } else if (kind < 85) {
      // flush left, the way code often arrives
    } else if (kind < 95) {
      out_.append(Draw(9), ' ');
    } else {
      out_.append(Draw(3), '\t');
      out_.append(Draw(4), ' ');
    }
    out_.append(text);
    if (Chance(6)) out_.append(1 + Draw(3), ' ');
    out_.append(eol_);
  }

  std::string Expression() {
    switch (Draw(6)) {
      case 0:
        return Pick(kVariables) + " + " + Number(10);
      case 1:
        return "rs(" + Pick(kFields) + ")";
      case 2:
        return Pick(kStrings) + " & " + Pick(kVariables) + " & " + Pick(kStrings);
      case 3:
        return "FormatNumber(" + Pick(kVariables) + ", 2)";
      case 4:
        return "Trim(Request.QueryString(" + Pick(kFields) + "))";
      default:
        return Number(1000);
    }
  }

  void Statement(int depth) {
    switch (Draw(12)) {
      case 0:
      case 1:
        Line(depth, Pick(kVariables) + " = " + Expression());
        break;
      case 2:
      case 3:
        Line(depth, "Response.Write " + Expression());
        break;
      case 4:
        Line(depth, Pick(kComments));
        break;
      case 5:
        Line(depth, Pick(kVariables) + " = " + Expression() + " " + Pick(kComments));
        break;
      case 6:
        Line(depth, "Set rs = conn.Execute(\"SELECT * FROM " + Pick(kWords) + " WHERE id = \" & " +
                        Pick(kVariables) + ")");
        break;
      case 7:
        Line(depth, "rs.MoveNext");
        break;
      case 8:
        Line(depth, "Call ShowRow(rs(" + Pick(kFields) + "),  " + Pick(kVariables) + ")");
        break;
      case 9:
        Line(depth, "Response.Write \"<td>\" & rs.Fields(" + Number(9) + ").Value & \"</td>\"");
        break;
      case 10:
        Line(depth,
             "Response.Write(\"<td align=\"\"right\"\">\" & " + Expression() + " & \"</td>\")");
        break;
      default:
        Line(depth, "Dim " + Pick(kVariables));
        break;
    }
  }

  // A run of statements and nested blocks; `depth` is the script nesting so far.
  void Body(int depth, int statements) {
    for (int n = 0; n < statements; ++n) {
      if (depth < 6 && Chance(depth < 2 ? 35 : 20)) {
        Block(depth);
      } else {
        Statement(depth);
      }
    }
  }

  int Size() { return 1 + static_cast<int>(Draw(4)); }

  void Block(int depth) {
    const int inner = depth + 1;
    switch (Draw(7)) {
      case 0:
        Line(depth, "If " + Pick(kConditions) + " Then");
        Body(inner, Size());
        if (Chance(30)) {
          Line(depth, "ElseIf " + Pick(kConditions) + " Then");
          Body(inner, Size());
        }
        if (Chance(50)) {
          Line(depth, "Else");
          Body(inner, Size());
        }
        Line(depth, "End If");
        break;
      case 1:
        Line(depth, "For " + Pick(kVariables) + " = 1 To " + Number(50));
        Body(inner, Size());
        if (Chance(20)) Line(inner, "If " + Pick(kConditions) + " Then Exit For");
        Line(depth, "Next");
        break;
      case 2:
        Line(depth, "For Each " + Pick(kVariables) + " In Request.Form");
        Body(inner, Size());
        Line(depth, "Next");
        break;
      case 3:
        if (Chance(50)) {
          Line(depth, "Do While " + Pick(kConditions));
          Body(inner, Size());
          if (Chance(20)) Line(inner, "If " + Pick(kConditions) + " Then Exit Do");
          Line(depth, "Loop");
        } else {
          Line(depth, "Do");
          Body(inner, Size());
          Line(depth, "Loop Until " + Pick(kConditions));
        }
        break;
      case 4:
        Line(depth, "Select Case " + Pick(kVariables));
        for (int n = Size(); n > 0; --n) {
          Line(depth, "Case " + Number(10) + ", " + Pick(kStrings));
          Body(inner, Size());
        }
        Line(depth, "Case Else");
        Body(inner, 1);
        Line(depth, "End Select");
        break;
      case 5:
        Line(depth, "While " + Pick(kConditions));
        Body(inner, Size());
        Line(depth, "Wend");
        break;
      default:
        Line(depth, "With Response");
        Line(inner, ".Write " + Expression());
        Line(inner, ".Flush");
        Line(depth, "End With");
        break;
    }
  }

  void Procedure() {
    const bool function = Chance(50);
    const std::string name = Pick(kWords) + Number(100);
    Line(0, std::string(function ? "Function " : "Sub ") + name + "(" + Pick(kVariables) + ")");
    Body(1, 2 + Size());
    if (function) Line(1, name + " = " + Expression());
    Line(0, function ? "End Function" : "End Sub");
    Line(0, "");
  }

  void Table(int depth) {
    Line(depth, "<table border=\"1\" cellpadding=\"2\" width=\"100%\">");
    Line(depth + 1, "<tr>");
    std::string head;
    for (int n = Size(); n > 0; --n) head += "<th>" + Pick(kWords) + "</th>";
    Line(depth + 2, head);
    Line(depth + 1, "</tr>");
    Line(depth + 1, "<%");
    Line(depth + 1, "Do While Not rs.EOF");
    Line(depth + 1, "%>");
    Line(depth + 1, "<tr>");
    for (int n = Size(); n > 0; --n) {
      if (Chance(70)) {
        Line(depth + 2, "<td><%= rs(" + Pick(kFields) + ") %></td>");
      } else {
        Line(depth + 2, "<td align=\"right\">");
        Line(depth + 3, "<font face=\"Arial\" size=\"2\"><%=FormatNumber(rs(" + Pick(kFields) +
                            "), 2)%></font>");
        Line(depth + 2, "</td>");
      }
    }
    Line(depth + 1, "</tr>");
    Line(depth + 1, "<%");
    Line(depth + 1, "rs.MoveNext");
    Line(depth + 1, "Loop");
    Line(depth + 1, "%>");
    Line(depth, "</table>");
  }

  void Section(int depth) {
    switch (Draw(5)) {
      case 0:
      case 1:
        Line(depth, "<%");
        Body(0, 3 + static_cast<int>(Draw(8)));
        Line(depth, "%>");
        break;
      case 2:
        Table(depth);
        break;
      case 3:
        Line(depth, "<% If " + Pick(kConditions) + " Then %>");
        Line(depth + 1, "<p>" + Pick(kWords) + ": <%= " + Pick(kVariables) + " %></p>");
        Line(depth, "<% Else %>");
        Line(depth + 1, "<p><b>No " + Pick(kWords) + "</b><br></p>");
        Line(depth, "<% End If %>");
        break;
      default:
        Line(depth,
             "<p>" + Pick(kWords) + "   of <%= name %> &nbsp;  <i>(" + Number(99) + ")</i></p>");
        Line(depth, "<a href=\"detail.asp?id=<%= rs(\"OrderID\") %>\">Details</a><br>");
        break;
    }
  }

  std::string& out_;
  std::mt19937& rng_;
  std::string_view eol_ = "\r\n";
  bool use_tabs_ = false;
  int blank_width_ = 2;
};

}  // namespace

std::string MakeAspCorpus(std::size_t target_bytes, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(target_bytes + (1u << 16));
  PageWriter writer(out, rng);
  while (out.size() < target_bytes) writer.Page();
  return out;
}

std::string MakeQuotedLine(std::size_t target_bytes, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out = "x = ";
  out.reserve(target_bytes + 32);
  while (out.size() < target_bytes) {
    out += '"';
    for (auto n = 1 + rng() % 6; n > 0; --n) {
      out += static_cast<char>('a' + rng() % 26);
    }
    out += "\" & ";
  }
  out.resize(target_bytes);
  return out;
}

}  // namespace quillmark
