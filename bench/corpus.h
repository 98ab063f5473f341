// Generated Classic ASP text for the benchmarks: the same seed always gives the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillmark {

/// Whole pages of Classic ASP (HTML with tables and expression blocks, VBScript with nested
/// If, For, Select, Do and While blocks, strings with doubled quotes, ' and REM comments),
/// indented with tabs or blanks and carelessly so, about half of the pages with CR LF and
/// half with LF breaks. Pages are appended until the text holds at least `target_bytes`
/// bytes; every page ends with its line break. The bytes depend on `seed` alone.
[[nodiscard]] std::string MakeAspCorpus(std::size_t target_bytes, std::uint32_t seed = 1);

/// One line of exactly `target_bytes` bytes without a line break: an assignment whose value
/// is many short double-quoted strings joined by " & ".
[[nodiscard]] std::string MakeQuotedLine(std::size_t target_bytes, std::uint32_t seed = 1);

}  // namespace quillmark
