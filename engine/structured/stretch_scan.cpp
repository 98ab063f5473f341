// The structured scan in stretches.
#include "engine/structured/stretch_scan.h"

#include <algorithm>

#include "engine/line_cut.h"

namespace quillmark {

namespace {

// Lines between two states a stretch's first scan keeps: the second scan compares with them,
// so it runs at most this many lines past the point where the two have agreed.
constexpr std::size_t kCheckEvery = 32;
// A stretch scanned again takes the lines before a check from the second scan, whole words
// of its LineTable.
static_assert(kCheckEvery % 32 == 0);

// Checks of a stretch's first scan in a row that are alike: the state, the number of
// events, and the facts of the lines in front of the first check since the check before.
struct CheckRun {
  std::size_t count = 0;
  StructuredScan::State state;
  std::size_t end = 0;
  ConstructKind facts = 0;
};

// One stretch's scan. Its events begin with `prefix` events of the stretches before it,
// those its first lines look back at; event indexes are into `events`.
struct StretchScan {
  std::vector<ConstructEvent> events;
  std::size_t prefix = 0;
  LineTable lines;
  // The states in front of line (c + 1) kCheckEvery, each as a run of checks in a row
  // that are alike and whose lines since the first of them showed no facts (a run of
  // empty lines), and the facts of the lines after the last check.
  std::vector<CheckRun> checks;
  ConstructKind last_facts = 0;
  ConstructKind facts = 0;               // of every line, once the stretch is final
  std::vector<LinePlace> places;         // lines counted from the stretch's first
  std::vector<EventPlace> event_places;  // per event, when places are kept
  std::vector<ScanFault> faults;         // lines counted from the stretch's first, likewise
  StructuredScan::State begin;
  StructuredScan::State end;
};

void Shift(ConstructEvent* first, ConstructEvent* last, std::int64_t by) {
  for (; first != last; ++first) {
    if (first->opener >= 0) first->opener = static_cast<std::int32_t>(first->opener + by);
  }
}

class StretchScanner {
 public:
  StretchScanner(std::string_view text, const TBeautifySettings& settings, bool keep_places)
      : text_(text), settings_(settings), keep_places_(keep_places) {}

  // The first scan of the stretch from `begin` to `end` from `state`, which looks back at
  // no event.
  void ScanFirst(StretchScan& stretch, std::size_t begin, std::size_t end,
                 const StructuredScan::State& state) const {
    StructuredScan scan(settings_, false, stretch.events);
    if (keep_places_) {
      scan.KeepPlaces(stretch.event_places);
      scan.KeepFaults(stretch.faults);
    }
    scan.Resume(state, {});
    stretch.begin = state;
    LineCutter cutter(text_.substr(0, end), begin);
    TextLine line;
    std::size_t place_at = begin;
    while (cutter.Next(line)) {
      const std::size_t index = stretch.lines.Lines();
      if (index > 0 && index % kCheckEvery == 0) AddCheck(stretch, scan);
      const auto position = static_cast<std::size_t>(line.line.data() - text_.data());
      if (position >= place_at) {
        stretch.places.push_back({position, index});
        place_at = position + kPlaceEvery;
      }
      const auto first = static_cast<std::uint32_t>(stretch.events.size());
      const LineStart start = scan.Next(line.line, index);
      stretch.lines.Add(first, start, static_cast<std::uint32_t>(stretch.events.size()));
    }
    stretch.last_facts = scan.TakeFacts();
    for (const CheckRun& run : stretch.checks) stretch.facts |= run.facts;
    stretch.facts |= stretch.last_facts;
    stretch.end = scan.Now();
  }

  // Scans the stretch again from `state`, the true state in front of it with `before` the
  // events of the stretch before it, until the scans agree in front of a line; from that
  // line on the first scan stands. Returns the lines scanned again.
  std::size_t ScanAgain(StretchScan& stretch, std::size_t begin, std::size_t end,
                        const StructuredScan::State& state,
                        const std::vector<ConstructEvent>& before) const {
    StretchScan again;
    StructuredScan scan(settings_, false, again.events);
    if (keep_places_) {
      scan.KeepPlaces(again.event_places);
      scan.KeepFaults(again.faults);
    }
    again.prefix = scan.Resume(state, before);
    LineCutter cutter(text_.substr(0, end), begin);
    TextLine line;
    std::size_t index = 0;
    // The run of the next check, and how many of its checks are behind.
    std::size_t run = 0;
    std::size_t in_run = 0;
    while (cutter.Next(line)) {
      if (index > 0 && index % kCheckEvery == 0) {
        const CheckRun& check = stretch.checks[run];
        again.facts |= scan.TakeFacts();
        if (StructuredScan::Alike(scan.Now(), again.events, again.events.size(), check.state,
                                  stretch.events, check.end)) {
          // The lines after it showed the facts of the runs after this one, the rest of
          // this run's showing none.
          for (std::size_t r = run + 1; r < stretch.checks.size(); ++r) {
            again.facts |= stretch.checks[r].facts;
          }
          again.facts |= stretch.last_facts;
          Splice(stretch, again, index);
          return index;
        }
        if (++in_run == check.count) {
          ++run;
          in_run = 0;
        }
      }
      const auto first = static_cast<std::uint32_t>(again.events.size());
      const LineStart start = scan.Next(line.line, index);
      again.lines.Add(first, start, static_cast<std::uint32_t>(again.events.size()));
      ++index;
    }
    // The scans never agreed: the second is the whole of it.
    again.facts |= scan.TakeFacts();
    again.end = scan.Now();
    again.places = std::move(stretch.places);
    stretch = std::move(again);
    return index;
  }

 private:
  // The stretch's first `lines` lines as `again` found them, the rest as they were.
  void Splice(StretchScan& stretch, StretchScan& again, std::size_t lines) const {
    const std::size_t kept_from = stretch.lines.First(lines);
    if (keep_places_) {
      again.event_places.resize(again.events.size());
      stretch.event_places.resize(stretch.events.size());
      again.event_places.insert(
          again.event_places.end(),
          stretch.event_places.begin() + static_cast<std::ptrdiff_t>(kept_from),
          stretch.event_places.end());
      stretch.event_places = std::move(again.event_places);
      // The second scan's faults are all of lines before `lines`, where the first's are
      // dropped.
      for (const ScanFault& fault : stretch.faults) {
        if (fault.line >= lines) again.faults.push_back(fault);
      }
      stretch.faults = std::move(again.faults);
    }
    const std::int64_t by =
        static_cast<std::int64_t>(again.events.size()) - static_cast<std::int64_t>(kept_from);
    again.events.insert(again.events.end(),
                        stretch.events.begin() + static_cast<std::ptrdiff_t>(kept_from),
                        stretch.events.end());
    Shift(again.events.data() + (again.events.size() - (stretch.events.size() - kept_from)),
          again.events.data() + again.events.size(), by);
    stretch.lines.ReplaceFront(again.lines, by);
    if (stretch.end.last.any) {
      stretch.end.last.first =
          static_cast<std::size_t>(static_cast<std::int64_t>(stretch.end.last.first) + by);
      stretch.end.last.end =
          static_cast<std::size_t>(static_cast<std::int64_t>(stretch.end.last.end) + by);
    }
    stretch.events = std::move(again.events);
    stretch.prefix = again.prefix;
    stretch.facts = again.facts;
  }

  // Keeps the check in front of the next line, in the run before it where alike.
  static void AddCheck(StretchScan& stretch, StructuredScan& scan) {
    const ConstructKind facts = scan.TakeFacts();
    if (!stretch.checks.empty() && facts == 0) {
      CheckRun& last = stretch.checks.back();
      if (StructuredScan::Alike(scan.Now(), stretch.events, stretch.events.size(), last.state,
                                stretch.events, last.end)) {
        ++last.count;
        return;
      }
    }
    stretch.checks.push_back({1, scan.Now(), stretch.events.size(), facts});
  }

  std::string_view text_;
  const TBeautifySettings& settings_;
  bool keep_places_;
};

}  // namespace

ScannedText ScanInStretches(std::string_view text, const std::vector<std::size_t>& starts,
                            const TBeautifySettings& settings, bool script_only,
                            const TaskRunner& tasks, bool keep_places) {
  const std::size_t count = starts.size() - 1;
  const StretchScanner scanner(text, settings, keep_places);
  std::vector<StretchScan> stretches(count);
  StructuredScan::State first;
  first.page = PageStart(script_only);
  const StructuredScan::State later = StructuredScan::Later(script_only);
  tasks.Run(count, [&](std::size_t k) {
    scanner.ScanFirst(stretches[k], starts[k], starts[k + 1], k == 0 ? first : later);
  });

  ScannedText scanned;
  for (std::size_t k = 1; k < count; ++k) {
    scanned.rescanned_lines += scanner.ScanAgain(stretches[k], starts[k], starts[k + 1],
                                                 stretches[k - 1].end, stretches[k - 1].events);
  }

  // Every stretch's own events and lines copied to their place in the whole, on the
  // threads; an event index of stretch k moves by where its events land less its prefix.
  std::vector<std::size_t> first_line(count + 1, 0);
  std::vector<std::size_t> first_event(count + 1, 0);
  std::size_t places = 0;
  for (std::size_t k = 0; k < count; ++k) {
    first_line[k + 1] = first_line[k] + stretches[k].lines.Lines();
    first_event[k + 1] = first_event[k] + stretches[k].events.size() - stretches[k].prefix;
    places += stretches[k].places.size();
  }
  scanned.events.resize(first_event[count]);
  if (keep_places) scanned.event_places.resize(first_event[count]);
  scanned.places.reserve(places);
  for (std::size_t k = 0; k < count; ++k) {
    for (const LinePlace& place : stretches[k].places) {
      scanned.places.push_back({place.position, place.line + first_line[k]});
    }
  }
  tasks.Run(count, [&](std::size_t k) {
    StretchScan& stretch = stretches[k];
    const std::int64_t by =
        static_cast<std::int64_t>(first_event[k]) - static_cast<std::int64_t>(stretch.prefix);
    ConstructEvent* const to = scanned.events.data() + first_event[k];
    std::copy(stretch.events.begin() + static_cast<std::ptrdiff_t>(stretch.prefix),
              stretch.events.end(), to);
    Shift(to, to + (stretch.events.size() - stretch.prefix), by);
    if (keep_places) {
      stretch.event_places.resize(stretch.events.size());
      std::copy(stretch.event_places.begin() + static_cast<std::ptrdiff_t>(stretch.prefix),
                stretch.event_places.end(),
                scanned.event_places.begin() + static_cast<std::ptrdiff_t>(first_event[k]));
    }
  });
  // The lines joined in order, each stretch's let go once it is in.
  for (std::size_t k = 0; k < count; ++k) {
    StretchScan& stretch = stretches[k];
    scanned.lines.Append(stretch.lines, static_cast<std::int64_t>(first_event[k]) -
                                            static_cast<std::int64_t>(stretch.prefix));
    stretch.lines = LineTable();
  }
  if (keep_places) {
    for (std::size_t k = 0; k < count; ++k) {
      for (ScanFault fault : stretches[k].faults) {
        fault.line += first_line[k];
        scanned.faults.push_back(fault);
      }
    }
  }
  scanned.end = stretches.back().end.page;
  // What every line showed of the text goes to its first event, as one scan puts it there.
  if (!scanned.events.empty()) {
    for (const StretchScan& stretch : stretches) scanned.events.front().kind |= stretch.facts;
  }
  return scanned;
}

}  // namespace quillmark
