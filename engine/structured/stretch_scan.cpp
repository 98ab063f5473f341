// The structured scan in stretches.
#include "engine/structured/stretch_scan.h"

#include <algorithm>
#include <optional>

#include "engine/line_cut.h"

namespace quillmark {

namespace {

// Lines between two states a stretch's first scan keeps: the second scan compares with them,
// so it runs at most this many lines past the point where the two have agreed.
constexpr std::size_t kCheckEvery = 32;

// One stretch's scan: its lines' events and beginnings, the state in front of every
// kCheckEvery-th line, and the state it ends in.
struct StretchScan {
  std::vector<ConstructEvent> events;
  std::vector<std::uint32_t> first_event;  // per line, into `events`
  std::vector<LineStart> starts;
  std::vector<StructuredScan::State> checks;  // in front of lines kCheckEvery, 2 kCheckEvery ...
  std::vector<LinePlace> places;              // lines counted from the stretch's first
  StructuredScan::State begin;
  StructuredScan::State end;
};

class StretchScanner {
 public:
  StretchScanner(std::string_view text, const TBeautifySettings& settings)
      : text_(text), settings_(settings) {}

  // The first scan of the stretch from `begin` to `end` from `state`.
  void ScanFirst(StretchScan& stretch, std::size_t begin, std::size_t end,
                 const StructuredScan::State& state) const {
    StructuredScan scan(settings_, false, stretch.events);
    scan.Resume(state);
    stretch.begin = state;
    LineCutter cutter(text_.substr(0, end), begin);
    TextLine line;
    std::size_t place_at = begin;
    while (cutter.Next(line)) {
      const std::size_t index = stretch.starts.size();
      if (index > 0 && index % kCheckEvery == 0) stretch.checks.push_back(scan.Now());
      const auto position = static_cast<std::size_t>(line.line.data() - text_.data());
      if (position >= place_at) {
        stretch.places.push_back({position, index});
        place_at = position + kPlaceEvery;
      }
      stretch.first_event.push_back(static_cast<std::uint32_t>(stretch.events.size()));
      stretch.starts.push_back(scan.Next(line.line));
    }
    stretch.end = scan.Now();
  }

  // Scans the stretch again from `state`, the true state in front of it, until the state
  // in front of a line is the one the first scan had there; from that line on the first
  // scan stands. Returns the lines scanned again.
  std::size_t ScanAgain(StretchScan& stretch, std::size_t begin, std::size_t end,
                        const StructuredScan::State& state) const {
    if (state == stretch.begin) return 0;
    StretchScan again;
    StructuredScan scan(settings_, false, again.events);
    scan.Resume(state);
    LineCutter cutter(text_.substr(0, end), begin);
    TextLine line;
    std::size_t index = 0;
    while (cutter.Next(line)) {
      if (index > 0 && index % kCheckEvery == 0 &&
          scan.Now() == stretch.checks[index / kCheckEvery - 1]) {
        Splice(stretch, again, index);
        return index;
      }
      again.first_event.push_back(static_cast<std::uint32_t>(again.events.size()));
      again.starts.push_back(scan.Next(line.line));
      ++index;
    }
    // The scans never agreed: the second is the whole of it.
    stretch.events = std::move(again.events);
    stretch.first_event = std::move(again.first_event);
    stretch.starts = std::move(again.starts);
    stretch.end = scan.Now();
    return index;
  }

 private:
  // The stretch's first `lines` lines as `again` found them, the rest as they were.
  static void Splice(StretchScan& stretch, StretchScan& again, std::size_t lines) {
    const std::uint32_t kept_from = stretch.first_event[lines];
    const auto fresh = static_cast<std::uint32_t>(again.events.size());
    again.events.insert(again.events.end(), stretch.events.begin() + kept_from,
                        stretch.events.end());
    for (std::size_t i = lines; i < stretch.first_event.size(); ++i) {
      stretch.first_event[i] = stretch.first_event[i] - kept_from + fresh;
    }
    std::copy(again.first_event.begin(), again.first_event.end(), stretch.first_event.begin());
    std::copy(again.starts.begin(), again.starts.end(), stretch.starts.begin());
    stretch.events = std::move(again.events);
  }

  std::string_view text_;
  const TBeautifySettings& settings_;
};

}  // namespace

ScannedText ScanInStretches(std::string_view text, const std::vector<std::size_t>& starts,
                            const TBeautifySettings& settings, bool script_only,
                            const TaskRunner& tasks) {
  const std::size_t count = starts.size() - 1;
  const StretchScanner scanner(text, settings);
  std::vector<StretchScan> stretches(count);
  StructuredScan::State first;
  first.page = PageStart(script_only);
  const StructuredScan::State later = StructuredScan::Later(script_only);
  tasks.Run(count, [&](std::size_t k) {
    scanner.ScanFirst(stretches[k], starts[k], starts[k + 1], k == 0 ? first : later);
  });

  ScannedText scanned;
  for (std::size_t k = 1; k < count; ++k) {
    scanned.rescanned_lines +=
        scanner.ScanAgain(stretches[k], starts[k], starts[k + 1], stretches[k - 1].end);
  }

  // Every stretch's lines copied to their place in the whole, on the threads.
  std::vector<std::size_t> first_line(count + 1, 0);
  std::vector<std::size_t> first_event(count + 1, 0);
  std::size_t places = 0;
  for (std::size_t k = 0; k < count; ++k) {
    first_line[k + 1] = first_line[k] + stretches[k].starts.size();
    first_event[k + 1] = first_event[k] + stretches[k].events.size();
    places += stretches[k].places.size();
  }
  scanned.events.resize(first_event[count]);
  scanned.first_event.resize(first_line[count] + 1);
  scanned.starts.resize(first_line[count]);
  scanned.first_event[first_line[count]] = static_cast<std::uint32_t>(first_event[count]);
  scanned.places.reserve(places);
  for (std::size_t k = 0; k < count; ++k) {
    for (const LinePlace& place : stretches[k].places) {
      scanned.places.push_back({place.position, place.line + first_line[k]});
    }
  }
  tasks.Run(count, [&](std::size_t k) {
    StretchScan& stretch = stretches[k];
    std::copy(stretch.events.begin(), stretch.events.end(),
              scanned.events.begin() + static_cast<std::ptrdiff_t>(first_event[k]));
    const auto shift = static_cast<std::uint32_t>(first_event[k]);
    for (std::size_t i = 0; i < stretch.first_event.size(); ++i) {
      scanned.first_event[first_line[k] + i] = stretch.first_event[i] + shift;
    }
    std::copy(stretch.starts.begin(), stretch.starts.end(),
              scanned.starts.begin() + static_cast<std::ptrdiff_t>(first_line[k]));
    stretch = StretchScan();
  });
  return scanned;
}

}  // namespace quillmark
