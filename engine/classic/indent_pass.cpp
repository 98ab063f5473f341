// The indentation pass over a whole list.
#include "engine/classic/indent_pass.h"

#include <string>
#include <string_view>

#include "engine/classic/line_rules.h"

namespace quillmark {

void IndentPass(TLineList& lines, const TBeautifySettings& settings, RunState& run) {
  const LineRules rules(settings, run);
  LineCarry carry;
  carry.HtmlLevel = run.HtmlLevel;
  carry.ScriptLevel = run.ScriptLevel;
  // A text without a script opener is script from its first line.
  carry.InScript = true;
  const int count = lines.Count();
  for (int i = 0; i < count && carry.InScript; ++i) {
    if (HoldsScriptOpener(lines.View(i))) carry.InScript = false;
  }
  std::string signature;
  std::string line;
  for (int i = 0; i < count; ++i) {
    const std::string_view original = lines.View(i);
    const bool percent = original.find('%') != std::string_view::npos;
    const LineEffect effect = rules.Classify(original, percent, carry.InScript, signature);
    line.clear();
    rules.Reindent(line, original, effect, carry);
    if (line != original) lines.Put(i, line);
  }
  run.HtmlLevel = carry.HtmlLevel;
  run.ScriptLevel = carry.ScriptLevel;
}

}  // namespace quillmark
