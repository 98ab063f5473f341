// The jobs of a run.
#include "cli/job_list.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include <sys/stat.h>

#include "cli/editor_config.h"
#include "cli/job_report.h"
#include "cli/settings_file.h"
#include "commands/page_beneath.h"
#include "commands/page_filter.h"
#include "commands/site_pages.h"
#include "engine/error.h"

namespace quillmark {

namespace {

// Whether a job names a file that an earlier job of the run named too (the same device and
// inode, by any path or link): that file is saved, replaced or checked once.
class SeenFiles {
 public:
  [[nodiscard]] bool Again(const std::string& name) {
#ifdef _WIN32
    return !names_.insert(name).second;
#else
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) return false;
    return !files_.emplace(info.st_dev, info.st_ino).second;
#endif
  }

 private:
#ifdef _WIN32
  std::set<std::string> names_;
#else
  std::set<std::pair<dev_t, ino_t> > files_;
#endif
};

// Whether `folder` is the top of a site: its .quillmark says root = yes. The ignore files
// above it belong to something else, as its settings files do.
bool SiteTop(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kSettingsFileName;
  std::error_code unknown;
  return std::filesystem::is_regular_file(file, unknown) &&
         ReadSettingsFile(file.string(), SettingsTrust::kOwnUserOrRoot).root;
}

}  // namespace

std::vector<Job> Jobs(const CliOptions& options) {
  std::vector<Job> jobs;
  SeenFiles seen;
  PageFilter filter(options.excluded, true, SiteTop);
  const bool once = options.save || options.in_place || options.Compares();
  const auto add_file = [&](std::string name, std::shared_ptr<const OpenFolder> root = nullptr,
                            std::string below = {}) {
    if (once && seen.Again(name)) return;
    jobs.push_back({Job::Kind::kFile, std::move(name), {}});
    jobs.back().root = std::move(root);
    jobs.back().below = std::move(below);
  };
  const std::vector<std::string> standard_input{"-"};
  for (const std::string& name : options.files.empty() ? standard_input : options.files) {
    if (name == "-") {
      jobs.push_back({Job::Kind::kStandardInput, name, {}});
      jobs.back().standard_input = true;
      jobs.back().stands_for = options.stdin_filepath;
      continue;
    }
    std::error_code ignored;
    if (!std::filesystem::is_directory(name, ignored)) {
      add_file(name);
    } else if (!options.recursive) {
      jobs.push_back({Job::Kind::kFailed, name,
                      name + " is a folder; give -r to beautify the pages below it"});
    } else {
      try {
        // Held from before the walk, so that each page is opened below the folder walked.
        std::shared_ptr<const OpenFolder> root = OpenWalkRoot(name);
        std::vector<SitePage> pages = CollectPagesBelow(name, options.extensions);
        std::vector<std::string> names;
        for (const SitePage& page : pages) names.push_back(page.name);
        // Kept in their order: what is left out is passed over.
        const std::vector<std::string> kept = filter.Kept(name, std::move(names));
        for (const std::string& note : filter.TakeNotes()) ReportError("note: " + note);
        std::size_t next_kept = 0;
        for (SitePage& page : pages) {
          if (next_kept == kept.size() || kept[next_kept] != page.name) continue;
          ++next_kept;
          if (!page.error.empty()) {
            jobs.push_back({Job::Kind::kFailed, std::move(page.name), std::move(page.error)});
          } else {
            add_file(std::move(page.name), root, std::move(page.below));
          }
        }
      } catch (const std::exception& error) {
        jobs.push_back({Job::Kind::kFailed, name, MessageOf(error)});
      }
    }
  }
  return jobs;
}

void RefuseClosedStreams(std::vector<Job>& jobs, const CliOptions& options,
                         const ClosedStreams& closed) {
  for (Job& job : jobs) {
    if (job.kind == Job::Kind::kFailed) continue;
    const bool reads_input = job.kind == Job::Kind::kStandardInput;
    const bool writes_output =
        !options.check && (reads_input || (!options.save && !options.in_place));
    if (reads_input && closed.input) {
      job.kind = Job::Kind::kFailed;
      job.error = "standard input is closed";
    } else if (writes_output && closed.output) {
      job.kind = Job::Kind::kFailed;
      job.error = "standard output is closed, so the result of " + std::string(job.Shown()) +
                  " is not written";
    }
  }
}

bool TakeSettings(std::vector<Job>& jobs, SettingsLookup& lookup, bool editorconfig) {
  EditorConfigTrust trust;
  for (Job& job : jobs) {
    // Standard input takes the settings of the file it stands for, which is never read.
    const std::string& input = job.stands_for.empty() ? job.name : job.stands_for;
    EditorConfigFound beneath;
    if (editorconfig && (job.kind == Job::Kind::kFile || !job.stands_for.empty())) {
      beneath = EditorConfigOf(input, trust);
    }
    if (!beneath.note.empty()) ReportError("note: " + beneath.note);
    if (!beneath.error.empty()) {
      ReportError(beneath.error + " (see --help)");
      return false;
    }
    const SettingsLookup::Found found = lookup.For(input, beneath.values);
    for (const std::string& note : lookup.TakeNotes()) ReportError("note: " + note);
    if (found.format == nullptr) {
      ReportError(found.error + " (see --help)");
      return false;
    }
    job.format = found.format;
  }
  return true;
}

}  // namespace quillmark
