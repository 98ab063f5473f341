// The whole way from a file's bytes to the bytes of its result, and through a file and back.
// Input: one byte of settings (as in beautify_lines_fuzz), one byte of options (bit 0: banner,
// bit 1: write the result with WriteFileAtomically and read it back, bit 2: the structured
// rules), then the file's bytes.
//
// What must hold: the result is a leading byte-order mark when the input had one, then
// lines each ended by CR LF and holding no CR, LF or NUL; with the banner off they are the
// lines BeautifyLines gives; with it on, the banner comes first and stands in for a banner
// that an earlier run left, so that running the result again keeps its number of lines;
// under the structured rules running it again gives the very same bytes, the in-place check
// passes the result and --check finds nothing to change in it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <stdlib.h>

#include "commands/banner.h"
#include "commands/beautify_bytes.h"
#include "commands/encoding.h"
#include "commands/file_write.h"
#include "commands/result_check.h"
#include "engine/earlier_banner.h"
#include "engine/file_bytes.h"
#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/staged_driver.h"
#include "fuzz/expect.h"
#include "fuzz/reference_model.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

// The result's lines, each of which must end in CR LF.
model::Lines ResultLines(std::string_view result) {
  model::Lines lines;
  while (!result.empty()) {
    const std::size_t end = result.find("\r\n");
    Expect(end != std::string_view::npos, "result does not end with CR LF");
    const std::string_view line = result.substr(0, end);
    Expect(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos,
           "CR, LF or NUL inside a result line");
    lines.emplace_back(line);
    result.remove_prefix(end + 2);
  }
  return lines;
}

// A folder of our own on a memory file system where there is one: every round trip
// flushes its file, and a disk would set the pace.
class WorkFolder {
 public:
  WorkFolder() {
    std::string pattern =
        std::filesystem::exists("/dev/shm")
            ? "/dev/shm/quillmark-fuzz-XXXXXX"
            : (std::filesystem::temp_directory_path() / "quillmark-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("no folder for the round trip");
    path_ = pattern;
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] std::string File(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TBeautifySettings settings = model::SettingsFromByte(data[0]);
  const bool banner = (data[1] & 1) != 0;
  const bool through_file = (data[1] & 2) != 0;
  const bool structured = (data[1] & 4) != 0;
  if (structured) settings.rules = RuleSet::kStructured;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  std::optional<std::tm> moment;
  if (banner) {
    std::tm fixed = fixed_moment::Moment();
    fixed.tm_hour = data[1] >> 3;
    moment = fixed;
  }
  SilentProgress progress;
  const std::string result = BeautifyStaged(bytes, settings, progress, moment);

  const bool has_bom = bytes.starts_with(kUtf8Bom);
  std::string_view body = result;
  if (has_bom) {
    Expect(body.starts_with(kUtf8Bom), "byte-order mark not first");
    body.remove_prefix(kUtf8Bom.size());
  }
  const model::Lines lines = ResultLines(body);

  TLineList list;
  list.SetText(has_bom ? bytes.substr(kUtf8Bom.size()) : bytes);
  BeautifyLines(list, settings, progress);
  const bool replaces_banner = list.Count() > 0 && IsEarlierBanner(list.View(0));
  const std::size_t skip = banner ? 1 : 0;
  const std::size_t kept = banner && replaces_banner ? 1 : 0;
  Expect(lines.size() == static_cast<std::size_t>(list.Count()) + skip - kept,
         "number of result lines");
  if (banner) Expect(lines[0] == BannerLine(*moment), "banner is not the first line");
  for (std::size_t i = skip; i < lines.size(); ++i) {
    Expect(lines[i] == list.Get(static_cast<int>(i - skip + kept)), "result line differs");
  }

  if (banner) {
    const std::string again = BeautifyStaged(result, settings, progress, moment);
    std::string_view again_body = again;
    if (has_bom) again_body.remove_prefix(kUtf8Bom.size());
    Expect(ResultLines(again_body).size() == lines.size(), "a second run added a banner");
  }
  // The structured rules promise more: a second run, banner and byte-order mark included,
  // gives the same bytes; the check that guards an in-place save lets every result of
  // theirs through (a text with a NUL is refused before it), and --check finds nothing to
  // change in a result.
  if (structured) {
    Expect(BeautifyStaged(result, settings, progress, moment) == result,
           "a second structured run changed the result");
    if (bytes.find('\0') == std::string_view::npos) {
      Expect(MarginsOnlyFault(bytes, result).empty(),
             "the in-place check refuses a structured result");
    }
    Expect(!WouldChange(result, BeautifyStaged(result, settings, progress, std::nullopt)),
           "--check would change a structured result");
  }

  if (through_file) {
    static const WorkFolder folder;
    const std::string name = folder.File("result.asp");
    WriteFileAtomically(name, result);
    Expect(ReadFileBytes(name) == result, "file round trip changed the bytes");
    Expect(BeautifyStaged(ReadFileBytes(name), settings, progress, moment) ==
               BeautifyStaged(result, settings, progress, moment),
           "a result read back beautifies differently");
  }
  return 0;
}

}  // namespace quillmark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quillmark::FuzzOne(data, size);
}
