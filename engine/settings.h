// What the engine reads besides the text: the two toggles, the indent unit and the four
// keyword lists.
#pragma once

#include <string>
#include <vector>

namespace quillmark {

/// Width of one nesting level: the five of the Settings menu in its order, then the wider
/// blank units the command line adds, then the unit that follows the text (UnitCount; the
/// structured rules alone follow it, the classic rules take it as two blanks).
enum class TIndentUnit {
  iuSpace1,
  iuSpace2,
  iuSpace3,
  iuTab1,
  iuTab2,
  iuSpace4,
  iuSpace5,
  iuSpace6,
  iuSpace7,
  iuSpace8,
  iuAuto
};

/// Characters one nesting level puts in front of a line: 1, 2, 3, 1, 2, then 4 to 8 for
/// the wider blank units; 2 for iuAuto.
[[nodiscard]] int LevelWidth(TIndentUnit unit);

/// True for the two tab units, whose levels are put in front of lines as tabs.
[[nodiscard]] bool IndentsWithTabs(TIndentUnit unit);

/// Which rules re-indent: the keyword lists line by line (the default), or matched pairs of
/// VBScript and HTML constructs that change nothing but margins.
enum class RuleSet { kClassic, kStructured };

/// How the structured rules settle a point on which authors differ: one level in, none, or
/// as the text's own margins show it (by their majority on the lines where the choice shows;
/// a text without such margins gets the rules' own choice). A second run chooses the same.
enum class Convention { kAuto, kIndent, kFlat };

/// The default keyword lists, entry by entry; `WordMark` separates the words.
[[nodiscard]] std::vector<std::string> DefaultIndent();
[[nodiscard]] std::vector<std::string> DefaultOutdent();
[[nodiscard]] std::vector<std::string> DefaultIndent2();
[[nodiscard]] std::vector<std::string> DefaultOutdent2();

/// The record the engine reads; it never changes it. A fresh record holds the defaults of
/// a freshly started program.
struct TBeautifySettings {
  bool HtmlIndention = false;
  bool ScriptIndention = true;
  TIndentUnit IndentUnit = TIndentUnit::iuSpace2;
  RuleSet rules = RuleSet::kClassic;
  /// Structured rules: the children of <head> and <body> (their own choice: indented).
  Convention body_children = Convention::kAuto;
  /// Structured rules: the code inside a multi-line "<% %>" block (their own choice: at the
  /// level of its "<%").
  Convention block_code = Convention::kAuto;
  /// Structured rules: the content of <script> and <style> elements (their own choice: one
  /// level in).
  Convention script_content = Convention::kAuto;
  /// Structured rules: the children of <html> (their own choice: at the level of <html>).
  Convention html_children = Convention::kAuto;
  std::vector<std::string> indent = DefaultIndent();      ///< script words opening a level
  std::vector<std::string> outdent = DefaultOutdent();    ///< script words closing a level
  std::vector<std::string> indent2 = DefaultIndent2();    ///< HTML tags opening a level
  std::vector<std::string> outdent2 = DefaultOutdent2();  ///< HTML tags closing a level
};

}  // namespace quillmark
