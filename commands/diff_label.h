// The name of a file as a diff's header gives it, so that patch and git apply take the file
// the diff was made of, and only it.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// `prefix` ("a/" or "b/") and the file name `name` as the "---" or "+++" line of a unified
/// diff names them. The name is written with "/" between its folders (also where the system
/// writes "\"), without "." steps or doubled slashes ("./site//x.asp" is "site/x.asp"; "/srv/x.asp"
/// is "a/srv/x.asp"), so that `git apply` takes it. A name with a byte below 0x20, 0x7F or above, a
/// double quote or a backslash is quoted as git and GNU diff quote one: the whole label in double
/// quotes, with \a \b \t \n \v \f \r \" \\ and three octal digits for any other such byte, so no
/// line break or tab in a name can end the header or be read as another file; any other
/// name that holds a blank is followed by a tab, so that patch reads it whole.
[[nodiscard]] std::string DiffLabel(std::string_view prefix, std::string_view name);

/// The file name `name` as a list of names, one a line, gives it: as it is, unless it holds a
/// byte below 0x20 or 0x7F, or begins with a double quote; then quoted as DiffLabel quotes
/// one, so that no name in the list is two lines or looks quoted when it is not.
[[nodiscard]] std::string ListedName(std::string_view name);

}  // namespace quillmark
