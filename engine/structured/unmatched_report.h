// The report of what does not match: every construct of a text whose opener or closer the
// structured rules' pairing cannot find, where it stands and what it misses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/settings.h"
#include "engine/structured/construct.h"
#include "engine/structured/line_table.h"
#include "engine/unmatched_construct.h"

namespace quillmark {

/// Every construct of `text` that the structured rules pair and that finds no pair in it,
/// in the order of the text: VBScript blocks (with ScriptIndention), a "<%" without its
/// "%>", and with HtmlIndention the braces of client-side script and style sheets and the
/// elements a page must close: block containers (`table`, `div`, `form`, `ul`, `select`,
/// ...; of those whose end tag HTML lets an author leave out, `tr`, `td`, `th`, `thead`,
/// `tbody`, `tfoot`, `head` and `body`, only a closer without its opener), `script`,
/// `style`, `pre` and `textarea`; not `p`, `li`, `option` or inline elements. A container
/// that another file opens or closes, as include files share a table, is reported too: the
/// text alone does not pair it. `text` is what a beautify takes: a leading UTF-8 byte-order
/// mark is no part of the first line, the text ends at its first NUL, and an earlier banner
/// on the first line counts for nothing. `settings.rules` is not read.
/// The same as a structured run that keeps places (StructuredRules::KeepPlaces) hands back.
[[nodiscard]] std::vector<UnmatchedConstruct> UnmatchedConstructs(
    std::string_view text, const TBeautifySettings& settings);

/// What a paired structured scan of a text knows of its unmatched constructs.
struct PairedScan {
  const std::vector<ConstructEvent>* events = nullptr;
  const std::vector<EventPlace>* places = nullptr;      ///< per event
  const std::vector<std::int32_t>* unpaired = nullptr;  ///< as MatchConstructs gives them
  const LineTable* table = nullptr;                     ///< the lines with their first events
  std::size_t lines = 0;
  bool block_open = false;  ///< the text ends inside a "<%" block
  EventPlace block_place;   ///< its "<%", counted back from the end of the text
  /// The line of that index, margin included.
  std::function<std::string_view(std::size_t)> line_text;
  /// The faults the scan saw where they stand (a "<%" inside an open block, a "<script"
  /// inside script content), in the order of the text.
  const std::vector<ScanFault>* faults = nullptr;
  /// The text Look was given, or else its lines as a list, for whether a text of VBScript
  /// alone reads as prose.
  std::string_view text;
  const TLineList* line_list = nullptr;
  bool script_only = false;  ///< the text is all VBScript
  const TBeautifySettings* settings = nullptr;
};

/// The report of `scan`'s unmatched constructs, in the order of the text.
[[nodiscard]] std::vector<UnmatchedConstruct> ReportOf(const PairedScan& scan);

}  // namespace quillmark
