// A file beautified in its own place, so that it stays what it was to every user and
// program: the same kind of file, owner, group, permission bits, extended attributes and
// ACLs, and no other program's update lost.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "commands/line_breaks.h"
#include "commands/line_ranges.h"
#include "commands/source_file.h"
#include "commands/unmatched_constructs.h"
#include "engine/settings.h"

namespace quillmark {

/// Beautifies the file `source` and puts the result in its place; through a symbolic link,
/// the file it names is replaced and the link stays. A source opened from its folder
/// (PageBeneath) is read and replaced in that folder, and never through a link: a link put
/// in its place is "NAME is not a regular file". A result equal to the file's bytes is
/// not written: returns false then, true when it replaced the file. Under the structured
/// rules the result must pass MarginsOnlyFault first, or the file stays as it was: "NAME not
/// replaced: " and the fault. Every refusal below leaves the file as it was, and its
/// message names `source` and ends in "; left as it is":
///
/// - "NAME is not a regular file" (a device, a FIFO, a folder), before anything is read;
/// - "NAME has N hard links": the new file would stand under this name only, and the other
///   names would keep the old text (--save writes the result beside it instead);
/// - "NAME belongs to another user or group than this run can give a new file" when this
///   user could not keep its owner and group (ReplacingFile);
/// - "NAME is open for writing in another program" when it cannot be leased for reading
///   (Linux's F_SETLEASE; where leases are not allowed the run goes on without);
/// - "NAME was opened for writing while it was being beautified", "NAME changed while it
///   was being beautified", and the other refusals of ReplacingFile for a ReplacedFile.
///
/// Throws besides "Cannot open file NAME", "Cannot create file NAME", StreamWriteError and
/// the refusals of RefusalOf. Given `unmatched`, the run's unmatched constructs go there, in
/// the lines of the file as it was read (WriteResult). Given `lines`, only the lines in those
/// ranges take the result (BeautifyLineRanges, without banner).
bool BeautifyInPlace(const SourceFile& source, const TBeautifySettings& settings,
                     const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                     std::vector<UnmatchedConstruct>* unmatched = nullptr,
                     std::span<const LineRange> lines = {});

}  // namespace quillmark
